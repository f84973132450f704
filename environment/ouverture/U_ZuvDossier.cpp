/*
 * Answers which applications a dossier has, where their data lie and whether they are in use, and
 * deletes a dossier or the data of one application. The applications are kept as letters in
 * DOS_APPLI and converted to a set or to an ordered list. A deletion goes through the controls,
 * then the check of the folders, then the removal of folders and server schemas; for a whole
 * dossier the rows of the commons go too, with its DOSSIER row last. The commons must be open, as
 * nearly all of this reads them.
 */
#include "environment/ouverture/U_ZuvDossier.h"

#include "data/U_AccesMoteur.h"
#include "data/U_NomsBases.h"
#include "data/U_UtilsDiversRequetes.h"
#include "data/U_ZuvQuery.h"
#include "data/U_ZuvTable.h"
#include "environment/gestion/U_TypesGestion.h"
#include "environment/ouverture/U_BasesDossier.h"
#include "environment/ouverture/U_ModuleCompta.h"
#include "environment/securite/U_ModuleCommuns.h"
#include "environment/securite/U_Securite.h"
#include "environment/securite/U_Utilisateur.h"
#include "foundation/fichiers/U_UtilsDiversFichiers.h"
#include "foundation/noyau/U_Test.h"
#include "foundation/texte/U_ZuvException.h"
#include "platform/Chemins.h"
#include "platform/Verrous.h"
#include "platform/jet/JetStore.h"

#include <QtCore/QFileInfo>

// InstructionSuppressionSchema puts an already quoted name in place of %s, so the format must not
// add quotes of its own.
QString FormatSuppressionBaseDeDonnees = QStringLiteral("DROP DATABASE IF EXISTS %s;");

