// The call engine over the web SDK: each engine call reaches the SDK as its client and track calls,
// and each SDK event comes back as the engine's event, through the real page and web channel with a
// scripted SDK in place of the vendor's bundle. Also: camera, microphone and screen only for the
// page's own origin, and no bundle, no engine.
#include "config/deployment.h"
#include "features/calls/webengine/web_rtc_engine.h"
#include "test_env.h"

#include <QGuiApplication>
#include <QJSEngine>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <QWebEnginePage>
#include <QtTest>
#include <QtWebEngineQuick/qtwebenginequickglobal.h>

#include <memory>
#include <optional>

using namespace kv;
using namespace Qt::Literals::StringLiterals;

namespace {

// Takes a script's answer from a Qt Quick web view.
class ResultSink : public QObject
{
    Q_OBJECT
public:
    std::optional<QVariant> result;
    Q_INVOKABLE void take(const QVariant &value) { result = value; }
};

// Every event as one line of text.
class RecordingHandler final : public rtc::RtcEventHandler
{
public:
    QStringList events;
    void onJoinChannelSuccess(const QString &channel, qint64 uid) override
    {
        events.append(u"joined:%1:%2"_s.arg(channel).arg(uid));
    }
    void onError(int code, const QString &) override { events.append(u"error:%1"_s.arg(code)); }
    void onAudioVolumeIndication(const QList<rtc::AudioVolumeInfo> &speakers) override
    {
        QStringList parts;
        for (const auto &s : speakers)
            parts.append(u"%1=%2"_s.arg(s.uid.value_or(-1)).arg(s.volume.value_or(-1)));
        events.append(u"volume:"_s + parts.join(u','));
    }
    void onRemoteVideoStateChanged(qint64 uid, int state, int) override
    {
        events.append(u"remoteVideo:%1:%2"_s.arg(uid).arg(state));
    }
    void onUserJoined(qint64 uid) override { events.append(u"userJoined:%1"_s.arg(uid)); }
    void onUserOffline(qint64 uid, int reason) override { events.append(u"offline:%1:%2"_s.arg(uid).arg(reason)); }
    void onUserMuteVideo(qint64 uid, bool muted) override
    {
        events.append(u"muteVideo:%1:%2"_s.arg(uid).arg(muted ? u"true"_s : u"false"_s));
    }
    void onTokenPrivilegeWillExpire(const QString &token) override { events.append(u"tokenWillExpire:"_s + token); }
    void onConnectionStateChanged(int state, int) override { events.append(u"state:%1"_s.arg(state)); }
};

} // namespace

class TestCallWebEngine : public QObject
{
    Q_OBJECT

    std::shared_ptr<RtcWebPage> m_page;
    std::unique_ptr<WebRtcEngine> m_engine;
    RecordingHandler m_handler;

    // The page's answer to a script, waited for.
    QVariant evaluate(const QString &script)
    {
        // Shared with the callback, which may answer after the wait has given up.
        const auto result = std::make_shared<std::optional<QVariant>>();
        m_page->page()->runJavaScript(script, [result](const QVariant &v) { *result = v; });
        [&] { QTRY_VERIFY_WITH_TIMEOUT(result->has_value(), 10000); }();
        return result->value_or(QVariant());
    }
    // The same for a page shown by a Qt Quick view.
    static QVariant evaluateIn(QQuickItem *view, const QString &script)
    {
        QQmlEngine *qml = qmlEngine(view);
        ResultSink sink;
        QJSValue take = qml->evaluate(u"(function (sink) { return function (r) { sink.take(r) } })"_s).call({qml->newQObject(&sink)});
        QQmlEngine::setObjectOwnership(&sink, QQmlEngine::CppOwnership);
        QMetaObject::invokeMethod(view, "runJavaScript", Q_ARG(QString, script), Q_ARG(QJSValue, take));
        [&] { QTRY_VERIFY_WITH_TIMEOUT(sink.result.has_value(), 10000); }();
        return sink.result.value_or(QVariant());
    }
    QStringList sdkCalls() { return evaluate(u"fakeCalls.join('\\n')"_s).toString().split(u'\n', Qt::SkipEmptyParts); }
    bool sdkCalled(const QString &call) { return sdkCalls().contains(call); }

private Q_SLOTS:
    void initTestCase()
    {
        test::initTestEnvironment();
        m_page = std::make_shared<RtcWebPage>(QStringLiteral(KESTROVANE_FAKE_RTC_SDK));
        QVERIFY(m_page->available());
        QTRY_VERIFY_WITH_TIMEOUT(m_page->ready(), 30000);
        m_engine = std::make_unique<WebRtcEngine>(m_page);
        m_engine->registerEventHandler(&m_handler);
        QCOMPARE(m_engine->initialize(u"app1"_s, rtc::ChannelProfileCommunication), 0);
        QCOMPARE(m_engine->enableAudioVolumeIndication(300, 3, true), 0);
        QCOMPARE(m_engine->joinChannel(u"tok"_s, u"chan"_s, 7, rtc::ChannelMediaOptions{}), 0);
        QTRY_VERIFY_WITH_TIMEOUT(m_handler.events.contains(u"joined:chan:7"_s), 10000);
    }

