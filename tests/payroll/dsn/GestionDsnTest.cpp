// The DSN component glue: the process-wide instance over a recording provider, the installer's
// decision table with a fake installer, and the identity characters.
#include "payroll/U_GestionDsn.h"

#include "environment/gestion/U_ContexteGestion.h"
#include "foundation/noyau/U_LigneCommande.h"
#include "foundation/noyau/U_Test.h"
#include "platform/Exception.h"
#include "tests/support/Dossiers.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <gtest/gtest.h>

namespace {

// One text serves four failures here: creation, initialisation, preparation and a missing
// provider. The message cannot tell them apart, so Echecs also checks the stored instance and the
// counters.
const QString kMessageDsn = QStringLiteral(
    "Erreur lors de l'ouverture du module DSN. Fichier \"COMDsn.dll\" non référencé.\r\nVeuillez relancer "
    "l'application et autoriser le programme à apporter des modifications à cet ordinateur");

// Held by the provider and shared by reference with the doubles it creates, so the counts run on
// across instances and a test can change the return codes of an object that already exists.
struct Compteurs {
    int creations = 0, initialisations = 0, preparations = 0;
    bool creationEchoue = false;
    int codeInitialisation = 0;
    QList<int> codesPreparation; // in order; 0 once used up
};

class DoubleDsn : public IDsnCOM {
public:
    explicit DoubleDsn(Compteurs& c) : c_(c) {}
    int Initialiser(quintptr) override {
        ++c_.initialisations;
        return c_.codeInitialisation;
    }
    int Preparer(const QString& texte) override {
        EXPECT_TRUE(texte.isEmpty());
        ++c_.preparations;
        return c_.codesPreparation.isEmpty() ? 0 : c_.codesPreparation.takeFirst();
    }

private:
    // Refers to the provider's own member, so the provider must outlive the double; the fixture's
    // shared pointer sees to that until after TearDown.
    Compteurs& c_;
};

class FournisseurDouble : public IFournisseurDsn {
public:
    Compteurs c;
    std::shared_ptr<IDsnCOM> CreerObjet() override {
        // Counted before the throw, so a failed creation counts as well.
        ++c.creations;
        if (c.creationEchoue)
            throw std::runtime_error("classe non enregistrée");
        return std::make_shared<DoubleDsn>(c);
    }
};

class ObjetDsn : public ::testing::Test {
protected:
    void SetUp() override {
        fournisseur = std::make_shared<FournisseurDouble>();
        DefinirFournisseurDsn(fournisseur);
    }
    // The instance outlives a test because it belongs to the process. It is released here so that
    // the next test starts with none and no double keeps a reference to this provider's counters.
    void TearDown() override {
        TGestionDsn::LibererObjetComDsn();
        DefinirFournisseurDsn(nullptr);
    }
    // The message of a failing GetObjetComDsn, empty when it succeeds.
    static QString echec() {
        // Only Exception is caught: the std::runtime_error thrown by the provider would escape and
        // fail the test if the unit did not turn it into its own error.
        try {
            TGestionDsn::GetObjetComDsn();
            return QString();
        } catch (const Exception& e) {
            return e.Message();
        }
    }
    std::shared_ptr<FournisseurDouble> fournisseur;
};

TEST_F(ObjetDsn, UnObjetPourLeProcessus) {
    EXPECT_FALSE(TGestionDsn::ObjetComEstCree());
    const std::shared_ptr<IDsnCOM> a = TGestionDsn::GetObjetComDsn();
    const std::shared_ptr<IDsnCOM> b = TGestionDsn::GetObjetComDsn();
    EXPECT_EQ(a, b);
    EXPECT_TRUE(TGestionDsn::ObjetComEstCree());
    EXPECT_EQ(fournisseur->c.creations, 1);
    EXPECT_EQ(fournisseur->c.initialisations, 1);
    // Two calls give one creation and one initialisation but two preparations: the stored object
    // is prepared again at each request.
    EXPECT_EQ(fournisseur->c.preparations, 2);
    TGestionDsn::LibererObjetComDsn();
    EXPECT_FALSE(TGestionDsn::ObjetComEstCree());
    TGestionDsn::GetObjetComDsn();
    EXPECT_EQ(fournisseur->c.creations, 2);
}

TEST_F(ObjetDsn, Echecs) {
    struct Cas {
        const char* nom;
        bool creationEchoue;
        int codeInitialisation;
        QList<int> codesPreparation;
        bool creeApres;      // an instance stays stored
        int initialisations; // after a second call that succeeds
    };
    // Creation fails before Initialiser is reached, so only the second call counts: 1. A refused
    // initialisation stores nothing, so the second call initialises a new object: 2. A refused
    // preparation keeps the object, which the second call only prepares again: 1.
    const Cas cas[] = {
        {"composant absent", true, 0, {}, false, 1},
        {"initialisation en échec", false, -1, {}, false, 2},
        {"préparation en échec", false, 0, {-5}, true, 1},
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.nom);
        // The instance left by the previous row must go first, or GetObjetComDsn would reuse it
        // and never reach the creation or initialisation under test.
        TGestionDsn::LibererObjetComDsn();
        fournisseur->c = Compteurs{};
        fournisseur->c.creationEchoue = c.creationEchoue;
        fournisseur->c.codeInitialisation = c.codeInitialisation;
        fournisseur->c.codesPreparation = c.codesPreparation;
        EXPECT_EQ(echec(), kMessageDsn);
        EXPECT_EQ(TGestionDsn::ObjetComEstCree(), c.creeApres);
        // The next call starts again where the failure left things.
        fournisseur->c.creationEchoue = false;
        // The two flags persist until cleared, whereas the preparation code needs no reset: the
        // first call has already taken -5 from the list, and the next one gets 0.
        fournisseur->c.codeInitialisation = 0;
        EXPECT_EQ(echec(), QString());
        EXPECT_EQ(fournisseur->c.initialisations, c.initialisations);
    }
}

