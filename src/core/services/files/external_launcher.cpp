#include "services/files/external_launcher.h"

#include "utils/clock.h"

#include <QPointer>
#include <QProcess>

#include <coroutine>
#include <memory>

namespace kv {

namespace {
ExternalLauncher *g_override = nullptr;

ProcessLauncher &processLauncher()
{
    static ProcessLauncher launcher;
    return launcher;
}

struct ProcessDeleter
{
    void operator()(QProcess *p) const
    {
        QObject::disconnect(p, nullptr, nullptr, nullptr);
        if (p->state() != QProcess::NotRunning) {
            p->kill();
            p->waitForFinished(1000);
        }
        p->deleteLater();
    }
};

// Resumes once the process is no longer running: after it ended, was killed, or failed to start.
class UntilStopped
{
public:
    explicit UntilStopped(QProcess *process) : m_process(process) {}
    bool await_ready() const noexcept { return m_process->state() == QProcess::NotRunning; }
    void await_suspend(std::coroutine_handle<> h)
    {
        m_connection = QObject::connect(
            m_process, &QProcess::stateChanged, m_process,
            [this, h](QProcess::ProcessState state) {
                if (state != QProcess::NotRunning)
                    return;
                QObject::disconnect(m_connection);
                h.resume();
            },
            Qt::QueuedConnection);
    }
    void await_resume() const noexcept {}

private:
    QProcess *m_process;
    QMetaObject::Connection m_connection;
};
} // namespace

ExternalLauncher &externalLauncher()
{
    return g_override ? *g_override : processLauncher();
}

void setExternalLauncher(ExternalLauncher *launcher)
{
    g_override = launcher;
}

QCoro::Task<Result<void>> ProcessLauncher::run(QString program, QStringList arguments)
{
    std::unique_ptr<QProcess, ProcessDeleter> process(new QProcess);
    process->setProgram(program);
    process->setArguments(arguments);
    process->setStandardInputFile(QProcess::nullDevice());
    process->setStandardOutputFile(QProcess::nullDevice());
    process->setStandardErrorFile(QProcess::nullDevice());

    Timer killTimer;
    QPointer<QProcess> guard(process.get());
    killTimer.start(m_timeoutMs, [guard] {
        if (guard && guard->state() != QProcess::NotRunning)
            guard->kill();
    });

    process->start();
    co_await UntilStopped(process.get());

    if (process->error() == QProcess::FailedToStart)
        co_return Error::other(QStringLiteral("Không mở được chương trình ") + program);
    co_return Result<void>{};
}

} // namespace kv
