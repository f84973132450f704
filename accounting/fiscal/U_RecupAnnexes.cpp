/*
 * Fills the annex detail files from the review base and totals the rows of the CICE details. An
 * annex filler first runs the common checks, which set the vintage and period that the later steps
 * rely on, then prepares a copy from the model, appends one row per item kept and saves. Saving
 * comes last, so an exception on the way leaves the former dossier copy in place. The CICE checks
 * write nothing: they read an existing dossier copy, whose vintage comes from the statement
 * context instead of Param.
 */
#include "accounting/fiscal/U_RecupAnnexes.h"

#include "accounting/fiscal/U_EtatCourant.h"
#include "accounting/fiscal/U_RecupDetail.h"
#include "data/U_NomsBases.h"
#include "data/U_UtilsDiversRequetes.h"
#include "data/U_ZuvQuery.h"
#include "environment/donnees/D_BDDGuideRev.h"
#include "environment/gestion/U_ContexteGestion.h"
#include "environment/gestion/U_DatesExercice.h"
#include "environment/gestion/U_TypesGestion.h"
#include "foundation/texte/U_UtilsDiversTexte.h"
#include "foundation/texte/U_ZuvException.h"
#include "platform/DateJour.h"

#include <QtCore/QFileInfo>

namespace {

// A date of an item as "dd/mm/yyyy"; empty when it is not after day 0.
QString dateItem(double jour) {
    return jour > 0 ? FormaterDateHeure(QStringLiteral("dd/mm/yyyy"), jour) : QString();
}

// Both bounds are included, and the comparison is by text, not by number, so it suits account
// prefixes cut to the length of the bounds.
bool entre(const QString& texte, const char* bas, const char* haut) {
    return texte >= QLatin1String(bas) && texte <= QLatin1String(haut);
}

// a x r / 100 in ten-thousandths, rounded half to even.
Monnaie appliquerTaux(Monnaie a, Monnaie r) {
    // The product of two 64-bit amounts can exceed 64 bits, hence the wider type until the
    // division is done.
    const __int128 produit = static_cast<__int128>(a.dixMilliemes()) * r.dixMilliemes();
    const __int128 diviseur = 100 * Monnaie::Echelle;
    __int128 q = produit / diviseur;
    const __int128 reste = produit % diviseur;
    const __int128 double_reste = (reste < 0 ? -reste : reste) * 2;
    // The division truncates toward zero, so rounding moves q by one away from zero. On an exact
    // half only an odd q moves: 0.0050 at a rate of 1 gives 0.00005 and becomes 0, while 0.0150
    // gives 0.00015 and becomes 0.0002.
    if (double_reste > diviseur || (double_reste == diviseur && q % 2 != 0))
        q += produit < 0 ? -1 : 1;
    return Monnaie::depuisDixMilliemes(static_cast<qint64>(q));
}

} // namespace

QString NomDetailAnnexe(TAnnexeORI Annexe) {
    switch (Annexe) {
    case taoChargeConstateAvance:
        return QStringLiteral("CA20CHAAVA_DET1-1");
    case taoProduitConstateAvance:
        return QStringLiteral("CA21PROAVA_DET1-1");
    case taoChargeAPayer:
        return QStringLiteral("CA18CHAPAY_DET1-1");
    case taoProduitARecevoir:
        break;
    }
    // The last annex is returned after the switch so that every path yields a name.
    return QStringLiteral("CA17PROREC_DET1-1");
}

void TRecupAnnexeORI::Executer() {
    if (!DataModuleBDDGuideRev().DatabaseD_REVISION.Connected())
        throw EGestion(QStringLiteral("Récupération impossible. ORI non installés !"));
    QString reste = Param;
    int millesime = 0;
    // A vintage that is no number becomes 0 and is refused below, together with an unreadable
    // date.
    FMillesime = EssayerTexteEnEntier(ExtraireElement(reste, u';').trimmed(), millesime) ? millesime : 0;
    QDate fin;
    if (EssayerTexteEnDate(reste.trimmed(), fin) && fin.isValid()) {
        DateFinPeriode = DateEnJour(fin);
        const QDate finExercice = JourEnDate(DateFinExerciceCourant());
        // Only month and year are compared, not the day. With an exercise ending on 31/12/2025,
        // "2025;31/12/2025" gives 0 and "2025;30/06/2025" gives 6.
        FPeriode = fin.year() == finExercice.year() && fin.month() == finExercice.month() ? 0 : fin.month();
    } else {
        DateFinPeriode = 0;
        FPeriode = -1;
    }
    if (FMillesime == 0 || FPeriode == -1)
        throw EGestion(QStringLiteral("Paramètre de millésime ou de période incorrecte !"));
}

QString TRecupAnnexeORI::ConditionExerciceSuivant() const {
    // Needs DateFinPeriode, so TRecupAnnexeORI::Executer must have run. With an exercise ended on
    // 31/12/2025 and a review dated 31/03/2026, the items of the next exercise are taken only for
    // a period ending on 31/03/2026 exactly.
    const bool suivant = RevisionApresFinExercice() && DateRevisionDossier() == DateFinPeriode;
    return suivant ? QStringLiteral("AND (CAO_NP1 = TRUE)") : QStringLiteral("AND (CAO_NP1 = FALSE)");
}

