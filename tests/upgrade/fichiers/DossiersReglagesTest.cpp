// Every step of the catalogue that deletes, moves, copies, rewrites or reads files of its own, on a
// generated payroll firm (Jet files) whose environment file lacks the setting that names the
// folder of those files, gives it empty, or whose setting is blank, from a current folder that
// holds a file of every name the steps use, where a path built on an empty setting would lead:
// nothing changes in the current folder nor among the firm's files, the error log gets one line
// naming the step and the setting, and the step's statements are made as before. A step runs by
// the upgrade engine on the firm's base, or, when the empty setting is the one its base's path is
// built on, alone on the relative path that the opening then gives (the harness that runs a step
// through the engine takes the absolute path), which reaches a copy of the base in the current
// folder. With the settings given, the step acts as before in the firm's folders.
#include "accounting/fiscal/U_FichierDetail.h"
#include "data/U_ZuvDataBase.h"
#include "environment/configuration/U_ChargementEnvironnement.h"
#include "environment/donnees/D_BDDCommun.h"
#include "environment/donnees/D_BDDCompta.h"
#include "environment/gestion/U_ContexteGestion.h"
#include "environment/securite/U_Securite.h"
#include "foundation/noyau/U_JournalErreurs.h"
#include "foundation/texte/U_Cryptage.h"
#include "payroll/D_BDDPaie.h"
#include "platform/Chemins.h"
#include "platform/CodePages.h"
#include "platform/jet/JetStore.h"
#include "tests/support/Dossiers.h"
#include "tests/support/FixtureEtapesPaie.h"
#include "tests/support/ImpressionQString.h"
#include "tests/support/LignesJet.h"
#include "upgrade/U_CatalogueEtapes.h"
#include "upgrade/fiscal/U_EtapesDetail.h"
#include "upgrade/reference/U_EtapesCommun.h"
#include "upgrade/reference/U_EtapesMirf.h"
#include "upgrade/securite/U_EtapesStructure.h"

#include <QtCore/QCryptographicHash>
#include <QtCore/QDir>
#include <QtCore/QDirIterator>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QRegularExpression>

#include <functional>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

enum class TBaseReglage { Commun, CommunCompta, Compta, CommunPaie };

class DossiersReglages;

// One step: the base whose script names it, the settings blanked in turn (several separated by
// ","), the end of its line, the firm's files and rows it works on (made again before each run),
// and what it left (`present`: with every setting given).
struct TCasReglage {
    const char* etape;
    TBaseReglage base;
    std::vector<const char*> reglages;
    const char* fin;
    std::function<void(DossiersReglages&)> preparer;
    std::function<void(DossiersReglages&, bool present)> verifier;
};

void PrintTo(const TCasReglage& c, std::ostream* os) {
    *os << c.etape;
}

// How a setting names no folder: no line in the environment file, an empty line, or a blank value
// (as the registry's configuration can leave it).
enum class TManque { Absent, Vide, Blanc };

const char* nomManque(TManque m) {
    return m == TManque::Absent ? "absent" : m == TManque::Vide ? "vide" : "blanc";
}

QString* reglageNomme(const QString& nom) {
    static const std::pair<const char*, QString*> reglages[] = {{"RepProgramme", &RepProgramme},
                                                                {"RepCommun", &RepCommun},
                                                                {"RepEtat", &RepEtat},
                                                                {"RepCompta", &RepCompta},
                                                                {"RepPaie", &RepPaie}};
    for (const auto& [n, r] : reglages)
        if (nom == QLatin1String(n))
            return r;
    return nullptr;
}

QString libelleReglage(const QString& nom) {
    if (nom == u"RepProgramme")
        return u"dossier des programmes"_s;
    if (nom == u"RepCommun")
        return u"dossier des communs"_s;
    if (nom == u"RepEtat")
        return u"dossier des états"_s;
    if (nom == u"RepCompta")
        return u"dossier de la comptabilité"_s;
    return u"dossier de la paie"_s;
}

