#include "generateur/GenerateurCabinet.h"
#include "generateur/BasesServeur.h"
#include "generateur/CachesRubriques.h"
#include "generateur/ChantierCabinet.h"
#include "generateur/DonneesCabinet.h"
#include "generateur/DonneesPaie.h"
#include "generateur/StructuresCabinet.h"

#include "data/U_ModeleBase.h"
#include "environment/gestion/U_ContexteGestion.h"
#include "environment/yavclient/U_FournisseurYavClientLocal.h"
#include "foundation/noyau/U_UtilsDivers.h"
#include "foundation/texte/U_Cryptage.h"
#include "platform/CodePages.h"
#include "platform/DateJour.h"
#include "platform/ErreurSysteme.h"
#include "platform/Exception.h"
#include "platform/jet/JetStore.h"

#include <QtCore/QCryptographicHash>
#include <QtCore/QDate>
#include <QtCore/QDateTime>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QRandomGenerator>
#include <QtCore/QRegularExpression>
#include <QtCore/QScopeGuard>
#include <QtCore/QTemporaryDir>
#include <algorithm>
#include <atomic>
#include <cerrno>
#include <condition_variable>
#include <cstdio>
#include <fcntl.h>
#include <memory>
#include <mutex>
#include <nlohmann/json.hpp>
#include <sqlite3.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace generateur {

namespace {

// The exercise of every generated dossier: fixed, so that a firm does not depend on the day.
constexpr int kAnneeExercice = 2025;
// Documents unknown to the central database are numbered from here (never given otherwise).
constexpr qint64 kPremierDocumentInconnu = 900000000;

const std::vector<TColonneGeneree> kColonnes = {
    {"D_COMPTA", "ECRITURE", "ECR_GED", false, "JNL_CODE"},
    {"D_COMPTA", "HISTO_ECRITURE", "HE_GED", false, "JNL_CODE"},
    {"D_COMPTA", "HISTO_LIGNE_ECRITURE", "HLE_GED", false, "HLE_PIECE"},
    {"D_COMPTA", "LIGNE_ECRITURE", "LE_GED", false, "LE_PIECE"},
    {"D_COMPTA", "CERFA_TVA", "CT_DAA_ID", true, nullptr},
    {"D_COMPTA", "CORRESP_MODELES_CYCLES", "DAA_ID_DOCUMENT", true, nullptr},
    {"D_COMPTA", "DOCUMENT_COMPTE", "DAA_ID", true, nullptr},
    {"D_COMPTA", "DOCUMENT_CYCLE", "DAA_ID", true, nullptr},
    {"D_COMPTA", "RELEVE_BQ", "DAA_ID", true, nullptr},
    {"D_IMMO", "IMMOBILISATIONS", "IM_DAA_ID", true, nullptr},
    {"D_REVISION", "ABO_REPART", "DAA_ID", true, nullptr},
    {"D_REVISION", "CREANCE", "DAA_ID", true, nullptr},
    {"D_REVISION", "CREDIT_BAIL", "CB_DAA_ID", true, nullptr},
    {"D_REVISION", "EMPRUNT", "EMP_DAA_ID", true, nullptr},
    {"D_REVISION", "PARAM_CHARG_SOCIALES", "DAA_ID", true, nullptr},
    {"D_REVISION", "RAP_DADS", "DAA_ID", true, nullptr},
    {"D_REVISION", "SUB_EQUIP", "DAA_ID", true, nullptr},
    {"D_REVISION", "TRANSFERT_CHARGE", "DAA_ID", true, nullptr},
    {"D_REVISION", "VMP", "DAA_ID", true, nullptr},
};

QString l1(const char* s) {
    return QString::fromLatin1(s);
}
double jour(int a, int m, int j) {
    return DateEnJour(QDate(a, m, j));
}

void creerDossier(const QString& chemin) {
    if (!QDir().mkpath(chemin))
        throw Exception(QStringLiteral("Impossible de créer le répertoire \"%1\"").arg(chemin));
}

void ecrireFichier(const QString& chemin, const QByteArray& octets) {
    QFile f(chemin);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(octets) != octets.size())
        throw Exception(
            QStringLiteral("Impossible d'écrire le fichier \"%1\" : %2").arg(chemin, f.errorString()));
}

// A copy that fails says why, in French (a full disk: "plus de place sur le disque"); the copy
// keeps the source's permissions.
void copierFichier(const QString& source, const QString& cible) {
    QFile::remove(cible);
    const auto refus = [&](int erreur) {
        throw Exception(QStringLiteral("Impossible de copier \"%1\" vers \"%2\" : %3")
                            .arg(source, cible, TexteErreurSysteme(erreur)));
    };
    const int entree = ::open(QFile::encodeName(source).constData(), O_RDONLY | O_CLOEXEC);
    if (entree < 0)
        refus(errno);
    const auto fermerEntree = qScopeGuard([entree] { ::close(entree); });
    struct stat st {};
    if (::fstat(entree, &st) != 0)
        refus(errno);
    const int sortie = ::open(QFile::encodeName(cible).constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC,
                              st.st_mode & 07777);
    if (sortie < 0)
        refus(errno);
    bool fermee = false;
    const auto fermerSortie = qScopeGuard([&] {
        if (!fermee)
            ::close(sortie);
    });
    char tampon[1 << 16];
    for (;;) {
        ssize_t lus = ::read(entree, tampon, sizeof tampon);
        if (lus < 0 && errno == EINTR)
            continue;
        if (lus < 0)
            refus(errno);
        if (lus == 0)
            break;
        for (const char* p = tampon; lus > 0;) {
            const ssize_t ecrits = ::write(sortie, p, std::size_t(lus));
            if (ecrits < 0 && errno == EINTR)
                continue;
            if (ecrits < 0)
                refus(errno);
            p += ecrits;
            lus -= ecrits;
        }
    }
    fermee = true;
    if (::close(sortie) != 0)
        refus(errno);
}

constexpr auto insertion = &TexteInsertion;
constexpr auto inserer = &InsererLigne;

QString motDePasseStocke(const QString& code, const QString& clair) {
    return CrypterMotDePasse(clair, CleMotDePasse(),
                             code.compare(QStringLiteral("ADMIN"), Qt::CaseInsensitive) == 0);
}

// One exchange rate of the US dollar, in the commons and in every dossier.
void ecrireParite(TJetStore& s) {
    inserer(s, "PARITES_JOUR",
            {QStringLiteral("PARITES_CODE"), QStringLiteral("PARITES_JOUR_DATE"),
             QStringLiteral("PARITES_JOUR_TAUX"), QStringLiteral("PARITES_JOUR_TAUX_DIV")},
            {QStringLiteral("USD"), jour(kAnneeExercice, 1, 1), 1.1, 1.0 / 1.1});
}

