/*
 * Reads the text of SQLite statements with a small tokenizer and builds two things on it: a form
 * whose literals are replaced by "?" with their values listed apart, and a map from each "?" of a
 * plain INSERT or UPDATE to the column it writes. That map, joined to the columns' types, lets the
 * value checks tell whether bound values would pass the column rules untouched. Both readers give
 * an empty result when they meet a form they don't know, and the checks answer false, so doubt
 * leads to the caller's slower or fuller path. Finished statements go back to a bounded store
 * keyed by their text, where taking one out hands over its ownership.
 */
#include "platform/jet/JetInstructions.h"
#include "platform/DateJour.h"
#include <QtCore/QDate>
#include <QtCore/QDateTime>
#include <QtCore/QVariant>
#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>
#include <sqlite3.h>

namespace {

// ---------------------------------------------------------------------------------------------
// Tokens of an SQLite statement
// ---------------------------------------------------------------------------------------------
enum class TGenreJetonSql { Fin, Blanc, Mot, Nom, Texte, Nombre, Blob, Parametre, Autre, Illisible };

// A half-open range of bytes, debut included and fin excluded. It holds no text, so a token means
// something only with the same statement it was read from.
struct TJetonSql {
    TGenreJetonSql genre;
    qsizetype debut, fin;
};

bool CaractereDeNom(char c) {
    // Plain char may be signed, and without the cast the bytes of a UTF-8 letter would be negative
    // and fail the test for 0x80 and above, which keeps accented names whole.
    const auto u = static_cast<unsigned char>(c);
    return (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || (u >= '0' && u <= '9') || u == '_' ||
           u == '$' || u >= 0x80;
}

bool Chiffre(char c) {
    return c >= '0' && c <= '9';
}

// The end of a quoted text or name that begins at i (its closing quote doubled inside it); -1 when
// it is not closed.
qsizetype FinGuillemets(const QByteArray& sql, qsizetype i, char fermant) {
    for (qsizetype j = i + 1; j < sql.size(); ++j) {
        if (sql[j] != fermant)
            continue;
        // Square brackets have no doubled form, so the first "]" closes the name. For the other
        // marks a pair is skipped: in 'it''s', which begins at 0, the quotes at 3 and 4 are passed
        // over and the one at 6 closes, giving 7.
        if (fermant != ']' && j + 1 < sql.size() && sql[j + 1] == fermant) {
            ++j;
            continue;
        }
        return j + 1;
    }
    return -1;
}

// The token that begins at i, as SQLite reads it; a comment is Illisible (no statement the store
// writes holds one).
TJetonSql LireJeton(const QByteArray& sql, qsizetype i) {
    using G = TGenreJetonSql;
    const qsizetype n = sql.size();
    if (i >= n)
        return {G::Fin, i, i};
    const char c = sql[i];
    const char suivant = i + 1 < n ? sql[i + 1] : '\0';
    auto guillemets = [&](G genre, qsizetype debutGuillemet, char fermant) -> TJetonSql {
        // An unclosed quote makes everything to the end of the statement Illisible, so a caller
        // can't go on reading inside a text.
        const qsizetype fin = FinGuillemets(sql, debutGuillemet, fermant);
        return fin < 0 ? TJetonSql{G::Illisible, i, n} : TJetonSql{genre, i, fin};
    };
    if (c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f') {
        qsizetype j = i + 1;
        while (j < n &&
               (sql[j] == ' ' || sql[j] == '\t' || sql[j] == '\n' || sql[j] == '\r' || sql[j] == '\f'))
            ++j;
        return {G::Blanc, i, j};
    }
    if (c == '\'')
        return guillemets(G::Texte, i, '\'');
    if (c == '"' || c == '`' || c == '[')
        return guillemets(G::Nom, i, c == '[' ? ']' : c);
    if ((c == '-' && suivant == '-') || (c == '/' && suivant == '*'))
        return {G::Illisible, i, n};
    // A sign is never part of the number: -5 gives an Autre token, then a Nombre. A point alone is
    // Autre too, but .5 is a number.
    if (Chiffre(c) || (c == '.' && Chiffre(suivant))) {
        qsizetype j = i;
        if (c == '0' && (suivant == 'x' || suivant == 'X')) {
            for (j += 2; j < n && CaractereDeNom(sql[j]); ++j) {
            }
            return {G::Nombre, i, j};
        }
        while (j < n && Chiffre(sql[j]))
            ++j;
        if (j < n && sql[j] == '.')
            for (++j; j < n && Chiffre(sql[j]); ++j) {
            }
        // The exponent is taken only when a digit follows it. 2.5e-3 is read whole, while in 1e+
        // the position stays on the e and the test below makes the token Illisible.
        if (j < n && (sql[j] == 'e' || sql[j] == 'E')) {
            qsizetype k = j + 1;
            if (k < n && (sql[k] == '+' || sql[k] == '-'))
                ++k;
            if (k < n && Chiffre(sql[k]))
                for (j = k; j < n && Chiffre(sql[j]); ++j) {
                }
        }
        if (j < n && CaractereDeNom(sql[j]))
            return {G::Illisible, i, n}; // no number SQLite reads
        return {G::Nombre, i, j};
    }
    // Tested before names because "$" is also a name character: $a is a parameter, while a$b stays
    // one word. A bare "?" has a length of 1, which is how AnalyserCibles tells it from ?2 or
    // :nom.
    if (c == '?' || c == ':' || c == '@' || c == '$') {
        qsizetype j = i + 1;
        while (j < n && CaractereDeNom(sql[j]))
            ++j;
        return {G::Parametre, i, j};
    }
    if (CaractereDeNom(c)) {
        qsizetype j = i + 1;
        while (j < n && CaractereDeNom(sql[j]))
            ++j;
        // A blob literal is an x directly followed by a quote. The search for the end starts at
        // the quote, but the token still begins at the x.
        if (j == i + 1 && (c == 'x' || c == 'X') && j < n && sql[j] == '\'')
            return guillemets(G::Blob, j, '\'');
        return {G::Mot, i, j};
    }
    // Operators come out one byte at a time, so <= gives two tokens. That is enough here, since
    // callers look only for single characters.
    return {G::Autre, i, i + 1};
}

bool EstMot(const QByteArray& sql, const TJetonSql& j, const char* mot) {
    // The length is compared first, so a longer word that merely begins like the keyword doesn't
    // match. Quoted names never match, as their kind is Nom: "LIMIT" in double quotes is a column,
    // not the clause.
    const auto longueur = qsizetype(std::strlen(mot));
    return j.genre == TGenreJetonSql::Mot && j.fin - j.debut == longueur &&
           qstrnicmp(sql.constData() + j.debut, mot, uint(longueur)) == 0;
}

bool EstCaractere(const QByteArray& sql, const TJetonSql& j, char c) {
    return j.genre == TGenreJetonSql::Autre && sql[j.debut] == c;
}

// The name a Mot or Nom token gives.
QString NomDuJeton(const QByteArray& sql, const TJetonSql& j) {
    if (j.genre == TGenreJetonSql::Mot)
        return QString::fromUtf8(sql.constData() + j.debut, j.fin - j.debut);
    const char ouvrant = sql[j.debut];
    // Drops the opening and closing marks. Doubled marks are then reduced for " and ` only, in
    // step with FinGuillemets, which knows no doubling inside brackets.
    QByteArray nom = sql.mid(j.debut + 1, j.fin - j.debut - 2);
    if (ouvrant == '"')
        nom.replace("\"\"", "\"");
    else if (ouvrant == '`')
        nom.replace("``", "`");
    return QString::fromUtf8(nom);
}

// The tokens of a statement but blanks, in order.
class TLecteurSql {
public:
    explicit TLecteurSql(const QByteArray& sql) : sql_(sql) {}
    // At the end of the statement it keeps returning Fin without moving, so reading past the last
    // token is harmless.
    TJetonSql suivant() {
        TJetonSql j = LireJeton(sql_, position_);
        while (j.genre == TGenreJetonSql::Blanc)
            j = LireJeton(sql_, j.fin);
        position_ = j.fin;
        return j;
    }
    // Looks at the next token without consuming it, for the cases where that token may belong to
    // the caller.
    TJetonSql voir() const {
        TJetonSql j = LireJeton(sql_, position_);
        while (j.genre == TGenreJetonSql::Blanc)
            j = LireJeton(sql_, j.fin);
        return j;
    }

private:
    // A reference, not a copy: the statement must outlive the reader and stay unchanged while it
    // is read.
    const QByteArray& sql_;
    qsizetype position_ = 0;
};

// Characters of a UTF-8 text, as SQLite's length() counts them.
qsizetype CaracteresUtf8(const QByteArray& texte) {
    // Counts the bytes that aren't UTF-8 continuation bytes (10xxxxxx): "é" is C3 A9, two bytes
    // but one character.
    qsizetype n = 0;
    for (const char c : texte)
        n += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
    return n;
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Values
// ---------------------------------------------------------------------------------------------
TLitteralSqlite ValeurLiee(const QVariant& v) {
    TLitteralSqlite r;
    // The value as constructed stands for Null, as it does in ValeurDefaut.
    if (v.isNull())
        return r;
    switch (v.typeId()) {
    case QMetaType::Bool:
        r.genre = TLitteralSqlite::Entier;
        // True is written as -1, the value Jet uses for Yes and the only one besides 0 that
        // ValeurSansRegle accepts in a Yes/No column.
        r.entier = v.toBool() ? -1 : 0;
        break;
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Long:
    case QMetaType::Short:
        r.genre = TLitteralSqlite::Entier;
        r.entier = v.toLongLong();
        break;
    case QMetaType::Double:
    case QMetaType::Float:
        r.genre = TLitteralSqlite::Reel;
        r.reel = v.toDouble();
        break;
    case QMetaType::QByteArray:
        r.genre = TLitteralSqlite::Blob;
        r.texte = v.toByteArray();
        break;
    case QMetaType::QDate:
        r.genre = TLitteralSqlite::Reel;
        // Dates are bound as day numbers in a real, never as text, since a text in a date column
        // would be refused by ValeurSansRegle.
        r.reel = DateEnJour(v.toDate());
        break;
    case QMetaType::QDateTime:
        r.genre = TLitteralSqlite::Reel;
        r.reel = DateHeureEnJour(v.toDateTime());
        break;
    default:
        r.genre = TLitteralSqlite::Texte;
        r.texte = v.toString().toUtf8();
    }
    return r;
}

int LierValeur(sqlite3_stmt* s, int indice, const TLitteralSqlite& v, bool copier) {
    // Without a copy SQLite keeps the pointer itself, so v.texte must stay alive and unchanged
    // until the parameter is bound again or cleared, or the statement is finalized. Indexes start
    // at 1, as in SQLite.
    const auto destructeur = copier ? SQLITE_TRANSIENT : SQLITE_STATIC;
    switch (v.genre) {
    case TLitteralSqlite::Nul:
        return sqlite3_bind_null(s, indice);
    case TLitteralSqlite::Entier:
        return sqlite3_bind_int64(s, indice, v.entier);
    case TLitteralSqlite::Reel:
        return sqlite3_bind_double(s, indice, v.reel);
    case TLitteralSqlite::Texte:
        return sqlite3_bind_text(s, indice, v.texte.constData(), int(v.texte.size()), destructeur);
    case TLitteralSqlite::Blob:
        return sqlite3_bind_blob(s, indice, v.texte.constData(), int(v.texte.size()), destructeur);
    }
    return SQLITE_MISUSE;
}

TInstructionParametree ParametrerLitteraux(const QByteArray& sql, int maxParametres) {
    using G = TGenreJetonSql;
    // Two statements that differ only by their literals end up with the same text. For example,
    // WHERE a = 5 AND b = 'x' ORDER BY 2 becomes WHERE a = ? AND b = ? ORDER BY 2 with the values
    // 5 and x, in the order of the marks.
    TInstructionParametree r;
    QByteArray sortie;
    sortie.reserve(sql.size());
    TJetonSql precedent{G::Fin, 0, 0}; // the last token but blanks
    int profondeur = 0;
    // From ORDER BY, GROUP BY, LIMIT or OFFSET to the end of their parenthesis level, numbers keep
    // their place: a column's rank, or a bound the statement's plan is made for.
    int profondeurGardee = INT_MAX;
    // Reads with LireJeton rather than TLecteurSql because blanks must be copied to the output
    // too.
    for (qsizetype i = 0;;) {
        const TJetonSql j = LireJeton(sql, i);
        if (j.genre == G::Fin)
            break;
        const char* debut = sql.constData() + j.debut;
        const qsizetype longueur = j.fin - j.debut;
        bool parametre = false;
        switch (j.genre) {
        case G::Illisible:
        case G::Parametre:
            // A statement that already has parameters is left alone: new marks placed among them
            // would shift the numbering its caller binds by.
            return {};
        case G::Texte:
            if (!EstMot(sql, precedent, "AS")) { // after AS, a name written as a text
                TLitteralSqlite v;
                v.genre = TLitteralSqlite::Texte;
                // Texts are replaced at any place, ORDER BY included; only numbers are held back
                // there. The outer quotes are dropped and doubled ones reduced, as the bound value
                // needs no escaping.
                v.texte = QByteArray(debut + 1, longueur - 2).replace("''", "'");
                r.valeurs.append(std::move(v));
                parametre = true;
            }
            break;
        case G::Nombre: {
            // Hexadecimal numbers are turned away before the test for a real, which would
            // otherwise take 0x1E for one because of its E.
            if (profondeur >= profondeurGardee || (longueur > 1 && (debut[1] == 'x' || debut[1] == 'X')))
                break;
            const QByteArray texte(debut, longueur);
            TLitteralSqlite v;
            // A point or an exponent makes the literal a real even when its value is whole, as in
            // 2.0 or 1e3. Its spelling travels in texte.
            if (texte.contains('.') || texte.contains('e') || texte.contains('E')) {
                v.genre = TLitteralSqlite::Reel;
                v.texte = texte;
            } else {
                bool ok = false;
                v.genre = TLitteralSqlite::Entier;
                // The digits are read without their sign, so -5 becomes -? with the value 5, the
                // form AnalyserCibles records as Opposee.
                v.entier = texte.toLongLong(&ok);
                if (!ok)
                    break; // beyond 64 bits SQLite reads it as a real: as written
            }
            r.valeurs.append(std::move(v));
            parametre = true;
            break;
        }
        case G::Mot:
            if ((EstMot(sql, j, "BY") &&
                 (EstMot(sql, precedent, "ORDER") || EstMot(sql, precedent, "GROUP"))) ||
                EstMot(sql, j, "LIMIT") || EstMot(sql, j, "OFFSET"))
                profondeurGardee = std::min(profondeurGardee, profondeur);
            break;
        case G::Autre:
            if (*debut == '(') {
                ++profondeur;
            } else if (*debut == ')' && --profondeur < profondeurGardee) {
                profondeurGardee = INT_MAX;
            }
            break;
        default:
            break;
        }
        if (parametre)
            sortie.append('?');
        else
            sortie.append(debut, longueur);
        // Blanks are skipped so that ORDER and BY, or AS and its text, are recognized whatever
        // space separates them.
        if (j.genre != G::Blanc)
            precedent = j;
        i = j.fin;
    }
    // An empty result means the statement has to be used as written: nothing was replaced, or
    // there are more values than the caller allows.
    if (r.valeurs.isEmpty() || r.valeurs.size() > maxParametres)
        return {};
    r.sql = std::move(sortie);
    return r;
}

// ---------------------------------------------------------------------------------------------
// Where the values go
// ---------------------------------------------------------------------------------------------
TCiblesEcriture AnalyserCibles(const QByteArray& sql) {
    using G = TGenreJetonSql;
    // Follows a narrow grammar and gives up with an empty, invalid result at the first token
    // outside it. The targets are added in the order of the "?" marks, so target i describes bound
    // value i; ValeursSansRegle relies on this.
    TCiblesEcriture r;
    TLecteurSql l(sql);
    const auto nom = [&](const TJetonSql& j, QString& n) {
        if (j.genre != G::Mot && j.genre != G::Nom)
            return false;
        n = NomDuJeton(sql, j);
        return true;
    };
    const auto fin = [&](const TJetonSql& j) { return j.genre == G::Fin || EstCaractere(sql, j, ';'); };
    // One value of column `colonne`: "?" (its collation after it), "- ?", NULL,
    // jet_dateserial(?, ?, ?), jet_now() or jet_date().
    const auto valeur = [&](int colonne) {
        TJetonSql j = l.suivant();
        const auto parametreSeul = [&](const TJetonSql& p) {
            return p.genre == G::Parametre && p.fin - p.debut == 1 && sql[p.debut] == '?';
        };
        if (EstMot(sql, j, "NULL")) {
            // A written NULL has no parameter, so it is noted by column and adds no target, which
            // keeps targets and bound values in step.
            r.colonnesNul[colonne] = true;
            return true;
        }
        if (parametreSeul(j)) {
            r.cibles.append({colonne, TCiblesEcriture::Valeur});
            // Only peeked at, because without a COLLATE the next token is the comma or parenthesis
            // that the caller must still read.
            if (EstMot(sql, l.voir(), "COLLATE")) {
                l.suivant();
                return l.suivant().genre == G::Mot;
            }
            return true;
        }
        if (EstCaractere(sql, j, '-')) {
            if (!parametreSeul(l.suivant()))
                return false;
            r.cibles.append({colonne, TCiblesEcriture::Opposee});
            return true;
        }
        if (EstMot(sql, j, "jet_now") || EstMot(sql, j, "jet_date")) {
            r.colonnesDuJour[colonne] = true;
            return EstCaractere(sql, l.suivant(), '(') && EstCaractere(sql, l.suivant(), ')');
        }
        if (EstMot(sql, j, "jet_dateserial") && EstCaractere(sql, l.suivant(), '(')) {
            // One column receives three targets, always year, month, then day. ValeursSansRegle
            // needs the month before it judges the day.
            for (const TCiblesEcriture::Forme f :
                 {TCiblesEcriture::Annee, TCiblesEcriture::Mois, TCiblesEcriture::Jour}) {
                if (!parametreSeul(l.suivant()))
                    return false;
                r.cibles.append({colonne, f});
                if (!EstCaractere(sql, l.suivant(), f == TCiblesEcriture::Jour ? ')' : ','))
                    return false;
            }
            return true;
        }
        return false;
    };
    TJetonSql j = l.suivant();
    if (EstMot(sql, j, "INSERT")) {
        r.insertion = true;
        if (!EstMot(sql, l.suivant(), "INTO") || !nom(l.suivant(), r.table) ||
            !EstCaractere(sql, l.suivant(), '('))
            return {};
        do {
            QString c;
            if (!nom(l.suivant(), c))
                return {};
            r.colonnes << c;
            j = l.suivant();
        } while (EstCaractere(sql, j, ','));
        if (!EstCaractere(sql, j, ')') || !EstMot(sql, l.suivant(), "VALUES") ||
            !EstCaractere(sql, l.suivant(), '('))
            return {};
        // Sized once the column list is complete, since each value sets its flag by column index.
        r.colonnesNul = QList<bool>(r.colonnes.size(), false);
        r.colonnesDuJour = r.colonnesNul;
        for (int c = 0; c < r.colonnes.size(); ++c) {
            if (!valeur(c))
                return {};
            // Requires exactly as many values as columns: with two columns, a comma after the
            // first and a parenthesis after the second. A second row of values or any clause after
            // the parenthesis is refused by the test for the end.
            if (!EstCaractere(sql, l.suivant(), c + 1 < r.colonnes.size() ? ',' : ')'))
                return {};
        }
        if (!fin(l.suivant()))
            return {};
    } else if (EstMot(sql, j, "UPDATE")) {
        if (!nom(l.suivant(), r.table) || !EstMot(sql, l.suivant(), "SET"))
            return {};
        do {
            QString c;
            if (!nom(l.suivant(), c))
                return {};
            j = l.suivant();
            // Accepts t.c only when t is the table being updated, whatever its case; the name
            // after the point then replaces the first one read.
            if (EstCaractere(sql, j, '.')) { // the table before the column
                if (c.compare(r.table, Qt::CaseInsensitive) != 0 || !nom(l.suivant(), c))
                    return {};
                j = l.suivant();
            }
            if (!EstCaractere(sql, j, '='))
                return {};
            // The three lists grow together before the value is read, because the flags are set at
            // the index of this last column.
            r.colonnes << c;
            r.colonnesNul << false;
            r.colonnesDuJour << false;
            if (!valeur(int(r.colonnes.size()) - 1))
                return {};
            j = l.suivant();
        } while (EstCaractere(sql, j, ','));
        if (EstMot(sql, j, "WHERE")) {
            // Its parameters are the condition's (no value written), but numbered or named ones,
            // whose order is not the text's.
            for (j = l.suivant(); !fin(j); j = l.suivant()) {
                if (j.genre == G::Illisible || (j.genre == G::Parametre && j.fin - j.debut != 1))
                    return {};
                // Condition parameters get column -1 so that the number of targets still equals
                // the number of bound values.
                if (j.genre == G::Parametre)
                    r.cibles.append({-1, TCiblesEcriture::Valeur});
            }
        } else if (!fin(j)) {
            return {};
        }
    } else {
        return {};
    }
    r.valide = true;
    return r;
}

bool ValeurDefaut(const QString& defaut, TLitteralSqlite& v) {
    const QString d = defaut.trimmed();
    // The value counts only when the result is true. An empty default and NULL both give Null; an
    // expression that is no plain literal gives false.
    v = TLitteralSqlite();
    if (d.isEmpty() || d.compare(QLatin1String("NULL"), Qt::CaseInsensitive) == 0)
        return true;
    if (d.size() >= 2 && d.startsWith(u'\'') && d.endsWith(u'\'')) {
        const QString texte = d.mid(1, d.size() - 2);
        // A lone quote inside means this isn't one literal: 'a' || 'b' also starts and ends with a
        // quote but is refused. 'it''s' passes and gives it's.
        if (texte.contains(u'\'') && !texte.contains(QLatin1String("''")))
            return false;
        v.genre = TLitteralSqlite::Texte;
        v.texte = QString(texte).replace(QLatin1String("''"), QLatin1String("'")).toUtf8();
        return true;
    }
    bool ok = false;
    // Whole numbers are tried before reals, so 5 stays an integer and 5.0 becomes a real.
    v.entier = d.toLongLong(&ok);
    if (ok) {
        v.genre = TLitteralSqlite::Entier;
        return true;
    }
    v.reel = d.toDouble(&ok);
    v.genre = TLitteralSqlite::Reel;
    return ok;
}

namespace {

// Whether a whole number is inside the bounds, compared exactly (a bound past a 64-bit integer
// holds every one on its side).
bool EntierDansBornes(qint64 v, const TReglesTypeJet::TBornes& b) {
    // 2 to the power 63 is exact as a double, while the largest 64-bit integer is not. Bounds
    // outside this range are settled first, as converting them to qint64 would be undefined.
    constexpr double deux63 = 9223372036854775808.0;
    const auto auDessus = [&](double borne) { // v above the bound (at it when it is excluded)
        if (borne >= deux63)
            return false;
        if (borne < -deux63)
            return true;
        // The bound is rounded to an integer rather than v turned into a double, which would lose
        // digits past 2 to the power 53. With a bound of 10.5 the floor is 10: 11 is above, 10 is
        // not. An excluded bound of 10 also rejects 10, but an excluded 10.5 doesn't.
        const double f = std::floor(borne);
        const auto e = qint64(f);
        return v > e || (b.exclues && f == borne && v == e);
    };
    const auto auDessous = [&](double borne) {
        if (borne < -deux63)
            return false;
        if (borne >= deux63)
            return true;
        // The mirror case: a lower bound of 0.5 rounds up to 1, so 0 is below it and 1 is inside.
        const double c = std::ceil(borne);
        const auto e = qint64(c);
        return v < e || (b.exclues && c == borne && v == e);
    };
    return !auDessous(b.min) && !auDessus(b.max);
}

bool ReelDansBornes(double x, const TReglesTypeJet::TBornes& b) {
    return b.exclues ? x > b.min && x < b.max : x >= b.min && x <= b.max;
}

} // namespace

// What the rules of the store's columns act on, as each type's description (ReglesTypeJet) says:
// a text longer than its column or empty where a zero length is refused; in a number column a
// text, a fraction where whole numbers are kept and a number out of the type's range; in a date
// column a text and a day outside the dates held; in a Yes/No column anything but -1, 0 and Null.
// What is let through here is what none of them refuses or changes (a real needs a text column of
// 25 characters to be kept as a text).
bool ValeurSansRegle(const TColonneJet& c, const TLitteralSqlite& v) {
    using L = TLitteralSqlite;
    using G = TReglesTypeJet::Genre;
    if (v.genre == L::Nul)
        return true;
    const TReglesTypeJet& r = ReglesTypeJet(c.type);
    switch (r.genre) {
    case G::Texte: {
        qsizetype longueur = 0;
        if (v.genre == L::Texte)
            longueur = CaracteresUtf8(v.texte);
        else if (v.genre == L::Entier)
            longueur = QByteArray::number(v.entier).size();
        else if (v.genre == L::Reel && std::isfinite(v.reel))
            longueur = 25;
        else
            return false;
        if (longueur == 0 && !c.videAutorise)
            return false;
        // Compares characters, not bytes. Memo columns have no length limit, but the test on empty
        // values above still applies to them.
        return c.type == TTypeJet::Memo || longueur <= c.taille;
    }
    case G::Nombre:
    case G::Date:
        if (v.genre == L::Entier)
            return !r.borne || EntierDansBornes(v.entier, r.entiers);
        // a real into a whole-number column is rounded by its rule
        return v.genre == L::Reel && !r.entier && std::isfinite(v.reel) &&
               (!r.borne || ReelDansBornes(v.reel, r.reels));
    case G::OuiNon:
        return v.genre == L::Entier && (v.entier == -1 || v.entier == 0);
    case G::Autre:
        break;
    }
    return false;
}

bool ValeursSansRegle(const TReglesDifferees& d, const QList<TLitteralSqlite>& valeurs) {
    // Values and targets are paired by index, so a different count makes the pairing meaningless.
    if (valeurs.size() != d.cibles.size())
        return false;
    int annee = 0, mois = 0;
    for (qsizetype i = 0; i < d.cibles.size(); ++i) {
        const TCiblesEcriture::TCible& cible = d.cibles[i];
        if (cible.colonne < 0)
            continue;
        const TLitteralSqlite& v = valeurs[i];
        const TColonneJet& colonne = d.colonnes[cible.colonne];
        switch (cible.forme) {
        case TCiblesEcriture::Valeur:
            if (!ValeurSansRegle(colonne, v))
                return false;
            break;
        case TCiblesEcriture::Opposee: {
            TLitteralSqlite oppose = v;
            // The smallest 64-bit integer has no opposite in 64 bits; it fails both this test and
            // the one for reals, and so ends in the refusal below.
            if (v.genre == TLitteralSqlite::Entier && v.entier != LLONG_MIN)
                oppose.entier = -v.entier;
            else if (v.genre == TLitteralSqlite::Reel)
                oppose.reel = -v.reel;
            else if (v.genre != TLitteralSqlite::Nul)
                return false;
            if (!ValeurSansRegle(colonne, oppose))
                return false;
            break;
        }
        // A date of DATESERIAL: whole numbers of a year (0-99 read in Jet's window) and a month
        // that keep the day, whatever its roll-over, among the dates held.
        case TCiblesEcriture::Annee:
        case TCiblesEcriture::Mois:
        case TCiblesEcriture::Jour: {
            if (colonne.type != TTypeJet::DateHeure) {
                // a day number written into another column, as a real would be
                TLitteralSqlite jour;
                jour.genre = TLitteralSqlite::Reel;
                if (!ValeurSansRegle(colonne, jour))
                    return false;
                break;
            }
            if (v.genre != TLitteralSqlite::Entier)
                return false;
            const qint64 n = v.entier;
            if (cible.forme == TCiblesEcriture::Annee) {
                // With the month held to 1-12 and the day to 1-31, a roll-over reaches at most the
                // next month: 31 April is 1 May. Such a date never leaves its year.
                if (!((n >= 0 && n <= 99) || (n >= 101 && n <= 9998)))
                    return false;
                annee = int(n);
            } else if (cible.forme == TCiblesEcriture::Mois) {
                if (n < 1 || n > 12)
                    return false;
                mois = int(n);
            } else if (n < 1 || n > 31 || annee < 0 || mois < 1) {
                return false;
            }
            break;
        }
        }
    }
    return true;
}

// ---------------------------------------------------------------------------------------------
// The kept statements
// ---------------------------------------------------------------------------------------------
TInstructionGardee TInstructionsPreparees::prendre(const QByteArray& sql) {
    const auto it = index_.find(sql);
    if (it == index_.end())
        return {};
    // Moved out before the erasures, which destroy the list node and then the index entry pointing
    // to it. While it is out the statement belongs to the caller, so a nested use of the same text
    // finds nothing here and never shares a running cursor.
    TInstructionGardee i = std::move((*it)->second);
    ordre_.erase(*it);
    index_.erase(it);
    return i;
}

void TInstructionsPreparees::rendre(const QByteArray& sql, TInstructionGardee i) noexcept {
    if (!i.s)
        return;
    // Reset ends the run but keeps the bindings. Clearing them drops the pointers LierValeur may
    // have bound without a copy, which could outlive their buffers while the statement waits here.
    sqlite3_reset(i.s);
    sqlite3_clear_bindings(i.s);
    // The text can already be present when two statements for it were in use at once: the first
    // one returned is kept, the second finalized.
    if (capacite_ <= 0 || index_.contains(sql)) {
        sqlite3_finalize(i.s);
        return;
    }
    ordre_.emplace_front(sql, std::move(i));
    // The index holds list iterators, which stay valid as other nodes come and go.
    index_.insert(sql, ordre_.begin());
    // The front is the latest returned, so the back goes first: with a capacity of 2, returning A,
    // B, then C finalizes A. The index entry is removed while the node holding its key still
    // exists.
    while (int(index_.size()) > capacite_) {
        index_.remove(ordre_.back().first);
        sqlite3_finalize(ordre_.back().second.s);
        ordre_.pop_back();
    }
}

// Must run before the connection closes, since sqlite3_close refuses while statements remain. It
// reaches only those stored here, not the ones still taken out by prendre.
void TInstructionsPreparees::vider() noexcept {
    for (const auto& [sql, i] : ordre_)
        sqlite3_finalize(i.s);
    ordre_.clear();
    index_.clear();
}
