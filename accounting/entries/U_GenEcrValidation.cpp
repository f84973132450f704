// Saving an entry (Valider: collaborator stamp, line order, conversion difference), the web state
// of the entry and the statements that repeat its writes on the dossier's web base, and the copy
// of a whole entry to the web base.
#include "accounting/entries/U_GenEcr.h"

#include "accounting/accounts/U_EditCompteRegles.h"
#include "accounting/accounts/U_Analytique.h"
#include "accounting/entries/U_ThreadBalanceCpt.h"
#include "data/U_UtilsDiversRequetes.h"
#include "data/U_ZuvDataBase.h"
#include "data/U_ZuvQuery.h"
#include "data/U_ZuvTable.h"
#include "environment/donnees/D_BDDCommun.h"
#include "environment/donnees/D_BDDCompta.h"
#include "environment/donnees/U_EcrituresWeb.h"
#include "environment/gestion/U_ContexteGestion.h"
#include "environment/gestion/U_TypesGestion.h"
#include "foundation/texte/U_Conteneurs.h"
#include "foundation/noyau/U_JournalErreurs.h"
#include "foundation/texte/U_UtilsDiversTexte.h"
#include "platform/DateJour.h"
#include "platform/Exception.h"
#include "platform/Plateforme.h"

#include <QtCore/QDate>
#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>

namespace {

const QString kDossier = QStringLiteral("DB_D_COMPTA");

TZuvDataBase& baseWeb() { return BaseWebDossierConnectee(); }

QString n(qint64 v) { return QString::number(v); }
// Texts of the dossier base's statements.
QString texte(const QString& t) { return LitteralTexteJet(t); }
// Values of the web statements, in MySQL form (U_EcrituresWeb).
QString caractere(QChar c) { return TexteWeb(c.isNull() ? QString() : QString(c)); }
QString montant(Monnaie m) { return MontantEnTexteSQL(m); }
QString booleen(bool b) { return b ? QStringLiteral("1") : QStringLiteral("0"); }
QString date(double jour) { return DateWeb(jour); }

double aujourdhui() { return DateEnJour(QDate::currentDate()); }

// The values of a line in the order of the web insert and update (LE_CODE_MDB and ECR_CODE
// apart, see below).
struct TValeurWeb {
    const char* colonne;
    QString valeur;
};
std::vector<TValeurWeb> valeursLigneWeb(const TLigneEcriture& l, Monnaie DebPiv, Monnaie CrePiv) {
    return {{"LE_JOUR", n(l.LE_JOUR)},
            {"LE_PIECE", TexteWeb(l.LE_PIECE)},
            {"LE_LIB", TexteWeb(l.LE_LIB)},
            {"LE_LET", TexteWeb(l.LE_LET)},
            {"LE_LETP1", booleen(l.LE_LETP1)},
            {"LE_ANC", date(l.LE_ANC)},
            {"LE_RAPP", date(l.LE_RAPP)},
            {"LE_DEB_ORG", montant(l.LE_DEB_ORG)},
            {"LE_CRE_ORG", montant(l.LE_CRE_ORG)},
            {"LE_DEB_PIV", montant(DebPiv)},
            {"LE_CRE_PIV", montant(CrePiv)},
            {"LE_VAL_ECR", n(l.LE_VAL_ECR)},
            {"LE_FOLIO", n(l.LE_FOLIO)},
            {"LE_BQE_DOSSIER", n(l.LE_BQE_DOSSIER)},
            {"LE_BQE_TIERS", n(l.LE_BQE_TIERS)},
            {"LE_REGL", caractere(l.LE_REGL)},
            {"LE_ORDRE", n(l.LE_ORDRE)},
            {"LE_QTE", montant(l.LE_QTE)},
            {"UN_CODE", TexteWeb(l.UN_CODE)},
            {"LE_CPT_TRF", TexteWeb(l.LE_CPT_TRF)},
            {"CPT_CODE", TexteWeb(l.CPT_CODE)},
            {"TVA_CODE", TexteWeb(l.TVA_CODE)},
            {"LE_GED", TexteWeb(l.LE_GED)},
            {"LE_LET_PARTIEL", booleen(l.LE_LET_PARTIEL)},
            {"LE_QTE2", montant(l.LE_QTE2)},
            {"UN_CODE2", TexteWeb(l.UN_CODE2)},
            {"LE_DATE_LET", date(l.LE_DATE_LET)}};
}

// The web header's insert, once: a header that already carries the local code (an earlier save
// whose later web steps failed) is kept.
QString insertionEcritureWeb(const TEcriture& e, bool AvecDateQuorel) {
    QString colonnes =
        QStringLiteral("ECR_ANNEE, ECR_MOIS, ECR_MON, ECR_EXT, ECR_REF, JNL_CODE, ECR_GED, ECR_CODE_MDB");
    QString valeurs =
        QStringList{n(e.ECR_ANNEE),      n(e.ECR_MOIS),        caractere(e.ECR_MON), booleen(e.ECR_EXT),
                    TexteWeb(e.ECR_REF), TexteWeb(e.JNL_CODE), TexteWeb(e.ECR_GED),  n(e.ECR_CODE)}
            .join(QStringLiteral(", "));
    if (AvecDateQuorel) {
        colonnes += QStringLiteral(", ECR_QUOREL");
        valeurs += QStringLiteral(", ") +
                   FormaterDateMySQL(JourEnDate(e.ECR_QUOREL != 0 ? e.ECR_QUOREL : aujourdhui()));
    }
    return QStringLiteral(
               "INSERT INTO ECRITURE (%1) SELECT %2 FROM DUAL WHERE NOT EXISTS (SELECT * FROM ECRITURE WHERE "
               "ECR_CODE_MDB = %3)")
        .arg(colonnes, valeurs, n(e.ECR_CODE));
}

// The web line's insert, once: a web line that already carries the local code is kept. EcrCodeWeb
// is the web entry's code or an expression giving it.
QString insertionLigneWeb(const TLigneEcriture& Ligne, const QString& EcrCodeWeb, Monnaie DebPiv,
                          Monnaie CrePiv) {
    QStringList colonnes, valeurs;
    // The insert's column order: LE_CODE_MDB and ECR_CODE come after LE_LET_PARTIEL.
    for (const TValeurWeb& c : valeursLigneWeb(Ligne, DebPiv, CrePiv)) {
        colonnes << QString::fromLatin1(c.colonne);
        valeurs << c.valeur;
        if (std::strcmp(c.colonne, "LE_LET_PARTIEL") == 0) {
            colonnes << QStringLiteral("LE_CODE_MDB") << QStringLiteral("ECR_CODE");
            valeurs << n(Ligne.LE_CODE) << EcrCodeWeb;
        }
    }
    return QStringLiteral(
               "INSERT INTO LIGNE_ECRITURE (%1) SELECT %2 FROM DUAL WHERE NOT EXISTS (SELECT * FROM "
               "LIGNE_ECRITURE WHERE LE_CODE_MDB = %3)")
        .arg(colonnes.join(QStringLiteral(", ")), valeurs.join(QStringLiteral(", ")), n(Ligne.LE_CODE));
}

[[noreturn]] void copieImpossible(const QString& raison) {
    throw EGestion(QStringLiteral("Copie d'écriture impossible. %1").arg(raison));
}

} // namespace

