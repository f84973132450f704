// A firm whose commons are connected for the security checks: the commons base with the security
// tables, collaborators and dossiers, opened by the common data module; the passwords given during
// a test are forgotten afterwards.
#pragma once
#include "environment/F_SaisieMotDePasse.h"
#include "environment/U_Securite.h"
#include "environment/U_TypesGestion.h"
#include "foundation/U_Cryptage.h"
#include "foundation/U_Test.h"
#include "tests/environment/communs/FixtureCommuns.h"

#include <QtCore/QQueue>

class FixtureSecurite : public FixtureCommuns {
protected:
    void SetUp() override {
        FixtureCommuns::SetUp();
        repCommun = dossier.fichier(QStringLiteral("Commun"));
        QDir().mkpath(repCommun);
        {
            TJetStore c = TJetStore::creer(fichierCommun());
            for (const char* sql : {
                     "CREATE TABLE UTILISATEUR (UTI_CODE TEXT(30), UTI_APPLI TEXT(1), UTI_DATE_HEURE DATETIME)",
                     "CREATE TABLE VERSION (VER_NUM INTEGER)",
                     "INSERT INTO VERSION (VER_NUM) VALUES (100)",
                     "CREATE TABLE COLLABORATEUR (COL_CODE TEXT(10), COL_LIB TEXT(100), COL_MDP TEXT(41))",
                     "CREATE TABLE DOSSIER (CAB_CODE TEXT(10), DOS_CODE TEXT(10), DOS_RS TEXT(50), DOS_TITRE TEXT(30), "
                     "DOS_PRENOM TEXT(50), DOS_MORALE YESNO, DOS_MDP TEXT(41))",
                     "CREATE TABLE CONTROLESECU (SOMME TEXT(20))",
                     "CREATE TABLE SECURITE (SECU_CODE TEXT(4), SECU_LIB TEXT(50))",
                     "INSERT INTO SECURITE (SECU_CODE) VALUES ('ADMI')", "INSERT INTO SECURITE (SECU_CODE) VALUES ('RIEN')",
                     "INSERT INTO SECURITE (SECU_CODE) VALUES ('SAIS')",
                     "CREATE TABLE DOSSIER_COLLABORATEUR_SECURITE (DCS_AUTO COUNTER, COL_CODE TEXT(10), CAB_CODE TEXT(10), "
                     "DOS_CODE TEXT(10), SECU_CODE TEXT(4))",
                     "CREATE TABLE INST_FONCTION (FONC_CODE TEXT(4), FONC_ACCESCLIENT YESNO)",
                     "CREATE TABLE FONCTION (FONC_CODE TEXT(4), FONC_LIB TEXT(50))",
                     "CREATE TABLE SECURITE_FONCTION (SECU_CODE TEXT(4), FONC_CODE TEXT(4))",
                     "CREATE TABLE DOSSIER_SECU_EVOLUTION (CAB_CODE TEXT(10), DOS_CODE TEXT(10), SECU_CODE TEXT(4), "
                     "DSE_SECU_EVO TEXT(4))",
                 })
                c.executer(QString::fromUtf8(sql));
        }
        const QString config = dossier.ecrire(
            QStringLiteral("firme.cfg"), QStringLiteral("RepCommun=%1\r\nRepTemporaire=%2\r\n").arg(repCommun, RepTemporaire).toUtf8());
        AjouterParametre(QStringLiteral("/FICHIERCONFIG=") + config);
        DataModuleBDDCommun().InitialiserCommun();
        ASSERT_TRUE(DataModuleBDDCommun().DatabaseC_COMMUN.Connected());
        precedente = DefinirSaisieMotDePasse([this](const QString& titre, const QString& invite, QString& reponse) {
            titres << titre;
            invites << invite;
            if (reponses.isEmpty())
                return false;
            reponse = reponses.dequeue();
            return !reponse.isNull();
        });
    }
    void TearDown() override {
        DefinirSaisieMotDePasse(precedente);
        OublierMotsDePasseDossiers();
        OublierMotsDePasseVerifies();
        const QString temporaire = RepTemporaire;
        ViderReglagesEnvironnement();
        RepTemporaire = temporaire;
        FixtureCommuns::TearDown();
    }

    QString fichierCommun() const { return repCommun + QStringLiteral("/C_COMMUN.MDB"); }
    // A statement on the commons file itself (test data, checks).
    void executer(const QString& sql, const QVariantList& parametres = {}) const {
        TJetStore(fichierCommun()).executer(sql, parametres);
    }
    QString valeur(const QString& sql, const QVariantList& parametres = {}) const {
        const TJetResultat r = TJetStore(fichierCommun()).requete(sql, parametres);
        return r.lignes.isEmpty() ? QStringLiteral("<aucune ligne>") : r.lignes.first().first().toString();
    }
    void ajouterCollaborateur(const QString& code, const QString& stocke) const {
        executer(QStringLiteral("INSERT INTO COLLABORATEUR (COL_CODE, COL_LIB, COL_MDP) VALUES (?, ?, ?)"),
                 {code, QString(QStringLiteral("Libellé ") + code), stocke});
    }
    void ajouterDossier(const QString& cabinet, const QString& code, const QString& stocke) const {
        executer(QStringLiteral("INSERT INTO DOSSIER (CAB_CODE, DOS_CODE, DOS_RS, DOS_MORALE, DOS_MDP) VALUES (?, ?, ?, TRUE, ?)"),
                 {cabinet, code, QString(QStringLiteral("Société ") + code), stocke});
    }
    static QString brouille(const QString& clair, bool admin = false) { return CrypterMotDePasse(clair, CleMotDePasse(), admin); }

    QString repCommun;
    // Answers of the password box in order (a null text: Cancel; none left: Cancel), and what it was asked.
    QQueue<QString> reponses;
    QStringList titres, invites;
    TSaisieMotDePasse precedente;
};
