// The message list of an open chat against the local backend stand-in over loopback: paging, catch-up
// after a dropped channel, jumps, live changes, sends, edits, reactions, polls, search, pinned messages
// and edit history. The process clock is a fake one near the backend's real time, so that the realtime
// client's reconnect waits only when a test advances it. The model runs under QAbstractItemModelTester.
#include "features/auth/providers/auth_controller.h"
#include "await_task.h"
#include "devbackend_process.h"
#include "memory_session_store.h"
#include "test_env.h"

#include "features/chat/providers/edit_history.h"
#include "features/chat/providers/group_list_hand_over.h"
#include "features/chat/providers/message_search.h"
#include "features/chat/providers/messages_notifier.h"
#include "features/chat/providers/pinned_messages.h"
#include "features/chat/providers/poll_providers.h"
#include "models/wire_time.h"
#include "providers/current_user.h"
#include "providers/profiles_providers.h"
#include "supabase/realtime/realtime_client.h"
#include "services/backend/realtime_guard.h"
#include "supabase/counting_http_client.h"
#include "recording_http_client.h"
#include "supabase/session_store.h"
#include "supabase/supabase_client.h"
#include "utils/clock.h"

#include <QAbstractItemModelTester>
#include <QJsonArray>
#include <QJsonDocument>
#include <QSignalSpy>
#include <QtTest>

namespace tst_messages {

using namespace kv;
using namespace Qt::Literals::StringLiterals;

namespace {

// Runs the message list model end to end: a test signs a user in, opens a chat as a notifier,
// causes changes and compares the model, its signals and the request counts. Changes come either
// through the notifier's own methods or past it through plain HTTP, in which case the list can
// learn of them only from its channel or from catch-up. Two observers sit beside the model: the
// HTTP chain, which counts, holds or fails requests, and the group list spy. Client, container and
// subscriptions are built anew before each test and torn down in the reverse direction, while the
// backend process and the fake clock last for the whole run.
const QString kTech = u"b0000000-0000-4000-8000-000000000001"_s; // an.nguyen, cuong.le, ...
const QString kBot = u"b0000000-0000-4000-8000-000000000006"_s;
const QString kAn = u"a0000000-0000-4000-8000-000000000001"_s;
const QString kCuong = u"a0000000-0000-4000-8000-000000000003"_s;
const QString kPoll = u"d0000000-0000-4000-8000-000000000001"_s;
const QString kPollMessage = u"c0000000-0000-4000-8000-000000000103"_s;
const QString kPollNotice = u"c0000000-0000-4000-8000-000000000104"_s;
// Rows the reset data holds in kTech. Expected totals are built on it, such as 50 - 12 = 38 extra
// rows for exactly one full page, so it must change together with the seed.
const int kTechSeeded = 12;
const QString kNews = u"b0000000-0000-4000-8000-000000000007"_s; // the seeded poll, video and audio

// Stands in for a container's group list: records what the message list hands over and answers group
// types as told (none: every group passes).
class HandOverSpy final : public GroupListHandOver
{
public:
    // Rows pile up in call order, so a test can check both how often the list handed something
    // over and which row came last.
    QList<QJsonObject> inserts;
    QList<QJsonObject> edits;
    std::function<std::optional<QString>(const QString &)> types;
    void applyLocalInsert(const QJsonObject &row) override { inserts << row; }
    void applyLocalEdit(const QJsonObject &row) override { edits << row; }
    std::optional<QString> groupType(const QString &groupId) const override
    {
        // An empty std::function would throw when called, so without a type function the answer is
        // nullopt.
        return types ? types(groupId) : std::nullopt;
    }
};

// Counts from the system clock, not the fake one. The micros value is padded to three digits and
// appended to the milliseconds, so it has to stay within 0..999: 7 gives "…zzz007+00:00", while
// 1000 would add a digit to the fraction.
QString at(qint64 msFromNow, int micros = 0)
{
    // Backend times with microseconds: "…T08:00:00.123456+00:00".
    const QDateTime t = QDateTime::currentDateTimeUtc().addMSecs(msFromNow);
    return t.toString(u"yyyy-MM-ddTHH:mm:ss.zzz"_s) + u"%1+00:00"_s.arg(micros, 3, 10, QLatin1Char('0'));
}

// Runs the event loop until a task without a value is done.
bool done(QCoro::Task<> &&task)
{
    // Wraps the void task into one that returns true, so that a task which finished can be told
    // from one that gave no value, which becomes false. The task is passed as a parameter and not
    // captured, because a parameter lives in the coroutine's frame while the lambda object is gone
    // after this expression.
    return test::awaitTask(
               [](QCoro::Task<> t) -> QCoro::Task<bool> {
                   co_await std::move(t);
                   co_return true;
               }(std::move(task)))
        .value_or(false);
}

// A realtime INSERT of a text message, as the server sends it on the chat's channel.
QString insertFrame(const QString &topic, const QString &id, const QString &senderId)
{
    // The creation time lies one second ahead, which puts the row on top of the list. The record
    // names its sender only by id, as a table row does, so the display name has to come from
    // somewhere else.
    const QJsonObject record{{u"id"_s, id}, {u"group_id"_s, kTech}, {u"sender_id"_s, senderId}, {u"content"_s, u"xin chào"_s},
                             {u"content_type"_s, u"text"_s}, {u"metadata"_s, QJsonObject()}, {u"reply_to"_s, QJsonValue()},
                             {u"hidden_for"_s, QJsonArray()}, {u"created_at"_s, at(1000)}};
    const QJsonObject data{{u"type"_s, u"INSERT"_s}, {u"schema"_s, u"public"_s}, {u"table"_s, u"messages"_s},
                           {u"commit_timestamp"_s, at(1000)}, {u"record"_s, record}, {u"old_record"_s, QJsonObject()},
                           {u"errors"_s, QJsonValue()}};
    // The change sits one level down, under payload.data, and the topic must be the one of a
    // channel the client has open for the frame to find its list.
    const QJsonObject frame{{u"topic"_s, topic}, {u"event"_s, u"postgres_changes"_s},
                            {u"payload"_s, QJsonObject{{u"data"_s, data}}}, {u"ref"_s, QJsonValue()}};
    return QString::fromUtf8(QJsonDocument(frame).toJson(QJsonDocument::Compact));
}

PollDraft draft(const QString &question, const QStringList &options)
{
    PollDraft d;
    d.question = question;
    d.options = options;
    return d;
}

// The first page of a chat: newest first, one page, no cursor and no single-row lookup.
bool isFirstPage(const supabase::HttpRequest &r)
{
    const QString q = r.url.query(QUrl::FullyDecoded);
    return r.method == "GET" && r.url.path() == u"/rest/v1/messages"_s && q.contains(u"limit=50"_s)
           && !q.contains(u"or="_s) && !q.contains(u"id=eq."_s);
}

// An older page: below a (time, id) cursor.
bool isOlderPage(const supabase::HttpRequest &r)
{
    // The query is compared in decoded form so that the plain text matches however the client
    // escaped it. The check for GET lets sends pass, which go to the same path, and "or=" is the
    // cursor condition that marks an older page.
    const QString q = r.url.query(QUrl::FullyDecoded);
    return r.method == "GET" && r.url.path() == u"/rest/v1/messages"_s && q.contains(u"limit=50"_s)
           && q.contains(u"or="_s);
}

// Lets a test start a jump and go on without waiting for it: a QCoro task runs at once and keeps
// running when its task object is discarded. The id is taken by value because the coroutine
// outlives the caller's argument; n and out are plain pointers and must live until the result is
// there. An empty out means still running.
QCoro::Task<> storeJump(MessagesNotifier *n, QString id, std::optional<Result<void>> *out)
{
    Result<void> r = co_await n->jumpToMessage(id);
    out->emplace(std::move(r));
}

// Same scheme as storeJump: the test polls out for a value, and both pointers must outlive the
// call.
QCoro::Task<> storeLoadMore(MessagesNotifier *n, std::optional<Result<void>> *out)
{
    Result<void> r = co_await n->loadMore();
    out->emplace(std::move(r));
}

} // namespace

// Members are declared so that what is pointed to outlives what points to it: the store and the
// counter come before the HTTP chain and the client that hold their addresses, and the container
// comes after the client.
class TestMessages : public QObject
{
    Q_OBJECT

private:
    test::DevBackendProcess m_backend;
    std::unique_ptr<FakeClock> m_clock;
    kv::test::MemorySessionStore m_store;
    supabase::RequestCounter m_counter;
    std::shared_ptr<test::RecordingHttpClient> m_http; // fails the requests a test names
    std::unique_ptr<supabase::SupabaseClient> m_client;
    std::unique_ptr<ProviderContainer> m_container;
    // Subscriptions held for the length of a test, while raw notifier pointers from open() are in
    // use. They are cleared before the container they were taken from.
    std::vector<ProviderSubscription> m_keep;
    HandOverSpy m_handOver;
    QString m_token; // the signed-in user's, for writes "from outside" the list

