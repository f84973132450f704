// The editor's commands on the text: tables (sizes, insertion, deletion, selection, merging),
// insertions (page break, picture, fields, symbol, date and time) and formatting (font,
// paragraph, bullets, borders, tabs, page set-up, search, character styles, lists).
#include "editions/rtf/F_EditeurRTFEtendu.h"

#include "editions/rtf/F_DialoguesRTF.h"
#include "editions/rtf/F_RTFSignets.h"
#include "foundation/fichiers/U_UtilsDiversFichiers.h"
#include "platform/CodecRTF.h"

#include <QtCore/QDateTime>
#include <QtCore/QUrl>
#include <QtGui/QImage>
#include <QtGui/QTextBlock>
#include <QtGui/QTextCursor>
#include <QtGui/QTextDocument>
#include <QtGui/QTextList>
#include <QtGui/QTextTable>
#include <QtWidgets/QColorDialog>
#include <QtWidgets/QFileDialog>
#include <QtWidgets/QFontDialog>

namespace {

// The selected cells of a table cursor: first row, rows, first column, columns (the cursor's cell
// when nothing is selected).
struct Cellules {
    int ligne = 0, lignes = 1, colonne = 0, colonnes = 1;
};
// Requires a non-null t that holds the cursor. Rows 1 to 2 selected in column 3 come back as ligne
// 1, lignes 2, colonne 3, colonnes 1. A bare caret, or text selected inside a single cell, leaves
// both counts at their default of 1.
Cellules CellulesSelectionnees(const QTextCursor& c, QTextTable* t) {
    Cellules r;
    if (c.hasComplexSelection()) {
        c.selectedTableCells(&r.ligne, &r.lignes, &r.colonne, &r.colonnes);
    } else {
        const QTextTableCell cellule = t->cellAt(c);
        r.ligne = cellule.row();
        r.colonne = cellule.column();
    }
    return r;
}

// Bounds are zero-based and inclusive. The anchor goes to the start of the first cell and
// KeepAnchor stretches the selection to the end of the last one; without it the second move would
// drop the selection. The cursor from textCursor() is a copy, so nothing shows until
// setTextCursor.
void SelectionnerCellules(QTextEdit* e, QTextTable* t, int l0, int l1, int k0, int k1) {
    QTextCursor c = e->textCursor();
    c.setPosition(t->cellAt(l0, k0).firstCursorPosition().position());
    c.setPosition(t->cellAt(l1, k1).lastCursorPosition().position(), QTextCursor::KeepAnchor);
    e->setTextCursor(c);
}

} // namespace

// ---- Tables

void TFormEditeurRTFEtendu::LargeurColonne() {
    QTextCursor c = richText_->textCursor();
    QTextTable* t = c.currentTable();
    if (!t)
        return;
    // Read before the selection is widened below: s keeps the column under the caret, and c is a
    // copy that the new selection does not touch.
    const Cellules s = CellulesSelectionnees(c, t);
    // With a bare caret the whole column is highlighted, so the user sees what the dialog will act
    // on. A selection of several cells is kept, and all its columns get the width.
    if (!c.hasComplexSelection())
        SelectionnerCellules(richText_, t, 0, t->rows() - 1, s.colonne, s.colonne);
    QTextTableFormat format = t->format();
    // The list may be shorter than the table, even empty when no width was ever set. Padding it
    // with variable lengths makes each column index valid below.
    QList<QTextLength> largeurs = format.columnWidthConstraints();
    while (largeurs.size() < t->columns())
        largeurs.append(QTextLength());
    // Widths in twips (15 to a pixel of the text).
    const QTextLength actuelle = largeurs[s.colonne];
    TFormRTFSelectionValeur dialogue(this);
    dialogue.SetLibelle(QStringLiteral("Largeur de colonne"));
    // A fixed width of 96 pixels shows as 1440 twips. Variable and percentage widths have no twip
    // value and show as 0.
    dialogue.SetValeur(actuelle.type() == QTextLength::FixedLength ? qRound(actuelle.rawValue() * 15) : 0);
    if (dialogue.exec() != QDialog::Accepted)
        return;
    // 1440 twips give back 96 pixels; 0 hands the column back to automatic layout. Dividing by
    // 15.0 rather than 15 keeps fractions of a pixel, so the value reads back the same next time.
    for (int k = s.colonne; k < s.colonne + s.colonnes; ++k)
        largeurs[k] = dialogue.Valeur() > 0 ? QTextLength(QTextLength::FixedLength, dialogue.Valeur() / 15.0)
                                            : QTextLength();
    format.setColumnWidthConstraints(largeurs);
    t->setFormat(format);
}

