// Building the group list from the four answers of a full load: defaults, previews, peers and order;
// and the list model under a burst of live patches and reloads, with no backend.
#include "features/chat/providers/active_chat.h"
#include "features/chat/providers/all_groups_load.h"
#include "features/chat/providers/all_groups_notifier.h"
#include "features/chat/providers/chat_groups_model.h"
#include "features/chat/sync/group_list_sync.h"
#include "group_list_probe.h"
#include "models/wire_time.h"
#include "providers/app_visibility.h"
#include "supabase/realtime/realtime_client.h"

#include <QAbstractItemModelTester>
#include <QJsonArray>
#include <QJsonDocument>
#include <QRandomGenerator>
#include <QtTest>

namespace tst_group_list_build {

using namespace kv;
using namespace Qt::Literals::StringLiterals;

namespace {

const QString kMe = u"u-me"_s;
const QDateTime kBase = QDateTime(QDate(2025, 3, 1), QTime(0, 0), Qt::UTC).toLocalTime();

// Group i of a synthetic list: every ninth pinned, every seventh a notification channel; message times
// drawn from a narrow range so that ties are common.
GroupWithPreview synthetic(int i, QRandomGenerator &rng)
{
    QJsonObject row;
    row.insert(u"id"_s, u"g%1"_s.arg(i));
    row.insert(u"type"_s, i % 7 == 0 ? u"bot"_s : u"normal"_s);
    GroupWithPreview::Data d;
    d.group = *Group::fromJson(row);
    d.lastMessageAt = kBase.addSecs(rng.bounded(400));
    d.unreadCount = rng.bounded(4);
    if (i % 9 == 0) {
        d.pinned = true;
        d.pinnedAt = kBase.addSecs(-rng.bounded(100000));
    }
    return GroupWithPreview(std::move(d));
}

supabase::PostgresChangePayload messageRow(const QString &id, const QString &groupId, const QString &senderId,
                                           const QDateTime &at)
{
    QJsonObject r;
    r.insert(u"id"_s, id);
    r.insert(u"group_id"_s, groupId);
    r.insert(u"sender_id"_s, senderId);
    r.insert(u"content"_s, QString(u"tin "_s + id));
    r.insert(u"created_at"_s, wireTimeText(at));
    supabase::PostgresChangePayload p;
    p.eventType = u"INSERT"_s;
    p.newRecord = r;
    return p;
}

// The model agrees with groups(), the id lookup with the rows, the badge sums with the entries, and
// consecutive rows are in list order. Empty when all holds.
QString inconsistency(const AllGroupsNotifier &n)
{
    const QList<GroupWithPreview> &list = n.groups();
    if (n.rowCount() != list.size())
        return u"row count"_s;
    qint64 chat = 0, notif = 0;
    for (int r = 0; r < list.size(); ++r) {
        const GroupWithPreview &g = list.at(r);
        if (n.data(n.index(r), AllGroupsNotifier::IdRole).toString() != g.id())
            return u"row %1 shows another group"_s.arg(r);
        if (n.groupById(g.id()) != g)
            return u"lookup of %1"_s.arg(g.id());
        if (r > 0 && GroupWithPreview::compareForList(list.at(r - 1), g) > 0)
            return u"rows %1 and %2 out of order"_s.arg(r - 1).arg(r);
        (g.type() == u"bot"_s ? notif : chat) += g.unreadCount();
    }
    if (chat != n.chatUnreadCount() || notif != n.notifUnreadCount())
        return u"badge sums"_s;
    return {};
}

QJsonValue parse(const char *json)
{
    const QJsonDocument doc = QJsonDocument::fromJson(QByteArray(json));
    return doc.isArray() ? QJsonValue(doc.array()) : QJsonValue(doc.object());
}

QStringList idsOf(const QList<GroupWithPreview> &list)
{
    QStringList out;
    for (const GroupWithPreview &g : list)
        out << g.id();
    return out;
}

// Five groups: g-new (newest message), g-old (older message), g-empty (no message, created 1 March),
// g-epoch (no message, no creation time) and a direct chat whose peer has no name.
GroupListAnswers fiveGroups()
{
    GroupListAnswers a;
    a.memberships = parse(R"([
        {"group_id": "g-new", "muted": null, "pinned": null},
        {"group_id": "g-old"}, {"group_id": "g-empty"}, {"group_id": "g-epoch"}, {"group_id": "g-dm"}])");
    a.groups = parse(R"([
        {"id": "g-new", "name": "Mới", "type": "normal", "created_at": "2025-02-01T00:00:00Z"},
        {"id": "g-old", "name": null, "type": null, "created_at": "2025-02-01T00:00:00Z"},
        {"id": "g-empty", "name": "Trống", "type": "normal", "created_at": "2025-03-01T00:00:00Z"},
        {"id": "g-epoch", "name": "Không ngày", "type": "normal"},
        {"name": "không có id"},
        {"id": "g-dm", "type": "dm", "created_at": "2025-02-01T00:00:00Z"}])");
    a.previews = parse(R"([
        {"group_id": "g-new", "last_message_content": "chào", "last_message_at": "2025-03-04T10:00:00Z",
         "unread_count": 3.9, "seen_by": ["u2", 7, "u3"]},
        {"group_id": "g-old", "last_message_content": "cũ", "last_message_at": "2025-03-02T10:00:00Z",
         "unread_count": 2},
        {"group_id": "g-dm", "last_message_at": "2025-03-03T10:00:00Z", "unread_count": 1}])");
    a.peers = parse(R"([{"group_id": "g-dm", "user_id": "u9", "last_read_at": "2025-03-03T09:00:00Z",
                         "profiles": {"display_name": null, "avatar_url": "https://x/a.png"}}])");
    return a;
}

} // namespace

