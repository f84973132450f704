// The ".cde" sheet file: a four-byte magic, a version byte, a fixed header and one fixed-size
// record per component (bands, labels, shapes, pictures, dynamic fields, calculations, charts,
// buttons), and the files around it: the index ".idx", the zipped variant with its ".sav" copy,
// the per-page files of the file destinations and the ".cmt" comment files.
//
// Integers are little-endian; texts are Windows-1252 short strings (a length byte and a fixed
// number of character bytes whose unused part is written as zeros and ignored on reading).
// Positions are stored as the file holds them (relative to the page's corner): the components
// move them by the design window's offset. Records are plain structures; the components read and
// write them through EncoderEnregCDE / DecoderEnregCDE or LireEnregCDE / EcrireEnregCDE.
//
// The header's password _MDP is part of the format and stays in the file; it is never logged or
// shown by this unit.
#pragma once
#include <QtCore/QByteArray>
#include <QtCore/QByteArrayView>
#include <QtCore/QList>
#include <QtCore/QRect>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <array>
#include <memory>
#include <variant>

#include "foundation/monnaie/U_UtilsDiversFormat.h" // TTypeChamp, the display types of dynamic fields

class QIODevice;

inline constexpr int VersionCDE = 13;              // every writer writes this version
inline constexpr int TailleEnteteCDE = 1522;       // header of versions 5 and later
inline constexpr int TailleEnteteCDEAncien = 1523; // header of versions 4 and below
inline constexpr int DebutEnregsCDE = 5 + TailleEnteteCDE;

enum TTypeAcces : quint8 { taNormal, taEnreg, taCommentaire };

enum TTypeEnreg : quint8 {
    teIndefini,
    teLabel,
    teShape,
    teImage,
    teXLabel,
    teBande,
    teRubrique,
    teRupture,
    teCalcul,
    teChart,
    teSysteme,
    teLabelCourt,
    teCalculDyna,
    teDyna,
    teCommentaire,
    teLigneDer,
    teBouton,
    teOle
};

enum TEltStyle : quint8 {
    esAucun,
    esFDP,
    esTitre,
    esTitre1,
    esTitre2,
    esTitre3,
    esTitre4,
    esTitre5,
    esTexte1,
    esTexte2,
    esTexte3,
    esTexte4,
    esTexte5,
    esNombre1,
    esNombre2,
    esNombre3,
    esNombre4,
    esNombre5,
    esForme1,
    esForme2,
    esForme3,
    esForme4,
    esForme5,
    esCommentaire
};

enum TTypeBande : quint8 {
    tbFDP,
    tbHautDePage,
    tbDetail,
    tbBasDePage,
    tbDebutRupture,
    tbFinRupture,
    tbComplementaire,
    tbEnfant
};

enum TCShapeType : quint8 {
    cstRectangle,
    cstRoundRect,
    cstEllipse,
    cstVGLigne,
    cstVDLigne,
    cstHHLigne,
    cstHBLigne,
    cstGDLigne,
    cstDGLigne,
    cstHGArc,
    cstHDArc,
    cstBDArc,
    cstBGArc,
    cstPoints
};

enum TNiveauTab : quint8 { ntDispo, ntInter, ntModif };
enum TTypeCalcul : quint8 { tcAucun, tcSomme, tcDifference };

// Header of a sheet; the member defaults are those of a new sheet.
struct TEnregHeader {
    quint8 _TypeAcces = taEnreg;
    bool _UtiliserMDP = false;
    QString _NomEtat = QStringLiteral("Sans titre");    // 64 characters
    QString _Auteur = QStringLiteral("Auteur inconnu"); // 64 characters
    QString _MDP;                                       // 64 characters
    QString _Commentaires;                              // also read as the sheet's tax-form code
    QString _Alias;
    QString _Table;
    QString _CheminCom;
    QString _FichierCom;
    quint8 _Orientation = 0; // 0 portrait, 1 landscape
    quint16 _TailleGrille = 1;
    bool operator==(const TEnregHeader&) const = default;
};

// Frame of a component: Right and Bottom exclusive.
struct TCadreCDE {
    qint32 Left = 0, Top = 0, Right = 0, Bottom = 0;
    bool operator==(const TCadreCDE&) const = default;
};

// The frame as a rectangle and back (QRect's right and bottom are the last pixels inside).
QRect RectCadre(const TCadreCDE& Cadre);
TCadreCDE CadreRect(const QRect& Rect);

