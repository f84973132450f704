// Review-annex fillers and the CICE checks.
//
// The annex fillers rebuild the dossier copy of four annex detail files from the items of the
// dossier's review base (CENTRAL_ANNEXE_ORI of DB_D_REVISION). Param is the vintage, ";" and the
// end of the statement period ("2025;31/12/2025"); a period ending in the exercise end's month
// covers the whole exercise. The CICE checks total the rows of a 2079 detail file of the dossier.
#pragma once
#include "foundation/noyau/U_Executer.h"
#include "platform/Monnaie.h"

#include <QtCore/QString>

// The annexes; the ordinal is the annex number stored in CAO_ANNEXE.
enum TAnnexeORI { taoChargeConstateAvance, taoProduitConstateAvance, taoChargeAPayer, taoProduitARecevoir };

// Detail name of an annex ("CA20CHAAVA_DET1-1" ...).
QString NomDetailAnnexe(TAnnexeORI Annexe);

class TRecupAnnexeORI : public TExecuter {
public:
    // The common checks: the review base connected ("Récupération impossible. ORI non installés !"),
    // then Param read into FMillesime, DateFinPeriode and FPeriode ("Paramètre de millésime ou de
    // période incorrecte !" for a vintage 0 or a date that cannot be read).
    void Executer() override;

    TAnnexeORI FTypeAnnexe = taoChargeConstateAvance;
    int FMillesime = 0;
    int FPeriode = 0; // 0 the whole exercise, 1 to 12 a month, -1 unreadable
    double DateFinPeriode = 0;

protected:
    // "AND (CAO_NP1 = TRUE)" when the review date lies after the exercise end and equals the
    // period's end, else "AND (CAO_NP1 = FALSE)".
    QString ConditionExerciceSuivant() const;
    int NombreLignesAnnexe() const;
};

// Charges and income recorded in advance: label, start and end dates, three amount columns chosen
// by the account.
class TRecupAnnexeConstateAvance : public TRecupAnnexeORI {
public:
    void Executer() override;

protected:
    // The amount column (1 to 3) of an account; 0 when the item goes to none.
    int ColonneMontant(const QString& compte) const;
};

class TRecupAnnexeCCA : public TRecupAnnexeConstateAvance {
public:
    TRecupAnnexeCCA() { FTypeAnnexe = taoChargeConstateAvance; }
};

class TRecupAnnexePCA : public TRecupAnnexeConstateAvance {
public:
    TRecupAnnexePCA() { FTypeAnnexe = taoProduitConstateAvance; }
};

// Charges to pay and income to receive: label and amount.
class TRecupAnnexeCAP_PAR : public TRecupAnnexeORI {
public:
    void Executer() override;
};

class TRecupAnnexeCAP : public TRecupAnnexeCAP_PAR {
public:
    TRecupAnnexeCAP() { FTypeAnnexe = taoChargeAPayer; }
};

class TRecupAnnexePAR : public TRecupAnnexeCAP_PAR {
public:
    TRecupAnnexePAR() { FTypeAnnexe = taoProduitARecevoir; }
};

// Total of a detail file's rows: for each row after the header, fields 7, 8 and 9 read as A, B and
// a rate R; (A - B) x R / 100 rounded to 4 decimals when R is not zero. A missing file totals 0; a
// row with fewer than nine fields or a field that is not a number raises EConvertError.
class TCalculDetailPointDet : public TExecuter {
public:
    Monnaie TotMt() const { return FTotMt; }

protected:
    // The copy of that detail for the statement context's vintage, totalled.
    void Totaliser(const QString& NomDetail);
    Monnaie FTotMt;
};

class TValid2079CICE1 : public TCalculDetailPointDet {
public:
    void Executer() override { Totaliser(QStringLiteral("2079CICE1_DET1-1")); }
};
class TValid2079CICE2 : public TCalculDetailPointDet {
public:
    void Executer() override { Totaliser(QStringLiteral("2079CICE2_DET1-1")); }
};
class TValid2079CICE3 : public TCalculDetailPointDet {
public:
    void Executer() override { Totaliser(QStringLiteral("2079CICEM1_DET1-1")); }
};
class TValid2079CICE4 : public TCalculDetailPointDet {
public:
    void Executer() override { Totaliser(QStringLiteral("2079CICEM2_DET1-1")); }
};
