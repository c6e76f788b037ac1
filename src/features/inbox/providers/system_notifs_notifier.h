#pragma once

#include "models/app_notification.h"
#include "services/backend/catch_up_retry.h"
#include "state/provider.h"
#include "utils/keyed_list_model.h"

#include <QJsonObject>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <QCoro/QCoroTask>

namespace kv {

class RealtimeGuard;
namespace supabase {
class RealtimeChannel;
}

// The signed-in user's system notifications: the 50 newest rows of `notifications`, newest first as
// loaded, kept live over the channel "system-notifs-<user>:<n>" (inserts go first, updates change their
// row in place) and marked read here first, then on the backend. The list never loads or fails: it starts
// empty and a failed load leaves it as it was. Views read it as a list model.
class SystemNotifsNotifier : public KeyedListModel<AppNotification>
{
    Q_OBJECT
    Q_PROPERTY(int count READ count NOTIFY listChanged)
    Q_PROPERTY(int unreadCount READ unreadCount NOTIFY listChanged)

public:
    static constexpr int kMaxHeld = 50;

    enum Role {
        NotificationRole = Qt::UserRole + 1, // the whole AppNotification
        IdRole,
        TitleRole,
        BodyRole,
        TypeRole,
        TaskIdRole,
        GroupIdRole,
        LeaveRequestIdRole,
        CreatedAtRole,
        UnreadRole,
    };

    // For `userId` (empty: nobody signed in, an empty list and no channel). With a user it starts the first
    // load and opens the channel after it. `ref` is the provider's handle (its liveness ends the build).
    SystemNotifsNotifier(Ref ref, QString userId, QObject *parent = nullptr);
    ~SystemNotifsNotifier() override;

    // The channel closed; later answers are dropped. Final.
    void dispose();

    const QString &userId() const { return m_userId; }
    const QList<AppNotification> &list() const { return items(); }
    int count() const { return int(items().size()); }
    int unreadCount() const;

    // Marks one notification read (every held copy, read or not) at the current time, then writes it.
    QCoro::Task<> markRead(QString id);
    // Marks every unread notification held; nothing unread writes nothing. Then passes the tasks of the
    // marked notifications to the task list and the backend.
    QCoro::Task<> markAllRead();
    // The same for those of `ids` that are held and unread.
    QCoro::Task<> markReadMany(QStringList ids);
    // The unread notifications of the task show as read; nothing is written.
    void markReadForTask(const QString &taskId);

    Q_INVOKABLE void markOneRead(const QString &id) { markRead(id); }
    Q_INVOKABLE void markEverythingRead() { markAllRead(); }

    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

Q_SIGNALS:
    // The list changed in any way (a load, an event, a read mark).
    void listChanged();

protected:
    QString keyOf(const AppNotification &n) const override { return n.id(); }

private:
    friend struct SystemNotifsProbe; // tests feed channel events

    QCoro::Task<> init();
    QCoro::Task<> loadHistory();
    QCoro::Task<Result<void>> loadOnce();
    void catchUpAfterRejoin();
    supabase::RealtimeChannel *buildChannel(const QString &topic);
    void onInsert(const QJsonObject &row);
    void onUpdate(const QJsonObject &row);
    // Gives `now` as the read time to every held notification that `pick` accepts; answers them as they were.
    QList<AppNotification> markLocally(const QDateTime &now, const std::function<bool(const AppNotification &)> &pick);
    // Marks the unread notifications `pick` accepts, writes them and passes their tasks on.
    QCoro::Task<> markUnreadAndSync(std::function<bool(const AppNotification &)> pick);
    QCoro::Task<> writeReadAt(QStringList ids, QDateTime readAt);
    void syncTaskReads(const QList<AppNotification> &marked);
    void disposeChannel();

    Ref m_ref;
    QString m_userId;
    bool m_disposed = false;
    CatchUp m_catchUp;
    QPointer<RealtimeGuard> m_guard;
};

// The signed-in user's notifications; kept for the container's life, rebuilt when the user changes.
extern const Provider<SystemNotifsNotifier> systemNotifsProvider;

} // namespace kv
