#pragma once

#include <QDBusConnection>
#include <QProcess>
#include <QString>
#include <QTemporaryDir>

#include <memory>

namespace kv::test {

// A D-Bus daemon of the test's own, standing in for the system bus: its own configuration and socket in
// a private folder, so that a test can own names such as org.freedesktop.login1 without touching the
// session bus the other tests share. Stopped in stop() or the destructor, by its process.
class PrivateBus
{
public:
    PrivateBus() = default;
    ~PrivateBus();
    PrivateBus(const PrivateBus &) = delete;
    PrivateBus &operator=(const PrivateBus &) = delete;

    // Starts dbus-daemon and waits (up to 5 s) for its address.
    bool start();
    void stop();
    QString address() const { return m_address; }
    // A connection to this bus under `name` (disconnected again by stop()).
    QDBusConnection connect(const QString &name);

private:
    QProcess m_process;
    std::unique_ptr<QTemporaryDir> m_dir;
    QString m_address;
    QStringList m_connections;
};

} // namespace kv::test
