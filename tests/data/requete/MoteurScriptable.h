// A scriptable engine for the query tests: answers programmed rows, records every statement it is
// given, and fails on demand. The real engines run the same tests later through this interface.
#pragma once
#include "data/U_ZuvDAL.h"
#include "data/U_ZuvDataSet.h"
#include "data/jet/U_DialecteJet.h"
#include "data/sql/U_AdaptationSQL.h"
#include "foundation/U_JournalErreurs.h"
#include "platform/CodePages.h"
#include "tests/support/Dossiers.h"
#include <gtest/gtest.h>
#include <QtCore/QList>
#include <QtCore/QStringList>
#include <vector>

// Readable QString values in failure messages.
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

namespace test {

struct ResultatProgramme {
    QString cle; // a statement holding this text gets these rows
    QStringList colonnes;
    std::vector<TFieldType> types;
    QList<QVariantList> lignes;
};

struct MoteurScriptable : TZuvDAL {
    explicit MoteurScriptable(TTypeMoteurZuv c = ClasseMoteur(TGenreMoteur::Jet)) : TZuvDAL(c) {}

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
    QString echecEcriture;  // Ajouter/Modifier/Supprimer fail with this message
    qint64 compteur = 41;

    void OuvrirConnexion() override {}
    void FermerConnexion() override {}
    QString NomMoteur() const override { return QStringLiteral("Jet"); }
    void AdapterRequete(QString& r) override { AdapterRequeteJet(r); }

    void ExecuterSQL(TZuvDataSet* ds, const QString& requete, bool creerChamps, bool, bool forcerSynchrone,
                     bool) override {
        appels << QStringLiteral("ExecuterSQL %1 %2").arg(QChar(creerChamps ? u'C' : u'-')).arg(requete);
        dernierForcerSynchrone = forcerSynchrone;
        echouerSi(requete);
        const QString mot = PremierMot(requete);
        if (!ds || (mot != u"SELECT" && mot != u"SHOW"))
            return;
        courant_ = &resultatPour(requete);
        if (creerChamps) { // the fields of the result's columns, then the rows
            for (int i = 0; i < courant_->colonnes.size(); ++i)
                ds->CreerChamp(courant_->colonnes[i], courant_->types[size_t(i)],
                               courant_->types[size_t(i)] == ftString ? 50 : 0);
            ds->Open();
        }
        AlimenterDataSetSansEvenements(*ds, creerChamps);
    }
    void AlimenterDataSet(TZuvDataSet& ds, bool) override {
        for (const QVariantList& ligne : courant_->lignes) {
            ds.Append();
            for (int i = 0; i < courant_->colonnes.size(); ++i)
                if (TField* f = ds.FindField(courant_->colonnes[i]))
                    f->SetValue(ligne[i]);
            ds.Post();
        }
    }
    qint64 ExecuterSQLInsert(TZuvDataSet*, const QString& requete, bool renvoyerAutoInc) override {
        appels << QStringLiteral("Insert ") + requete;
        echouerSi(requete);
        return renvoyerAutoInc ? ++compteur : -1;
    }
    void EnvoyerRequete(const QString& requete) override {
        appels << QStringLiteral("Envoyer ") + requete;
        echouerSi(requete);
    }
    bool TableExiste(const QString& table) override {
        if (!questionDirecte)
            return TZuvDAL::TableExiste(table);
        appels << QStringLiteral("TableExiste ") + table;
        if (!echecCatalogue.isEmpty())
            throw TZuvDALException(echecCatalogue);
        return tables.contains(table, Qt::CaseInsensitive);
    }
    void ObtenirListeTables(QStringList& liste) override {
        appels << QStringLiteral("ObtenirListeTables");
        if (!echecCatalogue.isEmpty())
            throw TZuvDALException(echecCatalogue);
        liste = tables;
    }
    void Ajouter(TZuvDataSet&, const QVariantList&) override { ecriture(QStringLiteral("Ajouter")); }
    void Modifier(TZuvDataSet&, const QString& champs, QStringList& cles, const QVariantList&) override {
        ecriture(QStringLiteral("Modifier %1 [%2]").arg(champs, cles.join(u';')));
    }
    void Supprimer(TZuvDataSet&) override { ecriture(QStringLiteral("Supprimer")); }

private:
    void echouerSi(const QString& requete) {
        if (!echecSi.isEmpty() && requete.contains(echecSi))
            throw TZuvDALException(messageEchec);
    }
    void ecriture(const QString& quoi) {
        appels << quoi;
        if (!echecEcriture.isEmpty())
            throw TZuvDALException(echecEcriture);
    }
    const ResultatProgramme& resultatPour(const QString& requete) {
        for (const ResultatProgramme& r : resultats)
            if (requete.contains(r.cle))
                return r;
        return vide_;
    }
    ResultatProgramme vide_{QString(), {QStringLiteral("X")}, {ftString}, {}};
    const ResultatProgramme* courant_ = &vide_;
};

inline const char* const kStructureRequetes =
    "#STRUCTURE VERSION: 3\r\n"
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
    void SetUp() override {
        InitialiserFichierErreurs(dossier.chemin(), QStringLiteral("j.rpt"), true);
        dossier.ecrire(QStringLiteral("DB_C_COMMUN.STRUCT"), QByteArray(kStructureRequetes));
        base.SetDatabaseName(QStringLiteral("DB_C_COMMUN"));
        base.Name = QStringLiteral("BaseCommun");
        base.SetRepertoireStructure(dossier.chemin());
        moteur = new MoteurScriptable;
        base.AdopterMoteur(std::unique_ptr<TZuvDAL>(moteur));
        base.Open();
        moteur->resultats.push_back({QStringLiteral("FROM [DOSSIER]"),
                                     {QStringLiteral("DOS_CODE"), QStringLiteral("DOS_RS")},
                                     {ftString, ftString},
                                     {{QStringLiteral("0001"), QStringLiteral("Dupont")},
                                      {QStringLiteral("0002"), QStringLiteral("L'Épicerie \"Chez Léa\"")}}});
    }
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
    TZuvDataBase base;
    MoteurScriptable* moteur = nullptr;
};

} // namespace test
