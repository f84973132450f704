// A small Jet base in a temporary folder for the steps that work on the engine's DAO database:
// running a step on it as the engine does, and reading back its rows and its structure.
#pragma once
#include "environment/miseajour/U_ExecuterDB.h"
#include "environment/miseajour/U_MAJBase.h"
#include "platform/jet/JetDAO.h"
#include "platform/jet/JetStore.h"
#include "tests/support/BasesFamilles.h"
#include "tests/support/Dossiers.h"

#include <QtCore/QFile>
#include <gtest/gtest.h>

class FixtureBaseJet : public ::testing::Test {
protected:
    QString base() const { return dossier.fichier(QStringLiteral("C_COMMUN.MDB")); }
    static QString texte(const char* s) { return QString::fromUtf8(s); }

    // The base made of these statements.
    void creerBase(std::initializer_list<const char*> instructions) {
        TJetStore s = TJetStore::creer(base());
        for (const char* sql : instructions)
            s.executer(texte(sql));
    }
    // The base of a family of the firm made from the generator's description, then these
    // statements run on it (the former layout a step was written for, and its rows).
    void creerBaseFamille(const char* famille, std::initializer_list<const char*> instructions) {
        TJetStore s = test::creerBaseFamille(texte(famille), base());
        for (const char* sql : instructions)
            s.executer(texte(sql));
    }
    // Runs a step as the engine does, on its DAO database of the base (closed around the
    // compaction steps).
    template <class T> void executer(bool daoOuvert = true) {
        auto dao = OuvrirBaseDAO(base(), QString());
        if (!daoOuvert)
            dao->DAO().Close();
        T etape;
        etape.DB = dao.get();
        etape.Param = base();
        etape.Executer();
    }
    // The rows of a query, columns joined by "|" (null as "<nul>"), rows by " ".
    QString lignes(const QString& sql) {
        TJetStore s(base());
        QStringList r;
        for (const QVariantList& l : s.requete(sql).lignes) {
            QStringList c;
            for (const QVariant& v : l)
                c << (v.isNull() ? QStringLiteral("<nul>") : v.toString());
            r << c.join(u'|');
        }
        return r.join(u' ');
    }
    // Fields with their size, indexes with their fields, relations with their first field and
    // attributes, sorted, one a line.
    QString structure(std::initializer_list<const char*> tables) {
        auto dao = OuvrirBaseDAO(base(), QString());
        QStringList r;
        for (const char* t : tables) {
            const TTableDefDAO td = dao->DAO().TableDef(texte(t));
            for (const TChampDAO& f : td.Fields())
                r << QStringLiteral("%1.%2(%3)").arg(texte(t), f.Name).arg(f.Size);
            for (const TIndexDAO& i : td.Indexes()) {
                QStringList champs;
                for (const TChampDAO& f : i.Fields)
                    champs << f.Name;
                r << QStringLiteral("%1 index %2%3 (%4)")
                         .arg(texte(t), i.Name, i.Primary ? QStringLiteral(" primaire") : QString(),
                              champs.join(u','));
            }
        }
        for (const TRelationDAO& rel : dao->DAO().Relations())
            r << QStringLiteral("relation %1 %2>%3 %4 %5")
                     .arg(rel.Name, rel.Table, rel.ForeignTable, rel.Fields.value(0).Name)
                     .arg(rel.Attributes);
        r.sort();
        return r.join(u'\n');
    }
    QByteArray octets(const QString& chemin) {
        QFile f(chemin);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    test::DossierTemporaire dossier;
};
