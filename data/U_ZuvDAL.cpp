/*
 * Holds what the database engines have in common: the exceptions that log themselves, the table of
 * engine classes, the default behaviour of TZuvDAL, and TZuvDataBase, which ties one engine to its
 * structure, its datasets and its transactional blocks. A database gets its engine through
 * CreerMoteur, which calls the factory registered for the class and adopts the result. Open loads
 * the structure and then opens the engine's connection; Close undoes both and closes the linked
 * datasets. A block goes from debutBloc to FinBlocTransactionnel or AnnulerBlocTransactionnel,
 * usually through the TBlocTransactionnel guards, with the owner's lock around it. Open blocks are
 * also noted in a process-wide list, which tells which transactions a thread holds.
 */
#include "data/U_ZuvDAL.h"
#include "data/U_BlocImmediat.h"
#include "data/U_ZuvDataSet.h"
#include "data/sql/U_AdaptationSQL.h"
#include "foundation/noyau/U_GardeFenetres.h"
#include "foundation/noyau/U_JournalErreurs.h"
#include "foundation/noyau/U_Test.h"
#include "foundation/noyau/U_UtilsDivers.h"
#include "platform/DateJour.h"
#include "platform/Plateforme.h"
#include "platform/dataset/ColonneMem.h"
#include <QtCore/QDir>
#include <QtCore/QFileInfo>
#include <QtCore/QScopeGuard>
#include <array>
#include <exception>
#include <thread>

// ---------------------------------------------------------------------------------------------
// Exception and time-outs

namespace {
// Depth counters rather than flags, so that guards can be nested: with two alive the count is 2,
// and the end of the inner one leaves 1, still silent. Being per thread, they do not silence
// errors of other threads.
thread_local int erreursAttendues = 0;
thread_local int echecsConnexionRapportes = 0;
} // namespace

TZuvDALException::TZuvDALException(const QString& message) : TZuvDALException(message, true) {}

// The log line is written when the object is built, not when it is thrown or caught. A blank
// message or a live TErreursDALAttendues on this thread writes nothing.
TZuvDALException::TZuvDALException(const QString& message, bool Journaliser) : Exception(message) {
    if (Journaliser && erreursAttendues == 0 && !message.trimmed().isEmpty())
        EcrireLigneErreur(message);
}

// While a TEchecsConnexionRapportes is alive on this thread the exception is still thrown, but not
// logged.
EConnexionServeur::EConnexionServeur(const QString& message, TCauseConnexion Cause)
    : TZuvDALException(message, echecsConnexionRapportes == 0), Cause(Cause) {}

TEchecsConnexionRapportes::TEchecsConnexionRapportes() {
    ++echecsConnexionRapportes;
}
TEchecsConnexionRapportes::~TEchecsConnexionRapportes() {
    --echecsConnexionRapportes;
}

// The guard must end on the thread that created it, since the counter it lowers belongs to that
// thread.
TErreursDALAttendues::TErreursDALAttendues() {
    ++erreursAttendues;
}
TErreursDALAttendues::~TErreursDALAttendues() {
    --erreursAttendues;
}

// Returns silently for an accepted day. An empty field name selects the short message, for values
// that belong to no field; the table name is then not used.
void VerifierDateAdmise(double jour, const QString& champ, const QString& table) {
    if (JourAdmis(jour))
        return;
    const QString valeur = TexteDepuisValeur(ftDateTime, {false, 0, jour, {}, {}});
    const QString plage = QStringLiteral("(du 01/01/0100 au 31/12/9999) !");
    if (champ.isEmpty())
        throw TZuvDALException(QStringLiteral("Valeur \"%1\" hors des dates admises %2").arg(valeur, plage));
    throw TZuvDALException(
        QStringLiteral("Valeur \"%1\" hors des dates admises pour le champ \"%2\" de la table \"%3\" %4")
            .arg(valeur, champ, table, plage));
}

int MillisecondesTimeOut(TTimeOut t) {
    switch (t) {
    case tmCourt:
        return 10000;
    case tmNormal:
        return 30000;
    case tmLong:
        return 60000;
    case tmTresLong:
        return 90000;
    }
    // Reached only by a value outside the enumeration, which is treated like tmNormal.
    return 30000;
}

// ---------------------------------------------------------------------------------------------
// Engine classes

namespace {

// ClasseMoteur uses the value of TGenreMoteur as the index, so the entries must stay in the order
// of that enumeration. Being built at the first call, the table is ready even for a registration
// made while other static objects are being built. The factories are empty until
// EnregistrerClasseMoteur fills them.
std::array<TClasseMoteur, 4>& classes() {
    static std::array<TClasseMoteur, 4> c{{
        {TGenreMoteur::Jet, QStringLiteral("TZuvMoteurJet"), {}},
        {TGenreMoteur::MySQL, QStringLiteral("TZuvMoteurMySQL"), {}},
        {TGenreMoteur::SQLite, QStringLiteral("TZuvMoteurSQLite"), {}},
        {TGenreMoteur::WebService, QStringLiteral("TZuvMoteurWebService"), {}},
    }};
    return c;
}

// Null means that no default was chosen, and ClasseMoteurParDefaut then answers Jet.
TTypeMoteurZuv g_classeParDefaut = nullptr;

// Pointers only, not owned: each database adds itself in its constructor and removes itself in its
// destructor.
QList<TZuvDataBase*>& liste() {
    static QList<TZuvDataBase*> l;
    return l;
}

} // namespace

