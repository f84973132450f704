// The print-choice dialog: the validation of "Générer" (its messages, whether the dialog stays
// open, the choice set and its byte form), the remembered choices read at showing and written
// after a validation, name synchronisation between the document name and the PDF path, macro
// mode, and the printer list with a real CUPS queue and without any printer.
#include "FixtureImpression.h"

#include "editions/impression/F_ChoixImpression.h"
#include "foundation/noyau/U_Test.h"
#include "platform/Registre.h"
#include "platform/Verrous.h"
#include "tests/support/Dossiers.h"
#include "tests/support/Macros.h"

#include <QtCore/QDir>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QRadioButton>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// The tests hand this key to the dialog through SetCheminEtats, and the fixture deletes it around
// each test.
const QString Cle = u"Software\\TILGO-DREMU\\DazAdoroz\\ChoixImpression"_s;
// A RepInstall value under this key is what makes the sealing box available; without it the box
// stays disabled.
const QString CleSignature = u"SOFTWARE\\ZuvOrdane\\ZuvSignVantor"_s;

// A print device that offers two printers, the second current.
class PeripheriqueListe final : public TPeripheriqueImpression {
public:
    // An empty list with index -1 stands for a machine without a printer.
    explicit PeripheriqueListe(QStringList noms, int index) : noms_(std::move(noms)), index_(index) {}
    void BeginDoc(TOrientationImpression, const QString&) override {}
    void NewPage() override {}
    void EndDoc() override {}
    void Abort() override {}
    bool Printing() const override { return false; }
    bool Aborted() const override { return false; }
    // No canvas is needed, because the dialog is tested without printing a page.
    QPainter* Canvas() override { return nullptr; }
    TGeometrieImpression Geometrie(TOrientationImpression) const override { return {}; }
    QStringList Imprimantes() const override { return noms_; }
    int IndexImprimante() const override { return index_; }
    // The index is stored as given, so a choice made in the dialog's list can be read back through
    // the current printer.
    void DefinirIndexImprimante(int i) override { index_ = i; }
    int Copies() const override { return copies_; }
    void DefinirCopies(int n) override { copies_ = n; }

private:
    QStringList noms_;
    int index_;
    int copies_ = 1;
};

class ChoixImpression : public ::testing::Test {
protected:
    // The keys are deleted here as well as in TearDown, so values left by an interrupted run
    // cannot tick boxes in this one.
    void SetUp() override {
        Registre(HKEY_CURRENT_USER).supprimerCle(Cle);
        Registre(HKEY_CURRENT_USER).supprimerCle(CleSignature);
        // The second printer is the current one, which lets a test tell "shows the current
        // printer" from "shows the first in the list".
        installer(QStringList{u"Bureau"_s, u"Compta"_s}, 1, &precedente);
    }
    void TearDown() override {
        // The dialog goes first, while its printer still exists. The original printer then becomes
        // current again before the fixture's members, and with them the test printer, are
        // destroyed.
        fiche.reset();
        DefinirImprimanteCourante(precedente);
        Registre(HKEY_CURRENT_USER).supprimerCle(Cle);
        Registre(HKEY_CURRENT_USER).supprimerCle(CleSignature);
    }
    // The current printer object becomes one over a device listing Noms; Precedent receives the
    // one it replaces.
    void installer(const QStringList& noms, int index, TImprimanteSysteme** precedent = nullptr) {
        // The new printer is made current before the old one is released by the move at the end,
        // so the global pointer does not point to a destroyed object in between.
        auto nouvelle =
            std::make_unique<TImprimanteSysteme>(std::make_unique<PeripheriqueListe>(noms, index));
        TImprimanteSysteme* remplacee = DefinirImprimanteCourante(nouvelle.get());
        // SetUp is the one caller that asks for it. A second call within a test thus leaves
        // precedente on the printer found before the test, which TearDown restores.
        if (precedent)
            *precedent = remplacee;
        imprimante = std::move(nouvelle);
    }
    // The dialog shown for the document Nom with the remembered choices of Cle.
    TFormChoixImpression& ouvrir(const QString& nom = u"Bilan"_s,
                                 const std::function<void(TFormChoixImpression&)>& avant = {}) {
        // The key and the name must be set before show(), because that is when the remembered
        // choices are read and the PDF path is proposed. avant runs just before it, for tests that
        // need widgets in another state.
        fiche = std::make_unique<TFormChoixImpression>();
        fiche->SetCheminEtats(Cle);
        fiche->SetNomDocument(nom);
        if (avant)
            avant(*fiche);
        fiche->show();
        return *fiche;
    }
    // Looks a widget up by object name and type; a name that no longer matches the dialog is
    // reported in the failure.
    template <class T> T* c(const char* nom) {
        T* w = fiche->findChild<T*>(QString::fromLatin1(nom));
        EXPECT_NE(w, nullptr) << nom;
        return w;
    }
    // Going through QAbstractButton lets the same helper set check boxes and radio buttons.
    void cocher(const char* nom, bool v = true) { c<QAbstractButton>(nom)->setChecked(v); }
    void cheminPdf(const QString& chemin) { c<QLineEdit>("EditCheminNomPDF")->setText(chemin); }
    // Presses "Générer"; true when the dialog closed with OK.
    bool generer() {
        // click() runs the validation before it returns, so the result can be read at once.
        // Message boxes must already be intercepted, or one would wait for an answer.
        c<QPushButton>("XPBitBtnGenerer")->click();
        return !fiche->isVisible() && fiche->result() == mrOk;
    }
    // Taken before and after an action, this list shows whether the dialog wrote anything under
    // its key.
    QList<TValeurRegistre> valeurs() const { return Registre(HKEY_CURRENT_USER).valeurs(Cle); }

