// Record bytes of the sheet file: every field at its offset for each type, the older layouts of
// older files read from hand-made bytes, and the display-type conversion of older files.
#include "Fixtures.h"
#include "Octets.h"
#include "editions/cde/U_FichierCDE.h"
#include "editions/impression/U_MoteurImpression.h"

#include <QtCore/QBuffer>
#include <gtest/gtest.h>

namespace {

using namespace test;

// Left, top, right and bottom, four bytes each: every record that has a frame puts these 16 bytes
// at offset 0.
QByteArray cadreOctets() {
    return le32(10) + le32(20) + le32(300) + le32(45);
}
// 42 bytes in all: one for the style, 33 for the name (a length byte and 32 characters), then four
// for the size and four for the colour.
QByteArray policeOctets() {
    return octet(5) + chaine(32, "Arial") + le32(10) + le32(0x00112233);
}

// The label's bytes after its caption field (capacity C at 16), with or without alignment.
Enreg labelOctets(int taille, int capacite, const QByteArray& libelle, bool alignement = true) {
    Enreg e(taille);
    // A text field takes one length byte plus its capacity, so the next field starts at 16 + 1 +
    // capacity. With 255 that is 272, which puts the alignment at 320 and ends the record at 322;
    // with 64 it is 81, and the record ends at 131.
    const int p = 17 + capacite;
    e.a(0, cadreOctets()).a(16, chaine(capacite, libelle)).a(p, octet(1)).a(p + 1, octet(1));
    e.a(p + 2, le32(0x00AABBCC)).a(p + 6, policeOctets());
    if (alignement)
        e.a(p + 48, octet(2)).a(p + 49, octet(esTexte2));
    return e;
}

// The dynamic field's bytes: the label then code, display type, format and level.
Enreg dynaOctets(int taille, const QByteArray& code) {
    Enreg e = labelOctets(taille, 255, "[" + code + "]");
    // The code fills 322 to 450 (129 bytes) and the format 452 to 484 (33 bytes). The level at 485
    // ends the common part, so fields specific to a type start at 486.
    e.a(322, chaine(128, code))
        .a(451, octet(tcMonnetaireCpt))
        .a(452, chaine(32, "# ##0,00"))
        .a(485, octet(ntModif));
    return e;
}

// These 31 bytes also open the comment record, which adds its font, folder, file name and
// alignment behind them. The larger size passed by the caller leaves room for that.
Enreg shapeOctets(int taille) {
    Enreg e(taille);
    e.a(0, cadreOctets()).a(16, octet(3)).a(17, le32(2)).a(21, le32(0xFF)).a(25, octet(cstEllipse));
    e.a(26, le32(qint32(0xFF000005))).a(30, octet(esForme2));
    return e;
}

Enreg bandeOctets(int taille, quint8 type) {
    Enreg e(taille);
    e.a(0, le32(0) + le32(0) + le32(748) + le32(200))
        .a(16, le32(0x00FFFFFF))
        .a(20, octet(type))
        .a(21, le32(7));
    // A band of 25 bytes has no name field. From 90 bytes the name is written at 25 and takes 65
    // bytes, which is where the fields of a break band begin.
    if (taille >= 90)
        e.a(25, chaine(64, "D\xe9tail"));
    return e;
}

// The bytes each record of EnregsDeChaqueType must give, built field by field.
QList<QByteArray> OctetsAttendus() {
    // The order matters: the test takes entry i as the record of type i + 1, so a new type must be
    // added at the position of its number.
    QList<QByteArray> r;
    r << labelOctets(322, 255, "Libell\xe9").octets();
    r << shapeOctets(31).octets();
    r << Enreg(274)
             .a(0, cadreOctets())
             .a(16, chaine(255, "/images/logo.png"))
             .a(272, octet(esFDP))
             .a(273, octet(1))
             .octets();
    // This record has a four-byte number at 320 where the plain label has its alignment, which
    // moves the last byte to 324. That is why the label is built without its alignment part.
    r << labelOctets(325, 255, "Tampon", false).a(320, le32(-45)).a(324, octet(esTexte2)).octets();
    r << bandeOctets(90, tbDetail).octets();
    r << dynaOctets(487, "RUB").a(486, octet(12)).octets();
    r << bandeOctets(221, tbDebutRupture)
             .a(90, octet(1))
             .a(91, octet(1))
             .a(92, chaine(128, "COMPTE"))
             .octets();
    // The formula is a fixed field of 512 bytes without a length byte, from 487 to 998, unlike the
    // texts before it. The dynamic calculation below therefore finds its 64-character field at
    // 999.
    r << dynaOctets(999, "TOTAL").a(486, octet(tcSomme)).a(487, "[A]+[B]").octets();
    // The series text fills the 4,096 bytes from 286 to the end. Its literal is split after \xff
    // because C and A are hexadecimal digits and would otherwise be taken into the escape.
    r << Enreg(4382)
             .a(0, cadreOctets())
             .a(16, le32(15))
             .a(20, le32(0x00C0C0C0))
             .a(24, le32(0x00808080))
             .a(28, chaine(255, "Marge"))
             .a(284, octet(esTitre))
             .a(285, octet(1))
             .a(286, "\xff"
                     "CA;0;V;255;Ventes:\"CA\"")
             .octets();
    r << dynaOctets(486, "DATE").octets();
    r << labelOctets(131, 64, "Court").octets();
    r << dynaOctets(1064, "CD").a(486, octet(tcSomme)).a(487, "[A]+1").a(999, chaine(64, "FORMULE")).octets();
    r << dynaOctets(486, "NOM").octets();
    r << shapeOctets(586)
             .a(31, policeOctets())
             .a(73, chaine(255, "/dossier/com"))
             .a(329, chaine(255, "note.cmt"))
             .a(585, octet(1))
             .octets();
    r << shapeOctets(31).octets();
    r << Enreg(338)
             .a(0, cadreOctets())
             .a(16, chaine(64, "Calculer"))
             .a(81, chaine(255, "EXECUTER calcul"))
             .a(337, octet(esTexte1))
             .octets();
    r << Enreg(275).a(0, cadreOctets()).a(16, chaine(255, "/docs/tableau.xls")).a(274, octet(1)).octets();
    return r;
}

TEST(EnregistrementsCDE, ChaqueChampASonDecalageEtRelu) {
    const QList<TEnregComposant> enregs = EnregsDeChaqueType();
    const QList<QByteArray> attendus = OctetsAttendus();
    // The types are derived from the index and the expected bytes are read by the same index, so a
    // different count must stop the test here.
    ASSERT_EQ(enregs.size(), 17);
    for (int i = 0; i < enregs.size(); ++i) {
        const TTypeEnreg type = TTypeEnreg(i + 1);
        SCOPED_TRACE(testing::Message() << "type " << i + 1);
        ASSERT_EQ(TypeEnreg(enregs[i]), type);
        const QByteArray octets = EncoderEnregCDE(enregs[i]);
        // Both sizes are checked before the comparison, since the loop indexes the two arrays with
        // the same position.
        ASSERT_EQ(octets.size(), TailleEnregCDE(type, VersionCDE));
        ASSERT_EQ(attendus[i].size(), octets.size());
        for (int pos = 0; pos < octets.size(); ++pos)
            if (octets[pos] != attendus[i][pos]) {
                // Stopping at the first difference gives the offset of the faulty field; one
                // shifted field would otherwise report every byte behind it.
                ADD_FAILURE() << "first difference at offset " << pos;
                break;
            }
        EXPECT_TRUE(DecoderEnregCDE(type, VersionCDE, octets) == enregs[i]);
        // the record through a device, after its type byte
        QBuffer tampon;
        tampon.open(QIODevice::ReadWrite);
        EcrireEnregCDE(tampon, enregs[i]);
        // Writing left the buffer at its end, so it must be rewound before reading. The type byte
        // has to be read first, as it selects the layout that LireEnregCDE needs.
        tampon.seek(0);
        TTypeEnreg lu;
        ASSERT_TRUE(LireTypeEnregCDE(tampon, lu));
        EXPECT_EQ(lu, type);
        EXPECT_TRUE(LireEnregCDE(lu, VersionCDE, tampon) == enregs[i]);
        // No further type byte can be read, which shows that the record took exactly its own bytes
        // and left none behind.
        EXPECT_FALSE(LireTypeEnregCDE(tampon, lu));
    }
}

TEST(EnregistrementsCDE, CadreExclusifEnRectangle) {
    const QRect r = RectCadre(cadre()); // 10, 20, 300, 45 with right and bottom outside
    // The width is 300 - 10 = 290 and the height 45 - 20 = 25. QRect::right() gives the last
    // column inside, 299, so converting back has to add the width to the left edge and not use
    // right() as it is.
    EXPECT_EQ(r, QRect(10, 20, 290, 25));
    EXPECT_EQ(r.right(), 299);
    EXPECT_EQ(CadreRect(r), cadre());
    // An empty rectangle keeps its right and bottom equal to its left and top. Its QRect::right()
    // would be -21, one too low.
    EXPECT_EQ(CadreRect(QRect(-20, -20, 0, 0)), (TCadreCDE{-20, -20, -20, -20}));
}

TEST(EnregistrementsCDE, TextesCoupesALaCapaciteEtRefusesAuDelaDe255) {
    // a caption of 100 characters in a 64-character field keeps its first 64
    const QString cent = QString(100, u'x');
    const auto court = std::get<TEnregLabelCourt>(
        DecoderEnregCDE(teLabelCourt, VersionCDE, EncoderEnregCDE(label<TEnregLabelCourt>(cent))));
    // The cut to the field's capacity is silent, unlike the refusal above 255 characters checked
    // further down.
    EXPECT_EQ(court.Libelle, cent.left(64));
    TEnregBande b = bande();
    b.Nom = QString(80, u'n');
    EXPECT_EQ(std::get<TEnregBande>(DecoderEnregCDE(teBande, VersionCDE, EncoderEnregCDE(b))).Nom,
              QString(64, u'n'));
    // the text conversion refuses more than 255 characters, whatever the field
    EXPECT_NO_THROW(EncoderEnregCDE(label<TEnregLabel>(QString(255, u'a'))));
    EXPECT_ANY_THROW(EncoderEnregCDE(label<TEnregLabel>(QString(300, u'a'))));
    EXPECT_ANY_THROW(EncoderEnregCDE(label<TEnregLabelCourt>(QString(300, u'a'))));
    // a length byte above the capacity reads no further than the field
    QByteArray octets = EncoderEnregCDE(label<TEnregLabelCourt>(QStringLiteral("abc")));
    // Offset 16 is the length byte of the caption. It now announces 200 characters in a field of
    // 64, and a reader that believed it would run into the style, colour and font bytes.
    octets[16] = char(200);
    EXPECT_EQ(std::get<TEnregLabelCourt>(DecoderEnregCDE(teLabelCourt, VersionCDE, octets)).Libelle.size(),
              64);
}

TEST(EnregistrementsCDE, FormuleDe512CaracteresEtAuDela) {
    QString formule;
    // The eight-character pattern repeats 64 times and fills the field exactly. Its first three
    // characters lie outside Latin-1 but take one byte each in Windows-1252, so 512 characters are
    // also 512 bytes.
    for (int i = 0; i < 512; ++i)
        formule += QChar(u"€œ’[A]+1"[i % 8]);
    const TEnregCalcul c = calcul(QStringLiteral("TOTAL"), formule);
    const QByteArray octets = EncoderEnregCDE(c);
    // A reader must stop at the end of the field and not rely on a zero: in a calculation record
    // the bytes end there, and in a dynamic calculation another field follows.
    EXPECT_EQ(octets.mid(487, 512).indexOf('\0'), -1); // the field is full, without terminating zero
    EXPECT_EQ(octets.mid(487, 3), QByteArray("\x80\x9c\x92"));
    EXPECT_EQ(std::get<TEnregCalcul>(DecoderEnregCDE(teCalcul, VersionCDE, octets)).Formule, formule);

    try {
        // One character too many is refused, not cut as a caption would be, because a shortened
        // formula would compute something else. The message names the calculation by its code.
        EncoderEnregCDE(calcul(QStringLiteral("TOTAL"), formule + u'1'));
        FAIL() << "a formula of 513 characters was written";
    } catch (const EMoteurImpression& e) {
        EXPECT_EQ(e.CodeErreur(), ceAutreErreur);
        EXPECT_EQ(
            e.Message(),
            QStringLiteral("Erreur du moteur d'impression (Formule mathématique trop longue [TOTAL]) !"));
    }
}

// ---- older layouts, from bytes laid out by hand

struct CasAncien {
    const char* nom;
    TTypeEnreg type;
    int version;
    QByteArray octets;
    // The expected value is a record in today's form: reading an older layout also converts it,
    // and fields the older file lacks must get the value given here.
    TEnregComposant attendu;
};

TEST(EnregistrementsCDE, AnciensEnregistrementsLusEtConvertis) {
    // the older dynamic field: no custom format, the level right after the display type
    auto ancienDyna = [](int taille, const QByteArray& code, int typeChamp) {
        Enreg e = labelOctets(taille, 255, "[" + code + "]");
        // Without the 33 bytes of the format, the level moves from 485 to 452 and the specific
        // fields start at 453. The formula of a calculation thus lies at 454 and ends at 966,
        // where the dynamic calculation has its last text.
        e.a(322, chaine(128, code)).a(451, octet(typeChamp)).a(452, octet(ntModif));
        return e;
    };
    // Takes the record by value and returns the same type, so one helper serves fields, rubrics
    // and calculations. The format is emptied because the older bytes have no place for it.
    auto sansFormat = [](auto r) {
        r.FormatPerso.clear();
        return r;
    };

    // Byte 272 holds the style in the current layout, but in this older picture it is set to 0x55
    // and the style expected is still esAucun.
    TEnregImage image{cadre(), QStringLiteral("logo.bmp"), esAucun, true};
    TEnregBande b = bande();
    b.Nom.clear();
    TEnregRupture rupture;
    // Assigning through the base reference copies the band part and leaves the fields of the break
    // band alone; those are set one by one below. The same form is used for the calculation and
    // the comment.
    static_cast<TEnregBande&>(rupture) = b;
    rupture.TypeBande = tbDebutRupture;
    rupture.SautPage = true;
    rupture.Lecture = false;
    rupture.ChampRupture = QStringLiteral("JOURNAL");
    TEnregRubrique rubrique = sansFormat(dyna<TEnregRubrique>(QStringLiteral("RUB")));
    rubrique.LongueurMax = 30;
    TEnregCalcul calc = sansFormat(calcul(QStringLiteral("TOTAL"), QStringLiteral("[A]-[B]")));
    calc.TypeCalcul = tcDifference;
    TEnregCalculDyna calcDyna;
    static_cast<TEnregCalcul&>(calcDyna) = calc;
    calcDyna.Code = QStringLiteral("CD");
    calcDyna.Libelle = QStringLiteral("[CD]");
    calcDyna.ChampFormule = QStringLiteral("F_CALC");
    // This older comment has extra bytes around its fields: the font starts at 32 and not 31, the
    // folder at 76 and not 73. They are filled with 0x77, so a decoder reading at the current
    // offsets would pick them up and the comparison would fail.
    TEnregCommentaire com;
    static_cast<TEnregShape&>(com) = shape<TEnregShape>();
    com.Police = police();
    com.CheminCom = QStringLiteral("/com");
    com.FichierCom = QStringLiteral("a.cmt");
    com.Alignement = 2;
    TEnregDyna dynaV9 = sansFormat(dyna<TEnregDyna>(QStringLiteral("NOM")));

    // The break band is built on bandeOctets with 156 bytes, which also writes a band name at 25.
    // The two flags and the 129 bytes of the break field then cover 25 to 155 and replace that
    // name completely, as this layout has none.
    const std::vector<CasAncien> cas = {
        {"picture v7", teImage, 7,
         Enreg(273).a(0, cadreOctets()).a(16, chaine(255, "logo.bmp")).a(272, octet(0x55)).octets(), image},
        {"band v12", teBande, 12, bandeOctets(25, tbDetail).octets(), b},
        {"break band v4", teRupture, 4,
         bandeOctets(156, tbDebutRupture)
             .a(25, octet(1))
             .a(26, octet(0))
             .a(27, chaine(128, "JOURNAL"))
             .octets(),
         rupture},
        {"dynamic field v9", teDyna, 9, ancienDyna(453, "NOM", tcMonnetaireCpt).octets(), dynaV9},
        {"system field v9", teSysteme, 9, ancienDyna(453, "NOM", tcMonnetaireCpt).octets(),
         TEnregComposant(std::in_place_type<TEnregSysteme>, TEnregSysteme{dynaV9})},
        {"rubric v9", teRubrique, 9, ancienDyna(454, "RUB", tcMonnetaireCpt).a(453, octet(30)).octets(),
         rubrique},
        {"calculation v9", teCalcul, 9,
         ancienDyna(966, "TOTAL", tcMonnetaireCpt).a(453, octet(tcDifference)).a(454, "[A]-[B]").octets(),
         calc},
        {"dynamic calculation v9", teCalculDyna, 9,
         ancienDyna(1031, "CD", tcMonnetaireCpt)
             .a(453, octet(tcDifference))
             .a(454, "[A]-[B]")
             .a(966, chaine(64, "F_CALC"))
             .octets(),
         calcDyna},
        {"comment v5", teCommentaire, 5,
         shapeOctets(592)
             .a(31, octet(0x77))
             .a(32, policeOctets())
             .a(74, "\x77\x77")
             .a(76, chaine(255, "/com"))
             .a(332, chaine(255, "a.cmt"))
             .a(588, octet(2))
             .a(589, "\x77\x77\x77")
             .octets(),
         com},
    };
    for (const CasAncien& c : cas) {
        SCOPED_TRACE(c.nom);
        // Confirms that the hand-made bytes have the length this version prescribes, so that a
        // failure in the next check concerns the fields and not the size.
        ASSERT_EQ(c.octets.size(), TailleEnregCDE(c.type, c.version));
        EXPECT_TRUE(DecoderEnregCDE(c.type, c.version, c.octets) == c.attendu);
    }
}

TEST(EnregistrementsCDE, ConversionDesTypesDAffichage) {
    struct Cas {
        int version, stocke, attendu;
    };
    // The same stored number changes meaning with the version: 6 is a date in version 5 and four
    // decimals in version 8, and 12 is a date in version 9 but the custom format in version 10. A
    // result of -1 means that the number has no equivalent.
    const Cas cas[] = {
        {5, 0, tcAlphaNum},
        {5, 3, tcPourcentage},
        {5, 5, tcMonnetaireSansZeroCpt},
        {5, 6, tcDate1},
        {5, 7, tcDate2},
        {5, 8, -1},
        {8, 2, tcMonnetaireCpt},
        {8, 4, tcMonnetaireSansZeroEtCtsCpt},
        {8, 6, tc4Decimales},
        {8, 7, tcMonnetaireSansCtsCpt},
        {8, 8, tcDate1},
        {8, 9, tcDate2},
        {8, 10, -1},
        {9, 2, tcMonnetaire},
        {9, 11, tcMonnetaireSansCtsCpt},
        {9, 12, tcDate1},
        {10, 12, tcPersonnalise},
        {13, 16, tc5Decimales},
    };
    for (const Cas& c : cas)
        EXPECT_EQ(ConvertirTypeChampCDE(c.version, c.stocke), c.attendu)
            << "version " << c.version << ", type " << c.stocke;

    // a dynamic field of a version-8 file whose display type cannot be converted is refused
    Enreg e = labelOctets(453, 255, "x");
    // Offset 451 is the display type. In version 8 the value 10 converts to -1, and the decoder
    // turns that into a damaged-file error carrying the file name it was given.
    e.a(322, chaine(128, "X")).a(451, octet(10));
    try {
        DecoderEnregCDE(teDyna, 8, e.octets(), QStringLiteral("ancien.cde"));
        FAIL() << "display type 10 of a version-8 file accepted";
    } catch (const EMoteurImpression& err) {
        EXPECT_EQ(err.CodeErreur(), ceFichierEndommage);
        EXPECT_TRUE(err.Message().contains(QStringLiteral("ancien.cde")));
    }
    // The same bytes with type 9 are accepted, so the refusal above came from the display type and
    // not from the rest of the record.
    e.a(451, octet(9));
    EXPECT_EQ(std::get<TEnregDyna>(DecoderEnregCDE(teDyna, 8, e.octets())).TypeChamp, tcDate2);
}

TEST(EnregistrementsCDE, EnregistrementsRefuses) {
    // The test:: prefix is needed: the variable being declared is already in scope in its own
    // initializer and hides the function of the same name.
    const QByteArray label = EncoderEnregCDE(test::label<TEnregLabel>(QStringLiteral("x")));
    struct Cas {
        const char* nom;
        TTypeEnreg type;
        int version;
        QByteArray octets;
    };
    // The cases sit just outside the limits: types run from 1 to 17, versions from 4 to 13, and a
    // label has 322 bytes, so 321 is one short. The label bytes are otherwise valid, leaving one
    // reason for refusal in each case.
    const Cas cas[] = {
        {"type 0", teIndefini, 13, label},
        {"type 18", TTypeEnreg(18), 13, label},
        {"version 3", teLabel, 3, label},
        {"version 14", teLabel, 14, label},
        {"short record", teLabel, 13, label.left(321)},
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.nom);
        try {
            DecoderEnregCDE(c.type, c.version, c.octets);
            ADD_FAILURE() << "accepted";
        } catch (const EMoteurImpression& e) {
            EXPECT_EQ(e.CodeErreur(), ceFichierEndommage);
        }
    }
}

