// Whole sheet files: header bytes, the older header, refused files, the save that never damages
// the previous sheet, the zipped variant, the index, the writer's order, the per-page files and
// the comment files.
#include "Fixtures.h"
#include "Octets.h"
#include "editions/cde/U_FichierCDE.h"
#include "editions/impression/U_MoteurImpression.h"
#include "foundation/echanges/U_Zip.h"
#include "foundation/noyau/U_Test.h"
#include "foundation/noyau/U_UtilsDivers.h"
#include "tests/support/Dossiers.h"

#include <QtCore/QBuffer>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <gtest/gtest.h>

namespace {

using namespace test;

// Fills the header with values the tests can tell apart from an empty one: password flag on,
// landscape, grid step 1, and a name whose accents must be stored as single bytes (é becomes E9).
// Tests that need a variant copy it and change one field.
TEnregHeader enteteComplete() {
    TEnregHeader h;
    h._TypeAcces = taCommentaire;
    h._UtiliserMDP = true;
    h._NomEtat = QStringLiteral("Bilan été");
    h._Auteur = QStringLiteral("Cabinet");
    h._MDP = QStringLiteral("secret");
    h._Commentaires = QStringLiteral("2033-A");
    h._Alias = QStringLiteral("COMPTA");
    h._Table = QStringLiteral("ECRITURES");
    h._CheminCom = QStringLiteral("/com");
    h._FichierCom = QStringLiteral("bilan.cmt");
    h._Orientation = 1;
    h._TailleGrille = 1;
    return h;
}

// The code of the engine error raised by f, ceOk when none.
template <class F> TCodeErreur codeDe(F&& f) {
    // Only the engine's error is turned into a code. Another exception passes through and fails
    // the test, so a result of ceOk means that f ran to its end.
    try {
        f();
    } catch (const EMoteurImpression& e) {
        return e.CodeErreur();
    }
    return ceOk;
}

// Checks writing and reading separately: the bytes written are compared with a record built by
// hand, then read back. A round trip alone would miss an offset that is wrong in the same way on
// both sides.
TEST(EnteteCDE, ChampsASonDecalageEtRelus) {
    QBuffer b;
    b.open(QIODevice::ReadWrite);
    EcrireEnteteCDE(b, enteteComplete());
    // Each string takes one length byte plus its capacity, which gives the next offset: 7 + 1 + 64
    // = 72, and 202 + 1 + 255 = 458. Bytes not set here, such as 1482 to 1523, must be written as
    // zero. The magic is split in two literals because C, D and E are hex digits and would be read
    // as part of the \x03 escape.
    const QByteArray attendu = Enreg(DebutEnregsCDE)
                                   .a(0, "\x03"
                                         "CDE")
                                   .a(4, octet(13))
                                   .a(5, octet(taCommentaire))
                                   .a(6, octet(1))
                                   .a(7, chaine(64, "Bilan \xe9t\xe9"))
                                   .a(72, chaine(64, "Cabinet"))
                                   .a(137, chaine(64, "secret"))
                                   .a(202, chaine(255, "2033-A"))
                                   .a(458, chaine(255, "COMPTA"))
                                   .a(714, chaine(255, "ECRITURES"))
                                   .a(970, chaine(255, "/com"))
                                   .a(1226, chaine(255, "bilan.cmt"))
                                   .a(1524, octet(1))
                                   .a(1525, le16(1))
                                   .octets();
    EXPECT_EQ(b.data(), attendu);

    // Writing left the buffer at its end. The version must be read first: it takes the magic and
    // the version byte, and LireEnteteCDE goes on from there with the version it is given.
    b.seek(0);
    ASSERT_EQ(LireVersionCDE(b), 13);
    TEnregHeader lu;
    LireEnteteCDE(13, b, lu);
    EXPECT_EQ(lu, enteteComplete()); // grid step 1 and landscape among the rest
    EXPECT_TRUE(b.atEnd());
}

// The old header is 1528 bytes long and keeps the grid step as 32 bits at offset 1524, where the
// current one has the orientation byte followed by a 16-bit step at 1525. Reading it with the
// wrong layout would therefore give a wrong orientation and grid.
TEST(EnteteCDE, EnteteAncienDesVersions4EtAvant) {
    auto ancien = [](qint32 grille) {
        return Enreg(5 + 1523)
            .a(0, "\x03"
                  "CDE")
            .a(4, octet(4))
            .a(5, octet(taNormal))
            .a(7, chaine(64, "Ancien"))
            .a(5 + 1477, QByteArray(42, '\x7f')) // ignored
            .a(5 + 1519, le32(grille))
            .octets();
    };
    QBuffer b;
    b.setData(ancien(8));
    b.open(QIODevice::ReadOnly);
    ASSERT_EQ(LireVersionCDE(b), 4);
    TEnregHeader h;
    // Set to landscape beforehand so that the check for 0 below proves the reading resets it,
    // since the old header has no orientation to give.
    h._Orientation = 1;
    LireEnteteCDE(4, b, h);
    EXPECT_EQ(h._NomEtat, QStringLiteral("Ancien"));
    EXPECT_EQ(h._TypeAcces, taNormal);
    EXPECT_EQ(h._TailleGrille, 8);
    EXPECT_EQ(h._Orientation, 0);
    EXPECT_TRUE(b.atEnd());

    // The old 32-bit step has to fit the 16 bits of the current header. 65536 is one too many and
    // -1 is below zero, so both make the file damaged, while 65535, the largest value that fits,
    // is accepted below.
    for (qint32 grille : {65536, -1}) {
        QBuffer t;
        t.setData(ancien(grille));
        t.open(QIODevice::ReadOnly);
        EXPECT_EQ(codeDe([&] { LireFluxCDE(t, QStringLiteral("a.cde")); }), ceFichierEndommage) << grille;
    }
    QBuffer t;
    t.setData(ancien(65535));
    t.open(QIODevice::ReadOnly);
    EXPECT_EQ(LireFluxCDE(t, QStringLiteral("a.cde")).Entete._TailleGrille, 65535);
}

// Runs a table of small files through the reader. Without the right magic and a version byte the
// file has a wrong format; once those five bytes are there, whatever is cut short or unknown after
// them makes it damaged.
TEST(FichierCDE, FichiersRefusesOuAcceptes) {
    const QByteArray entete = EncoderFichierCDE(enteteComplete(), {});
    QByteArray v3 = entete;
    v3[4] = 3;
    // Version 3 with an otherwise zero header. It is readable as long as no record follows, and
    // the table holds both cases.
    QByteArray v3Ancien = Enreg(5 + 1523)
                              .a(0, "\x03"
                                    "CDE")
                              .a(4, octet(3))
                              .octets();
    // The encoded record does not include its type byte, so the cases put octet(teLabel) in front.
    // The test:: prefix is needed because the variable being declared already hides the template
    // of the same name.
    const QByteArray label = EncoderEnregCDE(test::label<TEnregLabel>(QStringLiteral("x")));
    struct Cas {
        const char* nom;
        QByteArray octets;
        TCodeErreur code;
        int composants;
    };
    // Types 0 and 18 sit just outside the 17 that exist. The last case ends on a lone type byte:
    // the complete label before it does not save the file, since a type must be followed by its
    // record.
    const Cas cas[] = {
        {"empty", QByteArray(), ceMauvaisFormat, 0},
        {"four bytes of magic",
         "\x03"
         "CDE",
         ceMauvaisFormat, 0},
        {"wrong magic",
         "\x03"
         "CDF" +
             entete.mid(4),
         ceMauvaisFormat, 0},
        {"magic and version only", entete.left(5), ceFichierEndommage, 0},
        {"short header", entete.left(1000), ceFichierEndommage, 0},
        {"header only", entete, ceOk, 0},
        {"one label", entete + octet(teLabel) + label, ceOk, 1},
        {"version 3 without record", v3Ancien, ceOk, 0},
        {"version 3 with a record", v3Ancien + octet(teLabel) + label, ceFichierEndommage, 0},
        {"type byte 0", entete + octet(0) + label, ceFichierEndommage, 0},
        {"type byte 18", entete + octet(18) + label, ceFichierEndommage, 0},
        {"short record", entete + octet(teLabel) + label.left(100), ceFichierEndommage, 0},
        {"trailing type byte", entete + octet(teLabel) + label + octet(teShape), ceFichierEndommage, 0},
    };
    DossierTemporaire dossier;
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.nom);
        const QString fichier = dossier.ecrire(QStringLiteral("f.cde"), c.octets);
        // Both outcomes are checked against the same expected code. A file read without error must
        // have been expected as ceOk, and an error on a good file fails the comparison in the
        // handler. The message must also name the file.
        try {
            const TFichierCDE f = LireFichierCDE(fichier);
            EXPECT_EQ(c.code, ceOk);
            EXPECT_EQ(f.Enregs.size(), c.composants);
        } catch (const EMoteurImpression& e) {
            EXPECT_EQ(e.CodeErreur(), c.code);
            EXPECT_TRUE(e.Message().contains(fichier)) << e.Message().toStdString();
        }
    }
    EXPECT_EQ(codeDe([&] { LireFichierCDE(dossier.fichier(QStringLiteral("absent.cde"))); }),
              ceOuvertureImpossible);
}

