// The first loading of the word lists of MIRF in the accounting commons from the files of the
// program folder.
#include "data/U_UtilsDiversRequetes.h"
#include "platform/CodePages.h"
#include "tests/support/FixtureEtapes.h"
#include "upgrade/U_CatalogueEtapes.h"

#include <QtCore/QDir>
#include <QtCore/QFile>

using namespace Qt::StringLiterals;

namespace {

class Mirf : public FixtureEtapes {
protected:
    void SetUp() override {
        FixtureEtapes::SetUp();
        EnregistrerEtapesMiseAJour();
        programmes = dossier.fichier(QStringLiteral("programmes"));
        QDir().mkpath(programmes);
        repProgramme = RepProgramme;
        RepProgramme = programmes;
        // The step loads the word lists into an empty table only: the generated firm's words go.
        ExecuterSQL(kBase, QStringLiteral("DELETE FROM MIRF"));
    }
    void TearDown() override {
        RepProgramme = repProgramme;
        FixtureEtapes::TearDown();
    }
    void ecrire(const QString& nom, const QString& contenu) {
        QFile f(programmes + u'/' + nom);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(UnicodeVersAnsi(contenu));
    }
    static QStringList mots() {
        QStringList r;
        auto q = CreerObjetRequete(
            kBase, QStringLiteral("SELECT MI_TYPE, MI_VALEUR FROM MIRF ORDER BY MI_TYPE, MI_VALEUR"));
        for (q->First(); !q->Eof(); q->Next())
            r << q->Fields(0)->AsString() + u'|' + q->Fields(1)->AsString();
        return r;
    }
    static inline const QString kBase = QStringLiteral("DB_C_COMPTA");
    QString programmes, repProgramme;
};

// Files found whatever the case of their name, read as Windows-1252; a word repeated in another
// case is loaded once per type, the same word under two types twice; a type without file is
// passed over.
TEST_F(Mirf, ChargementDesFichiers) {
    ecrire(u"mirf_avoir"_s, u"Crédit\r\nAVOIR\r\navoir\r\nRemise\r\n"_s);
    ecrire(u"MIRF_TVA"_s, u"T.V.A.\r\nAvoir\r\n"_s);
    ecrire(u"MIRF_TVA.txt"_s, u"ignoré\r\n"_s);
    ASSERT_TRUE(
        executerEtape(QStringLiteral("TMajMirf"), cabinet.repCommun + QStringLiteral("/C_COMPTA.MDB")));
    EXPECT_EQ(
        mots().join(u'\n').toStdString(),
        QStringList({u"AVOIR|AVOIR"_s, u"AVOIR|Crédit"_s, u"AVOIR|Remise"_s, u"TVA|Avoir"_s, u"TVA|T.V.A."_s})
            .join(u'\n')
            .toStdString());
}

// A table holding one row is left as it is, whatever the files hold.
TEST_F(Mirf, TableDejaRemplie) {
    ExecuterSQL(kBase, QStringLiteral("INSERT INTO MIRF (MI_TYPE, MI_VALEUR) VALUES ('HT', 'hors taxe')"));
    ecrire(u"MIRF_AVOIR"_s, u"Avoir\r\n"_s);
    ASSERT_TRUE(
        executerEtape(QStringLiteral("TMajMirf"), cabinet.repCommun + QStringLiteral("/C_COMPTA.MDB")));
    EXPECT_EQ(mots(), QStringList{u"HT|hors taxe"_s});
}

} // namespace
