// Steps of the catalogue as an upgrade runs them: the line "EXE=<step>" of a version block of
// its base's script, on a freshly generated firm, through the upgrade engine. The step called alone
// afterwards must find nothing left to do (the upgrade did what the step does), the version must
// stay passed (a second upgrade changes nothing), and what the step reports on that firm is known.
// A step written for a former layout of its base meets it in that layout at its version block: its
// case first turns the generated base back into that layout, with the rows the step converts.
#include "foundation/noyau/U_Test.h"
#include "foundation/texte/U_ZuvException.h"
#include "platform/jet/JetStore.h"
#include "tests/support/AnciennesStructures.h"
#include "tests/support/FixtureEtapesPaie.h"
#include "tests/support/ImpressionQString.h"
#include "upgrade/U_CatalogueEtapes.h"

#include <QtCore/QCryptographicHash>
#include <QtCore/QDirIterator>
#include <QtCore/QMap>
#include <QtCore/QTimer>
#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QApplication>

namespace {

enum class TBaseCas { Commun, CommunCompta, Compta, Revision, CommunPaie, Paie };

// What the preparation of a case works on: the case's base, the firm's commons folder, the firm's
// and the dossier's codes.
struct TBaseAPreparer {
    QString base, commun, cabinet, dossier;
};
using TPreparation = void (*)(const TBaseAPreparer&);

struct CasCatalogue {
    const char* nom;
    TBaseCas base;
    int millesime = 0;            // the payroll vintage of a dossier payroll base
    const char* echec = "";       // the start of what the step reports on the generated firm; empty: none
    const char* modifie = "";     // what the step changes on the generated firm: its tables
                                  // ("file:table") and other files, as listed by differences()
    const char* raison = "";      // why the step cannot run on the generated firm; empty: it runs
    const char* echecRejoue = ""; // a step made to run once: the start of what it reports when
                                  // it runs again; empty: the same as by the upgrade
    bool seule = false;           // the program upgrades the base before its data module connects it:
                                  // the case runs with the module's connection closed
    TPreparation preparation = nullptr; // a step written for a former layout of its base: turns the
                                        // generated base back into the layout the step meets at its
                                        // version block, with the rows it converts
    TPreparation verification = nullptr; // reads back, after the upgrade, the rows the step converted
};

void executerSur(const QString& base, std::initializer_list<const char*> instructions, const QVariantList& parametres = {}) {
    TJetStore s(base);
    for (const char* sql : instructions)
        s.executer(QString::fromUtf8(sql), QString::fromUtf8(sql).contains(u'?') ? parametres : QVariantList());
}
QString baseCommun(const TBaseAPreparer& b, const char* nom) {
    return TrouverFichierSansCasse(b.commun, QString::fromLatin1(nom));
}

// The steps written before the dossier's parameters moved to PARAMETRE_COMPTA find them in
// PARAMETRE: the reconciled bank lines of the generated entries then lack their statements of the
// bank journal, and the dossier's base accounts their analytic flag (analytics on class 6).
void parametreAncien(const TBaseAPreparer& b) {
    ancien::parametreCompta(b.base);
}
void analytiqueAncien(const TBaseAPreparer& b) {
    ancien::parametreCompta(b.base);
    executerSur(b.base, {"UPDATE PARAMETRE SET PAR_ANA6 = TRUE"});
}
// The dossier's membership number of its management centre, known to the accounting commons only.
void adherentAncien(const TBaseAPreparer& b) {
    ancien::parametreCompta(b.base);
    executerSur(baseCommun(b, "C_COMPTA.MDB"),
                {"INSERT INTO DESTINATAIRE (DEST_CODE, DEST_TYPE, DEST_LIB) VALUES ('CGA1', 'OGA', 'Centre de gestion')",
                 "INSERT INTO LISTE_DOSSIER (DEST_CODE, DOS_CODE, CAB_CODE, LD_NUM_ADHERENT) VALUES ('CGA1', ?, ?, 'ADH-4521')"},
                {b.dossier, b.cabinet});
}
// Relaunch levels taken from the firm's dossier list: the dossier's customer account in the firm's
// own accounting is the generated customer account.
void niveauRelanceAncien(const TBaseAPreparer& b) {
    ancien::parametreCompta(b.base);
    executerSur(b.base, {"UPDATE PARAMETRE SET PAR_REL_DOSSIER = TRUE"});
    executerSur(baseCommun(b, "C_COMMUN.MDB"), {"UPDATE DOSSIER SET CPT_CODE = 'CGEN001', DOS_NIV_REL = 2 WHERE DOS_CODE = ?"},
                {b.dossier});
}
// Associates without an account (empty and null) and one with its own.
void associesAncien(const TBaseAPreparer& b) {
    ancien::parametreCompta(b.base);
    executerSur(b.base, {"INSERT INTO ASSOCIE (ASS_CODE, ASS_NUM_CPT) VALUES (1, '')",
                         "INSERT INTO ASSOCIE (ASS_CODE, ASS_NUM_CPT) VALUES (2, NULL)",
                         "INSERT INTO ASSOCIE (ASS_CODE, ASS_NUM_CPT) VALUES (3, '45510000')"});
}
// The management-centre column of the VAT rates, holding the exempt line's former number.
void tvaOgbic03Ancien(const TBaseAPreparer& b) {
    ancien::colonneTvaOgbic03(b.base);
    executerSur(b.base, {"UPDATE TVA SET TVA_COL_OGBIC03 = '[6] Exo'"});
}
// Lettering codes parked while their columns were widened: the generated lines', the closed
// exercise's lettered history lines among them.
void lettrageParqueAncien(const TBaseAPreparer& b) {
    ancien::lettragesParques(b.base);
}
// Labels and lettering codes parked on a base at version 347: the block that brings it to 348 gets
// both back in the same step.
void libelleParqueAncien(const TBaseAPreparer& b) {
    lettrageParqueAncien(b);
    ancien::colonneLibelleParquee(b.base);
    executerSur(b.base, {"UPDATE COMPTE SET TMP_CPT_LIB = CPT_LIB, CPT_LIB = ''", "UPDATE VERSION SET VER_NUM = 347"});
}
// The review base's former reconciliation rows: two lines of the firm's list (a closing one and
// another) and one the list does not hold.
void rapprochementAncien(const TBaseAPreparer& b) {
    ancien::rapprochementTvaAncien(b.base);
    executerSur(baseCommun(b, "C_REVISION.MDB"),
                {"INSERT INTO RAPPROCHEMENT_TVA (RT_CODE, RT_ASSISTANT, RT_TYPE_RAPP, RT_DEB_FIN, RT_SIGNE, RT_COL_DED) "
                 "VALUES (12, 'GEN', 'TVA', 'D', '+', '')",
                 "INSERT INTO RAPPROCHEMENT_TVA (RT_CODE, RT_ASSISTANT, RT_TYPE_RAPP, RT_DEB_FIN, RT_SIGNE, RT_COL_DED) "
                 "VALUES (13, 'GEN', 'TVA', 'F', '+', '')"});
    executerSur(b.base, {"INSERT INTO RAPPROCHEMENT_TVA_OLD (RT_ASSISTANT, RT_TYPE_RAPP, RT_DEB_FIN, RT_SIGNE, RT_TX1, RT_TX20) "
                         "VALUES ('GEN', 'TVA', 'D', '+', 1.5, 20.25)",
                         "INSERT INTO RAPPROCHEMENT_TVA_OLD (RT_ASSISTANT, RT_TYPE_RAPP, RT_DEB_FIN, RT_SIGNE, RT_TX1) "
                         "VALUES ('GEN', 'TVA', 'F', '+', 7)",
                         "INSERT INTO RAPPROCHEMENT_TVA_OLD (RT_ASSISTANT, RT_TYPE_RAPP, RT_DEB_FIN, RT_SIGNE, RT_TX1) "
                         "VALUES ('ANC', 'X', 'F', '-', 8)"});
}

// The rows of a query on a base, each "value|value|...".
QStringList lignesDe(const QString& base, const char* sql) {
    TJetStore s(base);
    QStringList r;
    for (const QVariantList& l : s.requete(QString::fromLatin1(sql)).lignes) {
        QStringList champs;
        for (const QVariant& v : l)
            champs << v.toString();
        r << champs.join(u'|');
    }
    return r;
}

// The generated buildings before their check boxes became codes: the code columns empty.
void immeublesAnciens(const TBaseAPreparer& b) {
    executerSur(b.base, {"UPDATE IMMEUBLE SET IMM_DEDUCTION_SPE = '', IMM_DEDUCTION_AMORT = '', IMM_NATURE_A = '', "
                         "IMM_NATURE_B = ''"});
}
// Each group's code is that of its first ticked box in the group's order; a group without a ticked
// box keeps its column empty.
void immeublesConvertis(const TBaseAPreparer& b) {
    EXPECT_EQ(lignesDe(b.base, "SELECT IMM_CODE, IMM_DEDUCTION_SPE, IMM_DEDUCTION_AMORT, IMM_NATURE_A, IMM_NATURE_B "
                               "FROM IMMEUBLE ORDER BY IMM_CODE"),
              (QStringList{QStringLiteral("1|10|2|U|B"), QStringLiteral("2|4||AU|NB"), QStringLiteral("3||||")}));
}
// An archive row stored with the key 0, as a former version wrote the first one.
void archiveCleZero(const TBaseAPreparer& b) {
    executerSur(b.base, {"UPDATE ARCHIVAGE SET ARC_CODE = 0 WHERE CPT_CODE = '10130000' AND ARC_MOIS = 6"});
}
// The row is back under a key of its own, with its month, account and amounts; the others stay.
void archiveRenumerotee(const TBaseAPreparer& b) {
    EXPECT_EQ(lignesDe(b.base, "SELECT COUNT(*) FROM ARCHIVAGE WHERE ARC_CODE = 0"), QStringList{QStringLiteral("0")});
    EXPECT_EQ(lignesDe(b.base, "SELECT ARC_MOIS, ARC_ANNEE, ARC_DEB, ARC_CRE, ARC_DEB_CUM, ARC_CRE_CUM FROM ARCHIVAGE "
                               "WHERE CPT_CODE = '10130000' ORDER BY ARC_MOIS"),
              (QStringList{QStringLiteral("6|2024|0|80000|0|80000"), QStringLiteral("12|2024|0|0|0|80000")}));
    EXPECT_EQ(lignesDe(b.base, "SELECT COUNT(*) FROM ARCHIVAGE"), QStringList{QStringLiteral("8")});
}
// The generated reciprocal account kept without its counterpart's firm takes the dossier's firm.
void reciprociteCompletee(const TBaseAPreparer& b) {
    EXPECT_EQ(lignesDe(b.base, "SELECT CR_CODE, CR_CAB_PARA FROM COMPTE_RECIPROQUE ORDER BY CR_CODE"),
              (QStringList{QStringLiteral("1|") + b.cabinet, QStringLiteral("2|") + b.cabinet}));
}
// The generated pointing details take the number of their reciprocal account; the one on an
// account the dossier no longer holds keeps its own.
void pointagesNumerotes(const TBaseAPreparer& b) {
    EXPECT_EQ(lignesDe(b.base, "SELECT CR_CODE, CR_NUM FROM DETAIL_CR_POINTAGE ORDER BY DCP_CODE"),
              (QStringList{QStringLiteral("1|4511"), QStringLiteral("1|4511"), QStringLiteral("2|4512"), QStringLiteral("9|0")}));
}
// The generated dividends paid from 2018 carry the rate of 2018; the one paid before keeps its own.
void prelevementsSociaux2018(const TBaseAPreparer& b) {
    EXPECT_EQ(lignesDe(b.base, "SELECT DIV_CODE, DIV_PRVT_SOCIAUX FROM DIVIDENDE ORDER BY DIV_CODE"),
              (QStringList{QStringLiteral("1|15.5"), QStringLiteral("2|17.2"), QStringLiteral("3|17.2")}));
}
// The firm's payroll commons after its steps: the grids' seniority and age bounds one lower (a
// bound of 0 or empty kept) and every grid marked converted; the firm's copy of a reference grid
// removed, its own kept.
void grillesDecalees(const TBaseAPreparer& b) {
    EXPECT_EQ(lignesDe(b.base, "SELECT GRI_CODE, LGR_VAL_E1, LGR_VAL_E2 FROM LIGNE_GRILLE ORDER BY LGR_CODE"),
              (QStringList{QStringLiteral("GENGRC|0|"), QStringLiteral("GENGRC|11|"), QStringLiteral("GENGRC|35|49")}));
    EXPECT_EQ(lignesDe(b.base, "SELECT GRI_CODE, GRI_TYPE_SORTIE FROM GRILLE ORDER BY GRI_CODE"),
              (QStringList{QStringLiteral("GENGR1|255"), QStringLiteral("GENGRC|255")}));
}
void grillesDeReferenceRetirees(const TBaseAPreparer& b) {
    EXPECT_EQ(lignesDe(b.base, "SELECT GRI_CODE FROM GRILLE ORDER BY GRI_CODE"), QStringList{QStringLiteral("GENGRC")});
}
// The URSSAF and unemployment labels are the reference's (the withdrawn code gone); the firm's
// own fund keeps its labels.
void libellesDUCSDeReference(const TBaseAPreparer& b) {
    EXPECT_EQ(lignesDe(b.base, "SELECT TB_CODE, LD_CODE, LD_LIB FROM LIBELLE_DUCS ORDER BY TB_CODE, LD_CODE"),
              (QStringList{QStringLiteral("ASSEDIC|772|CONTRIBUTION ASSURANCE CHOMAGE"), QStringLiteral("GENURS|M01|Maladie"),
                           QStringLiteral("GENURS|R01|Retraite"), QStringLiteral("URSSAF|100|RG CAS GENERAL"),
                           QStringLiteral("URSSAF|260|CSG/CRDS")}));
}
// Elements 4 and 5 of variable 2551 become elements 6 and 3 of variable 33, in the rubrique's
// formula and lines alike; the entered rubrique is left alone.
void rubriquesVariable33(const TBaseAPreparer& b) {
    EXPECT_EQ(lignesDe(b.base, "SELECT RUB_CODE, RUB_FORMULE FROM RUBRIQUE ORDER BY RUB_CODE"),
              (QStringList{QStringLiteral("8210|V6[33]*V3[33]/100"), QStringLiteral("8220|F1[8220]")}));
    EXPECT_EQ(lignesDe(b.base, "SELECT RUB_CODE, LR_F1, LR_R1, LR_E1 FROM LIGNE_RUBRIQUE ORDER BY RUB_CODE, LR_ORDRE"),
              (QStringList{QStringLiteral("8210|V|33|6"), QStringLiteral("8210|V|33|3"), QStringLiteral("8220|F|8220|1")}));
}
// Posting parameters, "#" to be set, for the rubriques of the reference (both parts) and of the
// firm (its rubriques, taken first among the employer's, keep their employee's accounts empty).
void parametresODRubriques(const TBaseAPreparer& b) {
    EXPECT_EQ(lignesDe(b.base, "SELECT RUB_CODE, POD_SAL_DEB, POD_SAL_CRE, POD_CHG_DEB, POD_CHG_CRE FROM PARAM_OD_DUCS "
                               "ORDER BY RUB_CODE"),
              (QStringList{QStringLiteral("7100|#|#|#|#"), QStringLiteral("7200|#|#|#|#"), QStringLiteral("7300|#|#|#|#"),
                           QStringLiteral("7400|#|#|#|#"), QStringLiteral("8210|||#|#"), QStringLiteral("8220|||#|#")}));
}
// The firm code widened in the accounting commons keeps its value, the former column beside it.
void codeCabinetElargi(const TBaseAPreparer& b) {
    const QString attendu = b.cabinet + u'|' + b.cabinet;
    for (const char* sql : {"SELECT CAB_CODE, CAB_CODE_1 FROM EDI2561", "SELECT CAB_CODE, CAB_CODE_1 FROM CABINET_PARAMETRE"})
        EXPECT_EQ(lignesDe(b.base, sql), QStringList{attendu}) << sql;
}

// The base each step is written for (the family whose script names it), with the vintage a
// vintage-bound payroll step acts on: every step of the catalogue, those that cannot run on the
// generated firm with the reason.
const CasCatalogue kCas[] = {
    // Commons of the firm.
    {"TMajCollaborateur", TBaseCas::Commun},
    {"TNettoyerRepExe", TBaseCas::Commun},
    {"TModifFctRevAO", TBaseCas::Commun},
    {"TAjouterFonctionTGED", TBaseCas::Commun},
    {"TMajCodeMasque", TBaseCas::Commun},
    {"TTransfertMDPDossierDansMDB", TBaseCas::Commun},
    {"TMajMenuComplementaire", TBaseCas::Commun},
    {"TMajSecuriteFonctionQGEN", TBaseCas::Commun},
    {"TMajSecuriteFonctionTDBQ", TBaseCas::Commun},
    {"TMajConvStatut", TBaseCas::Commun},
    {"TMajSecuriteFonctionsPlaquette", TBaseCas::Commun},
    {"TMajSecuriteFonctionCIPC", TBaseCas::Commun},
    {"TMajMenuComplementaireNivCommun", TBaseCas::Commun},
    {.nom = "TMajMDPCrypter",
     .base = TBaseCas::Commun,
     .modifie = "cabinet/Commun/C_COMMUN.MDB:COLLABORATEUR"},
    {.nom = "TMajSecuCol10",
     .base = TBaseCas::Commun,
     .modifie =
         "cabinet/Commun/C_COMMUN.MDB:COLLABORATEUR, "
         "cabinet/Commun/C_COMMUN.MDB:DOSSIER_COLLABORATEUR_SECURITE, cabinet/Commun/C_COMMUN.MDB:SECURITE, "
         "cabinet/Commun/C_COMMUN.MDB:SECURITE_FONCTION, cabinet/Commun/C_COMMUN.AOK",
     .seule = true},
    {.nom = "TMajCodeCab10Commun",
     .base = TBaseCas::Commun,
     .modifie = "cabinet/Commun/C_COMMUN.MDB:CABINET, cabinet/Commun/C_COMMUN.MDB:DOSSIER, "
                "cabinet/Commun/C_COMMUN.MDB:DOSSIER_COLLABORATEUR_SECURITE, cabinet/Commun/C_COMMUN.AOK",
     .seule = true},
    {"TMajSauvegarderAOK", TBaseCas::Commun},
    {"TMajSecuriteFonctionCVAL", TBaseCas::Commun},
    {"TMajSecuriteFonctionCTIM", TBaseCas::Commun},
    {.nom = "TMajRacineRefAGR",
     .base = TBaseCas::Commun,
     .modifie = "cabinet/Commun/C_COMMUN.MDB:RACINE_REFERENCE"},
    // Accounting commons.
    {.nom = "TMajCodeCab10Compta",
     .base = TBaseCas::CommunCompta,
     .modifie = "cabinet/Commun/C_COMPTA.MDB:CABINET_PARAMETRE, cabinet/Commun/C_COMPTA.MDB:EDI2561, "
                "cabinet/Commun/C_COMPTA.AOK",
     .seule = true,
     .verification = codeCabinetElargi},
    {.nom = "TMajPlafond",
     .base = TBaseCas::CommunCompta,
     .modifie = "cabinet/Commun/C_COMPTA.MDB:PLAFOND_CO2"},
    // The generated firm holds its word lists: the step loads none.
    {"TMajMirf", TBaseCas::CommunCompta},
    {.nom = "TMajCategorie",
     .base = TBaseCas::CommunCompta,
     .modifie = "cabinet/Commun/C_COMPTA.MDB:CATEGORIE"},
    // The dossier's accounting base.
    {"TMajCdeOG56", TBaseCas::Compta},
    {"TMaj2036DET", TBaseCas::Compta},
    {"TMajRecup2072_2011", TBaseCas::Compta},
    {"TMajRFSCI", TBaseCas::Compta},
    {"TMaj2072DET", TBaseCas::Compta},
    {"TMajRecup2036_2012", TBaseCas::Compta},
    {"TTransfertRubrique", TBaseCas::Compta},
    {"TCorrigerEccode", TBaseCas::Compta},
    {"TMajCodeTVA2014", TBaseCas::Compta},
    {"TMajOG_DET", TBaseCas::Compta},
    {"TMajRegroup", TBaseCas::Compta},
    {"TMajFormatIndiceA15", TBaseCas::Compta},
    {"TMajRecup2069RCI_2016", TBaseCas::Compta},
    {"TMaj2053DET", TBaseCas::Compta},
    {"TMaj2035A", TBaseCas::Compta},
    {.nom = "TMaj27772018",
     .base = TBaseCas::Compta,
     .modifie = "cabinet/Compta/10001/D_COMPTA.MDB:DIVIDENDE",
     .verification = prelevementsSociaux2018},
    {"TMajSuppChampsECR_HE_VERIF_PANIERE", TBaseCas::Compta},
    {"TMajChangeNomChamp2072C3_DET", TBaseCas::Compta},
    {"TMajMdpParamCompta", TBaseCas::Compta},
    {"TMajDoublonDossierAnnuel", TBaseCas::Compta},
    {.nom = "TMajCabinetReciprocite",
     .base = TBaseCas::Compta,
     .modifie = "cabinet/Compta/10001/D_COMPTA.MDB:COMPTE_RECIPROQUE",
     .verification = reciprociteCompletee},
    {"TMajTVA2022Ca3", TBaseCas::Compta},
    {.nom = "TMajTransfertCRCodeDetailCRPointage",
     .base = TBaseCas::Compta,
     .modifie = "cabinet/Compta/10001/D_COMPTA.MDB:DETAIL_CR_POINTAGE",
     .verification = pointagesNumerotes},
    {.nom = "TCompacterDatabase", .base = TBaseCas::Compta, .modifie = "cabinet/Compta/10001/D_COMPTA.AOK"},
    {.nom = "TTransfertLISTE_DOSSIERVersPARAMETRE",
     .base = TBaseCas::Compta,
     .modifie = "cabinet/Compta/10001/D_COMPTA.MDB:PARAMETRE",
     .preparation = adherentAncien},
    {.nom = "TRecupDateRappro",
     .base = TBaseCas::Compta,
     .modifie = "cabinet/Compta/10001/D_COMPTA.MDB:RELEVE_BQ",
     .preparation = parametreAncien},
    {.nom = "TMajRecupDOS_NIV_REL",
     .base = TBaseCas::Compta,
     .modifie = "cabinet/Compta/10001/D_COMPTA.MDB:COMPTE",
     .preparation = niveauRelanceAncien},
    {.nom = "TMajFormatIndice",
     .base = TBaseCas::Compta,
     .modifie = "cabinet/Compta/10001/D_COMPTA.MDB:EXTRA_COMPTABLE"},
    {"TMajModel2013", TBaseCas::Compta},
    {.nom = "TAjouterTuileParDefautD_Compta",
     .base = TBaseCas::Compta,
     .modifie = "cabinet/Compta/10001/D_COMPTA.MDB:TUILE"},
    {.nom = "TMaj2902",
     .base = TBaseCas::Compta,
     .modifie = "cabinet/Compta/10001/D_COMPTA.MDB:EXTRA_COMPTABLE",
     .echecRejoue = "Les modifications apportées à la table n'ont pas été effectuées"},
    {"TMajModel2014", TBaseCas::Compta},
    {"TMajCodeTVA201403", TBaseCas::Compta},
    {.nom = "TMajColOGCodeTVAExo",
     .base = TBaseCas::Compta,
     .modifie = "cabinet/Compta/10001/D_COMPTA.MDB:TVA",
     .preparation = tvaOgbic03Ancien},
    {.nom = "TMajCptAssocie",
     .base = TBaseCas::Compta,
     .modifie = "cabinet/Compta/10001/D_COMPTA.MDB:ASSOCIE",
     .preparation = associesAncien},
    {"TMajModel2015", TBaseCas::Compta},
    {"TMajCerfaTVADosReg", TBaseCas::Compta},
    {"TMajUnite", TBaseCas::Compta},
    {"TMajModel2016", TBaseCas::Compta},
    {.nom = "TMajAnaCpt",
     .base = TBaseCas::Compta,
     .modifie = "cabinet/Compta/10001/D_COMPTA.MDB:COMPTE",
     .preparation = analytiqueAncien},
    {.nom = "TMajCompacterBase", .base = TBaseCas::Compta, .modifie = "cabinet/Compta/10001/D_COMPTA.AOK"},
    {"TMajModel042016", TBaseCas::Compta},
    {"TMajMirfMySQL", TBaseCas::Compta},
    {"TMajGestionMotsReserves_DET", TBaseCas::Compta},
    {.nom = "TMajConversionInfosImmeubles",
     .base = TBaseCas::Compta,
     .modifie = "cabinet/Compta/10001/D_COMPTA.MDB:IMMEUBLE",
     .preparation = immeublesAnciens,
     .verification = immeublesConvertis},
    {"TMaj2033B_DET2_1", TBaseCas::Compta},
    {.nom = "TMajTableArchivage",
     .base = TBaseCas::Compta,
     .modifie = "cabinet/Compta/10001/D_COMPTA.MDB:ARCHIVAGE",
     .preparation = archiveCleZero,
     .verification = archiveRenumerotee},
    {.nom = "TRecupLettrage5Caracteres",
     .base = TBaseCas::Compta,
     .modifie = "cabinet/Compta/10001/D_COMPTA.MDB:COMPTE, cabinet/Compta/10001/D_COMPTA.MDB:HISTO_LIGNE_ECRITURE, "
                "cabinet/Compta/10001/D_COMPTA.MDB:LIGNE_ECRITURE",
     .preparation = lettrageParqueAncien},
    {"TMajTableInfosModele", TBaseCas::Compta},
    {.nom = "TMajCptLibLet",
     .base = TBaseCas::Compta,
     .modifie = "cabinet/Compta/10001/D_COMPTA.MDB:COMPTE, cabinet/Compta/10001/D_COMPTA.MDB:HISTO_LIGNE_ECRITURE, "
                "cabinet/Compta/10001/D_COMPTA.MDB:LIGNE_ECRITURE",
     .preparation = libelleParqueAncien},
    {"TMajConvLibExtraStatutSocMembres", TBaseCas::Compta},
    {"TMajModel2021", TBaseCas::Compta},
    {"TMajCptChampLibre", TBaseCas::Compta},
    {"TMajSupprFicZuv", TBaseCas::Compta},
    {"TMajSupp2072C10", TBaseCas::Compta},
    // The dossier's review base.
    {"TMajTVS2020", TBaseCas::Revision},
    {.nom = "TRecupererRapprochementTVA",
     .base = TBaseCas::Revision,
     .modifie = "cabinet/Compta/10001/D_REVISION.MDB:RAPPROCHEMENT_TVA",
     .preparation = rapprochementAncien},
    {.nom = "TMajDateRevORITVADecaiss",
     .base = TBaseCas::Revision,
     .modifie = "cabinet/Compta/10001/D_REVISION.MDB:RAPPROCHEMENT_TVA"},
    {"TMajCVAEInitMtGroupe", TBaseCas::Revision},
    {"TMajReinitCpt6DAS2", TBaseCas::Revision},
    // Payroll commons of the firm.
    {"TMAJSupprTCPP_C_PAIE", TBaseCas::CommunPaie},
    {"TTransfertRubriqueC_PAIE", TBaseCas::CommunPaie},
    {.nom = "TMajLgnGrilleDesc1",
     .base = TBaseCas::CommunPaie,
     .modifie = "cabinet/Commun/C_PAIE.MDB:GRILLE, cabinet/Commun/C_PAIE.MDB:LIGNE_GRILLE",
     .verification = grillesDecalees},
    {.nom = "TMajLibelleDUCS",
     .base = TBaseCas::CommunPaie,
     .modifie = "cabinet/Commun/C_PAIE.MDB:LIBELLE_DUCS",
     .verification = libellesDUCSDeReference},
    {"TMajVareskPerso", TBaseCas::CommunPaie},
    {"TMajSupFdpage", TBaseCas::CommunPaie},
    {"TMajDADSCodeC_PAIE", TBaseCas::CommunPaie},
    {"TMajTrfComptable", TBaseCas::CommunPaie},
    {"TMajN4DSV01X06C_PAIE", TBaseCas::CommunPaie},
    {"TMajC_PAIE_CRDS2012", TBaseCas::CommunPaie},
    {.nom = "TMajParamOD",
     .base = TBaseCas::CommunPaie,
     .modifie = "cabinet/Commun/C_PAIE.MDB:PARAM_OD_DUCS",
     .verification = parametresODRubriques},
    {.nom = "TMajCodeCab10Paie",
     .base = TBaseCas::CommunPaie,
     .modifie = "cabinet/Commun/C_PAIE.AOK",
     .seule = true},
    {.nom = "TMajGrilleC_PAIE",
     .base = TBaseCas::CommunPaie,
     .modifie = "cabinet/Commun/C_PAIE.MDB:GRILLE",
     .verification = grillesDeReferenceRetirees},
    {.nom = "TMajConvCollC_Paie",
     .base = TBaseCas::CommunPaie,
     .modifie = "cabinet/Commun/C_PAIE.MDB:LIGNE_RUBRIQUE, cabinet/Commun/C_PAIE.MDB:RUBRIQUE",
     .verification = rubriquesVariable33},
    {"TNettoyageJFPerso", TBaseCas::CommunPaie},
    // The dossier's payroll base of a vintage.
    {"TMajRubCaisseALS_MO", TBaseCas::Paie, 2013},
    {"TMajCaisseDossier", TBaseCas::Paie, 2013},
    {"TMAJForfaitSociale2010", TBaseCas::Paie, 2010},
    {"TMAJCocheCP", TBaseCas::Paie, 2012},
    {"TMajD_PAIE_CRDS2012", TBaseCas::Paie, 2012},
    {"TMajcoche10emeMaintien", TBaseCas::Paie, 2012},
    {"TMajURSSAFDossier", TBaseCas::Paie, 2013},
    {"TMajSupprAlsMo", TBaseCas::Paie, 2015},
    {"TMajDADSUDSN", TBaseCas::Paie, 2015},
    {"TNettoyageJFDossier", TBaseCas::Paie, 2016},
    {"TMajReintegrationExeFP", TBaseCas::Paie, 2017},
    {"TMajCICE2018", TBaseCas::Paie, 2018},
    {"TMajDatesContratsOC", TBaseCas::Paie, 2018},
    {"TMajSeparationLBVaresk2019", TBaseCas::Paie, 2019},
    {"TMajMdpParamPaie", TBaseCas::Paie, 2019},
    {"TMajExoCovidEff2020", TBaseCas::Paie, 2020},
    {"TMajDadsCode", TBaseCas::Paie, 2010},
    {"TMajDadsTaxeEtab", TBaseCas::Paie, 2010},
    {"TMajNettoyageDFS", TBaseCas::Paie, 2010},
    {"TMajDateAncienneteEtablissement", TBaseCas::Paie, 2011},
    {"TMajMornayDossier", TBaseCas::Paie, 2011},
    {"TMajVaresk2011", TBaseCas::Paie, 2011},
    {"TMajValeurPoint", TBaseCas::Paie, 2012},
    {"TMajBonification", TBaseCas::Paie, 2011},
    {"TMajN4DSV01X06D_PAIE", TBaseCas::Paie, 2010},
    {"TMajStatutCategConv", TBaseCas::Paie, 2010},
    {"TMAJSupprTCPP_D_PAIE", TBaseCas::Paie, 2012},
    {.nom = "TAjouterTuileParDefautD_Paie",
     .base = TBaseCas::Paie,
     .millesime = 2019,
     .modifie = "cabinet/Paie/10001/D_PAIE2019.MDB:TUILE"},
    {"TMajConvCollD_Paie", TBaseCas::Paie, 2013},
    {.nom = "TMajEffectifURSSAF",
     .base = TBaseCas::Paie,
     .millesime = 2015,
     .modifie = "cabinet/Paie/10001/D_PAIE2015.MDB:PARAMETRE"},
    {"TMajACT_DATE_DEB_CONTRAT", TBaseCas::Paie, 2016},
    {"TMaj7561", TBaseCas::Paie, 2015},
    {"TMajPenibilite", TBaseCas::Paie, 2016},
    {"TMajID_DSN", TBaseCas::Paie, 2016},
    {"TMajAF2016", TBaseCas::Paie, 2016},
    {"TMajLODEOM2016", TBaseCas::Paie, 2016},
    {"TMajLODEOM2016SansAf", TBaseCas::Paie, 2016},
    {"TMajDateGestionCaisses", TBaseCas::Paie, 2019},
    {"TMajTypeBase", TBaseCas::Paie, 2019},
    {"TMajRecalculExoACCRE", TBaseCas::Paie, 2017},
    {"TMajMotifAbsTolvi", TBaseCas::Paie, 2016},
    {.nom = "TMajCalculEffectifMoyen",
     .base = TBaseCas::Paie,
     .millesime = 2019,
     .modifie = "cabinet/Paie/10001/D_PAIE2019.MDB:PARAMETRE"},
    {"TMajFussionAA", TBaseCas::Paie, 2019},
    {"TMaj7560", TBaseCas::Paie, 2019},
    {"TMajHSDefiscalisee", TBaseCas::Paie, 2019},
    {"TMajVareskOct2019", TBaseCas::Paie, 2019},
    {"TMajVareskDec2019", TBaseCas::Paie, 2019},
    {"TMajAbattVaresk2020", TBaseCas::Paie, 2020},
    {"TMajReguleCOVID", TBaseCas::Paie, 2020},
    {"TMajRegulePlafondOC", TBaseCas::Paie, 2020},
    {"TMajReguleOC", TBaseCas::Paie, 2021},
    {"TMajPerExoCovid2021", TBaseCas::Paie, 2021},
    {"TMajEditionExoCovidEff2020", TBaseCas::Paie, 2020},
    {"TMajRadioBoxTaxeAssujettissement", TBaseCas::Paie, 2019},
    // Without any establishment the period to read has no bounds: the step ends on that message.
    {.nom = "TMajMasseSalariale",
     .base = TBaseCas::Paie,
     .millesime = 2022,
     .echec = "Période de paie 0 incorrecte !"},
    {"TMajVareskRemInfSmic", TBaseCas::Paie, 2022},
};

void PrintTo(const CasCatalogue& c, std::ostream* os) {
    *os << c.nom;
}

class CatalogueSurCabinet : public FixtureEtapesPaie, public ::testing::WithParamInterface<CasCatalogue> {
protected:
    // The vintage of the case and the one before (the steps that read the previous vintage). The
    // payroll commons' steps meet the firm's payroll working data, the rows they convert.
    CatalogueSurCabinet()
        : FixtureEtapesPaie(GetParam().millesime ? QList<int>{GetParam().millesime - 1, GetParam().millesime}
                                                 : QList<int>{2019}) {
        donneesPaie = GetParam().base == TBaseCas::CommunPaie;
    }
    void SetUp() override {
        FixtureEtapesPaie::SetUp();
        // The reference bases a firm opening gives the plaquette and review applications.
        DataModuleBDDPlaq().OuvrirCommun();
        DataModuleBDDGuideRev().OuvrirCommun();
        EnregistrerEtapesMiseAJour();
    }

