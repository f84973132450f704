#include "accounting/entries/U_SuppressionEcriture.h"

#include "accounting/copieweb/U_EcrituresWeb.h"
#include "accounting/copieweb/U_EnvoiWeb.h"
#include "accounting/copieweb/U_MarquesWeb.h"
#include "accounting/entries/U_GenEcr.h"
#include "accounting/entries/U_Lettrage.h"
#include "accounting/entries/U_ListesEcriture.h"
#include "data/U_BlocImmediat.h"
#include "data/U_NomsBases.h"
#include "data/U_UtilsDiversRequetes.h"
#include "data/U_ZuvDataBase.h"
#include "data/U_ZuvQuery.h"
#include "data/U_ZuvTable.h"
#include "environment/donnees/D_BDDCompta.h"
#include "environment/gestion/U_ContexteGestion.h"
#include "environment/gestion/U_DatesExercice.h"
#include "environment/gestion/U_TypesGestion.h"
#include "environment/gestion/U_UtilsGestion.h"
#include "foundation/noyau/U_JournalErreurs.h"
#include "foundation/noyau/U_Test.h"
#include "foundation/texte/U_UtilsDiversTexte.h"
#include "platform/DateJour.h"
#include "platform/Exception.h"
#include "platform/Plateforme.h"

#include <QtCore/QDate>
#include <optional>
#include <vector>

