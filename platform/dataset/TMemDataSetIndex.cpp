/*
 * Keeps sorted indexes over the slots of the in-memory table and answers key searches with them.
 * Each index holds its slots in order (ordre) and new ones in a waiting list (attente) that
 * ResoudreIndex merges when needed. Two hash tables shorten exact searches: hachage for an index
 * on one ascending integer field, and clesCompletes for the whole keys of other unique indexes.
 * Keys are read from the columns, so a slot must leave the indexes before its values change and
 * return after. FindKey tries the hash tables first and then a binary search, while Locate and
 * Lookup share ChercherLocate, which uses the current index if it fits and scans otherwise.
 */
#include "platform/Plateforme.h"
#include "platform/dataset/ColonneMem.h"
#include "platform/dataset/FiltreMem.h"
#include "platform/dataset/IndexMem.h"
#include "platform/dataset/TMemDataSet.h"
#include <QtCore/QFile>
#include <bit>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <sys/mman.h>
#include <type_traits>
#include <utility>

using namespace MemDataSetInterne;

// ---------------------------------------------------------------------------------------------
// Whole-key hashing of unique indexes. Two keys that the index's comparison finds equal must hash
// alike: a null is its own mark; integers (and booleans, currency) by value; reals by value with
// -0 as 0 (a NaN, equal to everything for the comparison, has no form: not hashed); bytes as
// they are; texts unit by unit, case-folded for an index without case (the comparison then
// requires equal case-folded texts): ASCII letters folded here, any other text by the same
// folding as the comparison's.

