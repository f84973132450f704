/*
 * Queues the payslips of a payroll base of one given year for recalculation, each with a formula
 * text. The table kEtapes describes the steps. With one exception, each Executer finds its row by
 * name and hands it, with the path in Param, to Recalculer, which checks the year, opens
 * kMajDPaie, settles the formula, runs the selection and passes the rows to a TFileRecalcul. Two
 * steps build their formula from the reference commons, one of them after adding VARIABLE rows.
 * TMajEditionExoCovidEff2020 runs its own frame, because its periods depend on the establishment
 * and its formula on the payslip's period.
 */
#include "upgrade/paie/U_EtapesRecalcul.h"
#include "data/U_NomsBases.h"
#include "upgrade/paie/U_ConnexionsPaie.h"

#include "data/U_UtilsDiversDonnees.h"
#include "data/U_UtilsDiversRequetes.h"
#include "data/U_ZuvDataBase.h"
#include "foundation/noyau/U_JournalErreurs.h"
#include "foundation/texte/U_UtilsDiversTexte.h"
#include "payroll/U_Paie.h"
#include "upgrade/U_EtapeMiseAJour.h"
#include "upgrade/paie/U_FileRecalcul.h"

#include <functional>

namespace {

// A complete statement up to its WHERE, for conditions that test payslip lines directly. It
// returns one row per matching line, so a payslip with two matching lines comes back twice.
// BUL_CODE must be written with its alias here, since both BULLETIN and LIGNE_BULLETIN carry it.
// It is a macro so that the condition can be joined to it as adjacent literals.
#define SELECTION_LIGNES                                                                                     \
    "SELECT B.ACT_CODE, ETA_CODE, B.BUL_CODE, BUL_PERIODE, BUL_DEB, BUL_FIN, BUL_DATE_REGL FROM ((ACTIVITE " \
    "A INNER "                                                                                               \
    "JOIN BULLETIN B ON A.ACT_CODE = B.ACT_CODE) INNER JOIN LIGNE_BULLETIN L ON B.BUL_CODE = L.BUL_CODE) "   \
    "WHERE "

// Shared by TMajReguleCOVID and TMajRegulePlafondOC: a change here alters the payslips both steps
// queue.
const char kSelectionReguleCOVID[] = SELECTION_LIGNES "(BUL_PERIODE <> 0) AND (RUB_CODE = 5030)";
const char kFormuleVaresk2019[] =
    "B9[7562]:= B9[7562]\r\nB9[2561]:= B9[2561]\r\nB9[2571]:= B9[2571]\r\nB4[7563]:= B4[7563]";
// A bare condition, completed by SelectionRecalcul. Its unqualified BUL_CODE works because that
// statement joins only ACTIVITE and BULLETIN; the line table appears solely in the subquery, so
// each payslip comes back once.
#define CONDITION_VARESK_OCT2019                                                                             \
    "((BUL_PERIODE = 10) OR (BUL_PERIODE = 11)) AND (BUL_CODE IN (SELECT DISTINCT(BUL_CODE) FROM "           \
    "LIGNE_BULLETIN "                                                                                        \
    "WHERE ((RUB_CODE = 2561) OR (RUB_CODE = 2571))))"

// Each row gives the name, the year the base must have, the way to open it, the queue creation
// mode, the selection and the formula. The name is the key used by Etape and must match the text
// in the Executer. A selection is either a full statement starting with "SELECT " or a bare
// condition. Formula statements are separated by \r\n; an empty formula means that the step's
// Executer builds the text itself.
const TEtapeRecalcul kEtapes[] = {
    {"TMaj7561", 2015, crSimple, cfToujours,
     "(BUL_PERIODE <> 0) AND ((BUL_CODE NOT IN (SELECT DISTINCT(BUL_CODE) FROM LIGNE_BULLETIN WHERE "
     "(RUB_CODE = 7561) "
     "AND (LB_MT_6 > 0))) OR (BUL_CODE IN (SELECT DISTINCT(BUL_CODE) FROM LIGNE_BULLETIN WHERE (RUB_CODE IN "
     "(2513, "
     "2515, 2462, 2517, 2480, 2473)))))",
     "B0[7561]:= B0[7561]\r\nB7[7515]:= B6[2515]\r\nB8[7515]:= B6[2462]\r\nB9[7515]:= "
     "B6[2513]\r\nB10[7515]:= "
     "B6[2517]\r\nB6[7515]:= B6[2480]\r\nB5[7515]:= B6[2473]\r\nB4[7515]:= B6[2474]\r\nB3[7515]:= "
     "B6[2475]\r\nB2[7515]:= "
     "B6[2476]\r\nB1[7515]:= B6[2463]"},
    {"TMajAF2016", 2016, crSimple, cfSiAbsente,
     "(BUL_PERIODE > 0) AND (BUL_CODE IN (SELECT DISTINCT(BUL_CODE) FROM LIGNE_BULLETIN WHERE (RUB_CODE = "
     "2120) OR "
     "(RUB_CODE = 2122)))",
     "B0[7561]:= B0[7561]\r\nB4[7562]:= B4[7562]"},
    {"TMajLODEOM2016", 2016, crSimple, cfSiAbsente,
     "(BUL_PERIODE > 0) AND ((BUL_CODE IN (SELECT DISTINCT(BUL_CODE) FROM LIGNE_BULLETIN WHERE RUB_CODE "
     "IN(550, 571, "
     "572, 573, 325, 257, 326, 327, 328, 356)))OR (B.ACT_CODE IN (SELECT DISTINCT(ACT_CODE) FROM VARIABLE "
     "WHERE "
     "(VAR_CODE = 2560) AND (VAR_BASE_SAL <> 0))))",
     "B0[7462]:= B0[7462]\r\nB0[7561]:= B0[7561]\r\nB4[7562]:= B4[7562]"},
    {"TMajLODEOM2016SansAf", 2016, crSimple, cfSiAbsente,
     "(BUL_PERIODE > 0) AND ((BUL_CODE IN (SELECT DISTINCT(BUL_CODE) FROM LIGNE_BULLETIN WHERE (RUB_CODE = "
     "2462) OR "
     "(RUB_CODE = 2463))))",
     "B0[7462]:= B0[7462]"},
    // No condition on the period: period-0 payslips are queued too.
    {"TMajRecalculExoACCRE", 2017, crSimple, cfToujours,
     "(ACT_DATE_ENT >= DATESERIAL(2017, 01, 01)) AND (BUL_CODE IN (SELECT DISTINCT(BUL_CODE) FROM "
     "LIGNE_BULLETIN "
     "WHERE (RUB_CODE IN (2260, 2264))))",
     "B0[7515]:= B0[7515]"},
    {"TMaj7560", 2019, crSimple, cfToujours,
     "(BUL_PERIODE <> 0) AND (BUL_CODE IN (SELECT DISTINCT(BUL_CODE) FROM LIGNE_BULLETIN WHERE (RUB_CODE = "
     "153) AND "
     "(LB_MT_3 <> 0)))",
     "B0[7560]:= B0[7560]"},
    {"TMajHSDefiscalisee", 2019, crSimple, cfToujours,
     "(BUL_PERIODE <> 0) AND (BUL_CODE IN (SELECT DISTINCT(BUL_CODE) FROM LIGNE_BULLETIN WHERE ((RUB_CODE = "
     "4996))))",
     "B7[4996]:= B7[4996]\r\nB8[4996]:= B8[4996]"},
    {"TMajVareskOct2019", 2019, crSimple, cfSiLignes, CONDITION_VARESK_OCT2019, kFormuleVaresk2019},
    {"TMajVareskDec2019", 2019, crSimple, cfSiLignes,
     CONDITION_VARESK_OCT2019
     " AND (BUL_CODE IN (SELECT DISTINCT(BUL_CODE) FROM LIGNE_BULLETIN WHERE ((RUB_CODE = "
     "7563) AND (LB_MT_4 = 0))))",
     kFormuleVaresk2019},
    {"TMajAbattVaresk2020", 2020, crDossier, cfSiLignes, "(BUL_PERIODE <> 0);",
     "B7[868]:= B7[868]\r\nB7[872]:= B7[872]\r\nB7[873]:= B7[873]\r\nB7[861]:= B7[861]\r\nB7[862]:= "
     "B7[862]\r\nB7[863]:= "
     "B7[863]\r\nB7[864]:= B7[864]\r\nB7[866]:= B7[866]\r\nB7[867]:= B7[867]\r\nB10[7567]:= "
     "B10[7567]\r\nB1[7562]:= "
     "B1[7562]\r\nB8[7567]:= B8[7567]\r\nB7[2020]:= B7[2020]\r\nB7[9050]:= B7[9050]"},
    {"TMajReguleCOVID", 2020, crDossier, cfSiLignes, kSelectionReguleCOVID,
     "B0[7631]:= B0[7631]\r\nB0[7632]:= B0[7632]\r\nB0[7633]:= B0[7633]\r\nB0[7634]:= B0[7634]\r\nB0[7635]:= "
     "B0[7635]\r\nB0[7636]:= B0[7636]\r\nB0[7637]:= B0[7637]\r\nB0[7638]:= B0[7638]\r\nB0[7639]:= "
     "B0[7639]\r\nB0[7640]:= "
     "B0[7640]"},
    {"TMajRegulePlafondOC", 2020, crDossier, cfSiLignes, kSelectionReguleCOVID, ""},
    {"TMajReguleOC", 2021, crDossier, cfSiLignes,
     SELECTION_LIGNES "(BUL_PERIODE IN (1, 2)) AND (RUB_CODE = 1829) AND (LB_MT_3 <> 0)", ""},
    // Selection and formulas by establishment and period (ExecuterExoCovid).
    {"TMajEditionExoCovidEff2020", 2020, crDossier, cfSiAbsente, "", ""},
    {"TMajVareskRemInfSmic", 2022, crSimple, cfSiLignes,
     "SELECT B.ACT_CODE, ETA_CODE, B.BUL_CODE, BUL_PERIODE, BUL_DEB, BUL_FIN, BUL_DATE_REGL FROM (ACTIVITE A "
     "INNER JOIN "
     "BULLETIN B ON A.ACT_CODE = B.ACT_CODE) INNER JOIN LIGNE_BULLETIN ON B.BUL_CODE = "
     "LIGNE_BULLETIN.BUL_CODE WHERE "
     "(RUB_CODE = 110) AND (BUL_PERIODE <> 0)",
     "B6[7561]:= B6[7561]"},
};

#undef SELECTION_LIGNES
#undef CONDITION_VARESK_OCT2019

// Returns a reference into the static table, so it stays valid for the whole run.
const TEtapeRecalcul& Etape(const char* nom) {
    for (const TEtapeRecalcul& e : kEtapes)
        if (qstrcmp(e.Nom, nom) == 0)
            return e;
    // A name absent from the table is a programming error that shows only when the step runs; the
    // exception carries the name looked for.
    throw std::logic_error(nom);
}

// The step's connection, once its vintage is the one it is written for.
void Ouvrir(TConnexionEtape& connexion, const TEtapeRecalcul& e, const QString& chemin) {
    // The row decides how the path is opened, but both ways serve the same kMajDPaie connection,
    // so the queries that follow need not know which was used.
    if (e.Connexion == crDossier)
        connexion.OuvrirBaseDossier(chemin);
    else
        connexion.OuvrirBase(chemin);
}

// The queueing frame: vintage test, connection, Preparer (variable pass, built formula; it gives
// the formula text), then the queue and the selection in the order the creation mode asks.
void Recalculer(const TEtapeRecalcul& e, const QString& chemin,
                const std::function<QString()>& preparer = {}) {
    // A base of another year is left alone: the step ends quietly before its connection, variable
    // pass or queue exists.
    if (MillesimeBaseExige(chemin) != e.Annee)
        return;
    // Declared before the query and the queue, so it is destroyed after them, on early returns
    // too. Keep this order, or they would outlive their connection.
    TConnexionEtape connexion(kMajDPaie);
    Ouvrir(connexion, e, chemin);
    // The preparer must run after the opening, because it may read and write through kMajDPaie. It
    // also runs before the selection is tested, so the variables it adds remain even when no
    // payslip is then found. Its result replaces the formula of the table.
    const QString formule = preparer ? preparer() : QString::fromLatin1(e.Formule);
    const QString selection = SelectionRecalcul(e);
    std::unique_ptr<TZuvQuery> bulletins;
    // With cfSiLignes the selection comes first, and an empty one ends the step without a
    // TFileRecalcul being constructed. The other modes construct the queue first, even if no
    // payslip follows.
    if (e.Creation == cfSiLignes) {
        bulletins = CreerObjetRequete(kMajDPaie, selection);
        if (bulletins->IsEmpty())
            return;
    }
    TFileRecalcul file;
    if (!bulletins)
        bulletins = CreerObjetRequete(kMajDPaie, selection);
    // One call per row returned, all with the same formula; a selection by lines can present the
    // same payslip several times.
    for (bulletins->First(); !bulletins->Eof(); bulletins->Next())
        file.Ajouter(*bulletins, e.Annee, formule);
}

// The provident, mutual-insurance and supplementary-pension fund items of the reference commons,
// in the order returned, each written by the format (its "%1" is the code).
QString FormuleCaisses(const QString& sql, const QString& format) {
    // QString::arg replaces every occurrence of "%1", so one format fills both sides of a
    // statement: code 1829 with "B8[%1]:= B8[%1]\r\n" gives "B8[1829]:= B8[1829]\r\n". The format
    // must carry its own line ending, as nothing is put between items. No item gives an empty
    // string.
    QString r;
    // Reads the reference commons through kCPaieCD, a connection that this function does not open,
    // and not the base being upgraded.
    auto q = CreerObjetRequete(kCPaieCD, sql);
    for (q->First(); !q->Eof(); q->Next())
        r += format.arg(q->FieldByName(QStringLiteral("RUB_CODE"))->AsInteger());
    return r;
}

// A number of a payslip line as it goes into a statement ("." decimals), NULL when empty.
QString NombreSQL(const TField* champ) {
    // QString::number ignores the user's locale, so a decimal comma cannot split the value list of
    // an INSERT. Fifteen significant digits drop binary noise: 0.30000000000000004 is written 0.3.
    return champ->IsNull() ? QStringLiteral("NULL") : QString::number(champ->AsFloat(), 'g', 15);
}

// The variable pass: for each establishment, the fund-item lines of its periods before its next
// period get a variable of their period, item and activity when none exists.
void AjouterVariablesPlafondOC() {
    // The establishments in the order of their key.
    QStringList etablissements;
    {
        // The codes are copied out and the query is released at the end of the block, before the
        // loop below runs its own queries and inserts.
        auto q = CreerObjetRequete(kMajDPaie,
                                   QStringLiteral("SELECT ETA_CODE FROM ETABLISSEMENT ORDER BY ETA_CODE"));
        for (q->First(); !q->Eof(); q->Next())
            etablissements << q->FieldByName(QStringLiteral("ETA_CODE"))->AsString();
    }
    for (const QString& code : etablissements) {
        // The bound comes from the upgraded base itself, not from the dossier open in the
        // application, which may be another vintage.
        const int borne = PeriodeSuivanteEtablissement(code, kMajDPaie);
        // Without a next period there is no upper bound, so the establishment is skipped. With a
        // bound of 4, only lines of payslips whose period is below 4 are read.
        if (borne == 0)
            continue;
        // One candidate variable, detached from the query. The rates are kept as SQL text so that
        // an empty one reaches the INSERT as NULL and not as 0.
        struct TLigne {
            int Act, Rub, Periode, Excedent, TypeBase, BaseCotis;
            bool Crds, ForfSoc;
            QString TxSal, TxPat, TauxForfSoc, Libelle;
        };
        QList<TLigne> lignes;
        {
            // Keeps the FICHE_PARAM_EVO rows in force on the first day of the payslip's month: for
            // period 3, started by 1 March 2020 and ended on or after that day, or with an end
            // date of 0 or NULL. The tests on FPE in the WHERE also drop lines without such a row,
            // despite the LEFT JOIN. The year 2020 is fixed in the text, which ties this pass to a
            // step of that year.
            auto q = CreerObjetRequete(
                kMajDPaie,
                QStringLiteral(
                    "SELECT A.ACT_CODE, FPR_RUB_CODE, BUL_PERIODE, LB_MT_2, LB_MT_5, FPR_BASE_COTIS, "
                    "FPR_CRDS, FPR_FORF_SOC, "
                    "FPR_TYPE_BASE, FPR_EXCEDENT_RETPREV, FPR_LIB_RUB, IIF((FPE_TAUX_FORF_SOC <> 0) AND "
                    "(FPR_EXCEDENT_RETPREV = 1), FPE_TAUX_FORF_SOC, NULL) AS TAUX_FORF_SOC FROM "
                    "((((LIGNE_BULLETIN LB "
                    "LEFT JOIN BULLETIN B ON B.BUL_CODE = LB.BUL_CODE) LEFT JOIN ACTIVITE A ON A.ACT_CODE = "
                    "B.ACT_CODE) "
                    "LEFT JOIN FICHE_PARAM_RUBRIQUE FPR ON FPR.FPR_RUB_CODE = LB.RUB_CODE) LEFT JOIN "
                    "FICHE_PARAM_EVO FPE "
                    "ON FPE.FPR_ID = FPR.FPR_ID) WHERE LB.RUB_CODE IN (SELECT FPR_RUB_CODE FROM "
                    "FICHE_PARAM_RUBRIQUE) "
                    "AND (FPE_DATE_DEBUT <= DATESERIAL(2020, BUL_PERIODE, 01)) AND   ((FPE_DATE_FIN >= "
                    "DATESERIAL(2020, BUL_PERIODE, 01) OR (FPE_DATE_FIN = 0) OR   (FPE_DATE_FIN IS NULL))) "
                    "AND "
                    "(BUL_PERIODE < %1) AND (ETA_CODE = %2) ORDER BY A.ACT_CODE, BUL_PERIODE ASC")
                    .arg(borne)
                    .arg(LitteralTexteJet(code)));
            const auto c = [&q](const char* nom) { return q->FieldByName(QString::fromLatin1(nom)); };
            for (q->First(); !q->Eof(); q->Next())
                lignes.append(
                    {c("ACT_CODE")->AsInteger(), c("FPR_RUB_CODE")->AsInteger(),
                     c("BUL_PERIODE")->AsInteger(), TexteEnEntier(c("FPR_EXCEDENT_RETPREV")->AsString()),
                     TexteEnEntier(c("FPR_TYPE_BASE")->AsString()),
                     TexteEnEntier(c("FPR_BASE_COTIS")->AsString()), c("FPR_CRDS")->AsBoolean(),
                     c("FPR_FORF_SOC")->AsBoolean(), NombreSQL(c("LB_MT_2")), NombreSQL(c("LB_MT_5")),
                     NombreSQL(c("TAUX_FORF_SOC")), c("FPR_LIB_RUB")->AsString()});
        }
        for (const TLigne& l : lignes) {
            // Tested just before each insert, not once for the whole list: when two rows share
            // period, item and activity, the second finds the variable added for the first and is
            // skipped. A second run likewise adds nothing for keys already present.
            if (NbEnregRequete(
                    kMajDPaie,
                    QStringLiteral("SELECT * FROM VARIABLE WHERE (VAR_PERIODE = %1) AND (VAR_CODE = "
                                   "%2) AND (ACT_CODE = %3)")
                        .arg(l.Periode)
                        .arg(l.Rub)
                        .arg(l.Act)) != 0)
                continue;
            // Only the rates are carried over, LB_MT_2 to VAR_TX_SAL and LB_MT_5 to VAR_TX_PAT;
            // bases and amounts stay NULL. Each arg call fills the lowest placeholders left, and
            // the call with five strings fills %4 to %8, so the calls must keep the order of the
            // numbers.
            ExecuterSQL(
                kMajDPaie,
                QStringLiteral(
                    "INSERT INTO VARIABLE (ETA_CODE, ACT_CODE, VAR_CODE, VAR_PERIODE, VAR_NAT, VAR_CRDS, "
                    "VAR_FORF_SOC, VAR_BASE_SAL, VAR_TX_SAL, VAR_MT_SAL, VAR_BASE_PAT, VAR_TX_PAT, "
                    "VAR_MT_PAT, VAR_ORIGINE, VAR_ELT_7, VAR_ELT_8, VAR_ELT_9, VAR_ELT_10, "
                    "VAR_EXCEDENT_RETPREV, VAR_TYPE_BASE, VAR_LIB, VAR_BASE_COTIS) VALUES (\"\", %1, %2, %3, "
                    "\"F\", %4, %5, NULL, %6, NULL, NULL, %7, NULL, \"P\", NULL, NULL, %8, NULL, %9, "
                    "%10, %11, %12)")
                    .arg(l.Act)
                    .arg(l.Rub)
                    .arg(l.Periode)
                    .arg(BooleenEnTexteAnglais(l.Crds), BooleenEnTexteAnglais(l.ForfSoc), l.TxSal, l.TxPat,
                         l.TauxForfSoc)
                    .arg(l.Excedent)
                    .arg(l.TypeBase)
                    .arg(LitteralTexteJet(l.Libelle))
                    .arg(l.BaseCotis));
        }
    }
}

} // namespace

