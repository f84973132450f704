#include "platform/jet/JetTraducteur.h"
#include "platform/jet/JetComparaisons.h"
#include "platform/jet/JetDates.h"
#include "platform/jet/JetErreur.h"
#include "platform/jet/JetJetons.h"
#include <QtCore/QSet>

TTypeJet TSchemaJet::typeColonne(const QString& tableMaj, const QString& colonneMaj) const {
    const auto t = tables.constFind(tableMaj);
    if (t == tables.constEnd())
        return TTypeJet::Inconnu;
    return t->value(colonneMaj, TTypeJet::Inconnu);
}

QString NomSqlite(const QString& nom) {
    QString n = nom;
    n.replace(u'"', QStringLiteral("\"\""));
    return u'"' + n + u'"';
}

QString LitteralSqlite(const QString& texte) {
    return u'\'' + QString(texte).replace(u'\'', QStringLiteral("''")) + u'\'';
}

namespace {

// A default written as a literal (text or number) stays one; anything else is an expression.
bool DefautLitteral(const QString& d) {
    if (d.startsWith(u'\'') && d.endsWith(u'\'') && d.size() >= 2)
        return true;
    bool ok = false;
    d.toDouble(&ok);
    return ok;
}
} // namespace

QString DefinitionColonneSqlite(const TColonneJet& col) {
    QString sql = NomSqlite(col.nom) + u' ';
    switch (col.type) {
    case TTypeJet::Texte:
    case TTypeJet::Memo:
        sql += QStringLiteral("TEXT COLLATE ") + QLatin1String(jet::NomCollation);
        break;
    case TTypeJet::Compteur:
        return sql + QStringLiteral("INTEGER PRIMARY KEY AUTOINCREMENT");
    case TTypeJet::Octet:
    case TTypeJet::Entier:
    case TTypeJet::EntierLong:
    case TTypeJet::GrandEntier:
    case TTypeJet::OuiNon:
        sql += QStringLiteral("INTEGER");
        break;
    case TTypeJet::Binaire:
        sql += QStringLiteral("BLOB");
        break;
    default:
        sql += QStringLiteral("REAL");
        break;
    }
    if (col.requis)
        sql += QStringLiteral(" NOT NULL");
    if (!col.defaut.isEmpty())
        sql += QStringLiteral(" DEFAULT ") +
               (DefautLitteral(col.defaut) ? col.defaut : u'(' + col.defaut + u')');
    // The text rules (size, zero length) are not in the definition: the store enforces them on
    // write (see ConditionReglesTexte), so that the schema SQLite reads at each opening stays light.
    return sql;
}

QString ConditionReglesTexte(const TColonneJet& col, const QString& valeur, const QString& definitionTable) {
    // Bases made before the rules left the schema keep them as CHECK constraints of the columns.
    const QString nom = NomSqlite(col.nom);
    QStringList conditions;
    if (col.type == TTypeJet::Texte &&
        !definitionTable.contains(QStringLiteral("CHECK (length(%1) <=").arg(nom)))
        conditions << QStringLiteral("length(%1) > %2").arg(valeur).arg(col.taille);
    if (!col.videAutorise && (col.type == TTypeJet::Texte || col.type == TTypeJet::Memo) &&
        !definitionTable.contains(QStringLiteral("CHECK (%1 <> '')").arg(nom)))
        conditions << QStringLiteral("%1 = ''").arg(valeur);
    return conditions.join(QStringLiteral(" OR "));
}

QString NomTypeJet(TTypeJet type) {
    switch (type) {
    case TTypeJet::Texte:
        return QStringLiteral("TEXT");
    case TTypeJet::Memo:
        return QStringLiteral("MEMO");
    case TTypeJet::Octet:
        return QStringLiteral("BYTE");
    case TTypeJet::Entier:
        return QStringLiteral("SHORT");
    case TTypeJet::EntierLong:
        return QStringLiteral("LONG");
    case TTypeJet::Compteur:
        return QStringLiteral("COUNTER");
    case TTypeJet::Monnaie:
        return QStringLiteral("CURRENCY");
    case TTypeJet::ReelSimple:
        return QStringLiteral("SINGLE");
    case TTypeJet::Reel:
        return QStringLiteral("DOUBLE");
    case TTypeJet::Decimal:
        return QStringLiteral("DECIMAL");
    case TTypeJet::DateHeure:
        return QStringLiteral("DATETIME");
    case TTypeJet::OuiNon:
        return QStringLiteral("YESNO");
    case TTypeJet::Binaire:
        return QStringLiteral("LONGBINARY");
    case TTypeJet::GrandEntier:
        return QStringLiteral("BIGINT");
    case TTypeJet::Inconnu:
        break;
    }
    return QString();
}

namespace {

using namespace jet;

QString Guillemets(const QString& nom) {
    return NomSqlite(nom);
}

QString NombreSql(double d) {
    return QString::number(d, 'g', 17);
}

QString EmettreJeton(const Jeton& j) {
    switch (j.type) {
    case TJeton::Nom:
        return Guillemets(j.texte);
    // Jet compares every text without regard to case, also texts that functions return: the
    // literal brings the collation to any comparison it takes part in.
    case TJeton::Chaine:
        return LitteralSqlite(j.texte) + QStringLiteral(" COLLATE ") + QLatin1String(jet::NomCollation);
    case TJeton::Date:
        return NombreSql(j.jour);
    case TJeton::Mot: {
        const QString m = j.texte.toUpper();
        if (m == u"TRUE")
            return QStringLiteral("-1");
        if (m == u"FALSE")
            return QStringLiteral("0");
        if (m == u"DISTINCTROW")
            return QStringLiteral("DISTINCT");
        return j.texte;
    }
    case TJeton::Op:
        if (j.texte == u"!=")
            return QStringLiteral("<>");
        // Jet divides as reals whatever its operands: the left one is made real ("*" and "/" bind
        // alike from the left in SQLite, so "a * b / c" stays "(a * b) / c"). A zero divisor gives
        // Null, as the server firms' queries give it.
        if (j.texte == u"/")
            return QStringLiteral("* 1.0 /");
        return j.texte;
    case TJeton::Param:
        return j.texte + QStringLiteral(" COLLATE ") + QLatin1String(jet::NomCollation);
    case TJeton::Nombre:
        return j.texte;
    }
    return j.texte;
}

QString Emettre(const QList<Item>& items);

QString Emettre(const Item& it) {
    switch (it.genre) {
    case Item::Simple:
        return EmettreJeton(it.jeton);
    case Item::Groupe:
        return u'(' + Emettre(it.enfants) + u')';
    case Item::Appel:
        return it.nomAppel + u'(' + Emettre(it.enfants) + u')';
    case Item::Brut:
        return it.nomAppel;
    case Item::Qualifie: {
        QStringList p;
        for (const Jeton& j : it.parties)
            p << (j.type == TJeton::Op ? j.texte : Guillemets(j.texte));
        return p.join(u'.');
    }
    }
    return QString();
}

QString Emettre(const QList<Item>& items) {
    QString r;
    for (qsizetype i = 0; i < items.size(); ++i) {
        const QString t = Emettre(items[i]);
        if (i > 0 && !EstOp(items[i], ",") && !EstOp(items[i - 1], "("))
            r += u' ';
        r += t;
    }
    return r;
}

// ---------------------------------------------------------------------------------------------
// The translator of one statement
// ---------------------------------------------------------------------------------------------
class Traducteur {
public:
    Traducteur(const QString& jet, const TSchemaJet& schema) : jet_(jet), schema_(schema) {}

    TTraductionJet traduire();

private:
    QList<Item> construire(const QList<Jeton>& j, qsizetype& i, bool racine);
    void transformerNiveau(QList<Item>& items);
    void top(QList<Item>& items);
    void puissances(QList<Item>& items);
    void inSansCasse(QList<Item>& items);
    void operateursEntiers(QList<Item>& items);
    void plusTexte(QList<Item>& items);
    void concatenations(QList<Item>& items);
    void triExpressions(QList<Item>& items);
    void montantsCompares(QList<Item>& items);
    bool contientMontant(const QList<Item>& items) const;
    void datesParColonne(QList<Item>& items);