// ---- Web state

QString DateSerialSQL(double Date) {
    const QDate d = Date == 0 ? DateOrigineJours() : JourEnDate(Date);
    return QStringLiteral("DATESERIAL(%1, %2, %3)").arg(n(d.year()), n(d.month()), n(d.day()));
}

int CodeEcritureWeb(int EcrCode) {
    if (EcrCode <= 0 || !RepliquerSurBaseWeb())
        return 0;
    return std::max(0, LireValeurChampEntierDAL(baseWeb(), QStringLiteral("ECRITURE"), QStringLiteral("ECR_CODE_MDB"),
                                                EcrCode, QStringLiteral("ECR_CODE")));
}

bool SuppressionEcritureWebDemandee(int EcrCode) {
    if (EcrCode <= 0 || !RepliquerSurBaseWeb())
        return false;
    return NbEnregRequeteDAL(baseWeb(), QStringLiteral("select se_code from synchro_enreg where (se_fonc_code = 'CCOR') "
                                                       "and (se_commentaire = '%1')")
                                            .arg(EcrCode)) > 0;
}

void TGenererEcriture::calculerEtatWeb() {
    if (ecrQuorelExisteConnu_ && ecrQuorelSupprimeConnu_)
        return;
    bool existe = false, supprime = false;
    if (!ExportIN()) {
        if (const int code = CodeEcritureWeb(ecriture_.ECR_CODE); code > 0) {
            existe = true;
            ecriture_.ECR_CODE_MYSQL = code;
        } else
            supprime = SuppressionEcritureWebDemandee(ecriture_.ECR_CODE);
    }
    if (!ecrQuorelExisteConnu_)
        ecrQuorelExiste_ = existe;
    if (!ecrQuorelSupprimeConnu_)
        ecrQuorelSupprime_ = supprime;
    ecrQuorelExisteConnu_ = ecrQuorelSupprimeConnu_ = true;
}

