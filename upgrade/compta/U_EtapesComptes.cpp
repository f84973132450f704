/*
 * Fills or corrects columns of a dossier's accounting base, one step per class. Each Executer
 * opens the base of Param under kMajDCompta and sends its SQL through that logical name; the
 * connection is a local object, so it closes on return or on an exception. Values come from the
 * dossier base itself, from the codes in its folder name, or from the firm's commons. Those
 * commons are either opened by the step under a name of its own or, in TMajCptAssocie, required to
 * be open already. The steps pass no data to one another.
 */
#include "upgrade/compta/U_EtapesComptes.h"

#include "data/U_NomsBases.h"
#include "data/U_UtilsDiversRequetes.h"
#include "data/U_ZuvDataBase.h"
#include "environment/gestion/U_ContexteGestion.h"
#include "environment/gestion/U_ParametresCompta.h"
#include "foundation/noyau/U_JournalErreurs.h"
#include "platform/Chemins.h"
#include "upgrade/U_EtapeMiseAJour.h"
#include "upgrade/paie/U_LecturesPaie.h"

#include <QtCore/QHash>
#include <iterator>

namespace {

// The order of the entries is a priority, because the conversion stops at the first true column: a
// building with both IMM_BN and IMM_RZ set gets "9", never "10".
constexpr TCaseImmeuble kDeductionSpe[] = {
    {"IMM_BN", "9"}, {"IMM_RZ", "10"},  {"IMM_BA", "1"},   {"IMM_SZ", "2"},   {"IMM_SI", "3"},
    {"IMM_CG", "5"}, {"IMM_CASI", "4"}, {"IMM_CASS", "6"}, {"IMM_CATS", "7"}, {"IMM_CALD", "8"}};
constexpr TCaseImmeuble kDeductionAmort[] = {{"IMM_PERR", "1"}, {"IMM_RC", "2"},  {"IMM_RR", "4"},
                                             {"IMM_BEN", "7"},  {"IMM_RCZ", "3"}, {"IMM_RRZ", "5"},
                                             {"IMM_BON", "6"}};
// Five columns share the code "AU", so once converted, IMM_NATURE_A no longer tells which of them
// was set.
constexpr TCaseImmeuble kNatureA[] = {{"IMM_URB", "U"},     {"IMM_RUR", "R"},  {"IMM_APP", "AP"},
                                      {"IMM_IMMREP", "IR"}, {"IMM_MAI", "M"},  {"IMM_PAR", "P"},
                                      {"IMM_SEC", "AU"},    {"IMM_MON", "AU"}, {"IMM_ESP", "AU"},
                                      {"IMM_NUE", "AU"},    {"IMM_AUT", "AU"}};
constexpr TCaseImmeuble kNatureB[] = {{"IMM_BAT", "B"}, {"IMM_NBA", "NB"}};

// The first row of a query on the step's connection (null fields when it returns none).
std::unique_ptr<TZuvQuery> PremiereLigne(const QString& sql) {
    auto q = CreerObjetRequete(kMajDCompta, sql);
    q->First();
    return q;
}
bool Booleen(TZuvQuery& q, int champ) {
    // A missing PARAMETRE row counts as false: TMajAnaCpt then writes "N", and
    // TMajRecupDOS_NIV_REL does nothing.
    return !q.Eof() && q.Fields(champ)->AsBoolean();
}

QString CodeCabinetBase(const QString& base) {
    QString cabinet, dossier;
    CabinetDossierBase(base, cabinet, dossier);
    return cabinet;
}

// A base of the firm's commons folder, found without regard to case.
QString BaseCommun(const QString& nom) {
    const QString trouve = TrouverFichierSansCasse(RepCommun, nom);
    return trouve.isEmpty() ? JoindreChemin(RepCommun, nom) : trouve;
}

} // namespace

// Each group fills a column of its own and is resolved separately, so one building can receive up
// to four updates.
const TGroupeImmeuble GroupesImmeuble[4] = {
    {"IMM_DEDUCTION_SPE", kDeductionSpe, int(std::size(kDeductionSpe))},
    {"IMM_DEDUCTION_AMORT", kDeductionAmort, int(std::size(kDeductionAmort))},
    {"IMM_NATURE_A", kNatureA, int(std::size(kNatureA))},
    {"IMM_NATURE_B", kNatureB, int(std::size(kNatureB))},
};

