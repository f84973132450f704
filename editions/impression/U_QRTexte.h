// Text-list reports: a list of text lines under a title on A4 paper, previewed or printed
// straight away, or written to a PDF file. TQRTexte prints the plain list; TQRTexteGestion prints
// it as an edition, in a box, with the current dossier at the top and the firm at the bottom of
// each page. A line "#SDP" (blanks around it allowed, exact case) is not printed and starts a new
// page. Each call builds its report form, runs it and frees it, also when the engine raises.
//
// EnregistrerImpressionTexte installs them as the foundation's text printing (the error lists,
// the hint window, the macro report).
#pragma once
#include "data/fenetres/U_FicheBDD.h"
#include "editions/impression/U_FicheBDDEdition.h"

#include <QtCore/QObject>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <memory>

class TQRExpr;
class TQRLabel;
class TQRStringsBand;

// Report form of the plain list (never shown as a window).
class TFormQRTexte : public TFicheBDD {
    Q_OBJECT
public:
    explicit TFormQRTexte(QWidget* Owner = nullptr);
    ~TFormQRTexte() override;
    // The title (also the report's title) and the lines.
    void Remplir(const QString& Titre, const QStringList& Donnees);

    TQRLabel* QRLabelTitre = nullptr;
    TQRStringsBand* QRStringsBand = nullptr;

private:
    std::unique_ptr<::QuickRep> rapport_;
};

// Report form of the management list: an edition whose header and footer carry the dossier and
// the firm, the lines in a light blue box.
class TFormQRTexteGestion : public TFicheBDDEdition {
    Q_OBJECT
public:
    explicit TFormQRTexteGestion(const QString& FctCode = QString(), QWidget* Owner = nullptr);
    ~TFormQRTexteGestion() override;
    void Remplir(const QString& Titre, const QStringList& Donnees);

    TQRLabel* QRLabelTitre = nullptr;
    TQRLabel* QRLabelNomDossier = nullptr;
    TQRLabel* QRLabelNomCabinet = nullptr;
    TQRStringsBand* QRStringsBand = nullptr;

private:
    std::unique_ptr<::QuickRep> rapport_;
};

class TQRTexte : public QObject {
    Q_OBJECT
public:
    explicit TQRTexte(QObject* Owner = nullptr) : QObject(Owner) {}

    QString Titre;
    // Texts callers may set; the report does not print them.
    QString Encadre1;
    QString Encadre2;
    // The lines; SetDonnees copies the given list.
    QStringList& Donnees() { return FDonnees; }
    void SetDonnees(const QStringList& Lignes) { FDonnees = Lignes; }
    // Preview (true) or straight to the printer.
    bool Apercu = true;

    // Previews (modally, returning when the preview closes) or prints the list.
    void Imprimer();
    // Writes the list to a PDF file without showing anything.
    void ExportPDF(const QString& Fichier);

private:
    QStringList FDonnees;
};

class TQRTexteGestion : public QObject {
    Q_OBJECT
public:
    explicit TQRTexteGestion(QObject* Owner = nullptr) : QObject(Owner) {}

    QString Titre;
    // Function code of the edition (document name and GED filing).
    QString FctCode;
    QStringList& Donnees() { return FDonnees; }
    void SetDonnees(const QStringList& Lignes) { FDonnees = Lignes; }
    bool Apercu = true;
    // Kept; the report does not use it.
    bool PoliceProportionnelle = false;

    void Imprimer();
    void ExportPDF(const QString& Fichier);

private:
    QStringList FDonnees;
};

// Installs the text-list reports as the foundation's text printing (EnteteGestion chooses
// TQRTexteGestion); the program's start-up calls it.
void EnregistrerImpressionTexte();
