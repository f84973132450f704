/*
 * Fills a configuration of folders and servers from the loaded environment file, the central
 * database or the HKCU registry, and writes it back to the registry and, on request, to the
 * central database. Lire starts from defaults built on the installation folder and lays one source
 * over them; Enregistrer, Texte and Exporter turn the same fields into registry values, one text
 * line or an environment file. With "/FICHIERCONFIG=" on the command line, Lire copies global
 * settings, so the environment file must have been loaded before. DefinirConfigurationParDefaut
 * joins the parts: older GED settings are moved first, then a numbered section is read and saved
 * again as the default one. Questions about the GED and the platform go through hooks, each with a
 * fallback answer.
 */
#include "environment/configuration/U_ConfigRep.h"

#include "environment/configuration/U_ChargementEnvironnement.h"
#include "environment/configuration/U_Environnement.h"
#include "environment/gestion/U_ContexteGestion.h"
#include "environment/gestion/U_TypesGestion.h"
#include "foundation/fenetres/F_Attente.h"
#include "foundation/noyau/U_LigneCommande.h"
#include "foundation/noyau/U_Test.h"
#include "foundation/texte/U_UtilsDiversTexte.h"
#include "platform/CodePages.h"
#include "platform/Plateforme.h"
#include "platform/Registre.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QStringList>

#include <sys/vfs.h>

namespace {

// An empty value counts as no environment file. The answer steers both directions: when true, Lire
// copies the loaded globals and Enregistrer writes nothing.
bool fichierConfigActif() {
    return !ValeurParametre(QStringLiteral("/FICHIERCONFIG="), u'=', u' ').isEmpty();
}

// Parent of the executable's folder, without trailing delimiter.
QString racineInstallation() {
    // applicationDirPath needs an existing application object; without one the current folder
    // stands in for the executable's folder.
    const QString exe =
        QCoreApplication::instance() ? QCoreApplication::applicationDirPath() : QDir::currentPath();
    // The folder path has no trailing delimiter, so its last part is taken as a file name and
    // dropped: "/opt/app/Exe" gives "/opt/app".
    return QFileInfo(exe).absolutePath();
}

// Both delimiters are removed, however many there are: "/srv/data//" gives "/srv/data". The last
// remaining character is kept, so the root "/" does not become empty.
QString sansDelimiteurFinal(QString chemin) {
    while (chemin.size() > 1 && (chemin.endsWith(u'/') || chemin.endsWith(u'\\')))
        chemin.chop(1);
    return chemin;
}

// A registry value as the registry-ini access reads it: any stored type as text.
std::optional<QString> lireTexte(const FichierRegistre& registre, const QString& cle, const QString& nom) {
    // An absent value and a value of a type not handled below both give nullopt, which lets the
    // callers keep what they already hold.
    const std::optional<TValeurRegistre> v = registre.valeur(cle, nom);
    if (!v)
        return std::nullopt;
    if (const QString* s = std::get_if<QString>(&v->donnee))
        return *s;
    if (const qint32* n = std::get_if<qint32>(&v->donnee))
        return QString::number(*n);
    // A Boolean becomes "1" or "0" so that lireEntier, and lireBooleen through it, can convert it
    // like a stored number.
    if (const bool* b = std::get_if<bool>(&v->donnee))
        return QString::number(*b ? 1 : 0);
    return std::nullopt;
}

// An absent value leaves the field alone, which is how the defaults of AppliquerDefauts survive. A
// stored empty string is a value and does replace the default.
void lireChaine(const FichierRegistre& r, const QString& cle, const QString& nom, QString& valeur) {
    if (const auto v = lireTexte(r, cle, nom))
        valeur = *v;
}

void lireEntier(const FichierRegistre& r, const QString& cle, const QString& nom, int& valeur) {
    if (const auto v = lireTexte(r, cle, nom)) {
        // Text that is not a whole number keeps the current value instead of raising;
        // entierOuErreur is the strict counterpart.
        bool ok = false;
        const int n = v->trimmed().toInt(&ok);
        if (ok)
            valeur = n;
    }
}

void lireBooleen(const FichierRegistre& r, const QString& cle, const QString& nom, bool& valeur) {
    // The current value is the starting number, so an absent or unreadable entry gives it back
    // unchanged. Any stored number but 0 reads as true, "-1" included.
    int n = valeur ? 1 : 0;
    lireEntier(r, cle, nom, n);
    valeur = n != 0;
}

// The platform's text-to-Boolean conversion: a number is true when not 0, and the words True and
// False in any case. Anything else reads false.
bool texteEnBooleen(const QString& texte) {
    const QString t = texte.trimmed();
    bool ok = false;
    const double n = t.toDouble(&ok);
    // The number test comes first: "-1" and "0.5" give true, "0" gives false. Text that is no
    // number then goes to the comparison with "True", so an empty text gives false.
    if (ok)
        return n != 0;
    return t.compare(QStringLiteral("True"), Qt::CaseInsensitive) == 0;
}

// Each destination has its own spelling of a Boolean. The registry gets "1" or "0", which
// lireBooleen reads back as a number.
QString booleenRegistre(bool v) {
    return v ? QStringLiteral("1") : QStringLiteral("0");
}
// The central record gets "-1" for true; texteEnBooleen reads it back as true because it is not 0.
QString booleenCentral(bool v) {
    return v ? QStringLiteral("-1") : QStringLiteral("0");
}
// The text line gets "TRUE" or "FALSE"; AffecterTexte compares with exactly "TRUE", so a change of
// spelling here must be made there too.
QString booleenTexte(bool v) {
    return v ? QStringLiteral("TRUE") : QStringLiteral("FALSE");
}

// Surrounding spaces are accepted, but an empty text raises like any other text that is not an
// integer. Lire lets the exception through to its caller, while AffecterTexte turns it into a
// message.
int entierOuErreur(const QString& texte) {
    bool ok = false;
    const int n = texte.trimmed().toInt(&ok);
    if (!ok)
        throw Exception(QStringLiteral("'%1' n'est pas une valeur entière correcte").arg(texte));
    return n;
}

void ecrireFichierAnsi(const QString& chemin, const QStringList& lignes) {
    QByteArray contenu;
    // The last line gets its CR LF as well. The file is opened below without text mode, so these
    // bytes reach the disk unchanged.
    for (const QString& l : lignes)
        contenu += UnicodeVersAnsi(l) + "\r\n";
    QFile f(chemin);
    // A write of fewer bytes than expected is reported like a failed opening.
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(contenu) != contenu.size())
        throw Exception(
            QStringLiteral("Impossible d'écrire le fichier \"%1\" : %2").arg(chemin, f.errorString()));
}

