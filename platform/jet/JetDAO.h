// The DAO-like object face of a Jet-store base, for the upgrade steps and maintenance routines
// written against DAO's collections: table definitions with their fields and indexes, the base's
// relations, read-only record sets. Collections are snapshots read from the store and refreshed
// by Refresh...(); an Append or Delete goes to the store at once and updates the snapshot.
#pragma once
#include "platform/jet/JetTypes.h"

#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtCore/QVariant>
#include <memory>

class TJetStore;

// DAO's field type numbers (dbText = 10...).
namespace TypeDAO {
constexpr int Booleen = 1, Octet = 2, Entier = 3, EntierLong = 4, Monnaie = 5, ReelSimple = 6, Reel = 7,
              DateHeure = 8, Texte = 10, Binaire = 11, Memo = 12;
} // namespace TypeDAO
TTypeJet TypeJetDepuisDAO(int typeDAO); // Inconnu for a number outside the list

struct TChampDAO {
    QString Name;
    TTypeJet Type = TTypeJet::Texte;
    int Size = 0;
    bool AllowZeroLength = true;
    bool Required = false;
    QString DefaultValue; // a number or a quoted text; empty: none
    QString ForeignName;  // fields of a relation: the field of the foreign table
};

struct TIndexDAO {
    QString Name;
    bool Primary = false;
    bool Unique = false;
    QList<TChampDAO> Fields; // in key order
    TChampDAO CreateField(const QString& nom) const;
};

struct TRelationDAO {
    QString Name, Table, ForeignTable;
    int Attributes = 0;
    QList<TChampDAO> Fields; // Name: field of Table; ForeignName: field of ForeignTable
    TChampDAO CreateField(const QString& nom) const;
};

// One table of the base. Table definitions and record sets follow their base: once it is closed,
// what would reach the store is an error.
class TTableDefDAO {
public:
    TTableDefDAO(std::weak_ptr<TJetStore> store, const QString& nom); // reads its fields and indexes
    QString Name() const { return nom_; }

    const QList<TChampDAO>& Fields() const { return champs_; }
    TChampDAO CreateField(const QString& nom, int typeDAO, int taille) const;
    void AppendField(const TChampDAO& champ);
    // DAO's "Fields(i).Name = nouveau": renames the field in the store.
    void RenameField(int index, const QString& nouveau);
    void RefreshFields();

    const QList<TIndexDAO>& Indexes() const { return index_; }
    TIndexDAO CreateIndex(const QString& nom) const;
    void AppendIndex(const TIndexDAO& index);
    void DeleteIndex(const QString& nom);
    void RefreshIndexes();

private:
    TJetStore& store() const;
    std::weak_ptr<TJetStore> store_;
    QString nom_;
    QList<TChampDAO> champs_;
    QList<TIndexDAO> index_;
};

// Rows of a query, read whole at opening; the record set does not write.
class TRecordsetDAO {
public:
    TRecordsetDAO(std::weak_ptr<TJetStore> store, const QString& sql);
    void MoveFirst() { position_ = 0; }
    void MoveNext();
    bool Eof() const { return position_ >= lignes_.size(); }
    int RecordCount() const { return int(lignes_.size()); }
    int FieldCount() const { return int(noms_.size()); }
    QString FieldName(int index) const { return noms_.value(index); }
    // Values of the current row (an error at the end of the rows or for an unknown field).
    QVariant Fields(int index) const;
    QVariant Fields(const QString& nom) const;
    // Moves to the first row that meets a Jet condition on the record set's fields
    // ("CAT_LIB = \"x\" AND PR_CODE = \"y\""); NoMatch tells whether none did (the position then
    // stays where it was).
    void FindFirst(const QString& critere);
    bool NoMatch() const { return pasTrouve_; }
    void Close();

private:
    std::weak_ptr<TJetStore> store_;
    QString sql_;
    QStringList noms_;
    QList<QVariantList> lignes_;
    qsizetype position_ = 0;
    bool pasTrouve_ = false;
};

// The base.
class TDatabaseDAO {
public:
    // Opens the file with its password (a protected base refuses a wrong one).
    TDatabaseDAO(const QString& chemin, const QString& motDePasse);
    ~TDatabaseDAO();
    TDatabaseDAO(const TDatabaseDAO&) = delete;
    TDatabaseDAO& operator=(const TDatabaseDAO&) = delete;

    QString Name() const { return chemin_; }
    void Close();
    bool Ouverte() const;
    // The store under the face (an error once closed).
    TJetStore& Store() const;

    void Execute(const QString& sql);
    TRecordsetDAO OpenRecordset(const QString& sql);

    // Names of the tables, in the store's order (system tables not listed).
    QStringList TableDefs() const;
    TTableDefDAO TableDef(const QString& nom) const; // an error when the table does not exist

    const QList<TRelationDAO>& Relations() const { return relations_; }
    TRelationDAO CreateRelation(const QString& nom, const QString& table, const QString& tableEtrangere,
                                int attributs) const;
    void AppendRelation(const TRelationDAO& relation);
    void DeleteRelation(const QString& nom);
    void RefreshRelations();

private:
    QString chemin_;
    std::shared_ptr<TJetStore> store_;
    QList<TRelationDAO> relations_;
};
