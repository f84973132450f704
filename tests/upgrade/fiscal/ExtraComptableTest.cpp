// Codes and values of EXTRA_COMPTABLE: copy numbers widened once (codes and detail file names),
// the 2902 pages numbered, the code column widened, the member companies' status codes.
#include "FixtureFiscal.h"
#include "tests/support/Dossiers.h"
#include "upgrade/fiscal/U_EtapesExtraComptable.h"

TEST(CodesExtraComptables, ElargirIndice) {
    // A zero goes in right after the first "°" and nowhere else: copy 01 in "36°0123" becomes 001.
    // A text without "°" comes back unchanged, and a "°" at the very end still gets its zero.
    const std::pair<const char*, const char*> cas[] = {{"36°0123", "36°00123"},
                                                       {"A15°01X", "A15°001X"},
                                                       {"S2902", "S2902"},
                                                       {"a°b°c", "a°0b°c"},
                                                       {"°", "°0"}};
    for (const auto& [avant, apres] : cas)
        EXPECT_EQ(ElargirIndice(QString::fromUtf8(avant)), QString::fromUtf8(apres)) << avant;
}

// FixtureExtra empties EXTRA_COMPTABLE before each case, so the lists expected from lignesExtra()
// are the whole table.
class ExtraComptable : public FixtureExtra {};

// Codes and detail-file names widened once: the marker stops a second run; a failure before the
// marker is written leaves the codes as they were.
TEST_F(ExtraComptable, FormatIndice) {
    // inserer() stores each code as its own label too, so after the step the label still shows the
    // former code beside the widened one.
    inserer({"36°0123", "A15°01X", "S2902"});
    // The extension comes in lower and upper case, and the name without "°" must stay as it is.
    for (const char* f : {"2036°01_DET1-1_2012.det", "X°02.DET", "SANS.det"}) {
        QFile fichier(repertoireDossier() + u'/' + QString::fromUtf8(f));
        ASSERT_TRUE(fichier.open(QIODevice::WriteOnly));
    }
    // The marker is itself a row of the table, so it shows up in the list, last in code order.
    const QStringList attendus = {
        QStringLiteral("36°00123=36°0123"), QStringLiteral("A15°001X=A15°01X"), QStringLiteral("S2902=S2902"),
        QStringLiteral("VERSION#164=Identifiant interne de la Maj164 ne pas modifier")};
    const QStringList fichiers = {QStringLiteral("2036°001_DET1-1_2012.det"), QStringLiteral("SANS.det"),
                                  QStringLiteral("X°002.DET")};
    // Were the marker ignored, the second pass would add another zero and give "36°000123" and
    // "X°0002.DET".
    for (int passage = 0; passage < 2; ++passage) {
        ASSERT_TRUE(executerEtape(QStringLiteral("TMajFormatIndice"), compta));
        EXPECT_EQ(lignesExtra(), attendus);
        EXPECT_EQ(fichiersDossier(), fichiers);
    }

    // The marker cannot be written (its text is longer than the column): nothing is widened.
    retrecirExtraComptable(32, 20);
    // The narrowing also emptied the table, marker included, so the step has work to do again. A
    // label column of 20 characters still takes the 7 of this row.
    inserer({"36°0123"});
    EXPECT_ANY_THROW(executerEtape(QStringLiteral("TMajFormatIndice"), compta));
    EXPECT_EQ(lignesExtra(), QStringList({QStringLiteral("36°0123=36°0123")}));
}

TEST_F(ExtraComptable, FormatIndiceA15Et2902) {
    // One set of rows serves both steps: the first widens the A15 code, once over its two runs,
    // and leaves "B°01" and the 2902 codes alone.
    inserer({"A15°01X", "B°01", "S290237", "S2902157", "S2902123", "S29021"});
    ASSERT_TRUE(executerEtape(QStringLiteral("TMajFormatIndiceA15"), compta));
    ASSERT_TRUE(executerEtape(QStringLiteral("TMajFormatIndiceA15"), compta));
    ASSERT_TRUE(executerEtape(QStringLiteral("TMaj2902"), compta));
    // Page 001 goes in after "S2902". Two digits follow it unchanged (37 gives "°00137"); of three
    // digits the first two become one letter, 12 giving C and 15 giving F, so 123 ends in "C3" and
    // 157 in "F7". The single digit of "S29021" is left alone. The page count row has no label.
    EXPECT_EQ(lignesExtra(),
              QStringList({QStringLiteral("2902NBPAGE="), QStringLiteral("A15°001X=A15°01X"),
                           QStringLiteral("B°01=B°01"), QStringLiteral("S29021=S29021"),
                           QStringLiteral("S2902°00137=S290237"), QStringLiteral("S2902°001C3=S2902123"),
                           QStringLiteral("S2902°001F7=S2902157")}));
    // A second run stops at the page count already there (nothing else to change).
    EXPECT_ANY_THROW(executerEtape(QStringLiteral("TMaj2902"), compta));
}

