// The editor window: modes, printing with codes, closing rules, tools, files and the registry.
#include "editions/rtf/F_DialoguesRTF.h"
#include "editions/rtf/F_EditeurRTFEtendu.h"
#include "editions/rtf/F_RTFSignets.h"
#include "foundation/fichiers/U_Registre.h"
#include "foundation/fichiers/U_UtilsDiversFichiers.h"
#include "tests/editions/rtf/editeur/FixtureEditeur.h"
#include "tests/support/Dossiers.h"

#include <QtGui/QAbstractTextDocumentLayout>
#include <QtGui/QTextBlock>
#include <QtGui/QTextTable>
#include <QtPrintSupport/QPrintDialog>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QMenu>
#include <QtWidgets/QMenuBar>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QStatusBar>
#include <QtWidgets/QToolBar>
#include <functional>
#include <gtest/gtest.h>

using namespace test;

namespace {

// Compared with the recorded message character by character, line breaks included.
const QString QuestionTaille = QStringLiteral("Le texte saisi dépasse la taille maximale autorisée "
                                              "!\r\nImpossible d'enregistrer les données.\r\n\r\nVoulez-vous "
                                              "fermer la fenêtre sans enregistrer ?");
const QString QuestionEnregistrement = QStringLiteral("Voulez-vous enregistrer les modifications ?");

// Returns the labels in menu order, with the "&" of the shortcut still in them. Separators and
// hidden entries are left out, so a test can compare the result with what a user would see in the
// menu.
QStringList ActionsVisibles(const QList<QAction*>& actions) {
    QStringList r;
    for (QAction* a : actions)
        if (a->isVisible() && !a->isSeparator())
            r.append(a->text());
    return r;
}

// A text whose RTF is exactly Taille characters long, in lines of 100 characters (each 'b' added
// to a line adds one character to the RTF).
void TexteDeTailleRTF(TFormEditeurRTFEtendu& f, int Taille) {
    // Fills the window with lines of 99 letters plus a line break, adds one "b" to the first
    // "plus" lines, and returns the size of the RTF. Every call replaces the whole text, so the
    // final call is the one that leaves the text the test works with.
    auto taille = [&](int lignes, int plus) {
        QString texte;
        for (int i = 0; i < lignes; ++i)
            texte += QString(99, u'a') + (i < plus ? QStringLiteral("b\n") : QStringLiteral("\n"));
        f.SetTexteRTF(texte);
        return int(f.TexteRTF().size());
    };
    // The difference between 200 and 100 lines cancels the fixed part of the RTF, its header and
    // end, and leaves the cost of one line.
    const int cent = taille(100, 0), parLigne = (taille(200, 0) - cent) / 100;
    const int lignes = 100 + (Taille - cent) / parLigne;
    const int manque = Taille - taille(lignes, 0);
    ASSERT_GE(manque, 0);
    // A line can take one extra "b", so the shortfall must be smaller than the number of lines.
    // These assertions end this function alone; the calling test goes on after a failure.
    ASSERT_LT(manque, lignes);
    ASSERT_EQ(taille(lignes, manque), Taille);
}

// A tool that reports what happens to it. The window deletes its tools, so the results are written
// through references into variables of the test, which can still be read when the object is gone.
// Those variables must outlive the tool.
class OutilTest : public TOutilsEditeurRTF {
public:
    OutilTest(const QString& libelle, bool persistant, bool& libere, int& executions)
        : libere_(libere), executions_(executions) {
        SetLibelle(libelle);
        SetPersistant(persistant);
    }
    // Runs when the window frees the tool, which is how the tests observe ownership.
    ~OutilTest() override { libere_ = true; }
    void Executer(TFormEditeurRTFEtendu* Sender) override {
        ++executions_;
        fenetre = Sender;
    }
    // The window that last ran the tool; null until then.
    TFormEditeurRTFEtendu* fenetre = nullptr;

private:
    bool& libere_;
    int& executions_;
};

// Each test gets its own message recorder and temporary folder. Both exist before the test body
// starts and outlast the windows created in it, so a message raised while a window closes or is
// destroyed is still caught.
class EditeurTest : public ::testing::Test {
protected:
    TInterceptionMessages messages;
    DossierTemporaire dossier;
};

} // namespace

