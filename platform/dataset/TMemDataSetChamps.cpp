/*
 * Gives typed access to the fields of an in-memory table stored by columns, and keeps the
 * structure behind it: field list, name table, columns, slots and load marks. A field's position
 * in champs_ is also its position in colonnes_ and in the edit buffer tampon_, so the three must
 * stay aligned. Reads take the buffer while a record is edited or inserted, and otherwise a slot
 * of the column, loaded first when needed. The typed setters all end in EcrireValeur, which picks
 * the destination from the dataset state and the field kind. Calculated and lookup values follow
 * the same two routes, through CalculerChamps for a stored slot and CalculerTampon for the buffer.
 */
#include "platform/Monnaie.h"
#include "platform/Plateforme.h"
#include "platform/dataset/ColonneMem.h"
#include "platform/dataset/FiltreMem.h"
#include "platform/dataset/IndexMem.h"
#include "platform/dataset/TMemDataSet.h"
#include <QtCore/QFile>
#include <cstdlib>
#include <sys/mman.h>
#include <type_traits>
#include <utility>

using namespace MemDataSetInterne;

// ---------------------------------------------------------------------------------------------
// TField

TField::TField(TMemDataSet* ds, QString nom, TFieldType type, int taille, TFieldKind genre)
    : ds_(ds), nom_(std::move(nom)), type_(type), genre_(genre), taille_(taille) {
    // A text field needs a positive size because EcrireValeur cuts to taille_: a size of 0 becomes
    // 20 here.
    if (type == ftString || type == ftWideString)
        taille_ = taille > 0 ? taille : 20;
    if (type == ftSmallint || type == ftInteger || type == ftWord || type == ftAutoInc ||
        type == ftLargeint || type == ftFloat || type == ftCurrency)
        Alignment = Qt::AlignRight;
}

int TField::DisplayWidth() const {
    // A width set explicitly wins; the widths below serve when displayWidth_ is zero or negative.
    if (displayWidth_ > 0)
        return displayWidth_;
    switch (type_) {
    case ftString:
    case ftWideString:
        return taille_;
    case ftDate:
        return 10;
    case ftDateTime:
        return 18;
    case ftBoolean:
        return 5;
    default:
        return 10;
    }
}

// During an edit or insert the value comes from the buffer, so changes not yet posted are visible.
// In the other states it comes from the column, and with no record to read the result is an empty
// value, which IsNull also reports as null.
TValeurChamp TField::Valeur() const {
    const TDataSetState e = ds_->etat_;
    if (e == dsEdit || e == dsInsert)
        return ds_->tampon_[size_t(index_)];
    const quint32 s = ds_->SlotLecture();
    if (s == Aucun)
        return {};
    return ds_->LireSlot(s, this);
}

bool TField::IsNull() const {
    const TDataSetState e = ds_->etat_;
    if (e == dsEdit || e == dsInsert)
        return ds_->tampon_[size_t(index_)].nul;
    // The stored null bit, without reading the value (a text would be copied).
    const quint32 s = ds_->SlotLecture();
    if (s == Aucun)
        return true;
    // The null bit means nothing until the record is loaded, so the load must come first.
    ds_->AssurerCharge(s);
    return ds_->colonnes_[size_t(index_)]->estNul(s);
}

// Meeting point of all the setters, with three routes. A calculated or lookup field goes straight
// to the column in dsCalcFields, and straight to the buffer during an edit, both without
// validation or events. A data field needs an edit or insert, and passes through truncation,
// OnValidate, the write, OnChange and recalculation, in that order. A data field written in
// dsCalcFields therefore raises the state error.
void TField::EcrireValeur(TValeurChamp&& v) {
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
        throw EDatabaseError(
            QStringLiteral("%1: L'ensemble de données n'est pas en mode édition ou insertion")
                .arg(ds.Name()));
    // SurTexteTropLong runs before the cut and so receives the whole text. With taille_ 20, a text
    // of 23 units is reported, then reduced to its first 20.
    if (!v.nul && (type_ == ftString || type_ == ftWideString) && v.s.size() > taille_) {
        if (SurTexteTropLong)
            SurTexteTropLong(*this, v.s);
        v.s.truncate(taille_);
    }
    // The old value goes back into the buffer whether the handler accepts or throws. The real
    // write is left to EcrireDonneeChamp, so a read-only refusal there also leaves the old value
    // in place.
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
    // Recalculation comes after OnChange, so it also takes in what that handler wrote.
    // CalculerTampon turns AutoCalcFields off around its own handler, which keeps this test from
    // recursing.
    if (ds.aDesCalcules_ && ds.AutoCalcFields && genre_ == fkData)
        ds.CalculerTampon();
    ds.Signaler(SigEnregistrement);
}

