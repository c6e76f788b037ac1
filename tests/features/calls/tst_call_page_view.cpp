// The call page and the call panel as an.nguyen meets them in the main window: a call answered on the
// incoming-call page shows the call page connecting, its controls follow the call state (the call
// window's presses reach the same state), the running time starts when the other side joins, video mode
// waits for the call window, hanging up closes the page, back minimizes the call, a dropped peer brings
// the page back with the lost-connection end screen, and the panel shows the end screen or goes back to
// the chat list. Grabs are kept as test artefacts.
#include "app/secondary_windows.h"
#include "call_view_fixture.h"
#include "features/calls/incoming/incoming_call_controller.h"
#include "features/calls/providers/call_providers.h"
#include "features/calls/sound/ringtone_service.h"
#include "features/calls/window/call_window_bridge.h"
#include "router/app_router.h"
#include "router/router_provider.h"
#include "seed_ids.h"
#include "services/push/push_service.h"
#include "services/sound/alarm_service.h"
#include "utils/clock.h"

#include <QGuiApplication>
#include <QQuickItem>
#include <QtTest>

using namespace kv;
using namespace Qt::Literals::StringLiterals;

class TestCallPageView : public QObject, protected test::CallViewFixture
{
    Q_OBJECT

    CallController *calls() { return container().read(activeCallProvider).get(); }
    QString tipOf(const QString &button) const { return one(button) ? one(button)->property("tip").toString() : QString(); }
    QString callStatus(const QString &id)
    {
        return m_backend.getAsService(u"/rest/v1/calls?id=eq."_s + id).toArray().at(0)[u"status"_s].toString();
    }

    // binh.tran calls an.nguyen in their direct chat, and an.nguyen answers on the incoming-call page.
    QString answer(const QString &type = u"voice"_s)
    {
        QJsonValue placed;
        m_backend.call("POST", u"/functions/v1/dev-place-call"_s, m_backend.tokenOf(u"binh.tran"_s),
                       QJsonObject{{u"group_id"_s, test::seed::kDmAnBinh}, {u"call_type"_s, type}}, &placed);
        const QString id = placed[u"call_id"_s].toString();
        PushService::shownIncomingCallIds().insert(id);
        router()->push(u"/call/incoming/"_s + id);
        if (!QTest::qWaitFor([&] { return one(u"acceptButton"_s) != nullptr && !textOf(u"incomingName"_s).isEmpty(); }, 10000))
            return {};
        QTest::qWait(200);
        click(u"acceptButton"_s);
        if (!QTest::qWaitFor([&] { return one(u"callPage"_s) && calls()->state(); }, 10000))
            return {};
        return id;
    }
    static QString accessibleName(QQuickItem *item)
    {
        for (QObject *child : item->children()) {
            if (qstrcmp(child->metaObject()->className(), "QQuickAccessibleAttached") == 0)
                return child->property("name").toString();
        }
        return {};
    }
    // The call window on top takes the activation when it shows; keys go to the main window again.
    bool activateMain()
    {
        m_window->requestActivate();
        return QTest::qWaitForWindowActive(m_window);
    }
    bool pageClosed()
    {
        return QTest::qWaitFor([&] { return test::findItem(m_window->contentItem(), u"callPage"_s) == nullptr; }, 10000);
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(startApp());
        // One alarm at a time: with this one ringing, an urgent alert that reaches the user while these
        // cases run does not lay its page over the call page.
        AlarmService::instance().start();
    }
    void init()
    {
        QVERIFY(beginCase());
    }
    void cleanup()
    {
        if (calls()->state()) {
            calls()->hangUp();
            QTRY_VERIFY_WITH_TIMEOUT(!calls()->state(), 10000);
        }
        container().read(callEndedStateProvider)->setState(std::nullopt);
        container().read(callMinimizedProvider)->expand();
        router()->go(u"/chat"_s);
        QTest::qWait(100);
        setClock(nullptr);
        RingtoneService::instance().stop();
    }
    void cleanupTestCase()
    {
        AlarmService::instance().stop();
        m_window = nullptr;
        m_app.reset();
        shutdownSecondaryWindows();
    }

