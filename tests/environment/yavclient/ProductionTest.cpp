// Production environments and connection-string wrappers; the JSON form of an environment.
#include "FixtureYav.h"

#include "environment/yavclient/U_DialogueYavClient.h"
#include "tests/support/ClesEnvironnement.h"

#include <nlohmann/json.hpp>

namespace {

using Production = FixtureYav;

// Checks the production and connection-string wrappers against a service double that keeps
// environments in memory, records each call with its arguments and can be told to fail.
// TZuvProductionBase passes an environment on much as the service holds it, while TZuvProduction
// also spreads the JSON text over the record's fields and builds it again when writing. The list
// of keys held here serves both ways: it makes the sample texts that are read, and it gives the
// keys and the order expected in the text that is written.
const auto& Cles = test::kClesEnvironnement;

// A JSON object with every key, each value "<key>-v", except the keys left out.
QString jsonEnvironnement(const QStringList& sauf = {}) {
    // An ordered object keeps the keys as inserted, where the plain JSON type would sort them.
    // Each value is made from its key, so a field filled from the wrong key shows at once.
    nlohmann::ordered_json jo = nlohmann::ordered_json::object();
    for (const char* c : Cles)
        if (!sauf.contains(QString::fromLatin1(c)))
            jo[c] = std::string(c) + "-v";
    return QString::fromStdString(jo.dump());
}

TEST_F(Production, EnvironnementLuEtEcritParLeService) {
    yav->Environnements.push_back({QStringLiteral("2"), QStringLiteral("Cabinet"), QStringLiteral("c"),
                                   QStringLiteral("d"), QStringLiteral("CC"), QStringLiteral("CP"),
                                   QStringLiteral("{}")});
    TZuvProductionBase p;
    const TZuvEnvironnement e = p.getEnvironnement(QStringLiteral("2"));
    EXPECT_EQ(e.Numero, QStringLiteral("2"));
    EXPECT_EQ(e.Libelle, QStringLiteral("Cabinet"));
    EXPECT_EQ(e.SrvSQLCommuns, QStringLiteral("c"));
    EXPECT_EQ(e.SrvSQLDossiers, QStringLiteral("d"));
    EXPECT_EQ(e.JsonConfig, QStringLiteral("{}"));
    // The service holds CC for this environment, but the base wrapper does not copy it into the
    // record.
    EXPECT_TRUE(e.CodeCabCompta.isEmpty());
    EXPECT_TRUE(p.getEnvironnement(QStringLiteral("9")).Numero.isEmpty());

    // an existing environment keeps what the call does not set
    EXPECT_TRUE(p.setEnvironnement(QStringLiteral("2"), QStringLiteral("Lib"), QStringLiteral("c2"),
                                   QStringLiteral("d2"), QStringLiteral("{\"x\":1}")));
    // The call above has no argument for this code, so it must be carried over from the stored
    // environment and not overwritten with an empty text.
    EXPECT_EQ(yav->Environnements[0].codeCabinetCompta, QStringLiteral("CC"));
    EXPECT_EQ(yav->Environnements[0].libelle, QStringLiteral("Lib"));
    // a new number is created with that number as its code
    EXPECT_TRUE(p.setEnvironnement(QStringLiteral("7"), QStringLiteral("Nouveau"), QStringLiteral("c"),
                                   QStringLiteral("d"), QStringLiteral("{}")));
    ASSERT_EQ(yav->Environnements.size(), 2u);
    EXPECT_EQ(yav->Environnements[1].code, QStringLiteral("7"));
    // The last call is the creation, the first one being the update of environment 2. It has no
    // stored codes to carry over, so the fifth and sixth arguments are empty.
    EXPECT_EQ(yav->Appels(QStringLiteral("Production.setEnvironnement")).back().Arguments,
              (QStringList{QStringLiteral("7"), QStringLiteral("Nouveau"), QStringLiteral("c"),
                           QStringLiteral("d"), QString(), QString(), QStringLiteral("{}")}));

    EXPECT_TRUE(p.SupprimerEnvironnement(QStringLiteral("7")));
    EXPECT_FALSE(p.SupprimerEnvironnement(QStringLiteral("7")));
    // The failure is placed on the read, yet the write reports it: setEnvironnement first reads
    // the environment to know what to keep. The exception becomes a false result and a message.
    yav->InjecterException(QStringLiteral("Production.getEnvironnement"), QStringLiteral("panne"));
    EXPECT_FALSE(p.setEnvironnement(QStringLiteral("2"), {}, {}, {}, {}));
    EXPECT_EQ(p.MessageErreur(), QStringLiteral("panne"));
}

TEST_F(Production, ConnecterNomade) {
    yav->AjouterCollaborateur(QStringLiteral("U"), QString(), QStringLiteral("p"));
    // The double must be in this mode before Connecter, which is where the wrapper learns of it.
    yav->Nomade = true;
    TZuvProductionBase p;
    EXPECT_TRUE(p.Connecter(QStringLiteral("U"), QStringLiteral("p"), yav->Serveur, yav->Base));
    EXPECT_TRUE(p.BaseYavClientNomade);
    // The fixture turns trace mode off, so this line is logged in normal running too, and it is
    // the only one.
    EXPECT_EQ(journal(), QStringList{QStringLiteral("TZuvProductionBase:YavClientNomade=OUI")});
}

TEST_F(Production, DossiersDeLEnvironnementLusDuJSON) {
    struct Cas {
        const char* nom;
        QString json;
        bool vide;          // whole record emptied
        bool programmeVide; // WinProgramme read as empty
    };
    // WinProgramme may be missing and is then read as empty. Without DOSRevAO the whole record is
    // emptied, as it is for a text that does not parse or one that holds an array.
    const Cas cas[] = {
        {"complet", jsonEnvironnement(), false, false},
        {"sans WinProgramme", jsonEnvironnement({QStringLiteral("WinProgramme")}), false, true},
        {"sans DOSRevAO", jsonEnvironnement({QStringLiteral("DOSRevAO")}), true, false},
        {"pas du JSON", QStringLiteral("{WinCommun"), true, false},
        {"un tableau", QStringLiteral("[1]"), true, false},
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.nom);
        // The stored label differs from the one in the JSON, which lets the test tell which of the
        // two is kept.
        yav->Environnements = {{QStringLiteral("4"),
                                QStringLiteral("Ancien libellé"),
                                QStringLiteral("c"),
                                QStringLiteral("d"),
                                {},
                                {},
                                c.json}};
        TZuvProduction p;
        const TZuvEnvironnement e = p.getEnvironnement(QStringLiteral("4"));
        // An emptied record loses even the number and the label, which the service did supply; no
        // half-filled environment is returned.
        if (c.vide) {
            EXPECT_TRUE(e.Numero.isEmpty() && e.Libelle.isEmpty() && e.WinCommun.isEmpty() &&
                        e.JsonConfig.isEmpty());
            continue;
        }
        EXPECT_EQ(e.Numero, QStringLiteral("4"));
        EXPECT_EQ(e.WinProgramme, c.programmeVide ? QString() : QStringLiteral("WinProgramme-v"));
        EXPECT_EQ(e.WinCommun, QStringLiteral("WinCommun-v"));
        EXPECT_EQ(e.DOSRevAO, QStringLiteral("DOSRevAO-v"));
        EXPECT_EQ(e.VerifierMiseAJour, QStringLiteral("VerifierMiseAJour-v"));
        EXPECT_EQ(e.Libelle, QStringLiteral("Libelle-v")); // the JSON's label wins
        // The server names are taken from the service's own fields, not from the JSON text.
        EXPECT_EQ(e.SrvSQLCommuns, QStringLiteral("c"));
        // This field has no key in the JSON, so reading leaves it empty.
        EXPECT_TRUE(e.DOSCommun.isEmpty());
    }
    // "-1": an empty record without asking the service
    yav->EffacerAppels();
    // The recorded calls were erased just before, so the count of 0 below speaks of this read
    // alone.
    TZuvProduction p;
    EXPECT_TRUE(p.getEnvironnement(QStringLiteral("-1")).Numero.isEmpty());
    EXPECT_EQ(yav->NombreAppels(QStringLiteral("Production.getEnvironnement")), 0);
}

