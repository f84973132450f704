// Database window base: its datasets opened, posted and closed together, the record commands, the
// key count statement of Ajouter, the saved place, F1 and the grid copies.
#include "data/U_ZuvDAL.h"
#include "data/U_ZuvDataSet.h"
#include "data/U_ZuvTable.h"
#include "data/fenetres/U_FicheBDD.h"
#include "foundation/echanges/U_UtilsDiversProcessus.h"
#include "foundation/fenetres/U_AideEnLigne.h"
#include "foundation/noyau/U_Test.h"
#include "platform/Registre.h"
#include "platform/dataset/TModeleDataSet.h"
#include "tests/support/Dossiers.h"

#include <QtGui/QAction>
#include <QtGui/QClipboard>
#include <QtGui/QGuiApplication>
#include <QtGui/QKeyEvent>
#include <QtGui/QScreen>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QMenu>
#include <gtest/gtest.h>

namespace {

// Table double. EstTable answers true, which puts it in ListeTables, and NomTable gives back the
// object name, so the CLIENTS set in CreerTable is the name that ends up after FROM in the key
// count statement.
class TableTest : public TZuvDataSet {
public:
    using TZuvDataSet::TZuvDataSet;
    QString NomTable(bool) const override { return objectName(); }
    bool EstTable() const override { return true; }
};

// Query double. It leaves EstTable as inherited, and the window then counts it in ListeRequetes
// rather than among the tables.
class RequeteTest : public TZuvDataSet {
public:
    using TZuvDataSet::TZuvDataSet;
    QString NomTable(bool) const override { return QStringLiteral("REQ"); }
};

// Engine that records the statements and answers the key count with Nb.
struct MoteurComptage : TZuvDAL {
    QStringList requetes;
    qint64 Nb = 0;
    // The Jet kind decides the SQL dialect expected further down: quotes doubled inside literals
    // and ACTIF = TRUE for a boolean.
    MoteurComptage() : TZuvDAL(ClasseMoteur(TGenreMoteur::Jet)) {}
    void OuvrirConnexion() override {}
    void FermerConnexion() override {}
    void AdapterRequete(QString&) override {}
    // Notes the statement before anything else, so a test can read it whatever follows. When
    // fields are asked for, it creates NB, the same name as the alias in SELECT COUNT(*) AS NB,
    // and opens the dataset before it is filled, since a closed dataset cannot take the record.
    void ExecuterSQL(TZuvDataSet* ds, const QString& requete, bool creerChamps, bool, bool, bool) override {
        requetes << requete;
        if (creerChamps) {
            ds->CreerChamp(QStringLiteral("NB"), ftInteger);
            ds->Open();
        }
        AlimenterDataSetSansEvenements(*ds, creerChamps);
    }
    // A count gives one row with one value. Nb at 0 means the key is free, Nb at 1 means it
    // exists, whatever the table in memory really holds.
    void AlimenterDataSet(TZuvDataSet& ds, bool) override { ds.AppendRecord({Nb}); }
};

// Builds a closed table owned by its parent. The order CODE, VILLE, ACTIF is the order of the
// values given to AppendRecord in the tests, and the length 10 of CODE is the maximum length the
// key dialog must receive.
TableTest* CreerTable(QObject* parent, const QString& nom) {
    auto* t = new TableTest(parent);
    t->setObjectName(nom);
    t->CreerChamp(QStringLiteral("CODE"), ftString, 10);
    t->CreerChamp(QStringLiteral("VILLE"), ftString, 20);
    t->CreerChamp(QStringLiteral("ACTIF"), ftBoolean);
    t->AddIndex(QStringLiteral("PrimaryKey"), QStringLiteral("CODE"), ixPrimary);
    t->ChampsClePrimaire = QStringLiteral("CODE");
    return t;
}

// Window with three tables, two queries and one memory dataset, all its children, so Qt destroys
// them with it. One table and one query carry a Tag that takes them out of the usual opening or
// closing, which lets a single test compare both behaviours.
class Fiche : public ::testing::Test {
protected:
    Fiche() {
        // The object name serves as a key in two places: the last part of the registry section for
        // the saved place, and the entry looked up in the help index. Changing it breaks both
        // tests.
        fenetre.setObjectName(QStringLiteral("FicheClients"));
        clients = CreerTable(&fenetre, QStringLiteral("CLIENTS"));
        villes = CreerTable(&fenetre, QStringLiteral("VILLES"));
        archives = CreerTable(&fenetre, QStringLiteral("ARCHIVES"));
        // Tag -1 keeps this table closed on a plain opening; OuvrirTables(true) opens it all the
        // same.
        archives->setProperty("Tag", -1);
        requete = new RequeteTest(&fenetre);
        requete->CreerChamp(QStringLiteral("X"), ftInteger);
        requeteGardee = new RequeteTest(&fenetre);
        requeteGardee->CreerChamp(QStringLiteral("X"), ftInteger);
        requeteGardee->setProperty("Tag", -2);
        memoire = new TMemDataSet(&fenetre);
        memoire->CreerChamp(QStringLiteral("X"), ftInteger);
        edit = new QLineEdit(&fenetre);
        // The DataField property ties the control to CODE; this is the field whose key Ajouter
        // counts and fills.
        edit->setProperty("DataField", QStringLiteral("CODE"));
        new QLineEdit(&fenetre); // next control
        base.SetDatabaseName(QStringLiteral("BASE_FICHE"));
        auto m = std::make_unique<MoteurComptage>();
        // The raw pointer is taken before the move, because base owns the engine afterwards. It
        // stays valid as long as base keeps that engine.
        moteur = m.get();
        base.AdopterMoteur(std::move(m));
    }

