// The payroll variable writer over a generated firm (vintage 2025): establishment E1 (March
// validated) with activity 901, general variables 500 to 520 and 700 (base 10, rate 2, label
// "Général"), the firm's rubrique 700 of charge type "3". Rows are read back from the dossier base.
#include "payroll/U_Paie.h"
#include "tests/payroll/donnees/FixturePaie.h"
#include "tests/support/Dossiers.h"

#include "environment/gestion/U_ContexteGestion.h"
#include "environment/gestion/U_TypesGestion.h"
#include "platform/jet/JetStore.h"

#include <gtest/gtest.h>

namespace {

class GestionVariable : public FixturePaie {
protected:
    void SetUp() override {
        FixturePaie::SetUp();
        ouvrirCabinetPaie({2025});
        RepCommun = cabinet.repCommun;
        {
            TJetStore p(cPaie());
            const QString generale =
                QStringLiteral("INSERT INTO VARIABLE (VAR_CODE, VAR_ANNEE, VAR_MOIS, VAR_LIB, "
                               "VAR_BASE_SAL, VAR_TX_SAL) VALUES (?, 2025, 1, 'Général', 10, 2)");
            for (int code : {99, 105, 119, 120, 500, 700})
                p.executer(generale, {code});
            p.executer(QStringLiteral("INSERT INTO RUBRIQUE (RUB_CODE, RUB_LIB, RUB_TYPE_CHARGE) "
                                      "VALUES (700, 'Congés', '3')"));
            TJetStore d(baseMillesime(2025));
            d.executer(
                QStringLiteral("INSERT INTO ETABLISSEMENT (ETA_CODE, ETA_AVANC) VALUES ('E1', 'FFVNNN')"));
            d.executer(QStringLiteral(
                "INSERT INTO ACTIVITE (ACT_CODE, SAL_CODE, ETA_CODE) VALUES (901, 'S1', 'E1')"));
        }
        ASSERT_TRUE(ouvrirDossierPaie(2025));
        ecrivain = std::make_unique<TGestionVariable>();
    }
    void TearDown() override {
        ecrivain.reset();
        FixturePaie::TearDown();
    }
    // Establishment E1 from period 4 unless told.
    bool ecrire(int code, int element, const QString& valeur, const QString& nature = QStringLiteral("M"),
                const QString& grille = QString(), const QString& liste = QString(), int periode = 4,
                int activite = 0) {
        return ecrivain->MAJVariable(activite, code, periode, element, QStringLiteral("E1"), nature, grille,
                                     valeur, false, u'S', liste);
    }
    void stocker(const char* sql) { TJetStore(baseMillesime(2025)).executer(QString::fromUtf8(sql)); }
    // The rows of a variable, one text per row: the period, then the columns asked ("NULL" for
    // none, numbers in their shortest form, TRUE as 1).
    QStringList lignes(int code, const QString& colonnes) {
        TJetStore d(baseMillesime(2025));
        const TJetResultat r =
            d.requete(QStringLiteral("SELECT VAR_PERIODE, %1 FROM VARIABLE WHERE VAR_CODE = ? "
                                     "ORDER BY ACT_CODE, ETA_CODE, VAR_PERIODE")
                          .arg(colonnes),
                      {code});
        QStringList l;
        for (const QVariantList& ligne : r.lignes) {
            QStringList t;
            for (const QVariant& v : ligne)
                t << (v.isNull()                         ? QStringLiteral("NULL")
                      : v.typeId() == QMetaType::QString ? v.toString()
                                                         : QString::number(v.toDouble()));
            l << t.join(u'|');
        }
        return l;
    }
    static QStringList periodes(int de, int a, const QString& suite) {
        QStringList l;
        for (int p = de; p <= a; ++p)
            l << QString::number(p) + u'|' + suite;
        return l;
    }
    static QString message(const std::function<void()>& f) {
        try {
            f();
        } catch (const EGestion& e) {
            return e.Message();
        }
        return QString();
    }
    std::unique_ptr<TGestionVariable> ecrivain;
};

// From period 4 to 12, or period 4 alone with the nature "T", which also removes the later
// periods; an entry equal to the inherited value leaves no row. Period 3 is never touched.
TEST_F(GestionVariable, PeriodesEcrites) {
    stocker("INSERT INTO VARIABLE (ETA_CODE, ACT_CODE, VAR_CODE, VAR_PERIODE, VAR_BASE_SAL) VALUES ('E1', 0, "
            "500, 3, 1)");
    const QString colonnes = QStringLiteral("ETA_CODE, VAR_NAT, VAR_ORIGINE, VAR_BASE_SAL, VAR_TX_SAL");
    const QString mars = QStringLiteral("3|E1|NULL|NULL|1|NULL");

    EXPECT_TRUE(ecrire(500, 1, QStringLiteral("10")));
    EXPECT_EQ(lignes(500, colonnes), QStringList{mars});

    EXPECT_TRUE(ecrire(500, 1, QStringLiteral(" 12,5 ")));
    EXPECT_EQ(lignes(500, colonnes), QStringList{mars} + periodes(4, 12, QStringLiteral("E1|M|S|12.5|NULL")));

    EXPECT_TRUE(ecrire(500, 2, QStringLiteral("3"), QStringLiteral("T")));
    EXPECT_EQ(lignes(500, colonnes), (QStringList{mars, QStringLiteral("4|E1|T|S|12.5|3")}));

    EXPECT_TRUE(ecrire(500, 2, QStringLiteral("2")));
    EXPECT_EQ(lignes(500, colonnes),
              (QStringList{mars} + periodes(4, 12, QStringLiteral("E1|M|S|12.5|NULL"))));

    EXPECT_TRUE(ecrire(500, 1, QString(), QStringLiteral("T")));
    EXPECT_EQ(lignes(500, colonnes), QStringList{mars});
}

// Rubriques 100 to 119 keep explicit rows outside quick entry even when nothing differs.
TEST_F(GestionVariable, LignesExplicites) {
    struct Cas {
        int code;
        bool saisieRapide;
        int lignes;
    };
    for (const Cas& c :
         {Cas{105, false, 9}, Cas{105, true, 0}, Cas{119, false, 9}, Cas{99, false, 0}, Cas{120, false, 0}}) {
        SCOPED_TRACE(c.code);
        ecrivain->SetSaisieRapide(c.saisieRapide);
        EXPECT_TRUE(ecrire(c.code, 1, QStringLiteral("10")));
        EXPECT_EQ(lignes(c.code, QStringLiteral("VAR_BASE_SAL")).size(), c.lignes);
        stocker("DELETE FROM VARIABLE");
    }
    ecrivain->SetSaisieRapide(false);
    EXPECT_FALSE(TGestionVariable().SaisieRapide());
}

// Refusals write nothing: a validated month (or False with IgnorerErreur), an unknown
// establishment, a value that is not an amount with the local separator.
TEST_F(GestionVariable, Refus) {
    stocker("INSERT INTO VARIABLE (ETA_CODE, ACT_CODE, VAR_CODE, VAR_PERIODE, VAR_BASE_SAL) VALUES ('E1', 0, "
            "500, 3, 1)");
    const QStringList avant = lignes(500, QStringLiteral("VAR_BASE_SAL"));
    EXPECT_FALSE(ecrivain->MAJVariable(0, 500, 3, 1, QStringLiteral("E1"), QStringLiteral("M"), QString(),
                                       QStringLiteral("5"), true, u'S', QString()));
    EXPECT_EQ(
        message([&] { ecrire(500, 1, QStringLiteral("5"), QStringLiteral("M"), QString(), QString(), 3); }),
        QStringLiteral("L'établissement \"E1\" est validé pour la période 3 !"));
    EXPECT_EQ(message([&] {
                  ecrivain->MAJVariable(0, 500, 4, 1, QStringLiteral("E\"9"), QStringLiteral("M"), QString(),
                                        QStringLiteral("5"), false, u'S', QString());
              }),
              QStringLiteral("L'établissement \"E\"9\" n'existe pas !"));
    struct Cas {
        int element;
        const char *grille, *valeur;
        bool refus;
    };
    const Cas cas[] = {
        {3, "", "abc", true},   {1, "", "12.5", true},
        {6, "", "1,2,3", true}, {3, "G1", "x", true}, // an entered grid skips the check, not the conversion
        {0, "", "abc", false},  {11, "", "oui", false},
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.valeur);
        const QString erreur = message([&] {
            ecrire(500, c.element, QString::fromUtf8(c.valeur), QStringLiteral("T"),
                   QString::fromUtf8(c.grille));
        });
        EXPECT_EQ(erreur,
                  c.refus ? QStringLiteral("Valeur numérique attendu \"%1\"").arg(QString::fromUtf8(c.valeur))
                          : QString());
    }
    EXPECT_EQ(lignes(500, QStringLiteral("VAR_BASE_SAL")).first(), avant.first());
    EXPECT_EQ(lignes(500, QStringLiteral("VAR_LIB")).last(), QStringLiteral("4|abc"));
}

