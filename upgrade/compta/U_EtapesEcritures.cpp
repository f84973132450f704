/*
 * Repairs a dossier's accounting data around a structure upgrade, by reading what old columns or
 * entry lines still hold and sending UPDATE or INSERT statements. Most steps open the dossier
 * given by Param under the logical name kMajDCompta, and their queries reach it by that name, so
 * the connection object must outlive them. The web-basket step works instead on the base its
 * caller has already opened, DAO or server. The steps that add bank statements or units first read
 * the existing rows into a set and leave out what it holds.
 */
#include "upgrade/compta/U_EtapesEcritures.h"

#include "data/U_NomsBases.h"
#include "data/U_UtilsDiversRequetes.h"
#include "data/U_ZuvDALException.h"
#include "data/U_ZuvDataBase.h"
#include "environment/gestion/U_TypesGestion.h"
#include "environment/miseajour/U_ExecuterDB.h"
#include "environment/miseajour/U_MAJBase.h"
#include "foundation/texte/U_UtilsDiversTexte.h"
#include "platform/DateJour.h"
#include "platform/Plateforme.h"
#include "platform/jet/JetDAO.h"
#include "upgrade/U_EtapeMiseAJour.h"

#include <QtCore/QMap>
#include <QtCore/QSet>
#include <QtCore/QThread>
#include <functional>

namespace {

// One table whose lettering codes were parked: the probe, the count of codes set, the copy back.
struct TLettrageParque {
    // Success or failure is all that counts: an exception means the parked column cannot be read
    // yet, while a table without the row asked for still passes.
    const char* Sonde;
    const char* Compte;
    // There is no WHERE clause, so the live column is overwritten in every row, with empty values
    // too; this is why Compte must have found nothing first.
    const char* Copie;
};
constexpr TLettrageParque kLettrages[] = {
    {"SELECT TMP_LE_LET FROM LIGNE_ECRITURE WHERE LE_CODE = 1",
     "SELECT COUNT(*) AS NB FROM LIGNE_ECRITURE WHERE (LE_LET <> \"\") AND (LE_LET IS NOT NULL)",
     "UPDATE LIGNE_ECRITURE SET LE_LET = TMP_LE_LET"},
    {"SELECT TMP_HLE_LET FROM HISTO_LIGNE_ECRITURE WHERE HLE_CODE = 1",
     "SELECT COUNT(*) AS NB FROM HISTO_LIGNE_ECRITURE WHERE (HLE_LET <> \"\") AND (HLE_LET IS NOT NULL)",
     "UPDATE HISTO_LIGNE_ECRITURE SET HLE_LET = TMP_HLE_LET"},
    {"SELECT TMP_CPT_DER_LET FROM COMPTE WHERE CPT_CODE = \"1\"",
     "SELECT COUNT(*) AS NB FROM COMPTE WHERE (CPT_DER_LET <> \"\") AND (CPT_DER_LET IS NOT NULL)",
     "UPDATE COMPTE SET CPT_DER_LET = TMP_CPT_DER_LET"},
};

// Whether the free-field parameter of the first PARAMETRE_SAISIE row is set.
bool ChampsLibresGeres() {
    auto q = CreerObjetRequete(kMajDCompta,
                               QStringLiteral("SELECT PS_CHAMP_LIBRE1_GESTION FROM PARAMETRE_SAISIE"));
    q->First();
    return !q->Eof() && q->Fields(0)->AsBoolean();
}

// The web-basket marks of one entry table moved into its status and check columns.
// The columns of a server base are those of its structure file, which the server's schema follows.
void DeplacerMarquesPanier(TExecuterDB& etape, const char* table, const char* statut, const char* verif,
                           const char* panier) {
    const QString t = QLatin1String(table);
    // Both kinds of base answer the same question, whether the table has a given column, so the
    // rest of the function does not depend on which one is open.
    std::function<bool(const char*)> existe;
    if (etape.DataBaseMAJ_SQL) {
        existe = [&](const char* champ) {
            return etape.DataBaseMAJ_SQL->StructureChampExiste(QLatin1String(champ), t);
        };
    } else {
        const TTableDefDAO definition = etape.DB->DAO().TableDef(t);
        existe = [definition](const char* champ) {
            return TExecuterDB::IndexChamp(definition, QLatin1String(champ)) >= 0;
        };
    }
    if (!existe(panier))
        return;
    const QString condition = QStringLiteral("((%1 = \"O\") OR (%1 = \"N\"))").arg(QLatin1String(panier));
    // The two names fill %1 and %2 in one pass, then 6 and the condition take the lowest markers
    // left, %3 and %4. A row marked N gets status 6 just like one marked O; a row with any other
    // mark is not touched.
    etape.ExecuterBase(
        QStringLiteral("UPDATE %1 SET %2 = %3 WHERE %4").arg(t, QLatin1String(statut)).arg(6).arg(condition));
    // The mark itself is copied, so O stays O and N stays N.
    if (existe(verif))
        etape.ExecuterBase(QStringLiteral("UPDATE %1 SET %2 = %3 WHERE %4")
                               .arg(t, QLatin1String(verif), QLatin1String(panier), condition));
}

} // namespace

