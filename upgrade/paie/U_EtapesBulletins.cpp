/*
 * Rewrites payslip lines already computed in a dossier base, with one step per vintage: 2019, 2020
 * and 2021. A step returns at once on a base of another vintage, then opens its own connection
 * under kMajDPaie, which its queries, memory copies and statements use. It copies into memory the
 * rows that serve as reference or already exist, walks a query of the candidates, and lets a
 * lookup in the copy decide what is written. The steps share no state, and each selects its rows
 * so that work already done is left out of a later run.
 */
#include "upgrade/paie/U_EtapesBulletins.h"
#include "data/U_NomsBases.h"
#include "upgrade/paie/U_ConnexionsPaie.h"

#include "data/U_UtilsDiversDonnees.h"
#include "data/U_UtilsDiversRequetes.h"
#include "data/U_ZuvDataBase.h"
#include "data/U_ZuvQuery.h"
#include "data/U_ZuvTable.h"
#include "foundation/texte/U_UtilsDiversTexte.h"
#include "upgrade/U_EtapeMiseAJour.h"

#include <QtCore/QStringList>
#include <optional>

namespace {

// A memory copy of a query with one index on two fields, current.
std::unique_ptr<TMemDataSet> CopieIndexee(const QString& sql, const QString& index, const QString& champs) {
    return CreerMemTableRequeteIndexee(kMajDPaie, sql, 0, {index}, {champs}, {0}, index);
}

// The new line of a split, appended to the payslip.
void AjouterLigne(TZuvTable& lignes, const QString& libelle, int rubrique, int bulletin) {
    // The record stays open on return: the caller sets the amounts and calls ValiderEnreg. The
    // table has left the line being split, so what is needed from it must be read beforehand.
    AjouterEnreg(lignes, -1);
    Champ(lignes, "LB_LIB")->SetAsString(libelle);
    Champ(lignes, "RUB_CODE")->SetAsInteger(rubrique);
    Champ(lignes, "BUL_CODE")->SetAsInteger(bulletin);
}

} // namespace

// Works on whole ten-thousandths, so no binary fraction enters: a base of 1500.00 (15000000) at
// 7.30 (73000) gives 1095000000000, then 1095000 after the division, that is 109.50.
Monnaie PourcentageMonnaie(Monnaie Base, Monnaie Taux) {
    // The product is in 10^-8; the rate's scale (10^4) and the hundred leave 10^6 to divide by.
    constexpr __int128 diviseur = __int128(Monnaie::Echelle) * 100;
    const __int128 produit = __int128(Base.dixMilliemes()) * Taux.dixMilliemes();
    __int128 quotient = produit / diviseur;
    const __int128 reste = produit % diviseur;
    const __int128 double_reste = (reste < 0 ? -reste : reste) * 2;
    // On a tie an odd quotient moves and an even one stays: 0.0150 at 1.00 gives 1.5
    // ten-thousandths and becomes 2, 0.0050 gives 0.5 and becomes 0. The direction comes from the
    // product, because a quotient of 0 carries no sign.
    if (double_reste > diviseur || (double_reste == diviseur && quotient % 2 != 0))
        quotient += produit < 0 ? -1 : 1;
    return Monnaie::depuisDixMilliemes(qint64(quotient));
}

