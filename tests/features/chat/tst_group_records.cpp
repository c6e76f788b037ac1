#include "features/chat/models/group.h"
#include "utils/clock.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QtTest>

#include <memory>

namespace tst_group_records {

using namespace kv;

namespace {

QJsonObject obj(const QByteArray &json)
{
    return QJsonDocument::fromJson(json).object();
}

QDateTime utc(int y, int mo, int d, int h, int mi, int s = 0, int ms = 0)
{
    return QDateTime(QDate(y, mo, d), QTime(h, mi, s, ms), Qt::UTC);
}

const QString kBoard = u"00000000-0000-4000-8000-000000000b0a"_qs;
const QString kSales = u"b0000000-0000-4000-8000-000000000002"_qs;
const QString kDmAn = u"b0000000-0000-4000-8000-000000000003"_qs;
const QString kDmEmpty = u"b0000000-0000-4000-8000-000000000004"_qs;
const QString kTopic = u"b0000000-0000-4000-8000-000000000005"_qs;
const QString kBot = u"b0000000-0000-4000-8000-000000000006"_qs;

// The rows of one full load of the group list, as the fixture holds them.
struct LoadRows
{
    QList<Group> groups;
    QHash<QString, QJsonObject> previews;
    QHash<QString, GroupMemberSettings> settings;
    QHash<QString, QJsonObject> peers;
};

LoadRows readFixture()
{
    QFile f(QStringLiteral(KV_GROUPS_LOAD_FIXTURE));
    if (!f.open(QIODevice::ReadOnly))
        qFatal("fixture missing");
    const QJsonObject root = QJsonDocument::fromJson(f.readAll()).object();
    LoadRows rows;
    for (const QJsonValue &g : root.value(u"groups").toArray())
        rows.groups.append(*Group::fromJson(g.toObject()));
    for (const QJsonValue &p : root.value(u"preview").toArray())
        rows.previews.insert(p.toObject().value(u"group_id").toString(), p.toObject());
    for (const QJsonValue &m : root.value(u"memberships").toArray()) {
        const auto s = GroupMemberSettings::fromJson(m.toObject());
        rows.settings.insert(s->groupId, *s);
    }
    for (const QJsonValue &p : root.value(u"peers").toArray())
        rows.peers.insert(p.toObject().value(u"group_id").toString(), p.toObject());
    return rows;
}

QList<GroupWithPreview> buildList(const LoadRows &rows, bool withPreviews = true, const QString &viewing = {})
{
    QList<GroupWithPreview> list;
    for (const Group &g : rows.groups)
        list.append(GroupWithPreview::fromLoad(g, withPreviews ? rows.previews.value(g.id()) : QJsonObject(),
                                               rows.settings.value(g.id()), rows.peers.value(g.id()),
                                               g.id() == viewing));
    GroupWithPreview::sortForList(list);
    return list;
}

GroupWithPreview entry(const QString &id, bool pinned, std::optional<QDateTime> pinnedAt,
                       std::optional<QDateTime> lastMessageAt, std::optional<QDateTime> createdAt)
{
    QJsonObject row{{u"id"_qs, id}};
    if (createdAt)
        row.insert(u"created_at"_qs, createdAt->toString(Qt::ISODateWithMs));
    GroupWithPreview::Data d;
    d.group = *Group::fromJson(row);
    d.pinned = pinned;
    d.pinnedAt = pinnedAt;
    d.lastMessageAt = lastMessageAt;
    return GroupWithPreview(d);
}

QStringList ids(const QList<GroupWithPreview> &list)
{
    QStringList out;
    for (const auto &e : list)
        out << e.id();
    return out;
}

} // namespace

class TestGroupRecords : public QObject
{
    Q_OBJECT

    std::unique_ptr<FakeClock> m_clock;
    LoadRows m_rows;

private Q_SLOTS:
    void initTestCase()
    {
        m_clock = std::make_unique<FakeClock>(utc(2025, 3, 5, 8, 0));
        setClock(m_clock.get());
        m_rows = readFixture();
        QCOMPARE(m_rows.groups.size(), 6);
    }

