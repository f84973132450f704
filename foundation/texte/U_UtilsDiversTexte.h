// Text, number and date routines of the library: cutting and replacing text, quoting and escaping
// values for Jet-dialect SQL, numbers written with a point whatever the settings, tests and
// conversions of numbers, dates and booleans, key filtering of code fields.
// Every conversion reads the process's format settings (FormatSettings()), never a locale.
#pragma once

#include <QtCore/QChar>
#include <QtCore/QDate>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <initializer_list>

#include "platform/Monnaie.h"

// Print choices shared with the editions (members of a set: 1 << value).
enum TChoixUtilImpression : quint8 {
    cuiAucun,
    cuiImprimer,
    cuiPDF,
    cuiEMail,
    cuiGEDAuto,
    cuiGEDManuelle,
    cuiGEDParam,
    cuiGEDAutreDossier
};
using TEnsembleChoixUtilImpression = quint16;
constexpr TEnsembleChoixUtilImpression EnsembleChoix(TChoixUtilImpression c) {
    return quint16(1u << c);
}

// Flags of the plain replacement routine.
enum TReplaceFlag : int { rfReplaceAll = 1, rfIgnoreCase = 2 };

// The texts of names written in the code (fields, tables), Latin-1.
QStringList NomsLatin1(std::initializer_list<const char*> Noms);

// ---- Cutting and replacing ----
// Element := the part before the first Separateur, Texte := what follows it; without separator
// Element := Texte and Texte := empty.
void ExtraireElement(QString& Texte, QChar Separateur, QString& Element);
QString ExtraireElement(QString& Texte, QChar Separateur);
void ExtraireElementChaine(QString& Texte, const QString& Separateur, QString& Element);
QString ExtraireElementChaine(QString& Texte, const QString& Separateur);
// Replaces Ancien by Nouveau (every occurrence when Tous, else the first), case-sensitively, and
// returns the count. With a Nouveau no longer than Ancien each search starts again from the text's
// beginning, so "  " -> " " collapses a whole run of blanks; with a longer Nouveau (which may hold
// Ancien) Tous makes one forward pass, which always ends.
int RemplacerChaine(QString& Texte, const QString& Ancien, const QString& Nouveau, bool Tous);
// Plain replacement (one forward pass) with the flags above.
QString RemplacerTexte(const QString& Texte, const QString& Ancien, const QString& Nouveau, int Flags);
// Every occurrence of Ancien (ignoring case) replaced outside literals between double or single quotes.
QString RemplacerHorsChaines(const QString& Texte, const QString& Ancien, const QString& Nouveau);
QString RemplacerListe(const QString& Texte, const QStringList& Motifs, const QString& Remplacement,
                       int Flags);
QString RemplacerListeHorsChaines(const QString& Texte, const QStringList& Motifs,
                                  const QString& Remplacement);
// Every CR LF replaced.
QString RemplacerSautsDeLigne(const QString& Texte, const QString& Remplacement);
int CompterOccurences(const QString& Texte, const QString& SousChaine);
// Without blanks and without non-breaking spaces.
QString SupprimerTousEspaces(const QString& Texte);
// French accents removed, then the whole text upper-cased.
QString SupprimerAccents(const QString& Texte);
QString RetirerZeroTerminal(const QString& Texte);
QString AjouterFinLigne(const QString& Texte);
// Plain text of an RTF text (groups, control words, escapes and Unicode escapes); empty for empty.
// A text that is not RTF comes back unchanged.
QString RTFEnTexte(const QString& Texte);
// At most 1,000,000 characters.
bool EstTailleTexteAutorisee(const QString& Texte);

