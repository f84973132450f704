// What the formatted-text editor does to its text, without its window: the modes of use with
// their tool-bar configurations, the codes between square brackets replaced just before printing,
// named bookmarks, and the table helpers (splitting a table, a table built from a query).
//
// A bookmark is the anchor name of the text it spans (as the RTF codec reads and writes it); its
// text is hidden (the codec's hidden-text property) unless bookmarks are shown. The editor's
// control is a QTextEdit; every routine here works on its document and cursor.
#pragma once
#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <functional>

class QTextCharFormat;
class QTextCursor;
class QTextDocument;
class QTextEdit;
class QTextTable;
class TMemDataSet;

// Modes of use of the editor, decided by the caller before the window shows.
enum TModeUtilisation {
    tmuVisuSeul,        // read-only viewing
    tmuSansFichier,     // a text held by the caller, no file commands
    tmuUnFichier,       // one file: save only
    tmuPlusieurFichier, // several files: new, open, save, save as
};

// Code handler: the replacement text of Code, found at Position (the character position of its
// "[" in RichText's document, where RichText's cursor stands when the handler is called). The
// handler may edit RichText at its cursor (insert a table, say).
using TCodeCommentaireRTFEvnt =
    std::function<QString(QTextEdit* RichText, int Position, const QString& Code)>;

// ---- Tool bars

// The configurations of the two tool bars by mode: codes of two characters, "|" a separator.
QString ConfigurationBarreOutils1(TModeUtilisation Mode);
QString ConfigurationBarreOutils2(TModeUtilisation Mode);
// The elements of a configuration in order: each code, and "|" for each separator.
QStringList ElementsConfiguration(const QString& Configuration);

// ---- Codes

// Replaces, from the start of RichText's document, each "[" followed by any text and the first
// "]" after it by the handler's answer with every "[" and "]" removed; the search goes on after
// the answer. A code never spans two paragraphs. Nothing without a handler.
void RemplacerCodesCommentaire(QTextEdit* RichText, const TCodeCommentaireRTFEvnt& Gestionnaire);

// A copy of the document as it prints: the hidden text (hidden bookmarks among it) left out.
// The caller owns the copy.
QTextDocument* DocumentSansTexteMasque(const QTextDocument& Document);

// ---- Bookmarks

// Names of the document's bookmarks in the order of their first character.
QStringList ListeSignets(const QTextDocument& Document);
bool ExisteSignet(const QTextDocument& Document, const QString& Nom);
// The name a selection proposes: the trimmed selected text upper-cased without accents, its
// blanks as "_"; empty when the trimmed selection is empty. With a name the selection is cleared and the
// cursor put at its start.
QString NomSignetSelection(QTextCursor& Curseur);
// Creates bookmark Nom at the cursor: Nom typed between two blanks, the cursor after it (what
// is typed next is outside the bookmark), the display switch applied. False, nothing done, when
// Nom is empty or a bookmark of that name exists.
bool CreerSignet(QTextCursor& Curseur, const QString& Nom, bool Afficher);
// The format without what makes text a bookmark's (its names, its hidden switch): what text typed
// next to a bookmark takes.
QTextCharFormat FormatHorsSignet(QTextCharFormat Format);
// Moves the cursor to the start of the bookmark; false when there is none of that name.
bool AllerAuSignet(QTextCursor& Curseur, const QString& Nom);
// Removes the bookmark's markers; its text stays. False when there is none of that name.
bool SupprimerSignet(QTextDocument& Document, const QString& Nom);
// The display switch: the bookmarks' text hidden unless Afficher.
void AppliquerAffichageSignets(QTextDocument& Document, bool Afficher);
// A name as the add dialog keeps it: blanks become "_", letters upper case, only digits, letters
// A to Z and "_" kept, at most 68 characters.
QString NettoyerNomSignet(const QString& Nom);
inline constexpr int LongueurMaxNomSignet = 68;

// ---- Tables

// The table the cursor stands in, or null.
QTextTable* TableauCourant(const QTextCursor& Curseur);
// Splits the cursor's table before the cursor's row: the rows above stay, the cursor's row and
// those below form a table of their own after a paragraph between the two; on the first row the
// paragraph goes before the table. The cursor ends in that paragraph. Nothing outside a table.
void FractionnerTableau(QTextCursor& Curseur);
// The 255 parts of the columns' widths: each column 255 div n - 1 parts, the first
// (255 mod n - 1) columns one more. Empty for no column.
QList<int> LargeursColonnesRequete(int NbColonnes);
// Inserts at RichText's cursor a table of the query's visible fields (widths in 255 parts of the
// text's width): a header row of the fields' display labels, centred and bold, then one row per
// record from the first: float and currency fields as amounts without zero, right-aligned, others
// as text, left-aligned. In a table, that table is split first (FractionnerTableau) and the new
// one goes between the two parts; outside, NouvelleLigne first opens an empty paragraph below the
// cursor's line. The cursor ends after the table. Nothing for a query without visible fields.
void InsererTableauRequete(QTextEdit* RichText, TMemDataSet* Requete, bool NouvelleLigne);
