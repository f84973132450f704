/*
 * Turns a query's SQL text and its named parameters into the literal statement the engine
 * receives, and runs that statement when the query is opened or executed. Setting the text
 * extracts the tables and rebuilds the parameter list; sending it replaces each parameter mark by
 * its value written as SQL. An opening spans two hooks: DoBeforeOpen raises the internal-operation
 * flag and DoAfterOpen, or the failure path of either, lowers it. EnAlimentation is set while the
 * engine feeds rows, so that the hooks let those rows through without writing them back. Posts and
 * deletes of a live query go to the engine from the "before" hooks, and a master's row change
 * closes and reopens the query.
 */
#include "data/U_ZuvQuery.h"
#include "data/U_ZuvDAL.h"
#include "data/U_ZuvDALException.h"
#include "data/U_ZuvDataBase.h"
#include "data/sql/U_AdaptationSQL.h"
#include "data/sql/U_OutilsTexteSQL.h"
#include "foundation/noyau/U_JournalErreurs.h"
#include "foundation/noyau/U_UtilsDivers.h"
#include "foundation/texte/U_UtilsDiversTexte.h"
#include "foundation/texte/U_ZuvType.h"
#include "platform/DateJour.h"
#include <QtCore/QScopeGuard>

using OutilsTexteSQL::ChercherHorsLitteraux;
using OutilsTexteSQL::EstCaractereNom;
using OutilsTexteSQL::MasqueLitteraux;
using OutilsTexteSQL::Rogner;

// ---------------------------------------------------------------------------------------------
// Parameters

void TParam::SetValue(const QVariant& valeur) {
    valeur_ = valeur;
    // The type is inferred only while it is unknown, and a null infers nothing, so a later value
    // can still set it. After an int 5 the type stays ftInteger: a following "abc" is stored, but
    // ValeurParametreSQL raises for it.
    if (DataType != ftUnknown || valeur.isNull())
        return;
    switch (valeur.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Short:
    case QMetaType::UShort:
        DataType = ftInteger;
        break;
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
        DataType = ftLargeint;
        break;
    case QMetaType::Double:
    case QMetaType::Float:
        DataType = ftFloat;
        break;
    case QMetaType::Bool:
        DataType = ftBoolean;
        break;
    case QMetaType::QDate:
        DataType = ftDate;
        break;
    case QMetaType::QDateTime:
        DataType = ftDateTime;
        break;
    default:
        // Monnaie is a custom metatype without a constant to switch on, hence the comparison here.
        // Whatever is not listed above, strings included, becomes ftString.
        DataType = valeur.metaType() == QMetaType::fromType<Monnaie>() ? ftCurrency : ftString;
    }
}

QString TParam::AsString() const {
    return ConvertirVariantEnChaine(valeur_);
}
// Unlike SetValue, the typed setters replace a type that is already known.
void TParam::SetAsString(const QString& v) {
    DataType = ftString;
    valeur_ = v;
}
void TParam::SetAsInteger(qint32 v) {
    DataType = ftInteger;
    valeur_ = v;
}
void TParam::SetAsLargeInt(qint64 v) {
    DataType = ftLargeint;
    valeur_ = v;
}
void TParam::SetAsFloat(double v) {
    DataType = ftFloat;
    valeur_ = v;
}
void TParam::SetAsCurrency(Monnaie v) {
    DataType = ftCurrency;
    valeur_ = QVariant::fromValue(v);
}
void TParam::SetAsBoolean(bool v) {
    DataType = ftBoolean;
    valeur_ = v;
}
void TParam::SetAsDate(const QDate& v) {
    DataType = ftDate;
    valeur_ = v;
}
// The day number is stored as a QDateTime, so ValeurParametreSQL checks and writes it through its
// date-time case.
void TParam::SetAsDateTime(double jour) {
    DataType = ftDateTime;
    valeur_ = JourEnDateHeure(jour);
}

// Each parameter is cloned, so the two lists share nothing, and pointers obtained earlier from
// this list are dangling afterwards. Without the self-assignment test, clearing would empty the
// source before it is copied.
TParams& TParams::operator=(const TParams& autre) {
    if (this == &autre)
        return *this;
    items_.clear();
    for (const auto& p : autre.items_)
        items_.push_back(std::make_unique<TParam>(*p));
    return *this;
}

// The list keeps ownership of the parameter returned. Names are compared without case, and a
// missing name gives null, where ParamByName raises.
TParam* TParams::FindParam(const QString& nom) const {
    for (const auto& p : items_)
        if (p->Name.compare(nom, Qt::CaseInsensitive) == 0)
            return p.get();
    return nullptr;
}

TParam* TParams::ParamByName(const QString& nom) const {
    if (TParam* p = FindParam(nom))
        return p;
    throw EDatabaseError(QStringLiteral("Paramètre '%1' non trouvé").arg(nom));
}

// Duplicates are not looked for, so the caller tests FindParam first, as ChangementSQL does. The
// pointer stays valid when more parameters are added, since each one is allocated on its own.
TParam* TParams::CreateParam(TFieldType type, const QString& nom) {
    items_.push_back(std::make_unique<TParam>(nom, type));
    return items_.back().get();
}

// Values are matched by name: a parameter the source lacks keeps its own type and value. The type
// is copied before the value, so that SetValue does not infer another one from it.
void TParams::AssignValues(const TParams& source) {
    for (const auto& p : items_) {
        if (const TParam* s = source.FindParam(p->Name); s && s != p.get()) {
            p->DataType = s->DataType;
            p->SetValue(s->Value());
        }
    }
}

namespace {

// The inside of a Jet #date# literal: digits, separators, blanks and AM/PM letters.
bool EstInterieurDate(QStringView t) {
    // An empty inside is no date, so in "##" MarquesParametres steps over the first # alone.
    if (t.isEmpty())
        return false;
    for (QChar c : t)
        if (!c.isDigit() && !QStringView(u"/-:. APMapm").contains(c))
            return false;
    return true;
}

} // namespace

