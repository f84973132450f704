// The update file against MAJ_PAIE of the reference payroll commons (a Jet-store base opened as
// DB_C_PAIECD): export above a version, import under a version with its question, and the
// import reports.
#include "payroll/U_MajPaie.h"
#include "tests/payroll/seqrub/FixtureSeqRub.h"
#include "tests/support/BasesFamilles.h"

#include "data/U_EnregistrementDonnees.h"
#include "data/U_ZuvDataBase.h"
#include "foundation/noyau/U_Test.h"
#include "platform/Plateforme.h"
#include "platform/jet/JetStore.h"

#include <QtCore/QFileInfo>

using namespace Qt::Literals::StringLiterals;

namespace {

struct Enreg {
    int version, ordre;
    const char *domaine, *commande, *cle, *options, *valeur, *lib;
};

class SeqRub : public FixtureSeqRub {
protected:
    void SetUp() override {
        FixtureSeqRub::SetUp();
        EnregistrerCoucheDonnees();
        chemin = dossier.fichier(u"Commun/C_PAIECD.MDB"_s);
        test::creerBaseFamille(u"C_PAIECD"_s, chemin);
        base.SetDatabaseName(u"DB_C_PAIECD"_s);
        base.CreerMoteur(ClasseMoteur(TGenreMoteur::Jet), chemin);
        base.Open();
    }
    void TearDown() override {
        base.Close();
        FixtureSeqRub::TearDown();
    }
    void inserer(const QList<Enreg>& enregs) const {
        TJetStore s(chemin);
        for (const Enreg& e : enregs)
            s.executer(u"INSERT INTO MAJ_PAIE (MAJ_VERSION, MAJ_ORDRE, MAJ_DOMAINE, MAJ_COMMANDE, MAJ_CLE, "
                       "MAJ_OPTIONS, MAJ_VALEUR, MAJ_LIB) VALUES (?, ?, ?, ?, ?, ?, ?, ?)"_s,
                       {e.version, e.ordre, QString::fromUtf8(e.domaine), QString::fromUtf8(e.commande),
                        QString::fromUtf8(e.cle), QString::fromUtf8(e.options), QString::fromUtf8(e.valeur),
                        QString::fromUtf8(e.lib)});
    }
    // "version domain command key options value label" of the rows, in code order.
    QStringList lignes(const QString& filtre = QString()) const {
        QStringList l;
        const TJetResultat r = TJetStore(chemin).requete(
            u"SELECT MAJ_VERSION, MAJ_DOMAINE, MAJ_COMMANDE, MAJ_CLE, MAJ_OPTIONS, MAJ_VALEUR, MAJ_LIB FROM MAJ_PAIE "_s +
            filtre + u" ORDER BY MAJ_CODE"_s);
        for (const QVariantList& ligne : r.lignes) {
            QStringList champs;
            for (const QVariant& v : ligne)
                champs << v.toString();
            l << champs.join(u'|');
        }
        return l;
    }
    // The import fixture copied into the temporary folder.
    QString fichierImport() const {
        return dossier.ecrire(u"tmp/import.mjp"_s, test::lireFichier(fixture(u"import.mjp"_s)));
    }

