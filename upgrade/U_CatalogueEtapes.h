// The catalogue of the coded upgrade steps: every class name an upgrade script may name in an
// "EXE=" line, in registration order, with the base it derives from. The registration call
// registers, in that order, the steps built so far; a name not built yet stays unregistered and
// the engine logs it as an unknown class.
#pragma once
#include <QtCore/QStringList>
#include <span>

enum class TBaseEtape {
    Executer,             // receives the base path and opens what it needs
    ExecuterDB,           // also works on the engine's own connection (environment/miseajour/U_ExecuterDB.h)
    AjouterTuileParDefaut // default tiles of a base family
};

struct TEtapeCatalogue {
    const char* Nom;
    TBaseEtape Base;
};

std::span<const TEtapeCatalogue> CatalogueEtapes();

// Registers the built steps of the catalogue with EnregistrerClasseExecuter; called once by the
// program's start-up (a second call changes nothing).
void EnregistrerEtapesMiseAJour();

// Names of the catalogue registered by EnregistrerEtapesMiseAJour, in registration order.
QStringList EtapesConstruites();
