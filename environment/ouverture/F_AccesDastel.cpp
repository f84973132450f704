/*
 * Logs a user in to the web portal and records the session for the rest of the program.
 * AuthentifierPortailParLogin posts the login as JSON and turns the reply into a
 * TReponseConnexionPortail. TFormAccesDastel calls it with the typed values, or with those of the
 * command line when it was never shown, and counts the refusals. On success accepter writes the
 * dossier, cabinet and session codes into the window, the commons module, the data server address
 * and the command line. ConnecterAccesClient picks the silent or the modal way and hands the
 * dossier code back.
 */
#include "environment/ouverture/F_AccesDastel.h"
#include "environment/gestion/U_ContexteGestion.h"
#include "environment/ouverture/U_FenetresCabinet.h"
#include "environment/securite/U_ModuleCommuns.h"
#include "environment/yavclient/U_DialogueYavClient.h"
#include "foundation/echanges/U_WebPostService.h"
#include "foundation/noyau/U_JournalErreurs.h"
#include "foundation/noyau/U_LigneCommande.h"
#include "foundation/noyau/U_Test.h"
#include "foundation/texte/U_Cryptage.h"

#include <QtGui/QKeyEvent>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QVBoxLayout>
#include <nlohmann/json.hpp>

namespace {

// Shown for a silent refusal and while attempts remain; the last refusal has its own text with the
// maximum.
const QString kRefus = QStringLiteral("Login ou mot de passe incorrect !");

// Lets the portal send a code either as text or as a number: "12" and 12 both give 12, and true
// gives "true". Null, arrays and objects give an empty string.
QString texteJSON(const nlohmann::json& v) {
    if (v.is_string())
        return QString::fromStdString(v.get<std::string>());
    if (v.is_number() || v.is_boolean())
        return QString::fromStdString(v.dump());
    return QString();
}

// An absent member and a value that is not an object both give an empty string, so callers need no
// test of their own.
QString membre(const nlohmann::json& objet, const char* nom) {
    if (!objet.is_object())
        return QString();
    const auto it = objet.find(nom);
    return it == objet.end() ? QString() : texteJSON(*it);
}

} // namespace

bool AuthentifierPortailParLogin(const QString& Cnx, const QString& Login, const QString& MotDePasse,
                                 TReponseConnexionPortail& Reponse) {
    // Cleared first, so that a failed call cannot leave the session of an earlier login in the
    // caller's variable.
    Reponse = TReponseConnexionPortail();
    TWebPostService service;
    try {
        ParametrerServicePortail(service);
    } catch (const std::exception& e) {
        EcrireLigneErreur(MessageException(e));
        return false;
    }
    // Must stay ahead of SetBody and Execute: the request carries the password as typed, so
    // nothing may be sent before the link has been checked.
    if (!LiaisonProtegee(service)) {
        EcrireLigneErreur(
            QStringLiteral("Connexion au portail refusée : le portail doit être joint en HTTPS !"));
        return false;
    }
    service.SetMethode(TMethode::POST);
    service.SetAction(QStringLiteral("iDareduDarera/ZuvPublic.svc/v1/authByLogin"));
    // The library escapes quotes and backslashes in the values, which text put together by hand
    // would not do. The body has the form {"parametres":{"CNX":...,"login":...,"password":...}},
    // with the members in this order.
    const nlohmann::ordered_json corps = {{"parametres",
                                           {{"CNX", Cnx.toStdString()},
                                            {"login", Login.toStdString()},
                                            {"password", MotDePasse.toStdString()}}}};
    service.SetBody(QString::fromStdString(corps.dump()));
    try {
        service.Execute();
    } catch (const std::exception& e) {
        // The portal's own error text says more than the transport exception, so it is logged
        // first; the exception message serves when the portal gave none.
        const QString zuv = service.ZuvError().trimmed();
        EcrireLigneErreur(zuv.isEmpty() ? MessageException(e) : zuv);
        return false;
    }
    const std::string texte = service.PostResult().trimmed().toStdString();
    // An empty reply counts as a refusal and writes nothing to the log, unlike an unreadable one.
    if (texte.empty())
        return false;
    // With the last argument false, bad JSON does not throw but gives a discarded value, which the
    // is_object test then turns down.
    const nlohmann::json reponse = nlohmann::json::parse(texte, nullptr, false);
    if (!reponse.is_object()) {
        EcrireLigneErreur(QStringLiteral("Réponse du service de connexion du portail illisible !"));
        return false;
    }
    Reponse.DossierEnCours = membre(reponse, "dossierEnCours");
    Reponse.UUID = membre(reponse, "UUID");
    const auto variables = reponse.find("variables");
    if (variables != reponse.end() && variables->is_array()) {
        for (const nlohmann::json& element : *variables) {
            // Each element is a JSON object written as text.
            const nlohmann::json v = element.is_string()
                                         ? nlohmann::json::parse(element.get<std::string>(), nullptr, false)
                                         : element;
            // An element that is bad JSON or not an object is skipped without failing the login.
            // The text {"Key":"CABCOMPTA","Value":"01"} adds the pair CABCOMPTA, 01.
            if (v.is_object())
                Reponse.Variables.append({membre(v, "Key"), membre(v, "Value")});
        }
    }
    return true;
}

