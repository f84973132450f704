/*
 * Sends an HTTP or HTTPS request through libcurl and turns the answer into text, status and header
 * values. Execute clears the previous results, builds address, body and headers, then runs the
 * transfer while two callbacks fill a Reception. The bytes received are gunzipped if needed, then
 * decoded as UTF-8 or through an ANSI fallback with a repair table. A transfer failure goes
 * through Error, to OnError or an exception; an HTTP status other than 200 or 201 marks the result
 * as an error and raises one only with genererExceptionPost_. The default CA file is shared by the
 * process under a mutex.
 */
#include "foundation/echanges/U_WebPostService.h"

#include "foundation/noyau/U_JournalErreurs.h"
#include "platform/CodePages.h"

#include <QtCore/QFile>
#include <QtCore/QMutex>
#include <QtCore/QStringDecoder>
#include <QtCore/QUrl>
#include <curl/curl.h>
#include <mutex>
#include <zlib.h>

// ---------------------------------------------------------------------------------------------
// Form fields

TWebPostItem& TWebPostItems::Add() {
    return items_.emplace_back();
}

TWebPostItem& TWebPostItems::Add(const QString& name, const QString& value) {
    return items_.emplace_back(TWebPostItem{name, value});
}

TWebPostItem& TWebPostItems::Insert(int index) {
    // Out-of-range positions are brought back to the nearest end: with 3 items, -1 inserts in
    // front and 10 appends.
    const auto position =
        items_.begin() + std::clamp<std::ptrdiff_t>(index, 0, static_cast<std::ptrdiff_t>(items_.size()));
    return *items_.insert(position, TWebPostItem{});
}

// ---------------------------------------------------------------------------------------------
// UTF-8 texts

QString UTF8::ConvertirEnChaine(QByteArrayView octets) {
    return QString::fromUtf8(octets);
}

QString UTF8::Decoder(const QString& chaine) {
    // Each row: a character and how its UTF-8 bytes read in Windows-1252. The last rows catch "à"
    // (C3 A0), whose second byte (a no-break space) is often lost or changed on the way.
    struct Reparation {
        QStringView lu;
        QStringView correct;
    };
    static const Reparation table[] = {
        {u"Ã¢", u"â"},      {u"Ã©", u"é"}, {u"Ã¨", u"è"},  {u"Ãª", u"ê"}, {u"Ã«", u"ë"}, {u"Ã®", u"î"},
        {u"Ã¯", u"ï"},      {u"Ã´", u"ô"}, {u"Ã¶", u"ö"},  {u"Ã¹", u"ù"}, {u"Ã»", u"û"}, {u"Ã¼", u"ü"},
        {u"Ã§", u"ç"},      {u"Å“", u"œ"}, {u"â‚¬", u"€"}, {u"Â°", u"°"}, {u"Ã‚", u"Â"}, {u"Ã‰", u"É"},
        {u"Ãˆ", u"È"},      {u"ÃŠ", u"Ê"}, {u"Ã‹", u"Ë"},  {u"ÃŽ", u"Î"}, {u"Ã”", u"Ô"}, {u"Ã–", u"Ö"},
        {u"Ã™", u"Ù"},      {u"Ã›", u"Û"}, {u"Ãœ", u"Ü"},  {u"Ã‡", u"Ç"}, {u"Å’", u"Œ"}, {u"Ã€", u"À"},
        {u"Ã\u00A0", u"à"}, {u"Ã", u"à"},
    };
    QString resultat = chaine;
    // The rows apply one after the other to the whole text, so their order counts: the lone "Ã"
    // must stay last, or it would eat the first character of every "Ã." pair. "Ã©tÃ©" becomes
    // "été".
    for (const Reparation& r : table)
        resultat.replace(r.lu.toString(), r.correct.toString());
    return resultat;
}

// ---------------------------------------------------------------------------------------------
// XML envelope

namespace {

// Compared character for character: an envelope whose XML declaration is written otherwise, with
// double quotes for instance, is not recognised as one.
const QString& prefixeEnveloppe() {
    static const QString p = QStringLiteral("<?xml version='1.0' encoding='utf-8'?><iwservice><![CDATA[");
    return p;
}
const QString& suffixeEnveloppe() {
    static const QString s = QStringLiteral("]]></iwservice>");
    return s;
}

} // namespace