void ecrireFichierReglage(const QString& chemin, const QByteArray& contenu) {
    QDir().mkpath(QFileInfo(chemin).path());
    QFile f(chemin);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate)) << chemin.toStdString();
    f.write(contenu);
}

// The files of a folder tree, each as its path and a digest of its bytes, in path order; the
// bases apart (the steps' statements change them), and the Jet store's journals.
QStringList instantaneFichiers(const QString& racine) {
    QStringList r;
    QDirIterator it(racine, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString chemin = it.next();
        const QString suffixe = QFileInfo(chemin).suffix().toUpper();
        if (suffixe == u"MDB" || suffixe == u"DB" || chemin.endsWith(u"-journal"_s))
            continue;
        r << QDir(racine).relativeFilePath(chemin) + u' ' +
                 QString::fromLatin1(
                     QCryptographicHash::hash(test::lireFichier(chemin), QCryptographicHash::Sha1).toHex());
    }
    r.sort();
    return r;
}

// A header of detail file and a row, in the character set of the files.
QByteArray detail(const QString& entete, const QString& ligne = u"x;1"_s) {
    return UnicodeVersAnsi(QString(entete + u"\r\n"_s + ligne + u"\r\n"_s));
}

class DossiersReglages : public FixtureEtapesPaie, public ::testing::WithParamInterface<TCasReglage> {
public:
    using FixtureEtapesPaie::cabinet;
    using FixtureEtapesPaie::codeDossier;
    using FixtureEtapesPaie::executer;
    QString programmes, etats, compta, dossierCompta;
    // The path the step is given: the firm's base, or the copy in the current folder that a path
    // built on an empty setting of the base's family reaches.
    QString baseEtape;

    QString base(TBaseReglage b) const {
        switch (b) {
        case TBaseReglage::Commun:
            return TrouverFichierSansCasse(cabinet.repCommun, u"C_COMMUN.MDB"_s);
        case TBaseReglage::CommunCompta:
            return TrouverFichierSansCasse(cabinet.repCommun, u"C_COMPTA.MDB"_s);
        case TBaseReglage::Compta:
            return compta;
        case TBaseReglage::CommunPaie:
            return cPaie();
        }
        return QString();
    }
    // The application's connection to a commons base closed: a step that compacts the file needs
    // it alone.
    static void fermerBaseApplication(TBaseReglage b) {
        if (b == TBaseReglage::Commun)
            DataModuleBDDCommun().DatabaseC_COMMUN.Close();
        else if (b == TBaseReglage::CommunCompta)
            DataModuleBDDCompta().FermerCommun();
        else if (b == TBaseReglage::CommunPaie)
            DataModuleBDDPaie().FermerCommun();
    }
    // The path of the base as an opening builds it on the setting of the base's family: the firm's
    // base, or, when that setting names no folder, a relative path, which reaches the copy of the
    // base in the current folder.
    QString cheminEtape(TBaseReglage b, const QStringList& manquants) const {
        const QString famille = b == TBaseReglage::Compta ? u"RepCompta"_s : u"RepCommun"_s;
        if (!manquants.contains(famille))
            return base(b);
        const QString nom = QFileInfo(base(b)).fileName();
        return b == TBaseReglage::Compta ? QFileInfo(dossierCompta).fileName() + u'/' + nom : nom;
    }
    // A file of the firm's commons, dossier or statement folders.
    QString commun(const QString& nom) const { return TrouverFichierSansCasse(cabinet.repCommun, nom); }
    QString fichierDossier(const QString& nom) const { return TrouverFichierSansCasse(dossierCompta, nom); }
    static void ecrire(const QString& chemin, const QByteArray& contenu) {
        ecrireFichierReglage(chemin, contenu);
    }
    static void supprimer(const QString& chemin) { QFile::remove(chemin); }
    static QStringList lignesJet(const QString& b, const char* sql) {
        return lignes(b, QString::fromUtf8(sql));
    }
    static QString premiereLigne(const QString& chemin) { return LireFichierDetail(chemin).Lignes.value(0); }

protected:
    void SetUp() override {
        FixtureEtapesPaie::SetUp();
        EnregistrerEtapesMiseAJour();
        ASSERT_TRUE(InitialiserFichierErreurs(dossier.chemin(), u"reglages.rpt"_s, true));
        programmes = cabinet.racine + u"/Programmes"_s;
        QDir().mkpath(programmes);
        etats = RepEtat; // as the generated environment file gives it
        ASSERT_FALSE(etats.trimmed().isEmpty());
        compta = baseDossier(u"D_COMPTA.MDB"_s);
        dossierCompta = QFileInfo(compta).path();
        environnement = test::lireFichier(cabinet.fichierConfiguration);
        courant = dossier.fichier(u"courant"_s);
        QDir().mkpath(courant);
        planterCourant();
        repCourant = QDir::currentPath();
        ASSERT_TRUE(QDir::setCurrent(courant));
    }
    void TearDown() override {
        QDir::setCurrent(repCourant);
        ecrireFichierReglage(cabinet.fichierConfiguration, environnement);
        FermerFichierErreurs();
        FixtureEtapesPaie::TearDown();
    }

