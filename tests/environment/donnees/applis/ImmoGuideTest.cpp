// The fixed-asset and review-guide data modules on a generated firm: their dossier bases opened
// beside the accounting base, the fixed-asset ranges kept by the table's events, and the review
// guide's commons with and without the standard guide.
#include "data/U_EnregistrementDonnees.h"
#include "tests/environment/donnees/applis/FixtureApplis.h"

#include "data/U_UtilsDiversRequetes.h"
#include "environment/donnees/U_RelationsCommuns.h"
#include "environment/donnees/U_RelationsComptaVantor.h"
#include "environment/miseajour/U_MAJBase.h"

namespace {

// Checks the fixed-asset and review-guide modules from opening to closing, on databases that
// FixtureApplis generates. Opening a dossier base needs ouvrirDossierCompta() first, while the
// guide's commons open without it. The helpers write through the module's own IMMOBILISATIONS
// table so that its events run, whereas ExecuterSQL goes round them; the range tests use that
// difference to tell a full reading from a simple adjustment of a bound. The last test needs only
// the registered engines, no firm.
class Applis : public FixtureApplis {
protected:
    // Asks the commons by SQL at each call, so the answer is what is stored there at that moment
    // and not what a table component holds.
    QString dosAppli() {
        auto q = CreerObjetRequete(QStringLiteral("DB_C_COMMUN"),
                                   QStringLiteral("SELECT DOS_APPLI FROM DOSSIER WHERE DOS_CODE = %1")
                                       .arg(LitteralTexteJet(cabinet.codesDossiers.first())));
        return q->FieldByName(QStringLiteral("DOS_APPLI"))->AsString();
    }
    // The assets table positioned on a number.
    TZuvTable& immobilisation(const QString& num) {
        // EXPECT and not ASSERT, because a fatal assertion cannot be used in a function that
        // returns a value. When the number is missing the failure is recorded but the caller still
        // gets the table, on whatever row it stands, so a Delete or Edit that follows would hit
        // that row.
        TZuvTable& t = *DataModuleBDDImmo().TableIMMOBILISATIONS;
        EXPECT_TRUE(t.Locate(QStringLiteral("IM_NUM"), num)) << num.toStdString();
        return t;
    }
    // Adds the row through the module's table, so the handlers of its Append and Post run as they
    // would for a user. A row inserted by SQL would leave the kept ranges as they were.
    void ajouter(const QString& num) {
        TZuvTable& t = *DataModuleBDDImmo().TableIMMOBILISATIONS;
        t.Append();
        t.FieldByName(QStringLiteral("IM_NUM"))->SetAsString(num);
        t.FieldByName(QStringLiteral("IM_LIB"))->SetAsString(QStringLiteral("Nouvelle"));
        // Boolean fields are picked by type, so each one gets a definite false before the Post
        // whatever columns the table has.
        for (int i = 0; i < t.FieldCount(); ++i)
            if (t.Fields(i)->DataType() == ftBoolean)
                t.Fields(i)->SetAsBoolean(false);
        // The bounds are adjusted after this call, so callers can compare MasquesImmo() as soon as
        // the helper returns.
        t.Post();
    }
};

TEST_F(Applis, OuvertureDossierSansDossierDeComptabilite) {
    // Guards the premise: with a dossier already open the two refusals below would not be
    // exercised.
    ASSERT_FALSE(DossierOuvert());
    const std::function<void()> ouvertures[] = {[] { DataModuleBDDImmo().OuvrirDossier(); },
                                                [] { DataModuleBDDGuideRev().OuvrirDossier(); }};
    // Both modules have to refuse with the same EGestion text. Another type of exception is not
    // caught here and fails the test.
    for (const auto& ouvrir : ouvertures) {
        try {
            ouvrir();
            ADD_FAILURE() << "ouvert sans dossier";
        } catch (const EGestion& e) {
            EXPECT_EQ(QString::fromUtf8(e.what()), QStringLiteral("Dossier de comptabilité non ouvert !"));
        }
    }
    // A refusal comes before anything is connected, so neither base is left half open.
    EXPECT_FALSE(DataModuleBDDImmo().DatabaseD_IMMO.Connected());
    EXPECT_FALSE(DataModuleBDDGuideRev().DatabaseD_REVISION.Connected());
}

TEST_F(Applis, ImmobilisationsOuvertesDansLOrdreAvecLaLigneDeParametres) {
    ouvrirDossierCompta();
    TDataModuleBDDImmo& m = DataModuleBDDImmo();
    // Counted before OuvrirDossier: the field definitions exist on the closed table.
    EXPECT_EQ(m.TableIMMOBILISATIONS->FieldCount(), 102);
    QStringList ordre;
    // The handlers are set before the opening, since they record each table as it opens. They hold
    // a reference to ordre, so the list has to live through both openings of this test; the second
    // one appends to it again, after the comparison has been made.
    for (TZuvTable* t : {m.TableIMMOBILISATIONS.get(), m.TableSECTION.get(), m.TableREGROUPEMENT_IMMO.get(),
                         m.TableCESSIONS.get(), m.TableIMMO_MANUELLES.get(), m.TableARCHIVAGE_IMMO.get(),
                         m.TableIMMO_MANUELLES_FIS.get(), m.TablePLAFOND_VEH_PART.get()})
        t->AfterOpen = [&ordre](TMemDataSet* ds) { ordre << static_cast<TZuvTable*>(ds)->TableName(); };

    m.OuvrirDossier();
    // Sections and groupings open before the assets, and the archives and disposals after them.
    // The member is TableCESSIONS but its table is named CESSION, and the list holds table names.
    EXPECT_EQ(ordre, test::liste({"SECTION", "REGROUPEMENT_IMMO", "IMMOBILISATIONS", "IMMO_MANUELLES",
                                  "IMMO_MANUELLES_FIS", "PLAFOND_VEH_PART", "ARCHIVAGE_IMMO", "CESSION"}));
    EXPECT_TRUE(dosAppli().contains(u'I')) << dosAppli().toStdString();
    // The base has to carry the integrity rules made for D_IMMO; a null or another set of rules
    // gives a null cast.
    EXPECT_NE(dynamic_cast<TIntegritesD_IMMO*>(m.DatabaseD_IMMO.RelationsIntegrites()), nullptr);
    // The PARAMS table of the dossier, its row made when it had none.
    ASSERT_TRUE(m.TablePARAMS->Active());
    EXPECT_EQ(m.TablePARAMS->RecordCount(), 1);
    // The same count taken by SQL, which shows that the row is in the base and not only in the
    // component.
    EXPECT_EQ(NbEnregRequete(QStringLiteral("DB_D_IMMO"), QStringLiteral("SELECT * FROM PARAMS")), 1);
    EXPECT_EQ(m.NBImmo(), 3);
    EXPECT_EQ(m.NBManuelle(), 1);
    EXPECT_EQ(m.NBManuelleFis(), 0);
    // The asset accounts of the accounting base, in memory by number.
    EXPECT_EQ(m.kbmMemTableCOMPTE_IMMO.RecordCount(), 2);
    // FindKey searches on the current index, so the index is checked before the search by account
    // number. The search also moves the cursor, which is why CPT_LIB can be read straight after
    // it.
    EXPECT_EQ(m.kbmMemTableCOMPTE_IMMO.IndexName(), QStringLiteral("PrimaryKey"));
    EXPECT_TRUE(m.kbmMemTableCOMPTE_IMMO.FindKey({QStringLiteral("2182")}));
    EXPECT_EQ(m.kbmMemTableCOMPTE_IMMO.FieldByName(QStringLiteral("CPT_LIB"))->AsString(),
              QStringLiteral("Transport"));
    // The archives follow the current asset.
    immobilisation(QStringLiteral("000005"));
    EXPECT_EQ(m.TableARCHIVAGE_IMMO->RecordCount(), 2);

    // A second opening keeps the one PARAMS row.
    m.FermerDossier();
    EXPECT_FALSE(m.DatabaseD_IMMO.Connected());
    m.OuvrirDossier();
    // One row again and not two: the opening adds a PARAMS row only when it finds none.
    EXPECT_EQ(NbEnregRequete(QStringLiteral("DB_D_IMMO"), QStringLiteral("SELECT * FROM PARAMS")), 1);
}

TEST_F(Applis, PlagesDesImmobilisations) {
    ouvrirDossierCompta();
    TDataModuleBDDImmo& m = DataModuleBDDImmo();
    m.OuvrirDossier();
    // Kept as a reference to the module's own ranges, so the later comparisons see each change
    // without asking again.
    const TMasquesImmo& k = m.MasquesImmo();
    EXPECT_EQ(k.NumMin, QStringLiteral("000002"));
    EXPECT_EQ(k.NumMax, QStringLiteral("000010"));
    EXPECT_EQ(k.NpciMin, QStringLiteral("2154"));
    EXPECT_EQ(k.NpciMax, QStringLiteral("2183"));
    EXPECT_EQ(k.SecMin, QStringLiteral("S1"));
    EXPECT_EQ(k.SecMax, QStringLiteral("S2"));
    EXPECT_EQ(k.RegMin, QStringLiteral("R1"));
    EXPECT_EQ(k.RegMax, QStringLiteral("R3"));
    // The bounds are texts but are ordered as dates: compared as text, 01/06/2021 would come
    // before 10/01/2019 and the two would be swapped.
    EXPECT_EQ(k.DateMin, QStringLiteral("10/01/2019"));
    EXPECT_EQ(k.DateMax, QStringLiteral("01/06/2021"));

    // A row added behind the module's back shows only when the ranges are read again.
    ExecuterSQL(QStringLiteral("DB_D_IMMO"),
                QStringLiteral("INSERT INTO IMMOBILISATIONS (IM_NUM, IM_LIB) VALUES "
                               "('000020', 'Ailleurs')"));
    // The assets are 000002, 000005 and 000010, with 000020 unseen in the base. 000005 is neither
    // bound, so its removal triggers no reading and the largest stays 000010.
    immobilisation(QStringLiteral("000005")).Delete(); // in the middle: no reading
    EXPECT_EQ(k.NumMax, QStringLiteral("000010"));
    // 000002 is a bound, so both ends are read from the base again: 000010 and 000020 are left,
    // and the row added by SQL shows at last.
    immobilisation(QStringLiteral("000002")).Delete(); // the smallest: read again
    EXPECT_EQ(k.NumMin, QStringLiteral("000010"));
    EXPECT_EQ(k.NumMax, QStringLiteral("000020"));

    // Insertions move a bound only when they pass it.
    const std::array<std::array<const char*, 3>, 3> insertions = {{
        {"000011", "000010", "000020"}, // between the bounds
        {"000009", "000009", "000020"}, // below the smallest
        {"000030", "000009", "000030"}, // above the largest
    }};
    // Each insertion starts from the bounds the one before left, so the order of the rows counts:
    // 000009 lowers the smallest from 000010, and 000030 then raises the largest while 000009
    // stays.
    for (const auto& [num, min, max] : insertions) {
        ajouter(QString::fromLatin1(num));
        EXPECT_EQ(k.NumMin, QString::fromLatin1(min)) << num;
        EXPECT_EQ(k.NumMax, QString::fromLatin1(max)) << num;
    }
    // Edits leave the ranges alone.
    TZuvTable& t = immobilisation(QStringLiteral("000030"));
    // The edit is left open on purpose, without a Post, to give ToutValider something to validate.
    t.Edit();
    t.FieldByName(QStringLiteral("IM_LIB"))->SetAsString(QStringLiteral("Modifiée"));
    // Posts the pending edit, which brings the table back to dsBrowse. The SQL count below then
    // proves that the new label reached the base.
    m.ToutValider();
    EXPECT_EQ(t.State(), dsBrowse);
    EXPECT_EQ(k.NumMin, QStringLiteral("000009"));
    EXPECT_EQ(NbEnregRequete(QStringLiteral("DB_D_IMMO"),
                             QStringLiteral("SELECT * FROM IMMOBILISATIONS WHERE IM_LIB = 'Modifiée'")),
              1);
}

TEST_F(Applis, PremiereImmobilisationDonneLesDeuxBornes) {
    ouvrirDossierCompta();
    TDataModuleBDDImmo& m = DataModuleBDDImmo();
    m.OuvrirDossier();
    // The archives go first because they belong to assets; the other way round they would stand
    // for a while without their asset.
    ExecuterSQL(QStringLiteral("DB_D_IMMO"), QStringLiteral("DELETE FROM ARCHIVAGE_IMMO"));
    ExecuterSQL(QStringLiteral("DB_D_IMMO"), QStringLiteral("DELETE FROM IMMOBILISATIONS"));
    // The deletions by SQL ran no table event, so the module has to be told to read again. With no
    // asset left the bounds are empty texts.
    m.Rafraichir();
    EXPECT_EQ(m.NBImmo(), 0);
    EXPECT_TRUE(m.MasquesImmo().NumMin.isEmpty());
    EXPECT_TRUE(m.MasquesImmo().DateMax.isEmpty());
    // Events detached by a screen come back.
    m.TableIMMOBILISATIONS->AfterPost = nullptr;
    // Puts back the AfterPost handler removed above; without it the next insertion would leave
    // both bounds empty.
    m.BrancherEvenementImmo();
    ajouter(QStringLiteral("000007"));
    // An empty bound means that none is set yet. No number sorts below an empty text, so a plain
    // comparison would never fill the smallest; the first asset has to give both.
    EXPECT_EQ(m.MasquesImmo().NumMin, QStringLiteral("000007"));
    EXPECT_EQ(m.MasquesImmo().NumMax, QStringLiteral("000007"));
}

// Opens the commons alone: no accounting dossier is needed for them.
TEST_F(Applis, GuideDeRevisionAvecLeGuideStandard) {
    TDataModuleBDDGuideRev& m = DataModuleBDDGuideRev();
    m.OuvrirCommun();
    EXPECT_TRUE(m.DatabaseC_GRCD.Connected());
    EXPECT_TRUE(m.DatabaseC_GRPERS.Connected());
    EXPECT_TRUE(m.DatabaseC_REVISION.Connected());
    EXPECT_NE(dynamic_cast<TIntegritesC_GRPERS*>(m.DatabaseC_GRPERS.RelationsIntegrites()), nullptr);
    for (TZuvTable* t :
         {m.TableChapitreCD.get(), m.TableChapitrePERS.get(), m.TableLettreCD.get(), m.TableLettrePERS.get(),
          m.TableQuestionLettreCD.get(), m.TableQuestionLettrePERS.get(), m.TableQuestionCD.get(),
          m.TableQuestionPERS.get(), m.TableDESTINATAIRE_NOTE.get()})
        EXPECT_TRUE(t->Active()) << t->TableName().toStdString();
    // The index decides which row First() reaches, so its name is checked before the chapter of
    // the first row.
    EXPECT_EQ(m.TableQuestionLettreCD->IndexName(), QStringLiteral("ChaQueKey"));
    m.TableQuestionLettreCD->First();
    EXPECT_EQ(m.TableQuestionLettreCD->FieldByName(QStringLiteral("CHA_CODE"))->AsString(),
              QStringLiteral("A"));

    ExecuterSQL(
        QStringLiteral("DB_C_GRPERS"),
        QStringLiteral("INSERT INTO CHAPITRE (CHA_CODE, CHA_LIB) VALUES ('P', 'Chapitre du cabinet')"));
    // The chapter was inserted by SQL, so the open table shows it only after this refresh. A count
    // of 1 also tells that the firm had no chapter of its own before.
    m.RafraichirLesTables();
    EXPECT_EQ(m.TableChapitrePERS->RecordCount(), 1);

    m.FermerCommun();
    EXPECT_FALSE(m.DatabaseC_GRCD.Connected());
    EXPECT_FALSE(m.DatabaseC_GRPERS.Connected());
    EXPECT_FALSE(m.DatabaseC_REVISION.Connected());
}

TEST_F(Applis, GuideDeRevisionSansGuideStandardSurCommunsFichiers) {
    // Removed before the first opening. ASSERT stops the test if the file was not there, as the
    // failure expected below would then prove nothing about its absence.
    ASSERT_TRUE(QFile::remove(cabinet.repBase + QStringLiteral("/C_GRCD.DB")));
    TDataModuleBDDGuideRev& m = DataModuleBDDGuideRev();
    // Catches std::exception, so the test depends on the message and not on the type of the error.
    try {
        m.OuvrirCommun();
        ADD_FAILURE() << "ouvert sans guide standard";
    } catch (const std::exception& e) {
        // its first line; the next one names the structure file that does not describe the table
        EXPECT_EQ(MessageException(e).section(QStringLiteral("\r\n"), 0, 0),
                  QStringLiteral("Table \"CHAPITRE\" inexistante dans la base de données !"));
    }
    // Only the firm's review parameters were opened.
    EXPECT_TRUE(m.DatabaseC_REVISION.Connected());
    // The opening stops at the standard guide: what came before it stays connected, and the firm's
    // own guide, which comes after it, is not reached.
    EXPECT_FALSE(m.DatabaseC_GRPERS.Connected());
    EXPECT_FALSE(m.TableChapitreCD->Active());
}

TEST_F(Applis, BaseDeRevisionDuDossier) {
    // The review base of a dossier opens only beside its accounting base, as the first test shows.
    ouvrirDossierCompta();
    TDataModuleBDDGuideRev& m = DataModuleBDDGuideRev();
    m.OuvrirDossier();
    EXPECT_TRUE(m.DatabaseD_REVISION.Connected());
    EXPECT_NE(dynamic_cast<TIntegritesD_REVISION*>(m.DatabaseD_REVISION.RelationsIntegrites()), nullptr);
    m.FermerDossier();
    EXPECT_FALSE(m.DatabaseD_REVISION.Connected());
}

TEST_F(Applis, OuvertureGeneraleDuDossierParLesModulesEnregistres) {
    // Registration has to come first: OuvrirDossierGeneral is given only a code and application
    // flags, and reaches the two modules through what they registered.
    EnregistrerDataModuleBDDImmo();
    EnregistrerDataModuleBDDGuideRev();
    const QString code = cabinet.codesDossiers.first();
    OuvrirDossierGeneral(code, aCompta | aImmo | aORI);
    EXPECT_TRUE(DataModuleBDDImmo().DatabaseD_IMMO.Connected());
    EXPECT_TRUE(DataModuleBDDImmo().TableIMMOBILISATIONS->Active());
    EXPECT_TRUE(DataModuleBDDGuideRev().DatabaseD_REVISION.Connected());
    // Takes the same flags as the opening, so that both bases opened above are closed again.
    FermerDossierGeneral(aCompta | aImmo | aORI);
    EXPECT_FALSE(DataModuleBDDImmo().DatabaseD_IMMO.Connected());
    EXPECT_FALSE(DataModuleBDDGuideRev().DatabaseD_REVISION.Connected());
}

TEST(BasesApplis, TableDeVersionSuffixeeSurMySQLSeulement) {
    // Registers the engines, which ClasseMoteur needs to find the class for each kind.
    EnregistrerCoucheDonnees();
    // On MySQL the name takes what follows the prefix of the base, so C_GRPERS gives
    // VERSION_GRPERS. D_IMMO stands under both MySQL and Jet to show that the engine decides, not
    // the base.
    const std::tuple<TGenreMoteur, const char*, const char*> cas[] = {
        {TGenreMoteur::MySQL, "C_GRPERS", "VERSION_GRPERS"},
        {TGenreMoteur::MySQL, "D_IMMO", "VERSION_IMMO"},
        {TGenreMoteur::MySQL, "C_PLAQAUTRE", "VERSION_PLAQAUTRE"},
        {TGenreMoteur::Jet, "D_IMMO", "VERSION"},
        {TGenreMoteur::WebService, "C_PLAQPERS", "VERSION"},
    };
    for (const auto& [genre, base, attendu] : cas) {
        TZuvDataBase b;
        // The engine is created without server or account: the name depends only on its kind, so
        // nothing has to be connected.
        b.CreerMoteur(ClasseMoteur(genre));
        EXPECT_EQ(NomTableVersionAppli(b, QString::fromLatin1(base)), QString::fromLatin1(attendu)) << base;
    }
}

} // namespace
