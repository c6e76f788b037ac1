// The call controller as an.nguyen, against the local backend over loopback, on a fake clock: accepting
// (its guards, its row writes, the media token, a failed accept undoing its answer), the connect
// time-out, remote users joining and leaving, hanging up, declining, screen-share announcements and the
// teardown between calls; and the ringing-call id.
#include "await_task.h"
#include "devbackend_process.h"
#include "fake_rtc_engine.h"
#include "feature/shell_sources.h"
#include "features/calls/calls_feature.h"
#include "router/app_router.h"
#include "router/router_provider.h"
#include "features/calls/log/call_debug_log.h"
#include "features/calls/providers/call_providers.h"
#include "features/calls/sound/ringtone_service.h"
#include "memory_session_store.h"
#include "providers/current_user.h"
#include "seed_ids.h"
#include "supabase/http_client.h"
#include "supabase/realtime/realtime_client.h"
#include "supabase/supabase_client.h"
#include "test_env.h"
#include "utils/log.h"

#include <QJsonArray>
#include <QTemporaryDir>
#include <QtTest>

using namespace kv;
using namespace kv::test;
using namespace Qt::Literals::StringLiterals;

namespace {

// Drives the controller from outside and checks what it leaves behind. One backend process serves
// the whole run; before a test its data is reset, a new client signs in and a new provider
// container is built. Tests place calls through the backend, then call the controller or feed it
// engine events by hand, and compare its state, the database rows read with the service token, and
// the captured log lines. The clock, log sink, engine factory and this user id are process-wide,
// so a test that swaps one must put it back unless init() does. Time-outs run on the fake clock,
// while waits for network traffic take real time.
QString g_user; // who is signed in, as the providers see it

// Reads g_user anew at each call, so clearing that string signs the user out for the providers in
// the middle of a test while the Supabase client keeps its session.
class TestUser : public CurrentUserSource
{
public:
    QString currentUserId() const override { return g_user; }
    std::optional<Profile> currentProfile() const override { return std::nullopt; }
};

// Runs a task without a result to its end.
void awaitDone(QCoro::Task<> task)
{
    // The bool gives the task a value, so that a finished run can be told from one without a
    // result. The task goes in as a parameter, not a capture: the coroutine frame keeps its
    // parameters, whereas this temporary lambda and its captures would be gone before a suspended
    // coroutine resumes.
    auto wrapped = [](QCoro::Task<> t) -> QCoro::Task<bool> {
        co_await std::move(t);
        co_return true;
    }(std::move(task));
    // A failed QVERIFY returns from this helper alone; the calling test runs on, and Qt Test still
    // records the failure.
    QVERIFY(awaitTask(std::move(wrapped)).value_or(false));
}

} // namespace

// Qt Test runs the private slots in the order they stand. A slot ending in _data supplies the rows
// for the slot of the same name, and init() and cleanup() surround each row, so the three rows of
// hangUp() get three fresh clients and three data resets.
class TestCallController : public QObject
{
    Q_OBJECT

private:
    DevBackendProcess m_backend;
    QTemporaryDir m_logDir;
    FakeClock m_clock;
    // The client gets a pointer to this store, so it is declared before m_client and destroyed
    // after it. It also outlasts the single test: the next client is built on the same store, and
    // init() signs in again.
    MemorySessionStore m_store;
    std::unique_ptr<supabase::SupabaseClient> m_client;
    std::unique_ptr<ProviderContainer> m_container;
    std::shared_ptr<CallController> m_calls;
    QStringList m_log;
    std::shared_ptr<FakeRtcWorld> m_engines; // an engine that can carry calls is installed

    QString service() { return m_backend.serviceRoleToken(); }

