/*
 * Holds the process-wide settings and the records of the open firm and dossier, and derives names,
 * folders, dates and currencies from them. The accessors read the single TContexteGestion, while
 * dossier parameters come through a hook that another module installs; before that, reading one
 * raises EGestion. Folder paths are built from the firm and dossier codes, which are checked on
 * the way. Amounts are converted with the fixed franc rate or with a daily rate queried from the
 * dossier base. Opening the commons runs a chain of installed callbacks in a wait window, selected
 * by the application bits.
 */
#include "environment/gestion/U_ContexteGestion.h"
#include "data/U_NomsBases.h"
#include "data/U_UtilsDiversRequetes.h"
#include "environment/gestion/U_TypesGestion.h"
#include "foundation/fenetres/F_Attente.h"
#include "foundation/monnaie/U_UtilsDiversFormat.h"
#include "foundation/noyau/U_JournalErreurs.h"
#include "foundation/noyau/U_LigneCommande.h"
#include "platform/Chemins.h"
#include "platform/Plateforme.h"
#include <QtCore/QDir>
#include <QtCore/QStandardPaths>

#include <algorithm>

QString RepProgramme, RepCommun, RepEtat, RepCompta, RepPaie, RepTransfert, RepScanBank, RepTemporaire;
QString AdrSrvDonnees, AdrSrvDossiers, YavClientSQLServeur, YavClientSqlBase, ImageFond, LibelleEnvironnement;
bool AccesDastel = false;
QString OrigineReglages;
TAppli AppliEnCours = 0;
// Both hooks are plain function pointers that stay null until installed, so they must be tested
// before a call.
bool (*ForcerCodeCabinetGedCrochet)(const QString&, const QString&) = nullptr;
QVariant (*ParametreDossierCrochet)(const QString&) = nullptr;

void ViderReglagesEnvironnement() {
    // A new text setting must be added to this list, or it keeps its old value when the settings
    // are emptied. AppliEnCours and the hooks are left as they are.
    for (QString* s : {&RepProgramme, &RepCommun, &RepEtat, &RepCompta, &RepPaie, &RepTransfert, &RepScanBank,
                       &RepTemporaire, &AdrSrvDonnees, &AdrSrvDossiers, &YavClientSQLServeur,
                       &YavClientSqlBase, &ImageFond, &LibelleEnvironnement, &OrigineReglages})
        s->clear();
    AccesDastel = false;
}

QString ReglageEnCause(const QString& Nom, bool Vide) {
    QString texte = QStringLiteral("\r\nParamètre ") + Nom;
    if (Vide)
        texte += QStringLiteral(" vide");
    if (!OrigineReglages.isEmpty())
        texte += u' ' + OrigineReglages;
    return texte;
}

QString ReglagesEnCause(const QStringList& Noms) {
    if (Noms.isEmpty())
        return QString();
    if (Noms.size() == 1)
        return ReglageEnCause(Noms.first());
    // The last name is set apart from the others: A, B and C give "Paramètres A, B et C".
    QString texte = QStringLiteral("\r\nParamètres ") +
                    Noms.mid(0, Noms.size() - 1).join(QStringLiteral(", ")) + QStringLiteral(" et ") +
                    Noms.last();
    if (!OrigineReglages.isEmpty())
        texte += u' ' + OrigineReglages;
    return texte;
}

QString ValeurReglageCitee(const QString& Valeur) {
    // Masking comes before the cut to 300 characters, so that it works on the whole address.
    return TexteBorne(MasquerSecretsAdresse(Valeur), 300);
}

QString RepertoireTemporaireEffectif(const QString& Rep) {
    QString r = QString(Rep).replace(u'\\', u'/');
    // Stopping at one character keeps the root "/" from becoming an empty path.
    while (r.size() > 1 && r.endsWith(u'/'))
        r.chop(1);
    // The cleaned form serves only for the comparisons: "/tmp/./" is first cut to "/tmp/.", then
    // cleaned to "/tmp" and recognised as shared. A folder that is kept is returned as r, with "/"
    // separators.
    const QString nettoye = QDir::cleanPath(r);
    if (r.isEmpty() || nettoye == QDir::cleanPath(QDir::tempPath()) || nettoye == QStringLiteral("/tmp") ||
        nettoye == QStringLiteral("/var/tmp"))
        return RepertoireTemporairePrive();
    return r;
}

