// The live fields of the sheets: values and their formatting, calculations with their cache and
// operands, dynamic calculations, system fields, the cents display, and rubrics merged from (and
// written back to) a memory dataset, a Jet-store table and a table of the private MariaDB server.
#include "data/U_AccesMoteur.h"
#include "data/U_EnregistrementDonnees.h"
#include "data/U_ZuvDataBase.h"
#include "data/U_ZuvTable.h"
#include "editions/cde/U_BandesCDE.h"
#include "editions/cde/U_CalculCDE.h"
#include "foundation/monnaie/U_UtilsDiversFormat.h"
#include "foundation/noyau/U_JournalErreurs.h"
#include "foundation/texte/U_UtilsDiversTexte.h"
#include "platform/CodePages.h"
#include "platform/DateJour.h"
#include "platform/Formats.h"
#include "platform/dataset/TMemDataSet.h"
#include "platform/jet/JetStore.h"
#include "tests/support/Dossiers.h"
#include "tests/support/Serveur.h"

#include <QtCore/QCoreApplication>
#include <gtest/gtest.h>
#include <memory>

namespace {

using test::DossierTemporaire;

// Shared ground for the tests below: a temporary folder that receives the error log, and one
// component list in which formulas look up their bracketed operands. Tests add fields through the
// helpers, run a calculation, then check the text, the caption and the log lines.
class Calcul : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(InitialiserFichierErreurs(dossier.chemin(), QStringLiteral("calcul.rpt"), true));
    }
    void TearDown() override {
        // Fields made by ajouter are raw pointers held by the list, so this is where those still
        // listed at the end of a test are released, while the log is still open.
        liste.DetruireComposants();
        FermerFichierErreurs();
    }
    // Reads the log back from disk and keeps the lines about operands, circular calculations and
    // rubrics, so other entries cannot upset the counts. The bytes are converted from the ANSI
    // code page first, otherwise the accented "Opérande" would not match.
    QStringList lignesJournal() const {
        QStringList r;
        for (const QString& l :
             AnsiVersUnicode(test::lireFichier(NomFichierErreurs())).split(QStringLiteral("\r\n")))
            if (l.contains(QStringLiteral("Opérande")) || l.contains(QStringLiteral("circulaire")) ||
                l.contains(QStringLiteral("rubrique")))
                r << l.mid(20); // without the date and time
        return r;
    }
    // The code is set before the field joins the list. The list keeps the pointer, so a caller
    // that wants the field gone earlier takes it out with Supprime and deletes it itself.
    template <class T> T* ajouter(const QString& code) {
        auto* c = new T;
        c->SetCode(code);
        liste.Ajoute(c);
        return c;
    }
    // ListeComposants has to point at the shared list for [CODE] operands to be resolved. The rule
    // is only stored here; nothing is computed until Calculer or Evaluer is called.
    TCCalcul* calcul(const QString& code, const QString& regle, TTypeCalcul type = tcAucun) {
        auto* c = ajouter<TCCalcul>(code);
        c->SetRegle(regle);
        c->TypeCalcul = type;
        c->ListeComposants = &liste;
        return c;
    }
    // Adds an operand with a fixed value. The text is not checked when set, which lets tests plant
    // an empty string, "#DPZ" or "abc" and see how a formula reacts.
    TCDyna* valeur(const QString& code, const QString& texte) {
        auto* c = ajouter<TCDyna>(code);
        c->SetEnChaine(texte);
        return c;
    }

    DossierTemporaire dossier;
    TListeComposants liste;
};

