/*
 * Groups lines of an account under a shared letter code, totally when they balance or partially
 * when they do not, and undoes such groups. A total or partial lettering is checked once without
 * locks, then run by lettrerEnTransaction, which locks the account's row, books a counterpart if
 * asked, checks the lines again under lock and only then writes. MettreAJourLettrage does the
 * writing for lettering and unlettering, then adjusts the next-exercise marks and the state of
 * partial groups. TJugementLettrage decides whether a set of lines balances, for the checks before
 * writing as for the partial groups afterwards. Each write to the dossier base has a twin for the
 * web copy, gathered by enRoute and sent once the operation has succeeded.
 */
#include "accounting/entries/U_Lettrage.h"

#include "accounting/copieweb/U_EcrituresWeb.h"
#include "accounting/copieweb/U_EnvoiWeb.h"
#include "accounting/copieweb/U_MarquesWeb.h"
#include "accounting/entries/U_GenEcr.h"
#include "accounting/entries/U_LigneStockee.h"
#include "data/U_AccesMoteur.h"
#include "data/U_NomsBases.h"
#include "data/U_UtilsDiversRequetes.h"
#include "data/U_ZuvDataBase.h"
#include "data/U_ZuvQuery.h"
#include "data/U_ZuvTable.h"
#include "environment/donnees/D_BDDCompta.h"
#include "environment/gestion/U_ContexteGestion.h"
#include "environment/gestion/U_TypesGestion.h"
#include "foundation/monnaie/U_UtilsDiversFormat.h"
#include "foundation/noyau/U_JournalErreurs.h"
#include "foundation/texte/U_UtilsDiversTexte.h"
#include "platform/DateJour.h"
#include "platform/Exception.h"
#include "platform/Plateforme.h"
#include "platform/dataset/TMemDataSet.h"

#include <QtCore/QDate>
#include <QtCore/QScopeGuard>
#include <QtCore/QSet>
#include <algorithm>
#include <cmath>
#include <optional>

namespace {
// Conditions per statement and accounts per statement: statement length on MySQL.
constexpr int kLignesParGroupe = 50;
constexpr int kComptesParGroupe = 150;
// Codes of one to four letters.
constexpr int kNombreCodes = 26 + 26 * 26 + 26 * 26 * 26 + 26 * 26 * 26 * 26;

// "(Champ = n) OR (Champ = m) ..." for each run of 50 lines.
QStringList conditionsLignes(const TDictionnaireLeCodeDate& Dictionnaire, const QString& Champ) {
    // The dictionary is walked in its own order, so two calls on the same dictionary with
    // different fields give lists that match index by index. Callers count on this to pair a
    // dossier condition with its web twin. 120 lines give three conditions of 50, 50 and 20 terms;
    // an empty dictionary gives an empty list.
    QStringList groupes, courant;
    for (const auto& [leCode, date] : Dictionnaire) {
        courant << QStringLiteral("(%1 = %2)").arg(Champ).arg(leCode);
        if (courant.size() == kLignesParGroupe) {
            groupes << courant.join(QStringLiteral(" OR "));
            courant.clear();
        }
    }
    // The last run is rarely full: without this step its lines would be left out of the checks and
    // of the updates.
    if (!courant.isEmpty())
        groupes << courant.join(QStringLiteral(" OR "));
    return groupes;
}

// Refreshes the data module's table of lines when it leaves scope, even after an error.
struct TRafraichirLignes {
    ~TRafraichirLignes() {
        // The destructor may run while another exception is unwinding the stack, where letting a
        // second one out would end the program. A failed refresh is therefore swallowed: the
        // statements already executed do not depend on it.
        try {
            TZuvTable* t = DataModuleBDDCompta().TableLIGNE_ECRITURE();
            if (t && t->Active())
                t->Refresh();
        } catch (...) {
        }
    }
};

[[noreturn]] void dejaLettree(int LeCode, const QString& Code) {
    throw EGestion(QStringLiteral("La ligne %1 est déjà lettrée avec le code %2 !").arg(LeCode).arg(Code));
}

// A read of the lines a lettering's writes depend on: as the base holds them once the account's
// turn came, another workstation's lettering committed meanwhile included (a locking read on a
// server, whose plain reads in the caller's transaction would show the base as it was at the
// transaction's first read).
std::unique_ptr<TZuvQuery> lireLignesAJour(const QString& sql) {
    return RequeteVerrouillee(sql);
}

// A read of the dossier base: locked (as above) inside a lettering's transaction, plain before it.
std::unique_ptr<TZuvQuery> lireLettrage(const QString& sql, bool Verrouiller) {
    // The locked form holds what it reads until the transaction ends, so it serves the check that
    // precedes the writes; the plain form serves the early check, where holding rows would make
    // other workstations wait.
    return Verrouiller ? RequeteVerrouillee(sql) : CreerObjetRequete(kDCompta, sql);
}

// The account's row with its last lettering code as the dossier base holds it (another
// workstation may have lettered on it since the data module's table was read); read locked, the
// row is held until the transaction ends.
std::unique_ptr<TZuvQuery> lireCompte(const QString& CptCode, bool Verrouiller) {
    return lireLettrage(
        QStringLiteral("SELECT CPT_DER_LET FROM COMPTE WHERE (CPT_CODE = %1)").arg(LitteralTexteJet(CptCode)),
        Verrouiller);
}

QString dernierCodeDuCompte(const QString& CptCode, bool Verrouiller) {
    auto q = lireCompte(CptCode, Verrouiller);
    // A missing row is an error and not an empty code: an empty code is a legitimate value, from
    // which the sequence starts at A.
    if (q->IsEmpty())
        throw EGestion(QStringLiteral("Compte \"%1\" non trouvé !").arg(CptCode));
    return q->Fields(0)->AsString();
}

int valeurEntiere(const QString& sql) {
    // Reads the first column of the first row, with 0 standing for a result without rows.
    auto q = lireLignesAJour(sql);
    return q->IsEmpty() ? 0 : q->Fields(0)->AsInteger();
}

} // namespace

// Successor in the order A to Z, AA to ZZ, and so on up to ZZZZ, which wraps to A. Examples: an
// empty code gives A, A gives B, Z gives AA, AZ gives BA. The result is in capitals whatever the
// case received, which the comparison in IncDernierLettrage relies on.
QString CodeLettrageSuivant(const QString& Code) {
    if (Code.size() > 4)
        throw EGestion(QStringLiteral("Le numéro de lettrage doit avoir entre 0 et 4 caractères !"));
    QString c = Code.toUpper();
    if (c.isEmpty() || c == QStringLiteral("ZZZZ"))
        return QStringLiteral("A");
    // The common case: the last letter moves on and the others stay.
    if (c.back() != u'Z') {
        c.back() = QChar(c.back().unicode() + 1);
        return c;
    }
    // Nothing is left to carry into, so the code grows by one letter: ZZ becomes AAA. ZZZZ was
    // dealt with above, so the result never exceeds four letters.
    if (c.count(u'Z') == c.size())
        return QString(c.size() + 1, u'A');
    // Carry from the right: each Z turns into A until a letter that can advance is met. AZZ gives
    // A, then A, then B for the first letter, hence BAA. Such a letter exists, since codes made
    // wholly of Z have already returned.
    for (qsizetype i = c.size() - 1; i >= 0; --i) {
        if (c[i] != u'Z') {
            c[i] = QChar(c[i].unicode() + 1);
            break;
        }
        c[i] = u'A';
    }
    return c;
}

// ---- Judgement of a group

TJugementLettrage::TJugementLettrage(QString Compte) : compte_(std::move(Compte).trimmed()) {}