TContexteGestion& ContexteGestion() {
    // Built at the first call and shared from then on. Callers must keep the reference, not a
    // copy, to see later changes of firm or dossier.
    static TContexteGestion contexte;
    return contexte;
}

namespace {
const TEnregDossier& dossier() {
    return ContexteGestion().EnregDossier;
}
} // namespace

QString CodeCabinetCourant() {
    return ContexteGestion().EnregCabinet.CAB_CODE;
}
QString RaisonSocialeCabinetCourant() {
    return ContexteGestion().EnregCabinet.CAB_RS;
}
bool CabinetOuvert() {
    // No separate flag exists: a filled CAB_CODE means an open firm, just as a filled DOS_CODE
    // means an open dossier. Emptying the code is enough to make it count as closed.
    return !CodeCabinetCourant().isEmpty();
}
QString CodeDossierCourant() {
    return dossier().DOS_CODE;
}
bool DossierOuvert() {
    return !CodeDossierCourant().isEmpty();
}
QString CodeCollaborateurCourant() {
    return ContexteGestion().Collaborateur;
}
QString RegimeDossier() {
    return dossier().DOS_REG;
}
QString CodePlanReferenceDossier() {
    return dossier().PR_CODE;
}
QChar MonnaieDossierCourant() {
    return dossier().DOS_MON_EX0;
}
bool EstDossierFilleIntegre() {
    return dossier().DOS_GRP_TYPE == u'F' && !dossier().DOS_GRP_NON_INTEGRE_FISC;
}
bool EstDossierMereIntegre() {
    return dossier().DOS_GRP_TYPE == u'M' && !dossier().DOS_GRP_NON_INTEGRE_FISC;
}
double DateDebutExerciceCourant() {
    return dossier().DOS_DEB_EX0;
}
double DateFinExerciceCourant() {
    return dossier().DOS_FIN_EX0;
}
QString TitreDossierCourant() {
    return DossierOuvert() ? dossier().DOS_TITRE.trimmed() : QString();
}

QString NomMonnaie(QChar lettre) {
    if (lettre == u'E')
        return QStringLiteral("euros");
    if (lettre == u'F')
        return QStringLiteral("francs");
    return QStringLiteral("?");
}

namespace {

bool estControle(QChar c) {
    // Covers the codes below 0x20, then 0x7F to 0x9F; 0xA0, the no-break space, is not counted as
    // a control character.
    return c.unicode() < 0x20 || (c.unicode() >= 0x7F && c.unicode() < 0xA0);
}

// A code, or the folder name made of the codes, that could lead a path out of its parent folder:
// a separator, "..", a control character, a drive prefix, or a name that is "." alone.
bool sortDuRepertoire(const QString& texte) {
    if (texte == u'.' || texte.contains(QStringLiteral("..")) || texte.contains(u'/') ||
        texte.contains(u'\\'))
        return true;
    if (texte.size() >= 2 && texte.at(1) == u':' && texte.at(0).isLetter())
        return true;
    return std::any_of(texte.begin(), texte.end(), estControle);
}

// The code as it can be shown: control characters as "?".
QString codeLisible(QString code) {
    for (QChar& c : code)
        if (estControle(c))
            c = u'?';
    return code;
}

} // namespace

QString NomRepertoireDossier(const QString& codeCabinet, const QString& codeDossier) {
    // Firm "A" and dossier "0012" give "A0012"; firm "AB" gives "AB 0012". The space lets
    // DecomposerNomRepertoireDossier find where a longer firm code ends.
    const QString nom = codeCabinet.size() == 1 ? QString(codeCabinet + codeDossier)
                                                : QString(codeCabinet + u' ' + codeDossier);
    // The joined name is tested as well as its parts, since two acceptable codes can form a bad
    // name: "A" and ":X" each pass, but "A:X" starts like a drive.
    if (sortDuRepertoire(codeCabinet) || sortDuRepertoire(codeDossier) || sortDuRepertoire(nom))
        throw EGestion(
            QStringLiteral("Dossier \"%1\" du cabinet \"%2\" refusé : son code ne peut pas servir de nom de "
                           "répertoire (séparateur, \"..\", caractère de contrôle ou lecteur) !")
                .arg(codeLisible(codeDossier), codeLisible(codeCabinet)));
    return nom;
}

