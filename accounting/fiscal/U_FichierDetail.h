// Tax-form detail files (".det"): the detail tables behind some boxes of the tax forms and review
// annexes, one text file per dossier and vintage. The fillers of this folder and the upgrade steps
// that rewrite detail files read and write them through this unit.
//
// - A detail name is the form code, "_DET", a number, "-" and a sub-number ("2053_DET1-1"). Models
//   are "<name>.det" in the firm's personal statement folder (which wins) or in the vintage's folder
//   of RepEtat; the dossier copy is "<name>_<vintage>.det" in the current dossier's folder. All
//   three are found without regard to case.
// - Text form: one row a line, CR LF. A file that starts with a byte-order mark (UTF-8, UTF-16 LE
//   or BE) is written back in that encoding with its mark; any other file is Windows-1252. Line 1
//   is the header: help text, "#", the column definitions separated by ";" ("(Caption) NAME TYPE"),
//   optionally "|" and the fill actions ("(Caption) TClassName"). Further lines are data rows,
//   fields separated by ";", amounts with the decimal comma, dates "dd/mm/yyyy".
#pragma once
#include <QtCore/QByteArray>
#include <QtCore/QString>
#include <QtCore/QStringList>

enum class TEncodageDetail { Ansi, Utf8, Utf16LE, Utf16BE };

struct TFichierDetail {
    TEncodageDetail Encodage = TEncodageDetail::Ansi;
    QStringList Lignes; // the header first; no line terminators
};

// The lines of a file's bytes (a final line break adds no line; CR LF, LF and CR end a line).
TFichierDetail DecoderFichierDetail(const QByteArray& Octets);
// The bytes of a file: the mark of its encoding, then every line followed by CR LF.
QByteArray EncoderFichierDetail(const TFichierDetail& Fichier);
// Reads a detail file; EInOutError when it cannot be opened.
TFichierDetail LireFichierDetail(const QString& Chemin);
// Writes a detail file in place of the one at Chemin through a temporary file of its folder, so
// that a failure leaves the former file as it was. EGestion "Impossible de créer le fichier
// \"%s\" !" when the new file cannot be written, "Impossible de supprimer le fichier \"%s\" !" when
// the former one cannot be replaced.
void RemplacerFichierDetail(const QString& Chemin, const QByteArray& Octets);
inline void RemplacerFichierDetail(const QString& Chemin, const TFichierDetail& Fichier) {
    RemplacerFichierDetail(Chemin, EncoderFichierDetail(Fichier));
}

// The column names of a header line: what stands before the first "|", after the first "#" when
// there is one, split at ";"; of each piece what follows the first ")", trimmed, up to the first
// blank, without one leading "-". Every piece gives a name: a piece without ")" (the empty piece
// after a final ";" among them) gives an empty one, so that the count of names matches the width
// of rows written by the same header.
QStringList NomsColonnesEntete(const QString& Entete);

// A label made safe for a row: every ";" becomes a blank.
QString LibelleDetail(const QString& Libelle);

// The three places of a detail file (see above). The personal folder is the plaquette module's
// (its radical, "PERS" until the module has read it).
QString CheminModelePersonnel(const QString& NomDetail);
QString CheminModeleMillesime(const QString& NomDetail, int Millesime);
QString CheminCopieDossier(const QString& NomDetail, int Millesime);
