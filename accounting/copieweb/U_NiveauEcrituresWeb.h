// The web copy's statements of the dossier's entries: a header, a line with its analytic rows and
// due dates, their removal, and an entry's levelling. None reads the web copy: their rows are
// found there by the local keys they carry (the "_MDB" columns) and the web server decides what
// exists, so that they go in one transaction with a road's others and can be sent again.
#pragma once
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

// Whether the dossier keeps analytics, as its parameter row says in the dossier base now (another
// workstation may have changed it since the data module read it).
bool AnalytiqueActiveStockee();

// The web entry's code, found by the local code EcrCode its header carries (an expression).
QString EcritureWebParCle(int EcrCode);
// The web header's insert, once: a header that already carries the local code (an earlier save
// whose later web steps failed) is kept; unless Creation, a header whose deletion the web side
// asked for is not put back. With its ECR_QUOREL date (today when it has none) when AvecDateQuorel.
QString InsererEcritureWeb(const TEnteteWeb& Entete, bool AvecDateQuorel, bool Creation);
// The statements of a line are made from its row in the dossier base (Rang standing on it, every
// column as stored: what was written, with its pivot amounts), never from a copy held in memory.
// The web line's insert under its web header, once: a web line that already carries the local
// code is kept, and nothing is inserted while the web copy lacks the header.
QString InsererLigneWeb(TMemDataSet& Rang, int EcrCode);
// The web line that carries the local code set to the row's values (nothing when there is none).
QString ModifierLigneWeb(TMemDataSet& Rang);
// The header inserted when the web copy lacks it (InsererEcritureWeb), then, unless Creation,
// set.
QStringList RequetesEnteteWeb(const TEnteteWeb& Entete, bool AvecDateQuorel, bool Creation);
// A line with its analytic rows (when Analytique: the dossier keeps analytics) and due dates as the
// dossier holds them: inserted under its web header when the web copy lacks it, then set; the
// account a new line needs is put on the web copy first when it lacks it.
QStringList RequetesLigneWeb(TMemDataSet& Rang, int EcrCode, bool Analytique);
// The same for the dossier's line LeCode, read from the dossier base now (nothing when it has gone).
QStringList RequetesLigneStockeeWeb(int LeCode, int EcrCode, bool Analytique);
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
