// The dossier sheet sent to the GED program before its requests: the client sheet, the bank
// accounts, the recipients of the firm and the fiscal years, with the periods every GED operation
// uses, and the bulk sending of a firm's dossiers.
//
// Every value taken from a base is XML-escaped once when it goes into the request; codes reach SQL
// as literals.
#include "data/U_NomsBases.h"
#include "ged/U_UtilsGed.h"

#include "data/U_UtilsDiversRequetes.h"
#include "data/U_ZuvDataBase.h"
#include "data/U_ZuvQuery.h"
#include "data/U_ZuvTable.h"
#include "environment/donnees/D_BDDCommun.h"
#include "environment/donnees/D_BDDCompta.h"
#include "environment/gestion/U_ContexteGestion.h"
#include "environment/gestion/U_DatesExercice.h"
#include "environment/gestion/U_ParametresCompta.h"
#include "environment/miseajour/U_EmplacementBase.h"
#include "environment/ouverture/U_BasesDossier.h"
#include "environment/yavclient/U_DialogueYavClient.h"
#include "foundation/echanges/U_JSON.h"
#include "foundation/fenetres/F_IntErreurs.h"
#include "foundation/texte/U_UtilsDiversTexte.h"
#include "platform/DateJour.h"
#include "platform/Exception.h"
#include "platform/Plateforme.h"
#include <QtCore/QDate>
#include <QtCore/QFileInfo>
#include <QtWidgets/QListWidget>
#include <QtWidgets/QPushButton>
#include <cmath>
#include <initializer_list>
#include <memory>
#include <vector>

