/*
 * Sends mail by handing requests to an external mail program: the constructor picks and locates
 * that program from the default mail handler, the message is written as INI request files in the
 * temporary folder, the program is run on them, and the outcome is read back from the first file.
 * The caller fills recipients, subject, body and attachments before Envoyer, which works from
 * paths and credentials captured at construction. Failures raised on the way are shown as a
 * warning and become a false result.
 */
#include "ged/U_ClientMessagerie.h"

#include "environment/gestion/U_ContexteGestion.h"
#include "environment/gestion/U_ParametresCompta.h"
#include "environment/securite/U_Securite.h"
#include "environment/yavclient/U_EnregistrementYavClient.h"
#include "foundation/echanges/U_UtilsDiversProcessus.h"
#include "foundation/noyau/U_JournalErreurs.h"
#include "foundation/noyau/U_Test.h"
#include "foundation/texte/U_UtilsDiversTexte.h"
#include "ged/U_FichierIni.h"
#include "platform/Chemins.h"
#include "platform/Registre.h"
#include <QtCore/QFile>
#include <QtCore/QFileInfo>

namespace {

const QString kProgrammeMessagerie = QStringLiteral("RORoz.exe");
const QString kSection = QStringLiteral("SRVMAIL");
const QString kMelVeskel = QStringLiteral("Client Mel Veskel");
const QString kNymelold = QStringLiteral("nymelold.Url.Mailto");

// The comparison is exact, case included. The constructor tests kMelVeskel and kNymelold again to
// choose its branch, so a name added here alone follows the branch of the other two.
bool estNomVeskel(const QString& progId) {
    return progId == kMelVeskel || progId == kNymelold ||
           progId == QStringLiteral("Messagerie YavClientSQL") ||
           progId == QStringLiteral("roroz.Url.Mailto");
}

// A missing value and a value of another type both give an empty string; the type test comes first
// because std::get would throw on another alternative. An empty name asks for the key's default
// value.
QString valeurChaine(TRacineRegistre racine, const QString& cle, const QString& nom) {
    const auto v = Registre(racine).valeur(cle, nom);
    return v && v->type() == TTypeValeurRegistre::Chaine ? std::get<QString>(v->donnee) : QString();
}

// Line breaks (CR LF, CR or LF) replaced by Remplacement.
QString remplacerSauts(const QString& texte, const QString& remplacement) {
    QString r;
    r.reserve(texte.size());
    for (qsizetype i = 0; i < texte.size(); ++i) {
        const QChar c = texte[i];
        if (c == u'\r' || c == u'\n') {
            // CR LF counts as one break, so CR LF CR LF gives two replacements and not four.
            if (c == u'\r' && i + 1 < texte.size() && texte[i + 1] == u'\n')
                ++i;
            r += remplacement;
        } else {
            r += c;
        }
    }
    return r;
}

// An INI value ends with its line, so a break inside a field would cut it short or start a stray
// line in the request.
QString enLigne(const QString& texte) {
    return remplacerSauts(texte, QStringLiteral(" "));
}

// The platform's comma-text reading: items separated by "," or by blanks (characters up to the
// space), an item between double quotes keeping its blanks and commas ("" inside standing for
// one double quote), an empty item between two commas and after a final comma.
QStringList lireListeVirgules(const QString& texte) {
    // Example: a b,,"c, d" gives four items: a, b, an empty one, then c, d with its comma. The
    // blank after a ends an item just as a comma does.
    QStringList r;
    const qsizetype n = texte.size();
    // The bound is tested first, so the skipping loops can run up to the end of the text without a
    // check of their own.
    auto blanc = [&](qsizetype i) { return i < n && texte[i] != QChar(0) && texte[i].unicode() <= u' '; };
    qsizetype i = 0;
    while (blanc(i))
        ++i;
    while (i < n) {
        QString item;
        if (texte[i] == u'"') {
            ++i;
            while (i < n) {
                if (texte[i] == u'"') {
                    if (i + 1 < n && texte[i + 1] == u'"') {
                        item += u'"';
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                item += texte[i++];
            }
        } else {
            while (i < n && texte[i].unicode() > u' ' && texte[i] != u',')
                item += texte[i++];
        }
        r << item;
        while (blanc(i))
            ++i;
        if (i < n && texte[i] == u',') {
            // The outer loop stops once the comma is passed, so the empty item after a final comma
            // has to be added here: "a," gives a and an empty item.
            if (i + 1 == n)
                r << QString();
            ++i;
            while (blanc(i))
                ++i;
        }
    }
    return r;
}

void tracerBooleen(const QString& nom, bool valeur) {
    Tracer(nom, QStringLiteral("%1 = \"%2\"").arg(nom, BooleenEnTexteAnglais(valeur)));
}

} // namespace

QString MessagerieParDefaut() {
    const QString choix = QStringLiteral(
        "Software\\Microsoft\\Windows\\Shell\\Associations\\UrlAssociations\\MAILTO\\UserChoice");
    const QString clients = QStringLiteral("SOFTWARE\\Clients\\Mail");
    QString r;
    // The existence of the key decides, not its content: when it exists with no usable Progid the
    // result is empty, and the Clients\Mail keys are not consulted. Otherwise the user's entry
    // goes before the machine's.
    if (Registre(HKEY_CURRENT_USER).cleExiste(choix)) {
        r = valeurChaine(HKEY_CURRENT_USER, choix, QStringLiteral("Progid")).trimmed();
    } else {
        r = valeurChaine(HKEY_CURRENT_USER, clients, QString());
        if (r.isEmpty())
            r = valeurChaine(HKEY_LOCAL_MACHINE, clients, QString());
    }
    Tracer(QStringLiteral("MessagerieParDefaut"), QStringLiteral("MessagerieParDefaut = \"%1\"").arg(r));
    return r;
}

bool ClientMessagerieVeskelParDefaut() {
    const bool r = estNomVeskel(MessagerieParDefaut());
    tracerBooleen(QStringLiteral("ClientMessagerieVeskelParDefaut"), r);
    return r;
}

// Builds a whole client just to read its state, so the registry and the INI file are read again at
// each call and a change in them shows at once.
bool ClientMessagerieVeskelInstalle() {
    const bool r = TClientMessagerieVeskel().Installe();
    tracerBooleen(QStringLiteral("ClientMessagerieVeskelInstalle"), r);
    return r;
}

// Leaves early, with no program path set, when the default handler is not one of the recognised
// names or the INI path is empty. Otherwise the handler's name decides the INI section, the test
// for installation and the form of the command line.
TClientMessagerieVeskel::TClientMessagerieVeskel() {
    const QString defaut = MessagerieParDefaut();
    if (!estNomVeskel(defaut))
        return;
    FUser = CodeCollaborateurCourant();
    FPass = MotDePasseCollaborateurCourant();
    const QString ini = CheminIniClientVeskel();
    if (ini.isEmpty())
        return;
    QString dossier;
    if (defaut != kMelVeskel && defaut != kNymelold) {
        dossier = CheminUnix(LireValeurIni(ini, QStringLiteral("DOVIVADUZIR"), QStringLiteral("REPEXE")));
        // Here installed means that the program file is really present in the configured folder.
        FInstalle =
            !dossier.isEmpty() && QFileInfo(TrouverFichierSansCasse(dossier, kProgrammeMessagerie)).isFile();
        FServeur = YavClientSQLServeur;
        FBase = YavClientSqlBase;
    } else {
        dossier = CheminUnix(LireValeurIni(ini, QStringLiteral("DAZEVARE"), QStringLiteral("REPEXE")));
        FVersionSQL = false;
        const QString env =
            CheminUnix(LireValeurIni(ini, QStringLiteral("DAZEVARE"), QStringLiteral("DernierEnv")));
        const QString yavtel =
            env.isEmpty() ? QString() : TrouverFichierSansCasse(env, QStringLiteral("PARAM/Yavtel.ini"));
        // In this branch installed rests on the OUI flag of the parameter file alone; the presence
        // of the program is only tested later, in Envoyer.
        if (!yavtel.isEmpty() && QFileInfo(yavtel).isFile())
            FInstalle = LireValeurIni(yavtel, QStringLiteral("MESSAGERIE"),
                                      QStringLiteral("Client_Messagerie_Veskel")) == QStringLiteral("OUI");
    }
    FCheminProg =
        dossier.isEmpty() ? kProgrammeMessagerie : TrouverFichierSansCasse(dossier, kProgrammeMessagerie);
}

// Semicolons become commas before the split, so both separate recipients, even a semicolon between
// double quotes. Each resulting item gets its own request file.
void TClientMessagerieVeskel::SetDestinataire(const QString& Texte) {
    FLstDestinataire = lireListeVirgules(QString(Texte).replace(u';', u','));
}

void TClientMessagerieVeskel::ecrireDemandes(const QString& dossier, QStringList& fichiers) const {
    // An empty recipient list still yields one pass, hence one request with a blank DEST. Envoyer
    // relies on this when it takes the first file.
    const QStringList adresses = FLstDestinataire.isEmpty() ? QStringList{QString()} : FLstDestinataire;
    QString joints;
    for (const QString& f : FichierJoint)
        joints += enLigne(f) + u';';
    for (qsizetype i = 0; i < adresses.size(); ++i) {
        const QString adresse = enLigne(adresses[i]);
        QStringList lignes{QStringLiteral("[SRVMAIL]"), QStringLiteral("MODE=EXTERNE"),
                           QStringLiteral("ACTION=ENVOI")};
        // The address fills all three places: for x the line is DEST=?<TAB>x<TAB>x<TAB>x<RC>,
        // where the tags are literal text and not control characters.
        lignes << (adresse.isEmpty() ? QStringLiteral("DEST=")
                                     : QStringLiteral("DEST=?<TAB>%1<TAB>%1<TAB>%1<RC>").arg(adresse));
        lignes << QStringLiteral("SUJET=") + enLigne(Sujet);
        // Unlike the subject, the body keeps its layout: breaks and tabs travel as tags on a
        // single line, so two lines A and B become CORPS=A<RC>B.
        lignes << QStringLiteral("CORPS=") +
                      remplacerSauts(Corps, QStringLiteral("<RC>")).replace(u'\t', QStringLiteral("<TAB>"));
        if (!FichierJoint.isEmpty())
            lignes << QStringLiteral("FIC_JOINT=") + joints;
        lignes << QStringLiteral("AUTO=NON");
        // The first file has no number: three recipients give Demande.ini, Demande1.ini and
        // Demande2.ini. Envoyer's wildcard depends on this common prefix.
        const QString fichier = JoindreChemin(
            dossier, QStringLiteral("Demande%1.ini").arg(i == 0 ? QString() : QString::number(i)));
        QString erreur;
        // A failed write stops the series before the program is started; the requests already
        // written stay in the folder until the next send clears it.
        if (!EcrireFichierAnsiPrive(fichier, lignes, erreur))
            throw EGestionErreurClientMessagerieVeskel(
                QStringLiteral("Impossible d'écrire le fichier \"%1\" : %2 !").arg(fichier, erreur));
        fichiers << fichier;
    }
}

// FVersionSQL selects between two option syntaxes, with a dash or a slash; only the dash form
// carries server and base. The final arg call applies to the -MULTIPLE literal alone, so a percent
// sign in a path or name is left untouched.
QString TClientMessagerieVeskel::ligneCommande(const QString& demande, bool multiple) const {
    const QString drapeau = multiple ? QStringLiteral("OUI") : QStringLiteral("NON");
    if (FVersionSQL) {
        QString motDePasse;
        ParametreMotDePasse(FPass, motDePasse);
        return CiterArgument(FCheminProg) + QStringLiteral(" -USER=") + CiterArgument(FUser) + u' ' +
               motDePasse + QStringLiteral(" -SERVEUR=") + CiterArgument(FServeur) +
               QStringLiteral(" -BASE=") + CiterArgument(FBase) + QStringLiteral(" -DEMANDE=") +
               CiterArgument(demande) + QStringLiteral(" -MULTIPLE=%1").arg(drapeau);
    }
    return CiterArgument(FCheminProg) + QStringLiteral(" /UTILISATEUR=") + CiterArgument(FUser) +
           QStringLiteral(" /PASSE=") + CiterArgument(FPass) + QStringLiteral(" /DEMANDE=") +
           CiterArgument(demande) + QStringLiteral(" /MULTIPLE=") + drapeau;
}

bool TClientMessagerieVeskel::Envoyer() {
    QString premier;
    try {
        if (!FInstalle)
            throw EGestionErreurClientMessagerieVeskel(
                QStringLiteral("Le client de messagerie n'est pas installé !"));
        if (!QFileInfo(CheminUnix(FCheminProg)).isFile())
            throw EGestionErreurClientMessagerieVeskel(
                QStringLiteral("Fichier introuvable ! \"%1\"").arg(FCheminProg));
        const QString dossier = RepertoireTemporaireEffectif();
        if (dossier.isEmpty())
            throw EGestionErreurClientMessagerieVeskel(
                QStringLiteral("Le répertoire temporaire est inaccessible !"));
        // Must run before ecrireDemandes, or it would delete the new requests. It clears every INI
        // file of the folder, so that a Demande2.ini left by a longer send cannot match the
        // wildcard of a shorter one.
        for (const QString& nom : EntreesSelonMasque(dossier, QStringLiteral("*.ini"), false))
            QFile::remove(JoindreChemin(dossier, nom));
        QStringList fichiers;
        ecrireDemandes(dossier, fichiers);
        premier = fichiers.first();
        const bool multiple = fichiers.size() > 1;
        // With several requests the program receives one pattern, which also matches the
        // unnumbered Demande.ini, together with the OUI flag; a single request is passed by its
        // exact path.
        const QString demande = multiple ? JoindreChemin(dossier, QStringLiteral("Demande*.ini")) : premier;
        // Not checked again nor traced: the line holds the password argument.
        const QString programme = CheminUnix(FCheminProg);
        const qsizetype separateur = programme.lastIndexOf(u'/');
        int code = -1;
        // The exit code is not used, since the verdict comes from the request file. The folder
        // part of the program path goes along, with a minimum length of 1 so that a program
        // directly under the root gives "/" and not an empty string.
        ExecWinAttendreCode(ligneCommande(demande, multiple), code, false, SW_SHOWNORMAL,
                            separateur < 0 ? QString() : programme.left(std::max<qsizetype>(separateur, 1)));
    } catch (const EGestionErreurClientMessagerieVeskel& e) {
        _MessageDlg(e.Message(), mtWarning, mbOK);
        return false;
    }
    // The requests are written without an ETAT entry, so TRAITE can only have been put there
    // afterwards. A file that has vanished counts as not sent.
    return QFileInfo(premier).isFile() &&
           LireValeurIni(premier, kSection, QStringLiteral("ETAT")) == QStringLiteral("TRAITE");
}

// Blank attachment names are dropped, as each would otherwise add an empty entry to FIC_JOINT. A
// new client is built per call, so the current default handler applies.
bool EnvoyerMessage(const QString& Destinataires, const QString& Sujet, const QString& Corps,
                    const QStringList& FichiersJoints) {
    TClientMessagerieVeskel client;
    client.SetDestinataire(Destinataires);
    client.Sujet = Sujet;
    client.Corps = Corps;
    for (const QString& f : FichiersJoints)
        if (!f.trimmed().isEmpty())
            client.FichierJoint << f.trimmed();
    return client.Envoyer();
}

// A blank file name means no attachment, and the message is still sent.
bool EnvoyerMessageAvecFichier(const QString& Destinataires, const QString& Sujet, const QString& Corps,
                               const QString& Fichier) {
    return EnvoyerMessage(Destinataires, Sujet, Corps,
                          Fichier.trimmed().isEmpty() ? QStringList() : QStringList{Fichier});
}