    // A ringing voice call placed by `caller` in the group: its id.
    QString place(const QString &groupId, const QString &caller = u"binh.tran"_s, const QString &type = u"voice"_s)
    {
        QJsonValue answer;
        m_backend.call("POST", u"/functions/v1/dev-place-call"_s, m_backend.tokenOf(caller),
                       QJsonObject{{u"group_id"_s, groupId}, {u"call_type"_s, type}}, &answer);
        // A reply without call_id gives an empty string here and no failure, so a refused
        // placement shows only in the checks that follow.
        return answer[u"call_id"_s].toString();
    }
    // With no matching row, at(0) is undefined and the result is an empty object; callStatus()
    // then gives an empty string, which fails a status comparison without crashing.
    QJsonObject callRow(const QString &id) { return m_backend.getAsService(u"/rest/v1/calls?id=eq."_s + id).toArray().at(0).toObject(); }
    QString callStatus(const QString &id) { return callRow(id).value(u"status"_s).toString(); }
    QString partStatus(const QString &id, const QString &userId)
    {
        return m_backend.getAsService(u"/rest/v1/call_participants?call_id=eq."_s + id + u"&user_id=eq."_s + userId)
            .toArray().at(0)[u"status"_s].toString();
    }
    // Sets up rows with the service token. Where a test plays a particular user, it patches with
    // that user's token instead.
    void patchAsService(const QString &path, const QJsonObject &values) { m_backend.call("PATCH", path, service(), values); }
    // A snapshot of the row at the moment of the call, not a live view. A test that patches the
    // row first therefore hands the controller the patched status.
    Call callOf(const QString &id) { return Call::fromJson(callRow(id)).value(); }
    // A task that gives no result counts as a refusal. Tests that expect true fail then, but a
    // test that expects false cannot tell the two apart by this value and also checks rows, state
    // or log.
    bool accept(const QString &id) { return awaitTask(m_calls->accept(callOf(id))).value_or(false); }
    std::optional<CallEndedState> endState() { return m_container->read(callEndedStateProvider)->state(); }
    // Matches a part of a line, so prefixes added by the logger do not matter. Lines gathered
    // since the last clear count, hence the m_log.clear() calls ahead of some checks.
    bool logged(const QString &text) const
    {
        return std::any_of(m_log.begin(), m_log.end(), [&](const QString &l) { return l.contains(text); });
    }
    void waitJoined()
    {
        // Spins the event loop for up to 10 s of real time. accept() can return before the
        // subscription is confirmed, and a row change made in that gap might not be delivered. The
        // null check comes first because there is no channel outside a call.
        QTRY_VERIFY_WITH_TIMEOUT(m_calls->channel() && m_calls->channel()->state() == supabase::RealtimeChannel::State::Joined, 10000);
    }

private Q_SLOTS:
    void initTestCase()
    {
        initTestEnvironment();
        QVERIFY(m_logDir.isValid());
        QVERIFY(m_backend.start());
        setCallLogDirectoryForTesting(m_logDir.path());
        setLogSink([this](const QString &line) { m_log << line; });
        setCurrentUserSource([](Ref &) { return std::make_shared<TestUser>(); });
        // Just the seeded direct chat counts as one-to-one; other ids are groups. The tests'
        // differing outcomes for the two kinds of call rest on this answer.
        shellSources().groupType = [](Ref &, const QString &groupId) -> std::optional<QString> {
            return groupId == seed::kDmAnBinh ? u"dm"_s : u"normal"_s;
        };
        setClock(&m_clock);
        m_engines = FakeRtcWorld::install();
    }
    // The clock and the log sink point into this object, so both are taken out before it is
    // destroyed.
    void cleanupTestCase()
    {
        setRtcEngineFactory({});
        setClock(nullptr);
        setLogSink({});
    }

    void init()
    {
        QVERIFY(m_backend.resetData());
        m_log.clear();
        m_client = std::make_unique<supabase::SupabaseClient>(supabase::SupabaseOptions{
            m_backend.baseUrl(), m_backend.anonKey(), &m_store, std::make_shared<supabase::PlainHttpClient>(), false});
        // A missing result is replaced by an error, so that a start-up that does not finish fails
        // here like one that reports a failure.
        QVERIFY(awaitTask(m_client->initialize()).value_or(Result<void>(Error::other(u"no"_s))).ok());
        const auto signedIn = awaitTask(m_client->auth()->signInWithPassword(u"an.nguyen@kestrovane.local"_s, seed::kPassword));
        QVERIFY(signedIn && signedIn->ok());
        // The global client and the user id are set before the container exists, so that whatever
        // the providers look up while activeCallProvider is created is already there.
        supabase::setSupabaseClient(m_client.get());
        g_user = seed::kAdminId;
        m_container = std::make_unique<ProviderContainer>();
        m_calls = m_container->read(activeCallProvider);
    }
    // Takes things down in the reverse order of init(): the controller, then its container, then
    // the global pointer, and last the client it points to, so that the pointer does not outlive
    // its target. The ringtone service is a process-wide instance and would otherwise carry its
    // state into the next test.
    void cleanup()
    {
        m_calls.reset();
        m_container.reset();
        supabase::setSupabaseClient(nullptr);
        m_client.reset();
        RingtoneService::instance().stop();
    }

