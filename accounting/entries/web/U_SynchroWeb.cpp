#include "accounting/entries/web/U_SynchroWeb.h"

#include "accounting/copieweb/U_EcrituresWeb.h"
#include "accounting/copieweb/U_MarquesWeb.h"
#include "accounting/entries/U_Lettrage.h"
#include "accounting/entries/web/F_ProgressionRecupEcrWeb.h"
#include "data/U_NomsBases.h"
#include "data/U_UtilsDiversRequetes.h"
#include "data/U_ZuvDataBase.h"
#include "data/U_ZuvQuery.h"
#include "data/U_ZuvTable.h"
#include "environment/donnees/D_BDDCompta.h"
#include "environment/gestion/U_ContexteGestion.h"
#include "environment/gestion/U_ParametresCompta.h"
#include "environment/gestion/U_TypesGestion.h"
#include "foundation/fenetres/F_Attente.h"
#include "foundation/fenetres/F_IntErreurs.h"
#include "foundation/monnaie/U_UtilsDiversFormat.h"
#include "foundation/noyau/U_CreerFiches.h"
#include "foundation/noyau/U_JournalErreurs.h"
#include "foundation/texte/U_UtilsDiversTexte.h"
#include "foundation/texte/U_UtilsGestionGeneral.h"
#include "platform/DateJour.h"
#include "platform/Monnaie.h"

#include <QtCore/QDate>
#include <QtCore/QHash>
#include <QtCore/QList>
#include <QtCore/QMap>
#include <QtCore/QPair>
#include <QtCore/QSet>
#include <QtWidgets/QListWidget>
#include <algorithm>
#include <cmath>
#include <set>
#include <utility>
#include <vector>