int TRecupAnnexeORI::NombreLignesAnnexe() const {
    auto q = CreerObjetRequete(kDRevision,
                               QStringLiteral("SELECT COUNT(CAO_CODE) AS NB_ENREG FROM CENTRAL_ANNEXE_ORI "
                                              "WHERE (CAO_ANNEXE = %1) %2")
                                   .arg(int(FTypeAnnexe))
                                   .arg(ConditionExerciceSuivant()));
    return q->IsEmpty() ? 0 : q->Fields(0)->AsInteger();
}

void TRecupAnnexeCAP_PAR::Executer() {
    TRecupAnnexeORI::Executer();
    // Prepared before any query, so a missing model stops the filling at once. Without items
    // nothing is appended and Enregistrer stores the model itself.
    TCopieDetail copie = PreparerFichier(NomDetailAnnexe(FTypeAnnexe), FMillesime, true);
    if (NombreLignesAnnexe() > 0) {
        auto q = CreerObjetRequete(kDRevision,
                                   QStringLiteral("SELECT CAO_LIB, CAO_MT FROM CENTRAL_ANNEXE_ORI WHERE "
                                                  "(CAO_ANNEXE = %1) %2 ORDER BY CODE_ORI")
                                       .arg(int(FTypeAnnexe))
                                       .arg(ConditionExerciceSuivant()));
        for (q->First(); !q->Eof(); q->Next())
            copie.Fichier.Lignes << LibelleDetail(q->Fields(0)->AsString()) + u';' + q->Fields(1)->AsString();
    }
    copie.Enregistrer();
}

int TRecupAnnexeConstateAvance::ColonneMontant(const QString& compte) const {
    const QString c3 = compte.left(3), c4 = compte.left(4);
    if (FTypeAnnexe == taoChargeConstateAvance) {
        // Text order lets the bare "486" pass as well as "4860" to "4865", since a prefix sorts
        // before its longer forms. So 486000 goes to column 1, 486600 to column 2, 486800 to
        // column 3, and 487000 to none.
        if (c3 >= QLatin1String("486") && c4 <= QLatin1String("4865"))
            return 1;
        if (c4 == u"4866")
            return 2;
        return entre(c4, "4867", "4869") ? 3 : 0;
    }
    if ((c3 >= QLatin1String("487") && c4 <= QLatin1String("4875")) || c3 == u"194")
        return 1;
    if (c4 == u"4876")
        return 2;
    return entre(c4, "4877", "4879") ? 3 : 0;
}

void TRecupAnnexeConstateAvance::Executer() {
    TRecupAnnexeORI::Executer();
    TCopieDetail copie = PreparerFichier(NomDetailAnnexe(FTypeAnnexe), FMillesime, true);
    if (NombreLignesAnnexe() > 0) {
        auto q = CreerObjetRequete(
            kDRevision, QStringLiteral("SELECT CAO_LIB, CAO_MT, CAO_DATE_DEB, CAO_DATE_FIN, CPT_CODE "
                                       "FROM CENTRAL_ANNEXE_ORI WHERE (CAO_ANNEXE = %1) %2 ORDER BY "
                                       "CODE_ORI")
                            .arg(int(FTypeAnnexe))
                            .arg(ConditionExerciceSuivant()));
        for (q->First(); !q->Eof(); q->Next()) {
            const int colonne = ColonneMontant(q->Fields(4)->AsString());
            // An item whose account fits no column is left out of the annex altogether.
            if (colonne == 0)
                continue;
            QString debut, fin;
            try {
                debut = dateItem(q->Fields(2)->AsDateTime());
                fin = dateItem(q->Fields(3)->AsDateTime());
            } catch (const std::exception&) { // a value that is no date: both left empty
                debut.clear();
                fin.clear();
            }
            QStringList champs{LibelleDetail(q->Fields(0)->AsString()), debut, fin};
            // The amount goes into its own column and the two others get "0": 150 on account 4866
            // ends the row with "0;150;0".
            for (int c = 1; c <= 3; ++c)
                champs << (c == colonne ? q->Fields(1)->AsString() : QStringLiteral("0"));
            copie.Fichier.Lignes << champs.join(u';');
        }
    }
    copie.Enregistrer();
}

void TCalculDetailPointDet::Totaliser(const QString& NomDetail) {
    // Reset first, so that a missing file gives 0 even when the object has already been run.
    FTotMt = Monnaie();
    const QString chemin = CheminCopieDossier(NomDetail, EtatCourant().Millesime());
    if (!QFileInfo(chemin).isFile())
        return;
    const TFichierDetail fichier = LireFichierDetail(chemin);
    // Starts at 1 to skip the header; the message adds one to the index to give the line number as
    // counted in the file.
    for (qsizetype i = 1; i < fichier.Lignes.size(); ++i) {
        const QStringList champs = fichier.Lignes[i].split(u';');
        if (champs.size() < 9)
            throw EConvertError(
                QStringLiteral("Ligne %1 du fichier \"%2\" : moins de neuf champs !").arg(i + 1).arg(chemin));
        const Monnaie a = TexteEnMontant(champs[6]), b = TexteEnMontant(champs[7]),
                      r = TexteEnMontant(champs[8]);
        // A of 1000, B of 200 and a rate of 6 add 48. Each row is rounded before it is added, so
        // the total is a sum of rounded values.
        FTotMt += r != Monnaie() ? appliquerTaux(a - b, r) : Monnaie();
    }
}
