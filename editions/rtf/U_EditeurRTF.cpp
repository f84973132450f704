/*
 * Holds the document operations behind a rich-text editor: tool bar layouts, replacement of
 * bracketed codes, bookmarks, and tables split or filled from a data set. Bookmarks are runs of
 * characters carrying an anchor name, hidden through a custom property; the functions on them
 * first collect the matching runs, then change them. Text inserted near a bookmark takes its
 * format through FormatHorsSignet, so that it does not join the bookmark. Inserting a data set
 * inside a table first splits that table, and the new one goes into the gap.
 */
#include "editions/rtf/U_EditeurRTF.h"

#include "foundation/monnaie/U_UtilsDiversFormat.h"
#include "foundation/texte/U_UtilsDiversTexte.h"
#include "platform/CodecRTF.h"
#include "platform/dataset/TMemDataSet.h"

#include <QtCore/QRegularExpression>
#include <QtGui/QTextBlock>
#include <QtGui/QTextCursor>
#include <QtGui/QTextDocument>
#include <QtGui/QTextDocumentFragment>
#include <QtGui/QTextTable>
#include <QtWidgets/QTextEdit>
#include <vector>

namespace {

// Starts with a separator, so it can be appended directly to the leading codes of each mode.
const QString BarreEdition = QStringLiteral("|F9FaFb|E1E2E6E7E5E9Ea||1b1cB1B2B4B5B6B9|B7B81d1e|");

// A run of characters of one format, collected before any format is changed (changing a format
// while walking the fragments would move them).
struct Morceau {
    // Document positions, with fin excluded. They stay valid while only formats change; inserting
    // or removing text shifts those that follow.
    int debut = 0, fin = 0;
    QTextCharFormat format;
};

// Every fragment of the document for which Garder holds.
template <class Predicat> std::vector<Morceau> Morceaux(const QTextDocument& Document, Predicat Garder) {
    std::vector<Morceau> r;
    for (QTextBlock bloc = Document.begin(); bloc.isValid(); bloc = bloc.next())
        for (auto it = bloc.begin(); !it.atEnd(); ++it) {
            const QTextFragment f = it.fragment();
            if (f.isValid() && Garder(f.charFormat()))
                r.push_back({f.position(), f.position() + f.length(), f.charFormat()});
        }
    return r;
}

// Replaces the whole format instead of merging: a merge cannot remove a property, and the callers
// rely on cleared ones disappearing.
void FormaterMorceau(QTextDocument& Document, const Morceau& m) {
    QTextCursor c(&Document);
    c.setPosition(m.debut);
    c.setPosition(m.fin, QTextCursor::KeepAnchor);
    c.setCharFormat(m.format);
}

// The position of the start of the block before the frame, outside it.
int BlocAvantTableau(QTextTable* Tableau) {
    // The first position of the table lies in its first cell, so one block back is the paragraph
    // just before the table.
    QTextCursor c(Tableau->document());
    c.setPosition(Tableau->firstPosition());
    c.movePosition(QTextCursor::PreviousBlock);
    return c.position();
}

} // namespace

// ---- Tool bars

QString ConfigurationBarreOutils1(TModeUtilisation Mode) {
    switch (Mode) {
    case tmuVisuSeul:
        return QStringLiteral("F2F4|F9FaFb|E9");
    case tmuSansFichier:
        return QStringLiteral("F2F4") + BarreEdition;
    case tmuUnFichier:
        return QStringLiteral("D4F2F4") + BarreEdition;
    case tmuPlusieurFichier:
        return QStringLiteral("D2D3D4F2F4") + BarreEdition;
    }
    return QString();
}

QString ConfigurationBarreOutils2(TModeUtilisation Mode) {
    if (Mode == tmuVisuSeul)
        return QString();
    return QStringLiteral("CaCbJbCcCd|C1C2C4C3Jc|||H1H2H3H4H5H6H7H8HaHbHgHhHiHjHkHlHmHn|J1J2|");
}