QString NomRepertoireDossierCourant() {
    return NomRepertoireDossier(CodeCabinetCourant(), CodeDossierCourant());
}

bool DecomposerNomRepertoireDossier(const QString& nom, QString& codeCabinet, QString& codeDossier) {
    // Emptied first, so that a caller that gets false does not go on with codes from an earlier
    // call.
    codeCabinet.clear();
    codeDossier.clear();
    if (nom.trimmed().isEmpty())
        return false;
    // The first space decides: "AB 0012" gives "AB" and "0012", and further spaces stay in the
    // dossier code. Without a space the firm code is the first character, so "A0012" gives "A" and
    // "0012".
    const qsizetype blanc = nom.indexOf(u' ');
    if (blanc >= 0) {
        codeCabinet = nom.left(blanc);
        codeDossier = nom.mid(blanc + 1);
    } else {
        codeCabinet = nom.left(1);
        codeDossier = nom.mid(1);
    }
    return true;
}

QString DevelopperAppData(const QString& chemin) {
    static const QString motif = QStringLiteral("%appdata%");
    // The search ignores case but the text around the marker is kept as written; a path without
    // the marker comes back unchanged.
    const qsizetype p = chemin.indexOf(motif, 0, Qt::CaseInsensitive);
    if (p < 0)
        return chemin;
    QString appData = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    return chemin.left(p) + appData + chemin.mid(p + motif.size());
}

QString RepertoireDossier(const QString& Racine, const QString& NomRepertoire) {
    return TrouverFichierSansCasse(DevelopperAppData(CheminUnix(Racine)), NomRepertoire);
}

QString RepertoireDossier(const QString& Racine, const QString& CodeCabinet, const QString& CodeDossier) {
    // The codes go through NomRepertoireDossier first, so a refused code raises EGestion before
    // the disk is searched.
    return RepertoireDossier(Racine, NomRepertoireDossier(CodeCabinet, CodeDossier));
}

QString RepertoireDossierCourant() {
    return RepertoireDossier(RepCompta, CodeCabinetCourant(), CodeDossierCourant());
}

namespace {

// Title, then name, then first name unless the dossier is a legal entity: "M RS PRENOM". An empty
// title leaves no leading space. NomDossierCourant feeds it from the record in memory and
// NomDossier from the table, so both give the same form.
QString nomSelonRegle(const QString& titre, const QString& rs, const QString& prenom, bool morale) {
    const QString t = titre.trimmed();
    QString r = t.isEmpty() ? rs.trimmed() : QString(t + u' ' + rs.trimmed());
    if (!morale)
        r += u' ' + prenom.trimmed();
    return r;
}

// Francs for one euro: dividing by it gives euros, multiplying gives francs.
constexpr double kTauxFranc = 6.55957;

} // namespace

QString NomDossierCourant() {
    if (!DossierOuvert())
        return QString();
    const TEnregDossier& d = dossier();
    return nomSelonRegle(d.DOS_TITRE, d.DOS_RS, d.DOS_PRENOM, d.DOS_MORALE);
}

QString NomDossier(const QString& codeCabinet, const QString& codeDossier) {
    // Both literals go in through a single arg call: with chained calls, a "%2" inside the firm
    // code would be replaced by the dossier code.
    auto q = CreerObjetRequete(kCCommun,
                               QStringLiteral("SELECT DOS_TITRE, DOS_RS, DOS_PRENOM, DOS_MORALE FROM DOSSIER "
                                              "WHERE (CAB_CODE = %1) AND (DOS_CODE = %2)")
                                   .arg(LitteralTexteSQL(codeCabinet), LitteralTexteSQL(codeDossier)));
    if (q->IsEmpty())
        return QString();
    return nomSelonRegle(q->FieldByName(QStringLiteral("DOS_TITRE"))->AsString(),
                         q->FieldByName(QStringLiteral("DOS_RS"))->AsString(),
                         q->FieldByName(QStringLiteral("DOS_PRENOM"))->AsString(),
                         q->FieldByName(QStringLiteral("DOS_MORALE"))->AsBoolean());
}

