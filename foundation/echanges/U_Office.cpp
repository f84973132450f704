/*
 * Turns office documents into PDF by running LibreOffice as a child process, and draws the first
 * page of a document as a picture. Callers take the provider from a registry, which creates the
 * LibreOffice one on the first request when none is installed. A conversion holds one lock from
 * the preparation of the profile to the delivery of the PDF, and works in a temporary folder. The
 * target is replaced only once the exit code and the produced file have been checked. The registry
 * has a lock of its own, so reading or changing the provider does not wait for a running
 * conversion.
 */
#include "foundation/echanges/U_Office.h"
#include "foundation/echanges/U_UtilsDiversProcessus.h"
#include "platform/Chemins.h"
#include "platform/Plateforme.h"
#include "platform/rendu/Dessin.h"
#include "platform/rendu/DocumentPDF.h"
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QStandardPaths>
#include <QtCore/QTemporaryDir>
#include <QtCore/QUrl>
#include <QtGui/QImage>
#include <mutex>
#include <optional>

namespace {

// Guards g_fournisseur only, for the time of a pointer copy or exchange. Callers convert through
// their own shared_ptr, so a provider replaced in the meantime lives until their call ends.
std::mutex g_mutexFournisseur;
std::shared_ptr<TFournisseurOffice> g_fournisseur;

// One LibreOffice conversion at a time: two instances on one profile would hand their work to
// each other.
std::mutex g_mutexConversion;

// Nothing is cached: each call searches PATH again. A positive Disponible() is therefore no
// promise for a later conversion, which tests the result itself.
QString soffice() {
    return QStandardPaths::findExecutable(QStringLiteral("soffice"));
}

// Settings of the private profile written before its first use: macros never run.
constexpr char kReglagesProfil[] =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
    "<oor:items xmlns:oor=\"http://openoffice.org/2001/registry\" "
    "xmlns:xs=\"http://www.w3.org/2001/XMLSchema\" xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\">\n"
    "<item oor:path=\"/org.openoffice.Office.Common/Security/Scripting\"><prop "
    "oor:name=\"MacroSecurityLevel\" "
    "oor:op=\"fuse\"><value>3</value></prop></item>\n"
    "<item oor:path=\"/org.openoffice.Office.Common/Security/Scripting\"><prop "
    "oor:name=\"DisableMacrosExecution\" "
    "oor:op=\"fuse\"><value>true</value></prop></item>\n"
    "<item oor:path=\"/org.openoffice.Office.Common/Misc\"><prop oor:name=\"FirstRun\" "
    "oor:op=\"fuse\"><value>false</value></prop></item>\n"
    "</oor:items>\n";

// The private profile's folder, its settings written when missing.
QString profilPrive() {
    const QString profil = RepertoireTemporairePrive() + QStringLiteral("/office");
    const QString reglages = profil + QStringLiteral("/user/registrymodifications.xcu");
    // An existing file is left as it is, so a change to kReglagesProfil does not reach a profile
    // that already has its settings. ConvertirEnPdf calls this with g_mutexConversion held, which
    // keeps two threads from writing the file together.
    if (!QFileInfo::exists(reglages)) {
        QDir().mkpath(profil + QStringLiteral("/user"));
        QFile f(reglages);
        // The flush is tested too because write() may only fill the buffer of QFile; a full disk
        // can show up at the flush alone.
        if (!f.open(QIODevice::WriteOnly) || f.write(kReglagesProfil) < 0 || !f.flush())
            throw EOffice(
                QStringLiteral("Impossible de préparer le profil de LibreOffice dans \"%1\" !").arg(profil));
    }
    return profil;
}

// Last line the converter wrote, for the error message.
QString derniereLigne(const QString& journal) {
    QFile f(journal);
    if (!f.open(QIODevice::ReadOnly))
        return QString();
    const QList<QByteArray> lignes = f.read(64 * 1024).split('\n');
    // Goes backwards past blank lines: a log "a\nb\n\n" is split into "a", "b", "", "" and gives
    // "b". The trim also drops a final carriage return, and the cut at 300 characters keeps the
    // message short.
    for (auto it = lignes.crbegin(); it != lignes.crend(); ++it) {
        const QString l = QString::fromLocal8Bit(it->trimmed());
        if (!l.isEmpty())
            return l.left(300);
    }
    return QString();
}

// Puts the file Produit in the place of Cible.
void remplacer(const QString& produit, const QString& cible) {
    // QFile::rename does not overwrite, so an older target has to be removed first.
    if (QFileInfo::exists(cible) && !QFile::remove(cible))
        throw EOffice(QStringLiteral("Impossible de remplacer le fichier \"%1\" !").arg(cible));
    if (!QFile::rename(produit, cible) && !QFile::copy(produit, cible))
        throw EOffice(QStringLiteral("Impossible d'écrire le fichier \"%1\" !").arg(cible));
}

} // namespace

QString MessageOfficeIndisponible(const QString& Fichier) {
    return QStringLiteral("LibreOffice n'est pas installé : la conversion en PDF de \"%1\" est impossible !")
        .arg(Fichier);
}

// =============================================================================================
// LibreOffice

TFournisseurOfficeLibreOffice::TFournisseurOfficeLibreOffice(int DelaiMs) : delaiMs_(DelaiMs) {}

// In milliseconds. A setting of 45 gives 45000; an unset, non-numeric, zero or negative one gives
// 120000.
int TFournisseurOfficeLibreOffice::DelaiParDefaut() {
    bool ok = false;
    const int secondes = qEnvironmentVariableIntValue("OMBRISEL_DELAI_OFFICE", &ok);
    return (ok && secondes > 0 ? secondes : 120) * 1000;
}

bool TFournisseurOfficeLibreOffice::Disponible() {
    return !soffice().isEmpty();
}