// A stored period-4 row with grids on every element: "@ORIGINE" keeps the stored grid, an empty
// grid clears it (the base's grid stays when the upper level has none either), a list replaces
// the grid; the label keeps its quotes and brackets as they are.
TEST_F(GestionVariable, GrillesListesEtLibelle) {
    stocker("INSERT INTO VARIABLE (ETA_CODE, ACT_CODE, VAR_CODE, VAR_PERIODE, GRI_BASE_SAL, GRI_TX_SAL, "
            "GRI_MT_SAL, "
            "VAR_MT_PAT) VALUES ('E1', 0, 500, 4, 'GB', 'GT', 'GM', 8)");
    const QString colonnes = QStringLiteral(
        "VAR_LIB, GRI_BASE_SAL, VAR_BASE_SAL_RUB_SELECT, GRI_TX_SAL, VAR_TX_SAL, GRI_MT_SAL, VAR_MT_PAT");
    struct Cas {
        int element;
        const char *grille, *valeur, *liste, *attendu;
    };
    const Cas cas[] = {
        {1, "@ORIGINE", "7", "", "4||GB||GT|NULL|GM|8"},
        {1, "", "", "", "4||GB||GT|NULL|GM|8"},
        {2, "", "7", "", "4||GB|||7|GM|8"},
        {3, "G2", "", "", "4||GB|||7|G2|8"},
        {3, "", "", "", "4||GB|||7||8"},
        {1, "GB", "", "100;200", "4|||100;200||7||8"},
        {0, "", "Prime \"[*]\" d'été", "", "4|Prime \"[*]\" d'été||100;200||7||8"},
        {0, "", "Général", "", "4|||100;200||7||8"},
        {6, "@ORIGINE", "", "", "4|||100;200||7||NULL"},
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.attendu);
        ecrire(500, c.element, QString::fromUtf8(c.valeur), QStringLiteral("T"), QString::fromUtf8(c.grille),
               QString::fromUtf8(c.liste));
        EXPECT_EQ(lignes(500, colonnes), QStringList{QString::fromUtf8(c.attendu)});
    }
}

