/*
 * Reads and changes the structure of the tables of a Jet base kept in SQLite: columns, indexes,
 * primary keys, relations and names. Part of that structure is described in MSysJetColonnes and
 * MSysJetRelations, which these methods keep in step with the real tables. The structural changes
 * run through EnBloc, in a savepoint and under the connection's recursive mutex; an ordinary index
 * is created or dropped by handing a Jet statement to executer instead. Defaults written in Jet's
 * syntax pass through DefautSqlite before they reach the metadata.
 */
#include "platform/jet/JetConnexion.h"
#include "platform/jet/JetSqlite.h"
#include "platform/jet/JetStore.h"
#include <QtCore/QMap>
#include <algorithm>

using jet::Lier;
using jet::TStmt;

QList<TColonneJet> TJetStore::colonnes(const QString& table) const {
    // The mutex has to be recursive: creerIndex and supprimerIndex hold it when they call index,
    // which takes it again.
    std::lock_guard<std::recursive_mutex> v(c().verrou);
    return c().lireColonnes(table);
}

QList<TIndexJet> TJetStore::index(const QString& table) const {
    std::lock_guard<std::recursive_mutex> v(c().verrou);
    sqlite3* db = c().db;
    QList<TIndexJet> r;
    struct Entree {
        QString nomSqlite;
        bool unique;
        QString origine;
    };
    QList<Entree> entrees;
    {
        TStmt l;
        const QByteArray sql = "PRAGMA index_list(" + NomSqlite(table).toUtf8() + ")";
        if (sqlite3_prepare_v2(db, sql.constData(), -1, &l.s, nullptr) != SQLITE_OK)
            return r;
        // In index_list, column 1 is the name, 2 the unique flag and 3 the origin: c for CREATE
        // INDEX, u for a UNIQUE constraint, pk for a primary key.
        while (sqlite3_step(l.s) == SQLITE_ROW)
            entrees.append({QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(l.s, 1))),
                            sqlite3_column_int(l.s, 2) != 0,
                            QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(l.s, 3)))});
    }
    // Index names are shared by a whole SQLite database, while Jet's belong to one table, hence
    // the table's name in front. For table Clients, Clients_Ville is reported as Ville.
    const QString prefixe = table + u'_';
    for (const Entree& e : entrees) {
        TIndexJet ix;
        ix.unique = e.unique;
        ix.primaire = e.origine == u"pk";
        if (ix.primaire)
            ix.nom = QStringLiteral("PrimaryKey");
        else if (e.nomSqlite.startsWith(prefixe, Qt::CaseInsensitive))
            ix.nom = e.nomSqlite.mid(prefixe.size());
        else
            ix.nom = e.nomSqlite;
        TStmt x;
        const QByteArray sql = "PRAGMA index_xinfo(" + NomSqlite(e.nomSqlite).toUtf8() + ")";
        if (sqlite3_prepare_v2(db, sql.constData(), -1, &x.s, nullptr) != SQLITE_OK)
            continue;
        while (sqlite3_step(x.s) == SQLITE_ROW) {
            // In index_xinfo, column 2 is the name, null for the rowid or an expression, 3 is the
            // descending flag, and 5 is zero for a column outside the key.
            if (sqlite3_column_int(x.s, 5) == 0 || sqlite3_column_type(x.s, 2) == SQLITE_NULL)
                continue; // the rowid of the entry, not a key column
            ix.champs << QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(x.s, 2)));
            ix.descendant << (sqlite3_column_int(x.s, 3) != 0);
        }
        r.append(ix);
    }
    // A counter key is the table's rowid: a primary key without index of its own.
    if (std::none_of(r.begin(), r.end(), [](const TIndexJet& i) { return i.primaire; })) {
        TStmt t;
        const QByteArray sql = "PRAGMA table_info(" + NomSqlite(table).toUtf8() + ")";
        TIndexJet pk;
        pk.nom = QStringLiteral("PrimaryKey");
        pk.primaire = pk.unique = true;
        // Column 5 of table_info is the rank in the primary key, from 1, or 0 outside it. The map
        // sorts by rank: a key declared (b, a) on a table whose columns are a, b gives b then a.
        QMap<int, QString> ordre;
        if (sqlite3_prepare_v2(db, sql.constData(), -1, &t.s, nullptr) == SQLITE_OK)
            while (sqlite3_step(t.s) == SQLITE_ROW)
                if (const int rang = sqlite3_column_int(t.s, 5); rang > 0)
                    ordre.insert(
                        rang, QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(t.s, 1))));
        for (const QString& c : ordre) {
            pk.champs << c;
            pk.descendant << false;
        }
        if (!pk.champs.isEmpty()) {
            // The key's own unique constraint says nothing more than the key.
            r.erase(std::remove_if(r.begin(), r.end(),
                                   [&](const TIndexJet& i) {
                                       return i.nom.startsWith(QStringLiteral("sqlite_autoindex_")) &&
                                              i.champs == pk.champs;
                                   }),
                    r.end());
            r.prepend(pk);
        }
    }
    return r;
}

