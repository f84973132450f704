// What the code/label edit control knows without a display: its two lists of code/label pairs
// (an object may be attached to each code and belongs to the control), the options, the bound
// Code, Libelle and Data, the sorting of the pairs, the display list, the filter of the drop-down
// rows, the pre-selection and best match, the binding of a text or a code, the pick of a row and
// the placement of the drop-down. TEditListe (U_EditListe) holds one and does the Qt plumbing.
#pragma once
#include "foundation/texte/U_Conteneurs.h"

#include <QtCore/QList>
#include <QtCore/QRect>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <functional>

class QObject;

// Texts with the object each may carry (null when none); both lists keep the same length.
class TListeTextes {
public:
    TListeTextes() = default;
    TListeTextes(const QStringList& Textes) : textes_(Textes), objets_(Textes.size(), nullptr) {}

    int Count() const { return int(textes_.size()); }
    const QString& operator[](int Index) const { return textes_.at(Index); }
    const QStringList& Textes() const { return textes_; }
    QObject* Objet(int Index) const { return objets_.at(Index); }
    void SetObjet(int Index, QObject* Objet) { objets_[Index] = Objet; }
    void Ajouter(const QString& Texte, QObject* Objet = nullptr);
    void Echanger(int I, int J);
    // Index of the text, compared without regard to case; -1 when absent.
    int IndexOf(const QString& Texte) const;
    void Vider();

private:
    QStringList textes_;
    QList<QObject*> objets_;
};

// Receives the key list and its companion list and puts the pairs in order, each exchange made in
// both lists.
using TSurOrdonnerListesEvent = std::function<void(TListeTextes& L1, TListeTextes& L2)>;

// The rows of an opened drop-down list.
struct TLignesListe {
    QStringList Textes;
    TListeEntier Index; // for each row, the index of its pair in the codes
    int Selection = -1; // pre-selected row, -1 for none
};

// Where the drop-down list goes, in its parent's coordinates.
struct TPlacementListe {
    QRect Edit;            // the edit's rectangle
    int LargeurParent = 0; // the parent's client area
    int HauteurParent = 0;
    int HauteurElement = 0;
    int NbLignes = 0;
    int Largeur = 0; // the list's width
    bool PositionnementAuto = true;
};
QRect PlacerListeEdit(const TPlacementListe& P);

// Best row for a text: none (-1) for an empty text; the selected row when it begins with the text
// (case kept); else the first row beginning with it without regard to case; else none.
int MeilleureCorrespondance(const QStringList& Lignes, int Selection, const QString& Texte);

class TReglesEditListe {
public:
    TReglesEditListe() = default;
    ~TReglesEditListe();
    TReglesEditListe(const TReglesEditListe&) = delete;
    TReglesEditListe& operator=(const TReglesEditListe&) = delete;

    // ---- The lists (copied; the objects given with the codes now belong to the control)
    const TListeTextes& ListeCode() const { return codes_; }
    const TListeTextes& ListeLibelle() const { return libelles_; }
    void SetListeCode(const TListeTextes& Codes);
    void SetListeLibelle(const TListeTextes& Libelles);
    // Frees every object attached to the codes and forgets them (Data with them).
    void LibererData();

    // ---- Options
    bool AfficherCode() const { return afficherCode_; }
    bool AfficherLibelle() const { return afficherLibelle_; }
    // Both sort the pairs and rebuild the display list; labels hidden end the label search.
    void SetAfficherCode(bool Valeur);
    void SetAfficherLibelle(bool Valeur);
    bool RechercheParLib() const { return rechercheParLib_; }
    // Kept only while labels are shown.
    void SetRechercheParLib(bool Valeur) { rechercheParLib_ = Valeur && afficherLibelle_; }
    bool Filtrer = true;
    bool AutoriserMeta = false;
    bool PositionnementAutoListe = true;
    bool PreSelectionAuto = true;
    int MaxCarCode = 0;
    TSurOrdonnerListesEvent SurOrdonnerListes;

    // Code mode: texts are codes (codes shown, or labels hidden); label mode otherwise.
    bool ModeCode() const { return afficherCode_ || !afficherLibelle_; }

    // ---- The bound pair
    const QString& Code() const { return code_; }
    const QString& Libelle() const { return libelle_; }
    QObject* Data() const { return data_; }
    // Binds the pair a text names (its code in code mode, its label in label mode) unless it is
    // already bound; an unknown text clears Code, Libelle and Data.
    void LierTexte(const QString& Texte);
    // The text that shows a code: the code (code mode) or its label; empty for an unknown code.
    // Binds the pair when found.
    QString LierCode(const QString& Valeur, bool& Trouve);
    // Binds the pair of a drop-down row (none for -1) and returns the edit's new text.
    QString ChoisirLigne(const TLignesListe& Lignes, int Ligne);

    // ---- Sorting and display
    // Sorts the pairs by code (codes shown or labels hidden) or by label.
    void Trier();
    void TrierPar(bool ParLibelle);
    const QStringList& ListeAffichage() const { return affichage_; }

    // ---- Opening the list
    // Label search: with codes shown, "*" switches to it and an empty text back to the code
    // search (each sorting the pairs again); with codes hidden an empty text selects it. True
    // when the search is by label afterwards.
    bool ChoisirModeRecherche(const QString& Texte);
    bool RechercheLibelleEnCours() const { return rechercheLibelle_; }
    // The entry passes the filter for the text.
    bool Accepter(int IndexAffichage, const QString& Texte) const;
    // The rows for the text with their pre-selection.
    TLignesListe Lignes(const QString& Texte) const;

private:
    void construireAffichage();

    TListeTextes codes_, libelles_;
    QStringList affichage_;
    bool afficherCode_ = true, afficherLibelle_ = true, rechercheParLib_ = false;
    bool rechercheLibelle_ = false;
    QString code_, libelle_;
    QObject* data_ = nullptr;
};
