// The entry checks, the default error method and the lock predicates of the entry engine.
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
#include "environment/securite/U_Securite.h"
#include "foundation/noyau/U_GardeFenetres.h"
#include "foundation/noyau/U_Test.h"
#include "foundation/texte/U_UtilsDiversTexte.h"
#include "platform/DateJour.h"

#include <QtCore/QDate>
#include <cmath>

namespace {

// Decides whether an entry, its lines and its dates may be written, and turns a refusal into a
// code, a message box or an exception. The line and entry checks pass a code other than eeOk by
// reference to TraiterErreurEcriture, whose handler may reset it to eeOk, so they return the
// verdict after the user's answer. Outside a transaction the default handler shows a box. Inside
// one it throws TQuestionDifferee, and TQuestionsRoute asks after the transaction and keeps each
// Yes for the next run. The lock predicates at the end read journal, entry and balance rows to
// tell whether an entry is locked, validated or supervised.
double jour(int a, int m, int j) {
    return DateEnJour(QDate(a, m, j));
}
// Day part of a stored date.
double jourSeul(double d) {
    // Drops the time of day, so that a bound stored with an hour compares equal to a whole day:
    // 45000.75 becomes 45000.
    return std::floor(d);
}
// The year and month must form a valid date; the callers check that with QDate::isValid first.
double dernierJourMois(int a, int m) {
    return jour(a, m, QDate(a, m, 1).daysInMonth());
}

// A client is recognised by its prefix alone, "C" or "41"; no table is read.
bool estClient(const QString& c) {
    return c.startsWith(u'C') || c.startsWith(QStringLiteral("41"));
}
bool estFournisseur(const QString& c) {
    return c.startsWith(u'F') || c.startsWith(QStringLiteral("40"));
}

// The journal's row of the accounting data module; a missing journal raises with that text.
TZuvTable* journal(const QString& JnlCode, const QString& format) {
    // The table is the data module's shared one, left standing on the journal found. Read the
    // fields at once, since another lookup moves the row. The format needs a %1 for the code.
    TZuvTable* j = DataModuleBDDCompta().TableJOURNAL();
    if (!j->FindKey({QVariant(JnlCode)}, false))
        throw EGestion(format.arg(JnlCode));
    return j;
}

const QString kJournalNonTrouve = QStringLiteral("Journal \"%1\" non trouvé !");

int natureJournal(const QString& JnlCode, const QString& formatAbsent) {
    return journal(JnlCode, formatAbsent)->FieldByName(QStringLiteral("JNL_NATURE"))->AsInteger();
}

// One row of the entry's columns; a missing entry raises EGestion.
std::unique_ptr<TZuvQuery> ligneEcriture(int EcrCode, const QString& colonnes) {
    // The column list goes into the SQL as it is, so it must be made of column names. Callers read
    // Fields(0), Fields(1) in the order they listed them.
    auto q = CreerObjetRequete(
        kDCompta, QStringLiteral("SELECT %1 FROM ECRITURE WHERE ECR_CODE = %2").arg(colonnes).arg(EcrCode));
    if (q->IsEmpty())
        throw EGestion(QStringLiteral("Ecriture %1 non trouvée !").arg(EcrCode));
    return q;
}

// Confirmation is the one kind whose box can turn a refusal into an acceptance; Aucun shows
// nothing and leaves the code as it is.
enum class TGenreMessage { Aucun, Erreur, Avertissement, Confirmation };

// The position in kMessages is the error code less one: code 8 reads kMessages[7], the debit and
// credit message. The two Aucun rows hold the places of codes 16 and 21, so removing or inserting
// a row would shift the messages that follow.
struct TMessageErreur {
    const char16_t* texte;
    TGenreMessage genre;
};

// The default method's message of each code, from 1.
const TMessageErreur kMessages[] = {
    {u"Erreur lors de l'écriture sur disque !", TGenreMessage::Erreur},
    {u"Compte client dans un journal d'achat ! Etes-vous sûr ?", TGenreMessage::Confirmation},
    {u"Compte fournisseur dans un journal de vente ! Etes-vous sûr ?", TGenreMessage::Confirmation},
    {u"Journal d'achat avec crédit du compte fournisseur à 0 ! Etes-vous sûr ?", TGenreMessage::Confirmation},
    {u"Journal de trésorerie avec crédit du compte client à 0 ! Etes-vous sûr ?",
     TGenreMessage::Confirmation},
    {u"Journal de vente avec débit du compte client à 0 ! Etes-vous sûr ?", TGenreMessage::Confirmation},
    {u"Journal de trésorerie avec débit du compte fournisseur à 0 ! Etes-vous sûr ?",
     TGenreMessage::Confirmation},
    {u"Débit différent du crédit !", TGenreMessage::Avertissement},
    {u"TVA supérieure au hors taxe ! Etes-vous sûr ?", TGenreMessage::Confirmation},
    {u"La date du passage d'écriture ne peut pas être inférieure à la date de début d'exercice !",
     TGenreMessage::Avertissement},
    {u"La date de l'écriture ne peut être inférieure à la date d'édition définitive !",
     TGenreMessage::Avertissement},
    {u"Passage d'écriture supérieure à N+1 interdite !", TGenreMessage::Avertissement},
    {u"Passage d'écriture en N+1 ! Etes-vous sûr ?", TGenreMessage::Confirmation},
    {u"Date incorrecte !", TGenreMessage::Avertissement},
    {u"L'écriture ne comporte aucune ligne !", TGenreMessage::Avertissement},
    {u"", TGenreMessage::Aucun},
    {u"Saisie d'un collectif interdite !", TGenreMessage::Avertissement},
    {u"Compte non créé !", TGenreMessage::Avertissement},
    {u"Ecriture bloquée !", TGenreMessage::Avertissement},
    {u"Journal bloqué !", TGenreMessage::Avertissement},
    {u"", TGenreMessage::Aucun},
    {u"Ecriture validée !", TGenreMessage::Avertissement},
    {u"Compte supervisé mais collaborateur non superviseur!", TGenreMessage::Avertissement},
};

// Why an entry may not be changed: "bloquée", "validée", with the collaborator when named.
void avertirEcritureProtegee(const QString& etat, const QString& collaborateur) {
    QString texte =
        QStringLiteral("Vous ne pouvez pas modifier ou supprimer cette écriture car elle a été ") + etat;
    // An empty name gives the sentence without its collaborator part.
    if (!collaborateur.isEmpty())
        texte += QStringLiteral(" par le collaborateur ") + collaborateur;
    MessageAvertissement(texte + QStringLiteral(" !"));
}

} // namespace

