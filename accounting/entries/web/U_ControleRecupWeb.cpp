/*
 * Totals the local and web accounting bases per account and merges both into one memory table that
 * shows where they differ. PreparerTable must run first, because it creates the fields and the
 * CPT_CODE index that Comparer searches. Comparer builds its queries from FiltreLocal and the two
 * RequeteTotaux functions, writes the local rows, then matches each web row to them by account
 * code. Both passes add to the grand totals in the result, and the two optional callbacks report
 * progress as rows are read.
 */
#include "accounting/entries/web/U_ControleRecupWeb.h"

#include "data/U_UtilsDiversRequetes.h"
#include "data/U_ZuvDataBase.h"
#include "data/U_ZuvQuery.h"
#include "foundation/monnaie/U_UtilsDiversFormat.h"
#include "foundation/noyau/U_ReglagesMonnaie.h"
#include "foundation/noyau/U_UtilsDivers.h"
#include "foundation/texte/U_UtilsDiversTexte.h"
#include "platform/DateJour.h"
#include "platform/dataset/TMemDataSet.h"

#include <QtCore/QDate>
#include <QtCore/QVariant>

namespace {

// The names of the two sums must match the aliases in both queries, and ECART_SOLDE also appears
// literally in the table filter. The _I fields hold the web amounts.
const QString kCptCode = QStringLiteral("CPT_CODE");
const QString kCptLib = QStringLiteral("CPT_LIB");
const QString kSommeDebit = QStringLiteral("SOMME_DEBIT");
const QString kSommeCredit = QStringLiteral("SOMME_CREDIT");
const QString kSolde = QStringLiteral("SOLDE");
const QString kSommeDebitI = QStringLiteral("SOMME_DEBIT_I");
const QString kSommeCreditI = QStringLiteral("SOMME_CREDIT_I");
const QString kSoldeI = QStringLiteral("SOLDE_I");
const QString kEcartDebit = QStringLiteral("ECART_DEBIT");
const QString kEcartCredit = QStringLiteral("ECART_CREDIT");
const QString kEcartSolde = QStringLiteral("ECART_SOLDE");

// The totals of the current row of a totals statement.
struct TLigneTotaux {
    QString code;
    QString libelle;
    Monnaie debit;
    Monnaie credit;
};

// Rounding each sum as it is read lets the balances and differences derived from it be compared
// exactly with zero.
TLigneTotaux lireLigne(TZuvQuery& q) {
    // Columns 0 and 1 by position: a store names a joined column by its table when it likes.
    return {q.Fields(0)->AsString(), q.Fields(1)->AsString(),
            ArrondiMonnaie(q.FieldByName(kSommeDebit)->AsCurrency()),
            ArrondiMonnaie(q.FieldByName(kSommeCredit)->AsCurrency())};
}

void ecrire(TMemDataSet& t, const QString& champ, Monnaie valeur) {
    t.FieldByName(champ)->SetAsCurrency(valeur);
}

} // namespace

// Closing the table and dropping its fields and indexes first lets the same table be prepared
// again without duplicate definitions.
void TControleRecupWeb::PreparerTable(TMemDataSet& Table) {
    Table.Close();
    Table.SupprimerChamps();
    Table.IndexDefs.clear();
    const struct {
        const QString& nom;
        const char* titre;
    } montants[] = {
        {kSolde, "Solde"},        {kSoldeI, "Solde i-Ordane Vantor"},       {kEcartSolde, "Ecart solde"},
        {kSommeDebit, "Débit"},   {kSommeDebitI, "Débit i-DareduDarera"},   {kEcartDebit, "Ecart débit"},
        {kSommeCredit, "Crédit"}, {kSommeCreditI, "Crédit i-DareduDarera"}, {kEcartCredit, "Ecart crédit"}};
    Table.CreerChamp(kCptCode, ftString, 20)->SetDisplayLabel(QStringLiteral("Compte"));
    Table.CreerChamp(kCptLib, ftString, 255)->SetDisplayLabel(QStringLiteral("Intitulé"));
    for (const auto& m : montants) {
        TField* f = Table.CreerChamp(m.nom, ftCurrency);
        f->SetDisplayLabel(QString::fromUtf8(m.titre));
        f->Alignment = Qt::AlignRight;
        // A null amount gives an empty text, while a zero is formatted like other amounts.
        f->OnGetText = [](TField* Champ, QString& Texte, bool) {
            Texte = Champ->IsNull() ? QString() : TexteMontant(Champ->AsCurrency());
        };
    }
    Table.AddIndex(QStringLiteral("PrimaryKey"), kCptCode, ixPrimary);
    Table.SetIndexName(QStringLiteral("PrimaryKey"));
    Table.SetFilter(QStringLiteral("(ECART_SOLDE <> 0)"));
    Table.SetFiltered(false);
    Table.Open();
}

