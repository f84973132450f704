/*
 * Counts in memory how often net-of-tax accounts are used with one account, then adds those counts
 * to AUTRE_COMPTE_HT. Loading fills the memory table from the base and picks the index that
 * matches the account's mode; callers then walk the rows and count uses, and saving sends only the
 * rows whose count is not zero. Counting and saving may both switch the shared table to its
 * primary index for a search, and then put the walking index back. Loading has to come first,
 * because the searches use the account it sets.
 */
#include "accounting/accounts/U_CompteurHT.h"
#include "data/U_NomsBases.h"
#include "data/U_UtilsDiversRequetes.h"
#include "data/U_ZuvDataBase.h"
#include "data/U_ZuvQuery.h"
#include "environment/donnees/D_BDDCompta.h"
#include "environment/gestion/U_TypesGestion.h"
#include "foundation/noyau/U_JournalErreurs.h"
#include "platform/Plateforme.h"
#include "platform/dataset/TMemDataSet.h"
#include <algorithm>

const QString TGestionCompteurHT::IndexPrimaire = QStringLiteral("PrimaryKey");
const QString TGestionCompteurHT::IndexFrequence = QStringLiteral("CptFreqCptKeyDesc");
const QString TGestionCompteurHT::IndexOrdre = QStringLiteral("CptOrdreCptKey");

namespace {
const QString kCompteTTC = QStringLiteral("CPT_CODE");
const QString kCompteur = QStringLiteral("COMPTEUR");
// True for a row read from the base, false for one added while counting; saving chooses between
// UPDATE and INSERT by it.
const QString kInitial = QStringLiteral("INITIAL");
// Order given to an account first met while counting, so that it sorts after the rows with a
// smaller ACH_ORDRE.
constexpr int kOrdreNouveau = 999999;
} // namespace

TGestionCompteurHT::TGestionCompteurHT() : FKbmMemTableAutreCompteHT(std::make_unique<TMemDataSet>()) {
    TMemDataSet& t = *FKbmMemTableAutreCompteHT;
    t.FieldDefs = {{kCompteTTC, ftString, 13, true},    {kAchCptCode, ftString, 13, true},
                   {kAchFrequence, ftInteger, 0, true}, {kAchOrdre, ftInteger, 0, true},
                   {kCompteur, ftInteger, 0, true},     {kInitial, ftBoolean, 0, true}};
    // Unique on the pair, so a net-of-tax account has a single row per account. The searches by
    // pair need this index to be the active one.
    t.AddIndex(IndexPrimaire, QStringLiteral("CPT_CODE;ACH_CPT_CODE"), ixPrimary | ixUnique);
    // Descending on ACH_FREQUENCE: frequencies 5, 0 and 9 are walked as 9, 5, 0, and equal ones
    // follow the account code.
    t.AddIndex(IndexFrequence, QStringLiteral("CPT_CODE;ACH_FREQUENCE;ACH_CPT_CODE"), 0, kAchFrequence);
    t.AddIndex(IndexOrdre, QStringLiteral("CPT_CODE;ACH_ORDRE;ACH_CPT_CODE"));
    t.SetIndexName(IndexFrequence);
}

TGestionCompteurHT::~TGestionCompteurHT() = default;

void TGestionCompteurHT::Charger(const QString& CompteTTC) {
    FCptCode = CompteTTC.trimmed();
    FKbmMemTableAutreCompteHT->Close();
    FKbmMemTableAutreCompteHT->Open();
}

void TGestionCompteurHT::Raz() {
    FCptCode.clear();
    FKbmMemTableAutreCompteHT->Close();
}

// A blank account opens the table but leaves FCptCode empty, so the object stays inactive and the
// methods that test this do nothing.
bool TGestionCompteurHT::Actif() const {
    return !FCptCode.isEmpty() && FKbmMemTableAutreCompteHT->Active();
}

void TGestionCompteurHT::First() {
    if (Actif())
        FKbmMemTableAutreCompteHT->First();
}

