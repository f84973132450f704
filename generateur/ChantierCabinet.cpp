/*
 * Builds a folder under a temporary name beside its target and moves it into place with a single
 * rename. The constructor finds the target, makes the missing parents, clears abandoned building
 * folders and locks a new one; Publier then sets the permissions and renames. The destructor
 * undoes everything unless Publier succeeded, so the caller has to publish before the object goes
 * out of scope.
 */
#include "generateur/ChantierCabinet.h"

#include "platform/Exception.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QRegularExpression>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace generateur {

namespace {

QString texteErreur(int erreur) {
    return QString::fromLocal8Bit(std::strerror(erreur));
}

// The permissions a folder made now gets (0777 less the process's mask), read without changing the
// mask, which other threads share.
unsigned modeNouveauDossier() {
    // The kernel prints the mask in octal: "0022" gives 0777 & ~0022 = 0755, which is also the
    // value used when the line can't be read.
    QFile etat(QStringLiteral("/proc/self/status"));
    if (etat.open(QIODevice::ReadOnly)) {
        static const QRegularExpression ligne(QStringLiteral("^Umask:\\s*([0-7]+)$"),
                                              QRegularExpression::MultilineOption);
        const QRegularExpressionMatch m = ligne.match(QString::fromLatin1(etat.readAll()));
        bool ok = false;
        const unsigned masque = m.hasMatch() ? m.captured(1).toUInt(&ok, 8) : 0;
        if (ok)
            return 0777 & ~masque;
    }
    return 0755;
}

} // namespace

TChantierCabinet::TChantierCabinet(const QString& racine) {
    const QFileInfo donnee(racine);
    // rename doesn't follow a link in last position, so a link to an existing folder is resolved
    // first; a dangling link keeps its own path.
    cible_ = donnee.isSymLink() && donnee.exists() ? donnee.canonicalFilePath() : donnee.absoluteFilePath();
    const QFileInfo cible(cible_);
    const QString parent = cible.absolutePath();
    struct stat st {};
    modeCible_ = ::stat(QFile::encodeName(cible_).constData(), &st) == 0 ? unsigned(st.st_mode & 07777)
                                                                         : modeNouveauDossier();

    // Has to run before mkpath. With /a present and the firm at /a/b/c/firm, the walk visits
    // /a/b/c then /a/b, and /a/b stays as the topmost folder to remove.
    for (QString p = parent; !QFileInfo::exists(p) && p != QFileInfo(p).absolutePath();
         p = QFileInfo(p).absolutePath())
        premierParent_ = p;
    if (!QDir().mkpath(parent)) {
        // The message is taken before retirerParents, whose rmdir calls may change errno. The
        // cleanup is explicit because a constructor that throws gets no destructor call.
        const QString cause = texteErreur(errno);
        retirerParents();
        throw Exception(QStringLiteral("Impossible de créer le répertoire \"%1\" : %2").arg(parent, cause));
    }

    // What generations of this firm that were killed left: their folder is no longer locked.
    const QString prefixe = u'.' + cible.fileName() + QStringLiteral(".en-cours-");
    static const QRegularExpression suffixe(QStringLiteral("^[A-Za-z0-9]{6}$"));
    for (const QString& nom :
         QDir(parent).entryList({prefixe + u'*'}, QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot))
        if (suffixe.match(nom.mid(prefixe.size())).hasMatch()) {
            const QString reste = parent + u'/' + nom;
            const int fd =
                ::open(QFile::encodeName(reste).constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
            if (fd < 0)
                continue;
            // The lock is tried without waiting. EWOULDBLOCK means a live holder; after another
            // error the folder is left alone. errno is read before close can change it.
            if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
                const bool occupe = errno == EWOULDBLOCK;
                ::close(fd);
                if (!occupe)
                    continue;
                retirerParents();
                throw Exception(QStringLiteral("Une autre génération du cabinet \"%1\" est en cours (dans "
                                               "\"%2\") : attendez sa fin !")
                                    .arg(racine, reste));
            }
            // Removed while the lock is still held, so no other generation can take the folder
            // halfway.
            QDir(reste).removeRecursively();
            ::close(fd);
        }

    // mkdtemp writes the chosen name over the X's in this buffer, which then holds the real path.
    QByteArray modele = QFile::encodeName(parent + u'/' + prefixe + QStringLiteral("XXXXXX"));
    if (!::mkdtemp(modele.data())) {
        const QString cause = texteErreur(errno);
        retirerParents();
        throw Exception(
            QStringLiteral("Impossible de créer le répertoire de construction du cabinet dans \"%1\" : %2")
                .arg(parent, cause));
    }
    chemin_ = QFile::decodeName(modele);
    // O_CLOEXEC keeps started programs from inheriting the descriptor, and the lock with it.
    verrou_ = ::open(modele.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (verrou_ >= 0)
        ::flock(verrou_, LOCK_EX);
}

TChantierCabinet::~TChantierCabinet() {
    if (!publie_) {
        // The building folder goes first: while it exists, its parent isn't empty and can't be
        // removed.
        QDir(chemin_).removeRecursively();
        retirerParents();
    }
    if (verrou_ >= 0)
        ::close(verrou_);
}

void TChantierCabinet::Publier() {
    const QByteArray chemin = QFile::encodeName(chemin_), cible = QFile::encodeName(cible_);
    // mkdtemp makes the folder with mode 0700, so the final permissions are set before the rename
    // makes it visible under the firm's name.
    if (::chmod(chemin.constData(), mode_t(modeCible_)) != 0 ||
        ::rename(chemin.constData(), cible.constData()) != 0) {
        const int erreur = errno;
        if (erreur == ENOTEMPTY || erreur == EEXIST)
            throw Exception(
                QStringLiteral("Le répertoire \"%1\" n'est plus vide : le cabinet n'y a pas été mis !")
                    .arg(cible_));
        throw Exception(QStringLiteral("Impossible de mettre le cabinet dans \"%1\" : %2")
                            .arg(cible_, texteErreur(erreur)));
    }
    publie_ = true;
}

void TChantierCabinet::retirerParents() {
    if (premierParent_.isEmpty())
        return;
    // The folders this made, from the firm's parent up to the first one, while they are empty.
    for (QString p = QFileInfo(cible_).absolutePath();; p = QFileInfo(p).absolutePath()) {
        // rmdir refuses a folder that isn't empty, which ends the climb without touching other
        // content.
        if (::rmdir(QFile::encodeName(p).constData()) != 0 || p == premierParent_)
            break;
    }
}

} // namespace generateur
