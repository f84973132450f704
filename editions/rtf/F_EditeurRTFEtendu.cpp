/*
 * Builds the window of the formatted-text editor and runs it from loading a text to closing.
 * Menus, tool bars and the context menu share one map of actions keyed by name, so modes and
 * cursor moves show, enable or check entries by looking names up there. Text comes in as RTF bytes
 * from a string or a file, lives in the QTextEdit's document, and goes out through the same RTF
 * writer; the text written at loading, saving or showing is kept as the reference for later
 * changes. Most commands run inside one exception handler. Showing the window resets zoom, mode
 * and reference, and closing checks size first, then offers to save.
 */
#include "editions/rtf/F_EditeurRTFEtendu.h"

#include "editions/rtf/F_DialoguesRTF.h"
#include "editions/rtf/F_RTFSignets.h"
#include "editions/rtf/F_RegleRTF.h"
#include "foundation/fichiers/U_Registre.h"
#include "foundation/fichiers/U_UtilsDiversFichiers.h"
#include "foundation/macros/U_TestImpression.h"
#include "foundation/texte/U_UtilsDiversTexte.h"
#include "foundation/theme/U_ZuvUtilsStyle.h"
#include "platform/CodePages.h"
#include "platform/CodecRTF.h"
#include "platform/Exception.h"
#include "platform/Plateforme.h"
#include "platform/rendu/Impression.h"

#include <QtCore/QFile>
#include <QtCore/QMimeData>
#include <QtCore/QPointer>
#include <QtCore/QSaveFile>
#include <QtGui/QClipboard>
#include <QtGui/QGuiApplication>
#include <QtGui/QScreen>
#include <QtGui/QShowEvent>
#include <QtGui/QSyntaxHighlighter>
#include <QtGui/QTextBlock>
#include <QtGui/QTextCursor>
#include <QtGui/QTextDocument>
#include <QtPrintSupport/QPrintDialog>
#include <QtPrintSupport/QPrinter>
#include <QtWidgets/QApplication>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QFileDialog>
#include <QtWidgets/QFontComboBox>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QMenu>
#include <QtWidgets/QMenuBar>
#include <QtWidgets/QStatusBar>
#include <QtWidgets/QToolBar>
#include <QtWidgets/QVBoxLayout>
#include <exception>

namespace {

// The trailing space matters: a file name or the read-only notice is appended straight after it in
// the window title.
const QString Titre = QStringLiteral("Editeur de texte formaté ");
// Root key under HKEY_CURRENT_USER; the list of recent files is read from its "FichierRecent"
// subkey.
const QString CleRegistre = QStringLiteral("Software\\TILGO-DREMU\\JOXTexte");
// Largest size of the written RTF, mark-up included, that may be closed in the normal way. The
// test is inclusive: 1000000 characters pass, 1000001 do not.
constexpr int TailleRTFMaximale = 1000000;

// What the screen shows of the text without touching the document: the hidden text drawn as
// nothing (one pixel high and transparent), and every other text scaled by the zoom (its own size,
// or the document's default one). The document keeps its formats and its default font, so what
// prints and what is saved never depend on the zoom.
class TMasqueTexte : public QSyntaxHighlighter {
public:
    using QSyntaxHighlighter::QSyntaxHighlighter;

    // Sets the factor applied to the displayed sizes, 1 meaning 100%. An unchanged factor returns
    // at once, because rehighlight() goes through the whole document again.
    void SetEchelle(qreal Echelle) {
        if (Echelle == echelle_)
            return;
        echelle_ = Echelle;
        rehighlight();
    }

protected:
    // Walks the fragments of the current block, each of which has a single character format, and
    // lays a display format over it. The base class starts each pass with empty display formats,
    // so a fragment that is skipped shows its own format again.
    void highlightBlock(const QString&) override {
        const QTextBlock bloc = currentBlock();
        const QFont defaut = document()->defaultFont();
        for (auto it = bloc.begin(); !it.atEnd(); ++it) {
            const QTextFragment f = it.fragment();
            const QTextCharFormat format = f.charFormat();
            QTextCharFormat affiche;
            // Tested before the scale, so that hidden text stays hidden at 100% as well, where the
            // other text is left alone.
            if (format.property(ProprieteTexteMasque).toBool()) {
                affiche.setFontPointSize(1);
                affiche.setForeground(Qt::transparent);
            } else if (echelle_ == 1) {
                continue;
            } else if (format.fontPointSize() > 0) {
                // The size is always computed from the document's own format, not from the
                // displayed one, so repeated zooms do not add up: 12 points at 150% give 18, then
                // at 50% give 6.
                affiche.setFontPointSize(format.fontPointSize() * echelle_);
            } else if (const int pixels = format.intProperty(QTextFormat::FontPixelSize); pixels > 0) {
                // Rounding could reach 0, which is no valid pixel size: 4 pixels at 10% make 0.4,
                // rounded to 0, then raised to 1.
                affiche.setProperty(QTextFormat::FontPixelSize, std::max(1, qRound(pixels * echelle_)));
            } else if (defaut.pointSizeF() > 0) {
                // Text without a size of its own follows the document's default font, which holds
                // either a point size or a pixel size; the unused one reads as -1, hence the two
                // tests.
                affiche.setFontPointSize(defaut.pointSizeF() * echelle_);
            } else if (defaut.pixelSize() > 0) {
                affiche.setProperty(QTextFormat::FontPixelSize,
                                    std::max(1, qRound(defaut.pixelSize() * echelle_)));
            } else {
                continue;
            }
            // Fragment positions count from the start of the document while setFormat() counts
            // from the start of the block: a fragment at 125 in a block starting at 120 is
            // formatted from 5.
            setFormat(f.position() - bloc.position(), f.length(), affiche);
        }
    }

private:
    // Starts at 100%, so text is drawn at its own size until SetEchelle() is called.
    qreal echelle_ = 1;
};

// The tool-bar codes and what they stand for: an action of the window by its name, or one of
// the combo boxes ("Zoom", "Police", "Taille").
struct TCodeBarre {
    // Compared exactly, case included, with an element of a tool-bar configuration.
    const char* Code;
    // Key in the window's map of actions, or one of the three combo box names that
    // ConstruireBarre() tests before looking in that map.
    const char* Element;
    int Icone; // index in the theme's sheet of the editor's icons, -1 for none
};
// ConstruireBarre() searches this table from the top and stops at the first matching code, so
// codes must stay unique. The order of the rows has no effect on the bars, which follow their
// configuration. A renamed action must be renamed here too, otherwise its button silently
// disappears.
const TCodeBarre CodesBarre[] = {
    {"D2", "ActionNouveau", 0},
    {"D3", "ActionOuvrir", 14},
    {"D4", "ActionEnregistrer", 15},
    {"F2", "ActionImprimer", 16},
    {"F4", "ActionApercu", 17},
    {"F9", "ActionCouper", 20},
    {"Fa", "ActionCopier", 21},
    {"Fb", "ActionColler", 22},
    {"E1", "ActionAnnuler", 23},
    {"E2", "ActionRetablir", 24},
    {"E6", "ActionRechercher", 25},
    {"E7", "ActionRemplacer", 26},
    {"E5", "ActionToutSelectionner", 27},
    {"E9", "Zoom", -1},
    {"Ea", "ActionRetoursChariots", 28},
    {"1b", "ActionInsererTableau", 30},
    {"1c", "ActionImage", 31},
    {"B1", "ActionParagraphe", 32},
    {"B2", "ActionPuces", 33},
    {"B4", "ActionBordures", 34},
    {"B5", "ActionTabulations", 35},
    {"B6", "ActionMiseEnPage", 36},
    {"B9", "ActionSymbole", 37},
    {"B7", "ActionDate", 38},
    {"B8", "ActionHeure", 39},
    {"1d", "ActionNumeroPage", 40},
    {"1e", "ActionNombrePages", 41},
    {"Ca", "Police", -1},
    {"Cb", "Taille", -1},
    {"Jb", "ActionCouleurTexte", 42},
    {"Cc", "ActionSurlignage", 43},
    {"Cd", "ActionPolice", 44},
    {"C1", "ActionGras", 50},
    {"C2", "ActionItalique", 51},
    {"C4", "ActionSouligne", 52},
    {"C3", "ActionBarre", 53},
    {"H1", "ActionAlignerGauche", 60},
    {"H2", "ActionCentrer", 61},
    {"H3", "ActionAlignerDroite", 62},
    {"H4", "ActionJustifier", 63},
    {"H5", "ActionListePuces", 64},
    {"H6", "ActionListeNumeros", 65},
    {"H7", "ActionDiminuerRetrait", 66},
    {"H8", "ActionAugmenterRetrait", 67},
    {"J1", "ActionExposant", 70},
    {"J2", "ActionIndice", 71},
};

} // namespace