// What a new line receives is taken off the old one, so the payslip's total is kept. The query is
// ordered by payslip because the transactions below follow its changes of code.
void TMajSeparationLBVaresk2019::Executer() {
    if (MillesimeBase(Param) != 2019)
        return;
    TConnexionEtape connexion(kMajDPaie);
    connexion.OuvrirBase(Param);
    auto lignes = CreerObjetTable(kMajDPaie, QStringLiteral("LIGNE_BULLETIN"), QString(), true, mcRecherche);
    lignes->SetIndexName(QStringLiteral("PrimaryKey"));
    // The lines that hold the parts to move out.
    const auto references = CopieIndexee(
        QStringLiteral("SELECT BUL_CODE, RUB_CODE, LB_MT_1, LB_MT_3, LB_MT_7 FROM LIGNE_BULLETIN WHERE "
                       "((RUB_CODE = 7460) AND "
                       "(LB_MT_7 <> 0)) OR ((RUB_CODE = 7461) AND ((LB_MT_1 <> 0) OR (LB_MT_3 <> 0)))"),
        QStringLiteral("BUL_RUB_CODE"), QStringLiteral("BUL_CODE;RUB_CODE"));
    // Payslips that already hold a new line are left out: a payslip is never split twice.
    auto aSeparer = CreerObjetRequete(
        kMajDPaie,
        QStringLiteral(
            "SELECT LB_CODE, B.BUL_CODE, RUB_CODE, LB_MT_1, LB_MT_2, LB_MT_3, LB_MT_6 FROM LIGNE_BULLETIN LB "
            "INNER JOIN BULLETIN B ON LB.BUL_CODE = B.BUL_CODE WHERE (BUL_PERIODE <> 0) AND (((RUB_CODE = "
            "2561) AND (LB_MT_6 <> 0)) OR (RUB_CODE = 4995)) AND (B.BUL_CODE NOT IN ( SELECT "
            "DISTINCT(BUL_CODE) FROM LIGNE_BULLETIN WHERE (((RUB_CODE = 2563) AND (LB_MT_6 <> 0)) OR "
            "((RUB_CODE = 4997) AND (LB_MT_3 <> 0))))) ORDER BY B.BUL_CODE, RUB_CODE"));

    // One transaction per payslip: a reduced line never stays without its new line.
    std::optional<TBlocTransactionnel> bloc;
    int bulletinBloc = 0;
    for (aSeparer->First(); !aSeparer->Eof(); aSeparer->Next()) {
        const int bulletin = Champ(*aSeparer, "BUL_CODE")->AsInteger();
        const int rubrique = Champ(*aSeparer, "RUB_CODE")->AsInteger();
        const bool varesk = rubrique == 2561;
        // Without a reference line there is no part to move and the line stays as it is. The test
        // comes first so that such a line opens no transaction.
        if (!references->FindKey({QVariant(bulletin), QVariant(varesk ? 7460 : 7461)}) ||
            !lignes->FindKey({QVariant(Champ(*aSeparer, "LB_CODE")->AsInteger())}))
            continue;
        if (!bloc || bulletin != bulletinBloc) {
            if (bloc)
                bloc->Valider();
            bloc.reset();
            bloc.emplace(connexion.Base(), true);
            bulletinBloc = bulletin;
        }
        if (varesk) {
            const Monnaie retraite = Champ(*references, "LB_MT_7")->AsCurrency();
            ModeEdition(*lignes);
            Champ(*lignes, "LB_LIB")->SetAsString(QStringLiteral("Réduction Varesk URSSAF"));
            Champ(*lignes, "LB_MT_6")->SetAsCurrency(Champ(*lignes, "LB_MT_6")->AsCurrency() - retraite);
            ValiderEnreg(*lignes);
            AjouterLigne(*lignes, QStringLiteral("Réduction Varesk retraite"), 2563, bulletin);
            Champ(*lignes, "LB_MT_6")->SetAsCurrency(retraite);
            ValiderEnreg(*lignes);
        } else {
            const Monnaie taux =
                Champ(*references, "LB_MT_1")->AsCurrency() + Champ(*references, "LB_MT_3")->AsCurrency();
            const Monnaie base = Champ(*lignes, "LB_MT_1")->AsCurrency();
            const Monnaie montant = -PourcentageMonnaie(base, taux);
            ModeEdition(*lignes);
            Champ(*lignes, "LB_LIB")->SetAsString(QStringLiteral("Exonération apprenti URSSAF"));
            Champ(*lignes, "LB_MT_2")->SetAsCurrency(Champ(*lignes, "LB_MT_2")->AsCurrency() - taux);
            Champ(*lignes, "LB_MT_3")->SetAsCurrency(Champ(*lignes, "LB_MT_3")->AsCurrency() - montant);
            ValiderEnreg(*lignes);
            AjouterLigne(*lignes, QStringLiteral("Exonération apprenti retraite"), 4997, bulletin);
            Champ(*lignes, "LB_MT_1")->SetAsCurrency(base);
            Champ(*lignes, "LB_MT_2")->SetAsCurrency(taux);
            Champ(*lignes, "LB_MT_3")->SetAsCurrency(montant);
            ValiderEnreg(*lignes);
        }
    }
    // The loop validates a block when the next payslip comes up, so the last one is validated
    // here, if there was any.
    if (bloc)
        bloc->Valider();
}

