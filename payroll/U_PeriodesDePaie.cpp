/*
 * These rules turn payroll periods into calendar dates, and dates into periods, for vintages whose
 * payroll may be shifted by a month. Shift flags are read through a replaceable source, by default
 * the payroll data module, and combined over two consecutive vintages into a kind of shift. That
 * kind then selects the bounds of the fiscal and social years. The free functions do the month
 * arithmetic from an explicit shift flag and read no parameter. Without an open payroll dossier,
 * flags read as false and the vintage in progress as 0.
 */
#include "payroll/U_PeriodesDePaie.h"
#include "payroll/D_BDDPaie.h"

#include "data/U_UtilsDiversDonnees.h"
#include "data/U_UtilsDiversRequetes.h"
#include "data/U_ZuvQuery.h"
#include "data/U_ZuvTable.h"
#include "environment/gestion/U_ContexteGestion.h"
#include "environment/gestion/U_TypesGestion.h"
#include "platform/DateJour.h"
#include "platform/Plateforme.h"

namespace {

// The payroll data module as the period rules read it.
class TSourceModulePaie : public TSourcePeriodesPaie {
public:
    bool PaieOuverte() override { return DossierOuvert() && (AppliEnCours & aPaie); }
    int Millesime() override { return DataModuleBDDPaieCree() ? DataModuleBDDPaie().Millesime() : 0; }
    QVariant ParametreEnCours(const QString& Champ) override {
        TZuvTable* p = DataModuleBDDPaie().TablePARAMETRE();
        if (!p->Active() || p->IsEmpty())
            return QVariant();
        return p->FieldByName(Champ)->Value();
    }
    bool BaseConnectee(int Decalage) override { return base(Decalage).Connected(); }
    QVariant LireParametre(int Decalage, const QString& Champ) override {
        TZuvDataBase& b = base(Decalage);
        if (!b.Connected())
            return QVariant();
        // Champ goes into the SQL text as it stands, so it must be a column name and not a value
        // to be quoted.
        auto q = CreerObjetRequete(
            b.DatabaseName(),
            QStringLiteral("SELECT %1 FROM %2").arg(Champ, NomTableParametre(b.DatabaseName())));
        return q->IsEmpty() ? QVariant() : q->FieldByName(Champ)->Value();
    }

private:
    // Previous bases are requested by a positive distance: offset -3 becomes ObtenirDataBaseNM(3).
    // The period rules pass only offsets from -4 to 1.
    static TZuvDataBase& base(int d) {
        TDataModuleBDDPaie& m = DataModuleBDDPaie();
        if (d == 0)
            return m.DatabaseD_PAIE;
        if (d == 1)
            return m.DatabaseD_PAIE_NP1;
        return m.ObtenirDataBaseNM(-d);
    }
};

std::shared_ptr<TSourcePeriodesPaie>& sourceCourante() {
    // The holder is created on first use and returned by reference, which lets
    // DefinirSourcePeriodesPaie replace its content.
    static std::shared_ptr<TSourcePeriodesPaie> s = std::make_shared<TSourceModulePaie>();
    return s;
}

TSourcePeriodesPaie& source() {
    return *sourceCourante();
}

TPeriode periode(int annee1, int mois1, int jour1, int annee2, int mois2, int jour2) {
    return {DateEnJour(QDate(annee1, mois1, jour1)), DateEnJour(QDate(annee2, mois2, jour2))};
}

int millesimeOuEnCours(int Millesime) {
    return Millesime <= 0 ? TPeriodesDePaie::MillesimeEnCours() : Millesime;
}

} // namespace

// Replacing the source drops the holder's share in the old one, so a reference obtained from
// source() must not be kept across this call.
void DefinirSourcePeriodesPaie(std::shared_ptr<TSourcePeriodesPaie> Source) {
    sourceCourante() = Source ? std::move(Source) : std::make_shared<TSourceModulePaie>();
}

TPeriode BornesMoisPaie(int Periode, int Mois, int Annee) {
    // The first of the month is built before the checks, as an impossible month merely gives an
    // invalid QDate. For February 2024, daysInMonth then gives bounds of 1 and 29 February.
    const QDate debut(Annee, Mois, 1);
    if (Mois < 1 || Mois > 12 || !debut.isValid())
        throw EGestion(QStringLiteral("Période de paie %1 incorrecte !").arg(Periode));
    return {DateEnJour(debut), DateEnJour(QDate(Annee, Mois, debut.daysInMonth()))};
}

