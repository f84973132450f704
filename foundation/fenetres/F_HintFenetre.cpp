/*
 * Shows a text in a small frameless, rounded window that stays on top and goes away as soon as the
 * user turns elsewhere. The constructor sizes the window from the text and places it by a control
 * or in the middle of the screen; Redimensionner then shapes it, keeps it on the desktop and fits
 * its children. A key press, a click on the closing image or a loss of activation closes it, which
 * also deletes it. AfficherFenetreInformation builds it hidden, moves it and only then shows it.
 */
#include "foundation/fenetres/F_HintFenetre.h"
#include "foundation/theme/D_Theme.h"
#include "foundation/theme/U_StylesTheme.h"
#include "foundation/theme/mdBUTTONS.h"
#include <QtCore/QScopeGuard>
#include <QtGui/QClipboard>
#include <QtGui/QGuiApplication>
#include <QtGui/QKeyEvent>
#include <QtGui/QPainter>
#include <QtGui/QPainterPath>
#include <QtGui/QScreen>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPlainTextEdit>

namespace {

constexpr TCouleur CouleurFondInformation = 0xC0FFFF;

QPixmap IconeTheme(const QString& Nom, int Taille) {
    return TDataModuleTheme::ObtenirInstance()->SVGIconImageCollection.Bitmap(Nom, Taille, Taille);
}

// Uses the virtual geometry, which spans the screens that form one desktop, so a window may lie on
// a second screen. Without any screen the result is a null rectangle, which Redimensionner tests
// for.
QRect Bureau(const QWidget* Fenetre) {
    const QScreen* ecran = Fenetre->screen() ? Fenetre->screen() : QGuiApplication::primaryScreen();
    return ecran ? ecran->virtualGeometry() : QRect();
}

// Used for both the window mask and the painted border, so that the two follow the same corners.
QPainterPath ContourArrondi(const QRect& Rect) {
    QPainterPath chemin;
    chemin.addRoundedRect(QRectF(Rect), 8, 8);
    return chemin;
}

} // namespace

TFormHintFenetre::TFormHintFenetre(QWidget* Controle, const QString& Texte, bool Visible,
                                   const QString& TitreEd, const QString& CadreEd1, const QString& CadreEd2,
                                   TEvtApercu EvtApercu)
    : QWidget(nullptr, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint) {
    setObjectName(QStringLiteral("FormHintFenetre"));
    // The window must be created with new, and a pointer to it is no longer valid once it has
    // closed and been deleted.
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("Information"));
    QFont police(QStringLiteral("Segoe UI"));
    police.setPixelSize(11);
    setFont(police);
    QPalette p = palette();
    p.setColor(QPalette::Window, CouleurEnQColor(CouleurFondInformation));
    setPalette(p);
    setAutoFillBackground(true);
    resize(542, 136);

    VirtualImageFermer = new QLabel(this);
    VirtualImageFermer->setObjectName(QStringLiteral("VirtualImageFermer"));
    VirtualImageFermer->setGeometry(518, 4, 16, 16);
    VirtualImageFermer->setPixmap(IconeTheme(QStringLiteral("Compta\\Retirer_tout"), 16));
    // A QLabel has no clicked signal, so eventFilter picks up the mouse press.
    VirtualImageFermer->installEventFilter(this);

    MemoHint = new QPlainTextEdit(this);
    MemoHint->setObjectName(QStringLiteral("MemoHint"));
    MemoHint->setGeometry(8, 24, 529, 104);
    MemoHint->setReadOnly(true);
    MemoHint->setFrameShape(QFrame::NoFrame);
    MemoHint->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    MemoHint->setFocusPolicy(Qt::ClickFocus);
    QPalette pm = MemoHint->palette();
    pm.setColor(QPalette::Base, CouleurEnQColor(CouleurFondInformation));
    pm.setColor(QPalette::Text, Qt::blue);
    MemoHint->setPalette(pm);
    MemoHint->installEventFilter(this);

    auto bouton = [this](const char* nom, int x, const QString& icone, const QString& bulle) {
        auto* b = new TXPBitBtn(this);
        b->setObjectName(QLatin1String(nom));
        b->SetImageAuto(false);
        b->setGeometry(x, 4, 20, 20);
        b->SetCustomGlyph(IconeTheme(icone, 20));
        b->setToolTip(bulle);
        // The filter lets a key press close the window even when a button has the focus.
        b->installEventFilter(this);
        return b;
    };
    XPBitBtnApercu =
        bouton("XPBitBtnApercu", 8, QStringLiteral("Commun\\Chercher"), QStringLiteral("Aperçu"));
    XPBitBtnCopier = bouton("XPBitBtnCopier", 28, QStringLiteral("Commun\\Copier"), QStringLiteral("Copier"));
    connect(XPBitBtnApercu, &QPushButton::clicked, this, &TFormHintFenetre::XPBitBtnApercuClick);
    connect(XPBitBtnCopier, &QPushButton::clicked, this, &TFormHintFenetre::XPBitBtnCopierClick);

    if (Controle) {
        const QPoint origine = Controle->mapToGlobal(QPoint(0, 0));
        // The top left corner goes to the centre of the control: a control 100 wide at x = 400
        // gives 450. The point is also kept for paintEvent.
        LeftSave = origine.x() + Controle->width() / 2;
        TopSave = origine.y() + Controle->height() / 2;
        move(LeftSave, TopSave);
    }
    MemoHint->setPlainText(Texte);
    // Measured after setFont, so the metrics are those of the font set above.
    resize(TailleTexte(Texte, fontMetrics()));
    // Centring needs the final width and height, hence its place after the resize.
    if (!Controle) {
        const QRect ecran =
            QGuiApplication::primaryScreen() ? QGuiApplication::primaryScreen()->geometry() : QRect();
        move(ecran.x() + (ecran.width() - width()) / 2, ecran.y() + (ecran.height() - height()) / 2);
    }
    QRTexteNote.Titre = TitreEd;
    QRTexteNote.Encadre1 = CadreEd1;
    QRTexteNote.Encadre2 = CadreEd2;
    if (EvtApercu)
        FEvtApercu = std::move(EvtApercu);
    // Called directly because Qt delays the resize event of a hidden widget until it is shown, and
    // the window may stay hidden here.
    Redimensionner();
    if (Visible)
        show();
}