// Taille is the step of the loop and must be positive. With 320 codes and a Taille of 150, the
// batches start at 0, 150 and 300 and hold 150, 150 and 20 codes, as mid stops at the end of the
// list.
QStringList InstructionsParLots(const QString& Modele, const QStringList& Codes, int Taille) {
    QStringList instructions;
    for (qsizetype debut = 0; debut < Codes.size(); debut += Taille) {
        QStringList litteraux;
        for (const QString& code : Codes.mid(debut, Taille))
            litteraux << LitteralTexteJet(code);
        instructions << Modele.arg(litteraux.join(u','));
    }
    return instructions;
}

void TRecupLettrage5Caracteres::Executer() {
    TConnexionEtape compta(kMajDCompta);
    compta.OuvrirBaseDossier(Param);
    for (const TLettrageParque& t : kLettrages) {
        // Running out of attempts is not an error: the count below is then made on the table as it
        // stands.
        for (int essai = 0; essai < 3; ++essai) {
            auto sonde = CreerObjetRequete(kMajDCompta, QLatin1String(t.Sonde), false);
            try {
                // A probe that fails is an answer: waited on, never logged.
                TErreursDALAttendues silence;
                sonde->Open();
                break;
            } catch (const EAbort&) {
                // An abort is a request to stop, not a column that is not ready, so it is not
                // retried.
                throw;
            } catch (const std::exception&) {
                if (Attendre)
                    Attendre(1000);
                else
                    QThread::msleep(1000);
            }
        }
        // One code already present blocks the copy for its whole table: with a single lettered
        // line in LIGNE_ECRITURE, none of its TMP_LE_LET values comes back. The history and the
        // accounts are still judged by their own counts.
        auto nombre = CreerObjetRequete(kMajDCompta, QLatin1String(t.Compte));
        if (nombre->FieldByName(QStringLiteral("NB"))->AsInteger() == 0)
            ExecuterSQL(kMajDCompta, QLatin1String(t.Copie));
    }
}

