/*
 * Computes a balance, debit and credit by account and period, and can write it to a temporary
 * table. The options, ranges and periods are set first; Executer then runs CalculerBalance,
 * directly or inside the wait window. Each period is given a source (current lines, history,
 * archive, budget or stored balance), and the rows read pass through ajouterLigne, which picks the
 * keys they count under, and ajouterMontants, which filters, rounds, converts and adds them to the
 * shared memory table. Balancing a period needs its rows complete, and creerTable comes last
 * because it only copies the memory table.
 */
#include "accounting/entries/U_CreationTableBalArcEcritures.h"

#include "accounting/accounts/U_EditCompteRegles.h"
#include "data/U_NomsBases.h"
#include "data/U_UtilsDiversDonnees.h"
#include "data/U_UtilsDiversRequetes.h"
#include "data/U_ZuvDataBase.h"
#include "data/U_ZuvQuery.h"
#include "editions/impression/U_MasqueDocument.h"
#include "environment/donnees/D_BDDCommun.h"
#include "environment/donnees/D_BDDCompta.h"
#include "environment/gestion/U_ContexteGestion.h"
#include "environment/gestion/U_ParametresCompta.h"
#include "foundation/fenetres/F_Attente.h"
#include "foundation/fenetres/F_IntErreurs.h"
#include "foundation/noyau/U_JournalErreurs.h"
#include "foundation/noyau/U_ReglagesMonnaie.h"
#include "foundation/noyau/U_Traduction.h"
#include "foundation/noyau/U_UtilsDivers.h"
#include "foundation/texte/U_UtilsDiversTexte.h"
#include "platform/DateJour.h"
#include "platform/Plateforme.h"

#include <QtCore/QDate>
#include <QtCore/QHash>
#include <algorithm>

namespace {

// Balance-sheet accounts cumulate from the first entry in a simulated opening.
const char* const kClassesBilan = R"(("1", "2", "3", "4", "5", "C", "F"))";

// Moves a date to the first of its month, written as Jet SQL: 17 March 2024 gives DATESERIAL(2024,
// 3, 1). Queries on monthly rows use it for both bounds, so a period that starts or ends inside a
// month takes that whole month.
QString moisSerial(double jour) {
    const QDate d = JourEnDate(jour);
    return QStringLiteral("DATESERIAL(%1, %2, 1)").arg(d.year()).arg(d.month());
}

// Gives an empty string when the settings table is closed or empty, or lacks the column, so a
// caller must accept an account that is not set.
QString texteParametrage(const char* colonne) {
    TZuvTable* t = DataModuleBDDCompta().TablePARAMETRAGE();
    if (!t || !t->Active() || t->IsEmpty())
        return QString();
    TField* f = t->FindField(QString::fromLatin1(colonne));
    return f ? AjouterZerosCompte(f->AsString().trimmed()) : QString();
}

// A column of a source query; a qualified column may come back under its table's prefix or with
// a rank suffix (a name the joined tables share).
TField* champ(TZuvQuery& q, const QString& nom) {
    if (TField* f = q.FindField(nom))
        return f;
    // Reached when the plain name is not found: both "COMPTE.CPT_CODE" and "CPT_CODE:1" would
    // match CPT_CODE, and the first match wins.
    for (int i = 0; i < q.FieldCount(); ++i)
        if (q.Fields(i)->FieldName().endsWith(u'.' + nom, Qt::CaseInsensitive) ||
            q.Fields(i)->FieldName().startsWith(nom + u':', Qt::CaseInsensitive))
            return q.Fields(i);
    return q.FieldByName(nom);
}

// Third-party accounts are known by their first letter alone, C or F in capitals; ajouterLigne
// treats everything else as a general account.
bool estTiers(const QString& compte) {
    return compte.startsWith(u'C') || compte.startsWith(u'F');
}

} // namespace

TCreationTableBalArcEcritures::TCreationTableBalArcEcritures() {
    // The management layer's defaults of the engine's options.
    CollectifsG = true;
    CollectifsCF = true;
    SimulANouveauNp1 = true;
    MonnaieBal = u'N';
    // The two gap accounts are read from the settings here, once; a setting changed later is not
    // seen by an engine that already exists. equilibrerBalance posts to them.
    CptEcartDeb = texteParametrage("PAR_CPT_EURO_DEB");
    CptEcartCre = texteParametrage("PAR_CPT_EURO_CRE");
    SetPeriodes(TPeriodes{});
}

TCreationTableBalArcEcritures::~TCreationTableBalArcEcritures() = default;

// Goes back to fixed periods. maxPeriodes_ counts the leading periods that have a start date:
// starts set, set, 0, set give 2, because the first gap ends the count.
void TCreationTableBalArcEcritures::SetPeriodes(const TPeriodes& Valeur) {
    Periodes = Valeur;
    // Back from dynamic periods: the memory table takes the five fixed ones again.
    if (!periodesDyn_.empty())
        table_ = TTableMemBalArc();
    periodesDyn_.clear();
    maxPeriodes_ = 0;
    while (maxPeriodes_ < int(Periodes.size()) && Periodes[size_t(maxPeriodes_)].Deb > 0)
        ++maxPeriodes_;
}

void TCreationTableBalArcEcritures::SetPeriodesDyn(const TPeriodesDyn& Valeur) {
    // The upper limit is what the quint8 given to the memory table below can hold. The test comes
    // before any member changes, so a refused list leaves the engine as it was.
    if (Valeur.empty() || Valeur.size() > 255)
        throw EGestion(
            QStringLiteral("Le nombre de périodes de la balance doit être compris entre 1 et 255."));
    periodesDyn_ = Valeur;
    // The count of dynamic periods stops one short of the array's length.
    maxPeriodes_ = 0;
    // With three dated periods this count is 2. CalculerBalance does not rely on it: it walks the
    // whole array up to the first period whose start is 0.
    while (maxPeriodes_ < int(Valeur.size()) - 1 && Valeur[size_t(maxPeriodes_)].Deb > 0)
        ++maxPeriodes_;
    // A new memory table sized for these periods replaces the old one, so amounts already computed
    // are lost.
    table_ = TTableMemBalArc(quint8(Valeur.size()));
}

// Remembers that ranges were given, because the analytic adjustment must wait for them.
// SetNiveauAnalytique triggers the same adjustment, so the two setters can be called in either
// order.
void TCreationTableBalArcEcritures::SetFourchettes(const TFourchettes& Valeur) {
    Fourchettes = Valeur;
    fourchettesRenseignees_ = true;
    calerFourchettesAnalytiques();
}

void TCreationTableBalArcEcritures::SetNiveauAnalytique(const QString& Valeur) {
    niveauAnalytique_ = Valeur;
    calerFourchettesAnalytiques();
}

// Restricts the account ranges to the classes that the settings open to analytic accounting. It
// changes Fourchettes in place, so the ranges first given are not kept.
void TCreationTableBalArcEcritures::calerFourchettesAnalytiques() {
    if (!Analytique() || !fourchettesRenseignees_)
        return;
    TZuvTable* p = DataModuleBDDCompta().TablePARAMETRE();
    auto parametre = [p](const char* colonne) {
        TField* f = p && p->Active() ? p->FindField(QString::fromLatin1(colonne)) : nullptr;
        return f && f->AsBoolean();
    };
    // Only the first character of a bound moves; an empty bound stays empty.
    auto caler = [](QString& borne, QChar min, QChar max) {
        if (borne.isEmpty())
            return;
        if (borne.at(0) < min)
            borne[0] = min;
        if (borne.at(0) > max)
            borne[0] = max;
    };
    // Only the third range is used in analytic mode. When PAR_ANA12345 is set, its bounds are
    // brought within classes 1 to 8: "0100" becomes "1100" and "9999" becomes "8999", while the
    // other two ranges stay as given.
    TFourchette& f = Fourchettes[2];
    if (parametre("PAR_ANA12345")) {
        caler(f.Deb, u'1', u'8');
        caler(f.Fin, u'1', u'8');
        return;
    }
    // An emptied range holds no account: its upper bound is the empty string, which sorts before
    // any code.
    Fourchettes[0] = {};
    Fourchettes[1] = {};
    const bool ana6 = parametre("PAR_ANA6"), ana7 = parametre("PAR_ANA7");
    // Both flags give classes 6 to 7 and PAR_ANA6 alone gives 6 to 6; without PAR_ANA6 the result
    // is 7 to 7. The first character is replaced whatever it was, so with PAR_ANA6 alone "601000"
    // to "799999" becomes "601000" to "699999".
    const QChar deb = ana6 ? u'6' : u'7', fin = ana6 && !ana7 ? u'6' : u'7';
    if (!f.Deb.isEmpty())
        f.Deb[0] = deb;
    if (!f.Fin.isEmpty())
        f.Fin[0] = fin;
}

