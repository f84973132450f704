/*
 * Loads the settings of the firm (folders, data server addresses, display options) into global
 * variables at start-up. ChargerParametrageCommun drives it and picks one source: an environment
 * file, the central environment obtained through the hooks, or the user's registry. Each loader
 * fills the same globals, then expands "%AppData%" in them. The driver next completes the server
 * addresses, creates the folders when no data server is given, and finishes with the help objects,
 * the update program and the background image. The hooks have to be installed before it runs,
 * since an empty one makes its step be skipped.
 */
#include "environment/configuration/U_ChargementEnvironnement.h"
#include "environment/gestion/U_ContexteGestion.h"
#include "environment/gestion/U_TypesGestion.h"
#include "environment/gestion/U_UtilsGestion.h"
#include "environment/yavclient/U_DialogueYavClientType.h"
#include "foundation/echanges/U_UtilsDiversProcessus.h"
#include "foundation/fenetres/U_AideEnLigne.h"
#include "foundation/fichiers/U_Registre.h"
#include "foundation/noyau/U_JournalErreurs.h"
#include "foundation/noyau/U_LigneCommande.h"
#include "foundation/noyau/U_Test.h"
#include "foundation/noyau/U_UtilsDivers.h"
#include "foundation/texte/U_Cryptage.h"
#include "platform/CodePages.h"
#include "platform/Plateforme.h"
#include "platform/Registre.h"
#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QMap>
#include <QtCore/QUrl>

#include <algorithm>
#include <iterator>

QString RepImages;
// Filled from the registry or the central environment only; an environment file leaves them alone,
// and developperRepertoires does not expand them.
QString DOSCompta, DOSPaie, DOSProgramme, DOSCommun, DOSRevAO;
// LireFichierConfiguration does not set this flag, so after loading an environment file it keeps
// the value it had before.
bool VerifierMiseAJour = false;

namespace {

// "%AppData%" in a folder setting becomes the user's application-data folder once, where the
// folders are loaded, so that every reader sees the same path.
void developperRepertoires() {
    // The list holds pointers, so the globals themselves are rewritten. A folder setting added to
    // the loaders must be added here too if it may contain "%AppData%".
    for (QString* r : {&RepProgramme, &RepCommun, &RepEtat, &RepImages, &RepCompta, &RepPaie, &RepTransfert,
                       &RepScanBank, &RepTemporaire, &ImageFond})
        *r = DevelopperAppData(*r);
}

// Called after developperRepertoires, so that the hook receives the expanded path.
void signalerRepertoireEtats() {
    if (const auto& crochet = CrochetsEnvironnement().RepertoireEtatsCharge)
        crochet(RepEtat);
}

} // namespace

