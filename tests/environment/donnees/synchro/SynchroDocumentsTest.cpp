// Synchronisation of a dossier folder with the remote data service, against the loopback test
// service (its server-side folder) through the real engine.
#include "environment/donnees/U_SynchroDocuments.h"

#include "data/U_ZuvDataBase.h"
#include "data/webservice/U_ZuvMoteurWebService.h"
#include "environment/gestion/U_TypesGestion.h"
#include "foundation/fichiers/U_ZuvHachage.h"
#include "foundation/noyau/U_JournalErreurs.h"
#include "foundation/noyau/U_Test.h"
#include "platform/Plateforme.h"
#include "platform/jet/JetStore.h"
#include "tests/support/Dossiers.h"
#include "tests/support/ServeurHttp.h"
#include "tests/support/ServiceWebTest.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace {

using ojson = nlohmann::ordered_json;

// One "SynchroFermetureDossier" request as the service read it.
struct Envoi {
    // Deciphered from the request's "Fs" array, in the order sent; empty when the closing had no
    // deletion to name.
    QStringList suppressions;
    // Stays empty when the request carries no "Nm" under "Cf", which is how deletions sent without
    // a file are recognised.
    QString fichier;
};

// Gives the tests two real folders, the service's and the workstation's, both ending in "1 0001",
// and an engine connected to the loopback service. Tests write files on either side, run an
// opening or a closing, then look at the folders and at the requests the service recorded.
class Synchro : public ::testing::Test {
protected:
    void SetUp() override {
        qunsetenv("OMBRISEL_CLE_SERVICE_WEB");
        // The log goes to a known file of the temporary folder, because NomsHostilesRefuses reads
        // it back.
        ASSERT_TRUE(InitialiserFichierErreurs(dossier.chemin(), QStringLiteral("synchro.rpt"), true));
        TJetStore::creer(dossier.fichier(QStringLiteral("service.mdb")));
        service = std::make_unique<test::ServiceWebTest>(dossier.fichier(QStringLiteral("service.mdb")));
        serveur = dossier.fichier(QStringLiteral("serveur"));
        // Made here because QFile does not create missing parent folders: without it, a test
        // writing through cote() could not open its file.
        QDir().mkpath(serveur + QStringLiteral("/1 0001"));
        service->definirDossierServeur(serveur);
        local = dossier.fichier(QStringLiteral("Compta/1 0001"));
        QDir().mkpath(local);
        moteur.SetUrl(service->url());
        moteur.SetNomBaseDeDonnees(QStringLiteral("D_COMPTA"));
    }
    // Runs before the fixture's members are destroyed, so the log is closed while the temporary
    // folder object still exists.
    void TearDown() override { FermerFichierErreurs(); }

    // Replaces any earlier content, and the QFile destructor flushes and closes before the caller
    // goes on. A failed ASSERT here leaves this helper, not the test that called it.
    void ecrire(const QString& chemin, const QByteArray& contenu) const {
        QFile f(chemin);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(contenu);
    }
    QString cote(const QString& nom) const { return serveur + QStringLiteral("/1 0001/") + nom; }
    QString ici(const QString& nom) const { return local + u'/' + nom; }
    // Rebuilds the closings from the service's whole request history, so the result is cumulative:
    // a test with several closings sees the earlier ones again and must count from them.
    QList<Envoi> envois() const {
        QList<Envoi> r;
        for (const test::RequeteServiceWeb& q : service->requetes()) {
            if (q.action != u"SynchroFermetureDossier")
                continue;
            // Being const, j cannot gain a missing key through []: "Fs" and "Cf" have to be
            // present in the closing requests, and "Nm" alone is tested for before it is read.
            const ojson j = ojson::parse(q.corps.toStdString());
            Envoi e;
            for (const auto& n : j["Fs"])
                e.suppressions << service->dechiffrer(QString::fromStdString(n.get<std::string>()));
            if (j["Cf"].contains("Nm"))
                e.fichier = service->dechiffrer(QString::fromStdString(j["Cf"]["Nm"].get<std::string>()));
            r << e;
        }
        return r;
    }

    // Declared first so that it is destroyed last, after the engine and the service that work on
    // files inside it.
    test::DossierTemporaire dossier;
    std::unique_ptr<test::ServiceWebTest> service;
    QString serveur, local;
    TZuvMoteurWebService moteur;
};