    test::DossierTemporaire dossier;
    // Owns the printer that was made current by plain pointer, so it has to live for as long as it
    // is the current one.
    std::unique_ptr<TImprimanteSysteme> imprimante;
    TImprimanteSysteme* precedente = nullptr;
    // Declared last so that it is destroyed before the printer it uses.
    std::unique_ptr<TFormChoixImpression> fiche;
};

// ---------------------------------------------------------------------------------------------
// "Générer"

struct CasValidation {
    // Also used as the name of the test instance, where gtest accepts letters, digits and
    // underscores.
    const char* nom;
    QStringList coches; // check boxes ticked
    QString chemin;     // PDF path ("@" stands for the test's folder); null: left as it is
    // mrNone for the cases where no question is expected.
    int reponse;        // answer to a question
    QString message;    // "" when none ("@" stands for the test's folder)
    // Tells whether the validation is accepted; choix is compared only in that case.
    bool ferme;
    TEnsembleChoixUtilImpression choix; // when closed
};

class Validation : public ChoixImpression, public ::testing::WithParamInterface<CasValidation> {};

TEST_P(Validation, MessagesEtChoix) {
    const CasValidation& cas = GetParam();
    // The absolute path replaces "@" both in the path typed and in the expected message, so the
    // two must be written the same way.
    const QString d = QDir(dossier.chemin()).absolutePath();
    // Only the "pdf" folder is created; "absent" is left out for the case of a missing folder.
    QDir().mkpath(d + u"/pdf"_s);
    // A file another holder keeps locked cannot be written.
    VerrouFichier verrou;
    // The lock lasts to the end of the test and so covers the validation below.
    ASSERT_TRUE(verrou.prendre(d + u"/pdf/Verrou.pdf"_s, TTypeVerrou::Exclusif, false, true));
    // The sealing client is installed: the sealing box can be ticked.
    Registre(HKEY_CURRENT_USER).ecrireValeur(CleSignature, TValeurRegistre::chaine(u"RepInstall"_s, d));
    ouvrir();
    // The registry value must be written before the dialog opens. This check stops the test if the
    // sealing box did not follow it, as the sealing cases would then mean nothing.
    ASSERT_TRUE(c<QCheckBox>("CheckBoxCertifier")->isEnabled());
    for (const QString& n : cas.coches)
        cocher(n.toLatin1().constData());
    // A null path leaves the dialog's own proposal, while a path of blanks is typed as it is and
    // must be refused. Paths are tried without a folder, with a missing folder, without a name,
    // with a name made only of forbidden characters and on a locked file. Blanks around a path are
    // dropped, as the message of the locked case shows.
    if (!cas.chemin.isNull())
        cheminPdf(QString(cas.chemin).replace(u"@"_s, d));
    // Must exist before the click: it answers each message with the case's reply and keeps its
    // text and type.
    TInterceptionMessages messages(cas.reponse);
    EXPECT_EQ(generer(), cas.ferme);
    EXPECT_EQ(messages.Textes(),
              cas.message.isEmpty() ? QStringList() : QStringList{QString(cas.message).replace(u"@"_s, d)});
    // A message with Yes and No buttons must be a confirmation; the others must be warnings.
    for (const TMessageIntercepte& m : messages.Messages())
        EXPECT_EQ(m.Type, m.Boutons == mbYesNo ? mtConfirmation : mtWarning);
    if (cas.ferme)
        EXPECT_EQ(fiche->ChoixUtilImpression(), cas.choix);
    else
        EXPECT_TRUE(fiche->isVisible());
}

