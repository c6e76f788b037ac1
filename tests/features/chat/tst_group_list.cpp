// The group list notifier against the local backend stand-in over loopback, on a fake clock: loading,
// read marks and their spacing, cross-device read sync, live messages and read marks, own settings,
// reconcile bursts, reloads after absence and rejoin, and the list model's row signals.
#include "features/auth/providers/auth_controller.h"
#include "features/chat/providers/group_member_mutes.h"
#include "features/chat/providers/group_read_states.h"
#include "features/chat/providers/messages_notifier.h"
#include "devbackend_process.h"
#include "group_list_fixture.h"
#include "test_env.h"

#include "models/wire_time.h"
#include "providers/profiles_providers.h"
#include "services/backend/realtime_guard.h"

#include <QAbstractItemModelTester>
#include <QJsonArray>

namespace tst_group_list {

using namespace kv;
using namespace kv::test;
using namespace Qt::Literals::StringLiterals;

namespace {

const QString kAn = u"a0000000-0000-4000-8000-000000000001"_s;
const QString kBinh = u"a0000000-0000-4000-8000-000000000002"_s;
const QString kBoard = u"00000000-0000-4000-8000-000000000b0a"_s;   // an, binh, cuong
const QString kTech = u"b0000000-0000-4000-8000-000000000001"_s;    // an is a member
const QString kSales = u"b0000000-0000-4000-8000-000000000002"_s;   // an is not
const QString kDm = u"b0000000-0000-4000-8000-000000000003"_s;      // an and binh
const QString kTopic = u"b0000000-0000-4000-8000-000000000005"_s;   // pinned by an in the seed
const QString kBot = u"b0000000-0000-4000-8000-000000000006"_s;     // muted by an until 2099
const QString kNews = u"b0000000-0000-4000-8000-000000000007"_s;    // muted by an without an end

// Builds a JSON object from key and value pairs; if a key is given twice, the later value stays,
// as QJsonObject::insert replaces.
QJsonObject obj(std::initializer_list<std::pair<QString, QJsonValue>> kv)
{
    QJsonObject o;
    for (const auto &[k, v] : kv)
        o.insert(k, v);
    return o;
}

// Makes a change event by hand, so a test can give it to the notifier through GroupListProbe at an
// exact moment without waiting for the live channel. Just the type, the schema and the new row are
// filled in.
supabase::PostgresChangePayload change(const QString &type, const QJsonObject &row)
{
    supabase::PostgresChangePayload p;
    p.eventType = type;
    p.schema = u"public"_s;
    p.newRecord = row;
    return p;
}

// Copies the ids in the order shown, so an order taken before a change can be compared with the
// one after it.
QStringList order(const AllGroupsNotifier &n)
{
    QStringList out;
    for (const GroupWithPreview &g : n.groups())
        out << g.id();
    return out;
}

// Runs a reload to its end and says so.
QCoro::Task<> reloadThenFlag(AllGroupsNotifier *n, bool *done)
{
    // The caller's flag is written after this await, through a plain pointer, so both the notifier
    // and the flag must live until the reload has ended.
    co_await n->refresh();
    *done = true;
}

// The first row after the pinned ones.
int firstUnpinned(const AllGroupsNotifier &n)
{
    // Relies on pinned groups standing together at the front. If all groups are pinned the result
    // equals count(), which is not a valid index.
    int i = 0;
    while (i < n.count() && n.groups().at(i).pinned())
        ++i;
    return i;
}

} // namespace

// The tests share one backend process with its data reset before each of them, while the list is
// built anew by open(). Time in the list runs on the fixture's fake clock, but the requests and
// the live channel use real sockets. That is why advance() moves timers, whereas settle() and the
// QTRY macros wait for answers.
class TestGroupList : public QObject
{
    Q_OBJECT

private:
    DevBackendProcess m_backend;
    GroupListFixture m_fx;
    // Watches the list model's row signals during the whole test. It points at a model that the
    // fixture's container owns, so it has to go first.
    std::unique_ptr<QAbstractItemModelTester> m_tester;

    // Signs in, builds the list under the model tester and waits until it is loaded and live.
    bool open(const QString &user = u"an.nguyen"_s)
    {
        if (!m_fx.start(m_backend.baseUrl(), m_backend.anonKey(), user))
            return false;
        // Attached before the wait for the first load, so the signals of the initial fill are
        // checked as well.
        m_tester = std::make_unique<QAbstractItemModelTester>(m_fx.groups(),
                                                              QAbstractItemModelTester::FailureReportingMode::QtTest);
        return m_fx.waitReady();
    }

    // Connects a further client of the same backend, either for another person or for the same
    // person on a second device. It does not touch the list under test.
    bool connectOther(Device &d, const QString &user)
    {
        return d.connect(m_backend.baseUrl(), m_backend.anonKey(), user);
    }

    // The reference is valid as long as the fixture's container; do not keep it past tearDown().
    AllGroupsNotifier &groups() { return *m_fx.groups(); }

    // Inserts a message as the device's user and returns the stored row.
    QJsonObject send(Device &d, const QString &groupId, const QString &content)
    {
        // With select() and single() the insert answers with the stored row, including the id and
        // created_at that the backend gave it. The tests compare the list against these. The list
        // itself hears of the message through the live channel, so callers must poll for it.
        supabase::PostgrestQuery q = d.client->from(u"messages"_s);
        q.insert(obj({{u"group_id"_s, groupId}, {u"sender_id"_s, d.userId()}, {u"content"_s, content}}))
            .select()
            .single();
        // A failed request leaves an empty object, which callers can check with isEmpty().
        return d.run(q).toObject();
    }

private Q_SLOTS:
    void initTestCase()
    {
        useAuthAsCurrentUser(); // the signed-in user comes from the sign-in feature
        kv::test::initTestEnvironment();
        QVERIFY(m_backend.start());
    }

