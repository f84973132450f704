/*
 * Gives the live fields of a sheet their values, with Evaluer as the common entry point. Rubrics
 * and dynamic calculations reach their data source through champDonnees and ecrireDonnees, which
 * may move its current record, so fields sharing a dataset also share its position. Calculations
 * pull their operands recursively: the evaluator calls ConversionOperande, which finds the field
 * in ListeComposants and computes it first when it is itself a calculation. A cached result stops
 * that recursion, so InvaliderResultat must run before a changed formula or operand can show.
 */
#include "editions/cde/U_CalculCDE.h"

#include "editions/cde/U_BandesCDE.h"
#include "foundation/monnaie/U_UtilsDiversFormat.h"
#include "foundation/noyau/U_JournalErreurs.h"
#include "foundation/texte/U_UtilsDiversTexte.h"
#include "platform/DateJour.h"
#include "platform/Formats.h"
#include "platform/dataset/TMemDataSet.h"

#include <QtCore/QDateTime>
#include <QtCore/QScopeGuard>
#include <QtGui/QPainter>
#include <cmath>

namespace {

// The value and the caption of a field that could not be computed.
void marquer(TCChampDynamique& Champ, const QString& Marque) {
    // Both members are written directly, so the marker does not pass through the setters used for
    // ordinary values.
    Champ.Valeur = Marque;
    Champ.Caption = Marque;
}

// The parts of a code before and after its first ";".
QString avantPointVirgule(const QString& Code) {
    // "A;B;C" gives "A" here and "B;C" in apresPointVirgule; a code without ";" is returned whole,
    // with an empty key.
    return Code.section(u';', 0, 0);
}
QString apresPointVirgule(const QString& Code) {
    const qsizetype p = Code.indexOf(u';');
    return p < 0 ? QString() : Code.mid(p + 1);
}
QString codeFusion(const QString& Champ, const QString& Cle) {
    return Cle.isEmpty() ? Champ : Champ + u';' + Cle;
}

// The field of the data source in the record of the key (the current record for an empty key).
TField& champDonnees(TMemDataSet* Donnees, const QString& Cle, const QString& Champ) {
    if (!Donnees)
        throw EDatabaseError(QStringLiteral("Objet d'accès aux données non reconnu"));
    // A successful search leaves the dataset on the key's record, and callers rely on that
    // position afterwards. With an empty key the position is left to whoever moved the dataset
    // last.
    if (!Cle.isEmpty() && !Donnees->FindKey({QVariant(Cle)}))
        throw EDatabaseError(QStringLiteral("Clé de fusion non trouvée !"));
    return *Donnees->FieldByName(Champ);
}

// Writes the value into the field of the key's record when it differs. A value that cannot be
// stored or posted cancels the edit, is logged and raises: the caller must not believe it saved.
void ecrireDonnees(TMemDataSet* Donnees, const QString& Cle, const QString& Champ, const QString& Valeur,
                   const QString& Code) {
    TField& f = champDonnees(Donnees, Cle, Champ);
    // An equal text returns before any change of state, so an unchanged entry causes neither Edit
    // nor Post.
    if (f.AsString() == Valeur)
        return;
    // Kept outside the try: a refusal to enter edit mode reaches the caller without Cancel and
    // without a log line.
    if (Donnees->State() != dsEdit && Donnees->State() != dsInsert)
        Donnees->Edit();
    try {
        f.SetAsString(Valeur);
        Donnees->Post();
    } catch (const std::exception& e) {
        // A failure of Cancel is swallowed so that the first error is the one logged and rethrown
        // below.
        try {
            Donnees->Cancel();
        } catch (const std::exception&) {
        }
        EcrireLigneErreur(QStringLiteral("Mise à jour de la rubrique \"%1\" impossible (%2)")
                              .arg(Code, MessageException(e)));
        throw;
    }
}

} // namespace

// ---- TCDyna ----

TEnregComposant TCDyna::Copier() const {
    TEnregDyna e;
    CopierDyna(e);
    return e;
}

void TCDyna::Coller(const TEnregComposant& Enreg) {
    // std::get throws std::bad_variant_access when the record is of another kind, so the caller
    // must match records to component types.
    CollerDyna(std::get<TEnregDyna>(Enreg));
}

void TCDyna::Evaluer() {
    if (SurEvaluer)
        SurEvaluer(this);
}

