/*
 * Translates between DAO-shaped objects and the store's own column, index and relation structures.
 * The database object owns the store; table definitions and record sets hold weak pointers to it
 * and lock them at each access, so closing the database cuts them off. Create calls just fill a
 * value in memory, and the matching Append sends it to the store and then rereads the snapshot.
 * Record sets keep their rows in memory and go back to the store only to search.
 */
#include "platform/jet/JetDAO.h"

#include "platform/jet/JetErreur.h"
#include "platform/jet/JetStore.h"

#include <algorithm>

namespace {

[[noreturn]] void ElementAbsent(const QString& nom) {
    throw EJetStore(TCategorieJet::Execution,
                    QStringLiteral("Élément \"%1\" non trouvé dans cette collection.").arg(nom), 0, nom);
}

TChampDAO ChampDepuisColonne(const TColonneJet& c) {
    TChampDAO f;
    f.Name = c.nom;
    f.Type = c.type;
    f.Size = c.taille;
    f.AllowZeroLength = c.videAutorise;
    f.Required = c.requis;
    // The store keeps an SQL literal ('a''b'); DAO shows a Jet one ("a'b").
    f.DefaultValue = c.defaut;
    // The minimum size of 2 keeps a lone quote, which is both first and last character, from
    // passing as a quoted text. Inner double quotes are doubled: a stored '5"' becomes "5""".
    // Numbers and expressions pass unchanged.
    if (c.defaut.size() >= 2 && c.defaut.front() == u'\'' && c.defaut.back() == u'\'') {
        QString texte =
            c.defaut.mid(1, c.defaut.size() - 2).replace(QStringLiteral("''"), QStringLiteral("'"));
        f.DefaultValue = u'"' + texte.replace(u'"', QStringLiteral("\"\"")) + u'"';
    }
    return f;
}

TJetStore& StoreOuvert(const std::weak_ptr<TJetStore>& store, const QString& contexte) {
    const std::shared_ptr<TJetStore> s = store.lock();
    if (!s)
        throw EJetStore(TCategorieJet::Execution, QStringLiteral("La base Jet n'est pas ouverte."), 0,
                        contexte);
    return *s; // the database keeps it alive while it is open
}

} // namespace

// The number 9 has no constant in TypeDAO, so it gives Inconnu just as 0 or 13 does; CreateField
// turns that result into an error.
TTypeJet TypeJetDepuisDAO(int typeDAO) {
    switch (typeDAO) {
    case TypeDAO::Booleen:
        return TTypeJet::OuiNon;
    case TypeDAO::Octet:
        return TTypeJet::Octet;
    case TypeDAO::Entier:
        return TTypeJet::Entier;
    case TypeDAO::EntierLong:
        return TTypeJet::EntierLong;
    case TypeDAO::Monnaie:
        return TTypeJet::Monnaie;
    case TypeDAO::ReelSimple:
        return TTypeJet::ReelSimple;
    case TypeDAO::Reel:
        return TTypeJet::Reel;
    case TypeDAO::DateHeure:
        return TTypeJet::DateHeure;
    case TypeDAO::Texte:
        return TTypeJet::Texte;
    case TypeDAO::Binaire:
        return TTypeJet::Binaire;
    case TypeDAO::Memo:
        return TTypeJet::Memo;
    default:
        return TTypeJet::Inconnu;
    }
}

TChampDAO TIndexDAO::CreateField(const QString& nom) const {
    TChampDAO f;
    f.Name = nom;
    return f;
}

TChampDAO TRelationDAO::CreateField(const QString& nom) const {
    TChampDAO f;
    f.Name = nom;
    return f;
}

// ---- TTableDefDAO ----

TTableDefDAO::TTableDefDAO(std::weak_ptr<TJetStore> store, const QString& nom)
    : store_(std::move(store)), nom_(nom) {
    RefreshFields();
    RefreshIndexes();
}

TJetStore& TTableDefDAO::store() const {
    return StoreOuvert(store_, nom_);
}

TChampDAO TTableDefDAO::CreateField(const QString& nom, int typeDAO, int taille) const {
    TChampDAO f;
    f.Name = nom;
    f.Type = TypeJetDepuisDAO(typeDAO);
    if (f.Type == TTypeJet::Inconnu)
        throw EJetStore(TCategorieJet::Syntaxe, QStringLiteral("Type de champ %1 non géré.").arg(typeDAO), 0,
                        nom);
    // A size counts for Texte alone: type 4 asked with size 50 gives a field of size 0.
    f.Size = f.Type == TTypeJet::Texte ? taille : 0;
    return f;
}

