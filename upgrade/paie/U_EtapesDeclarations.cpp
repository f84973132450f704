/*
 * Attaches a dossier's existing rows to its declarations, drops or creates the rows that depend on
 * them, and rewrites the coded values of activities and employees to newer code lists. Each step
 * opens its own connection, to the dossier base or to the firm's commons, and works mostly through
 * SQL updates run one after the other. Steps are linked through the data: TMajDADSCodeC_PAIE
 * leaves negative marks that TMajDadsCode replaces with real declaration codes, so it has to run
 * first. Within a step the order of the updates is often part of the conversion, because one
 * update can read a column that a later one overwrites.
 */
#include "upgrade/paie/U_EtapesDeclarations.h"
#include "data/U_NomsBases.h"
#include "upgrade/paie/U_ConnexionsPaie.h"

#include "data/U_UtilsDiversRequetes.h"
#include "data/U_ZuvDataBase.h"
#include "foundation/texte/U_UtilsDiversTexte.h"
#include "upgrade/U_EtapeMiseAJour.h"
#include "upgrade/paie/U_LecturesPaie.h"

namespace {

// The kinds of declaration members: column prefix, table, and whether the code is a text.
struct TMembre {
    const char* Prefixe;
    const char* Table;
    bool Texte;
};
// Table serves twice, as the table read and as the end of the name of the DADS_GEN_ table filled,
// while Prefixe builds the column names: the second entry reads ETA_CODE from ETABLISSEMENT and
// fills DADS_GEN_ETABLISSEMENT. A kind added here also needs its table in the emptiness test of
// TMajDadsCode.
constexpr TMembre Membres[] = {
    {"ACT", "ACTIVITE", false}, {"ETA", "ETABLISSEMENT", true}, {"HN", "HONORAIRE", false}};

// Runs one update per pair of the conversion table. The old codes have two digits and the new ones
// three, so a converted value is never picked up by a later pair, and a second run changes
// nothing: "05" becomes "112" and stays so. A code the table does not list is left as it is.
void ConvertirSituations(const QString& base, const QString& table, const QString& colonne) {
    for (const TConversionCode& c : ConversionsSituationsParticulieres)
        ExecuterSQL(base, QStringLiteral("UPDATE %1 SET %2 = %3 WHERE %2 = %4")
                              .arg(table, colonne, LitteralTexteJet(QLatin1String(c.Nouveau)),
                                   LitteralTexteJet(QLatin1String(c.Ancien))));
}

// The statements run in the order given, and callers rely on it where one statement selects on a
// value that another one writes.
void ExecuterInstructions(const QString& base, std::initializer_list<const char*> instructions) {
    for (const char* sql : instructions)
        ExecuterSQL(base, QString::fromUtf8(sql));
}

} // namespace

// Several old codes can lead to the same new one, for example "09" and "10" both to "100", so the
// old code cannot be found again after the conversion. An added pair must not have as its old code
// a new code of another pair, or the result would depend on the order of the table.
const TConversionCode ConversionsSituationsParticulieres[44] = {
    {"04", "110"}, {"05", "112"}, {"06", "114"}, {"07", "507"}, {"08", "107"}, {"09", "100"}, {"10", "100"},
    {"11", "105"}, {"12", "501"}, {"13", "202"}, {"14", "203"}, {"30", "100"}, {"31", "401"}, {"32", "205"},
    {"33", "205"}, {"34", "521"}, {"35", "601"}, {"36", "100"}, {"37", "100"}, {"38", "301"}, {"39", "602"},
    {"40", "100"}, {"41", "100"}, {"42", "100"}, {"43", "106"}, {"44", "106"}, {"45", "100"}, {"46", "107"},
    {"47", "109"}, {"48", "204"}, {"49", "100"}, {"51", "520"}, {"52", "201"}, {"53", "100"}, {"54", "501"},
    {"55", "501"}, {"56", "413"}, {"57", "501"}, {"58", "206"}, {"59", "206"}, {"60", "100"}, {"61", "519"},
    {"62", "701"}, {"63", "206"},
};

