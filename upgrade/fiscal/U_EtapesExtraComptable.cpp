#include "upgrade/fiscal/U_EtapesExtraComptable.h"

#include "data/U_NomsBases.h"
#include "data/U_UtilsDiversRequetes.h"
#include "data/U_ZuvDataBase.h"
#include "environment/gestion/U_ContexteGestion.h"
#include "environment/miseajour/U_MAJBase.h"
#include "foundation/fichiers/U_UtilsDiversFichiers.h"
#include "platform/Chemins.h"
#include "upgrade/U_EtapeMiseAJour.h"
#include "upgrade/reference/U_EtapesCommun.h"

#include <QtCore/QFile>
#include <QtCore/QFileInfo>

namespace {
const QString kExtra = QStringLiteral("EXTRA_COMPTABLE");

// The statement that inserts "0" after the first "°" of the codes matching the pattern. The texts
// are joined by CONCAT, which each engine reads as a join (Jet's "+" would add numbers on MySQL).
QString elargissement(const QString& motif) {
    return QStringLiteral(
               "UPDATE EXTRA_COMPTABLE SET EC_CODE = CONCAT(Mid(EC_CODE, 1, INSTR(EC_CODE, \"°\")), \"0\", "
               "Mid(EC_CODE, INSTR(EC_CODE, \"°\") + 1)) WHERE EC_CODE LIKE %1;")
        .arg(LitteralTexteJet(motif));
}

} // namespace

QString ElargirIndice(const QString& texte) {
    const qsizetype degre = texte.indexOf(u'°');
    return degre < 0 ? texte : texte.left(degre + 1) + u'0' + texte.mid(degre + 1);
}

void TMajFormatIndice::Executer() {
    TConnexionEtape connexion(kMajDCompta);
    connexion.OuvrirBaseDossier(Param);
    if (!RequeteVide(kMajDCompta,
                     QStringLiteral("SELECT * FROM EXTRA_COMPTABLE WHERE (EC_CODE = \"VERSION#164\")")))
        return;
    // The widened codes and the marker commit together: a failure leaves the codes as they were,
    // and the next run widens them once.
    TBlocTransactionnel transaction(connexion.Base());
    ExecuterSQL(kMajDCompta, elargissement(QStringLiteral("*°*")));
    // The detail files lie in the dossier's folder, the folder of its accounting base; without
    // the accounting folder, the codes are widened and no file is renamed.
    QStringList fichiers;
    if (const QString dossier =
            DossierBaseEtape(QStringLiteral("TMajFormatIndice"), QStringLiteral("renommé"), Param);
        !dossier.isEmpty())
        ListerFichiers(dossier, QStringLiteral("*.DET"), fichiers);
    for (const QString& chemin : fichiers) {
        // The copy number is in the file's name; a move that fails leaves the file as it was.
        const QFileInfo info(chemin);
        if (info.fileName().contains(u'°'))
            QFile::rename(chemin, JoindreChemin(info.path(), ElargirIndice(info.fileName())));
    }
    // The marker is a row of month 0, as the form values are: a base whose EC_MOIS has no default
    // value would refuse it, and the widening with it.
    ExecuterSQL(
        kMajDCompta,
        QStringLiteral("INSERT INTO EXTRA_COMPTABLE (EC_CODE, EC_MOIS, EC_LIB) VALUES (\"VERSION#164\", 0, "
                       "\"Identifiant interne de la Maj164 ne pas modifier\")"));
    transaction.Valider();
}

void TMajFormatIndiceA15::Executer() {
    TConnexionEtape connexion(kMajDCompta);
    connexion.OuvrirBaseDossier(Param);
    if (RequeteVide(kMajDCompta,
                    QStringLiteral("SELECT EC_CODE FROM EXTRA_COMPTABLE WHERE (EC_CODE LIKE \"A15°001*\")")))
        ExecuterSQL(kMajDCompta, elargissement(QStringLiteral("A15°*")));
}

void TMaj2902::Executer() {
    TConnexionEtape connexion(kMajDCompta);
    connexion.OuvrirBaseDossier(Param);
    for (int ligne = 1; ligne <= 15; ++ligne) {
        const QChar lettre = ligne <= 9 ? QChar(u'0' + ligne) : QChar(u'A' + ligne - 10);
        for (int colonne = 1; colonne <= 7; ++colonne)
            ExecuterSQL(kMajDCompta,
                        QStringLiteral("UPDATE EXTRA_COMPTABLE SET EC_CODE = \"S2902°001") + lettre +
                            QString::number(colonne) + QStringLiteral("\" WHERE (EC_CODE = \"S2902") +
                            QString::number(ligne) + QString::number(colonne) + QStringLiteral("\")"));
    }
    ExecuterSQL(kMajDCompta,
                QStringLiteral(
                    "INSERT INTO EXTRA_COMPTABLE (EC_CODE, EC_V0, EC_MOIS) VALUES (\"2902NBPAGE\", 1, 0)"));
}

void TCorrigerEccode::Executer() {
    // Structure through DAO: a Jet base only.
    if (DataBaseMAJ_SQL || !DB)
        return;
    if (TailleChampDAO(Param, kExtra, QStringLiteral("EC_CODE")) >= 32)
        return;
    SupprimerIndex(kExtra, QStringLiteral("PrimaryKey"));
    SupprimerIndex(kExtra, QStringLiteral("EC_CODE"));
    RenommerChamp(kExtra, QStringLiteral("EC_CODE"), QStringLiteral("EC_CODE_13"));
    AjouterChamp(kExtra, QStringLiteral("EC_CODE"), 32, PasDeValeurParDefaut, false, false);
    DB->Executer(QStringLiteral("UPDATE EXTRA_COMPTABLE SET EC_CODE = EC_CODE_13 WHERE EC_CODE = NULL"));
    AjouterIndex(kExtra, QStringLiteral("EC_CODE"), QStringLiteral("EC_CODE"), false);
    AjouterIndex(kExtra, QStringLiteral("PrimaryKey"), QStringLiteral("EC_CODE,EC_MOIS"), true);
}

void TMajConvLibExtraStatutSocMembres::Executer() {
    TConnexionEtape connexion(kMajDCompta);
    connexion.OuvrirBaseDossier(Param);
    ExecuterSQL(kMajDCompta,
                QStringLiteral("UPDATE EXTRA_COMPTABLE SET EC_LIB = \"AUTR\" WHERE EC_LIB = \"ZZZ\""));
    ExecuterSQL(kMajDCompta,
                QStringLiteral("UPDATE EXTRA_COMPTABLE SET EC_LIB = \"M\" WHERE EC_LIB = \"M.\""));
    TBlocTransactionnel transaction(connexion.Base());
    for (const auto& [ancien, nouveau] : ConversionsStatut)
        ExecuterSQL(
            kMajDCompta,
            QStringLiteral("UPDATE LISTE_SOCIETE_MEMBRE SET STA_CODE = %1 WHERE STA_CODE = %2")
                .arg(LitteralTexteJet(QLatin1String(nouveau)), LitteralTexteJet(QLatin1String(ancien))));
    transaction.Valider();
}
