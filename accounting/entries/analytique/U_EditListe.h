// The code/label edit control: an edit box with its own drop-down list of code/label pairs. The
// user types a code (or, with RechercheParLib, "*" and part of a label); the list opens under
// the edit filtered on the text, and picking a row binds Code, Libelle and Data. The analytic
// windows fill its two lists with the sections of one level.
//
// The drop-down is a frameless list child of the owner (of the owner's own parent when the owner
// is a plain QFrame, so that it may pass the frame's edges), never a popup and never focused: the
// focus stays in the edit, so a click in the list does not leave the control. The rules live in
// TReglesEditListe (U_EditListeRegles); this class holds the Qt plumbing.
#pragma once
#include "accounting/entries/analytique/U_EditListeRegles.h"
#include "foundation/macros/U_ControlesMacro.h"

#include <QtCore/QPointer>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QListWidget>
#include <functional>

class QPainter;
class QStyleOptionViewItem;

// Draws row Index of the drop-down list in the option's rectangle.
using TDrawItemEvent = std::function<void(QPainter* Canevas, const QStyleOptionViewItem& Option, int Index)>;

class TEditListe : public QLineEdit, public TControleMacro {
    Q_OBJECT
public:
    // Owner must be a widget ("Le parent doit être un "TWinControl" !" otherwise); it becomes the
    // edit's parent.
    explicit TEditListe(QObject* Owner);
    ~TEditListe() override;

    // ---- Lists (copied; objects given with the codes now belong to the control)
    const TListeTextes& ListeCode() const { return regles_.ListeCode(); }
    const TListeTextes& ListeLibelle() const { return regles_.ListeLibelle(); }
    void SetListeCode(const TListeTextes& Codes) { regles_.SetListeCode(Codes); }
    void SetListeLibelle(const TListeTextes& Libelles) { regles_.SetListeLibelle(Libelles); }
    void LibererData() { regles_.LibererData(); }

    // ---- Options
    bool AfficherCode() const { return regles_.AfficherCode(); }
    void SetAfficherCode(bool Valeur) { regles_.SetAfficherCode(Valeur); }
    bool AfficherLibelle() const { return regles_.AfficherLibelle(); }
    void SetAfficherLibelle(bool Valeur) { regles_.SetAfficherLibelle(Valeur); }
    bool RechercheParLib() const { return regles_.RechercheParLib(); }
    void SetRechercheParLib(bool Valeur) { regles_.SetRechercheParLib(Valeur); }
    int MaxCarCode() const { return regles_.MaxCarCode; }
    void SetMaxCarCode(int Valeur);
    bool Filtrer() const { return regles_.Filtrer; }
    void SetFiltrer(bool Valeur) { regles_.Filtrer = Valeur; }
    bool AutoriserMeta() const { return regles_.AutoriserMeta; }
    void SetAutoriserMeta(bool Valeur) { regles_.AutoriserMeta = Valeur; }
    bool PositionnementAutoListe() const { return regles_.PositionnementAutoListe; }
    void SetPositionnementAutoListe(bool Valeur) { regles_.PositionnementAutoListe = Valeur; }
    bool PreSelectionAuto() const { return regles_.PreSelectionAuto; }
    void SetPreSelectionAuto(bool Valeur) { regles_.PreSelectionAuto = Valeur; }
    void SetSurOrdonnerListes(TSurOrdonnerListesEvent Handler) {
        regles_.SurOrdonnerListes = std::move(Handler);
    }
    // Owner-drawn rows of fixed height with a handler; the default drawing without.
    void SetSurListBoxOnDrawItem(TDrawItemEvent Handler);

    // ---- The bound pair
    const QString& Code() const { return regles_.Code(); }
    const QString& Libelle() const { return regles_.Libelle(); }
    QObject* Data() const { return regles_.Data(); }
    // The code looked up in the codes: unknown, the text is emptied; found, the text shows the
    // code (code mode) or its label, and Code and Data are bound.
    void SetCode(const QString& Valeur);
    // Replaces the text when it differs (the list stays closed meanwhile), then binds the pair
    // the text names; an unknown text clears Code, Libelle and Data and stays.
    void SetText(const QString& Valeur);
    QString Text() const { return text(); }

    // Descendants fill the lists.
    virtual void Charger() {}
    // Fills the drop-down for the text and opens it when it has rows.
    virtual void AfficherListe();
    void FermerListe();
    // The codes index of drop-down row Index (-1 when none).
    int IndexListeComplete(int Index) const;
    bool ListBoxFocused() const;
    QListWidget* ListBox() const { return liste_; }

    // Fired when the control is left for another control.
    std::function<void(QObject* Sender)> OnExit;
    // Typed characters, with codes hidden only: the handler may change or refuse (U+0000) the key.
    std::function<void(QObject* Sender, QChar& Touche)> OnKeyPress;

    bool ExecuterActionMacro(const QString& Action, const QString& Texte) override;

protected:
    void keyPressEvent(QKeyEvent* e) override;
    void focusInEvent(QFocusEvent* e) override;
    void focusOutEvent(QFocusEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;

private:
    void choisir(int Ligne);
    void changerLigne(int Ligne);
    bool listeOuverte() const;
    bool traiterToucheListe(QKeyEvent* e);
    bool traiterCaractere(QKeyEvent* e);

    TReglesEditListe regles_;
    QPointer<QListWidget> liste_;
    TLignesListe lignes_;
    bool sansListe_ = false; // the text is being set: no list
    int largeurLigne_ = 0;   // widest text of the last rows listed
};
