/*
 * Moves former 2072 rows of EXTRA_COMPTABLE to "72CA" codes, then sets a dossier's tax regime from
 * them. For partners, a selecting row gives the former number, the rows under that number are
 * gathered and renamed by suffix; buildings go through a fixed table of code pairs. Both paths end
 * in ajouter, which does not replace a code already there. TMajRFSCI reads the dossier base but
 * writes to DOSSIER in the common base; it looks for "72CA81°" rows, which TMajRecup2072_2011 can
 * create, so the order of the two steps matters.
 */
#include "upgrade/fiscal/U_Recup2072.h"

#include "data/U_NomsBases.h"
#include "data/U_UtilsDiversRequetes.h"
#include "data/U_ZuvDataBase.h"
#include "foundation/texte/U_UtilsDiversTexte.h"
#include "platform/Monnaie.h"
#include "upgrade/U_EtapeMiseAJour.h"

#include <QtCore/QStringList>

namespace {

// Building lines: for each building, the new code's suffix and the former code, in reading order.
const char* const kImmeubles[][2] = {
    {"72CA1°01",
     "R01=SCIP2013B R02=SCIP2033B R03=SCIP2043B R04=SCIP2023B D06=SCIP2123B D07=SCIP2143B D08=SCIP2127B "
     "D09=SCIP2133B D13=SCIP2063B D14=SCIP2073B D15=SCIP2193B D19=SCIP2103B D21=SCIP2113B D16=SCIP2203B "
     "D17=SCIP2207B D22=SCIP2213B D24=SCIP2243B D25=SCIP2253B D26=SCIP2263B"},
    {"72CA1°02",
     "R01=SSCIP2014 R02=SSCIP2034 R03=SSCIP2044 R04=SSCIP2024 D06=SSCIP2124 D07=SSCIP2144 D08=SSCIP2128 "
     "D09=SSCIP2134 D13=SSCIP2064 D14=SSCIP2074 D15=SSCIP2194 D19=SSCIP2104 D21=SSCIP2114 D16=SSCIP2204 "
     "D17=SCIP2208 D22=SSCIP2214 D24=SSCIP2244 D25=SSCIP2254 D26=SSCIP2264"},
    {"72CA1°03",
     "R01=SSCIP2015 R02=SSCIP2035 R03=SSCIP2045 R04=SSCIP2025 D06=SSCIP2125 D07=SSCIP2145 D08=SSCIP2129 "
     "D09=SSCIP2135 D13=SSCIP2065 D14=SSCIP2075 D15=SSCIP2195 D19=SSCIP2105 D21=SSCIP2115 D16=SSCIP2205 "
     "D17=SCIP2209 D22=SSCIP2215 D24=SSCIP2245 D25=SSCIP2255 D26=SSCIP2265"},
    {"72CA1°04",
     "R01=SSCIP3500 R02=SSCIP3503 R03=SSCIP3504 R04=SSCIP3502 D06=SSCIP3511 D07=SSCIP3514 D08=SSCIP3512 "
     "D09=SSCIP3513 D13=SSCIP3506 D14=SSCIP3507 D15=SSCIP3519 D19=SSCIP3509 D21=SSCIP3510 D16=SSCIP3520 "
     "D17=SCIP3521 D22=SSCIP3522 D24=SSCIP3245 D25=SSCIP3525 D26=SSCIP3526"},
    {"72CA1°05",
     "R01=SSCIP3001 R02=SSCIP3036 R03=SSCIP3046 R04=SSCIP3026 D06=SSCIP3126 D07=SSCIP3147 D08=SSCIP31260 "
     "D09=SSCIP3137 D13=SSCIP3066 D14=SSCIP3076 D15=SSCIP3197 D19=SSCIP3106 D21=SSCIP3116 D16=SSCIP3620 "
     "D17=SCIP3621 D22=SSCIP3217 D24=SSCIP3246 D25=SSCIP3257 D26=SSCIP3267"},
    {"72CA1°06",
     "R01=SSCIP3002 R02=SSCIP3037 R03=SSCIP3047 R04=SSCIP3027 D06=SSCIP3127 D07=SSCIP3148 D08=SSCIP31270 "
     "D09=SSCIP3138 D13=SSCIP3067 D14=SSCIP3077 D15=SSCIP3198 D19=SSCIP3107 D21=SSCIP3117 D16=SSCIP3720 "
     "D17=SCIP3721 D22=SSCIP3218 D24=SSCIP3247 D25=SSCIP3258 D26=SSCIP3268"},
    {"72CA1°07",
     "R01=SSCIP3011 R02=SSCIP3031 R03=SSCIP3041 R04=SSCIP3021 D06=SSCIP3121 D07=SSCIP3141 D08=SSCIP31210 "
     "D09=SSCIP3131 D13=SSCIP3061 D14=SSCIP3071 D15=SSCIP3191 D19=SSCIP3101 D21=SSCIP3091 D16=SSCIP3820 "
     "D17=SCIP3821 D22=SSCIP3211 D24=SSCIP3241 D25=SSCIP3151 D26=SSCIP3261"},
    {"72CA1°08",
     "R01=SSCIP3014 R02=SSCIP3034 R03=SSCIP3044 R04=SSCIP3024 D06=SSCIP3124 D07=SSCIP3144 D08=SSCIP31240 "
     "D09=SSCIP3134 D13=SSCIP3064 D14=SSCIP3074 D15=SSCIP3194 D19=SSCIP3104 D21=SSCIP3094 D16=SSCIP3B20 "
     "D17=SCIP3B21 D22=SSCIP3214 D24=SSCIP3249 D25=SSCIP3254 D26=SSCIP3264"},
    {"72CA1°09",
     "R01=SSCIP3013 R02=SSCIP3033 R03=SSCIP3043 R04=SSCIP3023 D06=SSCIP3123 D07=SSCIP3143 D08=SSCIP31230 "
     "D09=SSCIP3133 D20A=SSCI16 D13=SSCIP3063 D14=SSCIP3073 D15=SSCIP3193 D19=SSCIP3103 D16=SSCIP3A20 "
     "D17=SCIP3A21 D22=SSCIP3213 D25=SSCIP3253 D26=SSCIP3263"},
    {"72CA1°10",
     "R01=SSCIP3015 R02=SSCIP3035 R03=SSCIP3045 R04=SSCIP3025 D06=SSCIP3125 D07=SSCIP3145 D08=SSCIP31250 "
     "D09=SSCIP3135 D20B=SSCI18 D13=SSCIP3065 D14=SSCIP3075 D15=SSCIP3195 D19=SSCIP3105 D16=SSCIP3C20 "
     "D17=SCIP3C21 D22=SSCIP3215 D25=SSCIP3255 D26=SSCIP3265"},
    {"72CA1°11", "R01=SSCIP31201 R02=SSCIP31202 R03=SSCIP31203 R04=SSCIP31204 D06=SSCIP31206 D07=SSCIP31207 "
                 "D08=SSCIP31208 D09=SSCIP31209 D11=SSCI10B D13=SSCIP31213 D14=SSCIP31214 D15=SSCIP31215 "
                 "D22=SSCIP31221 D26=SSCIP31225"},
    {"72CA1°12", "D06=SSCIP31012 D07=SSCIP3146 D08=SSCIP31112 D09=SSCIP3136 D12=SSCI17 D22=SSCIP3216"},
};

// The former prefixes of a partner's codes.
const char* const kPrefixes[] = {"SSCIIA",         "SSCIRAA",     "SCI_PARTS_US_A",
                                 "SCI_PARTS_NP_A", "SCI_PARTS_A", "SCIATTA"};

// What one former row hands to its new code or codes. The defaults, month 0 and a zero amount,
// serve for an address that has no street-name row.
struct TValeur {
    QString Lib;
    int Mois = 0;
    bool Reprise = false;
    Monnaie V0;
};

// The query must stand on a row and select the four columns read here. A null amount becomes zero,
// which ajouter treats as no amount.
TValeur valeurLigne(const TZuvQuery& q) {
    TValeur v;
    v.Lib = q.FieldByName(QStringLiteral("EC_LIB"))->AsString();
    v.Mois = q.FieldByName(QStringLiteral("EC_MOIS"))->AsInteger();
    v.Reprise = q.FieldByName(QStringLiteral("EC_REPRISE"))->AsBoolean();
    const TField* v0 = q.FieldByName(QStringLiteral("EC_V0"));
    v.V0 = v0->IsNull() ? Monnaie() : v0->AsCurrency();
    return v;
}

// A new row when it carries something and its code (month 0) is still absent: the first value
// written under a code wins.
void ajouter(const QString& code, const TValeur& v) {
    // The EC_REPRISE flag alone does not make a row worth writing.
    if (v.Lib.isEmpty() && v.V0 == Monnaie())
        return;
    // The lookup is on month 0 while the insert takes v.Mois. The two agree because the callers
    // pass month 0 alone; with another month this test would not see the row already written.
    if (!CreerObjetRequete(kMajDCompta,
                           QStringLiteral("SELECT EC_CODE FROM EXTRA_COMPTABLE WHERE (EC_CODE = %1) AND "
                                          "(EC_MOIS = 0)")
                               .arg(LitteralTexteJet(code)))
             ->IsEmpty())
        return;
    ExecuterSQL(kMajDCompta,
                QStringLiteral("INSERT INTO EXTRA_COMPTABLE (EC_CODE, EC_LIB, EC_MOIS, EC_REPRISE, EC_V0) "
                               "VALUES (%1, %2, %3, %4, %5)")
                    .arg(LitteralTexteJet(code), LitteralTexteJet(v.Lib), QString::number(v.Mois),
                         BooleenEnTexteAnglais(v.Reprise), MontantEnTexteSQL(v.V0)));
}

// One partner of the former layout, named by the code of its selecting row, under a new prefix.
void copierPartenaire(const QString& codeSelection, const QString& prefixe) {
    // "SSCIIA°0303" gives "03", the two characters after the degree sign. A code without that sign
    // gives its first two characters, which the next test rejects unless they are digits.
    const QString numero = codeSelection.mid(codeSelection.indexOf(u'°') + 1, 2);
    if (numero.size() != 2 || !EstNumerique(numero))
        return;
    // The rows of one partner are spread over several former prefixes with the same number, so one
    // query gathers them all: "SSCIIA°03*", "SSCIRAA°03*" and so on.
    QStringList conditions;
    for (const char* p : kPrefixes)
        conditions << QStringLiteral("(EC_CODE like %1)")
                          .arg(LitteralTexteJet(QString::fromLatin1(p) + u'°' + numero + u'*'));
    auto q = CreerObjetRequete(kMajDCompta,
                               QStringLiteral("SELECT * FROM EXTRA_COMPTABLE WHERE (EC_MOIS = 0) AND (%1)")
                                   .arg(conditions.join(QStringLiteral(" OR "))));
    // The parts of the address come from separate rows, in whatever order the query returns them;
    // they are kept here and joined after the loop.
    QString numeroVoie, indice, typeVoie, nomVoie;
    TValeur voie;
    for (q->First(); !q->Eof(); q->Next()) {
        const QString code = q->FieldByName(QStringLiteral("EC_CODE"))->AsString();
        const qsizetype degre = code.indexOf(u'°');
        // Skips the degree sign and the two digits: "SSCIIA°03SIRET" gives "SIRET". Five
        // characters is the longest suffix the tests below know.
        const QString suffixe = code.mid(degre + 3).trimmed().left(5);
        const TValeur v = valeurLigne(*q);
        // Such a row goes to PART01 whatever its suffix. The suffixes 03 and 03S lead there too,
        // and the first one read with a value is kept.
        if (code.left(degre).startsWith(u"SCI_PARTS")) {
            ajouter(prefixe + QStringLiteral("PART01"), v);
            continue;
        }
        // One former suffix may feed two new codes, as CP feeds CP and CODP, and NOM depends on
        // the target: NOM under "72CA21", DEN elsewhere. Address parts and unknown suffixes leave
        // the list empty, so nothing is written for them in this pass.
        QStringList nouveaux;
        if (suffixe == u"NOM")
            nouveaux << (prefixe.startsWith(u"72CA21") ? QStringLiteral("NOM") : QStringLiteral("DEN"));
        else if (suffixe == u"TIT")
            nouveaux << QStringLiteral("FJ");
        else if (QStringList({QStringLiteral("PRE"), QStringLiteral("MAR"), QStringLiteral("SIRET"),
                              QStringLiteral("NAI"), QStringLiteral("DEP"), QStringLiteral("COP"),
                              QStringLiteral("ACQ"), QStringLiteral("CED")})
                     .contains(suffixe))
            nouveaux << suffixe;
        else if (suffixe == u"03" || suffixe == u"03S")
            nouveaux << QStringLiteral("PART01");
        else if (suffixe == u"CP")
            nouveaux << QStringLiteral("CP") << QStringLiteral("CODP");
        else if (suffixe == u"COM")
            nouveaux << QStringLiteral("COM") << QStringLiteral("COMMUNE");
        else if (suffixe == u"PAY")
            nouveaux << QStringLiteral("PAY") << QStringLiteral("PAYS");
        else if (suffixe == u"NUV")
            numeroVoie = QString::number(v.V0.dixMilliemes() / Monnaie::Echelle);
        else if (suffixe == u"BT")
            indice = v.Lib.trimmed();
        else if (suffixe == u"TYV")
            typeVoie = v.Lib.trimmed();
        else if (suffixe == u"LIV") {
            nomVoie = v.Lib.trimmed();
            // The address rows take their flag and amount from the street-name row; only the label
            // is replaced after the loop.
            voie = v;
        }
        for (const QString& n : nouveaux)
            ajouter(prefixe + n, v);
    }
    voie.Lib = AdressePartenaire(numeroVoie, indice, typeVoie, nomVoie);
    // Needed although ajouter skips empty values: a street-name row with an amount would otherwise
    // produce an address row without text.
    if (voie.Lib.isEmpty())
        return;
    ajouter(prefixe + QStringLiteral("VOIE"), voie);
    ajouter(prefixe + QStringLiteral("ADR"), voie);
}

// Each row of the selection names a partner, copied under the prefix followed by its rank.
void copierSelection(const QString& conditions, const QString& prefixe) {
    // The amount must differ from zero, which also leaves out null ones: a partner without a value
    // there is not selected by that row.
    auto q =
        CreerObjetRequete(kMajDCompta, QStringLiteral("SELECT * FROM EXTRA_COMPTABLE WHERE (EC_MOIS = 0) AND "
                                                      "(EC_V0 <> 0) AND (%1)")
                                           .arg(conditions));
    // The new number is the rank in this selection, not the former number: if "05" is the first
    // row returned, it becomes "01". The rank advances before copierPartenaire checks the code, so
    // a rejected row still uses one.
    int rang = 0;
    for (q->First(); !q->Eof(); q->Next())
        copierPartenaire(q->FieldByName(QStringLiteral("EC_CODE"))->AsString(),
                         prefixe + QStringLiteral("%1").arg(++rang, 2, 10, QLatin1Char('0')));
}

} // namespace

