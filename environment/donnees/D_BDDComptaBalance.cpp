// Balance and cycle maintenance of the accounting data module: the stored balance kept current
// line by line (and on the web mirror), the de-reviewed accounts, the rebuild from the balance
// engine, the accounts' activity flags and the review cycles of the balance rows.
#include "data/U_AccesMoteur.h"
#include "data/U_BlocImmediat.h"
#include "data/U_LitteralMySQL.h"
#include "data/U_NomsBases.h"
#include "data/U_UniteTravail.h"
#include "environment/donnees/D_BDDCompta.h"

#include "data/U_UtilsDiversRequetes.h"
#include "data/U_ZuvQuery.h"
#include "data/U_ZuvTable.h"
#include "environment/donnees/U_CreationTableBalArc.h"
#include "environment/donnees/U_CrochetsCopieWeb.h"
#include "environment/gestion/U_ContexteGestion.h"
#include "environment/gestion/U_DatesExercice.h"
#include "environment/gestion/U_ParametresCompta.h"
#include "environment/gestion/U_TypesGestion.h"
#include "environment/miseajour/U_Semaphore.h"
#include "foundation/fenetres/F_Attente.h"
#include "foundation/monnaie/U_UtilsDiversFormat.h"
#include "foundation/noyau/U_JournalErreurs.h"
#include "foundation/texte/U_UtilsDiversTexte.h"
#include "foundation/texte/U_UtilsGestionGeneral.h"
#include "foundation/texte/U_ZuvException.h"
#include "platform/DateJour.h"
#include "platform/Plateforme.h"

#include <QtCore/QDate>
#include <QtCore/QHash>
#include <QtCore/QScopeGuard>
#include <QtCore/QThread>
#include <QtCore/QVariant>
#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <tuple>
#include <utility>
#include <vector>

// Columns and values of a balance row to insert.
struct TLigneBalance {
    QStringList colonnes, valeurs;
    void ajouter(const QString& colonne, const QString& valeur) {
        colonnes << colonne;
        valeurs << valeur;
    }
};

namespace {
// A balance row as the dossier base holds it (or as the update makes it).
struct TBalanceStockee {
    bool existe = false;
    QString categorie, cycle;
    std::array<Monnaie, 8> montants{}; // in the order of kColonnesMontants
    std::array<QString, 6> visas{};    // in the order of kColonnesVisas
};

const QString kVerrouBalance = QStringLiteral("MAJBALANCE");
// Debit and credit of the periods the rebuild fills: N, N+1, then the same cut at the review date.
const char* const kColonnesMontants[8] = {"BAL_DEB_N",       "BAL_CRE_N",      "BAL_DEB_NP1",
                                          "BAL_CRE_NP1",     "BAL_DEB_N_REV",  "BAL_CRE_N_REV",
                                          "BAL_DEB_NP1_REV", "BAL_CRE_NP1_REV"};

TFabriqueCreationTableBalArc& fabriqueBalArc() {
    static TFabriqueCreationTableBalArc f;
    return f;
}

double dateRevision() {
    return DataModuleBDDCompta().TablePARAMETRE()->FieldByName(QStringLiteral("PAR_REV_DATE"))->AsDateTime();
}

// The day of an entry, without its time.
double jourEcriture(double date) {
    return std::floor(date);
}

// The review date after the exercise end.
bool revisionApresFin() {
    return dateRevision() > DateFinExerciceCourant();
}

// Last day of the amounts of year N: the exercise end, or the review date of an interim situation
// within the exercise.
double limiteAnneeN() {
    const double r = dateRevision();
    const bool situation = r >= DateDebutExerciceCourant() && r != DateFinExerciceCourant();
    return situation && !revisionApresFin() ? r : DateFinExerciceCourant();
}

// The table read again from the base (an empty or closed one too).
void rafraichir(TZuvTable* t) {
    RafraichirTables({t});
}

// How long a writer waits for the balance lock another workstation holds, in ms.
constexpr int kAttenteVerrouBalance = 10000;

// The refusal of a writer that waited for the balance lock past its bound: the holder its row
// names, when one does.
EGestion verrouBalanceOccupe() {
    QString detenteur;
    try {
        detenteur = TSemaphore::Create().ValeurSemaphore(kVerrouBalance);
    } catch (const EAbort&) {
        throw;
    } catch (const std::exception&) {
    }
    const QString qui = detenteur.isEmpty() ? QStringLiteral("sur un autre poste")
                                            : QStringLiteral("par \"%1\"").arg(detenteur);
    return EGestion(QStringLiteral("La balance du dossier est en cours de mise à jour %1 (verrou \"%2\"), "
                                   "veuillez réessayer plus tard.")
                        .arg(qui, kVerrouBalance));
}

// The balance lock of the dossier taken for the calling thread, its row naming the collaborator
// with Nommer (outside a transaction); EGestion naming the holder when it cannot be taken in time.
void prendreVerrouBalance(bool Nommer) {
    if (!TSemaphore::Create().Prendre(kVerrouBalance, CodeCollaborateurCourant(), kAttenteVerrouBalance,
                                      Nommer))
        throw verrouBalanceOccupe();
}

// The balance lock of the dossier, held for the guard's life (named by its row when taken outside
// a transaction).
class TVerrouBalance {
public:
    TVerrouBalance() { prendreVerrouBalance(true); }
    ~TVerrouBalance() { TSemaphore::Create().Rendre(kVerrouBalance); }
    TVerrouBalance(const TVerrouBalance&) = delete;
    TVerrouBalance& operator=(const TVerrouBalance&) = delete;
};

} // namespace

void TDataModuleBDDCompta::installerVerrouBalance() {
    // Taken before anything else a transaction writes, and held to its end: workstations writing
    // at once never hold each other's rows in two orders, and a line never lands between a
    // rebuild's computation and its rows. A transaction that only reads takes it on the engines
    // whose transaction locks the base from its start (a Jet dossier), and nowhere else.
    DatabaseD_COMPTA.AvantBloc = [] { prendreVerrouBalance(false); };
    DatabaseD_COMPTA.ApresBloc = [] { TSemaphore::Create().Rendre(kVerrouBalance); };
    // A transaction commits only while this workstation still holds the lock it wrote under.
    DatabaseD_COMPTA.AvantValidation = [] { TSemaphore::Create().VerifierTenu(kVerrouBalance); };
}

