/*
 * Enters the analytic split of one accounting line: the rows of ANALYTIQUE that share its amount
 * and quantities among sections. Charger must come first; it reads the line, opens query_ on its
 * rows and gives Regles the totals already split. Regles then keeps the remainders and the row
 * being modified, while the methods here write the database and keep the two in step. A typed
 * entry goes through ValiderLigne to AjouterLigneAnalytique, which a repartition key also uses for
 * its parts. Lignes moves the cursor of query_, and rouvrir runs the query again and places the
 * cursor.
 */
#include "accounting/entries/analytique/U_SaisieAna.h"

#include "accounting/accounts/U_Analytique.h"
#include "accounting/entries/U_GenEcr.h"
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
#include "foundation/noyau/U_Test.h"
#include "foundation/texte/U_UtilsDiversTexte.h"
#include "platform/DateJour.h"

namespace {

QString nombre(Monnaie m) {
    return MontantEnTexteSQL(m);
}

bool oui(const QString& question) {
    return _MessageDlg(question, mtConfirmation, mbYesNo, 0, mrNo) == mrYes;
}

} // namespace

TSaisieAna::TSaisieAna() = default;
TSaisieAna::~TSaisieAna() = default;

void TSaisieAna::Charger(int LeCode) {
    TZuvTable* lignes = DataModuleBDDCompta().TableLIGNE_ECRITURE();
    const QVariant code(LeCode);
    // The shared cursor is moved only when it is not already on the line; champ then reads from
    // it. When the line is not found, the exception comes before any field of this object has
    // changed.
    if (lignes->FieldByName(QStringLiteral("LE_CODE"))->AsInteger() != LeCode || lignes->IsEmpty()) {
        if (!lignes->Locate(QStringLiteral("LE_CODE"), code))
            throw EGestion(
                QStringLiteral("Saisie Analytique : ligne analytique \"%1\" non trouvée !").arg(LeCode));
    }
    const auto champ = [lignes](const char* nom) { return lignes->FieldByName(QString::fromLatin1(nom)); };
    NbNiveaux = NombreNiveauxAnalytiques();
    Hierarchique = AnalytiqueHierarchique();
    Jour = champ("LE_JOUR")->AsInteger();
    Piece = champ("LE_PIECE")->AsString();
    Compte = champ("CPT_CODE")->AsString();
    LibEcr = champ("LE_LIB")->AsString();
    UnCode = champ("UN_CODE")->AsString();
    UnCode2 = champ("UN_CODE2")->AsString();
    FLeTaux = champ("LE_TAUX")->AsFloat();
    TLigneSaisieAna ligne;
    ligne.LeCode = LeCode;
    ligne.Debit = champ("LE_DEB_ORG")->AsCurrency();
    ligne.Credit = champ("LE_CRE_ORG")->AsCurrency();
    ligne.Qte = champ("LE_QTE")->AsCurrency();
    ligne.Qte2 = champ("LE_QTE2")->AsCurrency();
    ligne.Quantites = GestionQuantites() && CompteGereEnQuantite(Compte);
    int mois = 0, annee = 0;
    // Gives EcrMon, the month and the year. LE_JOUR holds only the day, so DateEcr can be built
    // only after this call; MontantPivot needs both EcrMon and DateEcr.
    PeriodeLigneEcriture(LeCode, EcrMon, mois, annee);
    DateEcr = DateDansPeriode(annee, mois, Jour);

    // Made again for each line: the window is kept for the whole process, and another dossier
    // may keep its sections in the other mode.
    query_ = CreerObjetRequete(
        kDCompta,
        Hierarchique
            ? QStringLiteral(
                  "SELECT ANA_CODE, ANA_N1, ANA_N2, ANA_N3, ANA_DEB_ORG, ANA_CRE_ORG, ANA_DEB_PIV, "
                  "ANA_CRE_PIV, "
                  "LE_CODE, SEC_LIB, ANA_QTE, ANA_QTE2 FROM ANALYTIQUE INNER JOIN SECTION_ANA ON "
                  "(ANALYTIQUE.ANA_N1 = SECTION_ANA.SEC_N1) AND (ANALYTIQUE.ANA_N2 = SECTION_ANA.SEC_N2) AND "
                  "(ANALYTIQUE.ANA_N3 = SECTION_ANA.SEC_N3) WHERE (LE_CODE = :LECODE) ORDER BY ANA_CODE")
            : QStringLiteral(
                  "SELECT ANA_CODE, ANA_N1, ANA_N2, ANA_N3, ANA_DEB_ORG, ANA_CRE_ORG, ANA_DEB_PIV, "
                  "ANA_CRE_PIV, "
                  "LE_CODE, ANA_QTE, ANA_QTE2 FROM ANALYTIQUE WHERE (LE_CODE = :LECODE) ORDER BY ANA_CODE"),
        false);
    // The parameter is bound while the query is closed. rouvrir later repeats Close and Open with
    // the same value.
    query_->Close();
    query_->ParamByName(QStringLiteral("LECODE"))->SetAsInteger(LeCode);
    query_->Open();

    // The totals come from ANALYTIQUE alone, without the section join of query_, so a row counts
    // here even if its section is not found.
    auto sommes = CreerObjetRequete(
        kDCompta, QStringLiteral("SELECT SUM(ANA_DEB_ORG) AS SOMME_DEB, SUM(ANA_CRE_ORG) AS "
                                 "SOMME_CRE, SUM(ANA_QTE) AS SOMMEQTE, COUNT(*) AS NBLIGNE, "
                                 "SUM(ANA_QTE2) AS SOMMEQTE2 FROM ANALYTIQUE WHERE (LE_CODE = %1)")
                      .arg(LeCode));
    Regles.DefinirLigne(ligne, sommes->FieldByName(QStringLiteral("SOMME_DEB"))->AsCurrency(),
                        sommes->FieldByName(QStringLiteral("SOMME_CRE"))->AsCurrency(),
                        sommes->FieldByName(QStringLiteral("SOMMEQTE"))->AsCurrency(),
                        sommes->FieldByName(QStringLiteral("SOMMEQTE2"))->AsCurrency());
    // -1 means that no row is being modified: the next part written is inserted.
    Regles.NumLgnCourant = -1;
    // Quantities are spread only when the line has one, SoldeQte is not zero, rows exist and no
    // loaded row carries any. RepartirQuantites calls Charger again, and that pass stops here once
    // a row carries a quantity or SoldeQte is zero.
    if (Regles.SoldeQte != Monnaie() && ligne.Qte != Monnaie() &&
        sommes->FieldByName(QStringLiteral("NBLIGNE"))->AsInteger() > 0) {
        bool aucuneQuantite = true;
        for (const TLigneAnalytiqueSaisie& l : Lignes())
            aucuneQuantite = aucuneQuantite && l.Qte == Monnaie();
        if (aucuneQuantite)
            RepartirQuantites();
    }
}

