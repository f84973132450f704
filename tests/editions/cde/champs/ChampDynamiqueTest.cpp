// Dynamic field values on a generated firm (dossier 0001 open in accounting, exercise 2025 with
// two previous exercises, 2024 and 2023): the context, date and count codes, the dossier's
// columns and their composed values, the firm's record and parameters, the approved association.
#include "editions/cde/U_ChampDynamique.h"

#include "editions/cde/U_CalculCDE.h"
#include "environment/donnees/D_BDDCompta.h"
#include "environment/gestion/U_ContexteGestion.h"
#include "tests/accounting/support/FixtureCompta.h"

using test::jourCompta;

namespace {

// Both texts are UTF-8 bytes, which verifier decodes with fromUtf8 so that accented values such as
// "Etat exprimé en Euros" compare correctly.
struct Cas {
    const char* code;
    const char* attendu;
};

class ChampDynamique : public FixtureDossierCompta {
protected:
    // The base fixture's completion runs first, as the update needs its PARAMETRE_COMPTA row. Two
    // previous exercises get dates, which is why the N1 and N2 codes have values and the N3 ones
    // are empty. PAR_ID_OGA is the key by which the association test's DESTINATAIRE row is found.
    void completerDossier(TJetStore& base) override {
        FixtureDossierCompta::completerDossier(base);
        base.executer(
            QStringLiteral("UPDATE PARAMETRE_COMPTA SET PAR_DEB_EX1 = ?, PAR_FIN_EX1 = ?, PAR_DEB_EX2 = ?, "
                           "PAR_FIN_EX2 = ?, PAR_NUMADH = \"ADH-7\", PAR_ID_OGA = \"OGA1\", "
                           "PAR_ID_OGA_ANNEE = \"30/12/1899\""),
            {jourCompta(2024, 1, 1), jourCompta(2024, 12, 31), jourCompta(2023, 1, 1),
             jourCompta(2023, 12, 31)});
    }
    static void commun(const QString& sql) { ExecuterSQL(QStringLiteral("DB_C_COMMUN"), sql); }
    // Takes the SET part of the update, so one call can change several columns of dossier 0001.
    // The text goes into the statement as it stands: string values must bring their own double
    // quotes.
    static void dossier(const QString& affectations) {
        commun(QStringLiteral("UPDATE DOSSIER SET %1 WHERE DOS_CODE = \"0001\"").arg(affectations));
    }
    // Uses EXPECT, not ASSERT, so a wrong value does not hide those after it; the code is printed
    // because every failure comes from the same source line.
    static void verifier(const std::vector<Cas>& cas) {
        for (const Cas& c : cas)
            EXPECT_EQ(ValeurChampDynamique(QString::fromUtf8(c.code)), QString::fromUtf8(c.attendu))
                << c.code;
    }
};

TEST_F(ChampDynamique, CodesDeContexteEtDates) {
    // "#REF" answers a code that is not recognised, an empty text a recognised one with nothing to
    // show: DATE_DEX_N3 is empty, DATE_DEX_N6 is out of range. Case matters, since "siren" fails
    // where "SIREN" is answered. The day count takes months of thirty days: 12 x 30 = 360.
    verifier({
        {"siren", "#REF"},
        {"INCONNU", "#REF"},
        {"NEANT", ""},
        {"TENUE_EUROS", "X"},
        {"TENUE_FRANCS", ""},
        {"MONNAIE", "euros"},
        {"MONNAIE_CONV", "francs"},
        {"EXPRIMER_MONNAIE", "Etat exprimé en Euros"},
        {"CODE_DOSSIER", "10001"},
        {"DATE_DEB_FIN_EDITION", "Du 01/01/2025 au 31/12/2025"},
        {"EDITION_PROVISOIRE", "Edition provisoire"}, // final edition on 31/01/2025
        {"SITUATION", "Situation"},                   // review on 30/06/2025
        {"SOCIETE_MERE", ""},
        {"DATE_DEX_N", "01/01/2025"},
        {"DATE_FEX_N", "31/12/2025"},
        {"DATE_FEX_N1", "31/12/2024"},
        {"DATE_DEX_N2", "01/01/2023"},
        {"DATE_DEX_N3", ""},
        {"DATE_FEX_N5", ""},
        {"DATE_DEX_N6", "#REF"},
        {"DATE_DEB_N1", "01/01/2024"},
        {"DATE_FIN_N4", ""},
        {"DATE_DEB_N_12", "01/01/2025"},
        {"DATE_FIN_N_12", "31/12/2025"},
        {"DATE_FIN_N_PAS_12", ""},
        {"NB_MOIS_EX_N", "12"},
        {"NB_MOIS_EX_N2", "12"},
        {"NB_MOIS_EX_N3", "0"},
        {"NB_JOUR_EX_N", "360"},
        {"NB_JOUR_N1", "360"},
        {"NB_MOIS_N5", "#REF"},
    });
    // An exercise of eighteen months.
    ContexteGestion().EnregDossier.DOS_FIN_EX0 = jourCompta(2026, 6, 30);
    // From 01/01/2025 to 30/06/2026 is 12 + 6 = 18 months, so the dates move from the _12 codes to
    // the _PAS_12 ones. The end was changed in the context only, not in the table, so the codes
    // must read it there.
    verifier({
        {"DATE_FIN_N_PAS_12", "30/06/2026"},
        {"DATE_DEB_N_PAS_12", "01/01/2025"},
        {"DATE_FIN_N_12", ""},
        {"NB_MOIS_EX_N", "18"},
        {"EDITION_PROVISOIRE", "Edition provisoire"},
    });
    // A count that cannot be computed (end before start) is empty, not an error.
    ContexteGestion().EnregDossier.DOS_FIN_EX0 = jourCompta(2024, 6, 30);
    // The start is still 01/01/2025, six months after the new end. A null QString equals an empty
    // one, so either result passes.
    EXPECT_EQ(ValeurChampDynamique(QStringLiteral("NB_JOUR_EX_N")), QString());
}

TEST_F(ChampDynamique, TauxDeConversionEstUnNombre) {
    TPeriodes periodes;
    ChargerBornesExercices(periodes);
    // The two rates are inverses, 6.55957 francs to the euro and 1 / 6.55957 =
    // 0.15244901723741..., and the currency passed in chooses between them. A new field for each
    // pass keeps the first result out of the second.
    for (const auto& [monnaie, taux] : {std::pair{u'E', 0.1524490172374104}, std::pair{u'F', 6.55957}}) {
        TCDyna champ;
        champ.SetCode(QStringLiteral("TAUX_CONV"));
        EvaluerChampDynamique(champ, periodes, QChar(monnaie));
        EXPECT_NEAR(champ.EnDecimal(), taux, 1e-13) << char(monnaie);
    }
    // Fifteen significant digits, the decimal comma.
    TCDyna champ;
    champ.SetCode(QStringLiteral("TAUX_CONV"));
    EvaluerChampDynamique(champ, periodes, u'E');
    // Rounded to fifteen significant digits, 0.1524490172374104 is 0.152449017237410; the final
    // zero is then dropped, which leaves fourteen digits in the text.
    EXPECT_EQ(champ.EnChaine(), QStringLiteral("0,15244901723741"));
}

TEST_F(ChampDynamique, CodesDuDossier) {
    commun(QStringLiteral("INSERT INTO STATUT (STA_CODE, STA_ABRG, STA_LIB) VALUES (\"S1\", \"SARL\", "
                          "\"Société à responsabilité limitée\")"));
    // STA_CODE points to the STATUT row inserted just above, from which STATUT and LIB_STATUT take
    // their texts.
    dossier(
        QStringLiteral("DOS_SIREN = \"123456789\", DOS_NIC = \"00017\", DOS_NAF = \"1071C\", "
                       "DOS_FRP = \"690120000123445\", DOS_CEE = \"FR12\", DOS_NUM_VOIE = \"12\", "
                       "DOS_NAT_VOIE = \"rue des Lilas\", DOS_POSTAL = \"69002\", DOS_BUREAU = \"LYON\", "
                       "DOS_REG_FISC = \"SS\", DOS_REG = \"RN\", STA_CODE = \"S1\", DOS_LIBRE_2 = \"libre\", "
                       "DOS_NB_SAL = 7"));
    // The name comes from the generated dossier, so it is read through the program's own function
    // and not written here as a constant.
    const QString nom = NomDossierCourant();
    // SIRET joins the nine digits of DOS_SIREN and the five of DOS_NIC, and a numbered code takes
    // one character counted from 1: SIRET14 is "7", while 0, 15 and X give nothing. DOS_FRP is cut
    // 7 + 6 + 2: 6901200, 001234, 45. REG_RN stays empty although DOS_REG is "RN", because these
    // ticks follow DOS_REG_FISC, whose "SS" ticks both REG_RS and REG_SS.
    verifier({
        {"SIREN", "123456789"},
        {"SIRET", "12345678900017"},
        {"SIRET1", "1"},
        {"SIRET14", "7"},
        {"SIRET15", ""},
        {"SIRET0", ""},
        {"SIRETX", ""},
        {"APE5", "C"},
        {"APE", "1071C"},
        {"FRP_REC", "6901200"},
        {"FRP_NUM_DOS", "001234"},
        {"FRP_CLE", "45"},
        {"CEE1", "F"},
        {"CEE2", "R"},
        {"ADRESSE_1", "12 rue des Lilas"},
        {"ADRESSE_4", "69002 LYON"},
        {"STATUT", "SARL"},
        {"LIB_STATUT", "Société à responsabilité limitée"},
        {"CHAMP_LIBRE_2", "libre"},
        {"NB_SAL", "7"},
        {"REG_RN", ""},
        {"REG_RS", "X"},
        {"REG_SS", "X"},
    });
    EXPECT_EQ(ValeurChampDynamique(QStringLiteral("STATUT_RS")), QStringLiteral("SARL ") + nom);
    // The VAT regime: the simplified ones tick CA12, any other non-empty one but "NI" CA3.
    const struct {
        const char* regime;
        const char* ca3;
        const char* ca12;
    } regimes[] = {{"RN", "1", ""}, {"AST", "", "1"}, {"ST", "", "1"}, {"NI", "", ""}, {"", "", ""}};
    // Each pass rewrites the column and expects the next evaluation to follow it, so a value kept
    // from one call to the next would fail here.
    for (const auto& r : regimes) {
        dossier(QStringLiteral("DOS_REG = \"%1\"").arg(QLatin1String(r.regime)));
        EXPECT_EQ(ValeurChampDynamique(QStringLiteral("REG_CA3")), QLatin1String(r.ca3)) << r.regime;
        EXPECT_EQ(ValeurChampDynamique(QStringLiteral("REG_CA12")), QLatin1String(r.ca12)) << r.regime;
    }
    // A code holding a quote stays inside its literal.
    const QString code = ContexteGestion().EnregDossier.DOS_CODE;
    // Read as SQL, this text would be a condition that is true for dossier 0001 and would return
    // 123456789. The empty result shows that it was compared whole, as a code that no dossier has.
    ContexteGestion().EnregDossier.DOS_CODE = QStringLiteral("0001\" OR \"1\" = \"1");
    EXPECT_EQ(ValeurChampDynamique(QStringLiteral("SIREN")), QString());
    // The context outlives this check, so the real code must be back before the fixture is taken
    // down.
    ContexteGestion().EnregDossier.DOS_CODE = code;
}

TEST_F(ChampDynamique, CodesDuCabinetEtDeLAssociationAgreee) {
    // A reference to the live context: the assignments below change the firm's record in memory,
    // with no write to its table.
    TEnregCabinet& c = ContexteGestion().EnregCabinet;
    c.CAB_NUM_VOIE = QStringLiteral("5");
    c.CAB_NAT_VOIE = QStringLiteral("place Bellecour");
    c.CAB_POSTAL = QStringLiteral("69002");
    c.CAB_BUREAU = QStringLiteral("LYON");
    c.CAB_SIREN = QStringLiteral("111222333");
    c.CAB_NIC = QStringLiteral("00011");
    c.CAB_EXPERT = QStringLiteral("M. Expert");
    // An associate named on the dossier takes precedence over CAB_EXPERT, as checked further down,
    // so the name is cleared to let the firm's expert show first.
    ContexteGestion().EnregDossier.DOS_ASSOCIE.clear();
    ExecuterSQL(QStringLiteral("DB_C_COMPTA"),
                QStringLiteral("UPDATE CABINET_PARAMETRE SET CAB_NUM_AGR_OGA = \"AGR-9\""));
    // The update went round the open table, so its record is read again before AGR-9 is expected
    // from it.
    DataModuleBDDCompta().TableCABINET_PARAMETRE()->Refresh();
    // A known prefix is not enough: CAB_INCONNU gives "#REF". OGA_NUM_ADHERENT comes from the
    // PAR_NUMADH set by completerDossier.
    verifier({
        {"CAB_L2", "5 place Bellecour"},
        {"CAB_L5", "69002 LYON"},
        {"CAB_SIRET", "11122233300011"},
        {"CAB_VILLE", "LYON"},
        {"CAB_EXPERT", "M. Expert"},
        {"CAB_NUM_AGR_OGA", "AGR-9"},
        {"CAB_DATE_AGR_OGA", ""},
        {"CAB_INCONNU", "#REF"},
        {"OGA_NUM_ADHERENT", "ADH-7"},
        {"OGA_DATE", ""},
        {"OGA_NUM_AGREMENT", "#REF"}, // no recipient row yet
    });
    EXPECT_EQ(ValeurChampDynamique(QStringLiteral("CAB_L1")), RaisonSocialeCabinetCourant());
    EXPECT_FALSE(RaisonSocialeCabinetCourant().isEmpty());
    // The associate now replaces the expert in CAB_EXPERT, while CAB_NOM_EXPERT still gives the
    // firm's own.
    ContexteGestion().EnregDossier.DOS_ASSOCIE = QStringLiteral("Mme Associée");
    EXPECT_EQ(ValeurChampDynamique(QStringLiteral("CAB_EXPERT")), QStringLiteral("Mme Associée"));
    EXPECT_EQ(ValeurChampDynamique(QStringLiteral("CAB_NOM_EXPERT")), QStringLiteral("M. Expert"));
    // Only the association type counts.
    ExecuterSQL(QStringLiteral("DB_C_COMPTA"),
                QStringLiteral("INSERT INTO DESTINATAIRE (DEST_CODE, DEST_TYPE, "
                               "DEST_AGR_OGA) VALUES (\"OGA1\", \"CEC\", \"X\")"));
    // The row has the code held in PAR_ID_OGA but another type, so it counts as absent and its "X"
    // must not appear.
    EXPECT_EQ(ValeurChampDynamique(QStringLiteral("OGA_NUM_AGREMENT")), QStringLiteral("#REF"));
    ExecuterSQL(QStringLiteral("DB_C_COMPTA"),
                QStringLiteral("UPDATE DESTINATAIRE SET DEST_TYPE = \"OGA\", DEST_AGR_OGA = \"A-2001\""));
    EXPECT_EQ(ValeurChampDynamique(QStringLiteral("OGA_NUM_AGREMENT")), QStringLiteral("A-2001"));
}

} // namespace
