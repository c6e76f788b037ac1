// The group list's providers: the list itself, wired to the app's visibility, and the values computed
// from it (one entry, the chat list copy, the badge sums, a direct chat's peer read mark).
#include "features/chat/providers/all_groups_notifier.h"

#include "providers/current_user.h"

namespace kv {

namespace {

// Which changes of the group list a computed value follows.
enum class Follows {
    everything,   // the whole list and every entry
    oneGroup,     // the whole list and the entries of one group id
    unreadCounts, // the badge sums only
};

// A value computed from the group list, republished only when it changes.
template<typename T>
std::shared_ptr<T> followGroupList(Ref &ref, std::function<T(const AllGroupsNotifier &)> compute,
                                   Follows follows = Follows::everything, const QString &groupId = {})
{
    const std::shared_ptr<AllGroupsNotifier> list = ref.watch(allGroupsProvider);
    if (!list)
        return std::make_shared<T>();
    auto last = std::make_shared<T>(compute(*list));
    AllGroupsNotifier *n = list.get();
    auto recompute = [ref, compute, last, n]() mutable {
        T now = compute(*n);
        if (now == *last)
            return;
        *last = now;
        ref.setValue(std::make_shared<T>(std::move(now)));
    };
    QList<QMetaObject::Connection> conns;
    if (follows == Follows::unreadCounts) {
        conns << QObject::connect(n, &AllGroupsNotifier::unreadCountsChanged, n, recompute);
    } else {
        conns << QObject::connect(n, &AllGroupsNotifier::stateChanged, n, recompute);
        conns << QObject::connect(n, &AllGroupsNotifier::entryChanged, n,
                                  [recompute, follows, groupId](const QString &changed) mutable {
                                      if (follows == Follows::everything || changed == groupId)
                                          recompute();
                                  });
    }
    ref.onDispose([conns] {
        for (const QMetaObject::Connection &c : conns)
            QObject::disconnect(c);
    });
    return std::make_shared<T>(*last);
}

} // namespace

const Provider<AllGroupsNotifier> allGroupsProvider{
    QStringLiteral("allGroupsProvider"),
    [](Ref &ref) {
        const QString userId = *ref.watch(currentUserIdProvider);
        auto notifier = std::make_shared<AllGroupsNotifier>(ref, userId);
        std::weak_ptr<AllGroupsNotifier> weak = notifier;
        ref.onDispose([weak] {
            if (auto n = weak.lock())
                n->dispose();
        });
        if (!userId.isEmpty()) {
            auto previous = std::make_shared<std::optional<AppVisibilityState>>();
            if (const auto now = ref.read(appVisibilityProvider))
                *previous = *now;
            ref.listen<AppVisibilityState>(appVisibilityProvider,
                                           [weak, previous](const std::shared_ptr<AppVisibilityState> &next) {
                                               if (!next)
                                                   return;
                                               if (auto n = weak.lock())
                                                   n->onVisibilityChanged(*previous, *next);
                                               *previous = *next;
                                           });
        }
        return notifier;
    },
    ProviderLifetime::KeepAlive};

const ProviderFamily<std::optional<GroupWithPreview>, QString> groupByIdProvider{
    QStringLiteral("groupByIdProvider"),
    [](Ref &ref, const QString &groupId) {
        return followGroupList<std::optional<GroupWithPreview>>(
            ref, [groupId](const AllGroupsNotifier &n) { return n.groupById(groupId); }, Follows::oneGroup, groupId);
    },
    ProviderLifetime::KeepAlive};

const Provider<AsyncValue<QList<GroupWithPreview>>> chatGroupsProvider{
    QStringLiteral("chatGroupsProvider"),
    [](Ref &ref) {
        const std::shared_ptr<AllGroupsNotifier> list = ref.watch(allGroupsProvider);
        using V = AsyncValue<QList<GroupWithPreview>>;
        auto compute = [](const AllGroupsNotifier &n) {
            V s = n.state();
            if (!s.hasValue() || s.hasError())
                return s;
            QList<GroupWithPreview> chats;
            for (const GroupWithPreview &g : s.value())
                if (isChatGroupType(g.type()))
                    chats.append(g);
            return V::data(std::move(chats));
        };
        if (!list)
            return std::make_shared<V>(V::loading());
        AllGroupsNotifier *n = list.get();
        auto republish = [ref, compute, n]() mutable { ref.setValue(std::make_shared<V>(compute(*n))); };
        const QMetaObject::Connection whole = QObject::connect(n, &AllGroupsNotifier::stateChanged, n, republish);
        // A changed entry of another type leaves the filtered list as it was (a type never changes).
        const QMetaObject::Connection one = QObject::connect(
            n, &AllGroupsNotifier::entryChanged, n, [republish, n](const QString &groupId) mutable {
                const GroupWithPreview *g = n->find(groupId);
                if (!g || isChatGroupType(g->type()))
                    republish();
            });
        ref.onDispose([whole, one] {
            QObject::disconnect(whole);
            QObject::disconnect(one);
        });
        return std::make_shared<V>(compute(*n));
    },
    ProviderLifetime::KeepAlive};

const Provider<qint64> chatUnreadCountProvider{
    QStringLiteral("chatUnreadCountProvider"), [](Ref &ref) {
        return followGroupList<qint64>(
            ref, [](const AllGroupsNotifier &n) { return n.chatUnreadCount(); }, Follows::unreadCounts);
    }};

const Provider<qint64> notifUnreadCountProvider{
    QStringLiteral("notifUnreadCountProvider"), [](Ref &ref) {
        return followGroupList<qint64>(
            ref, [](const AllGroupsNotifier &n) { return n.notifUnreadCount(); }, Follows::unreadCounts);
    }};

const ProviderFamily<std::optional<QDateTime>, QString> dmPeerLastReadProvider{
    QStringLiteral("dmPeerLastReadProvider"), [](Ref &ref, const QString &groupId) {
        return followGroupList<std::optional<QDateTime>>(
            ref,
            [groupId](const AllGroupsNotifier &n) {
                const GroupWithPreview *g = n.find(groupId);
                return g ? g->dmPeerLastReadAt() : std::nullopt;
            },
            Follows::oneGroup, groupId);
    }};

} // namespace kv