// The prefix must be the very first text; a blank before it makes the envelope count as not
// opened.
bool EnveloppeXMLOuverte(const QString& texte) {
    return texte.startsWith(prefixeEnveloppe());
}
// Blanks and line ends after the closing tag are tolerated here, which DesenvelopperXML has to
// allow for.
bool EnveloppeXMLFermee(const QString& texte) {
    return texte.trimmed().endsWith(suffixeEnveloppe());
}

// Each end is added only when it is missing, so a text already in its envelope comes back
// unchanged and a half-open one is completed.
QString EnvelopperXML(const QString& texte) {
    QString resultat = texte;
    if (!EnveloppeXMLOuverte(resultat))
        resultat.prepend(prefixeEnveloppe());
    if (!EnveloppeXMLFermee(resultat))
        resultat.append(suffixeEnveloppe());
    return resultat;
}

QString DesenvelopperXML(const QString& texte) {
    QString resultat = texte;
    if (EnveloppeXMLOuverte(resultat))
        resultat.remove(0, prefixeEnveloppe().size());
    if (EnveloppeXMLFermee(resultat)) {
        // chop counts from the end, so the blanks that EnveloppeXMLFermee tolerated must go first.
        // This also strips blanks at the start of the content: "  a ]]></iwservice>" followed by a
        // line end gives "a ".
        resultat = resultat.trimmed();
        resultat.chop(suffixeEnveloppe().size());
    }
    return resultat;
}

// ---------------------------------------------------------------------------------------------
// Process-wide settings

