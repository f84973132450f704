/*
 * Plays the office converter without any office program: the call is recorded first, then the
 * test's settings choose between two kinds of exception and writing the prepared bytes.
 */
#include "tests/support/DoubleOffice.h"
#include <QtCore/QBuffer>
#include <QtCore/QFile>
#include <QtGui/QColor>
#include <QtGui/QPageSize>
#include <QtGui/QPainter>
#include <QtGui/QPdfWriter>

namespace test {

void DoubleOffice::ConvertirEnPdf(const QString& Source, const QString& Cible) {
    {
        const std::lock_guard verrou(mutex_);
        Appels.push_back({Source, Cible});
    }
    if (!Present)
        throw EOfficeIndisponible(MessageOfficeIndisponible(Source));
    if (!Erreur.isEmpty())
        throw EOffice(Erreur);
    QFile f(Cible);
    if (!f.open(QIODevice::WriteOnly) || f.write(Pdf) != Pdf.size())
        throw EOffice(QStringLiteral("Impossible d'écrire le fichier \"%1\" !").arg(Cible));
}

QByteArray PdfUnePage(const QColor& couleur) {
    QBuffer tampon;
    tampon.open(QIODevice::WriteOnly);
    {
        // This block ends the painter, then the writer, which completes the PDF before the buffer
        // is read.
        QPdfWriter pdf(&tampon);
        pdf.setPageSize(QPageSize(QPageSize::A6));
        pdf.setPageMargins(QMarginsF(0, 0, 0, 0));
        // At 72 dots per inch, one device unit is one PDF point.
        pdf.setResolution(72);
        QPainter p(&pdf);
        p.fillRect(QRect(0, 0, pdf.width(), pdf.height()), couleur);
    }
    return tampon.data();
}

} // namespace test
