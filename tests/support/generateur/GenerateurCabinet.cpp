/*
 * Builds a whole accounting firm on disk for tests: folders, structure files, common bases, one
 * set of three bases per dossier and a configuration file. GenererCabinet checks the options,
 * creates empty bases from the structure texts, fills the commons, then copies and fills the
 * dossier bases in one loop. Each reference written to a dossier base is also noted in the
 * result's list of central documents, except those made unknown on purpose. That list is loaded
 * into the central server last, when one is given. The options and their seed decide the content,
 * and the result describes what was written.
 */
#include "tests/support/generateur/GenerateurCabinet.h"
#include "tests/support/generateur/StructuresCabinet.h"

#include "data/U_ModeleBase.h"
#include "environment/U_ContexteGestion.h"
#include "foundation/U_Cryptage.h"
#include "foundation/U_UtilsDivers.h"
#include "platform/CodePages.h"
#include "platform/DateJour.h"
#include "platform/Exception.h"
#include "platform/jet/JetStore.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDate>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QRandomGenerator>
#include <QtCore/QSet>

namespace generateur {

namespace {

// The exercise of every generated dossier: fixed, so that a firm does not depend on the day.
constexpr int kAnneeExercice = 2025;
// Documents unknown to the central database are numbered from here (never given otherwise).
constexpr qint64 kPremierDocumentInconnu = 900000000;

// The order of this table is part of the result: it sets how document numbers are handed out and
// how the anomalies are sorted. Each table appears once, which the sort relies on when it looks a
// column up by table name alone. The flag tells whether the column stores the bare number or the
// text "GED;" followed by it; the last member names a companion column to fill, or is null.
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

// For plain ASCII names and labels. Accented literals in this file go through fromUtf8 or
// QStringLiteral, because their UTF-8 bytes read as Latin-1 would give two characters per accent.
QString l1(const char* s) { return QString::fromLatin1(s); }
double jour(int a, int m, int j) { return DateEnJour(QDate(a, m, j)); }

void creerDossier(const QString& chemin) {
    // mkpath creates the missing parents and also succeeds when the folder already exists, so only
    // a real failure raises.
    if (!QDir().mkpath(chemin))
        throw Exception(QStringLiteral("Impossible de créer le répertoire \"%1\"").arg(chemin));
}

void ecrireFichier(const QString& chemin, const QByteArray& octets) {
    QFile f(chemin);
    // A short write counts as a failure, just like a file that does not open, so an incomplete
    // write is not taken for a success.
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(octets) != octets.size())
        throw Exception(QStringLiteral("Impossible d'écrire le fichier \"%1\" : %2").arg(chemin, f.errorString()));
}

void copierFichier(const QString& source, const QString& cible) {
    // QFile::copy refuses to overwrite, so an earlier target goes first. The result of the removal
    // is not tested: a missing target is the normal case, and one that cannot be removed makes the
    // copy fail.
    QFile::remove(cible);
    if (!QFile::copy(source, cible))
        throw Exception(QStringLiteral("Impossible de copier \"%1\" vers \"%2\"").arg(source, cible));
}

// "INSERT INTO T (A, B) VALUES (?, ?)" for the columns given.
QString insertion(const char* table, const QStringList& colonnes) {
    QStringList marques;
    // One mark per column, so two columns give "?, ?" and the values can be bound by position.
    for (qsizetype i = 0; i < colonnes.size(); ++i)
        marques << QStringLiteral("?");
    return QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
        .arg(l1(table), colonnes.join(QStringLiteral(", ")), marques.join(QStringLiteral(", ")));
}

void inserer(TJetStore& s, const char* table, const QStringList& colonnes, const QVariantList& valeurs) {
    // Values are matched to columns by position only: both lists must have the same length and
    // order.
    s.executer(insertion(table, colonnes), valeurs);
}

QString motDePasseStocke(const QString& code, const QString& clair) {
    // The ADMIN account, in upper or lower case, is enciphered with the third argument set; the
    // other collaborators get false. Dossier passwords are enciphered elsewhere without that
    // argument.
    return CrypterMotDePasse(clair, CleMotDePasse(), code.compare(QStringLiteral("ADMIN"), Qt::CaseInsensitive) == 0);
}

// ---- The commons

void remplirCommun(TJetStore& s, const TOptionsCabinet& o, const QStringList& codes) {
    // Fills the common base from the options and the dossier codes, which the caller must have
    // computed beforehand. The caller also owns the transaction around these inserts.
    const QString cab = o.codeCabinet;
    inserer(s, "CABINET",
            {QStringLiteral("CAB_CODE"), QStringLiteral("CAB_RS"), QStringLiteral("CAB_TYPE"),
             QStringLiteral("CAB_YAV_CLIENT"), QStringLiteral("CAB_WS_ENVOI"), QStringLiteral("CAB_VISEUR_CONV"),
             QStringLiteral("CAB_POSTAL"), QStringLiteral("CAB_BUREAU"), QStringLiteral("CAB_PAYS"),
             QStringLiteral("CAB_PROTEGER_PDF"), QStringLiteral("CAB_MDP_PDF")},
            {cab, o.raisonSociale, o.typeCabinet, o.yavClient, false, false, QStringLiteral("75001"),
             QStringLiteral("PARIS"), QStringLiteral("FRA"), o.protegerPdf, o.motDePassePdf});

    const QStringList colonnesDossier = {
        QStringLiteral("CAB_CODE"),     QStringLiteral("DOS_CODE"),     QStringLiteral("DOS_RS"),
        QStringLiteral("DOS_DEB_EX0"),  QStringLiteral("DOS_FIN_EX0"),  QStringLiteral("DOS_MON_EX0"),
        QStringLiteral("DOS_APPLI"),    QStringLiteral("DOS_IMP"),      QStringLiteral("DOS_GRP_TYPE"),
        QStringLiteral("PR_CODE"),      QStringLiteral("ADR_CODE"),     QStringLiteral("DOS_MDP"),
        QStringLiteral("DOS_PAYS"),     QStringLiteral("DOS_MORALE"),   QStringLiteral("DOS_PUBLI_WEB"),
        QStringLiteral("DOS_PUBLI_WEB_PAIE"), QStringLiteral("DOS_TENUE"), QStringLiteral("DOS_ETRANGER"),
        QStringLiteral("DOS_IMPOSITION_FR"), QStringLiteral("DOS_BLOQUE"), QStringLiteral("DOS_BLOQUE_PAIE"),
        QStringLiteral("BQE_CODE"),     QStringLiteral("DOS_ARRET_ACTIVITE")};
    // The statement is built once and reused for every dossier. The values below follow the order
    // of colonnesDossier, so a column added or moved there needs the same change in the value
    // list.
    const QString sqlDossier = insertion("DOSSIER", colonnesDossier);
    for (const QString& code : codes) {
        const QString mdp = o.motsDePasseDossiers.value(code);
        // The dossier code is also stored as ADR_CODE. Code "0001" thus goes with number 1, the
        // identifier the central documents of the first dossier carry.
        s.executer(sqlDossier, {cab, code, QStringLiteral("Dossier %1").arg(code), jour(kAnneeExercice, 1, 1),
                                jour(kAnneeExercice, 12, 31), QStringLiteral("E"), QStringLiteral("CIO"),
                                QStringLiteral("N"), QStringLiteral(""), QStringLiteral("PCG"), code,
                                mdp.isEmpty() ? QStringLiteral("") : CrypterMotDePasse(mdp, CleMotDePasse()),
                                QStringLiteral("FRA"), true, false, false, true, false, true, 0, 0, 0, 0});
    }

    // Rights: functions, profiles, the functions of the accounting profile.
    const std::pair<const char*, const char*> fonctions[] = {
        {"TGED", "Accès à la GED"}, {"TSVG", "Sauvegarde"}, {"TRST", "Restauration"},
        {"CDDI", "Comptabilité Dastel Web"}, {"RCRQ", "Révision"}};
    for (const auto& [code, lib] : fonctions) {
        inserer(s, "FONCTION", {QStringLiteral("FONC_CODE"), QStringLiteral("FONC_LIB")},
                {l1(code), QString::fromUtf8(lib)});
        // Of the five functions, only TGED is stored with FONC_ACCESCLIENT true.
        inserer(s, "INST_FONCTION", {QStringLiteral("FONC_CODE"), QStringLiteral("FONC_ACCESCLIENT")},
                {l1(code), qstrcmp(code, "TGED") == 0});
    }
    QMap<QString, QString> profils = {{QStringLiteral("ADMI"), QStringLiteral("Administrateur")},
                                      {QStringLiteral("RIEN"), QStringLiteral("Aucun droit")},
                                      {QStringLiteral("COMP"), QStringLiteral("Comptable")}};
    // A collaborator may name a profile outside the three built-in ones; it is added here so that
    // the row linking the collaborator to it finds it in SECURITE. The map keeps one entry per
    // code, so a profile shared by several collaborators is inserted once.
    for (const TCollaborateurGenere& c : o.collaborateurs)
        if (!c.securite.isEmpty() && !profils.contains(c.securite))
            profils.insert(c.securite, QString(QStringLiteral("Profil ") + c.securite));
    for (auto it = profils.cbegin(); it != profils.cend(); ++it)
        inserer(s, "SECURITE", {QStringLiteral("SECU_CODE"), QStringLiteral("SECU_LIB")}, {it.key(), it.value()});
    // Only COMP receives function rows. ADMI, RIEN and the profiles added from the collaborators
    // have none in this table.
    for (const char* f : {"TGED", "TSVG"})
        inserer(s, "SECURITE_FONCTION", {QStringLiteral("SECU_CODE"), QStringLiteral("FONC_CODE")},
                {QStringLiteral("COMP"), l1(f)});

    for (const TCollaborateurGenere& c : o.collaborateurs) {
        inserer(s, "COLLABORATEUR", {QStringLiteral("COL_CODE"), QStringLiteral("COL_LIB"), QStringLiteral("COL_MDP")},
                {c.code, c.libelle.isEmpty() ? c.code : c.libelle, motDePasseStocke(c.code, c.motDePasse)});
        // One row per collaborator, with DOS_CODE left empty, rather than one row per dossier. An
        // empty profile code is stored as it is and has no SECURITE row.
        inserer(s, "DOSSIER_COLLABORATEUR_SECURITE",
                {QStringLiteral("COL_CODE"), QStringLiteral("SECU_CODE"), QStringLiteral("CAB_CODE"),
                 QStringLiteral("DOS_CODE")},
                {c.code, c.securite, cab, QStringLiteral("")});
    }
    s.executer(QStringLiteral("INSERT INTO CONTROLESECU (SOMME) VALUES ('123456789')"));

    inserer(s, "PARAMETRES_APPLICATION", {QStringLiteral("PAR_GENECR_LOCAL")}, {false});
    inserer(s, "PLAN_CLASSEMENT",
            {QStringLiteral("FONC_CODE"), QStringLiteral("ARBOGED_CH"), QStringLiteral("ARBOGED_ID"),
             QStringLiteral("PC_MODE_AUTO")},
            {QStringLiteral("TGED"), QStringLiteral("Comptabilité"), 1, false});
    inserer(s, "PARITES", {QStringLiteral("PAR_DEVISE"), QStringLiteral("PAR_LIB")}, {QStringLiteral("EUR"), QStringLiteral("Euro")});
    inserer(s, "PARITES_JOUR", {QStringLiteral("PAR_DEVISE"), QStringLiteral("PJ_DATE"), QStringLiteral("PJ_TAUX")},
            {QStringLiteral("EUR"), jour(kAnneeExercice, 1, 1), 1.0});
    inserer(s, "IDENTITE", {QStringLiteral("IDT_NOM"), QStringLiteral("IDT_VERSION")},
            {o.raisonSociale, QStringLiteral("1.0")});
    inserer(s, "PLAN_REFERENCE", {QStringLiteral("PR_CODE"), QStringLiteral("PR_LIB")},
            {QStringLiteral("PCG"), QStringLiteral("Plan comptable général")});
    for (const char* racine : {"401", "411", "512", "6", "7"})
        inserer(s, "RACINE_REFERENCE", {QStringLiteral("PR_CODE"), QStringLiteral("RR_RAC"), QStringLiteral("RR_LIB")},
                {QStringLiteral("PCG"), l1(racine), QString(QStringLiteral("Racine ") + l1(racine))});
    inserer(s, "MENU_COMPLEMENTAIRE",
            {QStringLiteral("MCOMP_LIB"), QStringLiteral("MCOMP_PROG"), QStringLiteral("MCOMP_ORDRE"),
             QStringLiteral("MCOMP_COMPTA"), QStringLiteral("MCOMP_PAIE")},
            {QStringLiteral("Calculatrice"), QStringLiteral("gnome-calculator"), 1, true, false});
}

void remplirCommunCompta(TJetStore& s, const TOptionsCabinet& o) {
    const QString cycles = QStringLiteral("123ABCDEFGHIJKLMN");
    // One row per character: 17 cycles, of which only K has CYC_AUTRES true.
    for (const QChar c : cycles)
        inserer(s, "CYCLE", {QStringLiteral("CYC_CODE"), QStringLiteral("CYC_LIB"), QStringLiteral("CYC_AUTRES")},
                {QString(c), QString(QStringLiteral("Cycle ") + c), c == u'K'});
    inserer(s, "PARAMETRAGE", {QStringLiteral("PAR_VER_CYCLE")}, {1});
    inserer(s, "CABINET_PARAMETRE",
            {QStringLiteral("CAB_CODE"), QStringLiteral("CAB_LA0"), QStringLiteral("ARBOGED_ID_AC"),
             QStringLiteral("ARBOGED_ID_VE")},
            {o.codeCabinet, QString(), 1, 2});
}

// ---- The dossier bases

struct TModeles {
    QString compta, immo, revision;
};

// The parameter rows and the few accounts and journals every dossier holds.
void remplirDossierCompta(TJetStore& s, const TOptionsCabinet& o, const QString& code) {
    // The same password is stored in the dossier's row of the common base. Without one, a null
    // string is passed here, while the common base receives an empty one.
    const QString mdp = o.motsDePasseDossiers.value(code);
    // PAR_CABDOS holds the firm code and the dossier code joined, then enciphered, which ties the
    // base to its dossier. The dates follow the fixed exercise: PAR_REV_DATE is 31/12/2025 and
    // PAR_FIN_EX1 is 31/12/2024.
    inserer(s, "PARAMETRE_COMPTA",
            {QStringLiteral("PAR_CODE"), QStringLiteral("PAR_REV_DATE"), QStringLiteral("PAR_RETIRER_CTS"),
             QStringLiteral("PAR_CABDOS"), QStringLiteral("PAR_MDP"), QStringLiteral("PAR_NIV_ANA"),
             QStringLiteral("PAR_VER_CYCLE"), QStringLiteral("PAR_PASEXPRIM_EURO"), QStringLiteral("PAR_REL_DOSSIER"),
             QStringLiteral("PAR_MODE_PUBLICATION_TESSALD"), QStringLiteral("PAR_FIN_EX1")},
            {1, jour(kAnneeExercice, 12, 31), false, CrypterMotDePasse(o.codeCabinet + code, CleMotDePasse()),
             mdp.isEmpty() ? QString() : CrypterMotDePasse(mdp, CleMotDePasse()), 0, 1, true, false, 0,
             jour(kAnneeExercice - 1, 12, 31)});
    inserer(s, "PARAMETRE_SAISIE", {QStringLiteral("PS_JOURNAL")}, {QStringLiteral("AC")});
    // The flag marks the collective accounts, here 401 and 411. Account 60600000 must stay in the
    // list, since the generated LIGNE_ECRITURE rows are posted to it.
    const std::tuple<const char*, const char*, bool> comptes[] = {
        {"401", "Fournisseurs", true}, {"411", "Clients", true}, {"40100000", "Fournisseurs divers", false},
        {"41100000", "Clients divers", false}, {"51200000", "Banque", false}, {"60600000", "Achats", false},
        {"70600000", "Prestations de services", false}};
    for (const auto& [c, lib, col] : comptes)
        inserer(s, "COMPTE", {QStringLiteral("CPT_CODE"), QStringLiteral("CPT_LIB"), QStringLiteral("CPT_COL"),
                              QStringLiteral("CPT_ACT")},
                {l1(c), l1(lib), QVariant(bool(col)), QStringLiteral("N")});
    // AC and VT must stay in the list: the reference rows with a JNL_CODE companion use these two
    // codes.
    const std::tuple<const char*, const char*, int> journaux[] = {
        {"AC", "Achats", 1}, {"VT", "Ventes", 2}, {"BQ", "Banque", 3}, {"OD", "Opérations diverses", 4}};
    for (const auto& [c, lib, nature] : journaux)
        inserer(s, "JOURNAL", {QStringLiteral("JNL_CODE"), QStringLiteral("JNL_LIB"), QStringLiteral("JNL_NATURE"),
                               QStringLiteral("ARBOGED_ID")},
                {l1(c), QString::fromUtf8(lib), QVariant(int(nature)), 0});
    inserer(s, "TVA", {QStringLiteral("TVA_CODE"), QStringLiteral("TVA_TAUX")}, {1, 20.0});
}

// One reference row: the value of the column and its companion, the rest of the row filled so
// that the table's keys hold.
struct TEcrivainReferences {
    // Borrowed stores in the fixed order compta, immo, revision, which base() relies on. They must
    // stay open as long as the writer is used.
    TJetStore* bases[3];
    QMap<QString, int> rangs; // rows written per table (keys of LIGNE_ECRITURE)

