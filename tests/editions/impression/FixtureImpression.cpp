/*
 * Gives print tests three ways to look at what was printed. A PDF is described through the qpdf
 * program, whose JSON is turned into plain fields. A print device can be replaced by one that logs
 * its calls and paints each page into a reduced image. A private CUPS server runs in a temporary
 * folder, with a backend that writes each job to a file the tests then wait for. The server object
 * changes CUPS_SERVER for the whole process, so only one should live at a time.
 */
#include "FixtureImpression.h"

#include <QtCore/QDir>
#include <QtCore/QElapsedTimer>
#include <QtCore/QFile>
#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>
#include <QtCore/QProcess>
#include <QtCore/QStandardPaths>
#include <QtCore/QTemporaryDir>
#include <QtCore/QThread>
#include <QtGui/QPainter>
#include <arpa/inet.h>
#include <cmath>
#include <csignal>
#include <cups/cups.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {
// Runs qpdf to its end, for at most 30 seconds, and returns its standard output. A crash is
// reported as -1, a value outside qpdf's own exit codes.
QByteArray Qpdf(const QStringList& arguments, int* code = nullptr) {
    QProcess p;
    p.start(QStringLiteral("qpdf"), arguments);
    p.waitForFinished(30000);
    if (code)
        *code = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    return p.readAllStandardOutput();
}

// qpdf's JSON marks a text string with a "u:" prefix, so "u:abc" becomes "abc"; a string without
// the prefix is returned as it is.
QString Texte(const QJsonValue& v) {
    QString t = v.toString();
    return t.startsWith(QLatin1String("u:")) ? t.mid(2) : t;
}
} // namespace

bool QpdfDisponible() {
    return !QStandardPaths::findExecutable(QStringLiteral("qpdf")).isEmpty();
}

// Returns qpdf's own exit code: 0 for no problem, 2 for errors, 3 for warnings only. An empty
// password adds no option.
int VerifierPDF(const QString& fichier, const QString& motDePasse) {
    QStringList arguments{QStringLiteral("--check")};
    if (!motDePasse.isEmpty())
        arguments << QStringLiteral("--password=") + motDePasse;
    int code = -1;
    Qpdf(arguments << fichier, &code);
    return code;
}

// Fills the result from two qpdf runs. lu becomes true only at the very end, so a file that can't
// be read returns with the other fields still at their defaults.
TPdfLu LirePDF(const QString& fichier, const QString& motDePasse) {
    TPdfLu r;
    int code = -1;
    const QStringList acces =
        motDePasse.isEmpty() ? QStringList{} : QStringList{QStringLiteral("--password=") + motDePasse};
    // The stream contents are left out of the JSON; their dictionaries are enough for the /Filter
    // search below.
    const QByteArray json =
        Qpdf(acces + QStringList{QStringLiteral("--json"), QStringLiteral("--json-key=pages"),
                                 QStringLiteral("--json-key=outlines"), QStringLiteral("--json-key=qpdf"),
                                 QStringLiteral("--json-stream-data=none"),
                                 QStringLiteral("--decode-level=none"), fichier},
             &code);
    // 3: read with warnings.
    if (code != 0 && code != 3)
        return r;
    const QJsonObject racine = QJsonDocument::fromJson(json).object();
    // The "qpdf" entry is a two-element array: a header, then the map of the file's objects, keyed
    // like "obj:3 0 R", plus "trailer".
    const QJsonObject objets = racine.value(QLatin1String("qpdf")).toArray().at(1).toObject();
    // Resolves a reference such as "3 0 R". Plain objects keep their dictionary under "value",
    // streams under "stream" then "dict". An unknown reference gives an empty object, so chained
    // lookups end in empty values.
    auto objet = [&](const QString& ref) {
        const QJsonObject o = objets.value(QStringLiteral("obj:") + ref).toObject();
        return o.contains(QLatin1String("value"))
                   ? o.value(QLatin1String("value")).toObject()
                   : o.value(QLatin1String("stream")).toObject().value(QLatin1String("dict")).toObject();
    };
    for (const QJsonValue& p : racine.value(QLatin1String("pages")).toArray()) {
        const QJsonArray boite = objet(p.toObject().value(QLatin1String("object")).toString())
                                     .value(QLatin1String("/MediaBox"))
                                     .toArray();
        // The box holds two corners in points, 72 to the inch, and its origin need not be 0, hence
        // the subtractions. Sizes are converted to 96 per inch and rounded: 595 x 842 points give
        // 793 x 1123.
        const double l = boite.at(2).toDouble() - boite.at(0).toDouble();
        const double h = boite.at(3).toDouble() - boite.at(1).toDouble();
        r.pages << QSize(int(std::lround(l * 96 / 72)), int(std::lround(h * 96 / 72)));
    }
    // Only top-level outline entries are read, not their children. Titles and page numbers are
    // appended together, so the same index in both lists means the same entry; pages count from 1,
    // and an entry without a page number gives 0.
    for (const QJsonValue& e : racine.value(QLatin1String("outlines")).toArray()) {
        r.sommaire << e.toObject().value(QLatin1String("title")).toString();
        r.pagesSommaire << e.toObject().value(QLatin1String("destpageposfrom1")).toInt();
    }
    const QJsonObject trailer =
        objets.value(QLatin1String("trailer")).toObject().value(QLatin1String("value")).toObject();
    // /Info and /Root are references, so both go through objet. The producer is a text string and
    // loses its prefix; the page mode is a PDF name and keeps its leading slash, as in
    // "/UseOutlines".
    r.producteur =
        Texte(objet(trailer.value(QLatin1String("/Info")).toString()).value(QLatin1String("/Producer")));
    r.modePage =
        objet(trailer.value(QLatin1String("/Root")).toString()).value(QLatin1String("/PageMode")).toString();
    for (auto it = objets.begin(); it != objets.end(); ++it) {
        const QJsonValue filtre = it.value()
                                      .toObject()
                                      .value(QLatin1String("stream"))
                                      .toObject()
                                      .value(QLatin1String("dict"))
                                      .toObject()
                                      .value(QLatin1String("/Filter"));
        // /Filter is either a single name or an array of names. Objects that aren't streams yield
        // an undefined value that matches neither form, and one compressed stream is enough to set
        // the flag.
        if (filtre.toString() == QLatin1String("/FlateDecode") ||
            filtre.toArray().contains(QJsonValue(QStringLiteral("/FlateDecode"))))
            r.fluxFlate = true;
    }
    r.chiffrement =
        QString::fromUtf8(Qpdf(acces + QStringList{QStringLiteral("--show-encryption"), fichier}));
    r.lu = true;
    return r;
}

