// The GED routines: program choice, install folder, filing plans, archiving and document links.
#include "data/U_NomsBases.h"
#include "ged/U_UtilsGed.h"

#include "data/U_UtilsDiversRequetes.h"
#include "data/U_ZuvDataBase.h"
#include "data/U_ZuvQuery.h"
#include "environment/configuration/U_ConfigRep.h"
#include "environment/donnees/D_BDDCommun.h"
#include "environment/gestion/U_ContexteGestion.h"
#include "environment/securite/U_Securite.h"
#include "environment/yavclient/U_DialogueYavClient.h"
#include "environment/yavclient/U_EnregistrementYavClient.h"
#include "foundation/noyau/U_LigneCommande.h"
#include "foundation/noyau/U_Test.h"
#include "foundation/texte/U_UtilsGestionGeneral.h"
#include "ged/U_FichierIni.h"
#include "platform/Chemins.h"
#include <QtCore/QFileInfo>

namespace U_UtilsGed {

namespace {

const QString kProgramme = QStringLiteral("ZIRER.EXE");

// A value counts once lu is true. enLecture marks a read in progress, so that a nested call does
// not start another one.
struct TCacheProgramme {
    quint8 valeur = 0;
    bool lu = false;
    bool enLecture = false;
};
TCacheProgramme& cacheProgramme() {
    static TCacheProgramme c;
    return c;
}

// An empty valeur with lu true means that the folder was looked for and not found, so the search
// is not repeated until a reread is asked for.
struct TCacheRepertoire {
    QString valeur;
    bool lu = false;
};
TCacheRepertoire& cacheRepertoire() {
    static TCacheRepertoire c;
    return c;
}

} // namespace

// Client-access mode answers 2 without touching the cache. Otherwise the number is read from the
// configuration on the first call, and again when Relire is true, unless /FICHIERCONFIG= is on the
// command line, in which case the cached value stands.
quint8 ObtenirProgrammeGed(bool Relire) {
    if (ModeAccesClientYav())
        return 2;
    TCacheProgramme& c = cacheProgramme();
    // The configuration file's reading asks this routine again: it answers what is cached.
    if (c.enLecture)
        return c.lu ? c.valeur : 0;
    if (!c.lu || (Relire && !ParametrePresent(QStringLiteral("/FICHIERCONFIG=")))) {
        // Raised before Lire, which comes back into this routine, and lowered on the exception
        // path too; left raised, it would keep later calls from reading the configuration.
        c.enLecture = true;
        try {
            TConfigRep config;
            config.Lire(true);
            c.valeur = quint8(config.ProgrammeGed);
            // Set after Lire has succeeded, so a failed first read is tried again at the next
            // call.
            c.lu = true;
        } catch (...) {
            c.enLecture = false;
            throw;
        }
        c.enLecture = false;
    }
    return c.valeur;
}

// Changes the cache and not the configuration: ObtenirProgrammeGed(false) then returns this number
// outside client-access mode, while a call with Relire can replace it.
void DefinirProgrammeGed(quint8 Valeur) {
    cacheProgramme().valeur = Valeur;
    cacheProgramme().lu = true;
}

// /REPEXEGED on the command line replaces the ini value, but counts just when the ini file exists.
// Without that file the result is empty, and this empty result is cached too.
QString RepertoireInstallationGed(bool Relire) {
    TCacheRepertoire& c = cacheRepertoire();
    if (!c.lu || Relire) {
        const QString ini = CheminIniClientVeskel();
        if (!ini.isEmpty() && QFileInfo(ini).isFile())
            c.valeur = ParametrePresent(QStringLiteral("/REPEXEGED"))
                           ? ValeurParametre(QStringLiteral("/REPEXEGED"), u'=')
                           : LireValeurIni(ini, QStringLiteral("DOVIVADUZIR"), QStringLiteral("REPEXE"));
        else
            c.valeur.clear();
        c.lu = true;
    }
    return c.valeur;
}

// An empty folder gives the bare program name, which VerifierInstallationGed then shows in its
// message.
QString CheminProgrammeGed(const QString& Repertoire) {
    return Repertoire.isEmpty() ? kProgramme : TrouverFichierSansCasse(CheminUnix(Repertoire), kProgramme);
}

bool ProgrammeGedInstalle() {
    // Rereads the folder, so a change made to the ini file while the program runs is noticed.
    const QString dossier = RepertoireInstallationGed(true);
    return !dossier.isEmpty() && QFileInfo(CheminUnix(CheminProgrammeGed(dossier))).isFile();
}

bool VerifierInstallationGed() {
    const QString dossier = RepertoireInstallationGed(true);
    const QString chemin = CheminProgrammeGed(dossier);
    if (!dossier.isEmpty() && QFileInfo(CheminUnix(chemin)).isFile())
        return true;
    // With no folder the user sees both explanations, the undefined folder and then the missing
    // executable; with a folder that lacks the file, just the second.
    QStringList lignes;
    if (dossier.isEmpty())
        lignes << QStringLiteral("Le répertoire d'installation de GedVantor n'est pas défini.");
    lignes << QStringLiteral("Le fichier exécutable de GedVantor est introuvable: \"%1\"").arg(chemin)
           << QStringLiteral("Veuillez vérifier l'installation de GedVantor.");
    _MessageDlg(lignes.join(u'\n'), mtWarning, mbOK);
    return false;
}

// Needs program number 2 and the TGED right of the current collaborator on the current dossier.
// The right is not looked up when the number differs.
bool GedUtilisable() {
    return ObtenirProgrammeGed(false) == 2 &&
           AccesFonctionAutorise(CodeCollaborateurCourant(), QStringLiteral("TGED"), CodeDossierCourant());
}

// Tabs and backslashes in the stored label both become arrows, so A\B\C gives A->B->C. The
// caller's text is left unchanged.
QString FormaterLibellePlanClassement(const QString& Libelle) {
    return QString(Libelle).replace(u'\t', QStringLiteral("->")).replace(u'\\', QStringLiteral("->"));
}

void LirePlanClassement(const QString& CodeFonction, QString& Libelle, int& ArbogedID, bool& ModeAuto) {
    // The outputs get their defaults before the query, so an unknown code gives an empty label, -1
    // and false whatever the caller passed in.
    Libelle.clear();
    ArbogedID = -1;
    ModeAuto = false;
    auto q = CreerObjetRequete(
        kCCommun, QStringLiteral("SELECT ARBOGED_CH, ARBOGED_ID, PC_MODE_AUTO FROM PLAN_CLASSEMENT "
                                 "WHERE (FONC_CODE = %1)")
                      .arg(LitteralTexteJet(CodeFonction)));
    if (q->IsEmpty())
        return;
    Libelle = FormaterLibellePlanClassement(q->FieldByName(QStringLiteral("ARBOGED_CH"))->AsString());
    // A null identifier becomes -1 and not 0, because ArchiverDocumentsPlanClassement accepts 0 as
    // a folder for automatic filing.
    ArbogedID = q->FieldByName(QStringLiteral("ARBOGED_ID"))->IsNull()
                    ? -1
                    : q->FieldByName(QStringLiteral("ARBOGED_ID"))->AsInteger();
    ModeAuto = q->FieldByName(QStringLiteral("PC_MODE_AUTO"))->AsBoolean();
}

bool ModeAutoPlanClassement(const QString& CodeFonction) {
    QString libelle;
    int id = -1;
    bool modeAuto = false;
    LirePlanClassement(CodeFonction, libelle, id, modeAuto);
    return modeAuto;
}

int ArbogedIdPlanClassement(const QString& CodeFonction) {
    QString libelle;
    int id = -1;
    bool modeAuto = false;
    LirePlanClassement(CodeFonction, libelle, id, modeAuto);
    return id;
}

// The flags win over the plan's own mode: kArchiverAuto first, then kArchiverManuel, and without
// either of them ModeAutoPlan stands. With both set, the choice is automatic.
TChoixArchivage ChoixArchivage(quint8 Flags, bool ModeAutoPlan) {
    TChoixArchivage c;
    c.Auto = ModeAutoPlan;
    if (Flags & kArchiverAuto)
        c.Auto = true;
    else if (Flags & kArchiverManuel)
        c.Auto = false;
    c.DansAutreDossier = (Flags & kArchiverAutreDossier) != 0;
    return c;
}

// Lets the filing plan learn from a filing that worked. The code must exist in FONCTION; the plan
// row is asked for even when the firm has learning switched off, but the folder is stored just
// when CAB_GED_APPRENT_AUTO is set.
void ApprendrePlanClassement(const QString& CodeFonction, const QString& ArbogedCH, int ArbogedID) {
    if (CodeFonction.isEmpty())
        return;
    {
        auto q = CreerObjetRequete(kCCommun,
                                   QStringLiteral("SELECT FONC_CODE FROM FONCTION WHERE (FONC_CODE = %1)")
                                       .arg(LitteralTexteJet(CodeFonction)));
        if (q->IsEmpty())
            return;
    }
    TDataModuleBDDCommun& commun = DataModuleBDDCommun();
    commun.AjouterPlanClassement(CodeFonction);
    bool apprentissage = false;
    {
        auto q = CreerObjetRequete(
            kCCommun, QStringLiteral("SELECT CAB_GED_APPRENT_AUTO FROM CABINET WHERE (CAB_CODE = %1)")
                          .arg(LitteralTexteJet(CodeCabinetCourant())));
        apprentissage = !q->IsEmpty() && q->FieldByName(QStringLiteral("CAB_GED_APPRENT_AUTO"))->AsBoolean();
    }
    if (!apprentissage)
        return;
    auto q = CreerObjetRequete(kCCommun,
                               QStringLiteral("SELECT ARBOGED_CH FROM PLAN_CLASSEMENT WHERE (FONC_CODE = %1)")
                                   .arg(LitteralTexteJet(CodeFonction)));
    // A label already stored is left alone: learning fills an empty plan and does not overwrite
    // one.
    if (!q->IsEmpty() && q->FieldByName(QStringLiteral("ARBOGED_CH"))->AsString().isEmpty())
        commun.ModifierPlanClassement(CodeFonction, ArbogedCH, ArbogedID, true);
}

// Returns -1 when the GED cannot be used, else the result of the filing call. The ArbogedID
// argument serves when CodeFonction is empty; with a code, LirePlanClassement overwrites it, with
// -1 if the plan has no folder.
int ArchiverDocumentsPlanClassement(const QString& CodeFonction, const QStringList& Documents, quint8 Flags,
                                    TExerciceGED ExerciceGED, int ArbogedID, double DateGed) {
    if (!GedUtilisable())
        return -1;
    TGedVantor ged;
    QString chemin;
    int dossier = ArbogedID;
    bool modeAuto = false;
    if (!CodeFonction.isEmpty())
        LirePlanClassement(CodeFonction, chemin, dossier, modeAuto);
    const TChoixArchivage choix = ChoixArchivage(Flags, modeAuto);
    // Automatic filing needs a function code, a folder of 0 or more and automatic mode together. A
    // plan with folder 12 in manual mode goes to ArchiverDocumentsManu with 12 as its folder.
    const int r = !CodeFonction.isEmpty() && dossier >= 0 && choix.Auto
                      ? ged.ArchiverDocumentsAuto(dossier, chemin, Documents, ExerciceGED, DateGed, true)
                      : ged.ArchiverDocumentsManu(dossier, Documents, ExerciceGED, DateGed, true,
                                                  choix.DansAutreDossier);
    // A negative result teaches nothing. After a success the label and folder are read back from
    // ged, not from the local variables.
    if (r >= 0)
        ApprendrePlanClassement(CodeFonction, ged.ArbogedCH, ged.ArbogedID);
    return r;
}

int ArchiverDocumentsDansGED(const QString& CodeFonction, const QStringList& Documents, quint8 Flags,
                             double DateGed) {
    return ArchiverDocumentsPlanClassement(CodeFonction, Documents, Flags, tegN, -1, DateGed);
}

// Returns without a message when the GED cannot be used.
void OuvrirDocumentGED(int DaaId) {
    if (!GedUtilisable())
        return;
    TGedVantor ged;
    ged.DaaID = DaaId;
    ged.OuvrirDocument();
}

bool EstLienGED(const QString& Valeur) {
    return EstReferenceGED(Valeur);
}
int DaaIdLienGED(const QString& Valeur) {
    return NumeroReferenceGED(Valeur);
}

// Puts both caches back to unread, so the next calls read the configuration and the ini file
// again. A number set with DefinirProgrammeGed is dropped as well.
void OublierCachesGed() {
    cacheProgramme() = TCacheProgramme();
    cacheRepertoire() = TCacheRepertoire();
}

} // namespace U_UtilsGed
