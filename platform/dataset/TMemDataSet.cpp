/*
 * Stores records as numbered slots in typed columns and gives a cursor, editing, filtering and
 * master/detail links over them. The natural order or the current index supplies a list of slots,
 * which the filter and the master narrow into the cached view; the cursor is a slot whose place in
 * that view is worked out on demand. Edits live in a buffer until Post checks them, writes the
 * columns and updates the indexes and the view. Code that changes the order, the filter or the
 * master link must invalidate the view, which also forgets the cursor's place. Signals pass
 * through one gate, where they can be held and merged.
 */
#include "platform/dataset/TMemDataSet.h"
#include "platform/Plateforme.h"
#include "platform/dataset/ColonneMem.h"
#include "platform/dataset/FiltreMem.h"
#include "platform/dataset/IndexMem.h"
#include <QtCore/QFile>
#include <cstdlib>
#include <sys/mman.h>
#include <type_traits>
#include <utility>

using namespace MemDataSetInterne;

// ---------------------------------------------------------------------------------------------
// Life cycle

void TMemDataSet::Open() {
    if (Active())
        return;
    // A BeforeOpen handler may call Open itself. That inner call only builds the structure; the
    // outer one then finds the dataset active and goes on, so AfterOpen runs once.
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
    // Placed without scroll events, as the dataset is not yet announced as open. AllerA clears
    // bof_ on a non-empty view, hence the assignment after it.
    AllerA(0, false);
    bof_ = true;
    DoAfterOpen();
    if (!Vue().empty())
        DoAfterScroll();
    Signaler(SigDonnees | SigEtat);
}

// Builds columns and indexes for an empty dataset. Fields made here from FieldDefs are remembered
// as default ones, so that Close removes them and the next opening follows FieldDefs again.
void TMemDataSet::OuvrirStructure() {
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
    // The state is already dsBrowse while the indexes are made; if that fails it goes back to
    // dsInactive, so a half-built dataset does not count as open.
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

// Frees the records and indexes but keeps the fields the caller created. A pending edit is not
// posted here: its buffer is simply cleared.
void TMemDataSet::Close() {
    if (!Active())
        return;
    DoBeforeClose();
    etat_ = dsInactive;
    index_.clear();
    // Reset together with index_, so that it does not outlive the index it designates.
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
        tableNoms_.clear();
        aDesCalcules_ = false;
        champsParDefaut_ = false;
    }
    DoAfterClose();
    Signaler(SigDonnees | SigEtat);
}

// The Do... methods call the handler when one is set. Those named Before run ahead of the change
// they announce, so an exception from the handler leaves the stored records as they were.
void TMemDataSet::DoBeforeOpen() {
    if (BeforeOpen)
        BeforeOpen(this);
}
void TMemDataSet::DoAfterOpen() {
    if (AfterOpen)
        AfterOpen(this);
}
void TMemDataSet::DoBeforeClose() {
    if (BeforeClose)
        BeforeClose(this);
}
void TMemDataSet::DoAfterClose() {
    if (AfterClose)
        AfterClose(this);
}
void TMemDataSet::DoBeforeInsert() {
    if (BeforeInsert)
        BeforeInsert(this);
}
void TMemDataSet::DoAfterInsert() {
    if (AfterInsert)
        AfterInsert(this);
}
void TMemDataSet::DoBeforeEdit() {
    if (BeforeEdit)
        BeforeEdit(this);
}
void TMemDataSet::DoAfterEdit() {
    if (AfterEdit)
        AfterEdit(this);
}
void TMemDataSet::DoBeforePost() {
    if (BeforePost)
        BeforePost(this);
}
void TMemDataSet::DoAfterPost() {
    if (AfterPost)
        AfterPost(this);
}
void TMemDataSet::DoBeforeCancel() {
    if (BeforeCancel)
        BeforeCancel(this);
}
void TMemDataSet::DoAfterCancel() {
    if (AfterCancel)
        AfterCancel(this);
}
void TMemDataSet::DoBeforeDelete() {
    if (BeforeDelete)
        BeforeDelete(this);
}
void TMemDataSet::DoAfterDelete() {
    if (AfterDelete)
        AfterDelete(this);
}
void TMemDataSet::DoBeforeScroll() {
    if (BeforeScroll)
        BeforeScroll(this);
}
void TMemDataSet::DoAfterScroll() {
    if (AfterScroll)
        AfterScroll(this);
}
void TMemDataSet::DoBeforeRefresh() {
    if (BeforeRefresh)
        BeforeRefresh(this);
}
void TMemDataSet::DoAfterRefresh() {
    if (AfterRefresh)
        AfterRefresh(this);
}
void TMemDataSet::DoOnNewRecord() {
    if (OnNewRecord)
        OnNewRecord(this);
}

