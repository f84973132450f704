/*
 * Forwards the application's calls to five services of the central database's client component:
 * deposit portal, GED, management export, payroll and tele-declaration. The constructors take the
 * service object from FournisseurYavClient; operations then go through Appel or Executer, which
 * first clear the kept error texts and turn a missing service or a standard exception into a
 * default result. Error texts must therefore be read before the next call on the same wrapper.
 * Callers connect first, then choose a folder where the service has one. The payroll wrapper alone
 * does both by itself, and remembers its connection and folder between calls.
 */
#include "environment/yavclient/U_DialogueYavClientCrossTalkServices.h"

#include "environment/yavclient/U_DonneesVarlo.h"
#include "foundation/noyau/U_JournalErreurs.h"
#include "foundation/noyau/U_Test.h"
#include "foundation/noyau/U_UtilsDivers.h"
#include "foundation/texte/U_ZuvException.h"
#include "platform/Plateforme.h"

#include <algorithm>
#include <limits>

// ---- Shared by the portal, GED, management-export and payroll wrappers

namespace {

// The service's disconnection before it goes; a failure there changes nothing.
template <class S> void DeconnecterAvantLiberation(S* service) {
    if (!service)
        return;
    // This runs inside destructors, where an escaping exception would end the program, so
    // everything is caught here and not only std::exception as in Appel.
    try {
        service->Deconnect();
    } catch (...) {
    }
}

// A 32-bit integer written in decimal; nothing for any other text.
std::optional<int> EntierDe(const QString& texte) {
    // Surrounding spaces are accepted and a value beyond 32 bits counts as no number: " 42 " gives
    // 42, while "2147483648", "4a" and an empty text give nothing.
    bool ok = false;
    const int v = texte.trimmed().toInt(&ok);
    return ok ? std::optional<int>(v) : std::nullopt;
}

QString Id(qint64 id) {
    return QString::number(id);
}

// Trace line of a file the service did not hand over.
void TracerFichierIntrouvable(const char* format, qint64 id, const QString& messageComplet) {
    // The id is put in first and the message last, so a "%1" that happens to stand in the message
    // text is not replaced in its turn.
    Tracer(QString(), QString::fromUtf8(format).arg(id).arg(messageComplet));
}

} // namespace

// ---- Deposit portal service

TVarloYavBase::TVarloYavBase() : TVarloYavBase(ClassName()) {}

TVarloYavBase::TVarloYavBase(QString nomClasse, bool AvecService)
    : TDialogueYavClientService(std::move(nomClasse)) {
    // Without AvecService, FService stays null and Appel answers with its default results, unless
    // a derived class puts a service there itself.
    if (AvecService)
        FService = FournisseurYavClient()->CreerVarlo();
}

TVarloYavBase::~TVarloYavBase() {
    // The disconnection has to happen in this body: the base class owns FService and frees it only
    // after the body has ended.
    DeconnecterAvantLiberation(FService.get());
}

bool TVarloYavBase::Connecter(const QString& Utilisateur, const QString& MotDePasse, const QString& Adresse,
                              const QString& NomBase) {
    return Appel(false, [&](IZuvVarlo& s) { return s.Connect(Utilisateur, MotDePasse, Adresse, NomBase); });
}

bool TVarloYavBase::ConnecterService(const QString& Utilisateur, const QString& MotDePasse,
                                     const QString& Adresse, const QString& NomBase) {
    return Appel(false,
                 [&](IZuvVarlo& s) { return s.ConnectService(Utilisateur, MotDePasse, Adresse, NomBase); });
}

bool TVarloYavBase::DefinirCodeDossier(const QString& CodeDossier, const QString& Siret) {
    return Appel(false, [&](IZuvVarlo& s) {
        // CodeDossier takes precedence; Siret is looked at only when the code is empty.
        return CodeDossier.isEmpty() ? s.SetCodeDossierFromSiret(Siret) : s.SetCodeDossier(CodeDossier);
    });
}

bool TVarloYavBase::DeposerDocument(const QString& NomFichier, const QVariant& TypeDepot) {
    return Appel(false, [&](IZuvVarlo& s) {
        // The type is looked up by its text, so a variant holding 12 asks for type "12". An
        // unknown type gives false and nothing is stored.
        const std::optional<TTypeVarloYav> type = s.getType(TypeDepot.toString());
        return type && s.stockDocument(NomFichier, *type);
    });
}

bool TVarloYavBase::DeposerDocumentDecoupe(const QString& Nom, const QVariant& TypeDepot,
                                           const QString& Directory) {
    return Appel(false, [&](IZuvVarlo& s) {
        const std::optional<TTypeVarloYav> type = s.getType(TypeDepot.toString());
        // The service takes a list of files here, so the single name is wrapped in a list of one.
        return type && s.StockDocumentDecoupeOK(QStringList{Nom}, *type, Directory);
    });
}

bool TVarloYavBase::SupprimerDocument(qint64 DocID) {
    return Appel(false, [&](IZuvVarlo& s) { return s.supprimeDocument(Id(DocID)); });
}

