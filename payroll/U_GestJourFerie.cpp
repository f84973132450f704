/*
 * Merges the public holidays of three JOUR_FERIE tables (reference, firm, dossier) into one
 * in-memory list and answers from it whether a date is a holiday. Each list row carries its
 * source's letter, which leads the primary key and lets a view filter the list down to one source.
 * Creation loads the first two sources, adds missing movable feasts and purges old rows; the
 * dossier's table must be loaded before EstFerie or the dossier view is used. Edits go through a
 * view and reach the source table before the list row is posted, so that a failed write changes
 * neither.
 */
#include "payroll/U_GestJourFerie.h"
#include "payroll/D_BDDPaie.h"

#include "data/U_NomsBases.h"
#include "data/U_UtilsDiversRequetes.h"
#include "data/U_ZuvTable.h"
#include "foundation/noyau/U_JournalErreurs.h"
#include "foundation/noyau/U_Test.h"
#include "foundation/texte/U_UtilsDiversTexte.h"
#include "platform/DateJour.h"
#include "platform/Plateforme.h"
#include "platform/dataset/TMemDataSet.h"
#include "platform/dataset/TModeleDataSet.h"

#include <QtCore/QScopeGuard>
#include <QtWidgets/QAbstractItemView>

namespace {

// The base is held by the address of its shared name, which keeps the table constexpr without
// copying a QString into it.
struct TDefinitionSource {
    const QString* Base;
    const char* Table;
    const char* Code;
};
// Indexed by the value of TSourceJF, so the rows must stay in the enum's order. The letter is what
// JF_SOURCE holds in the list.
constexpr std::array<TDefinitionSource, 3> kSources{{
    {&kCPaieCD, "JOUR_FERIE", "S"},
    {&kCPaie, "JOUR_FERIE", "P"},
    {&kDPaie, "JOUR_FERIE", "D"},
}};

struct TColonneListe {
    const char* Nom;
    TFieldType Type;
    bool Requis;
    int Taille;
};
// Drives both the creation of the list's fields and the copy in ChargerSource, so apart from
// JF_SOURCE, and JF_ACTIF for the standard source, a name added here must also exist in the source
// tables.
constexpr std::array<TColonneListe, 6> kColonnes{{
    {"JF_SOURCE", ftString, false, 1},
    {"JF_ANNEE", ftInteger, false, 0},
    {"JF_MOIS", ftInteger, false, 0},
    {"JF_JOUR", ftInteger, false, 0},
    {"JF_LIBELLE", ftString, false, 64},
    {"JF_ACTIF", ftBoolean, false, 0},
}};

QString l1(const char* texte) {
    return QString::fromLatin1(texte);
}

// Sets the list's after-scroll event aside for the guard's life.
class TSansDefilement {
public:
    explicit TSansDefilement(TMemDataSet& ds) : ds_(ds), evenement_(std::move(ds.AfterScroll)) {
        // A moved-from std::function has no guaranteed content, hence the explicit reset.
        ds_.AfterScroll = nullptr;
    }
    // Puts the saved event back on exceptions too. A handler assigned to the list during the
    // guard's life is overwritten here.
    ~TSansDefilement() { ds_.AfterScroll = std::move(evenement_); }
    TSansDefilement(const TSansDefilement&) = delete;
    TSansDefilement& operator=(const TSansDefilement&) = delete;

private:
    TMemDataSet& ds_;
    std::function<void(TMemDataSet*)> evenement_;
};

} // namespace

// ---- Movable feasts