// The same checks run for four modes, from view only to several files. The table gives which file
// commands are offered and whether typing reaches the text.
TEST_F(EditeurTest, ModesMenusEtSaisie) {
    const struct {
        TModeUtilisation mode;
        bool nouveau, ouvrir, enregistrer, enregistrerSous, saisie;
        const char* titre;
    } cas[] = {
        {tmuVisuSeul, false, false, false, false, false, "Editeur de texte formaté Document non modifiable."},
        {tmuSansFichier, false, false, false, false, true, "Editeur de texte formaté "},
        {tmuUnFichier, false, false, true, false, true, "Editeur de texte formaté "},
        {tmuPlusieurFichier, true, true, true, true, true, "Editeur de texte formaté "},
    };
    for (const auto& c : cas) {
        SCOPED_TRACE(int(c.mode));
        TFormEditeurRTFEtendu f;
        f.SetModeUtilisation(c.mode);
        // The text is set after the mode, and even the view-only window accepts it: that mode
        // stops the user's typing, not text set by code.
        f.SetTexteRTF(QStringLiteral("texte"));
        f.show();
        EXPECT_EQ(f.windowTitle(), QString::fromUtf8(c.titre));
        EXPECT_EQ(f.Action(QStringLiteral("ActionNouveau"))->isVisible(), c.nouveau);
        EXPECT_EQ(f.Action(QStringLiteral("ActionOuvrir"))->isVisible(), c.ouvrir);
        EXPECT_EQ(f.Action(QStringLiteral("ActionEnregistrer"))->isVisible(), c.enregistrer);
        EXPECT_EQ(f.Action(QStringLiteral("ActionEnregistrerSous"))->isVisible(), c.enregistrerSous);
        // Hiding the action is not enough; the button must also be absent from the bar, since each
        // mode builds its bar from its own configuration.
        EXPECT_EQ(f.BarreOutils1()->actions().contains(f.Action(QStringLiteral("ActionEnregistrer"))),
                  c.enregistrer);
        EXPECT_EQ(f.BarreOutils2()->isVisibleTo(&f), c.mode != tmuVisuSeul);
        // Real key events are used because a read-only control refuses these, while a cursor would
        // write to the document regardless.
        Taper(f.RichText(), QStringLiteral("xyz"));
        EXPECT_EQ(f.RichText()->toPlainText().contains(QStringLiteral("xyz")), c.saisie);
        if (c.mode == tmuVisuSeul) {
            EXPECT_EQ(ActionsVisibles(f.findChild<QMenuBar*>(QStringLiteral("MainMenu"))->actions()),
                      Liste({"&Fichier"}));
            EXPECT_EQ(ActionsVisibles(f.findChild<QMenu*>(QStringLiteral("MenuFichier"))->actions()),
                      Liste({"&Imprimer...", "&Aperçu avant impression", "&Quitter"}));
            // The context menu shows its entries according to the current state, so it has to be
            // refreshed before it is read.
            f.GererMenu();
            EXPECT_EQ(ActionsVisibles(f.PopupMenu()->actions()), Liste({"&Copier"}));
            EXPECT_TRUE(f.RichText()->isReadOnly());
        }
        // Puts the starting text back after the typing, so that closing finds no change and asks
        // nothing. The check after the loop relies on this.
        f.SetTexteRTF(f.TexteOrigine);
        f.close();
        EXPECT_FALSE(f.isVisible());
    }
    EXPECT_TRUE(messages.Textes().isEmpty());
}