// Compared character for character with what the dialog shows, spelling included.
const QString Compatible =
    u"L'option \"Certifier/Signer\" est compatible avec les sélections \"Classer dans la GED - "
    "Envoyer par e-mail - Enregister au format PDF\" !"_s;
// Asked when printing is combined with another output: No keeps the dialog open and Yes accepts
// the choices.
const QString Attention =
    u"Attention ! Votre sélection inclut l'option \"Imprimer\", êtes-vous sûr de vouloir continuer ?"_s;

// The expected values are sums of bits: 0x02 for printing, 0x04 for PDF, 0x08 for mail, 0x10 for
// automatic and 0x20 for manual filing. Filing and mail therefore give 0x80 + 0x10 + 0x08 = 0x98,
// with the automatic mode as the default. Sealing adds no bit of its own: sealed manual filing
// gives 0xA0. It is refused beside printing. In the last case the forbidden characters of
// Bi:lan?.pdf do not stop the validation.
INSTANTIATE_TEST_SUITE_P(
    Cas, Validation,
    ::testing::Values(
        CasValidation{
            "RienDeCoche", {}, {}, mrNone, u"Vous devez au moins sélectionner un choix !"_s, false, 0},
        CasValidation{"ImprimerEtSceller",
                      {u"CheckBoxImprimer"_s, u"CheckBoxCertifier"_s},
                      {},
                      mrNone,
                      Compatible,
                      false,
                      0},
        CasValidation{"ImprimerSeul", {u"CheckBoxImprimer"_s}, {}, mrNone, {}, true, 0x02},
        CasValidation{"ImprimerEtPdfNon",
                      {u"CheckBoxImprimer"_s, u"CheckBoxPdf"_s},
                      u"@/pdf/Bilan.pdf"_s,
                      mrNo,
                      Attention,
                      false,
                      0},
        CasValidation{"ImprimerEtPdfOui",
                      {u"CheckBoxImprimer"_s, u"CheckBoxPdf"_s},
                      u"@/pdf/Bilan.pdf"_s,
                      mrYes,
                      Attention,
                      true,
                      0x02 | 0x04},
        // Filing in the GED always says "another dossier" (0x80) beside its mode.
        CasValidation{
            "GedAutoEtMail", {u"CheckBoxGed"_s, u"CheckBoxMail"_s}, {}, mrNone, {}, true, 0x80 | 0x10 | 0x08},
        CasValidation{"GedManuelleScellee",
                      {u"CheckBoxGed"_s, u"RadioButtonGedManuel"_s, u"CheckBoxCertifier"_s},
                      {},
                      mrNone,
                      {},
                      true,
                      0x80 | 0x20},
        CasValidation{"PdfSansChemin",
                      {u"CheckBoxPdf"_s},
                      u"  "_s,
                      mrNone,
                      u"Vous devez renseigner le chemin d'enregistrement du fichier PDF !"_s,
                      false,
                      0},
        CasValidation{"PdfSansDossier",
                      {u"CheckBoxPdf"_s},
                      u"Bilan.pdf"_s,
                      mrNone,
                      u"Vous devez renseigner le chemin d'enregistrement du fichier PDF !"_s,
                      false,
                      0},
        CasValidation{"PdfDossierAbsent",
                      {u"CheckBoxPdf"_s},
                      u"@/absent/Bilan.pdf"_s,
                      mrNone,
                      u"Le chemin d'enregistrement du fichier PDF n'existe pas !"_s,
                      false,
                      0},
        CasValidation{"PdfSansNom",
                      {u"CheckBoxPdf"_s},
                      u"@/pdf/"_s,
                      mrNone,
                      u"Vous devez renseigner le nom du fichier PDF !"_s,
                      false,
                      0},
        CasValidation{"PdfNomQueDesCaracteresInterdits",
                      {u"CheckBoxPdf"_s},
                      u"@/pdf/?*"_s,
                      mrNone,
                      u"Vous devez renseigner le nom du fichier PDF !"_s,
                      false,
                      0},
        CasValidation{"PdfVerrouille",
                      {u"CheckBoxPdf"_s},
                      u" @/pdf/Verrou.pdf "_s,
                      mrNone,
                      u"Impossible d'enregistrer le fichier \"@/pdf/Verrou.pdf\" !"_s,
                      false,
                      0},
        CasValidation{"PdfNomNettoye", {u"CheckBoxPdf"_s}, u"@/pdf/Bi:lan?.pdf"_s, mrNone, {}, true, 0x04}),
    [](const ::testing::TestParamInfo<CasValidation>& i) { return std::string(i.param.nom); });