// Reads the identifiers of the wanted kind, then each type one by one. tfAchat and tfVente have
// their own lists, and any other value takes the full list. If a read raises midway, Appel drops
// the partial array and returns an empty one, so the caller gets a complete reading or nothing.
TArrayOfZuvTypeVarlo TVarloYavBase::Types(TypeFacture TFact) {
    return Appel(TArrayOfZuvTypeVarlo(), [&](IZuvVarlo& s) {
        const QStringList ids = TFact == tfAchat   ? s.getIDTypesFacturesAchats()
                                : TFact == tfVente ? s.getIDTypesFacturesVentes()
                                                   : s.getIDTypes();
        TArrayOfZuvTypeVarlo r;
        for (const QString& id : ids) {
            const std::optional<TTypeVarloYav> type = s.getType(id);
            // An identifier the service lists but cannot describe is left out, so the result may
            // be shorter than the list of identifiers.
            if (!type)
                continue;
            // A type whose identifier is not a 32-bit integer is kept with Id -1, so several
            // entries may share that value.
            r.push_back({EntierDe(type->id).value_or(-1), type->Libelle});
        }
        return r;
    });
}

// Takes the first sales type and the first purchase type as the defaults. An empty answer leaves
// the field as it was. The two readings are separate calls, so the error texts afterwards concern
// the purchase types only.
void TVarloYavBase::RenseignerType() {
    const TArrayOfZuvTypeVarlo ventes = Types(tfVente);
    if (!ventes.empty())
        VarloFactureVente = ventes.front();
    const TArrayOfZuvTypeVarlo achats = Types(tfAchat);
    if (!achats.empty())
        VarloFactureAchat = achats.front();
}

// Returns the new GED number given by the service. -1 stands for a missing service, an exception,
// a refusal, and also for a new identifier that is not a 32-bit integer.
int TVarloYavBase::TransfertDocumentEnGed(qint64 DocID, qint64 ArbogedID, const QDate& DateDoc,
                                          const QString& Nom, const QString& CheminDocument) {
    return Appel(-1, [&](IZuvVarlo& s) {
        QString nouvelId;
        // The date goes as eight digits, so 5 March 2024 becomes "20240305"; an invalid date
        // becomes an empty text.
        if (!s.transfertDocumentEnGed(Id(DocID), Id(ArbogedID), nouvelId, Nom,
                                      DateDoc.toString(QStringLiteral("yyyyMMdd")), CheminDocument))
            return -1;
        return EntierDe(nouvelId).value_or(-1);
    });
}

QString TVarloYavBase::ExtraireDocument(qint64 DocID, const QString& CheminDocument) {
    const QString r =
        Appel(QString(), [&](IZuvVarlo& s) { return s.getDocument(Id(DocID), CheminDocument); });
    // An empty path is the only sign of failure. The message is read straight after the call,
    // before another Appel clears it.
    if (r.isEmpty())
        TracerFichierIntrouvable("Erreur de récupération du fichier Varlo n°%1 : %2", DocID,
                                 MessageErreurComplet());
    return r;
}

void TVarloYavBase::LibererDocument(qint64 DocID) {
    // The result is dropped; a caller who needs to know about a failure reads MessageErreur
    // afterwards.
    Appel(false, [&](IZuvVarlo& s) { return s.libereDocument(Id(DocID)); });
}

bool TVarloYavBase::ReserverDocument(qint64 DocID) {
    return Appel(false, [&](IZuvVarlo& s) { return s.reserveDocument(Id(DocID)); });
}

QString TVarloYavBase::RecupererOCRDocument(qint64 DocID, const QString& CheminDocument) {
    return Appel(QString(), [&](IZuvVarlo& s) { return s.getOCRDocument(Id(DocID), CheminDocument); });
}

// Reads the document's record, lets the caller change it and saves it whole, so the fields the
// caller leaves alone go back with the values just read. The three methods below differ only in
// the field they set. False means that the document was not found, that the save was refused, or
// that one of the steps raised.
bool TVarloYavBase::modifierDocument(qint64 DocID,
                                     const std::function<void(TInfoDocumentVarloYav&)>& modifier) {
    return Appel(false, [&](IZuvVarlo& s) {
        std::optional<TInfoDocumentVarloYav> info = s.getInfoDocument(Id(DocID));
        if (!info)
            return false;
        // The change is made on a local copy; nothing reaches the service before
        // sauvegardeDocument.
        modifier(*info);
        return s.sauvegardeDocument(*info);
    });
}

bool TVarloYavBase::IndiquerDecoupageDocument(qint64 DocID) {
    return modifierDocument(DocID, [](TInfoDocumentVarloYav& d) { d.decoupe = 2; });
}

bool TVarloYavBase::ModifierStatutAVAC(qint64 DocID, int Statut) {
    return modifierDocument(DocID, [&](TInfoDocumentVarloYav& d) { d.pdociAvac = Statut; });
}

bool TVarloYavBase::AjouterCodeErreurAVAC(qint64 DocID, int CodeErreur) {
    return modifierDocument(DocID, [&](TInfoDocumentVarloYav& d) { d.codeErreurAvac = CodeErreur; });
}

namespace {

// NumID of a portal document: its id when it fits 32 bits, else -1.
qint32 NumIDDocument(qint64 id) {
    // The bounds are tested before the cast, which would otherwise shorten the number silently:
    // 3000000000 gives -1 and not some other document's number.
    return id >= std::numeric_limits<qint32>::min() && id <= std::numeric_limits<qint32>::max() ? qint32(id)
                                                                                                : -1;
}

} // namespace

