#pragma once

#include <QDBusConnection>
#include <QNetworkInformation>
#include <QObject>

namespace kv {

// What the system already knows about the link, told at once rather than learnt from a missed
// heartbeat: after a resume from suspend (logind's PrepareForSleep(false)) and when the network comes
// back or changes (QNetworkInformation), the connections opened before are to be treated as dead.
// Start-up connects linkChanged() to SupabaseClient::reconnectNow(). Where logind or a network
// information backend is missing (a container, the tests) it hears nothing and does nothing.
class LinkWatch final : public QObject
{
    Q_OBJECT

public:
    // `bus`: where logind lives (the system bus; tests give a private one). `followNetwork`: load a
    // QNetworkInformation backend and follow it (tests report changes through the slots instead).
    LinkWatch(const QDBusConnection &bus, bool followNetwork, QObject *parent = nullptr);

    // Whether logind's sleep signal is being listened to.
    bool watchesSleep() const { return m_watchesSleep; }

public Q_SLOTS:
    // The network is reachable again after being down, or reachable another way (local, site,
    // online): linkChanged. Going down, and the first report, only set the starting point.
    void reachabilityChanged(QNetworkInformation::Reachability reachability);
    // Another medium (Wi-Fi to Ethernet) while reachable: linkChanged.
    void transportMediumChanged(QNetworkInformation::TransportMedium medium);

Q_SIGNALS:
    // `cause`: "resume" or "network", for the log.
    void linkChanged(const QString &cause);

private Q_SLOTS:
    void prepareForSleep(bool starting);

private:
    void followNetworkInformation();
    bool reachable() const;

    bool m_watchesSleep = false;
    QNetworkInformation::Reachability m_reachability = QNetworkInformation::Reachability::Unknown;
    QNetworkInformation::TransportMedium m_medium = QNetworkInformation::TransportMedium::Unknown;
};

} // namespace kv
