/*
 * Runs a throwaway dbus-daemon for one test. start() writes a configuration into a temporary
 * folder, launches the daemon on it and reads the address it prints; connect() then opens named
 * connections to that address. stop() undoes this in reverse and also runs first in start(), so
 * one object can be started repeatedly.
 */
#include "private_bus.h"

#include <QDeadlineTimer>
#include <QFile>

#include <csignal>
#include <sys/prctl.h>

namespace kv::test {

namespace {
// Anyone may own any name and send anything: the bus exists for one test only.
QByteArray config(const QString &socketDir)
{
    // `unix:dir=` lets the daemon pick a socket name inside the folder, which is why start() has
    // to read the address back.
    return "<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN\"\n"
           " \"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n"
           "<busconfig>\n"
           "  <type>system</type>\n"
           "  <listen>unix:dir="
           + socketDir.toUtf8()
           + "</listen>\n"
             "  <auth>EXTERNAL</auth>\n"
             "  <policy context=\"default\">\n"
             "    <allow user=\"*\"/>\n"
             "    <allow own=\"*\"/>\n"
             "    <allow send_type=\"*\"/>\n"
             "    <allow receive_type=\"*\"/>\n"
             "  </policy>\n"
             "</busconfig>\n";
}
} // namespace

PrivateBus::~PrivateBus()
{
    stop();
}

bool PrivateBus::start()
{
    stop();
    m_dir = std::make_unique<QTemporaryDir>();
    if (!m_dir->isValid())
        return false;
    const QString configPath = m_dir->filePath(QStringLiteral("bus.conf"));
    QFile file(configPath);
    if (!file.open(QIODevice::WriteOnly) || file.write(config(m_dir->path())) < 0)
        return false;
    // Closing flushes the buffered text; the daemon must find the whole file.
    file.close();

    m_process.setProgram(QStringLiteral("dbus-daemon"));
    // Without forking, the daemon stays the very process that m_process tracks and stop() can end.
    // The address goes to descriptor 1, the standard output read below.
    m_process.setArguments({QStringLiteral("--config-file=") + configPath, QStringLiteral("--nofork"),
                            QStringLiteral("--print-address=1")});
    m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    // Runs in the child before exec and survives it: if the test dies without reaching the
    // destructor, the kernel ends the daemon.
    m_process.setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGTERM); });
    m_process.start();
    if (!m_process.waitForStarted(5000))
        return false;
    QDeadlineTimer deadline(5000);
    while (!m_process.canReadLine()) {
        // All reads share one 5 s budget: after a partial line at 2 s, about 3 s remain. The
        // minimum of 1 keeps the timeout from becoming -1, which Qt takes as no limit. A daemon
        // that exits early also ends the wait.
        if (deadline.hasExpired() || !m_process.waitForReadyRead(int(qMax<qint64>(1, deadline.remainingTime())))) {
            stop();
            return false;
        }
    }
    m_address = QString::fromUtf8(m_process.readLine()).trimmed();
    return !m_address.isEmpty();
}

void PrivateBus::stop()
{
    for (const QString &name : std::as_const(m_connections))
        QDBusConnection::disconnectFromBus(name);
    m_connections.clear();
    if (m_process.state() != QProcess::NotRunning) {
        m_process.terminate();
        if (!m_process.waitForFinished(3000)) {
            m_process.kill();
            m_process.waitForFinished(3000);
        }
    }
    m_address.clear();
    // Last, because the folder holds the running daemon's socket.
    m_dir.reset();
}

QDBusConnection PrivateBus::connect(const QString &name)
{
    m_connections << name;
    return QDBusConnection::connectToBus(m_address, name);
}

} // namespace kv::test
