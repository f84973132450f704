/*
 * Checks the accounting parameters and lookups of a dossier, from pure functions on account
 * numbers to routines that read or change the bases. The plain tests need no base; the others use
 * a fixture that adds accounts, entries and balances to the dossier base. Many routines ask a hook
 * first and fall back on the base, the firm's setting or an error, so the tests often call them
 * before and after installing the hook. Within a test, parameters and rows left by one step are
 * often the starting point of the next.
 */
#include "Communs.h"
#include "data/U_UtilsDiversRequetes.h"
#include "environment/gestion/U_ParametresCompta.h"
#include "environment/gestion/U_TypesGestion.h"
#include "environment/miseajour/U_InitBDD.h"
#include "foundation/fichiers/U_Registre.h"
#include "foundation/noyau/U_LigneCommande.h"
#include "foundation/texte/U_UtilsGestionGeneral.h"
#include "platform/DateJour.h"
#include "tests/support/GardeCrochets.h"
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <functional>

namespace {

// The dossier base with its chart of accounts, entries, balance and groupings.
class Compta : public test::CabinetGestion {
protected:
    // Runs inside the parent's SetUp, before the dossier base is opened through TZuvDataBase.
    void completerCompta(TJetStore& d) override {
        // Values chosen to expose mistakes: the bank account 512000 carries 99999, which would
        // swamp the result if balance-sheet accounts were counted; 607000 is assimilated to 601;
        // R1 appears with and without blanks; only the collective "41" is in capitals. The text is
        // read as UTF-8 because of the accent in "Trésorerie".
        for (const char* sql : {
                 "INSERT INTO COMPTE (CPT_CODE, CPT_LIB, CPT_LIB1, CPT_QTE, CPT_ASSIMILE, CPT_REGROUP_EC) "
                 "VALUES (\"601000\", \"Achats\", \"Purchases\", \"O\", \"\", \" R1 \")",
                 "INSERT INTO COMPTE (CPT_CODE, CPT_LIB, CPT_LIB1, CPT_QTE, CPT_ASSIMILE, CPT_REGROUP_EC) "
                 "VALUES (\"607000\", \"Marchandises\", \"\", \"N\", \"601\", \"R1\")",
                 "INSERT INTO COMPTE (CPT_CODE, CPT_LIB, CPT_LIB1, CPT_QTE, CPT_ASSIMILE, CPT_REGROUP_EC) "
                 "VALUES (\"512000\", \"Banque\", \"\", \"\", \"\", \"R2\")",
                 "INSERT INTO COMPTE (CPT_CODE, CPT_LIB, CPT_LIB1, CPT_QTE, CPT_ASSIMILE, CPT_REGROUP_EC) "
                 "VALUES (\"706000\", \"Prestations\", \"\", \"\", \"\", \"\")",
                 "INSERT INTO COLLECTIF (CPT_CODE, CPT_LIB, CPT_LIB1) VALUES (\"41\", \"CLIENTS\", \"\")",
                 "INSERT INTO COLLECTIF (CPT_CODE, CPT_LIB, CPT_LIB1) VALUES (\"411\", \"Clients divers\", "
                 "\"Customers\")",
                 "INSERT INTO REGROUPEMENT (REG_CODE, REG_LIBELLE) VALUES (\"R2\", \"Trésorerie\")",
                 "INSERT INTO ECRITURE (ECR_CODE, ECR_REF, ECR_MON, ECR_MOIS, ECR_ANNEE) VALUES (7, "
                 "\"SIMU_1\", \"E\", 3, 2024)",
                 "INSERT INTO LIGNE_ECRITURE (LE_CODE, ECR_CODE) VALUES (70, 7)",
                 "INSERT INTO BALANCE (CPT_CODE, BAL_DEB_N, BAL_CRE_N, BAL_DEB_N_REV, BAL_CRE_N_REV) "
                 "VALUES (\"601000\", 1000.5, 0, 900, 0)",
                 "INSERT INTO BALANCE (CPT_CODE, BAL_DEB_N, BAL_CRE_N, BAL_DEB_N_REV, BAL_CRE_N_REV) "
                 "VALUES (\"706000\", 0, 1500.25, 0, 1200)",
                 "INSERT INTO BALANCE (CPT_CODE, BAL_DEB_N, BAL_CRE_N, BAL_DEB_N_REV, BAL_CRE_N_REV) "
                 "VALUES (\"512000\", 99999, 0, 0, 0)",
                 "INSERT INTO SECTION_ANA_REV (SECR_N1, SECR_N2, SECR_N3) VALUES (\"A\", \"B\", \"C\")",
                 "INSERT INTO SECTION_ANA_REV (SECR_N1, SECR_N2, SECR_N3) VALUES (\"A\", \"B\", \"D\")",
             })
            d.executer(QString::fromUtf8(sql));
    }
    void SetUp() override {
        // Must come first: it creates the compta object used below.
        test::CabinetGestion::SetUp();
        // The tables that joins name are described by the firm's structure file.
        compta->SetRepertoireStructure(dossier.chemin());
        // Reads the structure file from the directory set just above, so the two calls cannot be
        // swapped.
        compta->ChargerStructure();
    }
    static QHash<QString, QVariant>& cabinet() {
        static QHash<QString, QVariant> c;
        return c;
    }
    // Unlike the dossier's parametre, an absent column gives an invalid QVariant here and no
    // exception.
    static QVariant parametreCabinet(const QString& colonne) { return cabinet().value(colonne); }
    int lignes(const QString& sql) {
        return CreerObjetRequete(QStringLiteral("DB_D_COMPTA"), sql)->RecordCount();
    }

