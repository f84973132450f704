// How a jet_* function reads its SQLite arguments as Jet reads its values (a text taken as a
// number or a date where Jet takes it so) and gives its result or Jet's error, shared by the
// functions, the aggregates and LIKE.
#pragma once
#include <QtCore/QString>
#include <QtCore/QStringView>
#include <optional>

struct sqlite3_context;
struct sqlite3_value;

namespace jet {

bool EstNul(sqlite3_value* v);
// The value as text: numbers in Jet's way (whole numbers without decimals, the firm's decimal
// separator), NULL as an empty text.
QString Texte(sqlite3_value* v);
// A number: integers and reals as they are; a text read as a number, else as a date.
std::optional<double> Nombre(sqlite3_value* v);
// A date: a text is read as a date first (so "05/03/2024" is not a division).
std::optional<double> Jour(sqlite3_value* v);
// Integer argument (rounded half to even, as Jet converts); empty for NULL.
std::optional<qint64> Entier(sqlite3_value* v);
// A number written as Jet writes it into a text.
QString TexteNombre(double d);

void ResultatTexte(sqlite3_context* ctx, const QString& s);
void Erreur(sqlite3_context* ctx, const QString& message);
// Jet's "invalid procedure call or argument".
void ErreurArgument(sqlite3_context* ctx);
// A day number, or the argument error when there is none.
void ResultatJour(sqlite3_context* ctx, std::optional<double> j);

} // namespace jet

// A function as SQLite calls it, and the NULL-in, NULL-out rule of most of Jet's functions.
#define JET_FONCTION(nom) void nom(sqlite3_context* ctx, int argc, sqlite3_value** argv)
#define ARGS_INUTILISES                                                                                      \
    (void)argc;                                                                                              \
    (void)argv
#define NUL_SI_NUL(i)                                                                                        \
    if (EstNul(argv[i])) {                                                                                   \
        sqlite3_result_null(ctx);                                                                            \
        return;                                                                                              \
    }