    // Builds everything that belongs to one signed-in user, in the order of dependence: HTTP
    // chain, client, session, process-wide client, container. Any failed step returns false.
    // Called a second time within a test, it replaces the client, so the caller has to drop
    // subscriptions and container first.
    bool signIn(const QString &user)
    {
        // The recorder wraps the counter, which wraps the real client. A new chain is made for
        // each sign-in, so held or failing requests set by one test don't carry over to the next.
        m_http = std::make_shared<test::RecordingHttpClient>(std::make_shared<supabase::CountingHttpClient>(
            std::make_shared<supabase::PlainHttpClient>(), 15000, &m_counter));
        m_client = std::make_unique<supabase::SupabaseClient>(
            supabase::SupabaseOptions{m_backend.baseUrl(), m_backend.anonKey(), &m_store, m_http, false});
        // awaitTask gives an optional. Replacing an empty one by an error result makes a call that
        // never answered count as a failure; the same pattern is used throughout the tests.
        if (!test::awaitTask(m_client->initialize()).value_or(Result<void>(Error::other({}))).ok())
            return false;
        const auto r = test::awaitTask(
            m_client->auth()->signInWithPassword(user + u"@kestrovane.local"_s, u"kestrovane-demo"_s));
        if (!r || !r->ok())
            return false;
        // Installed before the container exists, so that providers created from it find this
        // client as the current one.
        supabase::setSupabaseClient(m_client.get());
        m_container = std::make_unique<ProviderContainer>();
        // The spy is linked before any chat is opened, so no write of a message list can get past
        // it.
        m_container->read(groupListLinkProvider)->install(&m_handOver);
        m_keep.push_back(m_container->listen(currentUserIdProvider, {}));
        // A second, separate sign-in whose token is used by rest(), so those writes don't go
        // through the client under test or its request counts.
        m_token = m_backend.signIn(user, u"kestrovane-demo"_s);
        // The user id reaches the provider asynchronously. currentUser() and insertMany() need it,
        // so sign-in counts as done only once it is not empty.
        return QTest::qWaitFor([&] { return !m_container->read(currentUserIdProvider)->isEmpty(); }, 10000);
    }

    // Opens a chat and waits for its first page and its joined channel. Its model tester leaves paging
    // to the test (theModelTesterPagesThroughFetchMore lets a tester page).
    MessagesNotifier *open(const QString &groupId)
    {
        // Returns null when the list isn't ready within 15 seconds, so callers check the pointer
        // before they use it. The subscription is taken before the raw pointer is read.
        m_keep.push_back(m_container->listen(messagesProvider(groupId), {}));
        MessagesNotifier *n = m_container->read(messagesProvider(groupId)).get();
        // The tester is a child of the notifier and so watches the model for as long as the
        // notifier exists, in addition to whatever the test itself checks.
        auto *tester = new QAbstractItemModelTester(n, QAbstractItemModelTester::FailureReportingMode::QtTest, n);
        tester->setUseFetchMore(false);
        // Waiting for the first page alone is not enough: a change written before the channel has
        // joined would not be sent to it, and tests of live changes would depend on timing.
        const bool ready = QTest::qWaitFor([&] { return !n->isLoading() && joined(u"messages:"_s + groupId); }, 15000);
        return ready ? n : nullptr;
    }

    bool joined(const QString &prefix) const
    {
        // Compares by prefix, so a channel name may carry something after the group id. An empty
        // prefix would accept any joined channel.
        for (supabase::RealtimeChannel *ch : m_client->getChannels())
            if (ch->name().startsWith(prefix) && ch->state() == supabase::RealtimeChannel::State::Joined)
                return true;
        return false;
    }

    qint64 requests(const QString &endpoint) const
    {
        // An endpoint is method and path without the query, so "GET /rest/v1/messages" adds up
        // first pages, older pages, catch-up and single-row reads. Tests therefore compare the
        // difference over a step, not the total. An endpoint not requested yet counts as 0.
        for (const auto &s : m_counter.snapshot())
            if (s.endpoint == endpoint)
                return s.count;
        return 0;
    }

    // A write by the signed-in user through plain HTTP, past the list (it learns of it only by realtime
    // or catch-up). Returns the rows written.
    QJsonArray rest(const QByteArray &method, const QString &pathAndQuery, const QJsonValue &body = {})
    {
        QByteArray reply;
        // The default body is a JSON null and means no payload at all, as for DELETE. An array
        // writes several rows in one statement; anything else is sent as an object.
        const QByteArray payload = body.isUndefined() || body.isNull() ? QByteArray()
                                   : body.isArray() ? QJsonDocument(body.toArray()).toJson(QJsonDocument::Compact)
                                                    : QJsonDocument(body.toObject()).toJson(QJsonDocument::Compact);
        // "return=representation" makes the server answer with the written rows, which is where
        // tests get the ids of rows they inserted.
        const int status = m_backend.request(method, u"/rest/v1/"_s + pathAndQuery, payload,
                                             {{"apikey", m_backend.anonKey().toUtf8()},
                                              {"Authorization", "Bearer " + m_token.toUtf8()},
                                              {"Content-Type", "application/json"},
                                              {"Prefer", "return=representation"}},
                                             &reply);
        // A refused write only warns here. The error reply is an object, not an array, so the
        // caller gets an empty array; tests that depend on the write compare the size of the
        // result.
        if (status >= 300)
            qWarning() << "REST" << method << pathAndQuery << status << reply;
        return QJsonDocument::fromJson(reply).array();
    }

    // `count` text messages of the signed-in user, oldest first, ending `endMsAgo` before now.
    QJsonArray insertMany(const QString &groupId, int count, qint64 endMsAgo, const QString &prefix = u"m"_s,
                          bool pinned = false)
    {
        // Rows stand 10 ms apart and are numbered from the oldest. With count 3 and endMsAgo 60000
        // they lie 60030, 60020 and 60010 ms back, as m0, m1 and m2. Tests rely on this order both
        // in the returned array, where rows.at(10) is m10, and in the list, where the highest
        // number comes first.
        QJsonArray rows;
        for (int i = 0; i < count; ++i) {
            QJsonObject r{{u"group_id"_s, groupId},         {u"sender_id"_s, currentUser()},
                          {u"content"_s, QString(prefix + QString::number(i))}, {u"created_at"_s, at(-endMsAgo - (count - i) * 10)},
                          {u"pinned"_s, pinned}};
            rows.append(r);
        }
        return rest("POST", u"messages"_s, rows);
    }

    // Dereferences the provider's value, so it may be used only after signIn() has succeeded.
    QString currentUser() { return *m_container->read(currentUserIdProvider); }

    // Tests put these ids into a set and compare sizes: a row merged in twice makes the set
    // smaller than the list.
    static QStringList ids(const QList<Message> &list)
    {
        QStringList out;
        for (const Message &m : list)
            out << m.id();
        return out;
    }

    // Drops every realtime socket and lets the client reconnect (its waits run on the fake clock).
    bool dropAndRejoin(const QString &prefix, const std::function<void()> &whileDown = {})
    {
        // Works in a fixed order: drop the sockets, wait until the client has noticed, write what
        // is to be missed, then let it reconnect. Returns false if the drop is refused or a wait
        // runs out. A failing check inside whileDown leaves only that lambda, though Qt Test still
        // records the failure.
        if (m_backend.request("POST", u"/__test/realtime/drop"_s, {}, {{"apikey", m_backend.anonKey().toUtf8()}}) != 204)
            return false;
        // Without this wait the old joined state could still be visible, so the rows might be
        // written too early and the final wait would pass before any reconnect.
        if (!QTest::qWaitFor([&] { return !joined(prefix); }, 5000))
            return false;
        // Runs while the channel is down, so rows written here can reach the list only through
        // catch-up.
        if (whileDown)
            whileDown();
        return QTest::qWaitFor(
            [&] {
                // Every poll of the condition moves the fake clock on by a second, so reconnect
                // delays of many seconds pass in a few event loop turns.
                m_clock->advance(1000);
                return joined(prefix);
            },
            20000);
    }

private Q_SLOTS:
    void initTestCase()
    {
        useAuthAsCurrentUser(); // the signed-in user comes from the sign-in feature
        test::initTestEnvironment();
        // A failure here makes Qt Test skip all the test functions, since none of them can work
        // without the backend.
        QVERIFY(m_backend.start());
    }