// Font block: style bits 0 bold, 1 italic, 2 underline, 3 strike-out.
struct TPoliceCDE {
    quint8 Style = 0;
    QString Nom; // 32 characters
    qint32 Taille = 0;
    quint32 Couleur = 0;
    bool operator==(const TPoliceCDE&) const = default;
};

// Label (type 1); the short label (type 11) keeps 64 characters of its caption.
struct TEnregLabel {
    TCadreCDE Cadre;
    QString Libelle;
    bool Transparent = false;
    bool AutoTaille = false;
    quint32 CouleurFond = 0;
    TPoliceCDE Police;
    quint8 Alignement = 0; // 0 left, 1 right, 2 centred
    quint8 Style = esAucun;
    bool operator==(const TEnregLabel&) const = default;
};
struct TEnregLabelCourt : TEnregLabel {
    bool operator==(const TEnregLabelCourt&) const = default;
};
// Rotated label (type 4): no alignment is stored.
struct TEnregXLabel : TEnregLabel {
    qint32 Angle = 0; // degrees, -180 to 180
    bool operator==(const TEnregXLabel&) const = default;
};

// Shape (type 2) and derived line (type 15).
struct TEnregShape {
    TCadreCDE Cadre;
    quint8 StyleBrosse = 0; // 0 solid, 1 clear, 2 to 7 hatchings
    qint32 EpaisseurTrait = 0;
    quint32 CouleurFond = 0;
    quint8 Forme = cstRectangle;
    quint32 CouleurTrait = 0;
    quint8 Style = esAucun;
    bool operator==(const TEnregShape&) const = default;
};
struct TEnregLigneDer : TEnregShape {
    bool operator==(const TEnregLigneDer&) const = default;
};

// Comment (type 14): a shape showing a ".cmt" rich-text file.
struct TEnregCommentaire : TEnregShape {
    TPoliceCDE Police;
    QString CheminCom;
    QString FichierCom;
    quint8 Alignement = 0;
    bool operator==(const TEnregCommentaire&) const = default;
};

// Picture (type 3).
struct TEnregImage {
    TCadreCDE Cadre;
    QString Fichier;
    quint8 Style = esAucun;
    bool Transparent = false;
    bool operator==(const TEnregImage&) const = default;
};

// OLE component (type 17).
struct TEnregOle {
    TCadreCDE Cadre;
    QString Fichier;
    quint8 Style = esAucun;
    bool AutoTaille = false;
    bool operator==(const TEnregOle&) const = default;
};

inline constexpr int TailleSeriesChart = 4096;

// Chart (type 9); Series is the series text (see DecoderSeriesChart), at most 4,096 bytes.
struct TEnregChart {
    TCadreCDE Cadre;
    qint32 Pourcentage3D = 0; // 0: flat
    quint32 CouleurFond = 0;
    quint32 CouleurPanneau = 0;
    QString Titre;
    quint8 Style = esAucun;
    bool Legende = false;
    QByteArray Series;
    bool operator==(const TEnregChart&) const = default;
};

// Band (type 5) and break band (type 7).
struct TEnregBande {
    TCadreCDE Cadre;
    quint32 Couleur = 0;
    quint8 TypeBande = tbDetail;
    qint32 CodeEnreg = 0;
    QString Nom; // 64 characters
    bool operator==(const TEnregBande&) const = default;
};
struct TEnregRupture : TEnregBande {
    bool SautPage = false;
    bool Lecture = false;
    QString ChampRupture; // 128 characters
    bool operator==(const TEnregRupture&) const = default;
};

// Dynamic field (type 13), system field (type 10), rubric (type 6), calculation (type 8) and
// dynamic calculation (type 12). Libelle holds the raw value, or "[" + code + "]" in design
// display.
struct TEnregDyna : TEnregLabel {
    QString Code; // 128 characters
    quint8 TypeChamp = tcAlphaNum;
    QString FormatPerso; // 32 characters
    quint8 Niveau = ntDispo;
    bool operator==(const TEnregDyna&) const = default;
};
struct TEnregSysteme : TEnregDyna {
    bool operator==(const TEnregSysteme&) const = default;
};
struct TEnregRubrique : TEnregDyna {
    quint8 LongueurMax = 0; // 0: no limit
    bool operator==(const TEnregRubrique&) const = default;
};
inline constexpr int TailleFormuleCDE = 512;
struct TEnregCalcul : TEnregDyna {
    quint8 TypeCalcul = tcAucun;
    QString Formule; // 512 characters
    bool operator==(const TEnregCalcul&) const = default;
};
struct TEnregCalculDyna : TEnregCalcul {
    QString ChampFormule; // 64 characters: data field holding the formula
    bool operator==(const TEnregCalculDyna&) const = default;
};

