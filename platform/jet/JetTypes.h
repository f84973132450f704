// Column types and descriptions of the Jet store, as Jet names them.
#pragma once
#include <QtCore/QString>
#include <QtCore/QStringList>

enum class TTypeJet {
    Inconnu,
    Texte,      // TEXT(n)
    Memo,       // MEMO
    Octet,      // BYTE
    Entier,     // SHORT / SMALLINT
    EntierLong, // LONG / INTEGER
    Compteur,   // COUNTER / AUTOINCREMENT (a LONG that numbers itself)
    Monnaie,    // CURRENCY
    ReelSimple, // SINGLE / REAL
    Reel,       // DOUBLE / FLOAT
    Decimal,    // DECIMAL / NUMERIC
    DateHeure,  // DATETIME: day number since 30/12/1899
    OuiNon,     // YESNO: -1 true, 0 false
    Binaire,    // LONGBINARY / OLEOBJECT
    GrandEntier // BIGINT
};

// Jet name of a type ("TEXT", "CURRENCY"...).
QString NomTypeJet(TTypeJet type);
// The type of a Jet name as NomTypeJet writes it; Inconnu for any other.
TTypeJet TypeDepuisNom(const QString& nom);

// What the store's rules hold the values of a column of a type to. It is the one description both
// the rules a table's writes run with (SQL triggers of the connection) and the check that lets a
// write run without them (ValeurSansRegle) are made from: a bound changed here changes both.
struct TReglesTypeJet {
    // Texte: a text, of at most its column's size (a MEMO has none); Nombre: a number, a text
    // written read as the firm writes one; Date: a day number, a text written read as a date;
    // OuiNon: -1 or 0, a text written read as a Boolean; Autre: kept as written.
    enum class Genre { Texte, Nombre, Date, OuiNon, Autre };
    // A range of the values kept: a value below min or above max is refused (at a bound too when
    // the bounds are excluded). Bounds past a 64-bit integer hold every whole number.
    struct TBornes {
        double min = 0, max = 0;
        bool exclues = false;
    };
    Genre genre = Genre::Autre;
    // Whole numbers only: a fraction is kept rounded half to even (a counter, the table's rowid,
    // takes whole numbers only by itself), and the rounded value must be in range.
    bool entier = false;
    bool borne = false; // a range below
    TBornes entiers;    // of a whole number written
    TBornes reels;      // of a real written (rounded first into a whole-number type)
};
const TReglesTypeJet& ReglesTypeJet(TTypeJet type);

struct TColonneJet {
    QString nom;
    TTypeJet type = TTypeJet::Inconnu;
    int taille = 0;           // characters for TEXT, 0 elsewhere
    bool compteur = false;    // numbers itself
    bool requis = false;      // NOT NULL
    bool videAutorise = true; // zero-length text allowed
    QString defaut;           // default value as an SQL literal or expression, empty when none
};

// A relation between two tables, as DAO describes it: the referenced table and its fields, the
// referencing (foreign) table and its fields in the same order.
struct TRelationJet {
    QString nom;
    QString table;
    QStringList champs;
    QString tableEtrangere;
    QStringList champsEtrangers;
    int attributs = 0;
    // DAO's attribute values
    static constexpr int SansControle = 2;
    static constexpr int MiseAJourEnCascade = 256;
    static constexpr int SuppressionEnCascade = 4096;
};

// One index of a table as the store keeps it.
struct TIndexJet {
    QString nom;           // the Jet name ("PrimaryKey" for a table's primary key constraint)
    bool primaire = false; // the table's primary key
    bool unique = false;
    QStringList champs;
    QList<bool> descendant; // per field
};
