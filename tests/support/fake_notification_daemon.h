/*
 * Plays the desktop's notification server for a client under test. Qt exports the public slots as
 * D-Bus methods, so a client's Notify call runs as an ordinary slot and its arguments land in a
 * list the test reads. start() has to come first, because the connection name it stores is how
 * clicked() and stop() find the bus connection again. Signals go the other way, built by hand in
 * emitSignal().
 */
#pragma once

// A notification service for tests: owns "org.freedesktop.Notifications" on the session bus through a
// connection of its own and records every call the client makes, with the arguments as they came
// over the bus.

#include <QDBusConnection>
#include <QDBusContext>
#include <QDBusMessage>
#include <QObject>
#include <QStringList>
#include <QVariantMap>

namespace kv::test {

struct NotifyCall
{
    QString appName;
    uint replacesId = 0;
    QString icon;
    QString summary;
    QString body;
    QStringList actions;
    QVariantMap hints;
    int timeout = 0;
};

// QDBusContext is what lets a slot answer with a D-Bus error, and the class info gives the
// exported slots the interface name that clients call.
class FakeNotificationDaemon : public QObject, protected QDBusContext
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Notifications")

public:
    QList<NotifyCall> notifies;
    QList<uint> closed;
    QStringList capabilities{QStringLiteral("actions"), QStringLiteral("body")};
    // While true, Notify answers with an error, records nothing and uses up no id.
    bool failNotify = false;
    // Starts at 1 because a replacesId of 0 means "a new notification".
    uint nextId = 1;

    // Connects under `connectionName` and takes the service name; false when there is no bus.
    bool start(const QString &connectionName = QStringLiteral("fake-notification-daemon"))
    {
        m_name = connectionName;
        QDBusConnection bus = QDBusConnection::connectToBus(QDBusConnection::SessionBus, m_name);
        // The object goes up before the name is taken, so a client that sees the name appear finds
        // something to call. This is also false when another process already owns the name.
        return bus.isConnected() && bus.registerObject(QStringLiteral("/org/freedesktop/Notifications"), this,
                                                       QDBusConnection::ExportAllSlots)
               && bus.registerService(QStringLiteral("org.freedesktop.Notifications"));
    }
    void stop()
    {
        QDBusConnection bus(m_name);
        bus.unregisterService(QStringLiteral("org.freedesktop.Notifications"));
        bus.unregisterObject(QStringLiteral("/org/freedesktop/Notifications"));
        QDBusConnection::disconnectFromBus(m_name);
    }
    ~FakeNotificationDaemon() override { stop(); }

    // Sends ActionInvoked / NotificationClosed from this service's connection, or from another one.
    static bool emitSignal(const QString &connectionName, const QString &member, const QVariantList &args)
    {
        QDBusMessage m = QDBusMessage::createSignal(QStringLiteral("/org/freedesktop/Notifications"),
                                                    QStringLiteral("org.freedesktop.Notifications"), member);
        m.setArguments(args);
        // True means the message was queued for sending, not that a client received it.
        return QDBusConnection(connectionName).send(m);
    }
    bool clicked(uint id) { return emitSignal(m_name, QStringLiteral("ActionInvoked"), {id, QStringLiteral("default")}); }

public Q_SLOTS:
    uint Notify(const QString &appName, uint replacesId, const QString &icon, const QString &summary,
                const QString &body, const QStringList &actions, const QVariantMap &hints, int timeout)
    {
        if (failNotify) {
            // The error reply replaces the normal one, so the 0 below is not sent to the client.
            sendErrorReply(QDBusError::Failed, QStringLiteral("refused by the test"));
            return 0;
        }
        notifies << NotifyCall{appName, replacesId, icon, summary, body, actions, hints, timeout};
        // A replacement keeps its id: a new call gets 1, replacing 1 answers 1 again, and the next
        // new call gets 2.
        return replacesId != 0 ? replacesId : nextId++;
    }
    QStringList GetCapabilities() { return capabilities; }
    // Only records the id; a test that wants NotificationClosed sends it through emitSignal().
    void CloseNotification(uint id) { closed << id; }
    QString GetServerInformation(QString &vendor, QString &version, QString &specVersion)
    {
        vendor = QStringLiteral("test");
        version = QStringLiteral("1");
        specVersion = QStringLiteral("1.2");
        return QStringLiteral("fake");
    }

private:
    QString m_name;
};

} // namespace kv::test
