/*
 * Builds the deposit portal's documents and document types from two sources, JSON text and the
 * client component's records, into the same objects. A list loader makes one object per element,
 * and that object reads its own fields. Unreadable JSON raises before a list is touched, while an
 * odd value inside an element falls back to a default or is skipped. Type lists append to what
 * they hold, whereas document lists are emptied first. The cache at the end owns one document list
 * and finds documents in it by id.
 */
#include "environment/yavclient/U_DonneesVarlo.h"

#include "platform/Exception.h"

#include <QtCore/QFileInfo>
#include <algorithm>
#include <limits>
#include <nlohmann/json.hpp>

namespace {

using json = nlohmann::json;

// Booleans, null, arrays and objects give an empty text. Integers are tested before other numbers
// because the double conversion keeps six significant digits: 1234567 would come out as
// "1.23457e+06".
QString texteValeur(const json& v) {
    if (v.is_string())
        return QString::fromStdString(v.get<std::string>());
    if (v.is_number_integer())
        return QString::number(v.get<qint64>());
    if (v.is_number())
        return QString::number(v.get<double>());
    return QString();
}

// Reads the key when present; false otherwise.
bool trouverCle(const json& jo, const char* cle, const json*& valeur) {
    if (!jo.is_object())
        return false;
    const auto it = jo.find(cle);
    if (it == jo.end())
        return false;
    // Points into jo, so it must not outlive it.
    valeur = &*it;
    return true;
}

// An absent key leaves the field as it was; a null value empties it.
void lireCleTexte(const json& jo, const char* cle, QString& champ) {
    const json* v = nullptr;
    if (trouverCle(jo, cle, v))
        champ = texteValeur(*v);
}

// Only a JSON true or false is taken: the text "true" leaves the field unchanged.
void lireCleBooleen(const json& jo, const char* cle, bool& champ) {
    const json* v = nullptr;
    if (trouverCle(jo, cle, v) && v->is_boolean())
        champ = v->get<bool>();
}

// An integer as text or number: its value, Defaut when it is neither or out of range.
qint64 entierBorne(const json& v, qint64 min, qint64 max, qint64 defaut) {
    bool ok = false;
    qint64 n = 0;
    if (v.is_number_integer()) {
        // Without this test a larger unsigned value would wrap: 9223372036854775808 would be read
        // as a negative number.
        if (v.is_number_unsigned() && v.get<quint64>() > quint64(std::numeric_limits<qint64>::max()))
            return defaut;
        n = v.get<qint64>();
        ok = true;
    } else if (v.is_string()) {
        // Empty text or "12a" leaves ok false and so gives the default.
        n = QString::fromStdString(v.get<std::string>()).trimmed().toLongLong(&ok);
    }
    if (!ok || n < min || n > max)
        return defaut;
    return n;
}

json analyserTableau(const QString& texteJson) {
    // With exceptions off, malformed text yields a discarded value, which is not an array: the one
    // test below covers both cases.
    json j = json::parse(texteJson.toStdString(), nullptr, false);
    if (!j.is_array())
        throw Exception(QStringLiteral("La réponse du portail n'est pas une liste JSON valide."));
    return j;
}

qint64 idDocument(const QString& id) {
    bool ok = false;
    const qint64 n = id.trimmed().toLongLong(&ok);
    return ok ? n : -1;
}

} // namespace

// ---- TTypeDocument

TTypeDocument::TTypeDocument(const json& Jo) {
    LoadFromJSon(Jo);
}

TTypeDocument::TTypeDocument(const TypeVarlo& TypePaniere) {
    ChargerParRecordDLLCom(TypePaniere);
}

void TTypeDocument::LoadFromJSon(const json& Jo) {
    const json* v = nullptr;
    // The range check comes before the cast, so 3000000000 gives -1 instead of a truncated id.
    if (trouverCle(Jo, "idID", v))
        idId_ = qint32(
            entierBorne(*v, std::numeric_limits<qint32>::min(), std::numeric_limits<qint32>::max(), -1));
    lireCleTexte(Jo, "sLibelle", libelle_);
    if (trouverCle(Jo, "famille", v))
        famille_ = qint32(
            entierBorne(*v, std::numeric_limits<qint32>::min(), std::numeric_limits<qint32>::max(), 0));
    lireCleBooleen(Jo, "bDefaut", defaut_);
}

// The record carries no family or default flag, so both keep their values.
void TTypeDocument::ChargerParRecordDLLCom(const TypeVarlo& TypePaniere) {
    idId_ = TypePaniere.Id;
    libelle_ = TypePaniere.Libelle;
}

// ---- TListeTypeDocument

int TListeTypeDocument::Add(std::unique_ptr<TTypeDocument> Type) {
    items_.push_back(std::move(Type));
    return Count() - 1;
}

void TListeTypeDocument::LoadFromJSon(const QString& Json) {
    for (const json& element : analyserTableau(Json))
        Add(std::make_unique<TTypeDocument>(element));
}

void TListeTypeDocument::ChargerParRecordDLLCom(const TArrayOfZuvTypeVarlo& ListeTypeVarlo) {
    for (const TypeVarlo& t : ListeTypeVarlo)
        Add(std::make_unique<TTypeDocument>(t));
}

// ---- TDocument

TDocument::TDocument(const json& Jo) {
    LoadFromJSon(Jo);
}

