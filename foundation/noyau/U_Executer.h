// Base of step objects created by class name: upgrade steps, tax-form fillers and the steps run by
// the UI macro script's "EXECUTER" instruction.
#pragma once
#include "foundation/noyau/U_RegistreClasses.h"

#include <QtCore/QString>
#include <memory>

class QObject;

class TExecuter {
public:
    TExecuter() = default;
    virtual ~TExecuter() = default;
    TExecuter(const TExecuter&) = delete;
    TExecuter& operator=(const TExecuter&) = delete;

    virtual void Executer() = 0;

    QString Param;
    QObject* ParamObject = nullptr; // not owned
};

// The process-wide registry of step classes.
TRegistreClasses<TExecuter>& ClassesExecuter();

// Registers step class T under its name; false when the name is already taken.
template <class T> bool EnregistrerClasseExecuter(const QString& Nom) {
    return ClassesExecuter().template Enregistrer<T>(Nom);
}

// A new step of the class registered under that name (any letter case); null when unknown.
std::unique_ptr<TExecuter> CreerExecuter(const QString& NomClasse);
