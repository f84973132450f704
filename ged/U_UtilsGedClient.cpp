// The client of the GED program: request file, command line, answers and the interactive
// operations.
#include "data/U_NomsBases.h"
#include "ged/U_UtilsGed.h"

#include "data/U_UtilsDiversRequetes.h"
#include "data/U_ZuvQuery.h"
#include "environment/configuration/U_AdressesWeb.h"
#include "environment/gestion/U_ContexteGestion.h"
#include "environment/gestion/U_ParametresCompta.h"
#include "environment/securite/U_Securite.h"
#include "environment/yavclient/U_DialogueYavClient.h"
#include "foundation/echanges/U_JSON.h"
#include "foundation/echanges/U_UtilsDiversProcessus.h"
#include "foundation/fenetres/F_IntErreurs.h"
#include "foundation/noyau/U_LigneCommande.h"
#include "foundation/noyau/U_Test.h"
#include "ged/U_FichierIni.h"
#include "platform/Chemins.h"
#include "platform/CodePages.h"
#include "platform/DateJour.h"
#include <QtCore/QDate>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QUrl>
#include <QtCore/QXmlStreamReader>
#include <QtWidgets/QListWidget>

namespace U_UtilsGed {

namespace {

// Started by OuvrirDocument to show one archived document. Executer runs FCheminProg instead.
const QString kLanceur = QStringLiteral("ZIRer_Lanceur.exe");
// Error number that ChargerContexte may put in FLstErreurIgnore. ErreurReponse and the archiving
// report then treat an answer carrying it as no error.
const QString kErreurIgnoree = QStringLiteral("000103");

QString valeur(const QString& texte, const char* balise) {
    return ValeurBaliseXML(QString::fromLatin1(balise), texte);
}

// "yyyymmdd" of a day number.
QString dateGedClient(double jour) {
    // The GED expects dates without separators, so 5 March 2024 is sent as 20240305.
    return JourEnDate(jour).toString(QStringLiteral("yyyyMMdd"));
}

// A command-line value percent-encoded for a URL.
QString valeurUrl(const QString& parametre) {
    // Percent-encoding yields pure ASCII, so going through Latin-1 loses nothing. Reserved
    // characters such as & or = inside the value cannot split the query string.
    return QString::fromLatin1(QUrl::toPercentEncoding(ValeurParametre(parametre, u'=', u' ')));
}

// Strict integer reading: text that is empty or not a number sets ok to false and gives -1, the
// same value that marks "no document" in DaaID. Callers test ok, because a valid "-1" gives the
// same result.
int entier(const QString& texte, bool& ok) {
    const int n = texte.trimmed().toInt(&ok);
    return ok ? n : -1;
}

void avertir(const QString& message) {
    _MessageDlg(message, mtWarning, mbOK);
}

// Folder of a program path (the working folder of the program), empty for a bare name.
QString dossierProgramme(const QString& chemin) {
    const QString p = CheminUnix(chemin);
    const qsizetype s = p.lastIndexOf(u'/');
    // The minimum length of 1 keeps the root itself: for "/prog.exe" the slash is at 0 and the
    // result is "/", while "/opt/ged/prog.exe" gives "/opt/ged". A bare name has no slash and
    // yields an empty folder.
    return s < 0 ? QString() : p.left(std::max<qsizetype>(s, 1));
}

} // namespace

// Puts a tab-separated classification path under its root: an empty path becomes "Racine", "A\tB"
// becomes "Racine\tA\tB", and a path that already starts with "Racine" is returned as is, so a
// second call changes nothing.
QString CheminAvecRacine(const QString& Chemin) {
    if (Chemin.isEmpty())
        return QStringLiteral("Racine");
    if (!Chemin.startsWith(QStringLiteral("Racine")))
        return QStringLiteral("Racine\t") + Chemin;
    return Chemin;
}

TGedVantor::TGedVantor() {
    ChargerContexte();
}
TGedVantor::~TGedVantor() = default;

// Takes a snapshot of the user, server, cabinet and dossier at the time of the call. If one of
// them changes later, this object keeps the old values until this method runs again.
void TGedVantor::ChargerContexte() {
    User = CodeCollaborateurCourant();
    Pass = MotDePasseCollaborateurCourant();
    Serveur = YavClientSQLServeur;
    Base = YavClientSqlBase;
    FCheminProg = CheminProgrammeGed(RepertoireInstallationGed(false));
    // Without a temporary folder both paths stay empty. Executer then stops with a message instead
    // of writing to some relative location.
    const QString temp = RepertoireTemporaireEffectif();
    FichierDemande = temp.isEmpty() ? QString() : JoindreChemin(temp, QStringLiteral("Demande.xml"));
    RepertoireReponse = temp.isEmpty() ? QString() : JoindreChemin(temp, QStringLiteral("Reponse/"));
    CodeCabinet = CodeCabinetCourant();
    DocCrypte = false;
    // A macro runs without a current dossier, so the dossier fields are not filled and Executer
    // must not insist on a dossier code.
    if (EstModeMacro()) {
        FCtrlCodeDossier = false;
    } else {
        CodeDossier = CodeDossierCourant();
        AdrCodeEnCours = CodeDossier.isEmpty() ? QString() : CodeDossierGed();
        FDossierOuvert = !CodeDossier.isEmpty();
        RSDossier = NomDossierCourant();
    }
    // Emptied first so that a repeated call does not pile up the same number, and so that a
    // context where it no longer applies drops it.
    FLstErreurIgnore.clear();
    if (CabinetLieYavClient() || !ContexteGestion().EnregDossier.ADR_CODE.trimmed().isEmpty())
        FLstErreurIgnore << kErreurIgnoree;
}

// Gives the address code sent as ADR_CODE. The code loaded from the context wins; otherwise it is
// worked out from the cabinet and dossier codes, which covers a CodeDossier set without
// AdrCodeEnCours.
QString TGedVantor::AdrCodeDossier() const {
    if (!AdrCodeEnCours.isEmpty())
        return AdrCodeEnCours;
    return CodeDossierGedPour(QString(), CodeCabinet, CodeDossier);
}

// The list owns the new action, and the returned reference is there to fill in its parameters. It
// must not be used after FActions.Clear, which the operations call before they build a new
// request.
TAction& TGedVantor::AjouterAction(TValAction Valeur) {
    return FActions.Ajouter(std::make_unique<TAction>(Valeur));
}

// Returns the message for the first problem found, or an empty string when the program can be
// started. Executer and OuvrirDocument pass different programs but share these checks.
QString TGedVantor::controleConnexion(const QString& programme) const {
    const QString parametrage = QStringLiteral("\n\nVeuillez vérifier le paramétrage de la GED.");
    if (Serveur.isEmpty())
        return QStringLiteral("Le nom du serveur n'est pas renseigné !") + parametrage;
    if (Base.isEmpty())
        return QStringLiteral("Le nom de la base n'est pas renseigné !") + parametrage;
    if (User.isEmpty())
        return QStringLiteral("Le code utilisateur n'est pas renseigné !");
    if (!QFileInfo(CheminUnix(programme)).isFile())
        return QStringLiteral("Fichier introuvable ! \"%1\"").arg(programme);
    return {};
}

// Common start of both command lines; the callers append their own arguments. The result contains
// the password argument, so it must stay out of logs and messages.
QString TGedVantor::ligneCommande(const QString& programme) const {
    QString motDePasse;
    // The helper supplies the whole argument, switch included, which is why no password switch is
    // written in the line below.
    ParametreMotDePasse(Pass, motDePasse);
    return CiterArgument(programme) + QStringLiteral(" -USER=") + CiterArgument(User) + u' ' + motDePasse +
           QStringLiteral(" -SERVEUR=") + CiterArgument(Serveur) + QStringLiteral(" -BASE=") +
           CiterArgument(Base);
}

// Sends the queued actions to the GED program: checks the settings, clears the old answers, writes
// FActions to the request file, then starts the program. Nothing is returned, so callers learn the
// outcome by reading the answer files. FActions is left as it is, hence the FActions.Clear at the
// start of each operation that builds its own request.
void TGedVantor::Executer(bool ModeWin) {
    const bool accesClient = ModeAccesClientYav();
    // Web access uses neither the local program nor the request and answer files, so none of these
    // settings is required there.
    if (!accesClient) {
        QString message = controleConnexion(FCheminProg);
        // Each test runs only while no message has been set, so the user sees a single message,
        // about the first missing setting.
        if (message.isEmpty() && FichierDemande.isEmpty())
            message = QStringLiteral("Le fichier de demande n'est pas renseigné !");
        else if (message.isEmpty() && RepertoireReponse.isEmpty())
            message = QStringLiteral("Le répertoire de réponse n'est pas renseigné !");
        else if (message.isEmpty() && CodeCabinet.isEmpty())
            message = QStringLiteral("Le code du cabinet n'est pas renseigné !");
        else if (message.isEmpty() && FCtrlCodeDossier && CodeDossier.isEmpty())
            message = QStringLiteral("Le code du dossier n'est pas renseigné !");
        if (!message.isEmpty()) {
            avertir(message);
            return;
        }
    }
    // The portal is opened on its GED page with the identifiers from the command line. The queued
    // actions are not passed on, and no request file is written.
    if (accesClient) {
        // The identifiers are secrets: this address is never traced.
        QString adresse = UrlPortailWeb() + u'?';
        if (ParametrePresent(QStringLiteral("/CNX=")))
            adresse += QStringLiteral("CNX=%1&").arg(valeurUrl(QStringLiteral("/CNX=")));
        adresse += QStringLiteral("UUID=%1&CMD=GED").arg(valeurUrl(QStringLiteral("/UUID=")));
        ::OuvrirDocument(adresse, QString(), false);
        return;
    }

    // exists follows symbolic links and reports false for a dangling one, hence the second test.
    // Removing the path deletes the link itself, so the request is not written through it into
    // another file.
    if (QFileInfo::exists(FichierDemande) || QFileInfo(FichierDemande).isSymLink())
        QFile::remove(FichierDemande);
    QDir().mkpath(RepertoireReponse);
    // Only the owner may list or read the answers, which hold client data. This is applied on each
    // run, so it also covers a folder that already existed.
    QFile::setPermissions(RepertoireReponse,
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    // Answers have fixed names such as RECUP_DOC_1.xml. A file left from an earlier run would be
    // taken for the answer to this one, so the folder is emptied before the program starts.
    for (const QString& f : FichiersReponse())
        QFile::remove(JoindreChemin(RepertoireReponse, f));

    QStringList lignes{QStringLiteral("<?xml version=\"1.0\" encoding=\"ISO-8859-1\" standalone=\"yes\"?>"),
                       QStringLiteral("<NYXML VERSION= \"1\">")};
    // Writes one named block with its tags, or nothing at all for an empty list, so the request
    // has no empty blocks.
    auto liste = [&](const TListeBalise& l, const char* nom) {
        if (l.Count() == 0)
            return;
        lignes << QStringLiteral("<%1>").arg(QLatin1String(nom));
        for (int i = 0; i < l.Count(); ++i)
            lignes << l[i].ChaineXML();
        lignes << QStringLiteral("</%1>").arg(QLatin1String(nom));
    };
    // Actions are written in list order. The numbered answer files rely on it:
    // CreerListeDocumentsModeleAuto matches the nth answer to the nth line it queued.
    for (int i = 0; i < FActions.Count(); ++i) {
        const TAction& a = FActions[i];
        lignes << a.ChaineXMLDebut();
        liste(a.Parametres(), "PARAMETRE");
        liste(a.Rubriques(), "RUBRIQUE");
        liste(a.Criteres(), "CRITERE");
        lignes << TAction::ChaineXMLFin();
    }
    lignes << QStringLiteral("</NYXML>");
    QString erreur;
    // If the request cannot be written the program is not started, since it would have nothing to
    // carry out.
    if (!EcrireFichierAnsiPrive(FichierDemande, lignes, erreur)) {
        avertir(QStringLiteral("Impossible d'écrire le fichier \"%1\" : %2 !").arg(FichierDemande, erreur));
        return;
    }
    // Never traced: the line holds the password argument.
    const QString commande = ligneCommande(FCheminProg) + QStringLiteral(" -DEMANDE=") +
                             CiterArgument(FichierDemande) + QStringLiteral(" -REPONSE=") +
                             CiterArgument(RepertoireReponse);
    const QString dossier = dossierProgramme(FCheminProg);
    // The operations that read answers pass false, because the answer files are read as soon as
    // this method returns.
    if (ModeWin) {
        ExecWin(commande, false, SW_SHOWNORMAL, true, dossier);
    } else {
        int code = -1;
        // The exit code is received but not examined: success or failure is judged from the RETOUR
        // tag of the answers.
        ExecWinAttendreCode(commande, code, false, SW_SHOWNORMAL, dossier);
    }
}

// ---- Answers

QStringList TGedVantor::FichiersReponse() const {
    if (RepertoireReponse.isEmpty())
        return {};
    QStringList r;
    for (const QString& nom : EntreesSelonMasque(RepertoireReponse, QStringLiteral("*.xml"), false))
        if (QFileInfo(JoindreChemin(RepertoireReponse, nom)).isFile())
            r << nom;
    return r;
}

// Gives the decoded text of one answer, or an empty string if it cannot be read. Callers then find
// no tag in it, so a missing answer looks like one without a RETOUR.
QString TGedVantor::TexteReponse(const QString& Fichier) const {
    QFile f(JoindreChemin(RepertoireReponse, Fichier));
    // The empty folder is tested first, so that a bare file name is not opened in the working
    // folder.
    if (RepertoireReponse.isEmpty() || !f.open(QIODevice::ReadOnly))
        return {};
    const QByteArray octets = f.readAll();
    // A UTF-8 mark selects UTF-8, and its three bytes are dropped so that they do not end up in
    // the text. Without the mark the answer is read in the ANSI code page, whatever its XML
    // declaration says.
    if (octets.startsWith("\xEF\xBB\xBF"))
        return QString::fromUtf8(octets.mid(3));
    return AnsiVersUnicode(octets);
}

// Looks at one answer, or at all of them when the name is empty. False does not mean success: a
// missing answer also gives false, so callers must still check for "OK" or for a document number.
bool TGedVantor::ErreurReponse(const QString& Fichier) const {
    const QStringList fichiers = Fichier.isEmpty() ? FichiersReponse() : QStringList{Fichier};
    for (const QString& f : fichiers) {
        const QString t = TexteReponse(f);
        if (valeur(t, "RETOUR") == u"ERREUR" && !FLstErreurIgnore.contains(valeur(t, "NUM_ERR")))
            return true;
    }
    return false;
}

// The window is created on first use and then reused, so its list still holds the previous lines.
// Whoever fills it clears ListBoxErreurs first.
TFormIntErreurs& TGedVantor::FormErreurs() {
    if (!formErreurs_)
        formErreurs_ = std::make_unique<TFormIntErreurs>();
    return *formErreurs_;
}

// Returns true when there was nothing to show and false once the window has been displayed.
// Ignored error numbers are listed here too, so the callers ask ErreurReponse first whether a real
// error exists.
bool TGedVantor::AfficherErreursReponses(const QString& Fichier) {
    TFormIntErreurs& f = FormErreurs();
    f.ListBoxErreurs->clear();
    const QStringList fichiers = Fichier.isEmpty() ? FichiersReponse() : QStringList{Fichier};
    for (const QString& nom : fichiers) {
        const QString t = TexteReponse(nom);
        if (valeur(t, "RETOUR") == u"ERREUR")
            f.AjouterLigne(valeur(t, "RETOUR") + QStringLiteral(": ") + valeur(t, "MESSAGE"));
    }
    if (f.Lignes().isEmpty())
        return true;
    f.AfficherFeuille();
    return false;
}

// -1 stands for "no document"; the operations return DaaID >= 0 as their success value.
void TGedVantor::viderResultat() {
    DaaID = -1;
    ArbogedID = -1;
    FDocNom.clear();
    ArbogedCH.clear();
}

// Loads DaaID, FDocNom, ArbogedCH and ArbogedID from one answer. With FiltrerFichier false, an
// error in any answer of the run rejects the result, including one from an accompanying action;
// with true, only the named file counts.
void TGedVantor::LireReponseDocument(TValAction Action, const QString& Fichier, bool AfficherErreurs,
                                     bool FiltrerFichier) {
    if (ErreurReponse(FiltrerFichier ? Fichier : QString())) {
        viderResultat();
        if (AfficherErreurs)
            AfficherErreursReponses(FiltrerFichier ? Fichier : QString());
        return;
    }
    // A missing or refused answer leaves no earlier result behind.
    viderResultat();
    const QString t = TexteReponse(Fichier);
    // The answer must name the expected action as well as report OK; otherwise the result stays
    // empty and no message is shown.
    if (valeur(t, "ACTION") != TexteAction(Action) || valeur(t, "RETOUR") != u"OK")
        return;
    bool ok = false;
    const int daaId = entier(valeur(t, "DAA_ID"), ok);
    int arboId = 0;
    // ARBOGED_ID is optional, but if present it must be a number. DAA_ID 42 without ARBOGED_ID
    // gives DaaID 42 and ArbogedID 0; with an unreadable ARBOGED_ID the whole answer is refused.
    if (ok && BaliseXMLPresente(QStringLiteral("ARBOGED_ID"), t))
        arboId = entier(valeur(t, "ARBOGED_ID"), ok);
    if (!ok)
        return;
    // The members are set only after both numbers have been read, so a caller finds either a
    // complete result or an empty one.
    DaaID = daaId;
    FDocNom = DecoderEntitesXML(valeur(t, "DOC_NOM"));
    ArbogedCH = valeur(t, "ARBOGED_CH");
    ArbogedID = arboId;
}

// Shows the outcome of the archivings in one go. With at least one error, the errors window lists
// the errors, then a blank line and the documents that did get archived; without errors, a plain
// message lists the documents. If there is neither, nothing appears.
void TGedVantor::AfficherCompteRenduArchivage() {
    QStringList erreurs, rapport;
    for (const QString& nom : FichiersReponse()) {
        const QString t = TexteReponse(nom);
        const QString retour = valeur(t, "RETOUR");
        // An answer with an ignored error number falls through both branches: it is neither an
        // error nor an archived document.
        if (retour == u"ERREUR" && !FLstErreurIgnore.contains(valeur(t, "NUM_ERR")))
            erreurs << retour + QStringLiteral(": ") + valeur(t, "MESSAGE");
        else if (retour == u"OK" && valeur(t, "ACTION") == TexteAction(aArchiverDocument))
            rapport << QStringLiteral("Le document \"%1\" a été archivé dans \"%2\".")
                           .arg(DecoderEntitesXML(valeur(t, "DOC_NOM")),
                                DecoderEntitesXML(FormaterLibellePlanClassement(
                                    CheminAvecRacine(valeur(t, "ARBOGED_CH")))));
    }
    if (!erreurs.isEmpty()) {
        TFormIntErreurs& f = FormErreurs();
        f.ListBoxErreurs->clear();
        for (const QString& l : erreurs)
            f.AjouterLigne(l);
        if (!rapport.isEmpty()) {
            f.AjouterLigne(QString());
            for (const QString& l : rapport)
                f.AjouterLigne(l);
        }
        f.AfficherFeuille();
    } else if (!rapport.isEmpty()) {
        _MessageDlg(rapport.join(u'\n'), mtInformation, mbOK);
    }
}

// ---- The dossier sheet, fiscal years and archiving (completed with the archiving service)

void TGedVantor::ajouterParametresExercice(TAction& action, TExerciceGED exercice) const {
    if (exercice == tegNonAffecte) {
        // Written already escaped, because the text must arrive as a value in angle brackets and
        // not as a tag inside the request.
        action.AjouterParametre(QStringLiteral("EXO_CODE"), QStringLiteral("&lt;AUCUN&gt;"));
        return;
    }
    const TPeriodeGED p = PeriodeExerciceGED(exercice);
    // A bound of zero or less means that the period has no such date, and its parameter is left
    // out. A period with only an end therefore sends just EXO_DATE_FIN.
    if (p.Debut > 0)
        action.AjouterParametre(QStringLiteral("EXO_DATE_DEBUT"), dateGedClient(p.Debut));
    if (p.Fin > 0)
        action.AjouterParametre(QStringLiteral("EXO_DATE_FIN"), dateGedClient(p.Fin));
}

// ---- Interactive operations

bool TGedVantor::ChoisirPlanClassement(QString& _ArbogedCh, int& _ArbogedID, bool NiveauDossier) {
    FActions.Clear();
    TAction& a = AjouterAction(aPlanClass);
    // The dossier's own plan needs an open dossier. Without one, the request falls back to the
    // general client plan.
    if (NiveauDossier && FDossierOuvert)
        a.AjouterParametre(QStringLiteral("ADR_CODE"), AdrCodeDossier());
    else
        a.AjouterParametre(QStringLiteral("GENRE_B_CLIENT"), QStringLiteral("1"));
    if (_ArbogedID >= 0)
        a.AjouterParametre(QStringLiteral("ARBOGED_ID"), QString::number(_ArbogedID));
    AjouterAction(aFermer);
    // A plan can be chosen without a dossier, so the dossier check in Executer is suspended for
    // this call. The earlier value is put back, because macro mode may already have turned it off.
    const bool controle = FCtrlCodeDossier;
    FCtrlCodeDossier = false;
    Executer(false);
    FCtrlCodeDossier = controle;
    const QString fichier = QStringLiteral("PLAN_CLASS_1.xml");
    if (RepertoireReponse.isEmpty() || !QFileInfo(JoindreChemin(RepertoireReponse, fichier)).isFile())
        return false;
    const QString t = TexteReponse(fichier);
    if (valeur(t, "RETOUR") != u"OK")
        return false;
    bool ok = false;
    const int id = entier(valeur(t, "ARBOGED_ID"), ok);
    if (!ok)
        return false;
    _ArbogedID = id;
    _ArbogedCh = CheminAvecRacine(valeur(t, "ARBOGED_CH"));
    return true;
}

// Opens document DaaID, through the web API in client access mode and through the launcher
// otherwise. DaaID must have been set beforehand, for example by RecupererDocument. No request or
// answer file is involved.
void TGedVantor::OuvrirDocument() {
    if (ModeAccesClientYav()) {
        // The encoded UUID is inserted last because it can contain sequences such as %2F, which a
        // further arg call would take for a placeholder.
        QString adresse = UrlPortailWeb() + QStringLiteral("api/v1/Ged/Documents/%1/fichier?UUID=%2")
                                                .arg(DaaID)
                                                .arg(valeurUrl(QStringLiteral("/UUID=")));
        if (ParametrePresent(QStringLiteral("/CNX=")))
            adresse += QStringLiteral("&CNX=") + valeurUrl(QStringLiteral("/CNX="));
        ::OuvrirDocument(adresse, QString(), false);
        return;
    }
    const QString dossier = RepertoireInstallationGed(false);
    // The launcher is searched for without regard to case, since the installed file name may
    // differ in case on a case-sensitive file system.
    const QString lanceur =
        dossier.isEmpty() ? kLanceur : TrouverFichierSansCasse(CheminUnix(dossier), kLanceur);
    QString message = controleConnexion(lanceur);
    // Zero is refused as well as -1, which is stricter than the DaaID >= 0 test of the other
    // operations.
    if (message.isEmpty() && DaaID <= 0)
        message = QStringLiteral("Le document n'est pas renseigné !");
    if (!message.isEmpty()) {
        avertir(message);
        return;
    }
    ExecWin(ligneCommande(lanceur) + QStringLiteral(" -DAA_ID=") + CiterArgument(QString::number(DaaID)),
            false, SW_SHOWNORMAL, true, dossierProgramme(lanceur));
}

// Asks the GED to delete document DaaID. A missing answer gives false without a message, while an
// answer other than OK also shows the reason returned by the program.
bool TGedVantor::SupprimerDocument() {
    FActions.Clear();
    AjouterAction(aSupprimeDoc).AjouterParametre(QStringLiteral("DAA_ID"), QString::number(DaaID));
    AjouterAction(aFermer);
    Executer(false);
    const QString fichier = QStringLiteral("SUPPRIME_DOC_1.xml");
    if (RepertoireReponse.isEmpty() || !QFileInfo(JoindreChemin(RepertoireReponse, fichier)).isFile())
        return false;
    const QString t = TexteReponse(fichier);
    if (valeur(t, "RETOUR") != u"OK") {
        TFormIntErreurs& f = FormErreurs();
        f.ListBoxErreurs->clear();
        f.AjouterLigne(QStringLiteral("Impossible de supprimer le document de la G.E.D."));
        f.AjouterLigne(valeur(t, "MESSAGE"));
        f.AfficherFeuille();
        return false;
    }
    return true;
}

// Queues and runs the document selection shared by RecupererDocument and RecupererMultiDocuments.
// The earlier document is forgotten first; reading the answer is left to the caller.
void TGedVantor::demanderRecuperation(bool plusieurs) {
    DaaID = -1;
    FDocNom.clear();
    ArbogedCH.clear();
    FActions.Clear();
    AjouterFicheClient(true, false);
    TAction& a = AjouterAction(aRecupDoc);
    a.AjouterParametre(QStringLiteral("ADR_CODE"), AdrCodeDossier());
    a.AjouterParametre(QStringLiteral("MULTISELECT"),
                       plusieurs ? QStringLiteral("OUI") : QStringLiteral("NON"));
    a.AjouterParametre(QStringLiteral("RECUPERE"), QStringLiteral("NON"));
    AjouterAction(aFermer);
    Executer(false);
}

bool TGedVantor::RecupererDocument() {
    demanderRecuperation(false);
    // Passing false as the last argument makes an error on the client sheet, queued in the same
    // request, count as a failure too.
    LireReponseDocument(aRecupDoc, QStringLiteral("RECUP_DOC_1.xml"), true, false);
    return DaaID >= 0;
}

namespace {

// Values of the direct children of the current element (text only), the reader left after it.
void lireEnfants(QXmlStreamReader& x, QHash<QString, QString>& valeurs) {
    // The loop ends on the closing tag of the current element, so the caller's next
    // readNextStartElement moves on to the following sibling. If a name occurs twice, the last
    // value wins.
    while (x.readNextStartElement()) {
        const QString nom = x.name().toString();
        // Nested tags have their text merged into the value; by default the reader would raise an
        // error on them.
        valeurs[nom] = x.readElementText(QXmlStreamReader::IncludeChildElements);
    }
}

} // namespace

// Fills ListeDoc with one "number;name;path" line per selected document. The list is emptied at
// the start and filled only at the end, so after an error it is empty and never partial.
void TGedVantor::RecupererMultiDocuments(QStringList& ListeDoc) {
    demanderRecuperation(true);
    ListeDoc.clear();
    if (ErreurReponse()) {
        AfficherErreursReponses();
        return;
    }
    QString texte = TexteReponse(QStringLiteral("RECUP_DOC_1.xml"));
    // The text is already decoded: its declaration must not decode it again.
    if (texte.startsWith(QStringLiteral("<?xml")))
        texte = texte.mid(texte.indexOf(QStringLiteral("?>")) + 2);
    QXmlStreamReader x(texte);
    QStringList lignes;
    // The three levels are the root, its actions, and the blocks inside each action.
    if (x.readNextStartElement()) {
        while (x.readNextStartElement()) {
            QString daaId, docNom, arboCh;
            while (x.readNextStartElement()) {
                QHash<QString, QString> v;
                const QString nom = x.name().toString();
                if (nom == u"PARAMETRE") {
                    lireEnfants(x, v);
                    if (v.contains(QStringLiteral("DAA_ID")))
                        daaId = v.value(QStringLiteral("DAA_ID"));
                    if (v.contains(QStringLiteral("ARBOGED_CH")))
                        arboCh = v.value(QStringLiteral("ARBOGED_CH"));
                } else if (nom == u"RUBRIQUE") {
                    lireEnfants(x, v);
                    if (v.contains(QStringLiteral("DOC_NOM")))
                        docNom = v.value(QStringLiteral("DOC_NOM"));
                } else {
                    x.skipCurrentElement();
                }
                // A document is complete once both its number and its name are known, whichever
                // block came first. DAA_ID 42 with path "Racine\tA", then DOC_NOM "Bilan", gives
                // "42;Bilan;Racine\tA". The values are then cleared so that they cannot leak into
                // the next document.
                if (!daaId.isEmpty() && !docNom.isEmpty()) {
                    lignes << daaId + u';' + docNom + u';' + arboCh;
                    daaId.clear();
                    docNom.clear();
                    arboCh.clear();
                }
            }
        }
    }
    // Any malformed XML discards the lines already collected. An empty text counts as an error
    // too, so a missing answer ends in this warning.
    if (x.hasError()) {
        avertir(QStringLiteral("Erreur lors de la liaison au document !"));
        return;
    }
    ListeDoc = lignes;
}

// Each entry of ListeDoc is sent unchanged as a DAA_ID. No aFermer closes the request, as in the
// two operations that open the dossier in the GED.
void TGedVantor::PreviewListeDocument(const QStringList& ListeDoc) {
    FActions.Clear();
    TAction& a = AjouterAction(aPreviewListeDoc);
    a.AjouterParametre(QStringLiteral("ADR_CODE"), AdrCodeDossier());
    for (const QString& l : ListeDoc)
        a.AjouterRubrique(QStringLiteral("DAA_ID"), l);
    Executer(false);
}

// Requests the documents of each listed node, then adds to ListeDocument those that belong to the
// current dossier. The list is not emptied first, so results are added to what it already holds.
// After an error it is left untouched.
void TGedVantor::ChercherDocParPlanClas(const TListePlanClas& ListePlanClass, TListeDocument& ListeDocument) {
    FActions.Clear();
    for (int i = 0; i < ListePlanClass.Count(); ++i) {
        TAction& a = AjouterAction(aFicheDoc);
        a.AjouterParametre(QStringLiteral("ADR_CODE"), AdrCodeDossier());
        a.AjouterParametre(QStringLiteral("ARBOGED_ID"), QString::number(ListePlanClass.Lire(i).ArbogedID));
    }
    AjouterAction(aFermer);
    Executer(false);
    if (ErreurReponse()) {
        AfficherCompteRenduArchivage();
        return;
    }
    std::vector<std::pair<int, QString>> cycles;
    {
        // The cycles are read once, before the answers, and sorted by ARBOGED_ID; the early exit
        // in the search below depends on that order.
        auto q = CreerObjetRequete(kCCompta,
                                   QStringLiteral("SELECT ARBOGED_ID, CYC_CODE FROM PLAN_CLASSEMENT_CYCLE "
                                                  "ORDER BY ARBOGED_ID, CYC_CODE"));
        for (q->First(); !q->Eof(); q->Next())
            cycles.emplace_back(q->FieldByName(QStringLiteral("ARBOGED_ID"))->AsInteger(),
                                q->FieldByName(QStringLiteral("CYC_CODE"))->AsString());
    }
    const QString code = AdrCodeDossier();
    static const char* const kParametres[] = {"DAA_ID", "ADR_CODE", "ARBOGED_ID", "ARBOGED_CH", "EXO_CODE"};
    static const char* const kRubriques[] = {
        "DOC_NOM", "COL_CODE", "DOC_DATE_CREAT", "DOC_NOMFIC_ORIGINE", "EXO_DATE_DEB", "EXO_DATE_FIN"};
    for (const QString& nom : FichiersReponse()) {
        if (!nom.startsWith(QStringLiteral("FICHE_DOC")))
            continue;
        QString t = TexteReponse(nom);
        // Only the content of the action is kept; 8 is the length of its opening tag. If the
        // closing tag is missing, the rest of the text is used.
        const qsizetype debut = t.indexOf(QStringLiteral("<ACTION>"));
        if (debut < 0)
            continue;
        const qsizetype fin = t.indexOf(QStringLiteral("</ACTION>"), debut);
        t = t.mid(debut + 8, fin < 0 ? -1 : fin - debut - 8);
        if (valeur(t, "RETOUR") != u"OK")
            continue;
        for (;;) {
            const qsizetype p = t.indexOf(QStringLiteral("<PARAMETRE>"));
            if (p < 0)
                break;
            const qsizetype pf = t.indexOf(QStringLiteral("</PARAMETRE>"), p);
            const QString bloc = t.mid(p, pf < 0 ? -1 : pf - p);
            // The block just read is cut off, 12 being the length of its closing tag. The text
            // gets shorter on each pass, which guarantees that the loop ends.
            t = pf < 0 ? QString() : t.mid(pf + 12);
            if (valeur(bloc, "ADR_CODE") != code)
                continue;
            // The rubrics of this document: the block that follows, before the next document.
            QString rubriques;
            const qsizetype r = t.indexOf(QStringLiteral("<RUBRIQUE>"));
            const qsizetype suivant = t.indexOf(QStringLiteral("<PARAMETRE>"));
            // With the rubrics at 40 and the next document at 200, the block belongs to this
            // document. With the rubrics at 250 they belong to the next one, and this document
            // gets its rubric tags from an empty text.
            if (r >= 0 && (suivant < 0 || r < suivant)) {
                const qsizetype rf = t.indexOf(QStringLiteral("</RUBRIQUE>"), r);
                rubriques = t.mid(r, rf < 0 ? -1 : rf - r);
            }
            auto doc = std::make_unique<TDocument>();
            // Every expected tag is added, even when the answer lacks it, so each document has the
            // same set of tags.
            for (const char* n : kParametres)
                doc->Parametres().Ajouter(std::make_unique<TBalise>(QString::fromLatin1(n), valeur(bloc, n)));
            for (const char* n : kRubriques)
                doc->Rubriques().Ajouter(
                    std::make_unique<TBalise>(QString::fromLatin1(n), valeur(rubriques, n)));
            bool ok = false;
            const int arbo = doc->ValeurBalise(QStringLiteral("ARBOGED_ID")).trimmed().toInt(&ok);
            if (ok)
                for (const auto& [id, cycle] : cycles) {
                    // Rows are in ascending order, so no match can follow a greater number. For
                    // node 7, the search stops at the first row of node 8 or above.
                    if (id > arbo)
                        break;
                    // Only the first character of the cycle code is recorded, and an empty code
                    // has none.
                    if (id == arbo && !cycle.isEmpty())
                        doc->AjouterCycle(cycle[0]);
                }
            // The same document can come back for several nodes; a repeat is dropped and freed
            // with its pointer.
            if (!ListeDocument.DocumentExiste(*doc))
                ListeDocument.Ajouter(std::move(doc));
        }
    }
}

// Opens the dossier in the GED for the user to work in, so no answer is read. A negative number
// opens it without a target node, and MODE_VISU is sent only along with a node.
void TGedVantor::OuvrirDossierGED(int _ArbogedID) {
    FActions.Clear();
    AjouterFicheClient(true, false);
    TAction& a = AjouterAction(aOuvrirDossierGed);
    a.AjouterParametre(QStringLiteral("ADR_CODE"), AdrCodeDossier());
    if (_ArbogedID >= 0) {
        a.AjouterParametre(QStringLiteral("ARBOGED_ID"), QString::number(_ArbogedID));
        a.AjouterParametre(QStringLiteral("MODE_VISU"), QStringLiteral("1"));
    }
    Executer(true);
}

void TGedVantor::OuvrirDossierGEDAvecCriteres(const QString& InfoCriteres, TExerciceGED ExerciceGED) {
    FActions.Clear();
    AjouterFicheClient(true, false);
    TAction& a = AjouterAction(aOuvrirDossierGed);
    a.AjouterParametre(QStringLiteral("ADR_CODE"), AdrCodeDossier());
    // Sent empty, so that no particular node is targeted and the criteria decide what is shown.
    a.AjouterParametre(QStringLiteral("ARBOGED_ID"), QString());
    a.AjouterParametre(QStringLiteral("MODE_VISU"), QStringLiteral("1"));
    ajouterParametresExercice(a, ExerciceGED);
    a.AjouterCriteres(InfoCriteres);
    Executer(true);
}

// Creates a document from a template and returns true once its number is in DaaID. The template
// itself is not named here, whereas CreerDocumentModeleAuto sends its number and adds vmAuto.
bool TGedVantor::CreerDocumentModele(int _ArbogedID, TValModele Modele, TExerciceGED) {
    DaaID = -1;
    FDocNom.clear();
    FActions.Clear();
    AjouterFicheClient(true, false);
    TAction& a = AjouterAction(aCreeDocModele);
    a.AjouterParametre(QStringLiteral("ADR_CODE"), AdrCodeDossier());
    if (_ArbogedID >= 0)
        a.AjouterParametre(QStringLiteral("ARBOGED_ID"), QString::number(_ArbogedID));
    a.AjouterParametre(Modele);
    a.AjouterParametreOrigine();
    AjouterAction(aFermer);
    Executer(false);
    LireReponseDocument(aCreeDocModele, QStringLiteral("CREE_DOC_MODELE_1.xml"), true, false);
    return DaaID >= 0;
}

// Lets the user select a template, through the same action as RecupererDocument but with MODE set
// to MODELE. _DaaId is overwritten in any case and receives -1 when nothing was selected.
bool TGedVantor::RecupDaaIdModele(int& _DaaId) {
    FActions.Clear();
    AjouterFicheClient(true, false);
    TAction& a = AjouterAction(aRecupDoc);
    a.AjouterParametre(QStringLiteral("ADR_CODE"), AdrCodeDossier());
    a.AjouterParametre(QStringLiteral("RECUPERE"), QStringLiteral("NON"));
    a.AjouterParametre(QStringLiteral("MODE"), QStringLiteral("MODELE"));
    AjouterAction(aFermer);
    Executer(false);
    LireReponseDocument(aRecupDoc, QStringLiteral("RECUP_DOC_1.xml"), true, false);
    _DaaId = DaaID;
    return DaaID >= 0;
}

bool TGedVantor::CreerDocumentModeleAuto(int& _DaaId, int DaaIdModele, int Arboged_DaaId,
                                         TExerciceGED ExerciceGED, bool AfficherMessage) {
    FActions.Clear();
    AjouterFicheClient(true, false);
    TAction& a = AjouterAction(aCreeDocModele);
    a.AjouterParametre(QStringLiteral("ADR_CODE"), AdrCodeDossier());
    a.AjouterParametre(QStringLiteral("DAA_ID_MODELE"), QString::number(DaaIdModele));
    // Only -1 means "no destination"; other values are sent as they are.
    if (Arboged_DaaId != -1)
        a.AjouterParametre(QStringLiteral("ARBOGED_ID_DESTINATION"), QString::number(Arboged_DaaId));
    a.AjouterParametre(tmModele);
    a.AjouterParametre(vmAuto);
    ajouterParametresExercice(a, ExerciceGED);
    AjouterAction(aFermer);
    Executer(false);
    LireReponseDocument(aCreeDocModele, QStringLiteral("CREE_DOC_MODELE_1.xml"), AfficherMessage, false);
    _DaaId = DaaID;
    return DaaID >= 0;
}

// Creates many documents in a single run of the program. Each line of ListeInfos is "key;template
// number;destination", and ListeResultat receives "document number;key" in the same order, with -1
// for each document that was not created.
void TGedVantor::CreerListeDocumentsModeleAuto(QStringList& ListeResultat, const QStringList& ListeInfos,
                                               TExerciceGED ExerciceGED, bool AfficherMessage) {
    ListeResultat.clear();
    FActions.Clear();
    AjouterFicheClient(true, false);
    QStringList cles;
    for (const QString& ligne : ListeInfos) {
        const QStringList champs = ligne.split(u';');
        // Exactly one key is kept per queued action, even for an empty one, so that keys and
        // answer numbers stay aligned.
        cles << champs.value(0);
        TAction& a = AjouterAction(aCreeDocModele);
        a.AjouterParametre(QStringLiteral("ADR_CODE"), AdrCodeDossier());
        a.AjouterParametre(QStringLiteral("DAA_ID_MODELE"), champs.value(1));
        if (champs.value(2) != u"-1")
            a.AjouterParametre(QStringLiteral("ARBOGED_ID_DESTINATION"), champs.value(2));
        a.AjouterParametre(tmModele);
        a.AjouterParametre(vmAuto);
        ajouterParametresExercice(a, ExerciceGED);
    }
    AjouterAction(aFermer);
    Executer(false);
    for (int n = 1; n <= cles.size(); ++n) {
        // Each answer is judged alone, so one failure does not spoil the others. For "K1;12;-1"
        // and "K2;15;30", if the first document gets number 87 and the second is refused, the
        // result is "87;K1" and "-1;K2".
        LireReponseDocument(aCreeDocModele, QStringLiteral("CREE_DOC_MODELE_%1.xml").arg(n), AfficherMessage,
                            true);
        ListeResultat << QString::number(DaaID) + u';' + cles[n - 1];
    }
}

// Only queues an archiving, so several can be sent together. The caller clears FActions
// beforehand, then calls Executer, and can show the outcome with AfficherCompteRenduArchivage.
void TGedVantor::AjouterArchivage(int _ArbogedID, const QString& _AdrCode, const QString& Nom,
                                  const QString& Fichier, double DateFin) {
    TAction& a = AjouterAction(aArchiverDocument);
    a.AjouterParametre(QStringLiteral("ARBOGED_ID"), QString::number(_ArbogedID));
    a.AjouterParametre(QStringLiteral("ADR_CODE"), _AdrCode);
    a.AjouterParametre(vmAuto);
    a.AjouterParametreOrigine();
    a.AjouterParametre(QStringLiteral("EXO_DATE_FIN"), dateGedClient(DateFin));
    // File and document names are free text and may contain an ampersand or angle brackets, which
    // would break the request if they were not escaped.
    a.AjouterRubrique(QStringLiteral("DOC_NOMFIC_ORIGINE"), EncoderEntitesXML(Fichier));
    a.AjouterRubrique(QStringLiteral("DOC_NOM"), EncoderEntitesXML(Nom));
    a.AjouterRubrique(QStringLiteral("DOC_DATE_CREAT"),
                      QDate::currentDate().toString(QStringLiteral("yyyyMMdd")));
}

} // namespace U_UtilsGed
