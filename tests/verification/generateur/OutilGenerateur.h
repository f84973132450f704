// tools/generer_cabinet run as a user runs it (the test program knows its path as GENERER_CABINET),
// with the environment of the test: the server of the OMBRISEL_MYSQL_* variables, the
// configuration folder of XDG_CONFIG_HOME; or with variables added or taken out, and with a change
// of the process made just before it executes (a limit of the system's).
#pragma once
#include <QtCore/QProcess>
#include <QtCore/QProcessEnvironment>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <functional>
#include <utility>
#include <vector>

namespace test {

struct TExecutionOutil {
    int statut = -1; // the exit status; -1 when the tool did not end by itself
    QString erreurs; // what it wrote to its error output
    QString sortie;  // what it wrote to its standard output
};

// `variables`: (name, value) set for the tool, a null value taking the variable out.
inline TExecutionOutil GenererAvecOutil(const QStringList& arguments,
                                        const std::vector<std::pair<QString, QString>>& variables = {},
                                        const std::function<void()>& avantExecution = {}) {
    QProcess p;
    QProcessEnvironment environnement = QProcessEnvironment::systemEnvironment();
    for (const auto& [nom, valeur] : variables) {
        if (valeur.isNull())
            environnement.remove(nom);
        else
            environnement.insert(nom, valeur);
    }
    p.setProcessEnvironment(environnement);
    if (avantExecution)
        p.setChildProcessModifier(avantExecution);
    p.start(QStringLiteral(GENERER_CABINET), arguments);
    p.waitForFinished(-1);
    return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1,
            QString::fromUtf8(p.readAllStandardError()), QString::fromUtf8(p.readAllStandardOutput())};
}

} // namespace test