// ---- Date rule

double FinExerciceNp1(double FinExercice) {
    // The end of year N+1 is the same day one year later, except that an end of February stays an
    // end of February: 28/02/2023 gives 29/02/2024. An invalid date gives 0, which makes
    // ControleDateEcriture answer eeSupNp1 for a later date.
    const QDate f = JourEnDate(FinExercice);
    if (!f.isValid())
        return 0;
    QDate r = f.addYears(1); // 29/02 gives 28/02
    if (f.month() == 2 && f.day() == 28 && QDate::isLeapYear(r.year()))
        r = QDate(r.year(), 2, 29);
    return DateEnJour(r);
}

// The first failing test gives the code, so the order sets which message the user sees: invalid
// date, locked journal, before the exercise, definitive edition, beyond N+1, then in N+1. No box
// is shown here.
TErreurEcriture ControleDateEcriture(int J, int M, int A, bool TestEditionDefinitive,
                                     const QString& JnlCode) {
    if (!QDate::isValid(A, M, J))
        return eeDateIncorrecte;
    if (!JnlCode.isEmpty()) {
        const double blocage = DateBlocageJournal(JnlCode);
        // The lock counts for the month as a whole, once it reaches the month's last day: a lock
        // on 31/03 refuses every day of March, one on 30/03 refuses none here. JournalBloque
        // compares with the exact day instead.
        if (blocage != 0 && jourSeul(blocage) >= dernierJourMois(A, M))
            return eeJournalBloque;
    }
    const double date = jour(A, M, J);
    if (date < jourSeul(DateDebutExerciceCourant()))
        return eeInfDateDebEx;
    if (TestEditionDefinitive) {
        const double edition = DateEditionDefinitive();
        // The edition day itself is refused too; 0 means that there is no definitive edition date.
        if (edition != 0 && date <= jourSeul(edition))
            return eeInfDateEdDef;
    }
    const double fin = jourSeul(DateFinExerciceCourant());
    // This test must come before the N test: a date beyond N+1 is also beyond N and would
    // otherwise get the confirmable eeSupN.
    if (date > FinExerciceNp1(fin))
        return eeSupNp1;
    if (date > fin)
        return eeSupN;
    return eeOk;
}

// ---- Checks of the engine