    QString chemin;
    TZuvDataBase base;
};

// Versions 40 to 42 with Version 40: the versions above 40, by version, order and code, without
// the records the filter refuses (a plan line modification, a DUCS label modification).
TEST_F(SeqRub, ExportAuDessusDUneVersion) {
    inserer({
        {42, 0, "LIB", "ASUP", "0600", "", "", ""},
        {41, 2, "RUB", "AJOU", "0200", "0010", "Taux!04!", "Rubrique é"},
        {40, 1, "RUB", "AJOU", "0100", "0000", "Base!", "Version 40"},
        {41, 1, "LIB", "AJOU", "0500", "", "Prime!", "Libellé"},
        {41, 2, "PLP", "AMOD", "01", "0000", "1234!", "Modification de plan"},
        {41, 1, "VAR", "AMOD", "0100", "", "M!SMIC!", ""},
        {41, 2, "POD", "ASUP", "1234", "", "", ""},
        {41, 3, "LOD", "AMOD", "", "", "URSSAF!100!", ""},
        {41, 3, "FIC", "AJOU", "F1", "", "seqrub.txt!", ""},
    });
    TImportationSeqRub seqRub;
    EXPECT_TRUE(seqRub.ExporterFichierMJP(40));
    EXPECT_EQ(seqRub.FichierMJP(), RepTemporaire + u"/SeqRub.mjp"_s);
    EXPECT_EQ(test::lireFichier(seqRub.FichierMJP()), test::lireFichier(fixture(u"export_attendu.mjp"_s)));

    // Nothing above version 42: no file is written.
    QFile::remove(seqRub.FichierMJP());
    EXPECT_FALSE(seqRub.ExporterFichierMJP(42));
    EXPECT_FALSE(QFileInfo::exists(seqRub.FichierMJP()));
}

// The format has no escape: a ";" or a line break inside a field becomes a blank, so the fields
// keep their places, and the record is named in the error log.
TEST_F(SeqRub, SeparateurDansUnChamp) {
    inserer({{7, 1, "LIB", "AJOU", "0500", "", "Prime;exceptionnelle!", "Libellé\r\nsur deux lignes;"},
             {7, 2, "LIB", "AJOU", "0501", "", "Prime!", "Sans séparateur"}});
    TImportationSeqRub seqRub;
    ASSERT_TRUE(seqRub.ExporterFichierMJP(6));
    EXPECT_EQ(AnsiVersUnicode(test::lireFichier(seqRub.FichierMJP())),
              u"LIB;AJOU;0500;;Prime exceptionnelle!;Libellé  sur deux lignes ;7\r\n"
              "LIB;AJOU;0501;;Prime!;Sans séparateur;7\r\n"_s);
    const QString j = journal();
    EXPECT_TRUE(j.contains(u"\";\" ou saut de ligne remplacé par un blanc dans MAJ_VALEUR, MAJ_LIB de "
                           "l'enregistrement 1 de MAJ_PAIE (LIB AJOU 0500, version 7)"_s))
        << j.toStdString();
    EXPECT_FALSE(j.contains(u"0501"_s));
}

// ---- Import

const QStringList kImportes{
    u"50|RUB|AJOU|0200|0010|Taux horaire!04!3!0100!02!4!0300!00!!!!|Libellé \"spécial\" #1 *:?"_s,
    u"50|PLP|AJOU|01|0000|1234!Salaire!|"_s,
    u"50|POD|AMOD|1234||421000!!|"_s,
    u"50|LIB|AJOU|0500||Prime d'ancienneté!|"_s,
    u"50|VAR|ASUP|0100||M!|"_s,
    u"50|FIC|AJOU|F1||fichier.txt!|"_s,
    u"50|SRU|ASUP|0300|0||"_s,
    u"50|CAI|AJOU|URSSAF||x!|"_s,
};
const QStringList kAnciens{u"50|RUB|AJOU|0100|0001|Ancienne!|"_s, u"50|VAR|AJOU|0200||M!|"_s};

const QString kQuestion =
    u"Des données ont été trouvées pour cette version.\rVoulez vous les écraser ? \rOUI: Effacer les données."
    "\rNON: Continuer sans effacer les données.\rANNULER: Abandonner l'importation."_s;

QStringList rapportImportation() {
    return {
        u"Détail des éléments qui ont été importés à partir du fichier import.mjp :"_s,
        u"  - Rubriques: 2 éléments dont 1 ont été repris."_s,
        u"  - Plans de paie : 2 éléments dont 1 ont été repris."_s,
        u"  - Paramètrage OD-DUCS : 1 éléments dont 1 ont été repris."_s,
        u"  - Libellés: 1 éléments dont 1 ont été repris."_s,
        u"  - Libellés DUCS: 1 éléments dont 0 ont été repris."_s,
        u"  - Variables: 1 éléments dont 1 ont été repris."_s,
        u"  - Fichiers: 1 fichiers dont 1 seront repris."_s,
        u"  - TOTAL des enregistrements : 9"_s,
        u"  - TOTAL des enregistrements qui seront repris : 6"_s,
        QString(),
    };
}

QStringList rapportVersion(int rubriques, int variables) {
    return {
        u"Total des éléments de la version 50 contenus dans la table MAJ_PAIE :"_s,
        u"  - Rubriques : %1 éléments."_s.arg(rubriques),
        u"  - Plans de paie : 1 éléments."_s,
        u"  - Paramètrage OD-DUCS : 1 éléments."_s,
        u"  - Libellés: 1 éléments."_s,
        u"  - Libellé DUCS: 0 éléments."_s,
        u"  - Variables: %1 éléments."_s.arg(variables),
        u"  - TOTAL : %1 éléments."_s.arg(rubriques + variables + 3),
        QString(),
    };
}

// fixtures/import.mjp holds one record of each domain that the filter takes, a refused one of
// RUB, PLP and LOD, and an unknown domain. Version 50 already holds two records; version 40 one.
TEST_F(SeqRub, ImportVersionExistante) {
    struct Cas {
        const char* nom;
        int reponse;
        QStringList version50; // rows of version 50 afterwards
        int rubriques, variables;
    };
    const Cas cas[] = {
        {"oui: remplacées", mrYes, kImportes, 1, 1},
        {"non: gardées à côté", mrNo, kAnciens + kImportes, 2, 2},
        {"annuler: rien", mrCancel, kAnciens, 0, 0},
    };
    for (const Cas& c : cas) {
        TJetStore(chemin).executer(u"DELETE FROM MAJ_PAIE"_s);
        inserer({{50, 0, "RUB", "AJOU", "0100", "0001", "Ancienne!", ""},
                 {40, 0, "RUB", "AJOU", "0100", "0002", "Version 40!", ""},
                 {50, 0, "VAR", "AJOU", "0200", "", "M!", ""}});
        TImportationSeqRub seqRub;
        seqRub.SetFichierMJP(fichierImport());
        seqRub.SetVersionMAJ(50);
        TInterceptionMessages boites;
        boites.AjouterReponse(c.reponse);
        ObservateurRapports rapports;
        seqRub.ImporterFichierMJP();

        ASSERT_EQ(boites.Messages().size(), 1) << c.nom;
        EXPECT_EQ(boites.Messages()[0].Texte, kQuestion) << c.nom;
        EXPECT_EQ(boites.Messages()[0].Type, mtConfirmation) << c.nom;
        EXPECT_EQ(boites.Messages()[0].Boutons, mbYesNoCancel) << c.nom;
        EXPECT_EQ(lignes(u"WHERE MAJ_VERSION = 50"_s), c.version50) << c.nom;
        EXPECT_EQ(lignes(u"WHERE MAJ_VERSION = 40"_s), QStringList{u"40|RUB|AJOU|0100|0002|Version 40!|"_s})
            << c.nom;
        if (c.reponse == mrCancel) {
            EXPECT_TRUE(rapports.vus.isEmpty()) << c.nom;
            continue;
        }
        ASSERT_EQ(rapports.vus.size(), 1) << c.nom;
        EXPECT_EQ(rapports.vus[0].titre, u"Rapport d'importation du fichier "_s + seqRub.FichierMJP() + u'.')
            << c.nom;
        EXPECT_EQ(rapports.vus[0].lignes, rapportImportation() + rapportVersion(c.rubriques, c.variables))
            << c.nom;
        EXPECT_EQ(seqRub.RapportMJP(), rapportImportation()) << c.nom;
    }
}

// Version 0 keeps the versions of the lines; a new version asks nothing; without the file nothing
// happens at all.
TEST_F(SeqRub, ImportSansQuestion) {
    TImportationSeqRub seqRub;
    seqRub.SetFichierMJP(fichierImport());
    TInterceptionMessages boites;
    ObservateurRapports rapports;
    seqRub.ImporterFichierMJP();
    EXPECT_TRUE(boites.Messages().isEmpty());
    QStringList attendu;
    for (const QString& l : kImportes)
        attendu << u"41"_s + l.mid(2);
    EXPECT_EQ(lignes(), attendu);
    ASSERT_EQ(rapports.vus.size(), 1);
    EXPECT_EQ(rapports.vus[0].lignes.value(11),
              u"Total des éléments de la version 0 contenus dans la table MAJ_PAIE :"_s);

    TImportationSeqRub absent;
    absent.SetFichierMJP(RepTemporaire + u"/absent.mjp"_s);
    absent.SetVersionMAJ(41);
    absent.ImporterFichierMJP();
    EXPECT_TRUE(boites.Messages().isEmpty());
    EXPECT_EQ(rapports.vus.size(), 1);
    EXPECT_EQ(lignes().size(), attendu.size());
}

// A line whose version cannot be read stops the import in the wait window: its error is shown
// once, the operation ends silently, and the table stays as it was, the records the answer Yes
// would have replaced included.
TEST_F(SeqRub, ImportInterrompu) {
    // Version 0: the versions come from the lines, and the table holds a record of version 0.
    inserer({{0, 0, "VAR", "AJOU", "0200", "", "M!", ""}});
    TImportationSeqRub seqRub;
    seqRub.SetFichierMJP(
        ecrireLignes(u"SeqRub.mjp"_s, {u"LIB;AJOU;0500;;Prime!;;41"_s, u"LIB;AJOU;0501;;Prime!;"_s}));
    TInterceptionMessages boites;
    boites.AjouterReponse(mrYes);
    ObservateurRapports rapports;
    EXPECT_THROW(seqRub.ImporterFichierMJP(), EAbort);
    ASSERT_EQ(boites.Messages().size(), 2);
    EXPECT_EQ(boites.Messages()[0].Texte, kQuestion);
    EXPECT_TRUE(boites.Messages()[1].Texte.contains(
        u"Numéro de version absent ou incorrect dans la ligne \"LIB;AJOU;0501;;Prime!;\"."_s))
        << boites.Messages()[1].Texte.toStdString();
    EXPECT_EQ(lignes(), QStringList{u"0|VAR|AJOU|0200||M!|"_s});
    EXPECT_TRUE(rapports.vus.isEmpty());
}

} // namespace