// Gives the address of an entry in a static array, so it stays valid and is the same for each call
// with the same kind.
TTypeMoteurZuv ClasseMoteur(TGenreMoteur genre) {
    return &classes()[static_cast<size_t>(genre)];
}

// Must run before CreerMoteur is asked for this kind, which otherwise raises. A second
// registration replaces the first, also for those who already hold the class pointer.
void EnregistrerClasseMoteur(TGenreMoteur genre, std::function<std::unique_ptr<TZuvDAL>()> creer) {
    classes()[static_cast<size_t>(genre)].creer = std::move(creer);
}

TTypeMoteurZuv ClasseMoteurParDefaut() {
    return g_classeParDefaut ? g_classeParDefaut : ClasseMoteur(TGenreMoteur::Jet);
}

// Null brings back the Jet default.
void DefinirClasseMoteurParDefaut(TTypeMoteurZuv classe) {
    g_classeParDefaut = classe;
}

// Chooses the engine from the text alone, without looking at the disk. "D:\x\Stock.mdb",
// "D:\x\Stock" and an empty text give Jet, "Stock.db" gives SQLite, a text starting with "http"
// gives the web service, and a bare name such as "serveur1" gives MySQL. Letter case does not
// matter.
TTypeMoteurZuv ObtenirTypeMoteur(const QString& chemin) {
    const QString texte = chemin.trimmed();
    if (texte.left(4).compare(QStringLiteral("HTTP"), Qt::CaseInsensitive) == 0)
        return ClasseMoteur(TGenreMoteur::WebService);
    // A text holding a path separator or naming a base file is a file path, whether or not its
    // folder exists (the opening then reports the missing folder); never a server host name.
    const QString suffixe = QFileInfo(texte).suffix();
    const bool estDB = suffixe.compare(QStringLiteral("DB"), Qt::CaseInsensitive) == 0;
    const bool fichier = texte.isEmpty() || texte.contains(u'/') || texte.contains(u'\\') || estDB ||
                         suffixe.compare(QStringLiteral("MDB"), Qt::CaseInsensitive) == 0;
    if (!fichier)
        return ClasseMoteur(TGenreMoteur::MySQL);
    return ClasseMoteur(estDB ? TGenreMoteur::SQLite : TGenreMoteur::Jet);
}

// ---------------------------------------------------------------------------------------------
// TZuvDAL

TZuvDAL::TZuvDAL(TTypeMoteurZuv classe) : classe_(classe ? classe : ClasseMoteurParDefaut()) {}

// The list of open blocks holds the address of this engine; an entry left behind would outlive it.
TZuvDAL::~TZuvDAL() {
    DesactiverBlocTransactionnel();
}

namespace {

// The transactional blocks open in the process, each with the thread that opened it and its
// base's name: the foundation's probe of the transactions a thread holds (U_GardeFenetres).
struct TBlocOuvert {
    // Serves only to find the entry again; it is compared, never followed.
    const TZuvDAL* moteur;
    std::thread::id fil;
    QString nom;
};
// The mutex must be held for each access to the list, since blocks are opened and closed from
// several threads.
struct TBlocsOuverts {
    std::mutex sc;
    std::vector<TBlocOuvert> blocs;
};
TBlocsOuverts& blocsOuverts() {
    // Never destroyed: engines held by other singletons end after the static objects of this unit.
    static TBlocsOuverts* b = new TBlocsOuverts;
    return *b;
}

// Empty when the calling thread has opened no block that is still open; otherwise the names, as in
// "Stock, Clients". A block counts for the thread that opened it, whichever thread uses the engine
// later.
QString transactionsDuFil() {
    TBlocsOuverts& b = blocsOuverts();
    std::lock_guard verrou(b.sc);
    QStringList noms;
    for (const TBlocOuvert& o : b.blocs)
        if (o.fil == std::this_thread::get_id())
            noms << o.nom;
    return noms.join(QStringLiteral(", "));
}

void noterBlocOuvert(const TZuvDAL* moteur, const QString& nom) {
    static std::once_flag sonde;
    // The probe is installed once, with the first block of the process; before that there is no
    // block to report.
    std::call_once(sonde, [] { DefinirSondeTransactions(&transactionsDuFil); });
    TBlocsOuverts& b = blocsOuverts();
    std::lock_guard verrou(b.sc);
    b.blocs.push_back({moteur, std::this_thread::get_id(), nom});
}

// Removes by engine and not by thread, so a block can be ended on another thread than the one that
// opened it.
void noterBlocFerme(const TZuvDAL* moteur) noexcept {
    TBlocsOuverts& b = blocsOuverts();
    std::lock_guard verrou(b.sc);
    std::erase_if(b.blocs, [moteur](const TBlocOuvert& o) { return o.moteur == moteur; });
}

} // namespace

QString TZuvDAL::NomClasse() const {
    return classe_->nom;
}

bool TZuvDAL::InstructionsAuFil() const {
    return classe_->genre == TGenreMoteur::Jet || classe_->genre == TGenreMoteur::SQLite;
}

// True only while a block is open on MySQL or the web service; on Jet and SQLite it is false
// inside a block too.
bool TZuvDAL::BlocCollecte() const {
    return blocTransactionnel_ && !InstructionsAuFil();
}

