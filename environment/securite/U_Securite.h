// What a collaborator of the firm may do (function rights by security profile), the
// collaborators' and dossiers' password checks, the copy of a collaborator logged in through the
// central client into the commons, and the opening of a dossier base behind its password.
//
// Stored passwords (COL_MDP of COLLABORATEUR, DOS_MDP of DOSSIER) are salted hashes
// (EmpreinteMotDePasse); the scrambled form the bases held before is still accepted and is
// replaced by a hash at the next successful check. Passwords compare without regard to case and
// to surrounding blanks, everywhere.
#pragma once
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <functional>

class TZuvDataBase;
class TMemDataSet;
struct TEmplacementBase;

// ---- Stored passwords

// Hash of a password for COL_MDP and DOS_MDP: "$P1" + Base64(salt, 9 bytes) + Base64(key, 18
// bytes), 39 characters; the key is PBKDF2-HMAC-SHA-256 (100 000 iterations) of the UTF-8 bytes of
// the trimmed, upper-cased password.
QString EmpreinteMotDePasse(const QString& MotDePasse);
// The stored value is a hash of EmpreinteMotDePasse's form.
bool EstEmpreinteMotDePasse(const QString& Stocke);
// Whether the password matches a stored value: a hash, or the former scrambled form (or a
// password kept in clear), unscrambled with the library's key. AReecrire is set when the value
// matched in the former form and holds a password (it should be replaced by a hash).
bool VerifierMotDePasseStocke(const QString& MotDePasse, const QString& Stocke, bool* AReecrire = nullptr);
// Whether two stored values hold the same password (the dossier's DOS_MDP and its copy in a
// dossier base): equal texts, a hash and a former value whose password matches it, or two former
// values with the same password. Two different hashes cannot be compared: false.
bool MotsDePasseStockesConcordent(const QString& Stocke1, const QString& Stocke2);
// The stored password of the collaborator "ADMIN" in a form its login accepts (a hash or the
// administrator scrambled form, "$"): those stay as they are, a password scrambled in the ordinary
// form ("#") or kept in clear is scrambled again in the administrator form; empty stays empty.
QString MotDePasseStockeAdministrateur(const QString& Stocke);

// ---- Function rights

// Rights of the collaborator for a function in the current firm (see AccesFonctionAutoriseCabinet).
bool AccesFonctionAutorise(const QString& CodeCollaborateur, const QString& CodeFonction,
                           const QString& CodeDossier = QString());
// The function must be known (FONCTION). In client-access mode the installed functions open to
// client companies decide, a firm collaborator working through the web edition needing his own
// right. Otherwise: a firm without collaborators grants every function; with collaborators, a
// function needs a collaborator and his right (DroitCollaborateur); no collaborator: refused.
bool AccesFonctionAutoriseCabinet(const QString& CodeCollaborateur, const QString& CodeFonction,
                                  const QString& CodeDossier, const QString& CodeCabinet);
// The collaborator's profile for (firm, dossier), else (firm, every dossier), else (every firm,
// every dossier), replaced for a dossier by its evolution row; then DroitProfil. Raises EGestion
// "Erreur: collaborateur "%s" ne comporte pas de sécurité par défaut !" without a profile.
bool DroitCollaborateur(const QString& CodeCollaborateur, const QString& CodeFonction,
                        const QString& CodeDossier, const QString& CodeCabinet);
// "ADMI": every function; "RIEN": none; another profile: the functions SECURITE_FONCTION gives it.
bool DroitProfil(const QString& CodeSecurite, const QString& CodeFonction);
// The collaborator's profile for a firm, every dossier (" " for the firm: the current one; empty
// collaborator: the current one); empty when none.
QString CodeSecuriteCollaborateur(const QString& CodeCabinet, const QString& CodeCollaborateur);
// FONC_LIB of the function; empty for an empty code.
QString LibelleFonction(const QString& CodeFonction);
// Rewrites the marker row of CONTROLESECU on the named base (after a change of the security tables).
void ReinitialiserControleSecu(const QString& Base);

// ---- Collaborators

// Local check of a collaborator's password against COLLABORATEUR. An unknown collaborator passes
// only when no collaborator is defined at all. "ADMIN" needs a password stored in the
// administrator form or as a hash. A match on the former form rewrites COL_MDP as a hash.
bool VerifierMotDePasseCollaborateur(const QString& CodeCollaborateur, const QString& MotDePasse);

