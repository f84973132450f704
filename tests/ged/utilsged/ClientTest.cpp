// The GED client and the stand-in GED program: the request file byte for byte, the command line,
// the checks before a run, the answers, the interactive operations and the client access.
#include "FixtureGed.h"
#include "data/U_ZuvDataBase.h"
#include "foundation/echanges/U_UtilsDiversProcessus.h"
#include "platform/DateJour.h"
#include "platform/jet/JetStore.h"
#include "tests/support/BasesFamilles.h"
#include "tests/support/Macros.h"
#include <QtCore/QDate>
#include <functional>

// The GED utilities' names are seen by this file's code alone: in a unity unit a directive at
// file scope would make them meet the client library's document classes in the headers that
// follow.
namespace test_client {
using namespace U_UtilsGed;
using U_UtilsGed::TDocument;

namespace {

class ClientGed : public FixtureGed {};

TEST_F(ClientGed, DemandeOctetParOctetEtLigneDeCommande) {
    // The two leftovers differ in extension, so the checks at the end can tell a removal of the
    // XML answers from an emptying of the whole folder.
    dossier.ecrire(QStringLiteral("temp dossier/Reponse/ancienne.xml"), "<RETOUR>ERREUR</RETOUR>");
    dossier.ecrire(QStringLiteral("temp dossier/Reponse/garde.txt"), "x");
    TGedVantor ged;
    TAction& a = ged.AjouterAction(aOuvrirDossierGed);
    a.AjouterParametre(QStringLiteral("ADR_CODE"), QStringLiteral("0001"));
    // The two enumerated parameters below are both written under the MODE tag, so the request
    // holds two MODE lines, in the order of the calls.
    a.AjouterParametre(tmModele);
    a.AjouterParametre(vmAuto);
    a.AjouterRubrique(QStringLiteral("DOC_NOM"), QStringLiteral("Relevé"));
    // One string makes several criteria: it is cut at each semicolon, then at the equals sign, and
    // the ampersand of the second value is escaped as &amp;.
    a.AjouterCriteres(QStringLiteral("A=1;B=x&y"));
    ged.AjouterAction(aFermer);
    // The traces are read straight after this call, without attendre(), so the test relies on it
    // returning only once the program has done its work.
    ged.Executer(false);

    // Every byte counts here: CRLF line ends, the space after VERSION=, and the accented letter as
    // the single byte E9 to agree with the declared ISO-8859-1. The FERME action has no parameter,
    // rubric or criterion, and so gets no empty block.
    const QByteArray attendu =
        "<?xml version=\"1.0\" encoding=\"ISO-8859-1\" standalone=\"yes\"?>\r\n"
        "<NYXML VERSION= \"1\">\r\n"
        "<ACTION>ACCES_GED\r\n"
        "<PARAMETRE>\r\n<ADR_CODE>0001</ADR_CODE>\r\n<MODE>MODELE</MODE>\r\n<MODE>AUTO</MODE>\r\n"
        "</PARAMETRE>\r\n"
        "<RUBRIQUE>\r\n<DOC_NOM>Relev\xE9</DOC_NOM>\r\n</RUBRIQUE>\r\n"
        "<CRITERE>\r\n<A>1</A>\r\n<B>x&amp;y</B>\r\n</CRITERE>\r\n"
        "</ACTION>\r\n"
        "<ACTION>FERME\r\n</ACTION>\r\n"
        "</NYXML>\r\n";
    EXPECT_EQ(demandeVue(), attendu);
    // Qt keeps permissions as one hexadecimal digit per class, so 0x0077 covers read, write and
    // execute for the group and for others. Only the owner may have access to the request.
    EXPECT_EQ(QFileInfo(temp + QStringLiteral("/Demande.xml")).permissions() & 0x0077, 0);

    const QStringList v = vu();
    // One folder followed by six switches. The assertion stops the test here because the lines
    // below index into the list.
    ASSERT_EQ(v.size(), 7) << v.join(u'|').toStdString();
    // The first entry is the folder of the program, not its file name. The canonical form is
    // needed because a symbolic link in the temporary path would make the same folder compare
    // unequal.
    EXPECT_EQ(v[0], QFileInfo(bin).canonicalFilePath());
    EXPECT_EQ(v[1], QStringLiteral("-USER=ALICE"));
    // Only the prefix of the password switch is fixed. The next check covers the whole line, so
    // the clear password may not slip in through another switch either.
    EXPECT_TRUE(v[2].startsWith(QStringLiteral("-PASSCRYPTE="))) << v[2].toStdString();
    EXPECT_FALSE(v.join(u' ').contains(QStringLiteral("Secret")));
    // The request is passed as a full file path, while the answer switch names a folder and keeps
    // its final slash.
    EXPECT_EQ(v.mid(3), (QStringList{QStringLiteral("-SERVEUR=srv-yav:3306"), QStringLiteral("-BASE=yav"),
                                     QStringLiteral("-DEMANDE=") + temp + QStringLiteral("/Demande.xml"),
                                     QStringLiteral("-REPONSE=") + temp + QStringLiteral("/Reponse/")}));
    // The earlier answers are gone before the run; other files stay.
    EXPECT_FALSE(QFileInfo::exists(temp + QStringLiteral("/Reponse/ancienne.xml")));
    EXPECT_TRUE(QFileInfo::exists(temp + QStringLiteral("/Reponse/garde.txt")));
    EXPECT_TRUE(boites.Textes().isEmpty()) << boites.Textes().join(u'\n').toStdString();
}

// While a UI macro script plays, no dossier is required and the dossier fields are left alone.
TEST_F(ClientGed, SousUnScriptSansDossier) {
    // The script has to be playing before the client is built, since the dossier fields are
    // compared right after construction.
    test::ScriptMacroTest script("ATTENDRE 1\r\n");
    ASSERT_TRUE(EstModeMacro());
    TGedVantor ged;
    EXPECT_EQ(ged.CodeDossier, QString());
    EXPECT_EQ(ged.RSDossier, QString());
    ged.AjouterAction(aFermer);
    ged.Executer(false);
    // The dossier code is empty here, which outside a script stops the run with a warning; under a
    // script the program must start all the same.
    EXPECT_TRUE(aTourne());
    EXPECT_TRUE(boites.Textes().isEmpty()) << boites.Textes().join(u'\n').toStdString();
}

// Each row empties its setting and every later one: the first missing setting is the one named,
// and nothing is written or started.
TEST_F(ClientGed, ControlesAvantExecutionDansLOrdre) {
    // Only the server and base messages end with this advice; the others stand alone.
    const QString parametrage = QStringLiteral("\n\nVeuillez vérifier le paramétrage de la GED.");
    // The position in this list is the rank of the check, and it must stay in step with champs
    // below: entry i is the message expected when setting i is the first one missing.
    const QStringList messages = {
        QStringLiteral("Le nom du serveur n'est pas renseigné !") + parametrage,
        QStringLiteral("Le nom de la base n'est pas renseigné !") + parametrage,
        QStringLiteral("Le code utilisateur n'est pas renseigné !"),
        QStringLiteral("Fichier introuvable ! \"%1/ZIRER.EXE\"").arg(bin),
        QStringLiteral("Le fichier de demande n'est pas renseigné !"),
        QStringLiteral("Le répertoire de réponse n'est pas renseigné !"),
        QStringLiteral("Le code du cabinet n'est pas renseigné !"),
        QStringLiteral("Le code du dossier n'est pas renseigné !"),
    };
    for (int i = 0; i < messages.size(); ++i) {
        // The program file is the fourth check, at index 3, so it must be missing for rows 0 to 3
        // and present from row 4 on. In row 2 the user, the program and all later settings are
        // missing, yet only the user is named.
        const bool sansProgramme = i <= 3;
        if (sansProgramme)
            QFile::rename(bin + QStringLiteral("/ZIRER.EXE"), bin + QStringLiteral("/ZIRER.EXE.bak"));
        TGedVantor ged;
        // The null entry holds the place of the program file, which is made missing by renaming
        // and not by clearing a field.
        QString* champs[] = {&ged.Serveur,     &ged.Base,           &ged.User,
                             nullptr,          &ged.FichierDemande, &ged.RepertoireReponse,
                             &ged.CodeCabinet, &ged.CodeDossier};
        for (int j = i; j < messages.size(); ++j)
            if (champs[j])
                champs[j]->clear();
        ged.AjouterAction(aFermer);
        // The boxes add up from row to row; without this the count of one below would fail at the
        // second row.
        boites.Vider();
        ged.Executer(false);
        // The name is put back before the assertions, because a failed ASSERT leaves the test at
        // once and would skip the renaming.
        if (sansProgramme)
            QFile::rename(bin + QStringLiteral("/ZIRER.EXE.bak"), bin + QStringLiteral("/ZIRER.EXE"));
        ASSERT_EQ(boites.Messages().size(), 1) << i;
        EXPECT_EQ(boites.Messages()[0].Texte, messages[i]);
        EXPECT_EQ(boites.Messages()[0].Type, mtWarning);
        EXPECT_FALSE(QFileInfo::exists(temp + QStringLiteral("/Demande.xml"))) << i;
        EXPECT_FALSE(aTourne()) << i;
    }
}

// A document answer read back: RECUP_DOC_1.xml and the other answers of the run.
TEST_F(ClientGed, ReponsesDocument) {
    const struct {
        const char* nom;
        bool lie; // the dossier has a central code: error 000103 does not count
        // An empty array means that the answer file is not written at all, which is how the last
        // row gets its missing answer.
        QByteArray recup, client;
        // On success a missing ARBOGED_ID gives 0, and blanks around a number are accepted: " 5 "
        // reads as 5. On failure both identifiers are -1, as with "12a", which is refused whole
        // and not read as 12.
        int daaId, arboId;
        const char *docNom, *arboCh;
        // The lines of the first window. An empty list stands for no window, since value(0) on an
        // empty fenetres gives an empty list.
        QStringList fenetre;
    } cas[] = {
        {"OK",
         false,
         reponseSimple("RECUP_DOC", "OK",
                       "<DAA_ID>42</DAA_ID><DOC_NOM>Bilan &amp; "
                       "annexe</DOC_NOM><ARBOGED_CH>Clients\\Bilans</ARBOGED_CH>"
                       "<ARBOGED_ID>7</ARBOGED_ID>"),
         {},
         42,
         7,
         "Bilan & annexe",
         "Clients\\Bilans",
         {}},
        {"OK sans dossier",
         false,
         reponseSimple("RECUP_DOC", "OK", "<DAA_ID> 5 </DAA_ID><DOC_NOM>X</DOC_NOM>"),
         {},
         5,
         0,
         "X",
         "",
         {}},
        {"000103 ignorée",
         true,
         reponseSimple("RECUP_DOC", "OK", "<DAA_ID>43</DAA_ID><ARBOGED_ID>8</ARBOGED_ID>"),
         reponseSimple("CLIENT", "ERREUR", "<NUM_ERR>000103</NUM_ERR><MESSAGE>Client existant</MESSAGE>"),
         43,
         8,
         "",
         "",
         {}},
        {"000103 non liée",
         false,
         reponseSimple("RECUP_DOC", "OK", "<DAA_ID>43</DAA_ID>"),
         reponseSimple("CLIENT", "ERREUR", "<NUM_ERR>000103</NUM_ERR><MESSAGE>Client existant</MESSAGE>"),
         -1,
         -1,
         "",
         "",
         {QStringLiteral("ERREUR: Client existant")}},
        {"autre erreur",
         true,
         reponseSimple("RECUP_DOC", "OK", "<DAA_ID>43</DAA_ID>"),
         reponseSimple("CLIENT", "ERREUR", "<NUM_ERR>000200</NUM_ERR><MESSAGE>Refus</MESSAGE>"),
         -1,
         -1,
         "",
         "",
         {QStringLiteral("ERREUR: Refus")}},
        {"DAA_ID non entier",
         false,
         reponseSimple("RECUP_DOC", "OK", "<DAA_ID>12a</DAA_ID><DOC_NOM>X</DOC_NOM>"),
         {},
         -1,
         -1,
         "",
         "",
         {}},
        {"autre action",
         false,
         reponseSimple("PLAN_CLASS", "OK", "<DAA_ID>12</DAA_ID>"),
         {},
         -1,
         -1,
         "",
         "",
         {}},
        {"fichier absent", false, {}, {}, -1, -1, "", "", {}},
    };
    for (const auto& c : cas) {
        // The answers folder is rebuilt for each row, or the CLIENT error of one row would still
        // be there for the next.
        QDir(reponses).removeRecursively();
        QDir().mkpath(reponses);
        if (!c.recup.isEmpty())
            reponse(QStringLiteral("RECUP_DOC_1.xml"), c.recup);
        if (!c.client.isEmpty())
            reponse(QStringLiteral("CLIENT_1.xml"), c.client);
        // The central code is set before the client is built. When present it also replaces the
        // dossier code in the request: G0001 instead of 0001.
        ContexteGestion().EnregDossier.ADR_CODE = c.lie ? QStringLiteral("G0001") : QString();
        fenetres.clear();
        TGedVantor ged;
        ged.DaaID = 99; // an earlier result must not survive
        // The table has no column for the return value: it must be true exactly when an identifier
        // is expected, and -1 means failure.
        EXPECT_EQ(ged.RecupererDocument(), c.daaId >= 0) << c.nom;
        EXPECT_EQ(ged.DaaID, c.daaId) << c.nom;
        EXPECT_EQ(ged.ArbogedID, c.arboId) << c.nom;
        EXPECT_EQ(ged.DocNom(), QString::fromUtf8(c.docNom)) << c.nom;
        EXPECT_EQ(ged.ArbogedCH, QString::fromUtf8(c.arboCh)) << c.nom;
        EXPECT_EQ(fenetres.value(0), c.fenetre) << c.nom;
        // The request names the dossier by its GED code.
        EXPECT_TRUE(demandeVue().contains(c.lie ? "<ADR_CODE>G0001</ADR_CODE>" : "<ADR_CODE>0001</ADR_CODE>"))
            << c.nom;
    }
}

TEST_F(ClientGed, ChoixDuPlanDeClassement) {
    reponse(QStringLiteral("PLAN_CLASS_1.xml"),
            reponseSimple("PLAN_CLASS", "OK",
                          "<ARBOGED_ID>12</ARBOGED_ID><ARBOGED_CH>Clients\\Paie</ARBOGED_CH>"));
    TGedVantor ged;
    QString chemin;
    // The identifier goes both ways: 3 is sent as the current folder in ARBOGED_ID, and the 12 of
    // the answer replaces it.
    int id = 3;
    ASSERT_TRUE(ged.ChoisirPlanClassement(chemin, id, true));
    // The path in the answer has no root; the client puts "Racine" and a tab in front, and leaves
    // the backslashes as they are.
    EXPECT_EQ(chemin, QStringLiteral("Racine\tClients\\Paie"));
    EXPECT_EQ(id, 12);
    EXPECT_TRUE(demandeVue().contains(
        "<ACTION>PLAN_CLASS\r\n<PARAMETRE>\r\n<ADR_CODE>0001</ADR_CODE>\r\n"
        "<ARBOGED_ID>3</ARBOGED_ID>\r\n</PARAMETRE>\r\n</ACTION>\r\n<ACTION>FERME\r\n"));

    // Without a dossier (none is required here): the client genre, no folder.
    ContexteGestion().EnregDossier.DOS_CODE.clear();
    TGedVantor sansDossier;
    // With -1 no ARBOGED_ID is sent, so the parameter block holds the client genre alone.
    int aucun = -1;
    ASSERT_TRUE(sansDossier.ChoisirPlanClassement(chemin, aucun, true));
    EXPECT_TRUE(demandeVue().contains("<PARAMETRE>\r\n<GENRE_B_CLIENT>1</GENRE_B_CLIENT>\r\n</PARAMETRE>"));

    // A refused answer leaves the values alone.
    reponse(QStringLiteral("PLAN_CLASS_1.xml"),
            reponseSimple("PLAN_CLASS", "ERREUR", "<ARBOGED_ID>13</ARBOGED_ID>"));
    QString garde = QStringLiteral("garde");
    int gardeId = 4;
    // This call goes through the first client, built while the dossier code was still set. The
    // refusal is told by the return value alone: no box may appear.
    EXPECT_FALSE(ged.ChoisirPlanClassement(garde, gardeId, false));
    EXPECT_EQ(garde, QStringLiteral("garde"));
    EXPECT_EQ(gardeId, 4);
    EXPECT_TRUE(boites.Textes().isEmpty()) << boites.Textes().join(u'\n').toStdString();
}

TEST_F(ClientGed, OuvertureDuDossierSansAttendre) {
    const QString barriere = dossier.fichier(QStringLiteral("barriere"));
    qputenv("FAUX_BARRIERE", QFile::encodeName(barriere));
    TGedVantor ged;
    // The -1 asks for no particular folder, so no ARBOGED_ID is expected in the request.
    ged.OuvrirDossierGED(-1);
    // The call came back while the program still waits for the barrier.
    ASSERT_TRUE(attendre(sortie));
    // The program has written its first trace but not its end mark, which proves that the client
    // did not wait for it.
    EXPECT_FALSE(QFileInfo::exists(sortie + QStringLiteral(".fin")));
    dossier.ecrire(QStringLiteral("barriere"), "");
    ASSERT_TRUE(attendre(sortie + QStringLiteral(".fin")));
    // No FERME action follows, unlike in the requests that fetch an answer: the GED is left open
    // for the user.
    EXPECT_TRUE(demandeVue().contains(
        "<ACTION>ACCES_GED\r\n<PARAMETRE>\r\n<ADR_CODE>0001</ADR_CODE>\r\n</PARAMETRE>\r\n"
        "</ACTION>\r\n</NYXML>"));
}

TEST_F(ClientGed, LancementDuDocument) {
    TGedVantor ged;
    // Zero counts as no document: a box says so and the program is not started.
    ged.DaaID = 0;
    ged.OuvrirDocument();
    EXPECT_EQ(boites.Textes(), QStringList{QStringLiteral("Le document n'est pas renseigné !")});
    EXPECT_FALSE(aTourne());

    ged.DaaID = 42;
    ged.OuvrirDocument();
    // Opening a document does not wait for the program either, so its end mark must be there
    // before the command line is read.
    ASSERT_TRUE(attendre(sortie + QStringLiteral(".fin")));
    const QStringList v = vu();
    // One folder and five switches: the document is named directly by -DAA_ID, and there is no
    // request or answer switch.
    ASSERT_EQ(v.size(), 6) << v.join(u'|').toStdString();
    EXPECT_EQ(v[1], QStringLiteral("-USER=ALICE"));
    EXPECT_TRUE(v[2].startsWith(QStringLiteral("-PASSCRYPTE=")));
    EXPECT_EQ(v.mid(3), (QStringList{QStringLiteral("-SERVEUR=srv-yav:3306"), QStringLiteral("-BASE=yav"),
                                     QStringLiteral("-DAA_ID=42")}));
}

TEST_F(ClientGed, SuppressionDUnDocument) {
    // A refusal shows a window with a fixed first line and then the message of the answer. A
    // missing answer also gives false, but without a window.
    const struct {
        const char* nom;
        QByteArray reponse;
        bool attendu;
        QStringList fenetre;
    } cas[] = {
        {"OK", reponseSimple("SUPPRIME_DOC", "OK"), true, {}},
        {"refus",
         reponseSimple("SUPPRIME_DOC", "ERREUR", "<MESSAGE>Document verrouillé</MESSAGE>"),
         false,
         {QStringLiteral("Impossible de supprimer le document de la G.E.D."),
          QStringLiteral("Document verrouillé")}},
        {"absente", {}, false, {}},
    };
    for (const auto& c : cas) {
        // The file of the previous row is removed so that the row without an answer really has
        // none.
        QFile::remove(reponses + QStringLiteral("/SUPPRIME_DOC_1.xml"));
        if (!c.reponse.isEmpty())
            reponse(QStringLiteral("SUPPRIME_DOC_1.xml"), c.reponse);
        fenetres.clear();
        TGedVantor ged;
        ged.DaaID = 77;
        EXPECT_EQ(ged.SupprimerDocument(), c.attendu) << c.nom;
        EXPECT_EQ(fenetres.value(0), c.fenetre) << c.nom;
        EXPECT_TRUE(demandeVue().contains("<ACTION>SUPPRIME_DOC\r\n<PARAMETRE>\r\n<DAA_ID>77</DAA_ID>"))
            << c.nom;
    }
}

TEST_F(ClientGed, RecuperationDePlusieursDocuments) {
    // A document is listed when the RUBRIQUE that follows its PARAMETRE is met. Document 12 has
    // none, so it is left out of the result.
    reponse(QStringLiteral("RECUP_DOC_1.xml"),
            "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\r\n<NYXML>"
            "<ACTION>RECUP_DOC<RETOUR>OK</RETOUR>"
            "<PARAMETRE><DAA_ID>10</DAA_ID><ARBOGED_CH>Clients</ARBOGED_CH></PARAMETRE>"
            "<RUBRIQUE><DOC_NOM>Relevé</DOC_NOM></RUBRIQUE>"
            "<PARAMETRE><DAA_ID>11</DAA_ID></PARAMETRE><RUBRIQUE><DOC_NOM>B</DOC_NOM></RUBRIQUE>"
            "<PARAMETRE><DAA_ID>12</DAA_ID></PARAMETRE>"
            "</ACTION></NYXML>");
    TGedVantor ged;
    // The list starts with an old entry to show that the result replaces its content and is not
    // added to it.
    QStringList liste{QStringLiteral("ancienne")};
    ged.RecupererMultiDocuments(liste);
    // Each entry is identifier, name and folder path, joined by semicolons. Document 11 has no
    // path, so its entry keeps the last semicolon with nothing after it.
    EXPECT_EQ(liste, (QStringList{QStringLiteral("10;Relevé;Clients"), QStringLiteral("11;B;")}));
    EXPECT_TRUE(demandeVue().contains("<MULTISELECT>OUI</MULTISELECT>"));
    // The dossier sheet goes first.
    EXPECT_TRUE(demandeVue().contains(
        "<NYXML VERSION= \"1\">\r\n<ACTION>CLIENT\r\n<PARAMETRE>\r\n<TYPE_MAJ>CREE_MODIF</TYPE_MAJ>"
        "\r\n<ADR_CODE>0001</ADR_CODE>\r\n</PARAMETRE>\r\n<RUBRIQUE>\r\n<SOC_CODE>A</SOC_CODE>"
        "\r\n<ADR_NOM>Dossier un</ADR_NOM>\r\n"))
        << demandeVue().toStdString();

    // DAA_ID is not closed, so the XML cannot be parsed. The list must then come back empty,
    // without the entries of the first call, and a box tells the user.
    reponse(QStringLiteral("RECUP_DOC_1.xml"),
            "<NYXML><ACTION>RECUP_DOC<PARAMETRE><DAA_ID>10</PARAMETRE></NYXML>");
    ged.RecupererMultiDocuments(liste);
    EXPECT_TRUE(liste.isEmpty());
    EXPECT_EQ(boites.Textes(), QStringList{QStringLiteral("Erreur lors de la liaison au document !")});
}

TEST_F(ClientGed, ListeDeDocumentsCreesDepuisDesModeles) {
    // The number in the file name ties an answer to its action: answer 1 belongs to k1 and answer
    // 2 to k2.
    reponse(QStringLiteral("CREE_DOC_MODELE_1.xml"),
            reponseSimple("CREE_DOC_MODELE", "OK", "<DAA_ID>50</DAA_ID>"));
    reponse(
        QStringLiteral("CREE_DOC_MODELE_2.xml"),
        reponseSimple("CREE_DOC_MODELE", "ERREUR", "<NUM_ERR>1</NUM_ERR><MESSAGE>Modèle absent</MESSAGE>"));
    TGedVantor ged;
    QStringList resultat;
    // An entry reads key, model, destination folder. For k2 the folder is -1, so its
    // ARBOGED_ID_DESTINATION tag is left out of the request.
    ged.CreerListeDocumentsModeleAuto(resultat, {QStringLiteral("k1;500;9"), QStringLiteral("k2;501;-1")},
                                      tegNonAffecte, false);
    // Each entry gets a result, in the order given: the new document and its key, or -1 and the
    // key when the creation failed.
    EXPECT_EQ(resultat, (QStringList{QStringLiteral("50;k1"), QStringLiteral("-1;k2")}));
    const QByteArray d = demandeVue();
    EXPECT_TRUE(d.contains(
        "<DAA_ID_MODELE>500</DAA_ID_MODELE>\r\n<ARBOGED_ID_DESTINATION>9</ARBOGED_ID_DESTINATION>\r\n"
        "<MODE>MODELE</MODE>\r\n<MODE>AUTO</MODE>\r\n<EXO_CODE>&lt;AUCUN&gt;</EXO_CODE>"));
    EXPECT_TRUE(d.contains("<DAA_ID_MODELE>501</DAA_ID_MODELE>\r\n<MODE>MODELE</MODE>"));
    // The error on the second model is told only by the -1 in the result; its message opens no
    // window.
    EXPECT_TRUE(fenetres.isEmpty());
}

// Documents of two filing-plan folders: another dossier's block is skipped (its rubrics are not
// taken by the next document), a document listed twice is kept once, the cycles of its folder
// come from PLAN_CLASSEMENT_CYCLE.
TEST_F(ClientGed, DocumentsParPlanDeClassement) {
    // The Jet engine has to be registered before the base below is created and opened.
    EnregistrerMoteurJet();
    {
        TJetStore c = test::creerBaseFamille(QStringLiteral("C_COMPTA"),
                                             dossier.fichier(QStringLiteral("commun/C_COMPTA.MDB")));
        // Folder 7 gets its cycles in reverse order, B then A, yet "AB" is expected, so the lookup
        // must sort them. Folders 6 and 10 belong to no document here, and their cycles D and E
        // must not show up.
        for (const char* v : {"(7, 'B')", "(7, 'A')", "(9, 'C')", "(6, 'D')", "(10, 'E')"})
            c.executer(QStringLiteral("INSERT INTO PLAN_CLASSEMENT_CYCLE (ARBOGED_ID, CYC_CODE) VALUES ") +
                       QLatin1String(v));
    }
    // The store used to fill the base has left its scope by now, so the same file is not held
    // twice.
    const auto compta = CreerDataBase(dossier.fichier(QStringLiteral("commun/C_COMPTA.MDB")),
                                      QStringLiteral("DB_C_COMPTA"), true, QString(), QString(), QString());
    // Document 102 comes right after the skipped block of document 101 and has no rubric of its
    // own: its name must stay empty and not become "Autre".
    reponse(QStringLiteral("FICHE_DOC_1.xml"),
            "<NYXML><ACTION>FICHE_DOC<RETOUR>OK</RETOUR>"
            "<PARAMETRE><DAA_ID>100</DAA_ID><ADR_CODE>0001</ADR_CODE><ARBOGED_ID>7</ARBOGED_ID>"
            "<ARBOGED_CH>Clients\\Bilans</ARBOGED_CH><EXO_CODE>2024</EXO_CODE></PARAMETRE>"
            "<RUBRIQUE><DOC_NOM>Bilan</DOC_NOM><COL_CODE>ALICE</COL_CODE></RUBRIQUE>"
            "<PARAMETRE><DAA_ID>101</DAA_ID><ADR_CODE>AUTRE</ADR_CODE><ARBOGED_ID>7</ARBOGED_ID></PARAMETRE>"
            "<RUBRIQUE><DOC_NOM>Autre</DOC_NOM></RUBRIQUE>"
            "<PARAMETRE><DAA_ID>102</DAA_ID><ADR_CODE>0001</ADR_CODE><ARBOGED_ID>9</ARBOGED_ID></PARAMETRE>"
            "</ACTION></NYXML>");
    // Document 100 comes back without its year or rubrics. The first version is the one kept, so
    // its values must survive this second block.
    reponse(QStringLiteral("FICHE_DOC_2.xml"),
            "<NYXML><ACTION>FICHE_DOC<RETOUR>OK</RETOUR>"
            "<PARAMETRE><DAA_ID>100</DAA_ID><ADR_CODE>0001</ADR_CODE><ARBOGED_ID>7</ARBOGED_ID></PARAMETRE>"
            "<PARAMETRE><DAA_ID>103</DAA_ID><ADR_CODE>0001</ADR_CODE><ARBOGED_ID>8</ARBOGED_ID></PARAMETRE>"
            "<RUBRIQUE><DOC_NOM>Liasse</DOC_NOM></RUBRIQUE>"
            "</ACTION></NYXML>");
    TListePlanClas plans;
    plans.Ajouter({7, QStringLiteral("Clients\\Bilans")});
    plans.Ajouter({9, QStringLiteral("Clients\\Divers")});
    U_UtilsGed::TListeDocument documents;
    TGedVantor ged;
    ged.ChercherDocParPlanClas(plans, documents);

    // One FICHE_DOC action is sent per folder of the plan, in the order of the list, and a single
    // FERME ends the request.
    EXPECT_TRUE(demandeVue().contains(
        "<ACTION>FICHE_DOC\r\n<PARAMETRE>\r\n<ADR_CODE>0001</ADR_CODE>\r\n"
        "<ARBOGED_ID>7</ARBOGED_ID>\r\n</PARAMETRE>\r\n</ACTION>\r\n"
        "<ACTION>FICHE_DOC\r\n<PARAMETRE>\r\n<ADR_CODE>0001</ADR_CODE>\r\n"
        "<ARBOGED_ID>9</ARBOGED_ID>\r\n</PARAMETRE>\r\n</ACTION>\r\n<ACTION>FERME\r\n"));
    // Each document is flattened to six fields, so one comparison covers the order, the values and
    // the absence of others. "102|||||C" is a document with four empty tags and the cycle C; its
    // path is not filled in from the plan.
    QStringList vus;
    for (int i = 0; i < documents.Count(); ++i) {
        const TDocument& d = documents.Lire(i);
        vus << QStringList{d.ValeurBalise(QStringLiteral("DAA_ID")),
                           d.ValeurBalise(QStringLiteral("ARBOGED_CH")),
                           d.ValeurBalise(QStringLiteral("EXO_CODE")),
                           d.ValeurBalise(QStringLiteral("DOC_NOM")),
                           d.ValeurBalise(QStringLiteral("COL_CODE")),
                           d.Cycles()}
                   .join(u'|');
    }
    EXPECT_EQ(vus, (QStringList{QStringLiteral("100|Clients\\Bilans|2024|Bilan|ALICE|AB"),
                                QStringLiteral("102|||||C"), QStringLiteral("103|||Liasse||")}));
    EXPECT_TRUE(fenetres.isEmpty());
}

// The requests of the other operations, as the GED program receives them.
TEST_F(ClientGed, DemandesDesAutresOperations) {
    const QByteArray aujourdhui = QDate::currentDate().toString(QStringLiteral("yyyyMMdd")).toLatin1();
    const struct {
        const char* nom;
        std::function<void(TGedVantor&)> operation;
        // True when the operation returns while the program may still be running; the loop then
        // has to wait for the end mark.
        bool sansAttente;
        QByteArray attendu;
    } cas[] = {
        {"aperçu",
         [](TGedVantor& g) {
             // The identifiers are repeated DAA_ID tags inside one RUBRIQUE, in the order of the
             // list.
             g.PreviewListeDocument({QStringLiteral("5"), QStringLiteral("6")});
         },
         false,
         "<ACTION>PREVIEW_LISTE_DOC\r\n<PARAMETRE>\r\n<ADR_CODE>0001</ADR_CODE>\r\n</"
         "PARAMETRE>\r\n<RUBRIQUE>\r\n"
         "<DAA_ID>5</DAA_ID>\r\n<DAA_ID>6</DAA_ID>\r\n</RUBRIQUE>\r\n</ACTION>\r\n</NYXML>"},
        {"archivage",
         [](TGedVantor& g) {
             // This call only queues the action; Executer() sends it. The closing date 31/12/2024
             // is written as 20241231, and both the path and the name hold characters that must be
             // escaped.
             g.AjouterArchivage(5, QStringLiteral("G1"), QStringLiteral("Bilan <2024>"),
                                QStringLiteral("/tmp/a&b.pdf"), DateEnJour(QDate(2024, 12, 31)));
             g.Executer(false);
         },
         false,
         "<ACTION>ARCHIVAGE\r\n<PARAMETRE>\r\n<ARBOGED_ID>5</ARBOGED_ID>\r\n<ADR_CODE>G1</"
         "ADR_CODE>\r\n<MODE>AUTO</MODE>\r\n"
         "<ORIGINE>COMPTA</ORIGINE>\r\n<EXO_DATE_FIN>20241231</EXO_DATE_FIN>\r\n</"
         "PARAMETRE>\r\n<RUBRIQUE>\r\n"
         "<DOC_NOMFIC_ORIGINE>/tmp/a&amp;b.pdf</DOC_NOMFIC_ORIGINE>\r\n<DOC_NOM>Bilan "
         "&lt;2024&gt;</DOC_NOM>\r\n"
         "<DOC_DATE_CREAT>" +
             aujourdhui + "</DOC_DATE_CREAT>\r\n</RUBRIQUE>\r\n</ACTION>"},
        {"dossier avec critères",
         [](TGedVantor& g) {
             // The second criterion has a blank name and is dropped, so only TYPE reaches the
             // request. The folder tag is still written, but empty.
             g.OuvrirDossierGEDAvecCriteres(QStringLiteral("TYPE=Facture; =x"), tegNonAffecte);
         },
         true,
         "<ACTION>ACCES_GED\r\n<PARAMETRE>\r\n<ADR_CODE>0001</ADR_CODE>\r\n<ARBOGED_ID></ARBOGED_ID>\r\n"
         "<MODE_VISU>1</MODE_VISU>\r\n<EXO_CODE>&lt;AUCUN&gt;</EXO_CODE>\r\n</PARAMETRE>\r\n<CRITERE>\r\n"
         "<TYPE>Facture</TYPE>\r\n</CRITERE>\r\n</ACTION>\r\n</NYXML>"},
        {"modèle", [](TGedVantor& g) { g.CreerDocumentModele(3, tmLettreMission, tegN); }, false,
         "<ACTION>CREE_DOC_MODELE\r\n<PARAMETRE>\r\n<ADR_CODE>0001</ADR_CODE>\r\n<ARBOGED_ID>3</"
         "ARBOGED_ID>\r\n"
         "<MODE>LETTRE_MISSION</MODE>\r\n<ORIGINE>COMPTA</ORIGINE>\r\n</PARAMETRE>\r\n</"
         "ACTION>\r\n<ACTION>FERME"},
        {"modèle choisi",
         [](TGedVantor& g) {
             // The variable only receives the result. No answer is prepared, as this row checks
             // the request alone.
             int id = 0;
             g.RecupDaaIdModele(id);
         },
         false,
         "<ACTION>RECUP_DOC\r\n<PARAMETRE>\r\n<ADR_CODE>0001</ADR_CODE>\r\n<RECUPERE>NON</RECUPERE>\r\n"
         "<MODE>MODELE</MODE>\r\n</PARAMETRE>\r\n</ACTION>\r\n<ACTION>FERME"},
    };
    for (const auto& c : cas) {
        // Both traces of the previous row are removed. An old end mark would make attendre()
        // return at once, and an old request could be compared in place of the new one.
        QFile::remove(sortie + QStringLiteral(".fin"));
        QFile::remove(sortie + QStringLiteral(".demande"));
        TGedVantor ged;
        c.operation(ged);
        if (c.sansAttente) {
            ASSERT_TRUE(attendre(sortie + QStringLiteral(".fin"))) << c.nom;
        }
        EXPECT_TRUE(demandeVue().contains(c.attendu)) << c.nom << "\n" << demandeVue().toStdString();
    }
    EXPECT_TRUE(boites.Textes().isEmpty()) << boites.Textes().join(u'\n').toStdString();
}

// A request file that cannot be written is said, and nothing starts.
TEST_F(ClientGed, DemandeImpossibleAEcrire) {
    TGedVantor ged;
    // The parent folder does not exist, so opening the file for writing fails.
    ged.FichierDemande = dossier.chemin() + QStringLiteral("/absent/Demande.xml");
    ged.AjouterAction(aFermer);
    ged.Executer(false);
    ASSERT_EQ(boites.Textes().size(), 1);
    // Only the start of the message is compared; the text that follows the path is left free.
    EXPECT_TRUE(boites.Textes()[0].startsWith(
        QStringLiteral("Impossible d'écrire le fichier \"%1\"").arg(ged.FichierDemande)))
        << boites.Textes()[0].toStdString();
    EXPECT_FALSE(aTourne());
}

// A FICHE_DOC answer in error: no document is listed and the archive report shows the errors,
// then the archived documents with their folders formatted.
TEST_F(ClientGed, RapportDArchivageAuLieuDesDocuments) {
    reponse(
        QStringLiteral("FICHE_DOC_1.xml"),
        reponseSimple("FICHE_DOC", "ERREUR", "<NUM_ERR>000005</NUM_ERR><MESSAGE>Dossier inconnu</MESSAGE>"));
    reponse(QStringLiteral("ARCHIVAGE_1.xml"),
            reponseSimple("ARCHIVAGE", "OK",
                          "<DOC_NOM>Bilan &amp; co</DOC_NOM><ARBOGED_CH>Clients\\Bilans</ARBOGED_CH>"));
    // An accepted CLIENT answer adds no line to the report.
    reponse(QStringLiteral("CLIENT_1.xml"), reponseSimple("CLIENT", "OK"));
    TListePlanClas plans;
    plans.Ajouter({7, QString()});
    U_UtilsGed::TListeDocument documents;
    TGedVantor ged;
    ged.ChercherDocParPlanClas(plans, documents);
    EXPECT_EQ(documents.Count(), 0);
    // The errors come first, then an empty line, then the archived documents. The path is shown
    // from the root with arrows in place of backslashes: Clients\Bilans becomes
    // Racine->Clients->Bilans.
    EXPECT_EQ(
        fenetres.value(0),
        (QStringList{
            QStringLiteral("ERREUR: Dossier inconnu"), QString(),
            QStringLiteral("Le document \"Bilan & co\" a été archivé dans \"Racine->Clients->Bilans\".")}));
}

// In the client access the GED is a portal page: no request file, no check of the settings;
// the identifiers are percent-encoded.
TEST_F(ClientGed, AccesClientParLePortail) {
    CrochetsYavClient().ModeAccesClient = [] { return true; };
    QStringList ouverts;
    // The opener below captures nothing, so it reaches the local list through this static pointer,
    // which is set again each time the test runs.
    static QStringList* cible = nullptr;
    cible = &ouverts;
    DefinirOuvreurDocument([](const QString& document, const QString&) {
        *cible << document;
        return true;
    });
    const QString base = QStringLiteral("https://portail.exemple/app/");
    for (bool avecCnx : {true, false}) {
        QStringList arguments{QCoreApplication::applicationFilePath(), QStringLiteral("/URLIORDANE=") + base,
                              QStringLiteral("/UUID=u/2")};
        if (avecCnx)
            arguments << QStringLiteral("/CNX=c&1");
        // The second pass gives no /CNX and expects none in the addresses, so this call must
        // replace the arguments collected before. It comes before the client is built.
        CollecterLigneDeCommande(arguments);
        TGedVantor ged;
        // Outside the client access an empty server is the first thing to stop a run, so this
        // shows that the check is passed over.
        ged.Serveur.clear();
        ged.DaaID = 42;
        ouverts.clear();
        ged.AjouterAction(aFermer);
        ged.Executer(false);
        ged.OuvrirDocument();
        const QString cnx = avecCnx ? QStringLiteral("CNX=c%261&") : QString();
        // The two addresses order their parameters differently: the GED page has CNX before UUID,
        // the document has UUID before CNX. The encoding turns "c&1" into "c%261" and "u/2" into
        // "u%2F2", so neither character can cut the query.
        EXPECT_EQ(ouverts, (QStringList{base + u'?' + cnx + QStringLiteral("UUID=u%2F2&CMD=GED"),
                                        base + QStringLiteral("api/v1/Ged/Documents/42/fichier?UUID=u%2F2") +
                                            (avecCnx ? QStringLiteral("&CNX=c%261") : QString())}));
    }
    // The opener writes to a list that is local to this test, so it must be taken away before that
    // list is destroyed.
    DefinirOuvreurDocument(nullptr);
    EXPECT_FALSE(QFileInfo::exists(temp + QStringLiteral("/Demande.xml")));
    EXPECT_FALSE(aTourne());
    EXPECT_TRUE(boites.Textes().isEmpty()) << boites.Textes().join(u'\n').toStdString();
}

} // namespace

} // namespace test_client
