// The helpers of the engine conformance suite's cases: the base of one engine opened by its
// context, the layer's routines on it, and the tables several cases write.
#pragma once
#include "data/U_UtilsDiversRequetes.h"
#include "data/U_ZuvQuery.h"
#include "data/U_ZuvTable.h"
#include "platform/DateJour.h"
#include "tests/data/moteurs/ContexteMoteur.h"
#include <QtCore/QDateTime>
#include <gtest/gtest.h>
#include <memory>
#include <string>

namespace conformite {

// The rows of a query as one text: values joined by "|", rows by ","; a null is "NULL".
inline QString TexteLignes(const QList<QStringList>& lignes) {
    QStringList r;
    for (const QStringList& l : lignes)
        r << l.join(u'|');
    return r.join(u',');
}

// The helpers of every case: the base of one engine and its routines.
class BaseConformite : public testing::Test {
protected:
    void ouvrir(TMoteurTeste moteur) {
        QString absent;
        ctx = ContexteMoteur::Ouvrir(moteur, absent);
        if (!ctx)
            GTEST_SKIP() << absent.toStdString();
    }
    QString nom() const { return ContexteMoteur::nomBase(); }
    void executer(const QString& sql) { ExecuterSQL(nom(), sql); }

    // Loaded into a query dataset.
    QList<QStringList> jeu(const QString& sql) {
        auto q = CreerObjetRequete(nom(), sql);
        QList<QStringList> r;
        for (q->First(); !q->Eof(); q->Next()) {
            QStringList l;
            for (int c = 0; c < q->FieldCount(); ++c)
                l << (q->Fields(c)->IsNull() ? QStringLiteral("NULL") : q->Fields(c)->AsString());
            r << l;
        }
        return r;
    }
    QString lire(const QString& sql) { return TexteLignes(jeu(sql)); }
    // Rows a statement changed, as the engine reports them.
    int modifier(const QString& sql) {
        if (ctx->compteParExecuter)
            return ctx->base().Executer(sql);
        executer(sql);
        return ctx->dal().LignesAffectees();
    }
    QString date(int a, int m, int j, QTime h = QTime(0, 0)) {
        return ctx->dal().ValeurDateHeure(DateHeureEnJour(QDateTime(QDate(a, m, j), h)), a, m, j);
    }

    std::unique_ptr<ContexteMoteur> ctx;
};

inline std::string NomParametre(const testing::TestParamInfo<TMoteurTeste>& info) {
    return NomMoteurTeste(info.param);
}

// A table of typed entries, and a data module's table of it: its fields made in code before the
// opening (an amount a currency field), opened fast and read by key, as the modules do.
inline void CreerSaisies(ContexteMoteur& ctx) {
    ctx.structure(
        QStringLiteral("CREATE TABLE SAISIES (ID INTEGER, D DATETIME, N INTEGER, R %1, M %2, B BOOLEAN)")
            .arg(ctx.typeNumerique(QStringLiteral("DOUBLE")), ctx.typeNumerique(QStringLiteral("CURRENCY"))));
}

inline std::unique_ptr<TZuvTable> TableDeModule(const QString& base) {
    auto t = std::make_unique<TZuvTable>();
    t->setObjectName(QStringLiteral("TableSAISIES"));
    t->SetDatabaseName(base);
    t->SetTableName(QStringLiteral("SAISIES"));
    t->SetModeChargement(mcPartiel);
    t->CreerChamp(QStringLiteral("ID"), ftInteger);
    t->CreerChamp(QStringLiteral("D"), ftDateTime);
    t->CreerChamp(QStringLiteral("N"), ftInteger);
    t->CreerChamp(QStringLiteral("R"), ftFloat);
    t->CreerChamp(QStringLiteral("M"), ftCurrency);
    t->CreerChamp(QStringLiteral("B"), ftBoolean);
    t->FastOpen();
    return t;
}

} // namespace conformite
