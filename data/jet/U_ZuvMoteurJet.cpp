/*
 * Runs SQL statements on a file store and moves rows between it and datasets. Engines opened on
 * the same file share one store through a process-wide map, where they enter their base's name on
 * opening and take it out on closing. The store opens by itself at first use; statement methods
 * close it again at their end unless the connection is to be kept or a transactional block is
 * running. ExecuterSQL sorts statements by their first word, and SELECT rows end up in
 * chargerLignes. Changed tables are noted by name, and Rafraichir later rereads their structure
 * for the linked database.
 */
#include "data/jet/U_ZuvMoteurJet.h"
#include "data/U_BlancsFinaux.h"
#include "data/U_NomsBases.h"
#include "data/U_ValeursDonnees.h"
#include "data/U_ZuvDALException.h"
#include "data/U_ZuvDataSet.h"
#include "data/jet/U_DialecteJet.h"
#include "data/sql/U_AdaptationSQL.h"
#include "foundation/noyau/U_JournalErreurs.h"
#include "foundation/noyau/U_Test.h"
#include "foundation/noyau/U_UtilsDivers.h"
#include "foundation/texte/U_ZuvType.h"
#include "platform/DateJour.h"
#include "platform/Monnaie.h"
#include "platform/Plateforme.h"
#include "platform/dataset/ColonneMem.h"
#include "platform/jet/JetStore.h"
#include <QtCore/QDir>
#include <QtCore/QElapsedTimer>
#include <QtCore/QFileInfo>
#include <QtCore/QHash>
#include <QtCore/QScopeGuard>
#include <cmath>
#include <cstdlib>
#include <map>
#include <mutex>