void TMajExoCovidEff2020::Executer() {
    if (MillesimeBase(Param) != 2020)
        return;
    TConnexionEtape connexion(kMajDPaie);
    connexion.OuvrirBaseDossier(Param);
    const auto existantes =
        CopieIndexee(QStringLiteral("SELECT BULLETIN.BUL_CODE, RUB_CODE FROM BULLETIN INNER JOIN "
                                    "LIGNE_BULLETIN ON BULLETIN.BUL_CODE = "
                                    "LIGNE_BULLETIN.BUL_CODE WHERE (RUB_CODE IN (2989, 2998, 2999))"),
                     QStringLiteral("BUL_RUB_CODE"), QStringLiteral("BUL_CODE;RUB_CODE"));
    auto montants = CreerObjetRequete(
        kMajDPaie,
        QStringLiteral(
            "SELECT RUB_CODE, BULLETIN.BUL_CODE, SUM(LB_MT_1+ LB_MT_2 + LB_MT_3 + LB_MT_4 + LB_MT_5) AS MTT "
            "FROM LIGNE_BULLETIN INNER JOIN BULLETIN ON LIGNE_BULLETIN.BUL_CODE = BULLETIN.BUL_CODE WHERE "
            "(RUB_CODE IN (7089, 7098, 7099)) AND ((LB_MT_1+ LB_MT_2 + LB_MT_3 + LB_MT_4 + LB_MT_5) <> 0) "
            "GROUP BY RUB_CODE, BULLETIN.BUL_CODE"));
    for (montants->First(); !montants->Eof(); montants->Next()) {
        const int calcule = Champ(*montants, "RUB_CODE")->AsInteger();
        const int exoneration = calcule - 4100; // 7089 -> 2989, 7098 -> 2998, 7099 -> 2999
        // The label's number runs against the codes: 2999 is 1, 2998 is 2 and 2989 is 3.
        const QString libelle = exoneration == 2999   ? QStringLiteral("Exonération COVID 1")
                                : exoneration == 2998 ? QStringLiteral("Exonération COVID 2")
                                                      : QStringLiteral("Exonération COVID 3");
        const int bulletin = Champ(*montants, "BUL_CODE")->AsInteger();
        if (existantes->FindKey({QVariant(bulletin), QVariant(exoneration)}))
            continue;
        ExecuterSQL(
            kMajDPaie,
            QStringLiteral(
                "INSERT INTO LIGNE_BULLETIN (RUB_CODE, BUL_CODE, LB_MT_6, LB_LIB) VALUES (%1, %2, %3, "
                "%4)")
                .arg(exoneration)
                .arg(bulletin)
                .arg(MontantEnTexteSQL(-Champ(*montants, "MTT")->AsCurrency()), LitteralTexteJet(libelle)));
    }
}

