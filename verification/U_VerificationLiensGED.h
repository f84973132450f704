// The rules of the GED link verification, apart from any window: the nineteen reference columns
// of the dossier bases, the reading of one column's rows into reference lines, the snapshot of the
// central database, the classification of a dossier's lines with its report lines and repair
// statements.
#pragma once
#include <QtCore/QHash>
#include <QtCore/QMap>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <array>
#include <memory>
#include <utility>
#include <vector>

// One reference column of a dossier base.
struct TColonneReference {
    const char* base; // logical name of the base: "D_COMPTA", "D_IMMO", "D_REVISION"
    const char* table;
    const char* colonne;
    bool numerique;        // a document number, else a "GED;<number>" text
    const char* compagnon; // second column read for the report line, or nullptr
    bool suppression;      // the repair deletes the row instead of blanking the reference
};
extern const std::array<TColonneReference, 19> ColonnesReference;

// The query that reads one column: rows whose number is > 0, or whose text is not empty. The
// fields of the table's key, when given, are read after the column and its companion, so that a
// row that cannot be read can be named.
QString RequeteLectureColonne(const TColonneReference& colonne, const QStringList& champsCle = {});

// One reference read from a dossier base.
struct TLigneReference {
    QString DOS_CODE, NomBase, NomTable, NomChamp;
    qint64 DAA_ID = -1; // -1: a text that holds no GED reference
    bool TypeDAA_ID = false;
    bool Suppression = false; // the repair deletes the row (its column's rule)
    QString Journal, Piece;
    QString ValeurOrigine; // the column's value as read (whole)
    // The value as the base holds it, final blanks included (the read value loses them): the
    // repair compares the column with it, so that it reaches the row it reports.
    QString ValeurStockee;
    QString ValeurOrigineCourte() const { return ValeurOrigine.left(30); }
};

// The line of one row: the number of a number column (its integer text), or the number that a
// "GED;" text holds; the journal and entry-number parts of the report line from the companion.
// `valeurStockee`: the value as stored when it differs from the value read (null: the same).
TLigneReference LigneReference(const TColonneReference& colonne, const QString& codeDossier,
                               const QString& valeur, const QString& compagnon,
                               const QString& valeurStockee = QString());

// Snapshot of the central database: the dossier code (ADR_CODE) of every address a document
// (DAA_ID) is tied to, looked up by document number. It holds the (document, code) pairs in
// document order, each code kept once, which is several times smaller and faster to search than a
// general table of the rows.
class TZuvDataBase;

class TInstantaneYav {
public:
    TInstantaneYav();
    ~TInstantaneYav();
    // Adds one row (an address without a document has a null number and is kept out of lookups).
    void Ajouter(const QString& adrCode, const QVariant& daaId);
    void Vider();
    int Nombre() const;
    bool Charge() const { return charge_; }
    void MarquerCharge(bool charge) { charge_ = charge; }

    // Loads the snapshot from the central database ("SELECT ADR_CODE, DAA_ID FROM ADRESSE LEFT JOIN
    // DOC_ARBO_ADR ..."), the rows read one at a time from the engine. The previous rows are dropped
    // first; on failure the snapshot stays empty and not loaded.
    void Charger(TZuvDataBase& baseCentrale);
    static const QString RequeteInstantane;

    enum class Resultat { NonReference, MemeDossier, AutreDossier, CodeVide };
    // Where a document stands for a dossier: referenced by that dossier when any of its rows carries
    // the dossier's code; else by another dossier (the smallest such code in `autreCode`) when one
    // row carries a non-empty code; else only by addresses without code.
    Resultat Chercher(qint64 daaId, const QString& codeDossier, QString& autreCode);

private:
    struct TEntree {
        qint64 daaId;
        int code; // index in codes_
    };
    void ajouter(const QString& code, qint64 daaId);
    void ajouterEntree(qint64 daaId, int code);
    void trier();
    // The entries in one mapping of memory grown in steps of a fixed size: the system moves its
    // pages on growth, so that the rows are neither copied nor touched again as they come.
    class TTableau {
    public:
        TTableau() = default;
        TTableau(const TTableau& o) { copier(o); }
        TTableau(TTableau&& o) noexcept { prendre(o); }
        TTableau& operator=(const TTableau& o) {
            if (this != &o) {
                vider();
                copier(o);
            }
            return *this;
        }
        TTableau& operator=(TTableau&& o) noexcept {
            if (this != &o) {
                vider();
                prendre(o);
            }
            return *this;
        }
        ~TTableau() { vider(); }
        void vider();
        void ajouter(const TEntree& e) {
            if (n_ == capacite_)
                grandir();
            d_[n_++] = e;
        }
        size_t size() const { return n_; }
        bool empty() const { return n_ == 0; }
        TEntree* begin() const { return d_; }
        TEntree* end() const { return d_ + n_; }
        const TEntree& front() const { return d_[0]; }
        const TEntree& back() const { return d_[n_ - 1]; }
        const TEntree& operator[](size_t i) const { return d_[i]; }

