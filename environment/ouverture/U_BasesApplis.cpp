/*
 * Gives application data modules a common way to create and open their tables and to attach their
 * bases to an engine. A table is built closed, with its wanted index kept aside, and
 * OuvrirTableAppli applies that index after opening. Firm bases share the connection of the
 * commons, while dossier bases share the accounting one and need a dossier to be open. In both
 * cases the engine is set before the version table name, which depends on it.
 */
#include "environment/ouverture/U_BasesApplis.h"

#include "data/U_AccesMoteur.h"
#include "data/U_ZuvDataBase.h"
#include "environment/gestion/U_TypesGestion.h"
#include "environment/miseajour/U_ZuvGestionBdd.h"
#include "environment/ouverture/U_BasesDossier.h"
#include "environment/ouverture/U_ModuleCompta.h"
#include "environment/securite/U_ModuleCommuns.h"
#include "foundation/noyau/U_JournalErreurs.h"

#include <QtCore/QFileInfo>

std::unique_ptr<TZuvTable> NouvelleTableAppli(const QString& base, const QString& table, const QString& index,
                                              TZuvModeChargement mode) {
    auto t = std::make_unique<TZuvTable>();
    t->SetDatabaseName(base);
    t->SetTableName(table);
    // The index waits in a dynamic property. For the primary one nothing is stored, so
    // OuvrirTableAppli reads back an empty string and leaves the index unset.
    if (index != kIndexClePrimaire)
        t->setProperty("indexOuverture", index);
    t->SetModeChargement(mode);
    return t;
}

void OuvrirTableAppli(TZuvTable& table, const QString& libelle, bool rapide) {
    if (table.Active())
        return;
    Tracer(libelle, QStringLiteral("Ouverture table \"%1\"").arg(table.TableName()));
    if (rapide)
        table.FastOpen();
    else
        table.Open();
    const QString index = table.property("indexOuverture").toString();
    if (!index.isEmpty())
        table.SetIndexName(index);
}

bool MoteurEstDuGenre(const TZuvDataBase& base, TGenreMoteur genre) {
    return AccesMoteur::EstDuGenre(base.Moteur(), genre);
}

QString NomTableVersionAppli(const TZuvDataBase& base, const QString& nomBase) {
    return MoteurEstDuGenre(base, TGenreMoteur::MySQL)
               ? ZuvGestionBdd::ObtenirNomTableVersionAvecSuffixe(nomBase)
               : QStringLiteral("VERSION");
}

void MoteurBaseCommunAppli(TZuvDataBase& base, const QString& nomBase) {
    // The base is closed before its engine is replaced.
    base.Close();
    base.CreerMoteurReference(ObtenirTypeMoteur(AdrSrvDonnees), ModuleCommuns().DatabaseC_COMMUN, true);
    base.NomTableVersion = NomTableVersionAppli(base, nomBase);
}

void OuvrirBaseDossierAppli(TZuvDataBase& base, const QString& fichier, TAppli appli) {
    if (!DossierOuvert())
        throw EGestion(QStringLiteral("Dossier de comptabilité non ouvert !"));
    const QString cabinet = CodeCabinetCourant(), dossier = CodeDossierCourant();
    MettreAJourApplisDossier(cabinet, dossier, appli);

    base.Close();
    TZuvDataBase& compta = ModuleCompta().DatabaseD_COMPTA;
    const TTypeMoteurZuv classe = TypeMoteurDossier(dossier, AppliEnCours);
    if (compta.Moteur())
        base.CreerMoteurReference(classe, compta, true);
    else
        base.CreerMoteur(classe);
    // The name is passed without its extension: "D_IMMO.MDB" becomes "D_IMMO".
    base.NomTableVersion = NomTableVersionAppli(base, QFileInfo(fichier).completeBaseName());

    // A base that does not open would only fail later, table after table.
    if (!OuvrirBaseDossier(cabinet, dossier, RepCompta, fichier, base, true) || !base.Connected())
        throw EGestion(QStringLiteral("Impossible d'ouvrir la base \"%1\" du dossier !").arg(fichier));
}
