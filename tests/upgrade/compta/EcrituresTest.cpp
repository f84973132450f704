// The entry and lettering repairs on the dossier's D_COMPTA: parked lettering codes and labels,
// bank statements of reconciled lines, free-field accounts, web-basket marks, the archive row of
// key 0 and the quantity units.
#include "FixtureCompta.h"
#include "environment/miseajour/U_MAJBase.h"
#include "foundation/noyau/U_Test.h"
#include "foundation/texte/U_UtilsDiversTexte.h"
#include "tests/support/AnciennesStructures.h"
#include "upgrade/compta/U_EtapesEcritures.h"

#include <QtCore/QFile>

using namespace Qt::StringLiterals;

TEST(LotsDeCodes, InstructionsParLots) {
    QStringList codes;
    for (int i = 0; i < 151; ++i)
        codes << u"C%1"_s.arg(i, 3, 10, QChar(u'0'));
    const QString modele = u"UPDATE T SET F = True WHERE C IN (%1)"_s;
    const QStringList lots = InstructionsParLots(modele, codes, 150);
    ASSERT_EQ(lots.size(), 2);
    EXPECT_EQ(lots[0].count(u','), 149);
    EXPECT_TRUE(lots[0].startsWith(u"UPDATE T SET F = True WHERE C IN (\"C000\",\"C001\","_s));
    EXPECT_EQ(lots[1], u"UPDATE T SET F = True WHERE C IN (\"C150\")"_s);
    EXPECT_EQ(InstructionsParLots(modele, {u"4\"01"_s}, 150),
              QStringList{u"UPDATE T SET F = True WHERE C IN (\"4\"\"01\")"_s});
    EXPECT_TRUE(InstructionsParLots(modele, {}, 150).isEmpty());
}

