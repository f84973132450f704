// The review notes on a generated firm (dossier 0001 open in accounting): note windows by
// recipient and year with their write-back, the template and dynamic-field tools, the code
// handler's balance table, and the field selection dialog.
//
// Recipients of the firm base: "EC 1" (a blank in its code, an existing template), "BQ" (a
// template whose file is missing), "SANS" (no template). The dossier holds one note: the N-3 note
// of "EC 1".
#include "editions/U_EnregistrementEditions.h"
#include "editions/cde/F_SelectionChampDyna.h"
#include "editions/rtf/U_AppelEditeurDestNote.h"
#include "foundation/monnaie/U_UtilsDiversFormat.h"

#include "tests/accounting/support/FixtureCompta.h"
#include "tests/editions/rtf/editeur/FixtureEditeur.h"

#include <QtCore/QFile>
#include <QtGui/QClipboard>
#include <QtGui/QGuiApplication>
#include <QtGui/QTextTable>
#include <QtWidgets/QHeaderView>
#include <QtWidgets/QMenu>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QTableWidget>
#include <gtest/gtest.h>

using namespace test;

namespace {

// The RTF bytes are decoded as Latin-1, one character per byte, so a note can be stored and
// compared as a QString without losing a byte. UnicodeVersAnsi takes the string back to bytes
// where a file or a reader needs them, as in TexteNote and completerCommun.
QString Rtf(const QString& Texte) {
    QTextDocument doc;
    doc.setPlainText(Texte);
    return QString::fromLatin1(EcrireRTF(doc));
}

// Trimming drops the white space around the decoded text, so a closing paragraph end does not
// spoil a comparison. Tests that use it therefore say nothing about leading or trailing blanks.
QString TexteNote(const QString& rtf) {
    return TexteDeRTF(UnicodeVersAnsi(rtf)).trimmed();
}

// Labels keep the menu's order, so a comparison with a list checks the order of the tools as well
// as their presence. Other tests rely on that order when they pick the first or the last action.
QStringList LibellesOutils(TFormEditeurRTFEtendu& f) {
    QStringList r;
    for (QAction* a : f.MenuOutils()->actions())
        r.append(a->text());
    return r;
}

// Seeds the dossier and the common base before each test, then opens notes through a
// TAppelEditeurDestNote of its own. Messages are intercepted, so a question is answered from a
// queue that the test must fill before the call that asks it.
class Notes : public FixtureDossierCompta {
protected:
    void completerDossier(TJetStore& base) override {
        // Accounts around the bounds 401 and "409ZZZZZZZZZ", besides the generated 40100000 and
        // 41100000: the balance rows come with them.
        for (const char* compte : {"40099999", "40800000", "409ZZZZZZZZZ", "409ZZZZZZZZZZ"})
            base.executer(
                QStringLiteral(
                    "INSERT INTO COMPTE (CPT_CODE, CPT_LIB, CPT_COL, CPT_ACT, CPT_QTE) VALUES (?, ?, "
                    "FALSE, \"N\", \"N\")"),
                {QString::fromLatin1(compte), QString(QStringLiteral("Compte ") + QLatin1String(compte))});
        // The step sits between two others on purpose: the accounts above must exist before it
        // runs, and the UPDATE below needs the balance row of 40100000. An UPDATE that matches no
        // row changes nothing and raises no error.
        FixtureDossierCompta::completerDossier(base);
        base.executer(QStringLiteral("UPDATE BALANCE SET BAL_DEB_N = 1234.5 WHERE CPT_CODE = \"40100000\""));
        // This is the only row of the dossier's table at the start, which the count of 1 in the
        // read-only test depends on. The RTF goes in as a parameter, so its backslashes and braces
        // need no quoting.
        base.executer(QStringLiteral("INSERT INTO DESTINATAIRE_NOTE (DN_CODE, DN_NM3) VALUES (\"EC 1\", ?)"),
                      {Rtf(QStringLiteral("Note de N-3"))});
    }
    // Writes the template file and the three recipients. The path is kept in modele because the
    // tools' labels and questions quote it in full, and the tests rebuild those texts from it.
    void completerCommun(TJetStore& commun) override {
        modele = cabinet.repCommun + QStringLiteral("/Modèle EC.rtf");
        QFile f(modele);
        // A failed ASSERT leaves only this function, which must return void for it; the recipients
        // below would then not be inserted.
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(UnicodeVersAnsi(Rtf(QStringLiteral("Modèle de l'expert"))));
        f.close();
        const QString insertion =
            QStringLiteral("INSERT INTO DESTINATAIRE_NOTE (DN_CODE, DN_LIB, DN_MODEL) VALUES (?, ?, ?)");
        commun.executer(insertion, {QStringLiteral("EC 1"), QStringLiteral("Note à l'expert"), modele});
        commun.executer(insertion, {QStringLiteral("BQ"), QStringLiteral("Note à la banque"),
                                    QString(cabinet.repCommun + QStringLiteral("/absent.rtf"))});
        commun.executer(insertion, {QStringLiteral("SANS"), QStringLiteral("Sans modèle"), QString()});
    }
    void TearDown() override {
        // The call object and its windows go first, while the dossier that the base class is about
        // to tear down is still in place.
        appel.reset();
        FixtureDossierCompta::TearDown();
    }

