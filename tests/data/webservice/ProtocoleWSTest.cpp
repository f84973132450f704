/*
 * Tests the web-service protocol without a network: splitting an address, building JSON request
 * bodies, and turning answers into booleans, lists, datasets or exceptions. The helpers at the top
 * parse a body, decipher a member and list the member names in order, so a body is checked by
 * reading it back. The CorpsWS fixture fills the settings, then computes the enciphered base name
 * before any body is built. The JeuResultatWS fixture ties a dataset to a database and to an
 * engine that writes dates in the non-MySQL form. Error cases are mostly compared by message text,
 * captured by a helper that runs a callback.
 */
#include "data/U_ZuvDAL.h"
#include "data/U_ZuvDataSet.h"
#include "data/webservice/U_ZuvProtocoleWS.h"
#include "foundation/texte/U_Cryptage.h"
#include "foundation/texte/U_ZuvException.h"
#include "platform/DateJour.h"
#include "platform/Formats.h"
#include "tests/data/webservice/BaseEcritures.h"
#include "tests/support/VariableEnvironnement.h"
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

using ojson = nlohmann::ordered_json;

namespace {

// The 16-character key expected when the environment variable gives none. dechiffre uses it too,
// so a body built with another key would not decipher here.
const QString kCle = QStringLiteral("@QX_Vemlor_#5830");

// Parses into ordered_json because it keeps members in the order they were written. The plain json
// type sorts its keys, which would make the order checks done through membres meaningless.
ojson lire(const QString& corps) {
    return ojson::parse(corps.toStdString());
}
// get<std::string> throws when the value is not a JSON string, so reading through this helper also
// checks the member's type.
QString texte(const ojson& v) {
    return QString::fromStdString(v.get<std::string>());
}
QString dechiffre(const ojson& v) {
    return CryptageAES::Decrypter(kCle, texte(v));
}
// Splits on commas without trimming, so the expected lists must be written with no space after a
// comma.
QStringList noms(const char* liste) {
    return QString::fromUtf8(liste).split(u',');
}
QStringList membres(const ojson& j) {
    QStringList r;
    for (auto it = j.begin(); it != j.end(); ++it)
        r << QString::fromStdString(it.key());
    return r;
}

// Returns "(rien)" when f throws nothing, so a missing exception shows up as a text mismatch
// instead of passing unnoticed. An exception of an unrelated type is not caught and fails the
// test.
QString message(const std::function<void()>& f) {
    try {
        f();
    } catch (const Exception& e) {
        return e.Message();
    }
    return QStringLiteral("(rien)");
}

} // namespace

// The cases fix these rules: server and path become lower case while the query keeps its case
// ("?jeton=AbC"), outer spaces are dropped, and the service name is added after the path. Without
// an explicit port, https gives 443 and http gives 0. Without a path, the action has no leading
// slash.
TEST(AdresseServiceWeb, DecoupageDesAdresses) {
    struct Cas {
        const char* url;
        bool https;
        const char* serveur;
        int port;
        const char* action;
        const char* params;
    } cas[] = {
        {"HTTPS://Serveur.Exemple.FR:8443/Api/Zuv?jeton=AbC", true, "serveur.exemple.fr", 8443,
         "/api/zuv/ServiceZuvProd.svc/", "?jeton=AbC"},
        {"https://hote.fr/compta", true, "hote.fr", 443, "/compta/ServiceZuvProd.svc/", ""},
        {"http://hote.fr/compta/", false, "hote.fr", 0, "/compta/ServiceZuvProd.svc/", ""},
        {"http://hote.fr", false, "hote.fr", 0, "ServiceZuvProd.svc/", ""},
        {"  hote.fr:8080  ", false, "hote.fr", 8080, "ServiceZuvProd.svc/", ""},
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.url);
        TParametresServiceWeb p;
        p.SetUrl(QString::fromUtf8(c.url));
        const TAdresseServiceWeb a = AnalyserAdresseServiceWeb(p);
        EXPECT_EQ(a.ModeHttps, c.https);
        EXPECT_EQ(a.Serveur, QString::fromUtf8(c.serveur));
        EXPECT_EQ(a.Port, c.port);
        EXPECT_EQ(a.ActionWebPost, QString::fromUtf8(c.action));
        EXPECT_EQ(a.UrlParams, QString::fromUtf8(c.params));
    }
}

