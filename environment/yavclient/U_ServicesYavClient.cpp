/*
 * Keeps one process-wide provider of the central client's services behind a mutex, and hands out a
 * refusing provider while none is installed. Callers fetch the provider with FournisseurYavClient
 * and create services on it, so a missing component appears as an exception at creation, not as a
 * null pointer. An empty pointer in the registry means that nothing is installed.
 */
#include "environment/yavclient/U_ServicesYavClient.h"

#include <mutex>

namespace {

// The component is not installed: every service creation is refused.
class TFournisseurIndisponible final : public IFournisseurYavClient {
public:
    std::unique_ptr<IZuvConnexion> CreerConnexion() override { refuser(); }
    std::unique_ptr<IZuvProduction> CreerProduction() override { refuser(); }
    std::unique_ptr<IZuvERP> CreerERP() override { refuser(); }
    std::unique_ptr<IZuvVarlo> CreerVarlo() override { refuser(); }
    std::unique_ptr<IZuvGed> CreerGed() override { refuser(); }
    std::unique_ptr<IZuvXum> CreerXum() override { refuser(); }
    std::unique_ptr<IZuvPaie> CreerPaie() override { refuser(); }
    std::unique_ptr<IZuvWSVovUzo> CreerWSVovUzo() override { refuser(); }

private:
    // Control leaves by the exception, which is why the overrides above need no return statement.
    [[noreturn]] static void refuser() { throw EConnexionYav(MessageYavClientIndisponible()); }
};

struct TRegistreFournisseur {
    std::mutex verrou;
    std::shared_ptr<IFournisseurYavClient> fournisseur;
};

TRegistreFournisseur& registre() {
    // Built on first use, so a provider can be installed even during static initialisation.
    static TRegistreFournisseur r;
    return r;
}

} // namespace

QString MessageYavClientIndisponible() {
    return QStringLiteral("Le composant YavClient n'est pas disponible sur ce poste.");
}

std::shared_ptr<IFournisseurYavClient> FournisseurYavClient() {
    static const auto indisponible = std::make_shared<TFournisseurIndisponible>();
    TRegistreFournisseur& r = registre();
    std::lock_guard<std::mutex> garde(r.verrou);
    // The caller gets its own shared reference, which keeps the provider alive if another thread
    // replaces it once the lock is released.
    if (r.fournisseur)
        return r.fournisseur;
    return indisponible;
}

void DefinirFournisseurYavClient(std::shared_ptr<IFournisseurYavClient> fournisseur) {
    TRegistreFournisseur& r = registre();
    std::lock_guard<std::mutex> garde(r.verrou);
    r.fournisseur = std::move(fournisseur);
}

bool FournisseurYavClientInstalle() {
    TRegistreFournisseur& r = registre();
    std::lock_guard<std::mutex> garde(r.verrou);
    return bool(r.fournisseur);
}