// ---- TMenuItemEditeurRTF

TMenuItemEditeurRTF::TMenuItemEditeurRTF(TOutilsEditeurRTF* Outil, QObject* Parent)
    : QAction(Parent), FOutil(Outil) {
    // An entry may be made without a tool; it then has an empty label instead of reading through a
    // null pointer.
    setText(Outil ? Outil->Libelle() : QString());
}

TMenuItemEditeurRTF::~TMenuItemEditeurRTF() = default;

// ---- TDataModuleRTF

TDataModuleRTF::TDataModuleRTF(QObject* Parent) : QObject(Parent) {
    setObjectName(QStringLiteral("DataModuleRTF"));
}

TDataModuleRTF* DataModuleRTF() {
    // The application owns the module and destroys it. The QPointer then turns null by itself, so
    // a later call creates a new module instead of returning a dangling pointer.
    static QPointer<TDataModuleRTF> module;
    if (!module)
        module = new TDataModuleRTF(QCoreApplication::instance());
    return module;
}

// ---- TFormEditeurRTFEtendu

TFormEditeurRTFEtendu::TFormEditeurRTFEtendu(QWidget* Owner) : TFicheBDD(Owner) {
    // The order of construction matters: the rulers and the display filter need the text edit, the
    // menus connect to it, and the cursor handlers look actions up without testing for null, so
    // they are connected only once the menus exist.
    setObjectName(QStringLiteral("FormEditeurRTFEtendu"));
    setWindowTitle(QStringLiteral("Éditeur de texte formaté"));
    setWindowFlags(windowFlags() | Qt::WindowMinMaxButtonsHint);
    // Called for its effect: it makes sure the shared module exists before the editor is used.
    DataModuleRTF();

    auto* disposition = new QVBoxLayout(this);
    disposition->setContentsMargins(0, 0, 0, 0);
    disposition->setSpacing(0);
    menu_ = new QMenuBar(this);
    menu_->setObjectName(QStringLiteral("MainMenu"));
    disposition->setMenuBar(menu_);
    barre1_ = new QToolBar(this);
    barre1_->setObjectName(QStringLiteral("BarreOutils1"));
    barre2_ = new QToolBar(this);
    barre2_->setObjectName(QStringLiteral("BarreOutils2"));
    disposition->addWidget(barre1_);
    disposition->addWidget(barre2_);
    richText_ = new QTextEdit(this);
    richText_->setObjectName(QStringLiteral("RichText"));
    richText_->setAcceptRichText(true);
    richText_->setContextMenuPolicy(Qt::CustomContextMenu);
    regle_ = new TRegleRTF(richText_, this);
    disposition->addWidget(regle_);
    auto* texte = new QHBoxLayout;
    texte->setSpacing(0);
    texte->addWidget(new TRegleVerticaleRTF(richText_, this));
    texte->addWidget(richText_, 1);
    disposition->addLayout(texte, 1);
    statut_ = new QStatusBar(this);
    statut_->setObjectName(QStringLiteral("StatusBar"));
    disposition->addWidget(statut_);
    // Bound to this very document and owned by it. Loading therefore refills the same document
    // instead of giving the text edit another one, which would lose both the zoom and the hidden
    // text.
    masque_ = new TMasqueTexte(richText_->document());

    comboZoom_ = new QComboBox(this);
    comboZoom_->setObjectName(QStringLiteral("ComboZoom"));
    comboZoom_->setEditable(true);
    for (int z : {50, 75, 100, 125, 150, 200, 300})
        comboZoom_->addItem(QString::number(z) + QLatin1Char('%'), z);
    // Without this, Enter on a typed value such as "110%" would add it to the list.
    comboZoom_->setInsertPolicy(QComboBox::NoInsert);
    // A chosen or typed zoom, "%" or not; a text that is no number keeps the zoom.
    connect(comboZoom_, &QComboBox::textActivated, this, [this](QString Texte) {
        // The text is taken by value because remove() edits it. "125 %" becomes "125 ", then 125
        // once trimmed.
        bool ok = false;
        const int z = Texte.remove(QLatin1Char('%')).trimmed().toInt(&ok);
        // Called even when the text is no number: passing the current zoom again rewrites the
        // combo box, so the wrong entry does not stay on display.
        SetZoom(ok ? z : zoom_);
    });
    comboPolice_ = new QFontComboBox(this);
    comboPolice_->setObjectName(QStringLiteral("ComboPolice"));
    // Only the family is set in the merged format, so size, weight and colour of the selection are
    // kept, even where they vary inside it.
    connect(comboPolice_, &QComboBox::textActivated, this, [this](const QString& f) {
        QTextCharFormat fmt;
        fmt.setFontFamilies({f});
        richText_->mergeCurrentCharFormat(fmt);
    });
    comboTaille_ = new QComboBox(this);
    comboTaille_->setObjectName(QStringLiteral("ComboTaille"));
    comboTaille_->setEditable(true);
    for (int t : {8, 9, 10, 11, 12, 14, 16, 18, 20, 24, 28, 36, 48, 72})
        comboTaille_->addItem(QString::number(t));
    connect(comboTaille_, &QComboBox::textActivated, this, [this](const QString& t) {
        bool ok = false;
        const double taille = t.toDouble(&ok);
        // Refuses text, zero and negative sizes without a message. Fractions such as "10.5" are
        // accepted, with a point as the decimal separator.
        if (!ok || taille <= 0)
            return;
        QTextCharFormat fmt;
        fmt.setFontPointSize(taille);
        richText_->mergeCurrentCharFormat(fmt);
    });

    ConstruireMenus();
    // The clipboard may have changed since the last cursor move, and nothing here listens to it,
    // so the states are worked out again just before the menu opens. The position arrives in
    // viewport coordinates and popup() needs screen ones.
    connect(richText_, &QTextEdit::customContextMenuRequested, this, [this](const QPoint& p) {
        GererMenu();
        popup_->popup(richText_->viewport()->mapToGlobal(p));
    });
    connect(richText_, &QTextEdit::cursorPositionChanged, this, [this] {
        GererMenu();
        MettreAJourFormat();
    });
    connect(richText_, &QTextEdit::selectionChanged, this, [this] { GererMenu(); });

    // Creation defaults.
    const QScreen* ecran = QGuiApplication::primaryScreen();
    // A screen at most 800 pixels wide gets a 790-pixel window; a wider one, or no screen at all,
    // gets 865.
    resize(ecran && ecran->geometry().width() <= 800 ? 790 : 865, 600);
    richText_->clear();
    richText_->document()->setModified(false);
    // These entries stay in the map but out of sight. AppliquerMode() has to hide them again,
    // since it begins by showing everything.
    for (const char* nom : {"ActionUniteCm", "ActionUnitePouces", "ActionOptionsEnregistrement"})
        actions_.value(QString::fromLatin1(nom))->setVisible(false);
    actions_.value(QStringLiteral("MenuOptions"))->setVisible(false);
    SetZoom(100);
    AppliquerLargeurPage();
    setWindowTitle(Titre);
}