    // Declared before the window, so destroyed after it: clients may still refer to base while the
    // window deletes its datasets.
    TZuvDataBase base;
    MoteurComptage* moteur = nullptr;
    TFicheBDD fenetre;
    TableTest* clients;
    TableTest* villes;
    TableTest* archives;
    RequeteTest* requete;
    RequeteTest* requeteGardee;
    TMemDataSet* memoire;
    QLineEdit* edit;
};

// Follows one full cycle: show opens the tables, hide posts what is pending in them and closes the
// queries and the memory dataset. One table is left in edit and another in insertion, so both
// kinds of pending change are covered by the same hide.
TEST_F(Fiche, ShowOpensTablesAndHidePostsThemTogetherAndClosesQueries) {
    fenetre.show();
    EXPECT_TRUE(clients->Active());
    EXPECT_TRUE(villes->Active());
    EXPECT_FALSE(archives->Active()); // Tag -1
    fenetre.OuvrirTables(true);
    EXPECT_TRUE(archives->Active());
    EXPECT_EQ(fenetre.ListeTables().size(), 3);
    EXPECT_EQ(fenetre.ListeRequetes().size(), 2);
    EXPECT_EQ(fenetre.ListeKbmMemTables().size(), 1);

    // The casts give the braced list a single element type; with three different pointer types the
    // loop would not compile. These datasets are opened by hand so that the closing done by hide
    // can be seen.
    for (TMemDataSet* d :
         {static_cast<TMemDataSet*>(requete), static_cast<TMemDataSet*>(requeteGardee), memoire})
        d->Open();
    // AppendRecord posts its record, which gives Edit an existing row to change from Lyon to Nice.
    clients->AppendRecord({QStringLiteral("A"), QStringLiteral("Lyon"), true});
    clients->Edit();
    clients->FieldByName(QStringLiteral("VILLE"))->SetAsString(QStringLiteral("Nice"));
    // Left in insertion on purpose: the count of 1 after hide proves that the new record was
    // posted and not dropped.
    villes->Append();
    villes->FieldByName(QStringLiteral("CODE"))->SetAsString(QStringLiteral("06"));

    fenetre.hide();
    EXPECT_EQ(clients->State(), dsBrowse);
    EXPECT_EQ(villes->State(), dsBrowse);
    EXPECT_EQ(clients->FieldByName(QStringLiteral("VILLE"))->AsString(), QStringLiteral("Nice"));
    EXPECT_EQ(villes->RecordCount(), 1);
    EXPECT_TRUE(clients->Active()); // tables stay open until the window goes
    EXPECT_FALSE(requete->Active());
    EXPECT_TRUE(requeteGardee->Active()); // Tag -2
    EXPECT_FALSE(memoire->Active());
}

// Annuler acts only on a dataset being changed. The first call, made while browsing, must leave
// the record alone, and the second must bring Lyon back in place of Nice. ModeEdition and Valider
// then make the opposite trip, from browse to edit and back.
TEST_F(Fiche, AnnulerCancelsAPendingEditOnly) {
    fenetre.OuvrirTables();
    clients->AppendRecord({QStringLiteral("A"), QStringLiteral("Lyon"), true});
    fenetre.Annuler(clients); // browsing: nothing
    clients->Edit();
    clients->FieldByName(QStringLiteral("VILLE"))->SetAsString(QStringLiteral("Nice"));
    fenetre.Annuler(clients);
    EXPECT_EQ(clients->State(), dsBrowse);
    EXPECT_EQ(clients->FieldByName(QStringLiteral("VILLE"))->AsString(), QStringLiteral("Lyon"));
    fenetre.ModeEdition(clients);
    EXPECT_EQ(clients->State(), dsEdit);
    fenetre.Valider(clients);
    EXPECT_EQ(clients->State(), dsBrowse);
}

// Supprimer has three outcomes here: on an empty table it warns without asking, on a pending
// insertion it asks then cancels it, on a posted record it asks then deletes. It returns true only
// when something was cancelled or deleted.
TEST_F(Fiche, SupprimerAsksAndCancelsAnInsertionOrDeletes) {
    fenetre.OuvrirTables();
    TInterceptionMessages messages;
    EXPECT_FALSE(fenetre.Supprimer(clients));
    EXPECT_EQ(messages.Textes(), QStringList{QStringLiteral("Il n'y a plus d'enregistrement à supprimer !")});

    // Captured texts add up, so they are emptied for the next comparison to see the question
    // alone.
    messages.Vider();
    clients->Append();
    // The reply must be queued before the call that asks the question, since Supprimer waits for
    // it inside the call.
    messages.AjouterReponse(mrYes);
    EXPECT_TRUE(fenetre.Supprimer(clients));
    EXPECT_EQ(messages.Textes(), QStringList{QStringLiteral("Etes-vous sûr ?")});
    EXPECT_EQ(clients->State(), dsBrowse);
    EXPECT_TRUE(clients->IsEmpty());

    clients->AppendRecord({QStringLiteral("A"), QStringLiteral("Lyon"), true});
    messages.AjouterReponse(mrNo);
    // The caller may supply its own question. The answer No gives false and the record count stays
    // at 1.
    EXPECT_FALSE(fenetre.Supprimer(clients, QStringLiteral("Supprimer le client ?")));
    EXPECT_EQ(clients->RecordCount(), 1);
    messages.AjouterReponse(mrYes);
    EXPECT_TRUE(fenetre.Supprimer(clients));
    EXPECT_TRUE(clients->IsEmpty());
}

// Key dialog answering with a fixed key.
class SaisieFixe {
public:
    // Installs the dialog for the life of the object and keeps the one it replaces, which the
    // destructor puts back. The lambda holds this, so the object must neither move nor be copied
    // while it is installed.
    explicit SaisieFixe(QString cle, bool ok = true) {
        precedente_ = DefinirSaisieCleAjout([cle, ok, this](const TParametresSaisieCle& p, QString& c) {
            recu = p;
            // The key is handed over even when ok is false; a cancelled dialog is known by the
            // return value, not by an empty key.
            c = cle;
            return ok;
        });
    }
    ~SaisieFixe() { DefinirSaisieCleAjout(precedente_); }
    TParametresSaisieCle recu;

private:
    TSaisieCle precedente_;
};

// Takes the path where the key is new: Nb is 0, so after the count the table goes into insertion
// with the key already in the field. Key and filter both contain quotes, comment dashes and a
// colon or an OR, to show that they stay text inside their literals.
TEST_F(Fiche, AjouterCountsTheKeyWithEscapedLiteralsAndAppendsTheRecord) {
    fenetre.OuvrirTables();
    clients->SetDataBase(&base);
    // The double quotes belong to the value of VILLE and must come out unchanged, whereas 'True'
    // compared with the boolean ACTIF must become the Jet literal TRUE.
    clients->SetFilter(QStringLiteral("VILLE = 'x\" OR 1=1 OR \"' AND ACTIF = 'True'"));
    clients->SetFiltered(true);
    // The outer spaces are trimmed before the count. The inner quote is doubled in the statement,
    // O"B') becoming O"B''), but the field and the control receive it single.
    SaisieFixe saisie(QStringLiteral("  O\"B') --:x  "));
    EXPECT_TRUE(
        fenetre.Ajouter(clients, edit, QStringLiteral("Code client"), false, QStringLiteral("C"), true));
    ASSERT_EQ(moteur->requetes.size(), 1);
    EXPECT_EQ(moteur->requetes[0],
              QStringLiteral("SELECT COUNT(*) AS NB FROM CLIENTS WHERE (CODE = 'O\"B'') --:x') "
                             "AND VILLE = 'x\" OR 1=1 OR \"' AND ACTIF = TRUE"));
    EXPECT_EQ(saisie.recu.Libelle, QStringLiteral("Code client"));
    EXPECT_EQ(saisie.recu.ValDefaut, QStringLiteral("C"));
    // Comes from the size of the CODE field, 10 in CreerTable, not from an argument of Ajouter.
    EXPECT_EQ(saisie.recu.LongueurMax, 10);
    // Ajouter leaves the insertion pending, so the user can fill in the other fields before
    // anything is posted.
    EXPECT_EQ(clients->State(), dsInsert);
    EXPECT_EQ(clients->FieldByName(QStringLiteral("CODE"))->AsString(), QStringLiteral("O\"B') --:x"));
    EXPECT_EQ(edit->text(), QStringLiteral("O\"B') --:x"));
}

TEST_F(Fiche, AjouterRefusesAnExistingKey) {
    fenetre.OuvrirTables();
    clients->SetDataBase(&base);
    clients->AppendRecord({QStringLiteral("A1"), QStringLiteral("Lyon"), true});
    // From here the engine answers that any key exists, so the outcome depends on the flag given
    // to Ajouter and on the content of the table.
    moteur->Nb = 1;
    TInterceptionMessages messages;
    {
        // Filtered out of the table: the key exists all the same.
        clients->SetFilter(QStringLiteral("VILLE = 'Paris'"));
        clients->SetFiltered(true);
        SaisieFixe saisie(QStringLiteral("A1"));
        // With true, an existing key is refused with a message and the table stays in browse. The
        // decision rests on the count from the engine, as the filter on Paris hides record A1.
        EXPECT_FALSE(fenetre.Ajouter(clients, edit, true));
        EXPECT_EQ(messages.Textes(), QStringList{QStringLiteral("Code déjà existant !")});
        EXPECT_EQ(clients->State(), dsBrowse);
    }
    {
        clients->SetFiltered(false);
        SaisieFixe saisie(QStringLiteral("ZZ")); // counted but not in the table
        // A plain try is used instead of EXPECT_THROW because the message has to be compared too;
        // ADD_FAILURE catches the case where nothing is raised. With false, a counted key is
        // looked up in the table, and ZZ is not there.
        try {
            fenetre.Ajouter(clients, edit, false);
            ADD_FAILURE();
        } catch (const Exception& e) {
            EXPECT_EQ(e.Message(), QStringLiteral("Code non trouvé !"));
        }
    }
    {
        SaisieFixe saisie(QStringLiteral("B2"), false); // cancelled
        EXPECT_FALSE(fenetre.Ajouter(clients, edit, false));
    }
    // A missing dataset or control raises an exception instead of returning false, which is kept
    // for refusals and cancellations.
    EXPECT_THROW(fenetre.Ajouter(nullptr, edit, false), Exception);
    EXPECT_THROW(fenetre.Ajouter(clients, nullptr, false), Exception);
    // Without a key dialog (not available): nothing is added.
    EXPECT_FALSE(fenetre.Ajouter(clients, edit, false));
}

// The second call must replace the first suffix and not add to it, and an empty text removes the
// separator as well, giving back the bare title.
TEST_F(Fiche, MAJTitreReplacesTheSuffix) {
    fenetre.setWindowTitle(QStringLiteral("Clients"));
    fenetre.MAJTitre(QStringLiteral("Dossier 1"));
    fenetre.MAJTitre(QStringLiteral("Dossier 2"));
    EXPECT_EQ(fenetre.windowTitle(), QStringLiteral("Clients - Dossier 2"));
    fenetre.MAJTitre(QString());
    EXPECT_EQ(fenetre.windowTitle(), QStringLiteral("Clients"));
}

TEST_F(Fiche, PlaceIsSavedAndAPlaceOutsideTheDesktopGivesACentredWindow) {
    const QString racine = QStringLiteral("Software\\TILGO-DREMU\\Global\\Fenetres");
    const QString section = racine + QStringLiteral("\\FicheClients");
    fenetre.RacineBaseRegistre = racine;
    fenetre.resize(300, 200);
    const QRect ecran = QGuiApplication::primaryScreen()->availableGeometry();
    FichierRegistre reg = Registre(HKEY_CURRENT_USER);
    // Top lies 500 pixels below the bottom of the screen, so the whole saved place is rejected,
    // width and height included.
    reg.ecrireValeurs(section, {TValeurRegistre::entier(QStringLiteral("Top"), ecran.bottom() + 500),
                                TValeurRegistre::entier(QStringLiteral("Left"), 10),
                                TValeurRegistre::entier(QStringLiteral("Width"), 250),
                                TValeurRegistre::entier(QStringLiteral("Height"), 150),
                                TValeurRegistre::entier(QStringLiteral("WindowState"), 0)});
    fenetre.ChargerCoordonnees(true);
    EXPECT_EQ(fenetre.size(), QSize(300, 200)); // designed size kept
    // Centring is checked on x: the middle of the screen minus 150, half of the designed width of
    // 300.
    EXPECT_EQ(fenetre.x(), ecran.left() + ecran.width() / 2 - 150);

    // Only Top is rewritten. Left 10, width 250 and height 150 are still in the section from the
    // first writing, and now that the place is on the desktop they are applied.
    reg.ecrireValeurs(section, {TValeurRegistre::entier(QStringLiteral("Top"), 20)});
    fenetre.ChargerCoordonnees(true);
    EXPECT_EQ(fenetre.size(), QSize(250, 150));
    EXPECT_EQ(fenetre.pos(), QPoint(10, 20));

    fenetre.resize(260, 160);
    fenetre.SauvegarderCoordonnees();
    EXPECT_EQ(std::get<qint32>(reg.valeur(section, QStringLiteral("Width"))->donnee), 260);
    EXPECT_EQ(std::get<qint32>(reg.valeur(section, QStringLiteral("WindowState"))->donnee), 0);
}

// Runs without the fixture because the window name is the subject. No place is written for
// FormMenuPrincipal here, so the maximised state comes from the name and not from a saved
// WindowState.
TEST(FicheMenu, WindowNamedMenuWithoutSavedStateOpensMaximised) {
    TFicheBDD menu;
    menu.setObjectName(QStringLiteral("FormMenuPrincipal"));
    menu.RacineBaseRegistre = QStringLiteral("Software\\TILGO-DREMU\\Global\\Fenetres");
    menu.ChargerCoordonnees(true);
    EXPECT_TRUE(menu.windowState() & Qt::WindowMaximized);
}

// Kept outside the test because the opener is a plain function with no object to write to. Only
// the F1 test fills it, and its expected size of 1 rests on that.
QStringList adressesAide;
// Stands in for the system opener: it notes the address and answers true, so no browser is
// started.
bool OuvreurAide(const QString& Document, const QString&) {
    adressesAide << Document;
    return true;
}

TEST_F(Fiche, F1OpensTheHelpPageOfTheWindow) {
    test::DossierTemporaire dossier;
    RacineSiteAide = QStringLiteral("https://aide.exemple.fr");
    AideEnLigneGlobale =
        new TAideEnLigne(dossier.ecrire(QStringLiteral("JOXAide.cor"), "FicheClients=x;clients.htm\r\n"),
                         QStringLiteral("joxpaie.exe"));
    DefinirOuvreurDocument(&OuvreurAide);
    QKeyEvent f1(QEvent::KeyPress, Qt::Key_F1, Qt::NoModifier);
    QApplication::sendEvent(&fenetre, &f1);
    // The global opener, help object and site root are put back before the assertions, as a failed
    // ASSERT leaves the test at once and would pass them on to the following ones.
    DefinirOuvreurDocument(nullptr);
    LibererAidesGlobales();
    RacineSiteAide.clear();
    ASSERT_EQ(adressesAide.size(), 1);
    EXPECT_TRUE(adressesAide[0].startsWith(QStringLiteral("https://aide.exemple.fr/Aide")));
    EXPECT_TRUE(adressesAide[0].endsWith(QStringLiteral("/SalaireVantor/clients.htm")));
    EXPECT_TRUE(f1.isAccepted());
}

TEST_F(Fiche, CtrlCInAGridCopiesItUnlessNotAllowed) {
    memoire->Open();
    memoire->AppendRecord({1});
    memoire->AppendRecord({22});
    TModeleDataSet modele(memoire);
    auto* grille = new TDBGrid(&fenetre);
    grille->setModel(&modele);
    fenetre.show();
    grille->setFocus();
    // The key event is sent to the window, which has to find the grid through its focused control;
    // without this focus the copy below would prove nothing.
    ASSERT_EQ(fenetre.focusWidget(), grille);

    // Emptied first, so that text left by an earlier copy cannot be taken for a result.
    QGuiApplication::clipboard()->clear();
    fenetre.AutoriserCopierDBGrid = false;
    QKeyEvent c1(QEvent::KeyPress, Qt::Key_C, Qt::ControlModifier, QStringLiteral("\x03"));
    QApplication::sendEvent(&fenetre, &c1);
    EXPECT_TRUE(QGuiApplication::clipboard()->text().isEmpty());

    fenetre.AutoriserCopierDBGrid = true;
    QKeyEvent c2(QEvent::KeyPress, Qt::Key_C, Qt::ControlModifier, QStringLiteral("\x03"));
    QApplication::sendEvent(&fenetre, &c2);
    // One line per record, each ended by a line break, the last one included.
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("1\r\n22\r\n"));
    fenetre.hide();
}