QString EmailDossierCourant() {
    if (!DossierOuvert())
        return QString();
    // Read from the table although the open dossier's record has fields for both addresses, so the
    // answer follows the row as it stands now.
    auto q = CreerObjetRequete(
        kCCommun, QStringLiteral("SELECT DOS_ADR_EMAIL, DOS_ADR_EMAIL_PAIE FROM DOSSIER "
                                 "WHERE (CAB_CODE = %1) AND (DOS_CODE = %2)")
                      .arg(LitteralTexteSQL(CodeCabinetCourant()), LitteralTexteSQL(CodeDossierCourant())));
    if (q->IsEmpty())
        throw EGestion(QStringLiteral("Dossier \"%1\" non trouvé !").arg(CodeDossierCourant()));
    const QString paie = q->FieldByName(QStringLiteral("DOS_ADR_EMAIL_PAIE"))->AsString();
    // AppliEnCours is a set of bits, so the payroll address is also chosen when payroll runs
    // beside other applications; an empty one falls back to the general address.
    if ((AppliEnCours & aPaie) && !paie.isEmpty())
        return paie;
    return q->FieldByName(QStringLiteral("DOS_ADR_EMAIL"))->AsString();
}

QString EmailCabinetCourant() {
    if (!DossierOuvert())
        return QString();
    auto q =
        CreerObjetRequete(kCCommun, QStringLiteral("SELECT CAB_ADR_EMAIL FROM CABINET WHERE (CAB_CODE = %1)")
                                        .arg(LitteralTexteSQL(CodeCabinetCourant())));
    if (q->IsEmpty())
        throw EGestion(QStringLiteral("Cabinet \"%1\" non trouvé !").arg(CodeCabinetCourant()));
    return q->FieldByName(QStringLiteral("CAB_ADR_EMAIL"))->AsString();
}

Monnaie ConvertirEuroFranc(QChar cible, Monnaie montant) {
    // The currency is checked before the amount, so an unsupported letter raises even for zero.
    if (cible != u'E' && cible != u'F')
        throw EGestion(QStringLiteral("Monnaie \"%1\" non supportée !").arg(cible));
    if (montant == Monnaie())
        return montant;
    const double v = montant.versDouble();
    // The amount is taken to be in the other of the two currencies: with target "E", 6559.57
    // francs give 1000 euros; with target "F", 1000 euros give 6559.57 francs.
    return ArrondirMontant(cible == u'E' ? v / kTauxFranc : v * kTauxFranc);
}

double PariteJour(const QString& codeMonnaie, bool dateExacte, double date) {
    // A query of its own: the dossier's shared PARITES_JOUR table stays as other readers left it.
    auto q = CreerObjetRequete(
        kDCompta, QStringLiteral("SELECT PARITES_JOUR_DATE, PARITES_JOUR_TAUX, PARITES_JOUR_TAUX_DIV "
                                 "FROM PARITES_JOUR WHERE PARITES_CODE = %1 ORDER BY PARITES_JOUR_DATE")
                      .arg(LitteralTexteSQL(codeMonnaie)));
    struct Ligne {
        double date, taux, tauxDiv;
    };
    std::vector<Ligne> lignes;
    // The fields are read by position and must follow the order of the SELECT. The rows arrive by
    // ascending date, which the nearest-date search below depends on.
    for (q->First(); !q->Eof(); q->Next())
        lignes.push_back({q->Fields(0)->AsFloat(), q->Fields(1)->AsFloat(), q->Fields(2)->AsFloat()});
    if (lignes.empty())
        return 0.0;
    // Row 0 is the answer when there is a single row, whatever its date and even when an exact
    // date is asked.
    size_t i = 0;
    if (lignes.size() > 1) {
        if (dateExacte) {
            const auto it =
                std::find_if(lignes.begin(), lignes.end(), [&](const Ligne& l) { return l.date == date; });
            if (it == lignes.end())
                return 0.0;
            i = size_t(it - lignes.begin());
        } else {
            // Nearest key: the first row not before the date (the last one when all are before),
            // then back one row when that row is after the date.
            const auto it =
                std::find_if(lignes.begin(), lignes.end(), [&](const Ligne& l) { return l.date >= date; });
            // With rows dated 10, 20 and 30: day 25 finds 30 and steps back to 20, day 20 stays on
            // 20, and day 35 takes 30. Day 5 finds row 0, which has nothing before it, so the rate
            // of day 10 is used.
            i = it == lignes.end() ? lignes.size() - 1 : size_t(it - lignes.begin());
            if (lignes[i].date > date && i > 0)
                --i;
        }
    }
    // The same parameter picks the column here and the operation in ConvertirMontantMonnaie; the
    // two must change together.
    return PariteDiviseur() ? lignes[i].tauxDiv : lignes[i].taux;
}

