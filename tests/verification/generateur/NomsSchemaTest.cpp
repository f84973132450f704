// The generator's description of the firm's bases against the SQL of the library: every table a
// statement of the code reads or writes, and every column it names for a described table, is in
// the description, save the names listed below as not described yet.
#include "environment/donnees/U_RelationsComptaVantor.h"
#include "generateur/StructuresCabinet.h"

#include <QtCore/QDirIterator>
#include <QtCore/QFile>
#include <QtCore/QMap>
#include <QtCore/QRegularExpression>
#include <QtCore/QSet>
#include <gtest/gtest.h>
#include <algorithm>

using namespace generateur;

namespace {

// The string literals of a C++ source, adjacent ones joined as the compiler joins them; comments,
// character literals and raw strings are skipped.
QStringList LitterauxCpp(const QString& source) {
    QStringList r;
    QString courant;
    bool enCours = false; // a literal was read and only blanks or comments followed it
    const qsizetype n = source.size();
    for (qsizetype i = 0; i < n;) {
        const QChar c = source[i];
        if (c == u'/' && i + 1 < n && source[i + 1] == u'/') {
            i = source.indexOf(u'\n', i);
            if (i < 0)
                break;
        } else if (c == u'/' && i + 1 < n && source[i + 1] == u'*') {
            const qsizetype fin = source.indexOf(QStringLiteral("*/"), i + 2);
            i = fin < 0 ? n : fin + 2;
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
        } else if (c == u'"') {
            if (!enCours)
                courant.clear();
            for (++i; i < n && source[i] != u'"'; ++i) {
                if (source[i] == u'\\' && i + 1 < n)
                    ++i;
                courant += source[i];
            }
            ++i;
            enCours = true;
        } else if (c.isSpace()) {
            ++i;
        } else {
            if (enCours)
                r << courant;
            enCours = false;
            ++i;
        }
    }
    if (enCours)
        r << courant;
    return r;
}

struct TNomsSQL {
    QSet<QString> tables;                  // tables a statement reads or writes
    QMap<QString, QSet<QString>> colonnes; // column -> the tables of its statements ("A|B")
    QSet<QString> creees;                  // tables the code creates itself
};

// The tables and columns of the SQL statements among a source's literals (a literal that begins
// with SELECT, INSERT INTO, UPDATE or DELETE; texts between quotes left out).
void LireNomsSQL(const QString& source, TNomsSQL& noms) {
    static const QRegularExpression instruction(QStringLiteral("^[\\s(]*(SELECT|INSERT\\s+INTO|UPDATE|DELETE)\\b"));
    static const QRegularExpression valeurs(QStringLiteral("'[^']*'|\"[^\"]*\""));
    static const QRegularExpression table(QStringLiteral(
        "\\b(FROM|JOIN|INTO|UPDATE|TABLE)\\s+\\(*\\s*(?:(?:%\\d|\\$)\\.)?([A-Z_][A-Z0-9_]*)(?![\\w%])(?!\\s*[(.])"));
    static const QRegularExpression creation(
        QStringLiteral("\\bCREATE\\s+TABLE\\s+(?:IF\\s+NOT\\s+EXISTS\\s+)?\\[?([A-Z_][A-Z0-9_]*)"));
    static const QRegularExpression colonne(
        QStringLiteral("(?<![%$\\w])(AS\\s+)?([A-Z][A-Z0-9]*(?:_[A-Z0-9]+)+)(?![\\w%])(?!\\s*\\()"));
    // Words caught where a table name stands, and MySQL's dummy table.
    static const QStringList motsCles = {QStringLiteral("SET"), QStringLiteral("SELECT"),
                                         QStringLiteral("WHERE"), QStringLiteral("DUAL")};
    for (const QString& litteral : LitterauxCpp(source)) {
        const QString sql = litteral.toUpper();
        for (auto m = creation.globalMatch(sql); m.hasNext();)
            noms.creees.insert(m.next().captured(1));
        if (!instruction.match(sql).hasMatch())
            continue;
        // The table an INSERT names before its column list is a table, not a function.
        static const QRegularExpression insertion(QStringLiteral("\\bINTO\\s+([A-Z_][A-Z0-9_]*)\\s*\\("));
        const QString sansValeurs =
            QString(sql).replace(valeurs, QStringLiteral("''")).replace(insertion, QStringLiteral("INTO \\1 , ("));
        QStringList tables;
        for (auto m = table.globalMatch(sansValeurs); m.hasNext();) {
            const QString t = m.next().captured(2);
            if (!motsCles.contains(t) && !tables.contains(t))
                tables << t;
        }
        tables.sort();
        for (const QString& t : tables)
            noms.tables.insert(t);
        for (auto m = colonne.globalMatch(sansValeurs); m.hasNext();) {
            const auto c = m.next();
            if (c.captured(1).isEmpty() && !tables.contains(c.captured(2)))
                noms.colonnes[c.captured(2)].insert(tables.join(u'|'));
        }
    }
}

// The library's folders whose SQL names the firm's tables (the engines and SQL rewriters of the
// data layer work on any table and are left out).
TNomsSQL NomsDeLaBibliotheque() {
    const QString racine = qEnvironmentVariable("OMBRISEL_TEST_DATA") + QStringLiteral("/..");
    static const QStringList exclus = {QStringLiteral("/data/sqlite/"), QStringLiteral("/data/mysql/"),
                                       QStringLiteral("/data/webservice/"), QStringLiteral("/data/sql/"),
                                       QStringLiteral("/data/jet/")};
    TNomsSQL noms;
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
            if (f.open(QIODevice::ReadOnly))
                LireNomsSQL(QString::fromUtf8(f.readAll()), noms);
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
    const auto table = [](const char* noeud) { return QString::fromLatin1(noeud).section(QStringLiteral("__"), 0, 0); };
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
                std::find_if(noeuds.begin(), noeuds.end(), [&](const TNoeudIntegrite& x) { return qstrcmp(x.Nom, e) == 0; });
            const QStringList reference = noeudEnfant != noeuds.end() && noeudEnfant->ChampRenommeDetail
                                              ? QString::fromLatin1(noeudEnfant->ChampRenommeDetail).split(u';')
                                              : cle;
            QSet<QString> tenues;
            for (const QString& c : QString::fromLatin1(tables[enfant]->colonnes).split(u' ', Qt::SkipEmptyParts))
                tenues.insert(c.section(u':', 0, 0));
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
              QStringList({QStringLiteral("DOSSIER_SECU_EVOLUTION.DSE_AUTRE"), QStringLiteral("LETTRE_MAIL.COL_CODE"),
                           QStringLiteral("UTILISATEUR.[cle]"), QStringLiteral("COMPTE")}));
}