namespace {

const QString kCle = QStringLiteral("Software\\TILGO-DREMU\\Global");
// Numbered configurations sit beside this key under kCle, as "Repertoires1" or "Repertoires2"; the
// number is appended directly to the name.
const QString kRepertoires = QStringLiteral("Software\\TILGO-DREMU\\Global\\Repertoires");

// Qt knows the program's folder only once the application object exists; before that, the current
// folder stands in for it.
QString dossierProgramme() {
    return QCoreApplication::instance() ? QCoreApplication::applicationDirPath() : QDir::currentPath();
}

QString tempSysteme() {
    return RepTempSysteme.isEmpty() ? QDir::tempPath() : RepTempSysteme;
}

// key=value lines; keys compared without regard to case, the first occurrence wins.
QMap<QString, QString> lireValeurs(const QStringList& lignes) {
    QMap<QString, QString> v;
    for (const QString& l : lignes) {
        const qsizetype egal = l.indexOf(u'=');
        // Skips lines with no "=" and lines with nothing before it.
        if (egal <= 0)
            continue;
        const QString cle = l.left(egal).trimmed().toUpper();
        if (!v.contains(cle))
            v.insert(cle, l.mid(egal + 1));
    }
    return v;
}

QString lireRegistre(const QString& cle, const QString& nom) {
    return LireRegistreIni(HKEY_CURRENT_USER, cle, nom);
}

// The value may be stored as a boolean, a 32-bit integer or text. An absent value, another type,
// or a text other than "1" and "true" reads as false.
bool lireBooleenRegistre(const QString& cle, const QString& nom) {
    const auto v = Registre(HKEY_CURRENT_USER).valeur(cle, nom);
    if (!v)
        return false;
    if (const bool* b = std::get_if<bool>(&v->donnee))
        return *b;
    if (const qint32* n = std::get_if<qint32>(&v->donnee))
        return *n != 0;
    if (const QString* s = std::get_if<QString>(&v->donnee))
        return *s == QStringLiteral("1") || s->compare(QStringLiteral("true"), Qt::CaseInsensitive) == 0;
    return false;
}

bool seulementPaie() {
    return AppliEnCours == aPaie;
}

// Lets a value set before the load win over the configuration; the settings assigned directly are
// overwritten instead.
void remplirSiVide(QString& global, const QString& valeur) {
    if (global.isEmpty())
        global = valeur;
}

// Value of a query parameter of an address (names compared in upper case), empty when absent.
QString parametreAdresse(const QString& adresse, const QString& nom) {
    return ValeurParametreURL(adresse, nom);
}

QString encoder(const QString& v) {
    return QString::fromLatin1(QUrl::toPercentEncoding(v));
}

// Appends "name=value" to the query of an address ("?" or "&").
void ajouterParametreAdresse(QString& adresse, const QString& nom, const QString& valeur) {
    adresse += (adresse.contains(u'?') ? u'&' : u'?') + nom + u'=' + encoder(valeur);
}

} // namespace

QString CleFichierAutoConfig() {
    // An environment variable that is set but empty counts as not set.
    const QString v = qEnvironmentVariable("OMBRISEL_CLE_AUTOCONFIG");
    return v.isEmpty() ? QStringLiteral("QWE_PLXM_ORNTSV") : v;
}

// -1 names the unnumbered configuration, so nothing is appended; 3 gives the key ending in
// "Repertoires3".
QString CleConfiguration(int NumConfig) {
    return kRepertoires + (NumConfig == -1 ? QString() : QString::number(NumConfig));
}

TCrochetsEnvironnement& CrochetsEnvironnement() {
    // Created on the first call, so hooks can be installed from another unit's static
    // initialisation without depending on its order. The reference gives all callers the same
    // object.
    static TCrochetsEnvironnement c;
    return c;
}

TCrochetsCommun& CrochetsCommun() {
    static TCrochetsCommun c;
    return c;
}

// Only paths starting with a dot form are changed. With the program in "C:/App/Bin", ".\Etats\Fr"
// gives "C:/App/Bin/Etats/Fr" and "..\Commun" gives "C:/App/Commun". Absolute paths, plain names
// and web addresses come back untouched, backslashes included. Note that "." yields a final slash
// while ".." does not.
QString ResoudreCheminRelatif(const QString& chemin) {
    if (chemin.isEmpty())
        return chemin;
    const QString prog = dossierProgramme();
    // The program folder is taken here as a file name, so its "absolute path" is the folder above
    // it.
    const QString parent = QFileInfo(prog).absolutePath();
    if (chemin == u"." || chemin == u".\\" || chemin == u"./")
        return prog + u'/';
    if (chemin.size() > 2 &&
        (chemin.startsWith(QStringLiteral(".\\")) || chemin.startsWith(QStringLiteral("./"))))
        return prog + u'/' + QString(chemin.mid(2)).replace(u'\\', u'/');
    if (chemin == u".." || chemin == u"..\\" || chemin == u"../")
        return parent;
    if (chemin.size() > 2 &&
        (chemin.startsWith(QStringLiteral("..\\")) || chemin.startsWith(QStringLiteral("../"))))
        return parent + u'/' + QString(chemin.mid(3)).replace(u'\\', u'/');
    return chemin;
}

QString FichierAutoConfig() {
    return dossierProgramme() + QStringLiteral("/autoconfig.zuv");
}

