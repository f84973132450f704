/*
 * Turns the rows of a structure file into the statements that build a Jet store. The structure is
 * loaded first and its column rows are grouped by table; then one transaction on the new store
 * receives the tables with their field properties, the indexes and the version row, in that order.
 * Indexes come after the tables because they name their columns. The transaction is validated as
 * the very last step, so an exception anywhere before it leaves the work unvalidated.
 */
#include "data/U_ModeleBase.h"
#include "data/U_ZuvDataBase.h"
#include "platform/jet/JetStore.h"
#include <QtCore/QFileInfo>
#include <QtCore/QMap>

// Names are compared with case, and an unlisted one raises. The size counts for VARCHAR alone: 20
// gives TEXT(20), while 0 or 300 falls outside 1 to 255 and gives MEMO.
QString TypeJetStructure(const QString& type, int taille) {
    if (type == u"VARCHAR")
        return taille > 0 && taille <= 255 ? QStringLiteral("TEXT(%1)").arg(taille) : QStringLiteral("MEMO");
    if (type == u"MEMO")
        return QStringLiteral("MEMO");
    if (type == u"SMALLINT")
        return QStringLiteral("SHORT");
    if (type == u"INTEGER")
        return QStringLiteral("LONG");
    if (type == u"BIGINT")
        return QStringLiteral("BIGINT");
    if (type == u"AUTOINC")
        return QStringLiteral("COUNTER");
    if (type == u"BOOLEAN")
        return QStringLiteral("YESNO");
    if (type == u"FLOAT" || type == u"DOUBLE")
        return QStringLiteral("DOUBLE");
    if (type == u"DECIMAL")
        return QStringLiteral("CURRENCY"); // amounts stay exact
    if (type == u"TIMESTAMP" || type == u"DATETIME" || type == u"DATE")
        return QStringLiteral("DATETIME");
    if (type == u"BLOB")
        return QStringLiteral("LONGBINARY");
    throw TZuvDALException(QStringLiteral("%1: %2").arg(type, QStringLiteral("Type de donnée non géré !")));
}