namespace {

// Applications in set order, with their letters; aSecurite and aAnalyse have none.
struct TLettreAppli {
    TListeAppli appli;
    QChar lettre;
};
// The order matters twice. Reading takes the first match, so 'C' gives aCompta and not aPlaq;
// writing follows the table, so accounting with payroll gives "CP".
constexpr TLettreAppli kLettres[] = {
    {aCompta, u'C'}, {aImmo, u'I'}, {aPlaq, u'C'}, {aPaie, u'P'}, {aORI, u'O'}};

QString conditionDossier(const QString& cab, const QString& dos) {
    return QStringLiteral("(CAB_CODE = %1) AND (DOS_CODE = %2)")
        .arg(LitteralTexteJet(cab), LitteralTexteJet(dos));
}

// Gives the dossier's full row. The query is empty when the dossier does not exist, which callers
// test before reading a field.
std::unique_ptr<TZuvQuery> ligneDossier(const QString& cab, const QString& dos) {
    return CreerObjetRequete(kCCommun,
                             QStringLiteral("SELECT * FROM DOSSIER WHERE ") + conditionDossier(cab, dos));
}

QString dossierNonTrouve(const QString& dos) {
    return QStringLiteral("Dossier %1 non trouvé !").arg(LitteralTexteJet(dos));
}

// The commons are files of the Jet store (the component's engine, else the settings).
bool communsSurJet() {
    // An engine already in place is believed before the settings. ModuleCommunsCree is asked first
    // so that this question does not create the module.
    if (ModuleCommunsCree())
        if (TZuvDAL* m = ModuleCommuns().DatabaseC_COMMUN.Moteur())
            return AccesMoteur::EstDuGenre(m, TGenreMoteur::Jet);
    return SansServeurCommuns();
}

// The accounting commons opened for the length of a call when the payroll runs (it does not
// keep them open) and they are not open already; closed again afterwards, on every path.
class TCommunsComptaPourPaie {
public:
    TCommunsComptaPourPaie()
        : ouverts_((AppliEnCours & aPaie) && !ModuleCompta().DatabaseC_COMPTA.Connected()) {
        if (ouverts_)
            ModuleCompta().OuvrirCommun();
    }
    ~TCommunsComptaPourPaie() {
        // The exception is swallowed because one that leaves a destructor ends the program. If the
        // opening in the constructor raises, this destructor does not run and nothing is closed.
        if (ouverts_)
            try {
                ModuleCompta().FermerCommun();
            } catch (...) {
            }
    }
    // A copy would close the commons a second time.
    TCommunsComptaPourPaie(const TCommunsComptaPourPaie&) = delete;
    TCommunsComptaPourPaie& operator=(const TCommunsComptaPourPaie&) = delete;

private:
    // True only when this object asked for the opening; commons that were already open stay open.
    bool ouverts_;
};

// A ".ldb" companion held by another holder: decided on its base with the Jet store's lock
// helper (this process's own opening does not count); one nobody holds is as good as absent.
bool verrouTenu(const QString& ldb) {
    const QFileInfo fi(ldb);
    if (!fi.exists())
        return false;
    // D_COMPTA.ldb leads to D_COMPTA.MDB in the same folder, and the lock is judged on that base.
    // Without the base, the test falls back to the .ldb file itself.
    const QString base =
        TrouverFichierSansCasse(fi.absolutePath(), fi.completeBaseName() + QStringLiteral(".MDB"));
    if (!base.isEmpty() && QFileInfo::exists(base))
        return TJetStore::baseUtiliseeAilleurs(base);
    return FichierEnUtilisation(ldb);
}

bool verrouTenu(const QString& dossier, const QString& nomLdb) {
    return verrouTenu(TrouverFichierSansCasse(dossier, nomLdb));
}

// Counts the matching lock files that are really held; one left behind by a finished program adds
// 0.
int nbVerrousTenus(const QString& dossier, const QString& masque) {
    QStringList ldb;
    ListerFichiers(dossier, masque, ldb);
    int n = 0;
    for (const QString& f : ldb)
        n += verrouTenu(f);
    return n;
}

bool question(const QString& texte) {
    // A macro script that does not answer keeps the dossier.
    return _MessageDlg(texte + QStringLiteral("\r\nVoulez-vous continuer ?"), mtWarning, mbYesNo, 0, mrNo) ==
           mrYes;
}

// A dossier folder may be deleted only inside its root, never the root itself.
QString dossierSousRacine(const QString& racine, const QString& chemin) {
    // The canonical form resolves links and "..", so the comparison below is made between real
    // places. It is empty for a root that does not exist, which leads to the refusal.
    const QString r = QFileInfo(DevelopperAppData(CheminUnix(racine))).canonicalFilePath();
    const QFileInfo fi(chemin);
    // A folder that is already gone is not an error: the empty result tells callers there is
    // nothing to delete.
    if (!fi.exists())
        return QString();
    const QString c = fi.canonicalFilePath();
    // The slash added to the root matters: with a root /data/compta, /data/compta/1/A is accepted
    // while /data/compta2 is refused, although it begins with the same text.
    if (r.isEmpty() || c.isEmpty() || c == r || !c.startsWith(r + u'/'))
        throw EGestion(QStringLiteral("Suppression du répertoire \"%1\" refusée : il n'est pas dans \"%2\" !")
                           .arg(chemin, racine));
    return c;
}

void supprimerDossier(const QString& racine, const QString& chemin) {
    // The deletion uses the resolved path that was checked, not the one received.
    const QString c = dossierSousRacine(racine, chemin);
    if (!c.isEmpty())
        SupprimerRepertoire(c, true);
}

QString identifiant(const QString& nom) {
    // A backtick inside the name is doubled, so a`b becomes `a``b` and the name cannot end its own
    // quoting.
    return u'`' + QString(nom).replace(u'`', QStringLiteral("``")) + u'`';
}

// Jet LIKE pattern of a text taken literally.
QString motifLikeLitteral(const QString& texte) {
    QString r;
    for (const QChar c : texte) {
        // A wildcard in brackets stands for itself. The underscores of a schema name need this:
        // sepaie_A1_ becomes sepaie[_]A1[_].
        if (QStringView(u"*?#%_[").contains(c))
            r += u'[' + QString(c) + u']';
        else
            r += c;
    }
    return r;
}

TZuvDAL& moteurCommunsRequis() {
    // Raises when the commons have no engine, so callers get a reference they need not test.
    TZuvDAL* m = ModuleCommuns().DatabaseC_COMMUN.Moteur();
    if (!m)
        throw EGestion(QStringLiteral("Le moteur de la base de donnée sélectionné n'est pas initialisé !"));
    return *m;
}

// A table that was not created or is closed is left alone; it is not opened just to be refreshed.
void rafraichirSiOuverte(const std::unique_ptr<TZuvTable>& table) {
    if (table && table->Active())
        RafraichirTables({table.get()});
}

// Removes an application's data: folders now, schema drops added to `sql`.
void supprimerDonnees(const QString& cab, const QString& dos, TListeAppli appli, bool avecCompta,
                      QStringList& sql) {
    // Folders go at once, while schema names are only collected, so the caller runs the drops
    // together once the folders are gone. The applications of the default case have no data of
    // their own to remove here.
    switch (appli) {
    case aCompta:
    case aImmo:
        // When a dossier with "CI" is deleted whole, accounting comes first and removes the
        // folder; rep is then empty here and nothing is left to do. Without accounting, fixed
        // assets take the folder and the schema with them.
        if (appli == aImmo && avecCompta) {
            // Fixed assets share the accounting folder and schema: only their own files go.
            QStringList fichiers;
            const QString rep = dossierSousRacine(RepCompta, ZuvDossier::RepertoireCompta(cab, dos));
            if (!rep.isEmpty())
                ListerFichiers(rep, QStringLiteral("D_IMMO.*"), fichiers);
            // The first file that cannot be removed raises, and those before it are already gone.
            for (const QString& f : fichiers)
                if (!QFile::remove(f))
                    throw EInOutError(QStringLiteral("Impossible de supprimer le fichier \"%1\" !").arg(f));
            return;
        }
        supprimerDossier(RepCompta, ZuvDossier::RepertoireCompta(cab, dos));
        if (DossierSurServeurSQL(dos))
            sql << ZuvDossier::InstructionSuppressionSchema(
                NomSchemaBase(moteurCommunsRequis(), QStringLiteral("D_COMPTA"), cab, dos));
        return;
    case aPaie:
        supprimerDossier(RepPaie, ZuvDossier::RepertoirePaie(cab, dos));
        // Payroll schemas exist only when the commons are not on Jet. There may be several for one
        // dossier, so they are looked up on the server; this connection serves the search and not
        // the drops.
        if (!communsSurJet()) {
            const auto serveur = CreerComposantServeurDossiers(QString());
            for (const QString& schema : ZuvDossier::SchemasPaieDossier(*serveur->Moteur(), dos))
                sql << ZuvDossier::InstructionSuppressionSchema(schema);
        }
        return;
    default:
        return;
    }
}

void executerSurServeurDossiers(const QStringList& sql) {
    // No connection to the server is made when there is nothing to drop.
    if (sql.isEmpty())
        return;
    const auto serveur = CreerComposantServeurDossiers(QString());
    // The drops run one after another, and an error stops the ones that remain.
    for (const QString& s : sql)
        AccesMoteur::Executer(*serveur->Moteur(), s);
}

// Folders the deletion of these applications will remove must lie inside their roots: checked
// before anything changes.
void verifierDossiers(const QString& cab, const QString& dos, TAppli applis) {
    // The returned paths are not needed: the refusal raised by dossierSousRacine is the point.
    // Accounting and fixed assets share one folder, so one check covers both.
    if (applis & (aCompta | aImmo))
        dossierSousRacine(RepCompta, ZuvDossier::RepertoireCompta(cab, dos));
    if (applis & aPaie)
        dossierSousRacine(RepPaie, ZuvDossier::RepertoirePaie(cab, dos));
}

QList<TListeAppli> applisDansLOrdre(const QString& lettres) {
    QList<TListeAppli> r;
    // Keeps the order of the letters and their repeats: "CC" gives aCompta twice. Surrounding
    // spaces are dropped, empty text gives an empty list, and an unknown letter raises.
    for (const QChar c : lettres.trimmed())
        r << ZuvDossier::ObtenirAppliDepuisCodeAppli(c);
    return r;
}

} // namespace