TEST(AdresseServiceWeb, ReglagesDuPointDAcces) {
    TParametresServiceWeb p;
    EXPECT_EQ(p.Service(), QStringLiteral("ServiceZuvProd.svc/"));
    p.SetUrl(QStringLiteral("https://h/a?x=1"));
    EXPECT_EQ(p.Url(), QStringLiteral("https://h/a/"));
    EXPECT_EQ(p.ParamsUrl, QStringLiteral("?x=1"));
    p.SetUrl(QString()); // clears the address only
    EXPECT_EQ(p.Url(), QString());
    EXPECT_EQ(p.ParamsUrl, QStringLiteral("?x=1"));
    // SetService adds the closing slash as well, since the action name is later appended directly
    // to the service name.
    p.SetService(QStringLiteral("Autre.svc"));
    EXPECT_EQ(p.Service(), QStringLiteral("Autre.svc/"));
    EXPECT_FALSE(p.EnregistrerRequetesEnCache);
    EXPECT_FALSE(p.NomBaseRenomme);
}

TEST(AdresseServiceWeb, CleDe16CaracteresSeulement) {
    const test::VariableEnvironnement sansCle("OMBRISEL_CLE_SERVICE_WEB", std::nullopt);
    TParametresServiceWeb p;
    EXPECT_EQ(p.CleEncryptage(), kCle);
    // 15 and 17 characters sit on either side of the one accepted length. A refused key must throw
    // and leave the previous key in place.
    for (const QString& cle : {QStringLiteral("123456789012345"), QStringLiteral("12345678901234567")}) {
        EXPECT_EQ(message([&] { p.SetCleEncryptage(cle); }),
                  QStringLiteral("La clé de chiffrement ne correspond pas à une clé de 128 bits !"));
        EXPECT_EQ(p.CleEncryptage(), kCle);
    }
    // The length is counted in characters, not UTF-8 bytes: eight É and eight digits make 16
    // characters but 24 UTF-8 bytes, and the key is accepted.
    p.SetCleEncryptage(QStringLiteral("ÉÉÉÉÉÉÉÉ12345678"));
    EXPECT_EQ(p.CleEncryptage(), QStringLiteral("ÉÉÉÉÉÉÉÉ12345678"));

    {
        // The inner block ends this guard's lifetime before the next guard sets the same variable.
        const test::VariableEnvironnement cle("OMBRISEL_CLE_SERVICE_WEB", "abcdefghijklmnop");
        EXPECT_EQ(TParametresServiceWeb().CleEncryptage(), QStringLiteral("abcdefghijklmnop"));
    }
    // This value has 10 characters. Unlike SetCleEncryptage, a wrong length coming from the
    // environment raises nothing, and the built-in key is used.
    const test::VariableEnvironnement cleTropCourte("OMBRISEL_CLE_SERVICE_WEB", "trop court");
    EXPECT_EQ(TParametresServiceWeb().CleEncryptage(), kCle);
}

// Fixture for the request bodies. corps is built from p, so p must be declared first. SetUp fills
// p after that construction, so the expected values hold only if corps sees later changes to p.
class CorpsWS : public ::testing::Test {
protected:
    void SetUp() override {
        qunsetenv("OMBRISEL_CLE_SERVICE_WEB");
        p.NomBaseDeDonnees = QStringLiteral("D_COMPTA_A0001");
        p.BaseDeReference = QStringLiteral("REF");
        p.NomBaseRenomme = true;
        // Must follow the assignment of NomBaseDeDonnees: Select sends this precomputed enciphered
        // name as its Db member, and a later change of name would not reach it.
        corps.CalculerNomBaseEncrypte();
    }
    TParametresServiceWeb p;
    TCorpsServiceWeb corps{p};
};