TypeInfoDocVarlo TVarloYavBase::RecupererInfosDocument(qint64 DocID) {
    // This record is the answer when the service is missing or raises, and when the document is
    // not found. It still carries the requested number, so a caller can recognise failure by
    // TypeVarlo.Id at -1 together with an empty ID, but not by NumID.
    TypeInfoDocVarlo defaut;
    defaut.NumID = NumIDDocument(DocID);
    defaut.TypeVarlo.Id = -1;
    defaut.FacturX = true;
    return Appel(defaut, [&](IZuvVarlo& s) {
        const std::optional<TInfoDocumentVarloYav> info = s.getInfoDocument(Id(DocID));
        if (!info)
            return defaut;
        TypeInfoDocVarlo r;
        r.ID = info->id;
        r.NumID = NumIDDocument(DocID);
        r.NomFichier = info->nomFichier;
        r.Reserve = info->reserve;
        // A type identifier that is not a 32-bit integer also gives -1, so that value alone does
        // not prove that the reading failed.
        r.TypeVarlo.Id = EntierDe(info->type.id).value_or(-1);
        r.PrisEnCompte = info->prisEnCompte;
        r.Decouper = info->decoupe;
        r.Commentaire = info->commentaire;
        r.FacturX = info->facturX;
        r.StatutAvac = info->pdociAvac;
        r.EtatOCR = info->OcrEtat;
        return r;
    });
}

// Fills the caller's list with the portal documents of one type, reserved or not as asked. The
// type is first searched among the service's identifiers, then the filter gives the document
// identifiers, and each document is read in turn. The records are gathered in a local array, so an
// exception midway loads an empty list and not a partial one.
void TVarloYavBase::RecupererDocuments(int IdId, bool DocumentReserve, TListeDocument& ListeDocument) {
    Tracer(QString(), QStringLiteral("GetDocuments: %1").arg(IdId));
    ListeDocument.Clear();
    const TArrayOfInfoDocVarlo documents = Appel(TArrayOfInfoDocVarlo(), [&](IZuvVarlo& s) {
        TFiltreVarloYav filtre;
        // The comparison is made on numbers but the type is then read by the service's own text,
        // so "07" is found for 7 and is passed on as "07". An identifier that is not a number
        // matches nothing, not even -1. When no type matches, filtre.type stays unset and the
        // search goes on with the reservation criterion alone.
        for (const QString& id : s.getIDTypes())
            if (EntierDe(id) == IdId) {
                filtre.type = s.getType(id);
                break;
            }
        filtre.reserve = DocumentReserve;
        TArrayOfInfoDocVarlo r;
        for (const QString& id : s.getIDInfoDocuments(filtre)) {
            const std::optional<TInfoDocumentVarloYav> info = s.getInfoDocument(id);
            // A document that can no longer be read between the listing and this call is skipped
            // without stopping the others.
            if (!info)
                continue;
            TypeInfoDocVarlo d;
            d.ID = info->id;
            d.NumID = EntierDe(info->id).value_or(-1);
            d.NomFichier = info->nomFichier;
            d.TypeVarlo = {EntierDe(info->type.id).value_or(-1), info->type.Libelle};
            d.Reserve = info->reserve;
            d.PrisEnCompte = info->prisEnCompte;
            d.Commentaire = info->commentaire;
            d.Decouper = info->decoupe;
            d.StatutAvac = info->pdociAvac;
            r.push_back(std::move(d));
        }
        return r;
    });
    // The list is loaded outside Appel, so an exception raised by the list itself is not turned
    // into a service error.
    ListeDocument.ChargerParRecordDLLCom(documents);
}

void TVarloYavBase::chargerTypes(TypeFacture TFact, TListeTypeDocument& liste) {
    // The list is emptied before the service is asked, so the former types are gone even when the
    // call fails.
    liste.Clear();
    liste.ChargerParRecordDLLCom(Types(TFact));
}

void TVarloYavBase::RecupererTypesDocuments(TListeTypeDocument& ListeTypeDocument) {
    chargerTypes(tfTous, ListeTypeDocument);
}

void TVarloYavBase::RecupererTypesDocumentsAchat(TListeTypeDocument& ListeTypeDocument) {
    chargerTypes(tfAchat, ListeTypeDocument);
}

void TVarloYavBase::RecupererTypesDocumentsVente(TListeTypeDocument& ListeTypeDocument) {
    chargerTypes(tfVente, ListeTypeDocument);
}

void TVarloYavBase::ActiverLogs(const QString& CheminFichier) {
    // The second argument asks for the trace file to be started afresh; the GED version below
    // passes false and keeps what is there.
    Appel(false, [&](IZuvVarlo& s) { return s.setLog(CheminFichier, true); });
}

// ---- GED service