namespace {

// Guards fichierACParDefaut, which services on several threads may read while another sets it.
QMutex verrouReglages;
QString fichierACParDefaut;

void initialiserCurl() {
    static std::once_flag once;
    // libcurl's global set-up must come before the handles are made and need not be repeated;
    // call_once makes concurrent constructors wait until it is finished.
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

} // namespace

QString FichierCertificatsACParDefaut() {
    QMutexLocker verrou(&verrouReglages);
    // The returned copy is made while the lock is still held.
    return fichierACParDefaut;
}

void DefinirFichierCertificatsACParDefaut(const QString& chemin) {
    QMutexLocker verrou(&verrouReglages);
    fichierACParDefaut = chemin;
}

// ---------------------------------------------------------------------------------------------
// The request

namespace {

// Owns the libcurl handle, so that every way out of Execute, exceptions included, releases it. In
// Execute it is declared before the form and the header list, which are therefore freed first.
struct Easy {
    CURL* h = curl_easy_init();
    ~Easy() { curl_easy_cleanup(h); }
};
struct ListeEntetes {
    curl_slist* l = nullptr;
    ~ListeEntetes() { curl_slist_free_all(l); }
    void ajouter(const QString& ligne) {
        const QByteArray octets = ligne.toUtf8();
        // curl_slist_append copies the text and returns the head of the list, or null on failure
        // with the old list intact. Assigning only on success keeps that list reachable for the
        // destructor.
        if (curl_slist* n = curl_slist_append(l, octets.constData()))
            l = n;
        else
            throw std::bad_alloc();
    }
};
struct Mime {
    curl_mime* m = nullptr;
    ~Mime() { curl_mime_free(m); }
};

// What libcurl hands back while the answer arrives.
struct Reception {
    // Raw bytes, possibly compressed; decoding waits for the whole body because a character may be
    // split between two calls of the callback.
    QByteArray corps;
    QStringList lignesEntete; // header block of the last answer (after redirects and 100 Continue)
};

size_t recevoirCorps(char* donnees, size_t taille, size_t nombre, void* utilisateur) {
    static_cast<Reception*>(utilisateur)->corps.append(donnees, static_cast<qsizetype>(taille * nombre));
    // libcurl treats any other count than the one it handed over as a write error and aborts the
    // transfer.
    return taille * nombre;
}

size_t recevoirEntete(char* donnees, size_t taille, size_t nombre, void* utilisateur) {
    auto* reception = static_cast<Reception*>(utilisateur);
    // Header lines are ASCII in principle; a value in UTF-8 is read as such, anything else as Latin-1.
    const QByteArrayView octets(donnees, static_cast<qsizetype>(taille * nombre));
    QStringDecoder utf8(QStringConverter::Utf8);
    QString ligne = utf8(octets);
    // The decoder works when its result is converted to a QString, so the error flag means
    // something only after that line.
    if (utf8.hasError())
        ligne = QString::fromLatin1(octets);
    while (ligne.endsWith(u'\n') || ligne.endsWith(u'\r'))
        ligne.chop(1);
    // A status line opens a new block: the lines of an earlier "100 Continue" are dropped and only
    // the last answer's remain, its status line first.
    if (ligne.startsWith(u"HTTP/"))
        reception->lignesEntete.clear();
    // The empty line that ends the header block is not kept.
    if (!ligne.isEmpty())
        reception->lignesEntete.append(ligne);
    return taille * nombre;
}

// application/x-www-form-urlencoded: UTF-8, unreserved characters kept, blank as "+".
QByteArray encoderChampFormulaire(const QString& texte) {
    // The order matters: a real "+" has already become "%2B" when blanks turn into "+", so the two
    // stay distinct. "a+b c" gives "a%2Bb+c".
    return QUrl::toPercentEncoding(texte, "*").replace("%20", "+");
}

// Value of a header of the answer, empty when absent (names compare without regard to case).
QString valeurEntete(const QStringList& lignes, QStringView nom) {
    // The first matching line wins. Only its first colon separates name from value, so a value
    // with colons comes back whole.
    for (const QString& ligne : lignes) {
        const qsizetype deuxPoints = ligne.indexOf(u':');
        if (deuxPoints > 0 &&
            QStringView(ligne).left(deuxPoints).trimmed().compare(nom, Qt::CaseInsensitive) == 0)
            return ligne.mid(deuxPoints + 1).trimmed();
    }
    return QString();
}

// Inflates a gzip stream; false when the bytes are not a complete gzip stream.
bool decompresserGzip(const QByteArray& entree, QByteArray& sortie) {
    z_stream flux{};
    // 31 is zlib's 15 window bits plus 16, which makes it accept the gzip format only.
    if (inflateInit2(&flux, 31) != Z_OK)
        return false;
    // zlib declares its input pointer non-const but does not write through it.
    flux.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(entree.constData()));
    flux.avail_in = static_cast<uInt>(entree.size());
    char tampon[16384];
    int etat = Z_OK;
    sortie.clear();
    // Each round gets an empty buffer and appends what was written: 40000 bytes come out as 16384,
    // 16384 and 7232.
    while (etat == Z_OK) {
        flux.next_out = reinterpret_cast<Bytef*>(tampon);
        flux.avail_out = sizeof tampon;
        etat = inflate(&flux, Z_NO_FLUSH);
        if (etat == Z_OK || etat == Z_STREAM_END)
            sortie.append(tampon, static_cast<qsizetype>(sizeof tampon - flux.avail_out));
        // A full buffer is no sign of the end even with the input used up, since zlib may still
        // hold output; only room left over proves that more input was needed.
        if (etat == Z_OK && flux.avail_in == 0 && flux.avail_out != 0)
            etat = Z_BUF_ERROR; // input ended before the end of the stream
    }
    inflateEnd(&flux);
    return etat == Z_STREAM_END;
}

QString decoderReponse(const QByteArray& octets) {
    QStringDecoder utf8(QStringConverter::Utf8);
    const QString texte = utf8(octets);
    // One invalid sequence sends the whole answer to the fallback. Characters that were valid
    // UTF-8 then read as pairs such as "Ã©", which UTF8::Decoder puts back.
    if (!utf8.hasError())
        return texte;
    return UTF8::Decoder(AnsiVersUnicode(octets));
}

// The path of the request: "/" in front when missing; characters outside URLs percent-encoded.
QByteArray cheminRequete(const QString& action, const QString& parametres) {
    QString chemin = action;
    if (!chemin.startsWith(u'/'))
        chemin.prepend(u'/');
    // "%" is kept so that sequences already encoded by the caller are not encoded twice; a literal
    // percent must therefore arrive as "%25". "#" is not kept and becomes "%23", so it cannot cut
    // the address short.
    static const QByteArrayView gardes = "-._~/?&=%:@!$'()*+,;";
    QByteArray resultat;
    for (const char c : (chemin + parametres).toUtf8()) {
        if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
            gardes.contains(c)) {
            resultat += c;
        } else {
            resultat += '%';
            // char may be signed, hence the cast: byte C3 must give "C3" and not a negative
            // number. The padding turns a tab into "%09". "é" comes out as "%C3%A9".
            resultat +=
                QByteArray::number(static_cast<unsigned char>(c), 16).rightJustified(2, '0').toUpper();
        }
    }
    return resultat;
}

