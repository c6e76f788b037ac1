// The call window's media controller and the engine wrapper, against a scripted engine on a fake
// clock: joins, leaves, reconciling mute, camera, screen shares and tokens, the remote-share watchdog,
// and the events reported back to the main window.
#include "features/calls/engine/agora_service.h"
#include "features/calls/window/call_window_media.h"
#include "fake_rtc_engine.h"
#include "utils/clock.h"

#include "../../core/supabase/await_task.h"

#include <QJsonDocument>
#include <QtTest>

using namespace kv;
using namespace kv::test;
using namespace Qt::Literals::StringLiterals;

namespace {

// Smallest snapshot that makes the controller join: a channel, a token, not incoming and no end
// screen. leaves() breaks these conditions one at a time. The uid 7 reappears in the expected
// strings, for example joinChannel(chan,tok,7).
CallWindowSnapshot inCall(const QString &channel = u"chan"_s, const QString &token = u"tok"_s)
{
    CallWindowSnapshot s;
    s.callId = u"c1"_s;
    s.groupId = u"g1"_s;
    s.phase = u"connecting"_s;
    s.channelName = channel;
    s.agoraToken = token;
    s.myUid = 7;
    return s;
}

} // namespace

// Qt Test runs init() and cleanup() around every test and every data row, so each starts with a
// new fake world and controller. m_clock is the exception: it is never reset, so tests may rely
// only on relative advances.
class TestCallWindowMedia : public QObject
{
    Q_OBJECT

    FakeClock m_clock;
    // Two-way link to the fake engines: tests write failures and devices into script, then read
    // back calls, created and released. A script entry must be set before the engine call it is
    // meant to affect.
    std::shared_ptr<FakeRtcWorld> m_world;
    std::unique_ptr<CallWindowMediaController> m_media;
    QStringList m_sent; // "method" or "method argument"
    QStringList m_log;

    // Controller work and messages run as coroutines that may need several turns of the event
    // loop, so one pass is not enough. The loop is bounded and waits for no real time; anything
    // sleeping on the fake clock stays asleep.
    void settle()
    {
        for (int i = 0; i < 10; ++i)
            QCoreApplication::processEvents();
    }
    // Returning does not mean the snapshot is fully applied. Dropping the task handle does not
    // cancel the coroutine, so one that is pausing on the fake clock carries on at the next
    // advance().
    void apply(std::optional<CallWindowSnapshot> s)
    {
        auto task = m_media->applySnapshot(std::move(s));
        settle();
    }
    // The clock moves first, then the event loop runs what the new time has released.
    void advance(qint64 ms)
    {
        m_clock.advance(ms);
        settle();
    }
    FakeRtcEngine *engine() const { return m_world->last(); }
    // A QVERIFY that fails in here returns only from this helper; the calling test runs on,
    // already marked as failed. The callback is invoked directly, and joined must flip at once,
    // without a settle(). The resulting message is still queued when this returns.
    void joinAndConfirm(const CallWindowSnapshot &s)
    {
        apply(s);
        QVERIFY(engine());
        engine()->handler->onJoinChannelSuccess(s.channelName, s.myUid);
        QVERIFY(m_media->state().joined);
    }

private Q_SLOTS:
    void init()
    {
        // Clock and engine factory are process-wide, so both are replaced before the controller
        // exists and can reach the real ones.
        setClock(&m_clock);
        m_world = FakeRtcWorld::install();
        m_sent.clear();
        m_log.clear();
        m_media = std::make_unique<CallWindowMediaController>();
        m_media->setLogRelay([this](const QString &line) { m_log.append(line); });
        // Stands in for the main window: it records each message and answers with success. The
        // parameters are taken by value because a coroutine must own its arguments.
        m_media->setMessenger([this](QString method, QJsonValue argument) -> QCoro::Task<Result<QJsonValue>> {
            QString text = method;
            if (argument.isString())
                text += u' ' + argument.toString();
            else if (argument.isDouble())
                text += u' ' + QString::number(argument.toDouble());
            m_sent.append(text);
            co_return QJsonValue();
        });
    }
    void cleanup()
    {
        // The controller goes first, while the fake world, the factory and the clock it uses are
        // still in place. The settle() then drains leftover coroutines before the globals are
        // restored, so nothing leaks into the next test.
        m_media.reset();
        settle();
        setRtcEngineFactory({});
        m_world.reset();
        setClock(nullptr);
    }

