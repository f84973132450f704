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
#include "foundation/noyau/U_JournalErreurs.h"
#include "foundation/noyau/U_Test.h"
#include "platform/Chemins.h"
#include "platform/DateJour.h"
#include "platform/Exception.h"
#include "platform/Plateforme.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QFile>
#include <QtCore/QSaveFile>
#include <QtCore/QThread>
#include <condition_variable>
#include <exception>
#include <mutex>
#include <optional>
#include <thread>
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

namespace {

// Sends Requetes in one transaction of the web copy under its connection's lock. Returns the
// failure (none: null), with the statement that failed in EnCours.
std::exception_ptr envoyerRequetes(TZuvDataBase& Web, const QStringList& Requetes, QString& EnCours) {
    std::optional<std::lock_guard<std::recursive_mutex>> verrou;
    if (TConnexionMySQL* cx = AccesMoteur::ConnexionMySQL(Web.Moteur()))
        verrou.emplace(VerrouConnexionMySQL(cx));
    try {
        TBlocTransactionnelImmediat bloc(Web);
        for (const QString& sql : Requetes) {
            EnCours = sql;
            ExecuterSQLDAL(Web, sql);
        }
        EnCours.clear();
        bloc.Valider();
        return nullptr;
    } catch (...) {
        return std::current_exception();
    }
}

bool estBaseWebDossier(const TZuvDataBase& Base) {
    return &Base == &DataModuleBDDCompta().MySQLDataBaseDB_D_COMPTA;
}

// The failure's log line, naming the base: the dossier's web copy by the dossier's code.
void journaliserEchec(const QString& Operation, const std::exception& Erreur, const QString& Requete,
                      const TZuvDataBase* Base = nullptr) {
    const QString base = !Base || estBaseWebDossier(*Base) ? QStringLiteral("Base web du dossier ") + CodeDossierCourant()
                                                            : QStringLiteral("Base web ") + Base->DatabaseName();
    EcrireLigneErreur(QStringLiteral("%1, %2 : %3%4")
                          .arg(base, Operation, MessageException(Erreur),
                               Requete.isEmpty() ? QString() : QStringLiteral(" (") + Requete + u')'));
}

bool threadPrincipal() {
    const QCoreApplication* a = QCoreApplication::instance();
    return a && QThread::currentThread() == a->thread();
}

// The box of a failure (MessageEchec, else the general text, over the error): on the GUI thread
// only, elsewhere the log line stands alone.
void montrerEchec(const QString& MessageEchec, const std::exception& Erreur) {
    if (threadPrincipal())
        _MessageDlg((MessageEchec.isEmpty() ? MessageEchecBaseWeb() : MessageEchec) + QStringLiteral("\r\n\r\n") +
                        MessageException(Erreur),
                    mtError, mbOK);
}

// The background sends under way.
struct TTachesMiroir {
    std::mutex sc;
    std::condition_variable fin;
    int enCours = 0;
};
TTachesMiroir& tachesMiroir() {
    static TTachesMiroir t;
    return t;
}

} // namespace

void AttendreTachesMiroir() {
    TTachesMiroir& t = tachesMiroir();
    std::unique_lock verrou(t.sc);
    t.fin.wait(verrou, [&t] { return t.enCours == 0; });
}

void EnvoyerSurBaseWebEnArrierePlan(const QString& Operation, const QString& SQL) {
    if (SQL.isEmpty() || !BaseWebDossier())
        return;
    TTachesMiroir& t = tachesMiroir();
    {
        std::lock_guard verrou(t.sc);
        ++t.enCours;
    }
    // The task owns its statement and nothing of its caller: the caller may go on or end.
    const auto tache = [&t, Operation, SQL] {
        try {
            TEcrituresWeb web(Operation);
            web.Ajouter(SQL);
            web.EnvoyerOuLever();
        } catch (...) {
            // Logged by the writer.
        }
        std::lock_guard verrou(t.sc);
        --t.enCours;
        t.fin.notify_all();
    };
    try {
        std::thread(tache).detach();
    } catch (...) {
        std::lock_guard verrou(t.sc);
        --t.enCours;
        throw;
    }
}

