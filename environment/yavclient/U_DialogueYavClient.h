// Wrappers of the central client bound to the current run: they connect with the current
// collaborator to the configured central server and base, and keep a numbered environment's
// folders in the JSON form the central database stores.
#pragma once
#include "environment/yavclient/U_DialogueYavClientCrossTalk.h"

#include <functional>

// The current collaborator's stored (scrambled) password, as the security checks give it; until
// they install their routine the password is empty.
using TMotDePasseCollaborateur = std::function<QString()>;
void DefinirMotDePasseCollaborateurYav(TMotDePasseCollaborateur lire);
// The current collaborator's password in clear (unscrambled with the library's key).
QString MotDePasseCollaborateurYav();

// Authentication text that asks the connection service for the system account: the setting
// OMBRISEL_AUTHENTIFICATION_YAV, default "@vnbtlsmk5827". Never logged nor traced.
QString AuthentificationCompteZuvSys();

class TIConnexion : public TIConnexionBase {
public:
    TIConnexion() : TIConnexionBase(ClassName()) {}
    static QString ClassName() { return QStringLiteral("TIConnexion"); }

    using TIConnexionBase::Connecter;
    using TIConnexionBase::MySqlAccessible;
    // Current collaborator and password, YavClientSQLServeur, YavClientSqlBase.
    bool Connecter();
    bool MySqlAccessible();
};

class TZuvProduction : public TZuvProductionBase {
public:
    TZuvProduction() : TZuvProductionBase(ClassName()) {}
    static QString ClassName() { return QStringLiteral("TZuvProduction"); }

    using TZuvProductionBase::Connecter;
    using TZuvProductionBase::setEnvironnement;
    bool Connecter();
    // Numero "-1": an empty record. Otherwise the stored environment with its folders read from
    // its JSON (WinProgramme may be absent; any other key missing, or a text that is not a JSON
    // object, empties the whole record).
    TZuvEnvironnement getEnvironnement(const QString& Numero);
    // Stores the environment: its folders go into the JSON (31 keys, in a fixed order).
    bool setEnvironnement(const TZuvEnvironnement& Environnement);
};

class TZuvERP : public TZuvERPBase {
public:
    TZuvERP() : TZuvERPBase(ClassName()) {}
    static QString ClassName() { return QStringLiteral("TZuvERP"); }
};