namespace U_UtilsGed {

namespace {

// Text from a base goes through here on its way into a request. The 0/1 flags, the yyyyMMdd dates
// and the fixed kind codes are passed without it, as they hold no markup character.
QString xml(const QString& texte) {
    return EncoderEntitesXML(texte);
}
// Rubrics that take a column of the row as it is.
void rubriquesColonnes(TAction& a, TZuvDataSet& d,
                       std::initializer_list<std::pair<const char*, const char*>> paires) {
    for (const auto& [rubrique, colonne] : paires)
        a.AjouterRubrique(QString::fromLatin1(rubrique),
                          xml(d.FieldByName(QLatin1String(colonne))->AsString()));
}
QString zeroUn(bool valeur) {
    return valeur ? QStringLiteral("1") : QStringLiteral("0");
}
// "yyyymmdd", empty for no date.
QString dateGedOuVide(double jour) {
    return jour > 0 ? JourEnDate(jour).toString(QStringLiteral("yyyyMMdd")) : QString();
}
// Number and street, each trimmed, joined by a blank, trimmed.
QString adresse(const QString& numero, const QString& voie) {
    const QString joint = numero.trimmed() + u' ' + voie.trimmed();
    return joint.trimmed();
}

// The date of the accounting association's year: a date other than the empty date, else a year of
// four digits (its first day), else nothing.
QString dateOga(const QString& texte) {
    QDate d;
    // 30 December 1899 is day zero of the TDateTime calendar, so a text that reads as that day is
    // a blank date and must not be sent. It falls through to the year test below.
    if (EssayerTexteEnDate(texte, d) && d != QDate(1899, 12, 30))
        return d.toString(QStringLiteral("yyyyMMdd"));
    const QString t = texte.trimmed();
    // Takes ASCII digits alone, so " 2023 ", when it does not read as a date, gives "20230101",
    // while "23" or "202A" gives an empty text.
    if (t.size() == 4 && std::all_of(t.cbegin(), t.cend(), [](QChar c) { return c >= u'0' && c <= u'9'; }))
        return t + QStringLiteral("0101");
    return {};
}

// The recipient kinds of the GED by type of DESTINATAIRE.
QString genreDestinataire(const QString& type) {
    static const std::pair<const char*, const char*> kGenres[] = {
        {"CEC", "CONF"}, {"OGA", "CGA"}, {"SIE", "SIE"}, {"CAC", "CAC"}};
    for (const auto& [t, g] : kGenres)
        if (type == QLatin1String(t))
            return QString::fromLatin1(g);
    return {};
}

// Accounting period of an exercise; an exercise whose dates cannot be read has none.
TPeriodeGED periodeCompta(TExerciceGED e) {
    try {
        if (e == tegNonAffecte)
            return {};
        // The next exercise is derived from the end of the current one: it starts the day after
        // that end and finishes at the date DatePlusUnAn gives for it. Without a current end there
        // is nothing to derive from, so the period is empty.
        if (e == tegNP1) {
            const double fin = DateFinExerciceCourant();
            if (!(fin > 0))
                return {};
            return {AjouterJours(1, fin), DatePlusUnAn(false, fin)};
        }
        // DateDebutExercice and DateFinExercice count back from the current exercise: tegN gives 0
        // and the value after it gives 1.
        const int n = int(e) - int(tegN);
        return {DateDebutExercice(n), DateFinExercice(n)};
    } catch (const EAbort&) {
        throw;
    } catch (const std::exception&) {
        return {};
    }
}

// Social year of the payroll vintage that stands for an exercise (the open vintage for tegN).
TPeriodeGED periodePaie(TExerciceGED e) {
    const TCrochetsBasesDossier& c = CrochetsBasesDossier();
    // The payroll hooks may be unset, so each is tested before it is called. With no hook or no
    // open vintage there is no payroll period.
    const int ouvert = c.MillesimePaie ? c.MillesimePaie() : 0;
    if (e == tegNonAffecte || ouvert <= 0 || !c.AnneeSociale)
        return {};
    // The distance from tegN is taken off the open vintage: with 2024 open, tegN gives 2024, a
    // value two places after tegN gives 2022, and one place before it gives 2025.
    const int millesime = ouvert - (int(e) - int(tegN));
    if (millesime <= 0)
        return {};
    const TPeriode p = c.AnneeSociale(12, millesime);
    return {p.Deb, p.Fin};
}

QString sansSautsDeLigne(QString texte) {
    // The pairs go first. If the single characters were replaced before them, one Windows line
    // break would become two blanks.
    texte.replace(QStringLiteral("\r\n"), QStringLiteral(" "));
    texte.replace(u'\r', u' ');
    texte.replace(u'\n', u' ');
    return texte;
}

} // namespace

// True when payroll is running and the dossier's application mask lacks the accounting bit. It is
// false without a current dossier, so callers then take the path of a dossier with accounting.
bool TGedVantor::DossierPaieSansCompta() const {
    if (!(AppliEnCours & aPaie) || CodeDossier.isEmpty())
        return false;
    return !(ApplisDossier(CodeCabinet, CodeDossier) & aCompta);
}

// Chooses the source of the dates: the accounting exercises when accounting is running, the
// payroll vintages when an open payroll dossier has no accounting. Payroll needs an open dossier,
// while the accounting branch does not test for one. The empty period means no exercise, and
// callers have to test for it.
TPeriodeGED TGedVantor::PeriodeExerciceGED(TExerciceGED ExerciceGED) const {
    if (ExerciceGED == tegNonAffecte)
        return {};
    if (AppliEnCours & aCompta)
        return periodeCompta(ExerciceGED);
    if (!(AppliEnCours & aPaie) || !FDossierOuvert)
        return {};
    if (DossierPaieSansCompta())
        return periodePaie(ExerciceGED);
    // With payroll running on a dossier that also has accounting, the open social year decides
    // between two accounting exercises. If the current exercise ends on 31 December 2023, a social
    // year starting on 1 January 2024 selects tegNP1, and one starting on 1 January 2023 selects
    // tegN.
    const TPeriodeGED social = periodePaie(tegN);
    return periodeCompta(social.Debut > DateFinExerciceCourant() ? tegNP1 : tegN);
}

TExerciceGED TGedVantor::ExerciceGEDDeDate(double Date) const {
    if (!(Date > 0))
        return tegNonAffecte;
    // A day with its time of day belongs to that day.
    const double jour = std::floor(Date);
    // Goes from the next exercise back to the oldest and stops at the first period holding the
    // day, both bounds included. If two periods overlap, the more recent one wins.
    for (int e = tegNP1; e <= tegNM9; ++e) {
        const TPeriodeGED p = PeriodeExerciceGED(TExerciceGED(e));
        if (p.Debut <= jour && jour <= p.Fin)
            return TExerciceGED(e);
    }
    return tegNonAffecte;
}

// Counts the exercises to send, starting at 2 for the next and the current one, which are counted
// without a test. AjouterExercicesDossier also uses the result as the TExerciceGED value of the
// oldest exercise, so the count and the order of that enumeration must stay in step.
int TGedVantor::NombreExercicesGED() const {
    for (int n = 2;; ++n) {
        // Bounds the search: the largest result is 11, reached when the nine exercises before the
        // current one all have an end date.
        if (n > 10)
            return n;
        double fin = 0;
        try {
            // With end dates for the exercises 1 and 2 back but none for 3, n goes through 2 and
            // 3, and the method returns 4.
            fin = DateFinExercice(n - 1);
        } catch (const EAbort&) {
            throw;
        } catch (const std::exception&) {
        }
        if (fin <= 0)
            return n;
    }
}

namespace {

// Chooses whether the GED program may only create or may also modify. The dossier's code is read
// from the management context, not from a parameter, so that context must already be the one of
// the dossier being described.
TValTypeMAJ typeMaj(bool forcer) {
    if (forcer)
        return vtmCreerModif;
    if (CabinetLieYavClient() || !ContexteGestion().EnregDossier.ADR_CODE.trimmed().isEmpty())
        return vtmCreer;
    return vtmCreerModif;
}

} // namespace

// Queues the sheet of the current dossier. CodeCabinet and CodeDossier must be set first, and the
// accounting rubrics also need the dossier's PARAMETRE table to be open. Most rubrics are sent
// even when empty; the title and the group rubrics are left out when they do not apply.
void TGedVantor::AjouterFicheClient(bool AvecBanque, bool ForcerCreerModif) {
    if (CodeDossier.isEmpty())
        return;
    auto q = CreerObjetRequete(
        kCCommun, QStringLiteral("SELECT * FROM DOSSIER WHERE (CAB_CODE = %1) AND (DOS_CODE = %2)")
                      .arg(LitteralTexteJet(CodeCabinet), LitteralTexteJet(CodeDossier)));
    // Without its row there is no dossier to describe.
    if (q->IsEmpty())
        return;
    TZuvDataSet& d = *q;
    // Built apart and added whole: a failure on the way (a bank account without key) adds nothing.
    auto action = std::make_unique<TAction>(aGererClient);
    TAction& a = *action;
    a.AjouterParametre(typeMaj(ForcerCreerModif));
    // The company code of the accounting data module takes precedence, and the firm code stands in
    // when it is empty.
    const QString societe = DataModuleBDDCompta().CodeSocieteYav;
    a.AjouterRubrique(QStringLiteral("SOC_CODE"), xml(societe.isEmpty() ? CodeCabinet : societe));
    const QString codeGed = AdrCodeDossier();
    a.AjouterParametre(QStringLiteral("ADR_CODE"), xml(codeGed));

    const QString nom = d.FieldByName(QStringLiteral("DOS_RS"))->AsString();
    // The name is never sent empty: a dossier 0012 without a company name goes out as "Dossier
    // 0012".
    a.AjouterRubrique(QStringLiteral("ADR_NOM"),
                      xml(nom.isEmpty() ? QStringLiteral("Dossier ") + CodeDossier : nom));
    a.AjouterRubrique(QStringLiteral("ADR_PRENOM"),
                      xml(d.FieldByName(QStringLiteral("DOS_PRENOM"))->AsString()));
    a.AjouterRubrique(QStringLiteral("ADR_B_MORALE"),
                      zeroUn(d.FieldByName(QStringLiteral("DOS_MORALE"))->AsBoolean()));
    a.AjouterRubrique(QStringLiteral("ADR_ADR1"),
                      xml(adresse(d.FieldByName(QStringLiteral("DOS_NUM_VOIE"))->AsString(),
                                  d.FieldByName(QStringLiteral("DOS_NAT_VOIE"))->AsString())));
    rubriquesColonnes(a, d,
                      {{"ADR_ADR2", "DOS_HAMEAU"},
                       {"ADR_ADR3", "DOS_CPLT"},
                       {"ADR_VILLE", "DOS_BUREAU"},
                       {"POSTAL_CODE", "DOS_POSTAL"},
                       {"ADR_TEL1", "DOS_TEL"},
                       {"ADR_TEL2", "DOS_TEL2"},
                       {"ADR_FAX", "DOS_FAX"},
                       {"ADR_EMAIL", "DOS_ADR_EMAIL"}});
    // The memo may end with a null character. It is removed before the RTF conversion so that it
    // does not travel into the request.
    QString memo = d.FieldByName(QStringLiteral("DOS_OBS"))->AsString();
    if (memo.endsWith(QChar(0)))
        memo.chop(1);
    a.AjouterRubrique(QStringLiteral("ADR_MEMO_1"), xml(RTFEnTexte(memo)));
    rubriquesColonnes(a, d, {{"NAF_CODE", "DOS_NAF"}, {"ADR_JUR_CODE_INSEE", "STA_CODE"}});
    // A SIRET is the SIREN followed by the NIC, so the two columns are joined without a separator.
    a.AjouterRubrique(QStringLiteral("ADR_SIRET"),
                      xml(d.FieldByName(QStringLiteral("DOS_SIREN"))->AsString() +
                          d.FieldByName(QStringLiteral("DOS_NIC"))->AsString()));
    rubriquesColonnes(a, d, {{"ADR_TYP_REG", "PR_CODE"}, {"ADR_REG_FISCAL", "DOS_REG_FISC"}});
    a.AjouterRubrique(QStringLiteral("ADR_IMPOSITION"),
                      xml(QStringLiteral("I") + d.FieldByName(QStringLiteral("DOS_IMP"))->AsString()));
    rubriquesColonnes(a, d,
                      {{"ADR_FRP", "DOS_FRP"},
                       {"ADR_CDI", "DOS_CDI"},
                       {"ADR_INSP", "DOS_INSP"},
                       {"ADR_TVA_REG", "DOS_REG"},
                       {"ADR_PROFESSION", "DOS_PROFESSION"}});
    const QString cee = d.FieldByName(QStringLiteral("DOS_CEE"))->AsString().trimmed(),
                  siren = d.FieldByName(QStringLiteral("DOS_SIREN"))->AsString().trimmed();
    // The French VAT number is FR, a two-character key and the nine-digit SIREN: key 40 and SIREN
    // 123456789 give FR40123456789. If either part has another length the rubric goes out empty,
    // so a partial number is not sent.
    a.AjouterRubrique(QStringLiteral("ADR_NUMTVA"), cee.size() == 2 && siren.size() == 9
                                                        ? xml(QStringLiteral("FR") + cee + siren)
                                                        : QString());
    a.AjouterRubrique(QStringLiteral("ADR_NUMCOMPTE"),
                      xml(d.FieldByName(QStringLiteral("CPT_CODE"))->AsString()));
    const QString titre = d.FieldByName(QStringLiteral("DOS_TITRE"))->AsString().trimmed();
    if (!titre.isEmpty())
        a.AjouterRubrique(QStringLiteral("TITRE_LIBELLE"), xml(titre));
    const QString groupe = d.FieldByName(QStringLiteral("DOS_GRP_TYPE"))->AsString().trimmed();
    // The code of the parent dossier goes with type F alone.
    if (groupe == u"F")
        a.AjouterRubrique(QStringLiteral("ADR_CODE_MERE"),
                          xml(d.FieldByName(QStringLiteral("DOS_GRP_MERE"))->AsString()));
    // The group type becomes a number: R gives 1, M gives 2, F gives 3. With another type, or
    // none, the rubric is not sent.
    if (groupe == u"R" || groupe == u"M" || groupe == u"F")
        a.AjouterRubrique(QStringLiteral("ADR_I_TYPEINT_FISC"), groupe == u"R"   ? QStringLiteral("1")
                                                                : groupe == u"M" ? QStringLiteral("2")
                                                                                 : QStringLiteral("3"));
    if (groupe == u"M" || groupe == u"F")
        a.AjouterRubrique(QStringLiteral("ADR_B_SSF"),
                          zeroUn(d.FieldByName(QStringLiteral("DOS_GRP_SORTIE"))->AsBoolean()));
    const bool paieSeule = DossierPaieSansCompta();
    // The same GED code fills one or both rubrics. A payroll-only dossier leaves the accounting
    // one empty, and the payroll one is filled whenever payroll is running.
    a.AjouterRubrique(QStringLiteral("ADR_DOSSCPTA"), paieSeule ? QString() : xml(codeGed));
    a.AjouterRubrique(QStringLiteral("ADR_DOSSPAIE"),
                      paieSeule || (AppliEnCours & aPaie) ? xml(codeGed) : QString());

    // PARAMETRE belongs to the open accounting dossier, so these rubrics are read only when that
    // dossier is open. The tests on the table avoid reading fields from a closed or empty one.
    if ((AppliEnCours & aCompta) && FDossierOuvert && !paieSeule) {
        TZuvTable* p = DataModuleBDDCompta().TablePARAMETRE();
        if (p->Active() && !p->IsEmpty()) {
            a.AjouterRubrique(QStringLiteral("ADR_OGA_NUMADHR"),
                              xml(p->FieldByName(QStringLiteral("PAR_NUMADH"))->AsString()));
            a.AjouterRubrique(QStringLiteral("ADR_OGA_DATE"),
                              dateOga(p->FieldByName(QStringLiteral("PAR_ID_OGA_ANNEE"))->AsString()));
            a.AjouterRubrique(QStringLiteral("ADR_CODE_OGA"),
                              xml(p->FieldByName(QStringLiteral("PAR_ID_OGA"))->AsString()));
            a.AjouterRubrique(QStringLiteral("ADR_CODE_SIE"),
                              xml(p->FieldByName(QStringLiteral("PAR_ID_CDI"))->AsString()));
            a.AjouterRubrique(QStringLiteral("ADR_CODE_CONSEIL"),
                              xml(p->FieldByName(QStringLiteral("PAR_ID_CONSEIL"))->AsString()));
        }
    }

    // A bank code below 1 means the dossier has no main bank.
    const int banque = d.FieldByName(QStringLiteral("BQE_CODE"))->AsInteger();
    if (AvecBanque && banque >= 1)
        ajouterBanqueFiche(a, banque);
    // The list takes ownership here, as the last step, so the sheet is complete when it becomes
    // visible to the other methods.
    FActions.Ajouter(std::move(action));
}

// Adds the main bank to a sheet that AjouterFicheClient is still building and has not queued yet.
// An exception raised here, for example while the RIB key is computed, leaves that method too and
// the sheet is dropped.
void TGedVantor::ajouterBanqueFiche(TAction& a, int banque) const {
    auto b = CreerObjetRequete(
        kCCommun, QStringLiteral("SELECT BQE_LIB, BQE_ETAB, BQE_GUICHET, BQE_CPT, BQE_IBAN, BQE_SWIFT, "
                                 "BQE_NUM_VOIE, BQE_NAT_VOIE, BQE_POSTAL, BQE_BUREAU, BQE_RUM, "
                                 "BQE_DATE_RUM, BQE_DATE_FRST FROM BANQUE WHERE (BQE_CODE = %1) "
                                 "AND (CAB_CODE = %2)")
                      .arg(QString::number(banque), LitteralTexteJet(CodeCabinet)));
    // Requires exactly one matching account. With none or several, the sheet goes out without bank
    // rubrics.
    if (b->RecordCount() != 1)
        return;
    const QString etab = b->FieldByName(QStringLiteral("BQE_ETAB"))->AsString(),
                  guichet = b->FieldByName(QStringLiteral("BQE_GUICHET"))->AsString(),
                  compte = b->FieldByName(QStringLiteral("BQE_CPT"))->AsString();
    // The parts of the RIB are separated by blanks here, whereas the REL_RIB parameter of
    // AjouterBanquesDossier separates them by dots.
    a.AjouterRubrique(QStringLiteral("ADR_RIB"),
                      xml(etab + u' ' + guichet + u' ' + compte + u' ' + CleRIB(etab, guichet, compte)));
    a.AjouterRubrique(QStringLiteral("ADR_IBAN"),
                      xml(b->FieldByName(QStringLiteral("BQE_IBAN"))->AsString()));
    a.AjouterRubrique(QStringLiteral("ADR_BIC"),
                      xml(b->FieldByName(QStringLiteral("BQE_SWIFT"))->AsString()));
    // Cut to 30 characters before escaping. Cutting afterwards could split an entity such as &amp;
    // and spoil the request.
    a.AjouterRubrique(QStringLiteral("ADR_NOMBANQ"),
                      xml(b->FieldByName(QStringLiteral("BQE_LIB"))->AsString().left(30)));
    a.AjouterRubrique(QStringLiteral("ADR_AD1BANQ"),
                      xml(b->FieldByName(QStringLiteral("BQE_NUM_VOIE"))->AsString() + u' ' +
                          b->FieldByName(QStringLiteral("BQE_NAT_VOIE"))->AsString()));
    a.AjouterRubrique(QStringLiteral("ADR_VILLBANQ"),
                      xml(b->FieldByName(QStringLiteral("BQE_POSTAL"))->AsString() + u' ' +
                          b->FieldByName(QStringLiteral("BQE_BUREAU"))->AsString()));
    a.AjouterRubrique(QStringLiteral("RUM"), xml(b->FieldByName(QStringLiteral("BQE_RUM"))->AsString()));
    a.AjouterRubrique(QStringLiteral("DATE_RUM"),
                      DateEnTexteOuVide(b->FieldByName(QStringLiteral("BQE_DATE_RUM"))->AsDateTime()));
    a.AjouterRubrique(QStringLiteral("DATE_FRST"),
                      DateEnTexteOuVide(b->FieldByName(QStringLiteral("BQE_DATE_FRST"))->AsDateTime()));
}

// Queues one aBanque action for each account of the dossier, then marks the accounts in the base.
// The actions wait in a local list until every row has been read, so a failure on one account
// queues none and leaves the marks alone.
void TGedVantor::AjouterBanquesDossier(bool ForcerCreerModif) {
    const TValTypeMAJ maj = typeMaj(ForcerCreerModif);
    std::vector<std::unique_ptr<TAction>> banques;
    {
        // The two bank codes are named apart: the row would otherwise hold two BQE_CODE columns.
        auto q = CreerObjetRequete(
            kCCommun,
            QStringLiteral(
                "SELECT BANQUE.BQE_CODE AS BQE_CODE_BANQUE, DOSSIER.BQE_CODE AS BQE_CODE_DOSSIER, BQE_ETAB, "
                "BQE_GUICHET, BQE_CPT, BQE_IBAN, BQE_LIB, BQE_DOM, BQE_NUM_VOIE, BQE_SWIFT, BQE_NAT_VOIE, "
                "BQE_HAMEAU, BQE_CPLT, BQE_POSTAL, BQE_BUREAU, BANQUE.DOS_CODE AS DOS_CODE, BQE_RUM, "
                "BQE_DATE_RUM, BQE_DATE_FRST FROM BANQUE INNER JOIN DOSSIER ON BANQUE.DOS_CODE = "
                "DOSSIER.DOS_CODE WHERE (BANQUE.DOS_CODE = %1) AND (DOSSIER.CAB_CODE = %2) AND "
                "(BANQUE.CAB_CODE = %2)")
                .arg(LitteralTexteJet(CodeDossier), LitteralTexteJet(CodeCabinet)));
        for (q->First(); !q->Eof(); q->Next()) {
            TZuvDataSet& b = *q;
            // The vector may move its pointers as it grows, but the action itself stays where it
            // is, so the reference holds for the whole turn.
            TAction& a = *banques.emplace_back(std::make_unique<TAction>(aBanque));
            a.AjouterParametre(maj);
            a.AjouterParametre(QStringLiteral("ADR_CODE"),
                               xml(b.FieldByName(QStringLiteral("DOS_CODE"))->AsString()));
            const QString etab = b.FieldByName(QStringLiteral("BQE_ETAB"))->AsString(),
                          guichet = b.FieldByName(QStringLiteral("BQE_GUICHET"))->AsString(),
                          compte = b.FieldByName(QStringLiteral("BQE_CPT"))->AsString();
            a.AjouterParametre(QStringLiteral("REL_RIB"), xml(etab + u'.' + guichet + u'.' + compte + u'.' +
                                                              CleRIB(etab, guichet, compte)));
            a.AjouterParametre(QStringLiteral("REL_IBAN"),
                               xml(b.FieldByName(QStringLiteral("BQE_IBAN"))->AsString()));
            const QString libelle = b.FieldByName(QStringLiteral("BQE_LIB"))->AsString(),
                          domiciliation = b.FieldByName(QStringLiteral("BQE_DOM"))->AsString().trimmed();
            a.AjouterParametre(QStringLiteral("REL_LIBELLE"), xml(libelle));
            // An account without a domiciliation sends its label instead.
            a.AjouterParametre(QStringLiteral("BQ_CLT_DOMICILIATION"),
                               xml(domiciliation.isEmpty() ? libelle : domiciliation));
            // The default account is the one whose code equals the bank code held in the dossier's
            // row, so at most one account code can carry the 1.
            a.AjouterParametre(QStringLiteral("DEFAUT_B_BANQUE"),
                               zeroUn(b.FieldByName(QStringLiteral("BQE_CODE_BANQUE"))->AsInteger() ==
                                      b.FieldByName(QStringLiteral("BQE_CODE_DOSSIER"))->AsInteger()));
            a.AjouterRubrique(QStringLiteral("BQ_CLT_ADR1"),
                              xml(b.FieldByName(QStringLiteral("BQE_NUM_VOIE"))->AsString() + u' ' +
                                  b.FieldByName(QStringLiteral("BQE_NAT_VOIE"))->AsString()));
            rubriquesColonnes(a, b,
                              {{"BQ_CLT_ADR2", "BQE_HAMEAU"},
                               {"BQ_CLT_ADR3", "BQE_CPLT"},
                               {"BQ_CLT_CP", "BQE_POSTAL"},
                               {"BQ_CLT_VILLE", "BQE_BUREAU"},
                               {"REL_BIC", "BQE_SWIFT"}});
            a.AjouterRubrique(QStringLiteral("RELTYPE_CODE"), QString());
            a.AjouterRubrique(QStringLiteral("RUM"),
                              xml(b.FieldByName(QStringLiteral("BQE_RUM"))->AsString()));
            a.AjouterRubrique(QStringLiteral("DATE_RUM"),
                              dateGedOuVide(b.FieldByName(QStringLiteral("BQE_DATE_RUM"))->AsDateTime()));
            a.AjouterRubrique(QStringLiteral("DATE_FRST"),
                              dateGedOuVide(b.FieldByName(QStringLiteral("BQE_DATE_FRST"))->AsDateTime()));
        }
    }
    for (auto& a : banques)
        FActions.Ajouter(std::move(a));
    // Only this firm's accounts: another firm may have a dossier of the same code.
    ExecuterSQL(
        kCCommun,
        QStringLiteral("UPDATE BANQUE SET BQE_RECUP_YAV = TRUE WHERE (DOS_CODE = %1) AND (CAB_CODE = %2)")
            .arg(LitteralTexteJet(CodeDossier), LitteralTexteJet(CodeCabinet)));
}

// Queues the recipients as client sheets. They are added straight to the list, one by one, so rows
// already handled stay queued if a later one fails. CodeCabinet must be set beforehand, as it
// becomes their SOC_CODE.
void TGedVantor::AjouterDestinataires() {
    // Does not use typeMaj, because that also looks at the code of the current dossier, and a
    // recipient is not tied to one.
    const TValTypeMAJ maj = CabinetLieYavClient() ? vtmCreer : vtmCreerModif;
    auto q = CreerObjetRequete(kCCompta, QStringLiteral("SELECT * FROM DESTINATAIRE"));
    for (q->First(); !q->Eof(); q->Next()) {
        TZuvDataSet& d = *q;
        const QString genre = genreDestinataire(d.FieldByName(QStringLiteral("DEST_TYPE"))->AsString());
        if (genre.isEmpty())
            continue;
        const QString code = d.FieldByName(QStringLiteral("DEST_CODE"))->AsString(),
                      nom = d.FieldByName(QStringLiteral("DEST_LIB"))->AsString();
        TAction& a = AjouterAction(aGererClient);
        a.AjouterParametre(maj);
        a.AjouterRubrique(QStringLiteral("SOC_CODE"), xml(CodeCabinet));
        a.AjouterParametre(QStringLiteral("ADR_CODE"), xml(code));
        a.AjouterRubrique(QStringLiteral("ADR_NOM"),
                          xml(nom.isEmpty() ? QStringLiteral("Dossier ") + code : nom));
        a.AjouterRubrique(QStringLiteral("GENRE_CODE"), genre);
        a.AjouterRubrique(QStringLiteral("ADR_ADR1"),
                          xml(adresse(d.FieldByName(QStringLiteral("DEST_NUM_VOIE"))->AsString(),
                                      d.FieldByName(QStringLiteral("DEST_NAT_VOIE"))->AsString())));
        rubriquesColonnes(a, d,
                          {{"ADR_ADR2", "DEST_CPLT"},
                           {"ADR_VILLE", "DEST_BUREAU"},
                           {"POSTAL_CODE", "DEST_CP"},
                           {"ADR_TEL1", "DEST_TEL"},
                           {"ADR_FAX", "DEST_FAX"},
                           {"ADR_EMAIL", "DEST_EMAIL"}});
        a.AjouterRubrique(QStringLiteral("ADR_SIRET"),
                          xml(d.FieldByName(QStringLiteral("DEST_SIREN"))->AsString() +
                              d.FieldByName(QStringLiteral("DEST_NIC"))->AsString()));
        a.AjouterRubrique(QStringLiteral("ADR_NUMCOMPTE"),
                          xml(d.FieldByName(QStringLiteral("DEST_CPT_CODE"))->AsString()));
    }
}

// Queues the exercises from the oldest to the next one. The order matters, because each accounting
// exercise names the one sent just before it.
void TGedVantor::AjouterExercicesDossier() {
    QList<TExerciceGED> valeurs;
    if (FDossierOuvert && !DossierPaieSansCompta())
        for (int e = NombreExercicesGED(); e >= tegNP1; --e)
            valeurs << TExerciceGED(e);
    else
        valeurs << tegN;
    const bool compta = AppliEnCours & aCompta;
    const QString code = xml(AdrCodeDossier());
    QString precedent;
    for (TExerciceGED e : valeurs) {
        const TPeriodeGED p = PeriodeExerciceGED(e);
        // An exercise lacking either date is skipped and leaves the previous code as it was, so
        // the following one refers to the last exercise really sent.
        if (!(p.Debut > 0) || !(p.Fin > 0))
            continue;
        TAction& a = AjouterAction(aExercice);
        a.AjouterParametre(QStringLiteral("ADR_CODE"), code);
        a.AjouterParametre(vtmCreerModif);
        a.AjouterRubrique(QStringLiteral("EXO_DATE_DEB"), dateGedOuVide(p.Debut));
        a.AjouterRubrique(QStringLiteral("EXO_DATE_FIN"), dateGedOuVide(p.Fin));
        a.AjouterRubrique(QStringLiteral("EXO_B_COURANT"), zeroUn(e == tegN));
        // The closing state and the link to the previous exercise are sent for accounting only.
        if (!compta)
            continue;
        if (e == tegNP1) {
            a.AjouterRubrique(QStringLiteral("EXO_B_CLOTURE"), QStringLiteral("0"));
        } else if (e != tegN) {
            // Exercises before the current one count as closed on their last day. The current one
            // gets no closing rubric at all, and the next one is sent as not closed.
            a.AjouterRubrique(QStringLiteral("EXO_B_CLOTURE"), QStringLiteral("1"));
            a.AjouterRubrique(QStringLiteral("EXO_DATE_CLOTURE"), dateGedOuVide(p.Fin));
        }
        // The code is the year of the end date. With exercises ending in 2021, 2022 and 2023, the
        // first sends an empty value, the second 2021 and the third 2022.
        a.AjouterRubrique(QStringLiteral("EXO_CODE_PRECEDENT"), precedent);
        precedent = QString::number(JourEnDate(p.Fin).year());
    }
}

// With banks alone, create-or-modify is forced whatever the caller asked. Otherwise the sheet is
// queued ahead of the banks and exercises that refer to it by ADR_CODE.
void TGedVantor::AjouterDonneesDossier(bool BqeSeules, bool ForcerCreerModif) {
    if (BqeSeules) {
        AjouterBanquesDossier(true);
        return;
    }
    // The main bank is left out of the sheet, since the next call sends the accounts as actions of
    // their own.
    AjouterFicheClient(false, ForcerCreerModif);
    AjouterBanquesDossier(ForcerCreerModif);
    AjouterExercicesDossier();
}

// Queues the data of one dossier, or of the whole firm when DosCode is empty, sends everything in
// a single run and then shows the report. An ordinary error is noted against its dossier and the
// loop goes on, while an abort stops the whole operation.
void TGedVantor::CreerTousLesDossiers(bool OuvrirLesDossier, const QString& DosCode, bool BqeSeules) {
    TFormIntErreurs& fenetre = FormErreurs();
    fenetre.ListBoxErreurs->clear();
    QStringList rapport, nonCrees, depuisPaie, depuisCompta, erreurs;
    // The list must start empty, or actions left from an earlier operation would go out with this
    // one. The firm code is set next because the recipients use it.
    FActions.Clear();
    CodeCabinet = CodeCabinetCourant();
    if (!BqeSeules && (AppliEnCours & aCompta))
        AjouterDestinataires();

    // Sorting the group type in descending order puts R before M and M before F, so a parent's
    // sheet is queued ahead of the sheets that name it in ADR_CODE_MERE.
    const QString sql =
        DosCode.isEmpty()
            ? QStringLiteral(
                  "SELECT DOS_CODE, DOS_RS, DOS_APPLI, ADR_CODE FROM DOSSIER WHERE (CAB_CODE = %1) ORDER BY "
                  "DOS_GRP_TYPE DESC, DOS_CODE")
                  .arg(LitteralTexteJet(CodeCabinet))
            : QStringLiteral(
                  "SELECT DOS_CODE, DOS_RS, DOS_APPLI, DOS_GRP_TYPE, ADR_CODE FROM DOSSIER WHERE (CAB_CODE = "
                  "%1) and (DOS_CODE = %2) ORDER BY DOS_GRP_TYPE DESC, DOS_CODE")
                  .arg(LitteralTexteJet(CodeCabinet), LitteralTexteJet(DosCode));
    auto q = CreerObjetRequete(kCCommun, sql);
    // This first line is the header of the report; the final count further down subtracts it.
    rapport << QStringLiteral("%1 dossier(s) à traiter").arg(q->RecordCount());
    const TCrochetsBasesDossier& crochets = CrochetsBasesDossier();
    auto erreur = [&](const QString& dossier, const std::exception& e) {
        erreurs << QStringLiteral("%1: %2").arg(dossier, sansSautsDeLigne(MessageException(e)));
    };
    for (q->First(); !q->Eof(); q->Next()) {
        // A dossier still open, from before the call or from the previous turn, is closed before
        // the members are pointed at another one.
        if (DossierOuvert())
            FermerDossierGeneral();
        const QString code = q->FieldByName(QStringLiteral("DOS_CODE"))->AsString(),
                      applis = q->FieldByName(QStringLiteral("DOS_APPLI"))->AsString();
        // The queries and DossierPaieSansCompta work from these members, so they are set before
        // any data is gathered for this dossier.
        CodeDossier = code;
        FDossierOuvert = false;
        const QString ligneListe =
            CodeCabinet + u' ' + code + u' ' + q->FieldByName(QStringLiteral("DOS_RS"))->AsString();
        QString base;
        TAppli appli = 0;
        int millesime = 0;
        try {
            // Accounting has priority: payroll handles a dossier only when its applications hold P
            // without C. With P and vintage 2024, the base is D_PAIE2024.MDB; with C, accounting
            // uses its own base file.
            if ((AppliEnCours & aPaie) && applis.contains(u'P') && !applis.contains(u'C')) {
                const QString dossier = NomRepertoireDossier(CodeCabinet, code);
                millesime = crochets.DernierMillesimePaie ? crochets.DernierMillesimePaie(dossier) : 0;
                base = EmplacementDossier(RepPaie, CodeCabinet, code)
                           .Fichier(QStringLiteral("D_PAIE%1.MDB").arg(millesime));
                appli = aPaie;
            } else if ((AppliEnCours & aCompta) && applis.contains(u'C')) {
                base = EmplacementDossier(RepCompta, CodeCabinet, code).Fichier(kFichierDCompta);
                appli = aCompta;
            }
        } catch (const EAbort&) {
            throw;
        } catch (const std::exception& e) {
            // The base could not be located, so this dossier is noted as an error and is in none
            // of the three lists below.
            erreur(code, e);
            continue;
        }
        // No base means the running application does not handle this dossier. P without C seen
        // from accounting is listed for payroll, C seen from payroll is listed for accounting, and
        // the rest counts as not activated.
        if (base.isEmpty()) {
            if ((AppliEnCours & aCompta) && applis.contains(u'P') && !applis.contains(u'C'))
                depuisPaie << ligneListe;
            else if ((AppliEnCours & aPaie) && applis.contains(u'C'))
                depuisCompta << ligneListe;
            else
                nonCrees << ligneListe;
            continue;
        }
        const QString adrCode = q->FieldByName(QStringLiteral("ADR_CODE"))->AsString().trimmed();
        // Shared by both branches below. It has to run after the dossier is opened or its record
        // loaded and before AjouterDonneesDossier, because it loads the context and sets the GED
        // code. It also adds one report line per dossier, which the final count relies on.
        auto decrire = [&] {
            ChargerContexte();
            AdrCodeEnCours = CodeDossierGedPour(adrCode, CodeCabinet, code);
            rapport << CodeCabinet + u' ' + code + u' ' + RSDossier;
        };
        if (OuvrirLesDossier && QFileInfo::exists(base)) {
            try {
                // The vintage is set before opening, so that payroll opens the same year as the
                // base file tested above.
                if (appli == aPaie && crochets.DefinirMillesimePaie)
                    crochets.DefinirMillesimePaie(millesime);
                OuvrirDossierGeneral(code, appli);
                decrire();
                // Naming a single dossier forces create-or-modify; a run over the whole firm
                // leaves the choice to typeMaj.
                AjouterDonneesDossier(BqeSeules, !DosCode.isEmpty());
                FermerDossierGeneral(appli);
            } catch (const EAbort&) {
                // The dossier is closed before the abort goes on, so the caller does not find it
                // still open.
                if (DossierOuvert())
                    FermerDossierGeneral(appli);
                throw;
            } catch (const std::exception& e) {
                erreur(code, e);
                // Closing may fail as well. That second error is noted under the same dossier and
                // does not stop the loop.
                try {
                    if (DossierOuvert())
                        FermerDossierGeneral(appli);
                } catch (const std::exception& f) {
                    erreur(code, f);
                }
            }
        } else {
            // The dossier's record alone: its sheet, banks and current exercise.
            try {
                DataModuleBDDCommun().InitialiserDossier(code);
                decrire();
                // Cleared again after the context is loaded, so that the sheet does not read the
                // PARAMETRE table and the exercises are limited to the current one.
                FDossierOuvert = false;
                AjouterDonneesDossier(BqeSeules, !DosCode.isEmpty());
            } catch (const EAbort&) {
                throw;
            } catch (const std::exception& e) {
                erreur(code, e);
            }
            // Also runs after an ordinary error, which the handler above has absorbed, so the next
            // dossier does not start with this record.
            DataModuleBDDCommun().ReinitialiserDossier();
        }
    }
    // Tested before aFermer is added, since that action would make the list look as if it had
    // something to send.
    if (FActions.Count() == 0)
        return;
    // The closing action goes last, behind all the data, and Executer then sends the whole list.
    AjouterAction(aFermer);
    Executer(false);
    // The size is read before this line is added and the header is taken off: with three dossiers
    // described the report holds 4 lines, giving 3.
    rapport << QStringLiteral("%1 dossier(s) traité(s).").arg(rapport.size() - 1);
    fenetre.setWindowTitle(QStringLiteral("Dossier(s) créé(s) dans Yav Client"));
    fenetre.SetBoutonContinuer(false);
    if (!erreurs.isEmpty()) {
        fenetre.AjouterLigne(QStringLiteral("%1 dossier(s) présentent des erreurs.").arg(erreurs.size()));
        // The errors come ahead of the report. Each fits on one line because its line breaks were
        // removed when it was noted.
        for (const QString& l : erreurs)
            fenetre.AjouterLigne(l);
        fenetre.AjouterLigne(QString());
    }
    for (const QString& l : rapport)
        fenetre.AjouterLigne(l);
    // The headings hold accented letters, hence const char* texts read back with fromUtf8 below;
    // reading them as Latin-1 would garble the accents.
    const std::pair<const QStringList*, const char*> listes[] = {
        {&depuisPaie,
         "Les dossiers suivants sont à créer à partir de la paie (dossiers activés en paie uniquement)."},
        {&depuisCompta,
         "Les dossiers suivants sont à créer à partir de la comptabilité (dossiers activés en paie et en "
         "comptabilité)."},
        {&nonCrees,
         "Les dossiers suivants n'ont pas été créés (ils ne sont activés ni en comptabilité ni en paie)."}};
    for (const auto& [liste, titre] : listes) {
        if (liste->isEmpty())
            continue;
        fenetre.AjouterLigne(QString());
        fenetre.AjouterLigne(QString::fromUtf8(titre));
        for (const QString& l : *liste)
            fenetre.AjouterLigne(l);
        fenetre.AjouterLigne(QStringLiteral("%1 dossiers.").arg(liste->size()));
    }
    // The bank replies are examined only when a single dossier was asked for. A reply counts if
    // its name starts with the bank action's text and an underscore and it reports an error.
    if (!DosCode.isEmpty())
        for (const QString& nom : FichiersReponse()) {
            if (!nom.startsWith(TexteAction(aBanque) + u'_') || !ErreurReponse(nom))
                continue;
            const QString t = TexteReponse(nom);
            const qsizetype p = t.indexOf(QStringLiteral("</RETOUR>"));
            // The closing tag is 9 characters long, so the message starts at p + 9. At most 100
            // characters are taken, then cut at the next tag: "</RETOUR>Compte inconnu</X>" gives
            // "Compte inconnu". Without the tag, the line is shown with no message.
            QString suite = p < 0 ? QString() : t.mid(p + 9, 100);
            const qsizetype fin = suite.indexOf(u'<');
            if (fin >= 0)
                suite.truncate(fin);
            fenetre.AjouterLigne(QStringLiteral("Erreur ") + TexteAction(aBanque) + QStringLiteral(": ") +
                                 suite);
        }
    fenetre.AfficherFeuille();
}

} // namespace U_UtilsGed