    // ---- accept

    void acceptAnswersAndWritesOnce()
    {
        const QString id = place(seed::kDmAnBinh);
        // Leaves an old end screen and a minimized window behind on purpose; the checks below show
        // that accepting clears both.
        m_container->read(callEndedStateProvider)->setState(CallEndedState{true, u"old"_s});
        m_container->read(callMinimizedProvider)->minimize();
        QVERIFY(accept(id));
        QCOMPARE(partStatus(id, seed::kAdminId), u"joined"_s);
        QCOMPARE(callStatus(id), u"active"_s);
        const auto &s = m_calls->state();
        QVERIFY(s);
        QCOMPARE(s->phase, u"connecting"_s);
        QCOMPARE(s->call.status(), u"active"_s);
        QVERIFY(!s->agoraToken.isEmpty());
        QVERIFY(s->myUid > 0);
        QVERIFY(!endState());
        QVERIFY(!m_container->read(callMinimizedProvider)->state());
        QCOMPARE(JoinedCallMark::value(), std::optional<QString>(id));
        QVERIFY(m_calls->channel());

        // A double click: true again, and no second write.
        const QString joinedAt = m_backend.getAsService(u"/rest/v1/call_participants?call_id=eq."_s + id + u"&user_id=eq."_s + seed::kAdminId)
                                     .toArray().at(0)[u"joined_at"_s].toString();
        // Moves the clock so that a second answer stamped from it would differ from joinedAt by
        // one second. The status alone would read joined after one write or two.
        m_clock.advance(1000);
        QVERIFY(accept(id));
        QCOMPARE(m_backend.getAsService(u"/rest/v1/call_participants?call_id=eq."_s + id + u"&user_id=eq."_s + seed::kAdminId)
                     .toArray().at(0)[u"joined_at"_s].toString(),
                 joinedAt);
        // Another call during this one: refused, untouched.
        const QString other = place(seed::kBoardGroup);
        QVERIFY(!accept(other));
        QCOMPARE(partStatus(other, seed::kAdminId), u"ringing"_s);
    }

