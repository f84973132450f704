// The sheet windows: TCFenetre shows a sheet's bands and components (model objects, painted by a
// page view under a zoom scale; components keep model coordinates) and saves the sheet;
// TCModification is the entry window built on it, with its selector box (TCCase) and entry edit
// (TCEdit). No program of ours opens them; they are offered to the programs that edit sheets.
#pragma once
#include "editions/cde/U_BandesCDE.h"
#include "editions/cde/U_FichierCDE.h"

#include <QtWidgets/QLineEdit>
#include <QtWidgets/QWidget>
#include <functional>

class TCRubrique;
class TCChampDynamique;
class TCFenetre;
class TCModification;
class TCCase;
class QLabel;
class TCBouton;

using TCEditEvnt = std::function<void(TCRubrique* Composant, const QString& AncienneValeur)>;
using TCEditHintEvnt = std::function<QString(TCRubrique* Composant)>;
using TModificationEvnt = std::function<void(TCModification* Feuille)>;
using TCaseEvnt = std::function<void(TCCase* Selecteur)>;
using TCaseKeyPressEvnt = std::function<void(TCCase* Selecteur, QChar& Key)>;
using TCaseKeyDownEvnt = std::function<void(TCCase* Selecteur, int& Key, Qt::KeyboardModifiers Shift)>;
using TSurAffilierRubriqueEvnt = std::function<void(TCModification* Feuille, TCRubrique* Composant)>;

enum TFermeOp { foValider, foDemander, foJamaisValider };
enum TDirection { dAucune, dSuivant, dPrecedent };

// The page of a window: paints its bands and components under the window's zoom.
class TPageCDE : public QWidget {
public:
    explicit TPageCDE(TCFenetre* Fenetre);

protected:
    void paintEvent(QPaintEvent*) override;
    void mousePressEvent(QMouseEvent* Event) override;

private:
    TCFenetre* FFenetre;
};

class TCFenetre : public QWidget {
public:
    explicit TCFenetre(QWidget* Owner = nullptr);
    ~TCFenetre() override;

    // Display form of the file name: upper case, "SANSTITRE.CDE" for a new window.
    QString NomFichier() const { return FNomFichier; }
    // The name as given, used for every file access.
    QString NomFichierReel() const { return FNomFichierReel; }
    void SetNomFichier(const QString& Valeur);
    virtual void MAJTitre();

    TEnregHeader FInformations;
    bool FCompresserCDE = false;
    bool FIndexer = false;
    quint16 TailleGrille() const { return FInformations._TailleGrille; }
    virtual void SetTailleGrille(quint16 Valeur) { FInformations._TailleGrille = Valeur; }
    quint8 Orientation() const { return FInformations._Orientation; }
    void SetOrientation(quint8 Valeur) { FInformations._Orientation = Valeur; }
    TListeBandes& FondDePage() { return FFondDePage; }
    bool FDP() const { return FFondDePage.NbComposants() == 1; }
    TCBande* BandeActive() const { return FBandeActive; }
    virtual void SetBandeActive(TCBande* Bande);

    // Bands join the band list (stacking recomputed); other components join the band under their
    // top-left point (else band 1) when they have none.
    virtual void AffilierComposant(TCComposant* Composant);
    // A new component of that class at (x, y), affiliated.
    template <class T> T* CreerComposantSurFeuille(int x, int y) {
        auto* c = new T;
        c->SetBounds(x, y, c->Width(), c->Height());
        AffilierComposant(c);
        return c;
    }
    // Loads a sheet (components arrive moved by the design offset) and affiliates it all.
    virtual void RecupererSurFeuille(const QString& Fichier);
    // Saves through the atomic sheet writer: ceEcritureImpossible or ceCompressionImpossible,
    // the previous sheet left whole; the index only with FIndexer and exactly one band.
    virtual void EnregistrerFeuille(const QString& Fichier);
    void FeuilleVierge();
    // Every component whose Top >= y moves by Pas, never above the bands' DebutY.
    void RecalculerYComposants(int y, int Pas);

