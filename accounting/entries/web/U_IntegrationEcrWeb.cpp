#include "accounting/entries/web/U_IntegrationEcrWeb.h"

#include "accounting/accounts/U_Analytique.h"
#include "accounting/accounts/U_CompteurHT.h"
#include "accounting/copieweb/U_CopiesWeb.h"
#include "accounting/copieweb/U_EcrituresWeb.h"
#include "accounting/copieweb/U_EnvoiWeb.h"
#include "accounting/copieweb/U_MarquesWeb.h"
#include "accounting/entries/U_GenEcr.h"
#include "accounting/entries/U_SuppressionEcriture.h"
#include "accounting/entries/web/F_ProgressionRecupEcrWeb.h"
#include "accounting/entries/web/U_RecupEcrWeb.h"
#include "data/U_BlocImmediat.h"
#include "data/U_NomsBases.h"
#include "data/U_UtilsDiversRequetes.h"
#include "data/U_ZuvDataBase.h"
#include "data/U_ZuvQuery.h"
#include "data/U_ZuvTable.h"
#include "environment/donnees/D_BDDCommun.h"
#include "environment/donnees/D_BDDCompta.h"
#include "environment/gestion/U_ContexteGestion.h"
#include "environment/gestion/U_DatesExercice.h"
#include "environment/gestion/U_ParametresCompta.h"
#include "environment/gestion/U_TypesGestion.h"
#include "environment/yavclient/U_DialogueYavClient.h"
#include "foundation/fenetres/F_IntErreurs.h"
#include "foundation/noyau/U_CreerFiches.h"
#include "foundation/noyau/U_JournalErreurs.h"
#include "foundation/noyau/U_LigneCommande.h"
#include "foundation/texte/U_UtilsDiversTexte.h"
#include "foundation/texte/U_UtilsGestionGeneral.h"
#include "ged/U_PaniereGED.h"
#include "ged/U_UtilsGed.h"
#include "platform/DateJour.h"
#include "platform/Exception.h"
#include "platform/Plateforme.h"

#include <QtCore/QDate>
#include <QtCore/QList>
#include <QtWidgets/QListWidget>
#include <map>
#include <vector>

namespace {

// A take-back that failed: the run stops there (the next run must not find the entry to copy
// again while its copy is here).
class EReprisImpossible : public EGestion {
public:
    using EGestion::EGestion;
};

// The web value into the local field, typed: never through locale text.
void copierValeur(const TField& web, TField& local) {
    if (web.IsNull()) {
        local.Clear();
        return;
    }
    switch (local.DataType()) {
    case ftBoolean:
        local.SetAsBoolean(web.DataType() == ftBoolean ? web.AsBoolean() : web.AsLargeInt() != 0);
        break;
    case ftCurrency:
        local.SetAsCurrency(web.AsCurrency());
        break;
    case ftFloat:
        local.SetAsFloat(web.AsFloat());
        break;
    case ftDate:
    case ftTime:
    case ftDateTime:
        local.SetAsDateTime(web.AsDateTime());
        break;
    case ftSmallint:
    case ftInteger:
    case ftWord:
    case ftLargeint:
        local.SetAsLargeInt(web.AsLargeInt());
        break;
    case ftBlob:
        local.SetAsBytes(web.AsBytes());
        break;
    default:
        local.SetAsString(web.AsString());
        break;
    }
}

// The label of a section on the web, "Section créée automatiquement" when it has none.
QString libelleSectionWeb(const QString& N1, const QString& N2, const QString& N3) {
    QString sql;
    if (AnalytiqueHierarchique())
        sql = QStringLiteral(
                  "select sec_lib from section_ana where (SEC_N1 = %1) and (SEC_N2 = %2) and (SEC_N3 = %3)")
                  .arg(TexteWeb(N1), TexteWeb(N2), TexteWeb(N3));
    else if (!N3.isEmpty())
        sql = QStringLiteral("select sec_lib from section_ana where SEC_N3 = %1").arg(TexteWeb(N3));
    else if (!N2.isEmpty())
        sql = QStringLiteral("select sec_lib from section_ana where SEC_N2 = %1").arg(TexteWeb(N2));
    else
        sql = QStringLiteral("select sec_lib from section_ana where SEC_N1 = %1").arg(TexteWeb(N1));
    auto q = RequeteBaseWeb(sql);
    QString libelle;
    if (!q->IsEmpty()) {
        q->First();
        libelle = q->Fields(0)->AsString();
    }
    return libelle.trimmed().isEmpty() ? QStringLiteral("Section créée automatiquement") : libelle;
}

} // namespace

