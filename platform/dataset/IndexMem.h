// Internal pieces of the memory dataset shared by its units (TMemDataSet.cpp, TMemDataSetChamps.cpp,
// TMemDataSetIndex.cpp): the index structures and a few constants. Not for use outside
// platform/dataset.
#pragma once
#include "platform/dataset/ColonneMem.h"
#include "platform/dataset/TMemDataSet.h"
#include <QtCore/QStringList>
#include <algorithm>
#include <cstdlib>
#include <memory>
#include <optional>
#include <sys/mman.h>
#include <type_traits>
#include <utility>
#include <vector>

namespace MemDataSetInterne {

inline constexpr quint32 Aucun = 0xFFFFFFFFu;
enum Signal { SigDonnees = 1, SigEnregistrement = 2, SigEtat = 4 };

inline QStringList decouperNoms(const QString& noms) {
    QStringList l;
    for (const QString& n : noms.split(u';', Qt::SkipEmptyParts)) {
        const QString t = n.trimmed();
        if (!t.isEmpty())
            l << t;
    }
    return l;
}

} // namespace MemDataSetInterne

// Table of trivial entries searched at random: when large, it sits on 2 MB pages (asked before
// the pages are first touched), so that a search does not also miss the address translation.
template <class T> class TTableAlignee {
public:
    TTableAlignee() = default;
    TTableAlignee(const TTableAlignee&) = delete;
    TTableAlignee& operator=(const TTableAlignee&) = delete;
    TTableAlignee(TTableAlignee&& o) noexcept
        : p_(std::exchange(o.p_, nullptr)), n_(std::exchange(o.n_, 0)) {}
    TTableAlignee& operator=(TTableAlignee&& o) noexcept {
        if (this != &o) {
            clear();
            p_ = std::exchange(o.p_, nullptr);
            n_ = std::exchange(o.n_, 0);
        }
        return *this;
    }
    ~TTableAlignee() { clear(); }

    void allouer(size_t n, const T& valeur) {
        static_assert(std::is_trivially_copyable_v<T> && std::is_trivially_destructible_v<T>);
        clear();
        constexpr size_t Page = size_t(2) << 20;
        const size_t octets = n * sizeof(T);
        void* m;
        if (octets >= Page) {
            const size_t arrondi = (octets + Page - 1) / Page * Page;
            m = std::aligned_alloc(Page, arrondi);
            if (m)
                madvise(m, arrondi, MADV_HUGEPAGE);
        } else {
            m = std::malloc(std::max<size_t>(octets, 1));
        }
        if (!m)
            throw std::bad_alloc();
        p_ = static_cast<T*>(m);
        n_ = n;
        std::uninitialized_fill_n(p_, n, valeur);
    }
    void clear() {
        std::free(p_);
        p_ = nullptr;
        n_ = 0;
    }
    bool empty() const { return n_ == 0; }
    size_t size() const { return n_; }
    T& operator[](size_t k) { return p_[k]; }
    const T& operator[](size_t k) const { return p_[k]; }
    const T* begin() const { return p_; }
    const T* end() const { return p_ + n_; }

private:
    T* p_ = nullptr;
    size_t n_ = 0;
};

// Open-addressing table of trivial entries {cle, slot} (slot Aucun: empty) probed linearly from
// the place Entree::place gives a key: what the indexes' hash tables share.
template <class Entree> class TTableSondee {
public:
    void vider() {
        table_.clear();
        masque_ = 0;
        nb_ = 0;
    }
    bool vide() const { return nb_ == 0; }
    void reserver(size_t n) {
        size_t c = 16;
        while (c < n * 2)
            c *= 2;
        if (c <= table_.size())
            return;
        TTableAlignee<Entree> ancienne = std::move(table_);
        table_.allouer(c, Entree{});
        masque_ = c - 1;
        nb_ = 0;
        for (const Entree& e : ancienne)
            if (e.slot != MemDataSetInterne::Aucun)
                placer(e);
    }

protected:
    size_t place(decltype(Entree::cle) cle) const { return Entree::place(cle) & masque_; }
    void agrandirSiPlein() {
        if ((nb_ + 1) * 2 > table_.size())
            reserver(std::max<size_t>(16, nb_ + 1) * 2);
    }
    // Into the first free place of its chain (room made beforehand).
    void placer(const Entree& e) {
        size_t k = place(e.cle);
        while (table_[k].slot != MemDataSetInterne::Aucun)
            k = (k + 1) & masque_;
        table_[k] = e;
        ++nb_;
    }
    // Removal of the entry at k with backward shift, so that probe chains stay whole.
    void retirerA(size_t k) {
        --nb_;
        size_t trou = k;
        for (size_t j = (k + 1) & masque_; table_[j].slot != MemDataSetInterne::Aucun;
             j = (j + 1) & masque_) {
            const size_t ideal = place(table_[j].cle);
            // The entry at j may move to the hole when its ideal place is not in (trou, j].
            if (((j - ideal) & masque_) >= ((j - trou) & masque_)) {
                table_[trou] = table_[j];
                trou = j;
            }
        }
        table_[trou] = Entree{};
    }

    TTableAlignee<Entree> table_;
    size_t masque_ = 0;
    size_t nb_ = 0;
};

