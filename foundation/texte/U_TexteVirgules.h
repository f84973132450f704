// Comma text: a list written on one line the way the library's list files and data scripts hold
// it. Items are separated by commas and by blanks outside double quotes; a quoted item keeps its
// blanks and commas, and a doubled quote inside it stands for one. An item holding a blank (or
// any control character), a comma or a quote is written back quoted.
#pragma once
#include <QtCore/QString>
#include <QtCore/QStringList>

QStringList DecouperTexteVirgules(const QString& Texte);
QString TexteVirgules(const QStringList& Elements);
