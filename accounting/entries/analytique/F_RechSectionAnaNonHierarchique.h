// The analytic section search window of a dossier whose levels are independent: one grid of
// sections (code, label) per level under the level's edit; typing a code selects its row, a
// click on a row puts its code into the edit, and OK returns the three codes typed.
// TRechSectionAnaNonHierarchique runs it for a caller.
#pragma once
#include "accounting/entries/analytique/F_RechSectionAna.h"
#include "foundation/macros/U_ControlesMacro.h"

#include <QtWidgets/QTableWidget>

class QGroupBox;

// The grid of one level: a header row "Code", "Libellé", the code column 95 pixels wide in the
// theme's emphasis colour and bold, the label column stretched, whole rows selected. Macro
// actions: "INDEX <row>" and "SAISIR <code>" select a row as a click does.
class TGrilleSectionsAna : public QTableWidget, public TControleMacro {
    Q_OBJECT
public:
    explicit TGrilleSectionsAna(QWidget* Parent);
    // One row per section (one empty row when there is none).
    void Charger(const QList<TSectionAna>& Sections);
    // The code of a row, trimmed.
    QString CodeLigne(int Ligne) const;
    // The first row whose code begins with the text, without regard to case; -1 when none.
    int ChercherCode(const QString& Texte) const;
    // Selects a row and shows it.
    void SelectionnerLigne(int Ligne);

    bool ExecuterActionMacro(const QString& Action, const QString& Texte) override;

signals:
    void ligneCliquee(int Ligne);
};

class TFormRechSectionAnaNonHierarchique : public TFicheRechSectionAna {
    Q_OBJECT
public:
    explicit TFormRechSectionAnaNonHierarchique(QWidget* Owner = nullptr);
    ~TFormRechSectionAnaNonHierarchique() override;

    // Codes trimmed, group heights by the level count, grids loaded and positioned on the codes,
    // labels, code lists.
    void Preparer() override;

    QGroupBox* GroupBoxSecN1;
    QGroupBox* GroupBoxSecN2;
    QGroupBox* GroupBoxSecN3;
    TGrilleSectionsAna* AdvColumnGridNiv1;
    TGrilleSectionsAna* AdvColumnGridNiv2;
    TGrilleSectionsAna* AdvColumnGridNiv3;

    QGroupBox* GroupBoxNiveau(int Niveau) const;
    TGrilleSectionsAna* GrilleNiveau(int Niveau) const;
    // A click on a grid row: its code goes into the level's edit; an unknown code raises EGestion.
    void ChoisirLigne(int Niveau, int Ligne);

protected:
    void Valider() override;
    void EditChange(int Niveau) override;
    void AfficherNiveaux() override;

private:
    QList<TSectionAna> sections_[3];
};

// Runs the non-hierarchical search window for a caller.
class TRechSectionAnaNonHierarchique : public TComposantRechSectionAna {
    Q_OBJECT
public:
    using TComposantRechSectionAna::TComposantRechSectionAna;
    bool Executer();
};