// For each declaration of the dossier, fills its member lists if they are empty and then puts its
// code on the dossier's rows in the commons. The commons are only checked to be open here, while
// the dossier base gets a connection of its own; the cabinet, dossier and vintage found from Param
// tie the two together.
void TMajDadsCode::Executer() {
    VerifierBasesOuvertes({kCPaie});
    TConnexionEtape connexion(kMajDPaie);
    connexion.OuvrirBaseDossier(Param);
    QString cabinet, dossier;
    CabinetDossierBase(Param, cabinet, dossier);
    const int millesime = MillesimeBase(Param);

    const QList<QStringList> declarations = LignesRequete(
        kMajDPaie,
        QStringLiteral(
            "SELECT DADS_CODE, DADS_TYPE_DEST, DADS_NAT_DECL FROM DADS_GENERATION ORDER BY DADS_CODE"));
    for (const QStringList& d : declarations) {
        const QString code = EntierSQL(d.value(0));
        // The UNION covers the three kinds at once, so a single member of any kind is enough to
        // leave the lists of the declaration alone. This also keeps a second run from inserting
        // the same members again.
        if (RequeteVide(
                kMajDPaie,
                QStringLiteral("SELECT DADS_CODE FROM DADS_GEN_ACTIVITE WHERE (DADS_CODE = %1) UNION "
                               "SELECT DADS_CODE FROM DADS_GEN_ETABLISSEMENT WHERE (DADS_CODE = %1) "
                               "UNION SELECT DADS_CODE FROM DADS_GEN_HONORAIRE WHERE (DADS_CODE = %1)")
                    .arg(code))) {
            for (const TMembre& m : Membres) {
                const QString prefixe = QLatin1String(m.Prefixe), table = QLatin1String(m.Table);
                // Members flagged as excluded are left out, so a declaration filled here starts
                // with the others of each kind.
                const QList<QStringList> membres = LignesRequete(
                    kMajDPaie, QStringLiteral("SELECT %1_CODE FROM %2 WHERE %1_DADSU_EXCLURE = FALSE")
                                   .arg(prefixe, table));
                for (const QStringList& membre : membres)
                    ExecuterSQL(
                        kMajDPaie,
                        QStringLiteral("INSERT INTO DADS_GEN_%1(DADS_CODE, %2_CODE) VALUES (%3, %4)")
                            .arg(table, prefixe, code,
                                 m.Texte ? LitteralTexteJet(membre.value(0)) : EntierSQL(membre.value(0))));
            }
        }
        if (d.value(1) == u"D")
            for (const char* table : {"OPS_ACTIVITE", "BONIFICATION", "MONTANT_ISOLE", "MONTANT_HONORAIRE"})
                ExecuterSQL(kMajDPaie,
                            QStringLiteral("UPDATE %1 SET DADS_CODE = %2").arg(QLatin1String(table), code));
        // A declaration of nature "04" takes the rows the commons step marked -1, the others -2.
        const QString marqueur =
            d.value(2) == u"04" ? QStringLiteral("(GD_DADS_CODE = -1)") : QStringLiteral("GD_DADS_CODE = -2");
        // The commons table is keyed by cabinet, dossier and vintage as well, and without these
        // three conditions the marked rows of other dossiers would take this code. The update
        // overwrites the mark it selects on, so when several declarations look for the same mark,
        // the one with the lowest code takes the rows.
        ExecuterSQL(
            kCPaie,
            QStringLiteral("UPDATE GENERATION_DADSU SET GD_DADS_CODE = %1 WHERE %2 AND (CAB_CODE = %3) AND "
                           "(DOS_CODE = %4) AND (GD_MILLESIME = %5)")
                .arg(code, marqueur, LitteralTexteJet(cabinet), LitteralTexteJet(dossier))
                .arg(millesime));
    }
}

