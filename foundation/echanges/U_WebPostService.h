// The library's HTTP(S) client: one request per call of Execute, through libcurl.
//
// - HTTPS checks the server's certificate and host name against the system's authorities; a file
//   of further authorities may be given (FichierCertificatsAC, or the process-wide default).
//   No certificate name or date error is ever accepted.
// - Form fields are sent as application/x-www-form-urlencoded (UTF-8, percent-encoded, blank as "+").
// - A gzip answer is inflated here (the caller asks for it with "Accept-Encoding: gzip" in Header).
// - The answer is decoded as UTF-8 when it is valid UTF-8; otherwise it is read as Windows-1252 and
//   repaired with UTF8::Decoder (UTF-8 sequences that were read as Windows-1252 characters).
// - TimeOut (ms, above 0) bounds the connection (TLS handshake included) and every wait for data.
#pragma once
#include "platform/Exception.h"

#include <QtCore/QByteArrayView>
#include <QtCore/QObject>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <functional>
#include <vector>

class EWebPostService : public Exception {
public:
    using Exception::Exception;
};

enum class TMethode { GET, POST, PUT, DELETE };

// One form field.
struct TWebPostItem {
    QString Name;
    QString Value;
};

// The form fields of a request, in order.
class TWebPostItems {
public:
    TWebPostItem& Add();
    TWebPostItem& Add(const QString& name, const QString& value);
    TWebPostItem& Insert(int index);
    TWebPostItem& Items(int index) { return items_.at(static_cast<std::size_t>(index)); }
    const TWebPostItem& Items(int index) const { return items_.at(static_cast<std::size_t>(index)); }
    int Count() const { return static_cast<int>(items_.size()); }
    void Clear() { items_.clear(); }

private:
    std::vector<TWebPostItem> items_;
};

// Texts of UTF-8 answers.
class UTF8 {
public:
    UTF8() = delete;
    // The bytes decoded from UTF-8 (a malformed sequence gives U+FFFD).
    static QString ConvertirEnChaine(QByteArrayView octets);
    // Repairs text whose UTF-8 bytes were read as Windows-1252 characters ("Ã©" gives "é"):
    // accented letters of French, "œ", "Œ", "€" and "°".
    static QString Decoder(const QString& chaine);
};

// The XML envelope of services that exchange their texts inside it.
bool EnveloppeXMLOuverte(const QString& texte);
bool EnveloppeXMLFermee(const QString& texte);
QString EnvelopperXML(const QString& texte);
QString DesenvelopperXML(const QString& texte);

// Process-wide file of further certificate authorities (PEM) for the HTTPS peers, used by every
// TWebPostService whose own FichierCertificatsAC is empty. Empty (the default): the system's only.
QString FichierCertificatsACParDefaut();
void DefinirFichierCertificatsACParDefaut(const QString& chemin);

class TWebPostService;
// True for a host of this machine ("localhost", a 127.x.x.x address, "::1").
bool HoteLocal(const QString& serveur);
// True when the service speaks HTTPS (ModeHttps or port 443) or reaches a host of this machine:
// the only links that may carry a password or a session identifier.
bool LiaisonProtegee(const TWebPostService& service);

class TWebPostService : public QObject {
    Q_OBJECT
public:
    // Error event: (sender, error text, error number).
    using TWebPostError =
        std::function<void(TWebPostService& sender, const QString& errorStr, int errorCode)>;

    explicit TWebPostService(QObject* owner = nullptr);
    ~TWebPostService() override;