// ---- TCRubrique ----

TEnregComposant TCRubrique::Copier() const {
    TEnregRubrique e;
    CopierDyna(e);
    e.LongueurMax = TailleChamp;
    return e;
}

void TCRubrique::Coller(const TEnregComposant& Enreg) {
    const auto& e = std::get<TEnregRubrique>(Enreg);
    CollerDyna(e);
    TailleChamp = e.LongueurMax;
}

void TCRubrique::Evaluer() {
    Fusion();
}

QString TCRubrique::ChampDeFusion() const {
    return avantPointVirgule(Code);
}
QString TCRubrique::CleDeFusion() const {
    return apresPointVirgule(Code);
}
void TCRubrique::SetChampDeFusion(const QString& Valeur) {
    // Only the new part is cut to 64 characters. It must not contain ";": writing "A;B" with key
    // "K" gives "A;B;K", read back as field "A" and key "B;K".
    SetCode(codeFusion(Valeur.left(64), CleDeFusion()));
}
void TCRubrique::SetCleDeFusion(const QString& Valeur) {
    SetCode(codeFusion(ChampDeFusion(), Valeur.left(64)));
}

void TCRubrique::Fusion() {
    try {
        // The lookup finishes before SetEnChaine is called, so a missing key or field leaves the
        // former value in place and only the caption shows the failure.
        SetEnChaine(champDonnees(Donnees, CleDeFusion(), ChampDeFusion()).AsString());
    } catch (const std::exception& e) {
        EcrireLigneErreur(
            QStringLiteral("Fusion de la rubrique \"%1\" impossible (%2)").arg(Code, MessageException(e)));
        Caption = QStringLiteral("#CHAMP");
    }
}

void TCRubrique::MAJDonnees() {
    ecrireDonnees(Donnees, CleDeFusion(), ChampDeFusion(), EnChaine(), Code);
}

void TCRubrique::SetModifie(bool Valeur) {
    if (Valeur == FModifie)
        return;
    FModifie = Valeur;
    // The band's mark is only ever set here; clearing the field's flag leaves it, since other
    // fields of the band may be modified.
    if (Valeur && BandeMere())
        BandeMere()->Modifie = true;
    if (CouleurModif != -1)
        Color = Valeur ? quint32(CouleurModif) : 0x00BFD3ADu;
}

void TCRubrique::AnnulerSaisie() {
    SetEnChaine(EstNumerique(EnChaine()) ? QStringLiteral("0") : QString());
    // SetModifie ignores an unchanged flag. Raising it first guarantees that the second call is a
    // real change, so the band is marked and the unmodified colour is applied even if the field
    // was not modified before.
    SetModifie(true);
    SetModifie(false);
}

// ---- TCCalcul ----

TCCalcul::TCCalcul() {
    // The callback holds this object's address, so the calculation must stay where it was built; a
    // copied callback would still resolve operands in the first object.
    FEvaluateur.SurErreurConversion = [this](const QString& Operande) {
        return ConversionOperande(Operande);
    };
}

TCCalcul::~TCCalcul() = default;

void TCCalcul::CollerCalcul(const TEnregCalcul& e) {
    CollerDyna(e);
    TypeCalcul = TTypeCalcul(e.TypeCalcul);
    SetRegle(e.Formule);
}

void TCCalcul::CopierCalcul(TEnregCalcul& e) const {
    CopierDyna(e);
    e.TypeCalcul = TypeCalcul;
    e.Formule = FRegle;
}

TEnregComposant TCCalcul::Copier() const {
    TEnregCalcul e;
    CopierCalcul(e);
    return e;
}

void TCCalcul::Coller(const TEnregComposant& Enreg) {
    CollerCalcul(std::get<TEnregCalcul>(Enreg));
}

void TCCalcul::Evaluer() {
    Calculer(false);
}

void TCCalcul::SetBandeMere(TCBande* Bande) {
    // Read before the base call changes BandeMere; afterwards there would be no way to tell the
    // former band's list from one supplied by the program.
    const TListeComposants* precedente = BandeMere() ? &BandeMere()->ComposantsEnfants() : nullptr;
    TCChampDynamique::SetBandeMere(Bande);
    // A list given by the program stays; the band's follows the band.
    if (!ListeComposants || ListeComposants == precedente)
        ListeComposants = Bande ? &Bande->ComposantsEnfants() : nullptr;
}

