// The steps' firm (FixtureEtapes) with what the tax-form steps work on: INFOS_MODELE of the
// dossier's D_COMPTA, a few statement labels in ETAT of the plaquette reference base, which is
// opened as DB_C_PLAQCD, and a folder of the test as RepEtat.
#pragma once
#include "data/U_UtilsDiversRequetes.h"
#include "platform/jet/JetStore.h"
#include "tests/support/FixtureEtapes.h"
#include "tests/support/ImpressionQString.h"
#include "upgrade/U_CatalogueEtapes.h"

class FixtureFiscal : public FixtureEtapes {
protected:
    void SetUp() override {
        FixtureEtapes::SetUp();
        compta = baseDossier(QStringLiteral("D_COMPTA.MDB"));
        test::executerSQLite(
            cabinet.repBase + QStringLiteral("/C_PLAQCD.DB"),
            {"INSERT INTO ETAT (ETA_CODE, ETA_LIB, ETA_DETAIL) VALUES ('C2072C8', 'Annexe 2072 C8', 0)",
             "INSERT INTO ETAT (ETA_CODE, ETA_LIB, ETA_DETAIL) VALUES ('C2072C8_DET1', 'Détail C8 n°1', 0)",
             "INSERT INTO ETAT (ETA_CODE, ETA_LIB, ETA_DETAIL) VALUES ('C2072C5', 'Immeubles \"C5\" %2', 0)",
             "INSERT INTO ETAT (ETA_CODE, ETA_LIB, ETA_DETAIL) VALUES ('OGBIC00', 'OG BIC 0', 0)",
             "INSERT INTO ETAT (ETA_CODE, ETA_LIB, ETA_DETAIL) VALUES ('OGBA03_DET1', 'OG BA détail 1', 0)"});
        DataModuleBDDPlaq().OuvrirCommun();
        repEtat = RepEtat;
        RepEtat = dossier.fichier(QStringLiteral("Etats"));
        EnregistrerEtapesMiseAJour();
    }
    void TearDown() override {
        RepEtat = repEtat;
        FixtureEtapes::TearDown();
    }

    // Runs statements on the dossier's D_COMPTA.
    void executerCompta(std::initializer_list<const char*> instructions) {
        TJetStore s(compta);
        for (const char* sql : instructions)
            s.executer(QString::fromUtf8(sql));
    }
    // "model:text" of every INFOS_MODELE row, by key.
    QStringList selections() {
        QStringList r;
        for (const QVariantList& l : TJetStore(compta)
                                         .requete(QStringLiteral("SELECT MOD_CODE, IM_INFO FROM INFOS_MODELE "
                                                                 "ORDER BY IM_CODE"))
                                         .lignes)
            r << l[0].toString() + u':' + l[1].toString();
        return r;
    }
    void definirProfession(const QString& code) {
        ExecuterSQL(QStringLiteral("DB_C_COMMUN"),
                    QStringLiteral("UPDATE DOSSIER SET PR_CODE = %1 WHERE DOS_CODE = %2")
                        .arg(LitteralTexteJet(code), LitteralTexteJet(codeDossier())));
    }

    QString compta, repEtat;
};

// EXTRA_COMPTABLE of the generated base, emptied: each case writes the rows it reads.
class FixtureExtra : public FixtureFiscal {
protected:
    void SetUp() override {
        FixtureFiscal::SetUp();
        TJetStore(compta).executer(QStringLiteral("DELETE FROM EXTRA_COMPTABLE"));
    }
    // A former, narrower layout of the table (code and label sizes), the one the widening steps
    // meet, emptied.
    void retrecirExtraComptable(int tailleCode, int tailleLib) {
        TJetStore s(compta);
        s.executer(QStringLiteral("DELETE FROM EXTRA_COMPTABLE"));
        s.executer(
            QStringLiteral("ALTER TABLE EXTRA_COMPTABLE ALTER COLUMN EC_CODE TEXT(%1)").arg(tailleCode));
        s.executer(QStringLiteral("ALTER TABLE EXTRA_COMPTABLE ALTER COLUMN EC_LIB TEXT(%1)").arg(tailleLib));
    }
    void inserer(std::initializer_list<const char*> codes) {
        TJetStore s(compta);
        for (const char* c : codes)
            s.executer(
                QStringLiteral("INSERT INTO EXTRA_COMPTABLE (EC_CODE, EC_MOIS, EC_LIB) VALUES (?, 0, ?)"),
                {QString::fromUtf8(c), QString::fromUtf8(c)});
    }
    // "code=label" of every row, by code.
    QStringList lignesExtra() {
        QStringList r;
        for (const QVariantList& l :
             TJetStore(compta)
                 .requete(QStringLiteral("SELECT EC_CODE, EC_LIB FROM EXTRA_COMPTABLE ORDER BY EC_CODE"))
                 .lignes)
            r << l[0].toString() + u'=' + l[1].toString();
        return r;
    }
    // A row of month 0.
    void ajouterLigne(const char* code, const char* lib, double v0 = 0, bool reprise = false) {
        TJetStore(compta).executer(
            QStringLiteral("INSERT INTO EXTRA_COMPTABLE (EC_CODE, EC_MOIS, EC_LIB, EC_V0, EC_REPRISE) "
                           "VALUES (?, 0, ?, ?, ?)"),
            {QString::fromUtf8(code), QString::fromUtf8(lib), v0, reprise});
    }
    // "code=label|amount|carried" of the rows whose code begins with the text; a row that is not
    // a form value (month other than 0, or none) ends in "@<month>".
    QStringList lignesNouvelles(const QString& debut) {
        QStringList r;
        for (const QVariantList& l :
             TJetStore(compta)
                 .requete(QStringLiteral("SELECT EC_CODE, EC_LIB, EC_V0, EC_REPRISE, EC_MOIS FROM "
                                         "EXTRA_COMPTABLE WHERE EC_CODE LIKE ? ORDER BY EC_CODE"),
                          {QVariant(debut + u'*')})
                 .lignes)
            r << QStringLiteral("%1=%2|%3|%4")
                         .arg(l[0].toString(), l[1].toString(), l[2].toString(),
                              l[3].toBool() ? QStringLiteral("R") : QString()) +
                     (l[4].toString() == u"0" ? QString() : u'@' + l[4].toString());
        return r;
    }
    QStringList fichiersDossier() {
        return QDir(repertoireDossier())
            .entryList({QStringLiteral("*.det"), QStringLiteral("*.DET")}, QDir::Files, QDir::Name);
    }
};