// Adds a row to the group, or returns false and leaves the group as it was when the row is on
// another account. The account and the four amounts must be among the columns read; rate, currency
// and date are taken when the query supplies them.
bool TJugementLettrage::Ajouter(TMemDataSet& Ligne) {
    const auto champ = [&Ligne](const char* Nom) { return Ligne.FieldByName(QLatin1String(Nom)); };
    TLigne l{champ("LE_CODE")->AsInteger(),
             champ("CPT_CODE")->AsString().trimmed(),
             champ("LE_DEB_PIV")->AsCurrency(),
             champ("LE_CRE_PIV")->AsCurrency(),
             champ("LE_DEB_ORG")->AsCurrency(),
             champ("LE_CRE_ORG")->AsCurrency(),
             std::nullopt,
             QChar(),
             0};
    // A line moved to another account (by another workstation, or given so) would carry there a
    // code of this account's sequence, and leave its group here without it.
    if (!compte_.isEmpty() && l.Compte.compare(compte_, Qt::CaseInsensitive) != 0)
        return false;
    // Without the column the rate stays unset, and DiffereDe then leaves it out of its comparison.
    if (const TField* taux = Ligne.FindField(QStringLiteral("LE_TAUX")))
        l.Taux = taux->AsFloat();
    // Three cases must stay distinct: a null character when the currency was not read, a space
    // when the entry has none, and otherwise its first character. Solde queries the base in the
    // first case and refuses the group in the second.
    if (const TField* monnaie = Ligne.FindField(QStringLiteral("ECR_MON"))) {
        const QString m = monnaie->AsString().trimmed();
        // An entry without currency counts as one of its own: it balances no group in another.
        l.Devise = m.isEmpty() ? QChar(u' ') : m.at(0);
    }
    if (const TField* date = Ligne.FindField(QStringLiteral("DATE_LIGNE")); date && !date->IsNull())
        l.Date = date->AsDateTime();
    // The running balance is debit minus credit in pivot amounts: positive when debits exceed
    // credits. A debit line of 100.00 and a credit line of 95.00 leave 5.00.
    soldePivot_ = soldePivot_ + l.DebitPivot - l.CreditPivot;
    lignes_.push_back(std::move(l));
    return true;
}

std::set<int> TJugementLettrage::Codes() const {
    std::set<int> r;
    for (const TLigne& l : lignes_)
        r.insert(l.LeCode);
    return r;
}

// Balanced means that the pivot balance equals Somme, or, with Somme at zero, that the original
// amounts cancel out in one single currency other than the dossier's. For example, an invoice of
// 100 in a foreign currency, booked at 92.00 and paid at 90.00, leaves 2.00 in pivot but zero in
// its own currency, and is accepted. Verrouiller only concerns the query that may be needed to
// learn the currencies.
bool TJugementLettrage::Solde(Monnaie Somme, bool Verrouiller) const {
    if (soldePivot_ == Somme)
        return true;
    // A sum to be covered by a counterpart is compared in pivot amounts alone. An empty group gets
    // past the first test only when Somme is not zero, and is refused here.
    if (Somme != Monnaie() || lignes_.empty())
        return false;
    Monnaie soldeOrigine;
    // Stays true only if each line came with its currency; one line without it is enough to have
    // the base asked for all of them.
    bool monnaiesLues = true;
    QSet<QChar> monnaies;
    for (const TLigne& l : lignes_) {
        soldeOrigine = soldeOrigine + l.DebitOrigine - l.CreditOrigine;
        monnaiesLues = monnaiesLues && !l.Devise.isNull();
        monnaies.insert(l.Devise);
    }
    // The sum may mix currencies at this point, so zero is necessary but not sufficient: the tests
    // below require one common currency.
    if (soldeOrigine != Monnaie())
        return false;
    QChar monnaie;
    if (monnaiesLues) {
        if (monnaies.size() != 1)
            return false;
        monnaie = *monnaies.begin();
    } else {
        // The lines were read without the currency of their entries, so it is looked up by line
        // code. DISTINCT makes one row mean one currency shared by the whole group.
        QStringList codes;
        for (const TLigne& l : lignes_)
            codes << QString::number(l.LeCode);
        const QString sql =
            QStringLiteral("SELECT DISTINCT ECRITURE.ECR_MON FROM ECRITURE INNER JOIN LIGNE_ECRITURE "
                           "ON ECRITURE.ECR_CODE = LIGNE_ECRITURE.ECR_CODE WHERE LIGNE_ECRITURE.LE_CODE "
                           "IN (%1)")
                .arg(codes.join(u','));
        auto q = Verrouiller ? RequeteVerrouillee(sql) : CreerObjetRequete(kDCompta, sql);
        if (q->RecordCount() != 1)
            return false;
        const QString m = q->Fields(0)->AsString().trimmed();
        monnaie = m.isEmpty() ? QChar(u' ') : m.at(0);
    }
    // In the dossier's own currency the pivot balance, already found wanting above, is the one
    // that counts; entries without a currency prove nothing about a common one.
    return monnaie != u' ' && monnaie != MonnaieDossierCourant();
}

// Tells whether the group can be total and from which date. Fewer than two lines never make a
// total group, even when the single line amounts to zero. The balance is judged with a locked
// read, since callers write the result straight away.
TEtatLettrage TJugementLettrage::EtatFinal(double DateTotal) const {
    if (lignes_.size() < 2 || !Solde(Monnaie(), true))
        return {};
    // A non-zero DateTotal is imposed by the caller; with zero the latest line date is taken.
    // Lines on days 45000 and 45010 give 45010, and lines read without a date count as 0.
    double date = DateTotal;
    if (date == 0)
        for (const TLigne& l : lignes_)
            date = std::max(date, l.Date);
    return {true, date};
}

// Compares the lines as just read with what the caller says was displayed, to tell a change made
// elsewhere from a request that was unbalanced from the start. Ignoree is the counterpart line
// booked during the lettering, which nobody can have been shown.
bool TJugementLettrage::DiffereDe(const TLignesMontrees& Montrees, int Ignoree) const {
    return std::any_of(lignes_.begin(), lignes_.end(), [&](const TLigne& l) {
        if (l.LeCode == Ignoree)
            return false;
        // A line the caller did not describe counts as different, so the person is asked to reload
        // instead of being told that the request was wrong.
        const auto m = Montrees.find(l.LeCode);
        if (m == Montrees.end())
            return true;
        const TLigneMontree& v = m->second;
        // A rate as a double is compared within its last digits.
        const bool tauxDifferent =
            l.Taux && std::abs(*l.Taux - v.LE_TAUX) > 1e-9 * std::max(1.0, std::abs(v.LE_TAUX));
        // Amounts are compared exactly, those in pivot only when v.Pivot is set. The tolerance on
        // the rate is relative above 1 and fixed below: about 6.6e-7 for a rate of 655.957, 1e-9
        // for a rate of 0.5.
        return l.Compte.compare(v.CPT_CODE.trimmed(), Qt::CaseInsensitive) != 0 ||
               l.DebitOrigine != v.LE_DEB_ORG || l.CreditOrigine != v.LE_CRE_ORG || tauxDifferent ||
               (v.Pivot && (l.DebitPivot != v.LE_DEB_PIV || l.CreditPivot != v.LE_CRE_PIV));
    });
}

// Reads the lines of one account in a single locked query and sorts them into one judgement per
// code, keyed by the trimmed code. Condition is inserted as it stands, so it must use the aliases
// L and E and carry its literals already quoted. Currency and date are among the columns, which
// spares Solde a second query and lets EtatFinal date the group.
TGroupesLettrage LireGroupesLettrage(const QString& Compte, const QString& Condition) {
    auto q = RequeteVerrouillee(
        QStringLiteral("SELECT L.LE_CODE, L.CPT_CODE, L.LE_LET, L.LE_DEB_PIV, L.LE_CRE_PIV, L.LE_DEB_ORG, "
                       "L.LE_CRE_ORG, L.LE_TAUX, E.ECR_MON, DATESERIAL(E.ECR_ANNEE, E.ECR_MOIS, L.LE_JOUR) "
                       "AS DATE_LIGNE FROM ECRITURE E INNER JOIN LIGNE_ECRITURE L ON E.ECR_CODE = L.ECR_CODE "
                       "WHERE (L.CPT_CODE = %1) AND (%2)")
            .arg(LitteralTexteJet(Compte), Condition));
    TGroupesLettrage groupes;
    for (q->First(); !q->Eof(); q->Next()) {
        const QString code = q->FieldByName(QStringLiteral("LE_LET"))->AsString().trimmed();
        // The first line of a code creates its judgement and the following ones join it. The
        // result of Ajouter can be ignored because the query already restricts the account.
        groupes.try_emplace(code, Compte).first->second.Ajouter(*q);
    }
    return groupes;
}