    TTypeJet typeReference(const Item& it) const;
    TTypeJet typeExpression(const QList<Item>& items) const;

    void declarationParametres(QList<Jeton>& jetons);
    void supprimer(QList<Item>& items);
    void miseAJourJointe(QList<Item>& items);
    void insertion(QList<Item>& items);
    void creerTable(const QList<Item>& items, TTraductionJet& r);
    TColonneJet definitionColonne(const QList<Item>& def, QStringList& contraintes);
    void creerIndex(const QList<Item>& items, TTraductionJet& r);

    const QString& jet_;
    const TSchemaJet& schema_;
    QStringList tablesCitees_; // upper-cased names of the schema's tables the statement names
    int profondeur_ = 0;       // parenthesis levels being read
};

QList<Item> Traducteur::construire(const QList<Jeton>& j, qsizetype& i, bool racine) {
    // Each parenthesis level is one recursion here and in every walk of the tree: past a fixed
    // depth the statement is refused rather than the stack exhausted.
    struct Niveau {
        int& n;
        ~Niveau() { --n; }
    } niveau{++profondeur_};
    if (profondeur_ - 1 > ProfondeurMaxJet) // the statement itself is level 0
        ErreurSyntaxe(
            QStringLiteral("Trop de parenthèses imbriquées dans l'instruction SQL (%1 niveaux au plus).")
                .arg(ProfondeurMaxJet),
            jet_);
    QList<Item> items;
    while (i < j.size()) {
        const Jeton& t = j[i];
        if (t.type == TJeton::Op && t.texte == u")") {
            if (racine)
                ErreurSyntaxe(QStringLiteral("Parenthèse fermante en trop dans l'instruction SQL."), jet_);
            ++i;
            transformerNiveau(items);
            return items;
        }
        if (t.type == TJeton::Op && t.texte == u"(") {
            ++i;
            Item g;
            g.genre = Item::Groupe;
            g.enfants = construire(j, i, false);
            items.append(g);
            continue;
        }
        const bool apresNomDeTable =
            !items.isEmpty() && (EstMot(items.last(), "INTO") || EstMot(items.last(), "TABLE") ||
                                 EstMot(items.last(), "REFERENCES"));
        if (t.type == TJeton::Mot && i + 1 < j.size() && j[i + 1].type == TJeton::Op &&
            j[i + 1].texte == u"(" && !MotsCles().contains(t.texte.toUpper()) && !apresNomDeTable) {
            Item a;
            a.genre = Item::Appel;
            a.nomAppelJet = t.texte.toUpper();
            a.nomOrigine = t.texte;
            if (a.nomAppelJet == u"IIF")
                a.nomAppel = QStringLiteral("iif");
            else if (a.nomAppelJet == u"CONCAT")
                a.nomAppel = QStringLiteral("jet_concat");
            else if (FonctionsJet().contains(a.nomAppelJet))
                a.nomAppel = QStringLiteral("jet_") + a.nomAppelJet.toLower();
            else
                a.nomAppel = t.texte;
            i += 2;
            a.enfants = construire(j, i, false);
            items.append(a);
            continue;
        }
        // LEFT( and RIGHT( are join keywords before a parenthesis only after FROM-like words;
        // as functions they are followed by an argument list.
        if (t.type == TJeton::Mot && i + 1 < j.size() && j[i + 1].type == TJeton::Op &&
            j[i + 1].texte == u"(" &&
            (t.texte.compare(QLatin1String("LEFT"), Qt::CaseInsensitive) == 0 ||
             t.texte.compare(QLatin1String("RIGHT"), Qt::CaseInsensitive) == 0) &&
            !(items.size() > 0 && (EstMot(items.last(), "INNER") || EstMot(items.last(), "OUTER")))) {
            Item a;
            a.genre = Item::Appel;
            a.nomAppelJet = t.texte.toUpper();
            a.nomAppel = QStringLiteral("jet_") + a.nomAppelJet.toLower();
            i += 2;
            a.enfants = construire(j, i, false);
            items.append(a);
            continue;
        }
        if ((t.type == TJeton::Mot || t.type == TJeton::Nom) && i + 2 < j.size() &&
            j[i + 1].type == TJeton::Op && j[i + 1].texte == u"." &&
            (j[i + 2].type == TJeton::Mot || j[i + 2].type == TJeton::Nom ||
             (j[i + 2].type == TJeton::Op && j[i + 2].texte == u"*"))) {
            Item q;
            q.genre = Item::Qualifie;
            q.parties.append(t);
            i += 1;
            while (i + 1 < j.size() && j[i].type == TJeton::Op && j[i].texte == u"." &&
                   (j[i + 1].type == TJeton::Mot || j[i + 1].type == TJeton::Nom ||
                    (j[i + 1].type == TJeton::Op && j[i + 1].texte == u"*"))) {
                q.parties.append(j[i + 1]);
                i += 2;
            }
            items.append(q);
            continue;
        }
        if ((t.type == TJeton::Mot || t.type == TJeton::Nom) && schema_.tables.contains(t.texte.toUpper()) &&
            !tablesCitees_.contains(t.texte.toUpper()))
            tablesCitees_.append(t.texte.toUpper());
        Item s;
        s.jeton = t;
        items.append(s);
        ++i;
    }
    if (!racine)
        ErreurSyntaxe(QStringLiteral("Parenthèse fermante manquante dans l'instruction SQL."), jet_);
    transformerNiveau(items);
    return items;
}

bool EstBorneSegment(const Item& it);

void Traducteur::transformerNiveau(QList<Item>& items) {
    puissances(items);
    operateursEntiers(items); // before the comparisons of amounts, which emit their sides
    datesParColonne(items);
    montantsCompares(items);
    plusTexte(items);
    concatenations(items);
    inSansCasse(items);
    triExpressions(items);
    top(items); // last: the row count it computes repeats the level as translated
}

// a ^ b ^ c: Jet's power, left-associative, binding tighter than the signs and the other
// operators ("-2 ^ 2" is -4, "2 * 3 ^ 2" is 18).
void Traducteur::puissances(QList<Item>& items) {
    for (qsizetype i = 1; i + 1 < items.size(); ++i) {
        if (!EstOp(items[i], "^"))
            continue;
        qsizetype droite = i + 1;
        QString signe;
        if ((EstOp(items[droite], "-") || EstOp(items[droite], "+")) && droite + 1 < items.size()) {
            signe = items[droite].jeton.texte;
            ++droite;
        }
        if (EstBorneSegment(items[i - 1]) || EstBorneSegment(items[droite]) || EstOp(items[i - 1], "^"))
            ErreurSyntaxe(QStringLiteral("Opérande manquant autour de ^ dans l'instruction SQL."), jet_);
        const QString texte = QStringLiteral("jet_puissance(") + Emettre(items[i - 1]) +
                              QStringLiteral(", ") + signe + Emettre(items[droite]) + u')';
        items.remove(i - 1, droite - i + 2);
        items.insert(i - 1, Brut(texte));
        items[i - 1].typeBrut = TTypeJet::Reel;
        --i;
    }
}

// x IN (...) where x is a function's result or an expression: the list's texts compare without
// regard to case, as with a column (SQLite takes the collation of IN from its left operand).
void Traducteur::inSansCasse(QList<Item>& items) {
    for (qsizetype i = 1; i + 1 < items.size(); ++i) {
        if (!EstMot(items[i], "IN") || items[i + 1].genre != Item::Groupe)
            continue;
        qsizetype g = i - 1;
        if (g > 0 && EstMot(items[g], "NOT"))
            --g;
        const Item& gauche = items[g];
        if (gauche.genre == Item::Appel || gauche.genre == Item::Groupe || gauche.genre == Item::Brut) {
            items.insert(g + 1, Brut(QStringLiteral("COLLATE ") + QLatin1String(jet::NomCollation)));
            ++i;
        }
    }
}

// ORDER BY / GROUP BY on an expression: texts it gives compare without regard to case too
// (columns carry the collation themselves).
void Traducteur::triExpressions(QList<Item>& items) {
    for (qsizetype i = 0; i + 1 < items.size(); ++i) {
        if (!(EstMot(items[i], "ORDER") || EstMot(items[i], "GROUP")) || !EstMot(items[i + 1], "BY"))
            continue;
        qsizetype debut = i + 2;
        for (qsizetype k = debut; k <= items.size(); ++k) {
            const bool fin = k == items.size() || EstMot(items[k], "LIMIT") || EstMot(items[k], "UNION") ||
                             EstMot(items[k], "HAVING") || EstMot(items[k], "ORDER") || EstOp(items[k], ";");
            if (!fin && !EstOp(items[k], ","))
                continue;
            qsizetype dernier = k; // the term is [debut, dernier), before ASC/DESC
            if (dernier > debut && (EstMot(items[dernier - 1], "ASC") || EstMot(items[dernier - 1], "DESC")))
                --dernier;
            const bool simple =
                dernier - debut == 1 &&
                (items[debut].genre == Item::Qualifie ||
                 (items[debut].genre == Item::Simple && items[debut].jeton.type != TJeton::Op));
            if (dernier > debut && !simple) {
                items.insert(dernier, Brut(QStringLiteral("COLLATE ") + QLatin1String(jet::NomCollation)));
                ++k;
            }
            debut = k + 1;
            if (fin)
                break;
        }
    }
}

// SELECT [DISTINCT] TOP n [PERCENT] ... becomes SELECT [DISTINCT] ... LIMIT <count>. As in Jet,
// with ORDER BY the rows tied with the last one come too: the count is the number of rows whose
// rank in that order is at most n; PERCENT takes n per cent of the rows, rounded up.
void Traducteur::top(QList<Item>& items) {
    for (qsizetype i = 0; i < items.size(); ++i) {
        if (!EstMot(items[i], "SELECT"))
            continue;
        qsizetype k = i + 1;
        const bool distinct =
            k < items.size() && (EstMot(items[k], "DISTINCT") || EstMot(items[k], "DISTINCTROW"));
        if (k < items.size() && (distinct || EstMot(items[k], "ALL")))
            ++k;
        if (!(k + 1 < items.size() && EstMot(items[k], "TOP") && items[k + 1].genre == Item::Simple &&
              items[k + 1].jeton.type == TJeton::Nombre))
            continue;
        const QString n = items[k + 1].jeton.texte;
        const bool pourcent = k + 2 < items.size() && EstMot(items[k + 2], "PERCENT");
        items.remove(k, pourcent ? 3 : 2);
        qsizetype fin = items.size();
        if (fin > 0 && EstOp(items[fin - 1], ";"))
            --fin;
        // this SELECT's extent, its FROM and its ORDER BY at this level
        qsizetype finSelect = fin, from = -1, ordre = -1;
        for (qsizetype j = i + 1; j < fin; ++j) {
            if (EstMot(items[j], "UNION") || EstMot(items[j], "SELECT")) {
                finSelect = j;
                break;
            }
            if (from < 0 && EstMot(items[j], "FROM"))
                from = j;
            if (EstMot(items[j], "ORDER") && j + 1 < fin && EstMot(items[j + 1], "BY"))
                ordre = j;
        }
        QString nombre = n;
        if (pourcent) {
            const QString corps = Emettre(items.mid(i, (ordre >= 0 ? ordre : finSelect) - i));
            nombre = QStringLiteral("(SELECT CAST(c AS INTEGER) + (c > CAST(c AS INTEGER)) FROM "
                                    "(SELECT COUNT(*) * %1 / 100.0 AS c FROM (%2)))")
                         .arg(n, corps);
        }
        QString limite = nombre;
        // (ranks are taken before DISTINCT merges rows: a DISTINCT selection keeps its first n)
        if (ordre >= 0 && from >= 0 && !distinct) {
            const QString source = Emettre(items.mid(from, ordre - from));
            const QString tri = Emettre(items.mid(ordre + 2, finSelect - ordre - 2));
            limite = QStringLiteral("(SELECT COUNT(*) FROM (SELECT RANK() OVER (ORDER BY %1) AS jet_rang %2) "
                                    "WHERE jet_rang <= %3)")
                         .arg(tri, source, nombre);
        }
        items.insert(finSelect, Brut(QStringLiteral("LIMIT ") + limite));
    }
}

bool EstComparaison(const Item& it) {
    return EstOp(it, "=") || EstOp(it, "<>") || EstOp(it, "<") || EstOp(it, ">") || EstOp(it, "<=") ||
           EstOp(it, ">=") || EstOp(it, "!=");
}

TTypeJet Traducteur::typeReference(const Item& it) const {
    QString colonne, table;
    if (it.genre == Item::Simple && (it.jeton.type == TJeton::Mot || it.jeton.type == TJeton::Nom)) {
        colonne = it.jeton.texte.toUpper();
    } else if (it.genre == Item::Qualifie && it.parties.size() == 2 && it.parties[1].type != TJeton::Op) {
        table = it.parties[0].texte.toUpper();
        colonne = it.parties[1].texte.toUpper();
    } else {
        return TTypeJet::Inconnu;
    }
    if (!table.isEmpty() && schema_.tables.contains(table))
        return schema_.typeColonne(table, colonne);
    for (const QString& t : tablesCitees_) {
        const TTypeJet type = schema_.typeColonne(t, colonne);
        if (type != TTypeJet::Inconnu)
            return type;
    }
    return TTypeJet::Inconnu;
}

TTypeJet Traducteur::typeExpression(const QList<Item>& items) const {
    // Arithmetic with a "/" gives a real (a date with a date among its operands: its type is told by
    // the value).
    if (items.size() > 1) {
        bool division = false;
        for (const Item& it : items) {
            if (EstBorneSegment(it) || typeReference(it) == TTypeJet::DateHeure)
                return TTypeJet::Inconnu;
            division = division || EstOp(it, "/");
        }
        return division ? TTypeJet::Reel : TTypeJet::Inconnu;
    }
    if (items.isEmpty())
        return TTypeJet::Inconnu;
    const Item& it = items[0];
    if (it.genre == Item::Appel) {
        const QString& f = it.nomAppelJet;
        if (f == u"MAX" || f == u"MIN" || f == u"FIRST" || f == u"LAST" || f == u"SUM" || f == u"NZ")
            return typeExpression(SeparerVirgules(it.enfants).value(0));
        if (f == u"COUNT")
            return TTypeJet::EntierLong;
        if (f == u"DATESERIAL" || f == u"DATEVALUE" || f == u"CDATE" || f == u"DATEADD" || f == u"NOW" ||
            f == u"DATE" || f == u"TIMESERIAL" || f == u"TIME" || f == u"CVDATE")
            return TTypeJet::DateHeure;
        if (f == u"CCUR")
            return TTypeJet::Monnaie;
        return TTypeJet::Inconnu;
    }
    if (it.genre == Item::Groupe)
        return typeExpression(it.enfants);
    if (it.genre == Item::Brut)
        return it.typeBrut;
    const TTypeJet t = typeReference(it);
    return t == TTypeJet::Compteur ? TTypeJet::EntierLong : t;
}

// A text written for a date column ('05-03-2024 14:05:09', '05/03/2024') becomes its day number.
void Traducteur::datesParColonne(QList<Item>& items) {
    auto convertir = [&](Item& lit) {
        if (!EstChaine(lit))
            return;
        if (const auto j = jet::TexteEnJour(lit.jeton.texte)) {
            lit.jeton.type = TJeton::Date;
            lit.jeton.jour = *j;
        }
    };
    for (qsizetype i = 1; i + 1 < items.size(); ++i) {
        if (EstComparaison(items[i])) {
            if (typeReference(items[i - 1]) == TTypeJet::DateHeure)
                convertir(items[i + 1]);
            else if (typeReference(items[i + 1]) == TTypeJet::DateHeure)
                convertir(items[i - 1]);
        } else if (EstMot(items[i], "BETWEEN") && typeReference(items[i - 1]) == TTypeJet::DateHeure) {
            convertir(items[i + 1]);
            if (i + 3 < items.size() && EstMot(items[i + 2], "AND"))
                convertir(items[i + 3]);
        } else if (EstMot(items[i], "IN") && typeReference(items[i - 1]) == TTypeJet::DateHeure &&
                   items[i + 1].genre == Item::Groupe) {
            for (Item& e : items[i + 1].enfants)
                convertir(e);
        }
    }
}

bool Traducteur::contientMontant(const QList<Item>& items) const {
    for (const Item& it : items) {
        if (it.genre == Item::Groupe ? contientMontant(it.enfants)
                                     : typeExpression({it}) == TTypeJet::Monnaie)
            return true;
    }
    return false;
}

bool EstBorneSegment(const Item& it);

// A comparison where amounts meet arithmetic ("A + B = C", "SUM(D) - SUM(C) = 0.1") compares
// both sides rounded to four decimals, as Jet's exact CURRENCY arithmetic would.
void Traducteur::montantsCompares(QList<Item>& items) {
    // the "=" of SET assignments are not comparisons
    qsizetype set = -1, where = items.size();
    for (qsizetype k = 0; k < items.size(); ++k) {
        if (set < 0 && EstMot(items[k], "SET"))
            set = k;
        else if (set >= 0 && EstMot(items[k], "WHERE")) {
            where = k;
            break;
        }
    }
    for (qsizetype i = items.size() - 2; i >= 1; --i) {
        if (!EstComparaison(items[i]) || (set >= 0 && i > set && i < where))
            continue;
        qsizetype g = i;
        while (g > 0 && !EstBorneSegment(items[g - 1]))
            --g;
        qsizetype d = i + 1;
        while (d < items.size() && !EstBorneSegment(items[d]))
            ++d;
        const QList<Item> gauche = items.mid(g, i - g), droite = items.mid(i + 1, d - i - 1);
        auto arithmetique = [](const QList<Item>& l) {
            for (const Item& it : l)
                if (EstOp(it, "+") || EstOp(it, "-") || EstOp(it, "*") || EstOp(it, "/"))
                    return true;
            return false;
        };
        if (gauche.isEmpty() || droite.isEmpty() || !(arithmetique(gauche) || arithmetique(droite)) ||
            !(contientMontant(gauche) || contientMontant(droite)))
            continue;
        const QString arrondi = QStringLiteral("jet_round(%1, 4)");
        items.remove(i + 1, d - i - 1);
        items.insert(i + 1, Brut(arrondi.arg(Emettre(droite))));
        items.remove(g, i - g);
        items.insert(g, Brut(arrondi.arg(Emettre(gauche))));
        i = g + 1;
    }
}

// Whether an item is a value by itself: a literal, a name, a group, a call or a part already
// rewritten (not an operator, not a keyword).
bool EstOperande(const Item& it) {
    if (it.genre != Item::Simple)
        return true;
    if (it.jeton.type == TJeton::Op)
        return false;
    if (it.jeton.type != TJeton::Mot)
        return true;
    const QString m = it.jeton.texte.toUpper();
    return !MotsCles().contains(m) || m == u"NULL" || m == u"TRUE" || m == u"FALSE";
}

// A "-" or "+" that signs the value after it (nothing that ends a value stands before it).
bool EstSigne(const QList<Item>& items, qsizetype k) {
    return (EstOp(items[k], "-") || EstOp(items[k], "+")) && (k == 0 || !EstOperande(items[k - 1]));
}

bool EstMultiplication(const Item& it) {
    return EstOp(it, "*") || EstOp(it, "/");
}

// The operands of a whole-number operator at i: the signed values on each side chained by "*" and
// "/", which bind tighter. First item of the left one, and the item after the right one; -1 when
// a side has none.
qsizetype DebutOperandeGauche(const QList<Item>& items, qsizetype i) {
    for (qsizetype k = i - 1;;) {
        if (k < 0 || !EstOperande(items[k]))
            return -1;
        while (k > 0 && EstSigne(items, k - 1))
            --k;
        if (k < 2 || !EstMultiplication(items[k - 1]))
            return k;
        k -= 2;
    }
}

qsizetype FinOperandeDroite(const QList<Item>& items, qsizetype i) {
    for (qsizetype k = i + 1;;) {
        while (k < items.size() && (EstOp(items[k], "-") || EstOp(items[k], "+")))
            ++k;
        if (k >= items.size() || !EstOperande(items[k]))
            return -1;
        ++k;
        if (k + 1 >= items.size() || !EstMultiplication(items[k]))
            return k;
        ++k;
    }
}

// a \ b and a MOD b: Jet's whole-number operators, below "*" and "/" and above "+" and "-", "\"
// above MOD ("2 * 7 \ 4" is 3, "7 MOD 4 * 2" is 7, "-7 MOD 2" is -1), each from the left.
void Traducteur::operateursEntiers(QList<Item>& items) {
    for (const bool mod : {false, true}) {
        for (qsizetype i = 1; i + 1 < items.size(); ++i) {
            if (mod ? !EstMot(items[i], "MOD") : !EstOp(items[i], "\\"))
                continue;
            const qsizetype debut = DebutOperandeGauche(items, i), fin = FinOperandeDroite(items, i);
            if (debut < 0 || fin < 0)
                ErreurSyntaxe(QStringLiteral("Opérande manquant autour de %1 dans l'instruction SQL.")
                                  .arg(mod ? QStringLiteral("MOD") : QStringLiteral("\\")),
                              jet_);
            const QString texte = (mod ? QStringLiteral("jet_mod(") : QStringLiteral("jet_idiv(")) +
                                  Emettre(items.mid(debut, i - debut)) + QStringLiteral(", ") +
                                  Emettre(items.mid(i + 1, fin - i - 1)) + u')';
            items.remove(debut, fin - debut);
            items.insert(debut, Brut(texte));
            i = debut;
        }
    }
}

bool EstTexte(TTypeJet t) {
    return t == TTypeJet::Texte || t == TTypeJet::Memo;
}

// a + b with a text operand: Jet joins the texts.
void Traducteur::plusTexte(QList<Item>& items) {
    for (qsizetype i = 1; i + 1 < items.size(); ++i) {
        if (!EstOp(items[i], "+"))
            continue;
        const Item& g = items[i - 1];
        const Item& d = items[i + 1];
        auto texte = [&](const Item& it) {
            return EstChaine(it) || EstTexte(typeReference(it)) ||
                   (it.genre == Item::Appel &&
                    (it.nomAppelJet == u"LEFT" || it.nomAppelJet == u"RIGHT" || it.nomAppelJet == u"MID" ||
                     it.nomAppelJet == u"TRIM" || it.nomAppelJet == u"UCASE" || it.nomAppelJet == u"LCASE" ||
                     it.nomAppelJet == u"FORMAT" || it.nomAppelJet == u"CSTR"));
        };
        if (!texte(g) && !texte(d))
            continue;
        const QString t = QStringLiteral("jet_plus(") + Emettre(g) + QStringLiteral(", ") + Emettre(d) + u')';
        items.remove(i - 1, 3);
        items.insert(i - 1, Brut(t));
        --i;
    }
}

bool EstBorneSegment(const Item& it) {
    if (it.genre != Item::Simple)
        return false;
    if (it.jeton.type == TJeton::Op)
        return it.jeton.texte == u"," || it.jeton.texte == u";" || EstComparaison(it);
    if (it.jeton.type == TJeton::Mot) {
        const QString m = it.jeton.texte.toUpper();
        return MotsCles().contains(m) && m != u"NULL" && m != u"TRUE" && m != u"FALSE" && m != u"MOD";
    }
    return false;
}

// a & b & c: jet_concat(a, b, c), operands taken between comparison operators, commas and keywords
void Traducteur::concatenations(QList<Item>& items) {
    bool present = false;
    for (const Item& it : items)
        present = present || EstOp(it, "&");
    if (!present)
        return;
    QList<Item> r;
    qsizetype i = 0;
    while (i < items.size()) {
        if (EstBorneSegment(items[i])) {
            r.append(items[i++]);
            continue;
        }
        qsizetype f = i;
        while (f < items.size() && !EstBorneSegment(items[f]))
            ++f;
        QList<QList<Item>> parts(1);
        for (qsizetype k = i; k < f; ++k) {
            if (EstOp(items[k], "&"))
                parts.append(QList<Item>());
            else
                parts.last().append(items[k]);
        }
        if (parts.size() == 1) {
            r.append(items.mid(i, f - i));
        } else {
            QStringList textes;
            for (const auto& p : parts) {
                if (p.isEmpty())
                    ErreurSyntaxe(QStringLiteral("Opérande manquant autour de & dans l'instruction SQL."),
                                  jet_);
                textes << Emettre(p);
            }
            r.append(Brut(QStringLiteral("jet_concat(") + textes.join(QStringLiteral(", ")) + u')'));
        }
        i = f;
    }
    items = r;
}

// PARAMETERS [a] TEXT(10), [b] DATETIME; ... : the declaration goes, and the names it declares
// become the parameters ?1, ?2... in the order of the declaration (the values given to the
// statement, in that order).
void Traducteur::declarationParametres(QList<Jeton>& jetons) {
    if (jetons.isEmpty() || jetons[0].type != TJeton::Mot ||
        jetons[0].texte.compare(QLatin1String("PARAMETERS"), Qt::CaseInsensitive) != 0)
        return;
    const QString erreur = QStringLiteral("Erreur de syntaxe dans la déclaration PARAMETERS.");
    QStringList noms;
    qsizetype k = 1;
    for (;;) {
        if (k + 1 >= jetons.size() || (jetons[k].type != TJeton::Nom && jetons[k].type != TJeton::Mot) ||
            jetons[k + 1].type != TJeton::Mot)
            ErreurSyntaxe(erreur, jet_);
        noms << jetons[k].texte;
        k += 2;
        if (k < jetons.size() && jetons[k].type == TJeton::Op && jetons[k].texte == u"(") { // TEXT(10)
            while (k < jetons.size() && !(jetons[k].type == TJeton::Op && jetons[k].texte == u")"))
                ++k;
            ++k;
        }
        if (k < jetons.size() && jetons[k].type == TJeton::Op && jetons[k].texte == u",") {
            ++k;
            continue;
        }
        if (k < jetons.size() && jetons[k].type == TJeton::Op && jetons[k].texte == u";")
            break;
        ErreurSyntaxe(erreur, jet_);
    }
    jetons.remove(0, k + 1);
    for (qsizetype i = 0; i < jetons.size(); ++i) {
        Jeton& j = jetons[i];
        if (j.type != TJeton::Nom && j.type != TJeton::Mot)
            continue;
        const bool suite = i + 1 < jetons.size() && jetons[i + 1].type == TJeton::Op &&
                           (jetons[i + 1].texte == u"." || jetons[i + 1].texte == u"(");
        const bool qualifie = i > 0 && jetons[i - 1].type == TJeton::Op && jetons[i - 1].texte == u".";
        if (suite || qualifie)
            continue;
        for (qsizetype n = 0; n < noms.size(); ++n)
            if (noms[n].compare(j.texte, Qt::CaseInsensitive) == 0) {
                j = {TJeton::Param, QStringLiteral("?%1").arg(n + 1), 0};
                break;
            }
    }
}

// DELETE * / DELETE T.* ; a DELETE over a join deletes the target's rows by rowid.
void Traducteur::supprimer(QList<Item>& items) {
    if (items.size() < 2)
        return;
    QString cible;
    if (EstOp(items[1], "*")) {
        items.remove(1);
    } else if (items[1].genre == Item::Qualifie && items[1].parties.size() == 2 &&
               items[1].parties[1].type == TJeton::Op) {
        cible = items[1].parties[0].texte;
        items.remove(1);
    }
    if (items.size() < 3 || !EstMot(items[1], "FROM"))
        return;
    bool jointure = false;
    std::function<void(const QList<Item>&)> chercher = [&](const QList<Item>& l) {
        for (const Item& it : l) {
            if (EstMot(it, "JOIN"))
                jointure = true;
            else if (it.genre == Item::Groupe)
                chercher(it.enfants);
        }
    };
    qsizetype finFrom = 2;
    while (finFrom < items.size() && !EstMot(items[finFrom], "WHERE"))
        ++finFrom;
    chercher(items.mid(2, finFrom - 2));
    if (!jointure)
        return;
    // the target table: named by T.*, else the first table after FROM
    const Item* premier = &items[2];
    while (premier->genre == Item::Groupe && !premier->enfants.isEmpty())
        premier = &premier->enfants[0];
    QString table = premier->genre == Item::Simple ? premier->jeton.texte : QString();
    QString reference = table;
    if (!cible.isEmpty()) {
        reference = cible;
        table = cible;
        // an alias: "X AS cible" or "X cible" somewhere in the FROM part
        std::function<void(const QList<Item>&)> alias = [&](const QList<Item>& l) {
            for (qsizetype k = 0; k + 1 < l.size(); ++k) {
                if (l[k].genre == Item::Groupe)
                    alias(l[k].enfants);
                const Item& suivant = EstMot(l[k + 1], "AS") && k + 2 < l.size() ? l[k + 2] : l[k + 1];
                if (l[k].genre == Item::Simple &&
                    (l[k].jeton.type == TJeton::Mot || l[k].jeton.type == TJeton::Nom) &&
                    suivant.genre == Item::Simple &&
                    suivant.jeton.texte.compare(cible, Qt::CaseInsensitive) == 0 &&
                    !MotsCles().contains(l[k].jeton.texte.toUpper()))
                    table = l[k].jeton.texte;
            }
        };
        alias(items.mid(2, finFrom - 2));
    }
    if (table.isEmpty())
        ErreurSyntaxe(QStringLiteral("Table à supprimer introuvable dans l'instruction SQL."), jet_);
    const QString sousRequete = QStringLiteral("SELECT ") + Guillemets(reference) +
                                QStringLiteral(".rowid FROM ") + Emettre(items.mid(2));
    items = {Brut(QStringLiteral("DELETE FROM ") + Guillemets(table) + QStringLiteral(" WHERE rowid IN (") +
                  sousRequete + u')')};
}

// UPDATE a INNER JOIN (b INNER JOIN c ON k) ON j SET c.x = ... WHERE w
//   ->  UPDATE c SET x = ... FROM a, b WHERE (k) AND (j) AND (w)
// The table updated is the one that the SET columns name (the first of the join when they name
// none); joins may nest in parentheses. Outer joins are refused.
void Traducteur::miseAJourJointe(QList<Item>& items) {
    qsizetype set = 1;
    while (set < items.size() && !EstMot(items[set], "SET"))
        ++set;
    if (set >= items.size())
        return;
    std::function<bool(const QList<Item>&)> aJointure = [&](const QList<Item>& l) {
        for (const Item& it : l)
            if (EstMot(it, "JOIN") || (it.genre == Item::Groupe && aJointure(it.enfants)))
                return true;
        return false;
    };
    const QList<Item> region = items.mid(1, set - 1);
    if (!aJointure(region))
        return;
    auto estJointure = [](const Item& it) {
        return EstMot(it, "INNER") || EstMot(it, "LEFT") || EstMot(it, "RIGHT") || EstMot(it, "JOIN") ||
               EstMot(it, "OUTER");
    };
    struct TableJointe {
        QList<Item> reference; // table [AS alias]
        QString nom, alias;
    };
    QList<TableJointe> tables;
    QList<QList<Item>> conditions;
    const QString erreurJointure = QStringLiteral("Erreur de syntaxe dans l'opération JOIN.");
    std::function<void(const QList<Item>&)> lireJointure = [&](const QList<Item>& l) {
        qsizetype k = 0;
        auto lireSource = [&]() {
            if (k >= l.size())
                ErreurSyntaxe(QStringLiteral("Jointure incomplète dans l'instruction UPDATE."), jet_);
            if (l[k].genre == Item::Groupe && aJointure(l[k].enfants)) {
                lireJointure(l[k++].enfants);
                return;
            }
            TableJointe t;
            t.reference.append(l[k]);
            t.nom = l[k].genre == Item::Simple ? l[k].jeton.texte : QString();
            ++k;
            if (k < l.size() && EstMot(l[k], "AS"))
                t.reference.append(l[k++]);
            if (k < l.size() && !estJointure(l[k]) && !EstMot(l[k], "ON") && l[k].genre == Item::Simple) {
                t.alias = l[k].jeton.texte;
                t.reference.append(l[k++]);
            }
            tables.append(t);
        };
        lireSource();
        while (k < l.size()) {
            if (EstMot(l[k], "LEFT") || EstMot(l[k], "RIGHT") || EstMot(l[k], "OUTER"))
                ErreurSyntaxe(QStringLiteral("UPDATE avec jointure externe n'est pas géré par la base Jet."),
                              jet_);
            if (EstMot(l[k], "INNER"))
                ++k;
            if (k >= l.size() || !EstMot(l[k], "JOIN"))
                ErreurSyntaxe(erreurJointure, jet_);
            ++k;
            lireSource();
            if (k >= l.size() || !EstMot(l[k], "ON"))
                ErreurSyntaxe(erreurJointure, jet_);
            ++k;
            QList<Item> c;
            while (k < l.size() && !estJointure(l[k]))
                c.append(l[k++]);
            if (c.isEmpty())
                ErreurSyntaxe(erreurJointure, jet_);
            conditions.append(c);
        }
    };
    lireJointure(region);
    qsizetype where = set + 1;
    while (where < items.size() && !EstMot(items[where], "WHERE"))
        ++where;
    auto affectations = SeparerVirgules(items.mid(set + 1, where - set - 1));
    // the table the SET columns name
    auto nomme = [](const TableJointe& t, const QString& q) {
        return q.compare(t.nom, Qt::CaseInsensitive) == 0 ||
               (!t.alias.isEmpty() && q.compare(t.alias, Qt::CaseInsensitive) == 0);
    };
    qsizetype cible = -1;
    for (const auto& a : affectations) {
        if (a.isEmpty() || a[0].genre != Item::Qualifie || a[0].parties.size() != 2)
            continue;
        qsizetype t = 0;
        while (t < tables.size() && !nomme(tables[t], a[0].parties[0].texte))
            ++t;
        if (t == tables.size())
            ErreurSyntaxe(QStringLiteral(
                              "Table de la jointure introuvable pour le champ %1.%2 de l'instruction UPDATE.")
                              .arg(a[0].parties[0].texte, a[0].parties[1].texte),
                          jet_);
        if (cible >= 0 && cible != t)
            ErreurSyntaxe(
                QStringLiteral("UPDATE de champs de plusieurs tables d'une jointure n'est pas géré par "
                               "la base Jet."),
                jet_);
        cible = t;
    }
    // Unqualified SET columns: the joined table whose schema holds the first of them.
    for (qsizetype i = 0; cible < 0 && i < affectations.size(); ++i) {
        const auto& a = affectations[i];
        if (a.isEmpty() || a[0].genre != Item::Simple)
            continue;
        const QString colonne = a[0].jeton.texte.toUpper();
        for (qsizetype t = 0; t < tables.size() && cible < 0; ++t)
            if (!tables[t].nom.isEmpty() &&
                schema_.typeColonne(tables[t].nom.toUpper(), colonne) != TTypeJet::Inconnu)
                cible = t;
    }
    if (cible < 0)
        cible = 0;
    for (auto& a : affectations) {
        if (a.isEmpty())
            continue;
        Item& col = a[0];
        if (col.genre == Item::Qualifie && col.parties.size() == 2) {
            Item simple;
            simple.jeton = col.parties[1];
            if (simple.jeton.type == TJeton::Mot)
                simple.jeton.type = TJeton::Nom;
            col = simple;
        }
    }
    QStringList autres;
    for (qsizetype t = 0; t < tables.size(); ++t)
        if (t != cible)
            autres << Emettre(tables[t].reference);
    QStringList conds;
    for (const auto& c : conditions)
        conds << u'(' + Emettre(c) + u')';
    if (where < items.size())
        conds << u'(' + Emettre(items.mid(where + 1)) + u')';
    // SQLite reads the target's alias only after AS ("T A" of Jet becomes "T AS A").
    const TableJointe& c = tables[cible];
    const QString cibleSql =
        c.alias.isEmpty() || c.reference.size() != 2
            ? Emettre(c.reference)
            : Emettre(c.reference.mid(0, 1)) + QStringLiteral(" AS ") + Emettre(c.reference.mid(1, 1));
    items = {Brut(QStringLiteral("UPDATE ") + cibleSql + QStringLiteral(" SET ") +
                  Emettre(JoindreVirgules(affectations)) + QStringLiteral(" FROM ") +
                  autres.join(QStringLiteral(", ")) + QStringLiteral(" WHERE ") +
                  conds.join(QStringLiteral(" AND ")))};
}

// INSERT INTO T (a, b) VALUES (x, y): texts given to date columns become day numbers; a value given
// to a counter is rounded half to even into a whole number, as Jet rounds it (a counter is the
// table's rowid, which refuses a fraction).
void Traducteur::insertion(QList<Item>& items) {
    if (items.size() < 6 || !EstMot(items[1], "INTO"))
        return;
    const QString table = items[2].genre == Item::Simple ? items[2].jeton.texte.toUpper() : QString();
    if (!schema_.tables.contains(table) || items[3].genre != Item::Groupe || !EstMot(items[4], "VALUES") ||
        items[5].genre != Item::Groupe)
        return;
    const auto colonnes = SeparerVirgules(items[3].enfants);
    auto valeurs = SeparerVirgules(items[5].enfants);
    for (qsizetype i = 0; i < colonnes.size() && i < valeurs.size(); ++i) {
        if (colonnes[i].size() != 1 || colonnes[i][0].genre != Item::Simple || valeurs[i].isEmpty())
            continue;
        const TTypeJet type = schema_.typeColonne(table, colonnes[i][0].jeton.texte.toUpper());
        if (type == TTypeJet::Compteur) {
            valeurs[i] = {Brut(QStringLiteral("jet_round(%1, 0)").arg(Emettre(valeurs[i])))};
            continue;
        }
        if (valeurs[i].size() != 1 || !EstChaine(valeurs[i][0]))
            continue;
        if (type == TTypeJet::DateHeure) {
            if (const auto j = jet::TexteEnJour(valeurs[i][0].jeton.texte)) {
                valeurs[i][0].jeton.type = TJeton::Date;
                valeurs[i][0].jeton.jour = *j;
            }
        }
    }
    items[5].enfants = JoindreVirgules(valeurs);
}

struct TTypeDdl {
    const char* nom;
    TTypeJet type;
};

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

QString NomSimple(const Item& it) {
    if (it.genre == Item::Simple && (it.jeton.type == TJeton::Mot || it.jeton.type == TJeton::Nom))
        return it.jeton.texte;
    return QString();
}

TColonneJet Traducteur::definitionColonne(const QList<Item>& def, QStringList& contraintes) {
    const QString erreur = QStringLiteral("Erreur de syntaxe dans la définition de champ.");
    TColonneJet col;
    if (def.size() < 2)
        ErreurSyntaxe(erreur, jet_);
    col.nom = NomSimple(def[0]);
    qsizetype k = 1;
    if (col.nom.isEmpty())
        ErreurSyntaxe(erreur, jet_);
    QString motType;
    Item typeItem = def[1];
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
            ++k;
        }
    }
    ++k;
    col.type = TypeDdl(motType);
    if (col.type == TTypeJet::Inconnu)
        ErreurSyntaxe(erreur, jet_);
    if (col.type == TTypeJet::Texte) {
        if (col.taille <= 0 || col.taille > 255)
            col.taille = 255;
    } else {
        col.taille = 0;
    }
    col.compteur = col.type == TTypeJet::Compteur;
    for (; k < def.size(); ++k) {
        if (EstMot(def[k], "NOT") && k + 1 < def.size() && EstMot(def[k + 1], "NULL")) {
            col.requis = true;
            ++k;
        } else if (EstMot(def[k], "NULL")) {
        } else if (EstMot(def[k], "PRIMARY") && k + 1 < def.size() && EstMot(def[k + 1], "KEY")) {
            ++k;
            contraintes << QStringLiteral("PRIMARY KEY (%1)").arg(Guillemets(col.nom));
        } else if (EstMot(def[k], "UNIQUE")) {
            contraintes << QStringLiteral("UNIQUE (%1)").arg(Guillemets(col.nom));
        } else if (EstMot(def[k], "CONSTRAINT") && k + 1 < def.size()) {
            ++k; // the constraint's name: PRIMARY KEY / UNIQUE follow
        } else if (EstMot(def[k], "DEFAULT") && k + 1 < def.size()) {
            const Item& d = def[k + 1];
            col.defaut = EstChaine(d) ? LitteralSqlite(d.jeton.texte) : Emettre(d);
            ++k;
        } else if (EstMot(def[k], "WITH") && k + 1 < def.size() &&
                   (EstMot(def[k + 1], "COMPRESSION") || EstMot(def[k + 1], "COMP"))) {
            ++k;
        } else {
            ErreurSyntaxe(erreur, jet_);
        }
    }
    if (col.type == TTypeJet::OuiNon) { // Jet's Yes/No is never Null: False unless told
        col.requis = true;
        if (col.defaut.isEmpty())
            col.defaut = QStringLiteral("0");
    }
    if (col.compteur)
        col.requis = false;
    return col;
}