    void cleanupTestCase()
    {
        setClock(nullptr);
    }

    void groupRow_data()
    {
        QTest::addColumn<QByteArray>("row");
        QTest::addColumn<bool>("valid");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("type");
        QTest::addColumn<bool>("hasCreatedAt");
        QTest::newRow("full") << QByteArray(R"({"id":"g1","name":"Phòng Kỹ thuật","type":"topic","created_by":"u1", "created_at":"2025-02-02T02:00:00+00:00"})")
                              << true << "Phòng Kỹ thuật" << "topic" << true;
        QTest::newRow("nulls") << QByteArray(R"({"id":"g1","name":null,"type":null,"created_at":null})") << true
                               << "Nhóm" << "normal" << false;
        QTest::newRow("mistyped") << QByteArray(R"({"id":"g1","name":3,"type":[],"created_at":"không rõ"})") << true
                                  << "Nhóm" << "normal" << false;
        QTest::newRow("no id") << QByteArray(R"({"name":"X"})") << false << "" << "" << false;
        QTest::newRow("numeric id") << QByteArray(R"({"id":1})") << false << "" << "" << false;
    }

    void groupRow()
    {
        QFETCH(QByteArray, row);
        QFETCH(bool, valid);
        QFETCH(QString, name);
        QFETCH(QString, type);
        QFETCH(bool, hasCreatedAt);
        const std::optional<Group> g = Group::fromJson(obj(row));
        QCOMPARE(g.has_value(), valid);
        if (!g)
            return;
        QCOMPARE(g->name(), name);
        QCOMPARE(g->type(), type);
        QCOMPARE(g->createdAt().has_value(), hasCreatedAt);
        QCOMPARE(Group::fromJson(g->toJson()), g);
    }

    void loadedEntries_data()
    {
        QTest::addColumn<QString>("groupId");
        QTest::addColumn<QString>("displayName");
        QTest::addColumn<QString>("displayAvatar");
        QTest::addColumn<qint64>("unread");
        QTest::addColumn<bool>("isMuted");
        QTest::addColumn<QString>("previewContent");
        QTest::addColumn<QString>("previewSender");
        QTest::addColumn<QStringList>("seenBy");

        QTest::newRow("pinned group; seen_by keeps only texts")
            << kBoard << "Ban giám đốc" << "" << qint64(0) << false << "ke-hoach-q2.pdf" << "Trần Thị Bình"
            << QStringList{u"a0000000-0000-4000-8000-000000000001"_qs, u"a0000000-0000-4000-8000-000000000003"_qs};
        QTest::newRow("muted until later, tagged") << kSales << "Phòng Kinh doanh" << "" << qint64(12) << true
                                                   << "Khách hàng vừa xác nhận đơn hàng." << "Phạm Thị Dung"
                                                   << QStringList();
        QTest::newRow("direct chat: the peer's name and avatar; count given as 3.0")
            << kDmAn << "Nguyễn Văn An" << "https://cdn.kestrovane.local/chat/avatars/an.png" << qint64(3) << false
            << "Tin nhắn đã được thu hồi" << "Nguyễn Văn An" << QStringList();
        QTest::newRow("direct chat without a peer name") << kDmEmpty << "Tin nhắn riêng" << "" << qint64(0) << false
                                                         << "" << "" << QStringList();
        QTest::newRow("topic: the newest root post; mute expired")
            << kTopic << "Góp ý sản phẩm" << "https://cdn.kestrovane.local/group_avatars/b5.png" << qint64(1) << false
            << "Mình gửi báo cáo tuần trong file đính kèm." << "Trần Thị Bình" << QStringList();
        QTest::newRow("notification channel") << kBot << "Thông báo hệ thống" << "" << qint64(2) << false
                                              << "Bạn có 2 công việc sắp đến hạn" << "Trợ lý" << QStringList();
    }