// Counts connections to any signal of the object, destroyed included, since the method argument is
// not looked at.
void TMemDataSet::connectNotify(const QMetaMethod&) {
    ++abonnes_;
}

void TMemDataSet::disconnectNotify(const QMetaMethod&) {
    // The count is kept from going below zero, whatever the number of disconnections reported.
    abonnes_ = std::max(0, abonnes_ - 1);
}

// Called by Signaler only when someone listens or signals are held.
void TMemDataSet::Emettre(int quoi) {
    // Held signals are merged as bits, so a hundred changes under DisableControls leave one
    // pending value.
    if (desactivations_ > 0) {
        signauxEnAttente_ |= quoi;
        return;
    }
    // A change of data covers a change of record, so only the wider signal goes out. The state
    // signal is separate: data and state together (1 | 4 = 5) emit both.
    if (quoi & SigDonnees)
        emit donneesChangees();
    else if (quoi & SigEnregistrement)
        emit enregistrementChange();
    if (quoi & SigEtat)
        emit etatChange();
}

void TMemDataSet::DisableControls() {
    ++desactivations_;
}

// Calls nest: after two DisableControls only the second EnableControls emits. A call without its
// counterpart does nothing.
void TMemDataSet::EnableControls() {
    if (desactivations_ == 0)
        return;
    if (--desactivations_ == 0 && signauxEnAttente_) {
        const int quoi = signauxEnAttente_;
        // Cleared before signalling, so that a listener which holds signals again starts from an
        // empty set.
        signauxEnAttente_ = 0;
        // Grids and details take the whole dataset again, as after any suspended change.
        Signaler(SigDonnees | (quoi & SigEtat));
    }
}

// ---------------------------------------------------------------------------------------------
// Order, view and cursor

const std::vector<quint32>& TMemDataSet::Ordre() {
    if (courant_ && !indexDesactives_) {
        // Slots added since the last use wait in the index; they must be merged before its order
        // is read.
        ResoudreIndex(*courant_);
        return courant_->ordre;
    }
    return naturel_;
}

// Returns the slots the cursor can visit. With nothing to narrow them the order itself is returned
// and no copy is made; otherwise vue_ is built once and reused until InvaliderVue.
const std::vector<quint32>& TMemDataSet::VueCalculee() {
    if (VueComplete())
        return Ordre();
    const bool filtre = filtered_ && (filtreCompile_ || OnFilterRecord);
    const bool detail = master_ && !masterFields_.isEmpty() && master_->Active();
    if (vueValide_)
        return vue_;
    if (filtre && filtreCompile_)
        filtreCompile_->Preparer(*this, filterOptions_);
    std::vector<TField*> champsDetail;
    std::vector<TValeurChamp> valeursMaster;
    bool masterVide = false;
    if (detail) {
        const auto maitres = master_->ChampsListe(masterFields_);
        // The detail fields are, by preference, those named explicitly, then the first fields of
        // the current index, then the fields bearing the master fields' names.
        if (!detailFields_.isEmpty())
            champsDetail = ChampsListe(detailFields_);
        else if (courant_) {
            // Pairs go by position: two master fields with an index on X, Y and Z use X and Y
            // only.
            for (size_t k = 0; k < maitres.size() && k < courant_->champs.size(); ++k)
                champsDetail.push_back(Fields(courant_->champs[k]));
        } else {
            for (TField* m : maitres)
                champsDetail.push_back(FieldByName(m->FieldName()));
        }
        // A master without records has no values to match, so the detail view is empty.
        masterVide = master_->State() == dsBrowse && master_->IsEmpty();
        // Master values are converted once to the detail field's type, so that the loop below
        // compares like with like.
        for (size_t k = 0; k < champsDetail.size() && k < maitres.size(); ++k)
            valeursMaster.push_back(ValeurDepuisVariant(champsDetail[k]->DataType(), maitres[k]->Value()));
    }
    const auto& ordre = Ordre();
    std::vector<quint32> v;
    if (!masterVide) {
        for (quint32 s : ordre) {
            bool ok = true;
            // A null master value matches nothing, not even a null in the detail record.
            for (size_t k = 0; ok && k < valeursMaster.size(); ++k)
                ok = !valeursMaster[k].nul && colonnes_[size_t(champsDetail[k]->Index())]->comparerValeur(
                                                  s, valeursMaster[k], false, false) == 0;
            if (ok && filtre)
                ok = Accepte(s);
            if (ok)
                v.push_back(s);
        }
    }
    // The view is replaced only when the pass is complete. An exception from a filter leaves
    // vueValide_ false, and the next request starts over.
    vue_ = std::move(v);
    vueValide_ = true;
    return vue_;
}

