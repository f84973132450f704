/*
 * Exercises the functions for document references, account numbers, entry-error texts and password
 * arguments, together with static methods of TNumeroSecu. Literal input is compared with literal
 * results; the reference and account tests walk local tables, so one text is checked against
 * several functions and is streamed into the failure message to identify its row. No fixture or
 * variable is shared, so the tests do not depend on their order. The password test chains calls:
 * it scrambles a text, builds the command-line argument from it, then unscrambles the quoted value
 * with the same key.
 */
#include <gtest/gtest.h>

#include "tests/support/ImpressionQString.h"

#include "foundation/texte/U_Cryptage.h"
#include "foundation/texte/U_NumeroSecu.h"
#include "foundation/texte/U_UtilsGestionGeneral.h"
#include "foundation/texte/U_ZuvException.h"
#include "tests/support/Textes.h"

TEST(ReferencesDocuments, FormesDeReference) {
    // Number and type are expected separately: a known prefix keeps its type even when the number
    // after it cannot be read and comes back as -1. "GED;abc" thus expects -1 with type 1, while
    // "ged;123" expects -1 with type 0.
    struct Cas {
        const char16_t* texte;
        int ged;
        qint64 paniere;
        int type;
    };
    // "PANIERE;4294967296" is 2^32: it would fit the qint64 column, yet the expected result is -1,
    // so the accepted range is narrower than that type.
    const Cas cas[] = {
        {u"GED;123", 123, -1, 1},
        {u"GED;0", 0, -1, 1},
        {u"GED;007", 7, -1, 1},
        {u"GED;-5", -5, -1, 1},
        {u"GED;2147483647", 2147483647, -1, 1},
        {u"GED;-2147483648", -2147483647 - 1, -1, 1},
        {u"GED;2147483648", -1, -1, 1}, // overflow
        {u"GED;99999999999999999999", -1, -1, 1},
        {u"GED;", -1, -1, 1},
        {u"GED;-", -1, -1, 1},
        {u"GED;abc", -1, -1, 1},
        {u"GED; 12", -1, -1, 1}, // no blanks
        {u"GED;12 ", -1, -1, 1},
        {u"GED;+12", -1, -1, 1}, // no "+"
        {u"GED;$1F", -1, -1, 1}, // no hexadecimal
        {u"GED;0x1F", -1, -1, 1},
        {u"GED;1;2", -1, -1, 1},
        {u"GED;１２", -1, -1, 1}, // digits of other scripts
        {u"ged;123", -1, -1, 0},  // case-sensitive prefix
        {u"GED123", -1, -1, 0},
        {u"PANIERE;45", -1, 45, 2},
        {u"PANIERE;", -1, -1, 2},
        {u"PANIERE;4294967296", -1, -1, 2},
        {u"paniere;45", -1, -1, 0},
        {u"Facture 12", -1, -1, 0},
        {u"", -1, -1, 0},
    };
    for (const Cas& c : cas) {
        const QString t = T(c.texte);
        EXPECT_EQ(NumeroReferenceGED(t), c.ged) << t.toStdString();
        EXPECT_EQ(NumeroReferenceGED(QByteArrayView(t.toUtf8())), c.ged) << t.toStdString(); // read on UTF-8
        EXPECT_EQ(NumeroReferencePaniere(t), c.paniere) << t.toStdString();
        EXPECT_EQ(TypeReferenceDocument(true, t, QString()), c.type) << t.toStdString();
        // The flag selects the text to read: the first when true, the second when false. "GED;1"
        // sits in the unread place, so reading the wrong argument would give type 1 and fail on
        // the rows expecting 0 or 2.
        EXPECT_EQ(TypeReferenceDocument(false, QStringLiteral("GED;1"), t), c.type) << t.toStdString();
    }
    EXPECT_TRUE(EstReferenceGED(QStringLiteral("GED;x")));
    EXPECT_FALSE(EstReferencePaniere(QStringLiteral("PANIER;1")));
    EXPECT_EQ(ReferenceGED(42), QStringLiteral("GED;42"));
    // The smallest int is computed because 2147483648 does not fit an int literal. Writing it and
    // reading it back must lose neither the sign nor the last unit.
    EXPECT_EQ(NumeroReferenceGED(ReferenceGED(-2147483647 - 1)), -2147483647 - 1);
}

