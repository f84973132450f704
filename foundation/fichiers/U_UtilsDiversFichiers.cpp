/*
 * Answers questions about files and folders and does simple work on them: existence, deletion,
 * line reading, listing, version numbers, access tests and expansion of environment references.
 * Paths are passed through CheminUnix before they reach Qt's file classes. The two text readers
 * share one helper that decodes the content and cuts it into lines, so the line count and the
 * returned text agree. The version numbers come from the application's version string, and the
 * data and program folders are obtained by expanding a variable reference. No state is kept
 * between calls.
 */
#include "foundation/fichiers/U_UtilsDiversFichiers.h"
#include "platform/Chemins.h"
#include "platform/CodePages.h"
#include "platform/Verrous.h"
#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QProcessEnvironment>
#include <QtCore/QStandardPaths>
#include <QtCore/QStringDecoder>
#include <QtCore/QTemporaryFile>

bool RepertoireExiste(const QString& Repertoire, bool AccepterRelatif) {
    if (Repertoire.isEmpty() || ContientMasque(Repertoire))
        return false;
    if (!AccepterRelatif) {
        if (Repertoire.startsWith(u'.'))
            return false;
        // "\dossier" is refused, while "\\serveur\partage" goes on to the disk test because its
        // second character is also "\". The size test keeps Repertoire[1] inside the string. These
        // checks need the raw text, before CheminUnix changes the separators.
        if (Repertoire.size() > 1 && Repertoire[0] == u'\\' && Repertoire[1] != u'\\')
            return false;
    }
    return QFileInfo(CheminUnix(Repertoire)).isDir();
}

QString RepertoireParent(const QString& Chemin) {
    const QString c = CheminUnix(Chemin);
    qsizetype i = c.lastIndexOf(u'/');
    // A final separator is skipped: for "a/b/" i is 3, the search resumes at 2 and finds 1, which
    // gives "a". For an empty path i and size - 1 are both -1, and the second condition keeps that
    // case out.
    if (i == c.size() - 1 && i >= 0)
        i = c.lastIndexOf(u'/', i - 1);
    return i < 0 ? QString() : c.left(i);
}

void SupprimerRepertoire(const QString& Repertoire, bool AvecRepertoire) {
    // The root test precedes all access to the disk, so a refused path loses no file.
    if (EstRacineSysteme(Repertoire))
        throw ESupprimerRepertoire(
            QStringLiteral("Chemin de suppression du répertoire \"%1\" incorrect ! ").arg(Repertoire));
    const QString dossier = CheminUnix(Repertoire);
    const QDir d(dossier);
    for (const QFileInfo& fi : d.entryInfoList(QDir::Files | QDir::NoDotAndDotDot)) {
        // Permissions are read through a link, so a link to a read-only file would fail the write
        // test. It is removed all the same, because only the link goes and not its target.
        if ((fi.permissions() & QFileDevice::WriteOwner) || fi.isSymLink()) // read-only files stay
            QFile::remove(fi.filePath());
    }
    if (AvecRepertoire)
        QDir().rmdir(dossier);
}

qint64 TailleFichier(const QString& Fichier) {
    QFile f(CheminUnix(Fichier));
    // The file is opened rather than merely queried, so that a missing or unreadable one raises
    // instead of passing for a file of 0 bytes.
    if (!f.open(QIODevice::ReadOnly))
        throw EInOutError(
            QStringLiteral("Impossible d'ouvrir le fichier \"%1\" : %2").arg(Fichier, f.errorString()));
    return f.size();
}