    test::GardeCrochets<TCrochetsParametresCompta> crochets{CrochetsParametresCompta(), test::vides};
    test::GardeCrochets<decltype(ForcerCodeCabinetGedCrochet)> forcerCodeCabinetGed{
        ForcerCodeCabinetGedCrochet, test::vides};
};

// Turns an expected failure into a value: the message if an Exception is thrown, an empty string
// if not. Comparing with an empty string therefore checks that the call succeeds. Other exception
// types pass through and fail the test.
template <class F> QString messageDe(F&& f) {
    try {
        f();
    } catch (const Exception& e) {
        return e.Message();
    }
    return QString();
}

} // namespace

TEST(ParametresCompta, TestsDeComptes) {
    // std::function lets one-argument tests and lambdas with a fixed list share a table. Fixed
    // assets need a second character other than 8 or 9, so "2" alone is refused. An empty root is
    // a prefix of any account, hence the ";;" case: the list test must skip empty items or it
    // would accept everything.
    struct Cas {
        const char* nom;
        std::function<bool(const QString&)> test;
        QString compte;
        bool attendu;
    } cas[] = {
        {"immobilisation 21", EstCompteImmobilisation, QStringLiteral("2154"), true},
        {"immobilisation 27", EstCompteImmobilisation, QStringLiteral("27"), true},
        {"amortissements 28", EstCompteImmobilisation, QStringLiteral("2813"), false},
        {"dépréciations 29", EstCompteImmobilisation, QStringLiteral("29"), false},
        {"un caractère", EstCompteImmobilisation, QStringLiteral("2"), false},
        {"TVA", EstCompteTVA, QStringLiteral("445660"), true},
        {"pas TVA", EstCompteTVA, QStringLiteral("44"), false},
        {"produit", EstCompteProduit, QStringLiteral("706"), true},
        {"charge", EstCompteCharge, QStringLiteral("601"), true},
        {"bilan 5", EstCompteBilan, QStringLiteral("512"), true},
        {"bilan 6", EstCompteBilan, QStringLiteral("601"), false},
        {"bilan vide", EstCompteBilan, QString(), false},
        {"liste de racines",
         [](const QString& c) { return CompteDansListeRacines(c, QStringLiteral(";40;;411")); },
         QStringLiteral("4111"), true},
        {"liste sans racine vide",
         [](const QString& c) { return CompteDansListeRacines(c, QStringLiteral(";;")); },
         QStringLiteral("4111"), false},
        {"racine vide", [](const QString& c) { return CompteCommencePar(QString(), c); }, QStringLiteral("1"),
         true},
    };
    for (const Cas& c : cas)
        EXPECT_EQ(c.test(c.compte), c.attendu) << c.nom;
    // The first letter is enough to choose the root: "Client" and "F" are both accepted.
    EXPECT_EQ(RacineCompteTiers(QStringLiteral("Client")), QStringLiteral("41"));
    EXPECT_EQ(RacineCompteTiers(QStringLiteral("F")), QStringLiteral("40"));
    EXPECT_EQ(TypeCompte(QStringLiteral("CDUPONT")), u'C');
    EXPECT_EQ(TypeCompte(QStringLiteral("401")), u'G');
    // Lower-case accented vowels lose their accent, while a capital É stays and ç becomes Ç: "Été"
    // gives "ÉTE", not "ETE".
    EXPECT_EQ(MajusculeSansAccent(QStringLiteral("Été à l'île, ça ôte où ÿ")),
              QStringLiteral("ÉTE A L'ILE, ÇA OTE OU Y"));
}