namespace {

// The shared connections: one store per file (exact path), with the components using it.
struct TConnexionJetPartagee {
    // Ownership is shared between this entry and the connected engines, so erasing the entry does
    // not destroy a store that an engine still holds.
    std::shared_ptr<TJetStore> store;
    QStringList nomsBases;
};

// The map is built at the first call, so it does not depend on the order in which static objects
// are initialised.
std::map<QString, TConnexionJetPartagee>& listeConnexionsJet() {
    static std::map<QString, TConnexionJetPartagee> liste;
    return liste;
}

// Spellings of one path must give one key, or the file would be opened twice: "base\x\..\b.mdb"
// and "base/b.mdb" both become the same absolute path. Letter case is kept as given.
QString cleChemin(const QString& chemin) {
    return QDir::cleanPath(QFileInfo(QString(chemin).replace(u'\\', u'/')).absoluteFilePath());
}

// Several store types can share one field type: the two reals and the decimal all become ftFloat,
// so the way back from field to column type is not unique.
TFieldType typeChamp(TTypeJet t) {
    switch (t) {
    case TTypeJet::Texte:
        return ftString;
    case TTypeJet::Memo:
        return ftWideMemo;
    case TTypeJet::Octet:
        return ftWord;
    case TTypeJet::Entier:
        return ftSmallint;
    case TTypeJet::EntierLong:
        return ftInteger;
    case TTypeJet::Compteur:
        return ftAutoInc;
    case TTypeJet::Monnaie:
        return ftCurrency;
    case TTypeJet::ReelSimple:
    case TTypeJet::Reel:
    case TTypeJet::Decimal:
        return ftFloat;
    case TTypeJet::DateHeure:
        return ftDateTime;
    case TTypeJet::OuiNon:
        return ftBoolean;
    case TTypeJet::Binaire:
        return ftBlob;
    case TTypeJet::GrandEntier:
        return ftLargeint;
    // An unidentified column is not an error: it leaves the switch and is read as long text.
    case TTypeJet::Inconnu:
        break;
    }
    return ftWideMemo;
}

// A value read from the base for a dataset field: texts follow the final-blank rule.
QVariant valeurLue(const QVariant& v, const TField& champ) {
    // Null texts must leave here unchanged: going through toString would turn a null into an empty
    // text.
    if (v.typeId() != QMetaType::QString || v.isNull() || !BlancsFinauxRetires(champ))
        return v;
    const QString s = v.toString();
    // Trimming only takes characters off the end, so equal lengths mean equal texts and the
    // original value can be returned.
    const QString r = SansBlancsFinaux(s);
    // most texts end without a blank: they are passed on as they are
    return r.size() == s.size() ? v : QVariant(r);
}

// The conversion follows the type of the field, not that of the value, so a column may feed a
// field of another type. A null or invalid value empties the field.
void ecrireChamp(TField& f, const QVariant& v) {
    if (v.isNull() || !v.isValid()) {
        f.Clear();
        return;
    }
    switch (f.DataType()) {
    case ftDate:
    case ftDateTime:
        // Dates travel as day numbers, the time of day being the fraction.
        f.SetAsDateTime(v.toDouble());
        break;
    case ftCurrency:
        // The amount arrives as a real and is rounded to Monnaie with an explicit mode, so that
        // halves do not depend on a default.
        f.SetAsCurrency(Monnaie::depuisDouble(v.toDouble(), Arrondi::AuPlusProchePair));
        break;
    case ftBoolean:
        // A number counts as true as soon as it is not zero, so the -1 that Jet uses for true is
        // accepted as well as 1.
        f.SetAsBoolean(v.typeId() == QMetaType::Bool ? v.toBool() : v.toLongLong() != 0);
        break;
    case ftSmallint:
    case ftInteger:
    case ftWord:
    case ftAutoInc:
    case ftLargeint:
        // Every integer width goes through the 64-bit setter, the counter included.
        f.SetAsLargeInt(v.toLongLong());
        break;
    case ftFloat:
        f.SetAsFloat(v.toDouble());
        break;
    case ftBlob:
        f.SetAsBytes(v.toByteArray());
        break;
    default:
        f.SetAsString(v.toString());
    }
}

// Rows read by key: the statement with its parameters, and the rows of its last opening.
struct TReferenceJet : TDataSetReference {
    // Built once by ObtenirDataSetReference, then run again with other values at each call of
    // RecupererEnregistrements.
    QString sql;
    QStringList parametres; // in the order they appear in the statement
    TJetResultat resultat;
    // Index into resultat.lignes, put back to 0 at each new reading; once it equals the number of
    // rows, Eof is true.
    int ligne = 0;
    void First() override { ligne = 0; }
    void Next() override { ++ligne; }
    bool Eof() const override { return ligne >= resultat.lignes.size(); }
    int FieldCount() const override { return int(resultat.colonnes.size()); }
    // An index outside the columns gives a default column, not an access out of bounds.
    QString FieldName(int i) const override { return resultat.colonnes.value(i).nom; }
};

// Name of the table a DROP/CREATE/ALTER statement names (brackets removed).
QString tableDeLInstruction(const QString& sql) {
    const QStringList mots = sql.simplified().split(u' ');
    // The bound keeps mots[i + 1] valid: a statement ending in the word TABLE names no table.
    for (int i = 0; i + 1 < mots.size(); ++i)
        if (mots[i].compare(QStringLiteral("TABLE"), Qt::CaseInsensitive) == 0) {
            QString t = mots[i + 1];
            // The bracket may touch the name: "CREATE TABLE [Clients](Id LONG)" gives the word
            // "[Clients](Id", cut to "[Clients]" and returned as "Clients".
            const qsizetype p = t.indexOf(u'(');
            if (p > 0)
                t.truncate(p);
            return t.remove(u'[').remove(u']').remove(u';');
        }
    // Statements such as CREATE INDEX have no TABLE word; the empty name makes
    // marquerTableModifiee return without noting anything.
    return QString();
}

// Every " TEXT" of a CREATE or ALTER statement must give its size: "TEXT(n)".
void verifierTaillesTexte(const QString& sql) {
    // Positions are found and used in the upper-case copy alone; the original text serves only for
    // the message.
    const QString maj = sql.toUpper();
    qsizetype p = 0;
    while ((p = maj.indexOf(QStringLiteral(" TEXT"), p)) >= 0) {
        qsizetype i = p + 5;
        // After " TEXT" at least two more characters are needed to open a size.
        if (maj.size() - i < 2)
            throw TZuvDALException(
                QStringLiteral("Il faut indiquer la taille du champ TEXT. Requete: %1").arg(sql));
        // Blanks and letters are skipped before the bracket is looked for: " TEXT (20)" passes,
        // while " TEXT NOT NULL," stops at the comma and is refused.
        while (i < maj.size() && (maj[i] == u' ' || (maj[i] >= u'A' && maj[i] <= u'Z')))
            ++i;
        if (i >= maj.size() || maj[i] != u'(')
            throw TZuvDALException(
                QStringLiteral("Il faut indiquer la taille du champ TEXT. Requete: %1").arg(sql));
        // The search resumes at the bracket, beyond the word just checked, so the loop moves
        // forward each time.
        p = i;
    }
}

// Gives the type part of a column definition for CreerTable. A size of 0 means none for LONG and
// FLOAT, so ftInteger with 0 gives "LONG" and with 4 "LONG(4)".
QString typeSQL(TFieldType t, int taille) {
    switch (t) {
    case ftString:
        return QStringLiteral("VARCHAR(%1)").arg(taille);
    case ftSmallint:
        return QStringLiteral("SMALLINT");
    case ftInteger:
        return taille ? QStringLiteral("LONG(%1)").arg(taille) : QStringLiteral("LONG");
    case ftWord:
        return QStringLiteral("BYTE");
    case ftBoolean:
        return QStringLiteral("YESNO");
    case ftFloat:
        return taille ? QStringLiteral("FLOAT(%1)").arg(taille) : QStringLiteral("FLOAT");
    case ftDate:
    case ftDateTime:
        return QStringLiteral("TIMESTAMP");
    case ftAutoInc:
        return QStringLiteral("AUTOINCREMENT");
    case ftMemo:
    case ftWideMemo:
        return QStringLiteral("MEMO");
    case ftLargeint:
        return QStringLiteral("BIGINT");
    // Types without a case, ftCurrency and ftBlob among them, are refused with their name.
    default: {
        // Indexed by the numeric value of the type: the order must follow TFieldType, and a type
        // added there needs its name here.
        static const char* const noms[] = {"Unknown",  "String",   "WideString", "SmallInt", "Integer",
                                           "Word",     "Boolean",  "Float",      "Currency", "Date",
                                           "Time",     "DateTime", "AutoInc",    "LargeInt", "Memo",
                                           "WideMemo", "Blob"};
        throw TZuvDALException(
            QStringLiteral("%1 n'est pas un DataType connue !").arg(QString::fromLatin1(noms[t])));
    }
    }
}

} // namespace

TZuvMoteurJet::TZuvMoteurJet() : TZuvMoteurFichier(ClasseMoteur(TGenreMoteur::Jet)) {}

// Structure changes still pending are passed on before the engine goes. An exception leaving a
// destructor would end the program, so it is logged instead.
TZuvMoteurJet::~TZuvMoteurJet() {
    try {
        if (!ListeTablesModifie.isEmpty() && ZuvDataBaseReliee)
            Rafraichir();
    } catch (const std::exception& e) {
        EcrireLigneErreur(QStringLiteral("TZuvMoteurJet : ") + MessageException(e));
    }
    // Must come after Rafraichir, which may have opened the connection again.
    FermerConnexion();
}

// Gives the engine registry a factory; each call of it builds a new, unconnected engine.
void EnregistrerMoteurJet() {
    EnregistrerClasseMoteur(TGenreMoteur::Jet, [] { return std::make_unique<TZuvMoteurJet>(); });
}

// Only keeps the path and password; the file is not touched before OuvrirConnexion. The last three
// parameters have no use for a file base.
void TZuvMoteurJet::ParametrerCreation(const QString& cheminBase, const QString& mdp, const QString&,
                                       const QString&, const QString&) {
    Source = cheminBase;
    MotDePasse = mdp;
}

