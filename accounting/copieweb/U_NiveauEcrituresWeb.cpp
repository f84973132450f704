/*
 * Turns entries of the dossier base into the ordered SQL statements that make a web copy hold the
 * same headers, lines, analytic rows and due dates. The statements are returned as lists and
 * nothing is sent from here, so the caller must keep their order. Local codes travel in the "_MDB"
 * columns, and subqueries on those columns find the web server's own codes at execution time.
 * Small builders make one statement each, the line and header functions chain them as guarded
 * insert then update, and the levelling of a whole entry combines these with removals and account
 * balances. That levelling also reads the web lines first, to know what to remove and which
 * accounts are touched.
 */
#include "accounting/copieweb/U_NiveauEcrituresWeb.h"

#include "accounting/copieweb/U_EnvoiWeb.h"
#include "accounting/copieweb/U_NiveauComptesWeb.h"
#include "data/U_NomsBases.h"
#include "data/U_UtilsDiversRequetes.h"
#include "data/U_ZuvDataBase.h"
#include "data/U_ZuvQuery.h"
#include "data/U_ZuvTable.h"
#include "environment/donnees/D_BDDCommun.h"
#include "environment/donnees/D_BDDCompta.h"
#include "foundation/texte/U_UtilsDiversTexte.h"
#include "platform/DateJour.h"
#include "platform/dataset/TMemDataSet.h"

#include <QtCore/QDate>
#include <QtCore/QSet>
#include <algorithm>
#include <cstring>

