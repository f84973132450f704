/*
 * Gathers what was done on the web copy of a dossier and lets the user choose what goes into the
 * local base: entries not yet integrated, account changes, requested deletions and bank batches.
 * Preparer resets the choices and reads the user's rights, then Charger fills the lists in a fixed
 * order, since the open tasks decide which entries and journals the later steps show. The
 * selection methods work on the lines of the journal loaded last and keep their choices in shared
 * lists of entry codes. The Controle methods and TexteResume read those lists and answer with a
 * text, empty from a control when nothing stands in the way. Bank batches pass through a temporary
 * table that this object creates and drops.
 */
#include "accounting/entries/web/U_RecupEcrWeb.h"

#include "accounting/accounts/U_Analytique.h"
#include "accounting/accounts/U_EditCompteRegles.h"
#include "accounting/copieweb/U_EcrituresWeb.h"
#include "accounting/copieweb/U_EnvoiWeb.h"
#include "accounting/entries/U_GenEcr.h"
#include "data/U_NomsBases.h"
#include "data/U_UtilsDiversDonnees.h"
#include "data/U_UtilsDiversRequetes.h"
#include "data/U_ZuvDataBase.h"
#include "data/U_ZuvQuery.h"
#include "data/U_ZuvTable.h"
#include "environment/donnees/D_BDDCommun.h"
#include "environment/donnees/D_BDDCompta.h"
#include "environment/gestion/U_ContexteGestion.h"
#include "environment/gestion/U_ParametresCompta.h"
#include "environment/gestion/U_TypesGestion.h"
#include "environment/securite/U_Securite.h"
#include "environment/yavclient/U_DialogueYavClient.h"
#include "foundation/echanges/U_UtilsDiversProcessus.h"
#include "foundation/fenetres/F_Attente.h"
#include "foundation/noyau/U_Test.h"
#include "foundation/texte/U_UtilsDiversTexte.h"
#include "foundation/texte/U_UtilsGestionGeneral.h"
#include "ged/U_UtilsGed.h"
#include "platform/DateJour.h"
#include "platform/Plateforme.h"
#include "platform/dataset/TMemDataSet.h"

#include <QtCore/QSet>

namespace {
// CreerTableTmpZuv spells this name again inside its CREATE TABLE text, so the two have to change
// together; otherwise the table created would not be the one opened and dropped.
const QString kTableTmpZuv = QStringLiteral("TMP_RECUP_ZUV_BANQUE");
const QString kRetourLigne = QStringLiteral("\r\n");
// Entries not yet in the local base.
const QString kNonIntegree = QStringLiteral("((ecr_code_mdb = 0) or (ecr_code_mdb is null))");

// A null base means the dossier has no web connection. The loaders test this after clearing their
// lists, so that without a connection they leave empty lists rather than those of an earlier
// loading.
bool webConnectee() {
    return BaseWebDossier() != nullptr;
}

// The wait window is optional: with a null pointer the loading runs the same way, without progress
// text.
void texteAttente(TAttente* attente, const QString& texte) {
    if (attente) {
        attente->SetTexte(texte);
        attente->Rafraichir();
    }
}

// The GED folder of a local journal; -1 for a journal the dossier does not hold yet (the
// integration creates it without folder).
int dossierGedJournal(const QString& jnlCode) {
    try {
        return DataModuleBDDCompta().ArbogedIdJournal(jnlCode);
    } catch (const EGestion&) {
        return -1;
    }
}

} // namespace

// Rebuilds the list without Valeur and copies the result back, so that all its occurrences go and
// the others keep their order: removing 4 from 4, 7, 4 leaves 7. An absent value leaves the list
// untouched.
void RetirerDeListe(TListeEntier& Liste, int Valeur) {
    if (Liste.Trouver(Valeur) < 0)
        return;
    TListeEntier reste;
    for (int i = 0; i < Liste.Count(); ++i)
        if (Liste[i] != Valeur)
            reste.Ajouter(Liste[i]);
    reste.Copier(Liste);
}

// Answers 0 when the entry may be deleted, else the code of the first rule that refuses it. The
// order of the tests matters: an entry both under the final edition and in a locked journal
// answers 11, not 20. TexteCodeSuppression turns the code into words.
int CodeControleSuppression(const TEnteteSuppression& Entete, bool Superviseur) {
    try {
        auto q = CreerObjetRequete(
            kDCompta,
            QStringLiteral("SELECT MAX(LE_JOUR) AS MAX_LE_JOUR FROM LIGNE_ECRITURE WHERE (ECR_CODE = %1)")
                .arg(Entete.ECR_CODE));
        // The entry is dated by the latest day among its lines: with lines on the 3rd and the
        // 17th, the 17th is compared with the lock dates. Day 0, used when nothing is found, makes
        // no valid date and ends in code 14.
        const int jour = q->IsEmpty() ? 0 : q->FieldByName(QStringLiteral("MAX_LE_JOUR"))->AsInteger();
        const QDate date(Entete.ECR_ANNEE, Entete.ECR_MOIS, jour);
        if (!date.isValid())
            return 14;
        const double dateEcr = DateEnJour(date);
        if (dateEcr <= DateEditionDefinitive())
            return 11;
        // The header carries 0 when the journal has no lock date. A date equal to the lock date is
        // refused as well, as it is for the final edition above.
        if (dateEcr <= Entete.JNL_DATE_BLOQ)
            return 20;
        if (!Entete.ECR_COL_BLOQUE.trimmed().isEmpty())
            return 19;
        if (Entete.ECR_DATE_VAL > 0)
            return 22;
        // Looks for supervised accounts only when neither the user's right nor SaisieSupervisee
        // lifts the restriction. A null COL_CODE_SUP does not satisfy the comparison in SQL, so
        // such an account is not counted; a single supervised line is enough to refuse the entry.
        if (!Superviseur && !SaisieSupervisee()) {
            auto s = CreerObjetRequete(
                kDCompta, QStringLiteral("SELECT COUNT(LIGNE_ECRITURE.CPT_CODE) AS NB_CPT_SUPERVISE FROM "
                                         "LIGNE_ECRITURE INNER JOIN BALANCE ON LIGNE_ECRITURE.CPT_CODE = "
                                         "BALANCE.CPT_CODE WHERE (ECR_CODE = %1) AND (COL_CODE_SUP <> \"\")")
                              .arg(Entete.ECR_CODE));
            if (!s->IsEmpty() && s->FieldByName(QStringLiteral("NB_CPT_SUPERVISE"))->AsInteger() > 0)
                return 23;
        }
        return 0;
    } catch (const EAbort&) {
        // Caught ahead of the general handler, so that an abort reaches the caller instead of
        // being turned into a refusal code.
        throw;
    } catch (const std::exception&) {
        // A control that could not be completed refuses the deletion: answering 0 here would have
        // the entry ticked for deletion by default.
        return 14;
    }
}

QString TexteCodeSuppression(int Code) {
    // Code 11 has its own wording here; the other codes share the texts of the entry checks.
    if (Code == 11)
        return QStringLiteral("Ecriture validée par l'édition définitive !");
    return TexteErreurEcriture(Code);
}