void LireFichierConfiguration(const QString& chemin) {
    // Set before the file is opened, so that the origin is already known if reading fails.
    OrigineReglages = QStringLiteral("du fichier d'environnement \"%1\"").arg(ValeurReglageCitee(chemin));
    QFile f(chemin);
    const QFileInfo info(chemin);
    // A directory is refused before any attempt to open it, and the message then tells apart a
    // directory, a missing file and a refused read.
    if (info.isDir() || !f.open(QIODevice::ReadOnly))
        throw Exception(QStringLiteral("Lecture du fichier \"%1\" impossible : %2 !")
                            .arg(chemin, info.isDir()     ? QStringLiteral("c'est un répertoire")
                                         : !info.exists() ? QStringLiteral("fichier introuvable")
                                                          : QStringLiteral("lecture refusée")) +
                        QStringLiteral("\r\nParamètre /FICHIERCONFIG= de la ligne de commande"));
    QStringList lignes = AnsiVersUnicode(f.readAll()).split(u'\n');
    for (QString& l : lignes)
        if (l.endsWith(u'\r'))
            l.chop(1);
    // Only this exact file name, in whatever folder, marks a file enciphered line by line; a file
    // with another name is read as plain text. Blank lines are dropped first, so they are not
    // logged as unreadable.
    if (QFileInfo(chemin).fileName() == u"autoconfig.zuv") {
        QStringList claires;
        for (const QString& l : lignes) {
            if (l.trimmed().isEmpty())
                continue;
            // Caught line by line, so one bad line does not lose the others. If none deciphers,
            // the check on recognised settings below refuses the file.
            try {
                claires << CryptageAES::Decrypter(CleFichierAutoConfig(), l.trimmed());
            } catch (const std::exception&) {
                // Never used as it stands: a line that does not decipher is left out.
                EcrireLigneErreur(QStringLiteral("Ligne illisible ignorée dans \"%1\"").arg(chemin));
            }
        }
        lignes = claires;
    }
    const QMap<QString, QString> v = lireValeurs(lignes);
    // A file that gives none of the settings (random bytes, another kind of file) is refused by its
    // name, rather than leaving every folder empty for a later error to blame a base.
    static const char* const cles[] = {"RepProgramme",
                                       "RepCommun",
                                       "AdrSrvDonnees",
                                       "AdrSrvDossiers",
                                       "RepEtat",
                                       "RepImages",
                                       "RepCompta",
                                       "RepPaie",
                                       "Reptransfert",
                                       "RepScanBank",
                                       "YavClientSQLServeur",
                                       "YavClientSqlBase",
                                       "RepTemporaire",
                                       "ProgGED",
                                       "Acces",
                                       "ImageFond"};
    // A key's presence is enough, even with an empty value: a file holding just "RepCommun=" is
    // accepted.
    if (std::none_of(std::begin(cles), std::end(cles),
                     [&](const char* cle) { return v.contains(QString::fromLatin1(cle).toUpper()); }))
        throw EGestion(QStringLiteral("Fichier d'environnement \"%1\" illisible : aucun paramètre reconnu !")
                           .arg(chemin));
    // A missing key gives an empty string, which the assignments below store as it is: unlike the
    // registry, the file replaces even folders that were already set. Server addresses pass
    // through the same path resolution unharmed, since they do not start with a dot.
    auto val = [&](const char* cle) {
        return ResoudreCheminRelatif(v.value(QString::fromLatin1(cle).toUpper()).trimmed());
    };
    RepProgramme = val("RepProgramme");
    RepCommun = val("RepCommun");
    AdrSrvDonnees = val("AdrSrvDonnees");
    AdrSrvDossiers = val("AdrSrvDossiers");

    const QString cnx = parametreAdresse(AdrSrvDonnees, QStringLiteral("CNX"));
    const QString uuid = parametreAdresse(AdrSrvDonnees, QStringLiteral("UUID"));
    if (ParametrePresent(QStringLiteral("/CNX="))) {
        if (cnx.isEmpty())
            ajouterParametreAdresse(AdrSrvDonnees, QStringLiteral("cnx"),
                                    ValeurParametre(QStringLiteral("/CNX="), u'=', u' '));
    } else if (!cnx.isEmpty()) {
        AjouterParametre(QStringLiteral("/CNX=") + cnx);
    }
    // Same exchange for the UUID, with both address values read beforehand so that the additions
    // above cannot affect the test.
    if (!ParametrePresent(QStringLiteral("/UUID="))) {
        if (!uuid.isEmpty())
            AjouterParametre(QStringLiteral("/UUID=") + uuid);
    } else if (uuid.isEmpty()) {
        ajouterParametreAdresse(AdrSrvDonnees, QStringLiteral("UUID"),
                                ValeurParametre(QStringLiteral("/UUID="), u'=', u' '));
    }

    RepEtat = val("RepEtat");
    RepImages = val("RepImages");
    RepCompta = val("RepCompta");
    RepPaie = val("RepPaie");
    RepTransfert = val("Reptransfert");
    RepScanBank = val("RepScanBank");
    YavClientSQLServeur = val("YavClientSQLServeur");
    YavClientSqlBase = val("YavClientSqlBase");
    RepTemporaire = val("RepTemporaire");

    const QString ged = v.value(QStringLiteral("PROGGED")).trimmed().toUpper();
    // An empty setting is treated like "GEDVANTOR". A name that is neither this nor "AUCUN" makes
    // no call, which leaves the current choice in place.
    if (CrochetsEnvironnement().DefinirProgrammeGED) {
        if (ged.isEmpty() || ged == u"GEDVANTOR")
            CrochetsEnvironnement().DefinirProgrammeGED(2);
        else if (ged == u"AUCUN")
            CrochetsEnvironnement().DefinirProgrammeGED(0);
    }
    AccesDastel = v.value(QStringLiteral("ACCES")).trimmed().toUpper() == u"DASTEL";
    if (RepTemporaire.isEmpty())
        RepTemporaire = tempSysteme();
    ImageFond = val("ImageFond");
    // Has to come after the last folder and the image are assigned, or they would keep the literal
    // "%AppData%".
    developperRepertoires();
}

