// A room's navigation and message actions against the local backend over loopback: older pages while
// the reader nears the old end, the route's jump to a message not loaded yet (and to one that does not
// exist), a search result outside the loaded part, pin, recall and hide with their toasts, the direct
// chat from the user popup and the edit history.
#include "features/auth/providers/auth_controller.h"
#include "await_task.h"
#include "devbackend_process.h"
#include "memory_session_store.h"
#include "recording_http_client.h"
#include "test_env.h"

#include "features/chat/providers/all_groups_notifier.h"
#include "features/chat/providers/messages_notifier.h"
#include "features/chat/room/chat_room_controller.h"
#include "features/chat/room_actions/edit_history_state.h"
#include "features/chat/room_actions/room_actions.h"
#include "features/chat/room_actions/user_actions.h"
#include "features/chat/room_nav/room_navigator.h"
#include "providers/current_user.h"
#include "supabase/supabase_client.h"

#include <QJsonArray>
#include <QSignalSpy>
#include <QtTest>

using namespace kv;
using namespace Qt::Literals::StringLiterals;

namespace {
// Ids of rows in the backend's seeded data. The tests change some of these rows (pin, recall,
// hide, edit), which works from test to test because init() resets the data each time.
const QString kProject = u"b0000000-0000-4000-8000-000000000008"_s;
const QString kBot = u"b0000000-0000-4000-8000-000000000006"_s; // a notification channel
const QString kDm = u"b0000000-0000-4000-8000-000000000003"_s; // An and Bình
const QString kAn = u"a0000000-0000-4000-8000-000000000001"_s;
const QString kBinh = u"a0000000-0000-4000-8000-000000000002"_s;
const QString kLan = u"a0000000-0000-4000-8000-000000000008"_s;
const QString kAnsNewest = u"c0000000-0000-4000-8000-000000000215"_s;
const QString kBinhs = u"c0000000-0000-4000-8000-000000000203"_s;
const QString kEdited = u"c0000000-0000-4000-8000-000000000208"_s;
// Together with the 15 seeded messages this makes 135, so pages of 50 take the room from 50 to 100
// to 135. The second page is still full, and a count of 100 therefore tells one extra page from
// two.
constexpr int kOlder = 120;

// Pads the number to the 12 digits of a UUID's last group: olderId(3) ends in 000000000003. The
// leading "d" keeps these ids apart from the "c" ids of the seeded messages above.
QString olderId(int i)
{
    return u"d0000000-0000-4000-8000-%1"_s.arg(i, 12, 10, QLatin1Char('0'));
}
} // namespace

// One backend process serves the whole class, while the HTTP client, the Supabase client and the
// provider container are built anew for each test. A test that stops the backend has to start it
// again, as the next init() talks to it first.
class TestRoomFlow : public QObject
{
    Q_OBJECT

    test::DevBackendProcess m_backend;
    kv::test::MemorySessionStore m_store;
    std::shared_ptr<test::RecordingHttpClient> m_http; // holds the requests a test names
    std::unique_ptr<supabase::SupabaseClient> m_client;
    std::unique_ptr<ProviderContainer> m_container;
    // Subscriptions held for the length of a test. They belong to m_container, so cleanup() drops
    // them before it.
    std::vector<ProviderSubscription> m_keep;

    // 120 messages older than the seeded ones, the oldest carrying a word nothing else has.
    void seedOlderMessages()
    {
        QJsonArray rows;
        const QDateTime base(QDate(2025, 2, 1), QTime(8, 0), Qt::UTC);
        // Rows lie one minute apart, so the index is also the order in time: row 0 is the oldest
        // and row 119 the newest of them. Their sender is not the signed-in user, and the insert
        // goes through the service role's token.
        for (int i = 0; i < kOlder; ++i)
            rows.append(QJsonObject{{u"id"_s, olderId(i)}, {u"group_id"_s, kProject}, {u"sender_id"_s, kBinh},
                                    {u"content"_s, i == 0 ? u"tin cũ nhất kỳlân"_s : u"tin cũ %1"_s.arg(i)},
                                    {u"content_type"_s, u"text"_s},
                                    {u"created_at"_s, base.addSecs(60 * i).toString(Qt::ISODateWithMs)}});
        QCOMPARE(m_backend.call("POST", u"/rest/v1/messages"_s, m_backend.serviceRoleToken(), rows), 201);
    }