// Builds the two memory tables once, with their fields; later loadings only empty and refill them.
// Code that fills them finds the fields by name, so a field renamed here has to be renamed in
// ChargerEcritureASupprimer or ChargerReleves too.
TRecupEcrWeb::TRecupEcrWeb() : kbmMemTableSupEcr(std::make_unique<TMemDataSet>()) {
    TMemDataSet& t = *kbmMemTableSupEcr;
    t.setObjectName(QStringLiteral("kbmMemTableSupEcr"));
    // The grid's columns first, in their order, then the hidden fields.
    const struct {
        const char* nom;
        TFieldType type;
        int taille;
        // A null title marks a hidden field: the loop below derives both the visibility and the
        // column heading from it.
        const char* titre;
    } champs[] = {{"JNL_CODE", ftString, 3, "Journal"},      {"DateEcr", ftDate, 0, "Date"},
                  {"LE_PIECE", ftString, 8, "Pièce"},        {"CPT_CODE", ftString, 13, "Compte"},
                  {"TVA_CODE", ftString, 3, "Code TVA"},     {"LE_LIB", ftString, 50, "Libellé"},
                  {"LE_LET_AFF", ftString, 5, "Lettrage"},   {"ECR_EXT", ftBoolean, 0, "Ext."},
                  {"REF_GED", ftString, 32, "G."},           {"LE_DEB_PIV", ftCurrency, 0, "Débit"},
                  {"LE_CRE_PIV", ftCurrency, 0, "Crédit"},   {"JNL_LIB", ftString, 30, nullptr},
                  {"JNL_NATURE", ftInteger, 0, nullptr},     {"JNL_TYPE", ftString, 1, nullptr},
                  {"JNL_DATE_BLOQ", ftDate, 0, nullptr},     {"ECR_CODE", ftInteger, 0, nullptr},
                  {"ECR_ANNEE", ftInteger, 0, nullptr},      {"ECR_MOIS", ftInteger, 0, nullptr},
                  {"ECR_COL_BLOQUE", ftString, 10, nullptr}, {"LE_CODE", ftInteger, 0, nullptr},
                  {"LE_JOUR", ftInteger, 0, nullptr},        {"LE_ORDRE", ftInteger, 0, nullptr},
                  {"ErreurEcriture", ftInteger, 0, nullptr}, {"DebutEcr", ftBoolean, 0, nullptr}};
    for (const auto& c : champs) {
        TField* f = t.CreerChamp(QLatin1String(c.nom), c.type, c.taille);
        f->Visible = c.titre != nullptr;
        if (c.titre)
            f->SetDisplayLabel(QString::fromUtf8(c.titre));
    }
    // Ext. is drawn as an icon: its text is only a mark.
    t.FieldByName(QStringLiteral("ECR_EXT"))->OnGetText = [](TField* f, QString& texte, bool) {
        texte = f->AsBoolean() ? QStringLiteral("X") : QString();
    };
    // Abort cancels the deletion of a row, so the grid cannot lose a line of an entry while its
    // code stays in the lists. ChargerSuppressions clears the table through EmptyTable.
    t.BeforeDelete = [](TMemDataSet*) { Abort(); };
    t.Open();

    // Holds one row per bank batch, with its code and the comment that came with it. LotsReleves
    // builds its SQL list from these rows, and ChargerReleves takes the heading text of each batch
    // from them.
    kbmMemTableReleve = std::make_unique<TMemDataSet>();
    kbmMemTableReleve->setObjectName(QStringLiteral("kbmMemTableReleve"));
    kbmMemTableReleve->CreerChamp(QStringLiteral("KBM_ZUV_CODE"), ftInteger);
    kbmMemTableReleve->CreerChamp(QStringLiteral("KBM_TA_NOTE"), ftMemo);
    kbmMemTableReleve->Open();
}
TRecupEcrWeb::~TRecupEcrWeb() {
    // The table object is released before the drop, as it may still hold the temporary table open.
    // The drop is tried only if this object created the table, and its exceptions are stopped here
    // because a destructor must not let them out.
    TableTmpZuv.reset();
    if (tmpZuvCreee_) {
        try {
            DetruireTableTemp(kTemp, kTableTmpZuv);
        } catch (const std::exception&) {
            // the temporary base is gone with its owner
        }
    }
}

// Has to run before Charger: Superviseur is passed to the deletion control while the deletions
// load, and the selection list, once filled, is not emptied by Charger itself. The unbalanced
// entries are also forgotten only here, so they add up from one journal to the next.
void TRecupEcrWeb::Preparer() {
    ListeEcrDesequilibree.ToutSupprimer();
    ListeTache.ToutSupprimer();
    FListeEcrTache.ToutSupprimer();
    FListeEcr.ToutSupprimer();
    ListeEcrSelect.ToutSupprimer();
    Superviseur =
        AccesFonctionAutorise(CodeCollaborateurCourant(), QStringLiteral("RSUP"), CodeDossierCourant());
    DeplacerParEcriture = !AnalytiqueActive();
}

// The tasks come first because ChargerJournaux and ChargerLignes leave out the entries found in
// ListeTache. The journals come before their lines because ChargerLignes needs the type of the
// journal, which typeJournal looks up in the list just read.
void TRecupEcrWeb::Charger(TAttente* Attente) {
    texteAttente(Attente, QStringLiteral("Chargement des taches clientes..."));
    ChargerTaches();
    texteAttente(Attente, QStringLiteral("Chargement des écritures..."));
    ChargerJournaux();
    // Each journal is loaded in turn only to run the automatic selection on it, since
    // SelectionAuto sees no more than the lines in memory. The loop walks a copy of the list, so
    // it does not depend on journaux_ staying unchanged during the loadings.
    for (const TJournalWeb& j : QList<TJournalWeb>(journaux_)) {
        ListeEcrSelect.ToutSupprimer();
        ChargerLignes(j.JNL_CODE);
        SelectionAuto();
    }
    // The loop leaves the lines of the last journal in memory; the first one is loaded again so
    // that the display starts there.
    if (!journaux_.isEmpty())
        ChargerLignes(journaux_.first().JNL_CODE);
    ChargerModificationsComptes(Attente);
    ChargerSuppressions(Attente);
    ChargerReleves(Attente);
}

// The closing sentence is part of the text whatever the counts are, so the answer is never empty;
// the two others appear only when the web journal holds rows of their kind.
QString TRecupEcrWeb::TexteAutresOperations() const {
    QString texte;
    if (NombreSynchroEnreg(QStringLiteral("CRBQ")) > 0)
        texte +=
            QStringLiteral(" - Des opérations de rapprochement bancaire ont été effectuées sous Quorel.\r\n");
    if (NombreSynchroEnreg(QStringLiteral("CLET")) > 0)
        texte += QStringLiteral(" - Des opérations de lettrage ont été effectuées sous Quorel.\r\n");
    texte += QStringLiteral(
        " - A l'intégration, une synchronisation du lettrage et du rapprochement bancaire sera effectuée.");
    return texte;
}

// Lists, once each, the entries with a task still open. They are held back from the whole
// recovery: neither shown nor offered for selection. Tasks with entry code 0 concern no entry and
// are left out.
void TRecupEcrWeb::ChargerTaches() {
    ListeTache.ToutSupprimer();
    if (!webConnectee())
        return;
    auto q = RequeteBaseWeb(QStringLiteral("SELECT * FROM TACHE WHERE (ECR_CODE <> 0) AND (TA_TERMINE = 0)"));
    for (q->First(); !q->Eof(); q->Next())
        if (ListeTache.Trouver(q->FieldByName(QStringLiteral("ECR_CODE"))->AsInteger()) < 0)
            ListeTache.Ajouter(q->FieldByName(QStringLiteral("ECR_CODE"))->AsInteger());
}

// Reloading the journals also forgets the document links marked for removal, along with the
// current journal and its lines.
void TRecupEcrWeb::ChargerJournaux() {
    journaux_.clear();
    journalCourant_.clear();
    lignes_.clear();
    FListeSupVarlo.ToutSupprimer();
    if (!webConnectee())
        return;
    auto q = RequeteBaseWeb(
        QStringLiteral("select ecr_code, journal.jnl_code, jnl_type from journal inner join ecriture on "
                       "journal.jnl_code = ecriture.jnl_code where (ecr_code_mdb = 0) or (ecr_code_mdb is "
                       "null) order by journal.jnl_code"));
    // The query gives one row per pending entry, so a journal comes back as often as it has
    // entries. Codes are compared in upper case, so that "ac" and "AC" make one journal, listed
    // under the spelling met first.
    QSet<QString> vus;
    for (q->First(); !q->Eof(); q->Next()) {
        // Skipped before the journal is noted, so a journal whose pending entries all have an open
        // task is not listed. With entries 5 (open task) and 6 in the same journal, 5 is passed
        // over and 6 brings the journal in.
        if (ListeTache.Trouver(q->FieldByName(QStringLiteral("ecr_code"))->AsInteger()) >= 0)
            continue;
        const QString code = q->FieldByName(QStringLiteral("jnl_code"))->AsString();
        if (vus.contains(code.toUpper()))
            continue;
        vus.insert(code.toUpper());
        journaux_.append({code, q->FieldByName(QStringLiteral("jnl_type"))->AsString()});
    }
}

