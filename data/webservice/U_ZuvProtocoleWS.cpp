/*
 * Turns the engine's settings, SQL and file lists into the JSON bodies the remote service expects,
 * and its answers back into result sets, flags and dataset rows. Nothing is sent here: settings
 * become an address and a configured client, TCorpsServiceWeb builds the text to post, and the
 * reading functions take the text received. The encrypted base name is shared by several bodies
 * and must be computed by CalculerNomBaseEncrypte before they are built. A result set goes through
 * LireJeuResultat, then AlimenterDataSetWS. Unusable answers are raised as exceptions, so callers
 * test no error code.
 */
#include "data/webservice/U_ZuvProtocoleWS.h"

#include "data/U_ZuvDAL.h"
#include "data/U_ZuvDALException.h"
#include "data/U_ZuvDataSet.h"
#include "data/jet/U_DialecteJet.h"
#include "data/mysql/U_DialecteMySQL.h"
#include "data/sql/U_AdaptationSQL.h"
#include "foundation/echanges/U_WebPostService.h"
#include "foundation/texte/U_Cryptage.h"
#include "foundation/texte/U_UtilsDiversTexte.h"
#include "foundation/texte/U_ZuvException.h"
#include "platform/DateJour.h"
#include "platform/Formats.h"

#include <QtCore/QDateTime>
#include <nlohmann/json.hpp>

using ojson = nlohmann::ordered_json;

namespace {

const QString kServiceDefaut = QStringLiteral("ServiceZuvProd.svc");
const QString kCleDefaut = QStringLiteral("@QX_Vemlor_#5830");
// Bounds both the column list and the values of each row in AlimenterDataSetWS: 1024 passes, 1025
// raises ERangeError.
constexpr int kMaxColonnes = 1024;

// The first "%s" of a message replaced by the value.
QString remplir(const char16_t* modele, const QString& valeur) {
    QString m = QString::fromUtf16(modele);
    // Only the first marker is replaced, so a "%s" inside the value stays as it is. A message
    // without a marker is returned whole and the value is dropped.
    const qsizetype i = m.indexOf(QLatin1String("%s"));
    return i < 0 ? m : m.replace(i, 2, valeur);
}

std::string u8(const QString& s) {
    return s.toStdString();
}
QString qs(const std::string& s) {
    return QString::fromStdString(s);
}
// Returns text, so flags travel as the JSON strings "true" and "false", not as JSON booleans.
const char* drapeau(bool b) {
    return b ? "true" : "false";
}
// The ordered JSON type keeps keys in the order they were assigned, so the assignments in each
// body function fix the order of the text sent.
QString dump(const ojson& j) {
    return qs(j.dump());
}

// A JSON value read as the service's text (numbers and booleans as written, null as "NULL").
QString texteJSON(const ojson& v) {
    if (v.is_string())
        return qs(v.get<std::string>());
    if (v.is_null())
        return QStringLiteral("NULL");
    // Covers numbers, booleans and nested values: 12 gives "12", true gives "true", an array gives
    // its compact JSON text.
    return qs(v.dump());
}

// An empty answer is a parse error too. The library's exception is replaced by the engine's own,
// with at most the first 200 characters of the answer.
ojson lireJSON(const QString& reponse) {
    try {
        return ojson::parse(reponse.toStdString());
    } catch (const nlohmann::json::exception&) {
        throw TZuvDALException(remplir(TexteErreurWS::ReponseIllisible, reponse.left(200)));
    }
}

bool lireBooleen(const ojson& v) {
    if (v.is_boolean())
        return v.get<bool>();
    // Also accepts the text form, in any case. Everything else counts as false, the number 1
    // included.
    return texteJSON(v).compare(QStringLiteral("true"), Qt::CaseInsensitive) == 0;
}

// The value of "path=value" lines for a path (names compare without regard to case).
QString valeurListe(const QStringList& liste, const QString& nom) {
    for (const QString& l : liste) {
        // Cuts at the first "=", so a value may itself contain that sign. The first matching line
        // wins, and an unknown path gives a null string.
        const qsizetype i = l.indexOf(u'=');
        if (i >= 0 && l.left(i).compare(nom, Qt::CaseInsensitive) == 0)
            return l.mid(i + 1);
    }
    return QString();
}

// The separator follows every element, the last one too: ["a","b"] gives "a;b;". A value that is
// not an array gives an empty text.
QString elementsPointVirgule(const ojson& tableau) {
    QString r;
    if (tableau.is_array())
        for (const auto& e : tableau)
            r += texteJSON(e) + u';';
    return r;
}

} // namespace

