// In-memory dataset: typed fields, records, states and events, navigation, bookmarks, named
// indexes, searches, text filters, master/detail, a binary stream format and the lock shared
// between threads. The data layer's datasets derive from it.
//
// Storage is columnar (one typed column per field, short texts in fixed Latin-1 slots), so a
// record costs a few bytes more than its values. A record keeps its slot for its whole life: the
// slot number is its bookmark and its insertion order (equal index keys keep that order).
#pragma once
#include "platform/Exception.h"
#include "platform/Monnaie.h"
#include <QtCore/QObject>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtCore/QVariant>
#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <span>
#include <vector>

class QIODevice;
class TMemDataSet;
class TColonneMem;
class TFiltreMem;
struct TIndexMem;

enum TFieldType : quint8 {
    ftUnknown,
    ftString,
    ftWideString,
    ftSmallint,
    ftInteger,
    ftWord,
    ftBoolean,
    ftFloat,
    ftCurrency,
    ftDate,
    ftTime,
    ftDateTime,
    ftAutoInc,
    ftLargeint,
    ftMemo,
    ftWideMemo,
    ftBlob
};
enum TFieldKind : quint8 { fkData, fkCalculated, fkLookup, fkInternalCalc };
enum TDataSetState : quint8 { dsInactive, dsBrowse, dsEdit, dsInsert, dsCalcFields, dsFilter };

enum TLocateOption { loCaseInsensitive = 1, loPartialKey = 2 };
using TLocateOptions = int;
enum TIndexOption { ixPrimary = 1, ixUnique = 2, ixDescending = 4, ixCaseInsensitive = 8 };
using TIndexOptions = int;
enum TFilterOption { foCaseInsensitive = 1, foNoPartialCompare = 2 };
using TFilterOptions = int;
// What LoadFromDataSet copies besides the rows.
enum TCopieOption { cpStructure = 1, cpProprietes = 2, cpAjout = 4 };
using TCopieOptions = int;

// Errors of the dataset (closed dataset, unknown field, key violation, bad value). A filter text
// over the limit raises the base Exception.
class EDatabaseError : public Exception {
public:
    using Exception::Exception;
};

// Compares texts without regard to case by the Jet store's rule (jet::ComparerTexteJet: accents
// count after the letters). Every case-insensitive compare, sort and search of the datasets goes
// through these two functions.
int ComparerTexteSansCasse(QStringView a, QStringView b);
bool CommenceParSansCasse(QStringView texte, QStringView debut);

// One value of a field outside the columns (edit buffer, search keys). Integers, currency (in
// ten-thousandths) and booleans in i, floats and day numbers in d, texts in s, blobs in b.
struct TValeurChamp {
    bool nul = true;
    qint64 i = 0;
    double d = 0;
    QString s;
    QByteArray b;
};

// A record's place kept across edits, index changes and filters; invalid once the record is
// deleted or the dataset emptied or closed.
struct TBookmark {
    quint32 slot = 0xFFFFFFFFu;
    bool Valide() const { return slot != 0xFFFFFFFFu; }
    bool operator==(const TBookmark&) const = default;
};

struct TFieldDef {
    QString Name;
    TFieldType DataType = ftUnknown;
    int Size = 0;
    bool Required = false;
};

struct TIndexDef {
    QString Name;
    QString Fields; // ";"-separated
    TIndexOptions Options = 0;
    QString DescFields; // fields sorted descending, ";"-separated (all of them with ixDescending)
};

class TField {
public:
    TField(const TField&) = delete;
    TField& operator=(const TField&) = delete;

    // Display and behaviour settings.
    QString DisplayLabel() const { return displayLabel_.isEmpty() ? FieldName() : displayLabel_; }
    void SetDisplayLabel(const QString& l) { displayLabel_ = l; }
    int DisplayWidth() const;
    void SetDisplayWidth(int w) { displayWidth_ = w; }
    bool Visible = true;
    bool ReadOnly = false;
    bool Required = false;
    int Tag = 0;
    Qt::Alignment Alignment = Qt::AlignLeft;
    QString DefaultExpression;
    QString EditMask;
    // Lookup fields: the value of LookupResultField of the record of LookupDataSet whose
    // LookupKeyFields equal this dataset's KeyFields.
    TMemDataSet* LookupDataSet = nullptr;
    QString LookupKeyFields, LookupResultField, KeyFields;