// The upgrade's data script ("donnees.ver" of the Base folder): the account categories of the
// reference charts, which the categories' step merges into the accounting commons (for the
// generated chart: two new categories, the roots of one widened, one unchanged, and a chart the
// firm does not use), then the end mark. Sections: "@" and the table, one line passed over, the
// column line, then one row a line (";" between values; roots as comma text).
QString texteDonneesMiseAJour() {
    const char* const lignes[] = {
        "@CATEGORIE",
        "Catégories de comptes des plans de référence",
        "CAT_LIB;CAT_RACINES;PR_CODE",
        "Fournisseurs;401;PCG",
        "Clients;411;PCG",
        "Charges externes;\"6065,6265,6068\";PCG",
        "Prestations de services;7065;PCG",
        "Fournisseurs;401;AGR",
        "@FIN",
    };
    QString texte;
    for (const char* l : lignes)
        texte += QString::fromUtf8(l) + QStringLiteral("\r\n");
    return texte;
}

// ---- The commons

void remplirCommun(TJetStore& s, const TOptionsCabinet& o, const QStringList& codes) {
    const QString cab = o.codeCabinet;
    inserer(s, "CABINET",
            {QStringLiteral("CAB_CODE"), QStringLiteral("CAB_RS"), QStringLiteral("CAB_TYPE"),
             QStringLiteral("CAB_YAV_CLIENT"), QStringLiteral("CAB_WS_ENVOI"),
             QStringLiteral("CAB_VISEUR_CONV"), QStringLiteral("CAB_POSTAL"), QStringLiteral("CAB_BUREAU"),
             QStringLiteral("CAB_PAYS"), QStringLiteral("CAB_PROTEGER_PDF"), QStringLiteral("CAB_MDP_PDF")},
            {cab, o.raisonSociale, o.typeCabinet, o.yavClient, false, false, QStringLiteral("75001"),
             QStringLiteral("PARIS"), QStringLiteral("FRA"), o.protegerPdf, o.motDePassePdf});

    const QStringList colonnesDossier = {QStringLiteral("CAB_CODE"),
                                         QStringLiteral("DOS_CODE"),
                                         QStringLiteral("DOS_RS"),
                                         QStringLiteral("DOS_DEB_EX0"),
                                         QStringLiteral("DOS_FIN_EX0"),
                                         QStringLiteral("DOS_MON_EX0"),
                                         QStringLiteral("DOS_APPLI"),
                                         QStringLiteral("DOS_IMP"),
                                         QStringLiteral("DOS_GRP_TYPE"),
                                         QStringLiteral("PR_CODE"),
                                         QStringLiteral("ADR_CODE"),
                                         QStringLiteral("DOS_MDP"),
                                         QStringLiteral("DOS_PAYS"),
                                         QStringLiteral("DOS_MORALE"),
                                         QStringLiteral("DOS_PUBLI_WEB"),
                                         QStringLiteral("DOS_PUBLI_WEB_PAIE"),
                                         QStringLiteral("DOS_TENUE"),
                                         QStringLiteral("DOS_ETRANGER"),
                                         QStringLiteral("DOS_IMPOSITION_FR"),
                                         QStringLiteral("DOS_BLOQUE"),
                                         QStringLiteral("DOS_BLOQUE_PAIE"),
                                         QStringLiteral("BQE_CODE"),
                                         QStringLiteral("DOS_ARRET_ACTIVITE")};
    const QString sqlDossier = insertion("DOSSIER", colonnesDossier);
    for (const QString& code : codes) {
        const QString mdp = o.motsDePasseDossiers.value(code);
        s.executer(sqlDossier, {cab,
                                code,
                                QStringLiteral("Dossier %1").arg(code),
                                jour(kAnneeExercice, 1, 1),
                                jour(kAnneeExercice, 12, 31),
                                QStringLiteral("E"),
                                QStringLiteral("CIO"),
                                QStringLiteral("N"),
                                QStringLiteral(""),
                                QStringLiteral("PCG"),
                                code,
                                mdp.isEmpty() ? QStringLiteral("") : CrypterMotDePasse(mdp, CleMotDePasse()),
                                QStringLiteral("FRA"),
                                true,
                                o.copieWeb,
                                false,
                                true,
                                false,
                                true,
                                0,
                                0,
                                0,
                                0});
    }

    // Rights: functions, profiles, the functions of the accounting profile.
    const std::pair<const char*, const char*> fonctions[] = {{"TGED", "Accès à la GED"},
                                                             {"TSVG", "Sauvegarde"},
                                                             {"TRST", "Restauration"},
                                                             {"CDDI", "Comptabilité Dastel Web"},
                                                             {"RCRQ", "Révision"}};
    for (const auto& [code, lib] : fonctions) {
        inserer(s, "FONCTION", {QStringLiteral("FONC_CODE"), QStringLiteral("FONC_LIB")},
                {l1(code), QString::fromUtf8(lib)});
        inserer(s, "INST_FONCTION", {QStringLiteral("FONC_CODE"), QStringLiteral("FONC_ACCESCLIENT")},
                {l1(code), qstrcmp(code, "TGED") == 0});
    }
    QMap<QString, QString> profils = {{QStringLiteral("ADMI"), QStringLiteral("Administrateur")},
                                      {QStringLiteral("RIEN"), QStringLiteral("Aucun droit")},
                                      {QStringLiteral("COMP"), QStringLiteral("Comptable")}};
    for (const TCollaborateurGenere& c : o.collaborateurs)
        if (!c.securite.isEmpty() && !profils.contains(c.securite))
            profils.insert(c.securite, QString(QStringLiteral("Profil ") + c.securite));
    for (auto it = profils.cbegin(); it != profils.cend(); ++it)
        inserer(s, "SECURITE", {QStringLiteral("SECU_CODE"), QStringLiteral("SECU_LIB")},
                {it.key(), it.value()});
    for (const char* f : {"TGED", "TSVG"})
        inserer(s, "SECURITE_FONCTION", {QStringLiteral("SECU_CODE"), QStringLiteral("FONC_CODE")},
                {QStringLiteral("COMP"), l1(f)});

    for (const TCollaborateurGenere& c : o.collaborateurs) {
        inserer(s, "COLLABORATEUR",
                {QStringLiteral("COL_CODE"), QStringLiteral("COL_LIB"), QStringLiteral("COL_MDP")},
                {c.code, c.libelle.isEmpty() ? c.code : c.libelle, motDePasseStocke(c.code, c.motDePasse)});
        inserer(s, "DOSSIER_COLLABORATEUR_SECURITE",
                {QStringLiteral("COL_CODE"), QStringLiteral("SECU_CODE"), QStringLiteral("CAB_CODE"),
                 QStringLiteral("DOS_CODE")},
                {c.code, c.securite, c.cabinetDroits.isEmpty() ? cab : c.cabinetDroits, QStringLiteral("")});
    }
    s.executer(QStringLiteral("INSERT INTO CONTROLESECU (SOMME) VALUES ('123456789')"));

    inserer(s, "PARAMETRES_APPLICATION", {QStringLiteral("PAR_GENECR_LOCAL")}, {false});
    inserer(s, "PLAN_CLASSEMENT",
            {QStringLiteral("FONC_CODE"), QStringLiteral("ARBOGED_CH"), QStringLiteral("ARBOGED_ID"),
             QStringLiteral("PC_MODE_AUTO")},
            {QStringLiteral("TGED"), QStringLiteral("Comptabilité"), 1, false});
    inserer(s, "PARITES", {QStringLiteral("PARITES_CODE"), QStringLiteral("PARITES_LIB")},
            {QStringLiteral("USD"), QStringLiteral("Dollar américain")});
    ecrireParite(s);
    inserer(s, "IDENTITE", {QStringLiteral("IDT_NOM"), QStringLiteral("IDT_VERSION")},
            {o.raisonSociale, QStringLiteral("1.0")});
    inserer(s, "PLAN_REFERENCE", {QStringLiteral("PR_CODE"), QStringLiteral("PR_LIB")},
            {QStringLiteral("PCG"), QStringLiteral("Plan comptable général")});
    for (const char* racine : {"401", "411", "512", "6", "7"})
        inserer(s, "RACINE_REFERENCE",
                {QStringLiteral("PR_CODE"), QStringLiteral("RR_RAC"), QStringLiteral("RR_LIB")},
                {QStringLiteral("PCG"), l1(racine), QString(QStringLiteral("Racine ") + l1(racine))});
    inserer(s, "MENU_COMPLEMENTAIRE",
            {QStringLiteral("MCOMP_LIB"), QStringLiteral("MCOMP_PROG"), QStringLiteral("MCOMP_ORDRE"),
             QStringLiteral("MCOMP_COMPTA"), QStringLiteral("MCOMP_PAIE")},
            {QStringLiteral("Calculatrice"), QStringLiteral("gnome-calculator"), 1, true, false});
}