TEST(ParametresCompta, CleRIB) {
    // The refusal quotes the three parts of the account, so the wrong character can be found.
    const QString refus = QStringLiteral(
        "Clé RIB : caractère non autorisé dans le numéro de compte (30003 01234 0001234567a)!");
    // The key is 97 minus the remainder by 97 of 89 x bank + 15 x branch + 3 x account. First row:
    // 2670267 + 18510 + 37037034 = 39725811, remainder 43, key 54. Letters count as digits, A as 1
    // and S as 2, which gives 75 and 72. All zeros leave remainder 0 and key 97. A missing branch
    // gives an empty key without error; a lower-case letter is refused.
    struct Cas {
        QString banque, guichet, compte, cle, erreur;
    } cas[] = {
        {QStringLiteral("30003"),
         QStringLiteral("01234"),
         QStringLiteral("00012345678"),
         QStringLiteral("54"),
         {}},
        {QStringLiteral("30003"),
         QStringLiteral("01234"),
         QStringLiteral("0001234567A"),
         QStringLiteral("75"),
         {}},
        {QStringLiteral("30003"),
         QStringLiteral("01234"),
         QStringLiteral("0001234567S"),
         QStringLiteral("72"),
         {}},
        {QStringLiteral("30003"), QStringLiteral("01234"), QStringLiteral("0001234567a"), {}, refus},
        {QStringLiteral("30003"), QString(), QStringLiteral("1"), QString(), {}},
        {QStringLiteral("0"), QStringLiteral("0"), QStringLiteral("0"), QStringLiteral("97"), {}},
    };
    for (const Cas& c : cas) {
        // Declared inside the loop: when the call throws, the key stays empty, as the refused row
        // expects.
        QString cle;
        EXPECT_EQ(messageDe([&] { cle = CleRIB(c.banque, c.guichet, c.compte); }), c.erreur)
            << c.compte.toStdString();
        EXPECT_EQ(cle, c.cle) << c.compte.toStdString();
    }
    // Three hundred digits fit no integer type; the call must raise an Exception, whatever its
    // text.
    EXPECT_FALSE(
        messageDe([] { CleRIB(QString(300, u'1'), QStringLiteral("1"), QStringLiteral("1")); }).isEmpty());
}

TEST(ParametresCompta, MontantsZones) {
    // The amount is written in cents and padded with zeros to the length. A negative amount has
    // its last digit replaced by a letter, p for 0 up to t for 4: -12.34 gives 123t and -10 gives
    // 100p. A length too short for the digits does not cut them: 12.34 on 3 positions stays 1234.
    struct Cas {
        int longueur;
        double montant;
        QString attendu;
    } cas[] = {
        {8, -12.34, QStringLiteral("0000123t")}, {8, 12.34, QStringLiteral("00001234")},
        {8, -10, QStringLiteral("0000100p")},    {8, 0, QStringLiteral("00000000")},
        {3, 12.34, QStringLiteral("1234")},      {10, 1234567.89, QStringLiteral("0123456789")},
    };
    for (const Cas& c : cas)
        EXPECT_EQ(FormaterMontantZone(c.longueur, M(c.montant)), c.attendu) << c.montant;
}

