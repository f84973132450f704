// The generated firm's bases on the MariaDB server: the commons and the dossiers' accounting
// bases in the schemas the program opens when the environment names a data and dossiers
// server, and the dossiers' web copies. Every table is made from the firm's one description
// and filled with the rows of the Jet base just generated.
#include "generateur/BasesServeur.h"
#include "generateur/ConnexionMariaDB.h"
#include "generateur/StructuresCabinet.h"

#include "platform/DateJour.h"
#include "platform/Exception.h"
#include "platform/jet/JetStore.h"

#include <QtCore/QDateTime>
#include <QtCore/QStringList>

namespace generateur {

namespace {

// A Jet value as a MySQL literal of its structure type: dates as DATETIME (no date: NULL, or the
// days' origin in a key column), amounts with their four decimals, Yes/No as 1 or 0.
QByteArray litteral(MYSQL* m, const QVariant& v, const QString& type, bool cle) {
    if (v.isNull())
        return "NULL";
    if (type == u"VARCHAR" || type == u"MEMO")
        return LitteralMariaDB(m, v.toString());
    if (type == u"BOOLEAN")
        return v.toBool() ? "1" : "0";
    if (type == u"DATETIME" || type == u"DATE") {
        const double jour = v.toDouble();
        if (jour == 0 && !cle)
            return "NULL";
        return '\'' + JourEnDateHeure(jour).toString(type == u"DATE" ? QStringLiteral("yyyy-MM-dd") : QStringLiteral("yyyy-MM-dd hh:mm:ss")).toLatin1() + '\'';
    }
    if (type == u"DECIMAL")
        return QByteArray::number(v.toDouble(), 'f', 4);
    if (type == u"FLOAT")
        return QByteArray::number(v.toDouble(), 'g', 17);
    return QByteArray::number(v.toLongLong());
}

// Copies the rows of a Jet table into a server table made from `cible` under the name `nom`:
// the columns both have, and each "<column>_MDB" of the target filled with its source column
// (the web copy's keys of the local rows).
void copierTable(MYSQL* m, TJetStore& source, const TTableStructure& tableSource, const TTableStructure& cible,
                 const QString& schema, const QString& nom) {
    TTableStructure creation = cible;
    const QByteArray nomLatin = nom.toLatin1();
    creation.nom = nomLatin.constData();
    ExecuterMariaDB(m, CreationTableMySQL(creation, schema).toUtf8());

    const QList<TColonneDecrite> sources = ColonnesDecrites(tableSource.colonnes);
    auto typeSource = [&](const QString& n) {
        for (const TColonneDecrite& c : sources)
            if (c.nom == n)
                return c.type;
        return QString();
    };
    const QStringList cle = QString::fromLatin1(cible.cle).split(u';', Qt::SkipEmptyParts);
    QStringList lus, ecrits, types;
    QList<bool> cles;
    for (const TColonneDecrite& c : ColonnesDecrites(cible.colonnes)) {
        const QString origine = c.nom.endsWith(QStringLiteral("_MDB")) ? c.nom.chopped(4) : c.nom;
        if (typeSource(origine).isEmpty())
            continue;
        lus << origine;
        ecrits << c.nom;
        types << c.type;
        cles << cle.contains(c.nom);
    }
    // A target whose key the source does not hold (a web table laid out otherwise than the
    // dossier base's) stays empty: its rows would have no key of their own.
    for (const TColonneDecrite& c : ColonnesDecrites(cible.colonnes))
        if (cle.contains(c.nom) && c.type != u"AUTOINC" && !ecrits.contains(c.nom))
            return;
    if (lus.isEmpty())
        return;
    TInsertionGroupee insertion(m, QStringLiteral("INSERT INTO %1.%2 (%3) VALUES ")
                                       .arg(schema, nom, ecrits.join(u','))
                                       .toUtf8());
    TJetCurseur curseur = source.curseur(QStringLiteral("SELECT %1 FROM %2").arg(lus.join(u','), QString::fromLatin1(tableSource.nom)));
    while (curseur.suivant()) {
        QByteArray ligne = "(";
        for (int i = 0; i < lus.size(); ++i) {
            if (i > 0)
                ligne += ',';
            ligne += litteral(m, curseur.valeur(i), types[i], cles[i]);
        }
        insertion.ajouter(ligne + ')');
    }
    insertion.vider();
}

const TTableStructure* tableDe(const TFamilleBase& famille, const char* nom) {
    for (const TTableStructure& t : famille.tables)
        if (qstrcmp(t.nom, nom) == 0)
            return &t;
    return nullptr;
}

void recreerSchema(MYSQL* m, const QString& schema) {
    VerifierNomSchema(schema);
    ExecuterMariaDB(m, "DROP DATABASE IF EXISTS `" + schema.toLatin1() + '`');
    ExecuterMariaDB(m, "CREATE DATABASE `" + schema.toLatin1() + '`');
}

} // namespace

void CopierBasesSurServeur(const TConnexionMariaDB& serveur, const QList<TBaseACopier>& bases, const QString& schema) {
    TConnexionServeur m = ConnecterMariaDB(serveur);
    recreerSchema(m.get(), schema);
    for (const TBaseACopier& b : bases) {
        const TFamilleBase& famille = FamilleBase(b.famille);
        TJetStore source(b.fichier, b.motDePasse);
        // Bases sharing a schema keep their version in "VERSION_<last word of the name>".
        for (const TTableStructure& t : famille.tables)
            copierTable(m.get(), source, t, t, schema,
                        qstrcmp(t.nom, "VERSION") == 0 ? QStringLiteral("VERSION_") + b.famille.section(u'_', -1).toUpper()
                                                       : QString::fromLatin1(t.nom));
    }
}

void PublierCopieWeb(const TConnexionMariaDB& serveur, const QString& fichierCompta, const QString& motDePasse,
                     const QString& schema) {
    TConnexionServeur m = ConnecterMariaDB(serveur);
    recreerSchema(m.get(), schema);
    const TFamilleBase& web = FamilleBase(QStringLiteral("D_QUOREL"));
    const TFamilleBase& compta = FamilleBase(QStringLiteral("D_COMPTA"));
    TJetStore source(fichierCompta, motDePasse);
    for (const TTableStructure& t : web.tables) {
        // The copy is published at the last version of its structure catch-up.
        if (qstrcmp(t.nom, "VERSION") == 0) {
            ExecuterMariaDB(m.get(), CreationTableMySQL(t, schema).toUtf8());
            ExecuterMariaDB(m.get(), QStringLiteral("INSERT INTO %1.VERSION (VER_NUM) VALUES (%2)").arg(schema).arg(web.version).toUtf8());
            continue;
        }
        // The web parameter row is the dossier's.
        const TTableStructure* local = tableDe(compta, qstrcmp(t.nom, "PARAMETRE") == 0 ? "PARAMETRE_COMPTA" : t.nom);
        if (local)
            copierTable(m.get(), source, *local, t, schema, QString::fromLatin1(t.nom));
        else
            ExecuterMariaDB(m.get(), CreationTableMySQL(t, schema).toUtf8());
    }
}

} // namespace generateur