// Removes the tool entries while the menu and this window are still whole; the null argument
// stands for every tool.
TFormEditeurRTFEtendu::~TFormEditeurRTFEtendu() {
    SupprimerOutil(nullptr);
}

// Creates an action and records it in the map under its name. A null menu makes an action
// reachable only from a tool bar or from code; a null command leaves the connection to the caller.
// Names must be unique, as inserting a name again replaces the earlier entry in the map.
QAction* TFormEditeurRTFEtendu::CreerAction(QMenu* Menu, const QString& Nom, const QString& Libelle,
                                            void (TFormEditeurRTFEtendu::*Commande)()) {
    auto* a = new QAction(Libelle, this);
    a->setObjectName(Nom);
    // Commands go through Executer() because an exception must not travel through Qt's signal
    // delivery.
    if (Commande)
        connect(a, &QAction::triggered, this,
                [this, Commande] { Executer([this, Commande] { (this->*Commande)(); }); });
    if (Menu)
        Menu->addAction(a);
    actions_.insert(Nom, a);
    return a;
}

// Fills the action map that the rest of the class relies on, so it must run once, after the text
// edit and the menu bar are created and before any mode or state is applied. Lookups elsewhere use
// the result without a test: removing or renaming an action here means changing those places too.
void TFormEditeurRTFEtendu::ConstruireMenus() {
    using F = TFormEditeurRTFEtendu;
    // The menu's title action goes into the map as well, which lets a mode hide or show a whole
    // menu by name. A null parent puts the menu on the menu bar.
    auto sousMenu = [this](QMenu* parent, const QString& nom, const QString& libelle) {
        QMenu* m = parent ? parent->addMenu(libelle) : menu_->addMenu(libelle);
        m->setObjectName(nom);
        m->menuAction()->setObjectName(nom);
        actions_.insert(nom, m->menuAction());
        return m;
    };

    QMenu* fichier = sousMenu(nullptr, QStringLiteral("MenuFichier"), QStringLiteral("&Fichier"));
    CreerAction(fichier, QStringLiteral("ActionNouveau"), QStringLiteral("Nouveau..."), nullptr);
    CreerAction(fichier, QStringLiteral("ActionOuvrir"), QStringLiteral("Ouvrir..."), &F::CmdOuvrir);
    CreerAction(fichier, QStringLiteral("ActionEnregistrer"), QStringLiteral("Enregistrer..."),
                &F::CmdEnregistrer);
    CreerAction(fichier, QStringLiteral("ActionEnregistrerSous"), QStringLiteral("En&registrer sous..."),
                &F::CmdEnregistrerSous);
    fichier->addSeparator();
    CreerAction(fichier, QStringLiteral("ActionMiseEnPage"), QStringLiteral("Mise en &page..."),
                &F::CmdMiseEnPage);
    CreerAction(fichier, QStringLiteral("ActionImprimer"), QStringLiteral("&Imprimer..."), &F::CmdImprimer);
    CreerAction(fichier, QStringLiteral("ActionApercu"), QStringLiteral("&Aperçu avant impression"),
                &F::CmdApercu);
    fichier->addSeparator();
    // Four fixed slots, empty until LireFichiersRecents() gives them text and visibility. Names
    // count from 1 and the index from 0: "ActionFichierRecent1" opens slot 0. The index is
    // captured by value because the loop variable is gone by the time of the click.
    for (int i = 0; i < 4; ++i) {
        QAction* a =
            CreerAction(fichier, QStringLiteral("ActionFichierRecent%1").arg(i + 1), QString(), nullptr);
        connect(a, &QAction::triggered, this, [this, i] { Executer([this, i] { OuvrirRecent(i); }); });
    }
    fichier->addSeparator();
    CreerAction(fichier, QStringLiteral("ActionQuitter"), QStringLiteral("&Quitter"), &F::CmdQuitter);

    QMenu* edition = sousMenu(nullptr, QStringLiteral("MenuEdition"), QStringLiteral("&Edition"));
    // The basic editing commands go straight to the slots of the text edit, which keeps the undo
    // stack, so they do not pass through Executer().
    connect(CreerAction(edition, QStringLiteral("ActionAnnuler"), QStringLiteral("&Annuler"), nullptr),
            &QAction::triggered, richText_, &QTextEdit::undo);
    connect(CreerAction(edition, QStringLiteral("ActionRetablir"), QStringLiteral("&Rétablir"), nullptr),
            &QAction::triggered, richText_, &QTextEdit::redo);
    edition->addSeparator();
    connect(CreerAction(edition, QStringLiteral("ActionCouper"), QStringLiteral("Co&uper"), nullptr),
            &QAction::triggered, richText_, &QTextEdit::cut);
    connect(CreerAction(edition, QStringLiteral("ActionCopier"), QStringLiteral("&Copier"), nullptr),
            &QAction::triggered, richText_, &QTextEdit::copy);
    connect(CreerAction(edition, QStringLiteral("ActionColler"), QStringLiteral("C&oller"), nullptr),
            &QAction::triggered, richText_, &QTextEdit::paste);
    connect(CreerAction(edition, QStringLiteral("ActionToutSelectionner"),
                        QStringLiteral("&Tout sélectionner"), nullptr),
            &QAction::triggered, richText_, &QTextEdit::selectAll);
    edition->addSeparator();
    CreerAction(edition, QStringLiteral("ActionRechercher"), QStringLiteral("&Rechercher..."),
                &F::CmdRechercher);
    CreerAction(edition, QStringLiteral("ActionRemplacer"), QStringLiteral("R&emplacer..."),
                &F::CmdRemplacer);

    QMenu* insertion = sousMenu(nullptr, QStringLiteral("MenuInsertion"), QStringLiteral("&Insertion"));
    CreerAction(insertion, QStringLiteral("ActionSautPage"), QStringLiteral("&Saut de page"),
                &F::CmdSautPage);
    CreerAction(insertion, QStringLiteral("ActionImage"), QStringLiteral("Image"), &F::CmdImage);
    CreerAction(insertion, QStringLiteral("ActionDate"), QStringLiteral("&Date"), &F::CmdDate);
    CreerAction(insertion, QStringLiteral("ActionHeure"), QStringLiteral("&Heure"), &F::CmdHeure);
    CreerAction(insertion, QStringLiteral("ActionNumeroPage"), QStringLiteral("Numéro de page"),
                &F::CmdNumeroPage);
    CreerAction(insertion, QStringLiteral("ActionNombrePages"), QStringLiteral("Nombre de pages"),
                &F::CmdNombrePages);
    CreerAction(insertion, QStringLiteral("ActionCaracteresSpeciaux"), QStringLiteral("Caractères s&péciaux"),
                nullptr);
    // Has no menu, so it is reached through its tool-bar code only.
    CreerAction(nullptr, QStringLiteral("ActionSymbole"), QStringLiteral("Symbole..."), &F::CmdSymbole);

    QMenu* format = sousMenu(nullptr, QStringLiteral("MenuFormat"), QStringLiteral("Forma&t"));
    CreerAction(format, QStringLiteral("ActionPolice"), QStringLiteral("P&olice..."), &F::CmdPolice);
    CreerAction(format, QStringLiteral("ActionParagraphe"), QStringLiteral("Pa&ragraphe..."),
                &F::CmdParagraphe);
    CreerAction(format, QStringLiteral("ActionPuces"), QStringLiteral("P&uces et numéros..."), &F::CmdPuces);
    CreerAction(format, QStringLiteral("ActionBordures"), QStringLiteral("Bor&dures et trames..."),
                &F::CmdBordures);
    CreerAction(format, QStringLiteral("ActionTabulations"), QStringLiteral("&Tabulations..."),
                &F::CmdTabulations);
    // Tool-bar formatting commands.
    auto cochable = [this](const QString& nom, const QString& libelle, void (F::*cmd)()) {
        QAction* a = CreerAction(nullptr, nom, libelle, cmd);
        a->setCheckable(true);
        return a;
    };
    cochable(QStringLiteral("ActionGras"), QStringLiteral("Gras"), &F::CmdGras);
    cochable(QStringLiteral("ActionItalique"), QStringLiteral("Italique"), &F::CmdItalique);
    cochable(QStringLiteral("ActionSouligne"), QStringLiteral("Souligné"), &F::CmdSouligne);
    cochable(QStringLiteral("ActionBarre"), QStringLiteral("Barré"), &F::CmdBarre);
    // AlignAbsolute keeps left meaning left in right-to-left paragraphs, where Qt would otherwise
    // mirror it. Centred and justified text have no side and do not need it.
    connect(cochable(QStringLiteral("ActionAlignerGauche"), QStringLiteral("Aligner à gauche"), nullptr),
            &QAction::triggered, this, [this] { CmdAlignement(Qt::AlignLeft | Qt::AlignAbsolute); });
    connect(cochable(QStringLiteral("ActionCentrer"), QStringLiteral("Centrer"), nullptr),
            &QAction::triggered, this, [this] { CmdAlignement(Qt::AlignHCenter); });
    connect(cochable(QStringLiteral("ActionAlignerDroite"), QStringLiteral("Aligner à droite"), nullptr),
            &QAction::triggered, this, [this] { CmdAlignement(Qt::AlignRight | Qt::AlignAbsolute); });
    connect(cochable(QStringLiteral("ActionJustifier"), QStringLiteral("Justifier"), nullptr),
            &QAction::triggered, this, [this] { CmdAlignement(Qt::AlignJustify); });
    CreerAction(nullptr, QStringLiteral("ActionCouleurTexte"), QStringLiteral("Couleur du texte"),
                &F::CmdCouleurTexte);
    CreerAction(nullptr, QStringLiteral("ActionSurlignage"), QStringLiteral("Surlignage"), &F::CmdSurlignage);
    connect(CreerAction(nullptr, QStringLiteral("ActionListePuces"), QStringLiteral("Puces"), nullptr),
            &QAction::triggered, this, [this] { CmdListe(false); });
    connect(CreerAction(nullptr, QStringLiteral("ActionListeNumeros"), QStringLiteral("Numéros"), nullptr),
            &QAction::triggered, this, [this] { CmdListe(true); });
    connect(CreerAction(nullptr, QStringLiteral("ActionDiminuerRetrait"),
                        QStringLiteral("Diminuer le retrait"), nullptr),
            &QAction::triggered, this, [this] { CmdRetrait(-1); });
    connect(CreerAction(nullptr, QStringLiteral("ActionAugmenterRetrait"),
                        QStringLiteral("Augmenter le retrait"), nullptr),
            &QAction::triggered, this, [this] { CmdRetrait(1); });
    connect(cochable(QStringLiteral("ActionExposant"), QStringLiteral("Exposant"), nullptr),
            &QAction::triggered, this, [this] { CmdExposant(true); });
    connect(cochable(QStringLiteral("ActionIndice"), QStringLiteral("Indice"), nullptr), &QAction::triggered,
            this, [this] { CmdExposant(false); });

    QMenu* tableau = sousMenu(nullptr, QStringLiteral("MenuTableau"), QStringLiteral("T&ableau"));
    QMenu* inserer = sousMenu(tableau, QStringLiteral("MenuTableauInserer"), QStringLiteral("&Insérer"));
    CreerAction(inserer, QStringLiteral("ActionInsererTableau"), QStringLiteral("&Tableau..."),
                &F::CmdInsererTableau);
    CreerAction(inserer, QStringLiteral("ActionInsererColonne"), QStringLiteral("&Colonne"),
                &F::CmdInsererColonne);
    CreerAction(inserer, QStringLiteral("ActionInsererLigne"), QStringLiteral("&Ligne"), &F::CmdInsererLigne);
    QMenu* supprimer =
        sousMenu(tableau, QStringLiteral("MenuTableauSupprimer"), QStringLiteral("&Supprimer"));
    CreerAction(supprimer, QStringLiteral("ActionSupprimerTableau"), QStringLiteral("&Tableau"),
                &F::CmdSupprimerTableau);
    CreerAction(supprimer, QStringLiteral("ActionSupprimerColonne"), QStringLiteral("&Colonne"),
                &F::CmdSupprimerColonne);
    CreerAction(supprimer, QStringLiteral("ActionSupprimerLigne"), QStringLiteral("&Ligne"),
                &F::CmdSupprimerLigne);
    QMenu* selectionner =
        sousMenu(tableau, QStringLiteral("MenuTableauSelectionner"), QStringLiteral("Sélecti&onner"));
    CreerAction(selectionner, QStringLiteral("ActionSelectionnerTableau"), QStringLiteral("&Tableau"),
                &F::CmdSelectionnerTableau);
    CreerAction(selectionner, QStringLiteral("ActionSelectionnerColonne"), QStringLiteral("&Colonne"),
                &F::CmdSelectionnerColonne);
    CreerAction(selectionner, QStringLiteral("ActionSelectionnerLigne"), QStringLiteral("&Ligne"),
                &F::CmdSelectionnerLigne);
    tableau->addSeparator();
    CreerAction(tableau, QStringLiteral("ActionFusionnerCellules"), QStringLiteral("&Fusionner les cellules"),
                &F::CmdFusionnerCellules);
    CreerAction(tableau, QStringLiteral("ActionScinderCellules"), QStringLiteral("Sc&inder les cellules"),
                &F::CmdScinderCellules);
    tableau->addSeparator();
    CreerAction(tableau, QStringLiteral("ActionLargeurColonne"), QStringLiteral("L&argeur de colonne..."),
                &F::CmdLargeurColonne);
    CreerAction(tableau, QStringLiteral("ActionHauteurLigne"), QStringLiteral("&Hauteur de ligne(s)..."),
                &F::CmdHauteurLigne);
    CreerAction(tableau, QStringLiteral("ActionFractionnerTableau"),
                QStringLiteral("F&ractionner le tableau"), &F::CmdFractionnerTableau);

    QMenu* signets = sousMenu(nullptr, QStringLiteral("MenuSignets"), QStringLiteral("Si&gnets"));
    CreerAction(signets, QStringLiteral("ActionCreerSignet"), QStringLiteral("&Créer le signet"),
                &F::CmdCreerSignet);
    CreerAction(signets, QStringLiteral("ActionAfficherSignets"), QStringLiteral("&Afficher les signets"),
                &F::CmdAfficherSignets)
        ->setCheckable(true);
    CreerAction(signets, QStringLiteral("ActionGestionSignets"), QStringLiteral("&Gestion des signets..."),
                &F::CmdGestionSignets);

    QMenu* options = sousMenu(nullptr, QStringLiteral("MenuOptions"), QStringLiteral("O&ptions"));
    CreerAction(options, QStringLiteral("ActionUniteCm"), QStringLiteral("Unité : &centimètres"), nullptr);
    CreerAction(options, QStringLiteral("ActionUnitePouces"), QStringLiteral("Unité : &pouces"), nullptr);
    CreerAction(options, QStringLiteral("ActionOptionsEnregistrement"),
                QStringLiteral("Options d'en&registrement..."), nullptr);
    CreerAction(options, QStringLiteral("ActionRetoursChariots"),
                QStringLiteral("Afficher les &retours chariots"), &F::CmdRetoursChariots)
        ->setCheckable(true);
    CreerAction(options, QStringLiteral("ActionTabulationsVisibles"),
                QStringLiteral("Afficher les ta&bulations"), &F::CmdTabulationsVisibles)
        ->setCheckable(true);

    menuOutils_ = sousMenu(nullptr, QStringLiteral("MenuOutils"), QStringLiteral("Outils"));

    QMenu* aide = sousMenu(nullptr, QStringLiteral("MenuAide"), QStringLiteral("&?"));
    CreerAction(aide, QStringLiteral("ActionRubriqueAide"), QStringLiteral("Rubrique d'aide"), nullptr);
    CreerAction(aide, QStringLiteral("ActionAPropos"), QStringLiteral("A propos"), &F::CmdAPropos);

    // The context menu: its own items, twins of the menu's.
    popup_ = new QMenu(this);
    popup_->setObjectName(QStringLiteral("PopupMenu"));
    // A twin has its own visibility and enabled state, so the context menu can hide an entry that
    // the main menu only greys. The click is passed on to the original, which keeps a single
    // command path. The label is copied once, here, and the original must already be in the map.
    auto jumeau = [this](const QString& nom, const QString& original) {
        QAction* o = actions_.value(original);
        auto* a = new QAction(o->text(), this);
        a->setObjectName(nom);
        connect(a, &QAction::triggered, o, &QAction::trigger);
        popup_->addAction(a);
        actions_.insert(nom, a);
    };
    jumeau(QStringLiteral("PopupCouper"), QStringLiteral("ActionCouper"));
    jumeau(QStringLiteral("PopupCopier"), QStringLiteral("ActionCopier"));
    jumeau(QStringLiteral("PopupColler"), QStringLiteral("ActionColler"));
    popup_->addSeparator();
    jumeau(QStringLiteral("PopupInsererLigne"), QStringLiteral("ActionInsererLigne"));
    jumeau(QStringLiteral("PopupInsererColonne"), QStringLiteral("ActionInsererColonne"));
    jumeau(QStringLiteral("PopupSupprimerLigne"), QStringLiteral("ActionSupprimerLigne"));
    jumeau(QStringLiteral("PopupSupprimerColonne"), QStringLiteral("ActionSupprimerColonne"));
    jumeau(QStringLiteral("PopupFusionnerCellules"), QStringLiteral("ActionFusionnerCellules"));
    jumeau(QStringLiteral("PopupLargeurColonne"), QStringLiteral("ActionLargeurColonne"));
    jumeau(QStringLiteral("PopupHauteurLigne"), QStringLiteral("ActionHauteurLigne"));
    jumeau(QStringLiteral("PopupFractionnerTableau"), QStringLiteral("ActionFractionnerTableau"));
    popup_->addSeparator();
    jumeau(QStringLiteral("PopupCreerSignet"), QStringLiteral("ActionCreerSignet"));
}