TEST_F(Calcul, ValeursDUnChamp) {
    TCDyna d;
    EXPECT_EQ(d.Code, QStringLiteral("AUCUN_CODE"));
    EXPECT_EQ(d.Caption, QStringLiteral("[AUCUN_CODE]"));
    EXPECT_EQ(d.EnChaine(), QStringLiteral("0"));
    EXPECT_EQ(d.TypeChamp, tcNumerique);
    d.SetCode(QString(130, u'C'));
    // A code is cut to 128 characters without an error: 130 go in, 128 remain.
    EXPECT_EQ(d.Code.size(), 128);

    // The decimal value is turned into text with a comma and 15 significant digits, so 1/3 becomes
    // 0,333333333333333.
    d.SetEnDecimal(1.0 / 3);
    EXPECT_EQ(d.EnChaine(), QStringLiteral("0,333333333333333"));
    d.SetEnDecimal(-1234.5);
    EXPECT_EQ(d.EnDecimal(), -1234.5);
    d.TypeChamp = tcMonnetaire;
    // SetEnChaine refreshes Caption using the type in force at that moment, so TypeChamp has to be
    // set before the value.
    d.SetEnChaine(QStringLiteral("1234,5"));
    EXPECT_EQ(d.Caption, FormaterValeur(QStringLiteral("1234,5"), tcMonnetaire));
    d.TypeChamp = tcPersonnalise;
    d.FormatPerso = QStringLiteral("0.00");
    // The expected text comes from the formatter itself, called with the value and its format
    // joined by a semicolon. If that call throws, "#VALEUR" stays as the expectation, because the
    // field shows this marker where the formatter would raise an error.
    QString personnalise = QStringLiteral("#VALEUR");
    try {
        personnalise = FormaterValeur(QStringLiteral("1234,5;0.00"), tcPersonnalise);
    } catch (const std::exception&) {
    }
    EXPECT_EQ(d.EnChaineFormatee(), personnalise);
    d.TypeChamp = tcAlphaNum;
    d.SetEnChaine(QStringLiteral("texte"));
    EXPECT_EQ(d.Caption, QStringLiteral("texte"));
    // Only the type changes, the text stays "texte". Formatting then answers with the "#VALEUR"
    // marker, while the numeric read throws, so callers of EnDecimal must be ready for an
    // exception.
    d.TypeChamp = tcMonnetaire;
    EXPECT_EQ(d.EnChaineFormatee(), QStringLiteral("#VALEUR"));
    EXPECT_THROW(d.EnDecimal(), EConvertError);
    // Read directly, an empty field is a conversion error and not zero. It counts as 0 only as an
    // operand of a formula, as OperandesEtErreurs shows.
    d.SetEnChaine(QString());
    EXPECT_THROW(d.EnDecimal(), EConvertError);
    // "#DPZ" is the stored trace of a division by zero. Reading it as a number raises the
    // evaluator's own error category again instead of a conversion error, so the cause is not
    // lost.
    d.SetEnChaine(QStringLiteral("#DPZ"));
    try {
        d.EnDecimal();
        ADD_FAILURE() << "#DPZ read as a number";
    } catch (const EEvaluateur& e) {
        EXPECT_EQ(e.Categorie(), TCategorieEvaluateur::DivisionParZero);
        EXPECT_EQ(e.Message(), QStringLiteral("Divisé par zéro !"));
    }
}

// With B=3 and the event giving 2, A is 3*2=6 and TOTAL is 6+3*2=12. The formula of TOTAL names
// its operands in lower case, yet they match the codes A and B, and the event receives the name as
// FACTEUR.
TEST_F(Calcul, ChaineCalculeeUneFoisPuisEnCache) {
    valeur(QStringLiteral("B"), QStringLiteral("3"));
    int lectures = 0;
    TCCalcul* total = calcul(QStringLiteral("TOTAL"), QStringLiteral("[a] + [b] * facteur"));
    TCCalcul* a = calcul(QStringLiteral("A"), QStringLiteral("[B]*FACTEUR"));
    for (TCCalcul* c : {total, a})
        c->SurRefNonTrouvee = [&](const QString& operande) {
            EXPECT_EQ(operande, QStringLiteral("FACTEUR"));
            ++lectures;
            return 2.0;
        };
    total->Calculer(false);
    EXPECT_EQ(a->EnChaine(), QStringLiteral("6")); // computed first, although listed after
    EXPECT_EQ(total->EnChaine(), QStringLiteral("12"));
    EXPECT_EQ(lectures, 2);
    // The cache answers until the results are invalidated.
    liste.Champ(QStringLiteral("B"))->SetEnChaine(QStringLiteral("10"));
    // B is now 10, but changing an operand does not invalidate the results that depend on it. Both
    // Calculer(false) and Evaluer still give the old values.
    total->Calculer(false);
    a->Evaluer();
    EXPECT_EQ(total->EnChaine(), QStringLiteral("12"));
    EXPECT_EQ(a->EnChaine(), QStringLiteral("6"));
    EXPECT_EQ(lectures, 2);
    // Drops the cached results of the whole list, so A becomes 10*2=20 and TOTAL 20+10*2=40, with
    // two more reads of FACTEUR.
    liste.InvaliderChampsdeCalcul();
    total->Calculer(false);
    EXPECT_EQ(total->EnChaine(), QStringLiteral("40"));
    EXPECT_EQ(lectures, 4);
    // A cached value is kept to four decimals (the evaluator gives six).
    TCCalcul* tiers = calcul(QStringLiteral("TIERS"), QStringLiteral("1/3"));
    tiers->Calculer(false);
    EXPECT_EQ(tiers->EnChaine(), QStringLiteral("0,333333"));
    // The first call returned the fresh result; this second one is answered from the cache, hence
    // the shorter text for an unchanged formula.
    tiers->Calculer(false);
    EXPECT_EQ(tiers->EnChaine(), QStringLiteral("0,3333"));
}