// Turns up to three masks separated by semicolons into conditions on ANA_N1 to ANA_N3. An empty
// mask sets no condition but keeps its place: "A; ;B" tests ANA_N1 against A and ANA_N3 against B.
// Masks after the third are ignored. The result is empty or starts with " AND ", so it must follow
// an existing condition; the prefix "H" gives the history columns.
QString ConditionNiveauAnalytique(const QString& Niveau, const QString& Prefixe) {
    QString sansBlancs = Niveau;
    sansBlancs.remove(u' ');
    const QStringList items = sansBlancs.split(u';');
    QString condition;
    for (int i = 0; i < std::min<qsizetype>(3, items.size()); ++i)
        if (!items[i].isEmpty())
            condition += QStringLiteral(" AND (%1ANA_N%2 %3)")
                             .arg(Prefixe)
                             .arg(i + 1)
                             .arg(ConditionSQLMasque(items[i]));
    return condition;
}

// Keys that start with 0 are detail and subtotal rows built by ajouterLigne, not accounts, so no
// range or list holds them back. Other keys are compared as text, character by character: the
// range "6" to "7" takes "601000" but not "701000", which sorts after "7". A list of accounts,
// when there is one, narrows the ranges further and does not add to them.
bool TCreationTableBalArcEcritures::CompteDansFourchettes(const QString& Compte) const {
    if (Compte.startsWith(u'0'))
        return true;
    const bool dedans = std::any_of(Fourchettes.begin(), Fourchettes.end(), [&](const TFourchette& f) {
        return QString::compare(f.Deb, Compte, Qt::CaseSensitive) <= 0 &&
               QString::compare(Compte, f.Fin, Qt::CaseSensitive) <= 0;
    });
    return dedans && (ListeComptes.isEmpty() || ListeComptes.contains(Compte));
}

// Without the wait window the calculation runs directly in the caller. Otherwise the window runs
// it through SurTraitement, which must be set before attente.Executer.
void TCreationTableBalArcEcritures::Executer() {
    if (GestionSansAttente) {
        CalculerBalance();
        return;
    }
    TAttente attente;
    attente.SetTexte(QStringLiteral("Calcul de la balance en fonction des périodes..."));
    attente.SurTraitement = [this](QObject*) { CalculerBalance(); };
    attente.Executer();
}

// Fills the memory table from nothing at each run, so running it again does not add to the
// previous amounts.
void TCreationTableBalArcEcritures::CalculerBalance() {
    // N leaves amounts in the currency they are stored in; E and F ask for a conversion, made in
    // ajouterMontants.
    if (MonnaieBal != u'N' && MonnaieBal != u'E' && MonnaieBal != u'F')
        throw EGestion(QStringLiteral("Monnaie \"%1\" non supportée !").arg(MonnaieBal));
    table_.ToutSupprimer();
    const int nb = periodesDyn_.empty() ? int(Periodes.size()) : int(periodesDyn_.size());
    // Each period's source, chosen in the periods' order (so are the questions about archives).
    std::vector<TChoixPeriode> choix;
    for (int p = 0; p < nb; ++p) {
        const TPeriode& per = periodesDyn_.empty() ? Periodes[size_t(p)] : periodesDyn_[size_t(p)];
        // The first period without a start date ends the list, even if a later one has dates.
        if (per.Deb == 0)
            break;
        const int classe = SituerPeriodeExercice(per);
        choix.push_back({classe, choisirSource(p, classe)});
    }
    // The periods summed from the current lines are read together, each line once; a period
    // alone keeps its own statement.
    std::vector<int> ensemble;
    // Collects the periods that can share one reading of the lines. With fewer than two there is
    // nothing to share, and calculerPeriode takes over.
    for (int p = 0; p < int(choix.size()); ++p)
        if (lueSurLesLignes(choix[size_t(p)]))
            ensemble.push_back(p);
    if (ensemble.size() < 2)
        ensemble.clear();
    // Each reading takes at most kPeriodesParLecture periods, because every period needs its own
    // bit in the mask built by remplirDepuisLesLignes. The last reading may hold fewer.
    for (size_t debut = 0; debut < ensemble.size(); debut += kPeriodesParLecture)
        remplirDepuisLesLignes(
            std::vector<int>(ensemble.begin() + qsizetype(debut),
                             ensemble.begin() +
                                 qsizetype(std::min(ensemble.size(), debut + kPeriodesParLecture))),
            choix);
    for (int p = 0; p < int(choix.size()); ++p) {
        // Periods read together are already in the table; reading them again here would double
        // their amounts. The balancing follows for both kinds, once all the rows of the period are
        // in.
        if (std::find(ensemble.begin(), ensemble.end(), p) == ensemble.end())
            calculerPeriode(p, choix[size_t(p)]);
        equilibrerBalance(p);
    }
    // Without a table name the balance stays in memory only.
    if (!NomTable.isEmpty())
        creerTable();
}

namespace {

// Dynamic periods win over the fixed ones as soon as there are some. The index is not checked, so
// it must come from a loop over the same array.
const TPeriode& periodeDe(const TPeriodes& fixes, const TPeriodesDyn& dyn, int p) {
    return dyn.empty() ? fixes[size_t(p)] : dyn[size_t(p)];
}

} // namespace

// Picks where the amounts of a period are read. Budget mode comes before analytic mode, and both
// before the general accounts; after that the class given by SituerPeriodeExercice decides. It may
// ask the user about an archive, so it should be called once for each run and period.
TCreationTableBalArcEcritures::TSource TCreationTableBalArcEcritures::choisirSource(int Periode,
                                                                                    int Classe) const {
    const TPeriode& per = periodeDe(Periodes, periodesDyn_, Periode);
    if (Budgetaire)
        return TSource::Budget;
    if (Analytique()) {
        if (Classe == 1)
            return accepterArchive(
                       per, QStringLiteral("ARCHIVAGE_ANALYTIQUE"),
                       QStringLiteral("Un archivage analytique a été trouvé pour la période du %1 au %2. "
                                      "Désirez-vous utiliser cet archivage ?"))
                       ? TSource::ArchiveAnalytique
                       : TSource::Analytique;
        // For classes 3 and 4 the archive is tried first; calculerPeriode falls back to the
        // analytic history when it returns no row.
        return Classe == 3 || Classe == 4 ? TSource::ArchiveAnalytique : TSource::Analytique;
    }
    switch (Classe) {
    case 1:
        return accepterArchive(
                   per, QStringLiteral("ARCHIVAGE"),
                   QStringLiteral("Un archivage a été trouvé pour la période du %1 au %2. Désirez-vous "
                                  "utiliser cet archivage ?"))
                   ? TSource::ArchiveCumul
                   : TSource::EntreesSansSimu;
    case 3:
    case 4:
        // The cumulated archive holds one position for each month, so it serves only a period that
        // stops at a month's end: one ending on 30 June reads it, one ending on 15 June sums the
        // history lines.
        return EstDernierJourMois(per.Fin) ? TSource::ArchiveCumul : TSource::Historique;
    case 5:
        return TSource::ArchiveMois;
    case 6:
        // The opening is simulated only when the option is on and no simulation entry exists.
        // Otherwise the lines are summed as they are, simulation entries included.
        return (!SimulANouveauNp1 || EcrituresSimulationPresentes()) ? TSource::EntreesAvecSimu
                                                                     : TSource::ANouveauSimule;
    default:
        return TSource::EntreesSansSimu;
    }
}