// The default is handed over as the caller wrote it. Rereading the columns afterwards makes the
// snapshot show what the store kept, and replaces the whole list, so references taken from
// Fields() before the call are no longer valid.
void TTableDefDAO::AppendField(const TChampDAO& champ) {
    TColonneJet c;
    c.nom = champ.Name;
    c.type = champ.Type;
    c.taille = champ.Size;
    c.requis = champ.Required;
    c.videAutorise = champ.AllowZeroLength;
    c.defaut = champ.DefaultValue;
    store().ajouterChamp(nom_, c);
    RefreshFields();
}

void TTableDefDAO::RenameField(int index, const QString& nouveau) {
    if (index < 0 || index >= champs_.size())
        ElementAbsent(QString::number(index));
    // The store goes first: if it refuses the new name, the exception leaves the snapshot with the
    // old one.
    store().renommerChamp(nom_, champs_[index].Name, nouveau);
    champs_[index].Name = nouveau;
}

void TTableDefDAO::RefreshFields() {
    champs_.clear();
    for (const TColonneJet& c : store().colonnes(nom_))
        champs_.append(ChampDepuisColonne(c));
}

TIndexDAO TTableDefDAO::CreateIndex(const QString& nom) const {
    TIndexDAO i;
    i.Name = nom;
    return i;
}

void TTableDefDAO::AppendIndex(const TIndexDAO& index) {
    TIndexJet ix;
    ix.nom = index.Name;
    ix.primaire = index.Primary;
    // A primary key is sent as unique even when the caller left Unique false.
    ix.unique = index.Unique || index.Primary;
    for (const TChampDAO& f : index.Fields) {
        ix.champs << f.Name;
        // TIndexDAO carries no direction, so each key field gets a false here, which keeps this
        // list as long as champs: two fields give two entries.
        ix.descendant << false;
    }
    store().creerIndex(nom_, ix);
    RefreshIndexes();
    RefreshFields(); // a primary key makes its fields required
}

void TTableDefDAO::DeleteIndex(const QString& nom) {
    store().supprimerIndex(nom_, nom);
    RefreshIndexes();
}

void TTableDefDAO::RefreshIndexes() {
    index_.clear();
    for (const TIndexJet& ix : store().index(nom_)) {
        TIndexDAO i;
        i.Name = ix.nom;
        i.Primary = ix.primaire;
        i.Unique = ix.unique;
        // These fields carry a name only; their Type and Size stay at the defaults, so a key
        // field's real type has to be looked up in the table's Fields().
        for (const QString& c : ix.champs)
            i.Fields.append(i.CreateField(c));
        index_.append(i);
    }
}

// ---- TRecordsetDAO ----

TRecordsetDAO::TRecordsetDAO(std::weak_ptr<TJetStore> store, const QString& sql)
    : store_(std::move(store)), sql_(sql) {
    // The query runs once, here. Later changes in the base do not reach the rows held, and reading
    // them needs no open store.
    TJetResultat r = StoreOuvert(store_, sql_).requete(sql);
    for (const TColonneResultat& c : r.colonnes)
        noms_ << c.nom;
    lignes_ = std::move(r.lignes);
}

void TRecordsetDAO::MoveNext() {
    // The position stops one past the last row: with 3 rows it goes from 0 to 3, where Eof()
    // holds, and further calls change nothing.
    if (position_ < lignes_.size())
        ++position_;
}

QVariant TRecordsetDAO::Fields(int index) const {
    // Tested before the index, so an empty or closed record set gives this error whatever field is
    // asked for, and lignes_ is never read past its end.
    if (Eof())
        throw EJetStore(TCategorieJet::Execution, QStringLiteral("Aucun enregistrement en cours."), 0, sql_);
    if (index < 0 || index >= noms_.size())
        ElementAbsent(QString::number(index));
    return lignes_[position_][index];
}

// Names compare without regard to case, and the first column wins when two share a name. An
// unknown name is reported as such even at the end of the rows, since the Eof() test comes with
// the call by index.
QVariant TRecordsetDAO::Fields(const QString& nom) const {
    for (qsizetype i = 0; i < noms_.size(); ++i)
        if (noms_[i].compare(nom, Qt::CaseInsensitive) == 0)
            return Fields(int(i));
    ElementAbsent(nom);
}

