// Record picker: TChoixEnreg lets the user pick one record of any dataset in the modal window
// TFormChoixEnreg, which positions incrementally on the text typed in its search edit, sorts by
// any column, filters the rows on words (advanced mode) and, on OK, leaves the source dataset on
// the chosen record.
//
// With column sorting (TriColonne and TitreGrille, the default) the window works on a memory copy
// of the source's visible fields (and key fields) with one case-insensitive index per column;
// without it, on the source itself through a filter handler, restored when the window closes.
#pragma once
#include "data/fenetres/U_FicheBDD.h"
#include "platform/dataset/TMemDataSet.h"

#include <QtCore/QObject>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <functional>

class QGroupBox;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class TModeleChoixEnreg;

// Case of the search edit.
enum TCasseSaisie { ecNormal, ecUpperCase, ecLowerCase };

class TFormChoixEnreg : public TFicheBDD {
    Q_OBJECT
    Q_PROPERTY(bool PremierEnreg MEMBER PremierEnreg)
    Q_PROPERTY(bool Dimensionnable MEMBER Dimensionnable)
    Q_PROPERTY(QString ChampRech MEMBER ChampRech)
    Q_PROPERTY(QString ChampAffZoneDeSaisie MEMBER ChampAffZoneDeSaisie)
    Q_PROPERTY(QString ChampInfo MEMBER ChampInfo)
    Q_PROPERTY(bool TriColonne MEMBER TriColonne)
    Q_PROPERTY(int ColonneAvancee MEMBER ColonneAvancee)
    Q_PROPERTY(int ColonneDimensionnable MEMBER ColonneDimensionnable)
    Q_PROPERTY(QString CleFenetre MEMBER CleFenetre)
    Q_PROPERTY(QString CptSelect MEMBER CptSelect)
public:
    explicit TFormChoixEnreg(QWidget* Owner = nullptr);
    ~TFormChoixEnreg() override;

    bool PremierEnreg = true;
    bool Dimensionnable = false;
    QString ChampRech;
    QString ChampAffZoneDeSaisie;
    QString ChampInfo;
    bool TriColonne = true;
    // Column (numbered from 0) searched in advanced mode; the first when out of range.
    int ColonneAvancee = 1;
    // Column that takes the free width when the window is resized (-1 = the last).
    int ColonneDimensionnable = -1;
    QString CleFenetre;
    QString CptSelect;

    // The dataset to pick from (set before the window is shown).
    void SetDataSetSource(TMemDataSet* Source) { dataSetOrg_ = Source; }
    TMemDataSet* DataSetOrg() const { return dataSetOrg_; }
    // The dataset the grid shows: the memory copy, or the source without column sorting.
    TMemDataSet* DataSetGrille() const;
    // The key field(s) of the source, ";"-separated.
    const QString& CleOrg() const { return cleOrg_; }
    bool ModeAvance() const { return modeAvance_; }
    int ColonneTri() const { return colonneTri_; }

    // Switches between simple and advanced mode (the "Avancé >>>" button).
    void BasculerMode(bool Avance);
    // Makes that grid column the sort column.
    void ChoisirColonneTri(int Colonne);
    // Click on a column title: sorts by it when the copy has an index on its field.
    void ClicTitre(int Colonne);

    QGroupBox* GroupBoxNomChamp;
    QLineEdit* EditIdent;
    QPushButton* XPBitBtnAvance;
    QWidget* PanelFiltre;
    QPlainTextEdit* MemoFiltre;
    TDBGrid* DBGrid;
    QPushButton* BitBtnOK;
    QPushButton* BitBtnAnnuler;
    TMemDataSet* kbmMemTable;

public slots:
    void done(int r) override;

protected:
    void showEvent(QShowEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
    bool eventFilter(QObject* o, QEvent* e) override;

private:
    void FormShow();
    void ChargerCopie();
    void InstallerFiltre();
    void RestaurerFiltre();
    void RechercheIncrementale(const QString& Texte);
    void RemplirSaisieDepuisEnreg();
    void FiltrerMots(TMemDataSet* ds, bool& Accepte);
    void Refiltrer();
    void Valider();
    void AnnulerChoix();
    void Redimensionner();
    void MettreAJourOK();
    TField* ChampRecherche() const;
    TField* ChampColonne(int Colonne) const;
    bool SaisieNumerique(bool& Flottant) const;

    TMemDataSet* dataSetOrg_ = nullptr;
    TModeleChoixEnreg* modele_ = nullptr;
    TBookmark signet_;
    QString cleOrg_;
    int cptLigneGrid_ = 0;
    int colonneTri_ = 0;
    bool modeAvance_ = false;
    bool dejaPasse_ = false;
    bool saisieSuspendue_ = true; // until the window is shown
    bool filtreInstalle_ = false;
    bool filtreOrigineActif_ = false;
    std::function<void(TMemDataSet*, bool&)> formFilterOrigine_;
};

class TChoixEnreg : public QObject {
    Q_OBJECT
public:
    explicit TChoixEnreg(QObject* Owner = nullptr);

    QString Titre = QStringLiteral("Sélection");
    QString NomChamp;
    QString ChampRech;
    QString ChampAffZoneDeSaisie;
    QString ChampInfo;
    TMemDataSet* DataSource = nullptr;
    TCasseSaisie Majuscule = ecNormal;
    int NbCar = 0;
    bool TitreGrille = true;
    QChar PremierCar = QLatin1Char(' ');
    bool PremierEnreg = true;
    bool TriColonne = true;
    int ColonneAvancee = 1;
    int ColonneDimensionnable = -1;
    bool Dimensionnable = false;
    QString CleFenetre;
    QString CptSelect;

    // The window to create (a descendant of TFormChoixEnreg) and "name=value" texts for its
    // properties; names that are not properties of the window are ignored.
    using TFabriqueFormChoixEnreg = std::function<TFormChoixEnreg*()>;
    void AffecterFormClass(TFabriqueFormChoixEnreg FormClass,
                           const QStringList& ValeursProps = QStringList());

    // Shows the window modally; true when the user confirmed with OK (the source is then on the
    // chosen record).
    bool Executer();

private:
    TFabriqueFormChoixEnreg formClass_;
    QStringList valeursProps_;
};

// Text in lower case with the accents removed (à and â become a, ç c, é è ê ë e, ï î i, ù û u,
// ô o): the form the word filter compares.
QString TexteSansAccentMinuscule(const QString& Texte);
