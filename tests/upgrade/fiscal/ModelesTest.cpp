// The statement models' page selections: the selection text and order rules, the management-
// centre block rebuilt in one transaction, renames, appends, refreshes and deletions.
#include "FixtureFiscal.h"
#include "environment/donnees/D_BDDPlaq.h"
#include "upgrade/fiscal/U_EtapesModeles.h"
#include "upgrade/fiscal/U_SelectionsModeles.h"

namespace {

QString sel(const char* code, const char* libelle, const char* ordre) {
    return QStringLiteral("SELECTION=%1;%2;-1;-1;%3;;Vrai;;;Vrai")
        .arg(QString::fromUtf8(code), QString::fromUtf8(libelle), QString::fromUtf8(ordre));
}

} // namespace

TEST(SelectionsModeles, TexteCodeEtOrdre) {
    EXPECT_EQ(TexteSelection(QStringLiteral("C2072C8"), QStringLiteral("Annexe"), 7),
              sel("C2072C8", "Annexe", "7"));
    struct Cas {
        const char* info;
        const char* code;
        const char* ordre;
    };
    const Cas cas[] = {
        {"SELECTION=C2072CA1_I01_p3;Lib;-1;-1;12;;Vrai;;;Vrai", "C2072CA1_I01_p3", "12"},
        {"SELECTION=OGBIC00;;-1;-1;;;Vrai;;;Vrai", "OGBIC00", "0"}, // an empty order counts as 0
        {"SELECTION=C2900", "C2900", "0"},                          // no fifth field
        {"SELECTION=X=Y;a=b;-1;-1;3", "X=Y", "3"},                  // the first "=" only
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.info);
        EXPECT_EQ(CodeSelection(QString::fromUtf8(c.info)), QString::fromUtf8(c.code));
        EXPECT_EQ(OrdreSelection(QString::fromUtf8(c.info)), QString::fromUtf8(c.ordre));
    }
    EXPECT_EQ(OrdreEntier(QStringLiteral("28")), 28);
    for (const char* faux : {"", "x", "1.5"})
        EXPECT_ANY_THROW(OrdreEntier(QString::fromUtf8(faux))) << faux;
    EXPECT_EQ(BlocCentreGestion(QStringLiteral("BIC")).size(), 16);
    EXPECT_EQ(BlocCentreGestion(QStringLiteral("AGR")).size(), 22);
    for (const char* bnc : {"BNC", "BNA", "NOT"})
        EXPECT_EQ(BlocCentreGestion(QString::fromLatin1(bnc)).size(), 19) << bnc;
    EXPECT_TRUE(BlocCentreGestion(QStringLiteral("bic")).isEmpty());
}

class Modeles : public FixtureFiscal {
protected:
    // Model 1 holds management-centre pages; its page added last (highest key) has the order 12
    // though another page has 30. Model 2 holds none. Model 3 holds the 2072 pages of 2012.
    void remplir() {
        executerCompta({"DELETE * FROM INFOS_MODELE"});
        TJetStore s(compta);
        const std::pair<int, QString> lignes[] = {
            {1, sel("BILAN", "Bilan", "30")},
            {1, sel("OGBIC00", "ancien", "31")},
            {1, QStringLiteral("AUTRE=SELECTION=OG")},
            {1, sel("CR", "Compte de résultat", "12")},
            {2, sel("BILAN", "Bilan", "1")},
            {3, sel("C2072C4_DET2", "ancien", "7")},
            {3, sel("C2072C6_DET3", "retiré", "8")},
            {3, sel("C2072C5", "ancien", "9")},
            {3, sel("C2072C5_DET1", "détail gardé", "10")},
        };
        for (const auto& [modele, info] : lignes)
            s.executer(QStringLiteral("INSERT INTO INFOS_MODELE (MOD_CODE, IM_INFO) VALUES (?, ?)"),
                       {modele, info});
    }
    // The texts of a model's rows, by key.
    QStringList selectionsModele(int modele) {
        QStringList r;
        const QString prefixe = QString::number(modele) + u':';
        for (const QString& l : selections())
            if (l.startsWith(prefixe))
                r << l.mid(prefixe.size());
        return r;
    }
};