    void init() { QVERIFY(m_backend.resetData()); }

    void cleanup()
    {
        // Must come before tearDown(), which takes away the model the tester is watching.
        m_tester.reset();
        m_fx.tearDown();
    }

    void loadsTheUsersGroupsInFourRequests()
    {
        QVERIFY(open());
        AllGroupsNotifier &n = groups();
        QCOMPARE(n.count(), 11); // the chats, the project group with every simple message kind, the Ads channel, the pinned group, the topic forum and the files chat
        // This one, the two reads of group_members and the one of groups make up the four
        // requests. A change that loads something per group would raise these counts.
        QCOMPARE(m_fx.previewCalls(), 1);
        QCOMPARE(m_fx.me.requests(u"GET /rest/v1/group_members"_s), 2); // memberships and direct-chat peers
        QCOMPARE(m_fx.me.requests(u"GET /rest/v1/groups"_s), 1);
        const GroupWithPreview dm = *m_fx.entry(kDm);
        // A direct chat is titled with the other member's name, and that member is also its peer.
        QCOMPARE(dm.displayName(), u"Trần Thị Bình"_s);
        QCOMPARE(dm.dmPeerId(), std::optional(kBinh));
        QVERIFY(m_fx.entry(kBoard)->unreadCount() > 0);
        QVERIFY(n.chatUnreadCount() > 0);
        // Comparing neighbours is enough to prove the whole list is sorted by the rule that the
        // list itself uses; 0 is allowed for equal entries.
        for (int i = 1; i < n.count(); ++i)
            QVERIFY(GroupWithPreview::compareForList(n.groups().at(i - 1), n.groups().at(i)) <= 0);
        QCOMPARE(m_fx.container->read(groupListLinkProvider)->current(), &n);

        // The seeded own settings: a pinned group first, a timed and an open mute, a tag.
        QCOMPARE(order(n).first(), kTopic);
        QVERIFY(m_fx.entry(kTopic)->pinnedAt());
        // Both groups count as muted, but just the timed mute has an end. An absent mutedUntil
        // therefore means open-ended and not unmuted.
        QVERIFY(m_fx.entry(kBot)->isMuted() && m_fx.entry(kBot)->mutedUntil());
        QVERIFY(m_fx.entry(kNews)->isMuted() && !m_fx.entry(kNews)->mutedUntil());
        QCOMPARE(m_fx.entry(kBoard)->tagId(), std::optional(u"e1000000-0000-4000-8000-000000000001"_s));

        // The announcement group counts in neither badge.
        qint64 chat = 0, notif = 0;
        // Counts again from the entries: bot groups go to the notification badge, announcement
        // groups to neither, all other types to the chat badge. The notifier and the two providers
        // must agree with this sum.
        for (const GroupWithPreview &g : n.groups()) {
            if (g.type() == u"bot"_s)
                notif += g.unreadCount();
            else if (g.type() != u"announcement"_s)
                chat += g.unreadCount();
        }
        QCOMPARE(n.chatUnreadCount(), chat);
        QCOMPARE(n.notifUnreadCount(), notif);
        QCOMPARE(*m_fx.container->read(chatUnreadCountProvider), chat);
        QCOMPARE(*m_fx.container->read(notifUnreadCountProvider), notif);
        const auto chats = m_fx.container->read(chatGroupsProvider);
        QCOMPARE(chats->value().size(), 8); // with the project group, the pinned group, the topic forum and the files chat
    }

    void theChatOnScreenLoadsWithNothingUnread()
    {
        // Set before the list is built, so the load itself has to bring the count to 0. The test
        // above shows that the same group loads with unread messages otherwise.
        setActiveChatGroupId(kBoard);
        QVERIFY(open());
        QCOMPARE(m_fx.entry(kBoard)->unreadCount(), 0);
    }

    void noMembershipsGiveAnEmptyList()
    {
        Device d;
        QVERIFY(connectOther(d, u"binh.tran"_s));
        // The memberships are deleted through another client before the list signs in, so its very
        // first load finds none.
        supabase::PostgrestQuery leave = d.client->from(u"group_members"_s);
        leave.remove().eq(u"user_id"_s, kBinh);
        QVERIFY(!d.run(leave).isUndefined());
        QVERIFY(open(u"binh.tran"_s));
        QVERIFY(groups().groups().isEmpty());
        // Having no groups is a finished, successful state, neither a load that is still running
        // nor an error.
        QVERIFY(!groups().isLoading() && !groups().hasError());
    }

    void markReadIsSpacedTwoSecondsWithOneTrailingCall_data()
    {
        QTest::addColumn<bool>("stillViewing");
        QTest::addColumn<qint64>("calls");
        QTest::newRow("chat still on screen") << true << qint64(2);
        QTest::newRow("chat closed meanwhile") << false << qint64(1);
    }
    void markReadIsSpacedTwoSecondsWithOneTrailingCall()
    {
        QFETCH(bool, stillViewing);
        QFETCH(qint64, calls);
        QVERIFY(open());
        setActiveChatGroupId(kBoard);
        // The marks fall at 0, 400 and 800 ms, and the clock stands at 1200 ms after the loop. The
        // first goes out at once; the other two are within its two seconds and merge into one
        // trailing call.
        for (int i = 0; i < 3; ++i) {
            groups().markRead(kBoard);
            m_fx.advance(400);
        }
        m_fx.settle();
        QCOMPARE(m_fx.markReadCalls(), 1);
        // The count shown drops at once and does not wait for the trailing call.
        QCOMPARE(m_fx.entry(kBoard)->unreadCount(), 0);
        if (!stillViewing)
            clearActiveChatGroupId(kBoard);
        // 1200 + 1500 = 2700 ms, past the two-second mark. The trailing call goes out if the chat
        // is still on screen, giving 2 calls, and is dropped if it was closed, leaving 1.
        m_fx.advance(1500);
        m_fx.settle();
        QCOMPARE(m_fx.markReadCalls(), calls);
        // Five more seconds without a new mark must bring no further call.
        m_fx.advance(5000);
        m_fx.settle();
        QCOMPARE(m_fx.markReadCalls(), calls);
    }

