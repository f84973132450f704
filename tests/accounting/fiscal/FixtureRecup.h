// A small dossier for the fillers of detail files: the generated firm of the applications'
// fixture (exercise 01/01/2025-31/12/2025, review date 31/12/2025) whose dossier gets, before it
// opens, the accounts and entry lines below and, in its review base, the annex items of
// CENTRAL_ANNEXE_ORI; the statement models go to a folder of the test as RepEtat.
#pragma once
#include "accounting/fiscal/U_EtatCourant.h"
#include "accounting/fiscal/U_FichierDetail.h"
#include "accounting/fiscal/U_RecupDetail.h"
#include "foundation/noyau/U_Executer.h"
#include "platform/CodePages.h"
#include "platform/DateJour.h"
#include "tests/accounting/support/MessageGestion.h"
#include "tests/environment/donnees/applis/FixtureApplis.h"

#include <QtCore/QDir>
#include <QtCore/QFile>

class FixtureRecup : public FixtureApplis {
protected:
    void SetUp() override {
        FixtureApplis::SetUp();
        if (HasFatalFailure())
            return;
        EnregistrerRecuperationsDetail();
        remplirCompta(TJetStore(repertoireDossier() + QStringLiteral("/D_COMPTA.MDB")));
        remplirRevision(TJetStore(repertoireDossier() + QStringLiteral("/D_REVISION.MDB")));
        ouvrirDossierCompta();
        RepEtat = dossier.fichier(QStringLiteral("Etats"));
        QDir().mkpath(RepEtat + QStringLiteral("/2025"));
    }
    void TearDown() override {
        DefinirEtatCourant(nullptr);
        FixtureApplis::TearDown();
    }

    static double jour(int a, int m, int j) { return DateEnJour(QDate(a, m, j)); }

    // Accounts (with an assimilated one) and one entry line per entry, labelled by what it tests.
    static void remplirCompta(TJetStore s) {
        const struct {
            const char *code, *libelle, *assimile;
        } comptes[] = {{"61000000", "Sous-traitance", "67500000"}, {"67100000", "Pénalités", ""},
                       {"67400000", "Charge hors racine", ""},     {"77100000", "Produits exceptionnels", ""},
                       {"77200000", "Produits antérieurs", ""},    {"79700000", "Transferts", ""},
                       {"75800000", "Produits divers", ""},        {"79900000", "Produits hors borne", ""},
                       {"65400000", "Pertes sur créances", ""},    {"69900000", "Charges hors borne", ""},
                       {"79100000", "Transferts B", ""},           {"80100000", "Produits B", ""},
                       {"64890000", "Charges 6489", ""},           {"80500000", "Charges 805", ""}};
        for (const auto& c : comptes)
            s.executer(QStringLiteral(
                           "INSERT INTO COMPTE (CPT_CODE, CPT_LIB, CPT_COL, CPT_ACT, CPT_QTE, CPT_ASSIMILE) "
                           "VALUES (?, ?, FALSE, \"N\", \"N\", ?)"),
                       {QString::fromLatin1(c.code), QString::fromUtf8(c.libelle),
                        *c.assimile ? QVariant(QString::fromLatin1(c.assimile)) : QVariant()});
        const struct {
            int annee, mois, jour;
            const char *compte, *libelle;
            double debit, credit;
        } lignes[] = {
            {2025, 3, 10, "67100000", "Amende; pénalité", 1234.5, 0}, // ";" in a label
            {2025, 4, 5, "67100000", "Annulation", 0, 200},           // credit only: a negative charge
            {2025, 5, 1, "67100000", "Les deux", 50, 30},   // debit and credit: the debit for a charge
            {2025, 6, 15, "61000000", "Cession", 300, 0},   // assimilated to 675
            {2025, 7, 1, "67400000", "Hors racine", 99, 0}, // in the 2053 bounds, not a 2053 root
            {2025, 8, 1, "77100000", "Produit", 0, 500},
            {2025, 8, 2, "77100000", "Produit et débit", 10, 40}, // the credit for a product
            {2025, 9, 1, "79700000", "Transfert", 0, 70},         // 797: out of the 2053 products
            {2025, 11, 20, "67100000", "Novembre", 10, 0},        // after an end date of 31/10
            {2026, 1, 5, "67100000", "Hors exercice", 5, 0},      // never
            {2025, 9, 10, "77200000", "Crédit", 0, 100},          // with the next one: a zero balance
            {2025, 9, 11, "77200000", "Débit", 100, 0},
            {2025, 2, 12, "75800000", "Divers", 0, 120.25},
            {2025, 2, 13, "79900000", "Hors borne", 0, 80}, // 799: out of 2035A_DET1-1
            {2025, 2, 14, "65400000", "Perte", 45, 0},
            {2025, 2, 15, "69900000", "Hors borne", 60, 0}, // 699: out of 2035A_DET2-1
            {2025, 2, 16, "79100000", "Transfert B", 0, 25},
            {2025, 2, 17, "80100000", "Produit B", 5, 15},
            {2025, 2, 18, "64890000", "Charge B", 0, 35}, // 2035B_DET2-1: the credit negated
            {2025, 2, 19, "80500000", "Charge N", 12, 0},
        };
        int ecriture = 1000;
        for (const auto& l : lignes) {
            ++ecriture;
            s.executer(QStringLiteral(
                           "INSERT INTO ECRITURE (ECR_CODE, ECR_ANNEE, ECR_MOIS, JNL_CODE) VALUES (?, ?, ?, "
                           "\"OD\")"),
                       {ecriture, l.annee, l.mois});
            s.executer(
                QStringLiteral("INSERT INTO LIGNE_ECRITURE (ECR_CODE, LE_ORDRE, LE_JOUR, CPT_CODE, LE_LIB, "
                               "LE_DEB_PIV, LE_CRE_PIV) VALUES (?, 1, ?, ?, ?, ?, ?)"),
                {ecriture, l.jour, QString::fromLatin1(l.compte), QString::fromUtf8(l.libelle), l.debit,
                 l.credit});
        }
    }

