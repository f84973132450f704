/*
 * Answers VAT questions from three sources: the account number's prefix, the dossier base (tables
 * TVA, COMPTE and the parameter table) and the PARAM_TVA row of the review bases. The VAT table is
 * scanned in full under a temporary index, the best row being remembered by bookmark and read once
 * the scan ends. Root lists share one path: text is read, line breaks become separators and, for
 * investments, class 6 is filtered out last. Nothing is cached here, so a call sees the data as it
 * stands, and the VAT table's cursor is left moved.
 */
#include "accounting/accounts/U_UtilsTVA.h"

#include "data/U_NomsBases.h"
#include "data/U_UtilsDiversRequetes.h"
#include "data/U_ZuvDataBase.h"
#include "data/U_ZuvQuery.h"
#include "data/U_ZuvTable.h"
#include "environment/donnees/D_BDDCompta.h"
#include "environment/donnees/D_BDDGuideRev.h"
#include "environment/gestion/U_ContexteGestion.h"
#include "environment/gestion/U_ParametresCompta.h"
#include "environment/gestion/U_TypesGestion.h"
#include "foundation/texte/U_UtilsDiversTexte.h"

#include <cmath>

namespace {

const QString kParamTVA = QStringLiteral("PARAM_TVA");
const QString kFinLigne = QStringLiteral("\r\n");

// Tests a bit of AppliEnCours, so the answer holds whatever other bits are set.
bool revisionEnCours() {
    return (AppliEnCours & aORI) != 0;
}

// Works on the caller's string in place. Only the CR LF pair is looked for: "401\r\n411" becomes
// "401;411".
void finsDeLigneEnPointVirgule(QString& texte) {
    RemplacerChaine(texte, kFinLigne, QStringLiteral(";"), true);
}

// The roots of a list or of the review bases' column, line breaks turned into ";".
QString racinesRevision(const QString& Liste, const QString& colonne) {
    if (!revisionEnCours())
        return QString();
    // A list given by the caller wins outright; the review bases are read only when it is empty,
    // and the two are never merged.
    QString racines = Liste.isEmpty() ? LireTexteRevision(kParamTVA, colonne) : Liste;
    finsDeLigneEnPointVirgule(racines);
    return racines;
}

// The ";"-separated roots that do not begin with "6".
QString sansClasse6(QString travail) {
    // For "21;61;445" the loop keeps "21", skips "61", then adds "445" behind a separator, giving
    // "21;445". The separator is written only once something has been kept, so a skipped first
    // root leaves no leading ";".
    QString racines;
    // Ends because ExtraireElement takes each element off travail, which is this function's own
    // copy of the list.
    while (!travail.isEmpty()) {
        const QString element = ExtraireElement(travail, u';');
        if (element.startsWith(u'6'))
            continue;
        if (!racines.isEmpty())
            racines += u';';
        racines += element;
    }
    return racines;
}

// The statement must name its count NB, since the field is looked up by that name.
bool compterPositif(const QString& sql) {
    auto q = CreerObjetRequete(kDCompta, sql);
    return !q->IsEmpty() && q->FieldByName(QStringLiteral("NB"))->AsInteger() > 0;
}

// Reads the record the parameter table currently stands on; nothing here positions it.
bool parametreDossier(const QString& colonne) {
    return DataModuleBDDCompta().TablePARAMETRE()->FieldByName(colonne)->AsBoolean();
}

// Puts a table's index back when the reading ends, also on error.
class TGardeIndex {
public:
    // The previous index name is saved in the initializer list, hence before the body replaces it.
    TGardeIndex(TZuvTable* table, const QString& index) : table_(table), ancien_(table->IndexName()) {
        table_->SetIndexName(index);
    }
    // The destructor may run while another exception is unwinding, and one escaping from here
    // would end the process, so a failed restore is swallowed.
    ~TGardeIndex() {
        try {
            table_->SetIndexName(ancien_);
        } catch (...) {
        }
    }
    // A copy would restore the index a second time, possibly in the middle of another reading.
    TGardeIndex(const TGardeIndex&) = delete;
    TGardeIndex& operator=(const TGardeIndex&) = delete;

private:
    // Not owned: the table must outlive the guard.
    TZuvTable* table_;
    QString ancien_;
};

} // namespace

// ---- Account classification