TEST_F(Modeles, CentreDeGestionSelonLaProfession) {
    struct Cas {
        const char* profession;
        QStringList ajoutes; // pages appended to model 1 after its order 12
    };
    QStringList bic, agr;
    for (const QString& c : BlocCentreGestion(QStringLiteral("BIC")))
        bic << c;
    for (const QString& c : BlocCentreGestion(QStringLiteral("AGR")))
        agr << c;
    const Cas cas[] = {{"BIC", bic}, {"AGR", agr}, {"XYZ", {}}, {"", {}}};
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.profession);
        remplir();
        definirProfession(QString::fromLatin1(c.profession));
        ASSERT_TRUE(executerEtape(QStringLiteral("TMajModel2013"), compta));
        const QStringList apres = selections();
        const QStringList modele1 = selectionsModele(1);
        // The management-centre pages of the model are gone, its other rows stay in place.
        ASSERT_GE(modele1.size(), 3);
        EXPECT_EQ(modele1.mid(0, 3),
                  QStringList({sel("BILAN", "Bilan", "30"), QStringLiteral("AUTRE=SELECTION=OG"),
                               sel("CR", "Compte de résultat", "12")}));
        ASSERT_EQ(modele1.size(), 3 + c.ajoutes.size());
        for (qsizetype i = 0; i < c.ajoutes.size(); ++i) {
            EXPECT_EQ(CodeSelection(modele1[3 + i]), c.ajoutes[i]);
            EXPECT_EQ(OrdreSelection(modele1[3 + i]), QString::number(13 + i));
        }
        EXPECT_FALSE(apres.contains(QStringLiteral("2:") + sel("OGBIC00", "OG BIC 0", "2")));
        EXPECT_TRUE(apres.contains(QStringLiteral("2:") + sel("BILAN", "Bilan", "1")));
    }
    // Labels: read from ETAT, "?" for a page it does not hold; the BIC block ends at 28, the
    // agricultural one with its second detail page 1.
    remplir();
    definirProfession(QStringLiteral("BIC"));
    ASSERT_TRUE(executerEtape(QStringLiteral("TMajModel2013"), compta));
    EXPECT_TRUE(selections().contains(QStringLiteral("1:") + sel("OGBIC00", "OG BIC 0", "13")));
    EXPECT_TRUE(selections().contains(QStringLiteral("1:") + sel("OGBIC05", "?", "28")));
    remplir();
    definirProfession(QStringLiteral("AGR"));
    ASSERT_TRUE(executerEtape(QStringLiteral("TMajModel2013"), compta));
    EXPECT_EQ(selectionsModele(1).last(), sel("OGBA03_DET1", "OG BA détail 1", "34"));
}

// The 2072 pages of 2013: C4 detail 2 renamed C8 at its order with C8 detail 1 appended, C5
// refreshed (its label holds a quote and "%2") without its own detail page, C6 details 3 and 4 deleted.
TEST_F(Modeles, Pages2072De2013) {
    remplir();
    definirProfession(QStringLiteral("BIC"));
    ASSERT_TRUE(executerEtape(QStringLiteral("TMajModel2013"), compta));
    EXPECT_EQ(
        selectionsModele(3),
        QStringList({sel("C2072C8", "Annexe 2072 C8", "7"), sel("C2072C5", "Immeubles \"C5\" %2", "9"),
                     sel("C2072C5_DET1", "détail gardé", "10"), sel("C2072C8_DET1", "Détail C8 n°1", "11")}));
}