    void cleanupTestCase()
    {
        m_engine.reset();
        m_page.reset();
    }

    void joinReachesTheSdk()
    {
        QTRY_VERIFY(sdkCalled(u"publish:mic"_s));
        const QStringList calls = sdkCalls();
        const QStringList expected{u"createClient:rtc|vp8"_s, u"join:app1|chan|tok|7"_s,
                                   u"createMicrophoneAudioTrack"_s, u"mic.setMuted:false"_s, u"publish:mic"_s};
        QCOMPARE(calls.mid(0, expected.size()), expected);
        // The device lists the page reported.
        int error = -1;
        QTRY_COMPARE(m_engine->enumerateVideoDevices(&error).size(), 1);
        QCOMPARE(error, 0);
        QCOMPARE(m_engine->enumerateVideoDevices(&error).first().deviceId, u"cam1"_s);
        QCOMPARE(m_engine->enumeratePlaybackDevices(&error).first().deviceName, u"Loa"_s);
    }

    void callsReachTheSdk_data()
    {
        QTest::addColumn<QString>("call");
        QTest::addColumn<QString>("sdk");
        QTest::newRow("mute mic") << u"muteMic"_s << u"mic.setMuted:true"_s;
        QTest::newRow("renew token") << u"renewToken"_s << u"renewToken:tok2"_s;
        QTest::newRow("camera preview") << u"startPreview"_s << u"createCameraVideoTrack"_s;
        QTest::newRow("publish camera") << u"publishCamera"_s << u"publish:camera"_s;
        QTest::newRow("mute camera") << u"muteCamera"_s << u"camera.setMuted:true"_s;
        QTest::newRow("screen capture") << u"screen"_s << u"createScreenVideoTrack:15"_s;
        QTest::newRow("publish screen") << u"publishScreen"_s << u"publish:screen"_s;
        QTest::newRow("stop screen") << u"stopScreen"_s << u"screen.close"_s;
        QTest::newRow("remote video off") << u"remoteVideoOff"_s << u"unsubscribe:9|video"_s;
        QTest::newRow("playback device") << u"playback"_s << u"remoteaudio9.setPlaybackDevice:spk2"_s;
        QTest::newRow("stop camera") << u"stopPreview"_s << u"camera.close"_s;
    }
    void callsReachTheSdk()
    {
        QFETCH(QString, call);
        QFETCH(QString, sdk);
        int rc = -1;
        if (call == u"muteMic") {
            rc = m_engine->muteLocalAudioStream(true);
        } else if (call == u"renewToken") {
            rc = m_engine->renewToken(u"tok2"_s);
        } else if (call == u"startPreview") {
            rc = m_engine->startPreview(rtc::VideoSourceCamera);
        } else if (call == u"publishCamera") {
            rtc::ChannelMediaOptions options;
            options.publishCameraTrack = true;
            rc = m_engine->updateChannelMediaOptions(options);
        } else if (call == u"muteCamera") {
            rc = m_engine->muteLocalVideoStream(true);
        } else if (call == u"screen") {
            rc = m_engine->startScreenCaptureByDisplayId(WebRtcEngine::kWholeScreenSourceId, {}, {});
        } else if (call == u"publishScreen") {
            rtc::ChannelMediaOptions options;
            options.publishScreenTrack = true;
            rc = m_engine->updateChannelMediaOptions(options);
        } else if (call == u"stopScreen") {
            rc = m_engine->stopScreenCapture();
        } else if (call == u"remoteVideoOff") {
            evaluate(u"fakeUser(9); true"_s);
            rc = m_engine->muteRemoteVideoStream(9, true);
        } else if (call == u"playback") {
            // A remote user's audio is subscribed when published; the device then follows the choice.
            evaluate(u"fakeFire('user-published', fakeUser(9), 'audio'); true"_s);
            QTRY_VERIFY(sdkCalled(u"remoteaudio9.play"_s));
            rc = m_engine->setPlaybackDevice(u"spk2"_s);
            int error = -1;
            QCOMPARE(m_engine->getPlaybackDevice(&error), u"spk2"_s);
        } else if (call == u"stopPreview") {
            rc = m_engine->stopPreview();
        }
        QCOMPARE(rc, 0);
        QTRY_VERIFY(sdkCalled(sdk));
    }