namespace {

// Runs a structural change of the tables named inside a savepoint: all of it or nothing.
// Outside a transaction it holds the base's write lock from its start (TVerrouEcriture).
template <class Fonction> void EnBloc(TConnexionJet& cx, const QStringList& tables, Fonction&& fonction) {
    // The lock is confirmed by valider after the release of the savepoint; when an exception
    // leaves earlier, verrou is destroyed without that confirmation.
    TVerrouEcriture verrou(cx);
    // A savepoint, unlike BEGIN, also works when a transaction is already open, so a structural
    // change can be part of a larger one.
    cx.executerBrut("SAVEPOINT jet_ddl");
    for (const QString& table : tables)
        cx.retirerRegles(table);
    try {
        fonction();
        cx.noterSchema();
        cx.executerBrut("RELEASE jet_ddl");
    } catch (...) {
        // ROLLBACK TO undoes the work but leaves the savepoint open, hence the RELEASE behind it.
        // The result of sqlite3_exec is not looked at, so the exception that goes on is the one
        // that caused the rollback.
        sqlite3_exec(cx.db, "ROLLBACK TO jet_ddl; RELEASE jet_ddl", nullptr, nullptr, nullptr);
        cx.chargerSchema();
        throw;
    }
    verrou.valider();
}

} // namespace

// The columns' metadata changed, then the table rebuilt once for all of them.
void TJetStore::modifierColonnes(const QString& table, const QList<TColonneJet>& cols,
                                 const QString& contexte) {
    TConnexionJet& cx = c();
    std::lock_guard<std::recursive_mutex> v(cx.verrou);
    EnBloc(cx, {table}, [&] {
        // Taken by value: the default is replaced by what defautGarde returns, after
        // verifierDefautTexte has seen the first form.
        for (TColonneJet col : cols) {
            cx.verifierDefautTexte(table, col, contexte);
            col.defaut = cx.defautGarde(table, col, contexte);
            TStmt m;
            sqlite3_prepare_v2(
                cx.db,
                "UPDATE MSysJetColonnes SET type_jet = ?, taille = ?, requis = ?, vide_autorise = ?, "
                "defaut = ? WHERE nom_table = ? AND nom_colonne = ?",
                -1, &m.s, nullptr);
            // Flags are stored as Jet's True and False, -1 and 0, and an absent default as Null
            // rather than as an empty text.
            Lier(cx, m.s,
                 {NomTypeJet(col.type), col.taille, col.requis ? -1 : 0, col.videAutorise ? -1 : 0,
                  col.defaut.isEmpty() ? QVariant() : QVariant(col.defaut), table, col.nom},
                 contexte);
            if (sqlite3_step(m.s) != SQLITE_DONE)
                cx.erreur(sqlite3_extended_errcode(cx.db), contexte);
        }
        cx.reconstruireTable(table, contexte);
    });
}

