// Fixture pinning the process's format settings to the firm's forced formats for each test.
#pragma once

#include <gtest/gtest.h>

#include "platform/Formats.h"

class ReglagesFormatTest : public ::testing::Test {
protected:
    void SetUp() override {
        sauvegarde_ = FormatSettings();
        FormatSettings() = TFormatSettings();
        FormatSettings().DecimalSeparator = u',';
        FormatSettings().ThousandSeparator = u' ';
        FormatSettings().DateSeparator = u'/';
        FormatSettings().ShortDateFormat = QStringLiteral("dd/mm/yyyy");
    }
    void TearDown() override { FormatSettings() = sauvegarde_; }

private:
    TFormatSettings sauvegarde_;
};
