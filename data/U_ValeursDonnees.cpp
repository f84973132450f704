/*
 * Binds values to the "?" marks of an SQL statement, for checking them first and then writing them
 * into its text. One scan finds the marks' places, and a second cuts the statement into pieces so
 * that each mark can be tied to a column name. VerifierValeursDonnees uses both to refuse values,
 * naming the column at fault, while RequeteAvecValeurs replaces the marks by whatever text its
 * caller's function gives, for which ValeurDonneeSQL supplies an engine's literals. Both scans
 * must skip quoted texts and bracketed names alike, since a mark is recognised in the pieces by
 * its place in the statement.
 */
#include "data/U_ValeursDonnees.h"
#include "data/U_ZuvDAL.h"
#include "data/U_ZuvDALException.h"
#include "data/U_ZuvDataBase.h"
#include "data/U_ZuvQuery.h"
#include "data/sql/U_OutilsTexteSQL.h"
#include "foundation/texte/U_UtilsDiversTexte.h"
#include "foundation/texte/U_ZuvType.h"
#include "platform/DateJour.h"
#include "platform/Monnaie.h"
#include <QtCore/QHash>
#include <algorithm>
#include <cmath>

using OutilsTexteSQL::EstCaractereNom;

// Jumps from each opening quote or bracket to its closing one, so that in "A = 'x?' AND [b?] = ?"
// only the last mark is reported. Places come out in ascending order, which RequeteAvecValeurs
// relies on when it copies the text between them.
std::vector<qsizetype> MarquesValeurs(const QString& requete) {
    std::vector<qsizetype> marques;
    for (qsizetype i = 0; i < requete.size(); ++i) {
        const QChar c = requete[i];
        if (c == u'\'' || c == u'"' || c == u'[') {
            const qsizetype fin = requete.indexOf(c == u'[' ? QChar(u']') : c, i + 1);
            // An unclosed quote or bracket swallows the rest of the text: the marks found before
            // it are kept and nothing after it counts.
            if (fin < 0)
                break;
            i = fin; // a doubled quote closes and opens again: the same
        } else if (c == u'?') {
            marques.push_back(i);
        }
    }
    return marques;
}

namespace {

// A piece of a statement, as far as finding a value's column needs: a name (brackets removed,
// the last part of a qualified one), a mark, or anything else (a sign, a number, a literal).
struct TPiece {
    enum { Nom, Marque, Autre } genre;
    QString texte; // a name upper case, a sign as written
    // Place of the piece's first character in the statement; for a mark it equals the place
    // MarquesValeurs gives, and ColonnesDesMarques matches the two on it.
    qsizetype position;
};

// Keeps no white space and gives a quoted text an empty texte, so its content can never pass for a
// keyword, a parenthesis or a column. "t.[Nom] = ?" becomes NOM, "=" and a mark: the point removes
// the T pushed before it.
std::vector<TPiece> Pieces(const QString& t) {
    std::vector<TPiece> r;
    for (qsizetype i = 0; i < t.size();) {
        const QChar c = t[i];
        if (c.isSpace()) {
            ++i;
        } else if (c == u'\'' || c == u'"' || c == u'[') {
            qsizetype fin = t.indexOf(c == u'[' ? QChar(u']') : c, i + 1);
            // Unclosed, the piece runs to the end of the text and the loop stops, in line with
            // MarquesValeurs, which reports no mark there either.
            if (fin < 0)
                fin = t.size();
            if (c == u'[')
                r.push_back({TPiece::Nom, t.mid(i + 1, fin - i - 1).toUpper(), i});
            else
                r.push_back({TPiece::Autre, QString(), i});
            i = fin + 1;
        } else if (c == u'?') {
            r.push_back({TPiece::Marque, QString(), i});
            ++i;
        } else if (c == u'.' && !r.empty() && r.back().genre == TPiece::Nom) {
            r.pop_back(); // a qualified name: its last part names the column
            ++i;
        } else if (EstCaractereNom(c)) {
            const qsizetype debut = i;
            while (i < t.size() && EstCaractereNom(t[i]))
                ++i;
            const QString mot = t.mid(debut, i - debut).toUpper();
            // A word that begins with a digit is a number, so "M + 2 * ?" still leads back to M
            // and not to 2.
            r.push_back({mot[0].isDigit() ? TPiece::Autre : TPiece::Nom, mot, debut});
        } else {
            r.push_back({TPiece::Autre, QString(c), i});
            ++i;
        }
    }
    return r;
}

// The marks of a statement given as many values; another count raises.
std::vector<qsizetype> MarquesComptees(const QString& requete, qsizetype valeurs) {
    std::vector<qsizetype> marques = MarquesValeurs(requete);
    if (qsizetype(marques.size()) != valeurs)
        throw TZuvDALException(QStringLiteral("Nombre de paramètres incorrect : %1 attendus, %2 donnés.")
                                   .arg(marques.size())
                                   .arg(valeurs));
    return marques;
}

// Compares exactly, so the word must already be upper case, as Pieces makes it. A keyword missing
// from this list would be taken for a column when ColonnesDesMarques walks back from a mark.
bool EstMotReserve(const QString& mot) {
    static const QStringList mots = {
        QStringLiteral("AND"),     QStringLiteral("OR"),      QStringLiteral("NOT"),
        QStringLiteral("SET"),     QStringLiteral("WHERE"),   QStringLiteral("LIKE"),
        QStringLiteral("IN"),      QStringLiteral("BETWEEN"), QStringLiteral("IS"),
        QStringLiteral("NULL"),    QStringLiteral("VALUES"),  QStringLiteral("SELECT"),
        QStringLiteral("FROM"),    QStringLiteral("THEN"),    QStringLiteral("ELSE"),
        QStringLiteral("WHEN"),    QStringLiteral("CASE"),    QStringLiteral("END"),
        QStringLiteral("ON"),      QStringLiteral("AS"),      QStringLiteral("BY"),
        QStringLiteral("HAVING"),  QStringLiteral("UPDATE"),  QStringLiteral("INTO"),
        QStringLiteral("INSERT"),  QStringLiteral("DELETE"),  QStringLiteral("TRUE"),
        QStringLiteral("FALSE"),   QStringLiteral("MOD"),     QStringLiteral("TOP"),
        QStringLiteral("DISTINCT")};
    return mots.contains(mot);
}

} // namespace