// File system types that are not fixed local disks.
bool systemeFichiersDistant(long type) {
    // The mask keeps the low 32 bits. Where the type is a signed 32-bit number, a value such as
    // 0xFF534D42 arrives negative and is widened with leading ones, and would match no case
    // without it.
    switch (static_cast<unsigned long>(type) & 0xFFFFFFFFul) {
    case 0x6969:     // NFS
    case 0x517B:     // SMB
    case 0xFF534D42: // CIFS
    case 0xFE534D42: // SMB2
    case 0x65735546: // FUSE
    case 0x5346414F: // AFS
    case 0x564C:     // NCP
    case 0x01021997: // 9P
    case 0x00C36400: // Ceph
    case 0x73757245: // Coda
        return true;
    default:
        return false;
    }
}

} // namespace

// ---- Hooks

TCrochetsConfiguration& CrochetsConfiguration() {
    // The object is built at the first call, so a unit can register its hooks during static
    // initialisation whatever the order of the units. The returned reference is to the one shared
    // object.
    static TCrochetsConfiguration c;
    return c;
}

int ProgrammeGedEnCours() {
    const auto& f = CrochetsConfiguration().ProgrammeGed;
    return f ? f() : 0;
}

QString RepertoireInstallationGed() {
    const auto& f = CrochetsConfiguration().RepertoireInstallationGed;
    return f ? f() : QString();
}

bool GedInstallee() {
    const auto& f = CrochetsConfiguration().GedInstallee;
    // The test of the hook comes first because calling an empty std::function throws.
    return f && f();
}

