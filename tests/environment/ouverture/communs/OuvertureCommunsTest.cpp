// Opening of the commons for a firm: tables, firm record, rights in memory, PDF protection of the
// firm, failures of the opening, and the firm's dossier record.
#include "data/U_UtilsDiversRequetes.h"
#include "data/U_ZuvTable.h"
#include "environment/gestion/U_TypesGestion.h"
#include "foundation/fenetres/F_Attente.h"
#include "foundation/noyau/U_Test.h"
#include "platform/DateJour.h"
#include "tests/environment/ouverture/communs/FixtureOuverture.h"
#include "tests/support/DoubleYavClient.h"

#include <QtCore/QDate>

namespace {

class Ouverture : public FixtureOuverture {
protected:
    // Opens firm C for collaborator JD and the accounting, with a wait component of the caller.
    TDataModuleBDDCommun& ouvrir(const QString& cabinet = QStringLiteral("C")) {
        TDataModuleBDDCommun& m = DataModuleBDDCommun();
        m.OuvrirCommunGeneral(cabinet, QStringLiteral("JD"), aCompta, &attente);
        return m;
    }
    static QStringList valeurs(TMemDataSet& t, const QString& champ) {
        QStringList r;
        for (t.First(); !t.Eof(); t.Next())
            r << t.FieldByName(champ)->AsString();
        return r;
    }
    TAttente attente;
};

TEST_F(Ouverture, OuvreLesTablesLeCabinetEtLesDroits) {
    TDataModuleBDDCommun& m = ouvrir();
    EXPECT_TRUE(m.CommunValide);
    EXPECT_EQ(m.Collaborateur, QStringLiteral("JD"));
    EXPECT_EQ(CodeCollaborateurCourant(), QStringLiteral("JD"));
    EXPECT_EQ(AppliEnCours, aCompta);
    EXPECT_EQ(m.NbCollaborateurs, 2);
    EXPECT_TRUE(m.GenerationEcritureLocale);
    // The wait component ends with its progress reset.
    EXPECT_EQ(attente.Position(), 0);
    EXPECT_EQ(attente.ValeurMax(), 0);
    for (TZuvTable* t :
         {m.TableCABINET.get(), m.TableDOSSIER.get(), m.TablePLAN_CLASSEMENT.get(), m.TablePARITES_JOUR.get(),
          m.TableIDENTITE.get(), m.TableCOLLABORATEUR.get(), m.TableDOSSIER_COLLABORATEUR_SECURITE.get(),
          m.TableDOSSIER_SECU_EVOLUTION.get(), m.TableSECURITE_FONCTION.get(), m.TableFONCTION.get(),
          m.TablePLAN_REFERENCE.get(), m.TableMENU_COMPLEMENTAIRE.get()})
        EXPECT_TRUE(t->Active()) << t->TableName().toStdString();
    // The instance table is only for the client access.
    EXPECT_FALSE(m.TableINST_FONCTION->Active());
    EXPECT_EQ(m.TableDOSSIER_COLLABORATEUR_SECURITE->IndexName(), QStringLiteral("COL_CAB_DOS"));
    // Only the accounting menus, in their order.
    EXPECT_EQ(valeurs(*m.TableMENU_COMPLEMENTAIRE, QStringLiteral("MCOMP_LIB")),
              (QStringList{QStringLiteral("Compta 2"), QStringLiteral("Compta 1")}));

    const TEnregCabinet& c = m.EnregCabinet();
    EXPECT_EQ(c.CAB_CODE, QStringLiteral("C"));
    EXPECT_EQ(CodeCabinetCourant(), QStringLiteral("C"));
    EXPECT_EQ(c.CAB_TYPE, u'E');
    EXPECT_EQ(c.CAB_RS, QStringLiteral("Cabinet Exemple"));
    EXPECT_EQ(c.CAB_SIREN, QStringLiteral("123456789"));
    EXPECT_EQ(c.CAB_ADR_EMAIL, QStringLiteral("contact@exemple.fr"));
    EXPECT_TRUE(c.CAB_WS_ENVOI);
    EXPECT_FALSE(c.CAB_VISEUR_CONV);
    EXPECT_TRUE(c.CAB_PAYS.isEmpty());

    // Rights: one unique index each, active, the collaborator code trimmed.
    struct Cas {
        TMemDataSet* table;
        const char* index;
        int lignes;
    };
    for (const Cas& k :
         {Cas{&m.kbmMemTableFONCTION, "PrimaryKey", 3}, Cas{&m.kbmMemTableSECURITE_FONCTION, "PrimaryKey", 2},
          Cas{&m.kbmMemTableDOSSIER_COLLABORATEUR_SECURITE, "COL_DOS", 2},
          Cas{&m.KbmMemTableDOSSIER_SECU_EVOLUTION, "SECU_EVO_DOS", 1}}) {
        SCOPED_TRACE(k.table->Name().toStdString());
        EXPECT_EQ(k.table->IndexName(), QString::fromLatin1(k.index));
        EXPECT_EQ(k.table->RecordCount(), k.lignes);
    }
    EXPECT_TRUE(m.kbmMemTableSECURITE_FONCTION.FindKey({QStringLiteral("SAIS"), QStringLiteral("ECR")}));
    EXPECT_TRUE(m.kbmMemTableDOSSIER_COLLABORATEUR_SECURITE.FindKey(
        {QStringLiteral("JD"), QStringLiteral("C"), QStringLiteral("0001")}));
    EXPECT_EQ(m.kbmMemTableDOSSIER_COLLABORATEUR_SECURITE.FieldByName(QStringLiteral("COL_CODE"))->AsString(),
              QStringLiteral("JD"));
    EXPECT_TRUE(m.KbmMemTableDOSSIER_SECU_EVOLUTION.FindKey(
        {QStringLiteral("C"), QStringLiteral("0001"), QStringLiteral("SAIS")}));
    EXPECT_THROW(m.kbmMemTableFONCTION.AppendRecord({QStringLiteral("ECR"), QStringLiteral("double")}),
                 std::exception);

    // A second load reflects the tables as they are now.
    executer(QStringLiteral("DELETE FROM FONCTION WHERE FONC_CODE = 'GED'"));
    ExecuterSQL(QStringLiteral("DB_C_COMMUN"),
                QStringLiteral("DELETE FROM SECURITE_FONCTION WHERE FONC_CODE = 'BAL'"));
    m.ChargerSecuritesEnMemoire();
    EXPECT_EQ(m.kbmMemTableFONCTION.RecordCount(), 2);
    EXPECT_EQ(m.kbmMemTableSECURITE_FONCTION.RecordCount(), 1);
}

// The protection of generated PDF files follows the firm; without a password of the firm, the
// installation's default.
TEST_F(Ouverture, ProtectionPDFDuCabinet) {
    struct Cas {
        const char* proteger;
        const char* mdp;
        QString attendu;
        bool crypte;
        TModePDFA pdfa;
        TNiveauSecuritePDF niveau;
    };
    for (const Cas& k :
         {Cas{"FALSE", "secret", QString(), false, TModePDFA::Niveau3B, TNiveauSecuritePDF::Bits40},
          Cas{"TRUE", "", MotDePassePDFParDefaut(), true, TModePDFA::Aucun, TNiveauSecuritePDF::Bits128},
          Cas{"TRUE", "secret", QStringLiteral("secret"), true, TModePDFA::Aucun,
              TNiveauSecuritePDF::Bits128}}) {
        SCOPED_TRACE(std::string(k.proteger) + " " + k.mdp);
        LibererDataModuleBDDCommun();
        executer(QStringLiteral("UPDATE CABINET SET CAB_PROTEGER_PDF = %1, CAB_MDP_PDF = '%2'")
                     .arg(QString::fromLatin1(k.proteger), QString::fromLatin1(k.mdp)));
        MotDePassePDF = QStringLiteral("avant");
        OptionsCryptagePDF = k.crypte ? 0 : quint16(ppCrypterFichier | ppImprimer);
        ouvrir();
        EXPECT_EQ(MotDePassePDF, k.attendu);
        EXPECT_EQ(bool(OptionsCryptagePDF & ppCrypterFichier), k.crypte);
        EXPECT_EQ(ModePDFA, k.pdfa);
        EXPECT_EQ(NiveauSecuritePDF, k.niveau);
    }
    EXPECT_EQ(MotDePassePDFParDefaut(), QStringLiteral("KTRW"));
}

// A firm tied to the central database counts as such only while its server answers.
TEST_F(Ouverture, CabinetLieAuClientCentralSelonLeServeur) {
    auto yav = std::make_shared<test::DoubleYavClient>();
    test::InstallationYavClient garde(yav);
    for (const bool accessible : {true, false}) {
        SCOPED_TRACE(accessible);
        LibererDataModuleBDDCommun();
        yav->MySqlAccessible = accessible;
        DataModuleBDDCommun().InitialiserCommun();
        YavClientSQLServeur = yav->Serveur;
        TDataModuleBDDCommun& m = ouvrir();
        EXPECT_EQ(m.ServeurYavAccessible, accessible);
        EXPECT_EQ(m.EnregCabinet().CAB_YAV_CLIENT, accessible ? u'O' : u'N');
    }
    // Without central server the firm is not tied either; an empty column gives the null character.
    YavClientSQLServeur.clear();
    LibererDataModuleBDDCommun();
    EXPECT_EQ(ouvrir().EnregCabinet().CAB_YAV_CLIENT, u'N');
    executer(QStringLiteral("UPDATE CABINET SET CAB_YAV_CLIENT = ''"));
    LibererDataModuleBDDCommun();
    EXPECT_EQ(ouvrir().EnregCabinet().CAB_YAV_CLIENT, QChar(0));
}

// Closing the commons closes the module's tables; the next opening (another firm, say) opens them
// again, as does an opening over commons already open.
TEST_F(Ouverture, FermetureEtNouvelleOuverture) {
    TDataModuleBDDCommun& m = ouvrir();
    ouvrir();
    EXPECT_TRUE(m.TableCABINET->Active());
    m.FermerCommun();
    EXPECT_FALSE(m.TableCABINET->Active());
    EXPECT_FALSE(m.TableDOSSIER->Active());
    ouvrir();
    EXPECT_TRUE(m.CommunValide);
    EXPECT_TRUE(m.TableDOSSIER->Active());
    m.InitialiserDossier(QStringLiteral("0001"));
    EXPECT_EQ(m.EnregDossier().DOS_RS, QStringLiteral("Boulangerie Martin"));
}

TEST_F(Ouverture, CabinetIntrouvableOuSansType) {
    try {
        ouvrir(QStringLiteral("Z"));
        ADD_FAILURE();
    } catch (const EGestion& e) {
        EXPECT_EQ(MessageException(e), QStringLiteral("Code cabinet \"Z\" introuvable !"));
    }
    executer(QStringLiteral("UPDATE CABINET SET CAB_TYPE = ''"));
    LibererDataModuleBDDCommun();
    try {
        ouvrir();
        ADD_FAILURE();
    } catch (const EGestion& e) {
        EXPECT_EQ(MessageException(e),
                  QStringLiteral("Le champ CAB_TYPE du cabinet \"C\" n'est pas renseigné !"));
    }
}

// A table that cannot be opened stops the opening with its message; in hidden mode the opening
// goes on and the commons are marked invalid.
TEST_F(Ouverture, TableQuiNeSOuvrePas) {
    // IDENTITE left out of the structure.
    const QString structure = repBase + QStringLiteral("/DB_C_COMMUN.STRUCT");
    QStringList lignes = QString::fromLatin1(test::lireFichier(structure)).split(QStringLiteral("\r\n"));
    lignes.removeIf([](const QString& l) { return l.startsWith(QStringLiteral("IDENTITE")); });
    dossier.ecrire(QStringLiteral("Base/DB_C_COMMUN.STRUCT"), lignes.join(QStringLiteral("\r\n")).toLatin1());
    try {
        ouvrir();
        ADD_FAILURE();
    } catch (const EGestion& e) {
        EXPECT_TRUE(MessageException(e).startsWith(
            QStringLiteral("Un problème est survenu lors de l'ouverture de la table IDENTITE \r\n")))
            << e.what();
    }
    EXPECT_FALSE(DataModuleBDDCommun().CommunValide);
    LibererDataModuleBDDCommun();
    DataModuleBDDCommun().ModeMasque = true;
    TDataModuleBDDCommun& m = ouvrir();
    EXPECT_FALSE(m.CommunValide);
    EXPECT_TRUE(m.TableFONCTION->Active());
    EXPECT_EQ(m.kbmMemTableFONCTION.RecordCount(), 3);
}

// Without a wait component of the caller, the module's own wait window runs the opening and shows
// its failure once; the caller then gets the silent abort.
TEST_F(Ouverture, FenetreAttenteDuModule) {
    TDataModuleBDDCommun& m = DataModuleBDDCommun();
    EXPECT_EQ(m.AttenteOuvrirCommun->Titre(), QStringLiteral("Patientez..."));
    EXPECT_EQ(m.AttenteOuvrirCommun->Texte(), QStringLiteral("Ouverture des communs..."));
    m.OuvrirCommunGeneral(QStringLiteral("C"), QStringLiteral("JD"), aCompta);
    EXPECT_TRUE(m.CommunValide);
    EXPECT_EQ(m.EnregCabinet().CAB_RS, QStringLiteral("Cabinet Exemple"));

    LibererDataModuleBDDCommun();
    executer(QStringLiteral("UPDATE CABINET SET CAB_TYPE = ''"));
    TInterceptionMessages messages;
    EXPECT_THROW(
        DataModuleBDDCommun().OuvrirCommunGeneral(QStringLiteral("C"), QStringLiteral("JD"), aCompta),
        EAbort);
    EXPECT_EQ(messages.Textes(),
              QStringList{QStringLiteral("Le champ CAB_TYPE du cabinet \"C\" n'est pas renseigné !")});

    // In silent mode the opening runs without window: the failure reaches the caller as it is.
    LibererDataModuleBDDCommun();
    DataModuleBDDCommun().ModeSilencieux = true;
    EXPECT_THROW(
        DataModuleBDDCommun().OuvrirCommunGeneral(QStringLiteral("C"), QStringLiteral("JD"), aCompta),
        EGestion);
    EXPECT_EQ(messages.Textes().size(), 1);
}

// The firm opening reaches the module through its hook.
TEST_F(Ouverture, CrochetDeLOuvertureDuCabinet) {
    DataModuleBDDCommun();
    ASSERT_TRUE(CrochetsOuvertureCommuns().OuvrirCommuns);
    CrochetsOuvertureCommuns().OuvrirCommuns(QStringLiteral("C"), QStringLiteral("ADMIN"), aPaie, attente);
    EXPECT_EQ(DataModuleBDDCommun().Collaborateur, QStringLiteral("ADMIN"));
    EXPECT_EQ(valeurs(*DataModuleBDDCommun().TableMENU_COMPLEMENTAIRE, QStringLiteral("MCOMP_LIB")),
              QStringList{QStringLiteral("Paie")});
    LibererDataModuleBDDCommun();
    EXPECT_FALSE(CrochetsOuvertureCommuns().OuvrirCommuns);
}

// ---- Dossier record

TEST_F(Ouverture, DossierChargeEtOublie) {
    TDataModuleBDDCommun& m = ouvrir();
    m.InitialiserDossier(QStringLiteral("0001"));
    const TEnregDossier& d = m.EnregDossier();
    EXPECT_EQ(d.CAB_CODE, QStringLiteral("C"));
    EXPECT_EQ(d.DOS_CODE, QStringLiteral("0001"));
    EXPECT_EQ(CodeDossierCourant(), QStringLiteral("0001"));
    EXPECT_EQ(d.DOS_RS, QStringLiteral("Boulangerie Martin"));
    EXPECT_EQ(d.DOS_DEB_EX0, DateEnJour(QDate(2024, 1, 1)));
    EXPECT_EQ(d.DOS_FIN_EX0, DateEnJour(QDate(2024, 12, 31)));
    EXPECT_EQ(d.DOS_MON_EX0, u'E');
    EXPECT_EQ(d.DOS_IMP, u'S');
    EXPECT_EQ(d.DOS_GRP_TYPE, u' '); // empty column
    EXPECT_EQ(d.PR_CODE, QStringLiteral("PCG"));
    EXPECT_EQ(d.DOS_REG, QStringLiteral("BI"));
    EXPECT_TRUE(d.DOS_MORALE);
    EXPECT_EQ(d.DOS_TITRE, QStringLiteral("SARL"));
    EXPECT_EQ(d.DOS_BLOQUE, 2);
    EXPECT_EQ(d.BQE_CODE, 7);
    EXPECT_EQ(d.DOS_TEL2, QStringLiteral("0102030405"));
    // The reference roots of the dossier's plan, on the root index.
    EXPECT_EQ(m.NbRacineReference, 2);
    EXPECT_EQ(m.kbmMemTableRACINE_REFERENCE.IndexName(), QStringLiteral("RR_RAC"));
    EXPECT_EQ(valeurs(m.kbmMemTableRACINE_REFERENCE, QStringLiteral("RR_RAC")),
              (QStringList{QStringLiteral("2"), QStringLiteral("401")}));

    m.InitialiserDossier(QStringLiteral("0002"));
    EXPECT_EQ(m.EnregDossier().DOS_GRP_TYPE, u'M');
    EXPECT_EQ(m.EnregDossier().DOS_IMP, u'I');
    EXPECT_EQ(m.NbRacineReference, 1);

    // A dossier that does not exist leaves the record as it was.
    try {
        m.InitialiserDossier(QStringLiteral("0099"));
        ADD_FAILURE();
    } catch (const EGestion& e) {
        EXPECT_EQ(MessageException(e), QStringLiteral("Dossier \"C0099\" non trouvé !"));
    }
    EXPECT_EQ(CodeDossierCourant(), QStringLiteral("0002"));

    m.ReinitialiserDossier();
    EXPECT_FALSE(DossierOuvert());
    EXPECT_TRUE(m.EnregDossier().PR_CODE.isEmpty());
    EXPECT_EQ(m.EnregDossier().DOS_DEB_EX0, 0.0);
    EXPECT_EQ(m.EnregDossier().DOS_MON_EX0, QChar(0));
    EXPECT_EQ(m.EnregDossier().DOS_IMP, u' ');
    EXPECT_EQ(m.NbRacineReference, 0);
    EXPECT_EQ(m.kbmMemTableRACINE_REFERENCE.RecordCount(), 0);
}

// ---- GED filing plan

TEST_F(Ouverture, PlanDeClassement) {
    TDataModuleBDDCommun& m = ouvrir();
    m.AjouterPlanClassement(QStringLiteral("ECR"));
    m.AjouterPlanClassement(QStringLiteral("ECR"));
    m.AjouterPlanClassement(QStringLiteral("BAL")); // present: unchanged
    EXPECT_EQ(NbEnreg(QStringLiteral("DB_C_COMMUN"), QStringLiteral("PLAN_CLASSEMENT")), 2);
    m.ModifierPlanClassement(QStringLiteral("ECR"), QStringLiteral("Compta\\Saisie"), 12, true);
    auto q = CreerObjetRequete(QStringLiteral("DB_C_COMMUN"),
                               QStringLiteral("SELECT * FROM PLAN_CLASSEMENT WHERE FONC_CODE = 'ECR'"));
    EXPECT_EQ(q->FieldByName(QStringLiteral("ARBOGED_CH"))->AsString(), QStringLiteral("Compta\\Saisie"));
    EXPECT_EQ(q->FieldByName(QStringLiteral("ARBOGED_ID"))->AsInteger(), 12);
    EXPECT_TRUE(q->FieldByName(QStringLiteral("PC_MODE_AUTO"))->AsBoolean());
    try {
        m.ModifierPlanClassement(QStringLiteral("XXX"), QString(), 0, false);
        ADD_FAILURE();
    } catch (const EGestion& e) {
        EXPECT_EQ(MessageException(e), QStringLiteral("Code de plan de classement \"XXX\" introuvable !"));
    }
}

TEST_F(Ouverture, AccesClientDeLaSocieteElleMeme) {
    TDataModuleBDDCommun& m = DataModuleBDDCommun();
    struct Cas {
        bool accesClient, collab, attendu;
    };
    for (const Cas& k : {Cas{false, false, false}, Cas{true, false, true}, Cas{true, true, false}}) {
        m.ModeAccesClient = k.accesClient;
        m.AccesCollabComptaDastelWeb = k.collab;
        EXPECT_EQ(m.AccesClientComptaDastelWeb(), k.attendu);
    }
}

} // namespace
