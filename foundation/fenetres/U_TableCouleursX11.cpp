/*
 * Gives the windows of an X11 program their screen's default colormap, those already created as
 * well as later ones. UtiliserTableCouleursEcran hangs one event filter on the application, and
 * the filter hands a window to adopterTableEcran once its native surface is created. That function
 * asks the X server for the window's visual, colormap and root, and changes the colormap only when
 * the visuals agree. A query that fails leaves the window as it was.
 */
#include "foundation/fenetres/U_TableCouleursX11.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QEvent>
#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <QtCore/QString>
#include <QtGui/QGuiApplication>
#include <QtGui/QPlatformSurfaceEvent>
#include <QtGui/QWindow>
#include <QtGui/qguiapplication_platform.h>

#include <xcb/xcb.h>

#include <cstdint>
#include <cstdlib>
#include <memory>

namespace {

// xcb allocates its replies with malloc, so they must go back through free, not delete.
struct LiberationXcb {
    void operator()(void* Reponse) const { std::free(Reponse); }
};
template <class T> using ReponseXcb = std::unique_ptr<T, LiberationXcb>;

// The window takes the screen's default colormap when it is of the screen's default visual (the
// colormap must match the window's visual).
void adopterTableEcran(QWindow* Fenetre) {
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    if (!x11 || !Fenetre->handle())
        return;
    // (the offscreen platform offers the same interface, without a connection)
    xcb_connection_t* c = x11->connection();
    if (!c || xcb_connection_has_error(c))
        return;
    // winId() would create a missing native window; the handle() test above rules that out.
    const auto id = static_cast<xcb_window_t>(Fenetre->winId());
    const xcb_get_window_attributes_cookie_t demandeAttributs = xcb_get_window_attributes(c, id);
    // Both requests leave before either reply is awaited, which costs one round trip instead of
    // two.
    const xcb_query_tree_cookie_t demandeArbre = xcb_query_tree(c, id);
    const ReponseXcb<xcb_get_window_attributes_reply_t> attributs(
        xcb_get_window_attributes_reply(c, demandeAttributs, nullptr));
    const ReponseXcb<xcb_query_tree_reply_t> arbre(xcb_query_tree_reply(c, demandeArbre, nullptr));
    if (!attributs || !arbre)
        return;
    for (xcb_screen_iterator_t it = xcb_setup_roots_iterator(xcb_get_setup(c)); it.rem;
         xcb_screen_next(&it)) {
        const xcb_screen_t& ecran = *it.data;
        if (ecran.root != arbre->root)
            continue;
        if (ecran.root_visual == attributs->visual && attributs->colormap != ecran.default_colormap) {
            const std::uint32_t table = ecran.default_colormap;
            xcb_change_window_attributes(c, id, XCB_CW_COLORMAP, &table);
            // xcb buffers requests: without the flush the change could wait there.
            xcb_flush(c);
        }
        return;
    }
}

// Watches the windows' creation: a window's native surface exists, not yet shown.
class TRegleTableCouleurs : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* Objet, QEvent* Evenement) override {
        if (Evenement->type() == QEvent::PlatformSurface &&
            static_cast<QPlatformSurfaceEvent*>(Evenement)->surfaceEventType() ==
                QPlatformSurfaceEvent::SurfaceCreated)
            if (auto* fenetre = qobject_cast<QWindow*>(Objet))
                adopterTableEcran(fenetre);
        // False lets the event go on to the window.
        return false;
    }
};

// The pointer turns null when the application frees the rule, its child.
QPointer<TRegleTableCouleurs>& regleInstallee() {
    static QPointer<TRegleTableCouleurs> regle;
    return regle;
}

} // namespace

void UtiliserTableCouleursEcran() {
    if (!qGuiApp || regleInstallee())
        return;
    if (QGuiApplication::platformName() != QStringLiteral("xcb") ||
        !qGuiApp->nativeInterface<QNativeInterface::QX11Application>())
        return;
    regleInstallee() = new TRegleTableCouleurs(qGuiApp);
    qGuiApp->installEventFilter(regleInstallee());
    // Windows without a native surface are skipped here; the filter catches them later.
    for (QWindow* fenetre : QGuiApplication::allWindows())
        adopterTableEcran(fenetre);
}
