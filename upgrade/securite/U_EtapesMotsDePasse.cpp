/*
 * Rewrites the collaborators' stored passwords in the form their login expects, and carries the
 * dossiers' passwords from the commons into the dossiers' own bases. That second task is done in
 * two ways: one step goes through the DOSSIER rows and handles the base files of each dossier's
 * folders, while Transferer handles the single base in Param for the accounting and payroll steps.
 * Each step opens its own connection under a logical name, and its queries use that name while the
 * connection object lives.
 */
#include "upgrade/securite/U_EtapesMotsDePasse.h"

#include "data/U_NomsBases.h"
#include "data/U_UtilsDiversDonnees.h"
#include "data/U_UtilsDiversRequetes.h"
#include "data/U_ZuvDataBase.h"
#include "data/U_ZuvQuery.h"
#include "environment/gestion/U_ContexteGestion.h"
#include "environment/ouverture/U_LiaisonBaseDossier.h"
#include "environment/securite/U_Securite.h"
#include "foundation/fichiers/U_UtilsDiversFichiers.h"
#include "foundation/noyau/U_JournalErreurs.h"
#include "foundation/texte/U_Cryptage.h"
#include "platform/Chemins.h"
#include "upgrade/U_EtapeMiseAJour.h"

#include <algorithm>
#include <vector>

void TMajMDPCrypter::Executer() {
    const QString base = QStringLiteral("DB_MAJ_SERIE");
    TConnexionEtape connexion(base);
    // The base comes from the commons folder; Param is not used by this step.
    connexion.OuvrirBase(TrouverFichierSansCasse(RepCommun, kFichierCCommun));
    auto q = CreerObjetRequete(base, QStringLiteral("SELECT COL_CODE, COL_MDP FROM COLLABORATEUR"));
    const unsigned char cle = CleMotDePasse();
    for (q->First(); !q->Eof(); q->Next()) {
        const QString stocke = q->FieldByName(QStringLiteral("COL_MDP"))->AsString();
        // A hash cannot be unscrambled: it stays (the login rewrites older forms as hashes).
        if (EstEmpreinteMotDePasse(stocke))
            continue;
        // The administrator's login accepts only the administrator form: ADMIN keeps it, so that
        // the upgrade never locks the firm's administrator out.
        const QString code = q->FieldByName(QStringLiteral("COL_CODE"))->AsString();
        // The stored value is always brought to the ordinary form first; the administrator's form
        // is then built from that result, not from what was stored.
        const QString ordinaire = CrypterMotDePasse(DecrypterMotDePasse(stocke, cle), cle, false);
        const QString nouveau = code.trimmed().compare(QStringLiteral("ADMIN"), Qt::CaseInsensitive) == 0
                                    ? MotDePasseStockeAdministrateur(ordinaire)
                                    : ordinaire;
        // Null is tested apart because it can read as the same text as the new value; the update
        // then replaces it with a real text. The row is found by its code as stored, although the
        // ADMIN test ignores spaces around it and case.
        if (nouveau != stocke || q->FieldByName(QStringLiteral("COL_MDP"))->IsNull())
            ExecuterSQL(base, QStringLiteral("UPDATE COLLABORATEUR SET COL_MDP = %1 WHERE (COL_CODE = %2)")
                                  .arg(LitteralTexteJet(nouveau), LitteralTexteJet(code)));
    }
}

