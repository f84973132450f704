// The payroll bases of the recalculation steps: the generated vintage of the steps' firm copied to
// the years the steps are written for, with a small set of establishments, activities, payslips
// and lines; the queue of DB_TEMP read back in order.
#pragma once
#include "data/U_UtilsDiversDonnees.h"
#include "data/U_UtilsDiversRequetes.h"
#include "tests/support/FixtureEtapesPaie.h"
#include "upgrade/U_CatalogueEtapes.h"

#include <QtCore/QFile>

// Gives the recalculation tests a small, known payroll base and reads back the queue that the
// steps fill. Each test starts from a 2020 base holding two establishments and no activity,
// payslip or line, then adds rows through activite and bulletin. Those helpers write to the 2020
// file whatever year is under test, and base makes another year's file by copying it on first
// request. Rows meant for that copy must be in place before then, because an existing copy is not
// refreshed. The queue is read from DB_TEMP, apart from the yearly files.
class FixtureRecalcul : public FixtureEtapesPaie {
protected:
    FixtureRecalcul() : FixtureEtapesPaie({2020}) {}

    void SetUp() override {
        FixtureEtapesPaie::SetUp();
        EnregistrerEtapesMiseAJour();
        // Steps append to a queue that is already there, so rows left by an earlier test would mix
        // with the new ones.
        DetruireTableTemp(QStringLiteral("DB_TEMP"), QStringLiteral("TMP_RECALCUL"));
        executer(
            basePaie(2020),
            {QStringLiteral("DELETE FROM LIGNE_BULLETIN"), QStringLiteral("DELETE FROM BULLETIN"),
             QStringLiteral("DELETE FROM ACTIVITE"), QStringLiteral("DELETE FROM VARIABLE"),
             QStringLiteral("DELETE FROM ETABLISSEMENT"),
             QStringLiteral(
                 "INSERT INTO ETABLISSEMENT (ETA_CODE, ETA_AVANC, ETA_PER_EXO_COVID_19, "
                 "ETA_EXO_COVID_19_JUIN_SEPT, ETA_EXO_COVID_19_OCT_DEC) VALUES ('E1', '', -1, -1, -1)"),
             QStringLiteral(
                 "INSERT INTO ETABLISSEMENT (ETA_CODE, ETA_AVANC, ETA_PER_EXO_COVID_19, "
                 "ETA_EXO_COVID_19_JUIN_SEPT, ETA_EXO_COVID_19_OCT_DEC) VALUES ('E2', '', -1, -1, -1)")});
        // The item families sit in the cPaieCD base, outside the yearly file, so they are emptied
        // separately.
        executer(cPaieCD(), {QStringLiteral("DELETE FROM FAMILLE_RUBRIQUE")});
    }

    // The dossier's payroll base of a year: the prepared vintage copied once.
    QString cheminBase(int annee) const {
        // Only the path is built here; nothing is created, so a test can also name a base that
        // does not exist.
        return basePaie(2020).replace(QStringLiteral("2020.MDB"), QStringLiteral("%1.MDB").arg(annee));
    }
    QString base(int annee) {
        const QString chemin = cheminBase(annee);
        if (annee != 2020 && !QFile::exists(chemin))
            QFile::copy(basePaie(2020), chemin);
        return chemin;
    }
    // The employee code follows the activity number: activity 2 belongs to S2. The dates go in
    // unquoted, as SQL expressions such as DATESERIAL(2012, 2, 15).
    void activite(int act, const char* eta, const char* entree, const char* sortie = nullptr) {
        executer(basePaie(2020),
                 {QStringLiteral("INSERT INTO ACTIVITE (ACT_CODE, SAL_CODE, ETA_CODE, ACT_DATE_ENT, "
                                 "ACT_DATE_SOR) VALUES (%1, 'S%1', '%2', %3, %4)")
                      .arg(act)
                      .arg(QLatin1String(eta), QLatin1String(entree),
                           sortie ? QLatin1String(sortie) : QLatin1String("NULL"))});
    }
    // A payslip of a period (the 1st to the 28th of its month, paid on the 30th) with its lines,
    // each "RUB" or "RUB:column=value,...".
    void bulletin(int bul, int act, int periode, const QStringList& lignesBulletin = {},
                  const char* ppCode = "N") {
        // Period 0 has no month of its own, so it takes January's dates while BUL_PERIODE still
        // holds 0.
        const int mois = std::max(periode, 1);
        QStringList sql{
            QStringLiteral(
                "INSERT INTO BULLETIN (BUL_CODE, ACT_CODE, BUL_PERIODE, PP_CODE, BUL_DEB, BUL_FIN, "
                "BUL_DATE_REGL) VALUES (%1, %2, %3, '%4', DATESERIAL(2020, %5, 1), "
                "DATESERIAL(2020, %5, 28), DATESERIAL(2020, %5, 30))")
                .arg(bul)
                .arg(act)
                .arg(periode)
                .arg(QLatin1String(ppCode))
                .arg(mois)};
        for (const QString& l : lignesBulletin) {
            // On payslip 1, "7561:LB_MT_6=5" becomes columns BUL_CODE, RUB_CODE, LB_MT_6 with
            // values 1, 7561, 5. Values are pasted in as SQL, and a comma starts the next column,
            // so decimals need a point.
            QStringList colonnes{QStringLiteral("BUL_CODE"), QStringLiteral("RUB_CODE")};
            QStringList valeurs{QString::number(bul), l.section(u':', 0, 0)};
            const QString reste = l.section(u':', 1);
            if (!reste.isEmpty())
                for (const QString& affectation : reste.split(u',')) {
                    colonnes << affectation.section(u'=', 0, 0);
                    valeurs << affectation.section(u'=', 1);
                }
            sql << QStringLiteral("INSERT INTO LIGNE_BULLETIN (%1) VALUES (%2)")
                       .arg(colonnes.join(QStringLiteral(", ")), valeurs.join(QStringLiteral(", ")));
        }
        TJetStore s(basePaie(2020));
        for (const QString& instruction : sql)
            s.executer(instruction);
    }

    static bool fileExiste() {
        return TableExiste(QStringLiteral("DB_TEMP"), QStringLiteral("TMP_RECALCUL"));
    }
    // The queue in REC_IDX order: "BUL_CODE|period|ACT_CODE|ETA_CODE|vintage|bound" per row, and
    // the formulas apart.
    static QStringList file(QStringList* formules = nullptr, const QString& colonnes = QString()) {
        QStringList r;
        if (!fileExiste())
            return r;
        auto q = CreerObjetRequete(
            QStringLiteral("DB_TEMP"),
            colonnes.isEmpty()
                ? QStringLiteral("SELECT BUL_CODE, BUL_PERIODE, ACT_CODE, ETA_CODE, MILLESIME, "
                                 "RUB_BORNE, RUB_RECALCULER FROM TMP_RECALCUL ORDER BY REC_IDX")
                : colonnes);
        for (q->First(); !q->Eof(); q->Next()) {
            QStringList valeurs;
            for (int i = 0; i < q->FieldCount() - 1; ++i)
                valeurs << q->Fields(i)->AsString().trimmed();
            r << valeurs.join(u'|');
            // The formula is kept untrimmed because some end with a line break that the tests
            // compare.
            if (formules)
                *formules << q->Fields(q->FieldCount() - 1)->AsString();
        }
        return r;
    }
};
