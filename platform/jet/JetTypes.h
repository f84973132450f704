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
