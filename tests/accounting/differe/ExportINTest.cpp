// The export mode's file: blocks of fixed-width records appended for each entry, their fields by
// position, directions and amounts, account forms, due dates, payment methods and quantities.
#include "tests/accounting/support/FixtureCompta.h"

#include "accounting/entries/U_GenEcr.h"
#include "foundation/fichiers/U_UtilsDiversFichiers.h"
#include "foundation/monnaie/U_UtilsDiversFormat.h"
#include "platform/CodePages.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>
#include <gtest/gtest.h>

namespace {

using test::euros;
using test::jourCompta;

// The dossier base's collective accounts, where account labels are also looked for.
class ExportIN : public FixtureDossierCompta {
protected:
    // The parent's step runs first and this row is added after it, so the standard content of the
    // dossier stays and the collective account comes on top.
    void completerDossier(TJetStore& base) override {
        FixtureDossierCompta::completerDossier(base);
        base.executer(
            QStringLiteral("INSERT INTO COLLECTIF (CPT_CODE, CPT_LIB) VALUES (\"411\", \"Clients\")"));
    }
    void SetUp() override {
        FixtureDossierCompta::SetUp();
        // A failed ASSERT in the parent's SetUp returns from that function alone. Without this
        // test the setup would carry on with a dossier that is not ready.
        if (HasFatalFailure())
            return;
        // Creating a temporary directory can fail, and a path built from it would then lead
        // nowhere. The file itself is not created here: it first appears when a test exports.
        ASSERT_TRUE(dossier_.isValid());
        fichier = dossier_.filePath(QStringLiteral("export.in"));
    }
    // Builds an engine that writes to the fixture's file. Its error method notes the code and
    // leaves it unchanged, so a refusal still comes back to the caller. The lambda holds the
    // fixture's this, so the engine must not outlive the test. Analytic mode is off, yet lines
    // added through AjouterAnalytique are still exported, as the first test shows.
    std::unique_ptr<TGenererEcriture> moteur(bool controles = true) {
        auto m = std::make_unique<TGenererEcriture>();
        m->FichierIN = fichier;
        m->SetAnalytique(false);
        m->SetControles(controles);
        m->SetMethodeErreurEcriture([this](TErreurEcriture& e) { erreurs << int(e); });
        return m;
    }
    // Defaults let a test name just the fields that matter to it. Designated initializers must
    // follow the declaration order, so moving a field here breaks the calls that use it. Amounts
    // and quantity are text, converted in ajouter.
    struct TLigne {
        int jour = 12;
        const char* piece = "";
        const char* libelle = "Libellé";
        const char* compte = "60700000";
        const char* debit = "0";
        const char* credit = "0";
        // A null character means no payment method. A space is a different value but is exported
        // the same way, as "00".
        QChar regl = QChar();
        const char* tva = "";
        const char* qte = "0";
        const char* unite = "";
        const char* let = "";
        bool letP1 = false;
        const char* ged = "";
    };
    // Turns the readable TLigne into the long positional call of AjouterLigne and hands back its
    // code, so that the caller can assert on it.
    static TErreurEcriture ajouter(TGenererEcriture& m, const TLigne& l) {
        const auto t = [](const char* c) { return QString::fromUtf8(c); };
        return m.AjouterLigne(
            quint8(l.jour), t(l.piece), QString(), t(l.libelle), t(l.let), l.letP1, 0, 0, euros(l.debit),
            euros(l.credit), t(l.compte), 0, 0, 0, 0, l.regl, t(l.tva),
            Monnaie::depuisDouble(QString::fromLatin1(l.qte).toDouble(), Arrondi::AuPlusProcheLoinDeZero),
            t(l.unite), QString(), t(l.ged), 1.0, 0, QString(), false, QString(), QString(), Monnaie(),
            QString(), 0, QString());
    }
    // The records of the file, decoded from CP850, each checked to end with CR LF.
    QStringList enregistrements() const {
        // EXPECT is used because ASSERT needs a function returning void. If the file does not
        // open, readAll gives nothing, the split yields one empty piece that is removed, and the
        // caller receives an empty list whose size check fails.
        QFile f(fichier);
        EXPECT_TRUE(f.open(QIODevice::ReadOnly));
        const QByteArray tout = f.readAll();
        EXPECT_TRUE(tout.endsWith("\r\n"));
        // Splitting on the line feed leaves the carriage return at the end of each piece, to be
        // checked and cut below: "1\r\n" gives "1\r" and an empty piece.
        QList<QByteArray> lignes = tout.split('\n');
        lignes.removeLast(); // after the last line break
        QStringList r;
        for (const QByteArray& l : lignes) {
            EXPECT_TRUE(l.endsWith('\r'));
            // CP850 uses one byte per character, so after decoding a character's position in the
            // string is still its byte position in the record. The field checks rely on this.
            r << OemVersUnicode(l.chopped(1));
        }
        return r;
    }
    // The field at a position (from 1) of a record, as UTF-8 for readable failures.
    static std::string champ(const QString& enreg, int position, int largeur) {
        // Positions count from 1 as in the record layout, while mid counts from 0. On a record
        // that is too short, mid gives a shorter or empty string, so the comparison fails without
        // reading out of bounds.
        return enreg.mid(position - 1, largeur).toStdString();
    }
    static std::string blancs(int n) { return std::string(size_t(n), ' '); }

