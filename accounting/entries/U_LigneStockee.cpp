/*
 * Moves an accounting line between a dataset row and a TLigneStockee, and reconciles a requested
 * change with the row as the base now holds it. One constant table ties each column name to the
 * member that holds it, the group it merges with and when it is written. Reading, writing, merging
 * and group copying loop over that table, and std::visit picks the code for the member's type. A
 * changed line is read, merged, then written, the merge coming first because the writer itself
 * detects no conflict. The table is the only shared data and it never changes.
 */
#include "accounting/entries/U_LigneStockee.h"

#include "platform/dataset/TMemDataSet.h"

#include <algorithm>
#include <array>
#include <type_traits>

namespace {

using L = TLigneStockee;
using G = TGroupeColonne;
using E = TEcritureColonne;

// Gives the Date flag a readable name in the table. LE_TAUX is the one double listed without it,
// being a rate.
constexpr bool kDate = true;

// The size must follow the number of entries: too small does not compile, too large leaves
// trailing entries with a null name. Columns of one group need not be adjacent, as UN_CODE stands
// six entries after LE_QTE.
const std::array<TColonneLigne, 33> kColonnes{{
    {"LE_CODE", &L::LE_CODE, false, G::Cle, E::Jamais},
    {"LE_JOUR", &L::LE_JOUR, false, G::Seule, E::Toujours},
    {"LE_PIECE", &L::LE_PIECE, false, G::Seule, E::Toujours},
    {"LE_FACTURE", &L::LE_FACTURE, false, G::Seule, E::Toujours},
    {"LE_LIB", &L::LE_LIB, false, G::Seule, E::Toujours},
    {"LE_LET", &L::LE_LET, false, G::Lettrage, E::Toujours},
    {"LE_LETP1", &L::LE_LETP1, false, G::Lettrage, E::Toujours},
    {"LE_LET_PARTIEL", &L::LE_LET_PARTIEL, false, G::Lettrage, E::Toujours},
    {"LE_ANC", &L::LE_ANC, kDate, G::Seule, E::Toujours},
    {"LE_RAPP", &L::LE_RAPP, kDate, G::Seule, E::Toujours},
    {"LE_DEB_ORG", &L::LE_DEB_ORG, false, G::Montant, E::Toujours},
    {"LE_CRE_ORG", &L::LE_CRE_ORG, false, G::Montant, E::Toujours},
    {"LE_VAL_ECR", &L::LE_VAL_ECR, false, G::Seule, E::Toujours},
    {"LE_FOLIO", &L::LE_FOLIO, false, G::Seule, E::Toujours},
    {"LE_BQE_DOSSIER", &L::LE_BQE_DOSSIER, false, G::Seule, E::Toujours},
    {"LE_BQE_TIERS", &L::LE_BQE_TIERS, false, G::Seule, E::Toujours},
    {"LE_REGL", &L::LE_REGL, false, G::Seule, E::Toujours},
    {"LE_ORDRE", &L::LE_ORDRE, false, G::Seule, E::Toujours},
    {"LE_QTE", &L::LE_QTE, false, G::Quantite, E::Toujours},
    {"LE_CPT_TRF", &L::LE_CPT_TRF, false, G::Seule, E::Toujours},
    {"CPT_CODE", &L::CPT_CODE, false, G::Seule, E::Toujours},
    {"TVA_CODE", &L::TVA_CODE, false, G::Seule, E::Toujours},
    {"LE_GED", &L::LE_GED, false, G::Seule, E::Toujours},
    {"LE_DATE_TVA", &L::LE_DATE_TVA, kDate, G::Seule, E::Toujours},
    {"UN_CODE", &L::UN_CODE, false, G::Quantite, E::Toujours},
    {"LE_TAUX", &L::LE_TAUX, false, G::Seule, E::Toujours},
    {"LE_CONV", &L::LE_CONV, false, G::Seule, E::Toujours},
    {"LE_NOTE", &L::LE_NOTE, false, G::Seule, E::SiDifferente},
    {"LE_CHAMP_LIBRE1", &L::LE_CHAMP_LIBRE1, false, G::Seule, E::Toujours},
    {"LE_CHAMP_LIBRE2", &L::LE_CHAMP_LIBRE2, false, G::Seule, E::Toujours},
    {"LE_DATE_LET", &L::LE_DATE_LET, kDate, G::Lettrage, E::Toujours},
    {"LE_QTE2", &L::LE_QTE2, false, G::Quantite2, E::Toujours},
    {"UN_CODE2", &L::UN_CODE2, false, G::Quantite2, E::Toujours},
}};

// Callers use the field without testing it, so the row must have every column of the table.
TField* champLigne(TMemDataSet& Rang, const TColonneLigne& c) {
    return Rang.FieldByName(QString::fromLatin1(c.Nom));
}

// Doubles are compared exactly, so a rate differing only in its last bits counts as changed.
bool egales(const TColonneLigne& c, const L& a, const L& b) {
    return std::visit([&](auto m) { return a.*m == b.*m; }, c.Membre);
}

void copier(const TColonneLigne& c, const L& De, L& Vers) {
    std::visit([&](auto m) { Vers.*m = De.*m; }, c.Membre);
}

// The columns of one group: column i alone, or every column of its group.
bool dansGroupe(const TColonneLigne& c, const TColonneLigne& Tete) {
    // Compares addresses, so both arguments must be elements of kColonnes itself, not copies.
    // Seule is excluded because the many columns carrying it are unrelated and must not merge as
    // one.
    return &c == &Tete || (Tete.Groupe != G::Seule && c.Groupe == Tete.Groupe);
}

} // namespace

