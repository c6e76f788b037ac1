// Building the group list from the four answers of a full load: defaults, previews, peers and order.
#include "features/chat/providers/active_chat.h"
#include "features/chat/providers/all_groups_load.h"
#include "providers/app_visibility.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QtTest>

using namespace kv;
using namespace Qt::Literals::StringLiterals;

namespace {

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
};

QTEST_GUILESS_MAIN(TestGroupListBuild)
#include "tst_group_list_build.moc"