    // First, before a later case moves the clock on to a seeded reminder (its alarm page would cover
    // these pages).
    void callPageWithNothingToShowLeaves()
    {
        router()->push(u"/call"_s);
        QTRY_VERIFY_WITH_TIMEOUT(router()->currentPath() != u"/call"_s, 5000);
        QVERIFY(pageClosed());
        QCOMPARE(callPageMountCount(), 0);
    }

    void panelWithNothingGoesToTheChats()
    {
        QTest::qWait(1000); // what the sign-in brings up (a buzz of the seed's chats) has come by now
        router()->go(u"/call-panel"_s);
        QTRY_VERIFY_WITH_TIMEOUT(test::findItem(m_window->contentItem(), u"callPanelPage"_s), 5000);
        QTRY_COMPARE_WITH_TIMEOUT(router()->currentPath(), u"/chat"_s, 5000);
    }

    void answeredCallRunsAndHangsUp()
    {
        const QString id = answer();
        QVERIFY(!id.isEmpty());
        QCOMPARE(router()->currentPath(), u"/call"_s);
        QTRY_COMPARE(textOf(u"callStatus"_s), u"Đang kết nối…"_s);
        QCOMPARE(textOf(u"callTitle"_s), u"Trần Thị Bình"_s);
        QVERIFY(one(u"callRipple"_s)->property("active").toBool());
        QVERIFY(!one(u"callActiveDot"_s));
        QVERIFY(!one(u"callSwitchCameraButton"_s)); // a voice call: the camera is off
        QCOMPARE(tipOf(u"callMicButton"_s), u"Tắt mic"_s);
        QCOMPARE(tipOf(u"callCameraButton"_s), u"Bật camera"_s);
        QCOMPARE(tipOf(u"callScreenButton"_s), u"Chia sẻ màn hình"_s);
        QCOMPARE(tipOf(u"callSpeakerButton"_s), u"Bật loa ngoài"_s);
        QCOMPARE(tipOf(u"callHangUpButton"_s), u"Cúp máy"_s);
        grab(u"call_page_connecting.png"_s);

        // The call window's microphone press reaches the controller: the page's button follows.
        calls()->toggleMic();
        QTRY_COMPARE(tipOf(u"callMicButton"_s), u"Bật mic"_s);
        QVERIFY(one(u"callMicButton"_s)->property("crossed").toBool());
        QVERIFY(one(u"callMicButton"_s)->property("highlighted").toBool());
        click(u"callMicButton"_s);
        QTRY_COMPARE(tipOf(u"callMicButton"_s), u"Tắt mic"_s);
        QVERIFY(!calls()->state()->micMuted);

        // The engine joins the channel, then the other side: the ripple stops, the dot shows and the time
        // runs on the program's clock.
        calls()->onDesktopMediaJoined();
        calls()->onDesktopUserJoined(4242);
        QTRY_COMPARE(textOf(u"callStatus"_s), u"00:00"_s);
        QVERIFY(one(u"callActiveDot"_s));
        QVERIFY(!one(u"callRipple"_s)->property("active").toBool());
        // Started 309 s ago (a start another client wrote): "05:09", and a second later "05:10". The
        // clock moves little, so that no seeded reminder falls due meanwhile.
        const CallState running = *calls()->state();
        calls()->setStateForTesting(running.copyWith({.call = running.call.copyWith(std::nullopt, m_fake.now().addSecs(-309))}));
        QTRY_COMPARE(textOf(u"callStatus"_s), u"05:09"_s);
        m_fake.advance(1000);
        QTRY_COMPARE(textOf(u"callStatus"_s), u"05:10"_s);
        grab(u"call_page_active.png"_s);

        // A camera on: video mode, the title and time at the top over the spinner (the video shows in the
        // call window); the camera switch appears.
        click(u"callCameraButton"_s);
        QTRY_VERIFY(one(u"callVideoStage"_s));
        QVERIFY(!one(u"callAvatarStage"_s));
        QVERIFY(one(u"callVideoSpinner"_s));
        QCOMPARE(textOf(u"callVideoTitle"_s), u"Trần Thị Bình"_s);
        QVERIFY(QRegularExpression(u"^\\d\\d:\\d\\d$"_s).match(textOf(u"callVideoStatus"_s)).hasMatch());
        QCOMPARE(tipOf(u"callCameraButton"_s), u"Tắt camera"_s);
        QVERIFY(one(u"callSwitchCameraButton"_s));
        grab(u"call_page_video.png"_s);

        // Hanging up (twice, quickly) ends the call once; no end screen, the page closes.
        click(u"callHangUpButton"_s);
        if (one(u"callHangUpButton"_s))
            click(u"callHangUpButton"_s);
        QVERIFY(pageClosed());
        QTRY_VERIFY_WITH_TIMEOUT(!calls()->state(), 10000);
        QVERIFY(!container().read(callEndedStateProvider)->state());
        QVERIFY(router()->currentPath() != u"/call"_s);
        QTRY_COMPARE_WITH_TIMEOUT(callStatus(id), u"ended"_s, 5000);
    }