TErreurEcriture TGenererEcriture::ControlerDate(int J, int M, int A, const QString& JnlCode) {
    // With the controls off, no date is refused and avertiNp1_ is left as it was.
    if (!GetControles())
        return eeOk;
    const TErreurEcriture r = ControleDateEcriture(J, M, A, true, JnlCode);
    if (r == eeSupN)
        avertiNp1_ = true;
    return r;
}

// The account's state comes from a query on the base, not from the module's tables, which may lag
// behind it. A missing row and a null CPT_COL both give Absent.
TGenererEcriture::TEtatCompte TGenererEcriture::EtatCompteStocke(const QString& CptCode) {
    auto q = RequeteVerrouillee(
        QStringLiteral("SELECT CPT_COL FROM COMPTE WHERE CPT_CODE = %1").arg(LitteralTexteJet(CptCode)));
    // As the data module's tables split the chart: CPT_COL false an account, true a collective.
    TEtatCompte etat = TEtatCompte::Absent;
    if (!q->IsEmpty() && !q->Fields(0)->IsNull())
        etat = q->Fields(0)->AsBoolean() ? TEtatCompte::Collectif : TEtatCompte::Compte;
    TDataModuleBDDCompta& m = DataModuleBDDCompta();
    TZuvTable* comptes = m.TableCOMPTE();
    TZuvTable* collectifs = m.TableCOLLECTIF();
    // Each table must find the code exactly when the state says so. If an account has become a
    // collective, TableCOMPTE may still find it: true differs from false, and both tables are
    // refreshed. The lookups also move the rows of these shared tables.
    if (comptes->FindKey({QVariant(CptCode)}, false) != (etat == TEtatCompte::Compte) ||
        collectifs->FindKey({QVariant(CptCode)}, false) != (etat == TEtatCompte::Collectif))
        RafraichirTables({comptes, collectifs});
    return etat;
}

TErreurEcriture TGenererEcriture::ControlerLigne(const TLigneEcriture& Ligne) {
    // Tested here as well as in controlerLigne, to spare the account query when the controls are
    // off.
    if (!GetControles())
        return eeOk;
    return controlerLigne(Ligne, EtatCompteStocke(Ligne.CPT_CODE));
}

// Checks the account's state, then the date, then the account against the journal's nature; the
// first refusal stops the rest. The final code goes through TraiterErreurEcriture, so a confirmed
// question returns eeOk.
TErreurEcriture TGenererEcriture::controlerLigne(const TLigneEcriture& Ligne, TEtatCompte Etat) {
    if (!GetControles())
        return eeOk;
    const QString& compte = Ligne.CPT_CODE;
    TErreurEcriture r = eeOk;
    if (Etat == TEtatCompte::Collectif)
        r = eeColInterdit;
    else if (Etat == TEtatCompte::Absent)
        r = eeCptCodeNonTrouve;
    else {
        // ControlerDate sets avertiNp1_ itself when it answers eeSupN, so the test that follows
        // turns that answer into eeOk.
        r = ControlerDate(Ligne.LE_JOUR, ecriture_.ECR_MOIS, ecriture_.ECR_ANNEE, ecriture_.JNL_CODE);
        // The N+1 question is asked once, by the header: a line never reports it.
        if (r == eeSupN && avertiNp1_)
            r = eeOk;
        if (r == eeOk) {
            const bool creditNul = Ligne.LE_CRE_ORG == Monnaie(), debitNul = Ligne.LE_DEB_ORG == Monnaie();
            // Nature 1 is a purchase journal, 2 a sales journal and 3 a treasury journal; other
            // natures add no rule. In cases 1 and 2 the zero amount test looks at the "F" or "C"
            // prefix alone: a 401 account with no credit passes in a purchase journal, while case
            // 3 also covers 40 and 41.
            switch (natureJournal(ecriture_.JNL_CODE, kJournalNonTrouve)) {
            case 1:
                if (estClient(compte))
                    r = eeJnlACptC;
                else if (compte.startsWith(u'F') && creditNul)
                    r = eeJnlAFournCre0;
                break;
            case 2:
                if (estFournisseur(compte))
                    r = eeJnlVCptF;
                else if (compte.startsWith(u'C') && debitNul)
                    r = eeJnlVCltDeb0;
                break;
            case 3:
                if (estClient(compte) && creditNul)
                    r = eeJnlTCltCre0;
                else if (estFournisseur(compte) && debitNul)
                    r = eeJnlTFournDeb0;
                break;
            default:
                break;
            }
        }
    }
    if (r != eeOk)
        TraiterErreurEcriture(r);
    return r;
}