TEST_F(Compta, ParametresDuDossierEtDuCabinet) {
    // Blanks around the letter are ignored, and the unknown X gives the same mode as J.
    struct Cas {
        QString rapp;
        int mode;
    } modes[] = {{QStringLiteral(" M "), 2},
                 {QStringLiteral("C"), 0},
                 {QStringLiteral("J"), 1},
                 {QStringLiteral("X"), 1}};
    for (const Cas& c : modes) {
        parametres()[QStringLiteral("PAR_RAPP_BQ")] = c.rapp;
        EXPECT_EQ(ModeRapprochementBancaire(), c.mode) << c.rapp.toStdString();
    }
    // Without the accounting data module the firm parameters are not available.
    parametres()[QStringLiteral("PAR_ECH")] = QStringLiteral("C");
    // The value "C" hands the question to the firm, and no hook answers for the firm yet.
    EXPECT_THROW(GestionEcheances(), EGestion);
    CrochetsParametresCompta().ParametreCabinet = &parametreCabinet;
    // CAB_ECH is a boolean while the other two switches are letters; the routines have to accept
    // both forms.
    cabinet() = {{QStringLiteral("CAB_ECH"), true},
                 {QStringLiteral("CAB_AFF_DATE_EDITION"), QStringLiteral("O")},
                 {QStringLiteral("CAB_SAISIE_SUPERV"), QStringLiteral("N")},
                 {QStringLiteral("CAB_DOS_CODE"), QStringLiteral("9999")}};
    // In a three-way parameter, C means that the firm decides, and otherwise the first letter
    // counts, so "Oui" is the same as "O".
    struct TroisEtats {
        const char* nom;
        QString colonne, valeur;
        std::function<bool()> routine;
        bool attendu;
    } cas[] = {
        {"échéances du cabinet", QStringLiteral("PAR_ECH"), QStringLiteral("C"), GestionEcheances, true},
        {"échéances oui", QStringLiteral("PAR_ECH"), QStringLiteral("Oui"), GestionEcheances, true},
        {"échéances non", QStringLiteral("PAR_ECH"), QStringLiteral("N"), GestionEcheances, false},
        {"date d'édition du cabinet", QStringLiteral("PAR_AFF_DATE_EDITION"), QStringLiteral("C"),
         AfficherDateEdition, true},
        {"date d'édition non", QStringLiteral("PAR_AFF_DATE_EDITION"), QStringLiteral("N"),
         AfficherDateEdition, false},
        {"supervision du cabinet", QStringLiteral("PAR_SAISIE_SUPERV"), QStringLiteral("C"), SaisieSupervisee,
         false},
        {"supervision oui", QStringLiteral("PAR_SAISIE_SUPERV"), QStringLiteral("O"), SaisieSupervisee, true},
    };
    // Without an application the edition date is shown regardless, so the parameter would not be
    // tested.
    AppliEnCours = aCompta;
    for (const TroisEtats& c : cas) {
        parametres()[c.colonne] = c.valeur;
        EXPECT_EQ(c.routine(), c.attendu) << c.nom;
    }
    // An empty three-way value has no first letter.
    parametres()[QStringLiteral("PAR_ECH")] = QString();
    EXPECT_THROW(GestionEcheances(), Exception);
    // Payroll, or no application at all, always shows the date; without dossier the firm decides.
    AppliEnCours = aCompta | aPaie;
    // PAR_AFF_DATE_EDITION still holds "N" from the table, yet the date is shown: the payroll bit
    // wins even when combined with accounting.
    EXPECT_TRUE(AfficherDateEdition());
    AppliEnCours = aCompta;
    ouvrir(QStringLiteral("A"), QString());
    // The dossier's "N" is ignored here and the firm's "O" is used.
    EXPECT_TRUE(AfficherDateEdition());
    // The reverse case: the dossier's value was left at "O", and the firm's "N" wins.
    EXPECT_FALSE(SaisieSupervisee());
    // PAR_WS_VOVUZO_UTIL is not in the map yet, and the hook throws for an absent column, so this
    // also shows that nothing is read without a dossier.
    EXPECT_FALSE(DossierUtiliseVOVUzo());
    ouvrir(QStringLiteral("A"), QStringLiteral("0042"));
    parametres()[QStringLiteral("PAR_WS_VOVUZO_UTIL")] = QStringLiteral("X");
    EXPECT_TRUE(DossierUtiliseVOVUzo());
    EXPECT_EQ(CodeDossierCabinetParametre(), QStringLiteral("9999"));
}

