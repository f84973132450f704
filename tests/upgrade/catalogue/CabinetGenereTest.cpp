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
#include "tests/upgrade/support/EtapesParBase.h"
#include "upgrade/U_CatalogueEtapes.h"

#include <QtCore/QCryptographicHash>
#include <QtCore/QDirIterator>
#include <QtCore/QMap>
#include <QtCore/QTimer>
#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QApplication>
#include <vector>

namespace {

// What the preparation of a case works on: the case's base, the firm's commons folder, the firm's
// and the dossier's codes.
struct TBaseAPreparer {
    QString base, commun, cabinet, dossier;
};
using TPreparation = void (*)(const TBaseAPreparer&);

struct CasCatalogue {
    const char* nom;
    TBaseCas base = TBaseCas::Commun; // the base and vintage of the catalogue's table (EtapesParBase.h)
    int millesime = 0;
    const char* echec = "";       // the start of what the step reports on the generated firm; empty: none
    const char* modifie = "";     // what the step changes on the generated firm: its tables
                                  // ("file:table") and other files, as listed by differences()
    const char* raison = "";      // why the step cannot run on the generated firm; empty: it runs
    const char* echecRejoue = ""; // a step made to run once: the start of what it reports when
                                  // it runs again; empty: the same as by the upgrade
    bool seule = false;           // the program upgrades the base before its data module connects it:
                                  // the case runs with the module's connection closed
    TPreparation preparation = nullptr;  // a step written for a former layout of its base: turns the
                                         // generated base back into the layout the step meets at its
                                         // version block, with the rows it converts
    TPreparation verification = nullptr; // reads back, after the upgrade, the rows the step converted
};

void executerSur(const QString& base, std::initializer_list<const char*> instructions,
                 const QVariantList& parametres = {}) {
    TJetStore s(base);
    for (const char* sql : instructions)
        s.executer(QString::fromUtf8(sql),
                   QString::fromUtf8(sql).contains(u'?') ? parametres : QVariantList());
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
                {"INSERT INTO DESTINATAIRE (DEST_CODE, DEST_TYPE, DEST_LIB) VALUES ('CGA1', 'OGA', 'Centre "
                 "de gestion')",
                 "INSERT INTO LISTE_DOSSIER (DEST_CODE, DOS_CODE, CAB_CODE, LD_NUM_ADHERENT) VALUES ('CGA1', "
                 "?, ?, 'ADH-4521')"},
                {b.dossier, b.cabinet});
}
// Relaunch levels taken from the firm's dossier list: the dossier's customer account in the firm's
// own accounting is the generated customer account.
void niveauRelanceAncien(const TBaseAPreparer& b) {
    ancien::parametreCompta(b.base);
    executerSur(b.base, {"UPDATE PARAMETRE SET PAR_REL_DOSSIER = TRUE"});
    executerSur(baseCommun(b, "C_COMMUN.MDB"),
                {"UPDATE DOSSIER SET CPT_CODE = 'CGEN001', DOS_NIV_REL = 2 WHERE DOS_CODE = ?"}, {b.dossier});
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
    executerSur(b.base, {"UPDATE COMPTE SET TMP_CPT_LIB = CPT_LIB, CPT_LIB = ''",
                         "UPDATE VERSION SET VER_NUM = 347"});
}
// The review base's former reconciliation rows: two lines of the firm's list (a closing one and
// another) and one the list does not hold.
void rapprochementAncien(const TBaseAPreparer& b) {
    ancien::rapprochementTvaAncien(b.base);
    executerSur(baseCommun(b, "C_REVISION.MDB"), {"INSERT INTO RAPPROCHEMENT_TVA (RT_CODE, RT_ASSISTANT, "
                                                  "RT_TYPE_RAPP, RT_DEB_FIN, RT_SIGNE, RT_COL_DED) "
                                                  "VALUES (12, 'GEN', 'TVA', 'D', '+', '')",
                                                  "INSERT INTO RAPPROCHEMENT_TVA (RT_CODE, RT_ASSISTANT, "
                                                  "RT_TYPE_RAPP, RT_DEB_FIN, RT_SIGNE, RT_COL_DED) "
                                                  "VALUES (13, 'GEN', 'TVA', 'F', '+', '')"});
    executerSur(
        b.base,
        {"INSERT INTO RAPPROCHEMENT_TVA_OLD (RT_ASSISTANT, RT_TYPE_RAPP, RT_DEB_FIN, RT_SIGNE, RT_TX1, "
         "RT_TX20) "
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
    executerSur(b.base,
                {"UPDATE IMMEUBLE SET IMM_DEDUCTION_SPE = '', IMM_DEDUCTION_AMORT = '', IMM_NATURE_A = '', "
                 "IMM_NATURE_B = ''"});
}
// Each group's code is that of its first ticked box in the group's order; a group without a ticked
// box keeps its column empty.
void immeublesConvertis(const TBaseAPreparer& b) {
    EXPECT_EQ(
        lignesDe(b.base,
                 "SELECT IMM_CODE, IMM_DEDUCTION_SPE, IMM_DEDUCTION_AMORT, IMM_NATURE_A, IMM_NATURE_B "
                 "FROM IMMEUBLE ORDER BY IMM_CODE"),
        (QStringList{QStringLiteral("1|10|2|U|B"), QStringLiteral("2|4||AU|NB"), QStringLiteral("3||||")}));
}
// An archive row stored with the key 0, as a former version wrote the first one.
void archiveCleZero(const TBaseAPreparer& b) {
    executerSur(b.base, {"UPDATE ARCHIVAGE SET ARC_CODE = 0 WHERE CPT_CODE = '10130000' AND ARC_MOIS = 6"});
}
// The row is back under a key of its own, with its month, account and amounts; the others stay.
void archiveRenumerotee(const TBaseAPreparer& b) {
    EXPECT_EQ(lignesDe(b.base, "SELECT COUNT(*) FROM ARCHIVAGE WHERE ARC_CODE = 0"),
              QStringList{QStringLiteral("0")});
    EXPECT_EQ(
        lignesDe(b.base,
                 "SELECT ARC_MOIS, ARC_ANNEE, ARC_DEB, ARC_CRE, ARC_DEB_CUM, ARC_CRE_CUM FROM ARCHIVAGE "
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
              (QStringList{QStringLiteral("1|4511"), QStringLiteral("1|4511"), QStringLiteral("2|4512"),
                           QStringLiteral("9|0")}));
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
              (QStringList{QStringLiteral("GENGRC|0|"), QStringLiteral("GENGRC|11|"),
                           QStringLiteral("GENGRC|35|49")}));
    EXPECT_EQ(lignesDe(b.base, "SELECT GRI_CODE, GRI_TYPE_SORTIE FROM GRILLE ORDER BY GRI_CODE"),
              (QStringList{QStringLiteral("GENGR1|255"), QStringLiteral("GENGRC|255")}));
}
void grillesDeReferenceRetirees(const TBaseAPreparer& b) {
    EXPECT_EQ(lignesDe(b.base, "SELECT GRI_CODE FROM GRILLE ORDER BY GRI_CODE"),
              QStringList{QStringLiteral("GENGRC")});
}
// The URSSAF and unemployment labels are the reference's (the withdrawn code gone); the firm's
// own fund keeps its labels.
void libellesDUCSDeReference(const TBaseAPreparer& b) {
    EXPECT_EQ(
        lignesDe(b.base, "SELECT TB_CODE, LD_CODE, LD_LIB FROM LIBELLE_DUCS ORDER BY TB_CODE, LD_CODE"),
        (QStringList{QStringLiteral("ASSEDIC|772|CONTRIBUTION ASSURANCE CHOMAGE"),
                     QStringLiteral("GENURS|M01|Maladie"), QStringLiteral("GENURS|R01|Retraite"),
                     QStringLiteral("URSSAF|100|RG CAS GENERAL"), QStringLiteral("URSSAF|260|CSG/CRDS")}));
}
// Elements 4 and 5 of variable 2551 become elements 6 and 3 of variable 33, in the rubrique's
// formula and lines alike; the entered rubrique is left alone.
void rubriquesVariable33(const TBaseAPreparer& b) {
    EXPECT_EQ(lignesDe(b.base, "SELECT RUB_CODE, RUB_FORMULE FROM RUBRIQUE ORDER BY RUB_CODE"),
              (QStringList{QStringLiteral("8210|V6[33]*V3[33]/100"), QStringLiteral("8220|F1[8220]")}));
    EXPECT_EQ(
        lignesDe(b.base,
                 "SELECT RUB_CODE, LR_F1, LR_R1, LR_E1 FROM LIGNE_RUBRIQUE ORDER BY RUB_CODE, LR_ORDRE"),
        (QStringList{QStringLiteral("8210|V|33|6"), QStringLiteral("8210|V|33|3"),
                     QStringLiteral("8220|F|8220|1")}));
}
// Posting parameters, "#" to be set, for the rubriques of the reference (both parts) and of the
// firm (its rubriques, taken first among the employer's, keep their employee's accounts empty).
void parametresODRubriques(const TBaseAPreparer& b) {
    EXPECT_EQ(
        lignesDe(b.base,
                 "SELECT RUB_CODE, POD_SAL_DEB, POD_SAL_CRE, POD_CHG_DEB, POD_CHG_CRE FROM PARAM_OD_DUCS "
                 "ORDER BY RUB_CODE"),
        (QStringList{QStringLiteral("7100|#|#|#|#"), QStringLiteral("7200|#|#|#|#"),
                     QStringLiteral("7300|#|#|#|#"), QStringLiteral("7400|#|#|#|#"),
                     QStringLiteral("8210|||#|#"), QStringLiteral("8220|||#|#")}));
}
// The firm code widened in the accounting commons keeps its value, the former column beside it.
void codeCabinetElargi(const TBaseAPreparer& b) {
    const QString attendu = b.cabinet + u'|' + b.cabinet;
    for (const char* sql :
         {"SELECT CAB_CODE, CAB_CODE_1 FROM EDI2561", "SELECT CAB_CODE, CAB_CODE_1 FROM CABINET_PARAMETRE"})
        EXPECT_EQ(lignesDe(b.base, sql), QStringList{attendu}) << sql;
}

// What a step does on the generated firm beyond running without failure, by step; the base and
// vintage of each step come from the catalogue's table.
const CasCatalogue kDetails[] = {
    {.nom = "TMajSecuCol10",
     .modifie =
         "cabinet/Commun/C_COMMUN.MDB:COLLABORATEUR, "
         "cabinet/Commun/C_COMMUN.MDB:DOSSIER_COLLABORATEUR_SECURITE, cabinet/Commun/C_COMMUN.MDB:SECURITE, "
         "cabinet/Commun/C_COMMUN.MDB:SECURITE_FONCTION, cabinet/Commun/C_COMMUN.AOK",
     .seule = true},
    {.nom = "TMajCodeCab10Commun",
     .modifie = "cabinet/Commun/C_COMMUN.MDB:CABINET, cabinet/Commun/C_COMMUN.MDB:DOSSIER, "
                "cabinet/Commun/C_COMMUN.MDB:DOSSIER_COLLABORATEUR_SECURITE, cabinet/Commun/C_COMMUN.AOK",
     .seule = true},
    {.nom = "TMajRacineRefAGR", .modifie = "cabinet/Commun/C_COMMUN.MDB:RACINE_REFERENCE"},
    // Accounting commons.
    {.nom = "TMajCodeCab10Compta",
     .modifie = "cabinet/Commun/C_COMPTA.MDB:CABINET_PARAMETRE, cabinet/Commun/C_COMPTA.MDB:EDI2561, "
                "cabinet/Commun/C_COMPTA.AOK",
     .seule = true,
     .verification = codeCabinetElargi},
    {.nom = "TMajPlafond", .modifie = "cabinet/Commun/C_COMPTA.MDB:PLAFOND_CO2"},
    {.nom = "TMajCategorie", .modifie = "cabinet/Commun/C_COMPTA.MDB:CATEGORIE"},
    {.nom = "TCompacterDatabase", .modifie = "cabinet/Compta/10001/D_COMPTA.AOK"},
    {.nom = "TMaj27772018",
     .modifie = "cabinet/Compta/10001/D_COMPTA.MDB:DIVIDENDE",
     .verification = prelevementsSociaux2018},
    {.nom = "TMajCabinetReciprocite",
     .modifie = "cabinet/Compta/10001/D_COMPTA.MDB:COMPTE_RECIPROQUE",
     .verification = reciprociteCompletee},
    {.nom = "TMajTransfertCRCodeDetailCRPointage",
     .modifie = "cabinet/Compta/10001/D_COMPTA.MDB:DETAIL_CR_POINTAGE",
     .verification = pointagesNumerotes},
    {.nom = "TTransfertLISTE_DOSSIERVersPARAMETRE",
     .modifie = "cabinet/Compta/10001/D_COMPTA.MDB:PARAMETRE",
     .preparation = adherentAncien},
    {.nom = "TRecupDateRappro",
     .modifie = "cabinet/Compta/10001/D_COMPTA.MDB:RELEVE_BQ",
     .preparation = parametreAncien},
    {.nom = "TMajRecupDOS_NIV_REL",
     .modifie = "cabinet/Compta/10001/D_COMPTA.MDB:COMPTE",
     .preparation = niveauRelanceAncien},
    {.nom = "TMajFormatIndice", .modifie = "cabinet/Compta/10001/D_COMPTA.MDB:EXTRA_COMPTABLE"},
    {.nom = "TAjouterTuileParDefautD_Compta", .modifie = "cabinet/Compta/10001/D_COMPTA.MDB:TUILE"},
    {.nom = "TMaj2902",
     .modifie = "cabinet/Compta/10001/D_COMPTA.MDB:EXTRA_COMPTABLE",
     .echecRejoue = "Les modifications apportées à la table n'ont pas été effectuées"},
    {.nom = "TMajColOGCodeTVAExo",
     .modifie = "cabinet/Compta/10001/D_COMPTA.MDB:TVA",
     .preparation = tvaOgbic03Ancien},
    {.nom = "TMajCptAssocie",
     .modifie = "cabinet/Compta/10001/D_COMPTA.MDB:ASSOCIE",
     .preparation = associesAncien},
    {.nom = "TMajAnaCpt",
     .modifie = "cabinet/Compta/10001/D_COMPTA.MDB:COMPTE",
     .preparation = analytiqueAncien},
    {.nom = "TMajCompacterBase", .modifie = "cabinet/Compta/10001/D_COMPTA.AOK"},
    {.nom = "TMajConversionInfosImmeubles",
     .modifie = "cabinet/Compta/10001/D_COMPTA.MDB:IMMEUBLE",
     .preparation = immeublesAnciens,
     .verification = immeublesConvertis},
    {.nom = "TMajTableArchivage",
     .modifie = "cabinet/Compta/10001/D_COMPTA.MDB:ARCHIVAGE",
     .preparation = archiveCleZero,
     .verification = archiveRenumerotee},
    {.nom = "TRecupLettrage5Caracteres",
     .modifie =
         "cabinet/Compta/10001/D_COMPTA.MDB:COMPTE, cabinet/Compta/10001/D_COMPTA.MDB:HISTO_LIGNE_ECRITURE, "
         "cabinet/Compta/10001/D_COMPTA.MDB:LIGNE_ECRITURE",
     .preparation = lettrageParqueAncien},
    {.nom = "TMajCptLibLet",
     .modifie =
         "cabinet/Compta/10001/D_COMPTA.MDB:COMPTE, cabinet/Compta/10001/D_COMPTA.MDB:HISTO_LIGNE_ECRITURE, "
         "cabinet/Compta/10001/D_COMPTA.MDB:LIGNE_ECRITURE",
     .preparation = libelleParqueAncien},
    {.nom = "TRecupererRapprochementTVA",
     .modifie = "cabinet/Compta/10001/D_REVISION.MDB:RAPPROCHEMENT_TVA",
     .preparation = rapprochementAncien},
    {.nom = "TMajDateRevORITVADecaiss", .modifie = "cabinet/Compta/10001/D_REVISION.MDB:RAPPROCHEMENT_TVA"},
    {.nom = "TMajLgnGrilleDesc1",
     .modifie = "cabinet/Commun/C_PAIE.MDB:GRILLE, cabinet/Commun/C_PAIE.MDB:LIGNE_GRILLE",
     .verification = grillesDecalees},
    {.nom = "TMajLibelleDUCS",
     .modifie = "cabinet/Commun/C_PAIE.MDB:LIBELLE_DUCS",
     .verification = libellesDUCSDeReference},
    {.nom = "TMajParamOD",
     .modifie = "cabinet/Commun/C_PAIE.MDB:PARAM_OD_DUCS",
     .verification = parametresODRubriques},
    {.nom = "TMajCodeCab10Paie", .modifie = "cabinet/Commun/C_PAIE.AOK", .seule = true},
    {.nom = "TMajGrilleC_PAIE",
     .modifie = "cabinet/Commun/C_PAIE.MDB:GRILLE",
     .verification = grillesDeReferenceRetirees},
    {.nom = "TMajConvCollC_Paie",
     .modifie = "cabinet/Commun/C_PAIE.MDB:LIGNE_RUBRIQUE, cabinet/Commun/C_PAIE.MDB:RUBRIQUE",
     .verification = rubriquesVariable33},
    {.nom = "TAjouterTuileParDefautD_Paie", .modifie = "cabinet/Paie/10001/D_PAIE2019.MDB:TUILE"},
    {.nom = "TMajEffectifURSSAF", .modifie = "cabinet/Paie/10001/D_PAIE2015.MDB:PARAMETRE"},
    {.nom = "TMajCalculEffectifMoyen", .modifie = "cabinet/Paie/10001/D_PAIE2019.MDB:PARAMETRE"},
    // Without any establishment the period to read has no bounds: the step ends on that message.
    {.nom = "TMajMasseSalariale", .echec = "Période de paie 0 incorrecte !"},
};

// Every step of the catalogue, with its details.
std::vector<CasCatalogue> casCatalogue() {
    std::vector<CasCatalogue> r;
    for (const TEtapeParBase& e : kEtapesParBase) {
        CasCatalogue c{.nom = e.nom};
        for (const CasCatalogue& d : kDetails)
            if (qstrcmp(d.nom, e.nom) == 0)
                c = d;
        c.base = e.base;
        c.millesime = e.millesime;
        r.push_back(c);
    }
    return r;
}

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

INSTANTIATE_TEST_SUITE_P(Catalogue, CatalogueSurCabinet, ::testing::ValuesIn(casCatalogue()),
                         [](const ::testing::TestParamInfo<CasCatalogue>& i) {
                             return std::string(i.param.nom);
                         });

} // namespace
