// A firm whose commons are made from the firm's description (Jet store file and structure file):
// firm "C" with dossiers 0001 and 0002, two collaborators and their rights.
#pragma once
#include "environment/configuration/U_ChargementEnvironnement.h"
#include "environment/donnees/D_BDDCommun.h"
#include "foundation/noyau/U_UtilsDivers.h"
#include "tests/environment/donnees/communs/FixtureCommuns.h"
#include "tests/support/BasesFamilles.h"

// Creates a commons database in a temporary folder, fills it with a small known data set and puts
// a configuration file naming that folder on the command line. It does not open the commons: each
// derived test does so itself, and can first change rows with executer. Since an opening changes
// the management context and the PDF settings, SetUp copies them and TearDown restores them after
// releasing the module. The base fixture is set up first and torn down last, because its folder
// and structure files are used in between.
class FixtureOuverture : public FixtureCommuns {
protected:
    void SetUp() override {
        FixtureCommuns::SetUp();
        contexte = ContexteGestion();
        repCommun = dossier.fichier(QStringLiteral("Commun"));
        // The folder has to exist before the database file can be created inside it.
        QDir().mkpath(repCommun);
        commun = dossier.fichier(QStringLiteral("Commun/C_COMMUN.MDB"));
        TJetStore c = test::creerBaseFamille(QStringLiteral("C_COMMUN"), commun, repBase);
        // Expected values elsewhere depend on these rows. Plan PCG has two reference roots and ASS
        // one, so dossier 0001 loads 2 and dossier 0002 loads 1. The roots '401' and '2' are
        // inserted against their sorted order, as are the two accounting menus, whose MCOMP_ORDRE
        // is 2 then 1. 'JD   ' is padded to show that the rights in memory hold the trimmed code.
        // Jet date literals are month first: #07/01/2024# is 1 July 2024.
        for (
            const char* sql : {
                "INSERT INTO VERSION (VER_NUM) VALUES (100)",
                "INSERT INTO CABINET (CAB_CODE, CAB_TYPE, CAB_YAV_CLIENT, CAB_WS_ENVOI, CAB_VISEUR_CONV, "
                "CAB_RS, "
                "CAB_SIREN, CAB_ADR_EMAIL, CAB_PROTEGER_PDF, CAB_MDP_PDF) VALUES ('C', 'E', 'O', TRUE, "
                "FALSE, "
                "'Cabinet Exemple', '123456789', 'contact@exemple.fr', TRUE, '')",
                "INSERT INTO DOSSIER (CAB_CODE, DOS_CODE, DOS_RS, DOS_DEB_EX0, DOS_FIN_EX0, DOS_MON_EX0, "
                "DOS_IMP, "
                "DOS_GRP_TYPE, PR_CODE, DOS_REG, DOS_MORALE, DOS_TITRE, DOS_BLOQUE, BQE_CODE, DOS_TEL2) "
                "VALUES "
                "('C', '0001', 'Boulangerie Martin', #01/01/2024#, #12/31/2024#, 'E', 'S', '', 'PCG', 'BI', "
                "TRUE, "
                "'SARL', 2, 7, '0102030405')",
                "INSERT INTO DOSSIER (CAB_CODE, DOS_CODE, DOS_RS, DOS_DEB_EX0, DOS_FIN_EX0, DOS_MON_EX0, "
                "DOS_IMP, "
                "DOS_GRP_TYPE, PR_CODE) VALUES ('C', '0002', 'Garage', #07/01/2024#, #06/30/2025#, 'E', 'I', "
                "'M', 'ASS')",
                "INSERT INTO COLLABORATEUR (COL_CODE, COL_LIB) VALUES ('ADMIN', 'Administrateur')",
                "INSERT INTO COLLABORATEUR (COL_CODE, COL_LIB) VALUES ('JD', 'Jean Dupont')",
                "INSERT INTO DOSSIER_COLLABORATEUR_SECURITE (COL_CODE, SECU_CODE, CAB_CODE, DOS_CODE) VALUES "
                "('ADMIN', 'TOUT', '*', '')",
                "INSERT INTO DOSSIER_COLLABORATEUR_SECURITE (COL_CODE, SECU_CODE, CAB_CODE, DOS_CODE) VALUES "
                "('JD   ', 'SAIS', 'C', '0001')",
                "INSERT INTO DOSSIER_SECU_EVOLUTION (CAB_CODE, DOS_CODE, SECU_CODE) VALUES ('C', '0001', "
                "'SAIS')",
                "INSERT INTO SECURITE_FONCTION (SECU_CODE, FONC_CODE) VALUES ('SAIS', 'ECR')",
                "INSERT INTO SECURITE_FONCTION (SECU_CODE, FONC_CODE) VALUES ('SAIS', 'BAL')",
                "INSERT INTO FONCTION (FONC_CODE, FONC_LIB) VALUES ('ECR', 'Saisie')",
                "INSERT INTO FONCTION (FONC_CODE, FONC_LIB) VALUES ('BAL', 'Balance')",
                "INSERT INTO FONCTION (FONC_CODE, FONC_LIB) VALUES ('GED', 'GED')",
                "INSERT INTO PLAN_REFERENCE (PR_CODE, PR_LIB) VALUES ('PCG', 'Plan comptable')",
                "INSERT INTO RACINE_REFERENCE (RR_CODE, PR_CODE, RR_RAC) VALUES (1, 'PCG', '401')",
                "INSERT INTO RACINE_REFERENCE (RR_CODE, PR_CODE, RR_RAC) VALUES (2, 'PCG', '2')",
                "INSERT INTO RACINE_REFERENCE (RR_CODE, PR_CODE, RR_RAC) VALUES (3, 'ASS', '6')",
                "INSERT INTO MENU_COMPLEMENTAIRE (MCOMP_CODE, MCOMP_ORDRE, MCOMP_COMPTA, MCOMP_LIB) VALUES "
                "(1, 2, TRUE, 'Compta 1')",
                "INSERT INTO MENU_COMPLEMENTAIRE (MCOMP_CODE, MCOMP_ORDRE, MCOMP_COMPTA, MCOMP_LIB) VALUES "
                "(2, 1, TRUE, 'Compta 2')",
                "INSERT INTO MENU_COMPLEMENTAIRE (MCOMP_CODE, MCOMP_ORDRE, MCOMP_COMPTA, MCOMP_LIB) VALUES "
                "(3, 3, FALSE, 'Paie')",
                "INSERT INTO PLAN_CLASSEMENT (FONC_CODE, ARBOGED_ID) VALUES ('BAL', 4)",
                "INSERT INTO PARAMETRES_APPLICATION (PAR_CODE, PAR_GENECR_LOCAL) VALUES (1, TRUE)",
            })
            c.executer(QString::fromLatin1(sql));
        // RepCommun names the folder, not the database file. RepTemporaire keeps the value already
        // in force, so the configuration does not move the temporary folder.
        const QString config = dossier.ecrire(
            QStringLiteral("firme.cfg"),
            (QStringLiteral("RepCommun=%1\r\nRepTemporaire=%2\r\n").arg(repCommun, RepTemporaire)).toUtf8());
        AjouterParametre(QStringLiteral("/FICHIERCONFIG=") + config);
        // These four are copied before any opening, because opening a firm sets them from its
        // CAB_PROTEGER_PDF and CAB_MDP_PDF columns.
        motDePassePDF = MotDePassePDF;
        optionsPDF = OptionsCryptagePDF;
        modePDFA = ModePDFA;
        niveauPDF = NiveauSecuritePDF;
    }
    void TearDown() override {
        // Released before the settings are cleared and restored, so the module never closes over a
        // half-restored environment.
        LibererDataModuleBDDCommun();
        // RepTemporaire is carried across the clearing of the settings, so the base TearDown,
        // which runs last, finds the same value as before.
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

    // repCommun is the folder written to the configuration; commun is the full path of the
    // database file, which executer opens anew at each call.
    QString repCommun, commun;
    TContexteGestion contexte;
    QString motDePassePDF;
    // These initial values only stand until SetUp copies the globals over them.
    quint16 optionsPDF = 0;
    TModePDFA modePDFA = TModePDFA::Aucun;
    TNiveauSecuritePDF niveauPDF = TNiveauSecuritePDF::Bits40;
};
