/*
 * Answers as a web service that runs SQL and synchronises files, over a Jet store file or a
 * MariaDB schema. ServeurHttp calls repondre on its connection threads; the last part of the path
 * picks the action, encrypted members of the JSON body are deciphered with the key, and statements
 * run on a Base, whose two implementations give rows as text in the same shape. One mutex is held
 * while a request is worked out, so requests use the single store one at a time. The state is
 * filled before the server starts and outlives its threads.
 */
#include "tests/support/ServiceWebTest.h"

#include "foundation/texte/U_Cryptage.h"
#include "platform/DateJour.h"
#include "platform/jet/JetStore.h"
#include "tests/support/Serveur.h"

#include <QtCore/QCryptographicHash>
#include <QtCore/QDir>
#include <QtCore/QElapsedTimer>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QRegularExpression>
#include <mutex>
#include <mysql.h>
#include <nlohmann/json.hpp>

using ojson = nlohmann::ordered_json;

namespace test {

namespace {

struct ColonneSortie {
    QString nom;
    const char* type;
    int taille;
};
struct ResultatSortie {
    QList<ColonneSortie> colonnes;
    QList<QList<std::string>> lignes;
};

// Where the statements run.
class Base {
public:
    virtual ~Base() = default;
    virtual int executer(const QString& sql) = 0;
    virtual ResultatSortie requete(const QString& sql) = 0;
    virtual qint64 dernierCompteur() = 0;
    virtual bool existe(const QString& nom) = 0;
    virtual void debut() = 0;
    virtual void valider() = 0;
    virtual void annuler() = 0;
    // The tables, for the catalogue's list (empty where the base has a catalogue of its own).
    virtual QStringList tables() { return {}; }
};

const char* typeJet(TTypeJet t) {
    switch (t) {
    case TTypeJet::Texte:
        return "VARCHAR";
    case TTypeJet::Memo:
        return "MEMO";
    case TTypeJet::Octet:
    case TTypeJet::Entier:
    case TTypeJet::EntierLong:
        return "INTEGER";
    case TTypeJet::Compteur:
        return "AUTOINC";
    case TTypeJet::Monnaie:
    case TTypeJet::ReelSimple:
    case TTypeJet::Reel:
    case TTypeJet::Decimal:
        return "FLOAT";
    case TTypeJet::DateHeure:
        return "DATETIME";
    case TTypeJet::OuiNon:
        return "BOOLEAN";
    case TTypeJet::GrandEntier:
        return "BIGINT";
    default:
        return "MEMO";
    }
}

// A date comes as a QDateTime, as a QDate, or else as a day number that JourEnDateHeure converts.
QDateTime dateHeure(const QVariant& v) {
    if (v.typeId() == QMetaType::QDateTime)
        return v.toDateTime();
    if (v.typeId() == QMetaType::QDate)
        return v.toDate().startOfDay();
    return JourEnDateHeure(v.toDouble());
}

class BaseJet : public Base {
public:
    explicit BaseJet(const QString& chemin) : chemin_(chemin) {}
    int executer(const QString& sql) override { return store().executer(sql); }
    ResultatSortie requete(const QString& sql) override {
        const TJetResultat r = store().requete(sql);
        ResultatSortie s;
        for (const TColonneResultat& c : r.colonnes)
            s.colonnes.append({c.nom, typeJet(c.type), c.type == TTypeJet::Texte ? 255 : 0});
        for (const QVariantList& ligne : r.lignes) {
            QList<std::string> l;
            // The date test comes before the one for doubles, since a date may itself be held as a
            // double. Doubles keep 15 significant digits, so 0.1 + 0.2 is sent as 0.3. A null
            // travels as the word NULL, as in BaseMariaDB::requete.
            for (qsizetype i = 0; i < ligne.size(); ++i) {
                const QVariant& v = ligne.at(i);
                if (v.isNull() || !v.isValid())
                    l << "NULL";
                else if (i < r.colonnes.size() && r.colonnes.at(i).type == TTypeJet::DateHeure)
                    // Dates travel as the client reads them, not as day numbers.
                    l << dateHeure(v).toString(QStringLiteral("dd/MM/yyyy HH:mm:ss")).toStdString();
                else if (v.typeId() == QMetaType::Double)
                    l << QString::number(v.toDouble(), 'g', 15).toStdString();
                else
                    l << v.toString().toStdString();
            }
            s.lignes << l;
        }
        return s;
    }
    qint64 dernierCompteur() override { return store().dernierCompteur(); }
    // A base of the same folder, named with or without its extension.
    bool existe(const QString& nom) override {
        // An empty name is refused because filePath would give the folder itself, which exists;
        // separators are refused to stay in that folder. CLIENTS finds CLIENTS or CLIENTS.MDB.
        const QDir dossier = QFileInfo(chemin_).dir();
        return !nom.isEmpty() && !nom.contains(u'/') && !nom.contains(u'\\') &&
               (QFileInfo::exists(dossier.filePath(nom)) ||
                QFileInfo::exists(dossier.filePath(nom + u".MDB")));
    }
    void debut() override { store().debutTransaction(); }
    void valider() override { store().validerTransaction(); }
    void annuler() override { store().annulerTransaction(); }
    QStringList tables() override { return store().tables(); }

private:
    // Makes the store at the first use, not in the constructor, so if TJetStore throws, the error
    // becomes the answer to a request; store_ stays empty then and the next request tries again.
    TJetStore& store() {
        if (!store_)
            store_ = std::make_unique<TJetStore>(chemin_);
        return *store_;
    }
    QString chemin_;
    std::unique_ptr<TJetStore> store_;
};

class BaseMariaDB : public Base {
public:
    // Connects by the socket when one is named, else by host and port, and creates the schema when
    // it is missing. The encoded settings are kept in named variables because their constData
    // pointers must live through the connection call.
    explicit BaseMariaDB(const QString& schema) {
        const ServeurMariaDB s = serveurMariaDB();
        if (!s.disponible())
            throw std::runtime_error("pas de serveur MariaDB");
        c_ = mysql_init(nullptr);
        const QByteArray hote = s.hote.toUtf8(), util = s.utilisateur.toUtf8(), mdp = s.motDePasse.toUtf8(),
                         sock = s.socket.toUtf8();
        if (!mysql_real_connect(c_, s.socket.isEmpty() ? hote.constData() : nullptr, util.constData(),
                                mdp.constData(), nullptr, static_cast<unsigned>(s.port),
                                s.socket.isEmpty() ? nullptr : sock.constData(), 0))
            echec();
        // Comes before the first statement, so that names and texts travel as UTF-8; it also fixes
        // the four bytes per character that requete divides by.
        mysql_set_character_set(c_, "utf8mb4");
        const QByteArray nom = schema.toUtf8();
        // A backquote is doubled to stay inside the quoted name: a`b becomes `a``b`.
        // mysql_select_db below takes the raw name, as it is not SQL.
        executer(QStringLiteral("CREATE DATABASE IF NOT EXISTS `%1`")
                     .arg(QString(schema).replace(u'`', QLatin1String("``"))));
        if (mysql_select_db(c_, nom.constData()) != 0)
            echec();
    }
    ~BaseMariaDB() override { mysql_close(c_); }
    // A statement that returns rows gives 0, another one its affected rows. The result has to be
    // fetched and freed even when unused, or the next statement on the connection would fail as
    // out of sync.
    int executer(const QString& sql) override {
        lancer(sql);
        if (MYSQL_RES* r = mysql_store_result(c_)) {
            mysql_free_result(r);
            return 0;
        }
        return static_cast<int>(mysql_affected_rows(c_));
    }
    ResultatSortie requete(const QString& sql) override {
        lancer(sql);
        MYSQL_RES* r = mysql_store_result(c_);
        ResultatSortie s;
        if (!r)
            return s;
        const unsigned n = mysql_num_fields(r);
        const MYSQL_FIELD* champs = mysql_fetch_fields(r);
        // The length is in bytes, four per character in utf8mb4: a VARCHAR(50) announces 200 and
        // gives 50.
        for (unsigned i = 0; i < n; ++i)
            s.colonnes.append(
                {QString::fromUtf8(champs[i].name), type(champs[i]), static_cast<int>(champs[i].length / 4)});
        while (MYSQL_ROW ligne = mysql_fetch_row(r)) {
            QList<std::string> l;
            for (unsigned i = 0; i < n; ++i)
                l << (ligne[i] ? std::string(ligne[i]) : std::string("NULL"));
            s.lignes << l;
        }
        mysql_free_result(r);
        return s;
    }
    // mysql_insert_id speaks of the connection's last statement, so it is to be read before
    // another one runs.
    qint64 dernierCompteur() override { return static_cast<qint64>(mysql_insert_id(c_)); }
    bool existe(const QString& nom) override {
        // Backslashes first: done second, that step would double the one just added before a
        // quote. O'B becomes O\'B.
        QString echappe = nom;
        echappe.replace(u'\\', QLatin1String("\\\\")).replace(u'\'', QLatin1String("\\'"));
        return !requete(QStringLiteral("SELECT 1 FROM information_schema.SCHEMATA WHERE SCHEMA_NAME = '%1'")
                            .arg(echappe))
                    .lignes.isEmpty();
    }
    void debut() override { executer(QStringLiteral("START TRANSACTION")); }
    void valider() override { executer(QStringLiteral("COMMIT")); }
    void annuler() override { executer(QStringLiteral("ROLLBACK")); }

private:
    static const char* type(const MYSQL_FIELD& f) {
        // Tested first, because a counter's own type is an ordinary integer and would be named
        // INTEGER or BIGINT below.
        if (f.flags & AUTO_INCREMENT_FLAG)
            return "AUTOINC";
        switch (f.type) {
        case MYSQL_TYPE_TINY:
        case MYSQL_TYPE_SHORT:
        case MYSQL_TYPE_LONG:
        case MYSQL_TYPE_INT24:
            return "INTEGER";
        case MYSQL_TYPE_LONGLONG:
            return "BIGINT";
        case MYSQL_TYPE_FLOAT:
        case MYSQL_TYPE_DOUBLE:
        case MYSQL_TYPE_DECIMAL:
        case MYSQL_TYPE_NEWDECIMAL:
            return "FLOAT";
        case MYSQL_TYPE_DATE:
        case MYSQL_TYPE_DATETIME:
        case MYSQL_TYPE_TIMESTAMP:
            return "DATETIME";
        case MYSQL_TYPE_VAR_STRING:
        case MYSQL_TYPE_STRING:
            return "VARCHAR";
        default:
            return "MEMO";
        }
    }
    void lancer(const QString& sql) {
        const QByteArray t = sql.toUtf8();
        if (mysql_real_query(c_, t.constData(), static_cast<unsigned long>(t.size())) != 0)
            echec();
    }
    [[noreturn]] void echec() { throw std::runtime_error(mysql_error(c_)); }
    MYSQL* c_ = nullptr;
};

} // namespace

struct ServiceWebTest::Etat {
    QString cle;
    QString nomMoteur;
    bool https = false;
    // Guards the members below and the use of store; cle, nomMoteur and https are set before the
    // server starts and then only read, so they need no lock.
    std::mutex verrou;
    std::unique_ptr<Base> store;
    PannesServiceWeb pannes;
    QString dossierServeur;
    QString dossierCourant; // folder of the last "SynchroOuvertureDossier"
    bool catalogue = false;
    QList<RequeteServiceWeb> requetes;