    // Reader that replaces the field's own reading as a date (fields of a particular engine).
    std::function<double(const TField&)> LireDateHeure;
    // Called with a text longer than the field's size before it would be cut to that size; it may
    // refuse the text by raising (nothing is then written). Without it the text is cut.
    std::function<void(const TField&, const QString& texte)> SurTexteTropLong;

    // Field events.
    std::function<void(TField*)> OnChange;
    std::function<void(TField*)> OnValidate;
    std::function<void(TField*, QString& texte, bool displayText)> OnGetText;
    std::function<void(TField*, const QString& texte)> OnSetText;

    const QString& FieldName() const { return nom_; }
    TFieldType DataType() const { return type_; }
    TFieldKind FieldKind() const { return genre_; }
    int Size() const { return taille_; }
    // Changes the size of a field of a closed dataset (its columns are made at opening).
    void SetSize(int taille);
    int Index() const { return index_; }
    TMemDataSet* DataSet() const { return ds_; }
    bool IsBlob() const { return type_ == ftMemo || type_ == ftWideMemo || type_ == ftBlob; }
    bool Calcule() const { return genre_ != fkData; }

    bool IsNull() const;
    void Clear();
    QString AsString() const;
    void SetAsString(const QString& v);
    qint32 AsInteger() const;
    void SetAsInteger(qint32 v);
    qint64 AsLargeInt() const;
    void SetAsLargeInt(qint64 v);
    double AsFloat() const;
    void SetAsFloat(double v);
    Monnaie AsCurrency() const;
    void SetAsCurrency(Monnaie v);
    bool AsBoolean() const;
    void SetAsBoolean(bool v);
    double AsDateTime() const; // day number
    void SetAsDateTime(double jour);
    QByteArray AsBytes() const;
    void SetAsBytes(const QByteArray& v);
    QVariant Value() const;
    void SetValue(const QVariant& v);
    // Text for editing (OnGetText with displayText false) and for display.
    QString Text() const;
    QString DisplayText() const;
    void SetText(const QString& texte);

    // The raw value (edit buffer or stored record) and its writing; used by the dataset and by
    // the data layer's conversions.
    TValeurChamp Valeur() const;
    void EcrireValeur(TValeurChamp&& v);

private:
    friend class TMemDataSet;
    TField(TMemDataSet* ds, QString nom, TFieldType type, int taille, TFieldKind genre);

    TMemDataSet* ds_;
    QString nom_;
    QString displayLabel_;
    int displayWidth_ = 0;
    TFieldType type_;
    TFieldKind genre_;
    int taille_;
    int index_ = 0;
    mutable QString lecture_; // the last short text read, its buffer reused when no one holds it
};

enum TDataAction : quint8 { daFail, daAbort, daRetry };

// All dataset events together, so that a derived class can save, clear and restore them at once.
struct TEvenementsDataSet {
    using TNotify = std::function<void(TMemDataSet*)>;
    using TErreur = std::function<void(TMemDataSet*, const EDatabaseError&, TDataAction& action)>;
    TNotify BeforeOpen, AfterOpen, BeforeClose, AfterClose, BeforeInsert, AfterInsert, BeforeEdit, AfterEdit,
        BeforePost, AfterPost, BeforeCancel, AfterCancel, BeforeDelete, AfterDelete, BeforeScroll,
        AfterScroll, BeforeRefresh, AfterRefresh, OnCalcFields, OnNewRecord;
    TErreur OnDeleteError, OnEditError, OnPostError;
    std::function<void(TMemDataSet*, bool& accepte)> OnFilterRecord;
    // Stream loading: each field of each row read (value may be changed), then the end.
    std::function<void(TMemDataSet*, TField*, TValeurChamp&)> OnLoadField;
    TNotify OnLoad;
};