namespace {

// A text without its final blanks (characters up to U+0020).
QString sansBlancsFinaux(const QString& texte) {
    qsizetype n = texte.size();
    while (n > 0 && texte.at(n - 1).unicode() <= 0x20)
        --n;
    return texte.left(n);
}

void editer(TZuvTable& table) {
    if (table.State() != dsEdit && table.State() != dsInsert)
        table.Edit();
}

bool estEntier(TFieldType t) {
    return t == ftSmallint || t == ftInteger || t == ftWord || t == ftLargeint || t == ftAutoInc;
}
bool estDate(TFieldType t) {
    return t == ftDate || t == ftTime || t == ftDateTime;
}
bool booleen(const TField& f) {
    return f.DataType() == ftBoolean ? f.AsBoolean() : f.AsLargeInt() != 0;
}

// Compares the web value with the local one by the local field's type (integer, Boolean, date
// and time, else text without its final blanks) and, when they differ, edits the row and copies
// the web value. True when the row changed.
bool copierSiDifferent(const TField& web, TField& local, TZuvTable& table) {
    const TFieldType t = local.DataType();
    if (t == ftBoolean) {
        if (booleen(local) == booleen(web) && !local.IsNull())
            return false;
        editer(table);
        local.SetAsBoolean(booleen(web));
    } else if (estEntier(t)) {
        if (local.AsLargeInt() == web.AsLargeInt() && local.IsNull() == web.IsNull())
            return false;
        editer(table);
        if (web.IsNull())
            local.Clear();
        else
            local.SetAsLargeInt(web.AsLargeInt());
    } else if (estDate(t)) {
        const double w = web.IsNull() ? 0 : web.AsDateTime();
        const double l = local.IsNull() ? 0 : local.AsDateTime();
        if (w == l)
            return false;
        editer(table);
        if (web.IsNull())
            local.Clear();
        else
            local.SetAsDateTime(w);
    } else {
        const QString w = sansBlancsFinaux(web.AsString());
        if (sansBlancsFinaux(local.AsString()) == w)
            return false;
        editer(table);
        local.SetAsString(web.AsString());
    }
    return true;
}

// A date of the web as its year, month and day.
QDate dateWeb(const TField& f) {
    return JourEnDate(f.AsDateTime());
}

// A Jet statement's positional text ("%0:s", "%1:d") filled with its arguments.
QString formater(QString texte, const QStringList& arguments) {
    for (qsizetype i = arguments.size() - 1; i >= 0; --i) {
        texte.replace(QStringLiteral("%%1:s").arg(i), arguments[i]);
        texte.replace(QStringLiteral("%%1:d").arg(i), arguments[i]);
    }
    return texte;
}

// Current or history lines: the local reconciliation dates, then each web one missing from them
// given to the local line of its key whose date is not set.
void synchroniserDatesRapprochement(TFormProgressionRecupEcrWeb& progression, const QString& table,
                                    const QString& cleLocale, const QString& champDate, const QString& sqlWeb,
                                    const QString& cleWeb) {
    progression.SetIntituleRapp(QStringLiteral("Synchronisation du rapprochement bancaire..."));
    QSet<QPair<int, double>> locales;
    {
        auto q = CreerObjetRequete(kDCompta,
                                   formater(QStringLiteral("SELECT %0:s, %1:s FROM %2:s WHERE (%1:s <> 0)"),
                                            {cleLocale, champDate, table}));
        progression.SetPositionBarreRapp(0);
        progression.SetMaxBarreRapp(q->RecordCount());
        int n = 0;
        for (q->First(); !q->Eof(); q->Next()) {
            locales.insert({q->FieldByName(cleLocale)->AsInteger(), q->FieldByName(champDate)->AsDateTime()});
            progression.SetPositionBarreRapp(++n);
        }
    }
    progression.SetIntituleRapp(QStringLiteral("Récupération du rapprochement bancaire..."));
    auto q = RequeteBaseWeb(sqlWeb);
    progression.SetPositionBarreRapp(0);
    progression.SetMaxBarreRapp(q->RecordCount());
    int n = 0;
    for (q->First(); !q->Eof(); q->Next()) {
        const int code = q->FieldByName(cleWeb)->AsInteger();
        const TField& date = *q->FieldByName(champDate);
        if (!locales.contains({code, date.AsDateTime()})) {
            const QDate d = dateWeb(date);
            // A date never set reads as null as well as 0: both take the web one.
            ExecuterSQL(
                kDCompta,
                formater(QStringLiteral("UPDATE %0:s SET %1:s = DATESERIAL(%2:d, %3:d, %4:d) WHERE ((%5:s = "
                                        "%6:d) AND ((%1:s = 0) OR (%1:s IS NULL)))"),
                         {table, champDate, QString::number(d.year()), QString::number(d.month()),
                          QString::number(d.day()), cleLocale, QString::number(code)}));
        }
        progression.SetPositionBarreRapp(++n);
    }
}

// The statements tying the reconciled lines of a statement's date to it, by reconciliation
// mode: the current lines first, then the history lines.
QStringList requetesLiaisonReleve(int mode, int rbqCode, const QDate& date, const QString& jnlCptCode) {
    const QStringList arguments = {QString::number(rbqCode), QString::number(date.year()),
                                   QString::number(date.month()), QString::number(date.day()),
                                   EntourerDeGuillemets(jnlCptCode)};
    QStringList formats;
    switch (mode) {
    case 0:
        formats << QStringLiteral(
                       "UPDATE LIGNE_ECRITURE SET RBQ_CODE = %0:d WHERE (LE_RAPP = DATESERIAL(%1:d, %2:d, "
                       "%3:d) AND (CPT_CODE=%4:s))")
                << QStringLiteral(
                       "UPDATE HISTO_LIGNE_ECRITURE SET RBQ_CODE = %0:d WHERE (HLE_RAPP = DATESERIAL(%1:d, "
                       "%2:d, %3:d) AND (CPT_CODE=%4:s))");
        break;
    case 1:
        formats << QStringLiteral(
                       "UPDATE ECRITURE INNER JOIN LIGNE_ECRITURE ON ECRITURE.ECR_CODE = "
                       "LIGNE_ECRITURE.ECR_CODE SET LIGNE_ECRITURE.RBQ_CODE = %0:d WHERE (LE_RAPP = "
                       "DATESERIAL(%1:d, %2:d, %3:d) AND (JNL_CODE = %4:s))")
                << QStringLiteral(
                       "UPDATE HISTO_ECRITURE INNER JOIN HISTO_LIGNE_ECRITURE ON HISTO_ECRITURE.HE_CODE = "
                       "HISTO_LIGNE_ECRITURE.HE_CODE SET HISTO_LIGNE_ECRITURE.RBQ_CODE = %0:d WHERE "
                       "(HLE_RAPP = DATESERIAL(%1:d, %2:d, %3:d) AND (JNL_CODE = %4:s))");
        break;
    default: {
        const QString condition = QStringLiteral(
            " AND (((JNL_CF0 = %4:s) AND (JNL_NATURE = 3) AND (JNL_TYPE = 'B') AND (CPT_CODE <> %4:s)) "
            "OR (NOT ((JNL_CF0 = %4:s) AND (JNL_NATURE = 3) AND (JNL_TYPE = 'B')) AND (CPT_CODE = "
            "%4:s)))");
        formats << QStringLiteral(
                       "UPDATE JOURNAL INNER JOIN (ECRITURE INNER JOIN LIGNE_ECRITURE ON ECRITURE.ECR_CODE = "
                       "LIGNE_ECRITURE.ECR_CODE) ON JOURNAL.JNL_CODE = ECRITURE.JNL_CODE SET RBQ_CODE = %0:d "
                       "WHERE ((LE_RAPP = DATESERIAL(%1:d, %2:d, %3:d)) AND (JNL_NATURE <> 0))") +
                       condition
                << QStringLiteral(
                       "UPDATE JOURNAL INNER JOIN (HISTO_ECRITURE INNER JOIN HISTO_LIGNE_ECRITURE ON "
                       "HISTO_ECRITURE.HE_CODE = HISTO_LIGNE_ECRITURE.HE_CODE) ON JOURNAL.JNL_CODE = "
                       "HISTO_ECRITURE.JNL_CODE SET RBQ_CODE = %0:d WHERE ((HLE_RAPP = DATESERIAL(%1:d, "
                       "%2:d, %3:d)) AND (JNL_NATURE <> 0))") +
                       condition;
        break;
    }
    }
    QStringList requetes;
    for (const QString& f : formats)
        requetes << formater(f, arguments);
    return requetes;
}

const char* const kChampsTiers[] = {
    "TIER_RS",         "TIER_NUM_VOIE", "TIER_NAT_VOIE",  "TIER_HAMEAU", "TIER_CPLT",  "TIER_POSTAL",
    "TIER_BUREAU",     "TIER_TEL",      "TIER_FAX",       "TIER_INSEE",  "TIER_SIREN", "TIER_NIC",
    "TIER_APE",        "TIER_CEE",      "TIER_FRP",       "TIER_CDI",    "TIER_REF",   "TIER_REGL",
    "TIER_PROFESSION", "TIER_PRENOM",   "TIER_ADR_EMAIL", "TIER_PAYS"};

// Creates the local account of a third party: from the web account when the web chart has it,
// else with the third party's name.
void creerCompteTiers(const QString& cptCode, const QString& tierRs, TZuvQuery& comptesWeb) {
    TZuvTable& comptes = *DataModuleBDDCompta().TableCOMPTE();
    AjouterEnreg(comptes, -1);
    const auto local = [&](const char* nom) { return comptes.FindField(QLatin1String(nom)); };
    local("CPT_CODE")->SetAsString(cptCode);
    if (TField* f = local("CPT_CATEG"))
        f->SetAsString(QString(ObtenirTypeCompte(cptCode)));
    if (comptesWeb.Locate(QStringLiteral("CPT_CODE"), cptCode)) {
        for (const char* nom : {"CPT_LIB", "CPT_REGROUP_EC", "CPT_JNL_CENTR", "CPT_LETTRABLE",
                                "CPT_INTERDIT_SAISIE", "CPT_COMPTE_REF", "TVA_CODE"}) {
            TField* f = local(nom);
            const TField* w = comptesWeb.FindField(QLatin1String(nom));
            if (!f || !w || w->IsNull())
                continue;
            if (f->DataType() == ftBoolean)
                f->SetAsBoolean(booleen(*w));
            else
                f->SetAsString(w->AsString());
        }
    } else {
        local("CPT_LIB")->SetAsString(tierRs);
    }
    ValiderEnreg(comptes);
}

} // namespace

