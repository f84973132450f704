/*
 * Deposits declaration files on the portal, remembers which declaration numbers went out under
 * which deposit identifier, and writes that link to the accounting database. Initialisation hands
 * the credentials and the reception folder to the TZuvWSVOVUzo singleton and starts an empty
 * register. DeposerDocument sends a file, adds its numbers to the register and archives it, and
 * RenseignerGUIDDepot later empties the register into GEN_EDI_TDFC. The register and the last
 * message are static state shared by the calls, so identifiers still waiting are lost if
 * Initialisation succeeds again before they are written.
 */
#include "ged/U_WebServiceEDI.h"

#include "data/U_NomsBases.h"
#include "data/U_UtilsDiversRequetes.h"
#include "data/U_ZuvDataBase.h"
#include "data/U_ZuvQuery.h"
#include "environment/donnees/D_BDDCommun.h"
#include "environment/gestion/U_ContexteGestion.h"
#include "environment/gestion/U_ParametresCompta.h"
#include "environment/yavclient/U_DialogueYavClient.h"
#include "foundation/noyau/U_JournalErreurs.h"
#include "foundation/texte/U_Cryptage.h"
#include "platform/DateJour.h"
#include "platform/Exception.h"
#include "platform/Plateforme.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QRegularExpression>
#include <memory>

namespace {

// The deposit register; null until Initialisation and after RenseignerGUIDDepot.
std::unique_ptr<QMap<QString, QStringList>>& registre() {
    static std::unique_ptr<QMap<QString, QStringList>> r;
    return r;
}

QString& dernierMessage() {
    static QString m;
    return m;
}

// The firm's and the dossier's passwords are stored encrypted, and both pass through here before
// they reach the component.
QString deverrouiller(const QVariant& valeur) {
    return DecrypterChaineMotDePasse(valeur.toString(), CleMotDePasse());
}

// The declaration numbers of the first line of a file, sorted, each once.
QStringList numerosDeclaration(const QString& chemin) {
    // A first line holding INFENT12, BALANC3 and INFENT12 again gives BALANC3, INFENT12. A file
    // that cannot be opened gives an empty list, which DeposerDocument logs as a missing number.
    QFile f(chemin);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    const QString ligne = QString::fromLatin1(f.readLine()).trimmed();
    QStringList numeros;
    for (const char* motif : {"(INFENT[a-zA-Z0-9_]+)", "(BALANC[a-zA-Z0-9_]+)"}) {
        QRegularExpressionMatchIterator it =
            QRegularExpression(QString::fromLatin1(motif)).globalMatch(ligne);
        while (it.hasNext()) {
            const QString n = it.next().captured(1);
            if (!numeros.contains(n))
                numeros << n;
        }
    }
    numeros.sort();
    return numeros;
}

// An empty name means that the procedure has no history folder; CheminHistorique then returns an
// empty path and archiver leaves the file where it is.
QString sousDossierHistorique(TTeleProcedureWSVovUzo p) {
    switch (p) {
    case TTeleProcedureWSVovUzo::TDFC:
        return QStringLiteral("TDFC");
    case TTeleProcedureWSVovUzo::TVA:
        return QStringLiteral("TVA");
    case TTeleProcedureWSVovUzo::PAIEMENT:
        return QStringLiteral("PAYE");
    case TTeleProcedureWSVovUzo::REQUETE:
        return QStringLiteral("REQUETE");
    case TTeleProcedureWSVovUzo::PART:
        return QStringLiteral("PART");
    default:
        return QString();
    }
}

// Moves the file into its history folder; the new path, or the old one when it stays.
QString archiver(const QString& chemin, TTeleProcedureWSVovUzo p) {
    const QString cible = TWSVOVUzo::CheminHistorique(chemin, p, QDateTime::currentDateTime());
    if (cible.isEmpty())
        return chemin;
    const QString source = QDir::fromNativeSeparators(QString(chemin).replace(u'\\', u'/'));
    // QFile::copy neither creates folders nor overwrites. The folder is therefore made first, and
    // a file of the same name archived within the same minute makes the copy fail.
    QDir().mkpath(QFileInfo(cible).path());
    if (!QFile::copy(source, cible)) {
        EcrireErreur(
            QStringLiteral("Impossible de copier le fichier \"%1\" vers \"%2\" !").arg(source, cible));
        return chemin;
    }
    // Reached after a successful copy; when the copy fails the source stays in place and the
    // caller keeps its old path.
    QFile::remove(source);
    return cible;
}

} // namespace

