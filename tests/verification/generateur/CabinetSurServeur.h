// Around a test of a generated firm whose bases live on the private MariaDB server
// (TOptionsCabinet::basesSurServeur): the user's configuration folder where the generator writes
// the central client's file and the program reads it, the program's central client provider put
// back, a connection to the server, and the firm's schemas (the program's own names) dropped.
#pragma once
#include "data/U_ZuvDAL.h"
#include "data/U_ZuvDataBase.h"
#include "environment/yavclient/U_ServicesYavClient.h"
#include "generateur/GenerateurCabinet.h"
#include "tests/support/Serveur.h"
#include "tests/support/VariableEnvironnement.h"

#include <QtCore/QFile>
#include <QtCore/QStringList>
#include <gtest/gtest.h>

namespace test {

class CabinetSurServeur {
public:
    // `configuration`: the test's own folder, as the user's (XDG_CONFIG_HOME) until the end.
    explicit CabinetSurServeur(const QString& configuration)
        : configuration_("XDG_CONFIG_HOME", QFile::encodeName(configuration)) {
        DefinirFournisseurYavClient(nullptr);
    }
    ~CabinetSurServeur() { DefinirFournisseurYavClient(nullptr); }
    CabinetSurServeur(const CabinetSurServeur&) = delete;
    CabinetSurServeur& operator=(const CabinetSurServeur&) = delete;

    TZuvDataBase& admin() {
        if (!admin_.Moteur())
            admin_.CreerMoteur(ClasseMoteur(TGenreMoteur::MySQL),
                               QStringLiteral("%1:%2").arg(serveur_.hote).arg(serveur_.port),
                               serveur_.motDePasse, QStringLiteral("mysql.MDB"), QString(),
                               serveur_.utilisateur);
        return admin_;
    }
    // Drops the commons' schema and the schemas named.
    void supprimerSchemas(const QStringList& schemas) {
        if (!serveur_.disponible())
            return;
        for (const QString& s : QStringList{QStringLiteral("prod_commun")} + schemas) {
            try {
                admin().Executer(QStringLiteral("DROP DATABASE IF EXISTS ") + s);
            } catch (const std::exception& e) {
                ADD_FAILURE() << e.what();
            }
        }
    }

private:
    VariableEnvironnement configuration_;
    ServeurMariaDB serveur_ = serveurMariaDB();
    TZuvDataBase admin_;
};

// The schemas of a firm's dossiers on the server ("compta_<dossier>").
inline QStringList SchemasDossiers(const generateur::TCabinetGenere& c) {
    QStringList r;
    for (const QString& code : c.codesDossiers)
        r << QStringLiteral("compta_") + code.toLower();
    return r;
}

} // namespace test
