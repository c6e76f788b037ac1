/*
 * Runs each secondary window as a provider scope and a QML engine of its own, held together in one
 * table keyed by window id. The registry's signals drive it: a creation loads the media or call
 * root and hands its window to that feature's code, a visibility request sets the root's property,
 * and a close takes the entry out of the table. Windows still open at exit are freed by a post
 * routine that the table's first use registers.
 */
#include "app/secondary_windows.h"

#include "features/calls/window/call_window_session.h"
#include "features/media/views/media_windows.h"
#include "features/media/window/media_window_session.h"

#include "views/provider_watch.h"
#include "state/provider_scope.h"
#include "utils/log.h"
#include "windows/window_dispatch.h"
#include "windows/window_registry.h"

#include <QCoreApplication>
#include <QHash>
#include <QJsonObject>
#include <QQmlApplicationEngine>
#include <QQmlContext>
#include <QWindow>

#include <memory>

namespace kv {

namespace {

struct SecondaryWindowApp
{
    std::unique_ptr<ProviderScope> scope;
    std::unique_ptr<QQmlApplicationEngine> engine;
    ~SecondaryWindowApp() { engine.reset(); } // views go before the providers they watch
};

QHash<qint64, std::shared_ptr<SecondaryWindowApp>> &apps()
{
    static QHash<qint64, std::shared_ptr<SecondaryWindowApp>> a;
    // Windows still open when the application object goes are torn down while it still exists (its
    // destructor runs the post routines first), never by the exit handlers after it.
    static const bool cleanupAdded = [] {
        qAddPostRoutine(shutdownSecondaryWindows);
        return true;
    }();
    Q_UNUSED(cleanupAdded);
    return a;
}

} // namespace

void startSecondaryWindow(qint64 windowId, const QString &argument)
{
    // A repeated id leaves the running application as it is.
    if (apps().contains(windowId))
        return;
    const WindowKind kind = windowKindFor(argument);
    if (kind == WindowKind::Main)
        return;
    auto app = std::make_shared<SecondaryWindowApp>();
    app->scope = std::make_unique<ProviderScope>();
    app->engine = std::make_unique<QQmlApplicationEngine>();
    app->engine->addImportPath(QStringLiteral("qrc:/"));
    // The scope is attached before load(), since the root's objects may look it up while they are
    // being created.
    ProviderWatch::setScope(app->engine.get(), app->scope.get());
    const bool media = kind == WindowKind::Media;
    if (media) {
        installMediaWindowEngine(app->engine.get());
        app->engine->setInitialProperties({{QStringLiteral("windowId"), windowId}});
        app->engine->load(QUrl(QStringLiteral("qrc:/Kestrovane/Media/MediaWindowRoot.qml")));
    } else {
        // The call window starts hidden; its first "state" shows it.
        app->engine->setInitialProperties({{QStringLiteral("windowId"), windowId}});
        app->engine->load(QUrl(QStringLiteral("qrc:/Kestrovane/Calls/CallWindowRoot.qml")));
    }
    // The application is not in the table yet, so returning here drops the only reference and
    // frees its engine and scope.
    if (app->engine->rootObjects().isEmpty()) {
        logLine(u"main: ", QStringLiteral("cửa sổ phụ %1 không mở được").arg(windowId));
        return;
    }
    auto *window = qobject_cast<QWindow *>(app->engine->rootObjects().first());
    if (media)
        startMediaWindowApp(app->scope->container(), windowId, window);
    else
        runCallWindowApp(app->scope->container(), windowId, window);
    apps().insert(windowId, app);
}

void installSecondaryWindowDispatch()
{
    // Connections to lambdas cannot be made unique by Qt, so this flag keeps a second call from
    // handling every signal twice.
    static bool installed = false;
    if (installed)
        return;
    installed = true;
    WindowRegistry &registry = WindowRegistry::instance();
    QObject::connect(&registry, &WindowRegistry::windowCreated, &registry,
                     [](qint64 id, const QString &argument) { startSecondaryWindow(id, argument); });
    QObject::connect(&registry, &WindowRegistry::visibilityRequested, &registry, [](qint64 id, bool visible) {
        // An id without an application yields a null pointer, and the request is ignored.
        const std::shared_ptr<SecondaryWindowApp> app = apps().value(id);
        if (QObject *root = app && app->engine ? app->engine->rootObjects().value(0) : nullptr)
            root->setProperty("visible", visible);
    });
    QObject::connect(&registry, &WindowRegistry::windowClosed, &registry, [](qint64 id) {
        // Torn down on a later turn: the close may come from inside the window's own engine.
        if (std::shared_ptr<SecondaryWindowApp> app = apps().take(id)) {
            QObject *root = app->engine->rootObjects().value(0);
            // The empty lambda exists for its capture: its copy of `app` keeps engine and scope
            // alive until the event loop has run it. The table entry is already gone, so the count
            // drops at once, and the window is hidden below without waiting.
            QMetaObject::invokeMethod(&WindowRegistry::instance(), [app] {}, Qt::QueuedConnection);
            if (root)
                root->setProperty("visible", false);
        }
    });
}

int secondaryWindowCount()
{
    return int(apps().size());
}

void shutdownSecondaryWindows()
{
    // The table is emptied first, so a close signalled during the teardown finds no entry, and a
    // second call has nothing to do.
    const auto all = std::exchange(apps(), {});
    for (const std::shared_ptr<SecondaryWindowApp> &app : all) {
        if (QObject *root = app->engine ? app->engine->rootObjects().value(0) : nullptr)
            root->setProperty("visible", false);
    }
    // The last references go here: each app's engine, then its provider scope.
}

} // namespace kv
