/*
 * Translates one Jet SQL statement into SQL for SQLite, calling jet_ functions where the two
 * dialects differ in meaning. The text is cut into tokens, a PARAMETERS declaration is taken out,
 * and construire builds a tree of items, running a fixed series of passes on each parenthesis
 * level as it closes. A part rewritten into a call becomes a Brut item holding finished SQL, which
 * later passes treat as one operand. traduire then finds the kind of statement, adapts SELECT
 * columns, INSERT values and joined UPDATE or DELETE, and emits the tree. Column types come from
 * the schema.
 */
#include "platform/jet/JetTraducteur.h"
#include "platform/jet/JetComparaisons.h"
#include "platform/jet/JetDates.h"
#include "platform/jet/JetDdl.h"
#include "platform/jet/JetErreur.h"
#include "platform/jet/JetJetons.h"
#include "platform/jet/JetSqlite.h"
#include <QtCore/QSet>

namespace {

using namespace jet;

// ---------------------------------------------------------------------------------------------
// The translator of one statement
// ---------------------------------------------------------------------------------------------
class Traducteur {
public:
    // The object keeps references and not copies, so the text and the schema must outlive it;
    // TraduireJet creates and uses it within one expression.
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

    const QString& jet_;
    const TSchemaJet& schema_;
    QStringList tablesCitees_; // upper-cased names of the schema's tables the statement names
    int profondeur_ = 0;       // parenthesis levels being read
};

// Builds the list of items of one parenthesis level, calling itself for each inner one, with i
// moving forward through the shared token list. Inner levels are transformed when they close, so
// they are already translated when the outer one is worked on. The statement's own level comes
// last, once its table names have been collected in tablesCitees_. With racine set, a closing
// parenthesis is an error instead of an end.
QList<Item> Traducteur::construire(const QList<Jeton>& j, qsizetype& i, bool racine) {
    // Each parenthesis level is one recursion here and in every walk of the tree: past a fixed
    // depth the statement is refused rather than the stack exhausted.
    struct Niveau {
        // Undoes the increment on every way out, a thrown syntax error included. The pre-increment
        // yields profondeur_ itself, to which n is bound.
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
        // After these words a name before a parenthesis is a table with its list of columns, as in
        // INSERT INTO T (a, b). It must stay a plain item, or insertion would not find the table.
        const bool apresNomDeTable =
            !items.isEmpty() && (EstMot(items.last(), "INTO") || EstMot(items.last(), "TABLE") ||
                                 EstMot(items.last(), "REFERENCES"));
        if (t.type == TJeton::Mot && i + 1 < j.size() && j[i + 1].type == TJeton::Op &&
            j[i + 1].texte == u"(" && !MotsCles().contains(t.texte.toUpper()) && !apresNomDeTable) {
            Item a;
            a.genre = Item::Appel;
            a.nomAppelJet = t.texte.toUpper();
            a.nomOrigine = t.texte;
            // nomAppelJet, in upper case, is what later passes test; nomAppel is the name for
            // SQLite. IIF exists there under its own name, a function listed in FonctionsJet gets
            // the prefix, so a listed Mid gives jet_mid, and another name goes through as written.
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
            // Kept apart from the calls above, where keywords are turned away. Left([Nom], 3)
            // becomes jet_left, while in LEFT JOIN no parenthesis follows LEFT and it stays a
            // word.
            Item a;
            a.genre = Item::Appel;
            a.nomAppelJet = t.texte.toUpper();
            a.nomAppel = QStringLiteral("jet_") + a.nomAppelJet.toLower();
            i += 2;
            a.enfants = construire(j, i, false);
            items.append(a);
            continue;
        }
        // A dotted name becomes one item holding its parts in order. T.a has two; T.* ends with an
        // operator token, by which later code tells a star from a column.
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
        // Collected once each, in reading order, for typeReference to search when a column's
        // qualifier does not settle the table. Names followed by a dot were taken by the branch
        // above and are not recorded here.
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
    // Goes from left to right: in 2 ^ 3 ^ 2 the first pair becomes one item and i comes back to
    // the second ^, giving jet_puissance(jet_puissance(2, 3), 2), which is 64.
    for (qsizetype i = 1; i + 1 < items.size(); ++i) {
        if (!EstOp(items[i], "^"))
            continue;
        qsizetype droite = i + 1;
        // A sign right after ^ belongs to the exponent, as in 2 ^ -1. A sign before the left
        // operand is not taken, so for -2 ^ 2 the minus stays outside the call.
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
        // Records the type for typeExpression, which cannot look inside emitted text.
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
        // The left operand is the item before IN, or before NOT in NOT IN. The collation has to
        // follow it directly, ahead of the NOT.
        qsizetype g = i - 1;
        if (g > 0 && EstMot(items[g], "NOT"))
            --g;
        const Item& gauche = items[g];
        if (gauche.genre == Item::Appel || gauche.genre == Item::Groupe || gauche.genre == Item::Brut) {
            items.insert(g + 1, Brut(QStringLiteral("COLLATE ") + QLatin1String(jet::NomCollation)));
            // Steps onto the IN that the insertion moved one place to the right. Otherwise it
            // would be met again with the COLLATE item as its left operand, and the loop would not
            // end.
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
        // k goes one past the last item, so that the end of the level closes the last term as a
        // comma would.
        for (qsizetype k = debut; k <= items.size(); ++k) {
            const bool fin = k == items.size() || EstMot(items[k], "LIMIT") || EstMot(items[k], "UNION") ||
                             EstMot(items[k], "HAVING") || EstMot(items[k], "ORDER") || EstOp(items[k], ";");
            if (!fin && !EstOp(items[k], ","))
                continue;
            qsizetype dernier = k; // the term is [debut, dernier), before ASC/DESC
            if (dernier > debut && (EstMot(items[dernier - 1], "ASC") || EstMot(items[dernier - 1], "DESC")))
                --dernier;
            // A lone name or literal needs no COLLATE. By now a & b in ORDER BY a & b DESC is a
            // single jet_concat item, which is not simple, so the collation goes between it and
            // DESC.
            const bool simple =
                dernier - debut == 1 &&
                (items[debut].genre == Item::Qualifie ||
                 (items[debut].genre == Item::Simple && items[debut].jeton.type != TJeton::Op));
            if (dernier > debut && !simple) {
                items.insert(dernier, Brut(QStringLiteral("COLLATE ") + QLatin1String(jet::NomCollation)));
                // Follows the separator moved by the insertion; without it the next term would
                // begin on the comma.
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
        // TOP is read as the clause when a literal number follows it; a column named Top is left
        // alone.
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
            // Counts the selection without its ORDER BY, then rounds up: 25 per cent of 7 rows is
            // 1.75, the cast gives 1, the comparison adds 1, and the limit is 2.
            const QString corps = Emettre(items.mid(i, (ordre >= 0 ? ordre : finSelect) - i));
            nombre = QStringLiteral("(SELECT CAST(c AS INTEGER) + (c > CAST(c AS INTEGER)) FROM "
                                    "(SELECT COUNT(*) * %1 / 100.0 AS c FROM (%2)))")
                         .arg(n, corps);
        }
        QString limite = nombre;
        // (ranks are taken before DISTINCT merges rows: a DISTINCT selection keeps its first n)
        if (ordre >= 0 && from >= 0 && !distinct) {
            // The source runs from FROM to ORDER BY, filters included. With TOP 2 over the values
            // 10, 20, 20, 30 the ranks are 1, 2, 2, 4; three of them are at most 2, so the limit
            // is 3 and both rows at 20 come.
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

// Finds a column's type from its name. A qualifier that is a table of the schema settles it, even
// when the answer is Inconnu. With an alias or no qualifier, the cited tables are tried in the
// order read and the first that knows the column decides. Stars and names of more than two parts
// give Inconnu.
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

// Types an expression from the shape of its items, without computing anything. Groups are opened,
// a Brut answers with the type recorded when it was made, and Inconnu is the ordinary answer when
// the shape does not tell.
TTypeJet Traducteur::typeExpression(const QList<Item>& items) const {
    // Arithmetic with a "/" gives a real (a date with a date among its operands: its type is told by
    // the value).
    if (items.size() > 1) {
        bool division = false;
        // A comma, a comparison or a keyword among the items means more than plain arithmetic, so
        // no type is given: a / b > 2 is not a real.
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
        // Typed like their first argument, so MAX of a date column is a date. For a call without
        // arguments value(0) gives an empty list, and so Inconnu.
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
    // A text that TexteEnJour does not read as a date stays a text. The token is changed in place,
    // so no index moves in the loop below.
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
            // The column may be on either side: [D] > '05/03/2024' and '05/03/2024' < [D] are both
            // converted. The items looked at are those touching the operator.
            if (typeReference(items[i - 1]) == TTypeJet::DateHeure)
                convertir(items[i + 1]);
            else if (typeReference(items[i + 1]) == TTypeJet::DateHeure)
                convertir(items[i - 1]);
        } else if (EstMot(items[i], "BETWEEN") && typeReference(items[i - 1]) == TTypeJet::DateHeure) {
            // In BETWEEN x AND y, with BETWEEN at i, the bounds are at i + 1 and i + 3. Each is
            // converted by itself, so one may be a literal and the other an expression.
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
    // Opens parentheses, but leaves a call to typeExpression: SUM of a currency column counts as
    // an amount, COUNT of it does not.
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
    // Comparisons between SET and WHERE are passed over. With no WHERE, where stays at the end of
    // the level and everything after SET is taken as assignments.
    for (qsizetype k = 0; k < items.size(); ++k) {
        if (set < 0 && EstMot(items[k], "SET"))
            set = k;
        else if (set >= 0 && EstMot(items[k], "WHERE")) {
            where = k;
            break;
        }
    }
    // Goes from right to left, so rewriting a comparison shifts nothing that is still to be
    // visited.
    for (qsizetype i = items.size() - 2; i >= 1; --i) {
        if (!EstComparaison(items[i]) || (set >= 0 && i > set && i < where))
            continue;
        // Each side extends to the nearest comma, comparison or keyword. In WHERE A - B = 0.1 AND
        // C = 2, the sides of the first comparison are A - B and 0.1.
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
        // It takes both an arithmetic operator and an amount, on either side. A bare [Montant] =
        // 0.1 stays as written. In binary 0.3 - 0.2 gives 0.09999999999999998, which equals 0.1
        // once both sides are rounded to 4 decimals.
        if (gauche.isEmpty() || droite.isEmpty() || !(arithmetique(gauche) || arithmetique(droite)) ||
            !(contientMontant(gauche) || contientMontant(droite)))
            continue;
        const QString arrondi = QStringLiteral("jet_round(%1, 4)");
        items.remove(i + 1, d - i - 1);
        // The right side is replaced first: it lies further on, so the indexes of the left side
        // still hold.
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
    // In a - -b the first minus follows the operand a and is a subtraction; the second follows an
    // operator and is a sign. At the start of a level nothing stands before it, so it is a sign
    // too.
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
    // The same walk forwards. A + or - met before an operand here follows an operator, so it is a
    // sign. In 7 MOD 4 * 2 it passes 4, * and 2 and returns the index after them, giving
    // jet_mod(7, 4 * 2).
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
        // An operand is known as text when it is a literal, a text or memo column, or a call to
        // one of the functions listed. One such operand is enough; with none the + stays an
        // addition.
        auto texte = [&](const Item& it) {
            return EstChaine(it) || EstTexte(typeReference(it)) ||
                   (it.genre == Item::Appel &&
                    (it.nomAppelJet == u"LEFT" || it.nomAppelJet == u"RIGHT" || it.nomAppelJet == u"MID" ||
                     it.nomAppelJet == u"TRIM" || it.nomAppelJet == u"UCASE" || it.nomAppelJet == u"LCASE" ||
                     it.nomAppelJet == u"FORMAT" || it.nomAppelJet == u"CSTR"));
        };
        if (!texte(g) && !texte(d))
            continue;
        // g and d refer into items, so the call is built before anything is removed.
        const QString t = QStringLiteral("jet_plus(") + Emettre(g) + QStringLiteral(", ") + Emettre(d) + u')';
        items.remove(i - 1, 3);
        items.insert(i - 1, Brut(t));
        // Steps back so that the new item becomes the left operand of a following +. With two text
        // columns, Nom + ' ' + Prenom gives jet_plus(jet_plus(Nom, ' '), Prenom).
        --i;
    }
}

// Tells where an expression ends when a pass extends it sideways: at a comma, a semicolon, a
// comparison or a keyword. NULL, TRUE and FALSE are values and MOD is an operator within an
// expression, so none of them cuts it.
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
        // Begins with one empty part, so a leading & or two in a row leave a part empty, which is
        // reported below. A part may hold several items, since & binds looser than arithmetic: a +
        // 1 & b gives jet_concat(a + 1, b).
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
        // At each turn k is on a name, and a type of one word must follow it.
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
    // Takes the declaration away up to and including its semicolon, so the statement proper starts
    // at index 0.
    jetons.remove(0, k + 1);
    for (qsizetype i = 0; i < jetons.size(); ++i) {
        Jeton& j = jetons[i];
        if (j.type != TJeton::Nom && j.type != TJeton::Mot)
            continue;
        // A name before a dot or a parenthesis is a table or a function, and one after a dot is a
        // column, so T.p stays a column even when p is declared. Elsewhere the declared name wins
        // over a column of the same name.
        const bool suite = i + 1 < jetons.size() && jetons[i + 1].type == TJeton::Op &&
                           (jetons[i + 1].texte == u"." || jetons[i + 1].texte == u"(");
        const bool qualifie = i > 0 && jetons[i - 1].type == TJeton::Op && jetons[i - 1].texte == u".";
        if (suite || qualifie)
            continue;
        for (qsizetype n = 0; n < noms.size(); ++n)
            if (noms[n].compare(j.texte, Qt::CaseInsensitive) == 0) {
                // Numbered parameters let one value serve several places: a name used twice gives
                // the same ?1 twice.
                j = {TJeton::Param, QStringLiteral("?%1").arg(n + 1), 0};
                break;
            }
    }
}

// DELETE * / DELETE T.* ; a DELETE over a join deletes the target's rows by rowid.
void Traducteur::supprimer(QList<Item>& items) {
    if (items.size() < 2)
        return;
    // Without a join, dropping the star is enough and DELETE FROM T remains. With one, DELETE A.*
    // FROM A INNER JOIN B becomes DELETE FROM A WHERE rowid IN (SELECT A.rowid FROM A INNER JOIN
    // B), conditions included, since SQLite's DELETE takes a single table.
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
    // The search for JOIN stops at WHERE, so a join inside a subquery of the condition does not
    // count.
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
    // table is what DELETE FROM names, reference what the subquery selects the rowid from. They
    // differ when the target is given by its alias: for DELETE C.* with FROM Clients AS C they are
    // Clients and C.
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
                // The keyword test keeps JOIN C from being read as a table JOIN with the alias C.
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
    const QString sousRequete = QStringLiteral("SELECT ") + NomSqlite(reference) +
                                QStringLiteral(".rowid FROM ") + Emettre(items.mid(2));
    items = {Brut(QStringLiteral("DELETE FROM ") + NomSqlite(table) + QStringLiteral(" WHERE rowid IN (") +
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
    // Without a join between UPDATE and SET the statement is left as it is.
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
    // Reads a source, then any number of INNER JOIN source ON condition, calling itself for a join
    // in parentheses. Tables and conditions go into two flat lists in the order read, which loses
    // nothing: inner joins give the same rows whatever their nesting.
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
            // An alias is a plain item right after the table, with or without AS. The join words
            // and ON are ruled out, or the next clause would be swallowed as an alias.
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
    // A qualified column fixes the target and the others must agree with it, because one UPDATE
    // writes one table. The qualifier may be the table's name or its alias.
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
            // SQLite accepts no qualifier on the left of an assignment, so T.x becomes x; the
            // expressions on the right keep theirs.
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
    // Each condition gets its own parentheses, so that an OR inside one does not reach across the
    // AND that joins them.
    for (const auto& c : conditions)
        conds << u'(' + Emettre(c) + u')';
    if (where < items.size())
        conds << u'(' + Emettre(items.mid(where + 1)) + u')';
    // SQLite reads the target's alias only after AS ("T A" of Jet becomes "T AS A").
    const TableJointe& c = tables[cible];
    // A reference of 2 items is a table followed by its alias; one of 3 already has its AS and is
    // emitted as it stands.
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
    // Expects INSERT INTO T (columns) VALUES (values) as items 0 to 5. An INSERT with a SELECT,
    // without a column list or into a table that the schema lacks goes through unchanged.
    if (items.size() < 6 || !EstMot(items[1], "INTO"))
        return;
    const QString table = items[2].genre == Item::Simple ? items[2].jeton.texte.toUpper() : QString();
    if (!schema_.tables.contains(table) || items[3].genre != Item::Groupe || !EstMot(items[4], "VALUES") ||
        items[5].genre != Item::Groupe)
        return;
    const auto colonnes = SeparerVirgules(items[3].enfants);
    auto valeurs = SeparerVirgules(items[5].enfants);
    // Columns and values are paired by position, up to the end of the shorter list.
    for (qsizetype i = 0; i < colonnes.size() && i < valeurs.size(); ++i) {
        if (colonnes[i].size() != 1 || colonnes[i][0].genre != Item::Simple || valeurs[i].isEmpty())
            continue;
        const TTypeJet type = schema_.typeColonne(table, colonnes[i][0].jeton.texte.toUpper());
        if (type == TTypeJet::Compteur) {
            // Wraps the whole expression, so a computed value is rounded too, not just a literal.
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

TTraductionJet Traducteur::traduire() {
    TTraductionJet r;
    QList<Jeton> jetons = Decouper(jet_);
    // Done on the flat tokens, before the tree exists, so the parameters are already marked at
    // every depth.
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
    // Opens leading parentheses to find the verb, as in (SELECT a FROM T) UNION SELECT b FROM U.
    // The work on columns below needs SELECT itself as the first item, so such a statement gets no
    // typesSelection.
    const Item* tete = &items[0];
    while (tete->genre == Item::Groupe && !tete->enfants.isEmpty())
        tete = &tete->enfants[0];
    const QString mot = tete->genre == Item::Simple ? tete->jeton.texte.toUpper() : QString();
    if (mot == u"SELECT") {
        r.ordre = TOrdreJet::Select;
        if (EstMot(items[0], "SELECT")) {
            // value(d) returns a default item past the end, so a bare SELECT does not run off the
            // list. The pass top has already taken TOP n out, so the columns start right at d.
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
            // True for a two-part column standing alone between commas; one followed by its own AS
            // keeps the name it was given.
            auto colonneQualifiee = [&](qsizetype k) {
                return items[k].genre == Item::Qualifie && items[k].parties.size() == 2 &&
                       items[k].parties[1].type != TJeton::Op && (k == d || EstOp(items[k - 1], ",")) &&
                       (k + 1 == f || EstOp(items[k + 1], ","));
            };
            // Counted in one pass and named in the next: SELECT A.ID, B.ID, A.Nom gives 2 for ID
            // and 1 for NOM, so the first two come back as A.ID and B.ID and the third is left
            // alone.
            for (qsizetype k = d; k < f; ++k)
                if (colonneQualifiee(k))
                    ++noms[items[k].parties[1].texte.toUpper()];
            for (qsizetype k = d; k < f; ++k) {
                if (!colonneQualifiee(k) || noms.value(items[k].parties[1].texte.toUpper()) < 2)
                    continue;
                items.insert(k + 1, Brut(QStringLiteral("AS ") + NomSqlite(items[k].parties[0].texte + u'.' +
                                                                           items[k].parties[1].texte)));
                // f follows the insertion; otherwise the last column would no longer be seen as
                // standing just before FROM.
                ++f;
            }
            bool etoile = false;
            for (auto expr : SeparerVirgules(items.mid(d, f - d))) {
                // A written alias is cut off first, since AS and the name would make three items
                // of a single column and hide its type.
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
        // Like miseAJourJointe and supprimer, this works on the outermost list once every level is
        // translated, so the text it emits already holds the jet_ calls.
        insertion(items);
    } else if (mot == u"UPDATE") {
        r.ordre = TOrdreJet::Update;
        miseAJourJointe(items);
    } else if (mot == u"DELETE") {
        r.ordre = TOrdreJet::Delete;
        supprimer(items);
    } else if (TraduireStructureJet(mot, items, jet_, r)) {
        // A structure statement has had r filled by TraduireStructureJet, so the common Emettre
        // below is skipped.
        return r;
    } else {
        ErreurSyntaxe(QStringLiteral("Instruction SQL non valide ; 'DELETE', 'INSERT', 'PROCEDURE', "
                                     "'SELECT' ou 'UPDATE' attendu."),
                      jet_);
    }
    r.sql = Emettre(items).toUtf8();
    return r;
}

} // namespace

// One translator per statement: the cited tables and the depth belong to a single text and must
// not carry over to the next.
TTraductionJet TraduireJet(const QString& jet, const TSchemaJet& schema) {
    return Traducteur(jet, schema).traduire();
}