QDate TGestJourFerie::ObtenirDatePaques(quint16 Annee) {
    // Gregorian Easter in integer arithmetic. For 2024: a = 10, b = 20, c = 24, d = 5, e = 0, f =
    // 1, g = 6, then h = 214 % 30 = 4, i = 6, k = 0, l = 40 % 7 = 5 and m = 0, so n = 123.
    const int y = Annee;
    const int a = y % 19, b = y / 100, c = y % 100, d = b / 4, e = b % 4, f = (b + 8) / 25,
              g = (b - f + 1) / 3;
    const int h = (19 * a + b - d - g + 15) % 30, i = c / 4, k = c % 4;
    const int l = (32 + 2 * e + 2 * i - h - k) % 7, m = (a + 11 * h + 22 * l) / 451;
    const int n = h + l - 7 * m + 114;
    // The quotient by 31 is the month and the remainder plus one the day: 123 gives month 3 and
    // day 30 + 1, that is 31 March 2024.
    return QDate(y, n / 31, n % 31 + 1);
}

QDate TGestJourFerie::ObtenirDateLundiPaques(quint16 Annee) {
    return ObtenirDatePaques(Annee).addDays(1);
}
// Ascension is the fortieth day counting Easter itself, hence 39 days later: 31 March 2024 leads
// to 9 May.
QDate TGestJourFerie::ObtenirDateJeudiAscension(quint16 Annee) {
    return ObtenirDatePaques(Annee).addDays(39);
}
// Whit Sunday falls 49 days after Easter and its Monday 50: 20 May in 2024.
QDate TGestJourFerie::ObtenirDateLundiPentecote(quint16 Annee) {
    return ObtenirDatePaques(Annee).addDays(50);
}
QDate TGestJourFerie::ObtenirDateVendrediSaint(quint16 Annee) {
    return ObtenirDatePaques(Annee).addDays(-2);
}

// ---- Life

TGestJourFerie::TGestJourFerie(quint16 Annee) : liste_(std::make_unique<TMemDataSet>()) {
    for (const TColonneListe& c : kColonnes)
        liste_->CreerChamp(l1(c.Nom), c.Type, c.Taille);
    // Lookups pass their values in this field order. With the source in the key, the same date can
    // stand once in each source.
    liste_->AddIndex(QStringLiteral("PrimaryKey"), QStringLiteral("JF_SOURCE;JF_ANNEE;JF_MOIS;JF_JOUR"),
                     ixPrimary | ixUnique);
    liste_->SetIndexName(QStringLiteral("PrimaryKey"));
    liste_->Open();
    // The dossier's slot stays null here; that null is how the other methods know that its list is
    // not loaded.
    OuvrirSource(sjfStandard);
    OuvrirSource(sjfPerso);
    ChargerListe();
    // Must be set before the two calls below, which derive their year ranges from it. 0 selects
    // the current year.
    annee_ = Annee != 0 ? Annee : quint16(QDate::currentDate().year());
    AjouterJoursFeriesNationaux();
    PurgerJoursStandard();
}

// The model reads the list, so it is detached and deleted before the list goes away with the
// object.
TGestJourFerie::~TGestJourFerie() {
    AttacherDataSource(nullptr);
}

void TGestJourFerie::AttacherDataSource(QAbstractItemView* Vue) {
    // The old view lets go of the model before the model is deleted; with no model yet, the delete
    // does nothing. Passing a null view therefore only detaches.
    if (vueAttachee_)
        vueAttachee_->setModel(nullptr);
    delete modele_.data();
    vueAttachee_ = Vue;
    if (Vue) {
        modele_ = new TModeleDataSet(liste_.get(), Vue);
        Vue->setModel(modele_);
        modele_->AttacherVue(Vue);
    }
}

// ---- Sources

QString TGestJourFerie::CodeSource(TSourceJF Source) {
    return l1(kSources[size_t(Source)].Code);
}

void TGestJourFerie::OuvrirSource(TSourceJF Source) {
    const TDefinitionSource& s = kSources[size_t(Source)];
    // Opened on its primary key (year, month, day).
    tables_[size_t(Source)] = CreerObjetTable(*s.Base, l1(s.Table), QString(), true, mcComplet);
}