namespace {

// Running hash fed one 64-bit word at a time; the order of the words matters. fin mixes a copy, so
// h can still be extended afterwards.
struct THacheur {
    quint64 h = 0x243F6A8885A308D3ull;
    void mot(quint64 x) {
        h = (h ^ x) * 0x9E3779B97F4A7C15ull;
        h ^= h >> 29;
    }
    quint64 fin() const {
        quint64 x = h;
        x ^= x >> 33;
        x *= 0xFF51AFD7ED558CCDull;
        x ^= x >> 33;
        x *= 0xC4CEB9FE1A85EC53ull;
        return x ^ (x >> 33);
    }
};

// Units of a text, four to a word; false (h then meaningless) when a unit outside ASCII would
// need folding.
template <class Unite> bool hacherUnites(THacheur& h, const Unite* p, qsizetype n, bool plier) {
    quint64 paquet = 0;
    int dansPaquet = 0;
    for (qsizetype k = 0; k < n; ++k) {
        // The unsigned conversion stops a signed char from being extended: Latin-1 0xE9 must give
        // the same number as the UTF-16 unit 0x00E9, since one text may be held in either form.
        quint32 u = std::make_unsigned_t<Unite>(p[k]);
        if (plier) {
            if (u >= 0x80)
                return false;
            // Subtraction on unsigned numbers tests both ends at once: 'C' gives 2 and is folded,
            // while a unit below 'A' wraps to a huge number and is left alone.
            if (u - u'A' < 26u)
                u += 0x20;
        }
        paquet = (paquet << 16) | u;
        if (++dansPaquet == 4) {
            h.mot(paquet);
            paquet = 0;
            dansPaquet = 0;
        }
    }
    // At most three units remain here, using 48 bits, and the length goes into the 16 bits above.
    // This word is added even when no unit remains, so the fields "ab", "c" and the fields "a",
    // "bc" feed different words.
    h.mot(paquet ^ (quint64(n) << 48));
    return true;
}

void hacherTexte(THacheur& h, const TVueTexte& t, bool sansCasse) {
    // Works on a copy because hacherUnites may already have mixed some words before it meets a
    // unit outside ASCII. The text is then folded as a whole and hashed again from the untouched
    // h. With sansCasse false the first attempt succeeds.
    THacheur essai = h;
    if (t.estLatin1 ? hacherUnites(essai, t.latin1.data(), t.latin1.size(), sansCasse)
                    : hacherUnites(essai, t.utf16.utf16(), t.utf16.size(), sansCasse)) {
        h = essai;
        return;
    }
    const QString plie = t.versQString().toCaseFolded();
    hacherUnites(h, plie.utf16(), plie.size(), false);
}

void hacherOctets(THacheur& h, const QByteArray& b) {
    const char* p = b.constData();
    qsizetype n = b.size(), k = 0;
    for (; k + 8 <= n; k += 8) {
        quint64 x;
        std::memcpy(&x, p + k, 8);
        h.mot(x);
    }
    // The last 0 to 7 bytes are padded with zeros. The length mixed in tells apart short values
    // that differ only by trailing zero bytes.
    quint64 reste = 0;
    std::memcpy(&reste, p + k, size_t(n - k));
    h.mot(reste ^ (quint64(n) << 56));
}

constexpr quint64 MarqueNul = 0x6E756C6C2D636C65ull;

bool hacherReel(THacheur& h, double d) {
    if (std::isnan(d))
        return false;
    h.mot(std::bit_cast<quint64>(d == 0 ? 0.0 : d));
    return true;
}

// Hashes the index fields of a stored record, in index order. hacherCles does the same from search
// values, and the two must feed the same words: a change in one has to be made in the other, or
// existing records are no longer found. A false result means that the key has no usable hash.
bool hacherEnregistrement(const TColonnesMem& colonnes, const TIndexMem& ix, quint32 slot,
                          quint64& resultat) {
    THacheur h;
    for (int f : ix.champs) {
        const TColonneMem& c = *colonnes[size_t(f)];
        if (c.estNul(slot)) {
            h.mot(MarqueNul);
            continue;
        }
        switch (c.genre()) {
        case TColonneMem::Entier32:
        case TColonneMem::Entier64:
        case TColonneMem::Booleen:
            h.mot(quint64(c.entier(slot)));
            break;
        case TColonneMem::Reel:
            if (!hacherReel(h, c.reel(slot)))
                return false;
            break;
        case TColonneMem::TexteCourt:
        case TColonneMem::Texte:
            hacherTexte(h, c.texte(slot), ix.sansCasse);
            break;
        case TColonneMem::Octets:
            hacherOctets(h, c.octets(slot));
            break;
        }
    }
    resultat = h.fin();
    return true;
}

bool hacherCles(const TColonnesMem& colonnes, const TIndexMem& ix, const std::vector<TValeurChamp>& cles,
                quint64& resultat) {
    THacheur h;
    for (size_t k = 0; k < cles.size(); ++k) {
        const TValeurChamp& v = cles[k];
        if (v.nul) {
            h.mot(MarqueNul);
            continue;
        }
        // The column's kind decides which member of the value is read, as in hacherEnregistrement.
        switch (colonnes[size_t(ix.champs[k])]->genre()) {
        case TColonneMem::Entier32:
        case TColonneMem::Entier64:
        case TColonneMem::Booleen:
            h.mot(quint64(v.i));
            break;
        case TColonneMem::Reel:
            if (!hacherReel(h, v.d))
                return false;
            break;
        case TColonneMem::TexteCourt:
        case TColonneMem::Texte: {
            TVueTexte t;
            // A search text is UTF-16 even if the column keeps Latin-1; both give the same hash
            // because hacherUnites works on unit values.
            t.estLatin1 = false;
            t.utf16 = v.s;
            hacherTexte(h, t, ix.sansCasse);
            break;
        }
        case TColonneMem::Octets:
            hacherOctets(h, v.b);
            break;
        }
    }
    resultat = h.fin();
    return true;
}

// A text key for a text field or a whole number for an integer one, written into a key of the
// search buffer without a temporary value; false for any other pair (ValeurDepuisVariant then
// converts it). Only the member of the field's kind is meaningful in a key.
bool CleDirecte(TFieldType type, const QVariant& var, TValeurChamp& cle) {
    const int id = var.typeId();
    if (id == QMetaType::QString) {
        if (!EstTypeTexte(type) || var.isNull())
            return false;
        cle.s = *static_cast<const QString*>(var.constData());
    } else if (id == QMetaType::Int || id == QMetaType::LongLong) {
        // Boolean and currency fields are left to the general conversion because their stored form
        // differs from the plain number: a currency keeps ten-thousandths.
        if (!EstTypeEntier(type) || type == ftBoolean || type == ftCurrency || var.isNull())
            return false;
        cle.i = id == QMetaType::Int ? *static_cast<const int*>(var.constData())
                                     : *static_cast<const qlonglong*>(var.constData());
    } else {
        return false;
    }
    cle.nul = false;
    return true;
}

} // namespace

// Does nothing until chercherCle has built the table, which will then take in this record. If the
// key cannot be hashed, the table would be incomplete, so it is dropped and clesRefusees stops
// chercherCle from building it again.
void TIndexMem::ajouterCle(const TColonnesMem& colonnes, quint32 slot) {
    if (!clesFaites)
        return;
    quint64 h;
    if (hacherEnregistrement(colonnes, *this, slot, h)) {
        clesCompletes.ajouter(h, slot);
    } else {
        oublierCles();
        clesRefusees = true;
    }
}

// The hash is computed from the columns, so this must run while they still hold the key the record
// was added with.
void TIndexMem::retirerCle(const TColonnesMem& colonnes, quint32 slot) {
    quint64 h;
    if (clesFaites && hacherEnregistrement(colonnes, *this, slot, h))
        clesCompletes.retirer(h, slot);
}