TEST(Comptes, Genres) {
    // A leading capital C or F gives the type; the empty text, digits and a lower-case "cdupont"
    // fall back to G.
    EXPECT_EQ(ObtenirTypeCompte(QString()), u'G');
    EXPECT_EQ(ObtenirTypeCompte(QStringLiteral("401000")), u'G');
    EXPECT_EQ(ObtenirTypeCompte(QStringLiteral("CDUPONT")), u'C');
    EXPECT_EQ(ObtenirTypeCompte(QStringLiteral("FMARTIN")), u'F');
    EXPECT_EQ(ObtenirTypeCompte(QStringLiteral("cdupont")), u'G');
    EXPECT_TRUE(EstCompteTiers(QStringLiteral("F1")));
    EXPECT_FALSE(EstCompteTiers(QStringLiteral("411")));
    EXPECT_FALSE(EstNumeroCompte(QStringLiteral("6")));
    EXPECT_TRUE(EstNumeroCompte(QStringLiteral("60")));
    EXPECT_TRUE(EstNumeroCompte(QStringLiteral("CX")));
    EXPECT_FALSE(EstNumeroCompte(QStringLiteral("X1")));
    struct Cas {
        const char16_t* num;
        bool immo;
        bool c4886;
        bool icp;
    };
    // The icp column is true wherever immo or c4886 is, and also for 606 and 706. Leading digits
    // decide: 48870 goes with 4887 while 4888 does not, and 275 is accepted where 280 and a bare 2
    // are not.
    const Cas cas[] = {
        {u"201000", true, false, true}, {u"275", true, false, true},   {u"280", false, false, false},
        {u"2", false, false, false},    {u"4886", false, true, true},  {u"48870", false, true, true},
        {u"4888", false, false, false}, {u"606", false, false, true},  {u"706", false, false, true},
        {u"", false, false, false},     {u"C20", false, false, false},
    };
    for (const Cas& c : cas) {
        EXPECT_EQ(EstCompteImmobilisation(T(c.num)), c.immo) << T(c.num).toStdString();
        EXPECT_EQ(EstCompte4886Ou4887(T(c.num)), c.c4886) << T(c.num).toStdString();
        EXPECT_EQ(EstCompteImmoChargeProduit(T(c.num)), c.icp) << T(c.num).toStdString();
    }
    // The leading digit picks one of the last three arguments: 6 takes the first, 7 the second,
    // and the accounts of the loop the third. The result is 0 for an empty account, or for 606
    // when the second argument is 0.
    EXPECT_EQ(ChoisirSelonClasseCompte(QStringLiteral("606"), 1, 6, 7, 9), 6);
    EXPECT_EQ(ChoisirSelonClasseCompte(QStringLiteral("706"), 1, 6, 7, 9), 7);
    for (const char16_t* autre : {u"1", u"5", u"8", u"C1", u"F1"})
        EXPECT_EQ(ChoisirSelonClasseCompte(T(autre), 3, 6, 7, 9), 9);
    EXPECT_EQ(ChoisirSelonClasseCompte(QStringLiteral("9"), 1, 6, 7, 9), 0);
    EXPECT_EQ(ChoisirSelonClasseCompte(QStringLiteral("606"), 0, 6, 7, 9), 0);
    EXPECT_EQ(ChoisirSelonClasseCompte(QString(), 1, 6, 7, 9), 0);
    // The first argument is the prefix and the second the text searched. An empty prefix matches,
    // a prefix longer than the text does not, and case counts.
    EXPECT_TRUE(CommencePar(QString(), QStringLiteral("abc")));
    EXPECT_TRUE(CommencePar(QStringLiteral("abc"), QStringLiteral("abc")));
    EXPECT_FALSE(CommencePar(QStringLiteral("abcd"), QStringLiteral("abc")));
    EXPECT_FALSE(CommencePar(QStringLiteral("A"), QStringLiteral("abc")));
}

TEST(ErreursEcriture, Textes) {
    static_assert(sizeof(TErreurEcriture) == 1);
    // These numbers are pinned at compile time because the function also takes plain integers, as
    // the calls with 2 and 24 show; renumbering the enum would shift the texts.
    static_assert(eeCptSurpervise == 23 && eeDebDifCre == 8 && eeEcritureValidee == 22);
    EXPECT_EQ(TexteErreurEcriture(eeFichier), QStringLiteral("Erreur lors de l'écriture sur disque !"));
    EXPECT_EQ(TexteErreurEcriture(2), QStringLiteral("Compte client dans un journal d'achat ! "));
    EXPECT_EQ(TexteErreurEcriture(eeCptSurpervise),
              QStringLiteral("Compte supervisé mais collaborateur non superviseur!"));
    EXPECT_EQ(TexteErreurEcriture(eeOk), QString());
    EXPECT_EQ(TexteErreurEcriture(24), QString());
    // The high bit is ignored: 0x80 | 8 is 136 and still gives the text of 8, whereas 24, just
    // past the last code, gives an empty text.
    EXPECT_EQ(TexteErreurEcriture(0x80 | eeDebDifCre), QStringLiteral("Débit différent du crédit !"));
}

