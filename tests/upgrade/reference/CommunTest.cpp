// Reference data of the firm's commons: the dossiers' legal-status codes.
#include "platform/jet/JetStore.h"
#include "tests/support/FixtureEtapes.h"
#include "upgrade/U_CatalogueEtapes.h"

using namespace Qt::StringLiterals;

namespace {

class Commun : public FixtureEtapes {
protected:
    void SetUp() override {
        FixtureEtapes::SetUp();
        EnregistrerEtapesMiseAJour();
        commun = cabinet.repCommun + QStringLiteral("/C_COMMUN.MDB");
    }
    // Three dossiers of their own with these codes; the firm's dossiers get a code of their own.
    void definirStatuts(const QStringList& codes) {
        TJetStore s(commun);
        s.executer(QStringLiteral("UPDATE DOSSIER SET STA_CODE = 'X' + DOS_CODE"));
        for (qsizetype i = 0; i < codes.size(); ++i)
            s.executer(QStringLiteral("INSERT INTO DOSSIER (CAB_CODE, DOS_CODE, STA_CODE) VALUES ('%1', 'T%2', %3)")
                           .arg(cabinet.codeCabinet)
                           .arg(i)
                           .arg(codes[i].isNull() ? QStringLiteral("NULL") : u'\'' + codes[i] + u'\''));
    }
    QStringList statuts() const {
        QStringList r;
        for (const QVariantList& l :
             TJetStore(commun).requete(QStringLiteral("SELECT STA_CODE FROM DOSSIER WHERE DOS_CODE LIKE 'T*' ORDER BY DOS_CODE")).lignes)
            r << l.value(0).toString();
        return r;
    }
    QString commun;
};

// Former codes take their new value once; new codes, unknown codes and empty ones stay.
TEST_F(Commun, ConvStatut) {
    const struct {
        QStringList avant, apres;
    } cas[] = {
        {{u"1221"_s, u"5499"_s, u"121310"_s}, {u"5499"_s, u"5499"_s, u"2320"_s}},
        {{u"1"_s, u"3"_s, u"12"_s}, {u"0005"_s, u"0004"_s, u"0024"_s}},
        {{u"999"_s, u"0005"_s, QString()}, {u"999"_s, u"0005"_s, QString()}},
        {{u"12139"_s, u"122252"_s, u"23"_s}, {u"6589"_s, u"5308"_s, u"9300"_s}},
    };
    for (const auto& c : cas) {
        TJetStore(commun).executer(QStringLiteral("DELETE FROM DOSSIER WHERE DOS_CODE LIKE 'T*'"));
        definirStatuts(c.avant);
        ASSERT_TRUE(executerEtape(QStringLiteral("TMajConvStatut"), commun));
        EXPECT_EQ(statuts(), c.apres) << c.avant.join(u',').toStdString();
    }
}

// With the codes unique, "1212" cannot become "5202" once "121" has: the block is rolled back,
// so "121" keeps its former code too.
TEST_F(Commun, ConvStatutAnnuleSurEchec) {
    definirStatuts({QStringLiteral("121"), QStringLiteral("1212")});
    TJetStore(commun).executer(QStringLiteral("CREATE UNIQUE INDEX STA_UNIQUE ON DOSSIER (STA_CODE)"));
    EXPECT_ANY_THROW(executerEtape(QStringLiteral("TMajConvStatut"), commun));
    EXPECT_EQ(statuts(), QStringList({QStringLiteral("121"), QStringLiteral("1212")}));
}

} // namespace