// In a shifted 2024, period 1 gives 12/2023, period 2 gives 1/2024 and period 12 gives 11/2024.
void MoisAnneePeriode(int Periode, int Millesime, bool Decale, int& Mois, int& Annee) {
    if (Decale && Periode == 1) {
        Mois = 12;
        Annee = Millesime - 1;
    } else {
        Mois = Decale ? Periode - 1 : Periode;
        Annee = Millesime;
    }
}

TPeriode BornesPeriode(int Periode, int Millesime, bool Decale) {
    int mois = 0, annee = 0;
    MoisAnneePeriode(Periode, Millesime, Decale, mois, annee);
    return BornesMoisPaie(Periode, mois, annee);
}

int PeriodeDuMois(int Mois, bool Decale) {
    if (!Decale)
        return Mois;
    return Mois == 12 ? 1 : Mois + 1;
}

int TPeriodesDePaie::MillesimeEnCours() {
    return source().PaieOuverte() ? source().Millesime() : 0;
}

// A parameter of a vintage: the open parameter row for the vintage in progress, the first row of
// the parameter table of the base of another reachable vintage; nothing without a payroll
// dossier. A previous vintage whose base cannot be read answers nothing; the next vintage without
// its base answers as the vintage in progress.
QVariant TPeriodesDePaie::lireParametre(int Millesime, const QString& NomChamp) {
    TSourcePeriodesPaie& s = source();
    if (!s.PaieOuverte())
        return QVariant();
    const int enCours = s.Millesime();
    const int d = Millesime - enCours;
    if (d == 0)
        return s.ParametreEnCours(NomChamp);
    if (d >= -4 && d <= -1) {
        try {
            return s.LireParametre(d, NomChamp);
        } catch (const EAbort&) {
            throw;
        } catch (const std::exception&) {
            return QVariant();
        }
    }
    // Falling back to offset 0 makes a next vintage without a connected base inherit the current
    // shift, so a running shift is taken to continue.
    if (d == 1)
        return s.LireParametre(BaseMillesimeConnectee(Millesime) ? 1 : 0, NomChamp);
    return QVariant();
}

bool TPeriodesDePaie::LireParametreBooleen(int Millesime, const QString& NomChamp) {
    return lireParametre(Millesime, NomChamp).toBool();
}

QString TPeriodesDePaie::LireParametreTexte(int Millesime, const QString& NomChamp) {
    return lireParametre(Millesime, NomChamp).toString();
}

bool TPeriodesDePaie::BaseMillesimeConnectee(int Millesime) {
    TSourcePeriodesPaie& s = source();
    if (!s.PaieOuverte())
        return false;
    const int d = Millesime - s.Millesime();
    if (d >= -4 && d <= -1) {
        try {
            return s.BaseConnectee(d);
        } catch (const EAbort&) {
            throw;
        } catch (const std::exception&) {
            return false;
        }
    }
    return (d == 0 || d == 1) && s.BaseConnectee(d);
}

bool TPeriodesDePaie::PaieDecalee(int Millesime) {
    return LireParametreBooleen(Millesime, QStringLiteral("PAR_PAIE_DECAL"));
}
bool TPeriodesDePaie::PaieDecalee() {
    return PaieDecalee(MillesimeEnCours());
}

// The full shift takes precedence: when both flags are set, the vintage counts as fully shifted
// and not as tax-only.
bool TPeriodesDePaie::PaieDecaleeFiscale(int Millesime) {
    if (PaieDecalee(Millesime))
        return false;
    return LireParametreBooleen(Millesime, QStringLiteral("PAR_PAIE_DECAL_FISCAL"));
}
bool TPeriodesDePaie::PaieDecaleeFiscale() {
    return PaieDecaleeFiscale(MillesimeEnCours());
}

