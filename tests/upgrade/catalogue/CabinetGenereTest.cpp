// Steps of the catalogue as an upgrade runs them: the line "EXE=<step>" of a version block of
// its base's script, on a freshly generated firm, through the upgrade engine. The step called alone
// afterwards must find nothing left to do (the upgrade did what the step does), the version must
// stay passed (a second upgrade changes nothing), and what the step reports on that firm is known.
#include "foundation/U_ZuvException.h"
#include "platform/jet/JetStore.h"
#include "tests/support/FixtureEtapesPaie.h"
#include "upgrade/U_CatalogueEtapes.h"

#include <QtCore/QCryptographicHash>
#include <QtCore/QDirIterator>
#include <QtCore/QMap>
#include <QtCore/QTimer>
#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QApplication>

namespace {

enum class TBaseCas { Commun, CommunCompta, Compta, Revision, CommunPaie, Paie };

struct CasCatalogue {
    const char* nom;
    TBaseCas base;
    int millesime = 0;         // the payroll vintage of a dossier payroll base
    const char* echec = "";    // the start of what the step reports on the generated firm; empty: none
    bool modifie = false;      // the generated firm gives the step rows or files to change
};

// The base each step is written for (the family whose script names it), with the vintage a
// vintage-bound payroll step acts on. The steps whose tables or columns the generated firm does not
// hold yet are not in the table.
const CasCatalogue kCas[] = {
    // Commons of the firm.
    {"TMajCollaborateur", TBaseCas::Commun},
    {"TNettoyerRepExe", TBaseCas::Commun},
    {"TModifFctRevAO", TBaseCas::Commun},
    {"TAjouterFonctionTGED", TBaseCas::Commun},
    {"TMajCodeMasque", TBaseCas::Commun},
    {"TTransfertMDPDossierDansMDB", TBaseCas::Commun},
    {"TMajMenuComplementaire", TBaseCas::Commun},
    {"TMajSecuriteFonctionQGEN", TBaseCas::Commun},
    {"TMajSecuriteFonctionTDBQ", TBaseCas::Commun},
    {"TMajConvStatut", TBaseCas::Commun},
    {"TMajSecuriteFonctionsPlaquette", TBaseCas::Commun},
    {"TMajSecuriteFonctionCIPC", TBaseCas::Commun},
    {"TMajMenuComplementaireNivCommun", TBaseCas::Commun},
    // Accounting commons.
    // The dossier's accounting base.
    {"TMajCdeOG56", TBaseCas::Compta},
    {"TMaj2036DET", TBaseCas::Compta},
    {"TMajRecup2072_2011", TBaseCas::Compta},
    {"TMajRFSCI", TBaseCas::Compta},
    {"TMaj2072DET", TBaseCas::Compta},
    {"TMajRecup2036_2012", TBaseCas::Compta},
    {"TTransfertRubrique", TBaseCas::Compta},
    {"TCorrigerEccode", TBaseCas::Compta},
    {"TMajCodeTVA2014", TBaseCas::Compta},
    {"TMajOG_DET", TBaseCas::Compta},
    {"TMajRegroup", TBaseCas::Compta},
    {"TMajFormatIndiceA15", TBaseCas::Compta},
    {"TMajRecup2069RCI_2016", TBaseCas::Compta},
    {"TMaj2053DET", TBaseCas::Compta},
    {"TMaj2035A", TBaseCas::Compta},
    {"TMaj27772018", TBaseCas::Compta},
    {"TMajSuppChampsECR_HE_VERIF_PANIERE", TBaseCas::Compta},
    {"TMajChangeNomChamp2072C3_DET", TBaseCas::Compta},
    {"TMajMdpParamCompta", TBaseCas::Compta},
    {"TMajDoublonDossierAnnuel", TBaseCas::Compta},
    {"TMajCabinetReciprocite", TBaseCas::Compta},
    {"TMajTVA2022Ca3", TBaseCas::Compta},
    {"TMajTransfertCRCodeDetailCRPointage", TBaseCas::Compta},
    // The dossier's review base.
    {"TMajTVS2020", TBaseCas::Revision},
    // Payroll commons of the firm.
    {"TMAJSupprTCPP_C_PAIE", TBaseCas::CommunPaie},
    {"TTransfertRubriqueC_PAIE", TBaseCas::CommunPaie},
    {"TMajLgnGrilleDesc1", TBaseCas::CommunPaie},
    {"TMajLibelleDUCS", TBaseCas::CommunPaie},
    {"TMajVareskPerso", TBaseCas::CommunPaie},
    {"TMajSupFdpage", TBaseCas::CommunPaie},
    // The dossier's payroll base of a vintage.
    {"TMajRubCaisseALS_MO", TBaseCas::Paie, 2013},
    {"TMajCaisseDossier", TBaseCas::Paie, 2013},
    {"TMAJForfaitSociale2010", TBaseCas::Paie, 2010},
    {"TMAJCocheCP", TBaseCas::Paie, 2012},
    {"TMajD_PAIE_CRDS2012", TBaseCas::Paie, 2012},
    {"TMajcoche10emeMaintien", TBaseCas::Paie, 2012},
    {"TMajURSSAFDossier", TBaseCas::Paie, 2013},
    {"TMajSupprAlsMo", TBaseCas::Paie, 2015},
    {"TMajDADSUDSN", TBaseCas::Paie, 2015},
    {"TNettoyageJFDossier", TBaseCas::Paie, 2016},
    {"TMajReintegrationExeFP", TBaseCas::Paie, 2017},
    {"TMajCICE2018", TBaseCas::Paie, 2018},
    {"TMajDatesContratsOC", TBaseCas::Paie, 2018},
    {"TMajSeparationLBVaresk2019", TBaseCas::Paie, 2019},
    {"TMajMdpParamPaie", TBaseCas::Paie, 2019},
    {"TMajExoCovidEff2020", TBaseCas::Paie, 2020},
};

void PrintTo(const CasCatalogue& c, std::ostream* os) { *os << c.nom; }
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

class CatalogueSurCabinet : public FixtureEtapesPaie, public ::testing::WithParamInterface<CasCatalogue> {
protected:
    // The vintage of the case and the one before (the steps that read the previous vintage).
    CatalogueSurCabinet()
        : FixtureEtapesPaie(GetParam().millesime ? QList<int>{GetParam().millesime - 1, GetParam().millesime}
                                                 : QList<int>{2019}) {}
    void SetUp() override {
        FixtureEtapesPaie::SetUp();
        EnregistrerEtapesMiseAJour();
    }