bool TWSVOVUzo::Initialisation() {
    try {
        QString utilisateur, motDePasse;
        QString mbUtilisateur, mbMotDePasse, reception;
        auto cabinet = CreerObjetRequete(
            kCCommun,
            QStringLiteral(
                "SELECT CAB_WS_VOVUZO_UTIL, CAB_WS_VOVUZO_MDP, CAB_WS_VOVUZO_MB_UTIL, CAB_WS_VOVUZO_MB_MDP, "
                "CAB_ENVOIMAIL_RECEP FROM CABINET WHERE CAB_CODE = %1")
                .arg(LitteralTexteSQL(CodeCabinetCourant())));
        // Without a CABINET row the strings stay empty and are still handed to the component.
        if (!cabinet->IsEmpty()) {
            utilisateur = cabinet->FieldByName(QStringLiteral("CAB_WS_VOVUZO_UTIL"))->AsString();
            motDePasse = deverrouiller(cabinet->FieldByName(QStringLiteral("CAB_WS_VOVUZO_MDP"))->AsString());
            mbUtilisateur = cabinet->FieldByName(QStringLiteral("CAB_WS_VOVUZO_MB_UTIL"))->AsString();
            mbMotDePasse =
                deverrouiller(cabinet->FieldByName(QStringLiteral("CAB_WS_VOVUZO_MB_MDP"))->AsString());
            reception = cabinet->FieldByName(QStringLiteral("CAB_ENVOIMAIL_RECEP"))->AsString();
        }
        // Has to follow the CABINET read, whose user and password it overwrites.
        if (DossierUtiliseVOVUzo()) {
            utilisateur = ParametreDossier(QStringLiteral("PAR_WS_VOVUZO_UTIL")).toString();
            motDePasse = deverrouiller(ParametreDossier(QStringLiteral("PAR_WS_VOVUZO_MDP")));
        }
        TZuvWSVOVUzo& ws = TZuvWSVOVUzo::GetInstance();
        ws.ParametrerIdentifiants(mbUtilisateur, mbMotDePasse, utilisateur, motDePasse);
        // A refused folder leaves an existing register as it was.
        const bool accepte = ws.ParametrerCheminReception(reception);
        if (accepte)
            registre() = std::make_unique<QMap<QString, QStringList>>();
        return accepte;
    } catch (const EAbort&) {
        // A cancellation goes up to the caller. This handler stands first so that the general one
        // below does not turn it into a logged failure.
        throw;
    } catch (const std::exception& e) {
        LancerException(e);
        return false;
    }
}

bool TWSVOVUzo::IdentifiantDepotValide(const QString& Id) {
    // Anchored at both ends, so an identifier inside a longer text, such as a message, is refused.
    static const QRegularExpression motif(QRegularExpression::anchoredPattern(
        QStringLiteral("[A-Z0-9]{8}-[A-Z0-9]{4}-[A-Z0-9]{4}-[A-Z0-9]{4}-[A-Z0-9]{12}")));
    return motif.match(Id).hasMatch();
}

// For edi\decl.txt, the TVA procedure and an instant that formats as 202001021530, the result is
// edi/Historique/TVA/#202001021530-decl.txt.
QString TWSVOVUzo::CheminHistorique(const QString& CheminFichier, TTeleProcedureWSVovUzo TeleProcedure,
                                    const QDateTime& Instant) {
    const QString sous = sousDossierHistorique(TeleProcedure);
    if (sous.isEmpty())
        return QString();
    const QString chemin = QString(CheminFichier).replace(u'\\', u'/');
    const qsizetype barre = chemin.lastIndexOf(u'/');
    // Without a slash barre is -1: the folder becomes "." and mid(0) keeps the whole name.
    const QString dossier = barre < 0 ? QStringLiteral(".") : chemin.left(barre);
    const QString nom = chemin.mid(barre + 1);
    return dossier + QStringLiteral("/Historique/") + sous + QStringLiteral("/#") +
           Instant.toString(QStringLiteral("yyyyMMddHHmm")) + u'-' + nom;
}