TEST_F(EditeurTest, ImpressionRemplaceLesCodesSansToucherLeDocument) {
    // Records the print jobs with their title, pages and text in place of a real printer.
    WrapperEnregistreur imprimante;
    TFormEditeurRTFEtendu f;
    f.SetModeUtilisation(tmuSansFichier);
    f.RichText()->setPlainText(QStringLiteral("Total : [TOTAL] euros"));
    QTextCursor c = f.RichText()->textCursor();
    c.movePosition(QTextCursor::End);
    // A bookmark that is shown on screen, to prove that it is still left out on paper.
    CreerSignet(c, QStringLiteral("FIN"), true);
    f.SetAfficherSignets(true);
    const QString avant = f.TexteRTF();
    QStringList codes;
    f.SurCodeCommentaire = [&](QTextEdit*, int, const QString& code) {
        codes.append(code);
        return QStringLiteral("[42]");
    };

    // Cancel at the first question stops everything: no print dialog opens and no job starts.
    messages.AjouterReponse(mrCancel);
    f.Imprimer();
    EXPECT_EQ(imprimante.travaux, 0);
    EXPECT_EQ(messages.Textes(), Liste({"Etes-vous sûr de vouloir imprimer ?"}));
    messages.Vider();

    // the print dialog cancelled: nothing prints
    RepondreModal<QPrintDialog>([](QPrintDialog* d) { d->reject(); });
    f.Imprimer();
    EXPECT_EQ(imprimante.travaux, 0);
    // Forgets any code collected during the cancelled attempt, so the list below counts the real
    // print run alone.
    codes.clear();
    RepondreModal<QPrintDialog>([](QPrintDialog* d) {
        EXPECT_EQ(d->objectName(), QStringLiteral("DialogueImpression"));
        d->accept();
    });
    f.Imprimer();
    EXPECT_EQ(imprimante.travaux, 1);
    // One code in the text gives one call of the handler for the job.
    EXPECT_EQ(codes, Liste({"TOTAL"}));
    const QString imprime = imprimante.Texte();
    EXPECT_TRUE(imprime.contains(QStringLiteral("42"))) << imprime.toStdString();
    EXPECT_FALSE(imprime.contains(QStringLiteral("TOTAL"))) << imprime.toStdString();
    EXPECT_FALSE(imprime.contains(u'['));
    EXPECT_FALSE(imprime.contains(QStringLiteral("FIN"))) << "bookmark texts do not print";
    EXPECT_EQ(imprimante.titre, f.windowTitle());
    // the document keeps its codes and its shown bookmark
    EXPECT_EQ(f.TexteRTF(), avant);
    EXPECT_TRUE(TexteVisible(*f.RichText()->document()).contains(QStringLiteral("[TOTAL]")));
    EXPECT_TRUE(TexteVisible(*f.RichText()->document()).contains(QStringLiteral("FIN")));
}

TEST_F(EditeurTest, TailleLimiteALaFermeture) {
    const struct {
        int taille;
        bool question;
    } cas[] = {{1000000, false}, {1000001, true}};
    for (const auto& c : cas) {
        SCOPED_TRACE(c.taille);
        messages.Vider();
        TFormEditeurRTFEtendu f;
        f.SetModeUtilisation(tmuSansFichier);
        int fermetures = 0;
        // The window reports its closing to this handler, which the over-long text must not reach.
        f.SurFermetureFenetre = [&](QObject* s) {
            EXPECT_EQ(s, &f);
            ++fermetures;
        };
        TexteDeTailleRTF(f, c.taille);
        f.show();
        if (c.question) {
            // No means "do not leave": the window stays open. The second close asks again, and Yes
            // then closes it without saving, so two messages are recorded in all.
            messages.AjouterReponse(mrNo);
            f.close();
            EXPECT_TRUE(f.isVisible());
            EXPECT_EQ(messages.Textes(), QStringList{QuestionTaille});
            messages.AjouterReponse(mrYes);
        }
        f.close();
        EXPECT_FALSE(f.isVisible());
        // After the window has closed this tells the caller whether the text may be used. For the
        // over-long text it is false, and the closing handler was not called either.
        EXPECT_EQ(f.TexteRTFCorrecte(), !c.question);
        EXPECT_EQ(fermetures, c.question ? 0 : 1);
        EXPECT_EQ(messages.Textes().size(), c.question ? 2 : 0);
    }
}

TEST_F(EditeurTest, OutilsUneFoisEtPersistants) {
    bool libere1 = false, libere2 = false;
    int executions = 0;
    // Created with new and without a delete in the test, since the window takes ownership of the
    // tools added to it.
    auto* ephemere = new OutilTest(QStringLiteral("Outil 1"), false, libere1, executions);
    auto* persistant = new OutilTest(QStringLiteral("Outil 2"), true, libere2, executions);
    {
        TFormEditeurRTFEtendu f;
        f.SetModeUtilisation(tmuSansFichier);
        f.show();
        EXPECT_FALSE(f.MenuOutils()->menuAction()->isVisible()); // no tool yet
        f.close();
        f.AjouterOutil(ephemere);
        // Adding the same tool twice leaves one entry. Two entries would point to one object, and
        // it would be freed with the first of them.
        f.AjouterOutil(ephemere);
        f.AjouterOutil(persistant);
        ASSERT_EQ(f.MenuOutils()->actions().size(), 2);
        EXPECT_EQ(f.MenuOutils()->actions()[0]->text(), QStringLiteral("Outil 1"));
        f.show();
        EXPECT_TRUE(f.MenuOutils()->menuAction()->isVisible());
        f.MenuOutils()->actions()[0]->trigger();
        EXPECT_EQ(executions, 1);
        // Must be read before the window closes, because closing deletes this tool.
        EXPECT_EQ(ephemere->fenetre, &f);
        // Closing frees the tools that are not persistent and removes their menu entries. The
        // persistent one stays with the window object, ready for the next time it is shown.
        f.close();
        EXPECT_TRUE(libere1);
        EXPECT_FALSE(libere2);
        ASSERT_EQ(f.MenuOutils()->actions().size(), 1);
        EXPECT_EQ(static_cast<TMenuItemEditeurRTF*>(f.MenuOutils()->actions()[0])->Outil(), persistant);
    }
    EXPECT_TRUE(libere2); // freed with the window
}