// A sum or a difference accumulates over successive calculations, but only when a new calculation
// is forced. With B=5 and three calls, forcing gives 5+5+5=15 or -5-5-5=-15; without it the first
// result, 5 or -5, stands. A plain calculation is replaced each time and stays at 5.
TEST_F(Calcul, SommeEtDifferenceForceesOuNon) {
    valeur(QStringLiteral("B"), QStringLiteral("5"));
    const struct {
        TTypeCalcul type;
        bool forcer;
        const char* attendu;
    } cas[] = {
        {tcSomme, false, "5"},       {tcSomme, true, "15"}, {tcDifference, false, "-5"},
        {tcDifference, true, "-15"}, {tcAucun, true, "5"},
    };
    for (const auto& c : cas) {
        TCCalcul* t = calcul(QStringLiteral("T"), QStringLiteral("[B]"), c.type);
        int appels = 0;
        // The event fires on each of the three calls, even when the cache supplies the result, so
        // a handler must not take it as a sign that the value was recomputed.
        t->SurCalculer = [&](TCChampDynamique* champ) {
            EXPECT_EQ(champ, t);
            ++appels;
        };
        for (int i = 0; i < 3; ++i)
            t->Calculer(c.forcer);
        EXPECT_EQ(t->EnChaine(), QString::fromUtf8(c.attendu)) << int(c.type) << c.forcer;
        EXPECT_EQ(appels, 3);
        // Supprime hands the field back without freeing it, hence the delete. The next case can
        // then add its own T without two fields sharing the code.
        delete liste.Supprime(liste.RechercherComposant(t));
    }
}

// Pins what a formula does with an operand that is empty, in error, not numeric or missing. Each
// case gives the formula, whether operands are compulsory, whether the event is connected, the
// resulting text and the exact lines added to the log.
TEST_F(Calcul, OperandesEtErreurs) {
    valeur(QStringLiteral("VIDE"), QString());
    valeur(QStringLiteral("ZERO"), QStringLiteral("#DPZ"));
    valeur(QStringLiteral("TEXTE"), QStringLiteral("abc"));
    valeur(QStringLiteral("DEUX"), QStringLiteral("2"));
    // "obligatoire" goes to OperandeObligatoire and "evenement" connects SurRefNonTrouvee.
    // "journal" lists the expected new lines in order, empty when nothing may be logged.
    struct Cas {
        const char* cas;
        QString regle;
        bool obligatoire;
        bool evenement;
        QString attendu;
        QStringList journal;
    };
    const QString absent = QStringLiteral("Opérande \"[ABSENT]\" non trouvée dans T");
    // An optional missing operand counts as 0, so [ABSENT]+[DEUX] gives 0+2=2, but it is logged
    // just like a compulsory one. A bare name is asked of the event: 20.5*2=41 with nothing
    // logged. Without the event it fails with "#CALCUL". [DEUX]/([VIDE]) divides 2 by 0 and gives
    // "#DPZ".
    const QList<Cas> cas = {
        {"empty operand counts 0", QStringLiteral("[VIDE]+1"), true, false, QStringLiteral("1"), {}},
        {"#DPZ operand", QStringLiteral("[ZERO]+1"), true, false, QStringLiteral("#DPZ"), {}},
        {"division by zero", QStringLiteral("[DEUX]/([VIDE])"), true, false, QStringLiteral("#DPZ"), {}},
        {"operand that is not a number",
         QStringLiteral("[TEXTE]+1"),
         true,
         false,
         QStringLiteral("#CALCUL"),
         {}},
        {"missing compulsory operand",
         QStringLiteral("[ABSENT]+[DEUX]"),
         true,
         false,
         QStringLiteral("#CALCUL"),
         {absent}},
        {"missing optional operand",
         QStringLiteral("[ABSENT]+[DEUX]"),
         false,
         false,
         QStringLiteral("2"),
         {absent}},
        {"name without event",
         QStringLiteral("TAUX*[DEUX]"),
         true,
         false,
         QStringLiteral("#CALCUL"),
         {QStringLiteral("Opérande \"TAUX\" non trouvée dans T")}},
        {"name valued by the event", QStringLiteral("TAUX*[DEUX]"), false, true, QStringLiteral("41"), {}},
    };
    for (const Cas& c : cas) {
        TCCalcul* t = calcul(QStringLiteral("T"), c.regle);
        // A monetary type makes the caption check meaningful: error markers must reach the display
        // as they are, without going through the amount formatter.
        t->TypeChamp = tcMonnetaire;
        t->OperandeObligatoire = c.obligatoire;
        if (c.evenement)
            t->SurRefNonTrouvee = [](const QString&) { return 20.5; };
        // The log grows from case to case, so the number of lines before the calculation serves as
        // the starting point for comparing only what this case added.
        const qint64 avant = lignesJournal().size();
        t->Calculer(true);
        EXPECT_EQ(t->EnChaine(), c.attendu) << c.cas;
        if (c.attendu.startsWith(u'#')) {
            EXPECT_EQ(t->Caption, c.attendu) << c.cas;
            // A failed result is never kept in the cache, so the next calculation tries again once
            // the operand has been put right.
            EXPECT_FALSE(t->ResultatEnCache()) << c.cas;
        }
        EXPECT_EQ(lignesJournal().mid(avant), c.journal) << c.cas;
        delete liste.Supprime(liste.RechercherComposant(t));
    }
}