std::span<const TEtapeRecalcul> EtapesRecalcul() {
    // A view on the static table, without a copy; it remains valid after the call.
    return kEtapes;
}

QString SelectionRecalcul(const TEtapeRecalcul& Etape) {
    // The prefix test is case-sensitive and needs the space after SELECT. Any other text is taken
    // as a condition and put after WHERE, so an empty selection would give an incomplete
    // statement; the one row that has none does not come through here. Both forms return the same
    // seven columns.
    const QString s = QString::fromLatin1(Etape.Selection);
    if (s.startsWith(QLatin1String("SELECT ")))
        return s;
    return QStringLiteral(
               "SELECT B.ACT_CODE, ETA_CODE, BUL_CODE, BUL_PERIODE, BUL_DEB, BUL_FIN, BUL_DATE_REGL FROM "
               "(ACTIVITE A INNER JOIN BULLETIN B ON A.ACT_CODE = B.ACT_CODE) WHERE ") +
           s;
}

// Each setting is an index into its list of periods, with -1 for no choice, and counts only if the
// flag of its item is true. With settings 1, 2 and 0 and all flags true, the condition is
// "(BUL_PERIODE IN (2, 3, 4, 5, 6, 7, 8, 10))".
TPeriodesExoCovid PeriodesExoCovid(int PerExo, int JuinSept, int OctDec, bool Zero7099, bool Zero7098,
                                   bool Zero7089) {
    // The position in each table is the stored value of the setting, so the entries must not be
    // reordered: 2 in the first one means period 5 alone.
    static const char* const kMars[] = {"2, 3, 4", "2, 3, 4, 5", "5"};
    static const char* const kJuin[] = {"6", "6, 7", "6, 7, 8", "6, 7, 8, 9", "9"};
    static const char* const kOct[] = {"10", "10, 11", "10, 11, 12", "12"};
    QString liste;
    // A setting outside its choices appends nothing, not even the separator.
    const auto ajouter = [&liste](int valeur, std::span<const char* const> choix) {
        if (valeur < 0 || valeur >= int(choix.size()))
            return;
        // The separator depends on what is already in the list, so a first group left out does not
        // leave a leading comma.
        if (!liste.isEmpty())
            liste += QStringLiteral(", ");
        liste += QLatin1String(choix[size_t(valeur)]);
    };
    TPeriodesExoCovid r;
    // The first setting retains the establishment whatever Zero7099 says, whereas the two others
    // do so only with their flag. An establishment can therefore be retained with an empty list.
    r.Retenu = PerExo != -1;
    if (Zero7099 && PerExo >= 0 && PerExo < 3)
        liste += QLatin1String(kMars[PerExo]);
    if (Zero7098 && JuinSept != -1) {
        r.Retenu = true;
        ajouter(JuinSept, kJuin);
    }
    if (Zero7089 && OctDec != -1) {
        ajouter(OctDec, kOct);
        r.Retenu = true;
    }
    // An empty list gives exactly "(BUL_PERIODE IN ())", the text that TMajEditionExoCovidEff2020
    // compares against; change both together.
    r.Condition = QStringLiteral("(BUL_PERIODE IN (") + liste + QStringLiteral("))");
    return r;
}

