/*
 * Keeps the process-wide settings and the current firm and dossier, and answers questions about
 * them through small free functions. The accessors read the one record behind ContexteGestion; a
 * firm or a dossier counts as open when its code is not empty, so there is no separate flag to
 * keep in step. The accounting parameters are not in that record: they come through
 * ParametreDossierCrochet, which has to be installed before the dates of other exercises or the
 * multi-currency switches are asked for. The path functions join the firm and dossier codes under
 * RepCompta.
 */
#include "environment/U_ContexteGestion.h"
#include "environment/U_TypesGestion.h"
#include <QtCore/QStandardPaths>

QString RepProgramme, RepCommun, RepEtat, RepCompta, RepPaie, RepTransfert, RepScanBank, RepTemporaire;
QString AdrSrvDonnees, AdrSrvDossiers, YavClientSQLServeur, YavClientSqlBase, ImageFond, LibelleEnvironnement;
bool AccesDastel = false;
TAppli AppliEnCours = 0;
// Both hooks start null. Without the first, CodeDossierGed goes on to the plain dossier code;
// without the second, ParametreDossier throws.
bool (*ForcerCodeCabinetGedCrochet)(const QString&, const QString&) = nullptr;
QVariant (*ParametreDossierCrochet)(const QString&) = nullptr;

// Resets the folders, servers, labels and AccesDastel. AppliEnCours, the two hooks and the current
// firm and dossier keep their values.
void ViderReglagesEnvironnement() {
    for (QString* s : {&RepProgramme, &RepCommun, &RepEtat, &RepCompta, &RepPaie, &RepTransfert, &RepScanBank,
                       &RepTemporaire, &AdrSrvDonnees, &AdrSrvDossiers, &YavClientSQLServeur, &YavClientSqlBase,
                       &ImageFond, &LibelleEnvironnement})
        s->clear();
    AccesDastel = false;
}

// Built at the first call and handed out by reference, so a change made through it is seen at once
// by the accessors below.
TContexteGestion& ContexteGestion() {
    static TContexteGestion contexte;
    return contexte;
}

namespace {
const TEnregDossier& dossier() { return ContexteGestion().EnregDossier; }
} // namespace

QString CodeCabinetCourant() { return ContexteGestion().EnregCabinet.CAB_CODE; }
QString RaisonSocialeCabinetCourant() { return ContexteGestion().EnregCabinet.CAB_RS; }
bool CabinetOuvert() { return !CodeCabinetCourant().isEmpty(); }
QString CodeDossierCourant() { return dossier().DOS_CODE; }
bool DossierOuvert() { return !CodeDossierCourant().isEmpty(); }
QString CodeCollaborateurCourant() { return ContexteGestion().Collaborateur; }
QString RegimeDossier() { return dossier().DOS_REG; }
QString CodePlanReferenceDossier() { return dossier().PR_CODE; }
QChar MonnaieDossierCourant() { return dossier().DOS_MON_EX0; }
bool EstDossierFilleIntegre() { return dossier().DOS_GRP_TYPE == u'F' && !dossier().DOS_GRP_NON_INTEGRE_FISC; }
bool EstDossierMereIntegre() { return dossier().DOS_GRP_TYPE == u'M' && !dossier().DOS_GRP_NON_INTEGRE_FISC; }
double DateDebutExerciceCourant() { return dossier().DOS_DEB_EX0; }
double DateFinExerciceCourant() { return dossier().DOS_FIN_EX0; }
QString TitreDossierCourant() { return DossierOuvert() ? dossier().DOS_TITRE.trimmed() : QString(); }

QString NomMonnaie(QChar lettre) {
    if (lettre == u'E')
        return QStringLiteral("euros");
    if (lettre == u'F')
        return QStringLiteral("francs");
    return QStringLiteral("?");
}

// A one-character firm code is joined directly, a longer one with a blank: "1" and "ABC" give
// "1ABC", "12" and "ABC" give "12 ABC". DecomposerNomRepertoireDossier relies on this layout to
// read a name back.
QString NomRepertoireDossier(const QString& codeCabinet, const QString& codeDossier) {
    return codeCabinet.size() == 1 ? QString(codeCabinet + codeDossier) : QString(codeCabinet + u' ' + codeDossier);
}

QString NomRepertoireDossierCourant() { return NomRepertoireDossier(CodeCabinetCourant(), CodeDossierCourant()); }

