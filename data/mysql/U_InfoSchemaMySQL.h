// Catalogue questions asked straight on a MySQL engine's connection (under its lock): values go
// in as literals escaped by the connector, nothing is rewritten on the way. The MySQL room's own;
// a caller outside the data layer's engines asks them through U_AccesMoteur.h.
#pragma once
#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QStringList>

class TZuvMoteurMySQL;

QString EchapperMySQL(TZuvMoteurMySQL& moteur, const QString& valeur);
// The rows of a query, values as text (empty for a null), and the first column of every row.
QList<QStringList> LignesMySQL(TZuvMoteurMySQL& moteur, const QString& sql);
QStringList PremiereColonneMySQL(TZuvMoteurMySQL& moteur, const QString& sql);
// The table is in the engine's schema (INFORMATION_SCHEMA.TABLES).
bool TableSchemaMySQLExiste(TZuvMoteurMySQL& moteur, const QString& table);