bool TGenererEcriture::EcrQuorelExiste() {
    calculerEtatWeb();
    return ecrQuorelExiste_;
}

void TGenererEcriture::SetEcrQuorelExiste(bool Valeur) {
    ecrQuorelExiste_ = Valeur;
    ecrQuorelExisteConnu_ = true;
}

bool TGenererEcriture::EcrQuorelSupprime() {
    calculerEtatWeb();
    return ecrQuorelSupprime_;
}

void TGenererEcriture::SetEcrQuorelSupprime(bool Valeur) {
    ecrQuorelSupprime_ = Valeur;
    ecrQuorelSupprimeConnu_ = true;
}

bool TGenererEcriture::IgnorerSynchroMySQL() { return EcrQuorelSupprime() || !EcrQuorelExiste(); }

// ---- Web statements

int TGenererEcriture::InsererEcritureWeb(const TEcriture& e, bool AvecDateQuorel) {
    // Its code is read by the local key the web header carries.
    if (!EnvoyerSurBaseWeb(QStringLiteral("Ecriture %1").arg(e.ECR_CODE),
                           insertionEcritureWeb(e, AvecDateQuorel)))
        return 0;
    return std::max(0, LireValeurChampEntierDAL(baseWeb(), QStringLiteral("ECRITURE"), QStringLiteral("ECR_CODE_MDB"),
                                                e.ECR_CODE, QStringLiteral("ECR_CODE")));
}

void TGenererEcriture::InsererLigneWeb(const TLigneEcriture& Ligne, int EcrCodeWeb, Monnaie DebPiv,
                                       Monnaie CrePiv) {
    if (!EnvoyerSurBaseWeb(
            QStringLiteral("Ligne %1 de l'écriture %2").arg(Ligne.LE_CODE).arg(ecriture_.ECR_CODE),
            insertionLigneWeb(Ligne, n(EcrCodeWeb), DebPiv, CrePiv)))
        return;
    if (CompteAnalytiqueActif(Ligne.CPT_CODE))
        RecopierAnalytiqueWeb(Ligne.LE_CODE);
}

void TGenererEcriture::ModifierLigneWeb(const TLigneEcriture& Ligne, Monnaie DebPiv, Monnaie CrePiv) {
    QStringList affectations;
    for (const TValeurWeb& c : valeursLigneWeb(Ligne, DebPiv, CrePiv))
        affectations << QStringLiteral("%1 = %2").arg(QString::fromLatin1(c.colonne), c.valeur);
    EnvoyerSurBaseWeb(QStringLiteral("Ligne %1 de l'écriture %2").arg(Ligne.LE_CODE).arg(ecriture_.ECR_CODE),
                      QStringLiteral("UPDATE LIGNE_ECRITURE SET %1 WHERE (LE_CODE_MDB = %2)")
                          .arg(affectations.join(QStringLiteral(", ")), n(Ligne.LE_CODE)));
}

void TGenererEcriture::CreerCompteWebSiAbsent(const QString& CptCode) {
    if (EnregExisteDAL(baseWeb(), QStringLiteral("COMPTE"), QStringLiteral("CPT_CODE"), CptCode))
        return;
    const auto ajouter = CrochetsSaisieEcriture().AjouterCompteWeb;
    if (!ajouter)
        throw EGestion(QStringLiteral("Création du compte %1 sur la base web non disponible !").arg(CptCode));
    ajouter(*DataModuleBDDCompta().TableCOMPTE(), CptCode);
}

// ---- Saving