    void loadedEntries()
    {
        QFETCH(QString, groupId);
        QFETCH(QString, displayName);
        QFETCH(QString, displayAvatar);
        QFETCH(qint64, unread);
        QFETCH(bool, isMuted);
        QFETCH(QString, previewContent);
        QFETCH(QString, previewSender);
        QFETCH(QStringList, seenBy);
        const QList<GroupWithPreview> list = buildList(m_rows);
        const auto it = std::find_if(list.begin(), list.end(), [&](const auto &e) { return e.id() == groupId; });
        QVERIFY(it != list.end());
        QCOMPARE(it->displayName(), displayName);
        QCOMPARE(it->displayAvatar().value_or(QString()), displayAvatar);
        QCOMPARE(it->unreadCount(), unread);
        QCOMPARE(it->isMuted(), isMuted);
        QCOMPARE(it->previewSource().contentText(), previewContent);
        QCOMPARE(it->previewSource().senderNameText(), previewSender);
        QCOMPARE(it->seenBy(), seenBy);
        QVERIFY(!it->lastMessageId()); // the preview answer carries no id
    }

    void loadedDetails()
    {
        const QList<GroupWithPreview> list = buildList(m_rows);
        auto find = [&](const QString &id) {
            return *std::find_if(list.begin(), list.end(), [&](const auto &e) { return e.id() == id; });
        };
        const GroupWithPreview board = find(kBoard);
        QVERIFY(board.pinned());
        QCOMPARE(board.pinnedAt(), std::optional<QDateTime>(utc(2025, 3, 4, 9, 15, 0, 250)));
        QCOMPARE(board.lastMessageAt(), std::optional<QDateTime>(utc(2025, 3, 3, 8, 56, 44, 987)));
        QCOMPARE(board.lastMessageContentType(), std::optional<QString>(u"file"_qs));
        QCOMPARE(board.lastMessageMetadata()->value(u"file_name").toString(), u"ke-hoach-q2.pdf");

        const GroupWithPreview sales = find(kSales);
        QCOMPARE(sales.tagId(), std::optional<QString>(u"d0000000-0000-4000-8000-000000000001"_qs));
        QVERIFY(sales.muted());

        const GroupWithPreview dm = find(kDmAn);
        QVERIFY(dm.isDm() && !dm.isEmptyDm() && !dm.isTopicGroup());
        QVERIFY(dm.lastMessageRecalled());
        QVERIFY(!dm.muted() && !dm.pinned()); // null flags read as false
        QCOMPARE(dm.dmPeerId(), std::optional<QString>(u"a0000000-0000-4000-8000-000000000001"_qs));
        QCOMPARE(dm.dmPeerLastReadAt(), std::optional<QDateTime>(utc(2025, 3, 2, 10, 5)));

        const GroupWithPreview empty = find(kDmEmpty);
        QVERIFY(empty.isEmptyDm());
        QVERIFY(!empty.dmPeerName() && !empty.dmPeerLastReadAt());
        QCOMPARE(empty.dmPeerId(), std::optional<QString>(u"a0000000-0000-4000-8000-000000000003"_qs));

        const GroupWithPreview topic = find(kTopic);
        QVERIFY(topic.isTopicGroup() && topic.topicPost());
        QCOMPARE(topic.topicPost()->id(), std::optional<QString>(u"c0000000-0000-4000-8000-000000000050"_qs));
        QVERIFY(!topic.topicPost()->recalled()); // null reads as false
        QVERIFY(topic.muted() && !topic.isMuted());
        // A non-topic group never takes a topic post even when one is set.
        QVERIFY(!find(kBoard).topicPost());
    }

    void loadOrder()
    {
        // Pinned first; then newest message first; the empty direct chat sorts by its creation time.
        QCOMPARE(ids(buildList(m_rows)), (QStringList{kBoard, kSales, kBot, kDmAn, kTopic, kDmEmpty}));
    }