namespace {

[[noreturn]] void ecritureNonTrouvee(int EcrCode) {
    throw EGestion(QString::asprintf("Ecriture %d non trouvée !", EcrCode));
}

// Table ECRITURE of the data module on the entry (searched in the base when it is not loaded).
TZuvTable& positionnerEntete(int EcrCode) {
    TZuvTable& t = *DataModuleBDDCompta().TableECRITURE();
    const bool dessus =
        t.Active() && !t.IsEmpty() && t.FieldByName(QStringLiteral("ECR_CODE"))->AsInteger() == EcrCode;
    if (!dessus && !t.FindKey({QVariant(qlonglong(EcrCode))}, true))
        ecritureNonTrouvee(EcrCode);
    return t;
}

QString operationWeb(int EcrCode) {
    return QStringLiteral("Suppression de l'écriture %1").arg(EcrCode);
}

// The web copy's lines of a local entry, with their due dates and analytic rows.
QString suppressionLignesWeb(int EcrCode) {
    return QStringLiteral("delete echeance, analytique, ligne_ecriture from ecriture inner join "
                          "((ligne_ecriture left join "
                          "analytique on ligne_ecriture.le_code = analytique.le_code) left join echeance on "
                          "ligne_ecriture.le_code = echeance.le_code) on ecriture.ecr_code = "
                          "ligne_ecriture.ecr_code where "
                          "ecriture.ecr_code_mdb = %1")
        .arg(EcrCode);
}

// The web copy's header of a local entry (once its lines are gone there) and the web side's
// request to delete it.
QStringList suppressionEnteteWeb(int EcrCode) {
    return {QStringLiteral(
                "DELETE FROM ECRITURE WHERE (ECR_CODE_MDB = %1) AND NOT EXISTS (SELECT * FROM LIGNE_ECRITURE "
                "WHERE LIGNE_ECRITURE.ECR_CODE = ECRITURE.ECR_CODE)")
                .arg(EcrCode),
            QStringLiteral(
                "delete from synchro_enreg where (se_fonc_code = \"CCOR\") and (se_commentaire = \"%1\")")
                .arg(EcrCode)};
}

// The accounts of the web copy's lines of a local entry.
QStringList comptesLignesWeb(int EcrCode) {
    QStringList comptes;
    auto q = CreerObjetRequeteDAL(
        BaseWebDossierConnectee(),
        QStringLiteral("SELECT DISTINCT L.CPT_CODE FROM LIGNE_ECRITURE L INNER JOIN ECRITURE E ON "
                       "L.ECR_CODE = E.ECR_CODE WHERE E.ECR_CODE_MDB = %1")
            .arg(EcrCode));
    for (q->First(); !q->Eof(); q->Next())
        comptes << q->Fields(0)->AsString();
    return comptes;
}

// The other web lines of the letter groups (whole or partial) of a local entry's web lines take
// the lettering their local lines have: as the local unlettering left them, the dissolved partial
// groups included.
QStringList lettrageWebDesGroupes(int EcrCode) {
    QStringList requetes;
    auto q = CreerObjetRequeteDAL(
        BaseWebDossierConnectee(),
        QStringLiteral(
            "SELECT DISTINCT L.LE_CODE_MDB FROM LIGNE_ECRITURE L INNER JOIN ECRITURE A ON L.ECR_CODE = "
            "A.ECR_CODE INNER JOIN (SELECT DISTINCT S.CPT_CODE, S.LE_LET FROM LIGNE_ECRITURE S INNER JOIN "
            "ECRITURE E ON S.ECR_CODE = E.ECR_CODE WHERE (E.ECR_CODE_MDB = %1) AND (S.LE_LET <> '')) G ON "
            "(L.CPT_CODE = G.CPT_CODE) AND (L.LE_LET = G.LE_LET) WHERE (A.ECR_CODE_MDB <> %1) AND "
            "(L.LE_CODE_MDB > 0)")
            .arg(EcrCode));
    for (q->First(); !q->Eof(); q->Next()) {
        const int leCode = q->Fields(0)->AsInteger();
        auto l = CreerObjetRequete(kDCompta,
                                   QStringLiteral("SELECT LE_LET, LE_LET_PARTIEL, LE_LETP1, LE_DATE_LET FROM "
                                                  "LIGNE_ECRITURE WHERE LE_CODE = %1")
                                       .arg(leCode));
        if (l->IsEmpty())
            continue;
        requetes
            << QStringLiteral(
                   "UPDATE LIGNE_ECRITURE SET LE_LET = %1, LE_LET_PARTIEL = %2, LE_LETP1 = %3, LE_DATE_LET = "
                   "%4 WHERE LE_CODE_MDB = %5")
                   .arg(TexteWeb(l->Fields(0)->AsString()),
                        l->Fields(1)->AsBoolean() ? QStringLiteral("1") : QStringLiteral("0"),
                        l->Fields(2)->AsBoolean() ? QStringLiteral("1") : QStringLiteral("0"),
                        DateWeb(l->Fields(3)->AsDateTime()))
                   .arg(leCode);
    }
    return requetes;
}

// What the deletion keeps of a line: its balance change and its history row.
struct TLigneSupprimee {
    int LeCode = 0;
    QString CptCode, LeLet;
    bool LeLetPartiel = false;
    Monnaie Debit, Credit;
    double Date = 0;
    QString Historique; // the INSERT, empty for a simulation entry
};

// The columns of a history row, in the order of the values below.
const QString kColonnesHistorique =
    QStringLiteral("ES_DATE_SUPPR, ES_COL_SUPPR, ECR_CODE, ECR_ANNEE, ECR_MOIS, ECR_EXT, ECR_REF, JNL_CODE, "
                   "ECR_GED, ECR_QUOREL, "
                   "ECR_DATE_VAL, ECR_COL_VAL, ECR_DATE_SAI, ECR_COL_SAI, ECR_STATUT, "
                   "ECR_DATE_VALEUR_TESSALD, ECR_NUM_FEC, LE_CODE, "
                   "LE_JOUR, LE_ORDRE, CPT_CODE, LE_DEB_PIV, LE_CRE_PIV, LE_REGL, LE_QTE, UN_CODE, LE_PIECE, "
                   "LE_FACTURE, LE_LIB, "
                   "ECR_DATE_ORG, ECR_COL_ORG, LE_QTE2, UN_CODE2");

QString historique(TZuvQuery& q) {
    auto champ = [&](const char* nom) { return q.FieldByName(QString::fromLatin1(nom)); };
    auto t = [&](const char* nom) { return LitteralTexteJet(champ(nom)->AsString()); };
    auto d = [&](const char* nom) { return DateSerialSQL(champ(nom)->AsDateTime()); };
    auto e = [&](const char* nom) { return QString::number(champ(nom)->AsInteger()); };
    auto m = [&](const char* nom) { return MontantEnTexteSQL(champ(nom)->AsCurrency()); };
    const QStringList valeurs = {DateSerialSQL(DateEnJour(QDate::currentDate())),
                                 LitteralTexteJet(CodeCollaborateurCourant()),
                                 e("ECR_CODE"),
                                 e("ECR_ANNEE"),
                                 e("ECR_MOIS"),
                                 BooleenEnTexteAnglais(champ("ECR_EXT")->AsBoolean()),
                                 t("ECR_REF"),
                                 t("JNL_CODE"),
                                 t("ECR_GED"),
                                 d("ECR_QUOREL"),
                                 d("ECR_DATE_VAL"),
                                 t("ECR_COL_VAL"),
                                 d("ECR_DATE_SAI"),
                                 t("ECR_COL_SAI"),
                                 e("ECR_STATUT"),
                                 d("ECR_DATE_VALEUR_TESSALD"),
                                 e("ECR_NUM_FEC"),
                                 e("LE_CODE"),
                                 e("LE_JOUR"),
                                 e("LE_ORDRE"),
                                 t("CPT_CODE"),
                                 m("LE_DEB_PIV"),
                                 m("LE_CRE_PIV"),
                                 t("LE_REGL"),
                                 m("LE_QTE"),
                                 t("UN_CODE"),
                                 t("LE_PIECE"),
                                 t("LE_FACTURE"),
                                 t("LE_LIB"),
                                 d("ECR_DATE_ORG"),
                                 t("ECR_COL_ORG"),
                                 m("LE_QTE2"),
                                 t("UN_CODE2")};
    return QStringLiteral("INSERT INTO ECRITURE_SUPPRIMEE (%1) VALUES (%2)")
        .arg(kColonnesHistorique, valeurs.join(QStringLiteral(", ")));
}

std::vector<TLigneSupprimee> lireLignes(int EcrCode) {
    auto q = RequeteVerrouillee(
        QStringLiteral(
            "SELECT ECRITURE.ECR_CODE, LE_CODE, ECR_ANNEE, ECR_MOIS, LE_JOUR, CPT_CODE, ECR_EXT, ECR_REF, "
            "JNL_CODE, "
            "ECR_GED, ECR_QUOREL, ECR_DATE_VAL, ECR_COL_VAL, ECR_DATE_SAI, ECR_COL_SAI, ECR_STATUT, "
            "ECR_DATE_VALEUR_TESSALD, ECR_NUM_FEC, ECR_DATE_ORG, ECR_COL_ORG, LE_DEB_PIV, LE_CRE_PIV, "
            "LE_LET, "
            "LE_ORDRE, LE_REGL, LE_QTE, UN_CODE, LE_PIECE, LE_FACTURE, LE_LIB, LE_LET_PARTIEL, LE_QTE2, "
            "UN_CODE2 "
            "FROM LIGNE_ECRITURE INNER JOIN ECRITURE ON LIGNE_ECRITURE.ECR_CODE = ECRITURE.ECR_CODE WHERE "
            "LIGNE_ECRITURE.ECR_CODE = %1")
            .arg(EcrCode));
    std::vector<TLigneSupprimee> lignes;
    for (q->First(); !q->Eof(); q->Next()) {
        TLigneSupprimee l;
        l.LeCode = q->FieldByName(QStringLiteral("LE_CODE"))->AsInteger();
        l.CptCode = q->FieldByName(QStringLiteral("CPT_CODE"))->AsString();
        l.LeLet = q->FieldByName(QStringLiteral("LE_LET"))->AsString().trimmed();
        l.LeLetPartiel = q->FieldByName(QStringLiteral("LE_LET_PARTIEL"))->AsBoolean();
        l.Debit = q->FieldByName(QStringLiteral("LE_DEB_PIV"))->AsCurrency();
        l.Credit = q->FieldByName(QStringLiteral("LE_CRE_PIV"))->AsCurrency();
        l.Date = DateDansPeriode(q->FieldByName(QStringLiteral("ECR_ANNEE"))->AsInteger(),
                                 q->FieldByName(QStringLiteral("ECR_MOIS"))->AsInteger(),
                                 q->FieldByName(QStringLiteral("LE_JOUR"))->AsInteger());
        const QString reference = q->FieldByName(QStringLiteral("ECR_REF"))->AsString().trimmed();
        if (reference != u"SIMU_REP" && reference != u"SIMU_EXT")
            l.Historique = historique(*q);
        lignes.push_back(std::move(l));
    }
    return lignes;
}

bool questionOui(const QString& Question) {
    return _MessageDlg(Question, mtConfirmation, mbYes | mbNo) == mrYes;
}

} // namespace

