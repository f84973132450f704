/*
 * Installs the DSN component when the installer's version of it is absent from the program-files
 * folder, and hands out one shared instance obtained through a replaceable provider. The provider,
 * the version reader and the instance are function-local statics, so what one caller sets or
 * creates serves the whole process. A new provider affects only the next creation: an instance
 * already held stays in use until LibererObjetComDsn drops it, so a test that installs a double
 * must release first.
 */
#include "payroll/U_GestionDsn.h"

#include "environment/gestion/U_ContexteGestion.h"
#include "environment/gestion/U_UtilsGestion.h"
#include "foundation/echanges/U_UtilsDiversProcessus.h"
#include "foundation/fichiers/U_UtilsDiversFichiers.h"
#include "foundation/noyau/U_JournalErreurs.h"
#include "foundation/noyau/U_LigneCommande.h"
#include "foundation/noyau/U_Test.h"
#include "foundation/noyau/U_UtilsDivers.h"
#include "foundation/texte/U_UtilsDiversTexte.h"
#include "platform/Exception.h"
#include "platform/Plateforme.h"

#include <QtCore/QDateTime>
#include <QtCore/QFileInfo>
#include <QtCore/QStringList>
#include <QtWidgets/QWidget>

namespace {

// Raises rather than returning null; GetObjetComDsn catches this text and replaces it with its own
// message.
class TFournisseurDsnIndisponible final : public IFournisseurDsn {
public:
    std::shared_ptr<IDsnCOM> CreerObjet() override {
        throw Exception(QStringLiteral("Le composant DSN n'est pas disponible sur ce système."));
    }
};

// Returned by reference so that DefinirFournisseurDsn can swap the pointer. It must stay non-null,
// because GetObjetComDsn calls through it without a test.
std::shared_ptr<IFournisseurDsn>& fournisseur() {
    static std::shared_ptr<IFournisseurDsn> f = std::make_shared<TFournisseurDsnIndisponible>();
    return f;
}

TLecteurVersionDsn& lecteurVersion() {
    static TLecteurVersionDsn l;
    return l;
}

std::shared_ptr<IDsnCOM>& objetDsn() {
    static std::shared_ptr<IDsnCOM> o;
    return o;
}

// Blank, apostrophe and hyphen (3), the unaccented letters (52) and the accented ones (53) make
// the 108 allowed characters.
const QStringList& caracteresIdentite() {
    static const QStringList t = [] {
        QStringList l{QStringLiteral(" "), QStringLiteral("'"), QStringLiteral("-")};
        for (char16_t c = u'A'; c <= u'Z'; ++c)
            l << QString(QChar(c));
        for (char16_t c = u'a'; c <= u'z'; ++c)
            l << QString(QChar(c));
        for (QChar c : QStringLiteral("ÀÁÂÃÄÅÇÈÉÊËÌÍÎÏÑÒÓÔÕÖÙÚÛÜÝàáâãäåçèéêëìíîïñòóôõöùúûüýÿ"))
            l << QString(c);
        return l;
    }();
    return t;
}

// The inner quotes belong to the /V switch, so this text is appended to the command line as it
// stands, while the installer's path goes through CiterArgument.
const QString kParametresInstallateur = QStringLiteral("/s /V\"/qb!\"");

// Runs the installer with its parameters and waits for its end; every run goes to the error log.
void lancerInstallateur(const QString& Installateur) {
    int code = -1;
    const bool lance = ExecWinAttendreCode(CiterArgument(Installateur) + u' ' + kParametresInstallateur, code,
                                           false, SW_SHOWNORMAL);
    EcrireErreur(lance ? QStringLiteral("Installation du composant DSN : \"%1\" %2, code de retour %3")
                             .arg(Installateur, kParametresInstallateur)
                             .arg(code)
                       : QStringLiteral("Installation du composant DSN : \"%1\" %2 n'a pas pu démarrer")
                             .arg(Installateur, kParametresInstallateur));
}

} // namespace