// Appends one source's rows to the list without clearing it first. A source whose table has not
// been created is skipped, which lets ChargerListe go through all three at any time.
void TGestJourFerie::ChargerSource(TSourceJF Source) {
    TZuvTable* t = tables_[size_t(Source)].get();
    if (!t)
        return;
    if (!t->Active())
        t->Open();
    liste_->DisableControls();
    // Controls come back even when reading the table throws.
    const auto fin = qScopeGuard([this] { liste_->EnableControls(); });
    const QString code = CodeSource(Source);
    for (t->First(); !t->Eof(); t->Next()) {
        liste_->Append();
        for (const TColonneListe& c : kColonnes) {
            TField* champ = liste_->FieldByName(l1(c.Nom));
            // Standard days count as active whatever their table says; EnregistrerJourBase
            // likewise leaves the field unwritten for that source.
            if (Source == sjfStandard && qstrcmp(c.Nom, "JF_ACTIF") == 0)
                champ->SetAsBoolean(true);
            else if (qstrcmp(c.Nom, "JF_SOURCE") == 0)
                champ->SetAsString(code);
            else
                champ->SetValue(t->FieldByName(l1(c.Nom))->Value());
        }
        liste_->Post();
    }
}

void TGestJourFerie::ChargerListe() {
    {
        // The inner block ends the guard before First, so the scroll handler is silent during
        // loading and back in place for the final move.
        TSansDefilement sans(*liste_);
        for (TSourceJF s : {sjfStandard, sjfPerso, sjfDossier})
            ChargerSource(s);
    }
    liste_->First();
}

// Rebuilds the list from the tables, which are left untouched. The list must be emptied first,
// since reloading the same rows would collide on its unique key.
void TGestJourFerie::RafraichirListe() {
    liste_->Close();
    liste_->Open();
    liste_->EmptyTable();
    ChargerListe();
}

// A second call does nothing while the dossier's table is held; it does not reread the rows.
void TGestJourFerie::ChargerListeDossier() {
    if (tables_[sjfDossier])
        return;
    OuvrirSource(sjfDossier);
    RafraichirListe();
}

void TGestJourFerie::DechargerListeDossier() {
    if (!tables_[sjfDossier])
        return;
    // The dossier view may not outlive its table, because edits made in a view dereference the
    // table of its source.
    if (vue_ == vjfDossier)
        SetVue(vjfAucune);
    tables_[sjfDossier].reset();
    RafraichirListe();
}

// ---- Views

void TGestJourFerie::SetVue(TVueJF Valeur) {
    if (Valeur == vue_)
        return;
    // Both checks precede any change, so a refused view leaves the current one and its filter as
    // they were.
    if (Valeur < vjfAucune || Valeur > vjfDossier)
        throw EGestJourFerie(QStringLiteral("Le type de vue des jours fériés demandée n'est pas valide."));
    if (Valeur == vjfDossier && !tables_[sjfDossier])
        throw EGestJourFerie(
            QStringLiteral("Impossible d'afficher la vue des jours fériés au niveau dossier étant "
                           "donné que la liste n'est actuellement pas chargée !"));
    // Set before the filter is built, because SourceVue reads it: vjfPerso gives the filter
    // JF_SOURCE = 'P'.
    vue_ = Valeur;
    {
        TSansDefilement sans(*liste_);
        liste_->SetFiltered(false);
        if (Valeur != vjfAucune) {
            liste_->SetFilter(
                QStringLiteral("%1 = '%2'").arg(QStringLiteral("JF_SOURCE"), CodeSource(SourceVue())));
            liste_->SetFiltered(true);
        }
    }
    // Done once the guard has ended, so the scroll handler runs with the new view and filter in
    // place.
    liste_->First();
}

// With no view the result falls back to the standard source, so callers rule out vjfAucune
// beforehand.
TSourceJF TGestJourFerie::SourceVue() const {
    switch (vue_) {
    case vjfPerso:
        return sjfPerso;
    case vjfDossier:
        return sjfDossier;
    default:
        return sjfStandard;
    }
}

std::function<void(TMemDataSet*)> TGestJourFerie::ApresDefilementListe() const {
    return liste_->AfterScroll;
}

