// Document-name masks of the editions: the SQL comparison of a code value typed by the user.
#pragma once
#include <QtCore/QString>

// "LIKE '<value>'" when the value holds a wildcard ("*", "?", "[" or "]"), else "= '<value>'";
// the value's quotes are doubled, "*" and "?" stay the wildcards of the LIKE form.
QString ConditionSQLMasque(const QString& Valeur);
