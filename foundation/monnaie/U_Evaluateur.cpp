/*
 * Runs small formula programs: statements separated by ";", with assignments, conditions and
 * forward jumps to labels, and returns the last value computed. Calculer cuts out each statement
 * and passes it to EvaluerCondition or EvaluerExpression. An expression is translated to
 * one-character operator codes, given parentheses that express priority, then reduced as text from
 * the innermost group outwards, so numbers are written and read back between steps. A jump
 * requested at any depth travels in AllerA, which Calculer acts on after the statement. Calculer
 * sets LigneEnCours before evaluating because the error messages quote it.
 */
#include "foundation/monnaie/U_Evaluateur.h"
#include "foundation/monnaie/U_UtilsDiversFormat.h"
#include "foundation/noyau/U_JournalErreurs.h"
#include "foundation/noyau/U_UtilsDivers.h"
#include "foundation/texte/U_UtilsDiversTexte.h"
#include "platform/Formats.h"
#include "platform/Plateforme.h"
#include <QtCore/QList>
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>

namespace {

// One row of the keyword table: the keyword and the one-character code that replaces it.
struct TEnregConvert {
    // Written in upper case, because TraduireFormule converts a segment to upper case before it
    // looks for the keywords.
    const char* Long;
    char16_t Court;
};

// Applied in this order: "@XOU" is replaced before "@OU", so the longer keyword is never split.
constexpr TEnregConvert TableConversion[16] = {
    {"@ET", u'&'},  {"@XOU", 1},  {"@NON", 2},  {"@OU", u'|'}, {">=", 3},    {"<=", 4},
    {"<>", 5},      {"@LN", 6},   {"@MIN", 7},  {"@MAX", 8},   {"@ABS", 14}, {"@ARR", 15},
    {"@TRONQ", 16}, {"@ARM", 17}, {"@ART", 18}, {"@ARE", 24},
};

// The codes avoid 9, 10 and 13: TraduireFormule treats tab and line breaks as blanks and would
// erase an operator that used them. A new keyword needs its row in the table, an entry in
// estOperateur, one in estPrefixe if it takes only a right operand, and a case in EvaluerSequence.
constexpr char16_t cXou = 1, cNon = 2, cSupEgal = 3, cInfEgal = 4, cDifferent = 5, cLn = 6, cMin = 7,
                   cMax = 8, cAbs = 14, cArr = 15, cTronq = 16, cArm = 17, cArt = 18, cAre = 24;
// EvaluerParentheses searches for parentheses without regard to quotes, so those of quoted text
// must not appear as "(" and ")" by then.
constexpr char16_t cParOuvrante = 20, cParFermante = 21; // "(" and ")" inside quoted text
const QString cCrochetOuvrant = QStringLiteral("#22");   // "[" inside quoted text
const QString cCrochetFermant = QStringLiteral("#23");   // "]" inside quoted text
const QString cRetourLigne = QStringLiteral("\r\n");     // line break of messages and the trace
const QString cStop = QStringLiteral("@@STOP");

// Decides where RetirerEltStx cuts one element from the next; a code left out of this list would
// be read as part of an operand name.
bool estOperateur(QChar c) {
    switch (c.unicode()) {
    case cXou:
    case cNon:
    case cSupEgal:
    case cInfEgal:
    case cDifferent:
    case cLn:
    case cMin:
    case cMax:
    case cAbs:
    case cArr:
    case cTronq:
    case cArm:
    case cArt:
    case cAre:
    case u'&':
    case u'*':
    case u'+':
    case u'-':
    case u'/':
    case u'<':
    case u'=':
    case u'>':
    case u'|':
        return true;
    default:
        return false;
    }
}

// Operators with a right operand only. PlacerParentheses gives each its own group, and
// EvaluerSequence ignores the value accumulated on the left for them.
bool estPrefixe(QChar c) {
    switch (c.unicode()) {
    case cNon:
    case cLn:
    case cAbs:
    case cArr:
    case cTronq:
    case cArm:
    case cArt:
    case cAre:
        return true;
    default:
        return false;
    }
}

// Tight operators bind more strongly than "+" and "-".
bool estSerre(QChar c) {
    // Comparisons and logical operators are tight too, on the same level as "*" and "/": 1+2>2 is
    // grouped as 1+(2>2) and gives 1.
    return estOperateur(c) && c != u'+' && c != u'-';
}

// Also true for the operator codes, which lie below the space. Trimming must therefore come before
// the keywords are translated, as TraduireFormule does; afterwards it could remove a leading
// prefix operator.
bool estBlancOuControle(QChar c) {
    return c.unicode() <= u' ';
}

QString supprimerBlancsGauche(const QString& s) {
    qsizetype i = 0;
    while (i < s.size() && estBlancOuControle(s[i]))
        ++i;
    return s.mid(i);
}

QString supprimerBlancs(const QString& s) {
    qsizetype fin = s.size();
    while (fin > 0 && estBlancOuControle(s[fin - 1]))
        --fin;
    qsizetype debut = 0;
    while (debut < fin && estBlancOuControle(s[debut]))
        ++debut;
    return s.mid(debut, fin - debut);
}

// ---- Numbers and rounding -----------------------------------------------------------------------
// Numbers are written and read with the decimal separator of the format settings only
// (FlottantEnTexteFixe, FlottantEnTexte, EssayerTexteEnFlottant), never through a locale.

// A number literal of an expression: digits and the decimal separator, an optional leading "-";
// no exponent, so a group written as "1E15" is not read back as a number.
bool lireNombreLitteral(const QString& s, double& v) {
    const QChar sep = FormatSettings().DecimalSeparator;
    const qsizetype debut = s.startsWith(u'-') ? 1 : 0;
    for (qsizetype i = debut; i < s.size(); ++i)
        if ((s[i] < u'0' || s[i] > u'9') && s[i] != sep)
            return false;
    // The length test refuses an empty text and a lone "-". The loop lets several separators
    // through, so the final word belongs to EssayerTexteEnFlottant.
    return debut < s.size() && EssayerTexteEnFlottant(s, v);
}

// @ARE: the integer part, plus one when there is a fractional part (-2,1 gives -1).
double arrondirSuperieur(double v) {
    // Infinity and NaN come back as they are; 2,1 gives 3 and 2 stays 2.
    const double t = std::trunc(v);
    return t != v && std::isfinite(v) ? t + 1 : t;
}

// Integer of the logical operators; values beyond 64 bits are saturated.
qint64 entier64(double v) {
    if (std::isnan(v))
        return 0;
    // As a double this constant is 2^63, one more than the largest qint64, so ">=" is needed:
    // converting 2^63 itself would be undefined behaviour.
    if (v >= 9223372036854775807.0)
        return std::numeric_limits<qint64>::max();
    if (v <= -9223372036854775808.0)
        return std::numeric_limits<qint64>::min();
    return qint64(v);
}

// ---- Variables: NAME=value lines, names compared without regard to case -------------------------

qsizetype indexVariable(const QStringList& variables, const QString& nom) {
    for (qsizetype i = 0; i < variables.size(); ++i) {
        const QString& ligne = variables[i];
        const qsizetype egal = ligne.indexOf(u'=');
        // A line without "=" counts as a name alone, without a value. The first matching line
        // wins.
        const QStringView nomLigne = egal < 0 ? QStringView(ligne) : QStringView(ligne).left(egal);
        if (nomLigne.compare(nom, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

// An unknown name and a variable with an empty value both give an empty text; ValeurOperande then
// turns to the conversion events in either case.
QString valeurVariable(const QStringList& variables, const QString& nom) {
    const qsizetype i = indexVariable(variables, nom);
    if (i < 0)
        return QString();
    const QString& ligne = variables[i];
    const qsizetype egal = ligne.indexOf(u'=');
    return egal < 0 ? QString() : ligne.mid(egal + 1);
}

// Replaces the line in place when the name exists, whatever its case, so that assigning again adds
// no second line for the same name.
void definirVariable(QStringList& variables, const QString& nom, const QString& valeur) {
    const qsizetype i = indexVariable(variables, nom);
    if (i < 0)
        variables.append(nom + u'=' + valeur);
    else
        variables[i] = nom + u'=' + valeur;
}

// ---- Protected text: quoted text and bracketed names --------------------------------------------

// For each character: true when it belongs to quoted text or to a bracketed name (delimiters
// included), where operators and parentheses are plain characters.
QList<bool> masqueProtection(const QString& t) {
    // The mask runs parallel to the text, one entry per character: for [A-B]*2 the first five are
    // true, so the "-" is no operator. Quotes are tested before brackets, so a bracket inside
    // quotes is not counted.
    QList<bool> masque(t.size(), false);
    bool guillemet = false;
    int crochets = 0;
    for (qsizetype i = 0; i < t.size(); ++i) {
        const QChar c = t[i];
        if (c == u'"') {
            guillemet = !guillemet;
            masque[i] = true;
        } else if (guillemet) {
            masque[i] = true;
        } else if (c == u'[') {
            ++crochets;
            masque[i] = true;
        } else if (c == u']' && crochets > 0) {
            --crochets;
            masque[i] = true;
        } else {
            masque[i] = crochets > 0;
        }
    }
    return masque;
}

// Keeps text and mask the same length, which every masked scan relies on. Positions from the
// insertion point onwards move by one, so callers insert the closing parenthesis first and the
// opening one second.
void inserer(QString& t, QList<bool>& masque, qsizetype position, QChar c) {
    t.insert(position, c);
    masque.insert(position, false);
}

bool estPlusOuMoins(QChar c) {
    return c == u'+' || c == u'-';
}

// Scans from `depart` in the direction `pas` (+1 or -1) for the first character at parenthesis
// depth 0 that stops the scan (`arret`), or a parenthesis closing an outer group; returns its
// index, or -1 / the size when the scan ran off the text. Protected text is skipped.
qsizetype limite(const QString& t, const QList<bool>& masque, qsizetype depart, int pas,
                 bool (*arret)(QChar)) {
    // The roles of the parentheses swap with the direction. In 1+(2-5)*4, scanning left from the
    // "*" enters the group at ")", ignores the "-" at depth 1, leaves at "(" and stops on the "+"
    // at index 1.
    const QChar entrante = pas > 0 ? u'(' : u')';
    const QChar sortante = pas > 0 ? u')' : u'(';
    int profondeur = 0;
    qsizetype k = depart;
    for (; k >= 0 && k < t.size(); k += pas) {
        if (masque[k])
            continue;
        const QChar c = t[k];
        if (c == entrante) {
            ++profondeur;
        } else if (c == sortante) {
            if (profondeur == 0)
                break;
            --profondeur;
        } else if (profondeur == 0 && arret(c)) {
            break;
        }
    }
    return k;
}

QString messageEvaluation(const QString& ligne, const QString& element) {
    return ligne + cRetourLigne + QStringLiteral("Evaluation de \"") + element +
           QStringLiteral("\" impossible");
}

QString messageSyntaxe(const QString& ligne, const QString& reste) {
    return ligne + QStringLiteral(" \r\nErreur de syntaxe \"") + reste + QStringLiteral("\" !");
}

// Quoted text back to its own characters before it is handed to a conversion event.
QString restaurerTexte(QString s) {
    s.replace(QChar(cParOuvrante), u'(');
    s.replace(QChar(cParFermante), u')');
    s.replace(cCrochetOuvrant, QStringLiteral("["));
    s.replace(cCrochetFermant, QStringLiteral("]"));
    return s;
}

// Position of the line break that introduces the label in the text, -1 when absent. The label must
// be the whole word there ("@@FIN" is not found in "@@FIN2").
qsizetype chercherEtiquette(const QString& texte, const QString& etiquette) {
    // The leading line break restricts the search to labels at the start of a line, so the mention
    // of a label inside a jump is not taken for the label itself.
    const QString cible = u'\n' + etiquette;
    qsizetype p = texte.indexOf(cible);
    while (p >= 0) {
        const qsizetype apres = p + cible.size();
        if (apres >= texte.size() || estBlancOuControle(texte[apres]) || texte[apres] == u';')
            return p;
        p = texte.indexOf(cible, p + 1);
    }
    return -1;
}

} // namespace

TEvaluateur::TEvaluateur() = default;

void TEvaluateur::AjouterMessage(const QString& ligne) {
    ListeMessages.append(ligne);
}

void TEvaluateur::Erreur(TCategorieEvaluateur categorie, const QString& texte) const {
    throw EEvaluateur(categorie, LigneEnCours + cRetourLigne + texte);
}

void TEvaluateur::ErreurEvaluation(const QString& element) const {
    throw EEvaluateur(TCategorieEvaluateur::Conversion, messageEvaluation(LigneEnCours, element));
}

double TEvaluateur::Calculer() {
    // Clears what an earlier run may have left, including a pending jump if that run ended in an
    // exception. Variables is kept, so values set beforehand or by a previous run can be used.
    traitementStopper_ = false;
    FRetourAllerA.clear();
    AllerA.clear();
    ListeMessages.clear();
    LigneEnCours.clear();

    // One line-break form inside: "\n".
    QString reste = Formule;
    reste.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    reste.replace(u'\r', u'\n');
    reste = supprimerBlancsGauche(reste);
    // A bracketed name may hold ";": hidden as "£" while statements are cut.
    for (qsizetype o = reste.indexOf(u'['); o >= 0;) {
        const qsizetype f = reste.indexOf(u']', o + 1);
        if (f < 0)
            break;
        for (qsizetype k = o + 1; k < f; ++k)
            if (reste[k] == u';')
                reste[k] = u'£';
        o = reste.indexOf(u'[', f + 1);
    }

    // False in the child evaluator started by EvaluerCondition. The child writes no statement
    // trace and hands jumps it cannot resolve back to its parent.
    const bool principal = !FAppelDepuisCondition;
    // In a child, the stop is also passed up through FRetourAllerA; the parent finds it in AllerA
    // and stops in turn.
    const auto arreter = [this] {
        traitementStopper_ = true;
        if (FAppelDepuisCondition)
            FRetourAllerA = cStop;
    };
    double valeur = 0;
    while (!reste.isEmpty()) {
        reste = supprimerBlancsGauche(reste);
        if (reste.isEmpty())
            break;
        // Comments ("//" and "{...}") and label lines are skipped.
        if (!reste.startsWith(cStop) && (reste.startsWith(QStringLiteral("//")) ||
                                         reste.startsWith(QStringLiteral("@@")) || reste.startsWith(u'{'))) {
            const qsizetype finLigne = reste.indexOf(u'\n');
            if (finLigne < 0) {
                reste.clear();
            } else if (reste.startsWith(u'{')) {
                const qsizetype accolade = reste.indexOf(u'}');
                reste.remove(0, accolade < 0 ? 1 : accolade + 1);
            } else {
                reste.remove(0, finLigne + 1);
            }
            continue;
        }

        // Only ";" ends a statement. A formula may run over several lines; TraduireFormule turns
        // its line breaks into blanks.
        const qsizetype pointVirgule = reste.indexOf(u';');
        QString instruction = supprimerBlancs(pointVirgule < 0 ? reste : reste.left(pointVirgule));
        reste = pointVirgule < 0 ? QString() : supprimerBlancsGauche(reste.mid(pointVirgule + 1));
        if (instruction.isEmpty())
            continue;
        // Restored only after the cut, and before LigneEnCours is set, so that names and messages
        // show the ";" again.
        instruction.replace(u'£', u';');
        LigneEnCours = instruction;
        // The stop word begins with "@@" like a label, which is why the label test above excludes
        // it and lets it arrive here as a statement.
        if (instruction.startsWith(cStop)) {
            arreter();
            break;
        }

        QString variable;
        // The target is split off first, so that the right-hand side can itself start with "@SI"
        // and the variable receives the value of the branch taken.
        const qsizetype affectation = instruction.indexOf(QStringLiteral(":="));
        if (affectation >= 0) {
            variable = supprimerBlancs(instruction.left(affectation)).toUpper();
            instruction = supprimerBlancs(instruction.mid(affectation + 2));
        }
        if (Debug && principal)
            AjouterMessage(cRetourLigne + QStringLiteral("* ") + LigneEnCours);

        // A child must not treat "@SI" this way: its rewritten text still begins with "@SI", and
        // it would start children without end. There the condition goes through EvaluerExpression
        // as a product.
        const bool condition = principal && instruction.startsWith(QStringLiteral("@SI"));
        if (condition) {
            valeur = EvaluerCondition(instruction);
        } else if (instruction.startsWith(QStringLiteral("@VAS"))) {
            qsizetype blanc = 0;
            while (blanc < instruction.size() && !estBlancOuControle(instruction[blanc]))
                ++blanc;
            // Everything after the first blank is the label: "@VAS @@FIN" gives "@@FIN". A jump
            // leaves valeur unchanged, so the result of the program remains that of the last
            // statement evaluated.
            AllerA = supprimerBlancs(instruction.mid(blanc));
        } else {
            valeur = EvaluerExpression(instruction);
        }

        if (Debug && principal) {
            if (!condition)
                AjouterMessage(QStringLiteral("Résultat : ") + variable + QStringLiteral(" := ") +
                               FlottantEnTexte(valeur));
            else if (!AllerA.isEmpty())
                AjouterMessage(QStringLiteral("Résultat : Déplacement vers l'étiquette \"") + AllerA + u'"');
            else if (valeur != 0)
                AjouterMessage(QStringLiteral("Résultat : La condition est vérifiée"));
            else
                AjouterMessage(QStringLiteral("Résultat : La condition n'est pas vérifiée"));
        }

        // AllerA may have been filled by "@VAS", by a label met in EvaluerSequence or by a child
        // evaluator. An assignment takes place only when none of them asked for a jump.
        if (AllerA.isEmpty()) {
            if (!variable.isEmpty()) {
                // The event runs before the variable is stored; if it throws, Variables keeps its
                // previous content.
                if (SurAffectationVariable)
                    SurAffectationVariable(variable, valeur);
                definirVariable(Variables, variable, FlottantEnTexteFixe(valeur, 15));
            }
        } else if (AllerA == cStop) {
            arreter();
            break;
        } else if (!variable.isEmpty()) {
            Erreur(TCategorieEvaluateur::OperationInvalide,
                   QStringLiteral("Impossible d'assigner une variable (\"") + variable +
                       QStringLiteral("\") lorsqu'il y a une utilisation d'étiquette !"));
        } else {
            // Jumps go forward: the label is searched in the rest of the program only.
            const qsizetype position = chercherEtiquette(reste, AllerA);
            if (position >= 0) {
                // The position found is that of the line break, hence the extra 1: the text
                // resumes just after the label. What is skipped is dropped for good, which is why
                // a later jump cannot go back.
                reste.remove(0, position + 1 + AllerA.size());
                if (Debug && principal)
                    AjouterMessage(QStringLiteral("Reprise sur l'étiquette \"") + AllerA + u'"');
                AllerA.clear();
            } else if (FAppelDepuisCondition) {
                // The label may stand after the whole condition in the parent's program.
                // EvaluerCondition copies it to the parent's AllerA, and the parent searches its
                // own remaining text.
                FRetourAllerA = AllerA;
                break;
            } else {
                Erreur(TCategorieEvaluateur::OperationInvalide,
                       QStringLiteral("Etiquette \"") + AllerA + QStringLiteral("\" non trouvée !"));
            }
        }
    }
    return valeur;
}

double TEvaluateur::EvaluerExpression(const QString& expression) {
    // Kept in a member because ErreurSyntaxe writes the translated formula to the error log.
    FormuleTraduite = TraduireFormule(expression);
    if (FormuleTraduite.isEmpty() || FormuleTraduite == QStringLiteral("0"))
        return 0;
    // 1+2*3 becomes 1+(2*3), the group is replaced by the text of 6, and the remaining sequence
    // gives the text of 7, which is read back here.
    const QString texte = EvaluerParentheses(PlacerParentheses(FormuleTraduite));
    double v = 0;
    if (!EssayerTexteEnFlottant(texte, v))
        ErreurEvaluation(texte);
    return v;
}

// Rewrites the condition as a linear program and runs it in a child evaluator. "@SI A>1 @ALORS 5
// @SINON 7 @FSI" becomes: a test that jumps to @@_A0, a jump to @@_S0, label @@_A0 with 5, a jump
// to @@_F0, label @@_S0 with 7, and label @@_F0. With A=2 the first jump is taken and the result
// is 5; with A=0 the test gives 0, the next statement jumps to @@_S0 and the result is 7.
double TEvaluateur::EvaluerCondition(const QString& instruction) {
    QString t = instruction;
    // A label in a branch is a jump.
    if (t.contains(QStringLiteral("@@")) && !t.contains(QStringLiteral("@VAS")))
        t.replace(QStringLiteral("@@"), QStringLiteral("@VAS @@"));
    // Unnumbered keywords are level 0.
    for (const QString& motCle :
         {QStringLiteral("@SI"), QStringLiteral("@ALORS"), QStringLiteral("@SINON")}) {
        // The character after the keyword is part of the search, so "@SI" is not found inside
        // "@SINON" and keywords already numbered stay as they are.
        t.replace(motCle + u' ', motCle + QStringLiteral("0 "));
        t.replace(motCle + u'(', motCle + QStringLiteral("0("));
        t.replace(motCle + u'\n', motCle + QStringLiteral("0 "));
    }
    const QString fsi = QStringLiteral("@FSI");
    for (qsizetype p = t.indexOf(fsi); p >= 0; p = t.indexOf(fsi, p + 1)) {
        const qsizetype apres = p + fsi.size();
        if (apres >= t.size() || t[apres] < u'0' || t[apres] > u'9')
            t.insert(apres, u'0');
    }
    // Each level becomes statements and jumps to the labels @@_A (then), @@_S (else), @@_F (end).
    for (int n = 0; n <= 9; ++n) {
        const QString d = QString::number(n);
        // Must be read before the replacements below remove "@SINON"; it decides whether a failed
        // test jumps to the else part or to the end.
        const bool sinon = t.contains(QStringLiteral("@SINON") + d);
        // Has to precede the "@ALORS" replacement, which inserts a new "@FSI" of the same level to
        // close the test. In the other order that one would be turned into an end label as well.
        t.replace(QStringLiteral("@FSI") + d, QStringLiteral(";\n@@_F") + d);
        t.replace(QStringLiteral("@SINON") + d,
                  QStringLiteral(";\n@VAS @@_F") + d + QStringLiteral(";\n@@_S") + d + u'\n');
        t.replace(QStringLiteral("@ALORS") + d, QStringLiteral("@ALORS") + d + QStringLiteral(" @@_A") + d +
                                                    QStringLiteral(" @FSI") + d +
                                                    QStringLiteral(";\n@VAS @@_") + (sinon ? u'S' : u'F') +
                                                    d + QStringLiteral(";\n@@_A") + d + u'\n');
    }

    // The child receives the events and the variables known so far, so operands in the test and
    // the branches resolve there too.
    TEvaluateur enfant;
    enfant.SurErreurConversion = SurErreurConversion;
    enfant.SurErreurConversionEval = SurErreurConversionEval;
    enfant.SurAffectationVariable = SurAffectationVariable;
    enfant.Variables = Variables;
    enfant.Debug = Debug;
    enfant.FAppelDepuisCondition = true;
    enfant.Formule = t;
    const double valeur = enfant.Calculer();
    // Empty when the child resolved its jumps itself; otherwise a label for the parent to find, or
    // the stop word.
    AllerA = enfant.FRetourAllerA;
    if (Debug && !enfant.ListeMessages.isEmpty())
        AjouterMessage(enfant.ListeMessages.join(cRetourLigne));
    return valeur;
}

QString TEvaluateur::TraduireFormule(const QString& expression) {
    // Outside quotes: upper case and keywords to their codes; inside quotes the parentheses and
    // brackets are hidden so that they keep their literal meaning.
    const QString source = supprimerBlancs(expression);
    QString t;
    t.reserve(source.size());
    bool guillemet = false;
    qsizetype debut = 0;
    // Handles the text between two quotes; the quote itself is appended by the loop, outside any
    // segment. An unclosed quote makes the rest of the formula quoted text.
    const auto traiterSegment = [&](qsizetype fin) {
        QString segment = source.mid(debut, fin - debut);
        if (guillemet) {
            segment.replace(u'(', QChar(cParOuvrante));
            segment.replace(u')', QChar(cParFermante));
            segment.replace(QStringLiteral("["), cCrochetOuvrant);
            segment.replace(QStringLiteral("]"), cCrochetFermant);
        } else {
            segment = segment.toUpper();
            for (const TEnregConvert& r : TableConversion)
                segment.replace(QLatin1String(r.Long), QChar(r.Court));
        }
        t += segment;
    };
    for (qsizetype i = 0; i < source.size(); ++i) {
        if (source[i] == u'"') {
            traiterSegment(i);
            t += u'"';
            guillemet = !guillemet;
            debut = i + 1;
        }
    }
    traiterSegment(source.size());

    // A formula may start with "=", as in a spreadsheet; left in place it would be read as a
    // comparison.
    if (t.startsWith(u'='))
        t.remove(0, 1);
    t.replace(u'\n', u' ');
    t.replace(u'\r', u' ');
    t.remove(QChar(u'\0'));

    // @SIn cond @ALORSn value @FSIn gives (cond)*(value).
    if (t.contains(QStringLiteral("@SI")) || t.contains(QStringLiteral("@ALORS")) ||
        t.contains(QStringLiteral("@FSI"))) {
        for (int n = 9; n >= 0; --n) {
            const QString d = QString::number(n);
            const QString si = QStringLiteral("@SI") + d, alors = QStringLiteral("@ALORS") + d,
                          fsi = QStringLiteral("@FSI") + d;
            if (!t.contains(si))
                continue;
            // An "@FSI" without a digit closes level 0. The digit is added only when no "@FSI0" is
            // present, and numbered ones are left alone.
            if (n == 0 && !t.contains(fsi)) {
                const QString nu = QStringLiteral("@FSI");
                for (qsizetype p = t.indexOf(nu); p >= 0; p = t.indexOf(nu, p + 1)) {
                    const qsizetype apres = p + nu.size();
                    if (apres >= t.size() || t[apres] < u'0' || t[apres] > u'9')
                        t.insert(apres, u'0');
                }
            }
            if (!t.contains(alors) || !t.contains(fsi))
                Erreur(TCategorieEvaluateur::OperationInvalide, QStringLiteral("Structure ") + si + u' ' +
                                                                    alors + u' ' + fsi +
                                                                    QStringLiteral(" incorrecte !"));
            // "@SI0 A>1 @ALORS0 5 @FSI0" becomes (A>1)*(5), that is 5 or 0. With a label as value,
            // as EvaluerCondition generates, it becomes (A>1)*(@@_A0), which EvaluerSequence turns
            // into a jump.
            t.replace(fsi, QStringLiteral(")"));
            t.replace(si, QStringLiteral("("));
            t.replace(alors, QStringLiteral(")*("));
        }
    }

    // Blanks go, except inside bracketed names.
    QString r;
    r.reserve(t.size());
    int crochets = 0;
    for (const QChar c : std::as_const(t)) {
        if (c == u'[')
            ++crochets;
        else if (c == u']' && crochets > 0)
            --crochets;
        if (crochets == 0 && (c == u' ' || c == u'\t'))
            continue;
        r += c;
    }
    return r;
}

// Makes priority explicit, since EvaluerSequence works strictly from left to right. Groups are
// only added, never merged, so extra nesting such as ((2*3*4)) is normal and does not change the
// value.
QString TEvaluateur::PlacerParentheses(const QString& expression) const {
    QString t = expression;
    // Operators and parentheses of quoted text and bracketed names ("[A-B]") are plain characters.
    QList<bool> masque = masqueProtection(t);

    // A "-" after an operator starts a negative operand: 2*-3 is 2*(-3). From right to left, so
    // that a chain of signs nests.
    for (qsizetype i = t.size() - 1; i >= 1; --i) {
        // A "-" at the start or after "(" is not wrapped: EvaluerSequence subtracts it from its
        // initial 0.
        if (t[i] != u'-' || masque[i] || masque[i - 1] || !estOperateur(t[i - 1]))
            continue;
        // The operand ends at the next operator, or at a ")" closing an outer group.
        const qsizetype fin = limite(t, masque, i + 1, 1, estOperateur);
        // 2---3 first becomes 2--(-3), then 2-(-(-3)): the scan for the second sign steps over the
        // group already made.
        inserer(t, masque, fin, u')');
        inserer(t, masque, i, u'(');
    }

    // Tight operators: one level, above "+" and "-".
    for (qsizetype i = 0; i < t.size();) {
        if (masque[i] || !estSerre(t[i])) {
            ++i;
            continue;
        }
        if (estPrefixe(t[i])) {
            // Operand: the next parenthesised group, else the next character (a whole quoted text
            // or bracketed name).
            qsizetype fin = i + 1;
            // In @ABS(-5)+1 the operand ends at the matching ")", so the whole call is enclosed
            // and the +1 stays outside.
            if (fin < t.size() && t[fin] == u'(' && !masque[fin]) {
                int profondeur = 0;
                for (; fin < t.size(); ++fin) {
                    if (masque[fin])
                        continue;
                    if (t[fin] == u'(')
                        ++profondeur;
                    else if (t[fin] == u')' && --profondeur == 0)
                        break;
                }
                if (fin < t.size())
                    ++fin; // after its ")"
            } else if (fin < t.size() && masque[fin]) {
                bool guillemet = t[fin] == u'"';
                int crochets = t[fin] == u'[' ? 1 : 0;
                ++fin;
                while (fin < t.size() && (guillemet || crochets > 0)) {
                    const QChar c = t[fin];
                    if (c == u'"')
                        guillemet = !guillemet;
                    else if (!guillemet && c == u'[')
                        ++crochets;
                    else if (!guillemet && c == u']')
                        --crochets;
                    ++fin;
                }
            } else if (fin < t.size()) {
                ++fin;
            }
            inserer(t, masque, fin, u')');
            inserer(t, masque, i, u'(');
            // One step for the "(" inserted before the operator and one to pass the operator
            // itself; with a single step the same operator would be enclosed again and again.
            i += 2;
            continue;
        }
        // A binary operator needs an operand on its left: in "+*3" or "(*3" the sequence would
        // take 0 for the missing operand and give a number.
        if (i == 0 || (!masque[i - 1] && (estOperateur(t[i - 1]) || t[i - 1] == u'(')))
            ErreurSyntaxe(t.mid(i));
        // Binary: "(" after the nearest "+" or "-" at depth 0 on the left (or an unmatched "(",
        // or the start), ")" before the nearest one on the right (or an unmatched ")", or the end).
        const qsizetype g = limite(t, masque, i - 1, -1, estPlusOuMoins);
        // In 1+2*3 the left scan stops on the "+" at index 1 and the right one at the end, index
        // 5, giving 1+(2*3).
        const qsizetype d = limite(t, masque, i + 1, 1, estPlusOuMoins);
        inserer(t, masque, d, u')');
        inserer(t, masque, g + 1, u'(');
        i += 2;
    }
    return t;
}

// The first ")" and the last "(" before it delimit a group with no other inside. Its value
// replaces it as text, and the loop goes on until no ")" is left.
QString TEvaluateur::EvaluerParentheses(const QString& expression) {
    QString t = expression;
    for (;;) {
        const qsizetype fermante = t.indexOf(u')');
        if (fermante < 0)
            return EvaluerSequence(t);
        // A ")" at index 0 needs its own case: lastIndexOf with a start of -1 would search from
        // the end of the text.
        const qsizetype ouvrante = fermante == 0 ? -1 : t.lastIndexOf(u'(', fermante - 1);
        if (ouvrante < 0) // a closing parenthesis without an opening one
            throw EEvaluateur(TCategorieEvaluateur::ArgumentInvalide, messageSyntaxe(LigneEnCours, t));
        const QString interieur = t.mid(ouvrante + 1, fermante - ouvrante - 1);
        // A label in parentheses loses them but is not evaluated; EvaluerSequence needs it whole,
        // after its "*".
        t.replace(ouvrante, fermante - ouvrante + 1,
                  interieur.startsWith(QStringLiteral("@@")) ? interieur : EvaluerSequence(interieur));
    }
}

// Computes a text without groups from left to right, with no priority. The running value starts at
// 0 and a first element without an operator is added to it, so "-5" is 0-5.
QString TEvaluateur::EvaluerSequence(const QString& sequence) {
    QString reste = sequence;
    double a = 0;
    while (!reste.isEmpty()) {
        QString element = RetirerEltStx(reste);
        if (element.size() >= 3 && element[1] == u'@' && element[2] == u'@') {
            // A label: (condition)*(@@LABEL) jumps when the condition is 1.
            if (element[0] != u'*')
                Erreur(TCategorieEvaluateur::Conversion,
                       QStringLiteral("Erreur de syntaxe (") + element + QStringLiteral(") !"));
            // The test is exact, which suits conditions because comparisons and logical operators
            // give precisely 1 or 0. With any other value no jump is asked for and execution
            // continues with the next statement.
            if (a == 1)
                AllerA = element.mid(1, 255);
            continue;
        }
        // Comes from a negative group put back after a minus: 2-(-3) has become 2--3, whose second
        // element "--3" is turned into "+3", giving 5.
        if (element.startsWith(QStringLiteral("--")))
            element.replace(0, 2, QStringLiteral("+"));
        if (!estOperateur(element[0]))
            element.prepend(u'+');
        const QChar op = element[0];
        QString operande = element.mid(1);
        // After the other operators the sign belongs to the operand: "*-3" multiplies by -3.
        const bool negatif = operande.startsWith(u'-');
        if (negatif)
            operande.remove(0, 1);
        double b = ValeurOperande(operande);
        if (negatif)
            b = -b;

        switch (op.unicode()) {
        case u'+':
            a = a + b;
            break;
        case u'-':
            a = a - b;
            break;
        case u'*':
            a = a * b;
            break;
        case u'/':
            if (b == 0) {
                if (!IgnorerDivParZero)
                    Erreur(TCategorieEvaluateur::DivisionParZero, QStringLiteral("Division par zéro !"));
                // The whole value accumulated in this sequence becomes 0, and any following
                // elements continue from there.
                a = 0;
            } else {
                a = a / b;
            }
            break;
        case u'=':
            a = a == b ? 1 : 0;
            break;
        case u'<':
            a = a < b ? 1 : 0;
            break;
        case u'>':
            a = a > b ? 1 : 0;
            break;
        case cSupEgal:
            a = a >= b ? 1 : 0;
            break;
        case cInfEgal:
            a = a <= b ? 1 : 0;
            break;
        case cDifferent:
            a = a != b ? 1 : 0;
            break;
        case u'&':
            // The three logical operators are true only when the bitwise result is exactly 1, so
            // they expect operands of 0 or 1: 1|0 gives 1, while 2|1 is 3 and gives 0.
            a = (entier64(a) & entier64(b)) == 1 ? 1 : 0;
            break;
        case u'|':
            a = (entier64(a) | entier64(b)) == 1 ? 1 : 0;
            break;
        case cXou:
            a = (entier64(a) ^ entier64(b)) == 1 ? 1 : 0;
            break;
        // The right side is a bound: 3@MIN5 gives 5, at least 5, and 3@MAX5 gives 3, at most 5.
        case cMin:
            a = std::max(a, b);
            break; // floor: the larger side
        case cMax:
            a = std::min(a, b);
            break; // ceiling: the smaller side
        // Only 1 counts as true; any other operand gives 1.
        case cNon:
            a = b == 1 ? 0 : 1;
            break;
        case cLn:
            a = std::log(b);
            break;
        case cAbs:
            a = std::fabs(b);
            break;
        case cArr:
            a = double(ArrondirEntier(b));
            break;
        case cTronq:
            a = std::trunc(b);
            break;
        case cArm:
            a = ArrondirDecimales(NbDecimalesMonnaie, b);
            break;
        case cArt:
            a = ArrondirDecimales(4, b);
            break;
        case cAre:
            a = arrondirSuperieur(b);
            break;
        default:
            break;
        }
    }
    // The value returns to the formula as this text, so the enclosing group computes with what was
    // written, not with the full double. The overflow test also works on the text and depends on
    // infinity being spelled with "INF".
    const QString resultat = FlottantEnTexteFixe(a, 6);
    if (resultat.contains(QStringLiteral("INF")))
        Erreur(TCategorieEvaluateur::Depassement,
               QStringLiteral("Opération entrainant un calcul d'infini !"));
    return resultat;
}

// Cuts the next element, an operator with its operand, off the front: 2*-3+1 gives "2", "*-3" and
// "+1". The text must not be empty. Each call removes at least one character or throws, so the
// loop in EvaluerSequence ends.
QString TEvaluateur::RetirerEltStx(QString& reste) const {
    qsizetype i = 0;
    if (estOperateur(reste[0])) {
        i = 1;
        // A "-" directly after the operator is the sign of the operand, as left by a reduced
        // negative group, and must not end the element.
        if (i < reste.size() && reste[i] == u'-')
            ++i;
    }
    bool guillemet = false;
    int crochets = 0;
    for (; i < reste.size(); ++i) {
        const QChar c = reste[i];
        if (c == u'"')
            guillemet = !guillemet;
        else if (guillemet)
            continue;
        else if (c == u'[')
            ++crochets;
        else if (c == u']' && crochets > 0)
            --crochets;
        else if (crochets == 0 && estOperateur(c))
            break;
    }
    // An operator alone at the end, or followed by another operator that is not "-", has no
    // operand.
    if (i < 2 && estOperateur(reste[0]))
        ErreurSyntaxe(reste);
    const QString element = reste.left(i);
    reste.remove(0, i);
    return element;
}

void TEvaluateur::ErreurSyntaxe(const QString& reste) const {
    // The log also receives the translated formula, which the exception does not carry.
    EcrireLigneErreur(QStringLiteral("TEvaluateur.RetirerEltStx : Erreur de syntaxe \"") + reste +
                      QStringLiteral("\" = ") + FormuleTraduite + QStringLiteral(" (\"") + LigneEnCours +
                      QStringLiteral("\")"));
    throw EEvaluateur(TCategorieEvaluateur::ArgumentInvalide, messageSyntaxe(LigneEnCours, reste));
}

// Tries in order a number literal, a variable, then the conversion events. With none of them the
// operand is an evaluation error.
double TEvaluateur::ValeurOperande(const QString& operande) {
    double v = 0;
    if (lireNombreLitteral(operande, v))
        return v;
    // The lookup uses the operand as translated, whereas events, messages and the trace receive
    // the name with its quoted parentheses and brackets restored.
    const QString texte = valeurVariable(Variables, operande);
    const QString nom = restaurerTexte(operande);
    if (!texte.isEmpty()) {
        if (!EssayerTexteEnFlottant(texte, v))
            ErreurEvaluation(nom);
    } else {
        if (!SurErreurConversion && !SurErreurConversionEval)
            ErreurEvaluation(nom);
        try {
            // When both events are set both are called, and the result of the second replaces that
            // of the first.
            if (SurErreurConversion)
                v = SurErreurConversion(nom);
            if (SurErreurConversionEval)
                v = SurErreurConversionEval(*this, nom);
        } catch (const EAbort&) {
            // Passed on untouched, so that an abort raised by an event is not turned into an
            // evaluation error with a message.
            throw;
        } catch (const std::exception& e) {
            // An EEvaluateur raised by the event keeps its own category; any other exception
            // counts as a conversion error. Either way the message gains the statement and the
            // name concerned.
            const auto* propre = dynamic_cast<const EEvaluateur*>(&e);
            throw EEvaluateur(propre ? propre->Categorie() : TCategorieEvaluateur::Conversion,
                              MessageException(e) + cRetourLigne + messageEvaluation(LigneEnCours, nom));
        }
    }
    // Written in child evaluators too; EvaluerCondition joins their messages into the parent's
    // list. Number literals return earlier and leave no trace.
    if (Debug)
        AjouterMessage(nom + QStringLiteral(" = ") + FlottantEnTexte(v));
    return v;
}