void TMajCptLibLet::Executer() {
    TConnexionEtape compta(kMajDCompta);
    compta.OuvrirBaseDossier(Param);
    // Sent whatever the version of the base; the version tests below concern the lettering alone.
    ExecuterSQL(
        kMajDCompta,
        QStringLiteral("UPDATE COMPTE SET CPT_LIB = TRIM(TMP_CPT_LIB) WHERE ((CPT_LIB = \"\") OR (CPT_LIB IS "
                       "NULL)) AND (TMP_CPT_LIB IS NOT NULL) AND (TRIM(TMP_CPT_LIB) <> \"\")"));
    // The engine writes the new version after the script's last line: this is the version the
    // base had when its upgrade began.
    if (VersionBase(kMajDCompta, compta.Base().NomTableVersion) != 347)
        return;
    QString derniere;
    bool trouvee = false;
    for (QString ligne : LireLignesAnsi(FichierScriptMiseAJour(QStringLiteral("D_COMPTA")))) {
        // Spaces, no-break spaces and case are levelled before the search: "d_compta = 348"
        // becomes "D_COMPTA=348", whose part after the equals sign is 348.
        ligne.remove(u' ').remove(QChar(0xA0));
        ligne = ligne.toUpper();
        if (ligne.contains(QStringLiteral("D_COMPTA="))) {
            derniere = ligne.section(u'=', 1).left(255);
            trouvee = true;
            break;
        }
    }
    // Reached only by a base at version 347, as any other has already returned; the labels are
    // updated by then.
    if (!trouvee)
        throw EGestion(QStringLiteral("Fichier script de mise à jour corrompu !"));
    if (TexteEnEntier(derniere) != 348)
        return;
    // The test is made row by row here, unlike in TRecupLettrage5Caracteres: a row with a code
    // keeps it, and an empty one is filled even when others in the table have codes.
    for (const char* sql :
         {"UPDATE LIGNE_ECRITURE SET LE_LET = TMP_LE_LET WHERE (LE_LET = \"\") OR (LE_LET IS NULL)",
          "UPDATE HISTO_LIGNE_ECRITURE SET HLE_LET = TMP_HLE_LET WHERE (HLE_LET = \"\") OR (HLE_LET IS NULL)",
          "UPDATE COMPTE SET CPT_DER_LET = TMP_CPT_DER_LET WHERE (CPT_DER_LET = \"\") OR (CPT_DER_LET IS "
          "NULL)"})
        ExecuterSQL(kMajDCompta, QLatin1String(sql));
}

void TRecupDateRappro::Executer() {
    TConnexionEtape compta(kMajDCompta);
    compta.OuvrirBaseDossier(Param);
    // Stays 0 when PARAMETRE has no row, and any history date after day 0 is then accepted.
    double finEx1 = 0;
    {
        auto q = CreerObjetRequete(kMajDCompta, QStringLiteral("SELECT PAR_FIN_EX1 FROM PARAMETRE"));
        q->First();
        if (!q->Eof())
            finEx1 = q->Fields(0)->AsDateTime();
    }
    // (day, journal) of each statement to have, in the order met; a day and journal met twice (two
    // times of one day) are kept once.
    QList<QPair<QDate, QString>> releves;
    QSet<QString> vus;
    // Called for the current lines, then for the history; both calls fill the same list and set,
    // so a statement found in both comes out once.
    const auto ajouter = [&](TZuvQuery& q, bool clotures) {
        for (q.First(); !q.Eof(); q.Next()) {
            const double jour = q.Fields(0)->AsDateTime();
            // The comparison is strict: with an exercise ending on 31/12/2020, a history date
            // equal to that day is dropped and 01/01/2021 is kept.
            if (clotures && !(jour > finEx1))
                continue;
            const QDate date = JourEnDate(jour);
            const QString journal = q.Fields(1)->AsString();
            const QString cle = date.toString(QStringLiteral("dd/MM/yyyy")) + u'#' + journal;
            if (!vus.contains(cle)) {
                vus.insert(cle);
                releves.append({date, journal});
            }
        }
    };
    ajouter(*CreerObjetRequete(
                kMajDCompta,
                QStringLiteral("SELECT DISTINCT (LE_RAPP) AS DATEREL, JNL_CODE FROM ECRITURE E INNER "
                               "JOIN LIGNE_ECRITURE L ON E.ECR_CODE = L.ECR_CODE WHERE (LE_RAPP <> 0);")),
            false);
    ajouter(*CreerObjetRequete(
                kMajDCompta,
                QStringLiteral("SELECT DISTINCT (HLE_RAPP) AS DATEREL, JNL_CODE FROM HISTO_ECRITURE E "
                               "INNER JOIN HISTO_LIGNE_ECRITURE L ON E.HE_CODE = L.HE_CODE WHERE "
                               "(HLE_RAPP <> 0);")),
            true);
    // The statements as they were before the step (journal codes compare without regard to case).
    QSet<QPair<QString, qint64>> existants;
    {
        auto q =
            CreerObjetRequete(kMajDCompta, QStringLiteral("SELECT JNL_CPT_CODE, RBQ_DATE FROM RELEVE_BQ"));
        for (q->First(); !q->Eof(); q->Next())
            existants.insert(
                {q->Fields(0)->AsString().toUpper(), JourEnDate(q->Fields(1)->AsDateTime()).toJulianDay()});
    }
    for (const auto& [date, journal] : releves) {
        if (existants.contains({journal.toUpper(), date.toJulianDay()}))
            continue;
        // The date is passed as three numbers, so no text date format comes into play: 5 March
        // 2021 gives DATESERIAL(2021,3,5).
        ExecuterSQL(kMajDCompta,
                    QStringLiteral("INSERT INTO RELEVE_BQ (JNL_CPT_CODE, RBQ_DATE, RBQ_SOLDE) VALUES (%1, "
                                   "DATESERIAL(%2,%3,%4), 0)")
                        .arg(LitteralTexteJet(journal))
                        .arg(date.year())
                        .arg(date.month())
                        .arg(date.day()));
    }
}