void TGestionCompteurHT::AllerAuSuivant() {
    if (!Actif())
        return;
    TMemDataSet& t = *FKbmMemTableAutreCompteHT;
    t.Next();
    // Rows added while counting carry a stored frequency of 0, so this walk passes over them too,
    // whatever their count.
    if (t.IndexName() == IndexFrequence)
        while (!t.Eof() && t.FieldByName(kAchFrequence)->AsInteger() == 0)
            t.Next();
}

bool TGestionCompteurHT::Eof() const {
    return FKbmMemTableAutreCompteHT->Eof();
}

QString TGestionCompteurHT::AchCptCode() const {
    if (!Actif() || FKbmMemTableAutreCompteHT->IsEmpty())
        return QString();
    return FKbmMemTableAutreCompteHT->FieldByName(kAchCptCode)->AsString();
}

void TGestionCompteurHT::Incrementer(const QString& CompteHT, bool Decrementer) {
    TMemDataSet& t = *FKbmMemTableAutreCompteHT;
    // Read before anything moves the cursor, because the search and the append below would lose
    // the end state.
    const bool finAtteinte = t.Eof();
    const QString compte = CompteHT.trimmed();
    // Only COMPTEUR changes. No index uses it, so the row keeps its place in the walk and
    // ACH_FREQUENCE still holds the value loaded.
    const auto ajuster = [&] {
        t.Edit();
        TField* c = t.FieldByName(kCompteur);
        c->SetAsInteger(c->AsInteger() + (Decrementer ? -1 : 1));
        t.Post();
    };
    // When the current row is already the right one there is no search, so neither index nor
    // bookmark has to be restored.
    if (!t.IsEmpty() && t.FieldByName(kAchCptCode)->AsString() == compte) {
        ajuster();
    } else {
        // At the end there is no row to come back to: the empty bookmark skips the return, and
        // Last below restores the end.
        const TBookmark signet = finAtteinte ? TBookmark{} : t.GetBookmark();
        const QString index = t.IndexName();
        try {
            t.SetIndexName(IndexPrimaire);
            // An unknown account is added with a count of 1 and INITIAL false; decrementing an
            // unknown one changes nothing.
            if (t.FindKey({FCptCode, compte}))
                ajuster();
            else if (!Decrementer)
                t.AppendRecord({FCptCode, compte, 0, kOrdreNouveau, 1, false});
        } catch (...) {
            t.SetIndexName(index);
            throw;
        }
        // The index goes back before the bookmark, so that the walk resumes from that row in its
        // own order.
        t.SetIndexName(index);
        if (signet.Valide() && t.BookmarkValid(signet))
            t.GotoBookmark(signet);
    }
    if (finAtteinte)
        t.Last();
}

void TGestionCompteurHTJet::Charger(const QString& CompteTTC) {
    TGestionCompteurHT::Charger(CompteTTC);
    const QString cle = LitteralTexteJet(FCptCode);
    {
        auto q = CreerObjetRequete(
            kDCompta, QStringLiteral("SELECT CPT_HT_AUTO FROM COMPTE WHERE CPT_CODE = %1").arg(cle));
        // An account absent from COMPTE gives false, hence the ACH_ORDRE order.
        FCptHtAuto = !q->IsEmpty() && q->Fields(0)->AsBoolean();
    }
    TMemDataSet& t = *FKbmMemTableAutreCompteHT;
    {
        auto q = CreerObjetRequete(
            kDCompta, QStringLiteral("SELECT * FROM AUTRE_COMPTE_HT WHERE CPT_CODE = %1 ORDER BY %2")
                          .arg(cle, FCptHtAuto ? QStringLiteral("ACH_FREQUENCE DESC, ACH_CPT_CODE")
                                               : QStringLiteral("ACH_ORDRE ASC, ACH_CPT_CODE")));
        // Rows start with a count of 0 and INITIAL true, so a save with nothing counted sends no
        // statement.
        for (; !q->Eof(); q->Next())
            t.AppendRecord({q->FieldByName(kCompteTTC)->AsString(), q->FieldByName(kAchCptCode)->AsString(),
                            q->FieldByName(kAchFrequence)->AsInteger(),
                            q->FieldByName(kAchOrdre)->AsInteger(), 0, true});
    }
    const QString index = FCptHtAuto ? IndexFrequence : IndexOrdre;
    if (t.IndexName() != index)
        t.SetIndexName(index);
    // The appends moved the cursor; the walk must start on the first row of the chosen index.
    t.First();
}