// To be called inside an open block: the start of a block empties this list, and so does its
// cancellation.
void TZuvDAL::AjouterApresValidation(std::function<void()> Action) {
    apresValidation_.push_back(std::move(Action));
}

// Leaves the list empty, so no action can be run twice. It must be called before the block ends,
// because DesactiverBlocTransactionnel clears what is still there.
std::vector<std::function<void()>> TZuvDAL::PrendreApresValidation() {
    return std::exchange(apresValidation_, {});
}

// The web service counts as MySQL only if the base behind it is one, and, when connecte is true,
// only while connected. For the MySQL engine the argument makes no difference.
bool TZuvDAL::DialecteMySQL(bool connecte) const {
    return classe_->genre == TGenreMoteur::MySQL ||
           (classe_->genre == TGenreMoteur::WebService && BaseMySQL() && (!connecte || Connecte()));
}

void TZuvDAL::SetTimeOut(TTimeOut t) {
    if (t == timeOut_)
        return;
    // Applied before it is remembered: if the engine raises, the old value stays and the same call
    // can be tried again.
    AppliquerTimeOut(MillisecondesTimeOut(t));
    timeOut_ = t;
}

// Must always throw: the defaults below that give a value have no return statement and rely on it.
void TZuvDAL::NonGere(const char* operation) const {
    throw TZuvDALException(QStringLiteral("\"%1\" - n'est pas géré par le moteur \"%2\" !")
                               .arg(QString::fromLatin1(operation), NomClasse()));
}

// This default and the two after it do nothing instead of raising, so callers need not know the
// kind of engine. With such an engine, PartagerConnexion simply leaves it its own connection.
void TZuvDAL::ParametrerCreation(const QString&, const QString&, const QString&, const QString&,
                                 const QString&) {}
void TZuvDAL::PartagerConnexion(TZuvDAL&) {}
void TZuvDAL::AppliquerTimeOut(int) {}
// From here on, most defaults raise through NonGere: an engine overrides the operations it
// supports, and a call to another one fails with the name of the operation and of the engine.
int TZuvDAL::Executer(const QString&) {
    NonGere("Executer");
}
int TZuvDAL::Executer(const QString&, QStringList&) {
    NonGere("Executer");
}
void TZuvDAL::AdapterRequete(QString&) {
    NonGere("AdapterRequete");
}
void TZuvDAL::EnvoyerRequeteSansAdaptation(const QString&) {
    NonGere("EnvoyerRequeteSansAdaptation");
}
void TZuvDAL::AlimenterDataSet(TZuvDataSet&, bool) {
    NonGere("AlimenterDataSet");
}
// The leading "::" selects the free function of the same name; without it the method would call
// itself without end.
void TZuvDAL::AdapterRequeteGeneree(QString& requete) {
    ::AdapterRequeteGeneree(requete);
}
QString TZuvDAL::ValeurDateHeure(double, int, int, int) {
    NonGere("ValeurDateHeure");
}

// These three defaults only switch the block state and send nothing to a base. An engine with real
// transactions has to add its own commands and still keep this state up to date.
void TZuvDAL::DebutBlocTransactionnel() {
    ActiverBlocTransactionnel();
}
void TZuvDAL::FinBlocTransactionnel() {
    DesactiverBlocTransactionnel();
}
void TZuvDAL::AnnulerBlocTransactionnel() noexcept {
    DesactiverBlocTransactionnel();
}

QString TZuvDAL::NomMoteur() const {
    NonGere("NomMoteur");
}
void TZuvDAL::Rafraichir() {}
void TZuvDAL::OuvrirConnexion() {
    NonGere("OuvrirConnexion");
}
void TZuvDAL::FermerConnexion() {}
void TZuvDAL::CreerTable(bool, TZuvDataSet&, TZuvDataSet&) {
    NonGere("CreerTable");
}
void TZuvDAL::DetruireTable(TZuvDataSet&) {
    NonGere("DetruireTable");
}
void TZuvDAL::OuvrirTable(TZuvDataSet&) {
    NonGere("OuvrirTable");
}
void TZuvDAL::ViderTable(const QString&) {
    NonGere("ViderTable");
}
void TZuvDAL::Ajouter(TZuvDataSet&, const QVariantList&) {
    NonGere("Ajouter");
}
void TZuvDAL::Modifier(TZuvDataSet&, const QString&, QStringList&, const QVariantList&) {
    NonGere("Modifier");
}
void TZuvDAL::Supprimer(TZuvDataSet&) {
    NonGere("Supprimer");
}
void TZuvDAL::EnvoyerRequete(const QString&) {
    NonGere("EnvoyerRequete");
}
void TZuvDAL::ExecuterSQL(TZuvDataSet*, const QString&, bool, bool, bool, bool) {
    NonGere("ExecuterSQL");
}

// Here the statement is run at once and the function receives the row count before the method
// returns. If the statement raises, it is not called; an empty function is accepted.
void TZuvDAL::ExecuterSQLCompte(const QString& requete, const std::function<void(int)>& surLignes) {
    ExecuterSQL(nullptr, requete, false, true, false, false);
    if (surLignes)
        surLignes(LignesAffectees());
}
qint64 TZuvDAL::ExecuterSQLInsert(TZuvDataSet*, const QString&, bool) {
    NonGere("ExecuterSQLInsert");
}