// Finds only the journals listed by ChargerJournaux, whatever the case of the code, and throws for
// any other.
QString TRecupEcrWeb::typeJournal(const QString& JnlCode) const {
    for (const TJournalWeb& j : journaux_)
        if (j.JNL_CODE.compare(JnlCode, Qt::CaseInsensitive) == 0)
            return j.JNL_TYPE;
    throw EGestion(QStringLiteral("Code journal \"%1\" non trouvé lors de l'intégration !").arg(JnlCode));
}

void TRecupEcrWeb::ChargerLignes(const QString& JnlCode) {
    // Looked up before anything is cleared: for an unknown journal the exception leaves the former
    // journal and its lines in place.
    const QString type = typeJournal(JnlCode);
    const bool piece = type.compare(QStringLiteral("P"), Qt::CaseInsensitive) == 0;
    // In a journal of type P the day is replaced by 1, so entries sort by month, then by code, and
    // the lines of an entry stay together. In the others the day of the line comes first, so an
    // entry with lines on the 3rd and the 17th may be cut in two by another entry.
    const QString ordre =
        piece ? QStringLiteral("ORDER BY DATE(CONCAT(ECR_ANNEE, '-', ECR_MOIS, '-', 1)) ASC")
              : QStringLiteral("ORDER BY DATE(CONCAT(ECR_ANNEE, '-', ECR_MOIS, '-', LE_JOUR)) ASC");
    auto q = RequeteBaseWeb(
        QStringLiteral(
            "SELECT LIGNE_ECRITURE.ECR_CODE, LE_CODE, ECR_ANNEE, ECR_MOIS, LE_JOUR, JNL_CODE, LE_ORDRE, "
            "LE_PIECE, "
            "CPT_CODE, LE_LIB, LE_LET, LE_LETP1, LE_DEB_PIV, LE_CRE_PIV, ECR_EXT, TVA_CODE, "
            "DATE(CONCAT(ECR_ANNEE, '-', ECR_MOIS, '-', LE_JOUR)) AS LE_DATE, ECR_GED, LE_GED, ECR_NOTE FROM "
            "ECRITURE INNER JOIN LIGNE_ECRITURE ON ECRITURE.ECR_CODE = LIGNE_ECRITURE.ECR_CODE WHERE "
            "((ECR_CODE_MDB = 0) OR (ECR_CODE_MDB is NULL)) AND (JNL_CODE = ") +
        TexteWeb(JnlCode) + QStringLiteral(") ") + ordre + QStringLiteral(", ECRITURE.ECR_CODE, LE_ORDRE "));
    journalCourant_ = JnlCode;
    lignes_.clear();
    ListeRuptureTrait.ToutSupprimer();
    int precedente = 0;
    for (q->First(); !q->Eof(); q->Next()) {
        TLigneEcrWeb l;
        l.ECR_CODE = q->FieldByName(QStringLiteral("ECR_CODE"))->AsInteger();
        // The filter of the grid: an entry held back by an open task is not shown.
        if (ListeTache.Trouver(l.ECR_CODE) >= 0)
            continue;
        l.LE_CODE = q->FieldByName(QStringLiteral("LE_CODE"))->AsInteger();
        l.LE_DATE = QDate(q->FieldByName(QStringLiteral("ECR_ANNEE"))->AsInteger(),
                          q->FieldByName(QStringLiteral("ECR_MOIS"))->AsInteger(),
                          q->FieldByName(QStringLiteral("LE_JOUR"))->AsInteger());
        l.LE_PIECE = q->FieldByName(QStringLiteral("LE_PIECE"))->AsString();
        l.CPT_CODE = q->FieldByName(QStringLiteral("CPT_CODE"))->AsString();
        l.TVA_CODE = q->FieldByName(QStringLiteral("TVA_CODE"))->AsString();
        l.LE_LIB = q->FieldByName(QStringLiteral("LE_LIB"))->AsString();
        l.LE_LET_AFF = q->FieldByName(QStringLiteral("LE_LET"))->AsString();
        // A star after the lettering code shows that LE_LETP1 is set: "AB" becomes "AB*". The
        // deletion grid uses the same mark.
        if (q->FieldByName(QStringLiteral("LE_LETP1"))->AsBoolean())
            l.LE_LET_AFF += u'*';
        l.ECR_EXT_AFF = q->FieldByName(QStringLiteral("ECR_EXT"))->AsBoolean();
        l.LE_DEB_PIV = q->FieldByName(QStringLiteral("LE_DEB_PIV"))->AsCurrency();
        l.LE_CRE_PIV = q->FieldByName(QStringLiteral("LE_CRE_PIV"))->AsCurrency();
        l.ECR_GED = q->FieldByName(QStringLiteral("ECR_GED"))->AsString();
        l.LE_GED = q->FieldByName(QStringLiteral("LE_GED"))->AsString();
        l.ECR_NOTE = q->FieldByName(QStringLiteral("ECR_NOTE"))->AsString();
        l.TMP_GED = piece ? TypeReferenceDocument(true, l.ECR_GED, l.LE_GED) : 0;
        // True at each change of entry from one kept line to the next, so an entry whose lines are
        // not contiguous has several starts. Callers that walk the starts have to accept the same
        // code twice, as SelectionAuto does by testing the selection first.
        l.DebutEcr = l.ECR_CODE != precedente;
        precedente = l.ECR_CODE;
        if (l.DebutEcr) {
            ListeRuptureTrait.Ajouter(l.LE_CODE);
            if (!EstDesequilibree(l.ECR_CODE)) {
                // The totals are asked of the base for the whole entry rather than added up from
                // the lines in memory. A SUM without GROUP BY gives one row in any case, so the
                // result is read without an emptiness test. An entry already known as unbalanced
                // is not asked about again.
                auto s = RequeteBaseWeb(
                    QStringLiteral("SELECT SUM(LE_DEB_PIV) AS SOMME_DEBIT, SUM(LE_CRE_PIV) AS SOMME_CREDIT "
                                   "FROM LIGNE_ECRITURE WHERE ECR_CODE = %1")
                        .arg(l.ECR_CODE));
                // Exact amounts: a difference of a ten-thousandth is a difference.
                if (s->FieldByName(QStringLiteral("SOMME_DEBIT"))->AsCurrency() !=
                    s->FieldByName(QStringLiteral("SOMME_CREDIT"))->AsCurrency())
                    ListeEcrDesequilibree.Ajouter(l.ECR_CODE);
            }
        }
        lignes_.append(l);
    }
}

double TRecupEcrWeb::DateBlocageJournalCourant() const {
    if (journalCourant_.isEmpty())
        return 0;
    try {
        // The lock date is read from the dossier, not from the web; a journal it does not hold
        // raises EGestion.
        return DateBlocageJournal(journalCourant_);
    } catch (const EGestion&) {
        return 0; // a journal new on the web is locked nowhere
    }
}

// Takes the codes from the lines in memory, in display order, so it speaks of the journal loaded
// last and leaves out the entries held back by a task.
QList<int> TRecupEcrWeb::EcrituresJournal() const {
    QList<int> r;
    for (const TLigneEcrWeb& l : lignes_)
        if (l.DebutEcr)
            r.append(l.ECR_CODE);
    return r;
}

QList<TLigneAnaWeb> TRecupEcrWeb::LignesAnalytiques(int LeCode) const {
    QList<TLigneAnaWeb> r;
    if (!webConnectee())
        return r;
    auto q = RequeteBaseWeb(
        QStringLiteral("SELECT * FROM ANALYTIQUE WHERE LE_CODE = %1 ORDER BY ANA_CODE").arg(LeCode));
    for (q->First(); !q->Eof(); q->Next()) {
        TLigneAnaWeb a;
        a.ANA_N1 = q->FieldByName(QStringLiteral("ANA_N1"))->AsString();
        a.ANA_N2 = q->FieldByName(QStringLiteral("ANA_N2"))->AsString();
        a.ANA_N3 = q->FieldByName(QStringLiteral("ANA_N3"))->AsString();
        // Read from the dossier's base: the data module opens its section table only for analytics.
        a.SEC_LIB = LibelleSectionAna(a.ANA_N1, a.ANA_N2, a.ANA_N3, kDCompta);
        // Debit and credit are added to give one amount to display: a row with no debit and a
        // credit of 120.00 shows 120.00. The side itself is not kept.
        a.ANA_MONTANT = q->FieldByName(QStringLiteral("ANA_DEB_PIV"))->AsCurrency() +
                        q->FieldByName(QStringLiteral("ANA_CRE_PIV"))->AsCurrency();
        r.append(a);
    }
    return r;
}

