#pragma once

#include "features/chat/models/group.h"
#include "features/chat/providers/group_list_hand_over.h"
#include "providers/app_visibility.h"
#include "state/provider.h"
#include "utils/async.h"

#include <QAbstractListModel>
#include <QDateTime>
#include <QHash>
#include <QList>
#include <QString>

#include <QCoro/QCoroTask>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace kv {

class GroupActions;
class GroupListSync;

// The group types the chat list shows and the chat badge counts: "normal", "dm" and "topic".
inline bool isChatGroupType(const QString &type)
{
    return type == QLatin1String("normal") || type == QLatin1String("dm") || type == QLatin1String("topic");
}

// The signed-in user's group list: every chat with its last message, unread count, the user's mute, pin
// and tag, the newest topic post, the peer of a direct chat and who saw the user's last message, in list
// order (pinned first). Views read it as a list model whose rows move, appear and vanish one by one;
// C++ reads state() and groupById().
//
// This object is the list model: the rows, the lookup by id and each row's place. Two parts it owns do
// the rest: the sync (GroupListSync: loads, the "groups-preview" and "read-sync:<user>" channels,
// reconcile reloads, membership checks) and the actions (GroupActions: mark read, mute, pin, tag). The
// methods below that start work hand it to them.
//
// Rows live behind stable slots: a hash from group id to its slot (which knows its row) makes lookups,
// badge sums and single-entry patches O(1) apart from shifting the row numbers a move passes over; a
// new message moves its one row to the place a binary search finds within its section (pinned or not).
class AllGroupsNotifier : public QAbstractListModel, public GroupListHandOver
{
    Q_OBJECT
    Q_PROPERTY(bool loading READ isLoading NOTIFY stateChanged)
    Q_PROPERTY(bool hasError READ hasError NOTIFY stateChanged)
    Q_PROPERTY(QString errorText READ errorText NOTIFY stateChanged)
    Q_PROPERTY(int count READ count NOTIFY stateChanged)
    Q_PROPERTY(qint64 chatUnreadCount READ chatUnreadCount NOTIFY unreadCountsChanged)
    Q_PROPERTY(qint64 notifUnreadCount READ notifUnreadCount NOTIFY unreadCountsChanged)

public:
    enum Role {
        EntryRole = Qt::UserRole + 1, // the whole GroupWithPreview
        IdRole,
        TypeRole,
        DisplayNameRole,
        DisplayAvatarRole,
        LastMessageContentRole,
        LastMessageContentTypeRole,
        LastMessageAtRole,
        LastMessageSenderRole,
        LastMessageSenderIdRole,
        LastMessageRecalledRole,
        UnreadCountRole,
        IsMutedRole,
        PinnedRole,
        TagIdRole,
        DmPeerIdRole,
        DmPeerLastReadAtRole,
        SeenByRole,
        IsDmRole,
        IsTopicGroupRole,
        IsEmptyDmRole,
        PreviewSourceRole,
        SortTimeRole,
    };

    using List = QList<GroupWithPreview>;
    using State = AsyncValue<List>;

    // For `userId` (empty: signed out, an empty list and nothing opened). With a user it opens the two
    // channels and starts the first load; until it answers the state is loading. `ref` is the provider's
    // handle (its container's profiles, member lists, per-group notifiers and link to the message
    // lists); tests may pass a default one.
    AllGroupsNotifier(Ref ref, QString userId, QObject *parent = nullptr);
    ~AllGroupsNotifier() override;

    // Ends this build: timers cancelled, channels closed, the hand-over released. Final.
    void dispose();
    bool isDisposed() const { return m_disposed; }

    const QString &userId() const { return m_userId; }
    State state() const;
    bool hasList() const { return m_hasList; }
    // The entries in list order (built on demand after a change; valid until the next one).
    const List &groups() const;
    bool isLoading() const { return !m_hasList && !m_error; }
    bool hasError() const { return m_error.has_value(); }
    QString errorText() const { return m_error ? m_error->toString() : QString(); }
    int count() const { return int(m_rows.size()); }
    std::optional<GroupWithPreview> groupById(const QString &groupId) const;
    // The entry without a copy, or null; valid until the list next changes.
    const GroupWithPreview *find(const QString &groupId) const;
    Q_INVOKABLE QVariant entry(const QString &groupId) const;
    // Sums of unreadCount over the "normal", "dm" and "topic" groups, and over the "bot" groups.
    qint64 chatUnreadCount() const { return m_chatUnread; }
    qint64 notifUnreadCount() const { return m_notifUnread; }

    GroupListSync &sync() { return *m_sync; }
    GroupActions &actions() { return *m_actions; }