    void markReadOfTwoGroupsCallsEachOnce()
    {
        QVERIFY(open());
        // The spacing is kept per group: two marks at the same moment are both sent because they
        // are for different groups.
        groups().markRead(kBoard);
        groups().markRead(kTech);
        m_fx.settle();
        QCOMPARE(m_fx.markReadCalls(), 2);
    }

    void readMarksTravelBetweenDevices()
    {
        QVERIFY(open());
        Device other; // the same person on another computer
        QVERIFY(connectOther(other, u"an.nguyen"_s));
        QList<QJsonObject> received;
        // The channel name contains the user's id, so the devices of one person meet on it.
        supabase::RealtimeChannel *ch = other.client->channel(u"read-sync:"_s + kAn);
        ch->onBroadcast(u"read_synced"_s, [&](const QJsonObject &p) { received << p; });
        ch->subscribe();
        // Wait for the join before sending or expecting anything: a broadcast is not kept for
        // those who join later.
        QTRY_VERIFY(ch->state() == supabase::RealtimeChannel::State::Joined);

        // Read elsewhere: the count here drops without a reload.
        const qint64 reloads = m_fx.previewCalls();
        QVERIFY(m_fx.entry(kBoard)->unreadCount() > 0);
        QVERIFY(kv::test::awaitTask(ch->sendBroadcast(u"read_synced"_s, obj({{u"group_id"_s, kBoard}})))->ok());
        QTRY_COMPARE(m_fx.entry(kBoard)->unreadCount(), 0);
        // The count dropped from the broadcast alone; a reload would have raised the number of
        // preview calls.
        QCOMPARE(m_fx.previewCalls(), reloads);

        // A broadcast without a group id changes nothing.
        const qint64 tech = m_fx.entry(kTech)->unreadCount();
        // The id is sent under the wrong key, so a handler that took any id it found would clear
        // the count of kTech.
        QVERIFY(kv::test::awaitTask(ch->sendBroadcast(u"read_synced"_s, obj({{u"id"_s, kTech}})))->ok());
        m_fx.settle();
        QCOMPARE(m_fx.entry(kTech)->unreadCount(), tech);

        // Read here: the other device hears of it.
        groups().markRead(kTech);
        QTRY_COMPARE(received.size(), 1);
        QCOMPARE(received.first().value(u"group_id"_s).toString(), kTech);
    }

    void aNewMessageFromSomeoneElse_data()
    {
        QTest::addColumn<bool>("viewing");
        QTest::newRow("chat on screen") << true;
        QTest::newRow("in the background") << false;
    }
    void aNewMessageFromSomeoneElse()
    {
        QFETCH(bool, viewing);
        QVERIFY(open());
        // Set after the load, so the unread count from the seed is still there and the new message
        // has to clear it.
        if (viewing)
            setActiveChatGroupId(kTech);
        Device binh;
        QVERIFY(connectOther(binh, u"binh.tran"_s));
        // binh is not in kTech; cuong is.
        Device cuong;
        QVERIFY(connectOther(cuong, u"cuong.le"_s));
        const qint64 before = m_fx.entry(kTech)->unreadCount();
        const qint64 calls = m_fx.markReadCalls();
        // Watchers of the entry and of the badge follow the patch of that one entry.
        const auto entryWatch = m_fx.container->watch(groupByIdProvider(kTech));
        // Both watches are kept in locals so that they stay active until the end of the test.
        const auto badgeWatch = m_fx.container->watch(chatUnreadCountProvider);
        const qint64 badge = *badgeWatch.first;
        const QJsonObject row = send(cuong, kTech, u"Xin chào phòng Kỹ thuật"_s);
        QVERIFY(!row.isEmpty());
        QTRY_COMPARE(m_fx.entry(kTech)->lastMessageId(), std::optional(row.value(u"id"_s).toString()));
        const GroupWithPreview g = *m_fx.entry(kTech);
        QCOMPARE(g.lastMessageContent(), std::optional(u"Xin chào phòng Kỹ thuật"_s));
        // For example, with 3 unread in this chat and a badge of 10: on screen they become 0 and
        // 7, in the background 4 and 11. On screen the whole old count leaves the badge, and the
        // new message is not added.
        QCOMPARE(g.unreadCount(), viewing ? 0 : before + 1);
        QCOMPARE(*m_fx.container->read(groupByIdProvider(kTech)), std::optional(g));
        QCOMPARE(*m_fx.container->read(chatUnreadCountProvider), viewing ? badge - before : badge + 1);
        // The place after the pinned groups is used because a new message does not lift a chat
        // above them.
        QCOMPARE(order(groups()).at(firstUnpinned(groups())), kTech); // the newest message leads the unpinned
        m_fx.settle();
        // A message that arrives in the chat on screen is marked as read on the backend too, with
        // one call; in the background none is sent.
        QCOMPARE(m_fx.markReadCalls(), viewing ? calls + 1 : calls);
    }