// A new row takes the rubrique's rules from its charge type; an activity's row is written under
// the activity alone and compared with its establishment's value.
TEST_F(GestionVariable, NouvellesLignesEtActivite) {
    ecrire(700, 3, QStringLiteral("5"), QStringLiteral("T"));
    EXPECT_EQ(lignes(700, QStringLiteral("VAR_REGLE_DIXIEME, VAR_REGLE_MAINTIEN, VAR_ELT_8, VAR_MT_SAL")),
              QStringList{QStringLiteral("4|1|1|100|5")});

    stocker("INSERT INTO VARIABLE (ETA_CODE, ACT_CODE, VAR_CODE, VAR_PERIODE, VAR_MT_SAL) VALUES ('E1', 0, "
            "500, 5, 4)");
    const QString colonnes = QStringLiteral("ETA_CODE, ACT_CODE, VAR_MT_SAL");
    ecrire(500, 3, QStringLiteral("4"), QStringLiteral("T"), QString(), QString(), 5, 901);
    EXPECT_EQ(lignes(500, colonnes), QStringList{QStringLiteral("5|E1|0|4")});
    ecrire(500, 3, QStringLiteral("6"), QStringLiteral("T"), QString(), QString(), 5, 901);
    EXPECT_EQ(lignes(500, colonnes), (QStringList{QStringLiteral("5|E1|0|4"), QStringLiteral("5||901|6")}));
}

// A row is kept when it holds settings of its own, even when the entered element adds nothing:
// a rule flag entered, or the codes of a stored row.
TEST_F(GestionVariable, ReglagesPropresGardes) {
    ecrire(500, 11, QStringLiteral("true"), QStringLiteral("T"));
    EXPECT_EQ(lignes(500, QStringLiteral("VAR_REGLE_DIXIEME")), QStringList{QStringLiteral("4|1")});
    ecrire(500, 11, QStringLiteral("FALSE"), QStringLiteral("T"));
    EXPECT_TRUE(lignes(500, QStringLiteral("VAR_REGLE_DIXIEME")).isEmpty());

    stocker(
        "INSERT INTO VARIABLE (ETA_CODE, ACT_CODE, VAR_CODE, VAR_PERIODE, VAR_BASE_SAL, VAR_CODE_POPULATION) "
        "VALUES ('E1', 0, 500, 4, 3, 'POP')");
    ecrire(500, 1, QStringLiteral("10"), QStringLiteral("T"));
    EXPECT_EQ(lignes(500, QStringLiteral("VAR_BASE_SAL, VAR_CODE_POPULATION")),
              QStringList{QStringLiteral("4|NULL|POP")});
}

// The deletion and the insertions stand or fall together: a failing insertion leaves the stored
// rows as they were; inside the caller's block the writer joins it.
TEST_F(GestionVariable, UneSeuleTransaction) {
    ecrire(500, 1, QStringLiteral("12"));
    const QStringList avant = lignes(500, QStringLiteral("VAR_BASE_SAL"));
    ASSERT_EQ(avant.size(), 9);
    ASSERT_EQ(test::erreurSQLite(baseMillesime(2025),
                                 "CREATE TRIGGER panne BEFORE INSERT ON VARIABLE WHEN NEW.VAR_PERIODE = 8 "
                                 "BEGIN SELECT RAISE(ABORT, 'disque plein'); END"),
              QString());
    EXPECT_ANY_THROW(ecrire(500, 1, QStringLiteral("13")));
    EXPECT_EQ(lignes(500, QStringLiteral("VAR_BASE_SAL")), avant);
    ASSERT_EQ(test::erreurSQLite(baseMillesime(2025), "DROP TRIGGER panne"), QString());

    {
        TBlocTransactionnel bloc(DataModuleBDDPaie().DatabaseD_PAIE);
        EXPECT_TRUE(ecrire(500, 1, QStringLiteral("14")));
    }
    EXPECT_EQ(lignes(500, QStringLiteral("VAR_BASE_SAL")), avant);
    ecrire(500, 1, QStringLiteral("15"));
    EXPECT_EQ(lignes(500, QStringLiteral("VAR_BASE_SAL")), periodes(4, 12, QStringLiteral("15")));
}

} // namespace
