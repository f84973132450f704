/*
 * Keeps an entry line's due dates and analytic rows in step between memory, the dossier base and
 * the replicated web base. The list methods that change rows run the local SQL before they touch
 * the item in memory, so a failed statement leaves the list as it was. Loading goes through one
 * reader that takes its rows from a cache or from a query. New analytic rows pass through
 * InsererAnalytique, whether they come from the list or from the distribution of a line on a key,
 * which first removes the line's old rows.
 */
#include "accounting/entries/U_ListesEcriture.h"

#include "accounting/accounts/U_Analytique.h"
#include "accounting/copieweb/U_EcrituresWeb.h"
#include "accounting/copieweb/U_NiveauEcrituresWeb.h"
#include "accounting/entries/U_CacheEcriture.h"
#include "data/U_NomsBases.h"
#include "data/U_UtilsDiversRequetes.h"
#include "data/U_ZuvDataBase.h"
#include "data/U_ZuvQuery.h"
#include "data/U_ZuvTable.h"
#include "environment/donnees/D_BDDCompta.h"
#include "environment/gestion/U_ContexteGestion.h"
#include "environment/gestion/U_ParametresCompta.h"
#include "environment/gestion/U_TypesGestion.h"
#include "foundation/monnaie/U_UtilsDiversFormat.h"
#include "foundation/texte/U_UtilsDiversTexte.h"
#include "platform/DateJour.h"

#include <QtCore/QDate>
#include <algorithm>
#include <stdexcept>

namespace {

// The entry of a line (0 when the line is gone).
int ecritureDeLigne(int LeCode) {
    auto q = CreerObjetRequete(
        kDCompta, QStringLiteral("SELECT ECR_CODE FROM LIGNE_ECRITURE WHERE LE_CODE = %1").arg(LeCode));
    // A caller may ask about a line that no longer exists, so the empty result is tested before
    // the first field is read.
    return q->IsEmpty() ? 0 : q->Fields(0)->AsInteger();
}

// The web copy of a line's due dates or analytic rows follows the local change that was just
// written, as a road of its own (or with the road under way): none reads the web copy, and a
// refusal keeps the line's entry behind there.
void envoyerLigneWeb(const QString& Operation, int LeCode, const QStringList& Requetes) {
    // Without replication nothing is prepared for the web, and the entry of the line is not even
    // looked up.
    if (!RepliquerSurBaseWeb())
        return;
    TEcrituresWeb web(Operation);
    // The requests only know the line, while the web side tracks whole entries, so the line's
    // entry is looked up in the local base and noted before sending.
    web.NoterEcriture(ecritureDeLigne(LeCode));
    web.Ajouter(Requetes);
    web.Envoyer();
}

// A null character stands for "no payment mode" and is written as an empty text; premierCaractere
// does the reverse on reading, so an empty field comes back as a null character.
QString caractere(QChar c) {
    return LitteralTexteJet(c.isNull() ? QString() : QString(c));
}
QChar premierCaractere(const QString& t) {
    return t.isEmpty() ? QChar() : t.at(0);
}

// The line's rows read from the cache (the rows of its code on the current index) or, without
// one, from the query; each one handed to lire.
template <class Lecture>
void parcourirLignesListe(int LgnEcr, TCacheEcriture* Cache, const QString& sql, Lecture lire) {
    // The cache replaces the query completely: a line not found there gives no rows, without a
    // second try in the base, and the rows come in the order of the cache's index rather than in
    // that of the ORDER BY.
    if (Cache) {
        TMemDataSet& t = Cache->Table();
        // The key is the line code alone, so the current index of the table must start with
        // LE_CODE.
        if (!t.Active() || !t.FindKey({QVariant(qlonglong(LgnEcr))}))
            return;
        // FindKey stands on the first row of the line and rows of one line follow each other on
        // the index, so the first different code ends the walk. The field object is fetched once
        // and follows the cursor, which is left after the group.
        for (TField* le = t.FieldByName(QStringLiteral("LE_CODE")); !t.Eof() && le->AsInteger() == LgnEcr;
             t.Next())
            lire(static_cast<TMemDataSet&>(t));
        return;
    }
    // The query text must hold a single %1, the place of the line code.
    auto q = CreerObjetRequete(kDCompta, sql.arg(LgnEcr));
    for (q->First(); !q->Eof(); q->Next())
        lire(static_cast<TMemDataSet&>(*q));
}

} // namespace