// Cuts a layout into two-character codes and single "|" separators: "F2F4|E9" gives "F2", "F4",
// "|", "E9". Two bars in a row give two separators. Codes must be exactly two characters long, or
// the rest of the group is cut out of step.
QStringList ElementsConfiguration(const QString& Configuration) {
    QStringList r;
    for (qsizetype i = 0; i < Configuration.size();) {
        if (Configuration[i] == u'|') {
            r.append(QStringLiteral("|"));
            ++i;
        } else {
            r.append(Configuration.mid(i, 2));
            i += 2;
        }
    }
    return r;
}

// ---- Codes

void RemplacerCodesCommentaire(QTextEdit* RichText, const TCodeCommentaireRTFEvnt& Gestionnaire) {
    if (!RichText || !Gestionnaire)
        return;
    QTextDocument* doc = RichText->document();
    // A code runs from "[" to the first "]" within one paragraph, as the document search works
    // block by block. "[]" also matches and reaches the handler as an empty code.
    static const QRegularExpression code(QStringLiteral("\\[[^\\]]*\\]"));
    int depart = 0;
    for (;;) {
        // The hit is a cursor of the document: it follows what the handler inserts before it.
        QTextCursor trouve = doc->find(code, depart);
        if (trouve.isNull())
            break;
        const QString texte = trouve.selectedText();
        const int position = trouve.selectionStart();
        QTextCursor curseur(doc);
        curseur.setPosition(position);
        // The edit's cursor is put just before the code, so a handler that works through it, as
        // InsererTableauRequete does, inserts ahead of the code and not inside it.
        RichText->setTextCursor(curseur);
        // The two brackets are taken off: "[BALANCE;601:607]" has 17 characters, and the 15 from
        // index 1 are passed on.
        QString reponse = Gestionnaire(RichText, position, texte.mid(1, texte.size() - 2));
        reponse.remove(u'[');
        reponse.remove(u']');
        // Overwrites the selected code; an empty answer simply deletes it.
        trouve.insertText(reponse);
        // The search resumes after the answer, so inserted text is not scanned again and the loop
        // moves forward each time.
        depart = trouve.position();
    }
}

// Works on a clone, leaving the given document untouched. The clone has no parent, so the caller
// must free it.
QTextDocument* DocumentSansTexteMasque(const QTextDocument& Document) {
    QTextDocument* copie = Document.clone();
    const auto masques =
        Morceaux(*copie, [](const QTextCharFormat& f) { return f.property(ProprieteTexteMasque).toBool(); });
    // From last to first, so that each removal leaves the remaining positions right: with runs 5-8
    // and 20-24, removing 5-8 first would shift the other to 17-21.
    for (auto it = masques.rbegin(); it != masques.rend(); ++it) {
        QTextCursor c(copie);
        c.setPosition(it->debut);
        c.setPosition(it->fin, QTextCursor::KeepAnchor);
        c.removeSelectedText();
    }
    return copie;
}

// ---- Bookmarks

QStringList ListeSignets(const QTextDocument& Document) {
    QStringList r;
    for (const Morceau& m : Morceaux(
             Document, [](const QTextCharFormat& f) { return f.isAnchor() || !f.anchorNames().isEmpty(); }))
        for (const QString& nom : m.format.anchorNames())
            if (!r.contains(nom))
                r.append(nom);
    return r;
}

bool ExisteSignet(const QTextDocument& Document, const QString& Nom) {
    return ListeSignets(Document).contains(Nom);
}

// Proposes a bookmark name from the selected text and collapses the cursor to the start of the
// selection, where the bookmark can then be inserted. A selection that is empty or only blanks
// returns an empty name and leaves the cursor as it was.
QString NomSignetSelection(QTextCursor& Curseur) {
    QString texte = Curseur.selectedText();
    // selectedText() gives paragraph and line breaks as special Unicode separators; as blanks they
    // can be trimmed at the ends and turned into "_" inside.
    texte.replace(QChar::ParagraphSeparator, u' ');
    texte.replace(QChar::LineSeparator, u' ');
    texte = texte.trimmed();
    if (texte.isEmpty())
        return QString();
    const int debut = Curseur.selectionStart();
    Curseur.clearSelection();
    Curseur.setPosition(debut);
    // A blank would not survive the RTF bookmark's name: "_" as the add dialog types it.
    return SupprimerAccents(texte).replace(u' ', u'_');
}