    // The firm's environment file read again: the program folder given, then the settings named
    // (several separated by ",") made to name no folder.
    void chargerEnvironnement(const QString& manquants, TManque manque) {
        const QStringList noms = manquants.split(u',', Qt::SkipEmptyParts);
        QStringList lignes;
        for (const QString& l : AnsiVersUnicode(environnement).split(u"\r\n"_s, Qt::SkipEmptyParts)) {
            const QString nom = l.section(u'=', 0, 0);
            if (!noms.contains(nom) || manque == TManque::Blanc)
                lignes << l;
            else if (manque == TManque::Vide)
                lignes << nom + u'=';
        }
        if (!noms.contains(u"RepProgramme"_s) || manque == TManque::Blanc)
            lignes << u"RepProgramme="_s + programmes;
        else if (manque == TManque::Vide)
            lignes << u"RepProgramme="_s;
        ecrireFichierReglage(cabinet.fichierConfiguration,
                             UnicodeVersAnsi(QString(lignes.join(u"\r\n"_s) + u"\r\n"_s)));
        LireFichierConfiguration(cabinet.fichierConfiguration);
        if (manque == TManque::Blanc)
            for (const QString& nom : noms)
                *reglageNomme(nom) = u"  \t "_s;
    }

    // The lines of the error log written since that size, that say a setting names no folder.
    static QStringList lignesReglages(qint64 depuis) {
        QFile f(NomFichierErreurs());
        if (!f.open(QIODevice::ReadOnly) || !f.seek(depuis))
            return {};
        QStringList r;
        for (const QString& l : AnsiVersUnicode(f.readAll()).split(QRegularExpression(u"[\r\n]+"_s)))
            if (l.contains(u" non renseigné ("_s))
                r << l.mid(20); // after the time stamp "dd/mm/yyyy hh:nn:ss "
        return r;
    }

