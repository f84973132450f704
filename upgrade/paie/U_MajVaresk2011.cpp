/*
 * Lists the employees of a payroll base whose activity starts or ends around January 2012, and
 * marks its establishments for a new calculation. The step itself creates a window, gives it the
 * path of the base and shows it. The list reads the shift setting, derives the dates from it and
 * builds the display lines; the marking rewrites each establishment's progress text. Both work
 * through a logical base name that must already be open.
 */
#include "upgrade/paie/U_MajVaresk2011.h"

#include "data/U_UtilsDiversDonnees.h"
#include "data/U_UtilsDiversRequetes.h"
#include "data/U_ZuvDataBase.h"
#include "foundation/noyau/U_CreerFiches.h"
#include "platform/DateJour.h"
#include "upgrade/paie/F_MajVaresk2011.h"

namespace {

TFormMajVaresk2011* FormMajVaresk2011 = nullptr;

QString TexteDate(double jour) {
    return JourEnDate(jour).toString(QStringLiteral("dd/MM/yyyy"));
}

} // namespace

void TMajVaresk2011::Executer() {
    CreerFiche<TFormMajVaresk2011>(FormMajVaresk2011);
    FormMajVaresk2011->SetCheminBase(Param);
    FormMajVaresk2011->AfficherFeuille();
}

TListeVaresk2011::TListeVaresk2011(const QString& Base, const QString& CodeDossier)
    : base_(Base), codeDossier_(CodeDossier) {}

void TListeVaresk2011::Periode(bool Decalage, QDate& Debut, QDate& Fin) {
    Debut = Decalage ? QDate(2011, 12, 1) : QDate(2012, 1, 1);
    // 2012 is a leap year, so February runs to the 29th.
    Fin = Decalage ? QDate(2012, 1, 31) : QDate(2012, 2, 29);
}

bool TListeVaresk2011::Decalage() const {
    auto q =
        CreerObjetRequete(base_, QStringLiteral("SELECT PAR_PAIE_DECAL FROM ") + NomTableParametre(base_));
    // A parameter table without a row counts as no shift.
    return !q->IsEmpty() && q->FieldByName(QStringLiteral("PAR_PAIE_DECAL"))->AsBoolean();
}

QStringList TListeVaresk2011::Lignes() const {
    QDate debut, fin;
    Periode(Decalage(), debut, fin);
    const QString borneDebut =
        QStringLiteral("DATESERIAL(%1, %2, %3)").arg(debut.year()).arg(debut.month()).arg(debut.day());
    const QString borneFin =
        QStringLiteral("DATESERIAL(%1, %2, %3)").arg(fin.year()).arg(fin.month()).arg(fin.day());
    // Each date is tested alone: an activity begun in 2005 and ended in January 2012 is listed,
    // while one that spans the whole period is not.
    auto q = CreerObjetRequete(
        base_,
        QStringLiteral(
            "SELECT ACTIVITE.ETA_CODE, ACTIVITE.SAL_CODE, ACT_DATE_ENT, ACT_DATE_SOR, SAL_NOM, SAL_NOM_MAR, "
            "SAL_PRE FROM SALARIE INNER JOIN ACTIVITE ON SALARIE.SAL_CODE = ACTIVITE.SAL_CODE WHERE "
            "((ACT_DATE_ENT >= %1) AND (ACT_DATE_ENT <= %2)) OR ((ACT_DATE_SOR >= %1) AND (ACT_DATE_SOR "
            "<= %2))")
            .arg(borneDebut, borneFin));
    if (q->IsEmpty())
        return {QStringLiteral(
            "Aucun salarié n'a de date de début et/ou de fin d'activité depuis le 1er janvier 2012.")};
    QStringList r;
    const auto champ = [&q](const char* nom) { return q->FieldByName(QString::fromLatin1(nom)); };
    for (q->First(); !q->Eof(); q->Next()) {
        const QString eta = champ("ETA_CODE")->AsString();
        // The cut to 50 characters applies to the first name and name together, so codes and dates
        // keep their full length.
        QString ligne = (eta == QLatin1String("#DOS") ? codeDossier_ : eta) + QStringLiteral(" / ") +
                        champ("SAL_CODE")->AsString() + u' ' +
                        QString(champ("SAL_PRE")->AsString().trimmed() + u' ' +
                                champ("SAL_NOM_MAR")->AsString().trimmed())
                            .left(50) +
                        QStringLiteral(" Activité du ") + TexteDate(champ("ACT_DATE_ENT")->AsDateTime());
        // An exit date of 0 means none, and the line then stops at the entry date.
        const double sortie = champ("ACT_DATE_SOR")->AsDateTime();
        if (sortie != 0)
            ligne += QStringLiteral(" au ") + TexteDate(sortie);
        r << ligne;
    }
    return r;
}

QString TRecalculVaresk2011::Avancement(const QString& Avancement) {
    // "ABCDEFGHIJKLMN" becomes "XXCDEFGHIJKL": the first two characters are replaced, the next ten
    // kept and the rest dropped. A text of two characters or fewer gives "XX" alone, and applying
    // this twice changes nothing more.
    return QStringLiteral("XX") + Avancement.mid(2, 10);
}

void TRecalculVaresk2011::Executer(const QString& Base) {
    // Codes and progress texts are read to the end before the table is updated.
    QList<std::pair<QString, QString>> etablissements;
    {
        auto q = CreerObjetRequete(Base, QStringLiteral("SELECT * FROM ETABLISSEMENT"));
        for (q->First(); !q->Eof(); q->Next())
            etablissements.append({q->FieldByName(QStringLiteral("ETA_CODE"))->AsString(),
                                   q->FieldByName(QStringLiteral("ETA_AVANC"))->AsString()});
    }
    for (const auto& [code, avancement] : etablissements)
        ExecuterSQL(Base, QStringLiteral("UPDATE ETABLISSEMENT SET ETA_AVANC = %1 WHERE (ETA_CODE = %2)")
                              .arg(LitteralTexteJet(Avancement(avancement)), LitteralTexteJet(code)));
}