TEST_F(ObjetDsn, FournisseurParDefautIndisponible) {
    DefinirFournisseurDsn(nullptr);
    EXPECT_EQ(echec(), kMessageDsn);
    EXPECT_FALSE(TGestionDsn::ObjetComEstCree());
}

// ---- Installer

class InstallationDsn : public ::testing::Test {
protected:
    // Isolates the process-wide state the installer reads: session variables, program folder,
    // ProgramFiles, command line and version reader. The session variables are cleared so that
    // running the tests from a remote session does not make the local rows look remote.
    void SetUp() override {
        for (const char* v : kVariablesSession)
            sauvegarde << qgetenv(v);
        for (const char* v : kVariablesSession)
            qunsetenv(v);
        repProgramme = RepProgramme;
        // The trailing slash matters, since file names are appended directly to RepProgramme.
        RepProgramme = dossier.fichier(QStringLiteral("programme")) + u'/';
        QDir().mkpath(RepProgramme);
        qputenv("ProgramFiles", dossier.fichier(QStringLiteral("programmes")).toUtf8());
        CollecterLigneDeCommande({QCoreApplication::applicationFilePath()});
        DefinirLecteurVersionDsn([](const QString&, int& a, int& b, int& c, int& d) {
            a = 1;
            b = 2;
            c = 30;
            d = 4;
        });
    }
    void TearDown() override {
        // The saved values follow the order of kVariablesSession. A null value means the variable
        // was not set, which differs from one set to an empty text, so it is removed again.
        for (int i = 0; i < sauvegarde.size(); ++i)
            if (sauvegarde[i].isNull())
                qunsetenv(kVariablesSession[i]);
            else
                qputenv(kVariablesSession[i], sauvegarde[i]);
        qunsetenv("ProgramFiles");
        RepProgramme = repProgramme;
        CollecterLigneDeCommande({QCoreApplication::applicationFilePath()});
        DefinirLecteurVersionDsn({});
    }
    // The fake installer: writes one line of its bracketed arguments beside itself.
    void installerFaux() {
        const QString chemin = RepProgramme + QStringLiteral("ZuvInstallDSN.exe");
        QFile f(chemin);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // Each run appends one line, so "/s" and "/V/qb!" give "[/s][/V/qb!]" and a second run
        // would show as a second line. The brackets reveal how the arguments were split.
        f.write("#!/bin/sh\nfor a in \"$@\"; do printf '[%s]' \"$a\"; done >> \"$(dirname "
                "\"$0\")/arguments.txt\"\n"
                "echo >> \"$(dirname \"$0\")/arguments.txt\"\n");
        // Closed before it is run, so that the script is fully written and no longer open for
        // writing.
        f.close();
        f.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    QString arguments() const {
        return QString::fromUtf8(test::lireFichier(RepProgramme + QStringLiteral("arguments.txt")));
    }
    void composantPresent() const {
        dossier.ecrire(QStringLiteral("programmes/ZuvOrdane/DSN/1.2.30.4/COMDsn.dll"), "composant");
    }

    static constexpr const char* kVariablesSession[] = {"SSH_CONNECTION", "SSH_CLIENT",       "SSH_TTY",
                                                        "XRDP_SESSION",   "XRDP_SOCKET_PATH", "DISPLAY"};
    QList<QByteArray> sauvegarde;
    QString repProgramme;
    test::DossierTemporaire dossier;
};

TEST_F(InstallationDsn, TableDeDecision) {
    struct Cas {
        const char* nom;
        bool distante, installateur, force, composant;
        bool resultat;
        const char* arguments; // the installer's runs
        const char* boite;     // "%1": the installer's path
    };
    // A remote session wins over everything, even the forcing parameter: success without a run.
    // Next, a missing installer fails with a box. Otherwise the installer runs if forced or if the
    // component is absent.
    const Cas cas[] = {
        {"session distante, forcée", true, true, true, false, true, "", ""},
        {"installateur absent", false, false, false, false, false, "",
         "Impossible de trouver le fichier \"%1\"."},
        {"installateur absent, forcée", false, false, true, false, false, "",
         "Impossible de trouver le fichier \"%1\"."},
        {"forcée, composant présent", false, true, true, true, true, "[/s][/V/qb!]\n", ""},
        {"composant présent", false, true, false, true, true, "", ""},
        {"composant absent", false, true, false, false, true, "[/s][/V/qb!]\n", ""},
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.nom);
        // The rows share one temporary folder. Without this cleaning, the line written by the
        // forced row would still be there for the next row, which expects no run.
        QFile::remove(RepProgramme + QStringLiteral("ZuvInstallDSN.exe"));
        QFile::remove(RepProgramme + QStringLiteral("arguments.txt"));
        QDir(dossier.fichier(QStringLiteral("programmes"))).removeRecursively();
        if (c.installateur)
            installerFaux();
        if (c.composant)
            composantPresent();
        if (c.distante)
            qputenv("XRDP_SESSION", "1");
        else
            qunsetenv("XRDP_SESSION");
        // Collecting the command line afresh drops the forcing parameter added by an earlier row.
        CollecterLigneDeCommande({QCoreApplication::applicationFilePath()});
        if (c.force)
            AjouterParametre(QStringLiteral("/FORCERINSTALDSN"));
        TInterceptionMessages boites(mrOk);
        EXPECT_EQ(TGestionDsn::EnregistrerDllDsn(), c.resultat);
        // Read straight after the call, so the installer must have finished by the time
        // EnregistrerDllDsn returns.
        EXPECT_EQ(arguments(), QString::fromUtf8(c.arguments));
        const QString boite = QString::fromUtf8(c.boite);
        // No expected text means no box at all, hence an empty list rather than a list holding one
        // empty text.
        EXPECT_EQ(boites.Textes(),
                  boite.isEmpty()
                      ? QStringList()
                      : QStringList{boite.arg(RepProgramme + QStringLiteral("ZuvInstallDSN.exe"))});
    }
}

