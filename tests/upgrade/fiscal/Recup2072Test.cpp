// The 2072 carried into its 2011 layout: partners by selection rank, their address, the building
// lines; the SCI dossier's fiscal regime from the new codes.
#include "FixtureFiscal.h"
#include "upgrade/fiscal/U_Recup2072.h"

TEST(Adresse2072, Assemblage) {
    struct Cas {
        const char *numero, *indice, *type, *nom, *adresse;
    };
    // The parts are joined by one blank and empty parts are skipped, so no blank is left at either
    // end or doubled: number 12 and index B alone give "12 B".
    const Cas cas[] = {{"12", "", "RUE", "DES LILAS", "12 RUE DES LILAS"},
                       {"", "BIS", "", "DES LILAS", "BIS DES LILAS"},
                       {"12", "B", "", "", "12 B"},
                       {"", "", "", "", ""}};
    for (const Cas& c : cas)
        EXPECT_EQ(AdressePartenaire(QString::fromUtf8(c.numero), QString::fromUtf8(c.indice),
                                    QString::fromUtf8(c.type), QString::fromUtf8(c.nom)),
                  QString::fromUtf8(c.adresse));
}

// The checks read back only the rows under a new prefix, as "code=label|amount|carried", so the
// former rows still in the table do not disturb them.
class Recup2072 : public FixtureExtra {};

// Partner 03 (share row, name with a quote, address parts) becomes partner 01 of the new layout;
// a building row with nothing in it gives no row; the guard stops a second run.
TEST_F(Recup2072, PartenaireEtImmeubles) {
    ajouterLigne("SSCIIA°0303", "", 40);
    ajouterLigne("SSCIIA°03NOM", "DUPONT \"LE GRAND\"");
    // The street number is stored as an amount; the address takes its whole part, 12.
    ajouterLigne("SSCIIA°03NUV", "", 12.75);
    // The blank after "RUE" and the one before "DES LILAS" must not add up in the joined address.
    ajouterLigne("SSCIIA°03TYV", "RUE ");
    ajouterLigne("SSCIIA°03LIV", " DES LILAS", 0, true);
    ajouterLigne("SSCIIA°03CP", "75001");
    // A suffix the step does not carry over gives no new row.
    ajouterLigne("SSCIIA°03XYZ", "ignoré");
    ajouterLigne("SCIP2013B", "", 0);
    ajouterLigne("SCIP2033B", "", 150.5);
    ajouterLigne("SSCI17", "Texte");
    ASSERT_TRUE(executerEtape(QStringLiteral("TMajRecup2072_2011"), compta));
    // The address is written twice, as ADR and VOIE, and the postcode twice, as CODP and CP. Both
    // address rows are marked carried although only one of their parts was.
    EXPECT_EQ(lignesNouvelles(QStringLiteral("72CA21°")),
              QStringList({QStringLiteral("72CA21°01ADR=12 RUE DES LILAS|0|R"),
                           QStringLiteral("72CA21°01CODP=75001|0|"), QStringLiteral("72CA21°01CP=75001|0|"),
                           QStringLiteral("72CA21°01NOM=DUPONT \"LE GRAND\"|0|"),
                           QStringLiteral("72CA21°01PART01=|40|"),
                           QStringLiteral("72CA21°01VOIE=12 RUE DES LILAS|0|R")}));
    EXPECT_EQ(lignesNouvelles(QStringLiteral("72CA1°")),
              QStringList({QStringLiteral("72CA1°01R02=|150.5|"), QStringLiteral("72CA1°12D12=Texte|0|")}));

    // The former name row is still there, so a step that ran again would write this row back; its
    // absence after the next run shows that the guard held.
    TJetStore(compta).executer(
        QStringLiteral("DELETE * FROM EXTRA_COMPTABLE WHERE EC_CODE = '72CA21°01NOM'"));
    ASSERT_TRUE(executerEtape(QStringLiteral("TMajRecup2072_2011"), compta));
    EXPECT_EQ(lignesNouvelles(QStringLiteral("72CA21°01N")), QStringList());
}

// The second selection: its partners get "DEN" for their name; a former "SCI_PARTS_" row (with
// its "_" as such) gives the shares.
TEST_F(Recup2072, SecondeSelection) {
    // The final "S" of the share code is what puts this partner in the second selection, under
    // "72CA81°" and not "72CA21°".
    ajouterLigne("SSCIIA°0303S", "", 40);
    ajouterLigne("SSCIIA°03NOM", "DUPONT");
    ajouterLigne("SCI_PARTS_A°05BA", "", 10);
    // This code would match too if "_" stood for any one character, and a third partner would
    // appear.
    ajouterLigne("SCIxPARTSxA°06BA", "", 10);
    ASSERT_TRUE(executerEtape(QStringLiteral("TMajRecup2072_2011"), compta));
    // Partners are numbered by rank, not by their former number: 03 becomes 01 and 05 becomes 02.
    // The second has no name row, hence no DEN.
    EXPECT_EQ(lignesNouvelles(QStringLiteral("72CA81°")),
              QStringList({QStringLiteral("72CA81°01DEN=DUPONT|0|"), QStringLiteral("72CA81°01PART01=|40|"),
                           QStringLiteral("72CA81°02PART01=|10|")}));
    EXPECT_EQ(lignesNouvelles(QStringLiteral("72CA21°")), QStringList());
}

TEST_F(Recup2072, RegimeFiscalSCI) {
    struct Cas {
        const char* profession;
        const char* code;
        const char* lib;
        const char* regime;
    };
    // Outside the SCI profession the regime is not touched. Within it, "X" in 72CA2172C or a
    // partner of the second selection gives RN; "Y", or no row at all, gives RS.
    const Cas cas[] = {{"BIC", "72CA2172C", "X", "ZZ"},
                       {"SCI", "72CA2172C", "X", "RN"},
                       {"SCI", "72CA81°01DEN", "A", "RN"},
                       {"SCI", "72CA2172C", "Y", "RS"},
                       {"SCI", nullptr, nullptr, "RS"}};
    for (const Cas& c : cas) {
        // The last case has a null code, which must not be appended to a std::string.
        SCOPED_TRACE(std::string(c.profession) + " " + (c.code ? c.code : ""));
        // The row of the previous case would otherwise decide this one.
        TJetStore(compta).executer(QStringLiteral("DELETE * FROM EXTRA_COMPTABLE"));
        if (c.code)
            ajouterLigne(c.code, c.lib);
        definirProfession(QString::fromLatin1(c.profession));
        // ZZ is neither of the two results, so it shows whether the step wrote anything.
        ExecuterSQL(QStringLiteral("DB_C_COMMUN"), QStringLiteral("UPDATE DOSSIER SET DOS_REG_FISC = 'ZZ'"));
        ASSERT_TRUE(executerEtape(QStringLiteral("TMajRFSCI"), compta));
        auto q = CreerObjetRequete(QStringLiteral("DB_C_COMMUN"),
                                   QStringLiteral("SELECT DOS_REG_FISC FROM DOSSIER WHERE DOS_CODE = %1")
                                       .arg(LitteralTexteJet(codeDossier())));
        EXPECT_EQ(q->Fields(0)->AsString(), QString::fromLatin1(c.regime));
    }
}
