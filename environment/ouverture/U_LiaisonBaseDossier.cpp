/*
 * Ties a dossier's own base to its firm and dossier, and keeps the password stored in that base in
 * step with the commons. One pair of functions writes and checks the scrambled codes in the
 * parameter table. The password check compares the base with the commons, and two transfers write
 * a new password, one into a Jet file and one into a server schema. Both checks share the same
 * warning and answer false on a mismatch, while the transfers show no message themselves.
 */
#include "environment/ouverture/U_LiaisonBaseDossier.h"

#include "data/U_AccesMoteur.h"
#include "data/U_UtilsDiversDonnees.h"
#include "data/U_UtilsDiversRequetes.h"
#include "data/U_ZuvDataBase.h"
#include "data/U_ZuvQuery.h"
#include "data/U_ZuvTable.h"
#include "environment/gestion/U_ContexteGestion.h"
#include "environment/gestion/U_TypesGestion.h"
#include "environment/miseajour/U_MAJBase.h"
#include "environment/ouverture/U_BasesDossier.h"
#include "environment/securite/U_Securite.h"
#include "foundation/noyau/U_JournalErreurs.h"
#include "foundation/noyau/U_Test.h"
#include "foundation/noyau/U_UtilsDivers.h"
#include "foundation/texte/U_Cryptage.h"
#include "platform/Chemins.h"
#include "platform/Plateforme.h"

#include <QtCore/QFileInfo>

namespace {

const QString kCABDOS = QStringLiteral("PAR_CABDOS");
const QString kMDP = QStringLiteral("PAR_MDP");

// Must use the same key as the CrypterMotDePasse call in LierBaseAuDossier, or no tied base would
// match its dossier any more.
QString lire(const QString& texte) {
    return DecrypterMotDePasse(texte, CleMotDePasse());
}

// Only shows the message: the closing it announces depends on the caller acting on the false that
// the checks return.
void avertirSecurite(const QString& motif) {
    _MessageDlg(QStringLiteral("Erreur \"Sécurité Dossier\" : ") + motif +
                    QStringLiteral("\r\nLe dossier va être fermé !"),
                mtWarning, mbOK);
}

} // namespace

void LierBaseAuDossier(TZuvTable& TablePARAMETRE, const QString& DosCode) {
    TField* cabdos = TablePARAMETRE.FieldByName(kCABDOS);
    if (!cabdos->AsString().isEmpty())
        return;
    TablePARAMETRE.Edit();
    // The two codes are joined without a separator before scrambling: firm "F1" and dossier "D20"
    // are stored as the scrambled form of "F1D20". VerifierLiaisonBaseDossier rebuilds the same
    // text, so both must change together.
    cabdos->SetAsString(CrypterMotDePasse(CodeCabinetCourant() + DosCode, CleMotDePasse()));
    TablePARAMETRE.Post();
}

bool VerifierLiaisonBaseDossier(TZuvTable& TablePARAMETRE, const QString& DosCode) {
    const QString cabdos = TablePARAMETRE.FieldByName(kCABDOS)->AsString();
    // An empty column means a base not tied yet and is accepted before any unscrambling. The
    // comparison is case-sensitive.
    if (cabdos.isEmpty() || lire(cabdos) == CodeCabinetCourant() + DosCode)
        return true;
    avertirSecurite(
        QStringLiteral("la base de données ne correspond pas au dossier d'ouverture en cours ! "));
    return false;
}

bool VerifierMDPDossierBDD(TZuvTable& TablePARAMETRE, const QString& DosCode) {
    // Stays false unless the comparison succeeds, so an error logged below ends in a refusal.
    bool identiques = false;
    try {
        if (!TablePARAMETRE.Active())
            throw EGestion(QStringLiteral("La table des paramètres du dossier n'est pas ouverte !"));
        const QString dossier = MotDePasseDossier(CodeCabinetCourant(), DosCode);
        // A base from before the password column has no password. DOS_MDP may have become a hash
        // since it was copied into the base.
        const TField* mdp = TablePARAMETRE.FindField(kMDP);
        identiques = MotsDePasseStockesConcordent(dossier, mdp ? mdp->AsString() : QString());
    } catch (const EAbort&) {
        // Caught ahead of the general handler so that an abort reaches the caller instead of being
        // logged and reported as a wrong password.
        throw;
    } catch (const std::exception& e) {
        // The check could not be made: the base is not taken as the dossier's.
        EcrireLigneErreur(QStringLiteral("Vérification du mot de passe du dossier \"%1\" impossible : %2")
                              .arg(DosCode, MessageException(e)));
    }
    if (!identiques)
        avertirSecurite(QStringLiteral("le mot de passe saisi n'est pas le mot de passe d'origine ! "));
    return identiques;
}

