// The print engine's error a call raises, for the engine's tests.
#pragma once
#include "editions/impression/U_MoteurImpression.h"
#include <optional>

namespace test {

// The engine's error raised by f; none when it raises nothing.
template <typename F> std::optional<EMoteurImpression> erreur(F&& f) {
    try {
        f();
    } catch (const EMoteurImpression& x) {
        return x;
    }
    return std::nullopt;
}

} // namespace test