// The format for text written next to a bookmark: same look, but neither its name nor its hidden
// mark, which inserted text would otherwise inherit.
QTextCharFormat FormatHorsSignet(QTextCharFormat Format) {
    Format.clearProperty(QTextFormat::AnchorName);
    Format.clearProperty(ProprieteTexteMasque);
    return Format;
}

// Inserts the name itself between two blanks as the bookmark's text: "TOTAL" adds 7 characters. An
// empty or already used name is refused without changing the document.
bool CreerSignet(QTextCursor& Curseur, const QString& Nom, bool Afficher) {
    QTextDocument* doc = Curseur.document();
    if (Nom.isEmpty() || !doc || ExisteSignet(*doc, Nom))
        return false;
    const QTextCharFormat dehors = FormatHorsSignet(Curseur.charFormat());
    QTextCharFormat signet = dehors;
    signet.setAnchorNames({Nom});
    // Without this, the insertion would replace the selected text.
    Curseur.clearSelection();
    Curseur.insertText(QLatin1Char(' ') + Nom + QLatin1Char(' '), signet);
    // What is typed next through this cursor stays outside the bookmark.
    Curseur.setCharFormat(dehors);
    AppliquerAffichageSignets(*doc, Afficher);
    return true;
}

bool AllerAuSignet(QTextCursor& Curseur, const QString& Nom) {
    if (!Curseur.document())
        return false;
    const auto m = Morceaux(*Curseur.document(),
                            [&](const QTextCharFormat& f) { return f.anchorNames().contains(Nom); });
    if (m.empty())
        return false;
    Curseur.setPosition(m.front().debut);
    return true;
}

// Takes the name away but keeps the text. A run carrying other names remains a bookmark, with its
// hidden mark unchanged. Returns false if no run had the name.
bool SupprimerSignet(QTextDocument& Document, const QString& Nom) {
    auto morceaux =
        Morceaux(Document, [&](const QTextCharFormat& f) { return f.anchorNames().contains(Nom); });
    for (Morceau& m : morceaux) {
        QStringList noms = m.format.anchorNames();
        noms.removeAll(Nom);
        if (noms.isEmpty()) {
            m.format.clearProperty(QTextFormat::AnchorName);
            m.format.clearProperty(ProprieteTexteMasque); // no longer a bookmark's text
        } else {
            m.format.setAnchorNames(noms);
        }
        FormaterMorceau(Document, m);
    }
    return !morceaux.empty();
}

void AppliquerAffichageSignets(QTextDocument& Document, bool Afficher) {
    auto morceaux = Morceaux(Document, [&](const QTextCharFormat& f) {
        // Keeps only the runs in the wrong state: hidden ones when showing, visible ones when
        // hiding. Bookmarks already as wanted are not rewritten.
        return !f.anchorNames().isEmpty() && f.property(ProprieteTexteMasque).toBool() == Afficher;
    });
    for (Morceau& m : morceaux) {
        if (Afficher)
            m.format.clearProperty(ProprieteTexteMasque);
        else
            m.format.setProperty(ProprieteTexteMasque, true);
        FormaterMorceau(Document, m);
    }
}

// Blanks become "_", ASCII letters go to upper case, and anything else but digits and "_" is
// dropped, accented letters included: "Total n° 2" gives "TOTAL_N_2". The length limit applies
// after this filtering. The result may be empty, which CreerSignet refuses.
QString NettoyerNomSignet(const QString& Nom) {
    QString r;
    for (QChar c : Nom) {
        if (c == u' ')
            c = u'_';
        if (c >= u'a' && c <= u'z')
            c = c.toUpper();
        if ((c >= u'0' && c <= u'9') || (c >= u'A' && c <= u'Z') || c == u'_')
            r.append(c);
    }
    return r.left(LongueurMaxNomSignet);
}