void SynchroniserTachesWeb() {
    const QString sql =
        QStringLiteral(
            "SELECT * FROM TACHE WHERE (IFNULL(TA_SUJET, '') <> %1) AND (IFNULL(TA_NOTE, '') <> %2)")
            .arg(EntourerDeGuillemets(QStringLiteral("Ecriture déséquilibrée")),
                 EntourerDeGuillemets(
                     QStringLiteral("Cette écriture est déséquilibrée et doit être contrôlée.")));
    auto web = RequeteBaseWeb(sql);
    if (web->IsEmpty())
        return;
    auto taches = CreerObjetTable(kDCompta, QStringLiteral("TACHE"), QString(), mcComplet);
    for (web->First(); !web->Eof(); web->Next()) {
        const int code = web->FieldByName(QStringLiteral("TA_CODE"))->AsInteger();
        if (!taches->FindKey({QVariant(code)}, false)) {
            // The local task takes the web code: a counter column only takes a given value through
            // an explicit insert.
            ExecuterSQL(kDCompta, QStringLiteral("INSERT INTO TACHE (TA_CODE) VALUES (%1)").arg(code));
            if (!taches->FindKey({QVariant(code)}, true))
                throw EGestion(QStringLiteral("La tâche %1 n'a pas pu être ajoutée !").arg(code));
        }
        for (const char* nom : {"TA_DATE_CREATION", "TA_SUJET", "TA_NOTE", "TA_TERMINE", "TA_AVANCEMENT",
                                "ECR_CODE", "ZUV_CODE"})
            copierSiDifferent(*web->FieldByName(QLatin1String(nom)), *taches->FieldByName(QLatin1String(nom)),
                              *taches);
        TField& categorie = *taches->FieldByName(QStringLiteral("TA_CATEGORIE"));
        if (sansBlancsFinaux(categorie.AsString()) != u"Client") {
            editer(*taches);
            categorie.SetAsString(QStringLiteral("Client"));
        }
        ValiderEnreg(*taches);
    }
}

