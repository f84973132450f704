/*
 * Turns the code of a dynamic field into its text, from the current dossier, firm, user, periods
 * and clock. EvaluerChampDynamique first writes "#REF", then offers the code to one family of
 * evaluators after another; each returns true once it has handled the code, which ends the search.
 * A false return therefore has to mean that the code belongs to someone else, and it lets the next
 * family try. Codes are compared with their case, and the values come from the management context,
 * from parameters or from queries run at each call. ValeurChampDynamique wraps the same path for
 * callers that have a code but no field.
 */
#include "editions/cde/U_ChampDynamique.h"

#include "data/U_NomsBases.h"
#include "data/U_UtilsDiversRequetes.h"
#include "data/U_ZuvDataBase.h"
#include "data/U_ZuvQuery.h"
#include "editions/cde/U_CalculCDE.h"
#include "environment/donnees/D_BDDCommun.h"
#include "environment/gestion/U_ContexteGestion.h"
#include "environment/gestion/U_ParametresCompta.h"
#include "foundation/texte/U_UtilsDiversTexte.h"
#include "platform/DateJour.h"
#include "platform/Formats.h"

#include <QtCore/QDateTime>
#include <QtCore/QHash>
#include <QtCore/QStringList>
#include <array>
#include <optional>

namespace {

// Used for literals with accented letters, which are decoded as UTF-8.
QString L(const char* texte) {
    return QString::fromUtf8(texte);
}

// A day number as the short date; no date (0, "30/12/1899") is empty.
QString texteDate(double Jour) {
    return DateEnTexteOuVide(Jour);
}

// A date column or parameter, whichever form it comes in (day number, date, or the date's text).
QString texteDate(const QVariant& Valeur) {
    // A null is tested first, because converting it would produce a default value instead of an
    // empty text.
    if (Valeur.isNull())
        return QString();
    switch (Valeur.metaType().id()) {
    case QMetaType::QDate:
        return texteDate(DateEnJour(Valeur.toDate()));
    case QMetaType::QDateTime:
        return texteDate(DateHeureEnJour(Valeur.toDateTime()));
    case QMetaType::Double:
    case QMetaType::Float:
    case QMetaType::Int:
    case QMetaType::LongLong:
        return texteDate(Valeur.toDouble());
    default:
        break;
    }
    const QString texte = Valeur.toString();
    // Texts that stand for no date become empty: the zero day, and a blank entry mask such as "  /
    // /    ", which is "//" once its spaces are removed. Other texts pass through unchanged,
    // without being parsed.
    if (texte == u"30/12/1899" || QString(texte).remove(u' ') == u"//")
        return QString();
    return texte;
}

// Reads the column from the first row of the result only; SiAucune replaces it when there is no
// row, not when the column is empty.
QString premiereValeur(const QString& Base, const QString& SQL, const char* Colonne,
                       const QString& SiAucune = QString()) {
    auto q = CreerObjetRequete(Base, SQL);
    return q->IsEmpty() ? SiAucune : q->FieldByName(QLatin1String(Colonne))->AsString();
}

// ---- Context and presentation codes

bool evaluerContexte(TCChampDynamique& Champ, const QString& Code, const TPeriodes& Periodes, QChar Monnaie) {
    // Returns true so that each branch below can write the value and report the code as handled in
    // one statement.
    const auto texte = [&Champ](const QString& v) {
        Champ.SetEnChaine(v);
        return true;
    };
    const auto croix = [&](bool oui) { return texte(oui ? QStringLiteral("X") : QString()); };
    // Read once for both parts, so "DATE_HEURE" cannot pair the date of one day with a time taken
    // after midnight.
    const double maintenant = DateHeureEnJour(QDateTime::currentDateTime());
    // Cutting the fraction keeps the day alone; in a day number the time is the fractional part.
    const auto date = [&] { return texteDate(double(qint64(maintenant))); };
    const auto heure = [&] { return FormaterDateHeure(FormatSettings().LongTimeFormat, maintenant); };

    if (Code == u"NEANT")
        return texte(QString());
    if (Code == u"TENUE_FRANCS")
        return croix(Monnaie == u'F');
    if (Code == u"TENUE_EUROS")
        return croix(Monnaie == u'E');
    if (Code == u"TAUX_CONV") {
        // The factor goes from the given currency to the other: 6.55957 francs to the euro for
        // "F", and its inverse for any other currency letter. For instance 100 euros at the first
        // rate are 655.957 francs.
        Champ.SetEnDecimal(Monnaie == u'F' ? 6.55957 : 0.1524490172374104);
        return true;
    }
    if (Code == u"MONNAIE")
        return texte(NomMonnaie(Monnaie));
    if (Code == u"MONNAIE_CONV")
        return texte(Monnaie == u'F' ? QStringLiteral("euros") : QStringLiteral("francs"));
    if (Code == u"EXPRIMER_MONNAIE")
        return texte(L("Etat exprimé en Euros"));
    if (Code == u"CODE_DOSSIER")
        return texte(NomRepertoireDossier(CodeCabinetCourant(), CodeDossierCourant()));
    if (Code == u"NOM_DOSSIER")
        return texte(NomDossierCourant());
    if (Code == u"NOM_DOSSIER_PP")
        return texte(NomCompletDossierCourant());
    if (Code == u"TITRE_DOSSIER")
        return texte(TitreDossierCourant());
    if (Code == u"CODE_NOM_DOSSIER")
        return texte(
            QStringLiteral(" %1 - %2")
                .arg(NomRepertoireDossier(CodeCabinetCourant(), CodeDossierCourant()), NomDossierCourant()));
    if (Code == u"DATE")
        return texte(date());
    if (Code == u"HEURE")
        return texte(heure());
    if (Code == u"DATE_HEURE")
        return texte(date() + QStringLiteral(" - ") + heure());
    if (Code == u"DATE_DEB_FIN_EDITION")
        return texte(QStringLiteral("Du ") + texteDate(Periodes[0].Deb) + QStringLiteral(" au ") +
                     texteDate(Periodes[0].Fin));
    // Provisional as long as the definitive edition date lies before the end of the edited period;
    // a date equal to that end already gives an empty text.
    if (Code == u"EDITION_PROVISOIRE")
        return texte(DateEditionDefinitive() < Periodes[0].Fin ? QStringLiteral("Edition provisoire")
                                                               : QString());
    // An interim statement is recognised by a revision date that differs from the end of the
    // current exercise.
    if (Code == u"SITUATION")
        return texte(DateRevisionDossier() != DateFinExerciceCourant() ? QStringLiteral("Situation")
                                                                       : QStringLiteral("Exercice"));
    if (Code == u"RESULTAT_EX") {
        // The leading :: is needed because the parameter Monnaie hides the type of the same name.
        const ::Monnaie resultat = ResultatExercice(false);
        if (resultat == ::Monnaie())
            return texte(QString());
        // The result follows the sign in which a credit is negative: below zero it is a profit,
        // above zero a loss. Zero was already given an empty text.
        return texte(resultat < ::Monnaie() ? L("Bénéficiaire") : L("Déficitaire"));
    }
    if (Code == u"SOCIETE_MERE")
        return croix(EstDossierMereIntegre());
    if (Code == u"SOCIETE_FILLE")
        return croix(EstDossierFilleIntegre());
    if (Code == u"NOM_COLLABO")
        return texte(premiereValeur(kCCommun,
                                    QStringLiteral("SELECT COL_LIB FROM COLLABORATEUR WHERE (COL_CODE = %1)")
                                        .arg(LitteralTexteJet(CodeCollaborateurCourant())),
                                    "COL_LIB"));
    if (Code == u"ADR_EMAIL_CAB")
        return texte(EmailCabinetCourant());
    if (Code == u"NB_PARTS_ACTIONS")
        return texte(
            premiereValeur(kDCompta, QStringLiteral("SELECT DIV_NBPART FROM DIVIDENDE"), "DIV_NBPART"));
    // Not a code of this family. The field has not been touched, so the "#REF" written by the
    // caller is still there for the next evaluator.
    return false;
}

// ---- Dates ("DATE_" codes)

// "N" gives 0, "N1" to "N<max>" give 1 to max; anything else nothing.
std::optional<int> rangExercice(QStringView Suffixe, int Max) {
    if (Suffixe == u"N")
        return 0;
    // Exactly two characters are accepted, so "N_12", "N0" and "N10" are refused. With Max at 4,
    // "N4" gives 4 and "N5" gives nothing. The limit also protects the callers that use the rank
    // as an index into the periods.
    if (Suffixe.size() != 2 || Suffixe[0] != u'N' || Suffixe[1] < u'1' || Suffixe[1] > QChar(u'0' + Max))
        return std::nullopt;
    return Suffixe[1].unicode() - u'0';
}

// Handles two series by rank, then the four codes that depend on the length of the exercise. A
// "DATE_" code outside these returns false, which matters because a dossier code such as
// "DATE_INTERV" shares the prefix.
bool evaluerDate(TCChampDynamique& Champ, const QString& Code, const TPeriodes& Periodes) {
    const QStringView code(Code);
    std::optional<double> jour;
    if (code.startsWith(u"DATE_DEX_") || code.startsWith(u"DATE_FEX_")) {
        const bool debut = code.startsWith(u"DATE_DEX_");
        // The prefix has 9 characters, so "DATE_FEX_N2" leaves "N2" and gives the end of the
        // exercise of rank 2. These codes go up to 5 because they query the exercises, whereas the
        // period codes below stop at 4, the last rank read from Periodes.
        if (const auto n = rangExercice(code.mid(9), 5)) {
            if (*n == 0)
                jour = debut ? DateDebutExerciceCourant() : DateFinExerciceCourant();
            else
                jour = debut ? DateDebutExercice(*n) : DateFinExercice(*n);
        }
    } else if (code.startsWith(u"DATE_DEB_") || code.startsWith(u"DATE_FIN_")) {
        const bool debut = code.startsWith(u"DATE_DEB_");
        if (const auto n = rangExercice(code.mid(9), 4)) {
            const TPeriode& p = Periodes[size_t(*n)];
            jour = debut ? p.Deb : p.Fin;
        }
    }
    // An unset day is not the same as day 0: a recognised code whose date is 0 is still handled,
    // and shows an empty text.
    if (jour) {
        Champ.SetEnChaine(texteDate(*jour));
        return true;
    }
    // "DATE_DEB_N_12" passes through the period branch above without a rank, since "N_12" is too
    // long, and is only recognised here.
    const bool douze = Code == u"DATE_DEB_N_12" || Code == u"DATE_FIN_N_12";
    const bool pasDouze = Code == u"DATE_DEB_N_PAS_12" || Code == u"DATE_FIN_N_PAS_12";
    if (!douze && !pasDouze)
        return false;
    const double deb = DateDebutExerciceCourant(), fin = DateFinExerciceCourant();
    const bool exerciceDeDouze = NombreMois(deb, fin) == 12;
    // Exactly one code of each pair is filled. For a 12-month exercise the "_12" codes show the
    // date and the "_PAS_12" codes are empty; for 18 months it is the reverse. A form can thus
    // hold both fields and show only the one that applies.
    Champ.SetEnChaine(exerciceDeDouze == douze ? texteDate(code.startsWith(u"DATE_DEB_") ? deb : fin)
                                               : QString());
    return true;
}

// ---- Counts ("NB_MOIS_" and "NB_JOUR_" codes): numbers, empty on any failure

bool evaluerNombre(TCChampDynamique& Champ, const QString& Code, const TPeriodes& Periodes) {
    const QStringView code(Code);
    const bool mois = code.startsWith(u"NB_MOIS_");
    if (!mois && !code.startsWith(u"NB_JOUR_"))
        return false;
    const auto compter = [mois](double deb, double fin) {
        return mois ? NombreMois(deb, fin) : NombreJours30(deb, fin);
    };
    // After the 8-character prefix, "EX_" selects the exercises and its absence the edited
    // periods: "NB_MOIS_EX_N2" counts the months of the exercise of rank 2, "NB_JOUR_N" the days
    // of Periodes[0].
    QStringView reste = code.mid(8);
    const bool exercice = reste.startsWith(u"EX_");
    if (exercice)
        reste = reste.mid(3);
    const auto n = rangExercice(reste, 4);
    // Returned before anything is written, so a malformed rank leaves the field to the other
    // evaluators.
    if (!n)
        return false;
    try {
        // Stays 0 when an earlier exercise or period has no start date, so the field receives 0
        // and not an empty text. Rank 0 is counted without that test.
        int valeur = 0;
        if (exercice) {
            if (*n == 0)
                valeur = compter(DateDebutExerciceCourant(), DateFinExerciceCourant());
            else if (DateDebutExercice(*n) != 0.0)
                valeur = compter(DateDebutExercice(*n), DateFinExercice(*n));
        } else {
            const TPeriode& p = Periodes[size_t(*n)];
            if (*n == 0 || p.Deb != 0.0)
                valeur = compter(p.Deb, p.Fin);
        }
        Champ.SetEnDecimal(valeur);
    } catch (...) {
        // A failure while reading or counting empties the field, yet the code still counts as
        // handled; the search does not go on.
        Champ.SetEnChaine(QString());
    }
    return true;
}

// ---- Dossier codes (one query on the commons)

const QHash<QString, const char*>& colonnesDossier() {
    // Codes that are a plain copy of one column. A column named here must also be in the SELECT of
    // lireDossier, otherwise its lookup gives an empty text without any error.
    static const QHash<QString, const char*> c{
        {QStringLiteral("CHAMP_LIBRE_1"), "DOS_LIBRE_1"},
        {QStringLiteral("CHAMP_LIBRE_2"), "DOS_LIBRE_2"},
        {QStringLiteral("CHAMP_LIBRE_3"), "DOS_LIBRE_3"},
        {QStringLiteral("ADRESSE_2"), "DOS_HAMEAU"},
        {QStringLiteral("ADRESSE_3"), "DOS_CPLT"},
        {QStringLiteral("CODE_POSTAL"), "DOS_POSTAL"},
        {QStringLiteral("BUREAU_DISTRI"), "DOS_BUREAU"},
        {QStringLiteral("NUM_VOIE"), "DOS_NUM_VOIE"},
        {QStringLiteral("NATURE_NOM_VOIE"), "DOS_NAT_VOIE"},
        {QStringLiteral("SIREN"), "DOS_SIREN"},
        {QStringLiteral("NIC"), "DOS_NIC"},
        {QStringLiteral("STATUT"), "STA_ABRG"},
        {QStringLiteral("LIB_STATUT"), "STA_LIB"},
        {QStringLiteral("APE"), "DOS_NAF"},
        {QStringLiteral("FRP"), "DOS_FRP"},
        {QStringLiteral("INSEE"), "DOS_INSEE"},
        {QStringLiteral("DATE_INTERV"), "DOS_DAT_INT"},
        {QStringLiteral("ASSO_SIGN"), "DOS_ASSOCIE"},
        {QStringLiteral("REG_FIS"), "DOS_REG_FISC"},
        {QStringLiteral("IMPOSITION"), "DOS_IMP"},
        {QStringLiteral("NB_SAL"), "DOS_NB_SAL"},
        {QStringLiteral("TYPE_DOS"), "PR_CODE"},
        {QStringLiteral("CDI"), "DOS_CDI"},
        {QStringLiteral("INSP"), "DOS_INSP"},
        {QStringLiteral("REGIME"), "DOS_REG"},
        {QStringLiteral("PROFESSION"), "DOS_PROFESSION"},
        {QStringLiteral("NUM_TEL"), "DOS_TEL"},
        {QStringLiteral("NUM_FAX"), "DOS_FAX"},
        {QStringLiteral("ADR_EMAIL"), "DOS_ADR_EMAIL"},
        {QStringLiteral("DOS_CEE"), "DOS_CEE"},
    };
    return c;
}

bool estCodeDossier(const QString& Code) {
    // Codes assembled from several columns or from part of one. A new entry needs its own branch
    // in evaluerDossier; without it the field would be emptied instead of keeping "#REF".
    static const QStringList composes{
        QStringLiteral("ADRESSE_1"), QStringLiteral("ADRESSE_4"),   QStringLiteral("STATUT_RS"),
        QStringLiteral("FRP_REC"),   QStringLiteral("FRP_NUM_DOS"), QStringLiteral("FRP_CLE"),
        QStringLiteral("CEE1"),      QStringLiteral("CEE2"),        QStringLiteral("REG_RN"),
        QStringLiteral("REG_RS"),    QStringLiteral("REG_SS"),      QStringLiteral("REG_CA3"),
        QStringLiteral("REG_CA12")};
    // The prefix tests let in the codes with a character position, such as "SIRET3" or "APE2",
    // besides the whole values.
    return colonnesDossier().contains(Code) || composes.contains(Code) || Code.startsWith(u"SIRET") ||
           Code.startsWith(u"APE");
}

// The columns of the current dossier's row (empty texts when the row is missing).
QHash<QString, QString> lireDossier() {
    // The left join keeps the dossier's row when its status has no match, so only the STA_ columns
    // are then empty. The query runs again for each dossier code evaluated; nothing is kept
    // between fields.
    auto q = CreerObjetRequete(
        kCCommun,
        QStringLiteral("SELECT DOS_LIBRE_1, DOS_LIBRE_2, DOS_LIBRE_3, DOS_ASSOCIE, DOS_NUM_VOIE, "
                       "DOS_NAT_VOIE, DOS_CPLT, "
                       "DOS_HAMEAU, DOS_POSTAL, DOS_BUREAU, DOS_SIREN, DOS_NIC, DOS_NAF, DOS_FRP, DOS_INSEE, "
                       "DOS_DAT_INT, "
                       "DOS_REG_FISC, DOS_REG, DOS_IMP, DOS_NB_SAL, PR_CODE, DOS_CDI, DOS_INSP, "
                       "DOS_PROFESSION, DOS_TEL, "
                       "DOS_FAX, DOS_ADR_EMAIL, DOS_CEE, STA_ABRG, STA_LIB FROM DOSSIER LEFT JOIN STATUT ON "
                       "DOSSIER.STA_CODE = STATUT.STA_CODE WHERE ((CAB_CODE = %1) AND (DOS_CODE = %2))")
            .arg(LitteralTexteJet(CodeCabinetCourant()), LitteralTexteJet(CodeDossierCourant())));
    QHash<QString, QString> valeurs;
    if (q->IsEmpty())
        return valeurs;
    for (int i = 0; i < q->FieldCount(); ++i) {
        const TField* f = q->Fields(i);
        const bool estDate = f->DataType() == ftDate || f->DataType() == ftDateTime;
        // Names are stored in upper case because the lookups use upper-case names and QHash
        // compares exactly. Dates are turned into the short date here, with nulls set aside before
        // AsDateTime is read.
        valeurs.insert(f->FieldName().toUpper(),
                       estDate ? (f->IsNull() ? QString() : texteDate(f->AsDateTime())) : f->AsString());
    }
    return valeurs;
}

// The n-th character of a text; empty when the suffix is not a number or the text is shorter.
QString caractere(const QString& Texte, QStringView Suffixe) {
    bool ok = false;
    const int n = Suffixe.toInt(&ok);
    // Positions start at 1, as in the codes, hence the shift by one.
    return ok && n >= 1 && n <= Texte.size() ? QString(Texte.at(n - 1)) : QString();
}

bool evaluerDossier(TCChampDynamique& Champ, const QString& Code) {
    if (!estCodeDossier(Code))
        return false;
    // The bare codes "SIRET" and "APE" are excluded: they mean the whole number and are handled
    // further down.
    const bool parCaractere =
        (Code.startsWith(u"SIRET") && Code != u"SIRET") || (Code.startsWith(u"APE") && Code != u"APE");
    if (parCaractere) {
        try {
            // Fills forms with one box per character. The SIREN and NIC are joined first, so with
            // "123456789" and "00012" the code "SIRET13" gives "1". A suffix that is not a number,
            // or lies beyond the end, gives an empty box.
            const QHash<QString, QString> d = lireDossier();
            Champ.SetEnChaine(
                Code.startsWith(u"SIRET")
                    ? caractere(d.value(QStringLiteral("DOS_SIREN")) + d.value(QStringLiteral("DOS_NIC")),
                                QStringView(Code).mid(5))
                    : caractere(d.value(QStringLiteral("DOS_NAF")), QStringView(Code).mid(3)));
        } catch (...) {
            // Here a failed query shows an empty box, while the other dossier codes let the
            // exception reach the caller.
            Champ.SetEnChaine(QString());
        }
        return true;
    }
    const QHash<QString, QString> d = lireDossier();
    const auto v = [&d](const char* colonne) { return d.value(QLatin1String(colonne)); };
    const auto croix = [](bool oui) { return oui ? QStringLiteral("X") : QString(); };
    QString valeur;
    // The direct columns are tried first, then the composed codes. The FRP text is cut by fixed
    // positions: "123456789012345" gives "1234567", "890123" and "45". "REG_RS" is ticked for the
    // regime "SS" as well as "RS", so it and "REG_SS" can both be ticked.
    if (const auto it = colonnesDossier().constFind(Code); it != colonnesDossier().constEnd())
        valeur = v(it.value());
    else if (Code == u"ADRESSE_1")
        valeur = QString(v("DOS_NUM_VOIE") + u' ' + v("DOS_NAT_VOIE")).trimmed();
    else if (Code == u"ADRESSE_4")
        valeur = v("DOS_POSTAL") + u' ' + v("DOS_BUREAU");
    else if (Code == u"STATUT_RS")
        valeur = v("STA_ABRG") + u' ' + NomDossierCourant();
    else if (Code == u"SIRET")
        valeur = v("DOS_SIREN") + v("DOS_NIC");
    else if (Code == u"FRP_REC")
        valeur = v("DOS_FRP").mid(0, 7);
    else if (Code == u"FRP_NUM_DOS")
        valeur = v("DOS_FRP").mid(7, 6);
    else if (Code == u"FRP_CLE")
        valeur = v("DOS_FRP").mid(13, 2);
    else if (Code == u"CEE1")
        valeur = v("DOS_CEE").mid(0, 1);
    else if (Code == u"CEE2")
        valeur = v("DOS_CEE").mid(1, 1);
    else if (Code == u"REG_RN")
        valeur = croix(v("DOS_REG_FISC") == u"RN");
    else if (Code == u"REG_RS")
        valeur = croix(v("DOS_REG_FISC") == u"RS" || v("DOS_REG_FISC") == u"SS");
    else if (Code == u"REG_SS")
        valeur = croix(v("DOS_REG_FISC") == u"SS");
    else if (Code == u"REG_CA3" || Code == u"REG_CA12") {
        static const QStringList simplifies{QStringLiteral("AST"), QStringLiteral("ADT"),
                                            QStringLiteral("ST")};
        const QString regime = v("DOS_REG");
        const bool simplifie = simplifies.contains(regime);
        // The two returns exclude each other, and an empty regime or "NI" ticks neither. Any other
        // regime outside the simplified list counts as CA3, so a new simplified regime has to be
        // added to that list.
        const bool ca3 = !regime.isEmpty() && !simplifie && regime != u"NI";
        // These two codes are marked with "1", unlike the other regime codes, which use "X".
        valeur = (Code == u"REG_CA3" ? ca3 : simplifie) ? QStringLiteral("1") : QString();
    }
    Champ.SetEnChaine(valeur);
    return true;
}

// ---- Firm codes

bool evaluerCabinet(TCChampDynamique& Champ, const QString& Code) {
    if (!Code.startsWith(u"CAB_"))
        return false;
    using TLire = QString (*)(const TEnregCabinet&);
    // Built once, and each entry reads the record only when its code is asked for. The lambdas
    // capture nothing, which lets them convert to plain function pointers; one that needs more
    // than the firm's record has to fetch it itself.
    static const QHash<QString, TLire> colonnes{
        {QStringLiteral("CAB_L1"),
         [](const TEnregCabinet&) -> QString { return RaisonSocialeCabinetCourant(); }},
        {QStringLiteral("CAB_L2"),
         [](const TEnregCabinet& c) -> QString { return c.CAB_NUM_VOIE + u' ' + c.CAB_NAT_VOIE; }},
        {QStringLiteral("CAB_L3"), [](const TEnregCabinet& c) -> QString { return c.CAB_CPLT; }},
        {QStringLiteral("CAB_L4"), [](const TEnregCabinet& c) -> QString { return c.CAB_HAMEAU; }},
        {QStringLiteral("CAB_L5"),
         [](const TEnregCabinet& c) -> QString { return c.CAB_POSTAL + u' ' + c.CAB_BUREAU; }},
        {QStringLiteral("CAB_L6"), [](const TEnregCabinet& c) -> QString { return c.CAB_TEL; }},
        {QStringLiteral("CAB_L7"), [](const TEnregCabinet& c) -> QString { return c.CAB_FAX; }},
        {QStringLiteral("CAB_SIREN"), [](const TEnregCabinet& c) -> QString { return c.CAB_SIREN; }},
        {QStringLiteral("CAB_NIC"), [](const TEnregCabinet& c) -> QString { return c.CAB_NIC; }},
        {QStringLiteral("CAB_SIRET"),
         [](const TEnregCabinet& c) -> QString { return c.CAB_SIREN + c.CAB_NIC; }},
        {QStringLiteral("CAB_NOM_EXPERT"), [](const TEnregCabinet& c) -> QString { return c.CAB_EXPERT; }},
        {QStringLiteral("CAB_VILLE"), [](const TEnregCabinet& c) -> QString { return c.CAB_BUREAU; }},
        {QStringLiteral("CAB_CP"), [](const TEnregCabinet& c) -> QString { return c.CAB_POSTAL; }},
        {QStringLiteral("CAB_NOM"),
         [](const TEnregCabinet&) -> QString {
             // The client company working in the web access does not see the firm's name.
             const bool clientSeul =
                 DataModuleBDDCommunCree() && DataModuleBDDCommun().AccesClientComptaDastelWeb();
             return clientSeul ? QString() : RaisonSocialeCabinetCourant();
         }},
        {QStringLiteral("CAB_EXPERT"),
         [](const TEnregCabinet& c) -> QString {
             // The associate named on the dossier takes precedence over the firm's expert, who
             // serves as the default.
             const QString associe = ContexteGestion().EnregDossier.DOS_ASSOCIE;
             return associe.isEmpty() ? c.CAB_EXPERT : associe;
         }},
        {QStringLiteral("CAB_NUM_AGR_OGA"),
         [](const TEnregCabinet&) -> QString {
             return ParametreCabinet(QStringLiteral("CAB_NUM_AGR_OGA")).toString();
         }},
        {QStringLiteral("CAB_DATE_AGR_OGA"),
         [](const TEnregCabinet&) -> QString {
             // Passed as a QVariant so that the parameter is accepted whether it holds a date, a
             // day number or a text.
             return texteDate(ParametreCabinet(QStringLiteral("CAB_DATE_AGR_OGA")));
         }},
    };
    const auto it = colonnes.constFind(Code);
    // An unknown "CAB_" code is not claimed, so the field ends with "#REF" unless a later
    // evaluator takes it.
    if (it == colonnes.constEnd())
        return false;
    Champ.SetEnChaine((*it)(ContexteGestion().EnregCabinet));
    return true;
}

// ---- Approved-association codes (dossier parameters)

bool evaluerOga(TCChampDynamique& Champ, const QString& Code) {
    if (Code == u"OGA_NUM_ADHERENT")
        Champ.SetEnChaine(ParametreDossier(QStringLiteral("PAR_NUMADH")).toString());
    else if (Code == u"OGA_DATE")
        Champ.SetEnChaine(texteDate(ParametreDossier(QStringLiteral("PAR_ID_OGA_ANNEE"))));
    else if (Code == u"OGA_NUM_AGREMENT") {
        const QString oga = ParametreDossier(QStringLiteral("PAR_ID_OGA")).toString();
        // With no association on the dossier nothing is written, so the field keeps the "#REF" it
        // started with. An association that has no matching row gives the same marker through the
        // default of premiereValeur.
        if (!oga.isEmpty())
            Champ.SetEnChaine(premiereValeur(
                kCCompta,
                QStringLiteral(
                    "SELECT DEST_AGR_OGA FROM DESTINATAIRE WHERE (DEST_CODE = %1) AND (DEST_TYPE = \"OGA\")")
                    .arg(LitteralTexteJet(oga)),
                "DEST_AGR_OGA", QStringLiteral("#REF")));
    } else
        return false;
    return true;
}

} // namespace