// ---- Identity characters

TEST(CaracteresIdentite, AcceptesEtRefuses) {
    struct Cas {
        char16_t c;
        bool accepte;
    };
    // Samples both sides of the limits: 'ÿ' is accepted but its capital 'Ÿ' refused, ligatures and
    // digits are refused, and code 8, backspace, is accepted while 0 is not.
    const Cas cas[] = {
        {u'é', true},  {u'í', true},  {u'ý', true},  {u'ÿ', true},  {u'\'', true}, {u'-', true},
        {u' ', true},  {u'A', true},  {u'z', true},  {u'Ç', true},  {u'Ý', true},  {8, true},
        {u'0', false}, {u'9', false}, {u'æ', false}, {u'œ', false}, {u'ø', false}, {u'Ÿ', false},
        {u'_', false}, {u'.', false}, {0, false},    {u'ß', false},
    };
    for (const Cas& c : cas)
        EXPECT_EQ(TGestionDsn::VerifierCaracterePourIdentite(QChar(c.c)), c.accepte) << int(c.c);
    // Counts the accepted characters from 1 to 0x1FFF, so that widening or narrowing the set shows
    // up even for a character the table does not sample.
    int acceptes = 0;
    for (char16_t c = 1; c < 0x2000; ++c)
        acceptes += TGestionDsn::VerifierCaracterePourIdentite(QChar(c)) ? 1 : 0;
    EXPECT_EQ(acceptes, 108 + 1); // and backspace
}

} // namespace
