/*
 * Derives from an account number what an account editing screen shows, proposes by default and
 * accepts. Most functions are plain tests on the leading characters, where "C" marks a customer
 * and "F" a supplier. The VAT part rests on ColonneCompteNonApplicable, which AffichageTVA queries
 * column by column with root lists supplied by the caller. ValiderCompte chains the final checks
 * over a snapshot of the input, and reaches messages, lookups and saving only through the services
 * object it is given.
 */
#include "accounting/accounts/U_ModifCompteRegles.h"

#include "accounting/accounts/U_UtilsTVA.h"
#include "environment/donnees/D_BDDCommun.h"
#include "environment/gestion/U_ParametresCompta.h"
#include "environment/gestion/U_TypesGestion.h"
#include "foundation/texte/U_UtilsGestionGeneral.h"
#include "platform/dataset/TMemDataSet.h"

#include <QtCore/QRegularExpression>
#include <optional>

namespace {

// An empty number matches none of the roots, which callers that negate the result must handle
// themselves.
bool commenceParUnDe(const QString& numero, std::initializer_list<const char16_t*> racines) {
    for (const char16_t* r : racines)
        if (numero.startsWith(QStringView(r)))
            return true;
    return false;
}

// The first character is a digit between the two given.
bool premierChiffreEntre(const QString& numero, char16_t de, char16_t a) {
    // The emptiness test comes first because numero[0] needs at least one character; both bounds
    // are included.
    return !numero.isEmpty() && numero[0] >= QChar(de) && numero[0] <= QChar(a);
}

} // namespace

// ---- Account kinds

bool EstNumeroClient(const QString& Numero) {
    return Numero.startsWith(u'C');
}
bool EstNumeroFournisseur(const QString& Numero) {
    return Numero.startsWith(u'F');
}
bool EstNumeroTiers(const QString& Numero) {
    return EstNumeroClient(Numero) || EstNumeroFournisseur(Numero);
}
bool EstCompteStock(const QString& Numero) {
    // "31" and "380" qualify; "3", "30" and "39" do not.
    return Numero.size() >= 2 && Numero[0] == u'3' && premierChiffreEntre(Numero.mid(1), u'1', u'8');
}

// ---- VAT root lists

TRacinesTVA RacinesTVADossier() {
    TRacinesTVA r;
    ChargerRacinesParamTVA(r.TTC, r.Investissement, r.AchatsFranchise);
    return r;
}

// ---- VAT column rule

bool ColonneCompteNonApplicable(TMemDataSet& TableCompte, int Colonne, QString RacinesTTC,
                                QString RacinesInvestissement, QString RacinesAchatsFranchise,
                                const QString& NumCompte) {
    // True means the column does not apply to the account. Columns 0 and 1 apply to no account,
    // and 3 or anything outside 0 to 8 throws.
    if (Colonne < 0 || Colonne == 3 || Colonne > 8)
        throw EGestion(QStringLiteral("Colonne non gérée !"));
    if (Colonne <= 1)
        return true;
    // "#" asks for the dossier's own list, which keeps an empty list usable as a real value. One
    // marker loads the three lists, but only the marked ones are replaced; a caller passing real
    // lists avoids the load.
    if (RacinesTTC == u"#" || RacinesInvestissement == u"#" || RacinesAchatsFranchise == u"#") {
        const TRacinesTVA d = RacinesTVADossier();
        if (RacinesTTC == u"#")
            RacinesTTC = d.TTC;
        if (RacinesInvestissement == u"#")
            RacinesInvestissement = d.Investissement;
        if (RacinesAchatsFranchise == u"#")
            RacinesAchatsFranchise = d.AchatsFranchise;
    }
    // An empty NumCompte means the account of the table's current record.
    const QString numero =
        NumCompte.isEmpty() ? TableCompte.FieldByName(QStringLiteral("CPT_CODE"))->AsString() : NumCompte;
    const bool tiers = EstNumeroTiers(numero);
    const bool ttc = CompteDansListeRacines(numero, RacinesTTC);
    switch (Colonne) {
    case 2:
        // Columns 2 and 4 are exact opposites: column 2 applies to customers, suppliers and TTC
        // roots, column 4 to the rest.
        return !tiers && !ttc;
    case 4:
        return tiers || ttc;
    case 5:
    case 6:
        return ttc;
    default: { // 7, 8
        // Tested before the customer, supplier and TTC exclusion, so an account in this list keeps
        // columns 7 and 8 even when it is also under a TTC root.
        if (CompteDansListeRacines(numero, RacinesAchatsFranchise))
            return false;
        if (tiers || ttc)
            return true;
        // Read from the current record even when NumCompte is given, so the table must stand on
        // the account concerned. A missing field counts as false.
        const TField* intra = TableCompte.FindField(QStringLiteral("CPT_INTRA_COMM"));
        const bool autoliquidation = intra && intra->AsBoolean();
        // The column is dropped only when all three conditions hold; for a type 2 account, either
        // the flag or an investment root is enough to keep it.
        return TypeCompteTVA(numero, false) == 2 && !autoliquidation &&
               !CompteDansListeRacines(numero, RacinesInvestissement);
    }
    }
}

