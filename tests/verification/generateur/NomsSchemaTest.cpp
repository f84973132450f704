// The generator's description of the firm's bases against the SQL of the library: every table a
// statement of the code reads or writes, and every column it names for a described table, is in
// the description (in the family of the base the statement is sent to, when the call names it),
// save the former layouts listed in NomsNonDecrits.inc. Statements are read with the names their
// ".arg" calls give them, through the macros they are built from, and the data layer's helpers
// that take a table and its columns as arguments count as statements.
#include "environment/donnees/U_RelationsComptaVantor.h"
#include "generateur/StructuresCabinet.h"

#include <QtCore/QDirIterator>
#include <QtCore/QFile>
#include <QtCore/QMap>
#include <QtCore/QRegularExpression>
#include <QtCore/QSet>
#include <algorithm>
#include <gtest/gtest.h>
#include <optional>
#include <stdexcept>
#include <vector>

using namespace generateur;

namespace {

// A string literal of a C++ source, adjacent ones joined as the compiler joins them, with the
// position just after its last part.
struct TLitteral {
    QString texte;
    qsizetype debut = 0;
    qsizetype fin = 0;
};

bool DebutIdentifiant(QChar c) {
    return c.isLetter() || c == u'_';
}
bool DansIdentifiant(QChar c) {
    return c.isLetterOrNumber() || c == u'_';
}

// The literals of a source; comments, character literals and raw strings are skipped, a
// backslash ending a line is a blank, and the name of a macro whose body is only literals stands
// for its text (the statements built from a macro over continued lines).
std::vector<TLitteral> LitterauxSource(const QString& source) {
    std::vector<TLitteral> r;
    QMap<QString, QString> macros;
    QString courant;
    qsizetype debutCourant = 0, finCourant = 0;
    bool enCours = false; // a literal was read and only blanks or comments followed it
    const auto terminer = [&] {
        if (enCours)
            r.push_back({courant, debutCourant, finCourant});
        enCours = false;
    };
    const auto ajouter = [&](const QString& texte, qsizetype debut, qsizetype fin) {
        if (!enCours) {
            courant.clear();
            debutCourant = debut;
        }
        courant += texte;
        finCourant = fin;
        enCours = true;
    };
    qsizetype debutDefinition = -1;   // the first literal of a #define's body
    bool definitionLitterale = false; // the body holds nothing but literals so far
    QString nomDefinition;
    const qsizetype n = source.size();
    for (qsizetype i = 0; i < n;) {
        const QChar c = source[i];
        if (c == u'\n' && debutDefinition >= 0) {
            // The end of a #define: its body is a macro when it was only literals.
            if (enCours && definitionLitterale && debutDefinition == static_cast<qsizetype>(r.size()))
                macros[nomDefinition] = courant;
            terminer();
            debutDefinition = -1;
            ++i;
        } else if (c == u'/' && i + 1 < n && source[i + 1] == u'/') {
            i = source.indexOf(u'\n', i);
            if (i < 0)
                break;
        } else if (c == u'/' && i + 1 < n && source[i + 1] == u'*') {
            const qsizetype fin = source.indexOf(QStringLiteral("*/"), i + 2);
            i = fin < 0 ? n : fin + 2;
        } else if (c == u'\\' && i + 1 < n && source[i + 1] == u'\n') {
            i += 2;
        } else if (c == u'#') {
            static const QRegularExpression definition(QStringLiteral("\\G#\\s*define\\s+(\\w+)[ \\t]"));
            const auto m = definition.match(source, i);
            terminer();
            if (m.hasMatch()) {
                nomDefinition = m.captured(1);
                debutDefinition = static_cast<qsizetype>(r.size());
                definitionLitterale = true;
                i = m.capturedEnd();
            } else {
                ++i;
            }
        } else if (c == u'\'') {
            for (++i; i < n && source[i] != u'\''; ++i)
                if (source[i] == u'\\')
                    ++i;
            ++i;
        } else if (c == u'"' && i > 0 && source[i - 1] == u'R') {
            const qsizetype paren = source.indexOf(u'(', i);
            const QString fin = u')' + source.mid(i + 1, paren - i - 1) + u'"';
            const qsizetype f = source.indexOf(fin, paren);
            i = f < 0 ? n : f + fin.size();
            terminer();
        } else if (c == u'"') {
            const qsizetype debut = i;
            QString texte;
            for (++i; i < n && source[i] != u'"'; ++i) {
                if (source[i] == u'\\' && i + 1 < n)
                    ++i;
                texte += source[i];
            }
            ++i;
            ajouter(texte, debut, i);
        } else if (c.isSpace()) {
            ++i;
        } else if (DebutIdentifiant(c)) {
            qsizetype f = i;
            while (f < n && DansIdentifiant(source[f]))
                ++f;
            const QString nom = source.mid(i, f - i);
            if (macros.contains(nom) && (debutDefinition < 0 || nom != nomDefinition)) {
                ajouter(macros[nom], i, f);
            } else if (!(f < n && source[f] == u'"' &&
                         (nom == u"R" || nom == u"u" || nom == u"u8" || nom == u"L"))) {
                terminer();
                definitionLitterale = false;
            }
            i = f;
        } else {
            terminer();
            definitionLitterale = false;
            ++i;
        }
    }
    terminer();
    return r;
}

QStringList LitterauxCpp(const QString& source) {
    QStringList r;
    for (const TLitteral& l : LitterauxSource(source))
        r << l.texte;
    return r;
}

// The arguments of the call whose opening parenthesis is at `ouverture`, split at its own commas,
// and the position after its closing parenthesis (-1: not closed).
QStringList ArgumentsAppel(const QString& source, qsizetype ouverture, qsizetype& apres) {
    QStringList r;
    QString courant;
    int profondeur = 0;
    apres = -1;
    for (qsizetype i = ouverture; i < source.size(); ++i) {
        const QChar c = source[i];
        if (c == u'"' || c == u'\'') {
            const qsizetype debut = i;
            for (++i; i < source.size() && source[i] != c; ++i)
                if (source[i] == u'\\')
                    ++i;
            courant += source.mid(debut, i - debut + 1);
            continue;
        }
        if (c == u'(' || c == u'{' || c == u'[') {
            if (profondeur++ == 0)
                continue;
        } else if (c == u')' || c == u'}' || c == u']') {
            if (--profondeur == 0) {
                r << courant.trimmed();
                apres = i + 1;
                return r;
            }
        } else if (c == u',' && profondeur == 1) {
            r << courant.trimmed();
            courant.clear();
            continue;
        } else if (c == u';' && profondeur <= 1) {
            return {};
        }
        courant += c;
    }
    return {};
}

// The file's text constants: a constant's name (kName) given a single literal ("kTable =
// QStringLiteral(...)", "kTable[] = ..."), the names given different ones left out; other names
// are variables, whose value the text does not tell.
QMap<QString, QString> ConstantesTexte(const QString& source) {
    static const QRegularExpression constante(
        QStringLiteral("\\b(k[A-Z]\\w*)\\s*(?:\\[\\])?\\s*=\\s*(?:QStringLiteral|QLatin1String|"
                       "QLatin1StringView|QString)?\\s*\\(?\\s*u?"
                       "\"([^\"\\\\]*)\"\\s*(?:_s|_L1)?\\s*\\)?\\s*;"));
    QMap<QString, QString> r;
    QSet<QString> ambigues;
    for (auto m = constante.globalMatch(source); m.hasNext();) {
        const auto c = m.next();
        if (r.contains(c.captured(1)) && r[c.captured(1)] != c.captured(2))
            ambigues.insert(c.captured(1));
        r[c.captured(1)] = c.captured(2);
    }
    for (const QString& a : ambigues)
        r.remove(a);
    return r;
}

// The project's headers a source includes, by their root-relative path ("dir/U_X.h"), each read
// once; a path that is no file of the project reads as empty.
struct TEntetesProjet {
    QString racine; // empty: only the texts already held
    QMap<QString, QString> textes;