    QString courant, repCourant;

private:
    // A file of every name the steps use, where a path built on an empty setting leads: in the
    // current folder itself, under the statement folders' sub-folders, and in a dossier folder of
    // the same name as the firm's.
    void planterCourant() {
        const QByteArray x = "x\r\n";
        for (const char* nom : FichiersObsoletesProgramme)
            ecrire(courant + u'/' + QLatin1String(nom), x);
        for (const char* nom : {"Jet.zuv", "AccessCD.zuv", "C_COMMUN.AOK", "C_COMPTA.AOK", "C_PAIE.AOK"})
            ecrire(courant + u'/' + QLatin1String(nom), x);
        // The bases themselves, where a relative path reaches them.
        for (const TBaseReglage b : {TBaseReglage::Commun, TBaseReglage::CommunCompta, TBaseReglage::Compta,
                                     TBaseReglage::CommunPaie}) {
            const QString copie = courant + u'/' + cheminEtape(b, {u"RepCompta"_s, u"RepCommun"_s});
            QDir().mkpath(QFileInfo(copie).path());
            ASSERT_TRUE(QFile::copy(base(b), copie)) << copie.toStdString();
        }
        for (const char* nom : {"complementcompta.zuv", "ComplementPaie.zuv"})
            ecrire(courant + u'/' + QLatin1String(nom), "Courant=courant.exe\r\n");
        for (const char* type : TypesMirf)
            ecrire(courant + u"/MIRF_"_s + QLatin1String(type), "COURANT\r\n");
        for (const char* nom : {"2008/OG56_DET3-1.det", "2008/OG56_DET3-1.CDE",
                                "Paie/Solde_Tout_Compte/Solde_Tout_Compte_Detail.cmt",
                                "Paie/Solde_Tout_Compte/Solde_Tout_Compte_Detail1.cmt"})
            ecrire(courant + u'/' + QLatin1String(nom), x);
        for (const char* modele :
             {"2072C4_DET2-1.det", "2072C4_DET1-1.det", "2072S3_DET1-1.det", "2072S3_DET2-1.det"})
            ecrire(courant + u"/2011/"_s + QLatin1String(modele), detail(u"#(A) A TEXT;(C) C TEXT"_s));
        const QString dossierCourant = courant + u'/' + QFileInfo(dossierCompta).fileName();
        for (const QString& rep : {courant, dossierCourant}) {
            ecrire(rep + u"/D_COMPTA.AOK"_s, x);
            for (const char* nom :
                 {"OG56_DET3-1_2008.det", "OG56_DET2-1_2008.det", "2072C4_DET2-1_2011.det",
                  "2072C4_DET1-1_2011.det", "2072S3_DET1-1_2011.det", "2072S3_DET2-1_2011.det",
                  "2053_DET1-1_2017.det", "2035A_DET1-1_2017.det", "2035A_DET2-1_2017.det"})
                ecrire(rep + u'/' + QLatin1String(nom), detail(u"#(A) A TEXT;(B) B TEXT"_s));
            for (const char* nom :
                 {"OGBA03_DET1-1_2014.det", "OGBIC03_DET1-1_2014.det", "OGBNC05_DET1_2014.det"})
                ecrire(rep + u'/' + QLatin1String(nom),
                       detail(u"#(T5) AUT2 DOUBLE;(L) LIB TEXT"_s, u"1;a"_s));
            for (int millesime = 2016; millesime <= 2019; ++millesime)
                for (const char* nom :
                     {"2072C3_DET1-1", "2072S3_DET1-1", "2083M3_DET1-1", "2083M4_DET1-1", "2083M5_DET1-1"})
                    ecrire(rep + u"/%1_%2.det"_s.arg(QLatin1String(nom)).arg(millesime),
                           detail(u"#(A) A TEXT"_s));
            for (int millesime = 2018; millesime <= 2020; ++millesime)
                ecrire(rep + u"/2033B_DET2-1_%1.det"_s.arg(millesime),
                       detail(u"#(L) LIB TEXT"_s, u"AUT-Réintégrations diverses;1"_s));
            ecrire(rep + u"/2072C10_DET1-1_2021.det"_s, detail(u"#(A) A TEXT"_s, QString(38, u';')));
            ecrire(rep + u"/36°01_DET1-1.DET"_s, x);
        }
    }

    QByteArray environnement;
};

// The detail files whose header a step replaces: the step, its file, the new header.
TCasReglage casEntete(const char* etape, const char* nom, const QString& entete) {
    return {etape,
            TBaseReglage::Compta,
            {"RepCompta"},
            "aucun fichier modifié.",
            [nom](DossiersReglages& f) {
                f.ecrire(f.dossierCompta + u'/' + QLatin1String(nom), detail(u"#(A) A TEXT"_s));
            },
            [nom, entete](DossiersReglages& f, bool present) {
                EXPECT_EQ(f.premiereLigne(f.fichierDossier(QLatin1String(nom))),
                          present ? entete : u"#(A) A TEXT"_s);
            }};
}

