// A variable of the process environment given a value, or removed, while the object lives, then
// put back as it was: its former value, or removed again when it was not set.
//
//   test::VariableEnvironnement config("XDG_CONFIG_HOME", QFile::encodeName(dossier.chemin()));
//   test::VariableEnvironnement sansRegistre("OMBRISEL_REGISTRE", std::nullopt);
#pragma once
#include <QtCore/QByteArray>
#include <QtCore/QtGlobal>

#include <optional>

namespace test {

class VariableEnvironnement {
public:
    VariableEnvironnement(const char* nom, const std::optional<QByteArray>& valeur)
        : nom_(nom), definie_(qEnvironmentVariableIsSet(nom)), avant_(qgetenv(nom)) {
        if (valeur)
            qputenv(nom_, *valeur);
        else
            qunsetenv(nom_);
    }
    ~VariableEnvironnement() {
        if (definie_)
            qputenv(nom_, avant_);
        else
            qunsetenv(nom_);
    }
    VariableEnvironnement(const VariableEnvironnement&) = delete;
    VariableEnvironnement& operator=(const VariableEnvironnement&) = delete;

private:
    const char* nom_;
    bool definie_;
    QByteArray avant_;
};

} // namespace test
