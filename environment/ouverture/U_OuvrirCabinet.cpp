/*
 * Chooses the firm and collaborator a program starts with, checks the collaborator, then opens
 * that firm's commons. Control runs from Executer to executer, which takes one of three routes: a
 * client access identified by a central dossier code, a firm named by "/CABINET=", or the
 * interactive windows. Each route that succeeds ends with a firm and a collaborator, which go to
 * OuvrirCommunsCabinet and then to the link with the central client. The routes share the state of
 * ModuleCommuns(), the command-line parameters and the session_ filled by AuthentifierParUUID. The
 * commons base must be connected before the checks, since they query it, and a portal reply must
 * be read before VerifierAccesClient, which uses the production codes stored from it.
 */
#include "environment/ouverture/U_OuvrirCabinet.h"

#include "data/U_AccesMoteur.h"
#include "data/U_NomsBases.h"
#include "data/U_UtilsDiversRequetes.h"
#include "data/U_ZuvDataBase.h"
#include "environment/gestion/U_ContexteGestion.h"
#include "environment/gestion/U_TypesGestion.h"
#include "environment/ouverture/F_AccesDastel.h"
#include "environment/ouverture/F_OuvrirCabinet.h"
#include "environment/ouverture/F_SelectionCabinet.h"
#include "environment/ouverture/U_BasesDossier.h"
#include "environment/ouverture/U_ModuleCompta.h"
#include "environment/securite/U_ModuleCommuns.h"
#include "environment/securite/U_Securite.h"
#include "environment/yavclient/U_DialogueYavClient.h"
#include "environment/yavclient/U_EnregistrementYavClient.h"
#include "foundation/echanges/U_WebPostService.h"
#include "foundation/noyau/U_DemarrageFondation.h"
#include "foundation/noyau/U_ErreurJournalisee.h"
#include "foundation/noyau/U_JournalErreurs.h"
#include "foundation/noyau/U_LigneCommande.h"
#include "foundation/noyau/U_Test.h"
#include "foundation/noyau/U_UtilsDivers.h"
#include "foundation/texte/U_Cryptage.h"
#include "platform/Chemins.h"
#include "platform/Exception.h"
#include "platform/Plateforme.h"

#include <nlohmann/json.hpp>