TEST_F(EditeurTest, SupprimerOutil) {
    bool l1 = false, l2 = false;
    int n = 0;
    TFormEditeurRTFEtendu f;
    auto* o1 = new OutilTest(QStringLiteral("A"), true, l1, n);
    f.AjouterOutil(o1);
    f.AjouterOutil(new OutilTest(QStringLiteral("B"), true, l2, n));
    // Removing a tool also deletes it, so o1 must not be used from here on. Persistence makes no
    // difference to an explicit removal.
    f.SupprimerOutil(o1);
    EXPECT_TRUE(l1);
    EXPECT_FALSE(l2);
    // A null pointer means all the tools that are left, not "do nothing".
    f.SupprimerOutil(nullptr);
    EXPECT_TRUE(l2);
    EXPECT_TRUE(f.MenuOutils()->actions().isEmpty());
}

TEST_F(EditeurTest, EnregistrerPuisOuvrirRendLeMemeTexte) {
    const QString fichier = dossier.fichier(QStringLiteral("note.rtf"));
    // Kept outside the block so that it can be compared after the first window is gone.
    QString rtf;
    {
        TFormEditeurRTFEtendu f;
        f.SetModeUtilisation(tmuPlusieurFichier);
        QTextEdit* e = f.RichText();
        QTextCursor c = e->textCursor();
        QTextCharFormat gras;
        gras.setFontWeight(QFont::Bold);
        c.insertText(QStringLiteral("Élément "), gras);
        c.insertText(QStringLiteral("ordinaire €"), QTextCharFormat());
        // The bookmark is created hidden, so the test also covers hidden text on its way through
        // the file.
        CreerSignet(c, QStringLiteral("SIG"), false);
        // textCursor() returned a copy. Without this line the control's own cursor would not
        // follow it to the end of the bookmark, and the table is inserted at the control's cursor.
        e->setTextCursor(c);
        auto requete = RequeteComptes();
        InsererTableauRequete(e, requete.get(), true);
        ASSERT_TRUE(f.Enregistrer(fichier));
        EXPECT_EQ(f.windowTitle(), QStringLiteral("Editeur de texte formaté ") + fichier);
        rtf = f.TexteRTF();
    }
    // The file holds one byte per character. The euro sign has no place in Latin-1, so the RTF has
    // to write it as an escape; otherwise it would turn into "?" and the comparison after reading
    // would fail.
    EXPECT_EQ(lireFichier(fichier), rtf.toLatin1());
    TFormEditeurRTFEtendu g;
    g.SetModeUtilisation(tmuPlusieurFichier);
    g.SetDocument(fichier);
    EXPECT_EQ(g.Document(), fichier);
    // Reading and writing must be exact opposites: text, bold, bookmark and table all give the
    // same RTF again.
    EXPECT_EQ(g.TexteRTF(), rtf);
    EXPECT_EQ(g.DernierFichier(), fichier);
    EXPECT_EQ(g.RichText()->textCursor().position(), 0);
    EXPECT_EQ(ListeSignets(*g.RichText()->document()), Liste({"SIG"}));
    // written again, the file is unchanged
    ASSERT_TRUE(g.Enregistrer(fichier));
    EXPECT_EQ(lireFichier(fichier), rtf.toLatin1());
    EXPECT_TRUE(messages.Textes().isEmpty());

    // A missing file is reported by an exception and not by a message box.
    EXPECT_THROW(g.OuvrirFichier(dossier.fichier(QStringLiteral("absent.rtf"))), EInOutError);
}

