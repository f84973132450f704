// The dossier of the entry fixtures with lists of other net-of-tax accounts: C000001 in automatic
// mode and F000123 in manual mode, each with three accounts (70700000 never used); the fixture
// with the web copy escapes its literals as the accounting module does.
#pragma once
#include "tests/accounting/support/FixtureCompta.h"

template <class Base> class AvecAutresComptesHT : public Base {
protected:
    void completerDossier(TJetStore& base) override {
        Base::completerDossier(base);
        base.executer(QStringLiteral("UPDATE COMPTE SET CPT_HT_AUTO = TRUE WHERE CPT_CODE = \"C000001\""));
        const struct {
            const char *cpt, *ach;
            int frequence, ordre;
        } lignes[] = {{"C000001", "60700000", 3, 2}, {"C000001", "70700000", 0, 1},
                      {"C000001", "21540000", 1, 3}, {"F000123", "60700000", 5, 5},
                      {"F000123", "70700000", 0, 1}, {"F000123", "21540000", 2, 3}};
        for (const auto& l : lignes)
            base.executer(
                QStringLiteral(
                    "INSERT INTO AUTRE_COMPTE_HT (CPT_CODE, ACH_CPT_CODE, ACH_FREQUENCE, ACH_ORDRE) "
                    "VALUES (?, ?, ?, ?)"),
                {QString::fromLatin1(l.cpt), QString::fromLatin1(l.ach), l.frequence, l.ordre});
    }
    // "frequency/order" of a stored row of the dossier base, empty when absent.
    static QString ligneHT(const QString& cpt, const QString& ach) {
        auto q = CreerObjetRequete(
            QStringLiteral("DB_D_COMPTA"),
            QStringLiteral("SELECT ACH_FREQUENCE, ACH_ORDRE FROM AUTRE_COMPTE_HT WHERE CPT_CODE = "
                           "%1 AND ACH_CPT_CODE = %2")
                .arg(LitteralTexteJet(cpt), LitteralTexteJet(ach)));
        return q->IsEmpty() ? QString() : q->Fields(0)->AsString() + u'/' + q->Fields(1)->AsString();
    }
};

class FixtureWebComptes : public AvecAutresComptesHT<FixtureBaseWeb> {
protected:
    void creerTablesWeb() override {
        // As the accounting module connects the web copy: literals are escaped by their authors.
        AccesMoteur::SetGestionCaractereEchappement(*moteurWeb, false);
        FixtureBaseWeb::creerTablesWeb();
    }
};