    // Opens a note and looks its window up by name. The years are coded 0 for N, 1 to 3 for N-1 to
    // N-3 and 10 for N+1. The window is returned even when the user refused to go on, so a test
    // must check isVisible() and not just the pointer.
    TFormEditeurRTFEtendu* ouvrir(const QString& code, int exercice, const QString& texte = {},
                                  bool presse = false) {
        appel->AppelerEditeurRTF(code, texte, exercice, presse);
        return appel->Fiche(NomFicheNote(code, exercice));
    }
    // Reads one column of a recipient's note from the dossier, past the editor. QString treats
    // null and empty as equal, so comparing the result with QString() does not tell an unset
    // column from an empty text.
    static QString note(const char* code, const char* colonne) {
        return valeurDossier(QStringLiteral("SELECT %1 FROM DESTINATAIRE_NOTE WHERE DN_CODE = \"%2\"")
                                 .arg(QLatin1String(colonne), QLatin1String(code)));
    }

    TInterceptionMessages messages;
    // Google Test builds a new fixture object for each test, so each one starts with no note
    // window in the list.
    std::unique_ptr<TAppelEditeurDestNote> appel = std::make_unique<TAppelEditeurDestNote>();
    QString modele;
};

// Checks the window name in both directions, since the code and the year are read back from it.
// Each blank of the code becomes _ESPW_ and _SEPW_ precedes the year: "A B C" with 3 gives
// A_ESPW_B_ESPW_C_SEPW_3. The code "X_SEPW_Y" holds the separator itself, so reading must split at
// the last one to get back "X_SEPW_Y" and 1.
TEST(NomsNotes, NomDeFenetreColonneEtRetour) {
    const struct {
        const char* code;
        int exercice;
        const char* nom;
        const char* colonne;
    } cas[] = {
        {"EC 1", 0, "FormEditeurRTFEtenduEC_ESPW_1_SEPW_0", "DN_N"},
        {"BQ", 10, "FormEditeurRTFEtenduBQ_SEPW_10", "DN_NP1"},
        {"A B C", 3, "FormEditeurRTFEtenduA_ESPW_B_ESPW_C_SEPW_3", "DN_NM3"},
        {"X_SEPW_Y", 1, "FormEditeurRTFEtenduX_SEPW_Y_SEPW_1", "DN_NM1"},
    };
    for (const auto& c : cas) {
        const QString code = QString::fromLatin1(c.code);
        EXPECT_EQ(NomFicheNote(code, c.exercice), QLatin1String(c.nom)) << c.code;
        EXPECT_EQ(ColonneNote(c.exercice), QLatin1String(c.colonne)) << c.code;
        QString lu, exercice;
        ASSERT_TRUE(LireNomFicheNote(QLatin1String(c.nom), lu, exercice)) << c.code;
        EXPECT_EQ(lu, code);
        EXPECT_EQ(exercice, QString::number(c.exercice));
    }
    QString lu, exercice;
    // Two names that must be refused: the right prefix without a separator and year, then a valid
    // ending behind another prefix.
    EXPECT_FALSE(LireNomFicheNote(QStringLiteral("FormEditeurRTFEtenduSansAnnee"), lu, exercice));
    EXPECT_FALSE(LireNomFicheNote(QStringLiteral("AutreFiche_SEPW_0"), lu, exercice));
}

TEST_F(Notes, AnneeNEditableEcriteALaFermetureEtRechargee) {
    TFormEditeurRTFEtendu* f = ouvrir(QStringLiteral("EC 1"), 0);
    ASSERT_NE(f, nullptr);
    EXPECT_TRUE(f->isVisible());
    EXPECT_EQ(f->windowTitle(), QStringLiteral("Note à l'expert"));
    EXPECT_EQ(f->ModeUtilisation(), tmuSansFichier);
    EXPECT_FALSE(f->RichText()->isReadOnly());
    // No note yet: the template's text, and the two tools.
    EXPECT_EQ(f->RichText()->toPlainText(), QStringLiteral("Modèle de l'expert"));
    EXPECT_EQ(LibellesOutils(*f), QStringList({QStringLiteral("Insérer le modèle \"%1\"").arg(modele),
                                               QStringLiteral("Ajout de champs dynamiques...")}));
    EXPECT_TRUE(messages.Messages().isEmpty());

    // While shown, a second call brings it forward and keeps what is typed.
    f->RichText()->setPlainText(QStringLiteral("Note de l'année"));
    EXPECT_EQ(ouvrir(QStringLiteral("EC 1"), 0), f);
    EXPECT_EQ(f->RichText()->toPlainText(), QStringLiteral("Note de l'année"));

    // Closing is what writes the note. Only the column of the window's year may change, hence the
    // check that the N-3 text is still there.
    f->close();
    EXPECT_FALSE(f->isVisible());
    EXPECT_EQ(TexteNote(note("EC 1", "DN_N")), QStringLiteral("Note de l'année"));
    EXPECT_EQ(TexteNote(note("EC 1", "DN_NM3")), QStringLiteral("Note de N-3"));
    // The non-persistent tools went with the closing.
    EXPECT_TRUE(f->MenuOutils()->actions().isEmpty());

    // Shown again: read from the base, the same window, the tools back.
    executerDossier(QStringLiteral("UPDATE DESTINATAIRE_NOTE SET DN_N = %1 WHERE DN_CODE = \"EC 1\"")
                        .arg(LitteralTexteJet(Rtf(QStringLiteral("Changée ailleurs")))));
    // The hidden window still exists and last held "Note de l'année", so the new text can only
    // come from reading the base again. Two tools and one window in the list show that reopening
    // piles up neither.
    EXPECT_EQ(ouvrir(QStringLiteral("EC 1"), 0), f);
    EXPECT_EQ(f->RichText()->toPlainText(), QStringLiteral("Changée ailleurs"));
    EXPECT_EQ(LibellesOutils(*f).size(), 2);
    EXPECT_EQ(appel->ListeFiches().size(), 1);

    // An emptied editor writes an empty note.
    f->RichText()->clear();
    // The stored value must be an empty string, not the RTF shell of an empty document, which
    // would not compare equal to QString().
    f->close();
    EXPECT_EQ(note("EC 1", "DN_N"), QString());
}

TEST_F(Notes, AnneesPrecedentesEnLectureSeuleJamaisEcrites) {
    TFormEditeurRTFEtendu* f = ouvrir(QStringLiteral("EC 1"), 3);
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->objectName(), QStringLiteral("FormEditeurRTFEtenduEC_ESPW_1_SEPW_3"));
    EXPECT_EQ(f->windowTitle(), QStringLiteral("Note à l'expert. Note N-3."));
    EXPECT_EQ(f->ModeUtilisation(), tmuVisuSeul);
    EXPECT_TRUE(f->RichText()->isReadOnly());
    EXPECT_EQ(f->RichText()->toPlainText(), QStringLiteral("Note de N-3"));
    // Only the dynamic-field tool: the template is for editable years.
    EXPECT_EQ(LibellesOutils(*f), QStringList{QStringLiteral("Ajout de champs dynamiques...")});
    // Read-only mode stops the user's typing but not setPlainText, so the text really does change
    // here. The stored note stays the same because closing a window of a past year does not write.
    f->RichText()->setPlainText(QStringLiteral("modifiée"));
    f->close();
    EXPECT_EQ(TexteNote(note("EC 1", "DN_NM3")), QStringLiteral("Note de N-3"));
    EXPECT_EQ(note("EC 1", "DN_N"), QString());

