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
// The run's hold on the log for its life (g_verrou): a shared OFD lock on the file, through a
// descriptor of its own. Another run of the program that holds it keeps a start from emptying it.
int g_fdVerrou = -1;
// Another run shared the log since this one opened it: from then on each line says which run
// wrote it (g_verrou).
bool g_partage = false;
QString g_cabinet; // the run's firm, as its shared lines name it (g_verrou)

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

// A lock of the whole file through the descriptor, not waited for; false when another holder
// conflicts.
bool verrouiller(int fd, short type) {
    struct flock f {};
    f.l_type = type;
    f.l_whence = SEEK_SET;
    return ::fcntl(fd, F_OFD_SETLK, &f) == 0;
}

// Whether another run holds the log (a lock that an exclusive one of this run would meet).
bool autreExecution() {
    if (g_fdVerrou < 0)
        return false;
    struct flock f {};
    f.l_type = F_WRLCK;
    f.l_whence = SEEK_SET;
    return ::fcntl(g_fdVerrou, F_OFD_GETLK, &f) == 0 && f.l_type != F_UNLCK;
}

void lacherVerrou() {
    if (g_fdVerrou >= 0)
        ::close(g_fdVerrou);
    g_fdVerrou = -1;
    g_partage = false;
}

// Takes the run's hold on the log file (made when missing, never emptied here): true when no other
// run held it, the hold being exclusive then, shared otherwise. Under the lock.
bool prendreVerrou(const QString& chemin, bool& seul) {
    lacherVerrou();
    seul = true;
    const int fd =
        ::open(QFile::encodeName(chemin).constData(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0)
        return false;
    g_fdVerrou = fd;
    if (verrouiller(fd, F_WRLCK))
        return true;
    // Another run holds it: this one shares it, once that run's own start (which holds it alone
    // for the moment it empties it) is over; bounded, and shared all the same when it runs out.
    seul = false;
    // (a stop asked by a signal ends the wait: the run then only says why it stops)
    for (int i = 0; i < 100 && !verrouiller(fd, F_RDLCK) && Patienter(50); ++i) {
    }
    return true;
}

// The mark a line of a shared log carries: which run wrote it. Under the lock.
QString marqueExecution() {
    const QString processus = QStringLiteral("processus %1").arg(::getpid());
    return g_cabinet.isEmpty() ? QStringLiteral("[%1] ").arg(processus)
                               : QStringLiteral("[cabinet %1, %2] ").arg(g_cabinet, processus);
}

// Writes one dated line; the file is created (and emptied) when `creer`. Under the lock.
bool ecrireLigne(const QString& chemin, const QString& texte, bool creer) {
    const int fd = ouvrirDescripteur(chemin, creer ? (O_CREAT | O_TRUNC) : O_APPEND);
    if (fd < 0)
        return false;
    const bool ok = ecrireTout(fd, UnicodeVersAnsi(ligneDatee(texte)));
    return ::close(fd) == 0 && ok;
}

QString causeErreur(int erreur) {
    return QString::fromLocal8Bit(std::strerror(erreur));
}

// The log cannot be written: said once on standard error, where its lines go from then on (an
// unattended run has no other place to say why it failed). Under the lock.
void signalerPanne(const QString& chemin, const QString& texte, const QString& cause) {
    const QString message =
        QStringLiteral(
            "Ecriture dans le fichier de log impossible (\"%1\"/\"%2\"/\"%3\"/\"%4\") ! Les lignes "
            "du journal suivent sur la sortie d'erreur.")
            .arg(NomUtilisateurWindows(),
                 chemin.isEmpty() ? QStringLiteral("aucun répertoire temporaire privé") : chemin,
                 texte.left(200), cause);
    std::fprintf(stderr, "%s\n", message.toLocal8Bit().constData());
    g_fichier.clear();
    g_panne = true;
    lacherVerrou();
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
        lacherVerrou();
        QString entete =
            QStringLiteral("Rapport d'erreurs (%1/%2)").arg(NomOrdinateur(), NomUtilisateurWindows());
        if (dossier.isEmpty()) {
            // No private folder: each place refused says why (never a bare system error).
            const QStringList refus = RefusRepertoiresPrives();
            signalerPanne(g_fichier, entete,
                          refus.isEmpty() ? QStringLiteral("aucun répertoire indiqué")
                                          : refus.join(QStringLiteral(" ; ")));
            return false;
        }
        // Emptied at the start only when no other run of the program holds it (two scheduled jobs of
        // one user at the same minute): otherwise this run adds its lines to the other's, each one
        // saying which run wrote it.
        bool seul = true;
        bool ok = prendreVerrou(g_fichier, seul);
        if (ok && !seul) {
            g_partage = true;
            entete = marqueExecution() + entete;
        }
        ok = ok && ecrireLigne(g_fichier, entete, seul);
        // This run's hold from now on: shared, so that a later run sees it and adds to the log.
        if (ok && seul)
            verrouiller(g_fdVerrou, F_RDLCK);
        if (!ok)
            signalerPanne(g_fichier, entete, causeErreur(errno));
        return !g_fichier.isEmpty();
    }
    if (g_fichier.isEmpty() && !g_panne)
        return false;
    // One entry, one dated line: every line break of the text becomes one blank (a CR LF pair as
    // a bare CR or LF), so that no line of the file is left without its date. The session's
    // identifiers and passwords a web address carries in its query are never written.
    QString ligne = sansOctetsIndefinis(TexteBorne(MasquerSecretsAdresse(texte), LongueurMaxLigneJournal));
    ligne.replace(QStringLiteral("\r\n"), QStringLiteral(" ")).replace(u'\r', u' ').replace(u'\n', u' ');
    if (g_panne) {
        ecrireSurSortieErreur(ligne);
        return false;
    }
    bool ok = true;
    if (!QFile::exists(g_fichier)) {
        // Made again (without emptying what another run may have just written there), and held
        // again: the hold of the run stayed on the file removed.
        const int fd = ouvrirDescripteur(g_fichier, O_CREAT | O_EXCL);
        if (fd >= 0) {
            ok = ecrireTout(fd, UnicodeVersAnsi(ligneDatee(kRecreation)));
            ok = ::close(fd) == 0 && ok;
        } else {
            ok = errno == EEXIST;
        }
        const bool partage = g_partage;
        bool seul = true;
        if (ok && prendreVerrou(g_fichier, seul)) {
            if (seul)
                verrouiller(g_fdVerrou, F_RDLCK);
            g_partage = partage || !seul;
        }
    }
    if (!g_partage && autreExecution())
        g_partage = true;
    if (g_partage)
        ligne = marqueExecution() + ligne;
    ok = ok && ecrireLigne(g_fichier, ligne, false);
    if (!ok) {
        signalerPanne(g_fichier, texte, causeErreur(errno));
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
    // (Qt's complaint of the runtime folder too: the program says itself which folder it refused)
    const bool plateforme = EstCategoriePlateformeQt(Categorie) ||
                            Texte.contains(QLatin1String("plugin does not support")) ||
                            EstPlainteRepertoireExecutionQt(Texte);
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
    lacherVerrou();
    g_cabinet.clear();
}

void DefinirCabinetJournal(const QString& Cabinet) {
    std::lock_guard<std::mutex> garde(g_verrou);
    g_cabinet = Cabinet.trimmed().left(20);
}

bool JournalPartage() {
    std::lock_guard<std::mutex> garde(g_verrou);
    return g_partage;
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