// This is the name entered in the shared connection's list; an engine without a linked database is
// entered under the empty name.
QString TZuvMoteurJet::nomBase() const {
    return ZuvDataBaseReliee ? ZuvDataBaseReliee->DatabaseName() : QString();
}

// Looks up with find, not with the index operator, so that asking about a file does not create an
// entry for it.
QStringList TZuvMoteurJet::BasesReliees(const QString& chemin) {
    auto it = listeConnexionsJet().find(cleChemin(chemin));
    return it == listeConnexionsJet().end() ? QStringList() : it->second.nomsBases;
}

bool TZuvMoteurJet::Connecte() const {
    return bool(store_);
}

// Opens the connection on demand, so callers need no prior check. The reference must not be kept
// beyond a call that may close the connection.
TJetStore& TZuvMoteurJet::Store() {
    if (!store_)
        OuvrirConnexion();
    return *store_;
}

// Opens the connection if need be. The mutex belongs to the store and lives no longer than it.
std::recursive_mutex* TZuvMoteurJet::VerrouInstructions() {
    return &Store().verrou();
}

// Either joins the store already open on this file or builds one. Calling it while connected does
// nothing.
void TZuvMoteurJet::OuvrirConnexion() {
    if (store_)
        return;
    const QString chemin = QString(Source).replace(u'\\', u'/');
    // A missing folder is named as such; it is looked at only when it matters: before sharing a
    // connection, or once the store has failed to open (a base that opens has its folder).
    auto exigerDossier = [&chemin] {
        const QString dossier = QFileInfo(chemin).absolutePath();
        if (!QFileInfo(dossier).isDir())
            throw TZuvDALException(QStringLiteral("Le répertoire \"%1\" de la base \"%2\" n'existe pas !")
                                       .arg(dossier, QFileInfo(chemin).fileName()));
    };
    const QString cle = cleChemin(chemin);
    auto& liste = listeConnexionsJet();
    auto it = liste.find(cle);
    if (it == liste.end()) {
        std::shared_ptr<TJetStore> store;
        try {
            // Password and timeout count only for the engine that builds the store; those that
            // join later take it as it is.
            store = std::make_shared<TJetStore>(chemin, MotDePasse, MillisecondesTimeOut(TimeOut()));
        } catch (...) {
            // If the folder is missing, this throws its own clearer message; otherwise the store's
            // own error goes on to the caller.
            exigerDossier();
            throw;
        }
        // The entry is added only once the store exists, so a failed opening leaves nothing in the
        // map.
        it = liste.emplace(cle, TConnexionJetPartagee{std::move(store), {}}).first;
    } else {
        exigerDossier();
    }
    // A name stands once in the list, however many times it is opened.
    if (!it->second.nomsBases.contains(nomBase()))
        it->second.nomsBases.append(nomBase());
    // Set last: if anything above throws, the engine stays unconnected and the next call tries
    // again.
    store_ = it->second.store;
    cleConnexion_ = cle;
}

// Leaves the shared connection. When the last name goes, the entry goes too, and the next opening
// of the file builds a new store.
void TZuvMoteurJet::FermerConnexion() {
    if (!store_)
        return;
    auto& liste = listeConnexionsJet();
    // The key kept at opening is used because Source may have been changed since by
    // ParametrerCreation.
    auto it = liste.find(cleConnexion_);
    if (it != liste.end()) {
        it->second.nomsBases.removeAll(nomBase());
        if (it->second.nomsBases.isEmpty())
            liste.erase(it);
    }
    store_.reset();
    cleConnexion_.clear();
}

// Without a store there is nothing to set: one built later receives TimeOut() in OuvrirConnexion.
void TZuvMoteurJet::AppliquerTimeOut(int millisecondes) {
    if (store_)
        store_->appliquerTimeOut(millisecondes);
}

void TZuvMoteurJet::AdapterRequete(QString& requete) {
    AdapterRequeteJet(requete);
}

// Writes a date as Jet SQL in one of four forms. With year, month and day all 0 only the time
// counts: 14:30:05 gives TIMESERIAL(14,30,5) and midnight gives 0. Otherwise 5 March 2024 gives
// DATESERIAL(2024,3,5), or '05-03-2024 14:30:00' when it has a time.
QString TZuvMoteurJet::ValeurDateHeure(double dh, int annee, int mois, int jour) {
    VerifierDateAdmise(dh);
    const QDateTime t = JourEnDateHeure(dh);
    // A day number that gives no valid date is treated as midnight.
    const QTime h = t.isValid() ? t.time() : QTime(0, 0);
    // Milliseconds are left out of account: a time below one second counts as no time.
    const bool sansHeure = h.hour() == 0 && h.minute() == 0 && h.second() == 0;
    if (annee == 0 && mois == 0 && jour == 0)
        return sansHeure
                   ? QStringLiteral("0")
                   : QStringLiteral("TIMESERIAL(%1,%2,%3)").arg(h.hour()).arg(h.minute()).arg(h.second());
    if (sansHeure)
        return QStringLiteral("DATESERIAL(%1,%2,%3)").arg(annee).arg(mois).arg(jour);
    // Here the day is taken from dh itself, not from the three separate numbers.
    return u'\'' + t.toString(QStringLiteral("dd-MM-yyyy hh:mm:ss")) + u'\'';
}

// If the transaction cannot start, the block flag is lowered again, or later statements would keep
// the connection open for a block that does not exist.
void TZuvMoteurJet::DebutBlocTransactionnel() {
    blocImmediat_ = false;
    ActiverBlocTransactionnel();
    try {
        Store().debutTransaction();
    } catch (...) {
        DesactiverBlocTransactionnel();
        throw;
    }
}