class TMemDataSet : public QObject, public TEvenementsDataSet {
    Q_OBJECT
public:
    explicit TMemDataSet(QObject* owner = nullptr);
    ~TMemDataSet() override;

    QString Name() const { return objectName(); }

    // Structure.
    std::vector<TFieldDef> FieldDefs;
    // A persistent field (created before opening); calculated and lookup fields are always
    // persistent. Raises on an open dataset (except calculated fields) or a duplicate name.
    TField* CreerChamp(const QString& nom, TFieldType type, int taille = 0, TFieldKind genre = fkData);
    void SupprimerChamps(); // closed dataset only
    int FieldCount() const { return int(champs_.size()); }
    TField* Fields(int i) const { return champs_[size_t(i)].get(); }
    TField* FindField(const QString& nom) const;
    TField* FieldByName(const QString& nom) const; // raises "%s: Champ '%s' non trouvé."
    // Fields listed by a ";"-separated text; raises for an unknown name.
    std::vector<TField*> ChampsListe(const QString& noms) const;
    // True when the fields were created by the last open from FieldDefs.
    bool ChampsParDefaut() const { return champsParDefaut_; }

    // Life cycle. BeforeOpen may itself call Open to make the structure and add rows (an engine
    // filling the dataset); AfterOpen then runs once, on the filled dataset.
    bool Active() const { return etat_ != dsInactive; }
    void SetActive(bool a) { a ? Open() : Close(); }
    void Open();
    void Close();
    TDataSetState State() const { return etat_; }
    bool ReadOnly = false;
    bool AutoCalcFields = true;

    // Navigation.
    virtual void First();
    virtual void Last();
    virtual void Next();
    virtual void Prior();
    int MoveBy(int n);
    virtual bool Eof() { return eof_; }
    virtual bool Bof() { return bof_; }
    bool IsEmpty();
    virtual int RecordCount();
    int RecNo(); // 1-based place in the current view, 0 when none
    void SetRecNo(int recNo);

    // Editing.
    void Append();
    void Insert();
    void Edit();
    void Post();
    void Cancel();
    void Delete();
    // Posts a modified pending edit, cancels an unmodified one.
    void CheckBrowseMode() {
        VerifierActif();
        if (etat_ == dsEdit || etat_ == dsInsert)
            TerminerEdition();
    }
    void EmptyTable();
    bool Modified() const { return modifie_; }
    void Refresh();
    // Every field's value of a new record at once (Append, values, Post).
    void AppendRecord(const QVariantList& valeurs);

    // Bookmarks.
    TBookmark GetBookmark() const;
    void GotoBookmark(TBookmark b);
    bool BookmarkValid(TBookmark b) const;
    int CompareBookmarks(TBookmark a, TBookmark b) const;

    // Display updates of grids and detail datasets.
    void DisableControls();
    void EnableControls();
    bool ControlsDisabled() const { return desactivations_ > 0; }

    // Auto-increment counter: the last value given to an ftAutoInc field (0 at creation). Posting
    // a record whose counter field is empty gives it the next value; a record posted with its own
    // higher value raises the counter.
    qint64 AutoIncMax() const { return autoIncMax_; }
    void SetAutoIncMax(qint64 v) { autoIncMax_ = v; }

    // Copy of another dataset's rows (its current view, in order) and, on request, structure.
    void LoadFromDataSet(TMemDataSet* source, TCopieOptions options);
    // Called on the source of LoadFromDataSet before the copy.
    virtual void CheckLoadFromDataSet() {}

    // Binary stream (format documented in docs/ARCHITECTURE.md). Saves the structure and the
    // rows of the current view; loading a closed dataset takes the stream's structure, loading
    // an open one appends the rows to the same-named fields.
    void SaveToStream(QIODevice& flux);
    void LoadFromStream(QIODevice& flux);
    void SaveToFile(const QString& fichier);
    void LoadFromFile(const QString& fichier);
    static constexpr quint16 VersionFlux = 2;