bool DisqueNonLocal(const QString& chemin) {
    if (const auto& f = CrochetsConfiguration().DisqueNonLocal)
        return f(chemin);
    // replace works in place, hence the copy of the argument. Backslashes become "/" so that
    // cleanPath and the walk up the parents see the folder levels.
    QString dossier = QDir::cleanPath(QString(chemin).replace(u'\\', u'/'));
    // A folder that does not exist yet is judged by its nearest existing parent: for
    // "/mnt/srv/new/a", when "/mnt/srv" is the deepest existing level, that one is tested.
    while (!dossier.isEmpty() && !QFileInfo::exists(dossier)) {
        const QString parent = QFileInfo(dossier).path();
        // "/" and "." are their own parent; without this test the loop would not end on them.
        if (parent == dossier)
            break;
        dossier = parent;
    }
    struct statfs s {};
    // A path that is empty or that statfs cannot examine is answered as local.
    if (dossier.isEmpty() || statfs(QFile::encodeName(dossier).constData(), &s) != 0)
        return false;
    return systemeFichiersDistant(long(s.f_type));
}

bool UtilisateurAdministrateur() {
    if (const auto& f = CrochetsConfiguration().UtilisateurAdministrateur)
        return f();
    const QFileInfo fichier(FichierRacineRegistre(HKEY_LOCAL_MACHINE));
    // The HKLM file's own write permission decides when it exists. Otherwise the permission of its
    // folder does, since the file would have to be created there.
    return fichier.exists() ? fichier.isWritable() : QFileInfo(fichier.absolutePath()).isWritable();
}

// ---- TConfigRep

QString TConfigRep::NomProgrammeGed() const {
    return ProgrammeGed == 2 ? QStringLiteral("tpgGedVantor") : QStringLiteral("tpgAucun");
}

QString TConfigRep::Section() const {
    // -1 gives "Repertoires" and 7 gives "Repertoires7". The range is not checked here;
    // NumeroValide does that.
    return QStringLiteral("Repertoires") + (NumConfig == -1 ? QString() : QString::number(NumConfig));
}

// With the executable in "/opt/app/Exe", WinCommun becomes "/opt/app/Commun" and WinImages
// "/opt/app/Etats/Bmp". NumConfig is left alone, because Lire calls this first and then chooses
// its source by that number.
void TConfigRep::AppliquerDefauts() {
    const QString racine = racineInstallation();
    WinProgramme = racine + QStringLiteral("/Exe");
    WinCommun = racine + QStringLiteral("/Commun");
    WinCompta = racine + QStringLiteral("/Donnees");
    WinPaie = racine + QStringLiteral("/Paie");
    WinEtats = racine + QStringLiteral("/Etats");
    WinImages = racine + QStringLiteral("/Etats/Bmp");
    WinTransfert = racine + QStringLiteral("/Transfert");
    WinTemporaire.clear();
    WinScanBank = racine + QStringLiteral("/WScan");
    WinConfigMaj = WinRecupParamPerso = GedVantorForcerCodeCabinet = VerifierMajFtp = false;
    // The list holds pointers so that the loop clears the members themselves and not copies of
    // them.
    for (QString* t : {&DOSProgramme, &DOSCommun, &DOSCompta, &DOSPaie, &DOSGestCab, &DOSTemporaire,
                       &DOSRevAO, &Libelle, &GedVantorServeur, &GedVantorBase})
        t->clear();
    ProgrammeGed = 0;
    ImageFond = racine + QStringLiteral("/Etats/Bmp/daredudarera.jpg");
}