void TZuvMoteurJet::DebutBlocTransactionnelImmediat() {
    DebutBlocTransactionnel();
    // Must follow the call above, which resets the flag. While it is set, ExecuterSQLInsert and
    // VerifierAjout allow counters inside the block.
    blocImmediat_ = true;
}

void TZuvMoteurJet::FinBlocTransactionnel() {
    // The block ends for this engine whether the commit succeeds or throws.
    const auto fin = qScopeGuard([this] {
        DesactiverBlocTransactionnel();
        blocImmediat_ = false;
    });
    // Without a running transaction there is nothing to commit, and only the flags are lowered.
    if (store_ && store_->transactionActive()) {
        try {
            store_->validerTransaction();
        } catch (...) {
            // A failed commit may leave the transaction open; it is rolled back before the error
            // goes on, so that the shared store is not left inside it.
            if (store_->transactionActive())
                store_->annulerTransaction();
            throw;
        }
    }
}

// Can be called while another error is being handled: a failed rollback is logged, not thrown, and
// the flags are lowered in both cases.
void TZuvMoteurJet::AnnulerBlocTransactionnel() noexcept {
    try {
        if (store_ && store_->transactionActive())
            store_->annulerTransaction();
    } catch (const std::exception& e) {
        EcrireLigneErreur(QStringLiteral("TZuvMoteurJet.AnnulerBlocTransactionnel : ") + MessageException(e));
    }
    DesactiverBlocTransactionnel();
    blocImmediat_ = false;
}

void TZuvMoteurJet::DebutLectureGroupee() {
    Store().debutLecture();
}

void TZuvMoteurJet::FinLectureGroupee() noexcept {
    // Does not go through Store(), which would open a connection just to end a reading on it.
    if (store_)
        store_->finLecture();
}

void TZuvMoteurJet::executerInstruction(const QString& sql) {
    // The store runs each statement atomically: a failing one changes nothing.
    lignesAffectees_ = -1;
    // If the statement throws, the count stays at -1 and that of an earlier statement cannot be
    // taken for it.
    lignesAffectees_ = Store().executer(sql);
}

// Notes a table whose structure Rafraichir must reread. The dataset's table name wins over the one
// given; names are kept in upper case, once each and sorted.
void TZuvMoteurJet::marquerTableModifiee(TZuvDataSet* ds, const QString& table) {
    const QString t = (ds ? ds->NomTable(false) : table).toUpper();
    if (t.isEmpty() || ListeTablesModifie.contains(t))
        return;
    ListeTablesModifie.append(t);
    ListeTablesModifie.sort();
    // Tells the linked database that its cached structure is out of date; Rafraichir lowers the
    // flag.
    if (ZuvDataBaseReliee)
        ZuvDataBaseReliee->RafraichirBaseDeDonnees = true;
}

// Appends the rows of a SELECT to the dataset, opening it if needed. Rows already in an active
// dataset are not removed here.
void TZuvMoteurJet::chargerLignes(TZuvDataSet& ds, const QString& sql, bool creerChamps) {
    QElapsedTimer chrono;
    chrono.start();
    TJetCurseur curseur = Store().curseur(sql);
    if (ModeTrace)
        Tracer(QStringLiteral("TZuvMoteurJet.CreerADOAlimentation (tps ouverture ADOQuery)"),
               FormaterDuree(chrono.elapsed()));
    const QList<TColonneResultat>& colonnes = curseur.colonnes();
    // Fields are made only for a closed dataset that has none; existing fields are kept and
    // matched by name.
    if (creerChamps && !ds.Active() && ds.FieldCount() == 0) {
        for (const TColonneResultat& c : colonnes) {
            const TFieldType t = typeChamp(c.type);
            // Texts get 255 characters whatever the column's own width; ParcourirRequete relies on
            // the same figure.
            if (ZuvDataBaseReliee)
                ZuvDataBaseReliee->CreerChamp(ds, t, c.nom, c.nom, t == ftString ? 255 : 0, true, false);
            else
                ds.CreerChamp(c.nom, t == ftString ? ftString : t, t == ftString ? 255 : 0);
        }
    }
    if (!ds.Active())
        ds.Open();
    // For each field, the index of the column that feeds it, or -1. Fields Nom, Id, Total against
    // columns ID, NOM give 1, 0, -1.
    std::vector<int> mappage;
    bool premiere = true;
    while (curseur.suivant()) {
        // The names are compared once, at the first row, so the cost does not grow with the rows
        // and an empty result pays nothing.
        if (premiere) {
            premiere = false;
            // At most the first 1024 fields are filled.
            const int n = std::min(ds.FieldCount(), 1024);
            mappage.assign(size_t(n), -1);
            for (int i = 0; i < n; ++i)
                for (int k = 0; k < colonnes.size(); ++k)
                    if (colonnes[k].nom.compare(ds.Fields(i)->FieldName(), Qt::CaseInsensitive) == 0) {
                        // The first column of that name wins if the statement returns it twice.
                        mappage[size_t(i)] = k;
                        break;
                    }
        }
        ds.Append();
        for (size_t i = 0; i < mappage.size(); ++i) {
            // A field without a column keeps what Append gave it.
            if (mappage[i] < 0)
                continue;
            TField* f = ds.Fields(int(i));
            try {
                ecrireChamp(*f, valeurLue(curseur.valeur(mappage[i]), *f));
            } catch (const EAbort&) {
                // An abort goes through as it is, not reworded as a conversion error.
                throw;
            } catch (const std::exception& e) {
                // Drops the half-filled row; the rows posted before it stay in the dataset.
                ds.Cancel();
                throw TZuvDALException(QStringLiteral("Erreur de conversion pour le champ \"%1\"\r\n%2")
                                           .arg(colonnes[mappage[i]].nom, MessageException(e)));
            }
        }
        ds.Post();
    }
}