bool IgnorerSynchroWebEcriture(int EcrCode) {
    return !(CodeEcritureWeb(EcrCode) > 0 && !SuppressionEcritureWebDemandee(EcrCode));
}

namespace {

// The deletion of a stored entry's lines as the base holds them when this reads them, inside one
// local transaction (a line another workstation added meanwhile goes with them, its balance
// with it), with Entete its header too (the references ">" + Reference cleared): its lettering,
// analytic rows, balance amounts, history rows, the links of other rows to it, its rows. The web
// copy follows after the commit. False, nothing done, when Entete and the base no longer holds
// the header; raises on a failure, everything local rolled back.
bool supprimerStockee(int EcrCode, bool Delettrer, bool MAJBalance,
                      const TProgressionSuppression& Progression, bool Entete, const QString& Reference) {
    TDataModuleBDDCompta& m = DataModuleBDDCompta();
    // The web unlettering and deletions leave once the local transaction is committed; a
    // rollback drops them.
    TEcrituresWeb ecrituresWeb(operationWeb(EcrCode));
    bool valide = false;
    try {
        // The web state is read before the local transaction; a web copy that cannot answer
        // leaves the entry behind there, the deletion goes on here.
        const bool web = RepliquerSurBaseWeb();
        bool ignorer = true;
        std::optional<EGestion> etatInconnu;
        if (web) {
            try {
                ignorer = IgnorerSynchroWebEcriture(EcrCode);
            } catch (const EAbort&) {
                throw;
            } catch (const std::exception& e) {
                etatInconnu.emplace(MessageException(e));
            }
        }
        // Marked behind before the local transaction.
        ecrituresWeb.NoterEcriture(EcrCode);
        std::vector<TLigneSupprimee> lignes;
        {
            // One transaction whose reads see its writes: a balance row changed by two lines of
            // one account is read again between them. The header is held first (a line another
            // workstation writes reads it so too, and waits for this transaction or went in
            // before it), then the lines are read: those whose balances go are those deleted.
            TBlocTransactionnelImmediat bloc(m.DatabaseD_COMPTA);
            const bool enteteStockee =
                !RequeteVerrouillee(
                     QStringLiteral("SELECT ECR_CODE FROM ECRITURE WHERE ECR_CODE = %1").arg(EcrCode))
                     ->IsEmpty();
            if (Entete && !enteteStockee) {
                ecrituresWeb.Abandonner();
                return false;
            }
            lignes = lireLignes(EcrCode);
            for (const TLigneSupprimee& l : lignes)
                ecrituresWeb.NoterCompte(l.CptCode);
            bool delettre = false;
            const int total = int(lignes.size());
            for (int i = 0; i < total; ++i) {
                const TLigneSupprimee& l = lignes[size_t(i)];
                if (Progression)
                    Progression(total, i + 1);
                if (Delettrer && !l.LeLet.isEmpty()) {
                    TLettrage lettrage(l.CptCode, Monnaie(), 0, 0);
                    if (l.LeLetPartiel)
                        lettrage.DelettrerLignePartiel(l.LeCode);
                    else
                        lettrage.DelettrerGroupe(l.LeLet, false);
                    delettre = true;
                }
                SupprimerAnalytiqueLigne(l.LeCode);
                // The web balance follows after the commit.
                if (MAJBalance)
                    m.MAJBalance(l.CptCode, -l.Debit, -l.Credit, l.Date, true, false, true, true);
                else
                    m.GererDerevision(l.CptCode, -l.Debit, -l.Credit, l.Date, false);
            }
            if (delettre && m.TableLIGNE_ECRITURE()->Active())
                m.TableLIGNE_ECRITURE()->Refresh();
            for (const char* table : {"ECHEANCE SET ECH_VAL_ECR = 0 WHERE (ECH_VAL_ECR",
                                      "LIGNE_ECRITURE SET LE_VAL_ECR = 0 WHERE (LE_VAL_ECR",
                                      "CLT_MT_FORCE_ECHEANCE SET MFE_VAL_ECR = 0 WHERE (MFE_VAL_ECR",
                                      "FOURN_MT_FORCE_ECHEANCE SET FMFE_VAL_ECR = 0 WHERE (FMFE_VAL_ECR"})
                ExecuterSQL(kDCompta,
                            QStringLiteral("UPDATE %1 = %2)").arg(QLatin1String(table)).arg(EcrCode), true);
            for (const TLigneSupprimee& l : lignes)
                if (!l.Historique.isEmpty())
                    ExecuterSQL(kDCompta, l.Historique, true);

            if (enteteStockee) {
                TZuvTable& entete = positionnerEntete(EcrCode);
                TZuvTable& detail = *m.TableLIGNE_ECRITURE();
                while (!detail.IsEmpty()) {
                    if (entete.FieldByName(QStringLiteral("ECR_CODE"))->AsInteger() != EcrCode)
                        ecritureNonTrouvee(EcrCode);
                    SupprimerEnreg(detail);
                }
            }
            // A line read here that the table in memory did not show goes too: no line stays
            // whose balance went.
            for (const TLigneSupprimee& l : lignes)
                ExecuterSQL(kDCompta,
                            QStringLiteral("DELETE * FROM LIGNE_ECRITURE WHERE LE_CODE = %1").arg(l.LeCode),
                            true);
            if (Entete) {
                ExecuterSQL(kDCompta,
                            QStringLiteral("UPDATE ECRITURE SET ECR_REF = \"\" WHERE (ECR_REF = %1)")
                                .arg(LitteralTexteJet(u'>' + Reference)),
                            true);
                SupprimerEnreg(positionnerEntete(EcrCode));
            }
            bloc.Valider();
            valide = true;
        }
        if (etatInconnu) {
            ecrituresWeb.Echouer(*etatInconnu);
        } else if (web) {
            ecrituresWeb.Ajouter(suppressionLignesWeb(EcrCode));
            // The web balance takes the dossier's new totals with the web lines, in one transaction
            // (the levelling of the accounts noted above sets them, when the send levels them).
            if (MAJBalance && !ignorer && !ecrituresWeb.NiveleComptes())
                for (const TLigneSupprimee& l : lignes)
                    ecrituresWeb.Ajouter(DataModuleBDDCompta().RequetesBalanceMySQL(l.CptCode));
            if (Entete)
                ecrituresWeb.Ajouter(suppressionEnteteWeb(EcrCode));
            ecrituresWeb.Envoyer();
        } else {
            ecrituresWeb.Abandonner();
        }
        return true;
    } catch (...) {
        // Rolled back: nothing to repeat, the tables in memory read the base again; committed:
        // the marks stay for the catch-up.
        if (!valide) {
            ecrituresWeb.Abandonner();
            RelireTablesModuleCompta(QStringLiteral("Suppression de l'écriture %1").arg(EcrCode));
        }
        throw;
    }
}

// The rows of a query, each as the texts of its columns, in the order of their texts.
QStringList rangsLus(TZuvQuery& q) {
    QStringList r;
    for (q.First(); !q.Eof(); q.Next()) {
        QStringList rang;
        for (int i = 0; i < q.FieldCount(); ++i)
            rang << q.Fields(i)->AsString();
        r << rang.join(QChar(0x1F));
    }
    r.sort();
    return r;
}

} // namespace

