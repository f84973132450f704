// The review window of the web data ("Intégration des données i-Ordane Vantor"): the web entries
// of the dossier by journal over one lines grid, the other operations, and the validation that
// lets the integration run. What the loading finds, the decisions and the checks live in the
// model TRecupEcrWeb (Modele); the window only shows them and hands over the user's commands.
#pragma once
#include "accounting/entries/U_RecupEcrWeb.h"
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
class TAttente;
class TModeleLignesRecupEcrWeb;

// Paints the states of the lines grid (selected, current, unbalanced entries) and the rule above
// the first line of each entry.
class TDelegueLignesRecupEcrWeb : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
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

    TModeleLignesRecupEcrWeb* modeleLignes_;
    QPoint positionNote_;
};