namespace {

QStringList lignesFichier(const QString& fichier) {
    QFile f(CheminUnix(fichier));
    if (!f.open(QIODevice::ReadOnly))
        return {};
    const QByteArray octets = f.readAll();
    QString texte;
    if (auto codage = QStringConverter::encodingForData(octets)) {
        QStringDecoder decodeur(*codage); // drops the byte-order mark
        texte = decodeur(octets);
    } else {
        texte = AnsiVersUnicode(octets);
    }
    // Pairs must be replaced before lone CRs, otherwise each CR LF would count as two line breaks.
    // "a\r\nb\r" becomes "a\nb\n".
    texte.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    texte.replace(u'\r', u'\n');
    QStringList lignes = texte.split(u'\n');
    // Splitting "a\nb\n" gives "a", "b" and an empty piece, which is dropped to leave 2 lines. An
    // empty file splits into one empty piece and so ends with 0 lines. Only one piece is dropped,
    // so a blank line before the final break still counts.
    if (!lignes.isEmpty() && lignes.last().isEmpty())
        lignes.removeLast();
    return lignes;
}

} // namespace

int NbLignesFichier(const QString& Fichier) {
    return static_cast<int>(lignesFichier(Fichier).size());
}

QString LireFichierTexte(const QString& Fichier) {
    return lignesFichier(Fichier).join(QStringLiteral("\r\n"));
}

void ListerFichiers(const QString& Repertoire, const QString& Masque, QStringList& Liste) {
    const QString dossier = CheminUnix(Repertoire);
    for (const QString& nom : EntreesSelonMasque(dossier, Masque, false))
        Liste << JoindreChemin(dossier, nom);
}

int NbFichiers(const QString& Repertoire, const QString& Masque) {
    return static_cast<int>(EntreesSelonMasque(CheminUnix(Repertoire), Masque, false).size());
}

namespace {

QString cheminProgramme() {
    // applicationFilePath needs an application object; before one exists, the link that Linux
    // keeps to the running executable is resolved instead.
    return QCoreApplication::instance() ? QCoreApplication::applicationFilePath()
                                        : QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath();
}

bool estLeProgramme(const QString& fichier) {
    if (fichier.isEmpty())
        return true;
    const QString c = QFileInfo(CheminUnix(fichier)).canonicalFilePath();
    // Canonical paths make a link to the program count as the program. The path is empty for a
    // missing file, and the first test stops two empty results from comparing equal.
    return !c.isEmpty() && c == QFileInfo(cheminProgramme()).canonicalFilePath();
}

} // namespace

void LireVersionFichier(int& Majeure, int& Mineure, int& Edition, int& Construction, QDateTime& DateFichier,
                        const QString& Fichier) {
    // The numbers are cleared first, so the early return below leaves zeros and not the caller's
    // old values.
    Majeure = Mineure = Edition = Construction = 0;
    const QString chemin = Fichier.isEmpty() ? cheminProgramme() : CheminUnix(Fichier);
    const QFileInfo fi(chemin);
    DateFichier = fi.exists() ? fi.lastModified() : QDateTime();
    if (!estLeProgramme(Fichier))
        return;
    // "2.5.1-beta" is cut to "2.5.1" and gives 2, 5, 1 and 0: absent parts keep the zero set
    // above, parts after the fourth are ignored, and a part that is not a number becomes 0.
    const QStringList n = QCoreApplication::applicationVersion().section(u'-', 0, 0).split(u'.');
    int* cibles[] = {&Majeure, &Mineure, &Edition, &Construction};
    for (qsizetype i = 0; i < n.size() && i < 4; ++i)
        *cibles[i] = n[i].toInt();
}

void VersionFichier(const QString& Fichier, int& Majeure, int& Mineure, int& Edition, int& Construction) {
    QDateTime date;
    LireVersionFichier(Majeure, Mineure, Edition, Construction, date, Fichier);
}

bool EstVersionPreliminaire() {
    return QCoreApplication::applicationVersion().contains(u'-');
}

QString SupprimerCaracteresInterdits(const QString& Nom) {
    QString r = Nom;
    // Only the pair is removed; a CR or LF standing alone stays in the name.
    r.remove(QStringLiteral("\r\n"));
    r.removeIf([](QChar c) { return QStringView(u":<>|\"/\\?*").contains(c); });
    return r;
}

