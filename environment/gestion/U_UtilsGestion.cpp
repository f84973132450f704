/*
 * Prepares the process-wide settings of the management layer at start-up, then derives names,
 * folders and captions from the running program and the open dossier. Initialisation forces the
 * date and number formats, gives the environment warnings, registers the translation loader and
 * picks the deletion key. The caption code asks for the module's display name first and then
 * chooses a layout from the dossier's state and from hooks that other units may have filled. An
 * unset hook has a fallback, so captions can be built before those units register.
 */
#include "environment/gestion/U_UtilsGestion.h"

#include "environment/gestion/U_ContexteGestion.h"
#include "environment/gestion/U_TypesGestion.h"
#include "foundation/fichiers/U_Registre.h"
#include "foundation/noyau/U_JournalErreurs.h"
#include "foundation/noyau/U_Test.h"
#include "foundation/noyau/U_Traduction.h"
#include "foundation/noyau/U_UtilsDivers.h"
#include "foundation/texte/U_UtilsDiversTexte.h"
#include "foundation/theme/D_Theme.h"
#include "platform/DateJour.h"
#include "platform/Formats.h"
#include "platform/Plateforme.h"
#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtCore/QFileInfo>
#include <QtCore/QLocale>
#include <QtGui/QGuiApplication>
#include <QtGui/QPixmap>
#include <QtGui/QScreen>
#include <QtPrintSupport/QPrinterInfo>
#include <QtWidgets/QLabel>
#include <QtWidgets/QWidget>

int ToucheSuppression = Qt::Key_F2;
QWidget* FenetrePrincipale = nullptr;

namespace {

// Written by MettreAJourTitreDossier alone, so TitreApplication answers an empty text until a
// first refresh has got past its module name test.
QString g_titreApplication;

// The system's short date format written as the platform writes it ("dd/mm/yyyy").
QString formatDateCourteSysteme() {
    // Qt writes months with a capital M; lowering the text turns "dd/MM/yyyy" into "dd/mm/yyyy",
    // the form the caller compares with.
    return QLocale::system().dateFormat(QLocale::ShortFormat).toLower();
}

} // namespace

// The function-local static is built at the first call, so a unit can install its hooks whatever
// the order in which static objects are initialised.
TCrochetsGestion& CrochetsGestion() {
    static TCrochetsGestion c;
    return c;
}

void InitialiserUtilsGestion() {
    // Only an unset mode (0) gets the default of 1; a mode chosen before this call is kept.
    if (ModeApplicatif == 0)
        DefinirModeApplicatif(1);
    const QString systeme = formatDateCourteSysteme();
    if (systeme != QStringLiteral("dd/mm/yyyy") && systeme != QStringLiteral("m/d/yyyy"))
        _MessageDlg(
            QStringLiteral("ATTENTION : le format de date courte dans le panneau de configuration/paramètres "
                           "régionaux doit être \"jj/mm/aaaa\" pour que l'application fonctionne "
                           "correctement !"),
            mtWarning, mbOK);
    // Set whatever the system format is, even after the warning above. Texts built from these
    // settings thus have one layout, for example 1 234,50 with a blank for thousands and a comma
    // for decimals.
    TFormatSettings& f = FormatSettings();
    f.ShortDateFormat = QStringLiteral("dd/mm/yyyy");
    f.DateSeparator = u'/';
    f.TimeSeparator = u':';
    f.DecimalSeparator = u',';
    f.ThousandSeparator = u' ';
    f.CurrencyString.clear();

    ViderReglagesEnvironnement();

    // The cast gives null in a program without a graphical application object, which skips the
    // screen check there.
    if (auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
        const QScreen* ecran = app->primaryScreen();
        if (ecran && ecran->geometry().width() < 800)
            _MessageDlg(
                QStringLiteral("ATTENTION : votre affichage doit être configuré en 800x600 pixels pour que "
                               "l'application fonctionne correctement !"),
                mtWarning, mbOK);
    }
    // A missing printer only leaves a line in the error log. Another failure of the printer query
    // is shown to the user and start-up goes on, while an EAbort leaves the function before the
    // loader and the deletion key are set.
    try {
        if (QPrinterInfo::availablePrinters().isEmpty())
            EcrireLigneErreur(QStringLiteral("Aucune imprimante installée !"));
    } catch (const EAbort&) {
        throw;
    } catch (const std::exception& e) {
        _MessageDlg(MessageException(e), mtError, mbOK);
    }

    AppliEnCours = 0;
    // Ownership of the loader passes to the translation layer. Nothing is read from LANGUES here,
    // since its query is opened by the first DataSet call.
    EnregistrerChargementLangages(std::make_unique<TChargementTableLANGUES>());
    ToucheSuppression = EstSessionDistante() ? Qt::Key_F12 : Qt::Key_F2;
}

