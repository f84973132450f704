// The library's keyboard conventions for a form: F7 and F8 move to the previous and next record of
// a dataset (with Shift: first and last) and to the previous and next node of a tree, and Enter
// may move the focus to the next control like Tab. The component watches the keys of its form and
// of the form's controls before them; the form's own key handlers still run afterwards.
#pragma once
#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <functional>

class QTreeWidget;
class QWidget;
class TMemDataSet;

enum TTypeDeplacement { tdFirst, tdPrior, tdNext, tdLast };
using TDeplacementEnreg = std::function<void(QObject* Sender, TTypeDeplacement TypeDeplacement)>;

class TGestionClavier : public QObject {
    Q_OBJECT
public:
    // AOwner: the form.
    explicit TGestionClavier(QWidget* AOwner);
    ~TGestionClavier() override;

    TMemDataSet* DataSource = nullptr; // its dataset is moved by F7/F8; may be null
    QPointer<QTreeWidget> TreeView;    // its selection is moved by F7/F8; may be null
    bool Entree = false;               // Enter acts as Tab
    TDeplacementEnreg SurAvantDeplacementEnreg;
    TDeplacementEnreg SurApresDeplacementEnreg;

protected:
    bool eventFilter(QObject* Objet, QEvent* Evenement) override;

private:
    // Returns true when the key is swallowed.
    bool TraiterTouche(int Touche, bool Maj);
    void DeplacerEnreg(TTypeDeplacement Type);
    void DeplacerNoeud(TTypeDeplacement Type);
    bool EntreeCommeTab() const;
    QPointer<QWidget> fiche_;
};
