/*
 * Carries the root view's reports to the start-up sequence through a dynamic property of the QML
 * engine; setStartup() has to run before the engine creates the singleton, because create() reads
 * the property once.
 */
#include "app/root_view.h"

#include "app/startup.h"
#include "router/app_router.h"

#include <QQmlEngine>

namespace kv {

namespace {
constexpr const char *kStartupProperty = "kestrovaneStartup";
} // namespace

RootView::RootView(MainWindowApp *startup) : m_startup(startup) {}

RootView *RootView::create(QQmlEngine *engine, QJSEngine *)
{
    return new RootView(engine ? qobject_cast<MainWindowApp *>(engine->property(kStartupProperty).value<QObject *>())
                               : nullptr);
}

void RootView::setStartup(QQmlEngine *engine, MainWindowApp *startup)
{
    // Stored as QObject *, the exact type create() asks the variant for.
    if (engine)
        engine->setProperty(kStartupProperty, QVariant::fromValue(static_cast<QObject *>(startup)));
}

void RootView::viewShown(Screen screen)
{
    if (m_startup)
        m_startup->viewShown(screen);
}

void RootView::routedAppShown(AppRouter *router)
{
    if (m_startup)
        m_startup->routedAppShown(router);
}

} // namespace kv