QString DrapeauAnalytique(const QString& Code, bool Ana6, bool Ana7, bool Ana12345) {
    // The code must not be empty, as its first character is read unchecked; TMajAnaCpt filters
    // empty codes out. "601000" follows Ana6, "411000" follows Ana12345, and a first character
    // outside the tested ones, such as "9" or a lower-case "c", gives "N".
    const QChar c = Code.at(0);
    bool analytique = false;
    if ((c >= u'1' && c <= u'5') || c == u'8' || c == u'C' || c == u'F')
        analytique = Ana12345;
    else if (c == u'6')
        analytique = Ana6;
    else if (c == u'7')
        analytique = Ana7;
    return analytique ? QStringLiteral("O") : QStringLiteral("N");
}

QString CompteAssocie(int Longueur) {
    // Pads on the right: a length of 8 gives "45700000", while 0, meaning no length was found,
    // gives plain "457".
    return QStringLiteral("457").leftJustified(std::max(Longueur, 3), u'0');
}

void TMajConversionInfosImmeubles::Executer() {
    TConnexionEtape compta(kMajDCompta);
    compta.OuvrirBaseDossier(Param);
    auto immeubles =
        CreerObjetRequete(kMajDCompta, QStringLiteral("SELECT * FROM IMMEUBLE ORDER BY IMM_CODE"));
    for (immeubles->First(); !immeubles->Eof(); immeubles->Next()) {
        const qint32 code = immeubles->FieldByName(QStringLiteral("IMM_CODE"))->AsInteger();
        for (const TGroupeImmeuble& g : GroupesImmeuble)
            for (int i = 0; i < g.NbCases; ++i) {
                if (!immeubles->FieldByName(QLatin1String(g.Cases[i].Colonne))->AsBoolean())
                    continue;
                // Runs only for a true column, so a group with none set leaves its target column
                // as it was. The first call to arg fills %1 and %2 together, which leaves %3 for
                // the building's code.
                ExecuterSQL(kMajDCompta,
                            QStringLiteral("UPDATE IMMEUBLE SET %1 = %2 WHERE IMM_CODE = %3")
                                .arg(QLatin1String(g.Cible), LitteralTexteJet(QLatin1String(g.Cases[i].Code)))
                                .arg(code));
                // Leaves the loop over this group's columns only; the next group of the same
                // building is still examined.
                break;
            }
    }
}

void TMajAnaCpt::Executer() {
    TConnexionEtape compta(kMajDCompta);
    compta.OuvrirBaseDossier(Param);
    auto parametres = PremiereLigne(QStringLiteral("SELECT PAR_ANA6, PAR_ANA7, PAR_ANA12345 FROM PARAMETRE"));
    const bool ana6 = Booleen(*parametres, 0), ana7 = Booleen(*parametres, 1),
               ana12345 = Booleen(*parametres, 2);
    for (const QStringList& compte : LignesRequete(
             kMajDCompta,
             QStringLiteral("SELECT CPT_CODE FROM COMPTE WHERE CPT_ANA = \"\" OR CPT_ANA = NULL"))) {
        const QString code = compte.value(0);
        if (code.isEmpty()) {
            // DrapeauAnalytique cannot take an empty code, so the account is logged and skipped,
            // and the remaining accounts are still handled.
            EcrireErreur(QStringLiteral("TMajAnaCpt : compte sans numéro ignoré"));
            continue;
        }
        ExecuterSQL(kMajDCompta, QStringLiteral("UPDATE COMPTE SET CPT_ANA = %1 WHERE CPT_CODE = %2")
                                     .arg(LitteralTexteJet(DrapeauAnalytique(code, ana6, ana7, ana12345)),
                                          LitteralTexteJet(code)));
    }
}

