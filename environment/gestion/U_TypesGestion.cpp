/*
 * Keeps rows of debit, credit and budget amounts sorted by key, and hands the label translations
 * of LANGUES to the translation layer. The table holds two parallel containers, keys and amounts,
 * so an index means the same row in both and stays good only until the next insertion or removal.
 * The constructor fixes whether whole rows travel as five-period arrays or as vectors, and the
 * other accessor pair then raises EGestion. Single amounts go through one bounds-checked cell
 * lookup that serves both kinds.
 */
#include "environment/gestion/U_TypesGestion.h"
#include "data/U_NomsBases.h"
#include "data/U_UtilsDiversRequetes.h"
#include <algorithm>

namespace {

// Serves both a period outside the row and a whole row of the wrong length; in the second case the
// number in the message is that length.
[[noreturn]] void horsLimites(int periode) {
    throw Exception(QStringLiteral("Erreur de vérification d'étendue (période %1) !").arg(periode));
}

} // namespace

TTableMemBalArc::TTableMemBalArc() : dyn_(false), longueur_(5) {}

TTableMemBalArc::TTableMemBalArc(quint8 longueur) : dyn_(true), longueur_(longueur) {}

int TTableMemBalArc::Ajouter(const QString& cle) {
    // The upper bound puts a duplicate key after its equals: with "401" and "411" present, adding
    // "411" again gives index 2, while IndexDe("411") still answers 1.
    const auto it = std::upper_bound(cles_.begin(), cles_.end(), cle);
    const int index = int(it - cles_.begin());
    cles_.insert(index, cle);
    montants_.insert(montants_.begin() + index, TPerDCDyn(size_t(longueur_)));
    return index;
}

// Both containers lose the same position, which keeps keys and amounts aligned. The index must be
// that of an existing row; the -1 of IndexDe is not filtered here.
void TTableMemBalArc::Supprimer(int index) {
    cles_.removeAt(index);
    montants_.erase(montants_.begin() + index);
}

void TTableMemBalArc::ToutSupprimer() {
    cles_.clear();
    montants_.clear();
}

int TTableMemBalArc::IndexDe(const QString& cle) const {
    const auto it = std::lower_bound(cles_.begin(), cles_.end(), cle);
    return (it != cles_.end() && *it == cle) ? int(it - cles_.begin()) : -1;
}

TPerDC TTableMemBalArc::PerDC(int idx) const {
    if (dyn_)
        throw EGestion(QStringLiteral(
            "Cette instance doit utiliser des périodes dynamiques. Utiliser la méthode PerDCDyn."));
    TPerDC r;
    std::copy_n(montants_.at(size_t(idx)).begin(), 5, r.begin());
    return r;
}

void TTableMemBalArc::SetPerDC(int idx, const TPerDC& valeur) {
    if (dyn_)
        throw EGestion(QStringLiteral(
            "Impossible de mélanger les types TPerDC et TPerDCDyn au sein d'une même instance."));
    std::copy(valeur.begin(), valeur.end(), montants_.at(size_t(idx)).begin());
}

TPerDCDyn TTableMemBalArc::PerDCDyn(int idx) const {
    if (!dyn_)
        throw EGestion(QStringLiteral(
            "Cette instance doit utiliser des périodes standards. Utiliser la méthode PerDC."));
    return montants_.at(size_t(idx));
}

void TTableMemBalArc::SetPerDCDyn(int idx, const TPerDCDyn& valeur) {
    if (!dyn_)
        throw EGestion(QStringLiteral(
            "Impossible de mélanger les types TPerDC et TPerDCDyn au sein d'une même instance."));
    // Each row must keep exactly longueur_ periods, because cellule checks the period against
    // longueur_ and not against the row itself.
    if (int(valeur.size()) != longueur_)
        horsLimites(int(valeur.size()));
    montants_.at(size_t(idx)) = valeur;
}

TDebitCredit& TTableMemBalArc::cellule(int idx, int periode) {
    // The period is checked by hand since the vector's operator[] does not check it; a bad row
    // index is caught by at().
    if (periode < 0 || periode >= longueur_)
        horsLimites(periode);
    return montants_.at(size_t(idx))[size_t(periode)];
}

const TDebitCredit& TTableMemBalArc::cellule(int idx, int periode) const {
    return const_cast<TTableMemBalArc*>(this)->cellule(idx, periode);
}

Monnaie TTableMemBalArc::Lire(int idx, int periode, TChoixDebitCredit dc) const {
    const TDebitCredit& c = cellule(idx, periode);
    return dc == cdcDebit ? c.Debit : dc == cdcCredit ? c.Credit : c.Budget;
}

Monnaie TTableMemBalArc::LireSolde(int idx, int periode) const {
    const TDebitCredit& c = cellule(idx, periode);
    return c.Debit - c.Credit;
}

void TTableMemBalArc::Ecrire(int idx, int periode, TChoixDebitCredit dc, Monnaie montant) {
    TDebitCredit& c = cellule(idx, periode);
    (dc == cdcDebit ? c.Debit : dc == cdcCredit ? c.Credit : c.Budget) = montant;
}

TChargementTableLANGUES::TChargementTableLANGUES() = default;
// Defined here because the header only declares TZuvQuery, and the unique_ptr needs the full type
// to destroy it.
TChargementTableLANGUES::~TChargementTableLANGUES() = default;

QList<QStringList> TChargementTableLANGUES::DataSet() {
    if (!queryLANGUES_) {
        auto q = CreerObjetRequete(
            kCCommun, QStringLiteral("SELECT LAN_CONTEXTE, LAN_LIB_FR, LAN_LIB_L1, LAN_LIB_L2 FROM LANGUES"),
            false);
        q->ListeChampsIgnorerTrimRight = {QStringLiteral("LAN_LIB_FR"), QStringLiteral("LAN_LIB_L1"),
                                          QStringLiteral("LAN_LIB_L2")};
        q->Open();
        // Kept only once Open has succeeded, so a failed opening leaves the member empty and the
        // next call tries again.
        queryLANGUES_ = std::move(q);
    }
    QList<QStringList> lignes;
    TZuvQuery& q = *queryLANGUES_;
    // The kept query is walked again from its first row at each call, giving rows in the SELECT's
    // order: context, French label, then the two other languages.
    for (q.First(); !q.Eof(); q.Next()) {
        QStringList ligne;
        for (int i = 0; i < q.FieldCount(); ++i)
            ligne << q.Fields(i)->AsString();
        lignes << ligne;
    }
    return lignes;
}
