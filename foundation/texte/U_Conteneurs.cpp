/*
 * Implements integer and amount lists, a "key=value" list and a string list that splits and joins
 * text. The key list stores whole lines and finds a key by scanning them, ignoring case, so its
 * reads, additions and removals all rest on the same search. The joinable list can also be walked
 * page by page: the walk sets an index range in the object, and the join methods called meanwhile
 * cover that range alone.
 */
#include "foundation/texte/U_Conteneurs.h"

#include "foundation/texte/U_UtilsDiversTexte.h"

#include <QtCore/QScopeGuard>
#include <exception>

namespace {

// Key of a "key=value" line: the text before the first "=" (the whole line without one).
QStringView CleLigne(const QString& Ligne) {
    // Only the first "=" separates: "A=B=C" has key "A". The result is a view into Ligne, which
    // must outlive it.
    const auto pos = Ligne.indexOf(QLatin1Char('='));
    return pos < 0 ? QStringView(Ligne) : QStringView(Ligne).left(pos);
}

// Fmt applied to one item: "%s" is the item, "%%" a percent sign, the rest is kept.
QString FormaterElement(const QString& Fmt, const QString& Element) {
    if (Fmt.isEmpty())
        return Element;
    QString resultat;
    for (qsizetype i = 0; i < Fmt.size(); ++i) {
        // A "%" at the very end, or before any other character, is copied as it stands. For the
        // item "5", "%s%%" gives "5%".
        if (Fmt[i] == QLatin1Char('%') && i + 1 < Fmt.size()) {
            if (Fmt[i + 1] == QLatin1Char('s')) {
                resultat += Element;
                ++i;
                continue;
            }
            if (Fmt[i + 1] == QLatin1Char('%')) {
                resultat += QLatin1Char('%');
                ++i;
                continue;
            }
        }
        resultat += Fmt[i];
    }
    return resultat;
}

} // namespace

// ---- TListeEntier

int TListeEntier::Ajouter(qint32 Value) {
    elements_.append(Value);
    return Count() - 1;
}

void TListeEntier::Copier(TListeEntier& Dest) const {
    // Copying a list onto itself has nothing to do.
    if (&Dest == this)
        return;
    Dest.elements_ = elements_;
}

int TListeEntier::Trouver(qint32 Value) const {
    // Gives the first position of the value, or -1 when it is absent.
    return static_cast<int>(elements_.indexOf(Value));
}

void TListeEntier::ToutSupprimer() {
    elements_.clear();
}

QString TListeEntier::EnChaine(QChar Separateur) const {
    QString resultat;
    for (qsizetype i = 0; i < elements_.size(); ++i) {
        if (i > 0)
            resultat += Separateur;
        resultat += QString::number(elements_[i]);
    }
    return resultat;
}

// ---- TListeMontants

int TListeMontants::Ajouter(Monnaie C) {
    montants_.append(C);
    return Count() - 1;
}

void TListeMontants::Inserer(int I, Monnaie C) {
    montants_.insert(I, C);
}

void TListeMontants::Supprimer(int I) {
    montants_.removeAt(I);
}

void TListeMontants::ToutSupprimer() {
    montants_.clear();
}

void TListeMontants::Copier(TListeMontants& Dest) const {
    if (&Dest == this)
        return;
    Dest.montants_ = montants_;
}

// ---- TCleValeur

int TCleValeur::IndexCle(const QString& Cle) const {
    for (qsizetype i = 0; i < size(); ++i)
        if (CleLigne(at(i)).compare(Cle, Qt::CaseInsensitive) == 0)
            return static_cast<int>(i);
    return -1;
}

void TCleValeur::Ajouter(const QString& Cle, const QString& Valeur) {
    // Removing first keeps the key unique and puts the new line at the end of the list. Cle must
    // not contain "=", because CleLigne stops at the first one and the entry could not be found
    // again.
    Supprimer(Cle);
    append(Cle + QLatin1Char('=') + Valeur);
}

void TCleValeur::Ajouter(const QString& Cle, Monnaie Valeur) {
    Ajouter(Cle, MontantEnTexte(Valeur));
}

void TCleValeur::Supprimer(const QString& Cle) {
    // Searches again after each removal because the indexes shift; this also clears duplicates
    // such as "Nom=" and "NOM=".
    for (int i = IndexCle(Cle); i >= 0; i = IndexCle(Cle))
        removeAt(i);
}

