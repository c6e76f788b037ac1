// The launcher badge: the exact "Update" signal on the session bus, sent only when the count changes,
// and one log line per failed count when there is no bus.

#include "await_task.h"
#include "test_env.h"

#include "services/badge/taskbar_badge_service.h"
#include "utils/log.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusReply>
#include <QDBusArgument>
#include <QDBusMessage>
#include <QDBusPendingCall>
#include <QProcess>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QtTest>

using namespace kv;
using namespace kv::test;

// Keeps the updates this process sent: other programs on the shared test bus (the app's views, run at
// the same time) update the same launcher entry.
class BadgeListener : public QObject
{
    Q_OBJECT
public:
    // The name must be that of the connection the signals arrive on, because the slot asks the
    // same bus who the sender is. The default is the session bus connection opened in
    // initTestCase(); a test with a private bus passes its own name.
    explicit BadgeListener(QString connection = QStringLiteral("badge-listener")) : m_connection(std::move(connection)) {}
    QList<QDBusMessage> updates;
public Q_SLOTS:
    void onUpdate(const QDBusMessage &m)
    {
        // Sender names are given out by each bus daemon, so the lookup has to go to the bus that
        // delivered the message. An invalid reply, for example when the sender has already left
        // the bus, drops the update.
        const QDBusReply<uint> pid = QDBusConnection(m_connection).interface()->servicePid(m.service());
        if (pid.isValid() && qint64(pid.value()) == QCoreApplication::applicationPid())
            updates << m;
    }

private:
    QString m_connection;
};

// The tests drive the service through update(), then compare what arrived in m_listener with what
// was logged in m_log. Both lists are cleared before each test.
class TestTaskbarBadge : public QObject
{
    Q_OBJECT

    BadgeListener m_listener;
    QStringList m_log;

    void update(int count)
    {
        // The count is passed as a parameter and not captured: a coroutine copies its parameters
        // into its own frame, while captures live in the lambda object, which is a temporary here.
        awaitTask([](int c) -> QCoro::Task<bool> {
            co_await TaskbarBadgeService::update(c);
            co_return true;
        }(count));
    }
    // Signals are delivered asynchronously: a round trip to the bus lets any earlier one arrive.
    void drain(const QString &connection = QStringLiteral("badge-listener"))
    {
        QDBusConnection bus(connection);
        // GetId is answered by the bus daemon itself, so the round trip depends on no other
        // service.
        QDBusMessage ping = QDBusMessage::createMethodCall(QStringLiteral("org.freedesktop.DBus"),
                                                           QStringLiteral("/org/freedesktop/DBus"),
                                                           QStringLiteral("org.freedesktop.DBus"),
                                                           QStringLiteral("GetId"));
        // The call is asynchronous so that the wait below runs the event loop, which also delivers
        // signals that came in before the reply.
        QDBusPendingCall call = bus.asyncCall(ping);
        QVERIFY(QTest::qWaitFor([&] { return call.isFinished(); }, 5000));
        QTest::qWait(50);
    }

private Q_SLOTS:
    void initTestCase()
    {
        initTestEnvironment();
        // The listener has a named connection of its own, and the name must match the default of
        // BadgeListener.
        QDBusConnection bus = QDBusConnection::connectToBus(QDBusConnection::SessionBus, QStringLiteral("badge-listener"));
        KV_REQUIRE_SESSION_BUS(bus.isConnected());
        // The empty service name accepts the signal from any sender, which is why onUpdate()
        // filters by process.
        QVERIFY(bus.connect(QString(), QStringLiteral("/com/kestrovane/kestrovane"),
                            QStringLiteral("com.canonical.Unity.LauncherEntry"), QStringLiteral("Update"),
                            &m_listener, SLOT(onUpdate(QDBusMessage))));
        // The sink captures this object, so cleanupTestCase() has to detach it before the object
        // is destroyed.
        setLogSink([this](const QString &l) { m_log << l; });
    }
    void cleanupTestCase() { setLogSink(nullptr); }

    void init()
    {
        // The service remembers the last count between calls. Without the reset, a test that
        // starts with the count the previous one ended on would see no signal.
        TaskbarBadgeService::resetForTesting();
        m_listener.updates.clear();
        m_log.clear();
    }

