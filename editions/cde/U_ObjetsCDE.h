// The sheet components that show something other than a plain text or shape: rich-text comments,
// pictures, OLE documents (workbooks and other documents as pictures), charts and buttons.
#pragma once
#include "editions/cde/U_FormesCDE.h"
#include "editions/cde/U_LabelsCDE.h"

#include <QtCore/QPointer>
#include <QtGui/QImage>
#include <functional>
#include <memory>

class QTextDocument;
class QToolButton;
class QWidget;
class TMemDataSet;
class TListeComposants;
struct TGraphique;

// A rich-text comment of a ".cmt" file, printed over several pages when long.
class TCCommentaire : public TCShape {
public:
    TCCommentaire();
    ~TCCommentaire() override;
    TTypeEnreg GetTypeEnreg() const override { return teCommentaire; }
    TEnregComposant Copier() const override;
    void Coller(const TEnregComposant& Enreg) override;
    // The frame; then (not on diFenModif) the page NumeroDePageLocal of the text with
    // PageComplete, else the text from line LgnDebut inside the margin; LgnDebut keeps the next
    // line to print (0 when everything was printed).
    void Dessiner(QPainter& Canvas, const QRect& Rect, TDestinationImpression Destination) override;

    QString Chemin, Fichier; // folder and file of the comment
    TComposantEvnt SurCodeCommentaire;
    int LgnDebut = 0;
    bool RetirerDerLgnVierges = true;
    TMemDataSet* Donnees = nullptr; // the rubrics' data, not owned
    bool PageComplete() const { return FPageComplete; }
    // True: the comment takes its band's bounds, a clear brush and no outline.
    void SetPageComplete(bool Valeur);
    QTextDocument& Document() { return *FDocument; }

    // Loads the comment file (folder + file, the name found without regard to case): the style
    // file's comment font on the whole text, the codes replaced when SurCodeCommentaire is set,
    // trailing blanks removed. A missing file is created empty.
    void ChargerFichierRTF();
    // Replaces every "[code]" of the text by EvaluerCodeCommentaire of the code.
    void RemplacerCodesCommentaire();
    // The text of a code: "CODE" a dynamic field valued by SurCodeCommentaire; "CODE#RT" a rubric
    // merged from Donnees, "CODE#DT" a dynamic field, T the display type (A, C, L, M, N, P, V, W,
    // Z), a third "D" right-aligns in 12 characters. Any failure gives "#VALEUR".
    QString EvaluerCodeCommentaire(const QString& Code);
    // The editor's page: margins of pen width + 12 pixels, the component's size less one margin,
    // in twips.
    struct TPageCommentaire {
        int Marge = 0, Largeur = 0, Hauteur = 0;
    };
    TPageCommentaire MesurerPageCommentaire() const;

private:
    std::unique_ptr<QTextDocument> FDocument;
    bool FPageComplete = false;
};

// A picture of the pictures folder, from the process-wide cache.
class TCImage : public TCComposant {
public:
    TCImage();
    TTypeEnreg GetTypeEnreg() const override { return teImage; }
    TEnregComposant Copier() const override;
    void Coller(const TEnregComposant& Enreg) override;
    void Imprime(TDestinationImpression Destination, QRect& Rect) override;
    // Loads the picture: a file of the pictures folder when it is set, else the name as given.
    // Failure: a line in the error log and the caption "name?".
    void ChargerFichier(const QString& Nom, bool Redimensionner);
    void DessinerImage(QPainter& Canvas, const QRect& Rect, TDestinationImpression Destination);
    QString NomFichier() const { return FNomFichier; }
    const QImage& Image() const { return FImage; }
    bool Transparence = false;

protected:
    void Peindre(QPainter& Canvas) override;

private:
    QImage FImage;
    QString FNomFichier;
};