quint8 TypeCompteTVA(const QString& Compte, bool AvecImmobilisations) {
    if (CompteCommencePar(QStringLiteral("7"), Compte))
        return 1;
    if (CompteCommencePar(QStringLiteral("6"), Compte))
        return 2;
    // Fixed assets share code 2 with purchases. Without the flag they fall through to 0, like any
    // account outside classes 6 and 7.
    if (AvecImmobilisations && EstCompteImmobilisation(Compte))
        return 2;
    return 0;
}

bool EstCompteAcompteClient(const QString& Compte) {
    return CompteCommencePar(QStringLiteral("4191"), Compte);
}

bool EstCompteAcompteFournisseur(const QString& Compte) {
    return CompteCommencePar(QStringLiteral("4091"), Compte);
}

// Roots are compared from the left, so "704" does not cover "7094" and both are listed: "706100"
// matches, "709400" matches through "7094", "707000" does not.
bool EstComptePrestationVente(const QString& Compte) {
    for (const char16_t* racine : {u"704", u"706", u"7094", u"7096", u"44589"})
        if (Compte.startsWith(QStringView(racine)))
            return true;
    return false;
}

// Only part of class 60 counts: "604000" and "613200" match, "607000" does not.
bool EstComptePrestationAchat(const QString& Compte) {
    for (const char16_t* racine : {u"604", u"61", u"62"})
        if (Compte.startsWith(QStringView(racine)))
            return true;
    return false;
}

// ---- The VAT table

bool LireInfosTVA(const QString& Champ, const QString& Valeur, QString& Code, Monnaie& Taux,
                  QString& CA12Collectee, QString& CA3Collectee, QString& CA12Deductible,
                  QString& CA3Deductible, QString& CompteCollectee, QString& CompteDeductible, double Date) {
    // Reset ahead of the date check, so the rate is 0 even when the call raises.
    Taux = Monnaie();
    if (Date == 0)
        throw EGestion(QStringLiteral("Erreur Informations TVA : date non renseignée !"));
    TZuvTable* t = DataModuleBDDCompta().TableTVA();
    // Lives until the function returns or throws. The choice below compares every row and does not
    // depend on the order this index gives.
    const TGardeIndex garde(t, QStringLiteral("TVA_DATE_VALIDITE"));
    // The time of day is dropped on both sides, so a validity day counts to its end: 45000.75
    // still matches a validity of 45000.
    const double jour = std::floor(Date);
    bool resultat = false;
    // The row that applies: the earliest validity not before the date, else one without limit.
    bool trouvee = false;
    // 0 stands for "no limit" here, as it does in fin.
    double meilleure = 0;
    TBookmark retenue{};
    TField* validite = t->FieldByName(QStringLiteral("TVA_DATE_VALIDITE"));
    TField* champ = t->FieldByName(Champ);
    for (t->First(); !t->Eof(); t->Next()) {
        // Set before any filter: true proves that the table has rows, not that one matched Valeur
        // at this date.
        resultat = true;
        if (champ->AsString() != Valeur)
            continue;
        // A null validity is treated like 0, a row without limit.
        const double fin = validite->IsNull() ? 0 : std::floor(validite->AsDateTime());
        if (fin != 0 && jour > fin)
            continue;
        // With day 100 and validities 0, 300, 200 in turn, the row at 0 is taken first, 300
        // replaces it because a dated row beats an unlimited one, then 200 replaces 300. On equal
        // validities the first row met stays.
        const bool mieux = !trouvee || (fin != 0 && (meilleure == 0 || fin < meilleure));
        if (mieux) {
            trouvee = true;
            meilleure = fin;
            retenue = t->GetBookmark();
        }
    }
    if (trouvee) {
        // The scan left the cursor at the end, so the retained row must be made current before its
        // columns are read.
        t->GotoBookmark(retenue);
        const auto texte = [t](const char* colonne) {
            return t->FieldByName(QLatin1String(colonne))->AsString();
        };
        Code = texte("TVA_CODE");
        Taux = t->FieldByName(QStringLiteral("TVA_TAUX"))->AsCurrency();
        CA12Collectee = texte("TVA_CA12_COL");
        CA3Collectee = texte("TVA_CA3_COL");
        CA12Deductible = texte("TVA_CA12_DED");
        CA3Deductible = texte("TVA_CA3_DED");
        CompteCollectee = texte("TVA_CPT_COLLECTEE");
        CompteDeductible = texte("TVA_CPT_DEDUCTIBLE");
    }
    return resultat;
}