double TCCalcul::ConversionOperande(const QString& Operande) {
    // "[TVA]" is looked up as "TVA"; a missing closing bracket is accepted.
    if (Operande.startsWith(u'[')) {
        QString code = Operande.mid(1);
        if (code.endsWith(u']'))
            code.chop(1);
        TCChampDynamique* champ = ListeComposants ? ListeComposants->Champ(code) : nullptr;
        if (champ) {
            // Only calculations are computed on demand. Other kinds of field give their present
            // value, so they must be evaluated before the calculations that use them.
            if (auto* calcul = dynamic_cast<TCCalcul*>(champ)) {
                // A calculation that needs its own value (directly or through others) has none.
                if (calcul->FEnCalcul) {
                    EcrireLigneErreur(
                        QStringLiteral("Calcul circulaire : \"%1\" dans %2").arg(Operande, Code));
                    throw EMoteurImpression(ceAutreErreur, Operande);
                }
                calcul->Calculer(false);
            }
            // An empty field counts as 0 without attempting a conversion.
            return champ->EnChaine().isEmpty() ? 0.0 : champ->EnDecimal();
        }
        EcrireLigneErreur(QStringLiteral("Opérande \"%1\" non trouvée dans %2").arg(Operande, Code));
        if (OperandeObligatoire)
            throw EMoteurImpression(ceRubriqueNonTrouvee, Operande);
        return 0;
    }
    if (SurRefNonTrouvee)
        return SurRefNonTrouvee(Operande);
    EcrireLigneErreur(QStringLiteral("Opérande \"%1\" non trouvée dans %2").arg(Operande, Code));
    throw EMoteurImpression(ceRubriqueNonTrouvee, Operande);
}

// With no cached result and an empty formula, the value is left alone and only SurCalculer runs.
void TCCalcul::Calculer(bool Forcer) {
    if (Forcer)
        InvaliderResultat();
    if (ResultatEnCache()) {
        SetEnDecimal(double(FResultatCalcul) / 10000);
    } else if (!FRegle.isEmpty()) {
        FEnCalcul = true;
        // Resets the flag on exceptions as well; left raised, it would make every later reference
        // to this field look circular.
        const auto fin = qScopeGuard([this] { FEnCalcul = false; });
        try {
            FEvaluateur.Formule = FRegle;
            const double valeur = FEvaluateur.Calculer();
            // Sum and difference start from the value already shown. With 100 shown and a formula
            // giving 20, tcSomme gives 120 and caches 1200000; another unforced call shows 120
            // again, while a forced one adds once more and gives 140.
            switch (TypeCalcul) {
            case tcAucun:
                SetEnDecimal(valeur);
                break;
            case tcSomme:
                SetEnDecimal(EnDecimal() + valeur);
                break;
            case tcDifference:
                SetEnDecimal(EnDecimal() - valeur);
                break;
            }
            // A result beyond the cache's range is computed again next time.
            const double dixMilliemes = std::round(EnDecimal() * 10000);
            // The bound lies below the largest qint64, so the conversion is defined and no result
            // can equal SansResultat. NaN and infinities stay uncached too.
            if (std::isfinite(dixMilliemes) && std::fabs(dixMilliemes) < 9.2e18)
                FResultatCalcul = qint64(dixMilliemes);
        } catch (const EEvaluateur& e) {
            // The cache is filled only at the end of a successful evaluation, so a marked field is
            // tried again at the next call.
            marquer(*this, e.Categorie() == TCategorieEvaluateur::DivisionParZero
                               ? QStringLiteral("#DPZ")
                               : QStringLiteral("#CALCUL"));
        } catch (const std::exception&) {
            marquer(*this, QStringLiteral("#CALCUL"));
        }
    }
    if (SurCalculer)
        SurCalculer(this);
}

// ---- TCCalculDyna ----

TCCalculDyna::TCCalculDyna() {
    // An unknown "[CODE]" in a formula read from the data counts as 0 instead of failing the whole
    // calculation.
    OperandeObligatoire = false;
}

TEnregComposant TCCalculDyna::Copier() const {
    TEnregCalculDyna e;
    CopierCalcul(e);
    e.ChampFormule = ChampDeFusion;
    return e;
}

void TCCalculDyna::Coller(const TEnregComposant& Enreg) {
    const auto& e = std::get<TEnregCalculDyna>(Enreg);
    CollerCalcul(e);
    ChampDeFusion = e.ChampFormule;
}

