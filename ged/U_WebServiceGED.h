// REST/JSON client of the web portal: the document basket deposited by the firm's clients
// ("PANIERE") and the portal's GED documents. One transport per client; the last answer is kept.
//
// - The portal's base address comes from "/IP" on the command line (default: the loopback address
//   with port 8080, which gives no URL root).
// - Calls that carry the session identifiers (headers "CNX"/"UUID") or a password (GetUID) go over
//   HTTPS; plain http is refused except to a host of this machine (test servers).
// - The identifiers and passwords never reach the log or the trace.
// - Answers that are not valid UTF-8 are repaired with the portal's table of mis-read accents.
#pragma once
#include <QtCore/QByteArray>
#include <QtCore/QString>
#include <QtCore/QtGlobal>
#include <memory>

class TWebPostService;
class TListeTypeDocument;
class TListeDocument;
class TDocument;

// ---- Portal base address

// The host text: "/IP=" of the command line (up to the first blank), else "127.0.0.1:8080".
QString HotePortail();
// Port of the base address: 80.
int PortPortail();
// The host text trimmed and lower-cased, cut right after its third "/", followed by
// "iDareduDarera"; empty when the text holds fewer than three "/".
QString UrlRacinePortail(const QString& Hote);
QString UrlRacinePortail();

// The answer repair of the portal: every mis-read accent of the table, in order, the lone "Ã"
// last (it becomes "à").
QString ReparerReponsePortail(const QString& Texte);

enum TFiltreDocumentReserve { fdrTous, fdrReserve, fdrNonReserve };

class TWebServiceVarlo {
public:
    // A client of the portal's base address.
    TWebServiceVarlo();
    virtual ~TWebServiceVarlo();
    TWebServiceVarlo(const TWebServiceVarlo&) = delete;
    TWebServiceVarlo& operator=(const TWebServiceVarlo&) = delete;

    const QString& RetourValeur() const { return retourValeur_; }
    const QString& Status() const { return status_; }
    const QString& StatusTexte() const { return statusTexte_; }
    // The last answer's bytes as received (the body of a downloaded file).
    QByteArray RetourOctets() const;
    const QString& CNX() const { return cnx_; }
    const QString& UUID() const { return uuid_; }
    // Trimmed; the header is rebuilt.
    void SetCNX(const QString& Valeur);
    void SetUUID(const QString& Valeur);
    QString Server() const;
    void SetServer(const QString& Valeur);
    int Port() const;
    void SetPort(int Valeur);
    TWebPostService& WebPost() { return *webPost_; }

    void GetTypesDocuments(TListeTypeDocument& ListeTypeDocument);
    void GetDocumentsGED(TListeDocument& ListeDocument);
    void GetDocuments(qint32 IdId, TFiltreDocumentReserve FiltreDocumentReserve,
                      TListeDocument& ListeDocument);
    // nullptr when the answer is not valid.
    std::unique_ptr<TDocument> GetDocument(qint32 DocId);
    // The file name of the answer (a plain base name); its bytes are in RetourOctets.
    QString DownloadDocumentGED(qint64 DocID);
    QString DownloadDocument(qint64 DocID);
    // A refusal with status 400 counts as success.
    bool ReserverDocument(qint64 DocID);
    bool LibererDocument(qint64 DocID);
    bool OCRDocumentDisponible(qint32 DocId);
    QString RecupererInfosLAD(qint32 DocId, qint32 TypeDoc);
    QString GetUID(const QString& Util, const QString& Mdp, const QString& Cnx);
    bool EnvoyerDocument(const QString& CheminDocument, qint32 TypeVarlo, const QString& Commentaire);
    // RetourValeur: the new document's "Id" on success, the portal's "Message" on failure.
    bool EnvoyerDocumentGED(const QString& CheminDocument, qint32 ArboGEDID);
    // Opens the basket web page.
    void OuvrirVarlo();
    qint32 NombreDocumentParFamille(qint32 Famille);
    QString UrlAppelDocumentVarlo(qint32 DocID) const;

protected:
    struct SansAdresseDeBase {};
    // A client whose transport the caller sets up.
    explicit TWebServiceVarlo(SansAdresseDeBase);

    // The header of the calls: JSON, then the identifiers that are known.
    void ConstruireEntete();
    // Sends the request; identifiers or a password only over a protected link. The answer is
    // stored, repaired when asked.
    void Envoyer(bool Reparer, bool Secret);
    // Sends and passes a transport exception on unless the status is "400".
    void EnvoyerSauf400(bool Reparer);
    // Raises (and logs) the refusal of a link that may not carry identifiers.
    void VerifierLiaison(bool Secret) const;
    void Stocker(bool Reparer);
    bool Secrete() const { return !cnx_.isEmpty() || !uuid_.isEmpty(); }
    // The answer counts: status "200", a JSON text other than "{}" and "[]".
    bool ReponseValide() const;
    void Preparer(int Methode, const QString& Action, const QString& Corps = QString());

    std::unique_ptr<TWebPostService> webPost_;
    QString retourValeur_, status_, statusTexte_, cnx_, uuid_;

private:
    QString telecharger(const QString& Action);
    bool reserverOuLiberer(const QString& Action);
};