namespace {

// The columns of a line in the order of the web insert and update (LE_CODE_MDB and ECR_CODE apart,
// see InsererLigneWeb), each with the form of its value there.
enum class TFormeWeb { Entier, Texte, Booleen, Date, Montant, Caractere };
// The same name serves to read the field of the dossier row and to name the web column, so an
// entry fits only a column that both tables have under one name.
struct TColonneWeb {
    const char* nom;
    TFormeWeb forme;
};
// Insert and update both walk this table, so a column added here enters both statements.
// LE_LET_PARTIEL must stay in it: InsererLigneWeb adds LE_CODE_MDB and ECR_CODE when it meets that
// name, and without it the insert would carry neither key.
constexpr TColonneWeb kColonnesLigneWeb[] = {
    {"LE_JOUR", TFormeWeb::Entier},      {"LE_PIECE", TFormeWeb::Texte},
    {"LE_LIB", TFormeWeb::Texte},        {"LE_LET", TFormeWeb::Texte},
    {"LE_LETP1", TFormeWeb::Booleen},    {"LE_ANC", TFormeWeb::Date},
    {"LE_RAPP", TFormeWeb::Date},        {"LE_DEB_ORG", TFormeWeb::Montant},
    {"LE_CRE_ORG", TFormeWeb::Montant},  {"LE_DEB_PIV", TFormeWeb::Montant},
    {"LE_CRE_PIV", TFormeWeb::Montant},  {"LE_VAL_ECR", TFormeWeb::Entier},
    {"LE_FOLIO", TFormeWeb::Entier},     {"LE_BQE_DOSSIER", TFormeWeb::Entier},
    {"LE_BQE_TIERS", TFormeWeb::Entier}, {"LE_REGL", TFormeWeb::Caractere},
    {"LE_ORDRE", TFormeWeb::Entier},     {"LE_QTE", TFormeWeb::Montant},
    {"UN_CODE", TFormeWeb::Texte},       {"LE_CPT_TRF", TFormeWeb::Texte},
    {"CPT_CODE", TFormeWeb::Texte},      {"TVA_CODE", TFormeWeb::Texte},
    {"LE_GED", TFormeWeb::Texte},        {"LE_LET_PARTIEL", TFormeWeb::Booleen},
    {"LE_QTE2", TFormeWeb::Montant},     {"UN_CODE2", TFormeWeb::Texte},
    {"LE_DATE_LET", TFormeWeb::Date}};

// Empty text gives a null QChar instead of reading position 0, which does not exist there.
QChar premierCaractereWeb(const QString& t) {
    return t.isEmpty() ? QChar() : t.at(0);
}

// The value of a column of the row Rang stands on, as the web copy's statements write it.
QString valeurWeb(TMemDataSet& Rang, const TColonneWeb& Colonne) {
    // The field is read from the current row and the cursor is not moved, so the caller must have
    // placed Rang on the line.
    const TField* f = Rang.FieldByName(QString::fromLatin1(Colonne.nom));
    switch (Colonne.forme) {
    case TFormeWeb::Entier:
        return QString::number(f->AsInteger());
    case TFormeWeb::Texte:
        return TexteWeb(f->AsString());
    case TFormeWeb::Booleen:
        return BooleenWeb(f->AsBoolean());
    case TFormeWeb::Date:
        return DateWeb(f->AsDateTime());
    case TFormeWeb::Montant:
        return MontantEnTexteSQL(f->AsCurrency());
    case TFormeWeb::Caractere:
        return CaractereWeb(premierCaractereWeb(f->AsString()));
    }
    // Not reached for the six forms above. A new form needs its own case, since an empty value
    // here would leave a hole in the statement's value list.
    return QString();
}

// This is the dossier's code for the line. On the web side it is compared with LE_CODE_MDB, not
// with LE_CODE, which the web table numbers separately.
int codeLigne(TMemDataSet& Rang) {
    return Rang.FieldByName(QStringLiteral("LE_CODE"))->AsInteger();
}

// The web copy has the entry's header (found by the local code it carries).
QString enteteWebExiste(int EcrCode) {
    // A bare condition, without WHERE, so that it can be negated in the header's insert and used
    // as it is in the line's insert.
    return QStringLiteral("EXISTS (SELECT * FROM ECRITURE WHERE ECR_CODE_MDB = %1)").arg(EcrCode);
}
// The web side did not ask for the entry's deletion.
QString suppressionWebNonDemandee(int EcrCode) {
    // The request holds the entry's code as text in SE_COMMENTAIRE, hence the quotes around the
    // number. It starts with NOT, so callers join it with AND.
    return QStringLiteral("NOT EXISTS (SELECT * FROM SYNCHRO_ENREG WHERE (SE_FONC_CODE = 'CCOR') AND "
                          "(SE_COMMENTAIRE = '%1'))")
        .arg(EcrCode);
}

// A due date's day as the web copy's statements write it; 0 gives the day of origin.
QString expressionDateWeb(double jour) {
    // Zero is replaced explicitly by the day of origin. Month and day are not padded: 5 March 2024
    // gives DATE(CONCAT('2024','-', '3','-', '5')).
    const QDate d = jour == 0 ? DateOrigineJours() : JourEnDate(jour);
    return QStringLiteral("DATE(CONCAT('%1','-', '%2','-', '%3'))")
        .arg(QString::number(d.year()), QString::number(d.month()), QString::number(d.day()));
}

} // namespace

// Counts the parameter rows whose PAR_NIV_ANA is above zero, so a level of 0 or NULL means no
// analytics.
bool AnalytiqueActiveStockee() {
    // The table the data module opened the parameter row from.
    return NbEnregRequete(kDCompta, QStringLiteral("SELECT PAR_NIV_ANA FROM %1 WHERE PAR_NIV_ANA > 0")
                                        .arg(DataModuleBDDCompta().TablePARAMETRE()->TableName())) > 0;
}

// MIN keeps the subquery to a single value even if two headers carry the same local code: with web
// codes 40 and 52 it gives 40. With no such header it gives NULL, which is why InsererLigneWeb
// also tests that the header exists.
QString EcritureWebParCle(int EcrCode) {
    return QStringLiteral("(SELECT MIN(ECR_CODE) FROM ECRITURE WHERE ECR_CODE_MDB = %1)").arg(EcrCode);
}

