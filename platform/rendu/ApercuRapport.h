// The preview control of the report engine: a scrolling view of one prepared page of a report,
// drawn at a zoom in percent on a grey background. It follows the report's page-available
// notifications (pages appear while the report is prepared) and tells of clicks on it; the
// windows around it decide what a click or a key does.
#pragma once
#include <QtWidgets/QAbstractScrollArea>

class QuickRep;

class TQRPreview : public QAbstractScrollArea {
    Q_OBJECT
public:
    explicit TQRPreview(QWidget* Parent = nullptr);
    ~TQRPreview() override;

    // Binds the control to a report (null: none) and shows its page 1. From then on the control
    // hears of each page the report makes available; a handler the report had keeps being called
    // first. Binding the report already bound changes nothing but the page shown. A bound report
    // must outlive its binding (bind null before freeing it).
    void SetQuickRep(QuickRep* Rapport);
    QuickRep* Rapport() const { return rapport_; }

    // Pages of the bound report prepared so far.
    int PageCount() const;
    // Page shown, from 1; a number outside 1..PageCount is brought back into it (1 without pages).
    int PageNumber() const { return pageNumber_; }
    void SetPageNumber(int Numero);

    // Zoom in percent (100: the page at its size in screen pixels); at least 1.
    int Zoom() const { return zoom_; }
    void SetZoom(int Pourcent);
    // The zoom at which the page's width fills the visible width.
    void ZoomToWidth();

    // Scrolling by steps of the scroll bars (negative: up or left), to the top and to the bottom.
    void DefilerVertical(int Pas);
    void DefilerHorizontal(int Pas);
    void AllerEnHaut();
    void AllerEnBas();

    // Where the page's corner stands in the visible area, and the page's size at the zoom.
    QRect RectanglePage() const;

signals:
    // A page of the bound report has become available (its number).
    void PageDisponible(int Numero);
    // A mouse button was pressed on the control.
    void ClicSouris(Qt::MouseButton Bouton);

protected:
    void paintEvent(QPaintEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
    void wheelEvent(QWheelEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;

private:
    void pageDisponible(int Numero);
    void ajusterBarres();
    QSize taillePage() const;

    QuickRep* rapport_ = nullptr;
    quint64 liaison_ = 0;
    int pageNumber_ = 1;
    int zoom_ = 100;
};