// Rebuilds a bar from its configuration, in the order given there; "|" makes a separator. An
// element that matches no code, or whose action is not in the map, is passed over without an
// error.
void TFormEditeurRTFEtendu::ConstruireBarre(QToolBar* Barre, const QString& Configuration) {
    Barre->clear();
    for (const QString& element : ElementsConfiguration(Configuration)) {
        if (element == QLatin1String("|")) {
            Barre->addSeparator();
            continue;
        }
        for (const TCodeBarre& code : CodesBarre) {
            if (element != QLatin1String(code.Code))
                continue;
            const QString nom = QString::fromLatin1(code.Element);
            // Each combo box is a single widget of the window, not a new one per bar. addWidget()
            // returns the action that stands for it in the bar, and it is this action that
            // receives the name.
            if (nom == QLatin1String("Zoom"))
                Barre->addWidget(comboZoom_)->setObjectName(QStringLiteral("BarreZoom"));
            else if (nom == QLatin1String("Police"))
                Barre->addWidget(comboPolice_)->setObjectName(QStringLiteral("BarrePolice"));
            else if (nom == QLatin1String("Taille"))
                Barre->addWidget(comboTaille_)->setObjectName(QStringLiteral("BarreTaille"));
            else if (QAction* a = actions_.value(nom)) {
                // The icon list is empty until the first showing and may be shorter than the table
                // expects. An index beyond its end leaves the action without a new icon, so the
                // button falls back on its label.
                if (code.Icone >= 0 && code.Icone < icones_.size())
                    a->setIcon(QIcon(icones_[code.Icone]));
                Barre->addAction(a);
            }
            break;
        }
    }
    // A bar left without elements is hidden, so that it takes no empty strip above the text.
    Barre->setVisible(!Barre->actions().isEmpty());
}