// =============================================================================================

TPeripheriqueEnregistreur::TPeripheriqueEnregistreur(std::shared_ptr<QStringList> journal,
                                                     TGeometrieImpression geometrie)
    : journal_(std::move(journal)), geometrie_(geometrie) {}

// Defined here because destroying the painter held by canevas_ needs the complete QPainter type.
TPeripheriqueEnregistreur::~TPeripheriqueEnregistreur() = default;

void TPeripheriqueEnregistreur::nouvellePage() {
    // The painter must end before its image is replaced: Qt doesn't allow a paint device to go
    // away while it is being painted on.
    canevas_.reset();
    const TGeometrieImpression g = Geometrie(orientation_);
    image_ = QImage(g.LargeurImprimable / 10, g.HauteurImprimable / 10, QImage::Format_RGB32);
    image_.fill(Qt::white);
    canevas_ = std::make_unique<QPainter>(&image_);
    // The image is a tenth of the printable area, and this scale lets callers draw in full device
    // coordinates: x = 2400 on a 4800-wide page lands at 240 of 480.
    canevas_->scale(0.1, 0.1);
    ++pages_;
}

void TPeripheriqueEnregistreur::BeginDoc(TOrientationImpression Orientation, const QString& Titre) {
    // Stored before nouvellePage, which sizes the image from it.
    orientation_ = Orientation;
    // Both values are replaced in one arg call, so a "%1" inside the title stays as it is.
    journal_->append(QStringLiteral("BeginDoc %1 %2")
                         .arg(Orientation == TOrientationImpression::poLandscape ? QStringLiteral("Paysage")
                                                                                 : QStringLiteral("Portrait"),
                              Titre));
    enCours_ = true;
    abandonne_ = false;
    // Reset before the first page is opened, so that page counts as 1. It isn't logged as NewPage:
    // a three-page document logs BeginDoc, NewPage, NewPage, EndDoc.
    pages_ = 0;
    nouvellePage();
}

void TPeripheriqueEnregistreur::NewPage() {
    journal_->append(QStringLiteral("NewPage"));
    nouvellePage();
}

void TPeripheriqueEnregistreur::EndDoc() {
    journal_->append(QStringLiteral("EndDoc"));
    // Ends the painting but keeps image_, which still holds the last page, and the page count.
    canevas_.reset();
    enCours_ = false;
}

void TPeripheriqueEnregistreur::Abort() {
    journal_->append(QStringLiteral("Abort"));
    canevas_.reset();
    enCours_ = false;
    abandonne_ = true;
}

// Null outside a document. The painter belongs to the device, and the pointer is valid only until
// the next NewPage, EndDoc, Abort or BeginDoc.
QPainter* TPeripheriqueEnregistreur::Canvas() {
    return enCours_ ? canevas_.get() : nullptr;
}

