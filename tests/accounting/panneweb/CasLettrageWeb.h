// The lettering roads of the web copy's failure tables (FixturePanneWeb): an invoice lettered with
// its payment, the group unlettered.
#pragma once
#include "tests/accounting/panneweb/FixturePanneWeb.h"

#include "accounting/copieweb/U_MarquesWeb.h"
#include "accounting/entries/U_Lettrage.h"

#include <QtCore/QString>
#include <QtCore/QStringList>
#include <gtest/gtest.h>

namespace cas_lettrage_web {

// An invoice of 50 and its payment (of Reglement) on C000001; the lines' codes go to ecr and ecr2.
inline void factureEtReglement(FixturePanneWeb& f, const char* Reglement = "50") {
    const int facture = FixturePanneWeb::saisir(
        {{QStringLiteral("C000001"), "50", "0"}, {QStringLiteral("70700000"), "0", "50"}});
    const int reglement = FixturePanneWeb::saisir(
        {{QStringLiteral("C000001"), "0", Reglement}, {QStringLiteral("60700000"), Reglement, "0"}});
    f.ecr = FixturePanneWeb::premiereLigne(facture);
    f.ecr2 = FixturePanneWeb::premiereLigne(reglement);
    for (int e : {facture, reglement})
        f.toucher(TGenreRetardWeb::Ecriture, QString::number(e));
    f.toucher(TGenreRetardWeb::Lettrage, QStringLiteral("C000001"));
    f.toucher(TGenreRetardWeb::Compte, QStringLiteral("C000001"));
}

inline QStringList lettres(const FixturePanneWeb& f) {
    return FixturePanneWeb::local(
        QStringLiteral("SELECT LE_LET FROM LIGNE_ECRITURE WHERE LE_CODE IN (%1, %2) ORDER BY LE_CODE")
            .arg(f.ecr)
            .arg(f.ecr2));
}

inline const TCasPanne kLettrage{
    "Lettrage", [](FixturePanneWeb& f) { factureEtReglement(f); },
    [](FixturePanneWeb& f) {
        TDictionnaireLeCodeDate lignes{{f.ecr, 0}, {f.ecr2, 0}};
        TLettrage(QStringLiteral("C000001"), Monnaie(), -1, 0).LettrerLignes(lignes, Monnaie());
    },
    [](FixturePanneWeb& f) {
        const QStringList l = lettres(f);
        ASSERT_EQ(l.size(), 2);
        EXPECT_FALSE(l[0].isEmpty());
        EXPECT_EQ(l[0], l[1]);
        EXPECT_EQ(FixturePanneWeb::valeurLocale(
                      QStringLiteral("SELECT CPT_DER_LET FROM COMPTE WHERE CPT_CODE = \"C000001\"")),
                  l[0]);
    }};

inline const TCasPanne kDelettrage{
    "Delettrage",
    [](FixturePanneWeb& f) {
        factureEtReglement(f);
        TDictionnaireLeCodeDate lignes{{f.ecr, 0}, {f.ecr2, 0}};
        TLettrage(QStringLiteral("C000001"), Monnaie(), -1, 0).LettrerLignes(lignes, Monnaie());
        f.texte = lettres(f).value(0);
    },
    [](FixturePanneWeb& f) {
        TLettrage(QStringLiteral("C000001"), Monnaie(), -1, 0).DelettrerGroupe(f.texte, true);
    },
    [](FixturePanneWeb& f) {
        EXPECT_EQ(lettres(f), (QStringList{QString(), QString()}));
    }};

// An invoice of 50 and a payment of 49 on C000001 (their lines' codes go to ecr and ecr2), the
// dossier's difference accounts set (60700000 debited for a counterpart, 70700000 credited).
inline void factureEtReglementAEcart(FixturePanneWeb& f) {
    ExecuterSQL(QStringLiteral("DB_D_COMPTA"),
                QStringLiteral("UPDATE PARAMETRE_COMPTA SET PAR_CPT_ECART_DEB = \"60700000\", "
                               "PAR_CPT_ECART_CRE = \"70700000\""));
    DataModuleBDDCompta().TablePARAMETRE()->Refresh();
    factureEtReglement(f, "49");
    f.toucher(TGenreRetardWeb::Compte, QStringLiteral("60700000"));
}

// The invoice of 50 lettered with the payment of 49 and a counterpart entry of 1 (against
// 60700000), the three booked in one local transaction.
inline const TCasPanne kLettrageContrepartie{
    "LettrageContrepartie", factureEtReglementAEcart,
    [](FixturePanneWeb& f) {
        TDictionnaireLeCodeDate lignes{{f.ecr, 0}, {f.ecr2, 0}};
        TLettrage l(QStringLiteral("C000001"), Monnaie(), -1, 0);
        l.LettrerLignes(lignes, test::euros("1"));
        f.toucher(TGenreRetardWeb::Ecriture,
                  FixturePanneWeb::valeurLocale(
                      QStringLiteral("SELECT ECR_CODE FROM LIGNE_ECRITURE WHERE LE_CODE = %1")
                          .arg(l.CodeContrepartie())));
    },
    [](FixturePanneWeb& f) {
        const QStringList l = lettres(f);
        ASSERT_EQ(l.size(), 2);
        EXPECT_FALSE(l[0].isEmpty());
        EXPECT_EQ(l[0], l[1]);
        EXPECT_EQ(
            FixturePanneWeb::local(QStringLiteral("SELECT LE_LET FROM LIGNE_ECRITURE WHERE LE_LIB = "
                                                  "\"Contrepartie lettrage automatique\" AND CPT_CODE = "
                                                  "\"C000001\"")),
            QStringList{l[0]});
    }};

} // namespace cas_lettrage_web