// Tells whether an archive replaces the sum of the lines. The tests go from settings to date to
// query, and the question comes last, so the user is asked only about an archive that exists and
// fits. Scripts are never asked: they always get the lines.
bool TCreationTableBalArcEcritures::accepterArchive(const TPeriode& per, const QString& Table,
                                                    const QString& Question) const {
    const TDataModuleBDDCompta& m = DataModuleBDDCompta();
    if (IgnorerBalanceArchiveeSurN || m.NePasUtiliserBalanceArchiveeN || ScriptMacro)
        return false;
    // The archive of a month's end serves only a period ending on that day.
    if (!EstDernierJourMois(per.Fin))
        return false;
    const QDate fin = JourEnDate(per.Fin);
    // The two archive tables differ in their column prefix. The lookup takes only the month and
    // year of the period's end: January to March 2024 looks for month 3 of 2024.
    const QString mois = Table == u"ARCHIVAGE" ? QStringLiteral("ARC_") : QStringLiteral("ARC_ANA_");
    const int nb = NbEnregRequete(
        kDCompta, QStringLiteral("SELECT CPT_CODE FROM %1 WHERE (%2MOIS = %3) AND (%2ANNEE = %4)")
                      .arg(Table, mois)
                      .arg(fin.month())
                      .arg(fin.year()));
    if (nb == 0)
        return false;
    // When DemanderArchivage is off, an archive that was found is used without a question. When it
    // is on, any answer other than No accepts it.
    return !m.DemanderArchivage ||
           _MessageDlg(Question.arg(JourEnDate(per.Deb).toString(QStringLiteral("dd/MM/yyyy")),
                                    fin.toString(QStringLiteral("dd/MM/yyyy"))),
                       mtConfirmation, mbYesNo) != mrNo;
}

// Gives a condition that starts with "AND " and ends with a blank. The callers append it straight
// to a WHERE clause, and clauseWhere in remplirDepuisLesLignes depends on that leading word, so
// the form must be kept. An empty Regroupement filters nothing.
QString TCreationTableBalArcEcritures::filtreRegroupement() const {
    if (Regroupement.isEmpty())
        return QString();
    // Three blanks: the accounts without grouping code.
    if (Regroupement == u"   ")
        return QStringLiteral(R"(AND ((CPT_REGROUP_EC = "") OR (CPT_REGROUP_EC IS NULL)) )");
    return QStringLiteral("AND (CPT_REGROUP_EC = %1) ").arg(LitteralTexteJet(Regroupement.trimmed()));
}

// The condition names JOURNAL, so it suits only queries that join that table. Archive and budget
// queries do not, and get the grouping filter alone.
QString TCreationTableBalArcEcritures::filtreJournaux() const {
    return ExclureJnxODS ? QStringLiteral(" AND (JOURNAL.JNL_NATURE <> 5) ") : QString();
}