TEST_F(Production, EnvironnementEcritEnJSONOrdonne) {
    // The label holds quotes and the path a backslash, to exercise the JSON escaping. Two fields
    // that have no key carry a marker text, which the written JSON is searched for further down.
    TZuvEnvironnement e;
    e.Numero = QStringLiteral("5");
    e.Libelle = QStringLiteral("Cabinet \"Sud\"");
    e.SrvSQLCommuns = QStringLiteral("sc");
    e.SrvSQLDossiers = QStringLiteral("sd");
    e.WinCommun = QStringLiteral("C:\\Commun");
    e.DOSCommun = QStringLiteral("X:\\pas-dans-le-json");
    e.CodeCabCompta = QStringLiteral("pas-dans-le-json");
    e.VerifierMiseAJour = QStringLiteral("-1");
    TZuvProduction p;
    EXPECT_TRUE(p.setEnvironnement(e));
    const QStringList a = yav->Appels(QStringLiteral("Production.setEnvironnement")).at(0).Arguments;
    EXPECT_EQ(a.mid(0, 4),
              (QStringList{QStringLiteral("5"), e.Libelle, QStringLiteral("sc"), QStringLiteral("sd")}));
    // The JSON is the seventh argument. It is parsed with the ordered type, because the plain one
    // would sort the keys and hide a wrong order.
    const nlohmann::ordered_json jo = nlohmann::ordered_json::parse(a.at(6).toStdString());
    // The sizes must match before the loop, which walks the key list by index and would otherwise
    // run past its end.
    ASSERT_EQ(jo.size(), std::size(Cles));
    size_t i = 0;
    for (const auto& [cle, valeur] : jo.items()) {
        EXPECT_EQ(cle, Cles[i++]);
        EXPECT_TRUE(valeur.is_string());
    }
    EXPECT_EQ(jo["WinCommun"], "C:\\Commun");
    EXPECT_FALSE(a.at(6).contains(QStringLiteral("pas-dans-le-json")));

    // and back
    const TZuvEnvironnement lu = p.getEnvironnement(QStringLiteral("5"));
    EXPECT_EQ(lu.Libelle, e.Libelle);
    EXPECT_EQ(lu.WinCommun, e.WinCommun);
    EXPECT_EQ(lu.VerifierMiseAJour, QStringLiteral("-1"));
}