QString CleEncryptageWSParDefaut() {
    const QString env = qEnvironmentVariable("OMBRISEL_CLE_SERVICE_WEB");
    // A variable of any length other than 16 is ignored without an error and the default is used,
    // which keeps the length rule of SetCleEncryptage.
    return env.size() == 16 ? env : kCleDefaut;
}

// ---- Settings

TParametresServiceWeb::TParametresServiceWeb()
    : service_(kServiceDefaut + u'/'), cle_(CleEncryptageWSParDefaut()) {}

void TParametresServiceWeb::SetUrl(const QString& valeur) {
    if (valeur.isEmpty()) {
        url_.clear();
        return;
    }
    QString u = valeur;
    const qsizetype q = u.indexOf(u'?');
    if (q >= 0) {
        ParamsUrl = u.mid(q);
        u.truncate(q);
    }
    if (!u.endsWith(u'/'))
        u += u'/';
    url_ = u;
}

void TParametresServiceWeb::SetService(const QString& valeur) {
    // The closing "/" is an invariant of the service name, also held by the constructor.
    service_ = valeur.endsWith(u'/') ? valeur : valeur + u'/';
}

void TParametresServiceWeb::SetCleEncryptage(const QString& valeur) {
    // Tested before the assignment, so a refused key leaves the former one in place.
    if (valeur.size() != 16)
        throw TZuvDALException(QString::fromUtf16(TexteErreurWS::CleInvalide));
    cle_ = valeur;
}

TAdresseServiceWeb AnalyserAdresseServiceWeb(const TParametresServiceWeb& p) {
    TAdresseServiceWeb a;
    // Lowering the case makes the scheme test independent of how it was typed, but it lowers the
    // path as well. The query is untouched, since SetUrl already moved it out.
    QString u = p.Url().trimmed().toLower();
    if (u.startsWith(QLatin1String("https://"))) {
        u.remove(0, 8);
        a.ModeHttps = true;
    } else if (u.startsWith(QLatin1String("http://"))) {
        u.remove(0, 7);
    }
    const qsizetype barre = u.indexOf(u'/');
    QString hote = barre < 0 ? u : u.left(barre);
    a.Chemin = barre < 0 ? QString() : u.mid(barre + 1);
    int port = 0;
    const qsizetype deuxPoints = hote.lastIndexOf(u':');
    if (deuxPoints >= 0) {
        bool ok = false;
        const int n = hote.mid(deuxPoints + 1).toInt(&ok);
        // A port that is not a number from 1 to 65535 is ignored, yet its text is still cut from
        // the host, and the default below applies.
        if (ok && n > 0 && n < 65536)
            port = n;
        hote.truncate(deuxPoints);
    }
    a.Serveur = hote;
    // Without a usable port, https gets 443 and http gets 0.
    a.Port = port != 0 ? port : (a.ModeHttps ? 443 : 0);
    // The path ends with "/" thanks to SetUrl, so the service name can be appended directly.
    // Without a path the action is the service name alone, with no leading "/".
    a.ActionWebPost = a.Chemin.isEmpty() ? p.Service() : u'/' + a.Chemin + p.Service();
    a.UrlParams = p.ParamsUrl;
    return a;
}

void ParametrerClientServiceWeb(TWebPostService& client, const TAdresseServiceWeb& a, int timeOutMs) {
    client.SetAgent(QStringLiteral("ZuvDalWS"));
    // Two header lines passed in one text, hence the CR LF between them.
    client.SetHeader(QStringLiteral("Content-Type: application/json\r\nAccept-Encoding: gzip"));
    client.SetMethode(TMethode::POST);
    client.SetTimeOut(timeOutMs);
    client.SetModeHttps(a.ModeHttps);
    client.SetServer(a.Serveur);
    client.SetPort(a.Port);
    client.SetUrlParams(a.UrlParams);
}

