// The bank-statement road of the web copy's failure tables (FixturePanneWeb): a batch the client
// assigned on the web, taken into the dossier.
#pragma once
#include "tests/accounting/panneweb/FixturePanneWeb.h"

#include "accounting/copieweb/U_MarquesWeb.h"
#include "accounting/entries/web/U_RecupCptZuvBanque.h"
#include "accounting/entries/web/U_RecupEcrWeb.h"

#include <QtCore/QLatin1String>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <gtest/gtest.h>
#include <memory>

namespace cas_integration_web {

// Batch code of the current run. preparerCas raises passage before each preparation, so the first
// run gets 101 and the second 102: rows that earlier runs left in the dossier base keep codes of
// their own.
inline int lot(const FixturePanneWeb& f) {
    return 100 + f.passage;
}
// Code of bank line i of the run's batch, the same on both bases: run 1 gives 1011 and 1012, run 2
// gives 1021 and 1022. An i above 9 would run into the next run's codes.
inline int ligneBancaire(const FixturePanneWeb& f, int i) {
    return 1000 + 10 * f.passage + i;
}
// Tells from the dossier base alone whether the batch was taken: the preparation inserts one TACHE
// row for it, so a count of 0 means the road removed that row. Both checks below choose their
// expected rows from this answer.
inline bool loteTraite(const FixturePanneWeb& f) {
    return FixturePanneWeb::valeurLocale(
               QStringLiteral("SELECT COUNT(*) FROM TACHE WHERE ZUV_CODE = %1").arg(lot(f))) ==
           QStringLiteral("0");
}

// The review of the web data, open from the preparation of a road to its end.
inline std::unique_ptr<TRecupEcrWeb>& revue() {
    // Held in a static because the preparation and the road are separate lambdas that capture
    // nothing, and the object must outlive the first. When the road runs in a child process, the
    // reset there leaves this process's object in place until the next preparation replaces it.
    static std::unique_ptr<TRecupEcrWeb> r;
    return r;
}

// A batch of two bank lines, assigned on the web to 60700000 and 70700000.
inline const TCasPanne kReleve{
    "Releve",
    [](FixturePanneWeb& f) {
        // A batch an earlier run left on the web (not taken, or its process killed) is taken off,
        // so that each run of the road meets the same rows.
        for (const QString& reste : FixturePanneWeb::web(
                 QStringLiteral("SELECT SE_REQUETE FROM SYNCHRO_ENREG WHERE SE_FONC_CODE = 'CIRB'"))) {
            // The batch's rows go before its SYNCHRO_ENREG row, the one the loop finds codes by: a
            // cleanup interrupted here is found again by the next run.
            for (const char* table : {"ZUV_BANQUE_INFO", "ZUV_BANQUE_RELEVE"})
                FixturePanneWeb::executerWebDirect(
                    QStringLiteral("DELETE FROM %1 WHERE ZUV_CODE = %2").arg(QLatin1String(table), reste));
            FixturePanneWeb::executerWebDirect(
                QStringLiteral("DELETE FROM SYNCHRO_ENREG WHERE SE_REQUETE = '%1'").arg(reste));
        }
        const int b = lot(f);
        ExecuterSQL(QStringLiteral("DB_C_COMPTA"),
                    QStringLiteral("INSERT INTO ZUV_BANQUE (ZUV_CODE, ZUV_CODE_REPLICA, ZUV_AVANC, "
                                   "CAB_CODE, DOS_CODE) VALUES (%1, 0, 0, \"\", \"\")")
                        .arg(b));
        // Amounts are text because they are pasted into the SQL as they stand. The account goes to
        // the web row only.
        const struct {
            int i;
            const char *libelle, *debit, *credit, *compte;
        } lignes[] = {{1, "Frais", "12.5", "0", "60700000"}, {2, "Vente", "0", "30", "70700000"}};
        for (const auto& l : lignes) {
            // ZUV_LI_CPT starts empty, which lets the check tell an untaken line from an assigned
            // one. The three chained arg calls fill %1 to %3, then the last one fills %4 to %6,
            // each used twice.
            ExecuterSQL(
                QStringLiteral("DB_D_COMPTA"),
                QStringLiteral(
                    "INSERT INTO ZUV_BANQUE_LIGNE (ZUV_LI_CODE, ZUV_LI_LOT, ZUV_LI_ORDRE, ZUV_CODE, "
                    "ZUV_LI_CPT, "
                    "ZUV_LI_LIB, ZUV_LI_LIBM, ZUV_LI_PIE, ZUV_LI_PIEM, ZUV_LI_DEB, ZUV_LI_DEBM, ZUV_LI_CRE, "
                    "ZUV_LI_CREM, ZUV_LI_NAT, ZUV_LI_NATM, ZUV_LI_NOTE, ZUV_LI_DAT, ZUV_LI_DATM, ZUV_LI_GED) "
                    "VALUES (%1, 1, %2, %3, \"\", \"%4\", \"%4\", \"\", \"\", %5, %5, %6, %6, \"O\", \"O\", "
                    "\"\", DATESERIAL(2025, 5, 2), DATESERIAL(2025, 5, 2), \"\")")
                    .arg(ligneBancaire(f, l.i))
                    .arg(l.i)
                    .arg(b)
                    .arg(QLatin1String(l.libelle), QLatin1String(l.debit), QLatin1String(l.credit)));
            FixturePanneWeb::executerWebDirect(
                QStringLiteral("INSERT INTO ZUV_BANQUE_INFO (ZUV_CODE, ZUV_LI_CODE, ZUV_CPT, ZUV_LIB, "
                               "ZUV_LIBCPLT, ZUV_NOTE, "
                               "ZUV_DEB, ZUV_CRE, ZUV_DATE, ZUV_PIECE, ZUV_LI_GED) VALUES (%1, %2, '%3', "
                               "'%4', '', '', %5, %6, "
                               "'2025-05-02', '', '')")
                    .arg(b)
                    .arg(ligneBancaire(f, l.i))
                    .arg(QLatin1String(l.compte), QLatin1String(l.libelle), QLatin1String(l.debit),
                         QLatin1String(l.credit)));
        }
        // The row loteTraite counts; without it the batch would pass for taken before the road
        // ran.
        ExecuterSQL(
            QStringLiteral("DB_D_COMPTA"),
            QStringLiteral("INSERT INTO TACHE (TA_SUJET, TA_TERMINE, ZUV_CODE) VALUES (\"Lot\", TRUE, %1)")
                .arg(b));
        FixturePanneWeb::executerWebDirect(
            QStringLiteral("INSERT INTO ZUV_BANQUE_RELEVE (ZUV_CODE, BQR_ETAB) VALUES (%1, '30004')").arg(b));
        FixturePanneWeb::executerWebDirect(
            QStringLiteral("INSERT INTO SYNCHRO_ENREG (SE_FONC_CODE, SE_REQUETE, SE_COMMENTAIRE) VALUES "
                           "('CIRB', '%1', 'Mai')")
                .arg(b));
        // The review window stored the web assignments; it stays open while the batches are taken.
        revue() = std::make_unique<TRecupEcrWeb>();
        // Loaded during the preparation, before the relay's statement list is cleared and its stop
        // set, so these statements are not among those the road is stopped at.
        ASSERT_TRUE(revue()->ChargerReleves());
    },
    [](FixturePanneWeb& f) {
        TRecuperationCptZuvBanque().Executer();
        // Closed inside the road, so whatever its destruction sends also happens under the failure
        // being tried.
        revue().reset();
        f.toucher(TGenreRetardWeb::Releve, QString::number(lot(f)));
    },
    // Taken whole (the lines assigned, the task gone) or not at all.
    [](FixturePanneWeb& f) {
        const bool traite = loteTraite(f);
        // One account assigned and the other empty matches neither list, so a batch taken by
        // halves fails here.
        EXPECT_EQ(FixturePanneWeb::local(
                      QStringLiteral("SELECT ZUV_LI_CPT FROM ZUV_BANQUE_LIGNE WHERE ZUV_CODE = %1 ORDER BY "
                                     "ZUV_LI_CODE")
                          .arg(lot(f))),
                  traite ? (QStringList{QStringLiteral("60700000"), QStringLiteral("70700000")})
                         : (QStringList{QString(), QString()}));
    },
    [](FixturePanneWeb& f) {
        // Read again since the dossier has been reopened by now. The web copy must agree with it:
        // no rows left for a taken batch, else the two lines and the one SYNCHRO_ENREG row still
        // there.
        const bool traite = loteTraite(f);
        const QString b = QString::number(lot(f));
        EXPECT_EQ(FixturePanneWeb::web(
                      QStringLiteral("SELECT COUNT(*) FROM ZUV_BANQUE_INFO WHERE ZUV_CODE = %1").arg(b)),
                  QStringList{traite ? QStringLiteral("0") : QStringLiteral("2")});
        EXPECT_EQ(FixturePanneWeb::web(
                      QStringLiteral("SELECT COUNT(*) FROM SYNCHRO_ENREG WHERE SE_REQUETE = '%1'").arg(b)),
                  QStringList{traite ? QStringLiteral("0") : QStringLiteral("1")});
    }};

} // namespace cas_integration_web
