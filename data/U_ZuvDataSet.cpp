/*
 * Ties an in-memory dataset to a named database component and its engine, and adds the bookkeeping
 * that loading, editing and refreshing rows need. The component is looked up by name and checked
 * against the list of live components before it is used, as it may be destroyed first.
 * EnAlimentation marks rows being fed in rather than edited: change tracking, defaults, date
 * checks and key snapshots are then skipped. Edits pass through DoBeforeEdit, which saves the old
 * key, then EcrireDonneeChamp, which notes the changed fields. A refresh closes and reopens the
 * dataset in DoBeforeRefresh, and DoAfterRefresh returns to the row and ends what the first began.
 */
#include "data/U_ZuvDataSet.h"
#include "data/U_ZuvDAL.h"
#include "data/U_ZuvDALException.h"
#include "foundation/noyau/U_JournalErreurs.h"
#include "foundation/noyau/U_UtilsDivers.h"
#include "platform/DateJour.h"
#include <algorithm>

namespace {

// Runs a scope with the field's read-only flag lifted.
struct LectureSeuleSuspendue {
    TField* champ;
    // The flag as found, put back by the destructor even when the write raises.
    bool avant;
    explicit LectureSeuleSuspendue(TField* c) : champ(c), avant(c->ReadOnly) { c->ReadOnly = false; }
    ~LectureSeuleSuspendue() { champ->ReadOnly = avant; }
};

} // namespace

// Each construction installs the same closing function in the static hook, through which a
// component closes its linked datasets without knowing this class.
TZuvDataSet::TZuvDataSet(QObject* owner) : TMemDataSet(owner) {
    TZuvDataBase::FermerDataSet = [](TZuvDataSet& ds) { ds.Close(); };
}

// The component may have died first. Looking its address up in the live list does not dereference
// it, so a stale pointer is never followed.
TZuvDataSet::~TZuvDataSet() {
    if (dataBase_ && ListeZuvDataBase().contains(dataBase_))
        dataBase_->RetirerZuvDataSet(this);
}

void TZuvDataSet::ErreurFerme() const {
    throw TZuvDALException(
        QStringLiteral("%1: Impossible d'effectuer cette opération sur un ensemble de données fermé !")
            .arg(Name()));
}

// Resolves the link at each call: a destroyed component is forgotten, then the name is looked up
// again, so a dataset named before its component exists gets linked later. Gives nullptr when
// neither a link nor a known name is there.
TZuvDataBase* TZuvDataSet::DataBase() {
    if (dataBase_ && !ListeZuvDataBase().contains(dataBase_))
        dataBase_ = nullptr; // the component was destroyed
    if (!dataBase_ && !databaseName_.isEmpty())
        dataBase_ = TrouverDataBase(databaseName_);
    return dataBase_;
}

// A name set on the dataset wins; the linked component's own name serves only when none was set.
QString TZuvDataSet::DatabaseName() const {
    if (databaseName_.isEmpty() && dataBase_ && ListeZuvDataBase().contains(dataBase_))
        return dataBase_->DatabaseName();
    return databaseName_;
}

// An empty name leaves the current link in place. An unknown one clears it, and DataBase() tries
// again at its next call.
void TZuvDataSet::SetDatabaseName(const QString& nom) {
    databaseName_ = nom;
    if (!nom.isEmpty())
        dataBase_ = TrouverDataBase(nom);
}

TZuvDAL& TZuvDataSet::Moteur() {
    TZuvDataBase* base = DataBase();
    if (!base || !base->Moteur())
        throw TZuvDALException(
            QStringLiteral("Aucun moteur d'assigné pour la base de données \"%1\" !").arg(DatabaseName()));
    return *base->Moteur();
}

bool TZuvDataSet::IgnorerTrimRightSurChamp(const QString& nomChamp) const {
    return ListeChampsIgnorerTrimRight.contains(nomChamp, Qt::CaseInsensitive);
}

void TZuvDataSet::CreerTable(TZuvDataSet& source) {
    Moteur().CreerTable(false, source, *this);
}