// ---- Bodies

QString TCorpsServiceWeb::Encrypter(const QString& texte) const {
    return CryptageAES::Encrypter(p_.CleEncryptage(), texte);
}

void TCorpsServiceWeb::CalculerNomBaseEncrypte() {
    // Encrypts only while the cached text is empty. Once it is filled, a change of
    // NomBaseDeDonnees has no effect on it here.
    if (nomBaseEncrypte_.isEmpty())
        nomBaseEncrypte_ = Encrypter(p_.NomBaseDeDonnees);
}

QString TCorpsServiceWeb::OuvrirConnexion() const {
    ojson j;
    // Copies the cached text; being const, the method cannot fill it. The reference base, by
    // contrast, is encrypted at each call.
    j["Db"] = u8(nomBaseEncrypte_);
    j["Dbf"] = u8(Encrypter(p_.BaseDeReference));
    j["Erc"] = drapeau(p_.EnregistrerRequetesEnCache);
    j["Dbr"] = drapeau(p_.NomBaseRenomme);
    return dump(j);
}

QString TCorpsServiceWeb::Executer(const QString& sql) const {
    ojson j;
    j["Rq"] = u8(Encrypter(sql));
    j["Dbr"] = drapeau(p_.NomBaseRenomme);
    // The base is left blank here and in SelectListe, whereas Select, Requete and Transaction send
    // its encrypted name.
    j["Db"] = "";
    return dump(j);
}

QString TCorpsServiceWeb::SelectListe(const QString& sql) const {
    ojson j;
    // A number here, while Select and TempsTransmission send this key as text.
    j["Ric"] = 0;
    j["Dbr"] = drapeau(p_.NomBaseRenomme);
    j["Rq"] = u8(Encrypter(sql));
    j["Tb"] = "";
    j["Db"] = "";
    return dump(j);
}

QString TCorpsServiceWeb::Select(const QString& sql, const QString& table, bool champs) const {
    ojson j;
    j["Ric"] = drapeau(champs);
    j["Rq"] = u8(Encrypter(sql));
    // Only a single table is named. A list such as "A,B", recognised by its comma, is replaced by
    // an empty text before encryption.
    j["Tb"] = u8(Encrypter(table.contains(u',') ? QString() : table));
    j["Db"] = u8(nomBaseEncrypte_);
    j["Dbr"] = drapeau(p_.NomBaseRenomme);
    return dump(j);
}

QString TCorpsServiceWeb::Existe(const QString& nomBase) const {
    ojson j;
    // Encrypts the name received, not the cached one, so the question can be about a base other
    // than the current one.
    j["Db"] = u8(Encrypter(nomBase));
    j["Dbr"] = drapeau(p_.NomBaseRenomme);
    return dump(j);
}

QString TCorpsServiceWeb::Requete(const QString& sql) const {
    ojson j;
    j["Rq"] = u8(Encrypter(sql));
    j["Db"] = u8(nomBaseEncrypte_);
    j["Dbr"] = drapeau(p_.NomBaseRenomme);
    j["Tb"] = "";
    return dump(j);
}

QString TCorpsServiceWeb::Transaction(const QString& sql, const QString& table,
                                      const QString& champAutoInc) const {
    ojson j;
    j["Rq"] = u8(Encrypter(sql));
    j["Db"] = u8(nomBaseEncrypte_);
    j["Tb"] = u8(Encrypter(table));
    j["Dbr"] = drapeau(p_.NomBaseRenomme);
    // The key is left out altogether when there is no counter field, and the field's name goes
    // unencrypted.
    if (!champAutoInc.isEmpty())
        j["Cai"] = u8(champAutoInc);
    return dump(j);
}

