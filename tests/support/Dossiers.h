// Temporary folders for tests: created empty, removed with the object.
#pragma once
#include <QtCore/QByteArray>
#include <QtCore/QString>
#include <QtCore/QTemporaryDir>

struct sqlite3;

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

// Damages the first page of a table of a Jet store file as a failing disk does: the base still
// opens and lists the table, reading its rows fails ("database disk image is malformed") and the
// engine's integrity check names the page. The page's number; 0 when the table was not found.
int endommagerTable(const QString& base, const QString& table);

// Holds a Jet store base as another process does while it compacts or upgrades it: its ".ldb"
// companion locked exclusively, until the object goes.
class BaseTenueAilleurs {
public:
    explicit BaseTenueAilleurs(const QString& base);
    ~BaseTenueAilleurs();
    BaseTenueAilleurs(const BaseTenueAilleurs&) = delete;
    BaseTenueAilleurs& operator=(const BaseTenueAilleurs&) = delete;
    bool tenue() const { return fd_ >= 0; }

private:
    QByteArray ldb_;
    int fd_ = -1;
};

// Holds a Jet store base as another workstation does in the middle of its write: an exclusive
// transaction open on its file, until relacher() or the object goes. A reader meets the store's
// wait for a busy base.
class BaseEnEcritureAilleurs {
public:
    explicit BaseEnEcritureAilleurs(const QString& base);
    ~BaseEnEcritureAilleurs();
    BaseEnEcritureAilleurs(const BaseEnEcritureAilleurs&) = delete;
    BaseEnEcritureAilleurs& operator=(const BaseEnEcritureAilleurs&) = delete;
    bool tenue() const { return db_ != nullptr; }
    void relacher();

private:
    ::sqlite3* db_ = nullptr;
};

} // namespace test
