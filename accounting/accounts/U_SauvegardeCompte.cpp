#include "accounting/accounts/U_SauvegardeCompte.h"

#include "accounting/accounts/F_AutreCompteHT.h"
#include "accounting/accounts/U_Analytique.h"
#include "accounting/copieweb/U_EcrituresWeb.h"
#include "accounting/copieweb/U_EnvoiWeb.h"
#include "accounting/copieweb/U_MarquesWeb.h"
#include "accounting/copieweb/U_NiveauComptesWeb.h"
#include "data/U_NomsBases.h"
#include "data/U_UtilsDiversDonnees.h"
#include "data/U_UtilsDiversRequetes.h"
#include "data/U_ZuvDataBase.h"
#include "data/U_ZuvQuery.h"
#include "data/U_ZuvTable.h"
#include "environment/donnees/D_BDDCompta.h"
#include "environment/gestion/U_TypesGestion.h"
#include "foundation/fenetres/F_Attente.h"
#include "foundation/noyau/U_JournalErreurs.h"
#include "foundation/noyau/U_Test.h"
#include "foundation/texte/U_UtilsDiversTexte.h"
#include "platform/Plateforme.h"

#include <memory>

namespace {

QString categorie(const QString& numero) {
    return EstNumeroClient(numero)        ? QStringLiteral("C")
           : EstNumeroFournisseur(numero) ? QStringLiteral("F")
                                          : QStringLiteral("G");
}

} // namespace

void AjouterCompteWeb(TZuvDataSet& DataSet, const QString& CptCode) {
    TEcrituresWeb ecritures(QStringLiteral("Ajout du compte %1").arg(CptCode),
                            QStringLiteral("Erreur lors de l'ajout du compte web !"));
    ecritures.NoterCompte(CptCode);
    ecritures.Ajouter(RequeteAjoutCompteWeb(DataSet, CptCode));
    ecritures.Envoyer();
}

TField* DefinirColonneCompte(TMemDataSet& Table, const QString& Champ, const QString& Valeur) {
    TField* f = Table.FindField(Champ);
    if (!f || f->AsString() == Valeur)
        return nullptr;
    ModeEdition(Table);
    if (Valeur.isEmpty() && f->DataType() != ftString && f->DataType() != ftWideString && !f->IsBlob())
        f->Clear();
    else
        f->SetAsString(Valeur);
    return f;
}

void RenumeroterCompteWeb(TEcrituresWeb& Web, const QString& Ancien, const QString& Nouveau) {
    Web.Ajouter(RequetesRenumerotationCompteWeb(Ancien, Nouveau));
}

void CopierAutresComptesHTWeb(TEcrituresWeb& Web, const QString& Compte) {
    auto q = CreerObjetRequete(
        kDCompta, QStringLiteral("SELECT ACH_CPT_CODE, ACH_FREQUENCE, ACH_ORDRE FROM AUTRE_COMPTE_HT "
                                 "WHERE CPT_CODE=%1 ")
                      .arg(LitteralTexteJet(Compte)));
    if (q->IsEmpty())
        return;
    Web.Ajouter(RequeteSuppressionAutresComptesHTWeb(Compte));
    for (q->First(); !q->Eof(); q->Next())
        Web.Ajouter(
            QStringLiteral("insert into autre_compte_ht (cpt_code, ach_cpt_code, ach_frequence, ach_ordre) "
                           "values (%1, %2, %3, %4)")
                .arg(TexteWeb(Compte), TexteWeb(q->Fields(0)->AsString()),
                     QString::number(q->Fields(1)->AsInteger()), QString::number(q->Fields(2)->AsInteger())));
}

// ---- The save

