/*
 * Asks a MySQL engine's connection direct questions, mostly about its catalogue, and returns plain
 * texts. LignesMySQL runs the query and copies the rows; PremiereColonneMySQL and
 * TableSchemaMySQLExiste build on it. Each access to the connection takes its lock, which is
 * released between the escaping of a value and the query.
 */
#include "data/mysql/U_InfoSchemaMySQL.h"

#include "data/mysql/U_ZuvMoteurMySQL.h"

#include <mutex>
#include <mysql.h>

QString EchapperMySQL(TZuvMoteurMySQL& moteur, const QString& valeur) {
    TConnexionMySQL& c = moteur.MySQLDataBase();
    std::lock_guard verrou(VerrouConnexionMySQL(&c));
    return c.Echapper(valeur);
}

QList<QStringList> LignesMySQL(TZuvMoteurMySQL& moteur, const QString& sql) {
    TConnexionMySQL& c = moteur.MySQLDataBase();
    std::lock_guard verrou(VerrouConnexionMySQL(&c));
    // The rows are fetched whole rather than streamed. A statement without a result gives an empty
    // list.
    MYSQL_RES* r = c.Interroger(sql.toUtf8(), false);
    QList<QStringList> lignes;
    if (!r)
        return lignes;
    const unsigned nb = mysql_num_fields(r);
    while (MYSQL_ROW ligne = mysql_fetch_row(r)) {
        const unsigned long* longueurs = mysql_fetch_lengths(r);
        QStringList valeurs;
        // The length is passed because a value may hold NUL bytes, which would cut a plain C
        // string short.
        for (unsigned i = 0; i < nb; ++i)
            valeurs << (ligne[i] ? QString::fromUtf8(ligne[i], qsizetype(longueurs[i])) : QString());
        lignes << valeurs;
    }
    mysql_free_result(r);
    return lignes;
}

QStringList PremiereColonneMySQL(TZuvMoteurMySQL& moteur, const QString& sql) {
    QStringList valeurs;
    for (const QStringList& ligne : LignesMySQL(moteur, sql))
        valeurs << ligne.value(0);
    return valeurs;
}

bool TableSchemaMySQLExiste(TZuvMoteurMySQL& moteur, const QString& table) {
    return !PremiereColonneMySQL(
                moteur,
                QStringLiteral("SELECT TABLE_NAME FROM INFORMATION_SCHEMA.TABLES WHERE "
                               "TABLE_SCHEMA = '%1' AND TABLE_NAME = '%2'")
                    .arg(EchapperMySQL(moteur, moteur.NomBaseDeDonnees()), EchapperMySQL(moteur, table)))
                .isEmpty();
}