// Compares member names and their order for the request kinds, then the deciphered values. Order
// matters to the comparison, so moving a member in a builder breaks this test even when the JSON
// stays equivalent.
TEST_F(CorpsWS, MembresOrdreEtValeursDechiffrees) {
    // The statement holds double quotes and a backslash, the characters JSON has to escape. It
    // must come back from Rq unchanged.
    const QString sql = QStringLiteral("SELECT * FROM T WHERE L = \"a\\b\"");
    EXPECT_EQ(dechiffre(lire(corps.OuvrirConnexion())["Db"]), QStringLiteral("D_COMPTA_A0001"));
    // The field named corps belongs to Cas; the initialisers below still call the fixture's corps.
    struct Cas {
        const char* nom;
        QString corps;
        QStringList membres;
    } cas[] = {
        {"OuvrirConnexion", corps.OuvrirConnexion(), noms("Db,Dbf,Erc,Dbr")},
        {"Executer", corps.Executer(sql), noms("Rq,Dbr,Db")},
        {"SelectListe", corps.SelectListe(sql), noms("Ric,Dbr,Rq,Tb,Db")},
        {"Select", corps.Select(sql, QStringLiteral("T"), true), noms("Ric,Rq,Tb,Db,Dbr")},
        {"Existe", corps.Existe(QStringLiteral("B")), noms("Db,Dbr")},
        {"Requete", corps.Requete(sql), noms("Rq,Db,Dbr,Tb")},
        {"Transaction", corps.Transaction(sql, QStringLiteral("T")), noms("Rq,Db,Tb,Dbr")},
        {"TransactionAutoInc", corps.Transaction(sql, QStringLiteral("T"), QStringLiteral("C")),
         noms("Rq,Db,Tb,Dbr,Cai")},
        {"Temps", corps.TempsTransmission(sql), noms("Ric,Rq,Tb,Db,Dbr")},
        {"SynchroRecuperation", corps.SynchroRecuperation(QStringLiteral("F")), noms("Db,Nm,Ct")},
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.nom);
        const ojson j = lire(c.corps);
        EXPECT_EQ(membres(j), c.membres);
        // OuvrirConnexion, Existe and SynchroRecuperation carry no statement, so Rq is checked
        // where it is present. Looking up a missing key on a const JSON object is undefined, hence
        // the test first.
        if (j.contains("Rq")) {
            EXPECT_EQ(dechiffre(j["Rq"]), sql);
        }
        if (j.contains("Dbr")) {
            // Dbr is the text "true", not a JSON boolean; the comparison would fail on a boolean.
            EXPECT_EQ(j["Dbr"], "true");
        }
    }
    const ojson o = lire(corps.OuvrirConnexion());
    EXPECT_EQ(dechiffre(o["Dbf"]), QStringLiteral("REF"));
    EXPECT_EQ(o["Erc"], "false");
    const ojson liste = lire(corps.SelectListe(sql));
    // The type is checked separately because nlohmann treats 0 and 0.0 as equal. In a row list Ric
    // is a number, whereas Select writes it as the text "false".
    EXPECT_TRUE(liste["Ric"].is_number_integer());
    EXPECT_EQ(liste["Ric"], 0);
    EXPECT_EQ(liste["Db"], "");
    EXPECT_EQ(lire(corps.Select(sql, QStringLiteral("T"), false))["Ric"], "false");
    EXPECT_EQ(dechiffre(lire(corps.Select(sql, QStringLiteral("T"), true))["Tb"]), QStringLiteral("T"));
    // Given several tables, "A, B", the builder enciphers an empty name instead of the list.
    EXPECT_EQ(dechiffre(lire(corps.Select(sql, QStringLiteral("A, B"), true))["Tb"]), QString());
    EXPECT_EQ(lire(corps.Select(sql, QStringLiteral("T"), true))["Db"],
              corps.NomBaseDeDonneesEncrypte().toStdString());
    EXPECT_EQ(dechiffre(lire(corps.Existe(QStringLiteral("AUTRE")))["Db"]), QStringLiteral("AUTRE"));
    EXPECT_EQ(lire(corps.TempsTransmission(sql))["Ric"], "false");
    // A statement given inside a block: enciphered empty table name; the counter field in clear.
    EXPECT_EQ(dechiffre(lire(corps.Transaction(sql, QString()))["Tb"]), QString());
    // The quote inside the counter name must be escaped in the body; pasted in as it stands, it
    // would end the JSON string early.
    EXPECT_EQ(lire(corps.Transaction(sql, QStringLiteral("T"), QStringLiteral("C\"1")))["Cai"], "C\"1");
}

