#include "platform/CodePages.h"
#include "platform/DateJour.h"
#include "platform/Exception.h"
#include "platform/Monnaie.h"
#include "platform/Plateforme.h"
#include <QtCore/QFileInfo>
#include <cmath>
#include <gtest/gtest.h>
#include <sys/stat.h>

TEST(CodePages, CaracteresWindows1252EtCp850) {
    struct Cas {
        const char16_t* texte;
        QByteArray ansi, oem;
    } cas[] = {
        {u"€", QByteArray("\x80"), QByteArray("?")},
        {u"œŒ", QByteArray("\x9c\x8c"), QByteArray("??")},
        {u"é", QByteArray("\xe9"), QByteArray("\x82")},
        {u"Ç à", QByteArray("\xc7 \xe0"), QByteArray("\x80 \x85")},
        {u"ÿ", QByteArray("\xff"), QByteArray("\x98")},
        {u"abc", QByteArray("abc"), QByteArray("abc")},
    };
    for (const auto& c : cas) {
        const QString t = QString::fromUtf16(c.texte);
        EXPECT_EQ(UnicodeVersAnsi(t), c.ansi) << t.toStdString();
        EXPECT_EQ(UnicodeVersOem(t), c.oem) << t.toStdString();
        if (!c.ansi.contains('?')) {
            EXPECT_EQ(AnsiVersUnicode(c.ansi), t);
        }
        if (!c.oem.contains('?')) {
            EXPECT_EQ(OemVersUnicode(c.oem), t);
        }
    }
}

TEST(CodePages, ToutOctetAnsiFaitLAllerRetour) {
    QByteArray tous;
    for (int b = 0; b < 256; ++b)
        tous.append(char(b));
    EXPECT_EQ(UnicodeVersAnsi(AnsiVersUnicode(tous)), tous);
    EXPECT_EQ(UnicodeVersOem(OemVersUnicode(tous)), tous);
}

TEST(Monnaie, ArrondisNommes) {
    struct Cas {
        double valeur;
        Arrondi regle;
        qint64 attendu;
    } cas[] = {
        {0.1, Arrondi::AuPlusProchePair, 1000},
        {1.00005, Arrondi::AuPlusProchePair, 10000}, // tie to even
        {1.00015, Arrondi::AuPlusProchePair, 10002},
        {1.00005, Arrondi::AuPlusProcheLoinDeZero, 10001},
        {-1.00005, Arrondi::AuPlusProcheLoinDeZero, -10001},
        {1.00009, Arrondi::Tronque, 10000},
        {-2.5, Arrondi::Tronque, -25000},
    };
    for (const auto& c : cas)
        EXPECT_EQ(Monnaie::depuisDouble(c.valeur, c.regle).dixMilliemes(), c.attendu) << c.valeur;
}

TEST(Monnaie, SommeExacteEtArrondiDecimales) {
    const Monnaie s = Monnaie::depuisDouble(0.10, Arrondi::AuPlusProchePair) +
                      Monnaie::depuisDouble(0.20, Arrondi::AuPlusProchePair) -
                      Monnaie::depuisDouble(0.30, Arrondi::AuPlusProchePair);
    EXPECT_EQ(s, Monnaie());
    const Monnaie m = Monnaie::depuisDixMilliemes(12345); // 1,2345
    EXPECT_EQ(m.arrondie(2, Arrondi::AuPlusProcheLoinDeZero).dixMilliemes(), 12300);
    EXPECT_EQ(Monnaie::depuisDixMilliemes(12250).arrondie(2, Arrondi::AuPlusProchePair).dixMilliemes(),
              12200);
    EXPECT_EQ(Monnaie::depuisDixMilliemes(12350).arrondie(2, Arrondi::AuPlusProchePair).dixMilliemes(),
              12400);
    EXPECT_EQ(Monnaie::depuisDixMilliemes(-12500).arrondie(1, Arrondi::AuPlusProcheLoinDeZero).dixMilliemes(),
              -13000);
    EXPECT_TRUE(Monnaie::vide().estVide());
    EXPECT_THROW(Monnaie::depuisDouble(1e15, Arrondi::AuPlusProchePair), Exception);
    EXPECT_THROW(Monnaie::depuisDouble(std::nan(""), Arrondi::AuPlusProchePair), Exception);
    EXPECT_NO_THROW(Monnaie::depuisDouble(-9.2e14, Arrondi::AuPlusProchePair));
    EXPECT_NE(Monnaie::vide(), Monnaie());
}

TEST(DateJour, NumerosDeJours) {
    struct Cas {
        QDateTime dh;
        double jour;
    } cas[] = {
        {QDateTime(QDate(1899, 12, 30), QTime(0, 0)), 0.0},
        {QDateTime(QDate(1900, 1, 1), QTime(0, 0)), 2.0},
        {QDateTime(QDate(2024, 2, 29), QTime(12, 0)), 45351.5},
        {QDateTime(QDate(1899, 12, 29), QTime(6, 0)), -1.25},
        {QDateTime(QDate(9999, 12, 31), QTime(0, 0)), 2958465.0},
    };
    for (const auto& c : cas) {
        EXPECT_DOUBLE_EQ(DateHeureEnJour(c.dh), c.jour) << c.dh.toString().toStdString();
        if (c.jour != 0.0) {
            EXPECT_EQ(JourEnDateHeure(c.jour), c.dh) << c.jour;
        }
    }
    EXPECT_FALSE(JourEnDate(0).isValid());
    EXPECT_EQ(DateEnJour(QDate()), 0.0);
    EXPECT_EQ(JourEnDate(45351.99), QDate(2024, 2, 29));
    // A fraction that rounds to the next midnight moves to the next day.
    EXPECT_EQ(JourEnDateHeure(45351.9999999999), QDateTime(QDate(2024, 3, 1), QTime(0, 0)));
}

TEST(Plateforme, DossierTemporairePriveEtFin) {
    const QString d = RepertoireTemporairePrive();
    ASSERT_FALSE(d.isEmpty());
    struct stat st {};
    ASSERT_EQ(stat(QFile::encodeName(d).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    EXPECT_FALSE(FinApplicationDemandee());
    DemanderFinApplication();
    EXPECT_TRUE(FinApplicationDemandee());
    AnnulerFinApplication();
    EXPECT_THROW(Abort(), EAbort);
}