// Button (type 16).
struct TEnregBouton {
    TCadreCDE Cadre;
    QString Libelle; // 64 characters
    QString Instructions;
    quint8 Style = esAucun;
    bool operator==(const TEnregBouton&) const = default;
};

// One component's record; the alternative's index + 1 is its type byte.
using TEnregComposant =
    std::variant<TEnregLabel, TEnregShape, TEnregImage, TEnregXLabel, TEnregBande, TEnregRubrique,
                 TEnregRupture, TEnregCalcul, TEnregChart, TEnregSysteme, TEnregLabelCourt, TEnregCalculDyna,
                 TEnregDyna, TEnregCommentaire, TEnregLigneDer, TEnregBouton, TEnregOle>;

TTypeEnreg TypeEnreg(const TEnregComposant& Enreg);
// Size of a record of that type in a file of that version (the older layouts for older
// versions); 0 for an unknown type.
int TailleEnregCDE(TTypeEnreg Type, int Version);

// The record's bytes (without its type byte). Raises EZuvWPTailleChaineException for a text of
// more than 255 characters, and EMoteurImpression(ceAutreErreur, "Formule mathématique trop
// longue [code]") for a formula of more than 512 characters. Shorter fields keep the start of a
// longer text.
QByteArray EncoderEnregCDE(const TEnregComposant& Enreg);
// The record of a file of that version from exactly TailleEnregCDE(Type, Version) bytes, older
// layouts converted. Raises EMoteurImpression(ceFichierEndommage, NomFichier) for an unknown
// type, a version outside 4 to 13, a wrong size or a display type that cannot be converted.
TEnregComposant DecoderEnregCDE(TTypeEnreg Type, int Version, QByteArrayView Octets,
                                const QString& NomFichier = {});

// Display type of a dynamic field stored by an older file, in the current numbering; -1 when the
// stored type cannot be converted (above 9 once shifted, in a file older than version 9).
int ConvertirTypeChampCDE(int Version, int TypeChamp);

// The magic's version byte: -1 when the device holds 4 bytes or fewer or does not start with the
// magic; otherwise the version (the device is then positioned after it).
int LireVersionCDE(QIODevice& Fichier);
// Reads the header of a file of that version (the older 1,523-byte one for versions 4 and below).
// Raises EMoteurImpression(ceFichierEndommage) when it is short or its older grid step does not
// fit a Word.
void LireEnteteCDE(int Version, QIODevice& Fichier, TEnregHeader& Entete);
// Writes the magic, the version byte 13 and the header.
void EcrireEnteteCDE(QIODevice& Fichier, const TEnregHeader& Entete);
// Reads the next type byte; false at the end of the device.
bool LireTypeEnregCDE(QIODevice& Fichier, TTypeEnreg& Type);
// Reads the record of that type (its type byte already read). Raises ceFichierEndommage as
// DecoderEnregCDE does, and when the record is short.
TEnregComposant LireEnregCDE(TTypeEnreg Type, int Version, QIODevice& Fichier);
// Writes the type byte and the record.
void EcrireEnregCDE(QIODevice& Fichier, const TEnregComposant& Enreg);

// A sheet as the file holds it.
struct TFichierCDE {
    int Version = VersionCDE;
    TEnregHeader Entete;
    QList<TEnregComposant> Enregs;
};

// A sheet file opened for reading, plain or zipped. Of a zipped sheet (its first two bytes "P"
// "K") only the first file entry is extracted, under its own file name (never a stored folder),
// into a new private folder of the system temporary folder, after a copy "$zip.cde" there when
// the sheet lies on a disk that is not local (DisqueNonLocal of the configuration); the folder
// and both files are deleted with the object, on every path. Raises
// EMoteurImpression(ceOuvertureImpossible, Fichier) when the file cannot be opened, and
// (ceDecompressionImpossible, Fichier) when a zipped sheet cannot be copied or extracted.
class TLectureFichierCDE {
public:
    explicit TLectureFichierCDE(const QString& Fichier);
    ~TLectureFichierCDE();
    TLectureFichierCDE(const TLectureFichierCDE&) = delete;
    TLectureFichierCDE& operator=(const TLectureFichierCDE&) = delete;
    // The device positioned at the start of the sheet.
    QIODevice& Flux();
    bool Zippe() const { return FZippe; }

private:
    struct TDonnees;
    std::unique_ptr<TDonnees> FDonnees;
    bool FZippe = false;
};

