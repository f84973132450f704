// The connection's statements that write (see JetInstructions.h): kept prepared, their literals as
// parameters, their table's rules made when a value needs them.
#include "platform/jet/JetConnexion.h"
#include "platform/jet/JetErreur.h"
#include <QtCore/QVariant>
#include <algorithm>
#include <sqlite3.h>

namespace {

// Whether two names are one table's (or trigger's), as SQLite compares them: ASCII letters without
// regard to case, every other character as it is.
bool MemeNomDeTable(const QString& a, const QString& b) {
    return sqlite3_stricmp(a.toUtf8().constData(), b.toUtf8().constData()) == 0;
}

} // namespace

void TConnexionJet::parametrer(TTraductionJet& t) {
    if (t.ordre != TOrdreJet::Insert && t.ordre != TOrdreJet::Update && t.ordre != TOrdreJet::Delete)
        return;
    TInstructionParametree p =
        ParametrerLitteraux(t.sql, sqlite3_limit(db, SQLITE_LIMIT_VARIABLE_NUMBER, -1));
    // A real bound as the number SQLite reads in the literal: read by SQLite itself (a cast of
    // the text reads it as the literal is read).
    for (TLitteralSqlite& v : p.valeurs) {
        if (v.genre != TLitteralSqlite::Reel)
            continue;
        if (!lectureReel &&
            sqlite3_prepare_v2(db, "SELECT CAST(?1 AS REAL)", -1, &lectureReel, nullptr) != SQLITE_OK)
            return; // the statement keeps its literals
        sqlite3_bind_text(lectureReel, 1, v.texte.constData(), int(v.texte.size()), SQLITE_STATIC);
        const bool lu =
            sqlite3_step(lectureReel) == SQLITE_ROW && sqlite3_column_type(lectureReel, 0) == SQLITE_FLOAT;
        v.reel = sqlite3_column_double(lectureReel, 0);
        sqlite3_reset(lectureReel);
        sqlite3_clear_bindings(lectureReel);
        if (!lu)
            return;
    }
    t.instruction = std::move(p);
}

// A statement that writes, kept or prepared now. Prepared, it is read as the authorizer notes what
// it writes: the tables a trigger writes get their rules now (but a table's own normalisation,
// which writes the statement's values again, the row's dates aside: an update gets the date rule
// alone for those), and so does the table the statement writes unless its values are parameters
// or Null (AnalyserCibles), whose defaults for the columns an insert leaves out take no rule:
// that table's rules then wait for a value they act on (executerEcriture).
TInstructionGardee TConnexionJet::instructionEcriture(const QByteArray& sql, TOrdreJet ordre,
                                                      const QString& jet) {
    verifierRegles();
    TInstructionGardee g = ecritures.prendre(sql);
    if (g.s)
        return g;
    // The statement finalised if anything fails before it is handed out.
    struct TPreparee {
        sqlite3_stmt*& s;
        bool remise = false;
        ~TPreparee() {
            if (!remise)
                sqlite3_finalize(s);
        }
    } preparee{g.s};
    TEcrituresNotees notees;
    int rc = preparerNotant(sql, &g.s, notees);
    if (rc != SQLITE_OK)
        erreur(rc, jet);
    QSet<QString> voulues, datesSeules;
    QString table;
    auto differees = std::make_shared<TReglesDifferees>();
    bool differer = notees.directes.size() == 1;
    if (differer) {
        table = *notees.directes.constBegin();
        const TCiblesEcriture cibles = AnalyserCibles(sql);
        const QList<TColonneJet> colonnes = colonnesDeLEcriture(table); // shared, not copied
        differer = cibles.valide && MemeNomDeTable(cibles.table, table) && !colonnes.isEmpty();
        QSet<QString> donnees;
        for (qsizetype i = 0; differer && i < cibles.colonnes.size(); ++i) {
            const auto c = std::find_if(colonnes.begin(), colonnes.end(), [&](const TColonneJet& col) {
                return col.nom.compare(cibles.colonnes[i], Qt::CaseInsensitive) == 0;
            });
            differer = c != colonnes.end();
            if (!differer)
                break;
            differees->colonnes.append(*c);
            donnees.insert(c->nom.toUpper());
            if (cibles.colonnesNul[i]) {
                differer = ValeurSansRegle(*c, TLitteralSqlite());
            } else if (cibles.colonnesDuJour[i]) { // a day of these centuries, as a real
                TLitteralSqlite jour;
                jour.genre = TLitteralSqlite::Reel;
                differer = ValeurSansRegle(*c, jour);
            }
        }
        // the defaults an insert writes
        for (const TColonneJet& c : colonnes) {
            if (!differer || !cibles.insertion || c.compteur || donnees.contains(c.nom.toUpper()))
                continue;
            TLitteralSqlite defaut;
            differer = ValeurDefaut(c.defaut, defaut) && ValeurSansRegle(c, defaut);
        }
        const bool dates = std::any_of(colonnes.begin(), colonnes.end(),
                                       [](const TColonneJet& c) { return c.type == TTypeJet::DateHeure; });
        for (const auto& [ecrite, declencheur] : std::as_const(notees.parDeclencheurs)) {
            const bool normalisation =
                ecrite == table &&
                (MemeNomDeTable(declencheur, QStringLiteral("jet_normalise_ajout_") + table) ||
                 MemeNomDeTable(declencheur, QStringLiteral("jet_normalise_modif_") + table));
            if (!normalisation)
                voulues.insert(ecrite);
            else if (ordre != TOrdreJet::Insert && dates) // a text date of the row made a day
                datesSeules.insert(table);
        }
        differees->table = table;
        differees->cibles = cibles.cibles;
        if (!differer || voulues.contains(table) || tablesReglees.contains(table))
            voulues.insert(table);
        else
            g.differees = std::move(differees);
    } else {
        voulues = notees.directes;
        for (const auto& ecrite : std::as_const(notees.parDeclencheurs))
            voulues.insert(ecrite.first);
    }
    if (mettreReglesEnPlace(voulues, datesSeules)) {
        sqlite3_finalize(g.s);
        g.s = nullptr;
        rc = sqlite3_prepare_v2(db, sql.constData(), int(sql.size()), &g.s, nullptr);
        if (rc != SQLITE_OK)
            erreur(rc, jet);
    }
    versions(versionRegles);
    preparee.remise = true;
    return g;
}