// The query becomes a subquery named R, so the condition can use only the columns it outputs. The
// search starts from the first row, not the current one: if rows 1 and 2 both match, the position
// becomes 1 even when it was already 2. A query that fails throws before the position or NoMatch
// changes.
void TRecordsetDAO::FindFirst(const QString& critere) {
    // The rows that meet the condition, asked of the store on the record set's own query; the
    // first of the record set among them (equal rows cannot be told apart anyway).
    const QList<QVariantList> trouvees =
        StoreOuvert(store_, sql_)
            .requete(QStringLiteral("SELECT * FROM (%1) AS R WHERE %2").arg(sql_, critere))
            .lignes;
    for (qsizetype i = 0; i < lignes_.size(); ++i) {
        if (trouvees.contains(lignes_[i])) {
            position_ = i;
            pasTrouve_ = false;
            return;
        }
    }
    pasTrouve_ = true;
}

// The column names remain, so FieldCount() and FieldName() still answer, while Eof() is true
// because 0 >= 0.
void TRecordsetDAO::Close() {
    lignes_.clear();
    position_ = 0;
}

// ---- TDatabaseDAO ----

TDatabaseDAO::TDatabaseDAO(const QString& chemin, const QString& motDePasse)
    : chemin_(chemin), store_(std::make_shared<TJetStore>(chemin, motDePasse)) {
    RefreshRelations();
}

TDatabaseDAO::~TDatabaseDAO() = default;

// Dropping this pointer is what makes the weak pointers of table definitions and record sets
// expire. A second call does nothing more.
void TDatabaseDAO::Close() {
    store_.reset();
    relations_.clear();
}

bool TDatabaseDAO::Ouverte() const {
    return store_ != nullptr;
}

TJetStore& TDatabaseDAO::Store() const {
    if (!store_)
        throw EJetStore(TCategorieJet::Execution, QStringLiteral("La base Jet n'est pas ouverte."), 0,
                        chemin_);
    return *store_;
}

void TDatabaseDAO::Execute(const QString& sql) {
    Store().executer(sql);
}

TRecordsetDAO TDatabaseDAO::OpenRecordset(const QString& sql) {
    // Called for its check alone: a closed base is then reported with its path, where the record
    // set's own check would give the SQL text.
    Store();
    return TRecordsetDAO(store_, sql);
}

QStringList TDatabaseDAO::TableDefs() const {
    return Store().tables();
}

// The name is looked up without regard to case, and the definition keeps it as the caller wrote
// it, not as the store spells it.
TTableDefDAO TDatabaseDAO::TableDef(const QString& nom) const {
    if (!TableDefs().contains(nom, Qt::CaseInsensitive))
        ElementAbsent(nom);
    return TTableDefDAO(store_, nom);
}

TRelationDAO TDatabaseDAO::CreateRelation(const QString& nom, const QString& table,
                                          const QString& tableEtrangere, int attributs) const {
    TRelationDAO r;
    r.Name = nom;
    r.Table = table;
    r.ForeignTable = tableEtrangere;
    r.Attributes = attributs;
    return r;
}

void TDatabaseDAO::AppendRelation(const TRelationDAO& relation) {
    TRelationJet r;
    r.nom = relation.Name;
    r.table = relation.Table;
    r.tableEtrangere = relation.ForeignTable;
    r.attributs = relation.Attributes;
    // The two lists are filled in step, so position i pairs a field of Table with its field of
    // ForeignTable; a field with no ForeignName still adds an empty entry and keeps them aligned.
    for (const TChampDAO& f : relation.Fields) {
        r.champs << f.Name;
        r.champsEtrangers << f.ForeignName;
    }
    Store().creerRelation(r);
    RefreshRelations();
}

void TDatabaseDAO::DeleteRelation(const QString& nom) {
    Store().supprimerRelation(nom);
    RefreshRelations();
}

void TDatabaseDAO::RefreshRelations() {
    relations_.clear();
    for (const TRelationJet& r : Store().relations()) {
        TRelationDAO d;
        d.Name = r.nom;
        d.Table = r.table;
        d.ForeignTable = r.tableEtrangere;
        d.Attributes = r.attributs;
        for (qsizetype i = 0; i < r.champs.size(); ++i) {
            TChampDAO f = d.CreateField(r.champs[i]);
            // value() gives an empty name when the foreign list is shorter than champs, where
            // indexing would read out of range.
            f.ForeignName = r.champsEtrangers.value(i);
            d.Fields.append(f);
        }
        relations_.append(d);
    }
}