    // What the web engine cannot do is said, not pretended: one window cannot be chosen, and the one
    // screen source is the whole screen.
    void screenSourcesAreWhatTheWebEngineCanShare()
    {
        int error = -1;
        const QList<rtc::ScreenCaptureSourceInfo> sources = m_engine->getScreenCaptureSources(1, 1, 1, 1, true, &error);
        QCOMPARE(error, 0);
        QCOMPARE(sources.size(), 1);
        QCOMPARE(sources.first().type, int(rtc::ScreenSourceScreen));
        QCOMPARE(sources.first().sourceId, std::optional<qint64>(WebRtcEngine::kWholeScreenSourceId));
        QCOMPARE(m_engine->startScreenCaptureByWindowId(42, {}, {}), WebRtcEngine::kErrNotSupported);
        QCOMPARE(m_engine->startScreenCaptureByDisplayId(3, {}, {}), WebRtcEngine::kErrNotSupported);
    }

    void sdkEventsReachTheHandler_data()
    {
        QTest::addColumn<QString>("script");
        QTest::addColumn<QString>("event");
        QTest::newRow("user joined") << u"fakeFire('user-joined', fakeUser(9))"_s << u"userJoined:9"_s;
        QTest::newRow("user quit") << u"fakeFire('user-left', fakeUser(9), 'Quit')"_s << u"offline:9:0"_s;
        QTest::newRow("user dropped") << u"fakeFire('user-left', fakeUser(9), 'ServerTimeOut')"_s << u"offline:9:1"_s;
        QTest::newRow("video muted") << u"fakeFire('user-info-updated', 9, 'mute-video')"_s << u"muteVideo:9:true"_s;
        QTest::newRow("video unmuted") << u"fakeFire('user-info-updated', 9, 'unmute-video')"_s << u"muteVideo:9:false"_s;
        QTest::newRow("remote video") << u"fakeFire('user-published', fakeUser(9), 'video')"_s << u"remoteVideo:9:2"_s;
        QTest::newRow("remote video gone") << u"fakeFire('user-unpublished', fakeUser(9), 'video')"_s << u"remoteVideo:9:0"_s;
        QTest::newRow("token will expire") << u"fakeFire('token-privilege-will-expire')"_s << u"tokenWillExpire:tok2"_s;
        QTest::newRow("token expired") << u"fakeFire('token-privilege-did-expire')"_s << u"error:109"_s;
        QTest::newRow("reconnecting") << u"fakeFire('connection-state-change', 'RECONNECTING', 'CONNECTED', 'NETWORK_ERROR')"_s
                                      << u"state:4"_s;
        QTest::newRow("connected") << u"fakeFire('connection-state-change', 'CONNECTED', 'RECONNECTING', '')"_s
                                   << u"state:3"_s;
        QTest::newRow("banned") << u"fakeFire('connection-state-change', 'DISCONNECTED', 'CONNECTED', 'UID_BANNED')"_s
                                << u"state:5"_s;
        QTest::newRow("left") << u"fakeFire('connection-state-change', 'DISCONNECTED', 'CONNECTED', 'LEAVE')"_s
                              << u"state:1"_s;
    }
    void sdkEventsReachTheHandler()
    {
        QFETCH(QString, script);
        QFETCH(QString, event);
        m_handler.events.clear();
        evaluate(script + u"; true"_s);
        // Levels are told as they change, at their own pace (see levelsFollowTheTracks).
        const auto others = [this] {
            QStringList out = m_handler.events;
            out.removeIf([](const QString &e) { return e.startsWith(u"volume:"); });
            return out;
        };
        QTRY_COMPARE(others(), QStringList{event});
    }