TEST_F(EditeurTest, QuestionEnregistrementALaFermeture) {
    const QByteArray depart("{\\rtf1\\ansi d\\'e9part\\par}");
    const QString fichier = dossier.fichier(QStringLiteral("un.rtf"));
    // unchanged: no question; changed and answered Yes: saved; changed and answered No: kept
    const struct {
        bool modifier;
        int reponse;
        bool enregistre;
    } cas[] = {{false, mrNone, false}, {true, mrYes, true}, {true, mrNo, false}};
    // Reading the table: an unchanged text closes silently, a changed one asks, and the file
    // differs afterwards in the Yes case alone.
    for (const auto& c : cas) {
        SCOPED_TRACE(c.reponse);
        messages.Vider();
        // Written afresh for each case, because the Yes case saves over it.
        dossier.ecrire(QStringLiteral("un.rtf"), depart);
        const QByteArray avant = lireFichier(fichier);
        TFormEditeurRTFEtendu f;
        f.SetModeUtilisation(tmuUnFichier);
        f.OuvrirFichier(fichier);
        EXPECT_EQ(f.RichText()->toPlainText(), QStringLiteral("départ"));
        f.show();
        if (c.modifier)
            f.RichText()->insertPlainText(QStringLiteral("ajout "));
        // mrNone marks the case in which no question is expected, so no answer is queued for it.
        if (c.reponse != mrNone)
            messages.AjouterReponse(c.reponse);
        f.close();
        EXPECT_FALSE(f.isVisible());
        EXPECT_EQ(messages.Textes(), c.modifier ? QStringList{QuestionEnregistrement} : QStringList());
        // The raw bytes are compared, so even a rewrite of the same text in another form would
        // count as saving.
        EXPECT_EQ(lireFichier(fichier) != avant, c.enregistre);
        if (c.enregistre) {
            // Opening a file leaves the cursor at the start, so the inserted word comes first.
            EXPECT_TRUE(TexteDeRTF(lireFichier(fichier)).startsWith(QStringLiteral("ajout départ")));
        }
    }
}

// The text is changed but this mode has no file to save to, so closing must not ask the question
// that the single-file mode asks.
TEST_F(EditeurTest, TexteSansFichierJamaisEnregistre) {
    TFormEditeurRTFEtendu f;
    f.SetModeUtilisation(tmuSansFichier);
    f.show();
    f.RichText()->insertPlainText(QStringLiteral("modifié"));
    f.close();
    EXPECT_FALSE(f.isVisible());
    EXPECT_TRUE(messages.Textes().isEmpty());
}

TEST_F(EditeurTest, FichiersRecentsDuRegistre) {
    const QString cle = QStringLiteral("Software\\TILGO-DREMU\\JOXTexte\\FichierRecent");
    // Entries 1 and 3 are written and 2 is left out, to see what a gap does.
    ASSERT_TRUE(EcrireRegistreIni(HKEY_CURRENT_USER, cle, QStringLiteral("Fichier1"),
                                  QStringLiteral("/notes/a.rtf")));
    ASSERT_TRUE(EcrireRegistreIni(HKEY_CURRENT_USER, cle, QStringLiteral("Fichier3"),
                                  QStringLiteral("/notes/c.rtf")));
    TFormEditeurRTFEtendu f;
    f.SetModeUtilisation(tmuPlusieurFichier);
    f.show();
    // Entry n of the registry goes to index n - 1. The gap stays at its own index instead of the
    // later file moving up, and its menu entry is hidden.
    EXPECT_EQ(f.TabFichier[0], QStringLiteral("/notes/a.rtf"));
    EXPECT_TRUE(f.TabFichier[1].isEmpty());
    EXPECT_EQ(f.TabFichier[2], QStringLiteral("/notes/c.rtf"));
    EXPECT_TRUE(f.TabFichier[3].isEmpty());
    EXPECT_TRUE(f.Action(QStringLiteral("ActionFichierRecent1"))->isVisible());
    EXPECT_FALSE(f.Action(QStringLiteral("ActionFichierRecent2"))->isVisible());
    f.close();
}