    void aNewMessageKeepsTagMuteAndPin()
    {
        QVERIFY(open());
        // The tag has to exist: the write of an unknown tag id is refused and the list is
        // reloaded, as aFailedWriteReloadsTheList shows.
        supabase::PostgrestQuery newTag = m_fx.me.client->from(u"chat_tags"_s);
        newTag.insert(obj({{u"user_id"_s, kAn}, {u"name"_s, u"Việc gấp"_s}})).select().single();
        const QString tagId = m_fx.me.run(newTag).toObject().value(u"id"_s).toString();
        QVERIFY(!tagId.isEmpty());
        groups().setTag(kBoard, tagId);
        groups().setMute(kBoard, true);
        groups().setPinned(kBoard, true);
        // Lets the three writes finish before the message comes, so they cannot interfere with the
        // patch that is being tested.
        m_fx.settle();
        Device cuong;
        QVERIFY(connectOther(cuong, u"cuong.le"_s));
        const QJsonObject row = send(cuong, kBoard, u"Tin mới"_s);
        QTRY_COMPARE(m_fx.entry(kBoard)->lastMessageId(), std::optional(row.value(u"id"_s).toString()));
        // The message event says nothing about the user's own settings, so the patched entry must
        // take them over from the old one.
        const GroupWithPreview g = *m_fx.entry(kBoard);
        QCOMPARE(g.tagId(), std::optional(tagId));
        QVERIFY(g.muted() && g.isMuted());
        QVERIFY(g.pinned());
        QCOMPARE(order(groups()).first(), kBoard);
    }

    void peersWhoReadTheOwnLastMessage_data()
    {
        // The two rows enclose the tolerance: a read mark half a second before the message still
        // counts as seen, one a second and a half before it does not.
        QTest::addColumn<int>("readOffsetMs");
        QTest::addColumn<bool>("seen");
        QTest::newRow("read 0.5 s before the message") << -500 << true;
        QTest::newRow("read 1.5 s before the message") << -1500 << false;
    }
    void peersWhoReadTheOwnLastMessage()
    {
        QFETCH(int, readOffsetMs);
        QFETCH(bool, seen);
        QVERIFY(open());
        const QJsonObject mine = send(m_fx.me, kBoard, u"Mọi người xem giúp"_s);
        QTRY_COMPARE(m_fx.entry(kBoard)->lastMessageId(), std::optional(mine.value(u"id"_s).toString()));
        QVERIFY(m_fx.entry(kBoard)->seenBy().isEmpty());

        Device binh;
        QVERIFY(connectOther(binh, u"binh.tran"_s));
        // The offset is applied to the time that the backend stored, not to the fake clock, so the
        // distance between message and read mark is exact.
        const QDateTime sentAt = *parseWireTime(mine.value(u"created_at"_s));
        supabase::PostgrestQuery read = binh.client->from(u"group_members"_s);
        read.update(obj({{u"last_read_at"_s, wireTimeText(sentAt.addMSecs(readOffsetMs))}}))
            .eq(u"group_id"_s, kBoard)
            .eq(u"user_id"_s, kBinh);
        QVERIFY(!binh.run(read).isUndefined());
        // The positive case can be polled for. The negative one cannot, so both then wait a little
        // and are checked once more below.
        if (seen)
            QTRY_COMPARE(m_fx.entry(kBoard)->seenBy(), QStringList{kBinh});
        m_fx.settle(800);
        QCOMPARE(m_fx.entry(kBoard)->seenBy().contains(kBinh), seen);
    }

    void unmutingClearsATimedMute()
    {
        QVERIFY(open());
        const QDateTime until = m_fx.clock.now().addSecs(3600);
        groups().setMute(kTech, true, until);
        QVERIFY(m_fx.entry(kTech)->isMuted());
        m_fx.settle();
        // The end time is passed again together with false: it must be ignored, or the entry would
        // keep a mutedUntil without being muted.
        groups().setMute(kTech, false, until);
        QVERIFY(!m_fx.entry(kTech)->muted());
        QVERIFY(!m_fx.entry(kTech)->mutedUntil());
        m_fx.settle();
        // Reads the stored row back, since the entry above was changed at once and does not show
        // what was written.
        supabase::PostgrestQuery row = m_fx.me.client->from(u"group_members"_s);
        row.select(u"muted, muted_until"_s).eq(u"group_id"_s, kTech).eq(u"user_id"_s, kAn).single();
        const QJsonObject stored = m_fx.me.run(row).toObject();
        QCOMPARE(stored.value(u"muted"_s), QJsonValue(false));
        QVERIFY(stored.value(u"muted_until"_s).isNull());
    }

    void aTimedMuteEnds()
    {
        QVERIFY(open());
        groups().setMute(kTech, true, m_fx.clock.now().addSecs(60));
        groups().setMute(kBoard, true); // open-ended
        m_fx.settle();
        // 120 s is past the 60 s mute. The muted flag stays set, and isMuted() compares the end
        // with the clock, so no write or reload is needed for the mute to end. The open-ended mute
        // is unaffected.
        m_fx.clock.setNow(m_fx.clock.now().addSecs(120));
        QVERIFY(m_fx.entry(kTech)->muted());
        QVERIFY(!m_fx.entry(kTech)->isMuted());
        QVERIFY(m_fx.entry(kBoard)->isMuted());
    }

    void pinningMovesToTheTopAndBack()
    {
        QVERIFY(open());
        const QStringList before = order(groups());
        // The last chat is taken because it has the longest way to the top and back, so a wrong
        // return position would show.
        const QString last = before.last();
        groups().setPinned(last, true);
        QCOMPARE(order(groups()).first(), last); // at once, before the write answers
        m_fx.settle();
        QCOMPARE(order(groups()).first(), last);
        groups().setPinned(last, false);
        // Pinning left nothing else changed, so unpinning restores the exact earlier order, again
        // without waiting for the write.
        QCOMPARE(order(groups()), before);
    }

