#include "verification/U_ProgrammeOmbrisel.h"

#include "accounting/U_EnregistrementCompta.h"
#include "data/U_EnregistrementDonnees.h"
#include "data/U_UtilsDiversRequetes.h"
#include "editions/U_EnregistrementEditions.h"
#include "editions/impression/U_QRTexte.h"
#include "environment/U_EnregistrementEnvironnement.h"
#include "environment/configuration/F_Configuration.h"
#include "environment/donnees/D_BDDCommun.h"
#include "environment/gestion/U_UtilsGestion.h"
#include "environment/ouverture/U_OuvrirCabinet.h"
#include "environment/yavclient/U_EnregistrementYavClient.h"
#include "foundation/noyau/U_DemarrageFondation.h"
#include "foundation/noyau/U_ErreurJournalisee.h"
#include "foundation/noyau/U_ImpressionTexte.h"
#include "foundation/noyau/U_JournalErreurs.h"
#include "foundation/noyau/U_Test.h"
#include "ged/U_EnregistrementGed.h"
#include "payroll/D_BDDPaie.h"
#include "payroll/U_EnregistrementPaie.h"
#include "platform/Plateforme.h"
#include "upgrade/U_CatalogueEtapes.h"
#include "verification/F_Ombrisel.h"
#include <QtCore/QTimer>
#include <QtWidgets/QApplication>
#include <cstdio>
#include <cstdlib>
#include <memory>

namespace {
// The text lists print through the editions unless a printer was put in place before the start
// (a test's); the program removes only its own.
bool imprimeurTexteDuProgramme = false;

// Qt's own notes are not for the person who started the program: once the error log is open,
// those that can matter go there and the platform's notices to the trace; before, and a fatal
// one, as Qt shows them.
QtMessageHandler messagesQtParDefaut = nullptr;
void messageQt(QtMsgType type, const QMessageLogContext& contexte, const QString& texte) {
    if (JournaliserMessageQt(type, contexte.category, texte))
        return;
    if (messagesQtParDefaut)
        messagesQtParDefaut(type, contexte, texte);
    else
        std::fprintf(stderr, "%s\n", qUtf8Printable(qFormatLogMessage(type, contexte, texte)));
}
// A scripted run ends once its script can do nothing more: no window is playing its section (what
// a played line opened is waited for, however long it takes), and every line has been played, or
// the current line has stayed unplayed a while, no window playing it (the script stops there). An
// ended script leaves nobody to close the window.
class TFinScript : public QObject {
public:
    TFinScript() {
        minuteur_.setInterval(250);
        QObject::connect(&minuteur_, &QTimer::timeout, this, [this] { examiner(); });
        minuteur_.start();
    }

private:
    void examiner() {
        if (!ScriptMacro || FinApplicationDemandee() || TRejeuMacro::EnCours() > 0) {
            tours_ = 0;
            return;
        }
        if (!EstModeMacro()) {
            DemanderFinApplication();
            return;
        }
        if (LigneMacro != ligne_) {
            ligne_ = LigneMacro;
            tours_ = 0;
            return;
        }
        if (++tours_ < 8)
            return;
        SignalerArretMacro(LigneMacro,
                           QStringLiteral("Macro->Ligne jouée par aucune fenêtre : fin du programme"));
        DemanderFinApplication();
    }

    QTimer minuteur_;
    int ligne_ = -1;
    int tours_ = 0;
};

} // namespace

int PreparerPlateformeOmbrisel(const QStringList& Arguments) {
    // A runtime folder Qt can use without complaining, and that is private: the program's own
    // when the session has none (a scheduler's).
    AdopterRepertoireExecutionPrive();
    const bool affichage = !qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") ||
                           !qEnvironmentVariableIsEmpty("DISPLAY") ||
                           !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY");
    if (affichage)
        return 0;
    if (ArgumentMacro(Arguments)) {
        // Nobody watches a scheduled run: it runs without a screen.
        qputenv("QT_QPA_PLATFORM", "offscreen");
        return 0;
    }
    std::fprintf(
        stderr, "%s\n",
        QStringLiteral("Ombrisel : aucun affichage n'est disponible (ni DISPLAY ni WAYLAND_DISPLAY) : "
                       "la fenêtre du programme ne peut pas s'ouvrir. Lancez-le dans une session "
                       "graphique, ou avec /MACRO=<script> pour une exécution programmée.")
            .toLocal8Bit()
            .constData());
    return 1;
}

void MessageQtAuDemarrage(QtMsgType type, const QMessageLogContext& contexte, const QString& texte) {
    if (type != QtFatalMsg) {
        std::fprintf(stderr, "%s\n", qUtf8Printable(qFormatLogMessage(type, contexte, texte)));
        return;
    }
    // The display named cannot be opened (a server gone, a plugin missing): said in French, and an
    // ordinary failure rather than an abort.
    std::fprintf(
        stderr, "%s\n",
        QStringLiteral("Ombrisel : l'affichage n'a pas pu être ouvert, le programme s'arrête (Qt : %1)")
            .arg(texte.section(u'\n', 0, 0))
            .toLocal8Bit()
            .constData());
    std::fflush(stderr);
    std::_Exit(1);
}