// Compares whole names, without regard to case or surrounding spaces: with "CODE; NUM" as key,
// "num" is found and "COD" is not.
bool TZuvDataSet::EstChampClePrimaire(const QString& nomChamp) const {
    const QStringList cles = ChampsClePrimaire.split(u';', Qt::SkipEmptyParts);
    return std::any_of(cles.begin(), cles.end(), [&](const QString& c) {
        return c.trimmed().compare(nomChamp, Qt::CaseInsensitive) == 0;
    });
}

// Takes the handlers off the dataset and its fields and returns them to the caller, who must hand
// them to ReactiverEvenements to get them back. Field handlers are kept by field name, not by
// pointer, so they can be put back on fields created again in between.
std::unique_ptr<TEvenementsZuvDataSet> TZuvDataSet::DesactiverEvenements() {
    auto s = std::make_unique<TEvenementsZuvDataSet>();
    TEvenementsDataSet& mien = *this;
    s->Evenements = mien;
    for (int i = 0; i < FieldCount(); ++i) {
        TField* f = Fields(i);
        if (f->OnChange || f->OnValidate || f->OnGetText || f->OnSetText) {
            // The copy has to be made before the four handlers are cleared below.
            s->EvenementsChamps.emplace(f->FieldName(), TEvenementsTField(*f));
            f->OnChange = nullptr;
            f->OnValidate = nullptr;
            f->OnGetText = nullptr;
            f->OnSetText = nullptr;
        }
    }
    s->EvenementsDesactives = true;
    // Assigning through the base-class reference resets the event members alone; rows, fields and
    // links are untouched.
    mien = TEvenementsDataSet();
    return s;
}

// Does nothing for a null or never-disabled save. The saved set is consumed: it is freed on
// return.
void TZuvDataSet::ReactiverEvenements(std::unique_ptr<TEvenementsZuvDataSet> s) {
    if (!s || !s->EvenementsDesactives)
        return;
    // A handler assigned meanwhile wins over the saved one.
    auto remettre = [](auto& actuel, const auto& sauve) {
        if (!actuel)
            actuel = sauve;
    };
    TEvenementsDataSet& e = *this;
    const TEvenementsDataSet& v = s->Evenements;
    remettre(e.BeforeOpen, v.BeforeOpen);
    remettre(e.AfterOpen, v.AfterOpen);
    remettre(e.BeforeClose, v.BeforeClose);
    remettre(e.AfterClose, v.AfterClose);
    remettre(e.BeforeInsert, v.BeforeInsert);
    remettre(e.AfterInsert, v.AfterInsert);
    remettre(e.BeforeEdit, v.BeforeEdit);
    remettre(e.AfterEdit, v.AfterEdit);
    remettre(e.BeforePost, v.BeforePost);
    remettre(e.AfterPost, v.AfterPost);
    remettre(e.BeforeCancel, v.BeforeCancel);
    remettre(e.AfterCancel, v.AfterCancel);
    remettre(e.BeforeDelete, v.BeforeDelete);
    remettre(e.AfterDelete, v.AfterDelete);
    remettre(e.BeforeScroll, v.BeforeScroll);
    remettre(e.AfterScroll, v.AfterScroll);
    remettre(e.BeforeRefresh, v.BeforeRefresh);
    remettre(e.AfterRefresh, v.AfterRefresh);
    remettre(e.OnCalcFields, v.OnCalcFields);
    remettre(e.OnNewRecord, v.OnNewRecord);
    remettre(e.OnDeleteError, v.OnDeleteError);
    remettre(e.OnEditError, v.OnEditError);
    remettre(e.OnPostError, v.OnPostError);
    remettre(e.OnFilterRecord, v.OnFilterRecord);
    remettre(e.OnLoadField, v.OnLoadField);
    remettre(e.OnLoad, v.OnLoad);
    for (const auto& [nom, h] : s->EvenementsChamps) {
        // A field that no longer exists under that name is skipped, its handlers dropped with the
        // save.
        if (TField* f = FindField(nom)) {
            remettre(f->OnChange, h.EvtOnChange);
            remettre(f->OnValidate, h.EvtOnValidate);
            remettre(f->OnGetText, h.EvtOnGetText);
            remettre(f->OnSetText, h.EvtOnSetText);
        }
    }
}