TEST_F(Compta, LibellesEtComptesDuDossier) {
    // The second argument picks the label column: CPT_LIB by default, CPT_LIB1 for 1.
    EXPECT_EQ(LibelleCompte(QStringLiteral("601000")), QStringLiteral("Achats"));
    EXPECT_EQ(LibelleCompte(QStringLiteral("601000"), 1), QStringLiteral("Purchases"));
    EXPECT_EQ(LibelleCompte(QStringLiteral("607000"), 1),
              QStringLiteral("Marchandises"));                                       // empty translation
    EXPECT_EQ(LibelleCompte(QStringLiteral("411"), 1), QStringLiteral("Customers")); // collective account
    // An unknown account gives an empty label, and the quotes in the code must not make it match
    // another row.
    EXPECT_EQ(LibelleCompte(QStringLiteral("999\" OR \"1\"=\"1")), QString());

    // Collective "41" is written in capitals: the fixed labels follow.
    EXPECT_EQ(LibelleCompteCollectif(QStringLiteral("041D")), QStringLiteral("COLLECTIF CLIENTS DEBITEURS"));
    EXPECT_EQ(LibelleCompteCollectif(QStringLiteral("04111"), 1), QStringLiteral("Customers")); // "41" + "1"
    // LibelleCompte falls back on the main label when the translation is empty; this routine does
    // not.
    EXPECT_EQ(LibelleCompteCollectif(QStringLiteral("0410"), 1), QString()); // "41": no translation
    // An unknown collective is an error here, where an unknown account above only gave an empty
    // label.
    EXPECT_EQ(messageDe([] { LibelleCompteCollectif(QStringLiteral("0477")); }),
              QStringLiteral("Compte de cumul 0 \"0477\" inconnu !"));

    // Only an "O" in CPT_QTE answers yes in these cases; an account without a row answers no and
    // does not throw.
    EXPECT_TRUE(CompteGereEnQuantite(QStringLiteral("601000")));
    EXPECT_FALSE(CompteGereEnQuantite(QStringLiteral("607000")));
    EXPECT_FALSE(CompteGereEnQuantite(QStringLiteral("123")));

    // Reference roots: none (no module) accepts everything; a prefix, the previous root, the
    // assimilated account.
    EXPECT_TRUE(CompteDansRacinesReference(QStringLiteral("999"), false));
    // The roots are deliberately not in sorted order.
    CrochetsParametresCompta().RacinesReference = [] {
        return QStringList{QStringLiteral("601"), QStringLiteral("512"), QStringLiteral("6071")};
    };
    // 607000 does not begin with 6071, so it is refused by itself; with assimile set, its
    // CPT_ASSIMILE value 601 is compared and accepted. In sorted order 100 comes before the first
    // root and 999 after the last, the two ends of a search for the previous root. CDUPONT is a
    // third-party account and is accepted without a matching root.
    struct Cas {
        QString compte;
        bool assimile, attendu;
    } cas[] = {
        {QStringLiteral("601000"), false, true},
        {QStringLiteral("6071"), false, true},
        {QStringLiteral("607000"), false, false},
        {QStringLiteral("607000"), true, true}, // assimilated to 601
        {QStringLiteral("999"), false, false},
        {QStringLiteral("100"), false, false},
        {QStringLiteral("CDUPONT"), false, true},
    };
    for (const Cas& c : cas)
        EXPECT_EQ(CompteDansRacinesReference(c.compte, c.assimile), c.attendu) << c.compte.toStdString();
}

