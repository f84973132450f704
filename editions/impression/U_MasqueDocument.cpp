/*
 * Turns a filing-plan mask into a document name by replacing its bracketed codes. Values recorded
 * through AjouterCodeValeur are kept as "[CODE]=value" lines and replaced first, then the ranges
 * built from them, then the codes computed from the open dossier, so a recorded value wins over a
 * computed one. NomDocument drives this and falls back on other titles when the result is blank.
 * DateGed reads the same recorded list, so the values must be added before either is called.
 */
#include "editions/impression/U_MasqueDocument.h"

#include "data/U_NomsBases.h"
#include "data/U_UtilsDiversRequetes.h"
#include "data/U_ZuvDataBase.h"
#include "data/U_ZuvQuery.h"
#include "environment/gestion/U_ContexteGestion.h"
#include "environment/gestion/U_DatesExercice.h"
#include "environment/gestion/U_UtilsGestion.h"
#include "environment/ouverture/U_BasesDossier.h"
#include "environment/securite/U_Securite.h"
#include "foundation/fichiers/U_UtilsDiversFichiers.h"
#include "foundation/texte/U_UtilsDiversTexte.h"
#include "platform/DateJour.h"
#include "platform/Plateforme.h"

#include <QtCore/QDate>
#include <array>
#include <exception>

namespace {

bool paieEnCours() {
    return (AppliEnCours & aPaie) != 0;
}

// The "everything" bounds of a code (upper case), which are recorded empty.
QStringList bornesCompletes(const QString& Code) {
    struct TBorne {
        const char* code;
        std::initializer_list<const char*> valeurs;
    };
    // A value equal to one of the code's bounds is recorded empty. With "1" for CPT_DEB and
    // "999999999999" for CPT_FIN, both are emptied and "[CPT_FOURCHETTE]" disappears from the name
    // instead of showing a meaningless range.
    static const TBorne fixes[] = {
        {"ETAB_FIN", {"ZZZZ"}},
        {"SAL_FIN", {"ZZZZZZ"}},
        {"CPT_DEB", {"1", "C", "F"}},
        {"CPT_FIN", {"999999999999", "CZZZZZZZZZZZZ", "FZZZZZZZZZZZZ"}},
        {"CPT_CLID", {"C"}},
        {"CPT_CLIF", {"CZZZZZZZZZZZZ"}},
        {"CPT_FOUD", {"F"}},
        {"CPT_FOUF", {"FZZZZZZZZZZZZ"}},
        {"BDX_FIN", {"ZZZZZZZZZZ"}},
        {"CONV_FIN", {"ZZZZZ"}},
        {"CYCL_FIN", {"Z"}},
        {"DOS_FIN", {"ZZZZZZZZZZ"}},
        {"IMMO_FIN", {"ZZZZZZ"}},
        {"JNL_FIN", {"ZZZZ"}},
        {"TVA_FIN", {"ZZZZZZZZZZZZZZZZ"}},
    };
    QStringList r;
    for (const TBorne& b : fixes)
        if (Code == QLatin1String(b.code))
            for (const char* v : b.valeurs)
                r << QLatin1String(v);
    // These bounds depend on the running application, so they are worked out at each call and stay
    // out of the static table, which is built once.
    const bool paie = paieEnCours();
    if (Code == u"REG_FIN")
        r << (paie ? QStringList{QStringLiteral("9999")}
                   : QStringList{QStringLiteral("ZZZZ"), QStringLiteral("ZZZ")});
    else if (Code == u"SEC_FIN")
        r << (paie ? QStringList{QStringLiteral("ZZ")}
                   : QStringList{QString(20, u'Z'), QString(16, u'Z'), QStringLiteral("ZZZZ")});
    else if (Code == u"GRP_FIN" && paie)
        r << QStringLiteral("9999");
    return r;
}

// Range codes: "[X_FOURCHETTE]" from a start code and an end code, in this order.
struct TFourchetteMasque {
    const char* prefixe;
    const char* debut;
    const char* fin;
};
// The array size must follow the number of entries. The order has no effect on the replacement,
// since each code is searched whole with its brackets: "[CPT_FOURCHETTE]" is not found inside
// "[CPT_CLI_FOURCHETTE]".
constexpr std::array<TFourchetteMasque, 18> Fourchettes{{
    {"CONV", "CONV_DEB", "CONV_FIN"},
    {"CPT", "CPT_DEB", "CPT_FIN"},
    {"CPT_CLI", "CPT_CLID", "CPT_CLIF"},
    {"CPT_FOU", "CPT_FOUD", "CPT_FOUF"},
    {"CPT_GEN", "CPT_GEND", "CPT_GENF"},
    {"CYCL", "CYCL_DEB", "CYCL_FIN"},
    {"DOS", "DOS_DEB", "DOS_FIN"},
    {"ETAB", "ETAB_DEB", "ETAB_FIN"},
    {"SAL", "SAL_DEB", "SAL_FIN"},
    {"GRP", "GRP_DEB", "GRP_FIN"},
    {"REG", "REG_DEB", "REG_FIN"},
    {"IMMO", "IMMO_DEB", "IMMO_FIN"},
    {"JNL", "JNL_DEB", "JNL_FIN"},
    {"MILL", "MILL_DEB", "MILL_FIN"},
    {"PER", "PER_DEB", "PER_FIN"},
    {"SEC", "SEC_DEB", "SEC_FIN"},
    {"TVA", "TVA_DEB", "TVA_FIN"},
    {"BDX", "BDX_DEB", "BDX_FIN"},
}};

QString crochets(const char* code) {
    return u'[' + QLatin1String(code) + u']';
}

QString texteFourchette(const QString& Debut, const QString& Fin) {
    if (Debut.isEmpty() && Fin.isEmpty())
        return QString();
    // "1" and "5" give "1 à 5"; equal bounds or a single filled one give that value alone.
    if (Debut == Fin || Fin.isEmpty())
        return Debut;
    if (Debut.isEmpty())
        return Fin;
    return QStringLiteral("%1 à %2").arg(Debut, Fin);
}

QString date(double Jour) {
    const QDate d = JourEnDate(Jour);
    // A day of zero or less means no date and gives an empty text.
    return Jour > 0 && d.isValid() ? d.toString(QStringLiteral("dd/MM/yyyy")) : QString();
}

// A text that may raise is read as empty: the name falls back instead.
template <class F> QString sansErreur(F&& Lire) {
    try {
        return Lire();
    } catch (const EAbort&) {
        throw;
    } catch (const std::exception&) {
        return QString();
    }
}

} // namespace

