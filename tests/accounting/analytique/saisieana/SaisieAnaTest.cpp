// The analytic entry of a line on the dossier base: keys, typed rows refused or recorded,
// modified and deleted rows with their remainders, the franc entry's two amounts, the split of
// quantities over rows without quantities and the section check with creation.
#include "FixtureSaisieAna.h"

#include "foundation/noyau/U_Test.h"
#include "tests/support/Textes.h"

#include <gtest/gtest.h>

namespace {

class SaisieAna : public FixtureSaisieAna {
protected:
    // Line LeCode of entry Ecr loaded.
    void charger(int Ecr, int LeCode) {
        positionnerEcriture(Ecr);
        s.Charger(LeCode);
    }
    TSaisieAna s;
};

} // namespace

TEST_F(SaisieAna, ChargementDeLaLigne) {
    charger(1, 10);
    EXPECT_EQ(s.Piece, S("P10"));
    EXPECT_EQ(s.Compte, S("60700000"));
    EXPECT_EQ(s.UnCode, S("KG"));
    EXPECT_EQ(s.EcrMon, QChar(u'E'));
    EXPECT_EQ(s.DateEcr, test::jourCompta(2025, 3, 15));
    EXPECT_TRUE(s.Regles.Ligne.Quantites);
    EXPECT_EQ(s.Regles.FSolde, M("100"));
    EXPECT_EQ(s.Regles.SoldeQte2, M("4"));
    EXPECT_EQ(test::messageEGestion([] {
                  TSaisieAna autre;
                  autre.Charger(99);
              }),
              S("Saisie Analytique : ligne analytique \"99\" non trouvée !"));
}

TEST_F(SaisieAna, ClesDeRepartition) {
    // The automatic key of thirds: the last line takes the remaining cent and the quantities left.
    charger(1, 10);
    s.Regles.PreparerLigne();
    EXPECT_TRUE(s.AppliquerCleRepartition(S("TIERS")));
    EXPECT_EQ(rangs(10), L({"A/B 33.33 0 33.33 0 3.333 1.3332", "A/C 33.33 0 33.33 0 3.333 1.3332",
                            "D/E 33.34 0 33.34 0 3.334 1.3336"}));
    EXPECT_EQ(s.Regles.FSolde, Monnaie());
    EXPECT_TRUE(s.Regles.RefusFermeture().isEmpty());
    EXPECT_EQ(s.Lignes().size(), 3);

    // 60 % and 40 % of a line of quantity 10.
    charger(1, 11);
    s.Regles.PreparerLigne();
    EXPECT_FALSE(s.AppliquerCleRepartition(S("SOIXANTE")));
    EXPECT_EQ(rangs(11), L({"A/B 150 0 150 0 6 0", "D/E 100 0 100 0 4 0"}));
    EXPECT_EQ(s.Regles.SoldeQte, Monnaie());
}

TEST_F(SaisieAna, PartNulleDemandeeDansLaRepartition) {
    charger(1, 11);
    s.Regles.PreparerLigne();
    TInterceptionMessages messages;
    messages.AjouterReponse(mrCancel); // asked again
    messages.AjouterReponse(mrOk);
    messages.AjouterSaisie(S("40"));
    EXPECT_FALSE(s.AppliquerCleRepartition(S("ZERO")));
    ASSERT_EQ(messages.Messages().size(), 2);
    for (const TMessageIntercepte& m : messages.Messages()) {
        EXPECT_EQ(m.Titre, S("Répartition"));
        EXPECT_EQ(m.Texte, S("% Section D/E"));
        EXPECT_EQ(m.Saisie, S("40,00")); // what is left
    }
    EXPECT_EQ(rangs(11), L({"A/B 150 0 150 0 6 0", "D/E 100 0 100 0 4 0"}));
}