// ---- Text and file

QString TFormEditeurRTFEtendu::TexteRTF() const {
    // One character per byte written, which makes the length of this string the byte size of the
    // RTF. The whole document is written at each call, so keep the result rather than calling in a
    // loop.
    return QString::fromLatin1(EcrireRTF(*richText_->document()));
}

// Turns the string back into bytes and takes the same path as a file. Title, reference text and
// modified flag are left as they are; showing the window sets the last two.
void TFormEditeurRTFEtendu::SetTexteRTF(const QString& Texte) {
    ChargerOctets(UnicodeVersAnsi(Texte));
}

void TFormEditeurRTFEtendu::ChargerOctets(const QByteArray& Octets) {
    QTextDocument* doc = richText_->document();
    // Content that the RTF reader refuses is shown as plain text, so an ordinary text file opens
    // too.
    if (!LireRTF(Octets, *doc))
        richText_->setPlainText(AnsiVersUnicode(Octets));
    // The new content does not know the current display choice for bookmarks, so the choice is
    // applied again after each load.
    AppliquerAffichageSignets(*doc, afficherSignets_);
}

bool TFormEditeurRTFEtendu::DocModifie() const {
    return richText_->document()->isModified();
}

void TFormEditeurRTFEtendu::SetDocModifie(bool Valeur) {
    richText_->document()->setModified(Valeur);
}

bool TFormEditeurRTFEtendu::EstVide() const {
    return richText_->document()->isEmpty();
}

// An empty name brings up the file dialog, through OuvrirFichier().
void TFormEditeurRTFEtendu::SetDocument(const QString& Nom) {
    FDocument = Nom;
    OuvrirFichier(Nom);
}

void TFormEditeurRTFEtendu::OuvrirFichier(const QString& Nom) {
    // Asked before the file is chosen, while the current text is still there to be saved. The
    // other modes replace the text without a question.
    if (FModeUtilisation == tmuPlusieurFichier)
        QuestionEnregistrer();
    QString fichier = Nom;
    if (fichier.isEmpty()) {
        fichier =
            QFileDialog::getOpenFileName(this, QStringLiteral("Ouvrir"), QString(),
                                         QStringLiteral("Texte formaté (*.rtf);;Tous les fichiers (*)"));
        // A cancelled dialog leaves text, title and reference untouched.
        if (fichier.isEmpty())
            return;
    }
    QFile f(fichier);
    if (!f.open(QIODevice::ReadOnly))
        throw EInOutError(QStringLiteral("Impossible d'ouvrir le fichier \"%1\" !").arg(fichier));
    // Cleared only once the file is open: when opening fails, the exception leaves with the
    // current text still in place.
    richText_->clear();
    ChargerOctets(f.readAll());
    dernierFichier_ = fichier;
    setWindowTitle(Titre + fichier);
    // The reference is the text as this editor writes it, not the bytes of the file. Another
    // program may write the same document differently, and comparing with its bytes would report a
    // change where the user made none.
    TexteOrigine = TexteRTF();
    SetDocModifie(false);
    // Puts the cursor at the top, which also brings the start of the text into view.
    QTextCursor c(richText_->document());
    c.movePosition(QTextCursor::Start);
    richText_->setTextCursor(c);
}

