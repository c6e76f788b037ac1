/*
 * Turns the store's flat list into inbox rows and carries taps back to the store and the router.
 * Each listChanged regroups the whole list, swaps the rows and then emits runsChanged. Read marks
 * are never made on the rows themselves: they go to the store, whose next listChanged refreshes
 * the rows.
 */
#include "features/inbox/providers/inbox_runs_model.h"

#include "feature/task_hooks.h"
#include "features/inbox/providers/system_notifs_notifier.h"
#include "router/router_provider.h"
#include "services/navigation/navigator.h"

#include <QUrl>

namespace kv {

namespace {

// Treats an empty id like a missing one, so openNotifRun falls through to the next target instead
// of opening a path that ends without an id.
std::optional<QString> present(const std::optional<QString> &id)
{
    return id && !id->isEmpty() ? id : std::nullopt;
}

// Escapes the slash as well, so an id stays one path segment: "a/b" becomes "a%2Fb".
QString encoded(const QString &id)
{
    return QString::fromLatin1(QUrl::toPercentEncoding(id));
}

} // namespace

void openNotifRun(const NotifRun &run, bool wide, SystemNotifsNotifier &store, Navigator *navigator, Ref &ref)
{
    // Comes before the navigator check, so a tap marks the run read even when there is no router
    // to open anything with.
    if (run.hasUnread())
        store.markReadMany(run.ids());
    const AppNotification &n = run.latest();
    if (!navigator)
        return;
    if (const auto leave = present(n.leaveRequestId())) {
        navigator->push(QStringLiteral("/leaves/") + encoded(*leave));
    } else if (const auto task = present(n.taskId())) {
        if (wide) {
            taskHooks().selectTask(ref, *task);
            navigator->go(QStringLiteral("/tasks"));
        } else {
            navigator->push(QStringLiteral("/tasks/") + encoded(*task));
        }
    } else if (const auto group = present(n.groupId())) {
        navigator->go(QStringLiteral("/chat/") + encoded(*group));
    }
}

InboxRunsModel::InboxRunsModel(Ref ref, SystemNotifsNotifier *store, QObject *parent)
    : KeyedListModel<NotifRun>(parent), m_ref(std::move(ref)), m_store(store)
{
    if (m_store)
        connect(m_store, &SystemNotifsNotifier::listChanged, this, &InboxRunsModel::recompute);
    recompute();
}

void InboxRunsModel::recompute()
{
    // A store that is gone counts as an empty list. The rows must be in place before runsChanged,
    // since count and hasUnread are computed from them.
    replaceAll(m_store ? groupNotifs(m_store->list()) : QList<NotifRun>{});
    Q_EMIT runsChanged();
}

bool InboxRunsModel::hasUnread() const
{
    return std::any_of(items().cbegin(), items().cend(), [](const NotifRun &r) { return r.hasUnread(); });
}

void InboxRunsModel::tap(int row, bool wide)
{
    if (!m_store || row < 0 || row >= items().size())
        return;
    // QCoro tasks start at once, so markReadMany can emit listChanged, and recompute replace the
    // rows, before openNotifRun reads the run's latest notification.
    const NotifRun run = items().at(row); // the list changes under the read mark
    Navigator *navigator = nullptr;
    if (ProviderContainer *c = m_ref.container(); c && c->exists(routerProvider))
        navigator = c->read(routerProvider).get();
    openNotifRun(run, wide, *m_store, navigator, m_ref);
}

void InboxRunsModel::markAllRead()
{
    if (m_store)
        m_store->markAllRead();
}

QVariant InboxRunsModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= items().size())
        return {};
    const NotifRun &run = items().at(index.row());
    switch (role) {
    case NotificationRole: return QVariant::fromValue(run.latest());
    case GroupedCountRole: return run.groupedCount();
    case UnreadRole: return run.hasUnread();
    case RunIdsRole: return run.ids();
    default: return {};
    }
}

QHash<int, QByteArray> InboxRunsModel::roleNames() const
{
    return {{NotificationRole, "notification"}, {GroupedCountRole, "groupedCount"}, {UnreadRole, "unread"},
            {RunIdsRole, "runIds"}};
}

const Provider<InboxRunsModel> inboxRunsProvider{QStringLiteral("inboxRunsProvider"), [](Ref &ref) {
                                                     const std::shared_ptr<SystemNotifsNotifier> store =
                                                         ref.watch(systemNotifsProvider);
                                                     // The model keeps only a weak pointer to the store;
                                                     // watching the provider is what gives a new store a
                                                     // new model.
                                                     return std::make_shared<InboxRunsModel>(ref, store.get());
                                                 }};

} // namespace kv