TStockageGedYav StockageGed(const QString& CheminFichier, const QString& ArbogedId, const QString& DocNom,
                            const QString& Origine, const QString& ExoCode, const QString& Criteres,
                            int Signature, const QDateTime& DateDocument) {
    // Builds the storage record shared by the four ways of adding a document. It makes no service
    // call and checks neither the file nor the identifiers.
    TStockageGedYav s;
    s.Fichier = CheminFichier;
    s.ArbogedId = ArbogedId;
    s.DocNom = DocNom;
    s.Origine = Origine;
    s.ExoCode = ExoCode;
    s.iTypeSignature = Signature;
    // An invalid date leaves dateHeureCreation at its default. Otherwise year, month, day, hour
    // and minute are padded with zeros and joined, without the seconds: 5 March 2024 at 09:07:30
    // gives "202403050907".
    if (DateDocument.isValid()) {
        const QDate d = DateDocument.date();
        const QTime h = DateDocument.time();
        s.dateHeureCreation = QStringLiteral("%1%2%3%4%5")
                                  .arg(d.year(), 4, 10, QChar(u'0'))
                                  .arg(d.month(), 2, 10, QChar(u'0'))
                                  .arg(d.day(), 2, 10, QChar(u'0'))
                                  .arg(h.hour(), 2, 10, QChar(u'0'))
                                  .arg(h.minute(), 2, 10, QChar(u'0'));
    }
    // Criteria are written "CODE=value" and separated by semicolons, so a value cannot hold a
    // semicolon. "A=1; B ;=x;" gives A with "1" and B with an empty value; "=x" and the empty last
    // piece have no code and are skipped. Order and duplicates are kept.
    for (const QString& morceau : Criteres.split(u';')) {
        const QString m = morceau.trimmed();
        const qsizetype egal = m.indexOf(u'=');
        const QString code = (egal < 0 ? m : m.left(egal)).trimmed();
        if (code.isEmpty())
            continue;
        // Only the first equals sign separates, so "C=a=b" gives the value "a=b".
        s.criteres.emplace_back(code, egal < 0 ? QString() : m.mid(egal + 1).trimmed());
    }
    return s;
}

TRecupZuvGedBase::TRecupZuvGedBase() : TRecupZuvGedBase(ClassName()) {}

TRecupZuvGedBase::TRecupZuvGedBase(QString nomClasse) : TDialogueYavClientService(std::move(nomClasse)) {
    // An exception from the provider leaves the constructor. The destructor body then does not
    // run, so no disconnection is tried on a service that was never received.
    FService = FournisseurYavClient()->CreerGed();
}

TRecupZuvGedBase::~TRecupZuvGedBase() {
    DeconnecterAvantLiberation(FService.get());
}

bool TRecupZuvGedBase::Connecter(const QString& Utilisateur, const QString& MotDePasse,
                                 const QString& Adresse, const QString& NomBase) {
    return Appel(false, [&](IZuvGed& s) { return s.Connect(Utilisateur, MotDePasse, Adresse, NomBase); });
}

bool TRecupZuvGedBase::ConnecterService(const QString& Utilisateur, const QString& MotDePasse,
                                        const QString& Adresse, const QString& NomBase) {
    return Appel(false,
                 [&](IZuvGed& s) { return s.ConnectService(Utilisateur, MotDePasse, Adresse, NomBase); });
}

bool TRecupZuvGedBase::DefinirCodeDossier(const QString& CodeDossier) {
    return Appel(false, [&](IZuvGed& s) { return s.SetCodeDossier(CodeDossier); });
}

// The common path of the four additions: builds the storage record, lets ajout make the service
// call that differs, and returns the new document's identifier as text. An empty text means a
// refusal, an exception or a missing service. DernierArboGedId is set along the way and describes
// this addition only.
QString TRecupZuvGedBase::ajouterDocument(const TAjout& ajout, const QString& CheminFichier,
                                          const QString& ArbogedId, const QString& DocNom,
                                          const QString& Origine, const QString& ExoCode,
                                          const QString& Criteres, int Signature,
                                          const QDateTime& DateDocument) {
    // Reset before the call, so a failed addition does not leave the location of the previous
    // document.
    DernierArboGedId = 0;
    return Appel(QString(), [&](IZuvGed& s) {
        TStockageGedYav stockage = StockageGed(CheminFichier, ArbogedId, DocNom, Origine, ExoCode, Criteres,
                                               Signature, DateDocument);
        QString id;
        if (!ajout(s, stockage, id))
            return QString();
        const std::optional<int> numero = EntierDe(id);
        // The location is kept only for a numeric identifier other than 0. It is read from
        // stockage after the call and not from the ArbogedId parameter, because ajout receives the
        // record by reference and may have changed it. A location that is not a 32-bit integer
        // gives 0.
        if (numero && *numero != 0)
            DernierArboGedId = EntierDe(stockage.ArbogedId).value_or(0);
        // The identifier is returned as the service gave it, even "0" or a text that is not a
        // number; in those cases DernierArboGedId stays 0.
        return id;
    });
}

QString TRecupZuvGedBase::AjouterDocumentAuto(const QString& CheminFichier, const QString& ArbogedId,
                                              const QString& DocNom, const QString& Origine,
                                              const QString& ExoCode, const QString& Criteres, int Signature,
                                              const QDateTime& DateDocument, bool /*Diffusable: not sent*/) {
    return ajouterDocument(
        [](IZuvGed& s, TStockageGedYav& st, QString& id) { return s.ajouteDocumentAuto(st, id); },
        CheminFichier, ArbogedId, DocNom, Origine, ExoCode, Criteres, Signature, DateDocument);
}

