// The deposit portal's basket in memory.
#include "environment/yavclient/U_DonneesVarlo.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace {

using json = nlohmann::json;

// Checks documents, their types, and the list and cache that hold them, filled from JSON text,
// from a file path or from records. Identifiers arrive mainly as text and become numbers, with -1
// for one that cannot be read. Loading a document list from JSON replaces its content, sorts it by
// name and works out the comment flag again, while loading it from records keeps their order and
// leaves that flag alone. The tests build their own objects, so they share no state and can run in
// any order.
TEST(DonneesVarlo, IdentifiantsLusDuJSON) {
    struct Cas {
        json id;
        qint64 attendu;
    };
    // A document identifier is 64 bits wide: 12345678901 does not fit in 32 bits and must come
    // through whole. A JSON number such as 42 is taken as well as text.
    const Cas documents[] = {{"12345678901", 12345678901LL}, {"mot", -1}, {"", -1}, {42, 42}};
    for (const Cas& c : documents)
        EXPECT_EQ(TDocument(json{{"id", c.id}}).ID(), c.attendu) << c.id.dump();
    // A type identifier is held to 32 bits: 2147483648 is one above the largest value and gives
    // -1, while -2147483648 is the smallest and is kept.
    const Cas types[] = {{"17", 17}, {"2147483648", -1}, {"-2147483648", -2147483648LL}, {"x", -1}};
    for (const Cas& c : types)
        EXPECT_EQ(TTypeDocument(json{{"idID", c.id}}).IdId(), c.attendu) << c.id.dump();
}

TEST(DonneesVarlo, ClesAbsentesLaissentLesChamps) {
    TDocument d(json{{"id", "5"},
                     {"nom", "facture"},
                     {"commentaire", "à voir"},
                     {"reserve", true},
                     {"type", {{"idID", "3"}, {"sLibelle", "Achats"}, {"famille", 2}, {"bDefaut", true}}}});
    TTypeDocument* type = d.TypeDocument();
    ASSERT_NE(type, nullptr);
    // Only the extension and the type's label are given here, so the label goes from Achats to
    // Ventes while the id 5, the idID 3 and the family 2 must survive.
    d.LoadFromJSon(json{{"extension", "PDF"}, {"type", {{"sLibelle", "Ventes"}}}});
    EXPECT_EQ(d.ID(), 5);
    EXPECT_EQ(d.Nom(), QStringLiteral("facture"));
    EXPECT_EQ(d.Extension(), QStringLiteral("PDF"));
    EXPECT_TRUE(d.Reserve);
    EXPECT_EQ(d.TypeDocument(), type); // updated, not replaced
    EXPECT_EQ(type->IdId(), 3);
    EXPECT_EQ(type->Libelle(), QStringLiteral("Ventes"));
    EXPECT_EQ(type->Famille(), 2);
    EXPECT_TRUE(type->Defaut());
}

TEST(DonneesVarlo, DocumentDUnFichier) {
    // The name starts after the last backslash and the extension after the last dot, so the dot
    // before 2026 stays in the name.
    const TDocument d(QStringLiteral("C:\\Scans\\relevé mars.2026.pdf"));
    EXPECT_EQ(d.CheminFic, QStringLiteral("C:\\Scans\\relevé mars.2026.pdf"));
    EXPECT_EQ(d.Extension(), QStringLiteral("PDF"));
    EXPECT_EQ(d.Nom(), QStringLiteral("relevé mars.2026"));
}

TEST(DonneesVarlo, DocumentDUnEnregistrement) {
    struct Cas {
        QString fichier, extension;
    };
    // The extension is put in capitals and cut to five characters: docxxxx gives DOCXX. A name
    // without a dot gives an empty one.
    const Cas cas[] = {{QStringLiteral("scan.tiff"), QStringLiteral("TIFF")},
                       {QStringLiteral("note.docxxxx"), QStringLiteral("DOCXX")},
                       {QStringLiteral("sans"), QString()}};
    for (const Cas& c : cas) {
        TypeInfoDocVarlo r;
        r.ID = QStringLiteral("77");
        r.NomFichier = c.fichier;
        r.StatutAvac = 3;
        r.Reserve = true;
        r.TypeVarlo = {9, QStringLiteral("Banque")};
        const TDocument d(r);
        EXPECT_EQ(d.ID(), 77);
        // Unlike a document made from a path, one made from a record keeps the extension in its
        // name.
        EXPECT_EQ(d.Nom(), c.fichier);
        EXPECT_EQ(d.Extension(), c.extension);
        EXPECT_EQ(d.StatutAvac(), 3);
        EXPECT_TRUE(d.Reserve);
        ASSERT_NE(d.TypeDocument(), nullptr);
        EXPECT_EQ(d.TypeDocument()->IdId(), 9);
        EXPECT_EQ(d.TypeDocument()->Libelle(), QStringLiteral("Banque"));
    }
    TypeInfoDocVarlo r;
    r.ID = QStringLiteral("abc");
    EXPECT_EQ(TDocument(r).ID(), -1);
}

