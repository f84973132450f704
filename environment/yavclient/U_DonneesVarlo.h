// The deposit portal's basket in memory: document types, documents, their lists and a small
// cache. Filled either from the portal web service's JSON answers or from the records of the
// central client's deposit-portal service; both end in the same objects. Lists own their
// objects, and a document owns its type.
#pragma once
#include "environment/yavclient/U_DialogueYavClientType.h"

#include <QtCore/QString>
#include <QtCore/QtGlobal>
#include <memory>
#include <nlohmann/json_fwd.hpp>
#include <vector>

class TTypeDocument {
public:
    explicit TTypeDocument(const nlohmann::json& Jo);
    explicit TTypeDocument(const TypeVarlo& TypePaniere);

    // Keys "idID" (the id as text, -1 when not a 32-bit integer), "sLibelle", "famille",
    // "bDefaut"; each read only when present.
    void LoadFromJSon(const nlohmann::json& Jo);
    // IdId and Libelle from the record; Famille and Defaut unchanged.
    void ChargerParRecordDLLCom(const TypeVarlo& TypePaniere);

    qint32 IdId() const { return idId_; }
    const QString& Libelle() const { return libelle_; }
    qint32 Famille() const { return famille_; }
    bool Defaut() const { return defaut_; }

private:
    qint32 idId_ = 0;
    QString libelle_;
    qint32 famille_ = 0;
    bool defaut_ = false;
};

class TListeTypeDocument {
public:
    int Count() const { return int(items_.size()); }
    TTypeDocument* Items(int i) const { return items_.at(size_t(i)).get(); }
    // Takes the type; its index.
    int Add(std::unique_ptr<TTypeDocument> Type);
    void Clear() { items_.clear(); }
    // Appends one type per element of a JSON array (the list is not emptied first); raises
    // Exception when the text is not a JSON array.
    void LoadFromJSon(const QString& Json);
    // Appends one type per record.
    void ChargerParRecordDLLCom(const TArrayOfZuvTypeVarlo& ListeTypeVarlo);

private:
    std::vector<std::unique_ptr<TTypeDocument>> items_;
};

class TDocument {
public:
    explicit TDocument(const nlohmann::json& Jo);
    // A document for a file: its extension upper-cased without the dot, its name without extension.
    explicit TDocument(const QString& CheminDoc);
    explicit TDocument(const TypeInfoDocVarlo& InfoDocVarlo);

    // Keys "id" (text of a 64-bit integer, -1 when not a number), "datedepot", "commentaire",
    // "extension", "nom", "traitement", "reserve" and "type" (updates the owned type, or creates
    // it); each read only when present.
    void LoadFromJSon(const nlohmann::json& Jo);
    void ChargerParRecordDLLCom(const TypeInfoDocVarlo& InfoDocVarlo);

    qint64 ID() const { return id_; }
    qint32 StatutAvac() const { return statutAvac_; }
    const QString& DateDepot() const { return dateDepot_; }
    const QString& Commentaire() const { return commentaire_; }
    const QString& Extension() const { return extension_; }
    const QString& Nom() const { return nom_; }
    const QString& Traitement() const { return traitement_; }
    QString CheminFic;
    TTypeDocument* TypeDocument() const { return type_.get(); }
    bool Reserve = false;

private:
    void ChargerType(const TypeVarlo& type);

    qint64 id_ = 0;
    qint32 statutAvac_ = 0;
    QString dateDepot_, commentaire_, extension_, nom_, traitement_;
    std::unique_ptr<TTypeDocument> type_;
};

class TListeDocument {
public:
    int Count() const { return int(items_.size()); }
    TDocument* Items(int i) const { return items_.at(size_t(i)).get(); }
    int Add(std::unique_ptr<TDocument> Document);
    void Clear() { items_.clear(); }
    bool AuMoinsUnCommentaire() const { return auMoinsUnCommentaire_; }

    // First index whose ID matches, -1 when none.
    int IndexOfDocument(qint64 ID) const;
    // Frees and removes the document; its former index or -1. AuMoinsUnCommentaire is recomputed.
    int SupprimerDocument(qint64 ID);
    // Empties the list, loads one document per element of a JSON array, sorts by Nom (ordinal,
    // case-sensitive) and computes AuMoinsUnCommentaire (a document not reserved has a comment).
    // Raises Exception when the text is not a JSON array.
    void LoadFromJSon(const QString& Json);
    // Empties the list and appends one document per record, in order (no sort; the comment flag
    // is left as it was).
    void ChargerParRecordDLLCom(const TArrayOfInfoDocVarlo& ListeInfoDocVarlo);

private:
    void CalculerCommentaire();

    std::vector<std::unique_ptr<TDocument>> items_;
    bool auMoinsUnCommentaire_ = false;
};

enum TStatutDocument { tsdReserve, tsdNonReserve };

class TCacheListeDocument {
public:
    TCacheListeDocument() : liste_(std::make_unique<TListeDocument>()) {}

    TListeDocument& ListeDocument() const { return *liste_; }
    // Replaces the list (a null list is replaced by an empty one).
    void SetListeDocument(std::unique_ptr<TListeDocument> Liste);
    void Effacer() { liste_->Clear(); }
    // The document of that ID, nullptr when none.
    TDocument* Document(qint64 ID) const;
    // True when the document exists and its reservation changed to the status given.
    bool ChangerStatutDocument(qint64 ID, TStatutDocument Statut);

private:
    std::unique_ptr<TListeDocument> liste_;
};
