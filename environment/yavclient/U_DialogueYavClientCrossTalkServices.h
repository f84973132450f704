// Wrappers of the central client component's dossier services: the deposit portal, the GED, the
// management export, the payroll and the tele-declaration. They follow the base wrapper's rules
// (U_DialogueYavClientCrossTalk): only construction raises, every operation turns a failure of the
// service into false, empty or a default record and keeps its texts.
#pragma once
#include "environment/yavclient/U_DialogueYavClientCrossTalk.h"

// ---- Deposit portal service

class TListeDocument;
class TListeTypeDocument;

enum TypeFacture { tfTous, tfAchat, tfVente };

// Document ids cross to the service as decimal text.
class TVarloYavBase : public TDialogueYavClientService<IZuvVarlo> {
public:
    TVarloYavBase();
    ~TVarloYavBase() override;
    static QString ClassName() { return QStringLiteral("TVarloYavBase"); }

    // First purchase and sale types of the portal (Id 0, "Tous" until RenseignerType finds one).
    TypeVarlo VarloFactureAchat{0, QStringLiteral("Tous")};
    TypeVarlo VarloFactureVente{0, QStringLiteral("Tous")};

    bool Connecter(const QString& Utilisateur, const QString& MotDePasse, const QString& Adresse,
                   const QString& NomBase);
    bool ConnecterService(const QString& Utilisateur, const QString& MotDePasse, const QString& Adresse,
                          const QString& NomBase);
    // Selects the dossier by its code, or by its SIRET when the code is empty.
    bool DefinirCodeDossier(const QString& CodeDossier, const QString& Siret);
    // False when the deposit type is unknown to the portal.
    bool DeposerDocument(const QString& NomFichier, const QVariant& TypeDepot);
    bool DeposerDocumentDecoupe(const QString& Nom, const QVariant& TypeDepot, const QString& Directory);
    bool SupprimerDocument(qint64 DocID);
    // The types of that kind; a type id that is not an integer gives Id -1.
    TArrayOfZuvTypeVarlo Types(TypeFacture TFact);
    void RenseignerType();
    // The new GED document id; -1 when the transfer fails, its answer is not an integer or the
    // service is missing.
    virtual int TransfertDocumentEnGed(qint64 DocID, qint64 ArbogedID, const QDate& DateDoc,
                                       const QString& Nom, const QString& CheminDocument = QString());
    // Path of the extracted file; empty (and a trace line) when it could not be had.
    virtual QString ExtraireDocument(qint64 DocID, const QString& CheminDocument = QString());
    void LibererDocument(qint64 DocID);
    bool ReserverDocument(qint64 DocID);
    QString RecupererOCRDocument(qint64 DocID, const QString& CheminDocument = QString());
    bool IndiquerDecoupageDocument(qint64 DocID);
    bool ModifierStatutAVAC(qint64 DocID, int Statut);
    bool AjouterCodeErreurAVAC(qint64 DocID, int CodeErreur);
    // The document; when it cannot be read, the default record (TypeVarlo.Id -1, FacturX true).
    TypeInfoDocVarlo RecupererInfosDocument(qint64 DocID);
    // The documents of type IdId (all types when no type has that id) with that reservation.
    void RecupererDocuments(int IdId, bool DocumentReserve, TListeDocument& ListeDocument);
    void RecupererTypesDocuments(TListeTypeDocument& ListeTypeDocument);
    void RecupererTypesDocumentsAchat(TListeTypeDocument& ListeTypeDocument);
    void RecupererTypesDocumentsVente(TListeTypeDocument& ListeTypeDocument);
    void ActiverLogs(const QString& CheminFichier);

protected:
    // AvecService false: no service object (a descendant that reaches the portal otherwise).
    explicit TVarloYavBase(QString nomClasse, bool AvecService = true);

private:
    bool modifierDocument(qint64 DocID, const std::function<void(TInfoDocumentVarloYav&)>& modifier);
    void chargerTypes(TypeFacture TFact, TListeTypeDocument& liste);
};

// ---- GED service

class TRecupZuvGedBase : public TDialogueYavClientService<IZuvGed> {
public:
    TRecupZuvGedBase();
    ~TRecupZuvGedBase() override;
    static QString ClassName() { return QStringLiteral("TRecupZuvGedBase"); }

