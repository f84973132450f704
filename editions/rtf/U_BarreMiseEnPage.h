// The formatting tool bar placed next to a rich edit: bold, italic, underline, the three
// alignments, the font dialog, undo, cut, copy and paste, with separators. The form chooses its
// buttons through ListeBouton; the bar creates them on its form (named "BitBtnGras"...) or frees
// them, and keeps their pressed state in step with the text under the edit's cursor.
#pragma once
#include "foundation/fenetres/mdCONTROLS.h"
#include "foundation/noyau/U_RegistreClasses.h"
#include "platform/Exception.h"

#include <QtCore/QMetaObject>
#include <QtCore/QPointer>
#include <QtWidgets/QToolButton>
#include <bitset>

class QTextEdit;
class TBarreMiseEnPage;

enum TBoutonToolBar : quint8 {
    BtGras,
    BtItalique,
    BtSouligne,
    BtSeparateur1,
    BtGauche,
    BtCentrer,
    BtDroite,
    BtSeparateur2,
    BtPolice,
    BtAnnuler,
    BtSeparateur3,
    BtCouper,
    BtCopier,
    BtColler
};
constexpr int NbBoutonsToolBar = BtColler + 1;
using TListeBouton = std::bitset<NbBoutonsToolBar>;

// A control that is not of the expected class.
class EInvalidCast : public Exception {
public:
    using Exception::Exception;
};

// Base of the bar's buttons: a click runs the button's action on the bar's rich edit (when one is
// attached), after the tool button's own toggling.
class TBoutonMiseEnPage : public QToolButton {
public:
    explicit TBoutonMiseEnPage(QWidget* Parent = nullptr);
    // A button freed while its parent is a bar takes its value out of the bar's ListeBouton.
    ~TBoutonMiseEnPage() override;
    // The parent bar; EInvalidCast when the parent is not one.
    TBarreMiseEnPage* BarreMiseEnPage() const;

protected:
    // The action on the attached edit.
    virtual void Executer(QTextEdit& Edit) = 0;
    // A check button of the given hint.
    void Preparer(const QString& Indication, bool Bascule);

private:
    void cliquer();
};

class TBoutonGras : public TBoutonMiseEnPage {
public:
    explicit TBoutonGras(QWidget* Parent = nullptr);

protected:
    void Executer(QTextEdit& Edit) override;
};
class TBoutonItalique : public TBoutonMiseEnPage {
public:
    explicit TBoutonItalique(QWidget* Parent = nullptr);

protected:
    void Executer(QTextEdit& Edit) override;
};
class TBoutonSouligne : public TBoutonMiseEnPage {
public:
    explicit TBoutonSouligne(QWidget* Parent = nullptr);

protected:
    void Executer(QTextEdit& Edit) override;
};
// The alignment buttons: a press aligns the paragraph.
class TBoutonAlignement : public TBoutonMiseEnPage {
public:
    TBoutonAlignement(QWidget* Parent, const QString& Indication, Qt::Alignment Alignement);
    Qt::Alignment Alignement() const { return FAlignement; }

protected:
    void Executer(QTextEdit& Edit) override;

private:
    Qt::Alignment FAlignement;
};
class TBoutonGauche : public TBoutonAlignement {
public:
    explicit TBoutonGauche(QWidget* Parent = nullptr);
};
class TBoutonCentrer : public TBoutonAlignement {
public:
    explicit TBoutonCentrer(QWidget* Parent = nullptr);
};
class TBoutonDroite : public TBoutonAlignement {
public:
    explicit TBoutonDroite(QWidget* Parent = nullptr);
};
// The font dialog, filled with the selection's font; its choice goes to the selection.
class TBoutonPolice : public TBoutonMiseEnPage {
public:
    explicit TBoutonPolice(QWidget* Parent = nullptr);

protected:
    void Executer(QTextEdit& Edit) override;
};
class TBoutonAnnuler : public TBoutonMiseEnPage {
public:
    explicit TBoutonAnnuler(QWidget* Parent = nullptr);

protected:
    void Executer(QTextEdit& Edit) override;
};
class TBoutonCouper : public TBoutonMiseEnPage {
public:
    explicit TBoutonCouper(QWidget* Parent = nullptr);

protected:
    void Executer(QTextEdit& Edit) override;
};
class TBoutonCopier : public TBoutonMiseEnPage {
public:
    explicit TBoutonCopier(QWidget* Parent = nullptr);

protected:
    void Executer(QTextEdit& Edit) override;
};
class TBoutonColler : public TBoutonMiseEnPage {
public:
    explicit TBoutonColler(QWidget* Parent = nullptr);

protected:
    void Executer(QTextEdit& Edit) override;
};
// An 8-pixel gap.
class TBoutonSeparateur : public TBoutonMiseEnPage {
public:
    explicit TBoutonSeparateur(QWidget* Parent = nullptr);

protected:
    void Executer(QTextEdit&) override {}
};

// The component name of a button ("BitBtnGras"...).
QString NomBoutonToolBar(TBoutonToolBar Bouton);

class TBarreMiseEnPage : public TXPToolBar {
public:
    // The bar's owner is its parent widget (the form): the buttons are found and created there.
    explicit TBarreMiseEnPage(QWidget* AOwner = nullptr);

    TListeBouton ListeBouton() const { return FListeBouton; }
    // A different set is kept and the buttons rebuilt: each button of the set is created (named
    // after its table entry, in the table's order) unless the owner already has a component of
    // that name; the owner's component of a name outside the set is freed.
    void SetListeBouton(const TListeBouton& Valeur);

    QTextEdit* RichEditValide() const { return FRichEditValide; }
    // Attaches a rich edit (null detaches): the bar follows its cursor moves, once however often
    // the same edit is attached. Another kind of control raises EInvalidCast.
    void SetRichEditValide(QWidget* Edit);

    // The pressed states of the owner's buttons from the text under the edit's cursor.
    void MettreAJourBoutons();

private:
    friend class TBoutonMiseEnPage;
    void reconstruire();
    TListeBouton FListeBouton;
    QPointer<QTextEdit> FRichEditValide;
    QMetaObject::Connection FConnexion;
};

// The twelve button classes by name ("TBoutonGras"...), for the forms that create them by name.
TRegistreClasses<TBoutonMiseEnPage>& ClassesBoutonsMiseEnPage();
