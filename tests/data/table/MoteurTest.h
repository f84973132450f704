// A scriptable engine for the table and cascade tests: rows are served from a real Jet store
// file, every statement sent is recorded in order, a statement holding a chosen text fails, and
// a hook runs after each statement (the store's own relations are emulated through it).
#pragma once
#include "data/U_ZuvDAL.h"
#include "data/U_ZuvDataSet.h"
#include "platform/dataset/ColonneMem.h"
#include "platform/jet/JetStore.h"
#include <functional>
#include <map>

namespace test {

// Picks the dataset field type for a store column. Several store types share one: the three plain
// integer types become ftInteger, and currency and decimal become floating-point along with the
// real types. The counter keeps its own type so that it stays distinguishable from an ordinary
// integer.
inline TFieldType TypeChampJet(TTypeJet t) {
    switch (t) {
    case TTypeJet::Texte:
        return ftString;
    case TTypeJet::Memo:
        return ftWideMemo;
    case TTypeJet::Octet:
    case TTypeJet::Entier:
    case TTypeJet::EntierLong:
        return ftInteger;
    case TTypeJet::Compteur:
        return ftAutoInc;
    case TTypeJet::GrandEntier:
        return ftLargeint;
    case TTypeJet::Monnaie:
    case TTypeJet::ReelSimple:
    case TTypeJet::Reel:
    case TTypeJet::Decimal:
        return ftFloat;
    case TTypeJet::DateHeure:
        return ftDateTime;
    case TTypeJet::OuiNon:
        return ftBoolean;
    case TTypeJet::Binaire:
        return ftBlob;
    default:
        return ftString;
    }
}

// A cursor over the result of one fetch. RecupererEnregistrements fills r, the caller moves with
// First and Next, and ObtenirValeurChamp reads the row at ligne. An empty result is at its end
// from the start.
struct ReferenceTest : TDataSetReference {
    TJetResultat r;
    int ligne = 0;
    void First() override { ligne = 0; }
    void Next() override { ++ligne; }
    bool Eof() const override { return ligne >= r.lignes.size(); }
    int FieldCount() const override { return int(r.colonnes.size()); }
    QString FieldName(int i) const override { return r.colonnes.value(i).nom; }
};

class MoteurTest : public TZuvDAL {
public:
    // The store file is opened with the object, which is why the connection methods below have
    // nothing to do.
    explicit MoteurTest(const QString& chemin) : TZuvDAL(ClasseMoteur(TGenreMoteur::Jet)), store(chemin) {}

    TJetStore store;
    QStringList journal;                // statements and block steps, in order
    // The text may stand anywhere in the statement and case is ignored. With several matches, the
    // first key in map order gives the message.
    std::map<QString, QString> erreurs; // a statement containing the key fails with the value
    // Called by Executer once the store has accepted the statement, so not for selects and not for
    // a statement that failed.
    std::function<void(const QString&)> apresRequete;
    QList<QStringList> lots; // keys of each fetch by key
    // Rows of the next fetch by key replaced (a wrong answer of the engine).
    std::function<void(TJetResultat&)> falsifierLot;

    // Ignores case, so asking for uPDATE also returns the UPDATE statements of a key cascade, in
    // the order they were sent.
    QStringList requetes(const QString& debut) const {
        QStringList r;
        for (const QString& s : journal)
            if (s.startsWith(debut, Qt::CaseInsensitive))
                r << s;
        return r;
    }

    void OuvrirConnexion() override {}
    void FermerConnexion() override {}
    // The text is left as it was built, which lets tests compare the journal with exact
    // statements.
    void AdapterRequete(QString&) override {}
    QString NomMoteur() const override { return QStringLiteral("Test"); }
    // 17 significant digits are enough to read back the same double.
    QString ValeurDateHeure(double jour, int, int, int) override { return QString::number(jour, 'g', 17); }
    int NbEnregFindKey(TZuvDataSet&) override { return 1; }

    int Executer(const QString& r) override {
        verifier(r);
        // A scripted error has already thrown above, so a refused statement leaves the store
        // untouched and does not reach the hook.
        const int n = store.executer(r);
        if (apresRequete)
            apresRequete(r);
        return n;
    }
    void EnvoyerRequete(const QString& r) override { Executer(r); }

    void DebutBlocTransactionnel() override {
        ActiverBlocTransactionnel();
        journal << QStringLiteral("DEBUT");
        store.debutTransaction();
    }
    void FinBlocTransactionnel() override {
        DesactiverBlocTransactionnel();
        journal << QStringLiteral("FIN");
        store.validerTransaction();
    }
    // An exception leaving a noexcept method ends the program, so the store is asked to roll back
    // only when a transaction is open.
    void AnnulerBlocTransactionnel() noexcept override {
        DesactiverBlocTransactionnel();
        journal << QStringLiteral("ANNULER");
        if (store.transactionActive())
            store.annulerTransaction();
    }