    QString cheminBase(const CasCatalogue& c) const {
        switch (c.base) {
        case TBaseCas::Commun:
            return TrouverFichierSansCasse(cabinet.repCommun, QStringLiteral("C_COMMUN.MDB"));
        case TBaseCas::CommunCompta:
            return TrouverFichierSansCasse(cabinet.repCommun, QStringLiteral("C_COMPTA.MDB"));
        case TBaseCas::Compta:
            return baseDossier(QStringLiteral("D_COMPTA.MDB"));
        case TBaseCas::Revision:
            return baseDossier(QStringLiteral("D_REVISION.MDB"));
        case TBaseCas::CommunPaie:
            return cPaie();
        case TBaseCas::Paie:
            return basePaie(c.millesime);
        }
        return QString();
    }

    // What the firm holds: the rows of every table of every Jet base (their VERSION apart, which
    // only the upgrade writes) and a digest of every other file, the error log and the upgrade's
    // own files apart.
    QMap<QString, QStringList> instantane() const {
        QMap<QString, QStringList> r;
        QDirIterator it(dossier.chemin(), QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString f = it.next();
            const QString nom = QDir(dossier.chemin()).relativeFilePath(f);
            const QString ext = QFileInfo(f).suffix().toUpper();
            if (ext == u"RPT" || ext == u"LDB" || ext == u"MAJ" || ext == u"UTL" || ext == u"VER" || ext == u"GARDE" ||
                nom.endsWith(QStringLiteral("-journal")) || nom.endsWith(QStringLiteral("-wal")) ||
                nom.endsWith(QStringLiteral("-shm")))
                continue;
            if (ext != u"MDB") {
                QFile fichier(f);
                r[nom] = {fichier.open(QIODevice::ReadOnly)
                              ? QString::fromLatin1(QCryptographicHash::hash(fichier.readAll(), QCryptographicHash::Md5).toHex())
                              : QStringLiteral("<illisible>")};
                continue;
            }
            try {
                TJetStore s(f);
                for (const QString& table : s.tables()) {
                    if (table.compare(QStringLiteral("VERSION"), Qt::CaseInsensitive) == 0)
                        continue;
                    QStringList lignes;
                    for (const QVariantList& l : s.requete(QStringLiteral("SELECT * FROM [%1]").arg(table)).lignes) {
                        QStringList champs;
                        for (const QVariant& v : l)
                            champs << (v.isNull() ? QStringLiteral("<nul>") : v.toString());
                        lignes << champs.join(u'|');
                    }
                    lignes.sort();
                    r[nom + u':' + table] = lignes;
                }
            } catch (const std::exception& e) {
                r[nom] = {MessageException(e)};
            }
        }
        return r;
    }
};

QString differences(const QMap<QString, QStringList>& a, const QMap<QString, QStringList>& b) {
    QStringList r;
    QStringList cles = a.keys() + b.keys();
    cles.removeDuplicates();
    for (const QString& c : cles)
        if (a.value(c) != b.value(c))
            r << c;
    return r.join(QStringLiteral(", "));
}

TEST_P(CatalogueSurCabinet, ParMiseAJourCommeSeule) {
    const CasCatalogue& c = GetParam();
    const QString nom = QString::fromLatin1(c.nom);
    const QString base = cheminBase(c);
    ASSERT_TRUE(QFileInfo::exists(base)) << base.toStdString();

    // A step that asks the user (the 2012 relief window) is answered "nothing to do".
    QTimer reponse;
    QObject::connect(&reponse, &QTimer::timeout, [] {
        if (QWidget* w = QApplication::activeModalWidget())
            if (auto* rien = w->findChild<QAbstractButton*>(QStringLiteral("XPBitBtnRien")))
                rien->click();
    });
    reponse.start(20);

    const auto avant = instantane();
    QString echec;
    try {
        ASSERT_TRUE(executerEtape(nom, base)); // also checks the version passed and a second upgrade
    } catch (const std::exception& e) {
        echec = MessageException(e);
    }
    if (*c.echec)
        EXPECT_TRUE(echec.startsWith(QString::fromUtf8(c.echec))) << echec.toStdString();
    else
        EXPECT_EQ(echec, QString());
    const auto parMiseAJour = instantane();
    EXPECT_EQ(parMiseAJour != avant, c.modifie) << differences(avant, parMiseAJour).toStdString();

    // Alone, the step finds what the upgrade left: nothing more to do, and the same report.
    QString echecSeule;
    try {
        executerEtapeSeule(nom, base);
    } catch (const std::exception& e) {
        echecSeule = MessageException(e);
    }
    EXPECT_EQ(echecSeule, echec);
    EXPECT_EQ(instantane(), parMiseAJour) << differences(parMiseAJour, instantane()).toStdString();
}

INSTANTIATE_TEST_SUITE_P(Catalogue, CatalogueSurCabinet, ::testing::ValuesIn(kCas),
                         [](const ::testing::TestParamInfo<CasCatalogue>& i) { return std::string(i.param.nom); });

} // namespace