// Rewrites the quantities of the rows from their amounts. Regles.Ligne must already be set, as
// MontantLigne takes the side of the line from it.
void TSaisieAna::RepartirQuantites() {
    const int leCode = LeCode();
    auto q = CreerObjetRequete(
        kDCompta, QStringLiteral("SELECT ANA_CODE, ANA_DEB_ORG, ANA_CRE_ORG FROM ANALYTIQUE WHERE "
                                 "(LE_CODE = %1) ORDER BY ANA_CODE")
                      .arg(leCode));
    QList<int> codes;
    QList<Monnaie> montants;
    for (q->First(); !q->Eof(); q->Next()) {
        TLigneAnalytiqueSaisie l;
        l.DebOrg = q->FieldByName(QStringLiteral("ANA_DEB_ORG"))->AsCurrency();
        l.CreOrg = q->FieldByName(QStringLiteral("ANA_CRE_ORG"))->AsCurrency();
        codes << q->FieldByName(QStringLiteral("ANA_CODE"))->AsInteger();
        montants << MontantLigne(l);
    }
    // Position i is the same row in codes, montants and quantites.
    const auto quantites = TReglesSaisieAna::RepartirQuantites(montants, Regles.Ligne);
    for (int i = 0; i < codes.size(); ++i)
        ExecuterSQL(kDCompta,
                    QStringLiteral("UPDATE ANALYTIQUE SET ANA_QTE = %1, ANA_QTE2 = %2 WHERE ANA_CODE = %3")
                        .arg(nombre(quantites.at(i).first), nombre(quantites.at(i).second))
                        .arg(codes.at(i)));
    // query_ and the remainders date from before the updates, so everything is read again.
    Charger(leCode);
}

bool TSaisieAna::MonnaieDifferente() const {
    return EcrMon != MonnaieDossierCourant();
}