// Three outcomes: nullopt means the table cannot answer and another search is needed, Aucun means
// that no record has the key, and any other value is the slot. A key with fewer values than the
// index has fields is left to the other searches.
std::optional<quint32> TIndexMem::chercherCle(const TColonnesMem& colonnes,
                                              const std::vector<TValeurChamp>& cles) {
    if (!clesHachables || cles.size() != champs.size())
        return std::nullopt;
    if (!clesFaites) {
        // Made once the searches have cost about what hashing every record costs.
        if (clesRefusees || ++recherchesExactes * 32 < ordre.size() + attente.size())
            return std::nullopt;
        clesCompletes.vider();
        clesCompletes.reserver(ordre.size() + attente.size());
        // Records still waiting are live too; without them the table would report them as absent.
        for (const auto* liste : {&ordre, &attente})
            for (quint32 s : *liste) {
                quint64 h;
                if (!hacherEnregistrement(colonnes, *this, s, h)) {
                    oublierCles();
                    clesRefusees = true;
                    return std::nullopt;
                }
                clesCompletes.ajouter(h, s);
            }
        clesFaites = true;
    }
    quint64 h;
    if (!hacherCles(colonnes, *this, cles, h))
        return std::nullopt;
    // Different keys can share a hash, so each candidate is compared field by field under the
    // index's case rule.
    return clesCompletes.trouver(h, [&](quint32 s) {
        for (size_t k = 0; k < cles.size(); ++k)
            if (colonnes[size_t(champs[k])]->comparerValeur(s, cles[k], sansCasse, false) != 0)
                return false;
        return true;
    });
}

// ---------------------------------------------------------------------------------------------
// Indexes

TIndexMem* TMemDataSet::TrouverIndex(const QString& nom) const {
    // Internal indexes, made by SetIndexFieldNames, cannot be reached by name.
    for (const auto& ix : index_)
        if (!ix->interne && ix->def.Name.compare(nom, Qt::CaseInsensitive) == 0)
            return ix.get();
    return nullptr;
}

// Rebuilds the index from naturel_, so the waiting list can simply be emptied. An integer index
// sorts pairs of key and slot, while the others compare records through the columns. For a unique
// index, a duplicate key throws at the end.
void TMemDataSet::ConstruireIndex(TIndexMem& ix) {
    ix.oublierCles();
    ix.attente.clear();
    ix.ordre = naturel_;
    if (ix.rapide) {
        const TColonneMem& c = *colonnes_[size_t(ix.champs[0])];
        std::vector<std::pair<qint64, quint32>> paires;
        paires.reserve(ix.ordre.size());
        // Nulls take the smallest integer and so sort first. A real key may have that same value,
        // which is why estNul is asked again wherever the difference matters. Equal keys are
        // ordered by slot number.
        for (quint32 s : ix.ordre)
            paires.emplace_back(c.estNul(s) ? std::numeric_limits<qint64>::min() : c.entier(s), s);
        std::sort(paires.begin(), paires.end());
        ix.cles.resize(paires.size());
        for (size_t k = 0; k < paires.size(); ++k) {
            ix.cles[k] = paires[k].first;
            ix.ordre[k] = paires[k].second;
        }
        // Only the first record of each key, and no empty key, goes to the hash table.
        std::erase_if(paires, [&](const auto& p) { return c.estNul(p.second); });
        // With the pairs (5, slot 2), (5, slot 7) and (9, slot 1), slots 2 and 1 remain: a search
        // for 5 must reach the first record in index order.
        paires.erase(std::unique(paires.begin(), paires.end(),
                                 [](const auto& a, const auto& b) { return a.first == b.first; }),
                     paires.end());
        ix.hachage.vider();
        ix.hachage.ajouterLot(
            paires.size(), [&](size_t k) { return paires[k].first; },
            [&](size_t k) { return paires[k].second; });
        // Must follow each change of cles; the merge and the removal below call it for the same
        // reason.
        ix.construireEchantillon();
    } else {
        TComparateurIndex cmp{*this, ix};
        std::sort(ix.ordre.begin(), ix.ordre.end(), [&](quint32 a, quint32 b) { return cmp(a, b) < 0; });
    }
    // Once sorted, equal keys are neighbours, so comparing each record with the previous one finds
    // any duplicate.
    if (ix.unique) {
        for (size_t k = 1; k < ix.ordre.size(); ++k) {
            bool egal = true;
            for (int f : ix.champs)
                egal =
                    egal && colonnes_[size_t(f)]->comparer(ix.ordre[k - 1], ix.ordre[k], ix.sansCasse) == 0;
            if (egal)
                throw EDatabaseError(
                    QStringLiteral("%1: Violation de clé dans l'index '%2'").arg(Name(), ix.def.Name));
        }
    }
}