void TGestJourFerie::SetApresDefilementListe(std::function<void(TMemDataSet*)> Evenement) {
    liste_->AfterScroll = std::move(Evenement);
}

// ---- Lookups

bool TGestJourFerie::chercher(const QDate& Date) {
    // The dossier outranks the firm and the firm the reference; within a source, a row of the
    // exact year outranks a repeated one, stored under year 0. For 1 May 2024 the keys tried are
    // D/2024/5/1, D/0/5/1, P/2024/5/1 and so on. A hit leaves the cursor on its row, which
    // EstFerie then reads. The filter must be off, or other sources would be hidden.
    for (TSourceJF s : {sjfDossier, sjfPerso, sjfStandard})
        for (int annee : {Date.year(), 0})
            if (liste_->FindKey({CodeSource(s), annee, Date.month(), Date.day()}))
                return true;
    return false;
}

// Covers the two extra days of Alsace-Moselle by calculation, without the list. Libelle is left
// unchanged when the result is false.
bool TGestJourFerie::EstFerieAlsaceMoselle(const QDate& Date, QString& Libelle) const {
    if (Date == ObtenirDateVendrediSaint(quint16(Date.year()))) {
        Libelle = QStringLiteral("Vendredi Saint");
        return true;
    }
    if (Date.month() == 12 && Date.day() == 26) {
        Libelle = QStringLiteral("Lendemain de Noël");
        return true;
    }
    return false;
}

bool TGestJourFerie::EstFerie(const QDate& DateJour, QString& Libelle, bool EstAlsaceMoselle) {
    if (!tables_[sjfDossier])
        throw EGestJourFerie(
            QStringLiteral("Il faut au préalable charger la liste des jours fériés du dossier pour "
                           "permettre l'opération de contrôle d'un jour férié."));
    // Tested ahead of the list, so an inactive row cannot cancel a regional day.
    if (EstAlsaceMoselle && EstFerieAlsaceMoselle(DateJour, Libelle))
        return true;
    // The filter goes back on at every exit when a view is set; the cursor is not put back.
    const auto filtre = qScopeGuard([this] {
        if (vue_ != vjfAucune)
            liste_->SetFiltered(true);
    });
    liste_->SetFiltered(false);
    if (!chercher(DateJour))
        return false;
    Libelle = liste_->FieldByName(QStringLiteral("JF_LIBELLE"))->AsString();
    // The first hit decides, so an inactive dossier row switches off the same day of the firm or
    // the reference.
    return liste_->FieldByName(QStringLiteral("JF_ACTIF"))->AsBoolean();
}

bool TGestJourFerie::EstFerie(const QDate& DateJour, bool EstAlsaceMoselle) {
    QString libelle;
    return EstFerie(DateJour, libelle, EstAlsaceMoselle);
}

// Looks in all loaded sources, whatever the view, and counts inactive rows too, unlike EstFerie.
bool TGestJourFerie::JourExiste(const QDate& Date) {
    const bool filtre = liste_->Filtered();
    const auto retour = qScopeGuard([this, filtre] { liste_->SetFiltered(filtre); });
    liste_->SetFiltered(false);
    return chercher(Date);
}

// ---- Current record

void TGestJourFerie::exigerVue(const char* Message) const {
    // The messages are UTF-8 literals with accents, so fromLatin1 would garble them.
    if (vue_ == vjfAucune)
        throw EGestJourFerie(QString::fromUtf8(Message));
}

bool TGestJourFerie::PossedeDesEnregs() const {
    return !liste_->IsEmpty();
}

// A repeated row has year 0, which QDate does not accept, so the calendar's own year is used:
// 0/5/1 reads as 1 May 2024 when annee_ is 2024. A repeated 29 February gives an invalid date in a
// common year, which DateJourTexte turns into an empty text.
QDate TGestJourFerie::dateCourante() const {
    if (liste_->IsEmpty())
        return QDate();
    const int annee = liste_->FieldByName(QStringLiteral("JF_ANNEE"))->AsInteger();
    return QDate(annee != 0 ? annee : annee_, liste_->FieldByName(QStringLiteral("JF_MOIS"))->AsInteger(),
                 liste_->FieldByName(QStringLiteral("JF_JOUR"))->AsInteger());
}

