// The urgent alarm and the buzz as a person meets them: the screens loaded offscreen from the app's
// module, their texts, their buttons clicked, back navigation, the sounds through the audio server,
// notification 911 withdrawn from a notification service on the test's session bus, and the buzz's
// 3 s on the fake clock. The grabs are kept as test artefacts.

#include "app/app_features.h"
#include "audio_server.h"
#include "fake_notification_daemon.h"
#include "await_task.h"
#include "test_env.h"

#include "app/alerts/alert_payloads.h"
#include "app/alerts/alert_screen_controllers.h"
#include "app/frame.h"
#include "brand_fonts.h"
#include "router/app_router.h"
#include "services/push/desktop_notifications.h"
#include "services/push/push_service.h"
#include "services/sound/alarm_service.h"
#include "services/sound/asset_directory.h"
#include "utils/clock.h"
#include "utils/log.h"

#include <QProcess>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQmlExtensionPlugin>
#include <QQuickItem>
#include <QQuickStyle>
#include <QQuickWindow>
#include <QtTest>

// Tests the alarm and buzz pages without the routed app around them. A case pushes a route with
// its payload on a real AppRouter, show() builds the page's QML file by hand from that router and
// payload, and the case then sends input and checks the page, the services and the router's stack.
// The push has to come before show(), which reads the payload from the top of the stack. Nothing
// here removes a page when its route goes: it stays in the window until the case or cleanup()
// deletes it.
Q_IMPORT_QML_PLUGIN(Kestrovane_AppPlugin)
Q_IMPORT_QML_PLUGIN(Kestrovane_ThemePlugin)
Q_IMPORT_QML_PLUGIN(Kestrovane_WidgetsPlugin)

using namespace kv;
using namespace kv::test;

// Qt Test runs the private slots in declaration order, each case between init() and cleanup(), and
// alarmShowsTheAlert once per row of its _data slot.
class TestAlertScreens : public QObject
{
    Q_OBJECT

    FakeClock m_clock;
    std::unique_ptr<FakeNotificationDaemon> m_daemon;
    std::unique_ptr<AppRouter> m_router;
    std::unique_ptr<QQmlEngine> m_engine;
    std::unique_ptr<QQuickWindow> m_window;
    // The page has no QObject parent, so the test deletes it. The QPointer turns null when a case
    // does that early, and the delete in cleanup() is then a no-op.
    QPointer<QQuickItem> m_screen;
    std::unique_ptr<TestAudioServer> m_audioServer;
    // Whether sound can really be played. Without it only the services' own state and the players'
    // settings are checked, not that a player has started.
    bool m_audio = false;
    QStringList m_log;

    // The page the router shows on top, made the way the routed app makes it.
    void show(const char *file)
    {
        QQmlComponent component(m_engine.get(), QUrl(QString::fromLatin1(file)));
        QObject *made = component.createWithInitialProperties(
            {{QStringLiteral("router"), QVariant::fromValue<QObject *>(m_router.get())},
             {QStringLiteral("routeExtra"), m_router->stack().constLast().extra}});
        QVERIFY2(made, qPrintable(component.errorString()));
        m_screen = qobject_cast<QQuickItem *>(made);
        QVERIFY(m_screen);
        // This sets the visual parent only: the window draws the page but does not own it.
        m_screen->setParentItem(m_window->contentItem());
        m_screen->setSize(m_window->size());
        // The window hands key events to the item with active focus, so the Escape and Back cases
        // depend on this.
        m_screen->forceActiveFocus();
        QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
    }

    QQuickItem *item(const char *name) const { return m_screen->findChild<QQuickItem *>(QString::fromLatin1(name)); }
    // A missing item reads as an empty text, so comparing it with an expected label fails instead
    // of crashing.
    QString textOf(const char *name) const { return item(name) ? item(name)->property("text").toString() : QString(); }
    template<typename T>
    T *controller(const char *name) const { return m_screen->findChild<T *>(QString::fromLatin1(name)); }

    void click(const char *name)
    {
        QQuickItem *button = item(name);
        // A click on a hidden button would land on whatever lies at that point, so visibility is
        // checked first.
        QVERIFY(button && button->isVisible());
        // The mouse event needs window coordinates, which are the scene's. A 200 x 40 button whose
        // corner is at (140, 700) is clicked at (240, 720).
        const QPointF centre = button->mapToScene(QPointF(button->width() / 2, button->height() / 2));
        QTest::mouseClick(m_window.get(), Qt::LeftButton, {}, centre.toPoint());
    }