namespace {

// Sums the current lines by account between two dates. The date of a line is made of the year and
// month of its entry and its own day. HAVING drops accounts whose two sums are zero unless CPT_ACT
// is "O"; an account without any line in the period does not appear at all, because of the inner
// joins.
QString requeteEntrees(const TPeriode& per, bool sansSimu, bool aNouveau, const QString& filtres) {
    QString sql = QStringLiteral("SELECT LIGNE_ECRITURE.CPT_CODE, CPT_CPT_COL, CPT_ASSIMILE, SUM(LE_DEB_PIV) "
                                 "AS DEBIT, SUM(LE_CRE_PIV) AS CREDIT, "
                                 "CPT_ACT FROM JOURNAL INNER JOIN (ECRITURE INNER JOIN (COMPTE INNER JOIN "
                                 "LIGNE_ECRITURE ON COMPTE.CPT_CODE = "
                                 "LIGNE_ECRITURE.CPT_CODE) ON ECRITURE.ECR_CODE = LIGNE_ECRITURE.ECR_CODE) "
                                 "ON JOURNAL.JNL_CODE = ECRITURE.JNL_CODE ");
    const QString date = QStringLiteral("DATESERIAL(ECR_ANNEE, ECR_MOIS, LE_JOUR)");
    // In a simulated opening the start date holds only for accounts outside the balance sheet:
    // 512000 sums every line up to the end of the period, 601000 only those from its first day.
    if (aNouveau)
        sql +=
            QStringLiteral("WHERE ((LEFT(LIGNE_ECRITURE.CPT_CODE, 1) IN %1) OR (%2 >= %3)) AND (%2 <= %4) ")
                .arg(QString::fromLatin1(kClassesBilan), date, LitteralDateSerial(JourEnDate(per.Deb)),
                     LitteralDateSerial(JourEnDate(per.Fin)));
    else
        sql +=
            QStringLiteral("WHERE (%1 >= %2) AND (%1 <= %3) ")
                .arg(date, LitteralDateSerial(JourEnDate(per.Deb)), LitteralDateSerial(JourEnDate(per.Fin)));
    // An entry without reference (a row written by SQL) is no simulation entry: NOT LIKE alone
    // is never true for a null reference.
    if (sansSimu)
        sql += QStringLiteral(R"(AND ((ECR_REF IS NULL) OR (ECR_REF NOT LIKE "SIMU_*")) )");
    return sql + filtres +
           QStringLiteral("GROUP BY LIGNE_ECRITURE.CPT_CODE, CPT_CPT_COL, CPT_ASSIMILE, CPT_ACT "
                          R"(HAVING (SUM(LE_DEB_PIV) <> 0) OR (SUM(LE_CRE_PIV) <> 0) OR (CPT_ACT = "O"))");
}

// Same columns and same rules as requeteEntrees, read from the history tables. It has no test for
// simulation entries.
QString requeteHistorique(const TPeriode& per, const QString& filtres) {
    const QString date = QStringLiteral("DATESERIAL(HE_ANNEE, HE_MOIS, HLE_JOUR)");
    return QStringLiteral(
               "SELECT HISTO_LIGNE_ECRITURE.CPT_CODE, CPT_CPT_COL, CPT_ASSIMILE, SUM(HLE_DEB_PIV) AS DEBIT, "
               "SUM(HLE_CRE_PIV) AS CREDIT, CPT_ACT FROM JOURNAL INNER JOIN (HISTO_ECRITURE INNER JOIN "
               "(COMPTE INNER JOIN "
               "HISTO_LIGNE_ECRITURE ON COMPTE.CPT_CODE = HISTO_LIGNE_ECRITURE.CPT_CODE) ON "
               "HISTO_ECRITURE.HE_CODE = "
               "HISTO_LIGNE_ECRITURE.HE_CODE) ON JOURNAL.JNL_CODE = HISTO_ECRITURE.JNL_CODE WHERE (%1 >= %2) "
               "AND (%1 <= %3) ")
               .arg(date, LitteralDateSerial(JourEnDate(per.Deb)), LitteralDateSerial(JourEnDate(per.Fin))) +
           filtres +
           QStringLiteral("GROUP BY HISTO_LIGNE_ECRITURE.CPT_CODE, CPT_CPT_COL, CPT_ASSIMILE, CPT_ACT "
                          R"(HAVING (SUM(HLE_DEB_PIV) <> 0) OR (SUM(HLE_CRE_PIV) <> 0) OR (CPT_ACT = "O"))");
}

// Reads the cumulated position at the month of the period's end; the start of the period plays no
// part. Accounts with CPT_COL set are left out, since ajouterLigne builds the collective totals
// itself from CPT_CPT_COL.
QString requeteArchiveCumul(const TPeriode& per, const QString& regroupement) {
    const QDate fin = JourEnDate(per.Fin);
    return QStringLiteral(
               "SELECT ARC_MOIS, ARC_ANNEE, ARCHIVAGE.CPT_CODE, CPT_CPT_COL, CPT_ASSIMILE, ARC_DEB_CUM AS "
               "DEBIT, "
               "ARC_CRE_CUM AS CREDIT FROM ARCHIVAGE INNER JOIN COMPTE ON (ARCHIVAGE.CPT_CODE = "
               "COMPTE.CPT_CODE) "
               "WHERE (CPT_COL = FALSE) AND (ARC_MOIS = %1) AND (ARC_ANNEE = %2) AND ((ARC_DEB_CUM <> 0) OR "
               "(ARC_CRE_CUM <> 0)) ")
               .arg(fin.month())
               .arg(fin.year()) +
           regroupement;
}

// Adds up the movements of whole months: a period from 15 January to 20 March takes all of
// January, February and March.
QString requeteArchiveMois(const TPeriode& per, const QString& regroupement) {
    const QString mois = QStringLiteral("DATESERIAL(ARC_ANNEE, ARC_MOIS, 1)");
    return QStringLiteral(
               "SELECT ARCHIVAGE.CPT_CODE, CPT_CPT_COL, CPT_ASSIMILE, SUM(ARC_DEB) AS DEBIT, SUM(ARC_CRE) AS "
               "CREDIT FROM ARCHIVAGE INNER JOIN COMPTE ON (ARCHIVAGE.CPT_CODE = COMPTE.CPT_CODE) WHERE "
               "(CPT_COL "
               "= FALSE) AND (%1 >= %2) AND (%1 <= %3) ")
               .arg(mois, moisSerial(per.Deb), moisSerial(per.Fin)) +
           regroupement +
           QStringLiteral("GROUP BY ARCHIVAGE.CPT_CODE, CPT_CPT_COL, CPT_ASSIMILE "
                          "HAVING (SUM(ARC_DEB) <> 0) OR (SUM(ARC_CRE) <> 0)");
}

QString requeteAnalytique(const TPeriode& per, const QString& niveau, const QString& filtres) {
    // The start of the period alone chooses the tables: a period that begins before the current
    // exercise is read entirely from the history.
    const bool histo = per.Deb < DateDebutExerciceCourant();
    const QString t = histo ? QStringLiteral("HISTO_") : QString(),
                  c = histo ? QStringLiteral("H") : QString();
    const QDate d = JourEnDate(per.Deb), f = JourEnDate(per.Fin);
    // One text serves both sets of tables: %1 is the table prefix and %2 the column prefix. The §
    // marks the entry columns, whose history names do not simply take an H in front; the
    // replacements below settle them.
    QString sql = QStringLiteral("SELECT %1LIGNE_ECRITURE.CPT_CODE, CPT_CPT_COL, CPT_ASSIMILE, "
                                 "SUM(%2ANA_DEB_PIV) AS DEBIT, SUM(%2ANA_CRE_PIV) AS "
                                 "CREDIT FROM JOURNAL INNER JOIN ((%1ECRITURE INNER JOIN (COMPTE INNER JOIN "
                                 "%1LIGNE_ECRITURE ON COMPTE.CPT_CODE = "
                                 "%1LIGNE_ECRITURE.CPT_CODE) ON %1ECRITURE.%2§ECR_CODE = "
                                 "%1LIGNE_ECRITURE.%2§ECR_CODE) INNER JOIN %1ANALYTIQUE ON "
                                 "%1LIGNE_ECRITURE.%2LE_CODE = %1ANALYTIQUE.%2LE_CODE) ON JOURNAL.JNL_CODE = "
                                 "%1ECRITURE.JNL_CODE WHERE "
                                 "(DATESERIAL(%2§ECR_ANNEE, %2§ECR_MOIS, %2LE_JOUR) >= DATESERIAL(%3, %4, "
                                 "%5)) AND (DATESERIAL(%2§ECR_ANNEE, "
                                 "%2§ECR_MOIS, %2LE_JOUR) <= DATESERIAL(%6, %7, %8))%9 ")
                      .arg(t, c)
                      .arg(d.year())
                      .arg(d.month())
                      .arg(d.day())
                      .arg(f.year())
                      .arg(f.month())
                      .arg(f.day())
                      .arg(ConditionNiveauAnalytique(niveau, c));
    // The prefix H gives "H§ECR_CODE", which becomes HE_CODE; without it "§ECR_CODE" becomes
    // ECR_CODE. The other columns need only the prefix, as LE_CODE and HLE_CODE do. The filters
    // are appended afterwards, so the replacement cannot touch them.
    if (histo)
        sql.replace(QStringLiteral("H§ECR_"), QStringLiteral("HE_"));
    else
        sql.replace(QStringLiteral("§ECR_"), QStringLiteral("ECR_"));
    return sql + filtres +
           QStringLiteral("GROUP BY %1LIGNE_ECRITURE.CPT_CODE, CPT_CPT_COL, CPT_ASSIMILE").arg(t);
}

// Reads the analytic archive of the month in which the period ends, and no other month. The rows
// are not grouped, so an account may come back several times; ajouterMontants adds the rows up.
QString requeteArchiveAnalytique(const TPeriode& per, const QString& niveau, const QString& regroupement) {
    const QDate fin = JourEnDate(per.Fin);
    return QStringLiteral(
               "SELECT ARC_ANA_MOIS, ARC_ANA_ANNEE, ARCHIVAGE_ANALYTIQUE.CPT_CODE, CPT_CPT_COL, "
               "CPT_ASSIMILE, "
               "ARC_ANA_DEB AS DEBIT, ARC_ANA_CRE AS CREDIT FROM ARCHIVAGE_ANALYTIQUE INNER JOIN COMPTE ON "
               "(ARCHIVAGE_ANALYTIQUE.CPT_CODE = COMPTE.CPT_CODE) WHERE (CPT_COL = FALSE) AND (ARC_ANA_MOIS "
               "= %1) "
               "AND (ARC_ANA_ANNEE = %2) AND ((ARC_ANA_DEB <> 0) OR (ARC_ANA_CRE <> 0)) %3 ")
               .arg(fin.month())
               .arg(fin.year())
               .arg(ConditionNiveauAnalytique(niveau, QString())) +
           regroupement;
}

// The analytic history joins each history line to its analytic lines and sums the amounts of the
// latter. The level columns take the prefix H, so level 1 is tested on HANA_N1.
QString requeteHistoriqueAnalytique(const TPeriode& per, const QString& niveau, const QString& filtres) {
    const QString date = QStringLiteral("DATESERIAL(HE_ANNEE, HE_MOIS, HLE_JOUR)");
    return QStringLiteral(
               "SELECT HISTO_LIGNE_ECRITURE.CPT_CODE, CPT_CPT_COL, CPT_ASSIMILE, SUM(HANA_DEB_PIV) AS DEBIT, "
               "SUM(HANA_CRE_PIV) AS CREDIT, CPT_ACT FROM (JOURNAL INNER JOIN (HISTO_ECRITURE INNER JOIN "
               "(COMPTE INNER JOIN "
               "HISTO_LIGNE_ECRITURE ON COMPTE.CPT_CODE = HISTO_LIGNE_ECRITURE.CPT_CODE) ON "
               "HISTO_ECRITURE.HE_CODE = "
               "HISTO_LIGNE_ECRITURE.HE_CODE) ON JOURNAL.JNL_CODE = HISTO_ECRITURE.JNL_CODE) INNER JOIN "
               "HISTO_ANALYTIQUE ON "
               "HISTO_LIGNE_ECRITURE.HLE_CODE = HISTO_ANALYTIQUE.HLE_CODE WHERE (%1 >= %2) AND (%1 <= %3) "
               "%4 ")
               .arg(date, LitteralDateSerial(JourEnDate(per.Deb)), LitteralDateSerial(JourEnDate(per.Fin)),
                    ConditionNiveauAnalytique(niveau, QStringLiteral("H"))) +
           filtres +
           QStringLiteral(
               "GROUP BY HISTO_LIGNE_ECRITURE.CPT_CODE, CPT_CPT_COL, CPT_ASSIMILE, CPT_ACT "
               R"(HAVING (SUM(HANA_DEB_PIV) <> 0) OR (SUM(HANA_CRE_PIV) <> 0) OR (CPT_ACT = "O"))");
}

// A budget row has a single amount, returned as the debit with a credit of 0; ajouterMontants
// swaps the two for accounts of class 7. BU_CPT is renamed CPT_CODE so that remplirTableMemoire
// can read it like the other sources. Months are taken whole.
QString requeteBudget(const TPeriode& per, const QString& regroupement) {
    const QString mois = QStringLiteral("DATESERIAL(BU_ANNEE, BU_MOIS, 1)");
    return QStringLiteral("SELECT BUDGET.BU_CPT AS CPT_CODE, CPT_CPT_COL, CPT_ASSIMILE, SUM(BU_MT) AS DEBIT, "
                          "0 AS CREDIT FROM "
                          "BUDGET INNER JOIN COMPTE ON (BUDGET.BU_CPT = COMPTE.CPT_CODE) WHERE (CPT_COL = "
                          "FALSE) AND (%1 >= "
                          "%2) AND (%1 <= %3) ")
               .arg(mois, moisSerial(per.Deb), moisSerial(per.Fin)) +
           regroupement +
           QStringLiteral("GROUP BY BUDGET.BU_CPT, CPT_CPT_COL, CPT_ASSIMILE HAVING (SUM(BU_MT) <> 0)");
}

// The stored balance has no dates and takes no filter, hence the conditions in
// balanceStockeeUtilisable.
QString requeteBalanceStockee() {
    return QStringLiteral(
        "SELECT BAL_DEB_N AS DEBIT, BAL_CRE_N AS CREDIT, COMPTE.CPT_CODE, CPT_CPT_COL,  CPT_ASSIMILE FROM "
        "BALANCE INNER JOIN COMPTE ON BALANCE.CPT_CODE = COMPTE.CPT_CODE WHERE (BAL_DEB_N <> 0) or "
        "(BAL_CRE_N <> 0)");
}

// The opening of the next exercise from the stored totals: a balance-sheet account adds the
// current exercise to the next, any other account keeps the next alone. With debits of 100 in N
// and 30 in N+1, 512000 gives 130 and 601000 gives 30. The expressions are repeated in WHERE
// because SQL does not see the aliases of the SELECT list there.
QString requeteANouveauStocke() {
    const QString bilan = QString::fromLatin1(kClassesBilan);
    const QString deb =
        QStringLiteral("IIf(LEFT(BALANCE.CPT_CODE, 1) IN %1,BAL_DEB_NP1 + BAL_DEB_N, BAL_DEB_NP1)")
            .arg(bilan);
    const QString cre =
        QStringLiteral("IIf(LEFT(BALANCE.CPT_CODE, 1) IN %1,BAL_CRE_NP1 + BAL_CRE_N, BAL_CRE_NP1)")
            .arg(bilan);
    return QStringLiteral("SELECT %1 AS DEBIT, %2 AS CREDIT, COMPTE.CPT_CODE, CPT_CPT_COL, CPT_ASSIMILE FROM "
                          "BALANCE INNER "
                          "JOIN COMPTE ON BALANCE.CPT_CODE = COMPTE.CPT_CODE WHERE (%1 <> 0) OR (%2 <> 0) ")
        .arg(deb, cre);
}

} // namespace

