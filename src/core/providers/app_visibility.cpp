#include "providers/app_visibility.h"

#include "utils/clock.h"

namespace kv {

namespace {

AppVisibilitySource *g_source = nullptr;

// The notifier behind appVisibilityProvider: the last published state, recomputed on every input.
struct AppVisibilityNotifier
{
    Ref ref;
    QPointer<AppVisibilitySource> source;
    AppVisibilityState state;

    AppVisibility derive() const
    {
        return source ? computeAppVisibility(source->lifecycleState(), source->trayWindowVisible())
                      : AppVisibility::foreground;
    }

    void recompute()
    {
        const AppVisibility v = derive();
        if (v == state.visibility)
            return;
        const QDateTime now = localNow();
        AppVisibilityState next = state;
        next.visibility = v;
        if (v == AppVisibility::foreground)
            next.foregroundSince = now;
        if (state.visibility == AppVisibility::foreground)
            next.lastBackgroundAt = now;
        state = next;
        ref.setValue(std::make_shared<AppVisibilityState>(next));
    }
};

} // namespace

AppLifecycleState AppVisibilitySource::lifecycleFor(bool visible, bool minimized, bool active)
{
    if (!visible || minimized)
        return AppLifecycleState::hidden;
    return active ? AppLifecycleState::resumed : AppLifecycleState::inactive;
}

void AppVisibilitySource::windowStateChanged(bool visible, bool minimized, bool active)
{
    reportLifecycleState(lifecycleFor(visible, minimized, active));
}

void AppVisibilitySource::reportLifecycleState(AppLifecycleState state)
{
    if (m_lifecycle == state)
        return;
    m_lifecycle = state;
    Q_EMIT lifecycleStateChanged();
}

void AppVisibilitySource::setTrayWindowVisible(bool visible)
{
    if (m_trayVisible == visible)
        return;
    m_trayVisible = visible;
    Q_EMIT trayWindowVisibleChanged();
}

bool appWindowResumed()
{
    const std::optional<AppLifecycleState> state = appVisibilitySource().lifecycleState();
    return !state || *state == AppLifecycleState::resumed;
}

AppVisibilitySource &appVisibilitySource()
{
    static AppVisibilitySource defaultSource;
    return g_source ? *g_source : defaultSource;
}

void setAppVisibilitySource(AppVisibilitySource *source)
{
    g_source = source;
}

AppVisibility computeAppVisibility(std::optional<AppLifecycleState> lifecycle, bool trayWindowVisible)
{
    if (!trayWindowVisible)
        return AppVisibility::hidden;
    if (!lifecycle)
        return AppVisibility::foreground;
    switch (*lifecycle) {
    case AppLifecycleState::resumed:
    case AppLifecycleState::inactive:
        return AppVisibility::foreground;
    case AppLifecycleState::hidden:
        return AppVisibility::hidden;
    case AppLifecycleState::paused:
    case AppLifecycleState::detached:
        return AppVisibility::background;
    }
    return AppVisibility::foreground;
}

const Provider<AppVisibilityState> appVisibilityProvider{
    QStringLiteral("appVisibilityProvider"),
    [](Ref &ref) {
        auto notifier = std::make_shared<AppVisibilityNotifier>();
        notifier->ref = ref;
        notifier->source = &appVisibilitySource();
        const AppVisibility v = notifier->derive();
        notifier->state.visibility = v;
        if (v == AppVisibility::foreground)
            notifier->state.foregroundSince = localNow();

        AppVisibilitySource *source = notifier->source;
        const auto recompute = [notifier] { notifier->recompute(); };
        const QMetaObject::Connection lifecycle =
            QObject::connect(source, &AppVisibilitySource::lifecycleStateChanged, source, recompute);
        const QMetaObject::Connection tray =
            QObject::connect(source, &AppVisibilitySource::trayWindowVisibleChanged, source, recompute);
        ref.onDispose([lifecycle, tray] {
            QObject::disconnect(lifecycle);
            QObject::disconnect(tray);
        });
        return std::make_shared<AppVisibilityState>(notifier->state);
    },
    ProviderLifetime::KeepAlive};

} // namespace kv