void Traducteur::creerTable(const QList<Item>& items, TTraductionJet& r) {
    if (items.size() < 4 || items[3].genre != Item::Groupe || NomSimple(items[2]).isEmpty())
        ErreurSyntaxe(QStringLiteral("Erreur de syntaxe dans l'instruction CREATE TABLE."), jet_);
    r.table = NomSimple(items[2]);
    const auto defs = SeparerVirgules(items[3].enfants);
    QStringList colonnes, contraintes;
    bool compteur = false;
    for (const auto& def : defs) {
        qsizetype k = 0;
        if (!def.isEmpty() && EstMot(def[0], "CONSTRAINT"))
            k = 2;
        if (k < def.size() &&
            (EstMot(def[k], "PRIMARY") || EstMot(def[k], "UNIQUE") || EstMot(def[k], "FOREIGN"))) {
            const bool primaire = EstMot(def[k], "PRIMARY");
            if (EstMot(def[k], "FOREIGN"))
                continue; // relations are kept by the store's relation table, not by SQLite
            qsizetype g = k + 1;
            while (g < def.size() && def[g].genre != Item::Groupe)
                ++g;
            if (g >= def.size())
                ErreurSyntaxe(QStringLiteral("Erreur de syntaxe dans la clause CONSTRAINT."), jet_);
            QStringList cols;
            for (const auto& c : SeparerVirgules(def[g].enfants))
                cols << Emettre(c);
            contraintes << (primaire ? QStringLiteral("PRIMARY KEY (") : QStringLiteral("UNIQUE (")) +
                               cols.join(QStringLiteral(", ")) + u')';
            continue;
        }
        const TColonneJet col = definitionColonne(def, contraintes);
        colonnes << DefinitionColonneSqlite(col);
        if (col.compteur) {
            if (compteur)
                ErreurSyntaxe(QStringLiteral("Une table ne peut avoir qu'un seul champ NuméroAuto."), jet_);
            compteur = true;
        }
        r.colonnes.append(col);
    }
    // The counter numbers the rows (SQLite's rowid): another primary key becomes a unique key.
    if (compteur) {
        QString cleCompteur;
        for (const TColonneJet& c : r.colonnes)
            if (c.compteur)
                cleCompteur = QStringLiteral("PRIMARY KEY (%1)").arg(Guillemets(c.nom));
        contraintes.removeAll(cleCompteur); // the counter is the key already
        for (QString& c : contraintes)
            if (c.startsWith(QLatin1String("PRIMARY KEY")))
                c = QStringLiteral("UNIQUE") + c.mid(11);
    }
    r.sql = (QStringLiteral("CREATE TABLE ") + Guillemets(r.table) + QStringLiteral(" (") +
             (colonnes + contraintes).join(QStringLiteral(", ")) + u')')
                .toUtf8();
}