// Updates the dossier base itself but only returns the web statement: the caller decides whether
// the web copy is in use and sends it. A group that is not total gets date 0, whatever date the
// state carries.
QString EcrireEtatLettrage(const QString& Compte, const QString& Code, const TEtatLettrage& Etat) {
    const double date = Etat.Total ? Etat.Date : 0;
    ExecuterSQL(kDCompta,
                QStringLiteral("UPDATE LIGNE_ECRITURE SET LE_LET_PARTIEL = %1, LE_DATE_LET = %2 WHERE "
                               "(CPT_CODE = %3) AND (LE_LET = %4)")
                    .arg(BooleenEnTexteAnglais(!Etat.Total), LitteralDateSerial(date),
                         LitteralTexteJet(Compte), LitteralTexteJet(Code)));
    return QStringLiteral("UPDATE LIGNE_ECRITURE SET LE_LET_PARTIEL = %1, LE_DATE_LET = %2 WHERE (CPT_CODE = "
                          "%3) AND (LE_LET = %4)")
        .arg(Etat.Total ? QStringLiteral("0") : QStringLiteral("1"), DateWeb(date), TexteWeb(Compte),
             TexteWeb(Code));
}

// ---- Construction

TLettrage::TLettrage(const QString& Compte, Monnaie SeuilTolerance, int CodeContrep, double DateFinLettrage)
    : cptCode_(Compte), seuil_(SeuilTolerance), codeContrepartie_(CodeContrep), dateFin_(DateFinLettrage) {}

TLettrage::TLettrage(const TFourchettes& FourCompte, Monnaie SeuilTolerance, int CodeContrep,
                     double DateFinLettrage)
    : fourchettes_(FourCompte), seuil_(SeuilTolerance), codeContrepartie_(CodeContrep),
      dateFin_(DateFinLettrage), fourchetteDeComptes_(true) {
    // Must come after dateFin_ has its value, because the query is bounded by ConditionDateFin.
    remplirListeNp1();
}

// The list of accounts is kept as a pointer, so the caller's list must outlive this object; a null
// pointer means that there is no list.
TLettrage::TLettrage(const QStringList* ListeComptes, const TFourchettes& FourCompte, Monnaie SeuilTolerance,
                     int CodeContrep, double DateFinLettrage)
    : fourchettes_(FourCompte), seuil_(SeuilTolerance), codeContrepartie_(CodeContrep),
      dateFin_(DateFinLettrage), listeCompte_(ListeComptes) {
    // Ranges with an empty start do not count. If none has a start, the object works from its list
    // alone and the query on the next exercise is not run.
    fourchetteDeComptes_ = std::any_of(FourCompte.begin(), FourCompte.end(),
                                       [](const TFourchette& f) { return !f.Deb.isEmpty(); });
    if (fourchetteDeComptes_)
        remplirListeNp1();
}

TLettrage::~TLettrage() = default;

// Collects the codes of lines dated after the current exercise's end, on accounts whose
// CPT_LETTRABLE is not N, and up to dateFin_ when there is one. MarquerExerciceSuivant looks lines
// up in this set when working on ranges, instead of querying for each request.
void TLettrage::remplirListeNp1() {
    auto q = CreerObjetRequete(
        kDCompta,
        QStringLiteral(
            "SELECT LIGNE_ECRITURE.LE_CODE FROM COMPTE INNER JOIN (ECRITURE INNER JOIN LIGNE_ECRITURE "
            "ON ECRITURE.ECR_CODE = LIGNE_ECRITURE.ECR_CODE) ON COMPTE.CPT_CODE = "
            "LIGNE_ECRITURE.CPT_CODE WHERE (COMPTE.CPT_LETTRABLE <> \"N\") AND "
            "(DATESERIAL(ECR_ANNEE, ECR_MOIS, LE_JOUR) > %1) %2")
            .arg(LitteralDateSerial(DateFinExerciceCourant()), ConditionDateFin()));
    for (q->First(); !q->Eof(); q->Next())
        ListeLE_NP1.insert(q->Fields(0)->AsInteger());
}

// The fragment starts with AND, so it must follow another condition, and its columns carry no
// table name, so the query has to join ECRITURE and LIGNE_ECRITURE. Without an end date it is
// empty and the query stays unbounded.
QString TLettrage::ConditionDateFin() const {
    if (dateFin_ == 0)
        return QString();
    return QStringLiteral("AND (DATESERIAL(ECR_ANNEE, ECR_MOIS, LE_JOUR) <= %1)")
        .arg(LitteralDateSerial(dateFin_));
}

// Ranges take precedence over the single account, and having neither is an error, so an update can
// never go out without an account condition. Web selects the way literals are written for the web
// copy.
QString TLettrage::ConditionCompte(bool Web) const {
    const auto litteral = Web ? &TexteWeb : &LitteralTexteJet;
    if (fourchetteDeComptes_) {
        QStringList r;
        for (const TFourchette& f : fourchettes_)
            r << QStringLiteral("(CPT_CODE BETWEEN %1 AND %2)").arg(litteral(f.Deb), litteral(f.Fin));
        // The outer parentheses hold the OR terms together when the caller appends an AND: without
        // them the condition on the codes would bind to the last range alone.
        return u'(' + r.join(QStringLiteral(" OR ")) + u')';
    }
    if (!cptCode_.isEmpty())
        return QStringLiteral("(CPT_CODE = %1)").arg(litteral(cptCode_));
    throw Exception(QStringLiteral("Aucun compte n'a été indiqué !"));
}

// ---- Requests

void TLettrage::LettrageContinu() {
    // Handles the queued requests of the current account one by one, searching again after each
    // removal. A request leaves the queue only once it has succeeded: if it throws, it stays there
    // and the exception ends the loop.
    for (;;) {
        auto it = std::find_if(ListeLettrage.begin(), ListeLettrage.end(), [this](const auto& e) {
            return e.first.compare(cptCode_, Qt::CaseInsensitive) == 0;
        });
        if (it == ListeLettrage.end())
            return;
        TListeALettrer& demande = *it->second;
        if (demande.LettragePartiel)
            LettrerLignesPartiel(demande.DictionaryLeCodeDate, demande.LettrePartielActuelle);
        else
            LettrerLignes(demande.DictionaryLeCodeDate, demande.Valeur, demande.LignesMontrees);
        // The list is not touched by the lettering: the entry is still where it was found.
        ListeLettrage.erase(it);
    }
}

// Despite its name this letters nothing: it checks that the account exists and accepts lettering,
// and throws otherwise. Without a current account there is nothing to check.
void TLettrage::Lettrage() {
    if (cptCode_.isEmpty())
        return;
    auto q =
        CreerObjetRequete(kDCompta, QStringLiteral("SELECT CPT_LETTRABLE FROM COMPTE WHERE (CPT_CODE = %1)")
                                        .arg(LitteralTexteJet(cptCode_)));
    if (q->IsEmpty() || q->Fields(0)->AsString() == QStringLiteral("N"))
        throw EGestion(QStringLiteral("Compte %1 non trouvé ou non lettrable").arg(cptCode_));
}

// Returns the option and, the first time it is found on, creates the table that goes with it, so a
// caller that gets true can use the table directly.
bool TLettrage::AffecterTVAEncDec() {
    if (affecterTVAEncDec_ && !kbmMemTableTVAEncDec)
        CreerTableTVAEncDec();
    return affecterTVAEncDec_;
}

void TLettrage::CreerTableTVAEncDec() {
    auto t = std::make_unique<TMemDataSet>();
    t->FieldDefs = {{QStringLiteral("LECODE"), ftString, 20},
                    {QStringLiteral("CPTCODE"), ftString, 13},
                    {QStringLiteral("JNLNATURE"), ftInteger, 0},
                    {QStringLiteral("LECODEFACTURE"), ftMemo, 0}};
    t->Open();
    // AffecterFacturesTVA finds its rows through this key. LECODE is a text field, which is why
    // line codes are turned into strings before the search.
    t->AddIndex(QStringLiteral("PrimaryKey"), QStringLiteral("LECODE"), ixPrimary);
    t->SetIndexName(QStringLiteral("PrimaryKey"));
    kbmMemTableTVAEncDec = std::move(t);
}