void FinaliserUtilsGestion() {
    LibererDictionnaire();
    ViderReglagesEnvironnement();
}

// Names are compared in lower case with ".exe" added when absent, so "JoxAnalyse" becomes
// "joxanalyse.exe" and gives "Analyse". The order of the tests counts: the bank module is
// recognised before the payroll test, and with AppliEnCours at aPaie any other module is named
// "Salaire Vantor" before the table is reached.
QString NomApplication(const QString& nomModule) {
    QString nom = (nomModule.isEmpty() ? NomExecutable() : nomModule).toLower();
    if (!nom.endsWith(QStringLiteral(".exe")))
        nom += QStringLiteral(".exe");
    if (nom == QStringLiteral("zuvbanque.exe"))
        return QStringLiteral("ZuvBanque");
    if (nom == QStringLiteral("joxpaie.exe") || AppliEnCours == aPaie)
        return QStringLiteral("Salaire Vantor");
    static const QList<QPair<QString, QString>> table = {
        {QStringLiteral("joxserveurtrf.exe"), QStringLiteral("Serveur de transfert")},
        {QStringLiteral("zuvtexte.exe"), QStringLiteral("Editeur de texte")},
        {QStringLiteral("joxediteur.exe"), QStringLiteral("Editeur d'états")},
        {QStringLiteral("joxanalyse.exe"), QStringLiteral("Analyse")},
        {QStringLiteral("joxsecurite.exe"), QStringLiteral("Securités")},
        {QStringLiteral("joxenvoimail.exe"), QStringLiteral("Envois EDI")},
        {QStringLiteral("joxplaquette.exe"), QStringLiteral("Module liasse/plaquette")},
        {QStringLiteral("joximportcompta.exe"), QStringLiteral("Autres interfaces")},
    };
    for (const auto& [exe, affiche] : table)
        if (nom == exe)
            return affiche;
    return QString();
}

// Looks for the library's file beside the program first. When it is not there, the product's
// executable folder is returned, or else the folder recorded in the registry, without testing that
// the file is in it. A type outside 0 to 3 raises EGestion.
QString RepertoireLibrairie(int type) {
    // applicationDirPath needs an application object; without one the current folder stands in for
    // it.
    const QString base =
        QCoreApplication::instance() ? QCoreApplication::applicationDirPath() : QDir::currentPath();
    auto dans = [&](const QString& dossier, const QString& fichier) {
        return QFileInfo::exists(dossier + u'/' + fichier);
    };
    switch (type) {
    case 0:
        if (dans(base, QStringLiteral("CrossTalkMiddle32.dll")))
            return base;
        break;
    case 1:
        if (dans(base, QStringLiteral("sqlite3.dll")))
            return base;
        break;
    case 3:
        if (dans(base, QStringLiteral("sk4d.dll")))
            return base;
        break;
    case 2: {
        const QString yav = base + QStringLiteral("/YavClientCOM");
        const QString dll = QStringLiteral("ZuvYavClientCOM.dll");
        // The component may sit in YavClientCOM or in one of its two product subfolders, yet the
        // answer is the program's own folder: the caller gets the root, not the place of the DLL.
        if (dans(yav, dll) || dans(yav + QStringLiteral("/ComptabiliteVantor"), dll) ||
            dans(yav + QStringLiteral("/SalaireVantor"), dll))
            return base;
        break;
    }
    default:
        throw EGestion(QStringLiteral("Le nom de la librairie n'a pas été identifié !"));
    }
    const QString produit = RepertoireExecutablesProduit();
    if (!produit.isEmpty())
        return produit;
    return LireRegistreIni(HKEY_CURRENT_USER, QStringLiteral("Software\\TILGO-DREMU\\Global\\Repertoires"),
                           QStringLiteral("WinProgramme"));
}

