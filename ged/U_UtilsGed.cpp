// The request model of the GED program.
#include "ged/U_UtilsGed.h"

#include "environment/gestion/U_ContexteGestion.h"
#include "foundation/echanges/U_JSON.h"
#include <algorithm>
#include <iterator>

namespace U_UtilsGed {

namespace {

// N is deduced from the array, so a value outside the table, negative or too large, gives an empty
// text instead of a read past its end.
template <size_t N> QString texte(const char* const (&table)[N], int valeur) {
    return valeur >= 0 && size_t(valeur) < N ? QString::fromLatin1(table[valeur]) : QString();
}

// Indexed by the enumeration value, so the order must follow TValAction exactly: aFermer is 9 and
// gives "FERME". A value added in the middle of the enumeration needs its text at the same place
// here; the three tables below follow the same rule.
const char* const kTextesAction[] = {"CLIENT",    "EXERCICE",        "ARCHIVAGE",      "ACCES_GED",
                                     "OUVRE_DOC", "SUPPRIME_FIC",    "IMPRIME_FIC",    "PLAN_CLASS",
                                     "FICHE_DOC", "FERME",           "SUPPRIME_DOC",   "PREVIEW_LISTE_DOC",
                                     "RECUP_DOC", "CREE_DOC_MODELE", "SELECT_DOSSIER", "BANQUE"};
const char* const kTextesTypeMAJ[] = {"CREE_MODIF", "CREE", "MODIF", "EXISTE"};
const char* const kTextesMode[] = {"SEMI", "AUTO"};
const char* const kTextesModele[] = {"MODELE", "LETTRE_MISSION"};

} // namespace

QString TexteAction(TValAction Valeur) {
    return texte(kTextesAction, Valeur);
}
QString TexteTypeMAJ(TValTypeMAJ Valeur) {
    return texte(kTextesTypeMAJ, Valeur);
}
QString TexteMode(TValMode Valeur) {
    return texte(kTextesMode, Valeur);
}
QString TexteModele(TValModele Valeur) {
    return texte(kTextesModele, Valeur);
}

// ---- Tags

QString TBalise::ChaineXML() const {
    // The value comes from the virtual GetValeur, so a typed tag writes its enumeration text: a
    // TParametreMode on vmAuto gives a MODE element holding AUTO. Neither name nor value is
    // escaped here.
    return u'<' + FNom + u'>' + GetValeur() + QStringLiteral("</") + FNom + u'>';
}

// The base value stays empty in the typed tags: GetValeur works the text out from the enumeration
// field, so SetValeur has no effect on what they write.
TParametreTypeMAJ::TParametreTypeMAJ(TValTypeMAJ Valeur)
    : TBalise(QStringLiteral("TYPE_MAJ"), {}), FValeurTypeMAJ(Valeur) {}
TParametreMode::TParametreMode(TValMode Valeur) : TBalise(QStringLiteral("MODE"), {}), FValeurMode(Valeur) {}
TParametreModele::TParametreModele(TValModele Valeur)
    : TBalise(QStringLiteral("MODE"), {}), FValeurModele(Valeur) {}

// The list takes ownership. Tags are held by pointer, so the returned reference survives later
// additions and ends with Clear or the list itself.
TBalise& TListeBalise::Ajouter(std::unique_ptr<TBalise> Balise) {
    items_.push_back(std::move(Balise));
    return *items_.back();
}

// The target must be another list, since appending to this one would invalidate the loop's
// iterators.
void TListeBalise::Copier(TListeBalise& ListeBalise) const {
    for (const auto& b : items_)
        ListeBalise.Ajouter(std::make_unique<TBalise>(b->Nom(), b->GetValeur()));
}

// ---- Actions

void TAction::AjouterParametre(const QString& Nom, const QString& Valeur) {
    FParametres.Ajouter(std::make_unique<TBalise>(Nom, Valeur));
}
void TAction::AjouterParametre(TValTypeMAJ Valeur) {
    FParametres.Ajouter(std::make_unique<TParametreTypeMAJ>(Valeur));
}
void TAction::AjouterParametre(TValMode Valeur) {
    FParametres.Ajouter(std::make_unique<TParametreMode>(Valeur));
}
void TAction::AjouterParametre(TValModele Valeur) {
    FParametres.Ajouter(std::make_unique<TParametreModele>(Valeur));
}

// Tests one bit of AppliEnCours, so payroll is recognised even when other bits are set.
void TAction::AjouterParametreOrigine() {
    AjouterParametre(QStringLiteral("ORIGINE"),
                     (AppliEnCours & aPaie) ? QStringLiteral("PAIE") : QStringLiteral("COMPTA"));
}

void TAction::AjouterRubrique(const QString& Balise, const QString& Valeur) {
    FRubriques.Ajouter(std::make_unique<TBalise>(Balise, Valeur));
}

void TAction::AjouterCritere(const QString& Balise, const QString& Valeur) {
    FCriteres.Ajouter(std::make_unique<TBalise>(Balise, Valeur));
}

// Each part is split at its first "=", so a value may contain "=" but not ";". "A=1;B;C=x=y" adds
// A with 1 and C with x=y, and skips B. Escaping is done here because AjouterCritere stores its
// texts as they are.
void TAction::AjouterCriteres(const QString& ChaineCriteres) {
    QString reste = ChaineCriteres.trimmed();
    while (!reste.isEmpty()) {
        const qsizetype pv = reste.indexOf(u';');
        const QString partie = pv < 0 ? reste : reste.left(pv);
        reste = pv < 0 ? QString() : reste.mid(pv + 1);
        const qsizetype egal = partie.indexOf(u'=');
        const QString nom = (egal < 0 ? partie : partie.left(egal)).trimmed();
        const QString valeur = egal < 0 ? QString() : partie.mid(egal + 1).trimmed();
        if (!nom.isEmpty() && !valeur.isEmpty())
            AjouterCritere(EncoderEntitesXML(nom), EncoderEntitesXML(valeur));
    }
}

// Builds the text that AjouterCriteres later splits, so nothing is escaped yet. "A=1" with " B "
// and "2" gives "A=1;B=2".
QString TAction::AjouterCritereDansChaine(const QString& NomCritere, const QString& ValeurCritere,
                                          const QString& ChaineCriteres) {
    const QString nom = NomCritere.trimmed(), valeur = ValeurCritere.trimmed();
    if (nom.isEmpty() || valeur.isEmpty())
        return ChaineCriteres;
    QString r = ChaineCriteres;
    if (!r.isEmpty() && !r.endsWith(u';'))
        r += u';';
    return r + nom + u'=' + valeur;
}

QString TAction::ChaineXMLDebut() const {
    return QStringLiteral("<ACTION>") + TexteAction(FAction);
}

TAction& TListeAction::Ajouter(std::unique_ptr<TAction> Action) {
    items_.push_back(std::move(Action));
    return *items_.back();
}

// ---- Answer items

namespace {
// Returns a borrowed pointer, valid only while the list keeps the tag.
const TBalise* premiere(const TListeBalise& liste, const QString& nom) {
    for (int i = 0; i < liste.Count(); ++i)
        if (liste[i].Nom() == nom)
            return &liste[i];
    return nullptr;
}
} // namespace

QString TStructFicRep::ValeurBalise(const QString& Nom) const {
    // A parameter that exists with an empty value still wins over a rubric of the same name.
    if (const TBalise* b = premiere(FParametres, Nom))
        return b->GetValeur();
    if (const TBalise* b = premiere(FRubriques, Nom))
        return b->GetValeur();
    return {};
}

void TStructFicRep::Copier(TStructFicRep& StructFicRep) const {
    FParametres.Copier(StructFicRep.Parametres());
    FRubriques.Copier(StructFicRep.Rubriques());
}

void TDocument::AjouterCycle(QChar Cycle) {
    // The insertion point in the sorted letters: adding B to "AC" finds index 1 and gives "ABC",
    // while adding C also finds index 1, sees the same letter and changes nothing.
    const qsizetype i = std::lower_bound(FCycles.cbegin(), FCycles.cend(), Cycle) - FCycles.cbegin();
    if (i < FCycles.size() && FCycles[i] == Cycle)
        return;
    FCycles.insert(i, Cycle);
}

void TListeDocument::Ajouter(std::unique_ptr<TDocument> Document) {
    items_.push_back(std::move(Document));
}

void TListeDocument::TrierParPlanClass() {
    // Documents with the same path keep their order of arrival, and those without the tag compare
    // as empty and come first.
    std::stable_sort(items_.begin(), items_.end(), [](const auto& a, const auto& b) {
        return a->ValeurBalise(QStringLiteral("ARBOGED_CH"))
                   .compare(b->ValeurBalise(QStringLiteral("ARBOGED_CH")), Qt::CaseSensitive) < 0;
    });
}

bool TListeDocument::DocumentExiste(const TDocument& Document) const {
    const QString id = Document.ValeurBalise(QStringLiteral("DAA_ID"));
    return std::any_of(items_.cbegin(), items_.cend(),
                       [&](const auto& d) { return d->ValeurBalise(QStringLiteral("DAA_ID")) == id; });
}

} // namespace U_UtilsGed