// Selecting constants from DUAL under a WHERE makes the insert conditional: the server adds one
// row or none, and sending it again adds nothing once the header is there.
QString InsererEcritureWeb(const TEnteteWeb& e, bool AvecDateQuorel, bool Creation) {
    QString colonnes =
        QStringLiteral("ECR_ANNEE, ECR_MOIS, ECR_MON, ECR_EXT, ECR_REF, JNL_CODE, ECR_GED, ECR_CODE_MDB");
    QString valeurs =
        QStringList{QString::number(e.ECR_ANNEE), QString::number(e.ECR_MOIS), CaractereWeb(e.ECR_MON),
                    BooleenWeb(e.ECR_EXT),        TexteWeb(e.ECR_REF),         TexteWeb(e.JNL_CODE),
                    TexteWeb(e.ECR_GED),          QString::number(e.ECR_CODE)}
            .join(QStringLiteral(", "));
    // Column and value are appended together, so both lists keep the same length and order.
    if (AvecDateQuorel) {
        colonnes += QStringLiteral(", ECR_QUOREL");
        valeurs += QStringLiteral(", ") +
                   FormaterDateMySQL(JourEnDate(e.ECR_QUOREL != 0 ? e.ECR_QUOREL : JourAujourdhui()));
    }
    // All four texts are filled by a single arg call, which replaces the markers in one pass. A
    // reference containing "%3" therefore stays as typed instead of being taken for a marker. The
    // deletion test is left out on creation.
    return QStringLiteral("INSERT INTO ECRITURE (%1) SELECT %2 FROM DUAL WHERE NOT %3%4")
        .arg(colonnes, valeurs, enteteWebExiste(e.ECR_CODE),
             Creation ? QString() : QStringLiteral(" AND ") + suppressionWebNonDemandee(e.ECR_CODE));
}

// The web ECR_CODE is not copied from the row, because its number belongs to the dossier base. It
// is worked out by the server from EcrCode.
QString InsererLigneWeb(TMemDataSet& Rang, int EcrCode) {
    const QString code = QString::number(codeLigne(Rang));
    QStringList colonnes, valeurs;
    // The insert's column order: LE_CODE_MDB and ECR_CODE come after LE_LET_PARTIEL.
    for (const TColonneWeb& c : kColonnesLigneWeb) {
        // Names and values grow in step: each name must have its value at the same position, since
        // the statement pairs them by order alone.
        colonnes << QString::fromLatin1(c.nom);
        valeurs << valeurWeb(Rang, c);
        if (std::strcmp(c.nom, "LE_LET_PARTIEL") == 0) {
            colonnes << QStringLiteral("LE_CODE_MDB") << QStringLiteral("ECR_CODE");
            valeurs << code << EcritureWebParCle(EcrCode);
        }
    }
    // Both conditions are judged when the statement runs, so a header inserted earlier in the same
    // transaction counts. A line sent before its header would not be inserted.
    return QStringLiteral(
               "INSERT INTO LIGNE_ECRITURE (%1) SELECT %2 FROM DUAL WHERE NOT EXISTS (SELECT * FROM "
               "LIGNE_ECRITURE WHERE LE_CODE_MDB = %3) AND %4")
        .arg(colonnes.join(QStringLiteral(", ")), valeurs.join(QStringLiteral(", ")), code,
             enteteWebExiste(EcrCode));
}

// Neither LE_CODE_MDB nor ECR_CODE is set, so the web line keeps its key and stays under the
// header it already has.
QString ModifierLigneWeb(TMemDataSet& Rang) {
    QStringList affectations;
    for (const TColonneWeb& c : kColonnesLigneWeb)
        affectations << QStringLiteral("%1 = %2").arg(QString::fromLatin1(c.nom), valeurWeb(Rang, c));
    return QStringLiteral("UPDATE LIGNE_ECRITURE SET %1 WHERE (LE_CODE_MDB = %2)")
        .arg(affectations.join(QStringLiteral(", ")), QString::number(codeLigne(Rang)));
}

