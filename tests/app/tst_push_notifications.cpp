// Desktop notifications over the real session bus to a notification service owned by the test, click
// routing through the app's router, and the asset sounds through the audio server.

#include "audio_server.h"
#include "fake_notification_daemon.h"
#include "await_task.h"
#include "test_env.h"

#include "router/app_router.h"
#include "services/push/desktop_notifications.h"
#include "app/app_features.h"
#include "services/push/push_service.h"
#include "services/sound/asset_directory.h"
#include "services/sound/sound_fx.h"
#include "state/provider.h"
#include "utils/clock.h"
#include "utils/log.h"

#include <QProcess>
#include <QtTest>

using namespace kv;
using namespace kv::test;

namespace {

const QDateTime kNow = QDateTime::fromMSecsSinceEpoch(1741168800123, Qt::UTC); // 2025-03-05 10:00:00.123


} // namespace

class TestPushNotifications : public QObject
{
    Q_OBJECT

private:
    FakeClock m_clock{kNow};
    std::unique_ptr<FakeNotificationDaemon> m_daemon;
    std::unique_ptr<AppRouter> m_router;
    int m_raised = 0;
    QStringList m_log;
    std::unique_ptr<TestAudioServer> m_audio;

    void settle() { m_clock.advance(0); } // runs the routing queued for after the next frame

    static bool ok(std::optional<Result<void>> r) { return r && r->ok(); }

private Q_SLOTS:
    void initTestCase()
    {
        initTestEnvironment();
        KV_REQUIRE_SESSION_BUS(QDBusConnection::sessionBus().isConnected());
        setAssetDirectory(QStringLiteral(KESTROVANE_TEST_ASSET_DIR));
        installAppFeatures(); // what a click opens is the features' own
    }

    void cleanupTestCase()
    {
        m_audio.reset();
    }

    void init()
    {
        setClock(&m_clock);
        setLogSink([this](const QString &l) { m_log << l; });
        PushService::resetForTesting();
        m_raised = 0;
        PushService::setWindowRaiser([this] { ++m_raised; });
        m_daemon = std::make_unique<FakeNotificationDaemon>();
        QVERIFY(m_daemon->start());
        m_router = std::make_unique<AppRouter>(QStringLiteral("/chat"));
    }

    void cleanup()
    {
        PushService::resetForTesting();
        m_router.reset();
        m_daemon.reset();
        setLogSink(nullptr);
        m_log.clear();
        setClock(nullptr);
    }

    void chatNotificationGoesOutAsSpecified_data()
    {
        QTest::addColumn<bool>("mention");
        QTest::addColumn<QString>("ding");
        QTest::newRow("message") << false << QStringLiteral("sounds/mess.mp3");
        QTest::newRow("mention") << true << QStringLiteral("sounds/mention.mp3");
    }
    void chatNotificationGoesOutAsSpecified()
    {
        QFETCH(bool, mention);
        QFETCH(QString, ding);
        QVERIFY(ok(awaitTask(PushService::init())));
        QVERIFY(ok(awaitTask(PushService::showLocalMessage(QStringLiteral("Phòng Kỹ thuật"),
                                                           QStringLiteral("Bình: <b>xin chào</b>"),
                                                           QStringLiteral("g1"), mention))));
        QCOMPARE(m_daemon->notifies.size(), 1);
        const NotifyCall n = m_daemon->notifies.first();
        QCOMPARE(n.appName, QStringLiteral("Kestrovane"));
        QCOMPARE(n.replacesId, 0u);
        QCOMPARE(n.icon, QStringLiteral(KESTROVANE_TEST_ASSET_DIR "/logo/app_logo.png"));
        QCOMPARE(n.summary, QStringLiteral("Phòng Kỹ thuật"));
        QCOMPARE(n.body, QStringLiteral("Bình: <b>xin chào</b>")); // this server reads no markup
        QCOMPARE(n.actions, (QStringList{QStringLiteral("default"), QStringLiteral("Mở Kestrovane")}));
        QCOMPARE(n.hints.keys(), (QStringList{QStringLiteral("category"), QStringLiteral("suppress-sound"),
                                              QStringLiteral("urgency")}));
        QCOMPARE(n.hints.value(QStringLiteral("category")).toString(), QStringLiteral("im.received"));
        QCOMPARE(n.hints.value(QStringLiteral("urgency")).metaType().id(), int(QMetaType::UChar));
        QCOMPARE(n.hints.value(QStringLiteral("urgency")).toInt(), 1);
        QCOMPARE(n.hints.value(QStringLiteral("suppress-sound")).toBool(), true);
        QCOMPARE(n.timeout, -1);
        QCOMPARE(PushService::dingPlayer().source(), QUrl::fromLocalFile(assetPath(ding)));
        QCOMPARE(m_log.count(QStringLiteral("PushService: nền tảng không hỗ trợ FCM — chỉ dùng thông báo cục bộ.")), 1);
    }

