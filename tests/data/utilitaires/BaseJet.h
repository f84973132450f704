// A logical database DB_D_COMPTA on the Jet engine over a Jet-store file, with the error log, for
// the data utility tests.
#pragma once
#include "data/U_UtilsDiversDonnees.h"
#include "data/U_ZuvDataBase.h"
#include "foundation/noyau/U_JournalErreurs.h"
#include "platform/CodePages.h"
#include "platform/jet/JetStore.h"
#include "tests/support/Dossiers.h"
#include "tests/support/ImpressionQString.h"
#include <gtest/gtest.h>

namespace test {

// Gives each test its own folder, store file, structure file and log. A derived fixture changes
// the base by overriding Structure() and Creation(), which must describe the same tables; SetUp
// calls them once the object is complete, so the overrides apply.
class BaseJet : public ::testing::Test {
protected:
    // Structure file lines after the header (";"-separated) and the statements that make the base.
    virtual QByteArray Structure() const {
        return "CLIENT;CLI_CODE;VARCHAR;10;N;O;\r\n"
               "CLIENT;CLI_NOM;VARCHAR;40;O;N;\r\n"
               "CLIENT;CLI_ACTIF;BOOLEAN;;N;N;\r\n"
               "CLIENT;CLI_DATE;DATETIME;;O;N;\r\n"
               "#INDEX\r\nCLIENT;PK_CLIENT;P;CLI_CODE;A\r\n";
    }
    // Rows go in as C2, C1, C3, so a test that expects key order has to ask for it. The names hold
    // a doubled apostrophe, double quotes and a CR LF pair.
    virtual QStringList Creation() const {
        return {
            QStringLiteral("CREATE TABLE CLIENT (CLI_CODE TEXT(10), CLI_NOM TEXT(40), CLI_ACTIF YESNO, "
                           "CLI_DATE DATETIME, CONSTRAINT PK PRIMARY KEY (CLI_CODE))"),
            QStringLiteral("INSERT INTO CLIENT VALUES ('C2', 'Dupont', TRUE, #2024-03-05#)"),
            QStringLiteral("INSERT INTO CLIENT VALUES ('C1', 'L''Épicerie \"Léa\"', FALSE, NULL)"),
            QStringLiteral(
                "INSERT INTO CLIENT VALUES ('C3', 'Ligne 1' & CHR(13) & CHR(10) & 'Ligne 2', TRUE, NULL)")};
    }

    void SetUp() override {
        InitialiserFichierErreurs(dossier.chemin(), QStringLiteral("j.rpt"), true);
        EnregistrerMoteurJet();
        dossier.ecrire(QStringLiteral("DB_D_COMPTA.STRUCT"),
                       QByteArray("#STRUCTURE VERSION: 1\r\n") + Structure());
        chemin = dossier.fichier(QStringLiteral("D_COMPTA.MDB"));
        // The tables are made straight in the store, and this handle is closed before the logical
        // base is created over the same file.
        TJetStore store = TJetStore::creer(chemin);
        for (const QString& sql : Creation())
            store.executer(sql);
        store.fermer();
        base = CreerDataBase(chemin, nom, true, QString(), dossier.chemin(), QString());
    }
    void TearDown() override {
        // The base is released while the log is still open and the folder still exists.
        base.reset();
        FermerFichierErreurs();
    }
    // Drops the first line and the first 20 characters of the others, so tests compare the message
    // text alone. An empty log gives an empty list.
    QStringList LignesJournal() const {
        QStringList r = AnsiVersUnicode(lireFichier(NomFichierErreurs()))
                            .split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
        if (!r.isEmpty())
            r.removeFirst();
        for (QString& l : r)
            l = l.mid(20);
        return r;
    }
    // Rows of a statement read straight from the store: fields joined by "|", rows by ",".
    QString Lire(const QString& sql) {
        // Opens the file through a separate handle, so the result is what reached the store and
        // not what a dataset holds. A Null reads as an empty field, as in "S2|Ancien|0|".
        TJetStore store(chemin);
        QStringList lignes;
        for (const QVariantList& l : store.requete(sql).lignes) {
            QStringList champs;
            for (const QVariant& v : l)
                champs << v.toString();
            lignes << champs.join(u'|');
        }
        return lignes.join(u',');
    }

    const QString nom = QStringLiteral("DB_D_COMPTA");
    DossierTemporaire dossier;
    QString chemin;
    std::unique_ptr<TZuvDataBase> base;
};

} // namespace test