    void sendsOnlyChangedCounts()
    {
        // The negative count goes out as 0 with the badge hidden, as the checks below show.
        update(-3); // the first call always sends, 0 included
        QTRY_COMPARE(m_listener.updates.size(), 1);
        const QDBusMessage m = m_listener.updates.first();
        QCOMPARE(m.signature(), QStringLiteral("sa{sv}"));
        QCOMPARE(m.arguments().at(0).toString(), QStringLiteral("application://com.kestrovane.kestrovane.desktop"));
        // The nested map arrives as an undecoded QDBusArgument, so it needs qdbus_cast and not
        // toMap().
        const QVariantMap props = qdbus_cast<QVariantMap>(m.arguments().at(1));
        QCOMPARE(props.keys(), (QStringList{QStringLiteral("count"), QStringLiteral("count-visible")}));
        // toLongLong() would accept a 32-bit value as well, so the 64-bit type on the wire is
        // checked separately.
        QCOMPARE(props.value(QStringLiteral("count")).metaType().id(), int(QMetaType::LongLong));
        QCOMPARE(props.value(QStringLiteral("count")).toLongLong(), 0);
        QCOMPARE(props.value(QStringLiteral("count-visible")).toBool(), false);

        // After -3 was sent as 0, this 0 is no change, the first 5 is sent and the second is not:
        // two updates in total.
        update(0);
        update(5);
        update(5);
        drain();
        QCOMPARE(m_listener.updates.size(), 2);
        const QVariantMap five = qdbus_cast<QVariantMap>(m_listener.updates.at(1).arguments().at(1));
        QCOMPARE(five.value(QStringLiteral("count")).toLongLong(), 5);
        QCOMPARE(five.value(QStringLiteral("count-visible")).toBool(), true);
        QVERIFY(m_log.isEmpty());
    }

    void noBusIsLoggedOncePerCount()
    {
        // Nothing listens at this path, so connecting fails and the service takes its error path.
        TaskbarBadgeService::resetForTesting(QStringLiteral("unix:path=/nonexistent/kestrovane-bus"));
        update(2);
        QCOMPARE(m_log.size(), 1);
        QVERIFY(m_log.first().startsWith(QStringLiteral("TaskbarBadgeService._updateLinux lỗi: ")));
        // The same count again adds no line although it was not delivered; 2, 2, 3 gives two
        // lines.
        update(2);
        QCOMPARE(m_log.size(), 1);
        update(3);
        QCOMPARE(m_log.size(), 2);
        // The session bus listener must stay empty too: a failed private address must not fall
        // back to the session bus.
        drain();
        QVERIFY(m_listener.updates.isEmpty());
    }

    // No bus at the first update: the next count connects again, and reaches a bus started meanwhile.
    void busThatComesUpLaterIsUsedByTheNextCount()
    {
        QTemporaryDir dir;
        const QString address = QStringLiteral("unix:path=") + dir.filePath(QStringLiteral("bus"));
        TaskbarBadgeService::resetForTesting(address);
        update(2);
        QCOMPARE(m_log.size(), 1);

        QProcess daemon;
        // With --nofork the daemon stays the child process that terminate() reaches, and the
        // address it prints tells that it is up.
        daemon.start(QStringLiteral("dbus-daemon"), {QStringLiteral("--session"), QStringLiteral("--nofork"),
                                                     QStringLiteral("--print-address"), QStringLiteral("--address=") + address});
        QVERIFY2(daemon.waitForReadyRead(10000), "dbus-daemon did not start");
        // Runs on a failed check as well, and before daemon is destroyed because it is declared
        // after it. The service and the listener let go of the bus before the daemon stops.
        auto stop = qScopeGuard([&daemon] {
            TaskbarBadgeService::resetForTesting();
            QDBusConnection::disconnectFromBus(QStringLiteral("badge-late-listener"));
            daemon.terminate();
            daemon.waitForFinished(5000);
        });
        QDBusConnection bus = QDBusConnection::connectToBus(address, QStringLiteral("badge-late-listener"));
        QVERIFY(bus.isConnected());
        BadgeListener late(QStringLiteral("badge-late-listener"));
        QVERIFY(bus.connect(QString(), TaskbarBadgeService::kObjectPath, TaskbarBadgeService::kInterface,
                            QStringLiteral("Update"), &late, SLOT(onUpdate(QDBusMessage))));
        drain(QStringLiteral("badge-late-listener")); // the match rule is in place

        update(3);
        // The one line is still the failure for count 2; count 3 went out without an error.
        QCOMPARE(m_log.size(), 1);
        QTRY_COMPARE(late.updates.size(), 1);
        QCOMPARE(qdbus_cast<QVariantMap>(late.updates.first().arguments().at(1)).value(QStringLiteral("count")).toLongLong(), 3);
    }
};

QTEST_GUILESS_MAIN(TestTaskbarBadge)
#include "tst_taskbar_badge.moc"