QList<TRelationJet> TJetStore::relations() const {
    std::lock_guard<std::recursive_mutex> v(c().verrou);
    return c().lireRelations();
}

void TJetStore::creerRelation(const TRelationJet& r) {
    TConnexionJet& cx = c();
    std::lock_guard<std::recursive_mutex> v(cx.verrou);
    const QString contexte = QStringLiteral("Relation ") + r.nom;
    // Fields are paired by position, so both lists need the same length; empty ones would leave
    // the check of the rows without a condition.
    if (r.champs.isEmpty() || r.champs.size() != r.champsEtrangers.size())
        throw EJetStore(TCategorieJet::Syntaxe,
                        QStringLiteral("Les champs de la relation \"%1\" ne se correspondent "
                                       "pas.")
                            .arg(r.nom),
                        0, contexte);
    EnBloc(cx, {r.table, r.tableEtrangere}, [&] {
        TStmt m;
        sqlite3_prepare_v2(cx.db,
                           "INSERT INTO MSysJetRelations (nom, nom_table, champs, table_etrangere, "
                           "champs_etrangers, attributs) VALUES (?, ?, ?, ?, ?, ?)",
                           -1, &m.s, nullptr);
        // Each field list is kept as one text separated by semicolons: fields A and B become A;B.
        // renommerChamp writes them back in the same form.
        Lier(cx, m.s,
             {r.nom, r.table, r.champs.join(u';'), r.tableEtrangere, r.champsEtrangers.join(u';'),
              r.attributs},
             contexte);
        if (sqlite3_step(m.s) != SQLITE_DONE)
            cx.erreur(sqlite3_extended_errcode(cx.db), contexte);
        if (!(r.attributs & TRelationJet::SansControle)) {
            // existing referencing rows must have their row
            QStringList correspondance, nonNuls;
            // For fields A, B against X, Y the match is p.A = e.X AND p.B = e.Y, and the rows
            // tested are those where X and Y are both filled. A row with a Null in one of its
            // referencing fields is exempt, the usual rule of a foreign key.
            for (qsizetype i = 0; i < r.champs.size(); ++i) {
                correspondance << QStringLiteral("p.%1 = e.%2")
                                      .arg(NomSqlite(r.champs[i]), NomSqlite(r.champsEtrangers[i]));
                nonNuls << QStringLiteral("e.%1 IS NOT NULL").arg(NomSqlite(r.champsEtrangers[i]));
            }
            // Counts the referencing rows that have no counterpart. With keys 1 and 2 in the table
            // and 1, 3 and Null in the foreign one the count is 1, for the row holding 3, and the
            // exception makes EnBloc take the relation out again.
            const QString verif =
                QStringLiteral(
                    "SELECT COUNT(*) FROM %1 AS e WHERE %2 AND NOT EXISTS (SELECT 1 FROM %3 AS p WHERE %4)")
                    .arg(NomSqlite(r.tableEtrangere), nonNuls.join(QStringLiteral(" AND ")),
                         NomSqlite(r.table), correspondance.join(QStringLiteral(" AND ")));
            TStmt q;
            const QByteArray u = verif.toUtf8();
            if (sqlite3_prepare_v2(cx.db, u.constData(), int(u.size()), &q.s, nullptr) != SQLITE_OK)
                cx.erreur(sqlite3_extended_errcode(cx.db), contexte);
            if (sqlite3_step(q.s) != SQLITE_ROW || sqlite3_column_int64(q.s, 0) != 0)
                throw EJetStore(
                    TCategorieJet::Contrainte,
                    QStringLiteral("Impossible de créer la relation \"%1\" : des enregistrements de la table "
                                   "\"%2\" n'ont pas d'enregistrement associé dans la table \"%3\".")
                        .arg(r.nom, r.tableEtrangere, r.table),
                    0, contexte);
        }
        // The call receives the table and not the relation, so the new row has to be in
        // MSysJetRelations before it.
        cx.declencheursRelations(r.table, true, contexte);
    });
}

