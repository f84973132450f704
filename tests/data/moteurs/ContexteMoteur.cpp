/*
 * Builds a new base for one of four engines and gives the conformance cases a common way to drive
 * it. Ouvrir picks the context; its constructor writes the structure file, prepares an empty store
 * or schema, opens base_ on it and then sets the flags where the engine differs from Jet.
 * Statements of a case go through base_, while the changes made "ailleurs" on the file engines use
 * a separate SQLite connection to the same file. The web service context reuses the Jet one, with
 * an HTTP service placed between the engine and the file. Teardown order matters for the service
 * and for the MariaDB schema.
 */
#include "tests/data/moteurs/ContexteMoteur.h"
#include "data/U_EnregistrementDonnees.h"
#include "data/U_UtilsDiversDonnees.h"
#include "data/U_UtilsDiversRequetes.h"
#include "data/webservice/U_ZuvMoteurWebService.h"
#include "platform/Exception.h"
#include "platform/jet/JetComparaisons.h"
#include "platform/jet/JetStore.h"
#include "tests/support/Serveur.h"
#include <QtCore/QCoreApplication>
#include <QtCore/QFile>
#include <QtCore/QHash>
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <utility>

namespace {

// The structure file lists the tables of the dialect cases (scratch tables, T_COMPTE named apart
// from the firm's account table) and names the counter of COMPTEUR, as
// the firm's structure files do.
const char* const kStructure = "#STRUCTURE VERSION: 1\n"
                               "COMPTEUR;NUM;AUTOINC;;N;O;\n"
                               "COMPTEUR;LIB;VARCHAR;20;O;N;\n"
                               "CLIENT;ID;INTEGER;;N;N;\n"
                               "CLIENT;NOM;VARCHAR;20;O;N;\n"
                               "CLIENT;CP;VARCHAR;5;O;N;\n"
                               "CLIENT;NE;DATETIME;;O;N;\n"
                               "UN;ID;INTEGER;;N;N;\n"
                               "LIGNE;ID;INTEGER;;N;N;\n"
                               "LIGNE;CLI;INTEGER;;N;N;\n"
                               "LIGNE;QTE;INTEGER;;N;N;\n"
                               "LIGNE;ORDRE;INTEGER;;N;N;\n"
                               "T_COMPTE;ID;INTEGER;;N;N;\n"
                               "T_COMPTE;CLI;INTEGER;;N;N;\n"
                               "T_COMPTE;SOLDE;INTEGER;;N;N;\n"
                               "PLAGES_OCTET;ID;INTEGER;;N;N;\n"
                               "PLAGES_OCTET;N_VALEUR;SMALLINT;;N;N;\n"
                               "PLAGES_ENTIER;ID;INTEGER;;N;N;\n"
                               "PLAGES_ENTIER;N_VALEUR;INTEGER;;N;N;\n"
                               "PLAGES_LONG;ID;INTEGER;;N;N;\n"
                               "PLAGES_LONG;N_VALEUR;BIGINT;;N;N;\n"
                               "PLAGES_SIMPLE;ID;INTEGER;;N;N;\n"
                               "PLAGES_SIMPLE;N_VALEUR;FLOAT;;N;N;\n"
                               "PLAGES_MONNAIE;ID;INTEGER;;N;N;\n"
                               "PLAGES_MONNAIE;N_VALEUR;FLOAT;;N;N;\n"
                               "EXTREMES;ID;INTEGER;;N;N;\n"
                               "EXTREMES;N_OCTET;SMALLINT;;N;N;\n"
                               "EXTREMES;N_LONG;INTEGER;;N;N;\n"
                               "EXTREMES;N_GRAND;INTEGER;;N;N;\n"
                               "EXTREMES;N_SIMPLE;FLOAT;;N;N;\n"
                               "EXTREMES;N_REEL;FLOAT;;N;N;\n"
                               "PROFIL;CODE;VARCHAR;10;N;O;\n"
                               "PROFIL;LIB;VARCHAR;20;O;N;\n"
                               "EVOLUTION;DOS;VARCHAR;4;N;O;\n"
                               "EVOLUTION;CODE;VARCHAR;10;N;O;\n"
                               "EVOLUTION;CODE_EVO;VARCHAR;10;O;N;\n"
                               "SAISIES;ID;INTEGER;;N;N;\n"
                               "SAISIES;D;DATETIME;;O;N;\n"
                               "SAISIES;N;INTEGER;;O;N;\n"
                               "SAISIES;R;FLOAT;;O;N;\n"
                               "SAISIES;M;FLOAT;;O;N;\n"
                               "SAISIES;B;BOOLEAN;;O;N;\n"
                               "#INDEX\n"
                               "COMPTEUR;PK;P;NUM;A\n"
                               "PLAGES_OCTET;PK;P;ID;A\n"
                               "PLAGES_ENTIER;PK;P;ID;A\n"
                               "PLAGES_LONG;PK;P;ID;A\n"
                               "PLAGES_SIMPLE;PK;P;ID;A\n"
                               "PLAGES_MONNAIE;PK;P;ID;A\n"
                               "EXTREMES;PK;P;ID;A\n"
                               "PROFIL;PK;P;CODE;A\n"
                               "EVOLUTION;PK;P;DOS;A;CODE;A\n"
                               "SAISIES;PK;P;ID;A\n";

// Quotes a text as an SQL literal by doubling its apostrophes: L'eau becomes 'L''eau'. Identifiers
// are not its business; callers put those between double quotes themselves.
QString LitteralSqliteTest(const QString& texte) {
    return u'\'' + QString(texte).replace(u'\'', QStringLiteral("''")) + u'\'';
}

// Runs statements on a base file through a connection of its own, as another program would.
void SQLiteAilleurs(const QString& chemin, const QString& sql) {
    sqlite3* db = nullptr;
    // Without the CREATE flag a wrong path fails here instead of yielding a new empty base.
    // ASSERT_EQ leaves the function by a plain return, which is why this helper has to return
    // void.
    ASSERT_EQ(sqlite3_open_v2(QFile::encodeName(chemin).constData(), &db, SQLITE_OPEN_READWRITE, nullptr),
              SQLITE_OK);
    jet::EnregistrerComparaisonsJet(db); // the store's text columns name its collation
    // The context keeps its own connection open on the same file, so a lock may be held: wait up
    // to 10 seconds for it before reporting busy.
    sqlite3_busy_timeout(db, 10000);
    char* erreur = nullptr;
    // sqlite3_exec runs several statements separated by semicolons and stops at the first that
    // fails; callers rely on this to send a table change and its catalogue row in one text.
    const int rc = sqlite3_exec(db, sql.toUtf8().constData(), nullptr, nullptr, &erreur);
    EXPECT_EQ(rc, SQLITE_OK) << (erreur ? erreur : "") << " : " << sql.toStdString();
    // The message stays null when the statements succeed, and sqlite3_free accepts null.
    sqlite3_free(erreur);
    sqlite3_close(db);
}

// A text written into a column of a base file by another program.
bool EcrireTexteSQLite(const QString& chemin, const QString& table, const QString& colonne, int id,
                       const QString& texte) {
    // The row is found by its ID column, so the table must have one; an id that matches no row
    // changes nothing and raises no error.
    SQLiteAilleurs(chemin, QStringLiteral("UPDATE \"%1\" SET \"%2\" = %3 WHERE ID = %4")
                               .arg(table, colonne, LitteralSqliteTest(texte))
                               .arg(id));
    // True says that this kind of base can hold the text, not that the write succeeded: a failed
    // statement is reported by the expectation in SQLiteAilleurs.
    return true;
}

// The column's SQLite declaration as the Jet store writes it.
QString DeclarationStore(const QString& typeJet) {
    // Three storage classes are enough: LONG, BYTE and SHORT give INTEGER, TEXT(20) gives TEXT by
    // its prefix, and anything else, such as DOUBLE or CURRENCY, gives REAL.
    return typeJet == u"LONG" || typeJet == u"BYTE" || typeJet == u"SHORT" ? QStringLiteral("INTEGER")
           : typeJet.startsWith(u"TEXT")                                   ? QStringLiteral("TEXT")
                                                                           : QStringLiteral("REAL");
}

// A change made as another program that keeps the Jet store's description of the columns.
void ChangerStoreAilleurs(const QString& chemin, ContexteMoteur::TChangement changement, const QString& table,
                          const QString& colonne, const QString& typeJet) {
    // Table and column names serve twice: between double quotes as identifiers in ALTER TABLE, and
    // as text literals to match or fill the rows of MSysJetColonnes.
    const QString t = LitteralSqliteTest(table), c = LitteralSqliteTest(colonne);
    // The column and its description go together; dropping only the first would leave
    // MSysJetColonnes describing a column that no longer exists.
    const QString supprimer =
        QStringLiteral("ALTER TABLE \"%1\" DROP COLUMN \"%2\"; DELETE FROM MSysJetColonnes "
                       "WHERE nom_table = %3 AND nom_colonne = %4;")
            .arg(table, colonne, t, c);
    // The SQLite declaration keeps only the storage class, so the exact Jet type is written to
    // type_jet: BYTE and LONG are both INTEGER in the table and differ only there.
    const QString ajouter =
        QStringLiteral("ALTER TABLE \"%1\" ADD COLUMN \"%2\" %3; INSERT INTO MSysJetColonnes "
                       "(nom_table, nom_colonne, position, type_jet) VALUES (%4, %5, 99, %6);")
            .arg(table, colonne, DeclarationStore(typeJet), t, c, LitteralSqliteTest(typeJet));
    switch (changement) {
    case ContexteMoteur::TChangement::Supprimer:
        return SQLiteAilleurs(chemin, supprimer);
    case ContexteMoteur::TChangement::Ajouter:
        return SQLiteAilleurs(chemin, ajouter);
    case ContexteMoteur::TChangement::Retyper:
        // SQLite cannot change a column's type in place, so the column is dropped and added again.
        // Its values are lost and it moves to the end of the table; both texts end with a
        // semicolon so that they can be joined.
        return SQLiteAilleurs(chemin, supprimer + ajouter);
    }
}

// Context on a Jet store file. It keeps the default flags of ContexteMoteur, since those describe
// Jet's behaviour, and serves as base for the web service context, which works on the same kind of
// file.
class ContexteJet : public ContexteMoteur {
public:
    ContexteJet() : ContexteMoteur(TMoteurTeste::Jet) {
        // The structure file must be in the folder before CreerDataBase, which receives that
        // folder and the name DB_CONF.
        dossier_.ecrire(QStringLiteral("DB_CONF.STRUCT"), kStructure);
        chemin_ = dossier_.fichier(QStringLiteral("D_CONF.MDB"));
        // The new store is closed at once, so that the engine opened next makes its own connection
        // to a finished file.
        TJetStore::creer(chemin_).fermer();
        base_ =
            CreerDataBase(chemin_, nomBase(), true, QString(), dossier_.chemin(), QStringLiteral("DB_CONF"));
    }
    QString typeOctets() const override { return QStringLiteral("LONGBINARY"); }
    QString colonneCompteur(const QString& nom) const override { return nom + QStringLiteral(" COUNTER"); }
    void ecrireOctets(const QString& table, const QString& colonne, int id,
                      const QByteArray& octets) override {
        // The bytes are bound to the "?" parameter because Jet has no literal for them. The
        // temporary store is a second connection, gone at the end of the statement.
        TJetStore(chemin_).executer(
            QStringLiteral("UPDATE %1 SET %2 = ? WHERE ID = %3").arg(table, colonne).arg(id), {octets});
    }
    void changerAilleurs(TChangement changement, const QString& table, const QString& colonne,
                         const QString& typeJet) override {
        ChangerStoreAilleurs(chemin_, changement, table, colonne, typeJet);
    }
    bool ecrireTexteAilleurs(const QString& table, const QString& colonne, int id,
                             const QString& texte) override {
        // A Jet store is itself an SQLite file, so the helper for plain SQLite bases works on it
        // unchanged.
        return EcrireTexteSQLite(chemin_, table, colonne, id, texte);
    }

protected:
    // Creates no store and opens nothing: a derived context fills chemin_ and base_ itself, which
    // keeps the public constructor's base from being made for it too.
    ContexteJet(TMoteurTeste m) : ContexteMoteur(m) {}
    QString chemin_;
};

// Context whose engine talks to a loopback service, itself reading a Jet store. chemin_ still
// names the file, so the inherited ecrireOctets, changerAilleurs and ecrireTexteAilleurs reach the
// store directly, past the service.
class ContexteServiceWeb : public ContexteJet {
public:
    ContexteServiceWeb() : ContexteJet(TMoteurTeste::ServiceWeb) {
        // Removes the variable for the whole process, before the service and the engine are
        // created, so that a value inherited from the calling environment plays no part in the
        // cases.
        qunsetenv("OMBRISEL_CLE_SERVICE_WEB");
        dossier_.ecrire(QStringLiteral("DB_CONF.STRUCT"), kStructure);
        chemin_ = dossier_.fichier(QStringLiteral("service/D_CONF.MDB"));
        TJetStore::creer(chemin_).fermer();
        // The service needs an existing store and must be running before CreerDataBase, which is
        // given its URL in place of a file path.
        service_ = std::make_unique<test::ServiceWebTest>(chemin_);
        service_->repondreCatalogue(true);
        base_ = CreerDataBase(service_->url(), nomBase(), true, QString(), dossier_.chemin(),
                              QStringLiteral("DB_CONF"));
        // Makes BaseConformite::modifier take the row count from the value returned by Executer
        // instead of asking LignesAffectees afterwards.
        compteParExecuter = true;
        // Values travel as texts in the service's JSON answers: bytes that are not a text do not.
        octets = false;
        // The service does not tell its columns' widths.
        largeursBase = false;
        // The service's statements travel in a queue sent at the block's end.
        blocImmediat = false;
        lecturesRefuseesDites = false;
    }
    // Members of a derived class are destroyed before those of its base class, so service_ would
    // go before base_ if base_ were not released by hand here.
    ~ContexteServiceWeb() override {
        base_.reset(); // the engine closes before its service
    }
    // The engine takes a refusal for a connection problem and asks the person at the screen
    // whether to try again: asked as a program without a screen, it gives the refusal back.
    QString essayerStructure(const QString& sql) override {
        auto& moteur = static_cast<TZuvMoteurWebService&>(dal());
        // The dialogue handler is taken out for this one statement and put back below; leaving it
        // null would change how later refusals of the same engine are handled.
        const auto dialogue = std::exchange(moteur.DialogueErreur, nullptr);
        // The qualified name calls the base version without virtual dispatch, which would recurse.
        // That version turns a std::exception into text, so the handler is restored after a
        // refusal as well.
        const QString refus = ContexteMoteur::essayerStructure(sql);
        moteur.DialogueErreur = dialogue;
        return refus;
    }

private:
    std::unique_ptr<test::ServiceWebTest> service_;
};

// Context on a plain SQLite file, without the Jet store's description of columns: the declared
// types are those of the CREATE TABLE statements alone.
class ContexteSQLite : public ContexteMoteur {
public:
    ContexteSQLite() : ContexteMoteur(TMoteurTeste::SQLite) {
        dossier_.ecrire(QStringLiteral("DB_CONF.STRUCT"), kStructure);
        chemin_ = dossier_.fichier(QStringLiteral("C_CONF.DB"));
        sqlite3* db = nullptr;
        // Opening with the CREATE flag and closing again makes an empty base file for the engine
        // to open; no table is created here.
        sqlite3_open_v2(chemin_.toUtf8().constData(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE,
                        nullptr);
        sqlite3_close(db);
        base_ =
            CreerDataBase(chemin_, nomBase(), true, QString(), dossier_.chemin(), QStringLiteral("DB_CONF"));
        // SQLite keeps any number in a column, whatever its declared type.
        plagesNumeriques = false;
        joursJet = false;
        // Cases choose their expected results by this value: with whole numbers, 7 / 2 is 3 in
        // SQLite, but 3.5 in Jet.
        arithmetique = TArithmetique::SQLite;
        textesEcrits = TTextesEcrits::SQLite;
        // Its reference bases keep the structure file's widths.
        largeursBase = false;
    }
    QString typeOctets() const override { return QStringLiteral("BLOB"); }
    QString colonneCompteur(const QString& nom) const override {
        // SQLite accepts AUTOINCREMENT only on a column declared exactly INTEGER PRIMARY KEY, so a
        // CREATE TABLE using this text must not declare another primary key.
        return nom + QStringLiteral(" INTEGER PRIMARY KEY AUTOINCREMENT");
    }
    void changerAilleurs(TChangement changement, const QString& table, const QString& colonne,
                         const QString& typeJet) override {
        // Only LONG is translated; other Jet type names are passed as they stand, since SQLite
        // accepts any type name in a declaration.
        const QString type = typeJet == u"LONG" ? QStringLiteral("INTEGER") : typeJet;
        const QString supprimer = QStringLiteral("ALTER TABLE %1 DROP COLUMN %2;").arg(table, colonne);
        const QString ajouter = QStringLiteral("ALTER TABLE %1 ADD COLUMN %2 %3;").arg(table, colonne, type);
        // As for the Jet store, a retype is a drop followed by an add and loses the values, but
        // there is no catalogue row to keep in step.
        SQLiteAilleurs(chemin_, changement == TChangement::Supprimer ? supprimer
                                : changement == TChangement::Ajouter ? ajouter
                                                                     : supprimer + ajouter);
    }
    bool ecrireTexteAilleurs(const QString& table, const QString& colonne, int id,
                             const QString& texte) override {
        return EcrireTexteSQLite(chemin_, table, colonne, id, texte);
    }

private:
    QString chemin_;
};

// Context on a schema of its own in the private MariaDB server. Ouvrir checks that the server is
// available before building it; the constructor does not.
class ContexteMySQL : public ContexteMoteur {
public:
    ContexteMySQL() : ContexteMoteur(TMoteurTeste::MySQL) {
        dossier_.ecrire(QStringLiteral("DB_CONF.STRUCT"), kStructure);
        const test::ServeurMariaDB s = test::serveurMariaDB();
        // The process number keeps test processes running side by side apart: process 4021 works
        // in conformite_4021. Two contexts alive in one process would share the schema.
        schema_ = QStringLiteral("conformite_%1").arg(QCoreApplication::applicationPid());
        // The base is assembled step by step instead of through CreerDataBase because the schema
        // has to be created between CreerMoteur, which provides the engine, and Open, which needs
        // the schema.
        base_ = std::make_unique<TZuvDataBase>();
        base_->SetDatabaseName(nomBase());
        base_->SetRepertoireStructure(dossier_.chemin());
        base_->SetNomFichierStruct(QStringLiteral("DB_CONF"));
        base_->CreerMoteur(ClasseMoteur(TGenreMoteur::MySQL), QStringLiteral("%1:%2").arg(s.hote).arg(s.port),
                           s.motDePasse, schema_ + QStringLiteral(".MDB"), QString(), s.utilisateur);
        // Process numbers are reused, so a schema left by an interrupted run may bear the same
        // name; it is dropped so that the cases start from an empty one.
        dal().Executer(QStringLiteral("DROP DATABASE IF EXISTS ") + schema_);
        dal().Executer(QStringLiteral("CREATE DATABASE ") + schema_);
        base_->Open();
        arrondiCommeJet = false;
        joursJet = false;
        arithmetique = TArithmetique::MySQL;
        textesEcrits = TTextesEcrits::MySQL;
    }
    ~ContexteMySQL() override {
        // An exception leaving a destructor would end the whole test program, so a failed cleanup
        // is swallowed. The open block is cancelled first, then the base closed, then the schema
        // dropped through the engine.
        try {
            dal().AnnulerBlocTransactionnel();
            base_->Close();
            dal().Executer(QStringLiteral("DROP DATABASE IF EXISTS ") + schema_);
        } catch (...) {
        }
    }
    QString typeOctets() const override { return QStringLiteral("LONGBLOB"); }
    QString colonneCompteur(const QString& nom) const override {
        // MariaDB requires an AUTO_INCREMENT column to be a key, hence the primary key in the
        // column's own declaration.
        return nom + QStringLiteral(" INT AUTO_INCREMENT PRIMARY KEY");
    }
    // The server is the only keeper of its structure: a statement of any connection changes it.
    void changerAilleurs(TChangement changement, const QString& table, const QString& colonne,
                         const QString& typeJet) override {
        const QString type = typeNumerique(typeJet);
        // Unlike the two file engines, a retype here is a MODIFY, which converts the stored values
        // instead of discarding them; a case common to all engines should not depend on either
        // outcome.
        structure(changement == TChangement::Supprimer
                      ? QStringLiteral("ALTER TABLE %1 DROP COLUMN %2").arg(table, colonne)
                  : changement == TChangement::Ajouter
                      ? QStringLiteral("ALTER TABLE %1 ADD COLUMN %2 %3").arg(table, colonne, type)
                      : QStringLiteral("ALTER TABLE %1 MODIFY %2 %3").arg(table, colonne, type));
    }
    // The server keeps a number column's values numbers, whoever writes them.
    bool ecrireTexteAilleurs(const QString&, const QString&, int, const QString&) override { return false; }
    QString changerType(const QString& table, const QString& colonne, const QString& typeJet) const override {
        return QStringLiteral("ALTER TABLE %1 MODIFY %2 %3").arg(table, colonne, typeNumerique(typeJet));
    }
    QString typeNumerique(const QString& typeJet) const override {
        // BYTE needs the UNSIGNED form: it goes from 0 to 255, while a signed TINYINT stops at
        // 127. CURRENCY keeps its four decimals as an exact DECIMAL instead of a floating type.
        static const QHash<QString, QString> types = {
            {QStringLiteral("DECIMAL"), QStringLiteral("DECIMAL(28,4)")},
            {QStringLiteral("BYTE"), QStringLiteral("TINYINT UNSIGNED")},
            {QStringLiteral("SHORT"), QStringLiteral("SMALLINT")},
            {QStringLiteral("LONG"), QStringLiteral("INT")},
            {QStringLiteral("SINGLE"), QStringLiteral("FLOAT")},
            {QStringLiteral("DOUBLE"), QStringLiteral("DOUBLE")},
            {QStringLiteral("CURRENCY"), QStringLiteral("DECIMAL(19,4)")}};
        // A type not in the table comes back unchanged, so a name MariaDB already knows, such as
        // DATETIME, can be passed too.
        return types.value(typeJet, typeJet);
    }

private:
    // Schema name without the .MDB suffix that CreerMoteur is given; creation and both drops use
    // this bare form.
    QString schema_;
};

} // namespace

const char* NomMoteurTeste(TMoteurTeste m) {
    switch (m) {
    case TMoteurTeste::Jet:
        return "Jet";
    case TMoteurTeste::SQLite:
        return "SQLite";
    case TMoteurTeste::MySQL:
        return "MySQL";
    case TMoteurTeste::ServiceWeb:
        return "ServiceWeb";
    }
    // Reached only for a value outside the enumeration; the switch has no default, so a compiler
    // can warn when a new engine is not named.
    return "?";
}

// Members are destroyed in reverse order of declaration, so base_ goes before dossier_ and the
// base is released while its folder object still exists.
ContexteMoteur::~ContexteMoteur() = default;

// Registers the data layer before any engine is built, then creates the matching context. absent
// is written only when the MariaDB server is missing; on success it keeps what the caller had in
// it, so the returned pointer is the thing to test.
std::unique_ptr<ContexteMoteur> ContexteMoteur::Ouvrir(TMoteurTeste moteur, QString& absent) {
    EnregistrerCoucheDonnees();
    switch (moteur) {
    case TMoteurTeste::Jet:
        return std::make_unique<ContexteJet>();
    case TMoteurTeste::SQLite:
        return std::make_unique<ContexteSQLite>();
    case TMoteurTeste::ServiceWeb:
        return std::make_unique<ContexteServiceWeb>();
    case TMoteurTeste::MySQL:
        if (!test::serveurMariaDB().disponible()) {
            absent = QStringLiteral("no private MariaDB server (run through scripts/test)");
            return nullptr;
        }
        return std::make_unique<ContexteMySQL>();
    }
    return nullptr;
}

void ContexteMoteur::structure(const QString& sql) {
    ExecuterSQLDAL(*base_, sql);
}

// Returns an empty text on success and the exception's message on refusal. Only exceptions derived
// from std::exception are turned into text; others pass through to the caller.
QString ContexteMoteur::essayerStructure(const QString& sql) {
    try {
        structure(sql);
    } catch (const std::exception& e) {
        return MessageException(e);
    }
    return QString();
}

void ContexteMoteur::ecrireOctets(const QString& table, const QString& colonne, int id,
                                  const QByteArray& octets) {
    // Bytes 00 FF are sent as X'00ff'. Hexadecimal digits can never form a % marker, so the second
    // arg call fills only %4. Engines without this literal must override the method, as
    // ContexteJet does.
    structure(QStringLiteral("UPDATE %1 SET %2 = X'%3' WHERE ID = %4")
                  .arg(table, colonne, QString::fromLatin1(octets.toHex()))
                  .arg(id));
}