QString AdressePartenaire(const QString& numero, const QString& indice, const QString& typeVoie,
                          const QString& nomVoie) {
    const auto joindre = [](const QString& a, const QString& b) { return QString(a + u' ' + b).trimmed(); };
    // Joined from the right and trimmed at each stage, so a missing part leaves no double blank:
    // "12", "", "rue", "des Lilas" gives "12 rue des Lilas". Four empty parts give an empty text,
    // on which copierPartenaire relies.
    return joindre(numero, joindre(indice, joindre(typeVoie, nomVoie)));
}

void TMajRecup2072_2011::Executer() {
    TConnexionEtape connexion(kMajDCompta);
    connexion.OuvrirBaseDossier(Param);
    // One "72CA21°" row is enough to skip the whole step, buildings included. If a run created
    // none, the next one goes through again, and ajouter then leaves the codes already written as
    // they are.
    if (!CreerObjetRequete(kMajDCompta,
                           QStringLiteral("SELECT * FROM EXTRA_COMPTABLE WHERE (EC_CODE like \"72CA21°*\")"))
             ->IsEmpty())
        return;
    // The pattern ends in "03" without a final "*", so it does not take the "03S" rows, which
    // belong to the second selection. Ranks start again at 01 for each target prefix.
    copierSelection(QStringLiteral("(EC_CODE like \"SSCIIA°*03\") OR (EC_CODE like \"SCI_PARTS_US_A°*\") OR "
                                   "(EC_CODE like \"SCI_PARTS_NP_A°*\")"),
                    QStringLiteral("72CA21°"));
    copierSelection(QStringLiteral("(EC_CODE like \"SSCIIA°*03S\") OR (EC_CODE like \"SCI_PARTS_A°*BA\")"),
                    QStringLiteral("72CA81°"));
    // The pairs are split on single blanks, so each literal piece in the table has to end with one
    // when another follows, or two pairs would fuse.
    for (const auto& [prefixe, paires] : kImmeubles)
        for (const QString& paire : QString::fromLatin1(paires).split(u' ')) {
            // "72CA1°01" with "R01=SCIP2013B" reads "SCIP2013B" and writes "72CA1°01R01". The
            // prefix needs UTF-8 for its degree sign; the pairs are plain ASCII.
            const QString nouveau = QString::fromUtf8(prefixe) + paire.section(u'=', 0, 0);
            auto q = CreerObjetRequete(
                kMajDCompta, QStringLiteral("SELECT * FROM EXTRA_COMPTABLE WHERE (EC_CODE = %1) AND "
                                            "(EC_MOIS = 0)")
                                 .arg(LitteralTexteJet(paire.section(u'=', 1, 1))));
            if (q->IsEmpty())
                continue;
            TValeur v = valeurLigne(*q);
            v.Mois = 0;
            ajouter(nouveau, v);
        }
}

