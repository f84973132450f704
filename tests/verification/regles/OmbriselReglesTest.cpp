/*
 * Checks the decisions taken around a verification run without starting one. Rows written to a Jet
 * commons base are read back through the dossier list queries. The choices go through the range
 * reader, the question and the mode builder. Simple flags then decide the reload of the snapshot,
 * the refusal without it and the failure message when no base opened. The cases sit in tables
 * walked by loops, so a new rule is mostly a new row, and the texts shown to the user are compared
 * in whole or by their beginning.
 */
#include "foundation/noyau/U_ErreurJournalisee.h"
#include "platform/Exception.h"
#include "platform/jet/JetStore.h"
#include "tests/support/BasesFamilles.h"
#include "tests/support/Dossiers.h"
#include "verification/U_OmbriselRegles.h"
#include "verification/U_VerificationLiensGED.h"
#include <QtCore/QStringList>
#include <gtest/gtest.h>
#include <optional>

namespace {

// The codes a dossier list gives on a firm's commons base.
QStringList codesListes(TJetStore& communs, const QString& sql) {
    // The dossier code is read from the second column (index 1), so the list queries must keep it
    // there. Rows stay in the query's order, on which the list comparisons below depend.
    QStringList codes;
    for (const QVariantList& ligne : communs.requete(sql).lignes)
        codes << ligne.value(1).toString();
    return codes;
}

} // namespace

// The lists run on the commons as the window runs them: the firm's code and the bounds are values,
// whatever they hold; the exited dossiers are left out on demand.
TEST(OmbriselRegles, ListesDeDossiers) {
    test::DossierTemporaire dossier;
    TJetStore c =
        test::creerBaseFamille(QStringLiteral("C_COMMUN"), dossier.fichier(QStringLiteral("C_COMMUN.MDB")));
    const QString insertion =
        QStringLiteral("INSERT INTO DOSSIER (CAB_CODE, DOS_CODE, DOS_RS, DOS_DAT_SORTIE) VALUES (%1)");
    // Jet SQL doubles a quote inside a string, so these rows belong to the firm A"1. The exit
    // dates cover zero, a real date and Null: only the real date counts as exited. The row of firm
    // A shares the code 0042 and must not come out.
    for (const char* valeurs : {"\"A\"\"1\", \"0042\", \"X\", 0", "\"A\"\"1\", \"0043\", \"Y\", #01/31/2024#",
                                "\"A\"\"1\", \"0044\", \"Z\", Null", "\"A\", \"0042\", \"AUTRE\", 0",
                                "\"A\"\"1\", \"0049\"\"9\", \"Q\", 0"})
        c.executer(insertion.arg(QString::fromLatin1(valeurs)));
    const QString cabinet = QStringLiteral("A\"1");
    EXPECT_EQ(codesListes(c, RequeteDossiersCabinet(cabinet)),
              (QStringList{QStringLiteral("0042"), QStringLiteral("0043"), QStringLiteral("0044"),
                           QStringLiteral("0049\"9")}));
    // Both bounds are included: 0042 to 0044 gives three codes, and loses 0043 once the exited
    // dossiers are left out. The range 0043 to 0043 is then empty.
    struct Cas {
        QString debut, fin;
        bool sansSortis;
        QStringList codes;
    } cas[] = {
        {QStringLiteral("0042"),
         QStringLiteral("0044"),
         false,
         {QStringLiteral("0042"), QStringLiteral("0043"), QStringLiteral("0044")}},
        {QStringLiteral("0042"),
         QStringLiteral("0044"),
         true,
         {QStringLiteral("0042"), QStringLiteral("0044")}},
        {QStringLiteral("0043"), QStringLiteral("0043"), true, {}},
        {QStringLiteral("0049\"9"), QStringLiteral("0049\"9"), false, {QStringLiteral("0049\"9")}},
        {QStringLiteral("0043"), QStringLiteral("0043\" OR \"1\"=\"1"), false, {QStringLiteral("0043")}},
    };
    // In the last case the end bound is compared as one long text that sorts after 0043 and before
    // 0044, so only 0043 is listed. Pasted into the SQL it would make the condition true for other
    // rows too.
    for (const Cas& k : cas)
        EXPECT_EQ(codesListes(c, RequeteDossiersAVerifier(cabinet, k.debut, k.fin, k.sansSortis)), k.codes)
            << k.debut.toStdString() << " " << k.sansSortis;
}