// Leaves one null QVariant per field, at the field's index. Unless forced, the list is kept as it
// is while rows are fed in or a post is running.
void TZuvDataSet::PreparerValeursChamps(bool forcer) {
    if (forcer || (!EnAlimentation && !PostEnCours)) {
        NouvellesValeurChamps.clear();
        for (int i = 0; i < FieldCount(); ++i)
            NouvellesValeurChamps.append(QVariant());
    }
}

// Keeps the key as texts, in the order of ChampsClePrimaire. It has to run before any field of the
// row changes, hence its place ahead of the inherited step in DoBeforeEdit.
void TZuvDataSet::MemoriserCleAvantModification(bool forcer) {
    if (EnAlimentation && !forcer)
        return;
    AnciennesValeurClePrimaire.clear();
    for (const QString& c : ChampsClePrimaire.split(u';', Qt::SkipEmptyParts))
        AnciennesValeurClePrimaire << FieldByName(c.trimmed())->AsString();
}

// Recomputed from the current row at each call, except while rows are fed in, when the last list
// is returned unchanged. The reference is to a member that the next call overwrites: copy it to
// keep it.
const QStringList& TZuvDataSet::ValeursClePrimaire() {
    if (!EnAlimentation) {
        valeursClePrimaire_.clear();
        for (const QString& c : ChampsClePrimaire.split(u';', Qt::SkipEmptyParts))
            valeursClePrimaire_ << FieldByName(c.trimmed())->AsString();
    }
    return valeursClePrimaire_;
}

// Raises when no master is set, and opens a closed one, so on return the master has been opened.
void TZuvDataSet::VerifierDataSourceMaitre() {
    TMemDataSet* maitre = MasterSource();
    if (!maitre)
        throw TZuvDALException(QStringLiteral("Il faut renseigner le dataset pour \"%1\" !").arg(Name()));
    if (!maitre->Active())
        maitre->Open();
}

void TZuvDataSet::TracerChrono() {
    Tracer(QStringLiteral("TZuvDataSet (tps lecture et mise en memoire)"), FormaterDuree(chrono_.elapsed()));
}

int TZuvDataSet::RecordCount() {
    if (!Active())
        ErreurFerme();
    return TMemDataSet::RecordCount();
}

// The auto-increment field is read from the structure at each opening, a refresh included, and
// only for a table or a modifiable query; for others ChampAutoInc keeps its value.
void TZuvDataSet::DoBeforeOpen() {
    if (!RafraichissementEnCours)
        TMemDataSet::DoBeforeOpen();
    TZuvDataBase* base = DataBase();
    if (base && (EstTable() || RequeteModifiable()))
        ChampAutoInc = base->ObtenirChampAutoInc(NomTable(false));
}

void TZuvDataSet::DoBeforeClose() {
    // Ended by DoAfterClose: the two must stay paired.
    DebuterOperationInterne();
    TMemDataSet::DoBeforeClose();
    if (dataBase_ && ListeZuvDataBase().contains(dataBase_))
        dataBase_->RetirerZuvDataSet(this);
}

void TZuvDataSet::DoAfterClose() {
    TMemDataSet::DoAfterClose();
    TerminerOperationInterne();
}

void TZuvDataSet::DoBeforeEdit() {
    PreparerValeursChamps(false);
    MemoriserCleAvantModification(false);
    TMemDataSet::DoBeforeEdit();
}

void TZuvDataSet::DoBeforeInsert() {
    PreparerValeursChamps(false);
    TMemDataSet::DoBeforeInsert();
}

// Fills the defaults before the inherited step, so an OnNewRecord handler finds them in place and
// may replace them.
void TZuvDataSet::DoOnNewRecord() {
    if (!EnAlimentation) {
        for (int i = 0; i < FieldCount(); ++i) {
            TField* f = Fields(i);
            // Only data fields still null are filled; a value already there is kept.
            if (f->FieldKind() != fkData || !f->IsNull())
                continue;
            if ((f->DataType() == ftString || f->DataType() == ftWideString) &&
                f->DefaultExpression.isEmpty())
                f->SetAsString(QString());
            // A Yes/No column never holds Null in the store: a row posted without it takes the
            // column's default, as an insert leaving the column out does.
            else if (f->DataType() == ftBoolean && !f->DefaultExpression.isEmpty() &&
                     f->DefaultExpression.compare(QStringLiteral("NULL"), Qt::CaseInsensitive) != 0)
                f->SetAsBoolean(f->DefaultExpression.compare(QStringLiteral("True"), Qt::CaseInsensitive) ==
                                0);
        }
    }
    TMemDataSet::DoOnNewRecord();
    // Cleared last, so writes made during the steps above do not count; an auto-increment value
    // assigned afterwards sets it again.
    ChampAutoIncForce = false;
}

