// The DAO face of a Jet base being upgraded (statements, structure changes and the DAO
// collections), used by the upgrade engine and by the steps that work on a Jet base.
#pragma once
#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <memory>

class TDatabaseDAO;

// The DAO face of a Jet base being upgraded: statements and structure changes.
class TBaseDAO {
public:
    struct TChampRelation {
        QString Champ, ChampEtranger;
    };
    virtual ~TBaseDAO() = default;
    // Null comparisons of the WHERE part become null tests first ("= NULL" gives "IS NULL").
    virtual void Executer(const QString& sql) = 0;
    // Runs the statements in one transaction (all or none).
    virtual void ExecuterEnTransaction(const QStringList& sqls) = 0;
    virtual bool TableExiste(const QString& table) = 0;
    // Highest VER_NUM of the VERSION table; -1 when it cannot be read.
    virtual int LireVersion() = 0;
    virtual void RenommerChamp(const QString& table, const QString& champ, const QString& nouveauNom) = 0;
    virtual void RenommerTable(const QString& table, const QString& nouveauNom) = 0;
    // defaut: a number, a text between double quotes, or empty for none.
    virtual void ModifierChamp(const QString& table, const QString& champ, const QString& defaut, bool requis,
                               bool videAutorise) = 0;
    // Relation with cascading updates and deletes.
    virtual void CreerRelationCascade(const QString& nom, const QString& table, const QString& tableEtrangere,
                                      const QList<TChampRelation>& champs) = 0;
    // DAO's collections of the base (table definitions, relations, record sets) and its Close.
    virtual TDatabaseDAO& DAO() = 0;
};

// The DAO face of a Jet-store base (opened on the file, with its password).
std::unique_ptr<TBaseDAO> OuvrirBaseDAO(const QString& cheminBase, const QString& motDePasse);