TFormAccesDastel::TFormAccesDastel(QWidget* Owner) : TFicheMacro(Owner) {
    PreparerFenetreConnexion(this, QStringLiteral("FormAccesDastel"), QStringLiteral("Login"));

    LabelLogin = new QLabel(QStringLiteral("Login"), this);
    LabelLogin->setObjectName(QStringLiteral("LabelLogin"));
    LabelMDP = new QLabel(QStringLiteral("Mot de passe"), this);
    LabelMDP->setObjectName(QStringLiteral("LabelMDP"));
    EditLogin = new QLineEdit(this);
    EditLogin->setObjectName(QStringLiteral("EditLogin"));
    EditLogin->setFixedWidth(200);
    EditMDP = new QLineEdit(this);
    EditMDP->setObjectName(QStringLiteral("EditMDP"));
    EditMDP->setEchoMode(QLineEdit::Password);
    EditMDP->setMaxLength(20);

    auto* l = new QVBoxLayout(this);
    l->addWidget(LabelLogin);
    l->addWidget(EditLogin);
    l->addWidget(LabelMDP);
    l->addWidget(EditMDP);
    AjouterBoutonsOkAnnuler(this, l, BitBtnOk, BitBtnAnnuler);
    resize(216, 136);

    // Blanks never enter either edit; the login is upper case (also when pasted).
    EditLogin->installEventFilter(this);
    EditMDP->installEventFilter(this);
    // textEdited is not emitted by setText, so correcting the text here does not call this handler
    // again.
    connect(EditLogin, &QLineEdit::textEdited, this, [this](const QString& t) {
        const QString n = QString(t).remove(u' ').toUpper();
        if (n != t) {
            // setText sends the cursor to the end, so its place is worked out first. Pasting "ab
            // cd" into an empty edit leaves the cursor at 5; "ABCD" is one character shorter, so
            // it goes to 4.
            const int curseur = EditLogin->cursorPosition() - int(t.size() - n.size());
            EditLogin->setText(n);
            EditLogin->setCursorPosition(qMax(0, curseur));
        }
    });
    connect(EditMDP, &QLineEdit::textEdited, this, [this](const QString& t) {
        if (t.contains(u' '))
            EditMDP->setText(QString(t).remove(u' '));
    });
    // The login decides whether the window closes (accepted, third refusal) or stays open.
    connect(BitBtnOk, &QPushButton::clicked, this, [this] { AuthenticationLogin(); });
    connect(BitBtnAnnuler, &QPushButton::clicked, this, [this] { done(mrCancel); });
}

void TFormAccesDastel::showEvent(QShowEvent* e) {
    TFicheMacro::showEvent(e);
    // A spontaneous event comes from the window system, for example when a minimized window is
    // restored. It must not empty the edits or give the three attempts back.
    if (e->spontaneous())
        return;
    FormAffiche = true;
    EditLogin->clear();
    EditMDP->clear();
    NbEssaisRestant = 3;
    EditLogin->setFocus();
}

