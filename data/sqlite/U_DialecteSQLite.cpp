/*
 * Turns Jet-dialect SQL into SQL that SQLite accepts, by successive rewritings of one string
 * changed in place. Adapter runs the steps in a fixed order, and a step leaves alone a statement
 * it does not concern. Date, time and MID calls go through ReecrireAppels, "&" chains through a
 * small operand scanner, and an UPDATE over joins is cut into pieces, read into tables and
 * conditions, then rebuilt. Forms that cannot be translated raise an Exception, possibly after
 * earlier steps have already changed the string. AdapterRequeteSQLite stands apart: Adapter does
 * not call it.
 */
#include "data/sqlite/U_DialecteSQLite.h"
#include "data/sql/U_AdaptationSQL.h"
#include "data/sql/U_OutilsTexteSQL.h"
#include "foundation/texte/U_UtilsDiversTexte.h"
#include "platform/Exception.h"

using namespace OutilsTexteSQL;

// The joined UPDATE is rebuilt first, so that the later steps work on the final statement,
// including the join conditions moved into its WHERE.
void DialecteSQLite::Adapter(QString& Requete) {
    AdapterMiseAJourJointe(Requete);
    AdapterTypesColonnes(Requete);
    AdapterFonctionsDate(Requete);
    RemplacerMid(Requete);
    RemplacerConcatenation(Requete);
    RetirerEtoileDelete(Requete);
    AdapterDropIndex(Requete);
    RemplacerBooleens(Requete);
}

// CREATE [TEMP|TEMPORARY] TABLE or ALTER TABLE: the statements that declare column types.
static bool DeclareDesColonnes(const QString& Requete) {
    const QString Premier = PremierMot(Requete);
    if (Premier != u"CREATE" && Premier != u"ALTER")
        return false;
    // The first three words are enough to decide: "CREATE TEMP TABLE" needs the third. CREATE
    // INDEX answers false, so a column that bears a type's name is not renamed there. RognerGauche
    // removes at least what ends a word, so each turn consumes one and the loop ends.
    QString Texte = RognerGauche(Requete);
    QStringList Mots;
    while (Mots.size() < 3 && !Texte.isEmpty()) {
        const QString Mot = PremierMotBrut(Texte);
        Mots << Mot.toUpper();
        Texte = RognerGauche(QStringView(Texte).mid(Mot.size()));
    }
    if (Mots.size() >= 2 && Mots[1] == u"TABLE")
        return true;
    return Premier == u"CREATE" && Mots.size() == 3 && (Mots[1] == u"TEMP" || Mots[1] == u"TEMPORARY") &&
           Mots[2] == u"TABLE";
}

// The type Ancien, standing alone after a blank, becomes Nouveau.
static void RemplacerType(QString& Requete, const QString& Ancien, const QString& Nouveau) {
    // A type at the start of a line gets the blank that the patterns below look for.
    Requete = BlancApresSautDeLigne(Requete, Ancien, TFormeLitteraux::Jet);
    // The blank before and the character after are part of the pattern and do the work of a
    // whole-word test: " LONG," is found, but neither "LONGTEXT" nor "[LONG]". The suffix is
    // written back unchanged.
    for (const QChar Suite : {u' ', u';', u','})
        Requete =
            RemplacerHorsLitteraux(Requete, QString(u' ' + Ancien + Suite), QString(u' ' + Nouveau + Suite),
                                   TFormeLitteraux::Jet, Qt::CaseInsensitive, false);
    Requete = RemplacerHorsLitteraux(Requete, QString(u' ' + Ancien + u')'), QString(u' ' + Nouveau + u')'),
                                     TFormeLitteraux::Jet, Qt::CaseSensitive, false);
}