bool EstFichierAccessible(const QString& Fichier, bool Ecriture) {
    const QString nom = CheminUnix(Fichier.trimmed());
    const qsizetype i = nom.lastIndexOf(u'/');
    // The folder keeps its final "/", so that "/f" gives "/" and the name can simply be appended.
    const QString dossier = i < 0 ? QString() : nom.left(i + 1);
    const QString chemin = dossier + SupprimerCaracteresInterdits(nom.mid(i + 1));
    // A bare file name is tested as ".", which RepertoireExiste refuses when relative paths are
    // not accepted, so the answer is false.
    if (!RepertoireExiste(dossier.isEmpty() ? QStringLiteral(".") : dossier, false))
        return false;
    if (QFileInfo::exists(chemin)) {
        QFile f(chemin);
        // ReadWrite does not truncate, so testing an existing file for writing leaves its content
        // intact.
        if (!f.open(Ecriture ? QIODevice::ReadWrite : QIODevice::ReadOnly))
            return false;
        f.close();
        return !FichierEnUtilisation(chemin);
    }
    // Qt replaces the XXXXXX with characters that make the name unique, so the test does not
    // overwrite a file already there.
    QTemporaryFile essai(dossier + QStringLiteral("_ZUV_TEST_XXXXXX.tmp"));
    return essai.open(); // removed with the object
}

namespace {

// Linux values of the Windows folder variables, used when the environment has none.
QString valeurParDefaut(const QString& nom) {
    const QString n = nom.toUpper();
    if (n == QStringLiteral("APPDATA") || n == QStringLiteral("LOCALAPPDATA"))
        return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    if (n == QStringLiteral("USERPROFILE"))
        return QDir::homePath();
    if (n == QStringLiteral("PROGRAMFILES"))
        return QStringLiteral("/opt");
    if (n == QStringLiteral("TEMP") || n == QStringLiteral("TMP"))
        return QDir::tempPath();
    return QString();
}

bool valeurEnvironnement(const QProcessEnvironment& env, const QString& nom, QString& valeur) {
    // An exact name wins over one that differs by case, since Linux may hold both. A variable that
    // is defined but empty still counts as found, and its reference expands to nothing.
    if (env.contains(nom)) {
        valeur = env.value(nom);
        return true;
    }
    for (const QString& cle : env.keys())
        if (cle.compare(nom, Qt::CaseInsensitive) == 0) {
            valeur = env.value(cle);
            return true;
        }
    valeur = valeurParDefaut(nom);
    return !valeur.isEmpty();
}

} // namespace

QString DevelopperVariables(const QString& Texte) {
    const QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    QString r;
    qsizetype i = 0;
    // With TEMP set to "/tmp", "50% de %TEMP%" is read thus: the first pair encloses " de ", which
    // is no variable, so "50%" is copied and the scan resumes at 3. The next pair encloses TEMP,
    // and the result is "50% de /tmp". The scan stays on Texte, so a "%" inside an inserted value
    // is not expanded again.
    while (i < Texte.size()) {
        const qsizetype debut = Texte.indexOf(u'%', i);
        const qsizetype fin = debut < 0 ? -1 : Texte.indexOf(u'%', debut + 1);
        if (fin < 0) {
            r += QStringView(Texte).mid(i);
            break;
        }
        r += QStringView(Texte).mid(i, debut - i);
        QString valeur;
        const QString nom = Texte.mid(debut + 1, fin - debut - 1);
        if (!nom.isEmpty() && valeurEnvironnement(env, nom, valeur)) {
            r += valeur;
            i = fin + 1;
        } else {
            r += u'%'; // not a variable: the second "%" may open the next one
            i = debut + 1;
        }
    }
    // The length is measured before trimming, and the fallback returns Texte untrimmed.
    if (r.size() > 1024)
        return Texte;
    return r.trimmed();
}

QString RepertoireAppData() {
    return DevelopperVariables(QStringLiteral("%appdata%"));
}

QString RepertoireProgramFiles() {
    return DevelopperVariables(QStringLiteral("%ProgramFiles%"));
}

QString RepertoireBureau() {
    const QString bureau = QStandardPaths::writableLocation(QStandardPaths::DesktopLocation);
    return QFileInfo(bureau).isDir() ? bureau : QString();
}
