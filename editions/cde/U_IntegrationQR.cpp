/*
 * Keeps the report objects that are looked up by class name. An object built with registration on
 * joins one process-wide list, which then owns it; lookups hand out borrowed pointers, valid until
 * the list is emptied. A separate registry holds the classes.
 */
#include "editions/cde/U_IntegrationQR.h"

#include "foundation/noyau/U_CreerFiches.h"
#include "platform/rendu/Rapport.h"

#include <algorithm>

TIntegrationQR::TIntegrationQR(const QString& Libelle, bool Enregistrer)
    : Libelle(Libelle), FCreerFiches(std::make_unique<TCreerFiches>()) {
    // The list takes ownership here, so a registered object must come from new and have no other
    // owner.
    if (Enregistrer)
        ListeIntegrationQR().Ajouter(this);
}

TIntegrationQR::~TIntegrationQR() = default;

QString TIntegrationQR::NomClasse() const {
    // Run-time class name: a subclass needs its own Q_OBJECT to be found under its own name.
    return QString::fromLatin1(metaObject()->className());
}

void TIntegrationQR::Liberer() {
    FCreerFiches->DetruireFiches();
}

void TIntegrationQR::Executer() {
    if (::QuickRep* rapport = QuickRep())
        rapport->Prepare();
}

TListeIntegrationQR::~TListeIntegrationQR() {
    Vider();
}

void TListeIntegrationQR::Ajouter(TIntegrationQR* IQR) {
    // A second unique_ptr on the same object would delete it twice.
    if (!IQR || std::any_of(FObjets.begin(), FObjets.end(), [IQR](const auto& o) { return o.get() == IQR; }))
        return;
    FObjets.emplace_back(IQR);
}

TIntegrationQR* TListeIntegrationQR::TrouverIQR(const QString& NomClasse) const {
    // Two objects of one class can both be held; the first registered wins.
    for (const auto& o : FObjets)
        if (o->NomClasse().compare(NomClasse, Qt::CaseInsensitive) == 0)
            return o.get();
    return nullptr;
}

QString TListeIntegrationQR::LibelleIQR(const QString& NomClasse) const {
    const TIntegrationQR* o = TrouverIQR(NomClasse);
    return o ? o->Libelle : QString();
}

void TListeIntegrationQR::Vider() {
    // Last registered first; the list is empty before any object goes.
    std::vector<std::unique_ptr<TIntegrationQR>> objets = std::move(FObjets);
    FObjets.clear();
    // Popped one by one because a vector's own destruction guarantees no order.
    while (!objets.empty())
        objets.pop_back();
}

TListeIntegrationQR& ListeIntegrationQR() {
    static TListeIntegrationQR liste;
    return liste;
}

TRegistreClasses<TIntegrationQR>& ClassesIntegrationQR() {
    static TRegistreClasses<TIntegrationQR> registre;
    return registre;
}