// One file for each case of an opening: a.det differs, neuf.cmt is missing here, pareil.det is
// equal, inconnu.cmt exists here alone and is deleted, and lettre.doc is left alone because its
// extension is not synchronised.
TEST_F(Synchro, OuvertureRecupereEtSupprimeCeQueLeServiceIgnore) {
    ecrire(cote(QStringLiteral("a.det")), "version du serveur");
    ecrire(cote(QStringLiteral("neuf.cmt")), "nouveau");
    ecrire(cote(QStringLiteral("pareil.det")), "identique");
    ecrire(ici(QStringLiteral("a.det")), "version locale");
    ecrire(ici(QStringLiteral("pareil.det")), "identique");
    ecrire(ici(QStringLiteral("inconnu.cmt")), "le service ne le connaît pas");
    ecrire(ici(QStringLiteral("lettre.doc")), "hors des extensions");

    TSynchroDocuments s({QStringLiteral("det"), QStringLiteral("cmt")}, &moteur);
    s.OuvertureDossier(local);

    // The opening adds the final slash, and the paths kept in SLHash are built on it.
    EXPECT_EQ(s.Repertoire, local + u'/');
    EXPECT_EQ(test::lireFichier(ici(QStringLiteral("a.det"))), "version du serveur");
    EXPECT_EQ(test::lireFichier(ici(QStringLiteral("neuf.cmt"))), "nouveau");
    EXPECT_FALSE(QFile::exists(ici(QStringLiteral("inconnu.cmt"))));
    EXPECT_TRUE(QFile::exists(ici(QStringLiteral("lettre.doc"))));
    // The state kept: each file of the folder with the digest of what it now holds.
    QStringList attendu;
    // The names are already in ascending order, so the expected list needs no sort; the order of
    // SLHash itself is not checked.
    for (const char* nom : {"a.det", "neuf.cmt", "pareil.det"})
        attendu << ici(QString::fromLatin1(nom)) + u'=' + MD5Fichier(ici(QString::fromLatin1(nom)));
    QStringList obtenu = s.SLHash;
    obtenu.sort();
    EXPECT_EQ(obtenu, attendu);
    // Only the two files of another version were fetched.
    int recuperations = 0;
    for (const test::RequeteServiceWeb& q : service->requetes())
        recuperations += q.action == u"SynchroRecuperationFichier";
    // a.det and neuf.cmt; pareil.det, equal on both sides, costs no fetch.
    EXPECT_EQ(recuperations, 2);
}

TEST_F(Synchro, FermetureEnvoieLesChangementsEtNommeLesSuppressionsUneFois) {
    // Equal content on both sides makes the opening a neutral start: whatever the closing sends
    // comes from the edits made after it.
    for (const char* nom : {"garde.det", "retouche.det", "change.det", "parti.det", "parti2.cmt"}) {
        ecrire(cote(QString::fromLatin1(nom)), "contenu");
        ecrire(ici(QString::fromLatin1(nom)), "contenu");
    }
    TSynchroDocuments s({QStringLiteral("det"), QStringLiteral("cmt")}, &moteur);
    s.OuvertureDossier(local);

    ecrire(ici(QStringLiteral("retouche.det")), "modifié");
    ecrire(ici(QStringLiteral("retouche.det")), "contenu"); // restored: same digest
    ecrire(ici(QStringLiteral("change.det")), "autre version");
    ecrire(ici(QStringLiteral("nouveau.cmt")), "nouveau");
    ecrire(ici(QStringLiteral("ignore.doc")), "hors des extensions");
    QFile::remove(ici(QStringLiteral("parti.det")));
    QFile::remove(ici(QStringLiteral("parti2.cmt")));
    s.FermetureDossier();

    const QList<Envoi> e = envois();
    // Five files were touched and one added, yet two requests leave: one per file whose digest is
    // new, change.det and nouveau.cmt. The deletions ride with the first and are not repeated in
    // the second.
    ASSERT_EQ(e.size(), 2);
    EXPECT_EQ(e[0].fichier, QStringLiteral("change.det"));
    EXPECT_EQ(e[0].suppressions, (QStringList{QStringLiteral("parti.det"), QStringLiteral("parti2.cmt")}));
    EXPECT_EQ(e[1].fichier, QStringLiteral("nouveau.cmt"));
    EXPECT_TRUE(e[1].suppressions.isEmpty());
    EXPECT_EQ(test::lireFichier(cote(QStringLiteral("change.det"))), "autre version");
    EXPECT_FALSE(QFile::exists(cote(QStringLiteral("parti.det"))));
    EXPECT_FALSE(QFile::exists(cote(QStringLiteral("ignore.doc"))));

    // Deletions alone travel without a file; nothing at all sends nothing.
    s.OuvertureDossier(local);
    QFile::remove(ici(QStringLiteral("garde.det")));
    s.FermetureDossier();
    ASSERT_EQ(envois().size(), 3);
    EXPECT_EQ(envois()[2].suppressions, QStringList{QStringLiteral("garde.det")});
    EXPECT_TRUE(envois()[2].fichier.isEmpty());
    // garde.det is now gone from both sides, so this opening starts level and its closing has
    // nothing to report; the count stays at 3.
    s.OuvertureDossier(local);
    s.FermetureDossier();
    EXPECT_EQ(envois().size(), 3);
}

