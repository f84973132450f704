// The account roads of the web copy's failure tables (FixturePanneWeb): an account created, an
// account with a line renumbered, through the account window's save.
#pragma once
#include "tests/accounting/panneweb/FixturePanneWeb.h"

#include "accounting/accounts/U_SauvegardeCompte.h"
#include "accounting/copieweb/U_MarquesWeb.h"
#include "data/U_ZuvTable.h"

#include <QtCore/QFile>
#include <QtCore/QString>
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

} // namespace cas_comptes_web