TEST_F(ChoixImpression, AnnulerNeDonneAucunChoix) {
    ouvrir();
    // Ticked so that a choice exists which cancelling has to discard.
    cocher("CheckBoxMail");
    c<QPushButton>("XPBitBtnAnnuler")->click();
    EXPECT_FALSE(fiche->isVisible());
    EXPECT_EQ(fiche->result(), mrCancel);
    EXPECT_EQ(fiche->ChoixUtilImpression(), EnsembleChoix(cuiAucun));
    // Cancelling must not store the ticked box, so the key is either empty or has no Mail value.
    EXPECT_TRUE(valeurs().isEmpty() || !Registre(HKEY_CURRENT_USER).valeur(Cle, u"Mail"_s));
}

// ---------------------------------------------------------------------------------------------
// Remembered choices

TEST_F(ChoixImpression, LesChoixRetenusSontRelusALOuverture) {
    const QString d = QDir(dossier.chemin()).absolutePath();
    // Manual filing is stored because automatic is the default: the right radio button can then be
    // set only by reading the key. The folder is stored with a final slash to check that it is not
    // doubled when the name is added.
    Registre(HKEY_CURRENT_USER)
        .ecrireValeurs(
            Cle, {TValeurRegistre::booleen(u"Imprimer"_s, true), TValeurRegistre::booleen(u"Ged"_s, true),
                  TValeurRegistre::booleen(u"GedAuto"_s, false), TValeurRegistre::booleen(u"GedManu"_s, true),
                  TValeurRegistre::booleen(u"Mail"_s, true), TValeurRegistre::booleen(u"Pdf"_s, true),
                  TValeurRegistre::booleen(u"OuvrirPdf"_s, true),
                  TValeurRegistre::chaine(u"CheminPDF"_s, d + u"/"_s)});
    // The slash in the name is not allowed in a file name, so the path proposed below ends in
    // "Bilan 20242025.pdf".
    ouvrir(u"Bilan 2024/2025"_s);
    for (const char* n : {"CheckBoxImprimer", "CheckBoxGed", "RadioButtonGedManuel", "CheckBoxMail",
                          "CheckBoxPdf", "CheckBoxOuvrirPDF"})
        EXPECT_TRUE(c<QAbstractButton>(n)->isChecked()) << n;
    EXPECT_FALSE(c<QRadioButton>("RadioButtonGedAuto")->isChecked());
    EXPECT_EQ(fiche->CheminNomDuPDF(), d + u"/Bilan 20242025.pdf"_s);
    // The PDF box is ticked: its path, browse button and opening box are enabled.
    EXPECT_TRUE(c<QLineEdit>("EditCheminNomPDF")->isEnabled());
    EXPECT_TRUE(c<QPushButton>("XPBitBtnCheminPDF")->isEnabled());
    EXPECT_TRUE(fiche->OuvrirPDF());
    // Unticking PDF disables them.
    cocher("CheckBoxPdf", false);
    // The path goes with its box, so a path that will not be used cannot be edited.
    EXPECT_FALSE(c<QLineEdit>("EditCheminNomPDF")->isEnabled());
    EXPECT_FALSE(c<QCheckBox>("CheckBoxOuvrirPDF")->isEnabled());

    // Showing again starts from the unticked state, then reads the key.
    fiche->hide();
    // Only Mail changes in the key. The mail box was ticked at the first showing, so finding it
    // unticked proves that the old state was dropped; Imprimer is ticked again from the key.
    Registre(HKEY_CURRENT_USER).ecrireValeur(Cle, TValeurRegistre::booleen(u"Mail"_s, false));
    fiche->show();
    EXPECT_FALSE(c<QCheckBox>("CheckBoxMail")->isChecked());
    EXPECT_TRUE(c<QCheckBox>("CheckBoxImprimer")->isChecked());
}