namespace {

// Field type of a Jet parameter declaration's type word.
TFieldType TypeDeclare(const QString& type) {
    // A word that is not listed gives ftUnknown, which leaves the type to be set by the first
    // value or by the master's field. CURRENCY and MONEY stay apart from the reals because
    // ValeurParametreSQL rounds amounts and not reals.
    static const struct {
        const char16_t* nom;
        TFieldType type;
    } types[] = {
        {u"TEXT", ftString},       {u"CHAR", ftString},      {u"VARCHAR", ftString},
        {u"STRING", ftString},     {u"MEMO", ftString},      {u"LONGTEXT", ftString},
        {u"LONG", ftInteger},      {u"INTEGER", ftInteger},  {u"INT", ftInteger},
        {u"SHORT", ftInteger},     {u"SMALLINT", ftInteger}, {u"BYTE", ftInteger},
        {u"BIGINT", ftLargeint},   {u"DOUBLE", ftFloat},     {u"FLOAT", ftFloat},
        {u"SINGLE", ftFloat},      {u"REAL", ftFloat},       {u"IEEEDOUBLE", ftFloat},
        {u"IEEESINGLE", ftFloat},  {u"NUMERIC", ftFloat},    {u"DECIMAL", ftFloat},
        {u"CURRENCY", ftCurrency}, {u"MONEY", ftCurrency},   {u"DATETIME", ftDateTime},
        {u"DATE", ftDateTime},     {u"TIME", ftDateTime},    {u"YESNO", ftBoolean},
        {u"BIT", ftBoolean},       {u"BOOLEAN", ftBoolean},  {u"LOGICAL", ftBoolean},
    };
    for (const auto& t : types)
        if (type.compare(QStringView(t.nom), Qt::CaseInsensitive) == 0)
            return t.type;
    return ftUnknown;
}

} // namespace

// Reads a leading declaration such as "PARAMETERS [My day] DateTime, n Long; SELECT ...", which
// gives two entries and a *fin just past the semicolon. It is all or nothing: a malformed
// declaration, or one without its semicolon, gives an empty list and leaves *fin at 0.
// "PARAMETERS;" declares nothing yet moves *fin, so a caller must test *fin, not the list, to know
// whether there is a declaration.
QList<TDeclarationParametre> DeclarationsParametres(const QString& t, qsizetype* fin) {
    QList<TDeclarationParametre> r;
    if (fin)
        *fin = 0;
    qsizetype i = 0;
    while (i < t.size() && t[i].isSpace())
        ++i;
    // A name character right after the ten letters means a longer identifier, not the keyword.
    if (t.mid(i, 10).compare(u"PARAMETERS", Qt::CaseInsensitive) != 0 || i + 10 >= t.size() ||
        EstCaractereNom(t[i + 10]))
        return r;
    i += 10;
    // [name] TYPE[(n)], ... ;  (a name in brackets may hold blanks)
    for (;;) {
        // Commas are skipped like blanks, so "a Long b Text;" is read as two declarations too.
        while (i < t.size() && (t[i].isSpace() || t[i] == u','))
            ++i;
        if (i >= t.size())
            return {};
        if (t[i] == u';') {
            if (fin)
                *fin = i + 1;
            return r;
        }
        TDeclarationParametre d;
        if (t[i] == u'[') {
            const qsizetype f = t.indexOf(u']', i + 1);
            if (f < 0)
                return {};
            d.nom = t.mid(i + 1, f - i - 1);
            i = f + 1;
        } else {
            const qsizetype debut = i;
            while (i < t.size() && EstCaractereNom(t[i]))
                ++i;
            d.nom = t.mid(debut, i - debut);
        }
        while (i < t.size() && t[i].isSpace())
            ++i;
        const qsizetype debutType = i;
        while (i < t.size() && EstCaractereNom(t[i]))
            ++i;
        if (d.nom.isEmpty() || i == debutType)
            return {};
        // An unknown type word does not reject the declaration: the name still counts as declared,
        // with type ftUnknown.
        d.type = TypeDeclare(t.mid(debutType, i - debutType));
        while (i < t.size() && t[i].isSpace())
            ++i;
        if (i < t.size() && t[i] == u'(') { // TEXT(50)
            const qsizetype f = t.indexOf(u')', i);
            if (f < 0)
                return {};
            i = f + 1;
        }
        r.append(d);
    }
}

// The statement without its leading PARAMETERS declaration.
static QString SansDeclaration(const QString& t) {
    // Callers recognise a statement by its first word, which with the declaration left in place
    // would be PARAMETERS and match no verb.
    qsizetype fin = 0;
    DeclarationsParametres(t, &fin);
    return fin > 0 ? t.mid(fin) : t;
}