// The program and the source are checked before the lock is taken, so these two errors come at
// once even while another conversion runs. Messages carry Source as the caller wrote it, while the
// work is done on its converted path.
void TFournisseurOfficeLibreOffice::ConvertirEnPdf(const QString& Source, const QString& Cible) {
    const QString programme = soffice();
    if (programme.isEmpty())
        throw EOfficeIndisponible(MessageOfficeIndisponible(Source));
    const QFileInfo source(CheminUnix(Source));
    if (!source.isFile())
        throw EOffice(QStringLiteral("Le fichier \"%1\" est introuvable !").arg(Source));

    // Held to the end of the method. Time spent waiting here does not count in delaiMs_, which
    // only starts with the process.
    const std::lock_guard verrou(g_mutexConversion);
    const QString profil = profilPrive();
    // Removed by its destructor on normal return and on exceptions alike, so the log has to be
    // read before the method is left.
    QTemporaryDir travail(RepertoireTemporairePrive() + QStringLiteral("/conversion-XXXXXX"));
    if (!travail.isValid())
        throw EOffice(
            QStringLiteral("Impossible de créer un dossier de travail pour la conversion de \"%1\" !")
                .arg(Source));
    // The log lies beside the "pdf" folder, not in it: that folder receives the converter's output
    // only.
    const QString journal = travail.filePath(QStringLiteral("conversion.log"));
    const QString sortie = travail.filePath(QStringLiteral("pdf"));
    QDir().mkpath(sortie);
    // Every value is one argument: no file name can add an option or a command.
    const QString commande = CiterArgument(programme) +
                             QStringLiteral(" --headless --invisible --nologo --norestore --nolockcheck ") +
                             CiterArgument(QStringLiteral("-env:UserInstallation=") +
                                           QUrl::fromLocalFile(profil).toString(QUrl::FullyEncoded)) +
                             QStringLiteral(" --convert-to pdf --outdir ") + CiterArgument(sortie) + u' ' +
                             CiterArgument(source.absoluteFilePath());
    int code = -1;
    // With Verifier false a program that cannot be found comes back as NonDemarre instead of
    // raising EProgrammeNonTrouve, so callers get an EOffice.
    switch (ExecWinAttendreDelai(commande, delaiMs_, code, false, travail.path(), journal)) {
    case TFinProcessus::NonDemarre:
        throw EOffice(QStringLiteral("Impossible de lancer LibreOffice pour convertir \"%1\" !").arg(Source));
    case TFinProcessus::DelaiDepasse:
        // Rounded up to whole seconds: 1500 ms is shown as 2 s, 120000 ms as 120 s.
        throw EOffice(QStringLiteral("La conversion en PDF de \"%1\" n'a pas abouti en %2 s !")
                          .arg(Source)
                          .arg((delaiMs_ + 999) / 1000));
    case TFinProcessus::Termine:
        break;
    }
    // The converter names its output after the source with only the last suffix replaced:
    // "bilan.v2.xlsx" gives "bilan.v2.pdf". completeBaseName follows that rule, where baseName
    // would stop at "bilan".
    const QString produit = sortie + u'/' + source.completeBaseName() + QStringLiteral(".pdf");
    // Exit code 0 alone is not taken as success: the PDF must also exist and hold at least one
    // byte.
    if (code != 0 || !QFileInfo(produit).isFile() || QFileInfo(produit).size() == 0) {
        QString raison = derniereLigne(journal);
        if (raison.isEmpty())
            raison = QStringLiteral("code de sortie %1").arg(code);
        throw EOffice(QStringLiteral("La conversion en PDF de \"%1\" a échoué : %2").arg(Source, raison));
    }
    remplacer(produit, CheminUnix(Cible));
}

// =============================================================================================
// Registry

std::shared_ptr<TFournisseurOffice> FournisseurOffice() {
    const std::lock_guard verrou(g_mutexFournisseur);
    // Also reached after nullptr was installed: the next request then creates a new default
    // provider.
    if (!g_fournisseur)
        g_fournisseur = std::make_shared<TFournisseurOfficeLibreOffice>();
    return g_fournisseur;
}

std::shared_ptr<TFournisseurOffice>
DefinirFournisseurOffice(std::shared_ptr<TFournisseurOffice> Fournisseur) {
    const std::lock_guard verrou(g_mutexFournisseur);
    // The previous provider is null when none was installed or requested before. Handing that null
    // back later is still right, since it restores the default.
    std::shared_ptr<TFournisseurOffice> precedent = std::move(g_fournisseur);
    g_fournisseur = std::move(Fournisseur);
    return precedent;
}

QImage ImagePremierePage(const QString& Fichier) {
    const QString fichier = CheminUnix(Fichier);
    TDocumentPDF document;
    // Filled only when a conversion is needed. It is declared at function level so that the
    // converted PDF stays on disk until the page has been drawn.
    std::optional<QTemporaryDir> travail;
    // The suffix alone decides, in any letter case; the content is not looked at.
    if (QFileInfo(fichier).suffix().compare(QStringLiteral("pdf"), Qt::CaseInsensitive) == 0) {
        document.Ouvrir(fichier);
    } else {
        travail.emplace(RepertoireTemporairePrive() + QStringLiteral("/image-XXXXXX"));
        if (!travail->isValid())
            throw EOffice(QStringLiteral("Impossible de créer un dossier de travail pour l'image de \"%1\" !")
                              .arg(Fichier));
        const QString pdf = travail->filePath(QStringLiteral("document.pdf"));
        FournisseurOffice()->ConvertirEnPdf(Fichier, pdf);
        document.Ouvrir(pdf);
    }
    return document.ImagePage(0, PixelsParPouceEcran).convertToFormat(QImage::Format_RGB888);
}