namespace {
// As the value of "/UTIL=" it makes "/DOSSIER=" mandatory for a client access. It is also the
// collaborator recorded for a client company when the portal session names no collaborator of its
// own.
const QString kAccesClient = QStringLiteral("#ACCES_CLI");

// The collaborator's password from the command line: "/PASSCRYPTE=" unscrambled, else "/MDPC=".
QString motDePasseLigneCommande() {
    // Presence decides here, not content: once "/PASSCRYPTE=" is on the command line, "/MDPC=" is
    // not read. origineMotDePasse tests the parameters in the same order, so a refusal names the
    // one that was really used.
    if (ParametrePresent(QStringLiteral("/PASSCRYPTE=")))
        return DecrypterMotDePasse(ValeurParametre(QStringLiteral("/PASSCRYPTE=")), CleMotDePasse());
    return ValeurParametre(QStringLiteral("/MDPC="));
}

// The scrambled password the interactive choice keeps: "/PASSCRYPTE=", else "/MDPC=".
QString motDePasseCrypteLigneCommande() {
    // The value stays scrambled, unlike the one motDePasseLigneCommande gives, and here an empty
    // "/PASSCRYPTE=" falls back to "/MDPC=".
    const QString crypte = ValeurParametre(QStringLiteral("/PASSCRYPTE="));
    return crypte.isEmpty() ? ValeurParametre(QStringLiteral("/MDPC=")) : crypte;
}

// Gives the first column of the first row of a query on the commons, and 0 when there is no row,
// so the COUNT queries of this unit compare the result directly.
int entierCommun(const QString& sql) {
    auto q = CreerObjetRequete(kCCommun, sql);
    return q->IsEmpty() ? 0 : q->Fields(0)->AsInteger();
}

// The login windows, unless replaced.
bool connexionAccesClient(bool silencieux, QString& codeCentral) {
    // An installed hook replaces the window completely: its answer and the code it fills in are
    // taken as they come.
    const auto& f = CrochetsOuvrirCabinet().ConnexionAccesClient;
    return f ? f(silencieux, codeCentral) : ConnecterAccesClient(silencieux, codeCentral);
}

// The firm selection window (rights filter always applied), then the collaborator authenticated
// again for the chosen firm: a refusal ends the choice.
bool selectionCabinet(const QString& collaborateur, QString& cabinet) {
    const auto& f = CrochetsOuvrirCabinet().SelectionCabinet;
    return f ? f(collaborateur, cabinet) : SelectionnerCabinetViaYav(collaborateur, cabinet);
}

bool choixCabinetCollaborateur(QString& cabinet, QString& collaborateur) {
    const auto& f = CrochetsOuvrirCabinet().ChoixCabinetCollaborateur;
    return f ? f(cabinet, collaborateur) : ChoisirCabinetEtCollaborateur(cabinet, collaborateur);
}

// A refusal of the firm opening: in the error log too (the program then ends).
void avertirEtJournaliser(const QString& texte) {
    // The log line is written before the box opens, so the reason is recorded even while the box
    // waits for an answer.
    EcrireLigneErreur(texte);
    _MessageDlg(texte, mtWarning, mbOK, 0);
}

// What a refusal appends for a value the command line gave.
QString parametreLigneCommande(const QString& parametre) {
    return QStringLiteral("\r\nParamètre %1 de la ligne de commande").arg(parametre);
}

// Where the collaborator's password came from, as its refusal names it (never its value).
QString origineMotDePasse() {
    if (ParametrePresent(QStringLiteral("/PASSCRYPTE=")))
        return parametreLigneCommande(QStringLiteral("/PASSCRYPTE="));
    if (ParametrePresent(QStringLiteral("/MDPC=")))
        return parametreLigneCommande(QStringLiteral("/MDPC="));
    return QStringLiteral("\r\nAucun mot de passe n'est donné sur la ligne de commande (/MDPC=)");
}

// A firm code the commons do not hold: the code, the commons looked in and the setting that names
// them.
QString cabinetInexistant(const QString& cabinet) {
    // The same test picks both the place named in the message and the setting blamed at its end,
    // which keeps the two consistent: AdrSrvDonnees with a server, RepCommun with a folder.
    const bool serveur = CommunsSurServeurSQL();
    const QString communs =
        serveur ? QStringLiteral("du serveur \"%1\"").arg(ValeurReglageCitee(AdrSrvDonnees))
                : QStringLiteral("\"%1\"").arg(ValeurReglageCitee(JoindreChemin(RepCommun, kFichierCCommun)));
    // The two-argument arg() fills both %1 and the %2 in a single pass, so a percent sign inside
    // the firm code or the path is not taken for a placeholder.
    return QStringLiteral(
               "Le cabinet \"%1\" (/CABINET=%1) n'existe pas dans les communs %2 : vérifiez le code "
               "du cabinet !")
               .arg(cabinet, communs) +
           ReglageEnCause(serveur ? QStringLiteral("AdrSrvDonnees") : QStringLiteral("RepCommun"));
}

// Whether a scripted run's script chooses the firm in its window: the script's next section is
// that of the firm's choice window (a scheduled run nobody attends cannot choose it otherwise).
bool scriptChoisitCabinet() {
    // ScriptMacro is dereferenced only after the macro mode is confirmed; outside that mode the
    // answer is false without touching the script.
    if (!EstModeMacro())
        return false;
    const QString section = ScriptMacro->at(LigneMacro);
    return section == QStringLiteral("#FORMOUVRIRCABINET") ||
           section == QStringLiteral("#FORMSELECTIONCABINET");
}

// The platform's warning box of the trace mode.
void avertirModeTrace(const QString& texte) {
    if (CrochetsDemarrage().AvertirModeTrace)
        CrochetsDemarrage().AvertirModeTrace(texte);
    else
        MessageDlg(texte, mtWarning, mbOK);
}

// The accounting commons open through the accounting data module unless a module installed its
// own opening.
void installerOuverturesCommuns() {
    // Fills the hook only when it is empty, so repeated openings change nothing and an opening
    // installed by another module is kept. The lambda asks for ModuleCompta() when it runs, so
    // installing it does not create the accounting module.
    TCrochetsOuvertureCommuns& c = CrochetsOuvertureCommuns();
    if (!c.OuvrirCommunsCompta)
        c.OuvrirCommunsCompta = [] { ModuleCompta().OuvrirCommun(); };
}

// Gives a member of a JSON object as text: empty when it is absent or null, the bare characters
// for a string, and the JSON form for other values. A code sent as 12 or as "12" thus reads the
// same.
QString texteCleJSON(const nlohmann::json& objet, const char* cle) {
    const auto it = objet.find(cle);
    if (it == objet.end() || it->is_null())
        return QString();
    if (it->is_string())
        return QString::fromStdString(it->get<std::string>());
    return QString::fromStdString(it->dump());
}

} // namespace

