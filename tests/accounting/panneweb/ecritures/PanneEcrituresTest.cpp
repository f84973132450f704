// The entry roads with the web copy's server stopped at each of their statements
// (FixturePanneWeb): an entry's save, the deletion of a lettered entry, a reversal.
#include "tests/accounting/panneweb/CasEcrituresWeb.h"

#include <gtest/gtest.h>

namespace {

using namespace cas_ecritures_web;

class PanneEcritures : public FixturePanneWeb, public ::testing::WithParamInterface<TCasPanne> {};

TEST_P(PanneEcritures, LaRouteResteEntiereEtLaCopieWebLaRattrape) {
    eprouver(GetParam());
}

INSTANTIATE_TEST_SUITE_P(Routes, PanneEcritures, ::testing::Values(kSaisie, kSuppression, kExtourne),
                         [](const ::testing::TestParamInfo<TCasPanne>& i) {
                             return std::string(i.param.nom);
                         });

} // namespace