QString TGenererEcriture::ClassementEcriture() {
    // Key: day on 2 digits, order on 6, then the code's text; compared as text, so lines of the
    // same day and order follow the text of their codes.
    std::map<QString, size_t> ordre;
    for (size_t i = 0; i < lignes_.size(); ++i) {
        const TLigneEcriture& l = lignes_[i];
        ordre.emplace(QString::asprintf("%.*d", 2, int(l.LE_JOUR)) + QString::asprintf("%.*d", 6, l.LE_ORDRE) +
                          QString::number(l.LE_CODE),
                      i);
    }
    const bool web = RepliquerSurBaseWeb();
    TStringListJoignable ordresWeb;
    int k = 0;
    for (const auto& [cle, index] : ordre) {
        TLigneEcriture& l = lignes_[index];
        if (l.LE_ORDRE != k) {
            ExecuterSQL(kDossier,
                        QStringLiteral("UPDATE LIGNE_ECRITURE SET LE_ORDRE = %1 WHERE LE_CODE = %2").arg(k).arg(l.LE_CODE));
            l.LE_ORDRE = k;
        }
        // Every line's order goes to the web base, so that a save after a failed send there puts
        // the whole order right (the web rows then take the values they have here).
        if (web)
            ordresWeb << QStringLiteral("select %1 as LE_CODE, %2 as LE_ORDRE").arg(l.LE_CODE).arg(k);
        ++k;
    }
    if (ordresWeb.isEmpty())
        return QString();
    return QStringLiteral("update LIGNE_ECRITURE LE set LE.LE_ORDRE = coalesce((  select LE_ORDRE   from (%1) "
                          "LignesComptaVantor   where LE.LE_CODE_MDB = LignesComptaVantor.LE_CODE), LE.LE_ORDRE) where "
                          "LE.ECR_CODE = (select ECR_CODE from ECRITURE where ECR_CODE_MDB = %2)")
        .arg(ordresWeb.Joindre(QStringLiteral(" union all ")))
        .arg(ecriture_.ECR_CODE);
}

void TGenererEcriture::GererEcartConversion() {
    ligneEcartConv_ = TLigneEcartConv();
    if (ecriture_.ECR_MON == MonnaieDossierCourant())
        return;
    PositionnerEcriture();
    Monnaie ecart;
    {
        auto q = CreerObjetRequete(kDossier, QStringLiteral("SELECT LE_DEB_PIV, LE_CRE_PIV FROM LIGNE_ECRITURE WHERE "
                                                            "ECR_CODE = %1")
                                                 .arg(ecriture_.ECR_CODE));
        for (q->First(); !q->Eof(); q->Next())
            ecart += q->FieldByName(QStringLiteral("LE_DEB_PIV"))->AsCurrency() -
                     q->FieldByName(QStringLiteral("LE_CRE_PIV"))->AsCurrency();
    }
    if (ecart == Monnaie())
        return;
    TDataModuleBDDCompta& m = DataModuleBDDCompta();
    const bool auCredit = ecart > Monnaie();
    const Monnaie debit = auCredit ? Monnaie() : -ecart, credit = auCredit ? ecart : Monnaie();
    QString compte;
    TZuvTable* parametrage = m.TablePARAMETRAGE();
    if (parametrage && parametrage->Active() && !parametrage->IsEmpty())
        if (TField* f = parametrage->FindField(auCredit ? QStringLiteral("PAR_CPT_EURO_CRE")
                                                        : QStringLiteral("PAR_CPT_EURO_DEB")))
            compte = AjouterZerosCompte(f->AsString().trimmed());
    if (!compte.isEmpty())
        CreerCompteLigne(compte, QStringLiteral("Ecart de conversion"));
    TZuvTable* comptes = m.TableCOMPTE();
    if (compte.isEmpty() || !comptes->FindKey({QVariant(compte)}, false))
        throw EGestion(QStringLiteral("Compte non renseigné !"));
    const QString libelle = comptes->FieldByName(QStringLiteral("CPT_LIB"))->AsString();
    const int jour = lignes_.empty() ? 1 : lignes_.back().LE_JOUR;
    const int ordre = lignes_.empty() ? 0 : lignes_.back().LE_ORDRE + 1;

    PositionnerEcriture();
    TZuvTable& t = *m.TableLIGNE_ECRITURE();
    t.RecordCount(); // a deferred read is made before the row is appended
    AjouterEnreg(t, -1);
    const auto champ = [&](const char* nom) { return t.FieldByName(QString::fromLatin1(nom)); };
    champ("LE_JOUR")->SetAsInteger(jour);
    champ("LE_ORDRE")->SetAsInteger(ordre);
    champ("LE_LIB")->SetAsString(libelle);
    champ("CPT_CODE")->SetAsString(compte);
    champ("LE_DEB_PIV")->SetAsCurrency(debit);
    champ("LE_CRE_PIV")->SetAsCurrency(credit);
    champ("LE_CONV")->SetAsBoolean(true);
    champ("LE_TAUX")->SetAsFloat(1.0);
    champ("LE_DATE_TVA")->SetAsDateTime(0);
    champ("ECR_CODE")->SetAsInteger(ecriture_.ECR_CODE);
    t.Post();
    const int leCode = champ("LE_CODE")->AsInteger();

    const double dateLigne = DateDansPeriode(ecriture_.ECR_ANNEE, ecriture_.ECR_MOIS, jour);
    AttendreThreadBalance();
    if (GetMAJBalance())
        Balance().MAJBalance(compte, debit, credit, dateLigne, false, IgnorerRazVisasRevNp1, true, true);
    else
        Balance().GererDerevision(compte, debit, credit, dateLigne, IgnorerRazVisasRevNp1);
    ligneEcartConv_ = {leCode, ordre, quint8(jour), compte, libelle, debit, credit};
}