    void markupIsEscapedForServersThatReadIt()
    {
        m_daemon->capabilities << QStringLiteral("body-markup");
        QVERIFY(ok(awaitTask(PushService::showTaskNotification(QStringLiteral("<i>Việc</i> & \"gấp\""),
                                                               QStringLiteral("<a href=\"x\">mở</a>"),
                                                               QStringLiteral("t1")))));
        QCOMPARE(m_daemon->notifies.size(), 1);
        const NotifyCall n = m_daemon->notifies.first();
        QCOMPARE(n.summary, QStringLiteral("&lt;i&gt;Việc&lt;/i&gt; &amp; &quot;gấp&quot;"));
        QCOMPARE(n.body, QStringLiteral("&lt;a href=&quot;x&quot;&gt;mở&lt;/a&gt;"));
        // Task notifications keep the server's own sound.
        QCOMPARE(n.hints.keys(), (QStringList{QStringLiteral("category"), QStringLiteral("urgency")}));
    }

    void fixedAndSameMillisecondIdsReplace()
    {
        const auto hint = awaitTask(PushService::showTestNotification());
        QVERIFY(hint && hint->ok());
        QCOMPARE(hint->value(), QStringLiteral("Đã gửi thông báo thử. Nếu không thấy banner, kiểm tra Trung tâm thông "
                                               "báo (góc phải trên) và chế độ Tập trung / Không làm phiền."));
        QVERIFY(awaitTask(PushService::showTestNotification()).has_value());
        QCOMPARE(m_daemon->notifies.size(), 2);
        QCOMPARE(m_daemon->notifies.at(0).summary, QStringLiteral("Kestrovane"));
        QCOMPARE(m_daemon->notifies.at(0).body,
                 QStringLiteral("Thông báo thử — nếu bạn thấy dòng này thì thông báo đã hoạt động."));
        QCOMPARE(m_daemon->notifies.at(1).replacesId, 1u); // 914 again replaces the one shown

        // Two chat notifications in the same millisecond share an id: the second replaces the first.
        QCOMPARE(PushService::newNotificationId(), int(1741168800123LL % 1073741824LL));
        QVERIFY(ok(awaitTask(PushService::showLocalMessage(QStringLiteral("A"), QStringLiteral("1"), QStringLiteral("g"), false))));
        QVERIFY(ok(awaitTask(PushService::showLocalMessage(QStringLiteral("A"), QStringLiteral("2"), QStringLiteral("g"), false))));
        QCOMPARE(m_daemon->notifies.at(2).replacesId, 0u);
        QCOMPARE(m_daemon->notifies.at(3).replacesId, 2u);
        m_clock.advance(1);
        QVERIFY(ok(awaitTask(PushService::showLocalMessage(QStringLiteral("A"), QStringLiteral("3"), QStringLiteral("g"), false))));
        QCOMPARE(m_daemon->notifies.at(4).replacesId, 0u);
    }

    void cancelNeverFails()
    {
        // Before init: nothing to withdraw, and no failure.
        QVERIFY(awaitTask([]() -> QCoro::Task<bool> {
                    co_await PushService::cancelAlarm();
                    co_await PushService::cancelCall();
                    co_return true;
                }()).value_or(false));
        QVERIFY(m_daemon->closed.isEmpty());
    }

    void failedShowPlaysNoDing()
    {
        const QUrl before = PushService::dingPlayer().source();
        m_daemon->failNotify = true;
        const auto r = awaitTask(PushService::showLocalMessage(QStringLiteral("A"), QStringLiteral("b"),
                                                               QStringLiteral("g1"), before.toString().contains(u"mess")));
        QVERIFY(r && !r->ok());
        QCOMPARE(PushService::dingPlayer().source(), before);
    }

    void clicksCountOnlyFromTheServiceForItsOwnIds()
    {
        PushService::attachNavigator(m_router.get());
        QVERIFY(ok(awaitTask(PushService::showLocalMessage(QStringLiteral("A"), QStringLiteral("b"), QStringLiteral("g1"), false))));
        const uint id = 1;

        // Another program on the bus cannot fake a click.
        QDBusConnection impostor = QDBusConnection::connectToBus(QDBusConnection::SessionBus, QStringLiteral("impostor"));
        QVERIFY(FakeNotificationDaemon::emitSignal(QStringLiteral("impostor"), QStringLiteral("ActionInvoked"),
                                                   {id, QStringLiteral("default")}));
        // Nor does the service's click on an id this client never issued.
        QVERIFY(m_daemon->clicked(77));
        QTest::qWait(200);
        QCOMPARE(m_raised, 0);

        QVERIFY(m_daemon->clicked(id));
        QTRY_COMPARE(m_raised, 1);
        settle();
        QCOMPARE(m_router->currentPath(), QStringLiteral("/chat/g1"));

        // Closed: a later click on that id is not taken.
        QVERIFY(FakeNotificationDaemon::emitSignal(QStringLiteral("fake-notification-daemon"),
                                                   QStringLiteral("NotificationClosed"), {id, 2u}));
        QTest::qWait(100);
        QVERIFY(m_daemon->clicked(id));
        QTest::qWait(200);
        QCOMPARE(m_raised, 1);
        QDBusConnection::disconnectFromBus(QStringLiteral("impostor"));
    }