namespace {

// The columns the record takes from the number and the VAT edits.
void definirColonnesDerivees(TMemDataSet& t, const TSaisieSauvegardeCompte& s) {
    const auto nonApplicable = [&](int colonne) {
        return ColonneCompteNonApplicable(t, colonne, s.RacinesTTC, s.RacinesInvestissement,
                                          s.RacinesAchatsFranchise, s.Numero);
    };
    DefinirColonneCompte(t, QStringLiteral("CPT_CODE"), s.Numero);
    DefinirColonneCompte(t, QStringLiteral("CPT_CATEG"), categorie(s.Numero));
    DefinirColonneCompte(t, QStringLiteral("CPT_COMPTE_REF"), nonApplicable(2) ? QString() : s.CompteHT);
    DefinirColonneCompte(t, QStringLiteral("TVA_CODE"), nonApplicable(4) ? QString() : s.CodeTVA);
}

// The saved record differs from the loaded one in a column the web copy keeps (or the
// net-of-tax flag is to be written).
bool compteModifie(TMemDataSet& t, const TSaisieSauvegardeCompte& s) {
    const TEnregDetailOrigineCompte& o = s.Origine;
    const auto differe = [&t](const char* champ, const QString& origine) {
        return TexteChamp(t, champ) != origine;
    };
    const auto differeSiColonne = [&t, &differe](const char* champ, const QString& origine) {
        return t.FindField(QLatin1String(champ)) && differe(champ, origine);
    };
    const auto differeBool = [&t](const char* champ, bool origine) {
        return BooleenChamp(t, champ) != origine;
    };
    return s.FaireMajCptHtAuto || differe("CPT_CATEG", o.CptCateg) || differe("CPT_LIB", o.CptLib) ||
           differe("CPT_LETTRABLE", o.CptLettrable) || differe("CPT_JNL_CENTR", o.CptJnlCentr) ||
           differe("CPT_ACT", o.CptAct) || differe("CPT_REGROUP_EC", o.CptRegroupEC) ||
           differe("TVA_CODE", o.CptTvaCode) || differe("CPT_COMPTE_REF", o.CptCompteRef) ||
           differeBool("CPT_INTERDIT_SAISIE", o.CptInterditSaisie) || differe("CPT_ANA", o.CptAna) ||
           differe("CR_CODE", o.CrCode) || differeBool("CPT_INTRA_COMM", o.CptIntraComm) ||
           differe("CPT_TYPE_TVA", o.CptTypeTVA) || differeSiColonne("CPT_ECR_TYPE", o.CptEcrType) ||
           differeSiColonne("CPT_POSTE_LIB", o.CptPosteLib) ||
           differeSiColonne("CPT_POSTE_NOTE", o.CptPosteNote) ||
           differeBool("CPT_CH_LIBRE1", o.CptChampLibre1) || differeBool("CPT_CH_LIBRE2", o.CptChampLibre2);
}

// The dossier's web copy follows the saved account (only while it is connected), the account's
// statements added to the save's road (sent after its follow-up steps, as one transaction, with the
// levelling of the account and of its renumbering). The local save stands whatever happens there:
// a failure is shown and the account (and its renumbering) stays marked behind.
void repliquerCompteWeb(TEcrituresWeb& Ecritures, const TSaisieSauvegardeCompte& s, bool Creation,
                        bool Change) {
    const QString& numero = s.Numero;
    const QString& ancien = s.Origine.CptCodeNum;
    const bool renumerote = !Creation && numero != ancien;
    TZuvTable* comptes = DataModuleBDDCompta().TableCOMPTE();
    try {
        if (!Creation) {
            if (!comptes->Locate(QStringLiteral("CPT_CODE"), numero))
                throw EGestion(QStringLiteral("Synchro web : Compte \"%1\" non trouvé !").arg(numero));
            if (Change || renumerote) {
                // The account's row and its number in the other tables move together.
                Ecritures.Ajouter(RequeteCompteWeb(*comptes, ancien));
                if (renumerote)
                    RenumeroterCompteWeb(Ecritures, ancien, numero);
            }
            // The web copy lacks the account (its creation there was refused): it is put there.
            Ecritures.Ajouter(RequeteAjoutCompteWeb(*comptes, numero));
        } else if (EnregExisteDAL(BaseWebDossierConnectee(), QStringLiteral("COMPTE"),
                                  QStringLiteral("CPT_CODE"), numero)) {
            _MessageDlg(QStringLiteral("Synchro web : Le Compte \"%1\" existe déjà!").arg(numero), mtWarning,
                        mbOK);
        } else {
            Ecritures.Ajouter(RequeteAjoutCompteWeb(*comptes, numero));
        }
        if (comptes->Locate(QStringLiteral("CPT_CODE"), numero) && !BooleenChamp(*comptes, "CPT_HT_AUTO"))
            CopierAutresComptesHTWeb(Ecritures, numero);
    } catch (const EAbort&) {
        throw;
    } catch (const std::exception& e) {
        Ecritures.Echouer(e);
        return;
    }
    Ecritures.Envoyer();
}

// A save that raised before the account stood saved: refused when the user can correct it (no
// label, a number already taken), else failed with the error's text.
TIssueSauvegardeCompte issueEchec(TMemDataSet& t, const QString& Numero, const std::exception& e) {
    using R = TResultatSauvegardeCompte;
    if (TexteChamp(t, "CPT_LIB").trimmed().isEmpty())
        return {R::Refuse, QStringLiteral("Le compte doit avoir un intitulé !")};
    if (EnregExiste(kDCompta, QStringLiteral("COMPTE"), QStringLiteral("CPT_CODE"), Numero))
        return {R::Refuse, QStringLiteral("Le compte indiqué existe déjà !")};
    return {R::Echec, TexteException(e)};
}

// The account's units: those of the grids in place of the stored ones.
void reecrireUnites(const QString& Numero, const QList<std::pair<QString, int>>& Unites) {
    ExecuterSQL(
        kDCompta,
        QStringLiteral("DELETE * FROM UNITE_COMPTE WHERE CPT_CODE = %1").arg(LitteralTexteJet(Numero)));
    for (const auto& [unite, grille] : Unites)
        ExecuterSQL(
            kDCompta,
            QStringLiteral("INSERT INTO UNITE_COMPTE (CPT_CODE, UN_CODE, UC_NUM_QTE) VALUES (%1, %2, %3)")
                .arg(LitteralTexteJet(Numero), LitteralTexteJet(unite), QString::number(grille)));
}

// The analytic entries of the account's lines, on both bases, in a wait window.
void supprimerAnalytiqueCompte(const QString& Numero, QObject* Fenetre) {
    TAttente attente(Fenetre);
    attente.SetTitre(QStringLiteral("Patientez"));
    attente.SetTexte(QStringLiteral("Suppression de l'anlaytique sur le compte %1").arg(Numero));
    attente.SurTraitement = [&Numero](QObject*) {
        ExecuterSQL(
            kDCompta,
            QStringLiteral("DELETE ANALYTIQUE.* FROM LIGNE_ECRITURE INNER JOIN ANALYTIQUE ON "
                           "LIGNE_ECRITURE.LE_CODE = ANALYTIQUE.LE_CODE WHERE LIGNE_ECRITURE.CPT_CODE =%1")
                .arg(LitteralTexteJet(Numero)));
        if (RepliquerSurBaseWeb(true))
            EnvoyerSurBaseWeb(
                QStringLiteral("Analytique du compte %1").arg(Numero),
                QStringLiteral(
                    "delete analytique from ligne_ecriture inner join analytique on "
                    "ligne_ecriture.le_code = analytique.le_code where (ligne_ecriture.cpt_code = %1)")
                    .arg(TexteWeb(Numero)),
                {{TGenreRetardWeb::Compte, Numero, QString()}});
    };
    attente.Executer();
}

// The free fields whose box is unchecked, emptied on the account's lines and archived lines, in
// one transaction.
void viderChampsLibresCompte(const QString& Numero, const TSaisieSauvegardeCompte& s) {
    TBlocTransactionnel bloc(DataModuleBDDCompta().DatabaseD_COMPTA);
    for (int n : {1, 2}) {
        if (n == 1 ? s.ChampLibre1 : s.ChampLibre2)
            continue;
        ExecuterSQL(
            kDCompta,
            QStringLiteral("UPDATE LIGNE_ECRITURE SET LE_CHAMP_LIBRE%1 = \"\" WHERE LE_CHAMP_LIBRE%1 <> \"\" "
                           "AND CPT_CODE = %2")
                .arg(n)
                .arg(LitteralTexteJet(Numero)));
        ExecuterSQL(kDCompta, QStringLiteral("UPDATE HISTO_LIGNE_ECRITURE SET HLE_CHAMP_LIBRE%1 = \"\" WHERE "
                                             "HLE_CHAMP_LIBRE%1 <> \"\" AND CPT_CODE = %2")
                                  .arg(n)
                                  .arg(LitteralTexteJet(Numero)));
    }
    bloc.Valider();
}

// What follows the save of an account on the other tables of the dossier.
void etapesApresSauvegarde(const TSaisieSauvegardeCompte& s, bool Creation, QObject* Fenetre) {
    const QString& numero = s.Numero;
    if (!Creation && categorie(s.CompteOrigine) != categorie(numero) &&
        EnregExiste(kDCompta, QStringLiteral("BALANCE"), QStringLiteral("CPT_CODE"), numero))
        ExecuterSQL(kDCompta, QStringLiteral("UPDATE BALANCE SET CPT_CATEG = %1 WHERE CPT_CODE = %2")
                                  .arg(LitteralTexteJet(categorie(numero)), LitteralTexteJet(numero)));
    if (categorie(numero) == u"G" && s.ModificationUnite)
        reecrireUnites(numero, s.Unites);
    if (!Creation && numero != s.Origine.CptCodeNum)
        RafraichirTables({DataModuleBDDCompta().TableLIGNE_ECRITURE(), DataModuleBDDCompta().TableARCHIVAGE(),
                          DataModuleBDDCompta().TableARCHIVAGE_NOTES()});
    if (CompteAnalytiquePossible(numero) && s.CompteAnalytique && !s.GestionAnalytique &&
        s.Origine.CptAna == u"O")
        supprimerAnalytiqueCompte(numero, Fenetre);
    if (s.SupprimerChampsLibres)
        viderChampsLibresCompte(numero, s);
}

} // namespace

