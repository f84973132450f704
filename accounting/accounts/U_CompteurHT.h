// The counter of other net-of-tax accounts: for one customer or supplier account, the list of the
// net-of-tax accounts keyed with it (table AUTRE_COMPTE_HT of the dossier base), held in a memory
// table, with the uses counted while entries are integrated and then added to the stored
// frequencies. TGestionCompteurHTJet reads and writes the dossier base.
#pragma once
#include <QtCore/QString>
#include <memory>

class TMemDataSet;

// Columns of AUTRE_COMPTE_HT: the net-of-tax account keyed with the account, its frequency and
// its order.
inline const QString kAchCptCode = QStringLiteral("ACH_CPT_CODE");
inline const QString kAchFrequence = QStringLiteral("ACH_FREQUENCE");
inline const QString kAchOrdre = QStringLiteral("ACH_ORDRE");

class TGestionCompteurHT {
public:
    TGestionCompteurHT();
    virtual ~TGestionCompteurHT();
    TGestionCompteurHT(const TGestionCompteurHT&) = delete;
    TGestionCompteurHT& operator=(const TGestionCompteurHT&) = delete;

    // Takes the account (trimmed) and empties the memory table.
    virtual void Charger(const QString& CompteTTC);
    // Adds the counts to the stored list.
    virtual void Enregistrer() = 0;

    void Raz();
    bool Actif() const;
    void First();
    // The next row; in frequency order the rows never used (stored frequency 0) are passed over.
    void AllerAuSuivant();
    // The memory table's end flag.
    bool Eof() const;
    // One more use (one less with Decrementer) of CompteHT; the current row stays current and a
    // cursor past the end stays so.
    void Incrementer(const QString& CompteHT, bool Decrementer = false);
    void Decrementer(const QString& CompteHT) { Incrementer(CompteHT, true); }

    QString CptCode() const { return FCptCode; }
    bool CptHtAuto() const { return FCptHtAuto; }
    // ACH_CPT_CODE of the current row when active, else empty.
    QString AchCptCode() const;
    TMemDataSet& Table() const { return *FKbmMemTableAutreCompteHT; }

    static const QString IndexPrimaire;  // "PrimaryKey"
    static const QString IndexFrequence; // "CptFreqCptKeyDesc"
    static const QString IndexOrdre;     // "CptOrdreCptKey"

protected:
    QString FCptCode;
    bool FCptHtAuto = true;
    std::unique_ptr<TMemDataSet> FKbmMemTableAutreCompteHT;
};

class TGestionCompteurHTJet : public TGestionCompteurHT {
public:
    // The account's mode (CPT_HT_AUTO) and its stored list, in the order of that mode.
    void Charger(const QString& CompteTTC) override;
    // Adds the uses counted since loading to the stored rows as the base holds them (their order
    // left as stored), inserts the new ones (frequencies never below 0), in one transactional block
    // of the dossier base. Never raises: a failure goes to the error log. The rows keep their
    // counts, so a caller saves once and then reloads or resets.
    void Enregistrer() override;
};
