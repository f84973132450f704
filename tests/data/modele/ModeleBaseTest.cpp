/*
 * Builds a Jet database from a structure text and checks what the store then enforces. The text
 * holds a version line, field lines and, after #INDEX, index lines; CreerBaseModele turns it into
 * a file that TJetStore opens directly. The steps share that one store, so the sums and refusals
 * depend on the rows inserted before them.
 */
#include "data/U_ModeleBase.h"
#include "data/U_ZuvDataBase.h"
#include "platform/jet/JetStore.h"
#include "tests/support/Dossiers.h"
#include <gtest/gtest.h>

TEST(ModeleBase, TablesClesIndexEtVersion) {
    test::DossierTemporaire d;
    const QString structure =
        d.ecrire(QStringLiteral("DB_D_COMPTA.STRUCT"), "#STRUCTURE VERSION: 57\r\n"
                                                       "ECRITURE;ECR_CODE;AUTOINC;;N;O;\r\n"
                                                       "ECRITURE;JNL_CODE;VARCHAR;5;N;O;\r\n"
                                                       "ECRITURE;ECR_GED;VARCHAR;50;O;N;\"\"\r\n"
                                                       "ECRITURE;ECR_MONTANT;DECIMAL;;N;N;0\r\n"
                                                       "ECRITURE;ECR_VALIDE;BOOLEAN;;N;N;VRAI\r\n"
                                                       "ECRITURE;ECR_DATE;TIMESTAMP;;N;N;\r\n"
                                                       "RELEVE_BQ;RB_CODE;INTEGER;;N;O;\r\n"
                                                       "RELEVE_BQ;DAA_ID;INTEGER;;N;N;\r\n"
                                                       "#INDEX\r\n"
                                                       "ECRITURE;PK_ECRITURE;P;ECR_CODE;A\r\n"
                                                       "ECRITURE;IDX_JNL;U;JNL_CODE;D\r\n"
                                                       "RELEVE_BQ;PK_RB;P;RB_CODE;A\r\n");
    const QString base = d.fichier(QStringLiteral("A0001/D_COMPTA.MDB"));
    CreerBaseModele(structure, base);
    TJetStore s(base);
    // No structure line names VERSION: it is added by the creation, and its VER_NUM is the 57 of
    // the text's first line.
    EXPECT_EQ(s.tables(), (QStringList{QStringLiteral("ECRITURE"), QStringLiteral("RELEVE_BQ"),
                                       QStringLiteral("VERSION")}));
    EXPECT_EQ(s.requete(QStringLiteral("SELECT VER_NUM FROM VERSION")).lignes.value(0).value(0).toInt(), 57);
    s.executer(
        QStringLiteral("INSERT INTO ECRITURE (JNL_CODE, ECR_GED, ECR_MONTANT) VALUES (\"VT\", \"\", 0.1)"));
    s.executer(QStringLiteral("INSERT INTO ECRITURE (JNL_CODE, ECR_MONTANT) VALUES (\"AC\", 0.2)"));
    EXPECT_EQ(s.dernierCompteur(), 2);
    // The zero must be exact. In binary floating point 0.1 + 0.2 - 0.3 leaves about 5.6E-17, so
    // the amounts have to be stored and added as decimals.
    const TJetResultat r =
        s.requete(QStringLiteral("SELECT SUM(ECR_MONTANT) - 0.3 AS S, MIN(ECR_VALIDE) AS V FROM ECRITURE"));
    EXPECT_EQ(r.lignes.value(0).value(0).toDouble(), 0.0);
    // "VT" is already held by the first row, and the U in the IDX_JNL line makes that index
    // unique.
    EXPECT_THROW(s.executer(QStringLiteral("INSERT INTO ECRITURE (JNL_CODE) VALUES (\"VT\")")),
                 EJetStore); // unique index
    EXPECT_THROW(s.executer(QStringLiteral("INSERT INTO RELEVE_BQ (DAA_ID) VALUES (1)")),
                 EJetStore); // required key
    // A Yes/No column left out takes its default and never holds Null, as Jet makes it.
    EXPECT_TRUE(r.lignes.value(0).value(1).toBool());
    EXPECT_THROW(
        s.executer(QStringLiteral("INSERT INTO ECRITURE (JNL_CODE, ECR_VALIDE) VALUES (\"OD\", NULL)")),
        EJetStore);
    // Each field's default, required and zero-length rules as its line says.
    QStringList proprietes;
    for (const TColonneJet& c : s.colonnes(QStringLiteral("ECRITURE")))
        proprietes << QStringLiteral("%1 %2 %3 %4").arg(c.nom, c.defaut).arg(c.requis).arg(c.videAutorise);
    // The sixth part of a field line sets the required flag: O gives 1 for JNL_CODE, N gives 0 for
    // ECR_GED. ECR_VALIDE says N and is required all the same, being a Yes/No column. Its default
    // VRAI is stored as -1, and an empty default shows as two spaces in a row.
    EXPECT_EQ(proprietes,
              (QStringList{QStringLiteral("ECR_CODE  1 1"), QStringLiteral("JNL_CODE  1 1"),
                           QStringLiteral("ECR_GED '' 0 1"), QStringLiteral("ECR_MONTANT 0 0 1"),
                           QStringLiteral("ECR_VALIDE -1 1 1"), QStringLiteral("ECR_DATE  0 1")}));
    EXPECT_THROW(CreerBaseModele(structure, base), EJetStore); // an existing file is not overwritten
    // A Jet text column holds at most 255 characters, so a VARCHAR of 300 becomes a MEMO.
    EXPECT_EQ(TypeJetStructure(QStringLiteral("VARCHAR"), 300), QStringLiteral("MEMO"));
    // CURRENCY is not a type name the structure text may use; the error comes from the data layer,
    // not from the store.
    EXPECT_THROW(TypeJetStructure(QStringLiteral("CURRENCY"), 0), TZuvDALException);
}