void SynchroniserTiersWeb(TAttente* Attente) {
    // The local third parties of each account, in the index order.
    QHash<QString, QList<int>> locaux;
    {
        auto q = CreerObjetRequete(kDCompta,
                                   QStringLiteral("SELECT TIER_CODE, CPT_CODE FROM TIERS ORDER BY CPT_CODE, "
                                                  "TIER_CODE"));
        for (q->First(); !q->Eof(); q->Next())
            locaux[q->FieldByName(QStringLiteral("CPT_CODE"))->AsString()]
                << q->FieldByName(QStringLiteral("TIER_CODE"))->AsInteger();
    }
    auto tiers = CreerObjetTable(kDCompta, QStringLiteral("TIERS"), QString(), mcComplet);
    auto web = RequeteBaseWeb(QStringLiteral("SELECT * FROM TIERS ORDER BY CPT_CODE, TIER_CODE"));
    auto comptesWeb = RequeteBaseWeb(
        QStringLiteral("select cpt_code, cpt_lib, cpt_regroup_ec, cpt_jnl_centr, cpt_lettrable, "
                       "cpt_interdit_saisie, cpt_compte_ref, tva_code from compte"));
    QSet<int> apparies;
    CreerFiche<TFormIntErreurs>(FormIntErreurs);
    FormIntErreurs->ListBoxErreurs->clear();
    FormIntErreurs->setWindowTitle(QStringLiteral("Contrôle de la synchronisation des tiers"));
    FormIntErreurs->SetBoutonContinuer(false);
    int ajoutes = 0, modifies = 0;
    if (Attente) {
        Attente->SetValeurMax(web->RecordCount());
        Attente->SetPosition(0);
    }
    TZuvTable& comptes = *DataModuleBDDCompta().TableCOMPTE();
    if (!comptes.Active())
        comptes.Open();
    for (web->First(); !web->Eof(); web->Next()) {
        if (Attente) {
            Attente->SetPosition(Attente->Position() + 1);
            Attente->Rafraichir();
        }
        const QString cptCode = web->FieldByName(QStringLiteral("CPT_CODE"))->AsString();
        const QString tierRs = web->FieldByName(QStringLiteral("TIER_RS"))->AsString();
        int trouve = -1;
        for (int code : locaux.value(cptCode))
            if (!apparies.contains(code)) {
                trouve = code;
                break;
            }
        bool ajoute = false;
        if (trouve < 0) {
            if (!comptes.FindKey({QVariant(cptCode)}, true))
                creerCompteTiers(cptCode, tierRs, *comptesWeb);
            AjouterEnreg(*tiers, -1);
            tiers->FieldByName(QStringLiteral("CPT_CODE"))->SetAsString(cptCode);
            FormIntErreurs->AjouterLigne(
                QStringLiteral("Ajout du tiers \"%1\" pour le compte \"%2\"").arg(tierRs, cptCode));
            ++ajoutes;
            ajoute = true;
        } else if (!tiers->Locate(QStringLiteral("TIER_CODE"), trouve)) {
            throw EGestion(QStringLiteral("Le tiers %1 est introuvable !").arg(trouve));
        }
        bool modifie = false;
        for (const char* nom : kChampsTiers) {
            TField& local = *tiers->FieldByName(QLatin1String(nom));
            const QString w = web->FieldByName(QLatin1String(nom))->AsString();
            if (sansBlancsFinaux(local.AsString()) == sansBlancsFinaux(w))
                continue;
            editer(*tiers);
            local.SetAsString(w);
            if (!ajoute && !modifie) {
                modifie = true;
                FormIntErreurs->AjouterLigne(
                    QStringLiteral("Modification du tiers \"%1\" pour le compte \"%2\"")
                        .arg(tierRs, cptCode));
                ++modifies;
            }
        }
        ValiderEnreg(*tiers);
        apparies.insert(tiers->FieldByName(QStringLiteral("TIER_CODE"))->AsInteger());
    }
    if (FormIntErreurs->ListBoxErreurs->count() == 0)
        return;
    const QStringList entete = {QStringLiteral("Compte rendu de la synchronisation des tiers:"), QString(),
                                QStringLiteral("%1 tiers ajouté(s)").arg(ajoutes),
                                QStringLiteral("%1 tiers modifié(s)").arg(modifies), QString()};
    FormIntErreurs->ListBoxErreurs->insertItems(0, entete);
    FormIntErreurs->AfficherFeuille();
}