TDocument::TDocument(const QString& CheminDoc) : CheminFic(CheminDoc) {
    // Backslashes are converted on a copy so that a Windows path splits on any platform; CheminFic
    // keeps the original. "C:\depot\facture.v2.pdf" gives the name "facture.v2" and the extension
    // "PDF".
    const QFileInfo fichier(QString(CheminDoc).replace(u'\\', u'/'));
    extension_ = fichier.suffix().toUpper();
    nom_ = fichier.completeBaseName();
}

TDocument::TDocument(const TypeInfoDocVarlo& InfoDocVarlo) {
    ChargerParRecordDLLCom(InfoDocVarlo);
}

void TDocument::LoadFromJSon(const json& Jo) {
    const json* v = nullptr;
    if (trouverCle(Jo, "id", v))
        id_ = entierBorne(*v, std::numeric_limits<qint64>::min(), std::numeric_limits<qint64>::max(), -1);
    lireCleTexte(Jo, "datedepot", dateDepot_);
    lireCleTexte(Jo, "commentaire", commentaire_);
    lireCleTexte(Jo, "extension", extension_);
    lireCleTexte(Jo, "nom", nom_);
    lireCleTexte(Jo, "traitement", traitement_);
    lireCleBooleen(Jo, "reserve", Reserve);
    if (trouverCle(Jo, "type", v)) {
        // Reloading in place keeps the values of keys missing from the new JSON.
        if (type_)
            type_->LoadFromJSon(*v);
        else
            type_ = std::make_unique<TTypeDocument>(*v);
    }
}

void TDocument::ChargerType(const TypeVarlo& type) {
    if (type_)
        type_->ChargerParRecordDLLCom(type);
    else
        type_ = std::make_unique<TTypeDocument>(type);
}

void TDocument::ChargerParRecordDLLCom(const TypeInfoDocVarlo& InfoDocVarlo) {
    id_ = idDocument(InfoDocVarlo.ID);
    statutAvac_ = InfoDocVarlo.StatutAvac;
    nom_ = InfoDocVarlo.NomFichier;
    const qsizetype point = nom_.lastIndexOf(u'.');
    // At most five characters after the last dot: "a.facturx" gives "FACTU". Without the test for
    // no dot, mid would start at 0 and return the start of the name.
    extension_ = point < 0 ? QString() : nom_.mid(point + 1, 5).toUpper();
    Reserve = InfoDocVarlo.Reserve;
    ChargerType(InfoDocVarlo.TypeVarlo);
}

// ---- TListeDocument

int TListeDocument::Add(std::unique_ptr<TDocument> Document) {
    items_.push_back(std::move(Document));
    return Count() - 1;
}

int TListeDocument::IndexOfDocument(qint64 ID) const {
    for (size_t i = 0; i < items_.size(); ++i)
        if (items_[i]->ID() == ID)
            return int(i);
    return -1;
}

// Returns the position held before removal, or -1 when the id is absent. The document is destroyed
// with its entry, so pointers to it become invalid.
int TListeDocument::SupprimerDocument(qint64 ID) {
    const int index = IndexOfDocument(ID);
    if (index >= 0)
        items_.erase(items_.begin() + index);
    CalculerCommentaire();
    return index;
}

// Comments on reserved documents do not count; an empty list gives false.
void TListeDocument::CalculerCommentaire() {
    auMoinsUnCommentaire_ =
        std::any_of(items_.begin(), items_.end(), [](const std::unique_ptr<TDocument>& d) {
            return !d->Commentaire().isEmpty() && !d->Reserve;
        });
}

void TListeDocument::LoadFromJSon(const QString& Json) {
    // Parsed before Clear, so an invalid answer leaves the current list intact.
    const json tableau = analyserTableau(Json);
    Clear();
    for (const json& element : tableau)
        Add(std::make_unique<TDocument>(element));
    // Case-sensitive order puts "Zoe" before "achat"; documents with equal names stay in the order
    // received.
    std::stable_sort(items_.begin(), items_.end(),
                     [](const std::unique_ptr<TDocument>& a, const std::unique_ptr<TDocument>& b) {
                         return QString::compare(a->Nom(), b->Nom(), Qt::CaseSensitive) < 0;
                     });
    CalculerCommentaire();
}

void TListeDocument::ChargerParRecordDLLCom(const TArrayOfInfoDocVarlo& ListeInfoDocVarlo) {
    Clear();
    for (const TypeInfoDocVarlo& d : ListeInfoDocVarlo)
        Add(std::make_unique<TDocument>(d));
}

// ---- TCacheListeDocument

void TCacheListeDocument::SetListeDocument(std::unique_ptr<TListeDocument> Liste) {
    // A null list becomes an empty one, so the lookups can use liste_ without testing it.
    liste_ = Liste ? std::move(Liste) : std::make_unique<TListeDocument>();
}

// The list keeps ownership of the returned document; null when the id is unknown.
TDocument* TCacheListeDocument::Document(qint64 ID) const {
    const int index = liste_->IndexOfDocument(ID);
    return index < 0 ? nullptr : liste_->Items(index);
}

// True only when the reservation really changes: an unknown id or a document already in that state
// gives false. Any status other than tsdReserve means not reserved.
bool TCacheListeDocument::ChangerStatutDocument(qint64 ID, TStatutDocument Statut) {
    TDocument* d = Document(ID);
    const bool reserve = Statut == tsdReserve;
    if (!d || d->Reserve == reserve)
        return false;
    d->Reserve = reserve;
    return true;
}