// Extensions match whatever their case, by the last suffix alone: "TXT" takes a.txt, while
// d.mdb.doc counts as a doc. The folder sous.txt is not listed, and the list comes out in name
// order although b.MDB was written first.
TEST_F(Synchro, ListeSelonLesExtensions) {
    for (const char* nom : {"b.MDB", "a.txt", "c.doc", "d.mdb.doc", "e"})
        ecrire(ici(QString::fromLatin1(nom)), "x");
    QDir().mkpath(ici(QStringLiteral("sous.txt")));
    // "MDB" and "mdb" name the same extension twice; b.MDB must still be listed once.
    TSynchroDocuments s({QStringLiteral("MDB"), QStringLiteral("TXT"), QStringLiteral("mdb")}, &moteur);
    // No opening runs here, so the folder is set by hand, with the final slash an opening would
    // have left.
    s.Repertoire = local + u'/';
    EXPECT_EQ(s.ListerFichiersSynchro(),
              (QStringList{ici(QStringLiteral("a.txt")), ici(QStringLiteral("b.MDB"))}));
    // An empty extension list means no filter: the five files are listed, even e, which has no
    // suffix, but still not the folder.
    TSynchroDocuments tous({}, &moteur);
    tous.Repertoire = local + u'/';
    EXPECT_EQ(tous.ListerFichiersSynchro().size(), 5);
}

// Covers the 256 byte values, zero and those above 127 included, then both kinds of line ending,
// so that a lossy text conversion or a newline translation on the way would show.
TEST_F(Synchro, ChaqueOctetSurvitAUnAllerRetour) {
    QByteArray octets;
    for (int i = 0; i < 256; ++i)
        octets.append(char(i));
    octets += "\r\nfin\n";
    TSynchroDocuments s({QStringLiteral("det")}, &moteur);
    // Opened while the folder is empty, so that the file written next counts as new at the
    // closing.
    s.OuvertureDossier(local);
    ecrire(ici(QStringLiteral("octets.det")), octets);
    s.FermetureDossier();
    // Existence is enough on this side: the round trip is judged by what comes back to the
    // workstation.
    ASSERT_TRUE(QFile::exists(cote(QStringLiteral("octets.det"))));

    // Removed between a closing and an opening, the file is taken as missing and fetched again,
    // not reported as a deletion.
    QFile::remove(ici(QStringLiteral("octets.det")));
    s.OuvertureDossier(local);
    EXPECT_EQ(test::lireFichier(ici(QStringLiteral("octets.det"))), octets);
}

// A failing task ends silently once its message was shown: a service fault, a file that cannot
// be written.
TEST_F(Synchro, EchecsMontresParLaFenetreDAttente) {
    TInterceptionMessages messages;
    TSynchroDocuments s({QStringLiteral("det")}, &moteur);
    test::PannesServiceWeb pannes;
    pannes.statut = 500;
    pannes.actionEnPanne = QStringLiteral("SynchroOuvertureDossier");
    service->definirPannes(pannes);
    EXPECT_THROW(s.OuvertureDossier(local), EAbort);
    ASSERT_EQ(messages.Textes().size(), 1);
    EXPECT_TRUE(
        messages.Textes()[0].contains(QStringLiteral("Impossible d'établir la synchronisation des fichiers")))
        << messages.Textes()[0].toStdString();

    // The fault and the first message are cleared so that the next count of 1 concerns the second
    // failure alone.
    service->definirPannes({});
    messages.Vider();
    ecrire(cote(QStringLiteral("dossier.det")), "contenu");
    // A folder bearing the file's name, and not empty, stands where the fetched file must be
    // written, so the write cannot succeed.
    QDir().mkpath(ici(QStringLiteral("dossier.det/sous")));
    EXPECT_THROW(s.OuvertureDossier(local), EAbort);
    ASSERT_EQ(messages.Textes().size(), 1);
    EXPECT_TRUE(messages.Textes()[0].contains(QStringLiteral("Impossible d'écrire le fichier")))
        << messages.Textes()[0].toStdString();
    EXPECT_TRUE(QFileInfo(ici(QStringLiteral("dossier.det"))).isDir());
}