void TConfigRep::Lire(bool SeulementBaseDeRegistre) {
    AppliquerDefauts();
    // Reset at each reading, because the same object can be read again from another source.
    configRecupereeDepuisGI_ = false;
    // The environment file comes before the other sources and before the check of the number, so
    // NumConfig plays no part in this branch.
    if (fichierConfigActif()) {
        WinProgramme = RepProgramme;
        WinAdrSrvDonnees = AdrSrvDonnees;
        WinAdrSrvCommuns.clear();
        WinCommun = RepCommun;
        WinCompta = RepCompta;
        WinPaie = RepPaie;
        WinEtats = RepEtat;
        WinImages = RepImages;
        WinTransfert = RepTransfert;
        WinTemporaire = RepTemporaire;
        WinScanBank = RepScanBank;
        GedVantorServeur = YavClientSQLServeur;
        GedVantorBase = YavClientSqlBase;
        ProgrammeGed = ProgrammeGedEnCours();
        // The "::" reaches the global setting; the plain name would be the member, which would
        // then be assigned to itself.
        ImageFond = ::ImageFond;
        return;
    }
    // An invalid number ends here with the defaults in place.
    if (!NumeroValide())
        return;
    if (!SeulementBaseDeRegistre) {
        const TZuvEnvironnement e = EnvironnementZuv().RecupererConfigurationYAV(QString::number(NumConfig));
        // A non-empty JsonConfig is the sign that a record was obtained. Without it the registry
        // section below supplies the values.
        if (!e.JsonConfig.isEmpty()) {
            WinProgramme = e.WinProgramme;
            WinCommun = e.WinCommun;
            WinCompta = e.WinCompta;
            WinPaie = e.WinPaie;
            WinEtats = e.WinEtats;
            WinImages = e.WinImages;
            WinTransfert = e.WinTransfert;
            WinTemporaire = e.WinTemporaire;
            WinScanBank = e.WinScanBank;
            DOSProgramme = e.DOSProgramme;
            DOSCommun = e.DOSCommun;
            DOSCompta = e.DOSCompta;
            DOSPaie = e.DOSPaie;
            DOSGestCab = e.DOSGestCab;
            DOSTemporaire = e.DOSTemporaire;
            DOSRevAO = e.DOSRevAO;
            Libelle = e.Libelle;
            WinAdrSrvDonnees = e.SrvSQLDossiers;
            WinAdrSrvCommuns = e.SrvSQLCommuns;
            WinConfigMaj = texteEnBooleen(e.WinConfigMaj);
            WinRecupParamPerso = texteEnBooleen(e.WinRecupParamPerso);
            GedVantorForcerCodeCabinet = texteEnBooleen(e.GedVantorForcerCodeCabinet);
            // Raises when the text is not an integer. The fields copied above then keep the
            // central values while ConfigRecupereeDepuisGI still answers false.
            ProgrammeGed = entierOuErreur(e.ProgrammeGED);
            GedVantorServeur = e.GedVantorServeur;
            GedVantorBase = e.GedVantorBase;
            configRecupereeDepuisGI_ = true;
        }
    }
    const FichierRegistre r = Registre(HKEY_CURRENT_USER);
    const QString cle = Cle();
    // Without a section the values gathered so far stand, be they defaults or the central record.
    if (!r.cleExiste(cle))
        return;
    // Read before the test below, so the program folder stored on the workstation replaces the one
    // of the central record. The other values of that record are not touched by the registry.
    lireChaine(r, cle, QStringLiteral("WinProgramme"), WinProgramme);
    if (configRecupereeDepuisGI_)
        return;
    // The names are the stored registry names and must stay equal to those written by Enregistrer,
    // even where they differ from the member, as "Image de fond" does for ImageFond.
    const std::pair<const char*, QString*> textes[] = {{"WinAdrSrvDonnees", &WinAdrSrvDonnees},
                                                       {"WinCommun", &WinCommun},
                                                       {"WinCompta", &WinCompta},
                                                       {"WinPaie", &WinPaie},
                                                       {"WinEtats", &WinEtats},
                                                       {"WinImages", &WinImages},
                                                       {"WinTransfert", &WinTransfert},
                                                       {"WinTemporaire", &WinTemporaire},
                                                       {"WinScanBank", &WinScanBank},
                                                       {"DOSProgramme", &DOSProgramme},
                                                       {"DOSCommun", &DOSCommun},
                                                       {"DOSCompta", &DOSCompta},
                                                       {"DOSPaie", &DOSPaie},
                                                       {"DOSGestCab", &DOSGestCab},
                                                       {"DOSTemporaire", &DOSTemporaire},
                                                       {"DOSRevAO", &DOSRevAO},
                                                       {"Libelle", &Libelle},
                                                       {"GedVantorServeur", &GedVantorServeur},
                                                       {"GedVantorBase", &GedVantorBase},
                                                       {"Image de fond", &ImageFond}};
    for (const auto& [nom, valeur] : textes)
        lireChaine(r, cle, QString::fromLatin1(nom), *valeur);
    lireBooleen(r, cle, QStringLiteral("WinConfigMaj"), WinConfigMaj);
    lireBooleen(r, cle, QStringLiteral("WinRecupParamPerso"), WinRecupParamPerso);
    lireBooleen(r, cle, QStringLiteral("GedVantorForcerCodeCabinet"), GedVantorForcerCodeCabinet);
    lireBooleen(r, cle, QStringLiteral("Verifier mise a jour"), VerifierMajFtp);
    lireEntier(r, cle, QStringLiteral("Programme GED"), ProgrammeGed);
}

