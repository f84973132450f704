#include "foundation/noyau/U_DemarrageFondation.h"

#include "foundation/fenetres/U_TableCouleursX11.h"
#include "foundation/fichiers/U_Registre.h"
#include "foundation/noyau/U_CreerFiches.h"
#include "foundation/noyau/U_JournalErreurs.h"
#include "foundation/noyau/U_LigneCommande.h"
#include "foundation/noyau/U_ReglagesMonnaie.h"
#include "foundation/noyau/U_Test.h"
#include "foundation/noyau/U_Traduction.h"
#include "foundation/noyau/U_UtilsDivers.h"
#include "foundation/noyau/U_UtilsDiversImages.h"
#include "foundation/noyau/mdTHEMES.h"
#include "platform/Plateforme.h"
#include "platform/Registre.h"

#include <QtCore/QCoreApplication>
#include <QtWidgets/QApplication>

TCrochetsDemarrage& CrochetsDemarrage() {
    static TCrochetsDemarrage crochets;
    return crochets;
}

namespace {

// The platform's plain warning box (this one does not go through _MessageDlg).
void avertirModeTraceParDefaut(const QString& texte) {
    if (qobject_cast<QApplication*>(QCoreApplication::instance()))
        MessageDlg(texte, mtWarning, mbOK);
}

} // namespace

void DemarrerUtilsDivers(const QStringList& arguments) {
    const TCrochetsDemarrage& crochets = CrochetsDemarrage();
    MotDePassePDF = MotDePassePDFParDefaut();
    InitialiserReglagesMonnaie();

    // The command line first: the log names the run's firm while another run shares it.
    CollecterLigneDeCommande(arguments);
    DefinirCabinetJournal(ValeurParametre(QStringLiteral("/CABINET")));
    // The error log goes to the private per-user temporary folder, rewritten at each start (unless
    // another run of the program holds it); without that folder, its lines go to standard error.
    const QString prive = RepertoireTemporairePrive();
    RepTempSysteme = prive.isEmpty() ? QString() : prive + u'/';
    InitialiserFichierErreurs(RepTempSysteme, QString(), false);
    // A place refused on the way to the folder taken is said (the log being there, the program
    // went on with another).
    if (!prive.isEmpty())
        for (const QString& refus : RefusRepertoiresPrives())
            EcrireLigneErreur(refus + QStringLiteral(" ; le programme prend \"%1\"").arg(prive));
    EcrireLigneErreur(QStringLiteral("Compilé avec les directives suivantes : DAL"));

    CreerImagesDemarrage();
    ChargerTraductionQt();

    // A registry value that cannot be read is named in the log (it takes its default alone).
    DefinirSignalementRegistre([](const QString& texte) { EcrireLigneErreur(texte); });
    ModeTrace = ParametrePresent(QStringLiteral("/TRACER"));
    if (!ModeTrace)
        ModeTrace = LireRegistreIni(HKEY_CURRENT_USER, QStringLiteral("Software\\TILGO-DREMU\\Global"),
                                    QStringLiteral("Tracer")) == QStringLiteral("1");
    if (ModeTrace)
        (crochets.AvertirModeTrace ? crochets.AvertirModeTrace : avertirModeTraceParDefaut)(
            QStringLiteral("Mode trace : l'application peut subir quelques ralentissements !"));
    Tracer(QStringLiteral("Paramètres"), LigneDeCommandeLisible());

    if (!ParametrePresent(QStringLiteral("/THEME-")))
        ChargerUxTheme();
    UtiliserTableCouleursEcran();
    InitialiserMacros();

    OptionsCryptagePDF = ppImprimer | ppCopier | ppFormulaires;
    if (!ParametrePresent(QStringLiteral("/CRYPTER-")))
        OptionsCryptagePDF |= ppCrypterFichier;
    ModePDFA = TModePDFA::Aucun;
    NiveauSecuritePDF = TNiveauSecuritePDF::Bits40;
    AffichageSansCentimes = false;
    ModeApplicatif = 0;

    CouleurFiches = 0;
    if (ParametrePresent(QStringLiteral("/COULEUR"))) {
        const QString valeur = ValeurParametre(QStringLiteral("/COULEUR"), u'=', u' ');
        bool ok = false;
        const int couleur = valeur.trimmed().toInt(&ok);
        if (ok)
            CouleurFiches = couleur;
        else if (!valeur.isEmpty())
            EcrireLigneErreur(QStringLiteral("Valeur de /COULEUR ignorée (entier attendu) : ") + valeur);
    }
}

void ArreterUtilsDivers(const std::function<void()>& AvantJournal) {
    LibererMacros();
    LibererDictionnaire();
    LibererTraductionQt();
    LibererFabriqueFiches();
    LibererImagesDemarrage();
    LibererUxTheme();
    RepTempSysteme.clear();
    LigneDeCommande.clear();
    MotDePassePDF.clear();
    DefinirSignalementRegistre(nullptr);
    if (AvantJournal)
        AvantJournal();
    FermerFichierErreurs();
    ModeTrace = false;
    ModeApplicatif = 0;
}