    // The group and the jump target are set before attach(), so the controller has both when it
    // meets the container. Callers declare the room before their RoomNavigator, which holds a
    // plain pointer to it; locals are destroyed in reverse order, so the navigator goes first.
    std::unique_ptr<ChatRoomController> openRoom(const QString &groupId, const QString &jumpTo = {})
    {
        auto room = std::make_unique<ChatRoomController>();
        room->setGroupId(groupId);
        room->setJumpTo(jumpTo);
        room->attach(m_container.get());
        return room;
    }

    // Waits for a first page with rows in it. The null check comes first because messages() may
    // not be there yet, and asking for a count above zero also rules out a list that has not begun
    // to load. A room with no messages would run into the 15 second limit and give false.
    static bool loaded(ChatRoomController &room)
    {
        return QTest::qWaitFor([&] { return room.messages() && !room.messages()->isLoading() && room.messages()->count() > 0; },
                               15000);
    }

private Q_SLOTS:
    void initTestCase()
    {
        useAuthAsCurrentUser();
        test::initTestEnvironment();
        QVERIFY(m_backend.start());
    }

    // The order matters: data reset, client initialized and signed in, client made the global one,
    // and only then the container whose providers are read. The last wait lets a test begin with
    // the user id already known.
    void init()
    {
        QVERIFY(m_backend.resetData());
        m_http = std::make_shared<test::RecordingHttpClient>();
        m_client = std::make_unique<supabase::SupabaseClient>(
            supabase::SupabaseOptions{m_backend.baseUrl(), m_backend.anonKey(), &m_store, m_http, false});
        // awaitTask() gives an optional; value_or() turns an empty one into a failed result, so a
        // task that did not finish fails the check like one that ended in an error.
        QVERIFY(test::awaitTask(m_client->initialize()).value_or(Result<void>(Error::other({}))).ok());
        const auto r = test::awaitTask(m_client->auth()->signInWithPassword(u"an.nguyen@kestrovane.local"_s, u"kestrovane-demo"_s));
        QVERIFY(r && r->ok());
        // Only a plain pointer is handed over; m_client stays the owner, and cleanup() takes the
        // pointer back before destroying it.
        supabase::setSupabaseClient(m_client.get());
        m_container = std::make_unique<ProviderContainer>();
        m_keep.push_back(m_container->listen(currentUserIdProvider, {}));
        QVERIFY(QTest::qWaitFor([&] { return !m_container->read(currentUserIdProvider)->isEmpty(); }, 10000));
    }

    // Tears down in the reverse order of init(): subscriptions, container, global pointer, client.
    // The kept session is cleared last, after the client that was given the store's address is
    // gone, so the next test starts signed out.
    void cleanup()
    {
        m_keep.clear();
        m_container.reset();
        supabase::setSupabaseClient(nullptr);
        m_client.reset();
        m_store.kept.clear();
    }

    void nearTheOldEndOnePageLoads()
    {
        seedOlderMessages();
        auto room = openRoom(kProject);
        QVERIFY(loaded(*room));
        RoomNavigator nav;
        nav.setRoom(room.get());
        QCOMPARE(room->messages()->count(), 50);
        // The limit is inclusive: 301 starts nothing, 300 starts a page.
        nav.onScroll(2000, 301); // not yet
        QVERIFY(!room->messages()->isLoadingMore());
        nav.onScroll(2000, 300);
        nav.onScroll(2000, 120); // while it loads: no second page
        nav.onScroll(2000, 0);
        QVERIFY(QTest::qWaitFor([&] { return !room->messages()->isLoadingMore(); }, 10000));
        // Had the calls at 120 or 0 started another page, the count would be 135.
        QCOMPARE(room->messages()->count(), 100);
    }