// The whole text must be a number once trimmed: " 42 " gives 42 and true, while "4.5" or an empty
// text gives false and sets valeur to 0.
bool TLigneLue::Entier(int colonne, qint64& valeur) const {
    bool ok = false;
    valeur = Texte(colonne).trimmed().toLongLong(&ok);
    return ok;
}

namespace {

// The rows of a query dataset, for engines without a cursor of their own.
struct TLigneDataSet : TLigneLue {
    // Not owned. The object always shows the current row of the dataset, so what it returns
    // changes with each Next.
    TZuvDataSet* ds = nullptr;
    int NbColonnes() const override { return ds->FieldCount(); }
    bool EstNul(int c) const override { return ds->Fields(c)->IsNull(); }
    QString Texte(int c) const override { return ds->Fields(c)->AsString(); }
};

// Holds the result of a free query, so it has no table to name.
struct TDataSetLecture : TZuvDataSet {
    QString NomTable(bool) const override { return QString(); }
};

} // namespace

// The result is loaded into a local dataset before the first row is handed over. The row passed to
// surLigne is one object reused for all rows and gone at the end: copy the values to keep them.
void TZuvDAL::ParcourirRequete(const QString& requete,
                               const std::function<void(const TLigneLue&)>& surLigne) {
    TDataSetLecture ds;
    ds.SetDataBase(ZuvDataBaseReliee);
    ExecuterSQL(&ds, requete, true, true, false, false);
    TLigneDataSet ligne;
    ligne.ds = &ds;
    for (ds.First(); !ds.Eof(); ds.Next())
        surLigne(ligne);
}
std::unique_ptr<TDataSetReference> TZuvDAL::ObtenirDataSetReference(TZuvDataSet&, const QString&) {
    NonGere("ObtenirDataSetReference");
}
bool TZuvDAL::BaseDeDonneesExiste(const QString&) {
    NonGere("BaseDeDonneesExiste");
}
void TZuvDAL::ObtenirListeTables(QStringList&) {
    NonGere("ObtenirListeTables");
}
void TZuvDAL::RenseignerTableDetail(TZuvDataSet&, const QString&, const QVariantList&) {
    NonGere("RenseignerTableDetail");
}
void TZuvDAL::RecupererEnregistrements(TZuvDataSet&, TDataSetReference*, const QString&, const QStringList&) {
    NonGere("RecupererEnregistrements");
}
bool TZuvDAL::ChargerEnregistrement(TZuvDataSet&, const QString&, const QVariantList&) {
    NonGere("ChargerEnregistrement");
}
QVariant TZuvDAL::ObtenirValeurChamp(TZuvDataSet&, TDataSetReference*, int, int) {
    NonGere("ObtenirValeurChamp");
}
int TZuvDAL::NbEnregFindKey(TZuvDataSet&) {
    NonGere("NbEnregFindKey");
}

// Fills a dataset with its events, master link, index and read-only state set aside, then puts
// them back, also when the filling fails.
void TZuvDAL::AlimenterDataSetSansEvenements(TZuvDataSet& ds, bool creerChampsPersistants) {
    auto evenements = ds.DesactiverEvenements();
    TMemDataSet* maitre = ds.MasterSource();
    const bool lectureSeule = ds.ReadOnly;
    const bool enAlimentation = ds.EnAlimentation;
    // Events come back last, so that restoring the master, switching the index on and going to the
    // first row do not fire them. The dataset may still be closed after a failed filling, hence
    // the test before First. It moves the saved events away, so it may run only once per call.
    auto restaurer = [&] {
        ds.EnAlimentation = enAlimentation;
        ds.ReadOnly = lectureSeule;
        if (maitre)
            ds.SetMasterSource(maitre);
        ds.ActiverIndex();
        if (ds.Active())
            ds.First();
        ds.ReactiverEvenements(std::move(evenements));
    };
    ds.SetMasterSource(nullptr);
    ds.DesactiverIndex();
    // The filling writes rows, so a read-only dataset has to be opened to writing for that time.
    ds.ReadOnly = false;
    ds.EnAlimentation = true;
    try {
        AlimenterDataSet(ds, creerChampsPersistants);
    } catch (...) {
        restaurer();
        throw;
    }
    restaurer();
}

// Blocks do not nest: a second start raises and leaves the running block as it is. The mark and
// the waiting actions of an earlier block are cleared here, so that they cannot act on the new
// one.
void TZuvDAL::ActiverBlocTransactionnel() {
    if (blocTransactionnel_)
        throw TZuvDALException(QStringLiteral("Bloc transactionnel est déjà actif !"));
    blocTransactionnel_ = true;
    blocCondamne_ = false;
    apresValidation_.clear();
    noterBlocOuvert(this, ZuvDataBaseReliee ? ZuvDataBaseReliee->DatabaseName() : NomClasse());
}

void TZuvDAL::PremiereEcritureBloc() {
    if (!AvantPremiereEcriture)
        return;
    // The function is taken out before it is called, so it runs once per block, and a write made
    // while it runs finds nothing to call again.
    std::function<void()> avant;
    std::swap(avant, AvantPremiereEcriture);
    avant();
}

// Can be called with no block open, as the destructor does. It only resets the state and drops the
// actions waiting for a commit; undoing the work in the base is up to the engine.
void TZuvDAL::DesactiverBlocTransactionnel() noexcept {
    if (blocTransactionnel_)
        noterBlocFerme(this);
    blocTransactionnel_ = false;
    blocCondamne_ = false;
    apresValidation_.clear();
}