TEST_F(CorpsWS, BlocLimiteA300) {
    const QString t = corps.Transaction(QStringLiteral("DELETE FROM T"), QString());
    const ojson j =
        lire(TCorpsServiceWeb::Bloc({{QStringLiteral("Requete"), t}, {QStringLiteral("Delete"), t}}));
    // Stops here on a wrong shape, because indexing a const JSON array past its end is undefined.
    ASSERT_TRUE(j.is_array());
    ASSERT_EQ(j.size(), 2u);
    EXPECT_EQ(membres(j[0]), noms("Od,Rq"));
    EXPECT_EQ(j[1]["Od"], "Delete");
    EXPECT_EQ(texte(j[0]["Rq"]), t); // the body as a string
    // Tries both sides of the limit: 301 requests are refused, then removing one leaves 300, which
    // are accepted.
    QList<QPair<QString, QString>> trop(301, {QStringLiteral("Requete"), t});
    EXPECT_THROW(TCorpsServiceWeb::Bloc(trop), TZuvDALException);
    trop.removeLast();
    EXPECT_EQ(lire(TCorpsServiceWeb::Bloc(trop)).size(), 300u);
}

TEST_F(CorpsWS, Synchronisation) {
    // The last folder of the path is kept, with either kind of separator, and ends with one
    // backslash whether or not the input already had one.
    struct {
        const char* chemin;
        const char* nom;
    } dossiers[] = {{"C:\\Cabinet\\A0001", "A0001\\"},
                    {"C:\\Cabinet\\A0001\\", "A0001\\"},
                    {"/srv/cab/A0002", "A0002\\"}};
    for (const auto& d : dossiers)
        EXPECT_EQ(NomDossierSynchro(QString::fromUtf8(d.chemin)), QString::fromUtf8(d.nom)) << d.chemin;

    // Hashes and sizes arrive as two "path=value" lists in different orders. They are joined by
    // path, not by position: b.pdf is first in the hashes and second in the sizes, yet gets H1 and
    // 10. The output follows the order of the hashes.
    const ojson o = lire(corps.SynchroOuverture(
        QStringLiteral("A0001\\"), {QStringLiteral("PDF"), QStringLiteral("XML")},
        {QStringLiteral("C:\\Cab\\A0001\\b.pdf=H1"), QStringLiteral("/srv/a.xml=H2")},
        {QStringLiteral("/srv/a.xml=20"), QStringLiteral("C:\\Cab\\A0001\\b.pdf=10")}));
    EXPECT_EQ(membres(o), noms("Db,Ds,As,If"));
    EXPECT_EQ(dechiffre(o["Ds"]), QStringLiteral("A0001\\"));
    EXPECT_EQ(dechiffre(o["As"]), QStringLiteral("PDF;XML;"));
    ASSERT_EQ(o["If"].size(), 2u);
    // The file name is reduced to its last part and enciphered, while the hash and the size travel
    // in clear.
    EXPECT_EQ(dechiffre(o["If"][0]["Nm"]), QStringLiteral("b.pdf"));
    EXPECT_EQ(o["If"][0]["Hs"], "H1");
    EXPECT_EQ(o["If"][0]["Tl"], "10");
    EXPECT_EQ(dechiffre(o["If"][1]["Nm"]), QStringLiteral("a.xml"));
    EXPECT_EQ(o["If"][1]["Tl"], "20");

    // Each é takes two bytes in UTF-8, so this is 200 bytes. Base64 gives 67 groups of 4, or 268
    // characters, cut into lines of 76, 76, 76 and 40.
    const QString contenu = QString(100, u'é');
    const ojson f = lire(corps.SynchroFermeture(QStringLiteral("A0001\\"), QStringLiteral("x.pdf;y.pdf"),
                                                QStringLiteral("z.txt"), contenu));
    EXPECT_EQ(membres(f), noms("Db,Ds,Fs,Cf"));
    ASSERT_EQ(f["Fs"].size(), 2u);
    EXPECT_EQ(dechiffre(f["Fs"][1]), QStringLiteral("y.pdf"));
    EXPECT_EQ(dechiffre(f["Cf"]["Nm"]), QStringLiteral("z.txt"));
    const QString b64 = texte(f["Cf"]["Ct"]);
    const QStringList lignes = b64.split(QStringLiteral("\r\n"));
    ASSERT_EQ(lignes.size(), 4); // 200 bytes: 268 characters
    EXPECT_EQ(lignes[0].size(), 76);
    // fromBase64 skips characters outside its alphabet by default, so the line breaks need not be
    // removed first.
    EXPECT_EQ(QString::fromUtf8(QByteArray::fromBase64(b64.toLatin1())), contenu);
    EXPECT_TRUE(
        lire(corps.SynchroFermeture(QStringLiteral("A\\"), QString(), QString(), QString()))["Cf"].empty());

    // A JSON array becomes one text with a semicolon after each name, the last included; an empty
    // array gives an empty text.
    const TReponseSynchroOuverture r =
        LireReponseSynchroOuverture(QStringLiteral(R"({"Fnt":["a.pdf","b.pdf"],"Far":[]})"));
    EXPECT_EQ(r.FichiersNonTrouves, QStringLiteral("a.pdf;b.pdf;"));
    EXPECT_EQ(r.FichiersARecuperer, QString());
    EXPECT_EQ(LireReponseSynchroRecuperation(QStringLiteral(R"({"Ct":"abc"})")), QStringLiteral("abc"));
}

