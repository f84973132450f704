/*
 * Exercises two kinds of help. TAideEnLigne turns a reference into a web address and hands it to a
 * document opener; TAideContextuelle finds a text for a control and shows it in an information
 * window. Both read their entries from a file that the fixtures write to a temporary directory. A
 * recording function replaces the opener, so the tests compare addresses without starting a
 * browser. The site root, opener and command line are global, so the first fixture sets them
 * before each test and resets them after.
 */
#include "foundation/echanges/U_UtilsDiversProcessus.h"
#include "foundation/fenetres/F_HintFenetre.h"
#include "foundation/fenetres/U_AideEnLigne.h"
#include "foundation/fichiers/U_UtilsDiversFichiers.h"
#include "foundation/noyau/U_LigneCommande.h"
#include "foundation/noyau/U_Test.h"
#include "foundation/noyau/U_UtilsDivers.h"
#include "tests/support/Dossiers.h"
#include <QtWidgets/QApplication>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPlainTextEdit>
#include <gtest/gtest.h>

namespace {

QStringList adressesOuvertes;
// Returning true reports the document as opened, so AppelAide can give ResultatAideOuverte.
bool OuvreurTest(const QString& Document, const QString&) {
    adressesOuvertes << Document;
    return true;
}

// Text of the information windows open now; closes them.
QStringList FenetresInformation() {
    QStringList textes;
    // topLevelWidgets() returns a list by value, so closing windows during the loop does not
    // disturb the iteration.
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* f = qobject_cast<TFormHintFenetre*>(w); f && f->isVisible()) {
            textes << f->MemoHint->toPlainText();
            f->close();
        }
    // These tests run no event loop, so a window waiting for deleteLater would linger. Sending the
    // deferred deletions now lets the next check start without it.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return textes;
}

class AideEnLigne : public ::testing::Test {
protected:
    void SetUp() override {
        CollecterLigneDeCommande({});
        RacineSiteAide = QStringLiteral("https://aide.exemple.fr");
        adressesOuvertes.clear();
        DefinirOuvreurDocument(&OuvreurTest);
        // The lines cover a page with an anchor, a page without one, and a key with no page. The
        // last line repeats the first key in another case, so taking the later line would show up
        // as autre.htm.
        fichier = dossier.ecrire(QStringLiteral("JOXAide.cor"),
                                 "FormSaisie=x;saisie.htm#lignes\r\nFormSansAncre=y;liste.htm\r\n"
                                 "FormSansPage=x\r\nformsaisie=x;autre.htm\r\n");
    }
    void TearDown() override {
        // The opener and the site root outlive the fixture, so both are withdrawn here.
        DefinirOuvreurDocument(nullptr);
        RacineSiteAide.clear();
        CollecterLigneDeCommande({});
    }
    // The folder in the middle depends on the kind of version being run, so the expected address
    // follows it and the tests hold for both.
    QString Site() const {
        return QStringLiteral("https://aide.exemple.fr") +
               (EstVersionPreliminaire() ? QStringLiteral("/AideAlpha/") : QStringLiteral("/AideProd/")) +
               QStringLiteral("SalaireVantor/");
    }
    test::DossierTemporaire dossier;
    QString fichier;
};

TEST_F(AideEnLigne, AdresseDeLaPage) {
    TAideEnLigne aide(fichier, QStringLiteral("JoxPaie.EXE"));
    ASSERT_TRUE(aide.AideDispo());
    // A reference with a semicolon carries its own page; without one it is a key looked up in the
    // file. Forced parameters go before the anchor, since text after # would belong to the anchor:
    // page.htm#part with ?p=1 gives page.htm?p=1#part. A key with no page opens the bare folder
    // address.
    const struct {
        const char16_t* reference;
        const char16_t* forcer;
        const char16_t* suite;
    } cas[] = {
        {u"x;page.htm#part", u"", u"page.htm#part"},   {u"x;page.htm#part", u"?p=1", u"page.htm?p=1#part"},
        {u"FORMSAISIE", u"", u"saisie.htm#lignes"}, // case ignored, first line of the key
        {u"FormSansAncre", u"?p=2", u"liste.htm?p=2"}, {u"FormSansPage", u"", u""},
    };
    for (const auto& c : cas) {
        adressesOuvertes.clear();
        EXPECT_EQ(aide.AppelAide(QString::fromUtf16(c.reference), QString::fromUtf16(c.forcer)),
                  ResultatAideOuverte);
        EXPECT_EQ(adressesOuvertes, QStringList(Site() + QString::fromUtf16(c.suite)));
    }
}

TEST_F(AideEnLigne, RubriqueAbsenteDonneLeMessage) {
    TAideEnLigne aide(fichier, QStringLiteral("joxpaie"));
    TInterceptionMessages messages;
    EXPECT_EQ(aide.AppelAide(QStringLiteral("FormInconnue")), 0);
    EXPECT_EQ(messages.Textes(),
              QStringList(QStringLiteral("Aucune rubrique d'aide n'est associée à cette fenêtre !")));
    EXPECT_TRUE(adressesOuvertes.isEmpty());
}

