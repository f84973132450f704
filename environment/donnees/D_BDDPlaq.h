// The process-wide plaquette data module (annual-accounts statements): the standard reference
// base "DB_C_PLAQCD" (SQLite file of the Base folder) and the firm's personalised base
// "DB_C_PLAQPERS" ("C_PLAQ<radical>.MDB" of the commons), with their statement, control and
// grouping tables. The personalised table wins over the standard one when both hold a code.
#pragma once
#include "data/U_ZuvDataBase.h"

#include <QtCore/QString>
#include <functional>
#include <memory>

class TAttente;
class TZuvTable;

// ---- Services of the subsystems above the environment, registered by them. Until they are,
// the calls raise EGestion "... non disponible !".

// Generic form of a numbered grouping code (the accounts' routine: the first "°" and the three
// characters after it become "#").
void DefinirCodeRegroupementGenerique(std::function<void(QString& RegCode)> f);
void CodeRegroupementGenerique(QString& RegCode);

// The temporary band and component lists the sheet loader fills from a ".cde" file.
class TListesFichierCDE {
public:
    virtual ~TListesFichierCDE() = default;
    // Loads the sheet into the lists and answers its header's comment field (_Commentaires).
    virtual QString ChargerFichierCDE(const QString& Fichier) = 0;
    // Frees the components the lists hold.
    virtual void DetruireComposants() = 0;
};
void DefinirListesFichierCDE(std::function<std::unique_ptr<TListesFichierCDE>()> creer);

class TDataModuleBDDPlaq {
public:
    TDataModuleBDDPlaq();
    ~TDataModuleBDDPlaq();
    TDataModuleBDDPlaq(const TDataModuleBDDPlaq&) = delete;
    TDataModuleBDDPlaq& operator=(const TDataModuleBDDPlaq&) = delete;

    TZuvDataBase DatabaseC_PLAQPERS; // "DB_C_PLAQPERS"
    TZuvDataBase DatabaseC_PLAQCD;   // "DB_C_PLAQCD", SQLite
    std::unique_ptr<TZuvTable> TableRegroupementCD, TableRegroupementPers, TableEtatCD, TableEtatPers,
        TableControlePers, TableControleCD;
    std::unique_ptr<TAttente> AttenteOuvrirCommun;

    // Radical of the personalised base. Setting it opens "C_PLAQ<radical>.MDB" (always "PERS" when
    // the commons are on the remote data service); a failure of the management layer is shown as a
    // warning and the module keeps the standard base only. A radical that is not a plain name (a
    // path separator or "..") is refused the same way.
    const QString& Radical() const { return FRadical; }
    void SetRadical(const QString& Value);

    // The radical from the registry ("PERS" written there when empty), the standard base and its
    // tables, then the personalised base; in the wait window when GestionAttente.
    void OuvrirCommun(bool GestionAttente = false);
    void FermerCommun();

    // The table holding the code (personalised first, then standard) positioned on it; nullptr when
    // neither does.
    TZuvTable* TrouverTableEtat(const QString& EtaCode);
    TZuvTable* TrouverTableControle(const QString& ConCode);
    // The same for the generic form of a grouping code.
    TZuvTable* TrouverTableRegroupement(const QString& RegCode);
    // A statement with detail lines and no grouping of level 0.
    bool EtatDetailModifiable(const QString& EtaCode);
    // Tax-form code of a sheet file: its header's comment.
    QString CodeEtatTDFC(const QString& Fichier);
    // RepEtat + "/" + Radical.
    QString RepertoirePlaquettePersonnalisee() const;

private:
    void AttenteOuvrirCommunSurTraitement();
    void ouvrirBasePersonnalisee();
    QString FRadical;
};

// The instance, created on first use.
TDataModuleBDDPlaq& DataModuleBDDPlaq();
// Frees the instance (end of the process, tests).
void LibererDataModuleBDDPlaq();
// Makes the firm opening open the plaquette commons through this module.
void EnregistrerDataModuleBDDPlaq();
