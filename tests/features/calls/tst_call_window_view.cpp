// The call window application offscreen: its window options, "ready", the snapshot and speaking
// methods, the close guard, the log relay of its media controller, and its teardown; then its screens
// as a person sees them: the audio and video layouts, the controls and their pickers, the incoming and
// end screens, and the title bar.
#include "features/calls/log/call_debug_log.h"
#include "features/calls/window/call_window_bridge.h"
#include "features/calls/window/call_window_media.h"
#include "features/calls/window/call_window_session.h"
#include "fake_rtc_engine.h"
#include "quick_find.h"
#include "utils/clock.h"
#include "state/provider_scope.h"
#include "test_env.h"
#include "views/provider_watch.h"
#include "windows/window_registry.h"

#include "../../core/supabase/await_task.h"

#include <QDir>
#include <QQmlApplicationEngine>
#include <QQmlExtensionPlugin>
#include <QQuickItem>
#include <QQuickStyle>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

// The QML modules are linked in statically. Without these imports their plugins would not be
// registered, and the root file loaded in init() could not resolve them.
Q_IMPORT_QML_PLUGIN(Kestrovane_ThemePlugin)
Q_IMPORT_QML_PLUGIN(Kestrovane_WidgetsPlugin)
Q_IMPORT_QML_PLUGIN(Kestrovane_ViewsPlugin)
Q_IMPORT_QML_PLUGIN(Kestrovane_CallsPlugin)

using namespace kv;
using namespace Qt::Literals::StringLiterals;

// Plays the main window's part. m_main is its end of the channel: call() sends methods to the call
// window, and the handler records what comes back. Each test gets its own window id, provider
// scope, QML engine and window, built in init() and taken down in cleanup() in the opposite
// direction. Tests that need pictures or devices install a FakeRtcWorld before the first snapshot;
// the others run without a working engine.
class TestCallWindowView : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    // Must have its handler before the app starts, or "ready" would have no receiver.
    std::unique_ptr<WindowChannel> m_main;
    QStringList m_received; // methods from the call window, "log" lines apart
    // Kept apart because the amount of logging varies, while m_received is compared as an exact
    // list.
    QStringList m_logLines;
    // Comes from the registry. The QML root, the app and call() must use the same id, or the calls
    // would not reach this window.
    qint64 m_id = 0;
    // Holds the providers, among them the session and the media controller. It has to outlive
    // m_engine, whose views watch them.
    std::unique_ptr<ProviderScope> m_scope;
    std::unique_ptr<QQmlApplicationEngine> m_engine;
    // Not owned: it is the root object of m_engine and dies with it.
    QQuickWindow *m_window = nullptr;

    // Waits for the window's answer. No answer and an answer that reports an error both give
    // false, so !call(...) is the way to test a refused method.
    bool call(const QString &method, const QJsonValue &argument = {})
    {
        const auto answer = test::awaitTask(m_main->invokeMethod(m_id, method, argument));
        return answer && answer->ok();
    }
    ProviderContainer &container() { return m_scope->container(); }
    QQuickItem *item(const QString &name) { return test::findItem(m_window->contentItem(), name); }
    // Shows a snapshot and waits until the window has laid it out.
    void show(const CallWindowSnapshot &s)
    {
        // Goes through the channel as an encoded string, so decoding and the showing of the window
        // are part of every test that uses show(). QVERIFY leaves with a bare return, so a helper
        // that uses it must return void.
        QVERIFY(call(u"state"_s, s.encode()));
        QVERIFY(QTest::qWaitForWindowExposed(m_window));
        QTRY_VERIFY(!m_window->contentItem()->childItems().isEmpty());
        QCoreApplication::processEvents();
    }
    // Presses the centre of the item as a real mouse event at a scene position. The press is
    // delivered to whatever lies there, so it also serves to show that a disabled control does
    // nothing.
    void click(QQuickItem *target)
    {
        QVERIFY(target);
        const QPoint at = target->mapToScene(QPointF(target->width() / 2, target->height() / 2)).toPoint();
        QTest::mouseClick(m_window, Qt::LeftButton, {}, at);
    }
    // A popup is a QObject and not an item of the scene, so it is looked up among the window's
    // children by object name. Null means it is closed and already destroyed, which the tests wait
    // for after a pick.
    QObject *popup(const QString &name) { return m_window->findChild<QObject *>(name); }
    // The methods received after "ready" (and before, if any), without it.
    QStringList sent() const
    {
        // "ready" arrives at its own time. Taking it out lets a test compare the whole list
        // without waiting for it first.
        QStringList out = m_received;
        out.removeAll(u"ready"_s);
        return out;
    }
    // Adds the channel, token and own uid that the media controller joins with. Tests about the
    // engine, its devices or its pictures start from this one.
    CallWindowSnapshot inCall(const QString &phase)
    {
        CallWindowSnapshot s = snapshot(phase);
        s.channelName = u"chan-1"_s;
        s.agoraToken = u"tok"_s;
        s.myUid = 7;
        return s;
    }
    // The minimum the window accepts as a call. It has no channel or token, so tests that use it
    // as it is have no engine to ask.
    CallWindowSnapshot snapshot(const QString &phase)
    {
        CallWindowSnapshot s;
        s.callId = u"c1"_s;
        s.groupId = u"g1"_s;
        s.phase = phase;
        s.title = u"Nhóm A"_s;
        return s;
    }