// Finds the marks in one pass from left to right, so they come out in ascending position without
// overlapping; ChangementSQL and TexteRequete rely on this when they copy the text between them.
// Positions are valid only in the very text passed in. "WHERE a=:x AND b=':y'" gives a single
// mark, x, at position 8 with length 2, because the quoted one is skipped.
std::vector<TMarqueParametre> MarquesParametres(const QString& t) {
    std::vector<TMarqueParametre> marques;
    const qsizetype n = t.size();
    qsizetype i = 0;
    // A leading PARAMETERS declaration goes (a mark without name); the names it declares are
    // placeholders where they stand in brackets.
    const QList<TDeclarationParametre> declares = DeclarationsParametres(t, &i);
    if (i > 0)
        marques.push_back({0, i, QString()});
    while (i < n) {
        const QChar c = t[i];
        // Colons inside quotes or brackets are never marks. A bracketed name counts only when it
        // was declared, and its mark then covers the brackets: [n] has length 3. Any other
        // bracketed name is left as an ordinary identifier.
        if (c == u'\'' || c == u'"' || c == u'[') {
            const qsizetype fin = t.indexOf(c == u'[' ? QChar(u']') : c, i + 1);
            if (c == u'[' && fin > 0) {
                const QString nom = t.mid(i + 1, fin - i - 1);
                for (const TDeclarationParametre& d : declares)
                    if (d.nom.compare(nom, Qt::CaseInsensitive) == 0) {
                        marques.push_back({i, fin - i + 1, d.nom});
                        break;
                    }
            }
            // Without a closing delimiter the scan ends here, so nothing after an open quote or
            // bracket is taken as a mark.
            i = fin < 0 ? n : fin + 1; // a doubled quote closes and reopens: same result
            continue;
        }
        if (c == u'#') {
            const qsizetype fin = t.indexOf(u'#', i + 1);
            // A date literal is skipped whole, which keeps the colons of #10:30:00# from being
            // read as marks. Any other # counts as one ordinary character, so it does not hide the
            // text up to the next #.
            i = (fin > 0 && EstInterieurDate(QStringView(t).mid(i + 1, fin - i - 1))) ? fin + 1 : i + 1;
            continue;
        }
        if (c == u':') {
            // A doubled colon is stepped over as a pair; otherwise the second one would start a
            // mark with the word that follows.
            if (i + 1 < n && t[i + 1] == u':') {
                i += 2;
                continue;
            }
            qsizetype k = i + 1;
            while (k < n && EstCaractereNom(t[k]))
                ++k;
            if (k > i + 1)
                marques.push_back({i, k - i, t.mid(i + 1, k - i - 1)});
            i = k;
            continue;
        }
        ++i;
    }
    return marques;
}

// The result goes into the statement as it is, so each case returns a complete literal or raises.
// Numbers are parsed and printed again rather than copied: " 12 " in an integer parameter gives
// 12, and "12a" raises.
QString ValeurParametreSQL(const TParam& p) {
    const QVariant& v = p.Value();
    // Only throws; the QString return type lets it stand as a branch of the conditional
    // expressions below.
    auto incorrect = [&]() -> QString {
        throw TZuvDALException(QStringLiteral("Valeur \"%1\" incorrecte pour le paramètre \"%2\" !")
                                   .arg(ConvertirVariantEnChaine(v), p.Name));
    };
    switch (p.DataType) {
    case ftUnknown:
        throw TZuvDALException(
            QStringLiteral("Le type de paramètre du champ \"%1\" n'est pas affecté !").arg(p.Name));
    case ftSmallint:
    case ftInteger:
    case ftWord:
    case ftAutoInc:
    case ftLargeint: {
        if (v.isNull())
            return QStringLiteral("NULL");
        // Handled apart because a bool variant converts to the text "true" or "false", which does
        // not parse as a number.
        if (v.typeId() == QMetaType::Bool)
            return v.toBool() ? QStringLiteral("1") : QStringLiteral("0");
        // Going through text refuses a fraction instead of rounding it: 3.0 becomes "3" and
        // passes, 3.7 raises.
        bool ok = false;
        const qint64 entier = v.toString().trimmed().toLongLong(&ok);
        return ok ? QString::number(entier) : incorrect();
    }
    case ftBoolean:
        if (v.isNull())
            return QStringLiteral("NULL");
        if (v.typeId() == QMetaType::Bool)
            return v.toBool() ? QStringLiteral("True") : QStringLiteral("False");
        {
            // Anything but a bool must be a whole number, and every non-zero one is True: "2"
            // gives True, while the text "true" raises.
            bool ok = false;
            const qint64 entier = v.toString().trimmed().toLongLong(&ok);
            return ok ? (entier != 0 ? QStringLiteral("True") : QStringLiteral("False")) : incorrect();
        }
    case ftFloat:
    case ftCurrency: {
        if (v.isNull())
            return QStringLiteral("NULL");
        // An amount kept in a currency parameter is written from its exact value; only a real
        // parameter sends it through a double.
        if (v.metaType() == QMetaType::fromType<Monnaie>())
            return p.DataType == ftCurrency ? MontantEnTexteSQL(v.value<Monnaie>())
                                            : FlottantEnTexteSQLExact(v.value<Monnaie>().versDouble());
        bool ok = false;
        double d = 0;
        if (v.typeId() == QMetaType::QString)
            ok = EssayerTexteEnFlottant(v.toString(), d);
        else
            d = v.toDouble(&ok);
        if (!ok)
            return incorrect();
        // An amount has at most four decimals; a real is no amount and keeps its value.
        if (p.DataType == ftFloat)
            return FlottantEnTexteSQLExact(d);
        // A tie goes to the even last digit: 0.03125 lies exactly halfway between two amounts and
        // gives 0.0312.
        return MontantEnTexteSQL(Monnaie::depuisDouble(d, Arrondi::AuPlusProchePair));
    }
    default: {
        // Texts and dates share this case. A number in a date parameter is a day count and is
        // turned into a date-time before it becomes text; the same number in a text parameter is
        // written as a number.
        const bool date = p.DataType == ftDate || p.DataType == ftDateTime;
        const bool jour = date && (v.typeId() == QMetaType::Double || v.typeId() == QMetaType::Int);
        // A day no Jet base holds is refused before the statement is sent, as a date literal is.
        if (jour)
            VerifierDateAdmise(v.toDouble());
        else if (date && v.typeId() == QMetaType::QDateTime)
            VerifierDateAdmise(DateHeureEnJour(v.toDateTime()));
        else if (date && v.typeId() == QMetaType::QDate)
            VerifierDateAdmise(DateEnJour(v.toDate()));
        return LitteralTexteJet(ConvertirVariantEnChaine(jour ? QVariant(JourEnDateHeure(v.toDouble())) : v));
    }
    }
}

