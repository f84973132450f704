// The rules of the analytic entry without database nor widgets: exact rounding, the linked fields
// and their caps, the check of a typed row, the remainders through recording, modifying and
// giving back rows, the application of a distribution key and the split of quantities.
#include "accounting/entries/analytique/U_SaisieAnaRegles.h"
#include "tests/support/Textes.h"

#include <gtest/gtest.h>
#include <stdexcept>
#include <vector>

namespace {

// "12.34" as an amount, quantity or percentage.
Monnaie M(const char* t) {
    return Monnaie::depuisDouble(QString::fromLatin1(t).toDouble(), Arrondi::AuPlusProcheLoinDeZero);
}

// The percentage comes first, then the section codes of the three levels; a level that isn't used
// is passed as an empty string.
TLigneCle ligneCle(const char* p, const char* n1, const char* n2, const char* n3) {
    return {M(p), S(n1), S(n2), S(n3)};
}

TReglesSaisieAna regles(const char* debit, const char* credit, const char* qte = "0", const char* qte2 = "0",
                        bool quantites = true) {
    TReglesSaisieAna r;
    // The four zero amounts are the totals of the rows already present, in the order debit,
    // credit, quantity 1, quantity 2. With nothing recorded, the whole line is left to share.
    r.DefinirLigne({7, M(debit), M(credit), M(qte), M(qte2), quantites}, Monnaie(), Monnaie(), Monnaie(),
                   Monnaie());
    return r;
}

// The rows a key application records, each as "N1 amount qte qte2" (the remainders kept by the
// rules themselves).
QStringList appliquer(TReglesSaisieAna& r, const QList<TLigneCle>& cle, bool automatique,
                      QStringList reponses = {}, QStringList* questions = nullptr) {
    QStringList lignes;
    r.AppliquerCle(
        cle, automatique,
        [&](const QString& invite, Monnaie& p) {
            // Prompts and messages go into the same list, so a test can check the exact order in
            // which they reach the user.
            if (questions)
                *questions << invite;
            // A refused answer makes the rules ask again, so returning false here with no answers
            // left would loop forever. The exception breaks out of AppliquerCle after the failure
            // is reported.
            if (reponses.isEmpty()) {
                ADD_FAILURE() << "question sans réponse : " << invite.toStdString();
                throw std::runtime_error("fin");
            }
            // An answer that can't be read returns false, which is how Cancel is played: "abc" in
            // the list stands for a cancelled prompt.
            return TReglesSaisieAna::LirePourcentage(reponses.takeFirst(), p);
        },
        [&](const QString& message) {
            if (questions)
                *questions << message;
        },
        [&](const TPartAna& part) {
            // Retirer must run inside the callback: it lowers the remainders that the next key
            // line is measured against. Its return value is printed rather than the part received,
            // because it may complete the quantities when it takes the last of the amount.
            const TPartAna p = r.Retirer(part);
            lignes << QStringLiteral("%1 %2 %3 %4")
                          .arg(p.N1)
                          .arg(p.Montant.versDouble())
                          .arg(p.Qte.versDouble())
                          .arg(p.Qte2.versDouble());
        });
    return lignes;
}

// The fixture holds no state. Each test builds its own TReglesSaisieAna, so the tests can run in
// any order.
class ReglesSaisieAna : public ::testing::Test {};

} // namespace

TEST_F(ReglesSaisieAna, ArrondiExactDemiLoinDeZero) {
    // The function computes a x b / c, rounded to the given number of decimals. An exact half
    // moves away from zero whichever factor carries the sign: 0.125 gives 0.13, and both -0.125 x
    // 1 and 0.125 x -1 give -0.13. A zero divisor gives 0 instead of failing.
    struct Cas {
        const char *a, *b, *c;
        int decimales;
        const char* attendu;
    } cas[] = {
        {"1", "1", "3", 2, "0.33"},
        {"2", "1", "3", 2, "0.67"},
        {"0.125", "1", "1", 2, "0.13"},
        {"-0.125", "1", "1", 2, "-0.13"},
        {"0.125", "-1", "1", 2, "-0.13"},
        {"10", "1", "3", 4, "3.3333"},
        {"33.33", "100", "100", 2, "33.33"},
        {"5", "7", "0", 2, "0"},
        {"99999999", "100", "0.01", 2, "999999990000"},
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(QStringLiteral("%1 x %2 / %3")
                         .arg(QLatin1String(c.a), QLatin1String(c.b), QLatin1String(c.c))
                         .toStdString());
        EXPECT_EQ(ArrondiQuotient(M(c.a), M(c.b), M(c.c), c.decimales), M(c.attendu));
    }
}

