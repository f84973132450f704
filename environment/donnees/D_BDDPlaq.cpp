/*
 * Opens two statement bases side by side, a standard one and a firm-specific one chosen by a
 * radical, and looks codes up across both. Opening has a fixed order: the radical from the
 * registry, the standard base with its tables, then SetRadical for the personalised base, whose
 * management failures end in a warning. Lookups return a table moved onto the row found, so its
 * cursor is shared with other users of that table. Grouping codes and sheet loading need functions
 * registered beforehand.
 */
#include "environment/donnees/D_BDDPlaq.h"

#include "data/U_NomsBases.h"
#include "data/U_UtilsDiversRequetes.h"
#include "data/U_ZuvDataBase.h"
#include "data/U_ZuvQuery.h"
#include "data/U_ZuvTable.h"
#include "environment/donnees/D_BDDCommun.h"
#include "environment/donnees/U_RelationsCommuns.h"
#include "environment/gestion/U_ContexteGestion.h"
#include "environment/gestion/U_TypesGestion.h"
#include "environment/miseajour/U_InitBDD.h"
#include "environment/miseajour/U_MAJBase.h"
#include "environment/ouverture/U_BasesApplis.h"
#include "foundation/fenetres/F_Attente.h"
#include "foundation/fichiers/U_Registre.h"
#include "foundation/noyau/U_JournalErreurs.h"
#include "foundation/noyau/U_Test.h"
#include "platform/Chemins.h"

#include <QtCore/QDir>
#include <QtCore/QScopeGuard>

namespace {
const QString kCleRegistre = QStringLiteral("Software\\TILGO-DREMU\\JoxPlaquette");
const QString kRadical = QStringLiteral("Radical");
const QString kRadicalParDefaut = QStringLiteral("PERS");
const QString kTraceOuvrirCommun = QStringLiteral("TDataModuleBDDPlaq.OuvrirCommun");

std::unique_ptr<TDataModuleBDDPlaq> g_modulePlaq;
std::function<void(QString&)> codeRegroupementGenerique;
std::function<std::unique_ptr<TListesFichierCDE>()> listesFichierCDE;

std::unique_ptr<TZuvTable> table(const QString& base, const QString& nom,
                                 TZuvModeChargement mode = mcPartiel) {
    return NouvelleTableAppli(base, nom, kIndexClePrimaire, mode);
}

// The personalised table when open and holding the code, else the standard one when it does.
TZuvTable* trouver(TZuvTable& pers, TZuvTable& cd, const QString& code) {
    // The order of the list gives the personalised row its priority. A table that is not open is
    // skipped, so the search falls through to the standard one. A successful FindKey leaves the
    // table on the row, which EtatDetailModifiable then reads directly.
    for (TZuvTable* t : {&pers, &cd})
        if (t->Active() && t->FindKey({QVariant(code)}))
            return t;
    return nullptr;
}

// A radical names a file and a folder of its own: never a path.
bool radicalValide(const QString& radical) {
    return !radical.contains(u'/') && !radical.contains(u'\\') && !radical.contains(QStringLiteral(".."));
}

void avertirPlaquettePersonnalisee(const QString& message) {
    _MessageDlg(
        QStringLiteral("Impossible d'accéder au paramétrage personnalisé de plaquette. \r\nVeuillez vérifier "
                       "son paramétrage. (Menu -> Options -> Choix de la base de données personnelle de la "
                       "plaquette)\r\n\r\n") +
            message,
        mtWarning, mbOK);
}

} // namespace

void DefinirCodeRegroupementGenerique(std::function<void(QString&)> f) {
    codeRegroupementGenerique = std::move(f);
}

void CodeRegroupementGenerique(QString& RegCode) {
    if (!codeRegroupementGenerique)
        throw EGestion(QStringLiteral("La forme générique des codes de regroupement n'est pas disponible !"));
    codeRegroupementGenerique(RegCode);
}

void DefinirListesFichierCDE(std::function<std::unique_ptr<TListesFichierCDE>()> creer) {
    listesFichierCDE = std::move(creer);
}

