// The lettering roads with the web copy's server stopped at each of their statements
// (FixturePanneWeb): an invoice lettered with its payment, the group unlettered.
#include "tests/accounting/panneweb/CasLettrageWeb.h"

#include <gtest/gtest.h>

namespace {

using namespace cas_lettrage_web;

class PanneLettrage : public FixturePanneWeb, public ::testing::WithParamInterface<TCasPanne> {};

TEST_P(PanneLettrage, LaRouteResteEntiereEtLaCopieWebLaRattrape) {
    eprouver(GetParam());
}

INSTANTIATE_TEST_SUITE_P(Routes, PanneLettrage, ::testing::Values(kLettrage, kDelettrage),
                         [](const ::testing::TestParamInfo<TCasPanne>& i) {
                             return std::string(i.param.nom);
                         });

} // namespace
