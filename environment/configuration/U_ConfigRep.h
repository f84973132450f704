// The workstation's configurations of folders and servers: the default one (registry section
// "Repertoires") and the numbered ones 0 to 99 ("Repertoires0" to "Repertoires99") under HKCU
// "Software\TILGO-DREMU\Global". A configuration reads itself from the environment file already
// loaded, from the central database's numbered environment or from the registry, writes itself
// back, converts itself to and from one text line (the list file "Configuration_repertoires.cfg")
// and exports the plain environment file.
//
// Linux defaults: the folders are built under the parent of the executable's folder with "/";
// the scanning folder, "C:\WScan" on the original platform, is that root + "/WScan".
#pragma once
#include "environment/configuration/U_ChargementEnvironnement.h"

#include <QtCore/QString>
#include <functional>

class TAttente;

// Services of later subsystems and of the platform that the configuration reaches through hooks.
// Empty hooks answer: GED program 0 (none), GED client not installed (no install folder), the
// file system of the folder decides whether a disk is local, the installation's HKLM file decides
// whether the user is an administrator.
struct TCrochetsConfiguration {
    // The GED program in use (0 none, 2 the product line's GED).
    std::function<int()> ProgrammeGed;
    // The GED client's install folder, and whether it is installed.
    std::function<QString()> RepertoireInstallationGed;
    std::function<bool()> GedInstallee;
    // True when the folder is not on a fixed local disk.
    std::function<bool(const QString& chemin)> DisqueNonLocal;
    // True when the process may write the installation's settings.
    std::function<bool()> UtilisateurAdministrateur;
};
TCrochetsConfiguration& CrochetsConfiguration();

int ProgrammeGedEnCours();
QString RepertoireInstallationGed();
bool GedInstallee();
// Default answer: the file system (statfs) of the folder, or of its nearest existing parent, is a
// network or FUSE file system.
bool DisqueNonLocal(const QString& chemin);
bool UtilisateurAdministrateur();

// The name of the list file of the configurations, in the commons folder.
inline constexpr char16_t kFichierListeConfigurations[] = u"Configuration_repertoires.cfg";

class TConfigRep {
public:
    TConfigRep() = default;

    // -1 the default configuration, 0..99 a numbered one; any other number reads, writes,
    // deletes nothing and does not exist.
    int NumConfig = -1;
    QString WinProgramme, WinAdrSrvDonnees, WinAdrSrvCommuns, WinCommun, WinCompta, WinPaie, WinGestCab,
        WinEtats, WinImages, WinTransfert, WinTemporaire, WinScanBank, DOSProgramme, DOSCommun, DOSCompta,
        DOSPaie, DOSGestCab, DOSTemporaire, DOSRevAO, Libelle, GedVantorServeur, GedVantorBase, ImageFond,
        FichierConnexion;
    bool GedVantorForcerCodeCabinet = false, VerifierMajFtp = false, WinConfigMaj = false,
         WinRecupParamPerso = false;
    // 0 none, 2 the product line's GED.
    int ProgrammeGed = 0;

    // True when the last Lire took the values from the central database.
    bool ConfigRecupereeDepuisGI() const { return configRecupereeDepuisGI_; }
    // "tpgGedVantor" for 2, "tpgAucun" otherwise.
    QString NomProgrammeGed() const;

    bool NumeroValide() const { return NumConfig >= -1 && NumConfig <= 99; }
    QString Section() const;
    QString Cle() const { return CleConfiguration(NumConfig); }

    // Defaults, then the loaded environment file ("/FICHIERCONFIG="), or the central environment
    // of the number (unless SeulementBaseDeRegistre) and the registry section. A ProgrammeGED of
    // the central environment that is not an integer raises.
    void Lire(bool SeulementBaseDeRegistre);
    // Writes the section (nothing with "/FICHIERCONFIG=" or an invalid number); with
    // SynchroniserAvecYav a numbered configuration also goes to the central database.
    void Enregistrer(bool AjoutConfig, bool SynchroniserAvecYav);
    void Supprimer();
    bool Existe() const;

    // 28 fields joined by ";" (no quoting: the dialog refuses values holding ";").
    QString Texte() const;
    // A number that does not convert puts the defaults back and reports the error.
    void SetTexte(const QString& Valeur) { AffecterTexte(Valeur); }
    // The same; false when the text did not convert.
    bool AffecterTexte(const QString& Valeur);

    // The 13 "name=value" lines of the plain environment file (Windows-1252, CR LF).
    void Exporter(const QString& Chemin) const;
    // Shows the read-only window of the connection parameters.
    void AfficherInfoConfig();

    // The values every Lire starts from.
    void AppliquerDefauts();

private:
    bool configRecupereeDepuisGI_ = false;
};

// With no "/CONFIG:" on the command line, appends "/CONFIG:<n>" (n: the number, or the number of
// the default configuration for -1).
void AjouterParametreConfig(int ConfigNum);
// Moves the older GED settings, sets "/CONFIG:", and for a number >= 0 makes that configuration
// the default one (EGestion when it does not exist).
void DefinirConfigurationParDefaut(int ConfigNum);

// One-time move of the older GED settings ("Global\Autres" and "GedVantor" keys) into every
// configuration, under a wait window.
class TTransfertConfigGED {
public:
    TTransfertConfigGED();
    ~TTransfertConfigGED();
    TTransfertConfigGED(const TTransfertConfigGED&) = delete;
    TTransfertConfigGED& operator=(const TTransfertConfigGED&) = delete;

    // Nothing when the default section already has "Image de fond".
    void Executer();
    // The transfer itself (the wait window's processing step).
    void Transferer();

private:
    TAttente* attente_;
};
