// Large menu buttons of the ribbon, bound to actions, and the actions and image lists they use.
#pragma once
#include <QtCore/QList>
#include <QtCore/QMargins>
#include <QtCore/QPointer>
#include <QtCore/QSize>
#include <QtGui/QAction>
#include <QtGui/QIcon>
#include <QtGui/QPalette>
#include <QtWidgets/QToolButton>
#include <functional>

#include <QtWidgets/QMenu>
struct TStyleTheme;

// The font of the ribbon and its buttons.
QFont PoliceMenu();

// An action of the ribbon. CodeFonction and the two visibility flags are kept for the application
// that builds the ribbon; nothing in the library reads them.
class TActionZuvBouton : public QAction {
    Q_OBJECT
public:
    explicit TActionZuvBouton(QObject* AOwner = nullptr);
    QString CodeFonction;
    bool VisibleDossierFerme = true; // visible when no dossier is open
    bool VisibleDSTW = true;
    int ImageIndex = -1; // place of the action's picture in the manager's image lists
};

// A list of pictures of one size.
struct TZuvListeImages {
    QSize Taille{16, 16};
    QList<QIcon> Icones;
    // The picture at Index, a null icon out of range.
    QIcon Icone(int Index) const;
};

// Holder of the ribbon's actions (its child actions) with their small and large pictures.
class TZuvActionManager : public QObject {
    Q_OBJECT
public:
    explicit TZuvActionManager(QObject* AOwner = nullptr) : QObject(AOwner) {}
    TZuvListeImages Images;      // small pictures
    TZuvListeImages LargeImages; // large pictures
    // The child action of that name (ignoring case), or null.
    QAction* TrouverAction(const QString& Nom) const;
};

// The "_MENU" style: the style named after the active one followed by "_MENU", else the active
// style; null when no style is active.
const TStyleTheme* StyleMenu();
// Its palette (the application's palette without an active style).
QPalette PaletteMenu();

enum TButtonStyle { bsPushButton, bsCommandLink, bsSplitButton };
enum TImageAlignment { iaLeft, iaRight, iaTop, iaBottom, iaCenter };

// The ribbon's button: painted with the "_MENU" style's button colours, picture placed by
// ImageAlignment and ImageMargins, word-wrapped caption. A split button pops its DropDownMenu
// under itself after a click.
class TZuvMenuBouton : public QToolButton {
    Q_OBJECT
public:
    explicit TZuvMenuBouton(QWidget* AOwner = nullptr);

    // Clock of the re-press guard, in milliseconds (a monotonic clock unless replaced).
    static qint64 Ticks();
    // Replaces the clock (an empty function restores the monotonic one).
    static void DefinirHorloge(std::function<qint64()> Horloge);

    qint64 TickOuvertureMenu = 0; // when DropDownMenu was last opened, 0 before
    QPointer<QMenu> DropDownMenu; // cleared when the menu goes away
    TButtonStyle Style = bsPushButton;
    TImageAlignment ImageAlignment = iaLeft;
    QMargins ImageMargins;
    bool WordWrap = false;
    QString CommandLinkHint;

    // True when the nearest ribbon among its parents has the acrylic look.
    bool Acrylic() const;
    // Where the picture and the caption go in the button.
    QRect RectImage() const;
    QRect RectTexte() const;
    // The button's size with room for the picture margins.
    QSize sizeHint() const override;

protected:
    void mousePressEvent(QMouseEvent* e) override;
    void paintEvent(QPaintEvent* e) override;

private:
    void apresClic();
    QRect zoneContenu() const;
};