namespace {

QStringList codesDistincts(const QString& table) {
    QStringList r;
    auto q = CreerObjetRequete(kDCompta, QStringLiteral("SELECT DISTINCT CPT_CODE FROM ") + table);
    for (q->First(); !q->Eof(); q->Next())
        r << q->Fields(0)->AsString();
    return r;
}

// The data module's copy of a row made what the base holds, without writing anything (the
// statements did): the row of the key found or appended, Valeurs setting its other columns.
void refleterLigne(TZuvTable* t, const QString& ChampCle, const QString& Cle,
                   const std::function<void(TZuvTable&)>& Valeurs) {
    if (!t->Active())
        return;
    t->RecordCount(); // a deferred read of the keys is made first
    // Fed as the engine feeds it: nothing is written, and a row the table holds only the key of is
    // not read for it (it is read on its next use, as the base then holds it).
    const bool alimentation = t->EnAlimentation;
    t->EnAlimentation = true;
    const auto remettre = qScopeGuard([&] { t->EnAlimentation = alimentation; });
    const bool trouve = t->FindKey({QVariant(Cle)}, false);
    try {
        if (trouve) {
            t->Edit();
        } else {
            t->Append();
            t->FieldByName(ChampCle)->SetAsString(Cle);
        }
        Valeurs(*t);
        t->Post();
    } catch (...) {
        if (t->State() == dsEdit || t->State() == dsInsert)
            t->Cancel();
        throw;
    }
}

// The de-reviewed and balance rows this module wrote in the block open on the dossier base, as
// it wrote them, where the engine keeps the block's statements for its end (the remote data
// service): the block's reads do not see them, so the module's next write of the same row in the
// block starts from here, never inserting the row twice nor losing what it set. Kept by an action
// waiting for the block's commit, so forgotten with the block whatever its end.
struct TEcritsDuBloc {
    std::map<QString, std::pair<bool, bool>> derevises; // CD_N, CD_NP1
    std::map<QString, TBalanceStockee> balances;
};

TEcritsDuBloc* ecritsDuBloc(bool Creer) {
    static std::weak_ptr<TEcritsDuBloc> courant;
    TZuvDataBase* base = TrouverDataBase(kDCompta);
    if (!base || !AccesMoteur::BlocEnAttente(base->Moteur()))
        return nullptr;
    std::shared_ptr<TEcritsDuBloc> e = courant.lock();
    if (!e && Creer) {
        e = std::make_shared<TEcritsDuBloc>();
        courant = e;
        ExecuterApresValidation(*base, [e] {});
    }
    return e.get();
}

// The account's de-reviewed row given the flags asked, as the base holds it: set where it stands,
// created with them when missing (a flag set already is kept); the module's table then shows it.
void marquerDerevise(TZuvTable* Table, const QString& CptCode, bool N, bool Np1) {
    if (!N && !Np1)
        return;
    const QString code = CptCode.trimmed();
    // Its flags as the base holds them (those asked set by the write below).
    const auto lire = [&](bool& n, bool& np1) {
        if (const TEcritsDuBloc* e = ecritsDuBloc(false)) {
            if (const auto it = e->derevises.find(code); it != e->derevises.end()) {
                std::tie(n, np1) = it->second;
                return true;
            }
        }
        auto q =
            RequeteVerrouillee(QStringLiteral("SELECT CD_N, CD_NP1 FROM COMPTE_DEREVISE WHERE CPT_CODE = %1")
                                   .arg(LitteralTexteJet(code)));
        if (q->IsEmpty())
            return false;
        n = q->Fields(0)->AsBoolean();
        np1 = q->Fields(1)->AsBoolean();
        return true;
    };
    QStringList drapeaux;
    if (N)
        drapeaux << QStringLiteral("CD_N = TRUE");
    if (Np1)
        drapeaux << QStringLiteral("CD_NP1 = TRUE");
    const QString maj = QStringLiteral("UPDATE COMPTE_DEREVISE SET %1 WHERE CPT_CODE = ?")
                            .arg(drapeaux.join(QStringLiteral(", ")));
    bool n = false, np1 = false;
    if (lire(n, np1)) {
        ExecuterSQLParametre(kDCompta, maj, {code}, true);
        n = n || N;
        np1 = np1 || Np1;
    } else {
        try {
            ExecuterSQLParametre(
                kDCompta,
                QStringLiteral("INSERT INTO COMPTE_DEREVISE (CPT_CODE, CD_N, CD_NP1) VALUES (?, ?, ?)"),
                {code, N, Np1}, true);
            n = N;
            np1 = Np1;
        } catch (const EAbort&) {
            throw;
        } catch (const std::exception&) {
            // Another workstation created the row meanwhile: its flags are completed and read back.
            ExecuterSQLParametre(kDCompta, maj, {code}, true);
            lire(n, np1);
        }
    }
    if (TEcritsDuBloc* e = ecritsDuBloc(true))
        e->derevises[code] = {n, np1};
    refleterLigne(Table, QStringLiteral("CPT_CODE"), code, [&](TZuvTable& t) {
        t.FieldByName(QStringLiteral("CD_N"))->SetAsBoolean(n);
        t.FieldByName(QStringLiteral("CD_NP1"))->SetAsBoolean(np1);
    });
}

} // namespace

void DefinirCreationTableBalArc(TFabriqueCreationTableBalArc Fabrique) {
    fabriqueBalArc() = std::move(Fabrique);
}

std::unique_ptr<TCreationTableBalArc> CreerCreationTableBalArc() {
    if (!fabriqueBalArc())
        throw EGestion(QStringLiteral("Le calcul de la balance n'est pas disponible !"));
    return fabriqueBalArc()();
}

void FourchettesTousComptes(TFourchettes& Fourchettes) {
    Fourchettes[0] = {QStringLiteral("C"), QStringLiteral("Czzzzzzzzzzzz")};
    Fourchettes[1] = {QStringLiteral("F"), QStringLiteral("Fzzzzzzzzzzzz")};
    Fourchettes[2] = {QStringLiteral("1"), QStringLiteral("999999999999")};
}

QStringList RequetesCyclesBalance(const std::vector<std::pair<QString, QString>>& RacinesCycles) {
    QStringList requetes, conditions;
    QString cycle;
    auto emettre = [&] {
        if (conditions.isEmpty())
            return;
        requetes << QStringLiteral("UPDATE BALANCE SET CYC_CODE = %1 WHERE (CYC_CODE IS NULL) AND (%2)")
                        .arg(LitteralTexteJet(cycle), conditions.join(QStringLiteral(" OR ")));
        conditions.clear();
    };
    for (const auto& [racine, cyc] : RacinesCycles) {
        if (cyc != cycle || conditions.size() == 30)
            emettre();
        cycle = cyc;
        conditions << QStringLiteral("(CPT_CODE LIKE \"%1*\")").arg(EchapperChaineLikeJet(racine));
    }
    emettre();
    return requetes;
}

// ---- Line by line