QStringList RequetesEnteteWeb(const TEnteteWeb& e, bool AvecDateQuorel, bool Creation) {
    // A creation needs the insert alone: a header already carrying the code is left as it stands.
    if (Creation)
        return {InsererEcritureWeb(e, AvecDateQuorel, Creation)};
    // After the insert the update finds the header whether it was new or already there, and
    // touches no row if the insert was held back by a deletion request. ECR_QUOREL is not among
    // the columns set, so an existing header keeps its date.
    return {
        InsererEcritureWeb(e, AvecDateQuorel, Creation),
        QStringLiteral(
            "UPDATE ECRITURE SET ECR_ANNEE = %1, ECR_MOIS = %2, ECR_MON = %3, ECR_EXT = %4, ECR_REF = %5, "
            "JNL_CODE = %6, ECR_GED = %7 WHERE (ECR_CODE_MDB = %8)")
            .arg(QString::number(e.ECR_ANNEE), QString::number(e.ECR_MOIS), CaractereWeb(e.ECR_MON),
                 BooleenWeb(e.ECR_EXT), TexteWeb(e.ECR_REF), TexteWeb(e.JNL_CODE), TexteWeb(e.ECR_GED),
                 QString::number(e.ECR_CODE))};
}

// The order matters: the account comes before the line that names it, and analytic rows and due
// dates come last because their statements look up the web line by its local code.
QStringList RequetesLigneWeb(TMemDataSet& Rang, int EcrCode, bool Analytique) {
    const int code = codeLigne(Rang);
    // The account the line needs, as the dossier base holds it, when the web copy lacks it.
    QStringList r = RequetesCompteManquantWeb(Rang.FieldByName(QStringLiteral("CPT_CODE"))->AsString());
    // One of the two does the real work: for a missing line the insert does, and for an existing
    // one the insert adds nothing and the update sets the values.
    r << InsererLigneWeb(Rang, EcrCode) << ModifierLigneWeb(Rang);
    // Without analytics no statement is made for them, so analytic rows already on the web line
    // are left alone, not deleted.
    if (Analytique)
        r << RequetesAnalytiqueWeb(code);
    r << RequetesEcheancesWeb(code);
    return r;
}

QStringList RequetesLigneStockeeWeb(int LeCode, int EcrCode, bool Analytique) {
    auto rang = CreerObjetRequete(
        kDCompta, QStringLiteral("SELECT * FROM LIGNE_ECRITURE WHERE LE_CODE = %1").arg(LeCode));
    // A row must exist before RequetesLigneWeb reads its fields. The empty list sends nothing and
    // does not remove the web line, which is the work of RequetesSuppressionLigneWeb.
    if (rang->IsEmpty())
        return {};
    return RequetesLigneWeb(*rang, EcrCode, Analytique);
}

QStringList RequetesSuppressionLigneWeb(int LeCode) {
    // ANALYTIQUE and ECHEANCE name the line by the web's own LE_CODE, so the local code is first
    // translated through LIGNE_ECRITURE.
    const QString lignes =
        QStringLiteral("(SELECT LE_CODE FROM LIGNE_ECRITURE WHERE LE_CODE_MDB = %1)").arg(LeCode);
    // The line goes last. Deleted first, it would leave the subquery empty, and its analytic rows
    // and due dates would stay behind with no line.
    return {QStringLiteral("DELETE FROM ANALYTIQUE WHERE LE_CODE IN %1").arg(lignes),
            QStringLiteral("DELETE FROM ECHEANCE WHERE LE_CODE IN %1").arg(lignes),
            QStringLiteral("DELETE FROM LIGNE_ECRITURE WHERE (LE_CODE_MDB = %1)").arg(LeCode)};
}