void DemarrerProgrammeOmbrisel(const QStringList& Arguments) {
    DemarrerUtilsDivers(Arguments);
    DemarrerImpression();
    if (!ImpressionTexteDisponible()) {
        EnregistrerImpressionTexte();
        imprimeurTexteDuProgramme = true;
    }
    EnregistrerCoucheDonnees();
    EnregistrerEtapesMiseAJour();
    EnregistrerComptabilite();
    EnregistrerEnvironnement();
    EnregistrerConfiguration();
    EnregistrerGed();
    InitialiserClientYav();
    EnregistrerPaie();
}

void ArreterProgrammeOmbrisel() {
    // The payroll module holds tables of the environment's bases: it goes before them.
    LibererDataModuleBDDPaie();
    LibererEnvironnement();
    if (imprimeurTexteDuProgramme) {
        DefinirImprimeurTexte({});
        imprimeurTexteDuProgramme = false;
    }
    ArreterImpression();
    ArreterUtilsDivers();
}

int ExecuterProgrammeOmbrisel(const QStringList& Arguments) {
    messagesQtParDefaut = qInstallMessageHandler(messageQt);
    DemarrerProgrammeOmbrisel(Arguments);
    int resultat = 0;
    if (const QString erreur = ErreurScriptMacro(); !erreur.isEmpty()) {
        // A scheduled run whose script cannot be read has nothing to play: it ends at once, not
        // done (the log has the line already; the box does not wait).
        _MessageDlg(erreur, mtError, mbOK);
        resultat = 1;
    } else {
        TFormOmbrisel fenetre;
        FenetrePrincipale = &fenetre;
        // The firm opens before the window shows: a refusal or an abandon ends the program
        // without it, with a non-zero exit status and its message in the error log.
        TOuvrirCabinet ouverture;
        ouverture.Appli = aCompta;
        bool ouvert = false;
        try {
            ouvert = ouverture.Executer();
        } catch (const std::exception& e) {
            if (!EstAbandonSilencieux(e)) {
                JournaliserErreur(e);
                _MessageDlg(TexteException(e), mtError, mbOK);
            }
        }
        if (!ouvert) {
            DemanderFinApplication();
            resultat = 1;
        }
        fenetre.OuvrirCabinet = [ouvert] { return ouvert; };
        // The snapshot comes from the firm's central database, connected with the system account.
        fenetre.BaseCentrale = []() -> TZuvDataBase& {
            return DataModuleBDDCommun()._MySQLDataBaseDB_YAV_CLIENT();
        };
        if (!FinApplicationDemandee()) {
            // The window is a dialog: "Fermer" ends it (hidden, not closed), and the program with it.
            // A script may close it while it shows (its first replay can run before the event loop
            // does): the request is kept until the loop would start.
            QObject::connect(&fenetre, &QDialog::finished, qApp, [] { DemanderFinApplication(); });
            std::unique_ptr<TFinScript> finScript;
            if (EstExecutionScriptee())
                finScript = std::make_unique<TFinScript>();
            fenetre.show();
            if (!FinApplicationDemandee())
                resultat = QApplication::exec();
            // The program ended with lines of its script left unplayed (a window closed before
            // its section was done): the script stopped there.
            if (resultat == 0 && EstModeMacro() && !ScriptMacroArrete())
                SignalerArretMacro(LigneMacro,
                                   QStringLiteral("Macro->Programme terminé avant la fin du script"));
            // How the script ended, whoever closed the window (its own last lines included).
            if (ScriptMacroArrete())
                EcrireLigneErreur(QStringLiteral("Macro->Script arrêté avant sa fin : fin du programme"));
            else if (ScriptMacro && !EstModeMacro())
                EcrireLigneErreur(QStringLiteral("Macro->Script joué jusqu'au bout : fin du programme"));
            // A start-up or a last run that failed, or a script stopped short: the program's job
            // was not done. A run that skipped rows it could not read says so (2).
            if (resultat == 0 && (fenetre.Echec() || ScriptMacroArrete())) {
                resultat = 1;
            } else if (resultat == 0 && EstExecutionScriptee() && !fenetre.VerificationTerminee()) {
                // Whatever the script held (a line the player passes by its rules, a section it
                // skips, nothing at all, the window closed first), a scheduled run that verified
                // nothing did not do its job, even though an earlier run's reports are there.
                EcrireLigneScriptMacro(QStringLiteral(" : aucune vérification menée à son terme, le "
                                                      "traitement programmé n'a pas été fait !"));
                resultat = 1;
            } else if (resultat == 0 && fenetre.LignesIgnorees() > 0) {
                resultat = 2;
            }
        }
        FenetrePrincipale = nullptr;
    }
    ArreterProgrammeOmbrisel();
    qInstallMessageHandler(messagesQtParDefaut);
    return resultat;
}