    void routeJumpLoadsTheMessageThenHighlights()
    {
        seedOlderMessages();
        auto room = openRoom(kProject, olderId(3));
        RoomNavigator nav;
        // Spied on before setRoom(), so that a jump made as soon as the room is set is counted
        // too.
        QSignalSpy into(&nav, &RoomNavigator::bringIntoView);
        nav.setRoom(room.get());
        QVERIFY(loaded(*room));
        // The first page holds the 15 seeded messages and rows 85 to 119, so row 3 can only be
        // highlighted after older messages have been loaded.
        QVERIFY(QTest::qWaitFor([&] { return nav.highlightId() == olderId(3); }, 10000));
        QVERIFY(room->messages()->messageById(olderId(3)).has_value());
        QCOMPARE(nav.pendingJumpId(), QString());
        QCOMPARE(into.size(), 1);
        QCOMPARE(into.at(0).at(0).toString(), olderId(3));
        QVERIFY(into.at(0).at(1).toBool());
    }

    // A notification channel opened before the group list has come: its posts load while the room is
    // still taken for an ordinary chat; once it is known as a channel, the list goes to its newest post.
    void aChannelKnownLateStillOpensAtItsNewestPost()
    {
        // Holds back just the group list request; the messages still load, which gives the order
        // of arrival this test is about.
        m_http->holdIf = [](const supabase::HttpRequest &r) { return r.url.path().endsWith(u"/rpc/get_groups_preview"); };
        auto room = openRoom(kBot);
        RoomNavigator nav;
        QSignalSpy newest(&nav, &RoomNavigator::toNewestRequested);
        nav.setRoom(room.get());
        QVERIFY(loaded(*room));
        // Leaves time for a wrong request to show up before the count is compared with zero.
        QTest::qWait(200);
        QVERIFY(room->reverseList()); // not known yet
        QCOMPARE(newest.size(), 0);
        // The condition is removed before the release, so later group list requests are not held
        // again.
        m_http->holdIf = {};
        m_http->release();
        QVERIFY(QTest::qWaitFor([&] { return room->notificationChannel(); }, 10000));
        QTRY_COMPARE(newest.size(), 1);
        QVERIFY(!room->reverseList());
    }

    void routeJumpToAMissingMessageMovesNothing()
    {
        const QString missing = u"c0000000-0000-4000-8000-000000000999"_s;
        auto room = openRoom(kProject, missing);
        RoomNavigator nav;
        QSignalSpy into(&nav, &RoomNavigator::bringIntoView);
        QSignalSpy newest(&nav, &RoomNavigator::toNewestRequested);
        nav.setRoom(room.get());
        QVERIFY(loaded(*room));
        // Nothing signals that a jump came to nothing, so the test waits a while and then checks
        // that nothing moved.
        QTest::qWait(500);
        QCOMPARE(room->messages()->count(), 15);
        QCOMPARE(nav.highlightId(), QString());
        QCOMPARE(into.size(), 0);
        QCOMPARE(newest.size(), 0);
        // The target stays pending when it is not found; a jump that succeeds clears it, as the
        // test of the route's jump checks.
        QCOMPARE(nav.pendingJumpId(), missing);
    }