void DialecteSQLite::AdapterTypesColonnes(QString& Requete) {
    if (!DeclareDesColonnes(Requete))
        return;
    // The added ";" gives a type that ends the statement the suffix the patterns require. As
    // replacements keep their suffix, it is still the last character when chop(1) removes it.
    Requete += u';';
    const QString Integer = QStringLiteral("INTEGER");
    // The exact word INTEGER matters for counters: in SQLite only a column declared INTEGER
    // PRIMARY KEY is an alias of the rowid and numbers itself.
    RemplacerType(Requete, QStringLiteral("COUNTER"), Integer);
    RemplacerType(Requete, QStringLiteral("AUTOINC"), Integer);
    RemplacerType(Requete, QStringLiteral("BYTE"), Integer);
    RemplacerType(Requete, QStringLiteral("LONG"), Integer);
    RemplacerType(Requete, QStringLiteral("DATE"), QStringLiteral("DATETIME"));
    // TEXT must become VARCHAR before LONGTEXT and MEMO become TEXT, otherwise those long texts
    // would be turned into VARCHAR as well. "NOM TEXT(50), NOTE MEMO" gives "NOM VARCHAR(50), NOTE
    // TEXT".
    Requete = BlancApresSautDeLigne(Requete, u"TEXT", TFormeLitteraux::Jet);
    Requete = RemplacerHorsLitteraux(Requete, u" TEXT ", u" VARCHAR ", TFormeLitteraux::Jet,
                                     Qt::CaseInsensitive, false);
    Requete = RemplacerHorsLitteraux(Requete, u" TEXT(", u" VARCHAR(", TFormeLitteraux::Jet,
                                     Qt::CaseSensitive, false);
    RemplacerType(Requete, QStringLiteral("LONGTEXT"), QStringLiteral("TEXT"));
    RemplacerType(Requete, QStringLiteral("MEMO"), QStringLiteral("TEXT"));
    Requete.chop(1);
}

// The three arguments of a call, none empty; raises Message otherwise.
static QStringList TroisArguments(const QString& Interieur, const QString& Message) {
    const QStringList A = ArgumentsAppel(Interieur, TFormeLitteraux::Jet);
    if (A.size() != 3 || A[0].isEmpty() || A[1].isEmpty() || A[2].isEmpty())
        throw Exception(Message);
    return A;
}

void DialecteSQLite::AdapterFonctionsDate(QString& Requete) {
    // Must come before the DATESERIAL step, which finishes its work: DATEVALUE("15/03/24") becomes
    // DATESERIAL(24,03,15), then DATETIME('2024-03-15 00:00:00').
    ReecrireAppels(Requete, u"DATEVALUE", DateValueEnDateSerial);
    ReecrireAppels(Requete, u"DATESERIAL", [](const QString& Interieur) -> QString {
        const QString Message =
            QStringLiteral("Utilisation d'opérateurs dans la fonction DateSerial non géré !");
        const QStringList A = TroisArguments(Interieur, Message);
        int V[3];
        // Three constants are computed here, once; anything else is left for SQLite to compute for
        // each row. DATESERIAL(24,13,0) reads 2024, rolls to 1 January 2025, goes back one day and
        // gives 2024-12-31.
        if (LireEntier(A[0], V[0]) && LireEntier(A[1], V[1]) && LireEntier(A[2], V[2])) {
            // Jet rolls months and days over (month 13, day 0) and reads two-digit years its way.
            const QDate Date = DateSerialJet(V[0], V[1], V[2]);
            // SQLite's date texts have a year of exactly four digits, so a result outside that
            // range is refused rather than written.
            if (!Date.isValid() || Date.year() < 0 || Date.year() > 9999)
                throw Exception(Message);
            return QStringLiteral("DATETIME('%1-%2-%3 00:00:00')")
                .arg(Date.year(), 4, 10, QLatin1Char('0'))
                .arg(Date.month(), 2, 10, QLatin1Char('0'))
                .arg(Date.day(), 2, 10, QLatin1Char('0'));
        }
        // Expressions: the first of January of the year, then the months and days added, which
        // rolls them over as Jet does.
        return QStringLiteral("STRFTIME('%Y-%m-%d 00:00:00', PRINTF('%04d-01-01', ") + AnneeJetSQL(A[0]) +
               QStringLiteral("), ((") + A[1] + QStringLiteral(") - 1) || ' months', ((") + A[2] +
               QStringLiteral(") - 1) || ' days')");
    });
    // A time alone is a time of day 0, 30/12/1899 (whole days past 24 hours are kept).
    ReecrireAppels(Requete, u"TIMESERIAL", [](const QString& Interieur) -> QString {
        const QStringList A = TroisArguments(
            Interieur, QStringLiteral("Utilisation d'opérateurs dans la fonction TimeSerial non géré !"));
        int V[3];
        if (LireEntier(A[0], V[0]) && LireEntier(A[1], V[1]) && LireEntier(A[2], V[2])) {
            // Computed on 64 bits, since hours times 3600 could overflow an int. Minutes and
            // seconds may exceed 59: TIMESERIAL(8,90,0) is 28800 + 5400 = 34200 seconds, written
            // 09:30:00.
            const qint64 Secondes = qint64(V[0]) * 3600 + qint64(V[1]) * 60 + V[2];
            if (Secondes >= 0 && Secondes < 86400)
                return QStringLiteral("DATETIME('1899-12-30 %1:%2:%3')")
                    .arg(Secondes / 3600, 2, 10, QLatin1Char('0'))
                    .arg(Secondes / 60 % 60, 2, 10, QLatin1Char('0'))
                    .arg(Secondes % 60, 2, 10, QLatin1Char('0'));
            // Negative, or a day and more: the seconds are given as a modifier and SQLite moves
            // the date. 25 hours are 90000 seconds, hence 1899-12-31 01:00:00.
            return QStringLiteral("DATETIME('1899-12-30', '%1 seconds')").arg(Secondes);
        }
        // The outer parentheses around the sum are needed because "||" binds tighter than "*" and
        // "+" in SQLite; without them only the last term would be joined to ' seconds'.
        return QStringLiteral("DATETIME('1899-12-30', ((") + A[0] + QStringLiteral(") * 3600 + (") + A[1] +
               QStringLiteral(") * 60 + (") + A[2] + QStringLiteral(")) || ' seconds')");
    });
}