// Opens a block on the synchronisation base, not on this engine. Engines other than MySQL ignore
// the call; for MySQL, ZuvDatabaseSynchro must be set beforehand.
void TZuvDAL::DebutBlocSynchronisation() {
    if (classe_->genre != TGenreMoteur::MySQL)
        return;
    if (blocSynchronisation_)
        throw TZuvDALException(QStringLiteral("Le bloc de synchronisation est déjà actif !"));
    if (!ZuvDatabaseSynchro)
        throw TZuvDALException(QStringLiteral("La base de synchronisation n'a pas été renseignée !"));
    blocSynchronisation_ = true;
    ZuvDatabaseSynchro->DebutBlocTransactionnel(false);
}

void TZuvDAL::FinBlocSynchronisation() {
    if (classe_->genre != TGenreMoteur::MySQL || !ZuvDatabaseSynchro)
        return;
    if (!blocSynchronisation_)
        throw TZuvDALException(QStringLiteral("Le bloc de synchronisation n'est pas activé !"));
    // Cleared before the commit, so that after a failing commit a new synchronisation block can be
    // started.
    blocSynchronisation_ = false;
    ZuvDatabaseSynchro->FinBlocTransactionnel();
}

// ---------------------------------------------------------------------------------------------
// TZuvDataBase

TZuvDataBase::TZuvDataBase() {
    liste().append(this);
}

TZuvDataBase::~TZuvDataBase() {
    // Nothing may escape a destructor: failures of the closing are logged.
    try {
        if (connected_)
            Close();
    } catch (const std::exception& e) {
        EcrireLigneErreur(
            QStringLiteral("Fermeture de la base \"%1\" : %2").arg(databaseName_, MessageException(e)));
    } catch (...) {
        EcrireLigneErreur(QStringLiteral("Fermeture de la base \"%1\" : erreur inconnue").arg(databaseName_));
    }
    if (moteur_) {
        // The link is cut before the engine is deleted, so that its destructor cannot reach back
        // into a database that is being destroyed. The engine is deleted only if it came through
        // AdopterMoteur.
        moteur_->ZuvDataBaseReliee = nullptr;
        if (detruireMoteur_)
            delete moteur_;
        moteur_ = nullptr;
    }
    // Building the exception is enough here: its constructor writes the log line and nothing is
    // thrown from the destructor.
    if (!liste().removeOne(this))
        TZuvDALException(QStringLiteral("Problème de suppression d'index dans: \"%1\" !")
                             .arg(QStringLiteral("ListeZuvDataBase"))); // logged only
}

// Links an engine that the caller keeps owning; null unlinks the present one. The engine replaced
// is deleted only if this database had adopted it.
void TZuvDataBase::SetMoteur(TZuvDAL* moteur) {
    if (moteur == moteur_)
        return;
    if (!moteur) {
        moteur_->ZuvDataBaseReliee = nullptr;
        if (detruireMoteur_)
            delete moteur_;
        moteur_ = nullptr;
        detruireMoteur_ = false;
        return;
    }
    // An engine already linked to another database is refused with an error, unless that database
    // has the same name; then nothing changes on either side.
    if (moteur->ZuvDataBaseReliee && moteur->ZuvDataBaseReliee != this) {
        if (moteur->ZuvDataBaseReliee->DatabaseName() != databaseName_)
            throw TZuvDALException(
                QStringLiteral("Le moteur \"%1\" a déjà une base de données reliée !").arg(moteur->Name));
        return; // accepted without changing its link
    }
    if (moteur_) {
        moteur_->ZuvDataBaseReliee = nullptr;
        if (detruireMoteur_)
            delete moteur_;
    }
    moteur_ = moteur;
    detruireMoteur_ = false;
    moteur_->ZuvDataBaseReliee = this;
}

void TZuvDataBase::AdopterMoteur(std::unique_ptr<TZuvDAL> moteur) {
    TZuvDAL* m = moteur.get();
    SetMoteur(m);
    // SetMoteur can raise or return without taking the engine. Ownership passes only when it was
    // really taken; otherwise the unique_ptr still holds the engine and frees it.
    if (moteur_ == m) {
        moteur.release();
        detruireMoteur_ = true;
    }
}

void TZuvDataBase::SetConnected(bool valeur) {
    if (valeur && !connected_)
        Open();
    else if (!valeur && connected_)
        Close();
}

void TZuvDataBase::SetDatabaseName(const QString& nom) {
    if (nom == databaseName_)
        return;
    if (connected_)
        throw TZuvDALException(
            QStringLiteral("Impossible de modifier le nom de la base de données si celle-ci est ouverte !"));
    databaseName_ = nom;
}

void TZuvDataBase::SetRepertoireStructure(const QString& dossier) {
    QString d = dossier;
    // Removes trailing separators but never the last character: "C:/data//" becomes "C:/data" and
    // "/" stays "/".
    while (d.size() > 1 && (d.endsWith(u'/') || d.endsWith(u'\\')))
        d.chop(1);
    repertoireStructure_ = d;
}

