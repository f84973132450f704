// The VAT split of the bank statement recovery without any base: the amounts, whether a line may
// be split, and what the split of one line writes and reports.
#include "FixtureRecupBanque.h"
#include "accounting/entries/web/U_RecupCptZuvBanque.h"
#include "foundation/texte/U_UtilsDiversTexte.h"
#include "foundation/texte/U_ZuvType.h"

#include <gtest/gtest.h>
#include <vector>

namespace {

// One amount to split: the gross amount and the rate in percent, then the net and the tax
// expected. All are decimal text; the expected ones must be spelled as MontantEnTexteSQL writes
// them, with a point and without trailing zeros ("100", "5.5", "0").
struct CasMontant {
    const char* montant;
    const char* taux;
    // The net is the amount divided by 1 + rate / 100, rounded to the cent: 100 at 20 % gives
    // 83.333..., so 83.33.
    const char* ht;
    // The tax is what the rounded net leaves of the amount: 100 - 83.33 = 16.67.
    const char* tva;
};

class MontantTVA : public ::testing::TestWithParam<CasMontant> {};

TEST_P(MontantTVA, TheNetIsRoundedAndTheTaxIsTheRest) {
    const CasMontant& c = GetParam();
    // The amount is kept as a Monnaie, since the sum check at the end compares it directly and not
    // as text.
    const Monnaie montant = test::euros(c.montant);
    const TVentilationTVA v = VentilerMontantTVA(montant, test::euros(c.taux));
    EXPECT_EQ(MontantEnTexteSQL(v.HT), QLatin1String(c.ht));
    EXPECT_EQ(MontantEnTexteSQL(v.TVA), QLatin1String(c.tva));
    // The two parts must give back the amount to the cent, otherwise the assigned rows would no
    // longer balance the bank line.
    EXPECT_EQ(v.HT + v.TVA, montant);
}

INSTANTIATE_TEST_SUITE_P(
    Cas, MontantTVA,
    ::testing::Values(CasMontant{"120", "20", "100", "20"}, CasMontant{"100", "20", "83.33", "16.67"},
                      CasMontant{"10.01", "5.5", "9.49", "0.52"}, CasMontant{"99.99", "5.5", "94.78", "5.21"},
                      CasMontant{"0.01", "20", "0.01", "0"}, CasMontant{"1000", "0", "1000", "0"}));

// The accounts are those of the rows entered for one bank line. A single account must be one that
// can carry VAT: 607, 2154 and 4887 pass, the bank account 512 does not. With several, a row on an
// account beginning with 445 forbids the split, because the VAT has then been entered by hand:
// 60700000 with 44566000 stays as entered.
TEST(VentilationAutorisee, OneRowOnAnExpenseIncomeOrAssetAccountSeveralWithoutVATAccount) {
    // The limits of the rule: "445" alone is already a VAT account while "44" is not, an empty
    // account does not prevent the split, and several rows that are all on C or F accounts are
    // refused.
    const struct {
        QStringList comptes;
        bool attendu;
    } cas[] = {{{QStringLiteral("60700000")}, true},
               {{QStringLiteral("21540000")}, true},
               {{QStringLiteral("48870000")}, true},
               {{QStringLiteral("51200000")}, false},
               {{QStringLiteral("60700000"), QStringLiteral("70700000")}, true},
               {{QStringLiteral("60700000"), QStringLiteral("44566000")}, false},
               {{QStringLiteral("60700000"), QStringLiteral("445")}, false},
               {{QString(), QStringLiteral("60700000"), QStringLiteral("44")}, true},
               {{QStringLiteral("C000001"), QStringLiteral("F000123")}, false}};
    // The cases share one test, so the accounts are added to the message to tell which one failed;
    // EXPECT lets the following ones run.
    for (const auto& c : cas)
        EXPECT_EQ(VentilationTVAAutorisee(c.comptes), c.attendu) << c.comptes.join(u',').toStdString();
}

// One line of VentilerTVA: the record (order 4, label "Achat", bank amounts as assigned), the
// VAT code of its account and what the code reads; the writes as "<maj|ins> <nature> <account>
// #<order> <debit>/<credit> -> <assigned debit>/<assigned credit>", and the report line, where
// "%m" stands for the balance.
struct CasVentilation {
    // Becomes the name of the test through the generator at the end of the table, so it must be
    // unique and made of letters, digits or underscores only.
    const char* nom;
    const char* compte;
    // An empty code and "NON_AFFECTE" both leave the line whole without reading the code, but only
    // the empty one is reported.
    const char* code;
    // Debit and credit are set on the bank amounts and on the assigned amounts alike; the cases
    // fill one side at most.
    const char* debit;
    const char* credit;
    // The VAT accounts the reader answers. "ONI" leaves the line whole without a report, whereas
    // an empty account leaves it whole and reports it, provided it is the account the line needs.
    const char* deductible;
    const char* collectee;
    // False rewrites the existing bank line, true adds a row that belongs to a split entered on
    // the web. It decides the nature the record starts with, and whether the bank amounts survive
    // a split: they stay on a rewritten line and become 0/0 on an added row.
    bool insertion;
    // In the order of writing: the net row then its VAT row when the line is split, a single row
    // otherwise.
    std::vector<const char*> ecritures;
    // Empty when nothing must be reported.
    const char* erreur;
    bool lu; // the code's accounts and rate were read
};

// The code "1" is part of the text, so only cases with that code can expect it. "%c" stands for
// the account of the line.
const char* const kSansCompteTVA =
    "Le compte de TVA pour le code \"1\" n'est pas renseigné. Impossible de ventiler "
    "automatiquement la ligne \"Achat\" (solde: %m) avec le compte \"%c\".";
const char* const kSansCode =
    "Le compte \"%c\" pour la ligne \"Achat\" avec un solde de %m n'a pas de code de TVA associé.";

class VentilationLigne : public ::testing::TestWithParam<CasVentilation> {};

TEST_P(VentilationLigne, WritesAndReport) {
    const CasVentilation& c = GetParam();
    TEnregZuvBanqueLigne e;
    // A start other than zero shows that the VAT row takes the next order, 5.
    e.Ordre = 4;
    e.Compte = QLatin1String(c.compte);
    e.Libelle = QStringLiteral("Achat");
    e.Debit = e.DebitM = test::euros(c.debit);
    e.Credit = e.CreditM = test::euros(c.credit);
    e.DateM = test::jourCompta(2025, 1, 5);
    // A rewritten line starts as "O" and becomes "M" once split; an added row is "A" and stays so.
    e.Nature = c.insertion ? u'A' : u'O';
    bool lu = false;
    // Stands in for the reading of the VAT code in the base. It records that it was called and
    // checks that it is asked for the code of the case at the assigned date of the line. The rate
    // is 20 in every case, so 120 gives 100 and 20.
    const TLecteurInfosTVA lire = [&](const QString& code, double date) {
        lu = true;
        EXPECT_EQ(code, QLatin1String(c.code));
        EXPECT_EQ(date, test::jourCompta(2025, 1, 5));
        return TInfosCodeTVA{QString::fromLatin1(c.deductible), QString::fromLatin1(c.collectee),
                             test::euros("20")};
    };

    // The record is also an output: its order moves on with the rows written, as checked below.
    const TResultatVentilation r = VentilerTVA(e, c.insertion, QLatin1String(c.code), lire);

    QStringList ecritures;
    // Each write becomes one line of text, so that a mismatch shows the whole row. The VAT row of
    // a debit of 120 reads "ins A 44566000 #5 0/0 -> 20/0".
    for (const TEcritureZuvBanque& w : r.Ecritures)
        ecritures << QStringLiteral("%1 %2 %3 #%4 %5/%6 -> %7/%8")
                         .arg(w.Insertion ? QStringLiteral("ins") : QStringLiteral("maj"),
                              QString(w.Enreg.Nature), w.Enreg.Compte)
                         .arg(w.Enreg.Ordre)
                         .arg(MontantEnTexteSQL(w.Enreg.Debit), MontantEnTexteSQL(w.Enreg.Credit),
                              MontantEnTexteSQL(w.Enreg.DebitM), MontantEnTexteSQL(w.Enreg.CreditM));
    QStringList attendues;
    for (const char* a : c.ecritures)
        attendues << QString::fromUtf8(a);
    // Comparing the lists checks the number and the order of the writes as well as their content.
    EXPECT_EQ(ecritures, attendues);
    // Debit less credit, so a credit line is reported with a negative balance: -50 for a credit of
    // 50. It is taken from the case because the split may change the amounts of the record.
    const QString solde = Formater(QStringLiteral("%m"), {test::euros(c.debit) - test::euros(c.credit)});
    EXPECT_EQ(r.Erreur, QString::fromUtf8(c.erreur)
                            .replace(QStringLiteral("%m"), solde)
                            .replace(QStringLiteral("%c"), e.Compte));
    // The reader must stay unused when the code is empty or "NON_AFFECTE", or when the account has
    // a single character. A line without amount still reads the code, although nothing is split.
    EXPECT_EQ(lu, c.lu);
    // The record's order is the last one written, for the rows that follow.
    ASSERT_FALSE(r.Ecritures.isEmpty());
    // 5 after a split and 4 otherwise. A wrong value would give the next row of the group an order
    // already taken.
    EXPECT_EQ(e.Ordre, r.Ecritures.last().Enreg.Ordre);
    // Every write keeps the label and date of the line.
    for (const TEcritureZuvBanque& w : r.Ecritures)
        EXPECT_EQ(w.Enreg.Libelle + u' ' + QString::number(w.Enreg.DateM),
                  QStringLiteral("Achat ") + QString::number(e.DateM));
}

// The first cases fix which VAT account is used. A 7 account takes the collected one on either
// side, and a 2 account at credit still takes the deductible one. A 4886 account depends on the
// side: deductible at debit, collected at credit. The VAT amount goes on the same side as the net.
// The later cases are the reasons to leave a line whole, as a rewritten line or as an added row,
// with the report each one gives.
INSTANTIATE_TEST_SUITE_P(
    Cas, VentilationLigne,
    ::testing::Values(CasVentilation{"ChargeAuDebit",
                                     "60700000",
                                     "1",
                                     "120",
                                     "0",
                                     "44566000",
                                     "44571000",
                                     false,
                                     {"maj M 60700000 #4 120/0 -> 100/0", "ins A 44566000 #5 0/0 -> 20/0"},
                                     "",
                                     true},
                      CasVentilation{"ProduitAuDebitTVACollectee",
                                     "70700000",
                                     "1",
                                     "120",
                                     "0",
                                     "44566000",
                                     "44571000",
                                     false,
                                     {"maj M 70700000 #4 120/0 -> 100/0", "ins A 44571000 #5 0/0 -> 20/0"},
                                     "",
                                     true},
                      CasVentilation{"ProduitAuCredit",
                                     "70700000",
                                     "1",
                                     "0",
                                     "120",
                                     "44566000",
                                     "44571000",
                                     false,
                                     {"maj M 70700000 #4 0/120 -> 0/100", "ins A 44571000 #5 0/0 -> 0/20"},
                                     "",
                                     true},
                      CasVentilation{"ImmobilisationAuCreditTVADeductible",
                                     "21540000",
                                     "1",
                                     "0",
                                     "120",
                                     "44566000",
                                     "44571000",
                                     false,
                                     {"maj M 21540000 #4 0/120 -> 0/100", "ins A 44566000 #5 0/0 -> 0/20"},
                                     "",
                                     true},
                      CasVentilation{"AutreCompteAuDebitTVADeductible",
                                     "48860000",
                                     "1",
                                     "120",
                                     "0",
                                     "44566000",
                                     "44571000",
                                     false,
                                     {"maj M 48860000 #4 120/0 -> 100/0", "ins A 44566000 #5 0/0 -> 20/0"},
                                     "",
                                     true},
                      CasVentilation{"AutreCompteAuCreditTVACollectee",
                                     "48860000",
                                     "1",
                                     "0",
                                     "120",
                                     "44566000",
                                     "44571000",
                                     false,
                                     {"maj M 48860000 #4 0/120 -> 0/100", "ins A 44571000 #5 0/0 -> 0/20"},
                                     "",
                                     true},
                      CasVentilation{"LigneDUneVentilation",
                                     "60700000",
                                     "1",
                                     "100",
                                     "0",
                                     "44566000",
                                     "44571000",
                                     true,
                                     {"ins A 60700000 #4 0/0 -> 83.33/0", "ins A 44566000 #5 0/0 -> 16.67/0"},
                                     "",
                                     true},
                      CasVentilation{"CompteONI",
                                     "60700000",
                                     "1",
                                     "120",
                                     "0",
                                     "ONI",
                                     "44571000",
                                     false,
                                     {"maj O 60700000 #4 120/0 -> 120/0"},
                                     "",
                                     true},
                      CasVentilation{"CompteTVAVide",
                                     "60700000",
                                     "1",
                                     "120",
                                     "0",
                                     "",
                                     "44571000",
                                     false,
                                     {"maj O 60700000 #4 120/0 -> 120/0"},
                                     kSansCompteTVA,
                                     true},
                      CasVentilation{"CompteTVAVideAuCreditDUneVentilation",
                                     "70700000",
                                     "1",
                                     "0",
                                     "50",
                                     "44566000",
                                     "",
                                     true,
                                     {"ins A 70700000 #4 0/50 -> 0/50"},
                                     kSansCompteTVA,
                                     true},
                      CasVentilation{"SansCodeTVA",
                                     "60700000",
                                     "",
                                     "120",
                                     "0",
                                     "",
                                     "",
                                     false,
                                     {"maj O 60700000 #4 120/0 -> 120/0"},
                                     kSansCode,
                                     false},
                      CasVentilation{"SansCodeTVADUneVentilation",
                                     "60700000",
                                     "",
                                     "30",
                                     "0",
                                     "",
                                     "",
                                     true,
                                     {"ins A 60700000 #4 30/0 -> 30/0"},
                                     kSansCode,
                                     false},
                      CasVentilation{"CodeNonAffecte",
                                     "60700000",
                                     "NON_AFFECTE",
                                     "120",
                                     "0",
                                     "",
                                     "",
                                     false,
                                     {"maj O 60700000 #4 120/0 -> 120/0"},
                                     "",
                                     false},
                      CasVentilation{"CompteDUnCaractere",
                                     "6",
                                     "1",
                                     "120",
                                     "0",
                                     "44566000",
                                     "44571000",
                                     false,
                                     {"maj O 6 #4 120/0 -> 120/0"},
                                     "",
                                     false},
                      CasVentilation{"SansMontant",
                                     "60700000",
                                     "1",
                                     "0",
                                     "0",
                                     "",
                                     "",
                                     false,
                                     {"maj O 60700000 #4 0/0 -> 0/0"},
                                     "",
                                     true}),
    [](const ::testing::TestParamInfo<CasVentilation>& i) { return std::string(i.param.nom); });

} // namespace