    // Deciphers one member. An absent one gives an empty text, tested first because operator[] on
    // a const object requires the key; one that is not a string throws, and the request fails.
    QString dec(const ojson& j, const char* membre) const {
        if (!j.contains(membre))
            return QString();
        return CryptageAES::Decrypter(cle, QString::fromStdString(j[membre].get<std::string>()));
    }
    static QString texte(const ojson& j, const char* membre) {
        return j.contains(membre) && j[membre].is_string()
                   ? QString::fromStdString(j[membre].get<std::string>())
                   : QString();
    }
    // Called before the statement runs, so the base is left untouched; requeteEnErreur may match
    // any part of the SQL, with regard to case.
    void verifierPanne(const QString& sql) const {
        if (!pannes.requeteEnErreur.isEmpty() && sql.contains(pannes.requeteEnErreur))
            throw std::runtime_error("Erreur de la requête : " + sql.toStdString());
    }
    Base& base() { return *store; }

    // The catalogue's table list, when answered here for a Jet store file.
    bool listeDesTables(const QString& sql, ResultatSortie& r) {
        // Only the opening of the statement is matched; a WHERE or ORDER BY after it is ignored
        // and the whole list is given.
        static const QRegularExpression motif(
            QStringLiteral("^\\s*SELECT\\s+TABLE_NAME\\s+FROM\\s+INFORMATION_SCHEMA\\.TABLES\\b"),
            QRegularExpression::CaseInsensitiveOption);
        if (!catalogue || !motif.match(sql).hasMatch())
            return false;
        r.colonnes = {{QStringLiteral("TABLE_NAME"), "VARCHAR", 64}};
        for (const QString& t : base().tables())
            r.lignes << QList<std::string>{t.toStdString()};
        return true;
    }