    // ---- the wrapper

    void speakingThreshold()
    {
        // Volume reports are fed straight into the service as uid and volume pairs, with uid 0 for
        // the local user; no engine is needed. Speaking starts above 5, so 6 counts.
        AgoraService service;
        QList<QPair<bool, std::set<qint64>>> reports;
        service.onSpeaking = [&](bool local, const std::set<qint64> &remotes) { reports.append({local, remotes}); };
        service.handleVolumeReport({{0, 5}, {3, 5}});
        QVERIFY(reports.isEmpty()); // 5 is not speaking
        service.handleVolumeReport({{0, 6}, {3, 6}});
        QCOMPARE(reports.size(), 1);
        QCOMPARE(reports.last(), (QPair<bool, std::set<qint64>>{true, {3}}));
        service.handleVolumeReport({{0, 6}, {3, 6}}); // identical: no callback
        QCOMPARE(reports.size(), 1);
        // The remote set is rebuilt from each report, so 3 drops out and 4 comes in, whereas the
        // local flag changes only when the report has a local entry.
        service.handleVolumeReport({{4, 30}}); // no entry for the local user: its flag stays
        QCOMPARE(reports.last(), (QPair<bool, std::set<qint64>>{true, {4}}));
        service.handleVolumeReport({{std::nullopt, 2}}); // a missing uid is the local user
        QCOMPARE(reports.last(), (QPair<bool, std::set<qint64>>{false, {}}));
    }

    void videoCallWithoutCamera()
    {
        m_world->script.videoDevices.clear();
        AgoraService service;
        service.setLogRelay([](const QString &) {});
        QVERIFY(service.init(u"app"_s).ok());
        const Result<bool> joined = service.joinChannel(u"chan"_s, u"tok"_s, 7, true);
        QVERIFY(joined.ok());
        // Success and value mean different things: the join itself worked, and false says that the
        // requested camera did not start.
        QCOMPARE(joined.value(), false);
        QCOMPARE(m_world->count(u"joinChannel(chan,tok,7)"_s), 1);
        QCOMPARE(m_world->count(u"startPreview"_s), 0);
    }

    void joinFailsOnEngineFailures_data()
    {
        // Each row names the engine call that is scripted to fail. Any one of them must abort the
        // join.
        QTest::addColumn<QString>("failing");
        QTest::newRow("init") << u"initialize"_s;
        QTest::newRow("audio") << u"enableAudio"_s;
        QTest::newRow("join") << u"joinChannel"_s;
    }
    void joinFailsOnEngineFailures()
    {
        QFETCH(QString, failing);
        m_world->script.failures.insert(failing, -3);
        m_world->script.failures.insert(u"enableAudioVolumeIndication"_s, -2); // not fatal on its own
        apply(inCall());
        QVERIFY(m_log.contains(u"[CALLMEDIA] JOIN channel=chan uid=7 video=false"_s));
        // Exactly one error line, although two failures are scripted: the volume indication
        // failure must not produce a join error of its own.
        QCOMPARE(m_log.filter(u"CallWindowMedia join lỗi: "_s).size(), 1);
        // The engine must be gone after a failed join, so that a later snapshot can start over
        // with a new one.
        QVERIFY(!m_media->state().engine);
    }

    void screenSources()
    {
        m_world->script.screenSources = {
            {1, rtc::ScreenSourceScreen, u""_s, u""_s},
            {2, rtc::ScreenSourceWindow, u""_s, u""_s},
            {3, rtc::ScreenSourceWindow, u""_s, u"Editor"_s},
            {std::nullopt, rtc::ScreenSourceScreen, u"X"_s, u""_s},
            {4, rtc::ScreenSourceScreen, u"Left"_s, u""_s},
        };
        AgoraService service;
        QVERIFY(service.listScreenSources().isEmpty()); // no engine yet
        QVERIFY(service.init(u"app"_s).ok());
        // A screen without a title gets a fallback name, a window without one is dropped (2), and
        // a source without an id is dropped even if it has a name (X). The order is kept.
        QCOMPARE(service.listScreenSources(), (QList<ScreenSource>{{1, false, u"Màn hình"_s}, {3, true, u"Editor"_s}, {4, false, u"Left"_s}}));
    }

