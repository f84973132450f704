// A scripted run has nobody at the screen: the boxes its script does not answer take the answer of
// nobody and say so in the error log, a modal window the script does not drive closes, and texts of
// megabytes are cut for the box and the log instead of hanging the layout.
#include "Fiches.h"
#include "foundation/noyau/U_DemarrageFondation.h"
#include "foundation/noyau/U_JournalErreurs.h"
#include "foundation/noyau/U_Test.h"
#include "platform/CodePages.h"
#include "tests/support/Dossiers.h"
#include "tests/support/Macros.h"

#include <QtCore/QStringList>
#include <gtest/gtest.h>

namespace sans_personne {

using test::FicheClient;
using test::ScriptMacroTest;

namespace {

QStringList lignesJournal() {
    QString texte = AnsiVersUnicode(test::lireFichier(NomFichierErreurs()));
    texte.chop(2);
    return texte.split(QStringLiteral("\r\n"));
}

// The library started as the program starts it (error log on), stopped at the end.
struct BibliothequeDemarree {
    BibliothequeDemarree() { DemarrerUtilsDivers({}); }
    ~BibliothequeDemarree() { ArreterUtilsDivers(); }
};

struct CasBoite {
    const char* nom;
    bool scriptJoue; // every line played (else the current line is not an answer)
    TMsgDlgButtons boutons;
    int reponseMacro; // the caller's answer for a script
    int attendu;
    const char* libelleJournal; // the answer the log names; empty: no log line
};

std::ostream& operator<<(std::ostream& os, const CasBoite& c) {
    return os << c.nom;
}

class BoiteSansPersonne : public ::testing::TestWithParam<CasBoite> {};

} // namespace

TEST_P(BoiteSansPersonne, RepondueSansAttendre) {
    const CasBoite& c = GetParam();
    BibliothequeDemarree bibliotheque;
    ScriptMacroTest script("#FICHECLIENT\nMESSAGE a\n");
    LigneMacro = c.scriptJoue ? int(ScriptMacro->size()) : 1;
    test::GardeFouFenetres gardeFou;
    EXPECT_EQ(
        _MessageDlg(QStringLiteral("Supprimer le dossier ?"), mtConfirmation, c.boutons, 0, c.reponseMacro),
        c.attendu);
    EXPECT_FALSE(gardeFou.Declenche());
    EXPECT_EQ(LigneMacro, c.scriptJoue ? int(ScriptMacro->size()) : 1) << "no line is consumed";
    const QStringList nommees =
        lignesJournal().filter(QStringLiteral("Macro->Message sans réponse du script"));
    if (*c.libelleJournal) {
        ASSERT_EQ(nommees.size(), 1);
        EXPECT_TRUE(nommees[0].endsWith(QStringLiteral("réponse \"%1\" : Supprimer le dossier ?")
                                            .arg(QString::fromUtf8(c.libelleJournal))))
            << nommees[0].toStdString();
    } else {
        EXPECT_TRUE(nommees.isEmpty()) << nommees.join(u'\n').toStdString();
    }
}

INSTANTIATE_TEST_SUITE_P(
    Macros, BoiteSansPersonne,
    ::testing::Values(
        CasBoite{"OuiNonApresLeScript", true, mbYesNo, mrNone, mrNo, "Non"},
        CasBoite{"OuiNonAnnulerApresLeScript", true, mbYesNoCancel, mrNone, mrCancel, "Annuler"},
        CasBoite{"AbandonnerApresLeScript", true, mbAbortRetryIgnore, mrNone, mrAbort, "Abandonner"},
        // the caller's answer for a script stands, as during the script
        CasBoite{"ReponseDeLAppelant", true, mbYesNo, mrYes, mrYes, ""},
        CasBoite{"OKSeulCopieAuCompteRendu", true, mbOK, mrNone, mrOk, ""},
        // a line that is no answer, while the script plays
        CasBoite{"LigneQuiNeRepondPas", false, mbOKCancel, mrNone, mrCancel, "Annuler"}),
    [](const ::testing::TestParamInfo<CasBoite>& i) { return std::string(i.param.nom); });

// A message of 10 MB: the box shows a screenful and answers at once, the report and the log keep a
// bounded text that says it was cut.
TEST(TexteDeDixMo, BoiteEtJournalBornes) {
    BibliothequeDemarree bibliotheque;
    ScriptMacroTest script("#FICHECLIENT\nMESSAGE a\n");
    LigneMacro = int(ScriptMacro->size());
    const QString enorme =
        QStringLiteral("Répertoire ") + QString(10 * 1024 * 1024, u'x') + QStringLiteral(" introuvable");
    const QString coupe = QStringLiteral(" [...] (texte coupé : %1 caractères)").arg(enorme.size());
    test::GardeFouFenetres gardeFou;
    EXPECT_EQ(_MessageDlg(enorme, mtError, mbOK), mrOk);
    EXPECT_EQ(_MessageDlg(enorme, mtConfirmation, mbYesNo), mrNo);
    EXPECT_FALSE(gardeFou.Declenche());
    ASSERT_EQ(CompteRenduMacro->Donnees.size(), 1);
    EXPECT_LE(CompteRenduMacro->Donnees[0].size(), 2000 + coupe.size());
    EXPECT_TRUE(CompteRenduMacro->Donnees[0].endsWith(coupe));
    EXPECT_TRUE(EcrireLigneErreur(enorme));
    const QStringList lignes = lignesJournal();
    ASSERT_GE(lignes.size(), 2);
    for (const QString& l : lignes.mid(lignes.size() - 2)) {
        EXPECT_LE(l.size(), 20 + LongueurMaxLigneJournal + coupe.size()) << l.left(200).toStdString();
        EXPECT_TRUE(l.contains(QStringLiteral(" [...] (texte coupé : ")) &&
                    l.endsWith(QStringLiteral(" caractères)")))
            << l.right(200).toStdString();
    }
}

// Cut for display: characters, then lines; a pair of UTF-16 units is never split, and a text whose
// rest is blank is not said to be cut.
TEST(TexteDeDixMo, TexteBorne) {
    const QString emoji = QStringLiteral("\U0001F600");
    struct Cas {
        QString texte;
        int caracteres, lignes;
        QString attendu;
    } cas[] = {
        {QStringLiteral("court"), 10, 0, QStringLiteral("court")},
        {QStringLiteral("abcdefghij"), 4, 0, QStringLiteral("abcd [...] (texte coupé : 10 caractères)")},
        {QStringLiteral("a\r\nb\r\nc\r\nd"), 100, 2,
         QStringLiteral("a\r\nb [...] (texte coupé : 10 caractères)")},
        {QStringLiteral("abc") + emoji + QStringLiteral("def"), 4, 0,
         QStringLiteral("abc [...] (texte coupé : 8 caractères)")},
        {QStringLiteral("abcd   \r\n "), 4, 0, QStringLiteral("abcd   \r\n ")},
    };
    for (const Cas& c : cas)
        EXPECT_EQ(TexteBorne(c.texte, c.caracteres, c.lignes), c.attendu) << c.texte.toStdString();
}

// A modal window whose section is not the script's current line closes instead of waiting for a
// person, and the log names it.
TEST(FenetreSansPersonne, FenetreNonPiloteeFermee) {
    BibliothequeDemarree bibliotheque;
    ScriptMacroTest script("#FICHEDETAIL\nEditCommentaire SAISIR x\n");
    test::GardeFouFenetres gardeFou;
    FicheClient fiche;
    EXPECT_EQ(fiche.exec(), mrCancel);
    EXPECT_FALSE(gardeFou.Declenche());
    EXPECT_EQ(LigneMacro, 0);
    EXPECT_EQ(
        lignesJournal()
            .filter(QStringLiteral("Macro->Fenêtre \"FicheClient\" non pilotée par le script : fermée !"))
            .size(),
        1);
}

} // namespace sans_personne
