// Test double of the central client component: a provider whose services work on data the test
// gives (collaborators with password hashes, dossiers, environments, production companies,
// portal documents), answer programmed results, inject errors and record every call with its
// arguments.
//
//   auto yav = std::make_shared<test::DoubleYavClient>();
//   yav->AjouterCollaborateur("ADM", "Admin", "secret");
//   test::InstallationYavClient garde(yav);          // installed while the guard lives
//   ... TIConnexionBase c; c.Connecter("ADM", "secret", yav->Serveur, yav->Base) ...
//   yav->Appels("Connexion.Connect")                  // the recorded calls
//
// Operation names are "<service>.<component operation>": "Connexion.getDossier",
// "Production.setEnvironnement", "ERP.DecrypterChaineConnexion", "Varlo.getInfoDocument"...
#pragma once
#include "environment/yavclient/U_ServicesYavClient.h"

#include <QtCore/QHash>
#include <QtCore/QMap>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <any>
#include <memory>
#include <optional>
#include <vector>

namespace test {

struct AppelYav {
    QString Operation;     // "Connexion.Connect"
    QStringList Arguments; // each argument as text, in order
};

class DoubleYavClient : public IFournisseurYavClient {
public:
    // ---- Data
    QString Serveur = QStringLiteral("srv-yav:3306"), Base = QStringLiteral("YAVCLIENT");
    TZuvConnexionSysteme CompteSysteme{QStringLiteral("zuvsys"), QStringLiteral("Sys-Secret-1")};
    QString Authentification = QStringLiteral("@vnbtlsmk5827");
    bool Nomade = false, MySqlAccessible = true, MariaDb = true;

    struct Collaborateur {
        QString Code, Nom, Sel, Empreinte, Photo;
        QString MotpasseCrypte; // what getCollab answers (the scrambled form the test chooses)
    };
    // Keeps a salted hash of the password, never the password.
    void AjouterCollaborateur(const QString& code, const QString& nom, const QString& motDePasse);
    std::vector<Collaborateur> Collaborateurs;

    struct Dossier {
        TypeIDossier Donnees;  // AdrCode = Donnees.Code
        bool Autorise = true;  // in the authorised lists
        bool JFE = false;      // in the JFE list
        QString Environnement; // number of its environment
    };
    Dossier& AjouterDossier(const TypeIDossier& d);
    std::vector<Dossier> Dossiers;

    std::vector<TEnvironnementYav> Environnements;
    // Production companies, and the environment number of each company code.
    std::vector<TZuvSociete> Societes;
    QHash<QString, QString> EnvironnementDesSocietes;
    // Product versions and parameters ("<product>|<entry>").
    QHash<int, QString> Versions;
    QHash<QString, QString> Parametres;
    // Deciphered connection strings by ciphered text.
    QHash<QString, TChaineConnexionYav> ChainesConnexion;

    // Portal document types and documents.
    std::vector<TTypeVarloYav> TypesVarlo;
    QStringList TypesAchat, TypesVente; // ids
    std::vector<TInfoDocumentVarloYav> DocumentsVarlo;
    // Id answered by the portal's transfer into the GED.
    QString IdTransfertGed = QStringLiteral("1");
    // GED additions: the id answered, and the folder where the document lands (empty: the one
    // asked for).
    QString IdDocumentGed = QStringLiteral("1"), ArbogedIdClassement;
    // Period answered by the payroll's ObtenirPeriodeTolviPptBord.
    QString PeriodeTolvi;

    // ---- Programmed answers and errors (by operation name)
    // The operation returns this value (of the operation's exact result type) instead of its
    // normal answer.
    void ProgrammerResultat(const QString& operation, std::any valeur);
    // The operation fails: its default result, with these error texts.
    void InjecterErreur(const QString& operation, const QString& errmsg,
                        const QString& errmsgcomplet = QString());
    // The operation raises EConnexionYav with this message.
    void InjecterException(const QString& operation, const QString& message);
    // Creating that service ("Connexion", "Production", "ERP", "Varlo", "Ged", "Xum", "Paie",
    // "WSVovUzo") raises EConnexionYav with this message (e.g. one holding "(sandbox)").
    void RefuserCreation(const QString& service, const QString& message);
    // The provider hands over no object for that service (nullptr), as when it is missing.
    void ServiceAbsent(const QString& service) { absents_ << service; }
    void RetirerProgrammation();

    // ---- Recorded calls
    std::vector<AppelYav> Appels() const;
    std::vector<AppelYav> Appels(const QString& operation) const;
    int NombreAppels(const QString& operation) const { return int(Appels(operation).size()); }
    QStringList Operations() const;
    void EffacerAppels();
    int ServicesCrees(const QString& service) const { return crees_.value(service); }
    int ServicesLiberes(const QString& service) const { return liberes_.value(service); }

    // ---- Provider
    std::unique_ptr<IZuvConnexion> CreerConnexion() override;
    std::unique_ptr<IZuvProduction> CreerProduction() override;
    std::unique_ptr<IZuvERP> CreerERP() override;
    std::unique_ptr<IZuvVarlo> CreerVarlo() override;
    std::unique_ptr<IZuvGed> CreerGed() override;
    std::unique_ptr<IZuvXum> CreerXum() override;
    std::unique_ptr<IZuvPaie> CreerPaie() override;
    std::unique_ptr<IZuvWSVovUzo> CreerWSVovUzo() override;

    // ---- Used by the double's services
    void Enregistrer(const QString& operation, const QStringList& arguments);
    const std::any* Programme(const QString& operation) const;
    struct Injection {
        bool Exception = false;
        QString Court, Complet;
    };
    const Injection* Injecte(const QString& operation) const;
    void Liberation(const QString& service) { liberes_[service] += 1; }
    // The collaborator of that code whose password matches, nullptr otherwise.
    const Collaborateur* Verifier(const QString& code, const QString& motDePasse) const;
    const Dossier* TrouverDossier(const QString& adrCode) const;

private:
    // False when that service is to be missing.
    bool creer(const QString& service);
    template <class S> std::unique_ptr<S> fabriquer(const QString& service);
    std::vector<AppelYav> appels_;
    QHash<QString, std::any> programmes_;
    QHash<QString, Injection> injections_;
    QHash<QString, QString> refus_;
    QStringList absents_;
    QHash<QString, int> crees_, liberes_;
};

// Installs a provider while it lives and puts the "not available" one back afterwards.
// (Inline: the support library does not link the environment.)
class InstallationYavClient {
public:
    explicit InstallationYavClient(std::shared_ptr<IFournisseurYavClient> fournisseur) {
        DefinirFournisseurYavClient(std::move(fournisseur));
    }
    ~InstallationYavClient() { DefinirFournisseurYavClient(nullptr); }
    InstallationYavClient(const InstallationYavClient&) = delete;
    InstallationYavClient& operator=(const InstallationYavClient&) = delete;
};

} // namespace test