// Joins bodies already built into one array, in the order of the list. Each body is JSON text
// stored as a string, so its quotes are escaped and it must be parsed a second time by the reader.
// An empty list gives "[]", and a list above NbMaxBloc raises before anything is built.
QString TCorpsServiceWeb::Bloc(const QList<QPair<QString, QString>>& requetes) {
    if (requetes.size() > NbMaxBloc)
        throw TZuvDALException(
            QStringLiteral("Bloc de %1 requêtes : %2 au plus.").arg(requetes.size()).arg(NbMaxBloc));
    ojson j = ojson::array();
    for (const auto& [action, corps] : requetes) {
        ojson e;
        e["Od"] = u8(action);
        e["Rq"] = u8(corps);
        j.push_back(std::move(e));
    }
    return dump(j);
}

QString TCorpsServiceWeb::TempsTransmission(const QString& sql) const {
    ojson j;
    j["Ric"] = "false";
    j["Rq"] = u8(Encrypter(sql));
    j["Tb"] = "";
    j["Db"] = u8(nomBaseEncrypte_);
    j["Dbr"] = drapeau(p_.NomBaseRenomme);
    return dump(j);
}

QString TCorpsServiceWeb::SynchroOuverture(const QString& dossier, const QStringList& extensions,
                                           const QStringList& listeHash,
                                           const QStringList& listeTailles) const {
    // The extensions are joined first and encrypted as one text: "pdf" and "doc" give "pdf;doc;".
    QString as;
    for (const QString& e : extensions)
        as += e + u';';
    ojson fichiers = ojson::array();
    for (const QString& ligne : listeHash) {
        const qsizetype i = ligne.indexOf(u'=');
        // A line without "=" is taken as a path whose hash is empty, so the file is still listed.
        const QString chemin = i < 0 ? ligne : ligne.left(i);
        ojson f;
        f["Nm"] = u8(Encrypter(NomFichierSansDossier(chemin)));
        f["Hs"] = u8(i < 0 ? QString() : ligne.mid(i + 1));
        // The size is looked up by the full path, the one both lists share, although only the bare
        // file name is sent. Looking it up by the bare name would miss sizes listed under a path.
        f["Tl"] = u8(valeurListe(listeTailles, chemin));
        fichiers.push_back(std::move(f));
    }
    ojson j;
    j["Db"] = u8(nomBaseEncrypte_);
    j["Ds"] = u8(Encrypter(dossier));
    j["As"] = u8(Encrypter(as));
    j["If"] = std::move(fichiers);
    return dump(j);
}

QString TCorpsServiceWeb::SynchroRecuperation(const QString& fichier) const {
    ojson j;
    j["Db"] = u8(nomBaseEncrypte_);
    j["Nm"] = u8(Encrypter(fichier));
    j["Ct"] = "";
    return dump(j);
}

QString TCorpsServiceWeb::SynchroFermeture(const QString& dossier, const QString& suppressions,
                                           const QString& fichier, const QString& contenu) const {
    ojson fs = ojson::array();
    // Empty parts are skipped, so a trailing ";" adds no nameless deletion. Each name is encrypted
    // separately.
    for (const QString& nom : suppressions.split(u';', Qt::SkipEmptyParts))
        fs.push_back(u8(Encrypter(nom)));
    ojson cf = ojson::object();
    // Without a file to send, "Cf" remains an empty object, but the key is still present.
    if (!fichier.isEmpty()) {
        cf["Db"] = u8(nomBaseEncrypte_);
        cf["Nm"] = u8(Encrypter(fichier));
        // The content is turned to UTF-8 and then Base64; unlike the file's name, it is not
        // encrypted.
        cf["Ct"] = u8(Base64Lignes(contenu.toUtf8()));
    }
    ojson j;
    j["Db"] = u8(nomBaseEncrypte_);
    j["Ds"] = u8(Encrypter(dossier));
    j["Fs"] = std::move(fs);
    j["Cf"] = std::move(cf);
    return dump(j);
}

// Keeps the last folder followed by one backslash: "C:/Docs/D12/" gives "D12\". Closing separators
// go first, otherwise the last part would be empty.
QString NomDossierSynchro(const QString& cheminDossier) {
    QString c = cheminDossier;
    c.replace(u'/', u'\\');
    while (c.endsWith(u'\\'))
        c.chop(1);
    return c.mid(c.lastIndexOf(u'\\') + 1) + u'\\';
}