// Returns false only when the user cancels the choice of a name; a failed write throws instead. An
// empty name asks for one, starting from the last file used.
bool TFormEditeurRTFEtendu::Enregistrer(const QString& Nom) {
    QString fichier = Nom;
    if (fichier.isEmpty()) {
        fichier = QFileDialog::getSaveFileName(this, QStringLiteral("Enregistrer sous"), dernierFichier_,
                                               QStringLiteral("Texte formaté (*.rtf)"));
        if (fichier.isEmpty())
            return false;
    }
    // QSaveFile writes to a temporary file and takes the place of the target only at commit(). A
    // disk that fills up halfway therefore leaves the earlier file as it was.
    QSaveFile f(fichier);
    if (!f.open(QIODevice::WriteOnly) || f.write(EcrireRTF(*richText_->document())) < 0 || !f.commit())
        throw EInOutError(QStringLiteral("Impossible d'enregistrer le fichier \"%1\" !").arg(fichier));
    // Reached only after a successful commit, so a failed save still counts as unsaved changes.
    dernierFichier_ = fichier;
    setWindowTitle(Titre + fichier);
    TexteOrigine = TexteRTF();
    SetDocModifie(false);
    return true;
}

// Compares the written text with the reference instead of relying on the modified flag: a change
// typed and then undone asks nothing. The modes without a file of their own never ask. A failed
// save throws to the caller, which has to stop what it was about to do.
void TFormEditeurRTFEtendu::QuestionEnregistrer() {
    if (FModeUtilisation != tmuUnFichier && FModeUtilisation != tmuPlusieurFichier)
        return;
    // Before the first showing there is no original text: an empty document is not modified.
    if (TexteRTF() == TexteOrigine || (TexteOrigine.isEmpty() && EstVide()))
        return;
    if (_MessageDlg(QStringLiteral("Voulez-vous enregistrer les modifications ?"), mtConfirmation, mbYesNo) ==
        mrYes)
        Enregistrer(dernierFichier_);
    else
        SetDocModifie(false);
}

void TFormEditeurRTFEtendu::CmdOuvrir() {
    OuvrirFichier(QString());
}
void TFormEditeurRTFEtendu::CmdEnregistrer() {
    Enregistrer(dernierFichier_);
}
void TFormEditeurRTFEtendu::CmdEnregistrerSous() {
    Enregistrer(QString());
}

void TFormEditeurRTFEtendu::OuvrirRecent(int Index) {
    // An index outside 0 to 3 or an empty slot does nothing; it must not reach OuvrirFichier(),
    // where an empty name would open the file dialog.
    if (Index >= 0 && Index < 4 && !TabFichier[Index].isEmpty())
        OuvrirFichier(TabFichier[Index]);
}

void TFormEditeurRTFEtendu::LireFichiersRecents() {
    for (int i = 0; i < 4; ++i) {
        // Slots 0 to 3 are read from the values "Fichier1" to "Fichier4".
        TabFichier[i] = LireRegistreIni(HKEY_CURRENT_USER, CleRegistre + QStringLiteral("\\FichierRecent"),
                                        QStringLiteral("Fichier%1").arg(i + 1));
        QAction* a = actions_.value(QStringLiteral("ActionFichierRecent%1").arg(i + 1));
        // The digit becomes the keyboard shortcut: slot 0 holding notes.rtf is shown as "1
        // notes.rtf" and opens with the key 1.
        a->setText(QStringLiteral("&%1 %2").arg(i + 1).arg(TabFichier[i]));
        // Recent files open only where files are opened.
        a->setVisible(!TabFichier[i].isEmpty() && FModeUtilisation == tmuPlusieurFichier);
    }
}

// ---- Showing, modes and closing

void TFormEditeurRTFEtendu::showEvent(QShowEvent* e) {
    TFicheBDD::showEvent(e);
    // Spontaneous events come from the window system, for instance when a minimised window is
    // restored. Going on would take the edited text as the new reference, and the changes would no
    // longer be offered for saving.
    if (e->spontaneous())
        return;
    // The same window can be shown again after closing, and must then ask its closing questions
    // again.
    fermetureAcceptee_ = false;
    if (icones_.isEmpty())
        ZuvUtilsStyle::ChargerSVGWPList(icones_);
    SetDocModifie(false);
    // Whatever was loaded before the showing becomes the reference, so only edits made from here
    // on count as changes.
    TexteOrigine = TexteRTF();
    SetZoom(100);
    AppliquerLargeurPage();
    // Must come before the next two steps: it shows actions wholesale, and they then hide the
    // tools menu when it has no entry and the recent slots that are empty or of no use in this
    // mode.
    AppliquerMode();
    menuOutils_->menuAction()->setVisible(!menuOutils_->actions().isEmpty());
    LireFichiersRecents();
    AfficherZoom();
}

void TFormEditeurRTFEtendu::AppliquerMode() {
    // Starts again from everything visible, so nothing hidden by an earlier mode lingers when the
    // mode changes between two showings.
    for (QAction* a : actions_)
        a->setVisible(true);
    richText_->setReadOnly(false);
    for (const char* nom : {"ActionUniteCm", "ActionUnitePouces", "ActionOptionsEnregistrement"})
        actions_.value(QString::fromLatin1(nom))->setVisible(false);
    auto montrer = [this](std::initializer_list<const char*> noms, bool visible) {
        for (const char* nom : noms)
            actions_.value(QString::fromLatin1(nom))->setVisible(visible);
    };
    switch (FModeUtilisation) {
    case tmuVisuSeul:
        setWindowTitle(Titre + QStringLiteral("Document non modifiable."));
        // Read-only mode works the other way round: everything is hidden, then a short list comes
        // back. An action added later is thus hidden here by default. "MenuFichier" has to be in
        // the list, or its entries could not be reached.
        for (QAction* a : actions_)
            a->setVisible(false);
        richText_->setReadOnly(true);
        montrer({"MenuFichier", "ActionImprimer", "ActionApercu", "ActionQuitter", "PopupCopier"}, true);
        break;
    case tmuSansFichier:
        montrer({"ActionNouveau", "ActionOuvrir", "ActionEnregistrer", "ActionEnregistrerSous"}, false);
        break;
    case tmuUnFichier:
        montrer({"ActionNouveau", "ActionOuvrir", "ActionEnregistrerSous"}, false);
        montrer({"ActionEnregistrer"}, true);
        break;
    case tmuPlusieurFichier:
        montrer({"ActionNouveau", "ActionOuvrir", "ActionEnregistrer", "ActionEnregistrerSous"}, true);
        break;
    }
    // Menus and bars share the same actions, so one hidden above is hidden in its bar too.
    ConstruireBarre(barre1_, ConfigurationBarreOutils1(FModeUtilisation));
    ConstruireBarre(barre2_, ConfigurationBarreOutils2(FModeUtilisation));
    // Comes last because the loop above also changed the context menu entries, whose visibility
    // depends on the cursor and the selection.
    GererMenu();
}

bool TFormEditeurRTFEtendu::FermetureAutorisee() {
    // Kept in a member because Fermer() reads it afterwards. The size measured is that of the RTF,
    // so a short text with a large picture can exceed the limit.
    FTexteRTFCorrecte = TexteRTF().size() <= TailleRTFMaximale;
    if (FTexteRTFCorrecte)
        return true;
    return _MessageDlg(
               QStringLiteral(
                   "Le texte saisi dépasse la taille maximale autorisée !\r\nImpossible d'enregistrer les "
                   "données.\r\n\r\nVoulez-vous fermer la fenêtre sans enregistrer ?"),
               mtConfirmation, mbYesNo, 0, mrNo) == mrYes;
}

// Closing work, run after FermetureAutorisee() has set the flag. A text that is too long leaves at
// once: the user has agreed to close without saving, so there is no callback and no save question.
void TFormEditeurRTFEtendu::Fermer() {
    if (!FTexteRTFCorrecte)
        return;
    // Runs before the comparison with the reference, so a change that the callback makes to the
    // text is also offered for saving.
    if (SurFermetureFenetre)
        SurFermetureFenetre(this);
    QuestionEnregistrer();
    // Removes the entries whose tool is not persistent, and those without a tool. actions()
    // returns a copy of the list, so deleting an entry inside the loop does not disturb the
    // iteration.
    if (SupprimerMenuOutils)
        for (QAction* a : menuOutils_->actions())
            if (auto* item = qobject_cast<TMenuItemEditeurRTF*>(a);
                item && !(item->Outil() && item->Outil()->Persistant()))
                delete item;
}