void TFormEditeurRTFEtendu::HauteurLigne() {
    QTextCursor c = richText_->textCursor();
    QTextTable* t = c.currentTable();
    if (!t)
        return;
    const Cellules s = CellulesSelectionnees(c, t);
    // A bare caret widens to its whole row. This changes the editor's cursor but not c, which is
    // still used to read the current height.
    if (!c.hasComplexSelection())
        SelectionnerCellules(richText_, t, s.ligne, s.ligne, 0, t->columns() - 1);
    const QTextBlockFormat paragraphe = c.blockFormat();
    TFormRTFSelectionValeur dialogue(this);
    dialogue.SetLibelle(QStringLiteral("Hauteur de ligne"));
    // An exact height in twips (15 to a pixel of the text); 0 for the font's own height.
    const int actuelle = paragraphe.lineHeightType() == QTextBlockFormat::FixedHeight
                             ? qRound(paragraphe.lineHeight() * 15)
                             : 0;
    dialogue.SetValeur(actuelle);
    if (dialogue.exec() != QDialog::Accepted)
        return;
    // Taken from the editor again, because c may still be the bare caret from before the row was
    // selected and would format one paragraph only.
    QTextCursor cellules = richText_->textCursor();
    // The format holds nothing but the line height, so the merge leaves alignment, indents and
    // tabs of the selected paragraphs alone. 300 twips become 20 pixels; 0 becomes 100 %
    // proportional height.
    QTextBlockFormat f;
    if (dialogue.Valeur() > 0)
        f.setLineHeight(dialogue.Valeur() / 15.0, QTextBlockFormat::FixedHeight);
    else
        f.setLineHeight(100, QTextBlockFormat::ProportionalHeight);
    cellules.mergeBlockFormat(f);
}

void TFormEditeurRTFEtendu::FractionnerTableauCourant() {
    QTextCursor c = richText_->textCursor();
    if (!c.currentTable())
        return;
    // The split and the added paragraph form one edit block, so a single undo takes both back.
    c.beginEditBlock();
    FractionnerTableau(c);
    c.insertBlock(c.blockFormat(), FormatHorsSignet(c.charFormat()));
    // insertBlock leaves the cursor after the new paragraph break; one step back puts the caret
    // just before it.
    c.movePosition(QTextCursor::PreviousCharacter);
    c.endEditBlock();
    richText_->setTextCursor(c);
}

void TFormEditeurRTFEtendu::CmdInsererTableau() {
    TFormRTFTableau dialogue(this);
    if (dialogue.exec() != QDialog::Accepted)
        return;
    QTextCursor c = richText_->textCursor();
    // Groups the table and the paragraph after it into one undo step.
    c.beginEditBlock();
    QTextTableFormat format;
    format.setBorder(1);
    format.setBorderStyle(QTextFrameFormat::BorderStyle_Solid);
    format.setBorderCollapse(true);
    format.setCellSpacing(0);
    format.setCellPadding(2);
    format.setWidth(QTextLength(QTextLength::PercentageLength, 100));
    // insertTable returns null for zero rows or columns and t is used straight away, so the dialog
    // must deliver at least one of each.
    QTextTable* t = c.insertTable(dialogue.Lignes(), dialogue.Colonnes(), format);
    // an empty line after the table
    c.setPosition(t->lastPosition() + 1);
    // lastPosition() still lies inside the table, so the position one further on is the first
    // outside it. The paragraph break there gives the user a place to type below the table.
    c.insertBlock(c.blockFormat(), FormatHorsSignet(c.charFormat()));
    c.endEditBlock();
    // t is still valid, since the last insertion was made outside the table.
    richText_->setTextCursor(t->cellAt(0, 0).firstCursorPosition());
}

// Inserts to the right of the caret's column. In the last of three columns the index is 2 + 1 = 3,
// which equals the column count and therefore appends.
void TFormEditeurRTFEtendu::CmdInsererColonne() {
    QTextCursor c = richText_->textCursor();
    if (QTextTable* t = c.currentTable())
        t->insertColumns(t->cellAt(c).column() + 1, 1);
}

