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

#include <QtCore/QChar>
#include <QtCore/QString>
#include <QtCore/QStringList>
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
    ChampAlpha("SPLA-RUB", "RUB_CODE", 4),         ChampAlpha("SPLA-DES", "", 30),
    ChampAlpha("SPLA-NAT", "", 1),                 ChampAlpha("SPLA-BDX", "TB_CODE", 10),
    ChampAlpha("SPLA-DUC", "LD_CODE", 7),          ChampAlpha("SPLA-SDE", "LPP_CPT_SAL_DEB", 12),
    ChampAlpha("SPLA-SCR", "LPP_CPT_SAL_CRE", 12), ChampAlpha("SPLA-CDE", "LPP_CPT_PAT_DEB", 12),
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
    ChampAlpha("SEQ-TYPE", "MAJ_DOMAINE", 1), ChampAlpha("SEQ-QUOI", "MAJ_COMMANDE", 4),
    ChampAlpha("FILLER", "", 10),             ChampAlpha("SPOD-CLE", "MAJ_CLE", 4),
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
    ChampAlpha("SVAE-NAT", "VAR_NAT", 1),      ChampAlpha("SVAE-LIB", "", 4),
    ChampAlpha("SVAE-V1", "", 1),              ChampAlpha("SVAE-M1", "VAR_BASE_SAL", 9),
    ChampAlpha("SVAE-V2", "", 1),              ChampAlpha("SVAE-M2", "VAR_TX_SAL", 9),
    ChampAlpha("SVAE-V3", "", 1),              ChampAlpha("SVAE-M3", "VAR_MT_SAL", 9),
    ChampAlpha("SVAE-V4", "", 1),              ChampAlpha("SVAE-M4", "VAR_BASE_PAT", 9),
    ChampAlpha("SVAE-V5", "", 1),              ChampAlpha("SVAE-M5", "VAR_TX_PAT", 9),
    ChampAlpha("SVAE-V6", "", 1),              ChampAlpha("SVAE-M6", "VAR_MT_PAT", 9),
    ChampAlpha("SVAE-CRDS", "VAR_CRDS", 1),    ChampAlpha("SVAE-TCPP", "VAR_TCPP", 1),
    ChampAlpha("SVAE-DAT-JOUR", "", 2),        ChampAlpha("SVAE-DAT-MOIS", "VAR_MOIS", 2),
    ChampAlpha("SVAE-DAT-ANNEE", "VAR_ANNEE", 4),
};

// R: rubrique lines.
inline constexpr TChamp ChampsEnregTILGO_R[] = {
    ChampAlpha("SEQ-TYPE", "MAJ_DOMAINE", 1),   ChampAlpha("SEQ-QUOI", "MAJ_COMMANDE", 4),
    ChampAlpha("SRUB-NUM", "MAJ_CLE", 4),       ChampAlpha("SRUB-ORD", "MAJ_OPTIONS", 4),
    ChampAlpha("SRUB-VALEUR", "MAJ_VALEUR", 57),
};
inline constexpr TChamp ChampsValeurTILGO_R[] = {
    ChampAlpha("SRUB-NOM", "LR_NOTE", 30), ChampAlpha("FILLER", "", 4),    ChampAlpha("SRUB-MNE", "LR_OPE", 2),
    ChampAlpha("SRUB-F1", "LR_F1", 1),     ChampAlpha("SRUB-R1", "LR_R1", 4), ChampAlpha("SRUB-E1", "LR_E1", 2),
    ChampAlpha("SRUB-F2", "LR_F2", 1),     ChampAlpha("SRUB-R2", "LR_R2", 4), ChampAlpha("SRUB-E2", "LR_E2", 2),
    ChampAlpha("SRUB-F3", "LR_F3", 1),     ChampAlpha("SRUB-R3", "LR_R3", 4), ChampAlpha("SRUB-E3", "LR_E3", 2),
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
    int RubCodeComplette = 0;
    QString FLibelleMaj, FFichierTILGO, FFichierMJP;
};

// Full name of "SeqRub.mjp" in the temporary folder (RepertoireTemporaireEffectif); empty when no
// private folder can be made.
QString FichierMJPParDefaut();