// ---- Defaults of a new account

QString LettrableParDefaut(const QString& Numero) {
    // "C0012" and "401500" give "O"; "512000" gives "N".
    return EstNumeroTiers(Numero) || commenceParUnDe(Numero, {u"401", u"411"}) ? QStringLiteral("O")
                                                                               : QStringLiteral("N");
}

TEncaissementTVA EncaissementTVADossier() {
    // Reads the four dossier flags in one go, so that TypeTVAParDefaut receives them as a plain
    // value.
    TEncaissementTVA e;
    e.SaisieClient = SaisieEncaissementClient();
    e.ExisteClient = ExisteCompteTVAEncaissementClient();
    e.SaisieFournisseur = SaisieEncaissementFournisseur();
    e.ExisteFournisseur = ExisteCompteTVAEncaissementFournisseur();
    return e;
}

QString TypeTVAParDefaut(const QString& Numero, const TEncaissementTVA& Encaissement) {
    // Service accounts get "E" whatever the flags say. A customer looks only at the two customer
    // flags and a supplier only at the two supplier flags; one of the pair is enough.
    const bool encaissement =
        EstComptePrestationVente(Numero) || EstComptePrestationAchat(Numero) ||
        (EstNumeroClient(Numero) && (Encaissement.SaisieClient || Encaissement.ExisteClient)) ||
        (EstNumeroFournisseur(Numero) && (Encaissement.SaisieFournisseur || Encaissement.ExisteFournisseur));
    return encaissement ? QStringLiteral("E") : QStringLiteral("D");
}

// ---- Reference chart

QString LibelleReferenceCompte(const QString& Numero, TMemDataSet& Racines) {
    if (!Racines.Active())
        return QString();
    // The longest root wins: "401200" tries "401200", "40120", "4012", "401", then "40". A number
    // of one character enters no iteration and gets an empty label.
    for (int n = std::min<int>(6, int(Numero.size())); n >= 2; --n) {
        const QVariant lib =
            Racines.Lookup(QStringLiteral("RR_RAC"), Numero.left(n), QStringLiteral("RR_LIB"));
        // A root that is found ends the search even if its label is empty.
        if (lib.isValid())
            return lib.toString();
    }
    return QString();
}

QString LibelleReferenceCompte(const QString& Numero) {
    return LibelleReferenceCompte(Numero, DataModuleBDDCommun().kbmMemTableRACINE_REFERENCE);
}

bool CompteDansRacinesCategories(const QString& Numero, const QStringList& CatRacines) {
    static const QRegularExpression separateurs(QStringLiteral("[;,]"));
    for (const QString& liste : CatRacines)
        for (const QString& r : liste.split(separateurs, Qt::SkipEmptyParts)) {
            // A blank entry, as in "60; ;61", survives SkipEmptyParts. Once trimmed it is empty
            // and would match every number, hence the test below.
            const QString racine = r.trimmed();
            if (!racine.isEmpty() && Numero.startsWith(racine))
                return true;
        }
    return false;
}

// ---- Display rules

bool AfficherDAS2(const QString& Numero, bool DepensesRecettes) {
    return DepensesRecettes && commenceParUnDe(Numero, {u"61", u"62", u"604", u"7069"});
}

QString LibelleSelectionUnites(const QString& Numero) {
    return EstCompteStock(Numero) ? QStringLiteral("Sélectionnez une seule unité par quantité")
                                  : QStringLiteral("Pour un usage restrictif sélectionnez des unités.");
}