    void grab(const QString &file)
    {
        // This waits in real time for the page to be drawn; the fake clock stands still, so a buzz
        // does not come closer to its timeout.
        QTest::qWait(200);
        const QImage image = m_window->grabWindow();
        QVERIFY(!image.isNull());
        saveArtifact(image, file);
    }

    // Notification 911 as the alarm's push would have put it on the desktop; its id on the server.
    uint showAlarmNotification()
    {
        const auto ready = awaitTask(PushService::init());
        if (!ready || !ready->ok())
            return 0;
        const auto shown = awaitTask(PushService::notifications()->show(
            PushService::kAlarmNotificationId, QStringLiteral("Thông báo khẩn cấp"), QString(),
            NotificationDetails::message(), QString()));
        // The daemon's counter has already moved on: if it stood at 7 before the call it is 8 now,
        // and the notification got 7. This holds only while nothing else is shown in between. 0
        // means failure, as a notification server never gives out that id.
        return shown && shown->ok() ? m_daemon->nextId - 1 : 0;
    }

private Q_SLOTS:
    void initTestCase()
    {
        installAppFeatures();
        initTestEnvironment();
        KV_REQUIRE_SESSION_BUS(QDBusConnection::sessionBus().isConnected());
        // The style has to be chosen before the first QML that imports Qt Quick Controls is
        // loaded.
        QQuickStyle::setStyle(QStringLiteral("Basic"));
        loadBrandFonts();
        m_audioServer = std::make_unique<TestAudioServer>();
        m_audio = m_audioServer->available();
    }

    void cleanupTestCase()
    {
        m_audioServer.reset();
    }

    void init()
    {
        // The fake clock goes in before any page exists, so that a buzz page's timeout runs on it
        // from the start.
        setClock(&m_clock);
        setLogSink([this](const QString &l) { m_log << l; });
        PushService::resetForTesting();
        m_daemon = std::make_unique<FakeNotificationDaemon>();
        QVERIFY(m_daemon->start());
        // A page lies under each alert, so closing one has somewhere to lead: the cases expect
        // "/chat" again.
        m_router = std::make_unique<AppRouter>(QStringLiteral("/chat"));
        m_engine = std::make_unique<QQmlEngine>();
        // The app's modules are compiled into resources under qrc:/Kestrovane, which is not among
        // the engine's default import paths.
        m_engine->addImportPath(QStringLiteral("qrc:/"));
        m_window = std::make_unique<QQuickWindow>();
        m_window->resize(480, 800);
        m_window->show();
    }

    void cleanup()
    {
        if (QTest::currentTestFailed())
            qWarning().noquote() << m_log.join(QLatin1Char('\n'));
        // The page goes first: it was given the raw router pointer, was made by the engine and is
        // shown in the window, so it must not outlive them.
        delete m_screen.data();
        m_window.reset();
        m_engine.reset();
        m_router.reset();
        // The alarm service is one instance for the whole process, so a case that failed midway
        // would leave its alarm on for the next one.
        AlarmService::instance().stop();
        PushService::resetForTesting();
        m_daemon.reset();
        // The sink writes to this object's m_log, so it is taken out before the log is cleared.
        setLogSink(nullptr);
        m_log.clear();
        setClock(nullptr);
    }

    void routesShowTheseScreens()
    {
        // show() loads pages by URL and bypasses the registry; this ties those URLs to the names
        // the routes use.
        QCOMPARE(PageRegistry::pageUrl(QStringLiteral("AlarmScreen")),
                 QUrl(QStringLiteral("qrc:/Kestrovane/App/alerts/AlarmScreen.qml")));
        QCOMPARE(PageRegistry::pageUrl(QStringLiteral("BuzzScreen")),
                 QUrl(QStringLiteral("qrc:/Kestrovane/App/alerts/BuzzScreen.qml")));
    }