// The stored balance answers only for class 0 and without filters, since its query can apply
// neither the grouping code nor the exclusion of journals. ForcerCalculBalance bypasses it.
bool TCreationTableBalArcEcritures::balanceStockeeUtilisable(int Classe) const {
    return Classe == 0 && !ForcerCalculBalance && Regroupement.isEmpty() && !ExclureJnxODS;
}

// Says which periods can share a reading, and must agree with the cases of calculerPeriode. The
// simulated opening stays out: its balance-sheet accounts have no start date, which the date tests
// of the shared reading do not provide for.
bool TCreationTableBalArcEcritures::lueSurLesLignes(const TChoixPeriode& Choix) const {
    return Choix.source == TSource::EntreesAvecSimu ||
           (Choix.source == TSource::EntreesSansSimu && !balanceStockeeUtilisable(Choix.classe));
}

// Reads one period on its own from the source chosen for it. Sources that join JOURNAL get both
// filters; the archives and the budget get the grouping filter only.
void TCreationTableBalArcEcritures::calculerPeriode(int Periode, const TChoixPeriode& Choix) {
    const TPeriode& per = periodeDe(Periodes, periodesDyn_, Periode);
    const int classe = Choix.classe;
    const QString regroupement = filtreRegroupement();
    const QString filtres = regroupement + filtreJournaux();
    const bool sansFiltre = Regroupement.isEmpty() && !ExclureJnxODS;
    switch (Choix.source) {
    case TSource::EntreesSansSimu:
        if (balanceStockeeUtilisable(classe))
            remplirTableMemoire(requeteBalanceStockee(), Periode);
        else
            remplirTableMemoire(requeteEntrees(per, true, false, filtres), Periode);
        break;
    case TSource::EntreesAvecSimu:
        remplirTableMemoire(requeteEntrees(per, false, false, filtres), Periode);
        break;
    case TSource::Historique:
        remplirTableMemoire(requeteHistorique(per, filtres), Periode);
        break;
    case TSource::ArchiveCumul:
        // An earlier exercise cut inside a month falls back to the history when its archive is
        // empty; an exact earlier exercise keeps an empty archive empty.
        if (!remplirTableMemoire(requeteArchiveCumul(per, regroupement), Periode) && classe == 3)
            remplirTableMemoire(requeteHistorique(per, filtres), Periode);
        break;
    case TSource::ArchiveMois:
        // Falling back to the history cannot count anything twice: false means that the archive
        // returned no row, so nothing was added.
        if (!remplirTableMemoire(requeteArchiveMois(per, regroupement), Periode))
            remplirTableMemoire(requeteHistorique(per, filtres), Periode);
        break;
    case TSource::Budget:
        remplirTableMemoire(requeteBudget(per, regroupement), Periode);
        break;
    case TSource::Analytique:
        remplirTableMemoire(requeteAnalytique(per, niveauAnalytique_, filtres), Periode);
        break;
    case TSource::ArchiveAnalytique:
        // Class 1 comes here only after accepterArchive found an archive and it was accepted, so
        // the result stands even if the level or grouping filter leaves it empty.
        if (!remplirTableMemoire(requeteArchiveAnalytique(per, niveauAnalytique_, regroupement), Periode) &&
            classe != 1)
            remplirTableMemoire(requeteHistoriqueAnalytique(per, niveauAnalytique_, filtres), Periode);
        break;
    case TSource::ANouveauSimule: {
        // The stored totals cover the next exercise in full. For a current exercise from 1 January
        // to 31 December 2024, only the period from 1 January to 31 December 2025 can use them;
        // any other one sums the lines.
        const bool exercice = per.Deb == AjouterAnnees(1, DateDebutExerciceCourant()) &&
                              per.Fin == AjouterAnnees(1, DateFinExerciceCourant());
        if (exercice && !ForcerCalculBalance && sansFiltre)
            remplirTableMemoire(requeteANouveauStocke(), Periode);
        else
            remplirTableMemoire(requeteEntrees(per, false, true, filtres), Periode);
        // The sum above carries forward the balance-sheet accounts but not the income and expenses
        // of the current exercise; their result is added as one line so that the opening can
        // balance.
        if (CreerCptBenefice)
            ajouterResultat(Periode);
        break;
    }
    }
}

