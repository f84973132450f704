/*
 * Gives coded upgrade steps their means of changing a base, through DataBaseMAJ_SQL when it is set
 * and through DB otherwise. Structure routines look names up first and act only where the change
 * is still to be made; data statements go through envoyer to whichever engine holds the base.
 * SauvegarderExecuter chains the copy, the compaction, the step's procedure and the removal of the
 * copy, and on failure closes the base before restoring it. Compaction replaces DB, so a step must
 * read that pointer again afterwards rather than keep its own.
 */
#include "environment/miseajour/U_ExecuterDB.h"

#include "data/U_AccesMoteur.h"
#include "data/U_UtilsDiversRequetes.h"
#include "data/U_ZuvBdd.h"
#include "data/U_ZuvDataBase.h"
#include "environment/miseajour/U_BaseDAO.h"
#include "foundation/noyau/U_JournalErreurs.h"
#include "foundation/noyau/U_Test.h"
#include "platform/Chemins.h"
#include "platform/jet/JetDAO.h"
#include "platform/jet/JetStore.h"

#include <QtCore/QFile>
#include <QtCore/QFileInfo>

std::unique_ptr<TBaseDAO> OpenDatabase(const QString& chemin, const QString& connexion) {
    QString motDePasse;
    // "MS ACCESS;PWD=ab;c" gives the password "ab;c": nothing may follow the password in the text,
    // as it would become part of it.
    const qsizetype pwd = connexion.indexOf(QStringLiteral("PWD="), 0, Qt::CaseInsensitive);
    if (pwd >= 0)
        motDePasse = connexion.mid(pwd + 4);
    return OuvrirBaseDAO(chemin, motDePasse);
}

TExecuterDB::TExecuterDB() = default;
TExecuterDB::~TExecuterDB() = default;

namespace {

// Turns a missing database into an error naming the base, where a direct use of DB would
// dereference null.
TDatabaseDAO& Dao(TBaseDAO* db, const QString& param) {
    if (!db)
        throw EGestion(QStringLiteral("La base de données \"%1\" n'est pas ouverte !").arg(param));
    return db->DAO();
}

} // namespace

// ---- Lookups ----

int TExecuterDB::IndexRelation(const QString& nom) const {
    // This test must come first: DB is null on MySQL and Dao would raise.
    if (DataBaseMAJ_SQL)
        return -1;
    TDatabaseDAO& db = Dao(DB, Param);
    // Refreshed before the search so that relations created or deleted since the last read are
    // taken into account.
    db.RefreshRelations();
    const QList<TRelationDAO>& relations = db.Relations();
    for (qsizetype i = 0; i < relations.size(); ++i)
        if (relations[i].Name.compare(nom, Qt::CaseInsensitive) == 0)
            return int(i);
    return -1;
}

int TExecuterDB::IndexIndex(const TTableDefDAO& table, const QString& nom) {
    for (qsizetype i = 0; i < table.Indexes().size(); ++i)
        if (table.Indexes()[i].Name.compare(nom, Qt::CaseInsensitive) == 0)
            return int(i);
    return -1;
}

int TExecuterDB::IndexChamp(const TTableDefDAO& table, const QString& nom) {
    for (qsizetype i = 0; i < table.Fields().size(); ++i)
        if (table.Fields()[i].Name.compare(nom, Qt::CaseInsensitive) == 0)
            return int(i);
    return -1;
}

int TExecuterDB::IndexTable(const QString& nom) const {
    if (DataBaseMAJ_SQL)
        return -1;
    const QStringList tables = Dao(DB, Param).TableDefs();
    for (qsizetype i = 0; i < tables.size(); ++i)
        if (tables[i].compare(nom, Qt::CaseInsensitive) == 0)
            return int(i);
    return -1;
}

// On Jet this raises when DB is null, by way of IndexTable and Dao. The structure routines rely on
// it: having called it first, they use DB without testing it.
bool TExecuterDB::TableExiste(const QString& nom) const {
    if (DataBaseMAJ_SQL)
        return DataBaseMAJ_SQL->StructureTableExiste(nom);
    return IndexTable(nom) >= 0;
}

// ---- Structure ----

