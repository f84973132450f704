// The process-wide settings of the foundation (its start-up is U_DemarrageFondation) and small
// facts about the process and its installation.
#pragma once
#include <QtCore/QString>
#include <QtCore/QtGlobal>
#include <cstdint>
#include <functional>

// PDF protection settings of generated files (read by the PDF export, replaced by the firm's own
// settings when the common database is opened).
enum TPermissionPDF : quint16 {
    ppCrypterFichier = 1 << 0,
    ppImprimer = 1 << 1,
    ppModifier = 1 << 2,
    ppCopier = 1 << 3,
    ppFormulaires = 1 << 4,
    ppImpressionBasseQualite = 1 << 5,
    ppAssemblage = 1 << 6,
    ppRemplissageChamps = 1 << 7,
    ppAccessibilite = 1 << 8,
};
enum class TModePDFA : quint8 { Aucun, NiveauA, NiveauB, Niveau3B };
enum class TNiveauSecuritePDF : quint8 { Bits40, Bits128, AES256 };

// Default owner password of generated PDF files; a setting, so that a firm can change it.
QString MotDePassePDFParDefaut();
// Jet password of the protected dossiers' bases (D_COMPTA.MDB, D_PAIE*); a setting with the
// historical value as its default, so that a firm can change it.
QString MotDePasseBaseJetDossier();

extern QString MotDePassePDF;
extern quint16 OptionsCryptagePDF;
extern TModePDFA ModePDFA;
extern TNiveauSecuritePDF NiveauSecuritePDF;
// Hook of the print unit: gives the owner password that the firm's settings have just put in
// MotDePassePDF to the default PDF target. Empty until the print unit starts.
struct TCrochetsPDF {
    std::function<void(const QString& MotDePasse)> MotDePasseChange;
};
TCrochetsPDF& CrochetsPDF();
extern int NbDecimalesMonnaie;
extern int LimitePourcentage;
extern bool AffichageSansCentimes;
extern QString RepTempSysteme; // with a trailing "/"
extern QString LigneDeCommande;
extern bool ModeTrace;
extern int CouleurFiches;
extern quint8 ModeApplicatif;

// True when the program runs as the development environment's own process; never on Linux, so
// start-up always runs.
bool EstProcessIDE();
// The Windows folder: none on Linux (empty).
QString RepertoireWindows();
// True when a debugger is attached to the process.
bool EstEnModeDeveloppement();
// True in a remote session: on Linux, a session reached through SSH (SSH_CONNECTION, SSH_CLIENT
// or SSH_TTY set) or through an RDP server (XRDP_SESSION or XRDP_SOCKET_PATH set), or a display
// on another host (DISPLAY of the form "host:n").
bool EstSessionDistante();
// True when the installation is a packaged one (HKLM "SOFTWARE\DareduDarera", value "MSIX" = "OUI").
bool EstInstallationMSIX();
// Folder of the product's executables (HKLM "SOFTWARE\DareduDarera\Production", value "RepExe",
// double quotes removed); empty when missing, relative or not an existing folder.
QString RepertoireExecutablesProduit();
// Records the application mode once (1 Windows application, 2 web server, 3 web client).
void DefinirModeApplicatif(quint8 mode);
// The running executable's file name, lower case, double quotes removed.
QString NomExecutable();
// Compares executable names the way the product line does: without regard to case and without a
// trailing ".exe" ("JoxPaie.EXE" is "joxpaie").
bool MemeNomExecutable(const QString& a, const QString& b);
