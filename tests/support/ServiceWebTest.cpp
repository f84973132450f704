#include "tests/support/ServiceWebTest.h"

#include "foundation/U_Cryptage.h"
#include "platform/jet/JetStore.h"

#include <QtCore/QCryptographicHash>
#include <QtCore/QDir>
#include <QtCore/QElapsedTimer>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <mutex>
#include <nlohmann/json.hpp>

using ojson = nlohmann::ordered_json;

namespace test {

struct ServiceWebTest::Etat {
    QString cheminBase;
    QString cle;
    QString nomMoteur;
    bool https = false;
    std::mutex verrou;
    std::unique_ptr<TJetStore> store;
    PannesServiceWeb pannes;
    QString dossierServeur;
    QString dossierCourant; // folder of the last "SynchroOuvertureDossier"
    QList<RequeteServiceWeb> requetes;

    QString dec(const ojson& j, const char* membre) const {
        if (!j.contains(membre))
            return QString();
        return CryptageAES::Decrypter(cle, QString::fromStdString(j[membre].get<std::string>()));
    }
    static QString texte(const ojson& j, const char* membre) {
        return j.contains(membre) && j[membre].is_string() ? QString::fromStdString(j[membre].get<std::string>())
                                                           : QString();
    }
    void verifierPanne(const QString& sql) const {
        if (!pannes.requeteEnErreur.isEmpty() && sql.contains(pannes.requeteEnErreur))
            throw std::runtime_error("Erreur de la requête : " + sql.toStdString());
    }
    TJetStore& base() {
        if (!store)
            store = std::make_unique<TJetStore>(cheminBase);
        return *store;
    }

    static std::string valeur(const QVariant& v) {
        if (v.isNull() || !v.isValid())
            return "NULL";
        if (v.typeId() == QMetaType::Double)
            return QString::number(v.toDouble(), 'g', 15).toStdString();
        return v.toString().toStdString();
    }

    QByteArray select(const ojson& j) {
        const QString sql = dec(j, "Rq");
        verifierPanne(sql);
        const bool champs = j["Ric"].is_string() && j["Ric"] == "true";
        const TJetResultat r = base().requete(sql);
        ojson reponse;
        reponse["C"] = ojson::array();
        for (const TColonneResultat& c : r.colonnes)
            reponse["C"].push_back(c.nom.toStdString());
        if (champs) {
            reponse["P"] = ojson::array();
            for (const TColonneResultat& c : r.colonnes) {
                ojson p;
                p["Fn"] = c.nom.toStdString();
                p["Rq"] = false;
                p["Dl"] = c.nom.toStdString();
                const bool texteCourt = c.type == TTypeJet::Texte;
                p["Sz"] = texteCourt ? "255" : "0";
                p["Dt"] = typeChamp(c.type);
                reponse["P"].push_back(std::move(p));
            }
        }
        reponse["V"] = ojson::array();
        for (const QVariantList& ligne : r.lignes) {
            ojson l = ojson::array();
            for (const QVariant& v : ligne)
                l.push_back(valeur(v));
            reponse["V"].push_back(std::move(l));
        }
        return QByteArray::fromStdString(reponse.dump());
    }

    static const char* typeChamp(TTypeJet t) {
        switch (t) {
        case TTypeJet::Texte: return "VARCHAR";
        case TTypeJet::Memo: return "MEMO";
        case TTypeJet::Octet:
        case TTypeJet::Entier:
        case TTypeJet::EntierLong: return "INTEGER";
        case TTypeJet::Compteur: return "AUTOINC";
        case TTypeJet::Monnaie:
        case TTypeJet::ReelSimple:
        case TTypeJet::Reel:
        case TTypeJet::Decimal: return "FLOAT";
        case TTypeJet::DateHeure: return "DATETIME";
        case TTypeJet::OuiNon: return "BOOLEAN";
        case TTypeJet::GrandEntier: return "LARGEINT";
        default: return "MEMO";
        }
    }

    // One statement of the queue; the new counter value when "Cai" is given on an insert.
    QByteArray transaction(const QString& action, const ojson& j) {
        const QString sql = dec(j, "Rq");
        verifierPanne(sql);
        base().executer(sql);
        if (action == QLatin1String("Insert") && j.contains("Cai")) {
            if (pannes.insertNonEntier)
                return "pas un entier";
            return QByteArray::number(base().dernierCompteur());
        }
        return QByteArray();
    }

    QByteArray bloc(const ojson& j) {
        TJetStore& b = base();
        TJetTransaction t(b);
        try {
            for (const auto& e : j) {
                const ojson corps = ojson::parse(e["Rq"].get<std::string>());
                transaction(QString::fromStdString(e["Od"].get<std::string>()), corps);
            }
        } catch (const Exception& ex) {
            return ex.Message().toUtf8();
        } catch (const std::exception& ex) {
            return QByteArray(ex.what());
        }
        t.valider();
        return QByteArray();
    }