QString TRecupZuvGedBase::AjouterDocumentCrypteAuto(const QString& CheminFichier, const QString& ArbogedId,
                                                    const QString& DocNom, const QString& Origine,
                                                    const QString& ExoCode, const QString& Criteres,
                                                    int Signature, const QDateTime& DateDocument,
                                                    bool /*Diffusable*/) {
    return ajouterDocument(
        [](IZuvGed& s, TStockageGedYav& st, QString& id) { return s.ajouteDocumentCrypteAuto(st, id); },
        CheminFichier, ArbogedId, DocNom, Origine, ExoCode, Criteres, Signature, DateDocument);
}

QString TRecupZuvGedBase::AjouterDocumentManuel(const QString& CheminFichier, const QString& ArbogedId,
                                                const QString& DocNom, const QString& Origine,
                                                const QString& ExoCode, const QString& Criteres,
                                                int Signature, const QDateTime& DateDocument,
                                                bool /*Diffusable*/, bool DansAutreDossier) {
    // Here the user's choice of another folder, DansAutreDossier, goes beside the record and not
    // in it, so the lambda captures it.
    return ajouterDocument([&](IZuvGed& s, TStockageGedYav& st,
                               QString& id) { return s.ajouteDocumentManuel(st, DansAutreDossier, id); },
                           CheminFichier, ArbogedId, DocNom, Origine, ExoCode, Criteres, Signature,
                           DateDocument);
}

QString TRecupZuvGedBase::AjouterDocumentSemiAuto(const QString& CheminFichier, const QString& ArbogedId,
                                                  const QString& DocNom, const QString& Origine,
                                                  const QString& ExoCode, const QString& Criteres,
                                                  int Signature, const QDateTime& DateDocument,
                                                  bool /*Diffusable*/, bool DansAutreDossier) {
    return ajouterDocument([&](IZuvGed& s, TStockageGedYav& st,
                               QString& id) { return s.ajouteDocumentSemiAuto(st, DansAutreDossier, id); },
                           CheminFichier, ArbogedId, DocNom, Origine, ExoCode, Criteres, Signature,
                           DateDocument);
}

QString TRecupZuvGedBase::CreerExercice(const QString& DateFinExercice, const QString& DateDebExercice) {
    return Appel(QString(), [&](IZuvGed& s) { return s.creerExercice(DateFinExercice, DateDebExercice); });
}

QString TRecupZuvGedBase::RecupererAnneeExercice(const QString& DateExercice) {
    return Appel(QString(), [&](IZuvGed& s) { return s.getCodeExerciceFromDate(DateExercice); });
}

QString TRecupZuvGedBase::RecupererLibelleAvecArboId(const QString& ArbogedId) {
    return Appel(QString(), [&](IZuvGed& s) { return s.getLibelleFromArbogedid(ArbogedId); });
}

QString TRecupZuvGedBase::RecupererLibelleAvecDAAID(qint64 DAA_ID) {
    // An unknown document gives a default record, and the label is then asked for with that
    // record's ArbogedId. The second call also clears the error texts of the first.
    const TZuvDocument document = RecupererZuvDocument(DAA_ID);
    return RecupererLibelleAvecArboId(document.ArbogedId);
}

TZuvDocument TRecupZuvGedBase::RecupererZuvDocument(qint64 DAA_ID) {
    // A document not found and a failed call both give a default record. RecupererInfoDocument
    // returns an empty optional instead, for callers who must tell a missing document from a blank
    // one.
    return Appel(TZuvDocument(),
                 [&](IZuvGed& s) { return s.getEnrDocument(Id(DAA_ID)).value_or(TZuvDocument()); });
}

// Common to the plain and encrypted readings: lire makes the service call, and an empty path is
// traced with the error text before it is returned.
QString TRecupZuvGedBase::fichier(qint64 DAA_ID,
                                  const std::function<QString(IZuvGed&, const QString&)>& lire) {
    const QString r = Appel(QString(), [&](IZuvGed& s) { return lire(s, Id(DAA_ID)); });
    if (r.isEmpty())
        TracerFichierIntrouvable("Erreur de récupération du fichier GED n°%1 : %2", DAA_ID,
                                 MessageErreurComplet());
    return r;
}

QString TRecupZuvGedBase::TrouverDocument(qint64 DAA_ID) {
    return fichier(DAA_ID, [](IZuvGed& s, const QString& id) { return s.getDocument(id); });
}

QString TRecupZuvGedBase::RecupererDocumentCrypte(qint64 DAA_ID) {
    return fichier(DAA_ID, [](IZuvGed& s, const QString& id) { return s.getDocumentCrypte(id); });
}

std::optional<TZuvDocument> TRecupZuvGedBase::RecupererInfoDocument(const QString& DAA_ID) {
    return Appel(std::optional<TZuvDocument>(), [&](IZuvGed& s) { return s.RecupererInfoDocument(DAA_ID); });
}

bool TRecupZuvGedBase::ModifierDocument(const TZuvDocument& Document) {
    return Appel(false, [&](IZuvGed& s) { return s.ModifierDocument(Document); });
}

bool TRecupZuvGedBase::AffecterCritere(qint64 Daaid, const QString& Code, const QString& Valeur) {
    return Appel(false, [&](IZuvGed& s) { return s.AffecterCritere(Id(Daaid), Code, Valeur); });
}

QStringList TRecupZuvGedBase::GetDocumentsAvecFiltreCritere(const QString& FiltreCritere) {
    return Appel(QStringList(), [&](IZuvGed& s) { return s.GetDocumentsAvecFiltreCritere(FiltreCritere); });
}