    void everyControlByKeyboard()
    {
        QVERIFY(!answer(u"video"_s).isEmpty());
        QTRY_VERIFY(one(u"callSwitchCameraButton"_s)); // a video call starts with the camera on
        const QStringList buttons{u"callMicButton"_s, u"callCameraButton"_s, u"callSwitchCameraButton"_s,
                                  u"callScreenButton"_s, u"callSpeakerButton"_s, u"callHangUpButton"_s};
        QVERIFY(activateMain());
        QStringList reached;
        for (int i = 0; i < 12 && reached.size() < buttons.size(); ++i) {
            QTest::keyClick(m_window, Qt::Key_Tab);
            QQuickItem *focused = m_window->activeFocusItem();
            if (focused && buttons.contains(focused->objectName()) && !reached.contains(focused->objectName())) {
                reached << focused->objectName();
                // A visible ring, and the tooltip as the accessible name.
                const QList<QQuickItem *> rings = test::shownItems(focused, u"focusRing"_s);
                QVERIFY2(!rings.isEmpty(), qPrintable(focused->objectName()));
                QCOMPARE(accessibleName(focused), focused->property("tip").toString());
            }
        }
        QCOMPARE(reached, buttons);
        // Space on the loudspeaker (on for a video call) turns it off.
        QVERIFY(calls()->state()->speakerOn);
        one(u"callSpeakerButton"_s)->forceActiveFocus();
        QTest::keyClick(m_window, Qt::Key_Space);
        QTRY_VERIFY(!calls()->state()->speakerOn);
        QCOMPARE(tipOf(u"callSpeakerButton"_s), u"Bật loa ngoài"_s);
    }

    void backMinimizesAndADroppedPeerBringsTheEndScreen_data()
    {
        QTest::addColumn<QString>("back");
        QTest::newRow("Escape") << u"escape"_s;
        QTest::newRow("Alt+Left") << u"alt-left"_s;
        QTest::newRow("the mouse's back button") << u"mouse"_s;
    }
    void backMinimizesAndADroppedPeerBringsTheEndScreen()
    {
        QFETCH(QString, back);
        QVERIFY(!answer().isEmpty());
        calls()->onDesktopUserJoined(4242);
        QTRY_COMPARE(textOf(u"callStatus"_s), u"00:00"_s);
        // Back: the call goes on, minimized, and the page closes.
        QVERIFY(activateMain());
        if (back == u"escape"_s)
            QTest::keyClick(m_window, Qt::Key_Escape);
        else if (back == u"alt-left"_s)
            QTest::keyClick(m_window, Qt::Key_Left, Qt::AltModifier);
        else
            QTest::mouseClick(m_window, Qt::BackButton, {}, QPoint(10, 10));
        QVERIFY(pageClosed());
        QVERIFY(calls()->state());
        QVERIFY(container().read(callMinimizedProvider)->state());
        QVERIFY(router()->currentPath() != u"/call"_s); // the page below (a due reminder may show there)

        // The peer drops out: the page comes back with the lost-connection end screen.
        calls()->onDesktopUserOffline(4242, false);
        QTRY_VERIFY_WITH_TIMEOUT(one(u"mobileCallEndScreen"_s), 10000);
        QCOMPARE(router()->currentPath(), u"/call"_s);
        QVERIFY(!container().read(callMinimizedProvider)->state());
        QCOMPARE(textOf(u"endTitle"_s), u"Trần Thị Bình"_s);
        QCOMPARE(textOf(u"endHeadline"_s), u"Cuộc gọi bị gián đoạn do mất kết nối"_s);
        QCOMPARE(textOf(u"endDetail"_s), u"Kiểm tra kết nối mạng và thử gọi lại."_s);
        QCOMPARE(one(u"endIcon"_s)->property("name").toString(), u"signal-off"_s);
        grab(u"call_page_network_lost.png"_s);

        // "Đóng": no end state, the page closes.
        click(u"endCloseButton"_s);
        QVERIFY(pageClosed());
        QVERIFY(!container().read(callEndedStateProvider)->state());
        QVERIFY(router()->currentPath() != u"/call"_s); // the page below (a due reminder may show there)
    }

