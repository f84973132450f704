/*
 * Talks to the portal's web services: document types and lists, downloads, reservations, OCR,
 * uploads and the request for a UUID. A request usually rebuilds the headers with
 * ConstruireEntete, loads method, action and body with Preparer, then goes out through Envoyer,
 * which checks the link and has Stocker copy the outcome into status_, statusTexte_ and
 * retourValeur_. The next request overwrites these fields, so a caller must read them before
 * calling again on the same object. The constructor works out the scheme, server and port from the
 * /IP parameter or a default, and the values given to SetCNX and SetUUID travel in the headers and
 * in some addresses.
 */
#include "ged/U_WebServiceGED.h"

#include "environment/yavclient/U_DonneesVarlo.h"
#include "foundation/echanges/U_JSON.h"
#include "foundation/echanges/U_UtilsDiversProcessus.h"
#include "foundation/echanges/U_WebPostService.h"
#include "foundation/noyau/U_JournalErreurs.h"
#include "foundation/noyau/U_LigneCommande.h"

#include <QtCore/QFileInfo>
#include <QtCore/QStringDecoder>
#include <QtCore/QUrl>
#include <nlohmann/json.hpp>

namespace {

// The action paths need these capitals; the lower-cased root made in the constructor serves for
// the trace, the server and the port alone.
const QString kProduit = QStringLiteral("iDareduDarera");
const QString kRefusHttp =
    QStringLiteral("Connexion au portail refusée : le portail doit être joint en HTTPS !");

// What the trace shows of an identifier or a password.
QString masque(const QString& valeur) {
    // The mask has a fixed length, so the trace tells a set value from an empty one without
    // showing how long it is.
    return valeur.isEmpty() ? QString() : QStringLiteral("****");
}

bool utf8Valide(const QByteArray& octets) {
    QStringDecoder d(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    // The conversion takes place when the result of decode becomes a QString, so this variable is
    // needed before hasError can tell anything. Stateless makes a sequence cut off at the end
    // count as an error.
    const QString texte = d.decode(octets);
    Q_UNUSED(texte);
    return !d.hasError();
}

// A path segment: the identifier stays one segment whatever it holds.
QString segment(const QString& valeur) {
    // A slash becomes %2F, so it cannot split the address into further segments.
    return QString::fromLatin1(QUrl::toPercentEncoding(valeur));
}

// The file name of a content-disposition, reduced to a plain base name.
QString nomFichierReponse(const QString& disposition) {
    const qsizetype egal = disposition.indexOf(u'=');
    // Keeps what follows the first equals sign: attachment; filename="docs/a.pdf" gives docs/a.pdf
    // once the quotes are gone, then a.pdf. Without an equals sign the name is empty.
    QString nom = egal < 0 ? QString() : disposition.mid(egal + 1);
    nom.remove(u'"');
    // When neither separator is found both searches give -1, and mid(0) keeps the name whole.
    nom = nom.mid(std::max(nom.lastIndexOf(u'/'), nom.lastIndexOf(u'\\')) + 1);
    QString propre;
    for (const QChar c : nom)
        if (c.unicode() >= 32 && !QStringView(u"<>:\"/\\|?*").contains(c))
            propre += c;
    propre = propre.trimmed();
    // One or two dots would designate a folder, so such a name counts as no name.
    return propre == u"." || propre == u".." ? QString() : propre;
}

QString membreTexte(const nlohmann::json& objet, const char* nom, bool& present) {
    // present tells an absent or null member from an empty text. A value that is not a string
    // comes back as JSON text, so the number 42 gives "42". The object test also covers a failed
    // parse, whose result is not an object.
    present = false;
    if (!objet.is_object())
        return QString();
    const auto it = objet.find(nom);
    if (it == objet.end() || it->is_null())
        return QString();
    present = true;
    return it->is_string() ? QString::fromStdString(it->get<std::string>())
                           : QString::fromStdString(it->dump());
}

} // namespace

// ---- Portal base address

QString HotePortail() {
    if (ParametrePresent(QStringLiteral("/IP")))
        return ValeurParametre(QStringLiteral("/IP"));
    return QStringLiteral("127.0.0.1:8080");
}

int PortPortail() {
    // A starting value: the constructor replaces it when the address is in https or carries a port
    // of its own.
    return 80;
}

// Keeps the address up to its third slash, that is the two of the scheme and the one that ends the
// host, then adds kProduit. With fewer than three slashes the result is empty.
QString UrlRacinePortail(const QString& Hote) {
    const QString h = Hote.trimmed().toLower();
    qsizetype pos = -1;
    for (int i = 0; i < 3; ++i) {
        pos = h.indexOf(u'/', pos + 1);
        if (pos < 0)
            return QString();
    }
    return h.left(pos + 1) + kProduit;
}

QString UrlRacinePortail() {
    return UrlRacinePortail(HotePortail());
}

// Restores accented letters whose UTF-8 bytes were read as single characters: Ã©tÃ© becomes été.
// The lone Ã must stay last in the table, because it begins the other entries; replaced first, it
// would turn Ã© into à©.
QString ReparerReponsePortail(const QString& Texte) {
    static const std::pair<const char16_t*, const char16_t*> table[] = {
        {u"Ã¢", u"â"}, {u"Ã¤", u"ä"}, {u"Ã§", u"ç"}, {u"Ã¨", u"è"}, {u"Ã©", u"é"}, {u"Ãª", u"ê"},
        {u"Ã«", u"ë"}, {u"Ã¬", u"i"}, {u"Ã®", u"î"}, {u"Ã¯", u"ï"}, {u"Ã´", u"ô"}, {u"Ã", u"à"}};
    QString r = Texte;
    for (const auto& [de, vers] : table)
        r.replace(QString::fromUtf16(de), QString::fromUtf16(vers));
    return r;
}

// ---- Client

TWebServiceVarlo::TWebServiceVarlo(SansAdresseDeBase) : webPost_(std::make_unique<TWebPostService>()) {}

TWebServiceVarlo::TWebServiceVarlo() : TWebServiceVarlo(SansAdresseDeBase{}) {
    webPost_->SetHeader(QStringLiteral("Content-Type: application/json"));
    webPost_->SetPort(PortPortail());
    const QString racine = UrlRacinePortail().trimmed().toLower();
    Tracer(QStringLiteral("WebServicePaniere"), QStringLiteral("Url IDareduDarera=\"%1\"").arg(racine));
    QString reste = racine;
    if (reste.startsWith(u"https://")) {
        reste.remove(0, 8);
        webPost_->SetModeHttps(true);
        // Without an explicit port a secure address is reached on the HTTPS port, not on 80.
        webPost_->SetPort(443);
    } else if (reste.startsWith(u"http://")) {
        reste.remove(0, 7);
    }
    const qsizetype barre = reste.indexOf(u'/');
    const qsizetype deuxPoints = reste.indexOf(u':');
    // In h:8443/x the colon is at 1 and the slash at 6, so mid(2, 4) gives 8443. An explicit port
    // wins over 80 and 443, and text that is not a number leaves the port already set.
    if (deuxPoints >= 0) {
        const qsizetype finPort = reste.indexOf(u'/', deuxPoints);
        bool ok = false;
        const int port = reste.mid(deuxPoints + 1, finPort < 0 ? -1 : finPort - deuxPoints - 1).toInt(&ok);
        if (ok)
            webPost_->SetPort(port);
    }
    // The server name ends at the first slash, or at a colon that comes before it, so h:8443/x
    // gives h.
    qsizetype finServeur = barre < 0 ? reste.size() : barre;
    if (deuxPoints >= 0 && deuxPoints < finServeur)
        finServeur = deuxPoints;
    webPost_->SetServer(reste.left(finServeur));
    Tracer(
        QStringLiteral("WebServicePaniere"),
        QStringLiteral("server=\"%1\", port=%2").arg(webPost_->Server(), QString::number(webPost_->Port())));
}

// Defined here, where TWebPostService is a complete type, as the unique_ptr needs in order to
// destroy it.
TWebServiceVarlo::~TWebServiceVarlo() = default;

// Gives the raw bytes of the last answer, which neither the repair in Stocker nor a rewritten
// retourValeur_ affects; downloaded content is read this way.
QByteArray TWebServiceVarlo::RetourOctets() const {
    return webPost_->PostResultOctets();
}

// The value is trimmed because it goes into a header line, and the headers are rebuilt at once so
// that the next request carries it.
void TWebServiceVarlo::SetCNX(const QString& Valeur) {
    cnx_ = Valeur.trimmed();
    Tracer(QStringLiteral("WebServicePaniere CNX="), masque(cnx_));
    ConstruireEntete();
}

void TWebServiceVarlo::SetUUID(const QString& Valeur) {
    uuid_ = Valeur.trimmed();
    Tracer(QStringLiteral("WebServicePaniere UUID="), masque(uuid_));
    ConstruireEntete();
}

QString TWebServiceVarlo::Server() const {
    return webPost_->Server();
}
void TWebServiceVarlo::SetServer(const QString& Valeur) {
    webPost_->SetServer(Valeur);
}
int TWebServiceVarlo::Port() const {
    return webPost_->Port();
}
void TWebServiceVarlo::SetPort(int Valeur) {
    webPost_->SetPort(Valeur);
}

// Builds the whole block from scratch, one header per line; an empty CNX or UUID gives no line.
void TWebServiceVarlo::ConstruireEntete() {
    QString entete = QStringLiteral("Content-Type: application/json; Accept-Charset=ISO8859-1");
    if (!cnx_.isEmpty())
        entete += QStringLiteral("\r\nCNX: ") + cnx_;
    if (!uuid_.isEmpty())
        entete += QStringLiteral("\r\nUUID: ") + uuid_;
    webPost_->SetHeader(entete);
}

// The same webPost_ serves successive requests, so the file path and form fields of the previous
// one are cleared here. Uploads must therefore add theirs after this call.
void TWebServiceVarlo::Preparer(int Methode, const QString& Action, const QString& Corps) {
    webPost_->SetMethode(TMethode(Methode));
    webPost_->SetAction(Action);
    webPost_->SetBody(Corps);
    webPost_->SetCheminFichier(QString());
    webPost_->Items().Clear();
}

// Runs after a failed request as well as a successful one, so status_ can be tested in a catch
// block. The repair applies when it is asked for and the answer is not empty and its bytes are not
// valid UTF-8.
void TWebServiceVarlo::Stocker(bool Reparer) {
    status_ = webPost_->StatusCode();
    statusTexte_ = webPost_->StatusTexte();
    retourValeur_ = webPost_->PostResult();
    const QString t = retourValeur_.trimmed();
    if (Reparer && !t.isEmpty() && !EstJSONVide(t) && !utf8Valide(webPost_->PostResultOctets()))
        retourValeur_ = ReparerReponsePortail(retourValeur_);
}

// Refuses before anything is sent when the request is secret and LiaisonProtegee rejects the link.
// The exception is an EWebPostService, so code that catches this type for failed requests would
// catch the refusal as well.
void TWebServiceVarlo::VerifierLiaison(bool Secret) const {
    if (Secret && !LiaisonProtegee(*webPost_)) {
        EcrireLigneErreur(kRefusHttp);
        throw EWebPostService(kRefusHttp);
    }
}

void TWebServiceVarlo::Envoyer(bool Reparer, bool Secret) {
    // Stands outside the try, so a refusal leaves the previous status and answer as they were.
    VerifierLiaison(Secret);
    try {
        webPost_->Execute();
    } catch (...) {
        Stocker(Reparer);
        throw;
    }
    Stocker(Reparer);
}

// The check is made before the try because status_ may still hold 400 from an earlier request, and
// a refusal thrown inside would then be swallowed. Envoyer receives false since the check is
// already done. After a 400 the method returns normally, with the answer stored.
void TWebServiceVarlo::EnvoyerSauf400(bool Reparer) {
    VerifierLiaison(Secrete());
    try {
        Envoyer(Reparer, false);
    } catch (const EWebPostService&) {
        if (status_ != u"400")
            throw;
    }
}

// A 200 with an empty or non-JSON body does not count, so methods that go on to parse the answer
// start from JSON text.
bool TWebServiceVarlo::ReponseValide() const {
    const QString t = retourValeur_.trimmed();
    return status_ == u"200" && !EstJSONVide(t) && EstTexteJSON(t);
}

void TWebServiceVarlo::GetTypesDocuments(TListeTypeDocument& ListeTypeDocument) {
    Tracer(QStringLiteral("GetTypesDocuments"));
    ConstruireEntete();
    Preparer(int(TMethode::GET), kProduit + QStringLiteral("/ZuvPublic.svc/PANIERE/getTypesDocuments"));
    Envoyer(true, Secrete());
    // Cleared after the request: an exception leaves the caller's list as it was, while an
    // unusable answer gives an empty list. GetDocumentsGED and GetDocuments keep the same order.
    ListeTypeDocument.Clear();
    if (ReponseValide())
        ListeTypeDocument.LoadFromJSon(retourValeur_.trimmed());
}

void TWebServiceVarlo::GetDocumentsGED(TListeDocument& ListeDocument) {
    Tracer(QStringLiteral("GetDocumentsGED"));
    ConstruireEntete();
    Preparer(int(TMethode::POST), kProduit + QStringLiteral("/ZuvPublic.svc/v1/Ged/Documents/filtre"),
             QStringLiteral("{\"filtre\":{\"daaIds\":[]}}"));
    Envoyer(true, Secrete());
    ListeDocument.Clear();
    if (ReponseValide())
        ListeDocument.LoadFromJSon(retourValeur_.trimmed());
}

void TWebServiceVarlo::GetDocuments(qint32 IdId, TFiltreDocumentReserve FiltreDocumentReserve,
                                    TListeDocument& ListeDocument) {
    Tracer(QStringLiteral("GetDocuments: %1").arg(IdId));
    ConstruireEntete();
    Preparer(int(TMethode::GET), kProduit + QStringLiteral("/ZuvPublic.svc/PANIERE/getDocuments/%1/%2")
                                                .arg(IdId)
                                                .arg(int(FiltreDocumentReserve)));
    Envoyer(true, Secrete());
    ListeDocument.Clear();
    if (ReponseValide())
        ListeDocument.LoadFromJSon(retourValeur_.trimmed());
}

std::unique_ptr<TDocument> TWebServiceVarlo::GetDocument(qint32 DocId) {
    Tracer(QStringLiteral("GetDocument: %1").arg(DocId));
    ConstruireEntete();
    Preparer(int(TMethode::GET),
             kProduit + QStringLiteral("/ZuvPublic.svc/PANIERE/GetDocument/%1").arg(DocId));
    Envoyer(true, Secrete());
    if (!ReponseValide())
        return nullptr;
    // With exceptions switched off, bad text gives a discarded value, which the object test
    // rejects along with arrays and plain values; the caller then gets null.
    const nlohmann::json jo = nlohmann::json::parse(retourValeur_.trimmed().toStdString(), nullptr, false);
    if (!jo.is_object())
        return nullptr;
    return std::make_unique<TDocument>(jo);
}

// Returns the file name and leaves the content to RetourOctets. The repair is off because the
// answer is a file and not portal text. A 400 does not throw, so the status has to be checked
// before the content is used.
QString TWebServiceVarlo::telecharger(const QString& Action) {
    ConstruireEntete();
    Preparer(int(TMethode::GET), Action);
    EnvoyerSauf400(false);
    return nomFichierReponse(webPost_->ContentDisposition());
}

QString TWebServiceVarlo::DownloadDocumentGED(qint64 DocID) {
    Tracer(QStringLiteral("DownloadDocumentGED: %1").arg(DocID));
    return telecharger(QStringLiteral("/iDareduDarera/ZuvPublic.svc/v1/Ged/Documents/%1/fichier").arg(DocID));
}

QString TWebServiceVarlo::DownloadDocument(qint64 DocID) {
    Tracer(QStringLiteral("DownloadDocument: %1").arg(DocID));
    // CNX and UUID are part of the path here, unlike in DownloadDocumentGED, hence the encoding of
    // both.
    return telecharger(QStringLiteral("/iDareduDarera/ZuvPublic.svc/PANIERE/downloadDocument/%1/%2/%3")
                           .arg(segment(cnx_), segment(uuid_), QString::number(DocID)));
}

// A 400 is rewritten as status 200 with the text true, so both the result and the stored answer
// report success; an exception with another status passes through. The comparison is exact: True,
// or true followed by a space, gives false.
bool TWebServiceVarlo::reserverOuLiberer(const QString& Action) {
    ConstruireEntete();
    Preparer(int(TMethode::GET), Action);
    EnvoyerSauf400(false);
    if (status_ == u"400") {
        status_ = QStringLiteral("200");
        retourValeur_ = QStringLiteral("true");
    }
    return status_ == u"200" && retourValeur_ == u"true";
}

bool TWebServiceVarlo::ReserverDocument(qint64 DocID) {
    Tracer(QStringLiteral("reserveDocument: %1").arg(DocID));
    return reserverOuLiberer(
        QStringLiteral("/iDareduDarera/ZuvPublic.svc/PANIERE/reserveDocument/%1").arg(DocID));
}

bool TWebServiceVarlo::LibererDocument(qint64 DocID) {
    Tracer(QStringLiteral("libereDocument: %1").arg(DocID));
    return reserverOuLiberer(
        QStringLiteral("/iDareduDarera/ZuvPublic.svc/PANIERE/libereDocument/%1").arg(DocID));
}

bool TWebServiceVarlo::OCRDocumentDisponible(qint32 DocId) {
    Tracer(QStringLiteral("OCRDocumentDisponible: %1").arg(DocId));
    ConstruireEntete();
    Preparer(int(TMethode::GET), kProduit + QStringLiteral("/ZuvPublic.svc/v1/Paniere/OCR/%1").arg(DocId));
    Envoyer(false, Secrete());
    const QString t = retourValeur_.trimmed();
    // A 200 is not enough: an empty body, or false in upper or lower case, means no, and other
    // text means yes.
    return status_ == u"200" && !t.isEmpty() && t.toLower() != u"false";
}

QString TWebServiceVarlo::RecupererInfosLAD(qint32 DocId, qint32 TypeDoc) {
    Tracer(QStringLiteral("ObtenirInfosFacture: %1").arg(DocId));
    // An exception is traced and ends as an empty string, just like an unusable answer, so the
    // return value alone does not tell the two apart.
    try {
        ConstruireEntete();
        Preparer(int(TMethode::POST),
                 kProduit + QStringLiteral("/ZuvPublic.svc/v1/Paniere/OCR/Facture/infos"),
                 TypeDoc == 2 ? QStringLiteral("{\"typeFacture\" : \"1\"}")
                              : QStringLiteral("{\"typeFacture\" : \"0\"}"));
        Envoyer(false, Secrete());
        if (ReponseValide())
            return retourValeur_;
    } catch (const std::exception&) {
        Tracer(QStringLiteral(
            "Erreur lors de l'appel à la fonction \"/Paniere/OCR/Facture/infos\" du WS IOrdane"));
    }
    return QString();
}

// Returns the UUID without storing it, so the caller has to pass it to SetUUID for later requests.
// The result is empty when the answer is unusable or has no such member.
QString TWebServiceVarlo::GetUID(const QString& Util, const QString& Mdp, const QString& Cnx) {
    Tracer(QStringLiteral("GetUID: %1").arg(Util));
    const nlohmann::ordered_json corps = {{"CNX", Cnx.toStdString()},
                                          {"sCode", Util.toStdString()},
                                          {"sPass", Mdp.toStdString()},
                                          {"blog", false}};
    Preparer(int(TMethode::POST), kProduit + QStringLiteral("/ZuviYavClientService.svc/getUID"),
             QString::fromStdString(corps.dump()));
    // The body carries the password, so the link check is demanded outright instead of being left
    // to Secrete().
    Envoyer(true, true);
    if (!ReponseValide())
        return QString();
    const nlohmann::json jo = nlohmann::json::parse(retourValeur_.trimmed().toStdString(), nullptr, false);
    bool present = false;
    return membreTexte(jo, "UUID", present);
}

bool TWebServiceVarlo::EnvoyerDocument(const QString& CheminDocument, qint32 TypeVarlo,
                                       const QString& Commentaire) {
    Tracer(QStringLiteral("EnvoyerDocument: %1").arg(QFileInfo(CheminDocument).fileName()));
    // A missing file returns false before a request is sent, so status_ still describes the
    // previous one.
    if (!QFileInfo(CheminDocument).isFile())
        return false;
    ConstruireEntete();
    Preparer(int(TMethode::POST), kProduit + QStringLiteral("/api/v1/panieres/documents"));
    webPost_->Items().Add(QStringLiteral("type"), QString::number(TypeVarlo));
    webPost_->Items().Add(QStringLiteral("commentaire"), Commentaire);
    webPost_->SetCheminFichier(CheminDocument);
    Envoyer(false, Secrete());
    return status_ == u"200" || status_ == u"201";
}

// After a success retourValeur_ holds the Id member, or -1 when there is none, so {"Id":42} leaves
// 42. After an error status it holds the Message member, or the answer as received when that is
// absent.
bool TWebServiceVarlo::EnvoyerDocumentGED(const QString& CheminDocument, qint32 ArboGEDID) {
    Tracer(QStringLiteral("EnvoyerDocumentGED: %1").arg(QFileInfo(CheminDocument).fileName()));
    if (!QFileInfo(CheminDocument).isFile())
        return false;
    ConstruireEntete();
    Preparer(int(TMethode::POST), kProduit + QStringLiteral("/api/v1/ged/documents"));
    webPost_->Items().Add(QStringLiteral("idArboged"), QString::number(ArboGEDID));
    webPost_->SetCheminFichier(CheminDocument);
    // Switched off for this request so that an error status can reach the code below and its
    // Message be read. The earlier setting is put back on both ways out, because the other methods
    // use the same webPost_.
    const bool avant = webPost_->GenererExceptionPost();
    webPost_->SetGenererExceptionPost(false);
    try {
        Envoyer(true, Secrete());
    } catch (...) {
        webPost_->SetGenererExceptionPost(avant);
        throw;
    }
    webPost_->SetGenererExceptionPost(avant);
    const bool succes = status_ == u"200" || status_ == u"201";
    const nlohmann::json jo = nlohmann::json::parse(retourValeur_.trimmed().toStdString(), nullptr, false);
    bool present = false;
    if (succes) {
        const QString id = membreTexte(jo, "Id", present);
        retourValeur_ = present ? id : QStringLiteral("-1");
    } else {
        const QString message = membreTexte(jo, "Message", present);
        if (present)
            retourValeur_ = message;
    }
    return succes;
}

void TWebServiceVarlo::OuvrirVarlo() {
    QString url = webPost_->ModeHttps() ? QStringLiteral("https://") : QStringLiteral("http://");
    url += webPost_->Server();
    // The port is written out even when it is 80 or 443; 0 leaves it out.
    if (webPost_->Port() != 0)
        url += u':' + QString::number(webPost_->Port());
    const QString suite = QStringLiteral("/iDareduDarera?CMD=PANIEREWEB&CNX=%1&UUID=%2");
    Tracer(QStringLiteral("OuvrirVarlo: %1").arg(url + suite.arg(masque(cnx_), masque(uuid_))));
    // The address carries CNX and UUID, so the link is checked before it is opened; the trace
    // above shows them masked.
    VerifierLiaison(Secrete());
    OuvrirDocument(url + suite.arg(segment(cnx_), segment(uuid_)), QString(), false);
}

// Sends one request for the types and one more per type of the wanted family. If types of families
// 1, 2 and 1 return 3, 9 and 4 documents, family 1 gives 7. An exception on the way loses the
// partial total.
qint32 TWebServiceVarlo::NombreDocumentParFamille(qint32 Famille) {
    TListeTypeDocument types;
    GetTypesDocuments(types);
    qint32 total = 0;
    for (int i = 0; i < types.Count(); ++i) {
        if (types.Items(i)->Famille() != Famille)
            continue;
        TListeDocument documents;
        GetDocuments(types.Items(i)->IdId(), fdrNonReserve, documents);
        total += documents.Count();
    }
    return total;
}

// Builds the address without sending a request. It starts from the command-line or default root,
// so a server changed with SetServer has no effect here, unlike in OuvrirVarlo. The result
// contains CNX and UUID and should be kept out of the trace.
QString TWebServiceVarlo::UrlAppelDocumentVarlo(qint32 DocID) const {
    return UrlRacinePortail() + QStringLiteral("/ZuvPaniereService.svc/PANIERE/%1/%2/%3")
                                    .arg(segment(cnx_), segment(uuid_), QString::number(DocID));
}