// Inserts below the caret's row; on the last row the index equals the row count and appends.
void TFormEditeurRTFEtendu::CmdInsererLigne() {
    QTextCursor c = richText_->textCursor();
    if (QTextTable* t = c.currentTable())
        t->insertRows(t->cellAt(c).row() + 1, 1);
}

void TFormEditeurRTFEtendu::CmdSupprimerTableau() {
    QTextCursor c = richText_->textCursor();
    QTextTable* t = c.currentTable();
    if (!t)
        return;
    // Qt destroys the table object along with its last row, so t must not be used after this call.
    t->removeRows(0, t->rows()); // a table without rows goes
}

void TFormEditeurRTFEtendu::CmdSupprimerColonne() {
    QTextCursor c = richText_->textCursor();
    if (QTextTable* t = c.currentTable()) {
        const Cellules s = CellulesSelectionnees(c, t);
        // Removes each column the selection touches, or just the caret's. When that covers all
        // columns the table itself disappears and t dies with it.
        t->removeColumns(s.colonne, s.colonnes);
    }
}

void TFormEditeurRTFEtendu::CmdSupprimerLigne() {
    QTextCursor c = richText_->textCursor();
    if (QTextTable* t = c.currentTable()) {
        const Cellules s = CellulesSelectionnees(c, t);
        t->removeRows(s.ligne, s.lignes);
    }
}

void TFormEditeurRTFEtendu::CmdSelectionnerTableau() {
    QTextCursor c = richText_->textCursor();
    if (QTextTable* t = c.currentTable())
        SelectionnerCellules(richText_, t, 0, t->rows() - 1, 0, t->columns() - 1);
}

void TFormEditeurRTFEtendu::CmdSelectionnerColonne() {
    QTextCursor c = richText_->textCursor();
    if (QTextTable* t = c.currentTable()) {
        // Looks at the caret end of the cursor only, so a selection over several columns shrinks
        // to the one holding the caret.
        const int k = t->cellAt(c).column();
        SelectionnerCellules(richText_, t, 0, t->rows() - 1, k, k);
    }
}

void TFormEditeurRTFEtendu::CmdSelectionnerLigne() {
    QTextCursor c = richText_->textCursor();
    if (QTextTable* t = c.currentTable()) {
        const int l = t->cellAt(c).row();
        SelectionnerCellules(richText_, t, l, l, 0, t->columns() - 1);
    }
}

void TFormEditeurRTFEtendu::CmdFusionnerCellules() {
    QTextCursor c = richText_->textCursor();
    // Qt ignores the call unless the cursor spans several cells, so a bare caret needs no test
    // here.
    if (QTextTable* t = c.currentTable())
        t->mergeCells(c);
}

void TFormEditeurRTFEtendu::CmdScinderCellules() {
    QTextCursor c = richText_->textCursor();
    if (QTextTable* t = c.currentTable()) {
        const QTextTableCell cellule = t->cellAt(c);
        // Only undoes a merge: the cell is cut back to one row by one column and the rest of its
        // span becomes separate cells. A merged cell of 2 rows by 3 columns yields 6 cells; an
        // unmerged one stays as it is.
        t->splitCell(cellule.row(), cellule.column(), 1, 1);
    }
}

// ---- Insertion

void TFormEditeurRTFEtendu::CmdSautPage() {
    QTextCursor c = richText_->textCursor();
    c.beginEditBlock();
    // Splits the paragraph at the caret, so the text behind it moves into the new paragraph and
    // starts the next page.
    c.insertBlock(c.blockFormat(), FormatHorsSignet(c.charFormat()));
    // Read after the split, when c already stands in the new paragraph. Setting the policy earlier
    // would push the text before the caret to the next page as well.
    QTextBlockFormat f = c.blockFormat();
    f.setPageBreakPolicy(QTextFormat::PageBreak_AlwaysBefore);
    c.setBlockFormat(f);
    c.endEditBlock();
    richText_->setTextCursor(c);
}