// Replaces the highlighted entry rather than adding to it; code 0 stands for no entry and leaves
// the list empty.
void TRecupEcrWeb::DefinirEcritureCourante(int EcrCode) {
    ListeEcrSelect.ToutSupprimer();
    if (EcrCode != 0)
        ListeEcrSelect.Ajouter(EcrCode);
}

// Refuses an entry when a numeric general account has not the dossier's length: with a length of
// 8, "6061" is refused and "60610000" accepted. Third-party and non-numeric accounts are exempt,
// and a length of 0 turns the check off. The loop goes on after a refusal to collect all the wrong
// accounts in LstLongCpt, which the callers empty beforehand.
bool TRecupEcrWeb::Eligible(int EcrCode) {
    const int longueur = ObtenirLongueurCompte();
    bool eligible = true;
    auto q = RequeteBaseWeb(
        QStringLiteral("SELECT CPT_CODE FROM LIGNE_ECRITURE WHERE ECR_CODE = %1").arg(EcrCode));
    for (q->First(); !q->Eof(); q->Next()) {
        const QString compte = q->FieldByName(QStringLiteral("CPT_CODE"))->AsString();
        if (longueur > 0 && !EstCompteTiers(compte) && EstNumerique(compte) && compte.size() != longueur) {
            if (!LstLongCpt.contains(compte))
                LstLongCpt.append(compte);
            eligible = false;
        }
    }
    return eligible;
}

// Words the accounts gathered by the latest SelectionAuto or Basculer, so it has to be called
// before another selection empties that list.
QString TRecupEcrWeb::TexteEligibilite() const {
    if (LstLongCpt.isEmpty())
        return QString();
    if (LstLongCpt.size() == 1)
        return QStringLiteral("La longueur du comptes \"%1\" est incorrecte !").arg(LstLongCpt.first());
    return QStringLiteral("La longueur des comptes suivants est incorrecte ! ") + kRetourLigne +
           LstLongCpt.join(kRetourLigne);
}

// Adds to the selection the entries of the loaded journal that are balanced, eligible and without
// a written task. Those already selected are passed over, which also prevents a double addition
// when an entry has several starts.
void TRecupEcrWeb::SelectionAuto() {
    LstLongCpt.clear();
    for (int ecr : EcrituresJournal()) {
        if (EstDesequilibree(ecr) || EstSelectionnee(ecr))
            continue;
        // Eligible is asked first because it also notes the wrong accounts; the other order would
        // leave out of the message those of an entry that has a task.
        if (Eligible(ecr) && !AvecTacheEcrite(ecr))
            FListeEcr.Ajouter(ecr);
    }
}

// Selects what can be selected and still answers with a text if some accounts had a wrong length.
// Entries left aside as unbalanced or because of a task do not produce a message by themselves.
QString TRecupEcrWeb::SelectionnerJournal() {
    SelectionAuto();
    if (LstLongCpt.isEmpty())
        return QString();
    return QStringLiteral("Toutes les écritures du journal ne sont pas intégrables. ") + TexteEligibilite();
}

// Touches only the entries of the loaded journal; the selection made in other journals stays,
// unlike with DeselectionnerTout.
void TRecupEcrWeb::DeselectionnerJournal() {
    for (int ecr : EcrituresJournal())
        RetirerDeListe(FListeEcr, ecr);
}

void TRecupEcrWeb::DeselectionnerTout() {
    FListeEcr.ToutSupprimer();
}

// An empty answer means the selection changed; otherwise the text gives the reason and the
// selection is as before. The removal is tested ahead of the account and task checks, so a
// selected entry can be taken out even if one of them would now refuse it.
QString TRecupEcrWeb::Basculer(int EcrCode) {
    if (EstDesequilibree(EcrCode))
        return QStringLiteral("Cette écriture est déséquilibrée, elle n'est pas intégrable.");
    if (EstSelectionnee(EcrCode)) {
        RetirerDeListe(FListeEcr, EcrCode);
        return QString();
    }
    // The reason names this entry's accounts only.
    LstLongCpt.clear();
    if (!Eligible(EcrCode))
        return QStringLiteral("Cette écriture n'est pas intégrable. ") + TexteEligibilite();
    if (AvecTacheEcrite(EcrCode))
        return QStringLiteral("Une tâche est associée à cette écriture !");
    FListeEcr.Ajouter(EcrCode);
    return QString();
}

// Connects on first use and keeps the connection for later calls. The object stays the owner: the
// pointer is valid until LibererVarlo or the end of this object. In client mode the answer is null
// without a message; after a failed connection nothing is kept, so the next call tries again.
TVarloYav* TRecupEcrWeb::GetVarlo() {
    if (varlo_)
        return varlo_.get();
    if (DataModuleBDDCommun().ModeAccesClient)
        return nullptr;
    std::unique_ptr<TVarloYav> v = CreerDialogueYavClient<TVarloYav>(false);
    if (v && v->Connecter()) {
        v->DefinirCodeDossier(CodeDossierGed(), QString());
        varlo_ = std::move(v);
        return varlo_.get();
    }
    _MessageDlg(QStringLiteral("Impossible de se connecter a Varlo !"), mtError, mbOK);
    return nullptr;
}

void TRecupEcrWeb::LibererVarlo() {
    varlo_.reset();
}

// An empty answer means only that the reference could be read, not that a document was opened:
// without a connection or an extracted file nothing is opened here and the answer is empty too.
QString TRecupEcrWeb::VisualiserDocumentVarlo(int EcrCode) {
    QString reference;
    for (const TLigneEcrWeb& l : lignes_)
        if (l.ECR_CODE == EcrCode) {
            // The reference belongs to the entry and is repeated on its lines, so the first line
            // found is enough.
            reference = l.ECR_GED;
            break;
        }
    // A negative number marks a reference that cannot be read. The message then shows it without
    // its prefix: "PANIERE;x12" is shown as "x12".
    const qint64 numero = NumeroReferencePaniere(reference);
    if (numero < 0)
        return QStringLiteral("La référence Varlo de cette écriture n'est pas valide ! \"%1\"")
            .arg(reference.mid(QStringLiteral("PANIERE;").size()));
    if (TVarloYav* v = GetVarlo()) {
        const QString fichier = v->ExtraireDocument(numero);
        if (!fichier.isEmpty())
            OuvrirDocument(fichier, QString(), false);
    }
    return QString();
}

// Records the choice in memory only, once per entry. ControlePlanClassement then no longer asks
// for a filing folder for this entry, and RetablirLienVarlo undoes the choice.
void TRecupEcrWeb::SupprimerLienVarlo(int EcrCode) {
    if (!LienVarloSupprime(EcrCode))
        FListeSupVarlo.Ajouter(EcrCode);
}

void TRecupEcrWeb::RetablirLienVarlo(int EcrCode) {
    RetirerDeListe(FListeSupVarlo, EcrCode);
}

// Trimming each line also takes off the carriage return left by splitting at the line feed, so a
// text with Windows line ends comes out with plain line feeds. Empty lines are kept.
QString TRecupEcrWeb::TexteNote(const QString& Note) {
    QStringList lignes = Note.split(u'\n');
    for (QString& l : lignes)
        l = l.trimmed();
    return lignes.join(u'\n');
}

void TRecupEcrWeb::SupprimerTache(int EcrCode) {
    RetirerDeListe(FListeEcrTache, EcrCode);
    // Removes the tasks of the entry whether finished or not, here and then on the web. The two
    // texts differ because DELETE * is the form of the local Jet base, which the web base would
    // refuse.
    ExecuterSQL(kDCompta, QStringLiteral("DELETE * FROM TACHE WHERE ECR_CODE = %1").arg(EcrCode));
    if (webConnectee())
        EnvoyerSurBaseWeb(QStringLiteral("Tâche de l'écriture %1").arg(EcrCode),
                          QStringLiteral("delete from tache where ecr_code = %1").arg(EcrCode));
}