void TMajCptChampLibre::Executer() {
    TConnexionEtape compta(kMajDCompta);
    compta.OuvrirBaseDossier(Param);
    if (!ChampsLibresGeres())
        return;
    // Sorted without duplicates, without regard to case.
    QMap<QString, QString> premier, second;
    // The upper-case key merges the spellings of one code and keeps the last one read. One
    // spelling is enough for the IN test, as Jet compares text without regard to case.
    const auto joindre = [](QMap<QString, QString>& liste, const QString& code) {
        liste.insert(code.toUpper(), code);
    };
    {
        auto q = CreerObjetRequete(kMajDCompta,
                                   QStringLiteral("SELECT DISTINCT(CPT_CODE), HLE_CHAMP_LIBRE2 FROM "
                                                  "HISTO_LIGNE_ECRITURE WHERE HLE_CHAMP_LIBRE1 <> \"\" OR "
                                                  "HLE_CHAMP_LIBRE2 <> \"\""));
        for (q->First(); !q->Eof(); q->Next())
            if (!q->Fields(1)->AsString().isEmpty()) {
                // A history line with its second field set marks the account for both flags,
                // whether its first field is filled or not.
                joindre(premier, q->Fields(0)->AsString());
                joindre(second, q->Fields(0)->AsString());
            }
    }
    {
        auto q = CreerObjetRequete(
            kMajDCompta, QStringLiteral("SELECT DISTINCT(CPT_CODE), LE_CHAMP_LIBRE2 FROM LIGNE_ECRITURE "
                                        "WHERE LE_CHAMP_LIBRE1 <> \"\" OR LE_CHAMP_LIBRE2 <> \"\""));
        for (q->First(); !q->Eof(); q->Next()) {
            // For current lines, either field filled is enough for the first flag; the second flag
            // still needs the second field.
            joindre(premier, q->Fields(0)->AsString());
            if (!q->Fields(1)->AsString().isEmpty())
                joindre(second, q->Fields(0)->AsString());
        }
    }
    // The flags are only ever set to True, so an account that no line brings in keeps the values
    // it had.
    const QStringList instructions =
        InstructionsParLots(QStringLiteral("UPDATE COMPTE SET CPT_CH_LIBRE1 = True WHERE CPT_CODE IN (%1)"),
                            premier.values(), 150) +
        InstructionsParLots(QStringLiteral("UPDATE COMPTE SET CPT_CH_LIBRE2 = True WHERE CPT_CODE IN (%1)"),
                            second.values(), 150);
    for (const QString& sql : instructions)
        ExecuterSQL(kMajDCompta, sql);
}