namespace {

// The columns of a balance row that a line's update reads and changes.
const char* const kColonnesVisas[6] = {"BAL_REV",     "COL_CODE_REV",     "COL_CODE_SUP",
                                       "BAL_REV_NP1", "COL_CODE_REV_NP1", "COL_CODE_SUP_NP1"};

// The row of the account as the base holds it now: read locked where the base is on a server (a
// workstation changing it meanwhile waits for this one's transaction to end), never from what the
// data module's table read earlier.
// The balance row a query stands on (the columns it reads; the others left empty).
TBalanceStockee ligneBalance(TMemDataSet& Rang) {
    TBalanceStockee r;
    r.existe = true;
    if (const TField* f = Rang.FindField(QStringLiteral("CPT_CATEG")))
        r.categorie = f->AsString();
    if (const TField* f = Rang.FindField(QStringLiteral("CYC_CODE")))
        r.cycle = f->AsString();
    for (int i = 0; i < 8; ++i)
        if (const TField* f = Rang.FindField(QString::fromLatin1(kColonnesMontants[i])); f && !f->IsNull())
            r.montants[size_t(i)] = f->AsCurrency();
    for (int i = 0; i < 6; ++i)
        if (const TField* f = Rang.FindField(QString::fromLatin1(kColonnesVisas[i])))
            r.visas[size_t(i)] = f->AsString();
    return r;
}

TBalanceStockee lireBalanceStockee(const QString& CptCode) {
    if (const TEcritsDuBloc* e = ecritsDuBloc(false))
        if (const auto it = e->balances.find(CptCode); it != e->balances.end())
            return it->second;
    auto q = RequeteVerrouillee(
        QStringLiteral("SELECT * FROM BALANCE WHERE CPT_CODE = %1").arg(LitteralTexteJet(CptCode)));
    return q->IsEmpty() ? TBalanceStockee() : ligneBalance(*q);
}

// Review marks of a balance row: a visa or a supervisor on year N or N+1. An empty visa counts as
// "N", as in the rebuild's query of the marks.
bool aMarqueRevision(const TBalanceStockee& b) {
    const auto vise = [&](int visa, int superviseur) {
        const QString v = b.visas[size_t(visa)].trimmed();
        return (!v.isEmpty() && v != u"N") || !b.visas[size_t(superviseur)].trimmed().isEmpty();
    };
    return vise(0, 2) || vise(3, 5);
}

// The same test in SQL, on the row the statement changes (an empty visa counts as "N").
QString conditionMarqueRevision() {
    return QStringLiteral("((BAL_REV <> \"N\" AND BAL_REV <> \"\") OR (COL_CODE_SUP <> \"\") OR "
                          "(BAL_REV_NP1 <> \"N\" AND BAL_REV_NP1 <> \"\") OR (COL_CODE_SUP_NP1 <> \"\"))");
}

// The data module's copy of the account's balance row made what the base holds: the table shows
// the totals the base keeps.
void refleterBalance(TZuvTable* b, const QString& CptCode, const TBalanceStockee& v) {
    if (TEcritsDuBloc* e = ecritsDuBloc(true))
        e->balances[CptCode] = v;
    refleterLigne(b, QStringLiteral("CPT_CODE"), CptCode, [&](TZuvTable& t) {
        t.FieldByName(QStringLiteral("CPT_CATEG"))->SetAsString(v.categorie);
        t.FieldByName(QStringLiteral("CYC_CODE"))->SetAsString(v.cycle);
        for (int i = 0; i < 8; ++i)
            if (TField* f = t.FindField(QString::fromLatin1(kColonnesMontants[i])))
                f->SetAsCurrency(v.montants[size_t(i)]);
        for (int i = 0; i < 6; ++i)
            if (TField* f = t.FindField(QString::fromLatin1(kColonnesVisas[i])))
                f->SetAsString(v.visas[size_t(i)]);
    });
}

// The debit column of the amounts a line dated DateEcr adds to (its credit column follows it in
// kColonnesMontants): N+1 past the exercise end, or the review date for the review columns.
int colonneDebitBalance(bool Revision, double DateEcr) {
    const double limite = Revision ? dateRevision() : DateFinExerciceCourant();
    return (Revision ? 4 : 0) + (jourEcriture(DateEcr) > limite ? 2 : 0);
}

// The review visas a line of the account dated Jour takes away from its row (as the base holds
// it in Ligne, which follows): year N's, year N+1's, and whether the line changes the exercise's
// result, which takes their N+1 visas from the result accounts. None where the row holds no
// review mark.
struct TVisasRetires {
    bool n = false, np1 = false, resultat = false;
};
TVisasRetires visasRetires(const QString& CptCode, double Jour, bool IgnorerRazVisasNp1,
                           TBalanceStockee& Ligne) {
    TVisasRetires r;
    if (!aMarqueRevision(Ligne))
        return r;
    const double fin = DateFinExerciceCourant();
    const bool apresFin = revisionApresFin();
    if (Jour <= limiteAnneeN()) {
        r.n = true;
        Ligne.visas[0] = QStringLiteral("N");
        Ligne.visas[1].clear();
        Ligne.visas[2].clear();
    }
    if (apresFin && Jour <= dateRevision() && !(Jour <= fin && !EstCompteBilan(CptCode)) &&
        !IgnorerRazVisasNp1) {
        r.np1 = true;
        Ligne.visas[3] = QStringLiteral("N");
        Ligne.visas[4].clear();
        Ligne.visas[5].clear();
    }
    r.resultat = apresFin && Jour <= fin && (EstCompteCharge(CptCode) || EstCompteProduit(CptCode)) &&
                 !IgnorerRazVisasNp1;
    return r;
}

// The visas retired from the account's row, by one statement that sets them only where the row
// still holds a review mark.
void ecrireVisasRetires(const QString& CptCode, bool N, bool Np1) {
    QStringList visas;
    if (N)
        visas << QStringLiteral("BAL_REV = \"N\", COL_CODE_REV = \"\", COL_CODE_SUP = \"\"");
    if (Np1)
        visas << QStringLiteral("BAL_REV_NP1 = \"N\", COL_CODE_REV_NP1 = \"\", COL_CODE_SUP_NP1 = \"\"");
    if (!visas.isEmpty())
        ExecuterSQLParametre(kDCompta,
                             QStringLiteral("UPDATE BALANCE SET %1 WHERE (CPT_CODE = ?) AND %2")
                                 .arg(visas.join(QStringLiteral(", ")), conditionMarqueRevision()),
                             {CptCode}, true);
}

// The result accounts' N+1 visas taken away (a line changed the exercise's result).
void retirerVisasResultat() {
    ExecuterSQL(kDCompta, QStringLiteral("UPDATE BALANCE SET BAL_REV_NP1 = \"N\", COL_CODE_REV_NP1 = \"\", "
                                         "COL_CODE_SUP_NP1 = \"\" WHERE CPT_CODE LIKE \"12*\""));
}

} // namespace

QString TDataModuleBDDCompta::RazVisasRevision(const QList<std::pair<QString, double>>& Lignes,
                                               bool IgnorerRazVisasNp1) {
    // The accounts in the order of their first line, each with its row as read and then judged,
    // and the visas its lines took away that are not written yet.
    struct TCompteJuge {
        QString code;
        TBalanceStockee ligne;
        bool n = false, np1 = false;
    };
    std::vector<TCompteJuge> comptes;
    QHash<QString, size_t> places;
    const auto ecrire = [&] {
        for (TCompteJuge& c : comptes) {
            ecrireVisasRetires(c.code, c.n, c.np1);
            c.n = c.np1 = false;
        }
    };
    QString absent;
    bool resultat = false;
    for (const auto& [code, date] : Lignes) {
        auto place = places.constFind(code);
        if (place == places.constEnd()) {
            TBalanceStockee ligne = lireBalanceStockee(code);
            if (!ligne.existe) {
                absent = code;
                break;
            }
            place = places.insert(code, comptes.size());
            comptes.push_back({code, std::move(ligne)});
        }
        TCompteJuge& c = comptes[*place];
        const TVisasRetires v = visasRetires(code, jourEcriture(date), IgnorerRazVisasNp1, c.ligne);
        c.n = c.n || v.n;
        c.np1 = c.np1 || v.np1;
        if (v.resultat && !resultat) {
            // The lines before it as they were judged, then the result accounts, whose rows read
            // already follow (the statement sets the same visas on every line's turn).
            ecrire();
            retirerVisasResultat();
            resultat = true;
            for (TCompteJuge& d : comptes)
                if (d.code.startsWith(QStringLiteral("12"))) {
                    d.ligne.visas[3] = QStringLiteral("N");
                    d.ligne.visas[4].clear();
                    d.ligne.visas[5].clear();
                }
        }
    }
    ecrire();
    for (const TCompteJuge& c : comptes)
        refleterBalance(TableBALANCEBrute(), c.code, c.ligne);
    return absent;
}