void TConfigRep::Enregistrer(bool AjoutConfig, bool SynchroniserAvecYav) {
    if (fichierConfigActif() || !NumeroValide())
        return;
    // Folder values lose their trailing delimiters on the way to the registry: "/srv/commun/" is
    // stored as "/srv/commun". The member itself is not changed.
    auto chemin = [](const char* nom, const QString& v) {
        return TValeurRegistre::chaine(QString::fromLatin1(nom), sansDelimiteurFinal(v));
    };
    auto texte = [](const char* nom, const QString& v) {
        return TValeurRegistre::chaine(QString::fromLatin1(nom), v);
    };
    // Numbers and Booleans are stored as text too; lireTexte accepts that form as well as typed
    // values when Lire reads them back.
    const QList<TValeurRegistre> valeurs = {
        chemin("WinProgramme", WinProgramme),
        chemin("WinAdrSrvDonnees", WinAdrSrvDonnees),
        chemin("WinCommun", WinCommun),
        chemin("WinCompta", WinCompta),
        chemin("WinPaie", WinPaie),
        texte("WinGestCab", WinGestCab),
        chemin("WinEtats", WinEtats),
        chemin("WinImages", WinImages),
        chemin("WinTransfert", WinTransfert),
        chemin("WinTemporaire", WinTemporaire),
        chemin("WinScanBank", WinScanBank),
        texte("WinConfigMaj", booleenRegistre(WinConfigMaj)),
        texte("WinRecupParamPerso", booleenRegistre(WinRecupParamPerso)),
        chemin("DOSProgramme", DOSProgramme),
        chemin("DOSCommun", DOSCommun),
        chemin("DOSCompta", DOSCompta),
        chemin("DOSPaie", DOSPaie),
        chemin("DOSGestCab", DOSGestCab),
        chemin("DOSTemporaire", DOSTemporaire),
        chemin("DOSRevAO", DOSRevAO),
        texte("Libelle", Libelle),
        texte("Programme GED", QString::number(ProgrammeGed)),
        texte("GedVantorServeur", GedVantorServeur),
        texte("GedVantorBase", GedVantorBase),
        texte("GedVantorForcerCodeCabinet", booleenRegistre(GedVantorForcerCodeCabinet)),
        texte("Image de fond", ImageFond),
        texte("Verifier mise a jour", booleenRegistre(VerifierMajFtp)),
    };
    // A refused registry write raises before the central database is reached, so the central
    // record is not updated when the local section could not be saved.
    if (!Registre(HKEY_CURRENT_USER).ecrireValeurs(Cle(), valeurs))
        throw EGestion(QStringLiteral("Impossible d'écrire dans le registre ! \"%1\"").arg(Cle()));
    // The default section is a local copy with no number of its own, so it is not sent to the
    // central database.
    if (!SynchroniserAvecYav || NumConfig == -1)
        return;
    // The record carries text fields only for what is set here, which is why the number, the GED
    // program and the Booleans are converted. AjoutConfig is passed on with it and has no effect
    // on the registry part.
    TZuvEnvironnement e;
    e.Numero = QString::number(NumConfig);
    e.Libelle = Libelle;
    e.WinProgramme = WinProgramme;
    e.SrvSQLCommuns = WinAdrSrvCommuns;
    e.SrvSQLDossiers = WinAdrSrvDonnees;
    e.WinCommun = WinCommun;
    e.WinCompta = WinCompta;
    e.WinPaie = WinPaie;
    e.WinGestCab = WinGestCab;
    e.WinEtats = WinEtats;
    e.WinImages = WinImages;
    e.WinTransfert = WinTransfert;
    e.WinTemporaire = WinTemporaire;
    e.WinScanBank = WinScanBank;
    e.DOSProgramme = DOSProgramme;
    e.DOSCommun = DOSCommun;
    e.DOSCompta = DOSCompta;
    e.DOSPaie = DOSPaie;
    e.DOSGestCab = DOSGestCab;
    e.DOSTemporaire = DOSTemporaire;
    e.DOSRevAO = DOSRevAO;
    e.WinConfigMaj = booleenCentral(WinConfigMaj);
    e.WinRecupParamPerso = booleenCentral(WinRecupParamPerso);
    e.GedVantorForcerCodeCabinet = booleenCentral(GedVantorForcerCodeCabinet);
    e.VerifierMiseAJour = booleenCentral(VerifierMajFtp);
    e.ProgrammeGED = QString::number(ProgrammeGed);
    e.GedVantorServeur = GedVantorServeur;
    e.GedVantorBase = GedVantorBase;
    e.ImageDeFond = ImageFond;
    EnvironnementZuv().AffecterEnvironnementYAV(e, AjoutConfig);
}