TEST_F(Compta, LecturesEtEcrituresDeLaBase) {
    QChar monnaie;
    int mois = 0, annee = 0;
    PeriodeLigneEcriture(70, monnaie, mois, annee);
    EXPECT_EQ(monnaie, u'E');
    EXPECT_EQ(mois, 3);
    EXPECT_EQ(annee, 2024);
    EXPECT_EQ(messageDe([&] { PeriodeLigneEcriture(71, monnaie, mois, annee); }),
              QStringLiteral("Ligne d'écriture 71 non trouvée !"));

    // Debits minus credits, so a profit is negative: 1000.50 - 1500.25 = -499.75. The 99999 of the
    // bank account must not appear in it.
    EXPECT_EQ(ResultatExercice(false), M(1000.5 - 1500.25));
    // The review date lies within the financial year set in the context below.
    parametres()[QStringLiteral("PAR_REV_DATE")] = DateEnJour(QDate(2024, 6, 30));
    ContexteGestion().EnregDossier.DOS_DEB_EX0 = DateEnJour(QDate(2024, 1, 1));
    ContexteGestion().EnregDossier.DOS_FIN_EX0 = DateEnJour(QDate(2024, 12, 31));
    EXPECT_EQ(ResultatExercice(true), M(900 - 1200)); // review situation: the "_REV" columns
    // The module's up-to-date result is used; a computed one is handed to it.
    static QList<QPair<bool, Monnaie>> memorises;
    // The list is static so that the lambda can use it without a capture; it keeps its content
    // between runs in one process, hence the clear.
    memorises.clear();
    CrochetsParametresCompta().MemoriserResultat = [](bool rev, Monnaie r) {
        memorises << qMakePair(rev, r);
    };
    EXPECT_EQ(ResultatExercice(true), M(-300));
    EXPECT_EQ(memorises, (QList<QPair<bool, Monnaie>>{{true, M(-300)}}));
    // Writes 7 in both cases but reports it as valid only outside the review. The caller must look
    // at the returned flag: with rev true the 7 is dropped and -300 is computed again.
    CrochetsParametresCompta().ResultatAJour = [](bool rev, Monnaie& r) {
        r = M(7);
        return !rev;
    };
    EXPECT_EQ(ResultatExercice(false), M(7));
    EXPECT_EQ(ResultatExercice(true), M(-300));

    EXPECT_FALSE(BudgetSaisi());
    // The entry with reference SIMU_1 is what makes this true, while the budget table has no row.
    EXPECT_TRUE(EcrituresSimulationPresentes());

    // The quotes belong to the section code, so no row matches and both remain.
    SupprimerSectionAnaRev(QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C\" OR \"1\"=\"1"));
    EXPECT_EQ(lignes(QStringLiteral("SELECT * FROM SECTION_ANA_REV")), 2);
    SupprimerSectionAnaRev(QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C"));
    // All three levels are compared: A/B/D shares the first two and must survive.
    EXPECT_EQ(lignes(QStringLiteral("SELECT * FROM SECTION_ANA_REV")), 1);

    // " R1 " and "R1" are one missing grouping; R2 exists already.
    CompleterRegroupements(QStringLiteral("DB_D_COMPTA"));
    // Sorted by code so that the comparison does not depend on the order of insertion. The empty
    // grouping of 706000 must not create a row, and the existing label of R2 is kept.
    auto q =
        CreerObjetRequete(QStringLiteral("DB_D_COMPTA"),
                          QStringLiteral("SELECT REG_CODE, REG_LIBELLE FROM REGROUPEMENT ORDER BY REG_CODE"));
    QStringList vus;
    for (q->First(); !q->Eof(); q->Next())
        vus << q->Fields(0)->AsString() + u'|' + q->Fields(1)->AsString();
    EXPECT_EQ(vus, (QStringList{QStringLiteral("R1|Regroupement R1"), QStringLiteral("R2|Trésorerie")}));

    // The number of records to synchronise comes from another base, so the routine refuses instead
    // of answering zero.
    EXPECT_THROW(NombreSynchroEnreg(QStringLiteral("F")), EGestion); // no web base without the module
}

