// Stored entries written row by row for the tests of their loading, cancelling, deletion and
// reversal: the dossier of FixtureDossierCompta with partial lettering, lettrable accounts, and a
// table whose rows keep a line from being deleted.
#pragma once
#include "tests/accounting/support/FixtureCompta.h"

#include "tests/support/Dossiers.h"

namespace test {

inline const QString kDossierSupp = QStringLiteral("DB_D_COMPTA");

// The line a deletion must leave is labelled "REFUS" (retenirLigne); the triggers that refuse its deletion on
// the Jet store and, "%1" naming the schema, on MariaDB.
inline const char* const kTriggerRefusLigneSQLite =
    "CREATE TRIGGER REFUS_LIGNE BEFORE DELETE ON LIGNE_ECRITURE WHEN OLD.LE_LIB = 'REFUS' "
    "BEGIN SELECT RAISE(ABORT, 'ligne retenue'); END";
inline const QString kTriggerRefusLigneMariaDB = QStringLiteral(
    "CREATE TRIGGER %1.REFUS_LIGNE BEFORE DELETE ON %1.LIGNE_ECRITURE FOR EACH ROW IF OLD.LE_LIB = 'REFUS' "
    "THEN SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'ligne retenue'; END IF");

// A line to write: account, debit, credit, lettering code (partial with a final "?"), label.
struct L {
    const char* compte;
    const char* debit;
    const char* credit = "0";
    const char* lettrage = "";
    const char* libelle = "Ligne";
    const char* unite = "";
};

template <class Base> class FixtureSuppressionBase : public Base {
protected:
    void completerDossier(TJetStore& base) override {
        Base::completerDossier(base);
        base.executer(QStringLiteral("UPDATE PARAMETRE_COMPTA SET PAR_LET_PARTIEL = TRUE"));
        base.executer(
            QStringLiteral("UPDATE COMPTE SET CPT_LETTRABLE = \"O\", CPT_DER_LET = \"\", CPT_NIV_REL = 3"));
    }
    void SetUp() override {
        Base::SetUp();
        if (this->HasFatalFailure())
            return;
        // A line labelled "REFUS" cannot be deleted: a trigger stands for a row held by another
        // workstation, the only way to make the store refuse one line of a deletion.
        ASSERT_EQ(
            test::erreurSQLite(RepCompta + u'/' +
                                   NomRepertoireDossier(this->cabinet.codeCabinet, this->dossierCompta()) +
                                   QStringLiteral("/D_COMPTA.MDB"),
                               kTriggerRefusLigneSQLite),
            QString());
    }

    // The line stands for one held elsewhere: deleting it is refused, until liberer().
    static void retenirLigne(int ligne) {
        FixtureDossierCompta::executerDossier(
            QStringLiteral("UPDATE LIGNE_ECRITURE SET LE_LIB = \"REFUS\" WHERE LE_CODE = %1").arg(ligne));
    }
    static void libererLignes() {
        FixtureDossierCompta::executerDossier(
            QStringLiteral("UPDATE LIGNE_ECRITURE SET LE_LIB = \"Ligne\" WHERE LE_LIB = \"REFUS\""));
    }

    static int inserer(const QString& sql) { return int(ExecuterSQLInsert(kDossierSupp, sql, true)); }
    // An entry of the period with its lines (day 15); extra header columns as "COL = value, ...".
    // Its code.
    static int ecriture(int mois, const char* journal, const QString& reference,
                        std::initializer_list<L> lignes, const QString& entete = QString(),
                        int annee = 2025) {
        const int code = inserer(
            QStringLiteral("INSERT INTO ECRITURE (ECR_ANNEE, ECR_MOIS, ECR_MON, JNL_CODE, ECR_REF, "
                           "ECR_EXT, ECR_STATUT, ECR_COL_BLOQUE) VALUES (%1, %2, \"E\", %3, %4, FALSE, 0, "
                           "\"\")")
                .arg(annee)
                .arg(mois)
                .arg(LitteralTexteJet(QString::fromLatin1(journal)), LitteralTexteJet(reference)));
        if (!entete.isEmpty())
            FixtureDossierCompta::executerDossier(
                QStringLiteral("UPDATE ECRITURE SET %1 WHERE ECR_CODE = %2").arg(entete).arg(code));
        int ordre = 0;
        for (const L& l : lignes) {
            QString let = QString::fromLatin1(l.lettrage);
            const bool partiel = let.endsWith(u'?');
            let.remove(u'?');
            inserer(QStringLiteral("INSERT INTO LIGNE_ECRITURE (ECR_CODE, LE_ORDRE, LE_JOUR, CPT_CODE, "
                                   "LE_DEB_ORG, LE_CRE_ORG, "
                                   "LE_DEB_PIV, LE_CRE_PIV, LE_LET, LE_LET_PARTIEL, LE_LETP1, LE_DATE_LET, "
                                   "LE_VAL_ECR, LE_LIB, "
                                   "LE_REGL, UN_CODE, LE_TAUX, LE_CONV, LE_QTE, LE_QTE2) VALUES (%1, %2, 15, "
                                   "%3, %4, %5, %4, %5, "
                                   "%6, %7, FALSE, 0, 0, %8, \"\", %9, 1, FALSE, 0, 0)")
                        .arg(code)
                        .arg(ordre++)
                        .arg(LitteralTexteJet(QString::fromLatin1(l.compte)), QLatin1String(l.debit),
                             QLatin1String(l.credit), LitteralTexteJet(let),
                             partiel ? u"TRUE"_qs : u"FALSE"_qs,
                             LitteralTexteJet(QString::fromUtf8(l.libelle)),
                             LitteralTexteJet(QString::fromLatin1(l.unite))));
        }
        return code;
    }
    static QStringList colonne(const QString& sql) {
        QStringList r;
        auto q = CreerObjetRequete(kDossierSupp, sql);
        for (q->First(); !q->Eof(); q->Next()) {
            QStringList l;
            for (int i = 0; i < q->FieldCount(); ++i)
                l << q->Fields(i)->AsString();
            r << l.join(u'|');
        }
        return r;
    }
    static int nbLignes(int ecr) {
        return FixtureDossierCompta::valeurDossier(
                   QStringLiteral("SELECT COUNT(*) FROM LIGNE_ECRITURE WHERE ECR_CODE = %1").arg(ecr))
            .toInt();
    }
    static bool enteteExiste(int ecr) {
        return !FixtureDossierCompta::valeurDossier(
                    QStringLiteral("SELECT ECR_CODE FROM ECRITURE WHERE ECR_CODE = %1").arg(ecr))
                    .isEmpty();
    }
    static QString reference(int ecr) {
        return FixtureDossierCompta::valeurDossier(
            QStringLiteral("SELECT ECR_REF FROM ECRITURE WHERE ECR_CODE = %1").arg(ecr));
    }
    // "debit|credit" of year N of the account's balance row.
    static QString balance(const char* compte) {
        return colonne(QStringLiteral("SELECT BAL_DEB_N, BAL_CRE_N FROM BALANCE WHERE CPT_CODE = %1")
                           .arg(LitteralTexteJet(QString::fromLatin1(compte))))
            .value(0);
    }
    static QString lettrage(int leCode) {
        return colonne(QStringLiteral("SELECT LE_LET, LE_LET_PARTIEL FROM LIGNE_ECRITURE WHERE LE_CODE = %1")
                           .arg(leCode))
            .value(0);
    }
    static int premiereLigne(int ecr) {
        return FixtureDossierCompta::valeurDossier(
                   QStringLiteral("SELECT MIN(LE_CODE) FROM LIGNE_ECRITURE WHERE ECR_CODE = %1").arg(ecr))
            .toInt();
    }
};

} // namespace test
