#include "platform/dataset/TMemDataSet.h"
#include "platform/dataset/ColonneMem.h"
#include "platform/dataset/FiltreMem.h"
#include "platform/Plateforme.h"
#include <QtCore/QFile>
#include <cstdlib>
#include <sys/mman.h>
#include <type_traits>
#include <utility>

namespace {

constexpr quint32 Aucun = 0xFFFFFFFFu;
enum Signal { SigDonnees = 1, SigEnregistrement = 2, SigEtat = 4 };

QStringList decouperNoms(const QString& noms)
{
    QStringList l;
    for (const QString& n : noms.split(u';', Qt::SkipEmptyParts)) {
        const QString t = n.trimmed();
        if (!t.isEmpty())
            l << t;
    }
    return l;
}

} // namespace


// ---------------------------------------------------------------------------------------------
// Indexes.

// Table of trivial entries searched at random: when large, it sits on 2 MB pages (asked before
// the pages are first touched), so that a search does not also miss the address translation.
template <class T>
class TTableAlignee {
public:
    TTableAlignee() = default;
    TTableAlignee(const TTableAlignee&) = delete;
    TTableAlignee& operator=(const TTableAlignee&) = delete;
    TTableAlignee(TTableAlignee&& o) noexcept : p_(std::exchange(o.p_, nullptr)), n_(std::exchange(o.n_, 0)) {}
    TTableAlignee& operator=(TTableAlignee&& o) noexcept
    {
        if (this != &o) {
            clear();
            p_ = std::exchange(o.p_, nullptr);
            n_ = std::exchange(o.n_, 0);
        }
        return *this;
    }
    ~TTableAlignee() { clear(); }