TEST_F(Compta, CodeGedForceParLeDossier) {
    // Has to come before the first question: CodeDossierGed relies on the routines installed here.
    InstallerParametresCompta();
    EXPECT_EQ(CodeDossierGed(), QStringLiteral("A0042")); // DOS_FORCER_CAB_CODE "O"
    ouvrir(QStringLiteral("A"), QStringLiteral("0043"));  // "C": the configuration's choice
    EXPECT_EQ(CodeDossierGed(), QStringLiteral("0043"));
    // The same dossier 0043 now gets its firm code in front, so the hook alone made the
    // difference.
    CrochetsParametresCompta().ConfigurationForcerCodeCabinetGed = [] { return true; };
    EXPECT_EQ(CodeDossierGed(), QStringLiteral("A0043"));
    ouvrir(QStringLiteral("A"), QStringLiteral("0044"));
    // DOS_FORCER_CAB_CODE is "N" here and overrides the configuration, which still says yes.
    EXPECT_EQ(CodeDossierGed(), QStringLiteral("0044"));
    // A non-empty ADR_CODE replaces the whole code, firm and dossier together.
    ContexteGestion().EnregDossier.ADR_CODE = QStringLiteral("CENTRAL");
    EXPECT_EQ(CodeDossierGed(), QStringLiteral("CENTRAL"));

    // An empty firm code is answered with false, while an unknown dossier is an error.
    EXPECT_FALSE(ForcerCodeCabinetGed(QString(), QStringLiteral("0042")));
    EXPECT_EQ(messageDe([] { ForcerCodeCabinetGed(QStringLiteral("A"), QStringLiteral("0099")); }),
              QStringLiteral("Code cabinet ou code dossier incorrect(s) !"));
}

TEST_F(Compta, MotDePasseJamaisEnClairEtRepBase) {
    const QString cle = QStringLiteral("Software\\ZuvOrdane");
    // The setting belongs to the user running the tests, so its value is kept here and written
    // back at the end of the loop.
    const QString ancien = LireRegistreIni(HKEY_CURRENT_USER, cle, QStringLiteral("MDPCrypt"));
    QString p;
    // Both settings are tried, since the form of the argument depends on MDPCrypt. In neither may
    // the password appear as typed, whatever the case of its letters.
    for (const QString& mdpCrypt : {QStringLiteral("0"), QStringLiteral("1")}) {
        ASSERT_TRUE(EcrireRegistreIni(HKEY_CURRENT_USER, cle, QStringLiteral("MDPCrypt"), mdpCrypt));
        ParametreMotDePasse(QStringLiteral("Secret42"), p);
        EXPECT_EQ(p, ArgumentMotDePasse(QStringLiteral("Secret42"), mdpCrypt == u"1"));
        EXPECT_FALSE(p.contains(QStringLiteral("Secret42"), Qt::CaseInsensitive));
    }
    EcrireRegistreIni(HKEY_CURRENT_USER, cle, QStringLiteral("MDPCrypt"), ancien);

    // Replaces the real command line of the test program, so that the parameter is certainly
    // absent at first.
    CollecterLigneDeCommande({QStringLiteral("prog")});
    EXPECT_EQ(ParametreRepBase(), QString());
    AjouterParametre(QStringLiteral("/REPBASE=/srv/ba\"se"));
    // The result starts with a blank and puts its own quotes around the path, so the quote inside
    // the value is dropped.
    EXPECT_EQ(ParametreRepBase(), QStringLiteral(" /REPBASE=\"/srv/base\""));
    // The command line is process-wide; the added parameter must not reach later tests.
    CollecterLigneDeCommande({QStringLiteral("prog")});
}