bool SupprimerLignesEcriture(int EcrCode, bool Delettrer, bool MAJBalance,
                             const TProgressionSuppression& Progression) {
    try {
        supprimerStockee(EcrCode, Delettrer, MAJBalance, Progression, false, QString());
        return false;
    } catch (const EAbort&) {
        throw;
    } catch (const std::exception& e) {
        JournaliserEchecLocal(QStringLiteral("SupprimerLignesEcriture (écriture %1)").arg(EcrCode), e);
        return true;
    }
}

namespace {
// A check that refused the reversal, out of its transaction.
struct TRefusExtourne {
    TErreurEcriture Erreur;
};
} // namespace

TErreurEcriture ExtournerEcriture(int EcrCode, double DateExtourne) {
    const QString lecture =
        QStringLiteral("SELECT ECR_REF, ECR_ANNEE, ECR_MOIS, ECR_MON, JNL_CODE, ECRITURE.ECR_CODE, "
                       "LE_JOUR, LE_DEB_ORG, LE_CRE_ORG, LE_DEB_PIV, LE_CRE_PIV, LE_PIECE, LE_LIB, "
                       "CPT_CODE FROM ECRITURE INNER JOIN LIGNE_ECRITURE ON ECRITURE.ECR_CODE = "
                       "LIGNE_ECRITURE.ECR_CODE WHERE (ECRITURE.ECR_CODE = %1) ")
            .arg(EcrCode);
    auto q = CreerObjetRequete(kDCompta, lecture);
    const QStringList lue = rangsLus(*q);
    if (q->IsEmpty())
        return eeEcritureInexistante;
    // The header's columns and the day of the reversal from the first row.
    q->First();
    const QString reference = q->FieldByName(QStringLiteral("ECR_REF"))->AsString();
    const QString referenceExtourne = QStringLiteral("EXT-") + reference;
    // Both entries take this reference: one that does not fit the column is refused before
    // anything is written (it would be cut on the reversal and refused on the reversed entry).
    const TField* colonne = DataModuleBDDCompta().TableECRITURE()->FindField(QStringLiteral("ECR_REF"));
    if (colonne && colonne->Size() > 0 && referenceExtourne.size() > colonne->Size()) {
        _MessageDlg(QStringLiteral(
                        "Extourne de l'écriture %1 impossible : la référence \"%2\" dépasse %3 caractères !")
                        .arg(EcrCode)
                        .arg(referenceExtourne)
                        .arg(colonne->Size()),
                    mtWarning, mbOK);
        return eeFichier;
    }
    const QString monnaie = q->FieldByName(QStringLiteral("ECR_MON"))->AsString();
    const double date = DateExtourne != 0
                            ? DateExtourne
                            : DateDansPeriode(q->FieldByName(QStringLiteral("ECR_ANNEE"))->AsInteger(),
                                              q->FieldByName(QStringLiteral("ECR_MOIS"))->AsInteger(),
                                              q->FieldByName(QStringLiteral("LE_JOUR"))->AsInteger());
    const QDate jour = JourEnDate(date);
    const QString journal = q->FieldByName(QStringLiteral("JNL_CODE"))->AsString();
    // Its date is checked, and its question asked (a reversal into the next exercise), before
    // anything is written: no box waits on a person while the reversal's transaction is open.
    {
        TGenererEcriture controle;
        if (const TErreurEcriture r = controle.ControlerPeriode(jour.year(), quint8(jour.month()), journal);
            r != eeOk)
            return r;
    }
    // The reversing entry, its lines and the reversed entry's new reference are one local
    // transaction (the caller's, when it has one open): a process killed at any point leaves the
    // reversal whole with its reversed entry marked, or nothing of it; refused or failed, nothing
    // of it stands (inside a caller's transaction, that transaction can no longer commit). A check
    // of its lines that asks (a reversed purchase's supplier line now without credit...) ends the
    // transaction: the question is asked once it rolled back, and the reversal made again with the
    // answer.
    TQuestionsRoute questions;
    for (;;) {
        // One road, whose web statements leave after every local write. A local success is
        // reported as such whatever the web copy did: booked here, the reversal is never to be
        // made again.
        TEcrituresWeb web(QStringLiteral("Extourne de l'écriture %1").arg(EcrCode));
        TGenererEcriture moteur;
        // The period's answer holds for the writes below.
        moteur.SetMethodeErreurEcriture([&moteur](TErreurEcriture& Erreur) {
            if (Erreur != eeSupN)
                moteur.MethodeErreurEcritureDefaut(Erreur);
            else
                Erreur = eeOk;
        });
        std::optional<TTransactionMarquee> bloc(std::in_place);
        const bool proprietaire = bloc->Proprietaire();
        const auto annulee = [&] {
            bloc.reset();
            if (!proprietaire)
                return;
            RelireTablesModuleCompta(QStringLiteral("Extourne de l'écriture %1").arg(EcrCode));
            web.Abandonner();
        };
        try {
            TErreurEcriture r = moteur.InitEcriture(jour.year(), quint8(jour.month()),
                                                    monnaie.isEmpty() ? QChar(u'E') : monnaie.at(0), journal,
                                                    true, referenceExtourne, QString(), tesDefaut);
            for (q->First(); r == eeOk && !q->Eof(); q->Next())
                r = moteur._AjouterLigne(quint8(jour.day()), QString(), QString(),
                                         q->FieldByName(QStringLiteral("LE_LIB"))->AsString(),
                                         q->FieldByName(QStringLiteral("LE_CRE_ORG"))->AsCurrency(),
                                         q->FieldByName(QStringLiteral("LE_DEB_ORG"))->AsCurrency(),
                                         q->FieldByName(QStringLiteral("CPT_CODE"))->AsString(), QString(),
                                         1.0, 0, u'R');
            if (r == eeOk)
                r = moteur.Valider(true);
            // Refused by a check: the transaction goes back before the reversal is taken away.
            if (r != eeOk)
                throw TRefusExtourne{r};
            // The reversed entry is marked behind with the reversal.
            if (RepliquerSurBaseWeb())
                web.NoterEcriture(EcrCode);
            // Its new reference, with what the reversal was made from read again (held until the
            // transaction ends): an entry another workstation changed or deleted while the reversal
            // was being made is not marked reversed, and the reversal goes.
            auto encore = RequeteVerrouillee(lecture);
            if (encore->IsEmpty())
                ecritureNonTrouvee(EcrCode);
            if (rangsLus(*encore) != lue)
                RefuserEcritureModifiee(EcrCode);
            ExecuterSQL(kDCompta, QStringLiteral("UPDATE ECRITURE SET ECR_REF = %1 WHERE ECR_CODE=%2 ")
                                      .arg(LitteralTexteJet(referenceExtourne))
                                      .arg(EcrCode));
            bloc->Valider();
        } catch (const TRefusExtourne& refus) {
            annulee();
            return refus.Erreur;
        } catch (const TQuestionDifferee& question) {
            annulee();
            // Inside a caller's transaction the question goes on to its owner.
            if (!questions.PeutDemander())
                throw;
            if (!questions.Demander(question))
                return question.Erreur;
            continue;
        } catch (...) {
            annulee();
            throw;
        }
        // The reversed entry's new reference follows on the web copy with the reversing entry.
        if (RepliquerSurBaseWeb()) {
            web.Ajouter(QStringLiteral("UPDATE ECRITURE SET ECR_REF = %1 WHERE (ECR_CODE_MDB = %2)")
                            .arg(TexteWeb(referenceExtourne))
                            .arg(EcrCode));
        }
        web.Envoyer();
        return eeOk;
    }
}

