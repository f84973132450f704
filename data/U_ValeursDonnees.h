// Values given apart from their statement (ExecuterSQLParametre of U_UtilsDiversRequetes): the
// "?" marks that stand for them, the column each is written into, what no base keeps of them,
// refused before anything runs, and their literals for an engine that takes them in its text.
#pragma once
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtCore/QVariant>
#include <functional>
#include <vector>

class TZuvDAL;

// The "?" marks of a statement whose values are given apart (outside its quoted texts and
// bracketed names): their places in the text.
std::vector<qsizetype> MarquesValeurs(const QString& requete);
// The column each mark's value is written into or compared with, upper case: in INSERT INTO t
// (columns) VALUES (...), the column of the value's place; elsewhere the nearest name before the
// mark that is neither a keyword nor a function ("SET M = M + ?", "WHERE ID = ?"); empty when none.
QStringList ColonnesDesMarques(const QString& requete, const std::vector<qsizetype>& marques);
// Whether a value is a date (QDate), a date and time (QDateTime) or a time of day (QTime), and its
// day number (a time alone: its fraction of day 0; an invalid one: 0, no date).
bool JourDeValeur(const QVariant& valeur, double& jour);
// Refuses, before anything runs, what a base would not keep as given: a count of values other than
// of marks, a real that is no finite number, a date no Jet base holds (VerifierDateAdmise). The
// messages name the value's column and its table.
void VerifierValeursDonnees(const QString& requete, const QVariantList& parametres);
// The engine's literal of a value VerifierValeursDonnees let through, in the Jet dialect of the
// statement it goes into (the engine's adaptation writes it in its own): null as NULL, a Boolean,
// a whole number, a real with every digit that tells it, a Monnaie amount exact, a date, date and
// time or time of day as the engine writes dates (its ValeurDateHeure), anything else as its text.
QString ValeurDonneeSQL(TZuvDAL& moteur, const QVariant& valeur);
// The text of a statement whose marks take the values in order, each written by `litteral`. A
// count of marks other than of values raises.
QString RequeteAvecValeurs(const QString& requete, const QVariantList& parametres,
                           const std::function<QString(const QVariant&)>& litteral);