// The lines of several periods in one statement: the lines are grouped by account and by the set
// of periods whose dates hold them (one bit a period), and by whether their entry is a simulation
// entry; each period then takes the groups of its bit (without the simulation entries when it
// leaves them out), summed, and keeps an account as its own statement's HAVING would.
// The lines are grouped on their own (with their entry and journal) and the few groups then meet
// their account: each line is read once in the table's order, instead of through the account
// index one line at a time. The line's account is grouped as an expression (LEFT of the whole
// code) so that the account index offers no order to walk; groups of one account written in
// different cases meet the same account row and are added up below under the account's own code.
void TCreationTableBalArcEcritures::remplirDepuisLesLignes(const std::vector<int>& Periodes_,
                                                           const std::vector<TChoixPeriode>& Choix) {
    // The period numbers given index Choix, whereas k below is the rank within this reading and
    // the number of the bit.
    auto sansSimulation = [&Choix](int p) { return Choix[size_t(p)].source == TSource::EntreesSansSimu; };
    const QString date = QStringLiteral("DATESERIAL(ECR_ANNEE, ECR_MOIS, LE_JOUR)");
    QStringList bits;
    bool simulationFiltree = false;
    for (size_t k = 0; k < Periodes_.size(); ++k) {
        const TPeriode& per = periodeDe(Periodes, periodesDyn_, Periodes_[k]);
        // Each bit is added at most once, so the sum works as a set. With January to March on bit
        // 0 and January to June on bit 1, a line of 10 February gives 3, one of 10 May gives 2 and
        // one of 10 July gives 0.
        bits << QStringLiteral("IIF((%1 >= %2) AND (%1 <= %3), %4, 0)")
                    .arg(date, LitteralDateSerial(JourEnDate(per.Deb)),
                         LitteralDateSerial(JourEnDate(per.Fin)))
                    .arg(qint64(1) << k);
        // The simulation entries are told apart only if at least one period leaves them out.
        // Otherwise the constant 0 is used and the lines are not split into more groups.
        simulationFiltree = simulationFiltree || sansSimulation(Periodes_[k]);
    }
    const QString periodes = bits.join(QStringLiteral(" + "));
    // An entry without reference (a row written by SQL) is no simulation entry.
    const QString simulation =
        simulationFiltree ? QStringLiteral(R"(IIF((ECR_REF IS NULL) OR (ECR_REF NOT LIKE "SIMU_*"), 0, 1))")
                          : QStringLiteral("0");
    // The journal filter applies to the lines, the grouping filter to their accounts.
    auto clauseWhere = [](const QString& filtre) {
        // The filters are written to follow a condition, but here they open the clause: " AND
        // (JOURNAL.JNL_NATURE <> 5) " becomes "WHERE (JOURNAL.JNL_NATURE <> 5) ". An empty filter
        // gives no clause.
        const QString f = filtre.trimmed();
        return f.startsWith(QStringLiteral("AND ")) ? QStringLiteral("WHERE ") + f.mid(4) + u' ' : QString();
    };
    const QString compte = QStringLiteral("LEFT(LIGNE_ECRITURE.CPT_CODE, 255)");
    const QString sql =
        QStringLiteral(
            "SELECT COMPTE.CPT_CODE, CPT_CPT_COL, CPT_ASSIMILE, IIF(CPT_ACT = \"O\", 1, 0) AS ACTIF, "
            "L.PERIODES, "
            "L.SIMULATION, L.DEBIT, L.CREDIT FROM COMPTE INNER JOIN (SELECT %1 AS CPT, %2 AS PERIODES, %3 AS "
            "SIMULATION, SUM(LE_DEB_PIV) AS DEBIT, SUM(LE_CRE_PIV) AS CREDIT FROM JOURNAL INNER JOIN "
            "(ECRITURE "
            "INNER JOIN LIGNE_ECRITURE ON ECRITURE.ECR_CODE = LIGNE_ECRITURE.ECR_CODE) ON JOURNAL.JNL_CODE = "
            "ECRITURE.JNL_CODE %4GROUP BY %1, %2, %3) AS L ON COMPTE.CPT_CODE = L.CPT %5")
            .arg(compte, periodes, simulation, clauseWhere(filtreJournaux()),
                 clauseWhere(filtreRegroupement()));

    // Per account: its columns, whether it is active, and per period whether it has lines there
    // and their sums.
    struct TCompteLu {
        QString compte, collectif, assimile;
        bool actif = false;
        std::vector<bool> present;
        std::vector<Monnaie> debit, credit;
    };
    std::vector<TCompteLu> comptes;
    QHash<QString, int> index;
    auto q = CreerObjetRequete(kDCompta, sql);
    TField* fCompte = champ(*q, QStringLiteral("CPT_CODE"));
    TField* fCollectif = q->FieldByName(QStringLiteral("CPT_CPT_COL"));
    TField* fAssimile = q->FieldByName(QStringLiteral("CPT_ASSIMILE"));
    TField* fActif = q->FieldByName(QStringLiteral("ACTIF"));
    TField* fPeriodes = q->FieldByName(QStringLiteral("PERIODES"));
    TField* fSimulation = q->FieldByName(QStringLiteral("SIMULATION"));
    TField* fDebit = q->FieldByName(QStringLiteral("DEBIT"));
    TField* fCredit = q->FieldByName(QStringLiteral("CREDIT"));
    for (q->First(); !q->Eof(); q->Next()) {
        // A mask of 0 gathers the lines outside all the periods read here. No WHERE on the dates
        // removes them, so they are dropped at this point.
        const qint64 masque = fPeriodes->AsLargeInt();
        if (masque == 0)
            continue;
        const QString compte = fCompte->AsString(), collectif = fCollectif->AsString(),
                      assimile = fAssimile->AsString();
        // The key has the columns by which requeteEntrees groups. The separator keeps neighbouring
        // columns apart: "40" with "1" must not look like "4" with "01".
        const QString cle = compte + u'\x1f' + collectif + u'\x1f' + assimile + u'\x1f' + fActif->AsString();
        auto it = index.constFind(cle);
        if (it == index.cend()) {
            // The index keeps positions and not addresses, because the vector moves its elements
            // as it grows.
            it = index.insert(cle, int(comptes.size()));
            TCompteLu c{compte, collectif, assimile, fActif->AsInteger() != 0, {}, {}, {}};
            c.present.assign(Periodes_.size(), false);
            c.debit.assign(Periodes_.size(), Monnaie());
            c.credit.assign(Periodes_.size(), Monnaie());
            comptes.push_back(std::move(c));
        }
        TCompteLu& c = comptes[size_t(it.value())];
        const bool simulationLue = fSimulation->AsInteger() != 0;
        // One group serves several periods. With mask 3 and a simulation entry, a period read with
        // simulation entries takes the amounts, while one that leaves them out skips the group.
        for (size_t k = 0; k < Periodes_.size(); ++k) {
            if (!((masque >> k) & 1) || (simulationLue && sansSimulation(Periodes_[k])))
                continue;
            // Presence is kept apart from the sums, because an active account whose lines add up
            // to zero must still appear, whereas one without lines in the period must not.
            c.present[k] = true;
            c.debit[k] += fDebit->AsCurrency();
            c.credit[k] += fCredit->AsCurrency();
        }
    }
    // This repeats the HAVING of requeteEntrees for each period: debits and credits of 100 each
    // keep the account, and two sums of zero keep it only if it is active.
    for (size_t k = 0; k < Periodes_.size(); ++k)
        for (const TCompteLu& c : comptes)
            if (c.present[k] && (c.debit[k] != Monnaie() || c.credit[k] != Monnaie() || c.actif))
                ajouterLigne(c.compte.trimmed(), c.collectif.trimmed(), c.assimile.trimmed(), c.debit[k],
                             c.credit[k], Periodes_[k]);
}