    // Someone's new name reaches the direct chat's title and the preview's sender once the people are
    // read again (the list's names come from the server, not from the people).
    void aRenamedPeerRenamesTheirChats()
    {
        QVERIFY(open());
        Device binh;
        QVERIFY(connectOther(binh, u"binh.tran"_s));
        // Makes this peer the sender of the last message, so that the new name has to reach a
        // group preview as well as the direct chat.
        send(binh, kBoard, u"Chào cả nhóm"_s);
        QTRY_COMPARE(m_fx.entry(kBoard)->previewSource().senderNameText(), u"Trần Thị Bình"_s);
        // The old names must be loaded first; otherwise there would be nothing to compare the new
        // ones with.
        QTRY_VERIFY(m_fx.container->read(allProfilesProvider)->hasValue());
        const qint64 reloads = m_fx.previewCalls();

        supabase::PostgrestQuery rename = binh.client->from(u"profiles"_s);
        rename.update(obj({{u"display_name"_s, u"Bình Trần"_s}})).eq(u"id"_s, kBinh);
        binh.run(rename);
        m_fx.container->invalidate(allProfilesProvider);
        QTRY_COMPARE(m_fx.entry(kDm)->displayName(), u"Bình Trần"_s);
        QCOMPARE(m_fx.entry(kBoard)->previewSource().senderNameText(), u"Bình Trần"_s);

        // The same people read again change nothing.
        const qint64 after = m_fx.previewCalls();
        // The new name came in through at least one reload of the list.
        QVERIFY(after > reloads);
        QVERIFY(m_fx.rereadPeople());
        // Real time, not the fake clock: a reload that was started by mistake gets 100 ms to send
        // its request before the calls are compared.
        QTest::qWait(100);
        QCOMPARE(m_fx.previewCalls(), after);
    }

    // A new picture of the peer reaches the direct chat's avatar the same way once the people are read again.
    void aPeersNewPictureReachesTheirChat()
    {
        QVERIFY(open());
        Device binh;
        QVERIFY(connectOther(binh, u"binh.tran"_s));
        QTRY_VERIFY(m_fx.container->read(allProfilesProvider)->hasValue());
        const QString picture = u"https://cdn.example.test/avatars/binh-new.png"_s;
        // Makes sure the expected picture is not already there, so the later comparison can pass
        // through the change alone.
        QVERIFY(m_fx.entry(kDm)->displayAvatarText() != picture);

        supabase::PostgrestQuery change = binh.client->from(u"profiles"_s);
        change.update(obj({{u"avatar_url"_s, picture}})).eq(u"id"_s, kBinh);
        binh.run(change);
        m_fx.container->invalidate(allProfilesProvider);
        QTRY_COMPARE(m_fx.entry(kDm)->displayAvatarText(), picture);
        // The picture changed without the name, so the title must be as it was.
        QCOMPARE(m_fx.entry(kDm)->displayName(), u"Trần Thị Bình"_s);
    }

    void aFailedWriteReloadsTheList()
    {
        QVERIFY(open());
        const qint64 reloads = m_fx.previewCalls();
        groups().setTag(kTech, u"00000000-0000-4000-8000-00000000dead"_s); // no such tag
        // The new tag shows at once, before the backend refuses it. The refusal leads to one
        // reload, which puts back the stored state without a tag.
        QCOMPARE(m_fx.entry(kTech)->tagId(), std::optional(u"00000000-0000-4000-8000-00000000dead"_s));
        QTRY_COMPARE(m_fx.previewCalls(), reloads + 1);
        QTRY_VERIFY(!m_fx.entry(kTech)->tagId());
    }

    void ownRowChangedElsewhere()
    {
        QVERIFY(open());
        AllGroupsNotifier &n = groups();
        const QJsonObject base = obj({{u"group_id"_s, kBoard}, {u"user_id"_s, kAn}});
        QJsonObject withTag = base;
        withTag.insert(u"tag_id"_s, u"t1"_s);
        GroupListProbe::memberChange(n, change(u"UPDATE"_s, withTag));
        QCOMPARE(m_fx.entry(kBoard)->tagId(), std::optional(u"t1"_s));
        // A missing key means the column is unknown in this event, not that it was cleared.
        GroupListProbe::memberChange(n, change(u"UPDATE"_s, base)); // no tag_id key: the tag stays
        QCOMPARE(m_fx.entry(kBoard)->tagId(), std::optional(u"t1"_s));

        const qint64 unread = m_fx.entry(kBoard)->unreadCount();
        QVERIFY(unread > 0);
        const QDateTime last = *m_fx.entry(kBoard)->lastMessageAt();
        QJsonObject early = base;
        // A read mark one second before the last message leaves the count as it was: the list
        // cannot tell how many of the messages are still unread. A mark equal to the last
        // message's time means all were read, and gives 0.
        early.insert(u"last_read_at"_s, wireTimeText(last.addSecs(-1)));
        GroupListProbe::memberChange(n, change(u"UPDATE"_s, early));
        QCOMPARE(m_fx.entry(kBoard)->unreadCount(), unread);
        QJsonObject caughtUp = base;
        caughtUp.insert(u"last_read_at"_s, wireTimeText(last));
        GroupListProbe::memberChange(n, change(u"UPDATE"_s, caughtUp));
        QCOMPARE(m_fx.entry(kBoard)->unreadCount(), 0);
    }