namespace {

// A lettering group of the web base: its account, its letter, whether it is partial there (every
// line of it), the state each of its lines holds there, the local codes of all its lines, and its
// lines not lettered so here (local code and "+1" flag).
struct TGroupeLettrageWeb {
    QString compte;
    QString lettre;
    bool partiel = true;
    double date = 0; // the latest lettering date of its web lines (0: none)
    std::set<std::pair<bool, double>> etats;
    std::set<int> codes;
    std::vector<std::pair<int, bool>> lignes;
};

// Gives the web group's letter to its local lines that have none, judged in one local transaction
// on the lines as the dossier base holds them, by the lettering's own judgement of a group
// (TJugementLettrage): each of them must be on the group's account, and a group total on the web
// must balance here, the group's lines already lettered here counted; otherwise nothing is written
// and the refusal is logged (the web keeps the letter, and the next synchronisation tries again).
// A local line that already carries another letter keeps it. The group then stands here in the
// state the lettering's one decision gives it (TJugementLettrage::EtatFinal), all its lines alike:
// total (dated as the web dates it, else on its latest entry) when it balances on two lines or
// more, else partial. When that is not the group as the web holds it (its state, or its lines),
// the account's lettering is marked in the same transaction for Route to level on the web copy
// (else at the next opening).
void reprendreLettrageWeb(const TGroupeLettrageWeb& Groupe, TEcrituresWeb& Route) {
    TTransactionMarquee bloc;
    std::set<int> aReprendre;
    QStringList codes;
    for (const auto& [code, p1] : Groupe.lignes)
        codes << QString::number(code);
    auto q = RequeteVerrouillee(
        QStringLiteral(
            "SELECT L.LE_CODE, L.CPT_CODE, L.LE_LET, L.LE_LET_PARTIEL, L.LE_DEB_PIV, L.LE_CRE_PIV, "
            "L.LE_DEB_ORG, L.LE_CRE_ORG, E.ECR_MON, DATESERIAL(E.ECR_ANNEE, E.ECR_MOIS, L.LE_JOUR) "
            "AS DATE_LIGNE FROM ECRITURE E INNER JOIN LIGNE_ECRITURE L ON E.ECR_CODE = L.ECR_CODE "
            "WHERE (L.LE_CODE IN (%1)) OR ((L.CPT_CODE = %2) AND (L.LE_LET = %3))")
            .arg(codes.join(u','), LitteralTexteJet(Groupe.compte), LitteralTexteJet(Groupe.lettre)));
    const auto refuser = [&](const QString& Raison) {
        EcrireLigneErreur(QStringLiteral("Lettrage %1 du compte %2 de la base web non repris : %3")
                              .arg(Groupe.lettre, Groupe.compte, Raison));
    };
    TJugementLettrage jugement(Groupe.compte);
    bool totalIci = false;
    for (q->First(); !q->Eof(); q->Next()) {
        const auto champ = [&q](const char* Nom) { return q->FieldByName(QLatin1String(Nom)); };
        const int code = champ("LE_CODE")->AsInteger();
        const QString compte = champ("CPT_CODE")->AsString().trimmed();
        const QString lettre = champ("LE_LET")->AsString().trimmed();
        const bool duGroupe = compte.compare(Groupe.compte, Qt::CaseInsensitive) == 0 &&
                              lettre.compare(Groupe.lettre, Qt::CaseInsensitive) == 0;
        if (!lettre.isEmpty() && !duGroupe)
            continue;
        if (!jugement.Ajouter(*q))
            return refuser(QStringLiteral("la ligne %1 est sur le compte %2 !").arg(code).arg(compte));
        if (lettre.isEmpty())
            aReprendre.insert(code);
        else
            totalIci = totalIci || !booleen(*champ("LE_LET_PARTIEL"));
    }
    if (aReprendre.empty())
        return;
    const TEtatLettrage etat = jugement.EtatFinal(Groupe.partiel ? 0 : Groupe.date);
    if (!Groupe.partiel && !etat.Total)
        return refuser(QStringLiteral("ses lignes ne sont pas soldées (écart de %1) !")
                           .arg(FormaterNombre(tcMonnetaire, jugement.Ecart(Monnaie()).versDouble())));
    // A total group here takes no line that would leave it unbalanced.
    if (totalIci && !etat.Total)
        return refuser(QStringLiteral("le lettrage est total ici et ses lignes ne seraient plus soldées !"));
    for (const auto& [code, p1] : Groupe.lignes)
        if (aReprendre.count(code))
            ExecuterSQL(kDCompta,
                        QStringLiteral(
                            "UPDATE LIGNE_ECRITURE SET LE_LET = %1, LE_LETP1 = %2 WHERE ((LE_CODE = %3) AND "
                            "((LE_LET = \"\") OR (LE_LET IS NULL)))")
                            .arg(EntourerDeGuillemets(Groupe.lettre), BooleenEnTexteAnglais(p1))
                            .arg(code));
    EcrireEtatLettrage(Groupe.compte, Groupe.lettre, etat);
    const std::set<std::pair<bool, double>> etatIci{{!etat.Total, etat.Total ? std::floor(etat.Date) : 0}};
    if (Groupe.etats != etatIci || Groupe.codes != jugement.Codes())
        Route.Noter(TGenreRetardWeb::Lettrage, Groupe.compte);
    bloc.Valider();
}

} // namespace