// Success rests on the shape of the text that the component returns. A file without a declaration
// number still counts as deposited: a line is logged, nothing is registered, and the archiving
// step runs all the same.
bool TWSVOVUzo::DeposerDocument(const QString& NomEnvoi, TTeleProcedureWSVovUzo TeleProcedure,
                                QString& CheminFichier, bool EnvoiReel, bool VoirConfirmation,
                                bool AfficherMessage) {
    bool succes = false;
    try {
        const QString id =
            TZuvWSVOVUzo::GetInstance().DeposerDocument(NomEnvoi, TeleProcedure, CheminFichier, EnvoiReel);
        succes = IdentifiantDepotValide(id);
        if (succes) {
            // Read at this point because archiver moves the file further down and CheminFichier
            // changes with it.
            const QStringList numeros = numerosDeclaration(CheminFichier);
            if (numeros.isEmpty()) {
                EcrireErreur(QStringLiteral(
                    "Le numéro INFENT permettant l'identification est introuvable dans le fichier"));
            } else {
                // The register is null after RenseignerGUIDDepot, or when no Initialisation was
                // accepted, so it is created on demand.
                if (!registre())
                    registre() = std::make_unique<QMap<QString, QStringList>>();
                // The first use of an identifier creates its list; a further deposit under the
                // same identifier merges its numbers without duplicates.
                QStringList& liste = (*registre())[id];
                for (const QString& n : numeros)
                    if (!liste.contains(n))
                        liste << n;
                liste.sort();
            }
        }
    } catch (const std::exception& e) {
        LancerException(e);
        succes = false;
    }
    if (succes) {
        if (!(DataModuleBDDCommun().ModeAccesClient && TeleProcedure == TTeleProcedureWSVovUzo::TVA))
            CheminFichier = archiver(CheminFichier, TeleProcedure);
        // Without VoirConfirmation the earlier message stays in place, as it does after a failure
        // when AfficherMessage is false.
        if (VoirConfirmation)
            dernierMessage() = QStringLiteral("Le fichier est déposé auprès du portail VOVUzo !");
    } else if (AfficherMessage) {
        // Asking for the message can itself throw; the text of that exception then serves as the
        // message.
        try {
            dernierMessage() = TZuvWSVOVUzo::GetInstance().RecupererMessageErreur();
        } catch (const std::exception& e) {
            dernierMessage() = MessageException(e);
        }
    }
    return succes;
}

// Types without a case of their own become TDFC, so a value added to TTypeGenerationEDI is treated
// as TDFC until it gets a case here.
TTeleProcedureWSVovUzo TWSVOVUzo::WSJDCTypeToVOVUzoType(TTypeGenerationEDI TypeEDI) {
    switch (TypeEDI) {
    case tgeEDITVA:
        return TTeleProcedureWSVovUzo::TVA;
    case tgeEDIPAYE:
        return TTeleProcedureWSVovUzo::PAIEMENT;
    case tgeEDIREQUETE:
        return TTeleProcedureWSVovUzo::REQUETE;
    case tgeEDIPART:
        return TTeleProcedureWSVovUzo::PART;
    default:
        return TTeleProcedureWSVovUzo::TDFC;
    }
}

// Passes the component's answer on unchanged and lets its exceptions through, unlike
// DeposerDocument.
QStringList TWSVOVUzo::RecupererCR(const QString& DeclarationId, bool RecupACS, bool EnvoiReel) {
    return TZuvWSVOVUzo::GetInstance().RecupererCR(DeclarationId, RecupACS, EnvoiReel);
}