    void init()
    {
        // One clock for the whole run: a request still in flight from the previous test holds a timer on it.
        if (!m_clock)
            m_clock = std::make_unique<FakeClock>(QDateTime::currentDateTimeUtc());
        // The previous test may have moved the fake clock far ahead, so it is brought back to real
        // time. Backend rows carry real times, and checks such as whether a poll has expired
        // compare the two.
        m_clock->setNow(QDateTime::currentDateTimeUtc());
        setClock(m_clock.get());
        // Removes the random share of the reconnect delays, so that the same clock steps lead to
        // the same reconnects in each run.
        RealtimeGuard::setJitterForTesting([] { return 0; });
        // The data is reset before the sign-in, so each test starts from the seeded rows only,
        // whatever the test before it wrote.
        QVERIFY(m_backend.resetData());
        m_handOver.inserts.clear();
        m_handOver.edits.clear();
        m_handOver.types = nullptr;
        m_counter.reset();
        QVERIFY(signIn(u"an.nguyen"_s));
    }

    void cleanup()
    {
        // Goes from users to used: subscriptions, container, the process-wide client pointer, then
        // the client itself. The other way round, providers could still reach a client that is
        // gone.
        m_keep.clear();
        m_container.reset();
        supabase::setSupabaseClient(nullptr);
        m_client.reset();
        // Forgets the stored session, so that the next client's initialize() doesn't pick up the
        // user of this test.
        m_store.kept.clear();
        RealtimeGuard::setJitterForTesting({});
        setClock(nullptr);
    }

    // ---- loading

    void firstPageAndOlderPages_data()
    {
        // The seed has 12 rows, so 38 extra make 50 and 37 make 49: the two sides of a full page.
        QTest::addColumn<int>("extra");
        QTest::addColumn<bool>("hasMore");
        QTest::newRow("50 rows: more pages") << 50 - kTechSeeded << true;
        QTest::newRow("49 rows: no more") << 49 - kTechSeeded << false;
    }
    // A full page is the only sign that older rows may exist. With exactly 50 rows hasMore is
    // therefore true although nothing follows, and it takes one more request, answered with no
    // rows, to turn it off. With 49 the short page already settles it and loadMore() sends
    // nothing.
    void firstPageAndOlderPages()
    {
        QFETCH(int, extra);
        QFETCH(bool, hasMore);
        insertMany(kTech, extra, 60000);
        MessagesNotifier *n = open(kTech);
        QVERIFY(n);
        QCOMPARE(n->count(), kTechSeeded + extra);
        QCOMPARE(n->hasMore(), hasMore);
        const qint64 before = requests(u"GET /rest/v1/messages"_s);
        const auto r = test::awaitTask(n->loadMore());
        QVERIFY(r && r->ok());
        QCOMPARE(requests(u"GET /rest/v1/messages"_s) - before, hasMore ? 1 : 0);
        QVERIFY(!n->hasMore());
        QCOMPARE(n->count(), kTechSeeded + extra);
    }

    void olderPagesKeepRowsSharingTheBoundaryTime()
    {
        // 120 messages; the three at the first page's boundary share one microsecond.
        QJsonArray rows;
        // b119 is the newest, so b72 to b68 are ranks 48 to 52. The 47 rows above them plus three
        // of these five fill the first page, and the other two, with the very same time, belong to
        // the next one. A cursor made of the time alone would lose them.
        for (int i = 0; i < 120; ++i) {
            const bool boundary = i >= 68 && i <= 72; // rows 48..52 counted from the newest
            rows.append(QJsonObject{{u"group_id"_s, kTech}, {u"sender_id"_s, kAn}, {u"content"_s, QString(u"b%1"_s.arg(i))},
                                    {u"created_at"_s, boundary ? u"2025-03-04T20:00:00.123456+00:00"_s
                                                               : wireTimeText(QDateTime(QDate(2025, 3, 4), QTime(20, 0), Qt::UTC)
                                                                                  .addSecs(i < 68 ? i - 200 : i))}});
        }
        QCOMPARE(rest("POST", u"messages"_s, rows).size(), 120);
        MessagesNotifier *n = open(kTech);
        QVERIFY(n);
        QCOMPARE(n->count(), 50);
        // A second loadMore while one runs is ignored.
        const qint64 before = requests(u"GET /rest/v1/messages"_s);
        // The first call has started but is not awaited, so the second finds it running. The
        // second must end at once with success and without a request, which the count of 1
        // confirms after both are done.
        auto first = n->loadMore();
        auto second = test::awaitTask(n->loadMore());
        QVERIFY(second && second->ok());
        QVERIFY(test::awaitTask(std::move(first)).has_value());
        QCOMPARE(requests(u"GET /rest/v1/messages"_s) - before, 1);
        // 132 rows come as 50, 50 and 32; the short last page ends the loop.
        while (n->hasMore())
            QVERIFY(test::awaitTask(n->loadMore()).value_or(Result<void>(Error::other({}))).ok());
        // The total shows that no row was lost at a page boundary, the set of ids that none came
        // twice.
        QCOMPARE(n->count(), 120 + kTechSeeded);
        const QStringList all = ids(n->messages());
        QCOMPARE(QSet<QString>(all.begin(), all.end()).size(), 120 + kTechSeeded);
    }

    void olderPagesGetPastMoreThanAPageSharingOneTime()
    {
        // One statement's rows share its transaction time: 120 messages with one created_at, more than a
        // page. Paging must still reach all of them and then the older ones.
        QJsonArray rows;
        // The first page takes 50 of the 120 tied rows. Continuing strictly below their time would
        // skip the other 70, and continuing at or below it would bring the same rows again, so the
        // id has to take part in the cursor.
        for (int i = 0; i < 120; ++i)
            rows.append(QJsonObject{{u"group_id"_s, kTech}, {u"sender_id"_s, kAn}, {u"content"_s, QString(u"t%1"_s.arg(i))},
                                    {u"created_at"_s, u"2025-03-05T09:00:00.500000+00:00"_s}});
        QCOMPARE(rest("POST", u"messages"_s, rows).size(), 120);
        MessagesNotifier *n = open(kTech);
        QVERIFY(n);
        QCOMPARE(n->count(), 50);
        // 132 rows need only two more pages. The limit of 10 calls turns a cursor that doesn't
        // move on into a failed check and not an endless loop.
        for (int call = 0; call < 10 && n->hasMore(); ++call) {
            const int before = n->count();
            QVERIFY(test::awaitTask(n->loadMore()).value_or(Result<void>(Error::other({}))).ok());
            // Each call must either add rows or declare the end, otherwise a view that scrolls up
            // would keep asking for nothing.
            QVERIFY2(n->count() > before || !n->hasMore(), "an older page added nothing while more were said to exist");
        }
        QVERIFY(!n->hasMore());
        QCOMPARE(n->count(), 120 + kTechSeeded);
        const QStringList all = ids(n->messages());
        QCOMPARE(QSet<QString>(all.begin(), all.end()).size(), 120 + kTechSeeded);
    }

    // A view pages as it scrolls up through canFetchMore/fetchMore; a model tester that uses them walks
    // the whole chat, one page at a time, with rows inserted and never reset.
    void theModelTesterPagesThroughFetchMore()
    {
        insertMany(kTech, 120, 60000);
        MessagesNotifier *n = open(kTech);
        QVERIFY(n);
        QCOMPARE(n->count(), 50);
        QVERIFY(n->canFetchMore({}));
        QSignalSpy resets(n, &QAbstractItemModel::modelReset);
        QSignalSpy inserts(n, &QAbstractItemModel::rowsInserted);
        // A second tester beside the one from open(), which leaves paging alone. This one calls
        // fetchMore() as a view would and checks the model again on each insertion.
        QAbstractItemModelTester tester(n, QAbstractItemModelTester::FailureReportingMode::QtTest);
        tester.setUseFetchMore(true);
        // While a page is on its way canFetchMore() has to be false, otherwise each further check
        // by a view would ask for the same page again.
        QVERIFY(!n->canFetchMore({})); // the next page is asked for

        QVERIFY(QTest::qWaitFor([&] { return !n->hasMore() && !n->isLoadingMore(); }, 15000));
        QCOMPARE(n->count(), 120 + kTechSeeded);
        // 132 rows minus the 50 already shown leave 82, which arrive as 50 and 32. Each page is
        // one rowsInserted signal, not one per row.
        QCOMPARE(inserts.size(), 2); // 50 more, then the last 32
        const QStringList all = ids(n->messages());
        QCOMPARE(QSet<QString>(all.begin(), all.end()).size(), all.size());
        QVERIFY(!n->canFetchMore({}));
        // A reset would make a view lose its scroll position and selection, so paging may only
        // insert.
        QCOMPARE(resets.size(), 0);
    }