TIssueSauvegardeCompte SauvegarderCompte(TZuvTable& Table, const TSaisieSauvegardeCompte& Saisie,
                                         QObject* Fenetre) {
    const QString& numero = Saisie.Numero;
    // One road: the post and the follow-up steps here, then the web copy.
    TEcrituresWeb ecritures(QStringLiteral("Compte %1").arg(numero),
                            QStringLiteral("Erreur lors de la mise à jour du compte web !"));
    bool creation = false, change = false;
    const bool suivi = RepliquerSurBaseWeb(true);
    try {
        definirColonnesDerivees(Table, Saisie);
        creation = Table.State() == dsInsert;
        {
            // The post and the marks of what the web copy is to follow (the account, and its
            // renumbering as an item of its own holding both numbers) in one local transaction: a
            // process ended at any point leaves both or neither. A new number is carried to the
            // dependent tables by the base's cascade.
            TTransactionMarquee bloc;
            if (Table.State() == dsEdit || Table.State() == dsInsert)
                Table.Post();
            if (Saisie.FaireMajCptHtAuto)
                ExecuterSQL(kDCompta,
                            QStringLiteral("UPDATE COMPTE SET CPT_HT_AUTO = %1 WHERE CPT_CODE=%2")
                                .arg(Saisie.CptHtAuto ? QStringLiteral("TRUE") : QStringLiteral("FALSE"),
                                     LitteralTexteJet(numero)));
            if (suivi) {
                if (!creation && numero != Saisie.Origine.CptCodeNum)
                    ecritures.Noter(TGenreRetardWeb::Renumerotation, Saisie.Origine.CptCodeNum, numero);
                ecritures.NoterCompte(numero);
            }
            bloc.Valider();
        }
        change = !creation && compteModifie(Table, Saisie);
        if (numero != Saisie.Origine.CptCodeNum || change || creation)
            RafraichirTables({DataModuleBDDCompta().TableCOMPTE()});
    } catch (const EAbort&) {
        throw;
    } catch (const std::exception& e) {
        ecritures.Abandonner();
        return issueEchec(Table, numero, e);
    }
    if (!suivi) {
        etapesApresSauvegarde(Saisie, creation, Fenetre);
        return {};
    }
    // A follow-up step that fails leaves what the save marked for the catch-up.
    etapesApresSauvegarde(Saisie, creation, Fenetre);
    repliquerCompteWeb(ecritures, Saisie, creation, change);
    return {};
}