// Saves a sheet with a record of each type and compares the file with the encoding made in memory,
// then with what is read back. The folder listing at the end shows that the save leaves no working
// file beside the sheet.
TEST(FichierCDE, EtatCompletReluTelQuel) {
    DossierTemporaire dossier;
    const QString fichier = dossier.fichier(QStringLiteral("etat.cde"));
    const QList<TEnregComposant> enregs = EnregsDeChaqueType();
    EcrireFichierCDE(fichier, enteteComplete(), enregs);
    EXPECT_EQ(lireFichier(fichier), EncoderFichierCDE(enteteComplete(), enregs));
    const TFichierCDE lu = LireFichierCDE(fichier);
    EXPECT_EQ(lu.Version, 13);
    EXPECT_EQ(lu.Entete, enteteComplete());
    EXPECT_TRUE(lu.Enregs == enregs);
    EXPECT_EQ(QDir(dossier.chemin()).entryList(QDir::Files), QStringList{QStringLiteral("etat.cde")});
}

// A save over an existing sheet must either succeed or leave it byte for byte as it was. Each case
// breaks on a text that is too long, in a record or in the header, after a valid band where
// records are concerned.
TEST(FichierCDE, UnEchecDEcritureLaisseLAncienEtatEntier) {
    DossierTemporaire dossier;
    const QString fichier = dossier.fichier(QStringLiteral("etat.cde"));
    EcrireFichierCDE(fichier, enteteComplete(), {bande(), label<TEnregLabel>(QStringLiteral("ancien"))});
    const QByteArray avant = lireFichier(fichier);

    struct Cas {
        const char* nom;
        TEnregHeader entete;
        QList<TEnregComposant> enregs;
    };
    TEnregHeader commentaireLong = enteteComplete();
    // One character more than the 255 that the comment field of the header can hold.
    commentaireLong._Commentaires = QString(256, u'c');
    const Cas cas[] = {
        {"caption of 300 characters", enteteComplete(), {bande(), label<TEnregLabel>(QString(300, u'x'))}},
        {"formula of 513 characters",
         enteteComplete(),
         {bande(), calcul(QStringLiteral("F"), QString(513, u'1'))}},
        {"header text of 256 characters", commentaireLong, {bande()}},
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.nom);
        try {
            // Zipping and indexing are both asked for, so the failure has to come before either
            // leaves a trace. The listing at the end would show a stray archive copy or an index
            // file.
            EcrireFichierCDE(fichier, c.entete, c.enregs, {true, true});
            ADD_FAILURE() << "saved";
        } catch (const EMoteurImpression& e) {
            // The cause, here a text too long, is not passed on: the caller gets the general write
            // error with the path of the sheet. EcrirePageCDE differs for formulas, see
            // FichiersParPage.
            EXPECT_EQ(e.CodeErreur(), ceEcritureImpossible);
            EXPECT_EQ(e.Message(), QStringLiteral("Ecriture du fichier impossible (%1) !").arg(fichier));
        }
        EXPECT_EQ(lireFichier(fichier), avant);
    }
    // a folder that does not exist
    EXPECT_EQ(codeDe([&] {
                  // Here the target folder is missing, so nothing can be created, and the error is
                  // the same as for a record that cannot be encoded.
                  EcrireFichierCDE(dossier.chemin() + QStringLiteral("/absent/e.cde"), enteteComplete(),
                                   {bande()});
              }),
              ceEcritureImpossible);
    EXPECT_EQ(QDir(dossier.chemin()).entryList(QDir::Files), QStringList{QStringLiteral("etat.cde")});
}