QString TCleValeur::ValeurCle(const QString& Cle) const {
    const int i = IndexCle(Cle);
    if (i < 0)
        return {};
    const QString& ligne = at(i);
    // For a line without "=", indexOf gives -1 and mid(0) returns the whole line, so the line
    // "Total" has both key and value "Total".
    return ligne.mid(ligne.indexOf(QLatin1Char('=')) + 1);
}

Monnaie TCleValeur::ValeurCleCurrency(const QString& Cle) const {
    const QString valeur = ValeurCle(Cle).trimmed();
    // A missing key gives an empty text. Text that is not numeric yields a default amount instead
    // of an error.
    if (!EstNumerique(valeur))
        return Monnaie();
    try {
        return TexteEnMontant(valeur);
    } catch (const std::exception&) {
        return Monnaie(); // out of range
    }
}

// ---- TStringListJoignable

TStringListJoignable::TStringListJoignable(const QString& Chaine, const QString& Sep) {
    QString texte = Chaine;
    // Separators become line feeds, so line breaks already in the text split it too. CR LF has to
    // be replaced before single CR, or each pair would count as two breaks.
    if (!Sep.isEmpty())
        texte.replace(Sep, QStringLiteral("\n"));
    texte.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    texte.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    if (texte.isEmpty())
        return;
    QStringList elements = texte.split(QLatin1Char('\n'));
    // A final separator ends the last element instead of opening another: "a;b;" split on ";"
    // gives "a" and "b". Only one empty element is dropped, so "a;;" gives "a" and an empty one.
    if (elements.last().isEmpty())
        elements.removeLast();
    QStringList::operator=(elements);
}

QString TStringListJoignable::Joindre(const TFonctionFormatage& FonctionFormatage, const QString& Sep) const {
    // During PagesParcourir only the current page is joined, otherwise the whole list. The end is
    // limited to the current size, so a range set earlier cannot read past the list.
    const int debut = pageEnCours_ ? indexDebut_ : 0;
    const int fin =
        pageEnCours_ ? std::min(indexFin_, static_cast<int>(size()) - 1) : static_cast<int>(size()) - 1;
    QString resultat;
    for (int i = debut; i <= fin; ++i) {
        if (i > debut)
            resultat += Sep;
        resultat += FonctionFormatage ? FonctionFormatage(at(i)) : at(i);
    }
    return resultat;
}

QString TStringListJoignable::Joindre(const QString& Sep) const {
    // The empty function selects the formatting-function overload, which then adds the items
    // unchanged.
    return Joindre(TFonctionFormatage(), Sep);
}

QString TStringListJoignable::Joindre(const QString& Fmt, const QString& Sep) const {
    return Joindre([&Fmt](const QString& e) { return FormaterElement(Fmt, e); }, Sep);
}

QString TStringListJoignable::JoindrePourInSQL(bool Chaines) const {
    // Items go in unquoted here, for numeric columns. An empty list gives an empty string in both
    // cases.
    if (!Chaines)
        return Joindre(QStringLiteral(","));
    return Joindre([](const QString& e) { return EntourerDeGuillemets(e); }, QStringLiteral(","));
}

void TStringListJoignable::PagesParcourir(const TProcParcoursPage& ProcParcoursPage,
                                          const QString& FmtVersProc, int NbMaxElementsParPage) {
    if (NbMaxElementsParPage <= 0 || !ProcParcoursPage)
        return;
    const int nb = static_cast<int>(size());
    // Rounds up: 25 items by 10 give (25 + 9) / 10 = 3 pages, covering indexes 0-9, 10-19 and
    // 20-24. An empty list gives 0 pages and the procedure is not called.
    const int nbPages = (nb + NbMaxElementsParPage - 1) / NbMaxElementsParPage;
    // The page range is cleared even when the procedure raises.
    const auto fin = qScopeGuard([this] {
        pageEnCours_ = false;
        indexDebut_ = 0;
        indexFin_ = -1;
    });
    for (int page = 1; page <= nbPages; ++page) {
        indexDebut_ = (page - 1) * NbMaxElementsParPage;
        indexFin_ = std::min(page * NbMaxElementsParPage, nb) - 1;
        pageEnCours_ = true;
        // The procedure receives this same list and gets the page's items by calling a Joindre
        // method on it; FmtVersProc is passed on unchanged.
        ProcParcoursPage(*this, page, nbPages, FmtVersProc);
    }
}
