// Fixed-width fields: the cutter over the TILGO layouts, the widths of the layouts, and the
// parsing of one line of the update file.
#include "payroll/U_MajPaie.h"

#include "foundation/texte/U_ZuvException.h"

#include <gtest/gtest.h>

using namespace Qt::Literals::StringLiterals;

namespace {

// A payroll plan line: letter, command, plan "01", the 100 characters of the rubrique field
// (rubrique 1234 then blanks up to a final "Z"), options "0007".
QString lignePlan() {
    // The line is 7 + 100 + 4 = 111 characters long. The "Z" in the last place of the rubrique
    // field stops the cutter from dropping the blanks before it, so a field cut even one character
    // short or long gives a different value.
    return QStringLiteral("PAJOU01") + QStringLiteral("1234").leftJustified(99, u' ') + u'Z' +
           QStringLiteral("0007");
}

struct CasChamp {
    const char* nom;
    QString ligne;
    TChamps champs;
    const char* champ;
    // Qt compares null and empty strings as equal, so QString() here means "nothing left", whether
    // the field is blank, starts past the end of the line or has an unknown name.
    QString attendu;
};

TEST(ExtraireChamp, ParNom) {
    // Blanks are removed at the end of a field only, so a key of "  12" keeps its two leading
    // ones. Cut to 109 characters, the plan line still holds two of the four option digits, "00";
    // cut to 107 it stops just before them and the field is empty.
    const CasChamp cas[] = {
        // The four fields before SPLA-EXIST take 107 characters: it is read from 108 to 111.
        {"SPLA-EXIST en 108", lignePlan(), ChampsEnregTILGO_P, "SPLA-EXIST", QStringLiteral("0007")},
        {"champ de 100 sans ses blancs", lignePlan(), ChampsEnregTILGO_P, "SPLA-RUB",
         QStringLiteral("1234").leftJustified(99, u' ') + u'Z'},
        {"fin de ligne dans le champ", lignePlan().left(109), ChampsEnregTILGO_P, "SPLA-EXIST",
         QStringLiteral("00")},
        {"ligne plus courte que le début", lignePlan().left(107), ChampsEnregTILGO_P, "SPLA-EXIST",
         QString()},
        {"champ de blancs", QStringLiteral("LAJOU    Libellé"), ChampsEnregTILGO_L, "SLIC-CLE", QString()},
        {"blancs de tête gardés", QStringLiteral("LAJOU  12  Libellé  "), ChampsEnregTILGO_L, "SLIC-CLE",
         QStringLiteral("  12")},
        {"blancs de fin ôtés", QStringLiteral("LAJOU0012  Libellé  \r"), ChampsEnregTILGO_L, "SLIC-INT",
         QStringLiteral("  Libellé")},
        {"nom absent", lignePlan(), ChampsEnregTILGO_P, "SPLA-NUMERO", QString()},
        {"nom sensible à la casse", lignePlan(), ChampsEnregTILGO_P, "spla-exist", QString()},
    };
    for (const CasChamp& c : cas) {
        // The old text proves that the cutter overwrites its output even when it finds nothing;
        // otherwise a caller reusing one variable would keep the previous field's value.
        QString valeur = QStringLiteral("ancienne");
        ExtraireChampParNom(c.ligne, QString::fromLatin1(c.champ), c.champs, valeur, false);
        EXPECT_EQ(valeur, c.attendu) << c.nom;
    }
}

TEST(ExtraireChamp, ParPositionEtConversionOEM) {
    // "é" of CP850 (0x82) read as Windows-1252 is "‚".
    const QString ligne = QStringLiteral("LAJOU0012Ann\u201Aes");
    QString valeur;
    // Positions count from 0 in the layout: 0 is the letter, 1 the command, 2 the four-character
    // key and 3 the label, which starts at the tenth character.
    ExtraireChamp(ligne, 3, ChampsEnregTILGO_L, valeur, true);
    EXPECT_EQ(valeur, QStringLiteral("Années"));
    ExtraireChamp(ligne, 3, ChampsEnregTILGO_L, valeur, false);
    EXPECT_EQ(valeur, QStringLiteral("Ann\u201Aes"));
    // These nine characters end where the label would begin. The result is empty although the
    // conversion is asked for and the variable still holds the previous label.
    ExtraireChamp(QStringLiteral("LAJOU0012"), 3, ChampsEnregTILGO_L, valeur, true);
    EXPECT_TRUE(valeur.isEmpty());
    // A position outside the layout raises, unlike an unknown name, which gives an empty value.
    // This layout has four fields, so 4 is the first position refused.
    EXPECT_THROW(ExtraireChamp(ligne, 4, ChampsEnregTILGO_L, valeur, false), ERangeError);
    EXPECT_THROW(ExtraireChamp(ligne, -1, ChampsEnregTILGO_L, valeur, false), ERangeError);
}

// The FILLER of a rubrique line's value list is skipped: eleven values remain.
TEST(ExtraireChamp, ListeDesValeursDUneLigneDeRubrique) {
    // The "ZZZZ" fills the FILLER between the 30-character label and the codes, so a cut that
    // strays into it shows up in the values.
    const QString valeur = QStringLiteral("Taux horaire").leftJustified(30, u' ') + QStringLiteral("ZZZZ") +
                           QStringLiteral("04"
                                          "3"
                                          "0100"
                                          "02"
                                          "4"
                                          "0300"
                                          "00"
                                          "1"
                                          "2345"
                                          "60");
    QStringList valeurs;
    for (size_t i = 0; i < std::size(ChampsValeurTILGO_R); ++i) {
        // The index goes on counting the FILLER, because positions refer to the full layout;
        // numbering only the kept fields would shift every value after it.
        if (ChampsValeurTILGO_R[i].Src == QLatin1StringView("FILLER"))
            continue;
        QString v;
        ExtraireChamp(valeur, int(i), ChampsValeurTILGO_R, v, false);
        valeurs << v;
    }
    EXPECT_EQ(valeurs, (QStringList{u"Taux horaire"_s, u"04"_s, u"3"_s, u"0100"_s, u"02"_s, u"4"_s, u"0300"_s,
                                    u"00"_s, u"1"_s, u"2345"_s, u"60"_s}));
}

// Each value layout fills exactly the record field that carries MAJ_VALEUR.
TEST(DispositionsTILGO, LesValeursRemplissentLeurChamp) {
    // Total width of a layout, in characters.
    const auto largeur = [](TChamps champs) {
        int n = 0;
        for (const TChamp& c : champs)
            n += c.Taille;
        return n;
    };
    for (const char lettre : {'B', 'L', 'O', 'P', 'R', 'V'}) {
        TChamps enregistrement, valeur;
        ASSERT_TRUE(DispositionsTILGO(QLatin1Char(lettre), enregistrement, valeur)) << lettre;
        int champValeur = 0, champsValeur = 0;
        for (const TChamp& c : enregistrement)
            if (c.Dest == QLatin1StringView("MAJ_VALEUR")) {
                champValeur = c.Taille;
                ++champsValeur;
            }
        // The loop keeps only the last matching width, so the comparison below means something
        // only if a single field goes to MAJ_VALEUR.
        EXPECT_EQ(champsValeur, 1) << lettre;
        // With a wider value layout the last values would come out short or empty; with a narrower
        // one the end of the field would never be read.
        EXPECT_EQ(largeur(valeur), champValeur) << lettre;
        // Whatever the letter, the record opens with the type and then the command.
        EXPECT_EQ(enregistrement[0].Src, QLatin1StringView("SEQ-TYPE")) << lettre;
        EXPECT_EQ(enregistrement[1].Src, QLatin1StringView("SEQ-QUOI")) << lettre;
    }
    TChamps e, v;
    // A letter without a layout is reported by the return value, not by an exception.
    EXPECT_FALSE(DispositionsTILGO(QLatin1Char('F'), e, v));
    EXPECT_FALSE(DispositionsTILGO(QLatin1Char('S'), e, v));
}

// ---- One line of the update file

struct CasLigne {
    const char* nom;
    QString ligne;
    // Version handed to the reader; 0 asks it to take the one in the seventh field.
    int version;
    int versionAttendue;
    QStringList champs; // domain, command, key, options, value list, label
};

TEST(LireLigneMJP, SeptChamps) {
    const CasLigne cas[] = {
        {"version lue",
         u"RUB;AJOU;123;2;Note!04!!3!;Libellé;41"_s,
         0,
         41,
         {u"RUB"_s, u"AJOU"_s, u"123"_s, u"2"_s, u"Note!04!!3!"_s, u"Libellé"_s}},
        {"version imposée",
         u"RUB;AJOU;123;2;Note!04!!3!;Libellé;41"_s,
         55,
         55,
         {u"RUB"_s, u"AJOU"_s, u"123"_s, u"2"_s, u"Note!04!!3!"_s, u"Libellé"_s}},
        {"six champs, version imposée",
         u"LOD;ASUP;;;URSSAF!100!!;"_s,
         9,
         9,
         {u"LOD"_s, u"ASUP"_s, QString(), QString(), u"URSSAF!100!!"_s, QString()}},
        {"champs vides",
         u"PLP;AJOU;;0000;;;3"_s,
         0,
         3,
         {u"PLP"_s, u"AJOU"_s, QString(), u"0000"_s, QString(), QString()}},
    };
    for (const CasLigne& c : cas) {
        TypeMajPaie e;
        // The code is not part of the line: the reader must leave the one already in the record.
        e.Code = 7;
        // A version other than 0 wins over the line's own, 55 over 41 in the second case, and lets
        // a line stop after six fields, as in the third.
        LireLigneMJP(c.ligne, c.version, e);
        EXPECT_EQ(e.Code, 7) << c.nom;
        EXPECT_EQ(e.Version, c.versionAttendue) << c.nom;
        EXPECT_EQ(QStringList({e.Domaine, e.Commande, e.Cle, e.Options, e.Valeur, e.Lib}), c.champs) << c.nom;
    }
}

TEST(LireLigneMJP, VersionAbsenteOuIncorrecte) {
    // With version 0 the seventh field must be a whole number: missing, empty or "4x", it raises
    // instead of passing for version 0 or 4.
    for (const QString& ligne : {u"RUB;AJOU;123;2;Note!;Libellé"_s, u"RUB;AJOU;123;2;Note!;Libellé;"_s,
                                 u"RUB;AJOU;123;2;Note!;Libellé;4x"_s}) {
        TypeMajPaie e;
        EXPECT_THROW(LireLigneMJP(ligne, 0, e), EConvertError) << ligne.toStdString();
    }
}

} // namespace
