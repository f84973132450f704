// The edition base form: the standard header laid out around a long firm name, the edition date
// hidden by the dossier's parameters, amounts shrunk to fit their label and given back their
// size, the preview's print-choice key, GED filing, recipient and document name, the central
// client's look-up of the dossier, the GED controls of the print-choice dialog, and the mail.
#include "FixtureEditions.h"

#include "editions/impression/F_ChoixImpression.h"
#include "editions/impression/F_PrevisuGen.h"
#include "editions/impression/U_FicheBDDEdition.h"
#include "foundation/echanges/U_UtilsDiversMail.h"
#include "foundation/monnaie/U_EditMonnaie.h"
#include "ged/U_ClientMessagerie.h"
#include "platform/Registre.h"
#include "platform/rendu/Rapport.h"
#include "tests/ged/echanges/FauxProgrammes.h"
#include "tests/support/DoubleYavClient.h"
#include "tests/support/VariableEnvironnement.h"

#include <QtWidgets/QCheckBox>
#include <QtWidgets/QGroupBox>
#include <QtWidgets/QRadioButton>

namespace {

// An edition as the accounting's are designed: frames, names, title, page and date in the header;
// amounts in a strings band; a total in the footer.
class EditionEssai : public TFicheBDDEdition {
public:
    // Builds the report by hand in place of a designed form: bands first, then the controls they
    // hold, then the settings, and TerminerCreation at the end. The tests read the header's
    // geometry straight after construction, so all that the layout depends on has to be in place
    // before that last call.
    explicit EditionEssai(bool milliard = false) {
        rapport = std::make_unique<::QuickRep>();
        // The inherited pointer gives the base form access to the report. The member hides the
        // type of the same name inside the class, hence the `::QuickRep` used for the type.
        QuickRep = rapport.get();
        rapport->ReportTitle = QStringLiteral("Grand livre");
        TQRBand* entete = rapport->AjouterBande(rbPageHeader, QStringLiteral("QRBandEntete"));
        entete->Height = 40;
        // The frames start 30 high, with gaps between them: 0 to 200, 250 to 450, and 620 to 720.
        // These differ from the positions and heights the header test expects, so a layout that
        // did nothing would fail it.
        const auto cadre = [&](const char* nom, int gauche, int largeur) {
            auto* s = entete->Ajouter<TQRShape>(QLatin1String(nom));
            s->Left = gauche;
            s->Width = largeur;
            s->Height = 30;
            return s;
        };
        cadreCabinet = cadre("QRShapeCabinet", 0, 200);
        cadreDossier = cadre("QRShapeDossier", 250, 200);
        cadreDroit = cadre("QRShapeDroit", 620, 100);
        nomCabinet = entete->Ajouter<TQRLabel>(QStringLiteral("QRLabelNomCabinet"));
        nomCabinet->Top = 8;
        nomDossier = entete->Ajouter<TQRLabel>(QStringLiteral("QRLabelNomDossier"));
        nomDossier->Top = 8;
        titre = entete->Ajouter<TQRLabel>(QStringLiteral("QRLabelTitre"));
        titre->SetCaption(QStringLiteral("Grand livre"));
        page = entete->Ajouter<TQRLabel>(QStringLiteral("QRLabelPage"));
        // The odd blanks and lower case are deliberate input: the header test expects this label
        // to keep its AutoSize, while the title beside it loses its own.
        page->SetCaption(QStringLiteral(" pa ge"));
        auto* date = entete->Ajouter<TQRSysData>(QStringLiteral("QRSysDataDate1"));
        date->Left = 630;
        auto* heure = entete->Ajouter<TQRSysData>(QStringLiteral("QRSysDataHeure1"));
        heure->Data = qrsTime;
        // Date and time sit at 630, inside the right frame, which covers 620 to 720.
        heure->Left = 630;
        heure->Top = 18;
        TQRStringsBand* lignes = rapport->AjouterStringsBand(QStringLiteral("QRStringsBand"));
        lignes->Top = 100;
        lignes->Height = 20;
        montant = lignes->Ajouter<TQRExpr>(QStringLiteral("QRExprMontant"));
        // The expression names the strings band, so the control prints the band's current item:
        // one line of Items gives one printed amount.
        montant->Expression = QStringLiteral("QRStringsBand");
        TQRBand* pied = rapport->AjouterBande(rbPageFooter, QStringLiteral("QRBandPied"));
        pied->Top = 300;
        total = pied->Ajouter<TQRLabelMonnaie>(QStringLiteral("QRLabelTotal"));
        // A fixed width makes the overflow predictable. At 7 pixels a character, "12 345,00" needs
        // 63 pixels and overflows 60, while "12,00" needs 35 and fits. The list names the base
        // type because the two pointers have different types and none could be deduced.
        for (TQRCustomLabel* l : std::initializer_list<TQRCustomLabel*>{montant, total}) {
            l->AutoSize = false;
            l->Width = 60;
            l->Font.setPointSize(10);
        }
        for (TQRCustomLabel* l : {nomCabinet, nomDossier, titre})
            l->Font.setPointSize(10);
        // The function code is the one the filing plans of the tests are registered under; a plan
        // under another code would not match this edition.
        SetFctCode(QStringLiteral("CGLI"));
        SetGestionMilliard(milliard);
        TerminerCreation();
    }
    // The edition owns the report. QuickRep and the control pointers below merely refer into it,
    // so none of them may be used once the edition is gone.
    std::unique_ptr<::QuickRep> rapport;
    TQRShape *cadreCabinet, *cadreDossier, *cadreDroit;
    TQRLabel *nomCabinet, *nomDossier, *titre, *page;
    TQRExpr* montant;
    TQRLabelMonnaie* total;
};

// Every text the report draws, with its font size.
class Textes final : public TQRExportFilter {
public:
    void Start(int, int, const QFont&) override {}
    void NewPage() override {}
    void TextOut(double, double, const QFont& Font, const QColor&, Qt::Alignment,
                 const QString& Text) override {
        // Text and size are joined in one string, such as "12,00@10", so a test can check both
        // with a single list search.
        textes << QStringLiteral("%1@%2").arg(Text).arg(Font.pointSize());
    }
    void EndPage() override {}
    void Finish() override {}
    QStringList textes;
};

class FicheBDDEdition : public FixtureEditions {};

// Builds one edition per firm name and checks the geometry left by construction, then prints it to
// count the lines of the name.
TEST_F(FicheBDDEdition, EnteteAutourDUneLongueRaisonSociale) {
    struct Cas {
        const char* cabinet;
        int hauteur, hautLibelle;
    };
    // 7 pixels a character: the long name takes three lines of the 295-pixel label.
    const Cas cas[] = {
        {"Cabinet Lefebvre Martin et Associés, expertise comptable, audit et conseil aux entreprises", 39, 1},
        {"Lefebvre SA", 33, 8}};
    // The long name has 90 characters and a line of 295 pixels holds 42. It breaks after
    // "Associés," (36 characters), then after "aux" (41), leaving "entreprises" for the third
    // line.
    for (const Cas& c : cas) {
        // The firm's name must be in the context before the edition is built, since the caption is
        // checked with no further call.
        ContexteGestion().EnregCabinet.CAB_RS = QString::fromUtf8(c.cabinet);
        EditionEssai e;
        EXPECT_EQ(e.nomCabinet->Caption(), QString::fromUtf8(c.cabinet));
        EXPECT_TRUE(e.nomCabinet->WordWrap && e.nomCabinet->AutoStretch && !e.nomCabinet->AutoSize);
        EXPECT_EQ(e.cadreCabinet->Width, 300);
        EXPECT_EQ(e.cadreCabinet->Height, c.hauteur) << c.cabinet;
        EXPECT_EQ(e.nomCabinet->Top, c.hautLibelle);
        // QRect serves to compare left and width in one assertion; the zeros are fillers. The
        // label starts 5 pixels inside the frame and ends at 5 + 295 = 300, the frame's right
        // edge.
        EXPECT_EQ(QRect(e.nomCabinet->Left, 0, e.nomCabinet->Width, 0), QRect(5, 0, 295, 0));
        // The dossier frame moves right of the firm's and stops short of the right frame; both
        // take the firm frame's height.
        EXPECT_EQ(
            QRect(e.cadreDossier->Left, e.cadreDossier->Top, e.cadreDossier->Width, e.cadreDossier->Height),
            QRect(305, 0, 310, c.hauteur));
        // The right frame starts at 620. The dossier frame ends at 305 + 310 = 615, so 5 pixels
        // separate them, the same gap as between the firm's frame (300) and the dossier's (305).
        EXPECT_EQ(e.cadreDroit->Height, c.hauteur);
        EXPECT_EQ(e.nomDossier->Caption(), QStringLiteral("Boulangerie du Port"));
        // Same 5-pixel inset as the firm's label: 305 + 5 = 310, and 310 + 305 = 615 reaches the
        // frame's right edge.
        EXPECT_EQ(QRect(e.nomDossier->Left, 0, e.nomDossier->Width, 0), QRect(310, 0, 305, 0));
        EXPECT_TRUE(!e.titre->AutoSize && e.titre->AutoStretch);
        EXPECT_TRUE(e.page->AutoSize) << "a \"Page\" label is not the header's own";
        // The name prints whole: three lines of the header.
        Textes t;
        e.rapport->ExportToFilter(t);
        // A wrapped label reaches the filter as one text per line. The three words of the pattern
        // fall on three different lines of the long name, so three matches prove that no line was
        // cut off; the short name matches once.
        EXPECT_EQ(t.textes.filter(QStringLiteral("@10"))
                      .filter(QRegularExpression(QStringLiteral("Lefebvre|expertise|entreprises")))
                      .size(),
                  c.hauteur == 39 ? 3 : 1);
    }
}

// The dossier's parameter hides the date and time; the client company itself does not see the
// firm's name.
TEST_F(FicheBDDEdition, DateDEditionMasquee) {
    const QString aujourdhui = QDate::currentDate().toString(QStringLiteral("dd/MM/yyyy"));
    // "O" prints the date and time, "N" hides both. The parameter is set before the edition is
    // built.
    for (const char* valeur : {"O", "N"}) {
        test::ParametresDossier().insert(QStringLiteral("PAR_AFF_DATE_EDITION"), QString::fromLatin1(valeur));
        EditionEssai e;
        Textes t;
        e.rapport->ExportToFilter(t);
        const bool montree = qstrcmp(valeur, "O") == 0;
        EXPECT_EQ(!t.textes.filter(aujourdhui).isEmpty(), montree) << valeur;
        EXPECT_EQ(!t.textes.filter(QRegularExpression(QStringLiteral("^\\d\\d:\\d\\d"))).isEmpty(), montree)
            << valeur;
        // Hiding the date must leave the firm's name alone: it stays enabled for both values.
        EXPECT_TRUE(e.nomCabinet->Enabled);
    }
    // Client access disables the firm's name, and the collaborator flag enables it again even
    // though client access is still on. A new edition is built for each state, because the label
    // is set up during construction.
    DataModuleBDDCommun().ModeAccesClient = true;
    EXPECT_FALSE(EditionEssai().nomCabinet->Enabled);
    DataModuleBDDCommun().AccesCollabComptaDastelWeb = true;
    EXPECT_TRUE(EditionEssai().nomCabinet->Enabled);
    // Both flags live in the shared data module, so they are put back for whatever runs next.
    DataModuleBDDCommun().ModeAccesClient = DataModuleBDDCommun().AccesCollabComptaDastelWeb = false;
}

// A wide amount prints smaller, never below 6 points, and the next band at its design size; a
// label still too wide at 6 points loses its blanks.
TEST_F(FicheBDDEdition, MontantsTropLarges) {
    // With the flag, amounts shrink to fit; without it, the same texts print at 10 points even
    // when they are wider than their label.
    for (bool milliard : {true, false}) {
        EditionEssai e(milliard);
        // The order matters: "12,00" comes after a shrunk amount and must be back at 10 points.
        // The last item is as long as the third, 16 characters, but it is not an amount and keeps
        // its size.
        static_cast<TQRStringsBand*>(e.rapport->ChercherBande(QStringLiteral("QRStringsBand")))->Items =
            QStringList{QStringLiteral("12 345,00"), QStringLiteral("12,00"),
                        QStringLiteral("1 234 567 890,12"), QStringLiteral("Total 12 345 678")};
        // The value is in ten-thousandths: 12345678901200 / 10000 = 1 234 567 890,12.
        e.total->SetMontant(Monnaie::depuisDixMilliemes(12345678901200));
        Textes t;
        e.rapport->ExportToFilter(t);
        // At the 6-point floor the two kinds of control differ: the expression keeps its blanks
        // ("1 234 567 890,12@6"), while the money label drops them ("1234567890,12@6").
        const QStringList attendus =
            milliard
                ? QStringList{QStringLiteral("12 345,00@9"), QStringLiteral("12,00@10"),
                              QStringLiteral("1 234 567 890,12@6"), QStringLiteral("Total 12 345 678@10"),
                              QStringLiteral("1234567890,12@6")}
                : QStringList{QStringLiteral("12 345,00@10"), QStringLiteral("12,00@10"),
                              QStringLiteral("1 234 567 890,12@10"), QStringLiteral("Total 12 345 678@10"),
                              QStringLiteral("1 234 567 890,12@10")};
        // Whole entries are compared, so a right text at a wrong size fails. The order of printing
        // is not checked.
        for (const QString& a : attendus)
            EXPECT_TRUE(t.textes.contains(a))
                << a.toStdString() << " / " << t.textes.join(u'|').toStdString();
        // The sizes go back to the design at the next band.
        EXPECT_EQ(e.montant->Font.pointSize(), 10);
    }
}

// The preview: the print-choice key of the application, the GED filing only with a dossier, the
// dossier's address as recipient, and the document name from the filing-plan mask.
TEST_F(FicheBDDEdition, Previsualisation) {
    // The mask yields "Grand livre 0002": [TITRE] takes the report's title, not the plan's label
    // "Grand livre général".
    plan(QStringLiteral("CGLI"), QStringLiteral("Grand livre général"),
         QStringLiteral("[TITRE] [CODE_DOSSIER]"));
    struct Cas {
        TAppli appli;
        bool dossier;
        const char* cle;
        bool ged;
    };
    // The print-choice key depends on the application and not on the dossier; for aImmo it stays
    // empty. Filing depends on the dossier and not on the application.
    const Cas cas[] = {{aCompta, true, "Software\\TILGO-DREMU\\DazAdoroz\\ChoixImpression", true},
                       {aPaie, true, "Software\\TILGO-DREMU\\JoxPaie\\ChoixImpression", true},
                       {aCompta, false, "Software\\TILGO-DREMU\\DazAdoroz\\ChoixImpression", false},
                       {aImmo, true, "", true}};
    U_UtilsGed::DefinirProgrammeGed(2);
    for (const Cas& c : cas) {
        AppliEnCours = c.appli;
        // An empty code stands for "no dossier open". The [CODE_DOSSIER] tag then stays as it is
        // in the document name.
        ContexteGestion().EnregDossier.DOS_CODE = c.dossier ? QStringLiteral("0002") : QString();
        EditionEssai e;
        ASSERT_TRUE(e.SurGEDClick);
        TFormPrevisuGen p;
        // The preview is given the filing handler first, so its absence after SurPrevisualiser
        // shows that the call removed it.
        p.SetSurGEDClick(e.SurGEDClick);
        p.SetQuickRepActif(e.rapport.get());
        e.SurPrevisualiser(&e, &p);
        EXPECT_EQ(p.FormChoixImpression()->CheminEtats(), QString::fromLatin1(c.cle));
        EXPECT_EQ(bool(p.SurGEDClick()), c.ged) << c.dossier;
        EXPECT_EQ(p.AdresseEMailDest, c.dossier ? EmailDossierCourant() : QString());
        EXPECT_EQ(e.rapport->ReportTitle, c.dossier ? QStringLiteral("Grand livre 0002")
                                                    : QStringLiteral("Grand livre [CODE_DOSSIER]"));
        EXPECT_EQ(p.windowTitle(), e.rapport->ReportTitle);
    }
    // Without a GED program the edition offers no filing.
    U_UtilsGed::DefinirProgrammeGed(0);
    // The GED program is read while the edition is built, so a new edition is needed to see the
    // change.
    EXPECT_FALSE(EditionEssai().SurGEDClick);
}

// With a firm linked to the central client on a travelling base, a dossier the central database
// does not know has no GED filing; a failing dialogue is a management error.
TEST_F(FicheBDDEdition, DossierCentral) {
    auto yav = std::make_shared<test::DoubleYavClient>();
    test::InstallationYavClient installation{yav};
    // The double is shared with the installation above, so settings and dossiers changed here
    // afterwards are the ones the edition meets.
    yav->Nomade = true;
    yav->AjouterCollaborateur(QStringLiteral("ALICE"), QStringLiteral("Alice"), QStringLiteral("Secret"));
    YavClientSQLServeur = yav->Serveur;
    YavClientSqlBase = yav->Base;
    // The supplier returns, encrypted, the same password as the account registered above for
    // ALICE.
    DefinirMotDePasseCollaborateurYav(
        [] { return CrypterMotDePasse(QStringLiteral("Secret"), CleMotDePasse(), false); });
    // The supplier is global. The guard clears it on every way out of the test, including an early
    // return or an exception.
    const auto fin = qScopeGuard([] { DefinirMotDePasseCollaborateurYav({}); });
    CrochetsYavClient().CabinetLieYavClient = [](const QString&) { return true; };
    U_UtilsGed::DefinirProgrammeGed(2);
    struct Cas {
        const char* adrId; // null: the dossier is not in the central database
        bool ged;
    };
    // Filing stays for a dossier with an address identifier. It is withdrawn both when the dossier
    // is known but its identifier is empty, and when the dossier is absent.
    for (const Cas& c : {Cas{"57", true}, Cas{"", false}, Cas{nullptr, false}}) {
        yav->Dossiers.clear();
        if (c.adrId) {
            TypeIDossier d;
            d.Code = QStringLiteral("0002");
            d.AdrId = QString::fromLatin1(c.adrId);
            yav->AjouterDossier(d);
        }
        EditionEssai e;
        TFormPrevisuGen p;
        p.SetSurGEDClick(e.SurGEDClick);
        e.SurPrevisualiser(&e, &p);
        EXPECT_EQ(bool(p.SurGEDClick()), c.ged) << (c.adrId ? c.adrId : "absent");
    }
    // Shows that the answers came from a query to the central client and not from some earlier
    // refusal.
    EXPECT_GE(yav->NombreAppels(QStringLiteral("Connexion.getDossier")), 1);
    // A central server is named: a connection that cannot be made is reported.
    yav->RefuserCreation(QStringLiteral("Connexion"), QStringLiteral("serveur injoignable (sandbox)"));
    AjouterParametre(QStringLiteral("/SERVER=") + yav->Serveur);
    AjouterParametre(QStringLiteral("/BASE=") + yav->Base);
    // Cleared before the attempt and again at the end, so that a failure already reported
    // elsewhere does not affect this check, nor this one the next.
    ReinitialiserEchecYavClientSignale();
    EditionEssai e;
    TFormPrevisuGen p;
    try {
        e.SurPrevisualiser(&e, &p);
        // Reached when SurPrevisualiser returns normally. An exception of another type is not
        // caught below and fails the test as well.
        FAIL();
    } catch (const EGestion& erreur) {
        // The start of the message is enough: what follows depends on the cause of the failure.
        EXPECT_TRUE(
            erreur.Message().startsWith(QStringLiteral("Erreur lors de la communication avec YavClient ! ")))
            << erreur.Message().toStdString();
    }
    ReinitialiserEchecYavClientSignale();
}

TEST_F(FicheBDDEdition, BoutonsGed) {
    // The plan's folder uses a backslash; the tooltip expected below shows it as
    // "Comptabilité->Grand livre".
    plan(QStringLiteral("CGLI"), QStringLiteral("Grand livre général"), QString(),
         QStringLiteral("Comptabilité\\Grand livre"));
    struct Cas {
        const char* nom;
        const char* collaborateur;
        quint8 programme;
        bool accesClient;
        const char* fonction;
        // check box, automatic, manual enabled, manual shown, sealing shown
        bool caseGed, auto_, manuel, manuelVisible, sceller;
        const char* bulle;
    };
    // Some results are independent of each other: client access disables the box but still shows
    // the plan's folder, a missing plan changes the tooltip and disables nothing, and with program
    // 0 the box alone is enabled.
    const Cas cas[] = {
        {"sans le droit", "BOB", 2, false, "CGLI", false, false, false, false, true, ""},
        {"GED de la gamme", "ALICE", 2, false, "CGLI", true, true, true, true, true,
         "Comptabilité->Grand livre"},
        {"accès client", "ALICE", 2, true, "CGLI", false, false, false, false, false,
         "Comptabilité->Grand livre"},
        {"sans plan", "ALICE", 2, false, "ZZZZ", true, true, true, true, true,
         "Pas de plan de classement défini"},
        {"autre GED", "ALICE", 0, false, "CGLI", true, false, false, false, true, ""},
    };
    for (const Cas& c : cas) {
        ContexteGestion().Collaborateur = QString::fromLatin1(c.collaborateur);
        U_UtilsGed::DefinirProgrammeGed(c.programme);
        CrochetsYavClient().ModeAccesClient = [&c] { return c.accesClient; };
        // Declared before its children so that it is destroyed after them. In the other order the
        // parent would delete widgets that live on the stack.
        QWidget parent;
        QCheckBox caseGed(&parent);
        QRadioButton automatique(&parent), manuel(&parent);
        QGroupBox sceller(&parent);
        // The radio buttons start off and the manual one hidden, while the check box and the
        // sealing group start enabled and shown. A call that did nothing would therefore fail the
        // cases expecting a change.
        automatique.setEnabled(false);
        manuel.setEnabled(false);
        manuel.hide();
        TFicheBDDEdition::ActiverBoutonsGed(QString::fromLatin1(c.fonction), &caseGed, &automatique, &manuel,
                                            &sceller, nullptr);
        EXPECT_EQ(caseGed.isEnabled(), c.caseGed) << c.nom;
        EXPECT_EQ(automatique.isEnabled(), c.auto_) << c.nom;
        EXPECT_EQ(manuel.isEnabled(), c.manuel) << c.nom;
        // isHidden is used because the parent is never shown: isVisible would be false whatever
        // the routine did.
        EXPECT_EQ(!manuel.isHidden(), c.manuelVisible) << c.nom;
        EXPECT_EQ(!sceller.isHidden(), c.sceller) << c.nom;
        EXPECT_EQ(caseGed.toolTip(), QString::fromUtf8(c.bulle)) << c.nom;
    }
}

// The mail goes through the product line's mail program when it is installed and the default
// client, else through the system's mail client.
class MailEdition : public ::testing::Test {
protected:
    // Prepares both mail routes: a fake program that the ini files lead to, and a recording
    // messenger in place of the system's client.
    void SetUp() override {
        bin = dossier.fichier(QStringLiteral("bin"));
        QDir().mkpath(bin);
        test::installerFauxMessagerie(bin + QStringLiteral("/RORoz.exe"));
        temp = dossier.fichier(QStringLiteral("temp"));
        QDir().mkpath(temp);
        // The chain of settings: the user's data folder holds this ini, whose REPEXE entries lead
        // to the fake program's folder and whose DernierEnv leads to "env", where the next file
        // enables the mail client.
        dossier.ecrire(QStringLiteral("data/DareduDarera/NYLVESKEL.INI"),
                       "[DOVIVADUZIR]\r\nREPEXE=" + bin.toUtf8() +
                           "\r\n[DAZEVARE]\r\nREPEXE=" + bin.toUtf8() +
                           "\r\nDernierEnv=" + dossier.fichier(QStringLiteral("env")).toUtf8() + "\r\n");
        dossier.ecrire(QStringLiteral("env/PARAM/Yavtel.ini"),
                       "[MESSAGERIE]\r\nClient_Messagerie_Veskel=OUI\r\n");
        sortie = dossier.fichier(QStringLiteral("sortie"));
        // The fake program learns through the environment where to write; the test then looks for
        // that file.
        qputenv("FAUX_SORTIE", QFile::encodeName(sortie));
        RepTemporaire = temp;
        YavClientSQLServeur = QStringLiteral("srv-yav");
        YavClientSqlBase = QStringLiteral("yav");
        // The context is copied before the collaborator is changed, so that TearDown restores the
        // earlier one.
        contexte = ContexteGestion();
        ContexteGestion().Collaborateur = QStringLiteral("ALICE");
        DataModuleBDDCommun().ModeAccesClient = true;
        DataModuleBDDCommun().MDPAccesClient =
            CrypterMotDePasse(QStringLiteral("Secret"), CleMotDePasse(), false);
        // The test keeps its own pointer to the recorder to read what was sent, and the previous
        // messenger to put it back.
        messagerie = std::make_shared<TMessagerieEnregistreuse>();
        precedente = DefinirMessagerie(messagerie);
    }
    void TearDown() override {
        DefinirMessagerie(precedente);
        // Removes the branch under which the test writes the default mail client.
        Registre(HKEY_CURRENT_USER).supprimerCle(QStringLiteral("Software\\Microsoft"));
        // Drops the client access mode and password set in SetUp along with the module.
        LibererDataModuleBDDCommun();
        ContexteGestion() = contexte;
        ViderReglagesEnvironnement();
        qunsetenv("FAUX_SORTIE");
    }
    // Must stay the first member: `donnees` below calls it in its initializer, and members are
    // built in declaration order and destroyed in reverse.
    test::DossierTemporaire dossier;
    QString bin, temp, sortie;
    // The user's data folder ($XDG_DATA_HOME), holding the client ini, until the end.
    test::VariableEnvironnement donnees{"XDG_DATA_HOME",
                                        QFile::encodeName(dossier.fichier(QStringLiteral("data")))};
    TContexteGestion contexte;
    std::shared_ptr<TMessagerieEnregistreuse> messagerie;
    std::shared_ptr<TMessagerie> precedente;
    TInterceptionMessages boites;
};

TEST_F(MailEdition, ProgrammeDeLaGammeOuClientDuSysteme) {
    const QString pdf = dossier.fichier(QStringLiteral("Balance.pdf"));
    dossier.ecrire(QStringLiteral("Balance.pdf"), "%PDF-1.4");
    for (const char* client : {"Client Mel Veskel", "Thunderbird"}) {
        // This is where Windows records the user's choice of program for mail links; changing its
        // value switches the route between the two turns.
        Registre(HKEY_CURRENT_USER)
            .ecrireValeur(
                QStringLiteral(
                    "Software\\Microsoft\\Windows\\Shell\\Associations\\UrlAssociations\\MAILTO\\UserChoice"),
                TValeurRegistre::chaine(QStringLiteral("Progid"), QString::fromLatin1(client)));
        // Traces of the previous turn are wiped, or the file written in the first turn would make
        // the second one look like a launch of the product line's program.
        QFile::remove(sortie);
        messagerie->Envois.clear();
        TFicheBDDEdition e;
        e.SurMailClick(nullptr, QStringLiteral("compta@boulangerie.fr"), pdf);
        const bool gamme = qstrcmp(client, "Client Mel Veskel") == 0;
        // The two routes exclude each other: either the fake program left its file and nothing was
        // recorded, or there is no file and exactly one message.
        EXPECT_EQ(QFileInfo::exists(sortie), gamme) << client;
        // An ASSERT, because constFirst below requires a list that is not empty.
        ASSERT_EQ(messagerie->Envois.size(), gamme ? 0 : 1) << client;
        if (!gamme) {
            const TMessageMail& m = messagerie->Envois.constFirst();
            EXPECT_EQ(m.Sujet, QStringLiteral("Transfert d'une édition par e-mail"));
            // The comparison stops after " à ", since the time that follows changes from run to
            // run.
            EXPECT_TRUE(m.Corps.startsWith(QStringLiteral("Edition générée le ") +
                                           QDate::currentDate().toString(QStringLiteral("dd/MM/yyyy")) +
                                           QStringLiteral(" à ")));
            EXPECT_EQ(m.PiecesJointes, QStringList{pdf});
        }
    }
}

} // namespace
