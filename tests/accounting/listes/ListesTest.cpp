// Due dates and analytic lines of entry lines: the lists and the engine's adders, the insertion of
// one analytic row with its pivot amount, distribution keys, the caches of an entry, and the web
// base copies.
#include "tests/accounting/support/FixtureCompta.h"

#include "accounting/entries/U_CacheEcriture.h"
#include "accounting/entries/U_GenEcr.h"
#include "accounting/entries/U_ListesEcriture.h"
#include "foundation/noyau/U_UtilsDivers.h"
#include "foundation/texte/U_UtilsDiversTexte.h"

#include <gtest/gtest.h>

namespace {

using test::euros;
using test::jourCompta;
using test::messageEGestion;

// An engine whose cache holds lines already in the base, as after their writing.
class TMoteurListes : public TGenererEcriture {
public:
    int cacher(int leCode, const QString& compte = QStringLiteral("60700000")) {
        ecriture_.ECR_ANNEE = 2025;
        ecriture_.ECR_MOIS = 5;
        TLigneEcriture l;
        l.LE_CODE = leCode;
        l.CPT_CODE = compte;
        ajouterLigneCache(l);
        return GetNbLignes() - 1;
    }
    void ecartConv(int leCode) { ligneEcartConv_.LE_CODE = leCode; }
};

// The dossier keeps analytics on three levels, for every class of account.
template <class Base> class FixtureListesBase : public Base {
protected:
    void completerDossier(TJetStore& base) override {
        Base::completerDossier(base);
        base.executer(QStringLiteral(
            "UPDATE PARAMETRE_COMPTA SET PAR_NIV_ANA = 3, PAR_ANA12345 = TRUE, PAR_ANA6 = TRUE, "
            "PAR_ANA7 = TRUE"));
    }

    static int inserer(const QString& sql) {
        return int(ExecuterSQLInsert(QStringLiteral("DB_D_COMPTA"), sql, true));
    }
    // An entry of May 2025 in a currency, and one of its lines.
    static int ecriture(QChar monnaie, int mois = 5) {
        return inserer(
            QStringLiteral(
                "INSERT INTO ECRITURE (ECR_ANNEE, ECR_MOIS, ECR_MON, JNL_CODE) VALUES (2025, %1, %2, "
                "\"OD\")")
                .arg(mois)
                .arg(LitteralTexteJet(QString(monnaie))));
    }
    static int ligne(int ecr, const char* debit, const char* credit = "0", double taux = 1.0, int jour = 15) {
        return inserer(
            QStringLiteral("INSERT INTO LIGNE_ECRITURE (ECR_CODE, LE_ORDRE, LE_JOUR, CPT_CODE, LE_DEB_ORG, "
                           "LE_CRE_ORG, LE_TAUX) VALUES (%1, 0, %2, \"60700000\", %3, %4, %5)")
                .arg(ecr)
                .arg(jour)
                .arg(QLatin1String(debit), QLatin1String(credit), FlottantEnTexteSQL(taux)));
    }
    // The analytic rows of a line in code order: "N1/N2/N3 D<debit>" or "... C<credit>".
    static QStringList rowsAna(int leCode) {
        auto q = CreerObjetRequete(
            QStringLiteral("DB_D_COMPTA"),
            QStringLiteral("SELECT ANA_N1, ANA_N2, ANA_N3, ANA_DEB_ORG, ANA_CRE_ORG FROM ANALYTIQUE "
                           "WHERE LE_CODE = %1 ORDER BY ANA_CODE")
                .arg(leCode));
        QStringList r;
        for (q->First(); !q->Eof(); q->Next()) {
            const Monnaie d = q->Fields(3)->AsCurrency(), c = q->Fields(4)->AsCurrency();
            const QString montant =
                d != Monnaie() ? QString(u'D' + MontantEnTexteSQL(d)) : QString(u'C' + MontantEnTexteSQL(c));
            r << QStringLiteral("%1/%2/%3 %4")
                     .arg(q->Fields(0)->AsString(), q->Fields(1)->AsString(), q->Fields(2)->AsString(),
                          montant);
        }
        return r;
    }
    static int compter(const QString& table, int leCode) {
        return Base::valeurDossier(
                   QStringLiteral("SELECT COUNT(*) FROM %1 WHERE LE_CODE = %2").arg(table).arg(leCode))
            .toInt();
    }
    // The first row of a query on the dossier base, its columns joined by "|".
    static QString rangDossier(const QString& sql) {
        auto q = CreerObjetRequete(QStringLiteral("DB_D_COMPTA"), sql);
        QStringList r;
        for (int i = 0; !q->IsEmpty() && i < q->FieldCount(); ++i)
            r << q->Fields(i)->AsString();
        return r.join(u'|');
    }
    // The first column of the first row, as an amount.
    static Monnaie montantDossier(const QString& sql) {
        auto q = CreerObjetRequete(QStringLiteral("DB_D_COMPTA"), sql);
        return q->Fields(0)->AsCurrency();
    }

private:
};

class Listes : public FixtureListesBase<FixtureDossierCompta> {};
class ListesWeb : public FixtureListesBase<FixtureBaseWeb> {
protected:
    void creerTablesWeb() override {
        // As the accounting module connects the web copy: literals are escaped by their authors.
        AccesMoteur::SetGestionCaractereEchappement(*moteurWeb, false);
        FixtureListesBase<FixtureBaseWeb>::creerTablesWeb();
    }
    // The line's copy on the web base; its web code.
    static int ligneWeb(int leCode) {
        executerWeb(QStringLiteral(
                        "INSERT INTO LIGNE_ECRITURE (ECR_CODE, LE_ORDRE, CPT_CODE, LE_DEB_ORG, LE_CRE_ORG, "
                        "LE_CODE_MDB) VALUES (1, 0, \"60700000\", 0, 0, %1)")
                        .arg(leCode));
        return valeurWeb(QStringLiteral("SELECT MAX(LE_CODE) FROM LIGNE_ECRITURE")).toInt();
    }
};

// ---- Distribution keys

// Each row its percentage of the line's amount rounded to the cent, the last one what is left,
// in the key's order whatever the order its rows were written in; zero parts are skipped; the
// line's former analytic rows go.
TEST_F(Listes, RepartitionSelonCle) {
    const struct {
        const char* nom;
        std::vector<double> pourcents;
        const char *debit, *credit;
        const char* attendu;
    } cas[] = {
        {"tiers de 100", {33, 33, 34}, "100", "0", "S1// D33, S2// D33, S3// D34"},
        {"tiers de 10", {33, 33, 34}, "10", "0", "S1// D3.3, S2// D3.3, S3// D3.4"},
        {"moitiés de 5 centimes", {50, 50}, "0.05", "0", "S1// D0.03, S2// D0.02"},
        {"au crédit", {50, 50}, "0", "0.05", "S1// C0.03, S2// C0.02"},
        {"clé de 90 %", {30, 30, 30}, "100", "0", "S1// D30, S2// D30, S3// D40"},
        {"part nulle au début", {0, 100}, "10", "0", "S2// D10"},
        {"reste nul à la fin", {100, 0}, "10", "0", "S1// D10"},
        {"ligne sans montant", {50, 50}, "0", "0", ""},
    };
    const int ecr = ecriture(u'E');
    int k = 0;
    for (const auto& c : cas) {
        const QString cle = QStringLiteral("K%1").arg(++k);
        executerDossier(
            QStringLiteral(
                "INSERT INTO CLE_REPARTITION (CR_CODE, CR_LIB, CR_AUTO) VALUES (\"%1\", \"\", TRUE)")
                .arg(cle));
        // Written last row first.
        for (int i = int(c.pourcents.size()) - 1; i >= 0; --i)
            executerDossier(
                QStringLiteral(
                    "INSERT INTO LIGNE_REPARTITION (CR_CODE, LR_ORDRE, LR_REPARTITION, LR_N1, LR_N2, "
                    "LR_N3) VALUES (\"%1\", %2, %3, \"S%4\", \"\", \"\")")
                    .arg(cle)
                    .arg(i)
                    .arg(FlottantEnTexteSQL(c.pourcents[size_t(i)]))
                    .arg(i + 1));
        const int le = ligne(ecr, c.debit, c.credit);
        InsererAnalytique(false, QStringLiteral("OLD"), QString(), euros("1"), QString(), le, Monnaie(),
                          false);
        RepartirLigneSelonCle(le, cle);
        EXPECT_EQ(rowsAna(le).join(QStringLiteral(", ")), QString::fromUtf8(c.attendu)) << c.nom;
    }
}

TEST_F(Listes, CleAutomatiqueDuCompte) {
    executerDossier(QStringLiteral(
        "INSERT INTO CLE_REPARTITION (CR_CODE, CR_LIB, CR_AUTO) VALUES (\"AUTO\", \"\", TRUE)"));
    executerDossier(QStringLiteral(
        "INSERT INTO CLE_REPARTITION (CR_CODE, CR_LIB, CR_AUTO) VALUES (\"MAIN\", \"\", FALSE)"));
    executerDossier(QStringLiteral("UPDATE COMPTE SET CR_CODE = \"AUTO\" WHERE CPT_CODE = \"60700000\""));
    executerDossier(QStringLiteral("UPDATE COMPTE SET CR_CODE = \"MAIN\" WHERE CPT_CODE = \"70700000\""));
    executerDossier(QStringLiteral("UPDATE COMPTE SET CR_CODE = \"ABSENTE\" WHERE CPT_CODE = \"21540000\""));
    const std::pair<const char*, const char*> cas[] = {{"60700000", "AUTO"}, {"70700000", ""},
                                                       {"21540000", ""},     {"44566000", ""},
                                                       {"99999999", ""},     {"6\" OR \"1\"=\"1", ""}};
    for (const auto& [compte, cle] : cas)
        EXPECT_EQ(CleRepartitionAutoCompte(QString::fromLatin1(compte)), QString::fromLatin1(cle)) << compte;
}

// The default key is created once, and a line distributed on it takes its whole amount on the
// section of the same name.
TEST_F(Listes, CleParDefaut) {
    CreerCleRepartitionDefaut();
    CreerCleRepartitionDefaut();
    EXPECT_EQ(valeurDossier(QStringLiteral("SELECT COUNT(*) FROM CLE_REPARTITION")), QStringLiteral("1"));
    EXPECT_EQ(valeurDossier(QStringLiteral("SELECT CR_LIB FROM CLE_REPARTITION WHERE CR_CODE = \"#ANA\"")),
              QStringLiteral("Clé analytique par défaut"));
    EXPECT_EQ(valeurDossier(QStringLiteral("SELECT COUNT(*) FROM LIGNE_REPARTITION")), QStringLiteral("1"));
    const int le = ligne(ecriture(u'E'), "0", "123.45");
    RepartirLigneSelonCle(le, CleRepartitionDefaut);
    EXPECT_EQ(rowsAna(le), QStringList{QStringLiteral("#ANA// C123.45")});
}

// ---- One analytic row and its pivot amount

// The pivot amount is converted from the entry's currency at the line's rate or, without one, at
// the rate of the line's date; the section's review marks go.
TEST_F(Listes, PivotDUneLigneAnalytique) {
    executerDossier(
        QStringLiteral("INSERT INTO PARITES_JOUR (PARITES_CODE, PARITES_JOUR_DATE, PARITES_JOUR_TAUX, "
                       "PARITES_JOUR_TAUX_DIV) VALUES (\"D\", DATESERIAL(2025, 1, 1), 0.5, 2)"));
    executerDossier(
        QStringLiteral("INSERT INTO PARITES_JOUR (PARITES_CODE, PARITES_JOUR_DATE, PARITES_JOUR_TAUX, "
                       "PARITES_JOUR_TAUX_DIV) VALUES (\"D\", DATESERIAL(2025, 5, 1), 2, 0.5)"));
    const struct {
        const char* nom;
        QChar monnaie;
        int mois;
        double taux;
        const char* pivot;
    } cas[] = {
        {"euro", u'E', 5, 1.0, "100"},
        {"franc", u'F', 5, 1.0, "15.24"},
        {"taux de la ligne", u'D', 5, 0.8, "80"},
        {"taux du jour de mai", u'D', 5, 0.0, "200"},
        {"taux du jour de mars", u'D', 3, 0.0, "50"},
    };
    executerDossier(QStringLiteral(
        "INSERT INTO SECTION_ANA_REV (SECR_N1, SECR_N2, SECR_N3) VALUES (\"P\", \"Q\", \"\")"));
    for (const auto& c : cas) {
        const int le = ligne(ecriture(c.monnaie, c.mois), "100", "0", c.taux);
        const int code = InsererAnalytique(true, QStringLiteral("P"), QStringLiteral("Q"), euros("100"),
                                           QString(), le, euros("2.5"), true);
        EXPECT_EQ(montantDossier(
                      QStringLiteral("SELECT ANA_CRE_PIV FROM ANALYTIQUE WHERE ANA_CODE = %1").arg(code)),
                  euros(c.pivot))
            << c.nom;
        EXPECT_EQ(rowsAna(le), QStringList{QStringLiteral("P/Q/ C100")}) << c.nom;
    }
    EXPECT_EQ(valeurDossier(QStringLiteral("SELECT COUNT(*) FROM SECTION_ANA_REV")), QStringLiteral("0"));
    EXPECT_EQ(montantDossier(QStringLiteral("SELECT MIN(ANA_QTE) FROM ANALYTIQUE")), euros("2.5"));
    EXPECT_EQ(montantDossier(QStringLiteral("SELECT MAX(ANA_QTE) FROM ANALYTIQUE")), euros("2.5"));
    // Without the code asked for, none is given; an unknown line is refused.
    EXPECT_EQ(InsererAnalytique(false, QStringLiteral("P"), QString(), euros("1"), QString(),
                                ligne(ecriture(u'E'), "1"), Monnaie(), false),
              -1);
    EXPECT_EQ(messageEGestion([] {
                  InsererAnalytique(false, QStringLiteral("P"), QString(), euros("1"), QString(), 999999,
                                    Monnaie(), true);
              }),
              QStringLiteral("Ligne écriture 999999 non trouvée !"));
}

// The line's rate and currency come from the data module's tables when they stand on the line
// (the line being written), from the base otherwise.
TEST_F(Listes, ContexteDesTablesDuModule) {
    const int ecr = ecriture(u'D');
    const int le = ligne(ecr, "100", "0", 0.8);
    TDataModuleBDDCompta& m = DataModuleBDDCompta();
    ASSERT_TRUE(m.TableECRITURE()->FindKey({QVariant(ecr)}, true));
    m.TableLIGNE_ECRITURE()->First();
    ASSERT_EQ(m.TableLIGNE_ECRITURE()->FieldByName(QStringLiteral("LE_CODE"))->AsInteger(), le);
    executerDossier(QStringLiteral("UPDATE LIGNE_ECRITURE SET LE_TAUX = 0.5 WHERE LE_CODE = %1").arg(le));
    const QString pivot = QStringLiteral("SELECT ANA_DEB_PIV FROM ANALYTIQUE WHERE ANA_CODE = %1");
    int code = InsererAnalytique(false, QStringLiteral("P"), QString(), euros("100"), QString(), le,
                                 Monnaie(), true);
    EXPECT_EQ(montantDossier(pivot.arg(code)), euros("80"));
    // Another line of the base.
    const int autre = ligne(ecr, "100", "0", 0.5);
    code = InsererAnalytique(false, QStringLiteral("P"), QString(), euros("100"), QString(), autre, Monnaie(),
                             true);
    EXPECT_EQ(montantDossier(pivot.arg(code)), euros("50"));
}

// ---- The engine's adders

TEST_F(Listes, EcheancesEnExportIN) {
    TMoteurListes m;
    m.FichierIN = QStringLiteral("export.txt");
    const int i = m.cacher(-3);
    m._AjouterEcheance(i, jourCompta(2025, 6, 30), euros("12.345"));
    const auto liste = m.LLignes(i).ListeEcheances;
    ASSERT_TRUE(liste);
    ASSERT_EQ(liste->Count(), 1);
    EXPECT_EQ(liste->LEcheances(0).ECH_CODE, -3);
    EXPECT_EQ(liste->LEcheances(0).ECH_MONTANT, euros("12.35"));
    EXPECT_EQ(liste->LEcheances(0).ECH_REGL, u'R');
    EXPECT_EQ(messageEGestion([&] { m._AjouterEcheance(i, jourCompta(2025, 7, 31), euros("1"), u'C'); }),
              QStringLiteral("Dans un export IN il est impossible d'avoir plusieurs échéances !"));
    EXPECT_EQ(liste->Count(), 1);
    // Changed in memory only.
    TEcheance e = liste->LEcheances(0);
    e.ECH_MONTANT = euros("5");
    liste->Modifier(0, e);
    EXPECT_EQ(liste->LEcheances(0).ECH_MONTANT, euros("5"));
    m.SupprimerEcheances(i);
    EXPECT_FALSE(m.LLignes(i).ListeEcheances);
    EXPECT_EQ(valeurDossier(QStringLiteral("SELECT COUNT(*) FROM ECHEANCE")), QStringLiteral("0"));
}

// A due date added in fast mode has no code: it is written but cannot be changed or deleted
// through its list; one added in the normal mode can.
TEST_F(Listes, EcheancesRapidesEtNormales) {
    TMoteurListes m;
    const int le = ligne(ecriture(u'E'), "100");
    const int i = m.cacher(le);
    m.AjouterEcheance(i, jourCompta(2025, 6, 30), euros("40"), 0, 0, 0, u'C', true);
    auto liste = m.LLignes(i).ListeEcheances;
    EXPECT_EQ(liste->LEcheances(0).ECH_CODE, -1);
    EXPECT_EQ(compter(QStringLiteral("ECHEANCE"), le), 1);
    TEcheance e = liste->LEcheances(0);
    e.ECH_MONTANT = euros("41");
    EXPECT_EQ(messageEGestion([&] { liste->Modifier(0, e); }),
              QStringLiteral("Impossible de modifier une échéance vide !"));
    EXPECT_EQ(liste->LEcheances(0).ECH_MONTANT, euros("40"));
    EXPECT_EQ(messageEGestion([&] { m.SupprimerEcheances(i); }),
              QStringLiteral("Impossible de supprimer une échéance vide !"));
    EXPECT_EQ(compter(QStringLiteral("ECHEANCE"), le), 1);

    const int le2 = ligne(ecriture(u'E'), "100");
    const int j = m.cacher(le2);
    m.AjouterEcheance(j, jourCompta(2025, 6, 30), euros("60"), 7, 2, 3, u'"', false);
    liste = m.LLignes(j).ListeEcheances;
    const int code = liste->LEcheances(0).ECH_CODE;
    EXPECT_EQ(valeurDossier(QStringLiteral("SELECT ECH_CODE FROM ECHEANCE WHERE LE_CODE = %1").arg(le2)),
              QString::number(code));
    e = liste->LEcheances(0);
    e.ECH_DATE = jourCompta(2025, 7, 31);
    e.ECH_MONTANT = euros("61.5");
    e.ECH_REGL = u'V';
    e.ECH_CODE = 424242; // the item keeps the code of its row
    liste->Modifier(0, e);
    EXPECT_EQ(
        rangDossier(QStringLiteral("SELECT ECH_CODE, YEAR(ECH_DATE), MONTH(ECH_DATE), ECH_REGL, ECH_VAL_ECR, "
                                   "ECH_BQE_DOSSIER, ECH_BQE_TIERS FROM ECHEANCE WHERE LE_CODE = %1")
                        .arg(le2)),
        QStringLiteral("%1|2025|7|V|7|2|3").arg(code));
    EXPECT_EQ(montantDossier(QStringLiteral("SELECT ECH_MONTANT FROM ECHEANCE WHERE LE_CODE = %1").arg(le2)),
              euros("61.5"));
    EXPECT_EQ(liste->LEcheances(0).ECH_CODE, code);
    m.SupprimerEcheances(j);
    EXPECT_FALSE(m.LLignes(j).ListeEcheances);
    EXPECT_EQ(compter(QStringLiteral("ECHEANCE"), le2), 0);
}

// Exactly one of the two amounts (rounded to the cent) must be given; a refused addition leaves
// the line without list or row.
TEST_F(Listes, AnalytiqueUnSeulMontant) {
    const struct {
        const char *debit, *credit;
        bool accepte;
    } cas[] = {
        {"10", "0", true}, {"0", "10", true}, {"0", "0", false}, {"10", "5", false}, {"0.004", "0", false}};
    TMoteurListes m;
    for (const auto& c : cas) {
        const int le = ligne(ecriture(u'E'), "10");
        const int i = m.cacher(le);
        const QString erreur = messageEGestion([&] {
            m.AjouterAnalytique(i, QStringLiteral("A"), QString(), QString(), QStringLiteral("libellé"),
                                euros(c.debit), euros(c.credit), false);
        });
        if (c.accepte) {
            EXPECT_TRUE(erreur.isEmpty()) << c.debit << " " << c.credit;
            EXPECT_EQ(m.LLignes(i).ListeAnalytique->Count(), 1);
            EXPECT_EQ(compter(QStringLiteral("ANALYTIQUE"), le), 1);
        } else {
            EXPECT_EQ(erreur, QStringLiteral("Analytique : impossible de renseigner le débit et le crédit !"))
                << c.debit << " " << c.credit;
            EXPECT_FALSE(m.LLignes(i).ListeAnalytique);
            EXPECT_EQ(compter(QStringLiteral("ANALYTIQUE"), le), 0);
        }
    }
}

TEST_F(Listes, AnalytiqueNegatifAuCredit) {
    TMoteurListes m;
    const int le = ligne(ecriture(u'E'), "0", "25");
    const int i = m.cacher(le, QStringLiteral("70700000"));
    m._AjouterAnalytique(i, QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C"), euros("-25"));
    const TAnalytique a = m.LLignes(i).ListeAnalytique->LAnalytique(0);
    EXPECT_EQ(a.ANA_DEB, Monnaie());
    EXPECT_EQ(a.ANA_CRE, euros("25"));
    EXPECT_GT(a.ANA_CODE, 0);
    EXPECT_EQ(rowsAna(le), QStringList{QStringLiteral("A/B/C C25")});
    EXPECT_EQ(m.ListeCompteLigneAna.at(le), QStringLiteral("70700000"));
}

// Changing an analytic item rewrites its row with pivot amounts in the dossier's currency;
// items of the fast mode are refused.
TEST_F(Listes, AnalytiqueModifieeEtSupprimee) {
    TMoteurListes m;
    const int le = ligne(ecriture(u'F'), "100");
    const int i = m.cacher(le);
    m.AjouterAnalytique(i, QStringLiteral("A"), QString(), QString(), QString(), euros("100"), Monnaie(),
                        false);
    m.AjouterAnalytique(i, QStringLiteral("B"), QString(), QString(), QString(), euros("5"), Monnaie(), true);
    const auto liste = m.LLignes(i).ListeAnalytique;
    ASSERT_EQ(liste->Count(), 2);
    EXPECT_EQ(liste->LAnalytique(1).ANA_CODE, -1);
    TAnalytique a = liste->LAnalytique(0);
    a.ANA_N1 = QStringLiteral("Z\"1");
    a.ANA_DEB = euros("200");
    liste->Modifier(0, a, u'F', 1.0);
    const QString rang = QStringLiteral(" FROM ANALYTIQUE WHERE ANA_CODE = %1").arg(a.ANA_CODE);
    EXPECT_EQ(valeurDossier(QStringLiteral("SELECT ANA_N1") + rang), QStringLiteral("Z\"1"));
    EXPECT_EQ(montantDossier(QStringLiteral("SELECT ANA_DEB_ORG") + rang), euros("200"));
    EXPECT_EQ(montantDossier(QStringLiteral("SELECT ANA_DEB_PIV") + rang), euros("30.49"));
    EXPECT_EQ(messageEGestion([&] { liste->Modifier(1, liste->LAnalytique(1), u'E', 1.0); }),
              QStringLiteral("Impossible de modifer une ligne analytique vide !"));
    EXPECT_EQ(messageEGestion([&] { liste->Supprimer(1); }),
              QStringLiteral("Impossible de supprimer une ligne analytique vide !"));
    liste->Supprimer(0);
    EXPECT_EQ(liste->Count(), 1);
    EXPECT_EQ(rowsAna(le), QStringList{QStringLiteral("B// D5")});
}

// ---- Caches

// Due dates of one line come out by date then code, from the cache as from the base; a line
// without due date gets an empty list; the cache is a snapshot of the entry alone.
TEST_F(Listes, CachesDUneEcriture) {
    const int ecr = ecriture(u'E');
    const int a = ligne(ecr, "100"), b = ligne(ecr, "0", "100"), autre = ligne(ecriture(u'E'), "1");
    TListeEcheances ecrire(a);
    ecrire.Ajouter(jourCompta(2025, 6, 30), euros("1"), 0, 0, 0, u'R', false);
    ecrire.Ajouter(jourCompta(2025, 3, 31), euros("2"), 0, 0, 0, u'R', false);
    ecrire.Ajouter(jourCompta(2025, 6, 30), euros("3"), 0, 0, 0, u'R', false);
    TListeEcheances(autre).Ajouter(jourCompta(2025, 1, 31), euros("9"), 0, 0, 0, u'R', false);
    TListeAnalytique(b).Ajouter(QStringLiteral("Y"), QString(), QString(), Monnaie(), euros("60"), false);
    TListeAnalytique(b).Ajouter(QStringLiteral("X"), QString(), QString(), Monnaie(), euros("40"), false);

    TCacheEcheanceEcriture cacheEch(ecr);
    TCacheAnalytiqueEcriture cacheAna(ecr);
    // Written after the snapshot.
    TListeEcheances(a).Ajouter(jourCompta(2025, 1, 1), euros("4"), 0, 0, 0, u'R', false);
    for (TCacheEcriture* cache :
         {static_cast<TCacheEcriture*>(&cacheEch), static_cast<TCacheEcriture*>(nullptr)}) {
        TListeEcheances la, lb;
        la.ChargerEcheances(a, cache);
        lb.ChargerEcheances(b, cache);
        QStringList montants;
        for (int k = 0; k < la.Count(); ++k)
            montants << MontantEnTexteSQL(la.LEcheances(k).ECH_MONTANT);
        EXPECT_EQ(montants.join(u' '), cache ? QStringLiteral("2 1 3") : QStringLiteral("4 2 1 3"));
        EXPECT_EQ(la.LeCode(), a);
        EXPECT_EQ(la.LEcheances(0).LE_CODE, a);
        EXPECT_EQ(la.LEcheances(0).ECH_REGL, u'R');
        EXPECT_EQ(lb.Count(), 0);
    }
    TListeAnalytique ana;
    ana.ChargerAnalytique(b, &cacheAna);
    ASSERT_EQ(ana.Count(), 2);
    EXPECT_EQ(ana.LAnalytique(0).ANA_N1, QStringLiteral("Y"));
    EXPECT_EQ(ana.LAnalytique(1).ANA_CRE, euros("40"));
    // An entry without any due date.
    TCacheEcheanceEcriture vide(ecriture(u'E'));
    EXPECT_EQ(vide.Table().RecordCount(), 0);
    TListeEcheances lv;
    lv.ChargerEcheances(a, &vide);
    EXPECT_EQ(lv.Count(), 0);
}

// Emptying the line cache zeroes the header and leaves the rows; a copy of a line still holds
// its lists.
TEST_F(Listes, ReinitialiserCache) {
    TMoteurListes m;
    const int le = ligne(ecriture(u'E'), "100");
    const int i = m.cacher(le);
    m._AjouterEcheance(i, jourCompta(2025, 6, 30), euros("100"));
    m._AjouterAnalytique(i, QStringLiteral("A"), QString(), QString(), euros("100"));
    m.ecartConv(77);
    const TLigneEcriture copie = m.LLignes(i);
    m.ReinitialiserCache();
    EXPECT_EQ(m.GetNbLignes(), -1);
    EXPECT_EQ(m.GetEcriture().ECR_ANNEE, 0);
    EXPECT_EQ(m.GetLigneEcartConv().LE_CODE, -1);
    EXPECT_EQ(compter(QStringLiteral("ECHEANCE"), le), 1);
    EXPECT_EQ(compter(QStringLiteral("ANALYTIQUE"), le), 1);
    EXPECT_EQ(copie.ListeEcheances->Count(), 1);
    EXPECT_EQ(copie.ListeAnalytique->LAnalytique(0).ANA_DEB, euros("100"));
    // Emptying or shortening a list frees items, never rows; lengthening adds items without code.
    copie.ListeEcheances->Clear();
    copie.ListeAnalytique->SetCount(2);
    EXPECT_EQ(copie.ListeEcheances->Count(), 0);
    EXPECT_EQ(copie.ListeAnalytique->LAnalytique(1).ANA_CODE, -1);
    copie.ListeAnalytique->SetCount(0);
    EXPECT_EQ(compter(QStringLiteral("ECHEANCE"), le), 1);
    EXPECT_EQ(compter(QStringLiteral("ANALYTIQUE"), le), 1);
    EXPECT_THROW(m.ModifierEnregLigneCache(0, copie), std::out_of_range);
}

// ---- The web base

// A due date goes to the web base when exactly one web line carries the line; its change and
// deletion follow there.
TEST_F(ListesWeb, EcheancesSurLaBaseWeb) {
    const int le = ligne(ecriture(u'E'), "100");
    const int web = ligneWeb(le);
    TListeEcheances l(le);
    l.Ajouter(jourCompta(2025, 6, 30), euros("12.5"), 0, 1, 2, u'\\', false);
    const int code = l.LEcheances(0).ECH_CODE;
    EXPECT_EQ(
        valeurWeb(QStringLiteral(
                      "SELECT LE_CODE, YEAR(ECH_DATE), MONTH(ECH_DATE), DAY(ECH_DATE), ECH_MONTANT = 12.5, "
                      "ECH_REGL, ECH_BQE_TIERS FROM ECHEANCE WHERE ECH_CODE_MDB = %1")
                      .arg(code)),
        QStringLiteral("%1|2025|6|30|1|\\|2").arg(web));
    TEcheance e = l.LEcheances(0);
    e.ECH_MONTANT = euros("13");
    l.Modifier(0, e);
    EXPECT_EQ(
        valeurWeb(QStringLiteral("SELECT LE_CODE, ECH_MONTANT = 13 FROM ECHEANCE WHERE ECH_CODE_MDB = %1")
                      .arg(code)),
        QStringLiteral("%1|1").arg(web));
    l.Supprimer(0);
    EXPECT_EQ(valeurWeb(QStringLiteral("SELECT COUNT(*) FROM ECHEANCE")), QStringLiteral("0"));
    // Two web lines carry the same local line: the web base gets nothing.
    const int double_ = ligne(ecriture(u'E'), "100");
    ligneWeb(double_);
    ligneWeb(double_);
    TListeEcheances(double_).Ajouter(jourCompta(2025, 6, 30), euros("1"), 0, 0, 0, u'R', false);
    EXPECT_EQ(compter(QStringLiteral("ECHEANCE"), double_), 1);
    EXPECT_EQ(valeurWeb(QStringLiteral("SELECT COUNT(*) FROM ECHEANCE")), QStringLiteral("0"));
}

// A new analytic row is copied to the web line; changing or deleting it leaves the web base as
// it was; a distribution replaces the line's web rows too.
TEST_F(ListesWeb, AnalytiqueSurLaBaseWeb) {
    const int le = ligne(ecriture(u'E'), "100");
    const int web = ligneWeb(le);
    TListeAnalytique l(le);
    l.Ajouter(QStringLiteral("A'\""), QStringLiteral("B\\"), QString(), euros("30"), Monnaie(), false);
    const QString rangWeb =
        QStringLiteral("SELECT ANA_N1, ANA_N2, ANA_N3, ANA_DEB_ORG = 30, ANA_DEB_PIV = 30, LE_CODE FROM "
                       "ANALYTIQUE");
    const QString attendu = QStringLiteral("A'\"|B\\||1|1|%1").arg(web);
    EXPECT_EQ(valeurWeb(rangWeb), attendu);
    EXPECT_EQ(rowsAna(le), QStringList{QStringLiteral("A'\"/B\\/ D30")});
    TAnalytique a = l.LAnalytique(0);
    a.ANA_DEB = euros("31");
    l.Modifier(0, a, u'E', 1.0);
    EXPECT_EQ(valeurWeb(rangWeb), attendu);
    l.Supprimer(0);
    EXPECT_EQ(valeurWeb(rangWeb), attendu);
    EXPECT_TRUE(rowsAna(le).isEmpty());

    executerDossier(
        QStringLiteral("INSERT INTO CLE_REPARTITION (CR_CODE, CR_LIB, CR_AUTO) VALUES (\"K\", \"\", TRUE)"));
    for (int i = 0; i < 2; ++i)
        executerDossier(
            QStringLiteral(
                "INSERT INTO LIGNE_REPARTITION (CR_CODE, LR_ORDRE, LR_REPARTITION, LR_N1, LR_N2, LR_N3) "
                "VALUES (\"K\", %1, 50, \"S%1\", \"\", \"\")")
                .arg(i));
    RepartirLigneSelonCle(le, QStringLiteral("K"));
    EXPECT_EQ(valeurWeb(QStringLiteral(
                  "SELECT GROUP_CONCAT(ANA_N1, ':', CAST(ANA_DEB_ORG AS SIGNED) ORDER BY ANA_CODE) FROM "
                  "ANALYTIQUE")),
              QStringLiteral("S0:50,S1:50"));
}

} // namespace
