// The sheet print engine on sheets written with the codec: loading (break pairs, filler band,
// comment page), the list query, list sheets (page overflow, coloured bands, break groups with
// their totals and page breaks), page sheets by access type, per-page files, the print lock,
// failures and the thumbnail. Positions are read from the markers each band carries: a dynamic
// field at the band's top edge whose printed Top is the band's position on the page.
#include "ErreurMoteur.h"
#include "data/U_ZuvDataBase.h"
#include "editions/U_EnregistrementEditions.h"
#include "editions/cde/U_FichierCDE.h"
#include "editions/cde/U_ImpressionCDE.h"
#include "editions/cde/U_ObjetsCDE.h"
#include "foundation/noyau/U_JournalErreurs.h"
#include "foundation/noyau/U_UtilsDivers.h"
#include "platform/CodePages.h"
#include "platform/dataset/TMemDataSet.h"
#include "tests/support/Dossiers.h"

#include <QtCore/QDir>
#include <QtCore/QElapsedTimer>
#include <QtCore/QFile>
#include <QtCore/QScopeGuard>
#include <QtCore/QThread>
#include <future>
#include <gtest/gtest.h>
#include <optional>
#include <thread>

namespace {

using test::DossierTemporaire;

// A sheet in stored coordinates: bands stacked from the top, each with a marker field.
TPoliceCDE policeCDE() {
    return {0, QStringLiteral("Arial"), 8, 0};
}

// Collects a sheet's records in file order. y is the bottom of the last stacked band and the top
// of the next one, so bands must be added from top to bottom, and a field must be added right
// after its own band and before the next band moves y.
struct Modele {
    QList<TEnregComposant> enregs;
    TEnregHeader entete;
    int y = 0;

    // Sheets are taNormal unless a test changes the header before writing the file.
    Modele() { entete._TypeAcces = taNormal; }
    // Code and caption both carry the marker text. Printed events are recognised by the code, so
    // each marker must be unique within its sheet.
    static TEnregDyna marqueur(const QString& code, int top) {
        TEnregDyna d;
        d.Cadre = {10, top, 200, top + 12};
        d.Code = code;
        d.Libelle = code;
        d.Police = policeCDE();
        return d;
    }
    // Appends the band, then its marker, then moves y down by the height. With y at 100 and a
    // height of 64, the band spans 100 to 164 and its marker 100 to 112. The returned reference
    // points into enregs, so it is valid only until the next append.
    template <typename E = TEnregBande>
    E& bande(quint8 type, int hauteur, const QString& marque, quint32 couleur = 0xFFFFFF) {
        E b;
        b.Cadre = {0, y, 748, y + hauteur};
        b.TypeBande = type;
        b.Couleur = couleur;
        b.Nom = marque;
        enregs.append(b);
        // The index is kept instead of a reference because appending the marker may reallocate the
        // list.
        const int indice = int(enregs.size()) - 1;
        enregs.append(marqueur(marque, y));
        y += hauteur;
        return std::get<E>(enregs[indice]);
    }
    // Sets the break properties through the reference from bande, before anything else is
    // appended. End bands are given an empty champ: only start bands name the field they break on.
    void rupture(quint8 type, int hauteur, const QString& marque, const QString& champ,
                 bool sautPage = false) {
        TEnregRupture& r = bande<TEnregRupture>(type, hauteur, marque);
        r.ChampRupture = champ;
        r.SautPage = sautPage;
    }
    // A field inside the last band, below its marker.
    template <typename E> void champ(E e) {
        // The frame is 12 high and ends 8 above the band's bottom. In a band from 164 to 204 it
        // spans 184 to 196, clear of the marker at 164 to 176. A band less than 32 high would make
        // the two overlap.
        e.Cadre = {250, y - 20, 400, y - 8};
        e.Police = policeCDE();
        enregs.append(e);
    }
};

// One thing seen during printing. valeur is filled for the TOTAL field and stays empty otherwise.
// Equality compares all four members, so comparing whole lists checks positions, pages and order
// together.
struct Evenement {
    QString marque;
    int top = 0;
    int page = 0;
    QString valeur;
    bool operator==(const Evenement&) const = default;
};

using test::erreur;

// Expected event with an empty value, as preparer records it for every field but TOTAL.
Evenement ev(const char* marque, int top, int page) {
    return {QString::fromUtf8(marque), top, page, {}};
}

QStringList L(std::initializer_list<const char*> textes) {
    QStringList r;
    for (const char* t : textes)
        r << QString::fromUtf8(t);
    return r;
}

// Lets GoogleTest print a mismatch in readable form, for example "HDP@0 p1".
std::ostream& operator<<(std::ostream& o, const Evenement& e) {
    return o << e.marque.toStdString() << "@" << e.top << " p" << e.page << " " << e.valeur.toStdString();
}

// Each test gets its own fixture, with a folder for sheets, outputs and the error log. The usual
// path is: build a Modele, write it with ecrire, load it, print it, then compare the recorded
// events, the files or the log.
class ImpressionCDE : public ::testing::Test {
protected:
    void SetUp() override {
        // The log is opened before the engine starts and lies in the fixture's folder. Tests
        // search it and even count its lines, so lines from another test would upset them. If
        // opening fails, GoogleTest skips the test body.
        ASSERT_TRUE(InitialiserFichierErreurs(dossier.chemin(), QStringLiteral("impression.rpt"), true));
        DemarrerImpression();
    }
    void TearDown() override {
        // Reverse order of SetUp: the engine stops while the log is still open.
        ArreterImpression();
        FermerFichierErreurs();
    }
    // Reads the whole log again at each call, so a test can poll it while an engine is printing.
    // The bytes are converted to Unicode because the expected messages contain accents.
    QString journal() const { return AnsiVersUnicode(test::lireFichier(NomFichierErreurs())); }

