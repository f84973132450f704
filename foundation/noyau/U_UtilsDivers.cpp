#include "foundation/noyau/U_UtilsDivers.h"
#include "foundation/noyau/U_ReglagesMonnaie.h"
#include "foundation/noyau/U_JournalErreurs.h"
#include "foundation/noyau/U_LigneCommande.h"
#include "foundation/fichiers/U_Registre.h"
#include "foundation/noyau/U_CreerFiches.h"
#include "foundation/noyau/U_Test.h"
#include "foundation/noyau/U_Traduction.h"
#include "foundation/fichiers/U_UtilsDiversFichiers.h"
#include "foundation/noyau/U_UtilsDiversImages.h"
#include "foundation/noyau/mdTHEMES.h"
#include "platform/Plateforme.h"
#include <QtCore/QCoreApplication>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QStringList>
#include <QtWidgets/QApplication>
#include "platform/Exception.h"

QString MotDePassePDF;
quint16 OptionsCryptagePDF = 0;
TModePDFA ModePDFA = TModePDFA::Aucun;
TNiveauSecuritePDF NiveauSecuritePDF = TNiveauSecuritePDF::Bits40;
int NbDecimalesMonnaie = 0;
int LimitePourcentage = 0;
bool AffichageSansCentimes = false;
QString RepTempSysteme;
QString LigneDeCommande;
bool ModeTrace = false;
int CouleurFiches = 0;
quint8 ModeApplicatif = 0;

QString MotDePassePDFParDefaut() {
    const QString v = qEnvironmentVariable("OMBRISEL_MOTDEPASSE_PDF");
    return v.isEmpty() ? QStringLiteral("KTRW") : v;
}

QString MotDePasseBaseJetDossier() {
    const QString v = qEnvironmentVariable("OMBRISEL_MOTDEPASSE_BASE_DOSSIER");
    return v.isEmpty() ? QStringLiteral("WOLFEN8264") : v;
}

TCrochetsPDF& CrochetsPDF() {
    static TCrochetsPDF crochets;
    return crochets;
}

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

    // The error log goes to the private per-user temporary folder, rewritten at each start.
    const QString prive = RepertoireTemporairePrive();
    RepTempSysteme = prive.isEmpty() ? QString() : prive + u'/';
    if (!RepTempSysteme.isEmpty())
        InitialiserFichierErreurs(RepTempSysteme, QString(), false);
    EcrireLigneErreur(QStringLiteral("Compilé avec les directives suivantes : DAL"));

    CreerImagesDemarrage();
    CollecterLigneDeCommande(arguments);

    ModeTrace = ParametrePresent(QStringLiteral("/TRACER"));
    if (!ModeTrace)
        ModeTrace = LireRegistreIni(HKEY_CURRENT_USER, QStringLiteral("Software\\TILGO-DREMU\\Global"),
                                    QStringLiteral("Tracer")) == QStringLiteral("1");
    if (ModeTrace)
        (crochets.AvertirModeTrace ? crochets.AvertirModeTrace : avertirModeTraceParDefaut)(
            QStringLiteral("Mode trace : l'application peut subir quelques ralentissements !"));
    Tracer(QStringLiteral("Paramètres"), LigneDeCommande);

    if (!ParametrePresent(QStringLiteral("/THEME-")))
        ChargerUxTheme();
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

void ArreterUtilsDivers() {
    LibererMacros();
    LibererDictionnaire();
    LibererFabriqueFiches();
    LibererImagesDemarrage();
    LibererUxTheme();
    RepTempSysteme.clear();
    LigneDeCommande.clear();
    MotDePassePDF.clear();
    FermerFichierErreurs();
    ModeTrace = false;
    ModeApplicatif = 0;
}

bool EstEnModeDeveloppement() {
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return false;
    while (!f.atEnd()) {
        const QByteArray ligne = f.readLine();
        if (ligne.startsWith("TracerPid:"))
            return ligne.mid(10).trimmed() != "0";
    }
    return false;
}

bool EstProcessIDE() { return false; }

QString RepertoireWindows() { return QString(); }

bool EstSessionDistante() {
    for (const char* v : {"SSH_CONNECTION", "SSH_CLIENT", "SSH_TTY", "XRDP_SESSION", "XRDP_SOCKET_PATH"})
        if (!qEnvironmentVariableIsEmpty(v))
            return true;
    const QString display = qEnvironmentVariable("DISPLAY");
    const qsizetype deuxPoints = display.indexOf(u':');
    if (deuxPoints <= 0)
        return false;
    const QString hote = display.left(deuxPoints);
    return !hote.startsWith(u'/') && hote != QStringLiteral("localhost") && hote != QStringLiteral("unix");
}

bool EstInstallationMSIX() {
    return LireRegistreIni(HKEY_LOCAL_MACHINE, QStringLiteral("SOFTWARE\\DareduDarera"), QStringLiteral("MSIX")) ==
           QStringLiteral("OUI");
}

QString RepertoireExecutablesProduit() {
    QString rep = LireRegistreIni(HKEY_LOCAL_MACHINE, QStringLiteral("SOFTWARE\\DareduDarera\\Production"),
                                  QStringLiteral("RepExe"));
    rep.remove(u'"');
    return RepertoireExiste(rep, false) ? rep : QString();
}

void DefinirModeApplicatif(quint8 mode) {
    if (ModeApplicatif != 0)
        throw Exception(QStringLiteral(
            "Impossible de définir plusieurs modes applicatifs simultanément (Application win32/Serveur Web/Client Web) !"));
    ModeApplicatif = mode;
}

QString NomExecutable() {
    QString chemin = QCoreApplication::instance() ? QCoreApplication::arguments().value(0) : QString();
    if (chemin.isEmpty())
        chemin = NomProgramme();
    return QFileInfo(chemin).fileName().toLower().remove(u'"');
}

bool MemeNomExecutable(const QString& a, const QString& b) {
    auto sansExe = [](QString s) {
        s = QFileInfo(s.trimmed().remove(u'"')).fileName().toLower();
        if (s.endsWith(QStringLiteral(".exe")))
            s.chop(4);
        return s;
    };
    return sansExe(a) == sansExe(b);
}