// The firm-code steps: the change made with or without the folder (the former code kept in
// CAB_CODE_1).
TCasReglage casCodeCabinet(const char* etape, TBaseReglage base, const char* table) {
    return {etape,
            base,
            {"RepCommun"},
            "aucun fichier copié ni compacté.",
            [base](DossiersReglages& f) { f.fermerBaseApplication(base); },
            [table](DossiersReglages& f, bool) {
                EXPECT_NO_THROW(f.lignesJet(
                    f.baseEtape, QByteArray(QByteArray("SELECT CAB_CODE_1 FROM ") + table).constData()));
            }};
}

const TCasReglage kCasReglages[] = {
    {"TNettoyerRepExe",
     TBaseReglage::Commun,
     {"RepProgramme"},
     "aucun fichier supprimé.",
     [](DossiersReglages& f) { f.ecrire(f.programmes + u"/JoxXP.bpl"_s, "x"); },
     [](DossiersReglages& f, bool present) {
         EXPECT_EQ(QFile::exists(f.programmes + u"/JoxXP.bpl"_s), !present);
     }},
    {"TMajSupprFicZuv",
     TBaseReglage::Compta,
     {"RepCommun"},
     "aucun fichier supprimé.",
     [](DossiersReglages& f) { f.ecrire(f.cabinet.repCommun + u"/Jet.zuv"_s, "x"); },
     [](DossiersReglages& f, bool present) {
         EXPECT_EQ(QFile::exists(f.cabinet.repCommun + u"/Jet.zuv"_s), !present);
     }},
    {"TMajMenuComplementaire",
     TBaseReglage::Commun,
     {"RepProgramme", "RepCommun", "RepProgramme,RepCommun"},
     "aucun fichier déplacé.",
     [](DossiersReglages& f) {
         f.supprimer(f.commun(u"complementcompta.zuv"_s));
         f.ecrire(f.programmes + u"/complementcompta.zuv"_s, "Relev\xe9=releve.exe\r\n");
     },
     [](DossiersReglages& f, bool present) {
         EXPECT_EQ(QFile::exists(f.programmes + u"/complementcompta.zuv"_s), !present);
         EXPECT_EQ(QFileInfo::exists(f.commun(u"complementcompta.zuv"_s)), present);
     }},
    {"TMajMenuComplementaireNivCommun",
     TBaseReglage::Commun,
     {"RepCommun"},
     "aucun fichier lu.",
     [](DossiersReglages& f) {
         f.executer(f.baseEtape, {u"DELETE FROM MENU_COMPLEMENTAIRE"_s});
         f.supprimer(f.commun(u"ComplementPaie.zuv"_s));
         f.ecrire(f.cabinet.repCommun + u"/complementcompta.zuv"_s, "Relev\xe9=releve.exe\r\n");
     },
     [](DossiersReglages& f, bool present) {
         EXPECT_EQ(f.lignesJet(f.baseEtape, "SELECT MCOMP_LIBELLE FROM MENU_COMPLEMENTAIRE"),
                   present ? QStringList{u"Relevé"_s} : QStringList());
     }},
    {"TMajMirf",
     TBaseReglage::CommunCompta,
     {"RepProgramme"},
     "aucun fichier lu.",
     [](DossiersReglages& f) {
         f.executer(f.baseEtape, {u"DELETE FROM MIRF"_s});
         f.ecrire(f.programmes + u"/MIRF_TVA"_s, "TVA\r\n");
     },
     [](DossiersReglages& f, bool present) {
         EXPECT_EQ(f.lignesJet(f.baseEtape, "SELECT MI_VALEUR FROM MIRF"),
                   present ? QStringList{u"TVA"_s} : QStringList());
     }},
    {"TMajSupFdpage",
     TBaseReglage::CommunPaie,
     {"RepEtat"},
     "aucun fichier supprimé.",
     [](DossiersReglages& f) {
         f.ecrire(f.etats + u"/Paie/Solde_Tout_Compte/Solde_Tout_Compte_Detail1.cmt"_s, "x");
     },
     [](DossiersReglages& f, bool present) {
         EXPECT_EQ(QFile::exists(f.etats + u"/Paie/Solde_Tout_Compte/Solde_Tout_Compte_Detail1.cmt"_s),
                   !present);
     }},
    {"TMajCdeOG56",
     TBaseReglage::Compta,
     {"RepEtat", "RepCompta"},
     "aucun fichier supprimé ni renommé.",
     [](DossiersReglages& f) {
         f.ecrire(f.etats + u"/2008/OG56_DET3-1.CDE"_s, "x");
         f.ecrire(f.dossierCompta + u"/OG56_DET2-1_2008.det"_s, "ancien");
         f.ecrire(f.dossierCompta + u"/OG56_DET3-1_2008.det"_s, "nouveau");
     },
     [](DossiersReglages& f, bool present) {
         EXPECT_EQ(QFile::exists(f.etats + u"/2008/OG56_DET3-1.CDE"_s), !present);
         EXPECT_EQ(test::lireFichier(f.dossierCompta + u"/OG56_DET2-1_2008.det"_s),
                   present ? QByteArray("nouveau") : QByteArray("ancien"));
     }},
    {"TMaj2072DET",
     TBaseReglage::Compta,
     {"RepEtat", "RepCompta"},
     "aucun fichier modifié.",
     [](DossiersReglages& f) {
         f.ecrire(f.etats + u"/2011/2072S3_DET1-1.det"_s, detail(u"#(A) A TEXT;(B) B TEXT;(C) C TEXT"_s));
         f.ecrire(f.dossierCompta + u"/2072S3_DET1-1_2011.det"_s, detail(u"#(A) A TEXT;(B) B TEXT"_s));
     },
     [](DossiersReglages& f, bool present) {
         EXPECT_EQ(f.premiereLigne(f.dossierCompta + u"/2072S3_DET1-1_2011.det"_s),
                   present ? u"#(A) A TEXT;(B) B TEXT;(C) C TEXT"_s : u"#(A) A TEXT;(B) B TEXT"_s);
     }},
    {"TMajOG_DET",
     TBaseReglage::Compta,
     {"RepCompta"},
     "aucun fichier modifié.",
     [](DossiersReglages& f) {
         f.ecrire(f.dossierCompta + u"/OGBA03_DET1-1_2014.det"_s,
                  detail(u"#(T5) AUT2 DOUBLE;(L) LIB TEXT"_s));
     },
     [](DossiersReglages& f, bool present) {
         EXPECT_EQ(
             f.premiereLigne(f.dossierCompta + u"/OGBA03_DET1-1_2014.det"_s).contains(u" AUT3 DOUBLE;"_s),
             present);
     }},
    casEntete("TMaj2053DET", "2053_DET1-1_2017.det", EntetesDetail::Detail2053),
    casEntete("TMaj2035A", "2035A_DET2-1_2017.det", EntetesDetail::Detail2035A2),
    casEntete("TMajChangeNomChamp2072C3_DET", "2072S3_DET1-1_2017.det", EntetesDetail::Immeubles2072S3),
    casEntete("TMajGestionMotsReserves_DET", "2083M4_DET1-1_2019.det", EntetesDetail::Detail2083M4),
    {"TMaj2033B_DET2_1",
     TBaseReglage::Compta,
     {"RepCompta"},
     "aucun fichier modifié.",
     [](DossiersReglages& f) {
         f.ecrire(f.dossierCompta + u"/2033B_DET2-1_2019.det"_s,
                  detail(u"#(L) LIB TEXT"_s, u"AUT-Réintégrations diverses;1"_s));
     },
     [](DossiersReglages& f, bool present) {
         EXPECT_EQ(LireFichierDetail(f.dossierCompta + u"/2033B_DET2-1_2019.det"_s)
                       .Lignes.contains(u"AUT-Réintégrations diverses;1"_s),
                   !present);
     }},
    {"TMajSupp2072C10",
     TBaseReglage::Compta,
     {"RepCompta"},
     "aucun fichier supprimé.",
     [](DossiersReglages& f) {
         f.ecrire(f.dossierCompta + u"/2072C10_DET1-1_2021.det"_s,
                  detail(u"#(A) A TEXT"_s, QString(38, u';')));
     },
     [](DossiersReglages& f, bool present) {
         EXPECT_EQ(QFile::exists(f.dossierCompta + u"/2072C10_DET1-1_2021.det"_s), !present);
     }},
    // The copy numbers are widened in the codes in every case, in the files' names only in the
    // dossier's folder.
    {"TMajFormatIndice",
     TBaseReglage::Compta,
     {"RepCompta"},
     "aucun fichier renommé.",
     [](DossiersReglages& f) {
         f.executer(f.baseEtape,
                    {u"DELETE FROM EXTRA_COMPTABLE WHERE EC_CODE = 'VERSION#164' OR EC_CODE LIKE '36°*'"_s,
                     u"INSERT INTO EXTRA_COMPTABLE (EC_CODE, EC_MOIS, EC_LIB) VALUES ('36°0123', 0, 'x')"_s});
         f.supprimer(f.dossierCompta + u"/36°001_DET1-1.DET"_s);
         f.ecrire(f.dossierCompta + u"/36°01_DET1-1.DET"_s, "x");
     },
     [](DossiersReglages& f, bool present) {
         EXPECT_EQ(f.lignesJet(f.baseEtape, "SELECT EC_CODE FROM EXTRA_COMPTABLE WHERE EC_CODE LIKE '36°*'"),
                   QStringList{u"36°00123"_s});
         EXPECT_EQ(QFile::exists(f.dossierCompta + u"/36°001_DET1-1.DET"_s), present);
     }},
    {"TMaj2036DET",
     TBaseReglage::Compta,
     {"RepCompta"},
     "aucun fichier écrit.",
     [](DossiersReglages& f) {
         f.executer(
             f.baseEtape,
             {u"DELETE FROM EXTRA_COMPTABLE WHERE EC_CODE = '36°0012311'"_s,
              u"INSERT INTO EXTRA_COMPTABLE (EC_CODE, EC_MOIS, EC_LIB) VALUES ('36°0012311', 0, 'Martin')"_s});
         f.supprimer(f.dossierCompta + u"/20362_DET2-1_2010.det"_s);
     },
     [](DossiersReglages& f, bool present) {
         EXPECT_EQ(QFile::exists(f.dossierCompta + u"/20362_DET2-1_2010.det"_s), present);
     }},
    // The dossier's accounting base takes its password.
    {"TTransfertMDPDossierDansMDB",
     TBaseReglage::Commun,
     {"RepCompta"},
     "aucun fichier modifié.",
     [](DossiersReglages& f) {
         f.executer(f.baseEtape,
                    {u"UPDATE DOSSIER SET DOS_MDP = %1, DOS_APPLI = 'C' WHERE DOS_CODE = '%2'"_s.arg(
                        LitteralTexteJet(CrypterMotDePasse(u"SECRET"_s, CleMotDePasse())), f.codeDossier())});
     },
     [](DossiersReglages& f, bool present) {
         bool sansMotDePasse = true;
         try {
             TJetStore b(f.compta, QString());
         } catch (const std::exception&) {
             sansMotDePasse = false;
         }
         EXPECT_EQ(sansMotDePasse, !present);
     }},
    {"TMajSauvegarderAOK",
     TBaseReglage::Commun,
     {"RepCommun"},
     "aucun fichier écrit.",
     [](DossiersReglages& f) {
         f.ecrire(CheminAOK(f.base(TBaseReglage::Commun)), "x");
         f.supprimer(CheminSAVZUV(f.base(TBaseReglage::Commun)));
     },
     [](DossiersReglages& f, bool present) {
         EXPECT_EQ(QFile::exists(CheminSAVZUV(f.base(TBaseReglage::Commun))), present);
     }},
    {"TCompacterDatabase",
     TBaseReglage::Compta,
     {"RepCompta"},
     "aucun fichier copié ni compacté.",
     [](DossiersReglages& f) { f.supprimer(CheminAOK(f.compta)); },
     [](DossiersReglages& f, bool present) { EXPECT_EQ(QFile::exists(CheminAOK(f.compta)), present); }},
    {"TMajCompacterBase",
     TBaseReglage::Compta,
     {"RepCompta"},
     "aucun fichier copié ni compacté.",
     [](DossiersReglages& f) { f.supprimer(CheminAOK(f.compta)); },
     [](DossiersReglages& f, bool present) { EXPECT_EQ(QFile::exists(CheminAOK(f.compta)), present); }},
    casCodeCabinet("TMajCodeCab10Commun", TBaseReglage::Commun, "CABINET"),
    casCodeCabinet("TMajCodeCab10Compta", TBaseReglage::CommunCompta, "CABINET_PARAMETRE"),
    casCodeCabinet("TMajCodeCab10Paie", TBaseReglage::CommunPaie, "CABINET_PARAMETRE"),
    // The collaborator and profile codes widened with or without the folder.
    {"TMajSecuCol10",
     TBaseReglage::Commun,
     {"RepCommun"},
     "aucun fichier copié ni compacté.",
     [](DossiersReglages& f) { f.fermerBaseApplication(TBaseReglage::Commun); },
     [](DossiersReglages& f, bool) {
         EXPECT_EQ(f.lignesJet(f.baseEtape, "SELECT COL_CODE_4 FROM COLLABORATEUR WHERE COL_CODE = 'ADMIN'"),
                   QStringList{u"ADMIN"_s});
     }},
};