TEST_F(AideEnLigne, AdresseNonWebNonOuverte) {
    // An empty root, a file scheme and a host without a scheme are all refused before the opener
    // is called, although the key FormSaisie exists.
    for (const QString& racine :
         {QString(), QStringLiteral("file:///tmp"), QStringLiteral("aide.exemple.fr")}) {
        RacineSiteAide = racine;
        TAideEnLigne aide(fichier, QStringLiteral("joxpaie.exe"));
        EXPECT_EQ(aide.AppelAide(QStringLiteral("FormSaisie")), ResultatAideAdresseRefusee);
        EXPECT_LE(ResultatAideAdresseRefusee, 32);
    }
    // A program without help pages.
    RacineSiteAide = QStringLiteral("https://aide.exemple.fr");
    // With no help folder for this program there is no site address. A reference that carries a
    // complete address on another host is then refused as well.
    TAideEnLigne autre(fichier, QStringLiteral("ombrisel"));
    EXPECT_TRUE(autre.URLAide().isEmpty());
    EXPECT_EQ(autre.AppelAide(QStringLiteral("x;http://ailleurs.exemple.com/page.htm")),
              ResultatAideAdresseRefusee);
    EXPECT_TRUE(adressesOuvertes.isEmpty());
}

TEST_F(AideEnLigne, SiteSelonLExecutable) {
    // The folder is chosen from the executable's name, given with or without its extension; a name
    // with no help folder yields an empty string.
    EXPECT_EQ(TAideEnLigne::DossierAide(QStringLiteral("_ZuvBanque.exe")),
              QStringLiteral("ComptabiliteVantor"));
    EXPECT_EQ(TAideEnLigne::DossierAide(QStringLiteral("joxsecurite")), QStringLiteral("Securites"));
    EXPECT_EQ(TAideEnLigne::DossierAide(QStringLiteral("joxenvoimail.exe")), QStringLiteral("JOXEnvoiMail"));
    EXPECT_EQ(TAideEnLigne::DossierAide(QStringLiteral("verification.exe")), QString());
    // Saved here and put back at the end, because the variable is global.
    const QString ligne = LigneDeCommande;
    LigneDeCommande = QStringLiteral("/UUID=abc");
    // Under the same command line the two programs differ: one adds a parameter to its addresses
    // and the other adds none. The /UUID value does not appear in either.
    EXPECT_EQ(TAideEnLigne(fichier, QStringLiteral("dazadoroz.exe")).ParamURL(),
              QStringLiteral("?version=dastel"));
    EXPECT_EQ(TAideEnLigne(fichier, QStringLiteral("joxpaie.exe")).ParamURL(), QString());
    LigneDeCommande = ligne;
}

TEST_F(AideEnLigne, SansAideSurLaLigneDeCommande) {
    const QString ctx = dossier.ecrire(QStringLiteral("JOXAide.ctx"), "#EDIT\ntexte\n");
    // The switch is added before the two help objects are built. Both then report no help,
    // although their files exist and the key FormSaisie has an entry.
    AjouterParametre(QStringLiteral("/AIDE-"));
    TAideEnLigne aide(fichier, QStringLiteral("joxpaie.exe"));
    TAideContextuelle contexte(ctx);
    EXPECT_FALSE(aide.AideDispo());
    EXPECT_FALSE(contexte.AideDispo());
    EXPECT_EQ(aide.AppelAide(QStringLiteral("FormSaisie")), 0);
    EXPECT_TRUE(adressesOuvertes.isEmpty());
}

TEST_F(AideEnLigne, FichierIlisibleLeveUneErreur) {
    // The file is read by the constructor, so a missing one is reported at once and not at the
    // first request for help.
    EXPECT_THROW(TAideEnLigne(dossier.fichier(QStringLiteral("absent.cor")), QStringLiteral("joxpaie.exe")),
                 EInOutError);
    EXPECT_THROW(TAideContextuelle(dossier.fichier(QStringLiteral("absent.ctx"))), EInOutError);
}

class AideContextuelle : public ::testing::Test {
protected:
    void SetUp() override {
        CollecterLigneDeCommande({});
        // The first line comes before any # title and is ignored. Its literal is split after the é
        // because the following 'e' is a hex digit and would be taken into the escape. The third
        // title repeats the second in another case and without the spaces.
        fichier = dossier.ecrire(QStringLiteral("JOXAide.ctx"),
                                 "ignor\xc3\xa9"
                                 "e\n"
                                 "#FormClient.EditCode\nCode du client\nsur 8 caract\xc3\xa8res\n\n"
                                 "#  EditCode  \nCode g\xc3\xa9n\xc3\xa9rique\n"
                                 "#EDITCODE\ndoublon\n"
                                 "#Dernier\nfin\n\n");
        fiche.setObjectName(QStringLiteral("FormClient"));
        autre.setObjectName(QStringLiteral("FormAutre"));
    }
    test::DossierTemporaire dossier;
    QString fichier;
    QWidget fiche, autre;
};