// Gives one entry per mark, in the order of marques. The marks of a VALUES list are resolved by
// position first; the others, including those of an INSERT fed by a SELECT, take the nearest
// usable name to their left.
QStringList ColonnesDesMarques(const QString& requete, const std::vector<qsizetype>& marques) {
    const std::vector<TPiece> pieces = Pieces(requete);
    QHash<qsizetype, QString> colonnes; // by the mark's place
    // INSERT INTO t (a, b) VALUES (?, ?): the value's place in its list gives the column.
    if (!pieces.empty() && pieces[0].texte == u"INSERT") {
        QStringList liste;
        size_t i = 0;
        while (i < pieces.size() && pieces[i].texte != u"(" && pieces[i].texte != u"VALUES")
            ++i;
        if (i < pieces.size() && pieces[i].texte == u"(") // else no list: every column in its order
            for (++i; i < pieces.size() && pieces[i].texte != u")"; ++i)
                if (pieces[i].genre == TPiece::Nom)
                    liste << pieces[i].texte;
        while (i < pieces.size() && pieces[i].texte != u"VALUES")
            ++i;
        // Only commas at depth 1 separate values. With columns (A, B), "VALUES (F(?, 2), ?)" gives
        // A to the first mark, as the comma inside F is at depth 2, and B to the second.
        int profondeur = 0, place = 0;
        for (; i < pieces.size(); ++i) {
            const TPiece& p = pieces[i];
            if (p.texte == u"(")
                ++profondeur;
            else if (p.texte == u")" && --profondeur == 0)
                break;
            else if (p.texte == u"," && profondeur == 1)
                ++place;
            else if (p.genre == TPiece::Marque)
                colonnes.insert(p.position, liste.value(place));
        }
    }
    QStringList r;
    for (const qsizetype m : marques) {
        if (const auto c = colonnes.constFind(m); c != colonnes.constEnd()) {
            r << *c;
            continue;
        }
        QString nom;
        auto p = std::find_if(pieces.begin(), pieces.end(), [m](const TPiece& x) { return x.position == m; });
        // In "D BETWEEN ? AND ?" the second mark passes over AND, the first mark and BETWEEN, and
        // ends on D like the first one.
        while (nom.isEmpty() && p != pieces.begin()) {
            --p;
            // A name directly followed by "(" is a function, as in "M = ROUND(?)", where the
            // search must go on to M.
            const bool fonction = std::next(p) != pieces.end() && std::next(p)->texte == u"(";
            if (p->genre == TPiece::Nom && !fonction && !EstMotReserve(p->texte))
                nom = p->texte;
        }
        r << nom;
    }
    return r;
}