QString FormuleExoCovid(int Periode) {
    // Periods 2 to 5 give 7099, 6 to 9 give 7098 and all others 7089, the same split as the lists
    // of PeriodesExoCovid. Period 7 thus names item 7098 in its three statements. Period 1 would
    // fall to 7089, but no list contains it.
    const int rubrique = Periode >= 2 && Periode <= 5 ? 7099 : Periode >= 6 && Periode <= 9 ? 7098 : 7089;
    return QStringLiteral("B7[%1]:= B7[%1]\r\nB8[%1]:= B8[%1]\r\nB9[%1]:= B9[%1]").arg(rubrique);
}

// Like the other one-line steps below, it takes everything but the path from its table row; year,
// selection or formula are changed there.
void TMaj7561::Executer() {
    Recalculer(Etape("TMaj7561"), Param);
}
void TMajAF2016::Executer() {
    Recalculer(Etape("TMajAF2016"), Param);
}
void TMajLODEOM2016::Executer() {
    Recalculer(Etape("TMajLODEOM2016"), Param);
}
void TMajLODEOM2016SansAf::Executer() {
    Recalculer(Etape("TMajLODEOM2016SansAf"), Param);
}
void TMajRecalculExoACCRE::Executer() {
    Recalculer(Etape("TMajRecalculExoACCRE"), Param);
}
void TMaj7560::Executer() {
    Recalculer(Etape("TMaj7560"), Param);
}
void TMajHSDefiscalisee::Executer() {
    Recalculer(Etape("TMajHSDefiscalisee"), Param);
}
void TMajVareskOct2019::Executer() {
    Recalculer(Etape("TMajVareskOct2019"), Param);
}
// Its selection is that of TMajVareskOct2019 with one more condition, so its payslips are a subset
// of that step's.
void TMajVareskDec2019::Executer() {
    Recalculer(Etape("TMajVareskDec2019"), Param);
}
void TMajAbattVaresk2020::Executer() {
    Recalculer(Etape("TMajAbattVaresk2020"), Param);
}
void TMajReguleCOVID::Executer() {
    Recalculer(Etape("TMajReguleCOVID"), Param);
}
void TMajVareskRemInfSmic::Executer() {
    Recalculer(Etape("TMajVareskRemInfSmic"), Param);
}