void SynchroniserLettrageWeb(TFormProgressionRecupEcrWeb& Progression) {
    Progression.SetIntituleLettrage(QStringLiteral("Synchronisation du lettrage..."));
    QSet<QPair<int, QString>> locales;
    {
        auto q = CreerObjetRequete(
            kDCompta, QStringLiteral("SELECT LE_CODE, LE_LET FROM LIGNE_ECRITURE WHERE (LE_LET <> \"\")"));
        Progression.SetPositionBarreLet(0);
        Progression.SetMaxBarreLet(q->RecordCount());
        int n = 0;
        for (q->First(); !q->Eof(); q->Next()) {
            locales.insert({q->FieldByName(QStringLiteral("LE_CODE"))->AsInteger(),
                            q->FieldByName(QStringLiteral("LE_LET"))->AsString()});
            Progression.SetPositionBarreLet(++n);
        }
    }
    Progression.SetIntituleLettrage(QStringLiteral("Récupération du lettrage..."));
    auto web = RequeteBaseWeb(
        QStringLiteral("SELECT LE_CODE_MDB, CPT_CODE, LE_LET, LE_LETP1, LE_LET_PARTIEL, LE_DATE_LET FROM "
                       "LIGNE_ECRITURE WHERE ((LE_CODE_MDB <> 0) AND (LE_LET <> \"\"))"));
    Progression.SetPositionBarreLet(0);
    Progression.SetMaxBarreLet(web->RecordCount());
    // The web lines by group, each group in the order the web gives its first line.
    std::vector<TGroupeLettrageWeb> groupes;
    QHash<QPair<QString, QString>, size_t> index;
    int n = 0;
    for (web->First(); !web->Eof(); web->Next()) {
        const int code = web->FieldByName(QStringLiteral("LE_CODE_MDB"))->AsInteger();
        const QString lettre = web->FieldByName(QStringLiteral("LE_LET"))->AsString();
        const QString compte = web->FieldByName(QStringLiteral("CPT_CODE"))->AsString().trimmed();
        const QPair<QString, QString> cle{compte.toUpper(), lettre.trimmed().toUpper()};
        auto i = index.find(cle);
        if (i == index.end()) {
            i = index.insert(cle, groupes.size());
            groupes.push_back({compte, lettre.trimmed(), true, 0, {}, {}, {}});
        }
        TGroupeLettrageWeb& groupe = groupes[*i];
        const bool partiel = booleen(*web->FieldByName(QStringLiteral("LE_LET_PARTIEL")));
        groupe.partiel = groupe.partiel && partiel;
        double date = 0;
        if (const TField* d = web->FieldByName(QStringLiteral("LE_DATE_LET")); !d->IsNull())
            date = std::floor(d->AsDateTime()) < 1 ? 0 : std::floor(d->AsDateTime());
        groupe.date = std::max(groupe.date, date);
        groupe.etats.insert({partiel, date});
        groupe.codes.insert(code);
        if (!locales.contains({code, lettre}))
            groupe.lignes.emplace_back(code, booleen(*web->FieldByName(QStringLiteral("LE_LETP1"))));
        Progression.SetPositionBarreLet(++n);
    }
    // One road of the web copy's writer: the accounts whose groups stand here otherwise than there
    // are levelled there once every group is taken.
    TEcrituresWeb route(QStringLiteral("Synchronisation du lettrage"));
    for (const TGroupeLettrageWeb& groupe : groupes)
        if (!groupe.lignes.empty())
            reprendreLettrageWeb(groupe, route);
    route.Envoyer();
}

