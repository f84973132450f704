// Changes to the payroll reference data and the update file "SeqRub.mjp".
//
// The file holds one change record per line, seven fields separated by ";": domain, command, key,
// options, value list (each value ended by "!"), label and version. It is Windows-1252 text with
// CR LF line ends and has no escape: a field written here never holds ";" nor a line break (they
// become blanks, and the record is named in the error log). TImportationSeqRub moves the records
// between that file and the table MAJ_PAIE of the reference payroll commons (DB_C_PAIECD), and
// turns the fixed-width TILGO files of the former format (CP850 text, layouts below) into it.
#pragma once
#include "payroll/U_IntTilgo.h"
#include "platform/Monnaie.h"

#include <QtCore/QChar>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtCore/QtGlobal>
#include <memory>

class TAttente;

// ---- TILGO line layouts
// Every line starts with the record letter SEQ-TYPE and the command SEQ-QUOI ("AJOU", "AMOD",
// "ASUP"). A record layout maps the line to the fields of a change record; the field that goes to
// MAJ_VALEUR is cut again with the value layout of the same letter. FILLER fields are skipped.

inline constexpr TChamp ChampsEnteteTILGO[] = {
    ChampAlpha("SEQ-TYPE", "MAJ_DOMAINE", 1),
    ChampAlpha("SEQ-QUOI", "MAJ_COMMANDE", 4),
};

// P: payroll plan lines.
inline constexpr TChamp ChampsEnregTILGO_P[] = {
    ChampAlpha("SEQ-TYPE", "MAJ_DOMAINE", 1),   ChampAlpha("SEQ-QUOI", "MAJ_COMMANDE", 4),
    ChampAlpha("SPLA-NUM", "MAJ_CLE", 2),       ChampAlpha("SPLA-RUB", "MAJ_VALEUR", 100),
    ChampAlpha("SPLA-EXIST", "MAJ_OPTIONS", 4),
};
inline constexpr TChamp ChampsValeurTILGO_P[] = {
    ChampAlpha("SPLA-RUB", "RUB_CODE", 4),
    ChampAlpha("SPLA-DES", "", 30),
    ChampAlpha("SPLA-NAT", "", 1),
    ChampAlpha("SPLA-BDX", "TB_CODE", 10),
    ChampAlpha("SPLA-DUC", "LD_CODE", 7),
    ChampAlpha("SPLA-SDE", "LPP_CPT_SAL_DEB", 12),
    ChampAlpha("SPLA-SCR", "LPP_CPT_SAL_CRE", 12),
    ChampAlpha("SPLA-CDE", "LPP_CPT_PAT_DEB", 12),
    ChampAlpha("SPLA-CCR", "LPP_CPT_PAT_CRE", 12),
};

// L: labels.
inline constexpr TChamp ChampsEnregTILGO_L[] = {
    ChampAlpha("SEQ-TYPE", "MAJ_DOMAINE", 1),
    ChampAlpha("SEQ-QUOI", "MAJ_COMMANDE", 4),
    ChampAlpha("SLIC-CLE", "MAJ_CLE", 4),
    ChampAlpha("SLIC-INT", "MAJ_VALEUR", 32),
};
inline constexpr TChamp ChampsValeurTILGO_L[] = {
    ChampAlpha("SPLA-INT", "", 32),
};

// O: OD and DUCS parameters.
inline constexpr TChamp ChampsEnregTILGO_O[] = {
    ChampAlpha("SEQ-TYPE", "MAJ_DOMAINE", 1),
    ChampAlpha("SEQ-QUOI", "MAJ_COMMANDE", 4),
    ChampAlpha("FILLER", "", 10),
    ChampAlpha("SPOD-CLE", "MAJ_CLE", 4),
    ChampAlpha("SPOD-TRC", "MAJ_VALEUR", 70),
};
inline constexpr TChamp ChampsValeurTILGO_O[] = {
    ChampAlpha("SPOD-SDE", "", 12), ChampAlpha("SPOD-SCR", "", 12), ChampAlpha("SPOD-CDE", "", 12),
    ChampAlpha("SPOD-CCR", "", 12), ChampAlpha("SPOD-GP", "", 1),   ChampAlpha("SPOD-CHA", "", 4),
    ChampAlpha("SPOD-BDX", "", 10), ChampAlpha("SPOD-DUC", "", 7),
};