    // The tracks' levels are read at the program's pace and told when they change: the own microphone as
    // uid 0 (silent while muted), each remote one by uid; 0–1 on the engine's 0–255 scale.
    void levelsFollowTheTracks()
    {
        QCOMPARE(m_engine->muteLocalAudioStream(false), 0);
        evaluate(u"fakeFire('user-published', fakeUser(9), 'audio'); fakeLevels = {mic: 0.5, remoteaudio9: 0.02}; true"_s);
        QTRY_VERIFY_WITH_TIMEOUT(m_handler.events.contains(u"volume:0=128,9=5"_s), 10000);
        m_handler.events.clear();
        QCOMPARE(m_engine->muteLocalAudioStream(true), 0);
        QTRY_VERIFY_WITH_TIMEOUT(m_handler.events.contains(u"volume:0=0,9=5"_s), 10000);
        // Nothing changes, nothing is told.
        m_handler.events.clear();
        QTest::qWait(1000);
        QCOMPARE(m_handler.events, QStringList());
    }

    void permissionOnlyForTheOwnPage_data()
    {
        QTest::addColumn<QUrl>("origin");
        QTest::addColumn<bool>("allowed");
        QTest::newRow("own page") << RtcWebPage::origin() << true;
        QTest::newRow("own page, no slash") << QUrl(u"https://callengine.kestrovane.invalid"_s) << true;
        QTest::newRow("other port") << QUrl(u"https://callengine.kestrovane.invalid:8443/"_s) << false;
        QTest::newRow("plain http") << QUrl(u"http://callengine.kestrovane.invalid/"_s) << false;
        QTest::newRow("longer host") << QUrl(u"https://callengine.kestrovane.invalid.example.com/"_s) << false;
        QTest::newRow("other site") << QUrl(u"https://example.com/"_s) << false;
        QTest::newRow("file") << QUrl(u"file:///tmp/x.html"_s) << false;
        QTest::newRow("empty") << QUrl() << false;
    }
    void permissionOnlyForTheOwnPage()
    {
        QFETCH(QUrl, origin);
        QFETCH(bool, allowed);
        QCOMPARE(RtcWebPage::permissionAllowed(origin), allowed);
    }

    // The stand-in meets its peers at the backend's relay; the vendor's SDK is given no relay at all.
    void standinRelayAddress_data()
    {
        QTest::addColumn<QString>("engine");
        QTest::addColumn<QString>("backend");
        QTest::addColumn<QString>("relay");
        QTest::newRow("local") << u"standin"_s << u"http://127.0.0.1:54321"_s << u"ws://127.0.0.1:54321/rtc/v1/signal"_s;
        QTest::newRow("slash") << u"standin"_s << u"http://127.0.0.1:54321/"_s << u"ws://127.0.0.1:54321/rtc/v1/signal"_s;
        QTest::newRow("https") << u"standin"_s << u"https://dev.example.com/base"_s << u"wss://dev.example.com/base/rtc/v1/signal"_s;
        QTest::newRow("vendor") << u"vendor"_s << u"http://127.0.0.1:54321"_s << QString();
        QTest::newRow("unset") << QString() << u"http://127.0.0.1:54321"_s << QString();
        QTest::newRow("not a web address") << u"standin"_s << u"ftp://127.0.0.1"_s << QString();
    }
    void standinRelayAddress()
    {
        QFETCH(QString, engine);
        QFETCH(QString, backend);
        QFETCH(QString, relay);
        const QUrl url = rtcStandinRelayUrl(engine, backend);
        QCOMPARE(url.isValid() ? url.toString() : QString(), relay);
    }