// ---- chart series text

TEST(SeriesChart, DeuxSeriesEtLeursElements) {
    // Each series starts with a byte 0xFF, and semicolons separate its name, type, option, colour
    // and elements. The second series ends with a semicolon and nothing behind it, which stands
    // for an empty element list.
    const QByteArray texte = "\xff"
                             "CA;0;V;255;Ventes:\"CA\"\\Achats:\"AC\""
                             "\xff"
                             "Marge;2;F;0;";
    // The field has its full size, as in a chart record, with zeros after the text. The decoder
    // must stop at them, or they would end up in the elements of the last series.
    QByteArray champ(TailleSeriesChart, '\0');
    champ.replace(0, texte.size(), texte);
    const QList<TCSerie> series = DecoderSeriesChart(champ);
    ASSERT_EQ(series.size(), 2);
    EXPECT_EQ(series[0], (TCSerie{QStringLiteral("CA"), 0, QStringLiteral("V"), 255,
                                  QStringLiteral("Ventes:\"CA\"\\Achats:\"AC\"")}));
    EXPECT_EQ(ElementsSerie(series[0].Champs),
              (QList<TEltSerie>{{QStringLiteral("Ventes"), QStringLiteral("CA")},
                                {QStringLiteral("Achats"), QStringLiteral("AC")}}));
    EXPECT_EQ(series[1], (TCSerie{QStringLiteral("Marge"), 2, QStringLiteral("F"), 0, QString()}));
    EXPECT_TRUE(ElementsSerie(series[1].Champs).isEmpty());
    // written back as read
    EXPECT_EQ(EncoderSeriesChart(series), texte);
    // a series without its element field, text before the first series, a name with accents
    EXPECT_EQ(DecoderSeriesChart("bruit\xff"
                                 "R\xe9sultat;1;V;16711680")
                  .value(0),
              (TCSerie{QStringLiteral("Résultat"), 1, QStringLiteral("V"), 16711680, QString()}));
}

TEST(SeriesChart, ElementsMalFormesSansPlantage) {
    // A quoted code without a label is kept with an empty label, and an opening quote that is
    // never closed gives an empty code.
    EXPECT_EQ(ElementsSerie(QStringLiteral("\"X\"")), (QList<TEltSerie>{{QString(), QStringLiteral("X")}}));
    EXPECT_EQ(ElementsSerie(QStringLiteral("A:\"")), (QList<TEltSerie>{{QStringLiteral("A"), QString()}}));
    // The text holds three parts between backslashes. The first has no quoted code and the second
    // is empty, so both are skipped; the third shows that an equals sign separates label and code
    // as well as a colon does.
    EXPECT_EQ(ElementsSerie(QStringLiteral("sans code\\\\B=\"BB\"")),
              (QList<TEltSerie>{{QStringLiteral("B"), QStringLiteral("BB")}}));
}

} // namespace