TEST(ReponsesWS, TextesSimples) {
    // The answer is read as a number after trimming, and any of these non-zero values means the
    // base exists. Text that is not a number, such as an HTML page, raises an exception instead of
    // counting as "no".
    struct {
        const char* reponse;
        bool existe;
    } existe[] = {{"0", false}, {"1", true}, {"2", true}, {" 1\r\n", true}};
    for (const auto& c : existe)
        EXPECT_EQ(LireReponseExiste(QString::fromUtf8(c.reponse)), c.existe) << c.reponse;
    EXPECT_THROW(LireReponseExiste(QStringLiteral("<html>")), TZuvDALException);

    EXPECT_EQ(message([] { LireReponseOuverture(QStringLiteral("  ")); }),
              QStringLiteral("Impossible d'effectuer la connexion au serveur !"));
    const TReponseOuverture o =
        LireReponseOuverture(QStringLiteral(R"({"typeMoteurStr":"MySql","Msg":"bonjour"})"));
    EXPECT_TRUE(o.BaseMySQL);
    EXPECT_EQ(o.Message, QStringLiteral("bonjour"));
    EXPECT_FALSE(LireReponseOuverture(QStringLiteral(R"({"typeMoteurStr":"JET"})")).BaseMySQL);

    // The marker is searched inside the text, so words around it do not matter; "Erreur" alone is
    // not enough.
    EXPECT_TRUE(ErreurCacheWS(QStringLiteral("Exception: Erreur Cache perdue")));
    EXPECT_FALSE(ErreurCacheWS(QStringLiteral("Erreur")));

    EXPECT_EQ(LireListeLignes(QStringLiteral(R"({"C":["A","B"],"V":[["1","x"],["2",""]]})")),
              QStringList({QStringLiteral("1£¤x"), QStringLiteral("2£¤")}));
    // Plain error text in place of JSON surfaces as TZuvDALException, so callers need not handle
    // the parser's own exceptions.
    EXPECT_THROW(LireJeuResultat(QStringLiteral("Erreur du serveur")), TZuvDALException);
}

