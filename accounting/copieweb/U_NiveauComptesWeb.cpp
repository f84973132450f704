/*
 * Builds the SQL statements that bring the web copy's accounts, balances and lettering to the
 * state of the dossier base. Nothing here executes them: the caller receives texts, in the order
 * in which they are to run. RequetesNiveauCompteWeb is the centre: it reads the account afresh,
 * then joins the insert, the update, the last lettering code and the balance, and a renumbering
 * ends with it. RequeteAjoutCompteWeb and RequeteCompteWeb work instead from the dataset handed to
 * them. The levellings of renumbering and lettering also read the web copy, so their statements
 * fit the state found at that moment.
 */
#include "accounting/copieweb/U_NiveauComptesWeb.h"

#include "accounting/copieweb/U_EnvoiWeb.h"
#include "data/U_NomsBases.h"
#include "data/U_UtilsDiversDonnees.h"
#include "data/U_UtilsDiversRequetes.h"
#include "data/U_ZuvDataBase.h"
#include "data/U_ZuvQuery.h"
#include "environment/donnees/D_BDDCompta.h"
#include "environment/gestion/U_TypesGestion.h"
#include "foundation/texte/U_UtilsDiversTexte.h"

#include <QtCore/QMap>
#include <cmath>
#include <memory>

namespace {

// The web copy's tables whose CPT_CODE follows a renumbered account, in the order they are moved.
const char* const kTablesCompteWeb[] = {
    "COMPTE",         "ARCHIVAGE", "ARCHIVAGE_NOTES",      "AUTRE_COMPTE_HT",
    "AVANCEMENT",     "BALANCE",   "HISTO_LIGNE_ECRITURE", "LIGNE_BORDEREAU",
    "LIGNE_ECRITURE", "TIERS"};

// The dataset has both "Poste" columns (the web copy then receives them).
bool aPoste(TMemDataSet& d) {
    return d.FindField(QStringLiteral("CPT_POSTE_LIB")) && d.FindField(QStringLiteral("CPT_POSTE_NOTE"));
}

// The account's row as the dossier base holds it now (empty: it has none).
std::unique_ptr<TZuvQuery> compteDossier(const QString& CptCode) {
    return CreerObjetRequete(
        kDCompta, QStringLiteral("SELECT * FROM COMPTE WHERE CPT_CODE = %1").arg(LitteralTexteJet(CptCode)));
}

// The web rows of an account the dossier base no longer holds (renumbered or removed here, put
// back there by a road made before): its balance row and its row go, unless web lines still name
// it (lines the web side entered and the firm has not taken yet).
QStringList requetesRetraitCompteWeb(const QString& CptCode) {
    const QString code = TexteWeb(CptCode);
    const QString sansLigne =
        QStringLiteral("NOT EXISTS (SELECT * FROM LIGNE_ECRITURE WHERE CPT_CODE = %1)").arg(code);
    // Both deletions carry the same condition, so that the balance row and the account's row go
    // together or stay together.
    return {QStringLiteral("DELETE FROM BALANCE WHERE CPT_CODE = %1 AND %2").arg(code, sansLigne),
            QStringLiteral("DELETE FROM COMPTE WHERE CPT_CODE = %1 AND %2").arg(code, sansLigne)};
}

} // namespace

