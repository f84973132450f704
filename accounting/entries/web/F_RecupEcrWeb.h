// The review window of the web data ("Intégration des données i-Ordane Vantor"): the web entries
// of the dossier by journal over one lines grid, the other operations, and the validation that
// lets the integration run. What the loading finds, the decisions and the checks live in the
// model TRecupEcrWeb (Modele); the window only shows them and hands over the user's commands.
#pragma once
#include "accounting/entries/web/U_RecupEcrWeb.h"
#include "data/fenetres/U_FicheBDD.h"

#include <QtCore/QPoint>
#include <QtWidgets/QStyledItemDelegate>
#include <functional>

class QAction;
class QCheckBox;
class QLabel;
class QMenu;
class QPlainTextEdit;
class QPushButton;
class QTabBar;
class QTabWidget;
class QTableWidget;
class QTreeWidget;
class QTreeWidgetItem;
class TAttente;
class TModeleDataSet;
class TModeleZuvBanque;
class TModeleLignesRecupEcrWeb;

// Paints the states of the lines grid (selected, current, unbalanced entries) and the rule above
// the first line of each entry.
class TDelegueLignesRecupEcrWeb : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
};

// Paints the states of the deletions grid: the current entry, entries that cannot be deleted and
// confirmed deletions, a rule above the first line of each entry, the icons of the Ext. and G.
// columns.
class TDelegueSupEcrRecupEcrWeb : public QStyledItemDelegate {
public:
    TDelegueSupEcrRecupEcrWeb(const TRecupEcrWeb& Modele, const QAbstractItemView* Grille, QObject* Parent)
        : QStyledItemDelegate(Parent), modele_(Modele), grille_(Grille) {}
    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;

private:
    const TRecupEcrWeb& modele_;
    const QAbstractItemView* grille_;
};

class TFormRecupEcrWeb : public TFicheBDD {
    Q_OBJECT
public:
    explicit TFormRecupEcrWeb(QWidget* Owner = nullptr);
    ~TFormRecupEcrWeb() override;

    // Reloads everything in the wait window and shows the window modally; true when it was closed
    // by "&Intégrer". A failing load was shown by the wait window and raises the silent abort.
    bool AfficherFeuille();
    // The check box "Récupérer les textes de relances"; setting it also shows or hides its panel.
    bool RecupTextRelance() const;
    void SetRecupTextRelance(bool Valeur);
    TVarloYav* GetVarlo() { return Modele.GetVarlo(); }
    void LibererVarlo() { Modele.LibererVarlo(); }

    // Loading, decisions and checks; its lists are read once the window is closed.
    TRecupEcrWeb Modele;

    // Commands of the entries page (also reached by the buttons, keys and pop-up menu).
    void SelectionnerJournal();
    void BasculerLignesSelectionnees();
    void OuvrirTache();
    void Integrer();
    // Shows the lines of the journal of that tab.
    void AfficherJournal(int Onglet);
    // Keeps or excludes the operations of the current node of the account changes tree (all those
    // of a group after its question).
    void RecupererOperations(bool Garder);
    // "Retransmettre", after its question.
    void Retransmettre();
    // Opens the document of a row of the bank statements grid.
    void OuvrirDocumentZuv(int Ligne);
    // Toggles the current entry of the deletions grid; Explicite (a double click) reports refusals.
    void BasculerSuppression(bool Explicite);

    TAttente* AttenteChargement;
    QLabel* LabelDesequilibre1;
    QLabel* LabelDesequilibre2;
    QWidget* TabSheetEcritures;
    QWidget* TabSheetModifCompte;
    QWidget* TabSheetZuvBanque;
    QWidget* TabSheetSupEcr;
    QWidget* TabSheetAutresOperations;
    QLabel* LabelJournalBloque;
    QTabBar* TabBarJournaux;
    TDBGrid* DBGridLignes;
    QWidget* PanelAnalytique;
    QTableWidget* GridAnalytique;
    QWidget* PanelBoutonsEcritures;
    QPushButton* BitBtnSelectJournal;
    QPushButton* BitBtnDeselectJournal;
    QPushButton* BitBtnDeselectTout;
    QPushButton* BitBtnTache;
    QTreeWidget* TreeViewModifCompte;
    QWidget* PanelCompte;
    QTableWidget* GridCompteWeb;
    QLabel* LabelLegendeModif;
    QMenu* PopupMenuModifCompte;
    QAction* MenuRecupererTout;
    QAction* MenuExclureTout;
    QAction* MenuRecuperer;
    QAction* MenuExclure;
    TDBGrid* DBGridZuvBanque;
    QPushButton* BitBtnRetransmettre;
    TDBGrid* DBGridSupEcr;
    TModeleDataSet* DataSourceSupEcr;
    QPlainTextEdit* MemoAutresOperations;
    QWidget* PanelRelance;
    QCheckBox* CheckBoxRecupTextRelance;
    QPushButton* BitBtnIntegrer;
    QPushButton* BitBtnAnnuler;
    QMenu* PopupMenuLignes;
    QAction* MenuVisualiserVarlo;
    QAction* MenuSupprimerLienVarlo;
    QAction* MenuRetablirLienVarlo;
    QAction* MenuVisualiserNote;
    QAction* MenuSupprimerTache;

protected:
    bool eventFilter(QObject* Objet, QEvent* Evenement) override;
    // The base shows its first page; the first page visible is shown instead.
    void showEvent(QShowEvent* e) override;

private:
    // The construction, one part each, in this order.
    void construirePages();
    void construirePageEcritures();
    void construirePageModifCompte();
    void construirePageZuvBanque();
    void construirePageSuppressions();
    void construirePageAutresOperations();
    void construireBas();
    void construireMenuLignes();
    void connecterCommandes();

    void Chargement();
    void AppliquerPages();
    void ActiverPremierePage();
    void LigneCouranteChangee();
    void MajEtatEntree();
    void Rafraichir();
    void DeplacerParEcriture(int Sens);
    // Runs a command of an event: the silent abort is ignored, any other error shown once.
    void Commande(const std::function<void()>& Action);
    void Message(const QString& Texte);

    // Asks the question for the current entry when its state is Attendu, and acts on Yes.
    void ConfirmerPuis(bool (TRecupEcrWeb::*Etat)(int) const, bool Attendu, const QString& Question,
                       void (TRecupEcrWeb::*Action)(int));
    void VisualiserDocumentVarlo();
    void SupprimerLienVarlo();
    void RetablirLienVarlo();
    void VisualiserNote();
    void SupprimerTache();

    void RemplirArbreModifCompte();
    void MajImagesModifCompte();
    void NoeudModifCompteChange();

    // The entry of the current row of the deletions grid, 0 for none.
    int suppressionCourante() const;
    void SuppressionCouranteChangee();
    void DeplacerSuppression(int Sens);

    TModeleLignesRecupEcrWeb* modeleLignes_;
    TModeleZuvBanque* modeleZuv_;
    QPoint positionNote_;
};

// The review window, created through the form factory and reused by every integration run.
extern TFormRecupEcrWeb* FormRecupEcrWeb;