void TDataModuleBDDCompta::RelireBalance(const QString& CptCode) {
    const TBalanceStockee ligne = lireBalanceStockee(CptCode);
    TZuvTable* b = TableBALANCEBrute();
    if (ligne.existe)
        refleterBalance(b, CptCode, ligne);
    else if (b->Active() && b->FindKey({QVariant(CptCode)}, false))
        rafraichir(b);
}

void TDataModuleBDDCompta::MAJBalance(const QString& CptCode, Monnaie Debit, Monnaie Credit, double DateEcr,
                                      bool IgnorerSynchroMySQL, bool IgnorerRazVisasNp1, bool ActiverCompte,
                                      bool RazVisasRevCompte) {
    // The web copy follows through its writer: a caller outside its roads gets one of its own, the
    // account marked behind before its rows are written here.
    if (!IgnorerSynchroMySQL && !RouteBaseWebEnCours() && RepliquerSurBaseWeb(false)) {
        dansRouteBaseWeb(QStringLiteral("Balance du compte %1").arg(CptCode), CptCode, [&] {
            MAJBalance(CptCode, Debit, Credit, DateEcr, false, IgnorerRazVisasNp1, ActiverCompte,
                       RazVisasRevCompte);
        });
        return;
    }
    if (ActiverCompte) {
        TZuvTable* c = TableCOMPTE();
        if (!c->FindKey({QVariant(CptCode)}, false))
            throw EGestion(QStringLiteral("Compte \"%1\" non trouvé !").arg(CptCode));
        if (c->FieldByName(QStringLiteral("CPT_ACT"))->AsString() != u"O") {
            ModeEdition(*c);
            c->FieldByName(QStringLiteral("CPT_ACT"))->SetAsString(QStringLiteral("O"));
            c->Post();
        }
    }
    const double jour = jourEcriture(DateEcr);
    const QString compte = LitteralTexteJet(CptCode);
    TBalanceStockee ligne;
    {
        TVerrouBalance verrou;
        // The row and its totals as the base holds them under the lock: every write below adds to
        // them or sets what the line changes, in the caller's transaction, so that another
        // workstation's amounts written since this data module read the row are kept.
        ligne = lireBalanceStockee(CptCode);
        if (!ligne.existe) {
            ligne.existe = true;
            ligne.categorie = EstCompteTiers(CptCode) ? CptCode.left(1) : QStringLiteral("G");
            ligne.cycle = TrouverCycle(CptCode);
            ligne.visas = {QStringLiteral("N"), QString(), QString(),
                           QStringLiteral("N"), QString(), QString()};
            QStringList colonnes{QStringLiteral("CPT_CODE"), QStringLiteral("CPT_CATEG"),
                                 QStringLiteral("CYC_CODE")};
            QVariantList valeurs{CptCode, ligne.categorie, ligne.cycle};
            for (const char* c : kColonnesMontants) {
                colonnes << QString::fromLatin1(c);
                valeurs << QVariant::fromValue(Monnaie());
            }
            for (int i = 0; i < 6; ++i) {
                colonnes << QString::fromLatin1(kColonnesVisas[i]);
                valeurs << ligne.visas[size_t(i)];
            }
            try {
                // The values given apart: one statement kept for every new row.
                ExecuterSQLParametre(
                    kDCompta,
                    QStringLiteral("INSERT INTO BALANCE (%1) VALUES (%2)")
                        .arg(colonnes.join(QStringLiteral(", ")),
                             QStringList(colonnes.size(), QStringLiteral("?")).join(QStringLiteral(", "))),
                    valeurs, true);
            } catch (const EAbort&) {
                throw;
            } catch (const std::exception& e) {
                // Another workstation created the row meanwhile: it is used as it is now.
                const QString message = MessageException(e);
                ligne = lireBalanceStockee(CptCode);
                if (!ligne.existe)
                    throw EGestion(message);
            }
        }
        if (Debit != Monnaie() || Credit != Monnaie()) {
            if (CptCode.startsWith(u'6') || CptCode.startsWith(u'7') || CptCode.startsWith(u'8'))
                ResultatAJour = false;
            const double fin = DateFinExerciceCourant();
            const bool apresFin = revisionApresFin();
            if (RazVisasRevCompte) {
                const TVisasRetires v = visasRetires(CptCode, jour, IgnorerRazVisasNp1, ligne);
                ecrireVisasRetires(CptCode, v.n, v.np1);
                if (v.resultat)
                    retirerVisasResultat();
            }
            // The amounts added to the totals the base holds when the statement runs, given apart
            // from its text: one statement kept for every line of the same columns.
            QStringList montants;
            QVariantList valeurs;
            const auto ajouter = [&](bool Revision) {
                const int debit = colonneDebitBalance(Revision, DateEcr);
                for (const auto& [i, montant] : {std::pair(debit, Debit), std::pair(debit + 1, Credit)}) {
                    if (montant == Monnaie())
                        continue;
                    montants << QStringLiteral("%1 = ROUND(IIF(%1 IS NULL, 0, %1) + ?, 4)")
                                    .arg(QLatin1String(kColonnesMontants[i]));
                    valeurs << QVariant::fromValue(montant);
                    ligne.montants[size_t(i)] = ligne.montants[size_t(i)] + montant;
                }
            };
            ajouter(false);
            if (apresFin && jour <= fin) {
                TZuvTable* p = TablePARAMETRE();
                if (!p->FieldByName(QStringLiteral("PAR_INIT_ECR_SIMU"))->AsBoolean() &&
                    EcrituresSimulationPresentes()) {
                    ModeEdition(*p);
                    p->FieldByName(QStringLiteral("PAR_INIT_ECR_SIMU"))->SetAsBoolean(true);
                    p->Post();
                }
            } else if (dateRevision() > DateDebutExerciceCourant()) {
                ajouter(true);
            }
            // A failing write is raised, never left as a silent loss of the amounts.
            if (!montants.isEmpty())
                ExecuterSQLParametre(kDCompta,
                                     QStringLiteral("UPDATE BALANCE SET %1 WHERE CPT_CODE = ?")
                                         .arg(montants.join(QStringLiteral(", "))),
                                     valeurs << CptCode, true);
        }
        const QString categ = ligne.categorie.trimmed();
        if (categ.size() != 1 && !IgnorerSynchroMySQL && RepliquerSurBaseWeb(false)) {
            ligne.categorie = QString(ObtenirTypeCompte(CptCode));
            ExecuterSQL(kDCompta,
                        QStringLiteral("UPDATE BALANCE SET CPT_CATEG = %1 WHERE CPT_CODE = %2")
                            .arg(LitteralTexteJet(ligne.categorie), compte),
                        true);
        }
        refleterBalance(TableBALANCEBrute(), CptCode, ligne);
    }
    if (!IgnorerSynchroMySQL && RepliquerSurBaseWeb(false)) {
        const QString categ = ligne.categorie.trimmed();
        MAJBalanceMySQL(CptCode, ligne.cycle, categ.size() == 1 ? categ.at(0) : ObtenirTypeCompte(CptCode));
    }
}