    // Scroll positions in model units.
    void ScrollingXY(int x, int y);
    QPoint PositionDefilement() const { return QPoint(FDefX, FDefY); }
    QSize PlageDefilement() const { return FPlage; }
    double Zoom() const { return FZoom; }

    // The next dynamic field at that entry level in tab order (wrapping), selected and returned.
    TCComposant* FocaliserAvecTabulation(TCComposant* Courant, const TListeComposants& Liste,
                                         TNiveauTab Niveau, bool Arriere);
    // The nearest component of the list in an arrow key's direction, selected and returned.
    TCComposant* FocaliserComposant(TCComposant* Courant, const TListeComposants& Liste, int Touche);
    virtual void ChangerSelection(TCComposant* Composant, bool Multiple) = 0;

    // Key dispatch: Ctrl, else Shift, else Alt, else alone.
    virtual void FormKeyDown(int& Key, Qt::KeyboardModifiers Shift);
    virtual void FormKeyPress(QChar& Key) { Q_UNUSED(Key); }
    virtual void ToucheCtrl(int& Key) { Q_UNUSED(Key); }
    virtual void ToucheMaj(int& Key) { Q_UNUSED(Key); }
    virtual void ToucheAlt(int& Key) { Q_UNUSED(Key); }
    virtual void Touche(int& Key);

    // A click on the page at a model point: a component is selected (Shift: added), else the band
    // under the point becomes the active band.
    virtual void CliquerPage(QPoint Point, Qt::MouseButton Bouton, Qt::KeyboardModifiers Shift);
    // The topmost component (not a band) under a model point.
    TCComposant* ComposantEn(QPoint Point) const;

    QWidget* Page() const { return FPage; }
    // A model rectangle on the page, under the zoom.
    QRect VersEcran(const QRect& Modele) const;

protected:
    void keyPressEvent(QKeyEvent* Event) override;
    void MettreAJourPage();

    QString FNomFichier, FNomFichierReel;
    TCBande* FBandeActive = nullptr;
    TListeBandes FFondDePage;
    int FDefX = 0, FDefY = 0;
    QSize FPlage{1500, 1500};
    double FZoom = 1.0;
    TPageCDE* FPage;
};

// Entry edit of the selector: filters the keys by the rubric's type and stores the value.
class TCEdit : public QLineEdit {
public:
    explicit TCEdit(TCModification* Fenetre);
    ~TCEdit() override;
    void SetFils(TCRubrique* Rubrique);
    TCRubrique* Fils() const { return FFils; }

    TCEditEvnt FSurValider;
    TCEditHintEvnt FSurHint;
    QString AncienneValeur;
    bool FModeCalc = false;

    // The character as it enters the edit, or false when it is dropped. A list format opens the
    // choice of values instead.
    bool FiltrerTouche(QChar& Key);
    // Entering the edit: the hint, AncienneValeur, the text to edit, all selected.
    void Entrer();
    // Tab, Enter, Up, Down: the value stored, the edit closed; true when the key was consumed.
    bool ToucheValidation(int Key, Qt::KeyboardModifiers Shift);
    // Escape: the edit hides, the value unchanged.
    void Abandonner();
    // Leaving the edit: calculator mode evaluated, then the change told and spread.
    void Quitter();
    // Picks a value of a list format "@base;field;table" in the record picker.
    bool ChoisirValeur(QChar Premier);
    QLabel* FenetreHint() const { return FHint; }

protected:
    bool event(QEvent* Event) override;
    void keyPressEvent(QKeyEvent* Event) override;

private:
    bool FormatListe() const;
    void Fermer();
    TCModification* FFenetre;
    TCRubrique* FFils = nullptr;
    QLabel* FHint = nullptr;
    bool FEnEdition = false;
};

// Frame around a component.
class TCCellule : public QWidget {
public:
    TCCellule(TCFenetre* Fenetre, TCComposant* Contenu);
    TCComposant* Contenu() const { return FContenu; }

protected:
    void paintEvent(QPaintEvent*) override;
    QColor FCouleur;
    int FEpaisseur = 1;
    Qt::PenStyle FStyle = Qt::DotLine;
    TCFenetre* FFenetre;
    TCComposant* FContenu;
};