    void alarmShowsTheAlert_data()
    {
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("body");
        QTest::addColumn<bool>("bodyCut");
        QTest::addColumn<QString>("grab");
        QTest::newRow("title and body") << QStringLiteral("Sự cố máy chủ")
                                        << QStringLiteral("Máy chủ thanh toán không phản hồi, cần kiểm tra ngay.") << false
                                        << QStringLiteral("alarm_screen.png");
        QTest::newRow("empty body") << QStringLiteral("Họp khẩn") << QString() << false << QStringLiteral("alarm_screen_no_body.png");
        QString longBody;
        for (int i = 1; i <= 12; ++i)
            longBody += QStringLiteral("Dòng %1 của nội dung cảnh báo rất dài.\n").arg(i);
        // Twelve lines against the six the page allows, so the body has to be cut.
        QTest::newRow("long body") << QStringLiteral("Mất điện") << longBody << true << QStringLiteral("alarm_screen_long.png");
    }
    void alarmShowsTheAlert()
    {
        QFETCH(QString, title);
        QFETCH(QString, body);
        QFETCH(bool, bodyCut);
        QFETCH(QString, grab);
        m_router->push(QStringLiteral("/alarm"), QVariant::fromValue(AlarmPayload{title, body}));
        show("qrc:/Kestrovane/App/alerts/AlarmScreen.qml");
        QCOMPARE(m_screen->property("color").value<QColor>(), QColor(0xE5, 0x39, 0x35));
        QCOMPARE(textOf("alarmHeading"), QStringLiteral("THÔNG BÁO KHẨN CẤP"));
        QCOMPARE(textOf("alarmTitle"), title);
        QCOMPARE(item("alarmBody")->isVisible(), !body.isEmpty());
        QCOMPARE(item("alarmBody")->property("truncated").toBool(), bodyCut);
        QCOMPARE(item("alarmBody")->property("lineCount").toInt() <= 6, true);
        QCOMPARE(textOf("alarmDismissButton"), QStringLiteral("TẮT THÔNG BÁO"));
        // This is the service's own state, which holds without an audio server; the player's is
        // awaited only when m_audio is set.
        QVERIFY(AlarmService::instance().isPlaying());
        QCOMPARE(AlarmService::instance().player().source(), QUrl::fromLocalFile(assetPath(QStringLiteral("sounds/urgent.wav"))));
        QVERIFY(AlarmService::instance().player().isLooping());
        // The fetched "grab" string hides the method of that name, hence this->.
        this->grab(grab);
    }

    void alarmIgnoresBackAndItsButtonEndsIt()
    {
        const uint serverId = showAlarmNotification();
        QVERIFY(serverId != 0);
        m_router->push(QStringLiteral("/alarm"), QVariant::fromValue(AlarmPayload{QStringLiteral("Cháy"), QString()}));
        show("qrc:/Kestrovane/App/alerts/AlarmScreen.qml");
        if (m_audio)
            QTRY_VERIFY_WITH_TIMEOUT(AlarmService::instance().player().isPlaying(), 5000);

        QTest::keyClick(m_window.get(), Qt::Key_Escape);
        QTest::keyClick(m_window.get(), Qt::Key_Back);
        QCOMPARE(m_router->currentPath(), QStringLiteral("/alarm"));
        QVERIFY(AlarmService::instance().isPlaying());

        click("alarmDismissButton");
        QVERIFY(!AlarmService::instance().isPlaying());
        QVERIFY(!AlarmService::instance().player().isPlaying());
        // Closing crosses the session bus, so it is awaited. The whole list is compared: a second
        // close or another id would fail.
        QTRY_COMPARE(m_daemon->closed, QList<uint>{serverId});
        QTRY_COMPARE(m_router->currentPath(), QStringLiteral("/chat"));
    }

    void alarmStopsWhenItsScreenGoes()
    {
        m_router->push(QStringLiteral("/alarm"), QVariant::fromValue(AlarmPayload{QStringLiteral("Cháy"), QString()}));
        show("qrc:/Kestrovane/App/alerts/AlarmScreen.qml");
        QVERIFY(AlarmService::instance().isPlaying());
        m_router->go(QStringLiteral("/tasks")); // other navigation disposes the screen
        // Navigation alone does not touch a page built by show(), so deleting it here plays the
        // part of the routed app. The alarm must end with the page, without its button.
        delete m_screen.data();
        QVERIFY(!AlarmService::instance().isPlaying());
        QVERIFY(!AlarmService::instance().player().isPlaying());
    }