// ---- Letters

TListeAppli ZuvDossier::ObtenirAppliDepuisCodeAppli(QChar Lettre) {
    for (const TLettreAppli& l : kLettres)
        if (l.lettre == Lettre)
            return l.appli;
    throw EZuvException(QStringLiteral("ZuvDossier.ObtenirAppliDepuisCodeAppli()"),
                        QStringLiteral("Le code application %1 est invalide ou non reconnu")
                            .arg(LitteralTexteJet(QString(Lettre))));
}

TAppli ZuvDossier::ObtenirApplisDepuisChaine(const QString& Lettres) {
    TAppli r = 0;
    for (const TListeAppli a : applisDansLOrdre(Lettres))
        r |= a;
    return r;
}

QString ZuvDossier::ObtenirChaineDepuisApplis(TAppli Applis) {
    // Refused rather than left out, since these two have no letter and would be lost without
    // notice. An empty set gives empty text.
    if (Applis & (aSecurite | aAnalyse))
        throw EZuvException(
            QStringLiteral("ZuvDossier.ObtenirChaineDepuisApplis()"),
            QStringLiteral("Les applications %1 n'ont pas toutes un code application").arg(Applis));
    QString r;
    for (const TLettreAppli& l : kLettres)
        if (Applis & l.appli)
            r += l.lettre;
    return r;
}