// CREATE [UNIQUE] INDEX i ON T (a [ASC|DESC], ...) [WITH PRIMARY | DISALLOW NULL | IGNORE NULL]
// Column names of an index's column list ("A ASC, B DESC" gives A and B).
QStringList NomsColonnes(const QList<Item>& colonnes) {
    QStringList noms;
    for (const auto& c : SeparerVirgules(colonnes))
        if (!c.isEmpty())
            noms << NomSimple(c[0]);
    return noms;
}

void Traducteur::creerIndex(const QList<Item>& items, TTraductionJet& r) {
    qsizetype k = 1;
    const bool unique = EstMot(items.value(k), "UNIQUE");
    if (unique)
        ++k;
    if (!EstMot(items.value(k), "INDEX"))
        ErreurSyntaxe(QStringLiteral("Erreur de syntaxe dans l'instruction CREATE INDEX."), jet_);
    const QString nom = NomSimple(items.value(k + 1));
    if (nom.isEmpty() || !EstMot(items.value(k + 2), "ON"))
        ErreurSyntaxe(QStringLiteral("Erreur de syntaxe dans l'instruction CREATE INDEX."), jet_);
    Item t = items.value(k + 3);
    QList<Item> colonnes;
    if (t.genre == Item::Appel) { // T(a, b) read as a call
        r.table = t.nomOrigine;
        colonnes = t.enfants;
    } else {
        r.table = NomSimple(t);
        if (items.value(k + 4).genre != Item::Groupe)
            ErreurSyntaxe(QStringLiteral("Erreur de syntaxe dans l'instruction CREATE INDEX."), jet_);
        colonnes = items[k + 4].enfants;
        ++k;
    }
    bool primaire = false;
    for (qsizetype w = k + 4; w + 1 < items.size(); ++w)
        if (EstMot(items[w], "WITH") && EstMot(items[w + 1], "PRIMARY"))
            primaire = true;
    if (primaire)
        r.colonnesCle = NomsColonnes(colonnes);
    r.sql = (QStringLiteral("CREATE ") + (unique || primaire ? QStringLiteral("UNIQUE ") : QString()) +
             QStringLiteral("INDEX ") + Guillemets(r.table + u'_' + nom) + QStringLiteral(" ON ") +
             Guillemets(r.table) + QStringLiteral(" (") + Emettre(colonnes) + u')')
                .toUtf8();
}