bool AfficherPlanEcheancier(const QString& Numero, bool GestionEcheances) {
    return GestionEcheances && (EstNumeroTiers(Numero) || commenceParUnDe(Numero, {u"401", u"411"}));
}

bool AfficherNePasConserverRAN(bool Lettrable, const QString& CptCode) {
    // The emptiness test is needed because an empty code starts with none of the excluded roots
    // and would otherwise be accepted.
    return Lettrable && !CptCode.isEmpty() && !commenceParUnDe(CptCode, {u"6", u"7", u"F", u"C"});
}

bool AfficherRelanceClient(const QString& Numero, bool RelanceDossier) {
    return !Numero.isEmpty() && RelanceDossier && EstNumeroClient(Numero);
}

bool AfficherQuantite(const QString& Numero, bool GestionQuantites) {
    // Numbers beginning with a letter or with "0" are left out.
    return GestionQuantites && premierChiffreEntre(Numero, u'1', u'9');
}

bool AfficherBudget(const QString& Numero, bool GestionBudget, bool DroitBudget) {
    return GestionBudget && DroitBudget && commenceParUnDe(Numero, {u"6", u"7"});
}

bool CompteDeTypesChampLibre(const QString& Numero, const QString& Types) {
    // Each letter present in Types opens one family, and one match is enough: "CB" accepts "601"
    // and "411" but not "701". The "C" here is unrelated to the customer prefix.
    return (Types.contains(u'C') && Numero.startsWith(u'6')) ||
           (Types.contains(u'P') && Numero.startsWith(u'7')) ||
           (Types.contains(u'B') && premierChiffreEntre(Numero, u'1', u'5'));
}

TAffichageTVA AffichageTVA(TMemDataSet& TableCompte, const QString& Numero, const TRacinesTVA& Racines) {
    TAffichageTVA a;
    const auto applicable = [&](int colonne) {
        return !ColonneCompteNonApplicable(TableCompte, colonne, Racines.TTC, Racines.Investissement,
                                           Racines.AchatsFranchise, Numero);
    };
    a.Onglet =
        !Numero.isEmpty() && (EstNumeroTiers(Numero) || TypeCompteTVA(Numero, true) != 0 ||
                              CompteDansListeRacines(Numero, Racines.TTC) || EstCompteAcompteClient(Numero) ||
                              EstCompte4886Ou4887(Numero) || EstCompteAcompteFournisseur(Numero));
    // Within the tab exactly one of these two comes out true, columns 2 and 4 being opposites.
    if (a.Onglet) {
        a.CompteHT = applicable(2);
        a.CodeTVA = applicable(4);
    }
    // Evaluated even when the tab is hidden. An empty number must not get here, because the column
    // rule would fall back on the table's current record.
    if (!Numero.isEmpty()) {
        a.CA3 = applicable(7);
        a.CA12 = applicable(8);
        a.Autoliquidation = applicable(5);
    }
    a.References = a.CA3 || a.CA12;
    // Groups as (!CodeTVA || CompteHT): the position is 8 only when the VAT code is shown without
    // the other group, and 240 otherwise.
    a.GaucheCodeTVA = !a.CodeTVA || a.CompteHT ? 240 : 8;
    a.GaucheTypeTVA = a.References ? 240 : 8;
    return a;
}

// ---- Pickers

QString FiltreCollectifs() {
    // Only the bare codes "40" and "41" are excluded; longer codes that begin with them pass.
    return QStringLiteral("(CPT_COL = 'True') AND (CPT_CODE <> '40') AND (CPT_CODE <> '41')");
}

bool CollectifPropose(const QString& CodeCollectif, const QString& CptCode) {
    // The blank is part of the comparison: "41 " followed by anything suits a customer, whereas
    // "411 " does not.
    const QString debut = CodeCollectif.left(3);
    if (EstNumeroClient(CptCode))
        return debut == u"41 ";
    if (EstNumeroFournisseur(CptCode))
        return debut == u"40 ";
    if (debut == u"41 " || debut == u"40 ")
        return false;
    // For other accounts, the part before the first blank must begin the number: "512 " followed
    // by text is proposed for "512100". An empty code is a prefix of any number and is accepted.
    const qsizetype blanc = CodeCollectif.indexOf(u' ');
    return CptCode.startsWith(blanc < 0 ? CodeCollectif : CodeCollectif.left(blanc));
}