// Three outcomes are told apart: a valid range, a refusal without a named text, and a refusal
// naming the text that is not a whole number. A missing bound is judged before any conversion,
// which is why "abc" with an empty end names nothing. Zero, negative and reversed bounds convert
// well and are refused for their values.
TEST(OmbriselRegles, FourchetteDesNumeros) {
    struct Cas {
        const char *debut, *fin;
        bool valide;
        qint64 d, f;         // when valid
        const char* fautive; // nullptr: none
    } cas[] = {
        {"5", "10", true, 5, 10, nullptr}, {" 5 ", "5", true, 5, 5, nullptr},
        {"", "10", false, 0, 0, nullptr},  {"abc", "", false, 0, 0, nullptr}, // a missing bound first
        {"0", "10", false, 0, 0, nullptr}, {"-3", "10", false, 0, 0, nullptr},
        {"10", "5", false, 0, 0, nullptr}, {"1a", "10", false, 0, 0, "1a"},
        {"5", "1,5", false, 0, 0, "1,5"},  {"x", "y", false, 0, 0, "x"}, // the start named first
    };
    for (const auto& k : cas) {
        const TFourchetteLue r = LireFourchette(QString::fromLatin1(k.debut), QString::fromLatin1(k.fin));
        EXPECT_EQ(r.valide, k.valide) << k.debut << "|" << k.fin;
        // The zeros in the refused rows only fill the table, so the numbers are compared for valid
        // ranges alone. " 5 " must read as 5, spaces ignored.
        if (r.valide)
            EXPECT_EQ(std::make_pair(r.debut, r.fin), std::make_pair(k.d, k.f)) << k.debut;
        // A null QString, not merely an empty one, says that no text was at fault.
        EXPECT_EQ(r.fautive.isNull(), k.fautive == nullptr) << k.debut << "|" << k.fin;
        if (k.fautive)
            EXPECT_EQ(r.fautive, QString::fromLatin1(k.fautive));
    }
}

// From the choices: the refusal before anything runs, the question asked, and the run's mode.
TEST(OmbriselRegles, ChoixAvantTraitement) {
    const QString refusFourchette =
        QStringLiteral("Veuillez renseigner correctement les numéros DAA_ID dans les champs début et fin");
    enum Question { Aucune, Plage, Correction };
    // The last field has three states: no value when building the mode throws, an empty text when
    // the choices are accepted, and otherwise the exact refusal.
    struct Cas {
        bool suppression, suppressionFourchette, coche;
        const char *debut, *fin;
        Question question;
        std::optional<QString> refus; // nullopt: the mode raises the conversion error
    } cas[] = {
        {false, false, false, "", "", Aucune, QString()},
        {false, false, false, "x", "", Aucune, QString()}, // unchecked: the range is not read
        {false, false, true, "100", "200", Aucune, QString()},
        {false, false, true, "200", "100", Aucune, refusFourchette},
        {false, false, true, "", "100", Aucune, refusFourchette},
        {false, false, true, "1O0", "200", Aucune, std::nullopt},
        {true, false, false, "", "", Correction, QString()},
        {false, true, true, "100", "200", Plage, QString()},
        {true, true, true, "100", "200", Plage, QString()},        // the range deletion runs instead
        {true, true, true, "200", "100", Aucune, refusFourchette}, // refused: not confirmed first
        {false, true, true, "x", "200", Aucune, std::nullopt},
    };
    for (const auto& k : cas) {
        TChoixTraitement c;
        // The dossier bounds are in order for each row, so the outcome depends on the flags and
        // the DAA_ID range only.
        c.debutDossier = QStringLiteral("0042");
        c.finDossier = QStringLiteral("0044");
        c.suppressionActivee = k.suppression;
        c.suppressionFourchette = k.suppressionFourchette;
        c.fourchetteActive = k.coche;
        c.debutDAA_ID = QString::fromLatin1(k.debut);
        c.finDAA_ID = QString::fromLatin1(k.fin);
        const std::string nom =
            std::to_string(k.suppression) + std::to_string(k.suppressionFourchette) + k.debut + "|" + k.fin;
        EXPECT_TRUE(RefusChoixDossiers(c).isEmpty());
        // Called outside any try block, so it must stay silent on a range it cannot read: "1O0",
        // with a letter O, gives an empty question here and the conversion error only later, from
        // ModeTraitement.
        const QString question = QuestionAvantTraitement(c);
        EXPECT_EQ(question.isEmpty(), k.question == Aucune) << nom;
        // The question repeats the bounds as typed. Only its beginning is compared, so the end of
        // the text may change freely.
        if (k.question == Plage)
            EXPECT_TRUE(question.startsWith(
                QStringLiteral("Attention, vous allez supprimer toutes les références GED "
                               "comprises entre %1 et %2 (bornes exclues)")
                    .arg(c.debutDAA_ID, c.finDAA_ID)))
                << nom;
        if (k.question == Correction)
            EXPECT_TRUE(question.startsWith(
                QStringLiteral("Attention, vous allez supprimer l'ensemble des liens GED erronés")))
                << nom;
        TModeVerification mode;
        QString refus;
        if (!k.refus) {
            try {
                // Reaching the next line means that nothing was thrown, which is a failure for
                // these rows. The message quotes the start bound because that is the unreadable
                // one in both of them.
                ModeTraitement(c, mode, refus);
                ADD_FAILURE() << nom;
            } catch (const Exception& e) {
                EXPECT_EQ(e.Message(),
                          QStringLiteral("'%1' n'est pas une valeur entière correcte").arg(c.debutDAA_ID))
                    << nom;
            }
            // The checks below dereference the expected refusal, which has no value in this
            // branch.
            continue;
        }
        EXPECT_EQ(ModeTraitement(c, mode, refus), k.refus->isEmpty()) << nom;
        EXPECT_EQ(refus, *k.refus) << nom;
        if (!refus.isEmpty())
            continue;
        // The mode carries both deletion flags as chosen, even when both are set; giving way to
        // the range deletion is not done here.
        EXPECT_EQ(mode.suppressionActivee, k.suppression);
        EXPECT_EQ(mode.suppressionFourchette, k.suppressionFourchette);
        EXPECT_EQ(mode.fourchetteActive, k.coche);
        // Accepted rows with the box checked all use 100 to 200, so 150 is inside and 100 is not.
        // Unchecked rows hold no number at all.
        EXPECT_EQ(mode.dansFourchette(150), k.coche) << nom;
        EXPECT_FALSE(mode.dansFourchette(100)) << nom; // bounds excluded
    }
    // Codes are ordered as text: "B" comes after "A10", so this pair is reversed and refused.
    TChoixTraitement inverse;
    inverse.debutDossier = QStringLiteral("B");
    inverse.finDossier = QStringLiteral("A10");
    EXPECT_EQ(RefusChoixDossiers(inverse),
              QStringLiteral("Le dossier de fin est supérieur au dossier de début"));
}