// Brings the waiting records into the sorted order. It must run before code that relies on ordre
// holding all the records.
void TMemDataSet::ResoudreIndex(TIndexMem& ix) {
    if (ix.attente.empty())
        return;
    // With 800 sorted records, up to 100 waiting ones are merged; the 101st makes 808 > 800 and
    // causes a rebuild.
    if (ix.attente.size() * 8 > ix.ordre.size()) {
        // Many additions: rebuilt from the live records.
        ConstruireIndex(ix);
        return;
    }
    TComparateurIndex cmp{*this, ix};
    auto moins = [&](quint32 a, quint32 b) { return cmp(a, b) < 0; };
    // Only the waiting records are sorted; the merge with the sorted list then takes linear time.
    std::sort(ix.attente.begin(), ix.attente.end(), moins);
    std::vector<quint32> fusion(ix.ordre.size() + ix.attente.size());
    std::merge(ix.ordre.begin(), ix.ordre.end(), ix.attente.begin(), ix.attente.end(), fusion.begin(), moins);
    ix.ordre = std::move(fusion);
    ix.attente.clear();
    if (ix.rapide) {
        const TColonneMem& c = *colonnes_[size_t(ix.champs[0])];
        // cles[k] must be the key of ordre[k], so it is filled again after the merge. The hash
        // table needs nothing here: AjouterAuxIndex entered these keys when the records were
        // added.
        ix.cles.resize(ix.ordre.size());
        for (size_t k = 0; k < ix.ordre.size(); ++k)
            ix.cles[k] = c.estNul(ix.ordre[k]) ? std::numeric_limits<qint64>::min() : c.entier(ix.ordre[k]);
        ix.construireEchantillon();
    }
}

// Takes a slot out of all the indexes. It must run before the column values change, since both the
// hash and the binary search start from the record's current key.
void TMemDataSet::RetirerDesIndex(quint32 slot) {
    for (auto& ix : index_) {
        ix->retirerCle(colonnes_, slot);
        ResoudreIndex(*ix);
        TComparateurIndex cmp{*this, *ix};
        auto it = std::lower_bound(ix->ordre.begin(), ix->ordre.end(), slot,
                                   [&](quint32 x, quint32 y) { return cmp(x, y) < 0; });
        // If the binary search lands on another record, the slot is looked for one by one. An
        // index whose order does not hold it is skipped.
        if (it == ix->ordre.end() || *it != slot)
            it = std::find(ix->ordre.begin(), ix->ordre.end(), slot);
        if (it == ix->ordre.end())
            continue;
        const auto k = it - ix->ordre.begin();
        ix->ordre.erase(it);
        if (ix->rapide) {
            // The key is kept aside before the parallel lists shrink; position k then holds the
            // record that followed.
            const qint64 cle = ix->cles[size_t(k)];
            ix->cles.erase(ix->cles.begin() + k);
            ix->construireEchantillon();
            // The key now leads to the next record holding it, if any.
            if (ix->hachage.trouver(cle) == slot) {
                // If slots 2 and 7 both have key 5 and slot 2 leaves, key 5 must now lead to slot
                // 7. The null test is needed because a null shares the smallest integer with a
                // real key.
                if (size_t(k) < ix->cles.size() && ix->cles[size_t(k)] == cle &&
                    !colonnes_[size_t(ix->champs[0])]->estNul(ix->ordre[size_t(k)]))
                    ix->hachage.remplacer(cle, ix->ordre[size_t(k)]);
                else
                    ix->hachage.retirer(cle);
            }
        }
    }
}

// The new column values must already be in place. The sorted order is not touched: the slot waits
// in attente, so a run of additions costs one merge. The hash tables are updated at once, nulls
// staying out of hachage.
void TMemDataSet::AjouterAuxIndex(quint32 slot) {
    for (auto& ix : index_) {
        ix->attente.push_back(slot);
        ix->ajouterCle(colonnes_, slot);
        if (ix->rapide) {
            const TColonneMem& c = *colonnes_[size_t(ix->champs[0])];
            if (!c.estNul(slot))
                ix->hachage.ajouter(c.entier(slot), slot);
        }
    }
}

// Checks the key in the edit buffer against the unique indexes before it is stored. exclu is the
// slot to ignore, so that an edited record does not clash with itself.
void TMemDataSet::VerifierUnicite(quint32 exclu) {
    for (auto& ix : index_) {
        if (!ix->unique)
            continue;
        std::vector<TValeurChamp> cles;
        for (int f : ix->champs)
            cles.push_back(tampon_[size_t(f)]);
        ResoudreIndex(*ix);
        const int p = BorneInferieure(*ix, cles, false, ix->sansCasse);
        // A key occurs at most once in a unique index, so looking at the lower bound and the entry
        // after it is enough, also when the first is exclu.
        for (int k = p; k < int(ix->ordre.size()) && k <= p + 1; ++k) {
            const quint32 s = ix->ordre[size_t(k)];
            if (s == exclu)
                continue;
            bool egal = true;
            for (size_t c = 0; egal && c < cles.size(); ++c)
                egal =
                    colonnes_[size_t(ix->champs[c])]->comparerValeur(s, cles[c], ix->sansCasse, false) == 0;
            if (egal)
                throw EDatabaseError(
                    QStringLiteral("%1: Violation de clé dans l'index '%2'").arg(Name(), ix->def.Name));
        }
    }
}