    // A year without a note of a recipient without a row: nothing is written either.
    ouvrir(QStringLiteral("SANS"), 2)->close();
    // The one row is that of "EC 1"; a write for "SANS" would have made it 2.
    EXPECT_EQ(valeurDossier(QStringLiteral("SELECT COUNT(*) FROM DESTINATAIRE_NOTE")), QStringLiteral("1"));
}

TEST_F(Notes, ModeleAbsentDemandeSiOnContinue) {
    const QString question =
        QStringLiteral("Le fichier de modèle de note \"%1\" n'existe pas. \r\nVoulez-vous continuer ?")
            .arg(cabinet.repCommun + QStringLiteral("/absent.rtf"));
    // No: no window shows.
    messages.AjouterReponse(mrNo);
    // The question is asked inside this call, so the answer is queued beforehand. After No the
    // window exists but stays hidden and has no tools; the second call below finds that same
    // window and shows it.
    TFormEditeurRTFEtendu* f = ouvrir(QStringLiteral("BQ"), 10);
    ASSERT_NE(f, nullptr);
    EXPECT_FALSE(f->isVisible());
    EXPECT_EQ(messages.Textes(), QStringList{question});
    EXPECT_TRUE(f->MenuOutils()->actions().isEmpty());

    // Yes: an empty N+1 note, no template tool; closing inserts the recipient's row.
    messages.Vider();
    messages.AjouterReponse(mrYes);
    EXPECT_EQ(ouvrir(QStringLiteral("BQ"), 10), f);
    EXPECT_TRUE(f->isVisible());
    EXPECT_EQ(messages.Textes(), QStringList{question});
    EXPECT_EQ(f->windowTitle(), QStringLiteral("Note à la banque. Note N+1."));
    EXPECT_TRUE(f->EstVide());
    EXPECT_EQ(LibellesOutils(*f), QStringList{QStringLiteral("Ajout de champs dynamiques...")});
    f->RichText()->setPlainText(QStringLiteral("Pour la banque"));
    f->close();
    EXPECT_EQ(TexteNote(note("BQ", "DN_NP1")), QStringLiteral("Pour la banque"));
    EXPECT_EQ(note("BQ", "DN_N"), QString());
}