// ---- Codes

QString TLettrage::DernierLettrage() {
    // Read without a lock: another workstation may move the code on right afterwards, so a new
    // code must come from IncDernierLettrage and not be computed from this value.
    return dernierCodeDuCompte(cptCode_, false);
}

// Picks the next free code for the account and records it as the last one used. It reuses the
// value lettrerEnTransaction read when locking the account's row, and reads it under lock itself
// otherwise.
QString TLettrage::IncDernierLettrage() {
    // Read locked inside the lettering's transaction: two workstations lettering on the account at
    // once take its codes one after the other.
    const QString dernier = dernierLu_ ? *dernierLu_ : dernierCodeDuCompte(cptCode_, true);
    // A wrapped sequence, or codes brought from elsewhere, may still stand on lines of the
    // account: taking one of them again would merge two groups.
    QSet<QString> enUsage;
    auto q =
        lireLignesAJour(QStringLiteral("SELECT DISTINCT LE_LET FROM LIGNE_ECRITURE WHERE (CPT_CODE = %1) "
                                       "AND (LE_LET <> \"\")")
                            .arg(LitteralTexteJet(cptCode_)));
    // Put in capitals to match CodeLettrageSuivant: a stored code ab must prevent AB from being
    // given out.
    for (q->First(); !q->Eof(); q->Next())
        enUsage.insert(q->Fields(0)->AsString().trimmed().toUpper());
    QString code = CodeLettrageSuivant(dernier);
    // The sequence is a cycle, so after kNombreCodes attempts (475254, from one to four letters)
    // each code has been tried and the account is full. Without this bound the loop would never
    // end. Usually the first code is free and the loop does not run.
    for (int essais = 1; enUsage.contains(code); ++essais) {
        if (essais >= kNombreCodes)
            throw EGestion(
                QStringLiteral("Aucun code de lettrage n'est libre pour le compte %1 !").arg(cptCode_));
        code = CodeLettrageSuivant(code);
    }
    TZuvTable* c = DataModuleBDDCompta().TableCOMPTE();
    if (!c->FindKey({QVariant(cptCode_)}, true))
        throw EGestion(QStringLiteral("Compte \"%1\" non trouvé !").arg(cptCode_));
    // A new code also sets CPT_NIV_REL back to 0, in the same row update.
    c->Edit();
    try {
        c->FieldByName(QStringLiteral("CPT_DER_LET"))->SetAsString(code);
        c->FieldByName(QStringLiteral("CPT_NIV_REL"))->SetAsInteger(0);
        c->Post();
    } catch (...) {
        // Leaves the shared table out of edit mode before passing the error on, so that its next
        // user does not inherit a half-made change.
        if (c->State() == dsEdit)
            c->Cancel();
        throw;
    }
    return code;
}

// Adds the caller's columns to those verifierLignes reads, ignoring case to avoid duplicates, and
// replaces the previous control. The control may run twice on a line, in the early check and again
// under lock, so it should only inspect the line; throwing from it refuses the request.
void TLettrage::SetControleLigne(const QStringList& Colonnes,
                                 std::function<void(TMemDataSet& Ligne)> Controle) {
    for (const QString& c : Colonnes)
        if (!colonnesLues_.contains(c, Qt::CaseInsensitive))
            colonnesLues_ << c;
    controleLigne_ = std::move(Controle);
}

void TLettrage::VerifierDemande(const TDictionnaireLeCodeDate& DictionaryLeCodeDateLet, bool Partiel,
                                const QString& CodeLettre, Monnaie SommeContrepartie,
                                const TLignesMontrees& Montrees) {
    // Forgotten first, so that a check that fails leaves no earlier approval behind.
    demandeVerifiee_.reset();
    // A total request must balance to exactly the counterpart amount; a partial one passes a null
    // pointer, meaning that no balance is required, and admits lines already bearing its own code.
    verifierLignes(DictionaryLeCodeDateLet, Partiel ? CodeLettre : QString(), false,
                   Partiel ? nullptr : &SommeContrepartie, Montrees);
    demandeVerifiee_ = TDemandeVerifiee::De(DictionaryLeCodeDateLet, Partiel, CodeLettre, SommeContrepartie);
}

void TLettrage::verifierAvant(const TDictionnaireLeCodeDate& Dictionnaire, bool Partiel,
                              const QString& CodeLettre, Monnaie SommeContrepartie,
                              const TLignesMontrees& Montrees) {
    // Skips the early check when VerifierDemande has just accepted this very request, for instance
    // before the caller asked for a confirmation. The approval is used once and then dropped.
    // Skipping costs no protection, since the locked check in the transaction takes place anyway.
    if (!demandeVerifiee_ ||
        !(*demandeVerifiee_ == TDemandeVerifiee::De(Dictionnaire, Partiel, CodeLettre, SommeContrepartie)))
        VerifierDemande(Dictionnaire, Partiel, CodeLettre, SommeContrepartie, Montrees);
    demandeVerifiee_.reset();
}

// Refuses the request by throwing, in this order: a line lettered under another code or on another
// account, a line that no longer exists, a balance that is wrong, a partial group that has
// changed. CodeAdmis is the one code lines may already bear; when empty, a line with any code is
// refused. Solde is null when balance does not matter.
void TLettrage::verifierLignes(const TDictionnaireLeCodeDate& Dictionnaire, const QString& CodeAdmis,
                               bool Verrouiller, const Monnaie* Solde, const TLignesMontrees& Montrees) {
    std::set<int> trouvees;
    TJugementLettrage jugement(cptCode_);
    const QString colonnes = colonnesLues_.join(QStringLiteral(", "));
    for (const QString& condition : conditionsLignes(Dictionnaire, QStringLiteral("LE_CODE"))) {
        const QString sql = QStringLiteral("SELECT %1 FROM LIGNE_ECRITURE WHERE %2 ORDER BY LE_CODE")
                                .arg(colonnes, condition);
        auto q = lireLettrage(sql, Verrouiller);
        const auto champ = [&q](const char* Nom) { return q->FieldByName(QLatin1String(Nom)); };
        for (q->First(); !q->Eof(); q->Next()) {
            // The caller's control comes before the built-in tests, so its message wins when both
            // would refuse the line.
            if (controleLigne_)
                controleLigne_(*q);
            const int leCode = champ("LE_CODE")->AsInteger();
            const QString code = champ("LE_LET")->AsString().trimmed();
            if (!code.isEmpty() && code.compare(CodeAdmis.trimmed(), Qt::CaseInsensitive) != 0)
                dejaLettree(leCode, code);
            const QString compte = champ("CPT_CODE")->AsString().trimmed();
            if (!jugement.Ajouter(*q))
                throw EGestion(
                    QStringLiteral("La ligne %1 est sur le compte %2 : elle ne peut pas être lettrée sur le "
                                   "compte %3 !")
                        .arg(leCode)
                        .arg(compte, cptCode_));
            // Records what the base really returned; the comparison with the dictionary below
            // reveals the lines that are gone.
            trouvees.insert(leCode);
        }
    }
    // A line another workstation deleted meanwhile is not lettered: the group would hold fewer
    // lines than asked.
    for (const auto& [leCode, date] : Dictionnaire)
        if (trouvees.count(leCode) == 0)
            throw EGestion(QString::asprintf("Ligne écriture %d non trouvée !", leCode));
    // A total group balances by the amounts the base holds, whatever the caller's screen showed of
    // them. A line the base holds otherwise than the person was shown it (or that the caller did
    // not say how it was shown) was changed elsewhere since: the person is asked to reload the
    // lines; every line as it was shown, the request never balanced.
    if (Solde && !jugement.Solde(*Solde, Verrouiller)) {
        // The gap shown is what separates the group from the expected sum, not its raw balance,
        // which may include an agreed counterpart.
        const QString ecart = FormaterNombre(tcMonnetaire, jugement.Ecart(*Solde).versDouble());
        if (jugement.DiffereDe(Montrees, ligneContrepartieEnCours_))
            throw EGestion(
                QStringLiteral("Les lignes à lettrer ne sont pas soldées (écart de %1) : elles ont pu "
                               "être modifiées sur un autre poste, rechargez-les !")
                    .arg(ecart));
        throw EGestion(QStringLiteral("Les lignes à lettrer ne sont pas soldées (écart de %1) !").arg(ecart));
    }
    // The partial group the lettering adds to must still stand on the account as the caller read
    // it. Made total since (balanced by another lettering), a line added would unbalance it; gone
    // since (its lines unlettered elsewhere, the group dissolved), the lines would stand apart
    // under a code the group they were meant for no longer holds.
    const QString code = CodeAdmis.trimmed();
    // A new group has no earlier state to check, and without an account the code would not
    // identify a group.
    if (code.isEmpty() || cptCode_.isEmpty())
        return;
    const QString sql = QStringLiteral("SELECT LE_CODE, LE_LET, LE_LET_PARTIEL FROM LIGNE_ECRITURE WHERE "
                                       "(CPT_CODE = %1) AND (LE_LET = %2) ORDER BY LE_CODE")
                            .arg(LitteralTexteJet(cptCode_), LitteralTexteJet(code));
    auto groupe = lireLettrage(sql, Verrouiller);
    // An explicit false in LE_LET_PARTIEL means that the group became total; a null is tolerated.
    for (groupe->First(); !groupe->Eof(); groupe->Next())
        if (const TField* partiel = groupe->Fields(2); !partiel->IsNull() && !partiel->AsBoolean())
            dejaLettree(groupe->Fields(0)->AsInteger(), groupe->Fields(1)->AsString().trimmed());
    if (groupe->IsEmpty() && !Dictionnaire.empty())
        throw EGestion(
            QStringLiteral("Le lettrage partiel %1 du compte %2 n'existe plus : il a pu être modifié "
                           "sur un autre poste, rechargez-le !")
                .arg(code, cptCode_));
}