// A blank server text is replaced by a generic sentence; otherwise the server's words are kept, as
// they are or inside a fixed sentence. For the processing time, finding the action's own name in
// the error selects the "not available" message.
TEST(ReponsesWS, TextesDErreur) {
    EXPECT_EQ(message([] { LeverErreurExecuter(QStringLiteral(" ")); }),
              QStringLiteral("Erreur lors de l'envoi d'une demande au serveur !"));
    EXPECT_EQ(message([] { LeverErreurExecuter(QStringLiteral("Table inconnue")); }),
              QStringLiteral("Table inconnue"));
    EXPECT_EQ(message([] { LeverErreurBloc(QStringLiteral("clé en double")); }),
              QStringLiteral("Le serveur à renvoyé une erreur: \r\n\"clé en double\""));
    EXPECT_EQ(
        message([] {
            LeverErreurTempsTransmission(QStringLiteral("404 RecupererTempsTransmission"),
                                         QStringLiteral("RecupererTempsTransmission"));
        }),
        QStringLiteral(
            "Fonctionnalité non disponible ! La version 1.0.0.11 du service Windows pour Comptabilité "
            "Dastel Web est necessaire.\r\nSi le problème persiste, contactez votre cabinet comptable."));
    EXPECT_EQ(
        message([] {
            LeverErreurTempsTransmission(QStringLiteral("délai"),
                                         QStringLiteral("RecupererTempsTransmission"));
        }),
        QStringLiteral(
            "Une erreur est survenue lors de la récupération du temps de traitement du serveur : délai"));
}

// The first word decides, whatever its case, after leading blanks or a double quote. Statements
// that change table structure and unknown words both raise an exception, the first naming the
// engine and the second the word.
TEST(NatureRequeteWS, ParPremierMot) {
    struct {
        const char* sql;
        TNatureRequeteWS nature;
    } cas[] = {
        {"  SELECT * FROM T", TNatureRequeteWS::Requete},
        {"\"SELECT 1", TNatureRequeteWS::Requete},
        {"show tables", TNatureRequeteWS::Requete},
        {"insert INTO T VALUES (1)", TNatureRequeteWS::Insert},
        {"UPDATE T SET A=1", TNatureRequeteWS::Update},
        {"\n\tDELETE FROM T", TNatureRequeteWS::Delete},
    };
    for (const auto& c : cas)
        EXPECT_EQ(NatureRequeteWS(QString::fromUtf8(c.sql), QStringLiteral("WS")), c.nature) << c.sql;
    for (const char* ddl : {"CREATE TABLE T (A INT)", "alter table T add B INT", "DROP TABLE T"})
        EXPECT_EQ(message([&] { NatureRequeteWS(QString::fromUtf8(ddl), QStringLiteral("BaseDistante")); }),
                  QStringLiteral(
                      "Moteur \"BaseDistante\" ne permet pas la modification de structure des tables !"));
    EXPECT_EQ(message([] { NatureRequeteWS(QStringLiteral("GRANT ALL"), QStringLiteral("WS")); }),
              QStringLiteral("GRANT: méthode non gérée !"));
    EXPECT_EQ(ActionNature(TNatureRequeteWS::Requete), QStringLiteral("Requete"));
}

TEST(ValeurDateHeureWS, MySQLEtAutresBases) {
    const double complet = DateHeureEnJour(QDateTime(QDate(2024, 3, 5), QTime(14, 7, 9)));
    const double date = DateEnJour(QDate(2024, 3, 5));
    // 1899-12-30 is day zero of the usual day-number dates, so this value is a time alone: 8:05 is
    // 29100/86400 of a day, about 0.337.
    const double heure = DateHeureEnJour(QDateTime(QDate(1899, 12, 30), QTime(8, 5, 0)));
    // The two families differ in padding and in shape. MySQL gets unpadded parts and a midnight
    // time for a date alone; other bases get DATESERIAL or TIMESERIAL for a part alone and a
    // padded day-month-year text for both.
    struct {
        bool mysql;
        double dh;
        int a, m, j;
        const char* attendu;
    } cas[] = {
        {true, 0, 0, 0, 0, "DATE(0-0-0)"},
        {true, heure, 0, 0, 0, "'0-0-0 8:5:0'"},
        {true, complet, 2024, 3, 5, "TIMESTAMP('2024-3-5 14:7:9')"},
        {true, date, 2024, 3, 5, "TIMESTAMP('2024-3-5 0:0:0')"},
        {false, 0, 0, 0, 0, "0"},
        {false, heure, 0, 0, 0, "TIMESERIAL(8,5,0)"},
        {false, date, 2024, 3, 5, "DATESERIAL(2024,3,5)"},
        {false, complet, 2024, 3, 5, "'05-03-2024 14:07:09'"},
    };
    for (const auto& c : cas)
        EXPECT_EQ(ValeurDateHeureWS(c.mysql, c.dh, c.a, c.m, c.j), QString::fromUtf8(c.attendu)) << c.attendu;
}