TEST_F(EditeurTest, CommandesDeTableauEtDeSignet) {
    TFormEditeurRTFEtendu f;
    f.SetModeUtilisation(tmuSansFichier);
    QTextEdit* e = f.RichText();
    e->setPlainText(QStringLiteral("été au texte"));
    QTextCursor c = e->textCursor();
    c.movePosition(QTextCursor::End);
    c.insertTable(2, 2);
    f.show();

    struct Etat {
        bool dansTableau, selection;
    };
    // The states are run in this order because the last one leaves "été" selected, which the
    // bookmark command below needs.
    for (const Etat etat : {Etat{false, false}, Etat{true, false}, Etat{false, true}}) {
        QTextCursor p(e->document());
        // The end of the document is the paragraph after the table. One block back is the last
        // cell, which lies in the second row.
        if (etat.dansTableau)
            p.movePosition(QTextCursor::End), p.movePosition(QTextCursor::PreviousBlock);
        if (etat.selection)
            p = e->document()->find(QStringLiteral("été"));
        e->setTextCursor(p);
        // Brings the actions up to date with the new cursor. The main menu disables a command that
        // does not apply, while the context menu hides its counterpart.
        f.GererMenu();
        EXPECT_EQ(f.Action(QStringLiteral("ActionInsererLigne"))->isEnabled(), etat.dansTableau);
        EXPECT_EQ(f.Action(QStringLiteral("PopupInsererLigne"))->isVisible(), etat.dansTableau);
        EXPECT_EQ(f.Action(QStringLiteral("ActionCreerSignet"))->isEnabled(), etat.selection);
        EXPECT_EQ(f.Action(QStringLiteral("PopupCreerSignet"))->isVisible(), etat.selection);
        EXPECT_EQ(f.Action(QStringLiteral("ActionCopier"))->isEnabled(), etat.selection);
    }
    // "&Créer le signet" on the selection
    f.Action(QStringLiteral("ActionCreerSignet"))->trigger();
    EXPECT_EQ(ListeSignets(*e->document()), Liste({"ETE"}));
    // A bookmark made by the command starts hidden, so the visible text has not changed yet.
    EXPECT_EQ(TexteVisible(*e->document()).left(12), QStringLiteral("été au texte"));
    f.Action(QStringLiteral("ActionAfficherSignets"))->trigger();
    EXPECT_TRUE(f.AfficherSignets());
    // Shown, the bookmark stands before the word it was made from, with its own space on either
    // side.
    EXPECT_TRUE(TexteVisible(*e->document()).startsWith(QStringLiteral(" ETE été")));

    // splitting the table from its second row
    QTextCursor dans(e->document());
    dans.movePosition(QTextCursor::End);
    dans.movePosition(QTextCursor::PreviousBlock);
    ASSERT_TRUE(dans.currentTable());
    e->setTextCursor(dans);
    // The split happens at the cursor's row, and the cursor ends in the new paragraph between the
    // two parts, outside any table.
    f.FractionnerTableauCourant();
    EXPECT_FALSE(e->textCursor().currentTable());
    f.SetTexteRTF(f.TexteOrigine);
    f.close();
}

TEST_F(EditeurTest, ZoomBorne) {
    TFormEditeurRTFEtendu f;
    f.show();
    f.SetZoom(150);
    EXPECT_EQ(f.Zoom(), 150);
    EXPECT_EQ(f.findChild<QStatusBar*>(QStringLiteral("StatusBar"))->currentMessage(),
              QStringLiteral("Zoom = 150%"));
    // A value beyond the range is not cut down to the nearest limit: the zoom goes back to 100
    // percent.
    f.SetZoom(1001);
    EXPECT_EQ(f.Zoom(), 100);
    QWidget* regle = f.findChild<QWidget*>(QStringLiteral("Regle"));
    ASSERT_TRUE(regle);
    EXPECT_FALSE(regle->grab().isNull()); // paints
    f.close();
}

// Height of the first line of the paragraph holding Texte, as the screen lays it out.
qreal HauteurLigneAffichee(QTextEdit* e, const QString& Texte) {
    const QTextBlock bloc = e->document()->find(Texte).block();
    e->document()->documentLayout()->blockBoundingRect(bloc); // lays the paragraph out
    return bloc.layout()->lineAt(0).height();
}