// Estimates the size without laying the text out. Widths include 48 pixels of margins, so 550
// leaves 502 for text: a line of 100 counts as one row, a line of 1100 as 1100 / 502 + 1 = 3. The
// width runs from 80 to 550 and the height stops at 170; with rows of 14 pixels, 3 rows give 78,
// while 10 rows would give 176 and are cut to 170. An empty text still counts as one row.
QSize TFormHintFenetre::TailleTexte(const QString& Texte, const QFontMetrics& Mesure) {
    int m = 0;
    int n = 0;
    const QStringList lignes =
        QString(Texte).replace(QStringLiteral("\r\n"), QStringLiteral("\n")).split(u'\n');
    for (const QString& ligne : lignes) {
        const int w = Mesure.horizontalAdvance(ligne);
        m = qMax(m, w);
        n += w + 48 <= 550 ? 1 : w / 502 + 1;
    }
    const int largeur = m + 48 > 550 ? 550 : (m < 32 ? 80 : m + 48);
    const int hauteur = qMin(n * Mesure.height() + 36, 170);
    return QSize(largeur, hauteur);
}

// The window keeps its current size; a longer text is reached with the scroll bar.
void TFormHintFenetre::ETexteInfos(const QString& Texte) {
    MemoHint->setPlainText(Texte);
    show();
}

void TFormHintFenetre::Redimensionner() {
    setMask(QRegion(ContourArrondi(rect()).toFillPolygon().toPolygon()));
    const QRect bureau = Bureau(this);
    QPoint position = pos();
    if (!bureau.isNull()) {
        // Pushes the window back from the right edge: on a desktop 1920 wide, a window 200 wide at
        // x = 1800 moves to 1720. The bottom edge works the same way.
        if (position.x() + width() > bureau.x() + bureau.width())
            position.setX(bureau.x() + bureau.width() - width());
        if (position.y() + height() > bureau.y() + bureau.height())
            position.setY(bureau.y() + bureau.height() - height());
    }
    if (position != pos())
        move(position);
    // The memo sits at (8, 24): 16 leaves 8 pixels on each side, and 36 leaves 24 above and 12
    // below, the same 36 that TailleTexte adds.
    MemoHint->resize(width() - 16, height() - 36);
    VirtualImageFermer->move(width() - 24, 4);
}

