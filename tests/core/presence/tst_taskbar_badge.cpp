// The launcher badge: the exact "Update" signal on the session bus, sent only when the count changes,
// and one log line per failed count when there is no bus.

#include "await_task.h"
#include "test_env.h"

#include "services/badge/taskbar_badge_service.h"
#include "utils/log.h"

#include <QDBusConnection>
#include <QDBusArgument>
#include <QDBusMessage>
#include <QDBusPendingCall>
#include <QtTest>

using namespace kv;
using namespace kv::test;

class BadgeListener : public QObject
{
    Q_OBJECT
public:
    QList<QDBusMessage> updates;
public Q_SLOTS:
    void onUpdate(const QDBusMessage &m) { updates << m; }
};

class TestTaskbarBadge : public QObject
{
    Q_OBJECT

    BadgeListener m_listener;
    QStringList m_log;

    void update(int count)
    {
        awaitTask([](int c) -> QCoro::Task<bool> {
            co_await TaskbarBadgeService::update(c);
            co_return true;
        }(count));
    }
    // Signals are delivered asynchronously: a round trip to the bus lets any earlier one arrive.
    void drain()
    {
        QDBusConnection bus(QStringLiteral("badge-listener"));
        QDBusMessage ping = QDBusMessage::createMethodCall(QStringLiteral("org.freedesktop.DBus"),
                                                           QStringLiteral("/org/freedesktop/DBus"),
                                                           QStringLiteral("org.freedesktop.DBus"),
                                                           QStringLiteral("GetId"));
        QDBusPendingCall call = bus.asyncCall(ping);
        QVERIFY(QTest::qWaitFor([&] { return call.isFinished(); }, 5000));
        QTest::qWait(50);
    }

private Q_SLOTS:
    void initTestCase()
    {
        initTestEnvironment();
        QDBusConnection bus = QDBusConnection::connectToBus(QDBusConnection::SessionBus, QStringLiteral("badge-listener"));
        if (!bus.isConnected())
            QSKIP("needs a session bus: run under the README's test command (dbus-run-session)");
        QVERIFY(bus.connect(QString(), QStringLiteral("/com/kestrovane/kestrovane"),
                            QStringLiteral("com.canonical.Unity.LauncherEntry"), QStringLiteral("Update"),
                            &m_listener, SLOT(onUpdate(QDBusMessage))));
        setLogSink([this](const QString &l) { m_log << l; });
    }
    void cleanupTestCase() { setLogSink(nullptr); }

    void init()
    {
        TaskbarBadgeService::resetForTesting();
        m_listener.updates.clear();
        m_log.clear();
    }

    void sendsOnlyChangedCounts()
    {
        update(-3); // the first call always sends, 0 included
        QTRY_COMPARE(m_listener.updates.size(), 1);
        const QDBusMessage m = m_listener.updates.first();
        QCOMPARE(m.signature(), QStringLiteral("sa{sv}"));
        QCOMPARE(m.arguments().at(0).toString(), QStringLiteral("application://com.kestrovane.kestrovane.desktop"));
        const QVariantMap props = qdbus_cast<QVariantMap>(m.arguments().at(1));
        QCOMPARE(props.keys(), (QStringList{QStringLiteral("count"), QStringLiteral("count-visible")}));
        QCOMPARE(props.value(QStringLiteral("count")).metaType().id(), int(QMetaType::LongLong));
        QCOMPARE(props.value(QStringLiteral("count")).toLongLong(), 0);
        QCOMPARE(props.value(QStringLiteral("count-visible")).toBool(), false);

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
        TaskbarBadgeService::resetForTesting(QStringLiteral("unix:path=/nonexistent/kestrovane-bus"));
        update(2);
        QCOMPARE(m_log.size(), 1);
        QVERIFY(m_log.first().startsWith(QStringLiteral("TaskbarBadgeService._updateLinux lỗi: ")));
        update(2);
        QCOMPARE(m_log.size(), 1);
        update(3);
        QCOMPARE(m_log.size(), 2);
        drain();
        QVERIFY(m_listener.updates.isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestTaskbarBadge)
#include "tst_taskbar_badge.moc"