bool TFormAccesDastel::eventFilter(QObject* o, QEvent* e) {
    // Returning true swallows the key before the edit sees it. Pasted blanks do not come this way;
    // the textEdited handlers remove them.
    if ((o == EditLogin || o == EditMDP) && e->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent*>(e)->text() == QStringLiteral(" "))
        return true;
    return TFicheMacro::eventFilter(o, e);
}

bool TFormAccesDastel::AuthenticationLogin() {
    // A silent login takes the command line's values as they are (the edit's length limit is for
    // typing only).
    const QString login = FormAffiche ? EditLogin->text() : ValeurParametre(QStringLiteral("/LOGIN="));
    const QString motDePasse = FormAffiche ? EditMDP->text() : ValeurParametre(QStringLiteral("/MDPC="));
    TReponseConnexionPortail reponse;
    const bool accepte =
        AuthentifierPortailParLogin(ValeurParametre(QStringLiteral("/CNX=")), login, motDePasse, reponse);
    if (accepte) {
        accepter(reponse, login, motDePasse);
    } else {
        // Starting from 3, the first two refusals leave 2 and 1 and the window stays open; the
        // third leaves 0 and closes it. A silent login starts from 0 and goes below, which does
        // not matter since FormAffiche is tested first.
        --NbEssaisRestant;
        if (!FormAffiche || NbEssaisRestant > 0) {
            _MessageDlg(kRefus, mtWarning, mbOK, 0);
        } else {
            _MessageDlg(QStringLiteral("Login ou mot de passe incorrect ! %1 essais maximum !").arg(3),
                        mtWarning, mbOK, 0);
            done(mrCancel);
        }
    }
    EditLogin->clear();
    EditMDP->clear();
    return accepte;
}

void TFormAccesDastel::accepter(const TReponseConnexionPortail& Reponse, const QString& Login,
                                const QString& MotDePasse) {
    CodeDossierIOrdane = Reponse.DossierEnCours;
    TModuleCommuns& commun = ModuleCommuns();
    for (const auto& [cle, valeur] : Reponse.Variables) {
        if (cle == QStringLiteral("CABCOMPTA"))
            commun.CodeCabProdDeYavClient = valeur;
        else if (cle == QStringLiteral("DOSSCOMPTA"))
            commun.CodeDosProdDeYavClient = valeur;
    }
    // A session identifier already in the address is kept. Otherwise the separator depends on what
    // is there: an address ending in "?x=1" gets "&UUID=...", one without "?" gets "?UUID=...".
    if (ValeurParametreURL(AdrSrvDonnees, QStringLiteral("UUID")).isEmpty())
        AdrSrvDonnees +=
            (AdrSrvDonnees.contains(u'?') ? QStringLiteral("&UUID=") : QStringLiteral("?UUID=")) +
            Reponse.UUID;
    AjouterParametre(QStringLiteral("/UUID=") + Reponse.UUID);
    AjouterParametre(QStringLiteral("/LOGIN=") + Login);
    // The password stays on the command line in its scrambled form only.
    const QString crypte = CrypterMotDePasse(MotDePasse, CleMotDePasse());
    if (ParametrePresent(QStringLiteral("/MDPC=")))
        ModifierParametre(QStringLiteral("/MDPC="), QString(), QStringLiteral("="));
    ModifierParametre(QStringLiteral("/PASSCRYPTE="), crypte, QStringLiteral("="));
    // Ends exec() with mrOk for the shown window. In a silent login no window is open and the
    // caller relies on the result of AuthenticationLogin instead.
    done(mrOk);
}

// A silent login makes a single attempt, while exec() lets the user try until the window closes.
// CodeDossierCentral is left untouched when the login is refused.
bool ConnecterAccesClient(bool Silencieux, QString& CodeDossierCentral) {
    TFormAccesDastel f;
    const bool accepte = Silencieux ? f.AuthenticationLogin() : f.exec() == mrOk;
    if (accepte)
        CodeDossierCentral = f.CodeDossierIOrdane;
    return accepte;
}