void DialecteSQLite::RemplacerMid(QString& Requete) {
    ReecrireAppels(Requete, u"MID", [](const QString& Interieur) {
        QStringList A = ArgumentsAppel(Interieur, TFormeLitteraux::Jet);
        if (A.size() > 3)
            A = QStringList{A[0], A[1], A.mid(2).join(u',')};
        // The length is compulsory here: MID(NOM,2) raises, while MID(NOM,2,3) becomes
        // SUBSTR(NOM,2,3). Both functions count positions from 1, so the arguments pass unchanged.
        if (A.size() < 3 || A[0].isEmpty() || A[1].isEmpty() || A[2].isEmpty())
            throw Exception(QStringLiteral("Utilisation de la fonction MID sans paramètre non géré !"));
        return QStringLiteral("SUBSTR(%1,%2,%3)").arg(A[0], A[1], A[2]);
    });
}

// The operands of "&": a literal, a number, a name (qualified, bracketed), a call or a group.
// Start of the one that ends before Fin.
static qsizetype DebutOperande(const QString& T, qsizetype Fin, const std::vector<bool>& M) {
    // Walks backwards from the "&". Returning Fin means that there is no operand, which the caller
    // sees as an empty text.
    qsizetype i = Fin - 1;
    while (i >= 0 && !M[size_t(i)] && EstBlanc(T[i]))
        --i;
    if (i < 0)
        return Fin;
    // A run of marked characters is one operand, so 'a''b' is taken whole.
    if (M[size_t(i)]) {
        while (i > 0 && M[size_t(i - 1)])
            --i;
        return i;
    }
    // Goes back to the matching "(", then falls through to the name scan below, so that the
    // function's name joins its arguments: for "UCASE(NOM) &" the operand starts at the U.
    if (T[i] == u')') {
        int Profondeur = 0;
        for (; i >= 0; --i) {
            if (M[size_t(i)])
                continue;
            if (T[i] == u')')
                ++Profondeur;
            else if (T[i] == u'(' && --Profondeur == 0)
                break;
        }
        if (i < 0)
            return Fin;
    }
    while (i > 0 && !M[size_t(i - 1)] &&
           (EstCaractereNom(T[i - 1]) || T[i - 1] == u'.' || T[i - 1] == u'[' || T[i - 1] == u']'))
        --i;
    return i;
}