// Cle only feeds the WHERE clause: the caller must already have placed Comptes on the record whose
// values are wanted. CPT_COL is not among the columns set.
QString RequeteCompteWeb(TMemDataSet& Comptes, const QString& Cle) {
    QString poste;
    // The fragment starts with a comma because it follows the last fixed column. Without both
    // columns it stays empty, and the statement remains valid.
    if (aPoste(Comptes))
        poste = QStringLiteral(", CPT_POSTE_LIB = %1, CPT_POSTE_NOTE = %2 ")
                    .arg(TexteWeb(TexteChamp(Comptes, "CPT_POSTE_LIB")),
                         TexteWeb(RetirerZeroTerminal(TexteChamp(Comptes, "CPT_POSTE_NOTE"))));
    // All sixteen texts are put in by a single arg() call, so that a label which itself contains
    // "%1" is not taken for a marker. Chained calls would replace inside values already inserted.
    return QStringLiteral("UPDATE COMPTE SET CPT_CATEG = %1, CPT_LIB = %2, CPT_LETTRABLE = %3, "
                          "CPT_JNL_CENTR = %4, CPT_ACT = %5, CPT_REGROUP_EC = %6, TVA_CODE = %7, "
                          "CPT_COMPTE_REF = %8, CPT_ECR_TYPE = %9, CPT_HT_AUTO = %10, "
                          "CPT_INTERDIT_SAISIE = %11, CPT_ANA = %12, CR_CODE = %13, "
                          "CPT_INTRA_COMM = %14 %15 WHERE (CPT_CODE = %16)")
        .arg(TexteWeb(TexteChamp(Comptes, "CPT_CATEG")), TexteWeb(TexteChamp(Comptes, "CPT_LIB")),
             TexteWeb(TexteChamp(Comptes, "CPT_LETTRABLE")), TexteWeb(TexteChamp(Comptes, "CPT_JNL_CENTR")),
             TexteWeb(TexteChamp(Comptes, "CPT_ACT")), TexteWeb(TexteChamp(Comptes, "CPT_REGROUP_EC")),
             TexteWeb(TexteChamp(Comptes, "TVA_CODE")), TexteWeb(TexteChamp(Comptes, "CPT_COMPTE_REF")),
             TexteWeb(TexteChamp(Comptes, "CPT_ECR_TYPE")), BooleenWeb(BooleenChamp(Comptes, "CPT_HT_AUTO")),
             BooleenWeb(BooleenChamp(Comptes, "CPT_INTERDIT_SAISIE")),
             TexteWeb(TexteChamp(Comptes, "CPT_ANA")), TexteWeb(TexteChamp(Comptes, "CR_CODE")),
             BooleenWeb(BooleenChamp(Comptes, "CPT_INTRA_COMM")), poste, TexteWeb(Cle));
}

// Made without reading the web copy: the ten updates are given whatever stands under either
// number. RequetesNiveauRenumerotationWeb makes the same moves after checking which rows are
// there.
QStringList RequetesRenumerotationCompteWeb(const QString& Ancien, const QString& Nouveau) {
    QStringList r;
    for (const char* table : kTablesCompteWeb)
        r << QStringLiteral("UPDATE %1 SET CPT_CODE = %2 WHERE CPT_CODE = %3")
                 .arg(QLatin1String(table), TexteWeb(Nouveau), TexteWeb(Ancien));
    return r;
}

// A new row starts with CPT_COL 0 and CPT_ACT "N" whatever the dataset holds, and without
// CPT_REGROUP_EC or CPT_INTERDIT_SAISIE. In a levelling, RequeteCompteWeb then sets these except
// CPT_COL; RequetesNiveauCompteWeb and RequetesCompteManquantWeb turn collective accounts away
// before calling.
QString RequeteAjoutCompteWeb(TZuvDataSet& DataSet, const QString& CptCode) {
    // Locate also moves the dataset to the account: the values below are read from that record,
    // and the dataset stays on it afterwards.
    if (!DataSet.Locate(QStringLiteral("CPT_CODE"), CptCode))
        throw EGestion(QStringLiteral("Ajout de compte web: Compte \"%1\" non trouvé !").arg(CptCode));
    // The two texts end the column list and the SELECT list respectively, so they must keep the
    // same columns in the same order.
    QString colonnes, valeurs;
    if (aPoste(DataSet)) {
        colonnes = QStringLiteral(", CPT_POSTE_LIB, CPT_POSTE_NOTE");
        valeurs = QStringLiteral(", %1, %2 ")
                      .arg(TexteWeb(TexteChamp(DataSet, "CPT_POSTE_LIB")),
                           TexteWeb(RetirerZeroTerminal(TexteChamp(DataSet, "CPT_POSTE_NOTE"))));
    }
    // Inserted once: the web copy's row, when it has one, is kept.
    return QStringLiteral(
               "INSERT INTO COMPTE (CPT_CODE, CPT_CATEG, CPT_LIB, CPT_LETTRABLE, CPT_JNL_CENTR, CPT_COL, "
               "CPT_ACT, TVA_CODE, CPT_COMPTE_REF, CPT_ECR_TYPE, CPT_HT_AUTO, CPT_ANA, CR_CODE, "
               "CPT_INTRA_COMM %1) SELECT %2, %3, %4, %5, %6, 0, \"N\", %7, %8, %9, %10, %11, %12, %13 "
               "%14 FROM DUAL WHERE NOT EXISTS (SELECT * FROM COMPTE WHERE CPT_CODE = %2)")
        .arg(colonnes, TexteWeb(TexteChamp(DataSet, "CPT_CODE")), TexteWeb(TexteChamp(DataSet, "CPT_CATEG")),
             TexteWeb(TexteChamp(DataSet, "CPT_LIB")), TexteWeb(TexteChamp(DataSet, "CPT_LETTRABLE")),
             TexteWeb(TexteChamp(DataSet, "CPT_JNL_CENTR")), TexteWeb(TexteChamp(DataSet, "TVA_CODE")),
             TexteWeb(TexteChamp(DataSet, "CPT_COMPTE_REF")), TexteWeb(TexteChamp(DataSet, "CPT_ECR_TYPE")),
             BooleenWeb(BooleenChamp(DataSet, "CPT_HT_AUTO")), TexteWeb(TexteChamp(DataSet, "CPT_ANA")),
             TexteWeb(TexteChamp(DataSet, "CR_CODE")), BooleenWeb(BooleenChamp(DataSet, "CPT_INTRA_COMM")),
             valeurs);
}

