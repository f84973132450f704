// The table dataset of the data layer: a memory dataset bound to one table of a logical
// database, read through the database's engine in one of three load modes, and written back to
// it on post and delete (with the integrity cascades of the database and its table cache).
#pragma once
#include "data/U_ZuvBatchMove.h"
#include "data/U_ZuvDataSet.h"
#include <QtCore/QHash>
#include <QtCore/QStringList>
#include <functional>
#include <memory>
#include <vector>

class TDataSetReference;

// mcComplet: whole table read at open; mcPartiel: key and index fields read at open, the other
// fields fetched by batches on first access; mcRecherche: nothing read at open, rows fetched one
// key at a time by FindKey.
enum TZuvModeChargement { mcComplet, mcPartiel, mcRecherche };

// What the table expects of its engine besides the generated statements: `Ajouter` writes the
// generated counter value into the dataset's auto-increment field (`ChampAutoInc`), and the
// reference dataset answers the rows of `RecupererEnregistrements`.
class TZuvTable : public TZuvDataSet {
    Q_OBJECT
public:
    explicit TZuvTable(QObject* owner = nullptr);
    ~TZuvTable() override;

    QString NomTable(bool autoriserPlusieursTables) const override;
    bool EstTable() const override { return true; }
    bool AutoTailleChamp() const override { return autoTailleChamp_; }
    void SetAutoTailleChamp(bool v) { autoTailleChamp_ = v; }

    QString TableName() const { return tableName_; }
    void SetTableName(const QString& nom);
    TZuvModeChargement ModeChargement() const { return mode_; }
    void SetModeChargement(TZuvModeChargement mode);
    bool SauvEnCache() const { return sauvEnCache_; }
    void SetSauvEnCache(bool v);
    QStringList ChampsPersistants;
    bool TableChargee() const { return tableChargee_; }
    bool VerifierTailleChamp = true;
    bool DesactiverChargementDetail = false;
    bool AutoriserModif = false;

    void SetIndexName(const QString& nom) override;
    void SetMasterSource(TMemDataSet* master) override;
    void SetMasterFields(const QString& champs) override;
    void SetDetailFields(const QString& champs);
    void SetFiltered(bool f) override;

    // Opens with every read deferred to the first access.
    void FastOpen();
    // Edits without reading the stored row again.
    void EditAsync();
    // Copies the rows of a dataset into this table (TZuvBatchMove with this table as destination).
    void BatchMove(TZuvDataSet& ZuvDataSetSource, TZuvBatchMode ZuvMode);
    void CreateTable();
    void EmptyTable();
    void CheckLoadFromDataSet() override;
    void InitialiserAjoutEnMasse() {}
    void FinaliserAjoutEnMasse() {}

    using TMemDataSet::FindKey;
    bool FindKey(std::span<const QVariant> valeurs) override;
    // When the search fails and forcerRafraichissement is set, reads the table again and retries.
    bool FindKey(const QVariantList& valeurs, bool forcerRafraichissement);
    // Nearest record on the current index among the rows in memory.
    bool FindNearest(const QVariantList& valeurs);
    bool Locate(const QString& champs, const QVariant& valeurs, TLocateOptions options = 0) override;
    QVariant Lookup(const QString& champs, const QVariant& valeurs, const QString& resultat) override;
    void First() override;
    void Last() override;
    void Next() override;
    void Prior() override;
    int RecordCount() override;

    // Tables of anchored database windows (DB_TEMP): opened or forgotten together.
    static void OuvrirTablesAncrees();
    static void ViderTableTMPSurFenetreAncree();
    static void AncrerTable(TZuvTable* table);
    // Whether an owner is an anchored database window (registered by the windows' unit; without
    // it no table anchors itself). A DB_TEMP table owned by one joins the anchored list at open.
    static inline std::function<bool(QObject* proprietaire)> EstFenetreAncree;
    static const QList<TZuvTable*>& TablesAncrees();

protected:
    void DoBeforeOpen() override;
    void DoAfterOpen() override;
    void DoAfterClose() override;
    void DoBeforeInsert() override;
    void DoBeforeEdit() override;
    void DoAfterEdit() override;
    void DoOnNewRecord() override;
    void DoBeforePost() override;
    void DoAfterPost() override;
    void DoBeforeDelete() override;
    void MasterChanged() override;
    void ChargerEnregistrement(TBookmark b, bool versArriere) override;

private:
    QString nomTrace() const;
    TZuvDataBase& baseConnectee();
    void ChargerTable();
    void ChargerDepuisCache(TMemDataSet& cache);
    void ChargementDiffere();
    void RemplirCache();
    void VerifierModeRecherche() const;
    // Searches without a chosen index use the primary key's.
    void IndexParDefaut();
    void LireDetail();
    void ConstruireMappage();
    QString TexteCle(const QStringList& valeurs) const;
    QString TexteCleEnregistrement(TBookmark b);
    void CopierLigneReference(TBookmark b);
    QStringList ChampsReference() const;
    void NoterMemos();
    // Key texts are never cut: see the definition.
    void ProtegerCles(TZuvDataBase& base);

    QString tableName_;
    // The base's widths of the table's text columns, read once for the table named here.
    QString tableLargeurs_;
    QHash<QString, int> largeursBase_;
    TZuvModeChargement mode_ = mcPartiel;
    bool autoTailleChamp_ = true;
    bool sauvEnCache_ = true;
    bool tableChargee_ = false;

    // The current index's fields as last split, and the list they were split from.
    QString sourceChampsIndex_;
    QStringList champsIndex_;

    std::vector<int> mappage_;        // field -> column of the reference dataset, or -1
    std::vector<bool> champsCharges_; // field read at open
    QStringList listeChampsCharges_;
    bool mappageActif_ = false;
    bool fastOpenEnCours_ = false;
    bool ajouterDansCache_ = false;
    bool remplissageCache_ = false;
    bool enFindKeyMcRecherche_ = false;
    bool enFindKey_ = false;
    bool miseAJourIndex_ = false;
    bool recupDerniereVersionEnreg_ = true;
    bool existeChampsNonCharge_ = false;
    bool lectureSeule_ = false;
    bool chargementDetailSuspendu_ = false;
    int positionLot_ = 0; // place where the last batch of on-demand fields ended
    bool enLot_ = false;  // a batch is being collected: records read for their key stay unloaded
    TDataSetState statePrecedent_ = dsInactive;
    std::unique_ptr<TDataSetReference> dataSetReference_;
};