TEST(FichierCDE, EtatZippe) {
    DossierTemporaire dossier;
    const QString fichier = dossier.fichier(QStringLiteral("zippe.cde"));
    const QList<TEnregComposant> enregs = {bande(), label<TEnregLabel>(QStringLiteral("un"))};
    // A plain sheet is saved first so that the zipped save has a previous file to replace, which
    // is the case where a \".sav\" copy could be left behind.
    EcrireFichierCDE(fichier, enteteComplete(), {bande()});
    EcrireFichierCDE(fichier, enteteComplete(), enregs, {true, false});
    EXPECT_TRUE(lireFichier(fichier).startsWith("PK"));
    // The archive holds the sheet under its own file name, and LireFichierCDE opens it with no
    // option, telling a zipped sheet from a plain one by itself.
    EXPECT_EQ(ZuvZip::RetournerNomFichierDansZip(fichier), QStringLiteral("zippe.cde"));
    EXPECT_EQ(QDir(dossier.chemin()).entryList(QDir::Files),
              QStringList{QStringLiteral("zippe.cde")}); // no ".sav"
    TFichierCDE lu = LireFichierCDE(fichier);
    EXPECT_TRUE(lu.Enregs == enregs);

    // zipped again over the zipped sheet, then saved plain
    EcrireFichierCDE(fichier, enteteComplete(), {bande()}, {true, false});
    EXPECT_EQ(LireFichierCDE(fichier).Enregs.size(), 1);
    EXPECT_EQ(QDir(dossier.chemin()).entryList(QDir::Files).size(), 1);

    // the archive cannot be made: the previous sheet stays, and its copy under ".sav"
    const QByteArray avant = lireFichier(fichier);
    // The temporary folder is pointed at a path below an ordinary file, where nothing can be
    // created, so making the archive fails. The setting is shared, so it is put back before the
    // results are checked.
    const QString repTemp = RepTempSysteme;
    RepTempSysteme = dossier.ecrire(QStringLiteral("pas-un-dossier"), "x") + u'/';
    const TCodeErreur code = codeDe([&] {
        EcrireFichierCDE(fichier, enteteComplete(), enregs, {true, false});
    });
    RepTempSysteme = repTemp;
    EXPECT_EQ(code, ceCompressionImpossible);
    EXPECT_EQ(lireFichier(fichier), avant);
    EXPECT_EQ(lireFichier(dossier.fichier(QStringLiteral("zippe.sav"))), avant);

    // a damaged archive: raised to the caller, with no box of the reading's own
    const QString casse = dossier.ecrire(QStringLiteral("casse.cde"), "PK\x03\x04 not an archive");
    TInterceptionMessages messages;
    EXPECT_EQ(codeDe([&] { LireFichierCDE(casse); }), ceDecompressionImpossible);
    EXPECT_EQ(messages.Textes(), QStringList());
}