    // Writes the sheet and gives its full path, ready for SetFichierSource. The default name is
    // shared by all calls, so a test that needs two different sheets side by side must name one of
    // them.
    QString ecrire(const Modele& m, const QString& nom = QStringLiteral("etat.cde")) {
        const QString f = dossier.fichier(nom);
        EcrireFichierCDE(f, m.entete, m.enregs);
        return f;
    }
    // Records: GROUPE, MONTANT.
    static void remplir(TMemDataSet& d, const QList<std::pair<const char*, double>>& lignes) {
        // The columns must exist before Open, and each appended row gives its values in this same
        // order.
        d.CreerChamp(QStringLiteral("GROUPE"), ftString, 10);
        d.CreerChamp(QStringLiteral("MONTANT"), ftFloat);
        d.Open();
        for (const auto& [g, m] : lignes)
            d.AppendRecord({QString::fromUtf8(g), m});
        // Goes back to the first record after the appends. A sheet that prints only the current
        // record depends on it: with A, B, C it must print A.
        d.First();
    }
    // Loads the sheet into the engine and records every printed field.
    void preparer(TImpressionCDE& e, const QString& source, QList<Evenement>& evts) {
        // The sheet must be loaded before the handlers are set, since they are attached to the
        // components that loading creates.
        e.SetFichierSource(source);
        e.Charger();
        for (TCComposant* c : e.ComposantsVivants().Items()) {
            // The cast is unchecked, so a sheet given to this helper may hold only dynamic fields
            // among its live components, as markers, data fields and calculations are.
            auto* champ = static_cast<TCChampDynamique*>(c);
            // Top and page are read at the moment the field is about to print, since both change
            // as the engine moves through the records. The handler keeps references to evts and e,
            // so both must outlive any print that can call it.
            champ->SurAvantImpression = [&evts, &e](TCChampDynamique* f) {
                evts.append({f->Code, f->Top(), e.NumPageEnCoursImpression,
                             f->Code == QStringLiteral("TOTAL") ? f->EnChaine() : QString()});
            };
        }
        // The filler band is created by the engine and has no marker, so it is caught by the band
        // event instead. Its top is recorded as 0 and says nothing about its place on the page.
        e.SurImprimerBande = [&evts, &e](TCBande* b) {
            if (b == e.BandeRemplissage())
                evts.append({QStringLiteral("REMPLISSAGE"), 0, e.NumPageEnCoursImpression, {}});
        };
    }
    // Prints the sheet on the records into the engine's PDF file (or its destination) and gives
    // what printed.
    QList<Evenement> imprimer(TImpressionCDE& e, const Modele& m, TMemDataSet& d) {
        // The handlers refer to this local list, so after imprimer returns the same engine must
        // not print again without loading a sheet anew.
        QList<Evenement> evts;
        e.FichierDestination = dossier.fichier(QStringLiteral("sortie.pdf"));
        // The records are set before the data source is initialised, so the engine works on them
        // and not on a query of its own.
        e.SetDonnees(&d);
        preparer(e, ecrire(m), evts);
        e.InitialiserSourceDeDonnees();
        e.Imprimer();
        return evts;
    }