Monnaie ConvertirMontantMonnaie(QChar cible, QChar source, double date, Monnaie montant, double parite) {
    if (montant == Monnaie() || cible == source)
        return montant;
    if (source == u'F')
        return ArrondirMontant(montant.versDouble() / kTauxFranc);
    // A rate of 0 passed by the caller means "look it up", taking the nearest row and not an exact
    // date. If it is still 0 afterwards, no usable rate exists and the conversion is refused,
    // which also avoids a division by zero.
    if (parite == 0.0)
        parite = PariteJour(QString(source), false, date);
    if (parite == 0.0)
        throw EGestion(QStringLiteral("Monnaie \"%1\" non gérée !").arg(source));
    // A rate given by the caller must be in the form PariteDiviseur selects: 100 becomes 80 either
    // as 100 / 1.25 or as 100 * 0.8.
    return ArrondirMontant(PariteDiviseur() ? montant.versDouble() / parite : montant.versDouble() * parite);
}

TCrochetsOuvertureCommuns& CrochetsOuvertureCommuns() {
    static TCrochetsOuvertureCommuns c;
    return c;
}

namespace {
// Always throws, so the tests in ouvrir need no else branch. Calling an empty std::function would
// also throw, but without naming the module.
[[noreturn]] void moduleNonDisponible(const QString& module) {
    throw EGestion(QStringLiteral("Module de données %1 non disponible !").arg(module));
}
} // namespace

TAttenteOuvrirCommun::TAttenteOuvrirCommun(const QString& cabinet, const QString& collaborateur,
                                           TAppli applis)
    : FCabinetOuverture(cabinet), FCollabOuverture(collaborateur), FAppliOuverture(applis),
      AttenteOuvrirCommun(std::make_unique<TAttente>()) {
    // The handler keeps this object's address, so the object must outlive the run of the window.
    AttenteOuvrirCommun->SurTraitement = [this](QObject*) { ouvrir(); };
}

// Defined here and not in the header, where TAttente is only declared: unique_ptr needs the
// complete type to delete it.
TAttenteOuvrirCommun::~TAttenteOuvrirCommun() = default;

void TAttenteOuvrirCommun::Executer() {
    AttenteOuvrirCommun->Executer();
}

void TAttenteOuvrirCommun::ouvrir() {
    TAttente& a = *AttenteOuvrirCommun;
    const TCrochetsOuvertureCommuns& c = CrochetsOuvertureCommuns();
    a.SetTitre(QStringLiteral("Patientez..."));
    a.SetTexte(QStringLiteral("Ouverture des communs..."));
    if (!c.OuvrirCommuns)
        moduleNonDisponible(QStringLiteral("commun"));
    // The general commons open before the others, whatever the applications; an exception here
    // stops the chain, so no later callback runs.
    c.OuvrirCommuns(FCabinetOuverture, FCollabOuverture, FAppliOuverture, a);
    // The accounting commons are opened for four applications, not just aCompta, and before the
    // plaquette and the review guide. With aPlaq and aPaie (4 + 8 = 12) the accounting, plaquette
    // and payroll callbacks run; with aPaie alone this whole block is skipped.
    if (FAppliOuverture & (aCompta | aImmo | aPlaq | aORI)) {
        a.SetTexte(QStringLiteral("Ouverture des communs (Comptabilité ") +
                   (AccesDastel ? QStringLiteral("Dastel") : QStringLiteral("Vantor")) +
                   QStringLiteral(")..."));
        if (!c.OuvrirCommunsCompta)
            moduleNonDisponible(QStringLiteral("comptable"));
        c.OuvrirCommunsCompta();
        if (FAppliOuverture & aPlaq) {
            a.SetTexte(QStringLiteral("Ouverture des résidents (plaquette)..."));
            if (!c.OuvrirCommunsPlaquette)
                moduleNonDisponible(QStringLiteral("plaquette"));
            c.OuvrirCommunsPlaquette();
        }
        if (FAppliOuverture & aORI) {
            if (!c.OuvrirCommunsORI)
                moduleNonDisponible(QStringLiteral("guide de révision"));
            c.OuvrirCommunsORI();
        }
    }
    if (FAppliOuverture & aPaie) {
        a.SetTexte(QStringLiteral("Ouverture des communs (SalaireVantor)..."));
        if (!c.OuvrirCommunsPaie)
            moduleNonDisponible(QStringLiteral("paie"));
        c.OuvrirCommunsPaie(a);
    }
}

