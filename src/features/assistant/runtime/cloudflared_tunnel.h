#pragma once

#include "features/assistant/runtime/tunnel_files.h"
#include "utils/result.h"

#include <QObject>
#include <QPointer>
#include <QProcess>
#include <QRegularExpression>
#include <QString>

#include <QCoro/QCoroTask>

#include <functional>
#include <optional>

namespace kv::assistant {

// Opens the bridge to the user's phone through the outside program `cloudflared`: a quick tunnel (an
// address the vendor picks at each start) or a named tunnel (a fixed host from provisioning). The
// program is found along PATH and started directly with its arguments; the one tunnel process is
// remembered by its id, so a later start (of this run or the next) ends exactly that process. A tunnel
// that ends by itself after it came up is reported through `ended`, with its last error line logged.
class CloudflaredTunnel final : public QObject
{
    Q_OBJECT
public:
    static constexpr qint64 kQuickLimitMs = 40000;
    static constexpr qint64 kNamedLimitMs = 45000;
    // Where the vendor explains how to install the program.
    static inline const QString kDownloadGuide =
        QStringLiteral("https://developers.cloudflare.com/cloudflare-one/connections/connect-networks/downloads/");
    // A quick tunnel's public address, as the program prints it.
    static inline const QRegularExpression kQuickUrlPattern{QStringLiteral("https://[a-z0-9-]+\\.trycloudflare\\.com")};

    explicit CloudflaredTunnel(TunnelFiles files = TunnelFiles(), QObject *parent = nullptr);
    ~CloudflaredTunnel() override;

    // The public URL of a quick tunnel to 127.0.0.1:port. Failures carry the message to show.
    QCoro::Task<Result<QString>> start(int port);
    // "https://" + hostname once the named tunnel is connected.
    QCoro::Task<Result<QString>> startNamed(QString accountTag, QString hostname, int port, QString tunnelId,
                                            QString tunnelSecret);
    // Ends the tunnel process (SIGTERM, not waited for), forgets the URL and deletes the credentials.
    void stop();

    std::optional<QString> url() const { return m_url; }
    // Whether a tunnel process is running or starting.
    bool isRunning() const { return !m_process.isNull(); }
    const TunnelFiles &files() const { return m_files; }

    // Whether `cloudflared` is found along PATH.
    static bool isAvailable();
    // Always fails: installing is the user's step; the failure carries the instruction.
    static Error install();

Q_SIGNALS:
    // The running tunnel ended by itself after it came up (not through stop() or a new start): its URL
    // is forgotten. `reason` says how it ended, for the user.
    void ended(const QString &reason);

private:
    using LineMatcher = std::function<std::optional<QString>(const QString &line)>;
    QCoro::Task<Result<QString>> launch(QStringList arguments, LineMatcher matcher, qint64 limitMs,
                                        QString timeoutMessage, QString earlyExitEnd);
    void endedByItself(std::optional<int> exitCode, const QByteArray &lastLine);

    TunnelFiles m_files;
    QPointer<QProcess> m_process;
    QList<QPointer<QProcess>> m_children; // every process started, until it has ended
    std::optional<QString> m_url;
};

} // namespace kv::assistant