// Checks that the document of each selected entry has somewhere to be filed: the folder of its
// journal, or failing that the automatic plan of the "CSAI" function. The first entry with neither
// ends the check with the message; entries whose link is to be removed need no folder.
QString TRecupEcrWeb::ControlePlanClassement() const {
    if (FListeEcr.Count() == 0)
        return QString();
    auto q = RequeteBaseWeb(QStringLiteral("select jnl_code, ecr_code from ecriture where ") + kNonIntegree +
                            QStringLiteral(" and (ecr_ged like ") + TexteWeb(QStringLiteral("PANIERE;%")) +
                            QStringLiteral(") order by jnl_code, ecr_code"));
    QString journal;
    int dossierJournal = -1;
    bool planLu = false, planAuto = false;
    int dossierPlan = -1;
    for (q->First(); !q->Eof(); q->Next()) {
        const int ecr = q->FieldByName(QStringLiteral("ecr_code"))->AsInteger();
        if (!EstSelectionnee(ecr) || LienVarloSupprime(ecr))
            continue;
        const QString code = q->FieldByName(QStringLiteral("jnl_code"))->AsString();
        // The rows are sorted by journal, so the folder is looked up once per journal and not once
        // per entry. The null name makes the first row count as a change.
        if (journal.isNull() || code.compare(journal, Qt::CaseInsensitive) != 0) {
            journal = code;
            dossierJournal = dossierGedJournal(code);
        }
        if (dossierJournal >= 0)
            continue;
        // The plan is read at most once, and only when some journal has no folder of its own.
        if (!planLu) {
            planAuto = U_UtilsGed::ModeAutoPlanClassement(QStringLiteral("CSAI"));
            dossierPlan = U_UtilsGed::ArbogedIdPlanClassement(QStringLiteral("CSAI"));
            planLu = true;
        }
        if (planAuto && dossierPlan >= 0)
            continue;
        QString texte =
            QStringLiteral("L'intégration des écritures de i-Ordane Vantor n'est pas réalisable. \r\nLes "
                           "écritures sélectionnées comportent des documents Varlo et le paramétrage des "
                           "plans de classements n'est pas complet. \r\n\r\n");
        if (DataModuleBDDCommun().ModeAccesClient)
            texte += QStringLiteral("Veuillez contactez votre cabinet pour configurer les plans ") +
                     QStringLiteral("de classements !");
        else
            texte += QStringLiteral("Avant de pouvoir réaliser cette opération vous devez ") +
                     QStringLiteral("configurer les plans de classements ") + kRetourLigne +
                     QStringLiteral(
                         " - soit au niveau des journaux (Menu Fichier->Journaux->onglet GedVantor), ") +
                     kRetourLigne +
                     QStringLiteral(" - soit au niveau de la fonction \"CSAI, saisie d'écriture\" (Menu "
                                    "Fichier->Paramétrage") +
                     QStringLiteral("->GedVantor->Fonctions)");
        return texte;
    }
    return QString();
}

QString TRecupEcrWeb::ControleJournauxBloques() const {
    if (FListeEcr.Count() == 0 || !webConnectee())
        return QString();
    // Every entry dated on or before its journal's lock date is looked at: a selected one refuses
    // its journal, whichever other entries the journal holds.
    auto q = RequeteBaseWeb(QStringLiteral(
        "select distinct journal.jnl_code, ecriture.ecr_code from journal inner join (ecriture inner join "
        "ligne_ecriture "
        "on ecriture.ecr_code = ligne_ecriture.ecr_code) on journal.jnl_code = ecriture.jnl_code where "
        "journal.jnl_date_bloq > date('0000-00-00') and date(CONCAT(ecr_annee, '-', ecr_mois, '-', le_jour)) "
        "<=  "
        "jnl_date_bloq and ((ecr_code_mdb = 0) or (ecr_code_mdb is null)) order by journal.jnl_code, "
        "ecriture.ecr_code"));
    // A single line dated on or before the lock date is enough to bring its entry into the result.
    // The journals are collected once each, whatever the case, since the message names journals
    // and not entries.
    QStringList journaux;
    for (q->First(); !q->Eof(); q->Next()) {
        const QString code = q->FieldByName(QStringLiteral("jnl_code"))->AsString();
        if (EstSelectionnee(q->FieldByName(QStringLiteral("ecr_code"))->AsInteger()) &&
            !journaux.contains(code, Qt::CaseInsensitive))
            journaux.append(code);
    }
    if (journaux.isEmpty())
        return QString();
    if (journaux.size() == 1)
        return QStringLiteral("Une ou plusieurs écritures ne peuvent pas etre intégrées sur le journal %1.")
            .arg(journaux.first());
    return QStringLiteral(
               "Une ou plusieurs écritures ne peuvent pas etre intégrées sur les journaux suivant: %1.")
        .arg(journaux.join(u' '));
}

// Rebuilds the list of refused deletions as the requested ones that are not ticked. It has to be
// called after the last change of the ticks and before TexteResume, which counts this list;
// BasculerSuppression does not keep it up to date.
void TRecupEcrWeb::ListerSuppressionsNonConfirmees() {
    FListeSupEcrNonCoche.ToutSupprimer();
    for (int i = 0; i < ListeSupEcr.Count(); ++i)
        if (FListeSupEcrCoche.Trouver(ListeSupEcr[i]) < 0 && FListeSupEcrNonCoche.Trouver(ListeSupEcr[i]) < 0)
            FListeSupEcrNonCoche.Ajouter(ListeSupEcr[i]);
}

// In bank-only mode the summary holds at most the bank statement line. In the other modes the line
// on reconciliation and lettering is there even when nothing else is, so the question then always
// names an operation.
QString TRecupEcrWeb::TexteResume(bool RecupTextRelance) const {
    QStringList items;
    const bool bancaireSeul = FRecupIOrdane == risFennorUniquement;
    if (FListeEcr.Count() > 0 && !bancaireSeul)
        items << QStringLiteral("- récupérer %1 écriture(s) sélectionnée(s)").arg(FListeEcr.Count());
    if (FRecupIOrdane != risSansFennor && NombreLotsReleves > 0)
        items << QStringLiteral("- récupérer l'affectation des relevés de banques");
    if (!bancaireSeul) {
        if (!FListeRef.isEmpty())
            items << QStringLiteral("- récupérer les modifications de comptes sélectionnées");
        items << QStringLiteral(
            "- récupérer les éventuelles opérations de rapprochement bancaire et de lettrage");
        if (RecupTextRelance)
            items << QStringLiteral("- récupérer les textes de relances");
        const int supprimees = FListeSupEcrCoche.Count();
        if (supprimees == 1)
            items << QStringLiteral("- supprimer 1 écriture");
        else if (supprimees > 1)
            items << QStringLiteral("- supprimer %1 écritures").arg(supprimees);
        const int annulees = FListeSupEcrNonCoche.Count();
        if (annulees == 1)
            items << QStringLiteral("- annulation de 1 suppression d'écriture dans i-Ordane Vantor");
        else if (annulees > 1)
            items << QStringLiteral("- annulation de %1 suppressions d'écritures dans i-Ordane Vantor")
                         .arg(annulees);
    }
    QString texte = QStringLiteral("Cette opération va : \r\n");
    for (const QString& i : items)
        texte += i + kRetourLigne;
    return texte + QStringLiteral("Etes-vous sûr de vouloir continuer ?");
}

// Gives what follows the first "§": "x§411000" gives "411000". A reference without the mark gives
// an empty text.
QString CompteReference(const QString& Reference) {
    const int i = Reference.indexOf(u'§');
    return i < 0 ? QString() : Reference.mid(i + 1);
}

