// The document store (GED) of the product line, driven through its program "ZIRER.EXE" and its
// document launcher "ZIRer_Lanceur.exe":
// - the model of one request: actions, each with ordered lists of parameters, rubrics and
//   criteria (tags), and the model of the documents and filing-plan entries read back;
// - TGedVantor, the client: it writes the request file "Demande.xml" (Windows-1252, CR LF lines)
//   in the temporary folder, starts the program with the request and answer locations on its
//   command line and reads the answer files (one "<ACTION TEXT>_<n>.xml" per action) it leaves in
//   the folder "Reponse/";
// - the routines the rest of the library calls: which GED program is in use, where its client is
//   installed, the filing plans of the function codes, archiving and opening of documents.
//
// The programs never get a password in clear (the scrambled password argument) and their command
// lines are never written to the log or the trace. The request file and the answer folder follow
// the temporary-folder rule of the management layer (they can hold bank data). In the client
// access (the program serves a client company through the web portal) no file is exchanged: the
// GED opens as a portal page in the browser.
#pragma once
#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtCore/QtGlobal>
#include <memory>
#include <vector>

class TFormIntErreurs;

namespace U_UtilsGed {

// ---- Enumerations and their texts in the request file

enum TValAction {
    aGererClient,
    aExercice,
    aArchiverDocument,
    aOuvrirDossierGed,
    aOuvrirDocument,
    aSupprimeFic,
    aImprimeFic,
    aPlanClass,
    aFicheDoc,
    aFermer,
    aSupprimeDoc,
    aPreviewListeDoc,
    aRecupDoc,
    aCreeDocModele,
    aSelectDossier,
    aBanque
};
enum TValTypeMAJ { vtmCreerModif, vtmCreer, vtmModif, vtmExiste };
enum TValMode { vmSemi, vmAuto };
enum TValModele { tmModele, tmLettreMission };
// A fiscal year of the dossier: none, next year, current year, then one to nine years back.
enum TExerciceGED {
    tegNonAffecte,
    tegNP1,
    tegN,
    tegNM1,
    tegNM2,
    tegNM3,
    tegNM4,
    tegNM5,
    tegNM6,
    tegNM7,
    tegNM8,
    tegNM9
};

QString TexteAction(TValAction Valeur);
QString TexteTypeMAJ(TValTypeMAJ Valeur);
QString TexteMode(TValMode Valeur);
QString TexteModele(TValModele Valeur);

// ---- Tags

// One XML element. Its value is written as it is: escaping is the caller's business.
class TBalise {
public:
    TBalise() = default;
    TBalise(const QString& _Nom, const QString& _Valeur) : FNom(_Nom), FValeur(_Valeur) {}
    virtual ~TBalise() = default;

    QString Nom() const { return FNom; }
    void SetNom(const QString& Valeur) { FNom = Valeur; }
    virtual QString GetValeur() const { return FValeur; }
    void SetValeur(const QString& Valeur) { FValeur = Valeur; }
    // "<Nom>Valeur</Nom>".
    QString ChaineXML() const;

protected:
    QString FNom, FValeur;
};

// Tags whose value is the text of an enumeration value.
class TParametreTypeMAJ : public TBalise {
public:
    explicit TParametreTypeMAJ(TValTypeMAJ Valeur = vtmCreerModif);
    QString GetValeur() const override { return TexteTypeMAJ(FValeurTypeMAJ); }
    TValTypeMAJ FValeurTypeMAJ;
};
class TParametreMode : public TBalise {
public:
    explicit TParametreMode(TValMode Valeur = vmSemi);
    QString GetValeur() const override { return TexteMode(FValeurMode); }
    TValMode FValeurMode;
};
// Written under the element name "MODE" as well.
class TParametreModele : public TBalise {
public:
    explicit TParametreModele(TValModele Valeur = tmModele);
    QString GetValeur() const override { return TexteModele(FValeurModele); }
    TValModele FValeurModele;
};

// Owning list of tags, in the order they were added (duplicates kept).
class TListeBalise {
public:
    TListeBalise() = default;
    TListeBalise(const TListeBalise&) = delete;
    TListeBalise& operator=(const TListeBalise&) = delete;
    virtual ~TListeBalise() = default;