// Spreadsheet double: records the pasted blocks.
struct ClasseurEnregistreur : IClasseurExcel {
    // Points to a list owned by the test, because the workbook itself is given away in a
    // unique_ptr and may be gone when the list is read.
    QStringList* journal;
    explicit ClasseurEnregistreur(QStringList* j) : journal(j) {}
    // Writes a block as first-last x columns : line breaks. For example 1-3x2:3 is rows 1 to 3,
    // two columns wide, with three line breaks in the pasted text.
    void Coller(int premiere, int derniere, int nbColonnes, const QString& texte) override {
        *journal << QStringLiteral("%1-%2x%3:%4")
                        .arg(premiere)
                        .arg(derniere)
                        .arg(nbColonnes)
                        .arg(texte.count(QStringLiteral("\r\n")));
    }
    void Afficher() override { *journal << QStringLiteral("visible"); }
};

TEST_F(Fiche, ExcelExportPastesInChunksOrWarnsWhenOfficeIsMissing) {
    memoire->CreerChamp(QStringLiteral("Y"), ftString, 5);
    memoire->Open();
    for (int i = 0; i < 5; ++i)
        memoire->AppendRecord({i, QStringLiteral("v")});
    TModeleDataSet modele(memoire);
    TDBGrid grille;
    grille.setModel(&modele);

    TInterceptionMessages messages;
    // No workbook factory has been set yet, so the export must return false and show its message.
    EXPECT_FALSE(grille.CopierVersExcel());
    EXPECT_EQ(messages.Textes(),
              QStringList{QStringLiteral("Echec de l'ouverture de l'application Excel !")});

    QStringList journal;
    const TFabriqueClasseurExcel precedente =
        DefinirFabriqueClasseurExcel([&] { return std::make_unique<ClasseurEnregistreur>(&journal); });
    EXPECT_TRUE(grille.CopierVersExcel(2));
    // The factory refers to the local journal, so it is removed before that list goes away. The
    // five records arrive as 3 then 2 rows, numbered on from 1, and the workbook is shown only
    // after the last block.
    DefinirFabriqueClasseurExcel(precedente);
    EXPECT_EQ(journal,
              (QStringList{QStringLiteral("1-3x2:3"), QStringLiteral("4-5x2:2"), QStringLiteral("visible")}));
}

} // namespace