    // Answers an object with "C", the column names, "V", the rows as arrays of texts, and, when
    // "Ric" is the text "true", "P", the column descriptions. ordered_json keeps the members in
    // the order they are added here. A value that is not valid UTF-8 makes dump throw.
    QByteArray select(const ojson& j) {
        const QString sql = dec(j, "Rq");
        verifierPanne(sql);
        const bool champs = j["Ric"].is_string() && j["Ric"] == "true";
        ResultatSortie r;
        if (!listeDesTables(sql, r))
            r = base().requete(sql);
        ojson reponse;
        reponse["C"] = ojson::array();
        for (const ColonneSortie& c : r.colonnes)
            reponse["C"].push_back(c.nom.toStdString());
        if (champs) {
            reponse["P"] = ojson::array();
            for (const ColonneSortie& c : r.colonnes) {
                ojson p;
                p["Fn"] = c.nom.toStdString();
                p["Rq"] = false;
                p["Dl"] = c.nom.toStdString();
                p["Sz"] = std::to_string(c.taille);
                p["Dt"] = c.type;
                reponse["P"].push_back(std::move(p));
            }
        }
        reponse["V"] = ojson::array();
        for (const QList<std::string>& ligne : r.lignes) {
            ojson l = ojson::array();
            for (const std::string& v : ligne)
                l.push_back(v);
            reponse["V"].push_back(std::move(l));
        }
        return QByteArray::fromStdString(reponse.dump());
    }