    void catchUpAfterARejoinFetchesWhatWasMissedOnce()
    {
        MessagesNotifier *n = open(kTech);
        QVERIFY(n);
        QSignalSpy resets(n, &QAbstractItemModel::modelReset);
        const qint64 before = requests(u"GET /rest/v1/messages"_s);
        // The rows are inserted while the channel is down, so all 120 have to come from catch-up,
        // which ends at 12 + 120 = 132.
        QVERIFY(dropAndRejoin(u"messages:"_s + kTech, [&] { QCOMPARE(insertMany(kTech, 120, 0).size(), 120); }));
        QVERIFY(QTest::qWaitFor([&] { return n->count() == kTechSeeded + 120; }, 10000));
        // Gives a superfluous request time to turn up; without the pause the exact count below
        // could be read too early.
        QTest::qWait(200);
        QCOMPARE(requests(u"GET /rest/v1/messages"_s) - before, 3); // 50 + 50 + 22, each page overlapping by one
        const QStringList all = ids(n->messages());
        // Pages that overlap bring some rows a second time, so the merge has to recognise them by
        // id.
        QCOMPARE(QSet<QString>(all.begin(), all.end()).size(), all.size());
        QCOMPARE(n->messages().first().content(), u"m119"_s);
        QCOMPARE(resets.size(), 0);

        // Nothing new: the list is left alone.
        QSignalSpy changes(n, &MessagesNotifier::messagesChanged);
        // The second rejoin misses nothing. Catch-up may ask the server, but it must not announce
        // a change that would make listeners do their work again.
        QVERIFY(dropAndRejoin(u"messages:"_s + kTech));
        QTest::qWait(300);
        QCOMPARE(changes.size(), 0);
    }

    // Rows missed within one millisecond (the stored times differ in their microseconds) follow on in
    // the order the backend keeps them, not the reverse.
    void catchUpKeepsTheOrderOfRowsWithinOneMillisecond()
    {
        MessagesNotifier *n = open(kTech);
        QVERIFY(n);
        const qint64 ms = -50;
        // The times end in 100, 101 and 102 microseconds. QDateTime keeps milliseconds only, so
        // once parsed these rows can look equally old, and comparing parsed times alone would not
        // settle their order.
        QVERIFY(dropAndRejoin(u"messages:"_s + kTech, [&] {
            QJsonArray rows;
            for (int i = 0; i < 3; ++i)
                rows.append(QJsonObject{{u"group_id"_s, kTech}, {u"sender_id"_s, currentUser()},
                                        {u"content"_s, u"same-ms-%1"_s.arg(i)}, {u"created_at"_s, at(ms, 100 + i)}});
            QCOMPARE(rest("POST", u"messages"_s, rows).size(), 3);
        }));
        QVERIFY(QTest::qWaitFor([&] { return n->count() == kTechSeeded + 3; }, 10000));
        const QList<Message> list = n->messages(); // newest first
        QCOMPARE(list[0].content(), u"same-ms-2"_s);
        QCOMPARE(list[1].content(), u"same-ms-1"_s);
        QCOMPARE(list[2].content(), u"same-ms-0"_s);
    }

    // What was missed while the channel was down must arrive: a failing catch-up is tried again, with
    // growing delays, until it gets through; the list meanwhile stays as it was.
    void aFailedCatchUpAfterARejoinIsTriedAgain()
    {
        MessagesNotifier *n = open(kTech);
        QVERIFY(n);
        const int before = n->count();
        const QString reads = u"GET /rest/v1/messages"_s;
        // Fails reads of messages in the client's HTTP chain only. insertMany() writes through the
        // backend helper and still works, so the three missed rows really exist.
        m_http->failKeys.insert(reads);
        const int readsBefore = m_http->count(reads);
        QVERIFY(dropAndRejoin(u"messages:"_s + kTech, [&] { QCOMPARE(insertMany(kTech, 3, 0).size(), 3); }));
        // 120 steps of 500 ms are 60 seconds on the fake clock; the short real waits let the event
        // loop run the timers that came due and start the next attempt.
        for (int i = 0; i < 120; ++i) { // a minute of failures
            m_clock->advance(500);
            QTest::qWait(2);
        }
        // Five or more reads in that minute show that catch-up goes on after repeated failures and
        // doesn't give up after a first retry.
        QVERIFY2(m_http->count(reads) - readsBefore >= 5, qPrintable(QString::number(m_http->count(reads) - readsBefore)));
        QCOMPARE(n->count(), before);
        m_http->failKeys.clear();
        // Moves the clock on by another 32 seconds, since the delay had grown during the failures
        // and the next attempt may still be some way off.
        for (int i = 0; i < 64; ++i) {
            m_clock->advance(500);
            QTest::qWait(5);
        }
        QTRY_COMPARE(n->count(), before + 3);
        const QStringList all = ids(n->messages());
        QCOMPARE(QSet<QString>(all.begin(), all.end()).size(), all.size());
    }

    void catchUpBeyondItsCapRestartsFromTheNewestPage()
    {
        MessagesNotifier *n = open(kTech);
        QVERIFY(n);
        QVERIFY(dropAndRejoin(u"messages:"_s + kTech, [&] { QCOMPARE(insertMany(kTech, 520, 0).size(), 520); }));
        // value(0) gives a default message when the list is empty, so the polling also holds if
        // the list has no rows for a moment during the restart.
        QVERIFY(QTest::qWaitFor([&] { return n->messages().value(0).content() == u"m519"_s; }, 15000));
        QTest::qWait(200);
        // No hole: the newest 50, continuous, and the older ones reachable by paging.
        QCOMPARE(n->count(), 50);
        // The page runs from m519 down to m470, which is 50 rows. Keeping the 12 older rows below
        // them would have hidden that m469 to m0 are not loaded.
        QCOMPARE(n->messages().last().content(), u"m470"_s);
        QVERIFY(n->hasMore());
        QVERIFY(test::awaitTask(n->loadMore()).value_or(Result<void>(Error::other({}))).ok());
        const QList<Message> list = n->messages();
        QVERIFY(list.size() > 50);
        // After one older page the numbers must still go down by one from row to row, so the page
        // joined on at m469 without a gap or a repeat.
        for (int i = 0; i < list.size(); ++i)
            QCOMPARE(list[i].content(), u"m%1"_s.arg(519 - i));
    }

    // A jump asked for while the first page is still on its way joins its pages onto it, with the
    // gap between them loaded: no hole between the newest messages and the target.
    void aJumpDuringTheFirstLoadLeavesNoHole()
    {
        const QJsonArray rows = insertMany(kTech, 200, 60000);
        QCOMPARE(rows.size(), 200);
        m_http->holdIf = [](const supabase::HttpRequest &r) { return isFirstPage(r); };
        // open() is not used here because it waits for the first page, and the jump has to be
        // asked for before that.
        m_keep.push_back(m_container->listen(messagesProvider(kTech), {}));
        MessagesNotifier *n = m_container->read(messagesProvider(kTech)).get();
        std::optional<Result<void>> jumped;
        // rows is ordered oldest first, so this is m10, which belongs at row 189 below m199. The
        // jump is started and left running while the test goes on.
        storeJump(n, rows.at(10).toObject().value(u"id"_s).toString(), &jumped);
        QTest::qWait(300); // the jump's own requests could all have been answered by now
        m_http->holdIf = nullptr;
        m_http->release();
        // Both loads have to end before the list is looked at, since either of them may finish
        // last.
        QVERIFY(QTest::qWaitFor([&] { return jumped && !n->isLoading(); }, 15000));
        QVERIFY(jumped->ok());
        const QList<Message> list = n->messages();
        QVERIFY(list.size() >= 190);
        for (int i = 0; i < 190; ++i) // m199 down to m10, none missing
            QCOMPARE(list[i].content(), u"m%1"_s.arg(199 - i));
    }

