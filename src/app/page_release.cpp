#include "app/page_release.h"

#include "widgets/painted_patches.h"

#include <QPointer>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>

#include <memory>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace kv {

namespace {

const char *const kPending = "kvPageReleasePending";

void release(QQuickWindow *window, QQmlEngine *engine)
{
    window->setProperty(kPending, false);
    if (engine) {
        engine->collectGarbage();
        engine->trimComponentCache();
        // The components dropped held script objects of their own: these are garbage only now.
        engine->collectGarbage();
    }
    dropSharedPaintedImages();
#if defined(__GLIBC__)
    // The pages' objects were many small blocks: without this the freed memory stays with the process.
    malloc_trim(0);
#endif
}

} // namespace

void releaseLeftPages(QQuickWindow *window, QQmlEngine *engine)
{
    if (!window || window->property(kPending).toBool())
        return;
    window->setProperty(kPending, true);
    auto connection = std::make_shared<QMetaObject::Connection>();
    // Queued: the left pages' deferred deletions, posted before, have run by then.
    *connection = QObject::connect(
        window, &QQuickWindow::frameSwapped, window,
        [window, engine = QPointer<QQmlEngine>(engine), connection] {
            QObject::disconnect(*connection);
            release(window, engine);
        },
        Qt::QueuedConnection);
    window->requestUpdate();
}

} // namespace kv