// Runs a query that must supply DEBIT, CREDIT, CPT_CODE, CPT_CPT_COL and CPT_ASSIMILE, and passes
// each row on. The result tells whether the query returned a row, even if the ranges later reject
// it, so calculerPeriode falls back only when the source itself is empty.
bool TCreationTableBalArcEcritures::remplirTableMemoire(const QString& Sql, int Periode) {
    auto q = CreerObjetRequete(kDCompta, Sql);
    TField* fDebit = q->FieldByName(QStringLiteral("DEBIT"));
    TField* fCredit = q->FieldByName(QStringLiteral("CREDIT"));
    // CPT_CODE exists in several of the joined tables, so its column may come back under another
    // name; champ allows for that.
    TField* fCompte = champ(*q, QStringLiteral("CPT_CODE"));
    TField* fCollectif = q->FieldByName(QStringLiteral("CPT_CPT_COL"));
    TField* fAssimile = q->FieldByName(QStringLiteral("CPT_ASSIMILE"));
    bool lignes = false;
    for (q->First(); !q->Eof(); q->Next()) {
        lignes = true;
        ajouterLigne(fCompte->AsString().trimmed(), fCollectif->AsString().trimmed(),
                     fAssimile->AsString().trimmed(), fDebit->AsCurrency(), fCredit->AsCurrency(), Periode);
    }
    return lignes;
}

// Decides under which keys an amount counts. The options are independent, so one row can feed
// several keys: a debit of 100 on C0001 with collective 411000 gives 100 on C0001 with DetailCF,
// 100 on 411000 with CollectifsCF, and 100 on 0C0001 if DetailCollectifsCF is also set.
void TCreationTableBalArcEcritures::ajouterLigne(const QString& compte, const QString& collectif,
                                                 const QString& assimile, Monnaie debit, Monnaie credit,
                                                 int Periode) {
    if (!estTiers(compte)) {
        // A general account with a collective is replaced by it. Its own amounts then show only as
        // a detail row under "0" and its code, and only if DetailCollectifsG asks for it.
        if (CollectifsG && !collectif.isEmpty()) {
            ajouterMontants(collectif, QString(), debit, credit, Periode);
            if (DetailCollectifsG)
                ajouterMontants(u'0' + compte, QString(), debit, credit, Periode);
        } else {
            ajouterMontants(compte, assimile, debit, credit, Periode);
        }
        return;
    }
    if (DetailCF)
        ajouterMontants(compte, assimile, debit, credit, Periode);
    // Customers without a collective are totalled under 41 and suppliers under 40.
    const QString racine = compte.startsWith(u'C') ? QStringLiteral("41") : QStringLiteral("40");
    if (CollectifsCF) {
        if (!collectif.isEmpty()) {
            ajouterMontants(collectif, QString(), debit, credit, Periode);
            if (DetailCollectifsCF)
                ajouterMontants(u'0' + compte, QString(), debit, credit, Periode);
        } else {
            ajouterMontants(racine, QString(), debit, credit, Periode);
        }
    }
    // Splits third parties by the sign of each row's balance, without offsetting one row against
    // another: customers at +70 and -20 give 70 on the debit key and 20 on the credit key. The
    // collective adds what follows its third character: 411000 with a debit balance gives "041D
    // 000", and no collective gives "041D".
    const Monnaie solde = debit - credit;
    if (Cumul4041DC && solde != Monnaie()) {
        const QString suffixe = collectif.isEmpty() ? QString() : u' ' + collectif.mid(3);
        if (solde > Monnaie())
            ajouterMontants(u'0' + racine + u'D' + suffixe, QString(), solde, Monnaie(), Periode);
        else
            ajouterMontants(u'0' + racine + u'C' + suffixe, QString(), Monnaie(), -solde, Periode);
    }
}

// The currency of a period is the one in force on its first day; nothing is converted when it is
// already the one asked for, or when N was chosen.
bool TCreationTableBalArcEcritures::monnaieAConvertir(int Periode) const {
    return MonnaieBal != u'N' && MonnaieBal != MonnaieDate(periodeDe(Periodes, periodesDyn_, Periode).Deb);
}

// The single way in for amounts read from a source. The order counts: the range is tested on the
// account itself, before any prefix is added to the key, and amounts are rounded before they are
// converted.
void TCreationTableBalArcEcritures::ajouterMontants(const QString& Cle, const QString& Assimile,
                                                    Monnaie Debit, Monnaie Credit, int Periode) {
    if (!CompteDansFourchettes(Cle))
        return;
    Debit = ArrondiMonnaie(Debit);
    Credit = ArrondiMonnaie(Credit);
    if (monnaieAConvertir(Periode)) {
        // The converted balance is the conversion of the balance (each conversion rounded to the
        // currency's decimals, ties to even).
        const Monnaie debit = ConvertirEuroFranc(MonnaieBal, Debit);
        // The credit is deduced so that the converted balance is exact. If 20.00 converts to 3.05
        // and 10.00 to 1.52, a debit of 20.00 and a credit of 10.00 give 3.05 and 3.05 - 1.52 =
        // 1.53; converting the credit directly would leave a balance of 1.53 instead of 1.52.
        Credit = debit - ConvertirEuroFranc(MonnaieBal, Debit - Credit);
        Debit = debit;
    }
    // A budget of income is a credit.
    if (Budgetaire && Cle.startsWith(u'7'))
        std::swap(Debit, Credit);
    // With UtiliserRadicalAssimile the rows sort by their assimilated code first: "41X" and C01
    // give "41X#C01". Collective and detail rows come with an empty code and keep their own key.
    const QString cle = (UtiliserRadicalAssimile && !Assimile.isEmpty()) ? Assimile + u'#' + Cle : Cle;
    // The row is found or created and the amounts are added to it, so several source rows for one
    // key build up a total.
    int i = table_.IndexDe(cle);
    if (i < 0)
        i = table_.Ajouter(cle);
    table_.Ecrire(i, Periode, cdcDebit, table_.Lire(i, Periode, cdcDebit) + Debit);
    table_.Ecrire(i, Periode, cdcCredit, table_.Lire(i, Periode, cdcCredit) + Credit);
}

// Posts the result of the current exercise in a simulated opening. A negative result is a profit,
// credited to 120; a positive one is a loss, debited to 129. With accounts of six characters, -500
// gives a credit of 500 on 120000. The line goes through ajouterMontants, so the ranges and the
// conversion apply to it too.
void TCreationTableBalArcEcritures::ajouterResultat(int Periode) {
    if (!SimulANouveauNp1 || EcrituresSimulationPresentes())
        return;
    const Monnaie r = ResultatExercice(false);
    if (r == Monnaie())
        return;
    const int longueur = ObtenirLongueurCompte();
    auto compte = [&](const char* racine) {
        const QString c = QString::fromLatin1(racine);
        // Zeros are added on the right up to the length of the accounts; a code already longer is
        // not cut.
        return longueur > 2 ? c.leftJustified(longueur, u'0') : c;
    };
    if (r < Monnaie())
        ajouterMontants(compte("120"), QString(), Monnaie(), -r, Periode);
    else
        ajouterMontants(compte("129"), QString(), r, Monnaie(), Periode);
}

// Closes the gap that roundings leave in a converted period. It does nothing for a balance that
// was not converted, nor under a grouping filter, where the accounts selected need not balance.
void TCreationTableBalArcEcritures::equilibrerBalance(int Periode) {
    if (!Equilibrer || !Regroupement.isEmpty() || !monnaieAConvertir(Periode))
        return;
    Monnaie total;
    // Keys that start with 0 are left out of the sum, because ajouterLigne uses them for details
    // and subtotals of amounts that it files elsewhere as well.
    for (int i = 0; i < table_.Count(); ++i)
        if (!table_.Cle(i).startsWith(u'0'))
            total += table_.LireSolde(i, Periode);
    Tracer(QStringLiteral("TCreationTableBalArc.RemplirTableMemoire.EquilibrerBalance"),
           QString::number(total.versDouble(), 'f', 2));
    // The gap is already in the target currency: it is added without a second conversion.
    const QString compte = total > Monnaie() ? CptEcartCre : CptEcartDeb;
    if (total == Monnaie() || !CompteDansFourchettes(compte))
        return;
    int i = table_.IndexDe(compte);
    if (i < 0)
        i = table_.Ajouter(compte);
    // A surplus of debits of 0.03 adds a credit of 0.03 to CptEcartCre. A total of -0.02 adds a
    // debit of 0.02 to CptEcartDeb: subtracting the negative total increases the debit.
    if (total > Monnaie())
        table_.Ecrire(i, Periode, cdcCredit, table_.Lire(i, Periode, cdcCredit) + total);
    else
        table_.Ecrire(i, Periode, cdcDebit, table_.Lire(i, Periode, cdcDebit) - total);
}

