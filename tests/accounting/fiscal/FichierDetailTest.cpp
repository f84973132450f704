// The detail-file format without a dossier: the column names of a header, the encodings kept from
// read to write, the replacement of a file that leaves the former one on failure, and the generic
// form of grouping codes.
#include "accounting/fiscal/U_FichierDetail.h"
#include "accounting/fiscal/U_RecupDetail.h"
#include "tests/accounting/support/MessageGestion.h"
#include "tests/support/Dossiers.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <gtest/gtest.h>

namespace {

void ecrire(const QString& chemin, const QByteArray& octets) {
    QFile f(chemin);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(octets);
}

} // namespace

TEST(FichierDetail, NomsDesColonnesDeLEntete) {
    const struct {
        const char* entete;
        const char* noms;
    } cas[] = {
        {"Merci d'utiliser le bouton Détail des produits et charges exceptionnels,en interaction du cerfa "
         "2053#(Libellé) "
         "LIBELLE TEXT(90);(Charges exceptionnelles) CE DOUBLE;(Produits exceptionnels) PE DOUBLE|(Récup. "
         "détail) "
         "TRecup2053Detail;(Récup. solde) TRecup2053Soldes",
         "LIBELLE,CE,PE"},
        // A blank before the length, the "-" marker, value lists, a lookup and a final ";".
        {"Aide#(Nom) NOM TEXT (80);(Nombre) -NB DOUBLE;(Régime) REG TEXT(3)!BIC!IS!BNC;(Pays) PAYS "
         "TEXT(50)!@db_c_commun$edi_pays$edi_lib;",
         "NOM,NB,REG,PAYS,"},
        // Without help text the definitions start at once; a "#" of the fill actions is not read.
        {"(A) COL_A TEXT(1)!X;(B) COL_B DOUBLE|(Action #1) TRecupAnnexeCAP", "COL_A,COL_B"},
        // Only the first "#" ends the help text; a piece without ")" gives an empty name.
        {"Aide # suite (A) A DOUBLE;B DOUBLE;(C) --C DOUBLE", "A,,-C"},
        {"", ""},
    };
    for (const auto& c : cas) {
        SCOPED_TRACE(c.entete);
        EXPECT_EQ(NomsColonnesEntete(QString::fromUtf8(c.entete)), QString::fromUtf8(c.noms).split(u','));
    }
}

TEST(FichierDetail, EncodageGardeDeLaLectureALEcriture) {
    const struct {
        const char* quoi;
        QByteArray lu;
        TEncodageDetail encodage;
        QStringList lignes;
        QByteArray ecrit;
    } cas[] = {
        {"UTF-8 avec marque",
         QByteArray("\xEF\xBB\xBF"
                    "En-t\xC3\xAA"
                    "te#\r\nL\xC3\xA9;1,5;\r\n"),
         TEncodageDetail::Utf8,
         {QStringLiteral("En-tête#"), QStringLiteral("Lé;1,5;")},
         QByteArray("\xEF\xBB\xBF"
                    "En-t\xC3\xAA"
                    "te#\r\nL\xC3\xA9;1,5;\r\n")},
        {"Windows-1252, 0xE9 gardé, fin de ligne LF et dernière ligne sans fin",
         QByteArray("\xE9t\xE9\nx;\x80"),
         TEncodageDetail::Ansi,
         {QStringLiteral("été"), QStringLiteral("x;€")},
         QByteArray("\xE9t\xE9\r\nx;\x80\r\n")},
        {"UTF-8 sans marque lu en Windows-1252",
         QByteArray("\xC3\xA9\r\n"),
         TEncodageDetail::Ansi,
         {QStringLiteral("Ã©")},
         QByteArray("\xC3\xA9\r\n")},
        {"UTF-16 LE",
         QByteArray("\xFF\xFE"
                    "A\0\xE9\0\r\0\n\0",
                    10),
         TEncodageDetail::Utf16LE,
         {QStringLiteral("Aé")},
         QByteArray("\xFF\xFE"
                    "A\0\xE9\0\r\0\n\0",
                    10)},
        {"UTF-16 BE, fin de ligne CR",
         QByteArray("\xFE\xFF\0A\0\r\0B", 8),
         TEncodageDetail::Utf16BE,
         {QStringLiteral("A"), QStringLiteral("B")},
         QByteArray("\xFE\xFF\0A\0\r\0\n\0B\0\r\0\n", 14)},
    };
    for (const auto& c : cas) {
        SCOPED_TRACE(c.quoi);
        const TFichierDetail f = DecoderFichierDetail(c.lu);
        EXPECT_EQ(f.Encodage, c.encodage);
        EXPECT_EQ(f.Lignes, c.lignes);
        EXPECT_EQ(EncoderFichierDetail(f), c.ecrit);
    }
}

// The new file replaces the former only once it is fully written; no temporary file stays behind.
TEST(FichierDetail, RemplacementSansPerteDuFichierPrecedent) {
    test::DossierTemporaire dossier;
    const QString copie = dossier.fichier(QStringLiteral("2053_DET1-1_2025.det"));
    ecrire(copie, "ancien\r\n");
    RemplacerFichierDetail(copie, TFichierDetail{TEncodageDetail::Ansi, {QStringLiteral("nouveau")}});
    EXPECT_EQ(test::lireFichier(copie), QByteArray("nouveau\r\n"));

    const QString absent = dossier.chemin() + QStringLiteral("/absent/x.det");
    EXPECT_EQ(test::messageEGestion([&] { RemplacerFichierDetail(absent, QByteArray("x")); }),
              QStringLiteral("Impossible de créer le fichier \"%1\" !").arg(absent));

    // A folder in the copy's place cannot be replaced by a file.
    const QString occupe = dossier.fichier(QStringLiteral("occupe.det"));
    QDir().mkpath(occupe + QStringLiteral("/dedans"));
    EXPECT_EQ(test::messageEGestion([&] { RemplacerFichierDetail(occupe, QByteArray("x")); }),
              QStringLiteral("Impossible de supprimer le fichier \"%1\" !").arg(occupe));
    EXPECT_TRUE(QDir(occupe + QStringLiteral("/dedans")).exists());
    EXPECT_EQ(QDir(dossier.chemin()).entryList(QDir::Files | QDir::Hidden),
              QStringList{QStringLiteral("2053_DET1-1_2025.det")});
}

TEST(FichierDetail, CodeRegroupementGenerique) {
    const struct {
        const char* code;
        const char* generique;
    } cas[] = {{"ACT°012", "ACT#"}, {"ABC°001X", "ABC#X"}, {"PAS", "PAS"}, {"AB°1", "AB#"},
               {"X°", "X#"},        {"A°12°345", "A#345"}, {"", ""}};
    for (const auto& c : cas) {
        QString code = QString::fromUtf8(c.code);
        CodeRegroupementGeneriqueComptes(code);
        EXPECT_EQ(code, QString::fromUtf8(c.generique)) << c.code;
    }
}