void TJetStore::supprimerRelation(const QString& nom) {
    TConnexionJet& cx = c();
    std::lock_guard<std::recursive_mutex> v(cx.verrou);
    for (const TRelationJet& r : cx.lireRelations()) {
        if (r.nom.compare(nom, Qt::CaseInsensitive) != 0)
            continue;
        EnBloc(cx, {r.table, r.tableEtrangere}, [&] {
            // The call with false comes while the relation is still recorded, the call with true
            // once its row is gone, so that what is made again no longer includes it.
            cx.declencheursRelations(r.table, false, nom);
            TStmt m;
            sqlite3_prepare_v2(cx.db, "DELETE FROM MSysJetRelations WHERE nom = ?", -1, &m.s, nullptr);
            // Bound with the spelling stored in r, since the name given may differ from it in
            // case.
            Lier(cx, m.s, {r.nom}, nom);
            sqlite3_step(m.s);
            cx.declencheursRelations(r.table, true, nom);
        });
        return;
    }
    throw EJetStore(TCategorieJet::Syntaxe, QStringLiteral("La relation \"%1\" est introuvable.").arg(nom), 0,
                    nom);
}

void TJetStore::renommerChamp(const QString& table, const QString& ancien, const QString& nouveau) {
    TConnexionJet& cx = c();
    std::lock_guard<std::recursive_mutex> v(cx.verrou);
    const QString contexte = table + u'.' + ancien + QStringLiteral(" -> ") + nouveau;
    EnBloc(cx, {table}, [&] {
        // The triggers go before the ALTER and come back at the end, when the metadata already
        // holds the new name.
        cx.supprimerDeclencheurs(table);
        cx.declencheursRelations(table, false, contexte);
        cx.executerBrut(QStringLiteral("ALTER TABLE %1 RENAME COLUMN %2 TO %3")
                            .arg(NomSqlite(table), NomSqlite(ancien), NomSqlite(nouveau))
                            .toUtf8()
                            .constData());
        TStmt m;
        sqlite3_prepare_v2(
            cx.db, "UPDATE MSysJetColonnes SET nom_colonne = ? WHERE nom_table = ? AND nom_colonne = ?", -1,
            &m.s, nullptr);
        Lier(cx, m.s, {nouveau, table, ancien}, contexte);
        sqlite3_step(m.s);
        for (TRelationJet r : cx.lireRelations(table)) {
            // Changes the side of the relation that belongs to the renamed table; a field of the
            // same name in the other table stays. A table related to itself has both sides
            // changed. Renaming A to X turns A;B into X;B.
            auto renommer = [&](QStringList& champs, const QString& t) {
                if (t.compare(table, Qt::CaseInsensitive) == 0)
                    for (QString& c : champs)
                        if (c.compare(ancien, Qt::CaseInsensitive) == 0)
                            c = nouveau;
            };
            renommer(r.champs, r.table);
            renommer(r.champsEtrangers, r.tableEtrangere);
            TStmt u;
            sqlite3_prepare_v2(cx.db,
                               "UPDATE MSysJetRelations SET champs = ?, champs_etrangers = ? WHERE nom = ?",
                               -1, &u.s, nullptr);
            Lier(cx, u.s, {r.champs.join(u';'), r.champsEtrangers.join(u';'), r.nom}, contexte);
            sqlite3_step(u.s);
        }
        cx.declencheursNormalisation(table, contexte);
        cx.declencheursRelations(table, true, contexte);
    });
}