namespace {

// Forwards date literals to ValeurDateHeureWS with MySQL off, which is why the conditions tested
// further down contain DATESERIAL.
struct MoteurDatesWS : TZuvDAL {
    MoteurDatesWS() : TZuvDAL(ClasseMoteur(TGenreMoteur::WebService)) {}
    QString ValeurDateHeure(double dh, int a, int m, int j) override {
        return ValeurDateHeureWS(false, dh, a, m, j);
    }
};

class JeuResultatWS : public ::testing::Test {
protected:
    void SetUp() override {
        // These settings are shared by the whole process, so they are reset to keep an earlier
        // test from changing how values are read or written.
        FormatSettings() = TFormatSettings();
        ds.SetDataBase(&base);
    }
    // The fields CODE (integer, required) and LIB (text 20).
    void champsFixes() {
        base.CreerChamp(ds, ftInteger, QStringLiteral("Code"), QStringLiteral("CODE"), 0, true, true);
        base.CreerChamp(ds, ftString, QStringLiteral("Libellé"), QStringLiteral("LIB"), 20, true, false);
    }
    // Declared before ds so that it is destroyed after it: ds is given its address in SetUp.
    TZuvDataBase base;
    MoteurDatesWS moteur;
    DataSetWS ds;
};

} // namespace

// Four columns meet three descriptors. The repeated CODE becomes CODE_1 and loses its Required
// flag, the third field is matched through its label, and INCONNU, which has no descriptor,
// creates no field.
TEST_F(JeuResultatWS, ChampsCreesDepuisLesDescripteurs) {
    const TJeuResultatWS jeu =
        LireJeuResultat(QStringLiteral(R"({"C":["CODE","CODE","Libellé","INCONNU"],)"
                                       R"("P":[{"Fn":"CODE","Rq":true,"Dl":"Code","Sz":"0","Dt":"INTEGER"},)"
                                       R"({"Fn":"CODE","Rq":true,"Dl":"Code 2","Sz":"0","Dt":"INTEGER"},)"
                                       R"({"Fn":"","Rq":false,"Dl":"Libellé","Sz":"30","Dt":"VARCHAR"}],)"
                                       R"("V":[["1","2","x","?"],["3","4","NULL","?"]]})"));
    AlimenterDataSetWS(moteur, &base, ds, jeu, true);
    ASSERT_EQ(ds.FieldCount(), 3);
    EXPECT_EQ(ds.Fields(0)->FieldName(), QStringLiteral("CODE"));
    EXPECT_TRUE(ds.Fields(0)->Required);
    EXPECT_EQ(ds.Fields(1)->FieldName(), QStringLiteral("CODE_1"));
    EXPECT_FALSE(ds.Fields(1)->Required);
    EXPECT_EQ(ds.Fields(2)->FieldName(), QStringLiteral("Libellé"));
    EXPECT_EQ(ds.Fields(2)->Size(), 30);
    EXPECT_EQ(ds.RecordCount(), 2);
    ds.First();
    EXPECT_EQ(ds.Fields(0)->AsInteger(), 1);
    EXPECT_EQ(ds.Fields(1)->AsInteger(), 2); // the second "CODE" column fills CODE_1
    EXPECT_EQ(ds.Fields(2)->AsString(), QStringLiteral("x"));
    ds.Last();
    EXPECT_EQ(ds.Fields(0)->AsInteger(), 3);
    EXPECT_EQ(ds.Fields(1)->AsInteger(), 4);
    // The text NULL in a row stands for a null field, not for four letters.
    EXPECT_TRUE(ds.Fields(2)->IsNull());
}