void TMajDADSCodeC_PAIE::Executer() {
    TConnexionEtape connexion(kMajCPaie);
    connexion.OuvrirBase(Param);
    // The marks are negative to stay apart from the codes of real declarations. The condition on
    // GD_DADS_CODE keeps rows that already have a code, or a mark from an earlier run, out of both
    // updates.
    ExecuterInstructions(kMajCPaie, {"UPDATE GENERATION_DADSU SET GD_DADS_CODE = -1 WHERE (GD_NAT_DECL <> "
                                     "\"04\") AND (GD_DADS_CODE = NULL)",
                                     "UPDATE GENERATION_DADSU SET GD_DADS_CODE = -2 WHERE (GD_NAT_DECL = "
                                     "\"04\") AND (GD_DADS_CODE = NULL)"});
}

// Deletes the DADS_FISCALE_SOCIALE rows of the activities that are not part of a declaration. An
// activity counts as part of it only if both it and its establishment are listed: with
// establishment "A" and activity 10 listed, the rows of activity 11 of "A" and of activity 12 of
// "B" go.
void TMajNettoyageDFS::Executer() {
    TConnexionEtape connexion(kMajDPaie);
    connexion.OuvrirBaseDossier(Param);
    const QList<QStringList> declarations =
        LignesRequete(kMajDPaie, QStringLiteral("SELECT DADS_CODE FROM DADS_GENERATION ORDER BY DADS_CODE"));
    const QList<QStringList> activites = LignesRequete(
        kMajDPaie, QStringLiteral("SELECT ACT_CODE, ETA_CODE FROM ACTIVITE ORDER BY ETA_CODE, ACT_CODE"));
    for (const QStringList& d : declarations) {
        const QString code = EntierSQL(d.value(0));
        QString precedent;
        bool etablissement = true;
        for (const QStringList& a : activites) {
            const QString activite = EntierSQL(a.value(0));
            // The activities are sorted by establishment, so the membership of an establishment is
            // looked up once per group and reused for the activities that follow. With another
            // sort order the result would hold but the lookups would multiply. An empty ETA_CODE
            // equals the starting value of precedent, so such activities are judged on their own
            // listing alone.
            if (a.value(1) != precedent) {
                etablissement = !RequeteVide(
                    kMajDPaie, QStringLiteral("SELECT DADS_CODE FROM DADS_GEN_ETABLISSEMENT WHERE "
                                              "(DADS_CODE = %1) AND (ETA_CODE = %2)")
                                   .arg(code, LitteralTexteJet(a.value(1))));
                precedent = a.value(1);
            }
            // When the establishment is not listed the activity's own lookup is skipped, since the
            // rows go in either case.
            if (!etablissement ||
                RequeteVide(kMajDPaie, QStringLiteral("SELECT DADS_CODE FROM DADS_GEN_ACTIVITE WHERE "
                                                      "(DADS_CODE = %1) AND (ACT_CODE = %2)")
                                           .arg(code, activite)))
                ExecuterSQL(kMajDPaie,
                            QStringLiteral("DELETE * FROM DADS_FISCALE_SOCIALE WHERE ((DADS_CODE = %1) AND "
                                           "(ACT_CODE = %2))")
                                .arg(code, activite));
        }
    }
}

