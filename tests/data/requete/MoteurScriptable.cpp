/*
 * Answers SQL from memory in place of a real engine: each statement is noted in a script shared
 * with the test, then gets programmed rows, a counter or a failure. For a SELECT, ExecuterSQL
 * chooses the result, creates the fields if asked, and the rows are then loaded through
 * AlimenterDataSet, which reads the result just chosen. The fixture's SetUp writes the structure
 * file, gives the base its engine and opens it, in that order. Tests then change the script and
 * read back what was asked.
 */
#include "tests/data/requete/MoteurScriptable.h"
#include "data/U_ZuvDAL.h"
#include "data/U_ZuvDataSet.h"
#include "data/jet/U_DialecteJet.h"
#include "data/sql/U_AdaptationSQL.h"

namespace test {

namespace {

struct MoteurScriptable : TZuvDAL {
    explicit MoteurScriptable(ScriptMoteur& s) : TZuvDAL(ClasseMoteur(TGenreMoteur::Jet)), script(s) {}

    // A reference, not a copy: what a test changes after the base is open takes effect at the next
    // call. The script must therefore outlive the engine.
    ScriptMoteur& script;

    void OuvrirConnexion() override {}
    void FermerConnexion() override {}
    QString NomMoteur() const override { return QStringLiteral("Jet"); }
    void AdapterRequete(QString& r) override { AdapterRequeteJet(r); }

    void ExecuterSQL(TZuvDataSet* ds, const QString& requete, bool creerChamps, bool, bool forcerSynchrone,
                     bool) override {
        script.appels
            << QStringLiteral("ExecuterSQL %1 %2").arg(QChar(creerChamps ? u'C' : u'-')).arg(requete);
        script.dernierForcerSynchrone = forcerSynchrone;
        // Comes after the recording, so a statement that fails still appears in appels.
        echouerSi(requete);
        const QString mot = PremierMot(requete);
        // Without a dataset, or for a statement that returns no rows, there is nothing to load.
        if (!ds || (mot != u"SELECT" && mot != u"SHOW"))
            return;
        // Points into script.resultats or at vide_. Adding a result may move the vector's
        // elements, so the pointer is good only until the script changes.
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
        // Values are matched by column name, and a column without a field is skipped: with
        // DOS_CODE alone, DOS_RS is dropped but both rows are still added. Each row needs as many
        // values as there are columns.
        for (const QVariantList& ligne : courant_->lignes) {
            ds.Append();
            for (int i = 0; i < courant_->colonnes.size(); ++i)
                if (TField* f = ds.FindField(courant_->colonnes[i]))
                    f->SetValue(ligne[i]);
            ds.Post();
        }
    }
    qint64 ExecuterSQLInsert(TZuvDataSet*, const QString& requete, bool renvoyerAutoInc) override {
        script.appels << QStringLiteral("Insert ") + requete;
        echouerSi(requete);
        // Incremented before being returned: from 41, the first insertion gives 42. Without the
        // request the counter stays put and the answer is -1.
        return renvoyerAutoInc ? ++script.compteur : -1;
    }
    void EnvoyerRequete(const QString& requete) override {
        script.appels << QStringLiteral("Envoyer ") + requete;
        echouerSi(requete);
    }
    bool TableExiste(const QString& table) override {
        if (!script.questionDirecte)
            return TZuvDAL::TableExiste(table);
        script.appels << QStringLiteral("TableExiste ") + table;
        if (!script.echecCatalogue.isEmpty())
            throw TZuvDALException(script.echecCatalogue);
        return script.tables.contains(table, Qt::CaseInsensitive);
    }
    void ObtenirListeTables(QStringList& liste) override {
        script.appels << QStringLiteral("ObtenirListeTables");
        if (!script.echecCatalogue.isEmpty())
            throw TZuvDALException(script.echecCatalogue);
        liste = script.tables;
    }
    void Ajouter(TZuvDataSet&, const QVariantList&) override { ecriture(QStringLiteral("Ajouter")); }
    void Modifier(TZuvDataSet&, const QString& champs, QStringList& cles, const QVariantList&) override {
        ecriture(QStringLiteral("Modifier %1 [%2]").arg(champs, cles.join(u';')));
    }
    void Supprimer(TZuvDataSet&) override { ecriture(QStringLiteral("Supprimer")); }

private:
    void echouerSi(const QString& requete) {
        // The test for empty matters: every string contains the empty one, so without it all
        // statements would fail.
        if (!script.echecSi.isEmpty() && requete.contains(script.echecSi))
            throw TZuvDALException(script.messageEchec);
    }
    void ecriture(const QString& quoi) {
        script.appels << quoi;
        if (!script.echecEcriture.isEmpty())
            throw TZuvDALException(script.echecEcriture);
    }
    const ResultatProgramme& resultatPour(const QString& requete) {
        // The first key found in the statement wins, so a narrower key must be placed before a
        // wider one.
        for (const ResultatProgramme& r : script.resultats)
            if (requete.contains(r.cle))
                return r;
        return vide_;
    }
    // The answer to a SELECT nobody programmed: one column and no rows, so the query opens empty
    // instead of failing.
    ResultatProgramme vide_{QString(), {QStringLiteral("X")}, {ftString}, {}};
    const ResultatProgramme* courant_ = &vide_;
};

} // namespace

std::unique_ptr<TZuvDAL> CreerMoteurScriptable(ScriptMoteur& script) {
    return std::make_unique<MoteurScriptable>(script);
}

void BaseScriptable::SetUp() {
    InitialiserFichierErreurs(dossier.chemin(), QStringLiteral("j.rpt"), true);
    dossier.ecrire(QStringLiteral("DB_C_COMMUN.STRUCT"), QByteArray(kStructureRequetes));
    base.SetDatabaseName(QStringLiteral("DB_C_COMMUN"));
    base.Name = QStringLiteral("BaseCommun");
    base.SetRepertoireStructure(dossier.chemin());
    base.AdopterMoteur(CreerMoteurScriptable(script));
    base.Open();
    // The key has brackets: a statement written "FROM DOSSIER" does not match it and gets the
    // empty result.
    moteur->resultats.push_back({QStringLiteral("FROM [DOSSIER]"),
                                 {QStringLiteral("DOS_CODE"), QStringLiteral("DOS_RS")},
                                 {ftString, ftString},
                                 {{QStringLiteral("0001"), QStringLiteral("Dupont")},
                                  {QStringLiteral("0002"), QStringLiteral("L'Épicerie \"Chez Léa\"")}}});
}

} // namespace test
