#include "platform/Plateforme.h"
#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QStandardPaths>
#include <QtCore/QThread>
#include <atomic>
#include <sys/stat.h>
#include <unistd.h>

namespace {
std::atomic<bool> g_finDemandee{false};
}

void Abort() {
    throw EAbort();
}

void TerminerApplication() {
    DemanderFinApplication();
    Abort();
}

void DemanderFinApplication() {
    g_finDemandee = true;
    // Only a running event loop is asked to quit: Qt's quit request made before any loop runs
    // would make every later modal window return at once; start-up code reads the flag instead.
    if (QCoreApplication::instance() && QThread::currentThread()->loopLevel() > 0)
        QCoreApplication::exit(0);
}

bool FinApplicationDemandee() {
    return g_finDemandee;
}

void AnnulerFinApplication() {
    g_finDemandee = false;
}

QString NomProgramme() {
    QString chemin = QCoreApplication::instance() ? QCoreApplication::applicationFilePath() : QString();
    if (chemin.isEmpty()) {
        char buf[4096];
        const ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
        if (n > 0)
            chemin = QString::fromLocal8Bit(buf, n);
    }
    return QFileInfo(chemin).completeBaseName().toLower();
}

namespace {

// True when the folder exists, belongs to the user, is not a symbolic link and is 0700.
bool dossierPrive(const QByteArray& chemin) {
    struct stat st {};
    if (lstat(chemin.constData(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != geteuid())
        return false;
    if ((st.st_mode & 0777) != 0700)
        return chmod(chemin.constData(), 0700) == 0;
    return true;
}

QString creerDossierPrive() {
    QString base = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (base.isEmpty() || !QFileInfo(base).isDir())
        base = QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation);
    if (base.isEmpty())
        base = QDir::homePath() + QStringLiteral("/.cache");
    QDir().mkpath(base);
    const QString chemin = base + QStringLiteral("/ombrisel");
    const QByteArray c = QFile::encodeName(chemin);
    if (mkdir(c.constData(), 0700) != 0 && errno != EEXIST)
        return QString();
    return dossierPrive(c) ? chemin : QString();
}

} // namespace

QString RepertoireTemporairePrive() {
    static const QString chemin = creerDossierPrive();
    if (!chemin.isEmpty() && !QFileInfo::exists(chemin)) // removed since: create it again
        return creerDossierPrive();
    return chemin;
}

void AdopterRepertoireExecutionPrive() {
    const QString actuel = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (!actuel.isEmpty() && QFileInfo(actuel).isDir())
        return;
    // Chosen before the variable changes: the folder stays the one under the cache folder (made
    // again there if it goes, since the variable then names no folder).
    const QString prive = RepertoireTemporairePrive();
    if (!prive.isEmpty())
        qputenv("XDG_RUNTIME_DIR", QFile::encodeName(prive));
}