    // Request settings.
    const QString& Agent() const { return agent_; }
    void SetAgent(const QString& v) { agent_ = v; }
    int Port() const { return port_; } // 0 means 80
    void SetPort(int v) { port_ = v; }
    const QString& Server() const { return server_; }
    void SetServer(const QString& v) { server_ = v; }
    const QString& Action() const { return action_; }
    void SetAction(const QString& v) { action_ = v; }
    TWebPostItems& Items() { return items_; }
    const TWebPostItems& Items() const { return items_; }
    void SetItems(const TWebPostItems& v) { items_ = v; }
    int TimeOut() const { return timeOut_; } // ms; 0 or less: libcurl's own limits
    void SetTimeOut(int v) { timeOut_ = v; }
    bool WaitResponse() const { return waitResponse_; } // kept for callers; Execute always waits
    void SetWaitResponse(bool v) { waitResponse_ = v; }
    TWebPostError OnError;
    bool UseSSL() const { return useSSL_; } // stored only: HTTPS comes from Port 443 and ModeHttps
    void SetUseSSL(bool v) { useSSL_ = v; }
    const QString& CheminFichier() const { return cheminFichier_; } // file sent as multipart field "file"
    void SetCheminFichier(const QString& v) { cheminFichier_ = v; }
    bool RecuperationFichier() const { return recuperationFichier_; } // stored only
    void SetRecuperationFichier(bool v) { recuperationFichier_ = v; }
    bool EncapsulerXML() const { return encapsulerXML_; }
    // Also sets Header to the XML or the form content type.
    void SetEncapsulerXML(bool v);
    TMethode Methode() const { return methode_; }
    void SetMethode(TMethode v) { methode_ = v; }
    QString MethodeToString() const;
    // Header lines separated by CR LF.
    const QString& Header() const { return header_; }
    void SetHeader(const QString& v) { header_ = v; }
    const QString& Body() const { return body_; }
    void SetBody(const QString& v) { body_ = v; }
    const QString& UrlParams() const { return urlParams_; }
    void SetUrlParams(const QString& v) { urlParams_ = v; }
    bool ModeHttps() const { return modeHttps_; }
    void SetModeHttps(bool v) { modeHttps_ = v; }
    bool GenererExceptionPost() const { return genererExceptionPost_; }
    void SetGenererExceptionPost(bool v) { genererExceptionPost_ = v; }
    // PEM file of further certificate authorities; empty: the process-wide default.
    const QString& FichierCertificatsAC() const { return fichierCertificatsAC_; }
    void SetFichierCertificatsAC(const QString& v) { fichierCertificatsAC_ = v; }

    // Answer of the last request.
    QString PostResult() const; // unwrapped from the XML envelope with EncapsulerXML
    // The answer's bytes as received (after gzip inflation), for files.
    const QByteArray& PostResultOctets() const { return postResultOctets_; }
    const QString& StatusCode() const { return statusCode_; } // HTTP status, or libcurl's error number
    const QString& StatusTexte() const { return statusTexte_; }
    bool PostErreur() const { return postErreur_; }
    const QString& ContentType() const { return contentType_; }
    const QString& ContentDisposition() const { return contentDisposition_; }
    const QString& ContentEncoding() const { return contentEncoding_; }
    const QString& ZuvError() const { return zuvError_; } // header "ZuvError" of a failed request

    // Sends the request and waits for the answer. Raises EWebPostService on a transport failure
    // (unless OnError is set), on a status other than 200/201 when GenererExceptionPost is set, and
    // when a gzip answer cannot be inflated.
    void Execute();
    // Writes the last answer (envelope included) into a Windows-1252 text file.
    void SaveToFile(const QString& fichier) const;

    // True for the statuses "400", "405", "502", "503", "504".
    static bool StrDansArrayErreur(const QString& str);

private:
    void Error(int code, const QString& texte);
    void leverErreurStatut();

    QString agent_ = QStringLiteral("WebPostService");
    int port_ = 0;
    QString server_;
    QString action_;
    TWebPostItems items_;
    int timeOut_ = 0;
    bool waitResponse_ = true;
    bool useSSL_ = false;
    QString cheminFichier_;
    bool recuperationFichier_ = false;
    bool encapsulerXML_ = false;
    TMethode methode_ = TMethode::POST;
    QString header_ = QStringLiteral("Content-Type: application/x-www-form-urlencoded");
    QString body_;
    QString urlParams_;
    bool modeHttps_ = false;
    bool genererExceptionPost_ = true;
    QString fichierCertificatsAC_;

    QString postResult_;
    QByteArray postResultOctets_;
    QString statusCode_;
    QString statusTexte_;
    bool postErreur_ = false;
    QString contentType_;
    QString contentDisposition_;
    QString contentEncoding_;
    QString zuvError_;
    QStringList lignesEntete_;
};
