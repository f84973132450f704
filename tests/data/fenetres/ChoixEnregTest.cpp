// Record picker driven headless: the modal window is operated from a timer once its event loop runs.
#include "data/fenetres/F_ChoixEnreg.h"
#include "foundation/fenetres/F_HintFenetre.h"
#include "foundation/fichiers/U_Registre.h"
#include "foundation/noyau/U_UtilsDiversImages.h"
#include "platform/dataset/TMemDataSet.h"

#include <QtCore/QTimer>
#include <QtGui/QFont>
#include <QtGui/QKeyEvent>
#include <QtGui/QMouseEvent>
#include <QtWidgets/QApplication>
#include <QtWidgets/QGroupBox>
#include <QtWidgets/QHeaderView>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPlainTextEdit>
#include <QtWidgets/QPushButton>
#include <functional>
#include <gtest/gtest.h>

namespace {

// Runs the picker over ds; Action operates the window once it is shown.
class FenetreChoix : public ::testing::Test {
protected:
    // Executer blocks until the window closes, so the action has to be queued beforehand. The zero
    // timer cannot fire until the modal event loop runs, and by then the picker is the active
    // modal widget. Capturing locals by reference is sound because this method is still waiting in
    // Executer when the lambda runs.
    bool Choisir(TChoixEnreg& choix, const std::function<void(TFormChoixEnreg&)>& Action) {
        choix.DataSource = &ds;
        bool vu = false;
        QTimer::singleShot(0, [&] {
            auto* f = qobject_cast<TFormChoixEnreg*>(QApplication::activeModalWidget());
            // Leaving here keeps vu false, so the check after Executer reports that the window was
            // not found and the action not run.
            if (!f)
                return;
            vu = true;
            Action(*f);
            // If the action did not close the window, Cancel is clicked for it; otherwise Executer
            // would not return and the test would hang.
            if (f->isVisible())
                f->BitBtnAnnuler->click();
        });
        const bool r = choix.Executer();
        EXPECT_TRUE(vu);
        return r;
    }

    // Works on the source as well as on the grid's copy. Static, so the lambdas that capture
    // nothing can call it.
    static QString Courant(TMemDataSet* d, const char* champ = "CODE") {
        return d->FieldByName(QString::fromLatin1(champ))->AsString();
    }

