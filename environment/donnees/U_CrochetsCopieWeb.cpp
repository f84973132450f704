/*
 * Holds one process-wide hook set and one road pointer per thread.
 */
#include "environment/donnees/U_CrochetsCopieWeb.h"

TCrochetsCopieWeb& CrochetsCopieWeb() {
    static TCrochetsCopieWeb c;
    return c;
}

TRouteBaseWeb*& RouteBaseWebEnCours() {
    thread_local TRouteBaseWeb* route = nullptr;
    return route;
}