// Accepting and rejecting a dialog both end here, which makes it the one place for the closing
// checks. Returning before the base call keeps the window open, and so does an EAbort, without a
// message.
void TFormEditeurRTFEtendu::done(int Resultat) {
    if (!fermetureAcceptee_) {
        if (!FermetureAutorisee())
            return;
        try {
            Fermer();
        } catch (const EAbort&) {
            return;
        } catch (const std::exception& e) {
            // A failed save keeps the window open: nothing is lost.
            _MessageDlg(MessageException(e), mtError, mbOK);
            return;
        }
        // Set only when each step has succeeded; a second call before the next showing then closes
        // without asking twice.
        fermetureAcceptee_ = true;
    }
    TFicheBDD::done(Resultat);
}

// Runs a command and stops its exceptions here. EAbort is a silent cancel, and its handler stands
// first so that the general one does not show it as an error. Other exceptions derived from
// std::exception are shown in a message and the window stays usable.
void TFormEditeurRTFEtendu::Executer(const std::function<void()>& Commande) {
    try {
        Commande();
    } catch (const EAbort&) {
    } catch (const std::exception& e) {
        _MessageDlg(MessageException(e), mtError, mbOK);
    }
}

// ---- Tools

void TFormEditeurRTFEtendu::AjouterOutil(TOutilsEditeurRTF* Outil) {
    if (!Outil)
        return;
    // A tool already in the menu is not added twice, so callers may register it again at each
    // opening.
    for (QAction* a : menuOutils_->actions())
        if (auto* item = qobject_cast<TMenuItemEditeurRTF*>(a); item && item->Outil() == Outil)
            return;
    // The menu owns the entry. The tool is not owned here: it must live as long as its entry,
    // since the click reads it from there.
    auto* item = new TMenuItemEditeurRTF(Outil, menuOutils_);
    connect(item, &QAction::triggered, this,
            [this, item] { Executer([this, item] { item->Outil()->Executer(this); }); });
    menuOutils_->addAction(item);
    // Before the showing there is nothing to do, as showEvent() decides from the number of
    // entries.
    if (isVisible())
        menuOutils_->menuAction()->setVisible(true);
}

// A null argument removes the entries of every tool, another value only those of that tool. The
// entries are deleted, the tools themselves are not.
void TFormEditeurRTFEtendu::SupprimerOutil(TOutilsEditeurRTF* Outil) {
    if (!menuOutils_)
        return;
    for (QAction* a : menuOutils_->actions())
        if (auto* item = qobject_cast<TMenuItemEditeurRTF*>(a); item && (!Outil || item->Outil() == Outil))
            delete item;
}

// ---- Menus and zoom

void TFormEditeurRTFEtendu::GererMenu() {
    // Sets the states that depend on selection, clipboard and table. It runs at each cursor or
    // selection change, so it must stay quick and must not move the cursor, which would call it
    // again.
    const QTextCursor c = richText_->textCursor();
    const bool selection = c.hasSelection();
    const bool visu = FModeUtilisation == tmuVisuSeul;
    // Cutting needs a selection and a writable text, copying only the selection, which is why
    // copying still works in read-only mode.
    actions_.value(QStringLiteral("ActionCouper"))->setEnabled(selection && !richText_->isReadOnly());
    actions_.value(QStringLiteral("ActionCopier"))->setEnabled(selection);
    actions_.value(QStringLiteral("PopupCouper"))->setEnabled(selection && !richText_->isReadOnly());
    actions_.value(QStringLiteral("PopupCopier"))->setEnabled(selection);
    const QMimeData* presse = QGuiApplication::clipboard()->mimeData();
    // The clipboard may offer no data object at all, hence the null test. RTF is tested by its own
    // type, as a program may offer it without plain text.
    const bool collable = presse && (presse->hasText() || presse->hasImage() || presse->hasHtml() ||
                                     presse->hasFormat(QStringLiteral("text/rtf")));
    actions_.value(QStringLiteral("ActionColler"))->setEnabled(collable && !richText_->isReadOnly());
    actions_.value(QStringLiteral("PopupColler"))->setEnabled(collable && !richText_->isReadOnly());

    // currentTable() is null outside a table. The main menu greys its table entries there, while
    // the context menu also hides them to stay short.
    const bool tableau = c.currentTable() != nullptr;
    for (const char* nom :
         {"ActionInsererColonne", "ActionInsererLigne", "ActionSupprimerTableau", "ActionSupprimerColonne",
          "ActionSupprimerLigne", "ActionSelectionnerTableau", "ActionSelectionnerColonne",
          "ActionSelectionnerLigne", "ActionFusionnerCellules", "ActionScinderCellules",
          "ActionLargeurColonne", "ActionHauteurLigne", "ActionFractionnerTableau", "ActionBordures"})
        actions_.value(QString::fromLatin1(nom))->setEnabled(tableau);
    for (const char* nom :
         {"PopupInsererLigne", "PopupInsererColonne", "PopupSupprimerLigne", "PopupSupprimerColonne",
          "PopupFusionnerCellules", "PopupLargeurColonne", "PopupHauteurLigne", "PopupFractionnerTableau"}) {
        QAction* a = actions_.value(QString::fromLatin1(nom));
        a->setEnabled(tableau);
        a->setVisible(tableau && !visu);
    }
    // A bookmark is named after the selected text, so a selection of blanks alone is refused just
    // like an empty one.
    const bool nom = !c.selectedText().trimmed().isEmpty();
    actions_.value(QStringLiteral("ActionCreerSignet"))->setEnabled(nom);
    actions_.value(QStringLiteral("PopupCreerSignet"))->setEnabled(nom);
    actions_.value(QStringLiteral("PopupCreerSignet"))->setVisible(nom && !visu);
}

void TFormEditeurRTFEtendu::MettreAJourFormat() {
    // Read before the bookmark properties are removed, and used for the check marks below. The
    // removal is limited to an empty selection, because with a selection setCurrentCharFormat()
    // would change the selected text itself.
    const QTextCharFormat f = richText_->currentCharFormat();
    // Text typed next to a bookmark stays outside it.
    if (!richText_->textCursor().hasSelection() &&
        (f.hasProperty(QTextFormat::AnchorName) || f.hasProperty(ProprieteTexteMasque)))
        richText_->setCurrentCharFormat(FormatHorsSignet(f));
    // setChecked() does not emit triggered(), so showing the state does not run the command again.
    // Weights above bold count as bold too.
    actions_.value(QStringLiteral("ActionGras"))->setChecked(f.fontWeight() >= QFont::Bold);
    actions_.value(QStringLiteral("ActionItalique"))->setChecked(f.fontItalic());
    actions_.value(QStringLiteral("ActionSouligne"))->setChecked(f.fontUnderline());
    actions_.value(QStringLiteral("ActionBarre"))->setChecked(f.fontStrikeOut());
    actions_.value(QStringLiteral("ActionExposant"))
        ->setChecked(f.verticalAlignment() == QTextCharFormat::AlignSuperScript);
    actions_.value(QStringLiteral("ActionIndice"))
        ->setChecked(f.verticalAlignment() == QTextCharFormat::AlignSubScript);
    // The mask drops the vertical part of the alignment, leaving only the flags that the four
    // buttons stand for.
    const Qt::Alignment a = richText_->alignment() & Qt::AlignHorizontal_Mask;
    actions_.value(QStringLiteral("ActionAlignerGauche"))->setChecked(a & Qt::AlignLeft);
    actions_.value(QStringLiteral("ActionCentrer"))->setChecked(a & Qt::AlignHCenter);
    actions_.value(QStringLiteral("ActionAlignerDroite"))->setChecked(a & Qt::AlignRight);
    actions_.value(QStringLiteral("ActionJustifier"))->setChecked(a & Qt::AlignJustify);
    const QStringList familles = f.fontFamilies().toStringList();
    // Without a family or a point size in the format, the boxes keep their last value. Setting the
    // text from code does not emit textActivated, so nothing is written back to the document.
    if (!familles.isEmpty())
        comboPolice_->setCurrentText(familles.first());
    if (f.fontPointSize() > 0)
        comboTaille_->setCurrentText(QString::number(f.fontPointSize()));
}

