// The text rules of a base opened anew: in place for every table a statement writes, itself or
// through the triggers of a relation, and again after a rollback or a change of structure made by
// another connection took them away, or a change of structure made by this one changed a column
// that a statement the connection keeps prepared writes; and kept by the default of a column a
// table is widened with.
#include "FixtureJet.h"
#include "platform/Plateforme.h"
#include "platform/jet/JetFonctions.h"
#include "tests/support/ImpressionQString.h"
#include <QtCore/QFile>
#include <csignal>
#include <functional>
#include <sqlite3.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <utility>

namespace {

// Another connection renames a column and shrinks it, as another program's upgrade would.
void ChangerAilleurs(const QString& chemin) {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(QFile::encodeName(chemin).constData(), &db), SQLITE_OK);
    jet::EnregistrerFonctionsJet(db);
    char* erreur = nullptr;
    const int rc = sqlite3_exec(
        db,
        "ALTER TABLE LIGNE RENAME COLUMN LI_LIB TO LI_TEXTE; UPDATE MSysJetColonnes SET "
        "nom_colonne = 'LI_TEXTE', taille = 3 WHERE nom_table = 'LIGNE' AND nom_colonne = 'LI_LIB'",
        nullptr, nullptr, &erreur);
    EXPECT_EQ(rc, SQLITE_OK) << (erreur ? erreur : "");
    sqlite3_free(erreur);
    sqlite3_close(db);
}

// A statement, or a change made through the DAO face.
using TEcriture = std::function<void(TJetStore&)>;
TEcriture Jet(const char* jet) {
    return [jet](TJetStore& s) { s.executer(QString::fromUtf8(jet)); };
}
// A row added without LI_LIB nor LI_CODE, which takes their defaults.
void AjouterLigneParDefaut(TJetStore& s) {
    s.executer(QStringLiteral("INSERT INTO LIGNE (LI_COMPTE) VALUES ('411')"));
}
TColonneJet ChampTexte(const char* nom, int taille, const char* defaut) {
    TColonneJet c;
    c.nom = QLatin1String(nom);
    c.type = TTypeJet::Texte;
    c.taille = taille;
    c.defaut = QLatin1String(defaut);
    return c;
}

struct CasRegles {
    const char* nom;
    std::function<void(TJetStore&, const QString&)> preparer;
    TEcriture refusee;           // too long for a column it writes
    TEcriture acceptee;          // then runs
    std::string controle;        // counts 1 when only the accepted statement wrote
    const char* nomme = nullptr; // what the refusal names, besides the rule broken
};

// A table whose name holds an accented small letter, or a letter that upper-cases into others (ß
// into SS, ı into I, a ligature into its letters), made under one name and written under another
// that SQLite takes for it: its own rules, never another table's.
CasRegles TableNommee(const char* nom, const char* creee, const char* ecrite) {
    const QString c = QString::fromUtf8(creee), e = QString::fromUtf8(ecrite);
    return {
        nom,
        [c](TJetStore& s, const QString&) {
            s.executer(QStringLiteral("CREATE TABLE [%1] (N_LIB TEXT(3))").arg(c));
        },
        [e](TJetStore& s) { s.executer(QStringLiteral("INSERT INTO [%1] (N_LIB) VALUES ('abcd')").arg(e)); },
        [e](TJetStore& s) { s.executer(QStringLiteral("INSERT INTO [%1] (N_LIB) VALUES ('abc')").arg(e)); },
        "SELECT COUNT(*) FROM [" + std::string(creee) + "]"};
}

