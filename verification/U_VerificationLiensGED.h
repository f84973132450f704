// The rules of the GED link verification, apart from any window: the nineteen reference columns
// of the dossier bases, the reading of one column's rows into reference lines, the snapshot of the
// central database, the classification of a dossier's lines with its report lines and repair
// statements.
#pragma once
#include "platform/dataset/TMemDataSet.h"
#include <QtCore/QMap>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <array>
#include <memory>
#include <vector>

// One reference column of a dossier base.
struct TColonneReference {
    const char* base;       // logical name of the base: "D_COMPTA", "D_IMMO", "D_REVISION"
    const char* table;
    const char* colonne;
    bool numerique;         // a document number, else a "GED;<number>" text
    const char* compagnon;  // second column read for the report line, or nullptr
    bool suppression;       // the repair deletes the row instead of blanking the reference
};
extern const std::array<TColonneReference, 19> ColonnesReference;

// The query that reads one column: rows whose number is > 0, or whose text is not empty.
QString RequeteLectureColonne(const TColonneReference& colonne);

// One reference read from a dossier base.
struct TLigneReference {
    QString DOS_CODE, NomBase, NomTable, NomChamp;
    qint64 DAA_ID = -1; // -1: a text that holds no GED reference
    bool TypeDAA_ID = false;
    QString Journal, Piece;
    QString ValeurOrigine;      // the column's value as read (whole)
    QString ValeurOrigineCourte() const { return ValeurOrigine.left(30); }
};

// The line of one row: the number of a number column (its integer text), or the number that a
// "GED;" text holds; the journal and entry-number parts of the report line from the companion.
TLigneReference LigneReference(const TColonneReference& colonne, const QString& codeDossier, const QString& valeur,
                               const QString& compagnon);

// Snapshot of the central database: the dossier code (ADR_CODE) of every address a document
// (DAA_ID) is tied to, indexed on the document number.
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
    // The rows (a change made through it is seen by the next search).
    TMemDataSet& Table() {
        indexAJour_ = false;
        return *table_;
    }

    // Loads the snapshot from the central database ("SELECT ADR_CODE, DAA_ID FROM ADRESSE LEFT JOIN
    // DOC_ARBO_ADR ..."), rows straight into the indexed table. The previous rows are dropped first;
    // on failure the snapshot stays empty and not loaded.
    void Charger(TZuvDataBase& baseCentrale);
    static const QString RequeteInstantane;

    enum class Resultat { NonReference, MemeDossier, AutreDossier, CodeVide };
    // Where a document stands for a dossier: referenced by that dossier when any of its rows carries
    // the dossier's code; else by another dossier (the smallest such code in `autreCode`) when one
    // row carries a non-empty code; else only by addresses without code.
    Resultat Chercher(qint64 daaId, const QString& codeDossier, QString& autreCode);

private:
    // Lookup index over the table's rows, made on the first search after a change: the document
    // numbers in order, each with the number of its address code in `codes_`.
    struct TEntree {
        qint64 daaId;
        int code;
    };
    void construireIndex();
    std::unique_ptr<TMemDataSet> table_;
    std::vector<TEntree> index_;
    QStringList codes_;
    bool indexAJour_ = false;
    bool charge_ = false;
};

// How a run treats the references.
struct TModeVerification {
    bool suppressionActivee = false;       // repair the faulty references
    bool suppressionFourchette = false;    // blank or delete every reference strictly inside the range
    bool fourchetteActive = false;         // "Référence GED" checked
    qint64 debut = 0, fin = 0;             // the range, both bounds excluded
    bool dansFourchette(qint64 n) const { return debut < n && n < fin; }
};

// What the comparison of one dossier gives.
struct TResultatDossier {
    QStringList anomalies;  // report lines of faulty references
    QStringList aVerifier;  // lines to verify
    // Repair statements per base, in queue order; bases in the order D_COMPTA, D_IMMO, D_REVISION.
    QMap<QString, QStringList> corrections;
    QStringList journal;    // error-log lines (comparison failures)
};

// Statement that repairs one reference (deletion for the three document tables, else blanking).
QString RequeteCorrection(const TLigneReference& ligne);

// Classifies a dossier's lines against the snapshot. `codeGed` is the dossier's code as the
// central database knows it; report lines show DOS_CODE.
TResultatDossier ComparerDossier(const QList<TLigneReference>& lignes, TInstantaneYav& instantane,
                                 const QString& codeGed, const TModeVerification& mode);

// Report line forms.
QString LigneNonReferencee(const TLigneReference& l);
QString LigneAutreDossier(const TLigneReference& l, const QString& adrCode);
QString LigneAVerifier(const TLigneReference& l);
// Local time as the log lines of the run show it: "DD/MM/YYYY hh:mm".
QString HeureJournal();
