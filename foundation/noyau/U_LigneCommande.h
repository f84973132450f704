// The program's command line, collected once at start-up into one normalised text that every
// later question reads and that the program itself extends at run time.
//
// Each argument is stored as one blank followed by the argument, its name (the part before the
// first "=", or all of it without "=") upper-cased, and every blank inside it replaced by U+00FF,
// so that blanks only separate arguments.
#pragma once
#include <QtCore/QChar>
#include <QtCore/QString>
#include <QtCore/QStringList>

// Rebuilds the line from the process's arguments, the program's own path excluded.
void CollecterLigneDeCommande(const QStringList& arguments);

// True when an argument of the line begins with Nom (upper-cased); a switch is also found as the
// start of a longer one ("/NOM" finds "/NOMS"), never inside another parameter's value.
bool ParametrePresent(const QString& nom);

// Value of a parameter: the text after Separateur up to the first Fin character, blanks restored.
// Empty when the parameter is absent.
QString ValeurParametre(const QString& nom, QChar separateur = u'=', QChar fin = u' ');

// Appends a parameter (name upper-cased by the caller, separator included).
void AjouterParametre(const QString& parametre);

// Sets the value of NomEtSeparateur ("/BASE=", "/CONFIG:"): replaces every argument that holds
// its current value, or appends the parameter when absent.
void ModifierParametre(const QString& nomEtSeparateur, const QString& valeur, const QString& separateur);

// Value of a named parameter of the query part of a web address (no decoding); empty when absent.
QString ValeurParametreURL(const QString& url, const QString& nom);

// The line as the trace shows it (every "ÿ" as such, the blanks' among them).
QString LigneDeCommandeLisible();
// One argument of the line (split at its blanks) as it was given: blanks and "ÿ" restored.
QString ArgumentLigneDeCommande(const QString& argument);

// The line with the values of password and session-identifier parameters masked, for the log and
// the trace (those of a web address's query as well, MasquerSecretsAdresse).
QString MasquerParametresSecrets(const QString& texte);
// A text with the values of the password and session-identifier parameters of the web addresses it
// holds masked ("?cnx=****&UUID=****"), the other parameters kept: a setting's value as a message
// or a log line shows it (the data server's address carries the portal's identifiers).
QString MasquerSecretsAdresse(const QString& texte);
// Where the value of such a parameter begins in one argument as the process was given it ("/MDPC="
// and the like, the dash forms, any case): the index after its separator; -1 for any other
// argument.
qsizetype DebutValeurSecrete(const QString& argument);