bool TEcrituresWeb::Envoyer() {
    try {
        EnvoyerOuLever();
        return true;
    } catch (const EAbort&) {
        throw;
    } catch (const std::exception& e) {
        // Logged; shown once the connection is free again.
        montrerEchec(messageEchec_, e);
        return false;
    }
}

void TEcrituresWeb::EnvoyerOuLever() {
    const QStringList requetes = std::exchange(requetes_, QStringList());
    if (TZuvDataBase* web = BaseWebDossier(); web && !requetes.isEmpty())
        EnvoyerSurBaseWebOuLever(*web, operation_, requetes);
}

void EnvoyerSurBaseWebOuLever(TZuvDataBase& Base, const QString& Operation, const QStringList& Requetes) {
    if (Requetes.isEmpty())
        return;
    // The background sends share the web copy's connection: none may slip a statement into this
    // transaction (a background send itself has none of its own left to wait for).
    if (estBaseWebDossier(Base) && threadPrincipal())
        AttendreTachesMiroir();
    QString enCours;
    if (const std::exception_ptr echec = envoyerRequetes(Base, Requetes, enCours)) {
        try {
            std::rethrow_exception(echec);
        } catch (const std::exception& e) {
            journaliserEchec(Operation, e, enCours, &Base);
        }
        std::rethrow_exception(echec);
    }
}

void OuvrirBaseWebDossier(const std::function<void(TZuvDataBase&)>& MiseAJourStructure) {
    TZuvDataBase& web = DataModuleBDDCompta().MySQLDataBaseDB_D_COMPTA;
    web.Open();
    if (MiseAJourStructure)
        MiseAJourStructure(web);
}

void FermerBaseWebDossier() {
    AttendreTachesMiroir();
    TZuvDataBase& web = DataModuleBDDCompta().MySQLDataBaseDB_D_COMPTA;
    if (web.Connected())
        web.Close();
}

void SignalerEchecBaseWeb(const QString& Operation, const std::exception& Erreur, const QString& Requete,
                          const QString& MessageEchec) {
    journaliserEchec(Operation, Erreur, Requete);
    montrerEchec(MessageEchec, Erreur);
}

bool EnvoyerSurBaseWeb(const QString& Operation, const QString& SQL) {
    TEcrituresWeb e(Operation);
    e.Ajouter(SQL);
    return e.Envoyer();
}

namespace {

QString fichierListeWebDossier(const QString& Nom) {
    return JoindreChemin(RepertoireDossierCourant(), Nom);
}

} // namespace

QStringList LireListeWebDossier(const QString& Nom) {
    QStringList lignes;
    QFile f(fichierListeWebDossier(Nom));
    if (!f.open(QIODevice::ReadOnly))
        return lignes;
    for (const QByteArray& l : f.readAll().split('\n'))
        if (const QString t = QString::fromUtf8(l).trimmed(); !t.isEmpty())
            lignes << t;
    return lignes;
}

void EcrireListeWebDossier(const QString& Nom, const QStringList& Lignes) {
    const QString chemin = fichierListeWebDossier(Nom);
    if (Lignes.isEmpty()) {
        if (QFile::exists(chemin) && !QFile::remove(chemin))
            throw EGestion(QStringLiteral("Impossible de supprimer le fichier \"%1\" !").arg(chemin));
        return;
    }
    const QByteArray texte = (Lignes.join(u'\n') + u'\n').toUtf8();
    QSaveFile f(chemin);
    if (!f.open(QIODevice::WriteOnly) || f.write(texte) != texte.size() || !f.commit())
        throw EGestion(QStringLiteral("Impossible de créer le fichier \"%1\" !").arg(chemin));
}
