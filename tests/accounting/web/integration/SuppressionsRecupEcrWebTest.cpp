// The deletions the client asked for on the web, without the window: the check of each local
// entry, its confirmation and its hint.
#include "FixtureRecupEcrWeb.h"

#include "platform/Plateforme.h"
#include "platform/dataset/TMemDataSet.h"
#include "tests/support/Textes.h"

#include <gtest/gtest.h>

namespace {

class SuppressionsRecupEcrWeb : public FixtureSuppressionsRecupEcrWeb {
protected:
    void SetUp() override {
        FixtureSuppressionsRecupEcrWeb::SetUp();
        if (HasFatalFailure())
            return;
        modele.Preparer();
        modele.Superviseur = false;
        modele.ChargerSuppressions();
    }
    static TEnteteSuppression entete(int ecr) {
        auto q = CreerObjetRequete(
            QStringLiteral("DB_D_COMPTA"),
            QStringLiteral("SELECT ECR_ANNEE, ECR_MOIS, JNL_DATE_BLOQ, ECR_COL_BLOQUE, "
                           "ECR_DATE_VAL FROM JOURNAL INNER JOIN ECRITURE ON JOURNAL.JNL_CODE "
                           "= ECRITURE.JNL_CODE WHERE ECR_CODE = %1")
                .arg(ecr));
        TEnteteSuppression e;
        e.ECR_CODE = ecr;
        e.ECR_ANNEE = q->Fields(0)->AsInteger();
        e.ECR_MOIS = q->Fields(1)->AsInteger();
        e.JNL_DATE_BLOQ = q->Fields(2)->IsNull() ? 0 : q->Fields(2)->AsDateTime();
        e.ECR_COL_BLOQUE = q->Fields(3)->AsString();
        e.ECR_DATE_VAL = q->Fields(4)->IsNull() ? 0 : q->Fields(4)->AsDateTime();
        return e;
    }