Monnaie TSaisieAna::MontantPivot(Monnaie Montant) const {
    if (!MonnaieDifferente())
        return Montant;
    return ConvertirMontantMonnaie(MonnaieDossierCourant(), EcrMon, DateEcr, Montant, FLeTaux);
}

// Copies the rows out of query_ and leaves it past the last one, so a caller that needs a current
// row must place the cursor again. The list is empty until Charger has opened the query. SecLib is
// filled only in hierarchical mode, the other query having no SEC_LIB.
QList<TLigneAnalytiqueSaisie> TSaisieAna::Lignes() const {
    QList<TLigneAnalytiqueSaisie> lignes;
    if (!query_ || !query_->Active())
        return lignes;
    const bool avecLibelle = query_->FindField(QStringLiteral("SEC_LIB")) != nullptr;
    for (query_->First(); !query_->Eof(); query_->Next()) {
        TLigneAnalytiqueSaisie l;
        l.AnaCode = query_->FieldByName(QStringLiteral("ANA_CODE"))->AsInteger();
        l.N1 = query_->FieldByName(QStringLiteral("ANA_N1"))->AsString();
        l.N2 = query_->FieldByName(QStringLiteral("ANA_N2"))->AsString();
        l.N3 = query_->FieldByName(QStringLiteral("ANA_N3"))->AsString();
        if (avecLibelle)
            l.SecLib = query_->FieldByName(QStringLiteral("SEC_LIB"))->AsString();
        l.DebOrg = query_->FieldByName(QStringLiteral("ANA_DEB_ORG"))->AsCurrency();
        l.CreOrg = query_->FieldByName(QStringLiteral("ANA_CRE_ORG"))->AsCurrency();
        l.DebPiv = query_->FieldByName(QStringLiteral("ANA_DEB_PIV"))->AsCurrency();
        l.CrePiv = query_->FieldByName(QStringLiteral("ANA_CRE_PIV"))->AsCurrency();
        l.Qte = query_->FieldByName(QStringLiteral("ANA_QTE"))->AsCurrency();
        l.Qte2 = query_->FieldByName(QStringLiteral("ANA_QTE2"))->AsCurrency();
        lignes << l;
    }
    return lignes;
}

// Signed amount seen from the line's side. On a debit line, a row with 100 in debit and 20 in
// credit gives 80, and one with only 30 in credit gives -30.
Monnaie TSaisieAna::MontantLigne(const TLigneAnalytiqueSaisie& Ligne) const {
    return Regles.Ligne.AuDebit() ? Ligne.DebOrg - Ligne.CreOrg : Ligne.CreOrg - Ligne.DebOrg;
}

// Running the query again shows the rows just written. After a deletion the code is no longer
// found, and the cursor goes to the first row.
void TSaisieAna::rouvrir(int AnaCode) {
    query_->Close();
    query_->Open();
    if (!query_->Locate(QStringLiteral("ANA_CODE"), QVariant(AnaCode)))
        query_->First();
}