void TZuvMoteurJet::AlimenterDataSet(TZuvDataSet& ds, bool creerChampsPersistants) {
    // sqlCourante_ must have been set beforehand, as ExecuterSQL does for a SELECT. The adaptation
    // works on a copy, so the member keeps its text.
    QString sql = sqlCourante_;
    AdapterRequeteGeneree(sql);
    chargerLignes(ds, sql, creerChampsPersistants);
}

// Chooses the path by the statement's first word and refuses a word it does not know. The two last
// parameters are not used by this engine.
void TZuvMoteurJet::ExecuterSQL(TZuvDataSet* ds, const QString& requete, bool creerChampsPersistants,
                                bool forcerAdapterRequete, bool, bool) {
    Tracer(QStringLiteral("TZuvMoteurJet.ExecuterSQL"), requete);
    QString sql = requete;
    const QString mot = PremierMot(sql);
    // Only a caller's own text is rewritten: that of a dataset which is neither a table nor
    // modifiable. A statement without a dataset is rewritten only on demand.
    if ((ds && !ds->EstTable() && !ds->RequeteModifiable()) || forcerAdapterRequete)
        AdapterRequete(sql);
    if (ModeTrace) {
        // Trailing blanks are taken off the traced copy only; the statement runs with them.
        QString t = sql;
        while (!t.isEmpty() && t.back().isSpace())
            t.chop(1);
        Tracer(QStringLiteral("TZuvMoteurJet.ExecuterSQL (adaptée au moteur)"), t);
    }
    // Declared before the statement runs, so the connection is released on every way out, the
    // early return and exceptions included.
    const TFermetureApresInstruction fermeture(*this);
    if (mot == u"SELECT") {
        if (!ds)
            throw TZuvDALException(QStringLiteral("Ordre SQL non reconnu !"));
        sqlCourante_ = sql;
        AlimenterDataSetSansEvenements(*ds, creerChampsPersistants);
    } else if (mot == u"UPDATE" || mot == u"DELETE") {
        executerInstruction(sql);
    } else if (mot == u"CREATE" || mot == u"DROP" || mot == u"ALTER") {
        const QString table = tableDeLInstruction(sql);
        // DROP INDEX does not enter here: it goes on to the general path below.
        if (mot == u"DROP" && sql.contains(QStringLiteral(" TABLE "), Qt::CaseInsensitive)) {
            // The table the statement names is dropped, whatever dataset it is sent through.
            executerInstruction(sql);
            // A dropped table must leave the list, or Rafraichir would ask the store for its
            // columns.
            ListeTablesModifie.removeAll(table.toUpper());
            if (ZuvDataBaseReliee) {
                ZuvDataBaseReliee->SupprimerTableIndexEnCache(table);
                ZuvDataBaseReliee->SupprimerStructureTable(table.toUpper());
                ZuvDataBaseReliee->SupprimerStructureIndex(table.toUpper());
            }
            return;
        }
        // Checked before running, so a refused statement has changed nothing.
        verifierTaillesTexte(sql);
        executerInstruction(sql);
        marquerTableModifiee(nullptr, table);
    } else if (mot == u"INSERT") {
        executerInstruction(sql);
        // The new counter is written back only to an open dataset that is inserting or editing,
        // since a field can be set only then.
        if (ds && !ds->ChampAutoInc.isEmpty() && ds->Active()) {
            if (TField* f = ds->FindField(ds->ChampAutoInc);
                f && (ds->State() == dsInsert || ds->State() == dsEdit))
                f->SetAsLargeInt(Store().dernierCompteur());
        }
    } else {
        throw TZuvDALException(QStringLiteral("Ordre SQL non reconnu !"));
    }
}

// Inside a block the connection must survive, because the transaction lives in the store;
// ConserverConnexion keeps it open outside blocks too.
TZuvMoteurJet::TFermetureApresInstruction::~TFermetureApresInstruction() {
    if (!m.ConserverConnexion && !m.BlocTransactionnelActif())
        m.FermerConnexion();
}

namespace {

// Shows the cursor's current row without copying it into a dataset. It holds no values of its own,
// so it follows the cursor, which must outlive it.
struct TLigneCurseurJet : TLigneLue {
    const TJetCurseur* c = nullptr;
    std::vector<bool> rogner; // per column: its texts lose their final blanks, as in a load
    int NbColonnes() const override { return int(c->colonnes().size()); }
    bool EstNul(int i) const override { return c->estNul(i); }
    QString Texte(int i) const override {
        return rogner[size_t(i)] ? SansBlancsFinaux(c->texte(i)) : c->texte(i);
    }
    QString TexteStocke(int i) const override { return c->texte(i); }
    bool Utf8(int i, QByteArrayView& octets) const override {
        // False means the cursor gives no UTF-8 bytes for this column, and octets are then not
        // trimmed.
        if (!c->texteUtf8(i, octets))
            return false;
        if (rogner[size_t(i)])
            octets = SansBlancsFinaux(octets);
        return true;
    }
    // When the cursor has no direct integer, the base class's own conversion is tried.
    bool Entier(int i, qint64& v) const override { return c->lireEntier(i, v) || TLigneLue::Entier(i, v); }
};

} // namespace

// Keeps adapted texts for all engines of the process, keyed by the caller's exact text.
QString TZuvMoteurJet::requeteAdaptee(const QString& requete) {
    static std::mutex verrouAdaptees;
    static QHash<QString, QString> adaptees;
    {
        // Held only for the lookup: the result is copied out under the lock, and the rewriting
        // below runs without it. Two threads may adapt the same text at once; the second insertion
        // then just replaces the first.
        std::lock_guard garde(verrouAdaptees);
        if (const auto a = adaptees.constFind(requete); a != adaptees.constEnd())
            return *a;
    }
    QString sql = requete;
    AdapterRequete(sql);
    std::lock_guard garde(verrouAdaptees);
    // Bounds the memory: with 501 texts kept, the next new one empties the table and starts it
    // again.
    if (adaptees.size() > 500)
        adaptees.clear();
    adaptees.insert(requete, sql);
    return sql;
}