TCrochetsOuvrirCabinet& CrochetsOuvrirCabinet() {
    // Created at the first call and shared by the whole program; callers get a reference, so a
    // hook assigned through it applies to later openings.
    static TCrochetsOuvrirCabinet c;
    return c;
}

void ValiderCodeExterne(const QString& code, const QString& nature) {
    // Ten characters pass, eleven do not. An empty code passes too, so a caller that needs a value
    // has to test for it separately, as executer does for "/CABINET=".
    bool valide = code.size() <= 10;
    // valide can only fall from true to false, so one forbidden character anywhere is enough to
    // refuse the code.
    for (QChar c : code)
        valide = valide && c.category() != QChar::Other_Control && c != u'"' && c != u'\'' && c != u'\\';
    if (!valide)
        throw EGestion(QStringLiteral("Code %1 \"%2\" invalide !").arg(nature, code));
}

bool CabinetSansDossier(const QString& CodeCabinet) {
    // COUNT on a column skips nulls, so a row without a DOS_CODE does not count as a dossier.
    return entierCommun(
               QStringLiteral("SELECT COUNT(DOS_CODE) AS NB_DOSSIER FROM DOSSIER WHERE (CAB_CODE = %1)")
                   .arg(LitteralTexteJet(CodeCabinet))) == 0;
}

