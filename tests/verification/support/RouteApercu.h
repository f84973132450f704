// The program's road from a verification run to the dialogs of the report's preview, played as a
// user plays it on a real display (tests/support/avec_xvfb.sh): the program started by its own
// start-up, firm "A" with one dossier holding one faulty reference (document 555, unknown to the
// central base, which is a store file here; tests/verification/support/FenetreSurBases.h).
#pragma once
#include "editions/impression/F_ChoixImpression.h"
#include "editions/impression/F_PrevisuGen.h"
#include "foundation/fenetres/F_Attente.h"
#include "foundation/fenetres/F_IntErreurs.h"
#include "foundation/noyau/U_Test.h"
#include "platform/jet/JetStore.h"
#include "tests/support/BasesFamilles.h"
#include "tests/support/Dossiers.h"
#include "tests/support/Macros.h"
#include "tests/support/Programme.h"
#include "tests/verification/support/FenetreSurBases.h"
#include "verification/F_Ombrisel.h"
#include "verification/U_ProgrammeOmbrisel.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QTimer>
#include <QtWidgets/QApplication>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QInputDialog>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QToolButton>
#include <gtest/gtest.h>

#include <functional>

class FixtureRouteApercu : public ::testing::Test {
protected:
    void SetUp() override {
        {
            // (the start-up's warnings about the test machine's regional settings)
            TInterceptionMessages boites;
            DemarrerProgrammeOmbrisel({QCoreApplication::applicationFilePath()});
        }
        {
            TJetStore c = test::creerBaseFamille(QStringLiteral("C_COMMUN"),
                                                 dossier.fichier(QStringLiteral("communs/C_COMMUN.MDB")));
            c.executer(
                QStringLiteral("INSERT INTO DOSSIER (CAB_CODE, DOS_CODE, DOS_RS, DOS_DAT_SORTIE, ADR_CODE) "
                               "VALUES (\"A\", \"0042\", \"DUPONT\", 0, \"\")"));
            TJetStore y = test::creerBaseFamille(QStringLiteral("YAV_CLIENT"),
                                                 dossier.fichier(QStringLiteral("YAV.MDB")));
            y.executer(QStringLiteral("INSERT INTO ADRESSE (ADR_ID, ADR_CODE) VALUES (1, \"0042\")"));
            y.executer(QStringLiteral("INSERT INTO DOC_ARBO_ADR (ADR_ID, DAA_ID) VALUES (1, 100)"));
            TJetStore d = test::creerBaseFamille(
                QStringLiteral("D_COMPTA"), dossier.fichier(QStringLiteral("compta/A0042/D_COMPTA.MDB")));
            d.executer(QStringLiteral("INSERT INTO RELEVE_BQ (DAA_ID) VALUES (555)"));
        }
        bases = test::OuvrirFenetreSurBases(dossier.chemin());
        fenetre = bases.fenetre.get();
    }
    void TearDown() override {
        bases = {};
        ArreterProgrammeOmbrisel();
        test::OublierProgramme();
    }

    // The windows of the road, as Visite is called with them.
    enum class TEtape { Attente, Rapport, Apercu, ChoixImpression, MotDePasse, Fin };

    // Shows the main window and runs the road: "Traitement"; in the report "Imprimer..."; in the
    // preview its print button once the report is loaded; in the print-choice dialog a PDF to
    // Pdf; in the password box "secret"; then the preview and the report are closed. Visite is
    // called with each window once it is up, before the road goes on. Returns the last step
    // reached (Fin when the road went through; a window left waiting fails the test).
    TEtape ParcourirRoute(const QString& Pdf, const std::function<void(TEtape, QWidget*)>& Visite) {
        TEtape etape = TEtape::Attente;
        bool apercuFerme = false;
        QTimer pilote;
        pilote.setInterval(50);
        QObject::connect(&pilote, &QTimer::timeout, [&] {
            QWidget* modale = QApplication::activeModalWidget();
            if (etape == TEtape::Attente && qobject_cast<TFormAttente*>(modale)) {
                Visite(etape, modale);
                etape = TEtape::Rapport;
            } else if (etape <= TEtape::Rapport && qobject_cast<TFormIntErreurs*>(modale)) {
                etape = TEtape::Rapport;
                Visite(etape, modale);
                etape = TEtape::Apercu;
                QTimer::singleShot(0, static_cast<TFormIntErreurs*>(modale)->BitBtnImprimer,
                                   &QPushButton::click);
            } else if (auto* apercu = qobject_cast<TFormPrevisuGen*>(modale);
                       etape == TEtape::Apercu && apercu && apercu->ToolButtonImprimer->isEnabled()) {
                Visite(etape, apercu);
                etape = TEtape::ChoixImpression;
                QTimer::singleShot(0, apercu->ToolButtonImprimer, &QToolButton::click);
            } else if (auto* choix = qobject_cast<TFormChoixImpression*>(modale);
                       etape == TEtape::ChoixImpression && choix) {
                Visite(etape, choix);
                etape = TEtape::MotDePasse;
                choix->findChild<QCheckBox*>(QStringLiteral("CheckBoxPdf"))->click();
                choix->findChild<QLineEdit*>(QStringLiteral("EditCheminNomPDF"))->setText(Pdf);
                QTimer::singleShot(0, choix->findChild<QPushButton*>(QStringLiteral("XPBitBtnGenerer")),
                                   &QPushButton::click);
            } else if (auto* boite = qobject_cast<QInputDialog*>(modale);
                       etape == TEtape::MotDePasse && boite) {
                EXPECT_EQ(boite->windowTitle(), QStringLiteral("Mot de passe du fichier PDF"));
                Visite(etape, boite);
                etape = TEtape::Fin;
                boite->setTextValue(QStringLiteral("secret"));
                QTimer::singleShot(0, boite, &QDialog::accept);
            } else if (auto* apercu = qobject_cast<TFormPrevisuGen*>(modale);
                       etape == TEtape::Fin && apercu && !apercuFerme) {
                apercuFerme = true;
                QTimer::singleShot(0, apercu->ToolButtonFermer, &QToolButton::click);
            } else if (auto* rapport = qobject_cast<TFormIntErreurs*>(modale);
                       etape == TEtape::Fin && apercuFerme && rapport) {
                QTimer::singleShot(0, rapport, &QDialog::reject);
            }
        });
        pilote.start();
        test::GardeFouFenetres gardeFou(240);
        fenetre->show();
        fenetre->BitBtnTraitement->click();
        pilote.stop();
        EXPECT_FALSE(gardeFou.Declenche()) << "a window waited for an answer at step " << int(etape);
        return etape;
    }

    test::DossierTemporaire dossier;
    test::TFenetreSurBases bases;
    TFormOmbrisel* fenetre = nullptr; // the main window of bases
};