QString ZuvDossier::ObtenirChaineApplisDepuisCodeDos(const QString& CodeCab, const QString& CodeDos) {
    const auto q = ligneDossier(CodeCab, CodeDos);
    // A dossier that does not exist raises, which keeps it apart from one whose DOS_APPLI is
    // empty. PossedeCompta and PossedePaie therefore raise too instead of answering false.
    if (q->IsEmpty())
        throw EGestion(dossierNonTrouve(CodeDos));
    return q->FieldByName(QStringLiteral("DOS_APPLI"))->AsString();
}

TAppli ZuvDossier::ObtenirApplisDepuisCodeDos(const QString& CodeCab, const QString& CodeDos) {
    return ObtenirApplisDepuisChaine(ObtenirChaineApplisDepuisCodeDos(CodeCab, CodeDos));
}

bool ZuvDossier::PossedeCompta(const QString& CodeCab, const QString& CodeDos) {
    return ObtenirApplisDepuisCodeDos(CodeCab, CodeDos) & aCompta;
}
bool ZuvDossier::PossedeCompta() {
    return PossedeCompta(CodeCabinetCourant(), CodeDossierCourant());
}
bool ZuvDossier::PossedePaie(const QString& CodeCab, const QString& CodeDos) {
    return ObtenirApplisDepuisCodeDos(CodeCab, CodeDos) & aPaie;
}
bool ZuvDossier::PossedePaie() {
    return PossedePaie(CodeCabinetCourant(), CodeDossierCourant());
}

TListeAppli ZuvDossier::ObtenirAppliEnCours() {
    // When several applications are running, the first of this list is the answer: accounting
    // comes before payroll.
    for (const TListeAppli a : {aCompta, aImmo, aPlaq, aPaie, aORI})
        if (AppliEnCours & a)
            return a;
    throw EZuvException(QStringLiteral("ZuvDossier.ObtenirAppliEnCours()"),
                        QStringLiteral("Aucune application en cours référencée !"));
}

