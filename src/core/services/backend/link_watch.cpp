#include "services/backend/link_watch.h"

#include "utils/log.h"

namespace kv {

namespace {
constexpr QStringView kLinkLog = u"[link] ";
using Reachability = QNetworkInformation::Reachability;
using TransportMedium = QNetworkInformation::TransportMedium;
} // namespace

LinkWatch::LinkWatch(const QDBusConnection &bus, bool followNetwork, QObject *parent) : QObject(parent)
{
    if (bus.isConnected()) {
        QDBusConnection connection(bus);
        m_watchesSleep = connection.connect(QStringLiteral("org.freedesktop.login1"),
                                            QStringLiteral("/org/freedesktop/login1"),
                                            QStringLiteral("org.freedesktop.login1.Manager"),
                                            QStringLiteral("PrepareForSleep"), this, SLOT(prepareForSleep(bool)));
    }
    if (followNetwork) {
        // Loading a backend asks the network manager over D-Bus: not during start-up's first frame.
        QMetaObject::invokeMethod(this, &LinkWatch::followNetworkInformation, Qt::QueuedConnection);
    }
}

void LinkWatch::followNetworkInformation()
{
    if (!QNetworkInformation::loadBackendByFeatures(QNetworkInformation::Feature::Reachability))
        return;
    QNetworkInformation *info = QNetworkInformation::instance();
    if (!info)
        return;
    m_reachability = info->reachability();
    m_medium = info->transportMedium();
    connect(info, &QNetworkInformation::reachabilityChanged, this, &LinkWatch::reachabilityChanged);
    connect(info, &QNetworkInformation::transportMediumChanged, this, &LinkWatch::transportMediumChanged);
}

bool LinkWatch::reachable() const
{
    return m_reachability == Reachability::Local || m_reachability == Reachability::Site
           || m_reachability == Reachability::Online;
}

void LinkWatch::prepareForSleep(bool starting)
{
    if (starting)
        return;
    logLine(kLinkLog, QStringLiteral("resumed from sleep"));
    Q_EMIT linkChanged(QStringLiteral("resume"));
}

void LinkWatch::reachabilityChanged(Reachability reachability)
{
    const Reachability previous = std::exchange(m_reachability, reachability);
    if (previous == reachability || previous == Reachability::Unknown || !reachable())
        return;
    logLine(kLinkLog, QStringLiteral("network reachable again or changed"));
    Q_EMIT linkChanged(QStringLiteral("network"));
}

void LinkWatch::transportMediumChanged(TransportMedium medium)
{
    const TransportMedium previous = std::exchange(m_medium, medium);
    if (previous == medium || previous == TransportMedium::Unknown || medium == TransportMedium::Unknown
        || !reachable())
        return;
    logLine(kLinkLog, QStringLiteral("network medium changed"));
    Q_EMIT linkChanged(QStringLiteral("network"));
}

} // namespace kv
