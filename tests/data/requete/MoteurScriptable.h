// A scriptable engine for the query tests: answers programmed rows, records every statement it is
// given, and fails on demand. The real engines run the same tests later through this interface.
#pragma once
#include "data/U_ZuvDataBase.h"
#include "foundation/noyau/U_JournalErreurs.h"
#include "platform/CodePages.h"
#include "tests/support/Dossiers.h"
#include "tests/support/ImpressionQString.h"
#include <QtCore/QList>
#include <QtCore/QStringList>
#include <gtest/gtest.h>
#include <memory>
#include <vector>

namespace test {

struct ResultatProgramme {
    QString cle; // a statement holding this text gets these rows
    QStringList colonnes;
    std::vector<TFieldType> types;
    QList<QVariantList> lignes;
};

// What the scriptable engine answers and does, and what it was asked; the engine itself
// (MoteurScriptable.cpp) works on it.
struct ScriptMoteur {
    // What was asked: "ExecuterSQL <C|-> <statement>", "Insert <statement>", "Envoyer <statement>",
    // "TableExiste <table>", "Ajouter", "Modifier <fields>", "Supprimer".
    QStringList appels;
    bool dernierForcerSynchrone = false;
    std::vector<ResultatProgramme> resultats;
    // A statement holding echecSi fails with messageEchec (a TZuvDALException, as engines raise).
    QString echecSi, messageEchec = QStringLiteral("Erreur de syntaxe dans l'instruction SQL.");
    QStringList tables;
    QString echecCatalogue;      // the catalogue fails with this message
    bool questionDirecte = true; // false: TableExiste answered by the default, from the list
    QString echecEcriture;       // Ajouter/Modifier/Supprimer fail with this message
    qint64 compteur = 41;
};

// The scriptable engine (of the Jet class) of a script.
std::unique_ptr<TZuvDAL> CreerMoteurScriptable(ScriptMoteur& script);

inline const char* const kStructureRequetes = "#STRUCTURE VERSION: 3\r\n"
                                              "DOSSIER;DOS_CODE;VARCHAR;10;N;O;\r\n"
                                              "DOSSIER;DOS_RS;VARCHAR;60;O;N;\r\n"
                                              "ECRITURE;ECR_NUM;AUTOINC;;N;N;\r\n"
                                              "ECRITURE;DOS_CODE;VARCHAR;10;N;N;\r\n"
                                              "ECRITURE;ECR_LIB;VARCHAR;40;O;N;\r\n"
                                              "#INDEX\r\n"
                                              "DOSSIER;PK_DOSSIER;P;DOS_CODE;A\r\n"
                                              "ECRITURE;PK_ECRITURE;P;ECR_NUM;A\r\n"
                                              "#TABLES\r\n"
                                              "DOSSIER\r\n"
                                              "ECRITURE\r\n";

// A logical database "DB_C_COMMUN" on the scriptable engine, with its structure and the error log.
class BaseScriptable : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override { FermerFichierErreurs(); }
    QString journal() const { return AnsiVersUnicode(lireFichier(NomFichierErreurs())); }
    // Lines of the log after its header, without their "dd/mm/yyyy hh:nn:ss " prefix.
    QStringList lignesJournal() const {
        QStringList r = journal().split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
        if (!r.isEmpty())
            r.removeFirst();
        for (QString& l : r)
            l = l.mid(20);
        return r;
    }

    DossierTemporaire dossier;
    ScriptMoteur script; // outlives the base and its engine
    TZuvDataBase base;
    ScriptMoteur* moteur = &script;
};

} // namespace test