const CasRegles kCasRegles[] = {
    {"ParLaCascadeDUneRelation", [](TJetStore&, const QString&) {},
     Jet("UPDATE T_COMPTE SET CPT_CODE = '41100' WHERE CPT_CODE = '411'"),
     Jet("UPDATE T_COMPTE SET CPT_CODE = '4110' WHERE CPT_CODE = '411'"),
     "SELECT COUNT(*) FROM LIGNE WHERE LI_COMPTE = '4110'"},
    {"ApresUneAnnulation",
     [](TJetStore& s, const QString&) {
         TJetTransaction t(s); // rolled back with the rules it made
         s.executer(QStringLiteral("INSERT INTO LIGNE (LI_LIB) VALUES ('b')"));
     },
     Jet("INSERT INTO LIGNE (LI_LIB) VALUES ('abcdefg')"),
     Jet("INSERT INTO LIGNE (LI_LIB) VALUES ('abcdef')"), "SELECT COUNT(*) FROM LIGNE WHERE LI_LIB <> 'a'"},
    {"StructureChangeeParUneAutreConnexion",
     [](TJetStore& s, const QString& chemin) {
         s.executer(QStringLiteral("INSERT INTO LIGNE (LI_LIB) VALUES ('b')")); // rules naming LI_LIB
         s.executer(QStringLiteral("DELETE FROM LIGNE WHERE LI_LIB = 'b'"));
         ChangerAilleurs(chemin);
     },
     Jet("INSERT INTO LIGNE (LI_TEXTE) VALUES ('abcd')"), Jet("INSERT INTO LIGNE (LI_TEXTE) VALUES ('abc')"),
     "SELECT COUNT(*) FROM LIGNE WHERE LI_TEXTE <> 'a'"},
    {"InstructionGardeeApresUnChangementDeStructure",
     [](TJetStore& s, const QString&) {
         // kept with LI_LIB of 6 characters, where its value needs no rule
         s.executer(QStringLiteral("UPDATE LIGNE SET LI_LIB = 'bcdef' WHERE LI_LIB = 'z'"));
         s.executer(QStringLiteral("ALTER TABLE LIGNE ALTER COLUMN LI_LIB TEXT(3)"));
     },
     Jet("UPDATE LIGNE SET LI_LIB = 'abcd' WHERE LI_LIB = 'a'"),
     Jet("UPDATE LIGNE SET LI_LIB = 'abc' WHERE LI_LIB = 'a'"),
     "SELECT COUNT(*) FROM LIGNE WHERE LI_LIB = 'abc'"},
    TableNommee("TableAuNomAccentue", "Opérations", "OPéRATIONS"),
    TableNommee("TableAuNomAvecEszett", "Maß", "Maß"),
    TableNommee("TableAuNomAvecEszettEcritAutrement", "Straße", "STRAßE"),
    TableNommee("TableAuNomAvecIPointe", "ıd", "ıD"),
    TableNommee("TableAuNomAvecLigature", "ﬁn", "ﬁN"),
    // two tables whose names upper-case alike: the rules made for one are not the other's
    {"DeuxTablesAuxNomsVoisins",
     [](TJetStore& s, const QString&) {
         s.executer(QStringLiteral("CREATE TABLE MASS (N_LIB TEXT(10))"));
         s.executer(QStringLiteral("CREATE TABLE [Maß] (N_LIB TEXT(3))"));
         try { // makes the rules of MASS
             s.executer(QStringLiteral("INSERT INTO MASS (N_LIB) VALUES ('abcdefghijk')"));
         } catch (const EJetStore&) {
         }
     },
     Jet("INSERT INTO [Maß] (N_LIB) VALUES ('abcd')"), Jet("INSERT INTO MASS (N_LIB) VALUES ('abcd')"),
     "SELECT COUNT(*) FROM MASS"},
    // the moment as a text of more than 6 characters
    {"MaintenantDansUnTexteCourt", [](TJetStore&, const QString&) {},
     Jet("INSERT INTO LIGNE (LI_LIB) VALUES (Now())"), Jet("INSERT INTO LIGNE (LI_LIB) VALUES ('abcdef')"),
     "SELECT COUNT(*) FROM LIGNE WHERE LI_LIB = 'abcdef'"},
    // the row already there would hold the default of the column added
    {"DefautDUnChampAjoute", [](TJetStore&, const QString&) {},
     Jet("ALTER TABLE LIGNE ADD COLUMN LI_CODE TEXT(2) DEFAULT 'abc'"),
     Jet("ALTER TABLE LIGNE ADD COLUMN LI_CODE TEXT(3) DEFAULT 'abc'"),
     "SELECT COUNT(*) FROM LIGNE WHERE LI_CODE = 'abc'", "LI_CODE"},
    // every row added without the column would break its rule
    {"DefautDUnChampModifie", [](TJetStore&, const QString&) {},
     Jet("ALTER TABLE LIGNE ALTER COLUMN LI_LIB TEXT(3) DEFAULT 'abcd'"),
     [](TJetStore& s) {
         s.executer(QStringLiteral("ALTER TABLE LIGNE ALTER COLUMN LI_LIB TEXT(4) DEFAULT 'abcd'"));
         AjouterLigneParDefaut(s);
     },
     "SELECT COUNT(*) FROM LIGNE WHERE LI_LIB = 'abcd'", "LI_LIB"},
    {"DefautDonneParLaFaceDAO", [](TJetStore&, const QString&) {},
     [](TJetStore& s) {
         s.modifierProprietesChamp(QStringLiteral("LIGNE"), QStringLiteral("LI_LIB"),
                                   QStringLiteral("\"abcdefg\""), false, true);
     },
     [](TJetStore& s) {
         s.modifierProprietesChamp(QStringLiteral("LIGNE"), QStringLiteral("LI_LIB"),
                                   QStringLiteral("\"abcdef\""), false, true);
         AjouterLigneParDefaut(s);
     },
     "SELECT COUNT(*) FROM LIGNE WHERE LI_LIB = 'abcdef'", "LI_LIB"},
    {"ChampAjouteParLaFaceDAO", [](TJetStore&, const QString&) {},
     [](TJetStore& s) { s.ajouterChamp(QStringLiteral("LIGNE"), ChampTexte("LI_CODE", 2, "\"abc\"")); },
     [](TJetStore& s) {
         s.ajouterChamp(QStringLiteral("LIGNE"), ChampTexte("LI_CODE", 3, "\"abc\""));
         AjouterLigneParDefaut(s);
     },
     "SELECT COUNT(*) FROM LIGNE WHERE LI_CODE = 'abc'", "LI_CODE"},
};