void EvaluerChampDynamique(TCChampDynamique& Champ, const TPeriodes& Periodes, QChar Monnaie) {
    // Written before any evaluator runs, so an unknown code shows "#REF", and so does a field
    // whose evaluation is interrupted by an exception before its value is set.
    Champ.SetEnChaine(QStringLiteral("#REF"));
    const QString code = Champ.Code;
    // Comes before the "DATE_" test because "DATE_HEURE" and "DATE_DEB_FIN_EDITION" belong to this
    // family.
    if (evaluerContexte(Champ, code, Periodes, Monnaie))
        return;
    // The result of evaluerDate has to be tested along with the prefix: "DATE_INTERV" is refused
    // there and goes on to the dossier codes.
    if (code.startsWith(u"DATE_") && evaluerDate(Champ, code, Periodes))
        return;
    // Evaluation stops at the first evaluator that returns true, so at most one of them writes the
    // field and the dossier query runs only for dossier codes.
    if (evaluerNombre(Champ, code, Periodes) || evaluerDossier(Champ, code) || evaluerCabinet(Champ, code))
        return;
    // The last family: its answer is not needed, since a refusal simply leaves "#REF".
    evaluerOga(Champ, code);
}

QString ValeurChampDynamique(const QString& Code) {
    // A temporary field serves as the receiver, so the value obtained does not depend on any sheet
    // or data source.
    TCDyna champ;
    champ.SetCode(Code);
    TPeriodes periodes;
    // The periods must be loaded before the evaluation, as the period codes read their bounds from
    // this array and not from the exercises.
    ChargerBornesExercices(periodes);
    EvaluerChampDynamique(champ, periodes, MonnaieDossierCourant());
    return champ.EnChaine();
}