// Every table and column the library's SQL and integrity definitions name is described, or listed
// as not described yet; a listed name that the description now holds leaves the list.
TEST(NomsSchema, LaDescriptionTientLesNomsDuCode) {
    QMap<QString, QSet<QString>> decrites; // table -> its columns in every family
    QSet<QString> toutesColonnes;
    for (const TFamilleBase& f : FamillesBases())
        for (const TTableStructure& t : f.tables)
            for (const QString& c : QString::fromLatin1(t.colonnes).split(u' ', Qt::SkipEmptyParts)) {
                decrites[QString::fromLatin1(t.nom)].insert(c.section(u':', 0, 0));
                toutesColonnes.insert(c.section(u':', 0, 0));
            }
    const TNomsSQL noms = NomsDeLaBibliotheque();
    ASSERT_GT(noms.tables.size(), 100) << "sources introuvables";
    QStringList manquants;
    for (const QString& t : noms.tables)
        if (!decrites.contains(t) && !noms.creees.contains(t))
            manquants << t;
    for (auto it = noms.colonnes.cbegin(); it != noms.colonnes.cend(); ++it)
        for (const QString& tables : it.value()) {
            QSet<QString> connues;
            bool toutesDecrites = !tables.isEmpty();
            for (const QString& t : tables.split(u'|', Qt::SkipEmptyParts)) {
                toutesDecrites = toutesDecrites && decrites.contains(t);
                connues.unite(decrites.value(t));
            }
            if (toutesDecrites && !connues.contains(it.key()))
                manquants << tables + u'.' + it.key();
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