TErreurEcriture TGenererEcriture::Valider(bool MajAutoCollaborateur) {
    const TErreurEcriture r = ControlerEcriture();
    if (r != eeOk)
        return r;
    if (ExportIN()) {
        ExporterIN();
        return r;
    }
    // The balance thread shares the base's connection: it must not write inside the transaction.
    AttendreThreadBalance();
    QString ordreWeb;
    {
        TBlocTransactionnel bloc(DataModuleBDDCompta().DatabaseD_COMPTA);
        if (MajAutoCollaborateur) {
            PositionnerEcriture();
            TZuvTable& t = *DataModuleBDDCompta().TableECRITURE();
            const QString collaborateur = CodeCollaborateurCourant();
            const double jour = aujourdhui();
            if (t.FieldByName(QStringLiteral("ECR_COL_SAI"))->AsString() != collaborateur ||
                std::floor(t.FieldByName(QStringLiteral("ECR_DATE_SAI"))->AsDateTime()) != jour) {
                t.Edit();
                t.FieldByName(QStringLiteral("ECR_COL_SAI"))->SetAsString(collaborateur);
                t.FieldByName(QStringLiteral("ECR_DATE_SAI"))->SetAsDateTime(jour);
                t.Post();
            }
        }
        ordreWeb = ClassementEcriture();
        bloc.Valider();
    }
    RafraichirTables({DataModuleBDDCompta().TableLIGNE_ECRITURE()});
    // The web base takes the new order in the background: the save does not wait for it.
    EnvoyerSurBaseWebEnArrierePlan(QStringLiteral("Ordre des lignes de l'écriture %1").arg(ecriture_.ECR_CODE), ordreWeb);
    GererEcartConversion();
    if (surAvantValiderEcriture_) {
        PositionnerEcriture();
        surAvantValiderEcriture_(*this);
    }
    if (lignes_.size() < 2)
        throw EGestion(QStringLiteral("L'écriture doit être composée d'au moins deux lignes !"));
    derNumEcrValidee_ = ecriture_.ECR_CODE;
    return eeOk;
}

// ---- Copy of the loaded entry to the web base