void TMajRegulePlafondOC::Executer() {
    Recalculer(Etape("TMajRegulePlafondOC"), Param, []() -> QString {
        // Runs inside the preparer, hence on the opened base and before any payslip is queued.
        AjouterVariablesPlafondOC();
        return FormuleCaisses(
            QStringLiteral("SELECT RUB_CODE FROM FAMILLE_RUBRIQUE WHERE (FAM_CODE = \"TYPCAISSE\") AND "
                           "(FR_VALEUR IN (\"PREVOYANCE\", \"MUTUELLE\", \"RETRAITE_SUP\"))"),
            QStringLiteral("B8[%1]:= B8[%1]\r\n"));
    });
}

void TMajReguleOC::Executer() {
    Recalculer(Etape("TMajReguleOC"), Param, []() -> QString {
        // The part from the commons ends each statement with \r\n, so the fixed statements on 7010
        // and 7012 can follow directly; they are present even if no fund item is found. B10 of a
        // fund item is assigned from B1, while the other statements have the same term on both
        // sides.
        return FormuleCaisses(
                   QStringLiteral(
                       "SELECT RUB_CODE FROM FAMILLE_RUBRIQUE WHERE ((FAM_CODE = \"TYPCAISSE\") AND "
                       "(FR_VALEUR IN (\"PREVOYANCE\", \"MUTUELLE\", \"RETRAITE_SUP\")))"),
                   QStringLiteral("B10[%1]:= B1[%1]\r\nB8[%1]:= B8[%1]\r\n")) +
               QStringLiteral(
                   "B7[7010]:= B7[7010]\r\nB7[7012]:= B7[7012]\r\nB8[7010]:= B8[7010]\r\nB8[7012]:= "
                   "B8[7012]\r\nB10[7010]:= B10[7010]\r\nB10[7012]:= B10[7012]\r\n");
    });
}