    // Reloads the whole list. While a reload runs, calls fold into one more pass and share its end.
    QCoro::Task<> refresh();
    // Clears the group's count at once; tells the backend at most once per group every 2 s (one trailing
    // call while the chat stays on screen) and the user's other devices. Never fails.
    QCoro::Task<> markRead(QString groupId);
    // Own settings, written optimistically; a failed write reloads the list and answers its error.
    // `until` counts only when muted.
    QCoro::Task<Result<void>> setMute(QString groupId, bool muted, std::optional<QDateTime> until = std::nullopt);
    QCoro::Task<Result<void>> setPinned(QString groupId, bool pinned);
    // True when the tag was stored; a failed write reloads the list and answers false.
    QCoro::Task<bool> setTag(QString groupId, std::optional<QString> tagId);
    // A deleted tag disappears from every entry (memory only).
    void clearTagLocally(const QString &tagId);

    // The message lists of the same container: their own writes, and group types.
    void applyLocalInsert(const QJsonObject &row) override;
    void applyLocalEdit(const QJsonObject &row) override;
    std::optional<QString> groupType(const QString &groupId) const override;

    // For views.
    Q_INVOKABLE void reload() { refresh(); }
    Q_INVOKABLE void markChatRead(const QString &groupId) { markRead(groupId); }
    Q_INVOKABLE void mute(const QString &groupId, bool muted, const QDateTime &until = {});
    Q_INVOKABLE void pin(const QString &groupId, bool pinned) { setPinned(groupId, pinned); }
    Q_INVOKABLE void tag(const QString &groupId, const QString &tagId);

    // The app's visibility changed (the provider wires it); a return to the foreground after more than
    // 60 s away reloads.
    void onVisibilityChanged(const std::optional<AppVisibilityState> &previous, const AppVisibilityState &next);

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    // Tests make the rejoin delay predictable; null restores the random one.
    static void setRejoinDelayForTesting(std::function<int()> delayMs);

    // ---- publishing, for the sync and the actions
    // A whole new list, brought in with moves, inserts and removals (later duplicates of an id dropped);
    // clears the error.
    void publishList(List next);
    // A listed entry with its row, as the parts hold it between reading an entry and replacing it; valid
    // until the list next changes. Slots do not move in memory when rows do.
    struct Slot
    {
        GroupWithPreview entry;
        int row = 0;
    };
    const Slot *slotOf(const QString &groupId) const { return m_byId.value(groupId, nullptr); }
    // Replaces the entry of a slot (`entry` keeps the id), moved to its place in list order when `resort`.
    void replaceEntry(const Slot *slot, GroupWithPreview &&entry, bool resort);
    // The same by group id; nothing when the group is not listed.
    void replaceEntry(const QString &groupId, GroupWithPreview &&entry, bool resort);
    // A failed load: shown as the error while no list was ever loaded.
    void setError(Error error);
    // The group's unread count drops to 0 (nothing when not listed or already 0).
    void clearUnread(const QString &groupId);

Q_SIGNALS:
    // The list as a whole (a load, a reload, rows added or removed), the loading flag or the error changed.
    void stateChanged();
    // One entry was replaced (and maybe moved); the rest of the list is as it was.
    void entryChanged(const QString &groupId);
    void unreadCountsChanged();

private:
    // Moves the row at `from` to `to` (its index afterwards) and renumbers the rows in between; the
    // caller announces it.
    void moveRow(int from, int to);
    // Where `entry` belongs once the row `row` has left its place: after every row of its section
    // (pinned or not) that it does not sort before.
    int placeFor(const GroupWithPreview &entry, int row) const;
    void recountUnread();
    static qint64 chatPart(const GroupWithPreview &g);
    static qint64 notifPart(const GroupWithPreview &g);
    Slot *slotFor(const QString &groupId) { return m_byId.value(groupId, nullptr); }

    QString m_userId;
    bool m_disposed = false;

    std::vector<std::unique_ptr<Slot>> m_rows; // in list order
    QHash<QString, Slot *> m_byId;
    mutable std::optional<List> m_snapshot;    // groups(), dropped on every change
    bool m_hasList = false;
    std::optional<Error> m_error;
    qint64 m_chatUnread = 0;
    qint64 m_notifUnread = 0;

    std::shared_ptr<GroupListLink> m_link; // the container's link to its message lists, while installed
    std::unique_ptr<GroupListSync> m_sync;
    std::unique_ptr<GroupActions> m_actions;
};

// The user's group list; kept for the container's life, rebuilt when the signed-in user changes.
extern const Provider<AllGroupsNotifier> allGroupsProvider;
// The entry with that id in the loaded list; none while loading, on error or when absent.
extern const ProviderFamily<std::optional<GroupWithPreview>, QString> groupByIdProvider;
// The list restricted to "normal", "dm" and "topic" groups, order kept; loading and error pass through.
// A copy for C++ readers; views use chatGroupsModelProvider (chat_groups_model.h).
extern const Provider<AsyncValue<QList<GroupWithPreview>>> chatGroupsProvider;
// Unread sums over the chat types and over the "bot" groups; 0 while not loaded.
extern const Provider<qint64> chatUnreadCountProvider;
extern const Provider<qint64> notifUnreadCountProvider;
// The direct-chat peer's last read time of that group; none when not loaded or absent. Auto-disposed.
extern const ProviderFamily<std::optional<QDateTime>, QString> dmPeerLastReadProvider;

} // namespace kv