// A name that was set wins. Otherwise the database name is used: "Stock" gives "Stock.STRUCT", and
// a file path such as "D:\x\Stock.mdb" gives "DB_Stock.STRUCT". A name that already has an
// extension keeps it.
QString TZuvDataBase::NomFichierStruct() const {
    QString nom = nomFichierStruct_;
    if (nom.isEmpty()) {
        nom = databaseName_;
        const QFileInfo info(QString(databaseName_).replace(u'\\', u'/'));
        if (!info.suffix().isEmpty())
            nom = QStringLiteral("DB_") + info.completeBaseName();
    }
    if (QFileInfo(nom).suffix().isEmpty())
        nom += QStringLiteral(".STRUCT");
    return nom;
}

void TZuvDataBase::SetNomFichierStruct(const QString& nom) {
    nomFichierStruct_ = nom.trimmed();
}

void TZuvDataBase::ExigerMoteur(const char*) const {
    if (!moteur_)
        throw TZuvDALException(
            QStringLiteral("Aucun moteur d'assigné pour la base de données \"%1\" !").arg(databaseName_));
}

void TZuvDataBase::Open() {
    if (connected_)
        return;
    if (!moteur_)
        throw TZuvDALException(QStringLiteral("Aucun moteur d'attribué pour %1 !").arg(Name));
    // Set before the two steps below, so that a call to Open made from within them returns at once
    // instead of starting again.
    connected_ = true;
    ChargerStructure();
    try {
        moteur_->OuvrirConnexion();
    } catch (const std::exception& e) {
        Tracer(QStringLiteral("TZuvDataBase.Open"), MessageException(e));
        connected_ = false;
        throw;
    }
}

// Does not test connected_, so it can also be used to clear what a partial opening left. The
// connection is closed first, then the datasets, then the data loaded by Open is released.
void TZuvDataBase::Close() {
    if (moteur_ && moteur_->ZuvDataBaseReliee)
        moteur_->FermerConnexion();
    SupprimerZuvDataSetRelie();
    connected_ = false;
    relationsIntegrites_.reset();
    cache_.clear();
    LibererStructure();
    ListeTables.clear();
}

void TZuvDataBase::CreerMoteur(TTypeMoteurZuv classe, const QString& cheminBase, const QString& mdp,
                               const QString& nomBase, const QString& baseReference, const QString& user) {
    if (!classe)
        classe = ClasseMoteurParDefaut();
    // The old engine goes before the new one is made: if the class has no factory, the error
    // leaves the database without an engine.
    SetMoteur(nullptr);
    if (!classe->creer)
        throw TZuvDALException(
            QStringLiteral("Le moteur \"%1\" n'est pas disponible dans ce programme !").arg(classe->nom));
    std::unique_ptr<TZuvDAL> moteur = classe->creer();
    // An empty password falls back to the database's own. The engine gets its parameters before it
    // is adopted, so at this point it has no link to this database yet.
    moteur->ParametrerCreation(cheminBase, mdp.isEmpty() ? Password : mdp, nomBase, baseReference, user);
    AdopterMoteur(std::move(moteur));
}

void TZuvDataBase::CreerMoteurReference(TTypeMoteurZuv classe, TZuvDataBase& reference,
                                        bool utiliserMemeConnexion) {
    if (!reference.Connected()) {
        CreerMoteur(classe);
        return;
    }
    if (!reference.Moteur())
        throw TZuvDALException(QStringLiteral("Aucun moteur d'assigné pour la base de données \"%1\" !")
                                   .arg(reference.DatabaseName()));
    CreerMoteur(classe);
    // A connection can be shared only between engines of the same kind. The comparison uses the
    // engine just created, because a null class was replaced by the default one. When the
    // reference is closed, the method has already returned with an independent engine.
    if (utiliserMemeConnexion && moteur_ && moteur_->Classe()->genre == reference.Moteur()->Classe()->genre)
        moteur_->PartagerConnexion(*reference.Moteur());
}

void TZuvDataBase::DebutBlocTransactionnel(bool ignorerRecupChampAuto) {
    debutBloc(ignorerRecupChampAuto, false);
}

void TZuvDataBase::DebutBlocTransactionnelImmediat() {
    debutBloc(false, true);
}

// Starts a block for both public forms and opens the database if needed. AvantBloc and ApresBloc
// are optional functions of the owner that take a lock and give it back.
void TZuvDataBase::debutBloc(bool ignorerRecupChampAuto, bool immediat) {
    if (!moteur_)
        throw TZuvDALException(
            QStringLiteral("Aucun moteur est relié à la base de données \"%1\" !").arg(databaseName_));
    if (!connected_)
        Open();
    moteur_->ChampAutoAIgnorer = ignorerRecupChampAuto;
    TZuvDAL* m = moteur_;
    // The owner's lock first (AvantBloc), then the engine's begin; the lock given back should the
    // begin fail. A block that opens no transaction before it sends its writes takes it at its
    // first write: such a block that only reads takes none.
    const bool auDebut = AvantBloc && !m->VerrouALaPremiereEcriture(immediat);
    if (auDebut)
        AvantBloc();
    try {
        if (immediat)
            m->DebutBlocTransactionnelImmediat();
        else
            m->DebutBlocTransactionnel();
    } catch (...) {
        if (auDebut && ApresBloc)
            ApresBloc();
        throw;
    }
    // Remembers whether the lock is held, so that rendreBloc gives back only what was taken.
    verrouBloc_ = auDebut;
    if (AvantBloc && !auDebut)
        m->AvantPremiereEcriture = [this] {
            // If taking the lock raises, the flag stays false and ApresBloc is not called for it.
            AvantBloc();
            verrouBloc_ = true;
        };
}

