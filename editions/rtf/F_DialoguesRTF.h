// The small dialogs of the formatted-text editor: table size, symbols, paragraph, bullets and
// numbering, table borders, tab stops, page set-up, search and replace, and the print preview.
// Each reads its values from what it is given and hands back the format to apply.
#pragma once
#include <QtCore/QList>
#include <QtCore/QMargins>
#include <QtGui/QFont>
#include <QtGui/QTextFormat>
#include <QtGui/QTextOption>
#include <QtWidgets/QDialog>
#include <memory>

class QBoxLayout;
class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QRadioButton;
class QSpinBox;
class QTableWidget;
class QPainter;
class QTextDocument;
class QTextEdit;

// The buttons "&OK" (default, accepts) and "A&nnuler" (rejects) at the foot of a dialog; the OK
// button.
QPushButton* AjouterBoutonsOkAnnuler(QDialog* Dialogue, QBoxLayout* Disposition);

// "Insérer un tableau": rows and columns.
class TFormRTFTableau : public QDialog {
    Q_OBJECT
public:
    explicit TFormRTFTableau(QWidget* Parent = nullptr);
    int Lignes() const;
    int Colonnes() const;
    QSpinBox* EditLignes() const { return lignes_; }
    QSpinBox* EditColonnes() const { return colonnes_; }

private:
    QSpinBox *lignes_, *colonnes_;
};

// "Symbole": the characters 32 to 255 of the text's font.
class TFormRTFSymbole : public QDialog {
    Q_OBJECT
public:
    explicit TFormRTFSymbole(const QFont& Police, QWidget* Parent = nullptr);
    QChar Caractere() const;
    QTableWidget* Grille() const { return grille_; }

private:
    QTableWidget* grille_;
};

// "Paragraphe": alignment, indents (cm), spacing before and after (pt), line height (%).
class TFormRTFParagraphe : public QDialog {
    Q_OBJECT
public:
    explicit TFormRTFParagraphe(const QTextBlockFormat& Format, QWidget* Parent = nullptr);
    QTextBlockFormat Format() const;
    QComboBox* Alignement() const { return alignement_; }
    QDoubleSpinBox* RetraitGauche() const { return gauche_; }

private:
    QComboBox* alignement_;
    QDoubleSpinBox *gauche_, *droite_, *premiere_, *avant_, *apres_;
    QSpinBox* interligne_;
};

// "Puces et numéros": none, bullets or one of the numberings.
class TFormRTFPuces : public QDialog {
    Q_OBJECT
public:
    explicit TFormRTFPuces(QTextListFormat::Style Style, QWidget* Parent = nullptr);
    // ListStyleUndefined for none.
    QTextListFormat::Style Style() const;
    QListWidget* Liste() const { return liste_; }

private:
    QListWidget* liste_;
};

// "Bordures et trames" of a table: border width, style and colour, cell padding.
class TFormRTFBordures : public QDialog {
    Q_OBJECT
public:
    explicit TFormRTFBordures(const QTextTableFormat& Format, QWidget* Parent = nullptr);
    QTextTableFormat Format(QTextTableFormat Depart) const;
    QDoubleSpinBox* Epaisseur() const { return epaisseur_; }

private:
    QDoubleSpinBox *epaisseur_, *marge_;
    QComboBox* style_;
    QColor couleur_;
};

// "Tabulations": positions in centimetres with their alignment.
class TFormRTFTabulations : public QDialog {
    Q_OBJECT
public:
    explicit TFormRTFTabulations(const QList<QTextOption::Tab>& Tabulations, QWidget* Parent = nullptr);
    QList<QTextOption::Tab> Tabulations() const;
    // Adds the position of the edit; a position already there changes its alignment.
    void Ajouter();
    void Supprimer();
    void ToutSupprimer();
    QDoubleSpinBox* Position() const { return position_; }
    QComboBox* Alignement() const { return alignement_; }
    QListWidget* Liste() const { return liste_; }

private:
    void Afficher();
    QList<QTextOption::Tab> tabs_;
    QDoubleSpinBox* position_;
    QComboBox* alignement_;
    QListWidget* liste_;
};

// "Mise en page": A4, orientation and margins in centimetres (kept in twips).
class TFormRTFMiseEnPage : public QDialog {
    Q_OBJECT
public:
    TFormRTFMiseEnPage(bool Paysage, const int MargesTwips[4], QWidget* Parent = nullptr);
    bool Paysage() const;
    void Marges(int MargesTwips[4]) const;
    QDoubleSpinBox* Marge(int i) const { return marges_[i]; }

private:
    QRadioButton *portrait_, *paysage_;
    QDoubleSpinBox* marges_[4];
};

// "Rechercher" / "Remplacer" on the editor's text, non-modal.
class TFormRTFRecherche : public QDialog {
    Q_OBJECT
public:
    TFormRTFRecherche(QTextEdit* RichText, bool Remplacer, QWidget* Parent = nullptr);
    // Selects the next occurrence from the cursor (from the start again once at the end); false
    // with "Texte introuvable." when there is none.
    bool Suivant();
    // Replaces the selection when it is an occurrence, then finds the next.
    void Remplacer();
    // Every occurrence replaced in one step; their number.
    int ToutRemplacer();
    QLineEdit* EditRecherche() const { return recherche_; }
    QLineEdit* EditRemplacement() const { return remplacement_; }
    QCheckBox* CaseRespecterCasse() const { return casse_; }
    QCheckBox* CaseMotEntier() const { return motEntier_; }

private:
    bool Occurrence(const QString& Texte) const;
    QTextEdit* richText_;
    QLineEdit *recherche_, *remplacement_;
    QCheckBox *casse_, *motEntier_;
};

// The pages of the preview: a copy of Document laid out on A4 pages at 96 pixels per inch, the
// margins kept inside, its page fields filled; and the drawing of its page Numero (from 0) with
// the page's corner at the painter's origin.
std::unique_ptr<QTextDocument> MiseEnPageApercuRTF(const QTextDocument& Document, bool Paysage,
                                                   const QMarginsF& MargesMm);
void DessinerPageApercuRTF(QPainter& Peintre, const QTextDocument& Pages, int Numero);

// "Aperçu avant impression": the pages of a document at the editor's page size and margins.
class TFormApercuRTF : public QDialog {
    Q_OBJECT
public:
    TFormApercuRTF(const QTextDocument& Document, bool Paysage, const QMarginsF& MargesMm,
                   QWidget* Parent = nullptr);
    int NombrePages() const { return pages_; }

signals:
    void ImpressionDemandee();

private:
    int pages_ = 0;
};