void TLettrage::lettrerEnTransaction(TDictionnaireLeCodeDate& Dictionnaire, bool Partiel,
                                     const QString& CodeAdmis, Monnaie SommeContrepartie,
                                     const TLignesMontrees& Montrees, const std::function<void()>& Ecrire) {
    // The lettering's own transaction is the whole of what it books: a refusal or a failure leaves
    // nothing of it, a process killed at any point leaves all or none. Inside a caller's, a refusal
    // or a failure condemns it: nothing of the lettering can commit, its counterpart included.
    bool ecriture = false;
    // Remembered so that the failure path can tell whether Contrepartie added its line, and undo
    // exactly that.
    const int codeAvant = codeContrepartie_;
    ligneContrepartieEnCours_ = 0;
    // The code read is only good while the account's row is locked: kept for a later lettering, it
    // could be out of date. The guard clears both fields on success as on failure.
    const auto oublier = qScopeGuard([this] {
        dernierLu_.reset();
        ligneContrepartieEnCours_ = 0;
    });
    // Declared outside the try block so that the handler can end the transaction itself, before
    // the tables are read again.
    std::optional<TTransactionMarquee> bloc;
    try {
        bloc.emplace();
        // The account's row first: the letterings of one account go one at a time, and each sees
        // the lines as the one before it left them.
        if (!cptCode_.isEmpty())
            dernierLu_ = dernierCodeDuCompte(cptCode_, true);
        // The counterpart entry is booked inside the lettering's transaction, its account line
        // joining the lines to letter.
        if (SommeContrepartie != Monnaie()) {
            // Set before the call and not after: a counterpart that fails halfway may already have
            // written rows.
            ecriture = true;
            Contrepartie(Dictionnaire, SommeContrepartie);
        }
        // The target is zero here, not SommeContrepartie, since the counterpart line is now among
        // the lines. Lines leaving 5.00 were accepted earlier against a sum of 5.00; with the 5.00
        // credit added they must come to 0.00.
        const Monnaie solde;
        verifierLignes(Dictionnaire, CodeAdmis, true, Partiel ? nullptr : &solde, Montrees);
        ecriture = true;
        Ecrire();
        bloc->Valider();
    } catch (...) {
        // The request stays as the caller gave it (a queued one is tried again as it was).
        if (codeContrepartie_ != codeAvant) {
            // Otherwise a second attempt would look for a line that went away with the rolled back
            // transaction.
            Dictionnaire.erase(codeContrepartie_);
            codeContrepartie_ = codeAvant;
        }
        // Asked before the reset, which destroys the object. Inside a caller's transaction the
        // rollback is not ours, so reading the tables again is left to the caller.
        const bool proprietaire = bloc && bloc->Proprietaire();
        bloc.reset();
        // Rolled back: the data module's tables read the base again.
        if (ecriture && proprietaire)
            RelireTablesModuleCompta(QStringLiteral("Lettrage du compte %1").arg(cptCode_));
        // Nothing of it stands here: nothing is behind on the web copy.
        refus_ = true;
        throw;
    }
}

// ---- Lettering and unlettering

void TLettrage::enRoute(const std::function<void()>& Operation) {
    // An operation started within another one joins its route, so the statements of both leave
    // together, in the order they were added.
    if (route_) {
        Operation();
        return;
    }
    // Asked before the local object is built, so that the answer concerns an enclosing one.
    const bool englobee = TEcrituresWeb::EnCours() != nullptr;
    TEcrituresWeb web(QStringLiteral("Lettrage du compte %1").arg(cptCode_));
    // The accounts are noted before the operation runs, so the web copy is known to be behind on
    // them if the operation is interrupted.
    if (!cptCode_.isEmpty())
        web.Noter(TGenreRetardWeb::Lettrage, cptCode_);
    if (listeCompte_)
        for (const QString& c : *listeCompte_)
            web.Noter(TGenreRetardWeb::Lettrage, c);
    route_ = &web;
    // Only lettrerEnTransaction sets this flag, after undoing its work. An unlettering that fails
    // leaves it false, and the accounts noted stay marked as behind.
    refus_ = false;
    // route_ points to a local object. The guard is declared after it and so runs before its
    // destruction, leaving no dangling pointer.
    const auto fin = qScopeGuard([this] { route_ = nullptr; });
    try {
        Operation();
    } catch (...) {
        // Refused before anything was written here: nothing is behind on the web copy.
        if (refus_ && !englobee)
            web.Abandonner();
        throw;
    }
    web.Envoyer();
}

// Total lettering under a new code, with a counterpart entry when SommeContrepartie is not zero.
// On success the dictionary holds the counterpart line as well; on failure it is given back as
// received.
void TLettrage::LettrerLignes(TDictionnaireLeCodeDate& DictionaryLeCodeDateLet, Monnaie SommeContrepartie,
                              const TLignesMontrees& Montrees) {
    verifierAvant(DictionaryLeCodeDateLet, false, QString(), SommeContrepartie, Montrees);
    // A check of the counterpart entry that asks (its date, its journal) ends the lettering's
    // transaction: the question is asked once it rolled back, and the lettering made again with
    // the answer; refused, the lettering is.
    TQuestionsRoute questions;
    // Each turn is a complete attempt with its own route and transaction. It ends in success, in
    // an error, or in a question whose answer feeds the next turn.
    for (;;) {
        try {
            enRoute([&] {
                lettrerEnTransaction(
                    DictionaryLeCodeDateLet, false, QString(), SommeContrepartie, Montrees, [&] {
                        // The code is taken here, after the locked check, so a refused request
                        // uses none. The dictionary is the one Contrepartie completed, so the
                        // counterpart line receives the code with the others.
                        MettreAJourLettrage(DictionaryLeCodeDateLet, IncDernierLettrage(), false, false);
                    });
            });
            return;
        } catch (const TQuestionDifferee& question) {
            // When no question can be put here, it is passed on unanswered to the caller.
            if (!questions.PeutDemander())
                throw;
            if (!questions.Demander(question))
                throw EGestion(
                    QStringLiteral("L'écriture de contrepartie automatique du lettrage a été refusée !"));
        }
    }
}

