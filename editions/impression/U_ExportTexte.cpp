/*
 * Gathers the texts of a page in memory and writes them when the page ends, because drawing order
 * need not be reading order. Start opens the file, NewPage empties the list, TextOut fills it,
 * EndPage sorts and writes it, and Finish closes the file. Writing without an open file raises the
 * same error as a failed write.
 */
#include "editions/impression/U_ExportTexte.h"

#include "foundation/fichiers/U_UtilsDiversFichiers.h"
#include "foundation/texte/U_UtilsDiversTexte.h"
#include "platform/CodePages.h"

#include <QtCore/QFile>

namespace {
// Vertical distance under which two texts stand on the same line.
constexpr double Tolerance = 6;
} // namespace

TTexteExportFilter::TTexteExportFilter(const QString& FileName) : TQRExportFilter(FileName) {}

TTexteExportFilter::~TTexteExportFilter() = default;

void TTexteExportFilter::Start(int, int, const QFont&) {
    FicTxt = std::make_unique<QFile>(FileName);
    if (!FicTxt->open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        // Dropping the unopened file makes a later Finish do nothing and a later write raise.
        FicTxt.reset();
        throw EInOutError(QStringLiteral("Impossible d'écrire le fichier \"%1\" !").arg(FileName));
    }
    NbPages = 0;
    ListeTextes.clear();
}

void TTexteExportFilter::NewPage() {
    ++NbPages;
    ListeTextes.clear();
}

void TTexteExportFilter::TextOut(double X, double Y, const QFont&, const QColor&, Qt::Alignment,
                                 const QString& Text) {
    QString texte = Text;
    RemplacerChaine(texte, QString(QChar(0x00A0)), QStringLiteral(" "), true);
    RemplacerChaine(texte, QString(QChar(0x00FF)), QStringLiteral(" "), true);
    RemplacerChaine(texte, QStringLiteral(";"), QStringLiteral(" "), true);
    ListeTextes.append(TTexteExport{texte, X, Y});
}

void TTexteExportFilter::ecrire(const QByteArray& Octets) {
    // A partial write counts as a failure too.
    if (!FicTxt || FicTxt->write(Octets) != Octets.size())
        throw EInOutError(QStringLiteral("Impossible d'écrire le fichier \"%1\" !").arg(FileName));
}

void TTexteExportFilter::EndPage() {
    static const QByteArray FinLigne("\r\n");
    // Sorting consumes a copy, so ListeTextes keeps its drawing order until the next page.
    QList<TTexteExport> travail = ListeTextes;
    QByteArray page;
    bool dejaEcrit = false;
    double yPrecedent = 0;
    while (!travail.isEmpty()) {
        qsizetype choisi = 0;
        for (qsizetype i = 0; i < travail.size(); ++i) {
            const TTexteExport& c = travail.at(choisi);
            const TTexteExport& r = travail.at(i);
            // A text wins when it is at least 6 higher, or on the same line and further left. With
            // (300,100), (10,103) and (10,120), the second is written first, then the first on the
            // same line; 120 >= 100 + 6 then starts a new line.
            if (r.Y <= c.Y - Tolerance || (c.Y - Tolerance < r.Y && r.Y <= c.Y + Tolerance && r.X < c.X))
                choisi = i;
        }
        const TTexteExport candidat = travail.takeAt(choisi);
        if (dejaEcrit && candidat.Y >= yPrecedent + Tolerance)
            page += FinLigne;
        page += '"' + UnicodeVersAnsi(candidat.Texte) + "\";";
        dejaEcrit = true;
        yPrecedent = candidat.Y;
    }
    // Ends the page's last line; a page without text still gives one empty line.
    if (NbPages > 0)
        page += FinLigne;
    ecrire(page);
}

void TTexteExportFilter::Finish() {
    if (!FicTxt)
        return;
    // Data still buffered is written here, so a full disk may show up only now. The file is
    // released before the throw, and a second call then returns at once.
    const bool ecrit = FicTxt->flush();
    FicTxt->close();
    const bool ferme = FicTxt->error() == QFileDevice::NoError;
    FicTxt.reset();
    if (!ecrit || !ferme)
        throw EInOutError(QStringLiteral("Impossible d'écrire le fichier \"%1\" !").arg(FileName));
}
