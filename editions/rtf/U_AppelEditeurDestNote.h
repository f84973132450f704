// The notes of the review guide: formatted texts kept per dossier and per financial year for each
// note recipient (DESTINATAIRE_NOTE: the recipient's title and template file in the firm's
// accounting base DB_C_COMPTA, the notes of years N, N+1 and N-1, N-2 ... in the dossier's
// DB_D_COMPTA). One formatted-text editor window per note (recipient and year), equipped with
// two tools (insert the recipient's template, insert a dynamic field) and a code handler that
// turns "BALANCE;first:last" into a table of account balances and any other code into the value
// of a dynamic field; the note is written back when its window closes.
#pragma once
#include "editions/cde/F_SelectionChampDyna.h"
#include "editions/rtf/F_EditeurRTFEtendu.h"

#include <QtCore/QList>
#include <QtCore/QPointer>
#include <QtCore/QString>
#include <memory>

// The year argument of a note: 0 year N, 10 year N+1 (both editable), any other k year N-k
// (read-only).
inline constexpr int ExerciceNoteN = 0;
inline constexpr int ExerciceNoteNP1 = 10;

// The column of DESTINATAIRE_NOTE (dossier base) holding the note of the year: "DN_N", "DN_NP1",
// or "DN_NM<k>".
QString ColonneNote(int Exercice);
// The window name of a note: "FormEditeurRTFEtendu" + code + "_SEPW_" + year, every blank
// written "_ESPW_".
QString NomFicheNote(const QString& DnCode, int Exercice);
// The recipient code and the year text read back from a window name; false when the name is not
// a note window's.
bool LireNomFicheNote(const QString& Nom, QString& DnCode, QString& Exercice);

// Template insertion: FichierModele is the recipient's template file, TexteModele its RTF text.
class TOutilsEditeurRTFGR : public TOutilsEditeurRTF {
public:
    QString FichierModele;
    QString TexteModele;
    // Asks whether to insert the template at the start of the document; on Yes a paragraph break
    // goes first and the template's text is put before it.
    void Executer(TFormEditeurRTFEtendu* Sender) override;
};

// The balance query of the bounds of a "BALANCE;first:last" code: the last bound loses its ".."
// and is padded with "Z" to 12 characters; empty when a bound is then empty or holds anything but
// ASCII letters and digits.
QString RequeteBalanceNote(const QString& Premier, QString Dernier);

// The note windows' code handler.
class TOutilsEditeurRTFTraiterCommentaire {
public:
    // "BALANCE;first:last" (the last account's ".." removed, padded with "Z" to 12 characters):
    // the balances of the accounts from first to last inserted as a table at Position, and an
    // empty answer; "#REF" when a bound is missing or holds anything but letters and digits. Any
    // other code: its dynamic field value.
    QString TraiterCommentaire(QTextEdit* RichText, int Position, const QString& Code);
};

// Dynamic-field insertion: the selection dialog, then "[" + code + "]" typed at the cursor.
class TOutilSelectionChampDyna : public TOutilsEditeurRTF {
public:
    TOutilSelectionChampDyna();
    ~TOutilSelectionChampDyna() override;
    void Executer(TFormEditeurRTFEtendu* Sender) override;
    // The dialog of the last Executer (made on the first one), null before.
    TFormSelectionChampDyna* Selection() const { return selection_; }

private:
    QPointer<TFormSelectionChampDyna> selection_;
};

// The dynamic fields offered to the user, in order: lines "CODE;Libellé".
const QStringList& ListeChampsDynamiques();

class TAppelEditeurDestNote {
public:
    TAppelEditeurDestNote();
    // Frees the windows without writing their notes (FermetureFiches writes them).
    ~TAppelEditeurDestNote();

    // Opens the note of DnCode for the year, or brings its window forward when it is shown. Texte
    // (when not empty) is typed on a new line at the end; with CopierClipBoard the clipboard is
    // pasted there. Database errors reach the caller.
    void AppelerEditeurRTF(const QString& DnCode, const QString& Texte, int Exercice, bool CopierClipBoard);
    // Closes every shown note window (their notes are written).
    void FermetureFiches();
    // Closes them and frees every window.
    void LiberationFiches();

    // The windows opened, shown or hidden.
    const QList<TFormEditeurRTFEtendu*>& ListeFiches() const { return listeFiches_; }
    TFormEditeurRTFEtendu* Fiche(const QString& Nom) const;
    TOutilsEditeurRTFTraiterCommentaire* OutilCommentaire() const { return outilCommentaire_.get(); }

    // A note window's closing: the note of year N or N+1 written to the dossier base (an empty
    // editor writes an empty note); other years are never written.
    static void FermetureFiche(TFormEditeurRTFEtendu& Fiche);

private:
    QList<TFormEditeurRTFEtendu*> listeFiches_;
    std::unique_ptr<TOutilsEditeurRTFTraiterCommentaire> outilCommentaire_;
};

// The process's instance: made by the editions' start-up (DemarrerImpression), freed by its
// shut-down; null outside.
TAppelEditeurDestNote* AppelEditeurDestNote();
void CreerAppelEditeurDestNote();
void LibererAppelEditeurDestNote();
