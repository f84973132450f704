// The one writer of the dossier's web copy (MySQLDataBaseDB_D_COMPTA of the accounting data
// module): every write to it goes through this unit.
//
// - RepliquerSurBaseWeb answers whether a write of the dossier base is repeated on the web copy.
// - Web statements are written for MySQL by their authors (LitteralTexteMySQL texts, Booleans as
//   1 and 0, DATE('y-m-d') dates) and sent as they are: nothing is rewritten from the Jet dialect.
// - The web copy follows the dossier base: a road collects its web statements in a TEcrituresWeb
//   while it writes locally and sends them (Envoyer) once its local writes are committed. When the
//   local write rolls back, the collection goes with it unsent: the web copy is never ahead.
// - The statements of one Envoyer are one transaction of the web copy: all or none.
// - A web failure never undoes the local write: it is logged with the dossier, the road and the
//   failing statement, shown in one box (on the GUI thread; elsewhere the log line alone), and
//   Envoyer answers false so that a road that reports to its caller reports the failure.
//   EnvoyerOuLever raises it instead, for a road that lists its failures itself.
// - Short background sends (the line order of an entry save) run in a thread of their own under
//   the same rules; the accounting data module waits for them before it closes the web copy
//   (AttendreTachesMiroir).
// - A second run of a road after a failure applies each change once: the web statements find their
//   rows by the local keys the web rows carry (the "_MDB" columns), set values rather than add to
//   them, and insert only what the web copy lacks; what keys cannot carry is kept in a short list
//   of the dossier's folder (LireListeWebDossier) and sent first by the next run.
#pragma once
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <exception>
#include <functional>

class TZuvDataBase;

// Whether writes are to be repeated on the dossier's web copy: never while it is not connected;
// else when forced or when the dossier is published in the mode that keeps the copy in step
// (PAR_MODE_PUBLICATION_TESSALD 0). D_BDDCompta.h declares it too, with Forcer false by default.
bool RepliquerSurBaseWeb(bool Forcer);

// The dossier's web copy while it is connected, else null. For reads; writes go through
// TEcrituresWeb.
TZuvDataBase* BaseWebDossier();
// The same, raising EGestion "Base web du dossier non disponible !" while it is not connected.
TZuvDataBase& BaseWebDossierConnectee();

// The web statements of one road's local write, sent after its commit.
class TEcrituresWeb {
public:
    // Operation names the road in the log and in the box ("Suppression de l'écriture 12").
    // MessageEchec, when given, is the first line of the box instead of the general text.
    explicit TEcrituresWeb(QString Operation, QString MessageEchec = QString());
    ~TEcrituresWeb();
    TEcrituresWeb(const TEcrituresWeb&) = delete;
    TEcrituresWeb& operator=(const TEcrituresWeb&) = delete;

    // Adds a statement in MySQL form.
    void Ajouter(const QString& SQL);
    void Ajouter(const QStringList& SQL);
    const QStringList& Requetes() const { return requetes_; }
    bool Vide() const { return requetes_.isEmpty(); }
    // Drops what was collected (the local write did not happen).
    void Abandonner() { requetes_.clear(); }

    // Sends the statements in one transaction of the web copy and empties the collection (on the
    // GUI thread: it waits for the background mirror tasks and may show a box). Without
    // a connected web copy nothing is sent and the answer is true (nothing is to be repeated).
    // On a failure the web copy keeps none of them; the failure is logged and shown, and the
    // answer is false. The caller's local write stays as it is.
    bool Envoyer();
    // The same, the failure logged and then raised instead of shown (the caller reports it).
    void EnvoyerOuLever();

private:
    QString operation_, messageEchec_;
    QStringList requetes_;
};

// One statement for a road whose local write is already committed: TEcrituresWeb with that
// statement alone.
bool EnvoyerSurBaseWeb(const QString& Operation, const QString& SQL);
// The same from a short task of its own thread, the caller not waiting: a failure goes to the log.
void EnvoyerSurBaseWebEnArrierePlan(const QString& Operation, const QString& SQL);

// The same sending for the other web bases (the firm's web commons) and for the statements that
// shape the web copy (its structure catch-up): Requetes, in MySQL form, in one transaction of Base
// under its connection's lock (the web copy's: after its background sends). A failure is logged
// ("Base web <name>, <Operation> : <error> (<statement>)"; the web copy: as above) and raised.
// MySQL commits before each DDL statement (CREATE, ALTER, DROP, RENAME) what the transaction holds
// and commits the DDL itself: statements holding DDL are atomic only between two DDL statements, so
// their author writes them to be run again (a second run adds only what the first left undone).
void EnvoyerSurBaseWebOuLever(TZuvDataBase& Base, const QString& Operation, const QStringList& Requetes);

// Opens the dossier's web copy (prepared by the accounting data module), then brings its
// structure up to date through MiseAJourStructure (when given); a failure of either raises.
void OuvrirBaseWebDossier(const std::function<void(TZuvDataBase&)>& MiseAJourStructure);
// Closes it once its background sends have ended.
void FermerBaseWebDossier();

// The general first line of the box of a failure.
QString MessageEchecBaseWeb();
// A failure of the web copy after the local write: logged with the dossier, the road and the
// statement (when known), then shown (MessageEchec, else the general text, over the error).
void SignalerEchecBaseWeb(const QString& Operation, const std::exception& Erreur,
                          const QString& Requete = QString(), const QString& MessageEchec = QString());

// Short lists the writers of the web copy keep between runs (what the web copy has not taken yet),
// in the dossier's folder, where every workstation of the dossier sees them (the dossier bases
// have no table for them): a file Nom of one line per item, absent when the list is empty.
QStringList LireListeWebDossier(const QString& Nom);
// Replaces the list (empty: the file removed). Raises EGestion naming the file when it cannot.
void EcrireListeWebDossier(const QString& Nom, const QStringList& Lignes);

// Values of web statements in MySQL form: a text as a double-quoted literal, a stored day number
// as DATE('y-m-d') (0, no date, as the zero date, the data layer's empty date on MySQL).
QString TexteWeb(const QString& Texte);
QString DateWeb(double Jour);
