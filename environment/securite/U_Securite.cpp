/*
 * Checks the passwords of collaborators and dossiers, answers whether a function may be used, and
 * guards the opening of dossier bases. A stored password is either a salted hash or a scrambled
 * text; VerifierMotDePasseStocke reads both and tells its caller when the scrambled one should be
 * replaced by a hash. Rights are looked up in the commons' memory tables, which must be loaded
 * first: the collaborator's row gives a profile, and the profile gives the function.
 * InitBDDDossier reads the dossier's password, reuses one already accepted in this run or asks for
 * it, then calls InitBDD.
 */
#include "environment/securite/U_Securite.h"

#include "data/U_NomsBases.h"
#include "data/U_UtilsDiversRequetes.h"
#include "data/U_ZuvDataBase.h"
#include "environment/gestion/U_ContexteGestion.h"
#include "environment/gestion/U_ParametresCompta.h"
#include "environment/gestion/U_TypesGestion.h"
#include "environment/miseajour/U_InitBDD.h"
#include "environment/securite/F_SaisieMotDePasse.h"
#include "environment/securite/U_ModuleCommuns.h"
#include "environment/yavclient/U_DialogueYavClient.h"
#include "foundation/fichiers/U_UtilsDiversDAO.h"
#include "foundation/noyau/U_JournalErreurs.h"
#include "foundation/noyau/U_LigneCommande.h"
#include "foundation/noyau/U_Test.h"
#include "foundation/noyau/U_UtilsDivers.h"
#include "foundation/texte/U_Cryptage.h"
#include "platform/Chemins.h"
#include "platform/Exception.h"
#include "platform/Plateforme.h"
#include "platform/dataset/TMemDataSet.h"
#include "platform/jet/JetErreur.h"
#include "platform/jet/JetStore.h"

#include <QtCore/QFileInfo>
#include <QtCore/QHash>
#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>
#include <vector>