// Each band is followed by its own components in their given order, except calculations and
// charts, which are held back until after the last band. Calculations come first: the calculation
// of the second band precedes the chart of the first.
TEST(FichierCDE, OrdreDeLEcrivain) {
    TEnregRupture rupture;
    // Assigning through the base reference fills the band part only and leaves the fields proper
    // to the break at their defaults.
    static_cast<TEnregBande&>(rupture) = bande(tbDebutRupture);
    TEnregChart chart;
    chart.Titre = QStringLiteral("g");
    const TEnregRubrique rubrique = dyna<TEnregRubrique>(QStringLiteral("R")); // level ntModif
    const QList<TBandeCDE> bandes = {
        {bande(),
         {calcul(QStringLiteral("C1"), QStringLiteral("1")), label<TEnregLabel>(QStringLiteral("L")), chart,
          rubrique}},
        {rupture, {rubrique, TEnregCalculDyna{}, shape<TEnregShape>()}},
    };
    const QList<TEnregComposant> ordre = OrdonnerEnregsCDE(bandes);
    QList<int> types;
    for (const TEnregComposant& r : ordre)
        types << TypeEnreg(r);
    EXPECT_EQ(types, (QList<int>{teBande, teLabel, teRubrique, teRupture, teRubrique, teShape, teCalcul,
                                 teCalculDyna, teChart}));
    // The same rubric was given to both bands. It keeps its level in the ordinary band, at
    // position 2, and is lowered to display only in the break band, at position 4.
    EXPECT_EQ(std::get<TEnregRubrique>(ordre[2]).Niveau, ntModif);
    EXPECT_EQ(std::get<TEnregRubrique>(ordre[4]).Niveau, ntDispo); // in a break band
}