void LireRegistreRepertoires() {
    OrigineReglages = QStringLiteral("de la configuration \"Repertoires\" du registre");
    LibelleEnvironnement = lireRegistre(kRepertoires, QStringLiteral("Libelle"));
    RepTemporaire = lireRegistre(kRepertoires, QStringLiteral("WinTemporaire")).trimmed();
    if (RepTemporaire.isEmpty())
        RepTemporaire = tempSysteme();
    // The product's own executables folder comes first; the registry value serves only when it is
    // empty.
    RepProgramme = RepertoireExecutablesProduit();
    if (RepProgramme.isEmpty())
        RepProgramme = lireRegistre(kRepertoires, QStringLiteral("WinProgramme"));
    // These four folders keep a value set earlier, whereas those read below are replaced by the
    // registry's, even when it is empty.
    remplirSiVide(RepCommun, lireRegistre(kRepertoires, QStringLiteral("WinCommun")));
    remplirSiVide(RepEtat, lireRegistre(kRepertoires, QStringLiteral("WinEtats")));
    remplirSiVide(RepCompta, lireRegistre(kRepertoires, QStringLiteral("WinCompta")));
    remplirSiVide(RepPaie, lireRegistre(kRepertoires, QStringLiteral("WinPaie")));
    RepImages = lireRegistre(kRepertoires, QStringLiteral("WinImages"));
    ImageFond = lireRegistre(kRepertoires, QStringLiteral("Image de fond"));
    RepTransfert = lireRegistre(kRepertoires, QStringLiteral("WinTransfert"));
    RepScanBank = lireRegistre(kRepertoires, QStringLiteral("WinScanBank"));
    DOSCompta = lireRegistre(kRepertoires, QStringLiteral("DOSCompta"));
    DOSPaie = lireRegistre(kRepertoires, QStringLiteral("DOSPaie"));
    DOSProgramme = lireRegistre(kRepertoires, QStringLiteral("DOSProgramme"));
    DOSCommun = lireRegistre(kRepertoires, QStringLiteral("DOSCommun"));
    DOSRevAO = lireRegistre(kRepertoires, QStringLiteral("DOSRevAO"));
    VerifierMiseAJour = lireBooleenRegistre(kRepertoires, QStringLiteral("Verifier mise a jour"));
    // The payroll application gets no server addresses, even if the registry holds some;
    // ChargerParametrageCommun also skips its fallback file for it.
    if (seulementPaie()) {
        AdrSrvDonnees.clear();
        AdrSrvDossiers.clear();
    } else {
        AdrSrvDonnees = lireRegistre(kRepertoires, QStringLiteral("WinAdrSrvDonnees"));
        AdrSrvDossiers = lireRegistre(kRepertoires, QStringLiteral("WinAdrSrvDossiers"));
    }
    developperRepertoires();
    signalerRepertoireEtats();
}