int TRecupZuvGedBase::SupprimerDocumentsAvecFiltreCritere(const QString& FiltreCritere) {
    // Search and deletion share one Appel, so if the search raises, nothing is deleted and the
    // result is 0.
    return Appel(
        0, [&](IZuvGed& s) { return s.SupprimerDocuments(s.GetDocumentsAvecFiltreCritere(FiltreCritere)); });
}

bool TRecupZuvGedBase::ActiverLogs(const QString& CheminFichier) {
    return Appel(false, [&](IZuvGed& s) { return s.setLog(CheminFichier, false); });
}

// ---- Management-export service

TLiaisonXumBase::TLiaisonXumBase() : TLiaisonXumBase(ClassName()) {}

TLiaisonXumBase::TLiaisonXumBase(QString nomClasse) : TDialogueYavClientService(std::move(nomClasse)) {
    FService = FournisseurYavClient()->CreerXum();
}

TLiaisonXumBase::~TLiaisonXumBase() {
    DeconnecterAvantLiberation(FService.get());
}

bool TLiaisonXumBase::Connecter(const QString& Utilisateur, const QString& MotDePasse, const QString& Adresse,
                                const QString& NomBase) {
    return Appel(false, [&](IZuvXum& s) { return s.Connect(Utilisateur, MotDePasse, Adresse, NomBase); });
}

bool TLiaisonXumBase::DefinirCodeDossier(const QString& CodeDossier) {
    return Appel(false, [&](IZuvXum& s) { return s.SetCodeDossier(CodeDossier); });
}

bool TLiaisonXumBase::VerifierXumActif() {
    return Appel(false, [](IZuvXum& s) { return s.isXumConfigure(); });
}

bool TLiaisonXumBase::VerifierDossierDansXum() {
    return Appel(false, [](IZuvXum& s) { return s.isXumDossierExiste(); });
}

int TLiaisonXumBase::AjouterCompteXum(const QString& Code, const QString& Libelle) {
    // -1 is the wrapper's own answer when the service is missing or raises; otherwise the
    // service's number comes back unchanged. CreerFichierJSON and EnvoyerExportDate follow the
    // same rule.
    return Appel(-1, [&](IZuvXum& s) { return s.AjouteCompteComptable(Code, Libelle); });
}

bool TLiaisonXumBase::Appliquer() {
    return Appel(false, [](IZuvXum& s) { return s.Applique(); });
}

int TLiaisonXumBase::CreerFichierJSON(const QString& Repertoire, const QString& DateDeb,
                                      const QString& DateFin, bool AvecPieceJointe) {
    return Appel(-1, [&](IZuvXum& s) {
        return s.EcrituresComptablesExport(Repertoire, DateDeb, DateFin, AvecPieceJointe);
    });
}

QString TLiaisonXumBase::RecupererExportDate() {
    return Appel(QString(), [](IZuvXum& s) { return s.getExportDate(); });
}

QString TLiaisonXumBase::RecupererDateDernierExport() {
    return Appel(QString(), [](IZuvXum& s) { return s.dateHeureLastExport(); });
}

int TLiaisonXumBase::EnvoyerExportDate(const QString& DateExport) {
    return Appel(-1, [&](IZuvXum& s) { return s.setExportDate(DateExport); });
}

// ---- Payroll service

namespace {

// Closes the call begun by the log line: after "FIZuvPaie.isWebUser(", the code S1 gives
// FIZuvPaie.isWebUser("S1") = and the result word follows.
QString Guillemets(const QString& code) {
    return u'"' + code + QStringLiteral("\") = ");
}
QString VraiFaux(bool r) {
    return r ? QStringLiteral("Vrai") : QStringLiteral("Faux");
}
QString TrueFalse(bool r) {
    return r ? QStringLiteral("True") : QStringLiteral("False");
}

// Success to the trace, failure to the error log.
void JournaliserPaie(bool succes, const QString& ligne) {
    if (succes)
        Tracer(QString(), ligne);
    else
        EcrireLigneErreur(ligne);
}

} // namespace

TZuvPaieYavClientBase::TZuvPaieYavClientBase(QString nomClasse)
    : TDialogueYavClientService(std::move(nomClasse)) {
    FService = FournisseurYavClient()->CreerPaie();
}

TZuvPaieYavClientBase::~TZuvPaieYavClientBase() {
    // Only a connection that succeeded is closed, whereas the portal, GED and export wrappers ask
    // for the disconnection whenever they have a service.
    Deconnecter();
}

QString TZuvPaieYavClientBase::finLigne(const QString& mot) const {
    // Must be called right after the service call, while its error texts are still there. Without
    // any error, "Vrai" gives "Vrai (/)". Reading the messages does not go through Appel, so it
    // does not clear them.
    return mot + QStringLiteral(" (") + MessageErreur() + u'/' + MessageErreurComplet() + u')';
}

bool TZuvPaieYavClientBase::Connecter(const QString& Utilisateur, const QString& MotDePasse,
                                      const QString& Adresse, const QString& NomBase) {
    // The result is remembered because connecterSiBesoin and Deconnecter decide on it; a failed
    // attempt marks the wrapper as not connected.
    estConnecte_ =
        Appel(false, [&](IZuvPaie& s) { return s.Connect(Utilisateur, MotDePasse, Adresse, NomBase); });
    return estConnecte_;
}