// A ring of formulas must end in an error instead of endless recursion, whatever its length.
TEST_F(Calcul, CalculsCirculaires) {
    struct Cas {
        const char* cas;
        QList<std::pair<QString, QString>> calculs; // code, formula; the first is computed
    };
    const QList<Cas> cas = {
        {"uses itself", {{QStringLiteral("A"), QStringLiteral("[A]+1")}}},
        {"two that use each other",
         {{QStringLiteral("A"), QStringLiteral("[B]+1")}, {QStringLiteral("B"), QStringLiteral("[A]+1")}}},
        {"a ring of three",
         {{QStringLiteral("A"), QStringLiteral("[B]+1")},
          {QStringLiteral("B"), QStringLiteral("[C]+1")},
          {QStringLiteral("C"), QStringLiteral("2*[A]")}}},
    };
    for (const Cas& c : cas) {
        QList<TCCalcul*> calculs;
        for (const auto& [code, regle] : c.calculs)
            calculs << calcul(code, regle);
        const qint64 avant = lignesJournal().size();
        calculs.first()->Calculer(true);
        // The error spreads to each member of the ring, not just to the field whose calculation
        // was requested.
        for (TCCalcul* x : calculs)
            EXPECT_EQ(x->Caption, QStringLiteral("#CALCUL")) << c.cas << " " << x->Code.toStdString();
        const QStringList journal = lignesJournal().mid(avant);
        // One line for the whole ring, however many fields it crosses. The assertion stops the
        // test here, since first() below needs a non-empty list.
        ASSERT_EQ(journal.size(), 1) << c.cas;
        EXPECT_TRUE(journal.first().startsWith(QStringLiteral("Calcul circulaire : \"[A]\"")))
            << journal.first().toStdString();
        // Frees the fields of this case, because the next one uses the codes A and B again. The
        // pointers in "calculs" are dead from here on.
        liste.DetruireComposants();
    }
}

// The formula itself comes from a data row. The code "REPONSE;K1" names the answer field and the
// key of the row, and ChampDeFusion names the field that holds the formula. Evaluer fetches the
// formula and computes it; MAJDonnees writes the result to the answer field.
TEST_F(Calcul, CalculDynamiqueDepuisLesDonnees) {
    TMemDataSet donnees;
    donnees.CreerChamp(QStringLiteral("CODE"), ftString, 10);
    donnees.CreerChamp(QStringLiteral("FORMULE"), ftString, 60);
    donnees.CreerChamp(QStringLiteral("REPONSE"), ftString, 60);
    donnees.AddIndex(QStringLiteral("PrimaryKey"), QStringLiteral("CODE"), ixPrimary);
    donnees.Open();
    // FindKey searches on the current index, so the primary key must be selected before any row is
    // looked up by CODE.
    donnees.SetIndexName(QStringLiteral("PrimaryKey"));
    donnees.AppendRecord({QStringLiteral("K1"), QStringLiteral("[DEUX]*10"), QString()});
    // The marker is stored here with a trailing NUL character and must still be recognised. The
    // formula is then taken from REPONSE, so 3+4 gives 7.
    donnees.AppendRecord({QStringLiteral("K2"), QString(QStringLiteral("#CHAMP_DESTINATION") + QChar(0)),
                          QStringLiteral("3+4")});
    valeur(QStringLiteral("DEUX"), QStringLiteral("2"));
    auto* dyn = ajouter<TCCalculDyna>(QStringLiteral("REPONSE;K1"));
    dyn->ListeComposants = &liste;
    dyn->Donnees = &donnees;
    dyn->ChampDeFusion = QStringLiteral("FORMULE");
    EXPECT_FALSE(dyn->OperandeObligatoire);
    EXPECT_EQ(dyn->ChampDeReponse(), QStringLiteral("REPONSE"));
    // K1 holds [DEUX]*10, and DEUX is found in the shared list: 2*10=20.
    dyn->Evaluer();
    EXPECT_EQ(dyn->Regle(), QStringLiteral("[DEUX]*10"));
    EXPECT_EQ(dyn->EnChaine(), QStringLiteral("20"));
    dyn->MAJDonnees();
    ASSERT_TRUE(donnees.FindKey({QStringLiteral("K1")}));
    EXPECT_EQ(donnees.FieldByName(QStringLiteral("REPONSE"))->AsString(), QStringLiteral("20"));

    // "#CHAMP_DESTINATION": the answer field holds the formula.
    dyn->SetCode(QStringLiteral("REPONSE;K2"));
    dyn->Evaluer();
    EXPECT_EQ(dyn->Regle(), QStringLiteral("3+4"));
    EXPECT_EQ(dyn->EnChaine(), QStringLiteral("7"));
    // Another merge after a failed one starts again: a key that is not there empties the formula.
    dyn->SetCode(QStringLiteral("REPONSE;K9"));
    // The previous formula, 3+4, must not survive a failed merge, or the field would show the
    // result of another row.
    dyn->Fusion();
    EXPECT_TRUE(dyn->Regle().isEmpty());
    EXPECT_EQ(dyn->Caption, QStringLiteral("#CHAMP"));
    EXPECT_FALSE(dyn->ResultatEnCache());
}

