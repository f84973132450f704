/*
 * Builds a mail message from plain strings and passes it to the provider of the process, which by
 * default runs xdg-email and waits for it. The single-attachment entry point goes through the list
 * one, where blank entries are dropped and the limits applied. The provider is created on first
 * use and shared under a lock. Exceptions from it end as a line in the error log and a false
 * result.
 */
#include "foundation/echanges/U_UtilsDiversMail.h"
#include "foundation/echanges/U_UtilsDiversProcessus.h"
#include "foundation/noyau/U_JournalErreurs.h"
#include "platform/Exception.h"
#include <QtCore/QUrl>
#include <mutex>

namespace {

// Both limits count the entries kept, so blank ones use up no place. Entries beyond a limit are
// dropped without an error.
constexpr int kMaxPiecesJointes = 32;
constexpr int kMaxDestinataires = 255;

std::mutex g_verrouMessagerie;
std::shared_ptr<TMessagerie> g_messagerie;

// Returns a shared_ptr copy: the lock is released before the message is sent, and a provider
// replaced meanwhile survives until its call ends.
std::shared_ptr<TMessagerie> messagerie() {
    std::lock_guard<std::mutex> garde(g_verrouMessagerie);
    if (!g_messagerie)
        g_messagerie = std::make_shared<TMessagerieXdgEmail>();
    return g_messagerie;
}

} // namespace

QStringList TMessagerieXdgEmail::Arguments(const TMessageMail& Message) {
    QStringList r{QStringLiteral("--utf8")};
    if (!Message.Sujet.isEmpty())
        r << QStringLiteral("--subject") << Message.Sujet;
    if (!Message.Corps.isEmpty())
        r << QStringLiteral("--body") << Message.Corps;
    for (const QString& p : Message.PiecesJointes)
        r << QStringLiteral("--attach") << p;
    if (!Message.Destinataires.isEmpty()) {
        QStringList adresses;
        // Each address is encoded separately, before the join, so a comma inside one becomes "%2C"
        // and cannot be read as a separator. "@" is kept: "a b@x" gives "a%20b@x".
        for (const QString& d : Message.Destinataires)
            adresses << QString::fromLatin1(QUrl::toPercentEncoding(d, QByteArrayLiteral("@")));
        r << QStringLiteral("mailto:") + adresses.join(u',');
    }
    return r;
}

bool TMessagerieXdgEmail::Envoyer(const TMessageMail& Message) {
    QString commande = CiterArgument(QStringLiteral("xdg-email"));
    for (const QString& a : Arguments(Message))
        commande += u' ' + CiterArgument(a);
    int code = -1;
    // Verifier is false, so a missing xdg-email gives false here rather than an exception.
    return ExecWinAttendreCode(commande, code, false) && code == 0;
}

bool TMessagerieEnregistreuse::Envoyer(const TMessageMail& Message) {
    // Recorded before the error is raised, so a failed sending is found in Envois too.
    Envois << Message;
    if (!Erreur.isEmpty())
        throw Exception(Erreur);
    return Reponses.isEmpty() ? ReponseParDefaut : Reponses.takeFirst();
}

std::shared_ptr<TMessagerie> DefinirMessagerie(std::shared_ptr<TMessagerie> Messagerie) {
    std::lock_guard<std::mutex> garde(g_verrouMessagerie);
    std::shared_ptr<TMessagerie> precedente = std::move(g_messagerie);
    g_messagerie = std::move(Messagerie);
    return precedente;
}

bool EnvoyerMailMAPI(const QString& Destinataires, const QString& Sujet, const QString& Corps,
                     const QString& PieceJointe) {
    return EnvoyerMailMAPIListe(Destinataires, Sujet, Corps,
                                PieceJointe.isEmpty() ? QStringList() : QStringList{PieceJointe});
}

bool EnvoyerMailMAPIListe(const QString& Destinataires, const QString& Sujet, const QString& Corps,
                          const QStringList& PiecesJointes) {
    TMessageMail message;
    message.Sujet = Sujet;
    message.Corps = Corps;
    for (const QString& p : PiecesJointes) {
        if (message.PiecesJointes.size() == kMaxPiecesJointes)
            break;
        // The trim serves the blank test only; the path is kept as given, spaces included.
        // Recipients below are stored trimmed: "a@x; ;b@x" gives two addresses.
        if (!p.trimmed().isEmpty())
            message.PiecesJointes << p;
    }
    for (const QString& d : Destinataires.split(u';')) {
        if (message.Destinataires.size() == kMaxDestinataires)
            break;
        const QString adresse = d.trimmed();
        if (!adresse.isEmpty())
            message.Destinataires << adresse;
    }
    try {
        return messagerie()->Envoyer(message);
    } catch (const std::exception& e) {
        EcrireLigneErreur(QStringLiteral("EnvoyerMailMAPIListe : ") + MessageException(e));
    } catch (...) {
        EcrireLigneErreur(QStringLiteral("EnvoyerMailMAPIListe : erreur inconnue"));
    }
    return false;
}