void remplirCommunCompta(TJetStore& s, const TOptionsCabinet& o) {
    const QString cycles = QStringLiteral("123ABCDEFGHIJKLMN");
    for (const QChar c : cycles)
        inserer(s, "CYCLE",
                {QStringLiteral("CYC_CODE"), QStringLiteral("CYC_LIB"), QStringLiteral("CYC_AUTRES")},
                {QString(c), QString(QStringLiteral("Cycle ") + c), c == u'K'});
    inserer(s, "PARAMETRAGE", {QStringLiteral("PAR_VER_CYCLE")}, {1});
    // The account roots of the review cycles (the longest root wins).
    const std::pair<const char*, char> racines[] = {
        {"40", 'F'}, {"41", 'D'}, {"51", 'E'}, {"6", 'G'}, {"7", 'H'}};
    for (const auto& [racine, cycle] : racines)
        inserer(s, "RACINE_CYCLE", {QStringLiteral("RC_RACINE"), QStringLiteral("CYC_CODE")},
                {QString::fromLatin1(racine), QString(QChar::fromLatin1(cycle))});
    inserer(s, "CABINET_PARAMETRE",
            {QStringLiteral("CAB_CODE"), QStringLiteral("CAB_LA0"), QStringLiteral("ARBOGED_ID_AC"),
             QStringLiteral("ARBOGED_ID_VE"), QStringLiteral("CAB_DOS_CODE"),
             QStringLiteral("CAB_AFF_DATE_EDITION"), QStringLiteral("CAB_SAISIE_SUPERV"),
             QStringLiteral("CAB_ECH")},
            {o.codeCabinet, QStringLiteral(""), 1, 2, QStringLiteral(""), QStringLiteral("O"),
             QStringLiteral("N"), false});
    if (o.donneesDeTravail)
        EcrireDonneesCommunCompta(s, o.codeCabinet);
}

// ---- The dossier bases

// Whether the family's bases are Jet files (not a server schema nor a SQLite reference base).
bool baseJet(const char* famille) {
    for (const char* autre : {"YAV_CLIENT", "D_QUOREL", "C_GRCD", "C_PLAQCD"})
        if (qstricmp(famille, autre) == 0)
            return false;
    return true;
}

// The empty bases of every family, made once per process from their structure files: a firm's
// bases are copies of them. A failed making is raised and tried again at the next call.
// Making them is most of a small firm's cost; the processes of one test run share them through
// the folder OMBRISEL_MODELES_BASES names (scripts/test gives each run its own): the first process
// publishes its models there under the digest of the structures, the next ones copy from it.
QString baseVide(const char* famille) {
    static std::mutex verrou;
    static std::unique_ptr<QTemporaryDir> dossier;
    static QString modeles;
    std::lock_guard g(verrou);
    if (modeles.isEmpty()) {
        QCryptographicHash empreinte(QCryptographicHash::Sha256);
        for (const TFamilleBase& f : FamillesBases())
            empreinte.addData(QByteArray(QByteArray(f.nom) + '\n' + TexteStructure(f) + '\n'));
        const QString partage = qEnvironmentVariable("OMBRISEL_MODELES_BASES");
        const QString publie =
            partage.isEmpty() ? QString()
                              : partage + u'/' + QString::fromLatin1(empreinte.result().toHex().left(16));
        if (!publie.isEmpty() && QFileInfo::exists(publie + QStringLiteral("/fait"))) {
            modeles = publie;
        } else {
            if (!partage.isEmpty())
                creerDossier(partage);
            auto d = partage.isEmpty()
                         ? std::make_unique<QTemporaryDir>()
                         : std::make_unique<QTemporaryDir>(partage + QStringLiteral("/en-cours-XXXXXX"));
            if (!d->isValid())
                throw Exception(QStringLiteral("Impossible de créer un répertoire temporaire : %1")
                                    .arg(d->errorString()));
            for (const TFamilleBase& f : FamillesBases()) {
                if (!baseJet(f.nom))
                    continue;
                const QString structure =
                    d->path() + QStringLiteral("/DB_") + l1(f.nom) + QStringLiteral(".STRUCT");
                ecrireFichier(structure, TexteStructure(f));
                CreerBaseModele(structure, d->path() + u'/' + l1(f.nom) + QStringLiteral(".MDB"));
            }
            ecrireFichier(d->path() + QStringLiteral("/fait"), QByteArray());
            // Published whole by a rename; a process that published first keeps its models.
            if (!publie.isEmpty() && QDir().rename(d->path(), publie)) {
                d->setAutoRemove(false);
                modeles = publie;
            } else if (!publie.isEmpty() && QFileInfo::exists(publie + QStringLiteral("/fait"))) {
                modeles = publie;
            } else {
                modeles = d->path();
                dossier = std::move(d);
            }
        }
    }
    return modeles + u'/' + l1(famille) + QStringLiteral(".MDB");
}

