// Start-up of the management layer: forced formats, screen and printer checks, library folders,
// the deletion hot key, the module's display name and the main window's caption.
#pragma once
#include <QtCore/QString>
#include <functional>
#include <vector>

class QWidget;

// Kind of a generated tele-declaration file; the tax returns (TDFC) are the general case.
enum TTypeGenerationEDI { tgeEDITDFC, tgeEDITVA, tgeEDIPAYE, tgeEDIREQUETE, tgeEDIPART };

// Key of the hidden deletion chord (with Ctrl): F12 in a remote session, else F2 (Qt key codes).
extern int ToucheSuppression;

// Hooks into units that register themselves later; each may stay empty.
struct TCrochetsGestion {
    // Payroll caption part: " - Millésime ... en Euros[ (millésime clôturé)]" when the payroll
    // commons are connected, else empty.
    std::function<QString()> TitrePaie;
    // True when the firm's accounting commons (C_COMPTA) are connected.
    std::function<bool()> CommunsComptaConnectes;
    // Review date of the dossier (day number, 0 for none) and whether a styled theme is active.
    std::function<double()> DateRevision;
    // Left empty: the theme module answers (EstThemeActif, TitreTheme).
    std::function<bool()> ThemeStyleActif;
    std::function<void(const QString&)> DefinirTitreTheme;
};
TCrochetsGestion& CrochetsGestion();

// The main window whose caption follows the open dossier (the program sets it).
extern QWidget* FenetrePrincipale;

void InitialiserUtilsGestion();
void FinaliserUtilsGestion();

// Display name of a module (callers pass nothing and get the running executable's); empty for a
// module the product line does not name.
QString NomApplication(const QString& nomModule = QString());
// Folder holding a native library: 0 bridge library, 1 SQLite client, 2 central client
// component, 3 graphics library; empty when not found.
QString RepertoireLibrairie(int typeLibrairie);
// Refreshes the main window's caption and the application title from the open dossier.
void MettreAJourTitreDossier();
// Title of the application (the platform's application title).
QString TitreApplication();
// Shows ImageFond in the main window's component named "Image", when both exist.
void AfficherImageFond();

// Review tools: code, label, review cycles they cover, function code and entry reference.
struct TEnregORI {
    int Code = 0;
    QString Lib, Cycles, FctCode, RefEcr;
};
// The working table, which the accounting commons' opening fills from the defaults and the firm's
// cycles, and the defaults the review layer registers (empty until then).
std::vector<TEnregORI>& TableORI();
std::vector<TEnregORI>& TableORIParDefaut();