    TJetStore& base(const TColonneGeneree& c) {
        // Index 0 for D_COMPTA, 1 for D_IMMO, and 2 for anything else, so a fourth base name in
        // the column table would be sent to the revision base.
        return *bases[qstrcmp(c.base, "D_COMPTA") == 0 ? 0 : qstrcmp(c.base, "D_IMMO") == 0 ? 1 : 2];
    }
    // Gives the companion's value from the row's rank in its table: journals alternate, rank 0
    // giving AC and rank 1 VT, while a piece number is the rank plus one, so rank 4 gives "5". A
    // column without companion gives a null string.
    static QString compagnon(const TColonneGeneree& c, int rang) {
        if (!c.compagnon)
            return QString();
        if (qstrcmp(c.compagnon, "JNL_CODE") == 0)
            return rang % 2 ? QStringLiteral("VT") : QStringLiteral("AC");
        return QString::number(rang + 1);
    }
    // Writes the row; returns the stored value and the companion.
    std::pair<QString, QString> ecrire(const TColonneGeneree& c, qint64 daaId) {
        const QString table = l1(c.table);
        // The first access creates the counter at 0, and the rank is its value before the
        // increment. It counts per table, so rows added later for the anomalies carry on from the
        // ordinary ones and do not reuse their keys.
        const int rang = rangs[table]++;
        // Document 1001 becomes "1001" for a numeric column and "GED;1001" for a text one. This
        // text form is what the caller gets back, even where the row itself receives the number.
        const QString valeur = c.numerique ? QString::number(daaId) : QStringLiteral("GED;") + QString::number(daaId);
        const QString comp = compagnon(c, rang);
        TJetStore& s = base(c);
        // Tested before the companion case because this table has a companion too, but its rows
        // also need a key and an account. ECR_CODE is the rank plus one with LE_ORDRE fixed at 1,
        // so each line has its own pair.
        if (table == u"LIGNE_ECRITURE")
            inserer(s, "LIGNE_ECRITURE",
                    {QStringLiteral("ECR_CODE"), QStringLiteral("LE_ORDRE"), QStringLiteral("CPT_CODE"),
                     QStringLiteral("LE_PIECE"), QStringLiteral("LE_DEBIT"), QStringLiteral("LE_CREDIT"),
                     QStringLiteral("LE_GED")},
                    {rang + 1, 1, QStringLiteral("60600000"), comp, 100.0, 0.0, valeur});
        else if (c.compagnon)
            inserer(s, c.table, {l1(c.colonne), l1(c.compagnon)}, {c.numerique ? QVariant(daaId) : QVariant(valeur), comp});
        else
            inserer(s, c.table, {l1(c.colonne)}, {c.numerique ? QVariant(daaId) : QVariant(valeur)});
        return {valeur, comp};
    }
};

} // namespace

