// The web copy's statements of the dossier's entries: a header, a line with its analytic rows and
// due dates, their removal, and an entry's levelling. None reads the web copy: their rows are
// found there by the local keys they carry (the "_MDB" columns) and the web server decides what
// exists, so that they go in one transaction with a road's others and can be sent again.
#pragma once
#include "platform/Monnaie.h"

#include <QtCore/QChar>
#include <QtCore/QString>
#include <QtCore/QStringList>

class TMemDataSet;

// A header as its web row holds it (ECR_CODE: its code in the dossier base, which the web row
// carries in ECR_CODE_MDB).
struct TEnteteWeb {
    int ECR_CODE = 0;
    int ECR_ANNEE = 0;
    int ECR_MOIS = 0;
    QChar ECR_MON;
    bool ECR_EXT = false;
    QString ECR_REF, JNL_CODE, ECR_GED;
    double ECR_QUOREL = 0;
};

// A line of the dossier's LIGNE_ECRITURE as its row holds it, every column the entry engine and
// the web copy use (its pivot amounts apart, which the entry engine works out at each write):
// the entry engine's line (TLigneEcriture) is one, with its due dates and analytic lines.
struct TLigneStockee {
    int LE_CODE = -1; // -1 not yet written, -3 in the export mode
    quint8 LE_JOUR = 0;
    QString LE_PIECE;
    QString LE_FACTURE;
    QString LE_LIB;
    QString LE_LET;
    bool LE_LETP1 = false;
    bool LE_LET_PARTIEL = false;
    double LE_ANC = 0;
    double LE_RAPP = 0; // 0 = not reconciled
    Monnaie LE_DEB_ORG;
    Monnaie LE_CRE_ORG;
    int LE_VAL_ECR = 0;
    int LE_FOLIO = 0;
    int LE_BQE_DOSSIER = 0;
    int LE_BQE_TIERS = 0;
    QChar LE_REGL;
    int LE_ORDRE = 0; // position in the entry, from 0
    Monnaie LE_QTE;
    QString LE_CPT_TRF;
    QString CPT_CODE;
    QString TVA_CODE;
    QString LE_GED;
    double LE_DATE_TVA = 0;
    QString UN_CODE;
    double LE_TAUX = 1.0; // entry currency to dossier currency
    bool LE_CONV = false; // conversion-difference line
    QString LE_NOTE;
    QString LE_CHAMP_LIBRE1;
    QString LE_CHAMP_LIBRE2;
    double LE_DATE_LET = 0;
    Monnaie LE_QTE2;
    QString UN_CODE2;
};

// A line as its web row holds it (LE_CODE: its code in the dossier base, which the web row carries
// in LE_CODE_MDB), with its pivot amounts.
struct TLigneWeb : TLigneStockee {
    Monnaie LE_DEB_PIV, LE_CRE_PIV;
};

// The line of the row Rang stands on, every column as the dossier base holds it (units as stored,
// the transfer account included), with its pivot amounts: the one reader of a stored line, for the
// entry engine's load and the web copy's levelling.
TLigneWeb LireLigneStockee(TMemDataSet& Rang);
// Whether the dossier keeps analytics, as its parameter row says in the dossier base now (another
// workstation may have changed it since the data module read it).
bool AnalytiqueActiveStockee();

// The web entry's code, found by the local code EcrCode its header carries (an expression).
QString EcritureWebParCle(int EcrCode);
// The web header's insert, once: a header that already carries the local code (an earlier save
// whose later web steps failed) is kept; unless Creation, a header whose deletion the web side
// asked for is not put back. With its ECR_QUOREL date (today when it has none) when AvecDateQuorel.
QString InsererEcritureWeb(const TEnteteWeb& Entete, bool AvecDateQuorel, bool Creation);
// The web line's insert under its web header, once: a web line that already carries the local
// code is kept, and nothing is inserted while the web copy lacks the header.
QString InsererLigneWeb(const TLigneWeb& Ligne, int EcrCode);
// The web line that carries the local code set to the line's values (nothing when there is none).
QString ModifierLigneWeb(const TLigneWeb& Ligne);
// The header inserted when the web copy lacks it (InsererEcritureWeb), then, unless Creation,
// set.
QStringList RequetesEnteteWeb(const TEnteteWeb& Entete, bool AvecDateQuorel, bool Creation);
// A line with its analytic rows (when Analytique: the dossier keeps analytics) and due dates as the
// dossier holds them: inserted under its web header when the web copy lacks it, then set; the
// account a new line needs is put on the web copy first when it lacks it.
QStringList RequetesLigneWeb(const TLigneWeb& Ligne, int EcrCode, bool Analytique);
// A line gone from the dossier, with its analytic rows and due dates.
QStringList RequetesSuppressionLigneWeb(int LeCode);
// The lines (analytic rows, due dates) of an entry gone from the dossier, then its header and the
// web side's request to delete it.
QStringList RequetesSuppressionEcritureWeb(int EcrCode);
// The analytic rows of the dossier's line LeCode in place of its web line's (the web line found by
// LE_CODE_MDB in the statements: it may be inserted by the same transaction).
QStringList RequetesAnalytiqueWeb(int LeCode);
// The due dates the dossier holds for its line LeCode given to the web line that carries the code
// (nothing when several web lines carry it): those of the dossier it no longer has deleted, the
// others inserted when missing and set.
QStringList RequetesEcheancesWeb(int LeCode);

// The levelling of an entry from the dossier base as it is (the web copy's lines of the entry
// read): its header, lines, analytic rows and due dates put as they are here (inserted when
// missing, the web lines the dossier no longer has removed, an entry the web side asked to delete
// not put back, a period or a currency left empty here left empty there), then the balance rows of
// the accounts of its lines, here and there (RequetesBalanceCompteWeb); deleted there when gone
// here.
QStringList RequetesNiveauEcritureWeb(int EcrCode);