// Any failure after the deletion leaves every model as it was: here the insertion of the 15th
// page, refused by the base (its label makes the text longer than the column).
TEST_F(Modeles, EchecSansPerteDesPages) {
    // A page text narrower than the generated base's.
    executerCompta({"ALTER TABLE INFOS_MODELE ALTER COLUMN IM_INFO TEXT(60)"});
    remplir();
    definirProfession(QStringLiteral("BIC"));
    test::executerSQLite(
        cabinet.repBase + QStringLiteral("/C_PLAQCD.DB"),
        {QStringLiteral("INSERT INTO ETAT (ETA_CODE, ETA_LIB, ETA_DETAIL) VALUES ('OGBIC04', '%1', 0)")
             .arg(QString(40, u'x'))
             .toUtf8()});
    const QStringList avant = selections();
    EXPECT_ANY_THROW(executerEtape(QStringLiteral("TMajModel2013"), compta));
    EXPECT_EQ(selections(), avant);
}

// A firm opened without the plaquette (the accounting program alone) leaves the plaquette
// reference closed: the step reads its labels from the reference itself, and leaves it closed.
TEST_F(Modeles, BaseDeLibellesFermee) {
    remplir();
    definirProfession(QStringLiteral("BIC"));
    DataModuleBDDPlaq().FermerCommun();
    ASSERT_TRUE(executerEtape(QStringLiteral("TMajModel2013"), compta));
    EXPECT_EQ(
        selectionsModele(3),
        QStringList({sel("C2072C8", "Annexe 2072 C8", "7"), sel("C2072C5", "Immeubles \"C5\" %2", "9"),
                     sel("C2072C5_DET1", "détail gardé", "10"), sel("C2072C8_DET1", "Détail C8 n°1", "11")}));
    EXPECT_FALSE(DataModuleBDDPlaq().DatabaseC_PLAQCD.Connected());
}

// The firm's commons must be open: nothing is written otherwise.
TEST_F(Modeles, CommunsFermes) {
    remplir();
    DataModuleBDDCommun().DatabaseC_COMMUN.Close();
    const QStringList avant = selections();
    try {
        executerEtape(QStringLiteral("TMajModel2013"), compta);
        ADD_FAILURE();
    } catch (const EGestion& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("La base DB_C_COMMUN n'est pas ouverte !"));
    }
    EXPECT_EQ(selections(), avant);
}

// Deletion patterns: "?" one character, "*" any text, "_" and "°" themselves; a refresh pattern
// with a lower-case letter still finds its rows; the partners' SIRET and line-7 labels are cut.
TEST_F(Modeles, Suppressions2016Et2021) {
    executerCompta(
        {"INSERT INTO EXTRA_COMPTABLE (EC_CODE, EC_MOIS, EC_LIB) VALUES ('72CA81°001SIRET', 0, "
         "'123456789012345')",
         "INSERT INTO EXTRA_COMPTABLE (EC_CODE, EC_MOIS, EC_LIB) VALUES ('72CA8°002L7B', 0, 'ABCDEFGHIJKL')",
         "INSERT INTO EXTRA_COMPTABLE (EC_CODE, EC_MOIS, EC_LIB) VALUES ('72CA81°01SIRET', 0, "
         "'123456789012345')"});
    TJetStore s(compta);
    const std::pair<const char*, bool> lignes[] = {
        // page, kept by TMajModel2016 then TMajModel2021
        {"C2072SA1_I01_P2", false},
        {"C2072SA1XI01_P2", true},
        {"C2072SA1_I01XP2", true},
        {"C2072SA1_I°001_P2", false},
        {"C2072S4_DET1", false},
        {"C2072S5", true},
        {"C2072CA1_I012_P2", false},
        {"C2072SA2_A01_P3", false},
        {"C2901", false},
        {"C2903", true},
        {"C2079FCEM1", true},
    };
    for (const auto& [code, garde] : lignes)
        s.executer(QStringLiteral("INSERT INTO INFOS_MODELE (MOD_CODE, IM_INFO) VALUES (1, ?)"),
                   {sel(code, "lib", "1")});
    s.executer(QStringLiteral("INSERT INTO INFOS_MODELE (MOD_CODE, IM_INFO) VALUES (1, ?)"),
               {sel("C2072CA1_I01_P3", "ancien", "")});
    ASSERT_TRUE(executerEtape(QStringLiteral("TMajModel2016"), compta));
    ASSERT_TRUE(executerEtape(QStringLiteral("TMajModel2021"), compta));
    QStringList attendu;
    for (const auto& [code, garde] : lignes)
        if (garde)
            attendu << QStringLiteral("1:") + sel(code, QByteArray(code) == "C2072S5" ? "?" : "lib", "1");
    attendu << QStringLiteral("1:") + sel("C2072CA1_I01_P3", "?", "0");
    EXPECT_EQ(selections(), attendu);
    QStringList libelles;
    // this test's rows (the generated dossier holds tax-form values of its own)
    for (const QVariantList& l :
         s.requete(QStringLiteral(
                       "SELECT EC_LIB FROM EXTRA_COMPTABLE WHERE EC_CODE LIKE \"72CA8*\" ORDER BY EC_CODE"))
             .lignes)
        libelles << l[0].toString();
    EXPECT_EQ(libelles, QStringList({QStringLiteral("123456789"), QStringLiteral("123456789012345"),
                                     QStringLiteral("ABCDEFGHI")}));
}