TEST_F(ChoixImpression, SansGedLaValeurRetenueDeLaGedNEstPasLue) {
    Registre(HKEY_CURRENT_USER).ecrireValeur(Cle, TValeurRegistre::booleen(u"Ged"_s, true));
    // The filing widgets are disabled before the dialog is shown, as when filing is not available.
    // The stored value is true, yet a box the user could not untick must not be ticked.
    ouvrir(u"Bilan"_s, [](TFormChoixImpression& f) {
        for (const char* n : {"CheckBoxGed", "RadioButtonGedAuto", "RadioButtonGedManuel"})
            f.findChild<QWidget*>(QString::fromLatin1(n))->setEnabled(false);
    });
    EXPECT_FALSE(c<QCheckBox>("CheckBoxGed")->isChecked());
}

TEST_F(ChoixImpression, UneValidationRetientLesChoixEtLeDossierDuPdf) {
    const QString d = QDir(dossier.chemin()).absolutePath();
    ouvrir();
    cocher("CheckBoxMail");
    cocher("CheckBoxPdf");
    cocher("CheckBoxOuvrirPDF");
    // The folder exists and the file does not, which the validation accepts.
    cheminPdf(d + u"/Etat.pdf"_s);
    ASSERT_TRUE(generer());
    FichierRegistre r = Registre(HKEY_CURRENT_USER);
    // Unticked boxes are written too, so that a later reading does not find an old value. GedAuto
    // is true although Ged is not, since the state of the radio button is stored by itself.
    const struct {
        const char* nom;
        bool valeur;
    } attendus[] = {{"Imprimer", false}, {"Ged", false}, {"GedAuto", true},  {"GedManu", false},
                    {"Mail", true},      {"Pdf", true},  {"OuvrirPdf", true}};
    for (const auto& a : attendus) {
        const auto v = r.valeur(Cle, QString::fromLatin1(a.nom));
        ASSERT_TRUE(v) << a.nom;
        // The variant compares the type as well as the value: a number 1 in place of true would
        // fail.
        EXPECT_EQ(v->donnee, (std::variant<QString, qint32, bool, QByteArray>(a.valeur))) << a.nom;
    }
    // The folder alone is kept, without the file name or a final slash, so that the next document
    // can bring its own name.
    EXPECT_EQ(r.valeur(Cle, u"CheminPDF"_s)->donnee, (std::variant<QString, qint32, bool, QByteArray>(d)));
    EXPECT_EQ(fiche->ChoixUtilImpression(), EnsembleChoix(cuiEMail) | EnsembleChoix(cuiPDF));

    // The next showing proposes that folder with the new document's name.
    fiche->SetNomDocument(u"Annexe"_s);
    fiche->show();
    EXPECT_EQ(fiche->CheminNomDuPDF(), d + u"/Annexe.pdf"_s);
}