// ---- Common part

template <class TEnreg, class IListe> void TListeDansLigneEcr<TEnreg, IListe>::SetCount(int Nombre) {
    // A negative count is treated as 0 and empties the list.
    Nombre = std::max(Nombre, 0);
    // Shrinking goes through retirer from the end: with 5 items and Nombre = 3, items 4 and 3 go
    // and the resize below changes nothing. With Nombre = 7 the loop does not run and the resize
    // appends two default items.
    while (Count() > Nombre)
        retirer(Count() - 1);
    items_.resize(size_t(Nombre));
}

template <class TEnreg, class IListe> void TListeDansLigneEcr<TEnreg, IListe>::ToutSupprimerCache() {
    while (!items_.empty())
        retirer(Count() - 1);
}

template <class TEnreg, class IListe> void TListeDansLigneEcr<TEnreg, IListe>::ToutSupprimer() {
    // Supprimer shortens the list, so going down keeps the remaining indexes valid. If one
    // deletion raises, the items after it are already gone with their rows, while that item and
    // those before it stay.
    for (int i = Count() - 1; i >= 0; --i)
        this->Supprimer(i);
    ToutSupprimerCache();
}

template <class TEnreg, class IListe> const TEnreg& TListeDansLigneEcr<TEnreg, IListe>::item(int i) const {
    // Both bounds are tested on the signed index, before the conversion to size_t would turn a
    // negative value into a huge one.
    if (i < 0 || i >= Count())
        throw std::out_of_range("TListeDansLigneEcr");
    return items_[size_t(i)];
}

template <class TEnreg, class IListe> TEnreg& TListeDansLigneEcr<TEnreg, IListe>::item(int i) {
    // Goes through the const version so that the bounds check exists once; dropping const is
    // legitimate here because the object itself is not const.
    return const_cast<TEnreg&>(std::as_const(*this).item(i));
}

template <class TEnreg, class IListe> void TListeDansLigneEcr<TEnreg, IListe>::retirer(int i) {
    // Called for its bounds check alone: erase on a position outside the vector would be undefined
    // behaviour instead of an exception.
    item(i);
    items_.erase(items_.begin() + i);
}

// The template bodies are in this source file, so other units can only link to the instantiations
// made here. A list of another record type needs its own line.
template class TListeDansLigneEcr<TEcheance, IListeEcheances>;
template class TListeDansLigneEcr<TAnalytique, IListeAnalytique>;

// ---- Due dates

void TListeEcheances::Ajouter(double EchDate, Monnaie EchMontant, int EchValEcr, int EchBqeDossier,
                              int EchBqeTiers, QChar EchRegl, bool ModeRapide, int) {
    // Tested before anything is added, so the refused due date leaves the first one in place.
    if (FExportIN && !items_.empty())
        throw EGestion(QStringLiteral("Dans un export IN il est impossible d'avoir plusieurs échéances !"));
    // Stays the item's code when the export mode skips the insertion.
    int code = -3;
    if (!FExportIN) {
        // The third argument asks for the new ECH_CODE to be read back. Fast mode saves that
        // reading and gives the item -1, which later makes Modifier and Supprimer refuse it.
        const qint64 lu = ExecuterSQLInsert(
            kDCompta,
            QStringLiteral("INSERT INTO ECHEANCE (LE_CODE, ECH_DATE, ECH_MONTANT, ECH_VAL_ECR, "
                           "ECH_BQE_DOSSIER, ECH_BQE_TIERS, "
                           "ECH_REGL) VALUES (%1, %2, %3, %4, %5, %6, %7)")
                .arg(QString::number(FLeCode), LitteralDateSerial(EchDate), MontantEnTexteSQL(EchMontant),
                     QString::number(EchValEcr), QString::number(EchBqeDossier), QString::number(EchBqeTiers),
                     caractere(EchRegl)),
            !ModeRapide, QStringLiteral("ECH_CODE"));
        code = ModeRapide ? -1 : int(lu);
    }
    // Reached only once the insertion has succeeded, so outside the export mode an item added here
    // has its row.
    items_.push_back({FLeCode, code, EchDate, EchMontant, EchValEcr, EchBqeDossier, EchBqeTiers, EchRegl});
    if (!FExportIN)
        envoyerLigneWeb(QStringLiteral("Echéances de la ligne %1").arg(FLeCode), FLeCode,
                        RequetesEcheancesWeb(FLeCode));
}