    // Runs a statement, and for a select pours its rows into ds. The rows travel through
    // resultat_, which must be set before AlimenterDataSetSansEvenements is called, as
    // AlimenterDataSet takes them from there.
    void ExecuterSQL(TZuvDataSet* ds, const QString& r, bool creer, bool, bool, bool) override {
        if (!ds || !r.trimmed().startsWith(QStringLiteral("SELECT"), Qt::CaseInsensitive)) {
            Executer(r);
            return;
        }
        verifier(r);
        resultat_ = store.requete(r);
        if (!ds->Active()) {
            // Fields are deduced from the result only for a dataset that has none; a table with
            // declared fields keeps its own. Text columns get a size of 255, the others 0.
            if (ds->FieldCount() == 0)
                for (const auto& c : resultat_.colonnes)
                    ds->FieldDefs.push_back(
                        {c.nom, TypeChampJet(c.type), c.type == TTypeJet::Texte ? 255 : 0, false});
            ds->Open();
        }
        AlimenterDataSetSansEvenements(*ds, creer);
    }
    void AlimenterDataSet(TZuvDataSet& ds, bool) override {
        QList<TField*> champs;
        // Columns are matched by name, not by position. One with no field in the dataset gives a
        // null entry, skipped below, and keeps its place so that indexes still agree with the
        // row's values.
        for (const auto& c : resultat_.colonnes)
            champs << ds.FindField(c.nom);
        for (const QVariantList& ligne : resultat_.lignes) {
            ds.Append();
            for (int i = 0; i < champs.size(); ++i)
                if (champs[i])
                    champs[i]->EcrireValeur(ValeurDepuisVariant(champs[i]->DataType(), ligne.value(i)));
            ds.Post();
        }
        // The result is emptied once used, so that a later filling cannot add the same rows again.
        resultat_ = {};
    }
    void OuvrirTable(TZuvDataSet& ds) override {
        ExecuterSQL(&ds, RequeteSelect(ds, QString(), false), true, true, false, false);
    }
    void ViderTable(const QString& table) override {
        Executer(QStringLiteral("DELETE * FROM [%1]").arg(table));
    }

    std::unique_ptr<TDataSetReference> ObtenirDataSetReference(TZuvDataSet&, const QString&) override {
        return std::make_unique<ReferenceTest>();
    }
    void RecupererEnregistrements(TZuvDataSet& ds, TDataSetReference* ref, const QString& cles,
                                  const QStringList& valeurs) override {
        // Noted before the check, so a fetch that is made to fail is still counted here.
        lots << valeurs;
        const QString r = RequeteSelectCles(ds, cles, valeurs);
        verifier(r);
        // The cast is unchecked: ref must be the object made by ObtenirDataSetReference.
        auto* reference = static_cast<ReferenceTest*>(ref);
        reference->r = store.requete(r);
        if (falsifierLot)
            falsifierLot(reference->r);
    }
    QVariant ObtenirValeurChamp(TZuvDataSet&, TDataSetReference* ref, int, int no) override {
        auto* reference = static_cast<ReferenceTest*>(ref);
        // The row comes from the cursor, not from the unnamed index argument. Past the last row or
        // column the result is an invalid QVariant instead of an error.
        return reference->r.lignes.value(reference->ligne).value(no);
    }
    // Whether the key was found is told by the row count: going from 1 to 2 means a row was read,
    // while an unchanged count means none matched.
    bool ChargerEnregistrement(TZuvDataSet& ds, const QString& champs, const QVariantList& valeurs) override {
        const int avant = ds.RecordCount();
        RenseignerTableDetail(ds, champs, valeurs);
        return ds.RecordCount() > avant;
    }
    void RenseignerTableDetail(TZuvDataSet& ds, const QString& champs, const QVariantList& valeurs) override {
        ExecuterSQL(&ds, RequeteSelectDetail(ds, champs, valeurs), false, false, false, false);
    }
    void Ajouter(TZuvDataSet& ds, const QVariantList& valeurs) override {
        EnvoyerRequeteInsert(ds, valeurs);
        // The counter is read right after the insert, while the last value given is still this
        // row's. A value forced by the caller is already in the field and is left alone.
        if (!ds.ChampAutoInc.isEmpty() && !ds.ChampAutoIncForce)
            ds.FieldByName(ds.ChampAutoInc)->SetAsLargeInt(store.dernierCompteur());
    }
    void Modifier(TZuvDataSet& ds, const QString& champs, QStringList& cles,
                  const QVariantList& valeurs) override {
        EnvoyerRequeteUpdate(ds, champs, cles, valeurs);
    }
    void Supprimer(TZuvDataSet& ds) override { EnvoyerRequeteDelete(ds); }

private:
    void verifier(const QString& r) {
        // Journaled before the check, so a statement made to fail is recorded as well.
        journal << r;
        for (const auto& [motif, message] : erreurs)
            if (r.contains(motif, Qt::CaseInsensitive))
                throw TZuvDALException(message);
    }
    // Holds the last select's rows between ExecuterSQL and AlimenterDataSet, and is empty the rest
    // of the time unless the filling was interrupted.
    TJetResultat resultat_;
};

} // namespace test