void TLettrage::LettrerLignesPartiel(const TDictionnaireLeCodeDate& DictionaryLeCodeDateLet,
                                     const QString& CodeLettre) {
    verifierAvant(DictionaryLeCodeDateLet, true, CodeLettre, Monnaie(), {});
    // lettrerEnTransaction may alter its dictionary, while the caller's is constant; with no
    // counterpart, the copy in fact stays the same.
    TDictionnaireLeCodeDate lignes = DictionaryLeCodeDateLet;
    enRoute([&] {
        lettrerEnTransaction(lignes, true, CodeLettre, Monnaie(), {}, [&] {
            // Adding to an existing group reuses its code and leaves the account's last code
            // alone; without a code, a new group is opened under the next one.
            if (!CodeLettre.isEmpty())
                MettreAJourLettrage(lignes, CodeLettre, true, true);
            else
                MettreAJourLettrage(lignes, IncDernierLettrage(), true, false);
        });
    });
}

void TLettrage::DelettrerLignes(const TDictionnaireLeCodeDate& DictionaryLeCodeDateLet) {
    // An empty code is what tells MettreAJourLettrage to unletter.
    enRoute([&] { MettreAJourLettrage(DictionaryLeCodeDateLet, QString(), false, true); });
}

void TLettrage::DelettrerLignePartiel(int CodeLE) {
    // The date is 0 because dates are only looked at for a total lettering.
    DelettrerLignes({{CodeLE, 0}});
}

// Writes Code on the lines, an empty Code removing the lettering, then brings the rest into line.
// CodeExistant tells that the code was already in use, in which case the account's last code is
// not sent to the web copy. An empty dictionary does nothing.
void TLettrage::MettreAJourLettrage(const TDictionnaireLeCodeDate& Dictionnaire, const QString& Code,
                                    bool Partiel, bool CodeExistant) {
    if (Dictionnaire.empty())
        return;
    TRafraichirLignes rafraichir;
    // Both lists come from the same dictionary, so groupes[i] and groupesWeb[i] designate the same
    // lines; only the name of the key column changes.
    const QStringList groupes = conditionsLignes(Dictionnaire, QStringLiteral("LE_CODE"));
    const QStringList groupesWeb = conditionsLignes(Dictionnaire, QStringLiteral("LE_CODE_MDB"));
    const bool lettrage = !Code.isEmpty();
    // An unlettered line keeps no lettering date.
    double date = 0;
    // A total group is dated on the latest of its lines: entries on days 45000 and 45010 give
    // 45010.
    if (!Partiel && lettrage)
        for (const auto& [leCode, d] : Dictionnaire)
            date = std::max(date, d);
    if (!Partiel && lettrage && AffecterTVAEncDec())
        AffecterFacturesTVA(Dictionnaire);

    const bool web = RepliquerSurBaseWeb();
    // Unlettering also clears the next-exercise mark. When lettering, the mark is left out here
    // and decided by MarquerExerciceSuivant below.
    const QString letP1 = lettrage ? QString() : QStringLiteral(", LE_LETP1 = FALSE");
    const QString letP1Web = lettrage ? QString() : QStringLiteral(", LE_LETP1 = 0");
    for (qsizetype i = 0; i < groupes.size(); ++i) {
        // A partial lettering does not touch LE_DATE_LET, in the dossier base or on the web.
        if (Partiel)
            ExecuterSQL(
                kDCompta,
                QStringLiteral("UPDATE LIGNE_ECRITURE SET LE_LET = %1, LE_LET_PARTIEL = TRUE %2 WHERE %3")
                    .arg(LitteralTexteJet(Code), letP1, groupes[i]));
        else
            ExecuterSQL(kDCompta,
                        QStringLiteral("UPDATE LIGNE_ECRITURE SET LE_LET = %1, LE_LET_PARTIEL = FALSE, "
                                       "LE_DATE_LET = %2 %3 WHERE %4")
                            .arg(LitteralTexteJet(Code), LitteralDateSerial(date), letP1, groupes[i]));
        if (web)
            this->web(
                QStringLiteral("UPDATE LIGNE_ECRITURE SET LE_LET = %1, LE_LET_PARTIEL = %2 %3 %4 WHERE %5")
                    .arg(TexteWeb(Code), Partiel ? QStringLiteral("1") : QStringLiteral("0"), letP1Web,
                         Partiel ? QString() : QStringLiteral(", LE_DATE_LET = ") + DateWeb(date),
                         groupesWeb[i]));
    }
    // The dossier base received its new last code in IncDernierLettrage; this is the web half of
    // that update.
    if (web && lettrage && !CodeExistant)
        this->web(QStringLiteral("UPDATE COMPTE SET CPT_DER_LET = %1 WHERE (CPT_CODE = %2) ")
                      .arg(TexteWeb(Code), TexteWeb(cptCode_)));

    // Must follow the updates above: outside ranges it finds the group by the code they have just
    // written.
    MarquerExerciceSuivant(Dictionnaire, groupes, Code, Partiel);
    // The lines just added may have balanced the group, which then becomes total although a
    // partial lettering was asked.
    if (Partiel && lettrage)
        CompleterLettragePartiel(Code);
    // Lines taken out can leave partial groups with one line, with a stale mark or balanced; the
    // cleanup runs only if the dossier parameter is on.
    if (!lettrage && ParametreDossier(QStringLiteral("PAR_LET_PARTIEL")).toBool())
        NettoyerApresDelettrage();
}

void TLettrage::AffecterFacturesTVA(const TDictionnaireLeCodeDate& Dictionnaire) {
    TMemDataSet& t = *kbmMemTableTVAEncDec;
    QStringList factures;
    QString reglement;
    int nbReglements = 0;
    for (const auto& [leCode, date] : Dictionnaire) {
        // Lines the table does not know are passed over and do not prevent the link between the
        // others.
        if (!t.FindKey({QVariant(QString::number(leCode))}))
            continue;
        const int nature = t.FieldByName(QStringLiteral("JNLNATURE"))->AsInteger();
        const QString code = t.FieldByName(QStringLiteral("LECODE"))->AsString();
        if (nature == 1 || nature == 2)
            factures << code;
        else if (nature == 3) {
            reglement = code;
            ++nbReglements;
        }
    }
    // The final search matters for more than its result: the loop left the table on another row,
    // and this puts it back on the payment before editing.
    if (factures.isEmpty() || nbReglements != 1 || !t.FindKey({QVariant(reglement)}))
        return;
    t.Edit();
    t.FieldByName(QStringLiteral("LECODEFACTURE"))->SetAsString(factures.join(u';'));
    t.Post();
}

// Sets or clears LE_LETP1 when the lettering involves a line dated after the current exercise's
// end; otherwise it writes nothing. Conditions must come from the same dictionary, since it is
// paired by index with the web conditions built below.
void TLettrage::MarquerExerciceSuivant(const TDictionnaireLeCodeDate& Dictionnaire,
                                       const QStringList& Conditions, const QString& Code, bool Partiel) {
    bool marque = false;
    // On ranges the lines are looked up in the set loaded at construction; on a single account the
    // base is asked whether the code now stands on such a line.
    if (fourchetteDeComptes_)
        marque = std::any_of(Dictionnaire.begin(), Dictionnaire.end(),
                             [this](const auto& e) { return ListeLE_NP1.count(e.first) > 0; });
    else
        marque =
            valeurEntiere(
                QStringLiteral(
                    "SELECT COUNT(*) AS NB FROM ECRITURE INNER JOIN LIGNE_ECRITURE ON ECRITURE.ECR_CODE = "
                    "LIGNE_ECRITURE.ECR_CODE WHERE (DATESERIAL(ECR_ANNEE, ECR_MOIS, LE_JOUR) > %1) AND "
                    "(CPT_CODE = %2) AND (LE_LET = %3) %4")
                    .arg(LitteralDateSerial(DateFinExerciceCourant()), LitteralTexteJet(cptCode_),
                         LitteralTexteJet(Code), ConditionDateFin())) > 0;
    if (!marque)
        return;
    const bool web = RepliquerSurBaseWeb();
    // A partial group may hold lines from earlier requests, absent from the dictionary, so the
    // mark is set through the code to reach all of them.
    if (Partiel && !Code.isEmpty()) {
        const QString groupe = QStringLiteral("WHERE (CPT_CODE = %1) AND (LE_LET = %2)")
                                   .arg(LitteralTexteJet(cptCode_), LitteralTexteJet(Code));
        ExecuterSQL(kDCompta, QStringLiteral("UPDATE LIGNE_ECRITURE SET LE_LETP1 = TRUE ") + groupe);
        if (web)
            this->web(QStringLiteral(
                          "UPDATE LIGNE_ECRITURE SET LE_LETP1 = 1 WHERE (CPT_CODE = %1) AND (LE_LET = %2)")
                          .arg(TexteWeb(cptCode_), TexteWeb(Code)));
        return;
    }
    const QStringList conditionsWeb = conditionsLignes(Dictionnaire, QStringLiteral("LE_CODE_MDB"));
    for (qsizetype i = 0; i < Conditions.size(); ++i) {
        // A total lettering marks the lines of the request, an unlettering clears them.
        ExecuterSQL(kDCompta, QStringLiteral("UPDATE LIGNE_ECRITURE SET LE_LETP1 = %1 WHERE %2")
                                  .arg(Code.isEmpty() ? QStringLiteral("FALSE") : QStringLiteral("TRUE"),
                                       Conditions[i]));
        if (web)
            this->web(QStringLiteral("UPDATE LIGNE_ECRITURE SET LE_LETP1 = %1 WHERE %2")
                          .arg(Code.isEmpty() ? 0 : 1)
                          .arg(conditionsWeb[i]));
    }
}