    int Count() const { return int(items_.size()); }
    TBalise& operator[](int Index) const { return *items_.at(size_t(Index)); }
    TBalise& Ajouter(std::unique_ptr<TBalise> Balise);
    void Clear() { items_.clear(); }
    // Appends to ListeBalise a plain tag for every tag of this list: same name, value read through
    // GetValeur (a typed tag is copied as its text).
    void Copier(TListeBalise& ListeBalise) const;

private:
    std::vector<std::unique_ptr<TBalise>> items_;
};
class TListeParametre : public TListeBalise {};
class TListeRubrique : public TListeBalise {};
class TListeCritere : public TListeBalise {};

// ---- Actions

class TAction {
public:
    explicit TAction(TValAction Valeur = aGererClient) : FAction(Valeur) {}

    TValAction Action() const { return FAction; }
    void SetAction(TValAction Valeur) { FAction = Valeur; }
    TListeParametre& Parametres() { return FParametres; }
    TListeRubrique& Rubriques() { return FRubriques; }
    TListeCritere& Criteres() { return FCriteres; }
    const TListeParametre& Parametres() const { return FParametres; }
    const TListeRubrique& Rubriques() const { return FRubriques; }
    const TListeCritere& Criteres() const { return FCriteres; }

    void AjouterParametre(const QString& Nom, const QString& Valeur);
    void AjouterParametre(TValTypeMAJ Valeur);
    void AjouterParametre(TValMode Valeur);
    void AjouterParametre(TValModele Valeur);
    // "ORIGINE": "PAIE" when payroll runs, else "COMPTA".
    void AjouterParametreOrigine();
    void AjouterRubrique(const QString& Balise, const QString& Valeur);
    void AjouterCritere(const QString& Balise, const QString& Valeur);
    // Criteria from "name=value" parts separated by ";": names and values trimmed and XML-escaped;
    // a part without a name or a value is skipped.
    void AjouterCriteres(const QString& ChaineCriteres);
    // ChaineCriteres with "name=value" appended (a ";" first unless empty or already ending with
    // one); unchanged when the trimmed name or value is empty.
    static QString AjouterCritereDansChaine(const QString& NomCritere, const QString& ValeurCritere,
                                            const QString& ChaineCriteres);
    // "<ACTION>" followed by the action's text; "</ACTION>".
    QString ChaineXMLDebut() const;
    static QString ChaineXMLFin() { return QStringLiteral("</ACTION>"); }

private:
    TValAction FAction;
    TListeParametre FParametres;
    TListeRubrique FRubriques;
    TListeCritere FCriteres;
};

class TListeAction {
public:
    int Count() const { return int(items_.size()); }
    TAction& operator[](int Index) const { return *items_.at(size_t(Index)); }
    TAction& Ajouter(std::unique_ptr<TAction> Action);
    void Clear() { items_.clear(); }

private:
    std::vector<std::unique_ptr<TAction>> items_;
};

// ---- Items of the answers

// The tags of one item read from an answer.
class TStructFicRep {
public:
    virtual ~TStructFicRep() = default;
    TListeParametre& Parametres() { return FParametres; }
    TListeRubrique& Rubriques() { return FRubriques; }
    const TListeParametre& Parametres() const { return FParametres; }
    const TListeRubrique& Rubriques() const { return FRubriques; }
    // Value of the first parameter named Nom, else of the first rubric named Nom, else empty
    // (names compared exactly).
    QString ValeurBalise(const QString& Nom) const;
    // Appends this item's parameters and rubrics to those of StructFicRep.
    void Copier(TStructFicRep& StructFicRep) const;

private:
    TListeParametre FParametres;
    TListeRubrique FRubriques;
};

// One GED document of an answer, with the letters of the accounting cycles of its folder.
class TDocument : public TStructFicRep {
public:
    QString Cycles() const { return FCycles; }
    // Keeps the letters ascending without duplicates.
    void AjouterCycle(QChar Cycle);

private:
    QString FCycles;
};

class TListeDocument {
public:
    int Count() const { return int(items_.size()); }
    void Ajouter(std::unique_ptr<TDocument> Document);
    TDocument& Lire(int Index) const { return *items_.at(size_t(Index)); }
    void Clear() { items_.clear(); }
    // Stable sort by "ARBOGED_CH", texts compared code unit by code unit.
    void TrierParPlanClass();
    // True when a document of the list has the same "DAA_ID" text.
    bool DocumentExiste(const TDocument& Document) const;

private:
    std::vector<std::unique_ptr<TDocument>> items_;
};

// A GED folder: its id and its path.
struct TPlanClas {
    int ArbogedID = -1;
    QString ArbogedCH;
};
class TListePlanClas {
public:
    int Count() const { return int(items_.size()); }
    void Ajouter(const TPlanClas& Enreg) { items_.push_back(Enreg); }
    TPlanClas Lire(int Index) const { return items_.at(size_t(Index)); }
    void TousSupprimer() { items_.clear(); }

private:
    std::vector<TPlanClas> items_;
};

// GED document ids (DAA_ID).
using TListeDaaiD = QList<int>;

// ---- The client of the GED program

// Start and end of a GED fiscal year (day numbers, both 0 when there is none).
struct TPeriodeGED {
    double Debut = 0, Fin = 0;
};

class TGedVantor {
public:
    // Loads the context (ChargerContexte).
    TGedVantor();
    ~TGedVantor();
    TGedVantor(const TGedVantor&) = delete;
    TGedVantor& operator=(const TGedVantor&) = delete;

