// Report classes printed by the sheet engine: a source "*" + class name + "|" + parameter names
// a report object, whose prepared pages the engine prints on any destination.
//
// A report object is found first among the registered objects of the process-wide list (created
// by the programs that use the library, owned by the list and freed with it when the print unit
// stops), then among the classes registered by name (ClassesIntegrationQR), filled by the
// registration call of each library that defines report classes; an object made from a class is
// not registered and belongs to the engine that made it. Main thread only.
#pragma once
#include "foundation/noyau/U_RegistreClasses.h"
#include "platform/Exception.h"

#include <QtCore/QObject>
#include <QtCore/QString>
#include <memory>
#include <vector>

class QuickRep;
class TCreerFiches;

// A class name that no registry knows.
class EClassNotFound : public Exception {
public:
    using Exception::Exception;
};

// Base of the report classes. The class name is the one of the object's meta-object: every
// descendant declares Q_OBJECT.
class TIntegrationQR : public QObject {
    Q_OBJECT
public:
    // With Enregistrer, the object joins the process-wide list, which owns it from then on.
    explicit TIntegrationQR(const QString& Libelle = QString(), bool Enregistrer = false);
    // Frees the forms made through CreerFiches. A descendant whose form variables are its own
    // members calls Liberer in its destructor, while the variables still exist.
    ~TIntegrationQR() override;

    QString Libelle;
    QString Param;
    QString NomClasse() const;
    // The forms the report needs, made on demand and freed by Liberer.
    TCreerFiches& CreerFiches() { return *FCreerFiches; }

    // The report to prepare (owned by the object or by one of its forms).
    virtual ::QuickRep* QuickRep() = 0;
    // Gets the report's data ready for Param.
    virtual void Preparer() = 0;
    // Frees the forms made through CreerFiches.
    virtual void Liberer();
    // The report's own preparation.
    void Executer();

private:
    std::unique_ptr<TCreerFiches> FCreerFiches;
};

// The registered report objects, owned, in registration order.
class TListeIntegrationQR {
public:
    TListeIntegrationQR() = default;
    ~TListeIntegrationQR();
    TListeIntegrationQR(const TListeIntegrationQR&) = delete;
    TListeIntegrationQR& operator=(const TListeIntegrationQR&) = delete;

    int Count() const { return int(FObjets.size()); }
    // From 0.
    TIntegrationQR* LIQR(int Index) const { return FObjets.at(size_t(Index)).get(); }
    // Takes the object (an object already held is not added twice).
    void Ajouter(TIntegrationQR* IQR);
    // The registered object of that class name (case ignored), or null.
    TIntegrationQR* TrouverIQR(const QString& NomClasse) const;
    // Its label, or empty.
    QString LibelleIQR(const QString& NomClasse) const;
    // Frees every object.
    void Vider();

private:
    std::vector<std::unique_ptr<TIntegrationQR>> FObjets;
};

TListeIntegrationQR& ListeIntegrationQR();
// The report classes created by name.
TRegistreClasses<TIntegrationQR>& ClassesIntegrationQR();
