// The entry roads of the web copy's failure tables (FixturePanneWeb): an entry's save, the
// deletion of a lettered entry, a reversal.
#pragma once
#include "tests/accounting/panneweb/FixturePanneWeb.h"

#include "accounting/copieweb/U_MarquesWeb.h"
#include "accounting/entries/U_Lettrage.h"
#include "accounting/entries/U_SuppressionEcriture.h"

#include <QtCore/QString>
#include <QtCore/QStringList>

namespace cas_ecritures_web {

using R = TGenreRetardWeb;

inline const TCasPanne kSaisie{
    "Saisie", [](FixturePanneWeb&) {},
    // An entry as the entry window saves it: its header, two lines, the save.
    [](FixturePanneWeb& f) {
        f.ecr = FixturePanneWeb::saisir(
            {{QStringLiteral("60700000"), "8", "0"}, {QStringLiteral("C000001"), "0", "8"}});
        f.toucher(R::Ecriture, QString::number(f.ecr));
        f.toucher(R::Compte, QStringLiteral("60700000"));
        f.toucher(R::Compte, QStringLiteral("C000001"));
    },
    [](FixturePanneWeb& f) {
        EXPECT_EQ(FixturePanneWeb::local(QStringLiteral("SELECT CPT_CODE, LE_DEB_PIV, LE_CRE_PIV FROM "
                                                        "LIGNE_ECRITURE WHERE ECR_CODE = %1 ORDER BY "
                                                        "LE_ORDRE")
                                             .arg(f.ecr)),
                  (QStringList{QStringLiteral("60700000|8|0"), QStringLiteral("C000001|0|8")}));
    }};

// The same save on the accounts of an entry the client typed on the web and the firm has not
// integrated: the web copy's balance rows keep counting the client's entry, on top of the dossier's
// totals, whatever the web copy did (the save's own statements, or the catch-up that levels them).
inline const TCasPanne kSaisieAvecSaisieWeb{
    "SaisieAvecSaisieWeb",
    [](FixturePanneWeb&) { FixturePanneWeb::saisieWebDuClient(10); },
    kSaisie.parcourir,
    kSaisie.verifier,
    [](FixturePanneWeb&) {
        // Per account, its N debit and credit on the web copy less the dossier's, and the web's
        // waiting lines (of entries not integrated), in cents.
        const auto ecarts = [](const char* Compte) {
            const QString c = QLatin1String(Compte);
            const QString balance = QStringLiteral("SELECT %1, %2 FROM BALANCE WHERE CPT_CODE = '%3'");
            const QStringList web =
                FixturePanneWeb::web(balance.arg(FixturePanneWeb::centimes(QStringLiteral("BAL_DEB_N"), true),
                                                 FixturePanneWeb::centimes(QStringLiteral("BAL_CRE_N"), true),
                                                 c))
                    .value(0)
                    .split(u'|');
            const QStringList local =
                FixturePanneWeb::local(balance.arg(FixturePanneWeb::centimes(QStringLiteral("BAL_DEB_N")),
                                                   FixturePanneWeb::centimes(QStringLiteral("BAL_CRE_N")), c))
                    .value(0)
                    .split(u'|');
            const QStringList attente =
                FixturePanneWeb::web(
                    QStringLiteral(
                        "SELECT %1, %2 FROM LIGNE_ECRITURE L INNER JOIN ECRITURE E ON L.ECR_CODE = "
                        "E.ECR_CODE WHERE L.CPT_CODE = '%3' AND (E.ECR_CODE_MDB = 0 OR "
                        "E.ECR_CODE_MDB IS NULL)")
                        .arg(FixturePanneWeb::centimes(QStringLiteral("IFNULL(SUM(L.LE_DEB_PIV), 0)"), true),
                             FixturePanneWeb::centimes(QStringLiteral("IFNULL(SUM(L.LE_CRE_PIV), 0)"), true),
                             c))
                    .value(0)
                    .split(u'|');
            return QStringLiteral("%1|%2 / %3|%4")
                .arg(web.value(0).toLongLong() - local.value(0).toLongLong())
                .arg(web.value(1).toLongLong() - local.value(1).toLongLong())
                .arg(attente.value(0).toLongLong())
                .arg(attente.value(1).toLongLong());
        };
        for (const char* compte : {"60700000", "C000001"}) {
            const QString e = ecarts(compte);
            EXPECT_EQ(e.section(QStringLiteral(" / "), 0, 0), e.section(QStringLiteral(" / "), 1, 1))
                << "compte " << compte << " : écart de la copie web / lignes web en attente";
        }
    },
    true};

// An invoice lettered with its payment; the invoice is deleted.
inline const TCasPanne kSuppression{
    "Suppression",
    [](FixturePanneWeb& f) {
        f.ecr = FixturePanneWeb::saisir(
            {{QStringLiteral("C000001"), "120", "0"}, {QStringLiteral("70700000"), "0", "120"}});
        f.ecr2 = FixturePanneWeb::saisir(
            {{QStringLiteral("C000001"), "0", "120"}, {QStringLiteral("60700000"), "120", "0"}});
        TDictionnaireLeCodeDate lignes{{FixturePanneWeb::premiereLigne(f.ecr), 0},
                                       {FixturePanneWeb::premiereLigne(f.ecr2), 0}};
        TLettrage(QStringLiteral("C000001"), Monnaie(), -1, 0).LettrerLignes(lignes, Monnaie());
    },
    [](FixturePanneWeb& f) {
        EXPECT_EQ(SupprimerEcriture(f.ecr, false, false, nullptr, true, false, false), eeOk);
        for (int e : {f.ecr, f.ecr2})
            f.toucher(R::Ecriture, QString::number(e));
        f.toucher(R::Lettrage, QStringLiteral("C000001"));
    },
    [](FixturePanneWeb& f) {
        EXPECT_EQ(FixturePanneWeb::valeurLocale(
                      QStringLiteral("SELECT COUNT(*) FROM ECRITURE WHERE ECR_CODE = %1").arg(f.ecr)),
                  QStringLiteral("0"));
        EXPECT_EQ(FixturePanneWeb::valeurLocale(
                      QStringLiteral("SELECT LE_LET FROM LIGNE_ECRITURE WHERE LE_CODE = %1")
                          .arg(FixturePanneWeb::premiereLigne(f.ecr2))),
                  QString());
    }};

// A validated entry's reversal: booked once here whatever the web copy did.
inline const TCasPanne kExtourne{
    "Extourne",
    [](FixturePanneWeb& f) {
        f.texte = QStringLiteral("AUD-E%1").arg(f.passage);
        f.ecr = FixturePanneWeb::saisir(
            {{QStringLiteral("60700000"), "100", "0"}, {QStringLiteral("70700000"), "0", "100"}}, f.texte);
    },
    [](FixturePanneWeb& f) {
        EXPECT_EQ(ExtournerEcriture(f.ecr, 0), eeOk);
        f.toucher(R::Ecriture, QString::number(f.ecr));
        for (const QString& e : FixturePanneWeb::local(
                 QStringLiteral("SELECT ECR_CODE FROM ECRITURE WHERE ECR_REF = \"EXT-%1\"").arg(f.texte)))
            f.toucher(R::Ecriture, e);
    },
    [](FixturePanneWeb& f) {
        // The reversed entry and its reversal, once.
        EXPECT_EQ(FixturePanneWeb::local(
                      QStringLiteral("SELECT IIF(ECR_EXT, 1, 0) FROM ECRITURE WHERE ECR_REF = \"EXT-%1\" "
                                     "ORDER BY ECR_CODE")
                          .arg(f.texte)),
                  (QStringList{QStringLiteral("0"), QStringLiteral("1")}));
        EXPECT_EQ(FixturePanneWeb::valeurLocale(
                      QStringLiteral("SELECT COUNT(*) FROM ECRITURE WHERE ECR_REF LIKE \"EXT-EXT-*\"")),
                  QStringLiteral("0"));
    }};

} // namespace cas_ecritures_web