void TListeEcheances::Modifier(int Idx, const TEcheance& Echeance) {
    // The row code comes from the item held in the list, not from the record received, so a caller
    // cannot redirect the update to another row by passing a different ECH_CODE. The test for -1
    // applies in the export mode too.
    const int code = item(Idx).ECH_CODE;
    if (code == -1)
        throw EGestion(QStringLiteral("Impossible de modifier une échéance vide !"));
    TEcheance e = Echeance;
    e.ECH_CODE = code;
    if (!FExportIN) {
        // LE_CODE is written from the record, not from FLeCode, so the caller must fill it with
        // the line that is to own the due date; the web sending below uses that same line.
        ExecuterSQL(
            kDCompta,
            QStringLiteral("UPDATE ECHEANCE SET ECH_DATE = %1, ECH_MONTANT = %2, ECH_VAL_ECR = %3, "
                           "ECH_BQE_DOSSIER = %4, ECH_BQE_TIERS = %5, ECH_REGL = %6, LE_CODE = %7 WHERE "
                           "(ECH_CODE = %8)")
                .arg(LitteralDateSerial(e.ECH_DATE), MontantEnTexteSQL(e.ECH_MONTANT),
                     QString::number(e.ECH_VAL_ECR), QString::number(e.ECH_BQE_DOSSIER),
                     QString::number(e.ECH_BQE_TIERS), caractere(e.ECH_REGL), QString::number(e.LE_CODE),
                     QString::number(code)));
        envoyerLigneWeb(QStringLiteral("Echéances de la ligne %1").arg(e.LE_CODE), e.LE_CODE,
                        RequetesEcheancesWeb(e.LE_CODE));
    }
    item(Idx) = e;
}

void TListeEcheances::Supprimer(int Num) {
    const int code = item(Num).ECH_CODE;
    if (!FExportIN) {
        // The row can only be found by its code, so an item without one is refused. In the export
        // mode there is no row to find and the item is simply removed.
        if (code == -1)
            throw EGestion(QStringLiteral("Impossible de supprimer une échéance vide !"));
        ExecuterSQL(kDCompta, QStringLiteral("DELETE * FROM ECHEANCE WHERE (ECH_CODE = %1)").arg(code));
        // Only this row is removed on the web, where ECH_CODE_MDB holds the local code. The local
        // statement uses the Jet form DELETE *, the web one plain DELETE FROM.
        envoyerLigneWeb(QStringLiteral("Echéances de la ligne %1").arg(FLeCode), FLeCode,
                        {QStringLiteral("DELETE FROM ECHEANCE WHERE (ECH_CODE_MDB = %1)").arg(code)});
    }
    retirer(Num);
}

void TListeEcheances::ChargerEcheances(int LgnEcr, TCacheEcriture* CacheEchEcr) {
    // The list now belongs to the loaded line, and later additions go to it. Rows are appended to
    // the items already present, so a list being reused must be cleared first.
    FLeCode = LgnEcr;
    parcourirLignesListe(
        LgnEcr, CacheEchEcr,
        QStringLiteral("SELECT * FROM ECHEANCE WHERE (LE_CODE = %1) ORDER BY ECH_DATE, ECH_CODE"),
        [this, LgnEcr](TMemDataSet& t) {
            items_.push_back({LgnEcr, t.FieldByName(QStringLiteral("ECH_CODE"))->AsInteger(),
                              t.FieldByName(QStringLiteral("ECH_DATE"))->AsFloat(),
                              t.FieldByName(QStringLiteral("ECH_MONTANT"))->AsCurrency(),
                              t.FieldByName(QStringLiteral("ECH_VAL_ECR"))->AsInteger(),
                              t.FieldByName(QStringLiteral("ECH_BQE_DOSSIER"))->AsInteger(),
                              t.FieldByName(QStringLiteral("ECH_BQE_TIERS"))->AsInteger(),
                              premierCaractere(t.FieldByName(QStringLiteral("ECH_REGL"))->AsString())});
        });
}