TEST_F(Notes, TexteAjouteEtPressePapiersEnFin) {
    // The clipboard is filled before the opening because the last argument makes the call paste it
    // straight away.
    QGuiApplication::clipboard()->setText(QStringLiteral("Collé"));
    TFormEditeurRTFEtendu* f = ouvrir(QStringLiteral("SANS"), 0, QStringLiteral("Ligne 1\r\nLigne 2"), true);
    ASSERT_NE(f, nullptr);
    EXPECT_TRUE(messages.Messages().isEmpty()); // no template named: no question
    // The added text starts a new paragraph after the empty note, which gives the leading line
    // break. Each CR LF pair counts as one break, and the clipboard follows "Ligne 2" with nothing
    // between them.
    EXPECT_EQ(f->RichText()->toPlainText(), QStringLiteral("\nLigne 1\nLigne 2Collé"));
    EXPECT_EQ(f->windowTitle(), QStringLiteral("Sans modèle"));
}

TEST_F(Notes, FermetureEtLiberationDesFiches) {
    TFormEditeurRTFEtendu* n = ouvrir(QStringLiteral("SANS"), 0, QStringLiteral("N"));
    TFormEditeurRTFEtendu* np1 = ouvrir(QStringLiteral("SANS"), 10, QStringLiteral("N+1"));
    ASSERT_TRUE(n && np1);
    // Closing and releasing are separate steps: this one hides both windows and writes both notes
    // but leaves them in the list, and LiberationFiches then empties it.
    appel->FermetureFiches();
    EXPECT_FALSE(n->isVisible());
    EXPECT_FALSE(np1->isVisible());
    EXPECT_EQ(TexteNote(note("SANS", "DN_N")), QStringLiteral("N"));
    EXPECT_EQ(TexteNote(note("SANS", "DN_NP1")), QStringLiteral("N+1"));
    EXPECT_EQ(appel->ListeFiches().size(), 2);
    appel->LiberationFiches();
    EXPECT_TRUE(appel->ListeFiches().isEmpty());
}

