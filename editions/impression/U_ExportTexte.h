// Text export of a report: the report engine hands the filter every text it draws on a page with
// its position, and the filter writes each page as lines of quoted fields, every field followed by
// ";", in reading order (top to bottom, then left to right, texts less than 6 pixels apart
// vertically sharing a line). Only texts are exported: lines, frames and pictures are not.
//
// The file is rewritten from empty at the start of the export, in Windows-1252 (a character
// outside it becomes "?") with CR LF line ends; a page ends with a line break. Quotes inside a
// text are not escaped; non-breaking spaces, "ÿ" and ";" become blanks so that a text never adds
// a column. Positions are the engine's (96-dpi pixels from the sheet's corner). File errors raise
// EInOutError.
#pragma once
#include "platform/rendu/Rapport.h"

#include <QtCore/QList>
#include <QtCore/QString>
#include <memory>

class QFile;

// One text drawn on the page and its position.
struct TTexteExport {
    QString Texte;
    double X = 0;
    double Y = 0;
};

class TTexteExportFilter : public TQRExportFilter {
public:
    explicit TTexteExportFilter(const QString& FileName);
    ~TTexteExportFilter() override;

    void Start(int PaperWidth, int PaperHeight, const QFont& Font) override;
    void NewPage() override;
    void TextOut(double X, double Y, const QFont& Font, const QColor& BGColor, Qt::Alignment Alignment,
                 const QString& Text) override;
    void EndPage() override;
    void Finish() override;

    // Pages begun.
    int NbPages = 0;
    // The texts of the current page, in drawing order.
    QList<TTexteExport> ListeTextes;

private:
    void ecrire(const QByteArray& Octets);
    std::unique_ptr<QFile> FicTxt;
};