    // An older page still on its way when catch-up restarts the list from the newest page is dropped:
    // it followed the list that was, not the one that is.
    void anOlderPageAfterARestartIsDropped()
    {
        insertMany(kTech, 200, 60000);
        MessagesNotifier *n = open(kTech);
        QVERIFY(n);
        // Holds back only pages below a cursor. The first page of the chat, m199 to m150, is
        // already shown, so the held request asks for what follows m150.
        m_http->holdIf = [](const supabase::HttpRequest &r) { return isOlderPage(r); };
        std::optional<Result<void>> more;
        storeLoadMore(n, &more);
        // The 520 missed rows are more than catch-up fetches, so the list restarts at n519 while
        // the older page is still held.
        QVERIFY(dropAndRejoin(u"messages:"_s + kTech, [&] { QCOMPARE(insertMany(kTech, 520, 0, u"n"_s).size(), 520); }));
        QVERIFY(QTest::qWaitFor([&] { return n->messages().value(0).content() == u"n519"_s; }, 15000));
        // The condition is cleared before the release, so that requests sent from now on are not
        // held again.
        m_http->holdIf = nullptr;
        m_http->release();
        // The call must still finish although its page is dropped; otherwise whoever awaits
        // loadMore() would wait forever.
        QVERIFY(QTest::qWaitFor([&] { return more.has_value(); }, 15000));
        QTest::qWait(100);
        const QList<Message> list = n->messages();
        // Only n519 to n470 may be there. Had the late page been merged, m149 and older would
        // stand right below n470, with n469 to n0 and m199 to m150 missing in between.
        QCOMPARE(list.size(), 50);
        for (int i = 0; i < list.size(); ++i)
            QCOMPARE(list[i].content(), u"n%1"_s.arg(519 - i));
        // The dropped page must not end the paging of the new list either: older rows exist and
        // stay reachable.
        QVERIFY(n->hasMore());
    }

    void jumpLoadsTheWholeGap()
    {
        const QJsonArray rows = insertMany(kTech, 900, 60000);
        QCOMPARE(rows.size(), 900);
        MessagesNotifier *n = open(kTech);
        QVERIFY(n);
        QSignalSpy changes(n, &MessagesNotifier::messagesChanged);
        // Loaded, or unknown: nothing changes.
        QVERIFY(test::awaitTask(n->jumpToMessage(n->messages().first().id())).value_or(Result<void>(Error::other({}))).ok());
        QVERIFY(test::awaitTask(n->jumpToMessage(u"c0000000-0000-4000-8000-00000000ffff"_s)).value_or(Result<void>(Error::other({}))).ok());
        // Both jumps end with success, for a message already shown as well as for an id nobody
        // has, and neither of them touches the list.
        QCOMPARE(changes.size(), 0);

        // m10 lies 889 messages below the newest: the 839 between it and the list exceed one gap page.
        const QString target = rows.at(10).toObject().value(u"id"_s).toString();
        // The list shows m899 to m850 and the target is m10, so m849 to m11 have to be fetched in
        // more than one step.
        QVERIFY(test::awaitTask(n->jumpToMessage(target)).value_or(Result<void>(Error::other({}))).ok());
        QVERIFY(n->rowOf(target) >= 0);
        const QList<Message> list = n->messages();
        QCOMPARE(list.size(), 900 + kTechSeeded); // m10 and its 10 older rows, the 17 seeded ones below them
        // Neighbours may share a time, so the check allows equality and only forbids a row that is
        // newer than the one above it.
        for (int i = 1; i < list.size(); ++i)
            QVERIFY(list[i - 1].createdAt() >= list[i].createdAt());
    }

    void jumpGapOfRowsSharingOneTimeIsLoadedWhole()
    {
        // 600 rows of one statement share its time; the target lies below all of them. The first page
        // shows 50 of them; the jump must bring the other 550, not leave them out as a hole.
        const QJsonArray target = rest("POST", u"messages"_s,
                                       QJsonObject{{u"group_id"_s, kTech}, {u"sender_id"_s, kAn}, {u"content"_s, u"target"_s},
                                                   {u"created_at"_s, u"2030-01-01T08:00:00.000000+00:00"_s}});
        // The id comes from the reply to the insert, since the server assigns it.
        const QString targetId = target.at(0).toObject().value(u"id"_s).toString();
        QJsonArray rows;
        for (int i = 0; i < 600; ++i)
            rows.append(QJsonObject{{u"group_id"_s, kTech}, {u"sender_id"_s, kAn}, {u"content"_s, QString(u"s%1"_s.arg(i))},
                                    {u"created_at"_s, u"2030-01-01T09:00:00.250000+00:00"_s}});
        // All 600 rows are dated one hour after the target, so they stand between it and the top
        // of the list as one block of equal times.
        QCOMPARE(rest("POST", u"messages"_s, rows).size(), 600);
        MessagesNotifier *n = open(kTech);
        QVERIFY(n);
        QCOMPARE(n->count(), 50);
        // The lowest row shown and the 550 rows still to come have the same time. A gap asked for
        // by times strictly between that row and the target would come back empty, so the jump
        // needs the ids as well.
        QVERIFY(test::awaitTask(n->jumpToMessage(targetId)).value_or(Result<void>(Error::other({}))).ok());
        QVERIFY(n->rowOf(targetId) >= 0);
        const QStringList all = ids(n->messages());
        QCOMPARE(QSet<QString>(all.begin(), all.end()).size(), all.size());
        // 600 tied rows, the target and the 12 seeded ones are 613 rows, none of them twice.
        QCOMPARE(all.size(), 600 + 1 + kTechSeeded);
    }

    // ---- live changes

    void liveVoteNoticeMovesItsPollNextToIt()
    {
        MessagesNotifier *n = open(kNews);
        // open() also makes sure the channel has joined, without which the notice written below
        // could arrive only through catch-up.
        QVERIFY(n);
        // The seeded poll stands directly before its notice.
        QCOMPARE(n->rowOf(kPollMessage), n->rowOf(kPollNotice) + 1);
        QSignalSpy moves(n, &QAbstractItemModel::rowsMoved);
        QSignalSpy resets(n, &QAbstractItemModel::modelReset);
        // A system message naming the poll's message in poll_message_id is what marks it as a vote
        // notice. It is written past the list, so the move has to come from the live insert.
        const QJsonArray notice = rest("POST", u"messages"_s,
                                       QJsonObject{{u"group_id"_s, kNews}, {u"sender_id"_s, kAn},
                                                   {u"content"_s, u"vote"_s}, {u"content_type"_s, u"system"_s},
                                                   {u"metadata"_s, QJsonObject{{u"poll_message_id"_s, kPollMessage}}}});
        const QString noticeId = notice.at(0).toObject().value(u"id"_s).toString();
        // Row 0 is the newest message; a higher row is an older one. The poll therefore goes to
        // row 1, directly before its notice in time order.
        QVERIFY(QTest::qWaitFor([&] { return n->rowOf(noticeId) == 0; }, 10000));
        QCOMPARE(n->rowOf(kPollMessage), 1);
        // The poll has to move as a rowsMoved, so that a view can follow it. Removing and
        // inserting it, or a reset, would not do.
        QVERIFY(moves.size() >= 1);
        QCOMPARE(resets.size(), 0);
    }

    void liveUpdatesReplaceRemoveOrIgnore()
    {
        MessagesNotifier *n = open(kTech);
        QVERIFY(n);
        const Message mine = n->messages().at(3);
        // The row is remembered because a recall must change the message where it stands and not
        // reorder the list.
        const int row = n->rowOf(mine.id());
        // Recall: replaced in place.
        rest("PATCH", u"messages?id=eq."_s + mine.id(), QJsonObject{{u"recalled"_s, true}});
        // messageById() gives an optional. A default message stands in for a missing one, so the
        // condition is just false until the change arrives.
        QVERIFY(QTest::qWaitFor([&] { return n->messageById(mine.id()).value_or(Message()).recalled(); }, 10000));
        QCOMPARE(n->rowOf(mine.id()), row);
        // Hidden for the user afterwards: it leaves.
        const Message other = n->messages().at(5);
        // Hiding leaves the message in the table for the others. The list has to take it out
        // because the signed-in user is now among those it is hidden for.
        rest("POST", u"rpc/hide_message_for_user"_s, QJsonObject{{u"p_message_id"_s, other.id()}, {u"p_user_id"_s, kAn}});
        QVERIFY(QTest::qWaitFor([&] { return n->rowOf(other.id()) < 0; }, 10000));
        // Deleted: it leaves.
        rest("DELETE", u"messages?id=eq."_s + mine.id());
        QVERIFY(QTest::qWaitFor([&] { return n->rowOf(mine.id()) < 0; }, 10000));
    }