    void aSearchResultOutsideTheLoadedPartIsLoadedThenShown()
    {
        seedOlderMessages();
        auto room = openRoom(kProject);
        QVERIFY(loaded(*room));
        RoomNavigator nav;
        nav.setRoom(room.get());
        InChatSearch *search = nav.search();
        QSignalSpy into(search, &InChatSearch::bringIntoView);
        search->openSearch();
        // Only row 0 carries this word, so one result is expected. It is the oldest of 135
        // messages, well outside the 50 loaded.
        search->openAt(u"kỳlân"_s, QString());
        QVERIFY(QTest::qWaitFor([&] { return search->resultCount() == 1; }, 10000));
        // The result is known before its message is loaded, so the search still counts as running
        // here and ends only once the message can be shown.
        QVERIFY(search->searching()); // loading the result's messages
        QVERIFY(QTest::qWaitFor([&] { return into.size() == 1; }, 10000));
        QVERIFY(!search->searching());
        QCOMPARE(into.at(0).at(0).toString(), olderId(0));
        QCOMPARE(search->tintOf(olderId(0)), InChatSearch::Current);
    }

    void pinRecallAndHideReportTheirOutcome()
    {
        auto room = openRoom(kProject);
        QVERIFY(loaded(*room));
        RoomActions actions;
        actions.setRoom(room.get());
        QSignalSpy toasts(&actions, &RoomActions::toast);
        // Gives an empty string while no toast has come, so a missing toast fails the comparison
        // instead of reading from an empty list.
        const auto last = [&] { return toasts.isEmpty() ? QString() : toasts.last().at(0).toString(); };
        // Looks the message up anew on each call, so the second "pin" carries the pinned state and
        // unpins. The message must be in the loaded list, since the optional is dereferenced
        // unchecked.
        const auto run = [&](const QString &id, const QString &messageId) {
            const Message m = *room->messages()->messageById(messageId);
            // The lambda captures nothing and takes its values as parameters: a coroutine's frame
            // keeps copies of its parameters, but not of the lambda's captures. The true it
            // returns says only that the action ran to its end; the outcome is read from the
            // toast.
            QVERIFY(test::awaitTask([](RoomActions *a, QString id, Message m) -> QCoro::Task<bool> {
                        co_await a->runAction(id, m);
                        co_return true;
                    }(&actions, id, m)).value_or(false));
        };

        run(u"pin"_s, kBinhs);
        QCOMPARE(last(), u"Đã ghim tin nhắn"_s);
        QVERIFY(room->messages()->messageById(kBinhs)->pinned());
        run(u"pin"_s, kBinhs);
        QCOMPARE(last(), u"Đã bỏ ghim"_s);

        run(u"recall"_s, kAnsNewest);
        QCOMPARE(last(), u"Đã thu hồi tin nhắn"_s);
        QVERIFY(room->messages()->messageById(kAnsNewest)->recalled());
        run(u"recall"_s, kBinhs); // someone else's: refused
        QCOMPARE(last(), u"Thu hồi thất bại"_s);
        QVERIFY(!room->messages()->messageById(kBinhs)->recalled());

        run(u"hide"_s, kEdited);
        QCOMPARE(last(), u"Đã gỡ tin nhắn ở phía bạn"_s);
        QVERIFY(!room->messages()->messageById(kEdited).has_value());
    }

    void aRefusedPinIsAFailure()
    {
        // A message the backend does not have: the update changes no row.
        const QString foreign = u"c0000000-0000-4000-8000-000000000999"_s;
        auto room = openRoom(kProject);
        QVERIFY(loaded(*room));
        // Stays empty until the call has finished, so the last check tells a refused pin from one
        // that gave no answer.
        std::optional<Result<void>> out;
        QVERIFY(test::awaitTask([](MessagesNotifier *n, QString id, std::optional<Result<void>> *out) -> QCoro::Task<bool> {
                    auto t = n->setPinned(id, true);
                    out->emplace(co_await t);
                    co_return true;
                }(room->messages(), foreign, &out)).value_or(false));
        QVERIFY(out && !out->ok());
    }