    QString cheminBase(const CasCatalogue& c) const {
        switch (c.base) {
        case TBaseCas::Commun:
            return TrouverFichierSansCasse(cabinet.repCommun, QStringLiteral("C_COMMUN.MDB"));
        case TBaseCas::CommunCompta:
            return TrouverFichierSansCasse(cabinet.repCommun, QStringLiteral("C_COMPTA.MDB"));
        case TBaseCas::Compta:
            return baseDossier(QStringLiteral("D_COMPTA.MDB"));
        case TBaseCas::Revision:
            return baseDossier(QStringLiteral("D_REVISION.MDB"));
        case TBaseCas::CommunPaie:
            return cPaie();
        case TBaseCas::Paie:
            return basePaie(c.millesime);
        }
        return QString();
    }

    // The data module's connection to a commons base closed, as when the program's opening
    // upgrades it.
    static void fermerModule(TBaseCas base) {
        switch (base) {
        case TBaseCas::Commun:
            DataModuleBDDCommun().DatabaseC_COMMUN.Close();
            break;
        case TBaseCas::CommunCompta:
            DataModuleBDDCompta().FermerCommun();
            break;
        case TBaseCas::CommunPaie:
            DataModuleBDDPaie().FermerCommun();
            break;
        default:
            break;
        }
    }

