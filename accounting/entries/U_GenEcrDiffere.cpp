// Deferred updates of the entry engine: statements queued by the callers and run together later
// (document links, notes, GED references, validation details, VAT shares), the analytic marks of
// the accounts that received analytic lines, and the review marks an entry takes away.
#include "accounting/entries/U_GenEcr.h"
#include "data/U_NomsBases.h"

#include "accounting/copieweb/U_EcrituresWeb.h"
#include "accounting/copieweb/U_EnvoiWeb.h"
#include "data/U_UtilsDiversRequetes.h"
#include "data/U_ZuvDataBase.h"
#include "data/U_ZuvQuery.h"
#include "data/U_ZuvTable.h"
#include "environment/donnees/D_BDDCompta.h"
#include "environment/gestion/U_ContexteGestion.h"
#include "environment/gestion/U_DatesExercice.h"
#include "environment/gestion/U_ParametresCompta.h"
#include "environment/gestion/U_TypesGestion.h"
#include "foundation/texte/U_UtilsDiversTexte.h"
#include "platform/DateJour.h"

#include <QtCore/QDate>
#include <QtCore/QList>
#include <cmath>
#include <set>
#include <utility>

namespace {

// "UPDATE <table> SET <colonne> = <valeur> WHERE (<cle> = <code>)", the value a literal of the
// dossier base or, for Web, of the web copy.
QString miseAJour(const char* table, const char* colonne, const QString& valeur, const QString& cle, int code,
                  bool Web = false) {
    return QStringLiteral("UPDATE %1 SET %2 = %3 WHERE (%4 = %5)")
        .arg(QLatin1String(table), QLatin1String(colonne), Web ? TexteWeb(valeur) : LitteralTexteJet(valeur),
             cle, QString::number(code));
}

// A column of an entry or a line, on the dossier base and, with SynchroTessald, on the web base
// (the row that carries the code in its "_MDB" column).
void mettreEnFile(QStringList& Locale, QStringList& Web, const char* table, const char* colonne,
                  const QString& valeur, const char* cle, int code, bool SynchroTessald) {
    const QString c = QLatin1String(cle);
    Locale << miseAJour(table, colonne, valeur, c, code);
    if (SynchroTessald)
        Web << miseAJour(table, colonne, valeur, c + QStringLiteral("_MDB"), code, true);
}

void executerLocale(const QStringList& File) {
    for (const QString& sql : File)
        ExecuterSQL(kDCompta, sql);
}

// The web statements, only while writes are replicated, after the local ones.
void executerWeb(const QStringList& File) {
    if (File.isEmpty() || !RepliquerSurBaseWeb())
        return;
    TEcrituresWeb web(QStringLiteral("Liens des écritures"));
    web.Ajouter(File);
    web.Envoyer();
}

bool classeAnalytique12345(const QString& Compte) {
    if (Compte.isEmpty())
        return false;
    const QChar c = Compte.at(0);
    return (c >= u'1' && c <= u'5') || c == u'C' || c == u'F';
}

} // namespace

// ---- Queues

void TGenererEcriture::AjouterUrlEcriture(const QString& CodeURL, int Code, bool SynchroTessald) {
    mettreEnFile(ListeUpdateUrl, ListeUpdateURLMySQL, "ECRITURE", "ECR_URL", CodeURL, "ECR_CODE", Code,
                 SynchroTessald);
}

void TGenererEcriture::AjouterUrlLigneEcriture(const QString& CodeURL, int Code, bool SynchroTessald) {
    mettreEnFile(ListeUpdateUrl, ListeUpdateURLMySQL, "LIGNE_ECRITURE", "LE_URL", CodeURL, "LE_CODE", Code,
                 SynchroTessald);
}

void TGenererEcriture::ValiderUrls() {
    executerLocale(ListeUpdateUrl);
    executerWeb(ListeUpdateURLMySQL);
}

void TGenererEcriture::AjouterNoteEcriture(const QString& CodeNote, int Code) {
    ListeUpdateNote << miseAJour("ECRITURE", "ECR_NOTE", CodeNote, QStringLiteral("ECR_CODE"), Code);
}

void TGenererEcriture::AjouterNoteLigneEcriture(const QString& CodeNote, int Code) {
    ListeUpdateNote << miseAJour("LIGNE_ECRITURE", "LE_NOTE", CodeNote, QStringLiteral("LE_CODE"), Code);
}

void TGenererEcriture::ValiderNotes() {
    executerLocale(ListeUpdateNote);
}

void TGenererEcriture::AjouterGEDEcriture(const QString& CodeGED, int Code, bool SynchroTessald) {
    mettreEnFile(ListeUpdateGED, ListeUpdateGEDMySQL, "ECRITURE", "ECR_GED", CodeGED, "ECR_CODE", Code,
                 SynchroTessald);
}

void TGenererEcriture::AjouterGEDLigneEcriture(const QString& CodeGED, int Code, bool SynchroTessald) {
    mettreEnFile(ListeUpdateGED, ListeUpdateGEDMySQL, "LIGNE_ECRITURE", "LE_GED", CodeGED, "LE_CODE", Code,
                 SynchroTessald);
}

void TGenererEcriture::ValiderLiensGED() {
    executerLocale(ListeUpdateGED);
    executerWeb(ListeUpdateGEDMySQL);
}

