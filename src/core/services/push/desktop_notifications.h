#pragma once

#include "utils/result.h"

#include <QDBusConnection>
#include <QHash>
#include <QObject>
#include <QString>

#include <QCoro/QCoroTask>

class QDBusMessage;

namespace kv {

enum class NotificationUrgency : uchar { Low = 0, Normal = 1, Critical = 2 };

// How a notification is presented: category hint, urgency, sound and time-out.
struct NotificationDetails
{
    QString category; // "im.received", or empty for none
    NotificationUrgency urgency = NotificationUrgency::Normal;
    bool suppressSound = false; // the server's own sound is suppressed (the app plays its own)
    int expireTimeoutMs = -1;   // -1: the server's default; 0: never expires

    static NotificationDetails message();      // tasks, tests, plain remote messages
    static NotificationDetails inAppMessage(); // chat messages: the app plays the ding
    static NotificationDetails buzz();
    static NotificationDetails alarm();
};

// A client of the freedesktop Desktop Notifications service ("org.freedesktop.Notifications") on a
// bus. It shows notifications under this program's ids, replacing one still shown under the same id,
// and reports a click on one (its default action) with the payload it was shown with.
//
// Only signals sent by the service that issued a notification, for a notification this client
// issued, are taken: another program on the bus cannot fake a click. Summary and body are escaped
// when the server reads body markup. Every call is asynchronous (a blocking call to a service in the
// same thread would wait for its time-out).
class DesktopNotifications : public QObject
{
    Q_OBJECT

public:
    static inline const QString kService = QStringLiteral("org.freedesktop.Notifications");
    static inline const QString kPath = QStringLiteral("/org/freedesktop/Notifications");
    static inline const QString kInterface = QStringLiteral("org.freedesktop.Notifications");
    static inline const QString kDefaultAction = QStringLiteral("default");

    struct Settings
    {
        QString appName;
        QString iconPath;           // absolute; empty for none
        QString defaultActionLabel; // label of the "default" action
    };

    DesktopNotifications(QDBusConnection bus, Settings settings, QObject *parent = nullptr);

    // Listens for the service's signals and reads its capabilities. Fails when the bus is not
    // connected; a service that does not answer the capability query counts as reading no markup.
    QCoro::Task<Result<void>> initialize();

    // Shows (or replaces) the notification of program id `id`.
    QCoro::Task<Result<void>> show(int id, QString title, QString body, NotificationDetails details,
                                   QString payload);
    // Withdraws the notification of program id `id` if it is shown. Never fails.
    QCoro::Task<> cancel(int id);

    bool readsBodyMarkup() const { return m_bodyMarkup; }

Q_SIGNALS:
    // The notification's default action was invoked (it was clicked).
    void activated(const QString &payload);

private Q_SLOTS:
    void onActionInvoked(const QDBusMessage &message);
    void onNotificationClosed(const QDBusMessage &message);

private:
    struct Shown
    {
        int programId = 0;
        QString owner; // unique bus name of the service that issued the notification
        QString payload;
    };
    const Shown *issued(const QDBusMessage &message, uint serverId) const;
    void forget(uint serverId);

    QDBusConnection m_bus;
    Settings m_settings;
    bool m_connected = false;
    bool m_bodyMarkup = false;
    QHash<int, uint> m_serverIdOf; // program id → server id, while shown
    QHash<uint, Shown> m_shown;    // server id → what this client showed
};

} // namespace kv
