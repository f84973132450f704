// Saving an account from its window on a generated dossier: the post and its follow-up steps on the
// dossier base (units, analytic entries, free fields), and the web copy kept in step (update,
// renumbering in one transaction, insertion, the copy not connected).
#include "accounting/accounts/F_ModifCompte.h"
#include "accounting/accounts/U_EditCompte.h"
#include "accounting/copieweb/U_EcrituresWeb.h"
#include "accounting/copieweb/U_RattrapageWeb.h"
#include "data/U_AccesMoteur.h"
#include "data/U_UtilsDiversRequetes.h"
#include "data/U_ZuvQuery.h"
#include "environment/donnees/D_BDDCompta.h"
#include "environment/gestion/U_ContexteGestion.h"
#include "generateur/StructuresCabinet.h"
#include "tests/accounting/modifcompte/FixtureModifCompte.h"
#include "tests/accounting/support/MessageGestion.h"

#include <QtCore/QFile>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QRadioButton>
#include <gtest/gtest.h>

namespace {

// Saves accounts through the account window and reads the result back with SQL from the dossier
// base and, where there is one, from the web copy. A test opens the table and the window with
// ouvrir, changes a few fields, calls ValiderCompte, then compares its return value, the
// intercepted messages and the stored rows. The local fixtures work on the dossier base alone; the
// web ones add a second base where account 60610000 has one row in each table of kTablesWeb. The
// message interceptor is created first in each test, so that it is in place before a window opens.
const QString kBase = QStringLiteral("DB_D_COMPTA");
// The order matters to comptes, which joins its counts in this sequence. Adding a table here also
// adds a seeded row and lengthens the strings of ten counts the tests expect.
const char* const kTablesWeb[] = {"COMPTE",         "ARCHIVAGE", "ARCHIVAGE_NOTES",      "AUTRE_COMPTE_HT",
                                  "AVANCEMENT",     "BALANCE",   "HISTO_LIGNE_ECRITURE", "LIGNE_BORDEREAU",
                                  "LIGNE_ECRITURE", "TIERS"};

// An entry of OD with one line on the account; the line's code.
int ligneEcriture(const QString& compte, bool validee = false, const QString& champLibre = QString()) {
    // The entry is inserted first because its returned code becomes the ECR_CODE of the line. A
    // validated entry differs only by ECR_DATE_VAL, 45800 instead of 0, and that is what makes the
    // renumbering refused.
    const int ecr = int(ExecuterSQLInsert(
        kBase,
        QStringLiteral("INSERT INTO ECRITURE (ECR_ANNEE, ECR_MOIS, ECR_MON, JNL_CODE, ECR_REF, "
                       "ECR_EXT, ECR_STATUT, ECR_COL_BLOQUE, ECR_DATE_VAL) VALUES (2025, 5, "
                       "\"E\", \"OD\", \"R1\", FALSE, 0, \"\", %1)")
            .arg(validee ? 45800 : 0),
        true));
    // LitteralTexteJet supplies the quotes, so %2 and %3 stand bare in the SQL. %3 appears twice:
    // a champLibre of "x" fills both free fields with x. The last two texts go through a single
    // arg call, so a percent sign in the first is not taken for a placeholder.
    return int(ExecuterSQLInsert(
        kBase,
        QStringLiteral("INSERT INTO LIGNE_ECRITURE (ECR_CODE, LE_ORDRE, LE_JOUR, CPT_CODE, LE_DEB_ORG, "
                       "LE_CRE_ORG, LE_DEB_PIV, LE_CRE_PIV, LE_LET, LE_LET_PARTIEL, LE_LETP1, LE_VAL_ECR, "
                       "LE_LIB, LE_REGL, LE_TAUX, LE_CONV, LE_QTE, LE_QTE2, LE_CHAMP_LIBRE1, "
                       "LE_CHAMP_LIBRE2) VALUES (%1, 0, 15, %2, 10, 0, 10, 0, \"\", FALSE, FALSE, 0, "
                       "\"Ligne\", \"\", 1, FALSE, 0, 0, %3, %3)")
            .arg(ecr)
            .arg(LitteralTexteJet(compte), LitteralTexteJet(champLibre)),
        true));
}

// The base class decides whether a test runs with or without the web copy. Since that base is a
// template parameter, inherited members have to be reached through Base:: or this->.
template <class Base> class Enregistrement : public AvecModifCompte<Base> {
protected:
    static QString valeur(const QString& sql) { return Base::valeurDossier(sql); }
    // The window over the account (creation when empty), its number set to Numero when given.
    std::unique_ptr<TFormModifCompte> ouvrir(std::unique_ptr<TZuvTable>& t, const QString& Code,
                                             const QString& Numero = QString()) {
        // The window keeps a pointer to this table, so the caller owns it and declares it before
        // the window; locals are destroyed in reverse order, and the window goes first.
        t = this->tableCompte(Code);
        auto f = this->fenetre(*t);
        // The text change is framed by the calls for entering and leaving the number field, so the
        // window handles it as typed input. With no Numero the account keeps its number and the
        // save is an ordinary one.
        if (!Numero.isEmpty()) {
            f->EntrerNumero();
            f->EditCompte->setText(Numero);
            f->QuitterNumero();
        }
        return f;
    }
    // Writes into the record the window shares, not into its edit box, so ValiderCompte posts the
    // text with the rest. The record is put in edit state first, as a field write requires.
    static void libelle(TZuvTable& t, const QString& texte) {
        ModeEdition(t);
        t.FieldByName(QStringLiteral("CPT_LIB"))->SetAsString(texte);
    }
};

// ---- Without the web copy

using EnregistrementLocal = Enregistrement<FixtureDossierCompta>;

TEST_F(EnregistrementLocal, RenumberingWithoutWebCopyMovesTheLinesAndSendsNothing) {
    TInterceptionMessages messages;
    const int le = ligneEcriture(QStringLiteral("60610000"));
    std::unique_ptr<TZuvTable> t;
    auto f = ouvrir(t, QStringLiteral("60610000"), QStringLiteral("60620000"));
    EXPECT_EQ(f->ValiderCompte(), 1);
    EXPECT_TRUE(messages.Textes().isEmpty()) << messages.Textes().join(u'\n').toStdString();
    EXPECT_EQ(valeur(QStringLiteral("SELECT COUNT(*) FROM COMPTE WHERE CPT_CODE = \"60620000\"")),
              QStringLiteral("1"));
    // The line is looked up by its own code, not by account, which proves that the same row moved
    // to the new number.
    EXPECT_EQ(valeur(QStringLiteral("SELECT CPT_CODE FROM LIGNE_ECRITURE WHERE LE_CODE = %1").arg(le)),
              QStringLiteral("60620000"));
    f->reject();
}

TEST_F(EnregistrementLocal, RenumberingRefusedWithAValidatedLineWritesNothing) {
    TInterceptionMessages messages;
    ligneEcriture(QStringLiteral("60610000"), true);
    std::unique_ptr<TZuvTable> t;
    auto f = ouvrir(t, QStringLiteral("60610000"), QStringLiteral("60620000"));
    EXPECT_EQ(f->ValiderCompte(), 0);
    // Only the last message counts, as others may come before it. With no message at all,
    // value(-1) gives an empty string and the comparison fails without reading out of range.
    EXPECT_EQ(
        messages.Textes().value(messages.Textes().size() - 1),
        QStringLiteral("Impossible de modifier un compte possédant des écritures validées ou historisées !"));
    f->reject();
    // Counted after the window is closed, so the check also covers anything that closing it might
    // write.
    EXPECT_EQ(valeur(QStringLiteral("SELECT COUNT(*) FROM COMPTE WHERE CPT_CODE = \"60620000\"")),
              QStringLiteral("0"));
}

TEST_F(EnregistrementLocal, CreatingAnExistingNumberIsRefusedAndLeavesItsUnitsAlone) {
    TInterceptionMessages messages;
    // Gives the existing account a unit to lose: the window has none ticked for the refused
    // creation, so a rewrite of the units would show as a changed count.
    ExecuterSQL(
        kBase,
        QStringLiteral(
            "INSERT INTO UNITE_COMPTE (UN_CODE, CPT_CODE, UC_NUM_QTE) VALUES (\"KG\", \"60610000\", 1)"));
    std::unique_ptr<TZuvTable> t;
    auto f = ouvrir(t, QString(), QStringLiteral("60610000"));
    libelle(*t, QStringLiteral("Doublon"));
    f->ModificationUnite = true; // the units of a saved account would be rewritten
    f->SupprimerChampsLibres = true;
    // Drops whatever was shown while the number was typed, so the exact list below holds only what
    // ValiderCompte shows.
    messages.Vider();
    EXPECT_EQ(f->ValiderCompte(), 0);
    EXPECT_EQ(messages.Textes(), QStringList{QStringLiteral("Le compte indiqué existe déjà !")});
    EXPECT_EQ(valeur(QStringLiteral("SELECT COUNT(*) FROM UNITE_COMPTE WHERE CPT_CODE = \"60610000\"")),
              QStringLiteral("1"));
    EXPECT_EQ(valeur(QStringLiteral("SELECT CPT_LIB FROM COMPTE WHERE CPT_CODE = \"60610000\"")),
              QStringLiteral("Fournitures"));
    f->reject();
}

class EnregistrementQuantites : public EnregistrementLocal {
protected:
    // Called at the end of completerDossier, before the dossier opens, so the parameter is already
    // in the base when it is read.
    void parametrer(TJetStore& base) override {
        base.executer(QStringLiteral("UPDATE PARAMETRE_COMPTA SET PAR_QTE = TRUE"));
    }
};

TEST_F(EnregistrementQuantites, UnitsRewrittenInGridOrder) {
    TInterceptionMessages messages;
    // KG starts as quantity 2 on purpose: the KG/1 expected below can then come only from a
    // rewrite.
    ExecuterSQL(
        kBase,
        QStringLiteral(
            "INSERT INTO UNITE_COMPTE (UN_CODE, CPT_CODE, UC_NUM_QTE) VALUES (\"KG\", \"31000000\", 2)"));
    std::unique_ptr<TZuvTable> t;
    auto f = ouvrir(t, QStringLiteral("31000000"));
    // The first argument is the quantity number and the second the row of the unit. KG, on row 0,
    // moves from quantity 2 to 1, and L, on row 1, takes quantity 2, hence KG/1 and L/2.
    f->CocherUnite(2, 0, false);
    f->CocherUnite(1, 0, true); // KG
    f->CocherUnite(2, 1, true); // L
    EXPECT_EQ(f->ValiderCompte(), 1);
    auto q = CreerObjetRequete(
        kBase, QStringLiteral("SELECT UN_CODE, UC_NUM_QTE FROM UNITE_COMPTE WHERE CPT_CODE = \"31000000\" "
                              "ORDER BY UC_NUM_QTE"));
    QStringList lignes;
    for (q->First(); !q->Eof(); q->Next())
        lignes << q->Fields(0)->AsString() + u'/' + q->Fields(1)->AsString();
    EXPECT_EQ(lignes, (QStringList{QStringLiteral("KG/1"), QStringLiteral("L/2")}));
    f->reject();
}

TEST_F(EnregistrementLocal, UncheckedFreeFieldIsClearedOnTheAccountsLines) {
    TInterceptionMessages messages;
    const int le = ligneEcriture(QStringLiteral("60610000"), false, QStringLiteral("x"));
    // A line on another account, with both fields filled, shows that the clearing is limited to
    // the account being saved.
    const int autre = ligneEcriture(QStringLiteral("60700000"), false, QStringLiteral("y"));
    std::unique_ptr<TZuvTable> t;
    auto f = ouvrir(t, QStringLiteral("60610000"));
    f->CheckBoxChampLibre1->setChecked(false);
    f->CheckBoxChampLibre2->setChecked(true);
    // Set by hand to request the clearing on save. Both fields of the line start as "x"; field 1
    // is unticked and emptied, field 2 is ticked and kept, which reads back as "|x".
    f->SupprimerChampsLibres = true;
    EXPECT_EQ(f->ValiderCompte(), 1);
    // In Jet the & operator treats Null as empty text, so the check holds whether the cleared
    // field is Null or an empty string.
    const QString sql = QStringLiteral(
        "SELECT LE_CHAMP_LIBRE1 & \"|\" & LE_CHAMP_LIBRE2 FROM LIGNE_ECRITURE WHERE LE_CODE = %1");
    EXPECT_EQ(valeur(sql.arg(le)), QStringLiteral("|x"));
    EXPECT_EQ(valeur(sql.arg(autre)), QStringLiteral("y|y"));
    f->reject();
}

// ---- With the web copy

class EnregistrementWeb : public Enregistrement<FixtureBaseWeb> {
protected:
    void SetUp() override {
        Enregistrement<FixtureBaseWeb>::SetUp();
        // As the program's start-up installs it: the catch-up of what the web copy missed.
        EnregistrerCopieWeb(TMiseANiveauWeb::Rattrapage);
    }
    void creerTablesWeb() override {
        // As the accounting module connects the web copy: literals are escaped by their authors.
        AccesMoteur::SetGestionCaractereEchappement(*moteurWeb, false);
        FixtureBaseWeb::creerTablesWeb();
        // One row of the account in each table, the rest of its key filled.
        const struct {
            // The extra columns and values start with a comma because they are spliced in after
            // CPT_CODE and its value. ARCHIVAGE gives (CPT_CODE, ARC_MOIS, ARC_ANNEE) VALUES
            // ('60610000', 12, 2024); a table that is not listed gets empty strings and only its
            // CPT_CODE.
            const char *table, *colonnes, *valeurs;
        } lignes[] = {{"ARCHIVAGE", ", ARC_MOIS, ARC_ANNEE", ", 12, 2024"},
                      {"ARCHIVAGE_NOTES", ", AN_ID", ", 1"},
                      {"AUTRE_COMPTE_HT", ", ACH_CPT_CODE", ", '40110000'"}};
        for (const char* t : kTablesWeb) {
            QString colonnes, valeurs;
            for (const auto& l : lignes)
                if (qstrcmp(l.table, t) == 0) {
                    colonnes = QLatin1String(l.colonnes);
                    valeurs = QLatin1String(l.valeurs);
                }
            AccesMoteur::Executer(*moteurWeb,
                                  QStringLiteral("INSERT INTO %1.%2 (CPT_CODE%3) VALUES ('60610000'%4)")
                                      .arg(schemaWeb(), QLatin1String(t), colonnes, valeurs));
        }
        // Gives the web row the label the dossier has for 60610000, so both sides agree before a
        // test changes one of them.
        AccesMoteur::Executer(
            *moteurWeb, QStringLiteral("UPDATE %1.COMPTE SET CPT_LIB = 'Fournitures'").arg(schemaWeb()));
    }
    // How many rows of each of the ten tables hold the number, joined by ",".
    static QString comptes(const char* numero) {
        // A complete renumbering gives ten 1s for the new number and ten 0s for the old. If
        // LIGNE_BORDEREAU alone had been left behind, the eighth count would be the wrong one in
        // both strings.
        QStringList r;
        for (const char* t : kTablesWeb)
            r << valeurWeb(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE CPT_CODE = '%2'")
                               .arg(QLatin1String(t), QLatin1String(numero)));
        return r.join(u',');
    }
};

TEST_F(EnregistrementWeb, RenumberingUpdatesTheRowUnderItsOldNumberThenTheTenTables) {
    TInterceptionMessages messages;
    const int le = ligneEcriture(QStringLiteral("60610000"));
    std::unique_ptr<TZuvTable> t;
    auto f = ouvrir(t, QStringLiteral("60610000"), QStringLiteral("60620000"));
    // Quotes and a backslash have to reach both bases unchanged; with escape handling switched off
    // on the web connection, a literal built wrongly would alter the text or break the statement.
    libelle(*t, QStringLiteral("Petit \"matériel\" \\ bureau"));
    EXPECT_EQ(f->ValiderCompte(), 1);
    EXPECT_TRUE(messages.Textes().isEmpty()) << messages.Textes().join(u'\n').toStdString();
    EXPECT_EQ(valeur(QStringLiteral("SELECT CPT_CODE FROM LIGNE_ECRITURE WHERE LE_CODE = %1").arg(le)),
              QStringLiteral("60620000"));
    EXPECT_EQ(comptes("60620000"), QStringLiteral("1,1,1,1,1,1,1,1,1,1"));
    EXPECT_EQ(comptes("60610000"), QStringLiteral("0,0,0,0,0,0,0,0,0,0"));
    // There is no WHERE, so this also relies on COMPTE holding a single row. The category and the
    // analytic flag are not written by the seeding: they show that the update carries the
    // account's other columns along with its label.
    EXPECT_EQ(valeurWeb(QStringLiteral("SELECT CPT_LIB, CPT_CATEG, CPT_ANA FROM COMPTE")),
              QStringLiteral("Petit \"matériel\" \\ bureau|G|O"));
    f->reject();
}

TEST_F(EnregistrementWeb, AWebFailureMidRenumberingLeavesTheWebCopyOnTheOldNumber) {
    TInterceptionMessages messages;
    // A web table the renumbering updates is gone: the web copy fails midway.
    executerWeb(QStringLiteral("DROP TABLE LIGNE_BORDEREAU"));
    std::unique_ptr<TZuvTable> t;
    auto f = ouvrir(t, QStringLiteral("60610000"), QStringLiteral("60620000"));
    libelle(*t, QStringLiteral("Nouveau"));
    // The dossier save stands even though the web copy fails, so the result is still 1 and the
    // failure appears only as a message.
    EXPECT_EQ(f->ValiderCompte(), 1);
    ASSERT_EQ(messages.Textes().size(), 1);
    EXPECT_TRUE(messages.Textes()[0].startsWith(
        QStringLiteral("Erreur lors de la mise à jour du compte web !\r\n\r\n")));
    // Both the number and the label are still the old ones, so the row update is undone together
    // with the renumbering and no half-updated account remains.
    EXPECT_EQ(valeurWeb(QStringLiteral("SELECT CPT_CODE, CPT_LIB FROM COMPTE")),
              QStringLiteral("60610000|Fournitures"));
    EXPECT_EQ(valeurWeb(QStringLiteral("SELECT COUNT(*) FROM ARCHIVAGE WHERE CPT_CODE = '60610000'")),
              QStringLiteral("1"));
    EXPECT_EQ(valeur(QStringLiteral("SELECT CPT_LIB FROM COMPTE WHERE CPT_CODE = \"60620000\"")),
              QStringLiteral("Nouveau"));
    f->reject();
}

// A renumbering the web copy refuses is kept; the next save of an account (the window, or the
// entry save's account copy) sends it first, with the values of the refused save: the web copy ends
// with the last number in its ten tables, once.
struct CasRenumerotationRefusee {
    // Used as the suffix of the generated test name, so it must be unique and made of characters
    // GoogleTest accepts there, such as letters and digits.
    const char* nom;
    bool enChaine;    // the web copy still refusing, the account is renumbered once more
    bool parEcriture; // the next save is the entry save's copy of the account
};

class RenumerotationRefusee : public EnregistrementWeb,
                              public ::testing::WithParamInterface<CasRenumerotationRefusee> {};

// The renumbering is refused by the web copy, optionally twice, while the dossier moves on. Once
// the fault is lifted, a first save must bring the web copy up to the last number, and a second
// one must change nothing more.
TEST_P(RenumerotationRefusee, TheNextSaveSendsItOnce) {
    const CasRenumerotationRefusee& c = GetParam();
    TInterceptionMessages messages;
    const int le = ligneEcriture(QStringLiteral("60610000"));
    // The fault is on LIGNE_ECRITURE, not on COMPTE, so the web copy refuses within the set of
    // tables to renumber and not on the account row itself.
    panne("LIGNE_ECRITURE", "UPDATE");
    // The first refusal is shown; while the web copy stays behind, a further one is logged only.
    const auto renumeroter = [&](const QString& de, const QString& vers, const QString& texte, bool boite) {
        std::unique_ptr<TZuvTable> t;
        auto f = ouvrir(t, de, vers);
        // Each renumbering also changes the label, so the label found on the web copy at the end
        // tells which save's values were sent.
        libelle(*t, texte);
        messages.Vider();
        EXPECT_EQ(f->ValiderCompte(), 1);
        // ASSERT_EQ returns from the lambda only, which must therefore return void. It protects
        // the reading of the first message below; the test itself carries on after a failure here.
        ASSERT_EQ(messages.Textes().size(), boite ? 1 : 0) << messages.Textes().join(u'\n').toStdString();
        if (boite)
            EXPECT_TRUE(messages.Textes()[0].contains(QStringLiteral("panne web")))
                << messages.Textes()[0].toStdString();
        f->reject();
    };
    renumeroter(QStringLiteral("60610000"), QStringLiteral("60620000"), QStringLiteral("Nouveau"), true);
    QString dernier = QStringLiteral("60620000");
    if (c.enChaine) {
        // With the first refusal still pending, no box is expected, so the journal is where the
        // new number is looked for.
        renumeroter(dernier, QStringLiteral("60630000"), QStringLiteral("Encore"), false);
        EXPECT_TRUE(journal().contains(QStringLiteral("60630000"))) << journal().toStdString();
        dernier = QStringLiteral("60630000");
    }
    // Even after two refused renumberings, the ten web tables are all on the first number, whereas
    // the dossier's line has followed to the last one.
    EXPECT_EQ(comptes("60610000"), QStringLiteral("1,1,1,1,1,1,1,1,1,1"));
    EXPECT_EQ(valeur(QStringLiteral("SELECT CPT_CODE FROM LIGNE_ECRITURE WHERE LE_CODE = %1").arg(le)),
              dernier);
    reparer();
    for (int passage = 0; passage < 2; ++passage) {
        messages.Vider();
        // The entry save copies an account the web copy lacks; the second save is the window's.
        if (c.parEcriture && passage == 0) {
            AjouterCompteWeb(*DataModuleBDDCompta().TableCOMPTE(), dernier);
        } else {
            std::unique_ptr<TZuvTable> t;
            // Opened without a new number or any field change: this plain save is enough to send
            // the pending renumbering.
            auto f = ouvrir(t, dernier);
            EXPECT_EQ(f->ValiderCompte(), 1);
            f->reject();
        }
        EXPECT_TRUE(messages.Textes().isEmpty()) << messages.Textes().join(u'\n').toStdString();
    }
    EXPECT_EQ(comptes(qPrintable(dernier)), QStringLiteral("1,1,1,1,1,1,1,1,1,1"));
    for (const char* ancien : {"60610000", "60620000"}) {
        // Without chaining, the last number is 60620000 and only 60610000 has to be empty. With
        // chaining, 60620000 must be absent as well, since the web copy ends on 60630000 alone.
        if (dernier != QLatin1String(ancien)) {
            EXPECT_EQ(comptes(ancien), QStringLiteral("0,0,0,0,0,0,0,0,0,0")) << ancien;
        }
    }
    EXPECT_EQ(valeurWeb(QStringLiteral("SELECT CPT_LIB FROM COMPTE")),
              c.enChaine ? QStringLiteral("Encore") : QStringLiteral("Nouveau"));
    // Once the web copy has caught up, no RENUMWEB.TXT may remain in the dossier's directory.
    EXPECT_FALSE(QFile::exists(RepertoireDossierCourant() + QStringLiteral("/RENUMWEB.TXT")));
}

// The four cases cross the two flags: one or two refusals, followed by a save from the window or
// by the entry save's copy.
INSTANTIATE_TEST_SUITE_P(EnregistrementWeb, RenumerotationRefusee,
                         ::testing::Values(CasRenumerotationRefusee{"Window", false, false},
                                           CasRenumerotationRefusee{"EntrySave", false, true},
                                           CasRenumerotationRefusee{"TwiceWindow", true, false},
                                           CasRenumerotationRefusee{"TwiceEntrySave", true, true}),
                         [](const auto& i) { return std::string(i.param.nom); });

TEST_F(EnregistrementWeb, ASaveWithoutChangeSendsNoUpdate) {
    TInterceptionMessages messages;
    // Makes the web label differ from the dossier's "Fournitures": an update sent by the unchanged
    // save would overwrite it and be noticed.
    executerWeb(QStringLiteral("UPDATE COMPTE SET CPT_LIB = 'Web'"));
    std::unique_ptr<TZuvTable> t;
    auto f = ouvrir(t, QStringLiteral("60610000"));
    EXPECT_EQ(f->ValiderCompte(), 1);
    EXPECT_EQ(valeurWeb(QStringLiteral("SELECT CPT_LIB FROM COMPTE")), QStringLiteral("Web"));
    f->reject();
}

TEST_F(EnregistrementWeb, CreationInsertsTheAccountOrReportsItOnTheWebCopy) {
    TInterceptionMessages messages;
    {
        // The inner block destroys the first window and its table before the second creation opens
        // its own.
        std::unique_ptr<TZuvTable> t;
        auto f = ouvrir(t, QString(), QStringLiteral("60630000"));
        libelle(*t, QStringLiteral("Eau \"minérale\""));
        messages.Vider();
        EXPECT_EQ(f->ValiderCompte(), 1);
        EXPECT_TRUE(messages.Textes().isEmpty()) << messages.Textes().join(u'\n').toStdString();
        // Adding 0 turns CPT_COL into a number, so it reads as 0 and not in some boolean notation.
        // The test sets only the number and the label; the other values come from the creation
        // itself.
        EXPECT_EQ(
            valeurWeb(QStringLiteral(
                "SELECT CPT_LIB, CPT_CATEG, CPT_COL + 0, CPT_ACT FROM COMPTE WHERE CPT_CODE = '60630000'")),
            QStringLiteral("Eau \"minérale\"|G|0|N"));
        f->reject();
    }
    // This number exists on the web copy only. The creation succeeds in the dossier, the clash is
    // reported, and each side keeps its own label: "Local" here, "Web" there.
    executerWeb(QStringLiteral("INSERT INTO COMPTE (CPT_CODE, CPT_LIB) VALUES ('60640000', 'Web')"));
    std::unique_ptr<TZuvTable> t;
    auto f = ouvrir(t, QString(), QStringLiteral("60640000"));
    libelle(*t, QStringLiteral("Local"));
    messages.Vider();
    EXPECT_EQ(f->ValiderCompte(), 1);
    EXPECT_EQ(messages.Textes(),
              QStringList{QStringLiteral("Synchro web : Le Compte \"60640000\" existe déjà!")});
    EXPECT_EQ(valeur(QStringLiteral("SELECT CPT_LIB FROM COMPTE WHERE CPT_CODE = \"60640000\"")),
              QStringLiteral("Local"));
    EXPECT_EQ(valeurWeb(QStringLiteral("SELECT CPT_LIB FROM COMPTE WHERE CPT_CODE = '60640000'")),
              QStringLiteral("Web"));
    f->reject();
}

// A creation the web copy refuses stands locally (shown); saving the account again puts it on the
// web copy once.
TEST_F(EnregistrementWeb, ACreationRefusedOnTheWebCopyIsSentByTheNextSave) {
    TInterceptionMessages messages;
    panne("COMPTE", "INSERT");
    {
        std::unique_ptr<TZuvTable> t;
        auto f = ouvrir(t, QString(), QStringLiteral("60630000"));
        libelle(*t, QStringLiteral("Eau"));
        messages.Vider();
        EXPECT_EQ(f->ValiderCompte(), 1);
        // Asserted, not just expected, because the next check reads the first message and needs it
        // to exist.
        ASSERT_EQ(messages.Textes().size(), 1);
        EXPECT_TRUE(messages.Textes()[0].contains(QStringLiteral("panne web")))
            << messages.Textes()[0].toStdString();
        f->reject();
    }
    reparer();
    EXPECT_EQ(valeur(QStringLiteral("SELECT CPT_LIB FROM COMPTE WHERE CPT_CODE = \"60630000\"")),
              QStringLiteral("Eau"));
    EXPECT_EQ(valeurWeb(QStringLiteral("SELECT COUNT(*) FROM COMPTE WHERE CPT_CODE = '60630000'")),
              QStringLiteral("0"));
    // The first pass sends the missing account although nothing was edited. The second must
    // neither insert it again nor report that it already exists.
    for (int passage = 0; passage < 2; ++passage) {
        std::unique_ptr<TZuvTable> t;
        auto f = ouvrir(t, QStringLiteral("60630000"));
        messages.Vider();
        EXPECT_EQ(f->ValiderCompte(), 1);
        EXPECT_TRUE(messages.Textes().isEmpty()) << messages.Textes().join(u'\n').toStdString();
        f->reject();
    }
    // MAX allows the label to be read beside COUNT(*) without grouping, so "1|Eau" checks in one
    // go that there is one row and that it has the right label.
    EXPECT_EQ(
        valeurWeb(QStringLiteral("SELECT COUNT(*), MAX(CPT_LIB) FROM COMPTE WHERE CPT_CODE = '60630000'")),
        QStringLiteral("1|Eau"));
}

TEST_F(EnregistrementWeb, AjouterCompteWebWithAndWithoutPostColumns) {
    TInterceptionMessages messages;
    // The memo ends with the character 0 the old editor left.
    auto avec = tableCompte(QStringLiteral("60700000"));
    avec->FieldByName(QStringLiteral("CPT_POSTE_LIB"))->SetAsString(QStringLiteral("Poste \"A\""));
    // Adds a trailing character 0 to the note; the web copy must receive "Note" without it.
    avec->FieldByName(QStringLiteral("CPT_POSTE_NOTE"))->SetAsString(QStringLiteral("Note") + QChar(0));
    avec->Post();
    AjouterCompteWeb(*avec, QStringLiteral("60700000"));
    EXPECT_EQ(valeurWeb(QStringLiteral(
                  "SELECT CPT_LIB, CPT_POSTE_LIB, CPT_POSTE_NOTE FROM COMPTE WHERE CPT_CODE = '60700000'")),
              QStringLiteral("Achats de marchandises|Poste \"A\"|Note"));
    // This query leaves out the CPT_POSTE_ columns, so the insertion must cope with a source that
    // lacks them; CPT_POSTE_LIB then stays Null on the web copy and reads as "-". It has no WHERE
    // either: the account is picked among all rows by the number passed.
    auto sans = CreerObjetRequete(
        kBase, QStringLiteral("SELECT CPT_CODE, CPT_CATEG, CPT_LIB, CPT_LETTRABLE, CPT_JNL_CENTR, CPT_ACT, "
                              "TVA_CODE, CPT_COMPTE_REF, CPT_ECR_TYPE, CPT_HT_AUTO, CPT_ANA, CR_CODE, "
                              "CPT_INTRA_COMM FROM COMPTE"));
    AjouterCompteWeb(*sans, QStringLiteral("70700000"));
    EXPECT_EQ(valeurWeb(QStringLiteral(
                  "SELECT CPT_LIB, COALESCE(CPT_POSTE_LIB, '-') FROM COMPTE WHERE CPT_CODE = '70700000'")),
              QStringLiteral("Ventes de marchandises|-"));
    EXPECT_TRUE(messages.Textes().isEmpty()) << messages.Textes().join(u'\n').toStdString();
    // A number absent from the source is raised to the caller, unlike a refusal by the web copy,
    // which is only shown.
    EXPECT_EQ(test::messageEGestion([&] { AjouterCompteWeb(*sans, QStringLiteral("99999999")); }),
              QStringLiteral("Ajout de compte web: Compte \"99999999\" non trouvé !"));
    // An account the web copy has is kept there; an insertion the web copy refuses is shown, not
    // raised.
    AjouterCompteWeb(*sans, QStringLiteral("70700000"));
    EXPECT_TRUE(messages.Textes().isEmpty()) << messages.Textes().join(u'\n').toStdString();
    EXPECT_EQ(valeurWeb(QStringLiteral("SELECT COUNT(*) FROM COMPTE WHERE CPT_CODE = '70700000'")),
              QStringLiteral("1"));
    panne("COMPTE", "INSERT");
    AjouterCompteWeb(*sans, QStringLiteral("21540000"));
    // The fault is lifted before the assertion, which could otherwise leave the test with it still
    // in place.
    reparer();
    ASSERT_EQ(messages.Textes().size(), 1);
    EXPECT_TRUE(
        messages.Textes()[0].startsWith(QStringLiteral("Erreur lors de l'ajout du compte web !\r\n\r\n")));
}

class EnregistrementWebAnalytique : public EnregistrementWeb {
protected:
    // Set before the dossier opens. The test then asserts that the analytics box starts ticked, so
    // wrong parameters would stop it there.
    void parametrer(TJetStore& base) override {
        base.executer(
            QStringLiteral("UPDATE PARAMETRE_COMPTA SET PAR_NIV_ANA = 1, PAR_ANA6 = TRUE, PAR_ANA7 = FALSE, "
                           "PAR_ANA12345 = FALSE"));
    }
};

TEST_F(EnregistrementWebAnalytique, LeavingAnalyticsDeletesTheAccountsAnalyticEntriesOnBothBases) {
    TInterceptionMessages messages(mrYes);
    const int le = ligneEcriture(QStringLiteral("60610000"));
    const int autre = ligneEcriture(QStringLiteral("60700000"));
    // Both accounts get the same analytic entry on each base, so a deletion that reached beyond
    // the saved account would show on the second one.
    for (int code : {le, autre}) {
        ExecuterSQL(kBase,
                    QStringLiteral("INSERT INTO ANALYTIQUE (LE_CODE, ANA_N1) VALUES (%1, \"S1\")").arg(code));
        // Web lines have codes of their own.
        executerWeb(QStringLiteral("INSERT INTO LIGNE_ECRITURE (LE_CODE, CPT_CODE) VALUES (%1, '%2')")
                        .arg(code + 1000)
                        .arg(code == le ? QStringLiteral("60610000") : QStringLiteral("60700000")));
        executerWeb(
            QStringLiteral("INSERT INTO ANALYTIQUE (LE_CODE, ANA_N1) VALUES (%1, 'S1')").arg(code + 1000));
    }
    std::unique_ptr<TZuvTable> t;
    auto f = ouvrir(t, QStringLiteral("60610000"));
    ASSERT_TRUE(f->CheckBoxGestionAnalytique->isChecked());
    // A click is used because setChecked does not emit clicked. The state is asserted before it,
    // since a click on an unticked box would switch analytics on, not off.
    f->CheckBoxGestionAnalytique->click();
    ASSERT_FALSE(f->CheckBoxGestionAnalytique->isChecked());
    EXPECT_EQ(f->ValiderCompte(), 1);
    const QString sql = QStringLiteral("SELECT COUNT(*) FROM ANALYTIQUE WHERE LE_CODE = %1");
    EXPECT_EQ(valeur(sql.arg(le)), QStringLiteral("0"));
    EXPECT_EQ(valeur(sql.arg(autre)), QStringLiteral("1"));
    EXPECT_EQ(valeurWeb(sql.arg(le + 1000)), QStringLiteral("0"));
    EXPECT_EQ(valeurWeb(sql.arg(autre + 1000)), QStringLiteral("1"));
    f->reject();
}

} // namespace