TEST_F(SaisieAna, LigneSaisieRefuseeOuEnregistree) {
    charger(1, 10);
    s.Regles.PreparerLigne();
    struct Cas {
        const char *quoi, *montant, *qte, *qte2, *message;
    } cas[] = {
        {"montant", "120", nullptr, nullptr, "Le montant saisi ne peut être supérieur à 100,00 !"},
        {"quantité 1", "50", "11", nullptr, "La quantité saisie ne peut être supérieure à 10,0000 !"},
        {"quantité 2", "50", "5", "4.5", "La quantité 2 saisie ne peut être supérieure à 4,0000 !"},
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.quoi);
        if (c.qte)
            s.Regles.Qte = M(c.qte);
        if (c.qte2)
            s.Regles.Qte2 = M(c.qte2);
        TRefusAna refus;
        EXPECT_FALSE(s.ValiderLigne(S("A"), S("B"), QString(), M(c.montant), refus));
        EXPECT_EQ(refus.Message, S(c.message));
        // The proposed values are back and nothing is written.
        EXPECT_EQ(s.Regles.Montant, M("100"));
        EXPECT_EQ(s.Regles.Qte, M("10"));
        EXPECT_EQ(s.Regles.Qte2, M("4"));
        EXPECT_EQ(s.Regles.Pourcentage, M("100"));
        EXPECT_TRUE(rangs(10).isEmpty());
    }
    // 60.00 typed: the quantities follow the amount; the next row proposes what is left.
    TRefusAna refus;
    ASSERT_TRUE(s.ValiderLigne(S("A"), S("B"), QString(), M("60"), refus));
    EXPECT_EQ(rangs(10), L({"A/B 60 0 60 0 6 2.4"}));
    EXPECT_EQ(s.Regles.Montant, M("40"));
    EXPECT_EQ(s.Regles.Qte, M("4"));
    EXPECT_EQ(s.Regles.Pourcentage, M("40"));
    // A zero amount records nothing.
    EXPECT_FALSE(s.ValiderLigne(S("D"), S("E"), QString(), Monnaie(), refus));
    EXPECT_FALSE(refus);
    EXPECT_EQ(rangs(10).size(), 1);
}

TEST_F(SaisieAna, EcritureEchoueeSansToucherAuxSoldes) {
    charger(1, 10);
    s.Regles.PreparerLigne();
    // The analytic lines' table gone: the writing fails.
    executerDossier(QStringLiteral("DROP TABLE ANALYTIQUE"));
    TRefusAna refus;
    EXPECT_ANY_THROW(s.ValiderLigne(S("A"), S("B"), QString(), M("60"), refus));
    EXPECT_EQ(s.Regles.FSolde, M("100"));
    EXPECT_EQ(s.Regles.SoldeQte, M("10"));
    EXPECT_FALSE(s.Regles.RefusFermeture().isEmpty());
}