// Checks the entry as a whole: it must have lines, then balance, and the VAT comparison is made
// only on a balanced entry.
TErreurEcriture TGenererEcriture::ControlerEcriture() {
    if (!GetControles())
        return eeOk;
    TErreurEcriture r = eeOk;
    if (lignes_.empty())
        r = eeEcritureVierge;
    else {
        Monnaie solde, tva, ht;
        for (const TLigneEcriture& l : lignes_) {
            // The balance adds signed amounts, while VAT and net amounts add absolute values line
            // by line. For debits of 100 on 607 and 20 on 44566 and a credit of 120 on a supplier,
            // solde is 0, ht 100 and tva 20.
            const Monnaie s = l.LE_DEB_ORG - l.LE_CRE_ORG;
            const Monnaie absolu = s < Monnaie() ? -s : s;
            solde += s;
            if (l.CPT_CODE.startsWith(QStringLiteral("445")))
                tva += absolu;
            if (l.CPT_CODE.startsWith(u'2') || l.CPT_CODE.startsWith(u'6') || l.CPT_CODE.startsWith(u'7'))
                ht += absolu;
        }
        if (solde != Monnaie())
            r = eeDebDifCre;
        else {
            const int nature =
                natureJournal(ecriture_.JNL_CODE, QStringLiteral("Journal \"%1\" non trouvée !"));
            // An entry with no line in classes 2, 6 or 7 has ht at 0 and is left out, otherwise
            // any VAT on it would raise the question. VAT equal to the net amount passes.
            if ((nature == 1 || nature == 2) && ht != Monnaie() && tva > ht)
                r = eeTVASupHT;
        }
    }
    if (r != eeOk)
        TraiterErreurEcriture(r);
    return r;
}

// Last barrier before a line is written: it does not look at GetControles and throws EGestion, so
// no handler can let the line through.
void TGenererEcriture::ControlerLigneAvantEcriture(const TLigneEcriture& Ligne, int Annee, int Mois) const {
    if (!QDate::isValid(Annee, Mois, Ligne.LE_JOUR))
        throw EGestion(
            QString::asprintf("Date incorrecte (%.2d/%.2d/%.2d) !", int(Ligne.LE_JOUR), Mois, Annee));
    const double date = jour(Annee, Mois, Ligne.LE_JOUR);
    if (date < jourSeul(DateDebutExerciceCourant()))
        throw EGestion(
            QStringLiteral("La date d'une écriture ne peut être inférieure à l'exercice en cours !"));
    const bool debitNul = Ligne.LE_DEB_ORG == Monnaie(), creditNul = Ligne.LE_CRE_ORG == Monnaie();
    // SaisieMasque lets a line without amounts through; a line with both debit and credit is
    // refused in either mode.
    if (!SaisieMasque && debitNul && creditNul)
        throw EGestion(QStringLiteral("Impossible d'enregistrer une ligne sans débit ni crédit !"));
    if (!debitNul && !creditNul)
        throw EGestion(QStringLiteral("Impossible d'enregistrer une ligne avec débit et crédit !"));
    if (!lignes_.empty() && QDate::isValid(ecriture_.ECR_ANNEE, ecriture_.ECR_MOIS, 1)) {
        const QDate mois(ecriture_.ECR_ANNEE, ecriture_.ECR_MOIS, 1);
        // The first line's day is brought into the entry's month, since QDate would reject day 31
        // in April; it is read as 30.
        const int j = std::clamp(int(lignes_.front().LE_JOUR), 1, mois.daysInMonth());
        const double premiere = jour(mois.year(), mois.month(), j);
        const double fin = jourSeul(DateFinExerciceCourant());
        // The first line sets the side of the exercise end for those that follow. With an end on
        // 15/06, a first line on 10/06 refuses a line on 20/06.
        if ((premiere > fin) != (date > fin))
            throw EGestion(QStringLiteral("Impossible de créer une écriture à cheval sur N et N+1 !"));
    }
}

// An installed method replaces the default one entirely. Either receives the caller's own
// variable, and setting it to eeOk accepts what was refused.
void TGenererEcriture::TraiterErreurEcriture(TErreurEcriture& ErreurEcriture) {
    if (methodeErreur_)
        methodeErreur_(ErreurEcriture);
    else
        MethodeErreurEcritureDefaut(ErreurEcriture);
}

