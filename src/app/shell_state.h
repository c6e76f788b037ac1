#pragma once

#include "feature/shell_sources.h"
#include "state/provider.h"

#include <QObject>
#include <QString>
#include <QHash>
#include <QVariantList>
#include <QVariantMap>
#include <QtQmlIntegration/qqmlintegration.h>

namespace kv {

// What the frame's chrome shows of the signed-in user: the badge counts, the account, the system
// notifications of the bell and the program's version. One object for as long as views watch it
// ("shellStateProvider"); it follows its sources without being rebuilt.
class ShellState : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Provided by its provider")
    // Every badge count by its key (feature/shell_sources.h); a badge no feature feeds reads 0.
    Q_PROPERTY(QVariantMap badges READ badges NOTIFY countsChanged)
    Q_PROPERTY(int launcherBadge READ launcherBadge NOTIFY countsChanged)
    Q_PROPERTY(bool isAdmin READ isAdmin NOTIFY accountChanged)
    Q_PROPERTY(bool hasProfile READ hasProfile NOTIFY accountChanged)
    Q_PROPERTY(QString displayName READ displayName NOTIFY accountChanged)
    Q_PROPERTY(QString avatarUrl READ avatarUrl NOTIFY accountChanged)
    Q_PROPERTY(QString email READ email NOTIFY accountChanged)
    Q_PROPERTY(QString appVersion READ appVersion CONSTANT)
    Q_PROPERTY(QVariantList systemNotifications READ systemNotifications NOTIFY systemNotificationsChanged)
    Q_PROPERTY(int systemUnread READ systemUnread NOTIFY systemNotificationsChanged)

public:
    explicit ShellState(Ref ref);

    int badge(const QString &key) const { return m_badges.value(key, 0); }
    QVariantMap badges() const;
    int notifUnread() const { return badge(kBadgeNotifUnread); }
    int chatUnread() const { return badge(kBadgeChatUnread); }
    int taskCount() const { return badge(kBadgeTaskCount); }
    int pendingApprovals() const { return badge(kBadgePendingApprovals); } // -1 while loading
    int todayEvents() const { return badge(kBadgeTodayEvents); }
    int launcherBadge() const;
    bool isAdmin() const { return m_isAdmin; }
    bool hasProfile() const { return m_hasProfile; }
    // The profile's display name, or "Đang tải…" while there is no profile.
    QString displayName() const { return m_displayName; }
    QString avatarUrl() const { return m_avatarUrl; }
    QString email() const { return m_email; }
    QString appVersion() const;
    // The first notifications as maps {id, title, body, type, taskId, groupId, unread, createdAt,
    // notification (the AppNotification itself)}.
    QVariantList systemNotifications() const;
    int systemUnread() const;
    const QList<AppNotification> &notificationList() const { return m_notifications; }

    // A tap on a row of the bell's dropdown: marks it read when unread, then opens its task, else its
    // group, else nothing more.
    Q_INVOKABLE void tapSystemNotification(const QString &id, bool wide);
    Q_INVOKABLE void markAllSystemNotificationsRead();
    // Wide: select the task and go to "/tasks"; narrow: go to "/tasks", then push the task.
    Q_INVOKABLE void openTask(const QString &taskId, bool wide);
    // Narrow: go to the chat; wide: select it and go to "/notifications" for a bot group, else "/chat".
    Q_INVOKABLE void openGroup(const QString &groupId, bool wide);

    // Tests and features feed values through ShellSources; these set them directly.
    void setCounts(int notifUnread, int chatUnread, int taskCount, int pendingApprovals, int todayEvents);
    void setNotifications(QList<AppNotification> list);

Q_SIGNALS:
    void countsChanged();
    void accountChanged();
    void systemNotificationsChanged();

private:
    void bindAccount();
    void bindCounts();
    class AppRouter *router() const;

    Ref m_ref;
    QHash<QString, int> m_badges;
    bool m_isAdmin = false;
    bool m_hasProfile = false;
    QString m_displayName;
    QString m_avatarUrl;
    QString m_email;
    QList<AppNotification> m_notifications;
};

// The signal that re-expands a collapsed chat list: the rail's chat and bot items send it before
// navigating. Lives for the whole process.
class ExpandSignalNotifier : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Provided by its provider")
    Q_PROPERTY(int count READ count NOTIFY signalled)
public:
    int count() const { return m_count; }
    Q_INVOKABLE void signal()
    {
        ++m_count;
        Q_EMIT signalled();
    }

Q_SIGNALS:
    void signalled();

private:
    int m_count = 0;
};

extern const Provider<ShellState> shellStateProvider;
extern const Provider<ExpandSignalNotifier> mainSidebarExpandSignalProvider;


} // namespace kv