    // The annex items: annex number, next exercise, label, amount, dates, account, order.
    static void remplirRevision(TJetStore s) {
        const struct {
            int annexe;
            bool np1;
            const char* libelle;
            double montant, debut, fin;
            const char* compte;
            int ordre;
        } items[] = {
            {0, false, "Assurance", 300, 0, 0, "48660000", 2}, // column 2, no dates
            {0, false, "Loyer; janvier", 1500.5, jour(2026, 1, 1), jour(2026, 1, 31), "48600000",
             1},                                                // column 1
            {0, false, "Abonnement", 120, 0, 0, "48680000", 3}, // column 3
            {0, false, "Ignoré", 50, 0, 0, "48700000", 4},      // no column for a CCA
            {0, true, "Exercice suivant", 10, 0, 0, "48600000", 5},
            {1, false, "Subvention", 1000, 0, 0, "19400000", 1}, // column 1 for a PCA
            {1, false, "Avance", 200, 0, 0, "48760000", 2},
            {2, false, "Électricité; EDF", 250.75, 0, 0, "40810000", 1},
            {2, false, "Gaz", 80, 0, 0, "40810000", 2},
        };
        for (const auto& i : items)
            s.executer(
                QStringLiteral(
                    "INSERT INTO CENTRAL_ANNEXE_ORI (CAO_ANNEXE, CAO_NP1, CAO_LIB, CAO_MT, CAO_DATE_DEB, "
                    "CAO_DATE_FIN, CPT_CODE, CODE_ORI) VALUES (?, ?, ?, ?, ?, ?, ?, ?)"),
                {i.annexe, i.np1, QString::fromUtf8(i.libelle), i.montant, i.debut, i.fin,
                 QString::fromLatin1(i.compte), i.ordre});
    }

    // A model of the vintage 2025, or the firm's personal one, in Windows-1252 with CR LF.
    void modele(const QString& nomDetail, const QString& texte, bool personnel = false) {
        const QString rep = personnel ? RepEtat + QStringLiteral("/PERS") : RepEtat + QStringLiteral("/2025");
        QDir().mkpath(rep);
        ecrire(rep + u'/' + nomDetail + QStringLiteral(".det"), UnicodeVersAnsi(texte));
    }
    static void ecrire(const QString& chemin, const QByteArray& octets) {
        QFile f(chemin);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(octets);
    }
    static QString copie(const QString& nomDetail, int millesime = 2025) {
        return RepertoireDossierCourant() + QStringLiteral("/%1_%2.det").arg(nomDetail).arg(millesime);
    }
    static QStringList lignes(const QString& chemin) { return LireFichierDetail(chemin).Lignes; }

    static void etat(int millesime, double dateFin = 0) {
        DefinirEtatCourant(std::make_shared<TEtatCourantFixe>(millesime, dateFin));
    }
    // Creates a filler by name and runs it with that parameter; the filler for what it answers.
    static std::unique_ptr<TExecuter> executer(const QString& nom, const QString& param = QString()) {
        std::unique_ptr<TExecuter> e = CreerExecuter(nom);
        if (!e)
            throw std::runtime_error("classe non enregistrée : " + nom.toStdString());
        e->Param = param;
        e->Executer();
        return e;
    }
};