QStringList RequetesNiveauCompteWeb(const QString& CptCode) {
    auto compte = compteDossier(CptCode);
    if (compte->IsEmpty())
        return requetesRetraitCompteWeb(CptCode);
    // A collective account is left as the web copy has it.
    if (BooleenChamp(*compte, "CPT_COL"))
        return {};
    // The insert must come first: it makes sure that a row exists, and the update then sets it
    // whether it is new or old. The braces also evaluate from left to right, so the Locate of the
    // first call precedes the reading of the current record by the second.
    QStringList r{RequeteAjoutCompteWeb(*compte, CptCode), RequeteCompteWeb(*compte, CptCode),
                  QStringLiteral("UPDATE COMPTE SET CPT_DER_LET = %1 WHERE CPT_CODE = %2")
                      .arg(TexteWeb(TexteChamp(*compte, "CPT_DER_LET")), TexteWeb(CptCode))};
    r << DataModuleBDDCompta().RequetesBalanceMySQL(CptCode);
    return r;
}

QStringList RequetesBalanceCompteWeb(const QString& CptCode) {
    // Only the account's existence is tested: its own row is left alone when it exists, and a
    // collective account gets its balance statements too.
    if (compteDossier(CptCode)->IsEmpty())
        return requetesRetraitCompteWeb(CptCode);
    return DataModuleBDDCompta().RequetesBalanceMySQL(CptCode);
}

QStringList RequetesCompteManquantWeb(const QString& CptCode) {
    auto compte = compteDossier(CptCode);
    // Unlike a levelling, an account absent from the dossier base leads to no removal here; its
    // web rows stay as they are.
    if (compte->IsEmpty() || BooleenChamp(*compte, "CPT_COL"))
        return {};
    return {RequeteAjoutCompteWeb(*compte, CptCode)};
}

QStringList RequetesNiveauRenumerotationWeb(const QString& Ancien, const QString& Nouveau) {
    TZuvDataBase& web = BaseWebDossierConnectee();
    QStringList r;
    // Whatever stage the web copy reached: still under the old number, it moves to the new one
    // (whose own rows there, put by an earlier levelling, give way); already moved, nothing moves.
    if (Ancien != Nouveau &&
        EnregExisteDAL(web, QStringLiteral("COMPTE"), QStringLiteral("CPT_CODE"), Ancien)) {
        // Both numbers are looked up before any statement runs. Take 60700000 renumbered to
        // 60710000: with only the old row there, all ten tables move; with both there, nine tables
        // move and the old COMPTE row is deleted at the end.
        const bool nouveauPresent =
            EnregExisteDAL(web, QStringLiteral("COMPTE"), QStringLiteral("CPT_CODE"), Nouveau);
        // Cleared first, so that the balance row moved from the old number does not join another
        // one under the new number. The levelling that ends the list sets the balance again.
        r << QStringLiteral("DELETE FROM BALANCE WHERE CPT_CODE = %1").arg(TexteWeb(Nouveau));
        for (const char* table : kTablesCompteWeb) {
            // Moving this row would put two COMPTE rows under one number. It keeps its old number
            // while the other tables move, and is then deleted.
            if (nouveauPresent && qstrcmp(table, "COMPTE") == 0)
                continue;
            r << QStringLiteral("UPDATE %1 SET CPT_CODE = %2 WHERE CPT_CODE = %3")
                     .arg(QLatin1String(table), TexteWeb(Nouveau), TexteWeb(Ancien));
        }
        if (nouveauPresent)
            r << QStringLiteral("DELETE FROM COMPTE WHERE CPT_CODE = %1").arg(TexteWeb(Ancien));
    }
    // The account as the dossier holds it now.
    r << RequetesNiveauCompteWeb(Nouveau);
    return r;
}

