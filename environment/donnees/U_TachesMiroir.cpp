/*
 * Keeps one process-wide count of living TTacheMiroir objects under a mutex, and lets
 * AttendreTachesMiroir block until it is back to zero.
 */
#include "environment/donnees/U_TachesMiroir.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QThread>
#include <condition_variable>
#include <mutex>

namespace {

struct TTachesMiroir {
    std::mutex sc;
    std::condition_variable fin;
    int enCours = 0;
};

TTachesMiroir& tachesMiroir() {
    static TTachesMiroir t;
    return t;
}

} // namespace

TTacheMiroir::TTacheMiroir() {
    TTachesMiroir& t = tachesMiroir();
    std::lock_guard verrou(t.sc);
    ++t.enCours;
}

TTacheMiroir::~TTacheMiroir() {
    TTachesMiroir& t = tachesMiroir();
    std::lock_guard verrou(t.sc);
    --t.enCours;
    t.fin.notify_all();
}

void AttendreTachesMiroir() {
    TTachesMiroir& t = tachesMiroir();
    std::unique_lock verrou(t.sc);
    // The condition is tested before sleeping, so the call returns at once when nothing runs, and
    // again after each wake-up.
    t.fin.wait(verrou, [&t] { return t.enCours == 0; });
}

bool SurThreadPrincipal() {
    const QCoreApplication* a = QCoreApplication::instance();
    return a && QThread::currentThread() == a->thread();
}