void TZuvDataBase::rendreBloc() noexcept {
    // A block that wrote nothing still has its function waiting; left there, it would take the
    // lock at a write made after the block.
    if (moteur_)
        moteur_->AvantPremiereEcriture = nullptr;
    if (!verrouBloc_)
        return;
    // Cleared before the call, so that the lock is given back once. As the method is noexcept,
    // ApresBloc must not let an exception out.
    verrouBloc_ = false;
    if (ApresBloc)
        ApresBloc();
}

void TZuvDataBase::FinBlocTransactionnel() {
    if (!moteur_)
        throw TZuvDALException(
            QStringLiteral("Aucun moteur est relié à la base de données \"%1\" !").arg(databaseName_));
    // Declared outside the inner scope: the actions must outlive it, because they run after its
    // guard has given the lock back.
    std::vector<std::function<void()>> apres;
    {
        // The engine pointer is copied so that the guard resets the same engine that ran the
        // block.
        const auto remise = qScopeGuard([this, m = moteur_] {
            m->ChampAutoAIgnorer = false;
            rendreBloc(); // committed or not, the block is over
        });
        // A part of the block's work that failed where the block went on: nothing of it is committed.
        if (moteur_->BlocTransactionnelCondamne()) {
            moteur_->AnnulerBlocTransactionnel();
            throw TZuvDALException(
                QStringLiteral(
                    "Le bloc transactionnel de la base \"%1\" n'a pas été enregistré : une partie de "
                    "son travail a échoué et tout a été annulé !")
                    .arg(databaseName_));
        }
        // The lock taken for the block still held as the block commits (its session on a server
        // not lost meanwhile), else nothing of the block is committed.
        if (verrouBloc_ && AvantValidation) {
            try {
                AvantValidation();
            } catch (...) {
                // The check has failed, so the block is cancelled here and the caller receives the
                // error of the check.
                moteur_->AnnulerBlocTransactionnel();
                throw;
            }
        }
        // What waits for the commit runs once it is made, outside the block and the lock taken
        // around it (a failed end drops it).
        apres = moteur_->PrendreApresValidation();
        moteur_->FinBlocTransactionnel();
    }
    // An action's failure is shown as the windows show theirs: the commit stands.
    std::exception_ptr etrangere;
    for (const std::function<void()>& action : apres)
        ExecuterTacheFenetre(action, {}, etrangere);
    // Looked at after the loop, so an exception kept there does not stop the actions that follow.
    if (etrangere)
        std::rethrow_exception(etrangere);
}

// Makes the same resets as the guard in FinBlocTransactionnel. It must not throw, because the
// destructors of the block guards call it.
void TZuvDataBase::AnnulerBlocTransactionnel() noexcept {
    if (!moteur_)
        return;
    moteur_->AnnulerBlocTransactionnel();
    moteur_->ChampAutoAIgnorer = false;
    rendreBloc();
}

// Builds a database from a path, the engine being chosen by ObtenirTypeMoteur. If the opening
// fails, the unique_ptr frees the object and the error goes on.
std::unique_ptr<TZuvDataBase> CreerDataBase(const QString& cheminBase, const QString& nomBase, bool ouvrir,
                                            const QString& motDePasse, const QString& repertoireStructure,
                                            const QString& nomFichierStruct, const QString& utilisateur) {
    auto base = std::make_unique<TZuvDataBase>();
    base->SetDatabaseName(nomBase);
    base->SetRepertoireStructure(repertoireStructure);
    QString structure = nomFichierStruct;
    if (structure.isEmpty()) {
        const QString fichier = QFileInfo(QString(cheminBase).replace(u'\\', u'/')).fileName();
        // Cut at the first dot: "D:\x\Stock.v2.mdb" gives "DB_Stock", to which NomFichierStruct
        // adds ".STRUCT".
        structure = QStringLiteral("DB_") + fichier.section(u'.', 0, 0);
    }
    base->SetNomFichierStruct(structure);
    base->CreerMoteur(ObtenirTypeMoteur(cheminBase), cheminBase, motDePasse, nomBase, QString(), utilisateur);
    Tracer(QStringLiteral("CreerDataBase"), QStringLiteral("\r\n") + cheminBase);
    if (ouvrir) {
        base->Open();
        Tracer(QStringLiteral("CreerDataBase"), QStringLiteral("Base ouverte"));
    }
    return base;
}

void TZuvDataBase::DebutBlocSynchronisation(const QString& cheminBase, const QString& mdpBase,
                                            const QString& cheminStruct, const QString& fichierStruct) {
    // Without the file there is no synchronisation and no error; FinBlocSynchronisation then finds
    // no base and returns as well.
    if (!QFileInfo::exists(cheminBase))
        return;
    try {
        // "D:\x\Stock.mdb" gives the database name "Stock_SYNCHRO".
        const QString nom =
            QFileInfo(QString(cheminBase).replace(u'\\', u'/')).fileName().section(u'.', 0, 0) +
            QStringLiteral("_SYNCHRO");
        baseSynchro_ = CreerDataBase(cheminBase, nom, true, mdpBase, cheminStruct, fichierStruct);
    } catch (const EAbort&) {
        baseSynchro_.reset();
        throw;
    } catch (...) {
        baseSynchro_.reset();
        throw TZuvDALException(QStringLiteral("Impossible de créer la base de synchronisation !"));
    }
    ExigerMoteur("DebutBlocSynchronisation");
    // The engine only borrows the pointer; baseSynchro_ owns the database, which must stay alive
    // until the block has ended.
    moteur_->ZuvDatabaseSynchro = baseSynchro_.get();
    moteur_->DebutBlocSynchronisation();
}