// PAGE(G) adds the pages before the section to the local number, 3+2=5, and PAGE(L) gives the
// local number alone. A page number of 0 is shown as empty text, and an unknown code leaves the
// value untouched.
TEST_F(Calcul, ChampsSysteme) {
    struct Cas {
        const char* code;
        int avant, local;
        QString attendu;
    };
    const QList<Cas> cas = {
        {"PAGE(G)", 3, 2, QStringLiteral("5")},
        {"PAGE(L)", 3, 2, QStringLiteral("2")},
        {"PAGE(L)", 3, 0, QString()},
        {"PAGE(G)", 0, 0, QString()},
        {"AUTRE", 3, 2, QStringLiteral("inchangé")},
    };
    for (const Cas& c : cas) {
        TCSysteme s;
        EXPECT_EQ(s.Code, QStringLiteral("DATE"));
        s.SetCode(QString::fromUtf8(c.code));
        s.SetEnChaine(QStringLiteral("inchangé"));
        s.NbPagesAvant = c.avant;
        s.NumeroDePageLocal = c.local;
        s.Evaluer();
        EXPECT_EQ(s.EnChaine(), c.attendu) << c.code << c.local;
    }
    TCSysteme date;
    date.TypeChamp = tcAlphaNum;
    date.Evaluer();
    EXPECT_EQ(date.EnChaine(), QDate::currentDate().toString(QStringLiteral("dd/MM/yyyy")));
    date.SetCode(QStringLiteral("HEURE"));
    date.Evaluer();
    // The time moves on while the test runs, so only its shape is checked: eight characters with a
    // colon after the first two.
    EXPECT_EQ(date.EnChaine().size(), 8);
    EXPECT_EQ(date.EnChaine()[2], u':');
}

// Cents can be switched on, switched off or put back as designed. The list pairs each designed
// type with the one expected when cents are shown; types that already show them, or are not
// monetary, stay the same.
TEST_F(Calcul, AffichageDesCentimes) {
    const struct {
        TTypeChamp type;
        TTypeChamp avecCts;
    } cas[] = {
        {tcMonnetaireSansZeroEtCts, tcMonnetaireSansZero},
        {tcMonnetaireSansCts, tcMonnetaire},
        {tcMonnetaireSansZeroEtCtsCpt, tcMonnetaireSansZeroCpt},
        {tcMonnetaireSansCtsCpt, tcMonnetaireCpt},
        {tcMonnetaire, tcMonnetaire},
        {tcNumerique, tcNumerique},
    };
    for (const auto& c : cas) {
        TCDyna d;
        // TypeChampOrg keeps the designed type while TypeChamp changes with the display. Both must
        // be set, because tcvOrigine restores the field from the former.
        d.TypeChamp = d.TypeChampOrg = c.type;
        AppliquerTypeChampsVivants(d, tcvCts);
        EXPECT_EQ(d.TypeChamp, c.avecCts) << int(c.type);
        AppliquerTypeChampsVivants(d, tcvSansCts);
        EXPECT_EQ(d.TypeChamp, TypeChampSansCentimes(c.avecCts)) << int(c.type);
        AppliquerTypeChampsVivants(d, tcvOrigine);
        EXPECT_EQ(d.TypeChamp, c.type) << int(c.type);
    }
    TCDyna montant;
    montant.TypeChamp = montant.TypeChampOrg = tcMonnetaireSansCts;
    // Hiding the cents affects only the formatting. The stored text keeps 1234,56, so ",56" comes
    // back when cents are switched on.
    montant.SetEnChaine(QStringLiteral("1234,56"));
    AppliquerTypeChampsVivants(montant, tcvCts);
    EXPECT_EQ(montant.EnChaineFormatee(), FormaterValeur(QStringLiteral("1234,56"), tcMonnetaire));
    EXPECT_TRUE(montant.EnChaineFormatee().endsWith(QStringLiteral(",56")));
    AppliquerTypeChampsVivants(montant, tcvOrigine);
    EXPECT_FALSE(montant.EnChaineFormatee().contains(u','));
}

// ---- Rubrics ----

// A data source of the rubrics: rows CODE -> NOM, on one kind of dataset.
class SourceRubriques {
public:
    virtual ~SourceRubriques() = default;
    virtual TMemDataSet& donnees() = 0;
    // The stored value of a row, read again from the store.
    virtual QString relire(const QString& code) = 0;
};

class SourceMemoire final : public SourceRubriques {
public:
    SourceMemoire() {
        d.CreerChamp(QStringLiteral("RUB_CODE"), ftString, 10);
        d.CreerChamp(QStringLiteral("RUB_NOM"), ftString, 40);
        d.AddIndex(QStringLiteral("PrimaryKey"), QStringLiteral("RUB_CODE"), ixPrimary);
        d.Open();
        d.SetIndexName(QStringLiteral("PrimaryKey"));
        d.AppendRecord({QStringLiteral("R1"), QStringLiteral("Dupont")});
        d.AppendRecord({QStringLiteral("R2"), QStringLiteral("Martin")});
    }
    TMemDataSet& donnees() override { return d; }
    // Searches the very dataset under test, so it also moves its current record. An absent row
    // gives an empty string.
    QString relire(const QString& code) override {
        return d.FindKey({code}) ? d.FieldByName(QStringLiteral("RUB_NOM"))->AsString() : QString();
    }
    TMemDataSet d;
};