// Gives the first place in ordre whose key does not come before cles, or the size of ordre when
// there is none. Waiting records are not seen. cles may cover just the first fields of the index.
int TMemDataSet::BorneInferieure(TIndexMem& ix, const std::vector<TValeurChamp>& cles, bool partiel,
                                 bool sansCasse) {
    if (ix.rapide && cles.size() == 1 && !cles[0].nul)
        return int(ix.borneRapide(cles[0].i));
    const TLocateOptions o = (sansCasse ? loCaseInsensitive : 0) | (partiel ? loPartialKey : 0);
    // The value 0 is a placeholder that lower_bound requires; the comparison ignores it and uses
    // cles.
    auto it = std::lower_bound(ix.ordre.begin(), ix.ordre.end(), 0, [&](quint32 s, int) {
        return ComparerSlotCles(s, {}, cles, o, cles.size(), &ix) < 0;
    });
    return int(it - ix.ordre.begin());
}

// Compares the first n key values with a record. With an index, the fields come from it and a
// descending field reverses the sign, so the result follows the index order. Without one, the
// fields come from champs.
int TMemDataSet::ComparerSlotCles(quint32 slot, const std::vector<TField*>& champs,
                                  const std::vector<TValeurChamp>& cles, TLocateOptions options, size_t n,
                                  const TIndexMem* ix) const {
    for (size_t k = 0; k < n; ++k) {
        const int f = ix ? ix->champs[k] : champs[k]->Index();
        // In an index, a partial match makes sense for the last key alone, since the earlier ones
        // must be equal for the order to hold. A scan allows it on each key.
        const bool partiel = (options & loPartialKey) && (!ix || k + 1 == n);
        int c = colonnes_[size_t(f)]->comparerValeur(slot, cles[k], options & loCaseInsensitive, partiel);
        if (c)
            return (ix && ix->desc[k]) ? -c : c;
    }
    return 0;
}

void TMemDataSet::CreerIndexDepuisDefs() {
    index_.clear();
    courant_ = nullptr;
    // AddIndex refuses a name already in IndexDefs and appends the definition itself, so the list
    // is copied and emptied before being replayed.
    const auto defs = IndexDefs;
    IndexDefs.clear();
    for (const TIndexDef& d : defs)
        AddIndex(d.Name, d.Fields, d.Options, d.DescFields);
    // Applies the index chosen while the dataset was closed. The two setters clear each other's
    // choice, so at most one of them is normally set.
    if (!indexName_.isEmpty())
        SetIndexName(indexName_);
    else if (!indexFieldNames_.isEmpty())
        SetIndexFieldNames(indexFieldNames_);
}

// The columns must exist, as the index is built at once. A field is descending if the options say
// so for the whole index or if DescFields names it.
TIndexMem* TMemDataSet::CreerIndex(const TIndexDef& def, bool interne) {
    auto ix = std::make_unique<TIndexMem>();
    ix->def = def;
    ix->interne = interne;
    const QStringList desc = decouperNoms(def.DescFields);
    for (TField* f : ChampsListe(def.Fields)) {
        ix->champs.push_back(f->Index());
        ix->desc.push_back((def.Options & ixDescending) ||
                           desc.contains(f->FieldName(), Qt::CaseInsensitive));
    }
    if (ix->champs.empty())
        throw EDatabaseError(QStringLiteral("%1: Aucun champ pour l'index '%2'").arg(Name(), def.Name));
    ix->sansCasse = def.Options & ixCaseInsensitive;
    ix->unique = def.Options & (ixUnique | ixPrimary);
    const auto genre = colonnes_[size_t(ix->champs[0])]->genre();
    // On one ascending integer field, the order of the plain 64-bit keys is the index order, which
    // allows the cles array and the integer hash table.
    ix->rapide =
        ix->champs.size() == 1 && !ix->desc[0] &&
        (genre == TColonneMem::Entier32 || genre == TColonneMem::Entier64 || genre == TColonneMem::Booleen);
    // CalculerChamps rewrites calculated and lookup columns without updating the indexes, so a
    // hash kept on such values could go stale.
    ix->clesHachables =
        ix->unique && !ix->rapide &&
        std::all_of(ix->champs.begin(), ix->champs.end(), [&](int f) { return !Fields(f)->Calcule(); });
    // Built before it joins index_: if a duplicate key throws, the dataset keeps its indexes as
    // they were.
    ConstruireIndex(*ix);
    index_.push_back(std::move(ix));
    return index_.back().get();
}

