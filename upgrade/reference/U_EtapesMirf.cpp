/*
 * Fills the MIRF table of the accounting commons from one text file per word type, and lets a
 * second step send that table to the web base. The loading writes row by row and stops at once
 * when the table already holds a row. The copying builds no rows itself: it gives
 * CopierTableBaseWeb the table's definition, its columns and the query to read. It sends what MIRF
 * holds at that moment, so it belongs after the loading.
 */
#include "upgrade/reference/U_EtapesMirf.h"

#include "data/U_NomsBases.h"
#include "data/U_UtilsDiversRequetes.h"
#include "data/U_ZuvDataBase.h"
#include "environment/miseajour/U_MAJBase.h"
#include "platform/Chemins.h"
#include "upgrade/U_EtapeMiseAJour.h"
#include "upgrade/reference/U_OutilsReference.h"

#include <QtCore/QFileInfo>
#include <QtCore/QSet>
#include <algorithm>

const char* const TypesMirf[7] = {"AVOIR", "DATE", "HT", "PIECE", "SEPFACT", "TTC", "TVA"};

void TMajMirf::Executer() {
    // The accounting commons being upgraded: the application's once they are open.
    TBaseApplicationOuEtape commun(kCCompta, kMajCCompta, Param);
    const QString& base = commun.Nom();
    if (NbEnreg(base, QStringLiteral("MIRF")) > 0)
        return;
    // Asked only once MIRF is known to be empty, so commons already loaded log nothing about a
    // missing program folder.
    if (!TDossiersEtape(QStringLiteral("TMajMirf"), QStringLiteral("lu"), {TReglageDossier::Programme})
             .Renseignes())
        return;
    const QString programmes = DossierReglage(TReglageDossier::Programme);
    for (const char* t : TypesMirf) {
        const QString type = QString::fromLatin1(t);
        const QString fichier = TrouverFichierSansCasse(programmes, QStringLiteral("MIRF_") + type);
        if (!QFileInfo::exists(fichier))
            continue;
        QStringList mots = LireLignesAnsi(fichier);
        // Stable, so words that differ only by case keep the order of the file and the first one
        // is inserted: "Tva" before "TVA" leaves "Tva".
        std::stable_sort(mots.begin(), mots.end(), [](const QString& a, const QString& b) {
            return a.compare(b, Qt::CaseInsensitive) < 0;
        });
        // The words of the type already there, compared as the index compares them (without regard
        // to case).
        QSet<QString> presents;
        for (const QString& mot : mots) {
            const QString cle = mot.toCaseFolded();
            if (presents.contains(cle))
                continue;
            presents.insert(cle);
            ExecuterSQL(base, QStringLiteral("INSERT INTO MIRF (MI_TYPE, MI_VALEUR) VALUES (%1, %2)")
                                  .arg(LitteralTexteJet(type), LitteralTexteJet(mot)));
        }
    }
}

void TMajMirfMySQL::Executer() {
    // MI_ID is left out of the columns, so the server numbers the rows. As the values are taken by
    // position from SELECT *, MI_TYPE and MI_VALEUR must remain the first two fields of MIRF.
    CopierTableBaseWeb(
        *this, QStringLiteral("mirf"),
        QStringLiteral("CREATE TABLE IF NOT EXISTS `mirf` (`MI_TYPE` varchar(10) COLLATE latin1_bin NOT NULL "
                       "DEFAULT '',`MI_VALEUR` varchar(50) COLLATE latin1_bin NOT NULL DEFAULT '',`MI_ID` "
                       "int(11) NOT NULL AUTO_INCREMENT,PRIMARY KEY (`MI_TYPE`,`MI_VALEUR`),UNIQUE KEY "
                       "`MI_ID_UNIQUE` (`MI_ID`)) ENGINE=MyISAM DEFAULT CHARSET=latin1 COLLATE=latin1_bin;"),
        QStringLiteral("MI_TYPE, MI_VALEUR"), QStringLiteral("SELECT * FROM MIRF"));
}