void TMajPerExoCovid2021::Executer() {
    if (MillesimeBase(Param) != 2021)
        return;
    TConnexionEtape connexion(kMajDPaie);
    connexion.OuvrirBaseDossier(Param);
    // Every statement goes to the base upgraded: the payroll data module may hold another vintage.
    QStringList codes;
    {
        auto etablissements = CreerObjetRequete(
            kMajDPaie,
            QStringLiteral("SELECT ETA_EXO_COVID_DEB, ETA_EXO_COVID_FIN, ETA_CODE FROM ETABLISSEMENT WHERE "
                           "(ETA_EXO_COVID_DEB <> -1) AND (ETA_EXO_COVID_FIN <> -1)"));
        for (etablissements->First(); !etablissements->Eof(); etablissements->Next())
            codes << LitteralTexteJet(Champ(*etablissements, "ETA_CODE")->AsString());
    }
    // An empty list would make the IN conditions below invalid.
    if (codes.isEmpty())
        return;
    const QString liste = codes.join(u',');
    const auto existantes = CopieIndexee(
        QStringLiteral(
            "SELECT ETA_CODE, VAR_PERIODE FROM VARIABLE WHERE (VAR_CODE = 2988) AND (ETA_CODE IN (%1))")
            .arg(liste),
        QStringLiteral("ETA_VAR"), QStringLiteral("ETA_CODE;VAR_PERIODE"));
    auto mois = CreerObjetRequete(
        kMajDPaie,
        QStringLiteral(
            "SELECT SUM(LB_MT_1) AS JANVIER, SUM(LB_MT_2) AS FEVRIER, SUM(LB_MT_4) AS MARS, SUM(LB_MT_5) AS "
            "AVRIL, ETA_CODE, BUL_PERIODE FROM (LIGNE_BULLETIN INNER JOIN BULLETIN ON "
            "LIGNE_BULLETIN.BUL_CODE = BULLETIN.BUL_CODE) INNER JOIN ACTIVITE ON BULLETIN.ACT_CODE = "
            "ACTIVITE.ACT_CODE WHERE (RUB_CODE = 7088) AND (ETA_CODE IN (%1)) GROUP BY ETA_CODE, "
            "BUL_PERIODE")
            .arg(liste));
    // The first query excludes -1, so an establishment cleared here is not taken again by a later
    // run.
    const auto effacer = [](const QString& etablissement) {
        ExecuterSQL(
            kMajDPaie,
            QStringLiteral("UPDATE ETABLISSEMENT SET ETA_EXO_COVID_DEB = -1, ETA_EXO_COVID_FIN = -1 WHERE "
                           "(ETA_CODE = %1)")
                .arg(LitteralTexteJet(etablissement)));
    };
    QString etablissement;
    bool premier = true;
    for (mois->First(); !mois->Eof(); mois->Next()) {
        const QString code = Champ(*mois, "ETA_CODE")->AsString();
        // The query sets no order; a code that came back after another would simply be cleared a
        // second time, with the same result.
        if (premier || code != etablissement)
            effacer(code);
        premier = false;
        etablissement = code;
        int premierMois = 0, dernierMois = 0;
        const char* const colonnes[] = {"JANVIER", "FEVRIER", "MARS", "AVRIL"};
        // The two ends are kept, not the gaps: amounts in February and April give 2 and 4 even
        // with nothing in March. Four zero sums leave 0 and 0, which are stored too.
        for (int m = 1; m <= 4; ++m)
            if (Champ(*mois, colonnes[m - 1])->AsCurrency() != Monnaie()) {
                if (premierMois == 0)
                    premierMois = m;
                dernierMois = m;
            }
        const int periode = Champ(*mois, "BUL_PERIODE")->AsInteger();
        // The grouping gives an establishment and period once, so the copy made before the loop is
        // enough to choose between update and insertion.
        if (existantes->FindKey({QVariant(code), QVariant(periode)}))
            ExecuterSQL(kMajDPaie,
                        QStringLiteral(
                            "UPDATE VARIABLE SET VAR_ELT_9 = %1, VAR_ELT_10 = %2 WHERE (ETA_CODE = %3) AND "
                            "(VAR_PERIODE = %4) AND (VAR_CODE = 2988)")
                            .arg(QString::number(premierMois), QString::number(dernierMois),
                                 LitteralTexteJet(code), QString::number(periode)));
        else
            // An establishment's variable: no activity (0, as the key wants one).
            ExecuterSQL(
                kMajDPaie,
                QStringLiteral("INSERT INTO VARIABLE(VAR_CODE, ETA_CODE, ACT_CODE, VAR_PERIODE, VAR_ELT_9, "
                               "VAR_ELT_10) VALUES (2988, %1, 0, %2, %3, %4)")
                    .arg(LitteralTexteJet(code), QString::number(periode), QString::number(premierMois),
                         QString::number(dernierMois)));
    }
    // The last establishment once more, as the selection ends on it.
    if (!premier)
        effacer(etablissement);
}