void TFormEditeurRTFEtendu::CmdImage() {
    const QString fichier =
        QFileDialog::getOpenFileName(this, QStringLiteral("Insérer une image"), QString(),
                                     QStringLiteral("Images (*.png *.jpg *.jpeg *.bmp *.gif)"));
    // An empty name means the user cancelled, which is silent; a file that cannot be decoded
    // raises an exception instead.
    if (fichier.isEmpty())
        return;
    const QImage image(fichier);
    if (image.isNull())
        throw EInOutError(QStringLiteral("Impossible de lire l'image \"%1\" !").arg(fichier));
    // The name is the key of the picture in the document's resources. The millisecond clock keeps
    // it distinct from earlier insertions, as reusing a key would replace the older picture.
    const QString nom = QStringLiteral("image%1").arg(QDateTime::currentMSecsSinceEpoch());
    // Registered before the insertion and under the same name as the image format, because the
    // layout finds the pixels through that name.
    richText_->document()->addResource(QTextDocument::ImageResource, QUrl(nom), image);
    QTextImageFormat f;
    f.setName(nom);
    f.setWidth(image.width());
    f.setHeight(image.height());
    richText_->textCursor().insertImage(f);
}

void TFormEditeurRTFEtendu::CmdDate() {
    richText_->insertPlainText(QDate::currentDate().toString(QStringLiteral("dd/MM/yyyy")));
}

void TFormEditeurRTFEtendu::CmdHeure() {
    richText_->insertPlainText(QTime::currentTime().toString(QStringLiteral("HH:mm:ss")));
}

// A field is ordinary text whose character format carries the field's code in ProprieteChampRTF:
// Champ is that code, Texte what the editor displays.
void TFormEditeurRTFEtendu::InsererChamp(const QString& Champ, const QString& Texte) {
    QTextCharFormat dehors = richText_->currentCharFormat();
    // When the caret touches an existing field, the current format still carries its code.
    // Clearing it keeps that code out of the format restored after the insertion.
    dehors.clearProperty(ProprieteChampRTF);
    QTextCharFormat champ = dehors;
    champ.setProperty(ProprieteChampRTF, Champ);
    QTextCursor c = richText_->textCursor();
    c.insertText(Texte, champ);
    c.setCharFormat(dehors); // what is typed next is no longer the field
    richText_->setTextCursor(c);
}

void TFormEditeurRTFEtendu::CmdNumeroPage() {
    InsererChamp(QStringLiteral("PAGE"), QStringLiteral("1"));
}

void TFormEditeurRTFEtendu::CmdNombrePages() {
    // The count is taken at insertion and stored as plain text, with 1 as the lowest value shown.
    InsererChamp(QStringLiteral("NUMPAGES"),
                 QString::number(std::max(1, richText_->document()->pageCount())));
}

void TFormEditeurRTFEtendu::CmdSymbole() {
    TFormRTFSymbole dialogue(richText_->currentCharFormat().font(), this);
    if (dialogue.exec() == QDialog::Accepted && !dialogue.Caractere().isNull())
        richText_->insertPlainText(QString(dialogue.Caractere()));
}

// ---- Formatting

void TFormEditeurRTFEtendu::CmdPolice() {
    bool ok = false;
    const QFont police =
        QFontDialog::getFont(&ok, richText_->currentCharFormat().font(), this, QStringLiteral("Police"));
    if (ok) {
        QTextCharFormat f;
        // setFont writes all font properties, so a selection with mixed sizes or weights becomes
        // uniform. Colour and background are not part of the font and survive the merge.
        f.setFont(police);
        richText_->mergeCurrentCharFormat(f);
    }
    richText_->setFocus();
}

void TFormEditeurRTFEtendu::CmdParagraphe() {
    TFormRTFParagraphe dialogue(richText_->textCursor().blockFormat(), this);
    if (dialogue.exec() == QDialog::Accepted)
        richText_->textCursor().mergeBlockFormat(dialogue.Format());
}

