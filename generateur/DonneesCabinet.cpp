/*
 * Fills an accounting commons base and a dossier base with a small fixed set of rows placed around
 * a given exercise year. The entries are built in memory by one function from the year alone; the
 * writer inserts them, and the balance is summed from that same list, both for the BALANCE table
 * and for the text returned to callers. Amounts stay whole cents until a row is written. Parent
 * rows go in before their children, and the number the base gave a parent is read back at once to
 * link them.
 */
#include "generateur/DonneesCabinet.h"

#include "platform/DateJour.h"
#include "platform/jet/JetStore.h"

#include <QtCore/QDate>
#include <QtCore/QMap>
#include <tuple>
#include <vector>

namespace generateur {

namespace {

// For literals that may hold accents, which take several bytes in UTF-8; plain ASCII codes go
// through fromLatin1 instead.
QString t(const char* s) {
    return QString::fromUtf8(s);
}

// Amounts are counted in cents and written as euros.
QVariant euros(qint64 centimes) {
    // The division comes last, at the write, so that sums and splits are done on exact integers:
    // 10010 becomes 100.10.
    return double(centimes) / 100.0;
}
// An invalid date stands for "no date" and is written as day 0.0, not as a null. Callers pass
// QDate() to get it.
QVariant jourDe(const QDate& d) {
    return d.isValid() ? QVariant(DateEnJour(d)) : QVariant(0.0);
}

// One row of the COMPTE table in short form; ecrireComptes expands it into the full column list.
struct TCompteGenere {
    const char* code;
    const char* libelle;
    char categorie;        // CPT_CATEG: C customer, F supplier, G general
    const char* collectif; // CPT_CPT_COL of a customer or supplier account
    // The first two become "O" or "N" flags. The third gives the account its regrouping code, its
    // TVA_CODE "1" and its budget section all together.
    bool lettrable, analytique, exploitation;
};

// The accounts of the generated entries, none of them among the dossier's base accounts.
const TCompteGenere kComptes[] = {
    {"10130000", "Capital souscrit appelé versé", 'G', "", false, false, false},
    {"44566200", "TVA déductible sur biens et services", 'G', "", false, false, false},
    {"44571200", "TVA collectée", 'G', "", false, false, false},
    {"51210000", "Banque courante", 'G', "", false, false, false},
    {"60650000", "Fournitures de bureau", 'G', "", false, true, true},
    {"62650000", "Frais de télécommunications", 'G', "", false, true, true},
    {"70650000", "Honoraires", 'G', "", false, true, true},
    {"CGEN001", "Client Dupont et fils", 'C', "411", true, false, false},
    {"FGEN001", "Fournitures Martin", 'F', "401", true, false, false},
};
// These three codes repeat rows of kComptes. Change a code in both places, or the entries will
// name an account that isn't written.
const QString kBanque = QStringLiteral("51210000");
const QString kClient = QStringLiteral("CGEN001");
const QString kFournisseur = QStringLiteral("FGEN001");
// Written once as a REGROUPEMENT row, then referred to by the accounts marked exploitation;
// kSectionBudget works the same way with BUDGET_SECTION.
const QString kCodeRegroupement = QStringLiteral("GEN_EXPL");
const QString kSectionBudget = QStringLiteral("GEN");

// One line of an entry, in cents. One of debit and credit is zero: the due date amount (their sum)
// and the analytic side (whichever isn't zero) both rely on this.
struct TLigneGeneree {
    // Lets an entry's lines be written as short brace lists; the remaining fields keep their
    // defaults and are set by name where a line needs them.
    TLigneGeneree(const QString& c, qint64 d, qint64 cr, const QString& lib)
        : compte(c), debit(d), credit(cr), libelle(lib) {}
    QString compte;
    qint64 debit = 0, credit = 0;
    QString libelle;
    QString lettre;                   // lettering code, empty when not lettered
    bool lettreApresExercice = false; // LE_LETP1: the group holds lines after the exercise
    QDate dateLettrage;
    bool tva = false;                                   // a VAT line, or the net line of a taxed operation
    bool echeance = false;                              // one due date of the line's amount, thirty days on
    bool rapprochee = false;                            // reconciled on the statement of its year
    // The amounts carry no side, since they take that of the line, and they have to add up to the
    // line's amount.
    std::vector<std::pair<QString, qint64>> analytique; // section, amount
};

// An entry with its lines. The year and month are written on the entry's row and the day on each
// line's row, all from this one date.
struct TEcritureGeneree {
    QDate date;
    QString journal;
    QVariant reference; // null, empty or a text
    QString piece;
    std::vector<TLigneGeneree> lignes;
    // A null reference converts to an empty text, so it counts as an ordinary entry.
    bool simulation() const { return reference.toString().startsWith(QStringLiteral("SIMU_")); }
};

// The statement of a year: the bank's reconciled lines up to the last day of May.
QDate dateReleve(int annee) {
    return QDate(annee, 5, 31);
}

// The entries of the exercise and of the next one. Amounts carry cents, so that a balance
// computed in whole units shows.
std::vector<TEcritureGeneree> ecritures(int annee) {
    std::vector<TEcritureGeneree> r;
    for (int a = annee; a <= annee + 1; ++a) {
        // k is 0 for the exercise and 1 for the next year. It shifts the amounts a little, so that
        // the two years can't be mistaken for one another in a balance.
        const int k = a - annee;
        // One letter per year, shared by the purchase and its payment; ecrireComptes records "B"
        // as the supplier's last letter.
        const QString lettre = k == 0 ? QStringLiteral("A") : QStringLiteral("B");
        const QString n = QString::number(a);
        if (k == 0)
            r.push_back({QDate(a, 1, 15),
                         QStringLiteral("OD"),
                         QStringLiteral(""),
                         QStringLiteral("OD") + n + QStringLiteral("01"),
                         {{kBanque, 100000, 0, t("Apport en capital")},
                          {QStringLiteral("10130000"), 0, 100000, t("Apport en capital")}}});
        // A purchase with its VAT, split between two sections, paid in April and lettered.
        const qint64 achatHT = 10010 + 111 * k, achatTVA = (achatHT * 20 + 50) / 100,
                     achatTTC = achatHT + achatTVA;
        {
            // The reference is a null text here, while the OD entries of January and June have an
            // empty one and the others a real one, so the three cases all reach the base.
            TEcritureGeneree e{QDate(a, 2, 10),
                               QStringLiteral("AC"),
                               QVariant(QMetaType(QMetaType::QString)),
                               QStringLiteral("AC") + n + QStringLiteral("01"),
                               {}};
            // Adding 50 before dividing by 100 rounds the tax to the nearest cent. For the
            // exercise, 10010 net gives (200200 + 50) / 100 = 2002 of tax and 12012 in all; for
            // the next year, 10121 gives 2024 and 12145.
            TLigneGeneree f{kFournisseur, 0, achatTTC, t("Facture fournitures")};
            f.lettre = lettre;
            // True for the next year's group, whose invoice and payment both fall after the
            // exercise.
            f.lettreApresExercice = k > 0;
            // The date of the payment that completes the group, not of the invoice; the payment
            // line below carries the same one.
            f.dateLettrage = QDate(a, 4, 20);
            f.echeance = true;
            TLigneGeneree ht{QStringLiteral("60650000"), achatHT, 0, t("Facture fournitures")};
            // The net line is flagged as well as the tax line, so both are written with a tax code
            // and a tax date.
            ht.tva = true;
            // The second share is what remains, not a second rounded percentage, so the split
            // always adds up: 10010 gives 6006 and 4004, and 10121 gives 6072 and 4049.
            const qint64 administration = achatHT * 6 / 10;
            ht.analytique = {{QStringLiteral("GADM"), administration},
                             {QStringLiteral("GCOM"), achatHT - administration}};
            TLigneGeneree tva{QStringLiteral("44566200"), achatTVA, 0, t("Facture fournitures")};
            tva.tva = true;
            e.lignes = {f, ht, tva};
            r.push_back(e);
        }
        // A sale with its VAT, partly received in May (left unlettered). Its reference fills
        // the column's whole width.
        const qint64 venteHT = 20055 + 205 * k, venteTVA = (venteHT * 20 + 50) / 100,
                     venteTTC = venteHT + venteTVA;
        {
            // "FACTURE-" plus a four-digit year, a dash and seven digits make 20 characters. A
            // longer pattern would no longer fit the column.
            TEcritureGeneree e{QDate(a, 3, 5),
                               QStringLiteral("VT"),
                               QStringLiteral("FACTURE-%1-0000001").arg(a),
                               QStringLiteral("VT") + n + QStringLiteral("01"),
                               {}};
            // The customer owes net plus tax: 20055 + 4011 = 24066 for the exercise, 20260 + 4052
            // = 24312 for the next year.
            TLigneGeneree c{kClient, venteTTC, 0, t("Honoraires de conseil")};
            c.echeance = true;
            TLigneGeneree ht{QStringLiteral("70650000"), 0, venteHT, t("Honoraires de conseil")};
            ht.tva = true;
            // The whole net amount goes to one section, next to the purchase, which is split
            // between two.
            ht.analytique = {{QStringLiteral("GCOM"), venteHT}};
            TLigneGeneree tva{QStringLiteral("44571200"), 0, venteTVA, t("Honoraires de conseil")};
            tva.tva = true;
            e.lignes = {c, ht, tva};
            r.push_back(e);
        }
        {
            TEcritureGeneree e{QDate(a, 4, 20),
                               QStringLiteral("BQ"),
                               QStringLiteral("VIR-MARTIN"),
                               QStringLiteral("BQ") + n + QStringLiteral("01"),
                               {}};
            // Debits exactly the amount the invoice credited, so that the lettered pair comes to
            // zero.
            TLigneGeneree f{kFournisseur, achatTTC, 0, t("Règlement Martin")};
            f.lettre = lettre;
            f.lettreApresExercice = k > 0;
            f.dateLettrage = QDate(a, 4, 20);
            TLigneGeneree b{kBanque, 0, achatTTC, t("Règlement Martin")};
            // Dated 20 April, so it falls before the statement of 31 May and can be reconciled on
            // it.
            b.rapprochee = true;
            e.lignes = {f, b};
            r.push_back(e);
        }
        {
            TEcritureGeneree e{QDate(a, 5, 15),
                               QStringLiteral("BQ"),
                               QStringLiteral("CHQ-DUPONT"),
                               QStringLiteral("BQ") + n + QStringLiteral("02"),
                               {}};
            // 10000 received against 24066 leaves 14066 due at the end of the exercise, which is
            // why neither customer line bears a letter.
            TLigneGeneree b{kBanque, 10000, 0, t("Acompte Dupont")};
            b.rapprochee = true;
            e.lignes = {b, {kClient, 0, 10000, t("Acompte Dupont")}};
            r.push_back(e);
        }
        {
            TEcritureGeneree e{QDate(a, 6, 30),
                               QStringLiteral("OD"),
                               QStringLiteral(""),
                               QStringLiteral("OD") + n + QStringLiteral("02"),
                               {}};
            // No tax line and no tax flag: this charge is written without a tax code, although its
            // account has one.
            TLigneGeneree c{QStringLiteral("62650000"), 3547 + k, 0, t("Abonnement téléphone")};
            c.analytique = {{QStringLiteral("GADM"), 3547 + k}};
            // The bank line is dated 30 June, after the year's statement, and so stays
            // unreconciled.
            e.lignes = {c, {kBanque, 0, 3547 + k, t("Abonnement téléphone")}};
            r.push_back(e);
        }
        // Exists for the exercise alone. Its "SIMU_" reference makes soldes skip it, though it is
        // still written among the entries.
        if (k == 0)
            r.push_back({QDate(a, 12, 31),
                         QStringLiteral("OD"),
                         QStringLiteral("SIMU_REP"),
                         QStringLiteral("SIMU"),
                         {{QStringLiteral("62650000"), 1050, 0, t("Charge à payer simulée")},
                          {kBanque, 0, 1050, t("Charge à payer simulée")}}});
    }
    return r;
}

// Totals of one account in cents: the exercise (N) and the year after it (N1). Debits and credits
// are kept apart and not netted.
struct TSoldes {
    qint64 debitN = 0, creditN = 0, debitN1 = 0, creditN1 = 0;
};

// The balance of the entries by account (simulation entries left out), as the balance engine
// computes it: the exercise, then what follows it.
QMap<QString, TSoldes> soldes(int annee) {
    QMap<QString, TSoldes> r;
    for (const TEcritureGeneree& e : ecritures(annee)) {
        // Without this the exercise's bank credit would be 16609 instead of 12012 + 3547 = 15559.
        if (e.simulation())
            continue;
        for (const TLigneGeneree& l : e.lignes) {
            // The first use of an account creates its totals at zero. The map keeps the accounts
            // sorted by code, which fixes the order of the rows and of the text made from it.
            TSoldes& s = r[l.compte];
            // A date outside the exercise counts as the following year; the list holds no earlier
            // one.
            if (e.date.year() == annee) {
                s.debitN += l.debit;
                s.creditN += l.credit;
            } else {
                s.debitN1 += l.debit;
                s.creditN1 += l.credit;
            }
        }
    }
    return r;
}

// Review cycle of an account: its longest root among the commons' roots.
QString cycle(const QString& compte) {
    // Comparing lengths keeps the result independent of the order of the roots, should a longer
    // one such as "60" be added beside "6". 51210000 gives "E" and 60650000 gives "G"; 44566200
    // matches no root and gets an empty cycle.
    const std::pair<const char*, const char*> racines[] = {
        {"40", "F"}, {"41", "D"}, {"51", "E"}, {"6", "G"}, {"7", "H"}};
    QString r;
    int longueur = 0;
    for (const auto& [racine, c] : racines) {
        const QString rac = QString::fromLatin1(racine);
        if (compte.startsWith(rac) && rac.size() > longueur) {
            r = QString::fromLatin1(c);
            longueur = int(rac.size());
        }
    }
    return r;
}

void ecrireComptes(TJetStore& s) {
    // The regrouping goes in before the accounts that name it.
    InsererLigne(s, "REGROUPEMENT", {QStringLiteral("REG_CODE"), QStringLiteral("REG_LIBELLE")},
                 {kCodeRegroupement, QStringLiteral("Exploitation")});
    // Values follow the column list by position, so a column added to one list needs its value at
    // the same place in the other. CPT_DER_LET is "B" for the supplier alone, the account whose
    // lines the entries letter.
    for (const TCompteGenere& c : kComptes)
        InsererLigne(
            s, "COMPTE",
            {QStringLiteral("CPT_CODE"), QStringLiteral("CPT_LIB"), QStringLiteral("CPT_ACT"),
             QStringLiteral("CPT_QTE"), QStringLiteral("CPT_CATEG"), QStringLiteral("CPT_CPT_COL"),
             QStringLiteral("CPT_LETTRABLE"), QStringLiteral("CPT_DER_LET"), QStringLiteral("CPT_NIV_REL"),
             QStringLiteral("CPT_ANA"), QStringLiteral("CPT_TYPE_TVA"), QStringLiteral("CPT_REGROUP_EC"),
             QStringLiteral("TVA_CODE"), QStringLiteral("CPT_MON"), QStringLiteral("BS_CODE")},
            {QString::fromLatin1(c.code), t(c.libelle), QStringLiteral("O"), QStringLiteral("N"),
             QString(QChar::fromLatin1(c.categorie)), QString::fromLatin1(c.collectif),
             c.lettrable ? QStringLiteral("O") : QStringLiteral("N"),
             kFournisseur == QLatin1String(c.code) ? QStringLiteral("B") : QString(), 0,
             c.analytique ? QStringLiteral("O") : QStringLiteral("N"), QStringLiteral("D"),
             c.exploitation ? kCodeRegroupement : QString(), c.exploitation ? QStringLiteral("1") : QString(),
             QString(), c.exploitation ? kSectionBudget : QString()});
    // The third parties of the customer and supplier accounts (numbers far from the small ones
    // a user's first third parties take).
    const std::tuple<int, QString, const char*, const char*, const char*> tiers[] = {
        {9001, kClient, "Dupont et fils", "69002", "LYON"},
        {9002, kFournisseur, "Fournitures Martin", "33000", "BORDEAUX"}};
    // CPT_CODE ties the third party to its account, so both codes have to be among those just
    // written.
    for (const auto& [code, compte, rs, postal, bureau] : tiers)
        InsererLigne(s, "TIERS",
                     {QStringLiteral("TIER_CODE"), QStringLiteral("CPT_CODE"), QStringLiteral("TIER_RS"),
                      QStringLiteral("TIER_NUM_VOIE"), QStringLiteral("TIER_NAT_VOIE"),
                      QStringLiteral("TIER_POSTAL"), QStringLiteral("TIER_BUREAU"),
                      QStringLiteral("TIER_PAYS"), QStringLiteral("TIER_REGL")},
                     {code, compte, t(rs), QStringLiteral("12"), t("rue de la République"),
                      QString::fromLatin1(postal), QString::fromLatin1(bureau), QStringLiteral("FRA"),
                      QStringLiteral("V")});
    // The two codes are the ones the analytic splits of the entries use; the second and third
    // levels stay empty here and in the ANALYTIQUE rows.
    for (const auto& [n1, lib] : {std::pair{"GADM", "Administration"}, std::pair{"GCOM", "Commercial"}})
        InsererLigne(s, "SECTION_ANA",
                     {QStringLiteral("SEC_N1"), QStringLiteral("SEC_N2"), QStringLiteral("SEC_N3"),
                      QStringLiteral("SEC_LIB")},
                     {QString::fromLatin1(n1), QString(), QString(), QString::fromLatin1(lib)});
}

void ecrireBudget(TJetStore& s, int annee) {
    // The section comes first, as the budget rows below and the exploitation accounts refer to its
    // code.
    InsererLigne(s, "BUDGET_SECTION",
                 {QStringLiteral("BS_CODE"), QStringLiteral("BS_LIB"), QStringLiteral("BR_CODE")},
                 {kSectionBudget, t("Budget général"), QString()});
    // Months 3, 6, 9 and 12 of the exercise, two accounts each, so eight rows. The apostrophe
    // marks off the cents: 2500'00 is 250000 cents, or 2500.00 euros, and 6000'50 is 6000.50.
    for (int mois = 3; mois <= 12; mois += 3)
        for (const auto& [compte, centimes] :
             {std::pair{"60650000", qint64(2500'00)}, std::pair{"70650000", qint64(6000'50)}})
            InsererLigne(s, "BUDGET",
                         {QStringLiteral("BS_CODE"), QStringLiteral("BU_CPT"), QStringLiteral("BU_ANNEE"),
                          QStringLiteral("BU_MOIS"), QStringLiteral("BU_MT")},
                         {kSectionBudget, QString::fromLatin1(compte), annee, mois, euros(centimes)});
}

// The bank statement of each year, then the entries with their lines, due dates and analytic
// rows, and the balance of the accounts.
void ecrireEcritures(TJetStore& s, int annee, int premiereEcriture) {
    // The list is built once and used twice, for the statement balances and for the rows, so both
    // see the same reconciled lines.
    const std::vector<TEcritureGeneree> liste = ecritures(annee);
    QMap<int, qint64> releves; // year, RBQ_CODE
    // Carried from one year to the next and never reset, as a bank balance runs on. The exercise
    // gives 10000 - 12012 = -2012, written -20.12; the next year adds 10000 - 12145 and gives
    // -4157, written -41.57. January's capital isn't reconciled and doesn't count.
    qint64 solde = 0;
    for (int a = annee; a <= annee + 1; ++a) {
        for (const TEcritureGeneree& e : liste)
            if (e.date.year() == a)
                for (const TLigneGeneree& l : e.lignes)
                    if (l.rapprochee)
                        solde += l.debit - l.credit;
        // The statements go in before the entries, because a reconciled line stores the number of
        // its statement.
        InsererLigne(s, "RELEVE_BQ",
                     {QStringLiteral("JNL_CPT_CODE"), QStringLiteral("RBQ_DATE"), QStringLiteral("RBQ_SOLDE"),
                      QStringLiteral("RBQ_ENCOURS"), QStringLiteral("DAA_ID")},
                     {kBanque, jourDe(dateReleve(a)), euros(solde), false, 0});
        // Read straight after the insert, before the next year's statement replaces it as the last
        // number given.
        releves[a] = s.dernierCompteur();
    }

    // The entry's number is supplied here and not left to the base, so the lines can use it
    // without reading it back.
    const QString sqlEcriture = QStringLiteral(
        "INSERT INTO ECRITURE (ECR_CODE, ECR_ANNEE, ECR_MOIS, ECR_MON, ECR_EXT, ECR_EXT_AFF, ECR_REF, "
        "JNL_CODE, ECR_GED, "
        "ECR_STATUT, ECR_EIC, ECR_COL_SAI, ECR_DATE_SAI, ECR_COL_ORG, ECR_DATE_ORG, ECR_NUM_FEC) "
        "VALUES (?, ?, ?, 'E', FALSE, FALSE, ?, ?, '', 0, 0, 'ADMIN', ?, 'ADMIN', ?, 0)");
    // Seventeen marks, filled by position in the executer call below; the other columns hold
    // constants. LE_CODE isn't listed: the base numbers the line and dernierCompteur gives that
    // number back.
    const QString sqlLigne = QStringLiteral(
        "INSERT INTO LIGNE_ECRITURE (ECR_CODE, LE_ORDRE, LE_JOUR, LE_PIECE, LE_FACTURE, LE_LIB, LE_LET, "
        "LE_LETP1, "
        "LE_LET_PARTIEL, LE_DATE_LET, LE_RAPP, LE_DEB_ORG, LE_CRE_ORG, LE_DEB_PIV, LE_CRE_PIV, LE_QTE, "
        "LE_QTE2, CPT_CODE, "
        "TVA_CODE, LE_DATE_TVA, LE_GED, RBQ_CODE, LE_CONV) "
        "VALUES (?, ?, ?, ?, '', ?, ?, ?, FALSE, ?, ?, ?, ?, ?, ?, 0, 0, ?, ?, ?, '', ?, FALSE)");
    // Twelve entries are written, seven for the exercise and five for the next year, so the
    // numbers from premiereEcriture to premiereEcriture + 11 have to be free.
    int ecr = premiereEcriture;
    for (const TEcritureGeneree& e : liste) {
        const double jourEcriture = DateEnJour(e.date);
        s.executer(sqlEcriture,
                   {ecr, e.date.year(), e.date.month(), e.reference, e.journal, jourEcriture, jourEcriture});
        // Lines are numbered from 1 within each entry, in the order the entry lists them.
        int ordre = 0;
        for (const TLigneGeneree& l : e.lignes) {
            // The original and pivot amounts are the same figures, debit then credit. A line
            // without a letter gets lettering date 0, an unreconciled one gets date 0 and
            // statement number 0, and an untaxed one an empty tax code with date 0.
            s.executer(sqlLigne,
                       {ecr, ++ordre, e.date.day(), e.piece, l.libelle, l.lettre, l.lettreApresExercice,
                        jourDe(l.lettre.isEmpty() ? QDate() : l.dateLettrage),
                        jourDe(l.rapprochee ? dateReleve(e.date.year()) : QDate()), euros(l.debit),
                        euros(l.credit), euros(l.debit), euros(l.credit), l.compte,
                        l.tva ? QStringLiteral("1") : QString(),
                        l.tva ? QVariant(jourEcriture) : QVariant(0.0),
                        l.rapprochee ? QVariant(releves.value(e.date.year())) : QVariant(0)});
            // Kept in a variable because the due date and analytic inserts below may move the
            // base's last number, while every one of those rows has to point to this line.
            const qint64 ligne = s.dernierCompteur();
            // With one side at zero, the sum is the line's amount whichever side it is on. The
            // sale of 5 March falls due on 4 April, for its full 24066 cents.
            if (l.echeance)
                InsererLigne(
                    s, "ECHEANCE",
                    {QStringLiteral("LE_CODE"), QStringLiteral("ECH_DATE"), QStringLiteral("ECH_MONTANT"),
                     QStringLiteral("ECH_REGL")},
                    {ligne, jourDe(e.date.addDays(30)), euros(l.debit + l.credit), QStringLiteral("V")});
            for (const auto& [section, centimes] : l.analytique) {
                // The share goes on the side its line uses: the purchase's 6006 is written as
                // debit 60.06 and credit 0, while a share of the sale goes to the credit.
                // ANA_MONTANT holds the amount with no side.
                const QVariant deb = euros(l.debit ? centimes : 0), cre = euros(l.credit ? centimes : 0);
                InsererLigne(s, "ANALYTIQUE",
                             {QStringLiteral("LE_CODE"), QStringLiteral("ANA_N1"), QStringLiteral("ANA_N2"),
                              QStringLiteral("ANA_N3"), QStringLiteral("ANA_DEB"), QStringLiteral("ANA_CRE"),
                              QStringLiteral("ANA_DEB_ORG"), QStringLiteral("ANA_CRE_ORG"),
                              QStringLiteral("ANA_DEB_PIV"), QStringLiteral("ANA_CRE_PIV"),
                              QStringLiteral("ANA_MONTANT"), QStringLiteral("ANA_QTE"),
                              QStringLiteral("ANA_QTE2")},
                             {ligne, section, QString(), QString(), deb, cre, deb, cre, deb, cre,
                              euros(centimes), 0.0, 0.0});
            }
        }
        ++ecr;
    }

    // Summed again from the list and not read back from the rows, so BALANCE matches what
    // BalanceGeneree returns for the same year.
    const QMap<QString, TSoldes> bal = soldes(annee);
    for (auto it = bal.cbegin(); it != bal.cend(); ++it) {
        const QChar premier = it.key().at(0);
        // Works because the customer and supplier codes start with C and F and the general ones
        // with a digit. It has to agree with the category given in kComptes.
        const QString categorie = premier == u'C' || premier == u'F' ? QString(premier) : QStringLiteral("G");
        const TSoldes& v = it.value();
        // The _REV columns start with the same amounts as the plain ones, and the review flags of
        // both years are "N".
        InsererLigne(
            s, "BALANCE",
            {QStringLiteral("CPT_CODE"), QStringLiteral("CPT_CATEG"), QStringLiteral("CYC_CODE"),
             QStringLiteral("BAL_DEB_N"), QStringLiteral("BAL_CRE_N"), QStringLiteral("BAL_DEB_NP1"),
             QStringLiteral("BAL_CRE_NP1"), QStringLiteral("BAL_DEB_N_REV"), QStringLiteral("BAL_CRE_N_REV"),
             QStringLiteral("BAL_DEB_NP1_REV"), QStringLiteral("BAL_CRE_NP1_REV"), QStringLiteral("BAL_REV"),
             QStringLiteral("COL_CODE_REV"), QStringLiteral("COL_CODE_SUP"), QStringLiteral("BAL_REV_NP1"),
             QStringLiteral("COL_CODE_REV_NP1"), QStringLiteral("COL_CODE_SUP_NP1")},
            {it.key(), categorie, cycle(it.key()), euros(v.debitN), euros(v.creditN), euros(v.debitN1),
             euros(v.creditN1), euros(v.debitN), euros(v.creditN), euros(v.debitN1), euros(v.creditN1),
             QStringLiteral("N"), QString(), QString(), QStringLiteral("N"), QString(), QString()});
    }
}

// Values entered on tax forms: a text, a number, and a monthly amount.
void ecrireExtraComptable(TJetStore& s) {
    // Month 0 marks a value that isn't monthly. The numbers all pass through euros, even a
    // headcount, so 300 is written as 3.00.
    const std::tuple<const char*, int, const char*, qint64> valeurs[] = {
        {"GEN_ACTIVITE", 0, "Conseil aux entreprises", 0},
        {"GEN_EFFECTIF", 0, "", 300},
        {"GEN_CA_MENSUEL", 1, "", 1520050},
        {"GEN_CA_MENSUEL", 2, "", 1398725},
        {"GEN_CA_MENSUEL", 3, "", 1611001}};
    for (const auto& [code, mois, lib, centimes] : valeurs)
        InsererLigne(s, "EXTRA_COMPTABLE",
                     {QStringLiteral("EC_CODE"), QStringLiteral("EC_MOIS"), QStringLiteral("EC_LIB"),
                      QStringLiteral("EC_V0"), QStringLiteral("EC_REPRISE")},
                     {QString::fromLatin1(code), mois, t(lib), euros(centimes), false});
}

// The year-end archive of the exercise before the generated one (the balance's N-1 column reads
// the cumulated amounts of its last month): the generated accounts' movements of that year, at
// mid-year and at its end.
void ecrireArchivage(TJetStore& s, int annee) {
    struct TArchive {
        const char* compte;
        qint64 debit1, credit1, debit2, credit2; // first half, second half
    };
    // In cents, with the apostrophe before the last two digits. These figures are fixed and aren't
    // derived from the generated entries.
    const TArchive archives[] = {{"10130000", 0, 80000'00, 0, 0},
                                 {"51210000", 81250'25, 12030'10, 23460'75, 9120'40},
                                 {"60650000", 4210'35, 0, 3805'05, 0},
                                 {"70650000", 0, 14150'15, 0, 18625'90}};
    // Two rows per account, months 6 and 12. In June the cumulated amount equals the movement; in
    // December it adds both halves: the bank's debit is 81250.25 + 23460.75 = 104711.00 and its
    // credit 12030.10 + 9120.40 = 21150.50.
    for (const TArchive& a : archives)
        for (const auto& [mois, debit, credit, debitCum, creditCum] :
             {std::tuple{6, a.debit1, a.credit1, a.debit1, a.credit1},
              std::tuple{12, a.debit2, a.credit2, a.debit1 + a.debit2, a.credit1 + a.credit2}})
            InsererLigne(s, "ARCHIVAGE",
                         {QStringLiteral("ARC_MOIS"), QStringLiteral("ARC_ANNEE"), QStringLiteral("CPT_CODE"),
                          QStringLiteral("ARC_DEB"), QStringLiteral("ARC_CRE"), QStringLiteral("ARC_DEB_CUM"),
                          QStringLiteral("ARC_CRE_CUM")},
                         {mois, annee - 1, QString::fromLatin1(a.compte), euros(debit), euros(credit),
                          euros(debitCum), euros(creditCum)});
}

// The dossier's buildings, held by one entity, their check boxes of the former layout with the codes
// that replaced them (where several boxes of a group are ticked, the first in the group's order
// gives the code): a building let under special deduction rules, a plot of land, and one with no
// box ticked.
void ecrireImmeubles(TJetStore& s) {
    // The entity goes in first; its number, given by the base, is then stored on each building.
    InsererLigne(s, "LISTE_IMMEUBLE_ENTITE", {QStringLiteral("LIE_LIB")},
                 {QStringLiteral("SCI Les Tilleuls")});
    const qint64 entite = s.dernierCompteur();
    struct TImmeuble {
        int code;
        std::vector<const char*> cases;
        // Typed by hand to match the ticked boxes, not worked out from them. Whoever changes a
        // building's boxes has to update its codes too.
        const char *deductionSpe, *deductionAmort, *natureA, *natureB;
    };
    const TImmeuble immeubles[] = {
        {1, {"IMM_RZ", "IMM_BA", "IMM_RC", "IMM_RCZ", "IMM_URB", "IMM_APP", "IMM_BAT"}, "10", "2", "U", "B"},
        {2, {"IMM_CASI", "IMM_SEC", "IMM_NUE", "IMM_NBA"}, "4", "", "AU", "NB"},
        {3, {}, "", "", "", ""}};
    // The column list is rebuilt for each building, since it names the ticked boxes and leaves the
    // others to the table's default. The third building therefore inserts the six common columns
    // alone.
    for (const TImmeuble& i : immeubles) {
        QStringList colonnes = {QStringLiteral("IMM_CODE"),          QStringLiteral("LIE_CODE"),
                                QStringLiteral("IMM_DEDUCTION_SPE"), QStringLiteral("IMM_DEDUCTION_AMORT"),
                                QStringLiteral("IMM_NATURE_A"),      QStringLiteral("IMM_NATURE_B")};
        QVariantList valeurs = {i.code,
                                entite,
                                QString::fromLatin1(i.deductionSpe),
                                QString::fromLatin1(i.deductionAmort),
                                QString::fromLatin1(i.natureA),
                                QString::fromLatin1(i.natureB)};
        // Name and value are added together, which keeps one value for each mark of the statement.
        for (const char* c : i.cases) {
            colonnes << QString::fromLatin1(c);
            valeurs << true;
        }
        InsererLigne(s, "IMMEUBLE", colonnes, valeurs);
    }
}

// The closed exercise's entries: a purchase and its payment, the supplier's two lines lettered
// together, the bank line reconciled on the year's statement.
void ecrireHistorique(TJetStore& s, int annee) {
    // The year before the exercise, the same one the archive rows describe.
    const int a = annee - 1;
    // 15000 + 3000 = 18000 cents. The purchase credits the supplier with 180.00 against 150.00 and
    // 30.00, and the payment debits the same 180.00, so the pair lettered "A" comes to zero.
    const qint64 ht = 15000, tva = 3000, ttc = ht + tva;
    struct TLigneHistorique {
        const char* compte;
        qint64 debit, credit;
        const char* lettre;
        bool rapprochee;
    };
    const struct {
        QDate date;
        const char *journal, *piece;
        std::vector<TLigneHistorique> lignes;
    } ecritures[] = {
        {QDate(a, 11, 12),
         "AC",
         "AC2411",
         {{"FGEN001", 0, ttc, "A", false}, {"60650000", ht, 0, "", false}, {"44566200", tva, 0, "", false}}},
        {QDate(a, 12, 10),
         "BQ",
         "BQ2412",
         {{"FGEN001", ttc, 0, "A", false}, {"51210000", 0, ttc, "", true}}}};
    for (const auto& e : ecritures) {
        InsererLigne(
            s, "HISTO_ECRITURE",
            {QStringLiteral("JNL_CODE"), QStringLiteral("HE_ANNEE"), QStringLiteral("HE_MOIS"),
             QStringLiteral("HE_GED"), QStringLiteral("HE_STATUT"), QStringLiteral("HE_VERIF")},
            {QString::fromLatin1(e.journal), e.date.year(), e.date.month(), QString(), 0, QString()});
        // The base numbers these entries itself, unlike ECRITURE, so the number is read back
        // before the lines that store it are inserted.
        const qint64 he = s.dernierCompteur();
        // The reconciled bank line is dated 31 December, the day of the closed year's statement;
        // the other lines get day 0.
        for (const TLigneHistorique& l : e.lignes)
            InsererLigne(s, "HISTO_LIGNE_ECRITURE",
                         {QStringLiteral("HE_CODE"), QStringLiteral("CPT_CODE"), QStringLiteral("HLE_JOUR"),
                          QStringLiteral("HLE_PIECE"), QStringLiteral("HLE_DEB_PIV"),
                          QStringLiteral("HLE_CRE_PIV"), QStringLiteral("HLE_RAPP"),
                          QStringLiteral("HLE_GED"), QStringLiteral("HLE_LET")},
                         {he, QString::fromLatin1(l.compte), e.date.day(), QString::fromLatin1(e.piece),
                          euros(l.debit), euros(l.credit), jourDe(l.rapprochee ? QDate(a, 12, 31) : QDate()),
                          QString(), QString::fromLatin1(l.lettre)});
    }
}

// Reciprocal accounts with the group's other dossiers and the lines pointed on them: the first
// account kept before its counterpart's firm was recorded (empty), the second with the firm's
// code; the pointing details before their account number was copied to them, one of them on an
// account the dossier no longer holds.
void ecrireReciprocite(TJetStore& s, const QString& codeCabinet) {
    // The codes 1 and 2 are the ones the details below refer to; the account numbers 4511 and 4512
    // stand on these rows alone.
    const std::tuple<int, int, QString> comptes[] = {{1, 4511, QString()}, {2, 4512, codeCabinet}};
    for (const auto& [code, numero, cabinet] : comptes)
        InsererLigne(s, "COMPTE_RECIPROQUE",
                     {QStringLiteral("CR_CODE"), QStringLiteral("CR_NUM"), QStringLiteral("CR_CAB_PARA")},
                     {code, numero, cabinet});
    // Account 1 has two details, account 2 has one, and 9 matches no account above. CR_NUM is 0 on
    // all four.
    for (const int code : {1, 1, 2, 9})
        InsererLigne(s, "DETAIL_CR_POINTAGE", {QStringLiteral("CR_CODE"), QStringLiteral("CR_NUM")},
                     {code, 0});
}

// Dividends: paid before the 2018 social levy rate, paid in 2018 at the former rate, and paid in
// the exercise at the current one.
void ecrireDividendes(TJetStore& s, int annee) {
    // Rates are percentages. The first two dates are fixed on either side of 1 January 2018, while
    // the third follows the exercise.
    const std::tuple<int, int, double, QDate, const char*> dividendes[] = {
        {1, 1000, 15.5, QDate(2017, 6, 30), "Dividendes de l'exercice 2016"},
        {2, 1000, 15.5, QDate(2018, 6, 29), "Dividendes de l'exercice 2017"},
        {3, 1200, 17.2, QDate(annee, 6, 27), "Dividendes de l'exercice précédent"}};
    for (const auto& [code, parts, taux, paiement, commentaire] : dividendes)
        InsererLigne(s, "DIVIDENDE",
                     {QStringLiteral("DIV_CODE"), QStringLiteral("DIV_NBPART"),
                      QStringLiteral("DIV_PRVT_SOCIAUX"), QStringLiteral("DIV_PAIEMENT"),
                      QStringLiteral("DIV_COMMENTAIRE")},
                     {code, parts, taux, jourDe(paiement), t(commentaire)});
}

} // namespace

// Two columns A and B of a table T give "INSERT INTO T (A, B) VALUES (?, ?)". The names go into
// the text as they are, so they have to be plain identifiers, and the list needs at least one.
QString TexteInsertion(const char* table, const QStringList& colonnes) {
    QStringList marques;
    for (qsizetype i = 0; i < colonnes.size(); ++i)
        marques << QStringLiteral("?");
    return QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
        .arg(QString::fromLatin1(table), colonnes.join(QStringLiteral(", ")),
             marques.join(QStringLiteral(", ")));
}

void InsererLigne(TJetStore& s, const char* table, const QStringList& colonnes, const QVariantList& valeurs) {
    // Values are bound to the marks by position: there has to be one for each column, in the same
    // order.
    s.executer(TexteInsertion(table, colonnes), valeurs);
}

void EcrireDonneesCommunCompta(TJetStore& s, const QString& codeCabinet) {
    // Categories of the reference chart, on roots of the generated accounts (numbers far from
    // a firm's first ones).
    const std::tuple<int, const char*, const char*> categories[] = {
        {901, "Capitaux propres", "1013"},
        {902, "Taxes sur le chiffre d'affaires", "44566;44571"},
        {903, "Banques", "5121"},
        {904, "Charges externes", "6065;6265"},
        {905, "Prestations de services", "7065"}};
    // Roots are separated by ";": "44566;44571" takes in both VAT accounts. Together the five
    // categories cover the general accounts of kComptes, but not the customer's or the supplier's.
    for (const auto& [code, lib, racines] : categories)
        InsererLigne(s, "CATEGORIE",
                     {QStringLiteral("CAT_CODE"), QStringLiteral("CAT_LIB"), QStringLiteral("CAT_RACINES"),
                      QStringLiteral("PR_CODE")},
                     {code, t(lib), QString::fromLatin1(racines), QStringLiteral("PCG")});
    // The words the reading of scanned invoices looks for, by word type (what the word lists of the
    // program folder load into an empty table).
    const std::pair<const char*, const char*> mots[] = {
        {"AVOIR", "avoir"}, {"AVOIR", "note de crédit"}, {"DATE", "date"},     {"DATE", "le"},
        {"HT", "HT"},       {"HT", "hors taxe"},         {"PIECE", "facture"}, {"PIECE", "n°"},
        {"SEPFACT", "/"},   {"TTC", "net à payer"},      {"TTC", "TTC"},       {"TVA", "TVA"}};
    // One row per word, so a type such as "DATE" appears on several rows. The words go through t()
    // because some have accents.
    for (const auto& [type, mot] : mots)
        InsererLigne(s, "MIRF", {QStringLiteral("MI_TYPE"), QStringLiteral("MI_VALEUR")},
                     {QString::fromLatin1(type), t(mot)});
    // The firm's 2561 tele-declaration.
    InsererLigne(s, "EDI2561", {QStringLiteral("CAB_CODE")}, {codeCabinet});
}

void EcrireDonneesDossierCompta(TJetStore& s, int anneeExercice, int premiereEcriture,
                                const QString& codeCabinet) {
    // Accounts, third parties and sections come first, since the budget and the entries use their
    // codes. The rows are plain inserts, so the base shouldn't hold them already. The entries
    // cover the exercise and the next year, the history and the archive the year before.
    ecrireComptes(s);
    ecrireBudget(s, anneeExercice);
    ecrireEcritures(s, anneeExercice, premiereEcriture);
    ecrireHistorique(s, anneeExercice);
    ecrireExtraComptable(s);
    ecrireArchivage(s, anneeExercice);
    ecrireImmeubles(s);
    ecrireReciprocite(s, codeCabinet);
    ecrireDividendes(s, anneeExercice);
}

// Computed from the year without opening a base, so it can be compared with a balance worked out
// elsewhere. The amounts are in cents and the lines sorted by account; the bank gives
// "51210000|110000|15559|10000|15693".
QStringList BalanceGeneree(int anneeExercice) {
    QStringList r;
    const QMap<QString, TSoldes> bal = soldes(anneeExercice);
    for (auto it = bal.cbegin(); it != bal.cend(); ++it)
        r << QStringLiteral("%1|%2|%3|%4|%5")
                 .arg(it.key())
                 .arg(it->debitN)
                 .arg(it->creditN)
                 .arg(it->debitN1)
                 .arg(it->creditN1);
    return r;
}

} // namespace generateur