    void cameraAndShares()
    {
        AgoraService service;
        service.setLogRelay([](const QString &) {});
        QVERIFY(service.init(u"app"_s).ok());
        service.startScreenShareDesktop(false, 1);
        QVERIFY(service.screenShareActive());
        // Clearing the record makes the next checks see only what setCameraEnabled() caused.
        m_world->calls.clear();
        QVERIFY(service.setCameraEnabled(true, false));
        // Turning the camera on during a share is accepted, yet the last channel update still
        // carries camera=0, so the camera does not take over from the screen.
        QCOMPARE(m_world->calls.filter(u"updateChannelMediaOptions"_s).last(), u"updateChannelMediaOptions(camera=0,screenVideo=-,screen=-)"_s);
        m_world->calls.clear();
        service.stopScreenShare(false);
        QVERIFY(!service.screenShareActive());
        QVERIFY(m_world->calls.contains(u"enableLocalVideo(0)"_s));
        // Order matters here: after the share stops with the camera off, the last call must leave
        // the local video stream muted.
        QCOMPARE(m_world->calls.last(), u"muteLocalVideoStream(1)"_s);
    }

    void disposeTwice()
    {
        AgoraService service;
        QVERIFY(service.init(u"app"_s).ok());
        QCoro::waitFor(service.dispose());
        QCoro::waitFor(service.dispose());
        // The second dispose() must find nothing left to do: one leave and one release in total.
        QCOMPARE(m_world->released, 1);
        QCOMPARE(m_world->count(u"leaveChannel"_s), 1);
        QVERIFY(!service.engine());
    }

    // ---- the controller

    void shippedEngineFailsVisibly()
    {
        // init() has already built the controller, so this works only because the factory is
        // looked up when an engine is needed, not at construction.
        setRtcEngineFactory({}); // the engine the program ships
        apply(inCall());
        QVERIFY(m_log.contains(u"[CALLMEDIA] JOIN channel=chan uid=7 video=false"_s));
        QVERIFY(m_log.filter(u"CallWindowMedia join lỗi: "_s).size() == 1);
        QVERIFY(!m_media->state().engine && !m_media->state().joined);
        QVERIFY(m_sent.isEmpty()); // never reports a join
    }

    void joinThenReportJoined()
    {
        apply(inCall());
        QCOMPARE(m_world->count(u"joinChannel(chan,tok,7)"_s), 1);
        QVERIFY(m_media->state().engine);
        // Having an engine and being joined are separate states. A successful joinChannel call
        // gives the first; only the engine's callback gives the second.
        QVERIFY(!m_media->state().joined);
        engine()->handler->onJoinChannelSuccess(u"chan"_s, 7);
        QVERIFY(m_media->state().joined);
        // The state changed synchronously in the callback, but the message goes out through a
        // coroutine and needs the event loop.
        settle();
        QCOMPARE(m_sent, QStringList{u"mediaJoined"_s});
        QVERIFY(m_log.contains(u"[CALLMEDIA] joinSuccess (uid=7)"_s));
    }

    void pendingJoinIsReconciled()
    {
        apply(inCall());
        CallWindowSnapshot next = inCall();
        next.micMuted = true;
        next.remoteUids = {9};
        apply(next); // before the engine reported the join
        // A join in progress counts as the current one: the second snapshot must neither join
        // again nor create another engine, but its mute is still applied to the engine at hand.
        QCOMPARE(m_world->count(u"joinChannel"_s), 1);
        QCOMPARE(m_world->created, 1);
        QVERIFY(m_world->calls.contains(u"muteLocalAudioStream(1)"_s));
    }

