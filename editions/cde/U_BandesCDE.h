// Bands and component lists of the sheets. A sheet is a list of bands stacked downwards, each band
// holding the components that lie inside it. Lists are numbered from 1; a lookup that finds
// nothing gives -1 or null.
//
// Ownership: a list never owns its components unless DetruireComposants is called; the band list
// owns its bands (and, through DetruireComposants, their children), the engine's or loader's
// component list owns the components, every other list (a band's children) is a view.
#pragma once
#include "editions/cde/U_FormesCDE.h"

#include <QtCore/QList>
#include <QtCore/QMap>

class TCChampDynamique;

// Comparison of the code index: without regard to case, as the platform's sorted string list.
struct TCleSansCasse {
    QString Cle;
    bool operator<(const TCleSansCasse& o) const {
        return QString::compare(Cle, o.Cle, Qt::CaseInsensitive) < 0;
    }
};

class TListeComposants {
public:
    TListeComposants() = default;
    virtual ~TListeComposants() = default; // clears the list and the index, destroys nothing
    TListeComposants(const TListeComposants&) = delete;
    TListeComposants& operator=(const TListeComposants&) = delete;

    int NbComposants() const { return int(FItems.size()); }
    // Item n (1 to NbComposants).
    TCComposant* LComposant(int n) const { return FItems.at(n - 1); }
    virtual int RechercherComposant(const TCComposant* Composant) const;
    // Appends; a dynamic field with a code is indexed (the first field of a code stays).
    virtual void Ajoute(TCComposant* Composant);
    virtual void Insere(int n, TCComposant* Composant);
    // Removes item n and returns it, not destroyed; a dynamic field leaves the index when its code
    // is found there.
    virtual TCComposant* Supprime(int n);
    virtual void Echange(int n1, int n2);
    virtual void ToutEffacer();
    // Destroys every item, then empties the index and the list.
    virtual void DetruireComposants();
    // The indexed field of that code (case ignored); else the first dynamic field of the list
    // whose code is equal byte for byte, which is then indexed; null when none.
    TCChampDynamique* Champ(const QString& Code);
    // Every calculation of the list forgets its result.
    void InvaliderChampsdeCalcul();
    const QList<TCComposant*>& Items() const { return FItems; }
    int IndexChampCount() const { return int(FIndexChamp.size()); }

protected:
    void Indexer(TCComposant* Composant);
    QList<TCComposant*> FItems;
    QMap<TCleSansCasse, TCChampDynamique*> FIndexChamp;
};

class TCBande;

class TListeBandes : public TListeComposants {
public:
    using TListeComposants::Ajoute;
    using TListeComposants::Insere;
    using TListeComposants::Supprime;
    TCBande* LComposant(int n) const;
    int DebutX() const;
    int DebutY() const;
    virtual void Ajoute(TCBande* Bande, bool Recalculer);
    virtual TCBande* Supprime(int n, bool Recalculer);
    virtual void Insere(int n, TCBande* Bande, bool Recalculer);
    // Band 1 at (DebutX, DebutY) keeping its size; each next band under the previous one, with
    // its Left and width and its own height.
    void RecalculerHauteurBandes();
    // The first band whose bounds hold the component's top-left point.
    TCBande* TrouverBandeMere(const TCComposant* Composant) const;
    // Every band's children rebuilt from the list: a component goes to its band; an anchored
    // component outside every band to band 1.
    void TrouverComposantsEnfants(const TListeComposants& Composants);
    // Number of the first band from Premier on of that kind, -1 when none.
    int RechercherBande(TTypeBande Type, int Premier) const;
    // The first band of that name (exact), or null.
    TCBande* TrouverBande(const QString& Nom) const;
    // Destroys every band's children, then the bands.
    void DetruireComposants() override;
};

class TCBande : public TCShape {
public:
    TCBande();
    TTypeEnreg GetTypeEnreg() const override { return teBande; }
    TEnregComposant Copier() const override;
    void Coller(const TEnregComposant& Enreg) override;
    // Without outline: a white band only gives its bounds and draws nothing; another band
    // prints as a filled shape.
    void Imprime(TDestinationImpression Destination, QRect& Rect) override;

    TTypeBande TypeBande() const { return FTypeBande; }
    // Sets the height of the kind: page 1,078, detail 64, break bands 96, page header and footer
    // 128; complementary and child bands keep theirs.
    void SetTypeBande(TTypeBande Valeur);
    bool Active() const { return FActive; }
    // Ignored in an entry window, for a page band and when unchanged.
    void SetActive(bool Valeur);
    bool Grille() const { return FGrille; }
    void SetGrille(bool Valeur) { FGrille = Valeur; }
    TListeComposants& ComposantsEnfants() { return FComposantsEnfants; }
    const TListeComposants& ComposantsEnfants() const { return FComposantsEnfants; }
    bool Modifie = false;
    bool Masquer = false;
    int NbCC = 0, NumeroCC = 0; // not stored
    int CodeEnreg = 0;
    QString Nom;
    // Set by the entry window that shows the band.
    bool FenetreSaisie = false;
    // The caption shown in the design window ("Détail (name)"...); empty for page bands.
    virtual QString Legende() const;

protected:
    void Peindre(QPainter& Canvas) override;
    void CollerBande(const TEnregBande& e);
    void CopierBande(TEnregBande& e) const;

private:
    TListeComposants FComposantsEnfants;
    TTypeBande FTypeBande = tbFDP;
    bool FActive = false;
    bool FGrille = false;
};

class TCRupture : public TCBande {
public:
    TCRupture();
    TTypeEnreg GetTypeEnreg() const override { return teRupture; }
    TEnregComposant Copier() const override;
    void Coller(const TEnregComposant& Enreg) override;
    QString Legende() const override;
    QString Champ = QStringLiteral("RIEN");
    bool Lecture = false;
    bool NouvellePage = false;
};
