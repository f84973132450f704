// Tools of the print tests: a PDF read back with the qpdf program, a print device that records
// its calls, a private CUPS server with one raw queue writing to a file, and a text measure that
// does not depend on the fonts installed.
#pragma once
#include "platform/rendu/Dessin.h"
#include "platform/rendu/Impression.h"

#include <QtCore/QList>
#include <QtCore/QSize>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtGui/QImage>
#include <memory>

constexpr TOrientationImpression Portrait = TOrientationImpression::poPortrait;
constexpr TOrientationImpression Paysage = TOrientationImpression::poLandscape;

// Every character 7 pixels wide, every line 13 pixels high.
class MesureFixe final : public TMesureTexte {
public:
    int LargeurTexte(const QFont&, const QString& texte) const override { return 7 * int(texte.size()); }
    int HauteurTexte(const QFont&) const override { return 13; }
};

// What the tests look at in a PDF file, as qpdf reads it.
struct TPdfLu {
    bool lu = false;          // qpdf could read it
    QList<QSize> pages;       // page sizes in pixels at 96 per inch
    QStringList sommaire;     // first-level outline titles
    QList<int> pagesSommaire; // their target pages, from 1
    QString producteur;
    QString modePage;       // "/UseOutlines" ...
    bool fluxFlate = false; // a stream is flate-encoded
    QString chiffrement;    // qpdf --show-encryption
};

bool QpdfDisponible();
// With a password when the file asks for one.
TPdfLu LirePDF(const QString& fichier, const QString& motDePasse = QString());
// Exit code of "qpdf --check" with that password (empty: none).
int VerifierPDF(const QString& fichier, const QString& motDePasse = QString());

// A device that records its calls in Journal ("BeginDoc Paysage Titre", "NewPage", "EndDoc",
// "Abort") and draws each page on an image of the geometry's printable size.
class TPeripheriqueEnregistreur final : public TPeripheriqueImpression {
public:
    explicit TPeripheriqueEnregistreur(std::shared_ptr<QStringList> journal,
                                       TGeometrieImpression geometrie = {4961, 7016, 47, 47, 600, 600, 4867,
                                                                         6922});
    ~TPeripheriqueEnregistreur() override;
    void BeginDoc(TOrientationImpression Orientation, const QString& Titre) override;
    void NewPage() override;
    void EndDoc() override;
    void Abort() override;
    bool Printing() const override { return enCours_; }
    bool Aborted() const override { return abandonne_; }
    QPainter* Canvas() override;
    TGeometrieImpression Geometrie(TOrientationImpression Orientation) const override;

    // Pages drawn so far in the job (images of the printable area, scaled down by 10).
    int pages() const { return pages_; }

private:
    void nouvellePage();
    std::shared_ptr<QStringList> journal_;
    TGeometrieImpression geometrie_;
    TOrientationImpression orientation_ = TOrientationImpression::poPortrait;
    bool enCours_ = false, abandonne_ = false;
    int pages_ = 0;
    QImage image_;
    std::unique_ptr<QPainter> canevas_;
};

// A CUPS server of the test user: configuration in a temporary folder, a loopback port, one raw
// queue "ombrisel" whose backend (a script of the folder) writes each job to a file of its own
// with its copies; CUPS_SERVER points at it. Stopped by its pid.
class ServeurCups {
public:
    ServeurCups();
    ~ServeurCups();
    // Empty when started, else why not (no cupsd, refused start).
    QString erreur() const { return erreur_; }
    QString sortie() const { return sortie_; }
    // Waits for the file of a job (numbered from 1) at most Delai ms; its content, empty on timeout.
    QByteArray attendreSortie(int travail, int delai = 20000) const;
    // The copies the job asked of the queue (0: unknown), once its file arrived.
    int copies(int travail) const;
    // The server's error log (failure messages).
    QByteArray journal() const;

private:
    QString dossier_, sortie_, erreur_;
    qint64 pid_ = 0;
};