namespace {

// The box of a refused check: its message; Yes on a confirmable code clears it.
void boiteErreurEcriture(TErreurEcriture& ErreurEcriture) {
    // A code outside the table shows no box and stays as it is, so the check remains refused.
    const int code = ErreurEcriture;
    if (code < 1 || code > int(std::size(kMessages)))
        return;
    const TMessageErreur& m = kMessages[code - 1];
    const QString texte = QString::fromUtf16(m.texte);
    switch (m.genre) {
    case TGenreMessage::Aucun:
        break;
    case TGenreMessage::Erreur:
        _MessageDlg(texte, mtError, mbOK);
        break;
    case TGenreMessage::Avertissement:
        _MessageDlg(texte, mtWarning, mbOK);
        break;
    case TGenreMessage::Confirmation:
        // Any answer other than Yes keeps the code.
        if (_MessageDlg(texte, mtWarning, mbYesNo) == mrYes)
            ErreurEcriture = eeOk;
        break;
    }
}

// The road under way on this thread whose questions are asked outside its transaction.
thread_local TQuestionsRoute* g_questionsRoute = nullptr;

} // namespace

// Codes outside the table or of kind Aucun return unchanged, even inside a transaction, so they
// neither show a box nor throw.
void TGenererEcriture::MethodeErreurEcritureDefaut(TErreurEcriture& ErreurEcriture) {
    const int code = ErreurEcriture;
    if (code < 1 || code > int(std::size(kMessages)) || kMessages[code - 1].genre == TGenreMessage::Aucun)
        return;
    // Inside a transaction no box waits on a person: a question answered Yes before lets the
    // check through, anything else ends the road for its owner to ask.
    if (TransactionOuverte()) {
        if (kMessages[code - 1].genre == TGenreMessage::Confirmation &&
            TQuestionsRoute::Confirmee(ErreurEcriture)) {
            ErreurEcriture = eeOk;
            return;
        }
        // Plain warnings and errors leave this way too, not just questions. Demander then shows
        // their box and returns false, as they cannot be confirmed.
        throw TQuestionDifferee(ErreurEcriture);
    }
    boiteErreurEcriture(ErreurEcriture);
}

// ---- Questions asked outside the transaction

TQuestionDifferee::TQuestionDifferee(TErreurEcriture E) : EGestion(TexteErreurEcriture(E)), Erreur(E) {}

// Routes form a chain on the thread, the newest first. One built inside a transaction cannot ask,
// even after that transaction ends.
TQuestionsRoute::TQuestionsRoute() : peutDemander_(!TransactionOuverte()), precedente_(g_questionsRoute) {
    g_questionsRoute = this;
}

TQuestionsRoute::~TQuestionsRoute() {
    // Puts back the route that was current at construction, so routes must be destroyed in the
    // reverse order of their creation, on the same thread.
    g_questionsRoute = precedente_;
}

// True means that the user has just said Yes and the work can be run again; false means that the
// refusal stands or cannot be asked here.
bool TQuestionsRoute::Demander(const TQuestionDifferee& Question) {
    // Asked once: a check confirmed already that ends the road again is not asked a second time.
    if (!peutDemander_ || TransactionOuverte() || confirmees_.contains(int(Question.Erreur)))
        return false;
    // The box writes its answer into this copy, and Question keeps the original code to be
    // recorded.
    TErreurEcriture e = Question.Erreur;
    boiteErreurEcriture(e);
    if (e != eeOk)
        return false;
    confirmees_ << int(Question.Erreur);
    return true;
}

bool TQuestionsRoute::Confirmee(TErreurEcriture Erreur) {
    // Walks up to the outer routes, so that a nested road benefits from a Yes already given to the
    // one around it.
    for (const TQuestionsRoute* r = g_questionsRoute; r; r = r->precedente_)
        if (r->confirmees_.contains(int(Erreur)))
            return true;
    return false;
}

// ---- Lock predicates

double DateBlocageJournal(const QString& JnlCode) {
    TField* f = journal(JnlCode, kJournalNonTrouve)->FieldByName(QStringLiteral("JNL_DATE_BLOQ"));
    // A null lock date is returned as 0, which the callers read as no lock.
    return f->IsNull() ? 0 : f->AsDateTime();
}