TEST_F(EditeurTest, ZoomDuTexteAuxTaillesEcrites) {
    TFormEditeurRTFEtendu f;
    f.SetModeUtilisation(tmuSansFichier);
    // a size written in the text (20 pt) and the control's own
    f.SetTexteRTF(QStringLiteral("{\\rtf1\\ansi {\\fs40 Grand}\\par}"));
    QTextCursor c(f.RichText()->document());
    c.movePosition(QTextCursor::End);
    // The empty formats keep the second paragraph from inheriting the 20 points, so its size comes
    // from the control.
    c.insertBlock(QTextBlockFormat(), QTextCharFormat());
    c.insertText(QStringLiteral("Ordinaire"));
    // Confirms that the test holds both kinds of text: one whose size is written in the document
    // and one without. Zooming the control's font alone would enlarge just the second.
    ASSERT_GT(f.RichText()->document()->find(QStringLiteral("Grand")).charFormat().fontPointSize(), 0);
    ASSERT_LE(f.RichText()->document()->find(QStringLiteral("Ordinaire")).charFormat().fontPointSize(), 0);
    f.show();
    const QString rtf = f.TexteRTF();
    // The caller owns the document it gets, and so it is replaced with reset in the loop.
    std::unique_ptr<QTextDocument> imprime(f.DocumentAImprimer());
    // Heights at the starting zoom of 100 percent, which serve as the base for the ratios below.
    const qreal grand = HauteurLigneAffichee(f.RichText(), QStringLiteral("Grand"));
    const qreal ordinaire = HauteurLigneAffichee(f.RichText(), QStringLiteral("Ordinaire"));
    // Captures by reference, so after each reset it measures the new document. It returns the
    // heights of the first and last paragraphs, which are the two kinds of text.
    auto hauteursImprimees = [&] {
        return std::pair(imprime->documentLayout()->blockBoundingRect(imprime->firstBlock()).height(),
                         imprime->documentLayout()->blockBoundingRect(imprime->lastBlock()).height());
    };
    const auto imprimees = hauteursImprimees();
    // Ends with 100 to show that the text returns to its first height after 300, without errors
    // adding up.
    for (int zoom : {50, 200, 300, 100}) {
        SCOPED_TRACE(zoom);
        // typed in the tool bar's zoom box
        f.findChild<QComboBox*>(QStringLiteral("ComboZoom"))->setEditText(QStringLiteral("%1%").arg(zoom));
        // Setting the text of the box does not send this signal, so it is emitted by hand as if
        // the user had pressed Enter.
        emit f.findChild<QComboBox*>(QStringLiteral("ComboZoom"))
            ->textActivated(QStringLiteral("%1%").arg(zoom));
        EXPECT_EQ(f.Zoom(), zoom);
        const qreal echelle = zoom / 100.0;
        // The tolerance grows with the scale: 0.075 at 50 percent and 0.45 at 300. Font heights
        // are rounded when laid out, so an exact ratio cannot be expected.
        EXPECT_NEAR(HauteurLigneAffichee(f.RichText(), QStringLiteral("Grand")) / grand, echelle,
                    0.15 * echelle);
        EXPECT_NEAR(HauteurLigneAffichee(f.RichText(), QStringLiteral("Ordinaire")) / ordinaire, echelle,
                    0.15 * echelle);
        // the document and what prints keep their sizes
        EXPECT_EQ(f.TexteRTF(), rtf);
        // Zooming must not count as an edit, or closing would ask to save an unchanged text.
        EXPECT_FALSE(f.DocModifie());
        imprime.reset(f.DocumentAImprimer());
        EXPECT_EQ(hauteursImprimees(), imprimees);
    }
    f.close();
}

TEST_F(EditeurTest, ChampsDePageRemplisALImpression) {
    WrapperEnregistreur imprimante;
    TFormEditeurRTFEtendu f;
    f.SetModeUtilisation(tmuSansFichier);
    f.show();
    // "Page <number> sur <count>" on each of two pages, inserted while the text had one page
    for (int page = 0; page < 2; ++page) {
        // The page break comes before the second page only.
        if (page > 0)
            f.Action(QStringLiteral("ActionSautPage"))->trigger();
        f.RichText()->insertPlainText(QStringLiteral("Page "));
        f.Action(QStringLiteral("ActionNumeroPage"))->trigger();
        f.RichText()->insertPlainText(QStringLiteral(" sur "));
        f.Action(QStringLiteral("ActionNombrePages"))->trigger();
    }
    EXPECT_EQ(TexteVisible(*f.RichText()->document()), QStringLiteral("Page 1 sur 1\nPage 1 sur 1"));
    const QString avant = f.TexteRTF();
    RepondreModal<QPrintDialog>([](QPrintDialog* d) { d->accept(); });
    f.Imprimer();
    ASSERT_EQ(imprimante.travaux, 1);
    EXPECT_EQ(imprimante.pages, 2);
    // The fields are worked out again for the printed copy, each on its own page, so the second
    // one reads "Page 2 sur 2" although the screen shows 1. Spaces are removed to compare the
    // characters and their order, not the spacing of the printed pieces.
    EXPECT_EQ(imprimante.Texte().remove(u' '), QStringLiteral("Page1sur2Page2sur2"));
    EXPECT_EQ(f.TexteRTF(), avant); // filled in what prints only
    f.SetTexteRTF(f.TexteOrigine);
    f.close();
}