// A SQLite reference base of the Base folder with the tables of its family, empty.
void creerBaseSQLite(const char* famille, const QString& fichier) {
    sqlite3* db = nullptr;
    const int ouverture = sqlite3_open_v2(fichier.toUtf8().constData(), &db,
                                          SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    std::unique_ptr<sqlite3, int (*)(sqlite3*)> garde(db, sqlite3_close);
    if (ouverture != SQLITE_OK)
        throw Exception(QStringLiteral("Impossible de créer la base \"%1\" !").arg(fichier));
    QString sql = QStringLiteral("BEGIN;");
    for (const QString& instruction : CreationTablesSQLite(FamilleBase(l1(famille))))
        sql += instruction + u';';
    sql += QStringLiteral("COMMIT;");
    char* erreur = nullptr;
    if (sqlite3_exec(db, sql.toUtf8().constData(), nullptr, nullptr, &erreur) != SQLITE_OK) {
        const QString texte = QString::fromUtf8(erreur ? erreur : "");
        sqlite3_free(erreur);
        throw Exception(QStringLiteral("Impossible de créer la base \"%1\" : %2").arg(fichier, texte));
    }
}

// The payroll commons with the rubrique cache files of the reference commons, the vintages' model
// and each dossier's payroll bases of the vintages asked for, tied to their dossier.
void genererPaie(const TCabinetGenere& r, const TOptionsCabinet& o) {
    copierFichier(baseVide("C_PAIECD"), r.repCommun + QStringLiteral("/C_PAIECD.MDB"));
    copierFichier(baseVide("C_PAIE"), r.repCommun + QStringLiteral("/C_PAIE.MDB"));
    if (o.donneesPaie) {
        TJetStore reference(r.repCommun + QStringLiteral("/C_PAIECD.MDB"));
        TJetStore cabinet(r.repCommun + QStringLiteral("/C_PAIE.MDB"));
        TJetTransaction tr(reference), tc(cabinet);
        EcrireDonneesCommunsPaie(reference, cabinet, o.millesimesPaie);
        tr.valider();
        tc.valider();
    }
    // The rubriques' cache files are those of the reference base as written.
    EcrireCachesRubriques(r.repCommun + QStringLiteral("/C_PAIECD.MDB"), r.repCommun);
    copierFichier(baseVide("D_PAIE"), r.repBase + QStringLiteral("/D_PAIE.MDB"));
    for (const QString& code : r.codesDossiers) {
        const QString repertoire = r.repPaie + u'/' + NomRepertoireDossier(o.codeCabinet, code);
        creerDossier(repertoire);
        for (const int annee : o.millesimesPaie) {
            const QString chemin = repertoire + QStringLiteral("/D_PAIE%1.MDB").arg(annee);
            copierFichier(baseVide("D_PAIE"), chemin);
            TJetStore s(chemin);
            TJetTransaction t(s);
            inserer(s, "PARAMETRE",
                    {QStringLiteral("PAR_CABDOS"), QStringLiteral("PAR_PAIE_DECAL"),
                     QStringLiteral("PAR_PAIE_DECAL_FISCAL"), QStringLiteral("PAR_CLOTURE"),
                     QStringLiteral("PAR_VERSION_CAISSE")},
                    {CrypterMotDePasse(o.codeCabinet + code, CleMotDePasse()), false, false, false, 0});
            if (o.donneesPaie)
                EcrireDonneesDossierPaie(s, code, annee);
            t.valider();
        }
    }
}

struct TModeles {
    QString compta, immo, revision;
};

// The parameter rows and the few accounts and journals every dossier holds.
void remplirDossierCompta(TJetStore& s, const TOptionsCabinet& o, const QString& code) {
    const QString mdp = o.motsDePasseDossiers.value(code);
    inserer(s, "PARAMETRE_COMPTA",
            {QStringLiteral("PAR_CODE"),
             QStringLiteral("PAR_REV_DATE"),
             QStringLiteral("PAR_RETIRER_CTS"),
             QStringLiteral("PAR_CABDOS"),
             QStringLiteral("PAR_MDP"),
             QStringLiteral("PAR_NIV_ANA"),
             QStringLiteral("PAR_VER_CYCLE"),
             QStringLiteral("PAR_PASEXPRIM_EURO"),
             QStringLiteral("PAR_REL_DOSSIER"),
             QStringLiteral("PAR_MODE_PUBLICATION_TESSALD"),
             QStringLiteral("PAR_DEB_EX1"),
             QStringLiteral("PAR_FIN_EX1"),
             QStringLiteral("PAR_MON_EX1"),
             QStringLiteral("PAR_MULTI_DEVISE"),
             QStringLiteral("PAR_MULTI_DEVISE_DIV"),
             QStringLiteral("PAR_AFF_DATE_EDITION"),
             QStringLiteral("PAR_SAISIE_SUPERV"),
             QStringLiteral("PAR_ECH"),
             QStringLiteral("PAR_QTE"),
             QStringLiteral("PAR_GESTION_MULTI_HT"),
             QStringLiteral("PAR_RAPP_BQ"),
             QStringLiteral("PAR_QUOREL")},
            {1,
             jour(kAnneeExercice, 12, 31),
             false,
             CrypterMotDePasse(o.codeCabinet + code, CleMotDePasse()),
             mdp.isEmpty() ? QStringLiteral("") : CrypterMotDePasse(mdp, CleMotDePasse()),
             0,
             1,
             true,
             false,
             0,
             jour(kAnneeExercice - 1, 1, 1),
             jour(kAnneeExercice - 1, 12, 31),
             QStringLiteral("E"),
             false,
             false,
             QStringLiteral("C"),
             QStringLiteral("C"),
             QStringLiteral("C"),
             false,
             false,
             QStringLiteral("A"),
             0});
    inserer(s, "PARAMETRE_SAISIE", {QStringLiteral("PS_JOURNAL")}, {QStringLiteral("AC")});
    const std::tuple<const char*, const char*, bool> comptes[] = {
        {"401", "Fournisseurs", true},
        {"411", "Clients", true},
        {"40100000", "Fournisseurs divers", false},
        {"41100000", "Clients divers", false},
        {"51200000", "Banque", false},
        {"60600000", "Achats", false},
        {"70600000", "Prestations de services", false}};
    for (const auto& [c, lib, col] : comptes)
        inserer(s, "COMPTE",
                {QStringLiteral("CPT_CODE"), QStringLiteral("CPT_LIB"), QStringLiteral("CPT_COL"),
                 QStringLiteral("CPT_ACT"), QStringLiteral("CPT_QTE")},
                {l1(c), l1(lib), QVariant(bool(col)), QStringLiteral("N"), QStringLiteral("N")});
    const std::tuple<const char*, const char*, int> journaux[] = {
        {"AC", "Achats", 1}, {"VT", "Ventes", 2}, {"BQ", "Banque", 3}, {"OD", "Opérations diverses", 4}};
    for (const auto& [c, lib, nature] : journaux)
        inserer(s, "JOURNAL",
                {QStringLiteral("JNL_CODE"), QStringLiteral("JNL_LIB"), QStringLiteral("JNL_NATURE"),
                 QStringLiteral("ARBOGED_ID")},
                {l1(c), QString::fromUtf8(lib), QVariant(int(nature)), 0});
    inserer(s, "TVA",
            {QStringLiteral("TVA_CODE"), QStringLiteral("TVA_TAUX"), QStringLiteral("TVA_DATE_VALIDITE")},
            {1, 20.0, 0.0});
    ecrireParite(s);
}

QString valeurReference(const TColonneGeneree& c, qint64 daaId) {
    return c.numerique ? QString::number(daaId) : QString(QStringLiteral("GED;") + QString::number(daaId));
}

// The companion column's value of a table's row of that rank (journal code or entry number).
QString compagnonReference(const TColonneGeneree& c, int rang) {
    if (!c.compagnon)
        return QString();
    if (qstrcmp(c.compagnon, "JNL_CODE") == 0)
        return rang % 2 ? QStringLiteral("VT") : QStringLiteral("AC");
    return QString::number(rang + 1);
}

// One reference row: the value of the column and its companion, the rest of the row filled so
// that the table's keys hold.
struct TEcrivainReferences {
    TJetStore* bases[3];
    QMap<QString, int> rangs; // rows written per table (keys of LIGNE_ECRITURE)

    TJetStore& base(const TColonneGeneree& c) {
        return *bases[qstrcmp(c.base, "D_COMPTA") == 0 ? 0 : qstrcmp(c.base, "D_IMMO") == 0 ? 1 : 2];
    }
    void ecrire(const TColonneGeneree& c, qint64 daaId) {
        const QString table = l1(c.table);
        const int rang = rangs[table]++;
        const QString valeur = valeurReference(c, daaId);
        const QString comp = compagnonReference(c, rang);
        TJetStore& s = base(c);
        if (table == u"LIGNE_ECRITURE")
            inserer(s, "LIGNE_ECRITURE",
                    {QStringLiteral("ECR_CODE"), QStringLiteral("LE_ORDRE"), QStringLiteral("CPT_CODE"),
                     QStringLiteral("LE_PIECE"), QStringLiteral("LE_DEB_ORG"), QStringLiteral("LE_CRE_ORG"),
                     QStringLiteral("LE_GED")},
                    {rang + 1, 1, QStringLiteral("60600000"), comp, 100.0, 0.0, valeur});
        else if (table == u"IMMOBILISATIONS") // keyed by the asset number
            inserer(s, "IMMOBILISATIONS", {QStringLiteral("IM_NUM"), QStringLiteral("IM_DAA_ID")},
                    {QStringLiteral("%1").arg(rang + 1, 6, 10, QLatin1Char('0')), daaId});
        else if (table == u"CORRESP_MODELES_CYCLES") // keyed by cycle, model and name: one model per row
            inserer(s, "CORRESP_MODELES_CYCLES",
                    {QStringLiteral("CYC_CODE"), QStringLiteral("DAA_ID_MODELE"),
                     QStringLiteral("NOM_ORIGINE"), QStringLiteral("DAA_ID_DOCUMENT")},
                    {QStringLiteral("A"), rang + 1, QStringLiteral("Modèle %1.docx").arg(rang + 1), daaId});
        else if (c.compagnon)
            inserer(s, c.table, {l1(c.colonne), l1(c.compagnon)},
                    {c.numerique ? QVariant(daaId) : QVariant(valeur), comp});
        else
            inserer(s, c.table, {l1(c.colonne)}, {c.numerique ? QVariant(daaId) : QVariant(valeur)});
    }
};

// The Jet password of the dossier's D_COMPTA: that of protected dossier bases when the dossier
// has a password.
QString motDePasseBase(const TOptionsCabinet& o, const QString& code) {
    return o.motsDePasseDossiers.value(code).isEmpty() ? QString() : MotDePasseBaseJetDossier();
}

struct TPlanDossier {
    QString code, repertoire;
    std::vector<std::pair<int, qint64>> ecritures; // reference column, document number
};

// One dossier's folder and bases: the empty bases copied, the dossier's own password set, the
// parameter rows and the planned references written.
void ecrireDossier(const TOptionsCabinet& o, const TModeles& modeles, const TPlanDossier& plan) {
    creerDossier(plan.repertoire);
    const QString compta = plan.repertoire + QStringLiteral("/D_COMPTA.MDB"),
                  immo = plan.repertoire + QStringLiteral("/D_IMMO.MDB"),
                  revision = plan.repertoire + QStringLiteral("/D_REVISION.MDB");
    copierFichier(modeles.compta, compta);
    copierFichier(modeles.immo, immo);
    copierFichier(modeles.revision, revision);
    const QString mdpBase = motDePasseBase(o, plan.code);
    if (!mdpBase.isEmpty())
        TJetStore(compta).changerMotDePasse(QString(), mdpBase);
    TJetStore sc(compta, mdpBase), si(immo), sr(revision);
    TJetTransaction tc(sc), ti(si), tr(sr);
    remplirDossierCompta(sc, o, plan.code);
    TEcrivainReferences e{{&sc, &si, &sr}, {}};
    for (const auto& [colonne, daaId] : plan.ecritures)
        e.ecrire(kColonnes[size_t(colonne)], daaId);
    // The working data after the references: its entries are numbered after every entry number
    // the reference lines name.
    if (o.donneesDeTravail)
        EcrireDonneesDossierCompta(sc, kAnneeExercice,
                                   std::max(e.rangs.value(QStringLiteral("ECRITURE")),
                                            e.rangs.value(QStringLiteral("LIGNE_ECRITURE"))) +
                                       1,
                                   o.codeCabinet);
    tc.valider();
    ti.valider();
    tr.valider();
}

// The dossiers written by a few workers; `fait` is told on the calling thread. The first failure
// stops the others and is raised once they are done.
void ecrireDossiers(const TOptionsCabinet& o, const TModeles& modeles, const std::vector<TPlanDossier>& plans,
                    const std::function<void(int fait, const QString& code)>& fait) {
    const int n = int(plans.size());
    const int nbFils = std::clamp(o.fils > 0 ? o.fils : int(std::thread::hardware_concurrency()), 1,
                                  std::max(1, std::min(n, 8)));
    std::atomic<int> suivant{0};
    std::mutex verrou;
    std::condition_variable signal;
    int termines = 0, actifs = nbFils;
    QString dernier;
    std::exception_ptr erreur;
    auto travail = [&] {
        for (int i = suivant++; i < n; i = suivant++) {
            std::exception_ptr e;
            try {
                ecrireDossier(o, modeles, plans[size_t(i)]);
            } catch (...) {
                e = std::current_exception();
                suivant = n;
            }
            std::lock_guard g(verrou);
            if (e && !erreur)
                erreur = e;
            ++termines;
            dernier = plans[size_t(i)].code;
            signal.notify_one();
        }
        std::lock_guard g(verrou);
        --actifs;
        signal.notify_one();
    };
    std::vector<std::thread> fils;
    for (int k = 0; k < nbFils; ++k)
        fils.emplace_back(travail);
    {
        std::unique_lock g(verrou);
        int signale = 0;
        while (actifs > 0 || termines != signale) {
            signal.wait(g, [&] { return termines != signale || actifs == 0; });
            if (termines != signale && !erreur) {
                signale = termines;
                const QString code = dernier;
                g.unlock();
                if (fait)
                    fait(signale, code);
                g.lock();
            } else {
                signale = termines;
            }
        }
    }
    for (std::thread& t : fils)
        t.join();
    if (erreur)
        std::rethrow_exception(erreur);
}

} // namespace

