#include "foundation/noyau/U_JournalErreurs.h"
#include "foundation/noyau/U_LigneCommande.h"
#include "foundation/noyau/U_UtilsDivers.h"
#include "platform/CodePages.h"
#include "platform/Formats.h"
#include "platform/Plateforme.h"
#include <QtCore/QDateTime>
#include <QtCore/QFile>
#include <QtCore/QSysInfo>
#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <malloc.h>
#include <mutex>
#include <pwd.h>
#include <unistd.h>

namespace {

std::mutex g_verrou;
QString g_fichier;    // guarded by g_verrou
bool g_panne = false; // the log could not be written: its lines go to standard error (g_verrou)

const QString kRecreation = QStringLiteral("*** Droits insuffisants sur le répertoire (droit de listage) ou "
                                           "fichier de log recréé suite à effacement !");

QString ligneDatee(const QString& texte) {
    const TFormatSettings& f = FormatSettings();
    const QDateTime now = QDateTime::currentDateTime();
    const QDate d = now.date();
    const QTime t = now.time();
    const QString horodatage = QStringLiteral("%1%2%3%4%5 %6%7%8%9%10")
                                   .arg(d.day(), 2, 10, QChar(u'0'))
                                   .arg(f.DateSeparator)
                                   .arg(d.month(), 2, 10, QChar(u'0'))
                                   .arg(f.DateSeparator)
                                   .arg(d.year(), 4, 10, QChar(u'0'))
                                   .arg(t.hour(), 2, 10, QChar(u'0'))
                                   .arg(f.TimeSeparator)
                                   .arg(t.minute(), 2, 10, QChar(u'0'))
                                   .arg(f.TimeSeparator)
                                   .arg(t.second(), 2, 10, QChar(u'0'));
    return horodatage + u' ' + texte + QStringLiteral("\r\n");
}

// Opens the log file without following a symbolic link; -1 on failure (errno set).
int ouvrirDescripteur(const QString& chemin, int drapeaux) {
    return ::open(QFile::encodeName(chemin).constData(), drapeaux | O_WRONLY | O_NOFOLLOW | O_CLOEXEC, 0600);
}

bool ecrireTout(int fd, const QByteArray& octets) {
    const char* p = octets.constData();
    qsizetype reste = octets.size();
    while (reste > 0) {
        const ssize_t n = ::write(fd, p, size_t(reste));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        p += n;
        reste -= n;
    }
    return true;
}

// Writes one dated line; the file is created (and emptied) when `creer`. Under the lock.
bool ecrireLigne(const QString& chemin, const QString& texte, bool creer) {
    const int fd = ouvrirDescripteur(chemin, creer ? (O_CREAT | O_TRUNC) : O_APPEND);
    if (fd < 0)
        return false;
    const bool ok = ecrireTout(fd, UnicodeVersAnsi(ligneDatee(texte)));
    return ::close(fd) == 0 && ok;
}

// The log cannot be written: said once on standard error, where its lines go from then on (an
// unattended run has no other place to say why it failed). Under the lock.
void signalerPanne(const QString& chemin, const QString& texte, int erreur) {
    const QString message =
        QStringLiteral(
            "Ecriture dans le fichier de log impossible (\"%1\"/\"%2\"/\"%3\"/\"%4\") ! Les lignes "
            "du journal suivent sur la sortie d'erreur.")
            .arg(NomUtilisateurWindows(),
                 chemin.isEmpty() ? QStringLiteral("aucun répertoire temporaire privé") : chemin,
                 texte.left(200), QString::fromLocal8Bit(std::strerror(erreur)));
    std::fprintf(stderr, "%s\n", message.toLocal8Bit().constData());
    g_fichier.clear();
    g_panne = true;
}

// A line of the log written on standard error instead (dated, in the terminal's encoding).
void ecrireSurSortieErreur(const QString& texte) {
    QString ligne = ligneDatee(texte);
    ligne.chop(2);
    std::fprintf(stderr, "%s\n", ligne.toLocal8Bit().constData());
}

// The five bytes Windows-1252 leaves undefined reach the text as the C1 controls of the same value;
// written raw they would make the file unreadable as Windows-1252: they are written as \xNN.
QString sansOctetsIndefinis(QString texte) {
    for (const char16_t c : {u'\u0081', u'\u008D', u'\u008F', u'\u0090', u'\u009D'})
        texte.replace(QChar(c), QStringLiteral("\\x") + QString::number(int(c), 16).toUpper());
    return texte;
}

qint64 octetsAlloues() {
    const struct mallinfo2 mi = mallinfo2();
    return qint64(mi.uordblks) + qint64(mi.hblkhd);
}

} // namespace