TEST(FichierCDE, Index) {
    DossierTemporaire dossier;
    const QString fichier = dossier.fichier(QStringLiteral("page.cde"));
    const QString index = dossier.fichier(QStringLiteral("page.idx"));
    TEnregCalculDyna calcDyna;
    calcDyna.Code = QStringLiteral("CD");
    const QList<TEnregComposant> page = {
        bande(tbFDP),
        label<TEnregLabel>(QStringLiteral("rien")),
        dyna<TEnregRubrique>(QStringLiteral("CA")),
        dyna<TEnregDyna>(QStringLiteral("NOM")),
        dyna<TEnregSysteme>(QStringLiteral("DATE")),
        TEnregOle{cadre(), QStringLiteral("/docs/t.xls"), esAucun, false},
        calcDyna,
        calcul(QStringLiteral("TOT"), QStringLiteral("[A]+\r\n[B] €")),
    };
    // The index takes the sheet's name with the extension idx and has one line for each indexed
    // record, in sheet order. The label and the system field give none. The formula loses its line
    // break, so it stays on one line, and the euro sign is stored as the Windows-1252 byte 80.
    EcrireFichierCDE(fichier, enteteComplete(), page, {false, true});
    EXPECT_EQ(lireFichier(index),
              QByteArray("TCRUBRIQUE=CA\r\nTCDYNA=NOM\r\nTCOLE=/docs/t.xls\r\nTCCALCULDYNA=CD\r\n"
                         "TCCALCUL=TOT=[A]+[B] \x80\r\n"));

    // each save deletes the index first and writes it only for an indexed page sheet with lines
    struct Cas {
        const char* nom;
        QList<TEnregComposant> enregs;
        bool indexer;
    };
    const Cas cas[] = {
        {"option off", page, false},
        {"two bands", page + QList<TEnregComposant>{bande()}, true},
        {"break band and band", page + QList<TEnregComposant>{TEnregRupture{}}, true},
        {"nothing indexed", {bande(), label<TEnregLabel>(QStringLiteral("x"))}, true},
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.nom);
        // An indexed save first puts the index back, so its absence after the second save can only
        // come from that save having deleted it.
        EcrireFichierCDE(fichier, enteteComplete(), page, {false, true});
        ASSERT_TRUE(QFileInfo::exists(index));
        EcrireFichierCDE(fichier, enteteComplete(), c.enregs, {false, c.indexer});
        EXPECT_FALSE(QFileInfo::exists(index));
    }
}