// B: DUCS labels.
inline constexpr TChamp ChampsEnregTILGO_B[] = {
    ChampAlpha("SEQ-TYPE", "MAJ_DOMAINE", 1),
    ChampAlpha("SEQ-QUOI", "MAJ_COMMANDE", 4),
    ChampAlpha("FILLER", "", 6),
    ChampAlpha("SBDX-LIB", "MAJ_VALEUR", 57),
};
inline constexpr TChamp ChampsValeurTILGO_B[] = {
    ChampAlpha("SBDX-LBDX", "", 10),
    ChampAlpha("SBDX-LDUC", "", 7),
    ChampAlpha("SBDX-LIB", "", 40),
};

// V: variables.
inline constexpr TChamp ChampsEnregTILGO_V[] = {
    ChampAlpha("SEQ-TYPE", "MAJ_DOMAINE", 1),
    ChampAlpha("SEQ-QUOI", "MAJ_COMMANDE", 4),
    ChampAlpha("SVAE-CLE", "MAJ_CLE", 4),
    ChampAlpha("SVAE-VARIABLE", "MAJ_VALEUR", 75),
};
inline constexpr TChamp ChampsValeurTILGO_V[] = {
    ChampAlpha("SVAE-NAT", "VAR_NAT", 1),
    ChampAlpha("SVAE-LIB", "", 4),
    ChampAlpha("SVAE-V1", "", 1),
    ChampAlpha("SVAE-M1", "VAR_BASE_SAL", 9),
    ChampAlpha("SVAE-V2", "", 1),
    ChampAlpha("SVAE-M2", "VAR_TX_SAL", 9),
    ChampAlpha("SVAE-V3", "", 1),
    ChampAlpha("SVAE-M3", "VAR_MT_SAL", 9),
    ChampAlpha("SVAE-V4", "", 1),
    ChampAlpha("SVAE-M4", "VAR_BASE_PAT", 9),
    ChampAlpha("SVAE-V5", "", 1),
    ChampAlpha("SVAE-M5", "VAR_TX_PAT", 9),
    ChampAlpha("SVAE-V6", "", 1),
    ChampAlpha("SVAE-M6", "VAR_MT_PAT", 9),
    ChampAlpha("SVAE-CRDS", "VAR_CRDS", 1),
    ChampAlpha("SVAE-TCPP", "VAR_TCPP", 1),
    ChampAlpha("SVAE-DAT-JOUR", "", 2),
    ChampAlpha("SVAE-DAT-MOIS", "VAR_MOIS", 2),
    ChampAlpha("SVAE-DAT-ANNEE", "VAR_ANNEE", 4),
};

// R: rubrique lines.
inline constexpr TChamp ChampsEnregTILGO_R[] = {
    ChampAlpha("SEQ-TYPE", "MAJ_DOMAINE", 1),    ChampAlpha("SEQ-QUOI", "MAJ_COMMANDE", 4),
    ChampAlpha("SRUB-NUM", "MAJ_CLE", 4),        ChampAlpha("SRUB-ORD", "MAJ_OPTIONS", 4),
    ChampAlpha("SRUB-VALEUR", "MAJ_VALEUR", 57),
};
inline constexpr TChamp ChampsValeurTILGO_R[] = {
    ChampAlpha("SRUB-NOM", "LR_NOTE", 30), ChampAlpha("FILLER", "", 4),
    ChampAlpha("SRUB-MNE", "LR_OPE", 2),   ChampAlpha("SRUB-F1", "LR_F1", 1),
    ChampAlpha("SRUB-R1", "LR_R1", 4),     ChampAlpha("SRUB-E1", "LR_E1", 2),
    ChampAlpha("SRUB-F2", "LR_F2", 1),     ChampAlpha("SRUB-R2", "LR_R2", 4),
    ChampAlpha("SRUB-E2", "LR_E2", 2),     ChampAlpha("SRUB-F3", "LR_F3", 1),
    ChampAlpha("SRUB-R3", "LR_R3", 4),     ChampAlpha("SRUB-E3", "LR_E3", 2),
};

// The record and value layouts of a letter (B, L, O, P, R, V); false for any other letter.
bool DispositionsTILGO(QChar Lettre, TChamps& Enregistrement, TChamps& Valeur);

// ---- Change records

struct TypeMajPaie {
    int Code = 0;
    int Version = 0;
    QString Lib, Domaine, Commande, Cle, Options, Valeur;
};