// A scratch base of its own (T_RUBRIQUE, named apart from the payroll headings table).
const char* const kStructure = "#STRUCTURE VERSION: 1\r\n"
                               "T_RUBRIQUE;RUB_CODE;VARCHAR;10;N;O;\r\n"
                               "T_RUBRIQUE;RUB_NOM;VARCHAR;40;O;N;\r\n"
                               "#INDEX\r\n"
                               "T_RUBRIQUE;PrimaryKey;P;RUB_CODE;A\r\n"
                               "#TABLES\r\n"
                               "T_RUBRIQUE\r\n";

// A table of a logical base named DB_RUBRIQUES, its engine given by the derived class.
class SourceTable : public SourceRubriques {
public:
    // Prepares the logical base but opens nothing: the structure file is written and declared
    // here, then the derived constructor creates its engine and calls ouvrir. The folder is held
    // by reference and must outlive the source.
    explicit SourceTable(const DossierTemporaire& d) : dossier(d) {
        EnregistrerCoucheDonnees();
        dossier.ecrire(QStringLiteral("DB_RUBRIQUES.STRUCT"), kStructure);
        base.SetDatabaseName(QStringLiteral("DB_RUBRIQUES"));
        base.SetRepertoireStructure(dossier.chemin() + u'/');
        base.SetNomFichierStruct(QStringLiteral("DB_RUBRIQUES.STRUCT"));
    }
    ~SourceTable() override {
        // The table works through the base, so it goes before the base is closed.
        table.reset();
        base.Close();
    }
    // To be called once the engine exists. Until then "table" is null and donnees() must not be
    // used.
    void ouvrir() {
        base.Open();
        table = nouvelleTable();
        table->Open();
        table->SetIndexName(QStringLiteral("PrimaryKey"));
    }
    // The table is tied to the base by its logical name, and is returned still closed.
    std::unique_ptr<TZuvTable> nouvelleTable() {
        auto t = std::make_unique<TZuvTable>();
        t->SetDatabaseName(QStringLiteral("DB_RUBRIQUES"));
        t->SetTableName(QStringLiteral("T_RUBRIQUE"));
        return t;
    }
    TMemDataSet& donnees() override { return *table; }
    // Opens a second table on the same base, so the value comes from the store and not from the
    // record held by the table under test, whose position is left alone.
    QString relire(const QString& code) override {
        auto t = nouvelleTable();
        t->Open();
        t->SetIndexName(QStringLiteral("PrimaryKey"));
        return t->FindKey({code}) ? t->FieldByName(QStringLiteral("RUB_NOM"))->AsString() : QString();
    }
    const DossierTemporaire& dossier;
    TZuvDataBase base;
    std::unique_ptr<TZuvTable> table;
};

class SourceJet final : public SourceTable {
public:
    // The file and its two rows are created directly through the store, before the engine is
    // pointed at it.
    explicit SourceJet(const DossierTemporaire& d) : SourceTable(d) {
        const QString fichier = dossier.fichier(QStringLiteral("RUBRIQUES.MDB"));
        TJetStore s = TJetStore::creer(fichier);
        s.executer(QStringLiteral(
            "CREATE TABLE T_RUBRIQUE (RUB_CODE TEXT(10) NOT NULL PRIMARY KEY, RUB_NOM TEXT(40))"));
        s.executer(QStringLiteral("INSERT INTO T_RUBRIQUE VALUES ('R1', 'Dupont')"));
        s.executer(QStringLiteral("INSERT INTO T_RUBRIQUE VALUES ('R2', 'Martin')"));
        base.CreerMoteur(ClasseMoteur(TGenreMoteur::Jet), fichier);
        ouvrir();
    }
};

class SourceMariaDB final : public SourceTable {
public:
    // The process number in the schema name keeps test runs going on at the same time out of each
    // other's data.
    explicit SourceMariaDB(const DossierTemporaire& d)
        : SourceTable(d), schema(QStringLiteral("rubriques_%1").arg(QCoreApplication::applicationPid())) {
        const test::ServeurMariaDB s = test::serveurMariaDB();
        const QString hote = QStringLiteral("%1:%2").arg(s.hote).arg(s.port);
        // A separate connection to the server's own "mysql" base, since the scratch schema does
        // not exist yet. It stays open to drop the schema at the end.
        admin.CreerMoteur(ClasseMoteur(TGenreMoteur::MySQL), hote, s.motDePasse, QStringLiteral("mysql.MDB"),
                          QString(), s.utilisateur);
        // The first statement clears a schema left by an earlier run that had the same process
        // number; without it CREATE DATABASE would fail.
        for (const QString& sql :
             {QStringLiteral("DROP DATABASE IF EXISTS %1"), QStringLiteral("CREATE DATABASE %1"),
              QStringLiteral("CREATE TABLE %1.T_RUBRIQUE (RUB_CODE VARCHAR(10) NOT NULL PRIMARY KEY, RUB_NOM "
                             "VARCHAR(40))"),
              QStringLiteral("INSERT INTO %1.T_RUBRIQUE VALUES ('R1', 'Dupont'), ('R2', 'Martin')")})
            AccesMoteur::Executer(*admin.Moteur(), sql.arg(schema));
        base.CreerMoteur(ClasseMoteur(TGenreMoteur::MySQL), hote, s.motDePasse,
                         schema + QStringLiteral(".MDB"), QString(), s.utilisateur);
        ouvrir();
    }
    // The table and the base are released before the schema they use is dropped. Errors from the
    // drop are swallowed because an exception must not leave a destructor.
    ~SourceMariaDB() override {
        table.reset();
        base.Close();
        try {
            AccesMoteur::Executer(*admin.Moteur(), QStringLiteral("DROP DATABASE IF EXISTS ") + schema);
        } catch (...) {
        }
    }
    QString schema;
    TZuvDataBase admin;
};