// ---------------------------------------------------------------------------------------------
// TZuvQuery

namespace {

// Words that can stand among the table names of a clause. The comparison is exact, so the word
// tested must already be in upper case.
const char* const kMotsCles[] = {"IN", "ON", "INNER", "JOIN", "LEFT", "RIGHT", "HAVING", "UNION"};

bool EstMotCleSQL(const QString& mot) {
    for (const char* m : kMotsCles)
        if (mot == QLatin1String(m))
            return true;
    return false;
}

[[noreturn]] void NonConnectee() {
    throw TZuvDALException(QStringLiteral("La base de données n'est pas connectée !"));
}

// Text after the first word (leading blanks and opening parentheses skipped).
QString ApresPremierMot(const QString& texte) {
    // The result starts with the blank after the word: "SELECT * FROM T" gives " * FROM T".
    // Indexes and literal masks are therefore computed on this remainder, not on the full
    // statement.
    qsizetype i = 0;
    while (i < texte.size() && (texte[i].unicode() <= u' ' || texte[i] == u'('))
        ++i;
    while (i < texte.size() && texte[i].unicode() > u' ')
        ++i;
    return texte.mid(i);
}

// Index where a keyword lies outside literals as a whole word; -1 when none.
qsizetype Chercher(const QString& texte, const std::vector<bool>& masque, QStringView mot,
                   qsizetype depuis = 0) {
    return ChercherHorsLitteraux(texte, mot, masque, depuis, Qt::CaseInsensitive, true);
}

QString PremierMotDe(const QString& texte) {
    return OutilsTexteSQL::PremierMotBrut(OutilsTexteSQL::RognerGauche(texte));
}

} // namespace

TZuvQuery::TZuvQuery(QObject* owner) : TZuvDataSet(owner) {}

TZuvQuery::~TZuvQuery() {
    // The master is disconnected first, so that a row change cannot reopen a query being
    // destroyed. The close happens here because, once this destructor has ended, virtual calls no
    // longer reach this class's close hooks. Errors are swallowed, as an exception leaving a
    // destructor ends the program.
    QObject::disconnect(cnxMaitre_);
    if (Active()) {
        try {
            Close();
        } catch (...) {
        }
    }
}

void TZuvQuery::SetSQL(const QString& texte) {
    SetSQL(QStringList{texte});
}

// Setting an identical text does nothing and leaves an open query open. Otherwise the dataset is
// closed and its tables are extracted at once, so a text that cannot be used is refused here. On
// failure the old text comes back but the dataset stays closed.
void TZuvQuery::SetSQL(const QStringList& lignes) {
    if (lignes.join(QStringLiteral("\r\n")) == sql_.join(QStringLiteral("\r\n")))
        return;
    Close();
    QStringList ancien = sql_;
    sql_ = lignes; // the extraction reads the new text
    try {
        listeTables_ = ExtraireNomTables(TexteSQL(), DataBase());
        tablesExtraites_ = true;
        if (requestLive_ && listeTables_.size() > 1)
            throw TZuvDALException(QStringLiteral("La clause \"FROM\" contient plusieurs tables !"));
    } catch (...) {
        sql_ = ancien;
        // The list may already hold the refused text's tables; clearing the flag makes ListeTables
        // extract them again from the restored text.
        tablesExtraites_ = false;
        throw;
    }
    ChangementSQL();
}

void TZuvQuery::SetParamCheck(bool valeur) {
    paramCheck_ = valeur;
    ChangementSQL();
}

// Rebuilds the parameters and text_, in which each mark becomes "?". One parameter is made per
// name, whatever its case: "A=:x OR B=:X" gives "A=? OR B=?" and the single parameter x. The
// statement sent to the engine does not come from text_ but from TexteRequete.
void TZuvQuery::ChangementSQL() {
    Close();
    const QString texte = sql_.join(QStringLiteral("\r\n"));
    // With checking off, the parameters stay as they are, and TexteRequete still replaces the
    // marks that match one of them.
    if (!paramCheck_) {
        text_ = texte;
        return;
    }
    TParams anciens = params_;
    params_.Clear();
    text_.clear();
    qsizetype depuis = 0;
    const QList<TDeclarationParametre> declares = DeclarationsParametres(texte);
    for (const TMarqueParametre& m : MarquesParametres(texte)) {
        text_ += QStringView(texte).mid(depuis, m.position - depuis);
        depuis = m.position + m.longueur;
        if (m.nom.isEmpty())
            continue; // the declaration
        text_ += u'?';
        if (!params_.FindParam(m.nom)) {
            TFieldType type = ftUnknown;
            for (const TDeclarationParametre& d : declares)
                if (d.nom.compare(m.nom, Qt::CaseInsensitive) == 0)
                    type = d.type;
            TParam* p = params_.CreateParam(type, m.nom);
            // A parameter that was there before keeps its value and type across a text change and
            // only takes the new spelling of its name.
            if (const TParam* a = anciens.FindParam(m.nom))
                *p = TParam(*a), p->Name = m.nom;
        }
    }
    text_ += QStringView(texte).mid(depuis);
}

// Puts the statement on one line: each line end outside quotes becomes one blank, CR LF counting
// as one, while line ends inside a quoted text are data and stay. ExtraireNomTables needs this, as
// it looks for clause words such as " WHERE " with their surrounding blanks.
QString TZuvQuery::TexteSQL() const {
    const QString joint = sql_.join(QStringLiteral("\r\n"));
    QString r;
    r.reserve(joint.size());
    QChar delimiteur;
    bool dedans = false;
    for (qsizetype i = 0; i < joint.size(); ++i) {
        const QChar c = joint[i];
        if (dedans) {
            r += c;
            if (c == delimiteur)
                dedans = false;
        } else if (c == u'\'' || c == u'"') {
            dedans = true;
            delimiteur = c;
            r += c;
        } else if (c == u'\r' || c == u'\n') {
            if (c == u'\r' && i + 1 < joint.size() && joint[i + 1] == u'\n')
                ++i;
            r += u' ';
        } else {
            r += c;
        }
    }
    return Rogner(r);
}

