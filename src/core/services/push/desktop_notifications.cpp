#include "services/push/desktop_notifications.h"

#include "services/push/notification_text.h"

#include <QDBusMessage>
#include <QDBusPendingCall>
#include <QVariantMap>

#include <QCoro/QCoroDBus>

namespace kv {

namespace {

QDBusMessage methodCall(const QString &method)
{
    return QDBusMessage::createMethodCall(DesktopNotifications::kService, DesktopNotifications::kPath,
                                          DesktopNotifications::kInterface, method);
}

QVariantMap hintsFor(const NotificationDetails &d)
{
    QVariantMap hints;
    if (!d.category.isEmpty())
        hints.insert(QStringLiteral("category"), d.category);
    hints.insert(QStringLiteral("urgency"), QVariant::fromValue<uchar>(static_cast<uchar>(d.urgency)));
    if (d.suppressSound)
        hints.insert(QStringLiteral("suppress-sound"), true);
    return hints;
}

QDBusMessage capabilitiesCall()
{
    return methodCall(QStringLiteral("GetCapabilities"));
}

bool advertisesBodyMarkup(const QDBusMessage &reply)
{
    return reply.type() == QDBusMessage::ReplyMessage && !reply.arguments().isEmpty()
           && reply.arguments().constFirst().toStringList().contains(QStringLiteral("body-markup"));
}

QDBusMessage closeCall(uint serverId)
{
    QDBusMessage call = methodCall(QStringLiteral("CloseNotification"));
    call << serverId;
    return call;
}

bool connectSignal(QDBusConnection &bus, const char *member, QObject *receiver, const char *slot)
{
    return bus.connect(QString(), DesktopNotifications::kPath, DesktopNotifications::kInterface,
                       QString::fromLatin1(member), receiver, slot);
}

Error busError(const QDBusMessage &reply)
{
    return Error::other(reply.errorName() + QStringLiteral(": ") + reply.errorMessage());
}

Error notConnected(const QDBusConnection &bus)
{
    const QDBusError e = bus.lastError();
    return Error::other(e.isValid() ? e.message() : QStringLiteral("session bus không khả dụng"));
}

} // namespace

static QDBusMessage notifyCall(const DesktopNotifications::Settings &settings, uint replacesId, const QString &title,
                        const QString &body, const NotificationDetails &details)
{
    QDBusMessage call = methodCall(QStringLiteral("Notify"));
    call << settings.appName << replacesId << settings.iconPath << title << body
         << QStringList{DesktopNotifications::kDefaultAction, settings.defaultActionLabel} << hintsFor(details)
         << qint32(details.expireTimeoutMs);
    return call;
}

NotificationDetails NotificationDetails::message()
{
    return {QStringLiteral("im.received"), NotificationUrgency::Normal, false, -1};
}

NotificationDetails NotificationDetails::inAppMessage()
{
    return {QStringLiteral("im.received"), NotificationUrgency::Normal, true, -1};
}

NotificationDetails NotificationDetails::buzz()
{
    return {QStringLiteral("im.received"), NotificationUrgency::Critical, true, -1};
}

NotificationDetails NotificationDetails::alarm()
{
    return {QString(), NotificationUrgency::Critical, true, 0};
}

DesktopNotifications::DesktopNotifications(QDBusConnection bus, Settings settings, QObject *parent)
    : QObject(parent), m_bus(std::move(bus)), m_settings(std::move(settings))
{
}

QCoro::Task<Result<void>> DesktopNotifications::initialize()
{
    if (!m_bus.isConnected())
        co_return notConnected(m_bus);
    if (!m_connected) {
        // Any sender: issued() checks each signal against the service that issued the notification.
        m_connected = connectSignal(m_bus, "ActionInvoked", this, SLOT(onActionInvoked(QDBusMessage)))
                      && connectSignal(m_bus, "NotificationClosed", this, SLOT(onNotificationClosed(QDBusMessage)));
        if (!m_connected)
            co_return notConnected(m_bus);
    }
    QPointer<DesktopNotifications> self(this);
    const QDBusMessage call = capabilitiesCall();
    QDBusPendingCall pending = m_bus.asyncCall(call);
    const QDBusMessage reply = co_await pending;
    if (!self)
        co_return Error::cancelled();
    m_bodyMarkup = advertisesBodyMarkup(reply);
    co_return Result<void>();
}

QCoro::Task<Result<void>> DesktopNotifications::show(int id, QString title, QString body,
                                                     NotificationDetails details, QString payload)
{
    if (!m_bus.isConnected())
        co_return notConnected(m_bus);
    if (m_bodyMarkup) {
        title = escapeNotificationMarkup(title);
        body = escapeNotificationMarkup(body);
    }
    const QDBusMessage call = notifyCall(m_settings, m_serverIdOf.value(id, 0u), title, body, details);
    QPointer<DesktopNotifications> self(this);
    QDBusPendingCall pending = m_bus.asyncCall(call);
    const QDBusMessage reply = co_await pending;
    if (!self)
        co_return Error::cancelled();
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
        co_return busError(reply);
    const uint serverId = reply.arguments().constFirst().toUInt();
    if (const auto previous = m_serverIdOf.constFind(id); previous != m_serverIdOf.cend() && *previous != serverId)
        m_shown.remove(*previous);
    m_serverIdOf.insert(id, serverId);
    m_shown.insert(serverId, Shown{id, reply.service(), payload});
    co_return Result<void>();
}

QCoro::Task<> DesktopNotifications::cancel(int id)
{
    const auto it = m_serverIdOf.constFind(id);
    if (it == m_serverIdOf.cend() || !m_bus.isConnected())
        co_return;
    const uint serverId = *it;
    forget(serverId);
    const QDBusMessage call = closeCall(serverId);
    QDBusPendingCall pending = m_bus.asyncCall(call);
    co_await pending;
}

const DesktopNotifications::Shown *DesktopNotifications::issued(const QDBusMessage &message, uint serverId) const
{
    const auto it = m_shown.constFind(serverId);
    if (it == m_shown.cend() || it->owner.isEmpty() || message.service() != it->owner)
        return nullptr;
    return &*it;
}

void DesktopNotifications::forget(uint serverId)
{
    const auto it = m_shown.constFind(serverId);
    if (it == m_shown.cend())
        return;
    if (m_serverIdOf.value(it->programId) == serverId)
        m_serverIdOf.remove(it->programId);
    m_shown.erase(it);
}

void DesktopNotifications::onActionInvoked(const QDBusMessage &message)
{
    const QVariantList args = message.arguments();
    if (args.size() < 2)
        return;
    const uint serverId = args.at(0).toUInt();
    if (args.at(1).toString() != kDefaultAction)
        return;
    const Shown *shown = issued(message, serverId);
    if (!shown)
        return;
    const QString payload = shown->payload;
    Q_EMIT activated(payload);
}

void DesktopNotifications::onNotificationClosed(const QDBusMessage &message)
{
    const QVariantList args = message.arguments();
    if (args.isEmpty())
        return;
    const uint serverId = args.at(0).toUInt();
    if (issued(message, serverId))
        forget(serverId);
}

} // namespace kv