TEST_F(Notes, OutilDuModeleInsereAuDebut) {
    TFormEditeurRTFEtendu* f = ouvrir(QStringLiteral("EC 1"), 0);
    ASSERT_NE(f, nullptr);
    f->RichText()->setPlainText(QStringLiteral("Corps"));
    // With an existing template its tool comes first in the menu. It asks at each trigger: No
    // leaves the text alone, Yes puts the template in front as a paragraph of its own.
    auto* item = f->MenuOutils()->actions().first();
    messages.AjouterReponse(mrNo);
    item->trigger();
    EXPECT_EQ(f->RichText()->toPlainText(), QStringLiteral("Corps"));
    messages.AjouterReponse(mrYes);
    item->trigger();
    EXPECT_EQ(f->RichText()->toPlainText(), QStringLiteral("Modèle de l'expert\nCorps"));
    EXPECT_EQ(messages.Textes().last(),
              QStringLiteral("Voulez-vous insérer le modèle \"%1\" au début de ce document ?").arg(modele));
}

// The handler is first called directly with codes it must answer by a plain text. A balance code
// gets #REF when a bound is missing, is made of dots only, or holds an inner dot, a quote or a
// blank, and when the keyword is in lower case. The valid form is tested through a printout, since
// it yields a table.
TEST_F(Notes, CodesTraitesAvantImpression) {
    TOutilsEditeurRTFTraiterCommentaire outil;
    const struct {
        const char* code;
        const char* reponse;
    } cas[] = {
        {"BALANCE;401", "#REF"},
        {"BALANCE", "#REF"},
        {"BALANCE;:409", "#REF"},
        {"BALANCE;401:", "#REF"},
        {"BALANCE;401:..", "#REF"},
        {"BALANCE;401:409.5", "#REF"},
        {"BALANCE;401:409\" OR \"1\" = \"1", "#REF"},
        {"BALANCE;4' OR 1=1:409", "#REF"},
        {"balance;401:409", "#REF"},
        {"NEANT", ""},
        {"CODE_DOSSIER", "10001"},
    };
    for (const auto& c : cas)
        EXPECT_EQ(outil.TraiterCommentaire(nullptr, 0, QString::fromUtf8(c.code)),
                  QString::fromUtf8(c.reponse))
            << c.code;

    // In a note's printout the code gives way to the table of balances from 401 to "409ZZZZZZZZZ".
    TFormEditeurRTFEtendu* f = ouvrir(QStringLiteral("SANS"), 0);
    ASSERT_NE(f, nullptr);
    f->RichText()->setPlainText(QStringLiteral("Soldes : [BALANCE;401:409..] [CODE_DOSSIER]"));
    // The printout is a separate document that the caller owns; the codes are replaced in it
    // alone, and the next check confirms that the editor keeps them as typed.
    std::unique_ptr<QTextDocument> imprime(f->DocumentAImprimer());
    EXPECT_EQ(f->RichText()->toPlainText(), QStringLiteral("Soldes : [BALANCE;401:409..] [CODE_DOSSIER]"));
    QTextTable* table = nullptr;
    // The assignment in the condition resets table to null on a frame that is not a table, so the
    // pointer is set after the loop only if one was found.
    for (QTextFrame* cadre : imprime->rootFrame()->childFrames())
        if ((table = qobject_cast<QTextTable*>(cadre)))
            break;
    ASSERT_NE(table, nullptr);
    // A table cell has no direct access to its text, so the cursor is stretched from the cell's
    // first position to its last and the selection is read.
    auto cellule = [&](int l, int c) {
        QTextCursor debut = table->cellAt(l, c).firstCursorPosition();
        debut.setPosition(table->cellAt(l, c).lastCursorPosition().position(), QTextCursor::KeepAnchor);
        return debut.selectedText();
    };
    ASSERT_EQ(table->columns(), 6);
    QStringList entete, comptes;
    for (int c = 0; c < 6; ++c)
        entete << cellule(0, c);
    EXPECT_EQ(entete, Liste({"Compte", "Intitulé", "Débit", "Crédit", "Débit N+1", "Crédit N+1"}));
    // Row 0 holds the headings, so the accounts start at row 1.
    for (int l = 1; l < table->rows(); ++l)
        comptes << cellule(l, 0);
    // Codes compare as text: 40099999 sorts before "401" and is left out, 40800000 lies inside,
    // and "409.." reaches up to 409ZZZZZZZZZ. The account with one more Z sorts just after that
    // bound and is left out, as is 41100000.
    EXPECT_EQ(comptes, Liste({"40100000", "40800000", "409ZZZZZZZZZ"}));
    EXPECT_EQ(cellule(1, 1), QStringLiteral("Fournisseurs divers"));
    // The 1234.5 was set in completerDossier. The expected text comes from the formatter itself,
    // so the test does not fix its separators.
    EXPECT_EQ(cellule(1, 2), FormaterNombre(tcMonnetaireSansZero, 1234.5));
    const QString texte = imprime->toPlainText();
    EXPECT_FALSE(texte.contains(u'[')) << texte.toStdString();
    EXPECT_TRUE(texte.startsWith(QStringLiteral("Soldes : "))) << texte.toStdString();
    EXPECT_TRUE(texte.endsWith(QStringLiteral(" 10001"))) << texte.toStdString();
}

