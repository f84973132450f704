// Small containers of the library: typed lists of integers and amounts, a key=value list and a
// string list that joins its items, also page by page.
#pragma once
#include "platform/Monnaie.h"

#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <functional>

// List of 32-bit integers.
class TListeEntier {
public:
    int Ajouter(qint32 Value);
    // Empties Dest, then appends every item in order.
    void Copier(TListeEntier& Dest) const;
    // Index of the first item equal to Value, -1 when none.
    int Trouver(qint32 Value) const;
    void ToutSupprimer();
    // The items in decimal joined by the separator.
    QString EnChaine(QChar Separateur) const;

    int Count() const { return static_cast<int>(elements_.size()); }
    qint32 LElements(int Index) const { return elements_.at(Index); }
    void EElements(int Index, qint32 Value) { elements_[Index] = Value; }
    qint32 operator[](int Index) const { return LElements(Index); }

private:
    QList<qint32> elements_;
};

// List of currency amounts.
class TListeMontants {
public:
    int Ajouter(Monnaie C);
    void Inserer(int I, Monnaie C);
    void Supprimer(int I);
    void ToutSupprimer();
    // Empties Dest, then appends a copy of every amount in order.
    void Copier(TListeMontants& Dest) const;

    int Count() const { return static_cast<int>(montants_.size()); }
    Monnaie LMontants(int Index) const { return montants_.at(Index); }
    void EMontants(int Index, Monnaie C) { montants_[Index] = C; }
    Monnaie operator[](int Index) const { return LMontants(Index); }

private:
    QList<Monnaie> montants_;
};

// Lines "key=value"; keys are matched without regard to case.
class TCleValeur : public QStringList {
public:
    // Removes the line of that key, then appends Cle=Valeur.
    void Ajouter(const QString& Cle, const QString& Valeur);
    // Same with the amount written with the process's format settings.
    void Ajouter(const QString& Cle, Monnaie Valeur);
    void Modifier(const QString& Cle, const QString& Valeur) { Ajouter(Cle, Valeur); }
    void Modifier(const QString& Cle, Monnaie Valeur) { Ajouter(Cle, Valeur); }
    void Supprimer(const QString& Cle);
    void SupprimerTout() { clear(); }
    // The value of the key, empty when the key is absent.
    QString ValeurCle(const QString& Cle) const;
    // The value read as an amount; 0 when the key is absent, the value empty or not a number.
    // Never raises.
    Monnaie ValeurCleCurrency(const QString& Cle) const;
    bool CleExiste(const QString& Cle) const { return IndexCle(Cle) >= 0; }
    // Index of the line of that key, -1 when none.
    int IndexCle(const QString& Cle) const;
};

// String list that joins its items; inside a page walk only the current page is joined.
class TStringListJoignable : public QStringList {
public:
    using TFonctionFormatage = std::function<QString(const QString&)>;
    using TProcParcoursPage =
        std::function<void(TStringListJoignable& Liste, int Page, int NbPages, const QString& FmtVersProc)>;

    TStringListJoignable() = default;
    explicit TStringListJoignable(const QStringList& Chaines) : QStringList(Chaines) {}
    // The items of Chaine split at every Sep; line breaks split too; a final empty item is dropped.
    TStringListJoignable(const QString& Chaine, const QString& Sep);

    QString Joindre(const QString& Sep) const;
    // Each item formatted with Fmt ("%s" stands for the item, "%%" for "%"); an empty Fmt
    // means the item itself.
    QString Joindre(const QString& Fmt, const QString& Sep) const;
    QString Joindre(const TFonctionFormatage& FonctionFormatage, const QString& Sep) const;
    // Joined with ","; with Chaines, each item between double quotes, inner quotes doubled.
    QString JoindrePourInSQL(bool Chaines) const;
    // Calls ProcParcoursPage once per page of at most NbMaxElementsParPage items.
    void PagesParcourir(const TProcParcoursPage& ProcParcoursPage, const QString& FmtVersProc,
                        int NbMaxElementsParPage);

    int IndexDebut() const { return indexDebut_; }
    int IndexFin() const { return indexFin_; }
    bool PageEnCours() const { return pageEnCours_; }

private:
    int indexDebut_ = 0;
    int indexFin_ = -1;
    bool pageEnCours_ = false;
};

// Frees the object at Index and removes the item.
template <class T> void LibererElementListe(QList<T*>& Liste, int Index) {
    T* objet = Liste.at(Index);
    Liste.removeAt(Index);
    delete objet;
}

// Frees every object of the list, from the last to the first, and empties it.
template <class T> void LibererListeObjets(QList<T*>& Liste) {
    for (auto i = Liste.size() - 1; i >= 0; --i)
        LibererElementListe(Liste, static_cast<int>(i));
}