// A row stored with the key 0 gets a new key, its model and text kept as stored; a second run
// finds no such row and changes nothing.
TEST_F(Modeles, CleZeroRemplacee) {
    executerCompta(
        {"INSERT INTO INFOS_MODELE (MOD_CODE, IM_INFO) VALUES (5, 'premier')",
         "INSERT INTO INFOS_MODELE (IM_CODE, MOD_CODE, IM_INFO) VALUES (0, 4, 'texte \"cité\" : gardé')"});
    for (int passage = 0; passage < 2; ++passage) {
        ASSERT_TRUE(executerEtape(QStringLiteral("TMajTableInfosModele"), compta));
        const auto lignes = TJetStore(compta)
                                .requete(QStringLiteral(
                                    "SELECT IM_CODE, MOD_CODE, IM_INFO FROM INFOS_MODELE ORDER BY IM_CODE"))
                                .lignes;
        ASSERT_EQ(lignes.size(), 2);
        EXPECT_EQ(lignes[0][2].toString(), QStringLiteral("premier"));
        EXPECT_GT(lignes[1][0].toLongLong(), lignes[0][0].toLongLong());
        EXPECT_EQ(lignes[1][1].toInt(), 4);
        EXPECT_EQ(lignes[1][2].toString(), QStringLiteral("texte \"cité\" : gardé"));
    }
}

// 2014: pages appended after the page added last (not the highest order), longer codes of the
// page looked for included; the 2065 series refreshed.
TEST_F(Modeles, Pages2014) {
    TJetStore s(compta);
    const std::pair<int, QString> lignes[] = {
        {1, sel("C2072C8_DET1", "lib", "4")},
        {2, sel("C2072S4_DET10", "lib", "9")},
        {2, sel("C2065TER3", "ancien", "3")},
        {3, sel("C2065TER_MERE", "ancien", "")},
    };
    for (const auto& [modele, info] : lignes)
        s.executer(QStringLiteral("INSERT INTO INFOS_MODELE (MOD_CODE, IM_INFO) VALUES (?, ?)"),
                   {modele, info});
    ASSERT_TRUE(executerEtape(QStringLiteral("TMajModel2014"), compta));
    EXPECT_EQ(selectionsModele(1), QStringList({sel("C2072C8_DET1", "lib", "4"), sel("C2072C9", "?", "5")}));
    EXPECT_EQ(selectionsModele(2), QStringList({sel("C2072S4_DET10", "lib", "9"), sel("C2065TER3", "?", "3"),
                                                sel("C2072S6", "?", "4")}));
    EXPECT_EQ(selectionsModele(3), QStringList({sel("C2065TER_MERE", "?", "0")}));
}
