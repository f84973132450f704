// Texts inside the double-quoted literals of statements written for a MySQL base.
#pragma once
#include <QtCore/QString>

// A text inside a double-quoted MySQL literal: backslashes doubled, double quotes doubled (the
// statement still passes the Jet-to-MySQL rewriting, which reads double-quoted literals Jet's way),
// NUL as \0. The server reads the text back byte for byte.
QString LitteralTexteMySQL(const QString& Texte);
// The same between its double quotes: the whole literal.
QString ChaineMySQL(const QString& Texte);