QString NomFichierSansDossier(const QString& chemin) {
    const qsizetype i = std::max(chemin.lastIndexOf(u'\\'), chemin.lastIndexOf(u'/'));
    // Without a separator the index is -1, so the cut starts at 0 and the whole name is returned.
    return chemin.mid(i + 1);
}

QString Base64Lignes(const QByteArray& octets) {
    const QByteArray b = octets.toBase64();
    QString r;
    // Lines hold 76 characters, with a CR LF between them and none after the last: 60 bytes make
    // 80 characters, so one line of 76 and one of 4.
    for (qsizetype i = 0; i < b.size(); i += 76) {
        if (i > 0)
            r += QLatin1String("\r\n");
        r += QLatin1String(b.mid(i, 76));
    }
    return r;
}

// ---- Answers

TJeuResultatWS LireJeuResultat(const QString& reponse) {
    // The answer must be an object, but its three parts are optional: a missing one, or one that
    // is not an array, leaves its list empty.
    const ojson j = lireJSON(reponse);
    if (!j.is_object())
        throw TZuvDALException(remplir(TexteErreurWS::ReponseIllisible, reponse.left(200)));
    TJeuResultatWS r;
    if (auto c = j.find("C"); c != j.end() && c->is_array())
        for (const auto& v : *c)
            r.Colonnes << texteJSON(v);
    if (auto p = j.find("P"); p != j.end() && p->is_array())
        for (const auto& d : *p) {
            if (!d.is_object())
                continue;
            TDescripteurChampWS f;
            // Each key is tested before it is read, because reading a missing key of a constant
            // JSON object is undefined in this library.
            f.Nom = d.contains("Fn") ? texteJSON(d["Fn"]) : QString();
            f.Requis = d.contains("Rq") && lireBooleen(d["Rq"]);
            f.Libelle = d.contains("Dl") ? texteJSON(d["Dl"]) : QString();
            // Going through text accepts the size as a number or as a string; text that is not an
            // integer gives 0.
            f.Taille = d.contains("Sz") ? texteJSON(d["Sz"]).trimmed().toInt() : 0;
            f.Type = d.contains("Dt") ? texteJSON(d["Dt"]) : QString();
            r.Champs << f;
        }
    if (auto v = j.find("V"); v != j.end() && v->is_array())
        for (const auto& ligne : *v) {
            QStringList l;
            // A row that is not an array is kept as an empty row, so the number of rows still
            // matches the answer.
            if (ligne.is_array())
                for (const auto& e : ligne)
                    l << texteJSON(e);
            r.Lignes << l;
        }
    return r;
}

QStringList LireListeLignes(const QString& reponse) {
    QStringList r;
    // Each row becomes one line with its values joined by kSeparateurValeurs; column names are
    // dropped.
    for (const QStringList& l : LireJeuResultat(reponse).Lignes)
        r << l.join(kSeparateurValeurs);
    return r;
}

TReponseOuverture LireReponseOuverture(const QString& reponse) {
    // Tested before parsing, so that an empty answer is reported as a connection failure and not
    // as unreadable JSON.
    if (reponse.trimmed().isEmpty())
        throw TZuvDALException(QString::fromUtf16(TexteErreurWS::Connexion));
    const ojson j = lireJSON(reponse);
    TReponseOuverture r;
    if (j.is_object()) {
        if (j.contains("typeMoteurStr"))
            r.TypeMoteur = texteJSON(j["typeMoteurStr"]);
        if (j.contains("Msg"))
            r.Message = texteJSON(j["Msg"]);
    }
    // A missing or different engine type gives false, and AdapterRequeteWS then uses the Jet
    // dialect.
    r.BaseMySQL = r.TypeMoteur.compare(QStringLiteral("MYSQL"), Qt::CaseInsensitive) == 0;
    return r;
}

bool LireEntierWS(const QString& reponse, qint64& valeur) {
    bool ok = false;
    const qint64 v = reponse.trimmed().toLongLong(&ok);
    // The caller's variable is written only on success. Surrounding blanks are accepted, so " 42 "
    // gives 42.
    if (ok)
        valeur = v;
    return ok;
}

