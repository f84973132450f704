#include "tests/data/moteurs/ContexteMoteur.h"
#include "data/U_EnregistrementDonnees.h"
#include "data/U_UtilsDiversDonnees.h"
#include "data/U_UtilsDiversRequetes.h"
#include "platform/jet/JetStore.h"
#include "tests/support/Serveur.h"
#include <QtCore/QCoreApplication>
#include <QtCore/QHash>
#include <sqlite3.h>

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
                               "PLAGES;ID;INTEGER;;N;N;\n"
                               "PLAGES;N_OCTET;SMALLINT;;N;N;\n"
                               "PLAGES;N_ENTIER;INTEGER;;N;N;\n"
                               "PLAGES;N_LONG;BIGINT;;N;N;\n"
                               "PLAGES;N_SIMPLE;FLOAT;;N;N;\n"
                               "PLAGES;N_REEL;FLOAT;;N;N;\n"
                               "PLAGES;N_MONNAIE;FLOAT;;N;N;\n"
                               "#INDEX\n"
                               "COMPTEUR;PK;P;NUM;A\n"
                               "PLAGES;PK;P;ID;A\n";

class ContexteJet : public ContexteMoteur {
public:
    ContexteJet() : ContexteMoteur(TMoteurTeste::Jet) {
        dossier_.ecrire(QStringLiteral("DB_CONF.STRUCT"), kStructure);
        chemin_ = dossier_.fichier(QStringLiteral("D_CONF.MDB"));
        TJetStore::creer(chemin_).fermer();
        base_ =
            CreerDataBase(chemin_, nomBase(), true, QString(), dossier_.chemin(), QStringLiteral("DB_CONF"));
    }
    QString typeOctets() const override { return QStringLiteral("LONGBINARY"); }
    QString colonneCompteur(const QString& nom) const override { return nom + QStringLiteral(" COUNTER"); }
    void ecrireOctets(const QString& table, const QString& colonne, int id,
                      const QByteArray& octets) override {
        TJetStore(chemin_).executer(
            QStringLiteral("UPDATE %1 SET %2 = ? WHERE ID = %3").arg(table, colonne).arg(id), {octets});
    }

protected:
    ContexteJet(TMoteurTeste m) : ContexteMoteur(m) {}
    QString chemin_;
};

class ContexteServiceWeb : public ContexteJet {
public:
    ContexteServiceWeb() : ContexteJet(TMoteurTeste::ServiceWeb) {
        qunsetenv("OMBRISEL_CLE_SERVICE_WEB");
        dossier_.ecrire(QStringLiteral("DB_CONF.STRUCT"), kStructure);
        chemin_ = dossier_.fichier(QStringLiteral("service/D_CONF.MDB"));
        TJetStore::creer(chemin_).fermer();
        service_ = std::make_unique<test::ServiceWebTest>(chemin_);
        service_->repondreCatalogue(true);
        base_ = CreerDataBase(service_->url(), nomBase(), true, QString(), dossier_.chemin(),
                              QStringLiteral("DB_CONF"));
        compteParExecuter = true;
        // Values travel as texts in the service's JSON answers: bytes that are not a text do not.
        octets = false;
        // The service's statements travel in a queue sent at the block's end.
        blocImmediat = false;
    }
    ~ContexteServiceWeb() override {
        base_.reset(); // the engine closes before its service
    }

private:
    std::unique_ptr<test::ServiceWebTest> service_;
};

class ContexteSQLite : public ContexteMoteur {
public:
    ContexteSQLite() : ContexteMoteur(TMoteurTeste::SQLite) {
        dossier_.ecrire(QStringLiteral("DB_CONF.STRUCT"), kStructure);
        chemin_ = dossier_.fichier(QStringLiteral("C_CONF.DB"));
        sqlite3* db = nullptr;
        sqlite3_open_v2(chemin_.toUtf8().constData(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE,
                        nullptr);
        sqlite3_close(db);
        base_ =
            CreerDataBase(chemin_, nomBase(), true, QString(), dossier_.chemin(), QStringLiteral("DB_CONF"));
        // SQLite keeps any number in a column, whatever its declared type.
        plagesNumeriques = false;
    }
    QString typeOctets() const override { return QStringLiteral("BLOB"); }
    QString colonneCompteur(const QString& nom) const override {
        return nom + QStringLiteral(" INTEGER PRIMARY KEY AUTOINCREMENT");
    }

private:
    QString chemin_;
};

class ContexteMySQL : public ContexteMoteur {
public:
    ContexteMySQL() : ContexteMoteur(TMoteurTeste::MySQL) {
        dossier_.ecrire(QStringLiteral("DB_CONF.STRUCT"), kStructure);
        const test::ServeurMariaDB s = test::serveurMariaDB();
        schema_ = QStringLiteral("conformite_%1").arg(QCoreApplication::applicationPid());
        base_ = std::make_unique<TZuvDataBase>();
        base_->SetDatabaseName(nomBase());
        base_->SetRepertoireStructure(dossier_.chemin());
        base_->SetNomFichierStruct(QStringLiteral("DB_CONF"));
        base_->CreerMoteur(ClasseMoteur(TGenreMoteur::MySQL), QStringLiteral("%1:%2").arg(s.hote).arg(s.port),
                           s.motDePasse, schema_ + QStringLiteral(".MDB"), QString(), s.utilisateur);
        dal().Executer(QStringLiteral("DROP DATABASE IF EXISTS ") + schema_);
        dal().Executer(QStringLiteral("CREATE DATABASE ") + schema_);
        base_->Open();
    }
    ~ContexteMySQL() override {
        try {
            dal().AnnulerBlocTransactionnel();
            base_->Close();
            dal().Executer(QStringLiteral("DROP DATABASE IF EXISTS ") + schema_);
        } catch (...) {
        }
    }
    QString typeOctets() const override { return QStringLiteral("LONGBLOB"); }
    QString colonneCompteur(const QString& nom) const override {
        return nom + QStringLiteral(" INT AUTO_INCREMENT PRIMARY KEY");
    }
    QString typeNumerique(const QString& typeJet) const override {
        static const QHash<QString, QString> types = {
            {QStringLiteral("BYTE"), QStringLiteral("TINYINT UNSIGNED")},
            {QStringLiteral("SHORT"), QStringLiteral("SMALLINT")},
            {QStringLiteral("LONG"), QStringLiteral("INT")},
            {QStringLiteral("SINGLE"), QStringLiteral("FLOAT")},
            {QStringLiteral("DOUBLE"), QStringLiteral("DOUBLE")},
            {QStringLiteral("CURRENCY"), QStringLiteral("DECIMAL(19,4)")}};
        return types.value(typeJet, typeJet);
    }

private:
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
    return "?";
}

ContexteMoteur::~ContexteMoteur() = default;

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

void ContexteMoteur::ecrireOctets(const QString& table, const QString& colonne, int id,
                                  const QByteArray& octets) {
    structure(QStringLiteral("UPDATE %1 SET %2 = X'%3' WHERE ID = %4")
                  .arg(table, colonne, QString::fromLatin1(octets.toHex()))
                  .arg(id));
}