enum class TSource { Memoire, Jet, MariaDB };

// Runs the same rubric test on each kind of dataset, with the folder, log and list of Calcul.
class Rubriques : public Calcul, public ::testing::WithParamInterface<TSource> {
protected:
    void SetUp() override {
        Calcul::SetUp();
        switch (GetParam()) {
        case TSource::Memoire:
            source = std::make_unique<SourceMemoire>();
            break;
        case TSource::Jet:
            source = std::make_unique<SourceJet>(dossier);
            break;
        case TSource::MariaDB:
            // Skipping leaves "source" null. The test body is not run, and TearDown copes with a
            // null source.
            if (!test::serveurMariaDB().disponible())
                GTEST_SKIP() << "no private MariaDB server (run through scripts/test)";
            source = std::make_unique<SourceMariaDB>(dossier);
            break;
        }
    }
    void TearDown() override {
        // The source is released while the log is open and the temporary folder, which holds the
        // Jet file, still exists.
        source.reset();
        Calcul::TearDown();
    }
    TCRubrique* rubrique(const QString& code) {
        auto* r = ajouter<TCRubrique>(code);
        // As text, the caption shows the name just as it is stored.
        r->TypeChamp = tcAlphaNum;
        r->Donnees = &source->donnees();
        return r;
    }
    std::unique_ptr<SourceRubriques> source;
};

// A rubric's code is "field;key". The test reads the field of the row with that key, writes a new
// value back, then goes through the failures and the form without a key.
TEST_P(Rubriques, FusionEtEcritureEnRetour) {
    TCRubrique* r = rubrique(QStringLiteral("RUB_NOM;R2"));
    EXPECT_EQ(r->ChampDeFusion(), QStringLiteral("RUB_NOM"));
    EXPECT_EQ(r->CleDeFusion(), QStringLiteral("R2"));
    r->Evaluer();
    EXPECT_EQ(r->EnChaine(), QStringLiteral("Martin"));
    EXPECT_EQ(r->Caption, QStringLiteral("Martin"));

    r->SetEnChaine(QStringLiteral("Martin-Durand"));
    r->MAJDonnees();
    // The write-back must not leave the dataset in edit mode.
    EXPECT_EQ(source->donnees().State(), dsBrowse);
    EXPECT_EQ(source->relire(QStringLiteral("R2")), QStringLiteral("Martin-Durand"));
    // The other row is unchanged, which proves that the write went to the keyed record.
    EXPECT_EQ(source->relire(QStringLiteral("R1")), QStringLiteral("Dupont"));

    // Failed merges: the caption says so and the log says why.
    struct Cas {
        QString code;
        QString raison;
    };
    const QList<Cas> echecs = {
        {QStringLiteral("RUB_NOM;R9"), QStringLiteral("Clé de fusion non trouvée !")},
        {QStringLiteral("ABSENT;R1"), QStringLiteral("ABSENT")},
    };
    for (const Cas& c : echecs) {
        r->SetCode(c.code);
        // A known value goes in first, so the "#CHAMP" caption can only come from the failed
        // merge.
        r->SetEnChaine(QStringLiteral("avant"));
        r->Fusion();
        EXPECT_EQ(r->Caption, QStringLiteral("#CHAMP")) << c.code.toStdString();
        const QString ligne = lignesJournal().value(lignesJournal().size() - 1);
        EXPECT_TRUE(ligne.startsWith(QStringLiteral("Fusion de la rubrique \"%1\" impossible (").arg(c.code)))
            << ligne.toStdString();
        EXPECT_TRUE(ligne.contains(c.raison)) << ligne.toStdString();
        // The write-back of a key that is not there, or of a missing field, reaches the caller.
        EXPECT_ANY_THROW(r->MAJDonnees()) << c.code.toStdString();
    }
    // Without key: the current record.
    ASSERT_TRUE(source->donnees().FindKey({QStringLiteral("R1")}));
    r->SetCode(QStringLiteral("RUB_NOM"));
    r->Fusion();
    EXPECT_EQ(r->EnChaine(), QStringLiteral("Dupont"));
}