TEST(DataModuleRTF, FrancaisEtUnique) {
    TDataModuleRTF* m = DataModuleRTF();
    ASSERT_TRUE(m);
    // A second call must give the same object, not a new one.
    EXPECT_EQ(m, DataModuleRTF());
    EXPECT_EQ(m->Langue(), QStringLiteral("FR"));
}

TEST_F(EditeurTest, ApercuSurUneCopie) {
    TFormEditeurRTFEtendu f;
    f.SetModeUtilisation(tmuSansFichier);
    f.RichText()->setPlainText(QStringLiteral("Montant : [M]"));
    const QString avant = f.TexteRTF();
    int appels = 0;
    f.SurCodeCommentaire = [&](QTextEdit*, int, const QString&) {
        ++appels;
        return QStringLiteral("7");
    };
    f.show();
    WrapperEnregistreur imprimante;
    // The first pass closes the preview without printing, the second prints from it. The same
    // recorder serves both, so its job count goes from 0 to 1.
    for (bool imprimer : {false, true}) {
        SCOPED_TRACE(imprimer);
        int pages = 0;
        // The page count is read while the dialog exists, since it cannot be used once Apercu has
        // returned.
        RepondreModal<TFormApercuRTF>([&](TFormApercuRTF* d) {
            pages = d->NombrePages();
            if (!imprimer)
                return d->reject();
            // the preview's print button: the print dialog, then the copy prints
            RepondreModal<QPrintDialog>([](QPrintDialog* p) { p->accept(); });
            // The reply to the print dialog was set up just above because this click blocks until
            // that dialog closes.
            d->findChild<QPushButton*>(QStringLiteral("BtnImprimer"))->click();
        });
        f.Apercu();
        EXPECT_EQ(pages, 1);
        EXPECT_EQ(imprimante.travaux, imprimer ? 1 : 0);
    }
    // One call for each preview. Printing from the preview uses the copy whose codes are already
    // filled in and does not ask the handler again.
    EXPECT_EQ(appels, 2);
    EXPECT_EQ(imprimante.Texte().remove(u' '), QStringLiteral("Montant:7"));
    EXPECT_EQ(f.TexteRTF(), avant);
    EXPECT_TRUE(messages.Textes().isEmpty()); // no print question before a preview
    f.close();
}

TEST_F(EditeurTest, LargeurDeColonneEnTwips) {
    TFormEditeurRTFEtendu f;
    f.SetModeUtilisation(tmuSansFichier);
    QTextCursor c = f.RichText()->textCursor();
    QTextTable* t = c.insertTable(2, 3);
    // The command acts on the column of the cursor, here the middle one.
    f.RichText()->setTextCursor(t->cellAt(1, 1).firstCursorPosition());
    f.show();
    RepondreModal<TFormRTFSelectionValeur>([](TFormRTFSelectionValeur* d) {
        EXPECT_EQ(d->findChild<QLabel*>(QStringLiteral("LabelValeur"))->text(),
                  QStringLiteral("Largeur de colonne"));
        d->EditValeur()->setText(QStringLiteral("1500"));
        d->accept();
    });
    f.LargeurColonne();
    const auto largeurs = t->format().columnWidthConstraints();
    ASSERT_EQ(largeurs.size(), 3);
    EXPECT_EQ(largeurs[1].type(), QTextLength::FixedLength);
    // An inch has 1440 twips and 96 pixels, so a pixel is 15 twips and 1500 twips become 100
    // pixels.
    EXPECT_DOUBLE_EQ(largeurs[1].rawValue(), 100.0);
    // The other columns get an entry as well, so that index 1 stands for the second column, but
    // their width stays free.
    EXPECT_EQ(largeurs[0].type(), QTextLength::VariableLength);
    // The inserted table counts as a change, so the starting text is put back before closing.
    f.SetTexteRTF(f.TexteOrigine);
    f.close();
}