// Parses one line of the update file into Enreg: domain, command, key, options, value list and
// label; then Version when it is not 0, else the seventh field read as an integer (a missing or
// non-numeric version raises EConvertError). Enreg.Code is left as it was.
void LireLigneMJP(const QString& Ligne, int Version, TypeMajPaie& Enreg);

// Moves change records between "SeqRub.mjp" and MAJ_PAIE, converts TILGO files, and keeps the
// counting reports of each operation. Long work runs in the wait window Attente: a failure there
// is shown once and the operation ends with a silent abort (EAbort); a file partly written stays.
class TImportationSeqRub {
public:
    TImportationSeqRub();
    ~TImportationSeqRub();
    TImportationSeqRub(const TImportationSeqRub&) = delete;
    TImportationSeqRub& operator=(const TImportationSeqRub&) = delete;

    // The three reports (conversion, import, version content).
    const QStringList& RapportTILGO() const { return rapportTILGO_; }
    const QStringList& RapportMJP() const { return rapportMJP_; }
    const QStringList& RapportVersion() const { return rapportVersion_; }

    // Label given to converted records.
    const QString& LibelleMaj() const { return FLibelleMaj; }
    void SetLibelleMaj(const QString& Valeur) { FLibelleMaj = Valeur; }
    const QString& FichierTILGO() const { return FFichierTILGO; }
    void SetFichierTILGO(const QString& Valeur) { FFichierTILGO = Valeur; }
    // The update file; by default "SeqRub.mjp" of the temporary folder (the private per-user one
    // when the configured folder is empty or the shared system one).
    const QString& FichierMJP() const { return FFichierMJP; }
    void SetFichierMJP(const QString& Valeur) { FFichierMJP = Valeur; }
    int VersionMAJ() const { return FVersionMAJ; }
    void SetVersionMAJ(int Valeur) { FVersionMAJ = Valeur; }

    TAttente& Attente() const { return *attente_; }

    // Writes the records of MAJ_PAIE above Version that pass the record filter into the default
    // update file, ordered by version, order and code. False, with nothing written, when MAJ_PAIE
    // holds no record above Version.
    bool ExporterFichierMJP(int Version);
    // Imports the update file under VersionMAJ (the lines' own versions when it is 0), after
    // asking whether records already stored under that version are to be replaced, kept or the
    // import abandoned; then shows the import report. Nothing happens without the file.
    void ImporterFichierMJP();
    // Converts FichierTILGO into the update file under VersionMAJ: a box refuses a missing file
    // or a version not above 0; otherwise the content report is shown, then the taken lines are
    // written.
    void ConvertirTILGOtoMJP();

private:
    static QChar DomaineEnLettre(const QString& Domaine);
    static QString LettreEnDomaine(QChar Lettre);
    bool EnregistrementValide(QChar Lettre, const QString& Commande, bool DepuisTILGO, const QString& Ligne,
                              const QString& Options);
    int NbEnregistrementsVersion();
    void EcrireLignes();
    void ImporterLignes();
    void AnalyserFichierTILGO();
    void ConvertirLignes();
    bool LigneTILGOValide(const QString& Ligne);
    QChar TypeLigneTILGO(const QString& Ligne);
    QString ConstruireLigneMJP(const QString& Ligne, TChamps Enregistrement, TChamps Valeur, int NumeroLigne);
    // The heading, the counts seen and taken of each domain, the totals and an empty line.
    QStringList RapportComptes(const QString& Entete, const QString& Reprise) const;
    void RapportImportation();
    void RapportVersionMAJ();
    void RemettreCompteursAZero();
    // One more record seen of the domain of the letter.
    void CompterVu(QChar Lettre);
    // Runs Tache in the wait window, its progress from 0 to Maximum.
    void Lancer(int Maximum, const QString& Texte, void (TImportationSeqRub::*Tache)());
    void AvancerAttente(int Position);
    void AfficherRapport(const QString& Titre, const QStringList& Lignes);