    // Indexes.
    std::vector<TIndexDef> IndexDefs;
    void AddIndex(const QString& nom, const QString& champs, TIndexOptions options = 0,
                  const QString& champsDesc = {});
    void DeleteIndex(const QString& nom);
    QString IndexName() const { return indexName_; }
    virtual void SetIndexName(const QString& nom);
    QString IndexFieldNames() const;
    void SetIndexFieldNames(const QString& champs);
    // Index maintenance suspended (bulk loads); enabling rebuilds the indexes once.
    void DesactiverIndex();
    void ActiverIndex();

    // Searches on the current index (FindKey, FindNearest) or on any fields (Locate, Lookup).
    // A derived class overriding FindKey brings the other forms back with a using-declaration.
    virtual bool FindKey(std::span<const QVariant> valeurs);
    bool FindKey(const QVariantList& valeurs) {
        return FindKey(std::span<const QVariant>(valeurs.constData(), size_t(valeurs.size())));
    }
    bool FindKey(std::initializer_list<QVariant> valeurs) {
        return FindKey(std::span<const QVariant>(valeurs.begin(), valeurs.size()));
    }
    bool FindNearest(const QVariantList& valeurs);
    virtual bool Locate(const QString& champs, const QVariant& valeurs, TLocateOptions options = 0);
    virtual QVariant Lookup(const QString& champs, const QVariant& valeurs, const QString& resultat);

    // Filters: text filter (at most 6,500 characters) and the OnFilterRecord callback.
    QString Filter() const { return filtre_; }
    virtual void SetFilter(const QString& texte);
    bool Filtered() const { return filtered_; }
    virtual void SetFiltered(bool f);
    TFilterOptions FilterOptions() const { return filterOptions_; }
    void SetFilterOptions(TFilterOptions o);
    static constexpr int LongueurMaxFiltre = 6500;

    // Master/detail: the rows whose DetailFields (default: the first fields of the current
    // index) equal the master's MasterFields on its current record.
    TMemDataSet* MasterSource() const { return master_; }
    virtual void SetMasterSource(TMemDataSet* master);
    QString MasterFields() const { return masterFields_; }
    virtual void SetMasterFields(const QString& champs);
    QString DetailFields() const { return detailFields_; }
    void SetDetailFields(const QString& champs);

    // Lock shared between threads (recursive): serialises whole sequences of operations.
    void Lock() { verrou_.lock(); }
    void Unlock() { verrou_.unlock(); }

    // On-demand loading: records added while it is on are marked not loaded; the first read of
    // such a record marks it loaded and calls ChargerEnregistrement.
    bool ChargementALaDemande = false;
    bool EstCharge(TBookmark b) const;
    void MarquerCharge(TBookmark b, bool charge);
    // Reading and writing a record that is not the current one (on-demand loading, grids).
    TBookmark BookmarkALaPosition(int recNo); // 1-based place in the current view
    TValeurChamp ValeurEnregistrement(TBookmark b, const TField* champ);
    void EcrireValeurEnregistrement(TBookmark b, const TField* champ, const TValeurChamp& v);

    // Value as the record of a bookmark shows it (calculated fields computed for it).
    QString TexteEnregistrement(TBookmark b, const TField* champ, bool affichage);

signals:
    // Emitted unless controls are disabled: whole contents changed; current record moved or its
    // values changed; state changed.
    void donneesChangees();
    void enregistrementChange();
    void etatChange();

protected:
    // Hooks of the life cycle for derived classes; each default runs the matching event.
    virtual void DoBeforeOpen();
    virtual void DoAfterOpen();
    virtual void DoBeforeClose();
    virtual void DoAfterClose();
    virtual void DoBeforeInsert();
    virtual void DoAfterInsert();
    virtual void DoBeforeEdit();
    virtual void DoAfterEdit();
    virtual void DoBeforePost();
    virtual void DoAfterPost();
    virtual void DoBeforeCancel();
    virtual void DoAfterCancel();
    virtual void DoBeforeDelete();
    virtual void DoAfterDelete();
    virtual void DoBeforeScroll();
    virtual void DoAfterScroll();
    virtual void DoBeforeRefresh();
    virtual void DoAfterRefresh();
    virtual void DoOnNewRecord();
    // A field's value is written in the edit buffer (after its checks).
    virtual void EcrireDonneeChamp(TField* champ, TValeurChamp&& v);
    // The master's current record changed (or it opened or closed): filters and goes first.
    virtual void MasterChanged();
    void connectNotify(const QMetaMethod& signal) override;
    void disconnectNotify(const QMetaMethod& signal) override;
    // A record not yet loaded is about to be read (see ChargementALaDemande).
    virtual void ChargerEnregistrement(TBookmark, bool /*versArriere*/) {}
    // Filter text check and installation.
    virtual void AppliquerFiltre(const QString& texte);

private:
    friend class TField;
    friend class TFiltreMem;
    friend struct TComparateurIndex;