// Gives each declaration without any tax row a copy of the tax choices and amounts now held by the
// establishments. Two declarations filled in the same run therefore start with the same values.
void TMajDadsTaxeEtab::Executer() {
    TConnexionEtape connexion(kMajDPaie);
    connexion.OuvrirBaseDossier(Param);
    const QList<QStringList> declarations =
        LignesRequete(kMajDPaie, QStringLiteral("SELECT DADS_CODE FROM DADS_GENERATION ORDER BY DADS_CODE"));
    for (const QStringList& d : declarations) {
        const QString code = EntierSQL(d.value(0));
        // One existing row is enough to skip the declaration, so values already stored for it are
        // not overwritten and a second run adds no duplicates.
        if (!RequeteVide(
                kMajDPaie,
                QStringLiteral("SELECT DADS_CODE FROM DADS_TAXE_ETABLISSEMENT WHERE (DADS_CODE = %1)")
                    .arg(code)))
            continue;
        auto e = CreerObjetRequete(kMajDPaie,
                                   QStringLiteral("SELECT ETA_CODE, ETA_CODE_TAXE_APP, ETA_CODE_FMT_PROF, "
                                                  "ETA_TA_CHOIX, ETA_FC_CHOIX, ETA_TA_MTT, ETA_FC_CDD_MTT, "
                                                  "ETA_FC_MTT FROM ETABLISSEMENT ORDER BY ETA_CODE"));
        QStringList insertions;
        // The statements are collected while the establishments are read and run only after the
        // loop, so nothing is written in the middle of the read. Fields are taken by position, so
        // the SELECT list and the indexes 0 to 7 have to change together.
        for (e->First(); !e->Eof(); e->Next())
            insertions << QStringLiteral(
                              "INSERT INTO DADS_TAXE_ETABLISSEMENT (DADS_CODE, ETA_CODE, DTE_CODE_TAXE_APP, "
                              "DTE_CODE_FMT_PROF, DTE_TA_CHOIX, DTE_FC_CHOIX, DTE_TA_MTT, DTE_FC_CDD_MTT, "
                              "DTE_FC_MTT)  VALUES (%1, %2, %3, %4, %5, %6, %7, %8, %9)")
                              .arg(code, LitteralTexteJet(e->Fields(0)->AsString()),
                                   LitteralTexteJet(e->Fields(1)->AsString()),
                                   LitteralTexteJet(e->Fields(2)->AsString()),
                                   QString::number(e->Fields(3)->AsInteger()),
                                   QString::number(e->Fields(4)->AsInteger()),
                                   MontantEnTexteSQL(e->Fields(5)->AsCurrency()),
                                   MontantEnTexteSQL(e->Fields(6)->AsCurrency()),
                                   MontantEnTexteSQL(e->Fields(7)->AsCurrency()));
        for (const QString& sql : insertions)
            ExecuterSQL(kMajDPaie, sql);
    }
}