bool TransfererMDPDossierDansBDD(const QString& FichierMDB, const QString& AncienMDP,
                                 const QString& NouveauMDP) {
    // The queries below reach the base by this name, not through the base object, which stays in
    // scope until the end of the try block.
    const QString nom = QStringLiteral("MDP_BDD");
    // Selects the structure name passed when opening: "d_compta.mdb" gives DB_D_COMPTA.STRUCT, and
    // a path without D_COMPTA gives DB_D_PAIE.STRUCT.
    const QString structure = FichierMDB.contains(QStringLiteral("D_COMPTA"), Qt::CaseInsensitive)
                                  ? QStringLiteral("D_COMPTA")
                                  : QStringLiteral("D_PAIE");
    try {
        const QFileInfo fi(CheminUnix(FichierMDB));
        const auto base =
            CreerDataBase(TrouverFichierSansCasse(fi.path(), fi.fileName()), nom, true,
                          AncienMDP.isEmpty() ? QString() : MotDePasseBaseJetDossier(), RepertoireBase(),
                          QStringLiteral("DB_") + structure + QStringLiteral(".STRUCT"));
        const QString table = NomTableParametre(nom);
        // Into a new row of an empty table, else over the stored value (when it is the one expected).
        auto ecrire = [&](bool comparer) {
            auto q = CreerObjetRequete(nom, QStringLiteral("SELECT %1 FROM %2").arg(kMDP, table));
            if (q->IsEmpty()) {
                ExecuterSQL(nom, QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                                     .arg(table, kMDP, LitteralTexteJet(NouveauMDP)));
                return true;
            }
            q->First();
            // A mismatch returns false without raising, so it neither reaches the column creation
            // below nor gets logged.
            if (comparer && q->FieldByName(kMDP)->AsString() != AncienMDP)
                return false;
            ExecuterSQL(
                nom, QStringLiteral("UPDATE %1 SET %2 = %3").arg(table, kMDP, LitteralTexteJet(NouveauMDP)));
            return true;
        };
        try {
            // When PAR_MDP is missing, the SELECT raises and the handler adds the column before
            // trying again. If the error had another cause and the column exists, the ALTER fails
            // in turn and the outer handler logs it and returns false.
            return ecrire(true);
        } catch (const EAbort&) {
            throw;
        } catch (const std::exception&) {
            // A base from before the password column.
            ExecuterSQL(nom, QStringLiteral("ALTER TABLE %1 ADD %2 TEXT(41)").arg(table, kMDP));
            // No comparison this time: the new column holds nothing, so a non-empty AncienMDP
            // could never equal it and the write would be refused.
            return ecrire(false);
        }
    } catch (const EAbort&) {
        throw;
    } catch (const std::exception&) {
        EcrireLigneErreur(
            QStringLiteral("Transfert du mot de passe du dossier impossible dans \"%1\"").arg(FichierMDB));
        return false;
    }
}

void TransfererMDPDossierDansBaseMariaDB(const QString& CodeDossier, const QString& NouveauMDP) {
    // The schema name takes the code in lower case: "AB12" gives "compta_ab12".
    const auto base = CreerComposantServeurDossiers(QStringLiteral("compta_") + CodeDossier.toLower());
    const QString table = AccesMoteur::TableExiste(*base->Moteur(), QStringLiteral("PARAMETRE_COMPTA"))
                              ? QStringLiteral("PARAMETRE_COMPTA")
                              : QStringLiteral("PARAMETRE");
    // Straight to the server, the value escaped by the connector (and never traced).
    TZuvDAL& m = *base->Moteur();
    // A result of 0 means that no column of that name was listed; it must then be added before the
    // UPDATE can name it.
    if (AccesMoteur::ExecuterServeur(m, QStringLiteral("SHOW COLUMNS FROM %1 LIKE 'PAR_MDP'").arg(table)) ==
        0)
        AccesMoteur::ExecuterServeur(m,
                                     QStringLiteral("ALTER TABLE %1 ADD COLUMN PAR_MDP TEXT(41)").arg(table));
    // Unlike the Jet transfer, this one overwrites the stored value without comparing it with an
    // old password.
    AccesMoteur::ExecuterServeur(m, QStringLiteral("UPDATE %1 SET PAR_MDP = '%2'")
                                        .arg(table, AccesMoteur::EchapperServeur(m, NouveauMDP)));
}