TTraductionJet Traducteur::traduire() {
    TTraductionJet r;
    QList<Jeton> jetons = Decouper(jet_);
    declarationParametres(jetons);
    if (jetons.isEmpty())
        ErreurSyntaxe(QStringLiteral("Instruction SQL vide."), jet_);
    qsizetype i = 0;
    QList<Item> items = construire(jetons, i, true);
    // a final ";" is allowed, nothing after it
    for (qsizetype k = 0; k < items.size(); ++k)
        if (EstOp(items[k], ";")) {
            if (k != items.size() - 1)
                ErreurSyntaxe(QStringLiteral("Caractères trouvés après la fin de l'instruction SQL."), jet_);
            items.removeLast();
        }
    if (items.isEmpty())
        ErreurSyntaxe(QStringLiteral("Instruction SQL vide."), jet_);
    const Item* tete = &items[0];
    while (tete->genre == Item::Groupe && !tete->enfants.isEmpty())
        tete = &tete->enfants[0];
    const QString mot = tete->genre == Item::Simple ? tete->jeton.texte.toUpper() : QString();
    if (mot == u"SELECT") {
        r.ordre = TOrdreJet::Select;
        if (EstMot(items[0], "SELECT")) {
            qsizetype d = 1;
            if (EstMot(items.value(d), "DISTINCT") || EstMot(items.value(d), "DISTINCTROW") ||
                EstMot(items.value(d), "ALL"))
                ++d;
            qsizetype f = d;
            while (f < items.size() && !EstMot(items[f], "FROM"))
                ++f;
            // Columns of two tables that share a name both come back, named "<table>.<column>"
            // (as Jet names them), instead of one hiding the other.
            QHash<QString, int> noms;
            auto colonneQualifiee = [&](qsizetype k) {
                return items[k].genre == Item::Qualifie && items[k].parties.size() == 2 &&
                       items[k].parties[1].type != TJeton::Op && (k == d || EstOp(items[k - 1], ",")) &&
                       (k + 1 == f || EstOp(items[k + 1], ","));
            };
            for (qsizetype k = d; k < f; ++k)
                if (colonneQualifiee(k))
                    ++noms[items[k].parties[1].texte.toUpper()];
            for (qsizetype k = d; k < f; ++k) {
                if (!colonneQualifiee(k) || noms.value(items[k].parties[1].texte.toUpper()) < 2)
                    continue;
                items.insert(k + 1, Brut(QStringLiteral("AS ") + Guillemets(items[k].parties[0].texte + u'.' +
                                                                            items[k].parties[1].texte)));
                ++f;
            }
            bool etoile = false;
            for (auto expr : SeparerVirgules(items.mid(d, f - d))) {
                if (expr.size() >= 2 && EstMot(expr[expr.size() - 2], "AS"))
                    expr.resize(expr.size() - 2);
                if (expr.size() == 1 && (EstOp(expr[0], "*") || (expr[0].genre == Item::Qualifie &&
                                                                 expr[0].parties.last().type == TJeton::Op)))
                    etoile = true;
                r.typesSelection.append(typeExpression(expr));
            }
            if (etoile) // "*": positions unknown here, types come from the columns themselves
                r.typesSelection.clear();
        }
    } else if (mot == u"INSERT") {
        r.ordre = TOrdreJet::Insert;
        insertion(items);
    } else if (mot == u"UPDATE") {
        r.ordre = TOrdreJet::Update;
        miseAJourJointe(items);
    } else if (mot == u"DELETE") {
        r.ordre = TOrdreJet::Delete;
        supprimer(items);
    } else if (mot == u"CREATE") {
        if (EstMot(items.value(1), "TABLE")) {
            r.ordre = TOrdreJet::CreerTable;
            creerTable(items, r);
        } else {
            r.ordre = TOrdreJet::CreerIndex;
            creerIndex(items, r);
        }
        return r;
    } else if (mot == u"DROP") {
        if (EstMot(items.value(1), "TABLE") && !NomSimple(items.value(2)).isEmpty()) {
            r.ordre = TOrdreJet::SupprimerTable;
            r.table = NomSimple(items[2]);
            r.sql = (QStringLiteral("DROP TABLE ") + Guillemets(r.table)).toUtf8();
            return r;
        }
        if (EstMot(items.value(1), "INDEX") && EstMot(items.value(3), "ON")) {
            r.ordre = TOrdreJet::SupprimerIndex;
            r.table = NomSimple(items.value(4));
            r.sql =
                (QStringLiteral("DROP INDEX ") + Guillemets(r.table + u'_' + NomSimple(items[2]))).toUtf8();
            return r;
        }
        ErreurSyntaxe(QStringLiteral("Erreur de syntaxe dans l'instruction DROP."), jet_);
    } else if (mot == u"ALTER") {
        if (!EstMot(items.value(1), "TABLE") || NomSimple(items.value(2)).isEmpty())
            ErreurSyntaxe(QStringLiteral("Instruction ALTER TABLE non gérée par la base Jet."), jet_);
        r.table = NomSimple(items[2]);
        // ADD CONSTRAINT n PRIMARY KEY|UNIQUE (cols), ADD INDEX [n] (cols): an index of the table
        if (EstMot(items.value(3), "ADD") &&
            (EstMot(items.value(4), "CONSTRAINT") || EstMot(items.value(4), "INDEX"))) {
            const bool contrainte = EstMot(items[4], "CONSTRAINT");
            QString nom;
            QList<Item> colonnes;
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
            if (colonnes.isEmpty() || (contrainte && nom.isEmpty()))
                ErreurSyntaxe(QStringLiteral("Erreur de syntaxe dans la clause CONSTRAINT."), jet_);
            if (nom.isEmpty()) {
                QStringList noms;
                for (const auto& c : SeparerVirgules(colonnes))
                    noms << NomSimple(c.value(0));
                nom = noms.join(u'_');
            }
            r.ordre = TOrdreJet::CreerIndex;
            bool primaire = false;
            for (const Item& it : items)
                primaire = primaire || EstMot(it, "PRIMARY");
            if (primaire)
                r.colonnesCle = NomsColonnes(colonnes);
            r.sql = (QStringLiteral("CREATE ") + (contrainte ? QStringLiteral("UNIQUE ") : QString()) +
                     QStringLiteral("INDEX ") + Guillemets(r.table + u'_' + nom) + QStringLiteral(" ON ") +
                     Guillemets(r.table) + QStringLiteral(" (") + Emettre(colonnes) + u')')
                        .toUtf8();
            return r;
        }
        // DROP CONSTRAINT n / DROP INDEX n: the index; DROP [COLUMN] c: the column
        if (EstMot(items.value(3), "DROP")) {
            if (EstMot(items.value(4), "CONSTRAINT") || EstMot(items.value(4), "INDEX")) {
                r.ordre = TOrdreJet::SupprimerIndex;
                r.sql =
                    (QStringLiteral("DROP INDEX ") + Guillemets(r.table + u'_' + NomSimple(items.value(5))))
                        .toUtf8();
                return r;
            }
            TColonneJet col;
            col.nom = NomSimple(items.value(EstMot(items.value(4), "COLUMN") ? 5 : 4));
            if (col.nom.isEmpty())
                ErreurSyntaxe(QStringLiteral("Erreur de syntaxe dans l'instruction ALTER TABLE."), jet_);
            r.ordre = TOrdreJet::SupprimerColonne;
            r.colonnes.append(col);
            r.sql = (QStringLiteral("ALTER TABLE ") + Guillemets(r.table) + QStringLiteral(" DROP COLUMN ") +
                     Guillemets(col.nom))
                        .toUtf8();
            return r;
        }
        // ALTER [COLUMN] definition: the table is rebuilt with the new column
        if (EstMot(items.value(3), "ALTER")) {
            QStringList contraintes;
            const TColonneJet col =
                definitionColonne(items.mid(EstMot(items.value(4), "COLUMN") ? 5 : 4), contraintes);
            if (col.compteur || !contraintes.isEmpty())
                ErreurSyntaxe(
                    QStringLiteral(
                        "Modification en champ NuméroAuto ou clé primaire non gérée par ALTER TABLE."),
                    jet_);
            r.ordre = TOrdreJet::ModifierColonne;
            r.colonnes.append(col);
            return r;
        }
        // ADD [COLUMN] definition
        if (EstMot(items.value(3), "ADD")) {
            r.ordre = TOrdreJet::ModifierTable;
            qsizetype d = 4;
            if (EstMot(items.value(d), "COLUMN"))
                ++d;
            QStringList contraintes;
            const TColonneJet col = definitionColonne(items.mid(d), contraintes);
            if (col.compteur || !contraintes.isEmpty())
                ErreurSyntaxe(
                    QStringLiteral("Ajout d'un champ NuméroAuto ou clé primaire non géré par ALTER TABLE."),
                    jet_);
            r.colonnes.append(col);
            r.sql = (QStringLiteral("ALTER TABLE ") + Guillemets(r.table) + QStringLiteral(" ADD COLUMN ") +
                     DefinitionColonneSqlite(col))
                        .toUtf8();
            return r;
        }
        ErreurSyntaxe(QStringLiteral("Instruction ALTER TABLE non gérée par la base Jet."), jet_);
    } else {
        ErreurSyntaxe(QStringLiteral("Instruction SQL non valide ; 'DELETE', 'INSERT', 'PROCEDURE', "
                                     "'SELECT' ou 'UPDATE' attendu."),
                      jet_);
    }
    r.sql = Emettre(items).toUtf8();
    return r;
}

} // namespace

TTraductionJet TraduireJet(const QString& jet, const TSchemaJet& schema) {
    return Traducteur(jet, schema).traduire();
}