// Hands the rows of a SELECT to surLigne one by one, without a dataset. The row object is the same
// throughout, so the callback must copy what it wants to keep.
void TZuvMoteurJet::ParcourirRequete(const QString& requete,
                                     const std::function<void(const TLigneLue&)>& surLigne) {
    Tracer(QStringLiteral("TZuvMoteurJet.ParcourirRequete"), requete);
    if (PremierMot(requete) != u"SELECT")
        throw TZuvDALException(QStringLiteral("Ordre SQL non reconnu !"));
    // The same readings come again for every base of a kind: their adapted text is kept.
    const QString sql = requeteAdaptee(requete);
    // Declared before the cursor so as to be destroyed after it: the cursor is released first,
    // then the connection.
    const TFermetureApresInstruction fermeture(*this);
    TJetCurseur curseur = Store().curseur(sql);
    TLigneCurseurJet ligne;
    ligne.c = &curseur;
    // The fields a load would make for the columns (texts of 255 characters).
    for (const TColonneResultat& colonne : curseur.colonnes()) {
        const TFieldType type = typeChamp(colonne.type);
        // One entry per column, in column order, since the row reads it by column index.
        ligne.rogner.push_back(BlancsFinauxRetires(type, type == ftString ? 255 : 0));
    }
    while (curseur.suivant())
        surLigne(ligne);
}

// Runs a write statement with its values bound apart from the text. Returns false, with nothing
// run, for any other statement, which the caller must then send another way.
bool TZuvMoteurJet::ExecuterSQLParametre(const QString& requete, const QVariantList& parametres) {
    const QString mot = PremierMot(requete);
    if (mot != u"UPDATE" && mot != u"DELETE" && mot != u"INSERT")
        return false;
    Tracer(QStringLiteral("TZuvMoteurJet.ExecuterSQLParametre"), requete);
    // The text comes again with other values: adapted once, then translated and prepared once by
    // the store, which keeps both.
    const QString sql = requeteAdaptee(requete);
    // The store keeps amounts as reals to four places and dates as day numbers.
    QVariantList valeurs = parametres;
    // Works on the copy, so the caller's values stay as they were. Values that are neither amounts
    // nor dates are bound unchanged.
    for (QVariant& v : valeurs) {
        double jour = 0;
        if (v.metaType() == QMetaType::fromType<Monnaie>())
            v = v.value<Monnaie>().versDouble();
        else if (JourDeValeur(v, jour))
            v = jour;
    }
    const TFermetureApresInstruction fermeture(*this);
    lignesAffectees_ = -1;
    lignesAffectees_ = Store().executer(sql, valeurs);
    return true;
}

qint64 TZuvMoteurJet::ExecuterSQLInsert(TZuvDataSet* ds, const QString& requete, bool renvoyerAutoInc) {
    Tracer(QStringLiteral("TZuvMoteurJet.ExecuterSQLInsert"), requete);
    QString sql = requete;
    AdapterRequete(sql);
    // Tested before the insertion, so a refusal adds no row.
    if (renvoyerAutoInc && BlocTransactionnelActif() && !blocImmediat_)
        throw TZuvDALException(QStringLiteral(
            "Impossible d'obtenir un champ auto-incrémenté quand le bloc transactionnel est actif !"));
    ExecuterSQL(ds, sql, false, false, false, false);
    // The new counter value is read on the same connection, from the insert just made.
    return renvoyerAutoInc ? Store().dernierCompteur() : -1;
}

// Refuses to add a record with a counter inside an ordinary block. Immediate blocks, the temporary
// base and a counter set to be ignored are let through.
void TZuvMoteurJet::VerifierAjout(TZuvDataSet& ds) {
    const bool compteur = !ds.ChampAutoInc.isEmpty() && !ChampAutoAIgnorer;
    if (BlocTransactionnelActif() && !blocImmediat_ && compteur &&
        nomBase().compare(kTemp, Qt::CaseInsensitive) != 0)
        throw TZuvDALException(QStringLiteral(
            "Impossible d'obtenir un champ auto-incrémenté quand le bloc transactionnel est actif !"));
}

// Sends the text exactly as given, without adaptation or trace, and leaves the connection open.
void TZuvMoteurJet::EnvoyerRequete(const QString& requete) {
    executerInstruction(requete);
}

// Deletes all the rows but keeps the table and its structure, so nothing is noted for Rafraichir.
void TZuvMoteurJet::ViderTable(const QString& table) {
    executerInstruction(QStringLiteral("DELETE * FROM [%1]").arg(table));
}

// Creates the destination's table with the source's columns and, on request, its indexes. The
// column definitions of the source come first; its actual fields serve only when there are none.
void TZuvMoteurJet::CreerTable(bool ajouterIndex, TZuvDataSet& source, TZuvDataSet& destination) {
    Tracer(QStringLiteral("TZuvMoteurJet.CreerTable"));
    const auto fermeture = qScopeGuard([this] {
        if (!ConserverConnexion)
            FermerConnexion();
    });
    const QString table = destination.NomTable(false);
    QStringList colonnes;
    if (!source.FieldDefs.empty()) {
        for (const TFieldDef& d : source.FieldDefs)
            colonnes << d.Name + u' ' + typeSQL(d.DataType, d.Size);
    } else {
        for (int i = 0; i < source.FieldCount(); ++i)
            colonnes << source.Fields(i)->FieldName() + u' ' +
                            typeSQL(source.Fields(i)->DataType(), source.Fields(i)->Size());
    }
    if (colonnes.isEmpty())
        throw TZuvDALException(
            QStringLiteral("Aucun champ n'a été indiqué pour la création de la table \"%1\" !").arg(table));
    // The comparison ignores case: "CLIENTS" is refused when "Clients" exists.
    if (Store().tables().contains(table, Qt::CaseInsensitive))
        throw TZuvDALException(QStringLiteral("Table: \"%1\" existe déjà !").arg(table));
    executerInstruction(QStringLiteral("CREATE TABLE [%1] (%2);").arg(table, colonnes.join(u',')));
    if (ajouterIndex) {
        for (const TIndexDef& ix : source.IndexDefs) {
            // Definitions separate fields with semicolons, SQL with commas: "Nom;Prenom" becomes
            // "Nom,Prenom".
            const QString champs = QString(ix.Fields).replace(u';', u',');
            QString sql;
            // The primary option is tested first, so an index marked both primary and unique
            // becomes the primary key.
            if (ix.Options & ixPrimary)
                sql = QStringLiteral("ALTER TABLE %1 ADD CONSTRAINT %2 PRIMARY KEY (%3)")
                          .arg(table, ix.Name, champs);
            else if (ix.Options & ixUnique)
                sql = QStringLiteral("CREATE UNIQUE INDEX %1 ON %2 (%3)").arg(ix.Name, table, champs);
            else
                sql = QStringLiteral("CREATE INDEX %1 ON %2 (%3)").arg(ix.Name, table, champs);
            executerInstruction(sql);
        }
    }
    marquerTableModifiee(&destination, QString());
}