void TMajEditionExoCovidEff2020::Executer() {
    const TEtapeRecalcul& e = Etape("TMajEditionExoCovidEff2020");
    if (MillesimeBaseExige(Param) != e.Annee)
        return;
    // As in Recalculer, declared first so that the table, the queries and the queue are gone
    // before the connection closes.
    TConnexionEtape connexion(kMajDPaie);
    Ouvrir(connexion, e, Param);
    // Holds only the pairs of establishment and item whose LB_MT_7 sums to zero. Lines with
    // LB_MT_10 equal to 1 or NULL do not count. A pair without any counted line forms no group, so
    // it is absent and not taken as zero.
    auto sommesNulles = CreerMemTableRequeteIndexee(
        kMajDPaie,
        QStringLiteral(
            "SELECT SUM(LB_MT_7) AS MTT, RUB_CODE, ETA_CODE FROM (LIGNE_BULLETIN INNER JOIN BULLETIN ON "
            "LIGNE_BULLETIN.BUL_CODE = BULLETIN.BUL_CODE) INNER JOIN ACTIVITE ON BULLETIN.ACT_CODE = "
            "ACTIVITE.ACT_CODE WHERE (RUB_CODE IN (7099, 7098, 7089)) AND (LB_MT_10 <> 1) GROUP BY RUB_CODE, "
            "ETA_CODE HAVING (SUM(LB_MT_7) = 0)"),
        0, {QStringLiteral("ETA_RUB_CODE")}, {QStringLiteral("ETA_CODE;RUB_CODE")}, {0},
        QStringLiteral("ETA_RUB_CODE"));
    // The key values must follow the field order of the index, establishment then item.
    const auto nulle = [&sommesNulles](const QString& eta, int rub) {
        return sommesNulles->FindKey({eta, rub});
    };
    struct TEtablissement {
        QString Code;
        TPeriodesExoCovid Periodes;
    };
    QList<TEtablissement> etablissements;
    {
        // The three flags are passed in the order 7099, 7098, 7089, matching the settings for the
        // periods from 2, from 6 and from 10. All establishments are read before any payslip is
        // selected.
        auto q = CreerObjetRequete(kMajDPaie,
                                   QStringLiteral("SELECT ETA_CODE, ETA_PER_EXO_COVID_19, "
                                                  "ETA_EXO_COVID_19_JUIN_SEPT, ETA_EXO_COVID_19_OCT_DEC FROM "
                                                  "ETABLISSEMENT"));
        for (q->First(); !q->Eof(); q->Next()) {
            const QString code = q->FieldByName(QStringLiteral("ETA_CODE"))->AsString();
            etablissements.append(
                {code,
                 PeriodesExoCovid(q->FieldByName(QStringLiteral("ETA_PER_EXO_COVID_19"))->AsInteger(),
                                  q->FieldByName(QStringLiteral("ETA_EXO_COVID_19_JUIN_SEPT"))->AsInteger(),
                                  q->FieldByName(QStringLiteral("ETA_EXO_COVID_19_OCT_DEC"))->AsInteger(),
                                  nulle(code, 7099), nulle(code, 7098), nulle(code, 7089))});
        }
    }
    // One queue for all establishments, constructed at the first one that has payslips; if none
    // has, no TFileRecalcul is constructed at all.
    std::unique_ptr<TFileRecalcul> file;
    for (const TEtablissement& eta : etablissements) {
        // An establishment not retained is passed over silently, unlike a retained one with no
        // period, which is logged below.
        if (!eta.Periodes.Retenu)
            continue;
        // A setting whose relief item does not sum to zero leaves the list empty, which no
        // database accepts: nothing to queue for that establishment.
        if (eta.Periodes.Condition == QLatin1String("(BUL_PERIODE IN ())")) {
            EcrireErreur(QStringLiteral(
                             "TMajEditionExoCovidEff2020 : aucune période à recalculer pour l'établissement "
                             "%1.")
                             .arg(eta.Code));
            continue;
        }
        // Both values go into a single arg call, so a "%" sequence in the first is not taken for a
        // placeholder. The NOT IN test also leaves out payslips whose PP_CODE is NULL, since SQL
        // does not count that comparison as true.
        auto bulletins = CreerObjetRequete(
            kMajDPaie, QStringLiteral("SELECT B.ACT_CODE, ETA_CODE, B.BUL_CODE, BUL_PERIODE, BUL_DEB, "
                                      "BUL_FIN, BUL_DATE_REGL, PP_CODE, "
                                      "ACT_STATUT_PROF FROM ACTIVITE A INNER JOIN BULLETIN B ON A.ACT_CODE = "
                                      "B.ACT_CODE WHERE %1 AND "
                                      "PP_CODE NOT IN (\"AUD1\", \"D1\", \"D2\", \"DB\", \"DQ\", \"DR\", "
                                      "\"MSAD\", \"MSADQ\", \"PI\", "
                                      "\"GRMS\", \"V3D\") AND (ETA_CODE = %2)")
                           .arg(eta.Periodes.Condition, LitteralTexteJet(eta.Code)));
        if (bulletins->IsEmpty())
            continue;
        if (!file)
            file = std::make_unique<TFileRecalcul>();
        // The formula is built for each payslip, because the periods of one establishment can span
        // several items: period 5 needs 7099 and period 6 needs 7098.
        for (bulletins->First(); !bulletins->Eof(); bulletins->Next())
            file->Ajouter(
                *bulletins, e.Annee,
                FormuleExoCovid(bulletins->FieldByName(QStringLiteral("BUL_PERIODE"))->AsInteger()));
    }
}