// The web lines are first read into a map by dossier line code; the dossier's lines are then
// walked, and each gets an UPDATE only where one of the four lettering values differs.
QStringList RequetesNiveauLettrageWeb(const QString& Compte) {
    struct TLettre {
        QString let;
        bool partiel = false, p1 = false;
        double date = 0;
        // Compares the four members. Exact equality suits the dates because lire has already
        // reduced them to whole days.
        bool operator==(const TLettre&) const = default;
    };
    // Serves both queries, which must therefore list their columns in the same order: the line's
    // code at 0, then the four fields read here.
    const auto lire = [](TZuvQuery& q) {
        // Both sides are brought to one form so that storage differences do not count as changes:
        // the time of day is dropped, and a null date or one below 1 becomes 0. Thus 45200.6 and
        // 45200 compare equal, as do "A " and "A".
        const double date = q.Fields(4)->IsNull() ? 0 : std::floor(q.Fields(4)->AsDateTime());
        // A flag counts as set when the field reads as true or as a non-zero number, so -1 and 1
        // are the same.
        return TLettre{q.Fields(1)->AsString().trimmed(),
                       q.Fields(2)->AsBoolean() || q.Fields(2)->AsInteger() != 0,
                       q.Fields(3)->AsBoolean() || q.Fields(3)->AsInteger() != 0, date < 1 ? 0 : date};
    };
    // Keyed by LE_CODE_MDB, which is matched with the dossier's LE_CODE. The condition above 0
    // keeps out web lines that carry no dossier code, and their lettering is left untouched.
    QMap<int, TLettre> web;
    {
        auto q = CreerObjetRequeteDAL(
            BaseWebDossierConnectee(),
            QStringLiteral("SELECT LE_CODE_MDB, LE_LET, LE_LET_PARTIEL, LE_LETP1, LE_DATE_LET FROM "
                           "LIGNE_ECRITURE WHERE CPT_CODE = %1 AND LE_CODE_MDB > 0")
                .arg(TexteWeb(Compte)));
        for (q->First(); !q->Eof(); q->Next())
            web.insert(q->Fields(0)->AsInteger(), lire(*q));
    }
    QStringList r;
    auto q = CreerObjetRequete(
        kDCompta, QStringLiteral("SELECT LE_CODE, LE_LET, LE_LET_PARTIEL, LE_LETP1, LE_DATE_LET FROM "
                                 "LIGNE_ECRITURE WHERE CPT_CODE = %1")
                      .arg(LitteralTexteJet(Compte)));
    for (q->First(); !q->Eof(); q->Next()) {
        const int code = q->Fields(0)->AsInteger();
        const TLettre local = lire(*q);
        const auto it = web.constFind(code);
        // A dossier line missing from the map is skipped: this levelling sets lettering on web
        // lines already there and adds none.
        if (it == web.constEnd() || *it == local)
            continue;
        r << QStringLiteral("UPDATE LIGNE_ECRITURE SET LE_LET = %1, LE_LET_PARTIEL = %2, LE_LETP1 = %3, "
                            "LE_DATE_LET = %4 WHERE "
                            "LE_CODE_MDB = %5")
                 .arg(TexteWeb(local.let), BooleenWeb(local.partiel), BooleenWeb(local.p1),
                      DateWeb(local.date), QString::number(code));
    }
    // The last code is sent even when no line differed, since it is not compared with the web
    // copy's. An account without a row in the dossier base gives no such statement.
    auto compte = CreerObjetRequete(
        kDCompta,
        QStringLiteral("SELECT CPT_DER_LET FROM COMPTE WHERE CPT_CODE = %1").arg(LitteralTexteJet(Compte)));
    if (!compte->IsEmpty())
        r << QStringLiteral("UPDATE COMPTE SET CPT_DER_LET = %1 WHERE CPT_CODE = %2")
                 .arg(TexteWeb(compte->Fields(0)->AsString()), TexteWeb(Compte));
    return r;
}