void TLettrage::CompleterLettragePartiel(const QString& Code) {
    // Only lines still flagged partial are read, so a group that is already total is not dated
    // again.
    auto groupes = LireGroupesLettrage(
        cptCode_,
        QStringLiteral("(L.LE_LET = %1) AND (L.LE_LET_PARTIEL = TRUE)").arg(LitteralTexteJet(Code)));
    // LireGroupesLettrage trims its keys, so the code sought must be trimmed as well.
    const auto groupe = groupes.find(Code.trimmed());
    if (groupe == groupes.end())
        return;
    if (const TEtatLettrage etat = groupe->second.EtatFinal(); etat.Total) {
        const QString web = EcrireEtatLettrage(cptCode_, Code, etat);
        if (RepliquerSurBaseWeb())
            this->web(web);
    }
}

// Three passes over the account's partial groups, in this order: dissolve those down to one line,
// clear the next-exercise marks that no longer apply, make total those that balance. Dissolving
// first keeps lone lines out of the two later passes.
void TLettrage::NettoyerApresDelettrage() {
    const bool web = RepliquerSurBaseWeb();
    const QString compte = LitteralTexteJet(cptCode_);
    // The codes are copied into a list and the query is closed before the caller updates the same
    // table.
    auto codes = [](const QString& sql, int colonne = 0) {
        QStringList r;
        auto q = lireLignesAJour(sql);
        for (q->First(); !q->Eof(); q->Next())
            r << q->Fields(colonne)->AsString();
        return r;
    };

    // A partial group left with a single line is dissolved.
    for (const QString& code : codes(
             QStringLiteral(
                 "SELECT COUNT(*) AS NB, LE_LET FROM LIGNE_ECRITURE WHERE (CPT_CODE = %1) AND "
                 "(LE_LET_PARTIEL "
                 "= TRUE) AND (LE_LET <> \"\") AND (LE_LET IS NOT NULL) GROUP BY LE_LET HAVING COUNT(*) = 1")
                 .arg(compte),
             1)) {
        ExecuterSQL(
            kDCompta,
            QStringLiteral("UPDATE LIGNE_ECRITURE SET LE_LET = \"\", LE_LET_PARTIEL = FALSE, LE_LETP1 = "
                           "FALSE, LE_DATE_LET = 0 WHERE (CPT_CODE = %1) AND (LE_LET = %2) AND "
                           "(LE_LET_PARTIEL = TRUE)")
                .arg(compte, LitteralTexteJet(code)));
        if (web)
            this->web(QStringLiteral(
                          "UPDATE LIGNE_ECRITURE SET LE_LET = '', LE_LET_PARTIEL = 0, LE_LETP1 = 0, "
                          "LE_DATE_LET = 0 WHERE (CPT_CODE = %1) AND (LE_LET = %2) AND (LE_LET_PARTIEL = 1)")
                          .arg(TexteWeb(cptCode_), TexteWeb(code)));
    }

    // Partial groups marked for the next exercise that no longer hold a line after its start.
    QSet<QString> apresFin;
    for (const QString& code :
         codes(QStringLiteral(
                   "SELECT DISTINCT(LE_LET) FROM ECRITURE INNER JOIN LIGNE_ECRITURE ON ECRITURE.ECR_CODE = "
                   "LIGNE_ECRITURE.ECR_CODE WHERE (DATESERIAL(ECR_ANNEE, ECR_MOIS, LE_JOUR) > %1) AND "
                   "(CPT_CODE "
                   "= %2) AND (LE_LET_PARTIEL = TRUE)")
                   .arg(LitteralDateSerial(DateFinExerciceCourant()), compte)))
        apresFin.insert(code.toUpper());
    for (const QString& code :
         codes(QStringLiteral("SELECT DISTINCT(LE_LET) FROM LIGNE_ECRITURE WHERE (CPT_CODE = %1) AND "
                              "(LE_LET_PARTIEL = TRUE) AND (LE_LETP1 = TRUE)")
                   .arg(compte))) {
        // The group still has a line after the exercise's end, so its mark stays. Both sides are
        // in capitals so that case does not separate equal codes.
        if (apresFin.contains(code.toUpper()))
            continue;
        const QString groupe =
            QStringLiteral("WHERE (CPT_CODE = %1) AND (LE_LET = %2)").arg(compte, LitteralTexteJet(code));
        ExecuterSQL(kDCompta, QStringLiteral("UPDATE LIGNE_ECRITURE SET LE_LETP1 = FALSE ") + groupe);
        if (web)
            this->web(QStringLiteral(
                          "UPDATE LIGNE_ECRITURE SET LE_LETP1 = 0 WHERE (CPT_CODE = %1) AND (LE_LET = %2)")
                          .arg(TexteWeb(cptCode_), TexteWeb(code)));
    }

    // Partial groups that balance become total, dated on their latest entry: judged on their lines
    // as every group is (TJugementLettrage), those that balance in the dossier's currency or in
    // their entries' own.
    QStringList candidats;
    // The query is only a first sieve: it keeps groups whose pivot or original amounts add up to
    // zero. Original amounts may cancel across currencies, such as 100 in one against 100 in
    // another; EtatFinal turns those away below.
    for (const QString& code :
         codes(QStringLiteral("SELECT LE_LET FROM LIGNE_ECRITURE WHERE (CPT_CODE = %1) AND (LE_LET_PARTIEL = "
                              "TRUE) AND (LE_LET <> \"\") AND (LE_LET IS NOT NULL) GROUP BY LE_LET HAVING "
                              "(SUM(LE_DEB_PIV - LE_CRE_PIV) = 0) OR (SUM(LE_DEB_ORG - LE_CRE_ORG) = 0)")
                   .arg(compte)))
        candidats << LitteralTexteJet(code.trimmed());
    // An empty list would produce an IN () that SQL does not accept.
    if (candidats.isEmpty())
        return;
    for (const auto& [code, jugement] : LireGroupesLettrage(
             cptCode_,
             QStringLiteral("(L.LE_LET_PARTIEL = TRUE) AND (L.LE_LET IN (%1))").arg(candidats.join(u',')))) {
        const TEtatLettrage etat = jugement.EtatFinal();
        if (!etat.Total)
            continue;
        const QString requeteWeb = EcrireEtatLettrage(cptCode_, code, etat);
        if (web)
            this->web(requeteWeb);
    }
}

void TLettrage::DelettrerGroupe(const QString& Groupe, bool RafraichirTableLigneEcriture) {
    // A blank request must not reach the update, where it would give an empty list of codes.
    if (Groupe.trimmed().isEmpty())
        return;
    enRoute([&] { delettrerGroupe(Groupe, RafraichirTableLigneEcriture); });
}

