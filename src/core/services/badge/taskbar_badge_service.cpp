/*
 * Turns a count into a launcher signal on the session bus. update() clamps the count, compares it
 * with the one in the shared BadgeState and calls updateLinux() only for a change; that fetches
 * the connection and sends the message built by updateSignal(). BadgeState has no lock, so calls
 * have to come from one thread.
 */
#include "services/badge/taskbar_badge_service.h"

#include "utils/log.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QVariantMap>

namespace kv {

namespace {

const QString kConnectionName = QStringLiteral("kestrovane-launcher-badge");

struct BadgeState
{
    // No clamped count equals -1, so the first update is sent even when it is 0.
    qint64 current = -1;
    bool open = false;
    std::optional<QString> busAddress;
};

BadgeState &badge()
{
    static BadgeState s;
    return s;
}

// The connection, opened on first use and kept. One that could not be opened is dropped again, so
// that the next update tries anew (the bus may appear later in the session).
QDBusConnection busConnection()
{
    BadgeState &s = badge();
    if (s.open)
        return QDBusConnection(kConnectionName);
    QDBusConnection bus = s.busAddress ? QDBusConnection::connectToBus(*s.busAddress, kConnectionName)
                                       : QDBusConnection::connectToBus(QDBusConnection::SessionBus, kConnectionName);
    if (bus.isConnected())
        s.open = true;
    else
        QDBusConnection::disconnectFromBus(kConnectionName);
    // After a failure the name is dropped, but this object still carries lastError(), which
    // updateLinux() logs.
    return bus;
}

QDBusMessage updateSignal(qint64 count)
{
    QDBusMessage msg = QDBusMessage::createSignal(TaskbarBadgeService::kObjectPath, TaskbarBadgeService::kInterface,
                                                  QStringLiteral("Update"));
    QVariantMap props;
    props.insert(QStringLiteral("count"), QVariant::fromValue<qint64>(count));
    // A count of 0 is still sent, with this flag false, so that the launcher hides the number.
    props.insert(QStringLiteral("count-visible"), count > 0);
    msg << TaskbarBadgeService::kAppUri << props;
    return msg;
}

void updateLinux(qint64 count)
{
    const QDBusConnection bus = busConnection();
    QString error;
    if (!bus.isConnected())
        error = bus.lastError().isValid() ? bus.lastError().message() : QStringLiteral("không kết nối được session bus");
    else if (!bus.send(updateSignal(count)))
        error = bus.lastError().message();
    if (!error.isEmpty())
        logLine(u"", QStringLiteral("TaskbarBadgeService._updateLinux lỗi: ") + error);
}

} // namespace

QCoro::Task<> TaskbarBadgeService::update(int count)
{
    const qint64 c = count < 0 ? 0 : count;
    BadgeState &s = badge();
    if (c == s.current)
        co_return;
    // Stored before the send: after a failed send the same count is not sent again, only a
    // different one.
    s.current = c;
    updateLinux(c);
}

void TaskbarBadgeService::resetForTesting(std::optional<QString> busAddress)
{
    BadgeState &s = badge();
    if (s.open)
        QDBusConnection::disconnectFromBus(kConnectionName);
    // This also clears open, so the disconnect has to come before it and the new address after it.
    s = BadgeState{};
    s.busAddress = std::move(busAddress);
}

} // namespace kv