void TJetStore::renommerTable(const QString& ancien, const QString& nouveau) {
    TConnexionJet& cx = c();
    std::lock_guard<std::recursive_mutex> v(cx.verrou);
    const QString contexte = ancien + QStringLiteral(" -> ") + nouveau;
    EnBloc(cx, {ancien}, [&] {
        // the indexes carry the table's name in theirs ("T_IDX"): made again under the new one
        QList<QPair<QString, QString>> index;
        {
            TStmt i;
            // Read before the ALTER, while tbl_name is still the old name. The indexes SQLite
            // makes for its own constraints have a null sql and are left out: they cannot be
            // dropped by hand.
            sqlite3_prepare_v2(cx.db,
                               "SELECT name, sql FROM sqlite_master WHERE type = 'index' AND tbl_name = ? "
                               "COLLATE NOCASE AND sql IS NOT NULL",
                               -1, &i.s, nullptr);
            Lier(cx, i.s, {ancien}, contexte);
            while (sqlite3_step(i.s) == SQLITE_ROW)
                index.append({QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(i.s, 0))),
                              QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(i.s, 1)))});
        }
        cx.supprimerDeclencheurs(ancien);
        cx.declencheursRelations(ancien, false, contexte);
        QString sql =
            QStringLiteral("ALTER TABLE %1 RENAME TO %2;").arg(NomSqlite(ancien), NomSqlite(nouveau));
        for (const auto& [nom, definition] : index) {
            QString nouveauNom = nom;
            // Renaming T to Clients turns T_IDX into Clients_IDX, as mid keeps the underscore. An
            // index without the prefix keeps its name but is still dropped and created again.
            if (nom.startsWith(ancien + u'_', Qt::CaseInsensitive))
                nouveauNom = nouveau + nom.mid(ancien.size());
            // Two pieces of the stored definition are kept: the head up to INDEX, with UNIQUE when
            // present, and the tail from the first parenthesis after ON. From CREATE UNIQUE INDEX
            // "T_IDX" ON "T" ("a" DESC) come CREATE UNIQUE INDEX and ("a" DESC), and the new index
            // and table names go between them.
            const qsizetype on = definition.indexOf(QLatin1String(" ON "));
            const QString debut = definition.left(definition.indexOf(QLatin1String("INDEX ")) + 6);
            sql += QStringLiteral("DROP INDEX %1; %2%3 ON %4%5;")
                       .arg(NomSqlite(nom), debut, NomSqlite(nouveauNom), NomSqlite(nouveau),
                            definition.mid(definition.indexOf(u'(', on)).prepend(u' '));
        }
        cx.executerBrut(sql.toUtf8().constData());
        // The table can stand on either side of a relation, or on both when it refers to itself,
        // so the two columns are updated separately.
        for (const char* requete :
             {"UPDATE MSysJetColonnes SET nom_table = ? WHERE nom_table = ?",
              "UPDATE MSysJetRelations SET nom_table = ? WHERE nom_table = ?",
              "UPDATE MSysJetRelations SET table_etrangere = ? WHERE table_etrangere = ?"}) {
            TStmt m;
            sqlite3_prepare_v2(cx.db, requete, -1, &m.s, nullptr);
            Lier(cx, m.s, {nouveau, ancien}, contexte);
            if (sqlite3_step(m.s) != SQLITE_DONE)
                cx.erreur(sqlite3_extended_errcode(cx.db), contexte);
        }
        cx.declencheursNormalisation(nouveau, contexte);
        cx.declencheursRelations(nouveau, true, contexte);
    });
}

namespace {

// A field's default as Jet gives it (a number, a Yes/No constant, or a text between double or
// single quotes) turned into the SQL literal the metadata keeps; empty for none.
QString DefautSqlite(const QString& defaut, const QString& contexte) {
    const QString d = defaut.trimmed();
    bool nombre = false;
    d.toDouble(&nombre);
    if (nombre || d.isEmpty())
        return d;
    // True is -1 in Jet, as in the statements.
    for (const char* vrai : {"True", "Yes", "On"})
        if (d.compare(QLatin1String(vrai), Qt::CaseInsensitive) == 0)
            return QStringLiteral("-1");
    for (const char* faux : {"False", "No", "Off"})
        if (d.compare(QLatin1String(faux), Qt::CaseInsensitive) == 0)
            return QStringLiteral("0");
    if (d.size() >= 2 && (d.front() == u'"' || d.front() == u'\'') && d.back() == d.front()) {
        QString texte = d.mid(1, d.size() - 2);
        // A doubled quote inside the text stands for one: "say ""hi""" gives say "hi", which
        // LitteralSqlite then quotes for SQL.
        texte.replace(QString(2, d.front()), QString(d.front()));
        return LitteralSqlite(texte);
    }
    throw EJetStore(TCategorieJet::Syntaxe, QStringLiteral("Valeur par défaut non gérée : %1").arg(defaut), 0,
                    contexte);
}

} // namespace