void TMajN4DSV01X06D_PAIE::Executer() {
    TConnexionEtape connexion(kMajDPaie);
    connexion.OuvrirBaseDossier(Param);
    // The order matters twice. ACT_SITUATION_ADMIN is first filled from ACT_STATUT_PROF, then "10"
    // goes to what is still empty: a status of "34" gives "42", a status of "01" gives "10".
    // ACT_MOD_EX_TVL is derived from the "01" and "02" of ACT_CARACT_ACTIVITE before the update
    // that turns both into "90"; the other way round, these activities could no longer be told
    // apart. In the last statement ACT_REG_RISQ_MALADIE alone decides, and the three regime
    // columns are then written together.
    ExecuterInstructions(
        kMajDPaie,
        {"UPDATE ACTIVITE SET ACT_SITUATION_ADMIN = \"40\" WHERE ((ACT_SITUATION_ADMIN = NULL) OR "
         "(ACT_SITUATION_ADMIN = "
         "\"\")) AND (((ACT_STATUT_PROF = \"02\") OR (ACT_STATUT_PROF = \"03\") OR (ACT_STATUT_PROF = "
         "\"09\") OR "
         "(ACT_STATUT_PROF = \"10\") OR (ACT_STATUT_PROF = \"11\") OR (ACT_STATUT_PROF = \"12\") OR "
         "(ACT_STATUT_PROF = "
         "\"69\") OR (ACT_STATUT_PROF = \"71\") OR (ACT_STATUT_PROF = \"72\") OR (ACT_STATUT_PROF = \"73\") "
         "OR "
         "(ACT_STATUT_PROF = \"74\") OR (ACT_STATUT_PROF = \"77\") OR (ACT_STATUT_PROF = \"78\") OR "
         "(ACT_STATUT_PROF = "
         "\"79\")))",
         "UPDATE ACTIVITE SET ACT_SITUATION_ADMIN = \"42\" WHERE ((ACT_SITUATION_ADMIN = NULL) OR "
         "(ACT_SITUATION_ADMIN = "
         "\"\")) AND ((ACT_STATUT_PROF = \"34\") OR (ACT_STATUT_PROF = \"40\") OR (ACT_STATUT_PROF = \"41\") "
         "OR "
         "(ACT_STATUT_PROF = \"42\") OR (ACT_STATUT_PROF = \"43\") OR (ACT_STATUT_PROF = \"44\"))",
         "UPDATE ACTIVITE SET ACT_SITUATION_ADMIN = \"43\" WHERE ((ACT_SITUATION_ADMIN = NULL)  OR "
         "(ACT_SITUATION_ADMIN = "
         "\"\")) AND ( (ACT_STATUT_PROF = \"58\") OR (ACT_STATUT_PROF = \"36\") OR (ACT_STATUT_PROF = "
         "\"52\") OR "
         "(ACT_STATUT_PROF = \"53\") OR (ACT_STATUT_PROF = \"54\") OR (ACT_STATUT_PROF = \"55\") OR "
         "(ACT_STATUT_PROF = "
         "\"56\") OR (ACT_STATUT_PROF = \"60\") OR (ACT_STATUT_PROF = \"61\") OR (ACT_STATUT_PROF = \"62\") "
         "OR "
         "(ACT_STATUT_PROF = \"63\") OR (ACT_STATUT_PROF = \"64\") OR (ACT_STATUT_PROF = \"65\") OR "
         "(ACT_STATUT_PROF = "
         "\"66\") OR (ACT_STATUT_PROF = \"67\") OR (ACT_STATUT_PROF = \"68\") OR (ACT_STATUT_PROF = \"70\") "
         "OR "
         "(ACT_STATUT_PROF = \"75\") OR (ACT_STATUT_PROF = \"88\") OR (ACT_STATUT_PROF = \"89\"))",
         "UPDATE ACTIVITE SET ACT_SITUATION_ADMIN = \"10\" WHERE (ACT_SITUATION_ADMIN = NULL) OR "
         "(ACT_SITUATION_ADMIN = "
         "\"\")",
         "UPDATE ACTIVITE SET ACT_MOD_EX_TVL = \"10\" WHERE ((ACT_MOD_EX_TVL = NULL) OR (ACT_MOD_EX_TVL = "
         "\"\")) AND "
         "(ACT_CARACT_ACTIVITE = \"01\")",
         "UPDATE ACTIVITE SET ACT_MOD_EX_TVL = \"20\" WHERE ((ACT_MOD_EX_TVL = NULL) OR (ACT_MOD_EX_TVL = "
         "\"\")) AND "
         "(ACT_CARACT_ACTIVITE = \"02\")",
         "UPDATE ACTIVITE SET ACT_MOD_EX_TVL = \"90\" WHERE (ACT_MOD_EX_TVL = NULL)",
         "UPDATE ACTIVITE SET ACT_CARACT_ACTIVITE = \"90\" WHERE (ACT_CARACT_ACTIVITE <> \"04\") AND "
         "(ACT_CARACT_ACTIVITE "
         "<> \"05\") AND (ACT_CARACT_ACTIVITE <> \"06\") AND (ACT_CARACT_ACTIVITE <> \"07\") AND  "
         "(ACT_CARACT_ACTIVITE <> "
         "\"08\") AND (ACT_CARACT_ACTIVITE <> \"90\")",
         "UPDATE ACTIVITE SET ACT_INTITULE_CONTRAT_TVL = \"90\" WHERE (ACT_CONTRAT_TRAVAIL = \"01\") OR "
         "(ACT_CONTRAT_TRAVAIL = \"02\") OR (ACT_CONTRAT_TRAVAIL = \"28\")",
         "UPDATE ACTIVITE SET ACT_TEF = \"00\" WHERE (ACT_TEF = \"\") OR (ACT_TEF = \"#\")",
         "UPDATE ACTIVITE SET ACT_CP_CODE = \"01\" WHERE (ACT_CP_CODE <> \"00\") AND (ACT_CP_CODE <> \"01\")",
         "UPDATE SALARIE SET SAL_NB_ENF = \"99\" WHERE (SAL_NB_ENF = NULL) OR (SAL_NB_ENF = \"\") OR "
         "(SAL_NB_ENF = \"90\")",
         "UPDATE ACTIVITE SET ACT_REG_RISQ_MALADIE = ACT_REG_BASE_OBLIG, ACT_REG_RISQ_ACC = "
         "ACT_REG_BASE_OBLIG, "
         "ACT_REG_RISQ_VIEIL_PP = ACT_REG_BASE_OBLIG WHERE (ACT_REG_RISQ_MALADIE = \"\") OR "
         "(ACT_REG_RISQ_MALADIE = NULL) "});
    // The same conversion goes to the three dossier tables that hold these codes; the column has
    // another name in SITUATION_PARTICULIERE.
    ConvertirSituations(kMajDPaie, QStringLiteral("PARAM_PERIODE"), QStringLiteral("PAP_DADSU_CODE"));
    ConvertirSituations(kMajDPaie, QStringLiteral("EVENEMENT_ACTIVITE"), QStringLiteral("PAP_DADSU_CODE"));
    ConvertirSituations(kMajDPaie, QStringLiteral("SITUATION_PARTICULIERE"), QStringLiteral("SP_TYPE"));
}