void SynchroniserRapprochementWeb(TFormProgressionRecupEcrWeb& Progression) {
    const bool historique = DateDebutExercice(1) != 0;
    synchroniserDatesRapprochement(
        Progression, QStringLiteral("LIGNE_ECRITURE"), QStringLiteral("LE_CODE"), QStringLiteral("LE_RAPP"),
        QStringLiteral("SELECT LE_CODE_MDB, LE_RAPP FROM LIGNE_ECRITURE WHERE ((LE_CODE_MDB "
                       "<> 0) AND (LE_RAPP <> 0))"),
        QStringLiteral("LE_CODE_MDB"));
    if (historique)
        synchroniserDatesRapprochement(
            Progression, QStringLiteral("HISTO_LIGNE_ECRITURE"), QStringLiteral("HLE_CODE"),
            QStringLiteral("HLE_RAPP"),
            QStringLiteral("SELECT HLE_CODE, HLE_RAPP FROM HISTO_LIGNE_ECRITURE WHERE "
                           "(HLE_RAPP <> 0)"),
            QStringLiteral("HLE_CODE"));

    Progression.SetIntituleRapp(QStringLiteral("Récupération des relevés de rapprochement bancaire..."));
    auto web = RequeteBaseWeb(QStringLiteral("SELECT * FROM RELEVE_BQ WHERE RBQ_ENCOURS = 0"));
    Progression.SetPositionBarreRapp(0);
    Progression.SetMaxBarreRapp(web->RecordCount());
    std::unique_ptr<TZuvTable> releves;
    const int mode = ModeRapprochementBancaire();
    int n = 0;
    for (web->First(); !web->Eof(); web->Next()) {
        const QString jnlCptCode = web->FieldByName(QStringLiteral("JNL_CPT_CODE"))->AsString();
        const QDate date = dateWeb(*web->FieldByName(QStringLiteral("RBQ_DATE")));
        const double jour = DateEnJour(date);
        const QString existant =
            QStringLiteral("SELECT RBQ_CODE FROM RELEVE_BQ WHERE ((JNL_CPT_CODE = %1) AND (RBQ_DATE = "
                           "DATESERIAL(%2, %3, %4)))")
                .arg(EntourerDeGuillemets(jnlCptCode))
                .arg(date.year())
                .arg(date.month())
                .arg(date.day());
        if (CreerObjetRequete(kDCompta, existant)->IsEmpty()) {
            if (!releves)
                releves = CreerObjetTable(kDCompta, QStringLiteral("RELEVE_BQ"), QString(), mcComplet);
            AjouterEnreg(*releves, -1);
            releves->FieldByName(QStringLiteral("JNL_CPT_CODE"))->SetAsString(jnlCptCode);
            releves->FieldByName(QStringLiteral("RBQ_DATE"))->SetAsDateTime(jour);
            releves->FieldByName(QStringLiteral("RBQ_SOLDE"))
                ->SetAsCurrency(web->FieldByName(QStringLiteral("RBQ_SOLDE"))->AsCurrency());
            // Only finished statements come: a Boolean column takes no null.
            releves->FieldByName(QStringLiteral("RBQ_ENCOURS"))->SetAsBoolean(false);
            ValiderEnreg(*releves);
            // The local code, read back by the pair that identifies the statement.
            auto ajoute = CreerObjetRequete(kDCompta, existant);
            if (ajoute->IsEmpty())
                throw EGestion(
                    QStringLiteral("Le relevé de rapprochement du %1 pour \"%2\" n'a pas pu être ajouté !")
                        .arg(date.toString(QStringLiteral("dd/MM/yyyy")), jnlCptCode));
            const QStringList requetes =
                requetesLiaisonReleve(mode, ajoute->Fields(0)->AsInteger(), date, jnlCptCode);
            ExecuterSQL(kDCompta, requetes[0]);
            if (historique)
                ExecuterSQL(kDCompta, requetes[1]);
        }
        Progression.SetPositionBarreRapp(++n);
    }
}