void ReinitialiserControleOrigine(const QString& Reference, double DateEcriture, bool Confirmer) {
    if (!(AppliEnCours & aORI) || !Confirmer || !Reference.contains(QStringLiteral("ORI")))
        return;
    const QString periodeN =
        DateEcriture > DateFinExerciceCourant() ? QStringLiteral("FALSE") : QStringLiteral("TRUE");
    auto motif = [](const TEnregORI& o) {
        const qsizetype etoile = o.RefEcr.indexOf(u'*');
        return etoile < 0 ? o.RefEcr : o.RefEcr.left(etoile);
    };
    const std::vector<TEnregORI>& table = TableORI();
    const TEnregORI* origine = nullptr;
    for (const TEnregORI& o : table)
        if (!motif(o).isEmpty() && motif(o) == Reference) {
            origine = &o;
            break;
        }
    // An empty pattern would match every reference: it matches none.
    for (size_t i = 0; !origine && i < table.size(); ++i)
        if (!motif(table[i]).isEmpty() && Reference.contains(motif(table[i])))
            origine = &table[i];
    if (!origine)
        return;
    ExecuterSQL(
        kDRevision,
        QStringLiteral(
            "UPDATE CONTROLE_ORI_GEN SET COG_COLLAB_GEN = \"\", COG_DATE_GEN = 0, COG_COLLAB_VISA = \"\", "
            "COG_DATE_VISA = 0 WHERE COG_CODE_ORI = %1 AND COG_PERIODE_N = %2")
            .arg(origine->Code)
            .arg(periodeN));
}