namespace {

// The levelling of web balance rows under way on this thread (the outermost), or null.
thread_local TNiveauBalancesWeb* t_niveauBalancesWeb = nullptr;

// What the web copy holds that the dossier does not yet: the lines the client typed on the web
// (without a dossier line's key, LE_CODE_MDB 0 or null: a line carrying one is the dossier's), of
// entries not integrated (ECR_CODE_MDB 0 or null) and not copied here either (a copy whose link has
// not reached the web copy counts in the dossier's totals already), their amounts of N and of N+1
// (a line past the exercise end counts in N+1, as the web side counts it) as WDEBN, WCREN, WDEBNP1
// and WCRENP1; Restriction keeps the lines of the accounts asked for (read through the web copy's
// key of the lines by account, then by dossier line: those lines alone), ParCompte groups them by
// account (CPT_CODE). The statement's text but the restriction and the copies is made once for each
// exercise end.
QString sommeLignesWeb(const QString& Restriction, bool ParCompte) {
    thread_local double finConnue = -1;
    thread_local QString modele;
    if (const double fin = DateFinExerciceCourant(); fin != finConnue) {
        const QDate f = JourEnDate(fin);
        const QString apresFin = QStringLiteral("(E.ECR_ANNEE * 10000 + E.ECR_MOIS * 100 + L.LE_JOUR > %1)")
                                     .arg(f.year() * 10000 + f.month() * 100 + f.day());
        modele =
            QStringLiteral(
                "SELECT %2IFNULL(SUM(IF(%1, 0, L.LE_DEB_PIV)), 0) AS WDEBN, IFNULL(SUM(IF(%1, 0, "
                "L.LE_CRE_PIV)), 0) AS WCREN, IFNULL(SUM(IF(%1, L.LE_DEB_PIV, 0)), 0) AS WDEBNP1, "
                "IFNULL(SUM(IF(%1, L.LE_CRE_PIV, 0)), 0) AS WCRENP1 FROM LIGNE_ECRITURE L INNER JOIN "
                "ECRITURE E ON L.ECR_CODE = E.ECR_CODE WHERE %3(L.LE_CODE_MDB = 0 OR L.LE_CODE_MDB IS NULL) "
                "AND (E.ECR_CODE_MDB = 0 OR E.ECR_CODE_MDB IS NULL)%4%5")
                .arg(apresFin);
        finConnue = fin;
    }
    QString copiees;
    if (const auto& lister = CrochetsCopieWeb().EcrituresWebCopiees) {
        QStringList codes;
        for (const int c : lister())
            codes << QString::number(c);
        if (!codes.isEmpty())
            copiees = QStringLiteral(" AND E.ECR_CODE NOT IN (%1)").arg(codes.join(QStringLiteral(", ")));
    }
    return modele.arg(ParCompte ? QStringLiteral("L.CPT_CODE, ") : QString(),
                      Restriction.isEmpty() ? QString() : Restriction + QStringLiteral(" AND "), copiees,
                      ParCompte ? QStringLiteral(" GROUP BY L.CPT_CODE") : QString());
}

// The web copy's balance row of an account holds the dossier's totals plus what the web copy holds
// that the dossier does not yet (above). The server sums those lines when the statement runs, the
// dossier's totals and copies being read here at the same moment: the row is set, never added to,
// so that a levelling made again, by any workstation, changes nothing. Inside a levelling of web
// balance rows (TNiveauBalancesWeb) the row takes the dossier's totals here, and the levelling adds
// the lines to all its rows at once, in the same web transaction.
QString requeteMontantsBalanceWeb(const QString& Code, const std::array<QString, 4>& Locaux) {
    if (TNiveauBalancesWeb* niveau = t_niveauBalancesWeb) {
        niveau->Ajouter(Code);
        return QStringLiteral("UPDATE BALANCE SET BAL_DEB_N = %1, BAL_CRE_N = %2, BAL_DEB_NP1 = %3, "
                              "BAL_CRE_NP1 = %4 WHERE CPT_CODE = %5")
            .arg(Locaux[0], Locaux[1], Locaux[2], Locaux[3], Code);
    }
    return QStringLiteral(
               "UPDATE BALANCE B, (%1) W SET B.BAL_DEB_N = ROUND(%3 + W.WDEBN, 2), B.BAL_CRE_N = ROUND(%4 + "
               "W.WCREN, 2), B.BAL_DEB_NP1 = ROUND(%5 + W.WDEBNP1, 2), B.BAL_CRE_NP1 = ROUND(%6 + W.WCRENP1, "
               "2) WHERE B.CPT_CODE = %2")
        .arg(sommeLignesWeb(QStringLiteral("L.CPT_CODE = ") + Code, false), Code, Locaux[0], Locaux[1],
             Locaux[2], Locaux[3]);
}

// The statements that set the web balance row of an account from the dossier's (above): CycCode
// and CptCateg name the row's cycle and category when given; else the local row's are taken. An
// account without a balance row here has no total here: its web row goes, or takes the web's own
// lines alone when it has some; none is made.
QStringList requetesBalanceWeb(const QString& CptCode,
                               std::optional<std::pair<QString, QChar>> CycleCategorie) {
    std::array<QString, 4> montants;
    QString cycle;
    QChar categorie;
    bool ligneLocale = false;
    {
        auto q = CreerObjetRequete(
            kDCompta, QStringLiteral("SELECT BAL_DEB_N, BAL_CRE_N, BAL_DEB_NP1, BAL_CRE_NP1, CYC_CODE, "
                                     "CPT_CATEG FROM BALANCE WHERE CPT_CODE = %1")
                          .arg(LitteralTexteJet(CptCode)));
        ligneLocale = !q->IsEmpty();
        // The dossier's stored totals, N and N+1, rounded to the cent (none stored: 0).
        for (size_t i = 0; i < montants.size(); ++i)
            montants[i] = MontantEnTexteSQL(
                ligneLocale ? ArrondirMontant(q->Fields(int(i))->AsCurrency().versDouble()) : Monnaie());
        if (CycleCategorie) {
            cycle = CycleCategorie->first;
            categorie = CycleCategorie->second;
        } else if (ligneLocale) {
            const QString c = q->Fields(5)->AsString().trimmed();
            cycle = q->Fields(4)->AsString();
            categorie = c.size() == 1 ? c.at(0) : ObtenirTypeCompte(CptCode);
        }
    }
    const QString code = ChaineMySQL(CptCode);
    // Levelling an account without a balance row here: the web copy's goes, unless lines of the
    // web copy name the account (entered there, not taken here yet), whose amounts it then holds.
    if (!ligneLocale && !CycleCategorie)
        return {QStringLiteral("DELETE FROM BALANCE WHERE CPT_CODE = %1 AND NOT EXISTS (SELECT * FROM "
                               "LIGNE_ECRITURE WHERE CPT_CODE = %1)")
                    .arg(code),
                requeteMontantsBalanceWeb(code, montants)};
    return {
        QStringLiteral("UPDATE COMPTE SET CPT_ACT = 'O' WHERE CPT_CODE = %1").arg(code),
        QStringLiteral(
            "INSERT INTO BALANCE (CPT_CODE, CPT_CATEG, CYC_CODE, BAL_DEB_N, BAL_CRE_N, BAL_DEB_NP1, "
            "BAL_CRE_NP1) SELECT %1, %2, %3, 0, 0, 0, 0 FROM DUAL WHERE NOT EXISTS (SELECT * FROM BALANCE "
            "WHERE CPT_CODE = %1)")
            .arg(code, ChaineMySQL(categorie.isNull() ? QString() : QString(categorie)), ChaineMySQL(cycle)),
        requeteMontantsBalanceWeb(code, montants)};
}

} // namespace