    DossierTemporaire dossier;
    // Owner given to an engine's constructor: MultiThread is then on from the start, and off
    // without it, as ProprietesALaCreation checks. As a fixture member it outlives the engines
    // that tests create on the stack.
    QObject proprietaire;
};

// A comment of 150 lines: about three pages.
QByteArray CommentaireLong() {
    // \fs24 is a size in half points, so the text is 12 points high; each \par ends one line.
    QByteArray rtf = "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 Arial;}}\\f0\\fs24 ";
    for (int i = 0; i < 150; ++i)
        rtf += "Ligne " + QByteArray::number(i) + "\\par ";
    rtf += "}";
    return rtf;
}

// Page header 100, detail 64, footer 100.
Modele ModeleListe(quint32 couleurDetail = 0xFFFFFF) {
    // The stored tops are 0, 100 and 164. The footer is stored right under the detail band but
    // prints at the bottom of the page, at 978.
    Modele m;
    m.bande(tbHautDePage, 100, QStringLiteral("HDP"));
    m.bande(tbDetail, 64, QStringLiteral("DET"), couleurDetail);
    m.bande(tbBasDePage, 100, QStringLiteral("BDP"));
    return m;
}

// Page header, one start band per field (D1, D2...), the detail band (coloured), the end bands of
// the Fins innermost levels (F2, F1...), the page footer.
Modele Ruptures(const QStringList& champs, int fins = -1, quint32 couleurDetail = 0xFFFFFF) {
    // Bands are nested: two fields give HDP, D1, D2, DET, F2, F1, BDP.
    Modele m;
    m.bande(tbHautDePage, 100, QStringLiteral("HDP"));
    for (int i = 0; i < champs.size(); ++i)
        m.rupture(tbDebutRupture, 40, u'D' + QString::number(i + 1), champs.at(i));
    m.bande(tbDetail, 64, QStringLiteral("DET"), couleurDetail);
    // A negative fins means one end band per field. With two fields and fins at 1 the loop below
    // writes F1 alone, so D2 has no end band.
    const int n = fins < 0 ? int(champs.size()) : fins;
    for (int i = n; i >= 1; --i)
        m.rupture(tbFinRupture, 40, u'F' + QString::number(i), QString());
    m.bande(tbBasDePage, 100, QStringLiteral("BDP"));
    return m;
}

TEST_F(ImpressionCDE, ProprietesALaCreation) {
    TImpressionCDE seul;
    TImpressionCDE possede(&proprietaire);
    EXPECT_FALSE(seul.MultiThread);
    EXPECT_TRUE(possede.MultiThread);
    EXPECT_EQ(seul.DestImp, diPDF);
    EXPECT_EQ(seul.TailleEtiq, 1);
    EXPECT_EQ(seul.ExecutionMacro, emToujours);
    EXPECT_TRUE(seul.GestionSpool);
    EXPECT_TRUE(seul.Termine());
    seul.SetFichierSource(QStringLiteral("a.cde"));
    seul.SetFichierSource(QStringLiteral("b.cde"));
    // The origin keeps the first source set; a later SetFichierSource does not replace it.
    EXPECT_EQ(seul.FichierSourceOrigine(), QStringLiteral("a.cde"));
    // The same height is given to the single band of the page sheets in these tests. It also
    // places a footer of 100 at 1078 - 100 = 978.
    EXPECT_EQ(seul.HauteurPageOrg(), 1078);
}

TEST_F(ImpressionCDE, ChargementDesRupturesEtDuRemplissage) {
    // A coloured detail band, so that the filler band can be seen to take over its colour as well
    // as its left edge and width.
    const Modele m = Ruptures(L({"A", "B"}), -1, 0x00C0C0C0);
    TImpressionCDE e;
    e.SetFichierSource(ecrire(m));
    e.Charger();
    QStringList paires;
    for (const TCBande* b : e.ListeRuptures())
        paires << b->Nom;
    // The file order is D1, D2, F2, F1; the engine's list puts each start band next to its end
    // band, outer level first.
    EXPECT_EQ(paires, L({"D1", "F1", "D2", "F2"}));
    ASSERT_NE(e.BandeRemplissage(), nullptr);
    // LComposant counts from 1: HDP, D1 and D2 come first, so the detail band is number 4.
    const TCBande* detail = e.Bandes().LComposant(4);
    EXPECT_EQ(e.BandeRemplissage()->TypeBande(), tbComplementaire);
    EXPECT_EQ(e.BandeRemplissage()->Left(), detail->Left());
    EXPECT_EQ(e.BandeRemplissage()->Width(), detail->Width());
    EXPECT_EQ(e.BandeRemplissage()->Color, 0x00C0C0C0u);
    // One marker for each of the seven bands written; the filler band adds none.
    EXPECT_EQ(e.ComposantsVivants().NbComposants(), 7);

    // A start band whose end band is missing (the only end band belongs to the outer level).
    e.SetFichierSource(ecrire(Ruptures(L({"A", "B"}), 1), QStringLiteral("sansfin.cde")));
    const auto x = erreur([&] { e.Charger(); });
    ASSERT_TRUE(x);
    EXPECT_EQ(x->CodeErreur(), ceMauvaisFormat);
}

TEST_F(ImpressionCDE, PageCommenteeRecoitUnCommentairePleinePage) {
    Modele m;
    m.entete._TypeAcces = taCommentaire;
    m.entete._FichierCom = QStringLiteral("note.cmt");
    m.entete._CheminCom = dossier.chemin();
    m.bande(tbFDP, 1078, QStringLiteral("PAGE"));
    TImpressionCDE e;
    e.SetFichierSource(ecrire(m));
    e.Charger();
    TCBande* page = e.Bandes().LComposant(1);
    TCCommentaire* com = nullptr;
    // The band's children also include its marker, so the comment is found by its type.
    for (TCComposant* c : page->ComposantsEnfants().Items())
        if (auto* x = dynamic_cast<TCCommentaire*>(c))
            com = x;
    ASSERT_NE(com, nullptr);
    EXPECT_TRUE(com->PageComplete());
    EXPECT_EQ(com->BoundsRect(), page->BoundsRect());
    // Positions count from 1, so 1 or more means the comment is also in the engine's general
    // component list, not only among the band's children.
    EXPECT_GE(e.Composants().RechercherComposant(com), 1);
}

TEST_F(ImpressionCDE, RequeteDeListe) {
    // The sheet's alias is looked up by database name, so this object must exist under that name
    // while the queries are prepared.
    TZuvDataBase base;
    base.SetDatabaseName(QStringLiteral("DB_ETATS"));
    Modele m = Ruptures(L({"EXERCICE", "MOIS"}));
    m.entete._Alias = QStringLiteral("DB_ETATS");
    m.entete._Table = QStringLiteral("T");
    TImpressionCDE e;
    e.SetFichierSource(ecrire(m));
    e.Charger();
    e.UtiliseCDEIndex = true;
    // The scope is split at the semicolon and its values go to the break fields from the outermost
    // inwards: 2023 to EXERCICE, 01 to MOIS. With the index in use, a condition on CDE_TYPE is
    // added and the order is CDE_NUM.
    e.SetPortee(QStringLiteral("2023;01"));
    EXPECT_EQ(e.PreparerRequete(), L({"SELECT * FROM T", "WHERE EXERCICE = \"2023\"", "AND MOIS = \"01\"",
                                      "AND CDE_TYPE <> \"S\"", "ORDER BY CDE_NUM"}));
    e.UtiliseCDEIndex = false;
    // One value for two fields restricts only the first, while both still appear in the sort
    // order. The quote inside the value is doubled, so 2"3 is written as "2""3".
    e.SetPortee(QStringLiteral("2\"3"));
    EXPECT_EQ(e.PreparerRequete(),
              L({"SELECT * FROM T", "WHERE EXERCICE = \"2\"\"3\"", "ORDER BY EXERCICE", ", MOIS"}));

    // The engine's own query follows the scope.
    e.InitialiserSourceDeDonnees();
    ASSERT_NE(e.Donnees(), nullptr);
    // The object name tells the query created by the engine from a data set supplied through
    // SetDonnees.
    EXPECT_EQ(e.Donnees()->objectName(), QStringLiteral("TImpressionCDE_Donnees"));

    // Table with more than a plain name, empty table, unknown alias. Each must raise an error
    // whose message quotes the refused text; for the empty table that means two quotes side by
    // side.
    const struct {
        const char* alias;
        const char* table;
        const char* refuse;
    } refus[] = {
        {"DB_ETATS", "T WHERE 1=1", "T WHERE 1=1"},
        {"DB_ETATS", "", ""},
        {"DB_INCONNUE", "T", "DB_INCONNUE"},
    };
    for (const auto& r : refus) {
        // Changes the alias and table of the sheet already loaded; no new Charger is needed before
        // the next query.
        e.ModifierAccesBDD(QString::fromUtf8(r.alias), QString::fromUtf8(r.table));
        const auto x = erreur([&] { e.PreparerRequete(); });
        ASSERT_TRUE(x) << r.table;
        EXPECT_TRUE(x->Message().contains(u'"' + QString::fromUtf8(r.refuse) + u'"'))
            << x->Message().toStdString();
    }
}

TEST_F(ImpressionCDE, ChampDeRuptureRefuseDansLaRequete) {
    TZuvDataBase base;
    base.SetDatabaseName(QStringLiteral("DB_ETATS"));
    // The break field's name is written into the query's text, so one that is not a plain field
    // name must be refused. Loading accepts it; the error comes when the data source is
    // initialised, and no data set is left in the engine.
    Modele m = Ruptures(L({"A) OR (1=1"}));
    m.entete._Alias = QStringLiteral("DB_ETATS");
    m.entete._Table = QStringLiteral("T");
    TImpressionCDE e;
    e.SetFichierSource(ecrire(m));
    e.Charger();
    const auto x = erreur([&] { e.InitialiserSourceDeDonnees(); });
    ASSERT_TRUE(x);
    EXPECT_TRUE(x->Message().contains(QStringLiteral("\"A) OR (1=1\""))) << x->Message().toStdString();
    EXPECT_EQ(e.Donnees(), nullptr);
}

// 14 records: 13 detail lines fit on the first page, the 14th goes to the next one.
TEST_F(ImpressionCDE, ListeQuiDeborde) {
    // Lines start at 100 and the footer at 978, which leaves 878 for lines of 64: 13 fit, the last
    // from 868 to 932. A 14th would end at 996, inside the footer, so it moves to page 2.
    TMemDataSet d;
    QList<std::pair<const char*, double>> lignes;
    for (int i = 0; i < 14; ++i)
        lignes.append({"A", 1});
    remplir(d, lignes);
    TImpressionCDE e(&proprietaire);
    const QList<Evenement> evts = imprimer(e, ModeleListe(), d);

    QList<Evenement> attendus{ev("HDP", 0, 1)};
    for (int i = 0; i < 13; ++i)
        attendus.append({QStringLiteral("DET"), 100 + 64 * i, 1, {}});
    // The order differs between pages: on the full first page the footer comes before the filler,
    // on the last page the filler comes before the footer.
    attendus << ev("BDP", 978, 1) << ev("REMPLISSAGE", 0, 1) << ev("HDP", 0, 2) << ev("DET", 100, 2)
             << ev("REMPLISSAGE", 0, 2) << ev("BDP", 978, 2);
    EXPECT_EQ(evts, attendus);
    EXPECT_EQ(e.NbPagesReel, 2);
    EXPECT_EQ(e.NbPages, 2);
    EXPECT_TRUE(QFile::exists(e.FichierDestination));
    // The start of each print is logged with its mode. UnSeulEtatALaFois waits for this text, so a
    // change of wording affects both tests.
    EXPECT_TRUE(
        journal().contains(QStringLiteral("Génération de l'état \"%1\" (mode : 6)").arg(e.FichierSource())));
}

// The second line shows how far the first one advanced: 100 + 64 = 164, or 165 when a coloured
// band adds its extra unit. White counts as uncoloured, and a PDF keeps 164 whatever the colour.
TEST_F(ImpressionCDE, BandeColoreeAvanceDUneUniteSaufEnPDF) {
    const struct {
        TDestinationImpression destination;
        quint32 couleur;
        int second;
    } cas[] = {
        {diPrevu, 0x00C0C0C0, 165}, {diNeant, 0x00C0C0C0, 165}, {diPDF, 0x00C0C0C0, 164},
        {diPrevu, 0x00FFFFFF, 164}, {diPDF, 0x00FFFFFF, 164},
    };
    for (const auto& c : cas) {
        TMemDataSet d;
        remplir(d, {{"A", 1}, {"A", 2}});
        TImpressionCDE e(&proprietaire);
        e.DestImp = c.destination;
        const QList<Evenement> evts = imprimer(e, ModeleListe(c.couleur), d);
        QList<int> details;
        for (const Evenement& v : evts)
            if (v.marque == QStringLiteral("DET"))
                details << v.top;
        EXPECT_EQ(details, QList<int>({100, c.second})) << c.destination << " " << c.couleur;
    }
}

// Groups A (10 + 5), B (7), C (1): start, details and end band per group, the total in the end
// band starting again at 0, and with a page break each group but the first on a new page.
TEST_F(ImpressionCDE, RupturesEtTotaux) {
    // Both runs print the same records and expect the same bands and totals; only the pages may
    // differ.
    for (const bool saut : {false, true}) {
        Modele m;
        m.bande(tbHautDePage, 100, QStringLiteral("HDP"));
        m.rupture(tbDebutRupture, 40, QStringLiteral("DEBUT"), QStringLiteral("GROUPE"), saut);
        m.bande(tbDetail, 64, QStringLiteral("DET"));
        TEnregRubrique montant;
        montant.Code = QStringLiteral("MONTANT");
        montant.TypeChamp = tcNumerique;
        // Must come before the FIN band is added, since champ places the field in the last band.
        m.champ(montant);
        m.rupture(tbFinRupture, 40, QStringLiteral("FIN"), QString());
        TEnregCalcul total;
        total.Code = QStringLiteral("TOTAL");
        total.TypeCalcul = tcSomme;
        // The brackets name the data field to add up. The total sits in the end band, so it is
        // printed once per group, after the group's detail lines.
        total.Formule = QStringLiteral("[MONTANT]");
        total.TypeChamp = tcNumerique;
        m.champ(total);
        m.bande(tbBasDePage, 100, QStringLiteral("BDP"));

        TMemDataSet d;
        remplir(d, {{"A", 10}, {"A", 5}, {"B", 7}, {"C", 1}});
        TImpressionCDE e(&proprietaire);
        const QList<Evenement> evts = imprimer(e, m, d);

        QStringList groupes;
        QList<double> totaux;
        QList<int> pagesDebut;
        for (const Evenement& v : evts) {
            if (v.marque == QStringLiteral("DEBUT") || v.marque == QStringLiteral("DET") ||
                v.marque == QStringLiteral("FIN"))
                groupes << v.marque;
            if (v.marque == QStringLiteral("TOTAL"))
                totaux << QString(v.valeur).replace(u',', u'.').toDouble();
            if (v.marque == QStringLiteral("DEBUT"))
                pagesDebut << v.page;
        }
        EXPECT_EQ(groupes, L({"DEBUT", "DET", "DET", "FIN", "DEBUT", "DET", "FIN", "DEBUT", "DET", "FIN"}))
            << saut;
        // 10 + 5 = 15 for A, then 7 and 1: a total carried over between groups would give 15, 22,
        // 23.
        EXPECT_EQ(totaux, QList<double>({15, 7, 1})) << saut;
        EXPECT_EQ(pagesDebut, saut ? QList<int>({1, 2, 3}) : QList<int>({1, 1, 1}));
        // Without page breaks everything fits on one page: 100 for the header, 3 x 80 for the
        // start and end bands and 4 x 64 for the details end at 596, above the footer at 978.
        EXPECT_EQ(e.NbPagesReel, saut ? 3 : 1);
    }
}

// What a per-page file holds: "band@Top" for its bands, the captions of its other components.
QStringList LirePage(const QString& Fichier, TEnregHeader& h) {
    // Loads the page file as an ordinary sheet, with its header in h. The result holds only
    // strings, so it stays usable after the bands and components are released below.
    TListeBandes bandes;
    TListeComposants composants;
    ChargerFichierCDE(Fichier, h, bandes, QString(), composants);
    QStringList r;
    for (int i = 1; i <= bandes.NbComposants(); ++i)
        r << bandes.LComposant(i)->Nom + u'@' + QString::number(bandes.LComposant(i)->Top());
    for (TCComposant* c : composants.Items())
        r << c->Caption;
    composants.ToutEffacer();
    bandes.DetruireComposants();
    return r;
}

// One file per page; a stamp on each page once, whatever bands the page holds.
TEST_F(ImpressionCDE, FichiersParPage) {
    TMemDataSet d;
    QList<std::pair<const char*, double>> lignes;
    for (int i = 0; i < 14; ++i)
        lignes.append({"A", 1});
    remplir(d, lignes);
    TImpressionCDE e;
    e.DestImp = diFichiers;
    // With diFichiers the destination is a prefix, to which the page number and .cde are added:
    // out/ETAT1.cde, out/ETAT2.cde. The out folder is created beforehand.
    e.FichierDestination = dossier.fichier(QStringLiteral("out/ETAT"));
    QDir().mkpath(dossier.fichier(QStringLiteral("out")));
    e.SetDonnees(&d);
    const QString source = ecrire(ModeleListe());
    e.SetFichierSource(source);
    e.Charger();
    auto* tampon = new TCTampon();
    tampon->Caption = QStringLiteral("COPIE");
    // Its top of 150 falls between 100 and 164, so the detail band becomes its parent.
    tampon->SetBounds(100, 150, 200, 40); // inside the detail band
    e.AffilierTampon(tampon, true);       // a list ignores the background
    ASSERT_EQ(tampon->BandeMere(), e.Bandes().LComposant(2));
    e.Imprimer();
    EXPECT_EQ(e.NbPagesReel, 2);
    EXPECT_FALSE(QFile::exists(dossier.fichier(QStringLiteral("out/ETAT3.cde"))));
    for (int page = 1; page <= 2; ++page) {
        TEnregHeader h;
        const QStringList contenu = LirePage(dossier.fichier(QStringLiteral("out/ETAT%1.cde").arg(page)), h);
        // The page file's header keeps the path of the source sheet, cut to its first 64
        // characters.
        EXPECT_EQ(h._NomEtat, source.left(64));
        // The stamp belongs to the detail band, which prints 13 times on page 1 and once on page
        // 2, yet each page must hold it exactly once.
        EXPECT_EQ(contenu.count(QStringLiteral("COPIE")), 1) << page;
        // Page 2 holds its header and one detail line at their printed places.
        if (page == 2) {
            EXPECT_TRUE(contenu.contains(QStringLiteral("HDP@0"))) << contenu.join(u' ').toStdString();
            EXPECT_TRUE(contenu.contains(QStringLiteral("DET@100"))) << contenu.join(u' ').toStdString();
        }
    }

    // A list cannot go to an entry window.
    d.First();
    e.DestImp = diFenModif;
    const auto x = erreur([&] { e.Imprimer(); });
    ASSERT_TRUE(x);
    EXPECT_EQ(x->CodeErreur(), ceAutreErreur);
    EXPECT_TRUE(x->Message().contains(
        QStringLiteral("Impossible de transférer un état de détail sur une fenêtre de modification !")));
}

// A dynamic calculation whose answer field is missing: logged, the print goes on.
TEST_F(ImpressionCDE, EcritureDUnCalculDynamiqueEnEchec) {
    Modele m;
    m.entete._TypeAcces = taEnreg;
    m.bande(tbFDP, 1078, QStringLiteral("PAGE"));
    TEnregCalculDyna calcul;
    // Code names the field meant to receive the answer, and the data has no REPONSE column.
    // ChampFormule names the field holding the formula: GROUPE contains 2+3, so the calculation
    // still gives 5.
    calcul.Code = QStringLiteral("REPONSE");
    calcul.ChampFormule = QStringLiteral("GROUPE");
    calcul.TypeChamp = tcNumerique;
    m.champ(calcul);
    TMemDataSet d;
    remplir(d, {{"2+3", 1}});
    TImpressionCDE e(&proprietaire);
    imprimer(e, m, d);
    EXPECT_EQ(e.NbPagesReel, 1);
    // Number 1 is the page band's marker, number 2 the calculation.
    auto* champ = static_cast<TCChampDynamique*>(e.ComposantsVivants().LComposant(2));
    EXPECT_EQ(champ->EnChaine(), QStringLiteral("5"));
    EXPECT_TRUE(journal().contains(QStringLiteral("Mise à jour du calcul \"REPONSE\" impossible")))
        << journal().toStdString();
}

// On a page sheet a background stamp goes under the plain labels of its band.
TEST_F(ImpressionCDE, TamponDArrierePlan) {
    Modele m;
    m.entete._TypeAcces = taEnreg;
    m.bande(tbFDP, 1078, QStringLiteral("PAGE"));
    TEnregLabel titre;
    titre.Cadre = {300, 300, 400, 320};
    titre.Libelle = QStringLiteral("Titre");
    titre.Police = policeCDE();
    // Appended directly because champ would replace the frame with its own.
    m.enregs.append(titre);
    TImpressionCDE e;
    e.SetFichierSource(ecrire(m));
    e.Charger();
    auto* tampon = new TCTampon();
    tampon->SetBounds(100, 100, 200, 40);
    e.AffilierTampon(tampon, true);
    QStringList ordre;
    // The stamp has no caption here, so it is recognised by its pointer.
    for (TCComposant* c : e.Bandes().LComposant(1)->ComposantsEnfants().Items())
        ordre << (c == tampon ? QStringLiteral("tampon") : c->Caption);
    // The children's order is the stacking order: the stamp goes in just before the plain label
    // and stays after the dynamic marker. A dynamic field's caption is its code in brackets.
    EXPECT_EQ(ordre, L({"[PAGE]", "tampon", "Titre"}));
}

// The comment file after a list continues on new pages, each with its page header.
TEST_F(ImpressionCDE, CommentaireApresLaListe) {
    dossier.ecrire(QStringLiteral("suite.cmt"), CommentaireLong());
    Modele m = ModeleListe();
    m.entete._FichierCom = QStringLiteral("suite.cmt");
    m.entete._CheminCom = dossier.chemin();
    TMemDataSet d;
    remplir(d, {{"A", 1}, {"A", 2}});
    TImpressionCDE e(&proprietaire);
    TBarreProgressionCDE barre;
    int maximum = 0, plusLoin = 0;
    barre.SurChangement = [&](const TBarreProgressionCDE& b) {
        maximum = std::max(maximum, b.Max());
        // The bar can be given other ranges during a print, so only steps with a maximum of 2, the
        // number of records, are counted.
        if (b.Max() == 2)
            plusLoin = std::max(plusLoin, b.Position());
    };
    e.BarreDeProgression = &barre;
    const QList<Evenement> evts = imprimer(e, m, d);
    EXPECT_GT(e.NbPagesReel, 1);
    QList<int> entetes;
    for (const Evenement& v : evts)
        if (v.marque == QStringLiteral("HDP"))
            entetes << v.page;
    QList<int> attendus;
    // The number of pages depends on how the text is laid out, so it is not fixed here; what must
    // hold is one header on each page, in order, from 1 to the last.
    for (int p = 1; p <= e.NbPagesReel; ++p)
        attendus << p;
    EXPECT_EQ(entetes, attendus);
    EXPECT_EQ(plusLoin, 2); // one step per detail line
    // After the print the bar is back at 0 and hidden.
    EXPECT_EQ(barre.Position(), 0);
    EXPECT_FALSE(barre.Visible());
}

TEST_F(ImpressionCDE, PagesEnImagesEtTraceDeDestruction) {
    Modele m;
    m.entete._TypeAcces = taEnreg;
    m.bande(tbFDP, 1078, QStringLiteral("PAGE"));
    const bool trace = ModeTrace;
    ModeTrace = true;
    // ModeTrace is shared by the whole program; the guard restores it even when a failed assertion
    // leaves the test early.
    const auto remettre = qScopeGuard([trace] { ModeTrace = trace; });
    {
        // The inner block ends the engine's life before the log is read, since the lines looked
        // for are written by its destructor.
        TImpressionCDE e;
        e.DestImp = diEMF;
        e.FichierDestination = dossier.fichier(QStringLiteral("image"));
        e.SetFichierSource(ecrire(m, QStringLiteral("image.cde")));
        e.Charger();
        e.Imprimer();
        // The page number is added to the destination, and the file written for diEMF is an SVG.
        EXPECT_TRUE(QFile::exists(dossier.fichier(QStringLiteral("image_pg1.svg"))));
    }
    const QString j = journal();
    EXPECT_TRUE(j.contains(QStringLiteral("TImpressionCDE.Destroy -> ") +
                           dossier.fichier(QStringLiteral("image.cde")) +
                           QStringLiteral("-Libération mémoire")))
        << j.toStdString();
    EXPECT_TRUE(j.contains(QStringLiteral("TImpressionCDE.Destroy -> Nettoyage références")));
}

TEST_F(ImpressionCDE, EtatsPageSelonLeTypeDAcces) {
    // One page per record; one page for the current record; no data: refused.
    for (const quint8 acces : {taNormal, taEnreg}) {
        Modele m;
        m.entete._TypeAcces = acces;
        m.bande(tbFDP, 1078, QStringLiteral("PAGE"));
        TEnregRubrique groupe;
        groupe.Code = QStringLiteral("GROUPE");
        m.champ(groupe);
        TMemDataSet d;
        remplir(d, {{"A", 1}, {"B", 2}, {"C", 3}});
        TImpressionCDE e(&proprietaire);
        const QList<Evenement> evts = imprimer(e, m, d);
        QStringList valeurs;
        // The field keeps its last printed value: C after three pages, A after one.
        for (TCComposant* c : e.ComposantsVivants().Items())
            if (static_cast<TCChampDynamique*>(c)->Code == QStringLiteral("GROUPE"))
                valeurs << static_cast<TCChampDynamique*>(c)->EnChaine();
        EXPECT_EQ(e.NbPagesReel, acces == taNormal ? 3 : 1);
        EXPECT_EQ(valeurs, L({acces == taNormal ? "C" : "A"}));
    }
    // The header stays taNormal, which needs records to go through. A taEnreg sheet, by contrast,
    // prints without data in PagesEnImagesEtTraceDeDestruction.
    Modele m;
    m.bande(tbFDP, 1078, QStringLiteral("PAGE"));
    TImpressionCDE sansDonnees(&proprietaire);
    sansDonnees.FichierDestination = dossier.fichier(QStringLiteral("vide.pdf"));
    sansDonnees.SetFichierSource(ecrire(m));
    sansDonnees.Charger();
    {
        const auto x = erreur([&] { sansDonnees.Imprimer(); });
        ASSERT_TRUE(x);
        EXPECT_EQ(x->CodeErreur(), ceErreurBDD);
    }
}

TEST_F(ImpressionCDE, EtatPageSurCommentaire) {
    dossier.ecrire(QStringLiteral("long.cmt"), CommentaireLong());
    Modele m;
    m.entete._TypeAcces = taCommentaire;
    m.entete._FichierCom = QStringLiteral("long.cmt");
    m.entete._CheminCom = dossier.chemin();
    m.bande(tbFDP, 1078, QStringLiteral("PAGE"));
    // No records are set: the length of the comment alone decides the number of pages.
    TImpressionCDE e(&proprietaire);
    e.FichierDestination = dossier.fichier(QStringLiteral("commentaire.pdf"));
    e.SetFichierSource(ecrire(m));
    e.Charger();
    e.Imprimer();
    EXPECT_GT(e.NbPagesReel, 1);

    // Without comment file nor comment component, a comment-paged sheet is refused.
    Modele sans;
    sans.entete._TypeAcces = taCommentaire;
    sans.bande(tbFDP, 1078, QStringLiteral("PAGE"));
    e.SetFichierSource(ecrire(sans, QStringLiteral("sans.cde")));
    e.Charger();
    {
        const auto x = erreur([&] { e.Imprimer(); });
        ASSERT_TRUE(x);
        EXPECT_EQ(x->CodeErreur(), ceErreurFormatCommentaires);
    }
}

// A failure that is not the engine's own is wrapped; the lock is free afterwards.
TEST_F(ImpressionCDE, EchecEnveloppeEtVerrouLibere) {
    // The records have no INCONNU column. Loading does not notice it; the failure comes during the
    // print, from the data.
    const Modele m = Ruptures(L({"INCONNU"}));
    TMemDataSet d;
    remplir(d, {{"A", 1}});
    TImpressionCDE e(&proprietaire);
    e.FichierDestination = dossier.fichier(QStringLiteral("echec.pdf"));
    e.SetDonnees(&d);
    const QString source = ecrire(m);
    e.SetFichierSource(source);
    e.Charger();
    QString message;
    {
        const auto x = erreur([&] { e.Imprimer(); });
        ASSERT_TRUE(x);
        EXPECT_EQ(x->CodeErreur(), ceGenerationImpossible);
        message = x->Message();
    }
    // The wrapped message gives the sheet's path and then, in quotes, the original cause, which
    // must still name the missing field.
    EXPECT_TRUE(message.startsWith(QStringLiteral("Génération de l'état impossible (") + source +
                                   QStringLiteral(" / \"")))
        << message.toStdString();
    EXPECT_TRUE(message.contains(QStringLiteral("INCONNU"))) << message.toStdString();
    EXPECT_TRUE(e.Termine());
    EXPECT_TRUE(journal().contains(QStringLiteral("Génération de l'état impossible (%1) ! (\"").arg(source)));

    // A comment file is not printable by itself; the engine's error passes unchanged.
    e.SetFichierSource(dossier.ecrire(QStringLiteral("seul.cmt"), TexteCommentaireVide()));
    {
        const auto x = erreur([&] { e.Imprimer(); });
        ASSERT_TRUE(x);
        EXPECT_EQ(x->Message(),
                  MessageMoteurImpression(ceAutreErreur,
                                          QStringLiteral("Etat \"cmt\" non imprimable directement !")));
    }

    // The next print of the engine writes its own file.
    e.SetFichierSource(ecrire(ModeleListe(), QStringLiteral("bon.cde")));
    e.Charger();
    e.FichierDestination = dossier.fichier(QStringLiteral("reprise.pdf"));
    // The failed print may have moved the records, so they go back to the first.
    d.First();
    e.Imprimer();
    EXPECT_TRUE(QFile::exists(e.FichierDestination));

    // Another thread prints at once.
    auto autre = std::async(std::launch::async, [&] {
        TMemDataSet d2;
        remplir(d2, {{"A", 1}});
        TImpressionCDE e2;
        // Set by hand because this engine has no owner, which leaves MultiThread off.
        e2.MultiThread = true;
        e2.FichierDestination = dossier.fichier(QStringLiteral("apres.pdf"));
        e2.SetDonnees(&d2);
        e2.SetFichierSource(ecrire(ModeleListe(), QStringLiteral("liste.cde")));
        e2.Charger();
        e2.Imprimer();
        return e2.NbPagesReel;
    });
    ASSERT_EQ(autre.wait_for(std::chrono::seconds(60)), std::future_status::ready);
    EXPECT_EQ(autre.get(), 1);
}

// A second engine that asks while the first prints starts only when the first has finished.
TEST_F(ImpressionCDE, UnSeulEtatALaFois) {
    const QString source = ecrire(ModeleListe());
    TMemDataSet d1, d2;
    remplir(d1, {{"A", 1}, {"A", 2}, {"A", 3}});
    remplir(d2, {{"B", 1}});
    TImpressionCDE premier(&proprietaire), second(&proprietaire);
    premier.FichierDestination = dossier.fichier(QStringLiteral("premier.pdf"));
    second.FichierDestination = dossier.fichier(QStringLiteral("second.pdf"));
    premier.SetDonnees(&d1);
    second.SetDonnees(&d2);
    premier.SetFichierSource(source);
    // The same file as source, under ecrire's default name: two engines may load one sheet.
    second.SetFichierSource(dossier.fichier(QStringLiteral("etat.cde")));
    premier.Charger();
    second.Charger();

    // Guards ordre, which the handlers of both engines fill from two threads.
    std::mutex m;
    QStringList ordre;
    std::thread fil;
    // The second engine is started from inside the first one's print, at its first band, so the
    // first is certain to be printing when the second asks.
    premier.SurImprimerBande = [&](TCBande* b) {
        {
            // The guard ends before the wait below. Held longer, it would block the second
            // engine's handler and hide an overlap of the two prints.
            std::lock_guard g(m);
            ordre << QStringLiteral("1:") + b->Nom;
        }
        // A joinable thread means the second engine has already been started: later bands are only
        // recorded.
        if (fil.joinable())
            return;
        fil = std::thread([&] { second.Imprimer(); });
        // The second engine has logged its start (the second such line): it now waits for the lock.
        QElapsedTimer attente;
        attente.start();
        // Gives up after 20 seconds, so a missing log line cannot hold the first print for ever.
        while (journal().count(QStringLiteral("(mode : 6)")) < 2 && attente.elapsed() < 20000)
            QThread::yieldCurrentThread();
    };
    second.SurImprimerBande = [&](TCBande* b) {
        std::lock_guard g(m);
        ordre << QStringLiteral("2:") + b->Nom;
    };
    premier.Imprimer();
    // Must come before ordre and second are read, and before fil is destroyed, since destroying a
    // joinable std::thread ends the program.
    fil.join();
    ASSERT_FALSE(ordre.isEmpty());
    int premierDuSecond = -1, dernierDuPremier = -1;
    for (int i = 0; i < ordre.size(); ++i) {
        if (ordre.at(i).startsWith(QStringLiteral("2:")) && premierDuSecond < 0)
            premierDuSecond = i;
        if (ordre.at(i).startsWith(QStringLiteral("1:")))
            dernierDuPremier = i;
    }
    // No band of the second engine may come before the last band of the first. If the second
    // printed nothing, its index stays at -1 and the check fails too.
    EXPECT_GT(premierDuSecond, dernierDuPremier) << ordre.join(u' ').toStdString();
    EXPECT_EQ(second.NbPagesReel, 1);
}

TEST_F(ImpressionCDE, Vignette) {
    // At size 1 a portrait page gives 105 x 148 and a landscape one keeps the width with half the
    // height, 74. Size 2 doubles both sides: 210 x 296.
    const struct {
        quint8 orientation;
        quint8 taille;
        int largeur, hauteur;
    } cas[] = {{0, 1, 105, 148}, {1, 1, 105, 74}, {0, 2, 210, 296}};
    for (const auto& c : cas) {
        Modele m;
        m.entete._TypeAcces = taEnreg;
        m.entete._Orientation = c.orientation;
        m.bande(tbFDP, c.orientation ? 748 : 1078, QStringLiteral("PAGE"));
        TImpressionCDE e;
        // The thumbnail is made by the print itself, even when nothing is sent to a destination.
        e.DestImp = diNeant;
        e.TailleEtiq = c.taille;
        e.SetFichierSource(ecrire(m));
        e.Charger();
        e.Imprimer();
        const QImage& v = e.BitMapEtiquette();
        EXPECT_EQ(v.size(), QSize(c.largeur, c.hauteur)) << int(c.orientation) << int(c.taille);
        EXPECT_LE(v.colorCount(), 16);
        // Two pixels stand for the frame: black in the top left corner, mid grey on the right edge
        // halfway down.
        EXPECT_EQ(QColor(v.pixel(0, 0)), QColor(Qt::black));
        EXPECT_EQ(QColor(v.pixel(c.largeur - 1, c.hauteur / 2)), QColor(0x80, 0x80, 0x80));
    }
}

} // namespace
