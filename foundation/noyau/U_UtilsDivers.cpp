/*
 * Holds the process-wide settings and works out facts about the process from environment
 * variables, /proc, the registry store and the program arguments. The settings are plain globals
 * with neutral starting values that other units read and write directly. The query functions cache
 * nothing, so each call reflects the state at that moment.
 */
#include "foundation/noyau/U_UtilsDivers.h"
#include "foundation/fichiers/U_Registre.h"
#include "foundation/fichiers/U_UtilsDiversFichiers.h"
#include "platform/Plateforme.h"
#include <QtCore/QCoreApplication>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QStringList>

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
    // A variable that is set but empty counts as not set.
    const QString v = qEnvironmentVariable("OMBRISEL_MOTDEPASSE_PDF");
    return v.isEmpty() ? QStringLiteral("KTRW") : v;
}

QString MotDePasseBaseJetDossier() {
    const QString v = qEnvironmentVariable("OMBRISEL_MOTDEPASSE_BASE_DOSSIER");
    return v.isEmpty() ? QStringLiteral("WOLFEN8264") : v;
}

TCrochetsPDF& CrochetsPDF() {
    // Built at the first call, so other units can reach it whatever the order in which globals are
    // initialised.
    static TCrochetsPDF crochets;
    return crochets;
}

bool EstEnModeDeveloppement() {
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return false;
    while (!f.atEnd()) {
        const QByteArray ligne = f.readLine();
        // The prefix "TracerPid:" is 10 characters long, so mid(10) leaves the tracer's process
        // id: "TracerPid:\t0" gives "0", meaning no tracer.
        if (ligne.startsWith("TracerPid:"))
            return ligne.mid(10).trimmed() != "0";
    }
    return false;
}

bool EstProcessIDE() {
    return false;
}

QString RepertoireWindows() {
    return QString();
}

bool EstSessionDistante() {
    for (const char* v : {"SSH_CONNECTION", "SSH_CLIENT", "SSH_TTY", "XRDP_SESSION", "XRDP_SOCKET_PATH"})
        if (!qEnvironmentVariableIsEmpty(v))
            return true;
    const QString display = qEnvironmentVariable("DISPLAY");
    const qsizetype deuxPoints = display.indexOf(u':');
    // ":0" has its colon at position 0 and names a local display; without a colon the position is
    // -1. "pc12:0" goes on with host "pc12" and counts as remote.
    if (deuxPoints <= 0)
        return false;
    const QString hote = display.left(deuxPoints);
    // A host part starting with "/" is a local socket path, not a machine.
    return !hote.startsWith(u'/') && hote != QStringLiteral("localhost") && hote != QStringLiteral("unix");
}

bool EstInstallationMSIX() {
    return LireRegistreIni(HKEY_LOCAL_MACHINE, QStringLiteral("SOFTWARE\\DareduDarera"),
                           QStringLiteral("MSIX")) == QStringLiteral("OUI");
}

QString RepertoireExecutablesProduit() {
    QString rep = LireRegistreIni(HKEY_LOCAL_MACHINE, QStringLiteral("SOFTWARE\\DareduDarera\\Production"),
                                  QStringLiteral("RepExe"));
    // Quotes go before the folder test, which would otherwise look for a path containing them.
    rep.remove(u'"');
    return RepertoireExiste(rep, false) ? rep : QString();
}

void DefinirModeApplicatif(quint8 mode) {
    // Zero means not yet defined. Once a non-zero mode is recorded, a second call throws, even
    // with the same value.
    if (ModeApplicatif != 0)
        throw Exception(QStringLiteral("Impossible de définir plusieurs modes applicatifs simultanément "
                                       "(Application win32/Serveur Web/Client Web) !"));
    ModeApplicatif = mode;
}

QString NomExecutable() {
    // The argument list needs an application object; without one, or with an empty first argument,
    // NomProgramme supplies the path.
    QString chemin = QCoreApplication::instance() ? QCoreApplication::arguments().value(0) : QString();
    if (chemin.isEmpty())
        chemin = NomProgramme();
    return QFileInfo(chemin).fileName().toLower().remove(u'"');
}

bool MemeNomExecutable(const QString& a, const QString& b) {
    auto sansExe = [](QString s) {
        // Lower-casing comes before the suffix test, so ".EXE" is cut as well.
        s = QFileInfo(s.trimmed().remove(u'"')).fileName().toLower();
        if (s.endsWith(QStringLiteral(".exe")))
            s.chop(4);
        return s;
    };
    return sansExe(a) == sansExe(b);
}