    private:
        void grandir();
        void copier(const TTableau& o);
        void prendre(TTableau& o) noexcept {
            d_ = std::exchange(o.d_, nullptr);
            n_ = std::exchange(o.n_, 0);
            capacite_ = std::exchange(o.capacite_, 0);
        }
        TEntree* d_ = nullptr;
        size_t n_ = 0, capacite_ = 0;
    };
    TTableau entrees_; // sorted on daaId by the first search after entries are added
    // Where each run of ascending numbers begins among the entries: the search merges the runs.
    std::vector<size_t> debutsSequences_;
    TEntree dernier_{0, -1}; // the last entry added (code -1: none)
    // Where the entries of each slot of numbers begin: slot k holds the numbers n with
    // (n - first number) >> decalage_ == k; the entries of slot k are [repertoire_[k], repertoire_[k + 1]).
    std::vector<quint32> repertoire_;
    int decalage_ = 0;
    size_t caseDe(qint64 daaId) const {
        return size_t((quint64(daaId) - quint64(entrees_.front().daaId)) >> decalage_);
    }
    QStringList codes_;
    QHash<QString, int> numeros_; // code -> index in codes_
    int sansDocument_ = 0;        // rows of addresses without a document
    bool charge_ = false;
    // The last dossier code searched and its index (-1: no row carries it).
    QString codeCherche_;
    int numeroCherche_ = -1;
};

// How a run treats the references.
struct TModeVerification {
    bool suppressionActivee = false;    // repair the faulty references
    bool suppressionFourchette = false; // blank or delete every reference strictly inside the range
    bool fourchetteActive = false;      // "Référence GED" checked
    qint64 debut = 0, fin = 0;          // the range, both bounds excluded
    bool dansFourchette(qint64 n) const { return debut < n && n < fin; }
};

// What the comparison of one dossier gives.
struct TResultatDossier {
    QStringList anomalies; // report lines of faulty references
    QStringList aVerifier; // lines to verify
    // Repair statements per base, in queue order; bases in the order D_COMPTA, D_IMMO, D_REVISION.
    QMap<QString, QStringList> corrections;
    QStringList journal; // error-log lines (comparison failures)
};

// Statement that repairs one reference: the row deleted where its column says so (the three
// document tables), else the reference blanked.
QString RequeteCorrection(const TLigneReference& ligne);

// The classification of a dossier's lines against the snapshot, one line at a time in reading
// order. `codeGed` is the dossier's code as the central database knows it; report lines show
// DOS_CODE.
class TComparaisonDossier {
public:
    TComparaisonDossier(TInstantaneYav& instantane, const QString& codeGed, const TModeVerification& mode);
    // Whether a line of this number gives nothing (no report line, no repair, no log line), so that
    // the reader need not make it.
    bool SansSuite(qint64 daaId);
    void Comparer(const TLigneReference& ligne);
    TResultatDossier Resultat;

private:
    TInstantaneYav& instantane_;
    QString codeGed_;
    TModeVerification mode_;
};

// Classifies a dossier's lines against the snapshot. `codeGed` is the dossier's code as the
// central database knows it; report lines show DOS_CODE.
TResultatDossier ComparerDossier(const QList<TLigneReference>& lignes, TInstantaneYav& instantane,
                                 const QString& codeGed, const TModeVerification& mode);

// Report line forms.
QString LigneNonReferencee(const TLigneReference& l);
QString LigneAutreDossier(const TLigneReference& l, const QString& adrCode);
QString LigneAVerifier(const TLigneReference& l);
