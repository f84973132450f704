// The analytic entry's dossier: two hierarchical levels ("Activité", "Site") with the sections
//   A Atelier / A B Bureau / A C Chantier / D Dépôt / D E Entrepôt,
// quantities kept, the purchase account 60700000 analytic and quantity-managed, three keys:
//   TIERS (automatic): 33.33 % to A/B, A/C and D/E;
//   SOIXANTE: 60 % to A/B, 40 % to D/E;
//   ZERO: 60 % to A/B, 0 % to D/E (the second share is asked);
// and the lines of entry 1 (euros, March 2025) and entry 2 (francs):
//   10: debit 100.00, quantities 10 and 4;   11: debit 250.00, quantity 10;
//   12: credit 655.96 francs (100.00 euros).
#pragma once
#include "accounting/entries/analytique/U_SaisieAna.h"
#include "data/U_ZuvQuery.h"
#include "data/U_ZuvTable.h"
#include "foundation/noyau/U_UtilsDivers.h"
#include "tests/accounting/support/FixtureCompta.h"

// Base: FixtureDossierCompta, or FixtureBaseWeb for the web copy.
template <class Base> class FixtureSaisieAnaSur : public Base {
protected:
    void completerDossier(TJetStore& base) override {
        Base::completerDossier(base);
        base.executer(
            QStringLiteral("UPDATE PARAMETRE_COMPTA SET PAR_NIV_ANA = 2, PAR_ANA6 = TRUE, PAR_QTE = TRUE, "
                           "PAR_ANA_LIB_N1 = \"Activité\", PAR_ANA_LIB_N2 = \"Site\", "
                           "PAR_ANA_NON_HIERARCHIQUE = FALSE"));
        base.executer(QStringLiteral(
            "UPDATE COMPTE SET CPT_ANA = \"O\", CPT_QTE = \"O\" WHERE CPT_CODE = \"60700000\""));
        const struct {
            const char *n1, *n2, *lib;
        } sections[] = {{"A", "", "Atelier"},
                        {"A", "B", "Bureau"},
                        {"A", "C", "Chantier"},
                        {"D", "", "Dépôt"},
                        {"D", "E", "Entrepôt"}};
        for (const auto& c : sections)
            base.executer(
                QStringLiteral(
                    "INSERT INTO SECTION_ANA (SEC_N1, SEC_N2, SEC_N3, SEC_LIB) VALUES (?, ?, \"\", ?)"),
                {QString::fromLatin1(c.n1), QString::fromLatin1(c.n2), QString::fromUtf8(c.lib)});
        const struct {
            const char *code, *lib;
            bool automatique;
        } cles[] = {{"TIERS", "Trois tiers", true},
                    {"SOIXANTE", "Soixante quarante", false},
                    {"ZERO", "Part à saisir", false}};
        for (const auto& c : cles)
            base.executer(
                QStringLiteral("INSERT INTO CLE_REPARTITION (CR_CODE, CR_LIB, CR_AUTO) VALUES (?, ?, ?)"),
                {QString::fromLatin1(c.code), QString::fromUtf8(c.lib), c.automatique});
        const struct {
            const char* cle;
            int ordre;
            double pourcentage;
            const char *n1, *n2;
        } lignesCles[] = {{"TIERS", 1, 33.33, "A", "B"}, {"TIERS", 2, 33.33, "A", "C"},
                          {"TIERS", 3, 33.33, "D", "E"}, {"SOIXANTE", 1, 60, "A", "B"},
                          {"SOIXANTE", 2, 40, "D", "E"}, {"ZERO", 1, 60, "A", "B"},
                          {"ZERO", 2, 0, "D", "E"}};
        for (const auto& l : lignesCles)
            base.executer(
                QStringLiteral(
                    "INSERT INTO LIGNE_REPARTITION (CR_CODE, LR_ORDRE, LR_REPARTITION, LR_N1, LR_N2, "
                    "LR_N3) VALUES (?, ?, ?, ?, ?, \"\")"),
                {QString::fromLatin1(l.cle), l.ordre, l.pourcentage, QString::fromLatin1(l.n1),
                 QString::fromLatin1(l.n2)});
        for (const char* ecriture : {"1, \"E\"", "2, \"F\""})
            base.executer(
                QStringLiteral(
                    "INSERT INTO ECRITURE (ECR_CODE, ECR_MON, ECR_ANNEE, ECR_MOIS, JNL_CODE, ECR_STATUT) "
                    "VALUES (%1, 2025, 3, \"OD\", 0)")
                    .arg(QLatin1String(ecriture)));
        const struct {
            int code, ecr;
            const char *deb, *cre, *qte, *qte2;
        } lignes[] = {
            {10, 1, "100", "0", "10", "4"}, {11, 1, "250", "0", "10", "0"}, {12, 2, "0", "655.96", "0", "0"}};
        for (const auto& l : lignes)
            base.executer(
                QStringLiteral(
                    "INSERT INTO LIGNE_ECRITURE (LE_CODE, ECR_CODE, LE_ORDRE, LE_JOUR, LE_PIECE, LE_LIB, "
                    "CPT_CODE, LE_DEB_ORG, LE_CRE_ORG, LE_DEB_PIV, LE_CRE_PIV, LE_QTE, LE_QTE2, "
                    "UN_CODE, UN_CODE2, LE_TAUX) VALUES (%1, %2, %1, 15, \"P%1\", \"Achat %1\", "
                    "\"60700000\", %3, %4, %3, %4, %5, %6, \"KG\", \"L\", 1)")
                    .arg(l.code)
                    .arg(l.ecr)
                    .arg(QLatin1String(l.deb), QLatin1String(l.cre), QLatin1String(l.qte),
                         QLatin1String(l.qte2)));
    }

    // The data module's entry positioned on entry Ecr, as the entry engine leaves it.
    static void positionnerEcriture(int Ecr) {
        ASSERT_TRUE(DataModuleBDDCompta().TableECRITURE()->Locate(QStringLiteral("ECR_CODE"), QVariant(Ecr)));
    }

    // The rows of a line in code order, each "N1/N2 debit credit debit_piv credit_piv qte qte2".
    static QStringList rangs(int LeCode) {
        auto q = CreerObjetRequete(
            QStringLiteral("DB_D_COMPTA"),
            QStringLiteral("SELECT * FROM ANALYTIQUE WHERE LE_CODE = %1 ORDER BY ANA_CODE").arg(LeCode));
        QStringList r;
        const auto n = [&q](const char* c) {
            return QString::number(q->FieldByName(QString::fromLatin1(c))->AsCurrency().versDouble());
        };
        for (q->First(); !q->Eof(); q->Next())
            r << QStringList{q->FieldByName(QStringLiteral("ANA_N1"))->AsString() + u'/' +
                                 q->FieldByName(QStringLiteral("ANA_N2"))->AsString(),
                             n("ANA_DEB_ORG"),
                             n("ANA_CRE_ORG"),
                             n("ANA_DEB_PIV"),
                             n("ANA_CRE_PIV"),
                             n("ANA_QTE"),
                             n("ANA_QTE2")}
                     .join(u' ');
        return r;
    }
    static QStringList L(std::initializer_list<const char*> textes) {
        QStringList r;
        for (const char* t : textes)
            r << QString::fromUtf8(t);
        return r;
    }
    static Monnaie M(const char* t) { return test::euros(t); }
};

using FixtureSaisieAna = FixtureSaisieAnaSur<FixtureDossierCompta>;