bool ZuvDossier::EstCodeDossierCabinetComptable(const QString& CodeCab, const QString& CodeDos) {
    // A dossier without accounting is answered here, before the accounting commons are opened.
    if (!PossedeCompta(CodeCab, CodeDos))
        return false;
    // Declared before the query so that it is destroyed after it: the query is released first,
    // then the commons are closed.
    TCommunsComptaPourPaie communs;
    const auto q = CreerObjetRequete(
        kCCompta, QStringLiteral("SELECT CAB_DOS_CODE FROM CABINET_PARAMETRE WHERE (CAB_CODE = %1)")
                      .arg(LitteralTexteJet(CodeCab)));
    return !q->IsEmpty() && q->Fields(0)->AsString() == CodeDos;
}

// ---- Folders and bases

QString ZuvDossier::RepertoireCompta(const QString& CodeCab, const QString& CodeDos) {
    return RepertoireDossier(RepCompta, CodeCab, CodeDos);
}

QString ZuvDossier::RepertoirePaie(const QString& CodeCab, const QString& CodeDos) {
    return RepertoireDossier(RepPaie, CodeCab, CodeDos);
}

bool ZuvDossier::BasesEnUtilisation(const QString& CodeCab, const QString& CodeDos, TListeAppli Appli) {
    // The .ldb locks belong to Jet files, so with another engine there is nothing to look for.
    if (!communsSurJet())
        return false;
    const QString compta = RepertoireCompta(CodeCab, CodeDos);
    switch (Appli) {
    case aCompta:
        return verrouTenu(compta, QStringLiteral("D_COMPTA.ldb")) ||
               verrouTenu(compta, QStringLiteral("D_REVISION.ldb"));
    case aImmo:
        return verrouTenu(compta, QStringLiteral("D_IMMO.ldb"));
    case aPaie: {
        const QString paie = RepertoirePaie(CodeCab, CodeDos);
        // Payroll can have several bases, so their locks are counted by pattern, with D_DSN tested
        // apart. Applications outside these cases answer false.
        return nbVerrousTenus(paie, QStringLiteral("D_PAIE????.ldb")) > 0 ||
               verrouTenu(paie, QStringLiteral("D_DSN.ldb"));
    }
    default:
        return false;
    }
}

QStringList ZuvDossier::SchemasPaieDossier(TZuvDAL& Serveur, const QString& CodeDos) {
    const QString prefixe = QStringLiteral("sepaie_") + CodeDos + u'_';
    QStringList trouves;
    AccesMoteur::Executer(
        Serveur,
        QStringLiteral("SELECT SCHEMA_NAME FROM INFORMATION_SCHEMA.SCHEMATA WHERE SCHEMA_NAME LIKE %1")
            .arg(LitteralTexteJet(motifLikeLitteral(prefixe) + u'%')),
        trouves);
    QStringList r;
    for (const QString& s : trouves)
        if (s.size() == prefixe.size() + 4 && s.startsWith(prefixe, Qt::CaseInsensitive))
            r << s;
    return r;
}

QString ZuvDossier::InstructionSuppressionSchema(const QString& Schema) {
    // The replacement is made on a copy, as replace() changes its object and would otherwise use
    // up the shared format.
    return QString(FormatSuppressionBaseDeDonnees).replace(QStringLiteral("%s"), identifiant(Schema));
}

// ---- Deletion