// ---- Tables

QTextTable* TableauCourant(const QTextCursor& Curseur) {
    return Curseur.currentTable();
}

// Splits the table above the cursor's row and leaves the cursor in an empty paragraph between the
// parts. With 5 rows and the cursor in row index 2, the first table keeps 2 rows and a new one
// receives 3. On the first row, only a paragraph is added before the table. Outside a table
// nothing happens.
void FractionnerTableau(QTextCursor& Curseur) {
    QTextTable* tableau = Curseur.currentTable();
    if (!tableau)
        return;
    QTextDocument* doc = Curseur.document();
    const int ligne = tableau->cellAt(Curseur).row();
    // Groups the changes into one undo step; each way out must end the block.
    Curseur.beginEditBlock();
    if (ligne <= 0) {
        // Nothing above: a paragraph before the table.
        Curseur.setPosition(BlocAvantTableau(tableau));
        Curseur.movePosition(QTextCursor::EndOfBlock);
        Curseur.insertBlock(Curseur.blockFormat(), FormatHorsSignet(Curseur.charFormat()));
        Curseur.endEditBlock();
        return;
    }
    const int lignes = tableau->rows(), colonnes = tableau->columns();
    // The moved rows' cells, each taken once (a cell spanning several keeps its first place).
    struct Cellule {
        int ligne, colonne;
        QTextDocumentFragment contenu;
        QTextTableCellFormat format;
    };
    std::vector<Cellule> cellules;
    for (int l = ligne; l < lignes; ++l)
        for (int k = 0; k < colonnes; ++k) {
            const QTextTableCell cellule = tableau->cellAt(l, k);
            if (cellule.row() != l || cellule.column() != k)
                continue;
            QTextCursor c = cellule.firstCursorPosition();
            c.setPosition(cellule.lastCursorPosition().position(), QTextCursor::KeepAnchor);
            cellules.push_back({l - ligne, k, c.selection(), cellule.format().toTableCellFormat()});
        }
    QTextCursor apres(doc);
    // One past the table's last inner position is the start of the paragraph that follows it.
    apres.setPosition(tableau->lastPosition() + 1);
    apres.insertBlock(apres.blockFormat(),
                      FormatHorsSignet(apres.charFormat())); // the paragraph between the two parts
    QTextTableFormat format = tableau->format();
    // The header rows stay with the first part; otherwise the first moved rows would be treated as
    // headers.
    format.setHeaderRowCount(0);
    QTextTable* suite = apres.insertTable(lignes - ligne, colonnes, format);
    for (const Cellule& c : cellules) {
        QTextTableCell cible = suite->cellAt(c.ligne, c.colonne);
        cible.setFormat(c.format);
        QTextCursor dans = cible.firstCursorPosition();
        dans.insertFragment(c.contenu);
    }
    // Done last, once the contents are copied. Here ligne is at least 1, so a row remains and the
    // table object is still valid for the position read below.
    tableau->removeRows(ligne, lignes - ligne);
    // the paragraph between the two parts
    Curseur.setPosition(tableau->lastPosition() + 1);
    Curseur.endEditBlock();
}

// Shares 255 units between the columns, leaving some unused. For 7 columns: 255 / 7 - 1 = 35 each,
// and 255 % 7 - 1 = 2 columns get one more, so 36, 36, then five times 35, 247 in all. For 3
// columns the remainder term is -1 and each gets 84.
QList<int> LargeursColonnesRequete(int NbColonnes) {
    QList<int> r;
    if (NbColonnes <= 0)
        return r;
    const int largeur = 255 / NbColonnes - 1;
    const int plus = 255 % NbColonnes - 1;
    for (int i = 0; i < NbColonnes; ++i)
        r.append(largeur + (i < plus ? 1 : 0));
    return r;
}

