/*
 * Passes one string through three rewriting steps in turn, in place.
 */
#include "data/jet/U_DialecteJet.h"
#include "data/sql/U_AdaptationSQL.h"

void AdapterRequeteJet(QString& Requete) {
    AdapterLike(Requete, TCibleLike::Jet);
    RemplacerConcat(Requete);
    AdapterComparaisonNull(Requete);
}
