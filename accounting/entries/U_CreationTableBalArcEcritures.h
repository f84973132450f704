// The balance engine of the journal entries: for each date period, the debit and credit of every
// account of the dossier, read from the best source of that period (the stored balance, the
// current entries, the history of earlier exercises, the monthly archives or a simulated opening
// of the next exercise), grouped by account, optionally folded into collective accounts, with
// detail and per-side lines, converted between francs and euros, into the memory table.
// EnregistrerComptabilite() registers it as the management layer's engine.
#pragma once
#include "environment/donnees/U_CreationTableBalArc.h"

#include <QtCore/QStringList>
#include <vector>

class TZuvQuery;

using TPeriodesDyn = std::vector<TPeriode>;

class TCreationTableBalArcEcritures : public TCreationTableBalArc {
public:
    TCreationTableBalArcEcritures();
    ~TCreationTableBalArcEcritures() override;

    // Periods: writing them counts MaxPeriodes (leading periods with a start date); the dynamic
    // form also sizes the memory table for its length.
    void SetPeriodes(const TPeriodes& Valeur);
    void SetPeriodesDyn(const TPeriodesDyn& Valeur);
    const TPeriodesDyn& PeriodesDyn() const { return periodesDyn_; }
    int MaxPeriodes() const { return maxPeriodes_; }
    // Ranges: writing them marks them as given; with an analytic filter they are then clamped to
    // the analytic classes of the dossier.
    void SetFourchettes(const TFourchettes& Valeur);
    // Analytic section filter: up to three ";"-separated values for levels 1 to 3.
    const QString& NiveauAnalytique() const { return niveauAnalytique_; }
    void SetNiveauAnalytique(const QString& Valeur);
    bool Analytique() const { return !niveauAnalytique_.isEmpty(); }

    // Reads the budget instead of the entries (class 7 accounts on the credit side).
    bool Budgetaire = false;
    bool Cumul4041DC = false;
    bool DetailCollectifsG = false;
    bool DetailCollectifsCF = false;
    QString Regroupement;
    bool Equilibrer = false;
    QString CptEcartDeb, CptEcartCre;
    bool CreerCptBenefice = true;
    bool ExclureJnxODS = false;
    bool UtiliserRadicalAssimile = false;
    // When not empty, only these accounts are kept.
    QStringList ListeComptes;
    bool GestionSansAttente = false;
    // Temporary table of "DB_TEMP" to write the result into (a "TMP_" name); empty = memory only.
    QString NomTable;
    bool PrimaryKeyAvecRegroupEC = false;
    // Translation of the generated labels.
    QString Contexte;
    int Langue = 0;

    // A key passes when it begins with "0", or lies within one of the three ranges (and is in
    // ListeComptes when that list is not empty).
    bool CompteDansFourchettes(const QString& Compte) const;

    void Executer() override;
    // The run itself, without the wait window.
    void CalculerBalance();

private:
    enum class TSource {
        EntreesSansSimu,
        EntreesAvecSimu,
        Historique,
        ArchiveCumul,
        ArchiveMois,
        ANouveauSimule,
        Analytique,
        ArchiveAnalytique,
        Budget
    };
    // A period's class in the exercises and the source chosen for it.
    struct TChoixPeriode {
        int classe;
        TSource source;
    };
    // Periods read together from the lines in one statement, at most (one bit each).
    static constexpr size_t kPeriodesParLecture = 30;
    void calerFourchettesAnalytiques();
    bool accepterArchive(const TPeriode& Periode, const QString& Table, const QString& Question) const;
    void calculerPeriode(int Periode, const TChoixPeriode& Choix);
    TSource choisirSource(int Periode, int Classe) const;
    // The stored balance stands for the exercise's own lines.
    bool balanceStockeeUtilisable(int Classe) const;
    // The period is summed from the current lines, as they stand.
    bool lueSurLesLignes(const TChoixPeriode& Choix) const;
    void remplirDepuisLesLignes(const std::vector<int>& Periodes_, const std::vector<TChoixPeriode>& Choix);
    QString filtreRegroupement() const;
    QString filtreJournaux() const;
    // Rows of the query, added to the period; false when it had none.
    bool remplirTableMemoire(const QString& Sql, int Periode);
    // One row of a source: the account's amounts, folded and detailed as the options ask.
    void ajouterLigne(const QString& Compte, const QString& Collectif, const QString& Assimile, Monnaie Debit,
                      Monnaie Credit, int Periode);
    void ajouterMontants(const QString& Cle, const QString& Assimile, Monnaie Debit, Monnaie Credit,
                         int Periode);
    void ajouterResultat(int Periode);
    void equilibrerBalance(int Periode);
    void creerTable();
    bool monnaieAConvertir(int Periode) const;

    TPeriodesDyn periodesDyn_;
    int maxPeriodes_ = 0;
    bool fourchettesRenseignees_ = false;
    QString niveauAnalytique_;
};

// The SQL condition of an analytic section filter on the columns Prefixe + "ANA_N1".."ANA_N3": an
// item per level, cut at ";" (blanks removed, an empty item skipped but counted).
QString ConditionNiveauAnalytique(const QString& Niveau, const QString& Prefixe);

// A new engine of the entries, as the management layer's factory.
std::unique_ptr<TCreationTableBalArc> CreerMoteurBalanceEcritures();
