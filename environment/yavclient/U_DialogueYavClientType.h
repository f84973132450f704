// Records exchanged with the central database's client component. They are plain values: copying
// a record copies everything it holds, so no two records share an object and nothing is released
// twice.
#pragma once
#include "platform/Exception.h"

#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtCore/QtGlobal>
#include <memory>
#include <utility>
#include <vector>

// An object the component may or may not hand back (nil in the component's terms), held by value:
// copies are deep, the default is nil.
template <class T> class TObjetYav {
public:
    TObjetYav() = default;
    TObjetYav(T valeur) : p_(std::make_unique<T>(std::move(valeur))) {}
    TObjetYav(const TObjetYav& autre) : p_(autre.p_ ? std::make_unique<T>(*autre.p_) : nullptr) {}
    TObjetYav(TObjetYav&&) noexcept = default;
    TObjetYav& operator=(const TObjetYav& autre) {
        if (this != &autre)
            p_ = autre.p_ ? std::make_unique<T>(*autre.p_) : nullptr;
        return *this;
    }
    TObjetYav& operator=(TObjetYav&&) noexcept = default;

    bool EstNil() const { return !p_; }
    explicit operator bool() const { return bool(p_); }
    const T& operator*() const { return *p_; }
    T& operator*() { return *p_; }
    const T* operator->() const { return p_.get(); }
    T* operator->() { return p_.get(); }
    void Liberer() { p_.reset(); }

private:
    std::unique_ptr<T> p_;
};

// One document type of the deposit portal.
struct TypeVarlo {
    qint32 Id = 0;
    QString Libelle;
};
using TArrayOfZuvTypeVarlo = std::vector<TypeVarlo>;

struct TypeBanque {
    QString Libelle, Domiciliation, RIB, IBAN, BIC, Ville;
    bool IsDefaut = false, IsBanqueClient = false;
    QString Adresse1, Adresse2, Adresse3, CodePostal, RelTypeLibelle, RelTypeCode, RUM, DDateRum, DDateFrst,
        Pays;
    qint64 RelationId = 0;
};
using TArrayOfZuvTypeBanque = std::vector<TypeBanque>;

// A company of the central database.
struct TZuvSociete {
    QString Code, CodeTitre, Nom, Adresse1, Adresse2, Adresse3, CodePostal, Ville, Responsable, Telephone1,
        Telephone2, Fax, Email, Web, Memo, CodeNAF, CodeJuridique, Siret, NUMRC, NumeroTVA;
};

// The component's fiscal-year object (current year of a dossier).
struct TZuvExercice {
    QString Code, DateDebut, DateFin;
};

// One dossier of the central database. The component's dossier object has the same shape: the
// services hand dossiers over in this form, and the wrappers copy the fields each operation names.
struct TypeIDossier {
    QString Code, AdrId, CodePaie, CodeCompta;
    TObjetYav<QStringList> OptionIOrdane;
    bool Morale = false;
    QString CodeGesCom;
    TObjetYav<TZuvSociete> Societe;
    QString CodeTitre, LibTitre, Nom, Prenom, NomPhonique, CodeGenre, LibGenre, Adresse1, Adresse2, Adresse3,
        Ville, CodePostal, CodePays, CodeA2Pays, LibPays, CodeRegion, LibRegion;
    TObjetYav<TypeIDossier> Prescripteur;
    QString Telephone1, Telephone2, Fax, Email, Web, Memo1, Memo2, Memo3, CodeActivite, LibActivite, CodeNAF,
        CodeJuridique, SIRET, NUMRC, NumeroTVA, NumeroCompte, CodeTarif, CodeTVAClient;
    int PeriodeReglement = 0, DelaiReglement = 0;
    bool ReglementFindemois = false;
    QString JourFindemois;
    int NombreEcheanceReglement = 0;
    bool ReglementDecadaire = false;
    QString JourFacturationAuto, CodeReglement;
    TArrayOfZuvTypeBanque Banques;
    QString Collectif, DateEntree, DateSortie, MotifSortie, CodeVentilation, CodeGroupe, CodeTitreFact,
        NomFact, Adresse1Fact, Adresse2Fact, Adresse3Fact, VilleFact, CodePostalFact, CodePaysFact,
        CodeA2PaysFact, LibPaysFact, NumeroTVAFact, CollaborateurCreat, CollaborateurModif, DateCreat,
        DateModif, RegimeImposition, RegimeFiscal, TypeRegimeFiscal, FRP, CodeCDI, INSP,
        TypeIntegrationFiscale;
    TObjetYav<TypeIDossier> SocieteMere;
    bool SSF = false;
    TObjetYav<TypeIDossier> SIE, Conseil, OGA;
    QString NumeroAdherentOGA, AnneeOGA, DateOGA, NumeroAgrementOGA, RegimeTva, Qualite, DateHeureModif,
        Profession;
    double NombrePart = 0;
    QString CodeINSEE, NomMarital, DepartementNaissance, CommuneNaissance, CodeINSEENaissance, DateNaissance,
        CodePaysNaissance, CodeA2PaysNaissance, LibPaysNaissance;
    int ArretActivite = 0;
    TObjetYav<TZuvExercice> ExerciceCourant;
    QString Tenue, DepenseRecette, IntegrationFiscale;
    bool IsAvac = false;
    QString JurCodeInsee, Nif;
};
using TArrayOfIDossier = std::vector<TypeIDossier>;

