/*
 * Puts the TBaseDAO interface on top of a single TDatabaseDAO built from a path and a password.
 * Statements and structure changes go to the Jet store beneath that object, while DAO() hands out
 * the object itself for work on its collections, so both routes act on the same open base. Callers
 * reach the class through OuvrirBaseDAO and own what it returns.
 */
#include "environment/miseajour/U_BaseDAO.h"

#include "data/sql/U_AdaptationSQL.h"
#include "platform/jet/JetDAO.h"
#include "platform/jet/JetStore.h"

namespace {

class TBaseDAOJet : public TBaseDAO {
public:
    TBaseDAOJet(const QString& chemin, const QString& mdp) : dao_(chemin, mdp) {}

    void Executer(const QString& sql) override {
        QString adapte = sql;
        // In SQL a comparison with NULL is not true for any row, so "WHERE (X = NULL)" would
        // select nothing; it reaches the store as "WHERE (X IS NULL)".
        AdapterComparaisonNull(adapte);
        store().executer(adapte);
    }
    void ExecuterEnTransaction(const QStringList& sqls) override {
        // The statements run as written, without the null rewrite of Executer. valider is reached
        // only when every one of them went through, since an exception leaves the loop before it.
        TJetTransaction t(store());
        for (const QString& sql : sqls)
            store().executer(sql);
        t.valider();
    }
    bool TableExiste(const QString& table) override {
        return store().tables().contains(table.trimmed(), Qt::CaseInsensitive);
    }
    int LireVersion() override {
        if (!TableExiste(QStringLiteral("VERSION")))
            return -1;
        const TJetResultat r = store().requete(QStringLiteral("SELECT MAX(VER_NUM) AS V FROM VERSION"));
        // MAX over an empty table still gives one row, holding null. Without the null test toInt
        // would read it as version 0 instead of -1.
        if (r.lignes.isEmpty() || r.lignes.first().isEmpty() || r.lignes.first().first().isNull())
            return -1;
        return r.lignes.first().first().toInt();
    }
    void RenommerChamp(const QString& table, const QString& ancien, const QString& nouveau) override {
        store().renommerChamp(table, ancien, nouveau);
    }
    void RenommerTable(const QString& table, const QString& nouveauNom) override {
        store().renommerTable(table, nouveauNom);
    }
    void ModifierChamp(const QString& table, const QString& champ, const QString& defaut, bool requis,
                       bool videAutorise) override {
        store().modifierProprietesChamp(table, champ, defaut, requis, videAutorise);
    }
    void CreerRelationCascade(const QString& nom, const QString& table, const QString& tableEtrangere,
                              const QList<TChampRelation>& paires) override {
        TRelationJet r;
        r.nom = nom;
        r.table = table;
        r.tableEtrangere = tableEtrangere;
        // The two lists run in parallel: the field at position i of one is tied to the field at
        // position i of the other.
        for (const TChampRelation& p : paires) {
            r.champs << p.Champ;
            r.champsEtrangers << p.ChampEtranger;
        }
        r.attributs = TRelationJet::MiseAJourEnCascade | TRelationJet::SuppressionEnCascade; // 4352
        store().creerRelation(r);
    }
    TDatabaseDAO& DAO() override { return dao_; }

private:
    TJetStore& store() { return dao_.Store(); }
    TDatabaseDAO dao_;
};

} // namespace

std::unique_ptr<TBaseDAO> OuvrirBaseDAO(const QString& cheminBase, const QString& motDePasse) {
    return std::make_unique<TBaseDAOJet>(cheminBase, motDePasse);
}
