// tools/generer_cabinet run as a user runs it (the test program knows its path as GENERER_CABINET),
// with the environment of the test: the server of the OMBRISEL_MYSQL_* variables, the
// configuration folder of XDG_CONFIG_HOME.
#pragma once
#include <QtCore/QProcess>
#include <QtCore/QString>
#include <QtCore/QStringList>

namespace test {

struct TExecutionOutil {
    int statut = -1; // the exit status; -1 when the tool did not end by itself
    QString erreurs; // what it wrote to its error output
};

inline TExecutionOutil GenererAvecOutil(const QStringList& arguments) {
    QProcess p;
    p.start(QStringLiteral(GENERER_CABINET), arguments);
    p.waitForFinished(-1);
    return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1,
            QString::fromUtf8(p.readAllStandardError())};
}

} // namespace test
