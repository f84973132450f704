// Base window of the windows that show database data: catalogues its datasets, opens its tables
// when shown, posts pending edits and closes its queries and memory tables when hidden, keeps its
// place in the registry, and offers the record commands (add with a key dialog, delete with
// confirmation, validate, cancel). Also the unit's grid TDBGrid (copy to the clipboard or to a
// spreadsheet through the Office stand-in).
//
// Catalogue: the window's child objects, read when the window is first shown (descendants build
// their components after this base) or on Cataloguer(): TZuvDataSet tables (EstTable()) go to
// Tables, other TZuvDataSet to Requetes, plain memory datasets to KbmMemTables, dataset models to
// DataSources, widgets whose "Tag" property is -2 to PanelsRedim; a grid showing a detail TZuvTable
// posts the master's pending edit when it takes the focus. Components carry their "Tag" as a
// dynamic property: -1 on a table keeps it closed at show, -2 on a query or memory table keeps it
// open at hide.
#pragma once
#include "data/fenetres/U_PrevisuFiche.h"
#include "foundation/macros/U_FicheMacro.h"

#include <QtCore/QList>
#include <QtCore/QPointer>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtWidgets/QTableView>
#include <functional>
#include <memory>

class QLineEdit;
class QMenu;
class QTabWidget;
class TGestionBoutonPrevGen;
class TMemDataSet;
class TModeleDataSet;
class TZuvDataSet;

// ---- Key dialog of TFicheBDD::Ajouter

// What the key dialog is given.
struct TParametresSaisieCle {
    QString ValDefaut;
    QString Libelle;
    int CasseCaracteres = 0; // 0 normal, 1 upper case, 2 lower case (the edit's)
    int LongueurMax = 0;     // 0 = none
    QString Masque;          // edit mask
    bool Diese = false;
};
// The key dialog: true and the typed key, or false when cancelled.
using TSaisieCle = std::function<bool(const TParametresSaisieCle& Parametres, QString& Cle)>;
// Installs the key dialog (an empty function restores the default, which is not available and
// answers as a cancelled dialog); returns the previous one.
TSaisieCle DefinirSaisieCleAjout(TSaisieCle Saisie);

// ---- Office stand-in: a spreadsheet application that receives pasted blocks

class IClasseurExcel {
public:
    virtual ~IClasseurExcel() = default;
    // Pastes Texte (lines each ended by CR LF, fields separated by tabs) into the range from row
    // PremiereLigne, column 1 to row DerniereLigne, column NbColonnes (rows numbered from 1).
    virtual void Coller(int PremiereLigne, int DerniereLigne, int NbColonnes, const QString& Texte) = 0;
    // Selects cell (1, 1) and shows the application.
    virtual void Afficher() = 0;
};
// Creates a new workbook in a new application; nullptr when Office is not available.
using TFabriqueClasseurExcel = std::function<std::unique_ptr<IClasseurExcel>()>;
// Installs the Office provider (empty: the default, which is not available); returns the previous.
TFabriqueClasseurExcel DefinirFabriqueClasseurExcel(TFabriqueClasseurExcel Fabrique);

// ---- The unit's grid

class TDBGrid : public QTableView {
    Q_OBJECT
public:
    explicit TDBGrid(QWidget* parent = nullptr);

    bool CopieEnCours() const { return copieEnCours_; }
    bool CacherScrollBars() const { return cacherScrollBars_; }
    void SetCacherScrollBars(bool v);
    bool GestionIconeTrieAuto = false;
    // "Copier dans Excel" and "Copier dans presse papier", opened by a click on the top-left corner.
    QMenu* PopupMenuCopier = nullptr;

    // Text of the grid: one line per record of the model (the current one kept), fields separated
    // by tabs; also left on the clipboard by CopierPressePapier.
    QStringList LignesGrille() const;
    void CopierPressePapier();
    // Copies the grid, then pastes it into a new workbook in chunks (a chunk ends after each line
    // whose number from 0 is a non-zero multiple of TailleBloc, and after the last line). Any
    // failure shows "Echec de l'ouverture de l'application Excel !". False on failure.
    bool CopierVersExcel(int TailleBloc = 250000);

protected:
    void mousePressEvent(QMouseEvent* e) override;
    bool eventFilter(QObject* o, QEvent* e) override;

private:
    bool copieEnCours_ = false;
    bool cacherScrollBars_ = false;
};

// ---- The window base

class TFicheBDD : public TFicheMacro {
    Q_OBJECT
public:
    explicit TFicheBDD(QWidget* Owner = nullptr);
    ~TFicheBDD() override;