void TFormHintFenetre::XPBitBtnCopierClick() {
    QGuiApplication::clipboard()->setText(MemoHint->toPlainText());
}

void TFormHintFenetre::XPBitBtnApercuClick() {
    // Hiding the window can deactivate it, and event would then close it before the preview has
    // read its text. The flag prevents that, and the guard restores it and closes the window on
    // every way out, an exception included.
    fermerSurDesactivation_ = false;
    const auto fin = qScopeGuard([this] {
        fermerSurDesactivation_ = true;
        close();
    });
    hide();
    if (FEvtApercu) {
        FEvtApercu();
    } else {
        // Works on a copy, so the stored titles stay without data.
        TTexteAImprimer texte = QRTexteNote;
        texte.Donnees = MemoHint->toPlainText().split(u'\n');
        texte.Apercu = true;
        ImprimerTexte(texte);
    }
}

bool TFormHintFenetre::event(QEvent* e) {
    // Closing only schedules the deletion, so the base handler can still run on this object.
    if (e->type() == QEvent::WindowDeactivate && fermerSurDesactivation_ && isVisible())
        close();
    return QWidget::event(e);
}

bool TFormHintFenetre::eventFilter(QObject* Objet, QEvent* e) {
    // Any key counts, even a modifier alone, and the watched child never receives it.
    if (e->type() == QEvent::KeyPress) {
        close();
        return true;
    }
    if (Objet == VirtualImageFermer && e->type() == QEvent::MouseButtonPress) {
        close();
        return true;
    }
    return QWidget::eventFilter(Objet, e);
}

// Covers keys that reach the window itself; those sent to the filtered children are caught in
// eventFilter.
void TFormHintFenetre::keyPressEvent(QKeyEvent*) {
    close();
}

void TFormHintFenetre::resizeEvent(QResizeEvent* e) {
    QWidget::resizeEvent(e);
    // Redimensionner moves the window and resizes the memo but never resizes the window, so this
    // does not call itself again.
    Redimensionner();
}

// Shown windows take the focus, so that clicking elsewhere deactivates and closes them.
void TFormHintFenetre::showEvent(QShowEvent* e) {
    QWidget::showEvent(e);
    activateWindow();
}

void TFormHintFenetre::paintEvent(QPaintEvent*) {
    if (x() < 0 || y() < 0)
        move(LeftSave, TopSave);
    QPainter peintre(this);
    peintre.setRenderHint(QPainter::Antialiasing);
    peintre.setPen(Qt::black);
    // One pixel less on the right and at the bottom keeps the border inside the window and its
    // mask.
    peintre.drawPath(ContourArrondi(rect().adjusted(0, 0, -1, -1)));
}

// For Left and Top, -1 centres the window on the control, -2 keeps the place chosen by the
// constructor, and other values are screen coordinates. With a control 100 wide at x = 400 and a
// window 300 wide, -1 gives 400 - (300 - 100) / 2 = 300. Without a control, -1 also keeps the
// constructor's place.
TFormHintFenetre* AfficherFenetreInformation(QWidget* Controle, int Left, int Top, const QString& Texte,
                                             const QString& TitreEd, const QString& CadreEd1,
                                             const QString& CadreEd2) {
    auto* fenetre = new TFormHintFenetre(Controle, Texte, false, TitreEd, CadreEd1, CadreEd2);
    QPoint position = fenetre->pos();
    const QPoint origine = Controle ? Controle->mapToGlobal(QPoint(0, 0)) : QPoint();
    if (Left == -1)
        position.setX(Controle ? origine.x() - (fenetre->width() - Controle->width()) / 2 : position.x());
    else if (Left != -2)
        position.setX(Left);
    if (Top == -1)
        position.setY(Controle ? origine.y() - (fenetre->height() - Controle->height()) / 2 : position.y());
    else if (Top != -2)
        position.setY(Top);
    fenetre->move(position);
    // Repeated after the move, since the new place may pass the right or bottom edge of the
    // desktop.
    fenetre->Redimensionner();
    fenetre->show();
    return fenetre;
}

TFormHintFenetre* AfficherFenetreInformation(QWidget* Controle, const QString& Texte, const QString& TitreEd,
                                             const QString& CadreEd1, const QString& CadreEd2) {
    return AfficherFenetreInformation(Controle, -2, -2, Texte, TitreEd, CadreEd1, CadreEd2);
}