// ---- Analytic lines

void TListeAnalytique::Ajouter(const QString& AnaN1, const QString& AnaN2, const QString& AnaN3,
                               Monnaie AnaDeb, Monnaie AnaCre, bool ModeRapide) {
    // The two tests are equal when both amounts are zero or both are non-zero, and both cases are
    // refused: 100 and 0 give true and false and pass, 0 and 0 give false twice and raise. A
    // negative amount counts as filled in.
    if ((AnaDeb != Monnaie()) == (AnaCre != Monnaie()))
        throw EGestion(QStringLiteral("Analytique : impossible de renseigner le débit et le crédit !"));
    int code = -3;
    // One of the amounts is zero at this point, so the sum is the other one and AnaCre alone
    // decides the side: debit 0 and credit 50 give a credit row of 50. The insertion also takes
    // care of the web copy.
    if (!FExportIN)
        code = InsererAnalytique(AnaCre != Monnaie(), AnaN1, AnaN2, AnaDeb + AnaCre, AnaN3, FLeCode,
                                 Monnaie(), !ModeRapide);
    items_.push_back({FLeCode, code, AnaN1, AnaN2, AnaN3, AnaDeb, AnaCre});
}

void TListeAnalytique::Modifier(int Idx, const TAnalytique& Analytique, QChar MonnaieEcr, double LeTaux) {
    // As for due dates, the item's own code designates the row and replaces the one in the record.
    const int code = item(Idx).ANA_CODE;
    if (code == -1)
        throw EGestion(QStringLiteral("Impossible de modifer une ligne analytique vide !"));
    TAnalytique a = Analytique;
    a.ANA_CODE = code;
    if (!FExportIN) {
        // When the entry is in the dossier's currency the pivot amounts are the original ones,
        // without conversion.
        Monnaie debPiv = a.ANA_DEB, crePiv = a.ANA_CRE;
        const QChar dossier = MonnaieDossierCourant();
        if (MonnaieEcr != dossier) {
            debPiv = ConvertirMontantMonnaie(dossier, MonnaieEcr, 0, a.ANA_DEB, LeTaux);
            crePiv = ConvertirMontantMonnaie(dossier, MonnaieEcr, 0, a.ANA_CRE, LeTaux);
        }
        // Both sides are rewritten, which lets an amount move from debit to credit without leaving
        // the old one behind. Ajouter's check that one side only is filled is not repeated here,
        // so it is up to the caller.
        ExecuterSQL(
            kDCompta,
            QStringLiteral("UPDATE ANALYTIQUE SET ANA_N1 = %1, ANA_N2 = %2, ANA_N3 = %3, ANA_DEB_ORG = %4, "
                           "ANA_CRE_ORG = %5, ANA_DEB_PIV = %6, ANA_CRE_PIV = %7, LE_CODE = %8 WHERE "
                           "(ANA_CODE = %9)")
                .arg(LitteralTexteJet(a.ANA_N1), LitteralTexteJet(a.ANA_N2), LitteralTexteJet(a.ANA_N3),
                     MontantEnTexteSQL(a.ANA_DEB), MontantEnTexteSQL(a.ANA_CRE), MontantEnTexteSQL(debPiv),
                     MontantEnTexteSQL(crePiv), QString::number(a.LE_CODE), QString::number(code)));
    }
    item(Idx) = a;
}

void TListeAnalytique::Supprimer(int Num) {
    const int code = item(Num).ANA_CODE;
    if (!FExportIN) {
        if (code == -1)
            throw EGestion(QStringLiteral("Impossible de supprimer une ligne analytique vide !"));
        ExecuterSQL(kDCompta, QStringLiteral("DELETE * FROM ANALYTIQUE WHERE (ANA_CODE = %1)").arg(code));
    }
    // In memory the item goes last, after its row, so that a refused or failed deletion keeps it
    // in the list.
    retirer(Num);
}