std::span<const TColonneLigne> ColonnesLigneStockee() {
    return kColonnes;
}

TLigneStockee LireLigneStockee(TMemDataSet& Rang) {
    L l;
    for (const TColonneLigne& c : kColonnes) {
        const TField* f = champLigne(Rang, c);
        std::visit(
            [&](auto m) {
                using T = std::remove_cvref_t<decltype(l.*m)>;
                // The branch is chosen at compile time from the member's type, so a member of a
                // new type falls to the final text branch unless given its own.
                if constexpr (std::is_same_v<T, int>)
                    l.*m = f->AsInteger();
                else if constexpr (std::is_same_v<T, quint8>)
                    l.*m = quint8(f->AsInteger());
                else if constexpr (std::is_same_v<T, bool>)
                    l.*m = f->AsBoolean();
                else if constexpr (std::is_same_v<T, double>)
                    l.*m = c.Date ? f->AsDateTime() : f->AsFloat();
                else if constexpr (std::is_same_v<T, Monnaie>)
                    l.*m = f->AsCurrency();
                else if constexpr (std::is_same_v<T, QChar>) {
                    // Only the first character is kept; empty text becomes a null QChar, which the
                    // writer turns back into empty text.
                    const QString s = f->AsString();
                    l.*m = s.isEmpty() ? QChar() : s.at(0);
                } else
                    l.*m = f->AsString();
            },
            c.Membre);
    }
    return l;
}

void EcrireLigneStockee(TMemDataSet& Rang, const TLigneStockee& Ligne, const TLigneStockee* Stockee) {
    for (const TColonneLigne& c : kColonnes) {
        // Without a stored row to compare with, the note is written like the other columns.
        if (c.Ecriture == E::Jamais ||
            (c.Ecriture == E::SiDifferente && Stockee && egales(c, *Stockee, Ligne)))
            continue;
        TField* f = champLigne(Rang, c);
        std::visit(
            [&](auto m) {
                using T = std::remove_cvref_t<decltype(Ligne.*m)>;
                const T& v = Ligne.*m;
                if constexpr (std::is_same_v<T, int> || std::is_same_v<T, quint8>)
                    f->SetAsInteger(v);
                else if constexpr (std::is_same_v<T, bool>)
                    f->SetAsBoolean(v);
                else if constexpr (std::is_same_v<T, double>) {
                    // Day numbers and rates share the type double, so only the table's flag can
                    // tell them apart.
                    if (c.Date)
                        f->SetAsDateTime(v);
                    else
                        f->SetAsFloat(v);
                } else if constexpr (std::is_same_v<T, Monnaie>)
                    f->SetAsCurrency(v);
                else if constexpr (std::is_same_v<T, QChar>)
                    f->SetAsString(v.isNull() ? QString() : QString(v));
                else
                    f->SetAsString(v);
            },
            c.Membre);
    }
}

