// The integration control's fixture: the accounting dossier with its web base, whose chart holds
// every local account but 21540000 (so its web lines reach the control only through the outer join
// of the integration road), and helpers writing entries on either side.
#pragma once
#include "accounting/entries/web/U_ControleRecupWeb.h"
#include "foundation/noyau/U_UtilsDivers.h"
#include "foundation/texte/U_UtilsDiversTexte.h"
#include "platform/dataset/TMemDataSet.h"
#include "tests/accounting/support/FixtureCompta.h"

#include <QtCore/QDate>
#include <QtCore/QStringList>
#include <initializer_list>

class FixtureControle : public FixtureBaseWeb {
protected:
    static inline const QDate kMars{2025, 3, 10}, kAvril{2025, 4, 20}, kJuin{2025, 6, 5};

    static QString S(const char* Texte) { return QString::fromUtf8(Texte); }

    struct Ligne {
        const char* compte;
        const char* debit;
        const char* credit;
    };

    void creerTablesWeb() override {
        FixtureBaseWeb::creerTablesWeb();
        const char* comptes[][2] = {{"C000001", "Client Dupont"},
                                    {"F000123", "Fournisseur Martin"},
                                    {"44566000", "TVA déductible"},
                                    {"60700000", "Achats de marchandises"},
                                    {"70700000", "Ventes de marchandises"}};
        for (const auto& c : comptes)
            AccesMoteur::Executer(
                *moteurWeb, QStringLiteral("INSERT INTO %1.COMPTE (CPT_CODE, CPT_LIB) VALUES ('%2', '%3')")
                                .arg(schemaWeb(), QLatin1String(c[0]), QString::fromUtf8(c[1])));
    }

    // A local entry of journal OD dated Date, validated on Validation (null: not validated).
    static void ecritureLocale(int Code, const QDate& Date, const QDate& Validation,
                               std::initializer_list<Ligne> Lignes) {
        executerDossier(
            QStringLiteral(
                "INSERT INTO ECRITURE (ECR_CODE, ECR_ANNEE, ECR_MOIS, ECR_MON, JNL_CODE, ECR_DATE_VAL) "
                "VALUES (%1, %2, %3, \"E\", \"OD\", %4)")
                .arg(Code)
                .arg(Date.year())
                .arg(Date.month())
                .arg(Validation.isValid() ? DateEnJour(Validation) : 0.0));
        int ordre = 0;
        for (const Ligne& l : Lignes)
            executerDossier(
                QStringLiteral(
                    "INSERT INTO LIGNE_ECRITURE (ECR_CODE, LE_ORDRE, LE_JOUR, CPT_CODE, LE_DEB_ORG, "
                    "LE_CRE_ORG) VALUES (%1, %2, %3, \"%4\", %5, %6)")
                    .arg(Code)
                    .arg(++ordre)
                    .arg(Date.day())
                    .arg(QLatin1String(l.compte), QLatin1String(l.debit), QLatin1String(l.credit)));
    }
    // A web entry; CodeLocal is the local entry it copies (0: entered on the web, not yet integrated).
    static void ecritureWeb(int Code, int CodeLocal, const QDate& Date, const QDate& Validation,
                            std::initializer_list<Ligne> Lignes) {
        executerWeb(
            QStringLiteral(
                "INSERT INTO ECRITURE (ECR_CODE, ECR_ANNEE, ECR_MOIS, ECR_MON, JNL_CODE, ECR_DATE_VAL, "
                "ECR_CODE_MDB) VALUES (%1, %2, %3, 'E', 'OD', %4, %5)")
                .arg(Code)
                .arg(Date.year())
                .arg(Date.month())
                .arg(Validation.isValid() ? u'\'' + Validation.toString(Qt::ISODate) + u'\''
                                          : QStringLiteral("NULL"))
                .arg(CodeLocal));
        int ordre = 0;
        for (const Ligne& l : Lignes)
            executerWeb(QStringLiteral(
                            "INSERT INTO LIGNE_ECRITURE (ECR_CODE, LE_ORDRE, LE_JOUR, CPT_CODE, LE_DEB_ORG, "
                            "LE_CRE_ORG) VALUES (%1, %2, %3, '%4', %5, %6)")
                            .arg(Code)
                            .arg(++ordre)
                            .arg(Date.day())
                            .arg(QLatin1String(l.compte), QLatin1String(l.debit), QLatin1String(l.credit)));
    }
    // Entry 1 of the dossier: two purchase lines of 0.10 and 0.20, the VAT and the supplier.
    static void premiereEcriture() {
        ecritureLocale(1, kMars, QDate(2025, 4, 1),
                       {{"60700000", "0.10", "0"},
                        {"60700000", "0.20", "0"},
                        {"44566000", "0.06", "0"},
                        {"F000123", "0", "0.36"}});
    }
    // Its web copy, the purchase on one line of 0.30.
    static void premiereCopieWeb(int Code = 101) {
        ecritureWeb(Code, 1, kMars, QDate(2025, 4, 1),
                    {{"60700000", "0.30", "0"}, {"44566000", "0.06", "0"}, {"F000123", "0", "0.36"}});
    }

    static void viderWeb() {
        executerWeb(QStringLiteral("DELETE FROM LIGNE_ECRITURE"));
        executerWeb(QStringLiteral("DELETE FROM ECRITURE"));
    }

    // "account|label|debit|credit|balance|web debit|web credit|web balance|differences" of the
    // table's rows as its current view shows them, amounts as SQL numbers.
    static QStringList lignes(TMemDataSet& Table) {
        QStringList r;
        for (Table.First(); !Table.Eof(); Table.Next()) {
            QStringList l{Table.FieldByName(QStringLiteral("CPT_CODE"))->AsString(),
                          Table.FieldByName(QStringLiteral("CPT_LIB"))->AsString()};
            for (const char* c : {"SOMME_DEBIT", "SOMME_CREDIT", "SOLDE", "SOMME_DEBIT_I", "SOMME_CREDIT_I",
                                  "SOLDE_I", "ECART_DEBIT", "ECART_CREDIT", "ECART_SOLDE"})
                l << MontantEnTexteSQL(Table.FieldByName(QLatin1String(c))->AsCurrency());
            r << l.join(u'|');
        }
        return r;
    }
    static QString totaux(const TTotauxControle& t) {
        return QStringList{MontantEnTexteSQL(t.Debit), MontantEnTexteSQL(t.Credit),
                           MontantEnTexteSQL(t.Solde)}
            .join(u'|');
    }

private:
};