    void reconcileBurstsAreMerged()
    {
        QVERIFY(open());
        const qint64 before = m_fx.previewCalls();
        // Thirty requests one second apart, then 12 s for the last timer. Reloading each time
        // would give 30 calls, and a delay restarted by each request just one at the very end. The
        // expected 3 or 4 mean that requests are merged but cannot put off a reload for ever.
        for (int i = 0; i < 30; ++i) {
            GroupListProbe::scheduleReconcile(groups());
            m_fx.advance(1000);
        }
        m_fx.advance(12000);
        m_fx.settle();
        const qint64 reloads = m_fx.previewCalls() - before;
        QVERIFY2(reloads >= 3 && reloads <= 4, qPrintable(QString::number(reloads)));
    }

    void refreshesDuringAReloadFoldIntoOnePass()
    {
        QVERIFY(open());
        const qint64 before = m_fx.previewCalls();
        // The first call starts a reload; the other three come while it runs and share a single
        // follow-up, so 1 + 1 = 2. The follow-up is needed because the running reload may have
        // read older data.
        for (int i = 0; i < 4; ++i)
            groups().refresh();
        QTRY_COMPARE(m_fx.previewCalls(), before + 2);
        // Leaves time for a third reload, which would show that the calls were not merged.
        m_fx.settle(500);
        QCOMPARE(m_fx.previewCalls(), before + 2);
    }

    void changesDuringAReloadOutliveItsAnswer()
    {
        QVERIFY(open());
        const GroupWithPreview before = *m_fx.entry(kTech);
        QVERIFY(!before.muted());
        const qint64 calls = m_fx.previewCalls();
        // Read by the coroutine through its address, so it stays in scope until the wait for it
        // below.
        bool done = false;
        reloadThenFlag(&groups(), &done); // its request is out; the answer comes when the loop runs
        // A message the answer cannot hold (it reached the list through the feed only) ...
        const QJsonObject fresh = obj({{u"id"_s, u"f0000000-0000-4000-8000-0000000000f1"_s},
                                       {u"group_id"_s, kTech},
                                       {u"sender_id"_s, kBinh},
                                       {u"content"_s, u"Tin đến giữa lúc tải lại"_s},
                                       {u"created_at"_s, wireTimeText(m_fx.clock.now().addSecs(3600))}});
        // The time is an hour ahead of the clock, which makes this message newer than anything the
        // answer can contain. It must be kept and counted on top of the answer.
        GroupListProbe::messageInsert(groups(), change(u"INSERT"_s, fresh));
        // ... one it already counts (older than its last message) ...
        const QJsonObject old = obj({{u"id"_s, u"f0000000-0000-4000-8000-0000000000f2"_s},
                                     {u"group_id"_s, kTech},
                                     {u"sender_id"_s, kBinh},
                                     {u"content"_s, u"Tin cũ"_s},
                                     {u"created_at"_s, wireTimeText(before.lastMessageAt()->addSecs(-60))}});
        GroupListProbe::messageInsert(groups(), change(u"INSERT"_s, old));
        // ... and the user's own row, muted on another device after the answer was read.
        GroupListProbe::memberChange(groups(), change(u"UPDATE"_s, obj({{u"group_id"_s, kTech},
                                                                       {u"user_id"_s, kAn},
                                                                       {u"muted"_s, true}})));
        QTRY_VERIFY(done);
        const GroupWithPreview g = *m_fx.entry(kTech);
        QCOMPARE(g.lastMessageId(), std::optional(fresh.value(u"id"_s).toString()));
        // Plus 1 and not plus 2: the newer message is added, while the older one is already part
        // of the count in the answer.
        QCOMPARE(g.unreadCount(), before.unreadCount() + 1);
        QVERIFY(g.muted());
        // The changes were merged into the answer, without asking for the list a second time.
        QCOMPARE(m_fx.previewCalls(), calls + 1);
    }

    // What was missed while the channel was down must arrive: a failing catch-up reload is tried again,
    // with growing delays, until it gets the list.
    void aFailedCatchUpAfterARejoinIsTriedAgain()
    {
        // Zero delay and zero jitter take the random part out of the timing, so the number of
        // attempts depends on the advanced clock.
        AllGroupsNotifier::setRejoinDelayForTesting([] { return 0; });
        RealtimeGuard::setJitterForTesting([] { return 0; });
        QVERIFY(open());
        const QString preview = u"GET /rest/v1/groups"_s; // without it a reload has no list
        const qint64 unread = m_fx.entry(kTech)->unreadCount();
        m_fx.me.http->failKeys.insert(preview);
        // Dividing by 100 accepts any 2xx status.
        QCOMPARE(m_backend.request("POST", u"/__test/realtime/drop"_s) / 100, 2);
        // The message below must be sent while the channel is down; otherwise it could still
        // arrive live and hide a missing catch-up.
        QTRY_VERIFY(!m_fx.joined(u"groups-preview:"_s));
        Device cuong;
        QVERIFY(connectOther(cuong, u"cuong.le"_s));
        QVERIFY(!send(cuong, kTech, u"Tin lúc mất kết nối"_s).isEmpty());
        // The deadline is real time and the loop moves the fake clock: the rejoin needs both its
        // timers to fire and a real connection to be made.
        QDeadlineTimer deadline(20000);
        while (!m_fx.joined(u"groups-preview:"_s) && !deadline.hasExpired())
            m_fx.advance(500, 500);
        // Put back before the check that follows, because a failing QVERIFY returns from the test
        // and would leave the override to later ones.
        RealtimeGuard::setJitterForTesting(nullptr);
        QVERIFY(m_fx.joined(u"groups-preview:"_s));
        // The catch-up fails for a minute: it keeps trying (and the list shown stays) ...
        m_fx.advance(60000, 500);
        const qint64 failed = m_fx.me.http->count(preview);
        // At least four attempts within the minute show that it neither gives up after one failure
        // nor drops the list that is shown.
        QVERIFY2(failed >= 4, qPrintable(QString::number(failed)));
        QVERIFY(m_fx.entry(kTech));
        // ... and once the backend answers, the missed message arrives, counted once.
        m_fx.me.http->failKeys.clear();
        m_fx.advance(31000, 500);
        // One more than before the drop: the message was missed live, and the reload must not
        // count it twice.
        QTRY_COMPARE(m_fx.entry(kTech)->unreadCount(), unread + 1);
        const qint64 done = m_fx.me.http->count(preview);
        // Longer than the minute of failures, so a retry timer left running after the success
        // would be noticed.
        m_fx.advance(65000, 1000);
        QCOMPARE(m_fx.me.http->count(preview), done); // and nothing more
    }

