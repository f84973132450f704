// Referential integrity enforced by the data layer itself, by cascading: deleting a row deletes
// the rows that reference it, level after level; changing a key changes the referencing columns
// of the tables directly below. Nothing is refused on account of existing references.
//
// A database holds at most one definition (`TIntegritesBase`, one subclass per database family),
// made of one node per table and per link (`TTableIntegrite`). Node names are the upper-case
// table name, or the table name + "__" + a number (2, 3...) for a further link of the same table.
// Cascades run as SQL statements on the logical database, values written as typed Jet literals.
#pragma once
#include "platform/dataset/TMemDataSet.h"
#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <map>
#include <memory>
#include <vector>

class TZuvDataBase;

class TTableIntegrite {
public:
    // Children are links from tables that reference this table's key (not owned).
    TTableIntegrite(const QString& nomBaseDeDonnees, const QString& nomTable, const QString& index,
                    const QString& champRenommeDetail, std::vector<TFieldType> typeChamps,
                    const QList<TTableIntegrite*>& tablesReliees);
    TTableIntegrite(const TTableIntegrite&) = delete;
    TTableIntegrite& operator=(const TTableIntegrite&) = delete;

    const QString& NomBase() const { return nomBase_; }
    const QString& NomTable() const { return nomTable_; }
    const QString& IndexTable() const { return indexTable_; }
    const QString& ChampRenommeDetail() const { return champRenommeDetail_; }
    const std::vector<TFieldType>& TypeChamps() const { return typeChamps_; }
    const QList<TTableIntegrite*>& ListeTablesReliees() const { return tablesReliees_; }

    // Deletes the rows of this node's table matching the key tuples ("£¤"-joined texts), with
    // their dependants first. Without parent the tuples are this table's key; with one they are
    // the parent's key, matched on the referencing fields.
    void Supprimer(const QStringList& valeursASupp, const TTableIntegrite* parent);
    // Changes a key tuple in this node's table and, at the top level, in the tables directly
    // referencing it. At the top level the row itself moves: its own key fields are changed,
    // whatever field this node references a parent's key by.
    void Modifier(const QString& valeurOrigine, const QString& nouvelleValeur, const TTableIntegrite* parent);
    // Changes a key tuple of this node's table in the tables directly referencing it.
    void ModifierReliees(const QString& valeurOrigine, const QString& nouvelleValeur);

    // Match clause for key tuples: "(A=lit AND B=lit) OR (...)".
    QString ClauseCorrespondance(const QStringList& tuples, const TTableIntegrite* parent) const;

    // Tuples fetched and cascaded per statement of an intermediate level.
    static constexpr int TailleLot = 200;

    // The fields that match a key tuple: with a parent, the fields of this table that reference
    // the parent's key; without, this table's own key.
    QStringList ChampsReference(const TTableIntegrite* parent) const;

private:
    const std::vector<TFieldType>& typesReference(const TTableIntegrite* parent) const;
    TZuvDataBase& base() const;

    QString nomBase_, nomTable_, indexTable_, champRenommeDetail_;
    std::vector<TFieldType> typeChamps_;
    QList<TTableIntegrite*> tablesReliees_;
};

class TIntegritesBase {
public:
    // The database must be connected ("La base de données n'est pas connectée !").
    explicit TIntegritesBase(TZuvDataBase& base);
    virtual ~TIntegritesBase();
    TIntegritesBase(const TIntegritesBase&) = delete;
    TIntegritesBase& operator=(const TIntegritesBase&) = delete;

    // Creates a definition and makes it the database's `RelationsIntegrites` (replacing any
    // previous one; the database owns it and frees it when it closes).
    template <class T = TIntegritesBase, class... Args>
    static T& Installer(TZuvDataBase& base, Args&&... args) {
        auto d = std::make_shared<T>(base, std::forward<Args>(args)...);
        T& r = *d;
        Enregistrer(base, std::move(d));
        return r;
    }

    TZuvDataBase& DataBase() const { return base_; }
    // Adds the node `nom` (table name, or table name + "__" + number), children first: key and
    // key types come from the structure.
    TTableIntegrite* AjouterRelation(const QString& nom, const QList<TTableIntegrite*>& tablesReliees,
                                     const QString& champRenommeDetail = QString());
    // The node of a name (any case); nullptr when none.
    TTableIntegrite* Noeud(const QString& nom) const;
    // Node names in order.
    QStringList NomsNoeuds() const;
    // The fields of a table (any case) that reference another table's key, as its links to a
    // parent name them; upper case.
    QStringList ChampsLies(const QString& table) const;

private:
    static void Enregistrer(TZuvDataBase& base, std::shared_ptr<TIntegritesBase> d);
    TZuvDataBase& base_;
    std::map<QString, std::unique_ptr<TTableIntegrite>> noeuds_; // upper-case name -> node
};