void TListeAnalytique::ChargerAnalytique(int LgnEcr, TCacheEcriture* CacheAnaEcr) {
    FLeCode = LgnEcr;
    parcourirLignesListe(LgnEcr, CacheAnaEcr,
                         QStringLiteral("SELECT * FROM ANALYTIQUE WHERE (LE_CODE = %1) ORDER BY ANA_CODE"),
                         [this, LgnEcr](TMemDataSet& t) {
                             // The amounts are the ORG ones, in the entry's currency; the pivot
                             // amounts are not kept in the list, which is why Modifier computes
                             // them again.
                             items_.push_back({LgnEcr, t.FieldByName(QStringLiteral("ANA_CODE"))->AsInteger(),
                                               t.FieldByName(QStringLiteral("ANA_N1"))->AsString(),
                                               t.FieldByName(QStringLiteral("ANA_N2"))->AsString(),
                                               t.FieldByName(QStringLiteral("ANA_N3"))->AsString(),
                                               t.FieldByName(QStringLiteral("ANA_DEB_ORG"))->AsCurrency(),
                                               t.FieldByName(QStringLiteral("ANA_CRE_ORG"))->AsCurrency()});
                         });
}

// ---- Analytic rows and distribution keys

const QString CleRepartitionDefaut = QStringLiteral("#ANA");

namespace {

// What is needed to convert an amount of a line into the dossier's currency; date is a day number,
// 0 when the entry's year and month form no valid date.
struct TContexteLigne {
    QChar monnaie;
    double date = 0;
    double taux = 0;
};

double dateLigne(int annee, int mois, int jour) {
    const QDate premier(annee, mois, 1);
    if (!premier.isValid())
        return 0;
    // The day is brought back inside the month: 31 in February 2023 is clamped to 28 and gives the
    // 28th, and a day of 0 gives the 1st.
    return DateEnJour(premier.addDays(std::clamp(jour, 1, premier.daysInMonth()) - 1));
}

// Currency, date and rate of a line: from the data module's tables when they stand on it, else
// read from the base.
TContexteLigne contexteLigne(int LeCode) {
    TDataModuleBDDCompta& m = DataModuleBDDCompta();
    TZuvTable* lignes = m.TableLIGNE_ECRITURE();
    TZuvTable* ecritures = m.TableECRITURE();
    const auto champ = [](TMemDataSet* t, const char* nom) {
        return t->FieldByName(QString::fromLatin1(nom));
    };
    // The open tables serve only if the line table stands on this very line and the entry table on
    // its entry; otherwise currency or rate would come from another record. The field reads come
    // last because they need open, non-empty tables.
    if (lignes && ecritures && lignes->Active() && ecritures->Active() && !lignes->IsEmpty() &&
        !ecritures->IsEmpty() && champ(lignes, "LE_CODE")->AsInteger() == LeCode &&
        champ(lignes, "ECR_CODE")->AsInteger() == champ(ecritures, "ECR_CODE")->AsInteger())
        return {premierCaractere(champ(ecritures, "ECR_MON")->AsString()),
                dateLigne(champ(ecritures, "ECR_ANNEE")->AsInteger(),
                          champ(ecritures, "ECR_MOIS")->AsInteger(), champ(lignes, "LE_JOUR")->AsInteger()),
                champ(lignes, "LE_TAUX")->AsFloat()};
    // The currency and the month belong to the entry, the day and the rate to the line, hence the
    // join.
    auto q = CreerObjetRequete(
        kDCompta, QStringLiteral("SELECT ECR_ANNEE, ECR_MOIS, ECR_MON, LE_JOUR, LE_TAUX FROM "
                                 "LIGNE_ECRITURE INNER JOIN ECRITURE ON (LIGNE_ECRITURE.ECR_CODE = "
                                 "ECRITURE.ECR_CODE) WHERE (LE_CODE = %1)")
                      .arg(LeCode));
    if (q->IsEmpty())
        throw EGestion(QStringLiteral("Ligne écriture %1 non trouvée !").arg(LeCode));
    return {premierCaractere(champ(q.get(), "ECR_MON")->AsString()),
            dateLigne(champ(q.get(), "ECR_ANNEE")->AsInteger(), champ(q.get(), "ECR_MOIS")->AsInteger(),
                      champ(q.get(), "LE_JOUR")->AsInteger()),
            champ(q.get(), "LE_TAUX")->AsFloat()};
}

} // namespace

