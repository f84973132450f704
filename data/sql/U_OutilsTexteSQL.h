// Text tools shared by the SQL rewriting units of the data layer: tracking of quoted literals,
// searches and replacements outside them, function-call arguments. Internal to data/ (the
// rewriting's header includes it for the form of the literals).
#pragma once
#include <QtCore/QDate>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtCore/QStringView>
#include <functional>
#include <vector>

// How the literals of a text are written. Jet: a backslash is an ordinary character (the callers'
// SQL and the statements the layer writes for Jet and SQLite). MySQL: a backslash inside a literal
// escapes the next character (statements whose values were escaped for MySQL).
enum class TFormeLitteraux { Jet, MySQL };

namespace OutilsTexteSQL {

// Delphi's Trim: characters up to the blank (controls included) removed at both ends / the left.
QString Rogner(QStringView Texte);
QString RognerGauche(QStringView Texte);

// A letter, a digit or "_": a character that continues a name.
bool EstCaractereNom(QChar C);
bool EstBlanc(QChar C); // blank, tab or line break

// For each character: true when it belongs to a quoted literal (its quotes included). A literal
// opens at a single or double quote and closes at the next quote of the same kind; a doubled quote
// therefore closes and reopens it. In the MySQL form a backslash inside a literal escapes the next
// character.
std::vector<bool> MasqueLitteraux(QStringView Texte, TFormeLitteraux Forme);

// Whether Mot, found at Pos, stands as a whole word: when it begins with a name character, the
// character before it is not one; when it ends with one, the character after it is not one.
bool EstMotEntier(QStringView Texte, qsizetype Pos, qsizetype Longueur);

// First index >= Depuis where Mot lies wholly outside literals; -1 when none.
qsizetype ChercherHorsLitteraux(QStringView Texte, QStringView Mot, const std::vector<bool>& Masque,
                                qsizetype Depuis = 0, Qt::CaseSensitivity Casse = Qt::CaseInsensitive,
                                bool MotEntier = false);

// Every occurrence of Ancien outside literals replaced by Nouveau, left to right, without overlap.
// With MotEntier only whole-word occurrences; Accepter may refuse an occurrence by its index.
QString RemplacerHorsLitteraux(QStringView Texte, QStringView Ancien, QStringView Nouveau,
                               TFormeLitteraux Forme, Qt::CaseSensitivity Casse = Qt::CaseInsensitive,
                               bool MotEntier = true, const std::function<bool(qsizetype)>& Accepter = {});

// A blank inserted after every line break (outside literals) that is followed by Mot (ignoring case).
QString BlancApresSautDeLigne(QStringView Texte, QStringView Mot, TFormeLitteraux Forme);

// Index of the ")" that closes the "(" at Ouvrante, outside literals; -1 when the text ends first.
qsizetype ParentheseFermante(QStringView Texte, qsizetype Ouvrante, const std::vector<bool>& Masque);

// The arguments of a call (the text between its parentheses), split at the commas that lie outside
// literals and nested parentheses, each trimmed. An empty text gives one empty argument.
QStringList ArgumentsAppel(QStringView Interieur, TFormeLitteraux Forme);

// Text before the first blank (blank, tab or line break).
QString PremierMotBrut(QStringView Texte);

// Index of the blank before the first whole word Mot (ignoring case) that lies outside literals and
// outside parentheses from Depuis on, with a blank before and after it; -1 when none.
qsizetype ChercherMotIsole(QStringView Texte, QStringView Mot, const std::vector<bool>& Masque,
                           qsizetype Depuis = 0);

// Rewrites every call "Nom(...)" found outside literals (name ignoring case, as a whole word): the
// call, up to its closing parenthesis, is replaced by what Reecrire returns for the text between
// the parentheses. A null text leaves the call as it is. The search goes on from the start of each
// replacement, so calls nested in the arguments are rewritten too.
void ReecrireAppels(QString& Texte, QStringView Nom, const std::function<QString(const QString&)>& Reecrire,
                    TFormeLitteraux Forme = TFormeLitteraux::Jet);

// The DATEVALUE argument (the text between the first two double quotes, else single quotes, of the
// call) read as day/month/year, written "DATESERIAL(year,month,day)"; null when there is none.
QString DateValueEnDateSerial(const QString& Interieur);

// A whole number written without decimal separator.
bool LireEntier(const QString& Texte, int& Valeur);

// The date of DateSerial(Annee, Mois, Jour) with Jet's roll-over of months and days (month 13 is
// January of the next year, day 0 the last day of the month before).
QDate DateSerialJet(int Annee, int Mois, int Jour);
// Jet's reading of a two-digit year: 0 to 29 are 2000 to 2029, 30 to 99 are 1930 to 1999.
int AnneeJet(int Annee);
// The same as an SQL expression on the year expression Annee (repeated, so a plain term).
QString AnneeJetSQL(const QString& Annee);

} // namespace OutilsTexteSQL