// On a closed dataset the definition is just recorded, for CreerIndexDepuisDefs to use. On an open
// one the index is built first, so a failure leaves no definition behind.
void TMemDataSet::AddIndex(const QString& nom, const QString& champs, TIndexOptions options,
                           const QString& champsDesc) {
    for (const TIndexDef& d : IndexDefs)
        if (d.Name.compare(nom, Qt::CaseInsensitive) == 0)
            throw EDatabaseError(QStringLiteral("%1: L'index '%2' existe déjà").arg(Name(), nom));
    const TIndexDef def{nom, champs, options, champsDesc};
    if (Active())
        CreerIndex(def, false);
    IndexDefs.push_back(def);
}

void TMemDataSet::DeleteIndex(const QString& nom) {
    for (auto it = index_.begin(); it != index_.end(); ++it) {
        if (!(*it)->interne && (*it)->def.Name.compare(nom, Qt::CaseInsensitive) == 0) {
            // courant_ points into index_, so it must be cleared before the erase frees the index.
            if (courant_ == it->get()) {
                courant_ = nullptr;
                indexName_.clear();
                InvaliderVue();
            }
            index_.erase(it);
            break;
        }
    }
    std::erase_if(IndexDefs,
                  [&](const TIndexDef& d) { return d.Name.compare(nom, Qt::CaseInsensitive) == 0; });
}

// The current index changes; the current record stays.
void TMemDataSet::ChangerIndexCourant(TIndexMem* ix) {
    // Kept aside and put back, so the current record does not depend on what InvaliderVue does to
    // the position.
    const quint32 slot = slotCourant_;
    courant_ = ix;
    InvaliderVue();
    slotCourant_ = slot;
    Signaler(SigDonnees);
}

// While closed, the name is kept for the opening and is not checked. While open, an unknown name
// throws before the current index changes, and an empty name selects no index. Choosing by name
// clears the choice by fields, and SetIndexFieldNames does the reverse.
void TMemDataSet::SetIndexName(const QString& nom) {
    if (!Active()) {
        indexName_ = nom;
        if (!nom.isEmpty())
            indexFieldNames_.clear();
        return;
    }
    CheckBrowseMode();
    TIndexMem* ix = nullptr;
    if (!nom.isEmpty()) {
        ix = TrouverIndex(nom);
        if (!ix)
            throw EDatabaseError(QStringLiteral("%1: Index '%2' non trouvé").arg(Name(), nom));
    }
    indexName_ = nom;
    indexFieldNames_.clear();
    ChangerIndexCourant(ix);
}

// With a current index, its own fields are returned, even if it was chosen by name.
QString TMemDataSet::IndexFieldNames() const {
    if (courant_)
        return courant_->def.Fields;
    return indexFieldNames_;
}

void TMemDataSet::SetIndexFieldNames(const QString& champs) {
    if (!Active()) {
        indexFieldNames_ = champs;
        if (!champs.isEmpty())
            indexName_.clear();
        return;
    }
    CheckBrowseMode();
    TIndexMem* trouve = nullptr;
    if (!champs.isEmpty()) {
        const QStringList voulus = decouperNoms(champs);
        // An internal index with the same fields in the same order, ignoring case, is reused.
        // Named indexes are not considered, as they may have other options.
        for (const auto& ix : index_) {
            const QStringList l = decouperNoms(ix->def.Fields);
            bool egal = ix->interne && l.size() == voulus.size();
            for (int k = 0; egal && k < l.size(); ++k)
                egal = l[k].compare(voulus[k], Qt::CaseInsensitive) == 0;
            if (egal) {
                trouve = ix.get();
                break;
            }
        }
        // Calling CreerIndex directly keeps this index out of IndexDefs; the "__" prefix and the
        // interne flag set it apart.
        if (!trouve)
            trouve = CreerIndex(TIndexDef{QStringLiteral("__") + champs, champs, 0, {}}, true);
    }
    indexFieldNames_ = champs;
    indexName_.clear();
    ChangerIndexCourant(trouve);
}

void TMemDataSet::DesactiverIndex() {
    if (indexDesactives_)
        return;
    indexDesactives_ = true;
    InvaliderVue();
}

void TMemDataSet::ActiverIndex() {
    if (!indexDesactives_)
        return;
    indexDesactives_ = false;
    // The indexes are rebuilt from naturel_, so their state during the pause does not matter.
    if (Active())
        for (auto& ix : index_)
            ConstruireIndex(*ix);
    InvaliderVue();
    Signaler(SigDonnees);
}

// ---------------------------------------------------------------------------------------------
// Searches

std::vector<TValeurChamp> TMemDataSet::ConvertirCles(const std::vector<TField*>& champs,
                                                     const QVariant& valeurs) const {
    // A list gives one value per field, and anything else counts as a single value. The other
    // overload then requires as many values as fields.
    if (valeurs.typeId() == QMetaType::QVariantList) {
        const QVariantList l = valeurs.toList();
        return ConvertirCles(champs, std::span<const QVariant>(l.constData(), size_t(l.size())));
    }
    return ConvertirCles(champs, std::span<const QVariant>(&valeurs, 1));
}