// Takes the same steps as LireRegistreRepertoires from a record already fetched. A setting added
// to one of the two must be added to the other, or it will depend on which source was used.
void AppliquerEnvironnement(const TZuvEnvironnement& e) {
    OrigineReglages = QStringLiteral("de l'environnement central \"%1\"").arg(e.Libelle);
    LibelleEnvironnement = e.Libelle;
    RepTemporaire = e.WinTemporaire.trimmed().isEmpty() ? tempSysteme() : e.WinTemporaire;
    RepProgramme = RepertoireExecutablesProduit();
    if (RepProgramme.isEmpty())
        RepProgramme = e.WinProgramme;
    // Third choice, after the product's folder and the central value: the registry key of the
    // number given on the command line, so "/CONFIG:3" reads "Repertoires3".
    if (RepProgramme.isEmpty())
        RepProgramme = lireRegistre(QStringLiteral("Software\\TILGO-DREMU\\Global\\Repertoires") +
                                        ValeurParametre(QStringLiteral("/CONFIG"), u':', u' '),
                                    QStringLiteral("WinProgramme"));
    remplirSiVide(RepCommun, e.WinCommun);
    remplirSiVide(RepEtat, e.WinEtats);
    remplirSiVide(RepCompta, e.WinCompta);
    remplirSiVide(RepPaie, e.WinPaie);
    RepImages = e.WinImages;
    ImageFond = e.ImageDeFond;
    RepTransfert = e.WinTransfert;
    RepScanBank = e.WinScanBank;
    DOSCompta = e.DOSCompta;
    DOSPaie = e.DOSPaie;
    DOSProgramme = e.DOSProgramme;
    DOSCommun = e.DOSCommun;
    DOSRevAO = e.DOSRevAO;
    // "-1", "1" and "true" in any case turn the check on; other texts, the empty one included,
    // turn it off.
    const QString maj = e.VerifierMiseAJour.trimmed();
    VerifierMiseAJour =
        maj == u"-1" || maj == u"1" || maj.compare(QStringLiteral("true"), Qt::CaseInsensitive) == 0;
    if (seulementPaie()) {
        AdrSrvDonnees.clear();
        AdrSrvDossiers.clear();
    } else {
        AdrSrvDonnees = e.SrvSQLCommuns;
        AdrSrvDossiers = e.SrvSQLDossiers;
    }
    developperRepertoires();
    signalerRepertoireEtats();
}

bool ConfigurationRegistreExiste() {
    // The label serves as proof: a key whose label is empty counts as no configuration. Numbered
    // configurations are not looked at.
    return !lireRegistre(kRepertoires, QStringLiteral("Libelle")).isEmpty();
}