// When the snapshot is taken again, and which runs are refused without it; when a run verified
// nothing.
TEST(OmbriselRegles, InstantaneEtEchec) {
    enum Refus { Aucun, Correction, Verification, VerificationJournalisee };
    // In these rows the reload follows the repair flag alone: with both deletions set the snapshot
    // is still reloaded, and its absence is refused as for a repair.
    struct Cas {
        bool suppression, suppressionFourchette, charge, echecJournalise;
        bool recharge;
        Refus refus;
    } cas[] = {
        {false, false, true, false, false, Aucun},
        {false, false, false, false, false, Verification},
        {false, false, false, true, false, VerificationJournalisee},
        {true, false, true, false, true, Aucun},
        {true, false, false, true, true, Correction},
        {false, true, false, true, false, Aucun}, // the range deletion looks nothing up
        {true, true, false, false, true, Correction},
    };
    // Taken by reference because the row number used as a label is computed from the element's
    // address; a copy would give a meaningless number.
    for (const auto& k : cas) {
        TModeVerification m;
        m.suppressionActivee = k.suppression;
        m.suppressionFourchette = k.suppressionFourchette;
        const int nom = int(&k - cas);
        EXPECT_EQ(InstantaneARecharger(m), k.recharge) << nom;
        Refus refus = Aucun;
        QString message;
        // Handlers are tried in order, so the one for the already logged error stands before the
        // general one. When nothing is thrown, the result stays Aucun.
        try {
            RefuserSansInstantane(m, k.charge, k.echecJournalise);
        } catch (const EErreurJournalisee& e) {
            refus = VerificationJournalisee;
            message = e.Message();
        } catch (const Exception& e) {
            message = e.Message();
            // A refused repair is known only by this phrase. It comes as the general error even
            // when the load failure was already logged, as the fifth row shows.
            refus = message.contains(QStringLiteral("la correction des liens GED est impossible !"))
                        ? Correction
                        : Verification;
        }
        EXPECT_EQ(refus, k.refus) << nom;
        if (refus != Aucun)
            EXPECT_TRUE(
                message.startsWith(QStringLiteral("La base YAV \"\" (YavClientSqlBase) du serveur \"\"")))
                << nom;
    }
    // The first number counts the dossiers treated and the second the bases opened: one open base
    // out of three dossiers is enough to give no message.
    EXPECT_TRUE(EchecAucuneBaseOuverte(0, 0, QStringLiteral("/compta")).isEmpty()); // nothing to treat
    EXPECT_TRUE(EchecAucuneBaseOuverte(3, 1, QStringLiteral("/compta")).isEmpty());
    EXPECT_TRUE(EchecAucuneBaseOuverte(3, 0, QStringLiteral("/compta"))
                    .startsWith(QStringLiteral(
                        "Aucune base des 3 dossiers traités n'a pu être ouverte dans \"/compta\" "
                        "(RepCompta) : aucun lien GED n'a été vérifié !")));
}