void TGestionCompteurHTJet::Enregistrer() {
    try {
        TMemDataSet& t = *FKbmMemTableAutreCompteHT;
        // Kept by code, as the loop below moves the cursor through the table.
        const QString courant = AchCptCode();
        t.First();
        TZuvDataBase& base = DataModuleBDDCompta().DatabaseD_COMPTA;
        base.DebutBlocTransactionnel(true);
        try {
            for (; !t.Eof(); t.Next()) {
                const int compteur = t.FieldByName(kCompteur)->AsInteger();
                // Also covers an account added with +1 and then taken back with -1: it is not
                // inserted.
                if (compteur == 0)
                    continue;
                // The stored frequency never goes below zero, whatever was decremented.
                const int frequence = std::max(0, t.FieldByName(kAchFrequence)->AsInteger() + compteur);
                const int ordre = t.FieldByName(kAchOrdre)->AsInteger();
                const QString cpt = LitteralTexteJet(t.FieldByName(kCompteTTC)->AsString());
                const QString ach = LitteralTexteJet(t.FieldByName(kAchCptCode)->AsString());
                // A stored row takes only what was counted here: its frequency the uses on top of
                // what the base holds when the statement runs (another workstation counts its own
                // meanwhile), its order left as the base holds it (the account window of another
                // workstation may have moved it since the load).
                const QString stockee =
                    QStringLiteral("IIF(ACH_FREQUENCE IS NULL, 0, ACH_FREQUENCE) + (%1)").arg(compteur);
                // The parentheses around the count keep a negative one valid in the sum: with 7 in
                // the base and -2 counted, the row gets 7 + (-2) = 5; with 1 in the base it gets
                // 0.
                if (t.FieldByName(kInitial)->AsBoolean())
                    ExecuterSQL(kDCompta, QStringLiteral(
                                              "UPDATE AUTRE_COMPTE_HT SET ACH_FREQUENCE = IIF(%1 < 0, 0, %1) "
                                              "WHERE (CPT_CODE = %2) AND (ACH_CPT_CODE = %3)")
                                              .arg(stockee, cpt, ach));
                else
                    ExecuterSQL(
                        kDCompta,
                        QStringLiteral("INSERT INTO AUTRE_COMPTE_HT (CPT_CODE, ACH_CPT_CODE, ACH_FREQUENCE, "
                                       "ACH_ORDRE) VALUES (%1, %2, %3, %4)")
                            .arg(cpt, ach)
                            .arg(frequence)
                            .arg(ordre));
            }
        } catch (...) {
            // What was sent before the failure stays.
            base.FinBlocTransactionnel();
            throw;
        }
        // The block closes before the cursor is restored, so failing to find the row again does
        // not affect what was written.
        base.FinBlocTransactionnel();
        if (courant.isEmpty()) {
            t.First();
        } else {
            const QString index = t.IndexName();
            bool trouve = false;
            try {
                t.SetIndexName(IndexPrimaire);
                trouve = t.FindKey({FCptCode, courant});
            } catch (...) {
                t.SetIndexName(index);
                throw;
            }
            t.SetIndexName(index);
            if (!trouve)
                throw EGestion(
                    QStringLiteral("Gestion compteur HT : compte \"%1\" non trouvé !").arg(FCptCode));
        }
    } catch (const EAbort&) {
        // EAbort passes through to the caller; other standard exceptions stop at the next handler,
        // which traces and logs them.
        throw;
    } catch (const std::exception& e) {
        const QString libelle =
            QStringLiteral("Erreur lors de l'enregistrement du compteur multi HT pour le compte %1")
                .arg(FCptCode);
        Tracer(libelle, QString::fromUtf8(e.what()));
        EcrireErreur(libelle + QStringLiteral(" : ") + QString::fromUtf8(e.what()));
    }
}
