/*
 * Compares and matches text for an SQLite connection, replacing its default text order and its
 * LIKE. Ordering works on two levels: an accent-stripped, lower-case key decides first, and the
 * case-folded text breaks ties. A LIKE pattern is compiled once into a list of elements, then
 * matched against text that the caller has already case-folded. The registration function installs
 * both on a connection, and must run before a statement uses the collation there.
 */
#include "platform/jet/JetComparaisons.h"
#include "platform/jet/JetArguments.h"
#include <QtCore/QList>
#include <QtCore/QPair>
#include <QtCore/QString>
#include <algorithm>
#include <cstdint>
#include <sqlite3.h>
#include <vector>

namespace jet {

namespace {

// Builds the first-level key, in which accents and case vanish: "Élan" and "elan" both give
// "elan".
QString ClePrimaire(QStringView s) {
    QString r;
    r.reserve(s.size());
    for (QChar c : s) {
        if (c.unicode() < 128) {
            r += c.toLower();
            continue;
        }
        // These letters have no canonical decomposition, so they are spelled out by hand; "cœur"
        // becomes "coeur". The continue statements move on to the next character of the loop.
        switch (c.unicode()) {
        case 0x0152:
        case 0x0153:
            r += QStringLiteral("oe");
            continue;
        case 0x00C6:
        case 0x00E6:
            r += QStringLiteral("ae");
            continue;
        case 0x00DF:
            r += QStringLiteral("ss");
            continue;
        default:
            break;
        }
        // A canonical decomposition puts the base character first, so keeping index 0 drops the
        // accent: é is e plus U+0301, and e remains.
        if (c.decompositionTag() == QChar::Canonical) {
            const QString dec = c.decomposition();
            r += dec.at(0).toCaseFolded();
        } else {
            r += c.toCaseFolded();
        }
    }
    return r;
}

// SQLite passes lengths in bytes, and they bound every read. Pure ASCII is compared in place
// without building strings.
int CollationJet(void*, int n1, const void* p1, int n2, const void* p2) {
    const auto* a = static_cast<const unsigned char*>(p1);
    const auto* b = static_cast<const unsigned char*>(p2);
    const int n = std::min(n1, n2);
    for (int i = 0; i < n; ++i) {
        unsigned char x = a[i], y = b[i];
        // A non-ASCII byte on either side restarts the comparison on the whole strings, since
        // expanded letters break the byte-by-byte alignment. The ASCII prefix already passed was
        // equal apart from case.
        if ((x | y) & 0x80)
            return ComparerTexteJet(QString::fromUtf8(reinterpret_cast<const char*>(a), n1),
                                    QString::fromUtf8(reinterpret_cast<const char*>(b), n2));
        if (x >= 'A' && x <= 'Z')
            x += 32;
        if (y >= 'A' && y <= 'Z')
            y += 32;
        if (x != y)
            return x < y ? -1 : 1;
    }
    if (n1 == n2)
        return 0;
    // the longer one may still hold non-ASCII characters: they all sort after ASCII anyway
    return n1 < n2 ? -1 : 1;
}

// Field c serves only Litteral, while plages and nie serve only Classe. Characters and range
// bounds are stored case-folded.
struct TElementMotif {
    enum Type { Suite, Un, Chiffre, Classe, Litteral } type;
    QChar c;
    QList<QPair<QChar, QChar>> plages;
    bool nie = false;
};

struct TMotif {
    std::vector<TElementMotif> elements;
    // When false, elements holds only what was read before the error and must not be matched.
    bool valide = true;
};

TMotif CompilerMotif(QStringView motif, QChar echap = QChar()) {
    TMotif m;
    for (qsizetype i = 0; i < motif.size(); ++i) {
        const QChar c = motif[i];
        TElementMotif e{};
        // The escape is tested before the wildcards, so it makes the next character literal
        // whatever it is. A pattern ending on the escape is invalid.
        if (!echap.isNull() && c == echap) {
            if (i + 1 >= motif.size()) {
                m.valide = false;
                return m;
            }
            e.type = TElementMotif::Litteral;
            e.c = motif[++i].toCaseFolded();
        } else if (c == u'*' || c == u'%') {
            // Adjacent runs collapse into one: "a**b" compiles like "a*b".
            if (!m.elements.empty() && m.elements.back().type == TElementMotif::Suite)
                continue;
            e.type = TElementMotif::Suite;
        } else if (c == u'?' || c == u'_') {
            e.type = TElementMotif::Un;
        } else if (c == u'#') {
            e.type = TElementMotif::Chiffre;
        } else if (c == u'[') {
            // The first closing bracket ends the class, so "[]" is an empty class that matches no
            // character and "[!]" matches any one.
            const qsizetype f = motif.indexOf(u']', i + 1);
            if (f < 0) {
                m.valide = false;
                return m;
            }
            e.type = TElementMotif::Classe;
            qsizetype k = i + 1;
            if (k < f && motif[k] == u'!') {
                e.nie = true;
                ++k;
            }
            for (; k < f; ++k) {
                const QChar a = motif[k].toCaseFolded();
                // A hyphen makes a range only with a bound on both sides before the bracket:
                // "[a-c]" stores a to c, while "[a-]" stores a and the hyphen separately.
                if (k + 2 < f && motif[k + 1] == u'-') {
                    const QChar b = motif[k + 2].toCaseFolded();
                    if (b < a) {
                        m.valide = false;
                        return m;
                    }
                    e.plages.append({a, b});
                    k += 2;
                } else {
                    e.plages.append({a, a});
                }
            }
            i = f;
        } else {
            e.type = TElementMotif::Litteral;
            e.c = c.toCaseFolded();
        }
        m.elements.push_back(std::move(e));
    }
    return m;
}

bool Correspond(const TElementMotif& e, QChar c) {
    switch (e.type) {
    case TElementMotif::Un:
        return true;
    case TElementMotif::Chiffre:
        return c >= u'0' && c <= u'9';
    case TElementMotif::Litteral:
        return e.c == c;
    case TElementMotif::Classe: {
        bool dedans = false;
        for (const auto& p : e.plages)
            if (c >= p.first && c <= p.second) {
                dedans = true;
                break;
            }
        return dedans != e.nie;
    }
    case TElementMotif::Suite:
        return true;
    }
    return false;
}

// Only the latest run needs to be retried, because earlier ones have already taken the shortest
// text that works. With "a*bc" on "abbc", the run first takes nothing, c fails against the second
// b, the run then takes one b, and the rest matches.
bool Apparier(const TMotif& m, const QString& texteReplie) {
    // greedy matching with backtracking on the last run ("*")
    const auto& el = m.elements;
    size_t p = 0, t = 0;
    size_t etoileP = SIZE_MAX, etoileT = 0;
    const size_t n = size_t(texteReplie.size());
    while (t < n) {
        if (p < el.size() && el[p].type == TElementMotif::Suite) {
            etoileP = p++;
            etoileT = t;
        } else if (p < el.size() && Correspond(el[p], texteReplie[qsizetype(t)])) {
            ++p;
            ++t;
        } else if (etoileP != SIZE_MAX) {
            p = etoileP + 1;
            t = ++etoileT;
        } else {
            return false;
        }
    }
    // Once the text is used up, remaining runs may match nothing; any other element left over
    // means failure.
    while (p < el.size() && el[p].type == TElementMotif::Suite)
        ++p;
    return p == el.size();
}

void LibererMotif(void* p) {
    delete static_cast<TMotif*>(p);
}

// SQLite calls this with the pattern first, the reverse of LikeJet's order. A null pattern or text
// gives null, and a null escape counts as none.
void FnLike(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    // like(motif, texte [, echappement])
    if (EstNul(argv[0]) || EstNul(argv[1]))
        return sqlite3_result_null(ctx);
    auto* motif = static_cast<TMotif*>(sqlite3_get_auxdata(ctx, 0));
    if (!motif) {
        QChar echap;
        if (argc == 3 && !EstNul(argv[2])) {
            const QString e = Texte(argv[2]);
            if (e.size() != 1)
                return Erreur(ctx, QStringLiteral("Modèle de chaîne incorrect."));
            echap = e[0];
        }
        motif = new TMotif(CompilerMotif(Texte(argv[0]), echap));
        if (!motif->valide) {
            delete motif;
            return Erreur(ctx, QStringLiteral("Modèle de chaîne incorrect."));
        }
        sqlite3_set_auxdata(ctx, 0, motif, LibererMotif);
        // SQLite may discard the data at once and call LibererMotif on it, so the pointer must be
        // read back rather than reused.
        motif = static_cast<TMotif*>(sqlite3_get_auxdata(ctx, 0));
        if (!motif) // SQLite dropped it at once (not a constant): compile per row
            motif = nullptr;
    }
    if (!motif) {
        QChar echap;
        if (argc == 3 && !EstNul(argv[2])) {
            const QString e = Texte(argv[2]);
            if (!e.isEmpty())
                echap = e[0];
        }
        // Validity is not tested again: this path is reached only after the same pattern and
        // escape compiled successfully above.
        const TMotif m = CompilerMotif(Texte(argv[0]), echap);
        return sqlite3_result_int(ctx, Apparier(m, Texte(argv[1]).toCaseFolded()) ? 1 : 0);
    }
    sqlite3_result_int(ctx, Apparier(*motif, Texte(argv[1]).toCaseFolded()) ? 1 : 0);
}

} // namespace

// "œuf" and "oeuf" share the key "oeuf", so the folded texts decide and "oeuf" comes first. Texts
// differing only in case give 0.
int ComparerTexteJet(QStringView a, QStringView b) {
    const QString pa = ClePrimaire(a), pb = ClePrimaire(b);
    int c = pa.compare(pb);
    if (c == 0)
        c = a.toString().toCaseFolded().compare(b.toString().toCaseFolded());
    return c < 0 ? -1 : c > 0 ? 1 : 0;
}

// An invalid pattern simply gives false here, whereas the SQL function raises an error.
bool LikeJet(QStringView texte, QStringView motif) {
    const TMotif m = CompilerMotif(motif);
    return m.valide && Apparier(m, texte.toString().toCaseFolded());
}

int EnregistrerComparaisonsJet(sqlite3* db) {
    int rc = sqlite3_create_collation(db, NomCollation, SQLITE_UTF8, nullptr, CollationJet);
    // Two arguments serve plain LIKE and three serve LIKE with ESCAPE. The first failure skips
    // what remains, and its code is returned.
    for (const int nbArgs : {2, 3})
        if (rc == SQLITE_OK)
            rc = sqlite3_create_function(db, "like", nbArgs, SQLITE_UTF8 | SQLITE_DETERMINISTIC, nullptr,
                                         FnLike, nullptr, nullptr);
    return rc;
}

} // namespace jet