// For a row being fed in, the inherited step is skipped and only the highest auto-increment value
// is followed: with a maximum of 40, a row numbered 57 raises it to 57 and one numbered 12 leaves
// it.
void TZuvDataSet::DoBeforePost() {
    if (!EnAlimentation) {
        TMemDataSet::DoBeforePost();
        return;
    }
    if (!ChampAutoInc.isEmpty()) {
        if (TField* f = FindField(ChampAutoInc); f && !f->IsNull() && f->AsLargeInt() > AutoIncMax())
            SetAutoIncMax(f->AsLargeInt());
    }
}

void TZuvDataSet::DoAfterCancel() {
    TMemDataSet::DoAfterCancel();
    ListeChampsModifies.clear();
    ListeChampsClePrimaireModifies.clear();
    ChampAutoIncForce = false;
}

void TZuvDataSet::EcrireDonneeChamp(TField* champ, TValeurChamp&& v) {
    // A date no Jet base holds is refused as it is set, the field keeping its value; rows read from
    // a base come as they are.
    if (!EnAlimentation && champ->FieldKind() == fkData && !v.nul &&
        (champ->DataType() == ftDate || champ->DataType() == ftDateTime) && !JourAdmis(v.d))
        VerifierDateAdmise(v.d, champ->FieldName(), NomTable(true));
    // Runs before the value is stored, so AsString() still gives the old one. Only a field's first
    // change in an edit is noted: key field CODE going from A1 to B2, then C3, leaves the single
    // entry "CODE=A1".
    if (!EnAlimentation && champ->FieldKind() == fkData) {
        if (State() == dsEdit && !ListeChampsModifies.contains(champ->FieldName(), Qt::CaseInsensitive)) {
            ListeChampsModifies.append(champ->FieldName());
            ListeChampsModifies.sort(Qt::CaseInsensitive);
            if (EstChampClePrimaire(champ->FieldName()))
                ListeChampsClePrimaireModifies.append(champ->FieldName() + u'=' + champ->AsString());
        } else if (State() == dsInsert &&
                   champ->FieldName().compare(ChampAutoInc, Qt::CaseInsensitive) == 0 && DataBase() &&
                   DataBase()->Moteur() && DataBase()->Moteur()->Classe()->genre == TGenreMoteur::SQLite) {
            // On SQLite, notes that the auto-increment field was given a value explicitly during
            // an insert.
            ChampAutoIncForce = true;
        }
    }
    // Lifts the read-only flag for the inherited write only, after the checks above.
    LectureSeuleSuspendue suspension(champ);
    TMemDataSet::EcrireDonneeChamp(champ, std::move(v));
}

// Does the rereading itself. On success the controls stay disabled, RafraichissementEnCours stays
// set and the internal operation stays open until DoAfterRefresh.
void TZuvDataSet::DoBeforeRefresh() {
    if (!Active())
        ErreurFerme();
    TMemDataSet::DoBeforeRefresh();
    if (EnAlimentation)
        return;
    RafraichissementEnCours = true;
    DebuterOperationInterne();
    champsLocate_.clear();
    if (EstTable()) {
        // A table's row is found again by its key; a query's by all its data fields except blobs.
        champsLocate_ = ChampsClePrimaire;
    } else {
        QStringList noms;
        for (int i = 0; i < FieldCount(); ++i)
            if (Fields(i)->FieldKind() == fkData && !Fields(i)->IsBlob())
                noms << Fields(i)->FieldName();
        champsLocate_ = noms.join(u';');
    }
    if (champsLocate_.isEmpty()) {
        // Undoes just the two steps taken so far; controls and handlers have not been touched yet.
        RafraichissementEnCours = false;
        TerminerOperationInterne();
        throw TZuvDALException(QStringLiteral(
            "Rafraichissement impossible! Aucun champ identifié pour la recherche d'enregistrement !"));
    }
    // The values must be read before Close, while the current row is still there.
    arr_.clear();
    for (TField* f : ChampsListe(champsLocate_))
        arr_ << f->Value();
    DisableControls();
    // Drops the component's cached copy of the table, so that the reopening does not take its rows
    // from there.
    if (EstTable() && DataBase())
        DataBase()->SupprimerTableIndexEnCache(NomTable(false));
    auto sauvegarde = DesactiverEvenements();
    try {
        Close();
        Open();
    } catch (...) {
        // DoAfterRefresh cannot be counted on after a failure, so everything begun above is undone
        // here before the error goes on.
        ReactiverEvenements(std::move(sauvegarde));
        EnableControls();
        RafraichissementEnCours = false;
        TerminerOperationInterne();
        throw;
    }
    ReactiverEvenements(std::move(sauvegarde));
}

