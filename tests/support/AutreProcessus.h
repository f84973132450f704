// A second process of the program for a test (another workstation, or the one a test kills).
#pragma once
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QStringList>
#include <QtCore/QThread>
#include <QtCore/QThreadPool>
#include <algorithm>
#include <cstdio>
#include <sys/types.h>
#include <unistd.h>

namespace test {

// Waits (at most 10 s, then says so on stderr) until the other threads of this process are the
// same ones asleep at two looks 20 ms apart: none running, none starting or ending.
inline void AttendreFilsEndormis() {
    const auto fils = [] {
        // Each other thread with its state ('S' asleep in a call, 'R' running, ...).
        QStringList r;
        const QString moi = QString::number(gettid());
        for (const QString& id :
             QDir(QStringLiteral("/proc/self/task")).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
            if (id == moi)
                continue;
            QFile stat(QStringLiteral("/proc/self/task/%1/stat").arg(id));
            // A thread that ended since the listing has no state left: it counts as a change.
            const QByteArray texte = stat.open(QIODevice::ReadOnly) ? stat.readAll() : QByteArray();
            const qsizetype fin = texte.lastIndexOf(')');
            r << id + u':' + (fin >= 0 && fin + 2 < texte.size() ? QChar::fromLatin1(texte[fin + 2]) : u'?');
        }
        r.sort();
        return r;
    };
    const auto endormis = [](const QStringList& Fils) {
        return std::all_of(Fils.begin(), Fils.end(), [](const QString& f) { return f.endsWith(u":S"); });
    };
    QStringList avant = fils();
    for (int i = 0; i < 500; ++i) {
        QThread::msleep(20);
        const QStringList apres = fils();
        if (apres == avant && endormis(apres))
            return;
        avant = apres;
    }
    std::fprintf(stderr, "fork sans que les autres fils soient endormis : %s\n",
                 qPrintable(avant.join(u' ')));
}

// fork, once the application's thread pool has let its threads go and every other thread of this
// process is asleep. A fork copies the calling thread alone, with every lock as it was: the child
// waits for ever on a lock another thread held at that moment. Children that paint a window (a
// progress window) met it twice: the painting hands its pieces to the pool, whose idle threads the
// child would count without having them; and the pool's threads, once let go, still end their
// system thread after the pool says so, freeing their event dispatcher under the GLib allocator's
// lock, which the child's own new threads then wait for. The sanitizers' allocator takes no lock
// around a fork either. The program never forks: this is the test's own care.
inline pid_t AutreProcessus() {
    QThreadPool::globalInstance()->waitForDone();
    AttendreFilsEndormis();
    return fork();
}

} // namespace test
