// The expression evaluator: a small French-keyword language of statements separated by ";"
// (arithmetic, comparisons and logic on doubles, variables, assignments, forward jumps to labels,
// a stop instruction and @SI/@ALORS/@SINON/@FSI), used by the calculator mode of the amount edit
// box and by the computed cells of sheets.
//
// Values travel between steps as text written with the process format settings
// (FormatSettings().DecimalSeparator): the decimal separator is part of the language. Every
// parenthesised group is written back with 6 decimals before it is used further.
#pragma once
#include "platform/Exception.h"
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <functional>

class TEvaluateur;

// Kind of failure of an evaluation.
enum class TCategorieEvaluateur {
    ArgumentInvalide, // operator without operand (syntax error)
    Conversion,       // operand that is no number, no variable and not converted by an event
    DivisionParZero,
    Depassement,       // infinite result
    OperationInvalide, // bad @SI structure, assignment with a jump, label not found
};

// The one exception type of the evaluator; its message is the user's text.
class EEvaluateur : public Exception {
public:
    EEvaluateur(TCategorieEvaluateur categorie, QString message)
        : Exception(std::move(message)), categorie_(categorie) {}
    TCategorieEvaluateur Categorie() const noexcept { return categorie_; }

private:
    TCategorieEvaluateur categorie_;
};

// Value of an operand the evaluator cannot read itself (quoted text, unknown name).
using TSurErreurConversionEvnt = std::function<double(const QString& Valeur)>;
using TSurErreurConversionEvntEval = std::function<double(TEvaluateur& Sender, const QString& Valeur)>;
// Called before a variable is stored; may change the value. The result is not used.
using TSurAffectationVariableEvnt = std::function<bool(const QString& Variable, double& Valeur)>;

class TEvaluateur {
public:
    TEvaluateur();

    QString Formule = QStringLiteral("0");
    bool IgnorerDivParZero = false;
    // With Debug, ListeMessages receives the trace of the statements evaluated.
    bool Debug = false;
    TSurErreurConversionEvnt SurErreurConversion;
    TSurErreurConversionEvntEval SurErreurConversionEval;
    TSurAffectationVariableEvnt SurAffectationVariable;
    // NAME=value lines (values in the format settings' number format); kept between calls.
    QStringList Variables;
    QStringList ListeMessages;

    // True when the last Calculer ended on @@STOP.
    bool TraitementStopper() const { return traitementStopper_; }

    // Evaluates Formule: the value of the last statement evaluated, 0 when none.
    // Raises EEvaluateur; an exception raised by a conversion event comes back as EEvaluateur with
    // the evaluation message appended.
    double Calculer();

private:
    double EvaluerExpression(const QString& expression);
    double EvaluerCondition(const QString& instruction);
    QString TraduireFormule(const QString& expression);
    QString PlacerParentheses(const QString& expression) const;
    QString EvaluerParentheses(const QString& expression);
    QString EvaluerSequence(const QString& sequence);
    QString RetirerEltStx(QString& reste) const;
    double ValeurOperande(const QString& operande);

    [[noreturn]] void Erreur(TCategorieEvaluateur categorie, const QString& texte) const;
    [[noreturn]] void ErreurEvaluation(const QString& element) const;
    // An operator without its operand: logged, then raised with the rest of the expression.
    [[noreturn]] void ErreurSyntaxe(const QString& reste) const;
    void AjouterMessage(const QString& ligne);

    QString LigneEnCours;
    QString FormuleTraduite;
    QString AllerA;
    QString FRetourAllerA;
    bool FAppelDepuisCondition = false;
    bool traitementStopper_ = false;
};
