/*
 * Seals a file by running an external client and judging it by its exit code.
 * ClientSignatureInstalle must run first: it stores the client's folder in a shared variable that
 * CertifierDocument reads later. CertifierDocument then writes the password file beside the
 * document, builds the command line with the next session number, waits for the client and removes
 * the password file. Failures leave as exceptions, so a normal return is always true.
 */
#include "ged/U_SignVantor.h"

#include "foundation/echanges/U_UtilsDiversProcessus.h"
#include "foundation/noyau/U_JournalErreurs.h"
#include "foundation/texte/U_Cryptage.h"
#include "ged/U_FichierIni.h"
#include "platform/Chemins.h"
#include "platform/Registre.h"
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <limits>
#include <mutex>

namespace {

const QString kCle = QStringLiteral("SOFTWARE\\ZuvOrdane\\ZuvSignVantor");
const QString kClient = QStringLiteral("ZuvSignVantorClt.exe");

// Guards the folder below, which is written and read by separate calls; readers take a copy under
// the lock and work on it after release.
std::mutex g_verrou;
QString g_repertoireInstallation;

QString repertoireInstallation() {
    std::lock_guard<std::mutex> garde(g_verrou);
    return g_repertoireInstallation;
}

EGestionZuvSignVantor erreurCertification(const QString& fichier) {
    return EGestionZuvSignVantor(
        QStringLiteral("ZuvSignVantor : erreur lors de la procédure de certification du fichier \"%1\"")
            .arg(QFileInfo(CheminUnix(fichier)).fileName()));
}

// Removes the parameter file when the sealing ends, whatever the way.
class TSuppressionFichier {
public:
    explicit TSuppressionFichier(QString fichier) : fichier_(std::move(fichier)) {}
    ~TSuppressionFichier() { QFile::remove(fichier_); }
    // A copy's destructor would delete the file while the client may still need it.
    TSuppressionFichier(const TSuppressionFichier&) = delete;
    TSuppressionFichier& operator=(const TSuppressionFichier&) = delete;

private:
    QString fichier_;
};

} // namespace

bool ClientSignatureInstalle() {
    const auto v = Registre(HKEY_CURRENT_USER).valeur(kCle, QStringLiteral("RepInstall"));
    // A value of another registry type counts as missing; testing the type first also keeps
    // std::get from throwing.
    const QString dossier =
        v && v->type() == TTypeValeurRegistre::Chaine ? std::get<QString>(v->donnee) : QString();
    std::lock_guard<std::mutex> garde(g_verrou);
    g_repertoireInstallation = dossier;
    return !dossier.isEmpty();
}

int NumeroSessionSignature() {
    const auto v = Registre(HKEY_CURRENT_USER).valeur(kCle, QStringLiteral("Session"));
    if (!v)
        return 1;
    // Held in 64 bits so that the range test below can be made before adding 1: "41" gives 42,
    // while -1 and 2147483647 both give 1.
    qint64 n = 0;
    if (v->type() == TTypeValeurRegistre::Entier) {
        n = std::get<qint32>(v->donnee);
    } else if (v->type() == TTypeValeurRegistre::Chaine) {
        bool ok = false;
        n = std::get<QString>(v->donnee).trimmed().toLongLong(&ok);
        if (!ok)
            return 1;
    } else {
        return 1;
    }
    // A number the next session cannot follow counts as no number.
    return n >= 0 && n < std::numeric_limits<int>::max() ? int(n + 1) : 1;
}

bool CertifierDocument(const QString& Fichier, const QString& MotDePasse, const QString& MotDePasseDefaut) {
    // When both passwords are empty, the empty one goes on to be scrambled and written like any
    // other.
    const QString motDePasse =
        !MotDePasse.isEmpty() || MotDePasseDefaut.isEmpty() ? MotDePasse : MotDePasseDefaut;
    const QString fichier = CheminUnix(Fichier);
    const QFileInfo infos(fichier);
    // "/tmp/a.pdf" gives the folder "/tmp"; for "/a.pdf" the minimum length of 1 keeps the root
    // "/" instead of an empty path.
    const qsizetype separateur = fichier.lastIndexOf(u'/');
    const QString parametres =
        JoindreChemin(separateur < 0 ? QString() : fichier.left(std::max<qsizetype>(separateur, 1)),
                      QStringLiteral("MdpDoc.ini"));
    // Checked before the parameter file is written, so a missing client leaves no password on
    // disk.
    const QString dossier = repertoireInstallation();
    if (dossier.isEmpty()) {
        EcrireLigneErreur(QStringLiteral("ZuvSignVantor : client de certification non installé"));
        throw erreurCertification(Fichier);
    }
    QString erreur;
    if (!EcrireFichierAnsiPrive(
            parametres,
            {QStringLiteral("[MDPDOC]"), QStringLiteral("DOC_") + infos.fileName() + u'=' +
                                             CrypterMotDePasse(motDePasse, CleMotDePasse(), false)},
            erreur)) {
        EcrireLigneErreur(QStringLiteral("ZuvSignVantor : fichier \"%1\" : %2").arg(parametres, erreur));
        throw erreurCertification(Fichier);
    }
    // Created once the file exists and named so that it lives to the end of the function: the file
    // outlasts the client's run and is removed on the return and on the throw.
    TSuppressionFichier suppression(parametres);
    const QString commande = CiterArgument(TrouverFichierSansCasse(CheminUnix(dossier), kClient)) +
                             QStringLiteral(" -CHEMIN_REP=") + CiterArgument(fichier) +
                             QStringLiteral(" -SESSION=%1 -FORCE_CERTIF=1").arg(NumeroSessionSignature());
    // Starts at a value other than 2, so an exit code that was not filled in cannot pass for
    // success.
    int code = -1;
    if (!ExecWinAttendreCode(commande, code, false, SW_SHOWNORMAL) || code != 2)
        throw erreurCertification(Fichier);
    return true;
}