// ---------------------------------------------------------------------------------------------

qsizetype TMasqueDocument::indexCode(const QString& Code) const {
    // Including the "=" makes the whole code match, not just its beginning.
    const QString prefixe = Code + u'=';
    for (qsizetype i = 0; i < FListeCodeValeur.size(); ++i)
        if (FListeCodeValeur.at(i).startsWith(prefixe))
            return i;
    return -1;
}

void TMasqueDocument::AjouterCodeValeur(const QString& Code, const QString& Valeur) {
    QString code = Code.trimmed().toUpper();
    QString valeur = Valeur;
    // The bounds are looked up by the bare code, so this comes before the brackets are added: "
    // cpt_fin " with "999999999999" ends up as "[CPT_FIN]=".
    if (bornesCompletes(code).contains(Valeur.trimmed().toUpper()))
        valeur.clear();
    if (!code.startsWith(u'[') && !code.endsWith(u']'))
        code = u'[' + code + u']';
    // Removes the earlier entry so that a code stands once in the list and the last value given
    // wins.
    for (qsizetype i = indexCode(code); i >= 0; i = indexCode(code))
        FListeCodeValeur.removeAt(i);
    FListeCodeValeur.append(code + u'=' + valeur.trimmed());
}

QString TMasqueDocument::Valeur(const QString& Code) const {
    const qsizetype i = indexCode(Code);
    // Code must carry its brackets, as it is stored. An absent code and one recorded empty both
    // read as empty; Contient tells them apart.
    return i < 0 ? QString() : FListeCodeValeur.at(i).mid(Code.size() + 1);
}