// The system account of the database servers. Never logged nor traced.
struct TZuvConnexionSysteme {
    QString Login, Password;
};

// One numbered environment of the firm; booleans and numbers travel as text.
struct TZuvEnvironnement {
    QString Numero, Libelle, CodeCabCompta, CodeCabPaie, SrvSQLCommuns, SrvSQLDossiers, JsonConfig,
        WinProgramme, WinCommun, WinCompta, WinPaie, WinGestCab, WinEtats, WinImages, WinTransfert,
        WinTemporaire, WinScanBank, WinConfigMaj, WinRecupParamPerso, DOSProgramme, DOSCommun, DOSCompta,
        DOSPaie, DOSGestCab, DOSTemporaire, DOSRevAO, ProgrammeGED, NovaxelDossier, NovaxelUtilMdp,
        NovaxelRechercheDossier, NovaxelNovaPilote, NovaxelSQL, GedVantorServeur, GedVantorBase,
        GedVantorForcerCodeCabinet, YavClientHFForcerCodeCabinet, ImageDeFond, VerifierMiseAJour;
};

// One document of the deposit portal.
struct TypeInfoDocVarlo {
    QString ID;
    qint32 NumID = 0;
    struct TypeVarlo TypeVarlo;
    QString NomFichier;
    bool Reserve = false, PrisEnCompte = false;
    QString Commentaire;
    qint32 Decouper = 0;
    bool FacturX = false;
    qint32 StatutAvac = 0, EtatOCR = 0;
};
using TArrayOfInfoDocVarlo = std::vector<TypeInfoDocVarlo>;

// One document of the GED.
struct TZuvDocument {
    QString ArbogedId, DocNom, Origine, ExoCode, Sujet, Commentaire, MotsClefs, NiveauArchive, Chiffre;
    bool Diffusable = false;
    qint32 ITypeSignature = 0;
};

// Identifier and recipient of a tele-declaration.
struct TWSVOVUzoIdentDest {
    QString Infent, Destinataire;
};

// Kinds of tele-declaration; they cross to the component as their ordinal (scoped: the short
// names would clash at file scope).
enum class TTeleProcedureWSVovUzo : int {
    DADS_U,
    TDFC,
    TVA,
    DUCS,
    DUE,
    PAIEMENT,
    AED,
    DSI,
    DSN,
    REQUETE,
    IR,
    DRP,
    DPAE,
    OGA,
    PART,
    WEB_TDFC,
    WEB_TVA,
    WEB_PAIEMENT,
    WEB_REQUETE,
    WEB_PART
};

// Parts of a deciphered connection string.
struct TZuvChaineCnxAES128 {
    QString Login, MotDePasse, Serveur, BDD, CodeDossier;
};

// Failed connection to the central client.
class EConnexionYav : public Exception {
public:
    using Exception::Exception;
};