QString ConditionComptesHT(const QString& CptCode, const QString& RacinesTTC) {
    // Tested first, so a customer number under a TTC root gets the wide list instead of the
    // customer one. Suppliers share the final list with all remaining accounts.
    if (CompteDansListeRacines(CptCode, RacinesTTC))
        return QStringLiteral(
            "((CPT_CODE = '6*') OR (CPT_CODE = '7*') OR (CPT_CODE = '20*') OR (CPT_CODE = '21*') OR "
            "(CPT_CODE = '4886*') OR (CPT_CODE = '4887*'))");
    if (EstNumeroClient(CptCode))
        return QStringLiteral("((CPT_CODE = '7*') OR (CPT_CODE = '4887*'))");
    return QStringLiteral(
        "((CPT_CODE = '6*') OR (CPT_CODE = '20*') OR (CPT_CODE = '21*') OR (CPT_CODE = '4886*'))");
}

QString FiltreComptesHT(const QString& CptCode, const QString& RacinesTTC) {
    return QStringLiteral("(CPT_COL = FAUX) AND ") + ConditionComptesHT(CptCode, RacinesTTC);
}

QString WhereQueryCompteHT(const QString& CptCode, const QString& RacinesTTC) {
    QString condition = ConditionComptesHT(CptCode, RacinesTTC);
    // Each "=" in the condition is a comparison, as its literals contain none, so a global
    // replacement is enough: (CPT_CODE = '7*') becomes (CPT_CODE LIKE '7*'). The CPT_COL test is
    // added afterwards to keep its own "=".
    condition.replace(u'=', QStringLiteral("LIKE"));
    return QStringLiteral("(CPT_COL = FALSE) AND ") + condition;
}

TAspectMultiHT AspectMultiHT(int NbComptes) {
    TAspectMultiHT a;
    a.Gras = NbComptes > 0;
    const QString debut = QStringLiteral("Multi hors-taxe pour la saisie comptable");
    if (NbComptes <= 0)
        a.Bulle = debut + QStringLiteral(" (aucun compte)");
    else if (NbComptes == 1)
        a.Bulle = debut + QStringLiteral(" (1 compte)");
    else
        a.Bulle = debut + QStringLiteral(" (%1 comptes)").arg(NbComptes);
    return a;
}

QString LibelleMasqueSaisie(const QString& Code, bool Trouve, const QString& Libelle) {
    // Comes before the Trouve test, so an empty code does not raise the "inexistant" message.
    if (Code.isEmpty())
        return QString();
    if (Trouve)
        return Libelle;
    return QStringLiteral("!!! Code écriture type inexistant: ") + Code + QStringLiteral(" !!!");
}

QStringList NiveauxRelance() {
    QStringList l;
    // Item i stands for level i + 1, which puts "Sans relance" at index 9.
    for (int i = 1; i <= 9; ++i)
        l << QString::number(i);
    l << QStringLiteral("Sans relance");
    return l;
}

// ---- Checks at validation

QString QuestionRadicalAssimile(const QString& Numero, const QString& Radical,
                                const QString& RadicalOrigine) {
    // An unchanged radical is not questioned, including one confirmed earlier, since
    // ControlerRadicalAssimile stores it as the new origin.
    if (Radical == RadicalOrigine)
        return QString();
    const bool gestion = EstCompteCharge(Numero) || EstCompteProduit(Numero);
    const bool radicalGestion = EstCompteCharge(Radical) || EstCompteProduit(Radical);
    if (gestion && EstCompteBilan(Radical))
        return QStringLiteral("ATTENTION ! Un compte de gestion vers un compte de bilan est incompatible ! "
                              "\r\nEtes vous sûr ?");
    if (EstCompteBilan(Numero) && radicalGestion)
        return QStringLiteral("ATTENTION ! Un compte de bilan vers un compte de gestion est incompatible ! "
                              "\r\nEtes vous sûr ?");
    return QString();
}

int ControlerRadicalAssimile(const QString& Numero, const QString& Radical, QString& RadicalOrigine,
                             const std::function<bool(const QString&)>& Question) {
    const QString question = QuestionRadicalAssimile(Numero, Radical, RadicalOrigine);
    if (question.isEmpty())
        return 1;
    // On a "no", RadicalOrigine keeps its value, so the same radical is questioned again at the
    // next check. Question must be callable whenever there is a text to ask.
    if (!Question(question))
        return 0;
    RadicalOrigine = Radical;
    return 1;
}

