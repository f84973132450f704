// The 2036 of 2010 into its detail files, the 2036 of 2012 into copy "36°01", the 2069 tax-credit
// lines of 2016 into their two numbered lists.
#include "FixtureFiscal.h"
#include "accounting/fiscal/U_FichierDetail.h"
#include "foundation/texte/U_UtilsDiversTexte.h"
#include "tests/support/Dossiers.h"
#include "upgrade/fiscal/U_Recup2036.h"

class Recup2036 : public FixtureExtra {
protected:
    QString fichier(const char* nom) const { return repertoireDossier() + u'/' + QString::fromLatin1(nom); }
};

// Partners: every line holding a value, on the form (1 to 8) and the copies (9 to 56), a ";" of
// a text written as a blank; expenses likewise; amounts with the decimal comma, read back as they were;
// headers in Windows-1252. An existing file stays; without a value on the first line of copy 001 no file is
// written.
TEST_F(Recup2036, FichiersDetail2010) {
    ajouterLigne("S362311", "Martin");
    ajouterLigne("S362312", "BIC");
    ajouterLigne("S362314", "", 12.5);
    ajouterLigne("S362317", "Gérant");
    ajouterLigne("S362318", "1 rue X; bât. B");
    ajouterLigne("36°0012311", "Durand");
    ajouterLigne("36°0012323", "", 40); // line 2 of copy 001: only a share count
    ajouterLigne("S365101", "", 100);
    ajouterLigne("36°0015123", "", 5.25); // copy 001, line 1, amount 23
    ASSERT_TRUE(executerEtape(QStringLiteral("TMaj2036DET"), compta));
    const QStringList associes = LireFichierDetail(fichier("20362_DET2-1_2010.det")).Lignes;
    ASSERT_EQ(associes.size(), 4);
    EXPECT_EQ(
        associes.mid(1),
        QStringList({QStringLiteral("1;Martin;Gérant;;1 rue X  bât. B;;;;BIC;0;12,5;0;0"),
                     QStringLiteral("9;Durand;;;;;;;;0;0;0;0"), QStringLiteral("10;;;;;;;;;40;0;0;0")}));
    EXPECT_EQ(TexteEnMontant(associes[1].section(u';', 10, 10)), Monnaie::depuisDixMilliemes(125000));
    const QByteArray octets = test::lireFichier(fichier("20362_DET2-1_2010.det"));
    EXPECT_TRUE(octets.contains("(N\xB0 Associ\xE9) NUM TEXT(3)")) << octets.left(200).constData();
    EXPECT_TRUE(octets.contains("TEXT(3)!BIC!IS!BNC;")) << octets.constData();
    const QStringList depenses = LireFichierDetail(fichier("20363_DET1-1_2010.det")).Lignes;
    ASSERT_EQ(depenses.size(), 3);
    EXPECT_EQ(depenses[1], QStringLiteral(";1;100") + QStringLiteral(";0").repeated(22));
    EXPECT_EQ(depenses[2],
              QStringLiteral(";9") + QStringLiteral(";0").repeated(22) + QStringLiteral(";5,25"));
    EXPECT_EQ(NomsColonnesEntete(depenses[0]).size(), 26); // the header ends with ";"

    // Files already there are the user's.
    QFile f(fichier("20362_DET2-1_2010.det"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write("saisi\r\n");
    f.close();
    ASSERT_TRUE(executerEtape(QStringLiteral("TMaj2036DET"), compta));
    EXPECT_EQ(test::lireFichier(fichier("20362_DET2-1_2010.det")), QByteArray("saisi\r\n"));

    // Nothing on the first lines of copy 001: no file.
    TJetStore(compta).executer(QStringLiteral("DELETE * FROM EXTRA_COMPTABLE WHERE EC_CODE LIKE '36°001*'"));
    QFile::remove(fichier("20362_DET2-1_2010.det"));
    QFile::remove(fichier("20363_DET1-1_2010.det"));
    ASSERT_TRUE(executerEtape(QStringLiteral("TMaj2036DET"), compta));
    EXPECT_FALSE(QFile::exists(fichier("20362_DET2-1_2010.det")));
    EXPECT_FALSE(QFile::exists(fichier("20363_DET1-1_2010.det")));
}

// Partner lines 1 and 3 (a label with a quote), an expense amount and the schedule lines move to
// copy 01 with the partner numbers and one page, as form values (month 0: the step writes no
// month, the base's default gives it); a second run changes nothing.
TEST_F(Recup2036, Report2012) {
    ajouterLigne("3623113", "", 40);
    ajouterLigne("3623313", "", 10);
    ajouterLigne("S362311", "Nom \"1\"");
    ajouterLigne("S362331", "Nom 3");
    ajouterLigne("S365101", "", 100);
    ajouterLigne("36241", "", 7);
    ajouterLigne("S3622A1", "x", 3);
    ajouterLigne("S3622E61", "", 7);
    const QStringList attendu = {QStringLiteral("36°0122A1=x|3|"),  QStringLiteral("36°0122E61=|7|"),
                                 QStringLiteral("36°0122E62=|0|"),  QStringLiteral("36°012311=Nom \"1\"|0|"),
                                 QStringLiteral("36°0123113=|40|"), QStringLiteral("36°012331=Nom 3|0|"),
                                 QStringLiteral("36°0123313=|10|"), QStringLiteral("36°01241=|7|"),
                                 QStringLiteral("36°015101=|100|"), QStringLiteral("36°01N1=1||"),
                                 QStringLiteral("36°01N3=3||"),     QStringLiteral("365NBPAGE=|1|")};
    for (int passage = 0; passage < 2; ++passage) {
        ASSERT_TRUE(executerEtape(QStringLiteral("TMajRecup2036_2012"), compta));
        QStringList apres =
            lignesNouvelles(QStringLiteral("36°01")) + lignesNouvelles(QStringLiteral("365NBPAGE"));
        EXPECT_EQ(apres, attendu);
        EXPECT_EQ(lignesNouvelles(QStringLiteral("S3622E")), QStringList());
    }
}

// The first line of a category wins; categories outside both lists give nothing; the new lines
// are form values (month 0).
TEST_F(Recup2036, Listes2069) {
    ajouterLigne("RCI_REP_101", "CIR recherche");
    ajouterLigne("RCI_REP_301", "", 100);
    ajouterLigne("RCI_REP_102", "CIR bis");
    ajouterLigne("RCI_REP_302", "", 50);
    ajouterLigne("RCI_RES_101", "MEC mécénat");
    ajouterLigne("RCI_RES_301", "", 30.5);
    ajouterLigne("RCI_RES_102", "XYZ autre");
    for (int passage = 0; passage < 2; ++passage) {
        ASSERT_TRUE(executerEtape(QStringLiteral("TMajRecup2069RCI_2016"), compta));
        EXPECT_EQ(lignesNouvelles(QStringLiteral("RCI_OBL")),
                  QStringList(
                      {QStringLiteral("RCI_OBL_101=CIR recherche||"), QStringLiteral("RCI_OBL_301=|100|")}));
        EXPECT_EQ(
            lignesNouvelles(QStringLiteral("RCI_DIS")),
            QStringList({QStringLiteral("RCI_DIS_101=MEC mécénat||"), QStringLiteral("RCI_DIS_301=|30.5|")}));
    }
}
