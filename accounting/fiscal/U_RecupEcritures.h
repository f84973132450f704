// Ledger fillers of the 2053 and 2035 detail files: the entry lines (or the account balances) of
// the dossier accounting base (DB_D_COMPTA) over the statement's period, on the accounts of the
// detail's roots, one row each after the model's lines.
//
// The period runs from the exercise start to the statement context's end date (the exercise end
// when it has none). Amounts are written in their shortest form with the decimal comma ("1234,5",
// "0"); an unused amount column is "0,00". Every ";" of a label becomes a blank.
#pragma once
#include "foundation/noyau/U_Executer.h"

#include <QtCore/QString>
#include <QtCore/QStringList>
#include <initializer_list>

// The frame of the ledger fillers: copy from the model, account roots, period, rows, save.
class TRecupEcritures : public TExecuter {
public:
    void Executer() override;

    QString FicSeul;             // detail name
    QString FicDest;             // the dossier copy
    int Millesime = 0;           // from the statement context when Executer starts
    QStringList LstFicDest;      // the copy's lines, rows appended
    QStringList LstRacineCompte; // the detail's account roots, sorted

protected:
    virtual QString NomDetail() const = 0;
    // Runs the class's queries over the period and appends its rows.
    virtual void Remplir(const QString& periode) = 0;

    // The roots of the detail, sorted.
    void ChargerRacines();
    // True when a prefix of the code, of one of the lengths in turn, is a root.
    bool RacineTrouvee(const QString& compte, std::initializer_list<int> longueurs) const;
};

class TRecup2053 : public TRecupEcritures {
protected:
    QString NomDetail() const override { return QStringLiteral("2053_DET1-1"); }
};

// One row per entry line: charges, then products.
class TRecup2053Detail : public TRecup2053 {
protected:
    void Remplir(const QString& periode) override;
};

// One row per account and its assimilated account: charges, then products.
class TRecup2053Soldes : public TRecup2053 {
protected:
    void Remplir(const QString& periode) override;
};

// One row per entry line of the accounts between two bounds.
class TRecup2035A : public TRecupEcritures {
protected:
    void Remplir(const QString& periode) override;
    virtual const char* BorneBasse() const = 0;
    virtual const char* BorneHaute() const = 0; // excluded, with every code beginning with it
    // Whether the credit is the amount (else the debit) and whether the sign is reversed.
    virtual bool MontantCredit() const = 0;
    virtual bool MontantOppose() const { return false; }
};

class TRecup2035ADet1 : public TRecup2035A {
protected:
    QString NomDetail() const override { return QStringLiteral("2035A_DET1-1"); }
    const char* BorneBasse() const override { return "74"; }
    const char* BorneHaute() const override { return "799"; }
    bool MontantCredit() const override { return true; }
};

class TRecup2035ADet2 : public TRecup2035A {
protected:
    QString NomDetail() const override { return QStringLiteral("2035A_DET2-1"); }
    const char* BorneBasse() const override { return "654"; }
    const char* BorneHaute() const override { return "699"; }
    bool MontantCredit() const override { return false; }
};

class TRecup2035BDet1 : public TRecup2035A {
protected:
    QString NomDetail() const override { return QStringLiteral("2035B_DET1-1"); }
    const char* BorneBasse() const override { return "7910"; }
    const char* BorneHaute() const override { return "802"; }
    bool MontantCredit() const override { return true; }
};

// The credit, negated, when not zero; else the debit.
class TRecup2035BDet2 : public TRecup2035A {
protected:
    QString NomDetail() const override { return QStringLiteral("2035B_DET2-1"); }
    const char* BorneBasse() const override { return "6489"; }
    const char* BorneHaute() const override { return "806"; }
    bool MontantCredit() const override { return true; }
    bool MontantOppose() const override { return true; }
};
