// The steps' firm (FixtureEtapes) for the accounting steps: the dossier's D_COMPTA and
// D_REVISION, statements run on them straight through the Jet store, and their rows read back.
#pragma once
#include "data/U_UtilsDiversRequetes.h"
#include "data/U_ZuvDataBase.h"
#include "platform/jet/JetStore.h"
#include "tests/support/FixtureEtapes.h"
#include "tests/support/ImpressionQString.h"
#include "tests/support/LignesJet.h"
#include "upgrade/U_CatalogueEtapes.h"

class FixtureCompta : public FixtureEtapes {
protected:
    void SetUp() override {
        FixtureEtapes::SetUp();
        EnregistrerEtapesMiseAJour();
        compta = baseDossier(QStringLiteral("D_COMPTA.MDB"));
        revision = baseDossier(QStringLiteral("D_REVISION.MDB"));
        ASSERT_FALSE(compta.isEmpty());
        ASSERT_FALSE(revision.isEmpty());
    }
    static void executer(const QString& base, std::initializer_list<const char*> instructions) {
        TJetStore s(base);
        for (const char* sql : instructions)
            s.executer(QString::fromUtf8(sql));
    }
    // Replaces a table of a base (generated or not) by the one the statement creates.
    static void recreer(const QString& base, const QString& table, const char* creation) {
        TJetStore s(base);
        if (s.tables().contains(table, Qt::CaseInsensitive))
            s.executer(QStringLiteral("DROP TABLE ") + table);
        s.executer(QString::fromUtf8(creation));
    }
    // The rows of a query on a base, fields joined by ":".
    static QStringList lignes(const QString& base, const char* sql) {
        return test::LignesJet(base, QString::fromUtf8(sql), u':', QString());
    }
    // A column of the dossier's row in the commons.
    void definirDossier(const QString& colonne, const QString& valeur) {
        TJetStore(cabinet.repCommun + QStringLiteral("/C_COMMUN.MDB"))
            .executer(QStringLiteral("UPDATE DOSSIER SET %1 = ? WHERE DOS_CODE = ?").arg(colonne),
                      {valeur, codeDossier()});
    }
    bool etape(const char* nom, const QString& base) { return executerEtape(QString::fromLatin1(nom), base); }
    bool etapeSeule(const char* nom, const QString& base) {
        return executerEtapeSeule(QString::fromLatin1(nom), base);
    }

    QString compta, revision;
};