// Acts on the registry section; the central record of the same number is not touched.
void TConfigRep::Supprimer() {
    if (NumeroValide())
        Registre(HKEY_CURRENT_USER).supprimerCle(Cle());
}

bool TConfigRep::Existe() const {
    // The registry alone answers. A numbered configuration known to the central database but
    // without a local section counts as not existing, and DefinirConfigurationParDefaut then
    // refuses it.
    return NumeroValide() && Registre(HKEY_CURRENT_USER).cleExiste(Cle());
}

QString TConfigRep::Texte() const {
    // The position of a field is its only identification in the line. AffecterTexte takes the
    // fields in this same order, so a field added or moved here must be added or moved there as
    // well.
    return QStringList{QString::number(NumConfig),
                       WinProgramme,
                       WinAdrSrvDonnees,
                       WinCommun,
                       WinCompta,
                       WinPaie,
                       WinGestCab,
                       WinEtats,
                       WinImages,
                       WinTransfert,
                       WinTemporaire,
                       WinScanBank,
                       booleenTexte(WinConfigMaj),
                       DOSProgramme,
                       DOSCommun,
                       DOSCompta,
                       DOSPaie,
                       DOSGestCab,
                       DOSTemporaire,
                       DOSRevAO,
                       Libelle,
                       GedVantorServeur,
                       GedVantorBase,
                       booleenTexte(GedVantorForcerCodeCabinet),
                       QString::number(ProgrammeGed),
                       ImageFond,
                       booleenTexte(VerifierMajFtp),
                       booleenTexte(WinRecupParamPerso)}
        .join(u';');
}

bool TConfigRep::AffecterTexte(const QString& Valeur) {
    QString reste = Valeur;
    // Each call takes the next field from what is left of the text, so the order of the statements
    // and of the pointer lists below is the format itself.
    auto suivant = [&reste] { return ExtraireElement(reste, u';'); };
    auto booleen = [&suivant] { return suivant() == u"TRUE"; };
    try {
        NumConfig = entierOuErreur(suivant());
        for (QString* t : {&WinProgramme, &WinAdrSrvDonnees, &WinCommun, &WinCompta, &WinPaie, &WinGestCab,
                           &WinEtats, &WinImages, &WinTransfert, &WinTemporaire, &WinScanBank})
            *t = suivant();
        WinConfigMaj = booleen();
        for (QString* t : {&DOSProgramme, &DOSCommun, &DOSCompta, &DOSPaie, &DOSGestCab, &DOSTemporaire,
                           &DOSRevAO, &Libelle, &GedVantorServeur, &GedVantorBase})
            *t = suivant();
        GedVantorForcerCodeCabinet = booleen();
        ProgrammeGed = entierOuErreur(suivant());
        ImageFond = suivant();
        VerifierMajFtp = booleen();
        WinRecupParamPerso = booleen();
        return true;
    } catch (const EAbort&) {
        // This handler stands before the general one so that an abort reaches the caller, with no
        // message and without putting the defaults back.
        throw;
    } catch (const std::exception&) {
        // NumConfig is not part of the defaults. If the first field fails it keeps its former
        // number; if the GED program fails, for example on "x", it already holds the number read
        // from the text.
        AppliquerDefauts();
        _MessageDlg(QStringLiteral("Erreur lors de la lecture des données de configuration !"), mtError, mbOK,
                    0);
        return false;
    }
}

