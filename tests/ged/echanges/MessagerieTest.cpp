/*
 * Checks how a message is sent through an external mail program: choice of the program, request
 * files, command line, and the result read back. The fixture's tests name a default client in the
 * registry, then send or query, most of them through a shell script standing in for the program.
 * That script records its call and, when FAUX_ETAT is set, appends a state to the request file, so
 * the variable has to be set before sending. Two further groups of cases, without the fixture,
 * cover the splitting of recipients and the reading of ini values.
 */
#include "FauxProgrammes.h"
#include "environment/donnees/D_BDDCommun.h"
#include "environment/gestion/U_ContexteGestion.h"
#include "foundation/noyau/U_Test.h"
#include "foundation/texte/U_Cryptage.h"
#include "ged/U_ClientMessagerie.h"
#include "ged/U_FichierIni.h"
#include "platform/CodePages.h"
#include "platform/Plateforme.h"
#include "platform/Registre.h"
#include "tests/support/VariableEnvironnement.h"
#include <QtCore/QDir>
#include <QtCore/QFileInfo>
#include <gtest/gtest.h>

namespace {

// The user's choice is the value Progid of this key. The other key serves under both the user's
// and the machine's root, through its unnamed default value.
const QString kChoix =
    QStringLiteral("Software\\Microsoft\\Windows\\Shell\\Associations\\UrlAssociations\\MAILTO\\UserChoice");
const QString kClients = QStringLiteral("SOFTWARE\\Clients\\Mail");

// Scrambles with the program's own key, so expected arguments are computed rather than written
// out.
QString brouille(const QString& motDePasse) {
    return CrypterMotDePasse(motDePasse, CleMotDePasse(), false);
}

// The mail program installed in bin/ of a temporary folder, named by the client ini of
// $XDG_DATA_HOME for both programs, the older one switched on by its "Yavtel.ini"; collaborator
// ALICE whose password ("Secret") is known in its scrambled form only.
class Messagerie : public ::testing::Test {
protected:
    // Builds a chain of files: the client ini gives the program's folder and the environment
    // folder, and the latter holds the "Yavtel.ini" that switches the older program on.
    // XDG_DATA_HOME already points at the ini's folder, being set when the fixture is constructed.
    void SetUp() override {
        bin = QFileInfo(dossier.fichier(QStringLiteral("bin/x"))).path();
        QDir().mkpath(bin);
        test::installerFauxMessagerie(bin + QStringLiteral("/RORoz.exe"));
        temp = QFileInfo(dossier.fichier(QStringLiteral("temp/x"))).path();
        QDir().mkpath(temp);
        dossier.ecrire(QStringLiteral("data/DareduDarera/NYLVESKEL.INI"),
                       "[DOVIVADUZIR]\r\nREPEXE=" + bin.toUtf8() +
                           "\r\n[DAZEVARE]\r\nREPEXE=" + bin.toUtf8() +
                           "\r\nDernierEnv=" + dossier.fichier(QStringLiteral("env")).toUtf8() + "\r\n");
        dossier.ecrire(QStringLiteral("env/PARAM/Yavtel.ini"),
                       "[MESSAGERIE]\r\nClient_Messagerie_Veskel=OUI\r\n");
        sortie = dossier.fichier(QStringLiteral("sortie"));
        // The script inherits its environment from the test: this variable tells it where to
        // record its call, and with FAUX_ETAT unset it writes no state back.
        qputenv("FAUX_SORTIE", QFile::encodeName(sortie));
        qunsetenv("FAUX_ETAT");
        RepTemporaire = temp;
        YavClientSQLServeur = QStringLiteral("srv-yav");
        YavClientSqlBase = QStringLiteral("yav");
        contexte = ContexteGestion();
        ContexteGestion().Collaborateur = QStringLiteral("ALICE");
        DataModuleBDDCommun().ModeAccesClient = true;
        DataModuleBDDCommun().MDPAccesClient = brouille(QStringLiteral("Secret"));
    }
    // The registry, the environment variables and the context outlive a test, so what SetUp and
    // the test changed is undone here.
    void TearDown() override {
        effacerClients();
        LibererDataModuleBDDCommun();
        ContexteGestion() = contexte;
        ViderReglagesEnvironnement();
        qunsetenv("FAUX_SORTIE");
        qunsetenv("FAUX_ETAT");
    }
    // Clears the three places where a default client can be named. ClientParDefaut calls it before
    // each case, since a choice left from the previous one would hide the other keys.
    static void effacerClients() {
        Registre(HKEY_CURRENT_USER).supprimerCle(QStringLiteral("Software\\Microsoft"));
        Registre(HKEY_CURRENT_USER).supprimerCle(QStringLiteral("SOFTWARE\\Clients"));
        FichierRegistre(FichierRacineRegistre(HKEY_LOCAL_MACHINE))
            .supprimerCle(QStringLiteral("SOFTWARE\\Clients"));
    }
    static void choisirClient(const QString& progId) {
        Registre(HKEY_CURRENT_USER)
            .ecrireValeur(kChoix, TValeurRegistre::chaine(QStringLiteral("Progid"), progId));
    }
    QByteArray demande(const QString& nom) const { return test::lireFichier(temp + u'/' + nom); }

