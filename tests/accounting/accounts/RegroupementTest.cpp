// The chart-of-accounts groupings: the code column's keys, the code check (empty, duplicate), the
// code to create on opening, deleting a code used by accounts, and the web copy rewritten on
// closing; the print of the list.
#include "accounting/accounts/F_EditionRegroupementPC.h"
#include "accounting/accounts/F_GestionRegroupementPC.h"
#include "data/U_ZuvTable.h"
#include "foundation/theme/mdBUTTONS.h"
#include "platform/dataset/TModeleDataSet.h"
#include "tests/accounting/accounts/FixtureAutresComptesHT.h"
#include "tests/platform/rendu/rapport/FixtureRapport.h"

#include <QtCore/QScopeGuard>
#include <QtGui/QKeyEvent>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLineEdit>
#include <gtest/gtest.h>

namespace {

// Three groupings; two accounts in ACHATS, none in VENTES.
template <class Base> class AvecRegroupements : public Base {
protected:
    // The Base steps run first, so that a fixture stacked below has finished its own rows before
    // the accounts are linked here.
    void completerDossier(TJetStore& base) override {
        Base::completerDossier(base);
        // The quotes and the backslash in the first label are there to cross the print and the web
        // copy, where a literal escaped wrongly would change them.
        const char* lignes[][2] = {
            {"ACHATS", "Achats \"divers\" \\ frais"}, {"VENTES", "Ventes"}, {"Z_9", "Dernier"}};
        for (const auto& l : lignes)
            base.executer(QStringLiteral("INSERT INTO REGROUPEMENT (REG_CODE, REG_LIBELLE) VALUES (?, ?)"),
                          {QString::fromLatin1(l[0]), QString::fromLatin1(l[1])});
        // These two accounts are the "2" that the deletion cases count on.
        base.executer(
            QStringLiteral("UPDATE COMPTE SET CPT_REGROUP_EC = \"ACHATS\" WHERE CPT_CODE IN (\"60700000\", "
                           "\"21540000\")"));
    }
    // The stored codes in key order, joined by ",".
    static QString codes() {
        // Reads the base through its own query instead of the table of the window, so the result
        // is what has been stored. An empty table gives an empty text.
        auto q = CreerObjetRequete(QStringLiteral("DB_D_COMPTA"),
                                   QStringLiteral("SELECT REG_CODE FROM REGROUPEMENT ORDER BY REG_CODE"));
        QStringList r;
        for (; !q->Eof(); q->Next())
            r << q->Fields(0)->AsString();
        return r.join(u',');
    }
    // The count comes back as text. It looks at the accounts only, so it still finds links whose
    // grouping has been deleted.
    static QString comptesAchats() {
        return Base::valeurDossier(
            QStringLiteral("SELECT COUNT(*) FROM COMPTE WHERE CPT_REGROUP_EC = \"ACHATS\""));
    }
    // Writes a cell of the grid as its editor does.
    static bool saisir(TFormGestionRegroupementPC& f, int colonne, const QString& texte) {
        // Goes through the model at the current row, so the row has to be selected beforehand. A
        // false return means the model refused the value. Column 0 is the code, column 1 the
        // label.
        QAbstractItemModel* m = f.DBGridRegroupement->model();
        const int ligne = f.DBGridRegroupement->currentIndex().row();
        return m->setData(m->index(ligne, colonne), texte, Qt::EditRole);
    }
};

class Regroupement : public AvecRegroupements<FixtureDossierCompta> {};

// Letters are put in upper case and a space becomes an underscore. A null character means the key
// is refused, which includes accented letters.
TEST(CodeRegroupement, KeysOfTheCodeColumn) {
    const struct {
        char16_t touche, attendu;
    } cas[] = {{u'a', u'A'}, {u'z', u'Z'}, {u'Q', u'Q'}, {u'7', u'7'}, {u' ', u'_'},
               {u'_', u'_'}, {u'-', 0},    {u'.', 0},    {u'é', 0},    {u'"', 0}};
    for (const auto& k : cas)
        EXPECT_EQ(ToucheCodeRegroupement(QChar(k.touche)), QChar(k.attendu)) << char(k.touche);
}

// The code can be typed only while its row is new: the stored rows leave column 0 locked and
// column 1 open, and the added fourth row opens both the cell and its key filter.
TEST_F(Regroupement, TypingInTheCodeColumnOfANewRow) {
    TInterceptionMessages messages;
    TFormGestionRegroupementPC f;
    f.show();
    EXPECT_TRUE(f.CodeEnLectureSeule());
    QAbstractItemModel* m = f.DBGridRegroupement->model();
    EXPECT_FALSE(m->flags(m->index(0, 0)) & Qt::ItemIsEditable);
    EXPECT_TRUE(m->flags(m->index(0, 1)) & Qt::ItemIsEditable);
    f.AjouterCmd();
    ASSERT_EQ(m->rowCount(), 4);
    EXPECT_EQ(f.DBGridRegroupement->currentIndex(), m->index(3, 0));
    EXPECT_TRUE(m->flags(m->index(3, 0)) & Qt::ItemIsEditable);
    // The editor exists only once the cell is being edited, so it can be looked up only after this
    // call.
    f.DBGridRegroupement->edit(m->index(3, 0));
    auto* edit = f.DBGridRegroupement->findChild<QLineEdit*>(QStringLiteral("EditCode"));
    ASSERT_TRUE(edit);
    // Each character is sent as its own key press, with key code 0, so the filter has only the
    // text to go by. "ab c-" becomes AB_C: the space turns into an underscore and the hyphen is
    // dropped.
    for (QChar c : QStringLiteral("ab c-")) {
        QKeyEvent appui(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
        QApplication::sendEvent(edit, &appui);
    }
    EXPECT_EQ(edit->text(), QStringLiteral("AB_C"));
    // Backspace also carries a text, "\b", which is not a code character; the filter has to let it
    // through for the editor to erase.
    QKeyEvent retour(QEvent::KeyPress, Qt::Key_Backspace, Qt::NoModifier, QStringLiteral("\b"));
    QApplication::sendEvent(edit, &retour);
    EXPECT_EQ(edit->text(), QStringLiteral("AB_"));
    // The new row is dropped and the window hidden, not closed, since hiding sends no close event
    // and so does not run the code check.
    f.TableREGROUPEMENT->Cancel();
    f.hide();
}

// Follows one new row through a refused close, a refused code and a valid one. The label typed at
// the start has to survive both refusals and be stored with the final code.
TEST_F(Regroupement, AnEmptyCodeAbortsAndADuplicateIsRefused) {
    TInterceptionMessages messages;
    TFormGestionRegroupementPC f;
    f.show();
    f.AjouterCmd();
    ASSERT_TRUE(saisir(f, 1, QStringLiteral("Sans code")));
    // Closing with the code still empty: the message, and the window stays on its new row.
    f.setResult(mrOk);
    EXPECT_FALSE(f.close());
    EXPECT_EQ(messages.Textes(), QStringList{QStringLiteral(
                                     "Opération annulée, la saisie d'un code regroupement est obligatoire")});
    // The result was set to mrOk just before, so 0 shows that the refused close cleared it and the
    // window does not look accepted.
    EXPECT_EQ(f.result(), 0);
    EXPECT_TRUE(f.isVisible());
    // The message speaks of a cancelled operation, yet the row is still being inserted and can be
    // completed.
    EXPECT_EQ(f.TableREGROUPEMENT->State(), dsInsert);
    // A code that exists (in any case) is refused while the row is new.
    messages.Vider();
    EXPECT_FALSE(saisir(f, 0, QStringLiteral("ventes")));
    EXPECT_EQ(messages.Textes(),
              QStringList{QStringLiteral("Code déjà existant, veuillez modifier votre saisie.")});
    // The refused value must not stay in the field, or the next close would try to store it.
    EXPECT_TRUE(f.TableREGROUPEMENT->FieldByName(QStringLiteral("REG_CODE"))->AsString().isEmpty());
    messages.Vider();
    ASSERT_TRUE(saisir(f, 0, QStringLiteral("NEUF")));
    // With a valid code, closing posts the pending row by itself; nothing here calls Post.
    EXPECT_TRUE(f.close());
    EXPECT_TRUE(messages.Textes().isEmpty()) << messages.Textes().join(u'\n').toStdString();
    EXPECT_EQ(codes(), QStringLiteral("ACHATS,NEUF,VENTES,Z_9"));
    EXPECT_EQ(valeurDossier(QStringLiteral("SELECT REG_LIBELLE FROM REGROUPEMENT WHERE REG_CODE = \"NEUF\"")),
              QStringLiteral("Sans code"));
    EXPECT_TRUE(f.DonneeModifie);
}

TEST_F(Regroupement, EditingAStoredRowKeepsItsCode) {
    TInterceptionMessages messages;
    TFormGestionRegroupementPC f;
    f.show();
    f.TableREGROUPEMENT->Locate(QStringLiteral("REG_CODE"), QStringLiteral("VENTES"));
    // CodeReg follows the row of the table, so moving with Locate is enough to update it.
    EXPECT_EQ(f.CodeReg, QStringLiteral("VENTES"));
    ASSERT_TRUE(saisir(f, 1, QStringLiteral("Ventes France")));
    EXPECT_TRUE(f.CodeEnLectureSeule());
    // Typing alone does not raise the flag; at this point the change is still pending and is
    // stored only by the close below.
    EXPECT_FALSE(f.DonneeModifie);
    f.close();
    EXPECT_TRUE(messages.Textes().isEmpty());
    EXPECT_EQ(
        valeurDossier(QStringLiteral("SELECT REG_LIBELLE FROM REGROUPEMENT WHERE REG_CODE = \"VENTES\"")),
        QStringLiteral("Ventes France"));
    EXPECT_EQ(codes(), QStringLiteral("ACHATS,VENTES,Z_9"));
}

TEST_F(Regroupement, CodeAjoutAddsOnlyAMissingCode) {
    // The cases share one dossier and their order matters: the first stores NOUVEAU, which is why
    // the second, adding nothing, still expects it in the list.
    const struct {
        const char* code;
        bool insertion;
        const char* apres;
    } cas[] = {{"NOUVEAU", true, "ACHATS,NOUVEAU,VENTES,Z_9"},
               {"VENTES", false, "ACHATS,NOUVEAU,VENTES,Z_9"}};
    for (const auto& k : cas) {
        TInterceptionMessages messages;
        TFormGestionRegroupementPC f;
        // Has to come before show, because the window decides on opening whether to insert the
        // code or go to it.
        f.SetCodeAjout(QString::fromLatin1(k.code));
        f.show();
        EXPECT_EQ(f.TableREGROUPEMENT->State() == dsInsert, k.insertion) << k.code;
        // Holds both ways: the current row is the inserted one or the existing one found by its
        // code.
        EXPECT_EQ(f.TableREGROUPEMENT->FieldByName(QStringLiteral("REG_CODE"))->AsString(),
                  QString::fromLatin1(k.code));
        // Even on the inserted row the code is locked, since the caller chose it; the cursor
        // therefore waits in the label column.
        EXPECT_TRUE(f.CodeEnLectureSeule());
        EXPECT_EQ(f.DBGridRegroupement->currentIndex().column(), 1) << k.code;
        if (k.insertion) {
            ASSERT_TRUE(saisir(f, 1, QStringLiteral("Créé depuis un compte")));
        }
        f.close();
        EXPECT_TRUE(messages.Textes().isEmpty()) << messages.Textes().join(u'\n').toStdString();
        EXPECT_EQ(codes(), QString::fromLatin1(k.apres));
    }
}

TEST_F(Regroupement, DeletingACodeUsedByAccounts) {
    const QString q1 =
        QStringLiteral("Des comptes sont liés à ce code regroupement.\r\nVoulez-vous continuer ?");
    const QString q2 = QStringLiteral("Voulez-vous supprimer les affectations de ce code ?");
    // The answers are used in the order of the questions. No to the first keeps everything; yes
    // then no deletes the grouping but leaves its two accounts carrying the code; yes twice clears
    // them as well.
    const struct {
        QList<int> reponses;
        int questions;
        const char *codes, *comptes;
    } cas[] = {{{mrNo}, 1, "ACHATS,VENTES,Z_9", "2"},
               {{mrYes, mrNo}, 2, "VENTES,Z_9", "2"},
               {{mrYes, mrYes}, 2, "VENTES,Z_9", "0"}};
    for (const auto& k : cas) {
        // Rebuilds the starting state for each case. The row survives a first answer of no, so it
        // is deleted before being inserted again, and the accounts are linked again because a
        // double yes clears them.
        executerDossier(QStringLiteral("DELETE * FROM REGROUPEMENT WHERE REG_CODE = \"ACHATS\""));
        executerDossier(QStringLiteral(
            "INSERT INTO REGROUPEMENT (REG_CODE, REG_LIBELLE) VALUES (\"ACHATS\", \"Achats\")"));
        executerDossier(
            QStringLiteral("UPDATE COMPTE SET CPT_REGROUP_EC = \"ACHATS\" WHERE CPT_CODE IN (\"60700000\", "
                           "\"21540000\")"));
        TInterceptionMessages messages;
        for (int r : k.reponses)
            messages.AjouterReponse(r);
        TFormGestionRegroupementPC f;
        f.show();
        // The button deletes the current row, so the window must have opened on ACHATS for the
        // answers to make sense.
        ASSERT_EQ(f.CodeReg, QStringLiteral("ACHATS"));
        f.XPBitBtnSupprimer->click();
        // Only the first questions of the list are expected: mid(0, 1) keeps q1 alone.
        EXPECT_EQ(messages.Textes(), (QStringList{q1, q2}.mid(0, k.questions))) << k.codes;
        EXPECT_EQ(codes(), QString::fromLatin1(k.codes));
        EXPECT_EQ(comptesAchats(), QString::fromLatin1(k.comptes));
        f.close();
    }
    // A code no account uses goes without a question; the last one gone disables the command.
    executerDossier(QStringLiteral("UPDATE COMPTE SET CPT_REGROUP_EC = \"\""));
    TInterceptionMessages messages;
    TFormGestionRegroupementPC f;
    f.show();
    f.TableREGROUPEMENT->Locate(QStringLiteral("REG_CODE"), QStringLiteral("VENTES"));
    f.XPBitBtnSupprimer->click();
    EXPECT_EQ(codes(), QStringLiteral("Z_9"));
    EXPECT_TRUE(f.XPBitBtnSupprimer->isEnabled());
    // No Locate is needed: Z_9 is the only row left, and the cursor has moved to it.
    f.XPBitBtnSupprimer->click();
    EXPECT_TRUE(messages.Textes().isEmpty()) << messages.Textes().join(u'\n').toStdString();
    EXPECT_TRUE(codes().isEmpty());
    EXPECT_FALSE(f.XPBitBtnSupprimer->isEnabled());
    f.close();
}

TEST_F(Regroupement, ThePrintListsTheGroupingsAndRefusesAnEmptyList) {
    FiltreEnregistreur filtre;
    int previsualisations = 0;
    // Stands in for the preview: the report is exported to the recording filter, and null is
    // returned so that no window opens. The lambda refers to filtre and the counter, which are
    // declared before it and so outlive it.
    const auto precedente = DefinirFabriquePrevisuFiche([&](TFicheBDD& fiche) -> TFormPrevisuGen* {
        ++previsualisations;
        fiche.QuickRep->ExportToFilter(filtre);
        return nullptr;
    });
    // The guards put the former factory and text measure back even when an ASSERT leaves the test
    // early; otherwise later tests would use a lambda whose locals are gone.
    const auto remettre = qScopeGuard([&] { DefinirFabriquePrevisuFiche(precedente); });
    const auto mesure = DefinirMesureTexte(std::make_shared<MesureFixe>());
    const auto remettreMesure = qScopeGuard([&] { DefinirMesureTexte(mesure); });
    TInterceptionMessages messages;
    TFormGestionRegroupementPC f;
    f.show();
    f.XPBitBtnEdition->click();
    EXPECT_TRUE(messages.Textes().isEmpty()) << messages.Textes().join(u'\n').toStdString();
    EXPECT_EQ(previsualisations, 1);
    // Stops here without a page, as the texts of page 0 are read next.
    ASSERT_EQ(filtre.pages.size(), 1);
    const QStringList textes = filtre.textes(0);
    EXPECT_TRUE(
        textes.contains(QStringLiteral(" %1 - %2").arg(NomRepertoireDossierCourant(), NomDossierCourant())));
    EXPECT_TRUE(textes.contains(RaisonSocialeCabinetCourant()));
    EXPECT_TRUE(textes.contains(QStringLiteral("Page - 1")));
    // Title, column header, then the rows in code order.
    qsizetype avant = -1;
    for (const char* t : {"Edition des regroupements", "Code", "Libellé", "ACHATS",
                          "Achats \"divers\" \\ frais", "VENTES", "Ventes", "Z_9", "Dernier"}) {
        const qsizetype i = textes.indexOf(QString::fromUtf8(t));
        // Checks presence and order together: a missing text has index -1, which is never greater
        // than the previous position, not even the initial -1.
        EXPECT_GT(i, avant) << t;
        avant = i;
    }
    EXPECT_EQ(f.FormEditionRegroupementPC->QuickRep->ReportTitle,
              QStringLiteral("Edition des regroupements"));
    // Nothing to print: the warning and no preview.
    executerDossier(QStringLiteral("DELETE * FROM REGROUPEMENT"));
    f.XPBitBtnEdition->click();
    EXPECT_EQ(messages.Textes(), QStringList{QStringLiteral("Il n'y a aucune donnée à éditer !")});
    // Still 1, from the first print: the empty list was stopped before the factory was called.
    EXPECT_EQ(previsualisations, 1);
    f.hide();
}

class RegroupementWeb : public AvecRegroupements<FixtureWebComptes> {
protected:
    // The web tables must exist before the insert. ANCIEN has no local counterpart, so finding it
    // afterwards shows that the web copy was not rewritten.
    void creerTablesWeb() override {
        FixtureWebComptes::creerTablesWeb();
        AccesMoteur::Executer(
            *moteurWeb,
            QStringLiteral("INSERT INTO %1.REGROUPEMENT VALUES ('ANCIEN', 'Ancien')").arg(schemaWeb()));
    }
    // Gives count|codes|labels. Both lists are sorted by code so that labels line up with their
    // codes, and the count reveals rows written twice.
    static QString web() {
        return valeurWeb(QStringLiteral(
            "SELECT COUNT(*), GROUP_CONCAT(REG_CODE ORDER BY REG_CODE), GROUP_CONCAT(REG_LIBELLE "
            "ORDER BY REG_CODE SEPARATOR '/') FROM REGROUPEMENT"));
    }
};

TEST_F(RegroupementWeb, ACancelledNewRowStillRewritesTheWebCopy) {
    TInterceptionMessages messages;
    {
        // Nothing posted, cancelled or deleted: the web copy stays as it is.
        TFormGestionRegroupementPC f;
        f.show();
        f.close();
    }
    EXPECT_EQ(web(), QStringLiteral("1|ANCIEN|Ancien"));
    TFormGestionRegroupementPC f;
    f.show();
    f.XPBitBtnAjouter->click();
    // On a row still being inserted, the delete button cancels it without a question. The flag is
    // raised all the same, and it is what makes the close rewrite the web copy.
    f.XPBitBtnSupprimer->click();
    EXPECT_EQ(f.TableREGROUPEMENT->State(), dsBrowse);
    EXPECT_TRUE(f.DonneeModifie);
    f.XPBitBtnFermer->click();
    EXPECT_EQ(f.result(), mrOk);
    EXPECT_TRUE(messages.Textes().isEmpty()) << messages.Textes().join(u'\n').toStdString();
    EXPECT_EQ(web(), QStringLiteral("3|ACHATS,VENTES,Z_9|Achats \"divers\" \\ frais/Ventes/Dernier"));
}

// The web copy refusing a grouping: the rewrite leaves it as it was and is shown; the local rows
// stand, and the next close writes every grouping once.
TEST_F(RegroupementWeb, ARefusedRewriteKeepsTheWebRowsAndTheNextCloseWritesThemOnce) {
    // A new row cancelled, then the window closed: the web copy is written again. The boxes shown.
    const auto fermer = [] {
        TInterceptionMessages messages;
        TFormGestionRegroupementPC f;
        f.show();
        f.XPBitBtnAjouter->click();
        f.XPBitBtnSupprimer->click();
        f.XPBitBtnFermer->click();
        return messages.Textes();
    };
    // A failing DELETE stops before anything is removed, while a failing INSERT comes after;
    // ANCIEN must be there in both cases, so a partly done rewrite has to be undone.
    for (const char* operation : {"DELETE", "INSERT"}) {
        SCOPED_TRACE(operation);
        panne("REGROUPEMENT", operation);
        const QStringList textes = fermer();
        // Repairs before the checks, so that a failed ASSERT cannot leave the fault in place.
        reparer();
        ASSERT_EQ(textes.size(), 1);
        EXPECT_TRUE(textes[0].contains(QStringLiteral("panne web"))) << textes[0].toStdString();
        EXPECT_EQ(web(), QStringLiteral("1|ANCIEN|Ancien"));
    }
    EXPECT_EQ(fermer(), QStringList());
    // A count of 3 shows that the two failed attempts left nothing behind to be doubled.
    EXPECT_EQ(web(), QStringLiteral("3|ACHATS,VENTES,Z_9|Achats \"divers\" \\ frais/Ventes/Dernier"));
}

} // namespace
