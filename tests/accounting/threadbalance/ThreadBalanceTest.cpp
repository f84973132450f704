// The balance thread's hand-over on its own: every request runs once and in order, a failure is
// kept for the engine and the next request is served, and freeing the thread while it waits or
// while it runs.
#include "accounting/entries/U_ThreadBalanceCpt.h"

#include <QtCore/QStringList>
#include <atomic>
#include <future>
#include <gtest/gtest.h>
#include <stdexcept>

namespace {

TRequeteBalance requete(const QString& compte) {
    TRequeteBalance r;
    r.CptCode = compte;
    return r;
}

Monnaie centimes(qint64 c) {
    return Monnaie::depuisDouble(double(c) / 100.0, Arrondi::AuPlusProcheLoinDeZero);
}

// 1,000 requests on one account: the sum is exact and the requests came in the order handed
// over. The sum and the list are plain data read after the last wait: any missing hand-over of
// memory between the two threads is a fault the sanitizers see.
TEST(ThreadBalanceCpt, MilleRequetesUneFoisEtDansLOrdre) {
    Monnaie somme;
    std::vector<int> ordre;
    {
        TThreadBalanceCpt thread([&](const TRequeteBalance& r) {
            somme += r.Debit - r.Credit;
            ordre.push_back(int(r.DateEcr));
        });
        for (int i = 0; i < 1000; ++i) {
            TRequeteBalance r = requete(QStringLiteral("60700000"));
            r.Debit = centimes(i % 7 + 1);
            r.Credit = centimes(i % 3);
            r.DateEcr = i;
            thread.Resume(r);
        }
        thread.AttendreInactif();
        EXPECT_TRUE(thread.ThreadSuspendu());
        EXPECT_TRUE(thread.PrendreErreur().isEmpty());
    }
    qint64 attendu = 0;
    for (int i = 0; i < 1000; ++i)
        attendu += (i % 7 + 1) - (i % 3);
    EXPECT_EQ(somme, centimes(attendu));
    ASSERT_EQ(ordre.size(), 1000u);
    for (int i = 0; i < 1000; ++i)
        ASSERT_EQ(ordre[size_t(i)], i);
}

// A failing update is kept (the first one only, until read) and the next requests are served.
TEST(ThreadBalanceCpt, EchecGardePuisRequeteSuivanteServie) {
    QStringList servis;
    TThreadBalanceCpt thread([&](const TRequeteBalance& r) {
        if (r.CptCode.startsWith(u'X'))
            throw std::runtime_error(("verrou MAJBALANCE pris pour " + r.CptCode.toStdString()).c_str());
        servis << r.CptCode;
    });
    thread.Resume(requete(QStringLiteral("X1")));
    thread.Resume(requete(QStringLiteral("X2")));
    thread.Resume(requete(QStringLiteral("411000")));
    thread.AttendreInactif();
    EXPECT_EQ(thread.PrendreErreur(), QStringLiteral("verrou MAJBALANCE pris pour X1"));
    EXPECT_TRUE(thread.PrendreErreur().isEmpty());
    EXPECT_EQ(servis, QStringList{QStringLiteral("411000")});
}

// Freed while it waits: nothing runs. Freed while an update runs: the update finishes.
TEST(ThreadBalanceCpt, LibereEnAttenteOuEnCours) {
    std::atomic<int> executions{0};
    {
        TThreadBalanceCpt thread([&](const TRequeteBalance&) { ++executions; });
    }
    EXPECT_EQ(executions, 0);

    std::promise<void> commencee, liberee;
    std::shared_future<void> feu = liberee.get_future().share();
    std::atomic<bool> finie{false};
    auto thread = std::make_unique<TThreadBalanceCpt>([&](const TRequeteBalance&) {
        commencee.set_value();
        feu.wait();
        finie = true;
    });
    thread->Resume(requete(QStringLiteral("60700000")));
    commencee.get_future().wait();
    EXPECT_FALSE(thread->ThreadSuspendu());
    std::thread liberateur([&] { liberee.set_value(); });
    thread.reset(); // waits for the running update
    liberateur.join();
    EXPECT_TRUE(finie);
}

} // namespace
