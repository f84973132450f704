// One database of each engine, opened as the program opens them, for the engine conformance
// suite: the Jet store through the Jet engine, a plain SQLite file, a schema of the private
// MariaDB server, and the loopback remote data service (on a Jet store file). Each context
// declares what its engine truly lacks, so that a case states the difference instead of
// being left out.
#pragma once
#include "data/U_ZuvDAL.h"
#include "tests/support/Dossiers.h"
#include "tests/support/ServiceWebTest.h"

#include <QtCore/QString>
#include <memory>
#include <ostream>

enum class TMoteurTeste { Jet, SQLite, MySQL, ServiceWeb };

// One bit per engine, for the cases that concern some of them only.
constexpr unsigned BitMoteur(TMoteurTeste m) {
    return 1u << unsigned(m);
}
constexpr unsigned TousMoteurs = 0xF;

const char* NomMoteurTeste(TMoteurTeste m);
inline void PrintTo(TMoteurTeste m, std::ostream* os) {
    *os << NomMoteurTeste(m);
}

class ContexteMoteur {
public:
    // Opens the logical database "DB_CONF" on a new base of the engine (nullptr with a reason in
    // `absent` when the engine cannot be reached here: no private MariaDB server).
    static std::unique_ptr<ContexteMoteur> Ouvrir(TMoteurTeste moteur, QString& absent);
    virtual ~ContexteMoteur();

    TMoteurTeste moteur() const { return moteur_; }
    TZuvDataBase& base() { return *base_; }
    TZuvDAL& dal() { return *base_->Moteur(); }
    static QString nomBase() { return QStringLiteral("DB_CONF"); }

    // Column types that differ between engines, for the statements that create tables.
    virtual QString typeOctets() const = 0;
    virtual QString colonneCompteur(const QString& nom) const = 0;
    // The engine's type of a Jet numeric type (BYTE, SHORT, LONG, SINGLE, DOUBLE, CURRENCY, DECIMAL).
    virtual QString typeNumerique(const QString& typeJet) const { return typeJet; }
    // Writes bytes into a column of a row that exists: Jet has no literal for bytes; SQLite and
    // MySQL read X'<hex>'.
    virtual void ecrireOctets(const QString& table, const QString& colonne, int id, const QByteArray& octets);
    // A structure statement (CREATE, DROP), as the layer sends them: straight to the engine.
    void structure(const QString& sql);
    // A structure statement the base may refuse: the refusal's text, empty when it ran.
    virtual QString essayerStructure(const QString& sql);
    // The statement that gives a column another Jet type, its values kept (SQLite has none: the
    // Jet form is refused).
    virtual QString changerType(const QString& table, const QString& colonne, const QString& typeJet) const {
        return QStringLiteral("ALTER TABLE %1 ALTER COLUMN %2 %3").arg(table, colonne, typeJet);
    }
    // A change of a table's structure made through another connection to the base (another
    // workstation or program), this one staying open: a column dropped, a column added with a
    // Jet type, a column given another Jet type (its values lost).
    enum class TChangement { Supprimer, Ajouter, Retyper };
    virtual void changerAilleurs(TChangement changement, const QString& table, const QString& colonne,
                                 const QString& typeJet = QString()) = 0;
    // Writes a text into a column of a row that exists, as another program writes it past the
    // base's rules (a base written before them); false where the base cannot hold the text (a
    // server's number column).
    virtual bool ecrireTexteAilleurs(const QString& table, const QString& colonne, int id,
                                     const QString& texte) = 0;

    // What the engine truly lacks.
    // Rows changed by a statement: the engine's count after ExecuterSQL, or the service's answer
    // to a statement run by Executer.
    bool compteParExecuter = false;
    // Bytes read back as they were written.
    bool octets = true;
    // An immediate transactional block runs its statements as they come.
    bool blocImmediat = true;
    // A number its column's type cannot hold is refused (SQLite keeps any number in any column).
    bool plagesNumeriques = true;
    // A fraction written into a whole-number column is rounded as Jet rounds it: half to even,
    // into range before the range is checked (MariaDB rounds half away from zero, and refuses a
    // negative number for an unsigned column before rounding it).
    bool arrondiCommeJet = true;
    // Text fields take the base's own width when it is wider than the structure file's (the
    // engines that can tell it: the Jet store and MariaDB).
    bool largeursBase = true;
    // A read the base refuses comes back as its error (the data service's engine takes any refused
    // read for a connection problem and asks the person at the screen whether to try again).
    bool lecturesRefuseesDites = true;
    // Dates are Jet's day numbers in the base itself: a statement computes on them as Jet does
    // ("D + 1" is the next day) and the base refuses a day outside Jet's dates, naming the column
    // (MariaDB and SQLite compute dates their own way; the layer refuses the dates it writes).
    bool joursJet = true;
    // Whose arithmetic the engine's statements follow: Jet's ("/" divides as reals, "\" and MOD
    // on whole numbers), MariaDB's ("/" a decimal to four places, no "\"), or SQLite's ("/" of
    // whole numbers whole, neither "\" nor MOD).
    enum class TArithmetique { Jet, MySQL, SQLite } arithmetique = TArithmetique::Jet;
    // What a text written into a number or date column becomes. Jet's: a number written as the firm
    // writes it ("12,5", " 7 ") is stored as that number, a date's year as written (two digits in
    // Jet's window), any other text is refused naming the column, nothing written. MariaDB's: its
    // own number form (" 7 ") and dates year first, any other text refused. SQLite's: the text is
    // kept (the layer then refuses to read it as its column's kind), only its own number form read.
    enum class TTextesEcrits { Jet, MySQL, SQLite } textesEcrits = TTextesEcrits::Jet;

protected:
    ContexteMoteur(TMoteurTeste m) : moteur_(m) {}
    TMoteurTeste moteur_;
    test::DossierTemporaire dossier_;
    std::unique_ptr<TZuvDataBase> base_;
};
