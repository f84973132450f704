// A dossier folder with the firm's commons made from the generator's description, put back in the
// layout of the older programs the structure routines were written for, and a step whose body each
// test gives, run on the base's DAO face as the upgrade engine runs it.
#pragma once
#include "environment/miseajour/U_ExecuterDB.h"
#include "environment/miseajour/U_MAJBase.h"
#include "foundation/noyau/U_JournalErreurs.h"
#include "platform/CodePages.h"
#include "platform/jet/JetDAO.h"
#include "platform/jet/JetStore.h"
#include "tests/support/BasesFamilles.h"
#include "tests/support/Dossiers.h"

#include <QtCore/QDir>
#include <functional>
#include <gtest/gtest.h>

namespace test_etapes {

class TEtapeCorps : public TExecuterDB {
public:
    std::function<void(TEtapeCorps&)> Corps;
    void Executer() override { Corps(*this); }
};

inline QStringList lignes(const QString& base, const QString& sql) {
    TJetStore s(base);
    QStringList r;
    for (const QVariantList& l : s.requete(sql).lignes) {
        QStringList valeurs;
        for (const QVariant& v : l)
            valeurs << (v.isNull() ? QStringLiteral("<null>") : v.toString());
        r << valeurs.join(u'|');
    }
    return r;
}

class FixtureBase : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(InitialiserFichierErreurs(dossier.chemin(), QStringLiteral("etapes.rpt"), true));
        base = dossier.fichier(QStringLiteral("A0001/C_COMMUN.MDB"));
        QDir().mkpath(dossier.fichier(QStringLiteral("A0001")));
        TJetStore s = test::creerBaseFamille(QStringLiteral("C_COMMUN"), base);
        // The commons of the older programs: firm codes of four characters where the firm code
        // widening finds them, and an index of their own on the firm code.
        for (const char* sql : {
                 "ALTER TABLE CABINET ALTER COLUMN CAB_CODE TEXT(4)",
                 "ALTER TABLE DOSSIER ALTER COLUMN CAB_CODE TEXT(4)",
                 "ALTER TABLE DOSSIER_COLLABORATEUR_SECURITE ALTER COLUMN CAB_CODE TEXT(4)",
                 "CREATE INDEX CODE_CAB ON CABINET (CAB_CODE)",
                 "INSERT INTO CONTROLESECU (SOMME) VALUES (\"ancien\")",
                 "INSERT INTO CABINET (CAB_CODE, CAB_RS) VALUES (\"C1\", \"Premier\")",
                 "INSERT INTO CABINET (CAB_CODE, CAB_RS) VALUES (\"C22\", \"Second\")",
                 "INSERT INTO DOSSIER (CAB_CODE, DOS_CODE) VALUES (\"C1\", \"0001\")",
                 "INSERT INTO DOSSIER (CAB_CODE, DOS_CODE) VALUES (\"C22\", \"0001\")",
                 "INSERT INTO DOSSIER (CAB_CODE, DOS_CODE) VALUES (\"C22\", \"0002\")",
                 "INSERT INTO DOSSIER_COLLABORATEUR_SECURITE (COL_CODE, CAB_CODE, DOS_CODE) VALUES "
                 "(\"ADMIN\", \"C1\", \"0001\")",
                 "INSERT INTO DOSSIER_COLLABORATEUR_SECURITE (COL_CODE, CAB_CODE, DOS_CODE) VALUES "
                 "(\"ADMIN\", \"C22\", \"0002\")",
             })
            s.executer(QString::fromUtf8(sql));
        // Two relations from CABINET to DOSSIER, one the other way.
        s.creerRelation({QStringLiteral("CABINETDOSSIER"),
                         QStringLiteral("CABINET"),
                         {QStringLiteral("CAB_CODE")},
                         QStringLiteral("DOSSIER"),
                         {QStringLiteral("CAB_CODE")},
                         4352});
        s.creerRelation({QStringLiteral("CABINETDOSSIER2"),
                         QStringLiteral("CABINET"),
                         {QStringLiteral("CAB_CODE")},
                         QStringLiteral("DOSSIER"),
                         {QStringLiteral("CAB_CODE")},
                         0});
        s.creerRelation({QStringLiteral("DOSSIERCABINET"),
                         QStringLiteral("DOSSIER"),
                         {QStringLiteral("CAB_CODE")},
                         QStringLiteral("CABINET"),
                         {QStringLiteral("CAB_CODE")},
                         TRelationJet::SansControle});
    }
    void TearDown() override { FermerFichierErreurs(); }

    // Runs a step body on the base's DAO face, the engine's way: the face stays the engine's.
    void executer(const std::function<void(TEtapeCorps&)>& corps, const QString& motDePasse = QString()) {
        std::unique_ptr<TBaseDAO> dao = OuvrirBaseDAO(base, motDePasse);
        TEtapeCorps etape;
        etape.DB = dao.get();
        etape.DBMdp = motDePasse;
        etape.Param = base;
        etape.Corps = corps;
        etape.Executer();
    }
    QString journal() const { return AnsiVersUnicode(test::lireFichier(NomFichierErreurs())); }

    test::DossierTemporaire dossier;
    QString base;
};

} // namespace test_etapes