class TestGroupListBuild : public QObject
{
    Q_OBJECT

private:
    AppVisibilitySource m_visibility;

private Q_SLOTS:
    void initTestCase()
    {
        setAppVisibilitySource(&m_visibility);
        m_visibility.reportLifecycleState(AppLifecycleState::resumed);
    }
    void cleanupTestCase() { setAppVisibilitySource(nullptr); }
    void cleanup() { clearActiveChatGroupId(activeChatGroupId().value_or(QString())); }

    void defaultsPreviewsAndPeers()
    {
        const QList<GroupWithPreview> list = buildGroupList(fiveGroups());
        QCOMPARE(list.size(), 5); // the row without an id is skipped, not the whole list
        const auto byId = [&](const QString &id) {
            return *std::find_if(list.begin(), list.end(), [&](const GroupWithPreview &g) { return g.id() == id; });
        };
        QCOMPARE(byId(u"g-old"_s).displayName(), u"Nhóm"_s);
        QCOMPARE(byId(u"g-old"_s).type(), u"normal"_s);
        QCOMPARE(byId(u"g-new"_s).unreadCount(), 3);
        QCOMPARE(byId(u"g-new"_s).seenBy(), (QStringList{u"u2"_s, u"u3"_s}));
        QVERIFY(!byId(u"g-new"_s).lastMessageId());
        const GroupWithPreview dm = byId(u"g-dm"_s);
        QCOMPARE(dm.displayName(), u"Tin nhắn riêng"_s);
        QCOMPARE(dm.dmPeerId(), std::optional(u"u9"_s));
        QCOMPARE(dm.displayAvatar(), std::optional(u"https://x/a.png"_s));
        QVERIFY(dm.dmPeerLastReadAt());
    }

    void orderIsByLastMessageThenCreationThenEpoch()
    {
        QCOMPARE(idsOf(buildGroupList(fiveGroups())),
                 (QStringList{u"g-new"_s, u"g-dm"_s, u"g-old"_s, u"g-empty"_s, u"g-epoch"_s}));
    }