    // Removes the directory and the exported file when the fixture is destroyed. Each test has its
    // own fixture, so it starts with no file.
    QTemporaryDir dossier_;
    QString fichier;
    QList<int> erreurs;
};

// Two validated entries, one with analytic lines, one with a due date: byte for byte the expected
// file, and the fields that matter by position.
TEST_F(ExportIN, DeuxEcrituresFichierDeReference) {
    auto m = moteur();
    // The header's values come back on the line records: the journal at 125, 'E' at 155 and the
    // reference at 260.
    ASSERT_EQ(m->InitEcriture(2025, 5, u'E', QStringLiteral("AC"), false, QStringLiteral("REF-001"),
                              QStringLiteral("GED;42"), tesDefaut),
              eeOk);
    ASSERT_EQ(ajouter(*m, {.piece = "FA250012",
                           .libelle = "Achat matériel é",
                           .compte = "60700000",
                           .debit = "100",
                           .tva = "1",
                           .ged = "GED;43"}),
              eeOk);
    // Index 0 is the purchase line just added. The two shares, 60 and 40, add up to its debit of
    // 100, and each becomes a record of its own right after that line.
    m->AjouterAnalytique(0, QStringLiteral("ATELIER"), QStringLiteral("PROD"), QString(), QString(),
                         euros("60"), Monnaie(), false);
    m->AjouterAnalytique(0, QStringLiteral("BUREAU"), QString(), QString(), QString(), euros("40"), Monnaie(),
                         false);
    ASSERT_EQ(ajouter(*m, {.piece = "FA250012",
                           .libelle = "TVA déductible",
                           .compte = "44566000",
                           .debit = "20",
                           .tva = "1"}),
              eeOk);
    // The credit of 120 balances the debits of 100 and 20. As the third line added, this one has
    // index 2, which the due date below refers to.
    ASSERT_EQ(ajouter(*m, {.piece = "FA250012",
                           .libelle = "Fournisseur Martin",
                           .compte = "F000123",
                           .credit = "120",
                           .regl = u'C'}),
              eeOk);
    m->AjouterEcheance(2, jourCompta(2025, 6, 30), euros("120"), 0, 0, 0, u'C', false);
    // Writes the whole entry as one block: an opening "1", the line records with their analytic
    // records, and a closing "3".
    m->ExporterIN();

    // The same engine starts a second entry. The first one's lines must be gone by then: the
    // second block holds just its own two line records.
    ASSERT_EQ(m->InitEcriture(2025, 6, u'E', QStringLiteral("VT"), true, QStringLiteral("REF-002"), QString(),
                              tesDefaut),
              eeOk);
    ASSERT_EQ(ajouter(*m, {.jour = 3,
                           .piece = "VT-0007",
                           .libelle = "Vente",
                           .compte = "C000001",
                           .debit = "60",
                           .regl = u'V',
                           .let = "AB",
                           .letP1 = true}),
              eeOk);
    ASSERT_EQ(ajouter(*m, {.jour = 3,
                           .piece = "VT-0007",
                           .libelle = "Vente",
                           .compte = "70700000",
                           .credit = "60",
                           .qte = "1.2345",
                           .unite = "KG"}),
              eeOk);
    m->ExporterIN();
    EXPECT_TRUE(erreurs.isEmpty());

    // The expected file is found through an environment variable. When it is not set, the path
    // starts at "/accounting" and the ASSERT on opening stops the test.
    QFile attendu(QString::fromLocal8Bit(qgetenv("OMBRISEL_TEST_DATA")) +
                  QStringLiteral("/accounting/differe/deux_ecritures.in"));
    ASSERT_TRUE(attendu.open(QIODevice::ReadOnly));
    QFile obtenu(fichier);
    ASSERT_TRUE(obtenu.open(QIODevice::ReadOnly));
    const QByteArray octets = obtenu.readAll();
    EXPECT_EQ(octets, attendu.readAll());
    // "é" in CP850: twice the label of each of the first two lines, once the label of 44566000.
    EXPECT_EQ(octets.count('\x82'), 7);
    // The opening record takes 3 bytes, the fields before the label 14 and "Achat mat" 9, so the
    // zero-based offset is 26. The count above adds up as 2 x 2 for the purchase label, 2 x 1 for
    // the VAT label and 1 for the account label.
    EXPECT_EQ(octets.mid(3 + 14 + 9, 1), QByteArray("\x82")); // "mat|é|riel", after "1" CR LF

    const QStringList e = enregistrements();
    // The first block has 7 records (opening, three lines, two analytic, closing) and the second
    // has 4 (opening, two lines, closing). The indexes used below depend on this layout.
    ASSERT_EQ(e.size(), 11);
    EXPECT_EQ(e[0], QStringLiteral("1"));
    EXPECT_EQ(e[6], QStringLiteral("3"));
    EXPECT_EQ(e[7], QStringLiteral("1"));
    EXPECT_EQ(e[10], QStringLiteral("3"));
    // The last field of a line record starts at 688 and is 5 wide, hence 692 characters.
    for (int i : {1, 4, 5, 8, 9}) {
        EXPECT_EQ(e[i].size(), 692) << i;
    }
    // An analytic record stops after its section codes: they start at 457 and are 60 wide, hence
    // 516.
    for (int i : {2, 3}) {
        EXPECT_EQ(e[i].size(), 516) << i;
    }

    const QString& achat = e[1];
    // The digits end with the date as year, month and day: 250512 is 12 May 2025, the 12 being the
    // default day of TLigne. The client line further down ends with 250603.
    EXPECT_EQ(champ(achat, 1, 14), "200250512     ");
    EXPECT_EQ(champ(achat, 15, 32), "Achat matériel é" + blancs(16));
    // An account made of digits gets a "G" in front, while F000123 and C000001 below are written
    // as they stand. The field is padded to 13 in either case.
    EXPECT_EQ(champ(achat, 47, 13), "G60700000    ");
    // The first digit is the direction, 0 for a debit, and the other twelve are the amount in
    // hundredths: 100.00 becomes 10000.
    EXPECT_EQ(champ(achat, 60, 13), "0000000010000");
    EXPECT_EQ(champ(achat, 73, 8), "00000000");
    EXPECT_EQ(champ(achat, 95, 30), "Achats de marchandises" + blancs(8));
    // The journal code is padded to four characters and followed by its nature: 1 for AC here, 2
    // for VT and 4 for OD in the other checks.
    EXPECT_EQ(champ(achat, 125, 5), "AC  1");
    EXPECT_EQ(champ(achat, 155, 1), "E");
    EXPECT_EQ(champ(achat, 166, 1), " ");
    EXPECT_EQ(champ(achat, 173, 8), "FA250012");
    EXPECT_EQ(champ(achat, 260, 16), "REF-001" + blancs(9));
    EXPECT_EQ(champ(achat, 276, 16), "1" + blancs(15));
    EXPECT_EQ(champ(achat, 379, 1), "N");
    EXPECT_EQ(champ(achat, 380, 12), "000000000000");
    EXPECT_EQ(champ(achat, 457, 60), blancs(60));
    EXPECT_EQ(champ(achat, 688, 5), blancs(5));

    const QString& section = e[2];
    EXPECT_EQ(champ(section, 1, 14), "200250512     ");
    EXPECT_EQ(champ(section, 15, 32), blancs(32));
    // An analytic record carries "X" in place of the account and leaves the label, account label
    // and journal blank. Its amount is the share, 60.00, not the 100.00 of its line.
    EXPECT_EQ(champ(section, 47, 13), "X" + blancs(12));
    EXPECT_EQ(champ(section, 60, 13), "0000000006000");
    EXPECT_EQ(champ(section, 73, 8), "00000000");
    EXPECT_EQ(champ(section, 95, 35), blancs(35));
    EXPECT_EQ(champ(section, 155, 1), "E");
    // The codes sit in slots of 20 characters: ATELIER fills the first and PROD starts the second.
    EXPECT_EQ(champ(section, 457, 60), "ATELIER" + blancs(13) + "PROD" + blancs(36));
    EXPECT_EQ(champ(e[3], 457, 20), "BUREAU" + blancs(14));

    const QString& fournisseur = e[5];
    EXPECT_EQ(champ(fournisseur, 47, 13), "F000123" + blancs(6));
    EXPECT_EQ(champ(fournisseur, 60, 13), "1000000012000");
    // The due date given to AjouterEcheance comes first, as 250630, then the payment method on two
    // characters. Without either, the eight positions hold zeros.
    EXPECT_EQ(champ(fournisseur, 73, 8), "250630C ");

    const QString& client = e[8];
    EXPECT_EQ(champ(client, 1, 14), "200250603     ");
    EXPECT_EQ(champ(client, 125, 5), "VT  2");
    EXPECT_EQ(champ(client, 166, 1), "*");
    EXPECT_EQ(champ(client, 173, 8), "VT-0007 ");
    EXPECT_EQ(champ(client, 260, 16), "REF-002" + blancs(9));
    EXPECT_EQ(champ(client, 379, 1), "O");
    EXPECT_EQ(champ(client, 688, 5), "AB   ");
    // The quantity in hundredths, without decimal separator.
    const QString& vente = e[9];
    // Reads two neighbouring fields at once, 13 characters of account and 13 of amount. The
    // leading 1 of the amount marks a credit.
    EXPECT_EQ(champ(vente, 47, 26), "G70700000    1000000006000");
    EXPECT_EQ(champ(vente, 380, 12), "000000000123");
    EXPECT_EQ(champ(vente, 651, 5), "KG   ");
}

// Directions and amounts, account forms, payment methods and quantities, one line each in one
// block (checks off, so that any amount goes).
TEST_F(ExportIN, ChampsParLigne) {
    // The direction digit is 0 for a debit and 1 for a credit, plus 2 when the amount is negative,
    // which is then written without its sign: a credit of -12.50 gives 3 and 1250. A line without
    // amount takes 1. A negative quantity is marked in its last character: -2 is 200 hundredths,
    // and the final 0 becomes "p".
    const struct Cas {
        const char* nom;
        TLigne ligne;
        std::string compte;    // 47-59
        std::string montant;   // 60-72
        std::string reglement; // 79-80
        std::string quantite;  // 380-391
    } cas[] = {
        {"débit",
         {.compte = "606100", .debit = "100"},
         "G606100      ",
         "0000000010000",
         "00",
         "000000000000"},
        {"crédit",
         {.compte = "C0001", .credit = "12.5", .regl = u'C'},
         "C0001        ",
         "1000000001250",
         "C ",
         "000000000000"},
        {"crédit négatif",
         {.credit = "-12.50", .regl = u' '},
         "G60700000    ",
         "3000000001250",
         "00",
         "000000000000"},
        {"débit négatif",
         {.compte = "F0042", .debit = "-0.05"},
         "F0042        ",
         "2000000000005",
         "00",
         "000000000000"},
        {"sans montant", {}, "G60700000    ", "1000000000000", "00", "000000000000"},
        {"quantité au centième",
         {.debit = "1", .qte = "1.2345"},
         "G60700000    ",
         "0000000000100",
         "00",
         "000000000123"},
        {"quantité négative",
         {.debit = "1", .qte = "-2"},
         "G60700000    ",
         "0000000000100",
         "00",
         "00000000020p"},
    };
    auto m = moteur(false);
    ASSERT_EQ(m->InitEcriture(2025, 5, u'E', QStringLiteral("OD"), false, QString(), QString(), tesDefaut),
              eeOk);
    // ASSERT stops at the first refused line, because one line missing would shift the records
    // after it and blur the later failures.
    for (const Cas& c : cas)
        ASSERT_EQ(ajouter(*m, c.ligne), eeOk) << c.nom;
    m->ExporterIN();
    const QStringList e = enregistrements();
    // Seven cases give nine records, counting the opening and closing ones. The same opening
    // record explains the offset of 1 in the loop.
    ASSERT_EQ(e.size(), int(std::size(cas)) + 2);
    for (size_t i = 0; i < std::size(cas); ++i) {
        const Cas& c = cas[i];
        SCOPED_TRACE(c.nom);
        const QString& r = e[int(i) + 1];
        EXPECT_EQ(champ(r, 47, 13), c.compte);
        EXPECT_EQ(champ(r, 60, 13), c.montant);
        EXPECT_EQ(champ(r, 73, 6), "000000");
        EXPECT_EQ(champ(r, 79, 2), c.reglement);
        EXPECT_EQ(champ(r, 380, 12), c.quantite);
    }
}

// An account "root;label" without label in the base: the root in export form, the text after
// ";" as the label, and the cached line split too. A journal the base does not hold gives the
// nature "O" and no account label.
TEST_F(ExportIN, CompteAvecLibelleEtJournalInconnu) {
    auto m = moteur(false);
    ASSERT_EQ(m->InitEcriture(2025, 5, u'E', QStringLiteral("OD"), false, QString(), QString(), tesDefaut),
              eeOk);
    TLigneEcriture l;
    l.LE_JOUR = 10;
    l.CPT_CODE = QStringLiteral("471;Attente");
    l.LE_DEB_ORG = euros("5");
    ASSERT_EQ(m->AjouterEnregLigne(l), eeOk);
    ASSERT_EQ(ajouter(*m, {.compte = "60700000", .credit = "5"}), eeOk);
    m->ExporterIN();
    // Read after the export: the line kept by the engine no longer holds the text after the
    // semicolon.
    EXPECT_EQ(m->LLignes(0).CPT_CODE, QStringLiteral("471"));
    QStringList e = enregistrements();
    ASSERT_EQ(e.size(), 4);
    EXPECT_EQ(champ(e[1], 47, 13), "G471" + blancs(9));
    EXPECT_EQ(champ(e[1], 95, 30), "Attente" + blancs(23));
    EXPECT_EQ(champ(e[1], 125, 5), "OD  4");
    EXPECT_EQ(champ(e[2], 95, 30), "Achats de marchandises" + blancs(8));

    // Exports append, so without this removal the new block of 3 records would follow the earlier
    // 4 and the size check would fail.
    QFile::remove(fichier);
    ASSERT_EQ(m->InitEcriture(2025, 5, u'E', QStringLiteral("ZZ"), false, QString(), QString(), tesDefaut),
              eeOk);
    ASSERT_EQ(ajouter(*m, {.compte = "60700000", .debit = "5"}), eeOk);
    m->ExporterIN();
    e = enregistrements();
    ASSERT_EQ(e.size(), 3);
    // Account 60700000 had its label in the first block, so the blanks here come from the unknown
    // journal and not from the account.
    EXPECT_EQ(champ(e[1], 95, 35), blancs(30) + "ZZ  O");
}

// A file that cannot be opened raises and the blocks already in a file stay.
TEST_F(ExportIN, ErreurDeFichier) {
    auto m = moteur(false);
    ASSERT_EQ(m->InitEcriture(2025, 5, u'E', QStringLiteral("OD"), false, QString(), QString(), tesDefaut),
              eeOk);
    ASSERT_EQ(ajouter(*m, {.debit = "5"}), eeOk);
    m->ExporterIN();
    // The subdirectory does not exist and opening a file does not create it, so the next export
    // fails at that step.
    m->FichierIN = dossier_.filePath(QStringLiteral("absent/export.in"));
    try {
        m->ExporterIN();
        // Reached only when nothing is raised. An exception of another type is not caught here and
        // fails the test through the framework.
        ADD_FAILURE() << "no exception";
    } catch (const EInOutError& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Impossible d'ouvrir le fichier \"%1\" !").arg(m->FichierIN));
    }
    // Reads the first path, not the one now set in the engine: the opening record, the line and
    // the closing record are still there.
    EXPECT_EQ(enregistrements().size(), 3);
}

} // namespace