QStringList TDataModuleBDDCompta::RequetesBalanceMySQL(const QString& CptCode, const QString& CycCode,
                                                       QChar CptCateg) {
    return requetesBalanceWeb(CptCode, std::pair(CycCode, CptCateg));
}

QStringList TDataModuleBDDCompta::RequetesBalanceMySQL(const QString& CptCode) {
    return requetesBalanceWeb(CptCode, std::nullopt);
}

TNiveauBalancesWeb::TNiveauBalancesWeb() {
    if (!t_niveauBalancesWeb)
        t_niveauBalancesWeb = this;
}

TNiveauBalancesWeb::~TNiveauBalancesWeb() {
    if (t_niveauBalancesWeb == this)
        t_niveauBalancesWeb = nullptr;
}

void TNiveauBalancesWeb::Ajouter(const QString& Code) {
    if (!comptes_.contains(Code))
        comptes_ << Code;
}

QStringList TNiveauBalancesWeb::Requetes() {
    if (t_niveauBalancesWeb != this || comptes_.isEmpty())
        return {};
    const QString liste = QStringLiteral("(%1)").arg(comptes_.join(QStringLiteral(", ")));
    const QString somme = sommeLignesWeb(QStringLiteral("L.CPT_CODE IN ") + liste, true);
    comptes_.clear();
    return {QStringLiteral("UPDATE BALANCE B INNER JOIN (%1) W ON B.CPT_CODE = W.CPT_CODE SET B.BAL_DEB_N = "
                           "ROUND(B.BAL_DEB_N + W.WDEBN, 2), B.BAL_CRE_N = ROUND(B.BAL_CRE_N + W.WCREN, 2), "
                           "B.BAL_DEB_NP1 = ROUND(B.BAL_DEB_NP1 + W.WDEBNP1, 2), B.BAL_CRE_NP1 = "
                           "ROUND(B.BAL_CRE_NP1 + W.WCRENP1, 2) WHERE B.CPT_CODE IN %2")
                .arg(somme, liste)};
}

bool TDataModuleBDDCompta::MAJBalanceMySQL(const QString& CptCode, const QString& CycCode, QChar CptCateg) {
    const QString operation = QStringLiteral("Balance du compte %1").arg(CptCode);
    if (!RouteBaseWebEnCours() && !BaseWebDossier())
        return true;
    return dansRouteBaseWeb(operation, CptCode, [&] {
        // A road whose send levels the account sets its web row from the dossier base then: the
        // account joins it alone, its statements neither made nor sent twice.
        TRouteBaseWeb* route = RouteBaseWebEnCours();
        route->Joindre(operation,
                       route->NiveleComptes() ? QStringList()
                                              : RequetesBalanceMySQL(CptCode, CycCode, CptCateg),
                       CptCode);
    });
}

void TDataModuleBDDCompta::GererDerevision(const QString& CptCode, Monnaie Debit, Monnaie Credit,
                                           double DateEcr, bool IgnorerRazVisasNp1) {
    if (Debit == Monnaie() && Credit == Monnaie())
        return;
    const double jour = jourEcriture(DateEcr);
    const double fin = DateFinExerciceCourant();
    const bool apresFin = revisionApresFin();
    TZuvTable* derevises = TableCOMPTE_DEREVISE();
    // The account's review marks as the base holds them, whatever the module's table read before.
    if (const TBalanceStockee ligne = lireBalanceStockee(CptCode); ligne.existe && aMarqueRevision(ligne)) {
        const bool n = jour <= limiteAnneeN();
        const bool np1 = apresFin && jour <= dateRevision() && !(jour <= fin && !EstCompteBilan(CptCode)) &&
                         !IgnorerRazVisasNp1;
        marquerDerevise(derevises, CptCode, n, np1);
    }
    if (apresFin && jour <= fin && (EstCompteCharge(CptCode) || EstCompteProduit(CptCode)) &&
        !IgnorerRazVisasNp1) {
        auto q = RequeteVerrouillee(QStringLiteral(
            "SELECT CPT_CODE, BAL_REV, COL_CODE_SUP, BAL_REV_NP1, COL_CODE_SUP_NP1 FROM BALANCE "
            "WHERE CPT_CODE LIKE \"12*\""));
        for (q->First(); !q->Eof(); q->Next())
            if (aMarqueRevision(ligneBalance(*q)))
                marquerDerevise(derevises, q->FieldByName(QStringLiteral("CPT_CODE"))->AsString(), true,
                                true);
    }
}

// ---- Rebuild

void TDataModuleBDDCompta::CreerBalance() {
    attenteCreerBalance_->Executer();
}

void TDataModuleBDDCompta::recalculerBalanceSiDemande() {
    TZuvTable* p = TablePARAMETRE();
    TField* recalculer = p->FindField(QStringLiteral("PAR_RECALCULER_BALANCE"));
    const bool demande = recalculer && recalculer->AsString() == u"O";
    bool incomplete = false;
    if (dateRevision() != 0) {
        auto q = CreerObjetRequete(
            kDCompta, QStringLiteral("SELECT COUNT(*) AS NB FROM BALANCE WHERE (BAL_DEB_N_REV IS NULL) "
                                     "OR (BAL_CRE_N_REV IS NULL)"));
        incomplete = !q->IsEmpty() && q->FieldByName(QStringLiteral("NB"))->AsInteger() > 0;
    }
    if (!demande && !incomplete)
        return;
    // Without the balance engine the dossier still opens; the rebuild waits for the next opening.
    if (!fabriqueBalArc()) {
        EcrireLigneErreur(QStringLiteral(
            "La balance du dossier n'a pas pu être recalculée : le calcul de la balance n'est pas "
            "disponible."));
        return;
    }
    CreerBalance();
    if (demande) {
        ModeEdition(*p);
        recalculer->SetAsString(QStringLiteral("N"));
        p->Post();
    }
}

void TDataModuleBDDCompta::restaurerVisasRevision(const QString& CptCode, TLigneBalance& Ligne) {
    auto it = visasSauves_.find(CptCode);
    if (it == visasSauves_.end())
        return;
    const QStringList& v = it->second; // BAL_REV, COL_CODE_REV, COL_CODE_SUP, then the same for N+1
    TZuvTable* cd = TableCOMPTE_DEREVISE();
    const bool trouve = cd->FindKey({QVariant(CptCode.trimmed())}, false);
    auto restaurer = [&](const char* drapeau, int premier, const QString& suffixe) {
        if (trouve && cd->FieldByName(QString::fromLatin1(drapeau))->AsBoolean()) {
            Ligne.ajouter(QStringLiteral("BAL_REV") + suffixe, LitteralTexteJet(QStringLiteral("N")));
            return;
        }
        Ligne.ajouter(QStringLiteral("BAL_REV") + suffixe,
                      LitteralTexteJet(v.value(premier) == u"O" ? QStringLiteral("O") : QStringLiteral("N")));
        Ligne.ajouter(QStringLiteral("COL_CODE_REV") + suffixe, LitteralTexteJet(v.value(premier + 1)));
        Ligne.ajouter(QStringLiteral("COL_CODE_SUP") + suffixe, LitteralTexteJet(v.value(premier + 2)));
    };
    restaurer("CD_N", 0, QString());
    restaurer("CD_NP1", 3, QStringLiteral("_NP1"));
}