TIntegrationEcrWeb::TIntegrationEcrWeb(TRecupEcrWeb& Revue, TFormProgressionRecupEcrWeb* Progression)
    : revue_(Revue), progression_(Progression) {}

TIntegrationEcrWeb::~TIntegrationEcrWeb() = default;

int TIntegrationEcrWeb::CopierEnregistrement(TZuvQuery& Web, TZuvTable& Local, const QString& Cle,
                                             const QString& Lien, bool EcrireLien, const QString& ChampParent,
                                             int ValeurParent, TEcrituresWeb* Collecteur) {
    const auto collecter = [&](const QString& sql) {
        if (Collecteur)
            Collecteur->Ajouter(sql);
    };
    AjouterEnreg(Local, -1);
    for (int i = 0; i < Local.FieldCount(); ++i) {
        TField& f = *Local.Fields(i);
        if (f.Calcule() || f.DataType() == ftAutoInc ||
            (!Cle.isEmpty() && f.FieldName().compare(Cle, Qt::CaseInsensitive) == 0))
            continue;
        const TField* w = Web.FindField(f.FieldName());
        if (!w)
            continue;
        const QString nom = f.FieldName().toUpper();
        if ((nom == u"LE_UNITE" || nom == u"CPT_LIB") && w->AsString().isEmpty())
            f.SetAsString(QStringLiteral(" "));
        else
            copierValeur(*w, f);
    }
    if (Local.TableName().compare(QStringLiteral("ECRITURE"), Qt::CaseInsensitive) == 0) {
        const int codeWeb = Web.FieldByName(QStringLiteral("ECR_CODE"))->AsInteger();
        const double jour = JourAujourdhui();
        const auto web = [&](const char* nom) { return Web.FindField(QLatin1String(nom)) != nullptr; };
        const auto local = [&](const char* nom) { return Local.FindField(QLatin1String(nom)); };
        if (EcrireLien && local("ECR_GED")) {
            local("ECR_GED")->SetAsString(Lien);
            if (web("ECR_GED"))
                collecter(QStringLiteral("UPDATE ECRITURE SET ECR_GED = %1 WHERE (ECR_CODE = %2)")
                              .arg(TexteWeb(Lien))
                              .arg(codeWeb));
        }
        if (local("ECR_QUOREL")) {
            local("ECR_QUOREL")->SetAsDateTime(jour);
            if (web("ECR_QUOREL"))
                collecter(QStringLiteral("UPDATE ECRITURE SET ECR_QUOREL = %1 WHERE (ECR_CODE = %2)")
                              .arg(FormaterDateMySQL(JourEnDate(jour)))
                              .arg(codeWeb));
        }
        if (local("ECR_COL_SAI") && local("ECR_DATE_SAI")) {
            local("ECR_COL_SAI")->SetAsString(CodeCollaborateurCourant());
            local("ECR_DATE_SAI")->SetAsDateTime(jour);
            if (web("ECR_COL_SAI") && web("ECR_DATE_SAI"))
                collecter(QStringLiteral(
                              "UPDATE ECRITURE SET ECR_COL_SAI = %1, ECR_DATE_SAI = %2 WHERE (ECR_CODE = %3)")
                              .arg(TexteWeb(CodeCollaborateurCourant()), FormaterDateMySQL(JourEnDate(jour)))
                              .arg(codeWeb));
        }
        if (local("ECR_STATUT")) {
            local("ECR_STATUT")->SetAsInteger(int(tesIOrdane));
            if (web("ECR_STATUT"))
                collecter(QStringLiteral("update ecriture set ecr_statut = %1 where (ecr_code = %2)")
                              .arg(int(tesIOrdane))
                              .arg(codeWeb));
        }
        if (local("ECR_REF"))
            local("ECR_REF")->SetAsString(QString());
    }
    if (!ChampParent.isEmpty())
        Local.FieldByName(ChampParent)->SetAsInteger(ValeurParent);
    // A refused row must fail its entry: the post raises.
    Local.Post();
    if (Cle.isEmpty())
        return 0;
    const int code = Local.FieldByName(Cle)->AsInteger();
    collecter(QStringLiteral("UPDATE %1 SET %2_MDB = %3 WHERE (%2 = %4)")
                  .arg(Local.TableName(), Cle)
                  .arg(code)
                  .arg(Web.FieldByName(Cle)->AsInteger()));
    return code;
}