    void failedPreviewCallStillLoads()
    {
        const QList<GroupWithPreview> list = buildList(m_rows, false);
        QCOMPARE(list.size(), 6);
        for (const GroupWithPreview &e : list) {
            QVERIFY(!e.lastMessageAt() && !e.lastMessageContent() && !e.topicPost());
            QCOMPARE(e.unreadCount(), 0);
            QVERIFY(e.seenBy().isEmpty());
        }
        // Without messages the order is pinned first, then by creation time.
        QCOMPARE(ids(list), (QStringList{kBoard, kBot, kTopic, kDmEmpty, kDmAn, kSales}));
    }

    void openChatLoadsWithNoUnread()
    {
        const QList<GroupWithPreview> list = buildList(m_rows, true, kSales);
        for (const GroupWithPreview &e : list)
            if (e.id() == kSales)
                QCOMPARE(e.unreadCount(), 0);
    }

    void listOrder_data()
    {
        QTest::addColumn<QList<GroupWithPreview>>("entries");
        QTest::addColumn<QStringList>("order");
        const QDateTime t = utc(2025, 3, 1, 0, 0);

        QTest::newRow("pinned before a newer unpinned")
            << QList<GroupWithPreview>{entry(u"new"_qs, false, {}, t.addDays(3), {}),
                                       entry(u"pinned"_qs, true, t, t, {})}
            << QStringList{u"pinned"_qs, u"new"_qs};
        QTest::newRow("later pin first")
            << QList<GroupWithPreview>{entry(u"early"_qs, true, t, t.addDays(5), {}),
                                       entry(u"late"_qs, true, t.addSecs(60), t, {})}
            << QStringList{u"late"_qs, u"early"_qs};
        QTest::newRow("pin without time falls back to sortTime")
            << QList<GroupWithPreview>{entry(u"timed"_qs, true, t.addDays(9), t, {}),
                                       entry(u"untimed"_qs, true, {}, t.addDays(1), {})}
            << QStringList{u"untimed"_qs, u"timed"_qs};
        QTest::newRow("no message: creation time; no time at all: last")
            << QList<GroupWithPreview>{entry(u"nothing"_qs, false, {}, {}, {}),
                                       entry(u"created"_qs, false, {}, {}, t.addDays(2)),
                                       entry(u"message"_qs, false, {}, t.addDays(1), t)}
            << QStringList{u"created"_qs, u"message"_qs, u"nothing"_qs};
        // A cycle of the three pin rules: any order, but all kept and nothing read out of bounds.
        QList<GroupWithPreview> cycle;
        for (int i = 0; i < 40; ++i)
            cycle << entry(u"a"_qs + QString::number(i), true, t.addDays(i % 7), t.addDays(i % 5), {})
                  << entry(u"b"_qs + QString::number(i), true, {}, t.addDays(i % 3), {});
        QTest::newRow("inconsistent pins") << cycle << QStringList();
    }

    void listOrder()
    {
        QFETCH(QList<GroupWithPreview>, entries);
        QFETCH(QStringList, order);
        QList<GroupWithPreview> sorted = entries;
        GroupWithPreview::sortForList(sorted);
        QCOMPARE(sorted.size(), entries.size());
        if (!order.isEmpty())
            QCOMPARE(ids(sorted), order);
        if (entries.size() == 2)
            QVERIFY(GroupWithPreview::compareForList(sorted.at(0), sorted.at(1)) < 0);
    }

    void epochSortTimeIsLocal()
    {
        const GroupWithPreview e = entry(u"g"_qs, false, {}, {}, {});
        QCOMPARE(e.sortTime(), QDateTime::fromMSecsSinceEpoch(0, Qt::UTC));
        QCOMPARE(e.sortTime().timeSpec(), Qt::LocalTime);
    }