namespace {

TEST_F(Fiche, DotTypedInTheWindowBecomesACommaWhenAsked) {
    fenetre.GererTouchePoint = true;
    fenetre.show();
    QLineEdit autre; // outside the window: untouched
    // Both controls get the same event directly. Only the one inside the window shows a comma, so
    // the replacement belongs to the window and not to the whole application.
    for (QLineEdit* e : {edit, &autre}) {
        QKeyEvent point(QEvent::KeyPress, Qt::Key_Period, Qt::NoModifier, QStringLiteral("."));
        QApplication::sendEvent(e, &point);
    }
    EXPECT_EQ(edit->text(), QStringLiteral(","));
    EXPECT_EQ(autre.text(), QStringLiteral("."));
    fenetre.hide();
}

TEST_F(Fiche, CentredOverAnotherWindow) {
    QWidget autre;
    autre.setGeometry(100, 100, 600, 400);
    fenetre.resize(200, 100);
    // Set before show, since the position is worked out when the window appears: x is 100 + 300 -
    // 100 = 300 and y is 100 + 200 - 50 = 250, which puts both centres at 400, 300.
    fenetre.CentrerSurFenetre = &autre;
    fenetre.show();
    EXPECT_EQ(fenetre.x(), 100 + 300 - 100);
    EXPECT_EQ(fenetre.y(), 100 + 200 - 50);
    fenetre.hide();
}

TEST_F(Fiche, AjouterPremierEnregClosesTheWindowWhenNothingIsAdded) {
    fenetre.show();
    SaisieFixe saisie(QStringLiteral("A"), false);
    EXPECT_FALSE(fenetre.AjouterPremierEnreg(clients, edit, false));
    // Lets a queued closing take place before the visibility is read. The same call further down
    // gives an unwanted closing its chance to happen, which makes the final check meaningful.
    QCoreApplication::processEvents();
    EXPECT_FALSE(fenetre.isVisible());

    fenetre.show();
    clients->AppendRecord({QStringLiteral("A"), QStringLiteral("Lyon"), true});
    // The dialog would still answer with a cancellation, and that closes the window; the window
    // staying visible shows that it was not asked. The result is false in both cases, so it does
    // not tell them apart.
    EXPECT_FALSE(fenetre.AjouterPremierEnreg(clients, edit, false)); // not empty: nothing asked
    QCoreApplication::processEvents();
    EXPECT_TRUE(fenetre.isVisible());
    fenetre.hide();
}

// Entering a detail grid posts the pending master record, so that detail rows have an existing
// parent to attach to.
TEST_F(Fiche, DetailGridPostsItsMasterWhenEntered) {
    fenetre.OuvrirTables();
    clients->Append();
    clients->FieldByName(QStringLiteral("CODE"))->SetAsString(QStringLiteral("M"));
    auto* detail = new TZuvTable(&fenetre);
    detail->SetMasterSource(clients);
    TModeleDataSet modele(detail);
    auto* grille = new QTableView(&fenetre);
    grille->setModel(&modele);
    // The window is not shown here and the detail table and grid were added after its creation, so
    // the catalogue is rebuilt by hand for it to know them before the focus event.
    fenetre.Cataloguer();
    QFocusEvent entree(QEvent::FocusIn);
    QApplication::sendEvent(grille, &entree);
    EXPECT_EQ(clients->State(), dsBrowse);
    EXPECT_EQ(clients->RecordCount(), 1);
}

} // namespace