// Builds the statement to send by copying the text between marks and writing the values in their
// place. Since this is one pass, a value that itself contains ":y" is not scanned again. With only
// x set to 5, "A=:x AND B=:y" gives "A=5 AND B=:y": a mark without a parameter stays as written.
QString TZuvQuery::TexteRequete() const {
    const QString texte = TexteSQL();
    const std::vector<TMarqueParametre> marques = MarquesParametres(texte);
    if (params_.Count() == 0 && marques.empty())
        return texte;
    // All values are converted first, so a parameter without a type raises even when no mark in
    // the text uses it.
    QStringList valeurs;
    for (int i = 0; i < params_.Count(); ++i)
        valeurs << ValeurParametreSQL(*params_.Items(i));
    QString r;
    qsizetype depuis = 0;
    for (const TMarqueParametre& m : marques) {
        if (m.nom.isEmpty()) { // the declaration
            r += QStringView(texte).mid(depuis, m.position - depuis);
            depuis = m.position + m.longueur;
            continue;
        }
        for (int i = 0; i < params_.Count(); ++i) {
            if (params_.Items(i)->Name.compare(m.nom, Qt::CaseInsensitive) == 0) {
                r += QStringView(texte).mid(depuis, m.position - depuis);
                r += valeurs[i];
                depuis = m.position + m.longueur;
                break;
            }
        }
    }
    r += QStringView(texte).mid(depuis);
    return r;
}

QStringList ExtraireNomTables(const QString& texte, TZuvDataBase* base) {
    if (texte.isEmpty())
        return {};
    Tracer(QStringLiteral("ExtraireNomTables"), texte);
    const QString corps = SansDeclaration(texte);
    const QString mot = PremierMot(corps);
    const QString reste = ApresPremierMot(corps);
    const std::vector<bool> masque = MasqueLitteraux(reste, TFormeLitteraux::Jet);
    const QString haut = reste.toUpper();
    QString partie;
    if (haut.contains(QStringLiteral("INFORMATION_SCHEMA"))) {
        partie = QStringLiteral("INFORMATION_SCHEMA");
    } else if (haut.contains(QStringLiteral("LAST_INSERT_ID"))) {
        partie = QStringLiteral("LAST_INSERT_ID");
    } else if (mot == u"SELECT" || mot == u"DELETE") {
        const qsizetype from = Chercher(reste, masque, u"FROM");
        if (from >= 0) {
            const qsizetype debut = from + 4;
            // The table part ends at the first of these clauses found, tried in the order SQL
            // requires of them; without any, it runs to the end of the text.
            qsizetype fin = Chercher(reste, masque, u" WHERE ", debut);
            if (fin < 0 && mot == u"SELECT")
                fin = Chercher(reste, masque, u" GROUP BY ", debut);
            if (fin < 0 && mot == u"SELECT")
                fin = Chercher(reste, masque, u" ORDER BY ", debut);
            partie = reste.mid(debut, fin < 0 ? -1 : fin - debut);
        }
    } else if (mot == u"UPDATE") {
        const qsizetype set = Chercher(reste, masque, u"SET");
        partie = set < 0 ? reste : reste.left(set);
    } else if (mot == u"INSERT") {
        const QString apres = ApresPremierMot(reste); // after INTO
        const std::vector<bool> m2 = MasqueLitteraux(apres, TFormeLitteraux::Jet);
        // The target ends at the column list or at VALUES, whichever comes first: "INTO T (A)
        // VALUES (1)" is cut at the parenthesis and "INTO T VALUES (1)" at VALUES. With neither,
        // as in an INSERT from a SELECT, the whole remainder is kept and the lookup below picks
        // the tables out of it.
        const qsizetype par = ChercherHorsLitteraux(apres, u"(", m2, 0, Qt::CaseSensitive, false);
        const qsizetype values = Chercher(apres, m2, u" VALUES");
        qsizetype fin = par;
        if (par < 0 || (values >= 0 && values < par))
            fin = values;
        partie = fin < 0 ? apres : apres.left(fin);
    } else if (mot == u"CREATE" || mot == u"DROP" || mot == u"ALTER") {
        const QString r = OutilsTexteSQL::RognerGauche(reste);
        // An index statement names its table after ON, the others after TABLE. "CREATE UNIQUE
        // INDEX I ON T(A)" and "CREATE TABLE T(A LONG)" both give T once the parenthesis is cut
        // off.
        const bool index = r.startsWith(QStringLiteral("INDEX "), Qt::CaseInsensitive) ||
                           Chercher(r, MasqueLitteraux(r, TFormeLitteraux::Jet), u" INDEX ") >= 0;
        const QStringView cle = index ? QStringView(u" ON ") : QStringView(u"TABLE ");
        const qsizetype p = r.indexOf(cle, 0, Qt::CaseInsensitive);
        if (p >= 0) {
            partie = PremierMotDe(r.mid(p + cle.size()));
            if (const qsizetype par = partie.indexOf(u'('); par >= 0)
                partie.truncate(par);
        }
    } else if (mot == u"SHOW") {
        partie.clear();
    } else {
        throw TZuvDALException(QStringLiteral("Ordre SQL non reconnu !"));
    }

    for (QChar& c : partie)
        if (QStringView(u"[]().,=").contains(c) || c.unicode() < u' ')
            c = u' ';
    partie = partie.simplified();

    QStringList liste;
    // Several words mean that aliases, fields or join conditions may be mixed in, so only names
    // the base knows as tables are kept. "A INNER JOIN B ON A.X = B.X" becomes the words A INNER
    // JOIN B ON A X B X and leaves A and B. Without a base nothing can be recognised here.
    if (partie.contains(u' ')) {
        for (const QString& m : partie.split(u' ', Qt::SkipEmptyParts)) {
            const QString nom = m.toUpper();
            if (!liste.contains(nom) && !EstMotCleSQL(nom) && base && base->StructureTableExiste(nom))
                liste << nom;
        }
    } else {
        // A single word is taken without asking the base, and in its own case, so a plain
        // one-table query can be set before a base is linked.
        liste << partie;
    }
    // The order is alphabetical, not that of the clause, so the first entry is not necessarily the
    // main table.
    liste.sort(Qt::CaseInsensitive);
    if (liste.isEmpty() && mot != u"CREATE" && mot != u"DROP")
        throw TZuvDALException(QStringLiteral("Aucune table n'a été identifiée dans la requête !"));
    return liste;
}

