/*
 * Recognises CREATE, DROP and ALTER statements already split into items and fills a TTraductionJet
 * with the kind of order, the table, the columns concerned and the SQLite text.
 * TraduireStructureJet chooses the branch; CREATE TABLE and the ALTER forms that define a column
 * share DefinitionColonne, which returns the column and hands its key constraints back separately.
 * Index names are built as table_index wherever an index is created or dropped, so these places
 * must change together. Malformed statements go to ErreurSyntaxe, which raises: the code after
 * such a check relies on it not returning.
 */
#include "platform/jet/JetDdl.h"
#include "platform/jet/JetSqlite.h"
#include <QtCore/QStringList>

namespace jet {

namespace {

// One Jet type word and the column type it stands for; several words share a type.
struct TTypeDdl {
    const char* nom;
    TTypeJet type;
};

// Looks the word up without regard to case. INTEGER and INT are EntierLong, while SHORT and
// SMALLINT are Entier. An empty or unlisted word gives Inconnu, which DefinitionColonne turns into
// a syntax error.
TTypeJet TypeDdl(const QString& mot) {
    static const TTypeDdl types[] = {
        {"TEXT", TTypeJet::Texte},
        {"VARCHAR", TTypeJet::Texte},
        {"CHAR", TTypeJet::Texte},
        {"CHARACTER", TTypeJet::Texte},
        {"STRING", TTypeJet::Texte},
        {"ALPHANUMERIC", TTypeJet::Texte},
        {"NVARCHAR", TTypeJet::Texte},
        {"NCHAR", TTypeJet::Texte},
        {"GUID", TTypeJet::Texte},
        {"MEMO", TTypeJet::Memo},
        {"LONGTEXT", TTypeJet::Memo},
        {"LONGCHAR", TTypeJet::Memo},
        {"NOTE", TTypeJet::Memo},
        {"NTEXT", TTypeJet::Memo},
        {"BYTE", TTypeJet::Octet},
        {"TINYINT", TTypeJet::Octet},
        {"INTEGER1", TTypeJet::Octet},
        {"SHORT", TTypeJet::Entier},
        {"SMALLINT", TTypeJet::Entier},
        {"INTEGER2", TTypeJet::Entier},
        {"LONG", TTypeJet::EntierLong},
        {"INT", TTypeJet::EntierLong},
        {"INTEGER", TTypeJet::EntierLong},
        {"INTEGER4", TTypeJet::EntierLong},
        {"COUNTER", TTypeJet::Compteur},
        {"AUTOINCREMENT", TTypeJet::Compteur},
        {"IDENTITY", TTypeJet::Compteur},
        {"CURRENCY", TTypeJet::Monnaie},
        {"MONEY", TTypeJet::Monnaie},
        {"SINGLE", TTypeJet::ReelSimple},
        {"REAL", TTypeJet::ReelSimple},
        {"FLOAT4", TTypeJet::ReelSimple},
        {"IEEESINGLE", TTypeJet::ReelSimple},
        {"DOUBLE", TTypeJet::Reel},
        {"FLOAT", TTypeJet::Reel},
        {"FLOAT8", TTypeJet::Reel},
        {"IEEEDOUBLE", TTypeJet::Reel},
        {"NUMBER", TTypeJet::Reel},
        {"DECIMAL", TTypeJet::Decimal},
        {"NUMERIC", TTypeJet::Decimal},
        {"DEC", TTypeJet::Decimal},
        {"DATETIME", TTypeJet::DateHeure},
        {"DATE", TTypeJet::DateHeure},
        {"TIME", TTypeJet::DateHeure},
        {"TIMESTAMP", TTypeJet::DateHeure},
        {"YESNO", TTypeJet::OuiNon},
        {"BIT", TTypeJet::OuiNon},
        {"LOGICAL", TTypeJet::OuiNon},
        {"LOGICAL1", TTypeJet::OuiNon},
        {"BOOLEAN", TTypeJet::OuiNon},
        {"BINARY", TTypeJet::Binaire},
        {"VARBINARY", TTypeJet::Binaire},
        {"LONGBINARY", TTypeJet::Binaire},
        {"OLEOBJECT", TTypeJet::Binaire},
        {"GENERAL", TTypeJet::Binaire},
        {"IMAGE", TTypeJet::Binaire},
        {"BIGINT", TTypeJet::GrandEntier},
    };
    for (const auto& t : types)
        if (mot.compare(QLatin1String(t.nom), Qt::CaseInsensitive) == 0)
            return t.type;
    return TTypeJet::Inconnu;
}

// Gives the text of a single word or name token, and an empty string for a group, a call, a number
// or a missing item. Callers test for that empty string to detect a name that is absent.
QString NomSimple(const Item& it) {
    if (it.genre == Item::Simple && (it.jeton.type == TJeton::Mot || it.jeton.type == TJeton::Nom))
        return it.jeton.texte;
    return QString();
}

// Reads one column definition: name, type with an optional length, then attributes in any order.
// PRIMARY KEY and UNIQUE are not kept in the column but appended to contraintes as table
// constraints, so that CreerTable can rework them and ALTER TABLE can refuse them. The index k
// moves through the items, and a word it does not recognise is an error rather than skipped.
TColonneJet DefinitionColonne(const QList<Item>& def, QStringList& contraintes, const QString& jet) {
    const QString erreur = QStringLiteral("Erreur de syntaxe dans la définition de champ.");
    TColonneJet col;
    if (def.size() < 2)
        ErreurSyntaxe(erreur, jet);
    col.nom = NomSimple(def[0]);
    qsizetype k = 1;
    if (col.nom.isEmpty())
        ErreurSyntaxe(erreur, jet);
    QString motType;
    Item typeItem = def[1];
    // The length can arrive in two shapes: inside a call item, or as a separate group after the
    // type word. Both are read alike, taking the first argument when it is a single number.
    if (typeItem.genre == Item::Appel) { // TEXT(50), COUNTER(1, 1), DECIMAL(18, 4)
        motType = typeItem.nomAppelJet;
        const auto args = SeparerVirgules(typeItem.enfants);
        if (!args.isEmpty() && args[0].size() == 1 && args[0][0].jeton.type == TJeton::Nombre)
            col.taille = args[0][0].jeton.texte.toInt();
    } else {
        motType = NomSimple(typeItem);
        if (k + 1 < def.size() && def[k + 1].genre == Item::Groupe) {
            const auto args = SeparerVirgules(def[k + 1].enfants);
            if (!args.isEmpty() && args[0].size() == 1 && args[0][0].jeton.type == TJeton::Nombre)
                col.taille = args[0][0].jeton.texte.toInt();
            // The group is passed over even when no number was read from it, otherwise the
            // attribute loop would meet it and raise an error.
            ++k;
        }
    }
    // k now stands on the first attribute: 2 after "a TEXT", 3 when a separate group held the
    // length.
    ++k;
    col.type = TypeDdl(motType);
    if (col.type == TTypeJet::Inconnu)
        ErreurSyntaxe(erreur, jet);
    if (col.type == TTypeJet::Texte) {
        // Text holds at most 255 characters, and a length of zero or one toInt cannot read counts
        // as that maximum: TEXT(300) becomes 255, TEXT(50) stays 50.
        if (col.taille <= 0 || col.taille > 255)
            col.taille = 255;
    } else {
        // Numbers given with other types are dropped: the 1 of COUNTER(1, 1) and the 18 of
        // DECIMAL(18, 4) both end as 0.
        col.taille = 0;
    }
    col.compteur = col.type == TTypeJet::Compteur;
    for (; k < def.size(); ++k) {
        if (EstMot(def[k], "NOT") && k + 1 < def.size() && EstMot(def[k + 1], "NULL")) {
            col.requis = true;
            // NULL alone is accepted and changes nothing. NOT NULL is tested first and consumes
            // both words, so its NULL does not come here.
            ++k;
        } else if (EstMot(def[k], "NULL")) {
        } else if (EstMot(def[k], "PRIMARY") && k + 1 < def.size() && EstMot(def[k + 1], "KEY")) {
            ++k;
            contraintes << QStringLiteral("PRIMARY KEY (%1)").arg(NomSqlite(col.nom));
        } else if (EstMot(def[k], "UNIQUE")) {
            contraintes << QStringLiteral("UNIQUE (%1)").arg(NomSqlite(col.nom));
        } else if (EstMot(def[k], "CONSTRAINT") && k + 1 < def.size()) {
            // Only the name is skipped; the next turn of the loop reads the key words after it, so
            // "CONSTRAINT pk PRIMARY KEY" gives the same constraint as "PRIMARY KEY".
            ++k; // the constraint's name: PRIMARY KEY / UNIQUE follow
        } else if (EstMot(def[k], "DEFAULT") && k + 1 < def.size()) {
            const Item& d = def[k + 1];
            // A string is quoted again as an SQLite literal, while another value or expression
            // goes through Emettre. In both cases defaut holds SQL text, not a raw value.
            col.defaut = EstChaine(d) ? LitteralSqlite(d.jeton.texte) : Emettre(d);
            ++k;
        } else if (EstMot(def[k], "WITH") && k + 1 < def.size() &&
                   (EstMot(def[k + 1], "COMPRESSION") || EstMot(def[k + 1], "COMP"))) {
            // Text compression is a matter of Jet's own storage, so the two words are read and
            // leave no trace in the column.
            ++k;
        } else {
            ErreurSyntaxe(erreur, jet);
        }
    }
    if (col.type == TTypeJet::OuiNon) { // Jet's Yes/No is never Null: False unless told
        col.requis = true;
        // A required column needs something to hold when an insert leaves it out; a default
        // written in the statement is kept.
        if (col.defaut.isEmpty())
            col.defaut = QStringLiteral("0");
    }
    // Done after the attributes so that a NOT NULL written on the counter is cancelled as well.
    if (col.compteur)
        col.requis = false;
    return col;
}

// Builds the table from "CREATE TABLE name (definitions)". Each definition is either a table
// constraint or a column; columns and constraints are gathered in separate lists because SQLite
// wants the constraints after the last column. r.colonnes receives the columns in their written
// order.
void CreerTable(const QList<Item>& items, TTraductionJet& r, const QString& jet) {
    if (items.size() < 4 || items[3].genre != Item::Groupe || NomSimple(items[2]).isEmpty())
        ErreurSyntaxe(QStringLiteral("Erreur de syntaxe dans l'instruction CREATE TABLE."), jet);
    r.table = NomSimple(items[2]);
    const auto defs = SeparerVirgules(items[3].enfants);
    QStringList colonnes, contraintes;
    bool compteur = false;
    for (const auto& def : defs) {
        qsizetype k = 0;
        // A named constraint has its key word after CONSTRAINT and the name, at index 2; an
        // unnamed one starts with it at index 0.
        if (!def.isEmpty() && EstMot(def[0], "CONSTRAINT"))
            k = 2;
        if (k < def.size() &&
            (EstMot(def[k], "PRIMARY") || EstMot(def[k], "UNIQUE") || EstMot(def[k], "FOREIGN"))) {
            const bool primaire = EstMot(def[k], "PRIMARY");
            if (EstMot(def[k], "FOREIGN"))
                continue; // relations are kept by the store's relation table, not by SQLite
            // Moves past words such as KEY to the parenthesised column list, which is required.
            qsizetype g = k + 1;
            while (g < def.size() && def[g].genre != Item::Groupe)
                ++g;
            if (g >= def.size())
                ErreurSyntaxe(QStringLiteral("Erreur de syntaxe dans la clause CONSTRAINT."), jet);
            QStringList cols;
            for (const auto& c : SeparerVirgules(def[g].enfants))
                cols << Emettre(c);
            contraintes << (primaire ? QStringLiteral("PRIMARY KEY (") : QStringLiteral("UNIQUE (")) +
                               cols.join(QStringLiteral(", ")) + u')';
            continue;
        }
        const TColonneJet col = DefinitionColonne(def, contraintes, jet);
        colonnes << DefinitionColonneSqlite(col);
        if (col.compteur) {
            // The rewriting of keys below counts on a single counter, so a second one is refused.
            if (compteur)
                ErreurSyntaxe(QStringLiteral("Une table ne peut avoir qu'un seul champ NuméroAuto."), jet);
            compteur = true;
        }
        r.colonnes.append(col);
    }
    // The counter numbers the rows (SQLite's rowid): another primary key becomes a unique key.
    if (compteur) {
        QString cleCompteur;
        for (const TColonneJet& c : r.colonnes)
            if (c.compteur)
                cleCompteur = QStringLiteral("PRIMARY KEY (%1)").arg(NomSqlite(c.nom));
        // The match is on the exact text, so this string must be built just as DefinitionColonne
        // builds its own. It has to go before the loop below, which would otherwise turn it into a
        // needless UNIQUE on the counter.
        contraintes.removeAll(cleCompteur); // the counter is the key already
        for (QString& c : contraintes)
            if (c.startsWith(QLatin1String("PRIMARY KEY")))
                c = QStringLiteral("UNIQUE") + c.mid(11);
    }
    r.sql = (QStringLiteral("CREATE TABLE ") + NomSqlite(r.table) + QStringLiteral(" (") +
             (colonnes + contraintes).join(QStringLiteral(", ")) + u')')
                .toUtf8();
}

// CREATE [UNIQUE] INDEX i ON T (a [ASC|DESC], ...) [WITH PRIMARY | DISALLOW NULL | IGNORE NULL]
// Column names of an index's column list ("A ASC, B DESC" gives A and B).
QStringList NomsColonnes(const QList<Item>& colonnes) {
    // Only the first item of each comma-separated part is the name; a sort direction after it is
    // left aside here, though the SQL text is emitted from the full list.
    QStringList noms;
    for (const auto& c : SeparerVirgules(colonnes))
        if (!c.isEmpty())
            noms << NomSimple(c[0]);
    return noms;
}

// Reads the statement by position, with k moved by one when UNIQUE is present. value() gives a
// default item past the end, so a statement cut short fails a check instead of reading outside the
// list.
void CreerIndex(const QList<Item>& items, TTraductionJet& r, const QString& jet) {
    qsizetype k = 1;
    const bool unique = EstMot(items.value(k), "UNIQUE");
    if (unique)
        ++k;
    if (!EstMot(items.value(k), "INDEX"))
        ErreurSyntaxe(QStringLiteral("Erreur de syntaxe dans l'instruction CREATE INDEX."), jet);
    const QString nom = NomSimple(items.value(k + 1));
    if (nom.isEmpty() || !EstMot(items.value(k + 2), "ON"))
        ErreurSyntaxe(QStringLiteral("Erreur de syntaxe dans l'instruction CREATE INDEX."), jet);
    Item t = items.value(k + 3);
    QList<Item> colonnes;
    if (t.genre == Item::Appel) { // T(a, b) read as a call
        r.table = t.nomOrigine;
        colonnes = t.enfants;
    } else {
        r.table = NomSimple(t);
        if (items.value(k + 4).genre != Item::Groupe)
            ErreurSyntaxe(QStringLiteral("Erreur de syntaxe dans l'instruction CREATE INDEX."), jet);
        colonnes = items[k + 4].enfants;
        // Keeps k + 4 as the first item after the column list in both shapes: a call takes one
        // item, a name and its group take two.
        ++k;
    }
    bool primaire = false;
    for (qsizetype w = k + 4; w + 1 < items.size(); ++w)
        if (EstMot(items[w], "WITH") && EstMot(items[w + 1], "PRIMARY"))
            primaire = true;
    // SQLite cannot add a primary key to an existing table, so a primary index becomes a unique
    // one and its columns are reported in colonnesCle for the caller.
    if (primaire)
        r.colonnesCle = NomsColonnes(colonnes);
    // SQLite index names are shared by the whole database while Jet's belong to a table, hence the
    // prefix: index Cle on Clients is named Clients_Cle.
    r.sql = (QStringLiteral("CREATE ") + (unique || primaire ? QStringLiteral("UNIQUE ") : QString()) +
             QStringLiteral("INDEX ") + NomSqlite(r.table + u'_' + nom) + QStringLiteral(" ON ") +
             NomSqlite(r.table) + QStringLiteral(" (") + Emettre(colonnes) + u')')
                .toUtf8();
}

} // namespace

bool TraduireStructureJet(const QString& mot, const QList<Item>& items, const QString& jet,
                          TTraductionJet& r) {
    // The comparison is case-sensitive, so mot must come in upper case. Any word other than the
    // three handled here returns false and leaves r as it was.
    if (mot == u"CREATE") {
        if (EstMot(items.value(1), "TABLE")) {
            r.ordre = TOrdreJet::CreerTable;
            CreerTable(items, r, jet);
        } else {
            // Whatever is not a table is tried as an index, and CreerIndex raises the error if it
            // is not one.
            r.ordre = TOrdreJet::CreerIndex;
            CreerIndex(items, r, jet);
        }
        return true;
    } else if (mot == u"DROP") {
        if (EstMot(items.value(1), "TABLE") && !NomSimple(items.value(2)).isEmpty()) {
            r.ordre = TOrdreJet::SupprimerTable;
            r.table = NomSimple(items[2]);
            r.sql = (QStringLiteral("DROP TABLE ") + NomSqlite(r.table)).toUtf8();
            return true;
        }
        // Positions are INDEX, name, ON, table. The table is needed to rebuild the prefixed name
        // that CreerIndex gave.
        if (EstMot(items.value(1), "INDEX") && EstMot(items.value(3), "ON")) {
            r.ordre = TOrdreJet::SupprimerIndex;
            r.table = NomSimple(items.value(4));
            r.sql =
                (QStringLiteral("DROP INDEX ") + NomSqlite(r.table + u'_' + NomSimple(items[2]))).toUtf8();
            return true;
        }
        ErreurSyntaxe(QStringLiteral("Erreur de syntaxe dans l'instruction DROP."), jet);
    } else if (mot == u"ALTER") {
        if (!EstMot(items.value(1), "TABLE") || NomSimple(items.value(2)).isEmpty())
            ErreurSyntaxe(QStringLiteral("Instruction ALTER TABLE non gérée par la base Jet."), jet);
        r.table = NomSimple(items[2]);
        // ADD CONSTRAINT n PRIMARY KEY|UNIQUE (cols), ADD INDEX [n] (cols): an index of the table
        if (EstMot(items.value(3), "ADD") &&
            (EstMot(items.value(4), "CONSTRAINT") || EstMot(items.value(4), "INDEX"))) {
            const bool contrainte = EstMot(items[4], "CONSTRAINT");
            QString nom;
            QList<Item> colonnes;
            // Collects the name and the column list wherever they stand: a group gives the
            // columns, a call gives both, and the first word that is not a key word gives the
            // name. In "ADD CONSTRAINT pk PRIMARY KEY (a)" the name is pk and the columns are the
            // group.
            for (qsizetype k = 5; k < items.size(); ++k) {
                if (items[k].genre == Item::Groupe) {
                    colonnes = items[k].enfants;
                } else if (items[k].genre == Item::Appel) { // n(cols) read as a call
                    nom = items[k].nomOrigine;
                    colonnes = items[k].enfants;
                } else if (nom.isEmpty() && !EstMot(items[k], "PRIMARY") && !EstMot(items[k], "KEY") &&
                           !EstMot(items[k], "UNIQUE")) {
                    nom = NomSimple(items[k]);
                }
            }
            // An index may go without a name, a constraint may not.
            if (colonnes.isEmpty() || (contrainte && nom.isEmpty()))
                ErreurSyntaxe(QStringLiteral("Erreur de syntaxe dans la clause CONSTRAINT."), jet);
            if (nom.isEmpty()) {
                QStringList noms;
                for (const auto& c : SeparerVirgules(colonnes))
                    noms << NomSimple(c.value(0));
                // The name is made from the columns: an unnamed index on (a, b) of table T becomes
                // T_a_b once prefixed.
                nom = noms.join(u'_');
            }
            r.ordre = TOrdreJet::CreerIndex;
            bool primaire = false;
            for (const Item& it : items)
                primaire = primaire || EstMot(it, "PRIMARY");
            if (primaire)
                r.colonnesCle = NomsColonnes(colonnes);
            // SQLite's ALTER TABLE cannot add a primary or unique key, so a unique index enforces
            // it; ADD INDEX gives an ordinary index that allows duplicates.
            r.sql = (QStringLiteral("CREATE ") + (contrainte ? QStringLiteral("UNIQUE ") : QString()) +
                     QStringLiteral("INDEX ") + NomSqlite(r.table + u'_' + nom) + QStringLiteral(" ON ") +
                     NomSqlite(r.table) + QStringLiteral(" (") + Emettre(colonnes) + u')')
                        .toUtf8();
            return true;
        }
        // DROP CONSTRAINT n / DROP INDEX n: the index; DROP [COLUMN] c: the column
        if (EstMot(items.value(3), "DROP")) {
            if (EstMot(items.value(4), "CONSTRAINT") || EstMot(items.value(4), "INDEX")) {
                r.ordre = TOrdreJet::SupprimerIndex;
                // Constraints added by ALTER TABLE are indexes under the same prefixed name, so
                // both forms of DROP come down to dropping an index.
                r.sql =
                    (QStringLiteral("DROP INDEX ") + NomSqlite(r.table + u'_' + NomSimple(items.value(5))))
                        .toUtf8();
                return true;
            }
            TColonneJet col;
            // COLUMN is optional and shifts the name by one item. The column handed to the caller
            // carries just this name, not the type it has in the table.
            col.nom = NomSimple(items.value(EstMot(items.value(4), "COLUMN") ? 5 : 4));
            if (col.nom.isEmpty())
                ErreurSyntaxe(QStringLiteral("Erreur de syntaxe dans l'instruction ALTER TABLE."), jet);
            r.ordre = TOrdreJet::SupprimerColonne;
            r.colonnes.append(col);
            r.sql = (QStringLiteral("ALTER TABLE ") + NomSqlite(r.table) + QStringLiteral(" DROP COLUMN ") +
                     NomSqlite(col.nom))
                        .toUtf8();
            return true;
        }
        // ALTER [COLUMN] definition: the table is rebuilt with the new column
        if (EstMot(items.value(3), "ALTER")) {
            QStringList contraintes;
            // Only the new definition is handed over, in r.colonnes, and r.sql is not set: SQLite
            // has no statement that changes a column's type, so the caller must act on
            // ModifierColonne itself.
            const TColonneJet col =
                DefinitionColonne(items.mid(EstMot(items.value(4), "COLUMN") ? 5 : 4), contraintes, jet);
            if (col.compteur || !contraintes.isEmpty())
                ErreurSyntaxe(
                    QStringLiteral(
                        "Modification en champ NuméroAuto ou clé primaire non gérée par ALTER TABLE."),
                    jet);
            r.ordre = TOrdreJet::ModifierColonne;
            r.colonnes.append(col);
            return true;
        }
        // ADD [COLUMN] definition
        if (EstMot(items.value(3), "ADD")) {
            r.ordre = TOrdreJet::ModifierTable;
            qsizetype d = 4;
            if (EstMot(items.value(d), "COLUMN"))
                ++d;
            QStringList contraintes;
            const TColonneJet col = DefinitionColonne(items.mid(d), contraintes, jet);
            // SQLite's ADD COLUMN accepts neither a PRIMARY KEY nor a UNIQUE column. Constraints
            // come back apart from the column, so without this test they would be lost silently.
            if (col.compteur || !contraintes.isEmpty())
                ErreurSyntaxe(
                    QStringLiteral("Ajout d'un champ NuméroAuto ou clé primaire non géré par ALTER TABLE."),
                    jet);
            r.colonnes.append(col);
            r.sql = (QStringLiteral("ALTER TABLE ") + NomSqlite(r.table) + QStringLiteral(" ADD COLUMN ") +
                     DefinitionColonneSqlite(col))
                        .toUtf8();
            return true;
        }
        ErreurSyntaxe(QStringLiteral("Instruction ALTER TABLE non gérée par la base Jet."), jet);
    }
    return false;
}

} // namespace jet