void TZuvMoteurJet::DetruireTable(TZuvDataSet& ds) {
    Tracer(QStringLiteral("TZuvMoteurJet.DetruireTable"));
    const auto fermeture = qScopeGuard([this] {
        if (!ConserverConnexion)
            FermerConnexion();
    });
    const QString table = ds.NomTable(false);
    // Dropping a table that does not exist is no error: the method just returns.
    if (!Store().tables().contains(table, Qt::CaseInsensitive))
        return;
    executerInstruction(QStringLiteral("DROP TABLE [%1]").arg(table));
    if (ZuvDataBaseReliee) {
        ZuvDataBaseReliee->SupprimerTableIndexEnCache(table);
        ZuvDataBaseReliee->SupprimerStructureTable(table.toUpper());
        ZuvDataBaseReliee->SupprimerStructureIndex(table.toUpper());
    }
    // Done after the drop has succeeded: if it throws, a pending change of the table stays noted.
    ListeTablesModifie.removeAll(table.toUpper());
}

// Rereads the columns and indexes of the noted tables into the linked database's structure, then
// closes its datasets.
void TZuvMoteurJet::Rafraichir() {
    if (store_) {
        FermerConnexion();
        OuvrirConnexion();
    }
    while (!ListeTablesModifie.isEmpty()) {
        // Each name leaves the list before its table is read, so the loop always ends; without a
        // linked database the list is simply emptied.
        const QString table = ListeTablesModifie.takeFirst();
        if (!ZuvDataBaseReliee)
            continue;
        ZuvDataBaseReliee->SupprimerStructureTable(table);
        for (const TColonneJet& c : Store().colonnes(table)) {
            TFieldType t = typeChamp(c.type);
            if (t == ftCurrency)
                t = ftFloat; // the structure has no currency type
            ZuvDataBaseReliee->AjouterStructureTable(table, c.nom.toUpper(), c.taille, t, true, false);
        }
        ZuvDataBaseReliee->SupprimerStructureIndex(table);
        for (const TIndexJet& ix : Store().index(table)) {
            QString tri;
            // One mark per field of the index, D for descending and C otherwise: two fields, the
            // second descending, give "C;D;".
            for (bool d : ix.descendant)
                tri += d ? QStringLiteral("D;") : QStringLiteral("C;");
            // Primary is tested before unique, so a primary index is always entered as P.
            const QString prop = ix.primaire ? QStringLiteral("P")
                                 : ix.unique ? QStringLiteral("U")
                                             : QStringLiteral("D");
            ZuvDataBaseReliee->AjouterStructureIndex(table, ix.nom, prop, tri,
                                                     ix.champs.join(u';').toUpper());
        }
    }
    if (ZuvDataBaseReliee) {
        // Lowered only once all the tables are reread: an exception above leaves the refresh still
        // asked for.
        ZuvDataBaseReliee->RafraichirBaseDeDonnees = false;
        ZuvDataBaseReliee->FermerDataSetsRelies();
    }
}

// True only for a file; a folder of that name does not count. The content is not opened.
bool TZuvMoteurJet::BaseDeDonneesExiste(const QString& nomBase) {
    return QFileInfo(QString(nomBase).replace(u'\\', u'/')).isFile();
}

void TZuvMoteurJet::ObtenirListeTables(QStringList& liste) {
    liste = Store().tables();
}

// Holds text columns only, under their names in upper case, so callers must look them up in upper
// case.
QHash<QString, int> TZuvMoteurJet::LargeursTexte(const QString& table) {
    const TFermetureApresInstruction fermeture(*this);
    QHash<QString, int> largeurs;
    for (const TColonneJet& c : Store().colonnes(table))
        if (c.type == TTypeJet::Texte)
            largeurs.insert(c.nom.toUpper(), c.taille);
    return largeurs;
}

// Prepares a statement that reads up to NbEnregLecture records by key, without running it. With
// the key "Id;Lig" and 2 records the condition is "(Id=:1Id AND Lig=:1Lig) OR (Id=:2Id AND
// Lig=:2Lig)".
std::unique_ptr<TDataSetReference> TZuvMoteurJet::ObtenirDataSetReference(TZuvDataSet& ds,
                                                                          const QString& champsClePrimaire) {
    auto ref = std::make_unique<TReferenceJet>();
    const QStringList champs = champsClePrimaire.split(u';', Qt::SkipEmptyParts);
    QStringList groupes;
    for (int n = 1; n <= NbEnregLecture; ++n) {
        QStringList termes;
        for (const QString& c : champs) {
            // The record's number in front makes each parameter name unique in the statement.
            const QString param = QString::number(n) + c;
            termes << QStringLiteral("%1=:%2").arg(c, param);
            ref->parametres << param;
        }
        groupes << u'(' + termes.join(QStringLiteral(" AND ")) + u')';
    }
    ref->sql = RequeteSelect(ds, QString(), false) + QStringLiteral(" WHERE ") +
               groupes.join(QStringLiteral(" OR "));
    AdapterRequeteGeneree(ref->sql);
    return ref;
}

