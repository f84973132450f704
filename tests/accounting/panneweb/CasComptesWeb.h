// The account roads of the web copy's failure tables (FixturePanneWeb): an account created, an
// account with a line renumbered, through the account window's save; an account's balance updated
// by a caller outside the writer's roads.
#pragma once
#include "tests/accounting/panneweb/FixturePanneWeb.h"

#include "accounting/accounts/U_SauvegardeCompte.h"
#include "accounting/copieweb/U_MarquesWeb.h"
#include "data/U_ZuvTable.h"
#include "environment/donnees/D_BDDCompta.h"
#include "platform/Monnaie.h"
#include "tests/accounting/support/FixtureCompta.h"

#include <QtCore/QFile>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <gtest/gtest.h>

namespace cas_comptes_web {

// The account window's save of Numero: a new record when Origine is empty, else the account
// Origine renumbered.
inline void sauvegarder(const QString& Origine, const QString& Numero, const QString& Libelle) {
    TZuvTable t;
    t.SetDatabaseName(QStringLiteral("DB_D_COMPTA"));
    t.SetTableName(QStringLiteral("COMPTE"));
    t.Open();
    if (Origine.isEmpty()) {
        t.Append();
        for (int i = 0; i < t.FieldCount(); ++i)
            if (t.Fields(i)->DataType() == ftBoolean)
                t.Fields(i)->SetAsBoolean(false);
    } else {
        ASSERT_TRUE(t.Locate(QStringLiteral("CPT_CODE"), Origine));
        t.Edit();
    }
    t.FieldByName(QStringLiteral("CPT_LIB"))->SetAsString(Libelle);
    TSaisieSauvegardeCompte s;
    s.Numero = Numero;
    s.Origine.CptCodeNum = Origine;
    s.CompteOrigine = Origine;
    const TIssueSauvegardeCompte issue = SauvegarderCompte(t, s);
    EXPECT_EQ(issue.Resultat, TResultatSauvegardeCompte::Enregistre) << issue.Message.toStdString();
}

inline QString numero(int Passage, int Base) {
    return QString::number(Base + Passage);
}

inline const TCasPanne kCreation{
    "Creation", [](FixturePanneWeb&) {},
    [](FixturePanneWeb& f) {
        f.texte = numero(f.passage, 62650000);
        sauvegarder(QString(), f.texte, QStringLiteral("Entretien %1").arg(f.passage));
        f.toucher(TGenreRetardWeb::Compte, f.texte);
    },
    [](FixturePanneWeb& f) {
        EXPECT_EQ(FixturePanneWeb::valeurLocale(
                      QStringLiteral("SELECT CPT_LIB FROM COMPTE WHERE CPT_CODE = \"%1\"").arg(f.texte)),
                  QStringLiteral("Entretien %1").arg(f.passage));
    }};

// An account with an entry line, renumbered: the line follows it.
inline const TCasPanne kRenumerotation{
    "Renumerotation",
    [](FixturePanneWeb& f) {
        sauvegarder(QString(), numero(f.passage, 62700000), QStringLiteral("Honoraires"));
        f.ecr = FixturePanneWeb::saisir(
            {{numero(f.passage, 62700000), "30", "0"}, {QStringLiteral("C000001"), "0", "30"}});
    },
    [](FixturePanneWeb& f) {
        f.texte = numero(f.passage, 62800000);
        sauvegarder(numero(f.passage, 62700000), f.texte, QStringLiteral("Honoraires renumérotés"));
        f.toucher(TGenreRetardWeb::Compte, f.texte);
        f.toucher(TGenreRetardWeb::Ecriture, QString::number(f.ecr));
    },
    [](FixturePanneWeb& f) {
        EXPECT_EQ(FixturePanneWeb::valeurLocale(
                      QStringLiteral("SELECT CPT_CODE FROM LIGNE_ECRITURE WHERE LE_CODE = %1")
                          .arg(FixturePanneWeb::premiereLigne(f.ecr))),
                  f.texte);
        EXPECT_EQ(FixturePanneWeb::valeurLocale(
                      QStringLiteral("SELECT COUNT(*) FROM COMPTE WHERE CPT_CODE = \"%1\"")
                          .arg(numero(f.passage, 62700000))),
                  QStringLiteral("0"));
    },
    // The old number is gone from the web copy's tables too.
    [](FixturePanneWeb& f) {
        EXPECT_EQ(
            FixturePanneWeb::web(QStringLiteral("SELECT COUNT(*) FROM LIGNE_ECRITURE WHERE CPT_CODE = '%1'")
                                     .arg(numero(f.passage, 62700000))),
            QStringList{QStringLiteral("0")});
        EXPECT_FALSE(QFile::exists(RepertoireDossierCourant() + QStringLiteral("/RENUMWEB.TXT")));
    }};

// A caller of the accounting data module outside the writer's roads (a program of the line that
// keeps the balance itself) updates an account's balance with a debit and a credit of 30 at once:
// through a road of the writer of its own, the account marked before its row is written. The
// account's total stays as its lines; its debit and credit columns grow here, and the web copy
// follows them whatever it did.
inline const TCasPanne kBalanceHorsRoute{
    "BalanceHorsRoute",
    [](FixturePanneWeb& f) {
        f.texte = FixturePanneWeb::valeurLocale(QStringLiteral(
            "SELECT BAL_DEB_N & \"|\" & BAL_CRE_N FROM BALANCE WHERE CPT_CODE = \"60700000\""));
    },
    [](FixturePanneWeb& f) {
        DataModuleBDDCompta().MAJBalance(QStringLiteral("60700000"), test::euros("30"), test::euros("30"),
                                         test::jourCompta(2025, 5, 15), false, false, false, false);
        f.toucher(TGenreRetardWeb::Compte, QStringLiteral("60700000"));
    },
    [](FixturePanneWeb& f) {
        const auto plus30 = [&f](int i) {
            return QString::number(f.texte.section(u'|', i, i).toDouble() + 30);
        };
        EXPECT_EQ(FixturePanneWeb::valeurLocale(QStringLiteral(
                      "SELECT BAL_DEB_N & \"|\" & BAL_CRE_N FROM BALANCE WHERE CPT_CODE = \"60700000\"")),
                  plus30(0) + u'|' + plus30(1));
    }};

} // namespace cas_comptes_web