TZuvEtatSupprDossier ZuvDossier::ControlerPossibiliteSuppressionDonnees(const QString& CodeCab,
                                                                        const QString& CodeDos,
                                                                        TListeAppli Appli) {
    // Comes before the other tests: the firm's own accounting dossier is refused whichever
    // application is being removed.
    if (EstCodeDossierCabinetComptable(CodeCab, CodeDos))
        return aesdErrDosCabinet;
    if (Appli == aCompta || Appli == aPaie) {
        const auto q = ligneDossier(CodeCab, CodeDos);
        if (q->IsEmpty())
            throw EGestion(dossierNonTrouve(CodeDos));
        if (Appli == aCompta) {
            if (q->FieldByName(QStringLiteral("DOS_PUBLI_WEB"))->AsBoolean())
                return aesdErrDosPubCompta;
            // Tells the check below whether the dossier it looks at is the one this program has
            // open itself.
            const bool ouvert =
                DossierOuvert() && CodeCabinetCourant() == CodeCab && CodeDossierCourant() == CodeDos;
            if (TConnexionDossier::VerifierUtilisateursConnectes(false, ouvert, CodeCab, CodeDos) &&
                !question(QStringLiteral(
                    "Dossier actuellement verrouillé par un autre utilisateur en comptabilité.")))
                return aesdAbandonVerouilleCompta;
        } else {
            if (q->FieldByName(QStringLiteral("DOS_PUBLI_WEB_PAIE"))->AsBoolean())
                return aesdErrDosPubPaie;
            // Looks at the locks of the whole payroll folder, more widely than BasesEnUtilisation
            // does.
            if (nbVerrousTenus(RepertoirePaie(CodeCab, CodeDos), QStringLiteral("*.ldb")) > 0 &&
                !question(
                    QStringLiteral("Dossier actuellement verrouillé par un autre utilisateur en paie.")))
                return aesdAbandonVerouillePaie;
        }
    }
    // Accepting a question above is not enough: a Jet base still held by someone else refuses the
    // deletion here without asking. A lock on fixed assets is reported with the accounting code.
    if (BasesEnUtilisation(CodeCab, CodeDos, Appli))
        return Appli == aPaie ? aesdAbandonVerouillePaie : aesdAbandonVerouilleCompta;
    return aesdOk;
}

TZuvEtatSupprDossier ZuvDossier::ControlerPossibiliteSuppressionDossier(const QString& CodeCab,
                                                                        const QString& CodeDos) {
    // Follows the letters of the dossier and stops at the first refusal; nothing is changed,
    // though questions may be shown.
    for (const TListeAppli a : applisDansLOrdre(ObtenirChaineApplisDepuisCodeDos(CodeCab, CodeDos)))
        if (const TZuvEtatSupprDossier e = ControlerPossibiliteSuppressionDonnees(CodeCab, CodeDos, a);
            e != aesdOk)
            return e;
    return aesdOk;
}

TZuvEtatSupprDossier ZuvDossier::Supprimer(const QString& CodeCab, const QString& CodeDos) {
    const auto q = ligneDossier(CodeCab, CodeDos);
    if (q->IsEmpty())
        throw EZuvException(QStringLiteral("ZuvDossier.Supprimer()"), dossierNonTrouve(CodeDos));
    const QString lettres = q->FieldByName(QStringLiteral("DOS_APPLI"))->AsString();
    const QList<TListeAppli> applis = applisDansLOrdre(lettres);
    TAppli ensemble = 0;
    // The whole set is checked before the first change, so a refusal on the last application
    // leaves the data of the others untouched.
    for (const TListeAppli a : applis) {
        if (const TZuvEtatSupprDossier e = ControlerPossibiliteSuppressionDonnees(CodeCab, CodeDos, a);
            e != aesdOk)
            return e;
        ensemble |= a;
    }
    // Also ahead of the changes: a folder outside its root raises while the dossier is still
    // complete.
    verifierDossiers(CodeCab, CodeDos, ensemble);

    const QString condition = conditionDossier(CodeCab, CodeDos);
    ExecuterSQL(kCCommun, QStringLiteral("DELETE * FROM BANQUE WHERE ") + condition);
    if (ensemble & aCompta) {
        // The block closes the commons again, if it opened them, before the folders are removed.
        TCommunsComptaPourPaie communs;
        ExecuterSQL(kCCompta, QStringLiteral("DELETE * FROM ZUV_BANQUE WHERE ") + condition);
    }
    QStringList sql;
    for (const TListeAppli a : applis)
        supprimerDonnees(CodeCab, CodeDos, a, ensemble & aCompta, sql);
    executerSurServeurDossiers(sql);

    ExecuterSQL(kCCommun, QStringLiteral("DELETE FROM DOSSIER_COLLABORATEUR_SECURITE WHERE ") + condition);
    ExecuterSQL(kCCommun, QStringLiteral("DELETE FROM DOSSIER_SECU_EVOLUTION WHERE ") + condition);
    ReinitialiserControleSecu(kCCommun);
    TModuleCommuns& m = ModuleCommuns();
    rafraichirSiOuverte(m.TableDOSSIER_COLLABORATEUR_SECURITE);
    rafraichirSiOuverte(m.TableDOSSIER_SECU_EVOLUTION);
    // The rights kept in memory are reloaded once their rows are gone, otherwise those of the
    // deleted dossier would remain in use.
    m.ChargerSecuritesEnMemoire();

    // Kept for last: if an earlier step raises, the dossier is still listed and the deletion can
    // be started again, since folders already removed are passed over.
    ExecuterSQL(kCCommun, QStringLiteral("DELETE FROM DOSSIER WHERE ") + condition);
    rafraichirSiOuverte(m.TableDOSSIER);
    return aesdOk;
}