void TFormEditeurRTFEtendu::CmdPuces() {
    QTextCursor c = richText_->textCursor();
    // ListStyleUndefined stands for "no list", both for the style passed in and for the one
    // chosen.
    TFormRTFPuces dialogue(
        c.currentList() ? c.currentList()->format().style() : QTextListFormat::ListStyleUndefined, this);
    if (dialogue.exec() != QDialog::Accepted)
        return;
    c.beginEditBlock();
    if (dialogue.Style() == QTextListFormat::ListStyleUndefined) {
        if (QTextList* l = c.currentList()) {
            // Takes in each paragraph from the start to the end of the selection; with a bare
            // caret both ends are equal and one paragraph is handled.
            for (QTextBlock b = c.document()->findBlock(c.selectionStart());
                 b.isValid() && b.position() <= c.selectionEnd(); b = b.next())
                l->remove(b);
            // Must be read after the removals. Before them the format still names the list, and
            // writing it back would put the paragraphs into it again. The indent is reset because
            // QTextList::remove adds the list's indent to the paragraph's own.
            QTextBlockFormat f = c.blockFormat();
            f.setIndent(0);
            c.setBlockFormat(f);
        }
    } else {
        QTextListFormat f;
        f.setStyle(dialogue.Style());
        c.createList(f);
    }
    c.endEditBlock();
}

void TFormEditeurRTFEtendu::CmdBordures() {
    QTextCursor c = richText_->textCursor();
    QTextTable* t = c.currentTable();
    if (!t)
        return;
    TFormRTFBordures dialogue(t->format(), this);
    if (dialogue.exec() == QDialog::Accepted)
        t->setFormat(dialogue.Format(t->format()));
}

void TFormEditeurRTFEtendu::CmdTabulations() {
    TFormRTFTabulations dialogue(richText_->textCursor().blockFormat().tabPositions(), this);
    if (dialogue.exec() != QDialog::Accepted)
        return;
    QTextBlockFormat f;
    f.setTabPositions(dialogue.Tabulations());
    // Only tab positions are set in f, so the other settings of the selected paragraphs are kept.
    richText_->textCursor().mergeBlockFormat(f);
}

void TFormEditeurRTFEtendu::CmdMiseEnPage() {
    TFormRTFMiseEnPage dialogue(Paysage, MargesTwips, this);
    if (dialogue.exec() != QDialog::Accepted)
        return;
    // Orientation and margins change only once the dialog is accepted, and the wrap width depends
    // on both, so it is recomputed last.
    Paysage = dialogue.Paysage();
    dialogue.Marges(MargesTwips);
    AppliquerLargeurPage();
}

void TFormEditeurRTFEtendu::AppliquerLargeurPage() {
    // The text wraps as it prints: the A4 page's width less its side margins, 15 twips to a pixel.
    const double page = (Paysage ? 29.7 : 21.0) / 2.54 * 1440;
    // Portrait is about 11906 twips wide; with side margins of 1440 each, 9026 remain, or 602
    // pixels. Entries 0 and 2 of MargesTwips are the side margins. The floor of 96 pixels keeps
    // the width positive when the margins exceed the page.
    const int largeur = std::max(96, qRound((page - MargesTwips[0] - MargesTwips[2]) / 15.0));
    richText_->setLineWrapMode(QTextEdit::FixedPixelWidth);
    // Qt counts the document's own margin within this width, so it is added on both sides: with a
    // margin of 4, 602 becomes 610.
    richText_->setLineWrapColumnOrWidth(largeur + 2 * qRound(richText_->document()->documentMargin()));
}

void TFormEditeurRTFEtendu::CmdRechercher() {
    // Shown without blocking, so the text stays editable while searching. It must live on the
    // heap: the delete-on-close attribute frees it. The second argument is false for searching and
    // true for replacing.
    auto* dialogue = new TFormRTFRecherche(richText_, false, this);
    dialogue->setAttribute(Qt::WA_DeleteOnClose);
    dialogue->show();
}

void TFormEditeurRTFEtendu::CmdRemplacer() {
    auto* dialogue = new TFormRTFRecherche(richText_, true, this);
    dialogue->setAttribute(Qt::WA_DeleteOnClose);
    dialogue->show();
}

void TFormEditeurRTFEtendu::CmdGras() {
    QTextCharFormat f;
    // Follows the action's checked state rather than the text's, so the action must already have
    // toggled when this runs. The name must exist in actions_, since a missing key gives a null
    // pointer.
    f.setFontWeight(actions_.value(QStringLiteral("ActionGras"))->isChecked() ? QFont::Bold : QFont::Normal);
    richText_->mergeCurrentCharFormat(f);
}