// End (exclusive) of the operand that begins after Debut.
static qsizetype FinOperandeConcatenation(const QString& T, qsizetype Debut, const std::vector<bool>& M) {
    // Mirror of DebutOperande, walking forwards. If an operator or nothing follows, the range
    // holds only blanks or is empty, and the caller ends the chain there.
    qsizetype i = Debut;
    while (i < T.size() && !M[size_t(i)] && EstBlanc(T[i]))
        ++i;
    if (i >= T.size())
        return Debut;
    if (M[size_t(i)]) {
        while (i < T.size() && M[size_t(i)])
            ++i;
        return i;
    }
    while (i < T.size() && !M[size_t(i)] &&
           (EstCaractereNom(T[i]) || T[i] == u'.' || T[i] == u'[' || T[i] == u']'))
        ++i;
    // A parenthesis right after a name is a call, and one with no name before it is a group; both
    // end after the matching ")". If it is never closed, the operand runs to the end of the text.
    if (i < T.size() && T[i] == u'(') {
        const qsizetype Fermante = ParentheseFermante(T, i, M);
        return Fermante < 0 ? T.size() : Fermante + 1;
    }
    return i;
}

// An operand that can never be Null: a quoted literal or a number.
static bool OperandeJamaisNul(const QString& Operande, const std::vector<bool>& M, qsizetype Debut) {
    // Debut is the operand's first character in the whole statement, not in Operande, because the
    // mask covers the statement.
    if (M[size_t(Debut)])
        return true;
    bool Nombre = false;
    Operande.toDouble(&Nombre);
    return Nombre && (Operande[0].isDigit() || Operande[0] == u'.');
}

// CONCAT calls are first turned into "&" chains, so both spellings get the same treatment of Null.
// "NOM & '-'" gives IFNULL(NOM, '') || IFNULL('-', ''). "A & B", without a literal, gives CASE
// WHEN COALESCE(A, B) IS NULL THEN NULL ELSE IFNULL(A, '') || IFNULL(B, '') END.
void DialecteSQLite::RemplacerConcatenation(QString& Requete) {
    RemplacerConcat(Requete);
    // Jet's "&" takes a Null as an empty text, where "||" would give Null: each operand is
    // wrapped in IFNULL. A chain whose operands are all Null is Null, as in Jet: unless one of
    // them is a literal, the chain is Null when COALESCE of its operands is.
    for (qsizetype Depuis = 0;;) {
        // Rebuilt on each round, as the replacement made by the previous one has shifted the
        // positions.
        const std::vector<bool> M = MasqueLitteraux(Requete, TFormeLitteraux::Jet);
        qsizetype Pos = Depuis;
        while (Pos < Requete.size() && (M[size_t(Pos)] || Requete[Pos] != u'&'))
            ++Pos;
        if (Pos >= Requete.size())
            break;
        const qsizetype Debut = DebutOperande(Requete, Pos, M);
        QStringList Operandes{Rogner(QStringView(Requete).mid(Debut, Pos - Debut))};
        bool JamaisNul = !Operandes[0].isEmpty() && OperandeJamaisNul(Operandes[0], M, Debut);
        qsizetype Fin = Pos; // the chain goes on while an "&" follows an operand
        while (Fin < Requete.size() && !M[size_t(Fin)] && Requete[Fin] == u'&') {
            const qsizetype Suivant = FinOperandeConcatenation(Requete, Fin + 1, M);
            const QString Droite = Rogner(QStringView(Requete).mid(Fin + 1, Suivant - Fin - 1));
            if (Droite.isEmpty())
                break;
            // FinOperandeConcatenation skipped the leading blanks without reporting them, so the
            // operand's first character is found again for the mask. Droite is not empty, which
            // bounds the loop.
            qsizetype DebutDroite = Fin + 1;
            while (EstBlanc(Requete[DebutDroite]) && !M[size_t(DebutDroite)])
                ++DebutDroite;
            JamaisNul = JamaisNul || OperandeJamaisNul(Droite, M, DebutDroite);
            Operandes << Droite;
            Fin = Suivant;
            while (Fin < Requete.size() && !M[size_t(Fin)] && EstBlanc(Requete[Fin]))
                ++Fin;
        }
        // Resuming after the two characters written also guarantees progress when no chain could
        // be built.
        if (Operandes[0].isEmpty() ||
            Operandes.size() < 2) { // not an operator between two operands: as it was
            Requete.replace(Pos, 1, QStringLiteral("||"));
            Depuis = Pos + 2;
            continue;
        }
        QStringList Textes;
        for (const QString& O : std::as_const(Operandes))
            Textes << QStringLiteral("IFNULL(") + O + QStringLiteral(", '')");
        QString Chaine = Textes.join(QStringLiteral(" || "));
        if (!JamaisNul)
            Chaine = QStringLiteral("CASE WHEN COALESCE(") + Operandes.join(QStringLiteral(", ")) +
                     QStringLiteral(") IS NULL THEN NULL ELSE ") + Chaine + QStringLiteral(" END");
        // blanks after the chain's last operand stay
        while (Fin > Pos && EstBlanc(Requete[Fin - 1]) && !M[size_t(Fin - 1)])
            --Fin;
        Requete.replace(Debut, Fin - Debut, Chaine);
        // Resumes at the chain's start, not after it, because an operand may hold an "&" inside
        // its parentheses, copied into both COALESCE and IFNULL. The text added around the
        // operands contains only "||", so the nesting left to treat shrinks on each round.
        Depuis = Debut;
    }
}