TZuvEtatSupprDossier ZuvDossier::SupprimerDonneesAppli(const QString& CodeCab, const QString& CodeDos,
                                                       TListeAppli Appli) {
    if (const TZuvEtatSupprDossier e = ControlerPossibiliteSuppressionDonnees(CodeCab, CodeDos, Appli);
        e != aesdOk)
        return e;
    const TAppli applis = ObtenirApplisDepuisCodeDos(CodeCab, CodeDos);
    // Removing the only application amounts to removing the dossier, so Supprimer takes over with
    // its own controls and also clears the rows of the commons.
    if (applis == TAppli(Appli))
        return Supprimer(CodeCab, CodeDos);
    verifierDossiers(CodeCab, CodeDos, Appli);
    QStringList sql;
    // Knowing whether the dossier has accounting decides if fixed assets lose just their files or
    // the whole folder. DOS_APPLI is not rewritten here; SynchroniserApplisDossier sets it from
    // the folders.
    supprimerDonnees(CodeCab, CodeDos, Appli, applis & aCompta, sql);
    executerSurServeurDossiers(sql);
    return aesdOk;
}

// ---- Applications from the folders

void ZuvDossier::SynchroniserApplisDossier(const QString& CodeCab, const QString& CodeDos, TAppli ApplisOri) {
    TAppli applis = 0;
    // The accounting folder stands for three applications at once. A dossier with both folders
    // gets "CIPO", and one with payroll alone gets "P".
    if (QFileInfo(RepertoireCompta(CodeCab, CodeDos)).isDir())
        applis |= aCompta | aImmo | aORI;
    if (QFileInfo(RepertoirePaie(CodeCab, CodeDos)).isDir())
        applis |= aPaie;
    // Nothing is written when the set is unchanged. An empty set is the exception: it is written
    // even when it was empty before.
    if (applis == ApplisOri && applis != 0)
        return;
    ExecuterSQL(kCCommun,
                QStringLiteral("UPDATE DOSSIER SET DOS_APPLI = %1 WHERE CAB_CODE = %2 AND DOS_CODE = %3")
                    .arg(LitteralTexteJet(ObtenirChaineDepuisApplis(applis)), LitteralTexteJet(CodeCab),
                         LitteralTexteJet(CodeDos)));
}

void ZuvDossier::SynchroniserApplisDossiers() {
    const auto q =
        CreerObjetRequete(kCCommun, QStringLiteral("SELECT CAB_CODE, DOS_CODE, DOS_APPLI FROM DOSSIER"));
    struct Ligne {
        QString cab, dos, applis;
    };
    // The rows are copied before the updates start, so the query is not being read while its table
    // changes.
    QList<Ligne> lignes;
    for (q->First(); !q->Eof(); q->Next())
        lignes << Ligne{q->Fields(0)->AsString(), q->Fields(1)->AsString(), q->Fields(2)->AsString()};
    // A letter that is not recognised raises and ends the loop; the dossiers before it are already
    // updated.
    for (const Ligne& l : lignes)
        SynchroniserApplisDossier(l.cab, l.dos, ObtenirApplisDepuisChaine(l.applis));
}
