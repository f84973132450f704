// Loading of the folder and server settings of a firm opening, from an environment file (plain,
// or "autoconfig.zuv" with enciphered lines), from the registry configuration "Repertoires", or
// from an environment record of the central database.
#pragma once
#include <QtCore/QString>
#include <functional>
#include <optional>

struct TZuvEnvironnement;

// Settings this loading fills besides those of U_ContexteGestion.
extern QString RepImages; // pictures of the sheets
extern QString DOSCompta, DOSPaie, DOSProgramme, DOSCommun, DOSRevAO;
extern bool VerifierMiseAJour;

// The registry key of a configuration of folders and servers:
// "Software\TILGO-DREMU\Global\Repertoires" for the default one (-1), followed by the number
// for 0..99.
QString CleConfiguration(int NumConfig);

// Key of the enciphered lines of "autoconfig.zuv" (a setting: OMBRISEL_CLE_AUTOCONFIG).
QString CleFichierAutoConfig();

// Units that register later reach this loading through hooks; an empty hook does nothing.
struct TCrochetsEnvironnement {
    // Connects the collaborator through the central database; true when connected.
    std::function<bool()> ConnecterCollaborateurViaYAV;
    // Label of the configuration in use (the numbered registry configuration is found by it).
    std::function<QString()> LibelleConfigurationCourante;
    // The central environment record of a configuration number, when it can be fetched.
    std::function<std::optional<TZuvEnvironnement>(const QString& numero)> EnvironnementCentral;
    // GED program choice: 2 the product line's GED program, 0 none.
    std::function<void(int)> DefinirProgrammeGED;
    // The report folder as the registry or a central record gave it (the sheet engine keeps a
    // copy; an environment file does not reach it).
    std::function<void(const QString& repertoire)> RepertoireEtatsCharge;
};
TCrochetsEnvironnement& CrochetsEnvironnement();

// What the commons' opening needs from the configuration windows, registered by them. Defaults:
// the numbered registry configuration must exist (it is then read by the environment loading); the
// configuration dialog is not available (nothing happens). The sheet loader keeps the name of the
// common base that the commons opening gives it (nothing without it).
struct TCrochetsCommun {
    std::function<void(int numero)> ChoisirConfiguration;
    std::function<void()> ExecuterConfiguration;
    std::function<void(const QString& nom)> NomBaseCommuneEtats;
};
TCrochetsCommun& CrochetsCommun();

// Path rule of the environment values: ".", "./x", "..", "../x" relative to the program folder.
QString ResoudreCheminRelatif(const QString& chemin);
// "autoconfig.zuv" of the program folder.
QString FichierAutoConfig();
// Reads an environment file into the settings (lines of "autoconfig.zuv" are deciphered; a line
// that cannot be deciphered is logged and skipped).
void LireFichierConfiguration(const QString& chemin);
// Reads section "Repertoires" of HKCU "Software\TILGO-DREMU\Global".
void LireRegistreRepertoires();
// Copies a central environment record into the settings.
void AppliquerEnvironnement(const TZuvEnvironnement& environnement);
// True when section "Repertoires" has a non-empty "Libelle".
bool ConfigurationRegistreExiste();
// Fills the settings for a firm opening (file, registry or central record; then server addresses).
void ChargerParametrageCommun();
