// The dossier of the entry fixtures with what the account window reads: the columns of COMPTE the
// window edits, the forced-amount tables, entry masks, units with their account choices, the
// entry parameters of the free fields, and a few accounts (a customers' collective "41 CLIENTS", a
// customer with a forced amount, a lettered supplier, an analytic purchase account in use, a stock account).
#pragma once
#include "accounting/accounts/F_ModifCompte.h"
#include "data/U_ZuvTable.h"
#include "tests/accounting/support/FixtureCompta.h"

#include <QtCore/QFile>
#include <QtCore/QTimer>
#include <QtWidgets/QApplication>
#include <functional>
#include <memory>

template <class Base> class AvecModifCompte : public Base {
protected:
    void completerDossier(TJetStore& base) override {
        Base::completerDossier(base);
        // Columns and tables the generated bases lack: made in the base and declared in its
        // structure file, which the tables of the data layer read their fields from.
        const struct {
            const char *table, *colonne, *jet, *structure;
        } colonnes[] = {
            {"COMPTE", "CPT_DAS2", "YESNO", "BOOLEAN;"},           {"COMPTE", "CPT_LET_NON_RAN", "YESNO", "BOOLEAN;"},
            {"COMPTE", "CPT_COMPTE_REF", "TEXT(13)", "VARCHAR;13"}, {"COMPTE", "TVA_CODE", "TEXT(16)", "VARCHAR;16"},
            {"COMPTE", "CPT_CA3", "TEXT(4)", "VARCHAR;4"},         {"COMPTE", "CPT_CA12", "TEXT(4)", "VARCHAR;4"},
            {"COMPTE", "CPT_INTRA_COMM", "YESNO", "BOOLEAN;"},     {"COMPTE", "CPT_ECR_TYPE", "TEXT(6)", "VARCHAR;6"},
            {"COMPTE", "CPT_SEUIL_REL", "CURRENCY", "DECIMAL;"},   {"COMPTE", "CPT_PEC_CODE", "TEXT(10)", "VARCHAR;10"},
            {"COMPTE", "CPT_MON", "TEXT(3)", "VARCHAR;3"},         {"COMPTE", "CPT_POSTE_LIB", "TEXT(50)", "VARCHAR;50"},
            {"COMPTE", "CPT_POSTE_NOTE", "MEMO", "MEMO;"},         {"COMPTE", "CPT_CH_LIBRE1", "YESNO", "BOOLEAN;"},
            {"COMPTE", "CPT_CH_LIBRE2", "YESNO", "BOOLEAN;"},      {"COMPTE", "BS_CODE", "TEXT(10)", "VARCHAR;10"},
            {"TVA", "TVA_LIB", "TEXT(32)", "VARCHAR;32"},          {"UNITE_COMPTE", "UC_NUM_QTE", "LONG", "INTEGER;"},
            {"PARAMETRE_COMPTA", "PAR_DEPENSES_RECETTES", "YESNO", "BOOLEAN;"},
            {"PARAMETRE_SAISIE", "PS_CHAMP_LIBRE1_GESTION", "YESNO", "BOOLEAN;"},
            {"PARAMETRE_SAISIE", "PS_CHAMP_LIBRE2_GESTION", "YESNO", "BOOLEAN;"},
            {"PARAMETRE_SAISIE", "PS_CHAMP_LIBRE1_TYPE_CPT", "TEXT(3)", "VARCHAR;3"},
            {"PARAMETRE_SAISIE", "PS_CHAMP_LIBRE2_TYPE_CPT", "TEXT(3)", "VARCHAR;3"},
            {"PARAMETRE_SAISIE", "PS_CHAMP_LIBRE1_NATURE", "TEXT(1)", "VARCHAR;1"},
            {"PARAMETRE_SAISIE", "PS_CHAMP_LIBRE2_NATURE", "TEXT(1)", "VARCHAR;1"},
            {"HISTO_LIGNE_ECRITURE", "HLE_CHAMP_LIBRE1", "TEXT(50)", "VARCHAR;50"},
            {"HISTO_LIGNE_ECRITURE", "HLE_CHAMP_LIBRE2", "TEXT(50)", "VARCHAR;50"},
            {"ARCHIVAGE_NOTES", "CPT_CODE", "TEXT(13)", "VARCHAR;13"},
            {"NOTES_TIERS", "CPT_CODE", "TEXT(13)", "VARCHAR;13"},
        };
        const struct {
            const char *table, *colonnes, *structure, *cle;
        } tables[] = {
            {"CLT_MT_FORCE", "CMF_CPT TEXT(13)", "CMF_CPT;VARCHAR;13", "CMF_CPT"},
            {"FOURN_MT_FORCE", "FMF_CPT TEXT(13)", "FMF_CPT;VARCHAR;13", "FMF_CPT"},
            {"ECRITURE_TYPE", "ET_CODE TEXT(6), ET_LIB TEXT(30), ET_MASQUE_SAISIE YESNO",
             "ET_CODE;VARCHAR;6|ET_LIB;VARCHAR;30|ET_MASQUE_SAISIE;BOOLEAN;", "ET_CODE"},
            {"BUDGET", "BUD_CODE LONG, BS_CODE TEXT(16)", "BUD_CODE;INTEGER;|BS_CODE;VARCHAR;16", "BUD_CODE"},
            {"BUDGET_SECTION", "BS_CODE TEXT(16), BS_LIB TEXT(40), BR_CODE TEXT(16)",
             "BS_CODE;VARCHAR;16|BS_LIB;VARCHAR;40|BR_CODE;VARCHAR;16", "BS_CODE"},
            // Followers of a renumbered account the cascade reaches.
            {"PARAM_FEUILLE_SAISIE", "CPT_CODE TEXT(13)", "CPT_CODE;VARCHAR;13", "CPT_CODE"},
            {"LIGNE_BORDEREAU", "CPT_CODE TEXT(13)", "CPT_CODE;VARCHAR;13", "CPT_CODE"},
            {"ARCHIVAGE_ANALYTIQUE", "CPT_CODE TEXT(13)", "CPT_CODE;VARCHAR;13", "CPT_CODE"},
            {"TIERS", "CPT_CODE TEXT(13)", "CPT_CODE;VARCHAR;13", "CPT_CODE"},
        };
        QString lignes, index, noms;
        for (const auto& c : colonnes) {
            base.executer(QStringLiteral("ALTER TABLE %1 ADD COLUMN %2 %3")
                              .arg(QLatin1String(c.table), QLatin1String(c.colonne), QLatin1String(c.jet)));
            lignes += QStringLiteral("%1;%2;%3;O;N;\r\n").arg(QLatin1String(c.table), QLatin1String(c.colonne),
                                                               QLatin1String(c.structure));
        }
        for (const auto& t : tables) {
            base.executer(QStringLiteral("CREATE TABLE %1 (%2)").arg(QLatin1String(t.table), QLatin1String(t.colonnes)));
            for (const QString& c : QString::fromLatin1(t.structure).split(u'|'))
                lignes += QLatin1String(t.table) + u';' + c + QStringLiteral(";O;N;\r\n");
            index += QStringLiteral("%1;PrimaryKey;P;%2;A\r\n").arg(QLatin1String(t.table), QLatin1String(t.cle));
            noms += QLatin1String(t.table) + QStringLiteral("\r\n");
        }
        QFile f(this->cabinet.repBase + QStringLiteral("/DB_D_COMPTA.STRUCT"));
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        QByteArray texte = f.readAll();
        f.close();
        texte.replace(QByteArray("#INDEX\r\n"), QByteArray(lignes.toLatin1() + QByteArray("#INDEX\r\n") + index.toLatin1()));
        if (!texte.endsWith("\r\n"))
            texte += "\r\n";
        texte += noms.toLatin1();
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(texte);
        f.close();
        base.executer(QStringLiteral("INSERT INTO CLT_MT_FORCE (CMF_CPT) VALUES (\"C000001\")"));
        base.executer(QStringLiteral("INSERT INTO UNITE (UN_CODE, UN_LIB) VALUES (\"KG\", \"Kilogrammes\")"));
        base.executer(QStringLiteral("INSERT INTO UNITE (UN_CODE, UN_LIB) VALUES (\"L\", \"Litres\")"));
        base.executer(QStringLiteral("UPDATE COMPTE SET CPT_LETTRABLE = \"N\", CPT_TYPE_TVA = \"D\", CPT_ANA = \"N\", "
                                     "CPT_INTRA_COMM = FALSE, CPT_INTERDIT_SAISIE = FALSE, CPT_CH_LIBRE1 = FALSE, "
                                     "CPT_CH_LIBRE2 = FALSE, CPT_NIV_REL = 0"));
        const struct {
            const char *code, *libelle;
            bool collectif;
            const char *lettrable, *derLet, *act, *qte, *ana;
        } comptes[] = {{"41 CLIENTS", "Clients", true, "N", "", "N", "N", "N"},
                       {"40110000", "Fournisseurs lettrés", false, "O", "AB", "O", "N", "N"},
                       {"31000000", "Matières premières", false, "N", "", "N", "O", "N"},
                       {"60610000", "Fournitures", false, "N", "", "O", "N", "O"}};
        for (const auto& c : comptes)
            base.executer(QStringLiteral("INSERT INTO COMPTE (CPT_CODE, CPT_LIB, CPT_COL, CPT_LETTRABLE, CPT_DER_LET, CPT_ACT, "
                                         "CPT_QTE, CPT_ANA, CPT_CATEG, CPT_TYPE_TVA, CPT_INTRA_COMM, CPT_INTERDIT_SAISIE, "
                                         "CPT_CH_LIBRE1, CPT_CH_LIBRE2, CPT_NIV_REL) "
                                         "VALUES (?, ?, ?, ?, ?, ?, ?, ?, \"G\", \"D\", FALSE, FALSE, FALSE, FALSE, 0)"),
                          {QString::fromLatin1(c.code), QString::fromUtf8(c.libelle), c.collectif,
                           QString::fromLatin1(c.lettrable), QString::fromLatin1(c.derLet), QString::fromLatin1(c.act),
                           QString::fromLatin1(c.qte), QString::fromLatin1(c.ana)});
        parametrer(base);
    }
    // The commons' due-date plans and the reference chart's categories.
    void completerCommun(TJetStore& commun) override {
        commun.executer(QStringLiteral("CREATE TABLE PLAN_ECHEANCIER (PEC_CODE TEXT(10), PEC_LIB TEXT(60))"));
        commun.executer(QStringLiteral("INSERT INTO PLAN_ECHEANCIER (PEC_CODE, PEC_LIB) VALUES (\"30J\", \"Trente jours\")"));
        commun.executer(QStringLiteral("CREATE TABLE CATEGORIE (CAT_CODE LONG, PR_CODE TEXT(3), CAT_RACINES TEXT(255))"));
    }
    // Dossier parameters of a test, before the dossier opens.
    virtual void parametrer(TJetStore&) {}

    // The dossier's COMPTE table, open: in insert state (creation) or editing Code.
    std::unique_ptr<TZuvTable> tableCompte(const QString& Code = QString()) {
        auto t = std::make_unique<TZuvTable>();
        t->SetDatabaseName(QStringLiteral("DB_D_COMPTA"));
        t->SetTableName(QStringLiteral("COMPTE"));
        t->Open();
        if (Code.isEmpty()) {
            // A new record as the callers make it: Yes/No columns are never Null.
            t->Append();
            for (int i = 0; i < t->FieldCount(); ++i)
                if (t->Fields(i)->DataType() == ftBoolean)
                    t->Fields(i)->SetAsBoolean(false);
        } else {
            EXPECT_TRUE(t->Locate(QStringLiteral("CPT_CODE"), Code)) << Code.toStdString();
            t->Edit();
        }
        return t;
    }

    // The window over that table, shown (its opening run).
    std::unique_ptr<TFormModifCompte> fenetre(TZuvTable& Table, bool ModifNum = true) {
        auto f = std::make_unique<TFormModifCompte>();
        f->SetTableCompte(&Table);
        f->ModifNum = ModifNum;
        f->show();
        return f;
    }

    // Runs Appel while Action operates the modal window of type T it opens; false when none opened.
    template <class T>
    static bool pendantModale(const std::function<void()>& Appel, const std::function<void(T&)>& Action) {
        bool vu = false;
        QTimer::singleShot(0, [&] {
            auto* f = qobject_cast<T*>(QApplication::activeModalWidget());
            if (!f)
                return;
            vu = true;
            Action(*f);
            if (f->isVisible())
                f->reject();
        });
        Appel();
        return vu;
    }
};

using FixtureModifCompte = AvecModifCompte<FixtureDossierCompta>;
