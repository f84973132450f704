#include "generateur/StructuresPaie.h"

namespace generateur {

namespace {

// Columns of a payroll vintage's PARAMETRE, in the order of the payroll data module's persistent
// fields.
const char* const kColonnesParametrePaie =
    "PAR_CODE:AUTOINC PAR_SIREN:VARCHAR:9 PAR_NIC:VARCHAR:4 PAR_ADRESSE:VARCHAR:30 PAR_NUM_VOIE:VARCHAR:4 "
    "PAR_NAT_VOIE:VARCHAR:6 PAR_POSTAL:VARCHAR:5 PAR_BUREAU:VARCHAR:30 PAR_PAIE_DECAL:BOOLEAN "
    "PAR_TDS:VARCHAR:1 "
    "PAR_CDTDS:VARCHAR:30 PAR_CLOTURE:BOOLEAN PAR_TYPE_DECL:VARCHAR:2 PAR_NATURE_DECL:VARCHAR:2 "
    "PAR_NUM_FRACT:SMALLINT PAR_TOTAL_FRACT:SMALLINT PAR_SIEGE_NIC:VARCHAR:5 PAR_SIEGE_NUM_VOIE:VARCHAR:4 "
    "PAR_SIEGE_NAT_VOIE:VARCHAR:30 PAR_SIEGE_CPLT:VARCHAR:30 PAR_SIEGE_HAMEAU:VARCHAR:32 "
    "PAR_SIEGE_POSTAL:VARCHAR:5 "
    "PAR_SIEGE_BUREAU:VARCHAR:30 PAR_SIEGE_PAYS:VARCHAR:2 PAR_DEP_NIC:VARCHAR:5 PAR_DEP_RS:VARCHAR:32 "
    "PAR_DEP_NUM_VOIE:VARCHAR:4 PAR_DEP_NAT_VOIE:VARCHAR:30 PAR_DEP_CPLT:VARCHAR:30 "
    "PAR_DEP_HAMEAU:VARCHAR:32 "
    "PAR_DEP_POSTAL:VARCHAR:5 PAR_DEP_BUREAU:VARCHAR:30 PAR_DEP_PAYS:VARCHAR:2 PAR_MEDIA_CRE:VARCHAR:2 "
    "PAR_IND_CRE:VARCHAR:100 PAR_DEST_PT_RET:VARCHAR:2 PAR_TRI_PT_RET:VARCHAR:2 PAR_GROUPE:SMALLINT "
    "PAR_AVANCE_DADSU:BOOLEAN PAR_NUM_MSA:VARCHAR:13 PAR_DADSU_RECUPERER:BOOLEAN PAR_DADSU_RECALCUL:BOOLEAN "
    "PAR_PASSAGE_DADSU:BOOLEAN JNL_CODE:VARCHAR:4 PAR_TRI_PT_RET_2:VARCHAR:2 PAR_DECALAGE_PAIE:VARCHAR:2 "
    "PAR_MOD_BUL:VARCHAR:50 PAR_ORDRE_BUL:INTEGER PAR_ED_FRS:BOOLEAN PAR_MODELE_QUALIF:VARCHAR:48 "
    "PAR_DIF_DATE:DATETIME PAR_DIF_MT:FLOAT PAR_DIF_ANNUEL:BOOLEAN PAR_EXCL_RUB:MEMO "
    "PAR_CIVILITE_CRE:VARCHAR:2 "
    "PAR_NOMPERS_CRE:VARCHAR:80 PAR_NUM_ANSP:VARCHAR:15 PAR_NUM_ADH_CONGES_SPEC:VARCHAR:10 "
    "PAR_NUM_LICENCE_SPEC:VARCHAR:9 PAR_NUM_LABEL_PREST_SPEC:VARCHAR:3 PAR_ASSEDIC_URSSAF:BOOLEAN "
    "PAR_VERSION_BASE_TOLVI:INTEGER PAR_VERSION_CAISSE:INTEGER PAR_DIF_MOIS:INTEGER "
    "PAR_SIEGE_DISTRI_ETRANGER:VARCHAR:50 PAR_SIEGE_IDENT_DEST:VARCHAR:50 PAR_DEP_DISTRI_ETRANGER:VARCHAR:50 "
    "PAR_DEP_IDENT_DEST:VARCHAR:50 PAR_CABDOS:VARCHAR:41 PAR_EFF_3112_URSSAF:INTEGER PAR_TXT_MAIL:MEMO "
    "PAR_BUL_ECL:BOOLEAN PAR_SEPA_CONFIDENTIEL:BOOLEAN PAR_DEPT_MSA:VARCHAR:2 PAR_OBJET:VARCHAR:100 "
    "PAR_REDEMPTION:BOOLEAN PAR_TAB_BORD:VARCHAR:255 PAR_CPF_MT:FLOAT PAR_CPF_MT_120:FLOAT "
    "PAR_CPF_DATE:DATETIME "
    "PAR_DSN_PHASE:INTEGER PAR_RUB_POD:BOOLEAN PAR_PAIE_DECAL_FISCAL:BOOLEAN "
    "PAR_DATE_PREMIERE_EMBAUCHE:DATETIME "
    "PAR_MOD_BUL_CLARIFIE:VARCHAR:50 PAR_MODELE_CLARIFIE:BOOLEAN PAR_MODELE_DETAIL:BOOLEAN "
    "PAR_TOLVI_INTEG_ENCOURS:BOOLEAN PAR_JDC_COMPTE:VARCHAR:32 PAR_JDC_MDP:VARCHAR:50 PAR_NE_NOM:VARCHAR:64 "
    "PAR_NE_PRENOM:VARCHAR:29 PAR_NE_TEST:BOOLEAN PAR_NE_REGIME:INTEGER PAR_NE_MDP:VARCHAR:61 "
    "PAR_REGUL_LODEOM:INTEGER PAR_RECALCUL_DECROISSANT:BOOLEAN PAR_EFFECTIF:INTEGER "
    "PAR_MASSE_SALARIALE_M1:FLOAT "
    // The dossier's password, copied from the commons (stored form).
    "PAR_MDP:VARCHAR:41";

// Establishments of a payroll vintage: progress letters, identity copied from the dossier, bank.
const char* const kColonnesEtablissement =
    "ETA_CODE:VARCHAR:4 ETA_AVANC:VARCHAR:12 ETA_SIREN:VARCHAR:9 ETA_RS:VARCHAR:80 ETA_NUM_VOIE:VARCHAR:4 "
    "ETA_NAT_VOIE:VARCHAR:27 ETA_CPLT:VARCHAR:32 ETA_HAMEAU:VARCHAR:32 ETA_POSTAL:VARCHAR:5 "
    "ETA_BUREAU:VARCHAR:27 "
    "ETA_PAYS:VARCHAR:3 ETA_TEL:VARCHAR:20 ETA_FAX:VARCHAR:20 ETA_NIC:VARCHAR:5 ETA_APE:VARCHAR:5 "
    "ETA_ACT_PRAT:VARCHAR:50 ETA_EMAIL:VARCHAR:100 ETA_INSEE:VARCHAR:5 BQE_CODE:INTEGER PC_CODE:VARCHAR:10 "
    // The 2020 health-crisis exemption: its period and the two later ones (-1: none chosen), then
    // the first and last period of the 2021 one.
    "ETA_PER_EXO_COVID_19:SMALLINT ETA_EXO_COVID_19_JUIN_SEPT:SMALLINT ETA_EXO_COVID_19_OCT_DEC:SMALLINT "
    "ETA_EXO_COVID_DEB:INTEGER ETA_EXO_COVID_FIN:INTEGER "
    // The taxes the establishment is liable to.
    "ETA_ASS_TAXE_FORMA_PRO:BOOLEAN ETA_ASS_TAXE_APPRENTISSAGE:BOOLEAN ETA_ASS_TAXE_CONSTRUCTION:BOOLEAN "
    "ETA_ASS_TAXE_CPF_CDD:BOOLEAN ETA_ASS_TAXE_SUPP_APPRENTISSAGE:BOOLEAN "
    // Left out of the annual declarations, and the apprenticeship and training tax settings they
    // carry.
    "ETA_DADSU_EXCLURE:BOOLEAN ETA_CODE_TAXE_APP:VARCHAR:10 ETA_CODE_FMT_PROF:VARCHAR:10 "
    "ETA_TA_CHOIX:INTEGER "
    "ETA_FC_CHOIX:INTEGER ETA_TA_MTT:DECIMAL ETA_FC_CDD_MTT:DECIMAL ETA_FC_MTT:DECIMAL "
    // The point value of the 2011 vintage, and the establishment's identifier in the monthly
    // declaration (0: none yet).
    "ETA_VAL_PT:DECIMAL ETA_ID_DSN:INTEGER";

// The firm's general variables, one row per variable and month of change.
const char* const kColonnesVariableGenerale =
    "VAR_CODE:INTEGER VAR_ANNEE:SMALLINT VAR_MOIS:SMALLINT VAR_NAT:VARCHAR:1 VAR_LIB:VARCHAR:32 "
    "VAR_CRDS:BOOLEAN "
    "VAR_TCPP:BOOLEAN VAR_BASE_SAL:FLOAT VAR_TX_SAL:FLOAT VAR_MT_SAL:FLOAT VAR_BASE_PAT:FLOAT "
    "VAR_TX_PAT:FLOAT "
    "VAR_MT_PAT:FLOAT VAR_EXCEDENT_RETPREV:INTEGER VAR_FORF_SOC:BOOLEAN VAR_FORF_SOC_16:BOOLEAN";
// Fund values and collective-agreement values (an empty fund for the agreement-wide ones), one row
// per month of change.
const char* const kColonnesVarCaisse =
    "TB_CODE:VARCHAR:10 VARC_CODE:INTEGER VARC_ANNEE:SMALLINT VARC_MOIS:SMALLINT VARC_CRDS:BOOLEAN "
    "VARC_TCPP:BOOLEAN VARC_BASE_SAL:FLOAT VARC_TX_SAL:FLOAT VARC_MT_SAL:FLOAT VARC_BASE_PAT:FLOAT "
    "VARC_TX_PAT:FLOAT VARC_MT_PAT:FLOAT VARC_EXCEDENT_RETPREV:INTEGER VARC_FORF_SOC:BOOLEAN "
    "VC_VERSION_CAISSE:INTEGER";
// Contribution funds: fund types, their lines, declaration labels and statements, with the fund
// version that last changed each reference row; grids and their dated lines.
const char* const kColonnesTypeBordereau =
    "TB_CODE:VARCHAR:10 TB_LIB:VARCHAR:50 TB_OPS:VARCHAR:1 TB_VERSION_CAISSE:INTEGER";
const char* const kColonnesLigneCaisse =
    "TB_CODE:VARCHAR:10 RUB_CODE:INTEGER PODC_SAL_DEB:VARCHAR:13 PODC_SAL_CRE:VARCHAR:13 "
    "PODC_CHG_DEB:VARCHAR:13 PODC_CHG_CRE:VARCHAR:13 PODC_EXCLURE:BOOLEAN PODC_NAT_ASS:VARCHAR:10 "
    "PODC_CODE_ORG:VARCHAR:10 PODC_CODE_INST:VARCHAR:10 PODC_CODE_SPEC:VARCHAR:10 PODC_CODE_QUAL:VARCHAR:10 "
    "LD_CODE:VARCHAR:10 PODC_VERSION_CAISSE:INTEGER PODC_LIB:VARCHAR:50";
const char* const kColonnesLibelleDucs =
    "TB_CODE:VARCHAR:10 LD_CODE:VARCHAR:10 LD_LIB:VARCHAR:50 LD_FORMAT:VARCHAR:10 LD_PLAF:BOOLEAN "
    "LD_DEPLAF:BOOLEAN LD_VERSION_CAISSE:INTEGER";
#define COLONNES_BORDEREAUX                                                                                  \
    "BDX_CODE:VARCHAR:10 BDX_LIB:VARCHAR:50 BDX_ADR1:VARCHAR:50 BDX_ADR2:VARCHAR:50 BDX_CP:VARCHAR:5 "       \
    "BDX_VILLE:VARCHAR:50 BDX_ART:VARCHAR:50 BDX_TYPE:VARCHAR:2 BDX_SIREN:VARCHAR:9 BDX_NIC:VARCHAR:5 "      \
    "BDX_NUM_AGR:VARCHAR:20 TB_CODE:VARCHAR:10 BDX_TOTAUX:BOOLEAN BDX_PAS_ARRONDIR:BOOLEAN "                 \
    "GI_CODE:VARCHAR:10 "                                                                                    \
    "BDX_ETAB:VARCHAR:5 BDX_GUICHET:VARCHAR:5 BDX_COMPTE:VARCHAR:11 BDX_CODE_ORG:VARCHAR:10"
const char* const kColonnesBordereaux = COLONNES_BORDEREAUX;
// A payroll plan's line: its item and validity, with the posting accounts, return, DUCS label and
// declaration codes the reference-data update gives it.
const char* const kColonnesLignePlanPaie =
    "LPP_CODE:AUTOINC PP_CODE:VARCHAR:2 RUB_CODE:INTEGER LPP_PER_DEB_VAL:DATETIME LPP_PER_FIN_VAL:DATETIME "
    "LPP_CPT_SAL_DEB:VARCHAR:13 LPP_CPT_SAL_CRE:VARCHAR:13 LPP_CPT_PAT_DEB:VARCHAR:13 "
    "LPP_CPT_PAT_CRE:VARCHAR:13 "
    "LPP_NAT_ASS:VARCHAR:10 LPP_CODE_ORG:VARCHAR:10 TB_CODE:VARCHAR:10 LD_CODE:VARCHAR:10 "
    "LPP_CODE_SPEC:VARCHAR:10 LPP_CODE_QUAL:VARCHAR:10";
const char* const kColonnesGrille =
    "GRI_CODE:VARCHAR:10 GRI_LIB:VARCHAR:50 GRI_REF_VAL_E1:VARCHAR:20 GRI_REF_VAL_E2:VARCHAR:20 "
    "GRI_LIB_VAL_E1:VARCHAR:50 GRI_LIB_VAL_E2:VARCHAR:50 GRI_SORTIE_BASE_SAL:BOOLEAN "
    "GRI_SORTIE_TAUX_SAL:BOOLEAN "
    "GRI_SORTIE_MTT_SAL:BOOLEAN GRI_SORTIE_BASE_PAT:BOOLEAN GRI_SORTIE_TAUX_PAT:BOOLEAN "
    "GRI_SORTIE_MTT_PAT:BOOLEAN GRI_TYP_VAL_E1:VARCHAR:1 GRI_TYP_VAL_E2:VARCHAR:1 GRI_TYPE_SORTIE:INTEGER";
const char* const kColonnesLigneGrille =
    "LGR_CODE:AUTOINC GRI_CODE:VARCHAR:10 LGR_DATE:DATETIME LGR_VAL_E1:VARCHAR:20 LGR_VAL_E2:VARCHAR:20 "
    "LGR_VAL_SORTIE:FLOAT";
const char* const kColonnesVariableConventionnelle =
    "VCO_CODE:AUTOINC PC_CODE:VARCHAR:10 TB_CODE:VARCHAR:10 VC_CODE:INTEGER VC_ANNEE:SMALLINT "
    "VC_MOIS:SMALLINT "
    "VC_BASE_SAL:FLOAT VC_TX_SAL:FLOAT VC_MT_SAL:FLOAT VC_BASE_PAT:FLOAT VC_TX_PAT:FLOAT VC_MT_PAT:FLOAT "
    "VC_CRDS:BOOLEAN";
// Rubriques of the payroll commons (reference and firm) and their calculation lines.
const char* const kColonnesRubrique =
    "RUB_CODE:INTEGER RUB_LIB:VARCHAR:50 RUB_CONTEXTE:VARCHAR:50 RUB_IMPRIMER:BOOLEAN "
    "RUB_IMPRIMER_GRAS:BOOLEAN "
    "RUB_MOTS_CLES:VARCHAR:255 RUB_TYPE_CHARGE:VARCHAR:1 RUB_FORMULE:MEMO RUB_SAI_TYPE:VARCHAR:1 "
    "RUB_SAI_BASE_SAL:BOOLEAN RUB_SAI_TAUX_SAL:BOOLEAN RUB_SAI_MT_SAL:BOOLEAN RUB_SAI_BASE_PAT:BOOLEAN "
    "RUB_SAI_TAUX_PAT:BOOLEAN RUB_SAI_MT_PAT:BOOLEAN";
const char* const kColonnesLigneRubrique =
    "LR_CODE:AUTOINC RUB_CODE:INTEGER LR_ORDRE:SMALLINT LR_OPE:VARCHAR:3 LR_F1:VARCHAR:1 LR_R1:INTEGER "
    "LR_E1:SMALLINT LR_F2:VARCHAR:1 LR_R2:INTEGER LR_E2:SMALLINT LR_F3:VARCHAR:1 LR_R3:INTEGER "
    "LR_E3:SMALLINT "
    "LR_NOTE:VARCHAR:255";

} // namespace

std::vector<TFamilleBase> FamillesPaie() {
    return {
        // The payroll commons: the maker's reference base and the firm's own, and a dossier's
        // payroll base of one vintage (D_PAIE<year>.MDB).
        {"C_PAIECD",
         100,
         {
             {"VERSION", "VER_NUM:INTEGER", ""},
             {"VERSION_CAISSE", "VER_CAI_NUM:INTEGER", ""},
             {"CONV_COL", "CC_CODE:VARCHAR:10 CC_LIB:VARCHAR:50", "CC_CODE"},
             {"RUBRIQUE", kColonnesRubrique, "RUB_CODE"},
             {"PLAN_PAIE", "PP_CODE:VARCHAR:2 PP_LIB:VARCHAR:50 PP_MIL_VAL:VARCHAR:4", "PP_CODE"},
             {"LIGNE_PLAN_PAIE", kColonnesLignePlanPaie, "LPP_CODE", "PLAN_RUB=PP_CODE;RUB_CODE"},
             {"GRILLE", kColonnesGrille, "GRI_CODE"},
             {"LIGNE_GRILLE", kColonnesLigneGrille, "LGR_CODE", "LIGNES_DATE=GRI_CODE;LGR_DATE"},
             {"LIGNE_RUBRIQUE", kColonnesLigneRubrique, "LR_CODE", "RUB_ORDRE=RUB_CODE;LR_ORDRE"},
             {"FAMILLE_RUBRIQUE", "RUB_CODE:INTEGER FAM_CODE:VARCHAR:10 FR_VALEUR:VARCHAR:50",
              "RUB_CODE;FAM_CODE"},
             {"FAMILLE", "FAM_CODE:VARCHAR:10 FAM_VALEUR:VARCHAR:255", "FAM_CODE"},
             {"MEMOIRE", "MEM_CODE:VARCHAR:30 MEM_NUM:INTEGER", "MEM_CODE"},
             {"PARAMETRE_CONVENTIONNEL", "PC_CODE:VARCHAR:10 PC_LIB:VARCHAR:50", "PC_CODE"},
             {"VARIABLE_CONVENTIONNELLE", kColonnesVariableConventionnelle, "VCO_CODE"},
             {"JOUR_FERIE", "JF_ANNEE:INTEGER JF_MOIS:SMALLINT JF_JOUR:SMALLINT JF_LIBELLE:VARCHAR:64",
              "JF_ANNEE;JF_MOIS;JF_JOUR"},
             {"TYPE_BORDEREAU", kColonnesTypeBordereau, "TB_CODE"},
             {"LIGNE_CAISSE", kColonnesLigneCaisse, "TB_CODE;RUB_CODE"},
             {"LIBELLE_DUCS", kColonnesLibelleDucs, "TB_CODE;LD_CODE"},
             {"VAR_CAISSE", kColonnesVarCaisse, "TB_CODE;VARC_CODE;VARC_ANNEE;VARC_MOIS"},
             // The change records of the payroll reference data and the URSSAF offices.
             {"MAJ_PAIE",
              "MAJ_CODE:AUTOINC MAJ_VERSION:INTEGER MAJ_ORDRE:INTEGER MAJ_DOMAINE:VARCHAR:3 "
              "MAJ_COMMANDE:VARCHAR:4 "
              "MAJ_CLE:VARCHAR:50 MAJ_OPTIONS:VARCHAR:50 MAJ_VALEUR:MEMO MAJ_LIB:VARCHAR:255",
              "MAJ_CODE"},
             {"LISTE_URSSAF",
              "LU_SIRET:VARCHAR:14 LU_ANC_SIRET:MEMO LU_LIB:VARCHAR:50 LU_ADRESSE_1:VARCHAR:32 "
              "LU_ADRESSE_2:VARCHAR:32 "
              "LU_CP:VARCHAR:5 LU_VILLE:VARCHAR:32 LU_NNE:VARCHAR:20",
              "LU_SIRET"},
         }},
        {"C_PAIE",
         100,
         {
             {"VERSION", "VER_NUM:INTEGER", ""},
             {"VERSION_CAISSE", "VER_CAI_NUM:INTEGER", ""},
             {"VERSION_SOCIALE", "VER_NUM:INTEGER", ""},
             {"VARIABLE", kColonnesVariableGenerale, "VAR_CODE;VAR_ANNEE;VAR_MOIS"},
             {"CONV_COL", "CC_CODE:VARCHAR:10 CC_LIB:VARCHAR:50", "CC_CODE"},
             {"LIBELLE", "LIB_TYPE:VARCHAR:1 LIB_CODE:INTEGER LIB_LIB:VARCHAR:50", "LIB_TYPE;LIB_CODE"},
             {"RUBRIQUE", kColonnesRubrique, "RUB_CODE"},
             {"PLAN_PAIE", "PP_CODE:VARCHAR:2 PP_LIB:VARCHAR:50 PP_MIL_VAL:VARCHAR:4", "PP_CODE"},
             {"LIGNE_PLAN_PAIE", kColonnesLignePlanPaie, "LPP_CODE", "PLAN_RUB=PP_CODE;RUB_CODE"},
             {"GRILLE", kColonnesGrille, "GRI_CODE"},
             {"LIGNE_GRILLE", kColonnesLigneGrille, "LGR_CODE", "LIGNES_DATE=GRI_CODE;LGR_DATE"},
             {"LIBELLE_DUCS", kColonnesLibelleDucs, "TB_CODE;LD_CODE"},
             {"LIGNE_CAISSE", kColonnesLigneCaisse, "TB_CODE;RUB_CODE"},
             {"TYPE_BORDEREAU", kColonnesTypeBordereau, "TB_CODE"},
             {"VAR_CAISSE", kColonnesVarCaisse, "TB_CODE;VARC_CODE;VARC_ANNEE;VARC_MOIS"},
             {"PARAMETRE_CONVENTIONNEL", "PC_CODE:VARCHAR:10 PC_LIB:VARCHAR:50", "PC_CODE"},
             {"VARIABLE_CONVENTIONNELLE", kColonnesVariableConventionnelle, "VCO_CODE"},
             {"BORDEREAUX", kColonnesBordereaux, "BDX_CODE"},
             {"LIGNE_RUBRIQUE", kColonnesLigneRubrique, "LR_CODE", "RUB_ORDRE=RUB_CODE;LR_ORDRE"},
             {"FAMILLE_RUBRIQUE", "RUB_CODE:INTEGER FAM_CODE:VARCHAR:10 FR_VALEUR:VARCHAR:50",
              "RUB_CODE;FAM_CODE"},
             {"JOUR_FERIE",
              "JF_ANNEE:INTEGER JF_MOIS:SMALLINT JF_JOUR:SMALLINT JF_LIBELLE:VARCHAR:64 JF_ACTIF:BOOLEAN",
              "JF_ANNEE;JF_MOIS;JF_JOUR"},
             // Posting accounts and DUCS codes of each rubrique, the firm's period settings, and the
             // DADS-U declarations generated per dossier and vintage.
             {"PARAM_OD_DUCS",
              "RUB_CODE:INTEGER POD_SAL_DEB:VARCHAR:13 POD_SAL_CRE:VARCHAR:13 POD_CHG_DEB:VARCHAR:13 "
              "POD_CHG_CRE:VARCHAR:13 POD_ICP_DEB:VARCHAR:13 POD_ICP_CRE:VARCHAR:13 POD_EXCLURE:BOOLEAN "
              "POD_NAT_ASS:VARCHAR:10 POD_CODE_ORG:VARCHAR:10 TB_CODE:VARCHAR:10 LD_CODE:VARCHAR:10 "
              "POD_CODE_SPEC:VARCHAR:10 POD_CODE_QUAL:VARCHAR:10",
              "RUB_CODE"},
             {"PARAM_PERIODE", "PAP_CODE:VARCHAR:10 PAP_ACTIF:BOOLEAN PAP_DADSU_CODE:VARCHAR:3", "PAP_CODE"},
             {"GENERATION_DADSU",
              "CAB_CODE:VARCHAR:10 DOS_CODE:VARCHAR:10 GD_MILLESIME:INTEGER GD_NAT_DECL:VARCHAR:2 "
              "GD_DADS_CODE:INTEGER",
              "CAB_CODE;DOS_CODE;GD_MILLESIME;GD_DADS_CODE", "CAB_CODE=CAB_CODE"},
             // The firm's payroll settings and the declarations' sender contacts, by firm code
             // (widened to ten characters by the upgrade).
             {"CABINET_PARAMETRE", "CAB_CODE:VARCHAR:10", "CAB_CODE", "CAB_CODE=CAB_CODE"},
             {"CONTACT_EMETTEUR", "CAB_CODE:VARCHAR:10", "", "CAB_CODE=CAB_CODE"},
         }},
        {"D_PAIE",
         100,
         {
             {"VERSION", "VER_NUM:INTEGER", ""},
             {"PARAMETRE", kColonnesParametrePaie, "PAR_CODE"},
             {"ETABLISSEMENT", kColonnesEtablissement, "ETA_CODE"},
             {"VARIABLE_BRUT_ETAB",
              "ETA_CODE:VARCHAR:4 RUB_CODE:INTEGER VBE_SAL_RET:BOOLEAN VBE_ELEM_NON_AFFECT:BOOLEAN "
              "VBE_BASE_MIN_COT:BOOLEAN",
              "ETA_CODE;RUB_CODE"},
             // An establishment's variable has no activity: 0, the activity's default (the
             // health-crisis exemption step writes its variables without it).
             {"VARIABLE",
              "ETA_CODE:VARCHAR:4 ACT_CODE:INTEGER=0 VAR_CODE:INTEGER VAR_PERIODE:SMALLINT VAR_VALEUR:FLOAT "
              "VAR_NAT:VARCHAR:1 VAR_LIB:VARCHAR:32 VAR_CRDS:BOOLEAN VAR_TCPP:BOOLEAN VAR_BASE_SAL:FLOAT "
              "VAR_TX_SAL:FLOAT VAR_MT_SAL:FLOAT VAR_BASE_PAT:FLOAT VAR_TX_PAT:FLOAT VAR_MT_PAT:FLOAT "
              "VAR_EXCEDENT_RETPREV:INTEGER VAR_FORF_SOC:BOOLEAN VAR_FORF_SOC_16:BOOLEAN "
              "VAR_ORIGINE:VARCHAR:1 "
              "GRI_BASE_SAL:VARCHAR:16 GRI_TX_SAL:VARCHAR:16 GRI_MT_SAL:VARCHAR:16 GRI_BASE_PAT:VARCHAR:16 "
              "GRI_TX_PAT:VARCHAR:16 GRI_MT_PAT:VARCHAR:16 VAR_ELT_7:FLOAT VAR_ELT_8:FLOAT VAR_ELT_9:FLOAT "
              "VAR_ELT_10:FLOAT VAR_LIB_MEMO:MEMO VAR_REGLE_DIXIEME:BOOLEAN VAR_REGLE_MAINTIEN:BOOLEAN "
              "VAR_BASE_SAL_RUB_SELECT:VARCHAR:255 VAR_TX_SAL_RUB_SELECT:VARCHAR:255 "
              "VAR_DATE_RAT_DEB:DATETIME "
              "VAR_DATE_RAT_FIN:DATETIME VAR_DATE_VERS_ORIGINE:DATETIME VAR_CODE_POPULATION:VARCHAR:30 "
              "VAR_CODE_OPTION:VARCHAR:30 VAR_TYPE_BASE:VARCHAR:2 VAR_BASE_COTIS:INTEGER "
              "VAR_NBR_JOURS_PSS:INTEGER VAR_ID_PAS:VARCHAR:18",
              "ETA_CODE;ACT_CODE;VAR_CODE;VAR_PERIODE"},
             // A dossier's returns are its establishments': a fund line names the return it goes to.
             {"LIGNE_CAISSE", "ETA_CODE:VARCHAR:4 RUB_CODE:INTEGER TB_CODE:VARCHAR:10 BDX_CODE:VARCHAR:10",
              "ETA_CODE;RUB_CODE"},
             // A dossier's return also carries the payer number the URSSAF office gave and the
             // provident return's identifier in the monthly declaration.
             {"BORDEREAUX",
              "ETA_CODE:VARCHAR:4 " COLONNES_BORDEREAUX " BDX_NUM_PAYEUR:VARCHAR:20 PREV_ID_DSN:INTEGER",
              "ETA_CODE;BDX_CODE"},
             // The workplaces of the monthly declaration.
             {"LIEU_TRAVAIL", "LT_CODE:INTEGER LT_ID_DSN:INTEGER", "LT_CODE"},
             {"LIBELLE", "ETA_CODE:VARCHAR:4 LIB_TYPE:VARCHAR:1 LIB_CODE:INTEGER LIB_LIB:VARCHAR:50",
              "ETA_CODE;LIB_TYPE;LIB_CODE"},
             // Employees and their activities in the establishments.
             {"SALARIE",
              "SAL_CODE:VARCHAR:6 SAL_NOM:VARCHAR:32 SAL_NOM_MAR:VARCHAR:32 SAL_PRE:VARCHAR:60 "
              "SAL_DATE_NAISS:DATETIME "
              "SAL_DATE_ENT:DATETIME SAL_NB_ENF:VARCHAR:2 SAL_ID_DSN:INTEGER",
              "SAL_CODE"},
             {"ACTIVITE",
              "ACT_CODE:AUTOINC SAL_CODE:VARCHAR:6 ETA_CODE:VARCHAR:4 PC_CODE:VARCHAR:10 "
              // Entry and leaving dates, the date seniority in the establishment counts from, the
              // seniority code, monthly and hourly hours, pay type; the declared status: professional
              // status and category, INSEE code, health-insurance scheme.
              "ACT_DATE_ENT:DATETIME ACT_DATE_SOR:DATETIME ACT_DATE_ENT_ETAB:DATETIME ACT_ANC_CODE:INTEGER "
              "ACT_HRES_MENS:FLOAT ACT_HRES_HOR:FLOAT ACT_REM_TYPE:VARCHAR:2 ACT_STATUT_PROF:VARCHAR:2 "
              "ACT_STATUT_CATEG:VARCHAR:2 ACT_INSEE:VARCHAR:4 ACT_REG_RISQ_MALADIE:VARCHAR:3 "
              // Left out of the annual declarations.
              "ACT_DADSU_EXCLURE:BOOLEAN "
              // The declared contract: its kind and title, the fixed-term reason, work-time unit
              // and working-time arrangement, the activity's character, the administrative
              // situation, the employment status code, the paid-leave code; the base scheme and
              // the schemes of the accident and old-age risks.
              "ACT_CONTRAT_TRAVAIL:VARCHAR:2 ACT_INTITULE_CONTRAT_TVL:VARCHAR:2 ACT_CDD_MOTIF:INTEGER "
              "ACT_TEF:VARCHAR:2 ACT_MOD_EX_TVL:VARCHAR:2 ACT_CARACT_ACTIVITE:VARCHAR:2 "
              "ACT_SITUATION_ADMIN:VARCHAR:2 ACT_CODE_STATUT_EMP:VARCHAR:2 ACT_CP_CODE:VARCHAR:2 "
              "ACT_REG_BASE_OBLIG:VARCHAR:3 ACT_REG_RISQ_ACC:VARCHAR:3 ACT_REG_RISQ_VIEIL_PP:VARCHAR:3 "
              // The reasons the activity started and ended, the contract's start date (0: not
              // set) and the activity's identifier in the monthly declaration (0: none yet).
              "ACT_MOTIF_DEBUT:VARCHAR:3 ACT_MOTIF_FIN:VARCHAR:3 ACT_DATE_DEB_CONTRAT:DATETIME "
              "ACT_ID_DSN:INTEGER",
              "ACT_CODE"},
             // The events of an activity (a period code of the declaration) and its special
             // situations.
             {"EVENEMENT_ACTIVITE", "ACT_CODE:INTEGER PAP_DADSU_CODE:VARCHAR:3", ""},
             {"SITUATION_PARTICULIERE", "ACT_CODE:INTEGER SP_TYPE:VARCHAR:3", ""},
             {"BULLETIN",
              "BUL_CODE:AUTOINC ACT_CODE:INTEGER BUL_MONNAIE:VARCHAR:1 BUL_PERIODE:SMALLINT BUL_GRP:INTEGER "
              "BUL_REG:INTEGER PP_CODE:VARCHAR:2 "
              // The days the payslip covers and its payment date.
              "BUL_DEB:DATETIME BUL_FIN:DATETIME BUL_DATE_REGL:DATETIME",
              "BUL_CODE"},
             {"LIGNE_BULLETIN",
              "LB_CODE:AUTOINC BUL_CODE:INTEGER RUB_CODE:INTEGER LB_LIB:VARCHAR:32 LB_MT_1:FLOAT "
              "LB_MT_2:FLOAT "
              "LB_MT_3:FLOAT LB_MT_4:FLOAT LB_MT_5:FLOAT LB_MT_6:FLOAT LB_MT_7:FLOAT LB_MT_8:FLOAT "
              "LB_MT_9:FLOAT "
              "LB_MT_10:FLOAT",
              "LB_CODE"},
             {"JOUR_FERIE",
              "JF_ANNEE:INTEGER JF_MOIS:SMALLINT JF_JOUR:SMALLINT JF_LIBELLE:VARCHAR:64 JF_ACTIF:BOOLEAN",
              "JF_ANNEE;JF_MOIS;JF_JOUR"},
             // Parameter sheets: activities, items and the evolutions of an item's settings.
             {"FICHE_PARAM", "FP_ID:INTEGER", "FP_ID"},
             {"FICHE_PARAM_ACTIVITE", "FP_ID:INTEGER ACT_CODE:INTEGER", "FP_ID;ACT_CODE"},
             {"FICHE_PARAM_RUBRIQUE",
              "FPR_ID:INTEGER FP_ID:INTEGER FPR_RUB_CODE:INTEGER FPR_TYPE_BASE:VARCHAR:2 "
              "FPR_EXCEDENT_RETPREV:INTEGER "
              // The item's label and what its contributions are subject to.
              "FPR_LIB_RUB:VARCHAR:50 FPR_BASE_COTIS:INTEGER FPR_CRDS:BOOLEAN FPR_FORF_SOC:BOOLEAN",
              "FPR_ID"},
             {"FICHE_PARAM_EVO",
              "FPE_ID:AUTOINC FPR_ID:INTEGER FPE_PERIODE_DEBUT:SMALLINT FPE_PERIODE_FIN:SMALLINT "
              "FPE_DATE_DEBUT:DATETIME "
              "FPE_DATE_FIN:DATETIME FPE_TAUX_FORF_SOC:FLOAT",
              "FPE_ID"},
             {"CICE_DETAIL", "CD_ID:AUTOINC CD_MILLESIME:INTEGER CD_PERIODE:SMALLINT", "CD_ID"},
             // The home screen's tiles.
             {"TUILE", "TUI_CODE:AUTOINC TUI_NOM_ACTION:VARCHAR:50 TUI_ORDRE:INTEGER", "TUI_CODE"},
             // The dossier's period settings and the codes the web payroll offers.
             {"PARAM_PERIODE", "PAP_CODE:VARCHAR:10 PAP_ACTIF:BOOLEAN PAP_DADSU_CODE:VARCHAR:3", "PAP_CODE"},
             {"PARAM_PERIODE_TOLVI", "PAP_CODE:VARCHAR:10", "PAP_CODE"},
             // Pension bonuses of an activity (with the declaration that carries them) and the
             // hardship exposures of an activity over the vintage.
             {"BONIFICATION", "ACT_CODE:INTEGER SAL_CODE:VARCHAR:6 DADS_CODE:INTEGER", ""},
             // The other amounts an annual declaration carries: of an activity, isolated, of a fee
             // recipient.
             {"OPS_ACTIVITE", "ACT_CODE:INTEGER DADS_CODE:INTEGER", ""},
             {"MONTANT_ISOLE", "ACT_CODE:INTEGER DADS_CODE:INTEGER", ""},
             {"MONTANT_HONORAIRE", "HN_CODE:INTEGER DADS_CODE:INTEGER", ""},
             {"PENIBILITE",
              "PEN_CODE:VARCHAR:10 PEN_LIBELLE:VARCHAR:50 TMP_SAL_CODE:VARCHAR:6 ACT_CODE:INTEGER "
              "PEN_DATE_DEBUT:DATETIME PEN_DATE_FIN:DATETIME",
              ""},
             // The fee recipients, and the annual declarations (DADS-U) made for the vintage: the
             // establishments, activities and fee recipients each covers, its activities' tax and
             // social rows, the establishments' tax settings it was made with.
             {"HONORAIRE", "HN_CODE:INTEGER HN_DADSU_EXCLURE:BOOLEAN", "HN_CODE"},
             {"DADS_GENERATION", "DADS_CODE:INTEGER DADS_TYPE_DEST:VARCHAR:1 DADS_NAT_DECL:VARCHAR:2",
              "DADS_CODE"},
             {"DADS_GEN_ACTIVITE", "DADS_CODE:INTEGER ACT_CODE:INTEGER", ""},
             {"DADS_GEN_ETABLISSEMENT", "DADS_CODE:INTEGER ETA_CODE:VARCHAR:4", ""},
             {"DADS_GEN_HONORAIRE", "DADS_CODE:INTEGER HN_CODE:INTEGER", ""},
             {"DADS_FISCALE_SOCIALE", "DADS_CODE:INTEGER ACT_CODE:INTEGER", ""},
             {"DADS_TAXE_ETABLISSEMENT",
              "DADS_CODE:INTEGER ETA_CODE:VARCHAR:4 DTE_CODE_TAXE_APP:VARCHAR:10 "
              "DTE_CODE_FMT_PROF:VARCHAR:10 "
              "DTE_TA_CHOIX:INTEGER DTE_FC_CHOIX:INTEGER DTE_TA_MTT:DECIMAL DTE_FC_CDD_MTT:DECIMAL "
              "DTE_FC_MTT:DECIMAL",
              ""},
         }},
    };
}

} // namespace generateur