    // What the firm holds: the rows of every table of every Jet base (their VERSION apart, which
    // only the upgrade writes) and a digest of every other file, the error log and the upgrade's
    // own files apart.
    QMap<QString, QStringList> instantane() const {
        QMap<QString, QStringList> r;
        QDirIterator it(dossier.chemin(), QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString f = it.next();
            const QString nom = QDir(dossier.chemin()).relativeFilePath(f);
            const QString ext = QFileInfo(f).suffix().toUpper();
            if (ext == u"RPT" || ext == u"LDB" || ext == u"MAJ" || ext == u"UTL" || ext == u"VER" ||
                ext == u"GARDE" || nom.endsWith(QStringLiteral("-journal")) ||
                nom.endsWith(QStringLiteral("-wal")) || nom.endsWith(QStringLiteral("-shm")))
                continue;
            // The copy a compaction keeps is the base as it was: each compaction makes another.
            if (ext == u"AOK") {
                r[nom] = {QStringLiteral("<copie>")};
                continue;
            }
            if (ext != u"MDB") {
                QFile fichier(f);
                r[nom] = {
                    fichier.open(QIODevice::ReadOnly)
                        ? QString::fromLatin1(
                              QCryptographicHash::hash(fichier.readAll(), QCryptographicHash::Md5).toHex())
                        : QStringLiteral("<illisible>")};
                continue;
            }
            try {
                TJetStore s(f);
                for (const QString& table : s.tables()) {
                    if (table.compare(QStringLiteral("VERSION"), Qt::CaseInsensitive) == 0)
                        continue;
                    QStringList lignes;
                    for (const QVariantList& l :
                         s.requete(QStringLiteral("SELECT * FROM [%1]").arg(table)).lignes) {
                        QStringList champs;
                        for (const QVariant& v : l)
                            champs << (v.isNull() ? QStringLiteral("<nul>") : v.toString());
                        lignes << champs.join(u'|');
                    }
                    lignes.sort();
                    r[nom + u':' + table] = lignes;
                }
            } catch (const std::exception& e) {
                r[nom] = {MessageException(e)};
            }
        }
        return r;
    }
};

QString differences(const QMap<QString, QStringList>& a, const QMap<QString, QStringList>& b) {
    QStringList r;
    QStringList cles = a.keys() + b.keys();
    cles.removeDuplicates();
    for (const QString& c : cles)
        if (a.value(c) != b.value(c))
            r << c;
    return r.join(QStringLiteral(", "));
}

TEST_P(CatalogueSurCabinet, ParMiseAJourCommeSeule) {
    const CasCatalogue& c = GetParam();
    if (*c.raison)
        GTEST_SKIP() << c.raison;
    const QString nom = QString::fromLatin1(c.nom);
    const QString base = cheminBase(c);
    ASSERT_TRUE(QFileInfo::exists(base)) << base.toStdString();
    if (c.preparation)
        c.preparation({base, cabinet.repCommun, cabinet.codeCabinet, codeDossier()});
    if (c.seule)
        fermerModule(c.base);

    // A step that asks the user (the 2012 relief window) is answered "nothing to do".
    QTimer reponse;
    QObject::connect(&reponse, &QTimer::timeout, [] {
        if (QWidget* w = QApplication::activeModalWidget())
            if (auto* rien = w->findChild<QAbstractButton*>(QStringLiteral("XPBitBtnRien")))
                rien->click();
    });
    reponse.start(20);
    // A stop of the upgrade is shown once by its wait window.
    TInterceptionMessages messages;

    const auto avant = instantane();
    QString echec;
    try {
        ASSERT_TRUE(executerEtape(nom, base)); // also checks the version passed and a second upgrade
    } catch (const std::exception& e) {
        echec = MessageException(e);
    }
    if (*c.echec)
        EXPECT_TRUE(echec.startsWith(QString::fromUtf8(c.echec))) << echec.toStdString();
    else
        EXPECT_EQ(echec.toStdString(), std::string());
    const auto parMiseAJour = instantane();
    EXPECT_EQ(differences(avant, parMiseAJour).toStdString(), std::string(c.modifie));
    if (c.verification)
        c.verification({base, cabinet.repCommun, cabinet.codeCabinet, codeDossier()});

    // Alone, the step finds what the upgrade left: nothing more to do, and the same report.
    QString echecSeule;
    try {
        executerEtapeSeule(nom, base);
    } catch (const std::exception& e) {
        echecSeule = MessageException(e);
    }
    // The log line the upgrade's failure is read from holds the message on one line.
    echecSeule.replace(QStringLiteral("\r\n"), QStringLiteral(" "));
    if (*c.echecRejoue)
        EXPECT_TRUE(echecSeule.startsWith(QString::fromUtf8(c.echecRejoue))) << echecSeule.toStdString();
    else
        EXPECT_EQ(echecSeule.toStdString(), echec.toStdString());
    EXPECT_EQ(instantane(), parMiseAJour) << differences(parMiseAJour, instantane()).toStdString();
}

INSTANTIATE_TEST_SUITE_P(Catalogue, CatalogueSurCabinet, ::testing::ValuesIn(kCas),
                         [](const ::testing::TestParamInfo<CasCatalogue>& i) {
                             return std::string(i.param.nom);
                         });

} // namespace
