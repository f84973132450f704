// Conversion of fixed-width TILGO files into the update file: one sample line per letter, the
// rule of complete rubriques, the content report, and the refusals.
#include "payroll/U_MajPaie.h"
#include "tests/payroll/seqrub/FixtureSeqRub.h"

#include "foundation/noyau/U_Test.h"
#include "foundation/texte/U_ZuvException.h"
#include "platform/Plateforme.h"

#include <QtCore/QFileInfo>

using namespace Qt::Literals::StringLiterals;

namespace {

using ConversionTILGO = FixtureSeqRub;

// Lines of a converted file, decoded from Windows-1252.
QStringList lignesMJP(const QString& fichier) {
    QStringList l = AnsiVersUnicode(test::lireFichier(fichier)).split(u"\r\n"_s);
    if (!l.isEmpty() && l.last().isEmpty())
        l.removeLast();
    return l;
}

// fixtures/tilgo.txt (CP850): rubrique 100 announced complete, a line of rubrique 200, two plan
// lines (the second without options), one line of each letter L, O, B and V, and a letter
// without layout. Only the taken lines come out, in the file's order.
TEST_F(ConversionTILGO, UneLigneParLettre) {
    TImportationSeqRub seqRub;
    EXPECT_EQ(seqRub.FichierMJP(), RepTemporaire + u"/SeqRub.mjp"_s);
    seqRub.SetFichierTILGO(fixture(u"tilgo.txt"_s));
    seqRub.SetVersionMAJ(42);
    seqRub.SetLibelleMaj(u"Mise à jour 2024"_s);
    ObservateurRapports rapports;
    seqRub.ConvertirTILGOtoMJP();

    EXPECT_EQ(test::lireFichier(seqRub.FichierMJP()), test::lireFichier(fixture(u"tilgo_attendu.mjp"_s)));
    ASSERT_EQ(rapports.vus.size(), 1);
    EXPECT_EQ(rapports.vus[0].titre, u"Contenue du fichier "_s + seqRub.FichierTILGO() + u'.');
    const QStringList attendu{
        u"Détail des enregistrements contenus dans le fichier "_s + seqRub.FichierTILGO() + u" :"_s,
        u"  - Rubriques: 2 éléments dont 1 seront repris."_s,
        u"  - Plans de paie : 2 éléments dont 1 seront repris."_s,
        u"  - Paramètrage OD-DUCS : 1 éléments dont 1 seront repris."_s,
        u"  - Libellés: 1 éléments dont 1 seront repris."_s,
        u"  - Libellés DUCS: 1 éléments dont 1 seront repris."_s,
        u"  - Variables: 1 éléments dont 1 seront repris."_s,
        u"  - Fichiers: 0 fichiers dont 0 seront repris."_s,
        u"  - TOTAL des enregistrements : 8"_s,
        u"  - TOTAL des enregistrements qui seront repris : 6"_s,
        QString(),
    };
    EXPECT_EQ(rapports.vus[0].lignes, attendu);
    EXPECT_EQ(seqRub.RapportTILGO(), attendu);
}

// ---- Rubrique lines

struct LigneR {
    const char* commande;
    int numero, ordre;
};
struct CasRubriques {
    const char* nom;
    QList<LigneR> lignes;
    QStringList prises; // "command number order" of the lines written
};

QString ligneR(const LigneR& l) {
    return u'R' + QString::fromLatin1(l.commande) +
           u"%1%2"_s.arg(l.numero, 4, 10, QLatin1Char('0')).arg(l.ordre, 4, 10, QLatin1Char('0')) + u"Note"_s;
}

// A line of order 0 announces its rubrique complete: the AJOU lines of that rubrique are left out
// until another rubrique is announced; the first rubrique of the file counts as announced;
// removals always go through, modifications never.
TEST_F(ConversionTILGO, RubriquesCompletes) {
    const CasRubriques cas[] = {
        {"première rubrique annoncée d'office",
         {{"AJOU", 100, 1}, {"AJOU", 100, 2}, {"AJOU", 200, 1}},
         {u"AJOU 0200 0001"_s}},
        {"annonce puis autre rubrique",
         {{"AJOU", 100, 0}, {"AJOU", 100, 1}, {"AJOU", 200, 1}, {"AJOU", 200, 2}},
         {u"AJOU 0200 0001"_s, u"AJOU 0200 0002"_s}},
        {"nouvelle annonce",
         {{"AJOU", 300, 0}, {"AJOU", 100, 1}, {"AJOU", 300, 2}, {"AJOU", 400, 0}, {"AJOU", 300, 3}},
         {u"AJOU 0100 0001"_s, u"AJOU 0300 0003"_s}},
        {"suppressions toujours, modifications jamais",
         {{"AJOU", 100, 0}, {"ASUP", 100, 2}, {"ASUP", 100, 0}, {"AMOD", 200, 1}, {"ASUP", 500, 1}},
         {u"ASUP 0100 0002"_s, u"ASUP 0100 0000"_s, u"ASUP 0500 0001"_s}},
    };
    for (const CasRubriques& c : cas) {
        QStringList lignes;
        for (const LigneR& l : c.lignes)
            lignes << ligneR(l);
        TImportationSeqRub seqRub;
        seqRub.SetFichierTILGO(ecrireLignes(u"rubriques.txt"_s, lignes, true));
        seqRub.SetVersionMAJ(3);
        ObservateurRapports rapports;
        seqRub.ConvertirTILGOtoMJP();
        QStringList prises;
        for (const QString& l : lignesMJP(seqRub.FichierMJP())) {
            const QStringList champs = l.split(u';');
            ASSERT_EQ(champs.size(), 7) << c.nom;
            EXPECT_EQ(champs[0], u"RUB"_s) << c.nom;
            EXPECT_EQ(champs[4], u"Note!!!!!!!!!!!"_s) << c.nom;
            prises << champs[1] + u' ' + champs[2] + u' ' + champs[3];
        }
        EXPECT_EQ(prises, c.prises) << c.nom;
        ASSERT_EQ(rapports.vus.size(), 1) << c.nom;
        EXPECT_EQ(
            rapports.vus[0].lignes.value(1),
            u"  - Rubriques: %1 éléments dont %2 seront repris."_s.arg(c.lignes.size()).arg(c.prises.size()))
            << c.nom;
    }
}

// The content report of a second conversion by the same object counts as the first: the
// announced rubrique starts again with each reading.
TEST_F(ConversionTILGO, SecondeConversionMemeRapport) {
    TImportationSeqRub seqRub;
    seqRub.SetFichierTILGO(
        ecrireLignes(u"rubriques.txt"_s, {ligneR({"AJOU", 200, 1}), ligneR({"AJOU", 100, 0})}, true));
    seqRub.SetVersionMAJ(3);
    ObservateurRapports rapports;
    seqRub.ConvertirTILGOtoMJP();
    seqRub.ConvertirTILGOtoMJP();
    ASSERT_EQ(rapports.vus.size(), 2);
    EXPECT_EQ(rapports.vus[0].lignes.value(1), u"  - Rubriques: 2 éléments dont 0 seront repris."_s);
    EXPECT_EQ(rapports.vus[1].lignes, rapports.vus[0].lignes);
    EXPECT_TRUE(lignesMJP(seqRub.FichierMJP()).isEmpty());
}

TEST_F(ConversionTILGO, RefusSansFichierOuSansVersion) {
    struct Cas {
        const char* nom;
        bool fichierPresent;
        int version;
    };
    for (const Cas& c :
         {Cas{"version 0", true, 0}, Cas{"version négative", true, -1}, Cas{"fichier absent", false, 5}}) {
        TImportationSeqRub seqRub;
        const QString tilgo = c.fichierPresent ? fixture(u"tilgo.txt"_s) : RepTemporaire + u"/absent.txt"_s;
        seqRub.SetFichierTILGO(tilgo);
        seqRub.SetVersionMAJ(c.version);
        TInterceptionMessages boites;
        ObservateurRapports rapports;
        seqRub.ConvertirTILGOtoMJP();
        ASSERT_EQ(boites.Messages().size(), 1) << c.nom;
        EXPECT_EQ(boites.Messages()[0].Texte,
                  u"Convertion impossible !\rLe fichier à convertir n'existe pas: "_s + tilgo +
                      u"\rOu le numéro de version n'est pas valide (doit être > 0)."_s)
            << c.nom;
        EXPECT_EQ(boites.Messages()[0].Type, mtWarning) << c.nom;
        EXPECT_EQ(boites.Messages()[0].Boutons, TMsgDlgButtons(mbOK)) << c.nom;
        EXPECT_FALSE(QFileInfo::exists(seqRub.FichierMJP())) << c.nom;
        EXPECT_TRUE(rapports.vus.isEmpty()) << c.nom;
    }
}

// A rubrique line whose order is not a number stops the conversion before anything is written.
TEST_F(ConversionTILGO, OrdreDeRubriqueIncorrect) {
    TImportationSeqRub seqRub;
    seqRub.SetFichierTILGO(ecrireLignes(u"rubriques.txt"_s, {u"RAJOU010000x1Note"_s}, true));
    seqRub.SetVersionMAJ(3);
    try {
        seqRub.ConvertirTILGOtoMJP();
        FAIL() << "no error";
    } catch (const EConvertError& e) {
        EXPECT_EQ(e.Message(),
                  u"Le champ SRUB-ORD de la ligne \"RAJOU010000x1Note\" n'est pas un nombre entier."_s);
    }
    EXPECT_FALSE(QFileInfo::exists(seqRub.FichierMJP()));
}

// The file has a fixed name: with the shared system temporary folder configured it goes to the
// private per-user folder.
TEST_F(ConversionTILGO, FichierFixeHorsDuDossierPartage) {
    for (const QString& partage : QStringList{QString(), u"/tmp"_s, QDir::tempPath() + u'/'}) {
        RepTemporaire = partage;
        EXPECT_EQ(TImportationSeqRub().FichierMJP(), RepertoireTemporairePrive() + u"/SeqRub.mjp"_s)
            << partage.toStdString();
    }
}

} // namespace