// Concerns dossiers whose profession code is "SCI"; for others it returns before the dossier base
// is opened.
void TMajRFSCI::Executer() {
    // This step opens a connection to the dossier base only, so the common base has to be open
    // already.
    VerifierBasesOuvertes({kCCommun});
    QString cabinet, dossier;
    CabinetDossierBase(Param, cabinet, dossier);
    // Shared by the SELECT and the UPDATE, so that the row tested is the row changed.
    const QString condition = QStringLiteral("((CAB_CODE = %1) AND (DOS_CODE = %2))")
                                  .arg(LitteralTexteJet(cabinet), LitteralTexteJet(dossier));
    auto profession =
        CreerObjetRequete(kCCommun, QStringLiteral("SELECT PR_CODE FROM DOSSIER WHERE ") + condition);
    if (profession->IsEmpty() || profession->Fields(0)->AsString() != u"SCI")
        return;
    TConnexionEtape connexion(kMajDCompta);
    connexion.OuvrirBaseDossier(Param);
    auto case72C =
        CreerObjetRequete(kMajDCompta, QStringLiteral("SELECT EC_CODE, EC_LIB FROM EXTRA_COMPTABLE WHERE "
                                                      "(EC_CODE = \"72CA2172C\")"));
    // An "X" on any row of this code settles it, whatever the month.
    bool normal = false;
    for (case72C->First(); !case72C->Eof() && !normal; case72C->Next())
        normal = case72C->FieldByName(QStringLiteral("EC_LIB"))->AsString() == u"X";
    // Without the "X", a single "72CA81°" row is enough to give RN.
    if (!normal)
        normal = !CreerObjetRequete(kMajDCompta, QStringLiteral("SELECT EC_CODE FROM EXTRA_COMPTABLE WHERE "
                                                                "(EC_CODE like \"72CA81°*\")"))
                      ->IsEmpty();
    // Replaces the regime whatever it was before. The condition is appended after arg has run, so
    // a "%" inside a code cannot be taken for a placeholder.
    ExecuterSQL(kCCommun,
                QStringLiteral("UPDATE DOSSIER SET DOS_REG_FISC = %1 WHERE ")
                        .arg(LitteralTexteJet(normal ? QStringLiteral("RN") : QStringLiteral("RS"))) +
                    condition);
}