    void muteState_data()
    {
        QTest::addColumn<bool>("muted");
        QTest::addColumn<QDateTime>("until"); // invalid: none
        QTest::addColumn<bool>("isMuted");
        QTest::newRow("muted for good") << true << QDateTime() << true;
        QTest::newRow("until later") << true << utc(2025, 3, 5, 8, 0, 1) << true;
        QTest::newRow("until now") << true << utc(2025, 3, 5, 8, 0) << false;
        QTest::newRow("expired") << true << utc(2025, 3, 5, 7, 0) << false;
        QTest::newRow("not muted") << false << utc(2025, 3, 6, 0, 0) << false;
    }

    void muteState()
    {
        QFETCH(bool, muted);
        QFETCH(QDateTime, until);
        QFETCH(bool, isMuted);
        const GroupWithPreview e = entry(u"g"_qs, false, {}, {}, {})
                                       .withMuted(muted)
                                       .withMutedUntil(until.isValid() ? std::optional(until) : std::nullopt);
        QCOMPARE(e.isMuted(), isMuted);
    }

    void copyWithSetsAndClears()
    {
        const GroupWithPreview board = buildList(m_rows).at(0);
        const MessagePreview post(u"p1"_qs, u"Bài mới"_qs, u"text"_qs, u"An"_qs, u"u1"_qs, false, std::nullopt);
        const GroupWithPreview c = board.withLastMessageContent(u"Đã xem"_qs)
                                       .withLastMessageContentType(u"html"_qs)
                                       .withLastMessageRecalled(true)
                                       .withUnreadCount(-4)
                                       .withSeenBy({u"u9"_qs})
                                       .withLastMessageId(u"m9"_qs)
                                       .withLastMessageMetadata(std::nullopt)
                                       .withPinnedAt(std::nullopt)
                                       .withTagId(u"t1"_qs)
                                       .withTopicPost(post);
        QCOMPARE(c.lastMessageContent(), std::optional<QString>(u"Đã xem"_qs));
        QCOMPARE(c.lastMessageContentType(), std::optional<QString>(u"html"_qs));
        QVERIFY(c.lastMessageRecalled());
        QCOMPARE(c.unreadCount(), 0);
        QCOMPARE(c.seenBy(), QStringList{u"u9"_qs});
        QCOMPARE(c.lastMessageId(), std::optional<QString>(u"m9"_qs));
        QVERIFY(!c.lastMessageMetadata() && !c.pinnedAt());
        QVERIFY(c.pinned());
        QCOMPARE(c.tagId(), std::optional<QString>(u"t1"_qs));
        QCOMPARE(c.topicPost(), std::optional<MessagePreview>(post));
        // Fields only set when an entry is built whole stay as they were.
        QCOMPARE(c.group(), board.group());
        QCOMPARE(c.lastMessageAt(), board.lastMessageAt());
        QCOMPARE(c.lastMessageSender(), board.lastMessageSender());
        // A normal group's preview is still its last message.
        QCOMPARE(c.previewSource().id(), std::optional<QString>(u"m9"_qs));
    }

    void messagePreviewCopyWith()
    {
        const MessagePreview p(u"m1"_qs, u"a"_qs, u"text"_qs, u"An"_qs, u"u1"_qs, false,
                               QJsonObject{{u"kind"_qs, u"sticker"_qs}});
        const MessagePreview c = p.withContent(u"b"_qs).withRecalled(true);
        QCOMPARE(c.content(), std::optional<QString>(u"b"_qs));
        QVERIFY(c.recalled());
        QCOMPARE(c.metadata(), p.metadata());
        QVERIFY(!c.withMetadata(std::nullopt).metadata());
        QCOMPARE(MessagePreview::fromJson(c.toJson()), c);
    }

    void entryRoundTripsThroughJson()
    {
        for (const GroupWithPreview &e : buildList(m_rows)) {
            const std::optional<GroupWithPreview> again = GroupWithPreview::fromJson(e.toJson());
            QVERIFY(again);
            QCOMPARE(*again, e);
        }
        QVERIFY(!GroupWithPreview::fromJson(obj(R"({"group":{"name":"x"}})")));
    }
};

} // namespace tst_group_records

QTEST_GUILESS_MAIN(tst_group_records::TestGroupRecords)
#include "tst_group_records.moc"