    // Two quick edits of one message: the answer to the first read comes after the second's, and the
    // message keeps the second edit.
    void aLateAnswerToAnEarlierChangeIsDropped()
    {
        MessagesNotifier *n = open(kTech);
        QVERIFY(n);
        const QString id = n->messages().at(3).id();
        int reads = 0;
        // Clears the condition also when a check below returns early. The condition refers to the
        // locals id and reads, which are declared before this guard and so are still alive when it
        // runs.
        const auto unhold = qScopeGuard([this] {
            m_http->holdAnswerIf = nullptr;
            m_http->release();
        });
        // Matches only single-row reads of this message. The increment stands last, so only
        // matching reads are counted, and only the first one has its answer held.
        m_http->holdAnswerIf = [&](const supabase::HttpRequest &r) {
            return r.method == "GET" && r.url.path().endsWith(u"/messages"_s)
                && r.url.query(QUrl::FullyDecoded).contains(u"id=eq."_s + id) && reads++ == 0;
        };
        rest("PATCH", u"messages?id=eq."_s + id, QJsonObject{{u"content"_s, u"lần một"_s}});
        // The second edit is written only after the first read has gone out, so that two separate
        // reads exist and the answers can change places.
        QVERIFY(QTest::qWaitFor([&] { return reads == 1; }, 10000)); // its answer waits
        rest("PATCH", u"messages?id=eq."_s + id, QJsonObject{{u"content"_s, u"lần hai"_s}});
        QVERIFY(QTest::qWaitFor([&] { return n->messageById(id).value_or(Message()).content() == u"lần hai"_s; }, 10000));
        // Now the old answer comes in behind the newer one. If the list took answers in order of
        // arrival, the first edit's text would come back.
        m_http->release();
        QVERIFY(QTest::qWaitFor([&] { return m_http->inFlight() == 0; }, 10000));
        // No request is open any more, but the last answer may still have to pass through the
        // event loop.
        QTest::qWait(50);
        QCOMPARE(n->messageById(id).value_or(Message()).content(), u"lần hai"_s);
    }

    // ---- sends

    void liveInsertsOfAnUnknownSenderReadItsProfileOnce()
    {
        MessagesNotifier *n = open(kTech);
        QVERIFY(n);
        // The loaded profiles must be there first. Otherwise their own request would fall into the
        // count below, and the newcomer could already be among them.
        QVERIFY(QTest::qWaitFor([&] { const auto p = m_container->read(allProfilesProvider); return p && p->hasValue(); }, 10000));
        // Someone who joined after the people were loaded.
        QByteArray reply;
        const QByteArray body = R"({"email":"moi.nguoi@kestrovane.local","password":"mat-khau-moi","display_name":"Người Mới","role":"member"})";
        const QList<QPair<QByteArray, QByteArray>> headers{{"Authorization", "Bearer " + m_token.toUtf8()},
                                                           {"Content-Type", "application/json"}};
        int status = m_backend.request("POST", u"/erp/api/admin/create-user"_s, body, headers, &reply);
        // The second path is tried only when the backend doesn't know the first; any other status
        // is taken as the answer.
        if (status == 404)
            status = m_backend.request("POST", u"/api/admin/create-user"_s, body, headers, &reply);
        QCOMPARE(status, 200);
        const QString newcomer = QJsonDocument::fromJson(reply).object().value(u"user_id"_s).toString();
        QVERIFY(!newcomer.isEmpty());
        // The frames below are handed straight to the client, so they need the topic under which
        // the open channel was joined.
        QString topic;
        for (supabase::RealtimeChannel *ch : m_client->getChannels())
            if (ch->name().startsWith(u"messages:"_s + kTech))
                topic = ch->topic();
        const qint64 before = requests(u"GET /rest/v1/profiles"_s);
        const QString first = u"f0000000-0000-4000-8000-000000000001"_s;
        const QString second = u"f0000000-0000-4000-8000-000000000002"_s;
        // Both frames are handled before the event loop runs again, so the second insert comes
        // while the profile for the first can't have arrived yet. Asking once per message would
        // make two requests.
        m_client->realtime()->handleTextFrame(insertFrame(topic, first, newcomer));
        m_client->realtime()->handleTextFrame(insertFrame(topic, second, newcomer));
        // The messages appear at once with an empty name and don't wait for the profile; when it
        // arrives both rows are updated.
        QCOMPARE(n->messageById(first).value_or(Message()).sender().displayName(), QString());
        QCOMPARE(n->messageById(second).value_or(Message()).sender().displayName(), QString());
        QVERIFY(QTest::qWaitFor([&] {
            return n->messageById(first).value_or(Message()).sender().displayName() == u"Người Mới"_s
                   && n->messageById(second).value_or(Message()).sender().displayName() == u"Người Mới"_s;
        }, 10000));
        QTest::qWait(200);
        QCOMPARE(requests(u"GET /rest/v1/profiles"_s) - before, 1);
    }

    void sendTextShowsThePendingCopyThenTheStoredOne()
    {
        MessagesNotifier *n = open(kTech);
        QVERIFY(n);
        const QString quoted = n->messages().at(2).id();
        // The call runs up to its first wait before it returns, so the pending copy is in the
        // model without an event loop turn. The text is trimmed before it is shown.
        auto send = n->sendText(u"  xin chào  "_s, Message::kTypeText, std::nullopt, quoted);
        QVERIFY(n->messages().first().isPending()); // at once
        QCOMPARE(n->messages().first().content(), u"xin chào"_s);
        // The quoted message is loaded, so the pending copy can already show its reply.
        QVERIFY(n->messages().first().replyInfo().has_value());
        QCOMPARE(test::awaitTask(std::move(send)), std::optional<bool>(true));
        // The stored row reaches the list twice, as the answer to the insert and as a live insert.
        // Together with the pending copy, that makes three sources for what must end up as a
        // single row.
        QTest::qWait(500); // the realtime insert of the same row arrives too
        const QList<Message> list = n->messages();
        QCOMPARE(std::count_if(list.begin(), list.end(), [](const Message &m) { return m.content() == u"xin chào"_s; }), 1);
        QVERIFY(!list.first().isPending());
        QCOMPARE(list.first().replyInfo().value_or(ReplyInfo()).id(), quoted);
        // The live insert must not hand the row to the group list a second time.
        QCOMPARE(m_handOver.inserts.size(), 1);
        QCOMPARE(m_handOver.inserts.first().value(u"content"_s).toString(), u"xin chào"_s);
    }

    // A second window's container has its own group list: a chat's sends reach only the list of its own
    // container, and only that list tells which groups take replies only.
    void ownWritesReachOnlyTheirContainersGroupList()
    {
        // Declared before the container it is installed in, so that it is destroyed after it.
        HandOverSpy otherList;
        otherList.types = [](const QString &) { return std::optional<QString>(u"bot"_s); };
        ProviderContainer other;
        other.read(groupListLinkProvider)->install(&otherList);
        // The two lists give opposite answers for the group. If the notifier asked the wrong one,
        // it would get "bot" and refuse this message, which isn't a reply.
        m_handOver.types = [](const QString &) { return std::optional<QString>(u"normal"_s); };
        MessagesNotifier *n = open(kTech);
        QVERIFY(n);
        QCOMPARE(test::awaitTask(n->sendText(u"chỉ cửa sổ này"_s)), std::optional<bool>(true));
        QCOMPARE(m_handOver.inserts.size(), 1);
        QVERIFY(otherList.inserts.isEmpty());
        QVERIFY(test::awaitTask(n->edit(n->messages().first().id(), u"đã sửa"_s)).value_or(Result<void>(Error::other({}))).ok());
        QCOMPARE(m_handOver.edits.size(), 1);
        QVERIFY(otherList.edits.isEmpty());
    }

