// Shared pieces of the update-file tests: a temporary folder set as the configured temporary
// folder, the error log kept there, the fixtures of tests/payroll/seqrub/fixtures, and a watcher
// that records and closes the report window each time it is shown.
#pragma once
#include "environment/gestion/U_ContexteGestion.h"
#include "foundation/fenetres/F_IntErreurs.h"
#include "foundation/noyau/U_JournalErreurs.h"
#include "platform/CodePages.h"
#include "tests/support/Dossiers.h"
#include "tests/support/ObservateurRapports.h"

#include <QtCore/QDir>
#include <QtCore/QTimer>
#include <gtest/gtest.h>

class FixtureSeqRub : public ::testing::Test {
protected:
    void SetUp() override {
        repTemporaire_ = RepTemporaire;
        RepTemporaire = dossier.fichier(QStringLiteral("tmp"));
        QDir().mkpath(RepTemporaire);
        ASSERT_TRUE(InitialiserFichierErreurs(dossier.chemin(), QStringLiteral("seqrub.rpt"), true));
    }
    void TearDown() override {
        FermerFichierErreurs();
        RepTemporaire = repTemporaire_;
    }
    static QString fixture(const QString& nom) {
        return QString::fromLocal8Bit(qgetenv("OMBRISEL_TEST_DATA")) +
               QStringLiteral("/payroll/seqrub/fixtures/") + nom;
    }
    static QString journal() { return AnsiVersUnicode(test::lireFichier(NomFichierErreurs())); }
    // A file of the temporary folder written in Windows-1252 with CR LF.
    QString ecrireLignes(const QString& nom, const QStringList& lignes, bool oem = false) const {
        QByteArray octets;
        for (const QString& l : lignes)
            octets += (oem ? UnicodeVersOem(l) : UnicodeVersAnsi(l)) + "\r\n";
        return dossier.ecrire(QStringLiteral("tmp/") + nom, octets);
    }

    test::DossierTemporaire dossier;

private:
    QString repTemporaire_;
};