void TGenererEcriture::AjouterInfosEcriture(int CodeECR, int NFec, quint16 AVa, quint16 MVa, quint16 JVa,
                                            quint16 ASa, quint16 MSa, quint16 JSa, quint16 AnneeDuJour,
                                            quint16 MoisDuJour, quint16 JourDuJour, const QString& CollVal,
                                            const QString& CollSai, const QString& CodeCollaborateurEnCours) {
    ListeUpdateInfosEcriture
        << QStringLiteral("UPDATE ECRITURE SET ECR_COL_VAL = %1, ECR_COL_SAI = %2, ECR_NUM_FEC = %3, "
                          "ECR_DATE_VAL = %4, ECR_DATE_SAI = %5, ECR_COL_ORG = %6, ECR_DATE_ORG = %7 "
                          "WHERE (ECR_CODE = %8)")
               .arg(LitteralTexteJet(CollVal), LitteralTexteJet(CollSai), QString::number(NFec),
                    LitteralDateSerial(AVa, MVa, JVa), LitteralDateSerial(ASa, MSa, JSa),
                    LitteralTexteJet(CodeCollaborateurEnCours),
                    LitteralDateSerial(AnneeDuJour, MoisDuJour, JourDuJour), QString::number(CodeECR));
}

void TGenererEcriture::ValiderInfosEcriture() {
    executerLocale(ListeUpdateInfosEcriture);
}

void TGenererEcriture::AjouterRepartTVA(int NumLgn, TTypeTVAEncaissDecaiss TypeTVA, const QString& Operation,
                                        const QString& CodeTVA, Monnaie Montant, double DateTaux) {
    const int leCode = LLignes(NumLgn).LE_CODE;
    const QDate d = JourEnDate(DateTaux);
    const bool encaissement = TypeTVA == tedEncaissement;
    ListeRepartTVA
        << QStringLiteral(
               "INSERT INTO %1 (%2_OP, TVA_CODE, %2_MT, LE_CODE, %2_DATE_TAUX) VALUES (%3, %4, %5, "
               "%6, %7)")
               .arg(encaissement ? QStringLiteral("LIGNE_TVA_ENCAISSEMENT")
                                 : QStringLiteral("LIGNE_TVA_DECAISSEMENT"),
                    encaissement ? QStringLiteral("LTE") : QStringLiteral("LTD"), LitteralTexteJet(Operation),
                    LitteralTexteJet(CodeTVA), MontantEnTexteSQL(Montant), QString::number(leCode),
                    LitteralDateSerial(d.year(), d.month(), d.day()));
}

void TGenererEcriture::ValiderRepartTVA() {
    executerLocale(ListeRepartTVA);
}

// ---- Analytic marks of the accounts

void TGenererEcriture::MAJParametrageAnalytique() {
    std::set<QString> comptes;
    QStringList sansCompte;
    for (const auto& [leCode, compte] : ListeCompteLigneAna) {
        if (compte.isEmpty())
            sansCompte << QString::number(leCode);
        else
            comptes.insert(compte);
    }
    // Every account of those lines' rows (not only the first row's).
    if (!sansCompte.isEmpty()) {
        auto q = CreerObjetRequete(
            kDCompta, QStringLiteral("SELECT DISTINCT CPT_CODE FROM LIGNE_ECRITURE WHERE (LE_CODE IN "
                                     "(%1))")
                          .arg(sansCompte.join(u',')));
        for (q->First(); !q->Eof(); q->Next())
            if (const QString c = q->Fields(0)->AsString(); !c.isEmpty())
                comptes.insert(c);
    }
    if (comptes.empty())
        return;
    TDataModuleBDDCompta& m = DataModuleBDDCompta();
    TBlocTransactionnel bloc(m.DatabaseD_COMPTA);
    TZuvTable* c = m.TableCOMPTE();
    TZuvTable* p = m.TablePARAMETRE();
    for (const QString& compte : comptes) {
        if (c->FindKey({QVariant(compte)}, false) &&
            c->FieldByName(QStringLiteral("CPT_ANA"))->AsString() != u"O") {
            ModeEdition(*c);
            c->FieldByName(QStringLiteral("CPT_ANA"))->SetAsString(QStringLiteral("O"));
            ValiderEnreg(*c);
        }
        if (classeAnalytique12345(compte) && !p->FieldByName(QStringLiteral("PAR_ANA12345"))->AsBoolean()) {
            ModeEdition(*p);
            p->FieldByName(QStringLiteral("PAR_ANA12345"))->SetAsBoolean(true);
            ValiderEnreg(*p);
        }
    }
    bloc.Valider();
}

// ---- Review marks

void TGenererEcriture::MajVisasRevCompte() {
    AttendreThreadBalance(); // the balance rows are written here
    // Each line's account loses the visas its date takes away, judged on its row as the base holds
    // it (another workstation may have reviewed or written it since the module read it): each
    // account's row read once for all its lines.
    QList<std::pair<QString, double>> lignes;
    lignes.reserve(qsizetype(lignes_.size()));
    for (const TLigneEcriture& l : lignes_)
        lignes.append({l.CPT_CODE, DateDansPeriode(ecriture_.ECR_ANNEE, ecriture_.ECR_MOIS, l.LE_JOUR)});
    if (const QString absent = DataModuleBDDCompta().RazVisasRevision(lignes, false); !absent.isEmpty())
        throw EGestion(QStringLiteral("Compte \"%1\" non trouvé !").arg(absent));
}