    const QString& Texte(const QString& chemin) {
        if (!textes.contains(chemin)) {
            QFile f(racine + u'/' + chemin);
            textes[chemin] =
                !racine.isEmpty() && f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
        }
        return textes[chemin];
    }
};

// The constants of `de` whose names `vers` does not hold yet, added to it.
void AjouterConstantesAbsentes(QMap<QString, QString>& vers, const QMap<QString, QString>& de) {
    for (auto it = de.cbegin(); it != de.cend(); ++it)
        if (!vers.contains(it.key()))
            vers.insert(it.key(), it.value());
}

// The text constants a source gets from the project headers it includes, and from theirs in turn:
// in the order of the includes, a header's own before those of its includes, the first to name a
// constant wins; `vus` holds the headers already read for this source.
QMap<QString, QString> ConstantesDesInclus(const QString& source, TEntetesProjet& entetes,
                                           QSet<QString>& vus) {
    static const QRegularExpression inclusion(QStringLiteral("^[ \\t]*#[ \\t]*include[ \\t]+\"([^\"]+)\""),
                                              QRegularExpression::MultilineOption);
    QMap<QString, QString> r;
    QStringList chemins;
    for (auto m = inclusion.globalMatch(source); m.hasNext();)
        if (const QString chemin = m.next().captured(1); !vus.contains(chemin)) {
            vus.insert(chemin);
            chemins << chemin;
        }
    for (const QString& chemin : chemins) {
        const QString texte = entetes.Texte(chemin); // a copy: the reads below grow the map
        AjouterConstantesAbsentes(r, ConstantesTexte(texte));
        AjouterConstantesAbsentes(r, ConstantesDesInclus(texte, entetes, vus));
    }
    return r;
}

// The text an argument stands for: a literal, or a constant of the file, possibly wrapped in a
// string type (empty when it cannot be told from the expression).
std::optional<QString> ValeurArgument(const QString& argument, const QMap<QString, QString>& constantes) {
    static const QRegularExpression forme(
        QStringLiteral("^(?:(?:QStringLiteral|QLatin1String|QLatin1StringView|QString|QStringView|"
                       "QByteArrayLiteral)\\s*\\(\\s*)?"
                       "(?:u?\"([^\"\\\\]*)\"(?:_s|_L1)?|(\\w+))\\s*\\)?$"));
    const auto m = forme.match(argument);
    if (!m.hasMatch())
        return std::nullopt;
    if (!m.captured(2).isEmpty())
        return constantes.contains(m.captured(2)) ? std::optional<QString>(constantes[m.captured(2)])
                                                  : std::nullopt;
    return m.captured(1);
}

// A literal with the arguments of the ".arg(...)" calls that follow it put in place of its
// markers, lowest marker first as QString::arg does; a marker whose argument cannot be told stays.
QString AvecArguments(const QString& source, const TLitteral& litteral,
                      const QMap<QString, QString>& constantes) {
    static const QRegularExpression suite(QStringLiteral("\\G(?:_s|_L1)?\\s*\\)?\\s*\\.\\s*arg\\s*(?=\\()"));
    std::vector<std::optional<QString>> valeurs;
    for (qsizetype i = litteral.fin;;) {
        const auto m = suite.match(source, i);
        if (!m.hasMatch())
            break;
        qsizetype apres = -1;
        const QStringList arguments = ArgumentsAppel(source, m.capturedEnd(), apres);
        if (apres < 0)
            break;
        // Texts take a marker each; a number's field width follows the number.
        static const QRegularExpression largeur(QStringLiteral("^-?\\d+$"));
        const bool nombre = arguments.size() >= 2 && largeur.match(arguments[1]).hasMatch();
        for (qsizetype a = 0; a < (nombre ? 1 : arguments.size()); ++a)
            valeurs.push_back(ValeurArgument(arguments[a], constantes));
        i = apres;
    }
    if (valeurs.empty())
        return litteral.texte;
    static const QRegularExpression marqueur(QStringLiteral("%(\\d+)"));
    QList<int> numeros;
    for (auto m = marqueur.globalMatch(litteral.texte); m.hasNext();)
        numeros << m.next().captured(1).toInt();
    std::sort(numeros.begin(), numeros.end());
    numeros.erase(std::unique(numeros.begin(), numeros.end()), numeros.end());
    QString r;
    qsizetype depuis = 0;
    for (auto m = marqueur.globalMatch(litteral.texte); m.hasNext();) {
        const auto x = m.next();
        const qsizetype rang = numeros.indexOf(x.captured(1).toInt());
        r += litteral.texte.mid(depuis, x.capturedStart() - depuis);
        r += rang < static_cast<qsizetype>(valeurs.size()) && valeurs[rang] ? *valeurs[rang] : x.captured();
        depuis = x.capturedEnd();
    }
    return r + litteral.texte.mid(depuis);
}

struct TNomsSQL {
    QSet<QString> tables;                  // tables a statement reads or writes
    QMap<QString, QSet<QString>> colonnes; // column -> the tables of its statements ("A|B")
    QSet<QString> creees;                  // tables the code creates itself
    QMap<QString, QSet<QString>> chargees; // family -> the tables its data module loads whole
    // The same by family, for the statements sent straight to a base of a known family.
    QMap<QString, QSet<QString>> tablesDe;
    QMap<QString, QMap<QString, QSet<QString>>> colonnesDe;
};

// The family of the base a literal is sent to when it is the statement argument of a call that
// names the base ("CreerObjetRequete(kDossier, QStringLiteral(...")", the upgrade steps' own
// connections "DB_MAJ_..." and the older payroll years included; empty when not told.
QString FamilleDeLInstruction(const QString& source, const TLitteral& litteral,
                              const QMap<QString, QString>& constantes) {
    static const QRegularExpression appel(
        QStringLiteral("\\b(?:CreerObjetRequete|CreerRequete|ExecuterSQL|ExecuterSQLInsert|NbEnregRequete)"
                       "\\s*\\(\\s*([^,()]+|"
                       "QStringLiteral\\s*\\(\\s*\"[^\"]*\"\\s*\\))\\s*,\\s*(?:QStringLiteral\\s*\\(|"
                       "QLatin1String\\s*\\(|u)?\\s*$"));
    static const QRegularExpression famille(QStringLiteral("^DB_(?:MAJ_)?([CD]_[A-Z]+|TEMP|YAV_CLIENT)"));
    const auto m = appel.match(source.mid(std::max<qsizetype>(0, litteral.debut - 200),
                                          litteral.debut - std::max<qsizetype>(0, litteral.debut - 200)));
    if (!m.hasMatch())
        return {};
    const auto base = ValeurArgument(m.captured(1).trimmed(), constantes);
    return base ? famille.match(*base).captured(1) : QString();
}

// The data layer's helpers that name a table, and a column, by their arguments: the rank of the
// table argument (-1: the first argument past the base) and of the column ones. TableExiste only
// asks whether a table is there (often one of a former layout): it reads none.
struct THelperNoms {
    const char* fonction;
    int table;
    std::vector<int> colonnes;
};
const THelperNoms kHelpersNoms[] = {
    {"CreerObjetTable", 1, {}},
    {"NbEnreg", 1, {}},
    {"LireValeurChamp", 1, {2, 4}},
    {"LireValeurChampCleEntier", 1, {2, 4}},
    {"LireValeurChampEntier", 1, {2, 4}},
    {"LireValeurChampDAL", 1, {2, 4}},
    {"LireValeurChampEntierDAL", 1, {2, 4}},
    {"EnregExiste", 1, {2}},
    {"EnregExisteDAL", 1, {2}},
    {"EnregExisteNumDAL", 1, {2}},
    {"EnregExisteCondition", 1, {}},
    {"TailleChampDAO", 1, {2}},
    // The data modules' table openers: (base, table...) or (table...).
    {"NouvelleTableAppli", -1, {}},
    {"nouvelleTable", -1, {}},
    {"tableParCle", -1, {}},
};

void LireNomsDesHelpers(const QString& source, const QMap<QString, QString>& constantes, TNomsSQL& noms) {
    static const QRegularExpression nomTable(QStringLiteral("^[A-Z][A-Z0-9_]*$"));
    for (const THelperNoms& h : kHelpersNoms) {
        const QRegularExpression appel(
            QStringLiteral("(?<![\\w.:>])%1\\s*(?=\\()").arg(QLatin1String(h.fonction)));
        for (auto m = appel.globalMatch(source); m.hasNext();) {
            qsizetype apres = -1;
            const QStringList arguments = ArgumentsAppel(source, m.next().capturedEnd(), apres);
            // The table argument, or for an opener the first one past a base named by a constant.
            std::optional<QString> table;
            for (qsizetype a = h.table < 0 ? 0 : h.table; a < arguments.size() && a <= std::max(h.table, 1);
                 ++a) {
                const auto v = ValeurArgument(arguments[a], constantes);
                if (h.table < 0 && v && v->startsWith(QStringLiteral("DB_")))
                    continue;
                if (v && nomTable.match(*v).hasMatch())
                    table = v;
                break;
            }
            if (!table)
                continue;
            noms.tables.insert(*table);
            for (int c : h.colonnes)
                if (c < arguments.size())
                    if (const auto v = ValeurArgument(arguments[c], constantes);
                        v && nomTable.match(*v).hasMatch())
                        noms.colonnes[*v].insert(*table);
        }
    }
    // The tables a data module loads whole, in the family of its base object.
    static const QRegularExpression chargees(
        QStringLiteral("\\bDatabase(\\w+)\\.(?:TablesChargeesEnComplet|ListeTables)\\s*=([^;]*);"));
    for (auto m = chargees.globalMatch(source); m.hasNext();) {
        const auto c = m.next();
        for (const QString& t : LitterauxCpp(c.captured(2)))
            noms.chargees[c.captured(1)].insert(t);
    }
}

// The tables and columns of the SQL statements among a source's literals (a literal that begins
// with SELECT, INSERT INTO, UPDATE or DELETE, with the arguments its ".arg" calls give it; texts
// between quotes left out), and of the data layer's helpers that name them.
void LireNomsSQL(const QString& source, TNomsSQL& noms,
                 const QMap<QString, QString>& constantesInclues = {}) {
    static const QRegularExpression instruction(
        QStringLiteral("^[\\s(]*(SELECT|INSERT\\s+INTO|UPDATE|DELETE)\\b"));
    static const QRegularExpression valeurs(QStringLiteral("'[^']*'|\"[^\"]*\""));
    static const QRegularExpression table(
        QStringLiteral("\\b(FROM|JOIN|INTO|UPDATE|TABLE)\\s+\\(*\\s*(?:(?:%\\d|\\$)\\.)?\\[?([A-Z_][A-Z0-9_]*"
                       ")\\]?(?![\\w%])(?!\\s*[(.])"));
    static const QRegularExpression creation(
        QStringLiteral("\\bCREATE\\s+TABLE\\s+(?:IF\\s+NOT\\s+EXISTS\\s+)?[\\[`]?([A-Z_][A-Z0-9_]*)"));
    static const QRegularExpression colonne(
        QStringLiteral("(?<![%$\\w])(AS\\s+)?([A-Z][A-Z0-9]*(?:_[A-Z0-9]+)+)(?![\\w%])(?!\\s*\\()"));
    // Words caught where a table name stands, and MySQL's dummy table.
    static const QStringList motsCles = {QStringLiteral("SET"), QStringLiteral("SELECT"),
                                         QStringLiteral("WHERE"), QStringLiteral("DUAL")};
    // The file's own constants win over those of the headers it includes.
    QMap<QString, QString> constantes = ConstantesTexte(source);
    AjouterConstantesAbsentes(constantes, constantesInclues);
    for (const TLitteral& litteral : LitterauxSource(source)) {
        // A marker glued before a name is a prefix the code chooses ("%1ECRITURE" for ECRITURE or
        // HISTO_ECRITURE): the name stands as it is without it.
        static const QRegularExpression prefixe(QStringLiteral("%\\d+(?=[A-Za-z_§])"));
        const QString sql = AvecArguments(source, litteral, constantes).remove(prefixe).toUpper();
        for (auto m = creation.globalMatch(sql); m.hasNext();)
            noms.creees.insert(m.next().captured(1));
        if (!instruction.match(sql).hasMatch())
            continue;
        // The table an INSERT names before its column list is a table, not a function.
        static const QRegularExpression insertion(QStringLiteral("\\bINTO\\s+([A-Z_][A-Z0-9_]*)\\s*\\("));
        const QString sansValeurs = QString(sql)
                                        .replace(valeurs, QStringLiteral("''"))
                                        .replace(insertion, QStringLiteral("INTO \\1 , ("));
        QStringList tables;
        for (auto m = table.globalMatch(sansValeurs); m.hasNext();) {
            const QString t = m.next().captured(2);
            if (!motsCles.contains(t) && !tables.contains(t))
                tables << t;
        }
        tables.sort();
        for (const QString& t : tables)
            noms.tables.insert(t);
        const QString familleSQL = FamilleDeLInstruction(source, litteral, constantes);
        if (!familleSQL.isEmpty())
            for (const QString& t : tables)
                noms.tablesDe[familleSQL].insert(t);
        for (auto m = colonne.globalMatch(sansValeurs); m.hasNext();) {
            const auto c = m.next();
            if (c.captured(1).isEmpty() && !tables.contains(c.captured(2))) {
                noms.colonnes[c.captured(2)].insert(tables.join(u'|'));
                if (!familleSQL.isEmpty())
                    noms.colonnesDe[familleSQL][c.captured(2)].insert(tables.join(u'|'));
            }
        }
    }
    LireNomsDesHelpers(source, constantes, noms);
}

// The library's folders whose SQL names the firm's tables (the engines and SQL rewriters of the
// data layer work on any table and are left out).
TNomsSQL NomsDeLaBibliotheque() {
    const QString racine = qEnvironmentVariable("OMBRISEL_TEST_DATA") + QStringLiteral("/..");
    static const QStringList exclus = {QStringLiteral("/data/sqlite/"), QStringLiteral("/data/mysql/"),
                                       QStringLiteral("/data/webservice/"), QStringLiteral("/data/sql/"),
                                       QStringLiteral("/data/jet/")};
    TNomsSQL noms;
    TEntetesProjet entetes{racine, {}};
    for (const char* dossier : {"data", "environment", "verification", "ged", "editions", "accounting",
                                "payroll", "upgrade", "foundation"}) {
        QDirIterator it(racine + u'/' + QLatin1String(dossier),
                        {QStringLiteral("*.cpp"), QStringLiteral("*.h")}, QDir::Files,
                        QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString chemin = it.next();
            if (std::any_of(exclus.begin(), exclus.end(),
                            [&](const QString& e) { return chemin.contains(e); }))
                continue;
            QFile f(chemin);
            if (f.open(QIODevice::ReadOnly)) {
                const QString source = QString::fromUtf8(f.readAll());
                QSet<QString> vus;
                LireNomsSQL(source, noms, ConstantesDesInclus(source, entetes, vus));
            }
        }
    }
    return noms;
}

// The names the integrity definitions need in their base's family and the family lacks: a node's
// table ("TABLE"), the key of a table that other tables reference ("TABLE.[cle]"), and the
// referencing columns of each child ("TABLE.COLUMN": the parent's key columns, or the child's own
// referencing column when it has one).
QStringList NomsAbsentsDUneDefinition(const char* famille, const std::vector<TNoeudIntegrite>& noeuds) {
    QMap<QString, const TTableStructure*> tables;
    for (const TTableStructure& t : FamilleBase(QLatin1String(famille)).tables)
        tables[QString::fromLatin1(t.nom)] = &t;
    const auto table = [](const char* noeud) {
        return QString::fromLatin1(noeud).section(QStringLiteral("__"), 0, 0);
    };
    QStringList manquants;
    for (const TNoeudIntegrite& n : noeuds) {
        const QString parent = table(n.Nom);
        if (!tables.contains(parent)) {
            manquants << parent;
            continue;
        }
        const QStringList cle = QString::fromLatin1(tables[parent]->cle).split(u';', Qt::SkipEmptyParts);
        if (!n.Enfants.empty() && cle.isEmpty())
            manquants << parent + QStringLiteral(".[cle]");
        for (const char* e : n.Enfants) {
            const QString enfant = table(e);
            if (!tables.contains(enfant))
                continue; // reported as a node of its own
            const auto noeudEnfant =
                std::find_if(noeuds.begin(), noeuds.end(),
                             [&](const TNoeudIntegrite& x) { return qstrcmp(x.Nom, e) == 0; });
            const QStringList reference =
                noeudEnfant != noeuds.end() && noeudEnfant->ChampRenommeDetail
                    ? QString::fromLatin1(noeudEnfant->ChampRenommeDetail).split(u';')
                    : cle;
            QSet<QString> tenues;
            for (const TColonneDecrite& c : ColonnesDecrites(tables[enfant]->colonnes))
                tenues.insert(c.nom);
            for (const QString& c : reference)
                if (!tenues.contains(c))
                    manquants << enfant + u'.' + c;
        }
    }
    return manquants;
}

QStringList NomsDesRelationsAbsents() {
    return NomsAbsentsDUneDefinition("C_COMMUN", TIntegritesC_COMMUN::Definition()) +
           NomsAbsentsDUneDefinition("C_COMPTA", TIntegritesC_COMPTA::Definition()) +
           NomsAbsentsDUneDefinition("C_GRPERS", TIntegritesC_GRPERS::Definition()) +
           NomsAbsentsDUneDefinition("C_PLAQPERS", TIntegritesC_PLAQPERS::Definition()) +
           NomsAbsentsDUneDefinition("D_COMPTA", TIntegritesD_COMPTA::Definition()) +
           NomsAbsentsDUneDefinition("D_IMMO", TIntegritesD_IMMO::Definition()) +
           NomsAbsentsDUneDefinition("D_REVISION", TIntegritesD_REVISION::Definition());
}

// Names the code reads that the description does not hold yet, each with its reason.
const QSet<QString>& NomsNonDecrits() {
    static const QSet<QString> noms = {
#include "NomsNonDecrits.inc"
    };
    return noms;
}

TEST(NomsSchema, LitterauxJoints) {
    const QString source =
        QStringLiteral("auto a = QStringLiteral(\"SELECT A \" /* x */ \"FROM T\"); // \"SELECT B FROM U\"\n"
                       "char c = '\"'; auto b = u\"UPDATE V\"_s; auto r = R\"x(\"q\")x\";");
    EXPECT_EQ(LitterauxCpp(source),
              QStringList({QStringLiteral("SELECT A FROM T"), QStringLiteral("UPDATE V")}));
}

TEST(NomsSchema, NomsDUneInstruction) {
    TNomsSQL noms;
    LireNomsSQL(
        QStringLiteral("q(\"SELECT COMPTE.CPT_CODE, SUM(LE_DEB) AS SOMME_DEB FROM COMPTE INNER JOIN \"\n"
                       "\"%1.LIGNE_ECRITURE ON X WHERE CPT_LIB = \\\"A_B\\\" AND LEFT(CPT_X, 1)\");\n"
                       "e(\"CREATE TABLE TMP_Z (A_B INT)\");"),
        noms);
    EXPECT_EQ(noms.tables, QSet<QString>({QStringLiteral("COMPTE"), QStringLiteral("LIGNE_ECRITURE")}));
    EXPECT_EQ(QSet<QString>(noms.colonnes.keyBegin(), noms.colonnes.keyEnd()),
              QSet<QString>({QStringLiteral("CPT_CODE"), QStringLiteral("LE_DEB"), QStringLiteral("CPT_LIB"),
                             QStringLiteral("CPT_X")}));
    EXPECT_EQ(noms.colonnes.value(QStringLiteral("CPT_LIB")),
              QSet<QString>{QStringLiteral("COMPTE|LIGNE_ECRITURE")});
    EXPECT_EQ(noms.creees, QSet<QString>{QStringLiteral("TMP_Z")});
}

// A macro's literal body, over continued lines, stands for its text where the macro is named.
TEST(NomsSchema, MacroSurLignesContinuees) {
    const QString source = QStringLiteral("#define SEL \"SELECT A_B \" \\\n  \"FROM T\"\n"
                                          "#define AUTRE f(\"X\")\n"
                                          "const char k[] = SEL \" WHERE C_D\"; auto g = AUTRE;");
    EXPECT_EQ(LitterauxCpp(source), QStringList({QStringLiteral("SELECT A_B FROM T"), QStringLiteral("X"),
                                                 QStringLiteral("SELECT A_B FROM T WHERE C_D")}));
}

// The names a statement gets from its ".arg" calls or a data-layer helper gets as arguments, when
// the expression tells them, and the tables a data module loads whole, by family.
TEST(NomsSchema, NomsPassesEnArguments) {
    struct TCas {
        const char* source;
        const char* tables;           // separated by blanks
        const char* colonnes;         // "COLUMN=TABLES", separated by blanks
        const char* entete = nullptr; // the project header "t/U_Noms.h"
    };
    const TCas cas[] = {
        {"const QString kCol = QStringLiteral(\"C_A\");\n"
         "x(QStringLiteral(\"UPDATE %1 SET %2 = 0 WHERE %3\").arg(QStringLiteral(\"T1\"), kCol).arg(v));",
         "T1", "C_A=T1"},
        // A number's field width takes no marker; a variable leaves its marker, even where another
        // function gives a variable of its name a literal.
        {"void f() { const QString table = QStringLiteral(\"T9\"); }\n"
         "x(QStringLiteral(\"SELECT C_X FROM %2 WHERE C_Y = %1\").arg(n, 4).arg(QLatin1String(\"T2\")));\n"
         "y(QStringLiteral(\"SELECT C_Z FROM %1\").arg(table));",
         "T2", "C_X=T2 C_Y=T2 C_Z="},
        // A prefix the code chooses, glued before the names (HISTO_ or none).
        {"q(QStringLiteral(\"SELECT C_A FROM %1T6 INNER JOIN T7 ON %1T6.%2K_B = T7.K_B\").arg(t, c));",
         "T6 T7", "C_A=T6|T7 K_B=T6|T7"},
        {"const QString kBase = QStringLiteral(\"DB_D_COMPTA\");\n"
         "n = LireValeurChampEntier(kBase, QStringLiteral(\"T3\"), QStringLiteral(\"K_CODE\"), 1, "
         "u\"V_VAL\"_s);\n"
         "a = nouvelleTable(kBase, QStringLiteral(\"T4\"), kPrimaryKey); b = "
         "nouvelleTable(QStringLiteral(\"T5\"));\n"
         "c = nouvelleTable(nom, QStringLiteral(\"CLE_INDEX\"));\n"
         "int LireValeurChampEntier(const QString& Base, const QString& Table, const QString& C, int V, "
         "const QString& D);",
         "T3 T4 T5", "K_CODE=T3 V_VAL=T3"},
        // A constant of an included header, unless the file gives the name its own literal.
        {"#include \"t/U_Noms.h\"\nconst QString kTable = QStringLiteral(\"T9\");\n"
         "x(QStringLiteral(\"SELECT %1 FROM %2\").arg(kCol, kTable));",
         "T9", "C_B=T9",
         "#pragma once\ninline const QString kCol = QStringLiteral(\"C_B\");\n"
         "inline const QString kTable = QStringLiteral(\"T8\");"},
    };
    for (const TCas& c : cas) {
        TNomsSQL noms;
        const QString source = QString::fromLatin1(c.source);
        TEntetesProjet entetes;
        if (c.entete)
            entetes.textes[QStringLiteral("t/U_Noms.h")] = QString::fromLatin1(c.entete);
        QSet<QString> vus;
        LireNomsSQL(source, noms, ConstantesDesInclus(source, entetes, vus));
        QStringList tables(noms.tables.begin(), noms.tables.end()), colonnes;
        tables.sort();
        for (auto it = noms.colonnes.cbegin(); it != noms.colonnes.cend(); ++it)
            colonnes << it.key() + u'=' + QStringList(it.value().begin(), it.value().end()).join(u'+');
        EXPECT_EQ(tables.join(u' '), QLatin1String(c.tables)) << c.source;
        EXPECT_EQ(colonnes.join(u' '), QLatin1String(c.colonnes)) << c.source;
    }
    TNomsSQL noms;
    LireNomsSQL(QStringLiteral(
                    "DatabaseD_IMMO.TablesChargeesEnComplet = {QStringLiteral(\"PARAMS\"),\n"
                    "    QStringLiteral(\"SECTION\")};\nDatabaseC_COMMUN.TablesChargeesEnComplet = liste;"),
                noms);
    EXPECT_EQ(noms.chargees,
              (QMap<QString, QSet<QString>>{
                  {QStringLiteral("D_IMMO"), {QStringLiteral("PARAMS"), QStringLiteral("SECTION")}}}));

    // A statement sent to a base named by the call: an upgrade step's connection, an older year.
    TNomsSQL parBase;
    LireNomsSQL(
        QStringLiteral("const QString kDossier = QStringLiteral(\"DB_MAJ_D_PAIE\");\n"
                       "q = CreerObjetRequete(kDossier, QStringLiteral(\"SELECT C_A FROM T1\"));\n"
                       "ExecuterSQL(QStringLiteral(\"DB_D_PAIE_NM2\"), \"DELETE FROM T2\");\n"
                       "ExecuterSQL(base, \"DELETE FROM T3\"); s = QStringLiteral(\"DELETE FROM T4\");"),
        parBase);
    EXPECT_EQ(parBase.tablesDe,
              (QMap<QString, QSet<QString>>{
                  {QStringLiteral("D_PAIE"), {QStringLiteral("T1"), QStringLiteral("T2")}}}));
    EXPECT_EQ(parBase.colonnesDe.value(QStringLiteral("D_PAIE")).value(QStringLiteral("C_A")),
              QSet<QString>{QStringLiteral("T1")});
}

// A node's table missing from its family, a parent without key, a child without the parent's key
// column or without its own referencing column: each is named; a table of another family is not
// taken for one of this family.
TEST(NomsSchema, NomsDUneDefinition) {
    const std::vector<TNoeudIntegrite> definition = {
        {"LETTRE_MAIL", {}},
        {"DOSSIER_SECU_EVOLUTION", {}, "SECU_CODE"},
        {"DOSSIER_SECU_EVOLUTION__2", {}, "DSE_AUTRE"},
        {"PARITES_JOUR", {}},
        {"SECURITE", {"DOSSIER_SECU_EVOLUTION", "DOSSIER_SECU_EVOLUTION__2"}},
        {"COLLABORATEUR", {"LETTRE_MAIL"}},
        {"UTILISATEUR", {"PARITES_JOUR"}},
        {"COMPTE", {}},
    };
    EXPECT_EQ(NomsAbsentsDUneDefinition("C_COMMUN", definition),
              QStringList({QStringLiteral("DOSSIER_SECU_EVOLUTION.DSE_AUTRE"),
                           QStringLiteral("LETTRE_MAIL.COL_CODE"), QStringLiteral("UTILISATEUR.[cle]"),
                           QStringLiteral("COMPTE")}));
}

// The tables the statements name that the description lacks and the code does not create, and
// the columns of statements whose tables are all described and none holds them, each after
// `prefixe`.
QStringList NomsAbsents(const QMap<QString, QSet<QString>>& decrites, const QSet<QString>& tables,
                        const QMap<QString, QSet<QString>>& colonnes, const QSet<QString>& creees,
                        const QString& prefixe) {
    QStringList manquants;
    for (const QString& t : tables)
        if (!decrites.contains(t) && !creees.contains(t))
            manquants << prefixe + t;
    for (auto it = colonnes.cbegin(); it != colonnes.cend(); ++it)
        for (const QString& jointes : it.value()) {
            QSet<QString> connues;
            bool toutesDecrites = !jointes.isEmpty();
            for (const QString& t : jointes.split(u'|', Qt::SkipEmptyParts)) {
                toutesDecrites = toutesDecrites && decrites.contains(t);
                connues.unite(decrites.value(t));
            }
            if (toutesDecrites && !connues.contains(it.key()))
                manquants << prefixe + jointes + u'.' + it.key();
        }
    return manquants;
}

// Every table and column the library's SQL and integrity definitions name is described, or listed
// as not described yet; a listed name that the description now holds leaves the list.
TEST(NomsSchema, LaDescriptionTientLesNomsDuCode) {
    QMap<QString, QSet<QString>> decrites; // table -> its columns in every family
    QSet<QString> toutesColonnes;
    for (const TFamilleBase& f : FamillesBases())
        for (const TTableStructure& t : f.tables)
            for (const TColonneDecrite& c : ColonnesDecrites(t.colonnes)) {
                decrites[QString::fromLatin1(t.nom)].insert(c.nom);
                toutesColonnes.insert(c.nom);
            }
    const TNomsSQL noms = NomsDeLaBibliotheque();
    ASSERT_GT(noms.tables.size(), 100) << "sources introuvables";
    QStringList manquants = NomsAbsents(decrites, noms.tables, noms.colonnes, noms.creees, QString());
    // A statement sent to a base of a known family names that family's tables and columns
    // ("FAMILY:TABLE", "FAMILY:TABLES.COLUMN").
    for (auto f = noms.tablesDe.cbegin(); f != noms.tablesDe.cend(); ++f) {
        QMap<QString, QSet<QString>> tenues;
        try {
            for (const TTableStructure& t : FamilleBase(f.key()).tables)
                for (const TColonneDecrite& c : ColonnesDecrites(t.colonnes))
                    tenues[QString::fromLatin1(t.nom)].insert(c.nom);
        } catch (const std::invalid_argument&) {
            continue; // a base the description does not make
        }
        manquants << NomsAbsents(tenues, f.value(), noms.colonnesDe.value(f.key()), noms.creees,
                                 f.key() + u':');
    }
    // A table the code reads and its data module loads whole is in the module's family
    // ("FAMILY/TABLE"); the list only sets how a table is loaded once something opens it.
    for (auto it = noms.chargees.cbegin(); it != noms.chargees.cend(); ++it) {
        QSet<QString> tenues;
        for (const TTableStructure& t : FamilleBase(it.key()).tables)
            tenues.insert(QString::fromLatin1(t.nom));
        for (const QString& t : it.value())
            if (noms.tables.contains(t) && !tenues.contains(t))
                manquants << it.key() + u'/' + t;
    }
    manquants << NomsDesRelationsAbsents();
    manquants.removeDuplicates();
    manquants.sort();
    QStringList nouveaux, decritsDepuis;
    for (const QString& m : manquants)
        if (!NomsNonDecrits().contains(m))
            nouveaux << m;
    for (const QString& n : NomsNonDecrits())
        if (!manquants.contains(n))
            decritsDepuis << n;
    decritsDepuis.sort();
    EXPECT_TRUE(nouveaux.isEmpty()) << "noms lus par le code et absents de la description :\n"
                                    << nouveaux.join(u'\n').toStdString();
    EXPECT_TRUE(decritsDepuis.isEmpty()) << "noms décrits désormais, à retirer de NomsNonDecrits.inc :\n"
                                         << decritsDepuis.join(u'\n').toStdString();
}

} // namespace