QDate TGestJourFerie::DateJour() const {
    exigerVue("Impossible de récupérer la date d'un jour férié en dehors d'une vue");
    return dateCourante();
}

QString TGestJourFerie::DateJourTexte() const {
    exigerVue("Impossible de récupérer la date d'un jour férié en dehors d'une vue");
    const QDate d = dateCourante();
    return d.isValid() ? DateEnTexteOuVide(DateEnJour(d)) : QString();
}

QString TGestJourFerie::Libelle() const {
    exigerVue("Impossible de récupérer le libellé d'un jour férié en dehors d'une vue");
    return liste_->IsEmpty() ? QString() : liste_->FieldByName(QStringLiteral("JF_LIBELLE"))->AsString();
}

bool TGestJourFerie::Actif() const {
    exigerVue("Impossible de récupérer la propriété 'Actif' d'un jour férié en dehors d'une vue");
    return !liste_->IsEmpty() && liste_->FieldByName(QStringLiteral("JF_ACTIF"))->AsBoolean();
}

bool TGestJourFerie::Repete() const {
    exigerVue("Impossible de récupérer la propriété 'Répété' d'un jour férié en dehors d'une vue");
    return !liste_->IsEmpty() && liste_->FieldByName(QStringLiteral("JF_ANNEE"))->AsInteger() == 0;
}

TInfosJourFerie TGestJourFerie::InfosJourFerieCourant() const {
    exigerVue("Impossible de récupérer un jour férié en dehors d'une vue");
    TInfosJourFerie infos;
    // An empty view yields the structure with its default values, not an error.
    if (liste_->IsEmpty())
        return infos;
    infos.DateJour = dateCourante();
    infos.Repete = liste_->FieldByName(QStringLiteral("JF_ANNEE"))->AsInteger() == 0;
    infos.Libelle = liste_->FieldByName(QStringLiteral("JF_LIBELLE"))->AsString();
    infos.Source = SourceVue();
    infos.Actif = liste_->FieldByName(QStringLiteral("JF_ACTIF"))->AsBoolean();
    return infos;
}

// ---- Changes

void TGestJourFerie::EnregistrerJourBase(TSourceJF Source, const QDate& Date, const QString& Libelle,
                                         bool Repete, bool Actif) {
    // The source's table must have been created; it is dereferenced without a test.
    TZuvTable& t = *tables_[size_t(Source)];
    if (!t.Active())
        t.Open();
    // Searching the exact year and then year 0 lets a day change between dated and repeated in its
    // own row: saving 1 May 2024 as dated rewrites a row stored as 0/5/1.
    if (t.FindKey({Date.year(), Date.month(), Date.day()}) || t.FindKey({0, Date.month(), Date.day()}))
        t.Edit();
    else
        t.Append();
    // A failing write leaves neither the table nor the list half-edited.
    auto annulation = qScopeGuard([&t] {
        if (t.State() == dsEdit || t.State() == dsInsert)
            t.Cancel();
    });
    t.FieldByName(QStringLiteral("JF_ANNEE"))->SetAsInteger(Repete ? 0 : Date.year());
    t.FieldByName(QStringLiteral("JF_MOIS"))->SetAsInteger(Date.month());
    t.FieldByName(QStringLiteral("JF_JOUR"))->SetAsInteger(Date.day());
    t.FieldByName(QStringLiteral("JF_LIBELLE"))->SetAsString(Libelle);
    if (Source != sjfStandard)
        t.FieldByName(QStringLiteral("JF_ACTIF"))->SetAsBoolean(Actif);
    t.Post();
    // Only a completed Post disarms the cancellation.
    annulation.dismiss();
}

