/*
 * Maps an errno value to a fixed French text through one switch and leaves the numbers without a
 * case to the C library; it takes the number as a parameter, so the caller should save errno
 * before another call changes it.
 */
#include "platform/ErreurSysteme.h"
#include <cerrno>
#include <cstring>

QString TexteErreurSysteme(int Erreur) {
    switch (Erreur) {
    case ENOENT:
        return QStringLiteral("fichier ou répertoire introuvable");
    case EACCES:
    case EPERM:
        return QStringLiteral("accès refusé");
    case EROFS:
        return QStringLiteral("système de fichiers en lecture seule");
    case ENOTDIR:
        return QStringLiteral("un élément du chemin n'est pas un répertoire");
    case EISDIR:
        return QStringLiteral("c'est un répertoire");
    case ENOSPC:
        return QStringLiteral("plus de place sur le disque");
    case EDQUOT:
        return QStringLiteral("quota de disque dépassé");
    case EFBIG:
        return QStringLiteral("fichier trop gros (taille maximale des fichiers atteinte)");
    case EIO:
        return QStringLiteral("erreur d'entrée-sortie du disque");
    case EEXIST:
        return QStringLiteral("le fichier existe déjà");
    case ENAMETOOLONG:
        return QStringLiteral("nom de fichier trop long");
    case ELOOP:
        return QStringLiteral("trop de liens symboliques dans le chemin");
    case EMFILE:
    case ENFILE:
        return QStringLiteral("trop de fichiers ouverts");
    case EBUSY:
    case ETXTBSY:
        return QStringLiteral("fichier occupé");
    default:
        // strerror may return a buffer that a later call reuses, so its text is decoded into a
        // QString at once.
        return QString::fromLocal8Bit(std::strerror(Erreur));
    }
}