    // Declared before donnees, which takes its path from it; being destroyed later, the folder
    // also outlasts the variable naming it.
    test::DossierTemporaire dossier;
    QString bin, temp, sortie;
    // The user's data folder ($XDG_DATA_HOME), holding the client ini, until the end.
    test::VariableEnvironnement donnees{"XDG_DATA_HOME",
                                        QFile::encodeName(dossier.fichier(QStringLiteral("data")))};
    TContexteGestion contexte;
    TInterceptionMessages boites;
};

// Newer program, two recipients: two request files, the flag "OUI", the request mask, the
// scrambled password; a line break of the subject cannot add the state key, so nothing was sent.
TEST_F(Messagerie, ProgrammeRecentDeuxDestinataires) {
    choisirClient(QStringLiteral("Messagerie YavClientSQL"));
    // A leftover request, already marked as treated and with its extension in capitals: it must be
    // removed, and its state must not count for the new sending.
    dossier.ecrire(QStringLiteral("temp/ancienne.INI"), "[SRVMAIL]\r\nETAT=TRAITE\r\n");
    dossier.ecrire(QStringLiteral("temp/garder.txt"), "x");
    dossier.ecrire(QStringLiteral("voisin.ini"), "x");
    dossier.ecrire(QStringLiteral("temp/sous/dedans.ini"), "x");
    const QString avant = QDir::currentPath();

    EXPECT_FALSE(
        EnvoyerMessage(QStringLiteral("a@x.fr;b@y.fr"), QStringLiteral("Relevé\r\nETAT=TRAITE"),
                       QStringLiteral("L1\r\nL2\tx\ny"),
                       {QStringLiteral(" /p/f1.pdf "), QStringLiteral("  "), QStringLiteral("/p/f 2.pdf")}));
    EXPECT_TRUE(boites.Textes().isEmpty());
    const QByteArray communs = UnicodeVersAnsi(QStringLiteral("SUJET=Relevé ETAT=TRAITE\r\n"
                                                              "CORPS=L1<RC>L2<TAB>x<RC>y\r\n"
                                                              "FIC_JOINT=/p/f1.pdf;/p/f 2.pdf;\r\n"
                                                              "AUTO=NON\r\n"));
    const QByteArray tete = "[SRVMAIL]\r\nMODE=EXTERNE\r\nACTION=ENVOI\r\n";
    EXPECT_EQ(demande(QStringLiteral("Demande.ini")),
              tete + "DEST=?<TAB>a@x.fr<TAB>a@x.fr<TAB>a@x.fr<RC>\r\n" + communs);
    EXPECT_EQ(demande(QStringLiteral("Demande1.ini")),
              tete + "DEST=?<TAB>b@y.fr<TAB>b@y.fr<TAB>b@y.fr<RC>\r\n" + communs);
    // Read and write for the owner alone. Qt also reports the rights of the current user, hence
    // the two pairs of flags.
    EXPECT_EQ(QFileInfo(temp + QStringLiteral("/Demande.ini")).permissions(),
              QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadUser |
                  QFileDevice::WriteUser);
    // Every ".ini" of the temporary folder went, and nothing else.
    EXPECT_FALSE(QFileInfo::exists(temp + QStringLiteral("/ancienne.INI")));
    EXPECT_TRUE(QFileInfo::exists(temp + QStringLiteral("/garder.txt")));
    EXPECT_TRUE(QFileInfo::exists(temp + QStringLiteral("/sous/dedans.ini")));
    EXPECT_TRUE(QFileInfo::exists(dossier.fichier(QStringLiteral("voisin.ini"))));

    const QStringList vu = test::vuParFaux(sortie);
    ASSERT_FALSE(vu.isEmpty());
    EXPECT_EQ(vu[0], QFileInfo(bin).canonicalFilePath()); // run in its own folder
    EXPECT_EQ(QDir::currentPath(), avant);
    // The newer program receives the password put in lower case before scrambling, not the stored
    // form. With two recipients the request argument is a pattern covering both files.
    EXPECT_EQ(vu.mid(1), (QStringList{QStringLiteral("-USER=ALICE"),
                                      QStringLiteral("-PASSCRYPTE=") + brouille(QStringLiteral("secret")),
                                      QStringLiteral("-SERVEUR=srv-yav"), QStringLiteral("-BASE=yav"),
                                      QStringLiteral("-DEMANDE=") + temp + QStringLiteral("/Demande*.ini"),
                                      QStringLiteral("-MULTIPLE=OUI")}));
    EXPECT_FALSE(vu.join(u' ').contains(QStringLiteral("secret"), Qt::CaseInsensitive));
}

// Older program, one recipient or none: one request file, the flag "NON", the stored scrambled
// password; the state written back decides the result.
TEST_F(Messagerie, ProgrammeAncienEtEtat) {
    choisirClient(QStringLiteral("Client Mel Veskel"));
    struct Cas {
        const char* etat;
        const char* destinataires;
        const char* dest;
        bool envoye;
    };
    // Only "TRAITE" counts as sent: no state and "ERREUR" both give false. The last case has no
    // recipient, which leaves "DEST=" empty but does not prevent the sending.
    const Cas cas[] = {
        {nullptr, "a@x.fr", "DEST=?<TAB>a@x.fr<TAB>a@x.fr<TAB>a@x.fr<RC>", false},
        {"TRAITE", "a@x.fr", "DEST=?<TAB>a@x.fr<TAB>a@x.fr<TAB>a@x.fr<RC>", true},
        {"ERREUR", "a@x.fr", "DEST=?<TAB>a@x.fr<TAB>a@x.fr<TAB>a@x.fr<RC>", false},
        {"TRAITE", "", "DEST=", true},
    };
    for (const Cas& c : cas) {
        if (c.etat)
            qputenv("FAUX_ETAT", c.etat);
        else
            qunsetenv("FAUX_ETAT");
        // The blank file name gives no FIC_JOINT line at all, whereas the empty body keeps its
        // CORPS line.
        EXPECT_EQ(EnvoyerMessageAvecFichier(QString::fromUtf8(c.destinataires), QStringLiteral("Objet"),
                                            QString(), QStringLiteral("  ")),
                  c.envoye)
            << c.etat;
        QByteArray attendu = QByteArray("[SRVMAIL]\r\nMODE=EXTERNE\r\nACTION=ENVOI\r\n") + c.dest +
                             "\r\nSUJET=Objet\r\nCORPS=\r\nAUTO=NON\r\n";
        if (c.etat)
            attendu += QByteArray("ETAT=") + c.etat + "\r\n";
        EXPECT_EQ(demande(QStringLiteral("Demande.ini")), attendu);
        EXPECT_FALSE(QFileInfo::exists(temp + QStringLiteral("/Demande1.ini")));
        const QStringList vu = test::vuParFaux(sortie);
        EXPECT_EQ(vu.value(0), QFileInfo(bin).canonicalFilePath());
        // Unlike the newer program, the older one is given neither server nor base, and its
        // options start with a slash.
        EXPECT_EQ(vu.mid(1), (QStringList{QStringLiteral("/UTILISATEUR=ALICE"),
                                          QStringLiteral("/PASSE=") + brouille(QStringLiteral("Secret")),
                                          QStringLiteral("/DEMANDE=") + temp + QStringLiteral("/Demande.ini"),
                                          QStringLiteral("/MULTIPLE=NON")}));
    }
    EXPECT_TRUE(boites.Textes().isEmpty());
}

// The shared system temporary folder configured: the request files go to the private folder.
TEST_F(Messagerie, DossierTemporairePartage) {
    choisirClient(QStringLiteral("roroz.Url.Mailto"));
    RepTemporaire = QDir::tempPath();
    qputenv("FAUX_ETAT", "TRAITE");
    EXPECT_TRUE(EnvoyerMessage(QStringLiteral("a@x.fr"), QString(), QString()));
    EXPECT_TRUE(QFileInfo::exists(RepertoireTemporairePrive() + QStringLiteral("/Demande.ini")));
    // Index 5 is the request argument, after the folder, user, password, server and base. A single
    // recipient gives the plain file name, not a pattern.
    EXPECT_EQ(test::vuParFaux(sortie).value(5),
              QStringLiteral("-DEMANDE=") + RepertoireTemporairePrive() + QStringLiteral("/Demande.ini"));
}

// Where the default client is read, and which names count as the product line's program.
TEST_F(Messagerie, ClientParDefaut) {
    enum Lieu { Choix, ClientsUtilisateur, ClientsMachine };
    struct Cas {
        Lieu lieu;
        const char* nom;
        bool veskel;
    };
    // Names are compared with their case, so "ROROZ.Url.Mailto" is refused while
    // "roroz.Url.Mailto" is accepted; blanks around the user's choice are removed first.
    const Cas cas[] = {
        {Choix, "Client Mel Veskel", true},          {Choix, "nymelold.Url.Mailto", true},
        {Choix, " Messagerie YavClientSQL ", true},  {ClientsUtilisateur, "roroz.Url.Mailto", true},
        {ClientsMachine, "Client Mel Veskel", true}, {Choix, "ROROZ.Url.Mailto", false},
        {Choix, "Outlook.URL.mailto.15", false},     {ClientsMachine, "Thunderbird", false},
    };
    for (const Cas& c : cas) {
        effacerClients();
        const QString nom = QString::fromUtf8(c.nom);
        if (c.lieu == Choix)
            choisirClient(nom);
        else if (c.lieu == ClientsUtilisateur)
            Registre(HKEY_CURRENT_USER).ecrireValeur(kClients, TValeurRegistre::chaine(QString(), nom));
        else
            FichierRegistre(FichierRacineRegistre(HKEY_LOCAL_MACHINE))
                .ecrireValeur(kClients, TValeurRegistre::chaine(QString(), nom));
        EXPECT_EQ(MessagerieParDefaut(), c.lieu == Choix ? nom.trimmed() : nom) << c.nom;
        EXPECT_EQ(ClientMessagerieVeskelParDefaut(), c.veskel) << c.nom;
        EXPECT_EQ(ClientMessagerieVeskelInstalle(), c.veskel) << c.nom;
        boites.Vider();
        // The result is false either way, for want of a state or of a recognised client. The boxes
        // tell the two apart: only an unrecognised client raises one.
        EXPECT_EQ(EnvoyerMessage(QStringLiteral("a@x.fr"), QString(), QString()), false) << c.nom;
        EXPECT_EQ(boites.Textes(),
                  c.veskel ? QStringList()
                           : QStringList{QStringLiteral("Le client de messagerie n'est pas installé !")})
            << c.nom;
    }
    // The user's choice, even empty, hides the other keys.
    Registre(HKEY_CURRENT_USER)
        .ecrireValeur(kClients, TValeurRegistre::chaine(QString(), QStringLiteral("Client Mel Veskel")));
    // An accepted client stands in the other key just above, so an empty answer shows that the
    // search stops at the choice once it exists.
    choisirClient(QString());
    EXPECT_EQ(MessagerieParDefaut(), QString());
}

// What makes the program installed, and the refusals of Envoyer.
TEST_F(Messagerie, Installation) {
    choisirClient(QStringLiteral("Messagerie YavClientSQL"));
    EXPECT_TRUE(TClientMessagerieVeskel().Installe());
    QFile::rename(bin + QStringLiteral("/RORoz.exe"), bin + QStringLiteral("/roroz.EXE")); // any case
    EXPECT_TRUE(TClientMessagerieVeskel().Installe());
    QFile::remove(bin + QStringLiteral("/roroz.EXE"));
    EXPECT_FALSE(TClientMessagerieVeskel().Installe());

    // The older program follows "Yavtel.ini", not the file: a missing file is refused when sending.
    choisirClient(QStringLiteral("nymelold.Url.Mailto"));
    const QString yavtel = dossier.fichier(QStringLiteral("env/PARAM/Yavtel.ini"));
    // Section and key match in any case and with blanks around the equals sign, but the key has to
    // sit in the right section. The accepted content must stay last, because the sending below
    // needs the program switched on.
    for (const auto& [contenu, installe] :
         {std::pair<QByteArray, bool>{"[MESSAGERIE]\r\nClient_Messagerie_Veskel=NON\r\n", false},
          {"[AUTRE]\r\nClient_Messagerie_Veskel=OUI\r\n", false},
          {"[messagerie]\r\nclient_messagerie_veskel = OUI\r\n", true}}) {
        dossier.ecrire(QStringLiteral("env/PARAM/Yavtel.ini"), contenu);
        EXPECT_EQ(TClientMessagerieVeskel().Installe(), installe) << contenu.constData();
    }
    TClientMessagerieVeskel client;
    client.SetDestinataire(QStringLiteral("a@x.fr"));
    // The program still counts as installed, so the sending gets as far as looking for its file,
    // removed above, and gives false with a box naming the path.
    EXPECT_FALSE(client.Envoyer());
    EXPECT_EQ(boites.Textes(),
              QStringList{QStringLiteral("Fichier introuvable ! \"%1/RORoz.exe\"").arg(bin)});
    QFile::remove(yavtel);
    EXPECT_FALSE(TClientMessagerieVeskel().Installe());
    // Without the client ini nothing is installed.
    qputenv("XDG_DATA_HOME", QFile::encodeName(dossier.fichier(QStringLiteral("vide"))));
    choisirClient(QStringLiteral("Messagerie YavClientSQL"));
    EXPECT_FALSE(TClientMessagerieVeskel().Installe());
}

// Recipients: ";" reads as ",", blanks separate unless quoted, empty items between commas.
TEST(Destinataires, TexteVirgules) {
    struct Cas {
        const char* texte;
        QStringList attendu;
    };
    // Unquoted blanks separate too, so "Jean Dupont" makes two recipients. Inside quotes the comma
    // and the blanks are kept, and a doubled quote reads as one; after the closing quote a new
    // item starts. An empty item is kept even at the end: "a;" gives "a" and an empty string.
    // Empty or blank text gives no recipient.
    const Cas cas[] = {
        {"a@x.fr;b@y.fr", {QStringLiteral("a@x.fr"), QStringLiteral("b@y.fr")}},
        {"  a@x.fr ;  b@y.fr  ", {QStringLiteral("a@x.fr"), QStringLiteral("b@y.fr")}},
        {"Jean Dupont", {QStringLiteral("Jean"), QStringLiteral("Dupont")}},
        {"\"Dupont, \"\"Jean\"\"\" <j@d.fr>",
         {QStringLiteral("Dupont, \"Jean\""), QStringLiteral("<j@d.fr>")}},
        {"a;;b", {QStringLiteral("a"), QString(), QStringLiteral("b")}},
        {"a;", {QStringLiteral("a"), QString()}},
        {"", {}},
        {"   ", {}},
    };
    for (const Cas& c : cas) {
        TClientMessagerieVeskel client;
        client.SetDestinataire(QString::fromUtf8(c.texte));
        EXPECT_EQ(client.Destinataires(), c.attendu) << c.texte;
    }
}

TEST(FichierIni, LectureDUneValeur) {
    test::DossierTemporaire d;
    // The section "[ s ]" answers for S, blanks and case aside. The K before any section and the
    // lines starting with a semicolon are ignored, and the first K wins over the second. Quotes,
    // double or single, are removed while the blanks inside them stay. The byte \xe9 is read as
    // "é"; its escape ends at the "t", which is not a hexadecimal digit.
    const QString f =
        d.ecrire(QStringLiteral("a.ini"), "; [S]\r\nK=hors section\r\n[ s ]\r\n;K=commentaire\r\n"
                                          "k = \"  entre guillemets \" \r\nK=second\r\nV='x'\r\nE=\r\n"
                                          "[S]\r\nN=seconde section\r\n[T]\nU=\xe9t\xe9\n");
    struct Cas {
        const char* section;
        const char* cle;
        QString attendu;
    };
    // An empty value counts as found, so E gives an empty string and not the default. N gives the
    // default because its line sits in a second [S] section, and only the first one is searched.
    const Cas cas[] = {
        {"S", "K", QStringLiteral("  entre guillemets ")},
        {"S", "V", QStringLiteral("x")},
        {"S", "E", QString()},
        {"S", "N", QStringLiteral("défaut")},
        {"T", "U", QStringLiteral("été")},
        {"X", "K", QStringLiteral("défaut")},
    };
    for (const Cas& c : cas)
        EXPECT_EQ(LireValeurIni(f, QString::fromUtf8(c.section), QString::fromUtf8(c.cle),
                                QStringLiteral("défaut")),
                  c.attendu)
            << c.section << c.cle;
    EXPECT_EQ(LireValeurIni(d.fichier(QStringLiteral("absent.ini")), QStringLiteral("S"), QStringLiteral("K"),
                            QStringLiteral("d")),
              QStringLiteral("d"));
}

} // namespace