// CreerColonnes passes the size to the column when it is built, so a change on an open dataset
// would leave field and column in disagreement.
void TField::SetSize(int taille) {
    if (ds_->Active())
        throw EDatabaseError(
            QStringLiteral("%1: Impossible d'effectuer cette opération sur un ensemble de données ouvert")
                .arg(ds_->Name()));
    taille_ = taille;
}

// Writing an empty value through EcrireValeur means that clearing is validated and notified like
// any other change.
void TField::Clear() {
    EcrireValeur(TValeurChamp{});
}

// Outside an edit, a text is read directly from its column, without building an intermediate
// TValeurChamp. The other types, and a text under edit, go through Valeur and are formatted from
// there.
QString TField::AsString() const {
    const TDataSetState e = ds_->etat_;
    if (e != dsEdit && e != dsInsert && EstTypeTexte(type_)) {
        const quint32 s = ds_->SlotLecture();
        if (s == Aucun)
            return {};
        ds_->AssurerCharge(s);
        const TColonneMem& c = *ds_->colonnes_[size_t(index_)];
        return c.estNul(s) ? QString() : c.texteQString(s, lecture_);
    }
    return TexteDepuisValeur(type_, Valeur());
}

void TField::SetAsString(const QString& v) {
    EcrireValeur(ValeurDepuisTexte(type_, v));
}

// Integer columns are read directly outside an edit. Currency is kept off that path because its
// stored integer counts ten-thousandths and must be scaled first.
qint64 TField::AsLargeInt() const {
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
    // Integer division drops the decimals toward zero: with an Echelle of 10000, a stored 127500
    // (12.75) gives 12 and -127500 gives -12.
    if (type_ == ftCurrency)
        return v.i / Monnaie::Echelle;
    if (EstTypeEntier(type_))
        return v.i;
    // The cast also truncates toward zero: 2.9 gives 2 and -2.9 gives -2.
    if (EstTypeReel(type_))
        return qint64(v.d);
    const QString t = TexteDepuisValeur(type_, v).trimmed();
    if (t.isEmpty())
        return 0;
    return ValeurDepuisTexte(ftLargeint, t).i;
}

// Narrowing keeps the low 32 bits: 4294967297 reads as 1. Larger values need AsLargeInt.
qint32 TField::AsInteger() const {
    return qint32(AsLargeInt());
}

// The number is put in the field's stored form: 5 becomes 50000 ten-thousandths in a currency
// field, any nonzero value becomes 1 in a boolean field, and a type that is neither integer nor
// real receives the decimal digits as text.
void TField::SetAsLargeInt(qint64 v) {
    TValeurChamp x;
    x.nul = false;
    if (EstTypeEntier(type_))
        x.i = type_ == ftCurrency ? Monnaie::depuisUnitesBornees(v).dixMilliemes()
                                  : (type_ == ftBoolean ? v != 0 : v);
    else if (EstTypeReel(type_))
        x.d = double(v);
    else
        return SetAsString(QString::number(v));
    EcrireValeur(std::move(x));
}

void TField::SetAsInteger(qint32 v) {
    SetAsLargeInt(v);
}

