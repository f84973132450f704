// Reads the payroll upgrade steps share: a query's rows as texts, taken whole before the step
// writes to the tables it read, and integers read as text put back into statements.
#pragma once
#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QStringList>

// Every row of the query on the logical base, each as its fields' texts in order.
QList<QStringList> LignesRequete(const QString& base, const QString& sql);
// An integer read as text, as it may reach a statement (an empty value as 0).
QString EntierSQL(const QString& texte);