void DialecteSQLite::AdapterDropIndex(QString& Requete) {
    const QString Texte = Rogner(Requete);
    if (!Texte.startsWith(u"DROP INDEX"))
        return;
    // Jet names the table after the index, whereas SQLite finds an index by its name alone: "DROP
    // INDEX I ON T" becomes "DROP INDEX I".
    const qsizetype On = Texte.indexOf(u" ON ");
    if (On >= 0)
        Requete = Texte.left(On);
}

// A TRUE or FALSE is replaced only beside "=" or a comma, where it is a value; elsewhere it stays.
// The pairs run one after the other: "(TRUE, FALSE)" becomes "(TRUE, 0)" with the ", FALSE" pair,
// then "(1 , 0)" with "TRUE,". The default whole-word search protects names such as ISTRUE.
void DialecteSQLite::RemplacerBooleens(QString& Requete) {
    static const struct {
        const char16_t* Ancien;
        const char16_t* Nouveau;
    } Paires[] = {
        {u"= TRUE", u"= 1"}, {u"=TRUE", u"= 1"},  {u"= FALSE", u"= 0"}, {u"=FALSE", u"= 0"},
        {u", TRUE", u", 1"}, {u",TRUE", u", 1"},  {u", FALSE", u", 0"}, {u",FALSE", u", 0"},
        {u"TRUE,", u"1 ,"},  {u"TRUE ,", u"1 ,"}, {u"FALSE,", u"0 ,"},  {u"FALSE ,", u"0 ,"},
    };
    for (const auto& P : Paires)
        Requete = RemplacerHorsLitteraux(Requete, P.Ancien, P.Nouveau, TFormeLitteraux::Jet);
}

// ---- UPDATE over joins