TEST_F(Production, ChaineDeConnexionDechiffree) {
    // The double links the encrypted text to five clear parts: login, password, server, base and
    // dossier code. Nothing is really decrypted here; the test is about the order in which the
    // wrapper copies them.
    yav->ChainesConnexion.insert(QStringLiteral("XYZ"),
                                 {QStringLiteral("l"), QStringLiteral("m"), QStringLiteral("s"),
                                  QStringLiteral("b"), QStringLiteral("c")});
    TZuvERP erp;
    const TZuvChaineCnxAES128 r = erp.DecrypterChaineConnexion(QStringLiteral("XYZ"), QStringLiteral("cle"));
    EXPECT_EQ(r.Login, QStringLiteral("l"));
    EXPECT_EQ(r.MotDePasse, QStringLiteral("m"));
    EXPECT_EQ(r.Serveur, QStringLiteral("s"));
    EXPECT_EQ(r.BDD, QStringLiteral("b"));
    EXPECT_EQ(r.CodeDossier, QStringLiteral("c"));
    // The key must reach the service unchanged, after the text.
    EXPECT_EQ(yav->Appels(QStringLiteral("ERP.DecrypterChaineConnexion")).at(0).Arguments,
              (QStringList{QStringLiteral("XYZ"), QStringLiteral("cle")}));
    // A text unknown to the double gives an empty record and a message, and no exception reaches
    // the caller, who must therefore look at the fields or the message.
    const TZuvChaineCnxAES128 vide =
        erp.DecrypterChaineConnexion(QStringLiteral("???"), QStringLiteral("cle"));
    EXPECT_TRUE(vide.Login.isEmpty() && vide.MotDePasse.isEmpty() && vide.CodeDossier.isEmpty());
    EXPECT_EQ(erp.MessageErreur(), QStringLiteral("Chaîne de connexion illisible"));
}

} // namespace