void TJetStore::modifierProprietesChamp(const QString& table, const QString& champ, const QString& defaut,
                                        bool requis, bool videAutorise) {
    modifierProprietesChamps(table, {{champ, defaut, requis, videAutorise}});
}

// Starts from the stored columns and changes the default and the two flags, not the type or the
// size. Names are looked up and defaults converted before modifierColonnes opens its block, so an
// unknown field stops the call with nothing written.
void TJetStore::modifierProprietesChamps(const QString& table, const QList<TProprietesChamp>& champs) {
    // Without this return an empty list would still rebuild the table.
    if (champs.isEmpty())
        return;
    TConnexionJet& cx = c();
    std::lock_guard<std::recursive_mutex> v(cx.verrou);
    const QList<TColonneJet> actuelles = cx.lireColonnes(table);
    QList<TColonneJet> modifiees;
    for (const TProprietesChamp& p : champs) {
        const QString contexte = table + u'.' + p.champ;
        const auto col = std::find_if(actuelles.begin(), actuelles.end(), [&](const TColonneJet& c) {
            return c.nom.compare(p.champ, Qt::CaseInsensitive) == 0;
        });
        if (col == actuelles.end())
            throw EJetStore(TCategorieJet::Syntaxe,
                            QStringLiteral("Le champ \"%1\" est introuvable.").arg(p.champ), 0, contexte);
        // Each entry starts from the stored column. When a field is listed twice, the second entry
        // does not build on the first, and its update, coming later, is the one that stays.
        TColonneJet m = *col;
        m.defaut = DefautSqlite(p.defaut, contexte);
        // A Yes/No column never holds Null, whatever its Required property says.
        m.requis = (p.requis || m.type == TTypeJet::OuiNon) && !m.compteur;
        m.videAutorise = p.videAutorise;
        modifiees.append(m);
    }
    modifierColonnes(table, modifiees, champs.size() == 1 ? table + u'.' + champs.first().champ : table);
}