const QStringList& TZuvQuery::ListeTables() {
    // Extracted on first use and kept until the text changes or the dataset closes.
    if (!tablesExtraites_) {
        listeTables_ = ExtraireNomTables(TexteSQL(), DataBase());
        tablesExtraites_ = true;
    }
    return listeTables_;
}

QString TZuvQuery::NomTable(bool autoriserPlusieursTables) const {
    const QStringList& liste = const_cast<TZuvQuery*>(this)->ListeTables();
    if (liste.size() > 1 && !autoriserPlusieursTables)
        throw TZuvDALException(QStringLiteral("La clause \"FROM\" contient plusieurs tables !"));
    return liste.join(u',');
}

void TZuvQuery::SetRequestLive(bool valeur) {
    // Tested before anything is assigned, so a refusal leaves the query as it was. A query without
    // text passes; SetSQL makes the same test when the text arrives.
    if (valeur && !requestLive_ && !TexteSQL().isEmpty() && ListeTables().size() > 1)
        throw TZuvDALException(QStringLiteral("La clause \"FROM\" contient plusieurs tables !"));
    requestLive_ = valeur;
    // On an open query the key is read at once, since DoAfterOpen, which otherwise reads it, has
    // already run.
    if (valeur && Active() && DataBase())
        ChampsClePrimaire = DataBase()->ObtenirChampsClePrimaire(NomTable(false));
    ReadOnly = !valeur;
}

bool TZuvQuery::RenvoieDesLignes() const {
    const QString mot = PremierMot(SansDeclaration(TexteSQL()));
    return mot == u"SELECT" || mot == u"SHOW";
}

// On return both the base and its engine are non-null, but the base may still be closed: callers
// then open it or raise.
void TZuvQuery::VerifierBase(TZuvDataBase*& base) const {
    base = const_cast<TZuvQuery*>(this)->DataBase();
    if (!base && DatabaseName().trimmed().isEmpty())
        throw TZuvDALException(QStringLiteral("Connexion manquante !"));
    if (!base || !base->Moteur())
        throw TZuvDALException(
            QStringLiteral("Aucun moteur est relié à la base de données \"%1\" !").arg(DatabaseName()));
}

// Only the link is made here; the parameters take the master's values at the next opening. Null
// removes the link.
void TZuvQuery::SetDataSource(TMemDataSet* maitre) {
    QObject::disconnect(cnxMaitre_);
    dataSource_ = maitre;
    valeursMaitre_.clear();
    if (maitre)
        cnxMaitre_ =
            connect(maitre, &TMemDataSet::enregistrementChange, this, [this] { ChangementMaitre(); });
}

// Needs a non-null dataSource_, which the caller tests. Each parameter must have a field of the
// same name in the master, even one that was given a value by hand. The values are remembered in
// parameter order for ChangementMaitre to compare.
void TZuvQuery::ParametresDuMaitre() {
    TMemDataSet* maitre = dataSource_;
    if (!maitre->Active())
        throw TZuvDALException(QStringLiteral("Le dataset \"%1\" n'est pas ouvert !").arg(maitre->Name()));
    valeursMaitre_.clear();
    for (int i = 0; i < params_.Count(); ++i) {
        TParam* p = params_.Items(i);
        TField* f = maitre->FindField(p->Name);
        if (!f)
            throw TZuvDALException(QStringLiteral("%1: Champ '%2' non trouvé.").arg(maitre->Name(), p->Name));
        // Set before the value, so that the field's own type wins over one inferred from the
        // variant.
        if (p->DataType == ftUnknown)
            p->DataType = f->DataType();
        p->SetValue(f->Value());
        valeursMaitre_ << f->Value();
    }
}

// Reopens the query only when a value its parameters use has changed; moving between master rows
// that share those values sends nothing.
void TZuvQuery::ChangementMaitre() {
    TMemDataSet* maitre = dataSource_;
    if (!maitre || !Active() || !maitre->Active() || changementMaitreEnCours_)
        return;
    QVariantList valeurs;
    for (int i = 0; i < params_.Count(); ++i)
        if (TField* f = maitre->FindField(params_.Items(i)->Name))
            valeurs << f->Value();
    if (valeurs == valeursMaitre_)
        return;
    // Keeps a row signal of the master that arrives during the close and open from starting a
    // second reopening.
    changementMaitreEnCours_ = true;
    try {
        Close();
        Open();
    } catch (...) {
        changementMaitreEnCours_ = false;
        throw;
    }
    changementMaitreEnCours_ = false;
}