    QString User, Pass, Serveur, Base;
    // The request file and the answer folder (ending with "/"); empty when the temporary folder
    // cannot be made.
    QString FichierDemande, RepertoireReponse;
    QString CodeCabinet, CodeDossier, RSDossier;
    // Folder path and id, document id and name of the last result (-1: none).
    QString ArbogedCH;
    int ArbogedID = -1;
    int DaaID = -1;
    QString DocNom() const { return FDocNom; }
    // The dossier's GED code when known.
    QString AdrCodeEnCours;
    bool DocCrypte = false;

    // Collaborator, central server and base, program path, request locations, firm, dossier and
    // the GED errors that do not count ("000103" when the firm or the dossier is linked to the
    // central client). While a UI macro script plays, no dossier is required and the dossier
    // fields are left alone.
    void ChargerContexte();
    // AdrCodeEnCours, else the GED code rule of the dossier.
    QString AdrCodeDossier() const;
    // Full path of the GED program.
    QString CheminProgramme() const { return FCheminProg; }

    TAction& AjouterAction(TValAction Valeur);
    TListeAction& Actions() { return FActions; }
    // Runs the action list: checks (each failure shows its message and runs nothing), then either
    // the portal page (client access) or the exchange with the GED program, waited for unless
    // ModeWin.
    void Executer(bool ModeWin);

    // ---- The dossier sheet
    // The client sheet of the dossier CodeDossier (with its default bank's data when asked):
    // identity from DOSSIER, membership of a group, accounting association data, dossier codes
    // of both applications. Nothing without a dossier row.
    void AjouterFicheClient(bool AvecBanque, bool ForcerCreerModif);
    // One action per bank account of the dossier; the firm's rows of these accounts are then
    // marked as sent to the central client (BQE_RECUP_YAV).
    void AjouterBanquesDossier(bool ForcerCreerModif);
    // One client action per recipient of the firm (chartered accountant, management centre, tax
    // office, auditor).
    void AjouterDestinataires();
    // One action per fiscal year of the dossier, the oldest first.
    void AjouterExercicesDossier();
    // The bank actions alone (forced "CREE_MODIF"), or the sheet, the bank actions and the fiscal
    // years.
    void AjouterDonneesDossier(bool BqeSeules, bool ForcerCreerModif);
    // The period of a fiscal year of the dossier: accounting exercises, or payroll social years
    // for a payroll-only dossier.
    TPeriodeGED PeriodeExerciceGED(TExerciceGED ExerciceGED) const;
    // The first fiscal year from tegNP1 to tegNM9 whose period holds the day; tegNonAffecte when
    // none (or for a day that is not > 0).
    TExerciceGED ExerciceGEDDeDate(double Date) const;
    // 2 to 11: one more than the exercises of the dossier that have an end.
    int NombreExercicesGED() const;
    // Payroll runs and the dossier's applications do not include accounting.
    bool DossierPaieSansCompta() const;
    // Sends every dossier of the current firm (or DosCode alone) to the GED in one run and shows
    // the report; nothing when no action was built.
    void CreerTousLesDossiers(bool OuvrirLesDossier, const QString& DosCode, bool BqeSeules);