// Hands the engine over under its base type; the caller owns it.
std::unique_ptr<TCreationTableBalArc> CreerMoteurBalanceEcritures() {
    return std::make_unique<TCreationTableBalArcEcritures>();
}

// Copies the memory table into a table of the temporary base, which is dropped and created anew,
// one row for each key.
void TCreationTableBalArcEcritures::creerTable() {
    // There are columns for at least five periods, whatever the number in use: three dynamic
    // periods still give columns 0 to 4, and the last two are never filled.
    const int nbGroupes = std::max(5, int(periodesDyn_.size()));
    QString colonnes;
    for (int p = 0; p < nbGroupes; ++p)
        colonnes += QStringLiteral(", DEB_PER%1 DOUBLE, CRE_PER%1 DOUBLE, SOLDE_PER%1 DOUBLE").arg(p);
    TDataModuleBDDCommun& commun = DataModuleBDDCommun();
    commun.RafraichirDBTemp();
    // Only a plain temporary name is ever dropped or created.
    DetruireTableTemp(kTemp, NomTable);
    ExecuterSQL(
        kTemp,
        QStringLiteral("CREATE TABLE %1 (CYC_CODE TEXT (1), CPT_CATEG TEXT (1), CPT_CODE TEXT (27), CPT_LIB "
                       "TEXT(80), CPT_REGROUP_EC TEXT (20)%2)")
            .arg(NomTable, colonnes));
    // The key must be unique, which it is because the memory table has one row for each CPT_CODE
    // written. The option only puts the grouping code first in the order.
    ExecuterSQL(kTemp,
                PrimaryKeyAvecRegroupEC
                    ? QStringLiteral(
                          "CREATE INDEX PrimaryKey ON %1 (CPT_REGROUP_EC, CPT_CATEG, CPT_CODE) WITH PRIMARY")
                          .arg(NomTable)
                    : QStringLiteral("CREATE INDEX PrimaryKey ON %1 (CPT_CATEG, CPT_CODE) WITH PRIMARY")
                          .arg(NomTable));
    ExecuterSQL(kTemp, QStringLiteral(
                           "CREATE INDEX REGROUP_EC_CATEG_CODE ON %1 (CPT_REGROUP_EC, CPT_CATEG, CPT_CODE)")
                           .arg(NomTable));
    ExecuterSQL(
        kTemp,
        QStringLiteral("CREATE INDEX CYC_CATEG_CODE ON %1 (CYC_CODE, CPT_CATEG, CPT_CODE)").arg(NomTable));
    commun.RafraichirDBTemp();

    TDataModuleBDDCompta& compta = DataModuleBDDCompta();
    TFormIntErreurs erreurs;
    erreurs.setWindowTitle(QStringLiteral("Erreur lors de la création de la balance"));
    const int nbPeriodes = periodesDyn_.empty() ? int(Periodes.size()) : int(periodesDyn_.size());
    // QString::number writes a decimal point whatever the language of the system, as SQL needs; a
    // comma would split the value in two.
    auto nombre = [](Monnaie m) { return QString::number(m.versDouble(), 'f', 4); };
    for (int i = 0; i < table_.Count(); ++i) {
        const QString cle = table_.Cle(i);
        // Errors are caught row by row, so an account that fails is reported and the others are
        // still written.
        try {
            QString cycle, libelle, regroupement;
            if (!cle.startsWith(u'0')) {
                cycle = compta.TrouverCycle(cle);
                // The account is looked up for its label and grouping code. A code missing from
                // COMPTE still gets a row, with an empty label unless it starts with 120 or 129,
                // the accounts that ajouterResultat can create.
                auto q = CreerObjetRequete(
                    kDCompta,
                    QStringLiteral("SELECT * FROM COMPTE WHERE CPT_CODE = %1").arg(LitteralTexteJet(cle)));
                if (!q->IsEmpty()) {
                    regroupement = q->FieldByName(QStringLiteral("CPT_REGROUP_EC"))->AsString();
                    libelle = q->FieldByName(QStringLiteral("CPT_LIB"))->AsString();
                    // The translated label replaces the main one only if its column exists and is
                    // not empty.
                    TField* traduit =
                        Langue > 0 ? q->FindField(QStringLiteral("CPT_LIB%1").arg(Langue)) : nullptr;
                    if (traduit && !traduit->AsString().isEmpty())
                        libelle = traduit->AsString();
                } else if (cle.startsWith(QStringLiteral("120"))) {
                    libelle =
                        TraduireLibelle(Contexte, QStringLiteral("Bénéfice sur l'exercice"), quint8(Langue));
                } else if (cle.startsWith(QStringLiteral("129"))) {
                    libelle =
                        TraduireLibelle(Contexte, QStringLiteral("Perte sur l'exercice"), quint8(Langue));
                }
            } else {
                // A key that starts with 0 is not in COMPTE: its label is built from the key, and
                // its cycle is searched by the two characters after the 0, so "041D 000" uses
                // "41".
                libelle = LibelleCompteCollectif(cle, Langue);
                cycle = compta.TrouverCycle(cle.mid(1, 2));
            }
            // Detail and subtotal keys start with 0 and so count as general, even "0C0001".
            const QChar categ = cle.startsWith(u'C') || cle.startsWith(u'F') ? cle.at(0) : QChar(u'G');
            QStringList noms{QStringLiteral("CYC_CODE"), QStringLiteral("CPT_CATEG"),
                             QStringLiteral("CPT_CODE"), QStringLiteral("CPT_LIB"),
                             QStringLiteral("CPT_REGROUP_EC")};
            // The values follow the order of the names above; a column added to one list must be
            // added at the same place in the other.
            QStringList valeurs{LitteralTexteJet(cycle), LitteralTexteJet(QString(categ)),
                                LitteralTexteJet(cle), LitteralTexteJet(libelle),
                                LitteralTexteJet(regroupement)};
            for (int p = 0; p < nbPeriodes; ++p) {
                noms << QStringLiteral("DEB_PER%1").arg(p) << QStringLiteral("CRE_PER%1").arg(p)
                     << QStringLiteral("SOLDE_PER%1").arg(p);
                valeurs << nombre(table_.Lire(i, p, cdcDebit)) << nombre(table_.Lire(i, p, cdcCredit))
                        << nombre(table_.LireSolde(i, p));
            }
            // The three texts are put in by a single call to arg, so a percent sign in a label is
            // not taken for a marker.
            ExecuterSQL(kTemp, QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                                   .arg(NomTable, noms.join(QStringLiteral(", ")),
                                        valeurs.join(QStringLiteral(", "))));
        } catch (const EAbort&) {
            // The abort is caught ahead of the general handler: it ends the whole writing instead
            // of becoming one more error line.
            throw;
        } catch (const std::exception& e) {
            erreurs.AjouterLigne(QStringLiteral("Compte ") + cle + QStringLiteral(" : ") +
                                 MessageException(e));
        }
    }
    commun.RafraichirDBTemp();
    // The errors are shown together once all the rows have been tried; the table then lacks only
    // the rows listed.
    if (!erreurs.Lignes().isEmpty())
        erreurs.AfficherFeuille();
}