struct TEntreeCleEntiere {
    qint64 cle = 0;
    quint32 slot = MemDataSetInterne::Aucun;
    static size_t place(qint64 cle) {
        const quint64 h = quint64(cle) * 0x9E3779B97F4A7C15ull;
        return size_t(h ^ (h >> 32));
    }
};

// Open-addressing table from an integer key to the first record (smallest slot) holding it:
// exact searches on an integer index cost one or two memory lines.
class THachageCles : public TTableSondee<TEntreeCleEntiere> {
public:
    quint32 trouver(qint64 cle) const {
        if (table_.empty())
            return MemDataSetInterne::Aucun;
        for (size_t k = place(cle);; k = (k + 1) & masque_) {
            const TEntreeCleEntiere& e = table_[k];
            if (e.slot == MemDataSetInterne::Aucun)
                return MemDataSetInterne::Aucun;
            if (e.cle == cle)
                return e.slot;
        }
    }
    // Keeps the smallest slot of a key.
    void ajouter(qint64 cle, quint32 slot) {
        agrandirSiPlein();
        for (size_t k = place(cle);; k = (k + 1) & masque_) {
            TEntreeCleEntiere& e = table_[k];
            if (e.slot == MemDataSetInterne::Aucun) {
                e = TEntreeCleEntiere{cle, slot};
                ++nb_;
                return;
            }
            if (e.cle == cle) {
                e.slot = std::min(e.slot, slot);
                return;
            }
        }
    }
    // Many keys at once, each table line fetched ahead of its insertion.
    template <class Cle, class Slot> void ajouterLot(size_t n, Cle cle, Slot slot) {
        reserver(nb_ + n);
        constexpr size_t Avance = 16;
        for (size_t k = 0; k < n; ++k) {
            if (k + Avance < n)
                __builtin_prefetch(&table_[place(cle(k + Avance))], 1);
            ajouter(cle(k), slot(k));
        }
    }
    void precharger(qint64 cle) const {
        if (!table_.empty())
            __builtin_prefetch(&table_[place(cle)]);
    }
    void remplacer(qint64 cle, quint32 slot) {
        for (size_t k = place(cle); !table_.empty(); k = (k + 1) & masque_) {
            TEntreeCleEntiere& e = table_[k];
            if (e.slot == MemDataSetInterne::Aucun)
                return;
            if (e.cle == cle) {
                e.slot = slot;
                return;
            }
        }
    }
    void retirer(qint64 cle) {
        if (table_.empty())
            return;
        size_t k = place(cle);
        while (table_[k].slot != MemDataSetInterne::Aucun && table_[k].cle != cle)
            k = (k + 1) & masque_;
        if (table_[k].slot != MemDataSetInterne::Aucun)
            retirerA(k);
    }
};

struct TEntreeCleComplete {
    quint64 cle = 0; // hash of the whole key
    quint32 slot = MemDataSetInterne::Aucun;
    static size_t place(quint64 h) { return size_t(h); }
};