class TCCase : public TCCellule {
public:
    TCCase(TCModification* Fenetre, TCRubrique* Rubrique);
    ~TCCase() override;
    TCEdit* Edit;
    TCRubrique* Rubrique() const;
    bool ModeEdition() const;
    // Editing, for a modifiable rubric: Key (when not null) goes through the key filter first.
    void Edition(QChar Key = QChar());
    void Calculatrice();
    void Valider();
    void MAJPosEdition();

protected:
    void mouseDoubleClickEvent(QMouseEvent*) override;
    void mousePressEvent(QMouseEvent*) override;
    TCModification* FModif;
};

class TCModification : public TCFenetre {
public:
    explicit TCModification(QWidget* Owner = nullptr);
    ~TCModification() override;

    void MAJTitre() override;
    void RecupererSurFeuille(const QString& Fichier) override;
    void AffilierComposant(TCComposant* Composant) override;
    void SetBandeActive(TCBande* Bande) override;
    // A left click selects a rubric that is not display-only; bands do not become active.
    void CliquerPage(QPoint Point, Qt::MouseButton Bouton, Qt::KeyboardModifiers Shift) override;
    void Initialisation();
    void ChangerSelection(TCComposant* Composant, bool Multiple) override;
    void Touche(int& Key) override;
    void FormKeyDown(int& Key, Qt::KeyboardModifiers Shift) override;
    void FormKeyPress(QChar& Key) override;
    // Tab and Shift+Tab (Ctrl: interactive rubrics) while no edit is open.
    void GererTabulation(bool Arriere, bool Ctrl);
    // Stores the entered values: the program using the window provides it.
    virtual void EnregistrerModifications() = 0;

    void LancerCalculs();
    double ValeurDecimalRubrique(QString Code) const;
    void EnDecimalRubrique(QString Code, double Valeur, bool Ajouter);
    void EnChaineRubrique(QString Code, const QString& Texte);
    // The other rubrics of that code take the rubric's value, not marked modified.
    void PropagerValeur(TCRubrique* Rubrique);
    // The sheet's totals corrected for the rubric's change from AncienneValeur.
    void RecalculerTotaux(TCRubrique* Rubrique, const QString& AncienneValeur);

    bool EtatModifie() const;
    TFermeOp FermeOp = foDemander;
    TDirection Direction() const { return FDirection; }
    bool Enregistre() const { return FEnregistre; }
    int HauteurModif() const { return FHauteurModif; }
    TCCase* Selecteur() const { return FSelecteur; }
    const TListeComposants& ListeRubriques() const { return FListeRubriques; }

    std::function<void()> FSurFormShow;
    TModificationEvnt FSurRafraichissement;
    std::function<void()> FSurFormClose;
    TCaseEvnt FSurCaseDblClick;
    TCaseKeyPressEvnt FSurCaseKeyPress;
    TCaseKeyDownEvnt FSurCaseKeyDown;
    std::function<void(TCCase* Selecteur, Qt::MouseButton Button, Qt::KeyboardModifiers Shift, int X, int Y)>
        FSurCaseMouseDown;
    TSurAffilierRubriqueEvnt FSurAffilierRubrique;
    TCEditEvnt FSurCaseValider;
    TCEditHintEvnt FSurEditHint;
    std::function<void(TCBouton* Composant)> FSurClickBoutons;

protected:
    bool event(QEvent* Event) override;
    void showEvent(QShowEvent* Event) override;
    void closeEvent(QCloseEvent* Event) override;

private:
    void ClasserRubriques();
    TCCase* FSelecteur = nullptr;
    TListeComposants FListeRubriques, FListeCalculDynas, FListeCalcul;
    TDirection FDirection = dAucune;
    bool FEnregistre = false;
    int FHauteurModif = 0;
    double FZoomInitial = 1.0;
};
