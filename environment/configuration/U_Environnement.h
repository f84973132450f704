// The firm's numbered environments kept in the central database: the process-wide access
// `EnvironnementZuv` (production service connected with the right identifiers), and the writer of
// the commons folder's "EnvironnementSQL.zuv".
#pragma once
#include "environment/yavclient/U_DialogueYavClientType.h"

#include <QtCore/QString>
#include <memory>

class TZuvProduction;

struct TEnregIdentifiantsYav {
    QString Utilisateur, MotDePasse, Serveur, Base;
};

struct TEnregEnvironnement {
    QString SRV_COMMUN, SRV_DOSSIER;
    bool RECUPERATION_OK = false;
};

// The registry configuration of that number (-1: the default "Repertoires"; 0 to 99:
// "Repertoires<n>"), the values this unit reads.
struct TConfigRegistreYav {
    QString Libelle, WinCommun, GedVantorServeur, GedVantorBase;
};
TConfigRegistreYav LireConfigurationRegistreYav(int ConfigNum);
// -1: the first numbered configuration whose label equals the default's (ignoring case), -1 when
// none; other numbers unchanged.
int NumeroConfigurationParDefaut(int ConfigNum);

// No operation raises: a failed connection gives empty records, false or nothing.
class TEnvironnementZuv {
public:
    static TEnvironnementZuv& ObtenirInstance();
    static void LibererInstance();

    TEnvironnementZuv();
    ~TEnvironnementZuv();
    TEnvironnementZuv(const TEnvironnementZuv&) = delete;
    TEnvironnementZuv& operator=(const TEnvironnementZuv&) = delete;

    const TEnregIdentifiantsYav& IdentifiantsEnCours() const { return identifiants_; }
    bool UtiliserConnexionEnCours = false;
    void SetAutoriserConnexion(bool v) { autoriserConnexion_ = v; }

    TZuvEnvironnement RecupererConfigurationYAV(const QString& ConfigNum);
    void SupprimerEnvironnementYAV(int ConfigNum);
    // ForcerEnregistrement has no effect.
    void AffecterEnvironnementYAV(const TZuvEnvironnement& Environnement, bool ForcerEnregistrement);
    TEnregEnvironnement ObtenirEnvironnementYAV(int ConfigNum);
    // The number of "/CONFIG:" when it is numeric, else -1.
    TEnregEnvironnement ObtenirEnvironnementYAV();
    bool EnvironnementCommunsSQL(int ConfigNum);
    bool EnvironnementCommunsSQL();
    // Creates the system account on the commons and dossiers servers where a maintenance login
    // with it fails (after an interactive maintenance login).
    void CreerComptesSysteme(int ConfigNum, const QString& SRVCommun, const QString& SRVDonnee);
    // Writes the two servers into "EnvironnementSQL.zuv" of the configuration's commons folder,
    // when that file exists.
    void AffecterEnvironnementZUV(int ConfigNum, const QString& SRVCommun, const QString& SRVDonnee);

private:
    bool ConnecterProduction(int ConfigNum);
    std::unique_ptr<TZuvProduction> production_;
    TEnregIdentifiantsYav identifiants_;
    bool autoriserConnexion_ = false;
};

TEnvironnementZuv& EnvironnementZuv();

// Installs the central environment record of the environment loading (ChargerParametrageCommun).
void InstallerEnvironnementZuv();