// Inserts the visible fields of the data set as a table at the edit's cursor, under a bold row of
// their labels. The data set is read from its first record and left at its end. Without records
// the table has only the label row; without visible fields nothing is inserted.
void InsererTableauRequete(QTextEdit* RichText, TMemDataSet* Requete, bool NouvelleLigne) {
    if (!RichText || !Requete)
        return;
    std::vector<TField*> champs;
    for (int i = 0; i < Requete->FieldCount(); ++i)
        if (Requete->Fields(i)->Visible)
            champs.push_back(Requete->Fields(i));
    if (champs.empty())
        return;
    const int n = int(champs.size());

    // The rows first, so the table is made at its size at once.
    struct Valeur {
        QString texte;
        bool montant;
    };
    std::vector<std::vector<Valeur>> lignes;
    for (Requete->First(); !Requete->Eof(); Requete->Next()) {
        std::vector<Valeur> ligne;
        for (TField* champ : champs) {
            // Only these two types are formatted as amounts and aligned right, with a null left
            // blank; other numeric types are written as plain text on the left.
            const bool montant = champ->DataType() == ftFloat || champ->DataType() == ftCurrency;
            if (montant)
                ligne.push_back(
                    {champ->IsNull() ? QString() : FormaterNombre(tcMonnetaireSansZero, champ->AsFloat()),
                     true});
            else
                ligne.push_back({champ->AsString(), false});
        }
        lignes.push_back(std::move(ligne));
    }

    QTextCursor c = RichText->textCursor();
    c.clearSelection();
    c.beginEditBlock();
    // Splitting first keeps the new table from being nested in a cell: it goes into the paragraph
    // between the two parts. NouvelleLigne counts only outside a table.
    if (c.currentTable()) {
        FractionnerTableau(c);
    } else if (NouvelleLigne) {
        c.movePosition(QTextCursor::EndOfBlock);
        c.insertBlock(c.blockFormat(), FormatHorsSignet(c.charFormat()));
    }
    QTextTableFormat format;
    QList<QTextLength> largeurs;
    // Units out of 255 become percentages: 84 gives about 32.9 %.
    for (int parts : LargeursColonnesRequete(n))
        largeurs.append(QTextLength(QTextLength::PercentageLength, parts * 100.0 / 255.0));
    format.setColumnWidthConstraints(largeurs);
    format.setWidth(QTextLength(QTextLength::PercentageLength, 100));
    format.setBorder(1);
    format.setBorderStyle(QTextFrameFormat::BorderStyle_Solid);
    format.setBorderCollapse(true);
    format.setCellSpacing(0);
    format.setCellPadding(2);
    QTextTable* tableau = c.insertTable(int(lignes.size()) + 1, n, format);

    auto ecrire = [&](int l, int k, const QString& texte, Qt::Alignment alignement, bool gras) {
        QTextCursor dans = tableau->cellAt(l, k).firstCursorPosition();
        QTextBlockFormat paragraphe = dans.blockFormat();
        paragraphe.setAlignment(alignement);
        dans.setBlockFormat(paragraphe);
        QTextCharFormat caracteres = FormatHorsSignet(dans.charFormat());
        // The weight is set both ways, so that a bold paragraph around the table does not make its
        // data cells bold.
        caracteres.setFontWeight(gras ? QFont::Bold : QFont::Normal);
        dans.insertText(texte, caracteres);
    };
    for (int k = 0; k < n; ++k)
        ecrire(0, k, champs[size_t(k)]->DisplayLabel(), Qt::AlignHCenter, true);
    for (size_t l = 0; l < lignes.size(); ++l)
        for (int k = 0; k < n; ++k) {
            const Valeur& v = lignes[l][size_t(k)];
            ecrire(int(l) + 1, k, v.texte, v.montant ? Qt::AlignRight : Qt::AlignLeft, false);
        }
    c.setPosition(tableau->lastPosition() + 1);
    c.endEditBlock();
    // c is a copy of the edit's cursor; handing it back is what moves the visible cursor to the
    // paragraph after the table.
    RichText->setTextCursor(c);
}