const std::vector<TColonneGeneree>& ColonnesGenerees() { return kColonnes; }

// Codes count from 1 and are padded with zeros to four digits, then have five from 10000 on: index
// 0 gives "0001", 9998 gives "9999" and 9999 gives "10000".
QString CodeDossierGenere(int i) { return QStringLiteral("%1").arg(i + 1, i + 1 < 10000 ? 4 : 5, 10, QChar(u'0')); }

TCabinetGenere GenererCabinet(const TOptionsCabinet& o) {
    // All the option checks come before the first write, so a refused call leaves the disk as it
    // was. Zero is a valid size: a firm without dossiers still gets its commons and its
    // configuration file.
    if (o.racine.trimmed().isEmpty())
        throw Exception(QStringLiteral("Le répertoire du cabinet n'est pas indiqué !"));
    if (o.codeCabinet.trimmed().isEmpty())
        throw Exception(QStringLiteral("Le code du cabinet n'est pas indiqué !"));
    if (o.typeCabinet.trimmed().isEmpty())
        throw Exception(QStringLiteral("Le type du cabinet (CAB_TYPE) ne peut pas être vide !"));
    if (o.nbDossiers < 0 || o.referencesParColonne < 0 || o.documentsNonReferences < 0)
        throw Exception(QStringLiteral("Les tailles du cabinet doivent être positives ou nulles !"));

    TCabinetGenere r;
    r.racine = QDir(o.racine).absolutePath();
    r.codeCabinet = o.codeCabinet;
    r.repCommun = r.racine + QStringLiteral("/Commun");
    r.repBase = r.repCommun + QStringLiteral("/Base");
    r.repCompta = r.racine + QStringLiteral("/Compta");
    r.repTemporaire = r.racine + QStringLiteral("/Temp");
    r.fichierConfiguration = r.racine + QStringLiteral("/ombrisel.cfg");
    // A firm is recognised by its common base, not by its folder, so an existing empty folder is
    // accepted. The test precedes every creation, which keeps an existing firm untouched.
    if (QFileInfo::exists(r.repCommun + QStringLiteral("/C_COMMUN.MDB")))
        throw Exception(QStringLiteral("Le répertoire \"%1\" contient déjà un cabinet !").arg(r.racine));
    // Creating Commun/Base also creates Commun, where the two common bases go.
    for (const QString& d : QStringList{r.repBase, r.repCompta, r.repTemporaire, r.racine + QStringLiteral("/Paie"),
                                        r.racine + QStringLiteral("/Etats")})
        creerDossier(d);
    // Two steps besides the dossiers: with 3 dossiers the total is 5, step 0 is the structures, 1
    // the end of the commons and models, 2 to 4 the dossiers and 5 the end.
    const int total = o.nbDossiers + 2;
    auto progresser = [&](int fait, const QString& texte) {
        if (o.progression)
            o.progression(fait, total, texte);
    };

    // Structure files, then the temporary base and the commons.
    progresser(0, QStringLiteral("Création des fichiers de structure et des communs..."));
    // These files must exist before any base is created, since CreerBaseModele is given their
    // paths.
    for (const TFamilleBase& f : FamillesBases())
        ecrireFichier(r.repBase + QStringLiteral("/DB_") + l1(f.nom) + QStringLiteral(".STRUCT"), TexteStructure(f));
    auto structure = [&](const char* famille) -> QString { return r.repBase + QStringLiteral("/DB_") + l1(famille) + QStringLiteral(".STRUCT"); };
    CreerBaseModele(structure("TEMP"), r.repBase + QStringLiteral("/TEMP.MDB"));

    // Only names are computed here, because the commons list every dossier; the folders themselves
    // are created in the main loop.
    for (int i = 0; i < o.nbDossiers; ++i) {
        r.codesDossiers << CodeDossierGenere(i);
        r.repertoiresDossiers << r.repCompta + u'/' + NomRepertoireDossier(o.codeCabinet, r.codesDossiers.last());
    }
    {
        const QString chemin = r.repCommun + QStringLiteral("/C_COMMUN.MDB");
        CreerBaseModele(structure("C_COMMUN"), chemin);
        TJetStore s(chemin);
        // Declared after the store, so it is destroyed before it. The validation comes last, once
        // every row has been inserted without an exception.
        TJetTransaction t(s);
        remplirCommun(s, o, r.codesDossiers);
        t.valider();
    }
    {
        const QString chemin = r.repCommun + QStringLiteral("/C_COMPTA.MDB");
        CreerBaseModele(structure("C_COMPTA"), chemin);
        TJetStore s(chemin);
        TJetTransaction t(s);
        remplirCommunCompta(s, o);
        t.valider();
    }

    // Empty dossier bases made once, copied into every dossier.
    const QString repModeles = r.repTemporaire + QStringLiteral("/modeles");
    creerDossier(repModeles);
    const TModeles modeles{repModeles + QStringLiteral("/D_COMPTA.MDB"), repModeles + QStringLiteral("/D_IMMO.MDB"),
                           repModeles + QStringLiteral("/D_REVISION.MDB")};
    CreerBaseModele(structure("D_COMPTA"), modeles.compta);
    CreerBaseModele(structure("D_IMMO"), modeles.immo);
    CreerBaseModele(structure("D_REVISION"), modeles.revision);
    progresser(1, QStringLiteral("Création des dossiers..."));

    // The seed makes the choice of faulty columns repeatable. Numbers are drawn only when
    // anomalies are asked for, two per dossier.
    QRandomGenerator alea(o.graine);
    // One counter for the whole firm, never reset between dossiers, so a document number is used
    // once. With 19 columns, 2 references per column and 3 unreferenced documents, the first
    // dossier takes 1001 to 1038, then 1039 to 1041.
    qint64 prochainDocument = 1001;
    // One past the last dossier's identifier, so it belongs to no generated dossier.
    const qint64 adrEtranger = o.nbDossiers + 1;
    const int nbColonnes = int(kColonnes.size());
    for (int i = 0; i < o.nbDossiers; ++i) {
        const QString code = r.codesDossiers[i];
        const QString rep = r.repertoiresDossiers[i];
        const qint64 adrId = i + 1;
        creerDossier(rep);
        const QString compta = rep + QStringLiteral("/D_COMPTA.MDB"), immo = rep + QStringLiteral("/D_IMMO.MDB"),
                      revision = rep + QStringLiteral("/D_REVISION.MDB");
        copierFichier(modeles.compta, compta);
        copierFichier(modeles.immo, immo);
        copierFichier(modeles.revision, revision);
        const QString mdp = o.motsDePasseDossiers.value(code);
        // A dossier with a password gets its accounting base locked with the common Jet password,
        // not with its own. The immo and revision bases stay without one.
        const QString mdpBase = mdp.isEmpty() ? QString() : MotDePasseBaseJetDossier();
        // The temporary store is closed at the end of this statement, before the base is opened
        // again below with the new password.
        if (!mdpBase.isEmpty())
            TJetStore(compta).changerMotDePasse(QString(), mdpBase);
        {
            TJetStore sc(compta, mdpBase), si(immo), sr(revision);
            TJetTransaction tc(sc), ti(si), tr(sr);
            remplirDossierCompta(sc, o, code);
            // A new writer per dossier: its ranks restart at 0, as the freshly copied bases hold
            // no reference rows yet.
            TEcrivainReferences e{{&sc, &si, &sr}, {}};
            for (const TColonneGeneree& c : kColonnes)
                for (int k = 0; k < o.referencesParColonne; ++k) {
                    const qint64 n = prochainDocument++;
                    e.ecrire(c, n);
                    // The central entry carries the same dossier and number as the row just
                    // written, which makes this an ordinary, consistent reference.
                    r.documentsCentraux.push_back({adrId, code, n});
                    ++r.nbReferences;
                }
            // These exist only in the central list: no row points to them, so nbReferences does
            // not count them.
            for (int k = 0; k < o.documentsNonReferences; ++k)
                r.documentsCentraux.push_back({adrId, code, prochainDocument++});
            if (o.anomalies) {
                // Two distinct columns: one reference unknown centrally, one to another dossier.
                const int inconnue = int(alea.bounded(nbColonnes));
                // The offset runs from 1 to nbColonnes - 1, so the second column cannot be the
                // first. With 19 columns and 18 drawn first, a second draw of 0 gives 19 % 19 = 0
                // and one of 17 gives 36 % 19 = 17.
                const int autre = (inconnue + 1 + int(alea.bounded(nbColonnes - 1))) % nbColonnes;
                for (const int rang : {inconnue, autre}) {
                    const TColonneGeneree& c = kColonnes[size_t(rang)];
                    const bool estInconnue = rang == inconnue;
                    // The unknown number is set apart by the dossier's index: 900000000 for the
                    // first, 900000001 for the next. The other takes the next ordinary number,
                    // since it does get a central entry.
                    const qint64 n = estInconnue ? kPremierDocumentInconnu + i : prochainDocument++;
                    const auto [valeur, compagnon] = e.ecrire(c, n);
                    ++r.nbReferences;
                    // The unknown reference is left out of the central list, which is what makes
                    // it unknown. The other is entered there under the foreign dossier, while its
                    // row sits in this one.
                    if (!estInconnue)
                        r.documentsCentraux.push_back({adrEtranger, CodeDossierEtranger(), n});
                    r.anomalies.append({code, l1(c.base), l1(c.table), l1(c.colonne), n,
                                        estInconnue ? QString() : CodeDossierEtranger(), valeur, compagnon});
                }
            }
            tc.valider();
            ti.valider();
            tr.valider();
        }
        progresser(2 + i, QStringLiteral("Dossier %1 créé").arg(code));
    }
    // The models are no longer needed once the last dossier has been copied; the rest of the
    // temporary folder stays.
    QDir(repModeles).removeRecursively();
    // The anomalies in the order the verification finds them: dossier, then column order.
    std::stable_sort(r.anomalies.begin(), r.anomalies.end(), [](const TReferenceFautive& a, const TReferenceFautive& b) {
        auto rang = [](const TReferenceFautive& f) {
            // The table name alone identifies the column here, because no table appears twice in
            // kColonnes.
            for (size_t i = 0; i < kColonnes.size(); ++i)
                if (f.table == QLatin1String(kColonnes[i].table))
                    return int(i);
            return -1;
        };
        // Codes compare as text, and the zero padding puts "0009" before "0010". Within a dossier
        // the two anomalies were added in drawing order, so the column rank decides.
        return a.dossier != b.dossier ? a.dossier < b.dossier : rang(a) < rang(b);
    });

    // The environment file the environment loading reads.
    QString cfg;
    auto ligne = [&](const char* cle, const QString& valeur) { cfg += l1(cle) + u'=' + valeur + QStringLiteral("\r\n"); };
    ligne("RepCommun", r.repCommun);
    ligne("RepCompta", r.repCompta);
    ligne("RepPaie", r.racine + QStringLiteral("/Paie"));
    ligne("RepEtat", r.racine + QStringLiteral("/Etats"));
    ligne("RepTemporaire", r.repTemporaire);
    if (o.serveurCentral) {
        const TConnexionMariaDB& c = *o.serveurCentral;
        const QString hote = c.hote.isEmpty() ? QStringLiteral("127.0.0.1") : c.hote;
        ligne("YavClientSQLServeur", c.port > 0 ? hote + u':' + QString::number(c.port) : hote);
        ligne("YavClientSqlBase", o.schemaCentral);
    }
    // The text is converted to ANSI bytes first, as ecrireFichier writes its bytes unchanged.
    ecrireFichier(r.fichierConfiguration, UnicodeVersAnsi(cfg));

    if (o.serveurCentral) {
        progresser(total - 1, QStringLiteral("Chargement des tables centrales..."));
        // Loaded in one go after all the dossiers, since the list is complete only then. The
        // schema name is set in the result only once the load has returned; without a server it is
        // not set, but the list is still there for the caller.
        ChargerTablesCentrales(*o.serveurCentral, o.schemaCentral, r.documentsCentraux, o.progression);
        r.schemaCentral = o.schemaCentral;
    }
    progresser(total, QStringLiteral("Cabinet généré"));
    return r;
}

} // namespace generateur