void TSaisieAna::AjouterLigneAnalytique(const QString& N1, const QString& N2, const QString& N3,
                                        Monnaie Montant, Monnaie Qte, Monnaie Qte2) {
    const QString cote = Regles.Ligne.LeDebCre();
    // Converted before Regles is touched, so a failed conversion leaves nothing to undo.
    const Monnaie pivot = MontantPivot(Montant);
    // The remainders follow the row only once it is written.
    const TReglesSaisieAna avant = Regles;
    // The quantities to write are those Retirer returns, not the Qte and Qte2 received.
    const TPartAna part = Regles.Retirer({N1, N2, N3, Montant, Qte, Qte2});
    int code = avant.NumLgnCourant;
    try {
        if (code == -1) {
            // cote completes the column names: DEB gives ANA_DEB_ORG and ANA_DEB_PIV. The nine
            // values go into one arg call, so a "%5" inside a section code stays as it is. The new
            // ANA_CODE is kept for rouvrir.
            code = int(ExecuterSQLInsert(
                kDCompta,
                QStringLiteral("INSERT INTO ANALYTIQUE (ANA_N1, ANA_N2, ANA_N3, ANA_%1_ORG, ANA_%1_PIV, "
                               "LE_CODE, ANA_QTE, ANA_QTE2) VALUES (%2, %3, %4, %5, %6, %7, %8, %9)")
                    .arg(cote, LitteralTexteJet(N1), LitteralTexteJet(N2), LitteralTexteJet(N3),
                         nombre(Montant), nombre(pivot), QString::number(LeCode()), nombre(part.Qte),
                         nombre(part.Qte2)),
                true, QStringLiteral("ANA_CODE")));
        } else {
            // Both sides are cleared first, because the second update fills only the side in cote;
            // an amount left on the other side would still count in MontantLigne.
            ExecuterSQL(kDCompta,
                        QStringLiteral(
                            "UPDATE ANALYTIQUE SET ANA_N1 = %1, ANA_N2 = %2, ANA_N3 = %3, ANA_DEB_ORG = 0, "
                            "ANA_DEB_PIV = 0, ANA_CRE_ORG = 0, ANA_CRE_PIV = 0, ANA_QTE = 0, ANA_QTE2 = 0 "
                            "WHERE (ANA_CODE = %4)")
                            .arg(LitteralTexteJet(N1), LitteralTexteJet(N2), LitteralTexteJet(N3),
                                 QString::number(code)));
            ExecuterSQL(kDCompta,
                        QStringLiteral(
                            "UPDATE ANALYTIQUE SET ANA_N1 = %1, ANA_N2 = %2, ANA_N3 = %3, ANA_%4_ORG = %5, "
                            "ANA_%4_PIV = %6, ANA_QTE = %7, ANA_QTE2 = %8 WHERE (ANA_CODE = %9)")
                            .arg(LitteralTexteJet(N1), LitteralTexteJet(N2), LitteralTexteJet(N3), cote,
                                 nombre(Montant), nombre(pivot), nombre(part.Qte), nombre(part.Qte2),
                                 QString::number(code)));
            Regles.NumLgnCourant = -1;
        }
    } catch (...) {
        // The copy also brings back NumLgnCourant, so a failed modification is still in progress
        // and can be tried again.
        Regles = avant;
        throw;
    }
    rouvrir(code);
}

bool TSaisieAna::ValiderLigne(const QString& N1, const QString& N2, const QString& N3, Monnaie MontantSaisi,
                              TRefusAna& Refus) {
    Refus = Regles.ControlerLigne(MontantSaisi);
    if (Refus)
        return false;
    // A zero amount records nothing, except for the row being modified, whose shares were given
    // back: it is written with its new (zero) amount, so that the rows and the remainders agree.
    if (Regles.Montant == Monnaie() && !Regles.ModifEnCours())
        return false;
    AjouterLigneAnalytique(N1, N2, N3, Regles.Montant, Regles.Qte, Regles.Qte2);
    // ChaineRev holds the section the row had when ModifierLigne opened it; "A/B/" splits into A,
    // B and an empty level 3. Both that section and the new one go to SupprimerSectionAnaRev,
    // since a modification can move an amount from one to the other.
    if (!ChaineRev.isEmpty()) {
        const QStringList codes = ChaineRev.split(u'/');
        SupprimerSectionAnaRev(codes.value(0), codes.value(1), codes.value(2));
    }
    SupprimerSectionAnaRev(N1, N2, N3);
    Regles.PreparerLigne();
    return true;
}

// Opens a row for modification: its amount and quantities go back to the remainders until
// ValiderLigne takes the new ones. Returns false while another row is open, or when the code is
// not among the loaded rows.
bool TSaisieAna::ModifierLigne(int AnaCode, TLigneAnalytiqueSaisie* Ligne) {
    if (Regles.ModifEnCours())
        return false;
    for (const TLigneAnalytiqueSaisie& l : Lignes()) {
        if (l.AnaCode != AnaCode)
            continue;
        ChaineRev = QStringList{l.N1, l.N2, l.N3}.join(u'/');
        Regles.CommencerModification(AnaCode, MontantLigne(l), l.Qte, l.Qte2);
        if (Ligne)
            *Ligne = l;
        // Lignes left the cursor at the end. The loop runs on a copy, so reopening the query does
        // not disturb it.
        rouvrir(AnaCode);
        return true;
    }
    return false;
}