// Binds the key values record by record, field by field, the order in which
// ObtenirDataSetReference wrote the parameters. The reference must come from that method, as the
// cast is not checked.
void TZuvMoteurJet::RecupererEnregistrements(TZuvDataSet& ds, TDataSetReference* reference,
                                             const QString& champsClePrimaire, const QStringList& valeurs) {
    auto* ref = static_cast<TReferenceJet*>(reference);
    const QStringList champs = champsClePrimaire.split(u';', Qt::SkipEmptyParts);
    QVariantList parametres;
    for (int n = 0; n < NbEnregLecture; ++n) {
        const QStringList parties =
            n < valeurs.size() ? valeurs[n].split(QStringLiteral("£¤")) : QStringList();
        for (int k = 0; k < champs.size(); ++k) {
            if (n >= valeurs.size()) {
                // The statement has a fixed number of groups, so the spare ones are bound to null,
                // which equals nothing and so matches no row. With 3 groups and one key, two of
                // them stay idle.
                parametres << QVariant();
                continue;
            }
            const QString v = parties.value(k);
            const TField* f = ds.FindField(champs[k]);
            // Key values come as text, and Jet stores true as -1: "Vrai" in any case gives -1, any
            // other text 0.
            if (f && f->DataType() == ftBoolean)
                parametres << (v.toUpper() == QStringLiteral("VRAI") ? -1 : 0);
            else
                parametres << v;
        }
    }
    try {
        ref->resultat = Store().requete(ref->sql, parametres);
        ref->ligne = 0;
    } catch (const EJetStore&) {
        // Only the store's own errors are reworded with the table's name; others go on unchanged.
        ErreurLectureTable(ref->sql, ds.NomTable(false));
    }
}

QVariant TZuvMoteurJet::ObtenirValeurChamp(TZuvDataSet& ds, TDataSetReference* reference,
                                           int noZuvDataSetChamp, int noDataSetChamp) {
    auto* ref = static_cast<TReferenceJet*>(reference);
    // A row or column out of range gives an invalid value, not an error.
    const QVariant v = ref->resultat.lignes.value(ref->ligne).value(noDataSetChamp);
    // The two indexes differ: the column gives the value, and the dataset's field decides whether
    // its final blanks go.
    return valeurLue(v, *ds.Fields(noZuvDataSetChamp));
}

void TZuvMoteurJet::RenseignerTableDetail(TZuvDataSet& ds, const QString& champsCle,
                                          const QVariantList& valeursCle) {
    ChargerDetail(ds, champsCle, valeursCle,
                  [this](TZuvDataSet& d, const QString& sql) { chargerLignes(d, sql, false); });
}

// Loads the single record whose fields equal the given values. Returns false when there is none
// and throws when there are several; in both cases the dataset is left without a new row.
bool TZuvMoteurJet::ChargerEnregistrement(TZuvDataSet& ds, const QString& champsIndex,
                                          const QVariantList& valeurs) {
    const QStringList champs = champsIndex.split(u';', Qt::SkipEmptyParts);
    QStringList conditions;
    for (int i = 0; i < champs.size(); ++i) {
        const TField* f = ds.FieldByName(champs[i]);
        const QVariant v = valeurs.value(i);
        // A date given as a number is first turned into date text; one given as text is used as
        // written.
        const QString texte = (f->DataType() == ftDate || f->DataType() == ftDateTime) &&
                                      v.canConvert<double>() && v.typeId() != QMetaType::QString
                                  ? TexteDepuisValeur(ftDateTime,
                                                      [&] {
                                                          TValeurChamp tv;
                                                          tv.nul = false;
                                                          tv.d = v.toDouble();
                                                          return tv;
                                                      }())
                                  : ConvertirVariantEnChaine(v);
        conditions << QStringLiteral("%1=%2").arg(champs[i], ValeurChamp(*f, texte, true));
    }
    QString sql = RequeteSelect(ds, QString(), false) + QStringLiteral(" WHERE ") +
                  conditions.join(QStringLiteral(" AND "));
    AdapterRequeteGeneree(sql);
    const TJetResultat r = Store().requete(sql);
    if (r.lignes.isEmpty())
        return false;
    if (r.lignes.size() > 1)
        throw TZuvDALException(QStringLiteral("La requête a renvoyé plus qu'un enregistrement !"));
    // The first run only counted the rows; the statement is run again to fill the dataset.
    chargerLignes(ds, sql, false);
    return true;
}

namespace {
// std::exit runs the static destructors but not those of the objects still on the stack.
[[noreturn]] void terminerProcessus(int code) {
    std::exit(code);
}
} // namespace

// Being a variable, it can be pointed at another function, and InstallerMoteurAccess then returns
// normally.
void (*TerminerProcessusJet)(int) = [](int code) { terminerProcessus(code); };

// The answer to the question is not read: whichever button is chosen, the error is logged and the
// process ends with code 1.
void InstallerMoteurAccess(bool) {
    // No installer can exist here: the missing-installer path, whatever Silencieux says.
    _MessageDlg(QStringLiteral(
                    "Un module complémentaire doit être installé pour exécuter le logiciel. Vous allez être "
                    "redirigé vers un lien de téléchargement. Ensuite exécutez l'installation du module en "
                    "suivant les instructions à l'écran. Une fois l'installation terminée, vous pourrez "
                    "relancer le logiciel.\r\nDésirez-vous continuer ?"),
                mtConfirmation, TMsgDlgButtons(mbYes | mbNo), 0, mrNo);
    EcrireLigneErreur(
        QStringLiteral("Le moteur de base de données Access n'est pas disponible sur ce système."));
    DemanderFinApplication();
    TerminerProcessusJet(1);
}