// True when a redirection from url to cible stays on the same host: same scheme and port, or from
// HTTP up to HTTPS.
bool redirectionSure(const QString& url, const QString& cible) {
    const QUrl depart(url);
    const QUrl arrivee(cible);
    if (!arrivee.isValid() || arrivee.host().compare(depart.host(), Qt::CaseInsensitive) != 0)
        return false;
    // The ports are not compared here, since HTTP and HTTPS normally use different ones.
    if (depart.scheme() == u"http" && arrivee.scheme() == u"https")
        return true;
    return arrivee.scheme() == depart.scheme() && arrivee.port(80) == depart.port(80);
}

QString formaterErreur(const QString& code, const QString& texte, const QString& reponse) {
    // The three texts are put in by a single arg call, so a "%1" inside the server's answer is not
    // taken for a placeholder.
    return QStringLiteral("Une erreur s'est produite lors de l'envoi au serveur !\r\n%1: %2 !\r\n%3")
        .arg(code, texte, reponse);
}

} // namespace

bool HoteLocal(const QString& serveur) {
    QString h = serveur.trimmed();
    if (h.compare(QStringLiteral("localhost"), Qt::CaseInsensitive) == 0)
        return true;
    h.remove(u'[').remove(u']');
    if (h == QStringLiteral("::1"))
        return true;
    const QStringList octets = h.split(u'.');
    if (octets.size() != 4 || octets[0] != QStringLiteral("127"))
        return false;
    for (const QString& o : octets) {
        bool ok = false;
        const int n = o.toInt(&ok);
        if (!ok || n < 0 || n > 255)
            return false;
    }
    return true;
}

// True when the request is encrypted or does not leave the machine. The HTTPS part must stay in
// step with the choice of scheme in Execute.
bool LiaisonProtegee(const TWebPostService& service) {
    return service.ModeHttps() || service.Port() == 443 || HoteLocal(service.Server());
}

TWebPostService::TWebPostService(QObject* owner) : QObject(owner) {
    initialiserCurl();
}

TWebPostService::~TWebPostService() = default;

void TWebPostService::SetEncapsulerXML(bool v) {
    // The whole header text is replaced, so lines put there earlier are lost; choose the envelope
    // before adding headers.
    encapsulerXML_ = v;
    header_ = v ? QStringLiteral("Content-Type: text/xml, application/xml")
                : QStringLiteral("Content-Type: application/x-www-form-urlencoded");
}

QString TWebPostService::MethodeToString() const {
    switch (methode_) {
    case TMethode::GET:
        return QStringLiteral("GET");
    case TMethode::POST:
        return QStringLiteral("POST");
    case TMethode::PUT:
        return QStringLiteral("PUT");
    case TMethode::DELETE:
        return QStringLiteral("DELETE");
    }
    // Reached only for a value outside the four cases.
    return QString();
}

// The envelope is removed at each reading; postResult_ itself keeps it, and SaveToFile writes it
// out.
QString TWebPostService::PostResult() const {
    return encapsulerXML_ ? DesenvelopperXML(postResult_) : postResult_;
}

bool TWebPostService::StrDansArrayErreur(const QString& str) {
    static const QStringList erreurs = {QStringLiteral("400"), QStringLiteral("405"), QStringLiteral("502"),
                                        QStringLiteral("503"), QStringLiteral("504")};
    // Compares the exact code text; "404" and "500", for example, are not in the list.
    return erreurs.contains(str);
}

void TWebPostService::SaveToFile(const QString& fichier) const {
    QFile f(fichier);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        throw EWebPostService(QStringLiteral("Cannot create file \"%1\". %2").arg(fichier, f.errorString()));
    f.write(UnicodeVersAnsi(postResult_));
}

// Records a transfer failure. The fields are set before OnError runs so that the handler can read
// them. When the handler returns, the caller carries on; without a handler the exception leaves
// Execute.
void TWebPostService::Error(int code, const QString& texte) {
    postErreur_ = true;
    statusCode_ = QString::number(code);
    statusTexte_ = texte;
    if (OnError)
        OnError(*this, texte, code);
    else
        throw EWebPostService(formaterErreur(statusCode_, texte, QString()));
}

