// The payroll helpers on a generated firm (labels, establishments, currency conversion of payslip
// lines) and the payroll registration's answers to the environment: the dossier opening with the
// payroll letter, the commons opening, the caption.
#include "FixturePaie.h"

#include "payroll/U_Paie.h"

#include "data/U_ZuvQuery.h"
#include "environment/gestion/U_TypesGestion.h"
#include "foundation/noyau/U_Test.h"
#include "tests/support/GardeCrochets.h"

#include <QtWidgets/QWidget>

namespace {

// Rubriques 9000 to 9499 are the firm's own.
class CacheRubriques : public TCacheRubriquesPaie {
public:
    bool EstRubriquePerso(int RubCode) override { return RubCode >= 9000 && RubCode < 9500; }
    QString LibelleRubrique(int RubCode) override { return QStringLiteral("  Rubrique %1 ").arg(RubCode); }
};

class AidesPaie : public FixturePaie {
protected:
    void SetUp() override {
        FixturePaie::SetUp();
        CrochetsPaie().CreerModuleInfosVariables = [] { return std::make_unique<CacheRubriques>(); };
    }
};

// The label of a payroll variable: establishment, whole dossier, the establishment's fund line,
// the commons, then the rubrique itself; other kinds stop at the dossier.
TEST_F(AidesPaie, LibelleVariableRepli) {
    ouvrirCabinetPaie({2020});
    {
        TJetStore d(baseMillesime(2020));
        const char* libelles[][4] = {{"E1", "B", "10", "lib E1"},    {"E2", "B", "11", "lib E2"},
                                     {"", "B", "11", "lib dossier"}, {"E2", "B", "12", "lib E2"},
                                     {"", "A", "17", "lib A"},       {"E1", "B", "19", ""}};
        for (const auto& l : libelles)
            d.executer(QStringLiteral(
                           "INSERT INTO LIBELLE (ETA_CODE, LIB_TYPE, LIB_CODE, LIB_LIB) VALUES (?, ?, ?, ?)"),
                       {QString::fromLatin1(l[0]), QString::fromLatin1(l[1]),
                        QString::fromLatin1(l[2]).toInt(), QString::fromUtf8(l[3])});
        d.executer(QStringLiteral("INSERT INTO LIGNE_CAISSE (ETA_CODE, RUB_CODE, TB_CODE) VALUES ('E1', 12, "
                                  "'URS'), ('', 13, 'RET')"));
        TJetStore c(cPaie());
        c.executer(QStringLiteral("INSERT INTO LIGNE_CAISSE (TB_CODE, RUB_CODE, PODC_LIB) VALUES "
                                  "('URS', 12, 'lib caisse'), ('RET', 13, 'lib retraite')"));
        c.executer(QStringLiteral(
            "INSERT INTO LIBELLE VALUES ('B', 14, 'lib commun'), ('B', 15, ''), ('A', 18, 'x'), "
            "('B', 19, 'lib commun 19')"));
    }
    ASSERT_TRUE(ouvrirDossierPaie(2020));
    struct Cas {
        int code;
        char type;
        bool sansDossier;
        const char* attendu;
    };
    const Cas cas[] = {
        {10, 'B', false, "lib E1"},        {11, 'B', false, "lib dossier"}, {12, 'B', false, "lib caisse"},
        {13, 'B', false, "lib retraite"},  {14, 'B', false, "lib commun"},  {15, 'B', false, ""},
        {16, 'B', false, "Rubrique 16"},   {17, 'A', false, "lib A"},       {18, 'A', false, ""},
        {19, 'B', false, "lib commun 19"}, {10, 'B', true, "Rubrique 10"},  {14, 'B', true, "lib commun"}};
    for (const Cas& c : cas) {
        QString libelle = QStringLiteral("ancien");
        LibelleVariable(c.code, QChar::fromLatin1(c.type), QStringLiteral("E1"), libelle, c.sansDossier);
        EXPECT_EQ(libelle, QString::fromUtf8(c.attendu)) << c.code << c.type << c.sansDossier;
    }
}

// The establishments take the dossier's SIREN; those that are the dossier or a dossier of the same
// company take its identity; a bank unknown to the commons is cleared. Without SIREN, nothing.
TEST_F(AidesPaie, EtablissementsDuDossier) {
    ouvrirCabinetPaie({2020}, aPaie, 2);
    {
        TJetStore c(cabinet.repCommun + QStringLiteral("/C_COMMUN.MDB"));
        c.executer(QStringLiteral(
            "UPDATE DOSSIER SET DOS_SIREN = '123456789', DOS_NUM_VOIE = '12', DOS_BUREAU = 'PARIS', "
            "BQE_CODE = 3 WHERE DOS_CODE = '0001'"));
        c.executer(QStringLiteral(
            "UPDATE DOSSIER SET DOS_SIREN = '123456789', DOS_NUM_VOIE = '7', DOS_BUREAU = 'LYON', "
            "BQE_CODE = 4 WHERE DOS_CODE = '0002'"));
        c.executer(QStringLiteral(
            "INSERT INTO BANQUE (BQE_CODE, CAB_CODE, DOS_CODE, BQE_LIB) VALUES (5, '1', '0001', 'B')"));
        TJetStore d(baseMillesime(2020));
        d.executer(QStringLiteral(
            "INSERT INTO ETABLISSEMENT (ETA_CODE, ETA_BUREAU, BQE_CODE) VALUES ('#DOS', 'X', 0), "
            "('0002', 'X', 9), ('E9', 'X', 77), ('E8', 'X', 5)"));
    }
    ASSERT_TRUE(ouvrirDossierPaie(2020)); // the alignment runs at the opening
    auto lignes = [] {
        QStringList r;
        auto q = CreerObjetRequete(QStringLiteral("DB_D_PAIE"),
                                   QStringLiteral("SELECT ETA_CODE, ETA_SIREN, ETA_NUM_VOIE, "
                                                  "ETA_BUREAU, BQE_CODE, ETA_RS FROM "
                                                  "ETABLISSEMENT ORDER BY ETA_CODE"));
        for (q->First(); !q->Eof(); q->Next()) {
            QStringList l;
            for (int i = 0; i < 5; ++i)
                l << q->Fields(i)->AsString();
            l << (q->Fields(5)->AsString().isEmpty() ? QStringLiteral("-") : QStringLiteral("nom"));
            r << l.join(u'|');
        }
        return r;
    };
    EXPECT_EQ(lignes(),
              (QStringList{QStringLiteral("#DOS|123456789|12|PARIS|3|nom"),
                           QStringLiteral("0002|123456789|7|LYON|9|nom"),
                           QStringLiteral("E8|123456789||X|5|-"), QStringLiteral("E9|123456789||X|0|-")}));

    // Without SIREN every establishment stays as it is.
    DataModuleBDDPaie().FermerDossier();
    TJetStore(cabinet.repCommun + QStringLiteral("/C_COMMUN.MDB"))
        .executer(QStringLiteral("UPDATE DOSSIER SET DOS_SIREN = ''"));
    TJetStore(baseMillesime(2020))
        .executer(QStringLiteral("UPDATE ETABLISSEMENT SET ETA_SIREN = 'AVANT', BQE_CODE = 77"));
    ASSERT_TRUE(ouvrirDossierPaie(2020));
    EXPECT_EQ(lignes().filter(QStringLiteral("|AVANT|")).size(), 4);
    EXPECT_EQ(lignes().filter(QStringLiteral("|77|")).size(), 4);
}

// The rubrique's conversion line marks the amounts to convert, digit by digit of LR_R1 (3),
// LR_R2 (3) and LR_R3 (4); 9951 reads the line of 9950; a personal rubrique reads the firm's.
TEST_F(AidesPaie, ConversionLigneBulletin) {
    ouvrirCabinetPaie({2020});
    const QString insertion = QStringLiteral(
        "INSERT INTO LIGNE_RUBRIQUE (RUB_CODE, LR_OPE, LR_R1, LR_R2, LR_R3) VALUES (?, ?, ?, ?, ?)");
    {
        TJetStore cd(cPaieCD());
        cd.executer(insertion, {9950, QStringLiteral("CFE"), 101, 0, 11});
        cd.executer(insertion, {200, QStringLiteral("XXX"), 111, 111, 1111});
        cd.executer(insertion, {9001, QStringLiteral("CFE"), 111, 111, 1111});
        TJetStore(cPaie()).executer(insertion, {9001, QStringLiteral("CFE"), 1, 0, 0});
    }
    ASSERT_TRUE(ouvrirDossierPaie(2020));
    struct Cas {
        int rubrique;
        QChar monnaie;
        const char* convertis; // one letter per amount: "x" converted
    };
    const Cas cas[] = {{9950, u'F', "x.x.....xx"}, {9951, u'F', "x.x.....xx"}, {9950, u'E', "x.x.....xx"},
                       {200, u'F', ".........."},  {300, u'F', ".........."},  {9001, u'F', "..x......."}};
    const Monnaie cent = Monnaie::depuisUnites(100);
    for (const Cas& c : cas) {
        std::array<Monnaie, 10> montants;
        montants.fill(cent);
        ConvertirMontantsLigneBulletin(c.rubrique, montants, c.monnaie);
        const Monnaie converti = ConvertirEuroFranc(c.monnaie, cent);
        QString obtenu;
        for (const Monnaie& m : montants)
            obtenu += m == converti ? u'x' : (m == cent ? u'.' : u'?');
        EXPECT_EQ(obtenu, QString::fromLatin1(c.convertis)) << c.rubrique;
    }
}

// The payslip lines' amounts in the query's currency: a payslip in francs read in euros has its
// marked amounts converted; one already in euros keeps them.
TEST_F(AidesPaie, MontantsPivotDesLignesDeBulletin) {
    ouvrirCabinetPaie({2020});
    TJetStore(cPaieCD()).executer(
        QStringLiteral("INSERT INTO LIGNE_RUBRIQUE (RUB_CODE, LR_OPE, LR_R1, LR_R2, LR_R3) "
                       "VALUES (100, 'CFE', 100, 0, 0)"));
    {
        TJetStore d(baseMillesime(2020));
        d.executer(QStringLiteral("INSERT INTO ACTIVITE (SAL_CODE, ETA_CODE) VALUES ('S1', '#DOS')"));
        d.executer(QStringLiteral(
            "INSERT INTO BULLETIN (ACT_CODE, BUL_MONNAIE, BUL_PERIODE) VALUES (1, 'F', 1), (1, 'E', 2)"));
        d.executer(QStringLiteral(
            "INSERT INTO LIGNE_BULLETIN (BUL_CODE, RUB_CODE, LB_MT_1, LB_MT_2) VALUES (1, 100, 655.957, 10), "
            "(2, 100, 655.957, 10)"));
    }
    ASSERT_TRUE(ouvrirDossierPaie(2020));
    TZuvQuery& q = DataModuleBDDPaie().QueryLIGNE_BULLETIN();
    q.Open();
    QStringList obtenu;
    for (q.First(); !q.Eof(); q.Next())
        obtenu << q.FieldByName(QStringLiteral("BUL_MONNAIE"))->AsString() + u':' +
                      QString::number(
                          q.FieldByName(QStringLiteral("LB_MT_PIV_1"))->AsCurrency().versDouble()) +
                      u'/' +
                      QString::number(
                          q.FieldByName(QStringLiteral("LB_MT_PIV_2"))->AsCurrency().versDouble());
    q.Close();
    EXPECT_EQ(obtenu, (QStringList{QStringLiteral("F:100/10"), QStringLiteral("E:655.957/10")}));
}

// ---- The registration's answers to the environment

// The dossier opening with the payroll letter opens the vintage's base; without the registration
// the payroll module is not available.
TEST_F(AidesPaie, OuvertureGeneraleDuDossier) {
    ouvrirCabinetPaie({2020, 2021});
    TAttente attente;
    DataModuleBDDPaie().OuvrirCommun(&attente);
    {
        test::GardeCrochets enregistres(CrochetsBasesDossier());
        *enregistres = {};
        EXPECT_THROW(OuvrirDossierGeneral(QStringLiteral("0001"), aPaie), EGestion);
    }
    FermerDossierGeneral(aPaie);

    DataModuleBDDPaie().SetMillesime(2021);
    OuvrirDossierGeneral(QStringLiteral("0001"), aPaie);
    EXPECT_TRUE(DossierOuvert());
    EXPECT_TRUE(DataModuleBDDPaie().DatabaseD_PAIE.Connected());
    EXPECT_TRUE(DataModuleBDDPaie().BaseDPaieConnecte(QStringLiteral("DB_D_PAIE_NM1")));
    EXPECT_EQ(MillesimePaieEnCours(), 2021);
    FermerDossierGeneral(aPaie);
    EXPECT_FALSE(DataModuleBDDPaie().DatabaseD_PAIE.Connected());
    EXPECT_EQ(MillesimePaieEnCours(), 0);
}

// The firm opening's commons step opens the payroll commons; the caption shows the vintage, closed
// or not.
TEST_F(AidesPaie, CommunsEtTitre) {
    ouvrirCabinetPaie({2020});
    OuvrirCommunsCabinet(cabinet.codeCabinet, QStringLiteral("ADMIN"), aPaie);
    EXPECT_TRUE(DataModuleBDDPaie().DatabaseC_PAIE.Connected());
    EXPECT_TRUE(DataModuleBDDPaie().DatabaseC_PAIECD.Connected());

    QWidget fenetre;
    FenetrePrincipale = &fenetre;
    DataModuleBDDPaie().SetMillesime(2020);
    OuvrirDossierGeneral(QStringLiteral("0001"), aPaie);
    MettreAJourTitreDossier();
    EXPECT_TRUE(fenetre.windowTitle().endsWith(QStringLiteral(" - Millésime 2020 en Euros")))
        << fenetre.windowTitle().toStdString();
    TZuvTable* p = DataModuleBDDPaie().TablePARAMETRE();
    p->Edit();
    p->FieldByName(QStringLiteral("PAR_CLOTURE"))->SetAsBoolean(true);
    p->Post();
    MettreAJourTitreDossier();
    EXPECT_TRUE(
        fenetre.windowTitle().endsWith(QStringLiteral(" - Millésime 2020 en Euros (millésime clôturé)")));
    FermerDossierGeneral(aPaie);
    FenetrePrincipale = nullptr;
    DataModuleBDDPaie().FermerCommun();
    EXPECT_TRUE(TitrePaie().isEmpty());
}

} // namespace