    // Asks for a folder of the filing plan; true with its id and its path (root prefixed).
    bool ChoisirPlanClassement(QString& _ArbogedCh, int& _ArbogedID, bool NiveauDossier);
    void OuvrirDocument();
    bool SupprimerDocument();
    bool RecupererDocument();
    // Lines "DAA_ID;DOC_NOM;ARBOGED_CH" of the documents chosen.
    void RecupererMultiDocuments(QStringList& ListeDoc);
    void PreviewListeDocument(const QStringList& ListeDoc);
    void ChercherDocParPlanClas(const TListePlanClas& ListePlanClass, TListeDocument& ListeDocument);
    void OuvrirDossierGED(int _ArbogedID);
    void OuvrirDossierGEDAvecCriteres(const QString& InfoCriteres, TExerciceGED ExerciceGED);
    bool CreerDocumentModele(int _ArbogedID, TValModele Modele, TExerciceGED ExerciceGED);
    bool RecupDaaIdModele(int& _DaaId);
    bool CreerDocumentModeleAuto(int& _DaaId, int DaaIdModele, int Arboged_DaaId, TExerciceGED ExerciceGED,
                                 bool AfficherMessage);
    // ListeInfos: lines "key;model id;destination folder id"; ListeResultat: "new id;key".
    void CreerListeDocumentsModeleAuto(QStringList& ListeResultat, const QStringList& ListeInfos,
                                       TExerciceGED ExerciceGED, bool AfficherMessage);
    // Appends (without running) an archiving action; DateFin is a day number.
    void AjouterArchivage(int _ArbogedID, const QString& _AdrCode, const QString& Nom, const QString& Fichier,
                          double DateFin);

    // ---- Archiving through the central client's GED service, after the dossier sheet was sent
    // (in the client access: through the portal). Nothing is raised: a failure is a trace line, a
    // line of the error list and an id of -1.
    // Documents: "path;name;signature flag;criteria" (missing fields empty). The new document id
    // when one document was given, else -1 (client access: the id of the last document sent).
    // DateGed is a day number (0: none).
    int ArchiverDocumentsManu(int _ArbogedID, const QStringList& Documents, TExerciceGED ExerciceGED,
                              double DateGed, bool AfficherMessage, bool DansAutreDossier);
    int ArchiverDocumentsAuto(int _ArbogedID, const QString& _ArbogedCH, const QStringList& Documents,
                              TExerciceGED ExerciceGED, double DateGed, bool AfficherMessage);
    // Files plain paths into the folder _ArbogedID; one id per document (-1 for a failure).
    TListeDaaiD ArchiverMultiDocuments(const QStringList& Documents, int _ArbogedID,
                                       const QString& _ArbogedCH, TExerciceGED ExerciceGED,
                                       const QString& Criteres, bool SupprimerPrefixe);
    // ListeInfos: "key;folder id;(unused);name;path"; appends "new id;key" to ListeResultat.
    void ArchiverListeFichiersDansPlanClasAuto(QStringList& ListeResultat, const QStringList& ListeInfos,
                                               TExerciceGED ExerciceGED, bool AfficherMessage);

    // ---- Answers
    // Answer files of the folder ("*.xml"), by name.
    QStringList FichiersReponse() const;
    // Whole text of an answer file of the folder, empty when it cannot be read.
    QString TexteReponse(const QString& Fichier) const;
    // True when an answer (every answer, or only Fichier) is "ERREUR" with a number not ignored.
    bool ErreurReponse(const QString& Fichier = QString()) const;
    // Shows "RETOUR: MESSAGE" of every answer in error (or of Fichier only) in the error window;
    // true when there was nothing to show.
    bool AfficherErreursReponses(const QString& Fichier = QString());
    // Reads the document answer Fichier of Action into DaaID, DocNom, ArbogedCH and ArbogedID.
    void LireReponseDocument(TValAction Action, const QString& Fichier, bool AfficherErreurs,
                             bool FiltrerFichier);
    // The archive report of the answers.
    void AfficherCompteRenduArchivage();
    // The error window of the last display (created on first use).
    TFormIntErreurs& FormErreurs();

private:
    // Message of the first missing connection setting or program file, empty when none.
    QString controleConnexion(const QString& programme) const;
    QString ligneCommande(const QString& programme) const;
    void ajouterParametresExercice(TAction& action, TExerciceGED exercice) const;
    int archiverDocuments(bool Auto, int _ArbogedID, const QString& _ArbogedCH, bool DansAutreDossier,
                          bool AfficherMessage, double DateGed, TExerciceGED ExerciceGED,
                          const QStringList& Documents);
    // Sends the sheet and the closing action to the GED program.
    void envoyerFiche();
    // The default bank account's rubrics of the client sheet.
    void ajouterBanqueFiche(TAction& action, int banque) const;
    void viderResultat();
    // The request of one or several existing documents, run.
    void demanderRecuperation(bool plusieurs);