QStringList TWSVOVUzo::RecupererDeclarationsId(const QString& DepositId, bool EnvoiReel) {
    return TZuvWSVOVUzo::GetInstance().RecupererDeclarationsId(DepositId, EnvoiReel);
}

TWSVOVUzoIdentDest TWSVOVUzo::RecupererIdentifiantDestinataire(const QString& DeclarationId) {
    return TZuvWSVOVUzo::GetInstance().RecupererIdentifiantDestinataire(DeclarationId);
}

void TWSVOVUzo::RecupererReponse(double DateDebut, double DateFin) {
    const QDate debut = JourEnDate(DateDebut);
    const QDate fin = JourEnDate(DateFin);
    // The dates enter the query as year, month and day through DATESERIAL, which avoids a date
    // literal whose reading depends on a regional format.
    auto q = CreerObjetRequete(
        kCCompta,
        QStringLiteral(
            "SELECT GET_GUID FROM GEN_EDI_TDFC WHERE GET_TYPE_DECL = \"L\" AND GET_DATE >= "
            "DATESERIAL(%1, %2, %3) AND GET_DATE <= DATESERIAL(%4, %5, %6) AND GET_FIC_MOTIF_ARS = \"\"")
            .arg(QString::number(debut.year()), QString::number(debut.month()), QString::number(debut.day()),
                 QString::number(fin.year()), QString::number(fin.month()), QString::number(fin.day())));
    // The identifiers are gathered first, so the walk through the result set is over before the
    // calls to the portal begin.
    QStringList ids;
    for (q->First(); !q->Eof(); q->Next())
        ids << q->FieldByName(QStringLiteral("GET_GUID"))->AsString();
    // An exception stops the loop, and the identifiers that follow are not asked for in this run.
    for (const QString& id : ids)
        RecupererCR(id, true, true);
}

void TWSVOVUzo::RenseignerGUIDDepot() {
    // Taking the register out first leaves the shared one null even if an update throws, so a
    // second call finds nothing and returns at once.
    const std::unique_ptr<QMap<QString, QStringList>> r = std::move(registre());
    if (!r)
        return;
    for (auto it = r->cbegin(); it != r->cend(); ++it)
        for (const QString& numero : it.value()) {
            try {
                ExecuterSQL(kCCompta,
                            QStringLiteral("UPDATE GEN_EDI_TDFC SET GET_GUID = %1, GET_TYPE_DEPOT = \"P\", "
                                           "GET_PORTAIL = \"A\" WHERE GET_NUM = %2")
                                .arg(LitteralTexteSQL(it.key()), LitteralTexteSQL(numero)));
            } catch (const EAbort&) {
                throw;
            } catch (const std::exception& e) {
                // A failed update is logged and the loop goes on to the next number, whereas a
                // cancellation ends it.
                EcrireErreur(MessageException(e));
            }
        }
}

// Releases the component's instance; the register and the last message are left untouched.
void TWSVOVUzo::Liberation() {
    TZuvWSVOVUzo::LiberationInstance();
}

// Logs E and does not throw it again, so Initialisation and DeposerDocument can go on to return
// false.
void TWSVOVUzo::LancerException(const std::exception& E) {
    EcrireErreur(QStringLiteral("Une erreur est survenue lors de l'appel aux API VOVUzo"));
    EcrireErreur(MessageException(E));
    QString complet;
    // The component may fail while giving its own error text; that second failure is caught here
    // and becomes the text of the last line.
    try {
        complet = TZuvWSVOVUzo::GetInstance().RecupererMessageErreurComplet();
    } catch (const std::exception& e) {
        complet = MessageException(e);
    }
    EcrireErreur(QStringLiteral("Erreur DLL COM VOVUzo : %1").arg(complet));
}

QString TWSVOVUzo::DernierMessage() {
    return dernierMessage();
}

// Returns a copy, empty when there is no register, so changing the result does not touch the
// shared one.
QMap<QString, QStringList> TWSVOVUzo::RegistreDepots() {
    return registre() ? *registre() : QMap<QString, QStringList>();
}