// The stored geometry is the portrait one. Landscape swaps every horizontal value with its
// vertical counterpart, resolution included, on a copy: 600 by 300 pixels per inch becomes 300 by
// 600.
TGeometrieImpression TPeripheriqueEnregistreur::Geometrie(TOrientationImpression Orientation) const {
    if (Orientation == TOrientationImpression::poPortrait)
        return geometrie_;
    TGeometrieImpression g = geometrie_;
    std::swap(g.LargeurPhysique, g.HauteurPhysique);
    std::swap(g.DecalageX, g.DecalageY);
    std::swap(g.PixelsParPouceX, g.PixelsParPouceY);
    std::swap(g.LargeurImprimable, g.HauteurImprimable);
    return g;
}

// =============================================================================================

namespace {
// Port and address are stored in network byte order, as the socket calls require.
sockaddr_in Boucle(int port) {
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(quint16(port));
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    return a;
}

// A port of the loopback interface that nobody listens on now.
int PortLibre() {
    const int s = ::socket(AF_INET, SOCK_STREAM, 0);
    // Binding to port 0 makes the system choose a free port, which getsockname then reads back.
    // The socket is closed before returning so that the server can take that port; 0 means
    // failure.
    sockaddr_in a = Boucle(0);
    socklen_t taille = sizeof a;
    int port = 0;
    if (::bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0 &&
        ::getsockname(s, reinterpret_cast<sockaddr*>(&a), &taille) == 0)
        port = ntohs(a.sin_port);
    ::close(s);
    return port;
}

// True as soon as a TCP connection is accepted; no request is sent.
bool Repond(int port) {
    const int s = ::socket(AF_INET, SOCK_STREAM, 0);
    const sockaddr_in a = Boucle(port);
    const bool ok = ::connect(s, reinterpret_cast<const sockaddr*>(&a), sizeof a) == 0;
    ::close(s);
    return ok;
}
} // namespace