// Works on the number of DOSSIER rows that carry the central code: one row is checked against the
// session's production codes, none leads to tying the production dossier to the code, several are
// narrowed down by those codes. It returns true or raises; it does not return false.
bool VerifierAccesClient(const QString& AdrCode, QString& DosCode, QString& CabCode) {
    CabCode.clear();
    // A JSON null arrives here as empty text, but the portal may also send the word "null" as a
    // string; both mean that there is no dossier.
    if (AdrCode.isEmpty() || AdrCode.compare(QStringLiteral("null"), Qt::CaseInsensitive) == 0)
        throw EGestion(QStringLiteral("Dossier n'existe pas dans Yav !"));
    ValiderCodeExterne(AdrCode, QStringLiteral("dossier"));
    TModuleCommuns& m = ModuleCommuns();
    // Production codes left by LireReponseSessionPortail; either may be empty, and an empty one is
    // not checked in the single-row case.
    const QString cabProd = m.CodeCabProdDeYavClient, dosProd = m.CodeDosProdDeYavClient;
    const QString plusieurs =
        QStringLiteral("Plusieurs dossiers sont reliés au même code dossier \"%1\" de YavClient !");
    auto q = CreerObjetRequete(kCCommun,
                               QStringLiteral("SELECT DOS_CODE, CAB_CODE FROM DOSSIER WHERE ADR_CODE = %1")
                                   .arg(LitteralTexteJet(AdrCode)));
    const int n = q->RecordCount();
    // With one row the commons decide, and the production codes merely confirm: a code that is
    // present and differs raises instead of being replaced.
    if (n == 1) {
        CabCode = q->FieldByName(QStringLiteral("CAB_CODE"))->AsString();
        if (!cabProd.isEmpty() && cabProd != CabCode)
            throw EGestion(QStringLiteral("Code dossier \"%1\" ne correspond pas au cabinet \"%2\" !")
                               .arg(AdrCode, CabCode));
        DosCode = q->FieldByName(QStringLiteral("DOS_CODE"))->AsString();
        if (!dosProd.isEmpty() && dosProd != DosCode)
            throw EGestion(
                QStringLiteral("Le code dossier en cours \"%1\" ne correspond pas au code de liaison avec la "
                               "production \"%2\" de YavClient !")
                    .arg(DosCode, dosProd));
    } else if (n == 0) {
        // A production dossier named by the session is tied to the central code.
        if (cabProd.isEmpty() || dosProd.isEmpty() ||
            entierCommun(
                QStringLiteral("SELECT COUNT(*) AS NB FROM DOSSIER WHERE CAB_CODE = %1 AND DOS_CODE = %2")
                    .arg(LitteralTexteJet(cabProd), LitteralTexteJet(dosProd))) != 1)
            throw EGestion(QStringLiteral("Code dossier \"%1\" non trouvé !").arg(AdrCode));
        // The count just above found exactly one row for this firm and dossier, so one row
        // receives the code. The next access with the same central code then finds it through the
        // single-row case.
        ExecuterSQL(
            kCCommun,
            QStringLiteral("UPDATE DOSSIER SET ADR_CODE = %1 WHERE CAB_CODE = %2 AND DOS_CODE = %3")
                .arg(LitteralTexteJet(AdrCode), LitteralTexteJet(cabProd), LitteralTexteJet(dosProd)));
        CabCode = cabProd;
        DosCode = dosProd;
    } else {
        if (cabProd.isEmpty() && dosProd.isEmpty())
            throw EGestion(plusieurs.arg(AdrCode));
        // The known production codes narrow the rows. If three dossiers share a central code, two
        // in firm 1 and one in firm 2, a production firm code of 2 leaves one row and is accepted;
        // a code of 1 leaves two and raises.
        QString filtre;
        if (!cabProd.isEmpty())
            filtre += QStringLiteral("AND (CAB_CODE = %1) ").arg(LitteralTexteJet(cabProd));
        if (!dosProd.isEmpty())
            filtre += QStringLiteral("AND (DOS_CODE = %1)").arg(LitteralTexteJet(dosProd));
        auto r = CreerObjetRequete(
            kCCommun, QStringLiteral("SELECT CAB_CODE, DOS_CODE FROM DOSSIER WHERE (ADR_CODE = %1) %2")
                          .arg(LitteralTexteJet(AdrCode), filtre));
        if (r->RecordCount() != 1)
            throw EGestion(plusieurs.arg(AdrCode));
        CabCode = r->FieldByName(QStringLiteral("CAB_CODE"))->AsString();
        DosCode = r->FieldByName(QStringLiteral("DOS_CODE"))->AsString();
    }
    // Reached only when a single dossier was found, so a refused mapping leaves the client-access
    // mode as it was.
    m.ModeAccesClient = true;
    m.CodeDossierAccesClient = DosCode;
    return true;
}

TSessionPortail LireReponseSessionPortail(const QString& reponse) {
    // With exceptions turned off, malformed text gives a discarded value, which is not an object;
    // it therefore takes the same refusal as valid JSON of another kind.
    nlohmann::json j = nlohmann::json::parse(reponse.toStdString(), nullptr, false);
    if (!j.is_object())
        throw EGestion(QStringLiteral("Réponse du portail illisible !"));
    TModuleCommuns& m = ModuleCommuns();
    // The initialisers follow the member order of TSessionPortail. The upper-casing lets a session
    // that sends "null" match the "NULL" tested on the next line, which marks the company itself.
    TSessionPortail session{texteCleJSON(j, "dossierEnCours"), texteCleJSON(j, "collabEnCours").toUpper()};
    m.AccesCollabComptaDastelWeb = session.CollabEnCours != QStringLiteral("NULL");
    // A trace the user asked for on the command line stays on; the session may switch it on.
    const bool traceAvant = ModeTrace;
    // The trace restarts from the command line for each reply: without "/TRACER", a trace switched
    // on by an earlier session goes off unless this one has LOG set to 1.
    ModeTrace = ParametrePresent(QStringLiteral("/TRACER"));
    const auto variables = j.find("variables");
    if (variables != j.end() && variables->is_array()) {
        for (const nlohmann::json& element : *variables) {
            // Each element is a text holding a JSON object (or the object itself).
            nlohmann::json v = element.is_string()
                                   ? nlohmann::json::parse(element.get<std::string>(), nullptr, false)
                                   : element;
            // An entry whose text cannot be parsed, or is not an object, is skipped, and the
            // remaining entries are still read.
            if (!v.is_object())
                continue;
            const QString cle = texteCleJSON(v, "Key"), valeur = texteCleJSON(v, "Value");
            if (cle == QStringLiteral("CABCOMPTA")) {
                // Checked before it is stored, because VerifierAccesClient puts this code in its
                // SQL conditions. An invalid code raises at once, while the entries read before it
                // have already taken effect.
                ValiderCodeExterne(valeur, QStringLiteral("cabinet"));
                m.CodeCabProdDeYavClient = valeur;
            } else if (cle == QStringLiteral("DOSSCOMPTA")) {
                ValiderCodeExterne(valeur, QStringLiteral("dossier"));
                m.CodeDosProdDeYavClient = valeur;
            } else if (cle == QStringLiteral("LOG") && valeur == QStringLiteral("1")) {
                ModeTrace = true;
                // The warning is shown only if the trace was off before this reply, so a run that
                // is already traced is not interrupted.
                if (!traceAvant)
                    avertirModeTrace(
                        QStringLiteral("Mode trace : l'application peut subir quelques ralentissements !"));
            }
        }
    }
    const auto webUser = j.find("webuserEnCours");
    if (webUser != j.end() && webUser->is_object()) {
        const auto id = webUser->find("id");
        // An id sent as text or with decimals is ignored, and WebUserId keeps its former value.
        if (id != webUser->end() && id->is_number_integer())
            m.WebUserId = id->get<int>();
    }
    return session;
}

