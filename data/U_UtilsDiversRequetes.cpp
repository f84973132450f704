/*
 * Builds, opens and runs SQL queries, and wraps the common table operations: counting, adding,
 * validating, deleting and refreshing records. Many functions come in two forms, one taking the
 * logical name of a base, the other, often with the suffix DAL, taking the database component
 * itself. Most lookups write a SELECT, open it through CreerObjetRequete or CreerObjetRequeteDAL
 * and read the first row or test for emptiness. Statements go through a TZuvQuery or straight to
 * the engine through AccesMoteur. On the query path, INSERT and UPDATE texts first lose their Jet
 * escapes. Created objects belong to the caller through unique_ptr.
 */
#include "data/U_UtilsDiversRequetes.h"
#include "data/U_AccesMoteur.h"
#include "data/U_LigneLue.h"
#include "data/U_ValeursDonnees.h"
#include "data/U_ZuvDataBase.h"
#include "data/sql/U_AdaptationSQL.h"
#include "foundation/noyau/U_JournalErreurs.h"
#include "foundation/noyau/U_Test.h"
#include "foundation/noyau/U_UtilsDivers.h"
#include "platform/Plateforme.h"
#include "platform/jet/JetStore.h"
#include <QtCore/QElapsedTimer>

namespace {

// Called after an opening has succeeded, so a failed one leaves no duration. The duration is
// formatted only in trace mode.
void TracerOuverture(const QElapsedTimer& chrono) {
    if (ModeTrace)
        Tracer(QStringLiteral("CreerObjetRequete (tps ouverture)"), FormaterDuree(chrono.elapsed()));
}

// The database of a logical name, with an engine, connected.
TZuvDataBase& BaseConnectee(const QString& nom) {
    TZuvDataBase* base = TrouverDataBase(nom);
    // An unknown name and a base without an engine give the same error; past this test the pointer
    // and its engine can be used.
    if (!base || !base->Moteur())
        throw TZuvDALException(
            QStringLiteral("Aucun moteur d'assigné pour la base de données \"%1\" !").arg(nom));
    if (!base->Connected())
        base->Open();
    return *base;
}

// Gives the engine or raises, but opens nothing: a caller that needs a live connection sees to
// that itself.
TZuvDAL& MoteurDe(TZuvDataBase& base) {
    if (!base.Moteur())
        throw TZuvDALException(QStringLiteral("Aucun moteur d'assigné pour la base de données \"%1\" !")
                                   .arg(base.DatabaseName()));
    return *base.Moteur();
}

// Name used in trace and error lines. A dataset whose table name cannot be worked out falls back
// on its component name, so that the operation being traced can still go on.
QString NomDe(TZuvDataSet& ds) {
    try {
        return ds.NomTable(true);
    } catch (const std::exception&) {
        return ds.Name();
    }
}

// Expects a query just opened, hence on its first row. No row gives the empty text, so a caller
// cannot tell a missing record from an empty value.
QString PremiereValeur(TZuvQuery& q) {
    return q.IsEmpty() ? QString() : q.Fields(0)->AsString();
}

// Text that is not a whole number also gives 0, since toInt returns 0 when it fails: "42" gives
// 42, "12,5" gives 0.
int EnEntier(const QString& texte) {
    return texte.isEmpty() ? 0 : texte.toInt();
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Queries

namespace {

// A query on the logical base whose text is taken as it is.
std::unique_ptr<TZuvQuery> NouvelleRequete(const QString& Base, const QString& texte, bool ParamCheck,
                                           bool VolumeImportant, bool Synchrone, bool ForcerEnvoi) {
    // Nothing is opened or executed here, and no escape is removed. A caller whose text already
    // contains data values can therefore use it without having them altered.
    auto q = std::make_unique<TZuvQuery>();
    q->SetParamCheck(ParamCheck);
    q->SetDatabaseName(Base);
    q->SetSQL(texte);
    q->VolumeImportant = VolumeImportant;
    q->Synchrone = Synchrone;
    q->ForcerEnvoi = ForcerEnvoi;
    return q;
}

} // namespace

// With Ouvrir false the query comes back closed, ready for ExecSQL or a later Open. Escapes are
// removed in INSERT and UPDATE texts only; a SELECT containing "[#]" goes through untouched,
// because there the brackets may belong to a LIKE pattern.
std::unique_ptr<TZuvQuery> CreerObjetRequete(const QString& Base, const QString& SQL, bool Ouvrir,
                                             bool ParamCheck, bool VolumeImportant, bool Synchrone,
                                             bool ForcerEnvoi) {
    Tracer(QStringLiteral("CreerObjetRequete"), Base + u'|' + SQL);
    auto q = NouvelleRequete(Base, ContientEchappementsJet(SQL) ? RetirerEchappementsJet(SQL) : SQL,
                             ParamCheck, VolumeImportant, Synchrone, ForcerEnvoi);
    if (Ouvrir) {
        QElapsedTimer chrono;
        chrono.start();
        try {
            q->Open();
        } catch (const std::exception& e) {
            // The base and the statement are logged before the message, since the exception alone
            // may not tell which query failed. The rethrow leaves the decision to the caller, and
            // the query is freed on the way out.
            EcrireErreur(Base + u' ' + SQL);
            EcrireErreur(MessageException(e));
            throw;
        }
        TracerOuverture(chrono);
    }
    return q;
}

// Binds the query to the component itself instead of looking a base up by name, and leaves it
// closed.
std::unique_ptr<TZuvQuery> CreerRequeteDAL(TZuvDataBase& ZuvDataBase, const QString& SQL) {
    auto q = std::make_unique<TZuvQuery>();
    q->SetParamCheck(true);
    q->SetDataBase(&ZuvDataBase);
    q->SetSQL(ContientEchappementsJet(SQL) ? RetirerEchappementsJet(SQL) : SQL);
    return q;
}

// Unlike CreerObjetRequete, an opening that fails is not logged here; the exception goes straight
// to the caller.
std::unique_ptr<TZuvQuery> CreerObjetRequeteDAL(TZuvDataBase& ZuvDataBase, const QString& SQL, bool Ouvrir) {
    auto q = CreerRequeteDAL(ZuvDataBase, SQL);
    if (Ouvrir) {
        QElapsedTimer chrono;
        chrono.start();
        q->Open();
        TracerOuverture(chrono);
    }
    return q;
}

int NbEnregRequete(const QString& Base, const QString& SQL) {
    // The temporary query lives until the end of the return expression, so the count is read
    // before it is destroyed.
    return CreerObjetRequete(Base, SQL)->RecordCount();
}

bool RequeteVide(const QString& Base, const QString& SQL) {
    return CreerObjetRequete(Base, SQL)->IsEmpty();
}

int NbEnregRequeteDAL(TZuvDataBase& ZuvDataBase, const QString& SQL) {
    return CreerObjetRequeteDAL(ZuvDataBase, SQL)->RecordCount();
}

// ---------------------------------------------------------------------------------------------
// Statements

void ExecuterSQL(const QString& Base, const QString& SQL, bool Synchrone) {
    // Created closed, because a statement without a result set is executed and not opened. The
    // escapes are removed during this creation.
    auto q = CreerObjetRequete(Base, SQL, false, false, false, Synchrone, false);
    Tracer(QStringLiteral("ExecuterSQL"), Base + u'|' + SQL);
    q->ExecSQL();
}

// Tries the engine's own parameter passing first and, when the engine declines by returning false,
// writes the values into the text. In both cases the escapes are removed before the values come
// in, so a value holding "[#]" arrives as it was given.
void ExecuterSQLParametre(const QString& Base, const QString& SQL, const QVariantList& Parametres,
                          bool Synchrone) {
    Tracer(QStringLiteral("ExecuterSQLParametre"), Base + u'|' + SQL);
    // The connection must be open at this point: the first path speaks to the engine directly,
    // with no query object to open it.
    TZuvDataBase& base = BaseConnectee(Base);
    VerifierValeursDonnees(SQL, Parametres);
    // The statement's own Jet escapes go, never those a value holds: the values stay apart until
    // the text is what a query takes.
    const QString texte = ContientEchappementsJet(SQL) ? RetirerEchappementsJet(SQL) : SQL;
    TZuvDAL& moteur = MoteurDe(base);
    if (AccesMoteur::ExecuterSQLParametre(moteur, texte, Parametres)) {
        // This path bypasses TZuvQuery, so the cached index tables of the tables named in the
        // statement are dropped here. Otherwise NbEnreg could go on answering with a row count
        // taken before the change.
        base.SupprimerTableIndexEnCache(ExtraireNomTables(SQL, &base).join(u','));
        return;
    }
    // An engine without kept statements: each value written as the engine's literal of it.
    const QString sql = RequeteAvecValeurs(
        texte, Parametres, [&moteur](const QVariant& v) { return ValeurDonneeSQL(moteur, v); });
    Tracer(QStringLiteral("ExecuterSQL"), Base + u'|' + sql);
    // NouvelleRequete and not ExecuterSQL, which would go through CreerObjetRequete and strip the
    // escapes again, this time inside the values. Parameter checking is off as the values are
    // already in the text.
    NouvelleRequete(Base, sql, false, false, Synchrone, false)->ExecSQL();
}

// Sends the text straight to the component's engine, without a query object. The translation from
// Jet works on a local copy, so the caller's string is unchanged and the trace shows what is
// really sent. RetirerEchappementsJet is not applied on this path, and the connection is not
// opened here.
void ExecuterSQLDAL(TZuvDataBase& ZuvDataBase, const QString& SQL, bool AdapterJetMySQL) {
    QString texte = SQL;
    if (AdapterJetMySQL)
        AccesMoteur::TraduireJetEnMySQL(texte);
    Tracer(QStringLiteral("ExecuterSQL (DAL)"), ZuvDataBase.Name + u'|' + texte);
    AccesMoteur::EnvoyerRequete(MoteurDe(ZuvDataBase), texte);
}

qint64 ExecuterSQLInsert(const QString& Base, const QString& SQL, bool RenvoyerAutoInc, const QString&) {
    Tracer(QStringLiteral("ExecuterSQLInsert"), Base + u'|' + SQL);
    // This trimmed, upper-case copy serves the check alone; the statement sent is SQL as received,
    // so its values keep their letter case.
    const QString texte = SQL.trimmed().toUpper();
    const qsizetype blanc = texte.indexOf(u' ');
    // The first word, ended by a space, must be INSERT in any letter case: "  insert into T ..."
    // passes, while "UPDATE T ..." or a text without a space raises before anything is sent.
    if (blanc < 0 || texte.left(blanc) != u"INSERT")
        throw Exception(
            QStringLiteral("ExecuterSQLInsert: Requête ne correspond pas à une requête d'insertion !"));
    auto q = CreerObjetRequete(Base, SQL, false, true, false, false, false);
    return q->ExecSQLInsert(RenvoyerAutoInc);
}

// Month and day are written without leading zeros: 5 March 2024 gives DATE('2024-3-5').
QString FormaterDateMySQL(const QDate& Date) {
    return QStringLiteral("DATE('%1-%2-%3')").arg(Date.year()).arg(Date.month()).arg(Date.day());
}

// ---------------------------------------------------------------------------------------------
// Row counts

int NbEnreg(const QString& Base, const QString& Table) {
    Tracer(QStringLiteral("NbEnreg"), Base + u'|' + Table);
    if (TZuvDataBase* base = TrouverDataBase(Base)) {
        if (TMemDataSet* t = base->ObtenirTableIndexEnCache(Table)) {
            // A count of 0 from the cache is not taken as an answer: the database is asked, as it
            // is when the table has no cache entry. Any other cached count saves the query.
            if (const int n = t->RecordCount(); n != 0)
                return n;
        }
    }
    // The name is put between brackets here, so Table must come without them.
    auto q = CreerObjetRequete(Base, QStringLiteral("SELECT COUNT(*) AS NB_ENREG FROM [%1]").arg(Table));
    return q->FieldByName(QStringLiteral("NB_ENREG"))->AsInteger();
}

// ---------------------------------------------------------------------------------------------
// Tables

std::unique_ptr<TZuvTable> CreerObjetTable(const QString& Base, const QString& Table, const QString& Index,
                                           const QStringList& Champs, bool Ouvrir,
                                           TZuvModeChargement ModeChargement, bool VolumeImportant) {
    Tracer(QStringLiteral("CreerObjetTable"), Base + u'|' + Table + u'|' + Index);
    auto t = std::make_unique<TZuvTable>();
    t->SetDatabaseName(Base);
    t->SetTableName(Table);
    // The structure's indexes are added by the opening: an opened table chooses its index after.
    if (!Ouvrir)
        t->SetIndexName(Index);
    t->SetModeChargement(ModeChargement);
    t->VolumeImportant = VolumeImportant;
    if (!Champs.isEmpty()) {
        // Persistent fields are created by the base, which is found through the name set above,
        // and this must be done before the opening. An unknown base is reported here rather than
        // by a null pointer. With no field list this step is skipped.
        TZuvDataBase* base = t->DataBase();
        if (!base)
            throw TZuvDALException(
                QStringLiteral("Aucun moteur d'assigné pour la base de données \"%1\" !").arg(Base));
        base->CreerChampsPersistantsTable(*t, Champs);
    }
    if (Ouvrir) {
        t->Open();
        if (!Index.isEmpty())
            t->SetIndexName(Index);
    }
    return t;
}

std::unique_ptr<TZuvTable> CreerObjetTable(const QString& Base, const QString& Table, const QString& Index,
                                           bool Ouvrir, TZuvModeChargement ModeChargement,
                                           bool VolumeImportant) {
    return CreerObjetTable(Base, Table, Index, QStringList(), Ouvrir, ModeChargement, VolumeImportant);
}

// Without an Ouvrir argument the table comes back open.
std::unique_ptr<TZuvTable> CreerObjetTable(const QString& Base, const QString& Table, const QString& Index,
                                           TZuvModeChargement ModeChargement, bool VolumeImportant) {
    return CreerObjetTable(Base, Table, Index, QStringList(), true, ModeChargement, VolumeImportant);
}

// An open table answers with its own record count; a closed one is counted by name through NbEnreg
// and stays closed.
int NbEnregTable(TZuvTable& Table) {
    const int n = Table.Active() ? Table.RecordCount() : NbEnreg(Table.DatabaseName(), Table.TableName());
    Tracer(QStringLiteral("NbEnregTable (%1)").arg(Table.TableName()),
           QStringLiteral("RecordCount=%1").arg(n));
    return n;
}

bool TableVide(TZuvTable& Table) {
    Tracer(QStringLiteral("TableVide"), Table.TableName());
    return NbEnregTable(Table) == 0;
}

// ---------------------------------------------------------------------------------------------
// Datasets

void AjouterEnreg(TZuvDataSet& Table, int Position) {
    Tracer(QStringLiteral("AjouterEnreg"), NomDe(Table));
    // Position matters in two cases. With 0, a filtered table or a detail table gets an Insert;
    // with -1, an empty table does. Everything else is an Append: for example 0 on an unfiltered
    // table without a master, or -1 on a table that already has rows.
    const bool restreinte = Table.Filtered() || Table.MasterSource() != nullptr;
    if ((restreinte && Position == 0) || (Position == -1 && Table.IsEmpty()))
        Table.Insert();
    else
        Table.Append();
}

// Can be called repeatedly: a record already being edited or inserted is left as it is, so a
// pending insertion is not turned into an edit. Datasets other than TZuvDataSet are accepted and
// traced under their component name.
void ModeEdition(TMemDataSet& DataSet) {
    auto* zuv = qobject_cast<TZuvDataSet*>(&DataSet);
    Tracer(QStringLiteral("ModeEdition (Table)"), zuv ? NomDe(*zuv) : DataSet.Name());
    if (DataSet.State() != dsEdit && DataSet.State() != dsInsert)
        DataSet.Edit();
}

void ValiderEnreg(TZuvDataSet& Table) {
    Tracer(QStringLiteral("ValiderEnreg"), NomDe(Table));
    // With nothing pending, the call does nothing, so callers need not test the state first.
    if (Table.State() != dsEdit && Table.State() != dsInsert)
        return;
    try {
        Table.Post();
    } catch (const std::exception& e) {
        // Logged with the table name, then rethrown: the caller must still treat the record as not
        // validated.
        EcrireErreur(QStringLiteral("ValiderEnreg | ") + NomDe(Table));
        EcrireErreur(MessageException(e));
        throw;
    }
}

void SupprimerEnreg(TZuvDataSet& Table) {
    Tracer(QStringLiteral("SupprimerEnreg"), NomDe(Table));
    // A record still being inserted is not yet in the table, so dropping it means cancelling the
    // insertion; a Delete is for a record that exists.
    if (Table.State() == dsInsert)
        Table.Cancel();
    else
        Table.Delete();
}

void RafraichirDataBase(TZuvDataBase& ZuvDataBase) {
    Tracer(QStringLiteral("RafraichirDataBase"), ZuvDataBase.DatabaseName());
    ZuvDataBase.SetConnected(false);
    ZuvDataBase.SetConnected(true);
}

void RafraichirTables(const QList<TZuvDataSet*>& Tables) {
    Tracer(QStringLiteral("RafraichirTables"), QString::number(Tables.size()));
    for (TZuvDataSet* ds : Tables) {
        // The cached index table goes before the reload, so that counts and indexes are not taken
        // from the old state. Queries have no such entry to drop and skip this step.
        if (ds->EstTable() && ds->DataBase())
            ds->DataBase()->SupprimerTableIndexEnCache(ds->NomTable(false));
        if (!ds->Active()) {
            // Three cases: a closed dataset is opened; an open one not at its end is refreshed;
            // one at its end, which includes an empty one, is closed and reopened. An exception
            // that leaves the loop leaves the following datasets untouched.
            ds->Open();
        } else if (!ds->Eof()) {
            try {
                ds->Refresh();
            } catch (const EAbort&) {
                // This handler must stay ahead of the general one: an abort has to stop the whole
                // operation, not lead to a reopening.
                throw;
            } catch (const std::exception&) {
                // When the refresh fails, a full reopening is tried; if that fails too, its
                // exception goes to the caller.
                ds->Close();
                ds->Open();
            }
        } else {
            ds->Close();
            ds->Open();
        }
    }
}

void RafraichirTablesMySQL(const QList<TMemDataSet*>& Tables) {
    Tracer(QStringLiteral("RafraichirTables (MySQL)"), QString::number(Tables.size()));
    for (TMemDataSet* ds : Tables) {
        // Types are checked one by one during the loop, so datasets placed before an unrecognised
        // one have already been refreshed when the exception is raised. A null pointer is refused
        // the same way.
        if (!qobject_cast<TZuvDataSet*>(ds))
            throw Exception(QStringLiteral("RafraichirTablesMySQL : type de dataset non reconnu !"));
        if (ds->Active())
            ds->Refresh();
        else
            ds->Open();
    }
}

void RafraichirRequete(TZuvQuery& Query, const QString& ChampPosition) {
    Tracer(QStringLiteral("RafraichirRequete"),
           QStringLiteral("%1 %2").arg(Query.Name(), Query.SQL().join(QStringLiteral("\r\n"))));
    // Controls stay disabled while the query is closed and reopened, so attached views do not
    // follow the intermediate states. Each way out below must enable them again, hence the handler
    // for every exception type.
    Query.DisableControls();
    try {
        QString valeur;
        const bool positionner = !ChampPosition.isEmpty() && Query.Active();
        // Read before the Close, after which the current row is gone. A query that was closed on
        // entry has no position to keep and ends on its first row.
        if (positionner)
            valeur = Query.FieldByName(ChampPosition)->AsString();
        Query.Close();
        Query.Open();
        // The result is ignored: if the record has disappeared, the refresh still counts as done.
        if (positionner)
            LocaliserValeur(Query, ChampPosition, valeur, loPartialKey);
        else
            Query.First();
    } catch (...) {
        Query.EnableControls();
        throw;
    }
    Query.EnableControls();
}

// The value is passed to Locate as text, whatever the type of the field searched.
bool LocaliserValeur(TMemDataSet& DataSet, const QString& Champs, const QString& Valeur,
                     TLocateOptions Options) {
    return DataSet.Locate(Champs, QVariant(Valeur), Options);
}

// ---------------------------------------------------------------------------------------------
// Single values and existence

void LireValeurChamp(const QString& Base, const QString& Table, const QString& ChampCle,
                     const QString& ValeurCle, const QString& Champ, QString& Resultat) {
    // The key is written as a quoted Jet text; the field names go in as they stand. All the values
    // are given to a single arg call, which replaces the markers in one pass: a key containing
    // "%1" is therefore not taken for a marker, as it could be with chained calls.
    auto q = CreerObjetRequete(Base, QStringLiteral("SELECT %1 FROM [%2] WHERE (%3 = %4)")
                                         .arg(Champ, Table, ChampCle, LitteralTexteJet(ValeurCle)));
    Resultat = PremiereValeur(*q);
}

void LireValeurChampCleEntier(const QString& Base, const QString& Table, const QString& ChampCle,
                              int ValeurCle, const QString& Champ, QString& Resultat) {
    // The key is a number here and is written without quotes, for numeric key fields.
    auto q = CreerObjetRequete(Base, QStringLiteral("SELECT %1 FROM [%2] WHERE (%3 = %4)")
                                         .arg(Champ, Table, ChampCle, QString::number(ValeurCle)));
    Resultat = PremiereValeur(*q);
}

// 0 stands for a missing record, an empty value and a real 0 alike; use EnregExiste when the
// difference matters.
int LireValeurChampEntier(const QString& Base, const QString& Table, const QString& ChampCle, int ValeurCle,
                          const QString& Champ) {
    QString r;
    LireValeurChampCleEntier(Base, Table, ChampCle, ValeurCle, Champ, r);
    return EnEntier(r);
}

void LireValeurChampDAL(TZuvDataBase& ZuvDataBase, const QString& Table, const QString& ChampCle,
                        int ValeurCle, const QString& Champ, QString& Resultat) {
    // Unlike the version taking a base name, the table name gets no brackets here and is sent as
    // given.
    auto q = CreerObjetRequeteDAL(ZuvDataBase, QStringLiteral("SELECT %1 FROM %2 WHERE (%3 = %4)")
                                                   .arg(Champ, Table, ChampCle, QString::number(ValeurCle)));
    Resultat = PremiereValeur(*q);
}

int LireValeurChampEntierDAL(TZuvDataBase& ZuvDataBase, const QString& Table, const QString& ChampCle,
                             int ValeurCle, const QString& Champ) {
    QString r;
    LireValeurChampDAL(ZuvDataBase, Table, ChampCle, ValeurCle, Champ, r);
    return EnEntier(r);
}

bool TableExiste(const QString& Base, const QString& Table) {
    Tracer(QStringLiteral("TableExiste"), Base + u' ' + Table);
    // BaseConnectee has already checked that there is an engine and opened the connection, so the
    // pointer can be dereferenced.
    return AccesMoteur::TableExiste(*BaseConnectee(Base).Moteur(), Table);
}

bool TableMySQLExiste(TZuvDataBase& ZuvDataBase, const QString& Table) {
    Tracer(QStringLiteral("TableMySQLExiste (DAL)"), ZuvDataBase.DatabaseName() + u' ' + Table);
    TZuvDAL& moteur = MoteurDe(ZuvDataBase);
    // The engine is obtained first, so that a component without one raises the clear message
    // before any attempt to connect.
    if (!ZuvDataBase.Connected())
        ZuvDataBase.Open();
    return AccesMoteur::TableExiste(moteur, Table);
}

bool EnregExiste(const QString& Base, const QString& Table, const QString& Champ, const QString& Valeur) {
    // Selects a constant and stops at the first match: what counts is whether a row exists, not
    // what it contains.
    auto q = CreerObjetRequete(Base, QStringLiteral("SELECT TOP 1 'TRUE' FROM [%1] WHERE (%2 = %3)")
                                         .arg(Table, Champ, LitteralTexteJet(Valeur)));
    return !q->IsEmpty();
}

// Clause is appended after the table name and must bring its own keyword, as in "WHERE (A = 1)";
// an empty clause asks whether the table has any row. Table has no brackets added, so it can also
// be a join.
bool EnregExisteCondition(const QString& Base, const QString& Table, const QString& Clause) {
    auto q = CreerObjetRequete(Base, QStringLiteral("SELECT TOP 1 TRUE FROM %1 %2").arg(Table, Clause));
    return !q->IsEmpty();
}

bool EnregExisteDAL(TZuvDataBase& ZuvDataBase, const QString& Table, const QString& Champ,
                    const QString& Valeur) {
    auto q = CreerObjetRequeteDAL(ZuvDataBase, QStringLiteral("SELECT TOP 1 TRUE FROM %1 WHERE (%2 = %3)")
                                                   .arg(Table, Champ, LitteralTexteJet(Valeur)));
    return !q->IsEmpty();
}

bool EnregExisteNumDAL(TZuvDataBase& ZuvDataBase, const QString& Table, const QString& Champ, int Valeur) {
    auto q = CreerObjetRequeteDAL(ZuvDataBase, QStringLiteral("SELECT TOP 1 TRUE FROM %1 WHERE (%2 = %3)")
                                                   .arg(Table, Champ, QString::number(Valeur)));
    return !q->IsEmpty();
}

// Reads the column's definition directly from the Jet file at CheminBase, without a logical base
// or an engine. Text columns give the size set in their definition; the numeric, date and yes/no
// types give a fixed storage size, for example 2 for Entier and 8 for DateHeure.
int TailleChampDAO(const QString& CheminBase, const QString& Table, const QString& Champ) {
    TJetStore base(CheminBase);
    const QList<TColonneJet> colonnes = base.colonnes(Table);
    // The column list is held locally, so the file can be closed before the search, whichever way
    // the function then ends.
    base.fermer();
    for (const TColonneJet& c : colonnes) {
        if (c.nom.compare(Champ, Qt::CaseInsensitive) != 0)
            continue;
        switch (c.type) {
        case TTypeJet::Texte:
            return c.taille;
        case TTypeJet::Octet:
        case TTypeJet::OuiNon:
            return 1;
        case TTypeJet::Entier:
            return 2;
        case TTypeJet::EntierLong:
        case TTypeJet::Compteur:
        case TTypeJet::ReelSimple:
            return 4;
        case TTypeJet::Monnaie:
        case TTypeJet::Reel:
        case TTypeJet::DateHeure:
        case TTypeJet::GrandEntier:
            return 8;
        case TTypeJet::Decimal:
            return 16;
        default:
            return 0; // memo, binary: no fixed size
        }
    }
    // Reached when no column has that name, letter case ignored. A column that exists without a
    // fixed size gives 0 instead, so the two cases stay distinct.
    throw Exception(QStringLiteral("Élément non trouvé dans cette collection."));
}

// ---------------------------------------------------------------------------------------------
// Jet escapes

bool ContientEchappementsJet(const QString& SQL) {
    // The cheap search comes first: most texts hold none of the three escapes and are not copied
    // or converted to upper case.
    if (!SQL.contains(QStringLiteral("[#]")) && !SQL.contains(QStringLiteral("[?]")) &&
        !SQL.contains(QStringLiteral("[*]")))
        return false;
    const QString debut = SQL.trimmed().left(6).toUpper();
    return debut == u"INSERT" || debut == u"UPDATE";
}

// Works on a copy, since replace changes the string in place: 'n[#]1' becomes 'n#1'.
QString RemplacerEchappementsJet(const QString& SQL) {
    return QString(SQL)
        .replace(QStringLiteral("[#]"), QStringLiteral("#"))
        .replace(QStringLiteral("[?]"), QStringLiteral("?"))
        .replace(QStringLiteral("[*]"), QStringLiteral("*"));
}

// In a Jet LIKE pattern, brackets make a wildcard an ordinary character, so they must survive in a
// condition, while in a stored value they would be kept as text. For UPDATE T SET A='x[#]' WHERE B
// LIKE '[#]*', the part before WHERE becomes A='x#' and the condition stays unchanged. An INSERT
// is replaced throughout.
QString RetirerEchappementsJet(const QString& SQL) {
    qsizetype i = 0;
    // Leading spaces, tabs and line breaks are dropped so that the first six characters are the
    // keyword; the returned text starts there too.
    while (i < SQL.size() && SQL[i].unicode() <= u' ')
        ++i;
    const QString texte = SQL.mid(i);
    const QString debut = texte.left(6).toUpper();
    if (debut == u"INSERT")
        return RemplacerEchappementsJet(texte);
    if (debut != u"UPDATE")
        return texte;
    const QString haut = texte.toUpper();
    // Counts the bare letters, even inside a value or a name. With none, the whole text is
    // assignments and is replaced; with exactly one, the text is split there; with more, the place
    // to split is uncertain and the text keeps its escapes.
    const qsizetype nbWhere = haut.count(QStringLiteral("WHERE"));
    if (nbWhere == 0)
        return RemplacerEchappementsJet(texte);
    if (nbWhere > 1)
        return texte;
    const qsizetype where = haut.indexOf(QStringLiteral("WHERE"));
    return RemplacerEchappementsJet(texte.left(where)) + texte.mid(where);
}

// ---------------------------------------------------------------------------------------------
// Macro script

void ExecuterSQLMacroDonnees(const QString& Base, const QString& SQL) {
    ExecuterSQL(Base, SQL, false);
}

QList<QStringList> LignesTexteDAL(TZuvDataBase& ZuvDataBase, const QString& SQL) {
    QList<QStringList> lignes;
    // The callback runs once per row read and fills the local list. A Null becomes an empty text
    // and is not skipped, so that each value keeps its column's position; Null and empty text look
    // the same in the result.
    AccesMoteur::ParcourirRequete(*ZuvDataBase.Moteur(), SQL, [&lignes](const TLigneLue& l) {
        QStringList valeurs;
        for (int i = 0; i < l.NbColonnes(); ++i)
            valeurs << (l.EstNul(i) ? QString() : l.Texte(i));
        lignes << valeurs;
    });
    return lignes;
}