void TMajCptAssocie::Executer() {
    TConnexionEtape compta(kMajDCompta);
    compta.OuvrirBaseDossier(Param);
    // The temporary query lives until the end of this statement, long enough for its field to be
    // read.
    int longueur =
        PremiereLigne(QStringLiteral("SELECT PAR_LONG_CPT FROM PARAMETRE"))->Fields(0)->AsInteger();
    // The commons are needed only when the dossier has no length of its own, so a dossier that has
    // one is upgraded even with them closed. Otherwise the check raises before the update is made.
    if (longueur <= 0) {
        // The firm's length: the accounting commons must be open.
        const QString commun = kCCompta;
        VerifierBasesOuvertes({commun});
        auto cabinet = CreerObjetRequete(
            commun, QStringLiteral("SELECT CAB_LONG_CPT FROM CABINET_PARAMETRE WHERE CAB_CODE = %1")
                        .arg(LitteralTexteJet(CodeCabinetBase(Param))));
        cabinet->First();
        // Without a row for the firm the length is 0, and the account written is the unpadded
        // "457".
        longueur = cabinet->Eof() ? 0 : cabinet->Fields(0)->AsInteger();
    }
    ExecuterSQL(
        kMajDCompta,
        QStringLiteral("UPDATE ASSOCIE SET ASS_NUM_CPT = %1 WHERE ASS_NUM_CPT = null OR ASS_NUM_CPT = \"\"")
            .arg(LitteralTexteJet(CompteAssocie(longueur))));
}

void TMajRecupDOS_NIV_REL::Executer() {
    TConnexionEtape compta(kMajDCompta);
    compta.OuvrirBaseDossier(Param);
    // The flag is tested before the commons are opened, so a dossier without it does not depend on
    // that file.
    if (!Booleen(*PremiereLigne(QStringLiteral("SELECT PAR_REL_DOSSIER FROM PARAMETRE")), 0))
        return;
    TConnexionEtape commun(QStringLiteral("DB_MAJ_C_COMMUNS"));
    commun.OuvrirBase(BaseCommun(kFichierCCommun));
    for (const QStringList& compte : LignesRequete(
             kMajDCompta, QStringLiteral("SELECT CPT_CODE FROM COMPTE WHERE (CPT_CATEG = \"C\")"))) {
        auto niveau = CreerObjetRequete(commun.NomLogique(),
                                        QStringLiteral("SELECT DOS_NIV_REL FROM DOSSIER WHERE CPT_CODE = %1")
                                            .arg(LitteralTexteJet(compte.value(0))));
        niveau->First();
        // An account with no matching DOSSIER row keeps its present CPT_NIV_REL.
        if (niveau->Eof())
            continue;
        // The number is substituted first and the account code last, so a "%" sequence inside the
        // code cannot be taken for a placeholder.
        ExecuterSQL(kMajDCompta, QStringLiteral("UPDATE COMPTE SET CPT_NIV_REL = %1 WHERE (CPT_CODE = %2) ")
                                     .arg(niveau->Fields(0)->AsInteger())
                                     .arg(LitteralTexteJet(compte.value(0))));
    }
}

void TTransfertLISTE_DOSSIERVersPARAMETRE::Executer() {
    TConnexionEtape communCompta(kMajCCompta);
    communCompta.OuvrirBase(BaseCommun(kFichierCCompta));
    TConnexionEtape compta(kMajDCompta);
    compta.OuvrirBaseDossier(Param);
    // A number already in the dossier wins; the firm's list is read only when this one is empty.
    if (!PremiereLigne(QStringLiteral("SELECT PAR_NUMADH FROM PARAMETRE"))->Fields(0)->AsString().isEmpty())
        return;
    QString cabinet, dossier;
    CabinetDossierBase(Param, cabinet, dossier);
    auto liste = CreerObjetRequete(
        communCompta.NomLogique(),
        QStringLiteral(
            "SELECT LD_NUM_ADHERENT FROM DESTINATAIRE INNER JOIN LISTE_DOSSIER ON DESTINATAIRE.DEST_CODE = "
            "LISTE_DOSSIER.DEST_CODE WHERE (DEST_TYPE = \"OGA\") AND (DOS_CODE = %1) AND (CAB_CODE = %2);")
            .arg(LitteralTexteJet(dossier), LitteralTexteJet(cabinet)));
    liste->First();
    // With no "OGA" recipient listed for this dossier there is nothing to copy, and PARAMETRE is
    // left alone.
    if (liste->Eof())
        return;
    // The condition repeats the test on emptiness, so a PARAMETRE row that already holds a number
    // is not overwritten.
    ExecuterSQL(kMajDCompta,
                QStringLiteral(
                    "UPDATE PARAMETRE SET PAR_NUMADH = %1 WHERE (PAR_NUMADH = \"\") OR (PAR_NUMADH IS NULL)")
                    .arg(LitteralTexteJet(liste->Fields(0)->AsString())));
}