void DefinirFournisseurDsn(std::shared_ptr<IFournisseurDsn> Fournisseur) {
    fournisseur() = Fournisseur ? std::move(Fournisseur) : std::make_shared<TFournisseurDsnIndisponible>();
}

void DefinirLecteurVersionDsn(TLecteurVersionDsn Lecteur) {
    lecteurVersion() = std::move(Lecteur);
}

bool TGestionDsn::EnregistrerDllDsn() {
    if (EstSessionDistante())
        return true;
    QString programme = RepProgramme;
    // Every trailing separator goes, so that the path is joined by exactly one: "X:/Paie//" gives
    // "X:/Paie/ZuvInstallDSN.exe".
    while (programme.endsWith(u'/') || programme.endsWith(u'\\'))
        programme.chop(1);
    const QString installateur = programme + QStringLiteral("/ZuvInstallDSN.exe");
    if (!QFileInfo::exists(installateur)) {
        _MessageDlg(QStringLiteral("Impossible de trouver le fichier \"%1\".").arg(installateur), mtError,
                    mbOK);
        return false;
    }
    // The forced run comes before the version test, so it reinstalls a version already present.
    // The answer is true even when the installer could not start: that failure is only logged.
    if (ParametrePresent(QStringLiteral("/FORCERINSTALDSN"))) {
        lancerInstallateur(installateur);
        return true;
    }
    int majeure = 0, mineure = 0, edition = 0, construction = 0;
    if (lecteurVersion())
        lecteurVersion()(installateur, majeure, mineure, edition, construction);
    else {
        QDateTime date;
        LireVersionFichier(majeure, mineure, edition, construction, date, installateur);
    }
    const QString version =
        QStringLiteral("%1.%2.%3.%4").arg(majeure).arg(mineure).arg(edition).arg(construction);
    const QString composant = RepertoireProgramFiles() + QStringLiteral("/ZuvOrdane/DSN/") + version +
                              QStringLiteral("/COMDsn.dll");
    if (!QFileInfo::exists(composant))
        lancerInstallateur(installateur);
    return true;
}

std::shared_ptr<IDsnCOM> TGestionDsn::GetObjetComDsn() {
    std::shared_ptr<IDsnCOM>& objet = objetDsn();
    try {
        if (!objet) {
            // Kept in a local until Initialiser succeeds; storing it earlier would hand a
            // half-initialised object to the next caller.
            std::shared_ptr<IDsnCOM> nouveau = fournisseur()->CreerObjet();
            if (!nouveau)
                throw Exception(QStringLiteral("Composant DSN non créé"));
            const quintptr fenetre = FenetrePrincipale ? quintptr(FenetrePrincipale->winId()) : 0;
            if (nouveau->Initialiser(fenetre) < 0)
                throw Exception(QStringLiteral("Initialisation du composant DSN en échec"));
            objet = std::move(nouveau);
        }
        if (objet->Preparer(QString()) < 0)
            throw Exception(QStringLiteral("Préparation du composant DSN en échec"));
    } catch (const EAbort&) {
        // This handler has to precede the general one, otherwise a silent abort would turn into
        // the error message below.
        throw;
    } catch (const std::exception&) {
        throw Exception(
            QStringLiteral("Erreur lors de l'ouverture du module DSN. Fichier \"COMDsn.dll\" non "
                           "référencé.\r\nVeuillez relancer l'application et autoriser le programme à "
                           "apporter des modifications à cet ordinateur"));
    }
    return objet;
}

void TGestionDsn::LibererObjetComDsn() {
    // Drops only the shared reference: a caller still holding the pointer it was given keeps the
    // object alive.
    objetDsn().reset();
}

bool TGestionDsn::ObjetComEstCree() {
    return bool(objetDsn());
}

bool TGestionDsn::VerifierCaracterePourIdentite(QChar Key) {
    return Key.unicode() == 8 || IndexDansTableau(QString(Key), caracteresIdentite(), true) >= 0;
}