QString TCCalculDyna::ChampDeReponse() const {
    return avantPointVirgule(Code);
}
QString TCCalculDyna::CleDeFusion() const {
    return apresPointVirgule(Code);
}

void TCCalculDyna::Fusion() {
    // SetRegle does not touch the cache; without this, Calculer(false) would show the result of
    // the previous formula.
    InvaliderResultat();
    try {
        QString formule = RetirerZeroTerminal(champDonnees(Donnees, CleDeFusion(), ChampDeFusion).AsString());
        // The first lookup has already placed the dataset on the key's record, so the answer field
        // is read from that same record.
        if (formule == u"#CHAMP_DESTINATION")
            formule = Donnees->FieldByName(ChampDeReponse())->AsString();
        SetRegle(formule);
    } catch (const std::exception&) {
        // With no formula and no cached result, the Calculer that follows in Evaluer evaluates
        // nothing and does not overwrite the "#CHAMP" caption.
        SetRegle(QString());
        Caption = QStringLiteral("#CHAMP");
    }
}

void TCCalculDyna::Evaluer() {
    Fusion();
    Calculer(false);
}

void TCCalculDyna::MAJDonnees() {
    ecrireDonnees(Donnees, CleDeFusion(), ChampDeReponse(), EnChaine(), Code);
}

void TCCalculDyna::Peindre(QPainter& Canvas) {
    TCCalcul::Peindre(Canvas);
    if (!ModeConception())
        return;
    Canvas.save();
    Canvas.setPen(Qt::red);
    Canvas.setBrush(Qt::NoBrush);
    // An outline one pixel wide covers one pixel more than the rectangle's size: for a width of
    // 100, QRect takes 97 and the frame runs from column 1 to 98, leaving columns 0 and 99 free.
    Canvas.drawRect(QRect(1, 1, Width() - 3, Height() - 3));
    Canvas.restore();
}

// ---- TCSysteme ----

TCSysteme::TCSysteme() {
    SetCode(QStringLiteral("DATE"));
}

TEnregComposant TCSysteme::Copier() const {
    TEnregSysteme e;
    CopierDyna(e);
    return e;
}

void TCSysteme::Coller(const TEnregComposant& Enreg) {
    CollerDyna(std::get<TEnregSysteme>(Enreg));
}

void TCSysteme::Evaluer() {
    const QString code = Code.toUpper();
    if (code == u"DATE") {
        SetEnChaine(FormaterDateHeure(FormatSettings().ShortDateFormat, DateEnJour(QDate::currentDate())));
    } else if (code == u"HEURE") {
        SetEnChaine(FormaterDateHeure(FormatSettings().LongTimeFormat,
                                      DateHeureEnJour(QDateTime::currentDateTime())));
    } else if (code == u"PAGE(L)" || code == u"PAGE(G)") {
        // On local page 3 with NbPagesAvant at 12, "PAGE(L)" gives 3 and "PAGE(G)" gives 15.
        const int page = (code == u"PAGE(G)" ? NbPagesAvant : 0) + NumeroDePageLocal;
        if (page > 0)
            SetEnDecimal(page);
        else
            SetEnChaine(QString());
    }
}

// ---- Cents display ----

void AppliquerTypeChampsVivants(TCChampDynamique& Champ, TTypeChampsVivants Type) {
    switch (Type) {
    case tcvOrigine:
        Champ.TypeChamp = Champ.TypeChampOrg;
        break;
    case tcvCts:
        // Works from the current type, not from TypeChampOrg: the four types listed gain cents and
        // the others stay as they are.
        switch (Champ.TypeChamp) {
        case tcMonnetaireSansZeroEtCts:
            Champ.TypeChamp = tcMonnetaireSansZero;
            break;
        case tcMonnetaireSansCts:
            Champ.TypeChamp = tcMonnetaire;
            break;
        case tcMonnetaireSansZeroEtCtsCpt:
            Champ.TypeChamp = tcMonnetaireSansZeroCpt;
            break;
        case tcMonnetaireSansCtsCpt:
            Champ.TypeChamp = tcMonnetaireCpt;
            break;
        default:
            break;
        }
        break;
    case tcvSansCts:
        Champ.TypeChamp = TypeChampSansCentimes(Champ.TypeChamp);
        break;
    }
}
