// Small questions the accounting and payroll code asks of the management layer: account tests and
// labels, dossier parameters with a firm-level default, the exercise result, the French bank
// account key, zoned amounts, texts of the review bases, grouping completion, statements that also
// reach the source commons of a replica, and launch helpers. Values put into SQL are escaped.
#pragma once
#include "environment/gestion/U_ContexteGestion.h"
#include "foundation/texte/U_UtilsGestionGeneral.h" // EstCompteImmobilisation, ObtenirTypeCompte
#include "platform/Monnaie.h"
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtCore/QVariant>

class TMemDataSet;
class TZuvDataBase;

// ---- Hooks into the data modules (installed by them; each answers "not available" until then)
struct TCrochetsParametresCompta {
    // A column of the firm parameters (CABINET_PARAMETRE row of the accounting data module).
    QVariant (*ParametreCabinet)(const QString& colonne) = nullptr;
    // The sorted roots of the dossier's reference chart (RACINE_REFERENCE of the common data
    // module); without module: no roots.
    QStringList (*RacinesReference)() = nullptr;
    // The current configuration's choice of forcing GED codes to the folder name; without: false.
    bool (*ConfigurationForcerCodeCabinetGed)() = nullptr;
    // The dossier's web MySQL base held by the accounting data module; null when none.
    TZuvDataBase* (*BaseWebDossier)() = nullptr;
    // The exercise result the accounting data module keeps: true (and the value) when it is up to
    // date for that column choice; MemoriserResultat stores a new one.
    bool (*ResultatAJour)(bool colonnesRevision, Monnaie& resultat) = nullptr;
    void (*MemoriserResultat)(bool colonnesRevision, Monnaie resultat) = nullptr;
    // The module's current entry and line: true (and the period) when the current line is LeCode.
    bool (*PeriodeLigneCourante)(int leCode, QChar& monnaie, int& mois, int& annee) = nullptr;
};
TCrochetsParametresCompta& CrochetsParametresCompta();
// Installs this unit's routines into the context's hooks (ForcerCodeCabinetGed).
void InstallerParametresCompta();

// ---- Account tests
inline QChar TypeCompte(const QString& compte) {
    return ObtenirTypeCompte(compte);
}
inline bool CompteCommencePar(const QString& racine, const QString& compte) {
    return CommencePar(racine, compte);
}
// The account begins with one of the non-empty ";"-separated roots.
bool CompteDansListeRacines(const QString& compte, const QString& racines);
// "41" for a customer kind ("C..."), else "40".
QString RacineCompteTiers(const QString& typeTiers);
bool EstCompteTVA(const QString& compte);
bool EstCompteProduit(const QString& compte);
bool EstCompteCharge(const QString& compte);
bool EstCompteBilan(const QString& compte);
bool CompteGereEnQuantite(const QString& compte);
bool CompteDansRacinesReference(const QString& compte, bool utiliserAssimile);

// ---- Labels
QString LibelleCompte(const QString& compte, int langue = 0);
QString LibelleCompteCollectif(const QString& code, int langue = 0);
QString MajusculeSansAccent(const QString& texte);

// ---- Parameters
// Firm parameter; raises EGestion when the accounting data module is not available.
QVariant ParametreCabinet(const QString& colonne);
bool AfficherDateEdition();
bool SaisieSupervisee();
bool GestionEcheances();
bool GestionQuantites();
bool GestionMultiHT();
// 0 "C", 2 "M", 1 otherwise.
int ModeRapprochementBancaire();
int ModePublicationTessald();
double DateValeurTessald();
bool DossierUtiliseVOVUzo();
QString CodeDossierCabinetParametre();
bool BudgetSaisi();
bool EcrituresSimulationPresentes();
bool ForcerCodeCabinetGed(const QString& codeCabinet, const QString& codeDossier);

// ---- Other operations
// Result of the exercise (classes 6, 7 and 8) from BALANCE; the review columns with Revision in a
// review situation.
Monnaie ResultatExercice(bool revision);
// Currency, month and year of the entry of a line; EGestion when the line does not exist.
void PeriodeLigneEcriture(int leCode, QChar& monnaie, int& mois, int& annee);
// Two-digit French bank account key; empty when a part is empty.
QString CleRIB(const QString& banque, const QString& guichet, const QString& compte);
// |Montant| x 100 right-aligned on Longueur zeros; a negative amount's last digit d becomes the
// letter of code 112 + d.
QString FormaterMontantZone(int longueur, Monnaie montant);
QString LireTexteRevision(const QString& table, const QString& colonne, TMemDataSet* dataSetDossier = nullptr,
                          TMemDataSet* dataSetCabinet = nullptr);
// Adds to REGROUPEMENT of that base every grouping code the accounts use and it lacks.
void CompleterRegroupements(const QString& nomBase);
void SupprimerSectionAnaRev(const QString& n1, const QString& n2, const QString& n3);
int NombreSynchroEnreg(const QString& codeFonction);
bool EstCommunReplique();
QString ParametreRepBase();
// The password argument for a program of the product line, never in clear (HKCU
// "Software\ZuvOrdane" "MDPCrypt" = "1": MotDePasse is the stored scrambled form).
void ParametreMotDePasse(const QString& motDePasse, QString& parametre);
TAppli ApplisDossier(const QString& codeCabinet, const QString& codeDossier);
void ActiverApplicationPremierPlan();
