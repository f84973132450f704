// A small borderless, rounded, always-on-top window showing a text next to a control, with a
// button copying the text to the clipboard and one printing a preview of it. It closes as soon as
// it loses the focus, on any key or on its close icon, and frees itself when closed.
#pragma once
#include "foundation/noyau/U_ImpressionTexte.h"
#include <QtWidgets/QWidget>
#include <functional>

class QLabel;
class QPlainTextEdit;
class TXPBitBtn;

class TFormHintFenetre : public QWidget {
    Q_OBJECT
public:
    using TEvtApercu = std::function<void()>;

    // Placed at the centre of the control (centred on the screen without one), sized from the
    // text; shown (not modal) when Visible.
    TFormHintFenetre(QWidget* Controle, const QString& Texte, bool Visible, const QString& TitreEd,
                     const QString& CadreEd1, const QString& CadreEd2, TEvtApercu EvtApercu = {});

    QLabel* VirtualImageFermer = nullptr;
    QPlainTextEdit* MemoHint = nullptr;
    TXPBitBtn* XPBitBtnApercu = nullptr;
    TXPBitBtn* XPBitBtnCopier = nullptr;
    TTexteAImprimer QRTexteNote; // the printable text: title and frames

    int LeftSave = 0;
    int TopSave = 0;
    TEvtApercu FEvtApercu;

    // Sets the memo's text and shows the window.
    void ETexteInfos(const QString& Texte);
    // Rounded outline, back inside the desktop, memo fitted to the window.
    void Redimensionner();
    void XPBitBtnCopierClick();
    // Hides the window, previews the text (FEvtApercu, or the text-list print hook), then closes.
    void XPBitBtnApercuClick();

    // The window's size for a text measured with these metrics.
    static QSize TailleTexte(const QString& Texte, const QFontMetrics& Mesure);

protected:
    bool event(QEvent* e) override;
    bool eventFilter(QObject* Objet, QEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
    void showEvent(QShowEvent* e) override;
    void paintEvent(QPaintEvent* e) override;

private:
    bool fermerSurDesactivation_ = true;
};

// Creates the window for the control, then places it: Left -2 keeps the default position, -1
// centres it horizontally on the control, any other value is its left; Top likewise with
// heights. Shows it (not modal) and returns it.
TFormHintFenetre* AfficherFenetreInformation(QWidget* Controle, int Left, int Top, const QString& Texte,
                                             const QString& TitreEd = QString(),
                                             const QString& CadreEd1 = QString(),
                                             const QString& CadreEd2 = QString());
// The window at its default position.
TFormHintFenetre* AfficherFenetreInformation(QWidget* Controle, const QString& Texte,
                                             const QString& TitreEd = QString(),
                                             const QString& CadreEd1 = QString(),
                                             const QString& CadreEd2 = QString());