    TRecupEcrWeb modele;
};

TEST_F(SuppressionsRecupEcrWeb, CheckCodeOfEachEntryInOrder) {
    const struct {
        int ecr;
        int code;
        int codeSuperviseur;
        const char* texte;
    } cas[] = {{501, 11, 11, "Ecriture validée par l'édition définitive !"},
               {502, 20, 20, "Journal bloqué !"},
               {503, 19, 19, "Ecriture bloquée !"},
               {504, 22, 22, "Ecriture validée !"},
               {505, 23, 0, "Compte supervisé mais collaborateur non superviseur!"},
               {506, 0, 0, ""},
               {507, 14, 14, "Date incorrecte !"}};
    for (const auto& c : cas) {
        SCOPED_TRACE(c.ecr);
        EXPECT_EQ(CodeControleSuppression(entete(c.ecr), false), c.code);
        EXPECT_EQ(CodeControleSuppression(entete(c.ecr), true), c.codeSuperviseur);
        EXPECT_EQ(modele.CodeSuppression(c.ecr), c.code);
        EXPECT_EQ(TexteCodeSuppression(c.code), S(c.texte));
    }
    // A dossier in supervised entry lets anyone delete on a supervised account.
    executerDossier(QStringLiteral("UPDATE PARAMETRE_COMPTA SET PAR_SAISIE_SUPERV = \"O\""));
    DataModuleBDDCompta().TablePARAMETRE()->Refresh();
    EXPECT_EQ(CodeControleSuppression(entete(505), false), 0);
    // An entry without line has no date: the check fails.
    TEnteteSuppression vide = entete(506);
    vide.ECR_CODE = 999;
    EXPECT_EQ(CodeControleSuppression(vide, false), 14);
}

TEST_F(SuppressionsRecupEcrWeb, LoadingListsEntriesAndConfirmsOnlyCodeZero) {
    EXPECT_TRUE(modele.SuppressionsListees);
    // Only positive integers that name an entry of the local base are listed.
    EXPECT_EQ(liste(modele.ListeSupEcr), QStringLiteral("501 502 503 504 505 506 507"));
    EXPECT_EQ(liste(modele.FListeSupEcrCoche), QStringLiteral("506"));

    TMemDataSet& t = *modele.kbmMemTableSupEcr;
    EXPECT_EQ(t.RecordCount(), 8);
    ASSERT_TRUE(t.Locate(QStringLiteral("ECR_CODE"), 506));
    // The lines of an entry in day order, DebutEcr on the first only.
    EXPECT_TRUE(t.FieldByName(QStringLiteral("DebutEcr"))->AsBoolean());
    EXPECT_EQ(t.FieldByName(QStringLiteral("LE_LIB"))->AsString(), QStringLiteral("Contrepartie"));
    EXPECT_EQ(t.FieldByName(QStringLiteral("DateEcr"))->AsDateTime(), test::jourCompta(2025, 5, 3));
    EXPECT_EQ(t.FieldByName(QStringLiteral("LE_LET_AFF"))->AsString(), QString());
    t.Next();
    EXPECT_FALSE(t.FieldByName(QStringLiteral("DebutEcr"))->AsBoolean());
    EXPECT_EQ(t.FieldByName(QStringLiteral("LE_LET_AFF"))->AsString(), QStringLiteral("AA*"));
    EXPECT_EQ(t.FieldByName(QStringLiteral("LE_DEB_PIV"))->AsCurrency(), test::euros("10"));
    // A line's GED reference of a "B" journal; the invalid date stays empty.
    ASSERT_TRUE(t.Locate(QStringLiteral("ECR_CODE"), 502));
    EXPECT_EQ(t.FieldByName(QStringLiteral("REF_GED"))->AsString(), QStringLiteral("GED;77"));
    EXPECT_EQ(t.FieldByName(QStringLiteral("ErreurEcriture"))->AsInteger(), 20);
    ASSERT_TRUE(t.Locate(QStringLiteral("ECR_CODE"), 507));
    EXPECT_TRUE(t.FieldByName(QStringLiteral("DateEcr"))->IsNull());

    // Rows cannot be deleted.
    EXPECT_THROW(t.Delete(), EAbort);
    EXPECT_EQ(t.RecordCount(), 8);
}

TEST_F(SuppressionsRecupEcrWeb, ToggleRefusesNonZeroCodesAndHintsTellTheOutcome) {
    const QString refus =
        S("Vous ne pouvez pas selectionner cette écriture car sa suppression est interdite.\r\n");
    // A refused entry is never confirmed, by space (silent) or double click (reported).
    EXPECT_EQ(modele.BasculerSuppression(501, false), QString());
    EXPECT_EQ(modele.BasculerSuppression(501, true),
              refus + S("Ecriture validée par l'édition définitive !"));
    EXPECT_EQ(modele.BasculerSuppression(505, true),
              refus + S("Compte supervisé mais collaborateur non superviseur!"));
    EXPECT_EQ(liste(modele.FListeSupEcrCoche), QStringLiteral("506"));
    EXPECT_EQ(
        modele.TexteIndicationSuppression(501),
        S("Ecriture non supprimable. Ecriture validée par l'édition définitive !\r\nLa suppression sera "
          "annulée dans i-Ordane Vantor."));
    EXPECT_EQ(modele.TexteIndicationSuppression(506),
              S("Cette écriture sera supprimée de Comptabilité Vantor."));

    EXPECT_EQ(modele.BasculerSuppression(506, false), QString());
    EXPECT_EQ(liste(modele.FListeSupEcrCoche), QString());
    EXPECT_EQ(modele.TexteIndicationSuppression(506), S("La suppression sera annulée dans i-Ordane Vantor."));
    EXPECT_EQ(modele.BasculerSuppression(506, true), QString());
    EXPECT_EQ(liste(modele.FListeSupEcrCoche), QStringLiteral("506"));

    // On validation every listed deletion not confirmed is restored on the web.
    modele.ListerSuppressionsNonConfirmees();
    EXPECT_EQ(liste(modele.FListeSupEcrNonCoche), QStringLiteral("501 502 503 504 505 507"));
}

} // namespace