    void buzzClosesItselfAfterThreeSeconds()
    {
        m_router->push(QStringLiteral("/buzz"), QVariant::fromValue(BuzzPayload{QStringLiteral("Trần Thị Bình"), QStringLiteral("g1")}));
        show("qrc:/Kestrovane/App/alerts/BuzzScreen.qml");
        QCOMPARE(textOf("buzzHeading"), QStringLiteral("BÁO KHẨN CẤP"));
        QCOMPARE(textOf("buzzMessage"), QStringLiteral("Trần Thị Bình đang cần bạn trả lời gấp"));
        QCOMPARE(textOf("buzzOpenChatButton"), QStringLiteral("Mở đoạn chat"));
        QCOMPARE(textOf("buzzSkipButton"), QStringLiteral("Bỏ qua"));
        auto *c = controller<BuzzScreenController>("buzzController");
        QVERIFY(c);
        QCOMPARE(c->sound().source(), QUrl::fromLocalFile(assetPath(QStringLiteral("sounds/urgent.wav"))));
        QVERIFY(!c->sound().isLooping());
        grab(QStringLiteral("buzz_screen.png"));

        // Both sides of the limit: with a timeout of 3000 ms the buzz is still there at 2999 and
        // gone at 3000. The page closes within advance(), so no waiting is needed.
        m_clock.advance(BuzzScreenController::kAutoCloseMs - 1);
        QCOMPARE(m_router->currentPath(), QStringLiteral("/buzz"));
        m_clock.advance(1);
        QCOMPARE(m_router->currentPath(), QStringLiteral("/chat"));
        // The controller can still be read after the route has gone, because the page has not been
        // deleted.
        QVERIFY(c->isClosed());
        QVERIFY(!c->sound().isPlaying());
    }

    void buzzActsOnlyOnce()
    {
        m_router->push(QStringLiteral("/buzz"), QVariant::fromValue(BuzzPayload{QStringLiteral("Bình"), QStringLiteral("g1")}));
        show("qrc:/Kestrovane/App/alerts/BuzzScreen.qml");
        auto *c = controller<BuzzScreenController>("buzzController");
        click("buzzOpenChatButton");
        // The page is still in the window although its route has gone, so this click reaches a
        // live button. Skip, back and the timeout must each do nothing now; one that still popped
        // would take the chat away and leave "/chat".
        click("buzzSkipButton");
        c->back();
        m_clock.advance(BuzzScreenController::kAutoCloseMs);
        QCOMPARE(m_router->currentPath(), QStringLiteral("/chat/g1"));
        // A size of 3 would mean the buzz had stayed under the chat.
        QCOMPARE(m_router->stack().size(), 2); // "/chat", then the chat pushed on it
        QVERIFY(!c->autoCloseActive());
        QVERIFY(!c->sound().isPlaying());
    }

    void buzzBackAndCoveredClose()
    {
        // Back navigation closes the buzz.
        m_router->push(QStringLiteral("/buzz"), QVariant::fromValue(BuzzPayload{QStringLiteral("Bình"), QStringLiteral("g1")}));
        show("qrc:/Kestrovane/App/alerts/BuzzScreen.qml");
        QTest::keyClick(m_window.get(), Qt::Key_Escape);
        QCOMPARE(m_router->currentPath(), QStringLiteral("/chat"));
        // The first page is deleted before show() overwrites m_screen, which would otherwise lose
        // the only pointer to it.
        delete m_screen.data();

        // Timing out under an alarm closes the alarm's cover never: the buzz leaves once it is on top.
        m_router->push(QStringLiteral("/buzz"), QVariant::fromValue(BuzzPayload{QStringLiteral("Bình"), QStringLiteral("g1")}));
        // The page is built before the alarm is pushed, while the buzz payload is still on top.
        // The alarm is a route only here, with no page built for it.
        show("qrc:/Kestrovane/App/alerts/BuzzScreen.qml");
        m_router->push(QStringLiteral("/alarm"), QVariant::fromValue(AlarmPayload{QStringLiteral("Cháy"), QString()}));
        m_clock.advance(BuzzScreenController::kAutoCloseMs);
        QCOMPARE(m_router->currentPath(), QStringLiteral("/alarm"));
        m_router->pop();
        // The stack was "/chat", "/buzz", "/alarm". One pop uncovers the expired buzz, which then
        // leaves by itself; had it stayed, the path would be "/buzz".
        QCOMPARE(m_router->currentPath(), QStringLiteral("/chat"));
    }
};

QTEST_MAIN(TestAlertScreens)
#include "tst_alert_screens.moc"