void TExecuterDB::AjouterChamp(const QString& table, const QString& champ, int taille,
                               const QString& valeurDefaut, bool videAutorise, bool requis) {
    if (DataBaseMAJ_SQL || !TableExiste(table))
        return;
    TTableDefDAO td = DB->DAO().TableDef(table);
    // A field already there is left as it is, even if its size, default or rules differ from those
    // asked for.
    if (IndexChamp(td, champ) >= 0)
        return;
    TChampDAO f = td.CreateField(champ, TypeDAO::Texte, taille);
    f.AllowZeroLength = videAutorise;
    f.Required = requis;
    // Only the marker text leaves the default unset; an empty valeurDefaut is assigned like any
    // other value.
    if (valeurDefaut != PasDeValeurParDefaut)
        f.DefaultValue = valeurDefaut;
    td.AppendField(f);
    td.RefreshFields();
}

void TExecuterDB::RenommerChamp(const QString& table, const QString& ancienNom, const QString& nouveauNom) {
    if (DataBaseMAJ_SQL || !TableExiste(table))
        return;
    TTableDefDAO td = DB->DAO().TableDef(table);
    const int ancien = IndexChamp(td, ancienNom);
    // A second run finds the old name gone and does nothing, and when both fields exist both are
    // kept. As the lookup ignores case, a rename that changes only the case, such as "Nom" to
    // "NOM", is not made.
    if (ancien >= 0 && IndexChamp(td, nouveauNom) < 0)
        td.RenameField(ancien, nouveauNom);
}

void TExecuterDB::RendreFacultatif(const QString& table, const QString& champ) {
    if (DataBaseMAJ_SQL || !TableExiste(table))
        return;
    const TTableDefDAO td = DB->DAO().TableDef(table);
    const int i = IndexChamp(td, champ);
    if (i < 0 || !td.Fields()[i].Required)
        return;
    const TChampDAO& f = td.Fields()[i];
    // ModifierChamp takes all these properties together, so the current default and zero-length
    // rule are passed back to survive the change.
    DB->ModifierChamp(table, f.Name, f.DefaultValue, false, f.AllowZeroLength);
}

void TExecuterDB::AjouterIndex(const QString& table, const QString& nomIndex, const QString& champs,
                               bool primaire) {
    if (DataBaseMAJ_SQL || !TableExiste(table))
        return;
    TTableDefDAO td = DB->DAO().TableDef(table);
    // The name alone decides: an existing index is kept even if it covers other fields.
    if (IndexIndex(td, nomIndex) >= 0)
        return;
    TIndexDAO ix = td.CreateIndex(nomIndex);
    // "CODE, ANNEE" gives the fields CODE and ANNEE, in that order, the blanks around each name
    // removed.
    for (const QString& champ : champs.split(u','))
        ix.Fields.append(ix.CreateField(champ.trimmed()));
    ix.Primary = primaire;
    td.AppendIndex(ix);
    td.RefreshIndexes();
}

void TExecuterDB::SupprimerIndex(const QString& table, const QString& nomIndex) {
    if (DataBaseMAJ_SQL || !TableExiste(table))
        return;
    TTableDefDAO td = DB->DAO().TableDef(table);
    if (IndexIndex(td, nomIndex) >= 0)
        td.DeleteIndex(nomIndex);
}

void TExecuterDB::AjouterRelation(const QString& nom, const QString& table, const QString& tableEtrangere,
                                  const QString& champ, const QString& champEtranger) {
    // Both tables must exist and the relation's name must be free, otherwise nothing is done.
    if (DataBaseMAJ_SQL || !TableExiste(table) || !TableExiste(tableEtrangere) || IndexRelation(nom) >= 0)
        return;
    TDatabaseDAO& db = DB->DAO();
    TRelationDAO r = db.CreateRelation(nom, table, tableEtrangere,
                                       TRelationJet::MiseAJourEnCascade | TRelationJet::SuppressionEnCascade);
    TChampDAO f = r.CreateField(champ);
    f.ForeignName = champEtranger;
    r.Fields.append(f);
    db.AppendRelation(r);
    db.RefreshRelations();
}