namespace {

// ---- Hashes

const QString kPrefixeEmpreinte = QStringLiteral("$P1");
// Both sizes are multiples of three, so their base64 text carries no padding: 9 bytes give 12
// characters and 18 bytes give 24. Changing a size or the iteration count makes the hashes already
// stored impossible to verify.
constexpr int kTailleSel = 9;
constexpr int kTailleCle = 18;
constexpr int kIterations = 100000;
// Prefix, salt and key together: 3 + 12 + 24 = 39 characters.
constexpr int kTailleEmpreinte = 3 + kTailleSel * 4 / 3 + kTailleCle * 4 / 3;

// Passwords compare without regard to case and surrounding blanks.
QString normaliserMotDePasse(const QString& motDePasse) {
    return motDePasse.trimmed().toUpper();
}

// The password is normalised before it is encoded, so " abc " and "ABC" give the same key for the
// same salt. OpenSSL answers 1 on success; anything else throws, so that the zero-filled buffer is
// never returned as a key.
QByteArray deriver(const QString& motDePasse, const QByteArray& sel) {
    const QByteArray mdp = normaliserMotDePasse(motDePasse).toUtf8();
    QByteArray cle(kTailleCle, '\0');
    if (PKCS5_PBKDF2_HMAC(mdp.constData(), int(mdp.size()),
                          reinterpret_cast<const unsigned char*>(sel.constData()), int(sel.size()),
                          kIterations, EVP_sha256(), kTailleCle,
                          reinterpret_cast<unsigned char*>(cle.data())) != 1)
        throw EGestion(QStringLiteral("Erreur lors du calcul de l'empreinte du mot de passe !"));
    return cle;
}

// Decodes strictly: an invalid character or a length other than the expected one gives an empty
// array, which VerifierMotDePasseStocke takes as a refusal.
QByteArray decoder64(QStringView texte, int taille) {
    const auto r = QByteArray::fromBase64Encoding(texte.toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    return r && r.decoded.size() == taille ? r.decoded : QByteArray();
}

// ---- Queries on the commons

// An opened query; the data layer's errors pass on (a failed read must never look like "no row").
std::unique_ptr<TZuvQuery> requete(const QString& sql) {
    std::unique_ptr<TZuvQuery> q = CreerObjetRequete(kCCommun, sql, false);
    // Opened here so that callers can test Eof at once.
    q->Open();
    return q;
}

// ModuleCommunsCree comes first because ModuleCommuns would create the instance merely to answer
// the question.
bool communsConnectes() {
    return ModuleCommunsCree() && ModuleCommuns().DatabaseC_COMMUN.Connected();
}

// ---- Memory tables

bool localiser(TMemDataSet* table, const QString& champs, QVariantList valeurs) {
    // A missing or closed table counts as "not found", so a right looked up before the tables are
    // loaded is not granted by them.
    if (!table || !table->Active())
        return false;
    // Codes are compared trimmed, as the rights tables hold them.
    for (QVariant& v : valeurs)
        v = v.toString().trimmed();
    // Locate takes a plain value for one field and a list for several. When it succeeds, the table
    // stays on the row found, which is what valeur reads afterwards.
    const auto chercher = [&] {
        return table->Locate(champs, valeurs.size() == 1 ? valeurs.first() : QVariant(valeurs),
                             loCaseInsensitive);
    };
    if (chercher())
        return true;
    // An empty code may be stored as Null.
    bool vide = false;
    // The second search turns all the empty values into Null together: {"DUP", "01", ""} becomes
    // {"DUP", "01", Null}. It is skipped when no value was empty, since it would repeat the first.
    for (QVariant& v : valeurs)
        if (v.toString().isEmpty()) {
            v = QVariant();
            vide = true;
        }
    return vide && chercher();
}

// Reads the current row, so it must follow a successful localiser on the same table.
QString valeur(TMemDataSet* table, const char* nom) {
    return table->FieldByName(QString::fromLatin1(nom))->AsString();
}

bool memesCodes(const QString& a, const QString& b) {
    return a.trimmed().compare(b.trimmed(), Qt::CaseInsensitive) == 0;
}

// ---- Passwords checked during this run

// Scrambled form of the password each collaborator gave at his last successful check.
QHash<QString, QString>& motsDePasseVerifies() {
    static QHash<QString, QString> h;
    return h;
}
// The code is trimmed and put in upper case to make the key, so " dup" and "DUP" share one entry
// and a later check replaces the earlier one. MotDePasseCollaborateurCourant must build its key
// the same way.
void retenirMotDePasse(const QString& code, const QString& motDePasse) {
    motsDePasseVerifies().insert(code.trimmed().toUpper(), CrypterMotDePasse(motDePasse, CleMotDePasse()));
}

// A dossier password accepted in this run. StockeVerifie spares a new key derivation as long as
// DOS_MDP has not changed since the last check.
struct TMotDePasseDossierValide {
    QString CodeCabinet, CodeDossier, MotDePasse;
    QString StockeVerifie; // the DOS_MDP it was last found to match
};
// Lasts until OublierMotsDePasseDossiers. If a dossier has several entries, InitBDDDossier uses
// the first.
std::vector<TMotDePasseDossierValide>& ListeMotsDePasseDossiersValides() {
    static std::vector<TMotDePasseDossierValide> l;
    return l;
}

// Changes the row alone; the caller must follow it with ReinitialiserControleSecu.
void ecrireCollaborateurMotDePasse(const QString& code, const QString& empreinte) {
    ExecuterSQL(kCCommun, QStringLiteral("UPDATE COLLABORATEUR SET COL_MDP = %1 WHERE COL_CODE = %2")
                              .arg(LitteralTexteJet(empreinte), LitteralTexteJet(code)));
}

// ---- Dossiers

QString lireMotDePasseDossier(const QString& codeCabinet, const QString& codeDossier,
                              const QString& nomErreur) {
    auto q = requete(QStringLiteral("SELECT DOS_MDP FROM DOSSIER WHERE (CAB_CODE = %1) AND (DOS_CODE = %2)")
                         .arg(LitteralTexteJet(codeCabinet), LitteralTexteJet(codeDossier)));
    // A missing dossier is an error, whereas an empty DOS_MDP is a normal answer meaning that the
    // dossier has no password.
    if (q->Eof())
        throw EGestion(QStringLiteral("Dossier \"%1\" non trouvé !").arg(nomErreur));
    return q->FieldByName(QStringLiteral("DOS_MDP"))->AsString();
}

// Checks the password against the stored text and, when that text is in the scrambled form,
// replaces it in DOSSIER by a hash. A failed write is only logged, because the password itself was
// right and the stored text still verifies next time.
bool verifierDossier(const QString& codeCabinet, const QString& codeDossier, const QString& stocke,
                     const QString& motDePasse) {
    bool reecrire = false;
    if (!VerifierMotDePasseStocke(motDePasse, stocke, &reecrire))
        return false;
    if (reecrire) {
        try {
            ExecuterSQL(
                kCCommun,
                QStringLiteral("UPDATE DOSSIER SET DOS_MDP = %1 WHERE (CAB_CODE = %2) AND (DOS_CODE = %3)")
                    .arg(LitteralTexteJet(EmpreinteMotDePasse(motDePasse)), LitteralTexteJet(codeCabinet),
                         LitteralTexteJet(codeDossier)));
        } catch (const EAbort&) {
            // An abort must reach the caller, so it is caught ahead of the general handler that
            // only logs.
            throw;
        } catch (const std::exception& e) {
            EcrireLigneErreur(
                QStringLiteral("Sécurité dossier \"%1\" : le mot de passe n'a pas pu être réécrit : %2")
                    .arg(NomRepertoireDossier(codeCabinet, codeDossier), MessageException(e)));
        }
    }
    return true;
}

const QString kErreurSecuriteDossier = QStringLiteral("Erreur \"Sécurité Dossier\" : ");

// The Jet password of a dossier base: the dossier bases' password for the accounting and payroll
// bases of a protected dossier, none otherwise.
bool baseAvecMotDePasseJet(const QString& chemin) {
    // The name is compared in upper case, without its folder: "d_paie_x.mdb" becomes
    // "D_PAIE_X.MDB" and is taken as a payroll base.
    const QString nom = QFileInfo(CheminUnix(chemin)).fileName().toUpper();
    return nom == kFichierDCompta || nom.startsWith(QStringLiteral("D_PAIE"));
}

// Without the commons the dossier's password is unknown: the dossier counts as protected unless
// its bases are Jet-store files and none of its accounting and payroll bases carries the Jet
// password that protected dossiers have.
bool dossierProtegeSansCommuns(const TEmplacementBase& base) {
    // The location's own engine class comes first, then the default one. With no class, or with an
    // engine other than Jet, there is no file to probe and the dossier is declared protected.
    TTypeMoteurZuv classe = base.Classe;
    if (!classe)
        classe = ClasseMoteurParDefaut();
    if (!classe || classe->genre != TGenreMoteur::Jet)
        return true;
    const QString dossier = QFileInfo(CheminUnix(base.Chemin)).absolutePath();
    // The accounting base has a fixed name, while payroll may have several files, hence the mask.
    QStringList fichiers = EntreesSelonMasque(dossier, kFichierDCompta, false);
    fichiers += EntreesSelonMasque(dossier, QStringLiteral("D_PAIE*.MDB"), false);
    for (const QString& f : fichiers) {
        try {
            // Opening without a password is the test itself: a refusal of category MotDePasse
            // shows that the dossier is protected. The store is local to the try block, so each
            // file is closed before the next is opened.
            TJetStore base(JoindreChemin(dossier, f));
        } catch (const EJetStore& e) {
            if (e.categorie() == TCategorieJet::MotDePasse)
                return true;
        }
    }
    return false;
}

} // namespace

// ---- Stored passwords

QString EmpreinteMotDePasse(const QString& MotDePasse) {
    // A fresh random salt for each call means that the same password gives a different text every
    // time. Two hashes therefore cannot be compared as strings; use VerifierMotDePasseStocke with
    // the typed password.
    QByteArray sel(kTailleSel, '\0');
    if (RAND_bytes(reinterpret_cast<unsigned char*>(sel.data()), kTailleSel) != 1)
        throw EGestion(QStringLiteral("Erreur lors du calcul de l'empreinte du mot de passe !"));
    return kPrefixeEmpreinte + QString::fromLatin1(sel.toBase64()) +
           QString::fromLatin1(deriver(MotDePasse, sel).toBase64());
}

// Looks only at the length, 39, and the prefix; whether the rest decodes is found out during
// verification.
bool EstEmpreinteMotDePasse(const QString& Stocke) {
    return Stocke.size() == kTailleEmpreinte && Stocke.startsWith(kPrefixeEmpreinte);
}

// An empty text or one that starts with "$", hashes included, comes back unchanged. Any other is
// unscrambled and scrambled again with the last argument set to true.
QString MotDePasseStockeAdministrateur(const QString& Stocke) {
    if (Stocke.isEmpty() || Stocke.startsWith(u'$'))
        return Stocke;
    return CrypterMotDePasse(DecrypterMotDePasse(Stocke, CleMotDePasse()), CleMotDePasse(), true);
}

// AReecrire may be null. It is cleared at the start, so it is true only when a non-empty password
// matched a text that is not yet a hash.
bool VerifierMotDePasseStocke(const QString& MotDePasse, const QString& Stocke, bool* AReecrire) {
    if (AReecrire)
        *AReecrire = false;
    if (EstEmpreinteMotDePasse(Stocke)) {
        const QStringView texte(Stocke);
        // The salt is in characters 3 to 14 and the key starts at 15. The same salt must be used
        // again to derive a comparable key.
        const QByteArray sel = decoder64(texte.mid(3, kTailleSel * 4 / 3), kTailleSel);
        const QByteArray attendue = decoder64(texte.mid(3 + kTailleSel * 4 / 3), kTailleCle);
        if (sel.isEmpty() || attendue.isEmpty())
            return false;
        const QByteArray cle = deriver(MotDePasse, sel);
        // Compares all 18 bytes in a time that does not depend on where they differ; both arrays
        // are known to have that size here.
        return CRYPTO_memcmp(cle.constData(), attendue.constData(), kTailleCle) == 0;
    }
    const QString clair = normaliserMotDePasse(DecrypterMotDePasse(Stocke, CleMotDePasse()));
    if (clair != normaliserMotDePasse(MotDePasse))
        return false;
    // An empty password is not to be hashed: the result would be a non-empty DOS_MDP, which
    // DossierAvecMotDePasse reads as a protected dossier.
    if (AReecrire)
        *AReecrire = !clair.isEmpty();
    return true;
}

// Tells whether two stored texts stand for the same password, when that can be known. Two
// different hashes answer false even if they come from one password, since neither can be turned
// back into clear text.
bool MotsDePasseStockesConcordent(const QString& Stocke1, const QString& Stocke2) {
    if (Stocke1 == Stocke2)
        return true;
    const bool hache1 = EstEmpreinteMotDePasse(Stocke1), hache2 = EstEmpreinteMotDePasse(Stocke2);
    if (hache1 && hache2)
        return false;
    // The text that is not a hash is unscrambled and checked as if it had been typed. When neither
    // is a hash, Stocke1 plays that part and VerifierMotDePasseStocke unscrambles Stocke2.
    if (hache1)
        return VerifierMotDePasseStocke(DecrypterMotDePasse(Stocke2, CleMotDePasse()), Stocke1);
    return VerifierMotDePasseStocke(DecrypterMotDePasse(Stocke1, CleMotDePasse()), Stocke2);
}

// ---- Hooks and tables

TCrochetsSecurite& CrochetsSecurite() {
    // One set of hooks for the whole program. A hook may be left unset, so each is tested before
    // it is called.
    static TCrochetsSecurite c;
    return c;
}

// Without a module the answer is an empty set, not a newly created module; localiser then finds
// nothing in it. The pointers refer to members of the module and must not outlive it.
TTablesSecurite TablesSecuriteCommun() {
    if (!ModuleCommunsCree())
        return {};
    TModuleCommuns& m = ModuleCommuns();
    return {&m.kbmMemTableFONCTION, &m.kbmMemTableSECURITE_FONCTION,
            &m.kbmMemTableDOSSIER_COLLABORATEUR_SECURITE, &m.KbmMemTableDOSSIER_SECU_EVOLUTION};
}

// ---- Function rights

bool AccesFonctionAutorise(const QString& CodeCollaborateur, const QString& CodeFonction,
                           const QString& CodeDossier) {
    return AccesFonctionAutoriseCabinet(CodeCollaborateur, CodeFonction, CodeDossier, CodeCabinetCourant());
}

// Goes from the general to the particular: the function must exist, then client access applies its
// own filters, and last comes the collaborator's profile. The early returns make the order of
// these tests matter.
bool AccesFonctionAutoriseCabinet(const QString& CodeCollaborateur, const QString& CodeFonction,
                                  const QString& CodeDossier, const QString& CodeCabinet) {
    const TTablesSecurite tables = TablesSecuriteCommun();
    // Without a commons module this search fails, so the call to ModuleCommuns below does not
    // create one.
    if (!localiser(tables.Fonction, QStringLiteral("FONC_CODE"), {CodeFonction}))
        return false;
    TModuleCommuns& m = ModuleCommuns();
    // A firm collaborator's right needs his identity, whatever the command line says.
    const auto droitCollaborateurIdentifie = [&] {
        // An empty code is refused here, before DroitCollaborateur could throw for want of a
        // default row.
        return !CodeCollaborateur.trimmed().isEmpty() &&
               DroitCollaborateur(CodeCollaborateur, CodeFonction, CodeDossier, CodeCabinet);
    };
    if (m.ModeAccesClient) {
        auto q = requete(QStringLiteral("SELECT FONC_ACCESCLIENT FROM INST_FONCTION WHERE (FONC_CODE = %1)")
                             .arg(LitteralTexteJet(CodeFonction)));
        if (q->Eof())
            return false;
        const bool collab = m.AccesCollabComptaDastelWeb;
        const auto& outil = CrochetsSecurite().FonctionOutilRevision;
        // Stands before the FONC_ACCESCLIENT test so that a collaborator on the web gets the
        // functions named by the hook according to his profile, even if they are closed to
        // clients. "RCRQ" is kept out and follows the ordinary path.
        if (collab && outil && outil(CodeFonction) && !memesCodes(CodeFonction, QStringLiteral("RCRQ")))
            return droitCollaborateurIdentifie();
        if (!q->FieldByName(QStringLiteral("FONC_ACCESCLIENT"))->AsBoolean())
            return false;
        // "CDDI" is refused to the client company only; a collaborator goes on to the check of his
        // own right.
        if (memesCodes(CodeFonction, QStringLiteral("CDDI")) && !collab)
            return false;
        // With /UUID= on the command line, "TRST" and "TSVG" are refused to the client and to a
        // collaborator who gets this far.
        if (ParametrePresent(QStringLiteral("/UUID=")) && (memesCodes(CodeFonction, QStringLiteral("TRST")) ||
                                                           memesCodes(CodeFonction, QStringLiteral("TSVG"))))
            return false;
        if (collab)
            return droitCollaborateurIdentifie();
        QStringList fonctions;
        const auto& liste = CrochetsSecurite().FonctionsAccesClient;
        // The client's functions are listed on the dossier's web base, when it is connected.
        const auto baseWeb = CrochetsParametresCompta().BaseWebDossier;
        // The list decides only if it could be read and is not empty; otherwise the
        // FONC_ACCESCLIENT test already passed is enough. baseWeb is tested twice: once for the
        // hook, once for the connection it returns.
        if (liste && DossierOuvert() && baseWeb && baseWeb() && liste(fonctions) && !fonctions.isEmpty())
            return fonctions.contains(CodeFonction.trimmed(), Qt::CaseInsensitive);
        return true;
    }
    // Without any collaborator there is no profile to consult, so every function found in FONCTION
    // is allowed.
    if (m.NbCollaborateurs <= 0)
        return true;
    return droitCollaborateurIdentifie();
}

// Finds the profile from the most precise row to the widest. For DUP, firm 01, dossier A1 it tries
// (DUP, 01, A1), then (DUP, 01, empty), then (DUP, *, empty), and the first row found wins.
// Without a dossier it starts at the second. No row at all is a setup error and throws.
bool DroitCollaborateur(const QString& CodeCollaborateur, const QString& CodeFonction,
                        const QString& CodeDossier, const QString& CodeCabinet) {
    const TTablesSecurite tables = TablesSecuriteCommun();
    TMemDataSet* dcs = tables.DossierCollaborateurSecurite;
    const QString champs = QStringLiteral("COL_CODE;CAB_CODE;DOS_CODE");
    const bool trouve =
        (!CodeDossier.isEmpty() && localiser(dcs, champs, {CodeCollaborateur, CodeCabinet, CodeDossier})) ||
        localiser(dcs, champs, {CodeCollaborateur, CodeCabinet, QString()}) ||
        localiser(dcs, champs, {CodeCollaborateur, QStringLiteral("*"), QString()});
    if (!trouve)
        throw EGestion(QStringLiteral("Erreur: collaborateur \"%1\" ne comporte pas de sécurité par défaut !")
                           .arg(CodeCollaborateur));
    QString profil = valeur(dcs, "SECU_CODE");
    // A dossier may exchange one profile for another: if its row for profile P1 gives P2 in
    // DSE_SECU_EVO, the function is checked against P2. The exchange is made once; P2 is not
    // looked up in turn.
    if (!CodeDossier.isEmpty() &&
        localiser(tables.DossierSecuEvolution, QStringLiteral("CAB_CODE;DOS_CODE;SECU_CODE"),
                  {CodeCabinet, CodeDossier, profil}))
        profil = valeur(tables.DossierSecuEvolution, "DSE_SECU_EVO");
    return DroitProfil(profil, CodeFonction);
}

// "ADMI" has every right and "RIEN" none, without reading the table. For other profiles the mere
// presence of a (SECU_CODE, FONC_CODE) row is the right.
bool DroitProfil(const QString& CodeSecurite, const QString& CodeFonction) {
    if (memesCodes(CodeSecurite, QStringLiteral("ADMI")))
        return true;
    if (memesCodes(CodeSecurite, QStringLiteral("RIEN")))
        return false;
    return localiser(TablesSecuriteCommun().SecuriteFonction, QStringLiteral("SECU_CODE;FONC_CODE"),
                     {CodeSecurite.trimmed(), CodeFonction.trimmed()});
}

// Gives the default profile, outside any dossier, or an empty text when there is none. Unlike
// DroitCollaborateur it does not throw, and it can read the base when the memory table is not
// loaded.
QString CodeSecuriteCollaborateur(const QString& CodeCabinet, const QString& CodeCollaborateur) {
    // A single blank stands for the current firm; an empty firm code is not replaced and is
    // searched as it is.
    const QString cabinet = CodeCabinet == u" " ? CodeCabinetCourant() : CodeCabinet;
    const QString collaborateur =
        CodeCollaborateur.isEmpty() ? CodeCollaborateurCourant() : CodeCollaborateur;
    TMemDataSet* dcs = TablesSecuriteCommun().DossierCollaborateurSecurite;
    // A loaded table has the last word: if the row is not in it, the base is not queried.
    if (dcs && dcs->Active()) {
        const QString champs = QStringLiteral("COL_CODE;CAB_CODE;DOS_CODE");
        if (localiser(dcs, champs, {collaborateur, cabinet, QString()}) ||
            localiser(dcs, champs, {collaborateur, QStringLiteral("*"), QString()}))
            return valeur(dcs, "SECU_CODE");
        return QString();
    }
    auto q = requete(QStringLiteral("SELECT SECU_CODE, CAB_CODE FROM DOSSIER_COLLABORATEUR_SECURITE WHERE "
                                    "((CAB_CODE = %1) OR (CAB_CODE = \"*\")) AND (COL_CODE = %2) AND "
                                    "((DOS_CODE = \"\") OR (DOS_CODE IS NULL))")
                         .arg(LitteralTexteJet(cabinet), LitteralTexteJet(collaborateur)));
    // The firm's own row comes before the one for every firm, as with the memory table.
    QString tous;
    // The query has no ORDER BY, so a "*" row may come first. It is kept aside while the loop goes
    // on looking for the firm's own row.
    for (; !q->Eof(); q->Next()) {
        if (!memesCodes(q->FieldByName(QStringLiteral("CAB_CODE"))->AsString(), QStringLiteral("*")))
            return q->FieldByName(QStringLiteral("SECU_CODE"))->AsString();
        if (tous.isNull())
            tous = q->FieldByName(QStringLiteral("SECU_CODE"))->AsString();
    }
    return tous.isNull() ? QString() : tous;
}

// An empty code gives an empty label without a query.
QString LibelleFonction(const QString& CodeFonction) {
    QString libelle;
    if (!CodeFonction.isEmpty())
        LireValeurChamp(kCCommun, QStringLiteral("FONCTION"), QStringLiteral("FONC_CODE"), CodeFonction,
                        QStringLiteral("FONC_LIB"), libelle);
    return libelle;
}

// Emptying the table before the insert leaves exactly one row. Call it after each write to the
// collaborators or their security rows, as the functions below do.
void ReinitialiserControleSecu(const QString& Base) {
    ExecuterSQL(Base, QStringLiteral("DELETE * FROM CONTROLESECU"));
    ExecuterSQL(Base, QStringLiteral("INSERT INTO CONTROLESECU (SOMME) VALUES (%1) ")
                          .arg(LitteralTexteJet(QStringLiteral("123456789"))));
}

// ---- Collaborators

bool VerifierMotDePasseCollaborateur(const QString& CodeCollaborateur, const QString& MotDePasse) {
    auto q = requete(QStringLiteral("SELECT COL_MDP FROM COLLABORATEUR WHERE (COL_CODE = %1)")
                         .arg(LitteralTexteJet(CodeCollaborateur)));
    // An unknown code is accepted only while COLLABORATEUR has no row at all.
    if (q->Eof()) {
        auto n = requete(QStringLiteral("SELECT COUNT(*) AS NB_ENREG FROM COLLABORATEUR"));
        return !n->Eof() && n->Fields(0)->AsInteger() == 0;
    }
    const QString stocke = q->FieldByName(QStringLiteral("COL_MDP"))->AsString();
    // Closes the reading of the row before the UPDATE below may write to it.
    q.reset();
    const bool admin = memesCodes(CodeCollaborateur, QStringLiteral("ADMIN"));
    // For ADMIN the form of the stored text is checked before the password: it must start with "$"
    // and have at least two characters. A hash meets this condition.
    if (admin && (stocke.size() < 2 || !stocke.startsWith(u'$')))
        return false;
    bool reecrire = false;
    if (!VerifierMotDePasseStocke(MotDePasse, stocke, &reecrire))
        return false;
    // Kept because a hash cannot give the password back, and MotDePasseCollaborateurCourant needs
    // it later.
    retenirMotDePasse(CodeCollaborateur, MotDePasse);
    if (reecrire) {
        // The login stands even when the hash cannot be written (it is tried again next time).
        try {
            ecrireCollaborateurMotDePasse(CodeCollaborateur, EmpreinteMotDePasse(MotDePasse));
            ReinitialiserControleSecu(kCCommun);
        } catch (const EAbort&) {
            throw;
        } catch (const std::exception& e) {
            EcrireLigneErreur(
                QStringLiteral("Collaborateur \"%1\" : le mot de passe n'a pas pu être réécrit : %2")
                    .arg(CodeCollaborateur, MessageException(e)));
        }
    }
    return true;
}

// Returns false only when the central client refuses the login. Failing to reach it throws
// EConnexionYav, so the caller can tell a wrong password from a broken connection.
bool AuthentifierCollaborateurViaYav(const QString& Utilisateur, const QString& MotDePasse,
                                     const QString& CodeCabinet) {
    std::unique_ptr<TIConnexion> connexion;
    try {
        connexion = CreerDialogueYavClient<TIConnexion>(true);
    } catch (const EConnexionYav&) {
        throw;
    } catch (const EAbort&) {
        throw;
    } catch (const std::exception& e) {
        // Other errors raised during creation are converted to EConnexionYav with their message;
        // aborts and errors already of that type pass unchanged.
        throw EConnexionYav(MessageException(e));
    }
    if (!connexion)
        throw EConnexionYav(QStringLiteral("Erreur de connexion"));
    if (!connexion->MySqlAccessible())
        throw EConnexionYav(QStringLiteral("Impossible de se connecter à MySql"));
    const bool connecte =
        connexion->Connecter(Utilisateur, MotDePasse, YavClientSQLServeur, YavClientSqlBase);
    if (connecte) {
        const std::optional<TCollaborateurYav> central = connexion->GetCollab();
        TCollaborateurCentral collab;
        // The code given by the central client is preferred to the typed one, and the local row
        // and the remembered password both use it.
        collab.Code = central && !central->Code.isEmpty() ? central->Code : Utilisateur;
        if (central)
            collab.Nom = central->Nom;
        MettreAJourCollaborateurLocal(collab, MotDePasse, CodeCabinet);
        retenirMotDePasse(collab.Code, MotDePasse);
    }
    return connecte;
}

// Brings the local collaborator and his default security row into line with the central data. The
// password and label of a known collaborator are updated first, then the profile is chosen, then
// the security row is created or corrected. Nothing is written when everything already agrees.
void MettreAJourCollaborateurLocal(const TCollaborateurCentral& Collab, const QString& MotDePasse,
                                   const QString& CodeCabinet) {
    if (ModuleCommuns().ModeAccesClient)
        throw EGestion(QStringLiteral(
            "Erreur: en mode accès client final, la mise à jour d'un collaborateur n'est pas autorisée !"));
    const QString code = Collab.Code;
    QString libelle = Collab.Nom.trimmed() + u' ' + Collab.Prenom.trimmed();
    // Removes the separator left when the first name is empty: "DUPONT " becomes "DUPONT". The
    // label is then cut to 100 characters.
    while (libelle.endsWith(u' '))
        libelle.chop(1);
    libelle.truncate(100);
    bool modifie = false;
    bool nouveau = true;
    {
        auto q = requete(QStringLiteral("SELECT COL_MDP, COL_LIB FROM COLLABORATEUR WHERE COL_CODE = %1 ")
                             .arg(LitteralTexteJet(code)));
        if (!q->Eof()) {
            nouveau = false;
            bool reecrire = false;
            const bool memeMotDePasse = VerifierMotDePasseStocke(
                MotDePasse, q->FieldByName(QStringLiteral("COL_MDP"))->AsString(), &reecrire);
            // A password still in the scrambled form is enough to cause the update, even when the
            // password and the label are unchanged.
            if (!memeMotDePasse || reecrire ||
                q->FieldByName(QStringLiteral("COL_LIB"))->AsString() != libelle) {
                // The query on this row is released before the UPDATE; the stored values it gave
                // have already been compared.
                q.reset();
                ExecuterSQL(
                    kCCommun,
                    QStringLiteral("UPDATE COLLABORATEUR SET COL_LIB = %1, COL_MDP = %2 WHERE COL_CODE = %3")
                        .arg(LitteralTexteJet(libelle), LitteralTexteJet(EmpreinteMotDePasse(MotDePasse)),
                             LitteralTexteJet(code)));
                modifie = true;
            }
        }
    }
    // The accounting profile comes first; failing that, a single entry in Securites is used. With
    // two entries nothing tells which to take, and the profile stays empty.
    QString profil = !Collab.CodeSecuCompta.isEmpty() ? Collab.CodeSecuCompta
                     : Collab.Securites.size() == 1   ? Collab.Securites.first()
                                                      : QString();
    // DroitProfil knows the administrator profile as "ADMI", so the longer spelling is converted
    // before it is searched or stored.
    if (memesCodes(profil, QStringLiteral("ADMIN")))
        profil = QStringLiteral("ADMI");
    const auto securiteExiste = [](const QString& p) {
        return !requete(QStringLiteral("SELECT SECU_CODE FROM SECURITE WHERE (SECU_CODE = %1)")
                            .arg(LitteralTexteJet(p)))
                    ->Eof();
    };
    // A new collaborator with an unknown profile gets "RIEN", which refuses every function. An
    // existing one keeps the row he has, because the block below is skipped for a profile missing
    // from SECURITE.
    if (nouveau && !securiteExiste(profil))
        profil = QStringLiteral("RIEN");
    if (!profil.isEmpty() && securiteExiste(profil)) {
        const auto ligne = [&](const QString& cabinet) {
            return requete(
                QStringLiteral(
                    "SELECT CAB_CODE, SECU_CODE FROM DOSSIER_COLLABORATEUR_SECURITE WHERE "
                    "(COL_CODE = %1) AND (CAB_CODE = %2) AND ((DOS_CODE = \"\") OR (DOS_CODE IS NULL))")
                    .arg(LitteralTexteJet(code), LitteralTexteJet(cabinet)));
        };
        // The row for every firm is looked for first, and the firm's own only when that one is
        // missing.
        auto q = ligne(QStringLiteral("*"));
        if (q->Eof())
            q = ligne(CodeCabinet);
        if (q->Eof()) {
            if (nouveau) {
                // Reserved code: the exception comes before the insertion, so neither the
                // collaborator nor his security row is created.
                if (memesCodes(code, QStringLiteral("#ACCES_CLI")))
                    throw EGestion(QStringLiteral("Code collaborateur non autorisé !"));
                ExecuterSQL(
                    kCCommun,
                    QStringLiteral("INSERT INTO COLLABORATEUR(COL_CODE, COL_LIB, COL_MDP) VALUES(%1, %2, %3)")
                        .arg(LitteralTexteJet(code), LitteralTexteJet(libelle),
                             LitteralTexteJet(EmpreinteMotDePasse(MotDePasse))));
            }
            ExecuterSQL(
                kCCommun,
                QStringLiteral("INSERT INTO DOSSIER_COLLABORATEUR_SECURITE (COL_CODE, CAB_CODE, DOS_CODE, "
                               "SECU_CODE) VALUES (%1, %2, \"\", %3)")
                    .arg(LitteralTexteJet(code), LitteralTexteJet(CodeCabinet), LitteralTexteJet(profil)));
            modifie = true;
        } else if (!memesCodes(q->FieldByName(QStringLiteral("SECU_CODE"))->AsString(), profil)) {
            // Copied before the query is released, because the UPDATE needs the firm code of the
            // row found, which may be "*", to reach that same row.
            const QString cabinetTrouve = q->FieldByName(QStringLiteral("CAB_CODE"))->AsString();
            q.reset();
            ExecuterSQL(
                kCCommun,
                QStringLiteral("UPDATE DOSSIER_COLLABORATEUR_SECURITE SET CAB_CODE = %1, SECU_CODE = %2 "
                               "WHERE (COL_CODE = %3) AND (CAB_CODE = %4) AND "
                               "((DOS_CODE = \"\") OR (DOS_CODE IS NULL))")
                    .arg(LitteralTexteJet(CodeCabinet), LitteralTexteJet(profil), LitteralTexteJet(code),
                         LitteralTexteJet(cabinetTrouve)));
            modifie = true;
        }
    }
    // Done once at the end, after the last write, and only if one of them took place.
    if (modifie)
        ReinitialiserControleSecu(kCCommun);
}

// Supplies the password for the central client. A stored text that is not a hash is returned as it
// is; for a hash, the scrambled form remembered at the last check is used, then the one on the
// command line if /UTIL= names the same collaborator. An empty text means that none is known.
QString MotDePasseCollaborateurCourant() {
    if (ModuleCommunsCree() && ModuleCommuns().ModeAccesClient)
        return ModuleCommuns().MDPAccesClient;
    const QString code = CodeCollaborateurCourant();
    if (code.isEmpty() || !communsConnectes())
        return QString();
    QString stocke;
    try {
        auto q = requete(QStringLiteral("SELECT COL_MDP FROM COLLABORATEUR WHERE (COL_CODE = %1)")
                             .arg(LitteralTexteJet(code)));
        if (q->Eof())
            return QString();
        stocke = q->FieldByName(QStringLiteral("COL_MDP"))->AsString();
    } catch (const EAbort&) {
        throw;
    } catch (const std::exception& e) {
        // The central client then gets no password and refuses the login.
        EcrireLigneErreur(QStringLiteral("Collaborateur \"%1\" : mot de passe illisible : %2")
                              .arg(code, MessageException(e)));
        return QString();
    }
    if (!EstEmpreinteMotDePasse(stocke))
        return stocke;
    const QString verifie = motsDePasseVerifies().value(code.trimmed().toUpper());
    if (!verifie.isEmpty())
        return verifie;
    // Logged in through the central client at start-up: the command line holds the scrambled form.
    if (memesCodes(ValeurParametre(QStringLiteral("/UTIL=")), code))
        return ValeurParametre(QStringLiteral("/PASSCRYPTE="));
    return QString();
}

// From then on, a collaborator whose stored password is a hash has only the command line left as a
// source, until his next successful check.
void OublierMotsDePasseVerifies() {
    motsDePasseVerifies().clear();
}

// To be called before the central client is used, so that its dialogue can obtain the current
// collaborator's password.
void InstallerSecurite() {
    DefinirMotDePasseCollaborateurYav(&MotDePasseCollaborateurCourant);
}

// ---- Dossier passwords

QString MotDePasseDossier(const QString& CodeCabinet, const QString& CodeDossier) {
    return lireMotDePasseDossier(CodeCabinet, CodeDossier, NomRepertoireDossier(CodeCabinet, CodeDossier));
}

bool DossierAvecMotDePasse(const QString& CodeCabinet, const QString& CodeDossier) {
    return !MotDePasseDossier(CodeCabinet, CodeDossier).isEmpty();
}

// Reads DOS_MDP again at each call, so a password changed meanwhile is taken into account. Throws
// when the dossier does not exist.
bool VerifierMotDePasseDossier(const QString& CodeCabinet, const QString& CodeDossier,
                               const QString& MotDePasse) {
    return verifierDossier(CodeCabinet, CodeDossier, MotDePasseDossier(CodeCabinet, CodeDossier), MotDePasse);
}

// Gives three tries; cancelling ends at once with false. An accepted password is remembered, so
// that the dossier's other bases open without a new question.
bool DemanderMotDePasseDossier(const QString& CodeCabinet, const QString& CodeDossier) {
    const QString titre =
        QStringLiteral("Dossier : \"%1\" %2").arg(CodeDossier, NomDossier(CodeCabinet, CodeDossier));
    for (int essai = 0; essai < 3; ++essai) {
        QString reponse;
        if (!SaisirMotDePasse(titre, QStringLiteral("Veuillez saisir le mot de passe du dossier"), reponse))
            return false;
        reponse = reponse.toUpper();
        if (VerifierMotDePasseDossier(CodeCabinet, CodeDossier, reponse)) {
            // StockeVerifie starts empty on purpose: the check may just have rewritten DOS_MDP as
            // a hash, so the next opening compares with the text then stored.
            ListeMotsDePasseDossiersValides().push_back({CodeCabinet, CodeDossier, reponse, QString()});
            return true;
        }
        _MessageDlg(QStringLiteral("Mot de passe incorrect !  %1 essais maximum !").arg(3), mtWarning, mbOK,
                    0);
    }
    return false;
}

void OublierMotsDePasseDossiers() {
    ListeMotsDePasseDossiersValides().clear();
}

// The two flags choose the direction: false then true sets the dossier bases' password, true then
// false removes it. Failures are logged and answered by false, including the one thrown here when
// another program holds the file.
bool ChangerMotDePasseBaseJet(const QString& FichierMDB, bool AvecAncienMDP, bool AvecNouveauMDP) {
    const QString ancien = AvecAncienMDP ? MotDePasseBaseJetDossier() : QString();
    const QString nouveau = AvecNouveauMDP ? MotDePasseBaseJetDossier() : QString();
    try {
        if (TJetStore::baseUtiliseeAilleurs(FichierMDB))
            throw EGestion(
                QStringLiteral("la base \"%1\" est ouverte par un autre programme.").arg(FichierMDB));
        std::unique_ptr<TMoteurDAO> moteur;
        CreerMoteurDAO(moteur);
        std::unique_ptr<TJetStore> base = moteur->OpenDataBase(FichierMDB, ancien);
        try {
            base->changerMotDePasse(ancien, nouveau);
        } catch (...) {
            // The base is closed on failure too, before the error goes to the handler that logs
            // it.
            base->fermer();
            throw;
        }
        base->fermer();
        return true;
    } catch (const std::exception& e) {
        EcrireLigneErreur(QStringLiteral("Erreur changement du mot de passe : ") + MessageException(e));
        return false;
    }
}

// The codes are checked before the location is built from them; the other overload checks again
// for callers that come with a ready location.
bool InitBDDDossier(const QString& CodeCabinet, const QString& CodeDossier, TZuvDataBase* DataBase,
                    const QString& Chemin, bool VerifierVersion) {
    if (CodeCabinet.isEmpty())
        throw EGestion(kErreurSecuriteDossier + QStringLiteral("code cabinet non renseigné !"));
    if (CodeDossier.isEmpty())
        throw EGestion(kErreurSecuriteDossier + QStringLiteral("code dossier non renseigné !"));
    return InitBDDDossier(EmplacementBase(Chemin, CodeCabinet, CodeDossier), DataBase, VerifierVersion);
}

// Returns false only when the user gives up or fails the password question; other failures throw.
// The base is opened only after the dossier's password has been settled.
bool InitBDDDossier(const TEmplacementBase& Base, TZuvDataBase* DataBase, bool VerifierVersion) {
    const QString& CodeCabinet = Base.CodeCabinet;
    const QString& CodeDossier = Base.CodeDossier;
    if (CodeCabinet.isEmpty())
        throw EGestion(kErreurSecuriteDossier + QStringLiteral("code cabinet non renseigné !"));
    if (CodeDossier.isEmpty())
        throw EGestion(kErreurSecuriteDossier + QStringLiteral("code dossier non renseigné !"));
    QString stocke;
    if (communsConnectes()) {
        stocke = lireMotDePasseDossier(CodeCabinet, CodeDossier, CodeCabinet + CodeDossier);
    } else {
        // Without the commons the opening goes on only under /MAJ_AUTONOME, with no engine set on
        // the commons base, and for a dossier found unprotected. The stored password then stays
        // empty and no question is asked.
        const bool communsAvecMoteur = ModuleCommunsCree() && ModuleCommuns().DatabaseC_COMMUN.Moteur();
        if (!ParametrePresent(QStringLiteral("/MAJ_AUTONOME")) || communsAvecMoteur ||
            dossierProtegeSansCommuns(Base))
            throw EGestion(kErreurSecuriteDossier + QStringLiteral("les communs ne sont pas ouverts !"));
    }
    QString motDePasseBase;
    if (!stocke.isEmpty()) {
        // Other bases of a protected dossier still require the dossier's password, but are opened
        // without a Jet password.
        if (baseAvecMotDePasseJet(Base.Chemin))
            motDePasseBase = MotDePasseBaseJetDossier();
        bool valide = false;
        for (TMotDePasseDossierValide& v : ListeMotsDePasseDossiersValides()) {
            if (v.CodeCabinet != CodeCabinet || v.CodeDossier != CodeDossier)
                continue;
            // The costly check runs only when DOS_MDP differs from the text last verified. If
            // verifierDossier rewrites it as a hash here, the next opening sees a new text, checks
            // once more, and then stays settled.
            if (v.StockeVerifie != stocke) {
                if (!verifierDossier(CodeCabinet, CodeDossier, stocke, v.MotDePasse))
                    throw EGestion(kErreurSecuriteDossier + QStringLiteral("mot de passe invalide !"));
                v.StockeVerifie = stocke;
            }
            valide = true;
            break;
        }
        // The company's own web access to the dossier the portal authenticated it for.
        const TModuleCommuns& m = ModuleCommuns();
        const bool accesClientWeb = m.AccesClientComptaDastelWeb() && !m.CodeDossierAccesClient.isEmpty() &&
                                    memesCodes(m.CodeDossierAccesClient, CodeDossier);
        // The question is the last resort, after a remembered password and the client's own web
        // access. Both conditions must stay ahead of the call, which opens the box.
        if (!valide && !accesClientWeb && !DemanderMotDePasseDossier(CodeCabinet, CodeDossier))
            return false;
    }
    InitBDD(DataBase, Base, VerifierVersion, motDePasseBase);
    return true;
}