// The collaborator record of the central client that the commons copy.
struct TCollaborateurCentral {
    QString Code, Nom, Prenom;
    QString CodeSecuCompta; // accounting profile, empty when none
    QStringList Securites;  // codes of the collaborator's central securities
};
// Logs in through the central client (server YavClientSQLServeur, base YavClientSqlBase) and, on
// success, copies the collaborator into the commons. Raises EConnexionYav when the client or its
// SQL server cannot be reached.
bool AuthentifierCollaborateurViaYav(const QString& Utilisateur, const QString& MotDePasse,
                                     const QString& CodeCabinet);
// Copies a central collaborator into COLLABORATEUR and DOSSIER_COLLABORATEUR_SECURITE of the
// commons (label, password hash, default profile for the firm); the marker is rewritten when
// anything changed. Refused in client-access mode.
void MettreAJourCollaborateurLocal(const TCollaborateurCentral& Collab, const QString& MotDePasse,
                                   const QString& CodeCabinet);
// The current collaborator's password in the scrambled form, for the central client: the stored
// COL_MDP when it is in that form; for a hash, the password given at this run's successful check
// of that collaborator, else "/PASSCRYPTE=" when "/UTIL=" names him (login through the central
// client), else empty. In client-access mode the client-access password.
QString MotDePasseCollaborateurCourant();
// Forgets the passwords checked during this run (end of a firm, tests).
void OublierMotsDePasseVerifies();

// ---- Dossier passwords

// DOS_MDP as stored; EGestion "Dossier "%s" non trouvé !" when the dossier is not in the commons.
QString MotDePasseDossier(const QString& CodeCabinet, const QString& CodeDossier);
bool DossierAvecMotDePasse(const QString& CodeCabinet, const QString& CodeDossier);
// The password matches DOS_MDP (always true for a dossier without password); a match on the former
// form rewrites DOS_MDP as a hash.
bool VerifierMotDePasseDossier(const QString& CodeCabinet, const QString& CodeDossier,
                               const QString& MotDePasse);
// Asks for the dossier password, at most three times; a right one is kept for the rest of the run.
bool DemanderMotDePasseDossier(const QString& CodeCabinet, const QString& CodeDossier);
// Forgets the dossier passwords given during this run (tests).
void OublierMotsDePasseDossiers();

// Sets or removes the dossier bases' Jet password (MotDePasseBaseJetDossier) on a base file, from
// that password (AvecAncienMDP) or from none, to it (AvecNouveauMDP) or to none. The base must be
// open by no other process. A failure is written to the error log and answers false.
bool ChangerMotDePasseBaseJet(const QString& FichierMDB, bool AvecAncienMDP, bool AvecNouveauMDP);

// Opens a dossier base through InitBDD after the dossier password check (asked once per run).
// False when the password was not given. Without the commons (only with "/MAJ_AUTONOME"), a base
// opens only when its dossier's Jet bases in the folder carry no password. The base is where
// EmplacementBase puts the path for the codes given.
bool InitBDDDossier(const QString& CodeCabinet, const QString& CodeDossier, TZuvDataBase* DataBase,
                    const QString& Chemin, bool VerifierVersion);
// The same for a base at the location its opener resolved (its codes, its path, its engine).
bool InitBDDDossier(const TEmplacementBase& Base, TZuvDataBase* DataBase, bool VerifierVersion);

// ---- What the security checks need from units built later; registered by them. Until then: no
// review tool is known and no web user's function list is loaded.
struct TCrochetsSecurite {
    // The function is the function code of one of the review tools.
    std::function<bool(const QString& CodeFonction)> FonctionOutilRevision;
    // The web user's function codes, when that list is loaded with at least one row.
    std::function<bool(QStringList& Fonctions)> FonctionsAccesClient;
};
TCrochetsSecurite& CrochetsSecurite();

// The memory tables of the rights in the common data module.
struct TTablesSecurite {
    TMemDataSet* Fonction = nullptr;                     // FONC_CODE
    TMemDataSet* SecuriteFonction = nullptr;             // SECU_CODE, FONC_CODE
    TMemDataSet* DossierCollaborateurSecurite = nullptr; // COL_CODE, CAB_CODE, DOS_CODE; SECU_CODE
    TMemDataSet* DossierSecuEvolution = nullptr;         // CAB_CODE, DOS_CODE, SECU_CODE; DSE_SECU_EVO
};
TTablesSecurite TablesSecuriteCommun();

// Gives the central client the current collaborator's password (start-up of the management layer).
void InstallerSecurite();