// First half of an opening. When the dataset has no fields yet, the statement runs here, because
// the opening needs the fields it makes; with existing fields it waits for DoAfterOpen.
void TZuvQuery::DoBeforeOpen() {
    // The engine may open the dataset itself while feeding it. That nested opening must neither
    // raise the operation flag nor run the statement again.
    if (EnAlimentation) {
        TZuvDataSet::DoBeforeOpen();
        return;
    }
    DebuterOperationInterne();
    // A separate copy, because a failure can come before lectureSeule_ has been assigned for this
    // opening.
    const bool lectureSeuleAvant = ReadOnly;
    try {
        if (ModeTrace) {
            Tracer((Name().isEmpty() ? QStringLiteral("TZuvQuery") : Name()) + QStringLiteral(".OuvrirQuery"),
                   sql_.join(QStringLiteral("\r\n")).trimmed());
            DemarrerChrono();
        }
        TZuvDataBase* base = DataBase();
        if (!base && DatabaseName().trimmed().isEmpty())
            throw TZuvDALException(QStringLiteral("Connexion manquante !"));
        if (TexteSQL().isEmpty())
            throw TZuvDALException(QStringLiteral("%1: Propriété SQL manquante !").arg(Name()));
        VerifierBase(base);
        // ReadOnly is lifted for the length of the opening; DoAfterOpen puts it back from
        // lectureSeule_.
        if (!requestLive_) {
            lectureSeule_ = ReadOnly;
            ReadOnly = false;
        }
        if (!base->Connected())
            base->Open();
        if (RenvoieDesLignes()) {
            if (dataSource_)
                ParametresDuMaitre();
            champsAvantOuverture_ = FieldCount() > 0;
            if (!champsAvantOuverture_) {
                champsCreesParOuverture_ = true;
                EnAlimentation = true;
                if (requestLive_)
                    ChampAutoInc = base->ObtenirChampAutoInc(NomTable(false));
                base->Moteur()->ExecuterSQL(this, TexteRequete(), true, true, Synchrone, ForcerEnvoi);
                EnAlimentation = false;
                // DoAfterOpen puts this maximum back on the dataset, then resets the copy to -1.
                sauvAutoIncMax_ = AutoIncMax();
            } else if (requestLive_ && AjouterIndexInvisible) {
                base->AjouterChampsIndexInvisible(*this, NomTable(false));
            }
        }
        base->AjouterZuvDataSetRelie(this);
        TZuvDataSet::DoBeforeOpen();
    } catch (...) {
        // Undoes the half-made opening. Fields the engine created are removed even if the dataset
        // never became active; left in place, they would make the next opening take the path for
        // existing fields. Errors of this clean-up are swallowed so that the first error is the
        // one rethrown.
        EnAlimentation = false;
        if (!requestLive_)
            ReadOnly = lectureSeuleAvant;
        TerminerOperationInterne();
        try {
            if (Active()) // opened by the engine before it failed
                Close();
            else if (champsCreesParOuverture_)
                DoAfterClose();
        } catch (...) {
        }
        throw;
    }
}

// Second half of an opening: runs the statement if DoBeforeOpen has not, reads a live query's key,
// restores ReadOnly and goes to the first row. The operation flag is lowered on both the normal
// and the failure path; left raised, it would make every later post and delete raise.
void TZuvQuery::DoAfterOpen() {
    if (EnAlimentation) {
        TZuvDataSet::DoAfterOpen();
        return;
    }
    try {
        SetAutoIncMax(sauvAutoIncMax_);
        sauvAutoIncMax_ = -1;
        TZuvDataBase* base = DataBase();
        if (base || !DatabaseName().trimmed().isEmpty()) {
            if (!base || !base->Connected())
                NonConnectee();
            DisableControls();
            try {
                if (RenvoieDesLignes()) {
                    if (champsAvantOuverture_) {
                        EnAlimentation = true;
                        base->Moteur()->ExecuterSQL(this, TexteRequete(), false, true, Synchrone,
                                                    ForcerEnvoi);
                        EnAlimentation = false;
                    }
                    // Also when the opening made the fields: without its key a live query could
                    // not tell a changed key from the row's own, and its post would find no row.
                    if (requestLive_) {
                        // An index order set on the query takes precedence over the table's
                        // primary key as the key for writing back.
                        ChampsClePrimaire = !IndexFieldNames().isEmpty()
                                                ? IndexFieldNames()
                                                : base->ObtenirChampsClePrimaire(NomTable(false));
                        RefuserTextesTropLongsDesCles();
                    }
                } else {
                    // Opening a statement that returns no rows executes it. The cached indexes of
                    // its tables are dropped first, as the statement may change them.
                    EnAlimentation = true;
                    base->SupprimerTableIndexEnCache(NomTable(true).toUpper());
                    base->Moteur()->ExecuterSQL(this, TexteRequete(), false, true, Synchrone, ForcerEnvoi);
                    EnAlimentation = false;
                }
            } catch (...) {
                EnAlimentation = false;
                EnableControls();
                throw;
            }
            EnableControls();
        }
        if (!requestLive_)
            ReadOnly = lectureSeule_;
        TZuvDataSet::DoAfterOpen();
        {
            // To the first row without scroll events (the open sends its own after-scroll).
            const auto garde = qScopeGuard([this, avant = BeforeScroll, apres = AfterScroll] {
                BeforeScroll = avant;
                AfterScroll = apres;
            });
            BeforeScroll = AfterScroll = nullptr;
            First();
        }
        if (ModeTrace)
            TracerChrono();
        if (AutoIncMax() == -1)
            SetAutoIncMax(0);
    } catch (...) {
        if (!requestLive_)
            ReadOnly = lectureSeule_;
        TerminerOperationInterne();
        try {
            Close();
        } catch (...) {
        }
        throw;
    }
    TerminerOperationInterne();
}

void TZuvQuery::DoBeforeClose() {
    // The extraction asks the base which tables exist, so it is done again after a close rather
    // than reused.
    listeTables_.clear();
    tablesExtraites_ = false;
    TZuvDataSet::DoBeforeClose();
}

