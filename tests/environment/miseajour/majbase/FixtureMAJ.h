// Fixtures of the upgrade engine tests: steps registered by name, a firm folder with its scripts
// and a dossier base at version 310.
#pragma once
#include "data/U_UtilsDiversDonnees.h"
#include "data/U_UtilsDiversRequetes.h"
#include "data/U_ZuvDataBase.h"
#include "environment/miseajour/U_ExecuterDB.h"
#include "environment/miseajour/U_GardeMiseAJour.h"
#include "environment/miseajour/U_MAJBase.h"
#include "foundation/noyau/U_JournalErreurs.h"
#include "foundation/noyau/U_LigneCommande.h"
#include "foundation/noyau/U_Test.h"
#include "platform/CodePages.h"
#include "platform/Plateforme.h"
#include "platform/jet/JetDAO.h"
#include "platform/jet/JetStore.h"
#include "tests/environment/support/FichiersEtBases.h"
#include "tests/support/BasesFamilles.h"
#include "tests/support/Dossiers.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtCore/QElapsedTimer>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QProcess>
#include <QtCore/QThread>
#include <csignal>
#include <gtest/gtest.h>

namespace test_maj {

// ---- Steps registered by the tests ----

struct TraceEtapes {
    int compactions = 0;
    QString param, donnees;
    bool avecDB = false;
    bool tuer = false;         // TEtapeMort and TEtapeFichier kill the process (child processes only)
    bool echecFichier = false; // TEtapeFichier fails after its change and stops the upgrade
};
inline TraceEtapes& traces() {
    static TraceEtapes t;
    return t;
}

class TEtapeTest : public TExecuterDB {
public:
    void Executer() override {
        traces().param = Param;
        traces().donnees = Donnees;
        traces().avecDB = DB != nullptr;
        if (DB)
            DB->Executer(QStringLiteral("INSERT INTO TRACE (TXT) VALUES (\"etape\")"));
    }
};
class TEtapeEchec : public TExecuter {
public:
    void Executer() override { throw EGestion(QStringLiteral("échec de l'étape")); }
};
class TEtapeSecu : public TExecuter {
public:
    void Executer() override { throw EErreurMajSecuCol10(QStringLiteral("colonnes de sécurité")); }
};
class TEtapeCompaction : public TExecuter {
public:
    void Executer() override { ++traces().compactions; }
};
class TEtapeMort : public TExecuter {
public:
    void Executer() override {
        if (traces().tuer)
            ::raise(SIGKILL);
    }
};
class TEtapeLente : public TExecuter {
public:
    void Executer() override { QThread::msleep(400); }
};

// A step with transactional blocks of its own on the base, through a database component of its
// own: the first one is committed, the second abandoned by the step's failure.
class TEtapeBlocs : public TExecuter {
public:
    void Executer() override {
        const std::unique_ptr<TZuvDataBase> db = CreerDataBase(
            Param, QStringLiteral("DB_MAJ_TEST"), true, QString(), QFileInfo(Param).path() + u'/', QString());
        {
            TBlocTransactionnel bloc(*db);
            ExecuterSQLDAL(*db, QStringLiteral("INSERT INTO TRACE (TXT) VALUES (\"bloc\")"));
            bloc.Valider();
        }
        TBlocTransactionnel bloc(*db);
        ExecuterSQLDAL(*db, QStringLiteral("INSERT INTO TRACE (TXT) VALUES (\"abandonné\")"));
        throw EGestion(QStringLiteral("bloc abandonné"));
    }
};

// A step given the base that works on the file, as the security-columns step does: a backup, a
// compaction, its change, and on a failure the backup put back and the upgrade stopped.
class TEtapeFichier : public TExecuterDB {
public:
    void Executer() override {
        const QString sauvegarde = CheminSauvegarde();
        TFermetureDB fermeture{this};
        try {
            Sauvegarder(sauvegarde);
            Compacter();
            DB->Executer(QStringLiteral("INSERT INTO TRACE (TXT) VALUES (\"fichier\")"));
            if (traces().tuer)
                ::raise(SIGKILL);
            if (traces().echecFichier)
                throw EGestion(QStringLiteral("colonne refusée"));
            SupprimerFichier(sauvegarde);
        } catch (const std::exception& e) {
            if (DB && DB->DAO().Ouverte())
                DB->DAO().Close();
            DB = nullptr;
            Restaurer(sauvegarde);
            throw EErreurMajSecuCol10(QStringLiteral("échec sur le fichier : ") + MessageException(e));
        }
    }
};

inline void enregistrerEtapes() {
    static const bool fait = [] {
        EnregistrerMoteurJet();
        EnregistrerClasseExecuter<TEtapeTest>(QStringLiteral("TEtapeTest"));
        EnregistrerClasseExecuter<TEtapeEchec>(QStringLiteral("TEtapeEchec"));
        EnregistrerClasseExecuter<TEtapeSecu>(QStringLiteral("TEtapeSecu"));
        EnregistrerClasseExecuter<TEtapeCompaction>(QStringLiteral("TCompacterDatabase"));
        EnregistrerClasseExecuter<TEtapeLente>(QStringLiteral("TEtapeLente"));
        EnregistrerClasseExecuter<TEtapeMort>(QStringLiteral("TEtapeMort"));
        EnregistrerClasseExecuter<TEtapeBlocs>(QStringLiteral("TEtapeBlocs"));
        EnregistrerClasseExecuter<TEtapeFichier>(QStringLiteral("TEtapeFichier"));
        return true;
    }();
    (void)fait;
}

using test::colonne;
using test::creerBase;
using test::ecrireAnsi;

inline const QString donneesTest = QStringLiteral("; données de test\n"
                                                  "@AUTRE\n"
                                                  "ligne sautée\n"
                                                  "COL\n"
                                                  "1\n"
                                                  "@ref\n"
                                                  "ligne toujours sautée\n"
                                                  "\n"
                                                  "; colonnes\n"
                                                  "CODE;LIB\n"
                                                  "\"A\";\"un; deux\"\n"
                                                  "\"B\";\"Bé\"\n"
                                                  "@U\n"
                                                  "\n"
                                                  "LIB\n"
                                                  "vieux NOUVELLE \"VALEUR\"\n"
                                                  "@VIDE\n"
                                                  "@FIN\n"
                                                  "COL\n"
                                                  "1\n");

// A firm folder: Base/ with the scripts, A0001/D_COMPTA.MDB at version 310.
class MiseAJourJet : public ::testing::Test {
protected:
    void SetUp() override {
        enregistrerEtapes();
        traces() = {};
        repBase = dossier.fichier(QStringLiteral("Base"));
        QDir().mkpath(repBase);
        ModifierParametre(QStringLiteral("/REPBASE="), repBase, QStringLiteral("="));
        ASSERT_TRUE(InitialiserFichierErreurs(dossier.chemin(), QStringLiteral("maj.rpt"), true));
        repDossier = dossier.fichier(QStringLiteral("A0001"));
        base = repDossier + QStringLiteral("/D_COMPTA.MDB");
        creerBaseDossier();
        ecrireAnsi(repBase + QStringLiteral("/donnees.ver"), donneesTest);
    }
    // The dossier base at version 310 (made again when it exists): the firm's dossier base, with the
    // tables these tests' scripts write (T, TRACE, REF, U) and the parameters also under their former
    // name PARAMETRE, as a base kept both from before PARAMETRE_COMPTA.
    void creerBaseDossier() {
        QFile::remove(base);
        TJetStore s = test::creerBaseFamille(QStringLiteral("D_COMPTA"), base);
        for (const char* sql :
             {"UPDATE VERSION SET VER_NUM = 310", "CREATE TABLE T (A TEXT(50), N LONG)",
              "CREATE TABLE TRACE (TXT TEXT(50))",
              "CREATE TABLE REF (CODE TEXT(10), LIB TEXT(50), CONSTRAINT PK PRIMARY KEY (CODE))",
              "CREATE TABLE U (CODE TEXT(10), LIB TEXT(50))",
              // hors-description: the parameters' former table, beside the later one.
              "CREATE TABLE PARAMETRE (PAR_NIV_ANA LONG)",
              "INSERT INTO PARAMETRE_COMPTA (PAR_CODE, PAR_NIV_ANA) VALUES (1, 0)"})
            s.executer(QString::fromLatin1(sql));
    }
    void TearDown() override { FermerFichierErreurs(); }