// The order of the tests matters, since the first match wins: the vintage's own full shift, then
// its tax-only shift, then what the previous vintage leaves behind. For instance, an unshifted
// 2024 after a fully shifted 2023 gives tpdAbandonTous, while a tax-only 2024 after the same 2023
// gives tpdAbandonSocial.
TTypePaieDecalee TPeriodesDePaie::TypePaieDecalee(int V) {
    if (PaieDecalee(V))
        return tpdTout;
    const bool fiscale = PaieDecaleeFiscale(V);
    // For 2017 alone, without the 2016 base a tax-only shift follows a full shift, and the 2017
    // parameter "04" stands for a shifted 2016.
    const bool sans2016 = V == 2017 && !BaseMillesimeConnectee(2016);
    if (fiscale && PaieDecalee(V - 1))
        return tpdAbandonSocial;
    if (fiscale && sans2016)
        return tpdAbandonSocial;
    if (fiscale)
        return tpdFiscal;
    if (PaieDecalee(V - 1))
        return tpdAbandonTous;
    if (sans2016 && LireParametreTexte(2017, QStringLiteral("PAR_DECALAGE_PAIE")) == u"04")
        return tpdAbandonTous;
    if (PaieDecaleeFiscale(V - 1))
        return tpdAbandonFiscal;
    return tpdAucun;
}
TTypePaieDecalee TPeriodesDePaie::TypePaieDecalee() {
    return TypePaieDecalee(MillesimeEnCours());
}

TPeriode TPeriodesDePaie::AnneeFiscale(int Periode, int Millesime) {
    const int V = millesimeOuEnCours(Millesime);
    switch (TypePaieDecalee(V)) {
    case tpdAucun:
        return periode(V, 1, 1, V, 12, 31);
    case tpdTout:
        return periode(V - 1, 12, 1, V, 11, 30);
    // Leaving the shift makes a thirteen-month year, because December of V-1 was not in the
    // previous fiscal year, which ended on 30 November.
    case tpdAbandonTous:
    case tpdAbandonFiscal:
        return periode(V - 1, 12, 1, V, 12, 31);
    case tpdAbandonSocial:
    case tpdFiscal:
        // Periods are calendar months here, so December already belongs to the next fiscal year.
        // For a tax-only 2023, period 11 gives 1 December 2022 to 30 November 2023, and period 12
        // starts on 1 December 2023. That year ends on 30 November 2024, or on 31 December if 2024
        // abandons the shift.
        if (Periode <= 11)
            return periode(V - 1, 12, 1, V, 11, 30);
        {
            const TTypePaieDecalee suivant = TypePaieDecalee(V + 1);
            const bool abandon = suivant == tpdAbandonTous || suivant == tpdAbandonFiscal;
            return periode(V, 12, 1, V + 1, abandon ? 12 : 11, abandon ? 31 : 30);
        }
    }
    return {};
}

// The period is ignored, as a tax-only shift leaves the social year on the calendar year.
// Abandoning the social shift gives thirteen months, from December of V-1 to December of V.
TPeriode TPeriodesDePaie::AnneeSociale(int, int Millesime) {
    const int V = millesimeOuEnCours(Millesime);
    switch (TypePaieDecalee(V)) {
    case tpdTout:
        return periode(V - 1, 12, 1, V, 11, 30);
    case tpdAbandonTous:
    case tpdAbandonSocial:
        return periode(V - 1, 12, 1, V, 12, 31);
    case tpdAucun:
    case tpdFiscal:
    case tpdAbandonFiscal:
        break;
    }
    return periode(V, 1, 1, V, 12, 31);
}

void TPeriodesDePaie::PeriodeMillesimeToMoisAnnee(int Periode, int Millesime, int& Mois, int& Annee) {
    MoisAnneePeriode(Periode, Millesime, PaieDecalee(Millesime), Mois, Annee);
}

void TPeriodesDePaie::PeriodeMillesimeToMoisAnnee(int Periode, int& Mois, int& Annee) {
    PeriodeMillesimeToMoisAnnee(Periode, MillesimeEnCours(), Mois, Annee);
}

TPeriode TPeriodesDePaie::PeriodeToBornes(int Periode, int Millesime) {
    // The vintage is resolved once, so that the shift flag and the bounds refer to the same year.
    const int V = millesimeOuEnCours(Millesime);
    return BornesPeriode(Periode, V, PaieDecalee(V));
}

// The shift applied is that of the vintage in progress, whatever the year of the date.
int TPeriodesDePaie::DateToPeriode(const QDate& D) {
    return PeriodeDuMois(D.month(), PaieDecalee());
}

quint16 TPeriodesDePaie::DateToMillesime(const QDate& D) {
    // With a shifted payroll, 15 December 2023 belongs to vintage 2024, matching the period 1 that
    // DateToPeriode returns for it.
    return quint16(D.year() + (D.month() == 12 && PaieDecalee() ? 1 : 0));
}