    // Folder where the last added document landed (0 when the addition gave no id).
    int DernierArboGedId = 0;

    bool Connecter(const QString& Utilisateur, const QString& MotDePasse, const QString& Adresse,
                   const QString& NomBase);
    bool ConnecterService(const QString& Utilisateur, const QString& MotDePasse, const QString& Adresse,
                          const QString& NomBase);
    bool DefinirCodeDossier(const QString& CodeDossier);
    // Criteres: "code=valeur" pairs separated by ";". DateDocument null: no creation date. Diffusable
    // is not sent to the service. Result: the new document id (empty on failure).
    QString AjouterDocumentAuto(const QString& CheminFichier, const QString& ArbogedId, const QString& DocNom,
                                const QString& Origine, const QString& ExoCode, const QString& Criteres,
                                int Signature, const QDateTime& DateDocument, bool Diffusable);
    QString AjouterDocumentCrypteAuto(const QString& CheminFichier, const QString& ArbogedId,
                                      const QString& DocNom, const QString& Origine, const QString& ExoCode,
                                      const QString& Criteres, int Signature, const QDateTime& DateDocument,
                                      bool Diffusable);
    QString AjouterDocumentManuel(const QString& CheminFichier, const QString& ArbogedId,
                                  const QString& DocNom, const QString& Origine, const QString& ExoCode,
                                  const QString& Criteres, int Signature, const QDateTime& DateDocument,
                                  bool Diffusable, bool DansAutreDossier);
    QString AjouterDocumentSemiAuto(const QString& CheminFichier, const QString& ArbogedId,
                                    const QString& DocNom, const QString& Origine, const QString& ExoCode,
                                    const QString& Criteres, int Signature, const QDateTime& DateDocument,
                                    bool Diffusable, bool DansAutreDossier);
    QString CreerExercice(const QString& DateFinExercice, const QString& DateDebExercice);
    QString RecupererAnneeExercice(const QString& DateExercice);
    QString RecupererLibelleAvecArboId(const QString& ArbogedId);
    QString RecupererLibelleAvecDAAID(qint64 DAA_ID);
    // The document's record; an empty record when it cannot be read.
    TZuvDocument RecupererZuvDocument(qint64 DAA_ID);
    // Path of the file; empty (and a trace line) when it could not be had.
    QString TrouverDocument(qint64 DAA_ID);
    QString RecupererDocumentCrypte(qint64 DAA_ID);
    std::optional<TZuvDocument> RecupererInfoDocument(const QString& DAA_ID);
    bool ModifierDocument(const TZuvDocument& Document);
    bool AffecterCritere(qint64 Daaid, const QString& Code, const QString& Valeur);
    // One document id per element.
    QStringList GetDocumentsAvecFiltreCritere(const QString& FiltreCritere);
    // Number of documents deleted; 0 on any failure.
    int SupprimerDocumentsAvecFiltreCritere(const QString& FiltreCritere);
    bool ActiverLogs(const QString& CheminFichier);

protected:
    explicit TRecupZuvGedBase(QString nomClasse);

private:
    using TAjout = std::function<bool(IZuvGed&, TStockageGedYav&, QString&)>;
    QString ajouterDocument(const TAjout& ajout, const QString& CheminFichier, const QString& ArbogedId,
                            const QString& DocNom, const QString& Origine, const QString& ExoCode,
                            const QString& Criteres, int Signature, const QDateTime& DateDocument);
    QString fichier(qint64 DAA_ID, const std::function<QString(IZuvGed&, const QString&)>& lire);
};

// The storage object of a GED addition: date as "yyyymmddhhnn" when valid, the criteria cut from
// "code=valeur;..." (pieces trimmed, split at the first "=", both sides trimmed, empty codes left out).
TStockageGedYav StockageGed(const QString& CheminFichier, const QString& ArbogedId, const QString& DocNom,
                            const QString& Origine, const QString& ExoCode, const QString& Criteres,
                            int Signature, const QDateTime& DateDocument);

// ---- Management-export service

class TLiaisonXumBase : public TDialogueYavClientService<IZuvXum> {
public:
    TLiaisonXumBase();
    ~TLiaisonXumBase() override;
    static QString ClassName() { return QStringLiteral("TLiaisonXumBase"); }