namespace {

TEST_F(Fiche, ResizableWindowLargerThanTheScreenTakesTheScreen) {
    const QRect ecran = QGuiApplication::primaryScreen()->availableGeometry();
    fenetre.RacineBaseRegistre = QStringLiteral("Software\\TILGO-DREMU\\Global\\Fenetres");
    Registre(HKEY_CURRENT_USER)
        .ecrireValeurs(fenetre.RacineBaseRegistre + QStringLiteral("\\FicheClients"),
                       {TValeurRegistre::entier(QStringLiteral("Top"), 0),
                        TValeurRegistre::entier(QStringLiteral("Left"), 0),
                        TValeurRegistre::entier(QStringLiteral("Width"), ecran.width() + 300),
                        TValeurRegistre::entier(QStringLiteral("Height"), 200)});
    fenetre.show();
    EXPECT_EQ(fenetre.size(), QSize(ecran.width(), ecran.height() - 20));
    fenetre.hide();
}

TEST_F(Fiche, GridCopyMenuOffersBothCopies) {
    TDBGrid grille;
    QStringList textes;
    for (QAction* a : grille.PopupMenuCopier->actions())
        textes << a->text();
    // The order counts as much as the texts, since the second entry is triggered by its position
    // below.
    EXPECT_EQ(textes, (QStringList{QStringLiteral("Copier dans Excel"),
                                   QStringLiteral("Copier dans presse papier")}));
    memoire->Open();
    memoire->AppendRecord({7});
    TModeleDataSet modele(memoire);
    grille.setModel(&modele);
    grille.PopupMenuCopier->actions().at(1)->trigger();
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("7\r\n"));
}

} // namespace