// The lock day is included and times are ignored: a lock on 31/03 at 14:00 locks 31/03 and leaves
// 01/04 free. Operation just picks the word of the message: 1 modification, 2 deletion, anything
// else entry.
bool JournalBloque(const QString& JnlCode, int Operation, bool Afficher, double Date) {
    const double blocage = DateBlocageJournal(JnlCode);
    // A journal without lock date is never locked.
    const bool bloque = blocage != 0 && jourSeul(blocage) >= jourSeul(Date);
    if (bloque && Afficher) {
        const QString mot = Operation == 1   ? QStringLiteral("Modification")
                            : Operation == 2 ? QStringLiteral("Suppression")
                                             : QStringLiteral("Saisie");
        MessageAvertissement(QStringLiteral("%1 impossible !\r\nJournal bloqué jusqu'au %2.")
                                 .arg(mot, DateEnTexteOuVide(blocage)));
    }
    return bloque;
}

void CollaborateurBlocageEcriture(int EcrCode, QString& Collaborateur) {
    Collaborateur = ligneEcriture(EcrCode, QStringLiteral("ECR_COL_BLOQUE"))->Fields(0)->AsString();
}

// Any text in ECR_COL_BLOQUE locks the entry. The value "#PAS" locks it as well, but the message
// then names nobody. A missing entry raises EGestion from ligneEcriture.
bool EcritureBloquee(int EcrCode, bool Afficher) {
    QString collaborateur;
    CollaborateurBlocageEcriture(EcrCode, collaborateur);
    const bool bloquee = !collaborateur.isEmpty();
    if (bloquee && Afficher)
        avertirEcritureProtegee(QStringLiteral("bloquée"),
                                collaborateur == u"#PAS" ? QString() : collaborateur);
    return bloquee;
}

bool EcritureValidee(int EcrCode, bool Afficher) {
    auto q = ligneEcriture(EcrCode, QStringLiteral("ECR_DATE_VAL, ECR_COL_VAL"));
    TField* date = q->Fields(0);
    // A date of 0 counts as not validated, like a null one.
    const bool validee = !date->IsNull() && date->AsDateTime() != 0;
    if (validee && Afficher)
        avertirEcritureProtegee(QStringLiteral("validée"), q->Fields(1)->AsString());
    return validee;
}

// Tells whether one of the entry's accounts is supervised for its exercise. A collaborator with
// the RSUP right, or a supervised input, gets false before the entry is read, so a missing entry
// raises nothing in that case.
bool CompteSuperviseDansEcriture(int EcrCode, bool Afficher) {
    if (AccesFonctionAutorise(CodeCollaborateurCourant(), QStringLiteral("RSUP"), CodeDossierCourant()) ||
        SaisieSupervisee())
        return false;
    auto e = ligneEcriture(EcrCode, QStringLiteral("ECR_ANNEE, ECR_MOIS"));
    const int annee = e->Fields(0)->AsInteger(), mois = e->Fields(1)->AsInteger();
    if (!QDate::isValid(annee, mois, 1))
        return false;
    const double finMois = dernierJourMois(annee, mois);
    // Supervision protects months that end on or before the file's revision date; a later month is
    // free.
    if (finMois > jourSeul(DateRevisionDossier()))
        return false;
    const bool enN = finMois <= jourSeul(DateFinExerciceCourant());
    TZuvTable* balance = DataModuleBDDCompta().TableBALANCEBrute();
    auto lignes = CreerObjetRequete(
        kDCompta, QStringLiteral("SELECT CPT_CODE FROM LIGNE_ECRITURE WHERE ECR_CODE = %1").arg(EcrCode));
    bool supervise = false;
    for (lignes->First(); !lignes->Eof() && !supervise; lignes->Next()) {
        // An account without a balance row has no supervision mark to read and is passed over.
        if (!balance->FindKey({QVariant(lignes->Fields(0)->AsString())}, false))
            continue;
        const bool supN = !balance->FieldByName(QStringLiteral("COL_CODE_SUP"))->AsString().isEmpty();
        const bool supNp1 = !balance->FieldByName(QStringLiteral("COL_CODE_SUP_NP1"))->AsString().isEmpty();
        // An entry in N is held by a mark on N or on N+1, one in N+1 by the N+1 mark alone. With
        // an exercise ending 31/12/2023 and a mark on N only, an entry of 12/2023 is held and one
        // of 01/2024 is not. The loop stops at the first account held.
        supervise = enN ? supN || supNp1 : supNp1;
    }
    if (supervise && Afficher)
        MessageAvertissement(QStringLiteral(
            "Vous ne pouvez pas modifier ou supprimer cette écriture car un compte a été supervisé !"));
    return supervise;
}