TEST_F(ChoixImpression, UnCheminRefuseNEcritRienAuRegistre) {
    // The values are there beforehand so that an unwanted write would show as a change and not
    // merely as an addition.
    Registre(HKEY_CURRENT_USER)
        .ecrireValeurs(Cle, {TValeurRegistre::booleen(u"Mail"_s, true),
                             TValeurRegistre::chaine(u"CheminPDF"_s, u"/ancien"_s)});
    ouvrir();
    const QList<TValeurRegistre> avant = valeurs();
    // The box now differs from its stored value; if the choices were saved before the path is
    // checked, Mail would change.
    cocher("CheckBoxMail", false);
    cocher("CheckBoxPdf");
    cheminPdf(dossier.chemin() + u"/absent/Bilan.pdf"_s);
    // Takes the warning about the missing folder, which would otherwise wait for an answer.
    TInterceptionMessages messages;
    EXPECT_FALSE(generer());
    EXPECT_EQ(valeurs(), avant);
}

TEST_F(ChoixImpression, EnModeMacroLeRegistreNEstNiLuNiEcrit) {
    // Stored as true, so that a ticked box below would reveal that the key was read.
    Registre(HKEY_CURRENT_USER).ecrireValeur(Cle, TValeurRegistre::booleen(u"Imprimer"_s, true));
    const QList<TValeurRegistre> avant = valeurs();
    // Macro mode is on while this object lives, so it must be created before the dialog opens.
    test::ScriptMacroTest script("MESSAGE un\nMESSAGE deux\n");
    ASSERT_TRUE(EstModeMacro());
    ouvrir();
    EXPECT_FALSE(c<QCheckBox>("CheckBoxImprimer")->isChecked());
    // The PDF path is not checked either: the script gives it.
    cocher("CheckBoxPdf");
    cheminPdf(u"/absent/Bilan.pdf"_s);
    // The same kind of path is refused outside macro mode, in UnCheminRefuseNEcritRienAuRegistre.
    EXPECT_TRUE(generer());
    EXPECT_EQ(fiche->ChoixUtilImpression(), EnsembleChoix(cuiPDF));
    EXPECT_EQ(valeurs(), avant);
    // Checks the parent key as well, in case the choices were written there and not under the
    // dialog's own key.
    EXPECT_FALSE(Registre(HKEY_CURRENT_USER).valeur(u"Software\\TILGO-DREMU"_s, u"Pdf"_s));
}

// ---------------------------------------------------------------------------------------------
// Names

TEST_F(ChoixImpression, LeNomDuDocumentEtLeCheminDuPdfSeSuivent) {
    ouvrir();
    // Typing a path sets the document name from its file name, without the extension.
    cheminPdf(u"/srv/etats/ancien.pdf"_s);
    EXPECT_EQ(fiche->NomDocument(), u"ancien"_s);
    // Forbidden characters are removed and not replaced. "Annexe : détail" keeps both spaces
    // around the lost colon, and the slash of 2024/2025 joins the two years. The folder and the
    // extension stay.
    const struct {
        QString nom, chemin;
    } versPdf[] = {{u"Bilan 2024/2025"_s, u"/srv/etats/Bilan 20242025.pdf"_s},
                   {u"Annexe : détail"_s, u"/srv/etats/Annexe  détail.pdf"_s},
                   {u"a\\b|c\"d<e>f?g*h"_s, u"/srv/etats/abcdefgh.pdf"_s}};
    for (const auto& cas : versPdf) {
        c<QLineEdit>("EditNomDoc")->setText(cas.nom);
        EXPECT_EQ(fiche->CheminNomDuPDF(), cas.chemin);
        EXPECT_EQ(fiche->NomDocument(), cas.nom); // the name typed stays as typed
    }
    // Only the last extension is cut, so Rapport.final.pdf gives Rapport.final. A backslash counts
    // as a separator too, and a path that ends with a separator gives an empty name.
    const struct {
        QString chemin, nom;
    } versNom[] = {{u"/tmp/x/Rapport.final.pdf"_s, u"Rapport.final"_s},
                   {u"C:\\T\\Etat.pdf"_s, u"Etat"_s},
                   {u"/tmp/x/"_s, u""_s}};
    for (const auto& cas : versNom) {
        cheminPdf(cas.chemin);
        EXPECT_EQ(fiche->NomDocument(), cas.nom);
        // Setting the name from the path must not write the path back: with an empty name, /tmp/x/
        // has to stay as typed.
        EXPECT_EQ(fiche->CheminNomDuPDF(), cas.chemin);
    }
}