    void failedJoinIsRetriedByNextSnapshot()
    {
        m_world->script.failures.insert(u"joinChannel"_s, -3);
        apply(inCall());
        m_world->script.failures.clear();
        // The snapshot is identical to the one that failed. It must not be skipped as already
        // applied, hence two join attempts.
        apply(inCall());
        QCOMPARE(m_world->count(u"joinChannel"_s), 2);
        QCOMPARE(m_world->released, 1); // the failed attempt's engine
    }

    void leaves_data()
    {
        QTest::addColumn<int>("kind");
        QTest::newRow("null") << 0;
        QTest::newRow("end screen") << 1;
        QTest::newRow("incoming") << 2;
        QTest::newRow("no channel") << 3;
        QTest::newRow("no token") << 4;
    }
    void leaves()
    {
        QFETCH(int, kind);
        CallWindowSnapshot s = inCall();
        // A remote share is included so that there is share state to clear and a watchdog to stop
        // when the call is left.
        s.remoteScreenSharingUids = {5};
        joinAndConfirm(s);
        advance(200);
        // Guards the test itself: without a confirmed share, the empty sets checked after the
        // leave would prove nothing.
        QVERIFY(!m_media->state().confirmedScreenSharingUids.empty());
        std::optional<CallWindowSnapshot> next = inCall();
        // Every kind changes a single condition of an otherwise joinable snapshot, so each must be
        // enough on its own to leave.
        if (kind == 0)
            next.reset();
        else if (kind == 1)
            next->showEndScreen = true;
        else if (kind == 2)
            next->isIncoming = true;
        else if (kind == 3)
            next->channelName.clear();
        else
            next->agoraToken.clear();
        apply(next);
        QVERIFY(!m_media->state().engine);
        QVERIFY(!m_media->state().joined);
        QVERIFY(m_media->state().confirmedScreenSharingUids.empty() && m_media->state().stuckScreenShareUids.empty());
        QCOMPARE(m_world->released, 1);
        QVERIFY(m_log.contains(u"[CALLMEDIA] LEAVE (release engine)"_s));
        // Far longer than the 8.4 s after which stuckScreenShare() sees a share marked as stuck.
        advance(20000); // no watchdog outlives the leave
        QVERIFY(m_media->state().stuckScreenShareUids.empty());
    }

    void incomingNeverStartsAnEngine()
    {
        CallWindowSnapshot s = inCall(QString(), QString());
        s.isIncoming = true;
        s.phase = u"ringing"_s;
        apply(s);
        // A channel without a token is not enough to create an engine; the token in the next
        // snapshot completes the conditions.
        apply(inCall(u"chan"_s, QString())); // accepted, token still coming
        QCOMPARE(m_world->created, 0);
        apply(inCall());
        QCOMPARE(m_world->created, 1);
    }

    void otherChannelRejoins()
    {
        joinAndConfirm(inCall());
        m_world->calls.clear();
        apply(inCall(u"chan2"_s, u"tok2"_s));
        const int left = m_world->calls.indexOf(u"leaveChannel"_s);
        const int joined = m_world->calls.indexOf(u"joinChannel(chan2,tok2,7)"_s);
        // indexOf gives -1 when a call is absent, so left is checked too; otherwise a missing
        // leave would pass as coming before the join.
        QVERIFY(left >= 0 && joined > left);
        // The first engine is not reused: a change of channel creates a second one.
        QCOMPARE(m_world->created, 2);
    }

    void ownScreenShare()
    {
        joinAndConfirm(inCall());
        CallWindowSnapshot s = inCall();
        s.screenSharing = true; // source -1: not sharing
        apply(s);
        QCOMPARE(m_world->count(u"startScreenCapture"_s), 0);
        s.screenSourceId = 1;
        apply(s);
        s.screenSourceId = 2; // another display: started without a stop
        apply(s);
        const int first = m_world->calls.indexOf(u"startScreenCaptureByDisplayId(1)"_s);
        const int second = m_world->calls.indexOf(u"startScreenCaptureByDisplayId(2)"_s);
        QVERIFY(first >= 0 && second > first);
        // Looks only at the calls between the two starts, which shows that switching displays goes
        // directly from one to the other.
        QCOMPARE(m_world->calls.mid(first, second - first).filter(u"stopScreenCapture"_s).size(), 0);
        s.screenSharing = false;
        s.cameraOn = false;
        apply(s);
        // Counted over the whole test, so the only stop is the one caused by the end of sharing.
        QCOMPARE(m_world->count(u"stopScreenCapture"_s), 1);
    }