bool JourDeValeur(const QVariant& valeur, double& jour) {
    switch (valeur.typeId()) {
    case QMetaType::QDate:
        jour = DateEnJour(valeur.toDate());
        return true;
    case QMetaType::QDateTime:
        jour = DateHeureEnJour(valeur.toDateTime());
        return true;
    case QMetaType::QTime:
        // Milliseconds since midnight over those of a day: 12:00 is 43200000 / 86400000 = 0.5.
        jour = valeur.toTime().isValid() ? valeur.toTime().msecsSinceStartOfDay() / 86400000.0 : 0.0;
        return true;
    default:
        return false;
    }
}

void VerifierValeursDonnees(const QString& requete, const QVariantList& parametres) {
    const std::vector<qsizetype> marques = MarquesComptees(requete, parametres.size());
    QStringList colonnes;
    QString table;
    // Column and table names are worked out at the first refused value only, so a statement whose
    // values all pass never pays for the analysis.
    const auto nommer = [&](qsizetype n) {
        if (colonnes.isEmpty()) {
            colonnes = ColonnesDesMarques(requete, marques);
            try {
                table = ExtraireNomTables(requete, nullptr).value(0);
            } catch (const std::exception&) { // a statement of no known kind: its engine says so
            }
        }
        return colonnes.value(n);
    };
    for (qsizetype n = 0; n < parametres.size(); ++n) {
        const QVariant& v = parametres[n];
        double jour = 0;
        if ((v.typeId() == QMetaType::Double || v.typeId() == QMetaType::Float) &&
            !std::isfinite(v.toDouble())) {
            const QString texte = FlottantEnTexte(v.toDouble());
            const QString colonne = nommer(n);
            throw TZuvDALException(
                colonne.isEmpty()
                    ? QStringLiteral("Valeur \"%1\" incorrecte : un nombre fini est attendu !").arg(texte)
                    : QStringLiteral("Valeur \"%1\" incorrecte pour le champ \"%2\" de la table \"%3\" : un "
                                     "nombre fini est attendu !")
                          .arg(texte, colonne, table));
        }
        if (JourDeValeur(v, jour) && !JourAdmis(jour)) {
            const QString colonne = nommer(n);
            VerifierDateAdmise(jour, colonne, colonne.isEmpty() ? QString() : table);
        }
    }
}

QString ValeurDonneeSQL(TZuvDAL& moteur, const QVariant& v) {
    // Tested before the types, because a null that carries a type would otherwise be converted: a
    // null double would be written as 0.
    if (v.isNull() || !v.isValid())
        return QStringLiteral("NULL");
    double jour = 0;
    if (JourDeValeur(v, jour)) {
        // As a date column's value is written (a time alone on 30/12/1899: every engine reads it
        // back as that time of day 0).
        const QDate d = JourEnDate(jour);
        // A day number that gives no valid calendar date is passed on with year, month and day all
        // 0.
        return moteur.ValeurDateHeure(jour, d.isValid() ? d.year() : 0, d.isValid() ? d.month() : 0,
                                      d.isValid() ? d.day() : 0);
    }
    switch (v.typeId()) {
    case QMetaType::Bool:
        return v.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
        return v.toString();
    case QMetaType::Double:
    case QMetaType::Float:
        return FlottantEnTexteSQLExact(v.toDouble());
    default:
        break;
    }
    // Monnaie is not one of Qt's built-in types, so it has no constant for the switch above and is
    // compared here, before the general conversion to text.
    if (v.metaType() == QMetaType::fromType<Monnaie>())
        return MontantEnTexteSQL(v.value<Monnaie>());
    QString texte = ConvertirVariantEnChaine(v);
    // Without the engine's escaping a backslash is MySQL's escape: doubled, it stays itself.
    if (!moteur.GestionCaractereEchappement && moteur.DialecteMySQL())
        texte.replace(u'\\', QStringLiteral("\\\\"));
    return LitteralTexteJet(texte);
}

// Builds a new text from left to right using places in the original statement, so a "?" or a quote
// inside an inserted value is never read as a mark.
QString RequeteAvecValeurs(const QString& requete, const QVariantList& parametres,
                           const std::function<QString(const QVariant&)>& litteral) {
    const std::vector<qsizetype> marques = MarquesComptees(requete, parametres.size());
    QString r;
    r.reserve(requete.size() + 16 * parametres.size());
    qsizetype depuis = 0;
    for (size_t n = 0; n < marques.size(); ++n) {
        r += QStringView(requete).mid(depuis, marques[n] - depuis);
        r += litteral(parametres[qsizetype(n)]);
        // Goes on just after the mark: in "ID = ?" the mark is at 5, so the text before it is
        // copied, the literal is added and copying resumes at 6.
        depuis = marques[n] + 1;
    }
    r += QStringView(requete).mid(depuis);
    return r;
}