bool TZuvPaieYavClientBase::Connecter() {
    return Connecter(GetUtilisateur(), GetMotDePasse(), GetAdresse(), GetNomBase());
}

void TZuvPaieYavClientBase::Deconnecter() {
    if (!estConnecte_)
        return;
    Appel(false, [](IZuvPaie& s) { return s.Deconnect(); });
    // Cleared even when the service reports a failure, so a second call does nothing.
    estConnecte_ = false;
}

bool TZuvPaieYavClientBase::connecterSiBesoin() {
    // The identifiers of the parameterless Connecter are used only when no connection is open.
    // After a failure each later operation tries again.
    return estConnecte_ || Connecter();
}

// Connects when needed, then makes PCodeAdresse the service's current folder. With Optimise,
// asking again for the folder already selected returns true without a service call; after "D1", a
// second "D1" makes no SetCodeDossier. That shortcut also leaves the error texts of the previous
// call in place.
bool TZuvPaieYavClientBase::SelectionnerDossier(const QString& PCodeAdresse, bool Optimise) {
    if (!connecterSiBesoin())
        return false;
    if (!codeAdresse_.isEmpty() && codeAdresse_ == PCodeAdresse && Optimise)
        return true;
    codeAdresse_ = PCodeAdresse;
    const bool r = Appel(false, [&](IZuvPaie& s) { return s.SetCodeDossier(codeAdresse_); });
    JournaliserPaie(r, QStringLiteral("FIZuvPaie.SetCodeDossier(") + Guillemets(PCodeAdresse) +
                           finLigne(VraiFaux(r)));
    // A refused code is forgotten, so the next request for it goes to the service again and is not
    // answered by the shortcut. An empty code never takes the shortcut either.
    if (!r)
        codeAdresse_.clear();
    return r;
}

bool TZuvPaieYavClientBase::SelectionnerDossier() {
    return SelectionnerDossier(GetCodeDossier());
}

bool TZuvPaieYavClientBase::CreerOuMajBasePaie(const QString& PCodeAdresse,
                                               const QString& PeriodeSurCreation) {
    // The payroll call takes no folder of its own and works on the selected one, so the selection
    // must succeed first.
    if (!SelectionnerDossier(PCodeAdresse))
        return false;
    const bool r = Appel(false, [&](IZuvPaie& s) { return s.creeMajBaseZuvPaie(PeriodeSurCreation); });
    // The line carries the wrapper's method name, not the service's creeMajBaseZuvPaie, and does
    // not show the period. It goes to the trace even on failure, unlike the lines written by
    // JournaliserPaie.
    Tracer(QString(), QStringLiteral("FIZuvPaie.CreerOuMajBasePaie(") + Guillemets(PCodeAdresse) +
                          finLigne(VraiFaux(r)));
    return r;
}

bool TZuvPaieYavClientBase::CreerOuMajBasePaie() {
    return CreerOuMajBasePaie(GetCodeDossier());
}

bool TZuvPaieYavClientBase::CreerOuMajBasePaieSurPeriode(const QString& Periode) {
    return CreerOuMajBasePaie(GetCodeDossier(), Periode);
}

bool TZuvPaieYavClientBase::EstUtilisateurWeb(const QString& CodeSal, const QString& PCodeAdresse) {
    if (!SelectionnerDossier(PCodeAdresse))
        return false;
    const bool r = Appel(false, [&](IZuvPaie& s) { return s.isWebUser(CodeSal); });
    Tracer(QString(), QStringLiteral("FIZuvPaie.isWebUser(") + Guillemets(CodeSal) + finLigne(VraiFaux(r)));
    return r;
}

bool TZuvPaieYavClientBase::EstUtilisateurWeb(const QString& CodeSal) {
    return EstUtilisateurWeb(CodeSal, GetCodeDossier());
}

std::optional<TParametresPaieYav> TZuvPaieYavClientBase::RecupererParametres() {
    // Only the connection is ensured here; no folder is selected, so a caller who depends on one
    // calls SelectionnerDossier before.
    if (!connecterSiBesoin())
        return std::nullopt;
    std::optional<TParametresPaieYav> r =
        Appel(std::optional<TParametresPaieYav>(), [](IZuvPaie& s) { return s.RecupererParametres(); });
    JournaliserPaie(r.has_value(), QStringLiteral("FIZuvPaie.RecupererParametres() = ") +
                                       finLigne(r ? QStringLiteral("Params") : QStringLiteral("<vide>")));
    return r;
}

bool TZuvPaieYavClientBase::AjouterEnregPptBord(qint64 IdAdr, const QString& Periode) {
    if (!connecterSiBesoin())
        return false;
    const bool r = Appel(false, [&](IZuvPaie& s) { return s.AjouterEnregPptBord(IdAdr, Periode); });
    // "-1" and "0" are only the words written to the log for true and false; the caller receives
    // the boolean.
    JournaliserPaie(r, QStringLiteral("FIZuvPaie.AjouterEnregPptBord() = ") +
                           finLigne(r ? QStringLiteral("-1") : QStringLiteral("0")));
    return r;
}