// With the last argument false, existing fields are kept and columns are matched by name: AUTRE is
// ignored, LIB and CODE are filled despite their swapped order, and the trailing spaces of "ab  "
// are dropped.
TEST_F(JeuResultatWS, ColonnesInconnuesEtLimite) {
    champsFixes();
    AlimenterDataSetWS(
        moteur, &base, ds,
        LireJeuResultat(QStringLiteral(R"({"C":["AUTRE","LIB","CODE"],"P":[],"V":[["z","ab  ","7"]]})")),
        false);
    ASSERT_EQ(ds.RecordCount(), 1);
    EXPECT_EQ(ds.FieldByName(QStringLiteral("CODE"))->AsInteger(), 7);
    EXPECT_EQ(ds.FieldByName(QStringLiteral("LIB"))->AsString(), QStringLiteral("ab"));

    TJeuResultatWS large;
    for (int i = 0; i < 1025; ++i)
        large.Colonnes << QStringLiteral("C%1").arg(i);
    EXPECT_THROW(AlimenterDataSetWS(moteur, &base, ds, large, false), ERangeError);
    large.Colonnes.removeLast();
    // The columns are now 1024, but one row holds 1025 values: the length of a row is checked as
    // well as the number of columns.
    large.Lignes << QStringList(1025, QStringLiteral("1"));
    EXPECT_THROW(AlimenterDataSetWS(moteur, &base, ds, large, false), ERangeError);
}

// No row returns false, two rows raise an exception and add nothing to the dataset, and one row is
// loaded. The P member may be absent from the answer.
TEST_F(JeuResultatWS, ChargementDUnEnregistrement) {
    champsFixes();
    ds.Open();
    EXPECT_FALSE(
        ChargerEnregistrementWS(moteur, ds, LireJeuResultat(QStringLiteral(R"({"C":[],"P":[],"V":[]})"))));
    EXPECT_FALSE(
        ChargerEnregistrementWS(moteur, ds, LireJeuResultat(QStringLiteral(R"({"C":["CODE"],"V":[]})"))));
    EXPECT_EQ(message([&] {
                  ChargerEnregistrementWS(
                      moteur, ds, LireJeuResultat(QStringLiteral(R"({"C":["CODE"],"V":[["1"],["2"]]})")));
              }),
              QStringLiteral("La requête a renvoyé plus qu'un enregistrement !"));
    EXPECT_EQ(ds.RecordCount(), 0);
    EXPECT_TRUE(ChargerEnregistrementWS(
        moteur, ds, LireJeuResultat(QStringLiteral(R"({"C":["CODE","LIB"],"V":[["5","Vente"]]})"))));
    ASSERT_EQ(ds.RecordCount(), 1);
    EXPECT_EQ(ds.FieldByName(QStringLiteral("LIB"))->AsString(), QStringLiteral("Vente"));

    // Field names and values are paired by position and joined with AND. The apostrophe in L'été
    // is doubled so that it does not close the SQL text.
    EXPECT_EQ(ConditionChargementWS(moteur, ds, QStringLiteral("CODE;LIB"), {5, QStringLiteral("L'été")}),
              QStringLiteral("CODE=5 AND LIB='L''été'"));

    DataSetWS cle;
    cle.SetDataBase(&base);
    base.CreerChamp(cle, ftDateTime, QStringLiteral("Date"), QStringLiteral("DATE_PIECE"), 0, true, false);
    base.CreerChamp(cle, ftFloat, QStringLiteral("Taux"), QStringLiteral("TAUX"), 0, true, false);
    cle.Open();
    EXPECT_EQ(ConditionChargementWS(moteur, cle, QStringLiteral("DATE_PIECE;TAUX"), {QDate(2024, 3, 5), 2.5}),
              QStringLiteral("DATE_PIECE=DATESERIAL(2024,3,5) AND TAUX=2.5"));
    // The same field given a time of day switches from DATESERIAL to the quoted text, so the
    // literal follows the value and not just the field type.
    EXPECT_EQ(ConditionChargementWS(moteur, cle, QStringLiteral("DATE_PIECE"),
                                    {QDateTime(QDate(2024, 3, 5), QTime(14, 7, 9))}),
              QStringLiteral("DATE_PIECE='05-03-2024 14:07:09'"));
}