// Splits at the first blank, else after the first character: "12 ABC" gives "12" and "ABC", "1ABC"
// gives "1" and "ABC". Both outputs are cleared first, so a blank name returns false with two
// empty codes.
bool DecomposerNomRepertoireDossier(const QString& nom, QString& codeCabinet, QString& codeDossier) {
    codeCabinet.clear();
    codeDossier.clear();
    if (nom.trimmed().isEmpty())
        return false;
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

// Replaces the first occurrence, whatever its case, and keeps the text on both sides; a path
// without the marker comes back unchanged.
QString DevelopperAppData(const QString& chemin) {
    static const QString motif = QStringLiteral("%appdata%");
    const qsizetype p = chemin.indexOf(motif, 0, Qt::CaseInsensitive);
    if (p < 0)
        return chemin;
    QString appData = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    return chemin.left(p) + appData + chemin.mid(p + motif.size());
}

QString RepertoireDossierCourant() {
    // The marker is expanded when a separator follows it, that is when it stands as a whole
    // folder; otherwise the path stays as typed.
    QString r = RepCompta + u'/' + NomRepertoireDossierCourant();
    if (r.contains(QStringLiteral("%AppData%\\"), Qt::CaseInsensitive) ||
        r.contains(QStringLiteral("%AppData%/"), Qt::CaseInsensitive))
        r = DevelopperAppData(r);
    return r;
}

QString NomDossierCourant() {
    if (!DossierOuvert())
        return QString();
    const TEnregDossier& d = dossier();
    const QString titre = d.DOS_TITRE.trimmed();
    // An empty title adds no leading blank. For a natural person (DOS_MORALE false) the first name
    // comes last here, while NomCompletDossierCourant puts it between title and name.
    QString r = titre.isEmpty() ? d.DOS_RS.trimmed() : QString(titre + u' ' + d.DOS_RS.trimmed());
    if (!d.DOS_MORALE)
        r += u' ' + d.DOS_PRENOM.trimmed();
    return r;
}

QString NomCompletDossierCourant() {
    if (!DossierOuvert())
        return QString();
    const TEnregDossier& d = dossier();
    const QString r = d.DOS_MORALE ? QString(d.DOS_TITRE + u' ' + d.DOS_RS)
                                   : QString(d.DOS_TITRE + u' ' + d.DOS_PRENOM + u' ' + d.DOS_RS);
    return r.trimmed();
}

QString CodeDossierGed() {
    const TEnregDossier& d = dossier();
    // ADR_CODE wins when it holds more than blanks, and is returned untrimmed. Next the hook may
    // ask for the folder name with the firm code in it, and the bare dossier code is the last
    // resort.
    if (!d.ADR_CODE.trimmed().isEmpty())
        return d.ADR_CODE;
    if (ForcerCodeCabinetGedCrochet && ForcerCodeCabinetGedCrochet(CodeCabinetCourant(), CodeDossierCourant()))
        return NomRepertoireDossierCourant();
    return CodeDossierCourant();
}

QVariant ParametreDossier(const QString& colonne) {
    if (!ParametreDossierCrochet)
        throw EGestion(QStringLiteral("Paramètres du dossier non disponibles (%1) !").arg(colonne));
    return ParametreDossierCrochet(colonne);
}

double DateDebutExercice(int n) {
    if (n == 0)
        return DateDebutExerciceCourant();
    // Outside 1 to 9 the answer is 0 without asking for a parameter; MonnaieExercice takes 0 to
    // mean that the exercise does not exist.
    if (n < 0 || n >= 10)
        return 0.0;
    return ParametreDossier(QStringLiteral("PAR_DEB_EX%1").arg(n)).toDouble();
}

double DateFinExercice(int n) {
    if (n == 0)
        return DateFinExerciceCourant();
    return ParametreDossier(QStringLiteral("PAR_FIN_EX%1").arg(n)).toDouble();
}

double DateRevisionDossier() { return ParametreDossier(QStringLiteral("PAR_REV_DATE")).toDouble(); }
double DateEditionDefinitive() { return ParametreDossier(QStringLiteral("PAR_ED_DEF")).toDouble(); }
bool DossierMultiDevise() { return ParametreDossier(QStringLiteral("PAR_MULTI_DEVISE")).toBool(); }
bool PariteDiviseur() { return ParametreDossier(QStringLiteral("PAR_MULTI_DEVISE_DIV")).toBool(); }
bool DossierPasExprimeEuro() { return ParametreDossier(QStringLiteral("PAR_PASEXPRIM_EURO")).toBool(); }

QChar MonnaieExercice(int n) {
    // An exercise without a start date takes the dossier's current currency. For one that has a
    // date the letter is required: the empty case throws because at(0) needs at least one
    // character.
    if (n == 0 || DateDebutExercice(n) == 0.0)
        return MonnaieDossierCourant();
    const QString lettre = ParametreDossier(QStringLiteral("PAR_MON_EX%1").arg(n)).toString();
    if (lettre.isEmpty())
        throw Exception(QStringLiteral("Erreur de vérification d'étendue (PAR_MON_EX%1) !").arg(n));
    return lettre.at(0);
}