// The first delete clears the three tables at once while the joins still link them. The left joins
// let a line without analytic rows or due dates go too. An entry with no lines matches nothing
// there, and its header is removed by the second statement.
QStringList RequetesSuppressionEcritureWeb(int EcrCode) {
    return {
        QStringLiteral(
            "delete echeance, analytique, ligne_ecriture from ecriture inner join ((ligne_ecriture left join "
            "analytique on ligne_ecriture.le_code = analytique.le_code) left join echeance on "
            "ligne_ecriture.le_code = echeance.le_code) on ecriture.ecr_code = ligne_ecriture.ecr_code where "
            "ecriture.ecr_code_mdb = %1")
            .arg(EcrCode),
        QStringLiteral("DELETE FROM ECRITURE WHERE (ECR_CODE_MDB = %1)").arg(EcrCode),
        QStringLiteral(
            "delete from synchro_enreg where (se_fonc_code = \"CCOR\") and (se_commentaire = \"%1\")")
            .arg(EcrCode)};
}
// Rows are replaced as a whole: one delete, then one insert for each row the dossier holds. A line
// without analytic rows gives the delete alone, which empties the web line's analytics.
QStringList RequetesAnalytiqueWeb(int LeCode) {
    auto q = CreerObjetRequete(
        kDCompta,
        QStringLiteral("SELECT * FROM ANALYTIQUE WHERE (LE_CODE = %1) ORDER BY ANA_CODE").arg(LeCode));
    // Both helpers read the row the query stands on, so they are meaningful only inside the loop
    // below.
    const auto valeur = [&q](const char* colonne) {
        return MontantEnTexteSQL(q->FieldByName(QString::fromLatin1(colonne))->AsCurrency());
    };
    const auto code = [&q](const char* colonne) {
        return TexteWeb(q->FieldByName(QString::fromLatin1(colonne))->AsString());
    };
    // The web line is found by the local code it carries, in the statements themselves: they may
    // go in the same transaction as the line's insert.
    const QString ligneWeb = QString::number(LeCode);
    // The delete must stay first in the list; placed after the inserts it would remove the rows
    // just added.
    QStringList requetes{QStringLiteral("DELETE FROM ANALYTIQUE WHERE LE_CODE IN (SELECT LE_CODE FROM "
                                        "LIGNE_ECRITURE WHERE LE_CODE_MDB = %1)")
                             .arg(ligneWeb)};
    // Each insert selects from LIGNE_ECRITURE to obtain the web LE_CODE, so it adds nothing when
    // no web line carries the local code.
    for (q->First(); !q->Eof(); q->Next())
        requetes
            << QStringLiteral(
                   "INSERT INTO ANALYTIQUE (LE_CODE, ANA_N1, ANA_N2, ANA_N3, ANA_DEB_ORG, ANA_CRE_ORG, "
                   "ANA_DEB_PIV, ANA_CRE_PIV, ANA_QTE, ANA_QTE2, ANA_CODE_MDB) SELECT LE_CODE, %2, %3, %4, "
                   "%5, %6, %7, %8, %9, %10, %11 FROM LIGNE_ECRITURE WHERE LE_CODE_MDB = %1")
                   .arg(ligneWeb, code("ANA_N1"), code("ANA_N2"), code("ANA_N3"), valeur("ANA_DEB_ORG"),
                        valeur("ANA_CRE_ORG"), valeur("ANA_DEB_PIV"), valeur("ANA_CRE_PIV"),
                        valeur("ANA_QTE"))
                   .arg(valeur("ANA_QTE2"))
                   .arg(q->FieldByName(QStringLiteral("ANA_CODE"))->AsInteger());
    return requetes;
}