TEST(FichierCDE, FichiersParPage) {
    DossierTemporaire dossier;
    const QString destination = dossier.fichier(QStringLiteral("ETAT"));
    EXPECT_EQ(FichierPageCDE(destination, 2), dossier.fichier(QStringLiteral("ETAT2.cde")));
    // The path has 15 + 80 + 4 = 99 characters, more than the 64 the sheet name can hold. The
    // page's header therefore gets its first 64 characters as name, with the other fields
    // unchanged.
    const QString source = QStringLiteral("/partage/etats/") + QString(80, u's') + QStringLiteral(".cde");
    const QList<TEnregComposant> enregs = {label<TEnregLabel>(QStringLiteral("p1"))};
    EcrirePageCDE(destination, 1, enteteComplete(), source, enregs);
    const TFichierCDE lu = LireFichierCDE(dossier.fichier(QStringLiteral("ETAT1.cde")));
    TEnregHeader attendu = enteteComplete();
    attendu._NomEtat = source.left(64);
    EXPECT_EQ(lu.Entete, attendu);
    EXPECT_TRUE(lu.Enregs == enregs);
    // a destination given with Windows separators
    EcrirePageCDE(dossier.chemin() + QStringLiteral("\\ETAT"), 5, enteteComplete(), source, enregs);
    EXPECT_EQ(LireFichierCDE(dossier.chemin() + QStringLiteral("\\ETAT5.cde")).Enregs.size(), 1);

    // a too long formula passes on as the record raised it; a long caption cannot be written
    try {
        // Unlike EcrireFichierCDE, which turns such a failure into a write error, the page writer
        // lets the formula's own error through. Its message names the calculation by its code, F9.
        EcrirePageCDE(destination, 2, enteteComplete(), source,
                      {calcul(QStringLiteral("F9"), QString(600, u'1'))});
        ADD_FAILURE() << "written";
    } catch (const EMoteurImpression& e) {
        EXPECT_EQ(e.CodeErreur(), ceAutreErreur);
        EXPECT_TRUE(e.Message().contains(QStringLiteral("Formule mathématique trop longue [F9]")));
    }
    EXPECT_EQ(codeDe([&] {
                  EcrirePageCDE(destination, 3, enteteComplete(), source,
                                {label<TEnregLabel>(QString(300, u'x'))});
              }),
              ceEcritureImpossible);
    EXPECT_EQ(codeDe([&] {
                  EcrirePageCDE(dossier.chemin() + QStringLiteral("/absent/ETAT"), 1, enteteComplete(),
                                source, enregs);
              }),
              ceEcritureImpossible);
}

// Creating a comment file writes an empty RTF document in code page 1252. A file already there is
// kept untouched, so the call can be repeated without losing a comment. A missing folder raises
// the comment error and not the general write error.
TEST(FichierCDE, FichierDeCommentaire) {
    DossierTemporaire dossier;
    const QString fichier = dossier.fichier(QStringLiteral("note.cmt"));
    CreerFichierCommentaire(fichier);
    EXPECT_EQ(lireFichier(fichier),
              QByteArray("{\\rtf1\\ansi\\ansicpg1252\\deff0\\deflang1033\\deflangfe1036{\\fonttbl{"
                         "\\f0\\froman\\fprq2\\fcharset0 "
                         "Times New Roman;}}\\viewkind4\\uc1\\pard\\lang1036\\f0\\fs20\\par}"));
    dossier.ecrire(QStringLiteral("note.cmt"), "{\\rtf1 existant}");
    CreerFichierCommentaire(fichier);
    EXPECT_EQ(lireFichier(fichier), QByteArray("{\\rtf1 existant}"));
    EXPECT_EQ(codeDe([&] { CreerFichierCommentaire(dossier.chemin() + QStringLiteral("/absent/n.cmt")); }),
              ceErreurCommentaires);
}

} // namespace