void OuvrirCommunsCabinet(const QString& codeCabinet, const QString& codeCollaborateur, TAppli applis) {
    TAttenteOuvrirCommun(codeCabinet, codeCollaborateur, applis).Executer();
}

QString NomCompletDossierCourant() {
    if (!DossierOuvert())
        return QString();
    const TEnregDossier& d = dossier();
    // For a person the first name comes before the name, "M PRENOM RS", whereas NomDossierCourant
    // gives "M RS PRENOM".
    const QString r = d.DOS_MORALE ? QString(d.DOS_TITRE + u' ' + d.DOS_RS)
                                   : QString(d.DOS_TITRE + u' ' + d.DOS_PRENOM + u' ' + d.DOS_RS);
    return r.trimmed();
}

QString CodeDossierGedPour(const QString& adrCode, const QString& codeCabinet, const QString& codeDossier) {
    // A code made only of blanks counts as absent, but a filled one is returned as stored, with
    // its blanks.
    if (!adrCode.trimmed().isEmpty())
        return adrCode;
    // While the hook is not installed the plain dossier code is used. When the hook answers true,
    // the folder name is built with its checks, so this road can raise EGestion.
    if (ForcerCodeCabinetGedCrochet && ForcerCodeCabinetGedCrochet(codeCabinet, codeDossier))
        return NomRepertoireDossier(codeCabinet, codeDossier);
    return codeDossier;
}

QString CodeDossierGed() {
    return CodeDossierGedPour(dossier().ADR_CODE, CodeCabinetCourant(), CodeDossierCourant());
}

QVariant ParametreDossier(const QString& colonne) {
    // Raising matters because an empty QVariant would silently become 0 or false in the
    // conversions the accessors below make.
    if (!ParametreDossierCrochet)
        throw EGestion(QStringLiteral("Paramètres du dossier non disponibles (%1) !").arg(colonne));
    return ParametreDossierCrochet(colonne);
}

double DateDebutExercice(int n) {
    // The current year comes from the dossier record, so it can be read without the parameter
    // hook.
    if (n == 0)
        return DateDebutExerciceCourant();
    // Outside 1 to 9 no column is read. MonnaieExercice relies on this 0: for year 10 it returns
    // the dossier's currency without asking for a column.
    if (n < 0 || n >= 10)
        return 0.0;
    return ParametreDossier(QStringLiteral("PAR_DEB_EX%1").arg(n)).toDouble();
}

double DateFinExercice(int n) {
    if (n == 0)
        return DateFinExerciceCourant();
    return ParametreDossier(QStringLiteral("PAR_FIN_EX%1").arg(n)).toDouble();
}

double DateRevisionDossier() {
    return ParametreDossier(QStringLiteral("PAR_REV_DATE")).toDouble();
}
double DateEditionDefinitive() {
    return ParametreDossier(QStringLiteral("PAR_ED_DEF")).toDouble();
}
bool DossierMultiDevise() {
    return ParametreDossier(QStringLiteral("PAR_MULTI_DEVISE")).toBool();
}
bool PariteDiviseur() {
    return ParametreDossier(QStringLiteral("PAR_MULTI_DEVISE_DIV")).toBool();
}
bool DossierPasExprimeEuro() {
    return ParametreDossier(QStringLiteral("PAR_PASEXPRIM_EURO")).toBool();
}

QChar MonnaieExercice(int n) {
    // A start date of 0 marks a year that is not defined, so its currency column is not consulted.
    if (n == 0 || DateDebutExercice(n) == 0.0)
        return MonnaieDossierCourant();
    const QString lettre = ParametreDossier(QStringLiteral("PAR_MON_EX%1").arg(n)).toString();
    // at(0) needs at least one character, so an empty column is refused first; the error names the
    // column.
    if (lettre.isEmpty())
        throw Exception(QStringLiteral("Erreur de vérification d'étendue (PAR_MON_EX%1) !").arg(n));
    return lettre.at(0);
}
