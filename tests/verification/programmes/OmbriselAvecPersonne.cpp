// The program as a person at the screen runs it, for the tests of what a person's answers do: the
// road of verification/main.cpp, the person's answers to the message boxes given by a handler,
// driven by the environment (which a start again of the program inherits):
// - OMBRISEL_PERSONNE: folder receiving, for each run, "<pid>.arguments" (the arguments the
//   program sees, one a line) as it starts, "<pid>.boites" (the boxes' texts, each ended by a NUL)
//   and "<pid>.fin" (its exit status) as it ends;
// - OMBRISEL_PERSONNE_SOURCE, OMBRISEL_PERSONNE_CIBLE: the person's manipulations before answering
//   "Réessayer" to the failure of a local base: the source file copied over the target; when the
//   target already is the source, there is nothing to repair and the person answers "Annuler";
// - OMBRISEL_PERSONNE_SIGNAL_RELANCE: when set, the program sends itself SIGTERM as it starts itself
//   again, before the new process is made (as a stop sent to the run's group then reaches it alone).
// Other boxes get the answer of a box nobody reads; once the main window stands idle, the person
// closes it.
#include "environment/gestion/U_UtilsGestion.h"
#include "foundation/noyau/U_ArgumentsProgramme.h"
#include "foundation/noyau/U_Test.h"
#include "platform/Plateforme.h"
#include "verification/U_ProgrammeOmbrisel.h"

#include <QtCore/QByteArray>
#include <QtCore/QFile>
#include <QtCore/QTimer>
#include <QtWidgets/QApplication>
#include <QtWidgets/QWidget>
#include <csignal>
#include <unistd.h>

namespace {

void ecrire(const QString& nom, const QByteArray& contenu) {
    QFile f(qEnvironmentVariable("OMBRISEL_PERSONNE") + QStringLiteral("/%1.%2").arg(::getpid()).arg(nom));
    if (f.open(QIODevice::WriteOnly | QIODevice::Append))
        f.write(contenu);
}

QByteArray lire(const QString& chemin) {
    QFile f(chemin);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

int repondre(const QString& texte, TMsgDlgType, TMsgDlgButtons boutons) {
    ecrire(QStringLiteral("boites"), texte.toUtf8() + '\0');
    if (!texte.startsWith(QStringLiteral("Erreur de connexion aux bases de données locales")))
        return ReponseSansPersonne(boutons);
    const QString source = qEnvironmentVariable("OMBRISEL_PERSONNE_SOURCE");
    const QString cible = qEnvironmentVariable("OMBRISEL_PERSONNE_CIBLE");
    const QByteArray saine = lire(source);
    if (saine.isEmpty() || lire(cible) == saine)
        return mrCancel;
    QFile::remove(cible);
    QFile::copy(source, cible);
    return mrRetry;
}

// The stop held by the program as it starts itself again (taken by another thread, or waiting).
void signalerAuNouveauDemarrage(TMomentArret moment, const QString&) {
    if (moment != TMomentArret::NouveauDemarrage)
        return;
    ::kill(::getpid(), SIGTERM);
    for (int n = 0; n < 5000 && SignalArretRecuOuEnAttente() == 0; ++n)
        ::usleep(1000);
}

} // namespace

int main(int argc, char** argv) {
    TArretParSignal arret(DelaiFinApresSignal, FinForceeOmbrisel,
                          QStringLiteral("le démarrage du programme"));
    arret.GarderJusquALaSortie();
    PrendreArgumentsProgramme(argc, argv);
    ecrire(QStringLiteral("arguments"), ArgumentsProgramme(argc, argv).mid(1).join(u'\n').toLocal8Bit());
    if (const int refus = PreparerPlateformeOmbrisel(argc, argv); refus != 0)
        return refus;
    QApplication app(argc, argv);
    DefinirGestionnaireMessages(repondre);
    if (!qEnvironmentVariableIsEmpty("OMBRISEL_PERSONNE_SIGNAL_RELANCE"))
        DefinirCrochetArretPourTests(signalerAuNouveauDemarrage);
    QTimer fermer;
    QObject::connect(&fermer, &QTimer::timeout, [] {
        if (FenetrePrincipale && FenetrePrincipale->isVisible() && !QApplication::activeModalWidget())
            FenetrePrincipale->close();
    });
    fermer.start(200);
    const int statut = ExecuterProgrammeOmbrisel(ArgumentsProgramme(argc, argv).mid(1));
    ecrire(QStringLiteral("fin"), QByteArray::number(statut));
    return statut;
}