    // Without its bundle the page is not made and the engine is the unavailable one.
    // The vendor's bundle as the build fetched it runs the engine's page: it loads from the program's
    // files, the page says it is ready, and the client is made and listened to without an error.
    void vendorBundleRunsThePage()
    {
        const QString bundle = QStringLiteral(KESTROVANE_RTC_DIR "/AgoraRTC_N-production.js");
        if (!QFile::exists(bundle))
            QSKIP("the vendor's bundle was not fetched (no network at build time)");
        auto page = std::make_shared<RtcWebPage>(bundle);
        QVERIFY(page->available());
        QTRY_VERIFY_WITH_TIMEOUT(page->ready(), 60000);
        WebRtcEngine engine(page);
        RecordingHandler handler;
        engine.registerEventHandler(&handler);
        QCOMPARE(engine.initialize(u"app1"_s, rtc::ChannelProfileCommunication), 0);
        QCOMPARE(engine.enableAudioVolumeIndication(300, 3, true), 0);
        QTRY_VERIFY_WITH_TIMEOUT(page->devicesKnown(), 30000);
        const auto answer = std::make_shared<std::optional<QVariant>>();
        page->page()->runJavaScript(u"typeof AgoraRTC.createClient + ' ' + typeof AgoraRTC.getCameras"_s,
                                    [answer](const QVariant &v) { *answer = v; });
        QTRY_VERIFY_WITH_TIMEOUT(answer->has_value(), 10000);
        QCOMPARE((*answer)->toString(), u"function function"_s);
        QVERIFY2(!handler.events.join(u' ').contains(u"error:"_s), qPrintable(handler.events.join(u' ')));
    }

    // A call answered as the window's program starts asks for cameras before the page has looked: the
    // answer is "one, whichever there is" (the page opens it), not "none" (which would start the call
    // without a picture); once the page has reported, its list holds.
    void camerasAskedBeforeThePageLooked()
    {
        auto page = std::make_shared<RtcWebPage>(QStringLiteral(KESTROVANE_FAKE_RTC_SDK));
        WebRtcEngine engine(page);
        QCOMPARE(engine.initialize(u"app1"_s, rtc::ChannelProfileCommunication), 0);
        int error = -1;
        QCOMPARE(engine.enumerateVideoDevices(&error).size(), 1);
        QCOMPARE(error, 0);
        QVERIFY(engine.enumerateVideoDevices(&error).first().deviceId.isEmpty());
        QTRY_VERIFY_WITH_TIMEOUT(page->devicesKnown(), 30000);
        QCOMPARE(engine.enumerateVideoDevices(&error).first().deviceId, u"cam1"_s);
    }

