// Temporary folders for tests: created empty, removed with the object.
#pragma once
#include <QtCore/QString>
#include <QtCore/QTemporaryDir>

namespace test {

class DossierTemporaire {
public:
    DossierTemporaire();
    QString chemin() const { return dir_.path(); }
    // Path of a file inside the folder ("a/b.txt" gives <folder>/a/b.txt); folders are created.
    QString fichier(const QString& relatif) const;
    // Writes bytes to a file of the folder and returns its path.
    QString ecrire(const QString& relatif, const QByteArray& contenu) const;

private:
    QTemporaryDir dir_;
};

// Whole content of a file, empty when it cannot be read.
QByteArray lireFichier(const QString& chemin);

// Runs SQLite text straight on a Jet store file, for what the store's own dialect refuses (a
// trigger standing for another workstation or a failing disk): the error, empty on success.
QString erreurSQLite(const QString& base, const char* sql);

} // namespace test