// Unlike analytic rows, due dates are kept and matched one by one through ECH_CODE_MDB, so a due
// date still in the dossier keeps its web row.
QStringList RequetesEcheancesWeb(int LeCode) {
    auto q = CreerObjetRequete(
        kDCompta,
        QStringLiteral("SELECT * FROM ECHEANCE WHERE (LE_CODE = %1) ORDER BY ECH_CODE").arg(LeCode));
    // The codes still held here feed the NOT IN of the delete. With 7 and 9 the web line loses its
    // due dates whose ECH_CODE_MDB is above 0, except 7 and 9. With none, the NOT IN is left out,
    // as an empty list is not valid SQL, and every due date with a positive code goes. Rows whose
    // code is 0 or NULL are spared either way.
    QStringList codes;
    QStringList r;
    const QString ligneWeb =
        QStringLiteral("(SELECT LE_CODE FROM LIGNE_ECRITURE WHERE LE_CODE_MDB = %1)").arg(LeCode);
    for (q->First(); !q->Eof(); q->Next()) {
        const auto champ = [&q](const char* nom) { return q->FieldByName(QString::fromLatin1(nom)); };
        const QString code = QString::number(champ("ECH_CODE")->AsInteger());
        codes << code;
        // Six values joined in the order of the columns ECH_DATE to ECH_REGL. They fill one marker
        // of the insert, so their order must follow its column list.
        const QString valeurs = QStringList{expressionDateWeb(champ("ECH_DATE")->AsDateTime()),
                                            MontantEnTexteSQL(champ("ECH_MONTANT")->AsCurrency()),
                                            QString::number(champ("ECH_VAL_ECR")->AsInteger()),
                                            QString::number(champ("ECH_BQE_DOSSIER")->AsInteger()),
                                            QString::number(champ("ECH_BQE_TIERS")->AsInteger()),
                                            CaractereWeb(premierCaractereWeb(champ("ECH_REGL")->AsString()))}
                                    .join(QStringLiteral(", "));
        // The insert requires exactly one web line with the local code, so with two of them the
        // due date is not added under both. The update looks only at ECH_CODE_MDB and so sets a
        // row inserted just before as well as an older one.
        r << QStringLiteral("INSERT INTO ECHEANCE (LE_CODE, ECH_DATE, ECH_MONTANT, ECH_VAL_ECR, "
                            "ECH_BQE_DOSSIER, ECH_BQE_TIERS, "
                            "ECH_REGL, ECH_CODE_MDB) SELECT LE_CODE, %1, %2 FROM LIGNE_ECRITURE WHERE "
                            "LE_CODE_MDB = %3 AND "
                            "(SELECT COUNT(*) FROM LIGNE_ECRITURE D WHERE D.LE_CODE_MDB = %3) = 1 AND NOT "
                            "EXISTS (SELECT * "
                            "FROM ECHEANCE WHERE ECH_CODE_MDB = %2)")
                 .arg(valeurs, code, QString::number(LeCode))
          << QStringLiteral("UPDATE ECHEANCE SET ECH_DATE = %1, ECH_MONTANT = %2, ECH_VAL_ECR = %3, "
                            "ECH_BQE_DOSSIER = %4, "
                            "ECH_BQE_TIERS = %5, ECH_REGL = %6 WHERE (ECH_CODE_MDB = %7)")
                 .arg(expressionDateWeb(champ("ECH_DATE")->AsDateTime()),
                      MontantEnTexteSQL(champ("ECH_MONTANT")->AsCurrency()),
                      QString::number(champ("ECH_VAL_ECR")->AsInteger()),
                      QString::number(champ("ECH_BQE_DOSSIER")->AsInteger()),
                      QString::number(champ("ECH_BQE_TIERS")->AsInteger()),
                      CaractereWeb(premierCaractereWeb(champ("ECH_REGL")->AsString())), code);
    }
    // The web line's due dates of this dossier that it no longer has go first.
    r.prepend(
        QStringLiteral("DELETE FROM ECHEANCE WHERE LE_CODE IN %1 AND ECH_CODE_MDB > 0%2")
            .arg(ligneWeb, codes.isEmpty()
                               ? QString()
                               : QStringLiteral(" AND ECH_CODE_MDB NOT IN (%1)").arg(codes.join(u','))));
    return r;
}

