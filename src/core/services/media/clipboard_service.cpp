#include "services/media/clipboard_service.h"

#include "services/media/clipboard_channel.h"
#include "utils/async.h"
#include "utils/clock.h"

#include <QDir>
#include <QProcess>
#include <QTemporaryFile>
#include <QVariant>

namespace kv {

namespace {

ClipboardService::ToolRunner &testRunner()
{
    static ClipboardService::ToolRunner runner;
    return runner;
}

QCoro::Task<ClipboardToolOutcome> runClipboardTool(ClipboardToolCommand command)
{
    const ClipboardService::ToolRunner &runner = testRunner();
    QCoro::Task<ClipboardToolOutcome> run = runner ? runner(command) : ClipboardService::runTool(command);
    ClipboardToolOutcome outcome = co_await std::move(run);
    co_return outcome;
}

// The outside tools read the image from a file only we can read, with a random name, removed when done.
QCoro::Task<bool> copyImageWithTools(QByteArray bytes)
{
    QTemporaryFile file(QDir(QDir::tempPath()).filePath(QStringLiteral(".vorrick_clipboard_XXXXXX.png")));
    if (!file.open() || file.write(bytes) != bytes.size() || !file.flush())
        co_return false;
    file.close();
    const bool wayland = !qEnvironmentVariable("WAYLAND_DISPLAY").isEmpty();
    for (const ClipboardToolCommand &command : ClipboardService::imageToolCommands(file.fileName(), wayland)) {
        QCoro::Task<ClipboardToolOutcome> run = runClipboardTool(command);
        if (co_await std::move(run) == ClipboardToolOutcome::Succeeded)
            co_return true;
    }
    co_return false;
}

} // namespace

QCoro::Task<bool> ClipboardService::copyImage(QByteArray bytes)
{
    if (bytes.isEmpty())
        co_return false;
    const Result<QVariant> answer =
        ClipboardChannel::invokeMethod(QStringLiteral("copyImage"), QVariant(bytes));
    if (answer.ok() && answer.value().typeId() == QMetaType::Bool && answer.value().toBool())
        co_return true;
    QCoro::Task<bool> viaTools = copyImageWithTools(std::move(bytes));
    const bool copied = co_await std::move(viaTools);
    co_return copied;
}

QList<ClipboardToolCommand> ClipboardService::imageToolCommands(const QString &pngPath, bool wayland)
{
    const ClipboardToolCommand wlCopy{QStringLiteral("wl-copy"), {QStringLiteral("--type"), QStringLiteral("image/png")},
                                      pngPath};
    const ClipboardToolCommand xclip{QStringLiteral("xclip"),
                                     {QStringLiteral("-selection"), QStringLiteral("clipboard"), QStringLiteral("-t"),
                                      QStringLiteral("image/png"), QStringLiteral("-i"), pngPath},
                                     QString()};
    const ClipboardToolCommand xsel{QStringLiteral("xsel"), {QStringLiteral("--clipboard"), QStringLiteral("--input")},
                                    pngPath};
    if (wayland)
        return {wlCopy, xclip, xsel};
    return {xclip, xsel, wlCopy};
}

QCoro::Task<ClipboardToolOutcome> ClipboardService::runTool(ClipboardToolCommand command, qint64 timeoutMs)
{
    QProcess process;
    process.setProgram(command.program);
    process.setArguments(command.arguments);
    process.setStandardInputFile(command.standardInputFile.isEmpty() ? QProcess::nullDevice()
                                                                     : command.standardInputFile);
    process.setStandardOutputFile(QProcess::nullDevice());
    process.setStandardErrorFile(QProcess::nullDevice());

    PendingResult<ClipboardToolOutcome> outcome;
    // Queued, so the coroutine never resumes (and destroys the process) inside the process's own signal.
    QObject::connect(
        &process, &QProcess::finished, &process,
        [outcome](int code, QProcess::ExitStatus status) mutable {
            outcome.set(status == QProcess::NormalExit && code == 0 ? ClipboardToolOutcome::Succeeded
                                                                    : ClipboardToolOutcome::Failed);
        },
        Qt::QueuedConnection);
    QObject::connect(
        &process, &QProcess::errorOccurred, &process,
        [outcome](QProcess::ProcessError error) mutable {
            if (error == QProcess::FailedToStart)
                outcome.set(ClipboardToolOutcome::Failed);
        },
        Qt::QueuedConnection);
    Timer limit;
    limit.start(timeoutMs, [outcome]() mutable { outcome.set(ClipboardToolOutcome::TimedOut); });

    process.start(QIODevice::NotOpen);
    auto ended = outcome.wait();
    const ClipboardToolOutcome result = co_await ended;
    limit.stop();
    if (process.state() != QProcess::NotRunning) {
        process.kill();
        process.waitForFinished(1000);
    }
    co_return result;
}

void ClipboardService::setToolRunnerForTesting(ToolRunner runner)
{
    testRunner() = std::move(runner);
}

} // namespace kv