// A document shown as a picture: a workbook's sheet, or the first page of another document.
class TCOle : public TCComposant {
public:
    TCOle();
    TTypeEnreg GetTypeEnreg() const override { return teOle; }
    TEnregComposant Copier() const override;
    void Coller(const TEnregComposant& Enreg) override;
    void Imprime(TDestinationImpression Destination, QRect& Rect) override;
    // Loads the source when its name changed. Failure: the message in the error log and the
    // caption "name?".
    void ChargerOle(const QString& Fichier);
    // Loads the same source again.
    void Rafraichir();
    void ExecuterMacro() {}
    void DessinerOle(QPainter& Canvas, const QRect& Rect, TDestinationImpression Destination);
    QString NomFichier() const { return FNomFichier; }
    const QImage& Picture() const { return FPicture; }
    bool FeuilleExcelComplete = false;

protected:
    void Peindre(QPainter& Canvas) override;

private:
    QImage FPicture;
    QString FNomFichier;
};

// A chart whose series take their values from the dynamic fields of a component list.
class TCChart : public TCComposant {
public:
    TCChart();
    ~TCChart() override;
    TTypeEnreg GetTypeEnreg() const override { return teChart; }
    TEnregComposant Copier() const override;
    void Coller(const TEnregComposant& Enreg) override;
    // The chart drawn at 1.5 times the component's size, stretched into the print rectangle.
    void Imprime(TDestinationImpression Destination, QRect& Rect) override;
    // Taking a band takes its components as the list of the series' codes.
    void SetBandeMere(TCBande* Bande) override;

    // The series text: one byte per character (at most 4,096), read up to the first zero.
    QByteArray Series() const;
    void SetSeries(const QByteArray& Texte);
    int NbSeries() const;
    TCSerie LSeries(int n) const;
    void ESeries(int n, const TCSerie& Serie);
    void AjouterSerie(const TCSerie& Serie);
    void EffacerSerie(int n);
    // Number (from 1) of the first series of that name, -1 when none.
    int RechercherSerie(const QString& Nom) const;
    // Rebuilds the chart's series; a kind other than 0, 1 or 2 raises
    // EMoteurImpression(ceAutreErreur, "Type de série graphique non correct !").
    void MAJSeries();
    // The value of the dynamic field of that code: 0 when none; a text that is not a number
    // counts 0 with a line in the error log.
    double ValeurRubriqueGraphique(const QString& Code) const;

    TListeComposants* ListeComposants = nullptr; // not owned
    QString Titre() const;
    void SetTitre(const QString& Titre);
    int Pourcentage3D = 0;
    quint32 CouleurPanneau = 0xFFFFFF;
    bool Legende = true;
    const TGraphique& Graphique() const { return *FGraphique; }

protected:
    void Peindre(QPainter& Canvas) override;

private:
    QList<TCSerie> series() const;
    void ecrireSeries(const QList<TCSerie>& Series);
    void appliquer();
    QByteArray FBuffer;
    QString TmpBuf;
    std::unique_ptr<TGraphique> FGraphique;
};

class TCBouton;
using TCBoutonEvnt = std::function<void(TCBouton* Composant)>;

// A button of the entry windows: drawn in design display, shown as a tool button only while it
// is attached to an entry window; it prints nothing.
class TCBouton : public TCComposant {
public:
    TCBouton();
    ~TCBouton() override;
    TTypeEnreg GetTypeEnreg() const override { return teBouton; }
    TEnregComposant Copier() const override;
    void Coller(const TEnregComposant& Enreg) override;
    void Imprime(TDestinationImpression Destination, QRect& Rect) override;
    void SetBounds(int Left, int Top, int Width, int Height) override;
    // Creates the tool button in the entry window (replacing a previous one); its click calls
    // SurClick, then the window's active control loses the focus.
    void AttacherFenetre(QWidget* Fenetre);
    void DetacherFenetre();
    QToolButton* BitBtn() const;

    QString Instructions;
    TCBoutonEvnt SurClick;

protected:
    void Peindre(QPainter& Canvas) override;

private:
    QPointer<QToolButton> FBitBtn; // owned while attached (the window may free it first)
};