void TWebPostService::leverErreurStatut() {
    // An answer without a body takes the status text, so that both the message and later readings
    // of the result say something.
    if (postResult_.isEmpty())
        postResult_ = statusTexte_;
    throw EWebPostService(formaterErreur(statusCode_, statusTexte_, PostResult()));
}

void TWebPostService::Execute() {
    // Everything from the previous run is cleared first, so a failure early on cannot leave old
    // results beside a new error.
    postErreur_ = false;
    postResult_.clear();
    postResultOctets_.clear();
    statusCode_.clear();
    statusTexte_.clear();
    contentType_.clear();
    contentDisposition_.clear();
    contentEncoding_.clear();
    zuvError_.clear();
    lignesEntete_.clear();

    const QString fichier = cheminFichier_.trimmed();
    QString params = urlParams_.trimmed();
    // "a=1" becomes "?a=1"; an empty text adds no lone question mark.
    if (!params.isEmpty() && !params.startsWith(u'?'))
        params.prepend(u'?');

    Easy easy;
    if (!easy.h) {
        Error(CURLE_FAILED_INIT, QString::fromUtf8(curl_easy_strerror(CURLE_FAILED_INIT)));
        return;
    }
    CURL* h = easy.h;

    // Address.
    const bool securise = port_ == 443 || modeHttps_;
    QString hote = server_.trimmed();
    // A colon marks an IPv6 literal, so the port belongs in port_ and not in the server name.
    // "::1" and "[::1]" both give "[::1]"; other names go through toAce, which turns accented ones
    // into their ASCII form.
    QByteArray hoteUrl;
    if (hote.contains(u':')) // IPv6 literal
        hoteUrl = '[' + hote.remove(u'[').remove(u']').toLatin1() + ']';
    else
        hoteUrl = QUrl::toAce(hote);
    const QByteArray url = (securise ? QByteArrayLiteral("https://") : QByteArrayLiteral("http://")) +
                           hoteUrl + ':' + QByteArray::number(port_ == 0 ? 80 : port_) +
                           cheminRequete(action_, params);
    curl_easy_setopt(h, CURLOPT_URL, url.constData());
    curl_easy_setopt(h, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(h, CURLOPT_HTTP_VERSION, static_cast<long>(CURL_HTTP_VERSION_1_1));
    const QByteArray agent = agent_.toUtf8();
    curl_easy_setopt(h, CURLOPT_USERAGENT, agent.constData());

    // HTTPS: libcurl's checks of the peer and of its name stay on.
    curl_easy_setopt(h, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(h, CURLOPT_SSL_VERIFYHOST, 2L);
    // The service's own file goes before the process-wide one; with neither, libcurl keeps its
    // default certificate store.
    const QString ac =
        fichierCertificatsAC_.isEmpty() ? FichierCertificatsACParDefaut() : fichierCertificatsAC_;
    const QByteArray acLocal = ac.toLocal8Bit();
    if (!ac.isEmpty())
        curl_easy_setopt(h, CURLOPT_CAINFO, acLocal.constData());

    if (timeOut_ > 0) {
        // Limits the connection phase only. There is no limit on the total time, so a long
        // transfer that keeps moving is not cut; 0 leaves libcurl's defaults.
        curl_easy_setopt(h, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(timeOut_));
        // No byte received or sent for TimeOut (whole seconds, at least one): the request fails.
        curl_easy_setopt(h, CURLOPT_LOW_SPEED_LIMIT, 1L);
        // Rounded up to whole seconds: 1500 ms gives 2, 200 ms gives 1.
        curl_easy_setopt(h, CURLOPT_LOW_SPEED_TIME, static_cast<long>(std::max(1, (timeOut_ + 999) / 1000)));
    }

    // Body.
    Mime mime;
    // Declared out here because libcurl does not copy it: it must live, unchanged, until the last
    // transfer of this call.
    QByteArray corps;
    // A file name alone decides for multipart; body_ is then ignored, and the fields go as
    // separate parts before the file.
    const bool multipart = !fichier.isEmpty();
    if (multipart) {
        mime.m = curl_mime_init(h);
        for (int i = 0; i < items_.Count(); ++i) {
            curl_mimepart* part = curl_mime_addpart(mime.m);
            const QByteArray nom = items_.Items(i).Name.toUtf8();
            const QByteArray valeur = items_.Items(i).Value.toUtf8();
            curl_mime_name(part, nom.constData());
            // libcurl copies name and value, so these locals may end with the iteration.
            curl_mime_data(part, valeur.constData(), static_cast<size_t>(valeur.size()));
        }
        curl_mimepart* part = curl_mime_addpart(mime.m);
        curl_mime_name(part, "file");
        const QByteArray cheminLocal = QFile::encodeName(fichier);
        curl_mime_filedata(part, cheminLocal.constData());
        curl_easy_setopt(h, CURLOPT_MIMEPOST, mime.m);
    } else {
        // The body text goes before the fields and is sent as it stands; the XML envelope is put
        // only around encoded fields.
        if (!body_.trimmed().isEmpty()) {
            corps = body_.toUtf8();
        } else if (items_.Count() > 0) {
            // Fields a="1 2" and b="é" give "a=1+2&b=%C3%A9".
            QByteArrayList champs;
            for (int i = 0; i < items_.Count(); ++i)
                champs.append(encoderChampFormulaire(items_.Items(i).Name) + '=' +
                              encoderChampFormulaire(items_.Items(i).Value));
            QString formulaire = QString::fromLatin1(champs.join('&'));
            if (encapsulerXML_)
                formulaire = EnvelopperXML(formulaire);
            corps = formulaire.toUtf8();
        }
    }
    // A GET that has fields, a body or a file takes the other branch, where it is sent with its
    // content under the verb GET.
    if (methode_ == TMethode::GET && !multipart && corps.isEmpty()) {
        curl_easy_setopt(h, CURLOPT_HTTPGET, 1L);
    } else {
        if (!multipart) {
            curl_easy_setopt(h, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(corps.size()));
            curl_easy_setopt(h, CURLOPT_POSTFIELDS, corps.constData());
        }
        if (methode_ != TMethode::POST) {
            const QByteArray verbe = MethodeToString().toLatin1();
            // This changes only the verb; the body is still sent the way a POST sends it.
            curl_easy_setopt(h, CURLOPT_CUSTOMREQUEST, verbe.constData());
        }
    }

    // Headers: those of Header, one per line. A multipart request sends its own content type
    // (with this request's boundary) in place of Header's.
    ListeEntetes entetes;
    for (const QString& ligne : header_.split(u'\n')) {
        // Trimming also removes the carriage return of Windows line ends.
        const QString l = ligne.trimmed();
        if (l.isEmpty())
            continue;
        if (multipart && l.startsWith(u"content-type", Qt::CaseInsensitive))
            continue;
        entetes.ajouter(l);
    }
    // A name without a value removes the header libcurl would add itself, so large bodies are sent
    // without first waiting for a "100 Continue".
    entetes.ajouter(QStringLiteral("Expect:"));
    // libcurl keeps the pointer and not a copy, so the list must outlive the transfers.
    curl_easy_setopt(h, CURLOPT_HTTPHEADER, entetes.l);

    Reception reception;
    curl_easy_setopt(h, CURLOPT_WRITEFUNCTION, &recevoirCorps);
    curl_easy_setopt(h, CURLOPT_WRITEDATA, &reception);
    curl_easy_setopt(h, CURLOPT_HEADERFUNCTION, &recevoirEntete);
    curl_easy_setopt(h, CURLOPT_HEADERDATA, &reception);
    char tamponErreur[CURL_ERROR_SIZE] = {};
    curl_easy_setopt(h, CURLOPT_ERRORBUFFER, tamponErreur);

    QByteArray courante = url;
    CURLcode resultat = curl_easy_perform(h);
    // Redirections are followed only on the same server (the headers may carry session
    // identifiers) and never from HTTPS down to HTTP; any other is the answer itself.
    for (int redirections = 0; resultat == CURLE_OK && redirections < 10; ++redirections) {
        // At most ten redirections are followed; if the last answer is yet another one, it is
        // taken as the result.
        long statut = 0;
        char* cible = nullptr;
        curl_easy_getinfo(h, CURLINFO_RESPONSE_CODE, &statut);
        // An absolute address, null when the answer is no redirection. The text belongs to the
        // handle, hence the copy into courante before the next transfer.
        curl_easy_getinfo(h, CURLINFO_REDIRECT_URL, &cible);
        if (!cible || !redirectionSure(QString::fromUtf8(courante), QString::fromUtf8(cible)))
            break;
        courante = QByteArray(cible);
        curl_easy_setopt(h, CURLOPT_URL, courante.constData());
        // As browsers do, these statuses continue with a GET without body, and a verb such as PUT
        // set above must be dropped too. Other redirections, 307 and 308 among them, repeat the
        // same verb and body. methode_ itself does not change.
        if (statut == 303 || ((statut == 301 || statut == 302) && methode_ == TMethode::POST)) {
            curl_easy_setopt(h, CURLOPT_CUSTOMREQUEST, nullptr);
            curl_easy_setopt(h, CURLOPT_HTTPGET, 1L);
        }
        // Emptied in place, as libcurl still points to it; otherwise the body of the redirection
        // would come in front of the final one.
        reception = Reception();
        tamponErreur[0] = '\0';
        resultat = curl_easy_perform(h);
    }
    if (resultat != CURLE_OK) {
        const QString texte = tamponErreur[0] ? QString::fromUtf8(tamponErreur)
                                              : QString::fromUtf8(curl_easy_strerror(resultat));
        // The code is libcurl's and not an HTTP status: a timeout puts "28" in statusCode_. If
        // OnError returns, the block at the end still runs and may throw.
        Error(static_cast<int>(resultat), texte);
    } else {
        long statut = 0;
        curl_easy_getinfo(h, CURLINFO_RESPONSE_CODE, &statut);
        statusCode_ = QString::number(statut);
        lignesEntete_ = reception.lignesEntete;
        if (!lignesEntete_.isEmpty()) {
            // "HTTP/1.1 404 Not Found": the text after the code.
            const QString ligneStatut = lignesEntete_.first();
            // In "HTTP/1.1 404 Not Found" the blanks are at 8 and 12, so the text starts at 13.
            // "HTTP/1.1 200" has no second blank and gives an empty text.
            const qsizetype espace1 = ligneStatut.indexOf(u' ');
            const qsizetype espace2 = espace1 < 0 ? -1 : ligneStatut.indexOf(u' ', espace1 + 1);
            statusTexte_ = espace2 < 0 ? QString() : ligneStatut.mid(espace2 + 1).trimmed();
        }
        // Every other status counts as an error, 204 and redirections not followed included.
        // OnError is not called for these.
        postErreur_ = statusCode_ != u"200" && statusCode_ != u"201";
        contentType_ = valeurEntete(lignesEntete_, u"Content-Type");
        contentDisposition_ = valeurEntete(lignesEntete_, u"Content-Disposition");
        contentEncoding_ = valeurEntete(lignesEntete_, u"Content-Encoding");

        // libcurl was not asked to decompress, so a gzip body arrives here still packed.
        if (contentEncoding_.contains(u"gzip", Qt::CaseInsensitive)) {
            QByteArray inflate;
            if (!decompresserGzip(reception.corps, inflate)) {
                // The answer itself may be large or hold private data: its size and first bytes only.
                EcrireLigneErreur(QStringLiteral("Erreur de décompression GZip : %1 octets reçus, début : %2")
                                      .arg(reception.corps.size())
                                      .arg(QString::fromLatin1(reception.corps.left(32).toHex(' '))));
                postResult_ = QStringLiteral("Erreur de décompression GZip !");
                // Thrown whatever genererExceptionPost_ says, and without calling OnError.
                throw EWebPostService(postResult_);
            }
            postResultOctets_ = inflate;
        } else {
            postResultOctets_ = reception.corps;
        }
        postResult_ = decoderReponse(postResultOctets_);
    }

    if (postErreur_) {
        // "ZuvError: text" in the answer's headers: the text after the colon, as sent.
        for (const QString& ligne : std::as_const(lignesEntete_)) {
            const QString l = ligne.trimmed();
            const qsizetype deuxPoints = l.indexOf(u':');
            if (deuxPoints > 0 && QStringView(l).left(deuxPoints) == u"ZuvError") {
                // The blank after the colon is kept: "ZuvError: x" gives " x". The name is
                // compared with its exact case.
                zuvError_ = l.mid(deuxPoints + 1);
                break;
            }
        }
        // Without this setting Execute returns normally, and the caller has to look at the error
        // flag and the status.
        if (genererExceptionPost_)
            leverErreurStatut();
    }
}