const std::vector<TColonneGeneree>& ColonnesGenerees() {
    return kColonnes;
}

QString CodeDossierGenere(int i) {
    return QStringLiteral("%1").arg(i + 1, i + 1 < 10000 ? 4 : 5, 10, QChar(u'0'));
}

namespace {

// The central client's file written for a firm that could not be finished removed, the file found
// in its place (kept aside) put back.
void retirerFichierYavClient(TCabinetGenere& r) {
    ::unlink(QFile::encodeName(r.fichierYavClient).constData());
    if (!r.fichierYavClientPrecedent.isEmpty())
        ::rename(QFile::encodeName(r.fichierYavClientPrecedent).constData(),
                 QFile::encodeName(r.fichierYavClient).constData());
    r.fichierYavClientPrecedent.clear();
}

// The paths of a firm moved from its folder to another (the folder it is built in, and back).
void placerChemins(TCabinetGenere& r, const QString& racine) {
    const auto placer = [&](QString& chemin) { chemin = racine + chemin.mid(r.racine.size()); };
    for (QString* chemin :
         {&r.fichierConfiguration, &r.repBase, &r.repCommun, &r.repCompta, &r.repPaie, &r.repTemporaire})
        placer(*chemin);
    for (QString& chemin : r.repertoiresDossiers)
        placer(chemin);
    r.racine = racine;
}

// The central client's local file of a firm whose bases are on the server (address as the
// environment file names it): the program reaches the server through it (the maintenance login
// of the version checks) and knows the firm's collaborators by their password hashes. Written
// for the user alone from its creation; the server's password goes nowhere else.
void ecrireFichierYavClient(const QString& chemin, const TOptionsCabinet& o, const QString& adresse,
                            TCabinetGenere& r) {
    using json = nlohmann::json;
    json collaborateurs = json::array();
    for (const TCollaborateurGenere& c : o.collaborateurs)
        collaborateurs.push_back({{"code", c.code.toStdString()},
                                  {"nom", c.libelle.toStdString()},
                                  {"empreinte", EmpreinteMotDePasseYav(c.motDePasse).toStdString()}});
    const json contenu = {{"serveur", adresse.toStdString()},
                          {"base", o.schemaCentral.toStdString()},
                          {"compteSysteme",
                           {{"login", o.serveurCentral->utilisateur.toStdString()},
                            {"motDePasse", o.serveurCentral->motDePasse.toStdString()}}},
                          {"collaborateurs", collaborateurs}};
    const QByteArray octets = QByteArray::fromStdString(contenu.dump(2) + '\n');
    creerDossier(QFileInfo(chemin).absolutePath());
    const QByteArray nom = QFile::encodeName(chemin);
    // A file already there may be the user's own settings: it is kept aside, never overwritten.
    if (QFileInfo(chemin).exists() || QFileInfo(chemin).isSymLink()) {
        const QString cote = chemin + QStringLiteral(".") +
                             QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-hhmmss-zzz"));
        if (::rename(nom.constData(), QFile::encodeName(cote).constData()) != 0)
            throw Exception(
                QStringLiteral("Impossible de mettre de côté le fichier de YavClient \"%1\" !").arg(chemin));
        r.fichierYavClientPrecedent = cote;
    }
    const int fd = ::open(nom.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0600);
    bool ok = fd >= 0 && ::fchmod(fd, 0600) == 0;
    for (qsizetype fait = 0; ok && fait < octets.size();) {
        const ssize_t n = ::write(fd, octets.constData() + fait, size_t(octets.size() - fait));
        ok = n > 0;
        fait += n > 0 ? n : 0;
    }
    if (fd >= 0 && ::close(fd) != 0)
        ok = false;
    if (!ok) {
        retirerFichierYavClient(r);
        throw Exception(QStringLiteral("Impossible d'écrire le fichier de YavClient \"%1\" !").arg(chemin));
    }
}

} // namespace