// The result is either a whole WHERE clause or an empty string, so RequeteTotaux can insert it
// unchanged. In mode 3 the test against 0 is needed because 0 is below any later value date:
// without it, entries with no validation date would pass.
QString TControleRecupWeb::FiltreLocal(int ModePublication, double DateValeur) {
    switch (ModePublication) {
    case 1:
    case 2:
    case 4:
        return QStringLiteral("WHERE (DATESERIAL(ECR_ANNEE, ECR_MOIS, LE_JOUR) <= %1)")
            .arg(LitteralDateSerial(JourEnDate(DateValeur)));
    case 3:
        return QStringLiteral("WHERE ((ECR_DATE_VAL <> 0) AND (ECR_DATE_VAL <= %1))")
            .arg(LitteralDateSerial(JourEnDate(DateValeur)));
    default:
        return QString();
    }
}

// Filtre goes between the joins and GROUP BY, so it must be empty or a complete WHERE clause. The
// inner join on COMPTE leaves out lines whose account is not in that table.
QString TControleRecupWeb::RequeteTotaux(const QString& Filtre) {
    return QStringLiteral("SELECT LIGNE_ECRITURE.CPT_CODE, COMPTE.CPT_LIB, Sum(LIGNE_ECRITURE.LE_DEB_ORG) AS "
                          "SOMME_DEBIT, "
                          "Sum(LIGNE_ECRITURE.LE_CRE_ORG) AS SOMME_CREDIT FROM ECRITURE INNER JOIN "
                          "(LIGNE_ECRITURE INNER "
                          "JOIN COMPTE ON LIGNE_ECRITURE.CPT_CODE = COMPTE.CPT_CODE) ON ECRITURE.ECR_CODE = "
                          "LIGNE_ECRITURE.ECR_CODE ") +
           Filtre + QStringLiteral(" GROUP BY LIGNE_ECRITURE.CPT_CODE, COMPTE.CPT_LIB;");
}

// The RIGHT JOIN keeps lines whose account is missing from COMPTE, with a null CPT_LIB; an inner
// join would drop their amounts from the web totals.
QString TControleRecupWeb::RequeteTotauxWeb(int DerEcritureQuorel) {
    return QStringLiteral(
               "SELECT LIGNE_ECRITURE.CPT_CODE, COMPTE.CPT_LIB, Sum(LIGNE_ECRITURE.LE_DEB_ORG) AS "
               "SOMME_DEBIT, "
               "Sum(LIGNE_ECRITURE.LE_CRE_ORG) AS SOMME_CREDIT FROM ECRITURE INNER JOIN (COMPTE RIGHT JOIN "
               "LIGNE_ECRITURE ON COMPTE.CPT_CODE = LIGNE_ECRITURE.CPT_CODE) ON ECRITURE.ECR_CODE = "
               "LIGNE_ECRITURE.ECR_CODE WHERE (ECRITURE.ECR_CODE <= %1) AND (ECR_CODE_MDB > 0) GROUP BY "
               "LIGNE_ECRITURE.CPT_CODE, COMPTE.CPT_LIB;")
        .arg(DerEcritureQuorel);
}

QString TControleRecupWeb::LibellePublication(int ModePublication, double DateValeur) {
    const char* modele = nullptr;
    switch (ModePublication) {
    case 0:
        return QStringLiteral("Consultation des comptes actualisée en temps réel");
    case 1:
        modele = "Consultation des comptes actualisée à la révision du %1";
        break;
    case 2:
        modele = "Consultation des comptes actualisée à la déclaration du %1";
        break;
    case 3:
        modele = "Consultation des comptes actualisée à la validation du %1";
        break;
    case 4:
        modele = "Consultation des comptes actualisée à la date du %1";
        break;
    default:
        return QString();
    }
    // Every case that reaches this point has set modele; mode 0 and unknown modes returned earlier
    // without using the date.
    return QString::fromUtf8(modele).arg(FormaterDateHeure(QStringLiteral("ddddd"), DateValeur));
}

QString TControleRecupWeb::TexteMontant(Monnaie Montant) {
    return FormaterValeur(MontantEnTexte(Montant), tcMonnetaire);
}