void TRecupEcrWeb::ChargerModificationsComptes(TAttente* Attente) {
    texteAttente(Attente, QStringLiteral("Chargement des modifications de comptes..."));
    FListeRef.clear();
    GroupesModifCompte.clear();
    ModificationsComptes = false;
    if (!webConnectee())
        return;
    auto q =
        RequeteBaseWeb(QStringLiteral("SELECT DISTINCT SE_COMMENTAIRE, SE_FONC_CODE FROM SYNCHRO_ENREG WHERE "
                                      "SE_FONC_CODE = \"CPLC\" ORDER BY MID(SE_COMMENTAIRE, 1, 1)"));
    for (q->First(); !q->Eof(); q->Next()) {
        const QString fonction = q->FieldByName(QStringLiteral("SE_FONC_CODE"))->AsString();
        const QString reference = q->FieldByName(QStringLiteral("SE_COMMENTAIRE"))->AsString();
        // The statement reads no SE_CODE: the row is named by its comment.
        if (fonction.isEmpty())
            throw EGestion(QStringLiteral("Absence de code fonction pour l'opération de synchro \"%1\" !")
                               .arg(reference));
        // Opens a new group when the function code differs from that of the row before, so rows of
        // a same function must follow one another to share a group.
        if (GroupesModifCompte.isEmpty() || GroupesModifCompte.last().SE_FONC_CODE != fonction)
            GroupesModifCompte.append(
                {fonction,
                 fonction == u"CPLC" ? QStringLiteral("Opérations de modifications sur le plan comptable")
                                     : QString(),
                 {}});
        GroupesModifCompte.last().References.append(reference);
        // Each change is accepted at the start: the user takes references out with
        // ExclureReference and puts them back with GarderReference.
        FListeRef.append(reference);
    }
    ModificationsComptes = NombreSynchroEnreg(QStringLiteral("CPLC")) > 0;
}

void TRecupEcrWeb::GarderReference(const QString& Reference) {
    if (!FListeRef.contains(Reference))
        FListeRef.append(Reference);
}

void TRecupEcrWeb::ExclureReference(const QString& Reference) {
    FListeRef.removeAll(Reference);
}

// Lists the values of an account as set on the web, each with a mark telling whether it differs
// from the local one. The list is empty without a connection or when the web base does not hold
// the account.
QList<TValeurCompteWeb> TRecupEcrWeb::ValeursCompteWeb(const QString& CptCode) const {
    QList<TValeurCompteWeb> r;
    if (!webConnectee())
        return r;
    const QString colonnes = QStringLiteral("CPT_CODE, CPT_LIB, CPT_REGROUP_EC, CPT_JNL_CENTR, "
                                            "CPT_LETTRABLE, CPT_COMPTE_REF, TVA_CODE, CPT_NIV_REL");
    auto w = RequeteBaseWeb(QStringLiteral("SELECT ") + colonnes +
                            QStringLiteral(" FROM COMPTE WHERE CPT_CODE = ") + TexteWeb(CptCode));
    if (w->IsEmpty())
        return r;
    auto l = CreerObjetRequete(kDCompta, QStringLiteral("SELECT ") + colonnes +
                                             QStringLiteral(" FROM COMPTE WHERE CPT_CODE = ") +
                                             LitteralTexteJet(CptCode));
    const auto centralisation = [](const QString& v) {
        static const QHash<QString, QString> libelles{{QStringLiteral("*"), QStringLiteral("Tous")},
                                                      {QStringLiteral("R"), QStringLiteral("Aucun")},
                                                      {QStringLiteral("A"), QStringLiteral("Achat")},
                                                      {QStringLiteral("V"), QStringLiteral("Vente")},
                                                      {QStringLiteral("T"), QStringLiteral("Trésorerie")},
                                                      {QStringLiteral("O"), QStringLiteral("OD")}};
        // A code outside the table gives an empty text.
        return libelles.value(v);
    };
    const auto lettrable = [](const QString& v) {
        return v == u"O" ? QStringLiteral("Oui") : QStringLiteral("Non");
    };
    const auto ajouter = [&](const char* titre, const char* col,
                             const std::function<QString(const QString&)>& texte) {
        const QString web = w->FieldByName(QLatin1String(col))->AsString();
        const QString local = l->IsEmpty() ? QString() : l->FieldByName(QLatin1String(col))->AsString();
        // The raw values are compared, not the texts shown: a lettering flag of "N" against an
        // empty one reads "Non" on both sides and is still marked as changed. For an account
        // missing locally each value is marked as changed.
        r.append({QString::fromUtf8(titre), texte ? texte(web) : web, l->IsEmpty() || web != local});
    };
    ajouter("Code", "CPT_CODE", nullptr);
    ajouter("Libellé", "CPT_LIB", nullptr);
    ajouter("Reg", "CPT_REGROUP_EC", nullptr);
    ajouter("Code TVA", "TVA_CODE", nullptr);
    ajouter("Compte HT associé", "CPT_COMPTE_REF", nullptr);
    ajouter("Centralisation", "CPT_JNL_CENTR", centralisation);
    ajouter("Lettrable", "CPT_LETTRABLE", lettrable);
    // The reminder level is listed for third-party accounts only, which makes the list one row
    // longer for them.
    if (EstCompteTiers(CptCode))
        ajouter("Niveau de relance", "CPT_NIV_REL", nullptr);
    return r;
}

void TRecupEcrWeb::ChargerSuppressions(TAttente* Attente) {
    texteAttente(Attente, QStringLiteral("Chargement des écritures à supprimer..."));
    FListeSupEcrCoche.ToutSupprimer();
    ListeSupEcr.ToutSupprimer();
    codesSuppression_.clear();
    lignesSupEcr_.clear();
    kbmMemTableSupEcr->EmptyTable();
    SuppressionsListees = false;
    if (!webConnectee())
        return;
    auto q = RequeteBaseWeb(
        QStringLiteral("select se_commentaire from synchro_enreg where se_fonc_code=\"CCOR\""));
    // Set as soon as the web journal holds a deletion request, even if its entry is no longer in
    // the local base and no line gets listed.
    SuppressionsListees = !q->IsEmpty();
    for (q->First(); !q->Eof(); q->Next()) {
        bool ok = false;
        // The comment of the journal row carries the entry code as text. One that is not a whole
        // positive number, such as "12a" or "0", is skipped without stopping the loading.
        const int ecr = q->FieldByName(QStringLiteral("se_commentaire"))->AsString().trimmed().toInt(&ok);
        if (ok && ecr > 0)
            ChargerEcritureASupprimer(ecr);
    }
}