void TIntegrationEcrWeb::rendrePresent(const QString& Cle, const QString& Valeur, TZuvTable& Table) {
    // The dossier base as it is now, not the table read at the opening: another workstation may
    // have made the row since (taken, never copied a second time) or renumbered it away.
    const bool stocke =
        NbEnregRequete(kDCompta, QStringLiteral("SELECT %1 FROM %2 WHERE %1 = %3")
                                     .arg(Cle, Table.TableName(), LitteralTexteJet(Valeur))) > 0;
    if (stocke != Table.FindKey({QVariant(Valeur)}, false))
        RafraichirTables({&Table});
    if (stocke)
        return;
    auto q = RequeteBaseWeb(
        QStringLiteral("SELECT * FROM %1 WHERE (%2 = %3)").arg(Table.TableName(), Cle, TexteWeb(Valeur)));
    if (q->IsEmpty())
        throw EGestion(QStringLiteral("Code \"%1\" non trouvé dans la table %2 du web !")
                           .arg(Valeur, Table.TableName()));
    q->First();
    CopierEnregistrement(*q, Table, QString(), QString(), false, QString(), 0, nullptr);
}

void TIntegrationEcrWeb::preparer() {
    journaux_.clear();
    comptes_.clear();
    comptesRevises_.clear();
    erreurs_.clear();
    compteur_ = std::make_unique<TGestionCompteurHTJet>();
    multiHT_ = GestionMultiHT();
    echeances_.reset();
    if (GestionEcheances())
        echeances_ = CreerObjetTable(kDCompta, QStringLiteral("ECHEANCE"), QString(), true, mcPartiel);
    CreerFiche<TFormIntErreurs>(FormIntErreurs);
    FormIntErreurs->ListBoxErreurs->clear();
    const QString fonction = QStringLiteral("CSAI");
    dossierGedDefaut_ =
        U_UtilsGed::ModeAutoPlanClassement(fonction) ? U_UtilsGed::ArbogedIdPlanClassement(fonction) : -1;
    paniere_.reset();
    if (DataModuleBDDCommun().ModeAccesClient) {
        paniere_ = std::make_unique<TWebServicePaniere>();
        paniere_->SetCNX(ValeurParametre(QStringLiteral("/CNX="), u'=', u' '));
        paniere_->SetUUID(ValeurParametre(QStringLiteral("/UUID="), u'=', u' '));
    }
}

void TIntegrationEcrWeb::ajouterErreur(const QString& Ligne) {
    const QString l = MasquerParametresSecrets(Ligne);
    erreurs_ << l;
    FormIntErreurs->AjouterLigne(l);
}