    void returningToTheForeground_data()
    {
        // The two rows enclose the limit: 45 s away is short enough to keep the list, 61 s is not.
        QTest::addColumn<int>("awaySeconds");
        QTest::addColumn<qint64>("reloads");
        QTest::newRow("45 s away") << 45 << qint64(0);
        QTest::newRow("61 s away") << 61 << qint64(1);
    }
    void returningToTheForeground()
    {
        QFETCH(int, awaySeconds);
        QFETCH(qint64, reloads);
        QVERIFY(open());
        m_fx.container->read(appVisibilityProvider); // the provider follows the source from now on
        const qint64 before = m_fx.previewCalls();
        m_fx.visibility.reportLifecycleState(AppLifecycleState::paused);
        // The time away is measured on the fake clock, so the test does not really wait that long.
        m_fx.advance(awaySeconds * 1000, 1000);
        m_fx.visibility.reportLifecycleState(AppLifecycleState::resumed);
        m_fx.settle();
        QCOMPARE(m_fx.previewCalls() - before, reloads);
    }

    void aRejoinReloadsAfterItsDelay()
    {
        // A fixed delay in place of the usual one, long enough to check that nothing has been
        // reloaded right after the join.
        AllGroupsNotifier::setRejoinDelayForTesting([] { return 1500; });
        RealtimeGuard::setJitterForTesting([] { return 0; });
        QVERIFY(open());
        const qint64 before = m_fx.previewCalls();
        QCOMPARE(m_backend.request("POST", u"/__test/realtime/drop"_s) / 100, 2);
        m_fx.settle();
        // Until the channel is joined again nothing reloads; 1.5 s after that it does.
        QDeadlineTimer deadline(20000);
        while (!m_fx.joined(u"groups-preview:"_s) && !deadline.hasExpired())
            m_fx.advance(500, 500);
        RealtimeGuard::setJitterForTesting(nullptr);
        QVERIFY(m_fx.joined(u"groups-preview:"_s));
        // The channel is joined but the clock has not yet moved past the 1500 ms delay, so the
        // number of calls must be unchanged.
        QTRY_COMPARE_WITH_TIMEOUT(m_fx.previewCalls(), before, 200);
        // 3000 ms covers the 1500 ms delay with room to spare; exactly one reload follows.
        m_fx.advance(3000);
        QTRY_COMPARE(m_fx.previewCalls(), before + 1);
    }

    void recallingTheNewestUnreadMessage()
    {
        QVERIFY(open());
        const GroupWithPreview board = *m_fx.entry(kBoard);
        // After a full load the entry has no last message id, just the time of that message. A
        // recall can therefore be matched by created_at alone, which is what the two edits below
        // rely on.
        QVERIFY(board.unreadCount() > 0 && !board.lastMessageId());
        const qint64 before = m_fx.previewCalls();
        // An older message: nothing visible changes, but the unread count needs the backend's word.
        groups().applyLocalEdit(obj({{u"id"_s, u"old"_s}, {u"group_id"_s, kBoard},
                                     {u"created_at"_s, wireTimeText(board.lastMessageAt()->addSecs(-60))},
                                     {u"recalled"_s, true}}));
        QVERIFY(!m_fx.entry(kBoard)->lastMessageRecalled());
        // The newest one, found by its time after a full load.
        groups().applyLocalEdit(obj({{u"id"_s, u"newest"_s}, {u"group_id"_s, kBoard},
                                     {u"created_at"_s, wireTimeText(*board.lastMessageAt())}, {u"recalled"_s, true}}));
        QVERIFY(m_fx.entry(kBoard)->lastMessageRecalled());
        // Neither recall reloads at once: at 1750 ms there is still no call, at 1750 + 500 = 2250
        // ms there is one. Both edits share it.
        m_fx.advance(1750);
        m_fx.settle();
        QCOMPARE(m_fx.previewCalls(), before);
        m_fx.advance(500);
        QTRY_COMPARE(m_fx.previewCalls(), before + 1);
    }