// Reads the entry from the local base, since that is where it would be deleted, and adds its lines
// to the grid. An entry the local base no longer holds is left out of the lists, so it can be
// neither ticked nor refused.
void TRecupEcrWeb::ChargerEcritureASupprimer(int EcrCode) {
    auto q = CreerObjetRequete(
        kDCompta, QStringLiteral(
                      "SELECT JOURNAL.JNL_CODE, JNL_LIB, JNL_NATURE, JNL_TYPE, JNL_DATE_BLOQ, "
                      "ECRITURE.ECR_CODE, ECR_ANNEE, "
                      "ECR_MOIS, ECR_COL_BLOQUE, ECR_DATE_VAL, ECR_COL_VAL, LE_CODE, LE_JOUR, LE_ORDRE, "
                      "LE_LIB, LE_DEB_PIV, "
                      "LE_CRE_PIV, LIGNE_ECRITURE.CPT_CODE, LE_PIECE, TVA_CODE, ECR_GED, LE_GED, LE_LET, "
                      "LE_LETP1, ECR_EXT "
                      "FROM (JOURNAL INNER JOIN ECRITURE ON JOURNAL.JNL_CODE = ECRITURE.JNL_CODE) INNER JOIN "
                      "LIGNE_ECRITURE ON ECRITURE.ECR_CODE = LIGNE_ECRITURE.ECR_CODE WHERE ECRITURE.ECR_CODE "
                      "= %1 ORDER BY "
                      "JOURNAL.JNL_CODE, ECRITURE.ECR_CODE, ECRITURE.ECR_ANNEE, ECRITURE.ECR_MOIS, "
                      "LIGNE_ECRITURE.LE_JOUR, "
                      "LIGNE_ECRITURE.LE_ORDRE")
                      .arg(EcrCode));
    if (q->IsEmpty())
        return;
    const auto f = [&](const char* nom) { return q->FieldByName(QLatin1String(nom)); };
    q->First();
    TEnteteSuppression e;
    e.ECR_CODE = EcrCode;
    e.ECR_ANNEE = f("ECR_ANNEE")->AsInteger();
    e.ECR_MOIS = f("ECR_MOIS")->AsInteger();
    // A null date becomes 0, which CodeControleSuppression takes as no lock and, further down, as
    // no validation.
    e.JNL_DATE_BLOQ = f("JNL_DATE_BLOQ")->IsNull() ? 0 : f("JNL_DATE_BLOQ")->AsDateTime();
    e.ECR_COL_BLOQUE = f("ECR_COL_BLOQUE")->AsString();
    e.ECR_DATE_VAL = f("ECR_DATE_VAL")->IsNull() ? 0 : f("ECR_DATE_VAL")->AsDateTime();
    // The control runs once for the entry, on its header; the code is then kept in the map and
    // repeated on each of its lines for the grid.
    const int code = CodeControleSuppression(e, Superviseur);
    codesSuppression_.insert(EcrCode, code);
    if (ListeSupEcr.Trouver(EcrCode) < 0)
        ListeSupEcr.Ajouter(EcrCode);
    // A deletion that no rule forbids is ticked from the start; the user has only to untick those
    // to be cancelled.
    if (code == 0 && !SuppressionConfirmee(EcrCode))
        FListeSupEcrCoche.Ajouter(EcrCode);
    TMemDataSet& t = *kbmMemTableSupEcr;
    bool debut = true;
    for (; !q->Eof(); q->Next()) {
        t.Append();
        for (const char* nom : {"JNL_CODE", "JNL_LIB", "JNL_TYPE", "ECR_COL_BLOQUE", "LE_LIB", "CPT_CODE",
                                "LE_PIECE", "TVA_CODE"})
            t.FieldByName(QLatin1String(nom))->SetAsString(f(nom)->AsString());
        for (const char* nom :
             {"JNL_NATURE", "ECR_CODE", "ECR_ANNEE", "ECR_MOIS", "LE_CODE", "LE_JOUR", "LE_ORDRE"})
            t.FieldByName(QLatin1String(nom))->SetAsInteger(f(nom)->AsInteger());
        for (const char* nom : {"LE_DEB_PIV", "LE_CRE_PIV"})
            t.FieldByName(QLatin1String(nom))->SetAsCurrency(f(nom)->AsCurrency());
        t.FieldByName(QStringLiteral("ECR_EXT"))->SetAsBoolean(f("ECR_EXT")->AsBoolean());
        if (e.JNL_DATE_BLOQ > 0)
            t.FieldByName(QStringLiteral("JNL_DATE_BLOQ"))->SetAsDateTime(e.JNL_DATE_BLOQ);
        QString lettre = f("LE_LET")->AsString();
        if (f("LE_LETP1")->AsBoolean())
            lettre += u'*';
        t.FieldByName(QStringLiteral("LE_LET_AFF"))->SetAsString(lettre);
        const QString type = f("JNL_TYPE")->AsString().toUpper();
        QString ged;
        // The document comes from the entry header in a journal of type P and from the line in one
        // of type B. Other types show none, nor does a reference that is not a valid document
        // link.
        if (type == u"P") {
            if (U_UtilsGed::EstLienGED(f("ECR_GED")->AsString()))
                ged = f("ECR_GED")->AsString();
        } else if (type == u"B" && U_UtilsGed::EstLienGED(f("LE_GED")->AsString()))
            ged = f("LE_GED")->AsString();
        t.FieldByName(QStringLiteral("REF_GED"))->SetAsString(ged);
        const QDate date(e.ECR_ANNEE, e.ECR_MOIS, f("LE_JOUR")->AsInteger());
        // With a day that does not exist in the month the date is left unset instead of storing a
        // wrong one.
        if (date.isValid())
            t.FieldByName(QStringLiteral("DateEcr"))->SetAsDateTime(DateEnJour(date));
        t.FieldByName(QStringLiteral("ErreurEcriture"))->SetAsInteger(code);
        t.FieldByName(QStringLiteral("DebutEcr"))->SetAsBoolean(debut);
        t.Post();
        // Grows by one code per posted row, so a position in this list matches the same row of the
        // grid's table. Adding rows elsewhere without this step would shift the match.
        lignesSupEcr_.append(EcrCode);
        debut = false;
    }
}

int TRecupEcrWeb::CodeSuppression(int EcrCode) const {
    // A code that was not loaded also answers 0, the same as a permitted deletion.
    // BasculerSuppression therefore first checks that the entry is in ListeSupEcr.
    return codesSuppression_.value(EcrCode, 0);
}

// Unticking is accepted without a control, while ticking needs code 0. A refusal is explained only
// when Explicite is set; otherwise the answer is empty and the tick simply does not change.
QString TRecupEcrWeb::BasculerSuppression(int EcrCode, bool Explicite) {
    if (ListeSupEcr.Trouver(EcrCode) < 0)
        return QString();
    if (SuppressionConfirmee(EcrCode)) {
        RetirerDeListe(FListeSupEcrCoche, EcrCode);
        return QString();
    }
    const int code = CodeSuppression(EcrCode);
    if (code == 0) {
        FListeSupEcrCoche.Ajouter(EcrCode);
        return QString();
    }
    if (!Explicite)
        return QString();
    return QStringLiteral(
               "Vous ne pouvez pas selectionner cette écriture car sa suppression est interdite.") +
           kRetourLigne + TexteCodeSuppression(code);
}

QString TRecupEcrWeb::TexteIndicationSuppression(int EcrCode) const {
    QString texte;
    const int code = CodeSuppression(EcrCode);
    if (code != 0)
        texte = QStringLiteral("Ecriture non supprimable. %1").arg(TexteCodeSuppression(code)) + kRetourLigne;
    if (SuppressionConfirmee(EcrCode))
        texte += QStringLiteral("Cette écriture sera supprimée de Comptabilité Vantor.");
    else
        texte += QStringLiteral("La suppression sera annulée dans i-Ordane Vantor.");
    return texte;
}

void TRecupEcrWeb::CreerTableTmpZuv() {
    // The open table object is let go before the table under it is dropped. The creation flag is
    // set only after the CREATE succeeded, so the destructor has nothing to drop if it failed.
    TableTmpZuv.reset();
    DetruireTableTemp(kTemp, kTableTmpZuv);
    ExecuterSQL(kTemp,
                QStringLiteral(
                    "CREATE TABLE TMP_RECUP_ZUV_BANQUE (TMP_ZUV_CODE COUNTER CONSTRAINT PrimaryKey PRIMARY "
                    "KEY, ZUV_LI_CODE INTEGER, ZUV_DATE DATETIME, ZUV_LIB VARCHAR(90), ZUV_LIBCPLT "
                    "VARCHAR(250), ZUV_PIECE VARCHAR(8), ZUV_NOTE VARCHAR(250), ZUV_CRE DOUBLE, ZUV_DEB "
                    "DOUBLE, ZUV_CPT VARCHAR (13), ZUV_VENTILE BIT, ZUV_CODE INTEGER, ZUV_LI_GED VARCHAR "
                    "(32))"));
    tmpZuvCreee_ = true;
    DataModuleBDDCommun().RafraichirDBTemp();
}

// The temporary table keeps amounts as DOUBLE, which cannot hold most decimal values exactly.
// Rounding to the nearest step of Monnaie, halves away from zero, gives back the amount that was
// written: 12.34 stored as the closest double is 12.34 again.
Monnaie TRecupEcrWeb::MontantTmpZuv(const TMemDataSet& Table, const QString& Champ) {
    return Monnaie::depuisDouble(Table.FieldByName(Champ)->AsFloat(), Arrondi::AuPlusProcheLoinDeZero);
}

// Gives the batch codes ready for an SQL IN list, such as "12, 15". The text is empty without a
// batch, and IN () is not valid SQL, so callers have to rule that case out first. The walk leaves
// the cursor of the table at its end.
QString TRecupEcrWeb::LotsReleves() const {
    QStringList lots;
    TMemDataSet& t = *kbmMemTableReleve;
    for (t.First(); !t.Eof(); t.Next())
        lots << QString::number(t.FieldByName(QStringLiteral("KBM_ZUV_CODE"))->AsInteger());
    return lots.join(QStringLiteral(", "));
}

