// The declarative statements of the web accounting base's catch-up, block by block: the tables
// and columns of the base line (block 295) and of the later blocks, in the order they are sent.
// Blocks 296 (bank copy), 301 and 302 (function codes) are written by the builder itself.
#include "upgrade/comptaweb/U_MajStructureComptaMySQL.h"

namespace {

using enum TGenreOrdreStructure;

// Fields are block, table, kind, column or index, definition and following statement, with nullptr
// where the kind uses none. Order inside a block counts: a table is created before rows alter it,
// and the Longueur row on ZUV_LIB after its CREATE serves tables that existed with another length.
// Start each column of a CREATE with a backquoted name and one space, after a comma and a space,
// or AjouterOrdre will not record it. A base past a block never runs it again, so a new change
// needs a new block number, here, in Blocs and in DerniereVersionComptaMySQL.
const TOrdreStructure Ordres[] = {
    {295, "ZUV_BANQUE_INFO", CreerTable, nullptr,
     "`ZUV_BQE_INFO_CODE` int(11) NOT NULL AUTO_INCREMENT, `ZUV_CODE` int(11) DEFAULT NULL, `ZUV_LI_CODE` "
     "int(11) DEFAULT NULL, `ZUV_LIB` varchar(50) DEFAULT NULL, `ZUV_DATE` datetime DEFAULT NULL, "
     "`ZUV_LIBCPLT` varchar(250) DEFAULT NULL, `ZUV_RELEVE` double DEFAULT NULL, `ZUV_PIECE` varchar(8) "
     "DEFAULT NULL, `ZUV_CPT` varchar(13) DEFAULT NULL, `ZUV_NOTE` varchar(250) DEFAULT NULL, `ZUV_DEB` "
     "double DEFAULT 0, `ZUV_CRE` double DEFAULT 0, PRIMARY KEY (`ZUV_BQE_INFO_CODE`)",
     nullptr},
    {295, "ZUV_BANQUE_INFO", Longueur, "ZUV_LIB", "50", nullptr},
    {295, "ZUV_BANQUE_LIGNE", AjouterChamp, "ZUV_LI_LIBCPLT", "VARCHAR(250) DEFAULT ''", nullptr},
    {295, "ZUV_BANQUE_LIGNE", AjouterChamp, "ZUV_LI_CPER_CODE", "INTEGER DEFAULT 0", nullptr},
    {295, "ZUV_BANQUE_LIGNE", AjouterChamp, "ZUV_LI_OPE", "VARCHAR(2) DEFAULT ''", nullptr},
    {295, "ZUV_BANQUE_LIGNE", AjouterChamp, "ZUV_LI_REGL", "VARCHAR(1) DEFAULT 'R'", nullptr},
    {295, "ZUV_BANQUE_LIGNE", AjouterChamp, "ZUV_LI_NOTE", "VARCHAR(250) DEFAULT ''", nullptr},
    {295, "ZUV_BANQUE_LIGNE", AjouterChamp, "LE_CODE", "INTEGER DEFAULT 0", nullptr},
    {295, "ZUV_BANQUE_PARAM", AjouterChamp, "ZUV_CODE_OPE", "VARCHAR(2) DEFAULT ''", nullptr},
    {295, "ZUV_BANQUE_PARAM", AjouterChamp, "ZUV_PARAM_REG_CODE", "INTEGER DEFAULT 0", nullptr},
    {295, "ZUV_BANQUE_PARAM", AjouterChamp, "ZUV_PARAM_REG_PARAM", "VARCHAR(255) DEFAULT ''", nullptr},
    {295, "ZUV_BANQUE_PARAM", AjouterChamp, "ZUV_PARAM_JNL", "VARCHAR(4) DEFAULT ''", nullptr},
    {295, "ZUV_BANQUE_VENTILE", CreerTable, nullptr,
     "`ZUV_BQE_VEN_CODE` int(11) NOT NULL AUTO_INCREMENT, `ZUV_CODE` int(11) DEFAULT NULL, `ZUV_LI_CODE` "
     "int(11) DEFAULT NULL, `ZUV_LIB` varchar(50) DEFAULT NULL, `ZUV_DATE` datetime DEFAULT NULL, "
     "`ZUV_LIBCPLT` varchar(250) DEFAULT NULL, `ZUV_RELEVE` double DEFAULT NULL, `ZUV_PIECE` varchar(8) "
     "DEFAULT NULL, `ZUV_CPT` varchar(13) DEFAULT NULL, `ZUV_NOTE` varchar(45) DEFAULT NULL, `ZUV_DEB` "
     "double DEFAULT 0, `ZUV_CRE` double DEFAULT 0, PRIMARY KEY (`ZUV_BQE_VEN_CODE`)",
     nullptr},
    {295, "ZUV_BANQUE_VENTILE", Longueur, "ZUV_LIB", "50", nullptr},
    {295, "ANALYTIQUE", AjouterChamp, "ANA_QTE", "DOUBLE DEFAULT 0", nullptr},
    {295, "ARCHIVAGE_ANALYTIQUE", CreerTable, nullptr,
     "`ARC_ANA_CODE` int(11) NOT NULL AUTO_INCREMENT, `ARC_ANA_MOIS` int(11) DEFAULT 0, `ARC_ANA_ANNEE` "
     "int(11) DEFAULT 0, `ANA_N1` varchar(20) DEFAULT '', `ANA_N2` varchar(20) DEFAULT '', `ANA_N3` "
     "varchar(20) DEFAULT '', `ARC_ANA_DEB` double DEFAULT 0, `ARC_ANA_CRE` double DEFAULT 0, `CPT_CODE` "
     "varchar(13) DEFAULT '', PRIMARY KEY (`ARC_ANA_CODE`), UNIQUE KEY `MOIS_ANNEE_123_CPT` (`ARC_ANA_MOIS`, "
     "`ARC_ANA_ANNEE`, `ANA_N1`, `ANA_N2`, `ANA_N3`, `CPT_CODE`)",
     nullptr},
    {295, "ASSOCIE", AjouterChamp, "ASS_NUM_CPT", "VARCHAR(12) DEFAULT ''", nullptr},
    {295, "ASSOCIE", AjouterChamp, "ASS_NUM_CPT_ICC", "VARCHAR(12) DEFAULT ''", nullptr},
    {295, "ASSOCIE", AjouterChamp, "ASS_PFL_ICC", "TINYINT(1) DEFAULT 0", nullptr},
    {295, "ASSOCIE", AjouterChamp, "ASS_RETENU_AUTRE", "INTEGER DEFAULT 0", nullptr},
    {295, "ASSOCIE", AjouterChamp, "ASS_RETTX_AUTRE", "DOUBLE DEFAULT 0", nullptr},
    {295, "ASSOCIE", AjouterChamp, "ASS_NUMV_FIN", "INTEGER DEFAULT 0", nullptr},
    {295, "ASSOCIE", AjouterChamp, "ASS_NATV_FIN", "VARCHAR(26) DEFAULT ''", nullptr},
    {295, "ASSOCIE", AjouterChamp, "ASS_CPLT_FIN", "VARCHAR(32) DEFAULT ''", nullptr},
    {295, "ASSOCIE", AjouterChamp, "ASS_CP_FIN", "VARCHAR(5) DEFAULT ''", nullptr},
    {295, "ASSOCIE", AjouterChamp, "ASS_BUR_FIN", "VARCHAR(26) DEFAULT ''", nullptr},
    {295, "ASSOCIE", AjouterChamp, "ASS_PAYS_FIN", "VARCHAR(3) DEFAULT ''", nullptr},
    {295, "ASSOCIE", AjouterChamp, "ASS_INFO_RSI", "INTEGER DEFAULT 0", nullptr},
    {295, "AUTRE_COMPTE_HT", CreerTable, nullptr,
     "`CPT_CODE` VARCHAR(13) NOT NULL, `ACH_CPT_CODE` VARCHAR(13) NOT NULL, `ACH_FREQUENCE` INT NULL DEFAULT "
     "0, `ACH_ORDRE` INT NULL DEFAULT 0, PRIMARY KEY (`CPT_CODE`, `ACH_CPT_CODE`), KEY `CPT_CODE` "
     "(`CPT_CODE` ASC), KEY `CptFreqCptKeyDesc` (`CPT_CODE` ASC, `ACH_FREQUENCE` DESC, `ACH_CPT_CODE` ASC), "
     "KEY `CptOrdreCptKey` (`CPT_CODE` ASC, `ACH_ORDRE` ASC, `ACH_CPT_CODE` ASC)",
     nullptr},
    {295, "AUTRE_COMPTE_HT", AjouterChamp, "ACH_ID",
     "INT(11) NOT NULL AUTO_INCREMENT, ADD UNIQUE KEY `ACH_ID_UNIQUE` (`ACH_ID`)", nullptr},
    {295, "AVANCEMENT", AjouterChamp, "AVA_TOTALISATION", "TINYINT(1) DEFAULT 0", nullptr},
    {295, "AVANCEMENT", AjouterChamp, "AVA_CPT_NON_MOUV", "TINYINT(1) DEFAULT 0", nullptr},
    {295, "AVANCEMENT", AjouterChamp, "AVA_MASQUER_ORI", "TINYINT(1) DEFAULT 0", nullptr},
    {295, "AVANCEMENT", AjouterChamp, "AVA_CPT_SUSPENS", "TINYINT(1) DEFAULT 0", nullptr},
    {295, "AVANCEMENT", AjouterChamp, "AVA_CPT_NON_MOUV_N", "TINYINT(1) DEFAULT 1", nullptr},
    {295, "AVANCEMENT", AjouterChamp, "AVA_CPT_NON_MOUV_NM1", "TINYINT(1) DEFAULT 1", nullptr},
    {295, "AVANCEMENT", AjouterChamp, "AVA_CPT_NON_MOUV_NM2", "TINYINT(1) DEFAULT 1", nullptr},
    {295, "AVANCEMENT", AjouterChamp, "AVA_COLLECTIF", "VARCHAR(20) DEFAULT ''", nullptr},
    {295, "AVANCEMENT", AjouterChamp, "AVA_COMPARER_FIN_EX", "TINYINT(1) DEFAULT 0", nullptr},
    {295, "AVANCEMENT", AjouterChamp, "AVA_EVIT_CYC_NON_MOUV", "TINYINT(1) DEFAULT 0", nullptr},
    {295, "BALANCE", AjouterChamp, "BAL_REV_NP1", "VARCHAR(1) DEFAULT 'N'", nullptr},
    {295, "BALANCE", AjouterChamp, "COL_CODE_REV_NP1", "VARCHAR(10) DEFAULT ''", nullptr},
    {295, "BALANCE", AjouterChamp, "COL_CODE_SUP_NP1", "VARCHAR(10) DEFAULT ''", nullptr},
    {295, "BANQUE", AjouterChamp, "BQE_RUM", "VARCHAR(35) DEFAULT ''", nullptr},
    {295, "BANQUE", AjouterChamp, "BQE_DATE_RUM", "DATETIME DEFAULT NULL", nullptr},
    {295, "BANQUE", AjouterChamp, "BQE_DATE_FRST", "DATETIME DEFAULT NULL", nullptr},
    {295, "BORDEREAU", AjouterChamp, "BOR_SELECT", "TINYINT(1) DEFAULT 0", nullptr},
    {295, "CERFA_TVA", AjouterChamp, "CT_GROUPE", "TINYINT(1) DEFAULT 0", nullptr},
    {295, "CERFA_TVA", AjouterChamp, "CT_DOS_REG", "VARCHAR(3) DEFAULT ''", nullptr},
    {295, "CLT_MT_FORCE_ECHEANCE", CreerTable, nullptr,
     "`MFE_CODE` int(11) NOT NULL AUTO_INCREMENT, `MFE_CPT` varchar(13) DEFAULT '', `MFE_DATE` datetime "
     "DEFAULT NULL, `MFE_MONTANT` double DEFAULT 0, `MFE_VAL` tinyint(1) DEFAULT 0, `MFE_VAL_ECR` int(11) "
     "DEFAULT 0, PRIMARY KEY (`MFE_CODE`), KEY `MFE_CPT` (`MFE_CPT`)",
     nullptr},
    {295, "commentaire_rapp", CreerTable, nullptr,
     "`CR_CODE_FCT` varchar(10) NOT NULL, `CR_DATE_REV` datetime NOT NULL, `CR_COMMENTAIRE` longtext, "
     "PRIMARY KEY (`CR_CODE_FCT`, `CR_DATE_REV`)",
     nullptr},
    {295, "COMPTE", Longueur, "CPT_REGROUP_EC", "20", nullptr},
    {295, "COMPTE", AjouterChamp, "CPT_POSTE_LIB", "VARCHAR(50) DEFAULT ''", nullptr},
    {295, "COMPTE", AjouterChamp, "CPT_POSTE_NOTE", "LONGTEXT", nullptr},
    {295, "COMPTE", AjouterChamp, "CPT_PEC_CODE", "VARCHAR(10) DEFAULT ''", nullptr},
    {295, "COMPTE", AjouterChamp, "CPT_ASSIMILE", "VARCHAR(12) DEFAULT ''", nullptr},
    {295, "COMPTE", AjouterChamp, "CPT_PT_SUSPENS", "TINYINT(1) DEFAULT 0", nullptr},
    {295, "COMPTE", AjouterChamp, "CPT_PT_REGLE", "TINYINT(1) DEFAULT 0", nullptr},
    {295, "COMPTE", AjouterChamp, "CPT_MON", "VARCHAR(1) DEFAULT ''", nullptr},
    {295, "COMPTE", AjouterChamp, "CPT_SEUIL_REL", "DOUBLE DEFAULT 0", nullptr},
    {295, "COMPTE", AjouterChamp, "CPT_NOTA_NP1", "LONGTEXT", nullptr},
    {295, "COMPTE", AjouterChamp, "CPT_CALCUL_NP1", "LONGTEXT", nullptr},
    {295, "COMPTE", AjouterChamp, "CPT_PT_SUSPENS_NP1", "TINYINT(1) DEFAULT 0", nullptr},
    {295, "COMPTE", AjouterChamp, "CPT_PT_REGLE_NP1", "TINYINT(1) DEFAULT 0", nullptr},
    {295, "COMPTE", AjouterChamp, "CPT_NOTE_IMPGL", "TINYINT(1) DEFAULT 0", nullptr},
    {295, "COMPTE", AjouterChamp, "CPT_PERM", "TINYINT(1) DEFAULT 0", nullptr},
    {295, "COMPTE", AjouterChamp, "CPT_PERM_NP1", "TINYINT(1) DEFAULT 0", nullptr},
    {295, "COMPTE", AjouterChamp, "CPT_NOTE_LET", "TINYINT(1) DEFAULT 0", nullptr},
    {295, "COMPTE", AjouterChamp, "CPT_ANA", "VARCHAR(1) DEFAULT 'N'", nullptr},
    {295, "COMPTE_RECIPROQUE", CreerTable, nullptr,
     "`CR_CODE` int(11) NOT NULL AUTO_INCREMENT, `CR_LOT` int(11) NOT NULL, `CR_DOS` varchar(10) DEFAULT '', "
     "`CR_CPT` varchar(13) DEFAULT '', `CR_DOS_PARA` varchar(10) DEFAULT '', `CR_CPT_PARA` varchar(13) "
     "DEFAULT '', `CR_RUPT` tinyint(1) NOT NULL DEFAULT 0, `CR_COMMENTAIRE` longtext, PRIMARY KEY (`CR_LOT`, "
     "`CR_CODE`), KEY `CptPara` (`CR_DOS_PARA`, `CR_CPT_PARA`), KEY `Compte` (`CR_CPT`), KEY `Comparaison` "
     "(`CR_DOS`, `CR_CPT`, `CR_DOS_PARA`, `CR_CPT_PARA`)",
     nullptr},
    {295, "CORRESP_MODELES_CYCLES", CreerTable, nullptr,
     "`CYC_CODE` varchar(1) NOT NULL, `DAA_ID_MODELE` int(11) NOT NULL, `NOM_ORIGINE` varchar(255) NOT NULL, "
     "`DAA_ID_DOCUMENT` int(11) DEFAULT -1, PRIMARY KEY (`CYC_CODE`, `DAA_ID_MODELE`, `NOM_ORIGINE`)",
     nullptr},
    {295, "DESTINATAIRE_NOTE", AjouterChamp, "DN_NP1", "LONGTEXT", nullptr},
    {295, "DETAIL_CR_POINTAGE", CreerTable, nullptr,
     "`DET_CODE` int(11) NOT NULL AUTO_INCREMENT, `CR_CODE` int(11) DEFAULT 0, `LE_POINT` int(11) DEFAULT 0, "
     "`LE_PARA_POINT` int(11) DEFAULT 0, `HLE_PARA_POINT` int(11) DEFAULT 0, PRIMARY KEY (`DET_CODE`), KEY "
     "`ECR_PARA` (`LE_PARA_POINT`, `HLE_PARA_POINT`), KEY `ECR` (`LE_POINT`)",
     nullptr},
    {295, "DIVIDENDE", AjouterChamp, "DIV_PRVT_SOCIAUX", "DOUBLE DEFAULT 15.5", nullptr},
    {295, "DIVIDENDE", AjouterChamp, "DIV_COMMENTAIRE", "LONGTEXT", nullptr},
    {295, "DIVIDENDE", AjouterChamp, "DIV_2561", "DATETIME DEFAULT NULL", nullptr},
    {295, "DIVIDENDE", AjouterChamp, "DIV_PAIEMENT_ICC", "DATETIME DEFAULT NULL", nullptr},
    {295, "DIVIDENDE", AjouterChamp, "DIV_ASSIETTE_IS", "DOUBLE DEFAULT 0", nullptr},
    {295, "DIVIDENDE", AjouterChamp, "DIV_NONCOMPRIS_IS", "DOUBLE DEFAULT 0", nullptr},
    {295, "DIVIDENDE", AjouterChamp, "DIV_IS_DU", "DOUBLE DEFAULT 0", nullptr},
    {295, "DIVIDENDE", AjouterChamp, "DIV_COMPRIS_IS", "DOUBLE DEFAULT 0", nullptr},
    {295, "DOCUMENT_COMPTE", CreerTable, nullptr,
     "`DCPT_CODE` int(11) NOT NULL AUTO_INCREMENT, `CPT_CODE` varchar(13) NOT NULL, `DAA_ID` int(11) DEFAULT "
     "0, `ARBOGED_CH` varchar(255) DEFAULT '', `DCPT_LIB` varchar(40) DEFAULT '', `DCPT_DATE` datetime "
     "DEFAULT NULL, `DOC_INCLUS_DA` tinyint(1) DEFAULT 0, PRIMARY KEY (`DCPT_CODE`), KEY `LibKey` "
     "(`DCPT_LIB`)",
     nullptr},
    {295, "DOCUMENT_CYCLE", CreerTable, nullptr,
     "`DOC_CODE` int(11) NOT NULL AUTO_INCREMENT, `DOC_CHEMIN` varchar(255) DEFAULT '', `CYC_CODE` "
     "varchar(1) DEFAULT ' ', `DAA_ID` int(11) DEFAULT 0, `ARBOGED_CH` varchar(255) DEFAULT '', "
     "`DOC_MODELE_GED` tinyint(1) DEFAULT 0, `DOC_INCLUS_DA` tinyint(1) DEFAULT 0, PRIMARY KEY (`DOC_CODE`)",
     nullptr},
    {295, "DUS_TVA", AjouterChamp, "DUT_DATE_TAUX", "DATETIME DEFAULT NULL", nullptr},
    {295, "ECRITURE", AjouterChamp, "ECR_COL_VAL", "VARCHAR(10) DEFAULT ''", nullptr},
    {295, "ECRITURE", AjouterChamp, "ECR_DATE_SAI", "DATE DEFAULT NULL", nullptr},
    {295, "ECRITURE", AjouterChamp, "ECR_COL_SAI", "VARCHAR(10) DEFAULT ''", nullptr},
    {295, "ECRITURE", AjouterChamp, "ECR_NUM_FEC", "INT DEFAULT 0", nullptr},
    {295, "ECRITURE", AjouterChamp, "ECR_URL", "VARCHAR(255) DEFAULT ''", nullptr},
    {295, "ECRITURE", AjouterChamp, "ECR_NOTE", "LONGTEXT", nullptr},
    {295, "ECRITURE", AjouterChamp, "ECR_STATUT", "INT DEFAULT 0", nullptr},
    {295, "ECRITURE", AjouterChamp, "ECR_VERIF_PANIERE", "VARCHAR(1) DEFAULT ''", nullptr},
    {295, "ECRITURE", AjouterChamp, "ECR_ENCOURS", "VARCHAR(10) DEFAULT ''", nullptr},
    {295, "ECRITURE", AjouterChamp, "ECR_DATE_VALEUR_TESSALD", "DATETIME DEFAULT 0",
     "UPDATE ECRITURE SET ECR_DATE_VALEUR_TESSALD = 0 WHERE (ECR_DATE_VALEUR_TESSALD IS NULL)"},
    {295, "ENC_TVA", AjouterChamp, "ENC_DATE_TAUX", "DATETIME DEFAULT NULL", nullptr},
    {295, "EXTRA_COMPTABLE", AjouterChamp, "EC_ID",
     "INT(11) NOT NULL AUTO_INCREMENT, ADD UNIQUE KEY `EC_ID_UNIQUE` (`EC_ID`)", nullptr},
    {295, "FONCTION", CreerTable, nullptr,
     "`FONC_CODE` varchar(4) default '' NOT NULL, `FONC_LIB` varchar(50) default '' NOT NULL, PRIMARY KEY "
     "(`FONC_CODE`)",
     nullptr},
    {295, "HISTO_ANALYTIQUE", AjouterChamp, "HANA_QTE", "DOUBLE DEFAULT 0", nullptr},
    {295, "HISTO_ECRITURE", AjouterChamp, "HE_DATE_VAL", "DATE DEFAULT NULL", nullptr},
    {295, "HISTO_ECRITURE", AjouterChamp, "HE_COL_VAL", "VARCHAR(10) DEFAULT ''", nullptr},
    {295, "HISTO_ECRITURE", AjouterChamp, "HE_DATE_SAI", "DATE DEFAULT NULL", nullptr},
    {295, "HISTO_ECRITURE", AjouterChamp, "HE_COL_SAI", "VARCHAR(10) DEFAULT ''", nullptr},
    {295, "HISTO_ECRITURE", AjouterChamp, "HE_URL", "VARCHAR(255) DEFAULT ''", nullptr},
    {295, "HISTO_ECRITURE", AjouterChamp, "HE_NOTE", "LONGTEXT", nullptr},
    {295, "HISTO_ECRITURE", AjouterChamp, "HE_EXT", "TINYINT(1) DEFAULT 0", nullptr},
    {295, "HISTO_ECRITURE", AjouterChamp, "HE_NUM_FEC", "INT DEFAULT 0", nullptr},
    {295, "HISTO_ECRITURE", AjouterChamp, "HE_STATUT", "INT DEFAULT 0", nullptr},
    {295, "HISTO_ECRITURE", AjouterChamp, "HE_VERIF_PANIERE", "VARCHAR(1) DEFAULT ''", nullptr},
    {295, "HISTO_LIGNE_ECRITURE", Longueur, "HLE_LIB", "50", nullptr},
    {295, "HISTO_LIGNE_ECRITURE", AjouterChamp, "UN_CODE", "VARCHAR(5) DEFAULT ''", nullptr},
    {295, "HISTO_LIGNE_ECRITURE", AjouterChamp, "HLE_TAUX", "DOUBLE DEFAULT 1", nullptr},
    {295, "HISTO_LIGNE_ECRITURE", AjouterChamp, "HLE_URL", "VARCHAR(255) DEFAULT ''", nullptr},
    {295, "HISTO_LIGNE_ECRITURE", AjouterChamp, "HLE_NOTE", "LONGTEXT", nullptr},
    {295, "HISTO_LIGNE_ECRITURE", AjouterChamp, "HLE_REGL", "VARCHAR(1) DEFAULT ''", nullptr},
    {295, "HISTO_LIGNE_ECRITURE", AjouterChamp, "HLE_DATE_TVA", "DATETIME DEFAULT NULL", nullptr},
    {295, "INFOS_FENETRE", AjouterChamp, "IF_INFO_SUPP", "LONGTEXT", nullptr},
    {295, "INTERFACE", CreerTable, nullptr,
     "`INT_CODE` varchar(32) NOT NULL, `INT_LIB` varchar(128) DEFAULT 'Interface', `INT_CPT_C_DEB` "
     "varchar(13) DEFAULT '', `INT_CPT_C_FIN` varchar(13) DEFAULT '', `INT_CPT_F_DEB` varchar(13) DEFAULT "
     "'', `INT_CPT_F_FIN` varchar(13) DEFAULT '', `INT_RADICAL` tinyint(1) NOT NULL DEFAULT 0, "
     "`INT_TYPE_SEP` varchar(1) DEFAULT 'X', `INT_FORMAT_WIN` tinyint(1) NOT NULL DEFAULT 0, "
     "`INT_RAZ_FICHIERS` tinyint(1) NOT NULL DEFAULT 0, `INT_CENT` tinyint(1) NOT NULL DEFAULT 0, `IB_CODE` "
     "int(11) DEFAULT 0, `IE_CODE` int(11) DEFAULT 0, `INT_SUPPR_ZERO` tinyint(1) NOT NULL DEFAULT 0, "
     "`INT_COMMENTAIRE` longtext, PRIMARY KEY (`INT_CODE`), KEY `INT_CODE` (`INT_CODE`), KEY `IE_CODE` "
     "(`IE_CODE`), KEY `IB_CODE` (`IB_CODE`)",
     nullptr},
    {295, "INTERFACE_BALANCE", CreerTable, nullptr,
     "`IB_CODE` int(11) NOT NULL AUTO_INCREMENT, `IB_CPT_POS` int(11) DEFAULT 0, `IB_CPT_LG` int(11) DEFAULT "
     "0, `IB_INT_POS` int(11) DEFAULT 0, `IB_INT_LG` int(11) DEFAULT 0, `IB_DEB_N_POS` int(11) DEFAULT 0, "
     "`IB_DEB_N_LG` int(11) DEFAULT 0, `IB_CRE_N_POS` int(11) DEFAULT 0, `IB_CRE_N_LG` int(11) DEFAULT 0, "
     "`IB_DC_N_POS` int(11) DEFAULT 0, `IB_DC_N_LG` int(11) DEFAULT 0, `IB_DC_N_VAL` varchar(8) DEFAULT '', "
     "`IB_DEB_NM1_POS` int(11) DEFAULT 0, `IB_DEB_NM1_LG` int(11) DEFAULT 0, `IB_CRE_NM1_POS` int(11) "
     "DEFAULT 0, `IB_CRE_NM1_LG` int(11) DEFAULT 0, `IB_DC_NM1_POS` int(11) DEFAULT 0, `IB_DC_NM1_LG` "
     "int(11) DEFAULT 0, `IB_DC_NM1_VAL` varchar(8) DEFAULT '', `IB_DEB_NM2_POS` int(11) DEFAULT 0, "
     "`IB_DEB_NM2_LG` int(11) DEFAULT 0, `IB_CRE_NM2_POS` int(11) DEFAULT 0, `IB_CRE_NM2_LG` int(11) DEFAULT "
     "0, `IB_DC_NM2_POS` int(11) DEFAULT 0, `IB_DC_NM2_LG` int(11) DEFAULT 0, `IB_DC_NM2_VAL` varchar(8) "
     "DEFAULT '', `IB_DEB_NP1_POS` int(11) DEFAULT 0, `IB_DEB_NP1_LG` int(11) DEFAULT 0, `IB_CRE_NP1_POS` "
     "int(11) DEFAULT 0, `IB_CRE_NP1_LG` int(11) DEFAULT 0, `IB_DC_NP1_POS` int(11) DEFAULT 0, "
     "`IB_DC_NP1_LG` int(11) DEFAULT 0, `IB_DC_NP1_VAL` varchar(8) DEFAULT '', `IB_ENTETE` int(11) DEFAULT "
     "0, `IB_CAR_IGNORE` varchar(5) DEFAULT '', `IB_DATE_IMPORT` datetime DEFAULT NULL, `IB_SEP_TXT` "
     "varchar(1) DEFAULT ' ', PRIMARY KEY (`IB_CODE`), KEY `PI_CODE` (`IB_CODE`)",
     nullptr},
    {295, "JOURNAL", AjouterChamp, "JNL_EXT", "TINYINT(1) DEFAULT 0", nullptr},
    {295, "JOURNAL", AjouterChamp, "JNL_MASQ_PIECE", "VARCHAR(128) DEFAULT ''", nullptr},
    {295, "JOURNAL", AjouterChamp, "JNL_MSQ_DATE", "VARCHAR(20) DEFAULT ''", nullptr},
    {295, "JOURNAL", AjouterChamp, "JNL_RUPT_JOUR", "TINYINT(1) DEFAULT 1", nullptr},
    {295, "LETTRE", AjouterChamp, "LET_TXT_MAIL", "LONGTEXT", nullptr},
    {295, "libelle_abrege", CreerTable, nullptr,
     "`LIB_ABR_CODE` INT NOT NULL AUTO_INCREMENT, `LIB_ABR_0` VARCHAR(10) NULL, `LIB_ABR_1` VARCHAR(10) "
     "NULL, `LIB_ABR_2` VARCHAR(10) NULL, `LIB_ABR_3` VARCHAR(10) NULL, `LIB_ABR_4` VARCHAR(10) NULL, "
     "`LIB_ABR_5` VARCHAR(10) NULL, `LIB_ABR_6` VARCHAR(10) NULL, `LIB_ABR_7` VARCHAR(10) NULL, `LIB_ABR_8` "
     "VARCHAR(10) NULL, `LIB_ABR_9` VARCHAR(10) NULL, PRIMARY KEY (`LIB_ABR_CODE`)",
     nullptr},
    {295, "LIGNE_BORDEREAU", AjouterChamp, "LB_LE_CODE", "LONGTEXT", nullptr},
    {295, "LIGNE_DIVIDENDE", CreerTable, nullptr,
     "`LD_CODE` int(11) NOT NULL AUTO_INCREMENT, `DIV_CODE` int(11) DEFAULT 0, `ASS_CODE` int(11) DEFAULT 0, "
     "`LD_MT_SAISI` double DEFAULT 0, `LD_MT_RSI` double DEFAULT 0, `LD_PRLV_CPT_COURANT` double DEFAULT 0, "
     "`LD_MT_ZERO` tinyint(1) DEFAULT 0, `LD_MT_ICC_SAISI` double DEFAULT 0, `LD_MT_ICC` double DEFAULT 0, "
     "`LD_ICC_ZERO` tinyint(1) DEFAULT 0, `LD_NBPART` double DEFAULT 0, `LD_MT_RSI_SAISI` double DEFAULT 0, "
     "`LD_RSI_ZERO` tinyint(1) DEFAULT 0, `ASS_INFO_RSI` int(11) DEFAULT 0, `LD_ERR_CALC_RSI` tinyint(1) "
     "DEFAULT 0, PRIMARY KEY (`LD_CODE`)",
     nullptr},
    {295, "LIGNE_ECRITURE", SiChampExiste, "LE_DATE_TVA", nullptr,
     "UPDATE LIGNE_ECRITURE SET LE_DATE_TVA = 0 WHERE (LE_DATE_TVA IS NULL)"},
    {295, "LIGNE_ECRITURE", AjouterChamp, "LE_VAL_ECR", "INT(11) NULL DEFAULT 0",
     "UPDATE LIGNE_ECRITURE SET LE_VAL_ECR = LE_VAL WHERE (LE_VAL IS NOT NULL)"},
    {295, "LIGNE_ECRITURE", Longueur, "LE_LIB", "50", nullptr},
    {295, "LIGNE_ECRITURE", AjouterChamp, "UN_CODE", "VARCHAR(5)", nullptr},
    {295, "LIGNE_ECRITURE", AjouterChamp, "LE_URL", "VARCHAR(255) DEFAULT ''", nullptr},
    {295, "LIGNE_ECRITURE", AjouterChamp, "LE_NOTE", "LONGTEXT", nullptr},
    {295, "LIGNE_ECRITURE", AjouterChamp, "LE_TAUX", "DOUBLE DEFAULT 1", nullptr},
    {295, "LIGNE_TVA_ENCAISSEMENT", AjouterChamp, "LTE_DATE_TAUX", "DATETIME DEFAULT NULL", nullptr},
    {295, "LISTE_SOCIETE_MEMBRE", AjouterChamp, "LSM_CA_2058RG", "DOUBLE DEFAULT 0", nullptr},
    {295, "LISTE_SOCIETE_MEMBRE", AjouterChamp, "TMP_LSM_SOC_INTER_2029B", "TINYINT(1) DEFAULT 0", nullptr},
    {295, "LISTE_SOCIETE_MEMBRE", AjouterChamp, "TMP_LSM_SOC_INTER_2029BBIS", "TINYINT(1) DEFAULT 0",
     nullptr},
    {295, "LISTE_SOCIETE_MEMBRE", AjouterChamp, "LSM_CESSEE_MEMBRE_NP1", "TINYINT(1) DEFAULT 0", nullptr},
    {295, "LISTE_SOCIETE_MEMBRE", AjouterChamp, "LSM_PREM_EX_NP1", "TINYINT(1) DEFAULT 0", nullptr},
    {295, "LISTE_SOCIETE_MEMBRE", AjouterChamp, "LSM_TX_DET_DIR_2029BBIS", "DOUBLE DEFAULT 0", nullptr},
    {295, "LISTE_SOCIETE_MEMBRE", AjouterChamp, "LSM_TX_DET_IND_2029BBIS", "DOUBLE DEFAULT 0", nullptr},
    {295, "LISTE_SOCIETE_MEMBRE", AjouterChamp, "LSM_DATE_SORTIE_2058IFA", "DATETIME DEFAULT NULL", nullptr},
    {295, "LISTE_SOCIETE_MEMBRE", AjouterChamp, "LSM_COL1_2902", "DOUBLE DEFAULT 0", nullptr},
    {295, "LISTE_SOCIETE_MEMBRE", AjouterChamp, "LSM_COL2_2902", "DOUBLE DEFAULT 0", nullptr},
    {295, "LISTE_SOCIETE_MEMBRE", AjouterChamp, "LSM_COL3_2902", "DOUBLE DEFAULT 0", nullptr},
    {295, "LISTE_SOCIETE_MEMBRE", AjouterChamp, "LSM_COL4_2902", "DOUBLE DEFAULT 0", nullptr},
    {295, "LISTE_SOCIETE_MEMBRE", AjouterChamp, "LSM_COL5_2902", "DOUBLE DEFAULT 0", nullptr},
    {295, "LISTE_SOCIETE_MEMBRE", AjouterChamp, "LSM_CREDIT_IMPOT_COMPET_EMPLOI", "DOUBLE DEFAULT 0",
     nullptr},
    {295, "LISTE_SOCIETE_MEMBRE", AjouterChamp, "LSM_2029B_INFOS_SOC", "INT DEFAULT 0", nullptr},
    {295, "LISTE_SOCIETE_MEMBRE", AjouterChamp, "LSM_2029BBIS_INFOS_SOC", "INT DEFAULT 0", nullptr},
    {295, "LISTE_SOCIETE_MEMBRE", AjouterChamp, "LSM_IMP_ETR_2029BBIS", "DOUBLE DEFAULT 0", nullptr},
    {295, "LISTE_SOCIETE_MEMBRE", AjouterChamp, "LSM_RAZ_2257", "TINYINT(1) DEFAULT 0", nullptr},
    {295, "LISTE_SOCIETE_MEMBRE", AjouterChamp, "LSM_RAZ_2258", "TINYINT(1) DEFAULT 0", nullptr},
    {295, "LOCAUX", CreerTable, nullptr,
     "`LOC_INVARIANT` varchar(70) NOT NULL, `LOC_REFERENCE` varchar(70) DEFAULT '', `LOC_OCCUPATION` "
     "varchar(1) DEFAULT ' ', `LOC_PARKING` tinyint(1) DEFAULT 0, `LOC_SOUSSOL` tinyint(1) DEFAULT 0, "
     "`LOC_ADR1` varchar(35) DEFAULT '', `LOC_ADR2` varchar(35) DEFAULT '', `LOC_DESCR_LOT` longtext, "
     "`LOC_SIREN` varchar(9) DEFAULT '', `LOC_NOM_DENOM` varchar(35) DEFAULT '', `LOC_PRENOM_SUITE` "
     "varchar(35) DEFAULT '', `LOC_TITRE_FJ` varchar(35) DEFAULT '', `LOC_TRF_EDI` tinyint(1) DEFAULT 0, "
     "`LOC_MODE_OCCUP` varchar(80) DEFAULT '', `LOC_MONTANT_LOYER` double DEFAULT 0, `LOC_DATE_FIN_OCCUP` "
     "datetime DEFAULT NULL, `OCFI_ROF` varchar(13) DEFAULT '', `OCFI_ACTIVITE` varchar(30) DEFAULT '', "
     "`OCFI_ADR_NUMVOIE` varchar(35) DEFAULT '', `OCFI_ADR_COMPL` varchar(35) DEFAULT '', `OCFI_ADR_CP` "
     "varchar(17) DEFAULT '', `OCFI_ADR_VILLE` varchar(35) DEFAULT '', `LOC_SURF_PRINC` double DEFAULT 0, "
     "`LOC_SURF_SEC_COUV` double DEFAULT 0, `LOC_SURF_SEC_NON_COUV` double DEFAULT 0, `LOC_SURF_PARK_COUV` "
     "double DEFAULT 0, `LOC_SURF_PARK_NON_COUV` double DEFAULT 0, `LOC_CATEG_REVISE` varchar(4) DEFAULT '', "
     "`LOC_CADASTRAL_DEPART` varchar(4) DEFAULT '', `LOC_CADASTRAL_COMMUNE` varchar(3) DEFAULT '', "
     "`LOC_CADASTRAL_PREFIXE_SEC` varchar(3) DEFAULT '', `LOC_CADASTRAL_SEC` varchar(2) DEFAULT '', "
     "`LOC_CADASTRAL_NUM_PLAN` varchar(4) DEFAULT '', PRIMARY KEY (`LOC_INVARIANT`)",
     nullptr},
    {295, "note_controle_bal", CreerTable, nullptr,
     "`NCB_CODE` varchar(32) NOT NULL, `NCB_NOTE` longtext, `NCB_VISA` tinyint(1) DEFAULT 0, PRIMARY KEY "
     "(`NCB_CODE`)",
     nullptr},
    {295, "NOTES_CYCLE", CreerTable, nullptr,
     "`CYC_CODE` varchar(1) NOT NULL, `NOTE_CYCLE_N` longtext, `NOTE_CYCLE_N1` longtext, `NOTE_CYCLE_N2` "
     "longtext, `NOTE_CYCLE_N3` longtext, `NOTE_CYCLE_N4` longtext, `NOTE_CYCLE_N5` longtext, "
     "`NOTE_CYCLE_N6` longtext, `NOTE_CYCLE_N7` longtext, `NOTE_CYCLE_N8` longtext, `NOTE_CYCLE_N9` "
     "longtext, `NOTE_CYCLE_NP1` longtext, PRIMARY KEY (`CYC_CODE`)",
     nullptr},
    {295, "PARAM_EDITION_DA", CreerTable, nullptr,
     "`PED_CODE` int(11) NOT NULL AUTO_INCREMENT, `CYC_CODE` varchar(1) DEFAULT ' ', `PED_NOM` varchar(128) "
     "DEFAULT '', `PED_OPTIONS` varchar(255) DEFAULT '', `PED_ORDRE` int(11) DEFAULT -1, `PED_INCLUS` "
     "tinyint(1) DEFAULT 0, PRIMARY KEY (`PED_CODE`), KEY `CYC_CODE_PED_NOM` (`CYC_CODE`, `PED_NOM`)",
     nullptr},
    {295, "PARAM_FEUILLE_SAISIE", CreerTable, nullptr,
     "`PFS_CODE` int(11) NOT NULL AUTO_INCREMENT, `PFS_ORDRE` int(11) DEFAULT 0, `CPT_CODE` varchar(13) "
     "DEFAULT '', `PFS_TITRE` varchar(30) DEFAULT '', `PFS_TYPE` tinyint(1) DEFAULT 0, PRIMARY KEY "
     "(`PFS_CODE`), KEY `PfsOrdreKey` (`PFS_ORDRE`), KEY `CptCodeKey` (`CPT_CODE`)",
     nullptr},
    {295, "param_import", CreerTable, nullptr,
     "`PIM_ID` int(11) NOT NULL AUTO_INCREMENT, `PIM_CLE` varchar(30) default '', `PIM_VALEUR` varchar(30) "
     "default '', `PIM_DATE_IMPORT` datetime default NULL, `LIM_CODE_IHM` int(11), PRIMARY KEY (`PIM_ID`)",
     nullptr},
    {295, "PARAMETRE", AjouterChamp, "PAR_REL_ADR", "TINYINT(1) DEFAULT 0", nullptr},
    {295, "PARAMETRE", AjouterChamp, "PAR_CHOIX_SAISIE", "INTEGER DEFAULT NULL", nullptr},
    {295, "PARAMETRE", Toujours, nullptr, nullptr,
     "UPDATE PARAMETRE SET PAR_CHOIX_SAISIE = 1 WHERE (PAR_CHOIX_SAISIE IS NULL)"},
    {295, "PARAMETRE", AjouterChamp, "PAR_REGROUP_WEB", "TINYINT(1) DEFAULT 0", nullptr},
    {295, "PARAMETRE", AjouterChamp, "PAR_GESTION_MULTI_HT", "TINYINT(1) DEFAULT 1", nullptr},
    {295, "PARAMETRE", AjouterChamp, "PAR_JNX_BLOQ", "LONGTEXT", nullptr},
    {295, "PARAMETRE", AjouterChamp, "PAR_ASSOCIE_YAV", "TINYINT(1) DEFAULT 0", nullptr},
    {295, "PARAMETRE", AjouterChamp, "PAR_SEUIL_LET", "DOUBLE DEFAULT 0", nullptr},
    {295, "PARAMETRE", AjouterChamp, "PAR_FP_TEXTE", "LONGTEXT", nullptr},
    {295, "PARAMETRE", AjouterChamp, "PAR_MULTI_DEVISE", "TINYINT(1) DEFAULT 0", nullptr},
    {295, "PARAMETRE", AjouterChamp, "PAR_AFF_TAB_BORD", "VARCHAR(1) DEFAULT 'C'", nullptr},
    {295, "PARAMETRE", AjouterChamp, "PAR_ACT_FAMILLE_OGA", "VARCHAR(6) DEFAULT ''", nullptr},
    {295, "PARAMETRE", AjouterChamp, "PAR_ACT_LIBRE_OGA", "VARCHAR(70) DEFAULT ''", nullptr},
    {295, "PARAMETRE", AjouterChamp, "PAR_ORI_AFF", "LONGTEXT", nullptr},
    {295, "PARAMETRE", AjouterChamp, "PAR_MULTI_DEVISE_DIV", "TINYINT(1) DEFAULT 0", nullptr},
    {295, "PARAMETRE", AjouterChamp, "PAR_GROUPE_TVA", "TINYINT(1) DEFAULT 0", nullptr},
    {295, "PARAMETRE", AjouterChamp, "PAR_DOS_PAIE", "VARCHAR(10) DEFAULT ''", nullptr},
    {295, "PARAMETRE", AjouterChamp, "PAR_CABDOS", "VARCHAR(41) DEFAULT ''", nullptr},
    {295, "PARAMETRE", AjouterChamp, "PAR_ANA_LIB_N1", "VARCHAR(20) DEFAULT 'Niveau 1'", nullptr},
    {295, "PARAMETRE", AjouterChamp, "PAR_ANA_LIB_N2", "VARCHAR(20) DEFAULT 'Niveau 2'", nullptr},
    {295, "PARAMETRE", AjouterChamp, "PAR_ANA_LIB_N3", "VARCHAR(20) DEFAULT 'Niveau 3'", nullptr},
    {295, "PARAMETRE", AjouterChamp, "PAR_CLT_LIB", "VARCHAR(100) DEFAULT ''", nullptr},
    {295, "PARAMETRE", AjouterChamp, "PAR_MASQUE_RUM", "VARCHAR(255) DEFAULT ''", nullptr},
    {295, "PARAMETRE", AjouterChamp, "PAR_TAILLE_PIED", "INT DEFAULT 0", nullptr},
    {295, "PARAMETRE", AjouterChamp, "PAR_RAN_DUP_NOTES", "TINYINT(1) DEFAULT 0", nullptr},
    {295, "PARAMETRE", AjouterChamp, "PAR_ENVOI_EMAIL_CLI", "TINYINT(1) DEFAULT 0", nullptr},
    {295, "PARAMETRE", AjouterChamp, "PAR_MAIL_ZUV_BANQUE", "TINYINT(1) DEFAULT 1", nullptr},
    {295, "PARAMETRE", AjouterChamp, "PAR_DA_FM_SDPBG", "TINYINT(1) DEFAULT 0", nullptr},
    {295, "PARAMETRE", AjouterChamp, "PAR_DA_FM_DCF", "TINYINT(1) DEFAULT 0", nullptr},
    {295, "PARAMETRE", AjouterChamp, "PAR_DA_FM_CG", "TINYINT(1) DEFAULT 0", nullptr},
    {295, "PARAMETRE", AjouterChamp, "PAR_DA_FM_ARCH", "TINYINT(1) DEFAULT 0", nullptr},
    {295, "PARAMETRE", AjouterChamp, "PAR_DA_NC_NC", "TINYINT(1) DEFAULT 0", nullptr},
    {295, "PARAMETRE", AjouterChamp, "PAR_TRF_JNL", "LONGTEXT", nullptr},
    {295, "PARAMETRE", AjouterChamp, "PAR_INIT_ECR_SIMU", "TINYINT(1) DEFAULT 0", nullptr},
    {295, "PARAMETRE", AjouterChamp, "PAR_FOUR_LIB", "VARCHAR(100) DEFAULT ''", nullptr},
    {295, "PARAMETRE", AjouterChamp, "PAR_PASEXPRIM_EURO", "TINYINT(1) DEFAULT 0", nullptr},
    {295, "PARAMETRE", AjouterChamp, "PAR_ZUV_BANQUE_LET", "TINYINT(1) DEFAULT 0", nullptr},
    {295, "PARAMETRE", AjouterChamp, "PAR_URL_PIECE", "TINYINT(1) DEFAULT 0", nullptr},
    {295, "PARAMETRE", AjouterChamp, "PAR_DESACTIVE_OCR", "TINYINT(1) DEFAULT 0", nullptr},
    {295, "PARAMETRE", AjouterChamp, "PAR_CPT_VALIDATION", "VARCHAR(13) DEFAULT ''", nullptr},
    {295, "PARAMETRE", AjouterChamp, "PAR_AFF_DATE_EDITION", "VARCHAR(1) DEFAULT 'C'", nullptr},
    {295, "PARAMETRE", AjouterChamp, "PAR_HISTO_WEB", "INTEGER DEFAULT -1", nullptr},
    {295, "PARAMETRE", AjouterChamp, "PAR_SITU_TVA", "VARCHAR(1) DEFAULT ''", nullptr},
    {295, "PARAMETRE", AjouterChamp, "PAR_COEF_DEDUC", "DOUBLE DEFAULT 0", nullptr},
    {295, "PARAMETRE", AjouterChamp, "PAR_IMPORT_XUM", "VARCHAR(17) DEFAULT ''", nullptr},
    {295, "PARAMETRE", AjouterChamp, "PAR_MODE_PUBLICATION_TESSALD", "INTEGER DEFAULT 0",
     "UPDATE PARAMETRE SET PAR_MODE_PUBLICATION_TESSALD = 0 WHERE (PAR_MODE_PUBLICATION_TESSALD IS NULL)"},
    {295, "PARAMETRE", AjouterChamp, "PAR_DATE_VALEUR_TESSALD", "DATETIME DEFAULT 0",
     "UPDATE PARAMETRE SET PAR_DATE_VALEUR_TESSALD = 0 WHERE (PAR_DATE_VALEUR_TESSALD IS NULL)"},
    {295, "PARAMETRE", AjouterChamp, "PAR_RAN_SUPP_LIEN_DA", "TINYINT(1) DEFAULT 0", nullptr},
    {295, "PARAMETRE", ParQuorel, "PAR_QUOREL", "TINYINT(1) DEFAULT 0", nullptr},
    {295, "RECO_TIERS", CreerTable, nullptr,
     "`RECO_CODE` int(11) NOT NULL AUTO_INCREMENT, `RECO_TYPE` varchar(10) DEFAULT '', `RECO_TAUX` double "
     "DEFAULT 0, `RECO_LEFT` double DEFAULT 0, `RECO_RIGHT` double DEFAULT 0, `RECO_TOP` double DEFAULT 0, "
     "`RECO_BOTTOM` double DEFAULT 0, `TIER_CODE` int(11) DEFAULT 0, PRIMARY KEY (`RECO_CODE`)",
     nullptr},
    {295, "REGROUPEMENT", CreerTable, nullptr,
     "`REG_CODE` varchar(20) NOT NULL, `REG_LIBELLE` varchar(50) DEFAULT NULL, PRIMARY KEY (`REG_CODE`)",
     nullptr},
    {295, "REGUL_TVA", AjouterChamp, "RGT_DATE_TAUX", "DATETIME DEFAULT NULL", nullptr},
    {295, "RELEVE_BQ", AjouterChamp, "DAA_ID", "INT DEFAULT -1", nullptr},
    {295, "RELEVE_BQ", AjouterChamp, "DOC_INCLUS_DA", "TINYINT(1) DEFAULT 0", nullptr},
    {295, "ROF", CreerTable, nullptr,
     "`ROF_TYP` varchar(13) NOT NULL, `ROF_VALEUR` varchar(13) DEFAULT '', PRIMARY KEY (`ROF_TYP`)", nullptr},
    {295, "SAISIE_HT", AjouterChamp, "SH_DATE_TAUX", "DATETIME DEFAULT NULL", nullptr},
    {295, "SAISIE_HT", AjouterChamp, "SH_TAUX", "DOUBLE DEFAULT 0", nullptr},
    {295, "SAISIE_HT", AjouterChamp, "SH_REF_REPART", "VARCHAR(4) DEFAULT ''", nullptr},
    {295, "SECTION_ANA_REV", CreerTable, nullptr,
     "`SECR_CODE` int(11) NOT NULL AUTO_INCREMENT, `SECR_N1` varchar(20) DEFAULT '', `SECR_N2` varchar(20) "
     "DEFAULT '', `SECR_N3` varchar(20) DEFAULT '', `SECR_COLL` varchar(10) DEFAULT '', `SECR_SUPERV` "
     "varchar(10) DEFAULT '', PRIMARY KEY (`SECR_CODE`), KEY `N1_N2_N3` (`SECR_N1`, `SECR_N2`, `SECR_N3`)",
     nullptr},
    {295, "SEMAPHORE", CreerTable, nullptr,
     "`SE_CODE` varchar(30) NOT NULL, `SE_VAL` varchar(10) DEFAULT '', PRIMARY KEY (`SE_CODE`)", nullptr},
    {295, "TIERS", AjouterChamp, "TIER_PROFESSION", "VARCHAR(48) DEFAULT ''", nullptr},
    {295, "TIERS", AjouterChamp, "TIER_ZONE_OCR", "VARCHAR(50) DEFAULT ''", nullptr},
    {295, "TIERS", AjouterChamp, "TIER_TITRE", "VARCHAR(30) DEFAULT ''", nullptr},
    {295, "TVA", AjouterChamp, "TVA_ID",
     "INT(11) NOT NULL AUTO_INCREMENT, ADD UNIQUE KEY `TVA_ID_UNIQUE` (`TVA_ID`)", nullptr},
    {295, "TVA", AjouterChamp, "TVA_COL_OGBIC03", "VARCHAR(32) DEFAULT ''", nullptr},
    {295, "unite", CreerTable, nullptr,
     "`UN_CODE` varchar(5) NOT NULL, `UN_LIB` varchar(50) default '', `UN_DEC` int default NULL, `UN_MINQTE` "
     "double default '0', `UN_MAXQTE` double default '0', `UN_MINPRIXUNI` double default '0', "
     "`UN_MAXPRIXUNI` double default '0', PRIMARY KEY (`UN_CODE`)",
     nullptr},
    {295, "unite_compte", CreerTable, nullptr,
     "`CPT_CODE` varchar(13) NOT NULL, `UN_CODE` varchar(5) NOT NULL, PRIMARY KEY (`CPT_CODE`, `UN_CODE`), "
     "KEY `CPT_CODE` (`CPT_CODE`), KEY `UN_CODE` (`UN_CODE`)",
     nullptr},
    {295, "UNITE_COMPTE", AjouterChamp, "UN_ID",
     "INT(11) NOT NULL AUTO_INCREMENT, ADD UNIQUE KEY `UN_ID_UNIQUE` (`UN_ID`)", nullptr},
    {295, "USUFRUITIER", CreerTable, nullptr,
     "`USU_CODE` int(11) NOT NULL AUTO_INCREMENT, `USU_CODE_NUPRO` int(11) DEFAULT 0, `ASS_CODE` int(11) "
     "DEFAULT 0, `USU_TITRE` varchar(5) DEFAULT '', `USU_NOM` varchar(30) DEFAULT '', `USU_PRENOM` "
     "varchar(20) DEFAULT '', `USU_SIRET` varchar(14) DEFAULT '', `USU_COMN_CODE` varchar(5) DEFAULT '', "
     "`USU_COMN` varchar(26) DEFAULT '', `USU_PAYSN` varchar(3) DEFAULT '', `USU_NUM_DEB` int(11) DEFAULT 0, "
     "`USU_ADRESSE_DEB` varchar(26) DEFAULT '', `USU_CPLT_DEB` varchar(32) DEFAULT '', `USU_CP_DEB` "
     "varchar(5) DEFAULT '', `USU_VILLE_DEB` varchar(26) DEFAULT '', `USU_PAYS_DEB` varchar(3) DEFAULT '', "
     "`USU_NUM_FIN` int(11) DEFAULT 0, `USU_ADRESSE_FIN` varchar(26) DEFAULT '', `USU_CPLT_FIN` varchar(32) "
     "DEFAULT '', `USU_CP_FIN` varchar(5) DEFAULT '', `USU_VILLE_FIN` varchar(26) DEFAULT '', `USU_PAYS_FIN` "
     "varchar(3) DEFAULT '', `USU_NBPART` double DEFAULT 0, `USU_DATN` datetime DEFAULT NULL, `USU_MORALE` "
     "tinyint(1) DEFAULT 0, `USU_NOMJF` varchar(30) DEFAULT '', `USU_DEPN` varchar(2) DEFAULT '', PRIMARY "
     "KEY (`USU_CODE`)",
     nullptr},
    {295, "WUSER_DROIT", CreerTable, nullptr,
     "`WUSERDRT_ID` int(10) unsigned NOT NULL auto_increment, `WUSER_ID` int(10) unsigned NOT NULL, "
     "`WUSERDRT_CODE` varchar(20) NOT NULL, `WUSERDRT_I_TYPE` int(11) NOT NULL default 1, PRIMARY KEY "
     "(`WUSERDRT_ID`), UNIQUE KEY `CLEUNIQUE` (`WUSER_ID`, `WUSERDRT_CODE`, `WUSERDRT_I_TYPE`)",
     "ENGINE=MyISAM AUTO_INCREMENT=76 DEFAULT CHARSET=latin1"},
    {297, "PARAMETRE", AjouterChamp, "PAR_DATE_BLOC_ENT", "DATETIME DEFAULT 0", nullptr},
    {297, "PARAMETRE", AjouterChamp, "PAR_ADHER_SCONS", "TINYINT(1) DEFAULT 0", nullptr},
    {297, "PARAMETRE", AjouterChamp, "PAR_SAISIE", "VARCHAR(1) DEFAULT 'C'", nullptr},
    {297, "ZUV_BANQUE_LIGNE", SiChampExiste, "ZUV_LI_REGL", nullptr,
     "UPDATE ZUV_BANQUE_LIGNE SET ZUV_LI_REGL = 'X' WHERE ZUV_LI_REGL = 'B'"},
    {297, "BANQUE", SiChampExiste, "BQE_REGL", nullptr,
     "UPDATE BANQUE SET BQE_REGL = 'X' WHERE BQE_REGL = 'B'"},
    {297, "ECHEANCE", SiChampExiste, "ECH_REGL", nullptr,
     "UPDATE ECHEANCE SET ECH_REGL = 'X' WHERE ECH_REGL = 'B'"},
    {297, "HISTO_LIGNE_ECRITURE", SiChampExiste, "HLE_REGL", nullptr,
     "UPDATE HISTO_LIGNE_ECRITURE SET HLE_REGL = 'X' WHERE HLE_REGL = 'B'"},
    {297, "LIGNE_ECRITURE", SiChampExiste, "LE_REGL", nullptr,
     "UPDATE LIGNE_ECRITURE SET LE_REGL = 'X' WHERE LE_REGL = 'B'"},
    {297, "TIERS", SiChampExiste, "TIER_REGL", nullptr,
     "UPDATE TIERS SET TIER_REGL = 'X' WHERE TIER_REGL = 'B'"},
    {298, "ECRITURE", AjouterChamp, "ECR_VERIF", "VARCHAR(1) DEFAULT ''", nullptr},
    {298, "HISTO_ECRITURE", AjouterChamp, "HE_VERIF", "VARCHAR(1) DEFAULT ''", nullptr},
    {299, "DOCUMENT_COMPTE", Longueur, "DCPT_LIB", "200", nullptr},
    {300, "ZUV_BANQUE_INFO", AjouterChamp, "ZUV_LI_OPE", "VARCHAR(2) DEFAULT ''", nullptr},
    {300, "ECRITURE", Index, "ECR_GED", nullptr, nullptr},
    {304, "LIGNE_ECRITURE", Longueur, "LE_LET", "5", nullptr},
    {304, "HISTO_LIGNE_ECRITURE", Longueur, "HLE_LET", "5", nullptr},
    {304, "COMPTE", Longueur, "CPT_DER_LET", "5", nullptr},
    {305, "COMPTE", AjouterChamp, "CPT_LET_NON_RAN", "TINYINT(1) DEFAULT 0", nullptr},
    {306, "LISTE_SOCIETE_MEMBRE", AjouterChamp, "LSM_NON_INTEGRE_FISC", "TINYINT(1) DEFAULT 0", nullptr},
    {307, "COMPTE", Longueur, "CPT_LIB", "50", nullptr},
    {308, "PARAMETRE", AjouterChamp, "PAR_LET_PARTIEL", "TINYINT(1) DEFAULT 1", nullptr},
    {308, "LIGNE_ECRITURE", AjouterChamp, "LE_LET_PARTIEL", "TINYINT(1) DEFAULT 0", nullptr},
    {308, "HISTO_LIGNE_ECRITURE", AjouterChamp, "HLE_LET_PARTIEL", "TINYINT(1) DEFAULT 0", nullptr},
    {309, "ZUV_BANQUE_INFO", AjouterChamp, "ZUV_LI_GED", "VARCHAR(32) DEFAULT ''", nullptr},
    {309, "ZUV_BANQUE_VENTILE", AjouterChamp, "ZUV_LI_GED", "VARCHAR(32) DEFAULT ''", nullptr},
    {310, "ZUV_BANQUE_RELEVE", CreerTable, nullptr,
     "`BQR_CODE` int(11) NOT NULL AUTO_INCREMENT, `ZUV_CODE` int(11) DEFAULT 0, `BQR_ETAB` varchar(5) "
     "DEFAULT NULL, `BQR_GUICHET` varchar(5) DEFAULT NULL, `BQR_CPT` varchar(11) DEFAULT NULL, `BQR_RIB` "
     "varchar(2) DEFAULT NULL, `BQR_IBAN` varchar(50) DEFAULT NULL, `BQR_SWIFT` varchar(16) DEFAULT NULL, "
     "`BQR_LIB` varchar(50) DEFAULT NULL, PRIMARY KEY (`BQR_CODE`)",
     nullptr},
    {311, "ECRITURE", Index, "ECR_CODE_MDB", nullptr, nullptr},
    {311, "LIGNE_ECRITURE", Index, "LE_CODE_MDB", nullptr, nullptr},
    {312, "CERFA_TVA", AjouterChamp, "CT_CUM_F_HT", "DOUBLE DEFAULT 0", nullptr},
    {312, "CERFA_TVA", AjouterChamp, "CT_CUM_F_TVA", "DOUBLE DEFAULT 0", nullptr},
    {312, "CERFA_TVA", AjouterChamp, "CT_DEJA_DECL_HT_DEC", "DOUBLE DEFAULT 0", nullptr},
    {312, "CERFA_TVA", AjouterChamp, "CT_DEJA_DECL_TVA_DEC", "DOUBLE DEFAULT 0", nullptr},
    {312, "CERFA_TVA", AjouterChamp, "CT_CUM_F_HT_DEC", "DOUBLE DEFAULT 0", nullptr},
    {312, "CERFA_TVA", AjouterChamp, "CT_CUM_F_TVA_DEC", "DOUBLE DEFAULT 0", nullptr},
    {312, "CERFA_TVA", AjouterChamp, "CT_CUM_F_HT_DEC_SAISIE", "DOUBLE DEFAULT 0", nullptr},
    {312, "CERFA_TVA", AjouterChamp, "CT_CUM_F_TVA_DEC_SAISIE", "DOUBLE DEFAULT 0", nullptr},
    {312, "CERFA_TVA", AjouterChamp, "CT_SAISIE_DEC", "VARCHAR(1) DEFAULT 'N'", nullptr},
    {313, "UNITE_COMPTE", AjouterChamp, "UC_NUM_QTE", "INTEGER DEFAULT 1", nullptr},
    {313, "LIGNE_ECRITURE", AjouterChamp, "LE_QTE2", "DOUBLE DEFAULT 0", nullptr},
    {313, "LIGNE_ECRITURE", AjouterChamp, "UN_CODE2", "VARCHAR(5) DEFAULT ''", nullptr},
    {313, "HISTO_LIGNE_ECRITURE", AjouterChamp, "HLE_QTE2", "DOUBLE DEFAULT 0", nullptr},
    {313, "HISTO_LIGNE_ECRITURE", AjouterChamp, "UN_CODE2", "VARCHAR(5) DEFAULT ''", nullptr},
    {313, "ANALYTIQUE", AjouterChamp, "ANA_QTE2", "DOUBLE DEFAULT 0", nullptr},
    {313, "HISTO_ANALYTIQUE", AjouterChamp, "HANA_QTE2", "DOUBLE DEFAULT 0", nullptr},
    {314, "LIGNE_ECRITURE", AjouterChamp, "LE_CODE_TEMP", "DOUBLE DEFAULT 0", nullptr},
    {314, "ECRITURE", AjouterChamp, "ECR_CODE_TEMP", "DOUBLE DEFAULT 0", nullptr},
    {315, "LIGNE_ECRITURE", AjouterChamp, "LE_DATE_LET", "DATETIME DEFAULT 0", nullptr},
    {315, "HISTO_LIGNE_ECRITURE", AjouterChamp, "HLE_DATE_LET", "DATETIME DEFAULT 0", nullptr},
    // The lines of one account, those without a dossier line's key first (the client's): what its
    // web balance row sums reads them alone.
    {316, "LIGNE_ECRITURE", Index, "CPT_CODE", "CPT_CODE, LE_CODE_MDB", nullptr},
};

// Must stay in ascending order, because each block writes its own number as the version and a
// lower one coming later would take the base back. The last number must equal
// DerniereVersionComptaMySQL: if it were smaller, the catch-up would start again at each opening;
// if it were larger, a base stopped at the constant would never receive the last block. Numbers
// 296, 301 and 302 have no row in Ordres, but they must be listed for their coded statements to
// run. A base stored at 303 simply goes on with 304.
const int Blocs[] = {295, 296, 297, 298, 299, 300, 301, 302, 304, 305, 306,
                     307, 308, 309, 310, 311, 312, 313, 314, 315, 316};

} // namespace

// The span points to a constant array that lives as long as the program, so callers may keep it.
// Its size comes from the array itself, and a new row needs no count to be updated.
std::span<const TOrdreStructure> OrdresStructureComptaMySQL() {
    return Ordres;
}

// Construire walks these numbers and not the rows, so a block exists for the catch-up only once
// its number is here. The span stays valid for the whole run of the program.
std::span<const int> BlocsStructureComptaMySQL() {
    return Blocs;
}