void TIntegrationEcrWeb::IntegrerEcritures() {
    if (progression_) {
        progression_->SetPositionBarreEcritures(0);
        progression_->SetMaxBarreEcritures(revue_.FListeEcr.Count());
    }
    preparer();
    auto q = RequeteBaseWeb(QStringLiteral(
        "select journal.jnl_nature, journal.jnl_type, ecriture.*, ligne_ecriture.le_jour, "
        "ligne_ecriture.le_piece, "
        "ligne_ecriture.cpt_code, (ligne_ecriture.le_deb_org - ligne_ecriture.le_cre_org) as MT_TTC, "
        "compte.cpt_lib "
        "from journal inner join (ecriture inner join (ligne_ecriture inner join compte on "
        "ligne_ecriture.cpt_code = "
        "compte.cpt_code) on ecriture.ecr_code = ligne_ecriture.ecr_code) on journal.jnl_code = "
        "ecriture.jnl_code "
        "where (ecr_code_mdb = 0) or (ecr_code_mdb is null) group by ecriture.ecr_code order by jnl_code, "
        "ecriture.ecr_code, ligne_ecriture.le_ordre"));
    for (q->First(); !q->Eof(); q->Next()) {
        if (!revue_.EstSelectionnee(q->FieldByName(QStringLiteral("ECR_CODE"))->AsInteger()))
            continue;
        integrerEcriture(*q);
    }
    if (multiHT_)
        copierAutresComptesHTWeb();
    if (!erreurs_.isEmpty())
        FormIntErreurs->AfficherFeuille();
}

QString TIntegrationEcrWeb::transfererDocument(TZuvQuery& Ligne, qint64 DocId, const QString& Journal,
                                               int Annee, int Mois) {
    int dossier = DataModuleBDDCompta().ArbogedIdJournal(Journal);
    if (dossier == -1)
        dossier = dossierGedDefaut_;
    const double date =
        DateDansPeriode(Annee, Mois, Ligne.FieldByName(QStringLiteral("LE_JOUR"))->AsInteger());
    QString nom;
    NomDocumentPiece(Journal, Ligne.FieldByName(QStringLiteral("LE_PIECE"))->AsString(), QString(),
                     Ligne.FieldByName(QStringLiteral("CPT_CODE"))->AsString(),
                     Ligne.FieldByName(QStringLiteral("CPT_LIB"))->AsString(), date,
                     Ligne.FieldByName(QStringLiteral("MT_TTC"))->AsCurrency(),
                     Ligne.FieldByName(QStringLiteral("ECR_MON"))->AsString(), QString(), nom);
    qint64 ged = -1;
    if (paniere_) {
        ged = paniere_->TransfertDocumentEnGed(qint32(DocId), qint32(dossier), date, nom);
        if (ged <= 0)
            throw EGestion(
                QStringLiteral("Erreur lors du transfert du document dans la GED (DocID = %1)").arg(DocId));
    } else {
        TVarloYav* varlo = revue_.GetVarlo();
        if (varlo)
            ged = varlo->TransfertDocumentEnGed(DocId, dossier, JourEnDate(date), nom);
        if (ged <= 0)
            throw EGestion(QStringLiteral("Erreur lors du transfert du document dans la GED (DocID = %1), %2")
                               .arg(DocId)
                               .arg(varlo ? varlo->MessageErreurComplet() : QString()));
    }
    return QStringLiteral("GED;%1").arg(ged);
}

void TIntegrationEcrWeb::razRevision(const QString& Compte, double DateLigne) {
    const double reference = EstRevisionSituation() ? DateRevisionDossier() : DateFinExerciceCourant();
    if (reference < DateLigne)
        return;
    // The account's year N visa goes where its row, as the base holds it, carries one (another
    // workstation may have reviewed the account since the module read its row).
    ExecuterSQL(kDCompta,
                QStringLiteral("UPDATE BALANCE SET BAL_REV = \"N\", COL_CODE_REV = \"\", COL_CODE_SUP = \"\" "
                               "WHERE (CPT_CODE = %1) AND ((BAL_REV <> \"N\") OR (BAL_REV IS NULL) OR "
                               "(COL_CODE_SUP <> \"\"))")
                    .arg(LitteralTexteJet(Compte)),
                true);
    DataModuleBDDCompta().RelireBalance(Compte);
}

