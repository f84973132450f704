// Sending a message through the user's mail client: the compose window opens with the recipients,
// subject, body and attachments filled in, and the user sends it.
//
// The routines apply the sending rules (recipients split at ";", trimmed, empty pieces dropped, at
// most 255; at most the first 32 attachments) and hand the message to the mail interface of the
// process. Its default provider starts "xdg-email" from an argument list (never a shell), the
// recipients as one percent-encoded "mailto:" address so that none can pass for an option.
#pragma once
#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <memory>

// A message after the sending rules.
struct TMessageMail {
    QStringList Destinataires;
    QString Sujet;
    QString Corps;
    QStringList PiecesJointes;
};

// The mail interface: opens the compose window with the message; true when the mail client
// reports success. May raise; the sending routines turn that into false.
class TMessagerie {
public:
    virtual ~TMessagerie() = default;
    virtual bool Envoyer(const TMessageMail& Message) = 0;
};

// Default provider: "xdg-email" found in PATH, waited for; true when it ends with code 0, false
// when it is missing or fails.
class TMessagerieXdgEmail : public TMessagerie {
public:
    bool Envoyer(const TMessageMail& Message) override;
    // Arguments given to xdg-email: "--utf8", "--subject" and "--body" when not empty, "--attach"
    // before each attachment, then the "mailto:" address when there are recipients.
    static QStringList Arguments(const TMessageMail& Message);
};

// Recording double for tests: keeps every message, answers with the programmed answers in order
// and then with ReponseParDefaut; raises Exception(Erreur) instead when Erreur is not empty.
class TMessagerieEnregistreuse : public TMessagerie {
public:
    bool Envoyer(const TMessageMail& Message) override;
    QList<TMessageMail> Envois;
    QList<bool> Reponses;
    bool ReponseParDefaut = true;
    QString Erreur;
};

// Installs the process's mail provider (nullptr restores xdg-email); returns the previous one.
std::shared_ptr<TMessagerie> DefinirMessagerie(std::shared_ptr<TMessagerie> Messagerie);

// EnvoyerMailMAPIListe with PieceJointe as the only attachment, none when it is empty.
bool EnvoyerMailMAPI(const QString& Destinataires, const QString& Sujet, const QString& Corps,
                     const QString& PieceJointe);
// Applies the sending rules (blank attachment lines are no attachment) and hands the message to
// the mail provider. True when the mail client reports success; never raises (a failure of the
// provider is written to the error log and gives false).
bool EnvoyerMailMAPIListe(const QString& Destinataires, const QString& Sujet, const QString& Corps,
                          const QStringList& PiecesJointes = {});