// The code column widened through DAO with its values and key; nothing at 32 characters.
TEST_F(ExtraComptable, CorrigerEccode) {
    retrecirExtraComptable(13, 255);
    // This index sits on the very column the step has to widen, so the step must cope with it.
    TJetStore(compta).executer(QStringLiteral("CREATE INDEX EC_CODE ON EXTRA_COMPTABLE (EC_CODE)"));
    inserer({"A15°01X", "S2902"});
    for (int passage = 0; passage < 2; ++passage) {
        ASSERT_TRUE(executerEtape(QStringLiteral("TCorrigerEccode"), compta));
        EXPECT_EQ(TailleChampDAO(compta, QStringLiteral("EXTRA_COMPTABLE"), QStringLiteral("EC_CODE")), 32);
        EXPECT_EQ(lignesExtra(),
                  QStringList({QStringLiteral("A15°01X=A15°01X"), QStringLiteral("S2902=S2902")}));
        TJetStore s(compta);
        QStringList colonnes;
        for (const TColonneJet& c : s.colonnes(QStringLiteral("EXTRA_COMPTABLE")))
            colonnes << c.nom;
        // EC_CODE_13 stands beside the widened EC_CODE after both passes, one column of each name.
        EXPECT_EQ(colonnes.count(QStringLiteral("EC_CODE_13")), 1);
        EXPECT_EQ(colonnes.count(QStringLiteral("EC_CODE")), 1);
        // Only a primary index on EC_CODE then EC_MOIS counts, in that order; the plain index
        // created above cannot satisfy the check.
        bool cle = false;
        for (const TIndexJet& i : s.index(QStringLiteral("EXTRA_COMPTABLE")))
            cle = cle || (i.primaire &&
                          i.champs == QStringList({QStringLiteral("EC_CODE"), QStringLiteral("EC_MOIS")}));
        EXPECT_TRUE(cle);
    }
}

TEST_F(ExtraComptable, StatutsDesSocietesMembres) {
    // LSM_CODE is left for the base to fill; the query below sorts on it to get the rows back in
    // insertion order.
    executerCompta({"INSERT INTO LISTE_SOCIETE_MEMBRE (STA_CODE) VALUES ('1221')",
                    "INSERT INTO LISTE_SOCIETE_MEMBRE (STA_CODE) VALUES ('5499')",
                    "INSERT INTO LISTE_SOCIETE_MEMBRE (STA_CODE) VALUES ('3')",
                    "INSERT INTO LISTE_SOCIETE_MEMBRE (STA_CODE) VALUES ('121310')",
                    "INSERT INTO LISTE_SOCIETE_MEMBRE (STA_CODE) VALUES ('999')",
                    "INSERT INTO EXTRA_COMPTABLE (EC_CODE, EC_MOIS, EC_LIB) VALUES ('A', 0, 'ZZZ')",
                    "INSERT INTO EXTRA_COMPTABLE (EC_CODE, EC_MOIS, EC_LIB) VALUES ('B', 0, 'M.')",
                    "INSERT INTO EXTRA_COMPTABLE (EC_CODE, EC_MOIS, EC_LIB) VALUES ('C', 0, 'M.X')"});
    ASSERT_TRUE(executerEtape(QStringLiteral("TMajConvLibExtraStatutSocMembres"), compta));
    QStringList statuts;
    for (const QVariantList& l :
         TJetStore(compta)
             .requete(QStringLiteral("SELECT STA_CODE FROM LISTE_SOCIETE_MEMBRE ORDER BY LSM_CODE"))
             .lignes)
        statuts << l[0].toString();
    // A code already in its new form (5499) and one with no conversion (999) stay as they are; a
    // converted code may change length, 3 giving 0004 and 121310 giving 2320.
    EXPECT_EQ(statuts, QStringList({QStringLiteral("5499"), QStringLiteral("5499"), QStringLiteral("0004"),
                                    QStringLiteral("2320"), QStringLiteral("999")}));
    // The label is compared whole: "M." becomes "M", while "M.X", which only begins with it, is
    // kept.
    EXPECT_EQ(lignesExtra(),
              QStringList({QStringLiteral("A=AUTR"), QStringLiteral("B=M"), QStringLiteral("C=M.X")}));
}