void PrintTo(const CasRegles& c, std::ostream* os) {
    *os << c.nom;
}

// Two tables tied by a relation whose changes cascade, on a connection of their own.
class TablesReliees : public BaseJetTest {
protected:
    void SetUp() override {
        BaseJetTest::SetUp();
        for (const char* jet :
             {"CREATE TABLE T_COMPTE (CPT_CODE TEXT(10), CONSTRAINT PK PRIMARY KEY (CPT_CODE))",
              "CREATE TABLE LIGNE (LI_COMPTE TEXT(4), LI_LIB TEXT(6))", "INSERT INTO T_COMPTE VALUES ('411')",
              "INSERT INTO LIGNE VALUES ('411', 'a')"})
            store().executer(QString::fromUtf8(jet));
        store().creerRelation({QStringLiteral("COMPTELIGNE"),
                               QStringLiteral("T_COMPTE"),
                               {QStringLiteral("CPT_CODE")},
                               QStringLiteral("LIGNE"),
                               {QStringLiteral("LI_COMPTE")},
                               TRelationJet::MiseAJourEnCascade});
        store_.emplace(chemin_); // a connection of its own: no rule made yet
    }
};

class ReglesEcriture : public TablesReliees, public ::testing::WithParamInterface<CasRegles> {};

TEST_P(ReglesEcriture, EnPlaceAvantLEcriture) {
    const CasRegles& c = GetParam();
    c.preparer(store(), chemin_);
    try {
        c.refusee(store());
        ADD_FAILURE() << "accepté";
    } catch (const EJetStore& e) {
        EXPECT_EQ(e.categorie(), TCategorieJet::Contrainte) << e.message().toStdString();
        EXPECT_TRUE(e.message().startsWith(QStringLiteral("Le champ est trop petit")))
            << e.message().toStdString();
        if (c.nomme)
            EXPECT_TRUE(e.message().contains(QLatin1String(c.nomme))) << e.message().toStdString();
    }
    c.acceptee(store());
    EXPECT_EQ(compter(QString::fromStdString(c.controle)), 1);
}