TEST_F(ReglesSaisieAna, SoldesDeLaLigneSelonSonCote) {
    TReglesSaisieAna r;
    // Debit line of 100 with rows of 70 debit and 10 credit: 40 left.
    r.DefinirLigne({1, M("100"), Monnaie(), M("10"), M("4"), true}, M("70"), M("10"), M("6"), M("1"));
    // Rows on the opposite side give back part of the amount: 100 - (70 - 10) = 40. The quantities
    // have no side and are simply subtracted: 10 - 6 = 4 and 4 - 1 = 3.
    EXPECT_EQ(r.FSolde, M("40"));
    EXPECT_EQ(r.SoldeQte, M("4"));
    EXPECT_EQ(r.SoldeQte2, M("3"));
    EXPECT_EQ(r.Ligne.LeDebCre(), QStringLiteral("DEB"));
    // Credit line: the credit rows count.
    r.DefinirLigne({1, Monnaie(), M("100"), Monnaie(), Monnaie(), false}, M("10"), M("70"), Monnaie(),
                   Monnaie());
    // The totals are still passed debit first, so here 70 is on the line's own side and 10 against
    // it: 100 - (70 - 10) = 40. Swapping the two would give 160.
    EXPECT_EQ(r.FSolde, M("40"));
    EXPECT_EQ(r.Ligne.LeDebCre(), QStringLiteral("CRE"));
}

TEST_F(ReglesSaisieAna, ChampsLiesEtPlafonds) {
    // Line of 200.00 with quantities 10 and 3; 150.00, 7 and 3 left.
    TReglesSaisieAna r = regles("200", "0", "10", "3");
    // Giving back negative shares takes them away: 200 - 50 = 150 and 10 - 3 = 7, while quantity 2
    // keeps its 3.
    r.Rendre(-M("50"), -M("3"), Monnaie());
    // Proportions are taken on the whole line, and only the cap uses what is left. So 90 % is 180,
    // cut to 150; quantity 9 is worth 9 x 200 / 10 = 180, also cut to 150; amount 190 calls for
    // 9.5, cut to 7. Quantities keep four decimals: 66.66 x 3 / 200 = 0.9999.
    struct Cas {
        const char* quoi;
        Monnaie obtenu, attendu;
    } cas[] = {
        {"montant de 25 %", r.MontantDepuisPourcentage(M("25")), M("50")},
        {"montant de 33,33 %", r.MontantDepuisPourcentage(M("33.33")), M("66.66")},
        {"montant de 90 % plafonné au solde", r.MontantDepuisPourcentage(M("90")), M("150")},
        {"montant de la quantité 2,5", r.MontantDepuisQuantite(M("2.5")), M("50")},
        {"montant de la quantité 9 plafonné", r.MontantDepuisQuantite(M("9")), M("150")},
        {"quantité 1 de 50", r.QuantiteDepuisMontant(M("50"), 1), M("2.5")},
        {"quantité 1 de 0,01", r.QuantiteDepuisMontant(M("0.01"), 1), M("0.0005")},
        {"quantité 1 de 190 plafonnée", r.QuantiteDepuisMontant(M("190"), 1), M("7")},
        {"quantité 2 de 66,66", r.QuantiteDepuisMontant(M("66.66"), 2), M("0.9999")},
        {"quantité d'un montant nul", r.QuantiteDepuisMontant(Monnaie(), 1), Monnaie()},
        {"pourcentage de 66,66", r.PourcentageMontant(M("66.66")), M("33.33")},
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.quoi);
        EXPECT_EQ(c.obtenu, c.attendu);
    }
    // Without quantities kept for the account, no quantity follows the amount.
    EXPECT_EQ(regles("200", "0", "10", "3", false).QuantiteDepuisMontant(M("50"), 1), Monnaie());
    // A line without quantity gives no amount from a quantity.
    EXPECT_EQ(regles("200", "0").MontantDepuisQuantite(M("2")), Monnaie());

    // Typing in the percentage field: the amount follows, the quantities on leaving.
    r.PreparerLigne();
    r.Pourcentage = M("25");
    // The argument tells whether the field is being left. With false, only the amount is
    // recomputed, and quantity 1 still shows the 7 proposed by PreparerLigne.
    r.PourcentageSaisi(false);
    EXPECT_EQ(r.Montant, M("50"));
    EXPECT_EQ(r.Qte, M("7"));
    r.PourcentageSaisi(true);
    // On leaving, both quantities follow the amount of 50: 50 x 10 / 200 = 2.5 and 50 x 3 / 200 =
    // 0.75.
    EXPECT_EQ(r.Qte, M("2.5"));
    EXPECT_EQ(r.Qte2, M("0.75"));
    // Typing quantity 1: the amount follows, the percentage on leaving.
    r.Qte = M("5");
    r.QuantiteSaisie(false);
    // 5 x 200 / 10 = 100. The percentage keeps its former 25 until the field is left, then becomes
    // 100 / 200 = 50 %.
    EXPECT_EQ(r.Montant, M("100"));
    EXPECT_EQ(r.Pourcentage, M("25"));
    r.QuantiteSaisie(true);
    EXPECT_EQ(r.Pourcentage, M("50"));
}

