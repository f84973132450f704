/*
 * Turns the text of a filter into a tree of nodes and tests record slots against that tree. The
 * constructor cuts the text into tokens and parses them by recursive descent; Preparer then walks
 * the tree once to bind field names and convert literals, and Accepte walks it again for each
 * slot, reading what Preparer left in the nodes. So Preparer must run before Accepte: until then a
 * field node holds index -1. Logic is two-valued: a test that meets a null yields plain true or
 * false, and there is no "unknown".
 */
#include "platform/dataset/FiltreMem.h"
#include "platform/dataset/ColonneMem.h"
#include <QtCore/QRegularExpression>

namespace {

enum Op { OpEgal, OpDiff, OpInf, OpSup, OpInfEg, OpSupEg };

struct JetonFiltre {
    enum Genre { Fin, Ident, Texte, Nombre, Symbole } genre = Fin;
    QString texte;
    int position = 0;
};

// Declared noreturn because callers rely on it: they go on as if the bad case were excluded, with
// no return after the call.
[[noreturn]] void erreurSyntaxe(const QString& filtre, int position) {
    // The filter text is inserted last, so a "%1" inside it, as in LIKE '%1', is not taken for a
    // placeholder. Positions count from 0 internally and from 1 in the message.
    throw EDatabaseError(QStringLiteral("Erreur de syntaxe dans le filtre à la position %1 : %2")
                             .arg(position + 1)
                             .arg(filtre));
}

// Ends the list with a Fin token, so the parser can look at the current token without a bounds
// check, and one further whenever the current one is not Fin.
std::vector<JetonFiltre> decouper(const QString& f) {
    std::vector<JetonFiltre> jetons;
    qsizetype i = 0;
    const qsizetype n = f.size();
    while (i < n) {
        const QChar c = f[i];
        if (c.isSpace()) {
            ++i;
            continue;
        }
        JetonFiltre j;
        j.position = int(i);
        if (c == u'\'' || c == u'"') {
            j.genre = JetonFiltre::Texte;
            ++i;
            for (;;) {
                if (i >= n)
                    erreurSyntaxe(f, j.position);
                if (f[i] == c) {
                    // A doubled delimiter stands for one: 'l''an' gives l'an. The other kind of
                    // quote is an ordinary character here.
                    if (i + 1 < n && f[i + 1] == c) {
                        j.texte += c;
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                j.texte += f[i++];
            }
        } else if (c == u'[') {
            // Brackets allow names with spaces or punctuation; the name runs to the first closing
            // bracket, so it cannot contain one.
            const qsizetype fin = f.indexOf(u']', i);
            if (fin < 0)
                erreurSyntaxe(f, j.position);
            j.genre = JetonFiltre::Ident;
            j.texte = f.mid(i + 1, fin - i - 1);
            i = fin + 1;
        } else if (c.isDigit() || (c == u'.' && i + 1 < n && f[i + 1].isDigit())) {
            j.genre = JetonFiltre::Nombre;
            // Takes digits and points without checking their number: 1.2.3 becomes one token,
            // which nombre() later refuses. A minus sign is a separate symbol.
            while (i < n && (f[i].isDigit() || f[i] == u'.'))
                j.texte += f[i++];
        } else if (c.isLetter() || c == u'_') {
            j.genre = JetonFiltre::Ident;
            while (i < n && (f[i].isLetterOrNumber() || f[i] == u'_'))
                j.texte += f[i++];
        } else {
            j.genre = JetonFiltre::Symbole;
            const QString deux = f.mid(i, 2);
            // Two-character operators are tried first; otherwise "<=" would be cut into "<" and
            // "=", which the parser refuses.
            if (deux == u"<>" || deux == u"<=" || deux == u">=" || deux == u"!=") {
                j.texte = deux;
                i += 2;
            } else if (QStringView(u"=<>(),-").contains(c)) {
                j.texte = c;
                ++i;
            } else {
                erreurSyntaxe(f, j.position);
            }
        }
        jetons.push_back(std::move(j));
    }
    JetonFiltre fin;
    fin.position = int(n);
    jetons.push_back(fin);
    return jetons;
}

// Looks at identifiers alone, so the quoted text 'and' stays a text.
bool motCle(const JetonFiltre& j, const char* mot) {
    return j.genre == JetonFiltre::Ident && j.texte.compare(QLatin1StringView(mot), Qt::CaseInsensitive) == 0;
}

} // namespace

struct TFiltreMem::Noeud {
    // Et, Ou, Comparaison and Like use both children; Non and EstNul use g alone; In tests g
    // against liste; Champ and Litteral are leaves.
    enum Genre { Et, Ou, Non, Comparaison, Like, In, EstNul, Champ, Litteral } genre;
    int op = OpEgal;
    bool negation = false; // NOT LIKE, NOT IN, IS NOT NULL
    std::unique_ptr<Noeud> g, d;
    std::vector<std::unique_ptr<Noeud>> liste;
    QString nom;     // field
    QVariant valeur; // literal
    // Prepared.
    int champ = -1;
    TFieldType type = ftUnknown;
    // Filled by preparer() for a field compared with a literal, and left empty for other
    // comparisons; evaluer() picks its path by that emptiness.
    std::vector<TValeurChamp> valeurs; // literals converted to the field's type
    std::vector<bool> partiels;
    bool sansCasse = false;
    bool inverse = false; // literal on the left of a comparison
    // Set when the LIKE pattern is a literal; a computed pattern is compiled again for each slot.
    QRegularExpression motif;

    explicit Noeud(Genre genre) : genre(genre) {}
};

namespace {

using Noeud = TFiltreMem::Noeud;

// One method per level of precedence, loosest first: ou, et, non, comparaison, operande. Thus A OR
// B AND C groups as A OR (B AND C), and NOT A = 1 as NOT (A = 1). Each method leaves p_ on the
// first token it did not use.
class Analyseur {
public:
    Analyseur(const QString& f) : f_(f), j_(decouper(f)) {}
    std::unique_ptr<Noeud> analyser() {
        auto n = ou();
        // Leftover tokens are an error; without this test "A = 1 B" would be accepted as "A = 1".
        // It also refuses chains such as A = 1 = 2, since a comparison takes a single operator.
        if (j_[p_].genre != JetonFiltre::Fin)
            erreurSyntaxe(f_, j_[p_].position);
        return n;
    }

private:
    const JetonFiltre& cour() const { return j_[p_]; }
    bool symbole(const char* s) const {
        return cour().genre == JetonFiltre::Symbole && cour().texte == QLatin1StringView(s);
    }
    void attendre(const char* s) {
        if (!symbole(s))
            erreurSyntaxe(f_, cour().position);
        ++p_;
    }
    std::unique_ptr<Noeud> binaire(Noeud::Genre g, std::unique_ptr<Noeud> a, std::unique_ptr<Noeud> b) {
        auto n = std::make_unique<Noeud>(g);
        n->g = std::move(a);
        n->d = std::move(b);
        return n;
    }
    std::unique_ptr<Noeud> ou() {
        auto n = et();
        while (motCle(cour(), "OR")) {
            ++p_;
            n = binaire(Noeud::Ou, std::move(n), et());
        }
        return n;
    }
    std::unique_ptr<Noeud> et() {
        auto n = non();
        while (motCle(cour(), "AND")) {
            ++p_;
            n = binaire(Noeud::Et, std::move(n), non());
        }
        return n;
    }
    std::unique_ptr<Noeud> non() {
        if (motCle(cour(), "NOT")) {
            ++p_;
            auto n = std::make_unique<Noeud>(Noeud::Non);
            n->g = non();
            return n;
        }
        return comparaison();
    }
    std::unique_ptr<Noeud> comparaison() {
        auto g = operande();
        const JetonFiltre& j = cour();
        static const std::pair<const char*, int> ops[] = {{"=", OpEgal},  {"<>", OpDiff}, {"!=", OpDiff},
                                                          {"<", OpInf},   {">", OpSup},   {"<=", OpInfEg},
                                                          {">=", OpSupEg}};
        if (j.genre == JetonFiltre::Symbole) {
            for (const auto& [s, op] : ops) {
                if (j.texte == QLatin1StringView(s)) {
                    ++p_;
                    auto n = binaire(Noeud::Comparaison, std::move(g), operande());
                    n->op = op;
                    return n;
                }
            }
            // Another symbol, such as a closing parenthesis or a comma, belongs to the caller and
            // is not consumed.
            return g;
        }
        bool negation = false;
        // NOT is consumed here just before LIKE or IN. Elsewhere it stays in place and ends as a
        // syntax error in the caller.
        if (motCle(j, "NOT") && (motCle(j_[p_ + 1], "LIKE") || motCle(j_[p_ + 1], "IN"))) {
            negation = true;
            ++p_;
        }
        if (motCle(cour(), "LIKE")) {
            ++p_;
            auto n = binaire(Noeud::Like, std::move(g), operande());
            n->negation = negation;
            return n;
        }
        if (motCle(cour(), "IN")) {
            ++p_;
            auto n = std::make_unique<Noeud>(Noeud::In);
            n->negation = negation;
            n->g = std::move(g);
            attendre("(");
            // At least one item is required: "IN ()" fails in operande(). Items may be fields or
            // parenthesised expressions as well as literals.
            n->liste.push_back(operande());
            while (symbole(",")) {
                ++p_;
                n->liste.push_back(operande());
            }
            attendre(")");
            return n;
        }
        if (motCle(cour(), "IS")) {
            ++p_;
            auto n = std::make_unique<Noeud>(Noeud::EstNul);
            if (motCle(cour(), "NOT")) {
                n->negation = true;
                ++p_;
            }
            if (!motCle(cour(), "NULL"))
                erreurSyntaxe(f_, cour().position);
            ++p_;
            n->g = std::move(g);
            return n;
        }
        return g;
    }
    std::unique_ptr<Noeud> operande() {
        // A parenthesis restarts at the loosest level, so a whole condition can serve as an
        // operand, as in (A = 1) = TRUE.
        const JetonFiltre j = cour();
        if (symbole("(")) {
            ++p_;
            auto n = ou();
            attendre(")");
            return n;
        }
        auto lit = std::make_unique<Noeud>(Noeud::Litteral);
        // A minus is accepted before a number and nowhere else; in front of a field it falls to
        // the default case below and raises the error.
        if (symbole("-") && j_[p_ + 1].genre == JetonFiltre::Nombre) {
            ++p_;
            lit->valeur = nombre(cour(), true);
            ++p_;
            return lit;
        }
        switch (j.genre) {
        case JetonFiltre::Texte:
            lit->valeur = j.texte;
            break;
        case JetonFiltre::Nombre:
            lit->valeur = nombre(j, false);
            break;
        case JetonFiltre::Ident:
            if (motCle(j, "TRUE") || motCle(j, "VRAI"))
                lit->valeur = true;
            else if (motCle(j, "FALSE") || motCle(j, "FAUX"))
                lit->valeur = false;
            else if (motCle(j, "NULL"))
                lit->valeur = QVariant();
            else if (motCle(j, "AND") || motCle(j, "OR") || motCle(j, "NOT"))
                erreurSyntaxe(f_, j.position);
            else {
                auto c = std::make_unique<Noeud>(Noeud::Champ);
                c->nom = j.texte;
                ++p_;
                return c;
            }
            break;
        default:
            erreurSyntaxe(f_, j.position);
        }
        ++p_;
        return lit;
    }
    // Tries a 64-bit integer first to keep all digits, then a double for a decimal point or an
    // overflow: 9223372036854775808 is one too large and becomes a double. Negating v cannot
    // overflow, because the token carries no sign and v is at least 0.
    QVariant nombre(const JetonFiltre& j, bool negatif) {
        bool ok = false;
        if (!j.texte.contains(u'.')) {
            const qlonglong v = j.texte.toLongLong(&ok);
            if (ok)
                return negatif ? -v : v;
        }
        const double d = j.texte.toDouble(&ok);
        if (!ok)
            erreurSyntaxe(f_, j.position);
        return negatif ? -d : d;
    }

    // A reference, not a copy: the filter text must outlive the parser.
    const QString& f_;
    std::vector<JetonFiltre> j_;
    size_t p_ = 0;
};

// Mirrors an operator for swapped operands: 5 < A becomes A > 5. Equality and difference read the
// same both ways.
int inverserOp(int op) {
    switch (op) {
    case OpInf:
        return OpSup;
    case OpSup:
        return OpInf;
    case OpInfEg:
        return OpSupEg;
    case OpSupEg:
        return OpInfEg;
    default:
        return op;
    }
}

// c is the sign of a comparison, left against right; the default case is OpSupEg.
bool appliquerOp(int op, int c) {
    switch (op) {
    case OpEgal:
        return c == 0;
    case OpDiff:
        return c != 0;
    case OpInf:
        return c < 0;
    case OpSup:
        return c > 0;
    case OpInfEg:
        return c <= 0;
    default:
        return c >= 0;
    }
}

// Compare two values of possibly different kinds: numbers as numbers, otherwise as texts.
int comparerVariants(const QVariant& a, const QVariant& b, bool sansCasse) {
    // A text on either side forces a comparison as texts, even if it looks like a number: '10'
    // against 9 gives "10" before "9".
    bool oka = false, okb = false;
    const double x = a.toDouble(&oka), y = b.toDouble(&okb);
    if (oka && okb && a.typeId() != QMetaType::QString && b.typeId() != QMetaType::QString)
        return (x > y) - (x < y);
    const int c =
        sansCasse ? ComparerTexteSansCasse(a.toString(), b.toString()) : a.toString().compare(b.toString());
    return (c > 0) - (c < 0);
}

// % and * stand for any run of characters, _ and ? for one; the rest is escaped, so 'A.B%' becomes
// A\.B.* with a literal point. Anchoring makes the pattern cover the whole text rather than a part
// of it.
QRegularExpression motifLike(const QString& motif, bool sansCasse) {
    QString re;
    for (const QChar c : motif) {
        if (c == u'%' || c == u'*')
            re += QStringLiteral(".*");
        else if (c == u'_' || c == u'?')
            re += u'.';
        else
            re += QRegularExpression::escape(QString(c));
    }
    return QRegularExpression(QRegularExpression::anchoredPattern(re),
                              sansCasse ? QRegularExpression::CaseInsensitiveOption
                                        : QRegularExpression::NoPatternOption);
}

} // namespace

TFiltreMem::TFiltreMem(const QString& texte) {
    // The parser lives just for this call, while texte is still valid. An empty or blank text has
    // no operand and raises the syntax error, so a constructed filter has a root.
    Analyseur a(texte);
    racine_ = a.analyser();
}

// Defined here, where Noeud is complete; the header merely declares it, and unique_ptr needs the
// full type to delete it.
TFiltreMem::~TFiltreMem() = default;

namespace {

void preparer(Noeud& n, TMemDataSet& ds, TFilterOptions options) {
    n.sansCasse = options & foCaseInsensitive;
    // Children come first: the Comparaison case below reads the type that the Champ case stores in
    // its child.
    if (n.g)
        preparer(*n.g, ds, options);
    if (n.d)
        preparer(*n.d, ds, options);
    for (auto& e : n.liste)
        preparer(*e, ds, options);
    switch (n.genre) {
    case Noeud::Champ: {
        TField* f = ds.FieldByName(n.nom);
        n.champ = f->Index();
        n.type = f->DataType();
        break;
    }
    case Noeud::Comparaison: {
        // Puts the field on the left so that evaluer() has one layout to handle. Preparing again
        // does not swap back, as the literal is then on the right.
        if (n.g->genre == Noeud::Litteral && n.d->genre == Noeud::Champ) {
            std::swap(n.g, n.d);
            n.op = inverserOp(n.op);
        }
        if (n.g->genre == Noeud::Champ && n.d->genre == Noeud::Litteral) {
            n.type = n.g->type;
            // Works on a copy; the literal in the tree keeps its "*", so a later preparation with
            // other options starts from the same text.
            QVariant v = n.d->valeur;
            bool partiel = false;
            if (EstTypeTexte(n.type) && v.typeId() == QMetaType::QString && !(options & foNoPartialCompare) &&
                (n.op == OpEgal || n.op == OpDiff)) {
                QString t = v.toString();
                // 'Dup*' is stored as the key Dup with partiel set.
                if (t.endsWith(u'*')) {
                    t.chop(1);
                    partiel = true;
                    v = t;
                }
            }
            n.valeurs = {ValeurDepuisVariant(n.type, v)};
            n.partiels = {partiel};
        }
        break;
    }
    case Noeud::Like:
        if (n.d->genre == Noeud::Litteral)
            n.motif = motifLike(n.d->valeur.toString(), n.sansCasse);
        break;
    default:
        break;
    }
}

// The value of an operand: a literal as it stands, a field read from the slot, or the true/false
// result of a nested condition. evaluer() is passed in because it is defined further down.
QVariant valeur(const Noeud& n, TMemDataSet& ds, quint32 slot,
                bool (*eval)(const Noeud&, TMemDataSet&, quint32)) {
    if (n.genre == Noeud::Litteral)
        return n.valeur;
    if (n.genre == Noeud::Champ) {
        const TValeurChamp v = ds.ValeurEnregistrement(TBookmark{slot}, ds.Fields(n.champ));
        return VariantDepuisValeur(n.type, v);
    }
    return eval(n, ds, slot);
}

bool evaluer(const Noeud& n, TMemDataSet& ds, quint32 slot) {
    switch (n.genre) {
    case Noeud::Et:
        return evaluer(*n.g, ds, slot) && evaluer(*n.d, ds, slot);
    case Noeud::Ou:
        return evaluer(*n.g, ds, slot) || evaluer(*n.d, ds, slot);
    case Noeud::Non:
        return !evaluer(*n.g, ds, slot);
    case Noeud::Litteral:
        return n.valeur.toBool();
    case Noeud::Champ: {
        const QVariant v = valeur(n, ds, slot, evaluer);
        return v.isValid() && v.toBool();
    }
    case Noeud::EstNul: {
        const QVariant v = valeur(*n.g, ds, slot, evaluer);
        return v.isNull() != n.negation;
    }
    case Noeud::Comparaison: {
        if (!n.valeurs.empty()) {
            const TValeurChamp v = ds.ValeurEnregistrement(TBookmark{slot}, ds.Fields(n.g->champ));
            const TValeurChamp& cle = n.valeurs[0];
            // Against a null key, = accepts the slots whose field is null and <> those whose field
            // is filled.
            if (cle.nul)
                return (n.op == OpEgal) == v.nul;
            // A null field fails a comparison with a real value, <> included; yet NOT (A = 5)
            // accepts it, since Non inverts the false.
            if (v.nul)
                return false;
            int c;
            if (EstTypeTexte(n.type)) {
                // A matching prefix counts as equality: with 'Dup*', Dupont gives c = 0, so =
                // accepts it and <> refuses it. Without a match the full comparison cannot give 0,
                // since an equal text would also begin with the key.
                if (n.partiels[0] && (n.sansCasse ? CommenceParSansCasse(v.s, cle.s) : v.s.startsWith(cle.s)))
                    c = 0;
                else
                    c = n.sansCasse ? ComparerTexteSansCasse(v.s, cle.s) : v.s.compare(cle.s);
            } else if (EstTypeReel(n.type)) {
                c = (v.d > cle.d) - (v.d < cle.d);
            } else if (EstTypeEntier(n.type)) {
                // Compared rather than subtracted: a difference of two 64-bit values can overflow
                // or lose its sign when cut to int.
                c = (v.i > cle.i) - (v.i < cle.i);
            } else {
                c = v.b.compare(cle.b);
            }
            return appliquerOp(n.op, c);
        }
        const QVariant a = valeur(*n.g, ds, slot, evaluer), b = valeur(*n.d, ds, slot, evaluer);
        // Two nulls are equal and a null differs from a value; the ordering operators are false as
        // soon as one side is null.
        if (a.isNull() || b.isNull())
            return n.op == OpEgal ? a.isNull() == b.isNull() : (n.op == OpDiff && a.isNull() != b.isNull());
        return appliquerOp(n.op, comparerVariants(a, b, n.sansCasse));
    }
    case Noeud::Like: {
        const QVariant a = valeur(*n.g, ds, slot, evaluer);
        // Null is refused by LIKE and NOT LIKE alike, before negation is applied.
        if (a.isNull())
            return false;
        const QRegularExpression motif =
            n.d->genre == Noeud::Litteral
                ? n.motif
                : motifLike(valeur(*n.d, ds, slot, evaluer).toString(), n.sansCasse);
        return motif.match(a.toString()).hasMatch() != n.negation;
    }
    case Noeud::In: {
        const QVariant a = valeur(*n.g, ds, slot, evaluer);
        // As with LIKE, a null is neither in the list nor outside it.
        if (a.isNull())
            return false;
        // The first equal item settles the result: for A NOT IN (1, 2), a 2 stops at the second
        // item with false, while a 3 passes the whole list and gives true.
        for (const auto& e : n.liste) {
            if (comparerVariants(a, valeur(*e, ds, slot, evaluer), n.sansCasse) == 0)
                return !n.negation;
        }
        return n.negation;
    }
    }
    // Each genre returns in the switch; a new one added without a case would end here and refuse
    // the slot.
    return false;
}

} // namespace

// Can be run again when the fields or options change: results are overwritten from the literals
// and names kept in the tree.
void TFiltreMem::Preparer(TMemDataSet& ds, TFilterOptions options) {
    preparer(*racine_, ds, options);
}

// ds must have the field layout used in Preparer, since fields are found by the index stored then.
bool TFiltreMem::Accepte(TMemDataSet& ds, quint32 slot) const {
    return evaluer(*racine_, ds, slot);
}