// A write that cannot be prepared reports the engine's own reason, in the store's words.
TEST_F(TablesReliees, EcritureImpossibleDitPourquoi) {
    const std::pair<const char*, const char*> cas[] = {
        {"DELETE FROM ABSENTE", "La table \"ABSENTE\" est introuvable."},
        {"UPDATE LIGNE SET LI_ABSENT = 'x'", "Le champ \"LI_ABSENT\" est introuvable."},
    };
    for (const auto& [jet, message] : cas) {
        try {
            store().executer(QString::fromUtf8(jet));
            ADD_FAILURE() << "accepté : " << jet;
        } catch (const EJetStore& e) {
            EXPECT_EQ(e.categorie(), TCategorieJet::Syntaxe) << jet;
            EXPECT_EQ(e.message().toStdString(), std::string(message)) << jet;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Cas, ReglesEcriture, ::testing::ValuesIn(kCasRegles),
                         [](const ::testing::TestParamInfo<CasRegles>& i) {
                             return std::string(i.param.nom);
                         });

// ---------------------------------------------------------------------------------------------
// A write that waits for another process's change of structure
// ---------------------------------------------------------------------------------------------
// Another process on the base, forked before this one opens it: on demand it changes the structure
// in a unit (statements separated by "; ") and holds the unit, then commits it.
class AutreProcessus {
public:
    AutreProcessus(const QString& chemin, const QString& changement) {
        int ordres[2], reponses[2];
        if (pipe(ordres) != 0 || pipe(reponses) != 0)
            return;
        pid_ = fork();
        if (pid_ == 0) {
            close(ordres[1]);
            close(reponses[0]);
            TJetStore s(chemin);
            char ordre = 0;
            while (read(ordres[0], &ordre, 1) == 1) {
                char reponse = 'p';
                try {
                    if (ordre == 'c') {
                        s.debutUnite();
                        for (const QString& instruction : changement.split(QStringLiteral("; ")))
                            s.executer(instruction);
                    } else {
                        s.validerUnite();
                    }
                } catch (const EJetStore&) {
                    reponse = 'e';
                }
                if (write(reponses[1], &reponse, 1) != 1)
                    _exit(3);
            }
            _exit(0);
        }
        close(ordres[0]);
        close(reponses[1]);
        ordres_ = ordres[1];
        reponses_ = reponses[0];
    }
    ~AutreProcessus() {
        if (pid_ > 0) {
            kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
        }
        close(ordres_);
        close(reponses_);
    }
    // The change made, its unit held; true when it went through.
    bool changer() { return ordonner('c'); }
    // The unit committed.
    void lacher() {
        const char v = 'v';
        if (write(ordres_, &v, 1) != 1)
            ADD_FAILURE() << "l'autre processus ne répond plus";
    }
    bool lache() {
        char r = 0;
        return read(reponses_, &r, 1) == 1 && r == 'p';
    }

private:
    bool ordonner(char ordre) { return write(ordres_, &ordre, 1) == 1 && lache(); }
    pid_t pid_ = -1;
    int ordres_ = -1, reponses_ = -1;
};

struct CasChangementAttendu {
    const char* nom;
    const char* structure;  // T, with the row K = 'a'
    const char* changement; // by the other process
    const char* avant;      // by this one before the change: kept, or its rules made (refused)
    const char* ecriture;   // waits for the change
    const char* refus;      // what its refusal says (null: written)
    const char* lecture;    // T's row 'a' read back after it
};

const CasChangementAttendu kCasChangement[] = {
    {"TexteRenduNombreInstructionGardee", "CREATE TABLE T (K TEXT(10), X TEXT(10))",
     "ALTER TABLE T ALTER COLUMN X LONG", "UPDATE T SET X = 'xyz' WHERE K = 'b'",
     "UPDATE T SET X = 'abc' WHERE K = 'a'",
     "Type incompatible : la valeur \"abc\" n'est pas un nombre pour le champ \"X\" (LONG)", "a|5"},
    {"TexteRenduNombreConnexionNeuve", "CREATE TABLE T (K TEXT(10), X TEXT(10))",
     "ALTER TABLE T ALTER COLUMN X LONG", nullptr, "UPDATE T SET X = '12,5' WHERE K = 'a'", nullptr, "a|12"},
    {"TableRefaiteReglesFaites", "CREATE TABLE T (K TEXT(10), X TEXT(10))",
     "DROP TABLE T; CREATE TABLE T (K TEXT(10), X YESNO); INSERT INTO T (K) VALUES ('a')",
     "INSERT INTO T (K, X) VALUES ('b', 'abcdefghijk')", "UPDATE T SET X = 'abc' WHERE K = 'a'",
     "Type incompatible : la valeur \"abc\" n'est pas un nombre pour le champ \"X\" (YESNO)", "a|false"},
    {"ColonneRetireeReglesFaites", "CREATE TABLE T (K TEXT(10), X TEXT(3), Z TEXT(5))",
     "ALTER TABLE T DROP COLUMN Z", "UPDATE T SET X = 'abcd' WHERE K = 'b'",
     "UPDATE T SET X = 'abcd' WHERE K = 'a'", "Le champ est trop petit", "a|5"},
    {"ColonneRetireeNombre", "CREATE TABLE T (K TEXT(10), X TEXT(3), N LONG, Z LONG)",
     "ALTER TABLE T DROP COLUMN Z", "UPDATE T SET N = 'abc' WHERE K = 'b'",
     "UPDATE T SET N = '76,5' WHERE K = 'a'", nullptr, "a|5|76"},
};

void PrintTo(const CasChangementAttendu& c, std::ostream* os) {
    *os << c.nom;
}

class ChangementAttendu : public BaseJetTest, public ::testing::WithParamInterface<CasChangementAttendu> {
protected:
    void TearDown() override { DefinirCrochetArretPourTests({}); }
};

// Judged by the new structure's rules: refused with their text, naming a column it writes, or
// converted as they convert; never written by the rules of the structure it was first looked at
// on (a text in a number column), never refused by a rule naming a column gone.
TEST_P(ChangementAttendu, JugeeSurLaNouvelleStructure) {
    const CasChangementAttendu& c = GetParam();
    store().executer(QString::fromUtf8(c.structure));
    store().executer(QStringLiteral("INSERT INTO T (K, X) VALUES ('a', '5')"));
    if (QString::fromUtf8(c.structure).contains(QLatin1String(" N LONG")))
        store().executer(QStringLiteral("UPDATE T SET N = 5"));
    store_.reset();
    AutreProcessus autre(chemin_, QString::fromUtf8(c.changement));
    store_.emplace(chemin_);
    if (c.avant) {
        try {
            store().executer(QString::fromUtf8(c.avant));
        } catch (const EJetStore&) { // its rules made
        }
    }
    ASSERT_TRUE(autre.changer());
    // the other process lets its change go once this write waits for it
    bool attendue = false;
    DefinirCrochetArretPourTests([&](TMomentArret moment, const QString&) {
        if (moment == TMomentArret::BaseAttendue && !attendue) {
            attendue = true;
            autre.lacher();
        }
    });
    QString refus;
    try {
        store().executer(QString::fromUtf8(c.ecriture));
    } catch (const EJetStore& e) {
        refus = e.message();
    }
    DefinirCrochetArretPourTests({});
    EXPECT_TRUE(attendue);
    EXPECT_TRUE(autre.lache());
    if (c.refus)
        EXPECT_TRUE(refus.startsWith(QString::fromUtf8(c.refus))) << refus.toStdString();
    else
        EXPECT_EQ(refus, QString());
    const TJetResultat r = store().requete(QStringLiteral("SELECT * FROM T WHERE K = 'a'"));
    ASSERT_EQ(r.lignes.size(), 1);
    QStringList valeurs;
    for (const QVariant& v : r.lignes[0])
        valeurs << v.toString();
    EXPECT_EQ(valeurs.join(u'|'), QString::fromUtf8(c.lecture));
}

INSTANTIATE_TEST_SUITE_P(Cas, ChangementAttendu, ::testing::ValuesIn(kCasChangement),
                         [](const ::testing::TestParamInfo<CasChangementAttendu>& i) {
                             return std::string(i.param.nom);
                         });

} // namespace