std::vector<TIntegrationEcrWeb::TAnalytiqueWeb> TIntegrationEcrWeb::lireAnalytique(int LeCodeWeb) {
    std::vector<TAnalytiqueWeb> r;
    auto q = RequeteBaseWeb(QStringLiteral("SELECT * FROM ANALYTIQUE WHERE (LE_CODE = %1)").arg(LeCodeWeb));
    for (q->First(); !q->Eof(); q->Next()) {
        TAnalytiqueWeb a;
        a.N1 = q->FieldByName(QStringLiteral("ANA_N1"))->AsString();
        a.N2 = q->FieldByName(QStringLiteral("ANA_N2"))->AsString();
        a.N3 = q->FieldByName(QStringLiteral("ANA_N3"))->AsString();
        const auto montant = [&](const char* nom) {
            return MontantEnTexteSQL(q->FieldByName(QLatin1String(nom))->AsCurrency());
        };
        a.Montants = {montant("ANA_DEB_ORG"), montant("ANA_CRE_ORG"), montant("ANA_DEB_PIV"),
                      montant("ANA_CRE_PIV")};
        r.push_back(std::move(a));
    }
    // The labels too: nothing of the web copy is read once the local writes have begun.
    for (TAnalytiqueWeb& a : r)
        a.Libelle = libelleSectionWeb(a.N1, a.N2, a.N3);
    return r;
}

void TIntegrationEcrWeb::copierAnalytique(const std::vector<TAnalytiqueWeb>& Lignes, int LeCodeLocal) {
    for (const TAnalytiqueWeb& a : Lignes) {
        CreerSectionAnaAuto(a.Libelle, a.N1, a.N2, a.N3);
        ExecuterSQL(kDCompta,
                    QStringLiteral("INSERT INTO ANALYTIQUE (ANA_DEB_ORG, ANA_CRE_ORG, ANA_DEB_PIV, "
                                   "ANA_CRE_PIV, LE_CODE, ANA_N1, "
                                   "ANA_N2, ANA_N3) VALUES (%1, %2, %3, %4, %5, %6, %7, %8)")
                        .arg(a.Montants[0], a.Montants[1], a.Montants[2], a.Montants[3])
                        .arg(LeCodeLocal)
                        .arg(LitteralTexteJet(a.N1), LitteralTexteJet(a.N2), LitteralTexteJet(a.N3)),
                    true);
    }
}

void TIntegrationEcrWeb::compterAutresComptesHT(const QStringList& Comptes, bool Pieces) {
    TGestionCompteurHTJet& c = *compteur_;
    c.Raz();
    if (Pieces)
        for (const QString& compte : Comptes) {
            if (EstCompteTiers(compte)) {
                if (c.Actif())
                    c.Enregistrer();
                c.Charger(compte);
            } else if (c.Actif() && EstCompteImmoChargeProduit(compte)) {
                c.Incrementer(compte, false);
            }
        }
    if (c.Actif()) {
        c.Enregistrer();
        c.Raz();
    }
}

