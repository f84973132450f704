// Files and bases the environment tests write and read back: a script or structure file as the
// firm's Base folder holds it (ANSI code page, CRLF lines), a Jet store file made from SQL
// statements, and the first column of a query's rows, on a Jet store file or through a base's own
// engine.
#pragma once
#include "data/U_AccesMoteur.h"
#include "data/U_ZuvDataBase.h"
#include "data/U_ZuvDataSet.h"
#include "platform/CodePages.h"
#include "platform/jet/JetStore.h"
#include "tests/data/support/JeuxDeDonnees.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QStringList>
#include <gtest/gtest.h>

namespace test {

// Writes the text with CRLF line ends in the ANSI code page, making its folder.
inline void ecrireAnsi(const QString& chemin, const QString& texte) {
    QDir().mkpath(QFileInfo(chemin).path());
    QFile f(chemin);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(UnicodeVersAnsi(QString(texte).replace(u'\n', QStringLiteral("\r\n"))));
}

inline void creerBase(const QString& chemin, const QStringList& instructions) {
    QDir().mkpath(QFileInfo(chemin).path());
    TJetStore s = TJetStore::creer(chemin);
    for (const QString& sql : instructions)
        s.executer(sql);
}

// The first column of the rows of a query on a Jet store file ("<null>" for a null).
inline QStringList colonne(const QString& chemin, const QString& sql) {
    QStringList r;
    for (const QVariantList& l : TJetStore(chemin).requete(sql).lignes)
        r.append(l.value(0).isNull() ? QStringLiteral("<null>") : l.value(0).toString());
    return r;
}

// The first column of the rows of a query run by the base's engine.
inline QStringList colonne(TZuvDataBase& base, const QString& sql) {
    DataSetRequete ds; // no table of its own: a query's rows
    ds.SetDataBase(&base);
    AccesMoteur::ExecuterSQL(*base.Moteur(), &ds, sql, true, false, false, false);
    QStringList r;
    for (ds.First(); !ds.Eof(); ds.Next())
        r.append(ds.Fields(0)->AsString());
    return r;
}

} // namespace test