TResultatControleRecupWeb TControleRecupWeb::Comparer(TMemDataSet& Table, const QString& NomBaseLocale,
                                                      TZuvDataBase& BaseWeb, int DerEcritureQuorel,
                                                      int ModePublication, double DateValeur) {
    const QString filtre = FiltreLocal(ModePublication, DateValeur);
    auto local = CreerObjetRequete(NomBaseLocale, RequeteTotaux(filtre));
    auto web = CreerObjetRequeteDAL(BaseWeb, DerEcritureQuorel <= 0 ? RequeteTotaux(filtre)
                                                                    : RequeteTotauxWeb(DerEcritureQuorel));
    // The announced total covers both queries, matching the single SurLigneLue call made per row
    // in each loop.
    if (SurNombreLignes)
        SurNombreLignes(local->RecordCount() + web->RecordCount());

    TResultatControleRecupWeb r;
    // With the filter on, a local account with debit 50 and credit 50 would fall outside it, since
    // its ECART_SOLDE is 0, yet the web pass has to find that row by its code.
    Table.SetFiltered(false);
    Table.EmptyTable();
    for (local->First(); !local->Eof(); local->Next()) {
        const TLigneTotaux l = lireLigne(*local);
        const Monnaie solde = l.debit - l.credit;
        Table.Append();
        Table.FieldByName(kCptCode)->SetAsString(l.code);
        Table.FieldByName(kCptLib)->SetAsString(l.libelle);
        ecrire(Table, kSommeDebit, l.debit);
        ecrire(Table, kSommeCredit, l.credit);
        ecrire(Table, kSolde, solde);
        // Zeros are written rather than left null so that an account without web rows shows
        // amounts, not blanks.
        for (const QString* c : {&kSommeDebitI, &kSommeCreditI, &kSoldeI})
            ecrire(Table, *c, Monnaie());
        // Nothing on the web yet: the whole local totals are the differences.
        ecrire(Table, kEcartDebit, l.debit);
        ecrire(Table, kEcartCredit, l.credit);
        ecrire(Table, kEcartSolde, solde);
        Table.Post();
        r.Local.Debit += l.debit;
        r.Local.Credit += l.credit;
        r.Local.Solde += solde;
        if (SurLigneLue)
            SurLigneLue();
    }

    int lignesWeb = 0;
    for (web->First(); !web->Eof(); web->Next()) {
        ++lignesWeb;
        const TLigneTotaux l = lireLigne(*web);
        const Monnaie solde = l.debit - l.credit;
        bool ecart = false;
        // FindKey relies on the primary index on CPT_CODE. A found row keeps its local amounts and
        // has its differences replaced: local 100 debit and 40 credit against web 100 and 30 gives
        // differences of 0, 10 and -10 for debit, credit and balance.
        if (Table.FindKey({l.code})) {
            Table.Edit();
        } else {
            // An account the local base does not have is a difference, whatever its totals.
            ecart = true;
            Table.Append();
            Table.FieldByName(kCptCode)->SetAsString(l.code);
            Table.FieldByName(kCptLib)->SetAsString(l.libelle);
            for (const QString* c : {&kSommeDebit, &kSommeCredit, &kSolde})
                ecrire(Table, *c, Monnaie());
        }
        ecrire(Table, kSommeDebitI, l.debit);
        ecrire(Table, kSommeCreditI, l.credit);
        ecrire(Table, kSoldeI, solde);
        const Monnaie ecartDebit = Table.FieldByName(kSommeDebit)->AsCurrency() - l.debit;
        const Monnaie ecartCredit = Table.FieldByName(kSommeCredit)->AsCurrency() - l.credit;
        const Monnaie ecartSolde = Table.FieldByName(kSolde)->AsCurrency() - solde;
        ecrire(Table, kEcartDebit, ecartDebit);
        ecrire(Table, kEcartCredit, ecartCredit);
        ecrire(Table, kEcartSolde, ecartSolde);
        Table.Post();
        // All three differences are tested because debit and credit can differ while the balance
        // agrees. Local 120 and 20 against web 150 and 50 gives -30, -30 and 0: the row counts as
        // a difference although the ECART_SOLDE filter would hide it.
        if (ecartDebit != Monnaie() || ecartCredit != Monnaie() || ecartSolde != Monnaie())
            ecart = true;
        if (ecart)
            ++r.NbEcarts;
        r.Web.Debit += l.debit;
        r.Web.Credit += l.credit;
        r.Web.Solde += solde;
        if (SurLigneLue)
            SurLigneLue();
    }
    // These grand differences do not decide ControlOK, since accounts can offset each other: +10
    // on one and -10 on another give 0 here but two counted differences.
    r.Ecarts = {r.Local.Debit - r.Web.Debit, r.Local.Credit - r.Web.Credit, r.Local.Solde - r.Web.Solde};
    // Without any web row the control cannot succeed.
    r.ControlOK = lignesWeb > 0 && r.NbEcarts == 0;
    Table.First();
    return r;
}
