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
#include <QtCore/QDir>
#include <QtCore/QFileInfo>
#include <QtCore/QSet>
#include <QtCore/QStringList>
#include <QtCore/QSysInfo>
#include <algorithm>
#include <memory>
#include <optional>
#include <vector>

namespace generateur {

namespace {

// A Jet value as a MySQL literal of its structure type: dates as DATETIME (no date: NULL, or in a
// key column the zero date, as the program writes the day 0 there), amounts with their four
// decimals, Yes/No as 1 or 0.
QByteArray litteral(MYSQL* m, const QVariant& v, const QString& type, bool cle) {
    if (v.isNull())
        return "NULL";
    if (type == u"VARCHAR" || type == u"MEMO")
        return LitteralMariaDB(m, v.toString());
    if (type == u"BOOLEAN")
        return v.toBool() ? "1" : "0";
    if (type == u"DATETIME" || type == u"DATE") {
        const double jour = v.toDouble();
        if (jour == 0)
            return !cle              ? QByteArray("NULL")
                   : type == u"DATE" ? QByteArray("'0000-00-00'")
                                     : QByteArray("'0000-00-00 00:00:00'");
        return '\'' +
               JourEnDateHeure(jour)
                   .toString(type == u"DATE" ? QStringLiteral("yyyy-MM-dd")
                                             : QStringLiteral("yyyy-MM-dd hh:mm:ss"))
                   .toLatin1() +
               '\'';
    }
    if (type == u"DECIMAL")
        return QByteArray::number(v.toDouble(), 'f', 4);
    if (type == u"FLOAT")
        return QByteArray::number(v.toDouble(), 'g', 17);
    return QByteArray::number(v.toLongLong());
}

// Copies the rows of a Jet table into the server table `nom`, laid out as `cible`: the columns
// both have, and each "<column>_MDB" of the target filled with its source column (the web copy's
// keys of the local rows). With `fusion`, a row whose key the table holds already (written from
// another base of the schema) takes this base's columns.
void remplirTable(MYSQL* m, TJetStore& source, const TTableStructure& tableSource,
                  const TTableStructure& cible, const QString& schema, const QString& nom, bool fusion) {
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
    QByteArray miseAJour;
    if (fusion && !cle.isEmpty()) {
        QStringList colonnes;
        for (qsizetype i = 0; i < ecrits.size(); ++i)
            if (!cles[i])
                colonnes << QStringLiteral("%1 = VALUES(%1)").arg(ecrits[i]);
        // A row of a key already there and no other column: nothing to add to it.
        if (colonnes.isEmpty())
            colonnes << QStringLiteral("%1 = %1").arg(cle.first());
        miseAJour = " ON DUPLICATE KEY UPDATE " + colonnes.join(QStringLiteral(", ")).toLatin1();
    }
    TInsertionGroupee insertion(
        m, QStringLiteral("INSERT INTO %1.%2 (%3) VALUES ").arg(schema, nom, ecrits.join(u',')).toUtf8(),
        miseAJour);
    TJetCurseur curseur = source.curseur(
        QStringLiteral("SELECT %1 FROM %2").arg(lus.join(u','), QString::fromLatin1(tableSource.nom)));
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

// The table `cible` made under the name `nom`, then filled from the Jet table.
void copierTable(MYSQL* m, TJetStore& source, const TTableStructure& tableSource,
                 const TTableStructure& cible, const QString& schema, const QString& nom) {
    TTableStructure creation = cible;
    const QByteArray nomLatin = nom.toLatin1();
    creation.nom = nomLatin.constData();
    ExecuterMariaDB(m, CreationTableMySQL(creation, schema).toUtf8());
    remplirTable(m, source, tableSource, cible, schema, nom, false);
}

const TTableStructure* tableDe(const TFamilleBase& famille, const char* nom) {
    for (const TTableStructure& t : famille.tables)
        if (qstrcmp(t.nom, nom) == 0)
            return &t;
    return nullptr;
}

// The schema made again, its comment naming the firm it belongs to (see MarqueCabinet).
void recreerSchema(MYSQL* m, const QString& schema, const QString& marque) {
    VerifierNomSchema(schema);
    ExecuterMariaDB(m, "DROP DATABASE IF EXISTS `" + schema.toLatin1() + '`');
    ExecuterMariaDB(m, "CREATE DATABASE `" + schema.toLatin1() + '`' +
                           (marque.isEmpty() ? QByteArray() : " COMMENT " + LitteralMariaDB(m, marque)));
}

const QString kPrefixeMarque = QStringLiteral("ombrisel-generateur:");
// The firms a schema comment names: the machine, then the firm's folder.
struct TMarque {
    QString machine, racine;
};
std::optional<TMarque> lireMarque(const QString& commentaire) {
    if (!commentaire.startsWith(kPrefixeMarque))
        return std::nullopt;
    const QString reste = commentaire.mid(kPrefixeMarque.size());
    const qsizetype deuxPoints = reste.indexOf(u':');
    if (deuxPoints < 0)
        return std::nullopt;
    return TMarque{reste.left(deuxPoints), reste.mid(deuxPoints + 1)};
}

} // namespace

void CopierBasesSurServeur(const TConnexionMariaDB& serveur, const QList<TBaseACopier>& bases,
                           const QString& schema, const QString& marque) {
    // Bases sharing a schema keep their version in "VERSION_<last word of the name>"; a table
    // that several of them describe (CABINET_PARAMETRE of the accounting and of the payroll
    // commons in prod_commun) is one table on the server, as the program reads it there: the
    // columns of the first base, then those the next ones add; its rows merged by key.
    struct TTableServeur {
        QString nom;
        QByteArray colonnes, cle, index;
        int bases = 0;
    };
    auto nomServeur = [](const TBaseACopier& b, const TTableStructure& t) {
        return qstrcmp(t.nom, "VERSION") == 0
                   ? QStringLiteral("VERSION_") + b.famille.section(u'_', -1).toUpper()
                   : QString::fromLatin1(t.nom);
    };
    std::vector<TTableServeur> tables;
    auto tableNommee = [&tables](const QString& nom) -> TTableServeur* {
        for (TTableServeur& t : tables)
            if (t.nom.compare(nom, Qt::CaseInsensitive) == 0)
                return &t;
        return nullptr;
    };
    for (const TBaseACopier& b : bases)
        for (const TTableStructure& t : FamilleBase(b.famille).tables) {
            const QString nom = nomServeur(b, t);
            TTableServeur* deja = tableNommee(nom);
            if (!deja) {
                tables.push_back({nom, t.colonnes, t.cle, t.index, 1});
                continue;
            }
            if (deja->cle != t.cle)
                throw Exception(
                    QStringLiteral(
                        "La table \"%1\" de la base %2 n'a pas la clé de la table de même nom du schéma "
                        "\"%3\" !")
                        .arg(nom, b.famille, schema));
            ++deja->bases;
            QStringList noms;
            for (const TColonneDecrite& c : ColonnesDecrites(deja->colonnes.constData()))
                noms << c.nom;
            for (const QString& colonne : QString::fromLatin1(t.colonnes).split(u' ', Qt::SkipEmptyParts))
                if (!noms.contains(colonne.section(u':', 0, 0)))
                    deja->colonnes += ' ' + colonne.toLatin1();
            const QStringList index = QString::fromLatin1(deja->index).split(u' ', Qt::SkipEmptyParts);
            for (const QString& i : QString::fromLatin1(t.index).split(u' ', Qt::SkipEmptyParts))
                if (std::none_of(index.cbegin(), index.cend(), [&i](const QString& x) {
                        return x.section(u'=', 0, 0) == i.section(u'=', 0, 0);
                    }))
                    deja->index += (deja->index.isEmpty() ? "" : " ") + i.toLatin1();
        }

    TConnexionServeur m = ConnecterMariaDB(serveur);
    recreerSchema(m.get(), schema, marque);
    for (const TTableServeur& t : tables) {
        const QByteArray nom = t.nom.toLatin1();
        ExecuterMariaDB(m.get(), CreationTableMySQL({nom.constData(), t.colonnes.constData(),
                                                     t.cle.constData(), t.index.constData()},
                                                    schema)
                                     .toUtf8());
    }
    for (const TBaseACopier& b : bases) {
        TJetStore source(b.fichier, b.motDePasse);
        for (const TTableStructure& t : FamilleBase(b.famille).tables) {
            const QString nom = nomServeur(b, t);
            remplirTable(m.get(), source, t, t, schema, nom, tableNommee(nom)->bases > 1);
        }
    }
}

void PublierCopieWeb(const TConnexionMariaDB& serveur, const QString& fichierCompta,
                     const QString& motDePasse, const QString& schema, const QString& marque) {
    TConnexionServeur m = ConnecterMariaDB(serveur);
    recreerSchema(m.get(), schema, marque);
    const TFamilleBase& web = FamilleBase(QStringLiteral("D_QUOREL"));
    const TFamilleBase& compta = FamilleBase(QStringLiteral("D_COMPTA"));
    TJetStore source(fichierCompta, motDePasse);
    for (const TTableStructure& t : web.tables) {
        // The copy is published at the last version of its structure catch-up.
        if (qstrcmp(t.nom, "VERSION") == 0) {
            ExecuterMariaDB(m.get(), CreationTableMySQL(t, schema).toUtf8());
            ExecuterMariaDB(m.get(), QStringLiteral("INSERT INTO %1.VERSION (VER_NUM) VALUES (%2)")
                                         .arg(schema)
                                         .arg(web.version)
                                         .toUtf8());
            continue;
        }
        // The web parameter row is the dossier's.
        const TTableStructure* local =
            tableDe(compta, qstrcmp(t.nom, "PARAMETRE") == 0 ? "PARAMETRE_COMPTA" : t.nom);
        if (local)
            copierTable(m.get(), source, *local, t, schema, QString::fromLatin1(t.nom));
        else
            ExecuterMariaDB(m.get(), CreationTableMySQL(t, schema).toUtf8());
    }
}

QString MarqueCabinet(const QString& racine) {
    return kPrefixeMarque + QSysInfo::machineHostName() + u':' + QDir(racine).absolutePath();
}

void SupprimerSchemasMarques(const TConnexionMariaDB& serveur, const QStringList& schemas,
                             const QString& marque) {
    QSet<QString> demandes;
    for (const QString& s : schemas)
        demandes.insert(s.toLower());
    TConnexionServeur m = ConnecterMariaDB(serveur);
    ExecuterMariaDB(m.get(), "SELECT SCHEMA_NAME, SCHEMA_COMMENT FROM INFORMATION_SCHEMA.SCHEMATA");
    std::unique_ptr<MYSQL_RES, void (*)(MYSQL_RES*)> resultat(mysql_store_result(m.get()), mysql_free_result);
    if (!resultat)
        throw Exception(
            QStringLiteral("Erreur du serveur MariaDB : %1").arg(QString::fromUtf8(mysql_error(m.get()))));
    QStringList marques;
    while (MYSQL_ROW ligne = mysql_fetch_row(resultat.get()))
        if (demandes.contains(QString::fromUtf8(ligne[0]).toLower()) && ligne[1] &&
            QString::fromUtf8(ligne[1]) == marque)
            marques << QString::fromUtf8(ligne[0]);
    for (const QString& schema : marques) {
        VerifierNomSchema(schema);
        ExecuterMariaDB(m.get(), "DROP DATABASE IF EXISTS `" + schema.toLatin1() + '`');
    }
}

void VerifierSchemasLibres(const TConnexionMariaDB& serveur, const QStringList& schemas,
                           const QString& racine) {
    const QString marque = MarqueCabinet(racine);
    // A schema comment holds 1024 characters: a longer mark would no longer name its folder.
    if (marque.toUtf8().size() > 1024)
        throw Exception(
            QStringLiteral(
                "Le chemin du cabinet \"%1\" est trop long pour être noté sur le serveur MariaDB !")
                .arg(racine));
    QSet<QString> demandes;
    for (const QString& s : schemas)
        demandes.insert(s.toLower());
    TConnexionServeur m = ConnecterMariaDB(serveur);
    ExecuterMariaDB(
        m.get(), "SELECT SCHEMA_NAME, SCHEMA_COMMENT FROM INFORMATION_SCHEMA.SCHEMATA ORDER BY SCHEMA_NAME");
    std::unique_ptr<MYSQL_RES, void (*)(MYSQL_RES*)> resultat(mysql_store_result(m.get()), mysql_free_result);
    if (!resultat)
        throw Exception(
            QStringLiteral("Erreur du serveur MariaDB : %1").arg(QString::fromUtf8(mysql_error(m.get()))));
    const TMarque nous = *lireMarque(marque);
    while (MYSQL_ROW ligne = mysql_fetch_row(resultat.get())) {
        const QString nom = QString::fromUtf8(ligne[0]);
        if (!demandes.contains(nom.toLower()))
            continue;
        const std::optional<TMarque> autre = lireMarque(QString::fromUtf8(ligne[1] ? ligne[1] : ""));
        // Not made by the generator (a schema of the program's own), or made for this very folder
        // (a firm generated there before and since removed): made again.
        if (!autre || (autre->machine == nous.machine && autre->racine == nous.racine))
            continue;
        // A firm of this machine whose folder no longer holds it left its schemas behind.
        if (autre->machine == nous.machine &&
            !QFileInfo::exists(autre->racine + QStringLiteral("/Commun/C_COMMUN.MDB")))
            continue;
        throw Exception(
            QStringLiteral(
                "Le serveur MariaDB contient déjà le schéma \"%1\" du cabinet généré dans \"%2\"%3 : le "
                "programme "
                "nomme les bases des dossiers sur le serveur d'après le seul code du dossier (copie web "
                "\"d_<dossier>\", bases \"compta_<dossier>\", communs \"prod_commun\"), deux cabinets "
                "générés "
                "sur le même serveur se les partageraient. Supprimez d'abord ce cabinet ou ses schémas, ou "
                "générez le cabinet sur un autre serveur !")
                .arg(nom, autre->racine,
                     autre->machine == nous.machine
                         ? QString()
                         : QStringLiteral(" sur la machine \"%1\"").arg(autre->machine)));
    }
}

} // namespace generateur