    // One statement of the queue; the new counter value when "Cai" is given on an insert.
    QByteArray transaction(const QString& action, const ojson& j) {
        const QString sql = dec(j, "Rq");
        verifierPanne(sql);
        base().executer(sql);
        if (action == QLatin1String("Insert") && j.contains("Cai")) {
            // The row is already inserted here: only the answer is spoilt.
            if (pannes.insertNonEntier)
                return "pas un entier";
            return QByteArray::number(base().dernierCompteur());
        }
        return QByteArray();
    }

    // Runs the queue in one transaction: when the second of three statements fails, the first is
    // undone and the third is not run. The error text is then the body of an answer with status
    // 200, and an empty body means success; a failure of debut or valider, outside the try,
    // becomes a 500.
    QByteArray bloc(const ojson& j) {
        base().debut();
        try {
            for (const auto& e : j) {
                // "Rq" holds a JSON document as text, whose own "Rq" is the encrypted statement;
                // the counter that transaction may return is dropped.
                const ojson corps = ojson::parse(e["Rq"].get<std::string>());
                transaction(QString::fromStdString(e["Od"].get<std::string>()), corps);
            }
        } catch (const Exception& ex) {
            base().annuler();
            return ex.Message().toUtf8();
        } catch (const std::exception& ex) {
            base().annuler();
            return QByteArray(ex.what());
        }
        base().valider();
        return QByteArray();
    }