void TZuvDataBase::FinBlocSynchronisation() {
    if (!moteur_ || !baseSynchro_)
        return;
    moteur_->FinBlocSynchronisation();
    // The engine's pointer is cleared before the database it points to is destroyed.
    moteur_->ZuvDatabaseSynchro = nullptr;
    baseSynchro_.reset();
}

int TZuvDataBase::Executer(const QString& requete) {
    ExigerMoteur("Executer");
    return moteur_->Executer(requete);
}

int TZuvDataBase::Executer(const QString& requete, QStringList& liste) {
    ExigerMoteur("Executer");
    return moteur_->Executer(requete, liste);
}

void TZuvDataBase::GetTableNames(QStringList& l, bool lireFichierStruct) {
    // The list from the structure is emptied by Close, so it has content only while the database
    // is open; the other way asks the engine for the tables of the base itself.
    if (lireFichierStruct) {
        l = ListeTables;
        return;
    }
    ExigerMoteur("GetTableNames");
    l.clear();
    moteur_->ObtenirListeTables(l);
}

// Never gives false: it either raises or answers true.
bool TZuvDataBase::AutoriserGestionRelations() const {
    if (!connected_)
        throw TZuvDALException(QStringLiteral("La base de données n'est pas connectée !"));
    return true;
}

// Names are kept in upper case, so letter case does not matter. Bans are not counted: two bans on
// one table are lifted by a single removal.
void TZuvDataBase::InterdireInstanciationTable(const QString& table) {
    const QString t = table.toUpper();
    if (!instanciationsInterdites_.contains(t))
        instanciationsInterdites_.append(t);
}

void TZuvDataBase::RetirerInterdireInstanciationTable(const QString& table) {
    instanciationsInterdites_.removeAll(table.toUpper());
}

bool TZuvDataBase::InstanciationInterdite(const QString& table) const {
    return instanciationsInterdites_.contains(table.toUpper());
}

void TZuvDataBase::AjouterZuvDataSetRelie(TZuvDataSet* dataSet) {
    // Removed first so that a dataset linked twice appears once, at the end of the list.
    dataSetsRelies_.removeAll(dataSet);
    dataSetsRelies_.append(dataSet);
}

void TZuvDataBase::RetirerZuvDataSet(TZuvDataSet* dataSet) {
    dataSetsRelies_.removeAll(dataSet);
}

void TZuvDataBase::SupprimerZuvDataSetRelie() {
    while (!dataSetsRelies_.isEmpty()) {
        TZuvDataSet* premier = dataSetsRelies_.first();
        if (FermerDataSet)
            FermerDataSet(*premier); // closing unlinks the dataset
        // Also removes a dataset that its closing did not unlink, or that could not be closed for
        // lack of a function; without this the loop would not end. After the closing only the
        // pointer's value is used.
        dataSetsRelies_.removeAll(premier);
    }
}

// This is the live list: creating or destroying a database while going through it changes it.
const QList<TZuvDataBase*>& ListeZuvDataBase() {
    return liste();
}

// With several databases of the same name, the one created first is found. Letter case is ignored;
// null when there is none.
TZuvDataBase* TrouverDataBase(const QString& nom) {
    for (TZuvDataBase* b : liste())
        if (b->DatabaseName().compare(nom, Qt::CaseInsensitive) == 0)
            return b;
    return nullptr;
}

// ---------------------------------------------------------------------------------------------
// TBlocTransactionnel

TBlocTransactionnel::TBlocTransactionnel(TZuvDataBase& base, bool ignorerRecupChampAuto) : base_(base) {
    // If the start raises, the object was never built and its destructor does not run, so a block
    // already open for someone else is not cancelled.
    base_.DebutBlocTransactionnel(ignorerRecupChampAuto);
}

// ---------------------------------------------------------------------------------------------
// TBlocTransactionnelImmediat

TBlocTransactionnelImmediat::TBlocTransactionnelImmediat(TZuvDataBase& base) : base_(base) {
    base_.DebutBlocTransactionnelImmediat();
}

TBlocTransactionnelImmediat::~TBlocTransactionnelImmediat() {
    // Leaving the scope without Valider, by a return or an exception, cancels the work of the
    // block.
    if (!termine_)
        base_.AnnulerBlocTransactionnel();
}

void TBlocTransactionnelImmediat::Valider() {
    termine_ = true; // a failing end has already ended the block on the engine's side
    base_.FinBlocTransactionnel();
}

TBlocTransactionnel::~TBlocTransactionnel() {
    // Same rule as for the immediate form: what was not validated is cancelled.
    if (!termine_)
        base_.AnnulerBlocTransactionnel();
}

void TBlocTransactionnel::Valider() {
    termine_ = true; // a failing end has already ended the block on the engine's side
    base_.FinBlocTransactionnel();
}