void TJetStore::ajouterChamp(const QString& table, const TColonneJet& champ) {
    TConnexionJet& cx = c();
    std::lock_guard<std::recursive_mutex> v(cx.verrou);
    const QString contexte = table + u'.' + champ.nom;
    const QList<TColonneJet> colonnes = cx.lireColonnes(table);
    if (colonnes.isEmpty())
        throw EJetStore(TCategorieJet::Syntaxe, QStringLiteral("La table \"%1\" est introuvable.").arg(table),
                        0, contexte);
    if (std::any_of(colonnes.begin(), colonnes.end(),
                    [&](const TColonneJet& c) { return c.nom.compare(champ.nom, Qt::CaseInsensitive) == 0; }))
        throw EJetStore(TCategorieJet::Syntaxe, QStringLiteral("Le champ \"%1\" existe déjà.").arg(champ.nom),
                        0, contexte);
    if (champ.compteur || champ.type == TTypeJet::Compteur)
        throw EJetStore(
            TCategorieJet::Syntaxe,
            QStringLiteral("Ajout d'un champ NuméroAuto ou clé primaire non géré par ALTER TABLE."), 0,
            contexte);
    TColonneJet col = champ;
    col.defaut = DefautSqlite(champ.defaut, contexte);
    cx.verifierDefautTexte(table, col, contexte);
    col.defaut = cx.defautGarde(table, col, contexte);
    // A Yes/No column is never Null, whatever its Required property says: False in the rows
    // already there and in new rows left without it, as when it comes with the table.
    const bool ouiNon = col.type == TTypeJet::OuiNon;
    if (ouiNon) {
        col.requis = true;
        if (col.defaut.isEmpty())
            col.defaut = QStringLiteral("0");
    }
    EnBloc(cx, {table}, [&] {
        // Whether the table has rows decides how a required field is recorded below. EXISTS stops
        // at the first row, so a large table costs no more than a small one.
        bool lignes = false;
        {
            TStmt q;
            const QByteArray sql = "SELECT EXISTS (SELECT 1 FROM " + NomSqlite(table).toUtf8() + ")";
            if (sqlite3_prepare_v2(cx.db, sql.constData(), -1, &q.s, nullptr) != SQLITE_OK)
                cx.erreur(sqlite3_extended_errcode(cx.db), contexte);
            lignes = sqlite3_step(q.s) == SQLITE_ROW && sqlite3_column_int(q.s, 0) != 0;
        }
        // The column comes empty in every row; its default and rules come with the rebuild, which
        // copies the rows with their empty value.
        TColonneJet simple = col;
        // SQLite refuses to add a NOT NULL column that has no default, so the column goes in bare.
        simple.requis = false;
        simple.defaut.clear();
        cx.executerBrut(QStringLiteral("ALTER TABLE %1 ADD COLUMN %2")
                            .arg(NomSqlite(table), DefinitionColonneSqlite(simple))
                            .toUtf8()
                            .constData());
        // The existing rows are filled before the rebuild, which would otherwise copy Nulls into a
        // required column.
        if (ouiNon && lignes)
            cx.executerBrut(QStringLiteral("UPDATE %1 SET %2 = 0")
                                .arg(NomSqlite(table), NomSqlite(col.nom))
                                .toUtf8()
                                .constData());
        // A required field added to a table with rows leaves Null in them, which a rebuild under
        // that rule could not copy. It is first recorded as optional, the table is rebuilt if
        // there is a default, and the flag is set to -1 afterwards with no second rebuild. A
        // Yes/No field needs none of this, its rows being already at 0.
        const bool requisDiffere = col.requis && lignes && !ouiNon;
        TStmt m;
        sqlite3_prepare_v2(cx.db,
                           "INSERT INTO MSysJetColonnes (nom_table, nom_colonne, position, type_jet, taille, "
                           "compteur, requis, vide_autorise, defaut) VALUES (?, ?, ?, ?, ?, 0, ?, ?, ?)",
                           -1, &m.s, nullptr);
        // position is the number of columns the table had before: 4 for a fifth one. The counter
        // flag is a fixed 0, since counters were refused above.
        Lier(cx, m.s,
             {table, col.nom, int(colonnes.size()), NomTypeJet(col.type), col.taille,
              col.requis && !requisDiffere ? -1 : 0, col.videAutorise ? -1 : 0,
              col.defaut.isEmpty() ? QVariant() : QVariant(col.defaut)},
             contexte);
        if (sqlite3_step(m.s) != SQLITE_DONE)
            cx.erreur(sqlite3_extended_errcode(cx.db), contexte);
        // With no default and no rule to apply yet, the ALTER has already given the column its
        // form, so the copy of the table is spared and the normalisation triggers are enough.
        if (!col.defaut.isEmpty() || (col.requis && !requisDiffere))
            cx.reconstruireTable(table, contexte);
        else
            cx.declencheursNormalisation(table, contexte);
        if (requisDiffere) {
            TStmt r;
            sqlite3_prepare_v2(
                cx.db, "UPDATE MSysJetColonnes SET requis = -1 WHERE nom_table = ? AND nom_colonne = ?", -1,
                &r.s, nullptr);
            Lier(cx, r.s, {table, col.nom}, contexte);
            if (sqlite3_step(r.s) != SQLITE_DONE)
                cx.erreur(sqlite3_extended_errcode(cx.db), contexte);
        }
    });
}

