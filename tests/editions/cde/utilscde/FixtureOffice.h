// Error log of a test in its own folder, and a stand-in "soffice" put first on PATH.
#pragma once
#include "tests/support/Dossiers.h"
#include <QtCore/QByteArray>
#include <QtCore/QString>
#include <gtest/gtest.h>

class FixtureOffice : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
    // Text of the error log.
    QString log() const;
    // Puts a "soffice" script first on PATH. Its behaviour comes from FAUX_SOFFICE_MODE: "ok"
    // (copies FAUX_SOFFICE_PDF as the PDF of its source in --outdir), "vide" (says it could not
    // load the source and ends with 0), "code" (ends with 1 and says nothing), "bloque" (waits
    // 30 s). It writes its arguments, one a line, to FAUX_SOFFICE_ARGS.
    void installerFauxSoffice(const QByteArray& mode);
    // PATH without any soffice.
    void sansSoffice();
    QString argumentsFauxSoffice() const;

    test::DossierTemporaire dossier, outils;
    QByteArray pathPrecedent;
};
