// The Jet store's part of the narrow engine access (U_AccesMoteur.h).
#include "data/U_AccesMoteur.h"
#include "data/jet/U_ZuvMoteurJet.h"

namespace AccesMoteur {

bool SourceJet(const TZuvDAL* moteur, QString& valeur) {
    auto* jet = dynamic_cast<const TZuvMoteurJet*>(moteur);
    if (jet)
        valeur = jet->Source;
    return jet;
}

} // namespace AccesMoteur
