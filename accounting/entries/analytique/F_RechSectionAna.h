// The analytic section search window of a hierarchical dossier: the sections as a tree, three
// code/label edits (one per level) that select the first node whose path of codes begins with
// what is typed, "+"/"-" to expand or collapse the tree, and OK returning the codes of the node
// chosen. TRechSectionAna runs it for a caller. Also the base both search windows share: the
// level edits and labels, "Effacer", OK and Cancel, the codes in and out and the level count.
#pragma once
#include "accounting/entries/analytique/U_RechSectionAnaRegles.h"
#include "data/U_NomsBases.h"
#include "data/fenetres/U_FicheBDD.h"

#include <QtCore/QObject>
#include <memory>

class QLabel;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;
class TEditListe;

class TFicheRechSectionAna : public TFicheBDD {
    Q_OBJECT
public:
    explicit TFicheRechSectionAna(QWidget* Owner = nullptr);
    ~TFicheRechSectionAna() override;

    QString N1, N2, N3;
    bool Detail = false;
    // The logical base; an empty name means the dossier's "DB_D_COMPTA".
    QString DatabaseName() const { return databaseName_; }
    void SetDatabaseName(const QString& Nom);
    int NbNiveauAna() const { return nbNiveauAna_; }

    // Stores the codes, the base and Detail, reads the sections (errors propagate) and shows the
    // window modally; true for OK.
    bool AfficherFeuille(const QString& Niveau1, const QString& Niveau2, const QString& Niveau3,
                         bool SelectDetail, const QString& NomDataBase);
    // What AfficherFeuille does before showing, for a window shown otherwise.
    virtual void Preparer() = 0;

    TEditListe* EditListeN1;
    TEditListe* EditListeN2;
    TEditListe* EditListeN3;
    QLabel* LabelN1;
    QLabel* LabelN2;
    QLabel* LabelN3;
    QPushButton* BitBtnEffacer;
    QPushButton* BitBtnOK;
    QPushButton* BitBtnAnnuler;

    TEditListe* EditNiveau(int Niveau) const;
    QLabel* LabelNiveau(int Niveau) const;

protected:
    virtual void Valider() = 0;
    // Shows the controls of levels 2 and 3 by the level count.
    virtual void AfficherNiveaux();
    // The edits emptied and the level-1 list opened.
    void Effacer();
    // Fills an edit's code list.
    void RemplirCodes(int Niveau, const QStringList& Codes);
    // Sets the edits' texts; with SansNotification their change handlers do not run.
    void PlacerCodes(const QString& C1, const QString& C2, const QString& C3, bool SansNotification);
    void OuvrirListeNiveau1();
    void showEvent(QShowEvent* e) override;
    // The edit's text changed by typing or by the window (not while PlacerCodes is silent).
    virtual void EditChange(int Niveau) = 0;

    // The level-1 list opens on showing even when codes are given.
    bool ListeNiveau1ToujoursOuverte = false;
    std::unique_ptr<TSourceSectionsAna> source_;
    int nbNiveauAna_ = 0;
    bool remplissage_ = false;

private:
    QString databaseName_ = kDCompta;
};

class TFormRechSectionAna : public TFicheRechSectionAna {
    Q_OBJECT
public:
    explicit TFormRechSectionAna(QWidget* Owner = nullptr);
    ~TFormRechSectionAna() override;

    void Preparer() override;

    QTreeWidget* TreeView;
    QPushButton* BitBtnDevelopper;
    QPushButton* BitBtnReplier;

    const QList<TNoeudSectionAna>& Noeuds() const { return noeuds_; }
    // Index of the selected node, -1 when none.
    int NoeudSelectionne() const;
    void SelectionnerNoeud(int Index);

protected:
    void Valider() override;
    void EditChange(int Niveau) override;
    bool eventFilter(QObject* o, QEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;

private:
    void construireArbre();
    void remplirCodesNiveau(int Niveau);
    void quitterNiveau(int Niveau);
    void noeudChoisi(QTreeWidgetItem* Element);
    bool toucheArbre(QKeyEvent* e);

    QList<TNoeudSectionAna> noeuds_;
    QList<QTreeWidgetItem*> elements_;
    bool selectionParSaisie_ = false;
};

// What both search components hold: the codes of levels 1 to 3 (in and out), the logical base
// (empty: the dossier) and Detail (only a complete choice is accepted).
class TComposantRechSectionAna : public QObject {
    Q_OBJECT
public:
    explicit TComposantRechSectionAna(QObject* Owner = nullptr) : QObject(Owner) {}
    QString N1, N2, N3;
    QString DatabaseName;
    bool Detail = false;

protected:
    // Shows the window on the codes; they come back changed only for OK (true).
    bool ExecuterFenetre(TFicheRechSectionAna& Fenetre);
};

// Runs the hierarchical search window for a caller.
class TRechSectionAna : public TComposantRechSectionAna {
    Q_OBJECT
public:
    using TComposantRechSectionAna::TComposantRechSectionAna;
    bool Executer();
};