bool TZuvPaieYavClientBase::MettreAJourPeriodeTolviPptBord(qint64 IdAdr, const QString& Periode) {
    if (!connecterSiBesoin())
        return false;
    const bool r =
        Appel(false, [&](IZuvPaie& s) { return s.MettreAJourPeriodeTolviPptBord(IdAdr, Periode); });
    JournaliserPaie(r,
                    QStringLiteral("FIZuvPaie.MettreAJourPeriodeTolviPptBord() = ") + finLigne(TrueFalse(r)));
    return r;
}

bool TZuvPaieYavClientBase::ObtenirPeriodeTolviPptBord(qint64 IdAdr, QString& Periode) {
    if (!connecterSiBesoin())
        return false;
    // The service call has no result, so success means that it did not raise and that no error
    // text remains. MessageErreur also asks the service for its own text, which catches a failure
    // reported without an exception. Periode is handed straight to the service, so its content is
    // not to be relied on when the result is false.
    const bool r = Executer([&](IZuvPaie& s) { s.ObtenirPeriodeTolviPptBord(IdAdr, Periode); }) &&
                   MessageErreur().isEmpty();
    JournaliserPaie(r, QStringLiteral("FIZuvPaie.ObtenirPeriodeTolviPptBord() = ") + finLigne(TrueFalse(r)));
    return r;
}

// ---- Tele-declaration service

TZuvWSVOVUzoBase::TZuvWSVOVUzoBase() : TZuvWSVOVUzoBase(ClassName()) {}

TZuvWSVOVUzoBase::TZuvWSVOVUzoBase(QString nomClasse) : TDialogueYavClientService(std::move(nomClasse)) {
    FService = FournisseurYavClient()->CreerWSVovUzo();
    // Must come after FService is set: in trace mode Create hands the trace file to the service,
    // and without a service that step fails and raises. If it raises, the base class, already
    // built, still frees the service object.
    Create();
}

bool TZuvWSVOVUzoBase::Connecter(const QString& Utilisateur, const QString& MotDePasse,
                                 const QString& Adresse, const QString& NomBase) {
    return Appel(false,
                 [&](IZuvWSVovUzo& s) { return s.Connect(Utilisateur, MotDePasse, Adresse, NomBase); });
}

void TZuvWSVOVUzoBase::ParametrerIdentifiants(const QString& UtilisateurMarqueBlanche,
                                              const QString& MotDePasseMarqueBlanche,
                                              const QString& UtilisateurCabinet,
                                              const QString& MotDePasseCabinet) {
    // Nothing is returned, so a failure shows only in MessageErreur, which the caller must read
    // before any other call.
    Executer([&](IZuvWSVovUzo& s) {
        s.ParametrerIdentifiants(UtilisateurMarqueBlanche, MotDePasseMarqueBlanche, UtilisateurCabinet,
                                 MotDePasseCabinet);
    });
}

void TZuvWSVOVUzoBase::ParametrerIdentifiants(const QString& aUtilisateurCabinet,
                                              const QString& aMotDePasseCabinet) {
    Executer([&](IZuvWSVovUzo& s) { s.ParametrerIdentifiants(aUtilisateurCabinet, aMotDePasseCabinet); });
}

bool TZuvWSVOVUzoBase::ParametrerCheminReception(const QString& CheminReception) {
    return Appel(false, [&](IZuvWSVovUzo& s) { return s.ParametrerCheminReception(CheminReception); });
}

QString TZuvWSVOVUzoBase::DeposerDocument(const QString& NomEnvoi, int TeleProcedure,
                                          const QString& CheminFichier, bool EnvoiReel) {
    return Appel(QString(), [&](IZuvWSVovUzo& s) {
        return s.DeposerDocument(NomEnvoi, TeleProcedure, CheminFichier, EnvoiReel);
    });
}

QStringList TZuvWSVOVUzoBase::RecupererCR(const QString& DeclarationID, bool RecupACS, bool EnvoiReel) {
    return Appel(QStringList(), [&](IZuvWSVovUzo& s) {
        QStringList r;
        for (const QString& chemin : s.RecupererCR(DeclarationID, RecupACS, EnvoiReel)) {
            // the service may give paths with either separator
            const qsizetype fin = std::max(chemin.lastIndexOf(u'/'), chemin.lastIndexOf(u'\\'));
            // Keeps the file name alone, cut after whichever separator comes last: "C:\crs\a.pdf"
            // gives "a.pdf". Without a separator, fin is -1 and the whole text is kept.
            r << chemin.mid(fin + 1);
        }
        return r;
    });
}

QStringList TZuvWSVOVUzoBase::RecupererDeclarationsID(const QString& DepotId, bool EnvoiReel) {
    return Appel(QStringList(),
                 [&](IZuvWSVovUzo& s) { return s.RecupererDeclarationsID(DepotId, EnvoiReel); });
}

TWSVOVUzoIdentDest TZuvWSVOVUzoBase::RecupererIdentifiantDestinataire(const QString& DeclarationId) {
    return Appel(TWSVOVUzoIdentDest(), [&](IZuvWSVovUzo& s) {
        const QStringList l = s.RecupererIdentifiantDestinataire(DeclarationId);
        TWSVOVUzoIdentDest r;
        // value() gives an empty text when the list is too short, so an answer of no or one
        // element leaves the remaining fields empty, where an indexed access would be out of
        // range.
        r.Destinataire = l.value(0);
        r.Infent = l.value(1);
        return r;
    });
}
