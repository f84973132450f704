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

// An invoice and its payment on C000001; the lines' codes go to ecr and ecr2.
inline void factureEtReglement(FixturePanneWeb& f) {
    const int facture = FixturePanneWeb::saisir(
        {{QStringLiteral("C000001"), "50", "0"}, {QStringLiteral("70700000"), "0", "50"}});
    const int reglement = FixturePanneWeb::saisir(
        {{QStringLiteral("C000001"), "0", "50"}, {QStringLiteral("60700000"), "50", "0"}});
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
    "Lettrage", factureEtReglement,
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

} // namespace cas_lettrage_web