std::vector<TValeurChamp> TMemDataSet::ConvertirCles(const std::vector<TField*>& champs,
                                                     std::span<const QVariant> valeurs) const {
    if (valeurs.size() != champs.size())
        throw EDatabaseError(QStringLiteral("%1: Nombre de valeurs de recherche incorrect").arg(Name()));
    std::vector<TValeurChamp> cles;
    cles.reserve(champs.size());
    for (size_t k = 0; k < champs.size(); ++k)
        cles.push_back(ValeurDepuisVariant(champs[k]->DataType(), valeurs[k]));
    return cles;
}

// Searches the current index for an exact key, which may cover just its first fields. The routes
// go from cheapest to most general: integer hash table, whole-key hash table, binary search. The
// move to a record happens on a match only; a key not found gives false.
bool TMemDataSet::FindKey(std::span<const QVariant> valeurs) {
    // One 64-bit integer key on an integer index over the whole view: the hash table gives the
    // first record of the key, with the fewest steps before its memory line is read.
    if (TIndexMem* ix = courant_; ix && ix->rapide && etat_ == dsBrowse && !indexDesactives_ &&
                                  valeurs.size() == 1 && valeurs[0].typeId() == QMetaType::LongLong &&
                                  colonnes_[size_t(ix->champs[0])]->type() != ftCurrency && VueComplete()) {
        // The raw integer can be used as it is because its type was just checked and currency
        // fields, stored in ten-thousandths, were ruled out. A filtered view is excluded too,
        // since the table may lead to a record that the view does not show.
        const quint32 slot = ix->hachage.trouver(*static_cast<const qlonglong*>(valeurs[0].constData()));
        if (slot == Aucun)
            return false;
        AllerASlot(slot);
        return true;
    }
    VerifierActif();
    CheckBrowseMode();
    if (!courant_ || indexDesactives_)
        throw EDatabaseError(QStringLiteral("%1: Aucun index actif").arg(Name()));
    if (valeurs.size() > courant_->champs.size() || valeurs.empty())
        throw EDatabaseError(QStringLiteral("%1: Nombre de valeurs de recherche incorrect").arg(Name()));
    const auto& v = Vue();
    if (courant_->rapide && &v == &courant_->ordre) {
        // Unfiltered integer index: the hash table gives the first record of the key.
        const TValeurChamp cle = ValeurDepuisVariant(Fields(courant_->champs[0])->DataType(), valeurs[0]);
        // Nulls are not in the hash table, so a null key goes on to the binary search.
        if (!cle.nul) {
            const quint32 slot = courant_->hachage.trouver(cle.i);
            if (slot == Aucun)
                return false;
            AllerASlot(slot);
            return true;
        }
    }
    // The keys in the index fields' kinds, in a buffer the thread keeps so that a search allocates
    // nothing once warm. Nothing between its filling and the last compare runs outside code; the
    // move to the record (whose events may search again) comes after.
    thread_local std::vector<TValeurChamp> tampon;
    std::vector<TValeurChamp>& cles = tampon;
    cles.resize(valeurs.size());
    for (size_t k = 0; k < valeurs.size(); ++k) {
        const TFieldType type = Fields(courant_->champs[k])->DataType();
        if (!CleDirecte(type, valeurs[k], cles[k]))
            cles[k] = ValeurDepuisVariant(type, valeurs[k]);
    }
    int p;
    // The same address means that the view is the index's own order, unfiltered. Only then do the
    // index-wide searches give places that are valid in the view.
    if (&v == &courant_->ordre) {
        if (const std::optional<quint32> slot = courant_->chercherCle(colonnes_, cles)) {
            // Aucun is a definite answer here, whereas an empty optional falls through to the
            // binary search.
            if (*slot == Aucun)
                return false;
            AllerASlot(*slot);
            return true;
        }
        p = BorneInferieure(*courant_, cles, false, courant_->sansCasse);
    } else {
        const TLocateOptions o = courant_->sansCasse ? loCaseInsensitive : 0;
        p = int(std::lower_bound(v.begin(), v.end(), 0,
                                 [&](quint32 s, int) {
                                     return ComparerSlotCles(s, {}, cles, o, cles.size(), courant_) < 0;
                                 }) -
                v.begin());
    }
    // The lower bound is just a candidate: with keys 10, 20 and 30, a search for 25 stops at 30,
    // and this comparison rejects it.
    if (p >= int(v.size()) ||
        ComparerSlotCles(v[size_t(p)], {}, cles, courant_->sansCasse ? loCaseInsensitive : 0, cles.size(),
                         courant_) != 0)
        return false;
    AllerA(p);
    return true;
}