TEST_F(SaisieAna, LigneModifieePuisSupprimee) {
    charger(1, 10);
    s.Regles.PreparerLigne();
    TRefusAna refus;
    ASSERT_TRUE(s.ValiderLigne(S("A"), S("B"), QString(), M("60"), refus));
    ASSERT_TRUE(s.ValiderLigne(S("D"), S("E"), QString(), M("40"), refus));
    ASSERT_EQ(s.Regles.FSolde, Monnaie());
    const QList<TLigneAnalytiqueSaisie> lignes = s.Lignes();
    ASSERT_EQ(lignes.size(), 2);

    // The first row modified: its shares are given back, then it is updated, not duplicated.
    TLigneAnalytiqueSaisie l;
    ASSERT_TRUE(s.ModifierLigne(lignes[0].AnaCode, &l));
    EXPECT_EQ(l.SecLib, S("Bureau"));
    EXPECT_EQ(s.ChaineRev, S("A/B/"));
    EXPECT_EQ(s.Regles.FSolde, M("60"));
    EXPECT_EQ(s.Regles.SoldeQte, M("6"));
    EXPECT_EQ(s.Regles.RefusFermeture(), S("Veuillez valider la ligne en cours !"));
    EXPECT_FALSE(s.ModifierLigne(lignes[1].AnaCode)); // one row at a time
    EXPECT_FALSE(s.SupprimerLigne(lignes[1].AnaCode));
    ASSERT_TRUE(s.ValiderLigne(S("A"), S("C"), QString(), M("60"), refus));
    EXPECT_EQ(rangs(10), L({"A/C 60 0 60 0 6 2.4", "D/E 40 0 40 0 4 1.6"}));
    EXPECT_EQ(s.Regles.FSolde, Monnaie());
    EXPECT_FALSE(s.Regles.ModifEnCours());

    // Deleting asks first; No keeps the row.
    TInterceptionMessages messages;
    messages.AjouterReponse(mrNo);
    EXPECT_FALSE(s.SupprimerLigne(lignes[1].AnaCode));
    EXPECT_EQ(messages.Textes(), QStringList{S("Etes-vous-sûr ?")});
    EXPECT_EQ(rangs(10).size(), 2);
    // Yes: its amount and quantities are left again and proposed.
    ASSERT_TRUE(s.SupprimerLigne(lignes[1].AnaCode));
    EXPECT_EQ(rangs(10), L({"A/C 60 0 60 0 6 2.4"}));
    EXPECT_EQ(s.Regles.FSolde, M("40"));
    EXPECT_EQ(s.Regles.SoldeQte, M("4"));
    EXPECT_EQ(s.Regles.SoldeQte2, M("1.6"));
    EXPECT_EQ(s.Regles.Montant, M("40"));

    // Loading the line again gives the same remainders.
    TSaisieAna autre;
    autre.Charger(10);
    EXPECT_EQ(autre.Regles.FSolde, M("40"));
    EXPECT_EQ(autre.Regles.SoldeQte2, M("1.6"));
}

TEST_F(SaisieAna, EcritureEnFrancs) {
    charger(2, 12);
    EXPECT_TRUE(s.MonnaieDifferente());
    EXPECT_FALSE(s.Regles.Ligne.Quantites && s.Regles.Ligne.Qte != Monnaie());
    s.Regles.PreparerLigne();
    TRefusAna refus;
    ASSERT_TRUE(s.ValiderLigne(S("D"), S("E"), QString(), M("655.96"), refus));
    // Credit side: the francs in ANA_CRE_ORG, the euros in ANA_CRE_PIV.
    EXPECT_EQ(rangs(12), L({"D/E 0 655.96 0 100 0 0"}));
    EXPECT_EQ(s.MontantPivot(M("6.56")), M("1"));
}

TEST_F(SaisieAna, QuantitesRepartiesSurLesLignesSansQuantite) {
    for (const char* m : {"30", "30", "40"})
        executerDossier(
            QStringLiteral(
                "INSERT INTO ANALYTIQUE (LE_CODE, ANA_N1, ANA_N2, ANA_N3, ANA_DEB_ORG, ANA_DEB_PIV, "
                "ANA_CRE_ORG, ANA_CRE_PIV, ANA_QTE, ANA_QTE2) VALUES (10, \"A\", \"B\", \"\", %1, %1, 0, 0, "
                "0, 0)")
                .arg(QLatin1String(m)));
    charger(1, 10);
    EXPECT_EQ(rangs(10), L({"A/B 30 0 30 0 3 1.2", "A/B 30 0 30 0 3 1.2", "A/B 40 0 40 0 4 1.6"}));
    EXPECT_EQ(s.Regles.FSolde, Monnaie());
    EXPECT_EQ(s.Regles.SoldeQte, Monnaie());
    EXPECT_EQ(s.Regles.SoldeQte2, Monnaie());
}