    void pinnedGroupsComeFirst_data()
    {
        QTest::addColumn<QByteArray>("memberships");
        QTest::addColumn<QStringList>("order");
        QTest::newRow("a pinned group precedes newer messages")
            << QByteArray(R"([{"group_id": "g-old", "pinned": true, "pinned_at": "2025-01-01T00:00:00Z"}])")
            << QStringList{u"g-old"_s, u"g-new"_s, u"g-dm"_s, u"g-empty"_s, u"g-epoch"_s};
        QTest::newRow("the later pin first")
            << QByteArray(R"([{"group_id": "g-old", "pinned": true, "pinned_at": "2025-03-05T00:00:00Z"},
                              {"group_id": "g-epoch", "pinned": true, "pinned_at": "2025-03-06T00:00:00Z"}])")
            << QStringList{u"g-epoch"_s, u"g-old"_s, u"g-new"_s, u"g-dm"_s, u"g-empty"_s};
        QTest::newRow("a pin without its time falls back to the sort time")
            << QByteArray(R"([{"group_id": "g-old", "pinned": true},
                              {"group_id": "g-epoch", "pinned": true, "pinned_at": "2025-03-06T00:00:00Z"}])")
            << QStringList{u"g-old"_s, u"g-epoch"_s, u"g-new"_s, u"g-dm"_s, u"g-empty"_s};
    }
    void pinnedGroupsComeFirst()
    {
        QFETCH(QByteArray, memberships);
        QFETCH(QStringList, order);
        GroupListAnswers a = fiveGroups();
        QJsonArray rows = a.memberships.toArray();
        const QJsonArray pins = parse(memberships.constData()).toArray();
        for (const QJsonValue &pin : pins)
            for (int i = 0; i < rows.size(); ++i)
                if (rows.at(i).toObject().value(u"group_id"_s) == pin.toObject().value(u"group_id"_s))
                    rows.replace(i, pin);
        a.memberships = rows;
        QCOMPARE(idsOf(buildGroupList(a)), order);
    }

    void failedPreviewCallGivesGroupsWithoutPreviews()
    {
        GroupListAnswers a = fiveGroups();
        a.previews = QJsonValue(); // the call failed
        const QList<GroupWithPreview> list = buildGroupList(a);
        QCOMPARE(list.size(), 5);
        for (const GroupWithPreview &g : list) {
            QCOMPARE(g.unreadCount(), 0);
            QVERIFY(!g.lastMessageAt());
            QVERIFY(g.seenBy().isEmpty());
        }
    }

    void noMembershipsIgnoresThePreviews()
    {
        GroupListAnswers a = fiveGroups();
        a.memberships = QJsonArray();
        QVERIFY(buildGroupList(a).isEmpty());
    }

    void theChatOnScreenCountsNothing_data()
    {
        QTest::addColumn<bool>("resumed");
        QTest::addColumn<qint64>("unread");
        QTest::newRow("on screen") << true << qint64(0);
        QTest::newRow("open but the app is paused") << false << qint64(3);
    }
    void theChatOnScreenCountsNothing()
    {
        QFETCH(bool, resumed);
        QFETCH(qint64, unread);
        setActiveChatGroupId(u"g-new"_s);
        m_visibility.reportLifecycleState(resumed ? AppLifecycleState::resumed : AppLifecycleState::paused);
        const QList<GroupWithPreview> list = buildGroupList(fiveGroups());
        m_visibility.reportLifecycleState(AppLifecycleState::resumed);
        QCOMPARE(list.first().id(), u"g-new"_s);
        QCOMPARE(list.first().unreadCount(), unread);
    }

    // A burst of live messages, pins and reloads moves single rows and never resets the model; after
    // every step the rows are in list order and the lookups and badge sums agree with them.
    void aBurstOfPatchesMovesSingleRows()
    {
        QRandomGenerator rng(7);
        AllGroupsNotifier n(Ref(), kMe); // no backend client: nothing is requested
        QList<GroupWithPreview> list;
        for (int i = 0; i < 120; ++i)
            list.append(synthetic(i, rng));
        GroupWithPreview::sortForList(list);
        GroupListProbe::publish(n, list);
        QAbstractItemModelTester tester(&n, QAbstractItemModelTester::FailureReportingMode::QtTest);
        QCOMPARE(inconsistency(n), QString());

        QSignalSpy moved(&n, &QAbstractItemModel::rowsMoved);
        QSignalSpy reset(&n, &QAbstractItemModel::modelReset);
        QSignalSpy layout(&n, &QAbstractItemModel::layoutChanged);
        QSignalSpy inserted(&n, &QAbstractItemModel::rowsInserted);
        QSignalSpy removed(&n, &QAbstractItemModel::rowsRemoved);
        int down = 0;
        for (int step = 0; step < 1500; ++step) {
            const QString groupId = u"g%1"_s.arg(rng.bounded(120));
            const GroupWithPreview before = *n.groupById(groupId);
            const int rowBefore = int(n.groups().indexOf(before));
            // Mostly newer than anything, sometimes older than the group's last message.
            const QDateTime at = step % 5 == 0 ? kBase.addSecs(rng.bounded(400)) : kBase.addSecs(400 + step);
            const QString sender = step % 3 == 0 ? kMe : u"u-other"_s;
            GroupListProbe::messageInsert(n, messageRow(u"m%1"_s.arg(step), groupId, sender, at));
            const GroupWithPreview after = *n.groupById(groupId);
            QCOMPARE(after.lastMessageId(), std::optional(u"m%1"_s.arg(step)));
            QCOMPARE(after.unreadCount(), before.unreadCount() + (sender == kMe ? 0 : 1));
            if (n.groups().indexOf(after) > rowBefore)
                ++down;
            if (step % 100 == 50) // a pin and an unpin between the messages
                n.setPinned(groupId, !after.pinned());
            const QString fault = inconsistency(n);
            QVERIFY2(fault.isEmpty(), qPrintable(u"step %1: "_s.arg(step) + fault));
        }
        QVERIFY(moved.size() > 1000);
        QVERIFY(down > 0); // older messages moved rows down as well as up
        QCOMPARE(reset.size(), 0);
        QCOMPARE(layout.size(), 0);
        QCOMPARE(inserted.size(), 0);
        QCOMPARE(removed.size(), 0);

        // A reload that drops some groups, brings new ones and reorders the rest lands exactly.
        QList<GroupWithPreview> next;
        for (const GroupWithPreview &g : n.groups())
            if (!g.id().endsWith(u'3'))
                next.append(g.withUnreadCount(0));
        for (int i = 200; i < 210; ++i)
            next.append(synthetic(i, rng).withUnreadCount(0));
        std::reverse(next.begin(), next.end());
        GroupListProbe::publish(n, next);
        QStringList want, got;
        for (const GroupWithPreview &g : next)
            want << g.id();
        for (const GroupWithPreview &g : n.groups())
            got << g.id();
        QCOMPARE(got, want);
        QCOMPARE(n.chatUnreadCount(), 0);
        QVERIFY(!n.groupById(u"g13"_s));
        QCOMPARE(reset.size(), 0);
    }

    // The chat list over the group list shows the chat types only, in the list's order, and passes the
    // list's single-row moves on as moves (never a layout change or a reset, which a view would take as a
    // reset), through live messages and pins, and a reload that drops, brings and retypes groups.
    void theChatListPassesSingleRowMovesOn()
    {
        QRandomGenerator rng(11);
        auto n = std::make_shared<AllGroupsNotifier>(Ref(), kMe);
        QList<GroupWithPreview> list;
        for (int i = 0; i < 60; ++i)
            list.append(synthetic(i, rng));
        GroupWithPreview::sortForList(list);
        GroupListProbe::publish(*n, list);
        ChatGroupsModel chats;
        chats.setGroupList(n);
        QAbstractItemModelTester tester(&chats, QAbstractItemModelTester::FailureReportingMode::QtTest);
        const auto shown = [&] {
            QStringList ids;
            for (int r = 0; r < chats.rowCount(); ++r)
                ids << chats.data(chats.index(r, 0), AllGroupsNotifier::IdRole).toString();
            return ids;
        };
        const auto wanted = [&] {
            QStringList ids;
            for (const GroupWithPreview &g : n->groups())
                if (isChatGroupType(g.type()))
                    ids << g.id();
            return ids;
        };
        QCOMPARE(shown(), wanted());
        QVERIFY(chats.count() < n->count());

        QSignalSpy moved(&chats, &QAbstractItemModel::rowsMoved);
        QSignalSpy layout(&chats, &QAbstractItemModel::layoutChanged);
        QSignalSpy reset(&chats, &QAbstractItemModel::modelReset);
        for (int step = 0; step < 400; ++step) {
            const QString groupId = u"g%1"_s.arg(rng.bounded(60));
            const QDateTime at = step % 5 == 0 ? kBase.addSecs(rng.bounded(400)) : kBase.addSecs(400 + step);
            GroupListProbe::messageInsert(*n, messageRow(u"m%1"_s.arg(step), groupId, u"u-other"_s, at));
            if (step % 50 == 25)
                n->setPinned(groupId, !n->groupById(groupId)->pinned());
            QVERIFY2(shown() == wanted(), qPrintable(u"step %1"_s.arg(step)));
        }
        QVERIFY(moved.size() > 100);
        QCOMPARE(layout.size(), 0);
        QCOMPARE(reset.size(), 0);

        QList<GroupWithPreview> next;
        for (const GroupWithPreview &g : n->groups()) {
            if (g.id().endsWith(u'3'))
                continue;
            GroupWithPreview::Data d = g.data();
            if (g.id() == u"g1"_s) // a chat that became a notification channel leaves the chat list
                d.group = *Group::fromJson(QJsonObject{{u"id"_s, g.id()}, {u"type"_s, u"bot"_s}});
            next.append(GroupWithPreview(std::move(d)));
        }
        for (int i = 200; i < 206; ++i)
            next.append(synthetic(i, rng));
        std::reverse(next.begin(), next.end());
        GroupListProbe::publish(*n, next);
        QCOMPARE(shown(), wanted());
        QVERIFY(!shown().contains(u"g1"_s));
        QCOMPARE(chats.count(), int(wanted().size()));
        QCOMPARE(layout.size(), 0);
        QCOMPARE(reset.size(), 0);
    }
};

} // namespace tst_group_list_build

QTEST_GUILESS_MAIN(tst_group_list_build::TestGroupListBuild)
#include "tst_group_list_build.moc"