void TDataModuleBDDCompta::insererLigneBalance(const QString& CptCode,
                                               const std::array<Monnaie, 8>& Montants) {
    TLigneBalance l;
    l.ajouter(QStringLiteral("CPT_CODE"), LitteralTexteJet(CptCode));
    l.ajouter(QStringLiteral("CPT_CATEG"), LitteralTexteJet(QString(ObtenirTypeCompte(CptCode))));
    for (size_t i = 0; i < Montants.size(); ++i)
        l.ajouter(QString::fromLatin1(kColonnesMontants[i]), MontantEnTexteSQL(Montants[i]));
    restaurerVisasRevision(CptCode, l);
    ExecuterSQL(kDCompta,
                QStringLiteral("INSERT INTO BALANCE (%1) VALUES (%2)")
                    .arg(l.colonnes.join(QStringLiteral(", ")), l.valeurs.join(QStringLiteral(", "))),
                true);
}

void TDataModuleBDDCompta::ajouterComptesActif(const QString& Table) {
    for (const QString& code : codesDistincts(Table)) {
        // A line without an account (an archive or history line) gives no row.
        if (code.trimmed().isEmpty())
            continue;
        const auto place = std::lower_bound(comptesBalance_.begin(), comptesBalance_.end(), code);
        if (place != comptesBalance_.end() && *place == code)
            continue;
        comptesBalance_.insert(place, code);
        Tracer(QStringLiteral("DataModuleBDDCompta.CreerBalance.AjouterComptesActif"), code);
        insererLigneBalance(code, {});
    }
}

void TDataModuleBDDCompta::AttenteCreerBalanceSurTraitement(TAttente& Attente) {
    // The web copy's balance rows follow through its writer: the accounts whose rows the rebuild
    // drops or writes are marked behind in its transaction, then levelled from the dossier base
    // once it committed (and the balance's lock given back).
    if (!RouteBaseWebEnCours() && RepliquerSurBaseWeb(false))
        dansRouteBaseWeb(QStringLiteral("Création de la balance"), QString(), [&] { creerBalance(Attente); });
    else
        creerBalance(Attente);
}

void TDataModuleBDDCompta::creerBalance(TAttente& Attente) {
    Attente.SetTexte(QStringLiteral("Création de la balance..."));
    // The lock is held from the visas saved and the amounts computed from the lines to the rows
    // written with their cycles: a line another workstation books meanwhile waits for it (or is
    // refused), never lands between the computation and the rows that replace every total.
    TVerrouBalance verrou;
    rafraichir(TableCOMPTE_DEREVISE());
    visasSauves_.clear();
    comptesBalance_.clear();
    {
        auto q = CreerObjetRequete(
            kDCompta,
            QStringLiteral("SELECT CPT_CODE, BAL_REV, COL_CODE_REV, COL_CODE_SUP, BAL_REV_NP1, "
                           "COL_CODE_REV_NP1, COL_CODE_SUP_NP1 FROM BALANCE WHERE (BAL_REV <> \"N\") "
                           "OR (COL_CODE_SUP <> \"\") OR (BAL_REV_NP1 <> \"N\") OR "
                           "(COL_CODE_SUP_NP1 <> \"\")"));
        for (q->First(); !q->Eof(); q->Next()) {
            QStringList v;
            for (int i = 1; i <= 6; ++i)
                v << q->Fields(i)->AsString();
            visasSauves_[q->Fields(0)->AsString()] = v;
        }
    }

    // Periods: the exercise, what follows it, and the same two cut at the review date.
    const double debut = DateDebutExerciceCourant(), fin = DateFinExerciceCourant(),
                 revision = dateRevision();
    auto plus24Mois = [](double d) { return DateEnJour(JourEnDate(d).addMonths(24)); };
    std::unique_ptr<TCreationTableBalArc> moteur = CreerCreationTableBalArc();
    moteur->SimulANouveauNp1 = false;
    moteur->IgnorerBalanceArchiveeSurN = true;
    moteur->ForcerCalculBalance = true;
    moteur->Periodes = {};
    moteur->Periodes[0] = {debut, fin};
    moteur->Periodes[1] = {fin + 1, plus24Mois(fin + 1)};
    if (revision >= debut) {
        moteur->Periodes[2] = {revisionApresFin() ? fin + 1 : debut, revision};
        moteur->Periodes[3] = {revision + 1, plus24Mois(revision + 1)};
    }
    FourchettesTousComptes(moteur->Fourchettes);
    moteur->MonnaieBal = u'N';
    moteur->CollectifsG = false;
    moteur->CollectifsCF = false;
    moteur->DetailCF = true;
    moteur->Executer();
    const TTableMemBalArc& bal = moteur->TableMemBalArc();

    TZuvTable* b = TableBALANCEBrute();
    TZuvTable* comptes = TableCOMPTE();
    TZuvTable* p = TablePARAMETRE();
    TZuvTable* cd = TableCOMPTE_DEREVISE();
    // The old rows and visas go only with the new rows, the accounts they activate and the rows'
    // cycles: one transaction, whose statements run as they come (its reads see its writes). A
    // process that dies on the way leaves the balance as it was.
    try {
        TBlocTransactionnelImmediat bloc(DatabaseD_COMPTA);
        const QStringList avant = codesDistincts(QStringLiteral("BALANCE"));
        ExecuterSQL(kDCompta, QStringLiteral("DELETE * FROM BALANCE"), true);
        // The table seen empty before the new rows go in, where the block's statements run as they
        // come; where they wait for its end (the remote data service), the delete goes first with
        // them.
        for (int essai = 0; !AccesMoteur::BlocEnAttente(DatabaseD_COMPTA.Moteur()) &&
                            NbEnregRequete(kDCompta, QStringLiteral("SELECT CPT_CODE FROM BALANCE")) > 0;
             ++essai) {
            if (essai == 2)
                throw EGestion(QStringLiteral("Une erreur est survenue lors du calcul de la balance, "
                                              "la table n'est pas vide !"));
            QThread::msleep(2000);
        }
        for (int i = 0; i < bal.Count(); ++i) {
            const QString code = bal.Cle(i);
            if (!comptes->FindKey({QVariant(code)}, false))
                continue;
            Tracer(QStringLiteral("DataModuleBDDCompta.CreerBalance"), code);
            comptesBalance_.insert(std::lower_bound(comptesBalance_.begin(), comptesBalance_.end(), code),
                                   code);
            std::array<Monnaie, 8> montants{};
            for (int k = 0; k < 4; ++k) {
                montants[size_t(2 * k)] = bal.Lire(i, k, cdcDebit);
                montants[size_t(2 * k + 1)] = bal.Lire(i, k, cdcCredit);
            }
            insererLigneBalance(code, montants);
        }

        Attente.SetTexte(QStringLiteral("Activation des comptes"));
        ajouterComptesActif(QStringLiteral("ARCHIVAGE"));
        ajouterComptesActif(QStringLiteral("HISTO_LIGNE_ECRITURE"));
        // The web copy's rows of every account the rebuild wrote or dropped, marked with them.
        if (RouteBaseWebEnCours() && RepliquerSurBaseWeb(false)) {
            QStringList marques = avant + comptesBalance_;
            marques.removeDuplicates();
            for (const QString& code : std::as_const(marques))
                if (!code.trimmed().isEmpty())
                    RouteBaseWebEnCours()->Joindre(QStringLiteral("Création de la balance"), {}, code);
        }

        if (!p->FieldByName(QStringLiteral("PAR_INIT_ECR_SIMU"))->AsBoolean() &&
            EcrituresSimulationPresentes()) {
            bool derevise = false;
            for (cd->First(); !cd->Eof() && !derevise; cd->Next())
                derevise = cd->FieldByName(QStringLiteral("CD_N"))->AsBoolean();
            if (derevise) {
                ModeEdition(*p);
                p->FieldByName(QStringLiteral("PAR_INIT_ECR_SIMU"))->SetAsBoolean(true);
                p->Post();
            }
        }
        ExecuterSQL(kDCompta, QStringLiteral("DELETE * FROM COMPTE_DEREVISE"), true);

        Attente.SetValeurMax(comptes->RecordCount());
        Attente.SetPosition(0);
        for (comptes->First(); !comptes->Eof(); comptes->Next()) {
            Attente.SetPosition(Attente.Position() + 1);
            const QString code = comptes->FieldByName(QStringLiteral("CPT_CODE"))->AsString();
            const auto place = std::lower_bound(comptesBalance_.begin(), comptesBalance_.end(), code);
            if (comptes->FieldByName(QStringLiteral("CPT_ACT"))->AsString() == u"O" ||
                place == comptesBalance_.end() || *place != code)
                continue;
            ModeEdition(*comptes);
            comptes->FieldByName(QStringLiteral("CPT_ACT"))->SetAsString(QStringLiteral("O"));
            comptes->Post();
            comptesBalance_.erase(place);
        }

        Attente.SetTexte(QStringLiteral("Classement par cycle..."));
        majCycles(Attente);
        prendreVersionCycles();
        bloc.Valider();
    } catch (...) {
        // The memory copies follow the base, where the rebuild left nothing.
        try {
            RafraichirTables({b, cd, comptes, p});
        } catch (const EAbort&) {
            throw;
        } catch (const std::exception& e) {
            EcrireLigneErreur(MessageException(e));
        }
        throw;
    }
    for (TZuvTable* t : {TableBALANCE(), b, comptes, cd})
        if (t->Active())
            rafraichir(t);
    ResultatAJour = false;
}

