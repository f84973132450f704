// Flat tool bar of the rich-text editor, whose grouped check buttons may all be up.
#pragma once
#include <QtWidgets/QToolBar>

class QToolButton;

class TXPToolBar : public QToolBar {
    Q_OBJECT
public:
    explicit TXPToolBar(QWidget* AOwner = nullptr);
    // The tool button pressed last (null before any, or after a click on a drop-down arrow).
    QToolButton* BoutonActif() const { return fActiveButton; }

protected:
    void actionEvent(QActionEvent* e) override;
    bool eventFilter(QObject* o, QEvent* e) override;

private:
    QToolButton* fActiveButton = nullptr;
};