// Refused while a row is being modified: its shares are already given back, and deleting it would
// give them back twice.
bool TSaisieAna::SupprimerLigne(int AnaCode) {
    if (Regles.ModifEnCours())
        return false;
    const QList<TLigneAnalytiqueSaisie> lignes = Lignes();
    const auto l =
        std::find_if(lignes.begin(), lignes.end(), [AnaCode](const auto& x) { return x.AnaCode == AnaCode; });
    if (l == lignes.end() || !oui(QStringLiteral("Etes-vous-sûr ?")))
        return false;
    // The remainders get the amounts back only after the delete, so an error in it leaves them
    // unchanged. l points into the copied list and stays valid once the row is gone.
    ExecuterSQL(kDCompta, QStringLiteral("DELETE * FROM ANALYTIQUE WHERE (ANA_CODE = %1)").arg(AnaCode));
    Regles.Rendre(MontantLigne(*l), l->Qte, l->Qte2);
    Regles.PreparerLigne();
    rouvrir(AnaCode);
    return true;
}

// Checks the typed codes and offers to create what is missing. The first value returned is 0 when
// they are accepted, with the label beside it. Otherwise it is a level: 1 for a blank code or a
// missing chain, the missing level itself when levels are independent.
TVerificationSections TSaisieAna::VerifierSections(const QString& N1, const QString& N2, const QString& N3) {
    const QString codes[3] = {N1, N2, N3};
    for (int niveau = 1; niveau <= NbNiveaux && niveau <= 3; ++niveau)
        if (codes[niveau - 1].trimmed().isEmpty()) {
            _MessageDlg(QStringLiteral("Tous les niveaux doivent être précisés !"), mtWarning, mbOK);
            return {1, QString()};
        }
    TZuvTable* sections = DataModuleBDDCompta().TableSECTION_ANA();
    if (Hierarchique) {
        const QVariantList cle{N1, N2, N3};
        // FindKey also places the cursor on the row whose SEC_LIB is read below, so it is called
        // again after a creation. The tests stop at the first failure: nothing is created without
        // a Yes.
        if (!sections->FindKey(cle, false)) {
            if (!oui(QStringLiteral("La chaine de section %1 / %2 / %3 n'existe pas. Voulez-vous la créer ?")
                         .arg(N1, N2, N3)) ||
                !VerifierSectionsAna(N1, N2, N3) || !sections->FindKey(cle, false))
                return {1, QString()};
        }
        return {0, sections->FieldByName(QStringLiteral("SEC_LIB"))->AsString()};
    }
    // Each level is looked up alone, so codes A and B are accepted even if no row holds them
    // together.
    for (int niveau = 1; niveau <= NbNiveaux && niveau <= 3; ++niveau) {
        const int nb =
            NbEnregRequete(kDCompta, QStringLiteral("SELECT * FROM SECTION_ANA WHERE (SEC_N%1 = %2)")
                                         .arg(niveau)
                                         .arg(LitteralTexteJet(codes[niveau - 1])));
        if (nb > 0)
            continue;
        if (!oui(QStringLiteral("La section %1 n'existe pas. Voulez-vous la créer ?")
                     .arg(codes[niveau - 1])) ||
            !VerifierSectionsAna(N1, N2, N3))
            return {niveau, QString()};
    }
    return {0, LibelleSectionAna(N1, N2, N3, QString(), false)};
}

// Lists the codes of a level with their labels; N1 and N2 serve only in hierarchical mode. With
// independent levels, level 1 wants SEC_N2 empty and level 2 wants SEC_N3 empty, while level 3 has
// no level below to test.
QList<std::pair<QString, QString>> TSaisieAna::CodesNiveau(int Niveau, const QString& N1,
                                                           const QString& N2) const {
    QString sql;
    if (Hierarchique) {
        switch (Niveau) {
        case 1:
            sql = QStringLiteral(
                "SELECT DISTINCT SEC_N1, SEC_LIB FROM SECTION_ANA WHERE (SEC_N1 <> \"\") AND (SEC_N2 = \"\") "
                "AND (SEC_N3 = \"\") ORDER BY SEC_N1 ASC");
            break;
        case 2:
            sql = QStringLiteral(
                      "SELECT DISTINCT SEC_N2, SEC_N1, SEC_LIB FROM SECTION_ANA WHERE (SEC_N2 <> \"\") AND "
                      "(SEC_N1 = %1) AND (SEC_N3 = \"\") ORDER BY SEC_N2 ASC")
                      .arg(LitteralTexteJet(N1));
            break;
        default:
            sql = QStringLiteral("SELECT DISTINCT SEC_N3, SEC_N2, SEC_N1, SEC_LIB FROM SECTION_ANA WHERE "
                                 "(SEC_N3 <> \"\") AND "
                                 "(SEC_N2 = %1) AND (SEC_N1 = %2) ORDER BY SEC_N3 ASC")
                      .arg(LitteralTexteJet(N2), LitteralTexteJet(N1));
        }
    } else if (Niveau < 3) {
        sql =
            QStringLiteral(
                "SELECT DISTINCT SEC_N%1, SEC_LIB FROM SECTION_ANA WHERE SEC_N%2 = \"\" ORDER BY SEC_N%1 ASC")
                .arg(Niveau)
                .arg(Niveau + 1);
    } else {
        sql = QStringLiteral("SELECT DISTINCT SEC_N3, SEC_LIB FROM SECTION_ANA ORDER BY SEC_N3 ASC");
    }
    QList<std::pair<QString, QString>> codes;
    auto q = CreerObjetRequete(kDCompta, sql);
    for (q->First(); !q->Eof(); q->Next()) {
        // Column 0 is the level's own code in each query. The independent queries let blank codes
        // through, so they are dropped here. A code with two labels appears twice, as DISTINCT
        // compares whole rows.
        const QString code = q->Fields(0)->AsString().trimmed();
        if (!code.isEmpty())
            codes.append({code, q->FieldByName(QStringLiteral("SEC_LIB"))->AsString().trimmed()});
    }
    return codes;
}

