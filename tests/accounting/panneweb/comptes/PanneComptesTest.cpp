// The account window's save with the web copy's server stopped at each of its statements
// (FixturePanneWeb): an account created, an account with a line renumbered.
#include "tests/accounting/panneweb/CasComptesWeb.h"

#include <gtest/gtest.h>

namespace {

using namespace cas_comptes_web;

class PanneComptes : public FixturePanneWeb, public ::testing::WithParamInterface<TCasPanne> {};

TEST_P(PanneComptes, LaRouteResteEntiereEtLaCopieWebLaRattrape) {
    eprouver(GetParam());
}

INSTANTIATE_TEST_SUITE_P(Routes, PanneComptes, ::testing::Values(kCreation, kRenumerotation),
                         [](const ::testing::TestParamInfo<TCasPanne>& i) {
                             return std::string(i.param.nom);
                         });

} // namespace