// Open-addressing table from the hash of a whole index key to the records holding it. Entries of
// equal hash are told apart by the caller's comparison of the records' keys.
class TTableClesCompletes : public TTableSondee<TEntreeCleComplete> {
public:
    // Smallest slot among the entries of hash h for which egal(slot) holds; Aucun when none.
    template <class Egal> quint32 trouver(quint64 h, const Egal& egal) const {
        quint32 trouve = MemDataSetInterne::Aucun;
        if (table_.empty())
            return trouve;
        for (size_t k = place(h);; k = (k + 1) & masque_) {
            const TEntreeCleComplete& e = table_[k];
            if (e.slot == MemDataSetInterne::Aucun)
                return trouve;
            if (e.cle == h && e.slot < trouve && egal(e.slot))
                trouve = e.slot;
        }
    }
    void ajouter(quint64 h, quint32 slot) {
        agrandirSiPlein();
        placer(TEntreeCleComplete{h, slot});
    }
    void retirer(quint64 h, quint32 slot) {
        if (table_.empty())
            return;
        size_t k = place(h);
        while (table_[k].slot != MemDataSetInterne::Aucun && !(table_[k].cle == h && table_[k].slot == slot))
            k = (k + 1) & masque_;
        if (table_[k].slot != MemDataSetInterne::Aucun)
            retirerA(k);
    }
};

using TColonnesMem = std::vector<std::unique_ptr<TColonneMem>>;

struct TIndexMem {
    TIndexDef def;
    bool interne = false; // made for IndexFieldNames, not listed in IndexDefs
    std::vector<int> champs;
    std::vector<bool> desc;
    bool sansCasse = false;
    bool unique = false;
    // Single ascending integer field: keys kept beside the order, with every 32nd key as a
    // sample that stays in cache, so that searches touch few memory lines.
    bool rapide = false;
    std::vector<quint32> ordre;
    std::vector<qint64> cles;
    std::vector<qint64> echantillon;
    std::vector<quint32> attente; // slots added since the last resolution
    THachageCles hachage;         // integer index: key -> first record
    static constexpr size_t Pas = 32;
    // Unique index other than the integer one: its whole keys hashed in the form its comparison
    // gives them, so that an exact search on all its fields costs a probe and one comparison.
    // Made once the exact searches outweigh its making, kept with additions and removals,
    // dropped when the index is rebuilt.
    bool clesHachables = false; // unique, not rapide, data fields only
    bool clesFaites = false;
    bool clesRefusees = false; // a stored key has no hashable form: binary search only
    size_t recherchesExactes = 0;
    TTableClesCompletes clesCompletes;

    void oublierCles() {
        clesCompletes.vider();
        clesFaites = false;
        clesRefusees = false;
    }
    void ajouterCle(const TColonnesMem& colonnes, quint32 slot);
    void retirerCle(const TColonnesMem& colonnes, quint32 slot);
    // The first record (in index order) whose key equals cles on every field of the index;
    // Aucun when none; nothing when the hash cannot answer (not made yet, key without a
    // hashable form), the binary search then answers.
    std::optional<quint32> chercherCle(const TColonnesMem& colonnes, const std::vector<TValeurChamp>& cles);

    void construireEchantillon() {
        echantillon.clear();
        echantillon.reserve(cles.size() / Pas + 1);
        for (size_t k = 0; k < cles.size(); k += Pas)
            echantillon.push_back(cles[k]);
    }
    // First place whose key is >= cle.
    size_t borneRapide(qint64 cle) const {
        const size_t j =
            size_t(std::lower_bound(echantillon.begin(), echantillon.end(), cle) - echantillon.begin());
        const size_t debut = j == 0 ? 0 : (j - 1) * Pas;
        const size_t fin = std::min(cles.size(), j * Pas + 1);
        return size_t(std::lower_bound(cles.begin() + qsizetype(debut), cles.begin() + qsizetype(fin), cle) -
                      cles.begin());
    }
};

struct TComparateurIndex {
    const TMemDataSet& ds;
    const TIndexMem& ix;
    int operator()(quint32 a, quint32 b) const {
        for (size_t k = 0; k < ix.champs.size(); ++k) {
            int c = ds.colonnes_[size_t(ix.champs[k])]->comparer(a, b, ix.sansCasse);
            if (c)
                return ix.desc[k] ? -c : c;
        }
        return (a > b) - (a < b);
    }
    bool operator()(quint32 a, quint32 b, int) const { return (*this)(a, b) < 0; }
};