bool LireReponseExiste(const QString& reponse) {
    qint64 v = 0;
    // Any integer other than 0 means the base exists; an answer that is not an integer raises
    // instead of passing for "no".
    if (!LireEntierWS(reponse, v))
        throw TZuvDALException(remplir(TexteErreurWS::ReponseIllisible, reponse.left(200)));
    return v != 0;
}

TReponseSynchroOuverture LireReponseSynchroOuverture(const QString& reponse) {
    const ojson j = lireJSON(reponse);
    TReponseSynchroOuverture r;
    if (j.is_object()) {
        if (j.contains("Fnt"))
            r.FichiersNonTrouves = elementsPointVirgule(j["Fnt"]);
        if (j.contains("Far"))
            r.FichiersARecuperer = elementsPointVirgule(j["Far"]);
    }
    return r;
}

QString LireReponseSynchroRecuperation(const QString& reponse) {
    const ojson j = lireJSON(reponse);
    // The content is returned as received, without Base64 decoding here. An answer without it
    // gives a null string, not an error.
    return j.is_object() && j.contains("Ct") ? texteJSON(j["Ct"]) : QString();
}

bool ErreurCacheWS(const QString& reponse) {
    return reponse.contains(QLatin1String("ERREUR CACHE"), Qt::CaseInsensitive);
}

void LeverErreurExecuter(const QString& reponse) {
    // Throws in every case: the service's own text when there is one, a general message when the
    // answer is blank.
    throw TZuvDALException(reponse.trimmed().isEmpty() ? QString::fromUtf16(TexteErreurWS::EnvoiDemande)
                                                       : reponse);
}

void LeverErreurBloc(const QString& reponse) {
    throw TZuvDALException(remplir(TexteErreurWS::ErreurServeur, reponse));
}

void LeverErreurTempsTransmission(const QString& message, const QString& action) {
    // A message quoting the action is taken to mean that the timing is not available. The empty
    // action is excluded first because every text contains the empty string.
    if (!action.isEmpty() && message.contains(action))
        throw TZuvDALException(QString::fromUtf16(TexteErreurWS::TempsNonDisponible));
    throw TZuvDALException(remplir(TexteErreurWS::TempsErreur, message));
}

// ---- Statement kinds and literals

TNatureRequeteWS NatureRequeteWS(const QString& sql, const QString& nomMoteur) {
    // Classifies by the first word, in any case, after leading blanks and at most one opening
    // quote are removed from a copy; the statement itself is not altered.
    QString s = sql;
    qsizetype i = 0;
    while (i < s.size() && s.at(i).isSpace())
        ++i;
    s.remove(0, i);
    if (s.startsWith(u'"'))
        s.remove(0, 1);
    const QString mot = PremierMot(s).toUpper();
    if (mot == QLatin1String("SELECT") || mot == QLatin1String("SHOW"))
        return TNatureRequeteWS::Requete;
    if (mot == QLatin1String("INSERT"))
        return TNatureRequeteWS::Insert;
    if (mot == QLatin1String("UPDATE"))
        return TNatureRequeteWS::Update;
    if (mot == QLatin1String("DELETE"))
        return TNatureRequeteWS::Delete;
    // Structure changes are refused with their own message, ahead of the general refusal of
    // unknown words.
    if (mot == QLatin1String("CREATE") || mot == QLatin1String("ALTER") || mot == QLatin1String("DROP"))
        throw TZuvDALException(remplir(TexteErreurWS::Structure, nomMoteur));
    throw TZuvDALException(remplir(TexteErreurWS::MethodeNonGeree, PremierMot(s)));
}

QString ActionNature(TNatureRequeteWS nature) {
    switch (nature) {
    case TNatureRequeteWS::Insert:
        return QStringLiteral("Insert");
    case TNatureRequeteWS::Update:
        return QStringLiteral("Update");
    case TNatureRequeteWS::Delete:
        return QStringLiteral("Delete");
    case TNatureRequeteWS::Requete:
        break;
    }
    return QStringLiteral("Requete");
}

