// The text of the management-layer refusal a call raises, for the accounting tests.
#pragma once
#include "environment/gestion/U_TypesGestion.h"

#include <QtCore/QString>
#include <functional>

namespace test {

// The text of the EGestion a call raises; empty when it raises none.
inline QString messageEGestion(const std::function<void()>& f) {
    try {
        f();
    } catch (const EGestion& e) {
        return e.Message();
    }
    return QString();
}

} // namespace test