// Annee is the stored value, so 0 designates a repeated day. False means that the row is not in
// the table; it is for the caller to decide whether that is an error.
bool TGestJourFerie::SupprimerJourBase(TSourceJF Source, int Annee, int Mois, int Jour) {
    TZuvTable& t = *tables_[size_t(Source)];
    if (!t.Active())
        t.Open();
    if (!t.FindKey({Annee, Mois, Jour}))
        return false;
    t.Delete();
    return true;
}

bool TGestJourFerie::ValiderJour(const QDate& DateJour, const QString& Libelle, bool Repete, bool Actif) {
    // Searching and editing move the cursor; the guard keeps the scroll handler out until the
    // method returns, the ApresValidation call included.
    TSansDefilement sans(*liste_);
    if (vue_ == vjfAucune)
        throw EGestJourFerie(QStringLiteral("Impossible de valider un jour férié en dehors d'une vue"));
    const TSourceJF source = SourceVue();
    const QString code = CodeSource(source);
    if (PossedeDesEnregs()) {
        // Same order as in the table: the exact year, then the repeated row. A match turns the
        // entry into an update, which the user must confirm; a refusal returns false with nothing
        // changed.
        if (liste_->FindKey({code, DateJour.year(), DateJour.month(), DateJour.day()}) ||
            liste_->FindKey({code, 0, DateJour.month(), DateJour.day()})) {
            if (_MessageDlg(QStringLiteral("Vous êtes sur le point de mettre à jour \"%1\" en date du %2\r\n"
                                           "Confirmez-vous l'opération ?")
                                .arg(Libelle, DateEnTexteOuVide(DateEnJour(DateJour))),
                            mtWarning, mbYesNo, 0, mrNo) != mrYes)
                return false;
            liste_->Edit();
        } else
            liste_->Append();
    } else
        liste_->Insert();
    // Covers the table write below as well: if it throws, the pending list row is dropped.
    auto annulation = qScopeGuard([this] {
        if (liste_->State() == dsEdit || liste_->State() == dsInsert)
            liste_->Cancel();
    });
    liste_->FieldByName(QStringLiteral("JF_ANNEE"))->SetAsInteger(Repete ? 0 : DateJour.year());
    liste_->FieldByName(QStringLiteral("JF_MOIS"))->SetAsInteger(DateJour.month());
    liste_->FieldByName(QStringLiteral("JF_JOUR"))->SetAsInteger(DateJour.day());
    liste_->FieldByName(QStringLiteral("JF_LIBELLE"))->SetAsString(Libelle);
    // The row takes the view's source, which is also the table that receives it.
    liste_->FieldByName(QStringLiteral("JF_SOURCE"))->SetAsString(code);
    liste_->FieldByName(QStringLiteral("JF_ACTIF"))->SetAsBoolean(Actif);
    // The table is written before the list is posted, so the list does not show a day that the
    // base refused.
    EnregistrerJourBase(source, DateJour, Libelle, Repete, Actif);
    liste_->Post();
    annulation.dismiss();
    if (ApresValidation) {
        // Read after Post, so the handler gets the stored row.
        TInfosJourFerie infos = InfosJourFerieCourant();
        ApresValidation(infos);
    }
    return true;
}