TEST_F(Compta, CommunsRepliques) {
    EXPECT_FALSE(EstCommunReplique());
    // The source base sits two levels above the replica directory: origine for the file,
    // origine/Replicas/RCommun for RepCommun.
    const QString source = dossier.fichier(QStringLiteral("origine/c_commun.mdb"));
    QDir().mkpath(dossier.fichier(QStringLiteral("origine/Replicas/RCommun")));
    // Closed at once, since the routines under test open the source file themselves.
    test::creerBaseFamille(QStringLiteral("C_COMMUN"), source).fermer();
    RepCommun = dossier.fichier(QStringLiteral("origine/Replicas/RCommun"));
    EXPECT_TRUE(EstCommunReplique());
    AdrSrvDonnees = QStringLiteral("serveur"); // commons on a server: no replica
    EXPECT_FALSE(EstCommunReplique());
    AdrSrvDonnees.clear();

    const QString sql = QStringLiteral("INSERT INTO LANGUES (LAN_CONTEXTE) VALUES (\"X\")");
    // By default the statement runs on the replica and on the source; with true it runs on the
    // source only. The replica goes from its one fixture row to 2, and the source from none to 2.
    ExecuterSQLCommunEtOrigine(QStringLiteral("DB_C_COMMUN"), sql);
    ExecuterSQLCommunEtOrigine(QStringLiteral("DB_C_COMMUN"), sql, true);
    // Another base than the commons is accepted by the same routine; BUDGET is a table of the
    // dossier base.
    ExecuterSQLCommunEtOrigine(QStringLiteral("DB_D_COMPTA"), QStringLiteral("DELETE * FROM BUDGET"));
    EXPECT_EQ(CreerObjetRequete(QStringLiteral("DB_C_COMMUN"), QStringLiteral("SELECT * FROM LANGUES"))
                  ->RecordCount(),
              2);
    // Opened directly on the file, so the count does not pass through the routine being checked.
    TJetStore s(source);
    EXPECT_EQ(s.requete(QStringLiteral("SELECT * FROM LANGUES")).lignes.size(), 2u);

    // No source base: refused, nothing is created.
    QFile::remove(source);
    // The missing source must raise an error; a new empty base in its place would hide the loss.
    EXPECT_THROW(ExecuterSQLCommunEtOrigine(QStringLiteral("DB_C_COMMUN"), sql, true), EGestion);
    EXPECT_FALSE(QFileInfo::exists(dossier.fichier(QStringLiteral("origine/C_COMMUN.MDB"))));
}

// On the review bases as the firm has them (their VAT roots).
TEST_F(Compta, TextesDeRevision) {
    // The first letter of the family goes into the text, D or C, so the result tells which base it
    // was read from.
    for (const char* famille : {"D_REVISION", "C_REVISION"}) {
        TJetStore s = test::creerBaseFamille(
            QLatin1String(famille), dossier.fichier(QLatin1String(famille) + QStringLiteral(".MDB")));
        // The text is bound as a parameter because it ends with a NUL character.
        s.executer(QStringLiteral("INSERT INTO PARAM_TVA (TP_RAC_TTC, TP_RAC_INV6) VALUES (?, \"\")"),
                   QVariantList{
                       QVariant(QString::fromLatin1(famille).left(1) + QStringLiteral(" 411 ") + QChar(0))});
    }
    auto dRev = base(QStringLiteral("DB_D_REVISION"), QStringLiteral("D_REVISION.MDB"));
    auto cRev = base(QStringLiteral("DB_C_REVISION"), QStringLiteral("C_REVISION.MDB"));
    // The dossier's text, trimmed and without its final NUL; an empty one gives the firm's.
    const QString table = QStringLiteral("PARAM_TVA");
    // The stored text is "D 411" between blanks, then NUL. The NUL has to go first: while it is
    // last, the blank before it is not at the end and would survive the trim.
    EXPECT_EQ(LireTexteRevision(table, QStringLiteral("TP_RAC_TTC")), QStringLiteral("D 411"));
    // Empty in both bases, so the firm's text is empty too and no error is raised.
    EXPECT_EQ(LireTexteRevision(table, QStringLiteral("TP_RAC_INV6")), QString());
    // A temporary store, gone at the end of the statement and so before the next read. Here the
    // dossier has no row at all, and the firm's text must still be found.
    TJetStore(dossier.fichier(QStringLiteral("D_REVISION.MDB")))
        .executer(QStringLiteral("DELETE * FROM PARAM_TVA"));
    EXPECT_EQ(LireTexteRevision(table, QStringLiteral("TP_RAC_TTC")), QStringLiteral("C 411"));
}