TCabinetGenere GenererCabinet(const TOptionsCabinet& o) {
    if (o.racine.trimmed().isEmpty())
        throw Exception(QStringLiteral("Le répertoire du cabinet n'est pas indiqué !"));
    if (o.codeCabinet.trimmed().isEmpty())
        throw Exception(QStringLiteral("Le code du cabinet n'est pas indiqué !"));
    // The firm code names the dossier folders: letters and digits only.
    static const QRegularExpression codeSimple(QStringLiteral("^[A-Za-z0-9]{1,10}$"));
    if (!codeSimple.match(o.codeCabinet).hasMatch())
        throw Exception(
            QStringLiteral("Code cabinet invalide : \"%1\" (1 à 10 lettres ou chiffres)").arg(o.codeCabinet));
    if (o.typeCabinet.trimmed().isEmpty())
        throw Exception(QStringLiteral("Le type du cabinet (CAB_TYPE) ne peut pas être vide !"));
    if (o.typeCabinet.size() > 1)
        throw Exception(QStringLiteral("Le type du cabinet (CAB_TYPE) tient en un caractère (\"%1\") !")
                            .arg(o.typeCabinet));
    if ((o.basesSurServeur || o.copieWeb) && !o.serveurCentral)
        throw Exception(
            QStringLiteral("Les bases sur le serveur et la copie web demandent un serveur MariaDB !"));
    if (o.nbDossiers < 0 || o.referencesParColonne < 0 || o.documentsNonReferences < 0)
        throw Exception(QStringLiteral("Les tailles du cabinet doivent être positives ou nulles !"));

    TCabinetGenere r;
    r.racine = QDir(o.racine).absolutePath();
    r.codeCabinet = o.codeCabinet;
    r.repCommun = r.racine + QStringLiteral("/Commun");
    r.repBase = r.repCommun + QStringLiteral("/Base");
    r.repCompta = r.racine + QStringLiteral("/Compta");
    r.repPaie = r.racine + QStringLiteral("/Paie");
    r.repTemporaire = r.racine + QStringLiteral("/Temp");
    r.fichierConfiguration = r.racine + QStringLiteral("/ombrisel.cfg");
    if (QFileInfo::exists(r.repCommun + QStringLiteral("/C_COMMUN.MDB")))
        throw Exception(QStringLiteral("Le répertoire \"%1\" contient déjà un cabinet !").arg(r.racine));
    // The firm takes the folder's place whole once it is made: a new folder, or an empty one.
    if (QFileInfo(r.racine).exists() && !QFileInfo(r.racine).isDir())
        throw Exception(QStringLiteral("\"%1\" n'est pas un répertoire !").arg(r.racine));
    if (!QDir(r.racine)
             .entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System)
             .isEmpty())
        throw Exception(
            QStringLiteral("Le répertoire \"%1\" n'est pas vide : le cabinet se génère dans un répertoire "
                           "nouveau ou vide !")
                .arg(r.racine));
    for (int i = 0; i < o.nbDossiers; ++i)
        r.codesDossiers << CodeDossierGenere(i);
    // The schemas the firm makes on the server, checked before anything is written: none may be
    // another firm's.
    QStringList schemas;
    if (o.basesSurServeur)
        schemas << QStringLiteral("prod_commun");
    for (const QString& code : r.codesDossiers) {
        if (o.basesSurServeur)
            schemas << QStringLiteral("compta_") + code.toLower();
        if (o.copieWeb)
            schemas << QStringLiteral("d_") + code.toLower();
    }
    if (!schemas.isEmpty())
        VerifierSchemasLibres(*o.serveurCentral, schemas, r.racine);
    const QString marque = MarqueCabinet(r.racine);
    // Built in a folder of its own beside its place, put there once whole: a failure leaves
    // nothing, and what a kill leaves is removed by the next generation of the firm.
    TChantierCabinet chantier(r.racine);
    const QString racine = r.racine;
    const auto cheminFinal = [&](const QString& chemin) -> QString {
        return racine + chemin.mid(r.racine.size());
    };
    placerChemins(r, chantier.Chemin());
    for (const QString& d :
         QStringList{r.repBase, r.repCompta, r.repTemporaire, r.racine + QStringLiteral("/Paie"),
                     r.racine + QStringLiteral("/Etats")})
        creerDossier(d);
    const int total = o.nbDossiers + 2;
    auto progresser = [&](int fait, const QString& texte) {
        if (o.progression)
            o.progression(fait, total, texte);
    };

    // Structure files, then the temporary base and the commons.
    progresser(0, QStringLiteral("Création des fichiers de structure et des communs..."));
    // Beside each structure file, an upgrade script whose last version is the bases' own (nothing
    // to run), and the data script the upgrade engine reads.
    for (const TFamilleBase& f : FamillesBases()) {
        const QString prefixe = r.repBase + QStringLiteral("/DB_") + l1(f.nom);
        ecrireFichier(prefixe + QStringLiteral(".STRUCT"), TexteStructure(f));
        ecrireFichier(prefixe + QStringLiteral(".ver"),
                      QByteArray(f.nom) + '=' + QByteArray::number(f.version) + "\r\n");
    }
    ecrireFichier(r.repBase + QStringLiteral("/donnees.ver"), UnicodeVersAnsi(texteDonneesMiseAJour()));
    copierFichier(baseVide("TEMP"), r.repBase + QStringLiteral("/TEMP.MDB"));

    for (const QString& code : r.codesDossiers)
        r.repertoiresDossiers << r.repCompta + u'/' + NomRepertoireDossier(o.codeCabinet, code);
    {
        const QString chemin = r.repCommun + QStringLiteral("/C_COMMUN.MDB");
        copierFichier(baseVide("C_COMMUN"), chemin);
        TJetStore s(chemin);
        TJetTransaction t(s);
        remplirCommun(s, o, r.codesDossiers);
        t.valider();
    }
    {
        const QString chemin = r.repCommun + QStringLiteral("/C_COMPTA.MDB");
        copierFichier(baseVide("C_COMPTA"), chemin);
        TJetStore s(chemin);
        TJetTransaction t(s);
        remplirCommunCompta(s, o);
        t.valider();
    }

    // The review guide and the booklet: the maker's reference bases in the Base folder, the firm's
    // own bases in the commons (the booklet's under the default radical "PERS"), where the
    // review-guide and plaquette modules open them; and the review commons.
    creerBaseSQLite("C_GRCD", r.repBase + QStringLiteral("/C_GRCD.DB"));
    creerBaseSQLite("C_PLAQCD", r.repBase + QStringLiteral("/C_PLAQCD.DB"));
    for (const char* famille : {"C_GRPERS", "C_PLAQPERS", "C_REVISION"})
        copierFichier(baseVide(famille), r.repCommun + u'/' + l1(famille) + QStringLiteral(".MDB"));

    if (!o.millesimesPaie.isEmpty())
        genererPaie(r, o);

    const TModeles modeles{baseVide("D_COMPTA"), baseVide("D_IMMO"), baseVide("D_REVISION")};
    progresser(1, QStringLiteral("Création des dossiers..."));

    // The plan, drawn in order (so the firm depends on the seed alone), then the bases written by
    // several workers: a base's commit waits for the disk, and the waits overlap.
    QRandomGenerator alea(o.graine);
    qint64 prochainDocument = 1001;
    const qint64 adrEtranger = o.nbDossiers + 1;
    const int nbColonnes = int(kColonnes.size());
    std::vector<TPlanDossier> plans(size_t(o.nbDossiers));
    for (int i = 0; i < o.nbDossiers; ++i) {
        TPlanDossier& plan = plans[size_t(i)];
        plan.code = r.codesDossiers[i];
        plan.repertoire = r.repertoiresDossiers[i];
        const qint64 adrId = i + 1;
        for (int c = 0; c < nbColonnes; ++c)
            for (int k = 0; k < o.referencesParColonne; ++k) {
                const qint64 n = prochainDocument++;
                plan.ecritures.push_back({c, n});
                r.documentsCentraux.push_back({adrId, plan.code, n});
            }
        for (int k = 0; k < o.documentsNonReferences; ++k)
            r.documentsCentraux.push_back({adrId, plan.code, prochainDocument++});
        if (o.anomalies) {
            // Two distinct columns: one reference unknown centrally, one to another dossier.
            const int inconnue = int(alea.bounded(nbColonnes));
            const int autre = (inconnue + 1 + int(alea.bounded(nbColonnes - 1))) % nbColonnes;
            for (const int rang : {inconnue, autre}) {
                const TColonneGeneree& c = kColonnes[size_t(rang)];
                const bool estInconnue = rang == inconnue;
                const qint64 n = estInconnue ? kPremierDocumentInconnu + i : prochainDocument++;
                plan.ecritures.push_back({rang, n});
                if (!estInconnue)
                    r.documentsCentraux.push_back({adrEtranger, CodeDossierEtranger(), n});
                // Each table holds one reference column: the fault is its table's row after the others.
                r.anomalies.append({plan.code, l1(c.base), l1(c.table), l1(c.colonne), n,
                                    estInconnue ? QString() : CodeDossierEtranger(), valeurReference(c, n),
                                    compagnonReference(c, o.referencesParColonne)});
            }
        }
        r.nbReferences += qint64(plan.ecritures.size());
    }
    ecrireDossiers(o, modeles, plans, [&](int fait, const QString& code) {
        progresser(1 + fait, QStringLiteral("Dossier %1 créé").arg(code));
    });
    // The anomalies in the order the verification finds them: dossier, then column order.
    std::stable_sort(r.anomalies.begin(), r.anomalies.end(),
                     [](const TReferenceFautive& a, const TReferenceFautive& b) {
                         auto rang = [](const TReferenceFautive& f) {
                             for (size_t i = 0; i < kColonnes.size(); ++i)
                                 if (f.table == QLatin1String(kColonnes[i].table))
                                     return int(i);
                             return -1;
                         };
                         return a.dossier != b.dossier ? a.dossier < b.dossier : rang(a) < rang(b);
                     });

    // The environment file the environment loading reads.
    QString cfg, adresseServeur;
    auto ligne = [&](const char* cle, const QString& valeur) {
        cfg += l1(cle) + u'=' + valeur + QStringLiteral("\r\n");
    };
    ligne("RepCommun", cheminFinal(r.repCommun));
    ligne("RepCompta", cheminFinal(r.repCompta));
    ligne("RepPaie", racine + QStringLiteral("/Paie"));
    ligne("RepEtat", racine + QStringLiteral("/Etats"));
    ligne("RepTemporaire", cheminFinal(r.repTemporaire));
    if (o.serveurCentral) {
        const TConnexionMariaDB& c = *o.serveurCentral;
        const QString hote = c.hote.isEmpty() ? QStringLiteral("127.0.0.1") : c.hote;
        const QString adresse = c.port > 0 ? hote + u':' + QString::number(c.port) : hote;
        adresseServeur = adresse;
        ligne("YavClientSQLServeur", adresse);
        ligne("YavClientSqlBase", o.schemaCentral);
        if (o.basesSurServeur) {
            ligne("AdrSrvDonnees", adresse);
            ligne("AdrSrvDossiers", adresse);
        }
    }
    ecrireFichier(r.fichierConfiguration, UnicodeVersAnsi(cfg));

    // The schemas made for the firm on the server dropped if it cannot be finished.
    bool surServeur = false;
    auto retirerSchemas = qScopeGuard([&] {
        if (surServeur) {
            try {
                SupprimerSchemasMarques(*o.serveurCentral, schemas, marque);
            } catch (const std::exception&) {
                // (a server that no longer answers keeps them: the next generation makes them again)
            }
        }
    });
    if (o.serveurCentral) {
        progresser(total - 1, QStringLiteral("Chargement des tables centrales..."));
        ChargerTablesCentrales(*o.serveurCentral, o.schemaCentral, r.documentsCentraux, o.progression);
        r.schemaCentral = o.schemaCentral;
    }
    if (o.basesSurServeur) {
        progresser(total - 1, QStringLiteral("Copie des bases sur le serveur..."));
        QList<TBaseACopier> communs = {
            {QStringLiteral("C_COMMUN"), r.repCommun + QStringLiteral("/C_COMMUN.MDB"), QString()},
            {QStringLiteral("C_COMPTA"), r.repCommun + QStringLiteral("/C_COMPTA.MDB"), QString()}};
        if (!o.millesimesPaie.isEmpty())
            communs.append(
                {QStringLiteral("C_PAIE"), r.repCommun + QStringLiteral("/C_PAIE.MDB"), QString()});
        // The firm's review guide, booklet and review commons share the commons' schema, where the
        // review-guide and plaquette modules open them on a data server (the maker's reference
        // bases stay the SQLite files of the Base folder, which they open there too).
        for (const char* famille : {"C_GRPERS", "C_PLAQPERS", "C_REVISION"})
            communs.append(
                {l1(famille), r.repCommun + u'/' + l1(famille) + QStringLiteral(".MDB"), QString()});
        surServeur = true;
        CopierBasesSurServeur(*o.serveurCentral, communs, QStringLiteral("prod_commun"), marque);
        for (int i = 0; i < o.nbDossiers; ++i) {
            const QString rep = r.repertoiresDossiers[i];
            CopierBasesSurServeur(
                *o.serveurCentral,
                {{QStringLiteral("D_COMPTA"), rep + QStringLiteral("/D_COMPTA.MDB"),
                  motDePasseBase(o, r.codesDossiers[i])},
                 {QStringLiteral("D_IMMO"), rep + QStringLiteral("/D_IMMO.MDB"), QString()},
                 {QStringLiteral("D_REVISION"), rep + QStringLiteral("/D_REVISION.MDB"), QString()}},
                QStringLiteral("compta_") + r.codesDossiers[i].toLower(), marque);
        }
    }
    if (o.copieWeb) {
        progresser(total - 1, QStringLiteral("Publication des copies web des dossiers..."));
        surServeur = true;
        for (int i = 0; i < o.nbDossiers; ++i)
            PublierCopieWeb(*o.serveurCentral, r.repertoiresDossiers[i] + QStringLiteral("/D_COMPTA.MDB"),
                            motDePasseBase(o, r.codesDossiers[i]),
                            QStringLiteral("d_") + r.codesDossiers[i].toLower(), marque);
    }
    // The central client's file: always for a firm on the server, where it is asked for a firm in
    // files whose dossiers are published. Written last, and taken back if the firm cannot be put
    // in its place.
    bool fichierYavClientEcrit = false;
    auto retirerYavClient = qScopeGuard([&] {
        if (fichierYavClientEcrit)
            retirerFichierYavClient(r);
    });
    if (o.basesSurServeur || (o.copieWeb && !o.fichierYavClient.isEmpty())) {
        r.fichierYavClient = o.fichierYavClient.isEmpty() ? FichierYavClientLocal() : o.fichierYavClient;
        ecrireFichierYavClient(r.fichierYavClient, o, adresseServeur, r);
        fichierYavClientEcrit = true;
    }
    chantier.Publier();
    retirerYavClient.dismiss();
    retirerSchemas.dismiss();
    placerChemins(r, racine);
    progresser(total, QStringLiteral("Cabinet généré"));
    return r;
}

QString BaseVideFamille(const QString& famille) {
    const QByteArray nom = famille.toUpper().toLatin1();
    for (const TFamilleBase& f : FamillesBases())
        if (nom == f.nom)
            return baseJet(f.nom) ? baseVide(f.nom) : QString();
    return {};
}

} // namespace generateur