bool TGestJourFerie::SupprimerJour() {
    if (vue_ == vjfAucune)
        throw EGestJourFerie(QStringLiteral("Impossible de supprimer un jour férié en dehors d'une vue"));
    if (!PossedeDesEnregs()) {
        _MessageDlg(QStringLiteral("Aucun jour férié de sélectionné pour suppression"), mtError, mbOK);
        return false;
    }
    if (_MessageDlg(
            QStringLiteral("Vous êtes sur le point de supprimer le jour férié \"%1\" en date du %2\r\n"
                           "Confirmez-vous l'opération ?")
                .arg(Libelle(), DateJourTexte()),
            mtWarning, mbYesNo, 0, mrNo) != mrYes)
        return true;
    // Read before the deletion, after which the cursor is no longer on this row. The raw year is
    // kept rather than DateJour's, since a repeated day is found in the table only under 0.
    const int annee = liste_->FieldByName(QStringLiteral("JF_ANNEE"))->AsInteger();
    const int mois = liste_->FieldByName(QStringLiteral("JF_MOIS"))->AsInteger();
    const int jour = liste_->FieldByName(QStringLiteral("JF_JOUR"))->AsInteger();
    // The table goes first: when the row is missing there, the exception leaves the list as it
    // was.
    if (!SupprimerJourBase(SourceVue(), annee, mois, jour))
        throw EGestJourFerie(QStringLiteral("Jour férié à supprimer introuvable en base !"));
    liste_->Delete();
    if (ApresSuppression)
        ApresSuppression(quint16(annee), quint16(mois), quint16(jour));
    return true;
}

// ---- Creation's upkeep of the standard list

void TGestJourFerie::AjouterJoursFeriesNationaux() {
    struct TFete {
        QDate (*Date)(quint16);
        const char* Libelle;
    };
    static constexpr TFete kFetes[] = {
        {&ObtenirDateLundiPaques, "Lundi de Pâques"},
        {&ObtenirDateLundiPentecote, "Lundi de Pentecôte"},
        {&ObtenirDateJeudiAscension, "Jeudi de l'Ascension"},
    };
    // Declared outside the try block, so the view is dropped on success, on a logged failure and
    // on an abort alike.
    const auto retour = qScopeGuard([this] { SetVue(vjfAucune); });
    try {
        SetVue(vjfStandard);
        // Four years: with annee_ at 2024, from 2022 to 2025.
        for (int y = annee_ - 2; y <= annee_ + 1; ++y)
            for (const TFete& f : kFetes) {
                const QDate d = f.Date(quint16(y));
                // The test spares the user ValiderJour's update question and leaves existing rows
                // alone. A feast on a date already listed is not added either: with a repeated 1
                // May row, the Ascension of 1 May 2008 would be skipped.
                if (!JourExiste(d))
                    ValiderJour(d, QString::fromUtf8(f.Libelle), false, true);
            }
    } catch (const EAbort&) {
        // Caught ahead of the general handler so that an abort leaves the constructor instead of
        // being logged.
        throw;
    } catch (const std::exception&) {
        // Other failures are only logged, and the calendar is still created.
        EcrireErreur(
            QStringLiteral("TGestJourFerie.AjouterJoursFeriesNationaux : Echec de calcul des jours fériés "
                           "nationaux"));
    }
}

void TGestJourFerie::PurgerJoursStandard() {
    const QString standard = CodeSource(sjfStandard);
    // No view is set at this point, so the walk meets every loaded source and each row's letter
    // has to be tested.
    liste_->First();
    while (!liste_->Eof()) {
        const int annee = liste_->FieldByName(QStringLiteral("JF_ANNEE"))->AsInteger();
        // Repeated days, at year 0, would pass the age test and so are excluded by name. With
        // annee_ at 2024, years up to 2019 go and 2020 stays.
        if (liste_->FieldByName(QStringLiteral("JF_SOURCE"))->AsString() == standard && annee != 0 &&
            annee <= annee_ - 5) {
            // A record another workstation has already removed counts as purged.
            SupprimerJourBase(sjfStandard, annee, liste_->FieldByName(QStringLiteral("JF_MOIS"))->AsInteger(),
                              liste_->FieldByName(QStringLiteral("JF_JOUR"))->AsInteger());
            // Deleting brings the following row under the cursor, so Next is called only for rows
            // that are kept; calling it here too would skip one.
            liste_->Delete();
        } else
            liste_->Next();
    }
}

// Null before the data module exists, and also when its calendar is absent or of another type;
// callers must test the result.
TGestJourFerie* GestJourFerie() {
    return DataModuleBDDPaieCree() ? dynamic_cast<TGestJourFerie*>(DataModuleBDDPaie().Calendrier())
                                   : nullptr;
}