// Demande is changed in place, group by group. On false, the groups handled before the conflict
// may already hold stored values, so the caller must not write it.
bool FusionnerLigneStockee(const TLigneStockee& Vue, const TLigneStockee& Stocke, TLigneStockee& Demande) {
    for (const TColonneLigne& tete : kColonnes) {
        if (tete.Groupe == G::Cle)
            continue;
        // A group is merged once, at its first column.
        if (tete.Groupe != G::Seule &&
            &tete != &*std::find_if(kColonnes.begin(), kColonnes.end(),
                                    [&](const TColonneLigne& c) { return c.Groupe == tete.Groupe; }))
            continue;
        const auto groupeEgal = [&](const L& a, const L& b) {
            for (const TColonneLigne& c : kColonnes)
                if (dansGroupe(c, tete) && !egales(c, a, b))
                    return false;
            return true;
        };
        // With a debit seen as 100 and requested as 120, a stored 100 keeps 120, a stored 120 is
        // accepted as the same change, and a stored 130 returns false. Since the group counts
        // whole, a debit changed here and a credit changed in the base also conflict.
        if (groupeEgal(Demande, Vue)) {
            for (const TColonneLigne& c : kColonnes)
                if (dansGroupe(c, tete))
                    copier(c, Stocke, Demande);
        } else if (!groupeEgal(Stocke, Vue) && !groupeEgal(Stocke, Demande))
            return false;
    }
    return true;
}

// Passing Seule copies all the standalone columns at once, not a single one.
void CopierGroupeLigne(TGroupeColonne Groupe, const TLigneStockee& De, TLigneStockee& Vers) {
    for (const TColonneLigne& c : kColonnes)
        if (c.Groupe == Groupe)
            copier(c, De, Vers);
}

std::pair<int, TLigneMontree> LigneMontree(TMemDataSet& Rang) {
    const auto champ = [&Rang](const char* Nom) { return Rang.FieldByName(QLatin1String(Nom)); };
    TLigneMontree l;
    l.CPT_CODE = champ("CPT_CODE")->AsString().trimmed();
    l.LE_DEB_ORG = champ("LE_DEB_ORG")->AsCurrency();
    l.LE_CRE_ORG = champ("LE_CRE_ORG")->AsCurrency();
    // A list without the rate leaves it at its default of 1.0.
    if (const TField* taux = Rang.FindField(QStringLiteral("LE_TAUX")))
        l.LE_TAUX = taux->AsFloat();
    const TField* debit = Rang.FindField(QStringLiteral("LE_DEB_PIV"));
    const TField* credit = Rang.FindField(QStringLiteral("LE_CRE_PIV"));
    // Both amounts are required: Pivot left false means they are unknown, which a zero amount
    // could not express.
    if (debit && credit) {
        l.Pivot = true;
        l.LE_DEB_PIV = debit->AsCurrency();
        l.LE_CRE_PIV = credit->AsCurrency();
    }
    return {champ("LE_CODE")->AsInteger(), l};
}

// Pivot stays false because a TLigneStockee carries no pivot amounts.
TLigneMontree LigneMontree(const TLigneStockee& Ligne) {
    TLigneMontree l;
    l.CPT_CODE = Ligne.CPT_CODE.trimmed();
    l.LE_DEB_ORG = Ligne.LE_DEB_ORG;
    l.LE_CRE_ORG = Ligne.LE_CRE_ORG;
    l.LE_TAUX = Ligne.LE_TAUX;
    return l;
}
