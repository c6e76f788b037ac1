/*
 * Keeps one `cloudflared` process that makes a local port reachable under a public https address.
 * Both kinds of start end the earlier tunnel, write the configuration files and give launch() the
 * arguments and a matcher that recognises the line meaning "ready". In launch() that line, an
 * early exit, a failed start and a time limit compete, and the first to set the shared result
 * decides what the caller gets. Afterwards the process runs on, and m_process says which one is
 * current. An exit is reported as unexpected only while m_process still points to that process, so
 * stop() clears it before ending anything.
 */
#include "features/assistant/runtime/cloudflared_tunnel.h"

#include "features/assistant/runtime/bridge_protocol.h"
#include "features/assistant/runtime/child_process.h"
#include "utils/async.h"
#include "utils/clock.h"
#include "utils/log.h"

#include <QJsonObject>
#include <QProcessEnvironment>
#include <QStandardPaths>

#include <memory>

namespace kv::assistant {

namespace {

const QString kTunnelLog = QStringLiteral("[cloudflared] ");

// The reason is placed inside parentheses, so pass a short phrase without a full stop.
Error startFailure(const QString &reason)
{
    return Error::other(QStringLiteral("Không chạy được cloudflared (") + reason + QStringLiteral("). Kiểm tra đã cài chưa."));
}

// startNamed() is not a coroutine itself; this wraps an error it finds before launch() in the task
// it has to return.
QCoro::Task<Result<QString>> failedStart(Error error)
{
    co_return error;
}

bool isNamedReady(const QString &line)
{
    static const QRegularExpression registered(QStringLiteral("Registered tunnel connection|Connection .+ registered"),
                                               QRegularExpression::CaseInsensitiveOption);
    return registered.match(line).hasMatch();
}

} // namespace

CloudflaredTunnel::CloudflaredTunnel(TunnelFiles files, QObject *parent) : QObject(parent), m_files(std::move(files)) {}

CloudflaredTunnel::~CloudflaredTunnel()
{
    // Only asks the current process to end; the loop below makes sure of it and covers processes
    // from earlier starts.
    stop();
    // Processes still ending are not waited for by their signals any more: end them here.
    for (const QPointer<QProcess> &p : std::as_const(m_children)) {
        if (!p)
            continue;
        // Disconnected first, because waitForFinished() can emit `finished`, whose handler would
        // schedule a second deletion of the object deleted below.
        p->disconnect();
        p->kill();
        p->waitForFinished(2000);
        delete p.data();
    }
}

bool CloudflaredTunnel::isAvailable()
{
    return !QStandardPaths::findExecutable(QStringLiteral("cloudflared")).isEmpty();
}

Error CloudflaredTunnel::install()
{
    return Error::other(QStringLiteral("Hãy cài cloudflared theo hướng dẫn của Cloudflare rồi thử lại (") + kDownloadGuide
                        + QStringLiteral(")."));
}

void CloudflaredTunnel::stop()
{
    m_url.reset();
    // Cleared before the signal is sent, so the `finished` handler sees that this process is no
    // longer current and does not report it. The process stays in m_children until it is gone.
    if (QProcess *p = m_process.data()) {
        m_process.clear();
        if (p->state() != QProcess::NotRunning)
            p->terminate();
    }
    // The files are cleaned up even when no process was running.
    m_files.forgetPid();
    m_files.remove(TunnelFiles::kCredentials);
}

// Does the same cleanup as stop() for a process that is already gone. No exit code means it did
// not exit normally, for example because a signal ended it.
void CloudflaredTunnel::endedByItself(std::optional<int> exitCode, const QByteArray &lastLine)
{
    m_process.clear();
    m_url.reset();
    m_files.forgetPid();
    m_files.remove(TunnelFiles::kCredentials);
    const QString reason = exitCode ? QStringLiteral("cloudflared đã dừng (mã ") + QString::number(*exitCode) + QLatin1Char(')')
                                    : QStringLiteral("cloudflared đã bị dừng");
    logLine(kTunnelLog, QStringLiteral("tunnel đã tắt sau khi chạy: ") + reason
                      + (lastLine.isEmpty() ? QString() : QStringLiteral("; dòng lỗi cuối: ") + QString::fromUtf8(lastLine.trimmed())));
    // Emitted last, when the state is already cleared, so a slot can start a new tunnel at once.
    Q_EMIT ended(reason);
}

QCoro::Task<Result<QString>> CloudflaredTunnel::start(int port)
{
    // Must come before stop(), which forgets the recorded process id.
    m_files.endRecordedTunnel();
    stop();
    QString error;
    m_files.write(TunnelFiles::kEmptyConfig, "{}\n", &error); // a failure shows when the program reads it
    const QStringList args{QStringLiteral("tunnel"), QStringLiteral("--no-autoupdate"), QStringLiteral("--config"),
                           m_files.path(TunnelFiles::kEmptyConfig), QStringLiteral("--url"),
                           QStringLiteral("http://127.0.0.1:") + QString::number(port)};
    // The 40s in the message repeats kQuickLimitMs, so change both together. The last text closes
    // a parenthesis opened in launch(): exit code 1 reads "cloudflared thoát sớm (mã 1) trước khi
    // tạo link."
    return launch(
        args,
        [](const QString &line) -> std::optional<QString> {
            const QRegularExpressionMatch m = kQuickUrlPattern.match(line);
            return m.hasMatch() ? std::optional<QString>(m.captured(0)) : std::nullopt;
        },
        kQuickLimitMs, QStringLiteral("Quá thời gian chờ cloudflared tạo link (40s). Thử lại hoặc kiểm tra mạng."),
        QStringLiteral(") trước khi tạo link."));
}

QCoro::Task<Result<QString>> CloudflaredTunnel::startNamed(QString accountTag, QString hostname, int port, QString tunnelId,
                                                           QString tunnelSecret)
{
    m_files.endRecordedTunnel();
    stop();
    // jsonString() supplies the quotes around each value; none are added here.
    QByteArray credentials = "{\"AccountTag\":" + bridge::jsonString(accountTag);
    credentials += ",\"TunnelID\":" + bridge::jsonString(tunnelId);
    credentials += ",\"TunnelSecret\":" + bridge::jsonString(tunnelSecret) + "}";
    // Values from the backend go into YAML as single lines only: a line break would add keys.
    auto oneLine = [](QString v) { return v.remove(QLatin1Char('\n')).remove(QLatin1Char('\r')); };
    // Rules are tried from top to bottom. cloudflared requires the last one to match everything,
    // so requests for any other host get a 404.
    const QString config = QStringLiteral("tunnel: ") + oneLine(tunnelId) + QLatin1Char('\n')
                           + QStringLiteral("credentials-file: ") + m_files.path(TunnelFiles::kCredentials) + QLatin1Char('\n')
                           + QStringLiteral("ingress:\n") + QStringLiteral("  - hostname: ") + oneLine(hostname)
                           + QLatin1Char('\n') + QStringLiteral("    service: http://127.0.0.1:") + QString::number(port)
                           + QLatin1Char('\n') + QStringLiteral("  - service: http_status:404\n");
    QString error;
    // Written only after stop(), which deletes the credentials file.
    if (!m_files.write(TunnelFiles::kCredentials, credentials, &error)
        || !m_files.write(TunnelFiles::kNamedConfig, config.toUtf8(), &error)) {
        // The second write can fail after the first succeeded, so the secret is removed again.
        m_files.remove(TunnelFiles::kCredentials);
        return failedStart(Error::other(QStringLiteral("Không ghi được cấu hình named tunnel: ") + error));
    }
    // Known before the start, unlike a quick tunnel's address; the matcher only decides when to
    // hand it out.
    const QString url = QStringLiteral("https://") + hostname;
    const QStringList args{QStringLiteral("tunnel"), QStringLiteral("--no-autoupdate"), QStringLiteral("--config"),
                           m_files.path(TunnelFiles::kNamedConfig), QStringLiteral("run"), tunnelId};
    return launch(
        args,
        [url](const QString &line) -> std::optional<QString> {
            return isNamedReady(line) ? std::optional<QString>(url) : std::nullopt;
        },
        kNamedLimitMs,
        QStringLiteral("Quá thời gian chờ cloudflared kết nối named tunnel (45s). Kiểm tra mạng hoặc cấu hình tunnel."),
        QStringLiteral(") trước khi kết nối."));
}

QCoro::Task<Result<QString>> CloudflaredTunnel::launch(QStringList arguments, LineMatcher matcher, qint64 limitMs,
                                                       QString timeoutMessage, QString earlyExitEnd)
{
    const QString program = QStandardPaths::findExecutable(QStringLiteral("cloudflared"));
    if (program.isEmpty())
        co_return startFailure(QStringLiteral("không tìm thấy chương trình trong PATH"));

    // The state of one launch, shared by the output handlers, the timer and the waiting coroutine.
    // It is held by shared_ptr because they end at different times.
    struct Attempt
    {
        PendingResult<Result<QString>> result;
        LineSplitter out;
        LineSplitter err;
        Timer limit;
        QByteArray lastLine;      // the last line the program printed
        QByteArray lastErrorLine; // the last of its lines logged at error level
    };
    auto attempt = std::make_shared<Attempt>();
    auto *process = new QProcess;
    // A QPointer turns null once its process is deleted, so this drops the entries of processes
    // that are gone.
    m_children.removeAll(QPointer<QProcess>());
    m_children.append(process);
    process->setProgram(program);
    process->setArguments(arguments);
    process->setProcessEnvironment(QProcessEnvironment::systemEnvironment());
    // The last lines are recorded even after the result is set, since endedByItself() may need
    // them much later; the matcher is no longer asked by then.
    auto onLine = [attempt, matcher](const QByteArray &line) {
        if (!line.trimmed().isEmpty())
            attempt->lastLine = line;
        if (line.contains(" ERR "))
            attempt->lastErrorLine = line;
        if (attempt->result.isSet())
            return;
        if (const std::optional<QString> found = matcher(QString::fromUtf8(line)))
            attempt->result.set(*found);
    };
    // After the result, the output is still read (and dropped), so the program never blocks on it.
    connect(process, &QProcess::readyReadStandardOutput, process,
            [process, attempt, onLine] { attempt->out.feed(process->readAllStandardOutput(), onLine); });
    connect(process, &QProcess::readyReadStandardError, process,
            [process, attempt, onLine] { attempt->err.feed(process->readAllStandardError(), onLine); });
    // QProcess does not emit `finished` after a failed start, so this handler must set the result
    // and delete the process itself.
    connect(process, &QProcess::errorOccurred, process, [process, attempt](QProcess::ProcessError e) {
        if (e != QProcess::FailedToStart)
            return;
        attempt->result.set(startFailure(process->errorString()));
        process->deleteLater();
    });
    // The tunnel object can be destroyed while the coroutine waits, so it is reached through this
    // pointer and checked before each use.
    const QPointer<CloudflaredTunnel> self = this;
    connect(process, &QProcess::finished, process,
            [self, process, attempt, earlyExitEnd](int code, QProcess::ExitStatus status) {
                process->deleteLater();
                // set() succeeds only if there was no result yet, which means the program ended
                // before it was ready. A stop() during the start also reaches the waiting caller
                // this way.
                if (attempt->result.set(Error::other(QStringLiteral("cloudflared thoát sớm (mã ") + QString::number(code)
                                                     + earlyExitEnd)))
                    return;
                // After it came up: only the current tunnel's own end is news (stop() forgets it first).
                if (!self || self->m_process != process)
                    return;
                // The code means something only after a normal exit. A line logged as an error is
                // preferred to the last line, which may be ordinary output.
                self->endedByItself(status == QProcess::NormalExit ? std::optional<int>(code) : std::nullopt,
                                    attempt->lastErrorLine.isEmpty() ? attempt->lastLine : attempt->lastErrorLine);
            });
    // Set before start(), so a handler that runs early already finds the current process.
    m_process = process;
    process->start(QIODevice::ReadOnly);
    // The id is 0 if the process did not start, and then there is nothing to record.
    if (process->processId() > 0)
        m_files.recordPid(process->processId());
    const QPointer<QProcess> guard = process;
    attempt->limit.start(limitMs, [self, guard, attempt, timeoutMessage] {
        // The waiting coroutine resumes inside set() and may drop its hold on the attempt.
        const std::shared_ptr<Attempt> keep = attempt;
        if (keep->result.isSet())
            return;
        // stop() also removes the recorded id and the credentials. If a newer start has replaced
        // this process, those belong to the newer one, so only the old process is ended.
        if (self && guard && self->m_process == guard)
            self->stop();
        else if (guard)
            guard->terminate();
        // Set right after the process is told to end, so the caller gets the timeout message and
        // not the one for an early exit.
        keep->result.set(Error::other(timeoutMessage));
    });
    Result<QString> r = co_await attempt->result.wait();
    attempt->limit.stop();
    // Checked again after the wait: a stop() or a newer start in the meantime must not have its
    // state overwritten by this address.
    if (self && r.ok() && self->m_process == guard)
        self->m_url = r.value();
    co_return r;
}

} // namespace kv::assistant