TEST(DonneesVarlo, ListeDuJSONTrieeEtCommentaires) {
    TListeDocument l;
    // This document must be gone after the load: the count below is 3, not 4.
    l.Add(std::make_unique<TDocument>(QStringLiteral("ancien.pdf")));
    l.LoadFromJSon(
        QStringLiteral(R"([{"id":"1","nom":"b"},{"id":"2","nom":"A","commentaire":"x","reserve":true},
                                      {"id":"3","nom":"a"}])"));
    ASSERT_EQ(l.Count(), 3);
    EXPECT_EQ(l.Items(0)->Nom(), QStringLiteral("A"));
    EXPECT_EQ(l.Items(1)->Nom(), QStringLiteral("a"));
    EXPECT_EQ(l.Items(2)->Nom(), QStringLiteral("b"));
    EXPECT_FALSE(l.AuMoinsUnCommentaire()); // the only comment is on a reserved document

    l.LoadFromJSon(QStringLiteral(R"([{"id":"4","nom":"c","commentaire":"y"},{"id":"5","nom":"d"}])"));
    EXPECT_TRUE(l.AuMoinsUnCommentaire());
    EXPECT_EQ(l.IndexOfDocument(5), 1);
    // The result 0 is a success, for the document at position 0; -1 means that the identifier is
    // not in the list.
    EXPECT_EQ(l.SupprimerDocument(4), 0);
    // Document 4 held the only comment, so removing it must also bring the flag down.
    EXPECT_FALSE(l.AuMoinsUnCommentaire());
    EXPECT_EQ(l.SupprimerDocument(4), -1);
    EXPECT_EQ(l.Count(), 1);

    EXPECT_THROW(l.LoadFromJSon(QStringLiteral("{\"id\":1}")), Exception);
    EXPECT_EQ(l.Count(), 1); // a refused text leaves the list as it was
}

TEST(DonneesVarlo, ListesDesEnregistrements) {
    TArrayOfInfoDocVarlo docs(2);
    docs[0].ID = QStringLiteral("20");
    docs[0].NomFichier = QStringLiteral("z.pdf");
    docs[1].ID = QStringLiteral("10");
    docs[1].NomFichier = QStringLiteral("a.pdf");
    TListeDocument l;
    // This load raises the comment flag. The records below set no comment, so a flag still true
    // afterwards can only come from here.
    l.LoadFromJSon(QStringLiteral(R"([{"id":"1","nom":"x","commentaire":"c"}])"));
    l.ChargerParRecordDLLCom(docs);
    ASSERT_EQ(l.Count(), 2);
    EXPECT_EQ(l.Items(0)->ID(), 20);       // records' order, no sort
    EXPECT_TRUE(l.AuMoinsUnCommentaire()); // left as it was

    TListeTypeDocument types;
    types.LoadFromJSon(QStringLiteral(R"([{"idID":"1","sLibelle":"Achats"}])"));
    // One type from JSON, two from records and one more from JSON make 4, which puts Banque at
    // position 2.
    types.ChargerParRecordDLLCom({{2, QStringLiteral("Ventes")}, {3, QStringLiteral("Banque")}});
    types.LoadFromJSon(QStringLiteral(R"([{"idID":"4"}])"));
    ASSERT_EQ(types.Count(), 4); // appended, never emptied
    EXPECT_EQ(types.Items(2)->Libelle(), QStringLiteral("Banque"));
}

TEST(DonneesVarlo, CacheEtStatut) {
    TCacheListeDocument cache;
    cache.ListeDocument().LoadFromJSon(
        QStringLiteral(R"([{"id":"8","nom":"n","reserve":true},{"id":"9","nom":"m"}])"));
    EXPECT_EQ(cache.Document(9)->Nom(), QStringLiteral("m"));
    EXPECT_EQ(cache.Document(1), nullptr);
    // The result tells whether the status really changed, so asking for the present status gives
    // false, as does an unknown identifier further down.
    EXPECT_FALSE(cache.ChangerStatutDocument(8, tsdReserve)); // already reserved
    EXPECT_TRUE(cache.Document(8)->Reserve);
    EXPECT_TRUE(cache.ChangerStatutDocument(8, tsdNonReserve));
    EXPECT_FALSE(cache.Document(8)->Reserve);
    EXPECT_FALSE(cache.ChangerStatutDocument(1, tsdReserve));
    cache.Effacer();
    EXPECT_EQ(cache.ListeDocument().Count(), 0);
}

} // namespace