// Writes the literal for the dialect in use. The date comes from the three integers, all zero
// meaning a time alone, and the time comes from dh; the last Jet form takes both from dh.
QString ValeurDateHeureWS(bool baseMySQL, double dh, int annee, int mois, int jour) {
    VerifierDateAdmise(dh);
    const QDateTime t = JourEnDateHeure(dh);
    // A value that gives no valid moment counts as midnight, hence as having no time.
    const QTime h = t.isValid() ? t.time() : QTime(0, 0);
    const bool sansHeure = h.hour() == 0 && h.minute() == 0 && h.second() == 0;
    const bool sansDate = annee == 0 && mois == 0 && jour == 0;
    if (baseMySQL) {
        if (sansDate && sansHeure)
            return QStringLiteral("DATE(0-0-0)");
        if (sansDate)
            return QStringLiteral("'0-0-0 %1:%2:%3'").arg(h.hour()).arg(h.minute()).arg(h.second());
        // Numbers are not padded: 5 March 2024 at 9:07 gives TIMESTAMP('2024-3-5 9:7:0').
        return QStringLiteral("TIMESTAMP('%1-%2-%3 %4:%5:%6')")
            .arg(annee)
            .arg(mois)
            .arg(jour)
            .arg(h.hour())
            .arg(h.minute())
            .arg(h.second());
    }
    if (sansDate)
        return sansHeure
                   ? QStringLiteral("0")
                   : QStringLiteral("TIMESERIAL(%1,%2,%3)").arg(h.hour()).arg(h.minute()).arg(h.second());
    if (sansHeure)
        return QStringLiteral("DATESERIAL(%1,%2,%3)").arg(annee).arg(mois).arg(jour);
    // Here day comes first and the parts are padded: the same moment gives '05-03-2024 09:07:00'.
    return u'\'' + t.toString(QStringLiteral("dd-MM-yyyy hh:mm:ss")) + u'\'';
}

void AdapterRequeteWS(QString& requete, bool baseMySQL, bool reecrireMySQL, bool gestionEchappement) {
    // The rewriting and escaping flags matter only for MySQL; the Jet adaptation receives neither.
    if (baseMySQL)
        AdapterRequeteMySQL(requete, reecrireMySQL, gestionEchappement);
    else
        AdapterRequeteJet(requete);
}

void AdapterRequeteGenereeWS(QString& requete, bool baseMySQL, bool gestionEchappement) {
    requete = requete.trimmed();
    ::AdapterRequeteGeneree(requete);
    // The dialect comes last, applied to the already adapted text, and MySQL rewriting is always
    // requested for generated statements.
    AdapterRequeteWS(requete, baseMySQL, true, gestionEchappement);
}

// ---- Datasets