// Reads a sheet from a device (Nom names it in the errors): ceMauvaisFormat for a wrong magic,
// ceFichierEndommage for a damaged content.
TFichierCDE LireFluxCDE(QIODevice& Fichier, const QString& Nom);
// Reads a sheet file, zipped or not: ceOuvertureImpossible when it cannot be opened,
// ceDecompressionImpossible when a zipped sheet cannot be extracted, then as LireFluxCDE.
TFichierCDE LireFichierCDE(const QString& Fichier);

// The bytes of a sheet: magic, version 13, header and records. Raises as EncoderEnregCDE does.
QByteArray EncoderFichierCDE(const TEnregHeader& Entete, const QList<TEnregComposant>& Enregs);

struct TOptionsEcritureCDE {
    bool Compresser = false; // the file is a zip archive holding the sheet
    bool Indexer = false;    // write the ".idx" of a page sheet
};

// Saves a sheet as the design window does. The sheet is complete in a temporary file of its
// folder before it replaces the previous one, so a failure leaves the previous sheet whole:
// ceEcritureImpossible (with the file name) for any failure to encode or write,
// ceCompressionImpossible when the archive cannot be made (the ".sav" copy then also holds the
// previous sheet). Once the sheet is written, its index is deleted and written again (see
// EcrireIndexCDE); a failed save leaves the previous index with the previous sheet.
void EcrireFichierCDE(const QString& Fichier, const TEnregHeader& Entete,
                      const QList<TEnregComposant>& Enregs, const TOptionsEcritureCDE& Options = {});

// A band's record and the records of its components in the band's order.
struct TBandeCDE {
    TEnregComposant Bande;
    QList<TEnregComposant> Composants;
};
// The writer's order: each band then its components other than calculations and charts; then
// every calculation in band order; then every chart. A rubric of a break band gets ntDispo.
QList<TEnregComposant> OrdonnerEnregsCDE(const QList<TBandeCDE>& Bandes);

// The index file of a sheet (same path, extension ".idx").
QString FichierIndexCDE(const QString& FichierCDE);
// The index lines of the records, in their order.
QStringList LignesIndexCDE(const QList<TEnregComposant>& Enregs);
// Deletes the sheet's index, then with Indexer and exactly one band writes the records' index
// lines (Windows-1252, CR LF) unless there is none. Raises ceEcritureImpossible.
void EcrireIndexCDE(const QString& FichierCDE, const QList<TEnregComposant>& Enregs, bool Indexer);

// Per-page file of a file destination: "/out/ETAT" and page 2 give "/out/ETAT2.cde".
QString FichierPageCDE(const QString& NomDestination, int Page);
// Writes one printed page: the printed sheet's header with _NomEtat set to the source file name
// cut to 64 characters, and the page's records. A too long formula passes on unchanged; other
// failures raise ceEcritureImpossible.
void EcrirePageCDE(const QString& NomDestination, int Page, const TEnregHeader& Entete,
                   const QString& FichierSource, const QList<TEnregComposant>& Enregs);

// Text of a new, empty comment file.
QByteArray TexteCommentaireVide();
// Creates the comment file with that text when it does not exist. Raises
// EMoteurImpression(ceErreurCommentaires) when it cannot be written.
void CreerFichierCommentaire(const QString& Fichier);

// One series of a chart's series text.
struct TCSerie {
    QString NomSerie;
    int TypeSerie = 0; // 0 bars, 1 pie, 2 lines
    QString Marques;   // "V": value marks shown
    quint32 Couleur = 0;
    QString Champs; // data elements
    bool operator==(const TCSerie&) const = default;
};
// One data element of a series: its label and the code of its dynamic field.
struct TEltSerie {
    QString Libelle;
    QString Code;
    bool operator==(const TEltSerie&) const = default;
};
// Series text: each series is the byte 0xFF then name;kind;marks;colour;elements, the elements
// separated by "\", each a label, one separator character and the code between double quotes.
QList<TCSerie> DecoderSeriesChart(QByteArrayView Texte);
QByteArray EncoderSeriesChart(const QList<TCSerie>& Series);
QList<TEltSerie> ElementsSerie(const QString& Champs);