TDataModuleBDDPlaq::TDataModuleBDDPlaq() {
    DatabaseC_PLAQPERS.Name = QStringLiteral("DatabaseC_PLAQPERS");
    DatabaseC_PLAQPERS.SetDatabaseName(kCPlaqPers);
    DatabaseC_PLAQCD.Name = QStringLiteral("DatabaseC_PLAQCD");
    DatabaseC_PLAQCD.SetDatabaseName(kCPlaqCD);
    // The standard base has a fixed engine, set once here. The personalised one gets its engine at
    // each opening, in ouvrirBasePersonnalisee, because it depends on the commons.
    DatabaseC_PLAQCD.CreerMoteur(ClasseMoteur(TGenreMoteur::SQLite));

    AttenteOuvrirCommun = std::make_unique<TAttente>();
    AttenteOuvrirCommun->setObjectName(QStringLiteral("AttenteOuvrirCommun"));
    AttenteOuvrirCommun->SetTitre(QStringLiteral("Patientez..."));
    AttenteOuvrirCommun->SetTexte(QStringLiteral("Ouverture des résidents (plaquette)..."));
    AttenteOuvrirCommun->SurTraitement = [this](QObject*) { AttenteOuvrirCommunSurTraitement(); };

    TableRegroupementCD = table(kCPlaqCD, QStringLiteral("REGROUPEMENT"), mcComplet);
    TableRegroupementPers = table(kCPlaqPers, QStringLiteral("REGROUPEMENT"), mcComplet);
    TableEtatCD = table(kCPlaqCD, QStringLiteral("ETAT"), mcComplet);
    TableEtatPers = table(kCPlaqPers, QStringLiteral("ETAT"), mcComplet);
    TableControlePers = table(kCPlaqPers, QStringLiteral("CONTROLE"));
    TableControleCD = table(kCPlaqCD, QStringLiteral("CONTROLE"));
}

TDataModuleBDDPlaq::~TDataModuleBDDPlaq() = default;

void TDataModuleBDDPlaq::OuvrirCommun(bool GestionAttente) {
    if (GestionAttente)
        AttenteOuvrirCommun->Executer();
    else
        AttenteOuvrirCommunSurTraitement();
}

void TDataModuleBDDPlaq::AttenteOuvrirCommunSurTraitement() {
    QString radical = LireRegistreIni(HKEY_CURRENT_USER, kCleRegistre, kRadical);
    if (radical.isEmpty()) {
        radical = kRadicalParDefaut;
        EcrireRegistreIni(HKEY_CURRENT_USER, kCleRegistre, kRadical, radical);
    }
    // Done before SetRadical, so that a personalised base that fails to open leaves the standard
    // tables already usable. An error raised here is not caught in this method.
    InitBDD(&DatabaseC_PLAQCD, RepertoireBase() + QStringLiteral("/C_PLAQCD.DB"), false);
    for (TZuvTable* t : {TableRegroupementCD.get(), TableEtatCD.get(), TableControleCD.get()})
        OuvrirTableAppli(*t, kTraceOuvrirCommun, true);
    SetRadical(radical);
}

void TDataModuleBDDPlaq::SetRadical(const QString& Value) {
    // A refused value closes the personalised base but leaves FRadical as it was, so Radical() and
    // the folder still give the previous one.
    if (!radicalValide(Value)) {
        DatabaseC_PLAQPERS.Close();
        avertirPlaquettePersonnalisee(
            QStringLiteral("Le radical \"%1\" n'est pas un nom de base valide !").arg(Value));
        return;
    }
    // Assigned first because the folder and the file name are built from it; it stays assigned if
    // the opening then fails.
    FRadical = Value;
    QDir().mkpath(RepertoirePlaquettePersonnalisee());
    try {
        ouvrirBasePersonnalisee();
    } catch (const EGestion& e) {
        // The failure may come late, for instance on one of the tables, so the base is closed
        // rather than left partly open. Exceptions other than EGestion pass to the caller.
        DatabaseC_PLAQPERS.Close();
        avertirPlaquettePersonnalisee(MessageException(e));
    }
}