double TField::AsFloat() const {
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

void TField::SetAsFloat(double v) {
    EcrireValeur(ValeurDepuisVariant(type_, v));
}

// A currency value is passed on as its integer count of ten-thousandths, with no trip through a
// double. Integers are taken as whole units, reals are rounded with the ties-to-even mode, and
// other types are parsed from their text, a blank one giving zero.
Monnaie TField::AsCurrency() const {
    const TDataSetState e = ds_->etat_;
    if (e != dsEdit && e != dsInsert && type_ == ftCurrency) {
        const quint32 s = ds_->SlotLecture();
        if (s == Aucun)
            return Monnaie();
        ds_->AssurerCharge(s);
        const TColonneMem& c = *ds_->colonnes_[size_t(index_)];
        return c.estNul(s) ? Monnaie() : Monnaie::depuisDixMilliemes(c.entier(s));
    }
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

// Currency and text fields are written from the exact ten-thousandths; the remaining types receive
// a double.
void TField::SetAsCurrency(Monnaie v) {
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

bool TField::AsBoolean() const {
    const TDataSetState e = ds_->etat_;
    if (e != dsEdit && e != dsInsert && EstTypeEntier(type_)) {
        const quint32 s = ds_->SlotLecture();
        if (s == Aucun)
            return false;
        ds_->AssurerCharge(s);
        const TColonneMem& c = *ds_->colonnes_[size_t(index_)];
        return !c.estNul(s) && c.entier(s) != 0;
    }
    const TValeurChamp v = Valeur();
    if (v.nul)
        return false;
    if (EstTypeEntier(type_))
        return v.i != 0;
    if (EstTypeReel(type_))
        return v.d != 0;
    return ValeurDepuisTexte(ftBoolean, TexteDepuisValeur(type_, v)).i != 0;
}

// A text field stores the words True or False, which AsBoolean later parses back through the
// boolean conversion.
void TField::SetAsBoolean(bool v) {
    if (EstTypeTexte(type_))
        SetAsString(v ? QStringLiteral("True") : QStringLiteral("False"));
    else
        SetAsLargeInt(v ? 1 : 0);
}

// When LireDateHeure is set it replaces the whole reading, including the null test and the type
// conversions below.
double TField::AsDateTime() const {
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

void TField::SetAsDateTime(double jour) {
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

// A blob gives its raw bytes. Any other type gives its text form in UTF-8, which SetAsBytes
// decodes the same way.
QByteArray TField::AsBytes() const {
    const TValeurChamp v = Valeur();
    if (type_ == ftBlob)
        return v.b;
    return TexteDepuisValeur(type_, v).toUtf8();
}

void TField::SetAsBytes(const QByteArray& v) {
    if (type_ != ftBlob)
        return SetAsString(QString::fromUtf8(v));
    TValeurChamp x;
    x.nul = false;
    x.b = v;
    EcrireValeur(std::move(x));
}

QVariant TField::Value() const {
    return VariantDepuisValeur(type_, Valeur());
}

void TField::SetValue(const QVariant& v) {
    EcrireValeur(ValeurDepuisVariant(type_, v));
}

// The handler starts from the plain text and may replace it. Its last argument is false here and
// true in DisplayText, so one handler can give an editing form and a display form.
QString TField::Text() const {
    QString t = AsString();
    if (OnGetText)
        OnGetText(const_cast<TField*>(this), t, false);
    return t;
}

QString TField::DisplayText() const {
    QString t = AsString();
    if (OnGetText)
        OnGetText(const_cast<TField*>(this), t, true);
    return t;
}

// OnSetText takes the place of the default write: with a handler set, nothing is stored unless the
// handler writes the field itself.
void TField::SetText(const QString& texte) {
    if (OnSetText)
        OnSetText(this, texte);
    else
        SetAsString(texte);
}

// ---------------------------------------------------------------------------------------------
// Structure

TMemDataSet::TMemDataSet(QObject* owner) : QObject(owner) {}

TMemDataSet::~TMemDataSet() {
    DetacherMaster();
}

// Data fields can be created only while the dataset is closed, but calculated and lookup fields
// may join an open one. Names are unique without regard to case, since FindField decides. The
// dataset owns the field; the returned pointer lasts until SupprimerChamps or the destruction of
// the dataset.
TField* TMemDataSet::CreerChamp(const QString& nom, TFieldType type, int taille, TFieldKind genre) {
    if (Active() && genre == fkData)
        throw EDatabaseError(
            QStringLiteral("%1: Impossible d'effectuer cette opération sur un ensemble de données ouvert")
                .arg(Name()));
    if (FindField(nom))
        throw EDatabaseError(QStringLiteral("%1: Nom de champ en double '%2'").arg(Name(), nom));
    std::unique_ptr<TField> f(new TField(this, nom, type, taille, genre));
    // Taken before the push, the size is the position the field is about to get.
    f->index_ = int(champs_.size());
    champs_.push_back(std::move(f));
    IndexerNomChamp();
    if (genre != fkData)
        aDesCalcules_ = true;
    if (Active()) {
        // A calculated field added to an open dataset gets its column now.
        auto c = std::make_unique<TColonneMem>(type, champs_.back()->Size());
        // One empty cell for each existing slot, because a slot number indexes all the columns
        // alike.
        for (quint32 s = 0; s < nbSlots_; ++s)
            c->ajouter();
        colonnes_.push_back(std::move(c));
        TValeurChamp vide;
        tampon_.push_back(vide);
    }
    return champs_.back().get();
}

void TMemDataSet::SupprimerChamps() {
    VerifierInactif();
    champs_.clear();
    // The name table must be emptied with champs_: FindField follows its entries into that vector
    // without a bounds test.
    tableNoms_.clear();
    colonnes_.clear();
    aDesCalcules_ = false;
    champsParDefaut_ = false;
}

namespace {

// Hash of a name folded to one case, so that names equal without regard to case hash alike.
quint32 hachageNom(QStringView nom) {
    quint32 h = 2166136261u;
    for (const QChar c : nom) {
        char16_t u = c.unicode();
        // ASCII letters are folded without a library call: 'A' (65) becomes 97, the code of 'a'.
        if (u < 0x80)
            u = (u >= u'A' && u <= u'Z') ? char16_t(u + 32) : u;
        else
            u = QChar::toCaseFolded(u);
        h = (h ^ u) * 16777619u;
    }
    return h;
}

} // namespace

// Adds the last field of champs_ to the name table, so it must run just after the push. The table
// uses open addressing with linear probing: an entry holds the field position plus one, and 0
// marks a free place.
void TMemDataSet::IndexerNomChamp() {
    const size_t n = champs_.size();
    auto placer = [this](size_t i) {
        const size_t masque = tableNoms_.size() - 1;
        size_t s = hachageNom(champs_[i]->FieldName()) & masque;
        while (tableNoms_[s] != 0)
            s = (s + 1) & masque;
        tableNoms_[s] = quint32(i + 1);
    };
    // The table stays at most half full, so a probe always ends on a free place. Eight entries
    // serve four fields; the fifth needs ten, and the table is rebuilt with sixteen.
    if (tableNoms_.size() >= 2 * n) {
        placer(n - 1);
        return;
    }
    // At least twice the fields, a power of two: probes stay short.
    size_t taille = 8;
    while (taille < 2 * n)
        taille *= 2;
    tableNoms_.assign(taille, 0);
    for (size_t i = 0; i < n; ++i)
        placer(i);
}

// The hash gives the place where the probe starts, and the name comparison decides. A free entry
// ends the search with a null result. The empty table is tested first, as its mask would be
// meaningless.
TField* TMemDataSet::FindField(const QString& nom) const {
    if (tableNoms_.empty())
        return nullptr;
    const size_t masque = tableNoms_.size() - 1;
    for (size_t s = hachageNom(nom) & masque; tableNoms_[s] != 0; s = (s + 1) & masque)
        if (TField* f = champs_[tableNoms_[s] - 1].get();
            f->FieldName() == nom || f->FieldName().compare(nom, Qt::CaseInsensitive) == 0)
            return f;
    return nullptr;
}

TField* TMemDataSet::FieldByName(const QString& nom) const {
    TField* f = FindField(nom);
    if (!f)
        throw EDatabaseError(QStringLiteral("%1: Champ '%2' non trouvé.").arg(Name(), nom));
    return f;
}

// The fields come in the order of the names, which searches rely on to pair them with their
// values. An unknown name throws through FieldByName.
std::vector<TField*> TMemDataSet::ChampsListe(const QString& noms) const {
    std::vector<TField*> l;
    for (const QString& n : decouperNoms(noms))
        l.push_back(FieldByName(n));
    return l;
}

void TMemDataSet::ErreurFerme() const {
    throw EDatabaseError(
        QStringLiteral("%1: Impossible d'effectuer cette opération sur un ensemble de données fermé")
            .arg(Name()));
}

void TMemDataSet::VerifierInactif() const {
    if (etat_ != dsInactive)
        throw EDatabaseError(
            QStringLiteral("%1: Impossible d'effectuer cette opération sur un ensemble de données ouvert")
                .arg(Name()));
}

void TMemDataSet::ErreurLectureSeule() const {
    throw EDatabaseError(
        QStringLiteral("%1: Impossible de modifier un ensemble de données en lecture seule").arg(Name()));
}

// Builds one column per field in field order and resets the buffer to the same length. Existing
// column contents are dropped.
void TMemDataSet::CreerColonnes() {
    colonnes_.clear();
    for (const auto& f : champs_)
        colonnes_.push_back(std::make_unique<TColonneMem>(f->DataType(), f->Size()));
    tampon_.assign(champs_.size(), TValeurChamp{});
}

// Slots are numbered in order of creation, and each column grows by one cell so that they all keep
// nbSlots_ cells. When given, valeurs must hold one value per column, in column order.
quint32 TMemDataSet::NouveauSlot(const TValeurChamp* valeurs) {
    const quint32 s = nbSlots_++;
    if (valeurs) {
        for (size_t k = 0; k < colonnes_.size(); ++k)
            colonnes_[k]->ajouter(valeurs[k]);
    } else {
        for (auto& c : colonnes_)
            c->ajouter();
    }
    // The two bit sets use one 64-bit word for 64 slots: slots 0, 64 and 128 each open a new word.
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

// The word number is slot / 64 and the bit is slot % 64: slot 70 is bit 6 of word 1. The word must
// already exist, which NouveauSlot sees to.
void TMemDataSet::Marquer(std::vector<quint64>& bits, quint32 slot, bool v) {
    if (v)
        bits[slot >> 6] |= quint64(1) << (slot & 63);
    else
        bits[slot >> 6] &= ~(quint64(1) << (slot & 63));
}

void TMemDataSet::Charger(quint32 slot) {
    // Cleared before the load, so that a read of this record from within ChargerEnregistrement
    // finds it marked as loaded and does not start the load again.
    Marquer(nonCharges_, slot, false);
    ChargerEnregistrement(TBookmark{slot}, versArriere_);
}

// A read may have to load the record, which changes the dataset; hence the const_cast in a const
// method.
TValeurChamp TMemDataSet::LireSlot(quint32 slot, const TField* champ) const {
    auto* self = const_cast<TMemDataSet*>(this);
    self->AssurerCharge(slot);
    TValeurChamp v;
    colonnes_[size_t(champ->Index())]->lire(slot, v);
    return v;
}

bool TMemDataSet::EstCharge(TBookmark b) const {
    return BookmarkValid(b) && !((nonCharges_[b.slot >> 6] >> (b.slot & 63)) & 1);
}

// Passing false makes the record count as not loaded again. An invalid bookmark is ignored.
void TMemDataSet::MarquerCharge(TBookmark b, bool charge) {
    if (!BookmarkValid(b))
        return;
    Marquer(nonCharges_, b.slot, !charge);
    if (!charge)
        nonChargesExistent_ = true;
}

// Positions count from 1: recNo 1 is the first entry of the view. Anything outside the view gives
// a default bookmark.
TBookmark TMemDataSet::BookmarkALaPosition(int recNo) {
    const auto& v = Vue();
    if (recNo < 1 || recNo > int(v.size()))
        return {};
    return TBookmark{v[size_t(recNo - 1)]};
}

// The record under edit answers from the buffer. For any other, a calculated or lookup field is
// recomputed at each read, except in dsCalcFields, where the calculation is already running and
// would call itself.
TValeurChamp TMemDataSet::ValeurEnregistrement(TBookmark b, const TField* champ) {
    if (!BookmarkValid(b))
        return {};
    if ((etat_ == dsEdit || etat_ == dsInsert) && b.slot == slotEdite_)
        return tampon_[size_t(champ->Index())];
    if (champ->Calcule() && etat_ != dsCalcFields)
        CalculerChamps(b.slot);
    return LireSlot(b.slot, champ);
}

// Writes a stored record directly, with no edit buffer, validation or field events. If the field
// belongs to an index, the slot must leave the indexes before the write, because RetirerDesIndex
// finds it by its old key. It is then added back under the new key, and the view is invalidated
// since its order may have changed.
void TMemDataSet::EcrireValeurEnregistrement(TBookmark b, const TField* champ, const TValeurChamp& v) {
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

QString TMemDataSet::TexteEnregistrement(TBookmark b, const TField* champ, bool affichage) {
    const TValeurChamp v = ValeurEnregistrement(b, champ);
    QString t = TexteDepuisValeur(champ->DataType(), v);
    if (champ->OnGetText) {
        // The handler reads the record through its fields.
        const TDataSetState etat = etat_;
        const quint32 lecture = slotLecture_;
        // The record under edit is already what the fields read, through the buffer. For another
        // record, the dataset is put in dsCalcFields on that slot for the time of the handler,
        // then state and slot are restored, also on an exception.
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

// Computes the calculated and lookup fields of one stored record. The dsCalcFields state and
// slotLecture_ make field reads use this slot and let EcrireValeur write into its columns. Both
// are saved and restored, so calls can nest.
void TMemDataSet::CalculerChamps(quint32 slot) {
    if (!aDesCalcules_ || slot == Aucun)
        return;
    const TDataSetState etat = etat_;
    const quint32 lecture = slotLecture_;
    etat_ = dsCalcFields;
    slotLecture_ = slot;
    try {
        // Calculated fields are emptied first, so one that the handler leaves alone ends up null
        // and not with its previous result. Lookups are filled before OnCalcFields, which can then
        // use them.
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

// The result starts empty and stays so when the lookup dataset is absent or closed. Keys are read
// through the fields, hence from the slot or the buffer according to the state. A single key is
// passed bare and several as a list, the two forms ConvertirCles accepts.
void TMemDataSet::ValeurLookup(TField* champ, TValeurChamp& v) {
    v = {};
    if (!champ->LookupDataSet || !champ->LookupDataSet->Active())
        return;
    QVariantList cles;
    for (TField* k : ChampsListe(champ->KeyFields))
        cles << k->Value();
    const QVariant r = champ->LookupDataSet->Lookup(
        champ->LookupKeyFields, cles.size() == 1 ? cles[0] : QVariant(cles), champ->LookupResultField);
    v = ValeurDepuisVariant(champ->DataType(), r);
}

// Counterpart of CalculerChamps for the record under edit: results go to the buffer and the
// dataset state does not change.
void TMemDataSet::CalculerTampon() {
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
        // Otherwise a data field written by the handler would come back here through EcrireValeur.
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

// The read-only refusal comes before the buffer and modifie_ are touched, so a refused write
// leaves no trace.
void TMemDataSet::EcrireDonneeChamp(TField* champ, TValeurChamp&& v) {
    if (champ->ReadOnly && champ->FieldKind() == fkData)
        throw EDatabaseError(
            QStringLiteral("Le champ '%1' ne peut pas être modifié").arg(champ->DisplayLabel()));
    tampon_[size_t(champ->Index())] = std::move(v);
    modifie_ = true;
}
