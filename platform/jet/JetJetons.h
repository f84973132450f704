// The tokens of a Jet statement (quoted literals, [names], #dates#, parameters) and the items the
// translator builds of them, one level of parentheses at a time, with the tests and rearrangements
// of a level that every part of the translation uses.
#pragma once
#include "platform/jet/JetTypes.h"
#include <QtCore/QList>
#include <QtCore/QSet>
#include <QtCore/QString>

namespace jet {

// Raises EJetStore (category Syntaxe) on the statement.
[[noreturn]] void ErreurSyntaxe(const QString& message, const QString& jet);

enum class TJeton { Mot, Nom, Chaine, Nombre, Date, Op, Param };

struct Jeton {
    TJeton type;
    QString texte; // Mot/Op/Nombre/Param: as written; Nom: the name; Chaine: the value
    double jour = 0;
};

// The tokens of a statement; raises on an unclosed literal or name, a wrong date or a character
// that is no part of Jet SQL.
QList<Jeton> Decouper(const QString& s);

// One token, parenthesised group, function call or qualified name of a level.
struct Item {
    enum Genre { Simple, Groupe, Appel, Qualifie, Brut } genre = Simple;
    Jeton jeton{TJeton::Op, QString(), 0};
    QString nomAppel;                      // Appel: the name as emitted; Brut: the text
    QString nomAppelJet;                   // Appel: the Jet name, upper-cased
    QString nomOrigine;                    // Appel: the name as written
    QList<Item> enfants;                   // Groupe/Appel: the inner level
    QList<Jeton> parties;                  // Qualifie: names and "*" separated by "."
    TTypeJet typeBrut = TTypeJet::Inconnu; // Brut: the Jet type of what it computes, when known
};

// Jet's reserved words, upper-cased.
const QSet<QString>& MotsCles();
// Jet functions that run as jet_<name>.
const QSet<QString>& FonctionsJet();

bool EstMot(const Item& it, const char* mot);
bool EstOp(const Item& it, const char* op);
bool EstChaine(const Item& it);
// An item emitted as the text given.
Item Brut(const QString& texte);
// Splits a level at its top-level commas.
QList<QList<Item>> SeparerVirgules(const QList<Item>& items);
QList<Item> JoindreVirgules(const QList<QList<Item>>& parties);

// Items as SQLite text: names quoted, literals with the store's collation, TRUE and FALSE as -1 and
// 0, #dates# as day numbers, "/" dividing as reals; the items of a level separated by blanks.
QString Emettre(const Item& it);
QString Emettre(const QList<Item>& items);

} // namespace jet