bool LireInfosCodeTVA(const QString& Code, QString& CompteDeductible, QString& CompteCollectee, Monnaie& Taux,
                      double Date) {
    QString code = Code, ca12Col, ca3Col, ca12Ded, ca3Ded;
    // The two account outputs come in opposite orders: this function takes the deductible one
    // first, LireInfosTVA the collected one.
    return LireInfosTVA(QStringLiteral("TVA_CODE"), Code, code, Taux, ca12Col, ca3Col, ca12Ded, ca3Ded,
                        CompteCollectee, CompteDeductible, Date);
}

// ---- Account roots of the review bases

void RacinesComptesTTC(const QString& Liste, QString& Racines) {
    Racines = racinesRevision(Liste, QStringLiteral("TP_RAC_TTC"));
}

void RacinesComptesAchatsFranchise(const QString& Liste, QString& Racines) {
    Racines = racinesRevision(Liste, QStringLiteral("TP_RAC_ACH_FRAN"));
}

void RacinesComptesInvestissement(const QString& Liste, QString& Racines) {
    Racines = sansClasse6(racinesRevision(Liste, QStringLiteral("TP_RAC_INV6")));
}

void ChargerRacinesParamTVA(QString& RacinesTTC, QString& RacinesInvestissement,
                            QString& RacinesAchatsFranchise) {
    // Cleared before the early return, and because the reading below fills only lists that are
    // still empty.
    RacinesTTC.clear();
    RacinesInvestissement.clear();
    RacinesAchatsFranchise.clear();
    if (!revisionEnCours() || !DataModuleBDDGuideRev().DatabaseD_REVISION.Connected())
        return;
    QString investissement;
    // Same order as the columns of the SELECT, which are read by position.
    QString* listes[3] = {&RacinesTTC, &investissement, &RacinesAchatsFranchise};
    const auto lire = [&listes](const QString& base) {
        auto q = CreerObjetRequete(
            base, QStringLiteral("SELECT TP_RAC_TTC, TP_RAC_INV6, TP_RAC_ACH_FRAN FROM PARAM_TVA"));
        if (q->IsEmpty())
            return;
        // A list already filled is left alone, so the second base cannot override the first. Text
        // made only of blanks is trimmed to empty and still open to the second base.
        for (int i = 0; i < 3; ++i)
            if (listes[i]->isEmpty())
                *listes[i] = RetirerZeroTerminal(q->Fields(i)->AsString()).trimmed();
    };
    lire(kDRevision);
    // Tested on the investment list before its class 6 filter: a dossier holding only "61;62"
    // counts as filled, the firm's list is not taken for it, and the result is empty.
    if (RacinesTTC.isEmpty() || investissement.isEmpty() || RacinesAchatsFranchise.isEmpty())
        lire(kCRevision);
    for (QString* l : listes)
        finsDeLigneEnPointVirgule(*l);
    RacinesInvestissement = sansClasse6(investissement);
}

// ---- VAT on receipts

bool ExisteCompteTVAEncaissementClient() {
    // The numeric patterns repeat the roots of EstComptePrestationVente; a root changed in one
    // place must be changed in the other.
    return compterPositif(QStringLiteral("SELECT COUNT(*) AS NB FROM COMPTE WHERE ((CPT_TYPE_TVA = \"E\") "
                                         "AND (CPT_ACT = \"O\") AND ((CPT_CODE LIKE "
                                         "\"C*\") OR (CPT_CODE LIKE \"704*\") OR (CPT_CODE LIKE \"706*\") OR "
                                         "(CPT_CODE LIKE \"7094*\") OR (CPT_CODE LIKE "
                                         "\"7096*\") OR (CPT_CODE LIKE \"44589*\")))"));
}

// Its numeric patterns go with EstComptePrestationAchat in the same way.
bool ExisteCompteTVAEncaissementFournisseur() {
    return compterPositif(QStringLiteral(
        "SELECT COUNT(*) AS NB FROM COMPTE WHERE ((CPT_TYPE_TVA = \"E\") AND (CPT_ACT = \"O\") AND "
        "((CPT_CODE LIKE "
        "\"F*\") OR (CPT_CODE LIKE \"604*\") OR (CPT_CODE LIKE \"61*\") OR (CPT_CODE LIKE \"62*\")))"));
}

bool SaisieEncaissementClient() {
    return parametreDossier(QStringLiteral("PAR_SAISIE_ENC_CLIENT"));
}

bool SaisieEncaissementFournisseur() {
    return parametreDossier(QStringLiteral("PAR_SAISIE_ENC_FOURN"));
}