    void tokenRenewal()
    {
        joinAndConfirm(inCall());
        apply(inCall(u"chan"_s, u"tok"_s));
        QCOMPARE(m_world->count(u"renewToken"_s), 0);
        apply(inCall(u"chan"_s, u"tok2"_s));
        // A new token on the same channel is renewed in place. It is then remembered as the
        // applied one, so repeating tok2 below causes no second renewal.
        QCOMPARE(m_world->count(u"renewToken(tok2)"_s), 1);
        apply(inCall(u"chan"_s, u"tok2"_s));
        QCOMPARE(m_world->count(u"renewToken"_s), 1);
    }

    void cameraUnavailable()
    {
        m_world->script.videoDevices.clear();
        CallWindowSnapshot s = inCall();
        s.isVideo = true;
        s.cameraOn = true;
        apply(s);
        QCOMPARE(m_sent.count(u"mediaCameraUnavailable"_s), 1);
        QCOMPARE(m_world->count(u"startPreview"_s), 0);
        // The main window turns the camera off; the applied state stays off.
        s.cameraOn = false;
        apply(s);
        // Still one: the snapshot in which the main window turns the camera off must not trigger
        // the message again.
        QCOMPARE(m_sent.count(u"mediaCameraUnavailable"_s), 1);
    }

    void applicationsAreSerial()
    {
        joinAndConfirm(inCall());
        CallWindowSnapshot first = inCall();
        first.remoteScreenSharingUids = {5}; // its refresh pauses 200 ms
        CallWindowSnapshot second = first;
        second.micMuted = true;
        // Both are started before the event loop runs. The second must wait for the first to
        // finish, so its mute may not overtake the 200 ms pause.
        auto a = m_media->applySnapshot(first);
        auto b = m_media->applySnapshot(second);
        settle();
        QCOMPARE(m_world->count(u"muteLocalAudioStream(1)"_s), 0);
        advance(200);
        QCOMPARE(m_world->count(u"muteLocalAudioStream(1)"_s), 1);
    }

    void stuckScreenShare()
    {
        joinAndConfirm(inCall());
        CallWindowSnapshot s = inCall();
        s.remoteScreenSharingUids = {5};
        apply(s);
        advance(200); // the first refresh
        QCOMPARE(m_media->state().confirmedScreenSharingUids, std::set<qint64>{5});
        // Each refresh mutes the remote stream once, so this count tells how many refreshes have
        // run.
        QCOMPARE(m_world->count(u"muteRemoteVideoStream(5,1)"_s), 1);
        advance(4000); // watchdog: a second refresh
        QCOMPARE(m_world->count(u"muteRemoteVideoStream(5,1)"_s), 2);
        // Timeline since the share began: 200 + 4000 + 4100 = 8300 ms, and not stuck yet. The next
        // 100 ms complete 8400, which is two rounds of a 200 ms refresh and a 4000 ms wait.
        advance(200 + 3900);
        QVERIFY(m_media->state().stuckScreenShareUids.empty());
        advance(100); // about 8 s after the share started
        QCOMPARE(m_media->state().stuckScreenShareUids, std::set<qint64>{5});

        // The banner's retry keeps it stuck until a picture arrives.
        auto retry = m_media->retryScreenShare(5);
        advance(200);
        QCOMPARE(m_media->state().stuckScreenShareUids, std::set<qint64>{5});
        engine()->handler->onRemoteVideoStateChanged(5, rtc::RemoteVideoDecoding, 0);
        QVERIFY(m_media->state().stuckScreenShareUids.empty());
        // The share of 5 is still on, so this shows that once a picture has arrived no watchdog
        // marks it again.
        advance(20000);
        QVERIFY(m_media->state().stuckScreenShareUids.empty());

        // Stuck again; the end of the share clears it.
        s.remoteScreenSharingUids = {};
        apply(s);
        advance(200);
        // A different uid starts a fresh share, with no decoded picture behind it.
        s.remoteScreenSharingUids = {6};
        apply(s);
        // The same two rounds as above, passed in one jump.
        advance(200 + 4000 + 200 + 4000);
        QCOMPARE(m_media->state().stuckScreenShareUids, std::set<qint64>{6});
        s.remoteScreenSharingUids = {};
        apply(s);
        advance(200);
        QVERIFY(m_media->state().stuckScreenShareUids.empty());
        QVERIFY(m_media->state().confirmedScreenSharingUids.empty());
    }