void TZuvQuery::DoAfterClose() {
    // Only fields made by the opening are removed; fields that existed before it stay. The flag is
    // cleared first, so that a second call does not remove anything again.
    if (champsCreesParOuverture_) {
        champsCreesParOuverture_ = false;
        if (FieldCount() > 0)
            SupprimerChamps();
        FieldDefs.clear();
    }
    TZuvDataSet::DoAfterClose();
}

// Opens the connection if needed, whereas ExecSQLInsert refuses a closed base. A SELECT is turned
// into an opening; other statements go straight to the engine.
void TZuvQuery::ExecSQL() {
    TZuvDataBase* base = DataBase();
    Tracer(QStringLiteral("ExecSQL"),
           (base ? base->Name : QString()) + u'|' + sql_.join(QStringLiteral("\r\n")));
    VerifierBase(base);
    if (!base->Connected())
        base->Open();
    if (PremierMot(SansDeclaration(TexteSQL())) == u"SELECT") {
        Open();
        return;
    }
    base->SupprimerTableIndexEnCache(NomTable(true).toUpper());
    base->Moteur()->ExecuterSQL(this, TexteRequete(), false, true, Synchrone, ForcerEnvoi);
}

// The verb and, on request, the presence of an auto-increment field are checked before anything is
// sent, so a refused call leaves the base unchanged.
qint64 TZuvQuery::ExecSQLInsert(bool renvoyerAutoInc) {
    TZuvDataBase* base = DataBase();
    Tracer(QStringLiteral("ExecuterInsert"),
           (base ? base->Name : QString()) + u'|' + sql_.join(QStringLiteral("\r\n")));
    VerifierBase(base);
    if (!base->Connected())
        NonConnectee();
    if (PremierMot(SansDeclaration(TexteSQL())) != u"INSERT")
        throw TZuvDALException(QStringLiteral("La requête indiquée ne correspond pas à une insertion !"));
    if (renvoyerAutoInc && base->ObtenirChampAutoInc(NomTable(true)).isEmpty())
        throw TZuvDALException(QStringLiteral("La requête ne contient pas de champ auto incrémenté !"));
    base->SupprimerTableIndexEnCache(NomTable(true).toUpper());
    return base->Moteur()->ExecuterSQLInsert(this, TexteRequete(), renvoyerAutoInc);
}

void TZuvQuery::VerifierChampsRequis() {
    for (int i = 0; i < FieldCount(); ++i) {
        TField* f = Fields(i);
        // Auto-increment fields are exempt, since they can be empty until the base numbers the
        // row.
        if (f->FieldKind() == fkData && f->Required && f->DataType() != ftAutoInc && f->IsNull())
            throw EDatabaseError(
                QStringLiteral("Le champ '%1' doit avoir une valeur").arg(f->DisplayLabel()));
    }
}

// A live query writes to the engine before the memory post, so that a refused write leaves the
// record in its edit state instead of showing values the base does not hold.
void TZuvQuery::DoBeforePost() {
    // Rows the engine posts while feeding an opening pass; any other post during that time is
    // refused.
    if (!EnAlimentation && OperationInterneEnCours())
        throw TZuvDALException(QStringLiteral("Opération interne en cours !"));
    TZuvDataSet::DoBeforePost();
    TZuvDataBase* base = DataBase();
    // While feeding, or when the query is not live, the post concerns memory only.
    if (EnAlimentation || !requestLive_ || ReadOnly || !base)
        return;
    if (!base->Connected())
        NonConnectee();
    VerifierChampsRequis();
    PostEnCours = true;
    try {
        // The loop below writes by position, so the list must already hold one element per field.
        if (NouvellesValeurChamps.isEmpty())
            PreparerValeursChamps(true);
        for (int i = 0; i < FieldCount(); ++i)
            NouvellesValeurChamps[i] = Fields(i)->Value();
        // An edit that changed no field matches neither case, and nothing is sent to the engine.
        if (State() == dsInsert) {
            base->Moteur()->Ajouter(*this, NouvellesValeurChamps);
            base->AjouterEnregTableEnCache(*this);
            ChampAutoIncForce = false;
        } else if (!ListeChampsModifies.isEmpty()) {
            // A changed key goes through the base's integrity rules, as a table dataset's does.
            QStringList champs = ListeChampsModifies;
            QStringList cles = ListeChampsClePrimaireModifies;
            base->ModificationCascade(*this, champs, cles, NouvellesValeurChamps);
            ListeChampsModifies.clear();
            ListeChampsClePrimaireModifies.clear();
            // The cached row is still filed under its former key, hence the old key values.
            base->ModifierEnregTableEnCache(*this, AnciennesValeurClePrimaire);
        }
    } catch (...) {
        // After a success the flag stays up until DoAfterPost; that hook does not follow a refused
        // post, so it is lowered here.
        PostEnCours = false;
        throw;
    }
}

void TZuvQuery::DoAfterPost() {
    // Also reached by posts that stay in memory, so each one leaves empty change lists for the
    // next edit.
    PostEnCours = false;
    ListeValeursChampsMemo.clear();
    ListeChampsModifies.clear();
    ListeChampsClePrimaireModifies.clear();
    TZuvDataSet::DoAfterPost();
}

void TZuvQuery::DoBeforeDelete() {
    if (OperationInterneEnCours())
        throw TZuvDALException(QStringLiteral("Opération interne en cours !"));
    TZuvDataSet::DoBeforeDelete();
    TZuvDataBase* base = DataBase();
    if (!requestLive_ || ReadOnly || !base)
        return;
    if (!base->Connected())
        NonConnectee();
    // The key is copied before the deletion, because the cache entry must still be found
    // afterwards. If the engine refuses, the exception leaves both the cache and the row in
    // memory.
    const QStringList cle = ValeursClePrimaire();
    base->Moteur()->Supprimer(*this);
    base->SupprimerEnregTableEnCache(NomTable(false), cle);
}