TEST_P(DossiersReglages, RienHorsDesDossiersDesReglages) {
    const TCasReglage& c = GetParam();
    const QString etape = QString::fromLatin1(c.etape);
    const QString racineCabinet = cabinet.racine;
    const QStringList courantAvant = instantaneFichiers(courant);
    for (const char* manquants : c.reglages)
        for (const TManque manque : {TManque::Absent, TManque::Vide, TManque::Blanc}) {
            SCOPED_TRACE(std::string(manquants) + " " + nomManque(manque));
            chargerEnvironnement(QString::fromLatin1(manquants), manque);
            baseEtape = cheminEtape(c.base, QString::fromLatin1(manquants).split(u','));
            c.preparer(*this);
            const QStringList cabinetAvant = instantaneFichiers(racineCabinet);
            const qint64 debut = QFileInfo(NomFichierErreurs()).size();
            // A relative path is run alone: the engine's harness takes the absolute path.
            if (QFileInfo(baseEtape).isRelative())
                ASSERT_TRUE(executerEtapeSeule(etape, baseEtape));
            else
                ASSERT_TRUE(executerEtape(etape, baseEtape));
            EXPECT_EQ(instantaneFichiers(courant), courantAvant);
            EXPECT_EQ(instantaneFichiers(racineCabinet), cabinetAvant);
            QStringList parties;
            for (const QString& nom : QString::fromLatin1(manquants).split(u','))
                parties << u"%1 non renseigné (%2)"_s.arg(libelleReglage(nom), nom);
            EXPECT_EQ(lignesReglages(debut), QStringList{u"%1 : %2, %3"_s.arg(etape, parties.join(u", "_s),
                                                                              QString::fromUtf8(c.fin))});
            c.verifier(*this, false);
        }
    // Every setting given: the step works in the firm's folders, and still not in the current one.
    chargerEnvironnement(QString(), TManque::Absent);
    baseEtape = base(c.base);
    c.preparer(*this);
    const qint64 debut = QFileInfo(NomFichierErreurs()).size();
    ASSERT_TRUE(executerEtape(etape, baseEtape));
    EXPECT_EQ(instantaneFichiers(courant), courantAvant);
    EXPECT_EQ(lignesReglages(debut), QStringList());
    c.verifier(*this, true);
}

INSTANTIATE_TEST_SUITE_P(Etapes, DossiersReglages, ::testing::ValuesIn(kCasReglages),
                         [](const ::testing::TestParamInfo<TCasReglage>& i) {
                             return std::string(i.param.etape);
                         });

} // namespace
