// Shared fixture of the central client tests: the double installed, the error log in a temporary
// folder, trace mode off; and the texts the wrappers exchange: L("é") from UTF-8, b(true) "1",
// n(42) "42".
#pragma once
#include "environment/yavclient/U_DialogueYavClientCrossTalkServices.h"
#include "foundation/noyau/U_JournalErreurs.h"
#include "foundation/noyau/U_UtilsDivers.h"
#include "platform/CodePages.h"
#include "tests/support/Dossiers.h"
#include "tests/support/DoubleYavClient.h"

#include <QtCore/QStringList>
#include <gtest/gtest.h>
#include <memory>

inline QString L(const char* s) {
    return QString::fromUtf8(s);
}
inline QString b(bool v) {
    return v ? QStringLiteral("1") : QStringLiteral("0");
}
inline QString n(qint64 v) {
    return QString::number(v);
}

class FixtureYav : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(InitialiserFichierErreurs(dossier.chemin(), QStringLiteral("yav.rpt"), true));
        ModeTrace = false;
        ReinitialiserFichierTraceYavClient();
    }
    void TearDown() override {
        FermerFichierErreurs();
        ModeTrace = false;
    }
    // Lines of the error log after its header, without their date and time.
    QStringList journal() const {
        const QString texte = AnsiVersUnicode(test::lireFichier(NomFichierErreurs()));
        QStringList r;
        const QStringList lignes = texte.split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
        for (qsizetype i = 1; i < lignes.size(); ++i)
            r << lignes[i].mid(20);
        return r;
    }

    test::DossierTemporaire dossier;
    std::shared_ptr<test::DoubleYavClient> yav = std::make_shared<test::DoubleYavClient>();
    test::InstallationYavClient installation{yav};
};

// A dossier with every field the wrappers may copy, and some they must not.
inline TypeIDossier DossierComplet(const QString& code) {
    TypeIDossier d;
    d.Code = code;
    d.AdrId = QStringLiteral("9") + code;
    d.CodePaie = QStringLiteral("P") + code;
    d.CodeCompta = QStringLiteral("C") + code;
    d.Nom = QStringLiteral("Dossier ") + code;
    d.OptionIOrdane = QStringList{QStringLiteral("OPT1"), QStringLiteral("OPT2")};
    TZuvSociete s;
    s.Code = QStringLiteral("S1");
    s.Nom = QStringLiteral("Société 1");
    d.Societe = s;
    d.SIRET = QStringLiteral("123456789") + code;
    d.Ville = QStringLiteral("Lyon");
    d.Morale = true;
    TypeIDossier oga;
    oga.Code = QStringLiteral("OGA");
    d.OGA = oga;
    d.ExerciceCourant = TZuvExercice{QStringLiteral("2026"), {}, {}};
    return d;
}