    void hungUpByTheOtherSide()
    {
        QVERIFY(!answer().isEmpty());
        calls()->onDesktopUserJoined(4242);
        calls()->onDesktopUserOffline(4242, true);
        QTRY_VERIFY_WITH_TIMEOUT(one(u"mobileCallEndScreen"_s), 10000);
        QCOMPARE(textOf(u"endHeadline"_s), u"Cuộc gọi đã kết thúc"_s);
        QCOMPARE(textOf(u"endDetail"_s), u"Bên kia đã cúp máy."_s);
        QCOMPARE(one(u"endIcon"_s)->property("name").toString(), u"phone-remove"_s);
        grab(u"call_page_ended.png"_s);
        // Back closes the end screen as "Đóng" does.
        QVERIFY(activateMain());
        QTest::keyClick(m_window, Qt::Key_Escape);
        QVERIFY(pageClosed());
        QVERIFY(!container().read(callEndedStateProvider)->state());
    }

    void panelShowsTheEndScreenBeforeANewCall()
    {
        // A new call while the last one's end screen waits: the panel keeps the end screen until "Đóng".
        QVERIFY(!answer().isEmpty());
        container().read(callEndedStateProvider)->setState(CallEndedState{false, test::seed::kDmAnBinh});
        router()->go(u"/call-panel"_s);
        QTRY_VERIFY_WITH_TIMEOUT(one(u"callEndScreen"_s), 5000);
        QVERIFY(!one(u"callBody"_s));
        QCOMPARE(textOf(u"endTitle"_s), u"Trần Thị Bình"_s);
        QCOMPARE(textOf(u"endHeadline"_s), u"Cuộc gọi đã kết thúc"_s);
        QCOMPARE(textOf(u"endDetail"_s), u"Bên kia đã cúp máy."_s);
        grab(u"call_panel_ended.png"_s);
        click(u"endCloseButton"_s);
        QTRY_COMPARE_WITH_TIMEOUT(router()->currentPath(), u"/chat"_s, 5000);
        QVERIFY(!container().read(callEndedStateProvider)->state());
        // Back on the panel, the call in progress shows.
        router()->go(u"/call-panel"_s);
        QTRY_VERIFY_WITH_TIMEOUT(one(u"callBody"_s), 5000);
        QCOMPARE(router()->currentPath(), u"/call-panel"_s);
    }

    void theOverlayKeepsOneBridge()
    {
        QQuickItem *loader = test::findItem(m_window->contentItem(), u"callOverlayLoader"_s);
        QVERIFY(loader);
        QTRY_VERIFY_WITH_TIMEOUT(test::findItem(loader, u"desktopCallOverlay"_s), 5000);
        CallWindowBridge *bridge = container().read(callWindowBridgeProvider).get();
        QVERIFY(bridge);
        // Removed and rebuilt: the same bridge lives on.
        loader->setProperty("active", false);
        QTRY_VERIFY(!test::findItem(loader, u"desktopCallOverlay"_s));
        QTest::qWait(50);
        QVERIFY(container().exists(callWindowBridgeProvider));
        loader->setProperty("active", true);
        QTRY_VERIFY_WITH_TIMEOUT(test::findItem(loader, u"desktopCallOverlay"_s), 5000);
        QCOMPARE(container().read(callWindowBridgeProvider).get(), bridge);
    }
};

QTEST_MAIN(TestCallPageView)
#include "tst_call_page_view.moc"
