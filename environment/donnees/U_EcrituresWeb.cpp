#include "environment/donnees/U_EcrituresWeb.h"

#include "data/U_AccesMoteur.h"
#include "data/U_BlocImmediat.h"
#include "data/U_LitteralMySQL.h"
#include "data/U_UtilsDiversRequetes.h"
#include "data/U_ZuvDataBase.h"
#include "data/U_ZuvTable.h"
#include "data/mysql/U_ConnexionMySQL.h"
#include "environment/donnees/D_BDDCompta.h"
#include "environment/donnees/U_TachesMiroir.h"
#include "environment/gestion/U_ContexteGestion.h"
#include "environment/gestion/U_TypesGestion.h"
#include "foundation/U_JournalErreurs.h"
#include "foundation/U_Test.h"
#include "platform/DateJour.h"
#include "platform/Exception.h"

#include <exception>
#include <mutex>
#include <optional>
#include <utility>

bool RepliquerSurBaseWeb(bool Forcer) {
    TDataModuleBDDCompta& m = DataModuleBDDCompta();
    if (!m.MySQLDataBaseDB_D_COMPTA.Connected())
        return false;
    if (Forcer)
        return true;
    return m.TablePARAMETRE()->FieldByName(QStringLiteral("PAR_MODE_PUBLICATION_TESSALD"))->AsInteger() == 0;
}

TZuvDataBase* BaseWebDossier() {
    TZuvDataBase& b = DataModuleBDDCompta().MySQLDataBaseDB_D_COMPTA;
    return b.Connected() ? &b : nullptr;
}

TZuvDataBase& BaseWebDossierConnectee() {
    TZuvDataBase* b = BaseWebDossier();
    if (!b)
        throw EGestion(QStringLiteral("Base web du dossier non disponible !"));
    return *b;
}

QString MessageEchecBaseWeb() {
    return QStringLiteral("Erreur lors de la mise à jour de la base web du dossier !");
}

QString TexteWeb(const QString& Texte) {
    return u'"' + LitteralTexteMySQL(Texte) + u'"';
}

QString DateWeb(double Jour) {
    return Jour == 0 ? QStringLiteral("'0000-00-00'") : FormaterDateMySQL(JourEnDate(Jour));
}

TEcrituresWeb::TEcrituresWeb(QString Operation, QString MessageEchec)
    : operation_(std::move(Operation)), messageEchec_(std::move(MessageEchec)) {}

TEcrituresWeb::~TEcrituresWeb() = default;

void TEcrituresWeb::Ajouter(const QString& SQL) {
    if (!SQL.isEmpty())
        requetes_ << SQL;
}

void TEcrituresWeb::Ajouter(const QStringList& SQL) {
    for (const QString& s : SQL)
        Ajouter(s);
}

bool TEcrituresWeb::Envoyer() {
    const QStringList requetes = std::exchange(requetes_, QStringList());
    TZuvDataBase* web = BaseWebDossier();
    if (requetes.isEmpty() || !web)
        return true;
    // The background tasks of the entry save share the connection: none may slip a statement into
    // this transaction.
    AttendreTachesMiroir();
    QString enCours;
    std::exception_ptr echec;
    {
        std::optional<std::lock_guard<std::recursive_mutex>> verrou;
        if (TConnexionMySQL* cx = AccesMoteur::ConnexionMySQL(web->Moteur()))
            verrou.emplace(VerrouConnexionMySQL(cx));
        try {
            TBlocTransactionnelImmediat bloc(*web);
            for (const QString& sql : requetes) {
                enCours = sql;
                ExecuterSQLDAL(*web, sql);
            }
            enCours.clear();
            bloc.Valider();
            return true;
        } catch (...) {
            echec = std::current_exception();
        }
    }
    // Shown once the connection is free again.
    try {
        std::rethrow_exception(echec);
    } catch (const std::exception& e) {
        SignalerEchecBaseWeb(operation_, e, enCours, messageEchec_);
    }
    return false;
}

void SignalerEchecBaseWeb(const QString& Operation, const std::exception& Erreur, const QString& Requete,
                          const QString& MessageEchec) {
    EcrireLigneErreur(QStringLiteral("Base web du dossier %1, %2 : %3%4")
                          .arg(CodeDossierCourant(), Operation, MessageException(Erreur),
                               Requete.isEmpty() ? QString() : QStringLiteral(" (") + Requete + u')'));
    _MessageDlg((MessageEchec.isEmpty() ? MessageEchecBaseWeb() : MessageEchec) + QStringLiteral("\r\n\r\n") +
                    MessageException(Erreur),
                mtError, mbOK);
}

bool EnvoyerSurBaseWeb(const QString& Operation, const QString& SQL) {
    TEcrituresWeb e(Operation);
    e.Ajouter(SQL);
    return e.Envoyer();
}
