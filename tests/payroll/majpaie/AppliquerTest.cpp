// The appliers of the change records on the generated firm's payroll commons.
#include "FixtureMajPaie.h"

#include "foundation/noyau/U_Test.h"
#include "foundation/texte/U_ZuvException.h"
#include "platform/jet/JetErreur.h"

#include <QtCore/QFile>

namespace {

class Appliquer : public FixtureMajPaie {};

// Every addition applied twice writes its row once, with one report line in its own list.
TEST_F(Appliquer, AjoutUneSeuleFois) {
    executer(cPaie(),
             {u"INSERT INTO TYPE_BORDEREAU (TB_CODE) VALUES ('URS')"_s,
              u"INSERT INTO LIBELLE (LIB_TYPE, LIB_CODE, LIB_LIB) VALUES ('B', 100, ' Salaire de base ')"_s});
    struct Cas {
        const char* ligne;
        QStringList TMajPaie::*rapport;
        const char* requete;
        QStringList lignes;
        const char* ligneRapport;
    };
    const Cas cas[] = {
        {"RUB;AJOU;100;2;Note \"a\"!1!2!300!3!9!4!255!!!!;;41",
         &TMajPaie::RapportRubrique,
         "SELECT LR_OPE, LR_F1, LR_R1, LR_E1, LR_F2, LR_R2, LR_E2, LR_F3, LR_R3, LR_E3, LR_NOTE FROM "
         "LIGNE_RUBRIQUE "
         "WHERE RUB_CODE = 100 AND LR_ORDRE = 2",
         {u"ADD|C|300|3|F|4|255||0|0|Note \"a\""_s},
         " - Rubrique 100: Ajout de la ligne 2."},
        {"PLP;AJOU;02;0000;0200!Prime!X!URS!D1!421!431!641!645!SP!QU!01/01/2024!!;;41",
         &TMajPaie::RapportPlanPaie,
         "SELECT PP_CODE, TB_CODE, LD_CODE, LPP_CPT_SAL_DEB, LPP_CPT_SAL_CRE, LPP_CPT_PAT_DEB, "
         "LPP_CPT_PAT_CRE, "
         "LPP_CODE_SPEC, LPP_CODE_QUAL, LPP_NAT_ASS, IIF(LPP_PER_DEB_VAL = DATESERIAL(2024, 1, 1), 'debut', "
         "'?'), "
         "IIF(LPP_PER_FIN_VAL = DATESERIAL(1899, 12, 30), 'fin', '?') FROM LIGNE_PLAN_PAIE WHERE RUB_CODE = "
         "200",
         {u"02|URS|D1|421|431|641|645|SP|QU||debut|fin"_s},
         " - Plan de paie: 02. Ajout de la rubrique 200 URS Prime"},
        {"POD;AJOU; 200 ;;421!431!641!645!x!y!NEW!D2!SP!QU!true!ORG!NAT!;;41",
         &TMajPaie::RapportParamODDucs,
         "SELECT RUB_CODE, POD_SAL_DEB, POD_SAL_CRE, POD_CHG_DEB, POD_CHG_CRE, POD_ICP_DEB, TB_CODE, "
         "LD_CODE, "
         "POD_CODE_SPEC, POD_CODE_QUAL, POD_CODE_ORG, POD_NAT_ASS, IIF(POD_EXCLURE, 'oui', 'non') FROM "
         "PARAM_OD_DUCS",
         {u"200|421|431|641|645||NEW|D2|SP|QU|ORG|NAT|oui"_s},
         "  - Ajout du paramètrage OD et DUCS pour la rubrique 200."},
        {"LIB;AJOU;200;;Prime \"d'été\"!;;41",
         &TMajPaie::RapportLibelle,
         "SELECT LIB_LIB FROM LIBELLE WHERE LIB_TYPE = 'B' AND LIB_CODE = 200",
         {u"Prime \"d'été\""_s},
         "  - Ajout du libellé: 200 Prime \"d'été\"."},
        {"LOD;AJOU;;;NEW2!D9!Libellé 50%!F1!TRUE!false!;;41",
         &TMajPaie::RapportLibelleDucs,
         "SELECT L.LD_LIB, L.LD_FORMAT, IIF(L.LD_PLAF, 'oui', 'non'), IIF(L.LD_DEPLAF, 'oui', 'non'), "
         "T.TB_CODE "
         "FROM LIBELLE_DUCS AS L INNER JOIN TYPE_BORDEREAU AS T ON L.TB_CODE = T.TB_CODE WHERE L.TB_CODE = "
         "'NEW2'",
         {u"Libellé 50%|F1|oui|non|NEW2"_s},
         "  - Ajout du libellé DUCS: NEW2 D9 Libellé 50%."},
        {"VAR;AJOU;100;;$T!x!1!123456!0!5!1!7!0!0!0!0!1!0!O!N!01!03!2024!;;41",
         &TMajPaie::RapportVariable,
         "SELECT VAR_NAT, VAR_LIB, IIF(VAR_CRDS, 'oui', 'non'), IIF(VAR_TCPP, 'oui', 'non'), VAR_BASE_SAL, "
         "VAR_TX_SAL, VAR_MT_SAL, VAR_BASE_PAT, VAR_TX_PAT, VAR_MT_PAT FROM VARIABLE WHERE VAR_CODE = 100 "
         "AND "
         "VAR_ANNEE = 2024 AND VAR_MOIS = 3",
         {u"T|Salaire de base|oui|non|123.456|<nul>|0.007|<nul>|<nul>|0"_s},
         "  - Ajout de la variable : 100 - Salaire de base au 3/2024."},
        {"CAI;AJOU;100;URS!D1;421!431!641!645!TRUE!NA!ORG!0579!SP!QU!Ligne!7!;;41",
         &TMajPaie::RapportLigneCaisse,
         "SELECT TB_CODE, LD_CODE, PODC_SAL_DEB, IIF(PODC_EXCLURE, 'oui', 'non'), PODC_CODE_INST, PODC_LIB, "
         "PODC_VERSION_CAISSE FROM LIGNE_CAISSE WHERE RUB_CODE = 100",
         {u"URS|D1|421|oui|0579|Ligne|7"_s},
         "Rubrique 100 ajoutée à la ligne \"D1\" de la caisse \"URS\""},
    };
    for (const Cas& c : cas) {
        TMajPaie maj;
        for (int fois = 0; fois < 2; ++fois)
            ASSERT_TRUE(AppliquerEnregistrementMaj(maj, enreg(QString::fromUtf8(c.ligne)))) << c.ligne;
        EXPECT_EQ(paie(QString::fromUtf8(c.requete)), c.lignes) << c.ligne;
        EXPECT_EQ(maj.*c.rapport, QStringList{QString::fromUtf8(c.ligneRapport)}) << c.ligne;
    }
    // A domain of its own is passed over.
    TMajPaie maj;
    EXPECT_FALSE(AppliquerEnregistrementMaj(maj, enreg(u"XYZ;AJOU;100;;;;41"_s)));
    EXPECT_EQ(TexteAttenteDomaine(u"XYZ"_s), u"Traitement en cours... "_s);
    EXPECT_EQ(TexteAttenteDomaine(u"POD"_s), u"Traitement en cours... Paramètres OD-DUCS"_s);
}

// The rubrique line: operators and operand kinds through their tables (out of range or blank give
// nothing), a blank number reads 0, an exponent above 255 or a key that is not a number raises.
TEST_F(Appliquer, LectureLigneRubrique) {
    const TypeLigneRubrique l = LireLigneRubrique(enreg(u"RUB;AJOU; 12 ;3;N!20!9!7!0!10!!1!x!5!2!;;1"_s));
    EXPECT_EQ(l.RubCode, 12);
    EXPECT_EQ(l.LrOrdre, 3);
    EXPECT_EQ(QStringList({l.LrNote, l.LrOPE, l.LrF1, l.LrF2, l.LrF3}),
              QStringList({u"N"_s, u"CFE"_s, u"F"_s, QString(), QString()}));
    EXPECT_EQ(QList<int>({l.LrR1, l.LrE1, l.LrR2, l.LrE2, l.LrR3, l.LrE3}), QList<int>({7, 0, 0, 1, 5, 2}));
    for (const char* v : {"", "0", "21", "-1", "a"})
        EXPECT_EQ(OperateurLigneRubrique(QString::fromLatin1(v)), QString()) << v;
    EXPECT_EQ(OperandeLigneRubrique(u"10"_s), QString());
    for (const char* ligne : {"RUB;AJOU;100;1;N!1!1!1!256!;;1", "RUB;AJOU;10a;1;N!;;1", "RUB;AJOU;100;;N!;;1",
                              "RUB;AJOU;100;1;N!1!1!x!;;1"})
        EXPECT_THROW(LireLigneRubrique(enreg(QString::fromLatin1(ligne))), EConvertError) << ligne;
}

// Rubrique lines: nothing for a rubrique the firm does not hold; deletions of a line and of the
// rubrique; a deletion whose statement fails is passed over without a report line.
TEST_F(Appliquer, LignesRubrique) {
    executer(cPaie(), {u"INSERT INTO LIGNE_RUBRIQUE (RUB_CODE, LR_ORDRE) VALUES (100, 1)"_s});
    TMajPaie maj;
    AppliquerLigneRubrique(maj, enreg(u"RUB;AJOU;200;1;N!1!1!1!1!;;1"_s));
    EXPECT_EQ(paie(u"SELECT COUNT(*) FROM LIGNE_RUBRIQUE WHERE RUB_CODE = 200"_s), QStringList{u"0"_s});
    AppliquerLigneRubrique(maj, enreg(u"RUB;ASUP;100;1;;;1"_s));
    AppliquerLigneRubrique(maj, enreg(u"RUB;ASUP;100;0;;;1"_s));
    EXPECT_EQ(paie(u"SELECT COUNT(*) FROM LIGNE_RUBRIQUE WHERE RUB_CODE = 100"_s), QStringList{u"0"_s});
    EXPECT_EQ(paie(u"SELECT COUNT(*) FROM RUBRIQUE WHERE RUB_CODE = 100"_s), QStringList{u"0"_s});
    EXPECT_EQ(maj.RapportRubrique, QStringList({u" - Rubrique 100: Suppression de la ligne 1"_s,
                                                u" - Rubrique 100: Suppression de la rubrique."_s}));
    // A commons base without the lines' table makes the removal fail: nothing reported, no error.
    executer(cPaie(), {u"DROP TABLE LIGNE_RUBRIQUE"_s});
    TMajPaie echec;
    EXPECT_NO_THROW(AppliquerLigneRubrique(echec, enreg(u"RUB;ASUP;100;4;;;1"_s)));
    EXPECT_TRUE(echec.RapportRubrique.isEmpty());
}

// The plans a payroll plan record goes into, by its key ("*" or empty: every plan) and its options
// ("0000": the plans as chosen, else only those holding that rubrique); only additions with
// numeric options of a known rubrique count; a record that fails is passed over.
TEST_F(Appliquer, ChoixDesPlans) {
    struct Cas {
        const char* commande;
        const char* cle;
        const char* options;
        const char* valeur;
        QStringList plans;
    };
    const Cas cas[] = {
        {"AJOU", "*", "0000", "0100", {u"01"_s, u"02"_s, u"03"_s}},
        {"AJOU", "", "0000", "0100", {u"01"_s, u"02"_s, u"03"_s}},
        {"AJOU", "02", "0000", "0100", {u"02"_s}},
        {"AJOU", "09", "0000", "0100", {}},
        {"AJOU", "", "0300", "0100", {u"02"_s}},
        {"AJOU", "*X", "0300", "0100", {u"02"_s}},
        {"AJOU", "01", "0300", "0100", {}},
        {"AJOU", "02", "0300", "0100", {u"02"_s}},
        {"AJOU", "", " ", "0100", {}},
        {"AJOU", "", "03a", "0100", {}},
        {"AMOD", "", "0000", "0100", {}},
        {"AJOU", "", "0000", "0999", {}},
        {"AJOU", "", "0000", "01x0", {}},
    };
    for (const Cas& c : cas) {
        executer(cPaie(),
                 {u"DELETE FROM LIGNE_PLAN_PAIE"_s,
                  u"INSERT INTO LIGNE_PLAN_PAIE (PP_CODE, RUB_CODE, TB_CODE) VALUES ('02', 300, 'AUTRE')"_s});
        TMajPaie maj;
        const QString ligne =
            u"PLP;%1;%2;%3;%4!Lib!!URS!!;;1"_s.arg(QLatin1String(c.commande), QLatin1String(c.cle),
                                                   QLatin1String(c.options), QLatin1String(c.valeur));
        EXPECT_NO_THROW(AppliquerLignePlanPaie(maj, enreg(ligne))) << ligne.toStdString();
        EXPECT_EQ(paie(u"SELECT PP_CODE FROM LIGNE_PLAN_PAIE WHERE RUB_CODE = 100 ORDER BY PP_CODE"_s),
                  c.plans)
            << ligne.toStdString();
        EXPECT_EQ(maj.RapportPlanPaie.size(), c.plans.size()) << ligne.toStdString();
    }
}

// OD and DUCS parameters: a modification keeps the firm's accounts; one that leaves the row empty
// without DUCS code deletes it; a deletion; an addition for a rubrique known nowhere does nothing.
TEST_F(Appliquer, ParametresODDucs) {
    executer(
        cPaie(),
        {u"INSERT INTO TYPE_BORDEREAU (TB_CODE) VALUES ('URS')"_s,
         u"INSERT INTO PARAM_OD_DUCS (RUB_CODE, POD_SAL_DEB, POD_SAL_CRE, POD_CHG_DEB, POD_EXCLURE) VALUES "
         "(100, '4211', '', '', FALSE)"_s,
         u"INSERT INTO PARAM_OD_DUCS (RUB_CODE, POD_SAL_DEB, POD_EXCLURE) VALUES (200, '', FALSE)"_s});
    TMajPaie maj;
    AppliquerParamODDucs(maj, enreg(u"POD;AMOD;100;;421!431!!!!!URS!D1!!!FALSE!!!;;1"_s));
    AppliquerParamODDucs(maj, enreg(u"POD;AMOD;200;;!!!!!!!!!!!!!;;1"_s));
    AppliquerParamODDucs(maj, enreg(u"POD;AJOU;999;;421!!!!!!!!!!!!!;;1"_s));
    AppliquerParamODDucs(maj, enreg(u"POD;AJOU;20x;;421!!!!!!!!!!!!!;;1"_s));
    EXPECT_EQ(paie(u"SELECT RUB_CODE, POD_SAL_DEB, POD_SAL_CRE, TB_CODE, LD_CODE FROM PARAM_OD_DUCS"_s),
              QStringList{u"100|4211|431|URS|D1"_s});
    EXPECT_EQ(maj.RapportParamODDucs,
              QStringList({u"  - Modification du paramètrage OD DUCS pour la rubrique 100."_s,
                           u"  - Modification du paramètrage OD DUCS pour la rubrique 200."_s,
                           u"  - Suppression du paramètrage OD DUCS pour la rubrique 200."_s}));
    AppliquerParamODDucs(maj, enreg(u"POD;ASUP;100;;;;1"_s));
    EXPECT_TRUE(paie(u"SELECT RUB_CODE FROM PARAM_OD_DUCS"_s).isEmpty());
    // An exclusion that is neither TRUE nor FALSE cannot be written.
    EXPECT_THROW(AppliquerParamODDucs(maj, enreg(u"POD;AJOU;100;;421!!!!!!!!!!peut-être!!!;;1"_s)),
                 EConvertError);
}

// Variables: a modification replaces the row of its code, year and month; amounts with four
// implied decimals; recovery flags other than "1" give NULL; a deletion.
TEST_F(Appliquer, Variables) {
    executer(cPaie(), {u"INSERT INTO VARIABLE (VAR_CODE, VAR_ANNEE, VAR_MOIS, VAR_NAT, VAR_BASE_SAL) VALUES "
                       "(100, 2024, 3, 'A', 1)"_s});
    TMajPaie maj;
    AppliquerVariable(maj, enreg(u"VAR;AMOD;100;;T!x!1!123456!0!5!1!70!0!0!0!0!0!0!N!O!01!03!2024!;;1"_s));
    EXPECT_EQ(paie(u"SELECT VAR_NAT, VAR_BASE_SAL, VAR_TX_SAL, VAR_MT_SAL, VAR_BASE_PAT, IIF(VAR_TCPP, "
                   u"'oui', 'non') "
                   "FROM VARIABLE WHERE VAR_CODE = 100"_s),
              QStringList{u"T|12.3456|<nul>|0.007|<nul>|oui"_s});
    EXPECT_EQ(maj.RapportVariable, QStringList({u"  - Suppression de la variable : 100 -  au 3/2024."_s,
                                                u"  - Ajout de la variable : 100 -  au 3/2024."_s}));
    AppliquerVariable(maj, enreg(u"VAR;ASUP;100;;T!x!!!!!!!!!!!!!!!01!03!2024!;;1"_s));
    EXPECT_TRUE(paie(u"SELECT VAR_CODE FROM VARIABLE"_s).isEmpty());
    EXPECT_THROW(AppliquerVariable(maj, enreg(u"VAR;AJOU;100;;T!x!1!12a!;;1"_s)), EConvertError);
}

// Data files: a bare name of the Base folder found without regard to case; another extension
// (".GRI" in capitals included) does nothing; a name that leaves the folder is refused.
TEST_F(Appliquer, FichiersDeDonnees) {
    const QString source =
        QString::fromLocal8Bit(qgetenv("OMBRISEL_TEST_DATA")) + u"/payroll/caisses/donnees/"_s;
    ASSERT_TRUE(QFile::copy(source + u"caisses.cai"_s, cabinet.repBase + u"/Caisses.cai"_s));
    ASSERT_TRUE(QFile::copy(source + u"caisses.cai"_s, cabinet.repBase + u"/../x.cai"_s));
    TMajPaie maj;
    for (const char* nom : {"caisses.cai", "AUTRE.GRI", "x.txt", "../x.cai", "absent.cai"})
        AppliquerFichierDonnees(maj, enreg(u"FIC;AJOU;;;%1;;1"_s.arg(QLatin1String(nom))));
    ASSERT_FALSE(maj.RapportFicDonnees.isEmpty());
    EXPECT_EQ(maj.RapportFicDonnees.first(), u"Importation du fichier caisses.cai effectuée."_s);
    EXPECT_TRUE(maj.RapportFicDonnees.contains(u"Importation du fichier ../x.cai non effectuée."_s));
    EXPECT_TRUE(maj.RapportFicDonnees.contains(u"Importation du fichier absent.cai non effectuée."_s));
    EXPECT_FALSE(maj.RapportFicDonnees.join(u'\n').contains(u"GRI"_s));
    EXPECT_FALSE(maj.RapportFicDonnees.join(u'\n').contains(u"x.txt"_s));
    EXPECT_EQ(paie(u"SELECT TB_CODE FROM TYPE_BORDEREAU WHERE TB_CODE = '#URS'"_s), QStringList{u"#URS"_s});
}

// Removal of a standard rubrique: nothing for a rubrique of the firm; otherwise its parameters,
// fund lines and labels of every type go, and its plan lines with a report line.
TEST_F(Appliquer, SuppressionRubrique) {
    for (int rubrique : {100, 200})
        executer(cPaie(),
                 {u"INSERT INTO PARAM_OD_DUCS (RUB_CODE) VALUES (%1)"_s.arg(rubrique),
                  u"INSERT INTO LIGNE_CAISSE (TB_CODE, RUB_CODE) VALUES ('URS', %1)"_s.arg(rubrique),
                  u"INSERT INTO LIBELLE (LIB_TYPE, LIB_CODE) VALUES ('B', %1)"_s.arg(rubrique),
                  u"INSERT INTO LIBELLE (LIB_TYPE, LIB_CODE) VALUES ('C', %1)"_s.arg(rubrique),
                  u"INSERT INTO LIGNE_PLAN_PAIE (PP_CODE, RUB_CODE) VALUES ('01', %1)"_s.arg(rubrique)});
    TMajPaie maj;
    AppliquerSuppressionRubrique(maj, enreg(u"SRU;ASUP;100;;;;1"_s));
    AppliquerSuppressionRubrique(maj, enreg(u"SRU;ASUP;200;;;;1"_s));
    AppliquerSuppressionRubrique(maj, enreg(u"SRU;ASUP;200;;;;1"_s));
    for (const char* table : {"PARAM_OD_DUCS", "LIGNE_CAISSE", "LIGNE_PLAN_PAIE"})
        EXPECT_EQ(paie(u"SELECT RUB_CODE FROM %1"_s.arg(QLatin1String(table))), QStringList{u"100"_s})
            << table;
    EXPECT_EQ(paie(u"SELECT LIB_CODE FROM LIBELLE"_s), QStringList({u"100"_s, u"100"_s}));
    EXPECT_EQ(maj.RapportSuppRubrique, QStringList{u"200"_s});
    EXPECT_THROW(AppliquerSuppressionRubrique(maj, enreg(u"SRU;ASUP;200 OR 1=1;;;;1"_s)), EConvertError);
}

// Fund lines: a deletion also removes the fund's values of the rubrique; a modification rewrites
// the line; an addition of an existing line or a modification of a missing one does nothing.
TEST_F(Appliquer, LignesCaisse) {
    executer(
        cPaie(),
        {u"INSERT INTO LIGNE_CAISSE (TB_CODE, LD_CODE, RUB_CODE, PODC_LIB) VALUES ('URS', 'D1', 100, 'L')"_s,
         u"INSERT INTO VAR_CAISSE (TB_CODE, VARC_CODE, VARC_ANNEE, VARC_MOIS) VALUES ('URS', 100, 2024, 1)"_s,
         u"INSERT INTO VAR_CAISSE (TB_CODE, VARC_CODE, VARC_ANNEE, VARC_MOIS) VALUES ('URS', 101, 2024, 1)"_s});
    TMajPaie maj;
    AppliquerLigneCaisse(maj, enreg(u"CAI;AJOU;100;URS!D1;1!!!!!!!!!!Autre!!;;1"_s));
    AppliquerLigneCaisse(maj, enreg(u"CAI;AMOD;101;URS!D1;1!!!!!!!!!!Autre!!;;1"_s));
    AppliquerLigneCaisse(maj, enreg(u"CAI;AMOD;100;URS!D1;421!!!!false!!!!!!Nouveau!3!;;1"_s));
    EXPECT_EQ(paie(u"SELECT RUB_CODE, PODC_SAL_DEB, PODC_LIB, PODC_VERSION_CAISSE FROM LIGNE_CAISSE"_s),
              QStringList{u"100|421|Nouveau|3"_s});
    AppliquerLigneCaisse(maj, enreg(u"CAI;ASUP;100;URS!D1;;;1"_s));
    EXPECT_TRUE(paie(u"SELECT RUB_CODE FROM LIGNE_CAISSE"_s).isEmpty());
    EXPECT_EQ(paie(u"SELECT VARC_CODE FROM VAR_CAISSE"_s), QStringList{u"101"_s});
    EXPECT_EQ(maj.RapportLigneCaisse,
              QStringList({u"Rubrique 100 de la ligne \"D1\" de la caisse \"URS\" mise à jour"_s,
                           u"Rubrique 100 supprimée de la ligne \"D1\" de la caisse \"URS\""_s}));
}

} // namespace
