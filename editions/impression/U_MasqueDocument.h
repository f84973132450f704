// Document-name masks of the editions. An edition records the values of its selection (account
// ranges, dates, journals ...) under bracket codes; NomDocument applies the filing-plan mask of the
// edition's function code (PLAN_CLASSEMENT.PC_MASQUE of the commons) to them and to the current
// dossier, DateGed gives the document's date for the GED. Also the SQL comparison of a code value
// typed by the user.
#pragma once
#include <QtCore/QString>
#include <QtCore/QStringList>

class TMasqueDocument {
public:
    // Records a selection value under its code (upper-cased, trimmed, put between brackets when it
    // has none). A value equal to its code's "everything" bound is kept empty, so that a full
    // range does not show in names; a code given with its brackets keeps every value. A code
    // recorded again replaces its earlier value.
    void AjouterCodeValeur(const QString& Code, const QString& Valeur);
    // The document name: the function's filing-plan mask applied (Corriger removes the characters
    // a file name cannot hold); when blank, NomDocParDefaut, then the function's label, then the
    // application's title. Compte is the account of "[CPT_CLIE]". Never raises for a missing mask.
    QString NomDocument(const QString& FctCode, const QString& NomDocParDefaut, bool Corriger = false,
                        const QString& Compte = QString());
    // Applies a mask to the recorded values and to the current dossier.
    QString AppliquerMasque(const QString& Masque, const QString& NomDocParDefaut, const QString& Compte);
    // The document's date for the GED (day number, 0 when none): the recorded "[DATE_FIN]", else
    // "[DATE_DEB]", else, for a review-guide regularisation edition of the accounting with a
    // dossier open, the review date.
    double DateGed(const QString& FctCode) const;
    // The recorded value of a code (with its brackets); empty when none.
    QString Valeur(const QString& Code) const;
    bool Contient(const QString& Code) const;
    const QStringList& ListeCodeValeur() const { return FListeCodeValeur; }
    void Vider() { FListeCodeValeur.clear(); }

private:
    qsizetype indexCode(const QString& Code) const;
    QStringList FListeCodeValeur; // "[CODE]=value"
};

// The mask of a function code's filing plan; empty when none.
QString MasquePlanClassement(const QString& FctCode);

// "LIKE '<value>'" when the value holds a wildcard ("*", "?", "[" or "]"), else "= '<value>'";
// the value's quotes are doubled, "*" and "?" stay the wildcards of the LIKE form.
QString ConditionSQLMasque(const QString& Valeur);