// ---- Firm opening

QString TOuvrirCabinet::AuthentifierParUUID() {
    try {
        // The identifier is accepted only when the commons are reached through the web service
        // engine; other engines end in the message and the program's end, like the other failures
        // here.
        if (!AccesMoteur::EstDuGenre(ModuleCommuns().DatabaseC_COMMUN.Moteur(), TGenreMoteur::WebService))
            throw EGestion(QStringLiteral("Paramètre \"UUID\" non autorisé pour ce type de moteur !"));
        TWebPostService service;
        ParametrerServicePortail(service);
        service.SetMethode(TMethode::POST);
        service.SetHeader(QStringLiteral("Content-Type: application/json\r\nAccept-Encoding: gzip"));
        service.SetAction(QStringLiteral("iDareduDarera/ZuvPublic.svc/v1/authByUUID"));
        // Indexing creates the nested objects as needed, giving
        // {"parametres":{"CNX":"...","UUID":"..."}}.
        nlohmann::json corps;
        corps["parametres"]["CNX"] = ValeurParametre(QStringLiteral("/CNX=")).toStdString();
        corps["parametres"]["UUID"] = ValeurParametre(QStringLiteral("/UUID=")).toStdString();
        service.SetBody(QString::fromStdString(corps.dump()));
        service.Execute();
        const QString reponse = service.PostResult();
        if (reponse.trimmed().isEmpty())
            throw EGestion(QStringLiteral("La connexion au dossier a expiré, veuillez vous reconnecter !"));
        // Kept in the object because executer needs the session's collaborator after this method
        // has returned the dossier code.
        session_ = LireReponseSessionPortail(reponse);
        return session_.DossierEnCours;
    } catch (const EAbort&) {
        // An abort goes on as it is, without the message the other exceptions get.
        throw;
    } catch (const std::exception& e) {
        // The failure is shown here and then leaves as an EAbort, which executer turns into false.
        // TerminerApplication must not come back, since this path has no value to return.
        MessageFinProgramme(MessageException(e));
        TerminerApplication();
    }
}

bool TOuvrirCabinet::Executer() {
    // A refusal or an abandon ends the program.
    const bool resultat = executer();
    // An exception that leaves executer skips this request, so the caller that receives it has to
    // deal with the program's end.
    if (!resultat)
        DemanderFinApplication();
    return resultat;
}