    TMemDataSet ds;
};

// Clients: CODE (key), NOM, VILLE (hidden), SOLDE.
class Clients : public FenetreChoix {
protected:
    void SetUp() override {
        ds.setObjectName(QStringLiteral("Clients"));
        ds.CreerChamp(QStringLiteral("CODE"), ftString, 10);
        ds.CreerChamp(QStringLiteral("NOM"), ftString, 40);
        // The hidden column shifts the numbers used by the window: shown columns are 0 CODE, 1 NOM
        // and 2 SOLDE.
        ds.CreerChamp(QStringLiteral("VILLE"), ftString, 30)->Visible = false;
        ds.CreerChamp(QStringLiteral("SOLDE"), ftFloat);
        ds.Open();
        // Deliberately out of order, with one code in lower case and names with accents, so that
        // sorting and searching have to ignore both. Sorted on CODE the rows are ALB, BER, DUR,
        // MAR, mas.
        const QList<QVariantList> lignes = {
            {QStringLiteral("DUR"), QStringLiteral("Durand Électricité"), QStringLiteral("Lyon"), 12.5},
            {QStringLiteral("ALB"), QStringLiteral("Albert et fils"), QStringLiteral("Nice"), 3.0},
            {QStringLiteral("MAR"), QStringLiteral("Martin Élec Générale"), QStringLiteral("Caen"), 150.25},
            {QStringLiteral("BER"), QStringLiteral("Bernard plomberie"), QStringLiteral("Paris"), 0.0},
            {QStringLiteral("mas"), QStringLiteral("Massé électricité générale"), QStringLiteral("Lille"),
             7.0},
        };
        for (const auto& l : lignes)
            ds.AppendRecord(l);
        // Appending leaves the last row current; this puts the source on DUR.
        ds.First();
    }
};

TEST_F(Clients, FindsByTypedPrefixWhateverTheCaseAndReturnsTheChosenRecord) {
    TChoixEnreg choix;
    choix.ChampRech = QStringLiteral("CODE");
    const bool ok = Choisir(choix, [](TFormChoixEnreg& f) {
        EXPECT_EQ(f.findChild<QLineEdit*>(QStringLiteral("EditIdent")), f.EditIdent);
        EXPECT_TRUE(f.findChild<QObject*>(QStringLiteral("kbmMemTable")));
        TMemDataSet* g = f.DataSetGrille();
        // Sorted on the key column: the copy starts on ALB.
        EXPECT_EQ(Courant(g), QStringLiteral("ALB"));
        // The search goes to the first row in sort order whose key begins with the text: "m" stops
        // at MAR, and only "MAS" reaches the lower-case "mas".
        f.EditIdent->setText(QStringLiteral("m"));
        EXPECT_EQ(Courant(g), QStringLiteral("MAR"));
        f.EditIdent->setText(QStringLiteral("MAS"));
        EXPECT_EQ(Courant(g), QStringLiteral("mas"));
        // An empty text goes back to the first row.
        f.EditIdent->setText(QString());
        EXPECT_EQ(Courant(g), QStringLiteral("ALB"));
        f.EditIdent->setText(QStringLiteral("be"));
        EXPECT_EQ(Courant(g), QStringLiteral("BER"));
        f.EditIdent->setText(QStringLiteral("zz")); // nothing found: stays
        EXPECT_EQ(Courant(g), QStringLiteral("BER"));
        f.BitBtnOK->click();
    });
    EXPECT_TRUE(ok);
    EXPECT_EQ(Courant(&ds), QStringLiteral("BER"));
    // The hidden VILLE is read from the source, which shows that the source itself was moved to
    // the chosen record and not just the copy in the grid.
    EXPECT_EQ(ds.FieldByName(QStringLiteral("VILLE"))->AsString(), QStringLiteral("Paris"));
}

TEST_F(Clients, CancelRestoresTheSourceRecordAndNotFirstStartsOnIt) {
    // The source must stand on MAR before the window opens: PremierEnreg = false makes the copy
    // start on the source's current record instead of the first sorted row.
    ds.Locate(QStringLiteral("CODE"), QStringLiteral("MAR"), 0);
    TChoixEnreg choix;
    choix.PremierEnreg = false;
    const bool ok = Choisir(choix, [](TFormChoixEnreg& f) {
        EXPECT_EQ(Courant(f.DataSetGrille()), QStringLiteral("MAR"));
        EXPECT_EQ(f.EditIdent->text(), QStringLiteral("MAR")); // filled from the record
        // Moves the copy away from MAR, so that the cancellation has something to undo.
        f.EditIdent->setText(QStringLiteral("A"));
        f.BitBtnAnnuler->click();
    });
    EXPECT_FALSE(ok);
    EXPECT_EQ(Courant(&ds), QStringLiteral("MAR"));
}

TEST_F(Clients, EmptyDatasetOpensWithOKDisabled) {
    // Removes the rows but keeps the fields, so the window still has its columns.
    ds.EmptyTable();
    TChoixEnreg choix;
    const bool ok = Choisir(choix, [](TFormChoixEnreg& f) {
        EXPECT_FALSE(f.BitBtnOK->isEnabled());
        f.EditIdent->setText(QStringLiteral("A"));
        // Qt ignores click() on a disabled button, so the window is still there, and the
        // cancellation done by Choisir gives the false result.
        f.BitBtnOK->click(); // disabled: nothing
        EXPECT_TRUE(f.isVisible());
    });
    EXPECT_FALSE(ok);
}

TEST_F(Clients, AdvancedModeFiltersOnAllWordsIgnoringCaseAndAccents) {
    TChoixEnreg choix;
    choix.ColonneAvancee = 1; // NOM
    const bool ok = Choisir(choix, [](TFormChoixEnreg& f) {
        EXPECT_FALSE(f.PanelFiltre->isVisible());
        f.XPBitBtnAvance->click();
        EXPECT_TRUE(f.ModeAvance());
        EXPECT_EQ(f.XPBitBtnAvance->text(), QStringLiteral("Simplifié <<<"));
        EXPECT_TRUE(f.PanelFiltre->isVisible());
        EXPECT_EQ(f.GroupBoxNomChamp->title(), QStringLiteral("NOM"));
        TMemDataSet* g = f.DataSetGrille();
        // Words are separated by any run of blanks and must all occur somewhere in NOM, case and
        // accents aside. MAR and mas contain both; "Durand Électricité" lacks "générale". The
        // double blank does not create an empty word.
        f.MemoFiltre->setPlainText(QStringLiteral("ELEC  générale"));
        EXPECT_EQ(g->RecordCount(), 2);
        EXPECT_EQ(Courant(g), QStringLiteral("MAR"));
        // A line break separates words like a blank does. MAR has neither "électricité" nor
        // "masse", which leaves the single row mas.
        f.MemoFiltre->setPlainText(QStringLiteral("électricité\nMASSE"));
        EXPECT_EQ(g->RecordCount(), 1);
        f.MemoFiltre->setPlainText(QStringLiteral("absent"));
        EXPECT_EQ(g->RecordCount(), 0);
        // With no row left there is nothing to choose, so OK goes off; it comes back as soon as
        // "plomb" finds BER.
        EXPECT_FALSE(f.BitBtnOK->isEnabled());
        f.MemoFiltre->setPlainText(QStringLiteral("plomb"));
        EXPECT_TRUE(f.BitBtnOK->isEnabled());
        f.BitBtnOK->click();
    });
    EXPECT_TRUE(ok);
    EXPECT_EQ(Courant(&ds), QStringLiteral("BER"));
    EXPECT_EQ(TexteSansAccentMinuscule(QStringLiteral("ÀÂÇÉÈÊËÏÎÙÛÔ")), QStringLiteral("aaceeeeiiuuo"));
}

TEST_F(Clients, RegistryKeepsTheModeAndTheWords) {
    // The stored value is a digit, a comma and the words: 0 reopens the window in advanced mode
    // with its words, while 1 or no value opens the simple mode with an empty filter, even if
    // words were stored.
    struct Cas {
        QString sauve;
        bool avance;
        QString mots;
    };
    const Cas cas[] = {
        {QStringLiteral("0,plomberie"), true, QStringLiteral("plomberie")},
        {QStringLiteral("1,plomberie"), false, QString()},
        {QString(), false, QString()},
    };
    // The end of this key has to match CleFenetre below, as that is how the window finds its
    // entry.
    const QString cle = QStringLiteral("Software\\TILGO-DREMU\\ChoixClients");
    for (const Cas& c : cas) {
        EcrireRegistreIni(HKEY_CURRENT_USER, cle, QStringLiteral("TagBoutonAvance"), c.sauve);
        TChoixEnreg choix;
        choix.CleFenetre = QStringLiteral("ChoixClients");
        Choisir(choix, [&](TFormChoixEnreg& f) {
            EXPECT_EQ(f.ModeAvance(), c.avance) << c.sauve.toStdString();
            EXPECT_EQ(f.MemoFiltre->toPlainText(), c.mots);
            if (c.avance) {
                // The restored words are already applied when the window appears: "plomberie"
                // leaves only Bernard.
                EXPECT_EQ(f.DataSetGrille()->RecordCount(), 1);
            }
            // Switches to the opposite mode. Choisir then cancels the window, so the check after
            // it also shows that the mode is saved on a cancelled closing.
            f.XPBitBtnAvance->click();
        });
        // Closing keeps the mode switched by the button (and its words).
        const QString attendu = c.avance ? QStringLiteral("1,") : QStringLiteral("0,");
        EXPECT_EQ(LireRegistreIni(HKEY_CURRENT_USER, cle, QStringLiteral("TagBoutonAvance")), attendu);
    }
}

// Two-field key: OK positions the source on both fields.
class Lignes : public FenetreChoix {
protected:
    // Neither field is unique alone: A1 and B7 each occur twice, and so do the line numbers 1 and
    // 2. Only the pair identifies a row.
    void SetUp() override {
        ds.CreerChamp(QStringLiteral("PIECE"), ftString, 10);
        ds.CreerChamp(QStringLiteral("LIGNE"), ftInteger);
        ds.CreerChamp(QStringLiteral("LIBELLE"), ftString, 30);
        ds.Open();
        ds.AppendRecord({QStringLiteral("A1"), 1, QStringLiteral("premier")});
        ds.AppendRecord({QStringLiteral("A1"), 2, QStringLiteral("second")});
        ds.AppendRecord({QStringLiteral("B7"), 1, QStringLiteral("troisième")});
        ds.AppendRecord({QStringLiteral("B7"), 2, QStringLiteral("quatrième")});
        ds.First();
    }
    // Gives both key fields of the source as one text, for example "B7/2", so a single comparison
    // checks the whole position.
    QString Cle() const {
        return ds.FieldByName(QStringLiteral("PIECE"))->AsString() + QLatin1Char('/') +
               ds.FieldByName(QStringLiteral("LIGNE"))->AsString();
    }
};

TEST_F(Lignes, CompositeKeyPositionsTheSourceOnEveryKeyField) {
    TChoixEnreg choix;
    choix.ChampRech = QStringLiteral("PIECE;LIGNE");
    EXPECT_TRUE(Choisir(choix, [](TFormChoixEnreg& f) {
        // Sorting on a column outside the key shows that the search column and the key are
        // independent: "qua" finds the label, while PIECE and LIGNE position the source. On PIECE
        // alone the source would stop at B7/1.
        f.ChoisirColonneTri(2); // LIBELLE
        f.EditIdent->setText(QStringLiteral("qua"));
        f.BitBtnOK->click();
    }));
    EXPECT_EQ(Cle(), QStringLiteral("B7/2"));
}

// A source whose search on several fields raises: the first key field alone positions it.
class DataSetSansLocateMultiple : public TMemDataSet {
public:
    // Field names are joined with a semicolon in a search on several fields. Such a search raises,
    // and one on a single field goes on to the normal implementation.
    bool Locate(const QString& champs, const QVariant& valeurs, TLocateOptions options) override {
        if (champs.contains(QLatin1Char(';')))
            throw EDatabaseError(QStringLiteral("recherche multiple non gérée"));
        return TMemDataSet::Locate(champs, valeurs, options);
    }
};

TEST_F(Lignes, SourceRefusingACompositeSearchIsPositionedOnTheFirstKeyField) {
    // Choisir would attach the fixture's ds, so this test sets its own source and queues its own
    // timer.
    DataSetSansLocateMultiple source;
    source.CreerChamp(QStringLiteral("PIECE"), ftString, 10);
    source.CreerChamp(QStringLiteral("LIGNE"), ftInteger);
    source.Open();
    // The source starts on A1, so reaching B7 proves that the fallback search took place. B7
    // occurs once here, which makes PIECE sufficient.
    source.AppendRecord({QStringLiteral("A1"), 1});
    source.AppendRecord({QStringLiteral("B7"), 2});
    source.First();
    TChoixEnreg choix;
    choix.ChampRech = QStringLiteral("PIECE;LIGNE");
    choix.DataSource = &source;
    QTimer::singleShot(0, [] {
        auto* f = qobject_cast<TFormChoixEnreg*>(QApplication::activeModalWidget());
        // Inside the lambda a fatal assertion only leaves the lambda; it protects the two accesses
        // that follow.
        ASSERT_TRUE(f);
        f->EditIdent->setText(QStringLiteral("b"));
        f->BitBtnOK->click();
    });
    ASSERT_TRUE(choix.Executer());
    EXPECT_EQ(source.FieldByName(QStringLiteral("PIECE"))->AsString(), QStringLiteral("B7"));
}

TEST_F(Lignes, IntegerColumnSearchAcceptsDigitsOnly) {
    TChoixEnreg choix;
    choix.ChampRech = QStringLiteral("PIECE;LIGNE");
    EXPECT_TRUE(Choisir(choix, [](TFormChoixEnreg& f) {
        f.ChoisirColonneTri(1); // LIGNE
        // The field was filled from the current record, and the typed characters would be added to
        // that text.
        f.EditIdent->clear();
        for (const QString& t :
             {QStringLiteral("a"), QStringLiteral("."), QStringLiteral("%"), QStringLiteral("2")}) {
            // Characters are sent as key events, one at a time, because the refusal is made on the
            // keyboard input. The key code can be 0, since the text carries the character.
            QKeyEvent k(QEvent::KeyPress, 0, Qt::NoModifier, t);
            QApplication::sendEvent(f.EditIdent, &k);
        }
        EXPECT_EQ(f.EditIdent->text(), QStringLiteral("2"));
        // Sorted on LIGNE the two rows numbered 1 come first, then A1/2 and B7/2; the search stops
        // at the first 2, so the source ends on A1/2.
        EXPECT_EQ(f.DataSetGrille()->FieldByName(QStringLiteral("LIGNE"))->AsInteger(), 2);
        f.BitBtnOK->click();
    }));
    EXPECT_EQ(Cle(), QStringLiteral("A1/2"));
}

TEST_F(Clients, FloatSearchKeepsOneDecimalSeparator) {
    TChoixEnreg choix;
    Choisir(choix, [](TFormChoixEnreg& f) {
        // The column number counts only the shown columns, so SOLDE is 2 although it is the fourth
        // field.
        f.ChoisirColonneTri(2); // SOLDE (VILLE is not shown)
        f.EditIdent->clear();
        for (const QString& t :
             {QStringLiteral("1"), QStringLiteral("5"), QStringLiteral("0"), QStringLiteral("."),
              QStringLiteral("."), QStringLiteral("x"), QStringLiteral("2")}) {
            QKeyEvent k(QEvent::KeyPress, 0, Qt::NoModifier, t);
            QApplication::sendEvent(f.EditIdent, &k);
        }
        // The seven keys give five characters: the first point is turned into a comma, the second
        // one and the x are refused. "150,2" is the beginning of 150,25, the balance of MAR.
        EXPECT_EQ(f.EditIdent->text(), QStringLiteral("150,2"));
        EXPECT_EQ(Courant(f.DataSetGrille()), QStringLiteral("MAR"));
    });
}

TEST_F(Clients, WithoutColumnSortingFiltersTheSourceAndGivesItsHandlerBack) {
    bool appelOrigine = false;
    // The source arrives with a filter of its own that hides ALB. The window has to combine its
    // word filter with this handler and put the handler back on closing.
    ds.OnFilterRecord = [&](TMemDataSet* d, bool& accepte) {
        appelOrigine = true;
        accepte = d->FieldByName(QStringLiteral("CODE"))->AsString() != QStringLiteral("ALB");
    };
    ds.SetFiltered(true);
    TChoixEnreg choix;
    // Without column sorting no sorted copy is made: the grid shows the source itself, so each
    // move and filter in the window acts on ds directly.
    choix.TriColonne = false;
    choix.ChampRech = QStringLiteral("NOM");
    choix.Majuscule = ecUpperCase;
    const bool ok = Choisir(choix, [&](TFormChoixEnreg& f) {
        EXPECT_EQ(f.DataSetGrille(), &ds);
        // The search is on NOM, so "mar" finds Martin, whose code also happens to be MAR.
        f.EditIdent->setText(QStringLiteral("mar"));
        EXPECT_EQ(f.EditIdent->text(), QStringLiteral("MAR")); // upper-case entry
        EXPECT_EQ(Courant(&ds), QStringLiteral("MAR"));
        f.XPBitBtnAvance->click();
        // With accents ignored all five names contain an e; four rows remain because the source's
        // handler still removes Albert.
        f.MemoFiltre->setPlainText(QStringLiteral("e"));
        EXPECT_EQ(ds.RecordCount(), 4); // Albert kept out by the source's own handler
        f.MemoFiltre->setPlainText(QStringLiteral("plomberie"));
        EXPECT_EQ(ds.RecordCount(), 1);
        f.BitBtnOK->click();
    });
    EXPECT_TRUE(ok);
    EXPECT_TRUE(appelOrigine);
    EXPECT_EQ(Courant(&ds), QStringLiteral("BER"));
    EXPECT_TRUE(ds.Filtered());
    // Had the word filter stayed on, one row would be counted; had the source's handler been lost,
    // five.
    EXPECT_EQ(ds.RecordCount(), 4); // own handler only again
}

TEST_F(Clients, OptionsReachTheWindow) {
    TChoixEnreg choix;
    choix.Titre = QStringLiteral("Choix du client");
    choix.NomChamp = QStringLiteral("Code client");
    choix.TitreGrille = false;
    choix.PremierCar = QLatin1Char('D');
    choix.NbCar = 3;
    choix.Dimensionnable = true;
    // Options can also come as name=value texts. The unknown name is passed over without an error,
    // and the known one beside it still takes effect.
    choix.AffecterFormClass(nullptr, {QStringLiteral("ColonneAvancee=2"), QStringLiteral("Inconnue=1")});
    Choisir(choix, [](TFormChoixEnreg& f) {
        EXPECT_EQ(f.windowTitle(), QStringLiteral("Choix du client"));
        EXPECT_EQ(f.ColonneAvancee, 2);
        EXPECT_FALSE(f.TriColonne); // no titles: no column sorting
        EXPECT_EQ(f.EditIdent->maxLength(), 3);
        // PremierCar is typed in advance and searched at once, so the window opens on DUR, the
        // only code beginning with D.
        EXPECT_EQ(f.EditIdent->text(), QStringLiteral("D"));
        EXPECT_EQ(Courant(f.DataSetGrille()), QStringLiteral("DUR"));
        EXPECT_GE(f.minimumWidth(), 507);
    });
}

} // namespace

