/*
 * Builds the SQL of the cascades from key tuples. TIntegritesBase reads each table's key and key
 * types from the connected base when a relation is added, and owns the nodes, which point to one
 * another without owning. Supprimer goes down the links depth first: a linked table that has links
 * of its own reads the keys of its matching rows to feed the next level. Modifier stops one level
 * down. No transaction is opened here; a caller that needs the statements to stand or fall
 * together opens it.
 */
#include "data/U_Relations.h"
#include "data/U_UtilsDiversRequetes.h"
#include "data/U_ZuvDAL.h"
#include "data/U_ZuvDataBase.h"
#include "data/U_ZuvDataSet.h"
#include "foundation/texte/U_UtilsDiversTexte.h"
#include <QtCore/QRegularExpression>

namespace {

// The literal of a key value. Numbers are checked here: the literal of a number is its text, so
// a text that is not a number must never reach the statement.
QString litteralCle(TFieldType type, const QString& valeur) {
    switch (type) {
    case ftSmallint:
    case ftInteger:
    case ftWord:
    case ftAutoInc:
    case ftLargeint: {
        static const QRegularExpression entier(QStringLiteral("^[-+]?[0-9]+$"));
        // A blank value is let through to ValeurSQL. " -12 " becomes "-12", while "12.5" or "1 2"
        // is refused.
        const QString v = valeur.trimmed();
        if (!v.isEmpty() && !entier.match(v).hasMatch())
            throw TZuvDALException(QStringLiteral("Valeur de clé incorrecte : \"%1\"").arg(valeur));
        return ValeurSQL(type, v);
    }
    case ftFloat:
    case ftCurrency: {
        // The number only serves the check; the literal is made from the original text.
        double d = 0;
        if (!valeur.trimmed().isEmpty() && !EssayerTexteEnFlottant(valeur.trimmed(), d))
            throw TZuvDALException(QStringLiteral("Valeur de clé incorrecte : \"%1\"").arg(valeur));
        return ValeurSQL(type, valeur);
    }
    default:
        return ValeurSQL(type, valeur);
    }
}

QString paire(const QString& champ, TFieldType type, const QString& valeur) {
    return champ + u'=' + litteralCle(type, valeur);
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Nodes

TTableIntegrite::TTableIntegrite(const QString& nomBaseDeDonnees, const QString& nomTable,
                                 const QString& index, const QString& champRenommeDetail,
                                 std::vector<TFieldType> typeChamps,
                                 const QList<TTableIntegrite*>& tablesReliees)
    : nomBase_(nomBaseDeDonnees), nomTable_(nomTable), indexTable_(index),
      champRenommeDetail_(champRenommeDetail), typeChamps_(std::move(typeChamps)),
      tablesReliees_(tablesReliees) {
    // Null links are dropped once here, so the cascades follow the list without testing each
    // pointer.
    tablesReliees_.removeAll(nullptr);
}

// The base is looked up by its name at each call rather than held, so a node notices when it is
// gone or has no engine.
TZuvDataBase& TTableIntegrite::base() const {
    TZuvDataBase* b = TrouverDataBase(nomBase_);
    if (!b)
        throw TZuvDALException(QStringLiteral("Base de données \"%1\" inconnue !").arg(nomBase_));
    if (!b->Moteur())
        throw TZuvDALException(
            QStringLiteral("Aucun moteur est relié à la base de données \"%1\" !").arg(nomBase_));
    return *b;
}

// Without a renamed field, this table is taken to use the parent's own key field names. For a
// parent keyed on CODE, a renamed field CODE_P gives CODE_P and an empty one gives CODE.
QStringList TTableIntegrite::ChampsReference(const TTableIntegrite* parent) const {
    if (parent)
        return SeparerListeChamps(champRenommeDetail_.isEmpty() ? parent->indexTable_ : champRenommeDetail_);
    return SeparerListeChamps(indexTable_);
}

// Tuples hold the parent's key values, so the parent's types decide how they are written. They
// pair by position with ChampsReference.
const std::vector<TFieldType>& TTableIntegrite::typesReference(const TTableIntegrite* parent) const {
    return parent ? parent->typeChamps_ : typeChamps_;
}

// Each tuple gives one group, field i taking value i and type i; values beyond the fields are
// ignored. For integer fields A and B, the tuples (1, 2) and (3, 4) give "(A=1 AND B=2) OR (A=3
// AND B=4)". An empty list gives an empty clause, which is why Supprimer returns before asking for
// one.
QString TTableIntegrite::ClauseCorrespondance(const QStringList& tuples,
                                              const TTableIntegrite* parent) const {
    const QStringList champs = ChampsReference(parent);
    const std::vector<TFieldType>& types = typesReference(parent);
    QStringList groupes;
    for (const QString& tuple : tuples) {
        const QStringList valeurs = tuple.split(kSeparateurValeurs);
        // A tuple that does not fill the key would match too much: refused rather than widened.
        if (valeurs.size() < champs.size() || types.size() < size_t(champs.size()))
            throw TZuvDALException(
                QStringLiteral("Clé incomplète pour la table \"%1\" : \"%2\"")
                    .arg(nomTable_, QString(tuple).replace(kSeparateurValeurs, QStringLiteral(";"))));
        QStringList termes;
        for (int i = 0; i < champs.size(); ++i)
            termes << paire(champs[i], types[size_t(i)], valeurs[i]);
        groupes << u'(' + termes.join(QStringLiteral(" AND ")) + u')';
    }
    return groupes.join(QStringLiteral(" OR "));
}

void TTableIntegrite::Supprimer(const QStringList& valeursASupp, const TTableIntegrite* parent) {
    if (valeursASupp.isEmpty())
        return;
    // Built before any statement runs, so an incomplete tuple at this level raises while its rows
    // and their dependants are still there.
    const QString clause = ClauseCorrespondance(valeursASupp, parent);
    base(); // a clear error when the database is gone
    // At the top level the tuples are already this table's key, so they go to the children without
    // a query.
    if (!parent) {
        for (TTableIntegrite* enfant : tablesReliees_)
            enfant->Supprimer(valeursASupp, this);
    } else if (!tablesReliees_.isEmpty()) {
        // Here the tuples are the parent's key, which the children of this table do not know: the
        // keys of the matching rows must be read before those rows are deleted. A table without
        // links skips this.
        const QStringList cles = SeparerListeChamps(indexTable_);
        const std::unique_ptr<TZuvQuery> requete = CreerObjetRequete(
            nomBase_, QStringLiteral("SELECT %1 FROM %2 WHERE %3").arg(cles.join(u','), nomTable_, clause));
        TZuvQuery& lignes = *requete;
        const std::vector<TField*> champs = lignes.ChampsListe(cles.join(u';'));
        QStringList lot;
        // Every child gets the same lot before it is cleared, which bounds each child's clause to
        // TailleLot groups.
        auto envoyer = [&] {
            for (TTableIntegrite* enfant : tablesReliees_)
                enfant->Supprimer(lot, this);
            lot.clear();
        };
        for (lignes.First(); !lignes.Eof(); lignes.Next()) {
            QStringList valeurs;
            for (TField* f : champs)
                valeurs << f->AsString();
            lot << valeurs.join(kSeparateurValeurs);
            if (lot.size() == TailleLot)
                envoyer();
        }
        // Sends the remainder: 450 rows go as 200, 200 and 50. After exactly 400 the lot is empty
        // and the children return at once.
        envoyer();
    }
    ExecuterSQL(nomBase_, QStringLiteral("DELETE * FROM %1 WHERE %2").arg(nomTable_, clause));
}

void TTableIntegrite::Modifier(const QString& valeurOrigine, const QString& nouvelleValeur,
                               const TTableIntegrite* parent) {
    if (valeurOrigine == nouvelleValeur)
        return;
    // Equal counts guarantee that the new tuple has a value wherever the old one does; the size
    // check further down looks at the old tuple only.
    if (valeurOrigine.count(kSeparateurValeurs) != nouvelleValeur.count(kSeparateurValeurs))
        throw Exception(QStringLiteral("Modification impossible : le nombre de données diffèrent"));
    // The field a node references its parent by names the parent's key in this table: the row's
    // own change moves it by its own key.
    const QStringList champs = ChampsReference(parent);
    const std::vector<TFieldType>& types = typesReference(parent);
    const QStringList anciennes = valeurOrigine.split(kSeparateurValeurs);
    const QStringList nouvelles = nouvelleValeur.split(kSeparateurValeurs);
    if (anciennes.size() < champs.size() || types.size() < size_t(champs.size()))
        throw TZuvDALException(
            QStringLiteral("Clé incomplète pour la table \"%1\" : \"%2\"")
                .arg(nomTable_, QString(valeurOrigine).replace(kSeparateurValeurs, QStringLiteral(";"))));
    // Both lists cover the same fields. Changing (1, 5) to (2, 5) on integer fields A and B gives
    // "SET A=2, B=5 WHERE (A=1 AND B=5)".
    QStringList set, where;
    for (int i = 0; i < champs.size(); ++i) {
        set << paire(champs[i], types[size_t(i)], nouvelles[i]);
        where << paire(champs[i], types[size_t(i)], anciennes[i]);
    }
    base(); // a clear error when the database is gone
    ExecuterSQL(nomBase_, QStringLiteral("UPDATE %1 SET %2 WHERE %3")
                              .arg(nomTable_, set.join(QStringLiteral(", ")),
                                   u'(' + where.join(QStringLiteral(" AND ")) + u')'));
    // A child is called with a parent and so stops here, even when the field just changed belongs
    // to its own key.
    if (!parent)
        ModifierReliees(valeurOrigine, nouvelleValeur);
}

// Can be called on its own when the row's key has already been changed and only the referencing
// tables have to follow.
void TTableIntegrite::ModifierReliees(const QString& valeurOrigine, const QString& nouvelleValeur) {
    if (valeurOrigine == nouvelleValeur)
        return;
    for (TTableIntegrite* enfant : tablesReliees_)
        enfant->Modifier(valeurOrigine, nouvelleValeur, this);
}

// ---------------------------------------------------------------------------------------------
// Definition of a database

TIntegritesBase::TIntegritesBase(TZuvDataBase& base) : base_(base) {
    // The connection is needed because AjouterRelation reads keys and field types from the base.
    // The base is held by reference and must outlive the definition.
    if (!base.Connected())
        throw TZuvDALException(QStringLiteral("La base de données n'est pas connectée !"));
}

TIntegritesBase::~TIntegritesBase() = default;

void TIntegritesBase::Enregistrer(TZuvDataBase& base, std::shared_ptr<TIntegritesBase> d) {
    // Kept out of the Installer template because the header only forward-declares TZuvDataBase.
    base.SetRelationsIntegrites(std::move(d));
}

TTableIntegrite* TIntegritesBase::AjouterRelation(const QString& nom,
                                                  const QList<TTableIntegrite*>& tablesReliees,
                                                  const QString& champRenommeDetail) {
    // Nodes are shared by their parents: one already defined is never replaced.
    if (noeuds_.count(nom.toUpper()))
        throw TZuvDALException(QStringLiteral("Relation \"%1\" déjà définie !").arg(nom));
    // The suffix only makes the node's name unique: "T__2" is a second node on table T, stored
    // under its full name.
    const QString table = nom.section(QStringLiteral("__"), 0, 0);
    const QString cle = base_.ObtenirChampsClePrimaire(table);
    std::vector<TFieldType> types;
    // The types are gathered in the order of the key's fields, which the pairing by position in
    // the clauses relies on.
    for (const QString& c : SeparerListeChamps(cle))
        types.push_back(base_.ObtenirTypeChamp(table, c));
    auto noeud = std::make_unique<TTableIntegrite>(base_.DatabaseName(), table, cle, champRenommeDetail,
                                                   std::move(types), tablesReliees);
    // The pointer is taken before ownership moves to the map. It stays good as long as this
    // definition lives, so other nodes may hold it.
    TTableIntegrite* r = noeud.get();
    noeuds_[nom.toUpper()] = std::move(noeud);
    return r;
}

TTableIntegrite* TIntegritesBase::Noeud(const QString& nom) const {
    auto it = noeuds_.find(nom.toUpper());
    return it == noeuds_.end() ? nullptr : it->second.get();
}

QStringList TIntegritesBase::NomsNoeuds() const {
    QStringList r;
    for (const auto& [nom, n] : noeuds_)
        r << nom;
    return r;
}

QStringList TIntegritesBase::ChampsLies(const QString& table) const {
    QStringList r;
    // Nodes do not know their parents, and the fields of a link depend on the parent, so the
    // search goes through each node's children. Fields shared by several links are listed once.
    for (const auto& [nom, parent] : noeuds_)
        for (const TTableIntegrite* enfant : parent->ListeTablesReliees()) {
            if (enfant->NomTable().compare(table, Qt::CaseInsensitive) != 0)
                continue;
            for (const QString& c : enfant->ChampsReference(parent.get()))
                if (!r.contains(c.toUpper()))
                    r << c.toUpper();
        }
    return r;
}

// Replacing a definition drops this base's hold on the previous one; node pointers taken from it
// die with its last holder.
void TZuvDataBase::SetRelationsIntegrites(std::shared_ptr<TIntegritesBase> definition) {
    relationsIntegrites_ = std::move(definition);
}
