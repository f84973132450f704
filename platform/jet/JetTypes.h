// Column types and descriptions of the Jet store, as Jet names them.
#pragma once
#include <QtCore/QString>

enum class TTypeJet {
    Inconnu,
    Texte,       // TEXT(n)
    Memo,        // MEMO
    Octet,       // BYTE
    Entier,      // SHORT / SMALLINT
    EntierLong,  // LONG / INTEGER
    Compteur,    // COUNTER / AUTOINCREMENT (a LONG that numbers itself)
    Monnaie,     // CURRENCY
    ReelSimple,  // SINGLE / REAL
    Reel,        // DOUBLE / FLOAT
    Decimal,     // DECIMAL / NUMERIC
    DateHeure,   // DATETIME: day number since 30/12/1899
    OuiNon,      // YESNO: -1 true, 0 false
    Binaire,     // LONGBINARY / OLEOBJECT
    GrandEntier  // BIGINT
};

// Jet name of a type ("TEXT", "CURRENCY"...).
QString NomTypeJet(TTypeJet type);

struct TColonneJet {
    QString nom;
    TTypeJet type = TTypeJet::Inconnu;
    int taille = 0;            // characters for TEXT, 0 elsewhere
    bool compteur = false;     // numbers itself
    bool requis = false;       // NOT NULL
    bool videAutorise = true;  // zero-length text allowed
    QString defaut;            // default value as an SQL literal or expression, empty when none
};