TEST(NumeroSecu, Cle) {
    // The key is 97 minus the number modulo 97: 1850275123456 leaves 72, so the key is 25.
    EXPECT_EQ(TNumeroSecu::CalculCleSecu(QStringLiteral("1850275123456")), 25);
    EXPECT_EQ(TNumeroSecu::CalculCleSecu(QStringLiteral("   ")), 0);
    // Letters in the department are replaced before the division: 2A counts as 19 and 2B as 18.
    EXPECT_EQ(TNumeroSecu::CalculCleSecu(QStringLiteral("185022A123456")),
              TNumeroSecu::CalculCleSecu(QStringLiteral("1850219123456")));
    EXPECT_EQ(TNumeroSecu::CalculCleSecu(QStringLiteral("185022B123456")),
              TNumeroSecu::CalculCleSecu(QStringLiteral("1850218123456")));
    // Short numbers are padded with zeros on the right.
    EXPECT_EQ(TNumeroSecu::CalculCleSecu(QStringLiteral("18502")),
              TNumeroSecu::CalculCleSecu(QStringLiteral("1850200000000")));
    // The two failures differ in type: a stray letter raises EConvertError, a text of 256
    // characters ERangeError. Blank text raises neither and gives 0.
    EXPECT_THROW(TNumeroSecu::CalculCleSecu(QStringLiteral("18502X5123456")), EConvertError);
    EXPECT_THROW(TNumeroSecu::CalculCleSecu(QString(256, u'1')), ERangeError);
    const int cle = TNumeroSecu::CalculCleSecu(QStringLiteral("2990199999999"));
    // The remainder runs from 0 to 96, so 97 minus it stays between 1 and 97 and is never 0.
    EXPECT_GE(cle, 1);
    EXPECT_LE(cle, 97);
}

TEST(NumeroSecu, Modulo) {
    EXPECT_EQ(TNumeroSecu::_Mod(QStringLiteral("1850275123456"), 97), 72);
    EXPECT_EQ(TNumeroSecu::_Mod(QStringLiteral("0"), 97), 0);
    // Beyond 64 bits: 10^30 mod 7 = 1.
    EXPECT_EQ(TNumeroSecu::_Mod(QStringLiteral("1") + QString(30, u'0'), 7), 1);
    EXPECT_EQ(TNumeroSecu::_Mod(QStringLiteral("255"), 255), 0);
    EXPECT_THROW(TNumeroSecu::_Mod(QStringLiteral("12"), 0), ERangeError);
}

TEST(NumeroSecu, Format) {
    EXPECT_EQ(TNumeroSecu::FormaterNumeroSecu(QStringLiteral("1850275123456"), 7),
              QStringLiteral("1 85 02 75 123 456 07"));
    // A key of -1 leaves the key out but keeps the blank before it. Separators also stay when
    // groups are empty: "185" with key 25 has five blanks between 85 and 25.
    EXPECT_EQ(TNumeroSecu::FormaterNumeroSecu(QStringLiteral("1850275123456"), -1),
              QStringLiteral("1 85 02 75 123 456 "));
    EXPECT_EQ(TNumeroSecu::FormaterNumeroSecu(QStringLiteral("185"), 25), QStringLiteral("1 85     25"));
}

TEST(ArgumentMotDePasse, JamaisEnClair) {
    const unsigned char cle = CleMotDePasse();
    // The quote inside the password checks that the argument's own delimiters do not cut the value
    // short.
    const QString stocke = CrypterMotDePasse(QStringLiteral("Secret\"1"), cle, false);
    // Checks the wrapping and returns what lies between the quotes. The prefix is 13 characters
    // long and the closing quote one more, hence size - 14. EXPECT is used because ASSERT cannot
    // return from a function that yields a value.
    auto valeur = [](const QString& argument) {
        EXPECT_TRUE(argument.startsWith(QStringLiteral("-PASSCRYPTE=\""))) << argument.toStdString();
        EXPECT_TRUE(argument.endsWith(u'"'));
        return argument.mid(13, argument.size() - 14);
    };
    // Already scrambled: passed as it is.
    EXPECT_EQ(ArgumentMotDePasse(stocke, true), QStringLiteral("-PASSCRYPTE=\"") + stocke + u'"');
    // To be handed unscrambled in lower case: scrambled again, the receiver reads the lower-case password.
    const QString argument = ArgumentMotDePasse(stocke, false);
    EXPECT_FALSE(argument.contains(QStringLiteral("ecret"), Qt::CaseInsensitive));
    EXPECT_EQ(DecrypterMotDePasse(valeur(argument), cle), QStringLiteral("secret\"1"));
    // Administrator form kept.
    const QString admin = CrypterMotDePasse(QStringLiteral("ADMIN"), cle, true);
    const QString argAdmin = ArgumentMotDePasse(admin, false);
    EXPECT_TRUE(valeur(argAdmin).startsWith(u'$'));
    EXPECT_EQ(DecrypterMotDePasse(valeur(argAdmin), cle), QStringLiteral("admin"));
    // A password stored in clear is scrambled before it goes on the command line.
    const QString clair = ArgumentMotDePasse(QStringLiteral("motdepasse"), true);
    EXPECT_FALSE(clair.contains(QStringLiteral("motdepasse")));
    EXPECT_EQ(DecrypterMotDePasse(valeur(clair), cle), QStringLiteral("motdepasse"));
    // An empty password still produces the prefix and both quotes, and reads back as empty.
    EXPECT_EQ(DecrypterMotDePasse(valeur(ArgumentMotDePasse(QString(), false)), cle), QString());
}
