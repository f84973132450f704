// The public-holiday calendar of payroll. One list merges three sources, each a JOUR_FERIE table:
// the maker's standard list ("S", DB_C_PAIECD, always active, no JF_ACTIF column), the firm's own
// ("P", DB_C_PAIE) and the open dossier's ("D", DB_D_PAIE). A record of year 0 recurs every year.
//
// EstFerie looks a date up in the order dossier, firm, standard, each with the date's year and
// then with year 0: the first record found decides, so an inactive record hides a holiday of a
// later source and a dated record hides the every-year one of its source. A view (TVueJF) filters
// the list on one source; the current-record readers, ValiderJour and SupprimerJour work in it.
//
// The data module creates the process-wide calendar when the payroll commons open, loads the
// dossier's list when a dossier opens and unloads it when it closes (GestJourFerie()). Creating it
// adds the Easter-based feasts of the years around the current one to the standard list when they
// are missing and purges the standard dated holidays five years old or more.
#pragma once
#include "payroll/U_ServicesPaie.h"

#include <QtCore/QDate>
#include <QtCore/QPointer>
#include <QtCore/QString>
#include <array>
#include <functional>
#include <memory>

class QAbstractItemView;
class TMemDataSet;
class TModeleDataSet;
class TZuvTable;

enum TSourceJF { sjfStandard, sjfPerso, sjfDossier };
enum TVueJF { vjfAucune, vjfStandard, vjfPerso, vjfDossier };

struct TInfosJourFerie {
    QDate DateJour;
    QString Libelle;
    bool Actif = false;
    bool Repete = false; // recurs every year
    TSourceJF Source = sjfStandard;
};

using TEvtValidationJourFerie = std::function<void(TInfosJourFerie& JourFerie)>;
using TEvtSuppressionJourFerie = std::function<void(quint16 Annee, quint16 Mois, quint16 Jour)>;

class TGestJourFerie : public TCalendrierJoursFeries {
public:
    // Opens and loads the standard and firm sources (their failure to open passes to the caller),
    // then adds the movable feasts and purges the old standard holidays. AnneeEnCours is the year
    // given, the current year when 0.
    explicit TGestJourFerie(quint16 Annee = 0);
    ~TGestJourFerie() override;
    TGestJourFerie(const TGestJourFerie&) = delete;
    TGestJourFerie& operator=(const TGestJourFerie&) = delete;

    // Easter-based feasts of a year: Easter Monday, Ascension Thursday, Whit Monday, Good Friday.
    static QDate ObtenirDateLundiPaques(quint16 Annee);
    static QDate ObtenirDateJeudiAscension(quint16 Annee);
    static QDate ObtenirDateLundiPentecote(quint16 Annee);
    static QDate ObtenirDateVendrediSaint(quint16 Annee);
    // Easter Sunday (anonymous Gregorian computus).
    static QDate ObtenirDatePaques(quint16 Annee);

    // Binds a grid to the list (through a TModeleDataSet); the previous one loses its model.
    void AttacherDataSource(QAbstractItemView* Vue);
    TVueJF Vue() const { return vue_; }
    // EGestJourFerie for the dossier view while the dossier's list is not loaded, or a value
    // outside the enumeration.
    void SetVue(TVueJF Valeur);
    quint16 AnneeEnCours() const { return annee_; }
    void SetAnneeEnCours(quint16 Valeur) { annee_ = Valeur; }

    // EGestJourFerie while the dossier's list is not loaded. Alsace-Moselle's Good Friday and
    // 26 December answer true without the lists. Libelle receives the label of the record found.
    bool EstFerie(const QDate& DateJour, QString& Libelle, bool EstAlsaceMoselle);
    bool EstFerie(const QDate& DateJour, bool EstAlsaceMoselle);

    void RafraichirListe();
    void ChargerListeDossier() override;
    void DechargerListeDossier() override;
    bool DossierCharge() const { return bool(tables_[sjfDossier]); }

    // In the current view: updates the record of that day (its year, then year 0) after the
    // user's confirmation (false when refused), else adds one; writes the source's table.
    bool ValiderJour(const QDate& DateJour, const QString& Libelle, bool Repete, bool Actif);
    // Deletes the current record of the view after the user's confirmation; true also when the
    // user refuses, false when the view is empty.
    bool SupprimerJour();

    // The current record of the view (EGestJourFerie without a view; empty values for an empty
    // view).
    bool PossedeDesEnregs() const;
    QDate DateJour() const;
    QString DateJourTexte() const;
    QString Libelle() const;
    bool Actif() const;
    bool Repete() const;

    std::function<void(TMemDataSet*)> ApresDefilementListe() const;
    void SetApresDefilementListe(std::function<void(TMemDataSet*)> Evenement);
    TEvtValidationJourFerie ApresValidation;
    TEvtSuppressionJourFerie ApresSuppression;

    // The list itself (for grids and checks).
    TMemDataSet& Liste() const { return *liste_; }

private:
    void OuvrirSource(TSourceJF Source);
    void ChargerSource(TSourceJF Source);
    void ChargerListe();
    bool JourExiste(const QDate& Date);
    // The first record of the search order for the date, the list positioned on it.
    bool chercher(const QDate& Date);
    bool EstFerieAlsaceMoselle(const QDate& Date, QString& Libelle) const;
    TSourceJF SourceVue() const;
    static QString CodeSource(TSourceJF Source);
    TInfosJourFerie InfosJourFerieCourant() const;
    void EnregistrerJourBase(TSourceJF Source, const QDate& Date, const QString& Libelle, bool Repete,
                             bool Actif);
    // False when the record is not in the source's table.
    bool SupprimerJourBase(TSourceJF Source, int Annee, int Mois, int Jour);
    void PurgerJoursStandard();
    void AjouterJoursFeriesNationaux();
    void exigerVue(const char* Message) const;
    QDate dateCourante() const;

    TVueJF vue_ = vjfAucune;
    QPointer<QAbstractItemView> vueAttachee_;
    QPointer<TModeleDataSet> modele_;
    quint16 annee_ = 0;
    std::unique_ptr<TMemDataSet> liste_;
    std::array<std::unique_ptr<TZuvTable>, 3> tables_;
};

// The calendar of the open payroll commons, else null.
TGestJourFerie* GestJourFerie();