bool CollectifCompatible(const QString& Collectif, const QString& Numero) {
    // Only the part before the first blank counts. No collective suits any number; "41" requires a
    // "C" number and so rejects "411000", while "411" accepts it as an ordinary prefix.
    const qsizetype blanc = Collectif.indexOf(u' ');
    const QString code = blanc < 0 ? Collectif : Collectif.left(blanc);
    if (code.isEmpty())
        return true;
    if (code == u"41")
        return EstNumeroClient(Numero);
    if (code == u"40")
        return EstNumeroFournisseur(Numero);
    return Numero.startsWith(code);
}

// The checks run in order and stop at the first refusal, so the user sees one problem at a time.
TResultatSauvegardeCompte ValiderCompte(const TSaisieValidationCompte& s, TServicesValidationCompte& v) {
    using F = TFocusValidationCompte;
    // Shows the message before moving to the field; without a focus value the current field is
    // left as it is.
    auto refus = [&v](const QString& texte, std::optional<F> focus) {
        v.Avertir(texte);
        if (focus)
            v.Montrer(*focus);
        return TResultatSauvegardeCompte::Refuse;
    };
    if (v.ControlerRadicalAssimile() == 0)
        return TResultatSauvegardeCompte::Refuse;
    if (!s.Assimile.isEmpty() && !v.DansPlanReference(s.Assimile))
        return refus(QStringLiteral("Le radical assimilé ne fait pas partie du plan de référence !"),
                     F::Assimile);
    if (!s.NumeroCorrect)
        return refus(QStringLiteral("Numéro de compte comptable incorrect !"), std::nullopt);
    // An assimilated radical has already been checked against the chart above and stands in for
    // the number, so the number itself is tested only without one.
    if (s.ControleCabinet && s.Assimile.isEmpty() && !v.DansPlanReference(s.Numero))
        return refus(QStringLiteral("Compte \"%1\" non présent dans le plan de référence \"%2\" !")
                         .arg(s.Numero, s.PlanReference),
                     std::nullopt);
    // Trimmed so that a code made of blanks counts as no code, both here and in the question about
    // the missing VAT setup.
    const QString codeTVA = s.CodeTVA.trimmed();
    if (s.CodeTVAActif && !codeTVA.isEmpty() && !v.CodeTVAExiste(codeTVA))
        return refus(QStringLiteral("Le code TVA n'existe pas !"), F::CodeTVA);
    if (!CollectifCompatible(s.Collectif, s.Numero))
        return refus(QStringLiteral("Le collectif n'est pas compatible avec le compte !"), F::Collectif);
    // The question comes last in the condition, so the user is asked only when the other terms
    // hold. A "no" moves to the first visible VAT group and refuses without a further message.
    if (!s.PosteLib.isEmpty() && codeTVA.isEmpty() && s.OngletsTVAPosteVisibles &&
        !v.Question(
            QStringLiteral("Vous allez créer un poste sans paramétrage de TVA, voulez-vous continuer ?"))) {
        if (s.GroupeCompteHTVisible)
            v.Montrer(F::CompteHT);
        else if (s.GroupeCodeTVAVisible)
            v.Montrer(F::CodeTVA);
        return TResultatSauvegardeCompte::Refuse;
    }
    // Concerns only a renumbering: an empty CptCode or an unchanged number skips the lookup of
    // locked lines.
    if (s.Numero != s.CptCode && !s.CptCode.isEmpty() && v.CompteAvecLignesBloquees(s.CptCode))
        return refus(
            QStringLiteral(
                "Impossible de modifier un compte possédant des écritures validées ou historisées !"),
            F::Numero);
    // Placed after the other checks because accepting it creates the grouping; a refusal higher up
    // therefore leaves no new grouping behind. It is created before saving the account that refers
    // to it.
    if (!s.Regroupement.isEmpty() && !v.RegroupementExiste(s.Regroupement)) {
        if (!v.Question(
                QStringLiteral("Le code regroupement saisi n'existe pas !\r\nVoulez-vous le créer ?"))) {
            v.Montrer(F::Regroupement);
            return TResultatSauvegardeCompte::Refuse;
        }
        v.CreerRegroupement(s.Regroupement);
    }
    return v.Enregistrer();
}