void TLettrage::delettrerGroupe(const QString& Groupe, bool RafraichirTableLigneEcriture) {
    QStringList codes, codesWeb;
    // Several codes can be given, separated by semicolons; blank parts are dropped, so A;;B gives
    // A and B.
    for (const QString& c : Groupe.split(u';'))
        if (!c.trimmed().isEmpty()) {
            codes << LitteralTexteJet(c.trimmed());
            codesWeb << TexteWeb(c.trimmed());
        }
    const QString conditionCodes = QStringLiteral("(LE_LET IN (%1))").arg(codes.join(u','));
    const QString conditionCodesWeb = QStringLiteral("(LE_LET IN (%1))").arg(codesWeb.join(u','));
    const bool web = RepliquerSurBaseWeb();
    // Applies the same clearing to whichever accounts the condition designates. It is called once
    // per batch of the list, then possibly once more for the ranges or the account.
    auto executer = [&](const QString& conditionComptes, const QString& conditionComptesWeb) {
        ExecuterSQL(
            kDCompta,
            QStringLiteral("UPDATE LIGNE_ECRITURE SET LE_LET = \"\", LE_LET_PARTIEL = FALSE, LE_LETP1 = "
                           "FALSE, LE_DATE_LET = 0 WHERE %1 AND %2")
                .arg(conditionComptes, conditionCodes));
        if (web)
            this->web(
                QStringLiteral("UPDATE LIGNE_ECRITURE SET LE_LET = '', LE_LET_PARTIEL = 0, LE_LETP1 = 0 , "
                               "LE_DATE_LET = 0 WHERE %1 AND %2")
                    .arg(conditionComptesWeb, conditionCodesWeb));
        if (RafraichirTableLigneEcriture) {
            TZuvTable* t = DataModuleBDDCompta().TableLIGNE_ECRITURE();
            if (t && t->Active())
                t->Refresh();
        }
    };
    bool parListe = false;
    // The list goes in batches of kComptesParGroupe to limit the length of each statement: 320
    // accounts make three, of 150, 150 and 20. A null or empty list leaves parListe false, so
    // ConditionCompte is consulted and throws if it has nothing to offer.
    if (listeCompte_)
        for (qsizetype debut = 0; debut < listeCompte_->size(); debut += kComptesParGroupe) {
            QStringList comptes, comptesWeb;
            for (const QString& c : listeCompte_->mid(debut, kComptesParGroupe)) {
                comptes << LitteralTexteJet(c);
                comptesWeb << TexteWeb(c);
            }
            executer(QStringLiteral("(CPT_CODE IN (%1))").arg(comptes.join(u',')),
                     QStringLiteral("(CPT_CODE IN (%1))").arg(comptesWeb.join(u',')));
            parListe = true;
        }
    // Without list, ranges nor account, nothing would be unlettered: said rather than ignored.
    if (fourchetteDeComptes_ || !cptCode_.isEmpty() || !parListe)
        executer(ConditionCompte(), ConditionCompte(true));
}

void TLettrage::web(const QString& SQL) {
    // During an operation the statement waits on the route until enRoute sends it. Outside one it
    // goes at once, with the account noted as what would be behind.
    if (route_)
        route_->Ajouter(SQL);
    else
        EnvoyerSurBaseWeb(QStringLiteral("Lettrage du compte %1").arg(cptCode_), SQL,
                          {{TGenreRetardWeb::Lettrage, cptCode_, QString()}});
}

// ---- Counterpart

double TLettrage::DateContrepartie(const TDictionnaireLeCodeDate& DictionaryLeCodeDateLet) {
    // With J the counterpart is dated today, unless today lies too far beyond the end of the next
    // exercise; in that case, as with other settings, the latest date among the lines is used.
    if (ParametreDossier(QStringLiteral("PAR_CONTR_DATE")).toString() == QStringLiteral("J")) {
        const double aujourdhui = DateEnJour(QDate::currentDate());
        if (aujourdhui <= FinExerciceNp1(DateFinExerciceCourant()) + 1)
            return aujourdhui;
    }
    double date = 0;
    QStringList lot;
    // Reads the latest date of the current batch and empties it for the next one. The maximum is
    // carried across batches, so cutting the list does not change the result.
    auto lire = [&] {
        auto q = CreerObjetRequete(
            kDCompta, QStringLiteral("SELECT MAX(DATESERIAL(ECR_ANNEE, ECR_MOIS, LE_JOUR)) AS "
                                     "DATE_LET FROM ECRITURE INNER JOIN LIGNE_ECRITURE ON "
                                     "ECRITURE.ECR_CODE = LIGNE_ECRITURE.ECR_CODE WHERE LE_CODE IN (%1)")
                          .arg(lot.join(u',')));
        if (!q->IsEmpty())
            date = std::max(date, q->Fields(0)->AsDateTime());
        lot.clear();
    };
    // Only the codes serve here: the dates come from the base and not from those the caller put in
    // the dictionary.
    for (const auto& [leCode, d] : DictionaryLeCodeDateLet) {
        lot << QString::number(leCode);
        if (lot.size() == kLignesParGroupe)
            lire();
    }
    // Covers the last incomplete batch; called with nothing in it, it would produce an empty IN
    // list.
    if (!lot.isEmpty())
        lire();
    return date;
}

// Books a two-line entry that brings the account's balance back to zero, and adds its account line
// to the lines to letter. It expects to run within the lettering's transaction, which is what
// removes the entry after a refusal. Returns the entry's code.
int TLettrage::Contrepartie(TDictionnaireLeCodeDate& Dictionnaire, Monnaie S) {
    // Worked out before the new line joins the dictionary, so it depends on the lines to letter
    // alone.
    const double date = DateContrepartie(Dictionnaire);
    const QDate jour = JourEnDate(date);
    const auto refusee = [] {
        return EGestion(QStringLiteral("L'écriture de contrepartie automatique du lettrage a été refusée !"));
    };
    TGenererEcriture ecriture;
    ecriture.AfficherSaisieAna = true;
    if (ecriture.InitEcriture(jour.year(), quint8(jour.month()), u'E',
                              ParametreDossier(QStringLiteral("PAR_CONTR_JNL")).toString(), false, QString(),
                              QString(), tesDefaut) != eeOk)
        throw refusee();
    const int ecrCode = ecriture.GetEcriture().ECR_CODE;
    const QString libelle = QStringLiteral("Contrepartie lettrage automatique");
    // The sign of S picks both the side and the gap account. S = 5.00 credits the account with
    // 5.00 and debits PAR_CPT_ECART_DEB; S = -3.00 debits the account with 3.00 and credits
    // PAR_CPT_ECART_CRE. Amounts are then written without sign.
    const bool auCredit = S >= Monnaie();
    const Monnaie montant = auCredit ? S : -S;
    const QString ecart =
        ParametreDossier(auCredit ? QStringLiteral("PAR_CPT_ECART_DEB") : QStringLiteral("PAR_CPT_ECART_CRE"))
            .toString();
    const auto ligne = [&](const QString& compte, bool credit) {
        return ecriture._AjouterLigne(quint8(jour.day()), QString(), QString(), libelle,
                                      credit ? Monnaie() : montant, credit ? montant : Monnaie(), compte,
                                      QString(), 1.0, 0, u'R');
    };
    // From here the entry stands: refused or failed, it goes with the lettering's transaction.
    if (ligne(cptCode_, auCredit) != eeOk || ligne(ecart, !auCredit) != eeOk)
        throw refusee();
    const int codeLigne = ecriture.LLignes(0).LE_CODE;
    if (ecriture.Valider(true) != eeOk)
        throw refusee();
    // Recorded only once the entry is accepted, so a change in codeContrepartie_ tells
    // lettrerEnTransaction that the dictionary was extended too.
    codeContrepartie_ = codeLigne;
    ligneContrepartieEnCours_ = codeLigne;
    // The date counts towards the group's lettering date, so a counterpart dated later than the
    // other lines sets it.
    Dictionnaire[codeContrepartie_] = date;
    return ecrCode;
}
