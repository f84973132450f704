// Fixture of the theme tests: a private registry, an error log, and no style or theme left behind.
#pragma once
#include "foundation/noyau/U_JournalErreurs.h"
#include "foundation/theme/D_Theme.h"
#include "foundation/theme/U_GestionCouleurs.h"
#include "foundation/theme/mdBUTTONS.h"
#include "platform/CodePages.h"
#include "tests/support/Dossiers.h"
#include "tests/support/RegistreTemporaire.h"
#include <gtest/gtest.h>

class ThemeTest : public ::testing::Test {
protected:
    void SetUp() override { InitialiserFichierErreurs(journal_.chemin() + u'/', QString(), true); }
    void TearDown() override {
        RetirerStyleActif();
        TDataModuleTheme::LibererInstance();
        ReferentielImageGlobal().Vider();
        TGestionCouleur::AffecterCouleur();
        FermerFichierErreurs();
    }
    // Enables a style, then lets the theme module apply its application theme over it.
    static TDataModuleTheme* appliquer(const QString& style, TAppStyle app, bool sombre) {
        EXPECT_TRUE(DefinirStyleActif(style));
        TDataModuleTheme* m = ObtenirDataModuleTheme();
        m->AppliquerTheme(app, sombre);
        return m;
    }
    static QString journal() { return AnsiVersUnicode(test::lireFichier(NomFichierErreurs())); }

    test::RegistreTemporaire registre_;
    test::DossierTemporaire journal_;
};