    QString dossier(const ojson& j) {
        QString d = dec(j, "Ds");
        while (d.endsWith(u'\\'))
            d.chop(1);
        dossierCourant = d;
        return dossierServeur + u'/' + d;
    }

    // An unreadable file gives an empty text, which differs from a real hash, so synchroOuverture
    // counts the file as changed.
    static QString md5(const QString& fichier) {
        QFile f(fichier);
        if (!f.open(QIODevice::ReadOnly))
            return QString();
        return QString::fromLatin1(QCryptographicHash::hash(f.readAll(), QCryptographicHash::Md5).toHex());
    }

    // Compares the client's list "If" with the server's folder. "Fnt" gets the client's files that
    // the server lacks, "Far" those whose hash differs and those the client lacks. With A
    // unchanged, B changed and C on the client, and A, B and D on the server, "Fnt" is C and "Far"
    // is B, D.
    QByteArray synchroOuverture(const ojson& j) {
        const QString dos = dossier(j);
        const QStringList extensions = dec(j, "As").split(u';', Qt::SkipEmptyParts);
        QStringList serveur;
        for (const QFileInfo& fi : QDir(dos).entryInfoList(QDir::Files))
            if (extensions.isEmpty() || extensions.contains(fi.suffix(), Qt::CaseInsensitive))
                serveur << fi.fileName();
        ojson fnt = ojson::array(), far = ojson::array();
        QStringList vus;
        for (const auto& f : j["If"]) {
            const QString nom = dec(f, "Nm");
            // Upper case on both sides, so that a file whose name differs only in case is not also
            // listed as unknown to the client.
            vus << nom.toUpper();
            if (!QFileInfo::exists(dos + u'/' + nom))
                fnt.push_back(nom.toStdString());
            else if (md5(dos + u'/' + nom).compare(texte(f, "Hs"), Qt::CaseInsensitive) != 0)
                far.push_back(nom.toStdString());
        }
        for (const QString& nom : serveur)
            if (!vus.contains(nom.toUpper()))
                far.push_back(nom.toStdString());
        ojson r;
        r["Fnt"] = std::move(fnt);
        r["Far"] = std::move(far);
        return QByteArray::fromStdString(r.dump());
    }

    // The request names the file alone, so a folder request must have come before: the folder is
    // read from dossierCourant. The content goes back as text, in clear.
    QByteArray synchroRecuperation(const ojson& j) {
        QFile f(dossierServeur + u'/' + dossierCourant + u'/' + dec(j, "Nm"));
        if (!f.open(QIODevice::ReadOnly))
            throw std::runtime_error("Fichier introuvable");
        ojson r;
        r["Ct"] = QString::fromUtf8(f.readAll()).toStdString();
        return QByteArray::fromStdString(r.dump());
    }

    // Deletes first and writes after, so a file named in both "Fs" and "Cf" ends up present. A
    // file that cannot be deleted is passed over; one that cannot be opened for writing fails the
    // request.
    QByteArray synchroFermeture(const ojson& j) {
        const QString dos = dossier(j);
        for (const auto& nom : j["Fs"])
            QFile::remove(dos + u'/' +
                          CryptageAES::Decrypter(cle, QString::fromStdString(nom.get<std::string>())));
        const ojson& cf = j["Cf"];
        if (cf.contains("Nm")) {
            QDir().mkpath(dos);
            QFile f(dos + u'/' + dec(cf, "Nm"));
            if (!f.open(QIODevice::WriteOnly))
                throw std::runtime_error("Écriture impossible");
            f.write(QByteArray::fromBase64(QByteArray::fromStdString(cf["Ct"].get<std::string>())));
        }
        return QByteArray();
    }

