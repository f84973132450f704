// The tests write their amounts in ten-thousandths: M(12345) is 1.2345.
#pragma once
#include "platform/Monnaie.h"

inline Monnaie M(qint64 dixMilliemes) {
    return Monnaie::depuisDixMilliemes(dixMilliemes);
}