void AlimenterDataSetWS(TZuvDAL& moteur, TZuvDataBase* base, TZuvDataSet& ds, const TJeuResultatWS& jeu,
                        bool creerChamps) {
    // Fields are created only when a base is supplied, and before the dataset is opened below.
    if (creerChamps && base) {
        for (const TDescripteurChampWS& d : jeu.Champs) {
            QString nom = d.Nom.isEmpty() ? d.Libelle : d.Nom;
            bool requis = d.Requis;
            // The suffix is added to the name just tried, so three columns "Id" become "Id",
            // "Id_1" and "Id_1_2". A renamed field is never required.
            for (int n = 1; ds.FindField(nom); ++n) {
                nom = QStringLiteral("%1_%2").arg(nom).arg(n);
                requis = false;
            }
            base->CreerChamp(ds, TZuvDataBase::ObtenirTypeChamp(d.Type), d.Libelle, nom, d.Taille, true,
                             requis);
        }
    }
    if (!ds.Active())
        ds.Open();
    QStringList colonnes = jeu.Colonnes;
    // Without a column list, the field descriptions supply the names, in their order.
    if (colonnes.isEmpty())
        for (const TDescripteurChampWS& d : jeu.Champs)
            colonnes << d.Nom;
    if (colonnes.size() > kMaxColonnes)
        throw ERangeError(
            QStringLiteral("Réponse de %1 colonnes : %2 au plus.").arg(colonnes.size()).arg(kMaxColonnes));
    // A name given twice (the same column of two tables of a join) goes, the second time, to the
    // field renamed for it when the fields were created, never again to the first one.
    QList<TField*> champs;
    QStringList utilises;
    for (const QString& c : colonnes) {
        QString nom = c;
        // Must follow the same naming steps as the creation loop above, or repeated columns would
        // miss their renamed fields.
        for (int n = 1; utilises.contains(nom, Qt::CaseInsensitive); ++n)
            nom = QStringLiteral("%1_%2").arg(nom).arg(n);
        utilises << nom;
        // A column without a field stays in the list as null, which keeps values and fields at the
        // same positions; the loop below skips it.
        champs << ds.FindField(nom);
    }
    for (const QStringList& ligne : jeu.Lignes) {
        // Checked row by row, so rows posted before an oversized one stay in the dataset.
        if (ligne.size() > kMaxColonnes)
            throw ERangeError(
                QStringLiteral("Ligne de %1 valeurs : %2 au plus.").arg(ligne.size()).arg(kMaxColonnes));
        ds.Append();
        // Stops at the shorter of the two lists: surplus values are ignored, and fields without a
        // value are not assigned.
        for (qsizetype i = 0; i < ligne.size() && i < champs.size(); ++i)
            if (TField* f = champs.at(i))
                moteur.AttribuerValeurChamp(*f, ligne.at(i));
        ds.Post();
    }
}

QString ConditionChargementWS(TZuvDAL& moteur, TZuvDataSet& ds, const QString& champsIndex,
                              const QVariantList& valeurs) {
    QStringList conditions;
    const QStringList noms = champsIndex.split(u';', Qt::SkipEmptyParts);
    const TFormatSettings& fs = FormatSettings();
    for (qsizetype i = 0; i < noms.size(); ++i) {
        const QString nom = noms.at(i).trimmed();
        TField* f = ds.FieldByName(nom);
        // A key field without a matching value gets an invalid variant, which becomes an empty
        // text.
        const QVariant v = i < valeurs.size() ? valeurs.at(i) : QVariant();
        QString texte;
        if (v.typeId() == QMetaType::QDate || v.typeId() == QMetaType::QDateTime) {
            const double dh =
                v.typeId() == QMetaType::QDate ? DateEnJour(v.toDate()) : DateHeureEnJour(v.toDateTime());
            // Dates and decimals are written in the formats of FormatSettings before ValeurChamp
            // turns the text into a literal.
            texte = FormaterDateHeure(fs.ShortDateFormat + u' ' + fs.LongTimeFormat, dh);
        } else if (v.typeId() == QMetaType::Double) {
            // Fifteen significant digits hide binary rounding: 0.1 + 0.2 gives 0.3, or "0,3" where
            // the separator is a comma.
            texte = QString::number(v.toDouble(), 'g', 15).replace(u'.', fs.DecimalSeparator);
        } else if (v.typeId() == QMetaType::Bool) {
            texte = v.toBool() ? QStringLiteral("True") : QStringLiteral("False");
        } else {
            texte = v.toString();
        }
        conditions << nom + u'=' + moteur.ValeurChamp(*f, texte, true);
    }
    // All the key fields must match. An empty field list gives an empty condition.
    return conditions.join(QLatin1String(" AND "));
}

bool ChargerEnregistrementWS(TZuvDAL& moteur, TZuvDataSet& ds, const TJeuResultatWS& jeu) {
    if (jeu.Colonnes.isEmpty())
        return false;
    // Raised before the dataset is touched: a key must designate one record at most.
    if (jeu.Lignes.size() > 1)
        throw TZuvDALException(QString::fromUtf16(TexteErreurWS::PlusieursEnregistrements));
    if (jeu.Lignes.isEmpty()) // nothing found: no record was loaded
        return false;
    // With no base and no creation, the row is added to the fields the dataset already has.
    AlimenterDataSetWS(moteur, nullptr, ds, jeu, false);
    return true;
}