bool GererFichierErreurs(quint8 mode, const QString& texte, const QString& fichier) {
    std::lock_guard<std::mutex> garde(g_verrou);
    if (mode == 0 || mode == 1) {
        QString dossier = texte;
        dossier.replace(u'\\', u'/');
        if (!dossier.isEmpty() && !dossier.endsWith(u'/'))
            dossier += u'/';
        const QString nom =
            fichier.isEmpty() ? QStringLiteral("erreurs_%1.rpt").arg(NomProgramme()) : fichier;
        g_fichier = dossier.isEmpty() ? QString() : dossier + nom;
        g_panne = false;
        const QString entete =
            QStringLiteral("Rapport d'erreurs (%1/%2)").arg(NomOrdinateur(), NomUtilisateurWindows());
        if (dossier.isEmpty())
            errno = ENOENT;
        if (dossier.isEmpty() || !ecrireLigne(g_fichier, entete, true))
            signalerPanne(g_fichier, entete, errno);
        return !g_fichier.isEmpty();
    }
    if (g_fichier.isEmpty() && !g_panne)
        return false;
    QString ligne = sansOctetsIndefinis(TexteBorne(texte, LongueurMaxLigneJournal));
    ligne.replace(QStringLiteral("\r\n"), QStringLiteral(" "));
    if (g_panne) {
        ecrireSurSortieErreur(ligne);
        return false;
    }
    bool ok = true;
    if (!QFile::exists(g_fichier))
        ok = ecrireLigne(g_fichier, kRecreation, true);
    ok = ok && ecrireLigne(g_fichier, ligne, false);
    if (!ok) {
        signalerPanne(g_fichier, texte, errno);
        ecrireSurSortieErreur(ligne);
    }
    return ok;
}

bool InitialiserFichierErreurs(const QString& dossier, const QString& fichier, bool forcer) {
    return GererFichierErreurs(forcer ? 1 : 0, dossier, fichier);
}

bool EcrireLigneErreur(const QString& texte) {
    return GererFichierErreurs(2, texte, QString());
}

bool EcrireErreur(const QString& texte) {
    return GererFichierErreurs(2, texte, QString());
}

QString TexteBorne(const QString& Texte, int MaxCaracteres, int MaxLignes) {
    qsizetype fin = std::min<qsizetype>(Texte.size(), std::max(MaxCaracteres, 0));
    if (MaxLignes > 0) {
        qsizetype position = -1;
        for (int n = 0; n < MaxLignes; ++n) {
            position = Texte.indexOf(u'\n', position + 1);
            if (position < 0 || position >= fin)
                break;
            if (n == MaxLignes - 1)
                fin = position;
        }
    }
    if (fin >= Texte.size() || QStringView(Texte).mid(fin).trimmed().isEmpty())
        return Texte;
    // a pair of UTF-16 units is never split
    if (fin > 0 && Texte.at(fin - 1).isHighSurrogate())
        --fin;
    QString coupe = Texte.left(fin);
    if (coupe.endsWith(u'\r'))
        coupe.chop(1);
    return coupe + QStringLiteral(" [...] (texte coupé : %1 caractères)").arg(Texte.size());
}

void Tracer(const QString& libelle, const QString& texte) {
    if (!ModeTrace)
        return;
    QString t = MasquerParametresSecrets(texte);
    if (t.size() > 256)
        t = t.left(256) + QStringLiteral("[...]");
    if (!t.isEmpty())
        t = QStringLiteral(" -> ") + t.replace(QStringLiteral("\r\n"), QStringLiteral("<CRLF>"));
    const qint64 octets = qMin<qint64>(octetsAlloues(), INT_MAX);
    EcrireLigneErreur(QStringLiteral("TRACE|(%1)|").arg(octets) + libelle + t);
}

QString FormaterDuree(qint64 ms) {
    return QStringLiteral("%1 s %2 ms").arg(ms / 1000, 2, 10, QChar(u'0')).arg(ms % 1000, 3, 10, QChar(u'0'));
}

bool JournaliserMessageQt(QtMsgType Type, const char* Categorie, const QString& Texte) {
    {
        std::lock_guard<std::mutex> garde(g_verrou);
        if (Type == QtFatalMsg || (g_fichier.isEmpty() && !g_panne))
            return false;
    }
    const bool plateforme =
        EstCategoriePlateformeQt(Categorie) || Texte.contains(QLatin1String("plugin does not support"));
    if (plateforme || Type == QtDebugMsg || Type == QtInfoMsg) {
        Tracer(QStringLiteral("Qt"), Texte);
        return true;
    }
    // a log that cannot be written has sent the line to standard error: dealt with as well
    return EcrireLigneErreur(QStringLiteral("Qt : ") + Texte) || JournalSurSortieErreur();
}

bool EstCategoriePlateformeQt(const char* Categorie) {
    if (!Categorie)
        return false;
    // The display server and its plugins, the keyboard, OpenGL and Vulkan, the accessibility bus,
    // the font configuration.
    static constexpr const char* plateforme[] = {"qt.qpa",           "qt.xkbcommon", "qt.glx",
                                                 "qt.egl",           "qt.opengl",    "qt.vulkan",
                                                 "qt.accessibility", "qt.text.font"};
    for (const char* p : plateforme) {
        const std::size_t n = std::strlen(p);
        if (std::strncmp(Categorie, p, n) == 0 && (Categorie[n] == '\0' || Categorie[n] == '.'))
            return true;
    }
    return false;
}

QString NomFichierErreurs() {
    std::lock_guard<std::mutex> garde(g_verrou);
    return g_fichier;
}

void FermerFichierErreurs() {
    std::lock_guard<std::mutex> garde(g_verrou);
    g_fichier.clear();
    g_panne = false;
}

bool JournalSurSortieErreur() {
    std::lock_guard<std::mutex> garde(g_verrou);
    return g_panne;
}

QString NomOrdinateur() {
    const QString nom = QSysInfo::machineHostName().left(15);
    return nom.trimmed().isEmpty() ? QStringLiteral("?") : nom;
}

QString NomUtilisateurWindows() {
    if (const passwd* pw = getpwuid(geteuid()); pw && pw->pw_name)
        return QString::fromLocal8Bit(pw->pw_name).left(256);
    return qEnvironmentVariable("USER").left(256);
}