    void aFailedHideRestoresTheMessage()
    {
        auto room = openRoom(kProject);
        QVERIFY(loaded(*room));
        RoomActions actions;
        actions.setRoom(room.get());
        QSignalSpy toasts(&actions, &RoomActions::toast);
        // Read before the stop, so that the backend can come back on the port the client already
        // uses.
        const int port = m_backend.port();
        m_backend.stop();
        // Comes from the list in memory, so it can still be read with the backend down.
        const Message m = *room->messages()->messageById(kBinhs);
        QVERIFY(test::awaitTask([](RoomActions *a, Message m) -> QCoro::Task<bool> {
                    co_await a->runAction(u"hide"_s, m);
                    co_return true;
                }(&actions, m), 30000).value_or(false));
        // Restarted before the outcome is checked: a failing check leaves the test at once, and
        // the next init() needs a running backend.
        QVERIFY(m_backend.start(port));
        QCOMPARE(toasts.last().at(0).toString(), u"Không thể thực hiện thao tác này"_s);
        QCOMPARE(toasts.last().at(1).value<RoomActions::ToastKind>(), RoomActions::Failure);
        QVERIFY(room->messages()->messageById(kBinhs).has_value());
    }

    void directChatFindsOrCreatesTheDm()
    {
        auto room = openRoom(kProject);
        QVERIFY(loaded(*room));
        // The group list is listened to and waited for first, so that the existing direct chat is
        // already known when it is looked up.
        m_keep.push_back(m_container->listen(allGroupsProvider, {}));
        QVERIFY(QTest::qWaitFor([&] { return !m_container->read(allGroupsProvider)->groups().isEmpty(); }, 10000));
        UserActions users;
        users.setRoom(room.get());
        const auto open = [&](const QString &userId) {
            return test::awaitTask([](UserActions *u, QString id) -> QCoro::Task<Result<QString>> {
                auto t = u->directChatWith(id);
                co_return co_await t;
            }(&users, userId), 15000);
        };
        const auto existing = open(kBinh);
        QVERIFY(existing && existing->ok());
        QCOMPARE(existing->value(), kDm);

        const auto created = open(kLan);
        QVERIFY(created && created->ok());
        QVERIFY(!created->value().isEmpty() && created->value() != kDm);
        // Asking again for the same user must give the chat just made, not a second one.
        const auto again = open(kLan);
        QCOMPARE(again->value(), created->value());

        QVERIFY(!users.opensFor(*room->messages()->messageById(kAnsNewest))); // one's own avatar
        QVERIFY(users.opensFor(*room->messages()->messageById(kBinhs)));
    }

    void editHistoryListsTheEarlierTexts()
    {
        auto room = openRoom(kProject);
        QVERIFY(loaded(*room));
        // Two edits take the message from its seeded text through "bản mới" to "bản mới nhất".
        QVERIFY(test::awaitTask(room->messages()->edit(kAnsNewest, u"bản mới"_s)).value_or(Result<void>(Error::other({}))).ok());
        QVERIFY(test::awaitTask(room->messages()->edit(kAnsNewest, u"bản mới nhất"_s)).value_or(Result<void>(Error::other({}))).ok());
        EditHistoryState history;
        history.watch(m_container.get(), kAnsNewest);
        QVERIFY(QTest::qWaitFor([&] { return !history.loading(); }, 10000));
        QVERIFY(!history.failed());
        // The history holds replaced texts only, the latest first: "bản mới", then the seeded
        // text. The current "bản mới nhất" is not among them.
        QCOMPARE(history.entries().size(), 2);
        QCOMPARE(history.entries().at(0).toMap().value(u"text"_s).toString(), u"bản mới"_s);
        QCOMPARE(history.entries().at(1).toMap().value(u"text"_s).toString(),
                 u"Mọi người xem giúp mình kế hoạch tuần này nhé."_s);
    }
};

// Runs on a QCoreApplication with an event loop but no GUI; the tests call the controllers
// directly and need no window.
QTEST_GUILESS_MAIN(TestRoomFlow)
#include "tst_room_flow.moc"