void TConfigRep::Exporter(const QString& Chemin) const {
    // The file uses the names of the environment settings, not those of the registry: WinEtats
    // goes out as "RepEtat" and GedVantorBase as "YavClientSQLBase". The DOS folders, the Booleans
    // and the GED program number are not part of it.
    const std::pair<const char*, const QString*> lignes[] = {{"RepProgramme=%1", &WinProgramme},
                                                             {"AdrSrvDonnees=%1", &WinAdrSrvDonnees},
                                                             {"RepCommun=%1", &WinCommun},
                                                             {"RepCompta=%1", &WinCompta},
                                                             {"RepPaie=%1", &WinPaie},
                                                             {"RepTemporaire=%1", &WinTemporaire},
                                                             {"RepEtat=%1", &WinEtats},
                                                             {"RepImages=%1", &WinImages},
                                                             {"RepTransfert=%1", &WinTransfert},
                                                             {"RepScanBank=%1", &WinScanBank},
                                                             {"YavClientSQLServeur=%1", &GedVantorServeur},
                                                             {"YavClientSQLBase=%1", &GedVantorBase},
                                                             {"ImageFond=%1", &ImageFond}};
    QStringList texte;
    for (const auto& [format, valeur] : lignes)
        texte << QString::fromLatin1(format).arg(*valeur);
    ecrireFichierAnsi(Chemin, texte);
}

// ---- Default configuration

void AjouterParametreConfig(int ConfigNum) {
    // A "/CONFIG:" already on the command line wins, so a second call adds nothing either.
    if (ParametrePresent(QStringLiteral("/CONFIG:")))
        return;
    // -1 is resolved to the number of the default configuration before it is written; 5 is written
    // as "/CONFIG:5".
    const int n = ConfigNum == -1 ? NumeroConfigurationParDefaut(-1) : ConfigNum;
    AjouterParametre(QStringLiteral("/CONFIG:") + QString::number(n));
}

void DefinirConfigurationParDefaut(int ConfigNum) {
    {
        // The transfer comes first so that the section read below already holds the moved GED
        // settings. The inner block destroys the wait window before the rest goes on.
        TTransfertConfigGED transfert;
        transfert.Executer();
    }
    AjouterParametreConfig(ConfigNum);
    // A negative number stops here: the settings are moved and the parameter is set, but the
    // default section is not rewritten.
    if (ConfigNum < 0)
        return;
    TConfigRep config;
    config.NumConfig = ConfigNum;
    if (!config.Existe())
        throw EGestion(QStringLiteral("La configuration n°%1 n'existe pas !!!").arg(ConfigNum));
    config.Lire(false);
    // Changing the number between reading and writing is what makes the copy: for 3, the values
    // read under "Repertoires3" are saved under "Repertoires". The order of these three lines must
    // be kept.
    config.NumConfig = -1;
    config.Enregistrer(false, false);
}

// ---- Move of the older GED settings