// The inner join gives no row when the account has no key or names one that does not exist; both
// return an empty string.
QString TSaisieAna::CleDefautCompte() const {
    auto q = CreerObjetRequete(
        kDCompta, QStringLiteral("SELECT CLE_REPARTITION.CR_CODE FROM COMPTE INNER JOIN CLE_REPARTITION "
                                 "ON COMPTE.CR_CODE = CLE_REPARTITION.CR_CODE WHERE (CPT_CODE = %1)")
                      .arg(LitteralTexteJet(Compte)));
    return q->IsEmpty() ? QString() : q->Fields(0)->AsString();
}

// Splits the line by a key, writing each part as the rules hand it over. Returns whether the key
// is automatic, not whether rows were written; an unknown key counts as not automatic.
bool TSaisieAna::AppliquerCleRepartition(const QString& CrCode) {
    auto entete =
        CreerObjetRequete(kDCompta, QStringLiteral("SELECT CR_AUTO FROM CLE_REPARTITION WHERE (CR_CODE = %1)")
                                        .arg(LitteralTexteJet(CrCode)));
    const bool automatique = !entete->IsEmpty() && entete->Fields(0)->AsBoolean();
    // In the key's order, so that the same line always takes what is left.
    auto q = CreerObjetRequete(
        kDCompta, QStringLiteral("SELECT LR_REPARTITION, LR_N1, LR_N2, LR_N3 FROM LIGNE_REPARTITION "
                                 "WHERE (LIGNE_REPARTITION.CR_CODE = %1) ORDER BY LR_ORDRE, LR_CODE")
                      .arg(LitteralTexteJet(CrCode)));
    QList<TLigneCle> cle;
    for (q->First(); !q->Eof(); q->Next())
        cle.append({Monnaie::depuisDouble(q->Fields(0)->AsFloat(), Arrondi::AuPlusProcheLoinDeZero),
                    q->FieldByName(QStringLiteral("LR_N1"))->AsString(),
                    q->FieldByName(QStringLiteral("LR_N2"))->AsString(),
                    q->FieldByName(QStringLiteral("LR_N3"))->AsString()});
    Regles.AppliquerCle(
        cle, automatique,
        [this](const QString& Invite, Monnaie& Pourcentage) {
            // The box opens on the current Regles.Pourcentage. Cancelling and typing an unreadable
            // value both return false.
            QString valeur = FormaterNombre(tcMonnetaire, Regles.Pourcentage.versDouble());
            return _InputQuery(QStringLiteral("Répartition"), Invite, valeur) &&
                   TReglesSaisieAna::LirePourcentage(valeur, Pourcentage);
        },
        [](const QString& Message) { _MessageDlg(Message, mtInformation, mbOK); },
        [this](const TPartAna& Part) {
            // This changes Regles while its own AppliquerCle is still running, through Retirer or,
            // on failure, through the restored copy. A change to AppliquerCle has to allow for
            // remainders that move during this call.
            AjouterLigneAnalytique(Part.N1, Part.N2, Part.N3, Part.Montant, Part.Qte, Part.Qte2);
        });
    Regles.PreparerLigne();
    return automatique;
}