void TExecuterDB::SupprimerRelations(const QString& table, const QString& tableEtrangere) {
    if (DataBaseMAJ_SQL || !TableExiste(table) || !TableExiste(tableEtrangere))
        return;
    TDatabaseDAO& db = DB->DAO();
    db.RefreshRelations();
    // The loop walks a copy and deletes by name, so its positions stay valid while the base's own
    // collection shrinks.
    const QList<TRelationDAO> relations = db.Relations();
    for (qsizetype i = relations.size() - 1; i >= 0; --i)
        if (relations[i].Table.compare(table, Qt::CaseInsensitive) == 0 &&
            relations[i].ForeignTable.compare(tableEtrangere, Qt::CaseInsensitive) == 0)
            db.DeleteRelation(relations[i].Name);
}

// ---- Data ----

void TExecuterDB::envoyer(const QString& sql) {
    // The last branch is there to raise: with neither engine set, Dao finds DB null and throws the
    // error naming the base.
    if (DataBaseMAJ_SQL)
        AccesMoteur::EnvoyerRequete(*DataBaseMAJ_SQL->Moteur(), sql);
    else if (DB)
        DB->Executer(sql);
    else
        Dao(DB, Param);
}

QList<QStringList> TExecuterDB::LignesBase(const QString& sql) const {
    QList<QStringList> lignes;
    if (DataBaseMAJ_SQL)
        return LignesTexteDAL(*DataBaseMAJ_SQL, sql);
    TRecordsetDAO r = Dao(DB, Param).OpenRecordset(sql);
    for (r.MoveFirst(); !r.Eof(); r.MoveNext()) {
        // One text per column, in the order of the query. A null and an empty text give the same
        // result, so a caller that must tell them apart has to do it in the query.
        QStringList valeurs;
        for (int i = 0; i < r.FieldCount(); ++i)
            valeurs << r.Fields(i).toString();
        lignes << valeurs;
    }
    r.Close();
    return lignes;
}

void TExecuterDB::ControleSecu() {
    // "DELETE *" is Jet's syntax, which MySQL rejects. Emptying the table before the insert leaves
    // a single row, however many there were.
    envoyer(DataBaseMAJ_SQL ? QStringLiteral("DELETE FROM CONTROLESECU")
                            : QStringLiteral("DELETE * FROM CONTROLESECU"));
    envoyer(QStringLiteral("INSERT INTO CONTROLESECU (SOMME) VALUES (%1)")
                .arg(LitteralTexteJet(QStringLiteral("123456789"))));
}

void TExecuterDB::RemplacerNull(const QString& table, const QString& valeur, const QString& champ) {
    if (!TableExiste(table))
        return;
    // valeur goes in as SQL, so a text must arrive already quoted. With table T, field X and value
    // 0 this gives "UPDATE T SET X = 0 WHERE (X = NULL)", whose condition Executer turns into "X
    // IS NULL" on Jet.
    envoyer(QStringLiteral("UPDATE %1 SET %2 = %3 WHERE (%2 = NULL)").arg(table, champ, valeur));
}

// ---- Files and the backup frame ----

bool TExecuterDB::SupprimerFichier(const QString& chemin) {
    // A file that is already absent counts as success; false means that the removal failed.
    return !QFileInfo::exists(chemin) || QFile::remove(chemin);
}

QString TExecuterDB::cheminBase() const {
    const QFileInfo info(CheminUnix(Param));
    return TrouverFichierSansCasse(info.path(), info.fileName());
}

bool TExecuterDB::Sauvegarder(const QString& cheminSauvegarde) {
    // An existing copy may date from a run interrupted before its end and hold the base as it was
    // before the change, so it is not overwritten.
    if (QFileInfo::exists(cheminSauvegarde))
        return true;
    // Must precede the transaction test below, since this call lets the engine commit what the
    // version block has pending.
    if (AvantTravailSurFichier)
        AvantTravailSurFichier(false);
    // A copy made inside a write transaction could hold part of it.
    const bool transaction = DB && DB->DAO().Ouverte() &&
                             (DB->DAO().Store().transactionActive() || DB->DAO().Store().uniteActive());
    if (transaction || !QFile::copy(cheminBase(), cheminSauvegarde)) {
        viderDB();
        throw EExecuterDB(QStringLiteral("Sauvegarde non effectuée."));
    }
    return true;
}