void TFormEditeurRTFEtendu::SetZoom(int Valeur) {
    // Values outside 1 to 1000 are not brought to the nearest limit but return to 100: 0, -20 and
    // 1200 all give 100%.
    if (Valeur <= 0 || Valeur > 1000)
        Valeur = 100;
    // The filter works with a factor, so 150 becomes 1.5. The cast below holds because the
    // constructor creates this object as a TMasqueTexte and nothing else here replaces it.
    zoom_ = Valeur;
    // The view's scale: only what the screen shows of the text.
    static_cast<TMasqueTexte*>(masque_)->SetEchelle(Valeur / 100.0);
    AfficherZoom();
}

void TFormEditeurRTFEtendu::AfficherZoom() {
    // Only "%1" is a placeholder; the last percent sign is kept, giving "Zoom = 100%".
    statut_->showMessage(QStringLiteral("Zoom = %1%").arg(zoom_));
    comboZoom_->setCurrentText(QString::number(zoom_) + QLatin1Char('%'));
}

void TFormEditeurRTFEtendu::resizeEvent(QResizeEvent* e) {
    TFicheBDD::resizeEvent(e);
    AfficherZoom();
}

// ---- Printing

QMarginsF TFormEditeurRTFEtendu::MargesMm() const {
    // A twip is 1/1440 inch and an inch is 25.4 mm: 1440 twips give 25.4 mm, and 567 give about
    // 10.
    auto mm = [](int twips) { return twips * 25.4 / 1440.0; };
    // QMarginsF takes left, top, right, bottom, so the array must hold the margins in that order.
    return QMarginsF(mm(MargesTwips[0]), mm(MargesTwips[1]), mm(MargesTwips[2]), mm(MargesTwips[3]));
}

// Returns a new document that the caller must delete. It does not belong to the local text edit,
// which is destroyed on return.
QTextDocument* TFormEditeurRTFEtendu::DocumentAImprimer() const {
    // The codes are replaced in a copy: the document keeps them.
    QTextEdit copie;
    copie.setObjectName(QStringLiteral("RichText"));
    // The clone is owned by the local text edit and goes away with it.
    copie.setDocument(richText_->document()->clone(&copie));
    // Turned off in the copy only, so the printed page is the same whether or not the window is
    // showing its bookmarks.
    AppliquerAffichageSignets(*copie.document(), false);
    QTextCursor c(copie.document());
    copie.setTextCursor(c);
    // Without a callback the codes stay in the text as they are.
    if (SurCodeCommentaire)
        RemplacerCodesCommentaire(&copie, SurCodeCommentaire);
    return DocumentSansTexteMasque(*copie.document());
}

void TFormEditeurRTFEtendu::Imprimer() {
    if (_MessageDlg(QStringLiteral("Etes-vous sûr de vouloir imprimer ?"), mtConfirmation, mbOKCancel) !=
        mrOk)
        return;
    // The smart pointer frees the copy even when printing throws.
    std::unique_ptr<QTextDocument> document(DocumentAImprimer());
    ImprimerDocument(*document);
}

// Returns false when the dialog is cancelled, before anything is written to the wrapper, so its
// settings stay as they were.
bool TFormEditeurRTFEtendu::ImprimerDocument(const QTextDocument& Document) {
    // The print dialog over the wrapper's printer: printer, copies and orientation of this job.
    TWPPrinterWrapper& wrapper = WrapperImpression();
    // This printer only carries settings into and out of the dialog; the pages themselves go to
    // the wrapper.
    QPrinter imprimante;
    QString device, driver, port;
    wrapper.GetPrinter(device, driver, port);
    // An empty name keeps the printer that QPrinter chose by default.
    if (!device.isEmpty())
        imprimante.setPrinterName(device);
    // At least one copy, both here and on the way back, in case a count of 0 is reported.
    imprimante.setCopyCount(std::max(1, wrapper.GetCopies()));
    imprimante.setPageOrientation(Paysage ? QPageLayout::Landscape : QPageLayout::Portrait);
    QPrintDialog dialogue(&imprimante, this);
    dialogue.setObjectName(QStringLiteral("DialogueImpression"));
    // The whole text goes to the wrapper's printer: no page range, selection or file here.
    dialogue.setOptions(QAbstractPrintDialog::PrintCollateCopies | QAbstractPrintDialog::PrintShowPageSize);
    if (!ExecuterDialogueImpression(dialogue))
        return false;
    if (!imprimante.printerName().isEmpty())
        wrapper.SetPrinter(imprimante.printerName());
    wrapper.SetCopies(std::max(1, imprimante.copyCount()));
    // The orientation chosen in the dialog goes to the current printer for this job; the page
    // set-up of the document is not changed.
    const bool paysage = imprimante.pageLayout().orientation() == QPageLayout::Landscape;
    ImprimanteCourante().SetOrientation(paysage ? TOrientationImpression::poLandscape
                                                : TOrientationImpression::poPortrait);
    wrapper.SetTitle(windowTitle());
    ImprimerTexteRiche(Document, wrapper, MargesMm());
    return true;
}

// The preview and a print started from it use the same prepared copy, so what is printed is what
// was shown. The copy is declared before the dialog and exec() blocks until it closes, so the
// references captured below stay valid.
void TFormEditeurRTFEtendu::Apercu() {
    std::unique_ptr<QTextDocument> document(DocumentAImprimer());
    TFormApercuRTF apercu(*document, Paysage, MargesMm(), this);
    connect(&apercu, &TFormApercuRTF::ImpressionDemandee, this,
            [&] { Executer([&] { ImprimerDocument(*document); }); });
    apercu.exec();
}

// ---- Bookmarks

void TFormEditeurRTFEtendu::SetAfficherSignets(bool Valeur) {
    afficherSignets_ = Valeur;
    // Keeps the menu mark right when the change comes from code; setChecked() does not emit
    // triggered(), so the command does not call itself.
    actions_.value(QStringLiteral("ActionAfficherSignets"))->setChecked(Valeur);
    AppliquerAffichageSignets(*richText_->document(), Valeur);
}

bool TFormEditeurRTFEtendu::CreerSignetSelection() {
    // textCursor() returns a copy: what is done to it reaches the editor only through
    // setTextCursor() below.
    QTextCursor c = richText_->textCursor();
    const QString nom = NomSignetSelection(c);
    // No usable name means nothing was created; the caller decides what to do next.
    if (nom.isEmpty())
        return false;
    CreerSignet(c, nom, afficherSignets_);
    richText_->setTextCursor(c);
    return true;
}

void TFormEditeurRTFEtendu::CmdCreerSignet() {
    // Without a usable selection, the command opens the bookmark manager instead of failing
    // silently.
    if (!CreerSignetSelection())
        GestionSignets();
}

void TFormEditeurRTFEtendu::CmdAfficherSignets() {
    // Flips the stored state instead of reading the check mark, which Qt has already flipped; both
    // end up with the same value.
    SetAfficherSignets(!afficherSignets_);
}

void TFormEditeurRTFEtendu::GestionSignets() {
    TFormRTFGestionSignet gestion(richText_, afficherSignets_, this);
    gestion.exec();
    // The display choice may have been changed in the dialog. Applying it after closing updates
    // the stored state, the menu mark and the text together.
    SetAfficherSignets(gestion.AfficherSignets());
}