void TTransfertMDPDossierDansMDB::Executer() {
    const QString base = QStringLiteral("COMMUN");
    TConnexionEtape connexion(base);
    connexion.OuvrirBase(Param);
    struct TDossierMdp {
        QString cabinet, dossier, motDePasse;
        bool compta = false, paie = false;
    };
    // The dossiers are collected before any file is touched, because the folders to ask for depend
    // on the applications found among them.
    std::vector<TDossierMdp> aTransferer;
    auto dossiers = CreerObjetRequete(base, QStringLiteral("SELECT * FROM DOSSIER WHERE (DOS_MDP <> \"\")"));
    for (dossiers->First(); !dossiers->Eof(); dossiers->Next()) {
        TDossierMdp d{dossiers->FieldByName(QStringLiteral("CAB_CODE"))->AsString(),
                      dossiers->FieldByName(QStringLiteral("DOS_CODE"))->AsString(),
                      dossiers->FieldByName(QStringLiteral("DOS_MDP"))->AsString()};
        const QString applis = dossiers->FieldByName(QStringLiteral("DOS_APPLI"))->AsString();
        // The codes name a folder: one that would lead elsewhere is left out.
        const QString codes = d.cabinet + d.dossier;
        // Testing the two codes joined also catches a ".." split between them: "A." and ".B" give
        // "A..B".
        if (codes.contains(u'/') || codes.contains(u'\\') || codes.contains(QStringLiteral(".."))) {
            EcrireLigneErreur(
                QStringLiteral("TTransfertMDPDossierDansMDB : dossier \"%1\" \"%2\" ignoré (code invalide)")
                    .arg(d.cabinet, d.dossier));
            continue;
        }
        // The letters may stand anywhere in the field: "CP" selects both applications, "c"
        // accounting alone. With neither letter the dossier stays in the list but no file is
        // looked for.
        d.compta = applis.contains(u'C', Qt::CaseInsensitive);
        d.paie = applis.contains(u'P', Qt::CaseInsensitive);
        aTransferer.push_back(std::move(d));
    }
    // The dossiers' bases are files of the accounting and payroll folders.
    QList<TReglageDossier> reglages;
    // Only the folders needed are asked for, so a firm whose dossiers are all accounting ones is
    // not stopped by a missing payroll folder.
    if (std::any_of(aTransferer.cbegin(), aTransferer.cend(), [](const TDossierMdp& d) { return d.compta; }))
        reglages << TReglageDossier::Compta;
    if (std::any_of(aTransferer.cbegin(), aTransferer.cend(), [](const TDossierMdp& d) { return d.paie; }))
        reglages << TReglageDossier::Paie;
    if (!TDossiersEtape(QStringLiteral("TTransfertMDPDossierDansMDB"), QStringLiteral("modifié"), reglages)
             .Renseignes())
        return;
    for (const TDossierMdp& d : aTransferer) {
        const QString repertoire = NomRepertoireDossier(d.cabinet, d.dossier);
        QStringList fichiers;
        if (d.compta)
            ListerFichiers(RepertoireDossier(DossierReglage(TReglageDossier::Compta), repertoire),
                           kFichierDCompta, fichiers);
        // The pattern can match several payroll bases in one folder, such as D_PAIE.mdb and
        // D_PAIE2019.mdb; each receives the dossier's password.
        if (d.paie)
            ListerFichiers(RepertoireDossier(DossierReglage(TReglageDossier::Paie), repertoire),
                           QStringLiteral("D_PAIE*.mdb"), fichiers);
        for (const QString& f : fichiers)
            if (TransfererMDPDossierDansBDD(f, QString(), d.motDePasse))
                ChangerMotDePasseBaseJet(f, false, true);
    }
}

// Copies the dossier's password into the parameter table of the base in Param. The logical name
// chooses both the connection and the table, and the firm and dossier codes are derived from
// Param. A dossier without a password leaves the base unchanged.
void TMajMdpParam::Transferer(const QString& nomLogique) {
    TConnexionEtape connexion(nomLogique);
    connexion.OuvrirBaseDossier(Param);
    QString cabinet, dossier;
    CabinetDossierBase(Param, cabinet, dossier);
    if (!DossierAvecMotDePasse(cabinet, dossier))
        return;
    const QString table = NomTableParametre(nomLogique);
    const QString motDePasse = MotDePasseDossier(cabinet, dossier);
    auto q = CreerObjetRequete(nomLogique, QStringLiteral("SELECT PAR_MDP FROM ") + table);
    // A password already present wins, so a second run never overwrites it.
    if (!q->IsEmpty() && !q->FieldByName(QStringLiteral("PAR_MDP"))->AsString().isEmpty())
        return;
    // There is no WHERE: the password goes to each row of the table, and an empty table, which
    // passes the test above, stays empty.
    ExecuterSQL(nomLogique,
                QStringLiteral("UPDATE %1 SET PAR_MDP = %2").arg(table, LitteralTexteJet(motDePasse)));
}

void TMajMdpParamCompta::Executer() {
    Transferer(kMajDCompta);
}

void TMajMdpParamPaie::Executer() {
    Transferer(kMajDPaie);
}