void TGenererEcriture::CopierDansQuorel() {
    if (!RepliquerSurBaseWeb())
        copieImpossible(QStringLiteral("Pas de connexion au dossier i-Ordane Vantor ou Dossier publié avec une date "
                                       "arrêtée (mode photo) !"));
    if (ecriture_.ECR_CODE < 1)
        copieImpossible(QStringLiteral("Ecriture non chargée !"));
    if (EnregExisteNumDAL(baseWeb(), QStringLiteral("ECRITURE"), QStringLiteral("ECR_CODE_MDB"), ecriture_.ECR_CODE) ||
        EcrQuorelExiste())
        copieImpossible(QStringLiteral("Ecriture déjà présente dans Quorel !"));
    if (!EnregExisteDAL(baseWeb(), QStringLiteral("JOURNAL"), QStringLiteral("JNL_CODE"), ecriture_.JNL_CODE))
        copieImpossible(QStringLiteral("Journal Quorel introuvable !"));

    // Accounts the web copy lacks go first, each on its own: the dossier holds them, so the web
    // copy is never ahead for them. One refused (shown) stops the copy.
    for (const TLigneEcriture& ligne : lignes_) {
        CreerCompteWebSiAbsent(ligne.CPT_CODE);
        if (!EnregExisteDAL(baseWeb(), QStringLiteral("COMPTE"), QStringLiteral("CPT_CODE"), ligne.CPT_CODE))
            Abort();
    }

    // The entry goes to the web copy as one transaction (header, lines with their analytic rows,
    // balances, task): refused, the web copy holds nothing of it and the caller's web journal row
    // stays for the next run. The web rows find the web header by the local code it carries.
    TDataModuleBDDCompta& m = DataModuleBDDCompta();
    const QString ecrWebParCle =
        QStringLiteral("(SELECT ECR_CODE FROM ECRITURE WHERE ECR_CODE_MDB = %1)").arg(n(ecriture_.ECR_CODE));
    TEcrituresWeb web(QStringLiteral("Copie de l'écriture %1").arg(ecriture_.ECR_CODE));
    web.Ajouter(insertionEcritureWeb(ecriture_, true));
    bool lettrageRetire = false;
    for (const TLigneEcriture& ligne : lignes_) {
        TLigneEcriture l = ligne;
        if (!l.LE_LET.isEmpty()) {
            l.LE_LET.clear();
            lettrageRetire = true;
        }
        web.Ajouter(insertionLigneWeb(l, ecrWebParCle, l.LE_DEB_ORG, l.LE_CRE_ORG));
        if (CompteAnalytiqueActif(l.CPT_CODE))
            web.Ajouter(RequetesAnalytiqueWeb(l.LE_CODE));
        // The web balance takes the dossier's totals of the account, which hold the line.
        if (m.ParQuorel()) {
            const QChar categorie = EstCompteTiers(l.CPT_CODE) ? l.CPT_CODE.at(0) : QChar(u'G');
            web.Ajouter(m.RequetesBalanceMySQL(l.CPT_CODE, m.TrouverCycle(l.CPT_CODE), categorie));
        }
    }

    const QString sujet = QStringLiteral("Annulation de suppression.");
    QString note = QStringLiteral("La suppression de cette écriture Quorel a été refusée par le cabinet.");
    if (lettrageRetire)
        note += QStringLiteral(" Veuillez vérifier le lettrage.");
    const QDate jour = QDate::currentDate();
    // The task is written here first, its web entry code set once the web copy holds the entry.
    // Its code is the counter the insert returns (never the largest code, which another
    // workstation's task could be).
    const qint64 taCode = ExecuterSQLInsert(
        kDossier,
        QStringLiteral("INSERT INTO TACHE (TA_DATE_CREATION, TA_SUJET, TA_NOTE, TA_TERMINE, TA_AVANCEMENT, "
                       "TA_CATEGORIE, ECR_CODE) VALUES(DATESERIAL(%1, %2, %3), %4, %5, FALSE, 0, \"Client\", 0)")
            .arg(n(jour.year()), n(jour.month()), n(jour.day()), texte(sujet), texte(note)),
        true, QStringLiteral("TA_CODE"));
    web.Ajouter(
        QStringLiteral(
            "INSERT INTO TACHE (TA_CODE, TA_DATE_CREATION, TA_SUJET, TA_NOTE, TA_TERMINE, TA_AVANCEMENT, "
            "TA_CATEGORIE, ECR_CODE) SELECT %1, %2, %3, %4, 0, 0, \"Client\", %5 FROM DUAL")
            .arg(n(taCode), FormaterDateMySQL(jour), TexteWeb(sujet), TexteWeb(note), ecrWebParCle));
    if (!web.Envoyer()) {
        // The task would tell of a copy that did not happen, and the next run writes its own.
        try {
            ExecuterSQL(kDossier, QStringLiteral("DELETE FROM TACHE WHERE TA_CODE = %1").arg(n(taCode)));
        } catch (const EAbort&) {
            throw;
        } catch (const std::exception& e) {
            EcrireLigneErreur(QStringLiteral("Copie de l'écriture %1 : tâche %2 non retirée : %3")
                                  .arg(n(ecriture_.ECR_CODE), n(taCode), MessageException(e)));
        }
        Abort();
    }
    const int ecrWeb = std::max(0, LireValeurChampEntierDAL(baseWeb(), QStringLiteral("ECRITURE"),
                                                            QStringLiteral("ECR_CODE_MDB"),
                                                            ecriture_.ECR_CODE, QStringLiteral("ECR_CODE")));
    ecriture_.ECR_CODE_MYSQL = ecrWeb;
    SetEcrQuorelExiste(true);
    ExecuterSQL(
        kDossier,
        QStringLiteral("UPDATE TACHE SET ECR_CODE = %1 WHERE TA_CODE = %2").arg(n(ecrWeb), n(taCode)));
}
