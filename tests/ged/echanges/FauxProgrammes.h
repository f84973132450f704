// Stand-ins of the product line's mail program and sealing client, written by the tests as shell
// scripts under the programs' own file names in a temporary folder. Each records its working
// folder (first line) and its arguments (NUL-separated) in the file named by FAUX_SORTIE.
// - the mail program writes "ETAT=<FAUX_ETAT>" into the first request file of the folder of its
//   "-DEMANDE=" or "/DEMANDE=" argument when FAUX_ETAT is set;
// - the sealing client copies the "MdpDoc.ini" beside its "-CHEMIN_REP=" file to FAUX_SORTIE.mdp
//   and its mode to FAUX_SORTIE.mode, then ends with the code FAUX_CODE.
#pragma once
#include "tests/support/Dossiers.h"
#include <QtCore/QByteArray>
#include <QtCore/QFile>
#include <QtCore/QString>
#include <QtCore/QStringList>

namespace test {

inline void ecrireScript(const QString& chemin, const QByteArray& corps) {
    QFile f(chemin);
    if (f.open(QIODevice::WriteOnly)) {
        f.write(
            "#!/bin/sh\n{ pwd -P; for a in \"$@\"; do printf '%s\\0' \"$a\"; done; } > \"$FAUX_SORTIE\"\n" +
            corps);
        f.close();
    }
    QFile::setPermissions(chemin, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
}

inline void installerFauxMessagerie(const QString& chemin) {
    ecrireScript(chemin,
                 "for a in \"$@\"; do case \"$a\" in -DEMANDE=*|/DEMANDE=*) d=\"${a#*=}\";; esac; done\n"
                 "if [ -n \"$FAUX_ETAT\" ]; then printf 'ETAT=%s\\r\\n' \"$FAUX_ETAT\" >> "
                 "\"${d%/*}/Demande.ini\"; fi\n"
                 "exit 0\n");
}

inline void installerFauxClientSignature(const QString& chemin) {
    ecrireScript(chemin, "for a in \"$@\"; do case \"$a\" in -CHEMIN_REP=*) f=\"${a#*=}\";; esac; done\n"
                         "cp \"${f%/*}/MdpDoc.ini\" \"$FAUX_SORTIE.mdp\"; stat -c %a \"${f%/*}/MdpDoc.ini\" "
                         "> \"$FAUX_SORTIE.mode\"\n"
                         "exit \"${FAUX_CODE:-0}\"\n");
}

// Working folder, then the arguments, as the stand-in recorded them; empty when it did not run.
inline QStringList vuParFaux(const QString& sortie) {
    const QByteArray b = lireFichier(sortie);
    if (b.isEmpty())
        return {};
    const qsizetype nl = b.indexOf('\n');
    QStringList r{QString::fromLocal8Bit(b.left(nl))};
    const QByteArray reste = b.mid(nl + 1);
    if (!reste.isEmpty())
        for (const QByteArray& a : reste.chopped(1).split('\0'))
            r << QString::fromLocal8Bit(a);
    return r;
}

} // namespace test
