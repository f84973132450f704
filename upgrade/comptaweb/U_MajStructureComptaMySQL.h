// Catch-up of a dossier's web accounting base (the MySQL copy "d_<dossier>" of its accounting
// base) to the last schema version, 316, each time the accounting data module connects it.
//
// Two pieces: a statement builder that needs no server (the stored version, what the schema held
// before the first statement, the client-access mode and the Jet bank rows give the ordered
// statements), and the sender, which reads what the builder needs on the connected component and
// sends the statements through a statement batch. Every block ends with its version: a statement
// the server refuses stops the sending, so VERSION holds the last block fully applied and the next
// opening starts again from there (every statement is written so that running it again does no
// harm).
#pragma once
#include <QtCore/QDate>
#include <QtCore/QHash>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <functional>
#include <span>
#include <vector>

class TZuvDataBase;

// What the builder asks of the schema as it was before the first statement. A table that does
// not exist answers "absent" for its columns and indexes. The builder itself keeps what its own
// statements add: a table it creates has the columns of its definition for the later blocks (so
// that a text column widened by a later block is widened on a new base too), and a column it adds
// is never added twice.
class ISchemaComptaMySQL {
public:
    virtual ~ISchemaComptaMySQL() = default;
    virtual bool TableExiste(const QString& Table) = 0;
    virtual bool ChampExiste(const QString& Table, const QString& Champ) = 0;
    // Length of a text column (meaningful only when it exists).
    virtual int LongueurChamp(const QString& Table, const QString& Champ) = 0;
    virtual bool IndexExiste(const QString& Table, const QString& Index) = 0;
};

// One bank account of the dossier's Jet base (BANQUE), as block 296 copies it.
struct TBanqueJet {
    int BQE_CODE = 0;
    int TIER_CODE = 0;
    QString BQE_LIB, BQE_DOM, BQE_ETAB, BQE_GUICHET, BQE_CPT, BQE_REGL, BQE_NUM_VOIE, BQE_NAT_VOIE,
        BQE_HAMEAU, BQE_CPLT, BQE_POSTAL, BQE_BUREAU, BQE_IBAN, BQE_SWIFT, BQE_RUM;
    QDate BQE_DATE_RUM, BQE_DATE_FRST; // null: the stores' zero date (30/12/1899)
};

// Kinds of the declarative statements of the blocks.
enum class TGenreOrdreStructure {
    CreerTable,    // CREATE TABLE IF NOT EXISTS with Definition (columns and keys); Suite: table
                   // options other than MyISAM in latin1
    AjouterChamp,  // ALTER TABLE ADD Champ Definition when the column is absent, then Suite
    Longueur,      // ALTER TABLE MODIFY Champ VARCHAR(Definition) when it exists with another length
    Index,         // ALTER TABLE ADD INDEX (Champ) when no index of that name exists; with
                   // Definition (its columns), ADD INDEX Champ (Definition)
    SiChampExiste, // Suite when the column exists
    Toujours,      // Suite
    ParQuorel      // the web publication flag of PARAMETRE (depends on the client-access mode)
};

struct TOrdreStructure {
    int Bloc;
    const char* Table;
    TGenreOrdreStructure Genre;
    const char* Champ;
    const char* Definition;
    const char* Suite;
};

// The declarative statements of every block, in block and statement order.
std::span<const TOrdreStructure> OrdresStructureComptaMySQL();
// The block numbers, in order (no 303).
std::span<const int> BlocsStructureComptaMySQL();
constexpr int DerniereVersionComptaMySQL = 316;

// The statement builder: the statements of every block above the stored version, in order.
class TRequetesStructureComptaMySQL {
public:
    TRequetesStructureComptaMySQL(ISchemaComptaMySQL& Schema, bool ModeAccesClient);

    // Queues the blocks above Version, each followed by its version. The bank rows are asked for
    // only when block 296 is queued.
    void Construire(int Version, const std::function<std::vector<TBanqueJet>()>& Banques);

    void AjouterFonctionMySQL(const QString& Code, const QString& Libelle);
    void EcrireVersionMySQL(int Version);

    const QStringList& Requetes() const { return requetes_; }
    int VersionCourante() const { return version_; }

private:
    void AjouterOrdre(const TOrdreStructure& o);
    void CopierBanques(const std::vector<TBanqueJet>& banques);
    static QString Cle(const QString& table, const QString& champ);
    bool ChampExiste(const QString& table, const QString& champ);
    int LongueurChamp(const QString& table, const QString& champ);

    ISchemaComptaMySQL& schema_;
    bool modeAccesClient_;
    QStringList requetes_;
    // Columns this run adds ("TABLE.CHAMP"), with the length of a text column created with its
    // table (0 otherwise): later blocks see them as the server will have them.
    QHash<QString, int> champsAjoutes_;
    int version_ = 0;
};

// Date repair of the entries published on the web: one statement per Jet entry (its ECR_CODE and
// ECR_QUOREL), matched on the web side by ECR_CODE_MDB.
QString RequeteDateQuorel(int EcrCode, const QDate& Date);

// The catch-up, on the connected web base (its engine run without escaping of its own, as the
// accounting data module sets it): reads the stored version, queues and sends the blocks, then
// repairs the entries' web dates from DB_D_COMPTA while no web entry has one. Raises what the
// queries and the sending raise.
void MettreAJourStructureComptaMySQL(TZuvDataBase& DataBase);