int InsererAnalytique(bool Credit, const QString& N1, const QString& N2, Monnaie Montant, const QString& N3,
                      int LeCode, Monnaie Qte, bool RenvoyerCode) {
    // Read before any writing, so an unknown line raises while the base is still untouched.
    const TContexteLigne ligne = contexteLigne(LeCode);
    const QChar dossier = MonnaieDossierCourant();
    // The pivot amount equals the original when the currencies match; otherwise it is converted
    // with the date and rate of the line.
    const Monnaie pivot = ligne.monnaie == dossier ? Montant
                                                   : ConvertirMontantMonnaie(dossier, ligne.monnaie,
                                                                             ligne.date, Montant, ligne.taux);
    // Completes two column names at once, since %1 appears twice: a credit fills ANA_CRE_ORG and
    // ANA_CRE_PIV, and the debit columns are not named in the insertion.
    const QString cote = Credit ? QStringLiteral("CRE") : QStringLiteral("DEB");
    const qint64 code = ExecuterSQLInsert(
        kDCompta,
        QStringLiteral("INSERT INTO ANALYTIQUE (ANA_N1, ANA_N2, ANA_N3, ANA_%1_ORG, ANA_%1_PIV, LE_CODE, "
                       "ANA_QTE) VALUES (%2, %3, %4, %5, %6, %7, %8)")
            .arg(cote, LitteralTexteJet(N1), LitteralTexteJet(N2), LitteralTexteJet(N3),
                 MontantEnTexteSQL(Montant), MontantEnTexteSQL(pivot), QString::number(LeCode),
                 MontantEnTexteSQL(Qte)),
        RenvoyerCode, QStringLiteral("ANA_CODE"));
    // The web line's rows as the dossier holds them.
    envoyerLigneWeb(QStringLiteral("Analytique de la ligne %1").arg(LeCode), LeCode,
                    RequetesAnalytiqueWeb(LeCode));
    SupprimerSectionAnaRev(N1, N2, N3);
    return RenvoyerCode ? int(code) : -1;
}

QString CleRepartitionAutoCompte(const QString& CptCode) {
    auto compte = CreerObjetRequete(
        kDCompta,
        QStringLiteral("SELECT CR_CODE FROM COMPTE WHERE (CPT_CODE = %1)").arg(LitteralTexteJet(CptCode)));
    const QString cle = compte->IsEmpty() ? QString() : compte->Fields(0)->AsString();
    // An unknown account and an account without a key both end here, with the same empty answer.
    if (cle.isEmpty())
        return QString();
    auto auto_ =
        CreerObjetRequete(kDCompta, QStringLiteral("SELECT CR_AUTO FROM CLE_REPARTITION WHERE (CR_CODE = %1)")
                                        .arg(LitteralTexteJet(cle)));
    // The key must exist and be marked automatic; a code in the account that matches no key gives
    // an empty result as well.
    return !auto_->IsEmpty() && auto_->Fields(0)->AsBoolean() ? cle : QString();
}

void CreerCleRepartitionDefaut() {
    auto q = CreerObjetRequete(
        kDCompta,
        QStringLiteral("SELECT COUNT(CR_CODE) AS CRDEFAUT FROM CLE_REPARTITION WHERE CR_CODE = '#ANA'"));
    // COUNT gives one row even when nothing matches, so the field can be read without testing for
    // an empty result. An existing key is left alone, including any change made to its lines.
    if (q->FieldByName(QStringLiteral("CRDEFAUT"))->AsInteger() != 0)
        return;
    ExecuterSQL(
        kDCompta,
        QStringLiteral("INSERT INTO CLE_REPARTITION (CR_CODE, CR_LIB) VALUES ('#ANA', 'Clé analytique par "
                       "défaut')"));
    // A single line at 100 percent sends the whole amount to the section #ANA.
    ExecuterSQL(
        kDCompta,
        QStringLiteral("INSERT INTO LIGNE_REPARTITION (LR_REPARTITION, LR_ORDRE, CR_CODE, LR_N1) VALUES "
                       "(100, 0, '#ANA', '#ANA')"));
}

