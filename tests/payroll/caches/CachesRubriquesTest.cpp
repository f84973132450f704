// The rubrique cache files written from a reference commons base and read back by the memory
// dataset: every column and value (nulls included), the order of the lines and the two indexes.
#include "generateur/CachesRubriques.h"
#include "generateur/GenerateurCabinet.h"

#include "platform/dataset/TMemDataSet.h"
#include "platform/jet/JetStore.h"
#include "tests/support/Dossiers.h"

#include <QtCore/QFileInfo>
#include <gtest/gtest.h>

namespace {

// Builds a one-dossier cabinet in a temporary folder, fills its commons base with two rubriques
// and three lines, has EcrireCachesRubriques export that base, then loads both files into separate
// TMemDataSet objects. Rows go in out of key order, so the sequence read back shows the index at
// work rather than the insertion order. In both datasets the index is selected by name before
// FindKey, whose values follow that index's key.
TEST(CachesRubriques, AllerRetour) {
    test::DossierTemporaire dossier;
    generateur::TOptionsCabinet options;
    options.racine = dossier.fichier(QStringLiteral("cabinet"));
    options.nbDossiers = 1;
    options.millesimesPaie = {2025};
    const generateur::TCabinetGenere cabinet = generateur::GenererCabinet(options);
    // The generator writes them for its empty reference commons.
    EXPECT_TRUE(QFileInfo::exists(cabinet.repCommun + QStringLiteral("/CacheRUBRIQUE.ZUV")));

    const QString base = cabinet.repCommun + QStringLiteral("/C_PAIECD.MDB");
    {
        // The block destroys the store before EcrireCachesRubriques is given the same base path.
        TJetStore s(base);
        s.executer(
            QStringLiteral("INSERT INTO RUBRIQUE (RUB_CODE, RUB_LIB, RUB_TYPE_CHARGE, RUB_FORMULE, "
                           "RUB_SAI_BASE_SAL) VALUES (?, ?, ?, ?, ?)"),
            {2000, QStringLiteral("Salaire de base"), QStringLiteral("2"), QStringLiteral("F3[100]"), true});
        // Rubrique 100 sets just its code and label, which leaves RUB_FORMULE null for the check
        // at the end of the rubrique part.
        s.executer(QStringLiteral("INSERT INTO RUBRIQUE (RUB_CODE, RUB_LIB) VALUES (100, 'Heures')"));
        // The first element is spelled std::tuple so that the list's type can be deduced; the bare
        // braces then convert to it. LR_R1 is code plus order, giving 2002, 101 and 2001, so each
        // value identifies its line.
        for (const auto& [rub, ordre, ope] : {std::tuple{2000, 2, "ADD"}, {100, 1, "MUL"}, {2000, 1, "CFE"}})
            s.executer(QStringLiteral("INSERT INTO LIGNE_RUBRIQUE (RUB_CODE, LR_ORDRE, LR_OPE, LR_R1) "
                                      "VALUES (?, ?, ?, ?)"),
                       {rub, ordre, QString::fromLatin1(ope), rub + ordre});
    }
    // A folder apart from repCommun keeps these files distinct from those the generator already
    // wrote there for the empty base.
    const QString sortie = dossier.fichier(QStringLiteral("caches"));
    generateur::EcrireCachesRubriques(base, sortie);

    TMemDataSet rubriques;
    rubriques.LoadFromFile(sortie + QStringLiteral("/CacheRUBRIQUE.ZUV"));
    // ASSERT rather than EXPECT: a failure ends the test before element 0 is accessed.
    ASSERT_EQ(rubriques.IndexDefs.size(), 1u);
    EXPECT_EQ(rubriques.IndexDefs[0].Name, QStringLiteral("PrimaryKey"));
    EXPECT_EQ(rubriques.IndexDefs[0].Options, ixPrimary | ixUnique);
    rubriques.SetIndexName(QStringLiteral("PrimaryKey"));
    EXPECT_EQ(rubriques.FieldByName(QStringLiteral("RUB_LIB"))->Size(), 50);
    EXPECT_EQ(rubriques.FieldByName(QStringLiteral("RUB_FORMULE"))->DataType(), ftMemo);
    ASSERT_EQ(rubriques.RecordCount(), 2);
    ASSERT_TRUE(rubriques.FindKey({2000}));
    EXPECT_EQ(rubriques.FieldByName(QStringLiteral("RUB_TYPE_CHARGE"))->AsString(), QStringLiteral("2"));
    EXPECT_EQ(rubriques.FieldByName(QStringLiteral("RUB_FORMULE"))->AsString(), QStringLiteral("F3[100]"));
    EXPECT_TRUE(rubriques.FieldByName(QStringLiteral("RUB_SAI_BASE_SAL"))->AsBoolean());
    // Both columns were left out of the insert: the boolean must read as false, while RUB_CONTEXTE
    // must stay null.
    EXPECT_FALSE(rubriques.FieldByName(QStringLiteral("RUB_SAI_MT_PAT"))->AsBoolean());
    EXPECT_TRUE(rubriques.FieldByName(QStringLiteral("RUB_CONTEXTE"))->IsNull());
    ASSERT_TRUE(rubriques.FindKey({100}));
    EXPECT_TRUE(rubriques.FieldByName(QStringLiteral("RUB_FORMULE"))->IsNull());

    TMemDataSet lignes;
    lignes.LoadFromFile(sortie + QStringLiteral("/CacheLIGNE_RUBRIQUE.ZUV"));
    ASSERT_EQ(lignes.IndexDefs.size(), 1u);
    EXPECT_EQ(lignes.IndexDefs[0].Name, QStringLiteral("RUB_ORDRE"));
    lignes.SetIndexName(QStringLiteral("RUB_ORDRE"));
    QStringList ordre;
    // Walks by code then order: (100, 1) MUL, (2000, 1) CFE, (2000, 2) ADD. Insertion order would
    // give ADD, MUL, CFE.
    for (lignes.First(); !lignes.Eof(); lignes.Next())
        ordre << lignes.FieldByName(QStringLiteral("LR_OPE"))->AsString();
    EXPECT_EQ(ordre, (QStringList{QStringLiteral("MUL"), QStringLiteral("CFE"), QStringLiteral("ADD")}));
    // Both key parts count: 2002 is the line of order 2, whereas stopping at the first line of
    // rubrique 2000 would give 2001.
    ASSERT_TRUE(lignes.FindKey({2000, 2}));
    EXPECT_EQ(lignes.FieldByName(QStringLiteral("LR_R1"))->AsInteger(), 2002);
}

} // namespace