// Returns to the row noted by DoBeforeRefresh, with the scroll handlers set aside so that the move
// does not fire them, then ends the refresh.
void TZuvDataSet::DoAfterRefresh() {
    TMemDataSet::DoAfterRefresh();
    if (!RafraichissementEnCours || EnAlimentation)
        return;
    const auto avant = BeforeScroll, apres = AfterScroll;
    BeforeScroll = nullptr;
    AfterScroll = nullptr;
    try {
        // One field is searched by its bare value, several by a list in the order of
        // champsLocate_: 12 for "NUM", but ("A", 12) for "CODE;NUM".
        QVariant valeurs = arr_.size() == 1 ? arr_.first() : QVariant(arr_);
        // An exception from the search is dropped, so the handlers, controls and flags below are
        // restored in every case.
        Locate(champsLocate_, valeurs);
    } catch (...) {
    }
    BeforeScroll = avant;
    AfterScroll = apres;
    EnableControls();
    arr_.clear();
    RafraichissementEnCours = false;
    TerminerOperationInterne();
}

void TZuvDataSet::AppliquerFiltre(const QString& texte) {
    // A text of exactly LongueurMaxFiltre characters is still accepted.
    if (texte.size() > LongueurMaxFiltre)
        throw Exception(QStringLiteral("Le taille du filtre dépasse la limite (6500 caractères max) !"));
    TMemDataSet::AppliquerFiltre(texte);
}

// "CODE; NUM;;" gives CODE and NUM: order and duplicates are kept, blank parts dropped.
QStringList SeparerListeChamps(const QString& liste) {
    QStringList r;
    for (const QString& c : liste.split(u';', Qt::SkipEmptyParts))
        if (!c.trimmed().isEmpty())
            r << c.trimmed();
    return r;
}

// Installs the handler on the text data fields present at the time of the call; fields created
// later need another call.
void TZuvDataSet::RefuserTextesTropLongsDesCles() {
    // Whether the field is asked only of a text too long for it: the key and the integrity rules
    // as they stand then (a definition installed after the opening counts).
    const auto champDeCle = [this](const QString& champ) {
        TZuvDataBase* base = DataBase();
        if (!base)
            return false;
        if (base->ObtenirListeCleUnique(*this).contains(champ, Qt::CaseInsensitive))
            return true;
        return base->ChampLieParIntegrite(NomTable(false), champ);
    };
    for (int i = 0; i < FieldCount(); ++i) {
        TField* f = Fields(i);
        if (f->FieldKind() != fkData || (f->DataType() != ftString && f->DataType() != ftWideString))
            continue;
        f->SurTexteTropLong = [this, champDeCle](const TField& champ, const QString& texte) {
            // Returning leaves the text to the field's own handling. With a size of 10, a text of
            // 12 characters raises for a key or linked field, but not for an ordinary one or while
            // rows are fed in.
            if (EnAlimentation || !champDeCle(champ.FieldName()))
                return;
            throw TZuvDALException(
                QStringLiteral("Valeur \"%1\" trop longue pour le champ \"%2\" de la table \"%3\" (%4 "
                               "caractères au plus) !")
                    .arg(texte, champ.FieldName(), NomTable(false), QString::number(champ.Size())));
        };
    }
}