// Converts the commons' PARAM_PERIODE with the table used for the dossiers, so that both sides
// hold the same codes.
void TMajN4DSV01X06C_PAIE::Executer() {
    TConnexionEtape connexion(kMajCPaie);
    connexion.OuvrirBase(Param);
    ConvertirSituations(kMajCPaie, QStringLiteral("PARAM_PERIODE"), QStringLiteral("PAP_DADSU_CODE"));
}

void TMajStatutCategConv::Executer() {
    TConnexionEtape connexion(kMajDPaie);
    connexion.OuvrirBaseDossier(Param);
    // The special cases come before the general one: an activity with "02" and professional status
    // "03" becomes "05", but would end as "07" if the general update ran first. None of the values
    // written is one that is selected on, so a converted row is not converted again. Rows with
    // "01" and regime "300", and rows with "02" and INSEE code "210x" or "220x", keep their value.
    // An empty ACT_REG_RISQ_MALADIE counts as different from "300", so the result depends on
    // whether TMajN4DSV01X06D_PAIE has filled that column.
    ExecuterInstructions(kMajDPaie,
                         {"UPDATE ACTIVITE SET ACT_STATUT_CATEG = \"03\" WHERE (ACT_STATUT_CATEG = \"01\") "
                          "AND (ACT_REG_RISQ_MALADIE <> "
                          "\"300\") AND ((ACT_STATUT_PROF = \"12\") OR (ACT_STATUT_PROF = \"13\")) ",
                          "UPDATE ACTIVITE SET ACT_STATUT_CATEG = \"04\" WHERE (ACT_STATUT_CATEG = \"01\") "
                          "AND (ACT_REG_RISQ_MALADIE <> "
                          "\"300\")",
                          "UPDATE ACTIVITE SET ACT_STATUT_CATEG = \"05\" WHERE (ACT_STATUT_CATEG = \"02\") "
                          "AND (ACT_STATUT_PROF = \"03\") "
                          "AND (ACT_INSEE <> \"210x\") AND (ACT_INSEE <> \"220x\")",
                          "UPDATE ACTIVITE SET ACT_STATUT_CATEG = \"06\" WHERE (ACT_STATUT_CATEG = \"02\") "
                          "AND (ACT_STATUT_PROF = \"02\") "
                          "AND (ACT_INSEE <> \"210x\") AND (ACT_INSEE <> \"220x\")",
                          "UPDATE ACTIVITE SET ACT_STATUT_CATEG = \"07\" WHERE (ACT_STATUT_CATEG = \"02\") "
                          "AND (ACT_INSEE <> \"210x\") "
                          "AND (ACT_INSEE <> \"220x\")",
                          "UPDATE ACTIVITE SET ACT_STATUT_CATEG = \"\" WHERE (ACT_STATUT_CATEG = \"90\")"});
}