int TConnexionJet::executerEcriture(const TTraductionJet& t, const QVariantList& parametres,
                                    const QString& jet) {
    bool litteraux = parametres.isEmpty() && !t.instruction.sql.isEmpty();
    QByteArray cle = litteraux ? t.instruction.sql : t.sql;
    TInstructionGardee g;
    try {
        g = instructionEcriture(cle, t.ordre, jet);
    } catch (const EJetStore& e) {
        if (!litteraux || e.categorie() != TCategorieJet::Syntaxe)
            throw;
        // A place where SQLite takes no parameter: the statement as it is written.
        litteraux = false;
        cle = t.sql;
        g = instructionEcriture(cle, t.ordre, jet);
    }
    // Given back in every case once its run is over (after an error's message is read).
    struct TRendu {
        TInstructionsPreparees& ecritures;
        const QByteArray& cle;
        TInstructionGardee& g;
        ~TRendu() { ecritures.rendre(cle, std::move(g)); }
    } rendu{ecritures, cle, g};
    // A value the waiting rules act on: they are made, and the statement prepared again with them.
    if (g.differees && !tablesReglees.contains(g.differees->table)) {
        QList<TLitteralSqlite> lies;
        if (!litteraux)
            for (const QVariant& v : parametres)
                lies.append(ValeurLiee(v));
        if (!ValeursSansRegle(*g.differees, litteraux ? t.instruction.valeurs : lies)) {
            if (mettreReglesEnPlace({g.differees->table})) {
                sqlite3_finalize(g.s);
                g.s = nullptr;
                if (const int rc = sqlite3_prepare_v2(db, cle.constData(), int(cle.size()), &g.s, nullptr);
                    rc != SQLITE_OK)
                    erreur(rc, jet);
            }
            versions(versionRegles);
        }
    }
    if (litteraux) {
        for (int i = 0; i < t.instruction.valeurs.size(); ++i)
            if (const int rc = LierValeur(g.s, i + 1, t.instruction.valeurs[i]); rc != SQLITE_OK)
                erreur(rc, jet);
    } else {
        jet::Lier(*this, g.s, parametres, jet);
    }
    int rc;
    while ((rc = sqlite3_step(g.s)) == SQLITE_ROW) {
    }
    if (rc != SQLITE_DONE)
        erreur(sqlite3_extended_errcode(db), jet);
    return sqlite3_changes(db);
}