// The web lines are read while the list is being built, whereas the statements run later. The
// removals therefore rest on the lines present at the time of the call.
QStringList RequetesNiveauEcritureWeb(int EcrCode) {
    TZuvDataBase& web = BaseWebDossierConnectee();
    // Gathers the accounts of both sides. If a line moved from account 411 to 401, the web still
    // names 411 and the dossier 401, and both balances need redoing. As a set it keeps each
    // account once.
    QSet<QString> comptes;
    QList<int> lignesWeb;
    {
        auto q = CreerObjetRequeteDAL(
            web, QStringLiteral("SELECT L.LE_CODE_MDB, L.CPT_CODE FROM LIGNE_ECRITURE L INNER JOIN "
                                "ECRITURE E ON L.ECR_CODE = E.ECR_CODE WHERE E.ECR_CODE_MDB = %1")
                     .arg(EcrCode));
        for (q->First(); !q->Eof(); q->Next()) {
            // Only lines with a positive local code can be removed later. One without it does not
            // come from a dossier line, so its absence here proves nothing, but its account is
            // still collected.
            if (const int code = q->Fields(0)->AsInteger(); code > 0)
                lignesWeb << code;
            comptes.insert(q->Fields(1)->AsString());
        }
    }
    QStringList r;
    auto entete = CreerObjetRequete(
        kDCompta, QStringLiteral("SELECT * FROM ECRITURE WHERE ECR_CODE = %1").arg(EcrCode));
    // The header's absence from the dossier is what marks the entry as deleted. The accounts
    // gathered from its web lines still get their balances at the end.
    if (entete->IsEmpty()) {
        r << RequetesSuppressionEcritureWeb(EcrCode);
    } else {
        const auto champ = [&entete](const char* nom) {
            return entete->FieldByName(QString::fromLatin1(nom));
        };
        TEnteteWeb e;
        e.ECR_CODE = EcrCode;
        // The casts keep the low 16 bits of the year and the low 8 of the month, so 2024 and 12
        // pass unchanged.
        e.ECR_ANNEE = quint16(champ("ECR_ANNEE")->AsInteger());
        e.ECR_MOIS = quint8(champ("ECR_MOIS")->AsInteger());
        const QString monnaie = champ("ECR_MON")->AsString();
        e.ECR_MON = monnaie.isEmpty() ? QChar() : monnaie.at(0);
        e.ECR_EXT = champ("ECR_EXT")->AsBoolean();
        e.ECR_REF = champ("ECR_REF")->AsString();
        e.JNL_CODE = champ("JNL_CODE")->AsString();
        e.ECR_GED = champ("ECR_GED")->AsString();
        // Serves only if the header has to be inserted and the client access mode asks for the
        // date.
        e.ECR_QUOREL = champ("ECR_QUOREL")->AsDateTime();
        // Put back only when the web side did not ask for its deletion.
        r << RequetesEnteteWeb(e, DataModuleBDDCommun().ModeAccesClient, false);
        // A period or a currency the dossier leaves empty stays empty there.
        for (const char* colonne : {"ECR_ANNEE", "ECR_MOIS", "ECR_MON"})
            if (champ(colonne)->IsNull())
                r << QStringLiteral("UPDATE ECRITURE SET %1 = NULL WHERE (ECR_CODE_MDB = %2)")
                         .arg(QLatin1String(colonne), QString::number(EcrCode));
        auto lignes = CreerObjetRequete(
            kDCompta, QStringLiteral("SELECT * FROM LIGNE_ECRITURE WHERE ECR_CODE = %1 ORDER BY LE_ORDRE")
                          .arg(EcrCode));
        // Read once before the loop, so all the lines of the entry are treated alike and the
        // parameter row is not queried for each.
        const bool analytique = AnalytiqueActiveStockee();
        QSet<int> locales;
        for (lignes->First(); !lignes->Eof(); lignes->Next()) {
            r << RequetesLigneWeb(*lignes, EcrCode, analytique);
            locales.insert(codeLigne(*lignes));
            comptes.insert(lignes->FieldByName(QStringLiteral("CPT_CODE"))->AsString());
        }
        for (int code : std::as_const(lignesWeb))
            if (!locales.contains(code))
                r << RequetesSuppressionLigneWeb(code);
    }
    // A QSet has no defined order, so the accounts are sorted to give the same sequence of
    // statements for the same accounts. The balances are appended after the changes to headers and
    // lines, and blank account codes are skipped.
    QStringList tries(comptes.begin(), comptes.end());
    std::sort(tries.begin(), tries.end());
    // An account the dossier no longer has (renumbered meanwhile) leaves the web copy once no web
    // line names it.
    for (const QString& compte : std::as_const(tries))
        if (!compte.trimmed().isEmpty())
            r << RequetesBalanceCompteWeb(compte);
    return r;
}