void TMajTransfertCRCodeDetailCRPointage::Executer() {
    TConnexionEtape compta(kMajDCompta);
    compta.OuvrirBaseDossier(Param);
    // Maps each CR_CODE to its CR_NUM. The first row read wins when a code is repeated: rows (7,
    // 3) then (7, 4) give 7 the number 3.
    QHash<qint32, qint32> numeros;
    {
        auto q =
            CreerObjetRequete(kMajDCompta, QStringLiteral("SELECT CR_CODE, CR_NUM FROM COMPTE_RECIPROQUE"));
        for (q->First(); !q->Eof(); q->Next())
            if (!numeros.contains(q->Fields(0)->AsInteger()))
                numeros.insert(q->Fields(0)->AsInteger(), q->Fields(1)->AsInteger());
    }
    // The statements are collected first and run later, so DETAIL_CR_POINTAGE is not updated while
    // a query is still walking through it; the inner scope frees that query before the transaction
    // begins.
    QStringList instructions;
    {
        auto q = CreerObjetRequete(kMajDCompta,
                                   QStringLiteral("SELECT DISTINCT(CR_CODE) FROM DETAIL_CR_POINTAGE"));
        for (q->First(); !q->Eof(); q->Next()) {
            const auto it = numeros.constFind(q->Fields(0)->AsInteger());
            // A code unknown to COMPTE_RECIPROQUE produces no statement, so its detail rows keep
            // their CR_NUM.
            if (it != numeros.cend())
                instructions << QStringLiteral("UPDATE DETAIL_CR_POINTAGE SET CR_NUM = %1 WHERE CR_CODE = %2")
                                    .arg(*it)
                                    .arg(it.key());
        }
    }
    // Groups the updates in one transaction on the step's own connection. Valider comes after the
    // last of them, so a failing statement leaves the block before anything is validated.
    TBlocTransactionnel bloc(compta.Base());
    for (const QString& sql : instructions)
        ExecuterSQL(kMajDCompta, sql);
    bloc.Valider();
}

void TMajRegroup::Executer() {
    TConnexionEtape compta(kMajDCompta);
    compta.OuvrirBaseDossier(Param);
    // The work goes through the logical name alone, so the connection above must stay alive until
    // this call returns.
    CompleterRegroupements(kMajDCompta);
}

void TMajDoublonDossierAnnuel::Executer() {
    TConnexionEtape compta(kMajDCompta);
    compta.OuvrirBaseDossier(Param);
    // Rows are not compared with each other: the length of PED_NOM alone decides. A name of 125
    // characters is kept and one of 126 is deleted, with any other row that has the same PED_CODE.
    for (const QStringList& l : LignesRequete(
             kMajDCompta, QStringLiteral("SELECT PED_CODE FROM PARAM_EDITION_DA WHERE LEN(PED_NOM) > 125")))
        ExecuterSQL(
            kMajDCompta,
            QStringLiteral("DELETE * FROM PARAM_EDITION_DA WHERE PED_CODE = %1").arg(EntierSQL(l.value(0))));
}

void TMajCabinetReciprocite::Executer() {
    TConnexionEtape compta(kMajDCompta);
    compta.OuvrirBaseDossier(Param);
    // The firm's code comes from the folder of the base being upgraded, not from the dossier the
    // application has open. Rows that already name a firm are kept.
    ExecuterSQL(kMajDCompta,
                QStringLiteral("UPDATE COMPTE_RECIPROQUE SET CR_CAB_PARA = %1 WHERE (CR_CAB_PARA = \"\") OR "
                               "(CR_CAB_PARA IS NULL)")
                    .arg(LitteralTexteJet(CodeCabinetBase(Param))));
}

void TMaj27772018::Executer() {
    TConnexionEtape compta(kMajDCompta);
    compta.OuvrirBaseDossier(Param);
    // The limit is inclusive: a dividend paid on 1 January 2018 gets 17.2 and one paid on 31
    // December 2017 keeps its rate. The rate already stored is not looked at, so a different value
    // entered for a later payment is replaced too.
    ExecuterSQL(
        kMajDCompta,
        QStringLiteral("UPDATE DIVIDENDE SET DIV_PRVT_SOCIAUX = 17.2 WHERE DIV_PAIEMENT >= DATESERIAL(2018, "
                       "01, 01)"));
}