// ---- Quoting and SQL literals ----
QString EntourerDeGuillemets(const QString& Texte);
// Source in the OEM code page (CP850), read back as Windows-1252 characters; and the reverse.
bool ConvertirEnOEM(const QString& Source, QString& Destination);
bool ConvertirOEMEnChar(const QString& Source, QString& Destination);
QString EntreGuillemets(const QString& Texte);
QString ChaineOuGuillemetsVides(const QString& Texte);
// For a Jet double-quoted literal and LIKE pattern: double quotes doubled, "#", "*" and "?" put
// between brackets. ":" is kept: the query layer must not read a ":" inside a literal as a
// parameter marker.
QString EchapperChaineLikeJet(const QString& Texte);
// Backslashes doubled, the given quote (single or double) preceded by a backslash, "%" and "_" too
// when PourLike. For MySQL-style literals inside Jet-dialect text only: the MySQL engine escapes
// its own values through the connector.
QString EchapperChaineMySQL(const QString& Texte, const QString& Guillemet, bool PourLike);
QString EntourerGuillemetsMySQL(const QString& Texte);
// Amount and float written for SQL: shortest text with "." as decimal separator.
QString MontantEnTexteSQL(Monnaie Montant);
QString FlottantEnTexteSQL(double Valeur);
// The same with every digit that tells the value from its neighbours (at most 17 significant
// digits, as few as read back as the same number): for a value a caller gave as a number, which a
// statement must keep as it is. FlottantEnTexteExact: with the settings' separator.
QString FlottantEnTexteSQLExact(double Valeur);
QString FlottantEnTexteExact(double Valeur);

// ---- Numbers ----
// Shortest text of a float (15 significant digits, scientific beyond) with the settings' separator.
QString FlottantEnTexte(double Valeur);
// Fixed notation with Decimales decimals on 15 significant digits (scientific above 15 integer digits).
QString FlottantEnTexteFixe(double Valeur, int Decimales);
// Amount text: as few decimals as needed, the settings' separator.
QString MontantEnTexte(Monnaie Montant);
// Float of a text written with the settings' decimal separator; EConvertError when not a number.
double TexteEnFlottant(const QString& Texte);
bool EssayerTexteEnFlottant(const QString& Texte, double& Valeur);
// Amount of a text: decimals beyond the fourth rounded half to even; EConvertError when not an amount.
Monnaie TexteEnMontant(const QString& Texte);
// 0 for a blank text; "." read as the decimal separator; blanks and thousands separators ignored.
Monnaie TexteVersMontant(const QString& Texte);
bool EstNumerique(const QString& Texte, bool AvecEspaces = false);
bool EstNumeriqueAvecEspaces(const QString& Texte);
bool EstVideOuNumerique(const QString& Texte);
bool EstAlphanumeriqueMajuscule(const QString& Texte, bool AvecEspaces);
// Integer of a text (optional sign and decimal digits, 32 bits); EConvertError otherwise.
int TexteEnEntier(const QString& Texte);
bool EssayerTexteEnEntier(const QString& Texte, int& Valeur);
// 0 for an empty text, else TexteEnEntier.
int ChaineEnEntier(const QString& Texte);
QString BooleenEnTexte(bool Valeur);
QString BooleenEnTexteAnglais(bool Valeur);
int BooleenVersEntier(bool Valeur);
quint8 OrdinalBooleen(bool Valeur);
bool EntierEnBooleen(int Valeur);
int IndexDansTableau(const QString& Texte, const QStringList& Tableau, bool SensibleCasse);

// ---- Dates (day numbers since 30/12/1899, 0 = no date) ----
// The platform's date format: d dd ddd dddd ddddd dddddd m mm mmm mmmm yy yyyy h hh n nn s ss z zzz
// c, "/" and ":" as the settings' separators, text between quotes kept; "m" after an hour is minutes.
QString FormaterDateHeure(const QString& Format, double DateHeure);
// Date of a text written in the short date format (2 or 3 parts, two-digit years in a 50-year window).
bool EssayerTexteEnDate(const QString& Texte, QDate& Date);
QDate TexteEnDate(const QString& Texte); // EConvertError when not a date
bool EstDateValide(const QString& Texte);
bool EstDateExistante(int Annee, int Mois, int Jour);
double ChaineEnDateOuZero(const QString& Texte);
QString DateEnTexteOuVide(double Date);
// Days of a month; ERangeError outside 1 to 12.
int NbJoursMois(int Mois, int Annee);
bool EstDernierJourMois(double Date);

// ---- Keys ----
// Code fields: a-z upper-cased; backspace, digits, A-Z and "_" pass; "#" with AvecDiese; "*", "-",
// "?", "[" and "]" with AvecJokers; any other key becomes U+0000.
void FiltrerToucheCode(QChar& Touche, bool AvecDiese, bool AvecJokers);