INSTANTIATE_TEST_SUITE_P(Sources, Rubriques,
                         ::testing::Values(TSource::Memoire, TSource::Jet, TSource::MariaDB),
                         [](const ::testing::TestParamInfo<TSource>& i) {
                             // These names end the test names, as in
                             // Sources/Rubriques.FusionEtEcritureEnRetour/Jet, and make it
                             // possible to filter on one source.
                             return std::string(i.param == TSource::Memoire ? "Memoire"
                                                : i.param == TSource::Jet   ? "Jet"
                                                                            : "MariaDB");
                         });

TEST_F(Calcul, RubriqueSansDonneesModifieeOuAnnulee) {
    TCRubrique r;
    r.SetCode(QStringLiteral("NOM;R1"));
    // No dataset was given to this rubric. The merge reports it through the caption and the log,
    // while the write-back throws, since an entry that cannot be saved must not pass unnoticed.
    r.Fusion();
    EXPECT_EQ(r.Caption, QStringLiteral("#CHAMP"));
    EXPECT_TRUE(lignesJournal().value(0).contains(QStringLiteral("Objet d'accès aux données non reconnu")));
    EXPECT_THROW(r.MAJDonnees(), EDatabaseError);

    // The code is rebuilt from its parts.
    r.SetCleDeFusion(QString());
    EXPECT_EQ(r.Code, QStringLiteral("NOM"));
    // Only the first semicolon separates field from key, so a key may contain others: "NOM;K;2"
    // gives NOM and "K;2".
    r.SetCleDeFusion(QStringLiteral("K;2"));
    EXPECT_EQ(r.Code, QStringLiteral("NOM;K;2"));
    EXPECT_EQ(r.CleDeFusion(), QStringLiteral("K;2"));
    // The field name is cut to 64 characters: 70 go in, 64 remain.
    r.SetChampDeFusion(QString(70, u'X'));
    EXPECT_EQ(r.ChampDeFusion().size(), 64);

    // A modification marks the band, and colours the rubric when a colour is set.
    TCBande bande;
    r.SetBandeMere(&bande);
    r.Color = 0x123456;
    r.SetModifie(true);
    EXPECT_TRUE(bande.Modifie);
    EXPECT_EQ(r.Color, 0x123456u);
    r.CouleurModif = 0x0000FFFF;
    // Clearing the mark sets a fixed colour; it does not bring back the 0x123456 the rubric had
    // before.
    r.SetModifie(false);
    EXPECT_EQ(r.Color, 0x00BFD3ADu);
    r.SetModifie(true);
    EXPECT_EQ(r.Color, 0x0000FFFFu);
    r.SetModifie(true);
    EXPECT_EQ(r.Color, 0x0000FFFFu);

    // Cancelling an entry: 0 for a number, empty for a text; the rubric ends unmodified.
    for (const auto& [avant, apres] : {std::pair{QStringLiteral("12,5"), QStringLiteral("0")},
                                       std::pair{QStringLiteral("Dupont"), QString()}}) {
        r.SetEnChaine(avant);
        r.AnnulerSaisie();
        EXPECT_EQ(r.EnChaine(), apres);
        EXPECT_FALSE(r.Modifie());
        EXPECT_EQ(r.Color, 0x00BFD3ADu);
    }
    // The band is declared after the rubric and so is destroyed first. Detaching it keeps the
    // rubric from holding a pointer to a dead band.
    r.SetBandeMere(nullptr);
}

// A failure while saving must be logged, passed on to the caller and undone: the dataset returns
// to browse mode with the old value.
TEST_F(Calcul, EcritureEnRetourQuiEchoue) {
    SourceMemoire source;
    TMemDataSet& d = source.d;
    // The exception comes just before the record is posted, when the dataset is already in edit
    // mode with the new value.
    d.BeforePost = [](TMemDataSet*) { throw EDatabaseError(QStringLiteral("Disque plein")); };
    auto* r = ajouter<TCRubrique>(QStringLiteral("RUB_NOM;R1"));
    r->Donnees = &d;
    r->SetEnChaine(QStringLiteral("Nouveau"));
    try {
        r->MAJDonnees();
        ADD_FAILURE() << "a lost entry was reported as saved";
    } catch (const EDatabaseError& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Disque plein"));
    }
    EXPECT_EQ(d.State(), dsBrowse);
    EXPECT_EQ(source.relire(QStringLiteral("R1")), QStringLiteral("Dupont"));
    EXPECT_EQ(lignesJournal(), QStringList{QStringLiteral(
                                   "Mise à jour de la rubrique \"RUB_NOM;R1\" impossible (Disque plein)")});
    // The same value: nothing to write, no edit.
    d.BeforePost = nullptr;
    // R1 already holds "Dupont", so the write-back must compare before it edits; this hook fails
    // the test if edit mode is entered at all.
    d.BeforeEdit = [](TMemDataSet*) { ADD_FAILURE() << "edit mode for an unchanged value"; };
    r->SetEnChaine(QStringLiteral("Dupont"));
    r->MAJDonnees();
}

} // namespace