    // A "." typed in the window's controls becomes "," (read when the window is shown).
    bool GererTouchePoint = false;
    // Registry key under which the window's place is kept ("Software\TILGO-DREMU\Global\Fenetres").
    QString RacineBaseRegistre;
    bool TestTaille = true;
    bool CopierCollerEnCours() const { return copierCollerEnCours_; }
    bool AutoriserCopierDBGrid = true;
    // PDF file opened by F1 instead of the online help.
    QString AidePDF;
    // The window is placed over the centre of this one instead of its saved place.
    QPointer<QWidget> CentrerSurFenetre;
    // Docked in another window: no placement, no saving.
    bool FenetreAncree = false;

    // Reads the window's child components into the catalogues.
    void Cataloguer();

    // Record commands.
    void OuvrirTable(TZuvDataSet* Table);
    void OuvrirTables(bool ToutOuvrir = false);
    void FermerTables();
    void FermerRequetes();
    void FermerKbmMemTables();
    // Posts the dataset when in edit or insert state.
    void Valider(TMemDataSet* Table);
    // Posts every catalogued table that is in edit or insert state.
    void ToutValider();
    void Annuler(TMemDataSet* Table);
    void ModeEdition(TMemDataSet* Table);

    // Adds a record whose key is typed in the key dialog. DBEdit shows the key field, named by its
    // "DataField" property. The key is counted in the table's database ("SELECT COUNT(*) AS NB ..."
    // with the key and, with UtiliserFiltre, the table's filter as escaped literals). False when
    // cancelled or when the key already exists ("Code déjà existant !").
    bool Ajouter(TZuvDataSet* Table, QLineEdit* DBEdit, const QString& LibCle, bool Diese,
                 const QString& ValDefaut, bool UtiliserFiltre);
    bool Ajouter(TZuvDataSet* Table, QLineEdit* DBEdit, bool UtiliserFiltre);
    // Asks Msg ("Etes-vous sûr ?" when empty) and cancels the insertion or deletes the record.
    bool Supprimer(TMemDataSet* Table, const QString& Msg = QString());
    // Supprimer, then closes the window when the table is empty.
    bool SupprimerEtFermer(TMemDataSet* Table, const QString& Msg = QString());
    // On an empty table: Ajouter, and the window closes when that gives false.
    bool AjouterPremierEnreg(TZuvDataSet* Table, QLineEdit* DBEdit, bool Diese);

    // The caption keeps its part before the first " - " and gets " - " + S.
    void MAJTitre(const QString& S);

    void ChangerDataBase(const QString& NomDB);
    void ChangerDataBaseTable(const QString& NomDB) { ChangerDataBase(NomDB); }
    void ChangerDataBaseRequete(const QString& NomDB);
    void ChangerDataBaseTblReq(const QString& NomDB);

    void ChargerCoordonnees(bool TesterHorsEcran);
    void SauvegarderCoordonnees();

    // Non-modal show.
    void _Show();

    // The window's report (null: none; the window's descendant owns it), the preview's handlers,
    // and the manager of the buttons the window adds to the preview (null: none).
    ::QuickRep* QuickRep = nullptr;
    TSurGEDClickEvnt SurGEDClick;
    TSurMailClickEvnt SurMailClick;
    TSurPrevisualiser SurPrevisualiser;
    TGestionBoutonPrevGen* GestionBoutonPrev = nullptr;
    // The preview opens application-modal (a report printed from a modal window).
    bool PrevisualisationModale = false;
    // Opens the preview window of QuickRep, non-modally, through the installed preview hook; null
    // (nothing shown) without report or without hook.
    TFormPrevisuGen* Previsualiser();

    const QList<TZuvDataSet*>& ListeTables() const { return Tables; }
    const QList<TZuvDataSet*>& ListeRequetes() const { return Requetes; }
    const QList<TMemDataSet*>& ListeKbmMemTables() const { return KbmMemTables; }

protected:
    QList<TZuvDataSet*> Tables;
    QList<TZuvDataSet*> Requetes;
    QList<TModeleDataSet*> DataSources;
    QList<TMemDataSet*> KbmMemTables;
    QList<QWidget*> PanelsRedim;
    QTabWidget* PageControl = nullptr;

    void showEvent(QShowEvent* e) override;
    void hideEvent(QHideEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    bool event(QEvent* e) override;
    bool eventFilter(QObject* o, QEvent* e) override;

private:
    void PlacerSurFenetre();
    QString SectionRegistre(const QString& Sous = QString()) const;

    bool catalogue_ = false;
    bool copierCollerEnCours_ = false;
    bool multiFenetrage_ = false;
    Qt::WindowStates etatOrigine_;
};

// Value of the "Tag" property of a component (0 when none).
int TagComposant(const QObject* Composant);
