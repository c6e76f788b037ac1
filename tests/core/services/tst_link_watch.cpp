// The link watch: logind's PrepareForSleep(false) on a private stand-in for the system bus, and the
// network's reachability and medium as QNetworkInformation reports them, tell the client to reconnect;
// going to sleep, losing the network or hearing the same again do not. Without the services nothing
// happens.
#include "private_bus.h"
#include "test_env.h"

#include "services/backend/link_watch.h"

#include <QDBusMessage>
#include <QSignalSpy>
#include <QTest>

using namespace kv;
using Reachability = QNetworkInformation::Reachability;
using TransportMedium = QNetworkInformation::TransportMedium;

class TestLinkWatch : public QObject
{
    Q_OBJECT

private:
    // Started once in initTestCase and shared by all rows. What a row changes on it, the
    // link-watch connection, is dropped again at the end of that row.
    kv::test::PrivateBus m_bus;

    // Sends PrepareForSleep from the connection that owns logind's name.
    bool emitPrepareForSleep(bool starting)
    {
        // Path, interface and member are the ones logind uses for this signal. D-Bus subscriptions
        // match on these strings, so a changed letter here would make the signal pass the watch
        // unnoticed.
        QDBusMessage m = QDBusMessage::createSignal(QStringLiteral("/org/freedesktop/login1"),
                                                    QStringLiteral("org.freedesktop.login1.Manager"),
                                                    QStringLiteral("PrepareForSleep"));
        // True is what logind sends just before the machine sleeps, false after it has woken up.
        m.setArguments({starting});
        // Finds the connection by the name initTestCase gave it. A true result means only that the
        // message was queued, not that the watch has received it.
        return QDBusConnection(QStringLiteral("fake-logind")).send(m);
    }

private Q_SLOTS:
    void initTestCase()
    {
        kv::test::initTestEnvironment();
        QVERIFY(m_bus.start());
        QDBusConnection logind = m_bus.connect(QStringLiteral("fake-logind"));
        QVERIFY(logind.isConnected());
        // A subscription that names logind as the sender accepts signals only from the owner of
        // this bus name, so the fake has to own it before any row sends.
        QVERIFY(logind.registerService(QStringLiteral("org.freedesktop.login1")));
    }
    void cleanupTestCase() { m_bus.stop(); }

    // Events: "sleep", "wake", "net:<reachability>" or "medium:<medium>", in order.
    void eventsThatReconnect_data()
    {
        QTest::addColumn<QStringList>("events");
        QTest::addColumn<int>("reconnects");
        QTest::newRow("resume from sleep") << QStringList{QStringLiteral("sleep"), QStringLiteral("wake")} << 1;
        QTest::newRow("going to sleep") << QStringList{QStringLiteral("sleep")} << 0;
        // The first online is only the baseline and the loss counts nothing, so the one reconnect
        // comes from the second online.
        QTest::newRow("network back")
            << QStringList{QStringLiteral("net:online"), QStringLiteral("net:disconnected"), QStringLiteral("net:online")} << 1;
        QTest::newRow("network lost") << QStringList{QStringLiteral("net:online"), QStringLiteral("net:disconnected")} << 0;
        // There is no loss in between: moving from one reachable state to another is enough.
        QTest::newRow("reachable another way") << QStringList{QStringLiteral("net:site"), QStringLiteral("net:online")} << 1;
        QTest::newRow("first report only") << QStringList{QStringLiteral("net:online")} << 0;
        QTest::newRow("same report again") << QStringList{QStringLiteral("net:online"), QStringLiteral("net:online")} << 0;
        // The first medium, wifi, is a baseline like the first reachability; ethernet then differs
        // from it, which makes 1 and not 2.
        QTest::newRow("other medium while online")
            << QStringList{QStringLiteral("net:online"), QStringLiteral("medium:wifi"), QStringLiteral("medium:ethernet")} << 1;
        QTest::newRow("other medium while offline")
            << QStringList{QStringLiteral("net:online"), QStringLiteral("net:disconnected"), QStringLiteral("medium:wifi"),
                           QStringLiteral("medium:ethernet")}
            << 0;
    }

    void eventsThatReconnect()
    {
        QFETCH(QStringList, events);
        QFETCH(int, reconnects);
        // A word missing from these tables would not fail: value() would return the enumerator
        // with value zero. New rows must use the words listed here.
        static const QHash<QString, Reachability> reachability{{QStringLiteral("online"), Reachability::Online},
                                                               {QStringLiteral("site"), Reachability::Site},
                                                               {QStringLiteral("disconnected"), Reachability::Disconnected}};
        static const QHash<QString, TransportMedium> medium{{QStringLiteral("wifi"), TransportMedium::WiFi},
                                                            {QStringLiteral("ethernet"), TransportMedium::Ethernet}};

        // Each row gets a new watch, so no earlier reachability or medium serves as its baseline.
        LinkWatch watch(m_bus.connect(QStringLiteral("link-watch")), false);
        // Without this check a watch that never subscribed would still pass the rows that expect
        // 0.
        QVERIFY(watch.watchesSleep());
        QSignalSpy changed(&watch, &LinkWatch::linkChanged);
        // mid(4) cuts off "net:" and mid(7) cuts off "medium:", so "net:site" looks up "site". The
        // network events are direct calls; only sleep and wake travel over the bus.
        for (const QString &e : std::as_const(events)) {
            if (e == QLatin1String("sleep") || e == QLatin1String("wake"))
                QVERIFY(emitPrepareForSleep(e == QLatin1String("sleep")));
            else if (e.startsWith(QLatin1String("net:")))
                watch.reachabilityChanged(reachability.value(e.mid(4)));
            else
                watch.transportMediumChanged(medium.value(e.mid(7)));
        }
        // Bus signals arrive asynchronously: give a missing one time to show.
        if (reconnects > 0)
            QTRY_COMPARE(changed.count(), reconnects);
        else
            QTest::qWait(200);
        // This is the real check for the rows that expect 0, once the 200 ms have passed.
        QCOMPARE(changed.count(), reconnects);
        // Frees the connection name, so that the next row can open a new connection under it.
        QDBusConnection::disconnectFromBus(QStringLiteral("link-watch"));
    }

    void withoutServicesNothingHappens()
    {
        // No connection was registered under this name, so Qt hands out a disconnected one, as if
        // there were no system bus.
        LinkWatch watch(QDBusConnection(QStringLiteral("no-such-bus")), true);
        QSignalSpy changed(&watch, &LinkWatch::linkChanged);
        QVERIFY(!watch.watchesSleep());
        QTest::qWait(200); // the network backend, where one loads, is followed from the next turn
        QCOMPARE(changed.count(), 0);
    }
};

QTEST_GUILESS_MAIN(TestLinkWatch)
#include "tst_link_watch.moc"