    void sendsRefusedOrFailedLeaveNoTrace_data()
    {
        QTest::addColumn<QString>("group");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("reply");
        QTest::addColumn<bool>("stored");
        QTest::addColumn<QString>("snack");
        // Blank text is dropped without a word, a root post in a "bot" group is refused with a
        // snack, and a reply there goes through.
        QTest::newRow("blank") << kTech << u"   "_s << false << false << QString();
        QTest::newRow("root post in a notification channel")
            << kBot << u"tin"_s << false << false << u"Kênh thông báo chỉ cho bình luận vào thông báo có sẵn"_s;
        QTest::newRow("reply in a notification channel") << kBot << u"tin"_s << true << true << QString();
    }
    void sendsRefusedOrFailedLeaveNoTrace()
    {
        QFETCH(QString, group);
        QFETCH(QString, text);
        QFETCH(bool, reply);
        QFETCH(bool, stored);
        QFETCH(QString, snack);
        // Only kBot is reported as a "bot" group, so the refusal depends on the answer of the
        // group list.
        m_handOver.types = [](const QString &id) {
            return id == kBot ? std::optional<QString>(u"bot"_s) : std::optional<QString>(u"normal"_s);
        };
        MessagesNotifier *n = open(group);
        QVERIFY(n);
        QSignalSpy snacks(n, &MessagesNotifier::snackRequested);
        const int before = n->count();
        // The reply goes to the newest message, so the group must have at least one.
        const std::optional<QString> replyTo = reply ? std::optional<QString>(n->messages().first().id()) : std::nullopt;
        QCOMPARE(test::awaitTask(n->sendText(text, Message::kTypeText, std::nullopt, replyTo)), std::optional<bool>(stored));
        QCOMPARE(n->count(), before + (stored ? 1 : 0));
        QCOMPARE(m_handOver.inserts.size(), stored ? 1 : 0);
        // The snack signal must come exactly once for the refusal that has a text, and not at all
        // in the other cases.
        QCOMPARE(snacks.size(), snack.isEmpty() ? 0 : 1);
        if (!snack.isEmpty())
            QCOMPARE(snacks.first().first().toString(), snack);
    }

    void aRefusedInsertLeavesNoTrace()
    {
        // cuong.le is not a member of the sales group: the insert is refused.
        m_keep.clear();
        // init() has already signed in another user. Subscriptions and container go first because
        // signIn() replaces the client they work with.
        m_container.reset();
        QVERIFY(signIn(u"cuong.le"_s));
        MessagesNotifier *n = open(u"b0000000-0000-4000-8000-000000000002"_s);
        QVERIFY(n);
        const int before = n->count();
        QSignalSpy inserts(n, &QAbstractItemModel::rowsInserted);
        QCOMPARE(test::awaitTask(n->sendText(u"xin chào"_s)), std::optional<bool>(false));
        QCOMPARE(n->count(), before);
        // The count is back where it was, so the signal is the only sign that the pending copy was
        // shown. It proves that the refusal came from the server and not from a check before
        // sending.
        QCOMPARE(inserts.size(), 1); // the pending copy came and went
        QVERIFY(m_handOver.inserts.isEmpty());
    }

    void sendFilesAlbumWithoutCaption()
    {
        MessagesNotifier *n = open(kTech);
        QVERIFY(n);
        const QList<FileMetadata> files{FileMetadata(u"a.png"_s, 10, u"image/png"_s, u"https://x/a.png"_s),
                                        FileMetadata(u"b.png"_s, 10, u"image/png"_s, u"https://x/b.png"_s),
                                        FileMetadata(u"c.png"_s, 10, u"image/png"_s, u"https://x/c.png"_s)};
        // The caption is empty, so the message text is made from the number of images, and the
        // metadata gets no caption key. The extra metadata passed in has to survive next to the
        // file list.
        QCOMPARE(test::awaitTask(n->sendFiles(QString(), files, std::nullopt, QJsonObject{{u"forwarded"_s, true}})),
                 std::optional<bool>(true));
        const Message m = n->messages().first();
        QCOMPARE(m.content(), u"3 ảnh"_s);
        QVERIFY(m.isMultiImage());
        QCOMPARE(m.files()->size(), 3);
        QVERIFY(!m.metadata().contains(u"caption"_s));
        QCOMPARE(m.metadata().value(u"forwarded"_s).toBool(), true);
    }

    // ---- edits and reactions

    void editRollsBackWhenNoRowChanges()
    {
        MessagesNotifier *n = open(kTech);
        QVERIFY(n);
        const QList<Message> list = n->messages();
        // Takes a message of another user. The iterator points into a copy of the list, so it
        // still holds the old text after the model has changed.
        const auto other = std::find_if(list.begin(), list.end(), [](const Message &m) { return m.senderId() == kCuong && m.contentType() == u"text"_s; });
        QVERIFY(other != list.end());
        const auto r = test::awaitTask(n->edit(other->id(), u"sửa trộm"_s));
        // An update that changes no row is not an HTTP error, so the edit has to notice the empty
        // result itself and report it as failed.
        QVERIFY(r && !r->ok());
        QCOMPARE(n->messageById(other->id())->content(), other->content());
        QVERIFY(!n->messageById(other->id())->edited());
        // The new text is handed over before the server has answered. The group list therefore
        // needs a second row with the old text, otherwise its preview would keep an edit that
        // didn't happen.
        QCOMPARE(m_handOver.edits.size(), 2); // the new text, then the old one again
        QCOMPARE(m_handOver.edits.last().value(u"content"_s).toString(), other->content());
    }

    void editsAreKeptInHistoryNewestFirst()
    {
        MessagesNotifier *n = open(kTech);
        QVERIFY(n);
        QVERIFY(test::awaitTask(n->sendText(u"bản 0"_s)).value_or(false));
        const QString id = n->messages().first().id();
        for (int i = 1; i <= 3; ++i) {
            // Moves the clock on by one second before each edit, so that the edits don't share one
            // moment of the process clock.
            m_clock->advance(1000);
            // The first two edits give no content type and leave it alone; the third changes it
            // together with the text.
            const auto r = test::awaitTask(n->edit(id, u"bản %1"_s.arg(i), i == 3 ? std::optional<QString>(u"html"_s) : std::nullopt));
            QVERIFY(r && r->ok());
        }
        QCOMPARE(n->messageById(id)->content(), u"bản 3"_s);
        QCOMPARE(n->messageById(id)->contentType(), u"html"_s);
        m_keep.push_back(m_container->listen(editHistoryProvider(id), {}));
        QVERIFY(QTest::qWaitFor([&] { return !m_container->read(editHistoryProvider(id))->isLoading(); }, 10000));
        const auto history = m_container->read(editHistoryProvider(id));
        QVERIFY(history->hasValue());
        QStringList olds;
        for (const EditHistoryEntry &e : history->value())
            olds << e.oldContent();
        // Each entry keeps the text from before its edit, so three edits give versions 2, 1 and 0,
        // while version 3 is only in the message itself.
        QCOMPARE(olds, (QStringList{u"bản 2"_s, u"bản 1"_s, u"bản 0"_s}));
    }

    void reactionTogglesAndReplaces()
    {
        MessagesNotifier *n = open(kTech);
        QVERIFY(n);
        const QString id = n->messages().at(1).id();
        // Looks the message up again on each call, since messageById() gives a value that doesn't
        // follow later changes.
        auto mine = [&] { return n->messageById(id)->reactionOf(kAn); };
        QVERIFY(done(n->addReaction(id, u"heart"_s)));
        QCOMPARE(mine().value_or(MessageReaction()).emoji(), u"heart"_s);
        // A user has one reaction per message: another emoji replaces the first, and the same
        // emoji again takes it away, so heart, laugh, laugh ends with none.
        QVERIFY(done(n->addReaction(id, u"laugh"_s)));
        QCOMPARE(mine().value_or(MessageReaction()).emoji(), u"laugh"_s);
        QVERIFY(done(n->addReaction(id, u"laugh"_s)));
        QVERIFY(!mine());
    }

    void localMetadataKeepsOtherKeys()
    {
        MessagesNotifier *n = open(kNews);
        QVERIFY(n);
        const Message video = *n->messageById(u"c0000000-0000-4000-8000-000000000101"_s);
        // The given keys are laid over the existing metadata, so "kind" is added and "file_name"
        // stays.
        n->applyLocalMetadata(video.id(), QJsonObject{{u"kind"_s, u"approved"_s}});
        const QJsonObject meta = n->messageById(video.id())->metadata();
        QCOMPARE(meta.value(u"kind"_s).toString(), u"approved"_s);
        QCOMPARE(meta.value(u"file_name"_s).toString(), u"demo-tinh-nang.mp4"_s);
        // An id that isn't loaded is ignored and must not bring a row into being.
        n->applyLocalMetadata(u"not-loaded"_s, QJsonObject{{u"kind"_s, u"x"_s}});
        QVERIFY(!n->messageById(u"not-loaded"_s));
    }

    // ---- polls