// The balance query, its bracketed and accented aliases included, on the dossier's MariaDB copy.
class NotesBaseWeb : public FixtureBaseWeb {};

TEST_F(NotesBaseWeb, RequeteDesSoldesSurMariaDB) {
    for (const char* compte : {"40099999", "40100000", "409ZZZZZZZZZ", "409ZZZZZZZZZZ"}) {
        const QString code = QString::fromLatin1(compte);
        // A single arg() fills both places, because it replaces each occurrence of the
        // lowest-numbered marker.
        executerWeb(QStringLiteral(
                        "INSERT INTO COMPTE (CPT_CODE, CPT_LIB, CPT_COL) VALUES (\"%1\", \"Compte %1\", 0)")
                        .arg(code));
        executerWeb(
            QStringLiteral(
                "INSERT INTO BALANCE (CPT_CODE, BAL_DEB_N, BAL_CRE_N, BAL_DEB_NP1, BAL_CRE_NP1) VALUES "
                "(\"%1\", 1.5, 0, 2, 0)")
                .arg(code));
    }
    // The bounds go in as typed, dots included, so the query builder itself must extend "409..".
    // The accounts lie on either side of both bounds, and just the two inner ones may come back,
    // in code order.
    auto q = CreerObjetRequeteDAL(DataModuleBDDCompta().MySQLDataBaseDB_D_COMPTA,
                                  RequeteBalanceNote(QStringLiteral("401"), QStringLiteral("409..")));
    QStringList noms, comptes;
    for (int i = 0; i < q->FieldCount(); ++i)
        noms << q->Fields(i)->DisplayLabel();
    EXPECT_EQ(noms, Liste({"Compte", "Intitulé", "Débit", "Crédit", "Débit N+1", "Crédit N+1"}));
    for (q->First(); !q->Eof(); q->Next())
        comptes << q->FieldByName(QStringLiteral("Compte"))->AsString();
    EXPECT_EQ(comptes, Liste({"40100000", "409ZZZZZZZZZ"}));
}

TEST_F(Notes, ChoixDuChampDynamiqueInsereSonCode) {
    TFormEditeurRTFEtendu* f = ouvrir(QStringLiteral("SANS"), 0);
    ASSERT_NE(f, nullptr);
    f->RichText()->setPlainText(QStringLiteral("SIREN :  fin"));
    QTextCursor c = f->RichText()->textCursor();
    // Position 8 falls between the two blanks after the colon, so the inserted code has one on
    // each side: "SIREN : " then [SIREN] then " fin".
    c.setPosition(8);
    f->RichText()->setTextCursor(c);
    QAction* item = f->MenuOutils()->actions().last();
    auto* outil = dynamic_cast<TOutilSelectionChampDyna*>(static_cast<TMenuItemEditeurRTF*>(item)->Outil());
    ASSERT_NE(outil, nullptr);
    EXPECT_FALSE(outil->Persistant());

    // Cancelled: nothing typed.
    RepondreModal<TFormSelectionChampDyna>([](TFormSelectionChampDyna* d) { d->reject(); });
    // The trigger blocks until the dialog closes, so the answer has to be armed before it.
    item->trigger();
    EXPECT_EQ(f->RichText()->toPlainText(), QStringLiteral("SIREN :  fin"));

    RepondreModal<TFormSelectionChampDyna>([](TFormSelectionChampDyna* d) {
        const auto trouves = d->Grille()->findItems(QStringLiteral("SIREN"), Qt::MatchExactly);
        // This must stay an EXPECT: an ASSERT would leave the lambda before the click on OK, and
        // the modal dialog would stay open with the trigger never returning.
        EXPECT_EQ(trouves.size(), 1);
        if (!trouves.isEmpty())
            d->Grille()->selectRow(trouves.first()->row());
        d->BoutonOK()->click();
    });
    item->trigger();
    EXPECT_EQ(f->RichText()->toPlainText(), QStringLiteral("SIREN : [SIREN] fin"));
    EXPECT_EQ(outil->Selection()->EnregCodeLibelle().Libelle, QStringLiteral("N° SIREN du dossier"));
}

