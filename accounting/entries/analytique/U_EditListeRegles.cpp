/*
 * Keeps the code and label lists as pairs joined by their index, and works out from them what a
 * drop-down shows and which pair is bound. Each sort or change of list rebuilds affichage_, which
 * has one entry per code in the same order; Lignes filters it and records each row's pair index,
 * and ChoisirLigne uses that index to bind code, label and object. Rows obtained before a new sort
 * therefore no longer point to the right pairs. Objects attached to the codes are owned here and
 * deleted when replaced or released.
 */
#include "accounting/entries/analytique/U_EditListeRegles.h"

#include <QtCore/QObject>
#include <QtCore/QSet>

#include <algorithm>

// ---- TListeTextes

void TListeTextes::Ajouter(const QString& Texte, QObject* Objet) {
    textes_.append(Texte);
    objets_.append(Objet);
}

void TListeTextes::Echanger(int I, int J) {
    textes_.swapItemsAt(I, J);
    objets_.swapItemsAt(I, J);
}

int TListeTextes::IndexOf(const QString& Texte) const {
    for (int i = 0; i < Count(); ++i)
        if (textes_.at(i).compare(Texte, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

void TListeTextes::Vider() {
    textes_.clear();
    objets_.clear();
}

// ---- Placement and best match

QRect PlacerListeEdit(const TPlacementListe& P) {
    // At most 15 rows are shown: 20 rows of 16 give 16 * 15 + 4 = 244.
    int hauteur = P.HauteurElement * std::min(P.NbLignes, 15) + 4;
    // Just under the edit, one pixel over its bottom edge.
    int haut = P.Edit.y() + P.Edit.height() - 1;
    if (haut + hauteur > P.HauteurParent) {
        // Above the edit if it fits: with the edit at y = 260 and a height of 244, the list starts
        // at 17 and overlaps the edit's top edge by one pixel.
        if (P.Edit.y() - hauteur >= 3) {
            haut = P.Edit.y() - hauteur + 1;
        } else {
            // No room on either side: the list stays below and is shortened, never under zero. In
            // a parent of 300, from 119 with rows of 16, 165 remain.
            hauteur = std::max(0, P.HauteurParent - haut - P.HauteurElement);
        }
    }
    int gauche = P.Edit.x();
    const int droiteEdit = P.Edit.x() + P.Edit.width();
    // Aligned on the edit's right edge only if the left side stays at zero or more: an edit from
    // 200 to 300 with a list of 180 in a parent of 350 puts it at 120.
    if (P.PositionnementAuto && gauche + P.Largeur > P.LargeurParent && droiteEdit >= P.Largeur)
        gauche = droiteEdit - P.Largeur;
    return QRect(gauche, haut, P.Largeur, hauteur);
}

int MeilleureCorrespondance(const QStringList& Lignes, int Selection, const QString& Texte) {
    if (Texte.isEmpty())
        return -1;
    if (Selection >= 0 && Selection < Lignes.size() &&
        Lignes.at(Selection).startsWith(Texte, Qt::CaseSensitive))
        return Selection;
    for (int i = 0; i < Lignes.size(); ++i)
        if (Lignes.at(i).startsWith(Texte, Qt::CaseInsensitive))
            return i;
    return -1;
}

// ---- TReglesEditListe

TReglesEditListe::~TReglesEditListe() {
    LibererData();
}

void TReglesEditListe::SetListeCode(const TListeTextes& Codes) {
    // Objects the new list no longer carries are freed.
    QSet<QObject*> gardes;
    // An object present in both the old and the new list must survive, so the new ones are
    // gathered before anything is deleted.
    for (int i = 0; i < Codes.Count(); ++i)
        gardes.insert(Codes.Objet(i));
    for (int i = 0; i < codes_.Count(); ++i)
        if (QObject* o = codes_.Objet(i); o && !gardes.contains(o)) {
            if (o == data_)
                data_ = nullptr;
            delete o;
        }
    codes_ = Codes;
    construireAffichage();
}

void TReglesEditListe::SetListeLibelle(const TListeTextes& Libelles) {
    // Only the texts are kept: objects belong to the codes, and any carried by the labels are
    // neither stored nor freed.
    libelles_ = TListeTextes(Libelles.Textes());
    construireAffichage();
}

void TReglesEditListe::LibererData() {
    for (int i = 0; i < codes_.Count(); ++i) {
        delete codes_.Objet(i);
        // Cleared so that a second call, such as the destructor's, does not delete the object
        // again.
        codes_.SetObjet(i, nullptr);
    }
    data_ = nullptr;
}

void TReglesEditListe::SetAfficherCode(bool Valeur) {
    afficherCode_ = Valeur;
    Trier();
}

void TReglesEditListe::SetAfficherLibelle(bool Valeur) {
    afficherLibelle_ = Valeur;
    if (!Valeur)
        rechercheParLib_ = false;
    Trier();
}

void TReglesEditListe::Trier() {
    // By label only when codes are hidden and labels shown, that is outside code mode.
    TrierPar(!(afficherCode_ || !afficherLibelle_));
}

void TReglesEditListe::TrierPar(bool ParLibelle) {
    TListeTextes& cle = ParLibelle ? libelles_ : codes_;
    TListeTextes& autre = ParLibelle ? codes_ : libelles_;
    if (SurOrdonnerListes) {
        SurOrdonnerListes(cle, autre);
    } else {
        // Exchange sort in the ordinal order of the keys; a pair missing its companion keeps
        // the companion list as it is.
        const int n = cle.Count();
        for (int i = 0; i < n - 1; ++i)
            for (int j = i + 1; j < n; ++j)
                if (QString::compare(cle[i], cle[j], Qt::CaseSensitive) > 0) {
                    cle.Echanger(i, j);
                    if (i < autre.Count() && j < autre.Count())
                        autre.Echanger(i, j);
                }
    }
    // Needed after a handler's sort too, since the display list is matched to the pairs by index.
    construireAffichage();
}

void TReglesEditListe::construireAffichage() {
    affichage_.clear();
    for (int i = 0; i < codes_.Count(); ++i) {
        const bool aLibelle = i < libelles_.Count();
        if (!afficherCode_)
            affichage_.append(aLibelle ? libelles_[i] : QString());
        else if (afficherLibelle_ && aLibelle)
            affichage_.append(codes_[i] + QStringLiteral(" - ") + libelles_[i]);
        else
            affichage_.append(codes_[i]);
    }
}

void TReglesEditListe::LierTexte(const QString& Texte) {
    if (ModeCode()) {
        if (code_ == Texte)
            return;
        // The search ignores case and the first match wins; the code then takes the list's
        // spelling, so "ab1" binds "AB1".
        const int i = codes_.IndexOf(Texte);
        if (i < 0) {
            code_.clear();
            libelle_.clear();
            data_ = nullptr;
            return;
        }
        code_ = codes_[i];
        data_ = codes_.Objet(i);
        // A code without label leaves no label of another pair behind.
        libelle_ = i < libelles_.Count() ? libelles_[i] : QString();
        return;
    }
    if (libelle_ == Texte)
        return;
    const int i = libelles_.IndexOf(Texte);
    if (i < 0) {
        code_.clear();
        libelle_.clear();
        data_ = nullptr;
        return;
    }
    libelle_ = libelles_[i];
    code_ = i < codes_.Count() ? codes_[i] : QString();
    data_ = i < codes_.Count() ? codes_.Objet(i) : nullptr;
}

QString TReglesEditListe::LierCode(const QString& Valeur, bool& Trouve) {
    const int i = codes_.IndexOf(Valeur);
    Trouve = i >= 0;
    if (!Trouve)
        return QString();
    const bool aLibelle = i < libelles_.Count();
    code_ = codes_[i];
    data_ = codes_.Objet(i);
    libelle_ = aLibelle ? libelles_[i] : QString();
    if (ModeCode())
        return code_;
    return aLibelle ? libelles_[i] : QString();
}

QString TReglesEditListe::ChoisirLigne(const TLignesListe& Lignes, int Ligne) {
    // Binding goes by index rather than by text, so two pairs with the same label stay distinct. A
    // row out of range gives -1, which clears the pair and returns an empty text.
    const int paire = Ligne >= 0 && Ligne < Lignes.Index.Count() ? Lignes.Index[Ligne] : -1;
    if (paire >= 0 && paire < codes_.Count()) {
        code_ = codes_[paire];
        data_ = codes_.Objet(paire);
    } else {
        code_.clear();
        data_ = nullptr;
    }
    libelle_ = paire >= 0 && paire < libelles_.Count() ? libelles_[paire] : QString();
    if (afficherCode_)
        return code_;
    return libelle_;
}

bool TReglesEditListe::ChoisirModeRecherche(const QString& Texte) {
    if (afficherCode_) {
        // Only the exact texts "*" and empty change the mode; "*fo" keeps the label search that
        // "*" began, without sorting again.
        if (rechercheParLib_ && Texte == QStringLiteral("*")) {
            rechercheLibelle_ = true;
            TrierPar(true);
        } else if (rechercheParLib_ && Texte.isEmpty()) {
            rechercheLibelle_ = false;
            TrierPar(false);
        }
    } else if (Texte.isEmpty()) {
        rechercheLibelle_ = true;
    }
    return rechercheLibelle_;
}

bool TReglesEditListe::Accepter(int IndexAffichage, const QString& Texte) const {
    if (!Filtrer)
        return true;
    if (rechercheParLib_ && Texte.startsWith(u'*')) {
        if (Texte.size() == 1)
            return true;
        const QString libelle = IndexAffichage < libelles_.Count() ? libelles_[IndexAffichage] : QString();
        return libelle.contains(Texte.mid(1), Qt::CaseInsensitive);
    }
    // The prefix is tested on the whole displayed entry, so "601 - A" can also match "601 -
    // Achats".
    return affichage_.at(IndexAffichage).startsWith(Texte, Qt::CaseInsensitive);
}

TLignesListe TReglesEditListe::Lignes(const QString& Texte) const {
    TLignesListe r;
    for (int i = 0; i < affichage_.size(); ++i)
        if (Accepter(i, Texte)) {
            r.Textes.append(affichage_.at(i));
            r.Index.Ajouter(i);
        }
    // With the filter each row already matches, so the first is taken. Without it, "70" among
    // "601", "606" and "701" selects row 2, and a text that begins no row falls back to row 0.
    if (r.Textes.isEmpty() || !PreSelectionAuto)
        r.Selection = -1;
    else if (Filtrer)
        r.Selection = 0;
    else
        r.Selection = std::max(0, MeilleureCorrespondance(r.Textes, -1, Texte));
    return r;
}