    // Shown in a window, the page lies under the window's items (the first child of its area, or just
    // above the item named), takes no input, and draws each video where its tile is: clipped by the
    // tile's clipping ancestors, rounded as the tile, over the tiles below it, hidden when the tile is.
    void shownPageFollowsTheTiles()
    {
        QQmlEngine qml;
        QQuickWindow window;
        window.resize(400, 300);
        QQuickItem *area = window.contentItem();
        auto *backdrop = new QQuickItem(area);
        auto *stage = new QQuickItem(area);
        stage->setClip(true);
        stage->setSize({400, 200});
        QQmlEngine::setContextForObject(area, qml.rootContext());
        auto page = std::make_shared<RtcWebPage>(QStringLiteral(KESTROVANE_FAKE_RTC_SDK), area, backdrop);
        QQuickItem *view = page->view();
        QVERIFY(view);
        QVERIFY(!page->page());
        QCOMPARE(area->childItems(), (QList<QQuickItem *>{backdrop, view, stage}));
        QVERIFY(!view->isEnabled());
        QTRY_VERIFY_WITH_TIMEOUT(page->ready(), 30000);
        window.show();

        WebRtcEngine engine(page);
        RecordingHandler handler;
        engine.registerEventHandler(&handler);
        QCOMPARE(engine.initialize(u"app1"_s, rtc::ChannelProfileCommunication), 0);
        QCOMPARE(engine.joinChannel(u"tok"_s, u"chan"_s, 7, rtc::ChannelMediaOptions{}), 0);
        QTRY_VERIFY_WITH_TIMEOUT(handler.events.contains(u"joined:chan:7"_s), 10000);

        auto *tile = new QQuickItem(stage);
        tile->setZ(1);
        tile->setPosition({10, 150});
        auto *picture = new QQuickItem(tile);
        picture->setSize({100, 80});
        picture->setProperty("radius", 16.0);
        picture->setProperty("fit", true);
        rtc::VideoCanvas canvas;
        canvas.view = static_cast<QQuickItem *>(picture);
        canvas.uid = 9;
        QCOMPARE(engine.setupRemoteVideo(canvas), 0);
        const QJsonArray expected{QJsonObject{{u"uid"_s, u"9"_s}, {u"x"_s, 10}, {u"y"_s, 150}, {u"width"_s, 100},
                                              {u"height"_s, 80}, {u"clip"_s, QJsonArray{0, 0, 30, 0}}, {u"z"_s, 1},
                                              {u"radius"_s, 16}, {u"fit"_s, true}}};
        QCOMPARE(page->tileLayout(), expected);

        const auto styleOf = [view](const QString &key) {
            return evaluateIn(view, u"(function () { const e = document.getElementById('tile-%1'); "
                                    "return e ? [e.style.display, e.style.left, e.style.top, e.style.width, e.style.height, "
                                    "e.style.clipPath, e.style.borderRadius, e.style.zIndex, e.className].join(' ') : 'none'; })()"_s
                                        .arg(key))
                .toString();
        };
        // A video arriving after its tile was placed takes the place at once.
        evaluateIn(view, u"fakeFire('user-published', fakeUser(9), 'video'); true"_s);
        QTRY_COMPARE_WITH_TIMEOUT(styleOf(u"9"_s), u"block 10px 150px 100px 80px inset(0px 0px 30px) 16px 1 tile fit"_s, 10000);
        tile->setVisible(false);
        QTRY_VERIFY_WITH_TIMEOUT(styleOf(u"9"_s).startsWith(u"none "_s), 10000);
        canvas.view = nullptr;
        QCOMPARE(engine.setupRemoteVideo(canvas), 0);
        QCOMPARE(page->tileLayout(), QJsonArray());

        // Nothing takes the view elsewhere: a later navigation is refused and the page stays.
        evaluateIn(view, u"location.href = 'https://example.com/'; true"_s);
        QTest::qWait(1000);
        QCOMPARE(evaluateIn(view, u"location.host"_s).toString(), RtcWebPage::origin().host());
    }

    void noBundleNoEngine()
    {
        auto page = std::make_shared<RtcWebPage>(u"/nonexistent/rtc-sdk.js"_s);
        QVERIFY(!page->available());
        WebRtcEngine engine(page);
        QCOMPARE(engine.initialize(u"app1"_s, 0), rtc::kErrNotAvailable);
        QCOMPARE(engine.joinChannel(u"t"_s, u"c"_s, 1, {}), rtc::kErrNotAvailable);
        QVERIFY(!installWebRtcEngine(u"/nonexistent/rtc-sdk.js"_s, nullptr, nullptr));

        // The deployment names the engine; its file in the program's folder, when there, is the bundle.
        QTemporaryDir dir;
        QVERIFY(QDir(dir.path()).mkpath(u"rtc"_s));
        const QString standin = dir.filePath(u"rtc/standin-rtc.js"_s);
        QFile file(standin);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.close();
        const Deployment saved = deployment();
        Deployment d = saved;
        d.callEngine = u"standin"_s;
        setDeploymentForTesting(d);
        QCOMPARE(rtcSdkFile(dir.path()), standin);
        d.callEngine = u"vendor"_s; // its bundle was not fetched here
        setDeploymentForTesting(d);
        QCOMPARE(rtcSdkFile(dir.path()), QString());
        QVERIFY(!rtcEngineAvailable()); // nor beside this test program
        setDeploymentForTesting(saved);
    }
};

int main(int argc, char *argv[])
{
    // The web engine's sandbox needs kernel features test machines may lack; the program keeps it.
    qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    QtWebEngineQuick::initialize();
    QGuiApplication app(argc, argv);
    TestCallWebEngine test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_call_web_engine.moc"