TEST_F(ReglesSaisieAna, ControleDeLaLigneSaisie) {
    struct Cas {
        const char* quoi;
        // A null quantity means the user didn't touch that field, so it keeps the value proposed
        // by PreparerLigne.
        const char *montant, *qte, *qte2;
        TChampAna champ;
        const char* message;
        // After a refusal the fields return to what is left, 80 and 8, even if only a quantity was
        // wrong. After acceptance they hold the typed amount, with an untouched quantity brought
        // in line: 40 x 10 / 100 = 4.
        const char *montantApres, *qteApres;
    } cas[] = {
        {"montant au-dessus du solde", "120.5", nullptr, nullptr, caMontant,
         "Le montant saisi ne peut être supérieur à 80,00 !", "80", "8"},
        {"quantité 1 au-dessus du solde", "40", "9", nullptr, caQte,
         "La quantité saisie ne peut être supérieure à 8,0000 !", "80", "8"},
        {"quantité 2 au-dessus du solde", "40", "4", "2.5", caQte2,
         "La quantité 2 saisie ne peut être supérieure à 2,0000 !", "80", "8"},
        // The quantity left untouched follows the new amount.
        {"montant seul changé", "40", nullptr, nullptr, caAucun, "", "40", "4"},
        {"quantité tapée gardée", "40", "5", nullptr, caAucun, "", "40", "5"},
        {"montant nul", "0", nullptr, nullptr, caAucun, "", "0", "0"},
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.quoi);
        // Line of 100.00 with quantities 10 and 2.5; 80, 8 and 2 left.
        TReglesSaisieAna r = regles("100", "0", "10", "2.5");
        r.Retirer({QString(), QString(), QString(), M("20"), M("2"), M("0.5")});
        // This fills the fields with the remainders and returns true as long as an amount is left
        // to share. Typed quantities have to be set after it, or they would be overwritten.
        ASSERT_TRUE(r.PreparerLigne());
        if (c.qte)
            r.Qte = M(c.qte);
        if (c.qte2)
            r.Qte2 = M(c.qte2);
        const TRefusAna refus = r.ControlerLigne(M(c.montant));
        EXPECT_EQ(refus.Champ, c.champ);
        EXPECT_EQ(refus.Message, S(c.message));
        EXPECT_EQ(r.Montant, M(c.montantApres));
        EXPECT_EQ(r.Qte, M(c.qteApres));
        // The percentage has to match the amount finally kept, whether the row was refused (80 %)
        // or accepted (40 %).
        EXPECT_EQ(r.Pourcentage, r.PourcentageMontant(r.Montant));
    }
}