namespace {

// One older registry value: where it was, its new name in the configuration sections and the type
// it is converted to. A row with no new name still has its old value deleted.
struct TLigneTransfert {
    const char* ancienneCle;
    const char* ancienNom;
    const char* nouveauNom; // nullptr: not copied
    TTypeValeurRegistre type;
};

// The index of a row is also the position shown in the wait window, so the maximum set in Executer
// (5, the last index) depends on the number of rows.
const TLigneTransfert kTransfert[] = {
    {"Software\\TILGO-DREMU\\Global\\Autres", "Programme GED", "Programme GED", TTypeValeurRegistre::Entier},
    {"Software\\TILGO-DREMU\\Global\\Autres", "Image de fond", "Image de fond", TTypeValeurRegistre::Chaine},
    {"Software\\TILGO-DREMU\\GedVantor", "CheminProgramme", nullptr, TTypeValeurRegistre::Chaine},
    {"Software\\TILGO-DREMU\\GedVantor", "Serveur", "GedVantorServeur", TTypeValeurRegistre::Chaine},
    {"Software\\TILGO-DREMU\\GedVantor", "Base", "GedVantorBase", TTypeValeurRegistre::Chaine},
    {"Software\\TILGO-DREMU\\GedVantor", "Forcer code cabinet", "GedVantorForcerCodeCabinet",
     TTypeValeurRegistre::Booleen},
};

// The old value converted to the row's type (defaults 0, false, empty).
TValeurRegistre convertir(const TValeurRegistre& ancienne, const QString& nom, TTypeValeurRegistre type) {
    QString texte;
    qint32 entier = 0;
    if (const QString* s = std::get_if<QString>(&ancienne.donnee)) {
        texte = *s;
        bool ok = false;
        // Text that is no whole number counts as 0, which gives false in a Boolean row. "12" gives
        // 12 in an integer row and true in a Boolean one.
        entier = s->trimmed().toInt(&ok);
        if (!ok)
            entier = 0;
    } else if (const qint32* n = std::get_if<qint32>(&ancienne.donnee)) {
        entier = *n;
        texte = QString::number(*n);
    } else if (const bool* b = std::get_if<bool>(&ancienne.donnee)) {
        entier = *b ? 1 : 0;
        // Text and number are both filled in each branch, so the switch below can build the row's
        // type whatever the stored one was.
        texte = QString::number(entier);
    }
    switch (type) {
    case TTypeValeurRegistre::Entier:
        return TValeurRegistre::entier(nom, entier);
    case TTypeValeurRegistre::Booleen:
        return TValeurRegistre::booleen(nom, entier != 0);
    default:
        return TValeurRegistre::chaine(nom, texte);
    }
}

} // namespace

TTransfertConfigGED::TTransfertConfigGED() : attente_(new TAttente()) {
    attente_->setObjectName(QStringLiteral("AttenteTransfertConfigGED"));
    // The callback holds this object's address, so the object must stay in place as long as the
    // window can call it. The window belongs to this object, whose destructor deletes it.
    attente_->SurTraitement = [this](QObject*) { Transferer(); };
}

TTransfertConfigGED::~TTransfertConfigGED() {
    delete attente_;
}

void TTransfertConfigGED::Executer() {
    // The value serves as the mark that the move is done: both Transferer and Enregistrer write it
    // into the default section. Without an older "Image de fond" to move, the mark is absent until
    // a save writes it, and the transfer runs again.
    if (Registre(HKEY_CURRENT_USER).valeur(CleConfiguration(-1), QStringLiteral("Image de fond")))
        return;
    attente_->SetValeurMax(5);
    attente_->SetPosition(0);
    attente_->SetTexte(QStringLiteral("Transfert des configurations."));
    attente_->Executer();
}

void TTransfertConfigGED::Transferer() {
    FichierRegistre r = Registre(HKEY_CURRENT_USER);
    for (int ligne = 0; ligne < int(std::size(kTransfert)); ++ligne) {
        attente_->SetPosition(ligne);
        const TLigneTransfert& t = kTransfert[ligne];
        const QString ancienneCle = QString::fromLatin1(t.ancienneCle);
        const QString ancienNom = QString::fromLatin1(t.ancienNom);
        const std::optional<TValeurRegistre> ancienne = r.valeur(ancienneCle, ancienNom);
        // Without an older value the row is skipped, and the configurations keep what they have
        // under the new name.
        if (!ancienne)
            continue;
        if (t.nouveauNom) {
            const TValeurRegistre nouvelle = convertir(*ancienne, QString::fromLatin1(t.nouveauNom), t.type);
            // Starts with the default section, then goes through the numbered ones and stops at
            // the first missing key: with -1, 0 and 1 present and 2 missing, three sections are
            // written. The existence test also keeps ecrireValeur from creating sections.
            for (int n = -1; n <= 99 && r.cleExiste(CleConfiguration(n)); ++n)
                r.ecrireValeur(CleConfiguration(n), nouvelle);
        }
        // Deleted after the copies are written. A later run finds nothing for this row and so
        // cannot overwrite values changed since.
        r.supprimerValeur(ancienneCle, ancienNom);
    }
    // The whole key goes once the loop has finished, since several rows still read from it. The
    // "Autres" key stays and loses just the two values listed in the table.
    r.supprimerCle(QStringLiteral("Software\\TILGO-DREMU\\GedVantor"));
}