    void script(const QString& texte) { ecrireAnsi(repBase + QStringLiteral("/DB_D_COMPTA.ver"), texte); }
    TResultatMiseAJour executer(int version = 310, const QString& nom = QStringLiteral("D_COMPTA")) {
        TMiseAJourBase maj;
        maj.Emplacement = EmplacementBase(repDossier + u'/' + nom + QStringLiteral(".MDB"));
        maj.Donnees = repBase + QStringLiteral("/donnees.ver");
        maj.CurrVer = version;
        return maj.Executer();
    }
    QString journal() const { return AnsiVersUnicode(test::lireFichier(NomFichierErreurs())); }
    QString version() const {
        return colonne(base, QStringLiteral("SELECT VER_NUM FROM VERSION")).join(u',');
    }
    QStringList journalBase() const {
        return colonne(base, QStringLiteral("SELECT TXT FROM TRACE ORDER BY TXT"));
    }
    QString reprise() const { return TJetStore(base).propriete(QStringLiteral("MiseAJourReprise")); }
    bool marqueurs() const {
        return QFileInfo::exists(repDossier + QStringLiteral("/D_COMPTA.MAJ")) ||
               QFileInfo::exists(repDossier + QStringLiteral("/D_COMPTA.UTL"));
    }

    test::DossierTemporaire dossier;
    QString repBase, repDossier, base;
};

} // namespace test_maj