    // The request is recorded first, so a test also sees those that a fault then refuses; the
    // one-time fault goes before the lasting one, and both before the body is parsed. An exception
    // becomes a 500 with its message as body.
    ReponseHttp repondre(const RequeteHttp& r) {
        std::lock_guard garde(verrou);
        QByteArray chemin = r.cible;
        // Cut before looking for the last slash, which the query could also hold:
        // /zuv/Select?a=b/c gives Select.
        if (const qsizetype q = chemin.indexOf('?'); q >= 0)
            chemin.truncate(q);
        const QString action = QString::fromUtf8(chemin.mid(chemin.lastIndexOf('/') + 1));
        requetes.append(RequeteServiceWeb{action, r.corps, r.cible});
        ReponseHttp rep;
        // Only noted here: ServeurHttp waits after this method has returned and released verrou,
        // so a slow answer does not hold up other requests.
        rep.delaiMs = pannes.delaiMs;
        rep.entetes.append(
            qMakePair(QByteArray("Content-Type"), QByteArray("application/json; charset=utf-8")));
        if (pannes.erreurCacheUneFois) {
            pannes.erreurCacheUneFois = false;
            rep.statut = 500;
            rep.texteStatut = "Internal Server Error";
            rep.corps = "ERREUR CACHE : connexion inconnue";
            return rep;
        }
        // A statut of 0 means no fault; an empty actionEnPanne makes it hold for every action.
        if (pannes.statut != 0 && (pannes.actionEnPanne.isEmpty() || pannes.actionEnPanne == action)) {
            rep.statut = pannes.statut;
            rep.texteStatut = pannes.statut == 400 ? "Bad Request" : "Internal Server Error";
            rep.corps = pannes.texteStatut;
            return rep;
        }
        try {
            const ojson j = r.corps.isEmpty() ? ojson::object() : ojson::parse(r.corps.toStdString());
            // With requeteLente set, only a request whose "Rq" holds it keeps the delay; a block
            // is an array, not an object, and so loses it.
            if (!pannes.requeteLente.isEmpty() &&
                !(j.is_object() && dec(j, "Rq").contains(pannes.requeteLente)))
                rep.delaiMs = 0;
            if (action == QLatin1String("OuvrirConnexion")) {
                if (!pannes.ouvertureVide) {
                    ojson o;
                    o["typeMoteurStr"] = nomMoteur.toStdString();
                    o["Msg"] = pannes.messageOuverture.toStdString();
                    rep.corps = QByteArray::fromStdString(o.dump());
                }
            } else if (action == QLatin1String("FermerConnexion")) {
            } else if (action == QLatin1String("Executer")) {
                const QString sql = dec(j, "Rq");
                verifierPanne(sql);
                ResultatSortie tables;
                // The catalogue query answers its number of rows, another statement the count from
                // executer.
                rep.corps = QByteArray::number(listeDesTables(sql, tables) ? tables.lignes.size()
                                                                           : base().executer(sql));
            } else if (action == QLatin1String("Select")) {
                rep.corps = select(j);
            } else if (action == QLatin1String("Existe")) {
                rep.corps = base().existe(dec(j, "Db")) ? "1" : "0";
            } else if (action == QLatin1String("Requete")) {
                const QString sql = dec(j, "Rq");
                verifierPanne(sql);
                base().executer(sql);
            } else if (action == QLatin1String("Insert") || action == QLatin1String("Update") ||
                       action == QLatin1String("Delete")) {
                rep.corps = transaction(action, j);
            } else if (action == QLatin1String("BlocTransactionnel")) {
                rep.corps = bloc(j);
            } else if (action == QLatin1String("RecupererTempsTransmission")) {
                QElapsedTimer t;
                t.start();
                base().requete(dec(j, "Rq"));
                rep.corps = QByteArray::number(t.elapsed());
            } else if (action == QLatin1String("SynchroOuvertureDossier")) {
                rep.corps = synchroOuverture(j);
            } else if (action == QLatin1String("SynchroRecuperationFichier")) {
                rep.corps = synchroRecuperation(j);
            } else if (action == QLatin1String("SynchroFermetureDossier")) {
                rep.corps = synchroFermeture(j);
            } else {
                rep.statut = 404;
                rep.texteStatut = "Not Found";
                rep.corps = "Action inconnue : " + action.toUtf8();
            }
        } catch (const Exception& e) {
            rep.statut = 500;
            rep.texteStatut = "Internal Server Error";
            rep.corps = e.Message().toUtf8();
        } catch (const std::exception& e) {
            rep.statut = 500;
            rep.texteStatut = "Internal Server Error";
            rep.corps = e.what();
        }
        return rep;
    }
};

ServiceWebTest::ServiceWebTest(const QString& cheminBase, const QString& cle, const QString& nomMoteur,
                               const CertificatServeur* certificat)
    : etat_(std::make_unique<Etat>()) {
    etat_->store = std::make_unique<BaseJet>(cheminBase);
    etat_->cle = cle;
    etat_->nomMoteur = nomMoteur;
    etat_->https = certificat != nullptr;
    // The server comes last, as its threads may call repondre as soon as it exists. The handler
    // keeps a plain pointer to the Etat, which stays valid because the destructor stops the server
    // before etat_ goes.
    Etat* e = etat_.get();
    serveur_ =
        std::make_unique<ServeurHttp>([e](const RequeteHttp& r) { return e->repondre(r); }, certificat);
}

std::unique_ptr<ServiceWebTest> ServiceWebTest::surMariaDB(const QString& schema, const QString& cle) {
    std::unique_ptr<ServiceWebTest> s(new ServiceWebTest);
    s->etat_ = std::make_unique<Etat>();
    s->etat_->cle = cle;
    s->etat_->nomMoteur = QStringLiteral("MYSQL");
    // Throws when the connection fails, before a server is started.
    s->etat_->store = std::make_unique<BaseMariaDB>(schema);
    Etat* e = s->etat_.get();
    s->serveur_ = std::make_unique<ServeurHttp>([e](const RequeteHttp& r) { return e->repondre(r); });
    return s;
}

ServiceWebTest::~ServiceWebTest() {
    serveur_.reset(); // stops the threads before the state goes
}

int ServiceWebTest::port() const {
    return serveur_->port();
}

// repondre reads only the last part of the path, so /zuv is a prefix without effect on it.
QString ServiceWebTest::url() const {
    return (etat_->https ? QStringLiteral("https://127.0.0.1:") : QStringLiteral("http://127.0.0.1:")) +
           QString::number(port()) + QStringLiteral("/zuv");
}

void ServiceWebTest::definirDossierServeur(const QString& chemin) {
    std::lock_guard garde(etat_->verrou);
    etat_->dossierServeur = chemin;
}

void ServiceWebTest::repondreCatalogue(bool oui) {
    std::lock_guard garde(etat_->verrou);
    etat_->catalogue = oui;
}

// Replaces the whole set instead of adding to it, and waits for the request being worked out,
// which keeps the faults it began with.
void ServiceWebTest::definirPannes(const PannesServiceWeb& pannes) {
    std::lock_guard garde(etat_->verrou);
    etat_->pannes = pannes;
}

QList<RequeteServiceWeb> ServiceWebTest::requetes() const {
    std::lock_guard garde(etat_->verrou);
    return etat_->requetes;
}

// Needs no lock, as cle does not change once the server runs.
QString ServiceWebTest::dechiffrer(const QString& valeur) const {
    return CryptageAES::Decrypter(etat_->cle, valeur);
}

} // namespace test