void CreerBaseModele(const QString& fichierStruct, const QString& cheminBase, int version,
                     const QString& motDePasse) {
    TZuvDataBase structure;
    const QFileInfo info(fichierStruct);
    structure.SetDatabaseName(QStringLiteral("MODELE_") + info.completeBaseName());
    structure.SetRepertoireStructure(info.absolutePath());
    structure.SetNomFichierStruct(info.fileName());
    structure.ChargerStructure();
    // Any negative argument asks for the file's own number; if that is negative too, the VERSION
    // step at the end is skipped.
    if (version < 0)
        version = structure.NumVersionFichierStruct();

    // Columns per table, in file order.
    struct Colonne {
        QString nom, type, defaut;
        int taille;
        bool requis, vide;
    };
    // The map sorts its keys, so this list is what keeps the order in which tables are first met.
    QStringList tables;
    QMap<QString, QList<Colonne>> colonnes;
    TMemDataSet& ts = structure.TableStruct();
    ts.SetIndexName(QStringLiteral("OrdreTableChampIndex"));
    for (ts.First(); !ts.Eof(); ts.Next()) {
        const QString table = ts.FieldByName(QStringLiteral("TABLE"))->AsString();
        if (!tables.contains(table))
            tables << table;
        // The values must follow the member order of Colonne. An empty or non-numeric size becomes
        // 0, which makes a VARCHAR a MEMO.
        colonnes[table].append({ts.FieldByName(QStringLiteral("CHAMP"))->AsString(),
                                ts.FieldByName(QStringLiteral("TYPE"))->AsString(),
                                ts.FieldByName(QStringLiteral("DEFAUT"))->AsString(),
                                ts.FieldByName(QStringLiteral("TAILLE"))->AsString().toInt(),
                                ts.FieldByName(QStringLiteral("NULL_INTERDIT"))->AsString() == u"O",
                                ts.FieldByName(QStringLiteral("VIDE_AUTORISE"))->AsString() == u"O"});
    }

    TJetStore store = TJetStore::creer(cheminBase, motDePasse);
    TJetTransaction transaction(store);
    for (const QString& table : tables) {
        QStringList defs;
        // A required VARCHAR of 20 named A gives "[A] TEXT(20) NOT NULL"; a counter never gets NOT
        // NULL.
        for (const Colonne& c : colonnes[table])
            defs << u'[' + c.nom + QStringLiteral("] ") + TypeJetStructure(c.type, c.taille) +
                        (c.requis && c.type != u"AUTOINC" ? QStringLiteral(" NOT NULL") : QString());
        store.executer(QStringLiteral("CREATE TABLE [%1] (%2)").arg(table, defs.join(QStringLiteral(", "))));
        // The fields' properties in one rebuild of the table.
        QList<TJetStore::TProprietesChamp> proprietes;
        for (const Colonne& c : colonnes[table]) {
            const bool texte = c.type == u"VARCHAR" || c.type == u"MEMO";
            // Left empty, it means no default. A BOOLEAN always gets one: -1 for VRAI in any case,
            // 0 for the rest, an empty cell included. A cell holding just two double quotes is
            // already the empty-text literal and is not quoted again.
            QString defaut;
            if (c.type == u"BOOLEAN")
                defaut = c.defaut.compare(QStringLiteral("VRAI"), Qt::CaseInsensitive) == 0
                             ? QStringLiteral("-1")
                             : QStringLiteral("0");
            else if (c.defaut == u"\"\"")
                defaut = QStringLiteral("\"\"");
            else if (!c.defaut.isEmpty() &&
                     c.defaut.compare(QStringLiteral("NULL"), Qt::CaseInsensitive) != 0)
                defaut = texte ? LitteralTexteJet(c.defaut) : c.defaut;
            // A column with neither a default nor permission to be empty needs no entry. The
            // required flag repeats the rule used in CREATE TABLE, counters excepted.
            if (!defaut.isEmpty() || (texte && c.vide))
                proprietes.append({c.nom, defaut, c.requis && c.type != u"AUTOINC", !texte || c.vide});
        }
        store.modifierProprietesChamps(table, proprietes);
    }
    TMemDataSet& ti = structure.TableIndex();
    for (ti.First(); !ti.Eof(); ti.Next()) {
        const QString table = ti.FieldByName(QStringLiteral("TABLE"))->AsString();
        // An index whose table had no column rows is skipped, since that table was not created.
        if (!tables.contains(table))
            continue;
        const QStringList champs =
            ti.FieldByName(QStringLiteral("CHAMPS"))->AsString().split(u';', Qt::SkipEmptyParts);
        // Empty parts are kept here so that a field without a direction still holds its place:
        // fields "A;B" with ";D" give "[A],[B] DESC". A list that is too short means ascending for
        // the rest.
        const QStringList tri = ti.FieldByName(QStringLiteral("TRI"))->AsString().split(u';');
        QStringList termes;
        for (int i = 0; i < champs.size(); ++i)
            termes << u'[' + champs[i] + u']' + (tri.value(i) == u"D" ? QStringLiteral(" DESC") : QString());
        const QString prop = ti.FieldByName(QStringLiteral("PROP"))->AsString();
        const QString nom = ti.FieldByName(QStringLiteral("INDEX"))->AsString();
        if (prop == u"P")
            store.executer(QStringLiteral("CREATE INDEX [%1] ON [%2] (%3) WITH PRIMARY")
                               .arg(nom, table, termes.join(u',')));
        else
            store.executer(QStringLiteral("CREATE %1INDEX [%2] ON [%3] (%4)")
                               .arg(prop == u"U" ? QStringLiteral("UNIQUE ") : QString(), nom, table,
                                    termes.join(u',')));
    }
    if (version >= 0) {
        // A structure may declare its own VERSION table, which must then have a VER_NUM column:
        // the row is inserted in either case.
        if (!tables.contains(QStringLiteral("VERSION"), Qt::CaseInsensitive))
            store.executer(QStringLiteral("CREATE TABLE VERSION (VER_NUM LONG)"));
        store.executer(QStringLiteral("INSERT INTO VERSION (VER_NUM) VALUES (%1)").arg(version));
    }
    transaction.valider();
}