    void pollWrites()
    {
        MessagesNotifier *n = open(kNews);
        QVERIFY(n);
        const qint64 posts = requests(u"POST /rest/v1/messages"_s);
        // A single option is not enough for a poll, and the refusal comes before any request.
        QCOMPARE(test::awaitTask(n->sendPoll(draft(u"Một lựa chọn?"_s, {u"A"_s}))), std::optional<bool>(false));
        QCOMPARE(requests(u"POST /rest/v1/messages"_s), posts);
        // The outer optional tells whether the task finished, the inner one carries the error text
        // to show.
        QCOMPARE(test::awaitTask(n->addPollOption(kPoll, u"   "_s)), std::optional<std::optional<QString>>(u"Lựa chọn không được để trống"_s));

        // cuong.le voted option 1; an.nguyen votes 0 and 2 from outside the list.
        rest("POST", u"poll_votes"_s, QJsonArray{QJsonObject{{u"poll_id"_s, kPoll}, {u"user_id"_s, kAn}, {u"option_index"_s, 0}},
                                                QJsonObject{{u"poll_id"_s, kPoll}, {u"user_id"_s, kAn}, {u"option_index"_s, 2}}});
        m_keep.push_back(m_container->listen(pollVotesProvider(kPoll), {}));
        // Gives an empty list while the votes are loading, and sorts them because the order in
        // which they arrive doesn't matter here.
        auto votes = [&] {
            QList<int> out;
            if (auto v = m_container->read(pollVotesProvider(kPoll)); v && v->hasValue())
                for (const PollVote &pv : v->value())
                    out << pv.optionIndexInt();
            std::sort(out.begin(), out.end());
            return out;
        };
        // The vote that was there before and the two new ones cover all three options, so the next
        // step can show whose votes are lost.
        QVERIFY(QTest::qWaitFor([&] { return votes() == QList<int>({0, 1, 2}); }, 10000));

        // Renaming option 1 of 3 takes only its votes away.
        m_keep.push_back(m_container->listen(pollByMessageIdProvider(kPollMessage), {}));
        QVERIFY(QTest::qWaitFor([&] { return m_container->read(pollByMessageIdProvider(kPollMessage))->hasValue(); }, 10000));
        const Poll poll = *m_container->read(pollByMessageIdProvider(kPollMessage))->value();
        // Only the middle text differs from the stored one. Its vote was given to another wording
        // and is removed, while the votes on options 0 and 2 stay.
        QVERIFY(test::awaitTask(n->updatePoll(poll, draft(poll.question(), {u"Thứ Tư"_s, u"Thứ Bảy"_s, u"Thứ Sáu"_s}))).value_or(false));
        QVERIFY(QTest::qWaitFor([&] { return votes() == QList<int>({0, 2}); }, 10000));
        auto optionTexts = [&] {
            QStringList out;
            for (const PollOption &o : m_container->read(pollByMessageIdProvider(kPollMessage))->value()->options())
                out << o.text();
            return out;
        };
        QVERIFY(QTest::qWaitFor([&] { return optionTexts() == QStringList({u"Thứ Tư"_s, u"Thứ Bảy"_s, u"Thứ Sáu"_s}); }, 10000));
        // A poll's question is also the text of its message, so the message has to be written only
        // when the question changes.
        QCOMPARE(n->messageById(kPollMessage)->content(), poll.question()); // the question kept: no message write
    }

    void aPollEditStoppedHalfWayShowsWhatIsStored()
    {
        MessagesNotifier *n = open(kNews);
        QVERIFY(n);
        m_keep.push_back(m_container->listen(pollByMessageIdProvider(kPollMessage), {}));
        QVERIFY(QTest::qWaitFor([&] { return m_container->read(pollByMessageIdProvider(kPollMessage))->hasValue(); }, 10000));
        const Poll poll = *m_container->read(pollByMessageIdProvider(kPollMessage))->value();
        // Without channels no live event can refresh the poll, so the new options can show up only
        // if the failing edit itself makes the views read again.
        m_client->realtime()->removeAllChannels(); // only the edit itself can tell the views
        // The options are stored; taking the renamed option's votes away fails.
        m_http->failKeys.insert(u"DELETE /rest/v1/poll_votes"_s);
        // The edit reports failure although its first step is stored, so the views may neither
        // keep the old options nor assume the whole edit was made.
        QCOMPARE(test::awaitTask(n->updatePoll(poll, draft(poll.question(), {u"Thứ Tư"_s, u"Thứ Bảy"_s, u"Thứ Sáu"_s}))),
                 std::optional<bool>(false));
        m_http->failKeys.clear();
        QVERIFY(QTest::qWaitFor([&] {
            const auto p = m_container->read(pollByMessageIdProvider(kPollMessage));
            return p->hasValue() && p->value() && p->value()->options().size() == 3
                   && p->value()->options().at(1).text() == u"Thứ Bảy"_s;
        }, 10000));
    }

    void voteNotices()
    {
        MessagesNotifier *n = open(kNews);
        QVERIFY(n);
        auto newest = [&] { return n->messages().first(); };
        // First vote, options given out of order: the notice lists them in option order.
        QVERIFY(test::awaitTask(n->setMyPollVotes({2, 0, 7}, kPoll)).value_or(Result<void>(Error::other({}))).ok());
        QVERIFY(QTest::qWaitFor([&] { return newest().contentType() == u"system"_s && newest().senderId() == kAn; }, 10000));
        QCOMPARE(newest().content(), u"Nguyễn Văn An đã bình chọn \"Thứ Tư\", \"Thứ Sáu\""_s);
        QCOMPARE(n->rowOf(kPollMessage), 1); // bumped next to its notice
        // Replaces the earlier set of votes, and the notice says that the choice was changed
        // instead of announcing a first vote.
        QVERIFY(test::awaitTask(n->setMyPollVotes({1}, kPoll)).value_or(Result<void>(Error::other({}))).ok());
        QVERIFY(QTest::qWaitFor([&] { return newest().content().contains(u"đã đổi lựa chọn sang \"Thứ Năm\""_s); }, 10000));
        // The same set again, or a closed poll: nothing is written.
        const qint64 writes = requests(u"POST /rest/v1/poll_votes"_s) + requests(u"DELETE /rest/v1/poll_votes"_s);
        QVERIFY(test::awaitTask(n->setMyPollVotes({1}, kPoll)).value_or(Result<void>(Error::other({}))).ok());
        // Closes the poll behind the list's back, by an expiry one minute in the past. The vote
        // after it still returns success but must write nothing.
        rest("PATCH", u"polls?id=eq."_s + kPoll, QJsonObject{{u"expires_at"_s, at(-60000)}});
        QVERIFY(test::awaitTask(n->setMyPollVotes({0}, kPoll)).value_or(Result<void>(Error::other({}))).ok());
        QCOMPARE(requests(u"POST /rest/v1/poll_votes"_s) + requests(u"DELETE /rest/v1/poll_votes"_s), writes);
    }

    // ---- search and pinned

    void searchAndPinned()
    {
        const qint64 rpcs = requests(u"POST /rest/v1/rpc/search_messages"_s);
        // The text is trimmed first, so "  a " is a single character. That is too short to search
        // for and gives an empty result without a call to the server.
        const auto none = test::awaitTask(searchMessages(u"  a "_s, kTech, 200));
        QVERIFY(none && none->ok() && none->value().isEmpty());
        QCOMPARE(requests(u"POST /rest/v1/rpc/search_messages"_s), rpcs);
        // No group is given, so the hits are not limited to one chat. They come with the sender's
        // profile filled in, not just an id.
        const auto hits = test::awaitTask(searchMessages(u"triển khai"_s, std::nullopt, 40));
        QVERIFY(hits && hits->ok());
        QVERIFY(!hits->value().isEmpty());
        QCOMPARE(hits->value().first().sender().displayName(), u"Nguyễn Văn An"_s);

        insertMany(kTech, 60, 0, u"ghim"_s, true);
        // First listened to after the rows are written, so its first load already finds them.
        m_keep.push_back(m_container->listen(pinnedMessagesProvider(kTech), {}));
        QVERIFY(QTest::qWaitFor([&] { return !m_container->read(pinnedMessagesProvider(kTech))->isLoading(); }, 10000));
        const QList<Message> pinned = m_container->read(pinnedMessagesProvider(kTech))->value();
        // 60 rows are pinned but the list stops at 50 and starts with the newest, so it runs from
        // ghim59 down to ghim10.
        QCOMPARE(pinned.size(), 50);
        QCOMPARE(pinned.first().content(), u"ghim59"_s);
    }
};

} // namespace tst_messages

// The class with Q_OBJECT is declared in a source file and not in a header, so its generated moc
// code has to be included below, after the class.
QTEST_MAIN(tst_messages::TestMessages)
#include "tst_messages.moc"