    void acceptGuards_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::newRow("nobody signed in") << u"signed out"_s;
        QTest::newRow("call already ended") << u"ended"_s;
        QTest::newRow("another call being accepted") << u"accepting"_s;
    }
    void acceptGuards()
    {
        QFETCH(QString, kind);
        const QString id = place(seed::kDmAnBinh);
        if (kind == u"signed out"_s) {
            // Cleared after the call is placed and needing no restore, since init() sets the user
            // again before the next row.
            g_user.clear();
            QVERIFY(!accept(id));
        } else if (kind == u"ended"_s) {
            // accept(id) reads the row after this patch, so the controller is handed a call
            // already marked as ended.
            patchAsService(u"/rest/v1/calls?id=eq."_s + id, QJsonObject{{u"status"_s, u"ended"_s}});
            QVERIFY(!accept(id));
        } else {
            const QString other = place(seed::kBoardGroup);
            // A QCoro task starts running at once, up to its first suspension, so this accept is
            // already under way before anyone awaits it. That is why isAcceptingCall() holds on
            // the next line.
            QCoro::Task<bool> first = m_calls->accept(callOf(id));
            QVERIFY(m_calls->isAcceptingCall(id));
            // The fallback is true here: under the negation, a task without a result then fails
            // the test instead of passing for a refusal.
            QVERIFY(!awaitTask(m_calls->accept(callOf(other))).value_or(true));
            QVERIFY(awaitTask(m_calls->accept(callOf(id))).value_or(false)); // the same call: as the running accept
            QVERIFY(awaitTask(std::move(first)).value_or(false));
            QCOMPARE(partStatus(other, seed::kAdminId), u"ringing"_s);
            // This row ends with an accepted call, so the common checks below, which expect no
            // state and a participant still ringing, do not apply to it.
            return;
        }
        QVERIFY(!m_calls->state());
        QCOMPARE(partStatus(id, seed::kAdminId), u"ringing"_s);
    }

    void groupCallAlreadyActiveLeavesTheCallRow()
    {
        const QString id = place(seed::kBoardGroup);
        m_backend.call("PATCH", u"/rest/v1/calls?id=eq."_s + id, m_backend.tokenOf(u"cuong.le"_s), QJsonObject{{u"status"_s, u"active"_s}});
        const QJsonObject before = callRow(id);
        QVERIFY(accept(id));
        // Compares the whole row, so a write to any column would show, not just a changed status.
        QCOMPARE(callRow(id), before);
        QCOMPARE(partStatus(id, seed::kAdminId), u"joined"_s);
    }

    // No token (here: a call without a channel name, which the function refuses): the accept fails and takes its
    // answer back.
    void failedTokenUndoesTheAnswer()
    {
        const QString id = place(seed::kDmAnBinh);
        patchAsService(u"/rest/v1/calls?id=eq."_s + id, QJsonObject{{u"channel_name"_s, u""_s}});
        // The answer is written before the token is fetched, so this failure comes when the rows
        // have already changed, and the checks below look at the undo.
        QVERIFY(!accept(id));
        QVERIFY(logged(u"accept lỗi: "_s));
        QVERIFY(!m_calls->state());
        QVERIFY(!m_calls->channel());
        QCOMPARE(partStatus(id, seed::kAdminId), u"ringing"_s); // as it was before the answer
        QCOMPARE(callStatus(id), u"ended"_s); // this client made it active: a one-to-one call cannot go on
        QVERIFY(!callRow(id).value(u"ended_at"_s).isNull());
        QVERIFY(!JoinedCallMark::value());
    }

    // The same account answered on another device first; this device's accept then fails. Its undo puts
    // back only its own answer: the other device's answer and its call stay.
    void failedAcceptLeavesAnotherDevicesCall_data()
    {
        QTest::addColumn<QString>("group");
        QTest::newRow("one-to-one") << seed::kDmAnBinh;
        QTest::newRow("group") << seed::kBoardGroup;
    }
    void failedAcceptLeavesAnotherDevicesCall()
    {
        QFETCH(QString, group);
        const QString id = place(group);
        // A time this client did not write. The status reads joined whoever answered, so joined_at
        // is what tells the other device's answer from this one's.
        const QString otherDeviceJoined = u"2026-01-02T03:04:05.000Z"_s;
        m_backend.call("PATCH", u"/rest/v1/call_participants?call_id=eq."_s + id + u"&user_id=eq."_s + seed::kAdminId,
                       m_backend.tokenOf(u"an.nguyen"_s), QJsonObject{{u"status"_s, u"joined"_s}, {u"joined_at"_s, otherDeviceJoined}});
        // The call is active before this client accepts. That is the difference from
        // failedTokenUndoesTheAnswer(), where this client made the call active and its undo
        // therefore ends it.
        m_backend.call("PATCH", u"/rest/v1/calls?id=eq."_s + id, m_backend.tokenOf(u"an.nguyen"_s), QJsonObject{{u"status"_s, u"active"_s}});
        patchAsService(u"/rest/v1/calls?id=eq."_s + id, QJsonObject{{u"channel_name"_s, u""_s}}); // the token fails
        QVERIFY(!accept(id));
        QVERIFY(logged(u"accept lỗi: "_s));
        QCOMPARE(callStatus(id), u"active"_s);
        QCOMPARE(partStatus(id, seed::kAdminId), u"joined"_s);
        const QJsonObject own = m_backend.getAsService(u"/rest/v1/call_participants?call_id=eq."_s + id + u"&user_id=eq."_s + seed::kAdminId)
                                    .toArray().at(0).toObject();
        // Compares points in time, not text, because the backend may write the same instant in
        // another format.
        QCOMPARE(QDateTime::fromString(own.value(u"joined_at"_s).toString(), Qt::ISODateWithMs),
                 QDateTime::fromString(otherDeviceJoined, Qt::ISODateWithMs));
    }

    // ---- during the call

    // Nobody came within 20 s. Only a client whose engine joined the media channel knows that nobody talks
    // and ends the call; one that never joined leaves it running for the others and says why it closed.
    void connectTimeoutHangsUp_data()
    {
        QTest::addColumn<QString>("group");
        QTest::addColumn<bool>("mediaJoined");
        QTest::addColumn<QString>("callAfter");
        QTest::newRow("one-to-one, joined") << seed::kDmAnBinh << true << u"ended"_s;
        QTest::newRow("group, joined, nobody else") << seed::kBoardGroup << true << u"ended"_s;
        QTest::newRow("one-to-one, never joined") << seed::kDmAnBinh << false << u"active"_s;
        QTest::newRow("group, never joined") << seed::kBoardGroup << false << u"active"_s;
    }
    void connectTimeoutHangsUp()
    {
        QFETCH(QString, group);
        QFETCH(bool, mediaJoined);
        QFETCH(QString, callAfter);
        const QString id = place(group);
        QVERIFY(accept(id));
        if (mediaJoined)
            m_calls->onDesktopMediaJoined();
        // Together with the next step this brackets the limit: at 19000 ms the call still stands,
        // at 19000 + 1000 = 20000 ms the time-out fires.
        m_clock.advance(19000);
        QVERIFY(m_calls->state());
        m_clock.advance(1000);
        QVERIFY(logged(u"[CALL] connectTimeout (20s) → chưa ai vào kênh, tự cúp"_s));
        // The time-out fires within advance(), but the hang-up it starts talks to the backend, so
        // its end is polled for in real time.
        QTRY_VERIFY_WITH_TIMEOUT(!m_calls->state(), 10000);
        QCOMPARE(partStatus(id, seed::kAdminId), u"left"_s);
        QCOMPARE(callStatus(id), callAfter);
        if (mediaJoined)
            QVERIFY(!endState()); // an own hang-up shows no end screen
        else
            QCOMPARE(endState(), std::optional<CallEndedState>(CallEndedState{true, group}));
        QVERIFY(!JoinedCallMark::value());
        QVERIFY(!m_calls->channel());
    }

    // Without an engine that can carry a call nothing is answered: the call rings on for the others.
    void noEngineAnswersNothing()
    {
        const QString id = place(seed::kBoardGroup);
        setRtcEngineFactory({});
        // The result is kept and the engine put back before the first check. A failing QVERIFY
        // leaves the function at once, and later tests would then run without an engine.
        const bool accepted = accept(id);
        m_engines = FakeRtcWorld::install();
        QVERIFY(!accepted);
        QVERIFY(!m_calls->state());
        QCOMPARE(partStatus(id, seed::kAdminId), u"ringing"_s);
        QCOMPARE(callStatus(id), u"ringing"_s);
    }

    void remoteJoinsThenLeaves_data()
    {
        QTest::addColumn<bool>("left");
        QTest::newRow("left the channel") << true;
        QTest::newRow("dropped out") << false;
    }
    void remoteJoinsThenLeaves()
    {
        QFETCH(bool, left);
        const QString id = place(seed::kDmAnBinh);
        QVERIFY(accept(id));
        // Started by hand so that there is a sound for the join to stop; the check further down
        // would otherwise pass without proving anything.
        RingtoneService::instance().start(RingtoneKind::Incoming);
        m_calls->startDesktopScreenShare(false, 3);
        // Drops the lines logged when the share began, so that the broadcast found below must come
        // from the join.
        m_log.clear();
        m_calls->onDesktopUserJoined(77);
        QCOMPARE(m_calls->state()->phase, u"active"_s);
        QVERIFY(m_calls->state()->call.startedAt());
        QVERIFY(!RingtoneService::instance().isPlaying());
        QVERIFY(logged(u"[SCREEN] _broadcastScreen(on=true)"_s)); // the newcomer learns of the share
        // The state has its start time at once, while the row is written in the background and has
        // to be waited for.
        QTRY_VERIFY_WITH_TIMEOUT(!callRow(id).value(u"started_at"_s).isNull(), 10000);
        const QString started = callRow(id).value(u"started_at"_s).toString();
        // Takes the clock well past the 20000 ms limit; the join must have called off the
        // time-out.
        m_clock.advance(30000); // no time-out once someone came
        QVERIFY(m_calls->state());
        // The same uid reported twice must stay a single entry, or one departure would leave a
        // stale remote user behind.
        m_calls->onDesktopUserJoined(77);
        QCOMPARE(m_calls->state()->remoteUids, QList<qint64>{77});

        m_calls->onDesktopUserOffline(77, left);
        QVERIFY(!m_calls->state());
        // The first field is the opposite of left: someone who hung up gives false, someone who
        // dropped out gives true. The end screen can thus tell a normal end from a lost
        // connection.
        QCOMPARE(endState(), std::optional<CallEndedState>(CallEndedState{!left, seed::kDmAnBinh}));
        QTRY_COMPARE_WITH_TIMEOUT(callStatus(id), u"ended"_s, 10000);
        // Ending the call must not touch the start time written at the join.
        QCOMPARE(callRow(id).value(u"started_at"_s).toString(), started);
    }

    // The same events as the "left the channel" row above, which does produce an end screen. The
    // difference is that an.nguyen placed this call.
    void callerGetsNoEndScreen()
    {
        const QString id = place(seed::kDmAnBinh, u"an.nguyen"_s);
        QVERIFY(accept(id));
        m_calls->onDesktopUserJoined(5);
        m_calls->onDesktopUserOffline(5, true);
        QVERIFY(!m_calls->state());
        QVERIFY(!endState());
    }

    void otherSideEndsTheCall()
    {
        const QString id = place(seed::kDmAnBinh);
        QVERIFY(accept(id));
        // The other side's change reaches this client through the channel, so the subscription
        // must stand before the row is patched.
        waitJoined();
        m_backend.call("PATCH", u"/rest/v1/calls?id=eq."_s + id, m_backend.tokenOf(u"binh.tran"_s), QJsonObject{{u"status"_s, u"ended"_s}});
        QTRY_VERIFY_WITH_TIMEOUT(!m_calls->state(), 10000);
        QCOMPARE(endState(), std::optional<CallEndedState>(CallEndedState{false, seed::kDmAnBinh}));
        QVERIFY(logged(u"[CALL] DB báo kết thúc: status=ended selfHangUp=false"_s));
    }

    // The call row ends if the call is one-to-one or nobody else is in it. With others talking in
    // a group, just the user's own participant row changes and the call stays active.
    void hangUp_data()
    {
        QTest::addColumn<QString>("group");
        QTest::addColumn<bool>("remotes");
        QTest::addColumn<QString>("callAfter");
        QTest::newRow("one-to-one") << seed::kDmAnBinh << true << u"ended"_s;
        QTest::newRow("group, others talking") << seed::kBoardGroup << true << u"active"_s;
        QTest::newRow("group, nobody else") << seed::kBoardGroup << false << u"ended"_s;
    }
    void hangUp()
    {
        QFETCH(QString, group);
        QFETCH(bool, remotes);
        QFETCH(QString, callAfter);
        const QString id = place(group);
        QVERIFY(accept(id));
        // With the channel joined, news of this client's own hang-up can come back to it; the wait
        // further down gives that echo time to arrive.
        waitJoined();
        // Puts the user's own engine in the media channel. As connectTimeoutHangsUp() shows, a
        // client that has not joined cannot conclude that nobody else is there.
        m_calls->onDesktopMediaJoined();
        if (remotes)
            m_calls->onDesktopUserJoined(9);
        awaitDone(m_calls->hangUp());
        QVERIFY(!m_calls->state());
        QCOMPARE(partStatus(id, seed::kAdminId), u"left"_s);
        QCOMPARE(callStatus(id), callAfter);
        QTest::qWait(300); // the channel's news of the end, if any, changes nothing now
        QVERIFY(!endState());

        // The next call starts clean.
        const QString next = place(seed::kDmAnBinh);
        QVERIFY(accept(next));
        QCOMPARE(m_calls->state()->phase, u"connecting"_s);
        QVERIFY(m_calls->state()->remoteUids.isEmpty());
        QCOMPARE(JoinedCallMark::value(), std::optional<QString>(next));
        // The fake clock did not move during the first call, so these 20000 ms count from the
        // second accept and show that its time-out was armed anew.
        m_clock.advance(20000);
        QTRY_VERIFY_WITH_TIMEOUT(!m_calls->state(), 10000);
    }

    // ---- decline

    void declineOneToOne()
    {
        // Declining a one-to-one call closes the call row along with the participant row, as there
        // is no one else left to answer.
        const QString id = place(seed::kDmAnBinh);
        awaitDone(m_calls->decline(callOf(id)));
        QCOMPARE(partStatus(id, seed::kAdminId), u"declined"_s);
        QCOMPARE(callStatus(id), u"declined"_s);
        QVERIFY(!callRow(id).value(u"ended_at"_s).isNull());
    }

    void declineAfterAnsweringElsewhereWritesNothing()
    {
        const QString id = place(seed::kDmAnBinh);
        // Sets the ringing id directly, without waiting for the backend to announce the call.
        // Declining must still clear it, although it writes no row.
        m_container->read(incomingCallProvider)->setStateForTesting(id);
        m_backend.call("PATCH", u"/rest/v1/call_participants?call_id=eq."_s + id + u"&user_id=eq."_s + seed::kAdminId,
                       m_backend.tokenOf(u"an.nguyen"_s), QJsonObject{{u"status"_s, u"joined"_s}});
        awaitDone(m_calls->decline(callOf(id)));
        QVERIFY(logged(u"[CALL] decline() BỎ QUA id="_s + id));
        QCOMPARE(partStatus(id, seed::kAdminId), u"joined"_s);
        // Still ringing because the test patched the participant row alone; a decline that went
        // through would have made it declined.
        QCOMPARE(callStatus(id), u"ringing"_s);
        QVERIFY(!m_container->read(incomingCallProvider)->state());
    }

    // ---- screen share

    void screenAnnouncements_data()
    {
        // readable says whether the message can be parsed, sharing what it changes. The two differ
        // in the last row, which parses but has no effect.
        QTest::addColumn<QJsonObject>("message");
        QTest::addColumn<bool>("readable");
        QTest::addColumn<QList<qint64>>("sharing");
        QTest::newRow("under payload") << QJsonObject{{u"payload"_s, QJsonObject{{u"uid"_s, 12}, {u"on"_s, true}}}} << true << QList<qint64>{12};
        QTest::newRow("bare map") << QJsonObject{{u"uid"_s, 12.0}, {u"on"_s, true}} << true << QList<qint64>{12};
        QTest::newRow("without uid") << QJsonObject{{u"on"_s, true}} << false << QList<qint64>{};
        QTest::newRow("without on") << QJsonObject{{u"payload"_s, QJsonObject{{u"uid"_s, 12}}}} << false << QList<qint64>{};
        QTest::newRow("on as text") << QJsonObject{{u"uid"_s, 12}, {u"on"_s, u"true"_s}} << false << QList<qint64>{};
        // The uid is text with a line break in it. If it were logged as it came, the log would
        // gain what looks like a line of its own; the loop over m_log in the test checks for that.
        QTest::newRow("forged log line") << QJsonObject{{u"uid"_s, u"\n[CALL] x"_s}, {u"on"_s, true}} << false << QList<qint64>{};
        // Anyone who knows the call's id can send on its channel; a uid that is not the call's changes nothing.
        QTest::newRow("from outside the call") << QJsonObject{{u"uid"_s, 99}, {u"on"_s, true}} << true << QList<qint64>{};
    }
    void screenAnnouncements()
    {
        QFETCH(QJsonObject, message);
        QFETCH(bool, readable);
        QFETCH(QList<qint64>, sharing);
        const QString id = place(seed::kBoardGroup);
        QVERIFY(accept(id));
        m_calls->onDesktopUserJoined(12); // the caller, in the media channel
        m_log.clear();
        m_calls->onScreenBroadcast(message);
        // An equality, not a plain check: the complaint must appear for unreadable messages and
        // must be absent for readable ones.
        QCOMPARE(logged(u"[SCREEN] _onScreenBroadcast KHÔNG parse được uid/on: "_s), !readable);
        const UidSet expected(sharing.begin(), sharing.end());
        QCOMPARE(m_calls->state()->remoteScreenSharingUids, expected);
        for (const QString &line : std::as_const(m_log))
            QVERIFY2(!line.contains(QLatin1Char('\n')), qPrintable(line));
        if (readable) {
            // Turns off the share of uid 12. For the row with uid 99 the set is already empty, so
            // there the step shows just that a stop without a start does no harm.
            m_calls->onScreenBroadcast(QJsonObject{{u"uid"_s, 12}, {u"on"_s, false}});
            QVERIFY(m_calls->state()->remoteScreenSharingUids.empty());
        }
    }

    void stoppingAShareRestoresTheCamera()
    {
        // A video call, so that the camera starts out on and there is something to restore.
        const QString id = place(seed::kBoardGroup, u"binh.tran"_s, u"video"_s);
        QVERIFY(accept(id));
        QVERIFY(m_calls->state()->cameraOn);
        m_calls->startDesktopScreenShare(true, 41);
        QVERIFY(!m_calls->state()->cameraOn);
        m_calls->toggleCamera(); // refused while sharing
        QVERIFY(!m_calls->state()->cameraOn);
        m_calls->stopDesktopScreenShare();
        QVERIFY(m_calls->state()->cameraOn);
        QCOMPARE(m_calls->state()->screenSourceId, -1);
        // Turns the camera off while nothing is shared. The share that follows must leave it off,
        // which shows that stopping restores the earlier setting and does not simply switch the
        // camera on.
        m_calls->toggleCamera();
        m_calls->startDesktopScreenShare(false, 2);
        m_calls->stopDesktopScreenShare();
        QVERIFY(!m_calls->state()->cameraOn);
    }

    // ---- the shell

    // A call that ends while its screen is minimized brings the call page back, for its end screen.
    void endWhileMinimizedBringsTheCallPageBack()
    {
        // The size check guards the use of front() below: the watch is picked by its position, so
        // adding or reordering services means revisiting this test.
        const FeatureDescriptor feature = callsFeature();
        // The shell's call watch, then the call window's bridge.
        QCOMPARE(feature.shellServices.size(), size_t(2));
        ProviderSubscription keep = feature.shellServices.front()(*m_container);
        AppRouter *router = m_container->read(routerProvider).get();
        router->go(u"/chat"_s);
        CallMinimizedController *minimized = m_container->read(callMinimizedProvider).get();
        CallEndedStateNotifier *ended = m_container->read(callEndedStateProvider).get();
        // The counter-check: the same kind of end state without a minimized screen must not
        // navigate, so the later move to /call can be put down to the minimizing.
        ended->setState(CallEndedState{false, u"g"_s}); // not minimized: stays where it is
        QCOMPARE(router->currentPath(), u"/chat"_s);
        // Emptied first so that the next end state is again a change from none to some, as at the
        // end of a real call.
        ended->setState(std::nullopt);
        minimized->minimize();
        ended->setState(CallEndedState{true, u"g"_s});
        QVERIFY(!minimized->state());
        QCOMPARE(router->currentPath(), u"/call"_s);
        m_clock.advance(0);
    }

    // ---- ringing id

    void clearingAnotherIdKeepsTheRingingOne()
    {
        // clear() takes the id it means to clear and does nothing on a mismatch, so late news
        // about call b cannot silence call a, which is still ringing.
        IncomingCallController *incoming = m_container->read(incomingCallProvider).get();
        incoming->setStateForTesting(u"a"_s);
        incoming->clear(u"b"_s);
        QCOMPARE(incoming->state(), std::optional<QString>(u"a"_s));
        incoming->clear(u"a"_s);
        QVERIFY(!incoming->state());
    }
};

// Runs on a QCoreApplication: there is an event loop for the network and the coroutines, but no
// display is needed. The moc file is included below because the Q_OBJECT class is defined in this
// source file and not in a header.
QTEST_GUILESS_MAIN(TestCallController)
#include "tst_call_controller.moc"
