#include "features/assistant/runtime/tunnel_files.h"

#include "utils/safe_path.h"

#include <QFile>
#include <QStandardPaths>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace kv::assistant {

TunnelFiles::TunnelFiles(QString folder) : m_folder(folder.isEmpty() ? defaultFolder() : std::move(folder)) {}

QString TunnelFiles::defaultFolder()
{
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (!runtime.isEmpty())
        return runtime + QStringLiteral("/kestrovane-agent");
    return QStandardPaths::writableLocation(QStandardPaths::AppDataLocation) + QStringLiteral("/agent-tunnel");
}

bool TunnelFiles::ensureFolder(QString *error) const
{
    return ensureOwnedPrivateDirectory(m_folder, error);
}

bool TunnelFiles::write(const QString &name, const QByteArray &data, QString *error) const
{
    if (!ensureFolder(error))
        return false;
    const QByteArray native = QFile::encodeName(path(name));
    if (::unlink(native.constData()) != 0 && errno != ENOENT) {
        *error = QString::fromLocal8Bit(std::strerror(errno));
        return false;
    }
    const int fd = ::open(native.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) {
        *error = QString::fromLocal8Bit(std::strerror(errno));
        return false;
    }
    qsizetype written = 0;
    while (written < data.size()) {
        const ssize_t n = ::write(fd, data.constData() + written, size_t(data.size() - written));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            *error = QString::fromLocal8Bit(std::strerror(errno));
            ::close(fd);
            return false;
        }
        written += n;
    }
    if (::close(fd) != 0) {
        *error = QString::fromLocal8Bit(std::strerror(errno));
        return false;
    }
    return true;
}

void TunnelFiles::remove(const QString &name) const
{
    ::unlink(QFile::encodeName(path(name)).constData());
}

std::optional<qint64> TunnelFiles::recordedTunnelPid() const
{
    QFile f(path(kPidFile));
    if (!f.open(QIODevice::ReadOnly))
        return std::nullopt;
    bool ok = false;
    const qint64 pid = f.read(32).trimmed().toLongLong(&ok);
    if (!ok || pid <= 1)
        return std::nullopt;
    QFile cmdline(QStringLiteral("/proc/") + QString::number(pid) + QStringLiteral("/cmdline"));
    if (!cmdline.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QByteArray args = cmdline.read(64 * 1024);
    for (const QString &name : {kEmptyConfig, kNamedConfig}) {
        if (args.split('\0').contains(QFile::encodeName(path(name))))
            return pid;
    }
    return std::nullopt;
}

void TunnelFiles::recordPid(qint64 pid) const
{
    QString error;
    write(kPidFile, QByteArray::number(pid) + '\n', &error);
}

void TunnelFiles::forgetPid() const
{
    remove(kPidFile);
}

void TunnelFiles::endRecordedTunnel() const
{
    if (const std::optional<qint64> pid = recordedTunnelPid())
        ::kill(pid_t(*pid), SIGTERM);
    forgetPid();
}

} // namespace kv::assistant