    void tapBeforeTheRouterIsReplayedOnce()
    {
        PushService::handleTap(QStringLiteral("g1"));
        PushService::handleTap(QStringLiteral("g2"));
        QCOMPARE(m_raised, 2);
        settle();
        QCOMPARE(m_router->currentPath(), QStringLiteral("/chat"));
        PushService::attachNavigator(m_router.get());
        settle();
        QCOMPARE(m_router->currentPath(), QStringLiteral("/chat/g2"));
        QCOMPARE(m_router->stack().size(), 2);
        m_router->pop();
        PushService::attachNavigator(m_router.get()); // the same router: nothing to replay
        settle();
        QCOMPARE(m_router->currentPath(), QStringLiteral("/chat"));
    }

    void tapOnTheOpenChatOnlyRaises()
    {
        PushService::attachNavigator(m_router.get());
        m_router->push(QStringLiteral("/chat/g1"));
        const quint64 key = m_router->stack().last().key;
        PushService::handleTap(QStringLiteral("g1"));
        settle();
        QCOMPARE(m_raised, 1);
        QCOMPARE(m_router->stack().size(), 2);
        QCOMPARE(m_router->stack().last().key, key);
        PushService::handleTap(QString()); // the test notification: the window only
        settle();
        QCOMPARE(m_raised, 2);
        QCOMPARE(m_router->stack().last().key, key);
    }

    void taskTapDependsOnWindowWidth_data()
    {
        QTest::addColumn<double>("width");
        QTest::addColumn<QString>("selected");
        QTest::addColumn<QString>("path");
        QTest::newRow("wide") << 900.0 << QStringLiteral("t7") << QStringLiteral("/tasks");
        QTest::newRow("narrow") << 899.5 << QString() << QStringLiteral("/tasks/t7");
    }
    void taskTapDependsOnWindowWidth()
    {
        QFETCH(double, width);
        QFETCH(QString, selected);
        QFETCH(QString, path);
        ProviderContainer container;
        QString selectedId;
        PushService::setContainer(&container);
        PushService::setWindowWidthSource([width] { return std::optional<double>(width); });
        PushService::setTaskSelector([&](ProviderContainer &c, const QString &id) {
            QCOMPARE(&c, &container);
            selectedId = id;
        });
        PushService::attachNavigator(m_router.get());
        PushService::handleTap(QStringLiteral("task:t7"));
        settle();
        QCOMPARE(selectedId, selected);
        QCOMPARE(m_router->currentPath(), path);
    }

    void callAndUpdateTaps()
    {
        PushService::attachNavigator(m_router.get());
        PushService::handleTap(QStringLiteral("call:c1"));
        settle();
        const qsizetype depth = m_router->stack().size();
        QCOMPARE(m_router->currentPath(), QStringLiteral("/call/incoming/c1"));
        QVERIFY(PushService::shownIncomingCallIds().contains(QStringLiteral("c1")));
        PushService::handleTap(QStringLiteral("call:c1")); // its page is already open
        PushService::handleTap(QStringLiteral("call:"));
        settle();
        QCOMPARE(m_router->stack().size(), depth);

        PushService::handleTap(QStringLiteral("update:1.2.0"));
        settle();
        QCOMPARE(m_router->currentPath(), QStringLiteral("/whats-new"));
        QCOMPARE(m_router->currentBranch() >= 0 || m_router->stack().size() == 2, true);
    }

    void whatsNewWaitsForTheRouter()
    {
        PushService::openWhatsNew();
        PushService::attachNavigator(m_router.get());
        settle();
        QCOMPARE(m_router->currentPath(), QStringLiteral("/whats-new"));
    }

    void soundsPlayThroughTheAudioServer()
    {
        m_audio = std::make_unique<TestAudioServer>();
        if (!m_audio->available())
            QSKIP("no PulseAudio server reachable: playback not checked");
        SoundFx fx;
        QVERIFY(!fx.hasPlayer()); // created on first play
        fx.play(QStringLiteral("sounds/urgent.wav"), true, true);
        QVERIFY(fx.isLooping());
        QTRY_VERIFY_WITH_TIMEOUT(fx.isPlaying(), 5000);
        fx.stop();
        QVERIFY(!fx.isPlaying());
        fx.play(QStringLiteral("sounds/mention.mp3"));
        QVERIFY(!fx.isLooping());
        QTRY_VERIFY_WITH_TIMEOUT(fx.isPlaying(), 5000);
        QTRY_VERIFY_WITH_TIMEOUT(!fx.isPlaying(), 5000); // played once, then released
        QVERIFY(m_log.filter(QStringLiteral("SoundFx")).isEmpty());

        fx.play(QStringLiteral("sounds/none.mp3"));
        QCOMPARE(m_log.filter(QStringLiteral("SoundFx.play lỗi (sounds/none.mp3): ")).size(), 1);
    }
};

QTEST_GUILESS_MAIN(TestPushNotifications)
#include "tst_push_notifications.moc"