    QString dossier(const ojson& j) {
        QString d = dec(j, "Ds");
        while (d.endsWith(u'\\'))
            d.chop(1);
        dossierCourant = d;
        return dossierServeur + u'/' + d;
    }

    static QString md5(const QString& fichier) {
        QFile f(fichier);
        if (!f.open(QIODevice::ReadOnly))
            return QString();
        return QString::fromLatin1(QCryptographicHash::hash(f.readAll(), QCryptographicHash::Md5).toHex());
    }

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

    QByteArray synchroRecuperation(const ojson& j) {
        QFile f(dossierServeur + u'/' + dossierCourant + u'/' + dec(j, "Nm"));
        if (!f.open(QIODevice::ReadOnly))
            throw std::runtime_error("Fichier introuvable");
        ojson r;
        r["Ct"] = QString::fromUtf8(f.readAll()).toStdString();
        return QByteArray::fromStdString(r.dump());
    }

    QByteArray synchroFermeture(const ojson& j) {
        const QString dos = dossier(j);
        for (const auto& nom : j["Fs"])
            QFile::remove(dos + u'/' + CryptageAES::Decrypter(cle, QString::fromStdString(nom.get<std::string>())));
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

    ReponseHttp repondre(const RequeteHttp& r) {
        std::lock_guard garde(verrou);
        QByteArray chemin = r.cible;
        if (const qsizetype q = chemin.indexOf('?'); q >= 0)
            chemin.truncate(q);
        const QString action = QString::fromUtf8(chemin.mid(chemin.lastIndexOf('/') + 1));
        requetes.append(RequeteServiceWeb{action, r.corps, r.cible});
        ReponseHttp rep;
        rep.delaiMs = pannes.delaiMs;
        rep.entetes.append(qMakePair(QByteArray("Content-Type"), QByteArray("application/json; charset=utf-8")));
        if (pannes.erreurCacheUneFois) {
            pannes.erreurCacheUneFois = false;
            rep.statut = 500;
            rep.texteStatut = "Internal Server Error";
            rep.corps = "ERREUR CACHE : connexion inconnue";
            return rep;
        }
        if (pannes.statut != 0 && (pannes.actionEnPanne.isEmpty() || pannes.actionEnPanne == action)) {
            rep.statut = pannes.statut;
            rep.texteStatut = pannes.statut == 400 ? "Bad Request" : "Internal Server Error";
            rep.corps = pannes.texteStatut;
            return rep;
        }
        try {
            const ojson j = r.corps.isEmpty() ? ojson::object() : ojson::parse(r.corps.toStdString());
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
                rep.corps = QByteArray::number(base().executer(sql));
            } else if (action == QLatin1String("Select")) {
                rep.corps = select(j);
            } else if (action == QLatin1String("Existe")) {
                const QString nom = dec(j, "Db");
                const QDir dossierBase = QFileInfo(cheminBase).dir();
                const bool existe = !nom.isEmpty() && (QFileInfo::exists(dossierBase.filePath(nom)) ||
                                                       QFileInfo::exists(dossierBase.filePath(nom + u".MDB")));
                rep.corps = existe ? "1" : "0";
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
    etat_->cheminBase = cheminBase;
    etat_->cle = cle;
    etat_->nomMoteur = nomMoteur;
    etat_->https = certificat != nullptr;
    Etat* e = etat_.get();
    serveur_ = std::make_unique<ServeurHttp>([e](const RequeteHttp& r) { return e->repondre(r); }, certificat);
}

ServiceWebTest::~ServiceWebTest() {
    serveur_.reset(); // stops the threads before the state goes
}

int ServiceWebTest::port() const { return serveur_->port(); }

QString ServiceWebTest::url() const {
    return (etat_->https ? QStringLiteral("https://127.0.0.1:") : QStringLiteral("http://127.0.0.1:")) +
           QString::number(port()) + QStringLiteral("/zuv");
}

void ServiceWebTest::definirDossierServeur(const QString& chemin) {
    std::lock_guard garde(etat_->verrou);
    etat_->dossierServeur = chemin;
}

void ServiceWebTest::definirPannes(const PannesServiceWeb& pannes) {
    std::lock_guard garde(etat_->verrou);
    etat_->pannes = pannes;
}

QList<RequeteServiceWeb> ServiceWebTest::requetes() const {
    std::lock_guard garde(etat_->verrou);
    return etat_->requetes;
}

QString ServiceWebTest::dechiffrer(const QString& valeur) const { return CryptageAES::Decrypter(etat_->cle, valeur); }

} // namespace test