void TDataModuleBDDPlaq::ouvrirBasePersonnalisee() {
    DatabaseC_PLAQPERS.Close();
    TZuvDataBase& communs = DataModuleBDDCommun().DatabaseC_COMMUN;
    if (MoteurEstDuGenre(communs, TGenreMoteur::WebService)) {
        // The data service keeps one personalised base per firm.
        DatabaseC_PLAQPERS.CreerMoteur(ObtenirTypeMoteur(AdrSrvDonnees));
        // Replaces the value SetRadical stored, so Radical() then returns "PERS" whichever one was
        // asked for.
        FRadical = kRadicalParDefaut;
    } else {
        MoteurBaseCommunAppli(DatabaseC_PLAQPERS, QStringLiteral("C_PLAQ") + FRadical);
    }
    // With the radical "PERS" the file is "C_PLAQPERS.MDB" in the commons folder. This has to come
    // before the relations and the tables, which work on the opened base.
    InitBDDAvecMiseAJour(&DatabaseC_PLAQPERS,
                         CheminUnix(RepCommun) + QStringLiteral("/C_PLAQ%1.MDB").arg(FRadical));
    if (DatabaseC_PLAQPERS.AutoriserGestionRelations())
        TIntegritesBase::Installer<TIntegritesC_PLAQPERS>(DatabaseC_PLAQPERS);
    for (TZuvTable* t : {TableRegroupementPers.get(), TableEtatPers.get(), TableControlePers.get()})
        OuvrirTableAppli(*t, kTraceOuvrirCommun, false);
}

void TDataModuleBDDPlaq::FermerCommun() {
    DatabaseC_PLAQCD.Close();
    DatabaseC_PLAQPERS.Close();
}

TZuvTable* TDataModuleBDDPlaq::TrouverTableEtat(const QString& EtaCode) {
    return trouver(*TableEtatPers, *TableEtatCD, EtaCode);
}

TZuvTable* TDataModuleBDDPlaq::TrouverTableControle(const QString& ConCode) {
    return trouver(*TableControlePers, *TableControleCD, ConCode);
}

TZuvTable* TDataModuleBDDPlaq::TrouverTableRegroupement(const QString& RegCode) {
    // The routine rewrites its argument in place, so it gets a copy. With no routine registered
    // the call raises EGestion before any search.
    QString code = RegCode;
    CodeRegroupementGenerique(code);
    return trouver(*TableRegroupementPers, *TableRegroupementCD, code);
}

bool TDataModuleBDDPlaq::EtatDetailModifiable(const QString& EtaCode) {
    TZuvTable* t = TrouverTableEtat(EtaCode);
    if (!t || !t->FieldByName(QStringLiteral("ETA_DETAIL"))->AsBoolean())
        return false;
    // The query runs on the base of the table that was found, so a personalised statement is
    // judged by its own groupings, not by the standard ones.
    auto q = CreerObjetRequete(
        t->DatabaseName(),
        QStringLiteral("SELECT COUNT(*) AS NB FROM ETAT_REGROUPEMENT WHERE (ETA_CODE = %1) AND "
                       "(ER_NIVEAU = %2)")
            .arg(LitteralTexteJet(EtaCode))
            .arg(0));
    // One row of level 0 gives NB = 1 and the answer false; none gives NB = 0 and true.
    return q->FieldByName(QStringLiteral("NB"))->AsInteger() == 0;
}

QString TDataModuleBDDPlaq::CodeEtatTDFC(const QString& Fichier) {
    if (!listesFichierCDE)
        throw EGestion(QStringLiteral("Le chargement des états n'est pas disponible !"));
    std::unique_ptr<TListesFichierCDE> listes = listesFichierCDE();
    // The components go whether the loading succeeded or not.
    const auto liberer = qScopeGuard([&] {
        // This runs in the guard's destructor, perhaps while another exception unwinds, where an
        // escaping exception would end the program; a failed release is therefore only logged.
        try {
            listes->DetruireComposants();
        } catch (const std::exception& e) {
            EcrireLigneErreur(MessageException(e));
        }
    });
    return listes->ChargerFichierCDE(Fichier);
}

QString TDataModuleBDDPlaq::RepertoirePlaquettePersonnalisee() const {
    return CheminUnix(RepEtat) + u'/' + FRadical;
}

TDataModuleBDDPlaq& DataModuleBDDPlaq() {
    if (!g_modulePlaq)
        g_modulePlaq = std::make_unique<TDataModuleBDDPlaq>();
    return *g_modulePlaq;
}

// References obtained earlier from DataModuleBDDPlaq() dangle after this; the next call builds a
// new module with its bases not yet opened.
void LibererDataModuleBDDPlaq() {
    g_modulePlaq.reset();
}

void EnregistrerDataModuleBDDPlaq() {
    // The module is looked up when the hook runs, so registering neither creates it nor ties the
    // hook to an instance that may be freed.
    CrochetsOuvertureCommuns().OuvrirCommunsPlaquette = [] { DataModuleBDDPlaq().OuvrirCommun(); };
}
