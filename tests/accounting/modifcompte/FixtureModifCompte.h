// The dossier of the entry fixtures with rows for what the account window reads (the generated
// bases hold its columns and tables): a forced amount, units, a due-date plan, and a few accounts
// (a customers' collective "41 CLIENTS", a customer with a forced amount, a lettered supplier, an
// analytic purchase account in use, a stock account).
#pragma once
#include "accounting/accounts/F_ModifCompte.h"
#include "data/U_ZuvTable.h"
#include "tests/accounting/support/FixtureCompta.h"

#include <QtCore/QTimer>
#include <QtWidgets/QApplication>
#include <functional>
#include <memory>

template <class Base> class AvecModifCompte : public Base {
protected:
    void completerDossier(TJetStore& base) override {
        Base::completerDossier(base);
        base.executer(QStringLiteral("INSERT INTO CLT_MT_FORCE (CMF_CPT) VALUES (\"C000001\")"));
        base.executer(QStringLiteral("INSERT INTO UNITE (UN_CODE, UN_LIB) VALUES (\"KG\", \"Kilogrammes\")"));
        base.executer(QStringLiteral("INSERT INTO UNITE (UN_CODE, UN_LIB) VALUES (\"L\", \"Litres\")"));
        // The Yes/No columns of the accounts keep the base's default (false).
        base.executer(
            QStringLiteral("UPDATE COMPTE SET CPT_LETTRABLE = \"N\", CPT_TYPE_TVA = \"D\", CPT_ANA = \"N\", "
                           "CPT_NIV_REL = 0"));
        const struct {
            const char *code, *libelle;
            bool collectif;
            const char *lettrable, *derLet, *act, *qte, *ana;
        } comptes[] = {{"41 CLIENTS", "Clients", true, "N", "", "N", "N", "N"},
                       {"40110000", "Fournisseurs lettrés", false, "O", "AB", "O", "N", "N"},
                       {"31000000", "Matières premières", false, "N", "", "N", "O", "N"},
                       {"60610000", "Fournitures", false, "N", "", "O", "N", "O"}};
        for (const auto& c : comptes)
            base.executer(
                QStringLiteral(
                    "INSERT INTO COMPTE (CPT_CODE, CPT_LIB, CPT_COL, CPT_LETTRABLE, CPT_DER_LET, CPT_ACT, "
                    "CPT_QTE, CPT_ANA, CPT_CATEG, CPT_TYPE_TVA, CPT_NIV_REL) "
                    "VALUES (?, ?, ?, ?, ?, ?, ?, ?, \"G\", \"D\", 0)"),
                {QString::fromLatin1(c.code), QString::fromUtf8(c.libelle), c.collectif,
                 QString::fromLatin1(c.lettrable), QString::fromLatin1(c.derLet), QString::fromLatin1(c.act),
                 QString::fromLatin1(c.qte), QString::fromLatin1(c.ana)});
        parametrer(base);
    }
    // The commons' due-date plans and the reference chart's categories.
    void completerCommun(TJetStore& commun) override {
        commun.executer(QStringLiteral(
            "INSERT INTO PLAN_ECHEANCIER (PEC_CODE, PEC_LIB) VALUES (\"30J\", \"Trente jours\")"));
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