namespace {

class Ecritures : public FixtureCompta {
protected:
    // The parked lettering columns, an entry line holding a code already and one that does not,
    // history lines and accounts without codes.
    void lettragesParques(bool sondeLignes = true) {
        ancien::colonnesLettrageParquees(compta, sondeLignes);
        lignesParquees(sondeLignes);
    }
    void lignesParquees(bool sondeLignes = true) {
        TJetStore s(compta);
        s.executer(u"DELETE FROM LIGNE_ECRITURE"_s);
        s.executer(u"DELETE FROM HISTO_LIGNE_ECRITURE"_s);
        s.executer(u"DELETE FROM COMPTE"_s);
        const QString tmp = sondeLignes ? u", TMP_LE_LET"_s : QString();
        const QString valeur = sondeLignes ? u", 'BBBB'"_s : QString();
        s.executer(
            u"INSERT INTO LIGNE_ECRITURE (LE_CODE, ECR_CODE, CPT_CODE, LE_LET%1) VALUES (1, 1, '401', 'AAAA'%2)"_s
                .arg(tmp, valeur));
        s.executer(
            u"INSERT INTO LIGNE_ECRITURE (LE_CODE, ECR_CODE, CPT_CODE, LE_LET%1) VALUES (2, 1, '401', ''%2)"_s
                .arg(tmp, valeur));
        s.executer(
            u"INSERT INTO HISTO_LIGNE_ECRITURE (HLE_CODE, HE_CODE, CPT_CODE, TMP_HLE_LET) VALUES (1, 1, '411', 'HHHH')"_s);
        s.executer(
            u"INSERT INTO COMPTE (CPT_CODE, CPT_DER_LET, TMP_CPT_DER_LET) VALUES ('401', '', 'CCCC')"_s);
    }
    // The restoring step run as the engine does, its waits recorded instead of slept.
    void recupererLettrage() {
        auto dao = OuvrirBaseDAO(compta, QString());
        TRecupLettrage5Caracteres etape;
        etape.DB = dao.get();
        etape.Param = compta;
        etape.Attendre = [this](int ms) { attentes << ms; };
        etape.Executer();
    }
    QStringList lettrages() {
        return lignes(compta, "SELECT LE_CODE, LE_LET FROM LIGNE_ECRITURE ORDER BY LE_CODE") +
               lignes(compta, "SELECT HLE_CODE, HLE_LET FROM HISTO_LIGNE_ECRITURE ORDER BY HLE_CODE") +
               lignes(compta, "SELECT CPT_CODE, CPT_DER_LET FROM COMPTE ORDER BY CPT_CODE");
    }
    QList<int> attentes;
};

// A table where one row holds a code is left alone; the others get their parked codes back; the
// probes answer at once.
TEST_F(Ecritures, RecupLettrageParTable) {
    lettragesParques();
    recupererLettrage();
    EXPECT_EQ(lettrages(), QStringList({u"1:AAAA"_s, u"2:"_s, u"1:HHHH"_s, u"401:CCCC"_s}));
    EXPECT_TRUE(attentes.isEmpty());
}

// A probe that keeps failing (no parked column) is tried three times, with a wait after each
// failure, and the step goes on; a counting query that fails ends it.
TEST_F(Ecritures, RecupLettrageSondeEnEchec) {
    lettragesParques(false);
    recupererLettrage();
    EXPECT_EQ(attentes, QList<int>({1000, 1000, 1000}));
    EXPECT_EQ(lettrages(), QStringList({u"1:AAAA"_s, u"2:"_s, u"1:HHHH"_s, u"401:CCCC"_s}));

    TJetStore(compta).executer(u"UPDATE LIGNE_ECRITURE SET LE_LET = ''"_s);
    EXPECT_ANY_THROW(recupererLettrage());
}

// Labels restored from the parked column in every case; the lettering codes only from version 347
// with a script whose last version is 348 (blanks, non-breaking ones included, removed first). The
// step reads the script itself, which an upgrade's own script would replace: called alone.
TEST_F(Ecritures, CptLibLet) {
    const struct {
        int version;
        QByteArray ligne; // the script's version line, Windows-1252
        bool lettrage;
        bool corrompu;
    } cas[] = {
        {346, "D_COMPTA=348", false, false},
        {347, "d_compta \xA0= 348", true, false},
        {347, "D_COMPTA=349", false, false},
        {347, "VERSION=348", false, true},
    };
    ancien::colonneLibelleParquee(compta);
    lettragesParques();
    for (const auto& c : cas) {
        lignesParquees();
        executer(compta,
                 {"DELETE FROM COMPTE", "DELETE FROM VERSION",
                  "INSERT INTO COMPTE (CPT_CODE, CPT_LIB, TMP_CPT_LIB, CPT_DER_LET, TMP_CPT_DER_LET) VALUES "
                  "('512', '', '  Banque ', '', 'DDDD')",
                  "INSERT INTO COMPTE (CPT_CODE, CPT_LIB, TMP_CPT_LIB) VALUES ('530', 'Caisse', 'Autre')",
                  "INSERT INTO COMPTE (CPT_CODE, CPT_LIB, TMP_CPT_LIB) VALUES ('600', NULL, '   ')"});
        TJetStore(compta).executer(u"INSERT INTO VERSION VALUES (%1)"_s.arg(c.version));
        QFile script(cabinet.repBase + u"/DB_D_COMPTA.ver"_s);
        ASSERT_TRUE(script.open(QIODevice::WriteOnly | QIODevice::Truncate));
        script.write("[D_COMPTA]\r\n" + c.ligne + "\r\n345=\r\nUPDATE X SET Y = 1\r\n");
        script.close();
        if (c.corrompu) {
            try {
                etapeSeule("TMajCptLibLet", compta);
                ADD_FAILURE() << c.ligne.constData();
            } catch (const EGestion& e) {
                EXPECT_EQ(TexteException(e), u"Fichier script de mise à jour corrompu !"_s);
            }
        } else {
            ASSERT_TRUE(etapeSeule("TMajCptLibLet", compta)) << c.ligne.constData();
        }
        EXPECT_EQ(
            lignes(compta, "SELECT CPT_CODE, CPT_LIB, CPT_DER_LET FROM COMPTE ORDER BY CPT_CODE"),
            QStringList({c.lettrage ? u"512:Banque:DDDD"_s : u"512:Banque:"_s, u"530:Caisse:"_s, u"600::"_s}))
            << c.ligne.constData();
        EXPECT_EQ(lignes(compta, "SELECT LE_CODE, LE_LET FROM LIGNE_ECRITURE ORDER BY LE_CODE"),
                  QStringList({u"1:AAAA"_s, c.lettrage ? u"2:BBBB"_s : u"2:"_s}))
            << c.ligne.constData();
    }
}

// Statements for the reconciled lines: every date of the current exercises, those of closed
// exercises after the end of exercise 1 (not the day itself), each day and journal once, none for
// a statement already there (journal compared without regard to case).
TEST_F(Ecritures, RecupDateRappro) {
    // The older dossier base the step upgrades: its parameters still in PARAMETRE. The statements'
    // own key numbers itself: a statement added twice would show.
    ancien::parametreCompta(compta);
    executer(
        compta,
        {"UPDATE PARAMETRE SET PAR_FIN_EX1 = DATESERIAL(2019, 12, 31)", "DELETE FROM RELEVE_BQ",
         "INSERT INTO RELEVE_BQ (JNL_CPT_CODE, RBQ_DATE, RBQ_SOLDE) VALUES ('BQ2', DATESERIAL(2020, 1, 20), "
         "150)",
         "DELETE FROM ECRITURE", "DELETE FROM LIGNE_ECRITURE",
         "INSERT INTO ECRITURE (ECR_CODE, JNL_CODE) VALUES (1, 'BQ1')",
         "INSERT INTO ECRITURE (ECR_CODE, JNL_CODE) VALUES (2, 'bq2')",
         "INSERT INTO LIGNE_ECRITURE (LE_CODE, ECR_CODE, LE_RAPP) VALUES (1, 1, DATESERIAL(2020, 1, 15))",
         "INSERT INTO LIGNE_ECRITURE (LE_CODE, ECR_CODE, LE_RAPP) VALUES (2, 1, DATESERIAL(2020, 1, 15) + "
         "0.5)",
         "INSERT INTO LIGNE_ECRITURE (LE_CODE, ECR_CODE, LE_RAPP) VALUES (3, 1, 0)",
         "INSERT INTO LIGNE_ECRITURE (LE_CODE, ECR_CODE, LE_RAPP) VALUES (4, 2, DATESERIAL(2020, 1, 20))",
         "DELETE FROM HISTO_ECRITURE", "DELETE FROM HISTO_LIGNE_ECRITURE",
         "INSERT INTO HISTO_ECRITURE (HE_CODE, JNL_CODE) VALUES (10, 'BQ1')",
         "INSERT INTO HISTO_LIGNE_ECRITURE (HLE_CODE, HE_CODE, HLE_RAPP) VALUES (1, 10, DATESERIAL(2019, 12, "
         "31))",
         "INSERT INTO HISTO_LIGNE_ECRITURE (HLE_CODE, HE_CODE, HLE_RAPP) VALUES (2, 10, DATESERIAL(2020, 1, "
         "1))",
         "INSERT INTO HISTO_LIGNE_ECRITURE (HLE_CODE, HE_CODE, HLE_RAPP) VALUES (3, 10, DATESERIAL(2020, 1, "
         "15))"});
    const char* sql =
        "SELECT JNL_CPT_CODE, YEAR(RBQ_DATE) * 10000 + MONTH(RBQ_DATE) * 100 + DAY(RBQ_DATE), RBQ_SOLDE "
        "FROM RELEVE_BQ ORDER BY JNL_CPT_CODE, RBQ_DATE";
    const QStringList attendu = {u"BQ1:20200101:0"_s, u"BQ1:20200115:0"_s, u"BQ2:20200120:150"_s};
    for (int passage = 0; passage < 2; ++passage) {
        ASSERT_TRUE(etape("TRecupDateRappro", compta));
        EXPECT_EQ(lignes(compta, sql), attendu) << passage;
    }
}

// With free fields managed: every current line's account for field 1 (151 of them, two batches),
// field 2 where it is set; a closed exercise's line only when its field 2 is set. Not managed:
// nothing.
TEST_F(Ecritures, CptChampLibre) {
    executer(compta, {"DELETE FROM COMPTE", "DELETE FROM LIGNE_ECRITURE", "DELETE FROM HISTO_LIGNE_ECRITURE",
                      "DELETE FROM PARAMETRE_SAISIE",
                      "INSERT INTO PARAMETRE_SAISIE (PS_CODE, PS_CHAMP_LIBRE1_GESTION) VALUES (1, FALSE)"});
    {
        TJetStore s(compta);
        for (int i = 0; i < 151; ++i) {
            const QString code = u"4%1"_s.arg(i, 3, 10, QChar(u'0'));
            s.executer(
                u"INSERT INTO COMPTE (CPT_CODE, CPT_CH_LIBRE1, CPT_CH_LIBRE2) VALUES (?, FALSE, FALSE)"_s,
                {code});
            s.executer(u"INSERT INTO LIGNE_ECRITURE (LE_CODE, ECR_CODE, CPT_CODE, LE_CHAMP_LIBRE1, "
                       u"LE_CHAMP_LIBRE2) VALUES "
                       "(?, 1, ?, 'x', ?)"_s,
                       {i + 1, code, i == 7 ? u"y"_s : u""_s});
        }
        for (const char* code : {"606", "607", "608"})
            s.executer(
                u"INSERT INTO COMPTE (CPT_CODE, CPT_CH_LIBRE1, CPT_CH_LIBRE2) VALUES (?, FALSE, FALSE)"_s,
                {QString::fromLatin1(code)});
        s.executer(u"INSERT INTO HISTO_LIGNE_ECRITURE (HLE_CODE, HE_CODE, CPT_CODE, HLE_CHAMP_LIBRE1, "
                   u"HLE_CHAMP_LIBRE2) "
                   "VALUES (1, 1, '606', '', 'z')"_s);
        s.executer(u"INSERT INTO HISTO_LIGNE_ECRITURE (HLE_CODE, HE_CODE, CPT_CODE, HLE_CHAMP_LIBRE1, "
                   u"HLE_CHAMP_LIBRE2) "
                   "VALUES (2, 1, '607', 'x', '')"_s);
    }
    const char* marques =
        "SELECT COUNT(*), SUM(IIF(CPT_CH_LIBRE1, 1, 0)), SUM(IIF(CPT_CH_LIBRE2, 1, 0)) FROM COMPTE";
    ASSERT_TRUE(etape("TMajCptChampLibre", compta));
    EXPECT_EQ(lignes(compta, marques), QStringList{u"154:0:0"_s});

    TJetStore(compta).executer(u"UPDATE PARAMETRE_SAISIE SET PS_CHAMP_LIBRE1_GESTION = TRUE"_s);
    ASSERT_TRUE(etape("TMajCptChampLibre", compta));
    EXPECT_EQ(lignes(compta, marques), QStringList{u"154:152:2"_s});
    EXPECT_EQ(lignes(compta, "SELECT CPT_CODE FROM COMPTE WHERE CPT_CH_LIBRE2 ORDER BY CPT_CODE"),
              QStringList({u"4007"_s, u"606"_s}));
    EXPECT_EQ(lignes(compta, "SELECT CPT_CODE FROM COMPTE WHERE NOT CPT_CH_LIBRE1 ORDER BY CPT_CODE"),
              QStringList({u"607"_s, u"608"_s}));
}

// The basket marks move to the status and check columns of the tables that have them; no check
// column, no copy; without the engine's DAO database (MySQL) the step fails at once.
TEST_F(Ecritures, MarquesPanier) {
    ancien::marquesPanier(compta);
    executer(
        compta,
        {"DELETE FROM ECRITURE", "DELETE FROM HISTO_ECRITURE",
         "INSERT INTO ECRITURE (ECR_CODE, ECR_STATUT, ECR_VERIF, ECR_VERIF_PANIERE) VALUES (1, 1, '', 'O')",
         "INSERT INTO ECRITURE (ECR_CODE, ECR_STATUT, ECR_VERIF, ECR_VERIF_PANIERE) VALUES (2, 1, '', 'N')",
         "INSERT INTO ECRITURE (ECR_CODE, ECR_STATUT, ECR_VERIF, ECR_VERIF_PANIERE) VALUES (3, 1, 'V', 'X')",
         "INSERT INTO HISTO_ECRITURE (HE_CODE, HE_STATUT, HE_VERIF_PANIERE) VALUES (1, 1, 'N')",
         "INSERT INTO HISTO_ECRITURE (HE_CODE, HE_STATUT, HE_VERIF_PANIERE) VALUES (2, 1, NULL)"});
    ASSERT_TRUE(etape("TMajSuppChampsECR_HE_VERIF_PANIERE", compta));
    EXPECT_EQ(lignes(compta, "SELECT ECR_CODE, ECR_STATUT, ECR_VERIF FROM ECRITURE ORDER BY ECR_CODE"),
              QStringList({u"1:6:O"_s, u"2:6:N"_s, u"3:1:V"_s}));
    EXPECT_EQ(lignes(compta, "SELECT HE_CODE, HE_STATUT FROM HISTO_ECRITURE ORDER BY HE_CODE"),
              QStringList({u"1:6"_s, u"2:1"_s}));

    TMajSuppChampsECR_HE_VERIF_PANIERE surMySQL;
    surMySQL.Param = compta;
    EXPECT_THROW(surMySQL.Executer(), EGestion);
}

// The row of key 0 is inserted again under a key of the base with its values (quotes in the
// account kept); without such a row nothing changes.
TEST_F(Ecritures, TableArchivage) {
    executer(
        compta,
        {"DELETE FROM ARCHIVAGE",
         "INSERT INTO ARCHIVAGE (ARC_CODE, ARC_MOIS, ARC_ANNEE, ARC_DEB, ARC_CRE, ARC_DEB_CUM, ARC_CRE_CUM, "
         "CPT_CODE) VALUES (5, 1, 2020, 1, 2, 3, 4, '512')",
         "INSERT INTO ARCHIVAGE (ARC_CODE, ARC_MOIS, ARC_ANNEE, ARC_DEB, ARC_CRE, ARC_DEB_CUM, ARC_CRE_CUM, "
         "CPT_CODE) VALUES (0, 12, 2019, 10.5, 0.25, -3, 1234.5678, '4\"01''X')"});
    // The key the base gives the row again is its counter's next value (the emptied generated rows
    // used the first ones): what counts is that no row keeps key 0 and none is lost.
    const char* sql =
        "SELECT ARC_CODE > 5, ARC_MOIS, ARC_ANNEE, ARC_DEB, ARC_CRE, ARC_DEB_CUM, ARC_CRE_CUM, CPT_CODE FROM "
        "ARCHIVAGE ORDER BY ARC_CODE";
    const QStringList attendu = {u"0:1:2020:1:2:3:4:512"_s, u"1:12:2019:10.5:0.25:-3:1234.5678:4\"01'X"_s};
    for (int passage = 0; passage < 2; ++passage) {
        ASSERT_TRUE(etape("TMajTableArchivage", compta));
        EXPECT_EQ(lignes(compta, sql), attendu) << passage;
    }
}

// Units the lines use and UNITE lacks (without regard to case): code upper-cased, label lower-cased;
// a rerun finds them there and does not fail.
TEST_F(Ecritures, Unite) {
    executer(compta, {"DELETE FROM UNITE", "DELETE FROM LIGNE_ECRITURE",
                      "INSERT INTO UNITE VALUES ('L', 'litre', 2, 0, 10, 0, 10)",
                      "INSERT INTO LIGNE_ECRITURE (LE_CODE, ECR_CODE, UN_CODE) VALUES (1, 1, 'Kg')",
                      "INSERT INTO LIGNE_ECRITURE (LE_CODE, ECR_CODE, UN_CODE) VALUES (2, 1, 'l')",
                      "INSERT INTO LIGNE_ECRITURE (LE_CODE, ECR_CODE, UN_CODE) VALUES (3, 1, '')",
                      "INSERT INTO LIGNE_ECRITURE (LE_CODE, ECR_CODE, UN_CODE) VALUES (4, 1, NULL)",
                      "INSERT INTO LIGNE_ECRITURE (LE_CODE, ECR_CODE, UN_CODE) VALUES (5, 1, 'm\"2')"});
    const QStringList attendu = {u"KG:kg:0:0:999999:0:999999"_s, u"L:litre:2:0:10:0:10"_s,
                                 u"M\"2:m\"2:0:0:999999:0:999999"_s};
    for (int passage = 0; passage < 2; ++passage) {
        ASSERT_TRUE(etape("TMajUnite", compta));
        EXPECT_EQ(lignes(compta, "SELECT * FROM UNITE ORDER BY UN_CODE"), attendu) << passage;
    }
}

} // namespace