// With no opening there is no earlier state to compare with, and the closing returns without
// sending any request at all, whatever its action.
TEST_F(Synchro, FermetureSansOuvertureNEnvoieRien) {
    TSynchroDocuments s({}, &moteur);
    s.FermetureDossier();
    EXPECT_TRUE(service->requetes().isEmpty());
}

TEST_F(Synchro, SansMoteur) {
    TSynchroDocuments s({}, nullptr);
    struct Cas {
        std::function<void()> appel;
        const char* texte;
    };
    const Cas cas[] = {
        {[&] { s.OuvertureDossier(local); },
         "Ouverture dossier: aucun moteur web service n'a été défini pour la synchronisation des fichiers."},
        {[&] { s.FermetureDossier(); },
         "Fermeture dossier: aucun moteur web service n'a été défini pour la synchronisation des fichiers."},
    };
    for (const Cas& c : cas) {
        try {
            c.appel();
            // Reached when the call returns normally, which is a failure here: without an engine
            // both calls must raise EGestion, never pass in silence.
            ADD_FAILURE() << c.texte;
        } catch (const EGestion& e) {
            EXPECT_EQ(e.Message(), QString::fromUtf8(c.texte));
        }
    }
}

TEST(NomsSynchro, SeulsLesNomsSimples) {
    for (const char* nom : {"a.det", "a..b.det", ".cache", "avec blanc.cmt", "été.det"})
        EXPECT_TRUE(NomFichierSynchroValide(QString::fromUtf8(nom))) << nom;
    // Both separators are refused on every platform, even the backslash, which is an ordinary
    // character in a Linux file name. Two dots are refused as a whole name, not inside one, as
    // a..b.det above shows.
    for (const char* nom :
         {"", ".", "..", "../a.det", "sous/a.det", "sous\\a.det", "/etc/passwd", "C:\\a.det"})
        EXPECT_FALSE(NomFichierSynchroValide(QString::fromUtf8(nom))) << nom;
}

// A service that answers names leading out of the folder: nothing outside is written or deleted,
// each refused name is logged, the plain ones are used.
TEST_F(Synchro, NomsHostilesRefuses) {
    // From the results below, "Fnt" lists files to delete here and "Far" files to fetch. Each list
    // mixes refused names with a plain one, to show that a refusal skips that name and the opening
    // carries on.
    test::ServeurHttp hostile([](const test::RequeteHttp& r) {
        test::ReponseHttp rep;
        if (r.cible.endsWith("OuvrirConnexion"))
            rep.corps = R"({"typeMoteurStr":"ACCESS","Msg":""})";
        else if (r.cible.endsWith("SynchroOuvertureDossier"))
            rep.corps =
                R"({"Fnt":["../victime.det","..","a.det"],"Far":["../intrus.det","sous\\x.det","ok.det"]})";
        else if (r.cible.endsWith("SynchroRecuperationFichier"))
            rep.corps = R"({"Ct":"contenu"})";
        return rep;
    });
    TZuvMoteurWebService m;
    m.SetUrl(QStringLiteral("http://127.0.0.1:%1/zuv").arg(hostile.port()));
    m.SetNomBaseDeDonnees(QStringLiteral("D_COMPTA"));
    // Placed in the parent of the dossier folder, exactly where "../victime.det" would lead.
    ecrire(dossier.fichier(QStringLiteral("Compta/victime.det")), "à garder");
    ecrire(ici(QStringLiteral("a.det")), "inconnu du service");

    TSynchroDocuments s({QStringLiteral("det")}, &m);
    s.OuvertureDossier(local);

    EXPECT_TRUE(QFile::exists(dossier.fichier(QStringLiteral("Compta/victime.det"))));
    EXPECT_FALSE(QFile::exists(dossier.fichier(QStringLiteral("Compta/intrus.det"))));
    EXPECT_FALSE(QFile::exists(ici(QStringLiteral("a.det"))));
    EXPECT_EQ(test::lireFichier(ici(QStringLiteral("ok.det"))), "contenu");
    // The full listing also catches a file literally named with a backslash, which the separate
    // checks above would miss.
    EXPECT_EQ(QDir(local).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
              QStringList{QStringLiteral("ok.det")});
    const QString journal =
        QString::fromUtf8(test::lireFichier(dossier.fichier(QStringLiteral("synchro.rpt"))));
    // The refused ".." is not looked for by itself: it is part of "../victime.det", so finding it
    // would prove nothing.
    for (const char* nom : {"../victime.det", "../intrus.det", "sous\\x.det"})
        EXPECT_TRUE(journal.contains(QString::fromUtf8(nom))) << nom;
}

} // namespace