void ChargerParametrageCommun() {
    const TCrochetsEnvironnement& c = CrochetsEnvironnement();
    QString fichier = ValeurParametre(QStringLiteral("/FICHIERCONFIG="), u'=', u' ');
    // A file named on the command line wins; failing that, the one beside the program is used and
    // recorded on the command line, where later readers of the parameter find it. This also covers
    // a "/FICHIERCONFIG=" left without a name, which is an error only when that default file is
    // absent.
    if (fichier.isEmpty() && QFileInfo::exists(FichierAutoConfig())) {
        fichier = FichierAutoConfig();
        AjouterParametre(QStringLiteral("/FICHIERCONFIG=") + fichier);
    } else if (fichier.isEmpty() && ParametrePresent(QStringLiteral("/FICHIERCONFIG="))) {
        // A file asked for and not named: the registry's configuration is not what was meant.
        throw EGestion(QStringLiteral("Aucun fichier d'environnement n'est indiqué après /FICHIERCONFIG= : "
                                      "donnez le chemin du fichier d'environnement du cabinet "
                                      "(/FICHIERCONFIG=<fichier>) !"));
    }
    if (!fichier.isEmpty()) {
        LireFichierConfiguration(fichier);
    } else {
        // Values already set are kept; the registry only fills the gaps.
        if (YavClientSQLServeur.isEmpty())
            YavClientSQLServeur = lireRegistre(kRepertoires, QStringLiteral("GedVantorServeur"));
        if (YavClientSqlBase.isEmpty())
            YavClientSqlBase = lireRegistre(kRepertoires, QStringLiteral("GedVantorBase"));
        bool connecte = false;
        // The central connection needs the server, the base and the hook. If one is missing or the
        // connection fails, the registry is read instead.
        if (!YavClientSQLServeur.isEmpty() && !YavClientSqlBase.isEmpty() && c.ConnecterCollaborateurViaYAV)
            connecte = c.ConnecterCollaborateurViaYAV();
        if (connecte) {
            QString numero = ValeurParametre(QStringLiteral("/CONFIG"), u':', u' ');
            if (!ParametrePresent(QStringLiteral("/CONFIG:"))) {
                // Without "/CONFIG:", the number is found by comparing the current configuration's
                // label with those of the registry keys; -1 remains when none matches.
                numero = QStringLiteral("-1");
                const QString libelle =
                    c.LibelleConfigurationCourante ? c.LibelleConfigurationCourante() : QString();
                const QStringList cles = Registre(HKEY_CURRENT_USER).sousCles(kCle);
                for (const QString& cle : cles)
                    if (cle.startsWith(QStringLiteral("Repertoires"), Qt::CaseInsensitive) &&
                        cle.size() > 11 &&
                        lireRegistre(kCle + u'\\' + cle, QStringLiteral("Libelle")) == libelle) {
                        // "Repertoires" has 11 letters, so "Repertoires12" gives "12"; the length
                        // test above leaves out the unnumbered key, which has no number to
                        // extract.
                        numero = cle.mid(11);
                        break;
                    }
            }
            const std::optional<TZuvEnvironnement> e =
                c.EnvironnementCentral ? c.EnvironnementCentral(numero) : std::nullopt;
            // An environment without its JSON part is treated as not found.
            if (e && !e->JsonConfig.isEmpty()) {
                AppliquerEnvironnement(*e);
            } else if (EstInstallationMSIX()) {
                const QString texte = QStringLiteral(
                    "Le lancement du programme est impossible car la configuration est incomplète !\r\n"
                    "Veuillez accéder à la configuration des applications pour resynchroniser les "
                    "paramétrages.\r\nL'application va se terminer.");
                EcrireLigneErreur(texte);
                MessageDlg(texte, mtError, mbOK);
                // Asks for the end of the application, and the return that follows keeps the
                // remaining steps from running on settings that were not loaded.
                DemanderFinApplication();
                return;
            } else {
                LireRegistreRepertoires();
            }
        } else {
            LireRegistreRepertoires();
        }
        // Last resort for the server addresses, read from a text file in the common folder. If it
        // cannot be opened, both stay empty and no error is raised.
        if (!seulementPaie() && AdrSrvDonnees.isEmpty() && AdrSrvDossiers.isEmpty()) {
            QFile env(RepCommun + QStringLiteral("/EnvironnementSQL.zuv"));
            if (env.open(QIODevice::ReadOnly)) {
                const QMap<QString, QString> v = lireValeurs(AnsiVersUnicode(env.readAll()).split(u'\n'));
                // The lines were split on the line feed only, so trimming also removes the
                // carriage return left at the end of the value.
                AdrSrvDonnees = v.value(QStringLiteral("WINADRSRVDONNEES")).trimmed();
                AdrSrvDossiers = v.value(QStringLiteral("WINADRSRVDOSSIERS")).trimmed();
            }
        }
        if (ParametrePresent(QStringLiteral("/CNX=")))
            ajouterParametreAdresse(AdrSrvDonnees, QStringLiteral("cnx"),
                                    ValeurParametre(QStringLiteral("/CNX="), u'=', u' '));
        // Folders are created only when there is no data server address; otherwise they are just
        // traced. Taken after the fallback file and the "cnx" addition, which can both change the
        // address.
        const bool fichiers = AdrSrvDonnees.trimmed().isEmpty();
        Tracer(QStringLiteral("ChargerParametrageCommun"),
               QStringLiteral("YavClientSQLServeur : ") + YavClientSQLServeur);
        Tracer(QStringLiteral("ChargerParametrageCommun"),
               QStringLiteral("YavClientSQLBase : ") + YavClientSqlBase);
        const std::pair<const char*, QString*> dossiers[] = {{"RepTemporaire : ", &RepTemporaire},
                                                             {"RepProgramme : ", &RepProgramme},
                                                             {"RepCommun : ", &RepCommun},
                                                             {"RepEtat : ", &RepEtat},
                                                             {"RepCheminImages : ", &RepImages},
                                                             {"RepCompta : ", &RepCompta},
                                                             {"RepPaie : ", &RepPaie},
                                                             {"RepTransfert : ", &RepTransfert}};
        for (const auto& [libelle, valeur] : dossiers) {
            Tracer(QStringLiteral("ChargerParametrageCommun"), QString::fromLatin1(libelle) + *valeur);
            // An existing folder passes, as mkpath then succeeds. The setting named in the error
            // is the label up to its first space, "RepCommun : " giving "RepCommun"; the images
            // folder is recognised by its pointer because its label differs from its setting's
            // name.
            if (!valeur->isEmpty() && fichiers && !QDir().mkpath(*valeur))
                throw Exception(QStringLiteral("Impossible de créer le répertoire \"%1\"")
                                    .arg(ValeurReglageCitee(*valeur)) +
                                ReglageEnCause(valeur == &RepImages
                                                   ? QStringLiteral("RepImages")
                                                   : QString::fromLatin1(libelle).section(u' ', 0, 0)));
        }
    }
    // Done once the data address is complete, so that the copy carries the "cnx" and "UUID"
    // parameters added to it. A separate address for the files is left as it was given.
    if (AdrSrvDossiers.isEmpty() && !AdrSrvDonnees.isEmpty())
        AdrSrvDossiers = AdrSrvDonnees;
    // The help objects, on the program folder's files when they are there.
    if (const QString aide = RepProgramme + QStringLiteral("/JOXAide.cor");
        !AideEnLigneGlobale && QFileInfo::exists(aide))
        AideEnLigneGlobale = new TAideEnLigne(aide);
    // The update program is started only from these two executables, and not from the first one
    // under "/SAISIEPANIERE". Both the program and its argument are quoted, so that paths with
    // spaces stay whole: "C:/Jox/joxmajweb" "/PROG=C:/Jox/joxpaie.exe".
    if (VerifierMiseAJour) {
        const QString exe = NomExecutable();
        if ((MemeNomExecutable(exe, QStringLiteral("dazadoroz.exe")) &&
             !ParametrePresent(QStringLiteral("/SAISIEPANIERE"))) ||
            MemeNomExecutable(exe, QStringLiteral("joxpaie.exe")))
            ExecWin(u'"' + RepProgramme + QStringLiteral("/joxmajweb\" \"/PROG=") +
                        QCoreApplication::applicationFilePath() + u'"',
                    false);
    }
    if (const QString aide = RepProgramme + QStringLiteral("/JOXAide.ctx"); QFileInfo::exists(aide)) {
        // The new object is built before the old one is deleted, so a failure while reading the
        // file leaves the current help usable. Each load replaces it, whereas the general help
        // above is created only once.
        auto* contextuelle = new TAideContextuelle(aide);
        delete AideContextuelleGlobale;
        AideContextuelleGlobale = contextuelle;
    }
    AfficherImageFond();
}