TEST(SelectionChampDyna, GrilleDesCentTrenteSixChamps) {
    const QStringList& liste = ListeChampsDynamiques();
    ASSERT_EQ(liste.size(), 136);
    EXPECT_EQ(liste.first(), QStringLiteral("NEANT;Code technique EDI-TDFC"));
    EXPECT_EQ(liste.last(), QStringLiteral("RESULTAT_EX;Bénéficiaire/Déficitaire"));
    EXPECT_EQ(liste.filter(QStringLiteral("SIRET")).size(), 16); // SIRET, SIRET1 to SIRET14, CAB_SIRET

    TFormSelectionChampDyna d;
    EXPECT_EQ(d.windowTitle(), QStringLiteral("Sélection d'un champ dynamique"));
    // An entry is cut at its first semicolon only: "A" is the code and the rest, semicolon
    // included, is the label. "B" has no semicolon and gets an empty label.
    d.LstChamp = {QStringLiteral("A;Un libellé;avec un point-virgule"), QStringLiteral("B")};
    d.RemplirGrille();
    QTableWidget* g = d.Grille();
    ASSERT_EQ(g->rowCount(), 2);
    EXPECT_EQ(g->horizontalHeaderItem(0)->text(), QStringLiteral("Code"));
    EXPECT_EQ(g->horizontalHeaderItem(1)->text(), QStringLiteral("Libellé"));
    EXPECT_EQ(g->item(0, 1)->text(), QStringLiteral("Un libellé;avec un point-virgule"));
    EXPECT_EQ(g->item(1, 0)->text(), QStringLiteral("B"));
    EXPECT_EQ(g->item(1, 1)->text(), QString());
    EXPECT_EQ(g->columnWidth(0), 180);
    // The label column takes the larger of two widths: what the grid leaves it, or what the
    // longest label needs. A long label is thus not cut.
    EXPECT_EQ(g->columnWidth(1), std::max(g->width() - 202, g->fontMetrics().horizontalAdvance(QStringLiteral(
                                                                "Un libellé;avec un point-virgule")) +
                                                                22));
    // No row chosen: an empty pair; a double click is OK on the row.
    EXPECT_TRUE(d.EnregCodeLibelle().Code.isEmpty() && d.EnregCodeLibelle().Libelle.isEmpty());
    d.LstChamp = liste;
    RepondreModal<TFormSelectionChampDyna>([](TFormSelectionChampDyna* f) {
        EXPECT_EQ(f->Grille()->rowCount(), 136);
        // The emitted signal selects nothing by itself, so the row is chosen first. Index 135 is
        // the last of the 136 rows, which AfficherFeuille has filled from LstChamp without a call
        // to RemplirGrille here.
        f->Grille()->selectRow(135);
        emit f->Grille()->cellDoubleClicked(135, 0);
    });
    EXPECT_TRUE(d.AfficherFeuille());
    EXPECT_EQ(d.EnregCodeLibelle().Code, QStringLiteral("RESULTAT_EX"));
    EXPECT_EQ(d.Attente()->Position(), 136);
}

TEST(DemarrageEditions, LAppelDesNotesVitEntreDemarrageEtArret) {
    // The test needs the shared call object to be absent at the start, and the stop at the end
    // puts that state back for whatever runs next in the process.
    ASSERT_EQ(AppelEditeurDestNote(), nullptr);
    DemarrerImpression();
    EXPECT_NE(AppelEditeurDestNote(), nullptr);
    ArreterImpression();
    EXPECT_EQ(AppelEditeurDestNote(), nullptr);
}

} // namespace