    void allouer(size_t n, const T& valeur)
    {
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
    void clear()
    {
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

// Open-addressing table from an integer key to the first record (smallest slot) holding it:
// exact searches on an integer index cost one or two memory lines.
class THachageCles {
public:
    void vider() { table_.clear(); nb_ = 0; }
    bool vide() const { return nb_ == 0; }
    quint32 trouver(qint64 cle) const
    {
        if (table_.empty())
            return Aucun;
        for (size_t k = place(cle);; k = (k + 1) & masque_) {
            const Entree& e = table_[k];
            if (e.slot == Aucun)
                return Aucun;
            if (e.cle == cle)
                return e.slot;
        }
    }
    // Keeps the smallest slot of a key.
    void ajouter(qint64 cle, quint32 slot)
    {
        if ((nb_ + 1) * 2 > table_.size())
            agrandir();
        for (size_t k = place(cle);; k = (k + 1) & masque_) {
            Entree& e = table_[k];
            if (e.slot == Aucun) {
                e = Entree{cle, slot};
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
    template <class Cle, class Slot>
    void ajouterLot(size_t n, Cle cle, Slot slot)
    {
        reserver(nb_ + n);
        constexpr size_t Avance = 16;
        for (size_t k = 0; k < n; ++k) {
            if (k + Avance < n)
                __builtin_prefetch(&table_[place(cle(k + Avance))], 1);
            ajouter(cle(k), slot(k));
        }
    }
    void precharger(qint64 cle) const
    {
        if (!table_.empty())
            __builtin_prefetch(&table_[place(cle)]);
    }
    void remplacer(qint64 cle, quint32 slot)
    {
        for (size_t k = place(cle); !table_.empty(); k = (k + 1) & masque_) {
            Entree& e = table_[k];
            if (e.slot == Aucun)
                return;
            if (e.cle == cle) {
                e.slot = slot;
                return;
            }
        }
    }
    // Removal with backward shift, so that probe chains stay whole.
    void retirer(qint64 cle)
    {
        if (table_.empty())
            return;
        size_t k = place(cle);
        while (table_[k].slot != Aucun && table_[k].cle != cle)
            k = (k + 1) & masque_;
        if (table_[k].slot == Aucun)
            return;
        --nb_;
        size_t trou = k;
        for (size_t j = (k + 1) & masque_; table_[j].slot != Aucun; j = (j + 1) & masque_) {
            const size_t ideal = place(table_[j].cle);
            // The entry at j may move to the hole when its ideal place is not in (trou, j].
            if (((j - ideal) & masque_) >= ((j - trou) & masque_)) {
                table_[trou] = table_[j];
                trou = j;
            }
        }
        table_[trou] = Entree{};
    }
    void reserver(size_t n)
    {
        size_t c = 16;
        while (c < n * 2)
            c *= 2;
        if (c > table_.size()) {
            TTableAlignee<Entree> ancienne = std::move(table_);
            table_.allouer(c, Entree{});
            masque_ = c - 1;
            nb_ = 0;
            for (const Entree& e : ancienne)
                if (e.slot != Aucun)
                    ajouter(e.cle, e.slot);
        }
    }

private:
    struct Entree {
        qint64 cle = 0;
        quint32 slot = Aucun;
    };
    size_t place(qint64 cle) const
    {
        quint64 h = quint64(cle) * 0x9E3779B97F4A7C15ull;
        return size_t(h ^ (h >> 32)) & masque_;
    }
    void agrandir() { reserver(std::max<size_t>(16, nb_ + 1) * 2); }

    TTableAlignee<Entree> table_;
    size_t masque_ = 0;
    size_t nb_ = 0;
};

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

    void construireEchantillon()
    {
        echantillon.clear();
        echantillon.reserve(cles.size() / Pas + 1);
        for (size_t k = 0; k < cles.size(); k += Pas)
            echantillon.push_back(cles[k]);
    }
    // First place whose key is >= cle.
    size_t borneRapide(qint64 cle) const
    {
        const size_t j = size_t(std::lower_bound(echantillon.begin(), echantillon.end(), cle) - echantillon.begin());
        const size_t debut = j == 0 ? 0 : (j - 1) * Pas;
        const size_t fin = std::min(cles.size(), j * Pas + 1);
        return size_t(std::lower_bound(cles.begin() + qsizetype(debut), cles.begin() + qsizetype(fin), cle) - cles.begin());
    }
};

struct TComparateurIndex {
    const TMemDataSet& ds;
    const TIndexMem& ix;
    int operator()(quint32 a, quint32 b) const
    {
        for (size_t k = 0; k < ix.champs.size(); ++k) {
            int c = ds.colonnes_[size_t(ix.champs[k])]->comparer(a, b, ix.sansCasse);
            if (c)
                return ix.desc[k] ? -c : c;
        }
        return (a > b) - (a < b);
    }
    bool operator()(quint32 a, quint32 b, int) const { return (*this)(a, b) < 0; }
};

// ---------------------------------------------------------------------------------------------
// TField

TField::TField(TMemDataSet* ds, QString nom, TFieldType type, int taille, TFieldKind genre)
    : ds_(ds), nom_(std::move(nom)), type_(type), genre_(genre), taille_(taille)
{
    if (type == ftString || type == ftWideString)
        taille_ = taille > 0 ? taille : 20;
    if (type == ftSmallint || type == ftInteger || type == ftWord || type == ftAutoInc || type == ftLargeint
        || type == ftFloat || type == ftCurrency)
        Alignment = Qt::AlignRight;
}

int TField::DisplayWidth() const
{
    if (displayWidth_ > 0)
        return displayWidth_;
    switch (type_) {
    case ftString: case ftWideString: return taille_;
    case ftDate: return 10;
    case ftDateTime: return 18;
    case ftBoolean: return 5;
    default: return 10;
    }
}

TValeurChamp TField::Valeur() const
{
    const TDataSetState e = ds_->etat_;
    if (e == dsEdit || e == dsInsert)
        return ds_->tampon_[size_t(index_)];
    const quint32 s = ds_->SlotLecture();
    if (s == Aucun)
        return {};
    return ds_->LireSlot(s, this);
}

bool TField::IsNull() const
{
    return Valeur().nul;
}

void TField::EcrireValeur(TValeurChamp v)
{
    TMemDataSet& ds = *ds_;
    if (genre_ != fkData && ds.etat_ == dsCalcFields) {
        ds.colonnes_[size_t(index_)]->ecrire(ds.slotLecture_, v);
        return;
    }
    if (genre_ != fkData && (ds.etat_ == dsEdit || ds.etat_ == dsInsert)) {
        ds.tampon_[size_t(index_)] = std::move(v);
        return;
    }
    if (ds.etat_ != dsEdit && ds.etat_ != dsInsert)
        throw EDatabaseError(QStringLiteral("%1: L'ensemble de données n'est pas en mode édition ou insertion")
                                 .arg(ds.Name()));
    if (!v.nul && (type_ == ftString || type_ == ftWideString) && v.s.size() > taille_)
        v.s.truncate(taille_);
    if (OnValidate) {
        // The handler reads the new value through the field.
        TValeurChamp ancienne = ds.tampon_[size_t(index_)];
        ds.tampon_[size_t(index_)] = v;
        try {
            OnValidate(this);
        } catch (...) {
            ds.tampon_[size_t(index_)] = std::move(ancienne);
            throw;
        }
        ds.tampon_[size_t(index_)] = std::move(ancienne);
    }
    ds.EcrireDonneeChamp(this, std::move(v));
    if (OnChange)
        OnChange(this);
    if (ds.aDesCalcules_ && ds.AutoCalcFields && genre_ == fkData)
        ds.CalculerTampon();
    ds.Signaler(SigEnregistrement);
}

void TField::SetSize(int taille)
{
    if (ds_->Active())
        throw EDatabaseError(QStringLiteral("%1: Impossible d'effectuer cette opération sur un ensemble de données ouvert")
                                 .arg(ds_->Name()));
    taille_ = taille;
}

void TField::Clear()
{
    EcrireValeur(TValeurChamp{});
}

QString TField::AsString() const
{
    const TDataSetState e = ds_->etat_;
    if (e != dsEdit && e != dsInsert && EstTypeTexte(type_)) {
        const quint32 s = ds_->SlotLecture();
        if (s == Aucun)
            return {};
        ds_->AssurerCharge(s);
        const TColonneMem& c = *ds_->colonnes_[size_t(index_)];
        return c.estNul(s) ? QString() : c.texte(s).versQString();
    }
    return TexteDepuisValeur(type_, Valeur());
}

void TField::SetAsString(const QString& v)
{
    EcrireValeur(ValeurDepuisTexte(type_, v));
}

qint64 TField::AsLargeInt() const
{
    const TDataSetState e = ds_->etat_;
    if (e != dsEdit && e != dsInsert && EstTypeEntier(type_) && type_ != ftCurrency) {
        const quint32 s = ds_->SlotLecture();
        if (s == Aucun)
            return 0;
        ds_->AssurerCharge(s);
        return ds_->colonnes_[size_t(index_)]->entier(s);
    }
    const TValeurChamp v = Valeur();
    if (v.nul)
        return 0;
    if (type_ == ftCurrency)
        return v.i / Monnaie::Echelle;
    if (EstTypeEntier(type_))
        return v.i;
    if (EstTypeReel(type_))
        return qint64(v.d);
    const QString t = TexteDepuisValeur(type_, v).trimmed();
    if (t.isEmpty())
        return 0;
    return ValeurDepuisTexte(ftLargeint, t).i;
}

qint32 TField::AsInteger() const
{
    return qint32(AsLargeInt());
}

void TField::SetAsLargeInt(qint64 v)
{
    TValeurChamp x;
    x.nul = false;
    if (EstTypeEntier(type_))
        x.i = type_ == ftCurrency ? v * Monnaie::Echelle : (type_ == ftBoolean ? v != 0 : v);
    else if (EstTypeReel(type_))
        x.d = double(v);
    else
        return SetAsString(QString::number(v));
    EcrireValeur(std::move(x));
}

void TField::SetAsInteger(qint32 v)
{
    SetAsLargeInt(v);
}

double TField::AsFloat() const
{
    const TValeurChamp v = Valeur();
    if (v.nul)
        return 0;
    if (EstTypeReel(type_))
        return v.d;
    if (type_ == ftCurrency)
        return Monnaie::depuisDixMilliemes(v.i).versDouble();
    if (EstTypeEntier(type_))
        return double(v.i);
    const QString t = TexteDepuisValeur(type_, v).trimmed();
    return t.isEmpty() ? 0 : ValeurDepuisTexte(ftFloat, t).d;
}

void TField::SetAsFloat(double v)
{
    EcrireValeur(ValeurDepuisVariant(type_, v));
}

Monnaie TField::AsCurrency() const
{
    const TValeurChamp v = Valeur();
    if (v.nul)
        return Monnaie();
    if (type_ == ftCurrency)
        return Monnaie::depuisDixMilliemes(v.i);
    if (EstTypeEntier(type_))
        return Monnaie::depuisUnites(v.i);
    if (EstTypeReel(type_))
        return Monnaie::depuisDouble(v.d, Arrondi::AuPlusProchePair);
    const QString t = TexteDepuisValeur(type_, v).trimmed();
    return t.isEmpty() ? Monnaie() : Monnaie::depuisDixMilliemes(ValeurDepuisTexte(ftCurrency, t).i);
}

void TField::SetAsCurrency(Monnaie v)
{
    if (type_ == ftCurrency) {
        TValeurChamp x;
        x.nul = false;
        x.i = v.dixMilliemes();
        EcrireValeur(std::move(x));
    } else if (EstTypeTexte(type_)) {
        SetAsString(TexteDepuisValeur(ftCurrency, {false, v.dixMilliemes(), 0, {}, {}}));
    } else {
        SetAsFloat(v.versDouble());
    }
}

bool TField::AsBoolean() const
{
    const TValeurChamp v = Valeur();
    if (v.nul)
        return false;
    if (EstTypeEntier(type_))
        return v.i != 0;
    if (EstTypeReel(type_))
        return v.d != 0;
    return ValeurDepuisTexte(ftBoolean, TexteDepuisValeur(type_, v)).i != 0;
}

void TField::SetAsBoolean(bool v)
{
    if (EstTypeTexte(type_))
        SetAsString(v ? QStringLiteral("True") : QStringLiteral("False"));
    else
        SetAsLargeInt(v ? 1 : 0);
}

double TField::AsDateTime() const
{
    if (LireDateHeure)
        return LireDateHeure(*this);
    const TValeurChamp v = Valeur();
    if (v.nul)
        return 0;
    if (EstTypeReel(type_))
        return v.d;
    if (EstTypeTexte(type_))
        return ValeurDepuisTexte(ftDateTime, v.s).d;
    return double(v.i);
}

void TField::SetAsDateTime(double jour)
{
    if (EstTypeTexte(type_)) {
        SetAsString(TexteDepuisValeur(ftDateTime, {false, 0, jour, {}, {}}));
        return;
    }
    TValeurChamp x;
    x.nul = false;
    x.d = jour;
    if (!EstTypeReel(type_))
        x = ValeurDepuisVariant(type_, jour);
    EcrireValeur(std::move(x));
}

QByteArray TField::AsBytes() const
{
    const TValeurChamp v = Valeur();
    if (type_ == ftBlob)
        return v.b;
    return TexteDepuisValeur(type_, v).toUtf8();
}

void TField::SetAsBytes(const QByteArray& v)
{
    if (type_ != ftBlob)
        return SetAsString(QString::fromUtf8(v));
    TValeurChamp x;
    x.nul = false;
    x.b = v;
    EcrireValeur(std::move(x));
}

QVariant TField::Value() const
{
    return VariantDepuisValeur(type_, Valeur());
}

void TField::SetValue(const QVariant& v)
{
    EcrireValeur(ValeurDepuisVariant(type_, v));
}

QString TField::Text() const
{
    QString t = AsString();
    if (OnGetText)
        OnGetText(const_cast<TField*>(this), t, false);
    return t;
}

QString TField::DisplayText() const
{
    QString t = AsString();
    if (OnGetText)
        OnGetText(const_cast<TField*>(this), t, true);
    return t;
}

void TField::SetText(const QString& texte)
{
    if (OnSetText)
        OnSetText(this, texte);
    else
        SetAsString(texte);
}

// ---------------------------------------------------------------------------------------------
// Structure

TMemDataSet::TMemDataSet(QObject* owner) : QObject(owner) {}

TMemDataSet::~TMemDataSet()
{
    DetacherMaster();
}

TField* TMemDataSet::CreerChamp(const QString& nom, TFieldType type, int taille, TFieldKind genre)
{
    if (Active() && genre == fkData)
        throw EDatabaseError(QStringLiteral("%1: Impossible d'effectuer cette opération sur un ensemble de données ouvert")
                                 .arg(Name()));
    if (FindField(nom))
        throw EDatabaseError(QStringLiteral("%1: Nom de champ en double '%2'").arg(Name(), nom));
    std::unique_ptr<TField> f(new TField(this, nom, type, taille, genre));
    f->index_ = int(champs_.size());
    champs_.push_back(std::move(f));
    if (genre != fkData)
        aDesCalcules_ = true;
    if (Active()) {
        // A calculated field added to an open dataset gets its column now.
        auto c = std::make_unique<TColonneMem>(type, champs_.back()->Size());
        for (quint32 s = 0; s < nbSlots_; ++s)
            c->ajouter();
        colonnes_.push_back(std::move(c));
        TValeurChamp vide;
        tampon_.push_back(vide);
    }
    return champs_.back().get();
}

void TMemDataSet::SupprimerChamps()
{
    VerifierInactif();
    champs_.clear();
    colonnes_.clear();
    aDesCalcules_ = false;
    champsParDefaut_ = false;
}

TField* TMemDataSet::FindField(const QString& nom) const
{
    for (const auto& f : champs_)
        if (f->FieldName().compare(nom, Qt::CaseInsensitive) == 0)
            return f.get();
    return nullptr;
}

TField* TMemDataSet::FieldByName(const QString& nom) const
{
    TField* f = FindField(nom);
    if (!f)
        throw EDatabaseError(QStringLiteral("%1: Champ '%2' non trouvé.").arg(Name(), nom));
    return f;
}

std::vector<TField*> TMemDataSet::ChampsListe(const QString& noms) const
{
    std::vector<TField*> l;
    for (const QString& n : decouperNoms(noms))
        l.push_back(FieldByName(n));
    return l;
}

void TMemDataSet::VerifierActif() const
{
    if (etat_ == dsInactive)
        throw EDatabaseError(QStringLiteral("%1: Impossible d'effectuer cette opération sur un ensemble de données fermé")
                                 .arg(Name()));
}

void TMemDataSet::VerifierInactif() const
{
    if (etat_ != dsInactive)
        throw EDatabaseError(QStringLiteral("%1: Impossible d'effectuer cette opération sur un ensemble de données ouvert")
                                 .arg(Name()));
}

void TMemDataSet::VerifierEdition() const
{
    VerifierActif();
    if (ReadOnly)
        throw EDatabaseError(QStringLiteral("%1: Impossible de modifier un ensemble de données en lecture seule")
                                 .arg(Name()));
}

void TMemDataSet::CreerColonnes()
{
    colonnes_.clear();
    for (const auto& f : champs_)
        colonnes_.push_back(std::make_unique<TColonneMem>(f->DataType(), f->Size()));
    tampon_.assign(champs_.size(), TValeurChamp{});
}

quint32 TMemDataSet::NouveauSlot()
{
    const quint32 s = nbSlots_++;
    for (auto& c : colonnes_)
        c->ajouter();
    if ((s & 63) == 0) {
        supprimes_.push_back(0);
        nonCharges_.push_back(0);
    }
    if (ChargementALaDemande) {
        Marquer(nonCharges_, s, true);
        nonChargesExistent_ = true;
    }
    return s;
}

void TMemDataSet::Marquer(std::vector<quint64>& bits, quint32 slot, bool v)
{
    if (v)
        bits[slot >> 6] |= quint64(1) << (slot & 63);
    else
        bits[slot >> 6] &= ~(quint64(1) << (slot & 63));
}

quint32 TMemDataSet::SlotLecture() const
{
    if (etat_ == dsCalcFields || etat_ == dsFilter)
        return slotLecture_;
    return etat_ == dsInactive ? Aucun : slotCourant_;
}

void TMemDataSet::AssurerCharge(quint32 slot)
{
    if (!nonChargesExistent_ || !((nonCharges_[slot >> 6] >> (slot & 63)) & 1))
        return;
    Marquer(nonCharges_, slot, false);
    ChargerEnregistrement(TBookmark{slot}, versArriere_);
}

TValeurChamp TMemDataSet::LireSlot(quint32 slot, const TField* champ) const
{
    auto* self = const_cast<TMemDataSet*>(this);
    self->AssurerCharge(slot);
    TValeurChamp v;
    colonnes_[size_t(champ->Index())]->lire(slot, v);
    return v;
}

bool TMemDataSet::EstCharge(TBookmark b) const
{
    return BookmarkValid(b) && !((nonCharges_[b.slot >> 6] >> (b.slot & 63)) & 1);
}

void TMemDataSet::MarquerCharge(TBookmark b, bool charge)
{
    if (!BookmarkValid(b))
        return;
    Marquer(nonCharges_, b.slot, !charge);
    if (!charge)
        nonChargesExistent_ = true;
}

TBookmark TMemDataSet::BookmarkALaPosition(int recNo)
{
    const auto& v = Vue();
    if (recNo < 1 || recNo > int(v.size()))
        return {};
    return TBookmark{v[size_t(recNo - 1)]};
}

TValeurChamp TMemDataSet::ValeurEnregistrement(TBookmark b, const TField* champ)
{
    if (!BookmarkValid(b))
        return {};
    if ((etat_ == dsEdit || etat_ == dsInsert) && b.slot == slotEdite_)
        return tampon_[size_t(champ->Index())];
    if (champ->Calcule() && etat_ != dsCalcFields)
        CalculerChamps(b.slot);
    return LireSlot(b.slot, champ);
}

void TMemDataSet::EcrireValeurEnregistrement(TBookmark b, const TField* champ, const TValeurChamp& v)
{
    if (!BookmarkValid(b))
        throw EDatabaseError(QStringLiteral("%1: Enregistrement non trouvé").arg(Name()));
    const bool indexe = std::any_of(index_.begin(), index_.end(), [&](const auto& ix) {
        return std::find(ix->champs.begin(), ix->champs.end(), champ->Index()) != ix->champs.end();
    });
    if (indexe)
        RetirerDesIndex(b.slot);
    colonnes_[size_t(champ->Index())]->ecrire(b.slot, v);
    if (indexe) {
        AjouterAuxIndex(b.slot);
        InvaliderVue();
    }
}

QString TMemDataSet::TexteEnregistrement(TBookmark b, const TField* champ, bool affichage)
{
    const TValeurChamp v = ValeurEnregistrement(b, champ);
    QString t = TexteDepuisValeur(champ->DataType(), v);
    if (champ->OnGetText) {
        // The handler reads the record through its fields.
        const TDataSetState etat = etat_;
        const quint32 lecture = slotLecture_;
        const bool courant = (etat_ == dsEdit || etat_ == dsInsert) && b.slot == slotEdite_;
        if (!courant) {
            etat_ = dsCalcFields;
            slotLecture_ = b.slot;
        }
        try {
            champ->OnGetText(const_cast<TField*>(champ), t, affichage);
        } catch (...) {
            etat_ = etat;
            slotLecture_ = lecture;
            throw;
        }
        etat_ = etat;
        slotLecture_ = lecture;
    }
    return t;
}

void TMemDataSet::CalculerChamps(quint32 slot)
{
    if (!aDesCalcules_ || slot == Aucun)
        return;
    const TDataSetState etat = etat_;
    const quint32 lecture = slotLecture_;
    etat_ = dsCalcFields;
    slotLecture_ = slot;
    try {
        for (const auto& f : champs_) {
            if (f->FieldKind() == fkCalculated)
                colonnes_[size_t(f->Index())]->ecrire(slot, TValeurChamp{});
            else if (f->FieldKind() == fkLookup) {
                TValeurChamp v;
                ValeurLookup(f.get(), v);
                colonnes_[size_t(f->Index())]->ecrire(slot, v);
            }
        }
        if (OnCalcFields)
            OnCalcFields(this);
    } catch (...) {
        etat_ = etat;
        slotLecture_ = lecture;
        throw;
    }
    etat_ = etat;
    slotLecture_ = lecture;
}

void TMemDataSet::ValeurLookup(TField* champ, TValeurChamp& v)
{
    v = {};
    if (!champ->LookupDataSet || !champ->LookupDataSet->Active())
        return;
    QVariantList cles;
    for (TField* k : ChampsListe(champ->KeyFields))
        cles << k->Value();
    const QVariant r = champ->LookupDataSet->Lookup(champ->LookupKeyFields,
                                                    cles.size() == 1 ? cles[0] : QVariant(cles),
                                                    champ->LookupResultField);
    v = ValeurDepuisVariant(champ->DataType(), r);
}

void TMemDataSet::CalculerTampon()
{
    if (!aDesCalcules_)
        return;
    for (const auto& f : champs_) {
        if (f->FieldKind() == fkCalculated)
            tampon_[size_t(f->Index())] = {};
        else if (f->FieldKind() == fkLookup)
            ValeurLookup(f.get(), tampon_[size_t(f->Index())]);
    }
    if (OnCalcFields) {
        // Calculated fields are written into the buffer: the edit state accepts them.
        const bool sauv = AutoCalcFields;
        AutoCalcFields = false;
        try {
            OnCalcFields(this);
        } catch (...) {
            AutoCalcFields = sauv;
            throw;
        }
        AutoCalcFields = sauv;
    }
}

void TMemDataSet::EcrireDonneeChamp(TField* champ, TValeurChamp&& v)
{
    if (champ->ReadOnly && champ->FieldKind() == fkData)
        throw EDatabaseError(QStringLiteral("Le champ '%1' ne peut pas être modifié").arg(champ->DisplayLabel()));
    tampon_[size_t(champ->Index())] = std::move(v);
    modifie_ = true;
}

// ---------------------------------------------------------------------------------------------
// Life cycle

void TMemDataSet::Open()
{
    if (Active())
        return;
    if (ouvertureEnCours_) {
        OuvrirStructure(); // called from BeforeOpen
        return;
    }
    ouvertureEnCours_ = true;
    try {
        DoBeforeOpen();
        if (!Active())
            OuvrirStructure();
    } catch (...) {
        ouvertureEnCours_ = false;
        throw;
    }
    ouvertureEnCours_ = false;
    AllerA(0, false);
    bof_ = true;
    DoAfterOpen();
    if (!Vue().empty())
        DoAfterScroll();
    Signaler(SigDonnees | SigEtat);
}

void TMemDataSet::OuvrirStructure()
{
    if (champs_.empty()) {
        for (const TFieldDef& d : FieldDefs)
            CreerChamp(d.Name, d.DataType, d.Size)->Required = d.Required;
        champsParDefaut_ = !champs_.empty();
    }
    if (champs_.empty())
        throw EDatabaseError(QStringLiteral("%1: Aucune définition de champ").arg(Name()));
    CreerColonnes();
    nbSlots_ = 0;
    supprimes_.clear();
    nonCharges_.clear();
    nonChargesExistent_ = false;
    naturel_.clear();
    etat_ = dsBrowse;
    try {
        CreerIndexDepuisDefs();
    } catch (...) {
        etat_ = dsInactive;
        throw;
    }
    InvaliderVue();
    slotCourant_ = Aucun;
    eof_ = bof_ = true;
}

void TMemDataSet::Close()
{
    if (!Active())
        return;
    DoBeforeClose();
    etat_ = dsInactive;
    index_.clear();
    courant_ = nullptr;
    colonnes_.clear();
    tampon_.clear();
    naturel_.clear();
    vue_.clear();
    supprimes_.clear();
    nonCharges_.clear();
    nbSlots_ = 0;
    slotCourant_ = slotEdite_ = Aucun;
    eof_ = bof_ = true;
    modifie_ = false;
    vueValide_ = false;
    if (champsParDefaut_) {
        champs_.clear();
        aDesCalcules_ = false;
        champsParDefaut_ = false;
    }
    DoAfterClose();
    Signaler(SigDonnees | SigEtat);
}

void TMemDataSet::DoBeforeOpen() { if (BeforeOpen) BeforeOpen(this); }
void TMemDataSet::DoAfterOpen() { if (AfterOpen) AfterOpen(this); }
void TMemDataSet::DoBeforeClose() { if (BeforeClose) BeforeClose(this); }
void TMemDataSet::DoAfterClose() { if (AfterClose) AfterClose(this); }
void TMemDataSet::DoBeforeInsert() { if (BeforeInsert) BeforeInsert(this); }
void TMemDataSet::DoAfterInsert() { if (AfterInsert) AfterInsert(this); }
void TMemDataSet::DoBeforeEdit() { if (BeforeEdit) BeforeEdit(this); }
void TMemDataSet::DoAfterEdit() { if (AfterEdit) AfterEdit(this); }
void TMemDataSet::DoBeforePost() { if (BeforePost) BeforePost(this); }
void TMemDataSet::DoAfterPost() { if (AfterPost) AfterPost(this); }
void TMemDataSet::DoBeforeCancel() { if (BeforeCancel) BeforeCancel(this); }
void TMemDataSet::DoAfterCancel() { if (AfterCancel) AfterCancel(this); }
void TMemDataSet::DoBeforeDelete() { if (BeforeDelete) BeforeDelete(this); }
void TMemDataSet::DoAfterDelete() { if (AfterDelete) AfterDelete(this); }
void TMemDataSet::DoBeforeScroll() { if (BeforeScroll) BeforeScroll(this); }
void TMemDataSet::DoAfterScroll() { if (AfterScroll) AfterScroll(this); }
void TMemDataSet::DoBeforeRefresh() { if (BeforeRefresh) BeforeRefresh(this); }
void TMemDataSet::DoAfterRefresh() { if (AfterRefresh) AfterRefresh(this); }
void TMemDataSet::DoOnNewRecord() { if (OnNewRecord) OnNewRecord(this); }

void TMemDataSet::connectNotify(const QMetaMethod&)
{
    ++abonnes_;
}

void TMemDataSet::disconnectNotify(const QMetaMethod&)
{
    abonnes_ = std::max(0, abonnes_ - 1);
}

void TMemDataSet::Signaler(int quoi)
{
    if (abonnes_ == 0 && desactivations_ == 0)
        return; // nobody listens: no signal to send
    if (desactivations_ > 0) {
        signauxEnAttente_ |= quoi;
        return;
    }
    if (quoi & SigDonnees)
        emit donneesChangees();
    else if (quoi & SigEnregistrement)
        emit enregistrementChange();
    if (quoi & SigEtat)
        emit etatChange();
}

void TMemDataSet::DisableControls()
{
    ++desactivations_;
}

void TMemDataSet::EnableControls()
{
    if (desactivations_ == 0)
        return;
    if (--desactivations_ == 0 && signauxEnAttente_) {
        const int quoi = signauxEnAttente_;
        signauxEnAttente_ = 0;
        // Grids and details take the whole dataset again, as after any suspended change.
        Signaler(SigDonnees | (quoi & SigEtat));
    }
}

// ---------------------------------------------------------------------------------------------
// Order, view and cursor

const std::vector<quint32>& TMemDataSet::Ordre()
{
    if (courant_ && !indexDesactives_) {
        ResoudreIndex(*courant_);
        return courant_->ordre;
    }
    return naturel_;
}

const std::vector<quint32>& TMemDataSet::Vue()
{
    const bool filtre = filtered_ && (filtreCompile_ || OnFilterRecord);
    const bool detail = master_ && !masterFields_.isEmpty() && master_->Active();
    if (!filtre && !detail)
        return Ordre();
    if (vueValide_)
        return vue_;
    if (filtre && filtreCompile_)
        filtreCompile_->Preparer(*this, filterOptions_);
    std::vector<TField*> champsDetail;
    std::vector<TValeurChamp> valeursMaster;
    bool masterVide = false;
    if (detail) {
        const auto maitres = master_->ChampsListe(masterFields_);
        if (!detailFields_.isEmpty())
            champsDetail = ChampsListe(detailFields_);
        else if (courant_) {
            for (size_t k = 0; k < maitres.size() && k < courant_->champs.size(); ++k)
                champsDetail.push_back(Fields(courant_->champs[k]));
        } else {
            for (TField* m : maitres)
                champsDetail.push_back(FieldByName(m->FieldName()));
        }
        masterVide = master_->State() == dsBrowse && master_->IsEmpty();
        for (size_t k = 0; k < champsDetail.size() && k < maitres.size(); ++k)
            valeursMaster.push_back(ValeurDepuisVariant(champsDetail[k]->DataType(), maitres[k]->Value()));
    }
    const auto& ordre = Ordre();
    std::vector<quint32> v;
    if (!masterVide) {
        for (quint32 s : ordre) {
            bool ok = true;
            for (size_t k = 0; ok && k < valeursMaster.size(); ++k)
                ok = !valeursMaster[k].nul
                    && colonnes_[size_t(champsDetail[k]->Index())]->comparerValeur(s, valeursMaster[k], false, false) == 0;
            if (ok && filtre)
                ok = Accepte(s);
            if (ok)
                v.push_back(s);
        }
    }
    vue_ = std::move(v);
    vueValide_ = true;
    return vue_;
}

bool TMemDataSet::Accepte(quint32 slot)
{
    if (aDesCalcules_)
        CalculerChamps(slot);
    if (filtreCompile_ && !filtreCompile_->Accepte(*this, slot))
        return false;
    if (OnFilterRecord) {
        const TDataSetState etat = etat_;
        const quint32 lecture = slotLecture_;
        etat_ = dsFilter;
        slotLecture_ = slot;
        bool accepte = true;
        try {
            OnFilterRecord(this, accepte);
        } catch (...) {
            etat_ = etat;
            slotLecture_ = lecture;
            throw;
        }
        etat_ = etat;
        slotLecture_ = lecture;
        return accepte;
    }
    return true;
}

void TMemDataSet::InvaliderVue()
{
    vueValide_ = false;
    posConnue_ = false;
}

int TMemDataSet::ChercherDansVue(quint32 slot)
{
    if (slot == Aucun || slot >= nbSlots_ || EstSupprime(slot))
        return -1;
    const auto& v = Vue();
    if (courant_ && !indexDesactives_) {
        TComparateurIndex cmp{*this, *courant_};
        auto it = std::lower_bound(v.begin(), v.end(), slot, [&](quint32 a, quint32 b) { return cmp(a, b) < 0; });
        return (it != v.end() && *it == slot) ? int(it - v.begin()) : -1;
    }
    auto it = std::find(v.begin(), v.end(), slot);
    return it != v.end() ? int(it - v.begin()) : -1;
}

int TMemDataSet::PosCourante()
{
    if (!posConnue_) {
        pos_ = ChercherDansVue(slotCourant_);
        posConnue_ = true;
        if (pos_ < 0)
            Resynchroniser();
    }
    return pos_;
}

// The current record left the view (deleted, filtered out): the cursor takes the record now at
// its former place, or the last one.
void TMemDataSet::Resynchroniser()
{
    const auto& v = Vue();
    if (v.empty()) {
        pos_ = -1;
        slotCourant_ = Aucun;
        eof_ = bof_ = true;
    } else {
        pos_ = std::clamp(pos_ < 0 ? 0 : pos_, 0, int(v.size()) - 1);
        slotCourant_ = v[size_t(pos_)];
        if (aDesCalcules_)
            CalculerChamps(slotCourant_);
    }
    posConnue_ = true;
}

void TMemDataSet::AllerA(int pos, bool evenements)
{
    if (evenements)
        DoBeforeScroll();
    const auto& v = Vue();
    if (v.empty()) {
        pos_ = -1;
        slotCourant_ = Aucun;
        eof_ = bof_ = true;
    } else {
        pos_ = std::clamp(pos, 0, int(v.size()) - 1);
        slotCourant_ = v[size_t(pos_)];
        bof_ = eof_ = false;
    }
    posConnue_ = true;
    if (aDesCalcules_)
        CalculerChamps(slotCourant_);
    if (evenements)
        DoAfterScroll();
    Signaler(SigEnregistrement);
}

void TMemDataSet::AllerASlot(quint32 slot)
{
    DoBeforeScroll();
    slotCourant_ = slot;
    posConnue_ = false;
    bof_ = eof_ = false;
    if (aDesCalcules_)
        CalculerChamps(slot);
    DoAfterScroll();
    Signaler(SigEnregistrement);
}

void TMemDataSet::First()
{
    VerifierActif();
    CheckBrowseMode();
    AllerA(0);
    bof_ = true;
}

void TMemDataSet::Last()
{
    VerifierActif();
    CheckBrowseMode();
    AllerA(int(Vue().size()) - 1);
    eof_ = true;
}

void TMemDataSet::Next()
{
    Avancer(1);
}

void TMemDataSet::Prior()
{
    Avancer(-1);
}

// One step forward or back; at the end of the view, Eof (or Bof) is set and the record stays.
void TMemDataSet::Avancer(int sens)
{
    VerifierActif();
    CheckBrowseMode();
    const int p = PosCourante();
    if (p < 0) {
        eof_ = bof_ = true;
        return;
    }
    versArriere_ = sens < 0;
    const int cible = p + sens;
    if (cible >= 0 && cible < int(Vue().size())) {
        AllerA(cible);
    } else {
        eof_ = sens > 0;
        bof_ = sens < 0;
    }
}

int TMemDataSet::MoveBy(int n)
{
    int fait = 0;
    while (n > 0 && !Eof()) {
        Next();
        if (!Eof()) {
            ++fait;
        }
        --n;
    }
    while (n < 0 && !Bof()) {
        Prior();
        if (!Bof()) {
            --fait;
        }
        ++n;
    }
    return fait;
}

bool TMemDataSet::IsEmpty()
{
    VerifierActif();
    return Vue().empty() && etat_ != dsInsert;
}

int TMemDataSet::RecordCount()
{
    VerifierActif();
    return int(Vue().size());
}

int TMemDataSet::RecNo()
{
    VerifierActif();
    if (etat_ == dsInsert)
        return 0;
    return PosCourante() + 1;
}

void TMemDataSet::SetRecNo(int recNo)
{
    VerifierActif();
    CheckBrowseMode();
    AllerA(recNo - 1);
}

// ---------------------------------------------------------------------------------------------
// Editing

void TMemDataSet::InitialiserTampon()
{
    for (auto& v : tampon_) {
        v.nul = true;
        v.i = 0;
        v.d = 0;
        if (!v.s.isNull())
            v.s = QString();
        if (!v.b.isNull())
            v.b = QByteArray();
    }
    modifie_ = false;
}

void TMemDataSet::Append()
{
    Inserer(true);
}

void TMemDataSet::Insert()
{
    Inserer(false);
}

void TMemDataSet::Inserer(bool ajout)
{
    VerifierEdition();
    CheckBrowseMode();
    DoBeforeInsert();
    DoBeforeScroll();
    InitialiserTampon();
    slotEdite_ = Aucun;
    insererAvant_ = ajout ? Aucun : slotCourant_;
    etat_ = dsInsert;
    DoOnNewRecord();
    modifie_ = false;
    if (aDesCalcules_)
        CalculerTampon();
    DoAfterInsert();
    DoAfterScroll();
    Signaler(SigEnregistrement | SigEtat);
}

// Runs an operation; a dataset error goes to the error handler, which may ask for another try.
void TMemDataSet::Tenter(const std::function<void()>& operation, const TErreur& gestionnaire)
{
    for (;;) {
        try {
            operation();
            return;
        } catch (const EDatabaseError& e) {
            TDataAction action = daFail;
            if (gestionnaire)
                gestionnaire(this, e, action);
            if (action == daRetry)
                continue;
            if (action == daAbort)
                throw EAbort();
            throw;
        }
    }
}

void TMemDataSet::Edit()
{
    VerifierEdition();
    if (etat_ == dsEdit || etat_ == dsInsert)
        return;
    if (slotCourant_ == Aucun || PosCourante() < 0)
        throw EDatabaseError(QStringLiteral("%1: Impossible d'effectuer cette opération sur un ensemble de données vide")
                                 .arg(Name()));
    Tenter([this] { DoBeforeEdit(); }, OnEditError);
    AssurerCharge(slotCourant_);
    for (size_t k = 0; k < champs_.size(); ++k)
        colonnes_[k]->lire(slotCourant_, tampon_[k]);
    slotEdite_ = slotCourant_;
    modifie_ = false;
    etat_ = dsEdit;
    DoAfterEdit();
    Signaler(SigEtat);
}

void TMemDataSet::CheckBrowseMode()
{
    VerifierActif();
    if (etat_ == dsEdit || etat_ == dsInsert) {
        if (modifie_)
            Post();
        else
            Cancel();
    }
}

void TMemDataSet::Post()
{
    VerifierActif();
    if (etat_ != dsEdit && etat_ != dsInsert)
        return;
    Tenter([this] {
        DoBeforePost();
        for (const auto& f : champs_) {
            if (f->FieldKind() == fkData && f->Required && f->DataType() != ftAutoInc
                && tampon_[size_t(f->Index())].nul)
                throw EDatabaseError(QStringLiteral("Le champ '%1' doit avoir une valeur").arg(f->DisplayLabel()));
        }
        for (const auto& f : champs_) {
            if (f->DataType() != ftAutoInc || f->FieldKind() != fkData)
                continue;
            TValeurChamp& v = tampon_[size_t(f->Index())];
            if (v.nul && etat_ == dsInsert) {
                v.nul = false;
                v.i = ++autoIncMax_;
            } else if (!v.nul && v.i > autoIncMax_) {
                autoIncMax_ = v.i;
            }
        }
        if (aDesCalcules_ && AutoCalcFields)
            CalculerTampon();
        if (!indexDesactives_)
            VerifierUnicite(etat_ == dsEdit ? slotEdite_ : Aucun);
    }, OnPostError);
    quint32 slot;
    if (etat_ == dsInsert) {
        slot = NouveauSlot();
        for (size_t k = 0; k < champs_.size(); ++k)
            colonnes_[k]->ecrire(slot, tampon_[k]);
        // An inserted record comes before the record that was current, an appended one last.
        if (insererAvant_ == Aucun || insererAvant_ >= slot || EstSupprime(insererAvant_))
            naturel_.push_back(slot);
        else
            naturel_.insert(std::find(naturel_.begin(), naturel_.end(), insererAvant_), slot);
        if (!indexDesactives_)
            AjouterAuxIndex(slot);
        // Appending in record order keeps an up-to-date filtered view up to date.
        const bool fin = naturel_.back() == slot && !courant_;
        if (vueValide_ && fin && !master_) {
            if (Accepte(slot))
                vue_.push_back(slot);
            posConnue_ = false;
        } else {
            InvaliderVue();
        }
    } else {
        slot = slotEdite_;
        if (!indexDesactives_)
            RetirerDesIndex(slot);
        for (size_t k = 0; k < champs_.size(); ++k)
            colonnes_[k]->ecrire(slot, tampon_[k]);
        if (!indexDesactives_)
            AjouterAuxIndex(slot);
        InvaliderVue();
    }
    etat_ = dsBrowse;
    slotCourant_ = slot;
    slotEdite_ = Aucun;
    posConnue_ = false;
    eof_ = bof_ = false;
    modifie_ = false;
    if ((filtered_ && (filtreCompile_ || OnFilterRecord)) || master_)
        PosCourante(); // a record that left the view gives its place to the next one
    DoAfterPost();
    Signaler(SigEnregistrement | SigEtat);
}

void TMemDataSet::Cancel()
{
    VerifierActif();
    if (etat_ != dsEdit && etat_ != dsInsert)
        return;
    DoBeforeCancel();
    etat_ = dsBrowse;
    slotEdite_ = Aucun;
    modifie_ = false;
    InitialiserTampon();
    if (slotCourant_ != Aucun && aDesCalcules_)
        CalculerChamps(slotCourant_);
    DoAfterCancel();
    Signaler(SigEnregistrement | SigEtat);
}

void TMemDataSet::Delete()
{
    VerifierEdition();
    if (etat_ == dsInsert) {
        Cancel();
        return;
    }
    if (etat_ == dsEdit)
        Cancel();
    const int p = PosCourante();
    if (p < 0)
        throw EDatabaseError(QStringLiteral("%1: Impossible d'effectuer cette opération sur un ensemble de données vide")
                                 .arg(Name()));
    Tenter([this] { DoBeforeDelete(); }, OnDeleteError);
    const quint32 slot = slotCourant_;
    // A computed filtered view only loses the record (no new filtering pass).
    const bool vueGardee = vueValide_ && size_t(p) < vue_.size() && vue_[size_t(p)] == slot;
    if (!indexDesactives_)
        RetirerDesIndex(slot);
    if (size_t(p) < naturel_.size() && naturel_[size_t(p)] == slot)
        naturel_.erase(naturel_.begin() + p);
    else
        naturel_.erase(std::find(naturel_.begin(), naturel_.end(), slot));
    Marquer(supprimes_, slot, true);
    for (auto& c : colonnes_)
        c->ecrire(slot, TValeurChamp{});
    if (vueGardee)
        vue_.erase(vue_.begin() + p);
    else
        InvaliderVue();
    const auto& v = Vue();
    if (v.empty()) {
        pos_ = -1;
        slotCourant_ = Aucun;
        eof_ = bof_ = true;
    } else {
        pos_ = std::min(p, int(v.size()) - 1);
        slotCourant_ = v[size_t(pos_)];
        eof_ = bof_ = false;
        if (aDesCalcules_)
            CalculerChamps(slotCourant_);
    }
    posConnue_ = true;
    DoAfterDelete();
    Signaler(SigDonnees);
}

void TMemDataSet::EmptyTable()
{
    VerifierActif();
    if (etat_ == dsEdit || etat_ == dsInsert)
        Cancel();
    for (auto& c : colonnes_)
        c->vider();
    nbSlots_ = 0;
    supprimes_.clear();
    nonCharges_.clear();
    nonChargesExistent_ = false;
    naturel_.clear();
    for (auto& ix : index_) {
        ix->ordre.clear();
        ix->hachage.vider();
        ix->cles.clear();
        ix->echantillon.clear();
        ix->attente.clear();
    }
    vue_.clear();
    InvaliderVue();
    slotCourant_ = Aucun;
    pos_ = -1;
    eof_ = bof_ = true;
    Signaler(SigDonnees);
}

void TMemDataSet::Refresh()
{
    VerifierActif();
    CheckBrowseMode();
    DoBeforeRefresh();
    InvaliderVue();
    PosCourante();
    DoAfterRefresh();
    Signaler(SigDonnees);
}

void TMemDataSet::AppendRecord(const QVariantList& valeurs)
{
    Append();
    try {
        for (int k = 0; k < valeurs.size() && k < FieldCount(); ++k)
            if (Fields(k)->FieldKind() == fkData)
                Fields(k)->SetValue(valeurs[k]);
        Post();
    } catch (...) {
        Cancel();
        throw;
    }
}

// ---------------------------------------------------------------------------------------------
// Bookmarks

TBookmark TMemDataSet::GetBookmark() const
{
    if (!Active() || slotCourant_ == Aucun || etat_ == dsInsert)
        return {};
    return TBookmark{slotCourant_};
}

bool TMemDataSet::BookmarkValid(TBookmark b) const
{
    return Active() && b.slot < nbSlots_ && !EstSupprime(b.slot);
}

void TMemDataSet::GotoBookmark(TBookmark b)
{
    VerifierActif();
    CheckBrowseMode();
    const int p = ChercherDansVue(b.slot);
    if (p < 0)
        throw EDatabaseError(QStringLiteral("%1: Enregistrement non trouvé").arg(Name()));
    AllerA(p);
}

int TMemDataSet::CompareBookmarks(TBookmark a, TBookmark b) const
{
    auto* self = const_cast<TMemDataSet*>(this);
    const int pa = self->ChercherDansVue(a.slot), pb = self->ChercherDansVue(b.slot);
    return (pa > pb) - (pa < pb);
}

// ---------------------------------------------------------------------------------------------
// Indexes

TIndexMem* TMemDataSet::TrouverIndex(const QString& nom) const
{
    for (const auto& ix : index_)
        if (!ix->interne && ix->def.Name.compare(nom, Qt::CaseInsensitive) == 0)
            return ix.get();
    return nullptr;
}

void TMemDataSet::ConstruireIndex(TIndexMem& ix)
{
    ix.attente.clear();
    ix.ordre = naturel_;
    if (ix.rapide) {
        const TColonneMem& c = *colonnes_[size_t(ix.champs[0])];
        std::vector<std::pair<qint64, quint32>> paires;
        paires.reserve(ix.ordre.size());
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
        paires.erase(std::unique(paires.begin(), paires.end(),
                                 [](const auto& a, const auto& b) { return a.first == b.first; }),
                     paires.end());
        ix.hachage.vider();
        ix.hachage.ajouterLot(paires.size(), [&](size_t k) { return paires[k].first; },
                              [&](size_t k) { return paires[k].second; });
        ix.construireEchantillon();
    } else {
        TComparateurIndex cmp{*this, ix};
        std::sort(ix.ordre.begin(), ix.ordre.end(), [&](quint32 a, quint32 b) { return cmp(a, b) < 0; });
    }
    if (ix.unique) {
        for (size_t k = 1; k < ix.ordre.size(); ++k) {
            bool egal = true;
            for (int f : ix.champs)
                egal = egal && colonnes_[size_t(f)]->comparer(ix.ordre[k - 1], ix.ordre[k], ix.sansCasse) == 0;
            if (egal)
                throw EDatabaseError(QStringLiteral("%1: Violation de clé dans l'index '%2'").arg(Name(), ix.def.Name));
        }
    }
}

void TMemDataSet::ResoudreIndex(TIndexMem& ix)
{
    if (ix.attente.empty())
        return;
    if (ix.attente.size() * 8 > ix.ordre.size()) {
        // Many additions: rebuilt from the live records.
        ConstruireIndex(ix);
        return;
    }
    TComparateurIndex cmp{*this, ix};
    auto moins = [&](quint32 a, quint32 b) { return cmp(a, b) < 0; };
    std::sort(ix.attente.begin(), ix.attente.end(), moins);
    std::vector<quint32> fusion(ix.ordre.size() + ix.attente.size());
    std::merge(ix.ordre.begin(), ix.ordre.end(), ix.attente.begin(), ix.attente.end(), fusion.begin(), moins);
    ix.ordre = std::move(fusion);
    ix.attente.clear();
    if (ix.rapide) {
        const TColonneMem& c = *colonnes_[size_t(ix.champs[0])];
        ix.cles.resize(ix.ordre.size());
        for (size_t k = 0; k < ix.ordre.size(); ++k)
            ix.cles[k] = c.estNul(ix.ordre[k]) ? std::numeric_limits<qint64>::min() : c.entier(ix.ordre[k]);
        ix.construireEchantillon();
    }
}

void TMemDataSet::RetirerDesIndex(quint32 slot)
{
    for (auto& ix : index_) {
        ResoudreIndex(*ix);
        TComparateurIndex cmp{*this, *ix};
        auto it = std::lower_bound(ix->ordre.begin(), ix->ordre.end(), slot,
                                   [&](quint32 x, quint32 y) { return cmp(x, y) < 0; });
        if (it == ix->ordre.end() || *it != slot)
            it = std::find(ix->ordre.begin(), ix->ordre.end(), slot);
        if (it == ix->ordre.end())
            continue;
        const auto k = it - ix->ordre.begin();
        ix->ordre.erase(it);
        if (ix->rapide) {
            const qint64 cle = ix->cles[size_t(k)];
            ix->cles.erase(ix->cles.begin() + k);
            ix->construireEchantillon();
            // The key now leads to the next record holding it, if any.
            if (ix->hachage.trouver(cle) == slot) {
                if (size_t(k) < ix->cles.size() && ix->cles[size_t(k)] == cle
                    && !colonnes_[size_t(ix->champs[0])]->estNul(ix->ordre[size_t(k)]))
                    ix->hachage.remplacer(cle, ix->ordre[size_t(k)]);
                else
                    ix->hachage.retirer(cle);
            }
        }
    }
}

void TMemDataSet::AjouterAuxIndex(quint32 slot)
{
    for (auto& ix : index_) {
        ix->attente.push_back(slot);
        if (ix->rapide) {
            const TColonneMem& c = *colonnes_[size_t(ix->champs[0])];
            if (!c.estNul(slot))
                ix->hachage.ajouter(c.entier(slot), slot);
        }
    }
}

void TMemDataSet::VerifierUnicite(quint32 exclu)
{
    for (auto& ix : index_) {
        if (!ix->unique)
            continue;
        std::vector<TValeurChamp> cles;
        for (int f : ix->champs)
            cles.push_back(tampon_[size_t(f)]);
        ResoudreIndex(*ix);
        const int p = BorneInferieure(*ix, cles, false, ix->sansCasse);
        for (int k = p; k < int(ix->ordre.size()) && k <= p + 1; ++k) {
            const quint32 s = ix->ordre[size_t(k)];
            if (s == exclu)
                continue;
            bool egal = true;
            for (size_t c = 0; egal && c < cles.size(); ++c)
                egal = colonnes_[size_t(ix->champs[c])]->comparerValeur(s, cles[c], ix->sansCasse, false) == 0;
            if (egal)
                throw EDatabaseError(QStringLiteral("%1: Violation de clé dans l'index '%2'").arg(Name(), ix->def.Name));
        }
    }
}

int TMemDataSet::BorneInferieure(TIndexMem& ix, const std::vector<TValeurChamp>& cles, bool partiel, bool sansCasse)
{
    if (ix.rapide && cles.size() == 1 && !cles[0].nul)
        return int(ix.borneRapide(cles[0].i));
    const TLocateOptions o = (sansCasse ? loCaseInsensitive : 0) | (partiel ? loPartialKey : 0);
    auto it = std::lower_bound(ix.ordre.begin(), ix.ordre.end(), 0, [&](quint32 s, int) {
        return ComparerSlotCles(s, {}, cles, o, cles.size(), &ix) < 0;
    });
    return int(it - ix.ordre.begin());
}

int TMemDataSet::ComparerSlotCles(quint32 slot, const std::vector<TField*>& champs,
                                  const std::vector<TValeurChamp>& cles, TLocateOptions options, size_t n,
                                  const TIndexMem* ix) const
{
    for (size_t k = 0; k < n; ++k) {
        const int f = ix ? ix->champs[k] : champs[k]->Index();
        const bool partiel = (options & loPartialKey) && (!ix || k + 1 == n);
        int c = colonnes_[size_t(f)]->comparerValeur(slot, cles[k], options & loCaseInsensitive, partiel);
        if (c)
            return (ix && ix->desc[k]) ? -c : c;
    }
    return 0;
}

void TMemDataSet::CreerIndexDepuisDefs()
{
    index_.clear();
    courant_ = nullptr;
    const auto defs = IndexDefs;
    IndexDefs.clear();
    for (const TIndexDef& d : defs)
        AddIndex(d.Name, d.Fields, d.Options, d.DescFields);
    if (!indexName_.isEmpty())
        SetIndexName(indexName_);
    else if (!indexFieldNames_.isEmpty())
        SetIndexFieldNames(indexFieldNames_);
}

TIndexMem* TMemDataSet::CreerIndex(const TIndexDef& def, bool interne)
{
    auto ix = std::make_unique<TIndexMem>();
    ix->def = def;
    ix->interne = interne;
    const QStringList desc = decouperNoms(def.DescFields);
    for (TField* f : ChampsListe(def.Fields)) {
        ix->champs.push_back(f->Index());
        ix->desc.push_back((def.Options & ixDescending) || desc.contains(f->FieldName(), Qt::CaseInsensitive));
    }
    if (ix->champs.empty())
        throw EDatabaseError(QStringLiteral("%1: Aucun champ pour l'index '%2'").arg(Name(), def.Name));
    ix->sansCasse = def.Options & ixCaseInsensitive;
    ix->unique = def.Options & (ixUnique | ixPrimary);
    const auto genre = colonnes_[size_t(ix->champs[0])]->genre();
    ix->rapide = ix->champs.size() == 1 && !ix->desc[0]
        && (genre == TColonneMem::Entier32 || genre == TColonneMem::Entier64 || genre == TColonneMem::Booleen);
    ConstruireIndex(*ix);
    index_.push_back(std::move(ix));
    return index_.back().get();
}

void TMemDataSet::AddIndex(const QString& nom, const QString& champs, TIndexOptions options, const QString& champsDesc)
{
    for (const TIndexDef& d : IndexDefs)
        if (d.Name.compare(nom, Qt::CaseInsensitive) == 0)
            throw EDatabaseError(QStringLiteral("%1: L'index '%2' existe déjà").arg(Name(), nom));
    const TIndexDef def{nom, champs, options, champsDesc};
    if (Active())
        CreerIndex(def, false);
    IndexDefs.push_back(def);
}

void TMemDataSet::DeleteIndex(const QString& nom)
{
    for (auto it = index_.begin(); it != index_.end(); ++it) {
        if (!(*it)->interne && (*it)->def.Name.compare(nom, Qt::CaseInsensitive) == 0) {
            if (courant_ == it->get()) {
                courant_ = nullptr;
                indexName_.clear();
                InvaliderVue();
            }
            index_.erase(it);
            break;
        }
    }
    std::erase_if(IndexDefs, [&](const TIndexDef& d) { return d.Name.compare(nom, Qt::CaseInsensitive) == 0; });
}

// The current index changes; the current record stays.
void TMemDataSet::ChangerIndexCourant(TIndexMem* ix)
{
    const quint32 slot = slotCourant_;
    courant_ = ix;
    InvaliderVue();
    slotCourant_ = slot;
    Signaler(SigDonnees);
}

void TMemDataSet::SetIndexName(const QString& nom)
{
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

QString TMemDataSet::IndexFieldNames() const
{
    if (courant_)
        return courant_->def.Fields;
    return indexFieldNames_;
}

void TMemDataSet::SetIndexFieldNames(const QString& champs)
{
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
        if (!trouve)
            trouve = CreerIndex(TIndexDef{QStringLiteral("__") + champs, champs, 0, {}}, true);
    }
    indexFieldNames_ = champs;
    indexName_.clear();
    ChangerIndexCourant(trouve);
}

void TMemDataSet::DesactiverIndex()
{
    if (indexDesactives_)
        return;
    indexDesactives_ = true;
    InvaliderVue();
}

void TMemDataSet::ActiverIndex()
{
    if (!indexDesactives_)
        return;
    indexDesactives_ = false;
    if (Active())
        for (auto& ix : index_)
            ConstruireIndex(*ix);
    InvaliderVue();
    Signaler(SigDonnees);
}

// ---------------------------------------------------------------------------------------------
// Searches

std::vector<TValeurChamp> TMemDataSet::ConvertirCles(const std::vector<TField*>& champs, const QVariant& valeurs) const
{
    QVariantList l;
    if (valeurs.typeId() == QMetaType::QVariantList)
        l = valeurs.toList();
    else
        l << valeurs;
    if (l.size() != qsizetype(champs.size()))
        throw EDatabaseError(QStringLiteral("%1: Nombre de valeurs de recherche incorrect").arg(Name()));
    std::vector<TValeurChamp> cles;
    for (size_t k = 0; k < champs.size(); ++k)
        cles.push_back(ValeurDepuisVariant(champs[k]->DataType(), l[qsizetype(k)]));
    return cles;
}

bool TMemDataSet::FindKey(std::span<const QVariant> valeurs)
{
    // One 64-bit integer key on an integer index: its hash line is fetched while the checks run.
    const bool entier = courant_ && courant_->rapide && valeurs.size() == 1
        && valeurs[0].typeId() == QMetaType::LongLong && Fields(courant_->champs[0])->DataType() != ftCurrency;
    const qint64 cleEntiere = entier ? *static_cast<const qlonglong*>(valeurs[0].constData()) : 0;
    if (entier)
        courant_->hachage.precharger(cleEntiere);
    VerifierActif();
    CheckBrowseMode();
    if (!courant_ || indexDesactives_)
        throw EDatabaseError(QStringLiteral("%1: Aucun index actif").arg(Name()));
    if (valeurs.size() > courant_->champs.size() || valeurs.empty())
        throw EDatabaseError(QStringLiteral("%1: Nombre de valeurs de recherche incorrect").arg(Name()));
    const auto& v = Vue();
    if (courant_->rapide && &v == &courant_->ordre) {
        // Unfiltered integer index: the hash table gives the first record of the key.
        TValeurChamp cle;
        if (entier) {
            cle.nul = false;
            cle.i = cleEntiere;
        } else {
            cle = ValeurDepuisVariant(Fields(courant_->champs[0])->DataType(), valeurs[0]);
        }
        if (!cle.nul) {
            const quint32 slot = courant_->hachage.trouver(cle.i);
            if (slot == Aucun)
                return false;
            AllerASlot(slot);
            return true;
        }
    }
    std::vector<TField*> champs;
    for (size_t k = 0; k < valeurs.size(); ++k)
        champs.push_back(Fields(courant_->champs[k]));
    const auto cles = ConvertirCles(champs, valeurs.size() == 1 ? valeurs[0]
                                                                 : QVariant(QVariantList(valeurs.begin(), valeurs.end())));
    int p;
    if (&v == &courant_->ordre) {
        p = BorneInferieure(*courant_, cles, false, courant_->sansCasse);
    } else {
        const TLocateOptions o = courant_->sansCasse ? loCaseInsensitive : 0;
        p = int(std::lower_bound(v.begin(), v.end(), 0, [&](quint32 s, int) {
                    return ComparerSlotCles(s, {}, cles, o, cles.size(), courant_) < 0;
                }) - v.begin());
    }
    if (p >= int(v.size())
        || ComparerSlotCles(v[size_t(p)], {}, cles, courant_->sansCasse ? loCaseInsensitive : 0, cles.size(), courant_) != 0)
        return false;
    AllerA(p);
    return true;
}

bool TMemDataSet::FindNearest(const QVariantList& valeurs)
{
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
    const int p = &v == &courant_->ordre
        ? BorneInferieure(*courant_, cles, false, courant_->sansCasse)
        : int(std::lower_bound(v.begin(), v.end(), 0, [&](quint32 s, int) {
                  return ComparerSlotCles(s, {}, cles, o, cles.size(), courant_) < 0;
              }) - v.begin());
    if (p >= int(v.size())) {
        Last();
        return false;
    }
    AllerA(p);
    return true;
}


// Place of the first match in the view, by the current index when its first fields are the
// searched ones (same case rule), else by a scan; -1 when none.
int TMemDataSet::ChercherLocate(const QString& champs, const QVariant& valeurs, TLocateOptions options)
{
    const auto liste = ChampsListe(champs);
    const auto cles = ConvertirCles(liste, valeurs);
    const auto& v = Vue();
    TIndexMem* ix = indexDesactives_ ? nullptr : courant_;
    // A partial key on several fields is not ordered by the index: scanned.
    bool parIndex = ix && ix->champs.size() >= liste.size() && bool(options & loCaseInsensitive) == ix->sansCasse
        && (!(options & loPartialKey) || liste.size() == 1);
    for (size_t k = 0; parIndex && k < liste.size(); ++k)
        parIndex = ix->champs[k] == liste[k]->Index();
    if (parIndex) {
        auto it = std::lower_bound(v.begin(), v.end(), 0, [&](quint32 s, int) {
            return ComparerSlotCles(s, {}, cles, options, liste.size(), ix) < 0;
        });
        if (it != v.end() && ComparerSlotCles(*it, {}, cles, options, liste.size(), ix) == 0)
            return int(it - v.begin());
        return -1;
    }
    for (size_t k = 0; k < v.size(); ++k)
        if (ComparerSlotCles(v[k], liste, cles, options, liste.size(), nullptr) == 0)
            return int(k);
    return -1;
}

bool TMemDataSet::Locate(const QString& champs, const QVariant& valeurs, TLocateOptions options)
{
    VerifierActif();
    CheckBrowseMode();
    const int p = ChercherLocate(champs, valeurs, options);
    if (p < 0)
        return false;
    AllerA(p);
    return true;
}

QVariant TMemDataSet::Lookup(const QString& champs, const QVariant& valeurs, const QString& resultat)
{
    VerifierActif();
    const int p = ChercherLocate(champs, valeurs, 0);
    if (p < 0)
        return {};
    const auto& v = Vue();
    const quint32 slot = v[size_t(p)];
    const auto res = ChampsListe(resultat);
    QVariantList r;
    for (TField* f : res)
        r << VariantDepuisValeur(f->DataType(), ValeurEnregistrement(TBookmark{slot}, f));
    return r.size() == 1 ? r[0] : QVariant(r);
}

// ---------------------------------------------------------------------------------------------
// Filters

void TMemDataSet::VerifierFiltre(const QString& texte) const
{
    if (texte.size() > LongueurMaxFiltre)
        throw Exception(QStringLiteral("Le taille du filtre dépasse la limite (6500 caractères max) !"));
}

void TMemDataSet::AppliquerFiltre(const QString& texte)
{
    VerifierFiltre(texte);
    std::unique_ptr<TFiltreMem> f;
    if (!texte.trimmed().isEmpty()) {
        f = std::make_unique<TFiltreMem>(texte);
        if (Active())
            f->Preparer(*this, filterOptions_);
    }
    filtreCompile_ = std::move(f);
    filtre_ = texte;
}

void TMemDataSet::SetFilter(const QString& texte)
{
    if (Active() && filtered_)
        CheckBrowseMode();
    AppliquerFiltre(texte);
    if (Active() && filtered_) {
        InvaliderVue();
        First();
        Signaler(SigDonnees);
    }
}

void TMemDataSet::SetFiltered(bool f)
{
    if (f == filtered_)
        return;
    if (Active())
        CheckBrowseMode();
    filtered_ = f;
    if (Active()) {
        InvaliderVue();
        First();
        Signaler(SigDonnees);
    }
}

void TMemDataSet::SetFilterOptions(TFilterOptions o)
{
    filterOptions_ = o;
    if (Active() && filtered_) {
        CheckBrowseMode();
        InvaliderVue();
        First();
        Signaler(SigDonnees);
    }
}

// ---------------------------------------------------------------------------------------------
// Master/detail

void TMemDataSet::DetacherMaster()
{
    QObject::disconnect(cnxMaster1_);
    QObject::disconnect(cnxMaster2_);
    QObject::disconnect(cnxMaster3_);
    master_ = nullptr;
}

void TMemDataSet::SetMasterSource(TMemDataSet* master)
{
    if (master == this)
        throw EDatabaseError(QStringLiteral("%1: Référence circulaire").arg(Name()));
    DetacherMaster();
    master_ = master;
    if (master) {
        cnxMaster1_ = connect(master, &TMemDataSet::donneesChangees, this, [this] { MasterChanged(); });
        cnxMaster2_ = connect(master, &TMemDataSet::enregistrementChange, this, [this] { MasterChanged(); });
        cnxMaster3_ = connect(master, &QObject::destroyed, this, [this] {
            master_ = nullptr;
            InvaliderVue();
        });
    }
    if (Active())
        MasterChanged();
}

void TMemDataSet::SetMasterFields(const QString& champs)
{
    masterFields_ = champs;
    if (Active())
        MasterChanged();
}

void TMemDataSet::SetDetailFields(const QString& champs)
{
    detailFields_ = champs;
    if (Active())
        MasterChanged();
}

void TMemDataSet::MasterChanged()
{
    if (!Active() || etat_ != dsBrowse)
        return;
    InvaliderVue();
    First();
    Signaler(SigDonnees);
}

// ---------------------------------------------------------------------------------------------
// Copy from another dataset

void TMemDataSet::LoadFromDataSet(TMemDataSet* source, TCopieOptions options)
{
    if (!source || source == this)
        return;
    source->VerifierActif();
    source->CheckLoadFromDataSet();
    source->CheckBrowseMode();
    DisableControls();
    try {
        if (options & cpStructure) {
            Close();
            champs_.clear();
            aDesCalcules_ = false;
            FieldDefs.clear();
            for (int k = 0; k < source->FieldCount(); ++k) {
                const TField* f = source->Fields(k);
                if (f->FieldKind() != fkData)
                    continue;
                FieldDefs.push_back(TFieldDef{f->FieldName(), f->DataType(), f->Size(), f->Required});
                if (options & cpProprietes) {
                    TField* n = CreerChamp(f->FieldName(), f->DataType(), f->Size());
                    n->SetDisplayLabel(f->displayLabel_);
                    n->SetDisplayWidth(f->displayWidth_);
                    n->Visible = f->Visible;
                    n->ReadOnly = f->ReadOnly;
                    n->Required = f->Required;
                    n->Alignment = f->Alignment;
                    n->Tag = f->Tag;
                    n->EditMask = f->EditMask;
                }
            }
        }
        if (!Active())
            Open();
        if (!(options & cpAjout))
            EmptyTable();
        std::vector<std::pair<TField*, TField*>> paires;
        for (const auto& f : champs_) {
            if (f->FieldKind() != fkData)
                continue;
            if (TField* s = source->FindField(f->FieldName()); s && s->FieldKind() == fkData)
                paires.emplace_back(f.get(), s);
        }
        const std::vector<quint32> lignes = source->Vue();
        for (quint32 slot : lignes) {
            Append();
            for (auto& [d, s] : paires) {
                TValeurChamp v = source->LireSlot(slot, s);
                if (d->DataType() != s->DataType())
                    v = ValeurDepuisVariant(d->DataType(), VariantDepuisValeur(s->DataType(), v));
                const bool ro = d->ReadOnly;
                d->ReadOnly = false;
                try {
                    d->EcrireValeur(std::move(v));
                } catch (...) {
                    d->ReadOnly = ro;
                    throw;
                }
                d->ReadOnly = ro;
            }
            Post();
        }
        First();
    } catch (...) {
        if (etat_ == dsInsert)
            Cancel();
        EnableControls();
        throw;
    }
    EnableControls();
}