TEST_F(AideContextuelle, LectureDuFichier) {
    TAideContextuelle aide(fichier);
    EXPECT_TRUE(aide.AideDispo());
    // Four titles give three entries: EDITCODE repeats EditCode, and the first text is kept, so
    // "doublon" is not found below.
    EXPECT_EQ(aide.NombreEntrees(), 3);
    // Titles are looked up in upper case, and the lines of an entry are joined with ¤. The blank
    // line before the next title leaves no trace, whereas the one at the end of the file gives
    // "fin¤".
    EXPECT_EQ(aide.Texte(QStringLiteral("FORMCLIENT.EDITCODE")),
              QStringLiteral("Code du client¤sur 8 caractères"));
    EXPECT_EQ(aide.Texte(QStringLiteral("EDITCODE")), QStringLiteral("Code générique"));
    EXPECT_EQ(aide.Texte(QStringLiteral("DERNIER")), QStringLiteral("fin¤"));

    // A file written on the original platform (Windows-1252).
    const QString ansi = dossier.ecrire(QStringLiteral("ansi.ctx"), "#E\nd\xe9"
                                                                    "but\xa4suite\n");
    EXPECT_EQ(TAideContextuelle(ansi).Texte(QStringLiteral("E")), QStringLiteral("début¤suite"));
}

TEST_F(AideContextuelle, OrdreDeRecherche) {
    TAideContextuelle aide(fichier);
    auto* codeClient = new QLineEdit(&fiche);
    codeClient->setObjectName(QStringLiteral("EditCode"));
    auto* codeAutre = new QLineEdit(&autre);
    codeAutre->setObjectName(QStringLiteral("EditCode"));
    auto* nom = new QLineEdit(&autre);
    nom->setObjectName(QStringLiteral("EditNom"));
    nom->setToolTip(QStringLiteral("Bulle¤du nom"));
    auto* rien = new QLineEdit(&autre);
    rien->setObjectName(QStringLiteral("EditRien"));
    QLineEdit seul;
    seul.setObjectName(QStringLiteral("EditCode"));

    // The search goes from the particular to the general: "FormClient.EditCode", then "EditCode",
    // then the control's tooltip. FormAutre has no entry of its own, so codeAutre gets the general
    // text. EditNom is not in the file and shows its tooltip, with ¤ turned into a line break.
    EXPECT_TRUE(aide.AppelAide(codeClient));
    EXPECT_EQ(FenetresInformation(), QStringList(QStringLiteral("Code du client\nsur 8 caractères")));
    EXPECT_TRUE(aide.AppelAide(codeAutre));
    EXPECT_EQ(FenetresInformation(), QStringList(QStringLiteral("Code générique")));
    EXPECT_TRUE(aide.AppelAide(nom));
    EXPECT_EQ(FenetresInformation(), QStringList(QStringLiteral("Bulle\ndu nom")));
    EXPECT_FALSE(aide.AppelAide(rien));
    // The general EditCode entry is not enough: a control without a parent gets no help.
    EXPECT_FALSE(aide.AppelAide(&seul)); // no owner
    EXPECT_TRUE(FenetresInformation().isEmpty());
}

TEST_F(AideContextuelle, IconeDAide) {
    auto* code = new QLineEdit(&fiche);
    code->setObjectName(QStringLiteral("EditCode"));
    auto* rien = new QLineEdit(&fiche);
    rien->setObjectName(QStringLiteral("EditRien"));
    auto* icone = new TContexte(&fiche);
    EXPECT_EQ(icone->size(), QSize(16, 16));
    icone->setToolTip(QStringLiteral("Aide¤de l'icône"));
    // The event is sent straight to the icon, so no window has to be shown, and the press alone
    // triggers the help.
    auto clic = [&] {
        QMouseEvent e(QEvent::MouseButtonPress, QPointF(4, 4), icone->mapToGlobal(QPointF(4, 4)),
                      Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(icone, &e);
    };
    clic(); // without the global help: the icon's own text
    EXPECT_EQ(FenetresInformation(), QStringList(QStringLiteral("Aide\nde l'icône")));

    AideContextuelleGlobale = new TAideContextuelle(fichier);
    icone->SetControl(code);
    clic();
    EXPECT_EQ(FenetresInformation(), QStringList(QStringLiteral("Code du client\nsur 8 caractères")));
    // Once the icon has a control, a failed search ends in a message and does not fall back on the
    // icon's own tooltip.
    icone->SetControl(rien);
    TInterceptionMessages messages;
    clic();
    EXPECT_EQ(messages.Textes(), QStringList(QStringLiteral("Aide contextuelle non trouvée !")));
    // The icon does not own its control: after the control is deleted, Control() reads null and
    // does not dangle.
    delete rien;
    EXPECT_EQ(icone->Control(), nullptr);
    // Releases the global help created above, so the next test starts without one.
    LibererAidesGlobales();
    EXPECT_EQ(AideContextuelleGlobale, nullptr);
}

} // namespace