    // "Gỡ ở phía tôi" on the chat's last message: the list stops showing it and takes, from the backend,
    // the message before it.
    void hidingTheLastMessageForMe()
    {
        QVERIFY(open());
        std::vector<ProviderSubscription> keep;
        // Keeps the chat's notifier alive; the plain pointer taken next is valid as long as this
        // subscription.
        keep.push_back(m_fx.container->listen(messagesProvider(kBoard), {}));
        MessagesNotifier *chat = m_fx.container->read(messagesProvider(kBoard)).get();
        // At least two messages are needed, since the one before the last is expected to take its
        // place.
        QTRY_VERIFY_WITH_TIMEOUT(!chat->isLoading() && chat->count() > 1, 15000);
        QList<Message> all = chat->messages();
        // Sorts a copy by time, so the test does not depend on the order in which the notifier
        // keeps its messages. Equal times stay in the order they had.
        std::stable_sort(all.begin(), all.end(), [](const Message &a, const Message &b) { return a.createdAt() < b.createdAt(); });
        const Message newest = all.last();
        const Message previous = all.at(all.size() - 2);
        QCOMPARE(m_fx.entry(kBoard)->lastMessageContentText(), newest.content());
        const qint64 before = m_fx.previewCalls();

        const auto hidden = awaitTask(chat->hideForMe(newest.id()));
        QVERIFY(hidden && hidden->ok());
        // Hiding starts a delayed reload just as a recall does; 2.5 s on the fake clock is enough
        // for it to start.
        m_fx.advance(2500);
        QTRY_VERIFY(m_fx.previewCalls() > before);
        QTRY_COMPARE(m_fx.entry(kBoard)->lastMessageContentText(), previous.content());
    }

    void aGroupOutsideTheListIsCheckedOnce()
    {
        QVERIFY(open());
        const qint64 before = m_fx.me.requests(u"GET /rest/v1/group_members"_s);
        // A message for a group that this user is not a member of, as a live event might deliver
        // it.
        const QJsonObject row = obj({{u"id"_s, u"m-x"_s}, {u"group_id"_s, kSales}, {u"sender_id"_s, kBinh}});
        GroupListProbe::messageInsert(groups(), change(u"INSERT"_s, row));
        GroupListProbe::messageInsert(groups(), change(u"INSERT"_s, row)); // while the check runs
        QTRY_COMPARE(m_fx.me.requests(u"GET /rest/v1/group_members"_s), before + 1);
        m_fx.settle();
        // Comes after the check has been answered. The answer must be remembered, or each message
        // in a foreign group would cost another request.
        GroupListProbe::messageInsert(groups(), change(u"INSERT"_s, row));
        m_fx.settle();
        QCOMPARE(m_fx.me.requests(u"GET /rest/v1/group_members"_s), before + 1);
        // Still the one call from opening the list: a group the user does not belong to is no
        // reason for a reload.
        QCOMPARE(m_fx.previewCalls(), 1);
    }

    // A second window's container has its own notifiers of the same group: the group list's change
    // handler feeds only those of its own container.
    void memberChangesReachOnlyTheListsOwnContainer()
    {
        QVERIFY(open());
        ProviderContainer &mine = *m_fx.container;
        auto other = std::make_unique<ProviderContainer>();
        std::vector<ProviderSubscription> keep;
        // Both containers listen to the same two providers, so each has its own pair of notifiers
        // to compare.
        for (ProviderContainer *c : {&mine, other.get()}) {
            keep.push_back(c->listen(groupReadStatesProvider(kBoard), {}));
            keep.push_back(c->listen(groupMemberMutesProvider(kBoard), {}));
        }
        // find() may give null while a container has no such notifier yet, so the pointers are
        // tested before their states.
        const auto loaded = [&](ProviderContainer &c) {
            GroupReadStatesNotifier *reads = GroupReadStatesNotifier::find(c, kBoard);
            GroupMemberMutesNotifier *mutes = GroupMemberMutesNotifier::find(c, kBoard);
            return reads && mutes && reads->state().hasValue() && mutes->state().hasValue();
        };
        QTRY_VERIFY(loaded(mine) && loaded(*other));
        QVERIFY(GroupReadStatesNotifier::find(mine, kBoard) != GroupReadStatesNotifier::find(*other, kBoard));
        // Gives an empty optional if the member is not in the list, which can be compared like any
        // other value.
        const auto readAt = [&](ProviderContainer &c) {
            for (const MemberRead &m : GroupReadStatesNotifier::find(c, kBoard)->state().value())
                if (m.userId == kBinh)
                    return m.lastReadAt;
            return std::optional<QDateTime>();
        };
        const std::optional<QDateTime> before = readAt(*other);

        const QDateTime at = QDateTime::fromMSecsSinceEpoch(m_fx.clock.now().toMSecsSinceEpoch());
        GroupListProbe::memberChange(groups(), change(u"UPDATE"_s, obj({{u"group_id"_s, kBoard}, {u"user_id"_s, kBinh},
                                                                         {u"last_read_at"_s, wireTimeText(at)},
                                                                         {u"muted"_s, true}})));
        // The change is handled before memberChange() returns, so nothing has to be polled.
        QCOMPARE(readAt(mine), std::optional(at));
        QVERIFY(GroupMemberMutesNotifier::find(mine, kBoard)->isMemberMuted(kBinh));
        QCOMPARE(readAt(*other), before);
        QVERIFY(!GroupMemberMutesNotifier::find(*other, kBoard)->isMemberMuted(kBinh));
        // The subscriptions end first, while both containers they belong to still exist.
        keep.clear();
        other.reset();
    }

    void theHandOverEndsWithTheList()
    {
        QVERIFY(open());
        // The shared pointer keeps the link alive past the container, which allows it to be asked
        // after the list is gone.
        const std::shared_ptr<GroupListLink> link = m_fx.container->read(groupListLinkProvider);
        QVERIFY(link->current());
        // The tester goes before the container, in the same order as in cleanup(), because it
        // watches the container's model.
        m_tester.reset();
        m_fx.container.reset();
        // The link must not go on pointing at the destroyed notifier; whoever still holds it sees
        // null.
        QCOMPARE(link->current(), nullptr);
    }
};

} // namespace tst_group_list

QTEST_MAIN(tst_group_list::TestGroupList)
#include "tst_group_list.moc"
