// Deposits of tele-declaration files on the outside tele-declaration portal through the central
// client's tele-declaration service: the deposited file goes to its history folder, and the
// declaration numbers found in its first line are recorded with the deposit identifier in the
// firm's EDI journal (GEN_EDI_TDFC of the accounting commons).
//
// Credentials read by Initialisation never reach the log or the trace.
#pragma once
#include "environment/gestion/U_UtilsGestion.h"
#include "environment/yavclient/U_DialogueYavClientType.h"

#include <QtCore/QDateTime>
#include <QtCore/QMap>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <exception>

class TWSVOVUzo {
public:
    TWSVOVUzo() = delete;

    // Gives the component the portal credentials (the dossier's own when it has a portal user,
    // else the firm's; the white-label account is the firm's) and the reception folder; when the
    // component accepts the folder, an empty deposit register is created. The acceptance.
    static bool Initialisation();
    // Deposits the file; true when the portal answers with a deposit identifier. The file then
    // goes to its history folder (CheminFichier follows it), unless the program runs in
    // client-access mode with a VAT file.
    static bool DeposerDocument(const QString& NomEnvoi, TTeleProcedureWSVovUzo TeleProcedure,
                                QString& CheminFichier, bool EnvoiReel, bool VoirConfirmation,
                                bool AfficherMessage);
    static TTeleProcedureWSVovUzo WSJDCTypeToVOVUzoType(TTypeGenerationEDI TypeEDI);
    static QStringList RecupererCR(const QString& DeclarationId, bool RecupACS, bool EnvoiReel);
    static QStringList RecupererDeclarationsId(const QString& DepositId, bool EnvoiReel);
    static TWSVOVUzoIdentDest RecupererIdentifiantDestinataire(const QString& DeclarationId);
    // Fetches the reports of the deposits of that period that have none yet (dates: day numbers).
    static void RecupererReponse(double DateDebut, double DateFin);
    // Writes every registered deposit identifier on the rows of its declarations, then frees the
    // register.
    static void RenseignerGUIDDepot();
    static void Liberation();
    // Three lines in the error log: the failure, the exception's text and the component's.
    static void LancerException(const std::exception& E);

    // The last message set by DeposerDocument (confirmation or the component's error).
    static QString DernierMessage();
    // The deposit register: deposit identifier -> sorted declaration numbers (tests, screens).
    static QMap<QString, QStringList> RegistreDepots();
    // True when the text is a whole deposit identifier (upper-case letters and digits, 8-4-4-4-12).
    static bool IdentifiantDepotValide(const QString& Id);
    // The path a deposited file takes at that moment, empty when its procedure has no history
    // folder: "<folder>/Historique/<kind>/#yyyymmddhhnn-<name>".
    static QString CheminHistorique(const QString& CheminFichier, TTeleProcedureWSVovUzo TeleProcedure,
                                    const QDateTime& Instant);
};