    void VerifierActif() const {
        if (etat_ == dsInactive) [[unlikely]]
            ErreurFerme();
    }
    [[noreturn]] void ErreurFerme() const;
    void VerifierInactif() const;
    void TerminerEdition();
    // The view holds every record in the current order: no filter, no master.
    bool VueComplete() const {
        return !(filtered_ && (filtreCompile_ || OnFilterRecord)) &&
               !(master_ && !masterFields_.isEmpty() && MasterActif());
    }
    bool MasterActif() const;
    void VerifierEdition() const {
        VerifierActif();
        if (ReadOnly) [[unlikely]]
            ErreurLectureSeule();
    }
    [[noreturn]] void ErreurLectureSeule() const;
    void CreerColonnes();
    quint32 NouveauSlot(const TValeurChamp* valeurs = nullptr); // null fields, or these values
    bool EstSupprime(quint32 slot) const { return (supprimes_[slot >> 6] >> (slot & 63)) & 1; }
    void Marquer(std::vector<quint64>& bits, quint32 slot, bool v);
    // Slot that field reads come from outside the edit states; 0xFFFFFFFF when none.
    quint32 SlotLecture() const {
        if (etat_ == dsCalcFields || etat_ == dsFilter)
            return slotLecture_;
        return etat_ == dsInactive ? 0xFFFFFFFFu : slotCourant_;
    }
    TValeurChamp LireSlot(quint32 slot, const TField* champ) const;
    void AssurerCharge(quint32 slot) {
        if (nonChargesExistent_ && ((nonCharges_[slot >> 6] >> (slot & 63)) & 1))
            Charger(slot);
    }
    void Charger(quint32 slot);
    void CalculerChamps(quint32 slot); // into the columns of calculated fields
    void CalculerTampon();             // into the edit buffer
    void ValeurLookup(TField* champ, TValeurChamp& v);
    void InitialiserTampon();
    void Inserer(bool ajout);
    template <class Operation> void Tenter(const Operation& operation, const TErreur& gestionnaire);
    void OuvrirStructure();

    // Order and view.
    const std::vector<quint32>& Ordre();
    // Records shown, in order: filtered and limited to the master's, or all.
    const std::vector<quint32>& Vue() {
        if (!filtered_ && !master_ && (!courant_ || indexDesactives_))
            return naturel_;
        return VueCalculee();
    }
    const std::vector<quint32>& VueCalculee();
    void InvaliderVue();
    bool Accepte(quint32 slot);
    int PosCourante() { return posConnue_ ? pos_ : CalculerPos(); }
    int CalculerPos();
    void AllerA(int pos, bool evenements = true);
    void AllerASlot(quint32 slot);
    void Avancer(int sens);
    void Resynchroniser();
    int ChercherDansVue(quint32 slot);
    void Signaler(int quoi) {
        if (abonnes_.load(std::memory_order_relaxed) != 0 || desactivations_ != 0)
            Emettre(quoi);
    }
    void Emettre(int quoi);