bool TMasqueDocument::Contient(const QString& Code) const {
    return indexCode(Code) >= 0;
}

QString MasquePlanClassement(const QString& FctCode) {
    if (FctCode.trimmed().isEmpty())
        return QString();
    auto q = CreerObjetRequete(kCCommun,
                               QStringLiteral("SELECT PC_MASQUE FROM PLAN_CLASSEMENT WHERE (FONC_CODE = %1)")
                                   .arg(LitteralTexteJet(FctCode)));
    // No row for the function means no mask, which NomDocument treats like an empty one.
    return q->IsEmpty() ? QString() : q->FieldByName(QStringLiteral("PC_MASQUE"))->AsString();
}

QString TMasqueDocument::AppliquerMasque(const QString& Masque, const QString& NomDocParDefaut,
                                         const QString& Compte) {
    // A title recorded by the caller wins over the default. The one added here stays in the list,
    // so later calls on the same object use it too.
    if (!NomDocParDefaut.isEmpty() && !Contient(QStringLiteral("[TITRE]")))
        AjouterCodeValeur(QStringLiteral("TITRE"), NomDocParDefaut);
    QString nom = Masque;
    for (const QString& ligne : std::as_const(FListeCodeValeur)) {
        // The first "=" separates code and value, so a value may itself contain one.
        const qsizetype egal = ligne.indexOf(u'=');
        nom.replace(ligne.left(egal), ligne.mid(egal + 1));
    }
    for (const TFourchetteMasque& f : Fourchettes) {
        const QString code = u'[' + QLatin1String(f.prefixe) + QStringLiteral("_FOURCHETTE]");
        // The bounds come from the recorded values; a range with none recorded is replaced by an
        // empty text.
        if (nom.contains(code))
            nom.replace(code, texteFourchette(Valeur(crochets(f.debut)), Valeur(crochets(f.fin))));
    }
    // The codes below need an open dossier; without one they stay in the name as written.
    if (!DossierOuvert())
        return nom;
    // The value is passed as a function and computed only if the mask contains the code, which
    // spares the reads behind unused codes.
    const auto remplacer = [&nom](const char* code, const auto& valeur) {
        const QString c = QLatin1String(code);
        if (nom.contains(c))
            nom.replace(c, valeur());
    };
    const QString aujourdhui = QDate::currentDate().toString(QStringLiteral("dd/MM/yyyy"));
    remplacer("[CODE_DOSSIER]", [] { return CodeDossierCourant(); });
    remplacer("[DATE_DEX_N]", [] { return date(DateDebutExerciceCourant()); });
    remplacer("[DATE_FEX_N]", [] { return date(DateFinExerciceCourant()); });
    remplacer("[NOM_DOSSIER]", [] { return NomDossierCourant(); });
    remplacer("[TITRE_DOSSIER]", [] { return TitreDossierCourant(); });
    remplacer("[RS_DOSSIER]", [] { return ContexteGestion().EnregDossier.DOS_RS; });
    remplacer("[ANNEE_FEX_N]", [] {
        const QDate fin = JourEnDate(DateFinExerciceCourant());
        // Without a valid closing date the year is left empty.
        return fin.isValid() && DateFinExerciceCourant() > 0 ? QString::number(fin.year()) : QString();
    });
    remplacer("[DATE]", [&] { return aujourdhui; });
    remplacer("[EDIT_DATE]", [&] { return aujourdhui; });
    if (paieEnCours()) {
        const TCrochetsBasesDossier& paie = CrochetsBasesDossier();
        // A period the open vintage does not give leaves its dates empty.
        const auto bornes = [&paie](int periode) {
            try {
                // The payroll callbacks may be unset; an empty period then gives empty dates, as
                // does one that raises.
                return paie.BornesPeriodePaie ? paie.BornesPeriodePaie(periode) : TPeriode{};
            } catch (const EAbort&) {
                throw;
            } catch (const std::exception&) {
                return TPeriode{};
            }
        };
        remplacer("[MILLESIME]", [&] {
            const int m = paie.MillesimePaie ? paie.MillesimePaie() : 0;
            return m == 0 ? QString() : QString::number(m);
        });
        // In payroll the span runs from the start of period 1 to the end of period 12, while
        // accounting takes the dates of the current financial year.
        remplacer("[DATE_DEB_N]", [&] { return date(bornes(1).Deb); });
        remplacer("[DATE_DEB]", [&] { return date(bornes(1).Deb); });
        remplacer("[DATE_FIN_N]", [&] { return date(bornes(12).Fin); });
        remplacer("[DATE_FIN]", [&] { return date(bornes(12).Fin); });
    } else {
        remplacer("[SITUATION]", [] { return LibelleExerciceSituation(); });
        remplacer("[DATE_DEB_N]", [] { return date(DateDebutExerciceCourant()); });
        remplacer("[DATE_DEB]", [] { return date(DateDebutExerciceCourant()); });
        remplacer("[DATE_FIN_N]", [] { return date(DateFinExerciceCourant()); });
        remplacer("[DATE_FIN]", [] { return date(DateFinExerciceCourant()); });
        remplacer("[DATE_REV]", [] { return date(DateRevisionDossier()); });
        // Without an account the code is left in the name.
        if (!Compte.isEmpty())
            remplacer("[CPT_CLIE]", [&] { return Compte; });
    }
    return nom;
}