QString TitreApplication() {
    return g_titreApplication;
}

// The first matching state decides the caption, so the order of the branches matters: no open
// dossier, then a payroll text, then accounting commons not connected, then an active theme, then
// the plain caption. A module without a display name leaves both caption and title as they were.
void MettreAJourTitreDossier() {
    const QString nom = NomApplication();
    if (nom.isEmpty())
        return;
    const TCrochetsGestion& c = CrochetsGestion();
    const QString identite = CodeCabinetCourant() + u' ' + CodeDossierCourant() + u' ' + NomDossierCourant();
    const QString debut = DateEnTexteOuVide(DateDebutExerciceCourant());
    const QString fin = DateEnTexteOuVide(DateFinExerciceCourant());
    QString titre;
    const QString paie = c.TitrePaie ? c.TitrePaie() : QString();
    if (!DossierOuvert()) {
        titre = nom + QStringLiteral(" - Aucun dossier ouvert");
    } else if (!paie.isEmpty()) {
        titre = nom + QStringLiteral(" - ") + identite + paie;
    } else if (!(c.CommunsComptaConnectes && c.CommunsComptaConnectes())) {
        // Gives for instance "X - CAB DOS Nom - Exercice du 01/01/2024 au 31/12/2024 (dossier
        // exprimé en ...)", where X is the module name. This is the only branch that states the
        // currency.
        titre = nom + QStringLiteral(" - ") + identite + QStringLiteral(" - Exercice du ") + debut +
                QStringLiteral(" au ") + fin + QStringLiteral(" (dossier exprimé en ") +
                NomMonnaie(MonnaieDossierCourant()) + u')';
    } else if (c.ThemeStyleActif ? c.ThemeStyleActif()
                                 : TDataModuleTheme::ObtenirInstance()->EstThemeActif()) {
        // The themed caption drops the module name and spreads over two lines, dossier above and
        // exercise below. The same text goes to the theme, through the hook when there is one and
        // through TitreTheme otherwise.
        titre = CodeCabinetCourant() + u' ' + CodeDossierCourant() + QStringLiteral(" - Dossier ") +
                NomDossierCourant() + QStringLiteral("\r\n") + debut + QStringLiteral(" - ") + fin;
        // Day number 0 stands for no review date, also when the hook is empty, and then adds
        // nothing to the caption.
        const double revision = c.DateRevision ? c.DateRevision() : 0.0;
        if (revision != 0.0)
            titre += QStringLiteral(" (Révision au ") + DateEnTexteOuVide(revision) + u')';
        if (c.DefinirTitreTheme)
            c.DefinirTitreTheme(titre);
        else
            TitreTheme = titre;
    } else {
        titre = nom + QStringLiteral(" - ") + identite + QStringLiteral(" - Exercice du ") + debut +
                QStringLiteral(" au ") + fin;
    }
    if (FenetrePrincipale)
        FenetrePrincipale->setWindowTitle(titre);
    // The application title carries only the two codes and the dossier name, whichever caption was
    // chosen above.
    g_titreApplication = DossierOuvert() ? identite : QStringLiteral("Aucun dossier ouvert");
    if (auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        app->setApplicationDisplayName(g_titreApplication);
}

void AfficherImageFond() {
    if (!FenetrePrincipale || ImageFond.isEmpty() || !QFileInfo::exists(ImageFond))
        return;
    // The label is found by its object name, so a main window without a QLabel called "Image" is
    // left unchanged without any message.
    if (auto* image = FenetrePrincipale->findChild<QLabel*>(QStringLiteral("Image")))
        image->setPixmap(QPixmap(ImageFond));
}

// Returns the shared table itself, not a copy: what one caller changes is seen by the next. The
// defaults below live in a separate table, so editing this one leaves them intact.
std::vector<TEnregORI>& TableORI() {
    static std::vector<TEnregORI> table;
    return table;
}

std::vector<TEnregORI>& TableORIParDefaut() {
    static std::vector<TEnregORI> table;
    return table;
}