// Moves to the first record whose key is equal to or after the searched one in index order. With
// keys 10, 20 and 30, searching 25 lands on 30 and returns true, so true does not mean an exact
// match. Searching 40 goes to the last record and returns false.
bool TMemDataSet::FindNearest(const QVariantList& valeurs) {
    VerifierActif();
    CheckBrowseMode();
    if (!courant_ || indexDesactives_)
        throw EDatabaseError(QStringLiteral("%1: Aucun index actif").arg(Name()));
    if (valeurs.size() > qsizetype(courant_->champs.size()) || valeurs.isEmpty())
        throw EDatabaseError(QStringLiteral("%1: Nombre de valeurs de recherche incorrect").arg(Name()));
    std::vector<TField*> champs;
    for (qsizetype k = 0; k < valeurs.size(); ++k)
        champs.push_back(Fields(courant_->champs[size_t(k)]));
    const auto cles = ConvertirCles(champs, valeurs.size() == 1 ? valeurs[0] : QVariant(valeurs));
    const auto& v = Vue();
    const TLocateOptions o = courant_->sansCasse ? loCaseInsensitive : 0;
    const int p =
        &v == &courant_->ordre
            ? BorneInferieure(*courant_, cles, false, courant_->sansCasse)
            : int(std::lower_bound(v.begin(), v.end(), 0,
                                   [&](quint32 s, int) {
                                       return ComparerSlotCles(s, {}, cles, o, cles.size(), courant_) < 0;
                                   }) -
                  v.begin());
    if (p >= int(v.size())) {
        Last();
        return false;
    }
    AllerA(p);
    return true;
}

// Place of the first match in the view, by the current index when its first fields are the
// searched ones (same case rule), else by a scan; -1 when none.
int TMemDataSet::ChercherLocate(const QString& champs, const QVariant& valeurs, TLocateOptions options) {
    const auto liste = ChampsListe(champs);
    const auto cles = ConvertirCles(liste, valeurs);
    const auto& v = Vue();
    TIndexMem* ix = indexDesactives_ ? nullptr : courant_;
    // A partial key on several fields is not ordered by the index: scanned.
    bool parIndex = ix && ix->champs.size() >= liste.size() &&
                    bool(options & loCaseInsensitive) == ix->sansCasse &&
                    (!(options & loPartialKey) || liste.size() == 1);
    // The searched fields must be the first ones of the index, in the same order: an index on name
    // then city serves a search on name, or on name and city, but not on city alone.
    for (size_t k = 0; parIndex && k < liste.size(); ++k)
        parIndex = ix->champs[k] == liste[k]->Index();
    if (parIndex) {
        // The view follows the current index, filtered or not, so the binary search runs on the
        // view itself. Passing ix applies the descending fields.
        auto it = std::lower_bound(v.begin(), v.end(), 0, [&](quint32 s, int) {
            return ComparerSlotCles(s, {}, cles, options, liste.size(), ix) < 0;
        });
        if (it != v.end() && ComparerSlotCles(*it, {}, cles, options, liste.size(), ix) == 0)
            return int(it - v.begin());
        return -1;
    }
    // Without an index only equality counts, so a null index is passed and the sort direction is
    // ignored. The first match in view order is returned, as on the index path.
    for (size_t k = 0; k < v.size(); ++k)
        if (ComparerSlotCles(v[k], liste, cles, options, liste.size(), nullptr) == 0)
            return int(k);
    return -1;
}

// The position changes on a match only. ChercherLocate runs after CheckBrowseMode, so its place
// refers to the view as it stands once any edit is settled.
bool TMemDataSet::Locate(const QString& champs, const QVariant& valeurs, TLocateOptions options) {
    VerifierActif();
    CheckBrowseMode();
    const int p = ChercherLocate(champs, valeurs, options);
    if (p < 0)
        return false;
    AllerA(p);
    return true;
}

// Reads fields of the first match without moving the current record and without CheckBrowseMode,
// so an edit in progress is left alone. Options 0 means whole keys and case-sensitive texts. No
// match gives an invalid QVariant. ValeurLookup fills lookup fields through this method.
QVariant TMemDataSet::Lookup(const QString& champs, const QVariant& valeurs, const QString& resultat) {
    VerifierActif();
    const int p = ChercherLocate(champs, valeurs, 0);
    if (p < 0)
        return {};
    const auto& v = Vue();
    // The slot is copied out of the view because reading a calculated field below can run
    // OnCalcFields; a slot number does not depend on the view's order.
    const quint32 slot = v[size_t(p)];
    const auto res = ChampsListe(resultat);
    QVariantList r;
    // ValeurEnregistrement gives freshly computed calculated fields, and the buffer's values if
    // the record found is under edit.
    for (TField* f : res)
        r << VariantDepuisValeur(f->DataType(), ValeurEnregistrement(TBookmark{slot}, f));
    // One result field gives its value alone; several give a list in the order of resultat.
    return r.size() == 1 ? r[0] : QVariant(r);
}