bool TIntegrationEcrWeb::trancherCopie(int EcrCode, int EcrCodeWeb) {
    // The mark as the dossier base holds it now (the failed send wrote it again).
    TRetardWeb marque{TGenreRetardWeb::Reprise, QString::number(EcrCode), QString::number(EcrCodeWeb)};
    for (const TRetardWeb& r : RetardsWeb())
        if (r == marque)
            marque = r;
    bool debout = false;
    try {
        TrancherCopieEcritureWeb(marque, &debout);
    } catch (const EAbort&) {
        throw;
    } catch (const std::exception& e) {
        // The web does not tell, or the copy could not be taken back: it stays marked, and the
        // catch-up settles it before any other run copies the entry; this run stops.
        const QString operation = QStringLiteral("Intégration de l'écriture web %1").arg(EcrCodeWeb);
        JournaliserEchecLocal(QStringLiteral("%1, écriture %2").arg(operation).arg(EcrCode), e);
        NoterRetardsWeb({marque}, operation);
        throw EReprisImpossible(
            QStringLiteral(
                "L'écriture %1, copiée de l'écriture web %2, attend que la base web dise si elle l'a "
                "marquée : l'intégration est interrompue. (%3)")
                .arg(EcrCode)
                .arg(EcrCodeWeb)
                .arg(MessageException(e)));
    }
    return debout;
}