// Returns true only once the commons of the firm are open. Refusals are shown where they are found
// and give false, while EGestion and other errors pass through to the caller of Executer.
bool TOuvrirCabinet::executer() {
    try {
        TInfosConnexionCabinet infos;
        TModuleCommuns& m = ModuleCommuns();
        // Everything below queries the commons, so they are initialised first, but a base that is
        // already connected is kept.
        if (!m.DatabaseC_COMMUN.Connected())
            m.InitialiserCommun();
        installerOuverturesCommuns();

        // The company user of a client access logs in through the portal first.
        QString codeCentral;
        if (m.ModeAccesClient && !ParametrePresent(QStringLiteral("/UUID="))) {
            // The login stays silent only with both "/LOGIN=" and "/MDPC="; if one is missing, the
            // user has to complete it. With "/UUID=" the login is skipped, as the portal session
            // is checked later.
            const bool silencieux =
                ParametrePresent(QStringLiteral("/LOGIN=")) && ParametrePresent(QStringLiteral("/MDPC="));
            if (!connexionAccesClient(silencieux, codeCentral))
                return false;
        }

        // From here on codeDossier only tells whether a client access is wanted; its text is
        // tested for emptiness and not used otherwise. "/UUID=" comes first, then "/LOGIN=", then
        // "/DOSSIER=" for the client-access user.
        QString codeDossier = ValeurParametre(QStringLiteral("/UUID="));
        if (codeDossier.isEmpty())
            codeDossier = ValeurParametre(QStringLiteral("/LOGIN="));
        if (codeDossier.isEmpty() && ValeurParametre(QStringLiteral("/UTIL=")) == kAccesClient) {
            codeDossier = ValeurParametre(QStringLiteral("/DOSSIER="));
            if (codeDossier.isEmpty())
                throw EGestion(QStringLiteral("Paramètre dossier n'a pas été indiqué !"));
        }
        // A client access needs a central code from the login or a "/UUID=" to get one. Without
        // either, a "/LOGIN=" alone does not count and the run goes on to "/CABINET=" or the
        // windows. So when the client route finds codeCentral empty, "/UUID=" is present.
        if (codeCentral.isEmpty() && !ParametrePresent(QStringLiteral("/UUID=")))
            codeDossier.clear();

        bool resultat = false, interactif = false;
        QString cabinet, collaborateur;
        if (!codeDossier.isEmpty()) {
            // Client access: the central dossier gives the firm and the dossier of the commons.
            if (codeCentral.isEmpty())
                codeCentral = AuthentifierParUUID();
            QString dossier;
            VerifierAccesClient(codeCentral, dossier, cabinet);
            collaborateur = kAccesClient;
            // The collaborator of the portal session replaces the client-access user, unless
            // "/ACCES_COLLAB_VOZ" asks to keep the latter.
            if (m.AccesCollabComptaDastelWeb && !ParametrePresent(QStringLiteral("/ACCES_COLLAB_VOZ")))
                collaborateur = session_.CollabEnCours;
            m.Collaborateur = collaborateur;
            ContexteGestion().Collaborateur = collaborateur;
            // Records the dossier code of the commons, as mapped from the central code, under the
            // parameter that names the dossier to open.
            AjouterParametre(QStringLiteral("/DOSSIER=") + dossier);
            resultat = true;
        } else if (ParametrePresent(QStringLiteral("/CABINET="))) {
            cabinet = ValeurParametre(QStringLiteral("/CABINET=")).trimmed();
            ValiderCodeExterne(cabinet, QStringLiteral("cabinet"));
            collaborateur = ValeurParametre(QStringLiteral("/UTIL=")).toUpper();
            // A missing firm may be created only for a server link with the action RECUP, and not
            // for firm "1". In the other cases an unknown code is refused below.
            const bool creation = ParametrePresent(QStringLiteral("/LIAISONSERVEUR")) &&
                                  ValeurParametre(QStringLiteral("/ACTION")) == QStringLiteral("RECUP") &&
                                  !cabinet.isEmpty() && cabinet != QStringLiteral("1");
            const bool existe =
                !cabinet.isEmpty() &&
                entierCommun(QStringLiteral("SELECT COUNT(*) AS NB FROM CABINET WHERE CAB_CODE = %1")
                                 .arg(LitteralTexteJet(cabinet))) == 1;
            // A firm that is not there is said as such, before its collaborator is looked at (who
            // has no rights on a firm that does not exist).
            if (cabinet.isEmpty()) {
                avertirEtJournaliser(
                    QStringLiteral("Aucun code de cabinet n'est indiqué après /CABINET= : "
                                   "donnez le code du cabinet à ouvrir (/CABINET=<code>) !"));
                return false;
            }
            if (!existe && !creation) {
                avertirEtJournaliser(cabinetInexistant(cabinet));
                return false;
            }
            // The call may fall back to the windows: interactif then comes back true and infos
            // holds the choice, which can be another firm than cabinet. That is why the creation
            // below requires interactif to be false.
            resultat = authentifierParCabinet(cabinet, collaborateur, interactif, infos);
            // A firm asked for by the server link is created once its collaborator is known.
            if (resultat && !interactif && creation && !existe)
                ExecuterSQL(kCCommun,
                            QStringLiteral(
                                "INSERT INTO CABINET (CAB_CODE, CAB_RS, CAB_YAV_CLIENT) VALUES (%1, %1, %2)")
                                .arg(LitteralTexteJet(cabinet), LitteralTexteJet(QStringLiteral("O"))));
        } else if (EstExecutionScriptee() && !scriptChoisitCabinet()) {
            // (its window would be closed unchosen, and the run would end without saying why)
            avertirEtJournaliser(
                QStringLiteral("Aucun cabinet n'est indiqué (/CABINET=) : personne ne peut le "
                               "choisir pendant une exécution programmée (/MACRO=) ; donnez "
                               "le code du cabinet à ouvrir (/CABINET=<code>) !"));
            return false;
        } else {
            interactif = true;
            resultat = SelectionnerCabinet(infos);
        }

        // The end of the program may have been requested while a window was open; that request
        // overrides an accepted choice, and nothing is opened.
        if (resultat && FinApplicationDemandee())
            resultat = false;
        if (resultat) {
            if (interactif) {
                // After an interactive choice, infos replaces what the command line gave for both
                // values.
                cabinet = infos.CodeCabinet;
                collaborateur = infos.CodeCollaborateur;
            }
            // The firm is opened before the link is attempted, and a link that is not made leaves
            // the result true.
            OuvrirCommunsCabinet(cabinet, collaborateur, Appli);
            lierCabinetYavClient(cabinet, collaborateur);
        }
        return resultat;
    } catch (const EAbort&) {
        // An abort gives a plain false without another message; Executer then asks the program to
        // end.
        return false;
    }
}