TEST_F(SaisieAna, VerificationDesSections) {
    charger(1, 10);
    TInterceptionMessages messages;
    // An existing section gives its label.
    EXPECT_EQ(s.VerifierSections(S("A"), S("C"), QString()).Libelle, S("Chantier"));
    EXPECT_TRUE(messages.Messages().isEmpty());
    // An empty level.
    EXPECT_EQ(s.VerifierSections(S("A"), QString(), QString()).NiveauFocus, 1);
    EXPECT_EQ(messages.Textes(), QStringList{S("Tous les niveaux doivent être précisés !")});
    // A missing section refused, then created with the label typed.
    messages.Vider();
    messages.AjouterReponse(mrNo);
    EXPECT_EQ(s.VerifierSections(S("A"), S("Z"), QString()).NiveauFocus, 1);
    EXPECT_EQ(messages.Textes(),
              QStringList{S("La chaine de section A / Z /  n'existe pas. Voulez-vous la créer ?")});
    messages.Vider();
    messages.AjouterReponse(mrYes);
    messages.AjouterReponse(mrOk);
    messages.AjouterSaisie(S("Zone"));
    const TVerificationSections v = s.VerifierSections(S("A"), S("Z"), QString());
    EXPECT_EQ(v.NiveauFocus, 0);
    EXPECT_EQ(v.Libelle, S("Zone"));
    EXPECT_EQ(valeurDossier(
                  QStringLiteral("SELECT SEC_LIB FROM SECTION_ANA WHERE SEC_N1 = \"A\" AND SEC_N2 = \"Z\"")),
              S("Zone"));

    // The code lists: level 1, then level 2 under the code typed above.
    using P = std::pair<QString, QString>;
    EXPECT_EQ(s.CodesNiveau(1, QString(), QString()),
              (QList<P>{{S("A"), S("Atelier")}, {S("D"), S("Dépôt")}}));
    EXPECT_EQ(s.CodesNiveau(2, S("A"), QString()),
              (QList<P>{{S("B"), S("Bureau")}, {S("C"), S("Chantier")}, {S("Z"), S("Zone")}}));
    // A typed code reaches SQL as a literal.
    EXPECT_TRUE(s.CodesNiveau(2, S("A\" OR \"\"=\""), QString()).isEmpty());
}

TEST_F(SaisieAna, SectionsIndependantesParNiveau) {
    // The same model loaded first on the hierarchical dossier, as the kept window is.
    charger(1, 10);
    TZuvTable* p = DataModuleBDDCompta().TablePARAMETRE();
    p->Edit();
    p->FieldByName(QStringLiteral("PAR_ANA_NON_HIERARCHIQUE"))->SetAsBoolean(true);
    p->Post();
    charger(1, 10);
    EXPECT_FALSE(s.Hierarchique);
    TInterceptionMessages messages;
    // Each level's code is looked up alone: B exists (under A), Z does not.
    messages.AjouterReponse(mrNo);
    EXPECT_EQ(s.VerifierSections(S("D"), S("Z"), QString()).NiveauFocus, 2);
    EXPECT_EQ(messages.Textes(), QStringList{S("La section Z n'existe pas. Voulez-vous la créer ?")});
    messages.Vider();
    messages.AjouterReponse(mrYes);
    messages.AjouterReponse(mrOk);
    messages.AjouterSaisie(S("Zone"));
    EXPECT_EQ(s.VerifierSections(S("D"), S("Z"), QString()).NiveauFocus, 0);
    EXPECT_EQ(valeurDossier(
                  QStringLiteral("SELECT SEC_LIB FROM SECTION_ANA WHERE SEC_N1 = \"\" AND SEC_N2 = \"Z\"")),
              S("Zone"));
    EXPECT_EQ(s.VerifierSections(S("A"), S("B"), QString()).NiveauFocus, 0);

    using P = std::pair<QString, QString>;
    EXPECT_EQ(s.CodesNiveau(1, QString(), QString()),
              (QList<P>{{S("A"), S("Atelier")}, {S("D"), S("Dépôt")}}));
    QStringList niveau2;
    for (const P& c : s.CodesNiveau(2, S("D"), QString()))
        niveau2 << c.first;
    EXPECT_EQ(niveau2, QStringList({S("B"), S("C"), S("E"), S("Z")}));

    // The rows are read without the section join (D/Z is no hierarchical section).
    s.Regles.PreparerLigne();
    TRefusAna refus;
    ASSERT_TRUE(s.ValiderLigne(S("D"), S("Z"), QString(), M("100"), refus));
    ASSERT_EQ(s.Lignes().size(), 1);
    EXPECT_EQ(s.Lignes()[0].N2, S("Z"));
}