    // Indexes.
    TIndexMem* IndexCourant() const { return courant_; }
    TIndexMem* TrouverIndex(const QString& nom) const;
    TIndexMem* CreerIndex(const TIndexDef& def, bool interne);
    void ChangerIndexCourant(TIndexMem* ix);
    void ConstruireIndex(TIndexMem& ix);
    void ResoudreIndex(TIndexMem& ix);
    void RetirerDesIndex(quint32 slot);
    void AjouterAuxIndex(quint32 slot);
    void VerifierUnicite(quint32 slot);
    void CreerIndexDepuisDefs();
    // Place of the first record of the index whose first keys.size() fields are >= the keys.
    int BorneInferieure(TIndexMem& ix, const std::vector<TValeurChamp>& cles, bool partiel, bool sansCasse);
    std::vector<TValeurChamp> ConvertirCles(const std::vector<TField*>& champs,
                                            const QVariant& valeurs) const;
    std::vector<TValeurChamp> ConvertirCles(const std::vector<TField*>& champs,
                                            std::span<const QVariant> valeurs) const;
    int ComparerSlotCles(quint32 slot, const std::vector<TField*>& champs,
                         const std::vector<TValeurChamp>& cles, TLocateOptions options, size_t n,
                         const TIndexMem* ix) const;
    int ChercherLocate(const QString& champs, const QVariant& valeurs, TLocateOptions options);

    void VerifierFiltre(const QString& texte) const;
    void IndexerNomChamp();
    void DetacherMaster();

    std::vector<std::unique_ptr<TField>> champs_;
    std::vector<std::unique_ptr<TColonneMem>> colonnes_; // one per field, same order
    // Fields by name without regard to case: open addressing over a hash of the folded name,
    // each slot a field's place + 1 (0: empty), kept with the fields.
    std::vector<quint32> tableNoms_;
    bool champsParDefaut_ = false;
    bool aDesCalcules_ = false;
    TDataSetState etat_ = dsInactive;

    quint32 nbSlots_ = 0;
    std::vector<quint64> supprimes_;
    std::vector<quint64> nonCharges_;
    bool nonChargesExistent_ = false;
    std::vector<quint32> naturel_; // live slots in record order
    std::vector<TValeurChamp> tampon_;
    bool modifie_ = false;
    quint32 slotEdite_ = 0xFFFFFFFFu;    // record being edited
    quint32 insererAvant_ = 0xFFFFFFFFu; // record an insert goes before (none: appended)
    quint32 slotLecture_ = 0xFFFFFFFFu;  // record read in the calc and filter states

    // Cursor.
    quint32 slotCourant_ = 0xFFFFFFFFu;
    int pos_ = -1;
    bool posConnue_ = false;
    bool eof_ = true, bof_ = true;
    bool versArriere_ = false; // last step was Prior
    bool ouvertureEnCours_ = false;

    // View.
    std::vector<quint32> vue_;
    bool vueFiltree_ = false;
    bool vueValide_ = false;

    // Indexes.
    std::vector<std::unique_ptr<TIndexMem>> index_;
    TIndexMem* courant_ = nullptr;
    QString indexName_;
    QString indexFieldNames_;
    bool indexDesactives_ = false;

    // Filters.
    QString filtre_;
    bool filtered_ = false;
    TFilterOptions filterOptions_ = 0;
    std::unique_ptr<TFiltreMem> filtreCompile_;

    // Master/detail.
    TMemDataSet* master_ = nullptr;
    QString masterFields_, detailFields_;
    QMetaObject::Connection cnxMaster1_, cnxMaster2_, cnxMaster3_;

    int desactivations_ = 0;
    std::atomic<int> abonnes_ = 0; // connections to the dataset's signals
    int signauxEnAttente_ = 0;
    qint64 autoIncMax_ = 0;
    std::recursive_mutex verrou_;
};

// Holds the dataset's lock for a scope.
class TVerrouDataSet {
public:
    explicit TVerrouDataSet(TMemDataSet& ds) : ds_(ds) { ds_.Lock(); }
    ~TVerrouDataSet() { ds_.Unlock(); }
    TVerrouDataSet(const TVerrouDataSet&) = delete;
    TVerrouDataSet& operator=(const TVerrouDataSet&) = delete;

private:
    TMemDataSet& ds_;
};
