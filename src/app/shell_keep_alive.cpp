#include "app/shell_keep_alive.h"

#include "app/notifier/in_app_notifier.h"
#include "feature/shell_sources.h"
#include "providers/app_visibility.h"
#include "providers/last_seen_writer.h"
#include "providers/presence.h"
#include "providers/reminder_scanner.h"
#include "services/badge/taskbar_badge_service.h"
#include "state/provider_scope.h"
#include "views/provider_watch.h"

#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTimer>

namespace kv {

void setLauncherBadge(int count)
{
    TaskbarBadgeService::update(count);
}

ShellKeepAlive::ShellKeepAlive(QObject *parent) : QObject(parent) {}

ShellKeepAlive::~ShellKeepAlive()
{
    if (m_badgeSet && !m_rail)
        setLauncherBadge(0);
}

void ShellKeepAlive::setScope(ProviderScope *scope)
{
    if (m_scope == scope)
        return;
    m_scope = scope;
    if (m_complete)
        subscribe();
    Q_EMIT scopeChanged();
}

void ShellKeepAlive::componentComplete()
{
    m_complete = true;
    if (!m_scope)
        m_scope = ProviderWatch::scopeOf(qmlEngine(this)); // the window's own scope
    // The services do not draw anything: in a shown window they start once the frame that brings the
    // shell up is on screen, so that their set-up (and their first requests) never delay it.
    const auto *item = qobject_cast<QQuickItem *>(parent());
    QQuickWindow *window = item ? item->window() : nullptr;
    if (!window || !window->isVisible()) {
        subscribe();
        return;
    }
    m_waitingForFrame = true;
    const auto start = [this] {
        if (!m_waitingForFrame)
            return;
        m_waitingForFrame = false;
        disconnect(m_frameConnection);
        subscribe();
    };
    m_frameConnection = connect(window, &QQuickWindow::frameSwapped, this, start, Qt::QueuedConnection);
    // A window that draws nothing (covered, on another desktop) does not hold them back for long.
    QTimer::singleShot(kFrameWaitMs, this, start);
}

void ShellKeepAlive::subscribe()
{
    if (m_waitingForFrame)
        return; // the frame's wait subscribes, to the scope set by then
    m_subscriptions.clear();
    if (ProviderScope *scope = m_scope) {
        ProviderContainer &c = scope->container();
        if (m_rail) {
            for (const ShellSources::KeepAlive &watch : shellSources().railServices)
                m_subscriptions.push_back(watch(c));
        } else {
            // In this order: the features' own services (in-app notifier, call event listener), app
            // visibility, the last-seen writer, presence and the reminder scanner.
            for (const ShellSources::KeepAlive &watch : shellSources().shellServices)
                m_subscriptions.push_back(watch(c));
            m_subscriptions.push_back(c.listen(inAppNotifierProvider, {}));
            m_subscriptions.push_back(c.listen(appVisibilityProvider, {}));
            m_subscriptions.push_back(c.listen(lastSeenWriterProvider, {}));
            m_subscriptions.push_back(c.listen(presenceProvider, {}));
            m_subscriptions.push_back(c.listen(deadlineScanProvider, {}));
        }
    }
}

void ShellKeepAlive::setLauncherBadge(int count)
{
    if (m_badgeSet && m_badge == count)
        return;
    m_badge = count;
    m_badgeSet = true;
    kv::setLauncherBadge(count);
    Q_EMIT launcherBadgeChanged();
}

} // namespace kv

namespace kv {

QObject *ShellKeepAlive::scopeObject() const
{
    return m_scope;
}

void ShellKeepAlive::setScopeObject(QObject *scope)
{
    setScope(qobject_cast<ProviderScope *>(scope));
}

} // namespace kv