    QStringList rapportTILGO_, rapportMJP_, rapportVersion_;
    int NbLigneFichierTILGO = 0;
    int NbEnregRUB = 0, NbEnregPLP = 0, NbEnregPOD = 0, NbEnregLIB = 0, NbEnregLOD = 0;
    int NbEnregRUBOK = 0, NbEnregPLPOk = 0, NbEnregPODOK = 0, NbEnregLIBOK = 0, NbEnregLODOK = 0;
    int NbEnregVAR = 0, NbEnregVAROK = 0, NbEnregFic = 0, NbEnregFicOK = 0;
    std::unique_ptr<TAttente> attente_;
    int FVersionMAJ = 0;
    // The import replaces the records stored under its version (the person's answer).
    bool effacerVersion_ = false;
    int RubCodeComplette = 0;
    QString FLibelleMaj, FFichierTILGO, FFichierMJP;
};

// Full name of "SeqRub.mjp" in the temporary folder (RepertoireTemporaireEffectif); empty when no
// private folder can be made.
QString FichierMJPParDefaut();

// ---- Applying change records to the firm's payroll commons (DB_C_PAIE)
//
// Each applier carries one record of its domain into DB_C_PAIE, checking its command and the rows
// concerned first, so that a record applied twice writes only once; each write adds one line to
// the matching report list of the TMajPaie. Text values reach SQL as escaped Jet literals, so a
// double quote is stored as written. A failing statement or a value that cannot be read raises,
// except in the payroll plan applier, the deletions of rubrique lines and rubriques, and the
// reading of OD and DUCS parameters, whose failures are ignored.

class TMajPaie;

// A rubrique calculation line ("RUB").
struct TypeLigneRubrique {
    int RubCode = 0, LrR1 = 0, LrR2 = 0, LrR3 = 0, LrOrdre = 0;
    QString LrOPE, LrF1, LrF2, LrF3, LrNote;
    quint8 LrE1 = 0, LrE2 = 0, LrE3 = 0;
};

// A payroll plan line ("PLP"); a blank date is day 0 (30/12/1899).
struct TypeLignePlanPaie {
    QString Lpp_Cpt_Sal_Deb, Lpp_Cpt_Sal_Cre, Lpp_Cpt_Pat_Deb, Lpp_Cpt_Pat_Cre, Lpp_Nat_Ass, Lpp_Code_Org,
        Tb_Code, Ld_Code, Pp_Code, Rub_Lib, Lpp_Code_Spec, Lpp_Code_Qual;
    qint16 Lpp_Per_Deb_Val_Annee = 0, Lpp_Per_Deb_Val_Mois = 0, Lpp_Per_Deb_Val_Jour = 0;
    qint16 Lpp_Per_Fin_Val_Annee = 0, Lpp_Per_Fin_Val_Mois = 0, Lpp_Per_Fin_Val_Jour = 0;
    int Rub_Code = 0;
};

// The OD and DUCS parameters of a rubrique ("POD").
struct TypeParamODDucs {
    int Rub_Code = 0;
    QString Pod_Sal_Deb, Pod_Sal_Cre, Pod_Chg_Deb, Pod_Chg_Cre, Pod_Icp_Deb, Pod_Icp_Cre, Pod_Exclure,
        Pod_Nat_Ass, Pod_Code_Org, Tb_Code, Ld_Code, Pod_Code_Spec, Pod_Code_Qual;
};

// A general variable of one month ("VAR"); an amount whose recovery flag is off is written NULL.
struct TypeVariable {
    int Var_Code = 0, Var_Annee = 0, Var_Mois = 0;
    QString Var_Nat, Var_Lib;
    bool Var_CRDS = false, Var_TCPP = false;
    bool RecupMT1 = false, RecupMT2 = false, RecupMT3 = false, RecupMT4 = false, RecupMT5 = false,
         RecupMT6 = false;
    Monnaie Var_Base_Sal, Var_Tx_Sal, Var_Mt_Sal, Var_Base_Pat, Var_Tx_Pat, Var_Mt_Pat;
};

// The operator (1 to 20) and operand kind (1 to 9) of a rubrique line by their number; empty text
// for a blank, non-numeric or out-of-range value.
QString OperateurLigneRubrique(const QString& Valeur);
QString OperandeLigneRubrique(const QString& Valeur);

// Working records read from a change record. LireLigneRubrique raises (EConvertError) on a key,
// order or number that is not an integer and on an exponent outside 0 to 255; LireLignePlanPaie
// and LireVariable raise on what they cannot read; LireParamODDucs gives Rub_Code -1 and empty
// texts instead.
TypeLigneRubrique LireLigneRubrique(const TypeMajPaie& Enreg);
TypeLignePlanPaie LireLignePlanPaie(const TypeMajPaie& Enreg);
TypeParamODDucs LireParamODDucs(const TypeMajPaie& Enreg);
TypeVariable LireVariable(const TypeMajPaie& Enreg);