void TIntegrationEcrWeb::integrerEcriture(TZuvQuery& Ligne) {
    TDataModuleBDDCompta& m = DataModuleBDDCompta();
    const int codeWeb = Ligne.FieldByName(QStringLiteral("ECR_CODE"))->AsInteger();
    const QString journal = Ligne.FieldByName(QStringLiteral("JNL_CODE"))->AsString();
    const int mois = Ligne.FieldByName(QStringLiteral("ECR_MOIS"))->AsInteger();
    const int annee = Ligne.FieldByName(QStringLiteral("ECR_ANNEE"))->AsInteger();
    const QString operation = QStringLiteral("Intégration de l'écriture web %1").arg(codeWeb);
    int codeLocal = 0;
    if (progression_)
        progression_->SetPositionBarreEcritures(progression_->PositionBarreEcritures() + 1);
    try {
        // Journals and accounts made present stay, whatever becomes of the entry.
        if (!journaux_.contains(journal)) {
            rendrePresent(QStringLiteral("JNL_CODE"), journal, *m.TableJOURNAL());
            journaux_.insert(journal);
        }
        QString lien;
        const qint64 docId = NumeroReferencePaniere(Ligne.FieldByName(QStringLiteral("ECR_GED"))->AsString());
        const bool ecrireLien = docId >= 0;
        if (ecrireLien && !revue_.LienVarloSupprime(codeWeb)) {
            // A document filed by an earlier run whose web row does not say so yet is not filed
            // again.
            const TRetardWeb classe{TGenreRetardWeb::DocumentGed, QString::number(codeWeb), QString()};
            for (const TRetardWeb& r : RetardsWeb())
                if (r == classe)
                    lien = r.Valeur;
            if (lien.isEmpty()) {
                lien = transfererDocument(Ligne, docId, journal, annee, mois);
                // The document is in the GED now, whatever becomes of the entry: its web row says so
                // at once, or the catch-up says it, so that a later run copies the link and files
                // nothing twice.
                TEcrituresWeb document(QStringLiteral("Document de l'écriture web %1").arg(codeWeb));
                document.Noter(TGenreRetardWeb::DocumentGed, QString::number(codeWeb), lien);
                document.Ajouter(QStringLiteral("UPDATE ECRITURE SET ECR_GED = %1 WHERE (ECR_CODE = %2)")
                                     .arg(TexteWeb(lien))
                                     .arg(codeWeb));
                document.EnvoyerOuLever();
            }
        }

        // Everything the copy needs from the web copy is read before the local writes.
        auto lignes = RequeteBaseWeb(
            QStringLiteral("SELECT * FROM LIGNE_ECRITURE WHERE (ECR_CODE = %1) ORDER BY LE_ORDRE")
                .arg(codeWeb));
        // The first line of an account in the run resets its review flags; a failed entry's
        // reset is rolled back with it, so the next entry's line does it.
        QSet<QString> aReviser;
        std::map<int, std::unique_ptr<TZuvQuery>> echeancesWeb;
        std::map<int, std::vector<TAnalytiqueWeb>> analytiqueWeb;
        const bool analytique = AnalytiqueActive();
        for (lignes->First(); !lignes->Eof(); lignes->Next()) {
            const QString compte = lignes->FieldByName(QStringLiteral("CPT_CODE"))->AsString();
            if (!comptes_.contains(compte)) {
                rendrePresent(QStringLiteral("CPT_CODE"), compte, *m.TableCOMPTE());
                comptes_.insert(compte);
            }
            if (!comptesRevises_.contains(compte))
                aReviser.insert(compte);
            const int leCodeWeb = lignes->FieldByName(QStringLiteral("LE_CODE"))->AsInteger();
            if (echeances_ && EstCompteTiers(compte))
                echeancesWeb[leCodeWeb] = RequeteBaseWeb(
                    QStringLiteral("SELECT * FROM ECHEANCE WHERE (LE_CODE = %1)").arg(leCodeWeb));
            if (analytique)
                analytiqueWeb[leCodeWeb] = lireAnalytique(leCodeWeb);
        }
        const QSet<QString> revises = aReviser;
        const bool pieces = Ligne.FieldByName(QStringLiteral("JNL_TYPE"))->AsString() == u"P" &&
                            (Ligne.FieldByName(QStringLiteral("JNL_NATURE"))->AsInteger() == 1 ||
                             Ligne.FieldByName(QStringLiteral("JNL_NATURE"))->AsInteger() == 2);
        QStringList comptesLignes;
        // The web marks of the copied rows: sent in one web transaction once the local rows are
        // committed, dropped with them on a failure.
        TEcrituresWeb marques(operation);
        TCopieEcritureWebEnCours enCours;
        try {
            TBlocTransactionnelImmediat bloc(m.DatabaseD_COMPTA);
            codeLocal = CopierEnregistrement(Ligne, *m.TableECRITURE(), QStringLiteral("ECR_CODE"), lien,
                                             ecrireLien, QString(), 0, &marques);
            // Marked with the copy, until the web entry carries its code: a process that ends
            // before leaves the copy for the catch-up to settle from the web copy. The send checks
            // the mark under the writers' lock before the web marks leave.
            enCours.Definir(codeLocal);
            marques.Noter(TGenreRetardWeb::Reprise, QString::number(codeLocal), QString::number(codeWeb));

            TZuvTable& detail = *m.TableLIGNE_ECRITURE();
            for (lignes->First(); !lignes->Eof(); lignes->Next()) {
                const QString compte = lignes->FieldByName(QStringLiteral("CPT_CODE"))->AsString();
                // The account read again inside the copy's transaction (held there until its end):
                // one another workstation renumbered or removed since it was made present fails
                // the entry, which a later entry of the run or a later run copies with it.
                if (RequeteVerrouillee(QStringLiteral("SELECT CPT_CODE FROM COMPTE WHERE CPT_CODE = %1")
                                           .arg(LitteralTexteJet(compte)))
                        ->IsEmpty()) {
                    comptes_.remove(compte);
                    throw EGestion(QStringLiteral("Compte \"%1\" non trouvé !").arg(compte));
                }
                if (aReviser.remove(compte))
                    razRevision(compte,
                                DateDansPeriode(annee, mois,
                                                lignes->FieldByName(QStringLiteral("LE_JOUR"))->AsInteger()));
                detail.RecordCount(); // a deferred read is made before the row is appended
                const int leCode =
                    CopierEnregistrement(*lignes, detail, QStringLiteral("LE_CODE"), QString(), false,
                                         QStringLiteral("ECR_CODE"), codeLocal, &marques);
                const int leCodeWeb = lignes->FieldByName(QStringLiteral("LE_CODE"))->AsInteger();
                const QString compteLocal = detail.FieldByName(QStringLiteral("CPT_CODE"))->AsString();
                comptesLignes << compteLocal;
                // The balance counts the line with it (the run's final rebuild may never come). The
                // web copy's balance counts the web entry already, and keeps it: a web row set from
                // the dossier's totals leaves out the web entry whose copy stands here (marked) or
                // which carries its link.
                m.MAJBalance(
                    compteLocal, detail.FieldByName(QStringLiteral("LE_DEB_PIV"))->AsCurrency(),
                    detail.FieldByName(QStringLiteral("LE_CRE_PIV"))->AsCurrency(),
                    DateDansPeriode(annee, mois, detail.FieldByName(QStringLiteral("LE_JOUR"))->AsInteger()),
                    true, false, false, false);
                if (const auto ech = echeancesWeb.find(leCodeWeb); echeances_ && ech != echeancesWeb.end())
                    for (ech->second->First(); !ech->second->Eof(); ech->second->Next())
                        CopierEnregistrement(*ech->second, *echeances_, QStringLiteral("ECH_CODE"), QString(),
                                             false, QStringLiteral("LE_CODE"), leCode, &marques);
                // The analytic rows take the local line codes known here.
                if (const auto ana = analytiqueWeb.find(leCodeWeb); ana != analytiqueWeb.end())
                    copierAnalytique(ana->second, leCode);
            }
            bloc.Valider();
        } catch (...) {
            // Rolled back: the mark with it (the copy's code may number the next row).
            marques.Abandonner();
            throw;
        }
        comptesRevises_.unite(revises);
        try {
            marques.EnvoyerOuLever();
        } catch (const EAbort&) {
            throw;
        } catch (const std::exception&) {
            // None of the marks reached the web (a failed send, or the copy taken back meanwhile by
            // another workstation), or all did (a commit whose answer was lost): the web's mark of
            // the entry tells. Not marked, the entry stays listed there and the copy is taken back
            // here, for the next run to copy the entry once; marked, the copy stands.
            if (!trancherCopie(codeLocal, codeWeb)) {
                codeLocal = 0;
                throw;
            }
        }
        if (multiHT_)
            compterAutresComptesHT(comptesLignes, pieces);
    } catch (const EAbort&) {
        throw;
    } catch (const EReprisImpossible& e) {
        ajouterErreur(MessageException(e));
        throw;
    } catch (const std::exception& e) {
        JournaliserEchecLocal(operation, e);
        ajouterErreur(
            QStringLiteral(
                "Erreur dans la récupération de l'écriture : (EcrCode = %1) Journal : \"%2\" du %3/%4 "
                "Message : %5")
                .arg(codeWeb)
                .arg(journal)
                .arg(mois)
                .arg(annee)
                .arg(MessageException(e)));
        // The rolled-back rows leave the data module's tables too.
        RelireTablesModuleCompta(QStringLiteral("Intégration web"));
        if (echeances_)
            RafraichirTables({echeances_.get()});
    }
}

void TIntegrationEcrWeb::copierAutresComptesHTWeb() {
    // The web copy's table is replaced by the dossier's in one web transaction.
    TEcrituresWeb web(QStringLiteral("Autres comptes hors taxe"));
    web.Ajouter(QStringLiteral("delete from autre_compte_ht"));
    auto q = CreerObjetRequete(
        kDCompta,
        QStringLiteral("SELECT * FROM AUTRE_COMPTE_HT ORDER BY CPT_CODE, ACH_CPT_CODE, ACH_FREQUENCE DESC"));
    for (q->First(); !q->Eof(); q->Next())
        web.Ajouter(
            QStringLiteral("insert into autre_compte_ht (cpt_code, ach_cpt_code, ach_frequence, ach_ordre) "
                           "values(%1, %2, %3, %4)")
                .arg(TexteWeb(q->FieldByName(QStringLiteral("CPT_CODE"))->AsString()),
                     TexteWeb(q->FieldByName(QStringLiteral("ACH_CPT_CODE"))->AsString()))
                .arg(q->FieldByName(QStringLiteral("ACH_FREQUENCE"))->AsInteger())
                .arg(q->FieldByName(QStringLiteral("ACH_ORDRE"))->AsInteger()));
    web.EnvoyerOuLever();
}