    QString FCheminProg;
    QString FDocNom;
    TListeAction FActions;
    bool FCtrlCodeDossier = true;
    bool FDossierOuvert = false;
    QStringList FLstErreurIgnore;
    std::unique_ptr<TFormIntErreurs> formErreurs_;
};

// "Racine" for an empty path, "Racine" and a tab before a path that does not begin with it.
QString CheminAvecRacine(const QString& Chemin);

// ---- Routines

// The GED program in use (0 none, 2 the product line's GED): 2 in the client access; otherwise
// the value cached, read from the configuration when none is cached yet, or when Relire and no
// configuration file is named on the command line. A read started while one runs answers the
// cached value (0 when none).
quint8 ObtenirProgrammeGed(bool Relire);
// Sets the cached value (the environment loading gives the configuration file's choice).
void DefinirProgrammeGed(quint8 Valeur);
// The GED client's install folder: with the client ini file of the product line, "/REPEXEGED="
// of the command line, else "REPEXE" of its section "DOVIVADUZIR"; empty without that file.
// Cached; read again with Relire.
QString RepertoireInstallationGed(bool Relire);
// The GED program's file in the install folder (found without regard to case).
QString CheminProgrammeGed(const QString& Repertoire);
// True when the GED program exists; otherwise one warning box says what is missing.
bool VerifierInstallationGed();
// The same test without a message.
bool ProgrammeGedInstalle();
// The GED program is the product line's and the collaborator holds the right "TGED" for the dossier.
bool GedUtilisable();
// Tabs, then "\", replaced by "->".
QString FormaterLibellePlanClassement(const QString& Libelle);
// Filing plan of a function code (PLAN_CLASSEMENT): label, folder id, automatic filing; empty, -1
// and false when the code has none.
void LirePlanClassement(const QString& CodeFonction, QString& Libelle, int& ArbogedID, bool& ModeAuto);
bool ModeAutoPlanClassement(const QString& CodeFonction);
int ArbogedIdPlanClassement(const QString& CodeFonction);

// Archive flags of the callers.
inline constexpr quint8 kArchiverAuto = 0x10;         // forces automatic filing
inline constexpr quint8 kArchiverManuel = 0x20;       // forbids it (0x10 wins)
inline constexpr quint8 kArchiverAutreDossier = 0x80; // files into another dossier
struct TChoixArchivage {
    bool Auto = false;
    bool DansAutreDossier = false;
};
// The filing mode of the flags for a plan's automatic flag.
TChoixArchivage ChoixArchivage(quint8 Flags, bool ModeAutoPlan);

// Archives documents ("path;name;signature flag;criteria") by the filing plan of CodeFonction
// (or in folder ArbogedID without code); -1 without the right or without the GED. A success
// teaches the plan (ApprendrePlanClassement). DateGed is a day number.
int ArchiverDocumentsPlanClassement(const QString& CodeFonction, const QStringList& Documents, quint8 Flags,
                                    TExerciceGED ExerciceGED, int ArbogedID, double DateGed);
int ArchiverDocumentsDansGED(const QString& CodeFonction, const QStringList& Documents, quint8 Flags,
                             double DateGed);
// A function code known in FONCTION gets its plan row; when the firm learns automatically
// (CAB_GED_APPRENT_AUTO) and the plan has no path yet, the plan takes the folder filed into.
void ApprendrePlanClassement(const QString& CodeFonction, const QString& ArbogedCH, int ArbogedID);
// Opens a document when the GED is usable.
void OuvrirDocumentGED(int DaaId);
// "GED;<number>" references.
bool EstLienGED(const QString& Valeur);
int DaaIdLienGED(const QString& Valeur);

// Forgets the cached program choice and install folder (end of a firm, tests).
void OublierCachesGed();

} // namespace U_UtilsGed