// Whether the rubrique exists in the reference commons, else in the firm's.
bool RubriqueExiste(int Code);
bool TypeBordereauExiste(const QString& TbCode);
// Adds the fund type (trimmed) unless it is blank.
void AjouterTypeBordereau(const QString& TbCode);

// The appliers, one per domain.
void AppliquerLigneRubrique(TMajPaie& Maj, const TypeMajPaie& Enreg);       // "RUB"
void AppliquerLignePlanPaie(TMajPaie& Maj, const TypeMajPaie& Enreg);       // "PLP"
void AppliquerParamODDucs(TMajPaie& Maj, const TypeMajPaie& Enreg);         // "POD"
void AppliquerLibelle(TMajPaie& Maj, const TypeMajPaie& Enreg);             // "LIB"
void AppliquerLibelleDucs(TMajPaie& Maj, const TypeMajPaie& Enreg);         // "LOD"
void AppliquerVariable(TMajPaie& Maj, const TypeMajPaie& Enreg);            // "VAR"
void AppliquerFichierDonnees(TMajPaie& Maj, const TypeMajPaie& Enreg);      // "FIC"
void AppliquerSuppressionRubrique(TMajPaie& Maj, const TypeMajPaie& Enreg); // "SRU"
void AppliquerLigneCaisse(TMajPaie& Maj, const TypeMajPaie& Enreg);         // "CAI"

// The applier of the record's domain; false, nothing done, for an unknown domain.
bool AppliquerEnregistrementMaj(TMajPaie& Maj, const TypeMajPaie& Enreg);
// The wait window's text while a record of the domain is applied.
QString TexteAttenteDomaine(const QString& Domaine);

// ---- The payroll reference-data update

// Brings the firm's payroll commons (DB_C_PAIE) up to the version of the reference commons'
// MAJ_PAIE: exports the pending records into the update file, copies C_PAIE.MDB onto C_PAIE.SAV,
// applies the file in a wait window, shows the report of the changes, stores the new version in
// VERSION_SOCIALE, then runs the one-time corrections of firms below versions 40 and 87.
class TMajPaie {
public:
    TMajPaie();
    ~TMajPaie();
    TMajPaie(const TMajPaie&) = delete;
    TMajPaie& operator=(const TMajPaie&) = delete;

    // Whether the report shows at the end of the processing.
    bool AfficherRapport = true;
    const QString& FichierMJP() const { return FFichierMJP; }
    void SetFichierMJP(const QString& Valeur) { FFichierMJP = Valeur; }
    TImportationSeqRub& SeqRub() const { return *seqRub_; }
    TAttente& Attente() const { return *attente_; }

    // The report lists, one per domain.
    QStringList RapportRubrique, RapportPlanPaie, RapportLibelle, RapportLibelleDucs, RapportParamODDucs,
        RapportVariable, RapportFicDonnees, RapportSuppRubrique, RapportLigneCaisse;

    // The update. A failure of the export or of the processing has been shown by the wait window:
    // the update stops there (the records applied before stay, the version does not move, the
    // corrections do not run). A failure of the corrections passes on.
    void MettreAJour(bool AfficherCompteRendu);

private:
    int VersionReference();
    int VersionSociale();
    void EcrireVersionSociale(int Version);
    void SauvegarderCommuns();
    void LancerTraitementMJP();
    void TraiterFichierMJP();
    void AfficherRapportMaj();
    void CorrectionsAvantVersion40();
    void CorrectionsAvantVersion87();
    // Moves the lines of the institutions Institutions found in funds also holding a line of one
    // of Voisines into the fund CaisseCible (unless it holds the rubrique already).
    void DeplacerLignesCaisse(const QStringList& Institutions, const QStringList& Voisines,
                              const QString& CaisseCible);
    bool LigneCaisseAbsente(const QString& TbCode, int RubCode);
    void DupliquerBordereau(const QString& NouveauCode, const QString& NumAgr, const QString& CodeCaisse,
                            const QString& Libelle, const QString& CodeSource);
    QList<QStringList*> rapports();

    QString FFichierMJP;
    std::unique_ptr<TImportationSeqRub> seqRub_;
    std::unique_ptr<TAttente> attente_;
};
