/*
 * Checks typed registry values in memory and their trip to the stored registry and back. The
 * conversions are tested on TValReg objects alone; the other tests give TRegistre a root and a key
 * path, load, read or add values through Champ, then save and load again. FichierRegistre reads
 * and writes the same keys beneath TRegistre, to prepare values and to check what was really
 * stored. Chemin, and RootKey where it is not the default, must be set before Charger or
 * Enregistrer.
 */
#include "foundation/fichiers/U_Registre.h"
#include "tests/support/RegistreTemporaire.h"
#include <gtest/gtest.h>

namespace {

// GoogleTest builds a new fixture object for each test, so registre exists before the body runs
// and is destroyed after it.
class TRegistreTest : public ::testing::Test {
protected:
    test::RegistreTemporaire registre;
};

// Reading and writing through the three forms, whatever the stored type.
TEST(TValReg, Conversions) {
    TValRegString s(QStringLiteral("S"), QStringLiteral("vrai"));
    EXPECT_TRUE(s.GetAsBoolean());
    // Anything but 1, TRUE or VRAI, in any case, reads as false without an exception; a trailing
    // blank is enough to spoil the match.
    for (const char* faux : {"2", "", "oui", "true "})
        EXPECT_FALSE(TValRegString(QStringLiteral("S"), QString::fromUtf8(faux)).GetAsBoolean()) << faux;
    for (const char* vrai : {"1", "TRUE", "True", "VRAI"})
        EXPECT_TRUE(TValRegString(QStringLiteral("S"), QString::fromUtf8(vrai)).GetAsBoolean()) << vrai;
    s.SetAsBoolean(false);
    EXPECT_EQ(s.Valeur, QStringLiteral("FALSE"));
    s.SetAsInteger(-12);
    EXPECT_EQ(s.GetAsInteger(), -12);
    // Leading blanks are skipped and "$" introduces hexadecimal: 1F is 16 + 15 = 31. A trailing
    // blank, as in the next value, makes the text invalid.
    s.SetAsString(QStringLiteral("  $1F"));
    EXPECT_EQ(s.GetAsInteger(), 31);
    s.SetAsString(QStringLiteral("12 "));
    try {
        s.GetAsInteger();
        ADD_FAILURE() << "no exception";
    } catch (const EGestionRegistre& e) {
        EXPECT_EQ(e.Message(),
                  QStringLiteral("La clé de registre \"S\" n'est pas une valeur entière correcte !"));
    }

    TValRegInteger i(QStringLiteral("I"), 256);
    EXPECT_FALSE(i.GetAsBoolean()); // low byte 0
    EXPECT_EQ(i.GetAsString(), QStringLiteral("256"));
    // Text that is no integer, or one too large for 32 bits, leaves the old value in place and
    // throws nothing, unlike GetAsInteger on a string value.
    i.SetAsString(QStringLiteral("abc"));
    EXPECT_EQ(i.Valeur, 256);
    i.SetAsString(QStringLiteral("99999999999"));
    EXPECT_EQ(i.Valeur, 256);
    i.SetAsString(QStringLiteral("-7"));
    EXPECT_EQ(i.Valeur, -7);
    i.SetAsBoolean(true);
    EXPECT_EQ(i.Valeur, 1);

    TValRegBoolean b(QStringLiteral("B"), true);
    EXPECT_EQ(b.GetAsString(), QStringLiteral("TRUE"));
    EXPECT_EQ(b.GetAsInteger(), 1);
    // 0x100 is not zero, but its low byte is, and that byte decides the boolean.
    b.SetAsInteger(0x100);
    EXPECT_FALSE(b.Valeur);
    b.SetAsString(QStringLiteral("Vrai"));
    EXPECT_TRUE(b.Valeur);
}

TEST_F(TRegistreTest, ChampsEnregistresPuisRecharges) {
    const QString cle = QStringLiteral("Software\\TILGO-DREMU\\DazAdoroz\\ChoixImpression");
    // Values the registry holds before: one the list never names, one binary.
    FichierRegistre hkcu = Registre(HKEY_CURRENT_USER);
    // "Autre" and "Bin" are stored beforehand to show that saving the list keeps values it did not
    // create.
    ASSERT_TRUE(hkcu.ecrireValeurs(
        cle, {TValeurRegistre::chaine(QStringLiteral("Autre"), QStringLiteral("garde")),
              TValeurRegistre::binaire(QStringLiteral("Bin"), QByteArray("\x01\x02", 2))}));
    {
        TRegistre r;
        r.Chemin = cle;
        r.Charger();
        EXPECT_EQ(r.Valeurs.size(), 1u); // the binary value is not loaded
        // Asking for an unknown name adds it to the list with the default, whose type decides the
        // class of the entry.
        EXPECT_EQ(r.Champ(QStringLiteral("Copies"), 2).GetAsInteger(), 2);
        // Once the entry exists, a default of another type neither converts nor replaces it.
        EXPECT_TRUE(dynamic_cast<TValRegInteger*>(&r.Champ(QStringLiteral("Copies"), QStringLiteral("x"))));
        r.Champ(QStringLiteral("Imprimer"), false).SetAsBoolean(true);
        // The default alone is enough for the value to be saved, without any Set call.
        r.Champ(QStringLiteral("CheminPDF"), QStringLiteral("/tmp/é"));
        EXPECT_TRUE(r.Existe(QStringLiteral("imprimer")));
        EXPECT_EQ(&r.Champ(QStringLiteral("IMPRIMER"), true), &r.Champ(QStringLiteral("Imprimer"), false));
        r.Enregistrer();
    }
    TRegistre r;
    // A new object and a path in lower case: the values must come from storage, and key names
    // ignore case.
    r.Chemin = QStringLiteral("software\\tilgo-dremu\\dazadoroz\\choiximpression");
    r.Charger();
    // Autre, Copies, Imprimer and CheminPDF, in that order; Bin is still left out.
    ASSERT_EQ(r.Valeurs.size(), 4u);
    EXPECT_EQ(r.Valeurs[0]->Nom, QStringLiteral("Autre"));
    EXPECT_TRUE(dynamic_cast<TValRegInteger*>(r.Valeurs[1].get()));
    EXPECT_TRUE(dynamic_cast<TValRegBoolean*>(r.Valeurs[2].get()));
    EXPECT_TRUE(r.Champ(QStringLiteral("Imprimer"), false).GetAsBoolean());
    EXPECT_EQ(r.Champ(QStringLiteral("CheminPDF"), QString()).GetAsString(), QStringLiteral("/tmp/é"));
    // The binary value, never loaded into the list, survived Enregistrer unchanged.
    EXPECT_EQ(hkcu.valeur(cle, QStringLiteral("Bin")),
              TValeurRegistre::binaire(QStringLiteral("Bin"), QByteArray("\x01\x02", 2)));
    // A second load starts from an empty list.
    r.Champ(QStringLiteral("Nouveau"), 1);
    r.Charger();
    EXPECT_FALSE(r.Existe(QStringLiteral("Nouveau")));
}

TEST_F(TRegistreTest, MachineEnLectureSeule) {
    TRegistre r;
    r.RootKey = HKEY_LOCAL_MACHINE;
    r.Chemin = QStringLiteral("SOFTWARE\\Absent");
    try {
        r.Charger();
        ADD_FAILURE() << "no exception";
    } catch (const EGestionRegistre& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Imposible d'ouvrir le registre \"SOFTWARE\\Absent\" !"));
    }
    // The value is written straight to the file of the machine root, since EcrireRegistreIni and
    // Enregistrer refuse that root.
    FichierRegistre(FichierRacineRegistre(HKEY_LOCAL_MACHINE))
        .ecrireValeur(QStringLiteral("SOFTWARE\\DareduDarera"),
                      TValeurRegistre::chaine(QStringLiteral("MSIX"), QStringLiteral("OUI")));
    r.Chemin = QStringLiteral("SOFTWARE\\DareduDarera");
    r.Charger();
    EXPECT_EQ(r.Champ(QStringLiteral("MSIX"), QString()).GetAsString(), QStringLiteral("OUI"));
    EXPECT_THROW(r.Enregistrer(), EGestionRegistre);
}

TEST_F(TRegistreTest, ChainesDuRegistre) {
    const QString cle = QStringLiteral("Software\\TILGO-DREMU\\Global");
    EXPECT_EQ(LireRegistreIni(HKEY_CURRENT_USER, cle, QStringLiteral("Tracer")), QString());
    EXPECT_FALSE(Registre(HKEY_CURRENT_USER).cleExiste(cle)); // reading creates nothing
    ASSERT_TRUE(EcrireRegistreIni(HKEY_CURRENT_USER, cle, QStringLiteral("Tracer"), QStringLiteral("1")));
    // Case and a trailing backslash make no difference, for the key or the value name.
    EXPECT_EQ(LireRegistreIni(HKEY_CURRENT_USER, QStringLiteral("SOFTWARE\\tilgo-dremu\\GLOBAL\\"),
                              QStringLiteral("tracer")),
              QStringLiteral("1"));
    Registre(HKEY_CURRENT_USER).ecrireValeur(cle, TValeurRegistre::entier(QStringLiteral("N"), 1));
    // An integer value is not turned into text: it reads as empty, like a missing one.
    EXPECT_EQ(LireRegistreIni(HKEY_CURRENT_USER, cle, QStringLiteral("N")), QString());
    // The refusal is reported by false here, whereas TRegistre::Enregistrer throws.
    EXPECT_FALSE(EcrireRegistreIni(HKEY_LOCAL_MACHINE, cle, QStringLiteral("Tracer"), QStringLiteral("1")));
    EXPECT_EQ(LireRegistreIni(HKEY_LOCAL_MACHINE, cle, QStringLiteral("Tracer")), QString());
}

} // namespace