TEST_F(ReglesSaisieAna, EnregistrementModificationEtFermeture) {
    TReglesSaisieAna r = regles("0", "100", "10", "0");
    EXPECT_EQ(r.RefusFermeture(),
              S("La somme des répartitions doit être égale au montant de la ligne d'écriture !"));
    // A first row of 99.99: one cent is left and the window stays open.
    r.Retirer({QStringLiteral("A"), QString(), QString(), M("99.99"), M("6"), Monnaie()});
    EXPECT_EQ(r.FSolde, M("0.01"));
    EXPECT_FALSE(r.RefusFermeture().isEmpty());
    // The last cent takes all of the quantity left.
    const TPartAna dernier =
        r.Retirer({QStringLiteral("B"), QString(), QString(), M("0.01"), Monnaie(), Monnaie()});
    EXPECT_EQ(dernier.Qte, M("4"));
    EXPECT_EQ(r.SoldeQte, Monnaie());
    EXPECT_EQ(r.RefusFermeture(), QString());
    // With nothing left, there is no further row to propose: the call returns false and the amount
    // field is cleared.
    EXPECT_FALSE(r.PreparerLigne());
    EXPECT_EQ(r.Montant, Monnaie());

    // Modifying the first row gives its shares back until it is recorded again.
    r.CommencerModification(12, M("99.99"), M("6"), Monnaie());
    EXPECT_EQ(r.FSolde, M("99.99"));
    EXPECT_EQ(r.SoldeQte, M("6"));
    EXPECT_EQ(r.Pourcentage, M("99.99"));
    // The sum is unbalanced too at this point, but the row being modified is reported first.
    EXPECT_EQ(r.RefusFermeture(), S("Veuillez valider la ligne en cours !"));
    // The former amount is accepted again only because the row's own share went back into the
    // remainders; against the earlier remainder of zero it would exceed the cap.
    EXPECT_FALSE(r.ControlerLigne(M("99.99")));
    r.Retirer({QStringLiteral("A"), QString(), QString(), r.Montant, r.Qte, r.Qte2});
    // -1 means that no row is being modified.
    r.NumLgnCourant = -1;
    EXPECT_EQ(r.FSolde, Monnaie());
    EXPECT_EQ(r.SoldeQte, Monnaie());
    EXPECT_EQ(r.RefusFermeture(), QString());
}

TEST_F(ReglesSaisieAna, ClesDeRepartition) {
    struct Cas {
        const char* quoi;
        const char *montant, *qte;
        QList<TLigneCle> cle;
        bool automatique;
        // This list can be shorter than the key. In the third case 70 % and 30 % use up the 10, so
        // the 50 % line records no row. In the first case the last line gets 100 - 33.33 - 33.33 =
        // 33.34 instead of its own 33.33.
        std::vector<const char*> attendu;
    } cas[] = {
        {"trois tiers : le dernier prend le centime",
         "100",
         "0",
         {ligneCle("33.33", "A", "", ""), ligneCle("33.33", "B", "", ""), ligneCle("33.33", "C", "", "")},
         true,
         {"A 33.33 0 0", "B 33.33 0 0", "C 33.34 0 0"}},
        {"60 % et 40 % d'une quantité de 10",
         "250",
         "10",
         {ligneCle("60", "A", "", ""), ligneCle("40", "B", "", "")},
         false,
         {"A 150 6 0", "B 100 4 0"}},
        {"clé au-delà de 100 % : arrêt quand plus rien ne reste",
         "10",
         "0",
         {ligneCle("70", "A", "", ""), ligneCle("30", "B", "", ""), ligneCle("50", "C", "", "")},
         true,
         {"A 7 0 0", "B 3 0 0"}},
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.quoi);
        TReglesSaisieAna r = regles(c.montant, "0", c.qte);
        r.PreparerLigne();
        QStringList attendu;
        for (const char* a : c.attendu)
            attendu << S(a);
        EXPECT_EQ(appliquer(r, c.cle, c.automatique), attendu);
        EXPECT_EQ(r.FSolde, Monnaie());
        EXPECT_EQ(r.SoldeQte, Monnaie());
        EXPECT_EQ(r.Pourcentage, Monnaie());
    }

    // With the automatic flag the bases are what is left: 60 of 100 left, split 50/50.
    TReglesSaisieAna r = regles("100", "0");
    r.Retirer({QStringLiteral("X"), QString(), QString(), M("40"), Monnaie(), Monnaie()});
    r.PreparerLigne();
    // Each row gets 50 % of the remaining 60. Taken on the line's full 100, the first would get 50
    // and leave only 10 for the second.
    EXPECT_EQ(appliquer(r, {ligneCle("50", "A", "", ""), ligneCle("50", "B", "", "")}, true),
              QStringList({QStringLiteral("A 30 0 0"), QStringLiteral("B 30 0 0")}));
}