namespace {

TEST_F(Clients, TitleClickSortsByTheColumnAndMarksIt) {
    TChoixEnreg choix;
    Choisir(choix, [](TFormChoixEnreg& f) {
        QAbstractItemModel* m = f.DBGrid->model();
        // The sort column is marked by a ">" after its title. The mark moves with the sort, so the
        // old column must get its plain title back.
        EXPECT_EQ(m->headerData(0, Qt::Horizontal).toString(), QStringLiteral("CODE>"));
        f.ClicTitre(1); // NOM
        EXPECT_EQ(f.ColonneTri(), 1);
        EXPECT_EQ(m->headerData(0, Qt::Horizontal).toString(), QStringLiteral("CODE"));
        EXPECT_EQ(m->headerData(1, Qt::Horizontal).toString(), QStringLiteral("NOM>"));
        EXPECT_TRUE(m->headerData(1, Qt::Horizontal, Qt::FontRole).value<QFont>().bold());
        EXPECT_EQ(f.GroupBoxNomChamp->title(), QStringLiteral("NOM"));
        // Rows 0 and 4 are the ends of the order on NOM: Albert, Bernard, Durand, Martin, Massé.
        EXPECT_EQ(m->index(0, 1).data().toString(), QStringLiteral("Albert et fils"));
        EXPECT_EQ(m->index(4, 1).data().toString(), QStringLiteral("Massé électricité générale"));
        // Changing the sort column refills the entry field with the current record's value in that
        // column; the next search then works on NOM.
        EXPECT_EQ(f.EditIdent->text(), Courant(f.DataSetGrille(), "NOM"));
        f.EditIdent->setText(QStringLiteral("MAS"));
        EXPECT_EQ(Courant(f.DataSetGrille()), QStringLiteral("mas"));
    });
}

TEST_F(Clients, SortMarkerDrawnAndRightClickShowsTheInformationWindow) {
    // A plain red square stands for the sort image, a colour easy to count among the pixels of the
    // header.
    QPixmap marqueur(8, 8);
    marqueur.fill(Qt::red);
    // These images are shared by the whole program, which is why they are emptied again after the
    // window closes.
    DefinirImagesTri({marqueur, marqueur});
    TChoixEnreg choix;
    choix.ChampInfo = QStringLiteral("NOM");
    QString information;
    Choisir(choix, [&](TFormChoixEnreg& f) {
        QHeaderView* entete = f.DBGrid->horizontalHeader();
        // Drawn into an image, so the check covers what is painted and not just the model's data.
        // Only the width of the first section is scanned, as CODE is the sort column.
        const QImage titres = entete->viewport()->grab().toImage();
        int rouges = 0;
        for (int y = 0; y < titres.height(); ++y)
            for (int x = 0; x < entete->sectionSize(0); ++x)
                rouges += titres.pixelColor(x, y) == QColor(Qt::red);
        EXPECT_GT(rouges, 0); // the ascending marker of the sort column

        const QRect ligne = f.DBGrid->visualRect(f.DBGrid->model()->index(0, 0));
        // A table receives its mouse events through its viewport, so the event goes there, with
        // the position in viewport coordinates and again in screen coordinates.
        QMouseEvent clic(QEvent::MouseButtonRelease, QPointF(ligne.center()),
                         f.DBGrid->viewport()->mapToGlobal(QPointF(ligne.center())), Qt::RightButton,
                         Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(f.DBGrid->viewport(), &clic);
        // The information window is a top-level window of its own, so it is looked for among all
        // of them. If none is visible, the text stays empty and the last check fails.
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* h = qobject_cast<TFormHintFenetre*>(w); h && h->isVisible()) {
                information = h->MemoHint->toPlainText();
                // Closed here so that it does not outlive the picker.
                h->close();
            }
    });
    DefinirImagesTri({});
    EXPECT_EQ(information, QStringLiteral("Albert et fils")); // ALB, the first row sorted on CODE
}

TEST_F(Clients, ResizableWindowGivesTheFreeWidthToItsColumn) {
    TChoixEnreg choix;
    choix.Dimensionnable = true;
    choix.ColonneDimensionnable = 1;
    Choisir(choix, [](TFormChoixEnreg& f) {
        f.resize(800, 600);
        // The new size has to be processed before the column widths are read, otherwise they could
        // still be those of the old layout.
        QCoreApplication::processEvents();
        const int autres = f.DBGrid->columnWidth(0) + f.DBGrid->columnWidth(2);
        // The chosen column takes what the two others leave, minus 40 pixels, but at least 20.
        // With a grid of 700 and 200 used by the others it would be 700 - 200 - 40 = 460.
        EXPECT_EQ(f.DBGrid->columnWidth(1), std::max(20, f.DBGrid->width() - autres - 40));
        // Makes sure that the free width was really given: the formula alone would also hold at
        // its minimum of 20.
        EXPECT_GT(f.DBGrid->columnWidth(1), 300);
    });
}

} // namespace