bool TOuvrirCabinet::authentifierParCabinet(const QString& cabinet, QString& collaborateur, bool& interactif,
                                            TInfosConnexionCabinet& infos) {
    // This decides who checks the password: the central client for a linked firm, the commons for
    // the others. For the same reason, only an unlinked firm has its collaborator looked up
    // locally beforehand.
    const bool lie = CabinetLieYavClientCommuns(cabinet);
    if (!lie && !collaborateur.isEmpty() && CodeSecuriteCollaborateur(cabinet, collaborateur).isEmpty()) {
        avertirEtJournaliser(
            QStringLiteral("Le collaborateur \"%1\" n'existe pas ou n'a pas de sécurité par défaut !")
                .arg(collaborateur) +
            parametreLigneCommande(QStringLiteral("/UTIL=") + ValeurParametre(QStringLiteral("/UTIL="))));
        return false;
    }
    // Counts the rights that hold for the whole firm, meaning rows without a dossier code, either
    // for this firm or for the "*" that stands for every firm.
    const int nbSecurites =
        entierCommun(QStringLiteral("SELECT COUNT(*) AS NB_ENREG FROM DOSSIER_COLLABORATEUR_SECURITE "
                                    "WHERE ((CAB_CODE = %1) OR (CAB_CODE = \"*\")) "
                                    "AND ((DOS_CODE = \"\") OR (DOS_CODE IS NULL))")
                         .arg(LitteralTexteJet(cabinet)));
    // A firm without such rights opens with no collaborator and no password check; the empty name
    // then also stops lierCabinetYavClient at its first test.
    if (collaborateur.isEmpty() && nbSecurites == 0)
        return true;
    // A firm with rights wants its collaborator: none given is said so, not as a wrong password
    // of a collaborator without a name.
    if (collaborateur.isEmpty()) {
        avertirEtJournaliser(QStringLiteral("Aucun collaborateur n'est indiqué (/UTIL=) : le cabinet \"%1\" "
                                            "demande un collaborateur et son mot de passe "
                                            "(/UTIL=<collaborateur> /MDPC=<mot de passe>) !")
                                 .arg(cabinet));
        return false;
    }
    const QString motDePasse = motDePasseLigneCommande();
    bool accepte = false;
    if (lie) {
        try {
            accepte = AuthentifierCollaborateurViaYav(collaborateur, motDePasse, cabinet);
        } catch (const EConnexionYav&) {
            // The central client is out of reach: the local check, else the interactive choice.
            accepte = VerifierMotDePasseCollaborateur(collaborateur, motDePasse);
            if (!accepte) {
                // Set before the windows open so that executer reads the firm and collaborator
                // from infos rather than from its own variables.
                interactif = true;
                return SelectionnerCabinet(infos);
            }
        }
    } else {
        accepte = VerifierMotDePasseCollaborateur(collaborateur, motDePasse);
    }
    // Reached only with a password that was really checked; the interactive fallback has already
    // returned and adds no message.
    if (!accepte)
        avertirEtJournaliser(
            QStringLiteral("Mot de passe incorrect pour le collaborateur \"%1\" !").arg(collaborateur) +
            origineMotDePasse());
    return accepte;
}

