// A generated firm as the program is started for it (its base folder and configuration file on the
// command line), and its commons opened as the firm opening does. Header only: the tests that open
// commons link the environment themselves.
//
//   cabinet = generateur::GenererCabinet(options);
//   test::ParametrerCabinetGenere(cabinet);
//   test::OuvrirCommunsGeneres(cabinet, aCompta);      // for ADMIN unless told
#pragma once
#include "environment/donnees/D_BDDCommun.h"
#include "environment/gestion/U_ContexteGestion.h"
#include "foundation/fenetres/F_Attente.h"
#include "foundation/noyau/U_LigneCommande.h"
#include "generateur/GenerateurCabinet.h"

#include <QtCore/QString>

namespace test {

// The firm's base folder (/REPBASE=) and configuration file (/FICHIERCONFIG=) on the command line.
inline void ParametrerCabinetGenere(const generateur::TCabinetGenere& cabinet) {
    ModifierParametre(QStringLiteral("/REPBASE="), cabinet.repBase, QStringLiteral("="));
    AjouterParametre(QStringLiteral("/FICHIERCONFIG=") + cabinet.fichierConfiguration);
}

// The commons connected from the firm's configuration file, then opened for the collaborator and
// the applications, with a wait component of the caller.
inline TDataModuleBDDCommun& OuvrirCommunsGeneres(const generateur::TCabinetGenere& cabinet, TAppli applis,
                                                  const QString& collaborateur = QStringLiteral("ADMIN")) {
    TDataModuleBDDCommun& m = DataModuleBDDCommun();
    m.InitialiserCommun();
    TAttente attente;
    m.OuvrirCommunGeneral(cabinet.codeCabinet, collaborateur, applis, &attente);
    return m;
}

} // namespace test
