// The integration of the data entered on the web with the web copy's server stopped at each of its
// statements (FixturePanneWeb): a bank-statement batch the client assigned, an entry the client
// entered.
#include "tests/accounting/panneweb/CasIntegrationWeb.h"

#include <gtest/gtest.h>

namespace {

using namespace cas_integration_web;

class PanneIntegration : public FixturePanneWeb, public ::testing::WithParamInterface<TCasPanne> {};

TEST_P(PanneIntegration, LaRouteResteEntiereEtLaCopieWebLaRattrape) {
    eprouver(GetParam());
}

INSTANTIATE_TEST_SUITE_P(Routes, PanneIntegration, ::testing::Values(kReleve, kEcritureWeb),
                         [](const ::testing::TestParamInfo<TCasPanne>& i) {
                             return std::string(i.param.nom);
                         });

} // namespace