// ---------------------------------------------------------------------------------------------
// Printers

TEST_F(ChoixImpression, LaListeMontreLImprimanteCouranteEtEnChangeParLaListe) {
    ouvrir();
    auto* liste = c<QComboBox>("ComboBoxListPrinters");
    EXPECT_EQ(liste->count(), 2);
    EXPECT_EQ(liste->currentText(), u"Compta"_s);
    liste->setCurrentIndex(0);
    // Changing the index from code does not emit activated(), which Qt sends for a choice by the
    // user, so the test emits it to reach the dialog's handler.
    emit liste->activated(0);
    EXPECT_EQ(ImprimanteCourante().PrinterIndex(), 0);
}

TEST_F(ChoixImpression, LaConfigurationDonneSesCopiesALImprimanteCourante) {
    // In macro mode the first script line answers the printer configuration with a printer and 3
    // copies.
    test::ScriptMacroTest script("IMPRIMANTE BUREAU;3\nMESSAGE fin\n");
    ouvrir();
    c<QPushButton>("XPBitBtnImprimantes")->click();
    EXPECT_EQ(ImprimanteCourante().Copies(), 3);
    // One script line has been used; the MESSAGE line is still waiting.
    EXPECT_EQ(LigneMacro, 1);
    // The list stays on Compta although the script names BUREAU: just the number of copies is
    // taken over.
    EXPECT_EQ(c<QComboBox>("ComboBoxListPrinters")->currentText(), u"Compta"_s);
}

TEST_F(ChoixImpression, SansImprimanteLImpressionEstCoupee) {
    // Replaces the two printers of SetUp before the dialog opens, since it looks for printers when
    // it is built or shown.
    installer({}, -1);
    ouvrir();
    EXPECT_FALSE(c<QCheckBox>("CheckBoxImprimer")->isEnabled());
    auto* liste = c<QComboBox>("ComboBoxListPrinters");
    // The single entry is the text that says there is no printer, so the count is 1 and not 0.
    EXPECT_EQ(liste->count(), 1);
    EXPECT_EQ(liste->currentText(), u"Aucune imprimante disponible"_s);
    EXPECT_FALSE(liste->isEnabled());
    // isHidden() reads the widget's own state and does not depend on whether its parents are
    // visible.
    EXPECT_TRUE(c<QPushButton>("XPBitBtnImprimantes")->isHidden());
    EXPECT_FALSE(c<QLabel>("ContexteImprimante")->isHidden());
    // Without the sealing client the sealing box stays off.
    EXPECT_FALSE(c<QCheckBox>("CheckBoxCertifier")->isEnabled());
}

TEST_F(ChoixImpression, AvecUneFileCupsLImpressionEstOfferte) {
    ServeurCups cups;
    // Without a working CUPS server there is nothing to check, so the test is skipped with the
    // reason.
    if (!cups.erreur().isEmpty())
        GTEST_SKIP() << cups.erreur().toStdString();
    // A local object that lists the real queues. It must stop being the current printer before the
    // function returns.
    TImprimanteSysteme systeme;
    DefinirImprimanteCourante(&systeme);
    ouvrir();
    EXPECT_TRUE(c<QCheckBox>("CheckBoxImprimer")->isEnabled());
    auto* liste = c<QComboBox>("ComboBoxListPrinters");
    EXPECT_TRUE(liste->isEnabled());
    // The name of the queue that the test server offers.
    EXPECT_EQ(liste->currentText(), u"ombrisel"_s);
    // The reverse of the case without a printer: the configuration button is shown and the
    // explanatory label is hidden.
    EXPECT_FALSE(c<QPushButton>("XPBitBtnImprimantes")->isHidden());
    EXPECT_TRUE(c<QLabel>("ContexteImprimante")->isHidden());
    // The dialog is destroyed while the local printer still exists, then the fixture's printer
    // becomes current again, so nothing refers to the local object once it is gone.
    fiche.reset();
    DefinirImprimanteCourante(imprimante.get());
}

} // namespace