// Prepares the folder, writes the configuration, starts the server and waits for it. Failures to
// find, start or reach cupsd don't throw: they leave a message in erreur_.
ServeurCups::ServeurCups() {
    const QString cupsd = QFile::exists(QStringLiteral("/usr/sbin/cupsd"))
                              ? QStringLiteral("/usr/sbin/cupsd")
                              : QStandardPaths::findExecutable(QStringLiteral("cupsd"));
    if (cupsd.isEmpty()) {
        erreur_ = QStringLiteral("cupsd absent");
        return;
    }
    QTemporaryDir temporaire;
    // The local object would otherwise delete the folder when the constructor returns; the
    // destructor removes it instead.
    temporaire.setAutoRemove(false);
    dossier_ = temporaire.path();
    // The server's own user goes through the folder to the spool and the backend.
    QFile::setPermissions(dossier_, QFileDevice::Permissions(0x7755));
    const QDir d(dossier_);
    // mkpath also creates the parents, such as "bin", which the links and files written below
    // need.
    for (const char* sous : {"spool/tmp", "cache", "etat/certs", "ppd", "bin/backend", "sortie"})
        d.mkpath(QString::fromLatin1(sous));
    // The system's filters and helper programs (cups-exec starts every backend).
    QFile::link(QStringLiteral("/usr/lib/cups/filter"), dossier_ + QStringLiteral("/bin/filter"));
    QFile::link(QStringLiteral("/usr/lib/cups/daemon"), dossier_ + QStringLiteral("/bin/daemon"));
    // The jobs arrive through a backend run as the server's user: its folder is open to it.
    QFile::setPermissions(dossier_ + QStringLiteral("/sortie"), QFileDevice::Permissions(0x7777));
    sortie_ = dossier_ + QStringLiteral("/sortie");
    // Chosen before the configuration is written, because the Listen line, CUPS_SERVER and the
    // readiness test must all use the same port.
    const int port = PortLibre();
    auto ecrire = [&](const QString& nom, const QString& texte) {
        QFile f(dossier_ + QLatin1Char('/') + nom);
        if (f.open(QIODevice::WriteOnly))
            f.write(texte.toUtf8());
    };
    // The backend writes each job under a temporary name, then renames it: a file that exists
    // is complete; the copies asked of the queue go beside it.
    ecrire(QStringLiteral("bin/backend/sortie"),
           QStringLiteral(
               "#!/bin/sh\nif [ $# -eq 0 ]; then echo 'direct sortie \"Unknown\" \"Sortie\"'; exit 0; fi\n"
               "f=\"${DEVICE_URI#sortie:}/travail-$1.prn\"\nif [ -n \"$6\" ]; then cat \"$6\" > \"$f.part\"; "
               "else cat > \"$f.part\"; fi\n"
               "echo \"$4\" > \"${DEVICE_URI#sortie:}/travail-$1.copies\"\nmv \"$f.part\" \"$f\"\n"));
    // A file created by QFile has no execute permission, without which the script can't be started
    // as a backend.
    QFile::setPermissions(dossier_ + QStringLiteral("/bin/backend/sortie"),
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    ecrire(QStringLiteral("cupsd.conf"),
           QStringLiteral(
               "Listen 127.0.0.1:%1\nLogLevel warn\nWebInterface No\nBrowsing No\nDefaultAuthType None\n"
               "<Location />\nOrder allow,deny\nAllow all\n</Location>\n")
               .arg(port));
    // cupsd started by root runs its backends as an unprivileged user.
    const QString utilisateur = ::getuid() == 0 ? QStringLiteral("User lp\nGroup lp\n") : QString();
    // Every path lies under the temporary folder, keeping this server's state apart from the
    // system's and letting one removal clear it all.
    ecrire(
        QStringLiteral("cups-files.conf"),
        QStringLiteral(
            "ServerRoot %1\nServerBin %1/bin\nRequestRoot %1/spool\nTempDir %1/spool/tmp\nCacheDir %1/cache\n"
            "StateDir %1/etat\nAccessLog %1/access_log\nErrorLog %1/error_log\nPageLog %1/page_log\nPrintcap "
            "%1/printcap\n%2")
            .arg(dossier_, utilisateur));
    // CUPS picks the backend by the URI's scheme, so "sortie" must match the script's file name.
    // The script strips that prefix to find its output folder.
    ecrire(QStringLiteral("printers.conf"),
           QStringLiteral(
               "<DefaultPrinter ombrisel>\nInfo Ombrisel\nLocation Tests\nDeviceURI sortie:%1\nState Idle\n"
               "Accepting Yes\nShared No\n</DefaultPrinter>\n")
               .arg(sortie_));
    qint64 pid = 0;
    // -f: stays in the foreground of its own process, so the pid is the server's.
    if (!QProcess::startDetached(cupsd,
                                 {QStringLiteral("-f"), QStringLiteral("-c"),
                                  dossier_ + QStringLiteral("/cupsd.conf"), QStringLiteral("-s"),
                                  dossier_ + QStringLiteral("/cups-files.conf")},
                                 dossier_, &pid)) {
        erreur_ = QStringLiteral("cupsd refusé");
        return;
    }
    // Kept before the wait below, so the destructor stops the server even when it never answers.
    pid_ = pid;
    qputenv("CUPS_SERVER", QStringLiteral("127.0.0.1:%1").arg(port).toUtf8());
    // The CUPS library keeps the server of its first call: it reads CUPS_SERVER again.
    cupsSetServer(nullptr);
    // Ready when its port answers.
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < 10000) {
        if (Repond(port))
            return;
        QThread::msleep(100);
    }
    erreur_ = QStringLiteral("cupsd ne répond pas");
}

// Stops the server before deleting the folder it writes to, then points the CUPS library back at
// its default server.
ServeurCups::~ServeurCups() {
    if (pid_ > 0) {
        ::kill(pid_t(pid_), SIGTERM);
        // Signal 0 only tests whether the process exists; the wait lasts at most 50 times 100 ms,
        // or 5 seconds.
        for (int i = 0; i < 50 && ::kill(pid_t(pid_), 0) == 0; ++i)
            QThread::msleep(100);
    }
    qunsetenv("CUPS_SERVER");
    cupsSetServer(nullptr);
    // When cupsd was not found the path is empty, and QDir takes an empty path as the current
    // directory, which would then be deleted.
    if (!dossier_.isEmpty())
        QDir(dossier_).removeRecursively();
}

// Looks for the job's file every 100 ms for up to delai milliseconds. The backend's final rename
// makes a file that opens complete. An empty result means the time ran out or the job had no data;
// a delay of 0 never looks.
QByteArray ServeurCups::attendreSortie(int travail, int delai) const {
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < delai) {
        QFile f(sortie_ + QStringLiteral("/travail-%1.prn").arg(travail));
        if (f.open(QIODevice::ReadOnly))
            return f.readAll();
        QThread::msleep(100);
    }
    return {};
}

// The backend writes this number before renaming the job's file, so call it after attendreSortie
// has returned data. A missing file gives 0.
int ServeurCups::copies(int travail) const {
    QFile f(sortie_ + QStringLiteral("/travail-%1.copies").arg(travail));
    return f.open(QIODevice::ReadOnly) ? f.readAll().trimmed().toInt() : 0;
}

// The server's error log as it stands now, useful to explain a failed test; empty if it can't be
// opened.
QByteArray ServeurCups::journal() const {
    QFile f(dossier_ + QStringLiteral("/error_log"));
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}