// Fills the temporary table that the review window works on, and answers whether there is a batch
// to review. Each batch gives a heading row followed by its bank lines, and a split line is
// followed by its parts.
bool TRecupEcrWeb::ChargerReleves(TAttente* Attente) {
    texteAttente(Attente, QStringLiteral("Chargement des relevés bancaires..."));
    TMemDataSet& lots = *kbmMemTableReleve;
    lots.EmptyTable();
    NombreLotsReleves = 0;
    if (!webConnectee())
        return false;
    auto q = RequeteBaseWeb(QStringLiteral(
        "SELECT SE_REQUETE,  SE_COMMENTAIRE FROM SYNCHRO_ENREG WHERE SE_FONC_CODE = \"CIRB\""));
    for (q->First(); !q->Eof(); q->Next()) {
        // Batch codes are integers: anything else names no batch.
        bool ok = false;
        const int lot = q->FieldByName(QStringLiteral("SE_REQUETE"))->AsString().trimmed().toInt(&ok);
        // A batch announced several times is kept once, with the comment of its first
        // announcement.
        if (!ok || lots.Locate(QStringLiteral("KBM_ZUV_CODE"), lot))
            continue;
        lots.AppendRecord({lot, q->FieldByName(QStringLiteral("SE_COMMENTAIRE"))->AsString()});
    }
    NombreLotsReleves = lots.RecordCount();
    if (NombreLotsReleves == 0)
        return false;
    // A table filled by an earlier loading starts again empty.
    if (TableTmpZuv || !tmpZuvCreee_)
        CreerTableTmpZuv();
    TableTmpZuv = CreerObjetTable(kTemp, kTableTmpZuv, QString(), mcComplet);
    TZuvTable& tmp = *TableTmpZuv;
    // Writes one row from two sources: the codes, date, piece, complement and document come from
    // the bank line, while label, account, note and amounts come from source, which is either that
    // line or one of its parts. A part thus stays tied to its bank line by ZUV_LI_CODE.
    const auto ecrire = [&](const TZuvQuery& source, bool ventile, const TZuvQuery& ligne) {
        const auto texte = [&](const TZuvQuery& q, const char* nom, int taille) {
            // Texts are cut to the widths given in CreerTableTmpZuv, so a longer web text fits its
            // column. Widening a column there has no effect without changing the size passed here.
            tmp.FieldByName(QLatin1String(nom))
                ->SetAsString(q.FieldByName(QLatin1String(nom))->AsString().left(taille));
        };
        tmp.Append();
        tmp.FieldByName(QStringLiteral("ZUV_LI_CODE"))
            ->SetAsInteger(ligne.FieldByName(QStringLiteral("ZUV_LI_CODE"))->AsInteger());
        tmp.FieldByName(QStringLiteral("ZUV_CODE"))
            ->SetAsInteger(ligne.FieldByName(QStringLiteral("ZUV_CODE"))->AsInteger());
        if (!ligne.FieldByName(QStringLiteral("ZUV_DATE"))->IsNull())
            tmp.FieldByName(QStringLiteral("ZUV_DATE"))
                ->SetAsDateTime(ligne.FieldByName(QStringLiteral("ZUV_DATE"))->AsDateTime());
        texte(ligne, "ZUV_PIECE", 8);
        texte(ligne, "ZUV_LIBCPLT", 250);
        texte(ligne, "ZUV_LI_GED", 32);
        texte(source, "ZUV_LIB", 90);
        texte(source, "ZUV_CPT", 13);
        texte(source, "ZUV_NOTE", 250);
        for (const char* nom : {"ZUV_CRE", "ZUV_DEB"})
            tmp.FieldByName(QLatin1String(nom))
                ->SetAsFloat(source.FieldByName(QLatin1String(nom))->AsCurrency().versDouble());
        tmp.FieldByName(QStringLiteral("ZUV_VENTILE"))->SetAsBoolean(ventile);
        tmp.Post();
    };
    auto l = RequeteBaseWeb(
        QStringLiteral("SELECT * FROM ZUV_BANQUE_INFO WHERE ZUV_CODE IN (%1) ORDER BY ZUV_BQE_INFO_CODE")
            .arg(LotsReleves()));
    int lotPrecedent = 0;
    // Needed because lotPrecedent starts at 0: without the flag a first batch with code 0 would
    // get no heading.
    bool premier = true;
    for (l->First(); !l->Eof(); l->Next()) {
        const int lot = l->FieldByName(QStringLiteral("ZUV_CODE"))->AsInteger();
        if (premier || lot != lotPrecedent) {
            premier = false;
            lotPrecedent = lot;
            QString note;
            if (lots.Locate(QStringLiteral("KBM_ZUV_CODE"), lot))
                note = lots.FieldByName(QStringLiteral("KBM_TA_NOTE"))->AsString();
            tmp.Append();
            // Line code 0 tells a heading from a bank line. Its label is the comment of the batch,
            // cut to the column's width, and its amounts, account and date are left unset.
            tmp.FieldByName(QStringLiteral("ZUV_LI_CODE"))->SetAsInteger(0);
            tmp.FieldByName(QStringLiteral("ZUV_PIECE"))->SetAsString(QString());
            tmp.FieldByName(QStringLiteral("ZUV_LIB"))->SetAsString(note.left(90));
            tmp.FieldByName(QStringLiteral("ZUV_VENTILE"))->SetAsBoolean(false);
            tmp.FieldByName(QStringLiteral("ZUV_CODE"))->SetAsInteger(lot);
            tmp.Post();
        }
        auto v = RequeteBaseWeb(
            QStringLiteral(
                "SELECT * FROM ZUV_BANQUE_VENTILE WHERE ZUV_CODE = %1 AND ZUV_LI_CODE = %2 ORDER BY "
                "ZUV_BQE_VEN_CODE")
                .arg(lot)
                .arg(l->FieldByName(QStringLiteral("ZUV_LI_CODE"))->AsInteger()));
        if (v->IsEmpty()) {
            ecrire(*l, false, *l);
            continue;
        }
        // The bank line itself is written first, marked as split, then its parts without the mark:
        // a line split in three gives four rows. Adding up the rows without looking at ZUV_VENTILE
        // would count the amount twice.
        ecrire(*l, true, *l);
        for (v->First(); !v->Eof(); v->Next())
            ecrire(*v, false, *l);
    }
    tmp.First();
    return true;
}

// Gives the batches back instead of recovering them: their announcements leave the web journal and
// their tasks are opened again on both sides, so the assignment can be taken up anew.
void TRecupEcrWeb::Retransmettre() {
    const QString lots = LotsReleves();
    // The local tasks first, then the web copy (its journal rows and tasks in one transaction).
    TEcrituresWeb web(QStringLiteral("Retransmission des relevés"));
    web.Ajouter(QStringLiteral("DELETE FROM SYNCHRO_ENREG WHERE SE_FONC_CODE = \"CIRB\""));
    // Without a batch there is no task to reopen and the IN list would be empty. The announcements
    // are still deleted, which also clears those whose text named no valid batch.
    if (!lots.isEmpty()) {
        const QString sql = QStringLiteral(" UPDATE TACHE SET TA_TERMINE = 0 ") +
                            QStringLiteral("WHERE ZUV_CODE IN (%1)").arg(lots);
        ExecuterSQL(kDCompta, sql);
        web.Ajouter(sql);
    }
    web.Envoyer();
    // The batches are forgotten only after the sending: if Envoyer throws, they are still listed
    // and the operation can be started again.
    kbmMemTableReleve->EmptyTable();
    NombreLotsReleves = 0;
}

// Leaves an open task on the web asking for an analysis of the dossier. It carries entry code 0,
// which ChargerTaches filters out, so it holds back no entry at the next loading. The values
// follow the order of the column list and have to move with it.
void TRecupEcrWeb::EcrireTacheDesequilibre() const {
    EnvoyerSurBaseWeb(
        QStringLiteral("Tâche de déséquilibre"),
        QStringLiteral("insert into tache (ta_date_creation, ta_sujet, ta_note, ta_termine, ecr_code, "
                       "ta_categorie) values(") +
            QStringList{FormaterDateMySQL(QDate::currentDate()),
                        TexteWeb(QStringLiteral("Dossier i-Ordane Vantor déséquilibré")),
                        TexteWeb(QStringLiteral("Une analyse du dossier doit être effectuée.")),
                        QStringLiteral("0"), QStringLiteral("0"), TexteWeb(QStringLiteral("Client"))}
                .join(QStringLiteral(", ")) +
            u')');
}