bool TExecuterDB::Restaurer(const QString& cheminSauvegarde) {
    if (!QFileInfo::exists(cheminSauvegarde))
        return false;
    // Called only once a copy is known to exist, so that nothing is abandoned when there is
    // nothing to restore. DB is not closed here: the caller must have done it, as
    // SauvegarderExecuter does.
    if (AvantTravailSurFichier)
        AvantTravailSurFichier(true);
    return RemplacerFichier(cheminSauvegarde, cheminBase());
}

bool TExecuterDB::Compacter() {
    // True lets SauvegarderExecuter go on to its procedure, there being no Jet file to compact.
    if (DataBaseMAJ_SQL)
        return true;
    try {
        if (AvantTravailSurFichier)
            AvantTravailSurFichier(false);
        // The file has to be closed before it is compacted. DB keeps pointing to the closed object
        // until the reopening below.
        if (DB)
            DB->DAO().Close();
        const QString base = cheminBase();
        ZuvBdd::CompacterBase(base, DBMdp);
        // The new database is opened before the assignment releases one left by an earlier
        // compaction. If the opening fails, DB therefore still points to a live object when
        // viderDB runs.
        FDBRouverte = DBMdp.isEmpty() ? OpenDatabase(base)
                                      : OpenDatabase(base, QStringLiteral("MS ACCESS;PWD=%1").arg(DBMdp));
        DB = FDBRouverte.get();
        if (ApresTravailSurFichier)
            ApresTravailSurFichier();
    } catch (const std::exception& e) {
        viderDB();
        // These exceptions pass through unchanged, neither logged nor wrapped in EExecuterDB.
        if (EstAbandonSilencieux(e))
            throw;
        const QString message = MessageException(e);
        EcrireLigneErreur(message);
        throw EExecuterDB(QStringLiteral("Compactage non effectué : ") + message);
    }
    return true;
}

void TExecuterDB::viderDB() {
    // Closes without destroying, since DB may belong to the engine; one reopened by Compacter
    // stays in FDBRouverte.
    if (DB && DB->DAO().Ouverte())
        DB->DAO().Close();
    DB = nullptr;
}

QString TExecuterDB::CheminSauvegarde() const {
    const QFileInfo info(CheminUnix(Param));
    // "D_COMPTA.MDB" gives "D_COMPTA.savscript": the extension is replaced, not added to.
    return TrouverFichierSansCasse(info.path(), info.completeBaseName() + QStringLiteral(".savscript"));
}

TExecuterDB::TFermetureDB::~TFermetureDB() {
    // DB is read when the scope ends, not when the guard is made, so the database closed is the
    // one Compacter reopened. After viderDB it is null and nothing happens.
    if (e->DB && e->DB->DAO().Ouverte())
        e->DB->DAO().Close();
}

void TExecuterDB::SauvegarderExecuter(const std::function<void()>& procedure) {
    const QString sauvegarde = CheminSauvegarde();
    // Declared outside the try block so that it acts on success as well as on failure: the base is
    // closed when SauvegarderExecuter returns.
    TFermetureDB fermeture{this};
    try {
        if (Sauvegarder(sauvegarde) && Compacter()) {
            procedure();
            // Reached only if the procedure returned normally; until then the copy is the way
            // back.
            SupprimerFichier(sauvegarde);
        }
    } catch (const std::exception& e) {
        // The database is closed first because Restaurer replaces the file beneath it. If the
        // failure came before any copy existed, Restaurer returns false and leaves the base alone.
        viderDB();
        Restaurer(sauvegarde);
        // Tested after the restoration, so a silent abandonment also puts the copy back before it
        // goes on to the caller.
        if (EstAbandonSilencieux(e))
            throw;
        throw EExecuterDB(
            QStringLiteral("TExecuterDB.SauvegarderExecuter: Erreur lors de l'exécution de la procédure de "
                           "mise à jour sur le fichier \"%1\".\r\n")
                .arg(Param) +
            MessageException(e));
    }
}
