// The ribbon: a tab widget whose pages hold titled groups of large action buttons, collapsible to
// its tab row and scrollable when its buttons do not fit.
#pragma once
#include <QtCore/QPoint>
#include <QtWidgets/QTabWidget>
#include <QtWidgets/QWidget>

class QAction;
class QBoxLayout;
class QLabel;
class QMimeData;
class QPainter;
class TZuvActionManager;
class TZuvMenuBouton;

// A group of the ribbon: its children stacked in a row or a column, its title drawn in the bottom
// 16 pixels. Actions dragged from an action list or manager become buttons when dropped.
class TZuvMenuConteneur : public QWidget {
    Q_OBJECT
public:
    TZuvActionManager* ActionManager = nullptr;
    QString Titre() const { return titre_; }
    // A non-empty title reserves 16 pixels at the bottom.
    void SetTitre(const QString& Valeur);
    bool EstVertical() const { return vertical_; }
    // Adds a child at the right end (row) or the bottom (column).
    void Inserer(QWidget* Enfant);
    int MargeBas() const;

protected:
    TZuvMenuConteneur(QWidget* AOwner, bool Vertical, bool AutoTaille);
    bool event(QEvent* e) override;
    void paintEvent(QPaintEvent* e) override;
    void dragEnterEvent(QDragEnterEvent* e) override;
    void dragMoveEvent(QDragMoveEvent* e) override;
    void dropEvent(QDropEvent* e) override;

private:
    void ajusterLargeur();
    QBoxLayout* pile_;
    QString titre_;
    bool vertical_;
    bool autoTaille_;
};

class TZuvMenuConteneurHorizontal : public TZuvMenuConteneur {
    Q_OBJECT
public:
    // Auto-sized to its children's width.
    explicit TZuvMenuConteneurHorizontal(QWidget* AOwner = nullptr);
    // Sized by its parent (the container of a ribbon page).
    TZuvMenuConteneurHorizontal(QWidget* AOwner, TZuvActionManager* ActionM);
};

class TZuvMenuConteneurVertical : public TZuvMenuConteneur {
    Q_OBJECT
public:
    explicit TZuvMenuConteneurVertical(QWidget* AOwner = nullptr);
    TZuvMenuConteneurVertical(QWidget* AOwner, TZuvActionManager* ActionM);
};

// A 5-pixel-wide separator line between groups.
class TZuvMenuSeparateur : public QWidget {
    Q_OBJECT
public:
    explicit TZuvMenuSeparateur(QWidget* AOwner = nullptr);

protected:
    void paintEvent(QPaintEvent* e) override;
};

class TZuvMenuUtil {
public:
    // Nom when no object below AOwner has that name (ignoring case), else Nom followed by the first
    // number 1, 2, 3... that gives a free name.
    static QString ObtenirNom(const QObject* AOwner, const QString& Nom);
    static QString ObtenirNomConteneurH(int Index);
    static QString ObtenirNomConteneurV(const QObject* AOwner);
    static QString ObtenirNomSeparateur(const QObject* AOwner);
    // "ZuvMenuBouton" + the action's name without "ActionZuvBouton" (ignoring case), made free.
    static QString ObtenirNomBouton(const QObject* AOwner, const QString& NomAction);
    // A button for the action at the end of the container: small pictures on the left in a
    // column, large pictures on top in a row.
    static TZuvMenuBouton* CreerBouton(TZuvMenuConteneur* Conteneur, QAction* Act,
                                       TZuvActionManager* ActionM);
    // A line in the "_MENU" style's border colour.
    static void DessinerSeparateur(QPainter& Canvas, const QPoint& TopLeft, const QPoint& BottomRight);

    // Drag formats of actions taken from an action list or an action manager (the action's name).
    static const QString MimeListeActions;
    static const QString MimeGestionnaireActions;
    static QMimeData* DonneesGlisserAction(const QAction* Act, bool DepuisGestionnaire);
};

class TZuvMenuRuban : public QTabWidget {
    Q_OBJECT
public:
    explicit TZuvMenuRuban(QWidget* AOwner = nullptr);

    TZuvActionManager* ActionManager = nullptr;
    bool Acrylic = false;
    // The acrylic look in force: Acrylic on a form with the acrylic look (never on this platform).
    virtual bool LAcrylic() const;

    int HeightOriginal() const { return heightOriginal_; }
    int WidthBtn() const { return widthBtn_; }
    // Name of the collapse/expand icon shown ("Compta\Haut" or "Compta\Bas").
    QString IconeRepli() const { return iconeRepli_; }
    QLabel* VirtualImage() const { return virtualImage_; }
    QWidget* PanelNavig() const { return panelNavig_; }
    // The container of the active page (its first child), or null.
    QWidget* ConteneurPage() const;

    // Collapses to the tab row, or expands back.
    void BasculerRepli();
    // Shows the navigation panel when the buttons do not fit, else fills the page.
    void Disposer();
    void DecalerGauche();
    void DecalerDroite();

protected:
    void resizeEvent(QResizeEvent* e) override;
    void mouseDoubleClickEvent(QMouseEvent* e) override;
    void paintEvent(QPaintEvent* e) override;
    void tabInserted(int index) override;
    bool eventFilter(QObject* o, QEvent* e) override;

private:
    void pageActive(int index);
    void afficherIconeRepli(const QString& Nom);
    void placerIcone();
    QLabel* virtualImage_;
    QLabel* virtualImageDecalGauche_;
    QLabel* virtualImageDecalDroite_;
    QWidget* panelNavig_;
    QString iconeRepli_;
    int heightOriginal_ = 0;
    int widthBtn_ = 0;
};