// An ordinary index is written as a Jet statement. SQLite cannot add a primary key to an existing
// table, so that case rebuilds it with ix.champs as the key; the name in ix serves for messages
// alone, and index will report the key as PrimaryKey.
void TJetStore::creerIndex(const QString& table, const TIndexJet& ix) {
    const QString contexte = table + u'.' + ix.nom;
    if (ix.champs.isEmpty())
        throw EJetStore(TCategorieJet::Syntaxe, QStringLiteral("L'index \"%1\" n'a aucun champ.").arg(ix.nom),
                        0, contexte);
    if (!ix.primaire) {
        QStringList champs;
        // value(i) gives false past the end of descendant, so missing directions mean ascending.
        // Fields a and b with a single true give [a] DESC, [b].
        for (qsizetype i = 0; i < ix.champs.size(); ++i)
            champs << u'[' + ix.champs[i] + u']' +
                          (ix.descendant.value(i) ? QStringLiteral(" DESC") : QString());
        executer(QStringLiteral("CREATE %1INDEX [%2] ON [%3] (%4)")
                     .arg(ix.unique ? QStringLiteral("UNIQUE ") : QString(), ix.nom, table,
                          champs.join(QStringLiteral(", "))));
        return;
    }
    TConnexionJet& cx = c();
    std::lock_guard<std::recursive_mutex> v(cx.verrou);
    const QList<TIndexJet> existants = index(table);
    if (std::any_of(existants.begin(), existants.end(), [](const TIndexJet& i) { return i.primaire; }))
        throw EJetStore(TCategorieJet::Syntaxe,
                        QStringLiteral("La table \"%1\" a déjà une clé primaire.").arg(table), 0, contexte);
    EnBloc(cx, {table}, [&] {
        // The key's fields become required in the metadata before the rebuild that applies it.
        for (const QString& champ : ix.champs) {
            TStmt m;
            sqlite3_prepare_v2(
                cx.db, "UPDATE MSysJetColonnes SET requis = -1 WHERE nom_table = ? AND nom_colonne = ?", -1,
                &m.s, nullptr);
            Lier(cx, m.s, {table, champ}, contexte);
            if (sqlite3_step(m.s) != SQLITE_DONE)
                cx.erreur(sqlite3_extended_errcode(cx.db), contexte);
        }
        cx.reconstruireTable(table, contexte, &ix.champs);
    });
}

// Searches what index returns: an ordinary index goes by its name without the table prefix, the
// primary key by PrimaryKey whatever name it was created with.
void TJetStore::supprimerIndex(const QString& table, const QString& nom) {
    TConnexionJet& cx = c();
    std::lock_guard<std::recursive_mutex> v(cx.verrou);
    const QString contexte = table + u'.' + nom;
    for (const TIndexJet& ix : index(table)) {
        if (ix.nom.compare(nom, Qt::CaseInsensitive) != 0)
            continue;
        if (!ix.primaire) {
            executer(QStringLiteral("DROP INDEX [%1] ON [%2]").arg(ix.nom, table));
            return;
        }
        const QList<TColonneJet> colonnes = cx.lireColonnes(table);
        // A counter is the table's rowid through its primary key, so the key cannot go while the
        // counter stays.
        if (std::any_of(colonnes.begin(), colonnes.end(), [](const TColonneJet& c) { return c.compteur; }))
            throw EJetStore(
                TCategorieJet::Syntaxe,
                QStringLiteral("La clé primaire d'un champ NuméroAuto ne peut pas être supprimée."), 0,
                contexte);
        // An empty list passed by address asks for a table without a key; modifierColonnes and
        // ajouterChamp leave the argument out, which is a different request.
        const QStringList aucune;
        EnBloc(cx, {table}, [&] { cx.reconstruireTable(table, contexte, &aucune); });
        return;
    }
    throw EJetStore(TCategorieJet::Syntaxe, QStringLiteral("L'index \"%1\" est introuvable.").arg(nom), 0,
                    contexte);
}
