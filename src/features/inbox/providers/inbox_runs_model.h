#pragma once

#include "features/inbox/providers/notif_runs.h"
#include "state/provider.h"
#include "utils/keyed_list_model.h"

#include <QPointer>

namespace kv {

class Navigator;
class SystemNotifsNotifier;

// What a tap on an inbox row does: marks the run read when it has anything unread (not waited for),
// then opens what its latest notification points to: the leave request (pushed), else the task (wide:
// selected and the tasks branch; narrow: pushed), else the chat; else nothing.
void openNotifRun(const NotifRun &run, bool wide, SystemNotifsNotifier &store, Navigator *navigator, Ref &ref);

// The inbox rows: the runs of the store's list (groupNotifs), recomputed on every change of the list.
class InboxRunsModel : public KeyedListModel<NotifRun>
{
    Q_OBJECT
    Q_PROPERTY(int count READ count NOTIFY runsChanged)
    Q_PROPERTY(bool hasUnread READ hasUnread NOTIFY runsChanged)

public:
    enum Role {
        NotificationRole = Qt::UserRole + 1, // the run's latest AppNotification
        GroupedCountRole,                    // 0 unless 2 or more comments are unread
        UnreadRole,
        RunIdsRole,
    };

    InboxRunsModel(Ref ref, SystemNotifsNotifier *store, QObject *parent = nullptr);

    int count() const { return int(items().size()); }
    bool hasUnread() const;
    SystemNotifsNotifier *store() const { return m_store; }

    // A tap on the row (see openNotifRun); the navigator is the container's router.
    Q_INVOKABLE void tap(int row, bool wide);
    Q_INVOKABLE void markAllRead();

    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

Q_SIGNALS:
    void runsChanged();

protected:
    QString keyOf(const NotifRun &run) const override { return run.latest().id(); }

private:
    void recompute();

    Ref m_ref;
    QPointer<SystemNotifsNotifier> m_store;
};

// The inbox rows of the signed-in user's notifications; follows systemNotifsProvider.
extern const Provider<InboxRunsModel> inboxRunsProvider;

} // namespace kv
