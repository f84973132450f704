// The program's windows on a display without a window manager (Xvfb alone, as a minimal desktop
// or a remote session gives it), read back as a user's screenshot tool reads the screen.
#include "tests/support/CaptureEcran.h"
#include "tests/verification/support/RouteApercu.h"

#include <QtCore/QFile>
#include <QtCore/QMap>
#include <gtest/gtest.h>

namespace {

class Ecran : public FixtureRouteApercu {};

} // namespace

// The run's report comes once its wait window has gone; from the report, the preview of its
// printout, the preview's print-choice dialog and the PDF password box each show painted on the
// screen (the dialogs over the preview read solid black while the report window lay under them),
// and the PDF is written with its password.
TEST_F(Ecran, DuRapportAuxDialoguesDeLApercu) {
    const QString pdf = dossier.fichier(QStringLiteral("sortie/rapport.pdf"));
    QMap<TEtape, int> couleurs;
    bool attenteDerriereLeRapport = false;
    QString erreur;
    const TEtape fin = ParcourirRoute(pdf, [&](TEtape Etape, QWidget* Fenetre) {
        if (Etape == TEtape::Attente)
            return;
        if (Etape == TEtape::Rapport)
            for (QWidget* w : QApplication::topLevelWidgets())
                if (qobject_cast<TFormAttente*>(w) && w->isVisible())
                    attenteDerriereLeRapport = true;
        couleurs[Etape] = test::CouleursPeintes(Fenetre->frameGeometry(), &erreur);
    });
    ASSERT_EQ(fin, TEtape::Fin);
    ASSERT_TRUE(erreur.isEmpty()) << erreur.toStdString();
    EXPECT_FALSE(attenteDerriereLeRapport) << "the wait window was still up behind the report";
    EXPECT_GT(couleurs.value(TEtape::Rapport), 1) << "the report window showed one colour";
    EXPECT_GT(couleurs.value(TEtape::Apercu), 1) << "the preview showed one colour";
    EXPECT_GT(couleurs.value(TEtape::ChoixImpression), 1) << "the print-choice dialog showed one colour";
    EXPECT_GT(couleurs.value(TEtape::MotDePasse), 1) << "the password box showed one colour";
    QFile fichier(pdf);
    ASSERT_TRUE(fichier.open(QIODevice::ReadOnly));
    const QByteArray contenu = fichier.readAll();
    EXPECT_TRUE(contenu.startsWith("%PDF"));
    EXPECT_TRUE(contenu.contains("/Encrypt"));
}