TErreurEcriture SupprimerEcriture(int EcrCode, bool Forcer, bool Confirmer,
                                  const TProgressionSuppression& Progression, bool MAJBalance,
                                  bool ProposerExtourne, bool RazControleOrigine) {
    if (EcrCode < 0)
        return eeOk;
    QString journal, reference;
    double date = 0;
    {
        auto q = CreerObjetRequete(
            kDCompta,
            QStringLiteral(
                "SELECT MAX(LE_JOUR) AS JOUR, ECR_MOIS, ECR_ANNEE, JNL_CODE, ECR_REF FROM ECRITURE LEFT "
                "JOIN LIGNE_ECRITURE ON ECRITURE.ECR_CODE = LIGNE_ECRITURE.ECR_CODE WHERE "
                "ECRITURE.ECR_CODE = %1 GROUP BY JNL_CODE, ECR_ANNEE, ECR_MOIS, ECR_REF")
                .arg(EcrCode));
        if (q->IsEmpty()) {
            // A deletion whose web part failed left the entry on the web copy: it goes now; the
            // letter groups of its lines and the balances of its accounts take there what they are
            // here. A web copy that cannot answer keeps it behind.
            if (RepliquerSurBaseWeb()) {
                TEcrituresWeb web(operationWeb(EcrCode));
                web.NoterEcriture(EcrCode);
                try {
                    web.Ajouter(lettrageWebDesGroupes(EcrCode));
                    web.Ajouter(suppressionLignesWeb(EcrCode));
                    web.Ajouter(suppressionEnteteWeb(EcrCode));
                    if (MAJBalance && !IgnorerSynchroWebEcriture(EcrCode))
                        for (const QString& compte : comptesLignesWeb(EcrCode))
                            web.Ajouter(DataModuleBDDCompta().RequetesBalanceMySQL(compte));
                } catch (const EAbort&) {
                    throw;
                } catch (const std::exception& e) {
                    web.Echouer(e);
                    return eeEcritureInexistante;
                }
                web.Envoyer();
            }
            return eeEcritureInexistante;
        }
        reference = q->FieldByName(QStringLiteral("ECR_REF"))->AsString().trimmed();
        if (q->FieldByName(QStringLiteral("JOUR"))->IsNull()) {
            // A line another workstation wrote since goes with the header, its balance with it.
            if (!supprimerStockee(EcrCode, true, MAJBalance, Progression, true, reference))
                ecritureNonTrouvee(EcrCode);
            return eeEcritureInexistante;
        }
        journal = q->FieldByName(QStringLiteral("JNL_CODE"))->AsString();
        date = DateDansPeriode(q->FieldByName(QStringLiteral("ECR_ANNEE"))->AsInteger(),
                               q->FieldByName(QStringLiteral("ECR_MOIS"))->AsInteger(),
                               q->FieldByName(QStringLiteral("JOUR"))->AsInteger());
    }
    if (date <= DateEditionDefinitive())
        return eeInfDateEdDef;
    if (CompteSuperviseDansEcriture(EcrCode, true))
        return eeCptSurpervise;
    if (!Forcer && JournalBloque(journal, 2, true, date)) {
        if (ProposerExtourne) {
            const double premier =
                DateEnJour(JourEnDate(date).addMonths(1).addDays(1 - JourEnDate(date).day()));
            if (!JournalBloque(journal, 2, false, premier) && premier <= DateFinExerciceDecalee(1) &&
                premier <= DateRevisionDossier() &&
                questionOui(QStringLiteral(
                    "L'écriture déjà générée est sur un journal bloqué, souhaitez-vous extourner "
                    "cette écriture au 1er jour du mois suivant ?")))
                return ExtournerEcriture(EcrCode, premier);
        }
        return eeJournalBloque;
    }
    if (!Forcer && EcritureBloquee(EcrCode, true))
        return eeEcritureBloquee;
    if (Forcer || !EcritureValidee(EcrCode, false)) {
        // The lines, their lettering and the header: one local transaction, whose web statements
        // leave after it. A local success is reported as such whatever the web copy did. A header
        // another workstation deleted meanwhile raises; any other failure leaves the entry whole.
        bool trouvee = false;
        try {
            trouvee = supprimerStockee(EcrCode, true, MAJBalance, Progression, true, reference);
        } catch (const EAbort&) {
            throw;
        } catch (const std::exception& e) {
            JournaliserEchecLocal(QStringLiteral("SupprimerLignesEcriture (écriture %1)").arg(EcrCode), e);
            return eeFichier;
        }
        if (!trouvee)
            ecritureNonTrouvee(EcrCode);
        // The origin marks, in the review base, once the entry is gone.
        if (RazControleOrigine)
            ReinitialiserControleOrigine(reference, date, Confirmer);
        return eeOk;
    }
    if (Confirmer &&
        !questionOui(QStringLiteral("Cette écriture a été validée, souhaitez-vous l'extourner ?")))
        return eeEcritureValidee;
    return ExtournerEcriture(EcrCode, 0);
}