// Unlike the other code conversions here, this one cannot be repeated: fixed-term reason 1 becomes
// 2, and a second run would turn it back into 1. Some of its source values are ones
// TMajN4DSV01X06D_PAIE writes, such as "00" in ACT_TEF and "90" in ACT_MOD_EX_TVL, which both
// become "99" here.
void TMajDADSUDSN::Executer() {
    TConnexionEtape connexion(kMajDPaie);
    connexion.OuvrirBase(Param);
    // The presence of the column SAL_ID_DSN, not of any row, tells that the base has already moved
    // on. The column is not created here, so this step has to run before it is added, or nothing
    // is converted.
    if (CreerObjetRequete(kMajDPaie, QStringLiteral("SELECT * FROM SALARIE"))
            ->FindField(QStringLiteral("SAL_ID_DSN")))
        return;
    // The work-time code "02" ends as "03" with "01"; the fixed-term reasons 1 and 2 swap
    // through 9999.
    ExecuterInstructions(
        kMajDPaie,
        {"UPDATE ACTIVITE SET ACT_TEF = \"01\" WHERE (ACT_TEF = \"02\")",
         "UPDATE ACTIVITE SET ACT_TEF = \"03\" WHERE (ACT_TEF = \"01\")",
         "UPDATE ACTIVITE SET ACT_TEF = \"99\" WHERE (ACT_TEF = \"00\")",
         "UPDATE ACTIVITE SET ACT_CONTRAT_TRAVAIL = \"99\" WHERE (ACT_CONTRAT_TRAVAIL = \"90\")",
         "UPDATE ACTIVITE SET ACT_CONTRAT_TRAVAIL = \"\" WHERE (ACT_CONTRAT_TRAVAIL = \"31\")",
         "UPDATE ACTIVITE SET ACT_INTITULE_CONTRAT_TVL = \"82\" WHERE (ACT_INTITULE_CONTRAT_TVL = \"30\")",
         "UPDATE ACTIVITE SET ACT_CDD_MOTIF = 9999 WHERE (ACT_CDD_MOTIF = 2)",
         "UPDATE ACTIVITE SET ACT_CDD_MOTIF = 2 WHERE (ACT_CDD_MOTIF = 1)",
         "UPDATE ACTIVITE SET ACT_CDD_MOTIF = 1 WHERE (ACT_CDD_MOTIF = 9999)",
         "UPDATE ACTIVITE SET ACT_CDD_MOTIF = 11 WHERE (ACT_CDD_MOTIF = 3)",
         "UPDATE ACTIVITE SET ACT_CDD_MOTIF = -1 WHERE (ACT_CDD_MOTIF = 4)",
         "UPDATE ACTIVITE SET ACT_MOD_EX_TVL = \"99\" WHERE (ACT_MOD_EX_TVL = \"90\")",
         "UPDATE ACTIVITE SET ACT_CODE_STATUT_EMP = \"06\" WHERE (ACT_CODE_STATUT_EMP = \"03\")",
         "UPDATE ACTIVITE SET ACT_CODE_STATUT_EMP = \"\" WHERE (ACT_CODE_STATUT_EMP = \"01\")",
         "UPDATE ACTIVITE SET ACT_CODE_STATUT_EMP = \"\" WHERE (ACT_CODE_STATUT_EMP = \"02\")"});
}