    bool Connecter(const QString& Utilisateur, const QString& MotDePasse, const QString& Adresse,
                   const QString& NomBase);
    bool DefinirCodeDossier(const QString& CodeDossier);
    bool VerifierXumActif();
    bool VerifierDossierDansXum();
    // The service's answers; -1 when the call fails.
    int AjouterCompteXum(const QString& Code, const QString& Libelle);
    bool Appliquer();
    int CreerFichierJSON(const QString& Repertoire, const QString& DateDeb, const QString& DateFin,
                         bool AvecPieceJointe);
    QString RecupererExportDate();
    QString RecupererDateDernierExport();
    int EnvoyerExportDate(const QString& DateExport);

protected:
    explicit TLiaisonXumBase(QString nomClasse);
};

// ---- Payroll service

// Its operations leave a line in the trace or the error log: the prefix, the code in quotes for
// those that name one, the result word, then the service's texts in parentheses.
class TZuvPaieYavClientBase : public TDialogueYavClientService<IZuvPaie> {
public:
    ~TZuvPaieYavClientBase() override;
    static QString ClassName() { return QStringLiteral("TZuvPaieYavClientBase"); }

    bool EstConnecte() const { return estConnecte_; }
    const QString& CodeAdresse() const { return codeAdresse_; }

    bool Connecter(const QString& Utilisateur, const QString& MotDePasse, const QString& Adresse,
                   const QString& NomBase);
    bool Connecter();
    void Deconnecter();
    // Optimise: the dossier already selected is not selected again.
    bool SelectionnerDossier(const QString& PCodeAdresse, bool Optimise = true);
    bool SelectionnerDossier();
    bool CreerOuMajBasePaie(const QString& PCodeAdresse, const QString& PeriodeSurCreation = QString());
    bool CreerOuMajBasePaie();
    bool CreerOuMajBasePaieSurPeriode(const QString& Periode);
    bool EstUtilisateurWeb(const QString& CodeSal, const QString& PCodeAdresse);
    bool EstUtilisateurWeb(const QString& CodeSal);
    std::optional<TParametresPaieYav> RecupererParametres();
    bool AjouterEnregPptBord(qint64 IdAdr, const QString& Periode);
    bool MettreAJourPeriodeTolviPptBord(qint64 IdAdr, const QString& Periode);
    bool ObtenirPeriodeTolviPptBord(qint64 IdAdr, QString& Periode);

protected:
    explicit TZuvPaieYavClientBase(QString nomClasse);

    virtual QString GetUtilisateur() = 0;
    virtual QString GetMotDePasse() = 0;
    virtual QString GetAdresse() = 0;
    virtual QString GetNomBase() = 0;
    virtual QString GetCodeDossier() = 0;

private:
    bool connecterSiBesoin();
    // The line's end: the result word and the service's texts.
    QString finLigne(const QString& mot) const;
    bool estConnecte_ = false;
    QString codeAdresse_;
};

// ---- Tele-declaration service

class TZuvWSVOVUzoBase : public TDialogueYavClientService<IZuvWSVovUzo> {
public:
    TZuvWSVOVUzoBase();
    static QString ClassName() { return QStringLiteral("TZuvWSVOVUzoBase"); }

    bool Connecter(const QString& Utilisateur, const QString& MotDePasse, const QString& Adresse,
                   const QString& NomBase);
    // White-label and firm accounts.
    void ParametrerIdentifiants(const QString& UtilisateurMarqueBlanche,
                                const QString& MotDePasseMarqueBlanche, const QString& UtilisateurCabinet,
                                const QString& MotDePasseCabinet);
    void ParametrerIdentifiants(const QString& aUtilisateurCabinet, const QString& aMotDePasseCabinet);
    bool ParametrerCheminReception(const QString& CheminReception);
    // The deposit id.
    QString DeposerDocument(const QString& NomEnvoi, int TeleProcedure, const QString& CheminFichier,
                            bool EnvoiReel);
    // The file names (without folder) of the reports received.
    QStringList RecupererCR(const QString& DeclarationID, bool RecupACS, bool EnvoiReel);
    QStringList RecupererDeclarationsID(const QString& DepotId, bool EnvoiReel);
    TWSVOVUzoIdentDest RecupererIdentifiantDestinataire(const QString& DeclarationId);

protected:
    explicit TZuvWSVOVUzoBase(QString nomClasse);
};