private Q_SLOTS:
    // Runs once, before any QML is loaded. The controls' style has to be chosen before the first
    // import of Qt Quick Controls, as a later call has no effect.
    void initTestCase()
    {
        test::initTestEnvironment();
        QQuickStyle::setStyle(u"Basic"_s);
        QVERIFY(m_dir.isValid());
        // Points the call log at the temporary folder, so joinFailsVisiblyAndIsRelayed() can look
        // there for a file that must not appear.
        setCallLogDirectoryForTesting(m_dir.path());
    }
    // The order matters: first the main window's end with its handler, then the window id, then
    // the scope and the QML that reads from it, and last the app, which reports "ready".
    void init()
    {
        m_received.clear();
        m_logLines.clear();
        m_main = std::make_unique<WindowChannel>(WindowRegistry::kMainWindowId, callWindowChannelName());
        m_main->setMethodHandler([this](const WindowCall &call, WindowReply reply) {
            if (call.method == u"log")
                m_logLines.append(call.arguments.toString());
            else
                m_received.append(call.arguments.isString() ? call.method + u' ' + call.arguments.toString() : call.method);
            // Log lines are answered too. A caller waiting for its reply would otherwise not go
            // on.
            reply.send();
        });
        m_id = WindowRegistry::instance().createWindow(callWindowArguments());
        m_scope = std::make_unique<ProviderScope>();
        m_engine = std::make_unique<QQmlApplicationEngine>();
        m_engine->addImportPath(u"qrc:/"_s);
        // Scope and initial properties are set before load(), because the bindings of the root
        // object read them while it is being created.
        ProviderWatch::setScope(m_engine.get(), m_scope.get());
        m_engine->setInitialProperties({{u"windowId"_s, m_id}});
        m_engine->load(QUrl(u"qrc:/Kestrovane/Calls/CallWindowRoot.qml"_s));
        // load() returns nothing. A QML file with an error shows up as an empty list of root
        // objects.
        QVERIFY(!m_engine->rootObjects().isEmpty());
        m_window = qobject_cast<QQuickWindow *>(m_engine->rootObjects().first());
        QVERIFY(m_window);
        // From here on the window answers the channel. It stays hidden until a "state" call
        // arrives.
        runCallWindowApp(container(), m_id, m_window);
    }
    void cleanup()
    {
        // Repeated here for tests that stopped at a failed check before their own last line, so a
        // scripted engine does not leak into the next test.
        setRtcEngineFactory({});
        // Cleared first, since the next line deletes the window it points to.
        m_window = nullptr;
        m_engine.reset(); // views before the providers they watch
        m_scope.reset();  // the session, the media controller and its engine
        // The id is given back after the app that used it is gone, and the main window's end is
        // closed last.
        WindowRegistry::instance().closeWindow(m_id);
        m_main.reset();
    }

    // The window is created but not shown: until the first snapshot there is nothing to display,
    // and "ready" tells the main window that it may send one.
    void startsHiddenWithItsOptions()
    {
        QTRY_COMPARE(m_received, QStringList{u"ready"_s});
        QVERIFY(!m_window->isVisible());
        QCOMPARE(m_window->size(), QSize(510, 720));
        QCOMPARE(m_window->minimumSize(), QSize(450, 630));
        QVERIFY(m_window->flags() & Qt::FramelessWindowHint);
        QVERIFY(m_window->flags() & Qt::WindowStaysOnTopHint);
        // Transparency needs both: an alpha channel in the surface format and a background colour
        // with alpha 0.
        QCOMPARE(m_window->format().alphaBufferSize(), 8);
        QCOMPARE(m_window->color().alpha(), 0);
    }

    // The call can end before the window got its first snapshot. "closed" must then work without
    // anything to leave, and no engine may have been created.
    void closedBeforeAnyState()
    {
        QTRY_COMPARE(m_received.size(), 1);
        QVERIFY(call(u"closed"_s));
        QVERIFY(!m_window->isVisible());
        const auto media = container().read(callWindowMediaProvider);
        QVERIFY(!media->state().engine && !media->service());
        // Closing without a snapshot just hides.
        m_window->show();
        // With no snapshot there is no call to hang up or decline, so the close goes through at
        // once and sends nothing. closeGuard() covers the case with a call.
        m_window->close();
        QTRY_VERIFY(!m_window->isVisible());
        QCOMPARE(m_received, QStringList{u"ready"_s});
    }

    // Sends the same snapshot twice. A window that came forward on each update would take the
    // focus from the user's work throughout the call.
    void stateShowsOnce()
    {
        // Attached before the first "state", so the one change it counts is from hidden to
        // visible.
        QSignalSpy visibility(m_window, &QWindow::visibleChanged);
        CallWindowSnapshot s = snapshot(u"ringing"_s);
        s.isIncoming = true;
        QVERIFY(call(u"state"_s, s.encode()));
        QVERIFY(m_window->isVisible());
        QCOMPARE(visibility.size(), 1);
        QVERIFY(call(u"state"_s, s.encode()));
        QCOMPARE(visibility.size(), 1); // already visible: neither shown nor focused again
        // Compares with the snapshot that was sent, so the trip through encode() and back has to
        // keep its fields.
        QCOMPARE(container().read(callWindowSnapshotProvider)->state(), std::optional(s));
        // The text is valid JSON, but callId is a number where a string belongs. The next line
        // sends an argument that is not text at all. Both must come back as errors to the caller.
        QVERIFY(!call(u"state"_s, u"{\"callId\":1}"_s)); // unreadable: the call fails
        QVERIFY(!call(u"state"_s, QJsonValue(3)));
        QVERIFY(test::findItem(m_window->contentItem(), u"callWindowSpinner"_s));
        test::saveArtifact(m_window->grabWindow(), u"call_window_frame.png"_s);
    }

    // The uids arrive as JSON text. Whether anybody speaks is derived from the set: [0] makes it
    // true, with 0 for the own side.
    void speaking()
    {
        const auto speaking = [this] { return *container().read(callWindowSpeakingProvider); };
        QVERIFY(call(u"speaking"_s, u"[0]"_s));
        QVERIFY(speaking());
        QCOMPARE(container().read(callWindowSpeakingUidsProvider)->state(), std::set<qint64>{0});
        // A call without an argument empties the set, which ends the speaking state.
        QVERIFY(call(u"speaking"_s));
        QVERIFY(!speaking());
        // Fractions are cut off and not rounded: 3.7 becomes 3. The order in the list does not
        // matter, as the result is a set.
        QVERIFY(call(u"speaking"_s, u"[3.7, 1]"_s));
        QCOMPARE(container().read(callWindowSpeakingUidsProvider)->state(), (std::set<qint64>{1, 3}));
        QVERIFY(!call(u"speaking"_s, u"nope"_s));
    }

    // kind picks the flag to set: 0 the end screen, 1 an incoming call, 2 neither of them. What
    // closing means depends on it: dismiss, decline with the call id, or hang up.
    void closeGuard_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("expected");
        QTest::newRow("end screen") << 0 << u"dismissEnded"_s;
        QTest::newRow("incoming") << 1 << u"decline c1"_s;
        QTest::newRow("in call") << 2 << u"hangUp"_s;
    }
    // With a call on screen the window does not close by itself. It asks the main window and stays
    // visible until "closed" comes back. The desktop's close and the title bar's button take the
    // same path, and the second request is sent although the first is unanswered.
    void closeGuard()
    {
        QFETCH(int, kind);
        QFETCH(QString, expected);
        CallWindowSnapshot s = snapshot(u"active"_s);
        s.showEndScreen = kind == 0;
        s.isIncoming = kind == 1;
        QVERIFY(call(u"state"_s, s.encode()));
        // Waits for "ready" first, so the entry that comes next is known to be the close request.
        QTRY_COMPARE(m_received.size(), 1);
        m_window->close(); // the desktop's close
        QTRY_COMPARE(m_received.size(), 2);
        QCOMPARE(m_received.last(), expected);
        QVERIFY(m_window->isVisible()); // until the main window answers
        auto *close = test::findItem(m_window->contentItem(), u"callCloseButton"_s);
        QVERIFY(close);
        // Presses a point inside the button, given in the button's own coordinates and mapped to
        // the scene.
        QTest::mouseClick(m_window, Qt::LeftButton, {}, close->mapToScene(QPointF(22, 18)).toPoint());
        QTRY_COMPARE(m_received.size(), 3);
        QCOMPARE(m_received.last(), expected);
        QVERIFY(call(u"closed"_s));
        QVERIFY(!m_window->isVisible());
    }

    // No fake engine is installed here, so joining fails. The failure has to reach the main window
    // as a log line, because this process leaves the log file to it.
    void joinFailsVisiblyAndIsRelayed()
    {
        CallWindowSnapshot s = snapshot(u"connecting"_s);
        s.channelName = u"chan-1"_s;
        s.agoraToken = u"tok"_s;
        s.myUid = 7;
        QVERIFY(call(u"state"_s, s.encode()));
        QTRY_VERIFY(!m_logLines.filter(u"CallWindowMedia join lỗi: "_s).isEmpty());
        // The join is logged with the values from the snapshot. video=false follows from isVideo,
        // which is left at its default.
        QVERIFY(m_logLines.contains(u"[CALLMEDIA] JOIN channel=chan-1 uid=7 video=false"_s));
        QVERIFY(!m_logLines.filter(u"[SCREEN][TIMER] cửa sổ con NHẬN snapshot"_s).isEmpty());
        // The window never writes the log file itself.
        QVERIFY(!QFile::exists(QDir(m_dir.path()).filePath(u"call_debug_log.txt"_s)));
        QVERIFY(call(u"closed"_s));
        QVERIFY(!container().read(callWindowSnapshotProvider)->state());
        // Leaving runs on after "closed" has been answered, so the end of the service is waited
        // for; the snapshot is gone at once.
        QTRY_VERIFY(!container().read(callWindowMediaProvider)->service());
    }

    // Shows the same layout in two phases: connecting, with the ripple running and the others
    // counted, then active, with the dot and the running time.
    void audioLayout()
    {
        CallWindowSnapshot s = snapshot(u"connecting"_s);
        s.remoteCount = 3;
        show(s);
        QVERIFY(test::isShown(item(u"callAudioLayout"_s)));
        QVERIFY(test::isShown(item(u"callWindowBackdrop"_s)));
        QVERIFY(!test::isShown(item(u"callWindowSpinner"_s)));
        QVERIFY(item(u"audioRipple"_s)->property("active").toBool());
        // Three others make "+2" on the badge, as the first one is not counted there, and "3
        // người" in the line.
        QCOMPARE(test::shownText(item(u"audioStatus"_s)), u"Đang kết nối... · 3 người đang gọi"_s);
        QCOMPARE(test::shownText(item(u"remoteCountText"_s)), u"+2"_s);
        QVERIFY(!test::isShown(item(u"activeDot"_s)));
        QCOMPARE(test::shownText(item(u"audioTitle"_s)), u"Nhóm A"_s);

        s.phase = u"active"_s;
        s.remoteCount = 1;
        // This test runs on the real clock. 65 s ago reads 01:05, and comparing just "01:0" leaves
        // time up to 01:09 before a slow run would miss it.
        s.startedAt = QDateTime::currentDateTime().addSecs(-65);
        show(s);
        QVERIFY(!item(u"audioRipple"_s)->property("active").toBool());
        QVERIFY(test::isShown(item(u"activeDot"_s)));
        QVERIFY(test::shownText(item(u"audioStatus"_s)).startsWith(u"01:0"_s));
        QVERIFY(!test::isShown(item(u"remoteCountPill"_s)));
        // Uid 4 is not among the snapshot's remotes. The avatar stands for the whole call, so any
        // uid in the set is enough for its ring.
        QVERIFY(call(u"speaking"_s, u"[4]"_s)); // the avatar wears its ring while anybody speaks
        QTRY_VERIFY(test::findItem(item(u"audioAvatar"_s), u"speakingRing"_s));
        test::saveArtifact(m_window->grabWindow(), u"call_window_audio.png"_s);
    }

    // Red with a slash marks what is missing: a muted mic, or a camera that is off in a video
    // call. In a voice call a camera that is off is normal and stays dark; one that is on turns
    // white. The tip names what a press will do, so a muted mic offers "Bật mic".
    void controlsLook_data()
    {
        QTest::addColumn<bool>("video");
        QTest::addColumn<bool>("camera");
        QTest::addColumn<bool>("muted");
        QTest::addColumn<QString>("micFill");
        QTest::addColumn<bool>("micSlash");
        QTest::addColumn<QString>("cameraFill");
        QTest::addColumn<bool>("cameraSlash");
        QTest::addColumn<QString>("micTip");
        // Written as alpha, red, green, blue. The dark fill has alpha b8, which is 184 of 255 or
        // about 72 percent, so the background shows through.
        const QString red = u"#ffef4444"_s, white = u"#ffffffff"_s, dark = u"#b80b1020"_s;
        QTest::newRow("muted voice call") << false << false << true << red << true << dark << false << u"Bật mic"_s;
        QTest::newRow("video call, camera off") << true << false << false << dark << false << red << true << u"Tắt mic"_s;
        QTest::newRow("voice call, camera on") << false << true << false << dark << false << white << false << u"Tắt mic"_s;
    }
    void controlsLook()
    {
        QFETCH(bool, video);
        QFETCH(bool, camera);
        QFETCH(bool, muted);
        QFETCH(QString, micFill);
        QFETCH(bool, micSlash);
        QFETCH(QString, cameraFill);
        QFETCH(bool, cameraSlash);
        QFETCH(QString, micTip);
        const auto world = test::FakeRtcWorld::install(); // a camera that is on needs the engine's layout
        CallWindowSnapshot s = inCall(u"active"_s);
        s.isVideo = video;
        s.cameraOn = camera;
        s.micMuted = muted;
        show(s);
        // Asks for buttons that are really shown, so the check holds for the audio and the video
        // layout alike.
        QTRY_VERIFY(!test::shownItems(m_window->contentItem(), u"callMicButton"_s).isEmpty());
        QQuickItem *mic = test::shownItems(m_window->contentItem(), u"callMicButton"_s).first();
        QQuickItem *cam = test::shownItems(m_window->contentItem(), u"callCameraButton"_s).first();
        // HexArgb keeps the alpha in the name; the plain form would drop it, and the dark fill
        // would no longer match.
        const auto fill = [](QQuickItem *b) { return b->property("fillColor").value<QColor>().name(QColor::HexArgb); };
        QCOMPARE(fill(mic), micFill);
        QCOMPARE(test::findItem(mic, u"roundButtonSlash"_s)->isVisible(), micSlash);
        QCOMPARE(mic->property("tip").toString(), micTip);
        QCOMPARE(fill(cam), cameraFill);
        QCOMPARE(test::findItem(cam, u"roundButtonSlash"_s)->isVisible(), cameraSlash);
        // Compares two yes-or-no answers: the icon is dark on the white fill, and must not be dark
        // on the red or dark ones.
        QCOMPARE(cam->property("iconColor").value<QColor>() == QColor(u"#0b1020"_s), cameraFill == u"#ffffffff"_s);
        // The call is ended while the fake world still exists, so the controller leaves through
        // the engine it joined with. The factory is taken out after that.
        QVERIFY(call(u"closed"_s));
        setRtcEngineFactory({});
    }

    // Pressing hang up twice must send one "hangUp". The mic has no such limit and can be toggled
    // again.
    void controlsSendOnce()
    {
        show(snapshot(u"active"_s));
        click(item(u"callMicButton"_s));
        click(item(u"callHangUpButton"_s));
        click(item(u"callHangUpButton"_s));
        QTRY_COMPARE(sent(), (QStringList{u"toggleMic"_s, u"hangUp"_s}));
        // The keyboard reaches the same controls: Tab from the title bar, then Space.
        QQuickItem *mic = item(u"callMicButton"_s);
        // The focus sits on an item inside the round button, hence the comparison with its parent.
        // The limit of 12 steps ends the loop if the mic cannot be reached, and the next check
        // then fails.
        for (int i = 0; i < 12 && !(m_window->activeFocusItem() && m_window->activeFocusItem()->parentItem() == mic); ++i)
            QTest::keyClick(m_window, Qt::Key_Tab);
        QCOMPARE(m_window->activeFocusItem()->parentItem(), mic);
        QVERIFY(test::isShown(test::findItem(m_window->activeFocusItem(), u"focusRing"_s)));
        // The name says what the key will do. The mic is on in this snapshot, so it offers to turn
        // it off.
        QCOMPARE(m_window->activeFocusItem()->property("name").toString(), u"Tắt mic"_s);
        QTest::keyClick(m_window, Qt::Key_Space);
        QTRY_COMPARE(sent().count(u"toggleMic"_s), 2);
        // Hang up is inert after the first: the keyboard passes it by.
        QVERIFY(!item(u"callHangUpButton"_s)->property("interactive").toBool());
        QStringList visited;
        // Starts from the mic. The next three stops are camera, share and output; the fourth is
        // checked just for not being the hang-up button.
        for (int i = 0; i < 4; ++i) {
            QTest::keyClick(m_window, Qt::Key_Tab);
            visited << m_window->activeFocusItem()->property("name").toString();
        }
        QCOMPARE(visited.mid(0, 3), (QStringList{u"Bật camera"_s, u"Chia sẻ màn hình"_s, u"Đổi nguồn ra âm thanh"_s}));
        QVERIFY(!visited.contains(u"Cúp máy"_s));
        QCOMPARE(sent().count(u"hangUp"_s), 1);
    }

    // Without a video engine (this machine has none) the pictures wait behind the spinner, but the
    // controls stay: the camera can be turned off again and the call hung up.
    void videoWithoutAnEngineKeepsItsControls()
    {
        // The camera being on selects the video screen, and the channel data makes the window try
        // to join.
        CallWindowSnapshot s = inCall(u"active"_s);
        s.cameraOn = true;
        show(s);
        QTRY_VERIFY(test::isShown(item(u"videoSpinner"_s)));
        QVERIFY(!test::isShown(item(u"videoStage"_s)));
        // value(0) gives null for an empty list where first() would assert, so the next check can
        // report a missing button.
        QQuickItem *camera = test::shownItems(m_window->contentItem(), u"callCameraButton"_s).value(0);
        QVERIFY(camera);
        click(camera);
        QTRY_COMPARE(sent(), QStringList{u"toggleCamera"_s});
        click(test::shownItems(m_window->contentItem(), u"callHangUpButton"_s).value(0));
        QTRY_COMPARE(sent(), (QStringList{u"toggleCamera"_s, u"hangUp"_s}));
    }

    // While sharing, the share button is a stop button: it is marked active and sends
    // "stopScreenShare" without opening the picker. The camera button is not shown during that
    // time.
    void sharingMyScreen()
    {
        const auto world = test::FakeRtcWorld::install();
        CallWindowSnapshot s = inCall(u"active"_s);
        s.screenSharing = true;
        s.screenSourceId = 1;
        show(s);
        QTRY_VERIFY(test::isShown(item(u"videoStage"_s)));
        QVERIFY(test::shownItems(m_window->contentItem(), u"callCameraButton"_s).isEmpty());
        QQuickItem *share = test::shownItems(m_window->contentItem(), u"callScreenShareButton"_s).value(0);
        QVERIFY(share);
        QCOMPARE(share->property("tip").toString(), u"Dừng chia sẻ màn hình"_s);
        QVERIFY(share->property("active").toBool());
        click(share);
        QTRY_COMPARE(sent(), QStringList{u"stopScreenShare"_s});
        QVERIFY(!popup(u"screenSourcePicker"_s));
        // Alone in the call, my shared screen fills the window with its tag.
        QCOMPARE(test::shownText(test::findItem(item(u"videoTile0"_s), u"tagLabel"_s)), u"Bạn · màn hình"_s);
        QVERIFY(call(u"closed"_s));
        setRtcEngineFactory({});
    }

    // The script lists a window, a screen and another window. The picker puts the screen first and
    // a divider after it, then the two windows in their given order.
    void screenPicker()
    {
        const auto world = test::FakeRtcWorld::install();
        world->script.screenSources = {
            {3, rtc::ScreenSourceWindow, u"Trình soạn thảo"_s, u"Trình soạn thảo"_s},
            {1, rtc::ScreenSourceScreen, u"Màn hình 1"_s, u""_s},
            {4, rtc::ScreenSourceWindow, u"Trình duyệt"_s, u"Trình duyệt"_s},
        };
        show(inCall(u"active"_s));
        // The sources come from the engine, so the picker is opened after the service exists;
        // earlier it would have nothing to list.
        QTRY_VERIFY(container().read(callWindowMediaProvider)->service());
        click(item(u"callScreenShareButton"_s));
        QObject *picker = popup(u"screenSourcePicker"_s);
        QVERIFY(picker);
        QTRY_VERIFY(picker->property("opened").toBool());
        QStringList labels;
        // The divider takes a row of its own but has no label, hence the empty text at index 1.
        for (int i = 0; i < 4; ++i)
            labels << test::shownText(test::findItem(test::findItem(m_window->contentItem(), u"pickerEntry%1"_s.arg(i)), u"pickerLabel"_s));
        QCOMPARE(labels, (QStringList{u"Màn hình 1"_s, QString(), u"Trình soạn thảo"_s, u"Trình duyệt"_s}));
        test::saveArtifact(m_window->grabWindow(), u"call_window_screen_picker.png"_s);
        // Row 2 is the first window because of the divider in row 1. Its id is 3, and isWindow is
        // true in the message.
        click(test::findItem(m_window->contentItem(), u"pickerEntry2"_s));
        QTRY_COMPARE(sent(), QStringList{u"startScreenShare {\"sourceId\":3,\"isWindow\":true}"_s});
        // A pick closes the picker, and the popup object goes away with it.
        QTRY_VERIFY(!popup(u"screenSourcePicker"_s));
        QVERIFY(call(u"closed"_s));
        setRtcEngineFactory({});
    }

    // The two pickers behave alike when there is nothing to offer: one entry that holds the
    // explanation and cannot be chosen.
    void emptyPickers_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("picker");
        QTest::addColumn<QString>("text");
        QTest::newRow("screens") << u"callScreenShareButton"_s << u"screenSourcePicker"_s << u"Không tìm thấy nguồn để chia sẻ"_s;
        QTest::newRow("outputs") << u"callAudioOutputButton"_s << u"audioOutputPicker"_s << u"Không tìm thấy thiết bị phát"_s;
    }
    void emptyPickers()
    {
        QFETCH(QString, button);
        QFETCH(QString, picker);
        QFETCH(QString, text);
        show(snapshot(u"active"_s)); // no engine: nothing to offer
        click(item(button));
        QTRY_VERIFY(popup(picker) && popup(picker)->property("opened").toBool());
        QQuickItem *entry = test::findItem(m_window->contentItem(), u"pickerEntry0"_s);
        QCOMPARE(test::shownText(test::findItem(entry, u"pickerLabel"_s)), text);
        // Neither the mouse nor Return may act on the entry: the picker stays open, and the list
        // of sent methods is still empty at the end.
        click(entry); // disabled
        QTest::keyClick(m_window, Qt::Key_Return);
        QVERIFY(popup(picker));
        QTest::keyClick(m_window, Qt::Key_Escape); // Escape closes it, and the focus goes back to the button
        QTRY_VERIFY(!popup(picker));
        QCOMPARE(m_window->activeFocusItem()->parentItem(), item(button));
        QVERIFY(sent().isEmpty());
    }

    // Opens the picker three times: the current device, another device, and a last look at where
    // the check mark stands.
    void outputPicker()
    {
        const auto world = test::FakeRtcWorld::install();
        world->script.playbackDevices = {{u"spk"_s, u"Loa"_s}, {u"hp"_s, u"Tai nghe"_s}};
        world->script.playbackDevice = u"spk"_s;
        show(inCall(u"active"_s));
        QTRY_VERIFY(container().read(callWindowMediaProvider)->service());
        // Opens the picker, waits until it is fully open, picks a row and waits until the popup is
        // gone, so the next call starts from a closed picker. Returns nothing, as the checks
        // inside need.
        const auto pick = [this](int row) {
            click(item(u"callAudioOutputButton"_s));
            QTRY_VERIFY(popup(u"audioOutputPicker"_s) && popup(u"audioOutputPicker"_s)->property("opened").toBool());
            click(test::findItem(m_window->contentItem(), u"pickerEntry%1"_s.arg(row)));
            QTRY_VERIFY(!popup(u"audioOutputPicker"_s));
        };
        pick(0); // the checked one: nothing happens
        QVERIFY(sent().isEmpty());
        pick(1);
        QTRY_COMPARE(sent(), QStringList{u"setAudioOutput hp"_s});
        // The switch is made in this window's engine as well as reported to the main window.
        QCOMPARE(world->count(u"setPlaybackDevice(hp)"_s), 1);
        click(item(u"callAudioOutputButton"_s));
        QTRY_VERIFY(popup(u"audioOutputPicker"_s) && popup(u"audioOutputPicker"_s)->property("opened").toBool());
        // No new snapshot was sent in between. The mark moved from row 0 to row 1 because the
        // picker reads the current device from the engine.
        QVERIFY(!test::findItem(test::findItem(m_window->contentItem(), u"pickerEntry0"_s), u"pickerCheck"_s)->isVisible());
        QVERIFY(test::findItem(test::findItem(m_window->contentItem(), u"pickerEntry1"_s), u"pickerCheck"_s)->isVisible());
        QTest::keyClick(m_window, Qt::Key_Escape);
        QTRY_VERIFY(!popup(u"audioOutputPicker"_s));
        QVERIFY(call(u"closed"_s));
        setRtcEngineFactory({});
    }

    // First five tiles in a grid, then the same call with a single remote, where the own tile
    // shrinks to an inset over the remote's screen.
    void videoGrid()
    {
        const auto world = test::FakeRtcWorld::install();
        CallWindowSnapshot s = inCall(u"active"_s);
        s.isVideo = true;
        s.cameraOn = true;
        s.remoteUids = {11, 12, 13, 14};
        s.remoteCount = 4;
        s.remoteVideoOnUids = {11};
        // Three cases of a name: uid 11 has one, uid 12 has an empty one, and uids 13 and 14 have
        // no entry.
        s.remoteParticipants = {{11, u"Minh"_s, std::nullopt}, {12, QString(), std::nullopt}};
        show(s);
        QTRY_VERIFY(test::isShown(item(u"videoStage"_s)));
        QVERIFY(!test::isShown(item(u"callWindowBackdrop"_s)));
        // The last tile is waited for, so the four before it exist when their positions are read.
        QTRY_VERIFY(test::isShown(item(u"videoTile4"_s)));
        const QList<QQuickItem *> tiles = {item(u"videoTile0"_s), item(u"videoTile1"_s), item(u"videoTile2"_s),
                                           item(u"videoTile3"_s), item(u"videoTile4"_s)};
        // Five tiles use three columns: tiles 0 to 2 share a row and tile 3 starts the next one.
        QCOMPARE(tiles[1]->y(), tiles[0]->y()); // three in the first row
        QCOMPARE(tiles[2]->y(), tiles[0]->y());
        QVERIFY(tiles[3]->y() > tiles[0]->y());
        QCOMPARE(tiles[0]->width(), tiles[0]->height());
        // Tile 4 is uid 14: tile 0 is the own one and the remotes follow in order. With no entry
        // it gets the general name, unlike the empty name of uid 12 in tile 2.
        QCOMPARE(test::shownText(test::findItem(tiles[4], u"tagLabel"_s)), u"Thành viên"_s);
        QCOMPARE(test::shownText(test::findItem(tiles[1], u"tagLabel"_s)), u"Minh"_s);
        QVERIFY(!test::isShown(test::findItem(tiles[2], u"participantTag"_s))); // an empty name: no tag at all
        QCOMPARE(test::shownText(item(u"videoTitle"_s)), u"Nhóm A"_s);
        test::saveArtifact(m_window->grabWindow(), u"call_window_grid.png"_s);

        // One remote sharing a screen that shows no picture: the banner, and "Làm mới" asks again.
        s.remoteUids = {11};
        s.remoteCount = 1;
        s.remoteScreenSharingUids = {11};
        show(s);
        // The remote tile becomes a screen once the media controller has confirmed the share, not
        // when the snapshot names it.
        QTRY_VERIFY(container().read(callWindowMediaProvider)->state().confirmedScreenSharingUids.count(11));
        QQuickItem *inset = item(u"videoTile0"_s);
        QTRY_COMPARE(inset->size(), QSizeF(104, 148));
        // The inset keeps 8 px from the right edge. At the starting width of 510 its left side is
        // at 510 - 104 - 8 = 398.
        QCOMPARE(inset->x(), m_window->width() - 104 - 8);
        QTRY_COMPARE(test::shownText(test::findItem(item(u"videoTile1"_s), u"tagLabel"_s)), u"Minh · màn hình"_s);
        QVERIFY(call(u"closed"_s));
        setRtcEngineFactory({});
    }

    // A remote share that brings no picture is marked as stuck after a while, and the banner's
    // button asks for the stream again. The fake clock saves the real waiting time.
    void stuckShareBanner()
    {
        const auto world = test::FakeRtcWorld::install();
        CallWindowSnapshot s = inCall(u"active"_s);
        s.remoteUids = {11};
        s.remoteCount = 1;
        s.remoteParticipants = {{11, u"Minh"_s, std::nullopt}};
        show(s);
        // Joining is done on the normal clock. The fake one comes in just before the share is
        // announced, so the watchdog's periods are measured on it.
        QTRY_VERIFY(test::isShown(item(u"videoStage"_s)) || container().read(callWindowMediaProvider)->service());
        FakeClock clock; // the share's watchdog: two 4 s periods without a picture
        setClock(&clock);
        s.remoteScreenSharingUids = {11};
        show(s);
        // Moves on a second at a time and lets events run in between, since each step may start
        // work that sets the next timer. It stops as soon as uid 11 is stuck; 20 steps are the
        // limit, against the 8 s that two periods take.
        for (int i = 0; i < 20 && !container().read(callWindowMediaProvider)->state().stuckScreenShareUids.count(11); ++i) {
            clock.advance(1000);
            QCoreApplication::processEvents();
        }
        QTRY_VERIFY(test::isShown(test::findItem(item(u"videoTile1"_s), u"stuckBanner"_s)));
        // Counted just before the press, as the stream may have been muted earlier in the test.
        // Only the difference of one belongs to the button.
        const int refreshes = world->count(u"muteRemoteVideoStream(11,1)"_s);
        click(test::findItem(item(u"videoTile1"_s), u"stuckRetry"_s));
        // The retry does part of its work on a timer, and with the fake clock that part runs only
        // when the time is moved on.
        clock.advance(300);
        QTRY_COMPARE(world->count(u"muteRemoteVideoStream(11,1)"_s), refreshes + 1);
        test::saveArtifact(m_window->grabWindow(), u"call_window_stuck_share.png"_s);
        // The call ends while the fake clock is still set. The clock is a local object, so it has
        // to be taken out before the function returns.
        QVERIFY(call(u"closed"_s));
        setClock(nullptr);
        setRtcEngineFactory({});
    }

    // second is the button pressed after the first accept. It is once the same button and once the
    // opposite one, and both must be ignored.
    void incoming_data()
    {
        QTest::addColumn<bool>("video");
        QTest::addColumn<QString>("second");
        QTest::addColumn<QString>("kind");
        QTest::newRow("accept twice, video") << true << u"incomingAccept"_s << u"Cuộc gọi video đến..."_s;
        QTest::newRow("accept then decline, voice") << false << u"incomingDecline"_s << u"Cuộc gọi thoại đến..."_s;
    }
    // The first answer counts. After it the screen is inert, even though the main window may keep
    // sending the ringing snapshot until the call is taken up.
    void incoming()
    {
        QFETCH(bool, video);
        QFETCH(QString, second);
        QFETCH(QString, kind);
        CallWindowSnapshot s = snapshot(u"ringing"_s);
        s.isIncoming = true;
        s.isVideo = video;
        show(s);
        QVERIFY(test::isShown(item(u"callIncomingScreen"_s)));
        QVERIFY(test::isShown(item(u"callWindowBackdrop"_s)));
        QCOMPARE(test::shownText(item(u"incomingKind"_s)), kind);
        QVERIFY(item(u"incomingRipple"_s)->property("active").toBool());
        test::saveArtifact(m_window->grabWindow(), u"call_window_incoming.png"_s);
        click(item(u"incomingAccept"_s));
        click(item(second));
        // The same snapshot again must not make the buttons usable: the decline that follows is
        // not sent either.
        show(s); // still ringing: the screen stays inert
        click(item(u"incomingDecline"_s));
        QTRY_COMPARE(sent(), QStringList{u"accept c1"_s});
        // Events are processed once more before the second comparison, so a late extra message
        // would be noticed.
        QCoreApplication::processEvents();
        QCOMPARE(sent(), QStringList{u"accept c1"_s});
        // The ripple stops with the answer, though the snapshot still says ringing.
        QVERIFY(!item(u"incomingRipple"_s)->property("active").toBool());
    }

    // The accent goes with the reason: green for busy, amber for a lost connection, red for a
    // normal end. An empty grab means that no picture is saved for the row.
    void endScreen_data()
    {
        QTest::addColumn<bool>("busy");
        QTest::addColumn<bool>("network");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("accent");
        QTest::addColumn<QString>("grab");
        QTest::newRow("busy wins") << true << true << u"Đang trong cuộc gọi, liên hệ lại sau"_s << u"#22c55e"_s << QString();
        QTest::newRow("lost connection") << false << true << u"Cuộc gọi bị gián đoạn do mất kết nối"_s << u"#f59e0b"_s
                                         << u"call_window_end_network.png"_s;
        QTest::newRow("ended") << false << false << u"Cuộc gọi đã kết thúc"_s << u"#ef4444"_s << u"call_window_end.png"_s;
    }
    void endScreen()
    {
        QFETCH(bool, busy);
        QFETCH(bool, network);
        QFETCH(QString, message);
        QFETCH(QString, accent);
        QFETCH(QString, grab);
        CallWindowSnapshot s = snapshot(u"ended"_s);
        // The end screen has to appear without a call id, as showEndScreen alone decides. The
        // message it sends carries no id either.
        s.callId.clear();
        s.showEndScreen = true;
        s.endedByBusy = busy;
        s.endedByNetworkLoss = network;
        show(s);
        QVERIFY(test::isShown(item(u"callEndScreen"_s)));
        QCOMPARE(test::shownText(item(u"endMessage"_s)), message);
        QCOMPARE(item(u"endIcon"_s)->property("color").value<QColor>(), QColor(accent));
        if (!grab.isEmpty())
            test::saveArtifact(m_window->grabWindow(), grab);
        click(item(u"endCloseButton"_s));
        click(item(u"endCloseButton"_s)); // no guard: each press asks again
        QTRY_COMPARE(sent(), (QStringList{u"dismissEnded"_s, u"dismissEnded"_s}));
    }

    // The maximize button takes its tip from the state of the window and not from its own presses,
    // so changes made from outside and by double click on the title bar must show there too.
    void titleBarFollowsTheWindow()
    {
        show(snapshot(u"active"_s));
        QQuickItem *maximize = item(u"callMaximizeButton"_s);
        QCOMPARE(maximize->property("tip").toString(), u"Phóng to"_s);
        m_window->showMaximized(); // the window manager's maximize event
        QTRY_COMPARE(maximize->property("tip").toString(), u"Khôi phục"_s);
        m_window->showNormal();
        QTRY_COMPARE(maximize->property("tip").toString(), u"Phóng to"_s);
        QQuickItem *drag = item(u"callTitleDragArea"_s);
        // The middle of the drag area, 18 px down, keeps clear of the title bar's buttons.
        const QPoint at = drag->mapToScene(QPointF(drag->width() / 2, 18)).toPoint();
        QTest::mouseDClick(m_window, Qt::LeftButton, {}, at);
        QTRY_VERIFY(m_window->windowStates() & Qt::WindowMaximized);
        QCOMPARE(maximize->property("tip").toString(), u"Khôi phục"_s);
        // Worked out again because the maximized window is wider, so the middle of the drag area
        // has moved.
        const QPoint again = drag->mapToScene(QPointF(drag->width() / 2, 18)).toPoint();
        QTest::mouseDClick(m_window, Qt::LeftButton, {}, again);
        QTRY_VERIFY(!(m_window->windowStates() & Qt::WindowMaximized));
    }
};

// Needs a GUI application, unlike the screens test: real windows, mouse and key events and grabbed
// pictures are used here.
QTEST_MAIN(TestCallWindowView)
#include "tst_call_window_view.moc"
