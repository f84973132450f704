/*
 * Keeps a wait window and the wait cursor up while at least one counted object lives on the GUI
 * thread. A depth counter lets the outermost constructor show them and the last destructor remove
 * them; the text is kept apart under a mutex so that other threads can read it.
 */
#include "environment/donnees/U_AttenteBaseWeb.h"

#include "environment/gestion/U_ContexteGestion.h"
#include "environment/gestion/U_UtilsGestion.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QPointer>
#include <QtCore/QThread>
#include <QtWidgets/QApplication>
#include <QtWidgets/QProgressDialog>
#include <mutex>

namespace {

std::mutex g_scAttenteWeb;
QString g_texteAttenteWeb;                     // under g_scAttenteWeb
int g_profondeurAttenteWeb = 0;                // GUI thread only
QPointer<QProgressDialog> g_fenetreAttenteWeb; // GUI thread only

bool fenetresPossibles() {
    const QApplication* a = qobject_cast<QApplication*>(QCoreApplication::instance());
    return a && QThread::currentThread() == a->thread();
}

} // namespace

TAttenteBaseWeb::TAttenteBaseWeb() {
    if (!fenetresPossibles())
        return;
    montre_ = true;
    // Two nested waits take the depth from 0 to 1 to 2; the destructors bring it back to 1, which
    // changes nothing, then to 0, which removes the window.
    if (g_profondeurAttenteWeb++ > 0)
        return;
    const QString texte =
        QStringLiteral("Échange avec la base web du dossier %1 en cours...").arg(CodeDossierCourant());
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // The null button text gives no cancel button, and the 0 to 0 range a busy indicator.
    auto* f = new QProgressDialog(texte, QString(), 0, 0, FenetrePrincipale);
    f->setWindowTitle(QStringLiteral("Patientez..."));
    f->setWindowModality(Qt::NonModal);
    f->setAttribute(Qt::WA_ShowWithoutActivating);
    f->setFocusPolicy(Qt::NoFocus);
    f->setAutoClose(false);
    f->setAutoReset(false);
    f->setMinimumDuration(0);
    f->show();
    g_fenetreAttenteWeb = f;
    {
        std::lock_guard verrou(g_scAttenteWeb);
        g_texteAttenteWeb = texte;
    }
    // Painted at once: the exchange holds the thread, and no event is run for it (what the user
    // types meanwhile waits for the end of the exchange).
    f->repaint();
}

TAttenteBaseWeb::~TAttenteBaseWeb() {
    if (!montre_ || --g_profondeurAttenteWeb > 0)
        return;
    {
        std::lock_guard verrou(g_scAttenteWeb);
        g_texteAttenteWeb.clear();
    }
    // The QPointer is null if the parent window already destroyed the dialog, and deleting null
    // does nothing.
    delete g_fenetreAttenteWeb.data();
    QApplication::restoreOverrideCursor();
}

QString TexteAttenteBaseWeb() {
    std::lock_guard verrou(g_scAttenteWeb);
    return g_texteAttenteWeb;
}