QString TMasqueDocument::NomDocument(const QString& FctCode, const QString& NomDocParDefaut, bool Corriger,
                                     const QString& Compte) {
    QString nom;
    // An error while reading the mask counts as no mask, so the edition still gets a name. Errors
    // raised while applying it are not caught here.
    const QString masque = sansErreur([&] { return MasquePlanClassement(FctCode); });
    if (!masque.trimmed().isEmpty()) {
        nom = AppliquerMasque(masque, NomDocParDefaut, Compte);
        // Forbidden characters are removed from a name made by the mask; the fallback titles below
        // are returned as they are.
        if (Corriger)
            nom = SupprimerCaracteresInterdits(nom);
    }
    // A mask can come out blank, for instance "[CPT_FOURCHETTE]" alone with complete bounds. The
    // default title is then tried, next the function's label and last the application's title.
    if (nom.trimmed().isEmpty())
        nom = NomDocParDefaut;
    if (nom.trimmed().isEmpty())
        nom = sansErreur([&] { return LibelleFonction(FctCode); });
    if (nom.trimmed().isEmpty())
        nom = TitreApplication();
    return nom;
}

double TMasqueDocument::DateGed(const QString& FctCode) const {
    // Looks at recorded values only: the dates AppliquerMasque computes are not stored. The end
    // date is preferred to the start date, and zero stands for no date.
    double d = ChaineEnDateOuZero(Valeur(QStringLiteral("[DATE_FIN]")));
    if (d == 0)
        d = ChaineEnDateOuZero(Valeur(QStringLiteral("[DATE_DEB]")));
    if (d != 0)
        return d;
    const QString code = FctCode.trimmed();
    if (!DossierOuvert() || !(AppliEnCours & aCompta) || code.isEmpty())
        return 0;
    // With no recorded date, a function listed in TableORI takes the dossier's revision date, in
    // accounting with a dossier open.
    for (const TEnregORI& ori : TableORI())
        if (ori.FctCode == code)
            return DateRevisionDossier();
    return 0;
}

QString ConditionSQLMasque(const QString& Valeur) {
    // One wildcard or bracket is enough to switch to LIKE: "F*" gives a LIKE condition, "F001" an
    // equality.
    const bool masque =
        Valeur.contains(u'*') || Valeur.contains(u'?') || Valeur.contains(u'[') || Valeur.contains(u']');
    return (masque ? QStringLiteral("LIKE %1") : QStringLiteral("= %1")).arg(LitteralTexteSQL(Valeur));
}