// A record must pass both the compiled filter and the handler; one that is not set does not
// restrict. Calculated fields come first because either may read them.
bool TMemDataSet::Accepte(quint32 slot) {
    if (aDesCalcules_)
        CalculerChamps(slot);
    if (filtreCompile_ && !filtreCompile_->Accepte(*this, slot))
        return false;
    if (OnFilterRecord) {
        // The handler runs in state dsFilter with slotLecture_ on the tested record. Both are
        // restored on every way out, or the cursor's own record would stay hidden behind the
        // tested one.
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

// The position is a place in the view, so it falls with it. The current slot is kept and located
// again when needed.
void TMemDataSet::InvaliderVue() {
    vueValide_ = false;
    posConnue_ = false;
}

int TMemDataSet::ChercherDansVue(quint32 slot) {
    // Deleted slots are ruled out first: their columns have been overwritten, so their keys no
    // longer lead to a place.
    if (slot == Aucun || slot >= nbSlots_ || EstSupprime(slot))
        return -1;
    const auto& v = Vue();
    // Under an index the view is sorted, so a binary search works. The comparison ends on the slot
    // number, which leaves no ties: lower_bound lands on the slot itself or shows that it is
    // absent. Natural order needs a linear search.
    if (courant_ && !indexDesactives_) {
        TComparateurIndex cmp{*this, *courant_};
        auto it =
            std::lower_bound(v.begin(), v.end(), slot, [&](quint32 a, quint32 b) { return cmp(a, b) < 0; });
        return (it != v.end() && *it == slot) ? int(it - v.begin()) : -1;
    }
    auto it = std::find(v.begin(), v.end(), slot);
    return it != v.end() ? int(it - v.begin()) : -1;
}

// Finds the current slot in the view, or moves the cursor to a record that is there. The result is
// -1 only when the view is empty.
int TMemDataSet::CalculerPos() {
    pos_ = ChercherDansVue(slotCourant_);
    posConnue_ = true;
    if (pos_ < 0)
        Resynchroniser();
    return pos_;
}

// The current record left the view (deleted, filtered out): the cursor takes the record now at
// its former place, or the last one.
void TMemDataSet::Resynchroniser() {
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

// Moves to a place in the view, brought within range: in a view of 5 records, 12 becomes 4 and -3
// becomes 0. Both end flags are cleared on a non-empty view, so First, Last and Open set theirs
// afterwards.
void TMemDataSet::AllerA(int pos, bool evenements) {
    if (evenements)
        DoBeforeScroll();
    // Taken after BeforeScroll, whose handler may have changed the view.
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

// For a caller that knows the slot but not its place; the search in the view is put off until a
// position is asked for.
void TMemDataSet::AllerASlot(quint32 slot) {
    DoBeforeScroll();
    slotCourant_ = slot;
    posConnue_ = false;
    bof_ = eof_ = false;
    if (aDesCalcules_)
        CalculerChamps(slot);
    DoAfterScroll();
    Signaler(SigEnregistrement);
}

void TMemDataSet::First() {
    VerifierActif();
    CheckBrowseMode();
    AllerA(0);
    bof_ = true;
}

void TMemDataSet::Last() {
    VerifierActif();
    CheckBrowseMode();
    // On an empty view this asks for -1, which AllerA treats as no current record.
    AllerA(int(Vue().size()) - 1);
    eof_ = true;
}

void TMemDataSet::Next() {
    Avancer(1);
}

void TMemDataSet::Prior() {
    Avancer(-1);
}

// One step forward or back; at the end of the view, Eof (or Bof) is set and the record stays.
void TMemDataSet::Avancer(int sens) {
    VerifierActif();
    CheckBrowseMode();
    const int p = PosCourante();
    if (p < 0) {
        eof_ = bof_ = true;
        return;
    }
    versArriere_ = sens < 0;
    const int cible = p + sens;
    // With 3 records and the cursor on the last (p = 2), a step forward aims at 3: Eof is set, Bof
    // cleared, and neither the record nor the scroll events move.
    if (cible >= 0 && cible < int(Vue().size())) {
        AllerA(cible);
    } else {
        eof_ = sens > 0;
        bof_ = sens < 0;
    }
}

// Returns the steps really made, negative when going back. From place 3 of 5 records (counted from
// 0), MoveBy(4) reaches 4, then meets Eof and returns 1.
int TMemDataSet::MoveBy(int n) {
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

bool TMemDataSet::IsEmpty() {
    VerifierActif();
    // A record being inserted counts, although the view does not hold it yet.
    return Vue().empty() && etat_ != dsInsert;
}

int TMemDataSet::RecordCount() {
    VerifierActif();
    return int(Vue().size());
}

// Counted from 1; 0 stands for an insertion or an empty view, where PosCourante gives -1.
int TMemDataSet::RecNo() {
    VerifierActif();
    if (etat_ == dsInsert)
        return 0;
    return PosCourante() + 1;
}

void TMemDataSet::SetRecNo(int recNo) {
    VerifierActif();
    CheckBrowseMode();
    // Numbers out of range end on the first or last record, since AllerA limits the place.
    AllerA(recNo - 1);
}

// ---------------------------------------------------------------------------------------------
// Editing

void TMemDataSet::InitialiserTampon() {
    for (auto& v : tampon_) {
        v.nul = true;
        v.i = 0;
        v.d = 0;
        // Texts and blobs are reassigned only when they hold something, which spares work on
        // repeated insertions.
        if (!v.s.isNull())
            v.s = QString();
        if (!v.b.isNull())
            v.b = QByteArray();
    }
    modifie_ = false;
}

void TMemDataSet::Append() {
    Inserer(true);
}

void TMemDataSet::Insert() {
    Inserer(false);
}

// Opens an insertion in the buffer only; no slot exists before Post. slotCourant_ is left alone,
// so Cancel returns to the record that was current.
void TMemDataSet::Inserer(bool ajout) {
    VerifierEdition();
    CheckBrowseMode();
    DoBeforeInsert();
    DoBeforeScroll();
    InitialiserTampon();
    slotEdite_ = Aucun;
    insererAvant_ = ajout ? Aucun : slotCourant_;
    // Set before OnNewRecord, whose handler finds the dataset already inserting and can give
    // default values.
    etat_ = dsInsert;
    DoOnNewRecord();
    // Default values do not count as a change: TerminerEdition cancels a new record that nobody
    // touched afterwards.
    modifie_ = false;
    if (aDesCalcules_)
        CalculerTampon();
    DoAfterInsert();
    DoAfterScroll();
    Signaler(SigEnregistrement | SigEtat);
}

// Runs an operation; a dataset error goes to the error handler, which may ask for another try.
template <class Operation> void TMemDataSet::Tenter(const Operation& operation, const TErreur& gestionnaire) {
    for (;;) {
        try {
            operation();
            return;
        } catch (const EDatabaseError& e) {
            // Without a handler, or when it leaves the action alone, the original error goes on to
            // the caller. A retry runs the whole operation again; an abort turns the error into
            // EAbort.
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

void TMemDataSet::Edit() {
    VerifierEdition();
    if (etat_ == dsEdit || etat_ == dsInsert)
        return;
    // PosCourante also moves the cursor when its record has left the view, so the edit begins on a
    // visible one.
    if (slotCourant_ == Aucun || PosCourante() < 0)
        throw EDatabaseError(
            QStringLiteral("%1: Impossible d'effectuer cette opération sur un ensemble de données vide")
                .arg(Name()));
    Tenter([this] { DoBeforeEdit(); }, OnEditError);
    AssurerCharge(slotCourant_);
    // Fields, columns and buffer cells share the same numbering.
    for (size_t k = 0; k < champs_.size(); ++k)
        colonnes_[k]->lire(slotCourant_, tampon_[k]);
    slotEdite_ = slotCourant_;
    modifie_ = false;
    etat_ = dsEdit;
    DoAfterEdit();
    Signaler(SigEtat);
}

// Settles a pending edit: modified values are posted, untouched ones dropped.
void TMemDataSet::TerminerEdition() {
    if (modifie_)
        Post();
    else
        Cancel();
}

bool TMemDataSet::MasterActif() const {
    return master_->Active();
}

void TMemDataSet::Post() {
    VerifierActif();
    if (etat_ != dsEdit && etat_ != dsInsert)
        return;
    // Everything that may refuse the record happens in here, before a column or index is written.
    // A refusal therefore leaves the stored data intact and the edit open; a retry calls
    // BeforePost again.
    Tenter(
        [this] {
            DoBeforePost();
            for (const auto& f : champs_) {
                // An automatic number may still be null here, as it is given in the next loop.
                if (f->FieldKind() == fkData && f->Required && f->DataType() != ftAutoInc &&
                    tampon_[size_t(f->Index())].nul)
                    throw EDatabaseError(
                        QStringLiteral("Le champ '%1' doit avoir une valeur").arg(f->DisplayLabel()));
            }
            for (const auto& f : champs_) {
                if (f->DataType() != ftAutoInc || f->FieldKind() != fkData)
                    continue;
                TValeurChamp& v = tampon_[size_t(f->Index())];
                // With the counter at 7, a null value on insertion gets 8; an explicit 20 raises
                // the counter to 20, and the next number is 21. On a retry the value is no longer
                // null, so no second number is taken.
                if (v.nul && etat_ == dsInsert) {
                    v.nul = false;
                    v.i = ++autoIncMax_;
                } else if (!v.nul && v.i > autoIncMax_) {
                    autoIncMax_ = v.i;
                }
            }
            // Recomputed from the final values, changes made by BeforePost included, ahead of the
            // uniqueness check.
            if (aDesCalcules_ && AutoCalcFields)
                CalculerTampon();
            if (!indexDesactives_ && !index_.empty())
                VerifierUnicite(etat_ == dsEdit ? slotEdite_ : Aucun);
        },
        OnPostError);
    quint32 slot;
    if (etat_ == dsInsert) {
        slot = NouveauSlot(tampon_.data());
        // An inserted record comes before the record that was current, an appended one last.
        if (insererAvant_ == Aucun || insererAvant_ >= slot || EstSupprime(insererAvant_))
            naturel_.push_back(slot);
        else
            naturel_.insert(std::find(naturel_.begin(), naturel_.end(), insererAvant_), slot);
        if (!indexDesactives_ && !index_.empty())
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
        // The order matters: the record leaves the indexes while the columns still hold its old
        // key, and enters them again once the new key is written.
        if (!indexDesactives_)
            RetirerDesIndex(slot);
        for (size_t k = 0; k < champs_.size(); ++k)
            colonnes_[k]->ecrire(slot, tampon_[k]);
        if (!indexDesactives_)
            AjouterAuxIndex(slot);
        // New values may change both the record's place and whether the filter accepts it.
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

// The stored record was never altered by the edit, so giving up only means clearing the buffer and
// the state.
void TMemDataSet::Cancel() {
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

void TMemDataSet::Delete() {
    VerifierEdition();
    // An insertion has nothing stored yet: it is cancelled and no other record is deleted.
    if (etat_ == dsInsert) {
        Cancel();
        return;
    }
    if (etat_ == dsEdit)
        Cancel();
    const int p = PosCourante();
    if (p < 0)
        throw EDatabaseError(
            QStringLiteral("%1: Impossible d'effectuer cette opération sur un ensemble de données vide")
                .arg(Name()));
    Tenter([this] { DoBeforeDelete(); }, OnDeleteError);
    const quint32 slot = slotCourant_;
    // A computed filtered view only loses the record (no new filtering pass).
    const bool vueGardee = vueValide_ && size_t(p) < vue_.size() && vue_[size_t(p)] == slot;
    // Must come before the columns are overwritten below, since the keys to remove are read from
    // them.
    if (!indexDesactives_)
        RetirerDesIndex(slot);
    // Without filter or index the place in the view is the place in naturel_, which avoids
    // searching the list.
    if (size_t(p) < naturel_.size() && naturel_[size_t(p)] == slot)
        naturel_.erase(naturel_.begin() + p);
    else
        naturel_.erase(std::find(naturel_.begin(), naturel_.end(), slot));
    // The slot keeps its number and is only marked, so other slots and their bookmarks are not
    // disturbed.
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
        // The following record slides into the freed place: deleting place 2 of 5 leaves the
        // cursor at 2, deleting place 4 moves it to 3.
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

// Removes the records without delete events and keeps fields, index definitions and the automatic
// counter, so numbering goes on. Slots start again from 0: bookmarks taken earlier must not be
// used afterwards.
void TMemDataSet::EmptyTable() {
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
        // The parts of an index refer to the same slots and must be emptied together.
        ix->ordre.clear();
        ix->hachage.vider();
        ix->oublierCles();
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

void TMemDataSet::Refresh() {
    VerifierActif();
    CheckBrowseMode();
    DoBeforeRefresh();
    InvaliderVue();
    // The view is rebuilt at once; the cursor stays on its record if that is still visible.
    PosCourante();
    DoAfterRefresh();
    Signaler(SigDonnees);
}

void TMemDataSet::AppendRecord(const QVariantList& valeurs) {
    Append();
    try {
        // Values go by field position, and surplus ones are ignored. A calculated field uses up
        // its value: with fields A, calculated B and C, the values 1, 2, 3 give A = 1 and C = 3.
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

TBookmark TMemDataSet::GetBookmark() const {
    if (!Active() || slotCourant_ == Aucun || etat_ == dsInsert)
        return {};
    return TBookmark{slotCourant_};
}

// Valid means that the record exists, not that it is visible: GotoBookmark still fails for one the
// filter hides.
bool TMemDataSet::BookmarkValid(TBookmark b) const {
    return Active() && b.slot < nbSlots_ && !EstSupprime(b.slot);
}

void TMemDataSet::GotoBookmark(TBookmark b) {
    VerifierActif();
    CheckBrowseMode();
    const int p = ChercherDansVue(b.slot);
    if (p < 0)
        throw EDatabaseError(QStringLiteral("%1: Enregistrement non trouvé").arg(Name()));
    AllerA(p);
}

// Compares places in the current view. A record outside it has place -1 and so comes first, and
// two such records compare equal. The cast is needed because the search may have to build the
// view.
int TMemDataSet::CompareBookmarks(TBookmark a, TBookmark b) const {
    auto* self = const_cast<TMemDataSet*>(this);
    const int pa = self->ChercherDansVue(a.slot), pb = self->ChercherDansVue(b.slot);
    return (pa > pb) - (pa < pb);
}

// ---------------------------------------------------------------------------------------------
// Filters

void TMemDataSet::VerifierFiltre(const QString& texte) const {
    if (texte.size() > LongueurMaxFiltre)
        throw Exception(QStringLiteral("Le taille du filtre dépasse la limite (6500 caractères max) !"));
}

void TMemDataSet::AppliquerFiltre(const QString& texte) {
    VerifierFiltre(texte);
    std::unique_ptr<TFiltreMem> f;
    if (!texte.trimmed().isEmpty()) {
        f = std::make_unique<TFiltreMem>(texte);
        if (Active())
            f->Preparer(*this, filterOptions_);
    }
    // Replaced only once the new text has been compiled and prepared, so an error leaves the
    // former filter in force. Blank text gives no filter at all.
    filtreCompile_ = std::move(f);
    filtre_ = texte;
}

void TMemDataSet::SetFilter(const QString& texte) {
    if (Active() && filtered_)
        CheckBrowseMode();
    AppliquerFiltre(texte);
    // While filtering is off the new text is only stored; SetFiltered puts it to use later.
    if (Active() && filtered_) {
        InvaliderVue();
        First();
        Signaler(SigDonnees);
    }
}

void TMemDataSet::SetFiltered(bool f) {
    if (f == filtered_)
        return;
    // A pending edit is settled before the view changes under it.
    if (Active())
        CheckBrowseMode();
    filtered_ = f;
    if (Active()) {
        InvaliderVue();
        First();
        Signaler(SigDonnees);
    }
}

void TMemDataSet::SetFilterOptions(TFilterOptions o) {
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

void TMemDataSet::DetacherMaster() {
    QObject::disconnect(cnxMaster1_);
    QObject::disconnect(cnxMaster2_);
    QObject::disconnect(cnxMaster3_);
    master_ = nullptr;
}

void TMemDataSet::SetMasterSource(TMemDataSet* master) {
    if (master == this)
        throw EDatabaseError(QStringLiteral("%1: Référence circulaire").arg(Name()));
    // The former master is disconnected first, or its movements would go on resetting this
    // dataset.
    DetacherMaster();
    master_ = master;
    if (master) {
        cnxMaster1_ = connect(master, &TMemDataSet::donneesChangees, this, [this] { MasterChanged(); });
        cnxMaster2_ = connect(master, &TMemDataSet::enregistrementChange, this, [this] { MasterChanged(); });
        // The destroyed signal comes from the QObject destructor, when the master's own part is
        // already gone, so the pointer is dropped without calling anything on it.
        cnxMaster3_ = connect(master, &QObject::destroyed, this, [this] {
            master_ = nullptr;
            InvaliderVue();
        });
    }
    if (Active())
        MasterChanged();
}

void TMemDataSet::SetMasterFields(const QString& champs) {
    masterFields_ = champs;
    if (Active())
        MasterChanged();
}

void TMemDataSet::SetDetailFields(const QString& champs) {
    detailFields_ = champs;
    if (Active())
        MasterChanged();
}

void TMemDataSet::MasterChanged() {
    // During an insertion or edit the master's move is ignored, so that the pending record is not
    // taken away.
    if (!Active() || etat_ != dsBrowse)
        return;
    InvaliderVue();
    First();
    // This signal reaches the datasets that have this one as master, so a change runs down a chain
    // of details.
    Signaler(SigDonnees);
}

// ---------------------------------------------------------------------------------------------
// Copy from another dataset

void TMemDataSet::LoadFromDataSet(TMemDataSet* source, TCopieOptions options) {
    if (!source || source == this)
        return;
    source->VerifierActif();
    source->CheckLoadFromDataSet();
    source->CheckBrowseMode();
    DisableControls();
    try {
        // Takes over the stored fields of the source. With cpProprietes the fields are created
        // here and outlive Close; without it only FieldDefs is filled, and Open makes default
        // fields from it.
        if (options & cpStructure) {
            Close();
            champs_.clear();
            tableNoms_.clear();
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
        // Without cpAjout the copy replaces the records present.
        if (!(options & cpAjout))
            EmptyTable();
        // Fields are paired by name once, before the rows; a field without a partner gets nothing
        // from the source.
        std::vector<std::pair<TField*, TField*>> paires;
        for (const auto& f : champs_) {
            if (f->FieldKind() != fkData)
                continue;
            if (TField* s = source->FindField(f->FieldName()); s && s->FieldKind() == fkData)
                paires.emplace_back(f.get(), s);
        }
        // Only the visible records of the source are copied, in its current order. They are read
        // by slot, so its cursor does not move.
        const std::vector<quint32> lignes = source->Vue();
        for (quint32 slot : lignes) {
            Append();
            for (auto& [d, s] : paires) {
                TValeurChamp v = source->LireSlot(slot, s);
                if (d->DataType() != s->DataType())
                    v = ValeurDepuisVariant(d->DataType(), VariantDepuisValeur(s->DataType(), v));
                const bool ro = d->ReadOnly;
                // A read-only field must still receive its copied value; the flag is put back at
                // once, on failure too, before OnPostError or any other handler can see it.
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
        // The unfinished record is dropped and those already copied stay. Signals are released
        // before the error goes on, or the dataset would remain silent.
        if (etat_ == dsInsert)
            Cancel();
        EnableControls();
        throw;
    }
    EnableControls();
}
