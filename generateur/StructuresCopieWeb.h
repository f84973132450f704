// The dossier's web copy described: the tables it shares with the dossier base, and its own
// tables, made from the dossier base's family at the last version of the copy's structure catch-up.
#pragma once
#include "generateur/DescriptionBases.h"

#include <vector>

namespace generateur {

// The entry tables, the same in the dossier base and, with their "_MDB" columns, in its web base.
#define COLONNES_ECRITURE                                                                                    \
    "ECR_CODE:AUTOINC ECR_ANNEE:SMALLINT ECR_MOIS:SMALLINT ECR_MON:VARCHAR:1 ECR_EXT:BOOLEAN "               \
    "ECR_EXT_AFF:BOOLEAN "                                                                                   \
    "ECR_REF:VARCHAR:20 JNL_CODE:VARCHAR:4 ECR_GED:VARCHAR:50 ECR_DATE_IMPORT:DATETIME ECR_QUOREL:DATETIME " \
    "ECR_STATUT:INTEGER ECR_EIC:INTEGER ECR_COL_SAI:VARCHAR:10 ECR_DATE_SAI:DATETIME "                       \
    "ECR_COL_ORG:VARCHAR:10 "                                                                                \
    "ECR_DATE_ORG:DATETIME ECR_COL_VAL:VARCHAR:10 ECR_DATE_VAL:DATETIME ECR_COL_BLOQUE:VARCHAR:10 "          \
    "ECR_DATE_VALEUR_TESSALD:DATETIME ECR_NOTE:MEMO ECR_URL:VARCHAR:255 ECR_NUM_FEC:INTEGER"
#define COLONNES_LIGNE_ECRITURE                                                                              \
    "LE_CODE:AUTOINC ECR_CODE:INTEGER LE_ORDRE:INTEGER LE_JOUR:SMALLINT LE_PIECE:VARCHAR:20 "                \
    "LE_FACTURE:VARCHAR:20 "                                                                                 \
    "LE_LIB:VARCHAR:50 LE_LET:VARCHAR:4 LE_LETP1:BOOLEAN LE_LET_PARTIEL:BOOLEAN LE_ANC:DATETIME "            \
    "LE_RAPP:DATETIME "                                                                                      \
    "LE_DEB_ORG:DECIMAL LE_CRE_ORG:DECIMAL LE_DEB_PIV:DECIMAL LE_CRE_PIV:DECIMAL LE_VAL_ECR:INTEGER "        \
    "LE_FOLIO:INTEGER LE_BQE_DOSSIER:INTEGER LE_BQE_TIERS:INTEGER LE_REGL:VARCHAR:1 LE_QTE:DECIMAL "         \
    "LE_CPT_TRF:VARCHAR:13 CPT_CODE:VARCHAR:13 TVA_CODE:VARCHAR:5 LE_GED:VARCHAR:50 LE_DATE_TVA:DATETIME "   \
    "UN_CODE:VARCHAR:5 LE_TAUX:FLOAT LE_CONV:BOOLEAN LE_NOTE:MEMO LE_CHAMP_LIBRE1:VARCHAR:50 "               \
    "LE_CHAMP_LIBRE2:VARCHAR:50 LE_DATE_LET:DATETIME LE_QTE2:DECIMAL UN_CODE2:VARCHAR:5 LE_URL:VARCHAR:255 " \
    "RBQ_CODE:INTEGER"
#define COLONNES_ECHEANCE                                                                                    \
    "ECH_CODE:AUTOINC LE_CODE:INTEGER ECH_DATE:DATETIME ECH_MONTANT:DECIMAL ECH_VAL_ECR:INTEGER "            \
    "ECH_BQE_DOSSIER:INTEGER ECH_BQE_TIERS:INTEGER ECH_REGL:VARCHAR:1"
#define COLONNES_ANALYTIQUE                                                                                  \
    "ANA_CODE:AUTOINC LE_CODE:INTEGER ANA_N1:VARCHAR:5 ANA_N2:VARCHAR:5 ANA_N3:VARCHAR:5 ANA_DEB:DECIMAL "   \
    "ANA_CRE:DECIMAL ANA_DEB_ORG:DECIMAL ANA_CRE_ORG:DECIMAL ANA_DEB_PIV:DECIMAL ANA_CRE_PIV:DECIMAL "       \
    "ANA_MONTANT:DECIMAL ANA_QTE:DECIMAL ANA_QTE2:DECIMAL"
#define COLONNES_TACHE                                                                                       \
    "TA_CODE:AUTOINC TA_DATE_CREATION:DATETIME TA_SUJET:VARCHAR:100 TA_NOTE:MEMO TA_TERMINE:BOOLEAN "        \
    "TA_AVANCEMENT:INTEGER ECR_CODE:INTEGER ZUV_CODE:INTEGER TA_CATEGORIE:VARCHAR:20"

// The chart of accounts, the same in the dossier base and its web base.
inline constexpr char kColonnesCompte[] =
    "CPT_CODE:VARCHAR:13 CPT_LIB:VARCHAR:50 CPT_COL:BOOLEAN CPT_ACT:VARCHAR:1 CPT_QTE:VARCHAR:1 "
    "CPT_ASSIMILE:VARCHAR:13 CPT_REGROUP_EC:VARCHAR:10 CPT_CPT_COL:VARCHAR:13 CPT_LETTRABLE:VARCHAR:1 "
    "CPT_DER_LET:VARCHAR:4 CPT_NIV_REL:INTEGER CPT_ANA:VARCHAR:1 CPT_INTERDIT_SAISIE:BOOLEAN "
    "CPT_TYPE_TVA:VARCHAR:1 "
    "CPT_JNL_CENTR:VARCHAR:4 CPT_CATEG:VARCHAR:1 CR_CODE:VARCHAR:10 CPT_HT_AUTO:BOOLEAN TVA_CODE:VARCHAR:16 "
    "CPT_COMPTE_REF:VARCHAR:13 CPT_DAS2:BOOLEAN CPT_LET_NON_RAN:BOOLEAN CPT_CA3:VARCHAR:4 CPT_CA12:VARCHAR:4 "
    "CPT_INTRA_COMM:BOOLEAN CPT_ECR_TYPE:VARCHAR:6 CPT_SEUIL_REL:DECIMAL CPT_PEC_CODE:VARCHAR:10 "
    "CPT_MON:VARCHAR:1 "
    "CPT_POSTE_LIB:VARCHAR:50 CPT_POSTE_NOTE:MEMO CPT_CH_LIBRE1:BOOLEAN CPT_CH_LIBRE2:BOOLEAN "
    "BS_CODE:VARCHAR:10";
// Third parties of the customer and supplier accounts (key given by each base) with their 22 texts.
inline constexpr char kColonnesTiers[] =
    "TIER_CODE:AUTOINC CPT_CODE:VARCHAR:13 TIER_RS:VARCHAR:50 TIER_NUM_VOIE:VARCHAR:50 "
    "TIER_NAT_VOIE:VARCHAR:50 "
    "TIER_HAMEAU:VARCHAR:50 TIER_CPLT:VARCHAR:50 TIER_POSTAL:VARCHAR:50 TIER_BUREAU:VARCHAR:50 "
    "TIER_TEL:VARCHAR:50 "
    "TIER_FAX:VARCHAR:50 TIER_INSEE:VARCHAR:50 TIER_SIREN:VARCHAR:50 TIER_NIC:VARCHAR:50 TIER_APE:VARCHAR:50 "
    "TIER_CEE:VARCHAR:50 TIER_FRP:VARCHAR:50 TIER_CDI:VARCHAR:50 TIER_REF:VARCHAR:50 TIER_REGL:VARCHAR:50 "
    "TIER_PROFESSION:VARCHAR:50 TIER_PRENOM:VARCHAR:50 TIER_ADR_EMAIL:VARCHAR:50 TIER_PAYS:VARCHAR:50";
// Bank reconciliation statements of an account or a journal (the lines carry RBQ_CODE).
inline constexpr char kColonnesReleveBq[] = "RBQ_CODE:AUTOINC JNL_CPT_CODE:VARCHAR:13 RBQ_DATE:DATETIME "
                                            "RBQ_SOLDE:DECIMAL RBQ_ENCOURS:BOOLEAN DAA_ID:INTEGER";

// The month-end archive and its notes, which the web copy keys otherwise than the dossier base.
#define COLONNES_ARCHIVAGE                                                                                   \
    "ARC_MOIS:SMALLINT ARC_ANNEE:SMALLINT CPT_CODE:VARCHAR:13 ARC_DEB_CUM:DECIMAL ARC_CRE_CUM:DECIMAL "      \
    "ARC_DEB:DECIMAL "                                                                                       \
    "ARC_CRE:DECIMAL"
// The web copy keys the month-end archive on its month and account; the dossier base numbers its
// rows (ARC_CODE, given by the base).
inline constexpr TTableStructure kArchivage = {"ARCHIVAGE", COLONNES_ARCHIVAGE, "ARC_MOIS;ARC_ANNEE;CPT_CODE",
                                               "MOIS_ANNEE_CPT=ARC_MOIS;ARC_ANNEE;CPT_CODE"};
inline constexpr TTableStructure kArchivageDossier = {"ARCHIVAGE", "ARC_CODE:AUTOINC " COLONNES_ARCHIVAGE,
                                                      "ARC_CODE",
                                                      "MOIS_ANNEE_CPT=ARC_MOIS;ARC_ANNEE;CPT_CODE"};
inline constexpr TTableStructure kArchivageNotes = {
    "ARCHIVAGE_NOTES", "AN_ID:INTEGER CPT_CODE:VARCHAR:13 AN_TEXTE:MEMO", "AN_ID"};
// Progress of the review by account.
inline constexpr TTableStructure kAvancement = {"AVANCEMENT", "CPT_CODE:VARCHAR:13 AVA_ETAT:VARCHAR:1",
                                                "CPT_CODE"};
inline constexpr TTableStructure kLigneBordereau = {
    "LIGNE_BORDEREAU", "LB_CODE:AUTOINC BOR_CODE:INTEGER CPT_CODE:VARCHAR:13 LB_MT:DECIMAL LB_LE_CODE:MEMO",
    "LB_CODE"};

// The web copy's tables, from the dossier base's family (D_COMPTA) whose tables it takes by name.
std::vector<TTableStructure> TablesCopieWeb(const TFamilleBase& compta);

} // namespace generateur