void TMajSuppChampsECR_HE_VERIF_PANIERE::Executer() {
    if (!DB && !DataBaseMAJ_SQL)
        throw EGestion(QStringLiteral("La base \"%1\" n'est pas ouverte.").arg(Param));
    DeplacerMarquesPanier(*this, "ECRITURE", "ECR_STATUT", "ECR_VERIF", "ECR_VERIF_PANIERE");
    DeplacerMarquesPanier(*this, "HISTO_ECRITURE", "HE_STATUT", "HE_VERIF", "HE_VERIF_PANIERE");
}

void TMajTableArchivage::Executer() {
    TConnexionEtape compta(kMajDCompta);
    compta.OuvrirBaseDossier(Param);
    auto q = CreerObjetRequete(kMajDCompta, QStringLiteral("SELECT * FROM ARCHIVAGE WHERE (ARC_CODE = 0)"));
    q->First();
    // A second run ends here once the row has received its new key.
    if (q->Eof())
        return;
    const auto montant = [&](const char* nom) {
        return MontantEnTexteSQL(q->FieldByName(QLatin1String(nom))->AsCurrency());
    };
    // Built in full before the deletion, since the values come from the row about to go. ARC_CODE
    // is left out of the column list so that the base assigns the key.
    const QString insertion =
        QStringLiteral("INSERT INTO ARCHIVAGE (ARC_MOIS, ARC_ANNEE, ARC_DEB, ARC_CRE, ARC_DEB_CUM, "
                       "ARC_CRE_CUM, CPT_CODE) VALUES "
                       "(%1, %2, %3, %4, %5, %6, %7)")
            .arg(q->FieldByName(QStringLiteral("ARC_MOIS"))->AsInteger())
            .arg(q->FieldByName(QStringLiteral("ARC_ANNEE"))->AsInteger())
            .arg(montant("ARC_DEB"), montant("ARC_CRE"), montant("ARC_DEB_CUM"), montant("ARC_CRE_CUM"),
                 LitteralTexteJet(q->FieldByName(QStringLiteral("CPT_CODE"))->AsString()));
    // Valider comes after both statements: if the insertion fails, it is not reached and the
    // deletion is not kept alone.
    TBlocTransactionnel bloc(compta.Base());
    ExecuterSQL(kMajDCompta, QStringLiteral("DELETE * FROM ARCHIVAGE WHERE (ARC_CODE = 0)"));
    ExecuterSQL(kMajDCompta, insertion);
    bloc.Valider();
}

void TMajUnite::Executer() {
    TConnexionEtape compta(kMajDCompta);
    compta.OuvrirBaseDossier(Param);
    QSet<QString> existantes;
    {
        auto q = CreerObjetRequete(kMajDCompta, QStringLiteral("SELECT UN_CODE FROM UNITE"));
        for (q->First(); !q->Eof(); q->Next())
            existantes.insert(q->Fields(0)->AsString().toUpper());
    }
    auto codes = CreerObjetRequete(
        kMajDCompta, QStringLiteral("SELECT DISTINCT UN_CODE FROM LIGNE_ECRITURE WHERE UN_CODE <> \"\" "
                                    "AND UN_CODE <> NULL"));
    for (codes->First(); !codes->Eof(); codes->Next()) {
        const QString code = codes->Fields(0)->AsString();
        if (existantes.contains(code.toUpper()))
            continue;
        // Without a column list, the seven values follow the order of the columns of UNITE, so a
        // change to that table's structure must be carried over here. The code kg gives "KG",
        // "kg", 0 and the two pairs of bounds.
        ExecuterSQL(
            kMajDCompta,
            QStringLiteral("INSERT INTO UNITE VALUES (%1, %2, %3, \"0\", \"999999\", \"0\", \"999999\")")
                .arg(LitteralTexteJet(code.toUpper()), LitteralTexteJet(code.toLower()))
                .arg(0));
        // Recorded at once, so that another spelling of the same code, such as KG after kg, is
        // skipped later in the loop.
        existantes.insert(code.toUpper());
    }
}
