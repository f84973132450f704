// Shared pieces of the evaluator tests: readable QString output and a fixture that sets the
// decimal separator of the format settings explicitly and restores the settings afterwards.
#pragma once
#include "foundation/noyau/U_UtilsDivers.h"
#include "platform/Formats.h"
#include "tests/support/ImpressionQString.h"
#include <gtest/gtest.h>

namespace test {

// Sets the decimal separator for the life of the object.
class SeparateurDecimal {
public:
    explicit SeparateurDecimal(QChar separateur)
        : ancien_(FormatSettings().DecimalSeparator), decimalesMonnaie_(NbDecimalesMonnaie) {
        FormatSettings().DecimalSeparator = separateur;
        NbDecimalesMonnaie = 2;
    }
    ~SeparateurDecimal() {
        FormatSettings().DecimalSeparator = ancien_;
        NbDecimalesMonnaie = decimalesMonnaie_;
    }
    SeparateurDecimal(const SeparateurDecimal&) = delete;
    SeparateurDecimal& operator=(const SeparateurDecimal&) = delete;

private:
    QChar ancien_;
    int decimalesMonnaie_;
};

} // namespace test