void TFormEditeurRTFEtendu::CmdItalique() {
    QTextCharFormat f;
    f.setFontItalic(actions_.value(QStringLiteral("ActionItalique"))->isChecked());
    richText_->mergeCurrentCharFormat(f);
}

void TFormEditeurRTFEtendu::CmdSouligne() {
    QTextCharFormat f;
    f.setFontUnderline(actions_.value(QStringLiteral("ActionSouligne"))->isChecked());
    richText_->mergeCurrentCharFormat(f);
}

void TFormEditeurRTFEtendu::CmdBarre() {
    QTextCharFormat f;
    f.setFontStrikeOut(actions_.value(QStringLiteral("ActionBarre"))->isChecked());
    richText_->mergeCurrentCharFormat(f);
}

void TFormEditeurRTFEtendu::CmdAlignement(Qt::Alignment Alignement) {
    richText_->setAlignment(Alignement);
    MettreAJourFormat();
}

void TFormEditeurRTFEtendu::CmdCouleurTexte() {
    const QColor c = QColorDialog::getColor(richText_->textColor(), this, QStringLiteral("Couleur du texte"));
    // A cancelled colour dialog returns an invalid colour, and the text is then left alone.
    if (c.isValid())
        richText_->setTextColor(c);
}

void TFormEditeurRTFEtendu::CmdSurlignage() {
    const QColor c = QColorDialog::getColor(Qt::yellow, this, QStringLiteral("Surlignage"));
    if (c.isValid())
        richText_->setTextBackgroundColor(c);
}

void TFormEditeurRTFEtendu::CmdExposant(bool Haut) {
    const auto voulu = Haut ? QTextCharFormat::AlignSuperScript : QTextCharFormat::AlignSubScript;
    QTextCharFormat f;
    // Works as a toggle: asking for superscript on superscript text returns it to normal, while
    // asking for it on subscript switches straight over.
    f.setVerticalAlignment(
        richText_->currentCharFormat().verticalAlignment() == voulu ? QTextCharFormat::AlignNormal : voulu);
    richText_->mergeCurrentCharFormat(f);
    MettreAJourFormat();
}

void TFormEditeurRTFEtendu::CmdListe(bool Numerotee) {
    QTextCursor c = richText_->textCursor();
    QTextListFormat f;
    f.setStyle(Numerotee ? QTextListFormat::ListDecimal : QTextListFormat::ListDisc);
    // Puts the selected paragraphs into a new list, even when they already belong to one; it never
    // removes a list.
    c.createList(f);
}

void TFormEditeurRTFEtendu::CmdRetrait(int Sens) {
    QTextCursor c = richText_->textCursor();
    QTextBlockFormat f = c.blockFormat();
    // Sens is added to the indent level, and the result stops at 0: level 0 with -1 stays 0, level
    // 1 with +1 becomes 2.
    f.setIndent(std::max(0, f.indent() + Sens));
    c.setBlockFormat(f);
}

void TFormEditeurRTFEtendu::CmdRetoursChariots() {
    QTextOption o = richText_->document()->defaultTextOption();
    // The exclusive or flips this one flag and keeps the others, such as visible tabs. o is a
    // copy, so it has to be handed back to the document.
    o.setFlags(o.flags() ^ QTextOption::ShowLineAndParagraphSeparators);
    richText_->document()->setDefaultTextOption(o);
    // The check mark is set from the resulting flag, so it agrees with the document however the
    // command was started.
    actions_.value(QStringLiteral("ActionRetoursChariots"))
        ->setChecked(o.flags() & QTextOption::ShowLineAndParagraphSeparators);
}

void TFormEditeurRTFEtendu::CmdTabulationsVisibles() {
    QTextOption o = richText_->document()->defaultTextOption();
    // Same flip as for the paragraph marks, on an independent flag, so either display can be on
    // without the other.
    o.setFlags(o.flags() ^ QTextOption::ShowTabsAndSpaces);
    richText_->document()->setDefaultTextOption(o);
    actions_.value(QStringLiteral("ActionTabulationsVisibles"))
        ->setChecked(o.flags() & QTextOption::ShowTabsAndSpaces);
}

void TFormEditeurRTFEtendu::CmdAPropos() {
    _MessageDlg(QStringLiteral("Éditeur de Texte\r\n\r\nOmbrisel"), mtInformation, mbOK);
}