namespace {

// A piece of the join part at one parenthesis level: a word, a literal or a parenthesised group.
struct Morceau {
    qsizetype Debut, Fin; // [Debut, Fin) in the text
    bool Groupe = false;
};

// Groups are returned whole, parentheses included, and not opened: their content is read only if a
// caller cuts it up in turn. An unclosed group runs to the end of the text.
std::vector<Morceau> Morceaux(const QString& T) {
    const std::vector<bool> M = MasqueLitteraux(T, TFormeLitteraux::Jet);
    std::vector<Morceau> R;
    qsizetype i = 0;
    while (i < T.size()) {
        if (!M[size_t(i)] && EstBlanc(T[i])) {
            ++i;
            continue;
        }
        const qsizetype d = i;
        if (!M[size_t(i)] && T[i] == u'(') {
            const qsizetype f = ParentheseFermante(T, i, M);
            i = f < 0 ? T.size() : f + 1;
            R.push_back({d, i, true});
            continue;
        }
        // Quoted characters continue the word even when they are blanks or parentheses, so
        // "A.NOM='x (y'" is one piece. The first character always passes the test, so each piece
        // advances the scan.
        while (i < T.size() && (M[size_t(i)] || (!EstBlanc(T[i]) && T[i] != u'(')))
            ++i;
        R.push_back({d, i, false});
    }
    return R;
}

// These words end an alias or an ON condition; LireJointure relies on them to know where the next
// join begins.
bool EstMotJointure(QStringView Mot) {
    for (const QStringView M : {u"INNER", u"LEFT", u"RIGHT", u"JOIN", u"OUTER"})
        if (Mot.compare(M, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

struct TableJointe {
    // Reference is the table as written, brackets and alias included, and goes back into the
    // rebuilt statement. Nom and Alias serve to recognise the table in the SET columns; Alias is
    // empty when there is none.
    QString Reference, Nom, Alias;
};

const QString ErreurJointure = QStringLiteral("Erreur de syntaxe dans l'opération JOIN.");

// Looks at the outer level only: a JOIN within parentheses, for instance in a subquery, does not
// count.
bool ContientJointure(const QString& T) {
    for (const Morceau& m : Morceaux(T))
        if (!m.Groupe &&
            QStringView(T).mid(m.Debut, m.Fin - m.Debut).compare(u"JOIN", Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

// Flattens the joins in reading order, calling itself for a group. "(A INNER JOIN B ON A.ID =
// B.ID) INNER JOIN C ON B.K = C.K" gives the tables A, B, C and the conditions "A.ID = B.ID" and
// "B.K = C.K". The results are appended, so the caller passes empty lists.
void LireJointure(const QString& T, QList<TableJointe>& Tables, QStringList& Conditions) {
    const std::vector<Morceau> L = Morceaux(T);
    auto texte = [&](size_t k) { return T.mid(L[k].Debut, L[k].Fin - L[k].Debut); };
    auto mot = [&](size_t k, QStringView m) {
        return k < L.size() && !L[k].Groupe && texte(k).compare(m, Qt::CaseInsensitive) == 0;
    };
    size_t k = 0;
    auto lireSource = [&]() {
        if (k >= L.size())
            throw Exception(ErreurJointure);
        if (L[k].Groupe) {
            const QString Interieur = T.mid(L[k].Debut + 1, L[k].Fin - L[k].Debut - 2);
            // Only nested joins are accepted as a group; a subquery used as a source raises.
            if (!ContientJointure(Interieur))
                throw Exception(ErreurJointure);
            LireJointure(Interieur, Tables, Conditions);
            ++k;
            return;
        }
        TableJointe t;
        t.Nom = texte(k);
        t.Reference = t.Nom;
        ++k;
        if (mot(k, u"AS"))
            t.Reference += u" AS", ++k;
        // An alias may come without AS, so the next word is taken as one unless it is a join word
        // or ON.
        if (k < L.size() && !L[k].Groupe && !EstMotJointure(texte(k)) && !mot(k, u"ON")) {
            t.Alias = texte(k);
            t.Reference += u' ' + t.Alias;
            ++k;
        }
        Tables.append(t);
    };
    lireSource();
    while (k < L.size()) {
        // The conditions end up in a WHERE, which drops the rows without a match; an outer join
        // would lose its meaning there, so it is refused.
        if (mot(k, u"LEFT") || mot(k, u"RIGHT") || mot(k, u"OUTER"))
            throw Exception(QStringLiteral("UPDATE avec jointure externe non géré !"));
        if (mot(k, u"INNER"))
            ++k;
        if (!mot(k, u"JOIN"))
            throw Exception(ErreurJointure);
        ++k;
        lireSource();
        if (!mot(k, u"ON"))
            throw Exception(ErreurJointure);
        const qsizetype Debut = L[k].Fin;
        ++k;
        // Groups are passed over unread, so a subquery in the condition stays part of it. The
        // condition is then cut from the source text, which keeps its spacing and literals as
        // written.
        while (k < L.size() && (L[k].Groupe || !EstMotJointure(texte(k))))
            ++k;
        const QString Condition =
            Rogner(QStringView(T).mid(Debut, (k < L.size() ? L[k].Debut : T.size()) - Debut));
        if (Condition.isEmpty())
            throw Exception(ErreurJointure);
        Conditions << Condition;
    }
}

} // namespace

// Rebuilds the statement as SQLite's UPDATE ... FROM. "UPDATE A INNER JOIN B ON A.ID = B.ID SET
// A.X = B.Y WHERE B.Z = 1" becomes "UPDATE A SET X = B.Y FROM B WHERE (A.ID = B.ID) AND (B.Z =
// 1)". Requete is assigned only at the end, so a refusal leaves it as it was.
void DialecteSQLite::AdapterMiseAJourJointe(QString& Requete) {
    if (PremierMot(Requete) != u"UPDATE")
        return;
    const QString Texte = Rogner(Requete);
    const std::vector<bool> M = MasqueLitteraux(Texte, TFormeLitteraux::Jet);
    const qsizetype Set = ChercherMotIsole(Texte, u"SET", M);
    if (Set < 0)
        return;
    const QString Jointure = Rogner(QStringView(Texte).mid(6, Set - 6));
    if (!ContientJointure(Jointure))
        return;
    QList<TableJointe> Tables;
    QStringList Conditions;
    LireJointure(Jointure, Tables, Conditions);
    // (both positions are those of the blank before the word)
    const qsizetype Where = ChercherMotIsole(Texte, u"WHERE", M, Set);
    // Set + 4 passes the blank and the word SET. ArgumentsAppel cuts at the commas between
    // assignments and not at those inside a call or a literal.
    QStringList Affectations = ArgumentsAppel(
        QStringView(Texte).mid(Set + 4, (Where < 0 ? Texte.size() : Where) - Set - 4), TFormeLitteraux::Jet);
    // The table updated is the one the SET columns name (the first of the join when none).
    qsizetype Cible = -1;
    for (QString& A : Affectations) {
        const qsizetype Egal = A.indexOf(u'=');
        const QString Colonne = Rogner(QStringView(A).left(Egal < 0 ? 0 : Egal));
        const qsizetype Point = Colonne.lastIndexOf(u'.');
        if (Point < 0)
            continue;
        // Brackets are removed on both sides of the comparison, so [CLIENTS].NOM designates
        // CLIENTS. This strips Tables[t].Nom itself, which does no harm to the output, since that
        // is built from Reference.
        const QString Qualifiant = Colonne.left(Point).remove(u'[').remove(u']');
        qsizetype t = 0;
        while (t < Tables.size() &&
               Qualifiant.compare(Tables[t].Nom.remove(u'[').remove(u']'), Qt::CaseInsensitive) != 0 &&
               Qualifiant.compare(Tables[t].Alias, Qt::CaseInsensitive) != 0)
            ++t;
        // An UPDATE in SQLite changes one table, so a second target raises, as does a qualifier
        // that matches no table of the join. Columns without a qualifier are not checked.
        if (t == Tables.size() || (Cible >= 0 && Cible != t))
            throw Exception(QStringLiteral("UPDATE de champs de plusieurs tables d'une jointure non géré !"));
        Cible = t;
        // SQLite wants the bare column name on the left of SET. The text is kept from the first
        // "=" on, so qualified names in the value stay.
        A = Colonne.mid(Point + 1) + u' ' + Rogner(QStringView(A).mid(Egal));
    }
    if (Cible < 0)
        Cible = 0;
    // The target is left out of FROM: named there again, SQLite would join it to itself as a
    // second, independent table.
    QStringList Autres;
    for (qsizetype t = 0; t < Tables.size(); ++t)
        if (t != Cible)
            Autres << Tables[t].Reference;
    // The parentheses keep an OR inside one condition from spreading over the others, since AND
    // binds tighter.
    for (QString& C : Conditions)
        C = u'(' + C + u')';
    if (Where >= 0)
        Conditions << u'(' + Rogner(QStringView(Texte).mid(Where + 6)) + u')';
    Requete = QStringLiteral("UPDATE ") + Tables[Cible].Reference + QStringLiteral(" SET ") +
              Affectations.join(QStringLiteral(", ")) + QStringLiteral(" FROM ") +
              Autres.join(QStringLiteral(", ")) + QStringLiteral(" WHERE ") +
              Conditions.join(QStringLiteral(" AND "));
}

// Covers the LIKE patterns and the comparisons with NULL, which Adapter leaves untouched; a
// statement that needs both treatments must go through both functions.
void AdapterRequeteSQLite(QString& Requete) {
    AdapterLike(Requete, TCibleLike::SQLite);
    AdapterComparaisonNull(Requete);
}
