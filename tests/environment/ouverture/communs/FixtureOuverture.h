// A firm whose commons hold every table the commons opening reads, described once (Jet store file
// and structure file): firm "C" with dossiers 0001 and 0002, two collaborators and their rights.
#pragma once
#include "environment/configuration/U_ChargementEnvironnement.h"
#include "environment/donnees/D_BDDCommun.h"
#include "foundation/U_UtilsDivers.h"
#include "tests/environment/donnees/communs/FixtureCommuns.h"
#include "tests/environment/donnees/compta/BaseDecrite.h"

#include <initializer_list>

class FixtureOuverture : public FixtureCommuns {
protected:
    static QStringList cols(std::initializer_list<const char*> l) {
        QStringList r;
        for (const char* c : l)
            r << QString::fromLatin1(c);
        return r;
    }
    static test::TableDecrite tab(const char* nom, std::initializer_list<const char*> c,
                                  std::initializer_list<const char*> cle, std::initializer_list<const char*> index = {}) {
        return test::TableDecrite{QString::fromLatin1(nom), cols(c), cols(cle), cols(index)};
    }

    void SetUp() override {
        FixtureCommuns::SetUp();
        contexte = ContexteGestion();
        repCommun = dossier.fichier(QStringLiteral("Commun"));
        QDir().mkpath(repCommun);
        commun = dossier.fichier(QStringLiteral("Commun/C_COMMUN.MDB"));
        TJetStore c = test::creerBaseDecrite(
            commun, repBase + QStringLiteral("/DB_C_COMMUN.STRUCT"),
            {tab("VERSION", {"VER_NUM:INTEGER"}, {}),
             tab("UTILISATEUR", {"UTI_CODE:VARCHAR:30", "UTI_APPLI:VARCHAR:1", "UTI_DATE_HEURE:DATETIME",
                                 "UTI_FICHE:VARCHAR:100", "UTI_NOM_FICHE:VARCHAR:100", "UTI_TRAIT_EN_COURS:BOOLEAN"},
                 {}),
             tab("CABINET",
                 {"CAB_CODE:VARCHAR:10", "CAB_TYPE:VARCHAR:1", "CAB_YAV_CLIENT:VARCHAR:1", "CAB_WS_ENVOI:BOOLEAN",
                  "CAB_VISEUR_CONV:BOOLEAN", "CAB_RS:VARCHAR:50", "CAB_NUM_VOIE:VARCHAR:4", "CAB_NAT_VOIE:VARCHAR:27",
                  "CAB_HAMEAU:VARCHAR:32", "CAB_CPLT:VARCHAR:32", "CAB_POSTAL:VARCHAR:5", "CAB_BUREAU:VARCHAR:27",
                  "CAB_TEL:VARCHAR:20", "CAB_FAX:VARCHAR:20", "CAB_EXPERT:VARCHAR:50", "CAB_SIREN:VARCHAR:9",
                  "CAB_NIC:VARCHAR:5", "CAB_FRP:VARCHAR:15", "CAB_NUM_EMET:VARCHAR:20", "CAB_ENVOIMAIL_EMET:VARCHAR:100",
                  "CAB_ENVOIMAIL_EMET_PAIE:VARCHAR:100", "CAB_PAYS:VARCHAR:3", "CAB_ADR_EMAIL:VARCHAR:100",
                  "CAB_DISTRI_ETRANGER:VARCHAR:50", "CAB_WS_CPT_UTIL_PAIE:VARCHAR:50", "CAB_PROTEGER_PDF:BOOLEAN",
                  "CAB_MDP_PDF:VARCHAR:50"},
                 {"CAB_CODE"}),
             tab("DOSSIER",
                 {"CAB_CODE:VARCHAR:10", "DOS_CODE:VARCHAR:10", "DOS_RS:VARCHAR:50", "DOS_DEB_EX0:DATETIME",
                  "DOS_FIN_EX0:DATETIME", "DOS_MON_EX0:VARCHAR:1", "DOS_APPLI:VARCHAR:20", "DOS_IMP:VARCHAR:1",
                  "DOS_CDI:VARCHAR:2", "DOS_INSP:VARCHAR:3", "DOS_REG_FISC:VARCHAR:2", "DOS_ADR_EMAIL:VARCHAR:100",
                  "DOS_GRP_TYPE:VARCHAR:1", "DOS_REG:VARCHAR:2", "PR_CODE:VARCHAR:3", "DOS_GRP_MERE:VARCHAR:10",
                  "DOS_ARRET_ACTIVITE:INTEGER", "DOS_MAJADR:BOOLEAN", "DOS_PUBLI_WEB_PAIE:BOOLEAN", "DOS_PUBLI_WEB:BOOLEAN",
                  "DOS_GRP_SORTIE:BOOLEAN", "DOS_GRP_NON_INTEGRE_FISC:BOOLEAN", "CPT_CODE:VARCHAR:13",
                  "DOS_MORALE:BOOLEAN", "DOS_TITRE:VARCHAR:30", "DOS_PRENOM:VARCHAR:50", "ADR_CODE:VARCHAR:10",
                  "DOS_MDP:VARCHAR:41", "DOS_ADR_EMAIL_PAIE:VARCHAR:100", "DOS_BLOQUE_PAIE:INTEGER",
                  "DOS_SIREN:VARCHAR:9", "DOS_BLOQUE:INTEGER", "DOS_NAT_VOIE:VARCHAR:27", "DOS_NUM_VOIE:VARCHAR:4",
                  "DOS_HAMEAU:VARCHAR:32", "DOS_CPLT:VARCHAR:32", "DOS_POSTAL:VARCHAR:5", "DOS_BUREAU:VARCHAR:27",
                  "DOS_TEL:VARCHAR:20", "DOS_TEL2:VARCHAR:20", "DOS_FAX:VARCHAR:20", "DOS_AFF_OBS:BOOLEAN",
                  "DOS_OBS:MEMO", "DOS_NB_SAL:INTEGER", "DOS_NIC:VARCHAR:5", "DOS_CEE:VARCHAR:17",
                  "DOS_INSEE:VARCHAR:5", "BQE_CODE:INTEGER", "TIER_REGL:VARCHAR:1", "DOS_PAYS:VARCHAR:3",
                  "DOS_ETRANGER:BOOLEAN", "DOS_IMPLANTATION:VARCHAR:2", "DOS_TAILLE_PIED:INTEGER",
                  "DOS_ASSOCIE:VARCHAR:30", "DOS_FRP:VARCHAR:15", "DOS_NAF:VARCHAR:5", "STA_CODE:VARCHAR:10",
                  "DOS_TENUE:BOOLEAN", "DOS_PROFESSION:VARCHAR:50", "DOS_IMPOSITION_FR:BOOLEAN", "DOS_ICS:VARCHAR:35",
                  "DOS_DAT_SORTIE:DATETIME", "DOS_MIGRE:BOOLEAN", "DOS_FORCER_CAB_CODE:VARCHAR:1",
                  "DOS_LIBERE_COMPTA:INTEGER", "DOS_LIBERE_PAIE:INTEGER", "DOS_DECL_2258:BOOLEAN"},
                 {"CAB_CODE", "DOS_CODE"}),
             tab("PLAN_CLASSEMENT", {"FONC_CODE:VARCHAR:10", "ARBOGED_CH:VARCHAR:255", "ARBOGED_ID:INTEGER",
                                     "PC_MODE_AUTO:BOOLEAN"},
                 {"FONC_CODE"}),
             tab("PARITES_JOUR", {"PARITES_CODE:VARCHAR:3", "PARITES_JOUR_DATE:DATETIME", "PARITES_JOUR_TAUX:FLOAT"},
                 {"PARITES_CODE", "PARITES_JOUR_DATE"}),
             tab("IDENTITE", {"ID_CODE:INTEGER", "ID_LIB:VARCHAR:50"}, {"ID_CODE"}),
             tab("COLLABORATEUR", {"COL_CODE:VARCHAR:10", "COL_LIB:VARCHAR:50", "COL_MDP:VARCHAR:41"}, {"COL_CODE"}),
             tab("DOSSIER_COLLABORATEUR_SECURITE",
                 {"DCS_AUTO:AUTOINC", "COL_CODE:VARCHAR:10", "SECU_CODE:VARCHAR:10", "CAB_CODE:VARCHAR:10",
                  "DOS_CODE:VARCHAR:10"},
                 {"DCS_AUTO"}, {"COL_CAB_DOS=COL_CODE;CAB_CODE;DOS_CODE"}),
             tab("DOSSIER_SECU_EVOLUTION", {"CAB_CODE:VARCHAR:10", "DOS_CODE:VARCHAR:10", "SECU_CODE:VARCHAR:10",
                                            "DSE_DROIT:INTEGER"},
                 {"CAB_CODE", "DOS_CODE", "SECU_CODE"}),
             tab("SECURITE_FONCTION", {"SECU_CODE:VARCHAR:10", "FONC_CODE:VARCHAR:10", "SF_DROIT:INTEGER"},
                 {"SECU_CODE", "FONC_CODE"}),
             tab("FONCTION", {"FONC_CODE:VARCHAR:10", "FONC_LIB:VARCHAR:50"}, {"FONC_CODE"}),
             tab("PLAN_REFERENCE", {"PR_CODE:VARCHAR:3", "PR_LIB:VARCHAR:50"}, {"PR_CODE"}),
             tab("RACINE_REFERENCE", {"RR_CODE:INTEGER", "PR_CODE:VARCHAR:3", "RR_RAC:VARCHAR:13"}, {"RR_CODE"}),
             tab("MENU_COMPLEMENTAIRE", {"MCOMP_CODE:INTEGER", "MCOMP_ORDRE:INTEGER", "MCOMP_COMPTA:BOOLEAN",
                                         "MCOMP_LIB:VARCHAR:50"},
                 {"MCOMP_CODE"}, {"MCOMP_ORDRE=MCOMP_ORDRE"}),
             tab("INST_FONCTION", {"IF_CODE:INTEGER", "FONC_CODE:VARCHAR:10"}, {"IF_CODE"}),
             tab("PARAMETRES_APPLICATION", {"PAR_CODE:INTEGER", "PAR_GENECR_LOCAL:BOOLEAN", "PAR_UTILISATION:DATETIME"},
                 {"PAR_CODE"})});
        for (const char* sql : {
                 "INSERT INTO VERSION (VER_NUM) VALUES (100)",
                 "INSERT INTO CABINET (CAB_CODE, CAB_TYPE, CAB_YAV_CLIENT, CAB_WS_ENVOI, CAB_VISEUR_CONV, CAB_RS, "
                 "CAB_SIREN, CAB_ADR_EMAIL, CAB_PROTEGER_PDF, CAB_MDP_PDF) VALUES ('C', 'E', 'O', TRUE, FALSE, "
                 "'Cabinet Exemple', '123456789', 'contact@exemple.fr', TRUE, '')",
                 "INSERT INTO DOSSIER (CAB_CODE, DOS_CODE, DOS_RS, DOS_DEB_EX0, DOS_FIN_EX0, DOS_MON_EX0, DOS_IMP, "
                 "DOS_GRP_TYPE, PR_CODE, DOS_REG, DOS_MORALE, DOS_TITRE, DOS_BLOQUE, BQE_CODE, DOS_TEL2) VALUES "
                 "('C', '0001', 'Boulangerie Martin', #01/01/2024#, #12/31/2024#, 'E', 'S', '', 'PCG', 'BI', TRUE, "
                 "'SARL', 2, 7, '0102030405')",
                 "INSERT INTO DOSSIER (CAB_CODE, DOS_CODE, DOS_RS, DOS_DEB_EX0, DOS_FIN_EX0, DOS_MON_EX0, DOS_IMP, "
                 "DOS_GRP_TYPE, PR_CODE) VALUES ('C', '0002', 'Garage', #07/01/2024#, #06/30/2025#, 'E', 'I', 'M', 'ASS')",
                 "INSERT INTO COLLABORATEUR (COL_CODE, COL_LIB) VALUES ('ADMIN', 'Administrateur')",
                 "INSERT INTO COLLABORATEUR (COL_CODE, COL_LIB) VALUES ('JD', 'Jean Dupont')",
                 "INSERT INTO DOSSIER_COLLABORATEUR_SECURITE (COL_CODE, SECU_CODE, CAB_CODE, DOS_CODE) VALUES "
                 "('ADMIN', 'TOUT', '*', '')",
                 "INSERT INTO DOSSIER_COLLABORATEUR_SECURITE (COL_CODE, SECU_CODE, CAB_CODE, DOS_CODE) VALUES "
                 "('JD   ', 'SAISIE', 'C', '0001')",
                 "INSERT INTO DOSSIER_SECU_EVOLUTION VALUES ('C', '0001', 'SAISIE', 1)",
                 "INSERT INTO SECURITE_FONCTION VALUES ('SAISIE', 'ECR', 1)",
                 "INSERT INTO SECURITE_FONCTION VALUES ('SAISIE', 'BAL', 0)",
                 "INSERT INTO FONCTION VALUES ('ECR', 'Saisie')",
                 "INSERT INTO FONCTION VALUES ('BAL', 'Balance')",
                 "INSERT INTO FONCTION VALUES ('GED', 'GED')",
                 "INSERT INTO PLAN_REFERENCE VALUES ('PCG', 'Plan comptable')",
                 "INSERT INTO RACINE_REFERENCE VALUES (1, 'PCG', '401')",
                 "INSERT INTO RACINE_REFERENCE VALUES (2, 'PCG', '2')",
                 "INSERT INTO RACINE_REFERENCE VALUES (3, 'ASS', '6')",
                 "INSERT INTO MENU_COMPLEMENTAIRE VALUES (1, 2, TRUE, 'Compta 1')",
                 "INSERT INTO MENU_COMPLEMENTAIRE VALUES (2, 1, TRUE, 'Compta 2')",
                 "INSERT INTO MENU_COMPLEMENTAIRE VALUES (3, 3, FALSE, 'Paie')",
                 "INSERT INTO PLAN_CLASSEMENT (FONC_CODE, ARBOGED_ID) VALUES ('BAL', 4)",
                 "INSERT INTO PARAMETRES_APPLICATION (PAR_CODE, PAR_GENECR_LOCAL) VALUES (1, TRUE)",
             })
            c.executer(QString::fromLatin1(sql));
        const QString config = dossier.ecrire(
            QStringLiteral("firme.cfg"),
            (QStringLiteral("RepCommun=%1\r\nRepTemporaire=%2\r\n").arg(repCommun, RepTemporaire)).toUtf8());
        AjouterParametre(QStringLiteral("/FICHIERCONFIG=") + config);
        motDePassePDF = MotDePassePDF;
        optionsPDF = OptionsCryptagePDF;
        modePDFA = ModePDFA;
        niveauPDF = NiveauSecuritePDF;
    }
    void TearDown() override {
        LibererDataModuleBDDCommun();
        const QString temporaire = RepTemporaire;
        ViderReglagesEnvironnement();
        RepTemporaire = temporaire;
        ContexteGestion() = contexte;
        MotDePassePDF = motDePassePDF;
        OptionsCryptagePDF = optionsPDF;
        ModePDFA = modePDFA;
        NiveauSecuritePDF = niveauPDF;
        FixtureCommuns::TearDown();
    }
    // Runs a statement on the commons file.
    void executer(const QString& sql) { TJetStore(commun).executer(sql); }

    QString repCommun, commun;
    TContexteGestion contexte;
    QString motDePassePDF;
    quint16 optionsPDF = 0;
    TModePDFA modePDFA = TModePDFA::Aucun;
    TNiveauSecuritePDF niveauPDF = TNiveauSecuritePDF::Bits40;
};