bool TOuvrirCabinet::SelectionnerCabinet(TInfosConnexionCabinet& Infos) {
    // Cleared first, so an abandoned choice leaves no values from an earlier one.
    Infos = {};
    QString cabinet, collaborateur;
    // Through the central client the collaborator comes from "/UTIL=" and only the firm is chosen;
    // otherwise one window gives both.
    if (ModuleCommuns().ConnexionCollaborateurViaYav) {
        collaborateur = ValeurParametre(QStringLiteral("/UTIL="));
        if (!selectionCabinet(collaborateur, cabinet))
            return false;
    } else if (!choixCabinetCollaborateur(cabinet, collaborateur)) {
        return false;
    }
    Infos.CodeCabinet = cabinet;
    Infos.CodeCollaborateur = collaborateur;
    // Taken from the command line in both cases: the windows hand back no password.
    Infos.MdpCrypte = motDePasseCrypteLigneCommande();
    return true;
}

// Marks the firm as linked to the central client when that client already holds a code for it in
// the running program's domain. It is optional: each condition that fails returns quietly and the
// firm stays open.
void TOuvrirCabinet::lierCabinetYavClient(const QString& cabinet, const QString& collaborateur) {
    TModuleCommuns& m = ModuleCommuns();
    // The tests stop at the first one that fails, with the query of CabinetSansDossier placed
    // last, so it runs only when the rest allows the link. A firm already marked "O" or holding a
    // dossier is left alone.
    if (!m.CommunValide || collaborateur.isEmpty() || YavClientSQLServeur.isEmpty() ||
        !m.ServeurYavAccessible || ContexteGestion().EnregCabinet.CAB_YAV_CLIENT == u'O' ||
        !ClientVeskelInstalle() || !CabinetSansDossier(cabinet))
        return;
    std::unique_ptr<TIConnexion> connexion = CreerDialogueYavClient<TIConnexion>(true);
    // The order matters: the pointer is tested before use, and the server's availability before
    // the connection is attempted.
    if (!connexion || !connexion->MySqlAccessible() || !connexion->Connecter())
        return;
    const TZuvEnvironnement e = connexion->RecupererEnvironnementParSociete(cabinet);
    const QString programme = NomProgramme();
    // Each program looks at its own code, payroll for joxpaie and accounting for dazadoroz, so a
    // firm known only to the other domain is not marked.
    if ((programme == QStringLiteral("joxpaie") && !e.CodeCabPaie.isEmpty()) ||
        (programme == QStringLiteral("dazadoroz") && !e.CodeCabCompta.isEmpty())) {
        ExecuterSQL(kCCommun, QStringLiteral("UPDATE CABINET SET CAB_YAV_CLIENT = %1 WHERE CAB_CODE = %2")
                                  .arg(LitteralTexteJet(QStringLiteral("O")), LitteralTexteJet(cabinet)));
        // The update went past the open CABINET table, which has to be refreshed to show the new
        // mark.
        RafraichirTables({m.TableCABINET.get()});
    }
    // Runs once the central client has answered, whether or not the mark was set.
    m.InitialiserCabinet(cabinet);
}