    void engineEvents()
    {
        joinAndConfirm(inCall());
        // joinAndConfirm() leaves the mediaJoined message queued. It is delivered and dropped
        // here, so that the list compared below holds only the events raised by this test.
        settle();
        m_sent.clear();
        rtc::RtcEventHandler *h = engine()->handler;
        h->onUserJoined(9);
        h->onUserOffline(9, rtc::UserOfflineDropped);
        h->onUserMuteVideo(9, true);
        h->onTokenPrivilegeWillExpire(u"tok"_s);
        h->onAudioVolumeIndication({{0, 50}, {9, 50}});
        settle();
        QCOMPARE(m_sent, (QStringList{u"mediaUserJoined 9"_s, u"mediaUserOffline {\"left\":false,\"uid\":9}"_s,
                                      u"mediaVideoMuted {\"muted\":true,\"uid\":9}"_s, u"mediaTokenExpire"_s,
                                      u"mediaSpeaking {\"local\":true,\"remotes\":[9]}"_s}));
        m_sent.clear();
        h->onConnectionStateChanged(rtc::ConnectionReconnecting, 0);
        // Cleared between the two state changes, so the exact comparison below covers only what
        // the return to connected triggers.
        m_world->calls.clear();
        h->onConnectionStateChanged(rtc::ConnectionConnected, 0);
        // After a reconnect the publishing options are sent once more. All are 0 because neither
        // camera nor screen share is on.
        QCOMPARE(m_world->calls, QStringList{u"updateChannelMediaOptions(camera=0,screenVideo=0,screen=0)"_s});
        h->onConnectionStateChanged(rtc::ConnectionConnected, 0); // no reconnect before it: nothing
        QCOMPARE(m_world->calls.size(), 1);
        h->onError(rtc::kErrTokenExpired, u"expired"_s);
        h->onError(rtc::kErrInvalidToken, u"invalid"_s);
        h->onError(17, u"other"_s);
        h->onConnectionStateChanged(rtc::ConnectionFailed, 0);
        settle();
        // Four events, three messages: the expired token, the invalid token and the failed
        // connection each report, while error 17 does not. Repeated failures are not merged into
        // one message.
        QCOMPARE(m_sent.count(u"mediaConnectionFailed"_s), 3);
    }

    void playbackDevices()
    {
        // Without an engine the list is empty rather than an error.
        QCOMPARE(m_media->audioOutputs().devices.size(), 0);
        m_world->script.playbackDevices = {{u""_s, u"Ghost"_s}, {u"spk"_s, u""_s}, {u"hp"_s, u"Headphones"_s}};
        m_world->script.playbackDevice = u"hp"_s;
        apply(inCall());
        const CallAudioOutputs outputs = m_media->audioOutputs();
        QCOMPARE(outputs.currentId, std::optional<QString>(u"hp"_s));
        // A device without an id is left out, since it could not be selected (Ghost). One without
        // a name shows its id instead (spk).
        QCOMPARE(outputs.devices, (QList<QPair<QString, QString>>{{u"spk"_s, u"spk"_s}, {u"hp"_s, u"Headphones"_s}}));
        m_media->setPlaybackDevice(u"spk"_s);
        QCOMPARE(m_world->count(u"setPlaybackDevice(spk)"_s), 1);
    }
};

// Creates a QCoreApplication without any GUI, which is enough for the event loop that settle()
// drives.
QTEST_GUILESS_MAIN(TestCallWindowMedia)
#include "tst_call_window_media.moc"
