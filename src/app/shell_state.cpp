#include "app/shell_state.h"

#include "features/auth/providers/auth_controller.h"
#include "frame_logic.h"
#include "providers/theme_settings.h"
#include "router/router_provider.h"
#include "state/provider_scope.h"
#include "features/chat/providers/chat_pane.h"
#include "utils/app_identity.h"

#include <QCoreApplication>
#include <QPointer>
#include <QVariantMap>

namespace kv {

namespace {
constexpr int kBellRows = 10;
} // namespace

ShellState::ShellState(Ref ref) : m_ref(std::move(ref))
{
    m_displayName = QStringLiteral("Đang tải…");
    bindAccount();
    bindCounts();
}

void ShellState::bindAccount()
{
    std::shared_ptr<AuthController> auth = m_ref.read(authControllerProvider);
    if (!auth)
        return;
    const auto apply = [this, weak = std::weak_ptr<AuthController>(auth)] {
        const std::shared_ptr<AuthController> a = weak.lock();
        if (!a)
            return;
        const AuthState &state = a->state();
        const bool wasAdmin = m_isAdmin;
        m_hasProfile = state.profile().has_value();
        m_displayName = m_hasProfile ? state.profile()->displayName() : QStringLiteral("Đang tải…");
        m_avatarUrl = m_hasProfile ? state.profile()->avatarUrl().value_or(QString()) : QString();
        m_email = state.session() ? state.session()->user.value(QLatin1String("email")).toString() : QString();
        m_isAdmin = m_hasProfile && state.profile()->isAdmin();
        Q_EMIT accountChanged();
        // Administrator-only pages are left as soon as the role is gone, not only on the next navigation.
        if (wasAdmin && !m_isAdmin) {
            if (AppRouter *r = router())
                r->recheckAccess();
        }
    };
    connect(auth.get(), &AuthController::stateChanged, this, apply);
    apply();
}

void ShellState::bindCounts()
{
    const ShellSources &s = shellSources();
    QPointer<ShellState> self(this);
    // Approvals read "loading" (-1) until their source delivers; with no source there are none.
    m_badges.insert(kBadgePendingApprovals, s.badges.contains(kBadgePendingApprovals) ? -1 : 0);
    for (auto it = s.badges.cbegin(); it != s.badges.cend(); ++it) {
        if (!it.value())
            continue;
        it.value()(m_ref, [self, key = it.key()](int value) {
            if (!self || (self->m_badges.contains(key) && self->m_badges.value(key) == value))
                return;
            self->m_badges.insert(key, value);
            Q_EMIT self->countsChanged();
        });
    }
    if (s.systemNotifications) {
        s.systemNotifications(m_ref, [self](const QList<AppNotification> &list) {
            if (self)
                self->setNotifications(list);
        });
    }
}

int ShellState::launcherBadge() const
{
    return frame::launcherBadgeCount(chatUnread(), taskCount());
}

QVariantMap ShellState::badges() const
{
    QVariantMap out;
    for (auto it = m_badges.cbegin(); it != m_badges.cend(); ++it)
        out.insert(it.key(), it.value());
    return out;
}

QString ShellState::appVersion() const
{
    return frame::appVersionText(QCoreApplication::applicationVersion(), applicationBuildCode());
}

QVariantList ShellState::systemNotifications() const
{
    QVariantList out;
    for (qsizetype i = 0; i < m_notifications.size() && i < kBellRows; ++i) {
        const AppNotification &n = m_notifications.at(i);
        out.append(QVariantMap{
            {QStringLiteral("id"), n.id()},
            {QStringLiteral("title"), n.title()},
            {QStringLiteral("body"), n.body()},
            {QStringLiteral("type"), n.type()},
            {QStringLiteral("taskId"), n.taskId().value_or(QString())},
            {QStringLiteral("groupId"), n.groupId().value_or(QString())},
            {QStringLiteral("unread"), n.isUnread()},
            {QStringLiteral("createdAt"), n.createdAt()},
            {QStringLiteral("notification"), QVariant::fromValue(n)},
        });
    }
    return out;
}

int ShellState::systemUnread() const
{
    return int(std::count_if(m_notifications.cbegin(), m_notifications.cend(),
                             [](const AppNotification &n) { return n.isUnread(); }));
}

void ShellState::setCounts(int notifUnread, int chatUnread, int taskCount, int pendingApprovals, int todayEvents)
{
    m_badges.insert(kBadgeNotifUnread, notifUnread);
    m_badges.insert(kBadgeChatUnread, chatUnread);
    m_badges.insert(kBadgeTaskCount, taskCount);
    m_badges.insert(kBadgePendingApprovals, pendingApprovals);
    m_badges.insert(kBadgeTodayEvents, todayEvents);
    Q_EMIT countsChanged();
}

void ShellState::setNotifications(QList<AppNotification> list)
{
    m_notifications = std::move(list);
    Q_EMIT systemNotificationsChanged();
}

AppRouter *ShellState::router() const
{
    ProviderContainer *c = m_ref.container();
    if (!c || !c->exists(routerProvider))
        return nullptr;
    return c->read(routerProvider).get();
}

void ShellState::tapSystemNotification(const QString &id, bool wide)
{
    const auto it = std::find_if(m_notifications.cbegin(), m_notifications.cend(),
                                 [&id](const AppNotification &n) { return n.id() == id; });
    if (it == m_notifications.cend())
        return;
    const AppNotification n = *it;
    if (n.isUnread() && shellSources().markSystemNotificationRead)
        shellSources().markSystemNotificationRead(m_ref, id);
    if (n.taskId() && !n.taskId()->isEmpty())
        openTask(*n.taskId(), wide);
    else if (n.groupId() && !n.groupId()->isEmpty())
        openGroup(*n.groupId(), wide);
}

void ShellState::markAllSystemNotificationsRead()
{
    if (shellSources().markAllSystemNotificationsRead)
        shellSources().markAllSystemNotificationsRead(m_ref);
}

void ShellState::openTask(const QString &taskId, bool wide)
{
    AppRouter *r = router();
    if (!r || taskId.isEmpty())
        return;
    if (wide) {
        if (shellSources().selectTask)
            shellSources().selectTask(m_ref, taskId);
        r->go(QStringLiteral("/tasks"));
        return;
    }
    r->go(QStringLiteral("/tasks"));
    r->push(QStringLiteral("/tasks/") + QString::fromLatin1(QUrl::toPercentEncoding(taskId)));
}

void ShellState::openGroup(const QString &groupId, bool wide)
{
    AppRouter *r = router();
    if (!r || groupId.isEmpty())
        return;
    const QString encoded = QString::fromLatin1(QUrl::toPercentEncoding(groupId));
    if (!wide) {
        r->go(QStringLiteral("/chat/") + encoded);
        return;
    }
    if (ProviderContainer *c = m_ref.container())
        c->read(selectedChatProvider)->select(groupId);
    const std::optional<QString> type =
        shellSources().groupType ? shellSources().groupType(m_ref, groupId) : std::nullopt;
    r->go(type == u"bot" ? QStringLiteral("/notifications") : QStringLiteral("/chat"));
}

const Provider<ShellState> shellStateProvider{QStringLiteral("shellStateProvider"),
                                              [](Ref &ref) { return std::make_shared<ShellState>(ref); }};

const Provider<ExpandSignalNotifier> mainSidebarExpandSignalProvider{
    QStringLiteral("mainSidebarExpandSignalProvider"), [](Ref &) { return std::make_shared<ExpandSignalNotifier>(); },
    ProviderLifetime::KeepAlive};


} // namespace kv