// ---- Accounts' activity

void TDataModuleBDDCompta::RecadrerCompteActiveDesactive() {
    attenteRecadrer_->Executer();
}

void TDataModuleBDDCompta::AttenteRecadrerCompteActDesactSurTraitement(TAttente&) {
    std::set<QString> utilises;
    for (const char* table : {"ARCHIVAGE", "LIGNE_ECRITURE", "HISTO_LIGNE_ECRITURE"})
        for (const QString& code : codesDistincts(QString::fromLatin1(table)))
            utilises.insert(code);
    TZuvTable* comptes = TableCOMPTE();
    TBlocTransactionnel bloc(DatabaseD_COMPTA);
    for (comptes->First(); !comptes->Eof(); comptes->Next()) {
        const QString actif = utilises.count(comptes->FieldByName(QStringLiteral("CPT_CODE"))->AsString())
                                  ? QStringLiteral("O")
                                  : QStringLiteral("N");
        if (comptes->FieldByName(QStringLiteral("CPT_ACT"))->AsString() == actif)
            continue;
        ModeEdition(*comptes);
        comptes->FieldByName(QStringLiteral("CPT_ACT"))->SetAsString(actif);
        comptes->Post();
    }
    bloc.Valider();
}

// ---- Cycles

QString TDataModuleBDDCompta::TrouverCycle(const QString& CptCode) {
    TZuvTable* r = TableRACINE_CYCLE();
    TZuvTable* cycles = TableCYCLE();
    // The search runs over every root, not only those of the current cycle.
    r->SetMasterSource(nullptr);
    const auto retablir = qScopeGuard([&] {
        r->SetIndexFieldNames(QStringLiteral("CYC_CODE"));
        r->SetMasterSource(cycles);
    });
    if (!r->Active() || r->IsEmpty())
        return CycleAutres();
    r->SetIndexName(QStringLiteral("RAC_CODE"));
    r->FindNearest({QVariant(CptCode)});
    for (;;) {
        const QString racine = r->FieldByName(QStringLiteral("RC_RACINE"))->AsString();
        if (CommencePar(racine, CptCode))
            return r->FieldByName(QStringLiteral("CYC_CODE"))->AsString();
        if (r->RecNo() <= 1)
            break;
        r->Prior();
        const QString precedente = r->FieldByName(QStringLiteral("RC_RACINE"))->AsString();
        if (precedente.left(1) != CptCode.left(1))
            break;
    }
    return CycleAutres();
}

void TDataModuleBDDCompta::MAJCycleBalance() {
    attenteMAJCycle_->Executer();
    for (TZuvTable* t : {TableBALANCE(), TableBALANCEBrute()})
        if (t->Active())
            rafraichir(t);
    prendreVersionCycles();
}

void TDataModuleBDDCompta::prendreVersionCycles() {
    TZuvTable* p = TablePARAMETRE();
    TZuvTable* prm = TablePARAMETRAGE();
    if (prm->Active() && !prm->IsEmpty()) {
        TField* ferme = prm->FieldByName(QStringLiteral("PAR_VER_CYCLE"));
        TField* dossier = p->FieldByName(QStringLiteral("PAR_VER_CYCLE"));
        if (dossier->AsInteger() != ferme->AsInteger()) {
            ModeEdition(*p);
            dossier->SetAsInteger(ferme->AsInteger());
            p->Post();
        }
    }
}

void TDataModuleBDDCompta::AttenteMAJCycleSurTraitement(TAttente& Attente) {
    // The cycles of every row in one transaction; the window says a failure once it is over.
    TBlocTransactionnel bloc(DatabaseD_COMPTA);
    majCycles(Attente);
    bloc.Valider();
}

void TDataModuleBDDCompta::majCycles(TAttente& Attente) {
    ExecuterSQL(kDCompta, QStringLiteral("UPDATE BALANCE SET CYC_CODE = NULL"), true);
    auto q = CreerObjetRequete(
        kCCompta, QStringLiteral("SELECT Len(RC_RACINE) AS FINESSE, RC_RACINE, CYC_CODE FROM RACINE_CYCLE "
                                 "ORDER BY Len(RC_RACINE) DESC , CYC_CODE, RC_RACINE"));
    if (!q->IsEmpty()) {
        Attente.SetValeurMax(q->RecordCount());
        std::vector<std::pair<QString, QString>> racines;
        for (q->First(); !q->Eof(); q->Next())
            racines.emplace_back(q->FieldByName(QStringLiteral("RC_RACINE"))->AsString(),
                                 q->FieldByName(QStringLiteral("CYC_CODE"))->AsString());
        int position = 0;
        for (const QString& sql : RequetesCyclesBalance(racines)) {
            ExecuterSQL(kDCompta, sql, true);
            position += int(sql.count(QStringLiteral(" LIKE ")));
            Attente.SetPosition(position);
        }
    }
    ExecuterSQL(kDCompta,
                QStringLiteral("UPDATE BALANCE SET CYC_CODE = %1 WHERE CYC_CODE IS NULL")
                    .arg(LitteralTexteJet(CycleAutres())),
                true);
}
