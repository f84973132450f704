// Shared fixture of the configuration tests: the environment fixture (central client double, private
// registry, clean command line and settings) with the configuration hooks emptied.
#pragma once
#include "environment/configuration/U_ConfigRep.h"
#include "foundation/noyau/U_Test.h"
#include "platform/Registre.h"
#include "tests/environment/configuration/environnement/FixtureEnvironnement.h"
#include "tests/support/ClesEnvironnement.h"
#include "tests/support/GardeCrochets.h"

#include <nlohmann/json.hpp>

class FixtureConfiguration : public FixtureEnvironnement {
protected:
    static QString cle(const QString& section) {
        return QStringLiteral("Software\\TILGO-DREMU\\Global\\") + section;
    }
    static QString lireRegistre(const QString& section, const QString& nom) {
        return LireRegistreIni(HKEY_CURRENT_USER, cle(section), nom);
    }
    static bool sectionExiste(const QString& section) {
        return Registre(HKEY_CURRENT_USER).cleExiste(cle(section));
    }
    // The collaborator "ADM" (password "secret") of the double, logged in as the current one, and
    // the central server of configuration n pointing at the double.
    void centralPour(int n) {
        collaborateurCourant();
        AjouterParametre(QStringLiteral("/UTIL=ADM"));
        AjouterParametre(QStringLiteral("/MDPC=secret"));
        const QString section =
            n < 0 ? QStringLiteral("Repertoires") : QStringLiteral("Repertoires%1").arg(n);
        ecrireRegistre(section, QStringLiteral("GedVantorServeur"), yav->Serveur);
        ecrireRegistre(section, QStringLiteral("GedVantorBase"), yav->Base);
    }
    // A central environment whose JSON holds every key; the given ones override.
    static TEnvironnementYav environnement(const QString& numero, const QString& srvCommun,
                                           const std::map<std::string, std::string>& valeurs = {}) {
        nlohmann::ordered_json jo = nlohmann::ordered_json::object();
        for (const char* c : test::kClesEnvironnement)
            jo[c] = "";
        jo["ProgrammeGED"] = "0";
        for (const auto& [k, v] : valeurs)
            jo[k] = v;
        TEnvironnementYav e;
        e.code = numero;
        e.libelle = QStringLiteral("Env ") + numero;
        e.srvCommun = srvCommun;
        e.srvData = QStringLiteral("srv-dossiers");
        e.jsnSup = QString::fromStdString(jo.dump());
        return e;
    }

    test::GardeCrochets<TCrochetsConfiguration> crochetsConfiguration{CrochetsConfiguration(), test::vides};
};