void RepartirLigneSelonCle(int LeCode, const QString& CrCode) {
    // One road: the web copy takes the line's rows once they are all written.
    TEcrituresWeb web(QStringLiteral("Analytique de la ligne %1").arg(LeCode));
    // The old rows go first on both sides, otherwise the new distribution would add to them.
    SupprimerAnalytiqueLigne(LeCode);
    SupprimerAnalytiqueLigneWeb(LeCode);
    auto ligne = CreerObjetRequete(
        kDCompta,
        QStringLiteral("SELECT LE_DEB_ORG, LE_CRE_ORG FROM LIGNE_ECRITURE WHERE (LE_CODE = %1)").arg(LeCode));
    // A missing line counts as zero on both sides: each part is then zero, nothing is inserted and
    // InsererAnalytique is not reached to raise its error.
    const Monnaie debit =
        ligne->IsEmpty() ? Monnaie() : ligne->FieldByName(QStringLiteral("LE_DEB_ORG"))->AsCurrency();
    const Monnaie credit =
        ligne->IsEmpty() ? Monnaie() : ligne->FieldByName(QStringLiteral("LE_CRE_ORG"))->AsCurrency();
    // The side follows the line: a zero debit means the amount is taken from the credit.
    const bool auCredit = debit == Monnaie();
    const Monnaie total = auCredit ? credit : debit;
    // In the key's order, so that the same row always takes what is left.
    auto cle = CreerObjetRequete(
        kDCompta, QStringLiteral("SELECT * FROM LIGNE_REPARTITION WHERE (CR_CODE = %1) ORDER BY "
                                 "LR_ORDRE")
                      .arg(LitteralTexteJet(CrCode)));
    // Serves to recognise the last row, so it must be the full number of rows of the key. A key
    // without rows leaves the line with no analytic rows.
    const int nb = cle->RecordCount();
    Monnaie reste = total;
    int i = 0;
    for (cle->First(); !cle->Eof(); cle->Next()) {
        ++i;
        // The last row ignores its own percentage and absorbs the rounding: 100.00 on three rows
        // of 33.3 percent gives 33.30, 33.30, then 33.40. A key with one row therefore gives it
        // the full amount.
        const Monnaie part =
            i < nb ? ArrondirMontant(cle->FieldByName(QStringLiteral("LR_REPARTITION"))->AsFloat() / 100.0 *
                                     total.versDouble())
                   : reste;
        // The row is already counted in i, so skipping it does not disturb the detection of the
        // last one.
        if (part == Monnaie())
            continue;
        InsererAnalytique(auCredit, cle->FieldByName(QStringLiteral("LR_N1"))->AsString(),
                          cle->FieldByName(QStringLiteral("LR_N2"))->AsString(), part,
                          cle->FieldByName(QStringLiteral("LR_N3"))->AsString(), LeCode, Monnaie(), false);
        reste -= part;
    }
    web.Envoyer();
}

void SupprimerAnalytiqueLigne(int LeCode) {
    if (AnalytiqueActive())
        ExecuterSQL(kDCompta, QStringLiteral("DELETE * FROM ANALYTIQUE WHERE (LE_CODE = %1)").arg(LeCode));
}

void SupprimerAnalytiqueLigneWeb(int LeCode) {
    // The web base numbers its lines itself: its own le_code links the two tables, and the local
    // code is matched against le_code_mdb. The join therefore finds the rows, and only those of
    // analytique are deleted.
    if (AnalytiqueActive())
        envoyerLigneWeb(
            QStringLiteral("Analytique de la ligne %1").arg(LeCode), LeCode,
            {QStringLiteral(
                 "delete analytique from ligne_ecriture inner join analytique on "
                 "ligne_ecriture.le_code = analytique.le_code where ligne_ecriture.le_code_mdb = %1")
                 .arg(LeCode)});
}