TEST_F(ReglesSaisieAna, PartNulleDemandeUnPourcentage) {
    // Without the automatic flag a zero share asks a percentage: Cancel and a percentage above the
    // field (40 % left) ask again.
    TReglesSaisieAna r = regles("100", "0");
    r.PreparerLigne();
    QStringList questions;
    const QStringList lignes =
        appliquer(r, {ligneCle("60", "A", "B", ""), ligneCle("0", "ATELIERS", "BATIMENT", "CHANTIERS")},
                  false, {QStringLiteral("abc"), QStringLiteral("50"), QStringLiteral("40,00")}, &questions);
    EXPECT_EQ(lignes, QStringList({QStringLiteral("A 60 0 0"), QStringLiteral("ATELIERS 40 0 0")}));
    const QString invite = S("% Section ATELIERS/BATIMENT/CHANTIER");
    // Three prompts and one message: "abc" counts as Cancel and asks again without a message, 50
    // exceeds the 40 % left and is reported before the next prompt, and "40,00" is accepted. The
    // prompt cuts each level's code to eight characters, so CHANTIERS loses its last letter.
    EXPECT_EQ(questions,
              QStringList({invite, invite, S("vous ne pouvez pas saisir plus de 40,00% !"), invite}));
    EXPECT_EQ(r.FSolde, Monnaie());

    // Empty levels are left out along with their slash.
    struct Invite {
        const char *n1, *n2, *n3, *attendu;
    } invites[] = {{"A", "", "", "% Section A"},
                   {"A", "B", "", "% Section A/B"},
                   {"ABCDEFGHIJKL", "MNOPQRSTUVWX", "YZ", "% Section ABCDEFGH/MNOPQRST/YZ"}};
    for (const Invite& i : invites)
        EXPECT_EQ(TReglesSaisieAna::InvitePourcentage(S(i.n1), S(i.n2), S(i.n3)), S(i.attendu));

    // Comma and dot are both accepted, as are surrounding spaces. Values go up to 999,99 with at
    // most two decimals; a sign or an empty text is refused.
    struct Lecture {
        const char* texte;
        bool lu;
        const char* valeur;
    } lectures[] = {{"12", true, "12"},         {"12,5", true, "12.5"}, {" 33.33 ", true, "33.33"},
                    {"999,99", true, "999.99"}, {"1000", false, "0"},   {"1,234", false, "0"},
                    {"-5", false, "0"},         {"", false, "0"}};
    for (const Lecture& l : lectures) {
        SCOPED_TRACE(l.texte);
        // A fresh zero amount for each case shows that a refused text leaves no partial value
        // behind.
        Monnaie p;
        EXPECT_EQ(TReglesSaisieAna::LirePourcentage(S(l.texte), p), l.lu);
        EXPECT_EQ(p, M(l.valeur));
    }
}

TEST_F(ReglesSaisieAna, RepartitionDesQuantitesSurLesLignes) {
    TLigneSaisieAna ligne{1, M("100"), Monnaie(), M("7"), M("3"), true};
    // Each row gets quantities in proportion to its amount: 30 x 7 / 100 = 2.1 and 30 x 3 / 100 =
    // 0.9. The last one gets 7 - 4.2 = 2.8 and 3 - 1.8 = 1.2.
    const auto q = TReglesSaisieAna::RepartirQuantites({M("30"), M("30"), M("40")}, ligne);
    ASSERT_EQ(q.size(), 3);
    EXPECT_EQ(q[0], std::make_pair(M("2.1"), M("0.9")));
    EXPECT_EQ(q[1], std::make_pair(M("2.1"), M("0.9")));
    // The last row takes what is left.
    EXPECT_EQ(q[2], std::make_pair(M("2.8"), M("1.2")));
    // Thirds: each row its rounded share, the last the rest.
    const auto t = TReglesSaisieAna::RepartirQuantites({M("33.33"), M("33.33"), M("33.34")},
                                                       {1, M("100"), Monnaie(), M("1"), Monnaie(), true});
    // The total must equal the line's quantity exactly, with no rounding loss: 0.3333 + 0.3333 +
    // 0.3334 = 1.
    EXPECT_EQ(t[0].first + t[1].first + t[2].first, M("1"));
    EXPECT_EQ(t[2].first, M("0.3334"));
}
