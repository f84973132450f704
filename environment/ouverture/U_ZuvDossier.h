// Administration of the firm's dossiers: the applications a dossier holds (the letters of
// DOSSIER.DOS_APPLI), kept in step with the dossier folders on disk; whether a dossier or one
// application's data may be deleted; and the deletion itself (folders, schemas of the dossiers
// server, rows of the commons and rights).
#pragma once
#include "environment/gestion/U_ContexteGestion.h"

#include <QtCore/QString>
#include <QtCore/QStringList>

class TZuvDAL;

// Answer of the deletion checks.
enum TZuvEtatSupprDossier {
    aesdOk,                     // deletion possible
    aesdErrDosCabinet,          // the firm's own accounting dossier
    aesdErrDosPubCompta,        // accounting published on the web
    aesdAbandonVerouilleCompta, // accounting in use, the user declined
    aesdErrDosPubPaie,          // payroll published on the web
    aesdAbandonVerouillePaie    // payroll in use, the user declined
};

// The statement that drops a schema ("%s": the schema quoted as an identifier).
extern QString FormatSuppressionBaseDeDonnees;

class ZuvDossier {
public:
    // DOS_APPLI of the dossier; EGestion when the dossier does not exist.
    static QString ObtenirChaineApplisDepuisCodeDos(const QString& CodeCab, const QString& CodeDos);
    static TAppli ObtenirApplisDepuisCodeDos(const QString& CodeCab, const QString& CodeDos);
    // The applications of a DOS_APPLI text; EZuvException for a letter outside the table.
    static TAppli ObtenirApplisDepuisChaine(const QString& Lettres);
    static TListeAppli ObtenirAppliDepuisCodeAppli(QChar Lettre);
    // The letters of a set, in application order; EZuvException for an application without letter.
    static QString ObtenirChaineDepuisApplis(TAppli Applis);

    static bool PossedeCompta(const QString& CodeCab, const QString& CodeDos);
    static bool PossedeCompta(); // current firm and dossier
    static bool PossedePaie(const QString& CodeCab, const QString& CodeDos);
    static bool PossedePaie();
    // First running application up to aORI; EZuvException when none runs.
    static TListeAppli ObtenirAppliEnCours();
    // The dossier holds accounting and is the firm's own accounting dossier (CAB_DOS_CODE).
    static bool EstCodeDossierCabinetComptable(const QString& CodeCab, const QString& CodeDos);

    static TZuvEtatSupprDossier
    ControlerPossibiliteSuppressionDonnees(const QString& CodeCab, const QString& CodeDos, TListeAppli Appli);
    static TZuvEtatSupprDossier ControlerPossibiliteSuppressionDossier(const QString& CodeCab,
                                                                       const QString& CodeDos);
    // Deletes the dossier once every check of its applications accepted; nothing changes otherwise.
    static TZuvEtatSupprDossier Supprimer(const QString& CodeCab, const QString& CodeDos);
    // Deletes one application's data (the whole dossier when it holds that application alone).
    static TZuvEtatSupprDossier SupprimerDonneesAppli(const QString& CodeCab, const QString& CodeDos,
                                                      TListeAppli Appli);

    // Rewrites DOS_APPLI from the folders when it differs from ApplisOri or is empty.
    static void SynchroniserApplisDossier(const QString& CodeCab, const QString& CodeDos, TAppli ApplisOri);
    static void SynchroniserApplisDossiers();

    // ---- Pieces, public for their tests
    // Accounting and payroll folders of a dossier.
    static QString RepertoireCompta(const QString& CodeCab, const QString& CodeDos);
    static QString RepertoirePaie(const QString& CodeCab, const QString& CodeDos);
    // The application's bases are held open by another holder (only on commons in files).
    static bool BasesEnUtilisation(const QString& CodeCab, const QString& CodeDos, TListeAppli Appli);
    // The payroll schemas of a dossier on a server: "sepaie_" + dossier + "_" + four characters.
    static QStringList SchemasPaieDossier(TZuvDAL& Serveur, const QString& CodeDos);
    // The drop statement of a schema.
    static QString InstructionSuppressionSchema(const QString& Schema);
};
