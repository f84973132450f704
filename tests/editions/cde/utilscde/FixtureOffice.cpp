/*
 * Gives each test its own error log and lets it replace soffice through environment variables.
 * SetUp opens the log and keeps PATH, the two soffice methods change it, and TearDown closes the
 * log and puts the environment back. These variables belong to the whole process, so two such
 * tests cannot run at once in it.
 */
#include "FixtureOffice.h"
#include "foundation/noyau/U_JournalErreurs.h"
#include "platform/CodePages.h"
#include <QtCore/QFile>

void FixtureOffice::SetUp() {
    ASSERT_TRUE(InitialiserFichierErreurs(dossier.chemin(), QStringLiteral("office.rpt"), true));
    pathPrecedent = qgetenv("PATH");
}

void FixtureOffice::TearDown() {
    FermerFichierErreurs();
    qputenv("PATH", pathPrecedent);
    qunsetenv("FAUX_SOFFICE_MODE");
    qunsetenv("FAUX_SOFFICE_PDF");
    qunsetenv("FAUX_SOFFICE_ARGS");
}

QString FixtureOffice::log() const {
    // The log holds ANSI bytes; converting them lets tests compare accented messages.
    return AnsiVersUnicode(test::lireFichier(NomFichierErreurs()));
}

void FixtureOffice::installerFauxSoffice(const QByteArray& mode) {
    const QString script = outils.ecrire(QStringLiteral("bin/soffice"), R"(#!/bin/sh
: > "$FAUX_SOFFICE_ARGS"
for a in "$@"; do printf '%s\n' "$a" >> "$FAUX_SOFFICE_ARGS"; done
while [ $# -gt 1 ]; do
  [ "$1" = "--outdir" ] && sortie="$2"
  shift
done
source="$1"
nom=$(basename "$source"); nom="${nom%.*}"
case "$FAUX_SOFFICE_MODE" in
  ok) cp "$FAUX_SOFFICE_PDF" "$sortie/$nom.pdf" ;;
  vide) echo "Error: source file could not be loaded" ;;
  code) exit 1 ;;
  bloque) sleep 30 ;;
esac
)");
    QFile::setPermissions(script, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    // Built from the saved PATH and not the current one, so repeated calls in a test do not pile
    // up folders.
    qputenv("PATH", QFile::encodeName(outils.chemin()) + "/bin:" + pathPrecedent);
    qputenv("FAUX_SOFFICE_MODE", mode);
    qputenv("FAUX_SOFFICE_ARGS", QFile::encodeName(outils.fichier(QStringLiteral("arguments.txt"))));
}

void FixtureOffice::sansSoffice() {
    // Nothing creates this folder, so a search of PATH finds no program.
    qputenv("PATH", QFile::encodeName(outils.fichier(QStringLiteral("vide"))));
}

QString FixtureOffice::argumentsFauxSoffice() const {
    return QString::fromLocal8Bit(test::lireFichier(outils.fichier(QStringLiteral("arguments.txt"))));
}
