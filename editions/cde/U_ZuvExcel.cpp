/*
 * Converts a workbook to PDF through the office provider, translates English print names in a
 * list, and refuses add-in requests with a logged line and a fixed result. The renaming works on
 * the caller's list in memory and opens no workbook. The conversion reports failure by an empty
 * name, so callers must test it before using the file.
 */
#include "editions/cde/U_ZuvExcel.h"
#include "foundation/echanges/U_Office.h"
#include "foundation/noyau/U_JournalErreurs.h"
#include "foundation/noyau/U_UtilsDivers.h"
#include "platform/Chemins.h"
#include "platform/Plateforme.h"
#include <QtCore/QFile>
#include <QtCore/QFileInfo>

namespace {

void macroComplNonGeree(const QString& operation, const QString& fichier) {
    EcrireErreur(
        QStringLiteral(
            "ZuvExcel.%1 : les macros complémentaires d'Excel ne sont pas gérées sur ce système (%2)")
            .arg(operation, fichier));
}

void renommer(QStringList& noms, const QString& anglais, const QString& francais) {
    for (qsizetype i = noms.size() - 1; i >= 0; --i) {
        QString& nom = noms[i];
        if (!nom.contains(anglais, Qt::CaseSensitive))
            continue;
        // The search for "!" runs backwards from the English name, so the sheet prefix survives
        // and the rest is replaced. In "Feuil1!Print_Area" the name is at 7 and "!" at 6, so the
        // first 7 characters are kept. Text after the English name is lost: "Print_Area_2" gives
        // "Zone_d_impression".
        const qsizetype feuille = nom.lastIndexOf(u'!', nom.indexOf(anglais));
        nom = (feuille >= 0 ? nom.left(feuille + 1) : QString()) + francais;
    }
}

} // namespace

int ZuvExcel::ExcelMacroComplInstalle(const QString& FichierXLA) {
    macroComplNonGeree(QStringLiteral("ExcelMacroComplInstalle"), FichierXLA);
    return -1;
}

bool ZuvExcel::ExcelActiverMacroCompl(const QString& FichierXLA, const QString&) {
    macroComplNonGeree(QStringLiteral("ExcelActiverMacroCompl"), FichierXLA);
    return false;
}

void ZuvExcel::ExcelRenommerPrintAreaTitles(QStringList& Noms) {
    renommer(Noms, QStringLiteral("Print_Area"), QStringLiteral("Zone_d_impression"));
    renommer(Noms, QStringLiteral("Print_Titles"), QStringLiteral("Impression_des_titres"));
}

QString ZuvExcel::EnregistrerFichierExcelEnPdf(const QString& FichierExcel) {
    // RepTempSysteme is joined to the name as it stands, so it must already end with a separator.
    const QString dossier = RepTempSysteme.isEmpty() ? RepertoireTemporairePrive() + u'/' : RepTempSysteme;
    // Only the last extension is replaced: "bilan.v2.xlsx" gives "bilan.v2.pdf". Workbooks of the
    // same name from different folders share one target.
    const QString cible =
        dossier + QFileInfo(CheminUnix(FichierExcel)).completeBaseName() + QStringLiteral(".pdf");
    try {
        const auto office = FournisseurOffice();
        // Opening: no office suite, or no workbook to open.
        if (!office->Disponible())
            throw EOfficeIndisponible(MessageOfficeIndisponible(FichierExcel));
        if (!QFileInfo(CheminUnix(FichierExcel)).isFile())
            throw EOffice(QStringLiteral("Le fichier \"%1\" est introuvable !").arg(FichierExcel));
        // Removed before converting, so a failed conversion cannot leave an older PDF that looks
        // like the new one.
        if (QFileInfo::exists(cible) && !QFile::remove(cible))
            throw EOffice(QStringLiteral("Impossible de remplacer le fichier \"%1\" !").arg(cible));
        try {
            office->ConvertirEnPdf(FichierExcel, cible);
            return cible;
        } catch (const std::exception& e) {
            // Conversion failures are logged with the operation and the workbook; failures before
            // that reach the outer handler, which logs the message alone. Both end in the empty
            // name.
            EcrireErreur(QStringLiteral("Erreur EnregistrerFichierExcelEnPdf: ") + FichierExcel + u'|' +
                         MessageException(e));
        }
    } catch (const std::exception& e) {
        EcrireLigneErreur(MessageException(e));
    }
    return QString();
}
