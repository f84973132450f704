// Login of a client company's user through the web portal (client-access mode): the login and
// password typed here, or given on the command line for a silent login, are sent to the portal's
// login service; the reply gives the central dossier code and the session identifier.
#pragma once
#include "foundation/macros/U_FicheMacro.h"

#include <QtCore/QList>
#include <QtCore/QPair>
#include <QtCore/QString>

class QLabel;
class QLineEdit;
class QPushButton;

// ---- The portal's login service

struct TReponseConnexionPortail {
    QString DossierEnCours;                   // central dossier code
    QString UUID;                             // session identifier
    QList<QPair<QString, QString>> Variables; // Key, Value
};

// Sends the login to the portal's "authByLogin" service over the portal service of the firm
// (HTTPS; plain HTTP only to this machine). True with the reply when the portal accepted it.
// A failure writes the portal's error text, else the failure's message, to the error log; the
// login, the password and the identifiers are never written there.
bool AuthentifierPortailParLogin(const QString& Cnx, const QString& Login, const QString& MotDePasse,
                                 TReponseConnexionPortail& Reponse);

// ---- The window

class TFormAccesDastel : public TFicheMacro {
    Q_OBJECT
public:
    explicit TFormAccesDastel(QWidget* Owner = nullptr);

    // The window has been shown (false: silent login from the command line).
    bool FormAffiche = false;
    int NbEssaisRestant = 0;
    // Central dossier code of the accepted login.
    QString CodeDossierIOrdane;

    // Sends the login. Accepted: the session is recorded (command line, commons address) and the
    // window's result is mrOk. Refused: a warning; the window stays open while attempts remain and
    // closes with mrCancel at the third refusal; a silent login gives false at the first.
    bool AuthenticationLogin();

    QLabel* LabelLogin;
    QLabel* LabelMDP;
    QLineEdit* EditLogin;
    QLineEdit* EditMDP;
    QPushButton* BitBtnOk;
    QPushButton* BitBtnAnnuler;

protected:
    void showEvent(QShowEvent* e) override;
    bool eventFilter(QObject* o, QEvent* e) override;

private:
    void accepter(const TReponseConnexionPortail& Reponse, const QString& Login, const QString& MotDePasse);
};

// The company login of the client access: the silent login from "/LOGIN=" and "/MDPC=", or the
// window shown modally. True with the central dossier code when the portal accepted the login.
bool ConnecterAccesClient(bool Silencieux, QString& CodeDossierCentral);
