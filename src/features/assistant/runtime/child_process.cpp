/*
 * Runs one program to its end as a coroutine and returns its output, its exit code and how it
 * ended. The signal handlers, the time limit and the coroutine share one reference-counted record.
 * The handler that sees the end fills in the outcome, stops the limit and sets done, which lets
 * the waiting coroutine return.
 */
#include "features/assistant/runtime/child_process.h"

#include "utils/async.h"
#include "utils/clock.h"

#include <QStringDecoder>

namespace kv::assistant {

void ChildProcessHandle::attach(QProcess *process)
{
    m_process = process;
    if (m_killed && process)
        process->kill();
}

void ChildProcessHandle::kill()
{
    m_killed = true;
    if (m_process && m_process->state() != QProcess::NotRunning)
        m_process->kill();
}

std::optional<QString> decodeStrictUtf8(const QByteArray &bytes)
{
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    // The decoder works lazily, so the result must become a QString here before hasError() can
    // tell anything.
    QString text = decoder.decode(bytes);
    if (decoder.hasError())
        return std::nullopt;
    return text;
}

QCoro::Task<ChildProcessOutcome> runChildProcess(ChildProcessRequest request, std::shared_ptr<ChildProcessHandle> handle)
{
    struct Run
    {
        ChildProcessOutcome outcome;
        PendingResult<bool> done;
        Timer limit;
        bool timedOut = false;
    };
    // Each handler holds a reference, so the record lives as long as a signal or the limit can
    // still use it.
    auto run = std::make_shared<Run>();
    // The process is deleted from the event loop once it has ended, never under its own signal.
    auto *process = new QProcess;
    process->setProgram(request.program);
    process->setArguments(request.arguments);
    process->setProcessEnvironment(request.environment);
    if (!request.workingDirectory.isEmpty())
        process->setWorkingDirectory(request.workingDirectory);
    QObject::connect(process, &QProcess::readyReadStandardOutput, process,
                     [process, run] { run->outcome.standardOutput += process->readAllStandardOutput(); });
    QObject::connect(process, &QProcess::readyReadStandardError, process,
                     [process, run] { run->outcome.standardError += process->readAllStandardError(); });
    QObject::connect(process, &QProcess::errorOccurred, process, [process, run](QProcess::ProcessError e) {
        // Just a failed start ends the run here, because finished is not emitted for it. A crash
        // also emits finished, which reports it with the output.
        if (e != QProcess::FailedToStart || run->done.isSet())
            return;
        run->outcome.started = false;
        run->outcome.startError = process->errorString();
        run->limit.stop();
        process->deleteLater();
        run->done.set(true);
    });
    QObject::connect(process, &QProcess::finished, process, [process, run](int code, QProcess::ExitStatus status) {
        if (run->done.isSet())
            return;
        // Takes what is still buffered, so the last output is not lost.
        run->outcome.standardOutput += process->readAllStandardOutput();
        run->outcome.standardError += process->readAllStandardError();
        run->outcome.started = true;
        // Both a time-out and a crash give exit code -1, but killed is set for the time-out alone.
        // A program that exits with 0 after the limit fired still reports -1.
        const bool killed = run->timedOut || status == QProcess::CrashExit;
        run->outcome.killed = run->timedOut;
        run->outcome.exitCode = killed ? -1 : code;
        run->limit.stop();
        process->deleteLater();
        run->done.set(true);
    });
    if (handle)
        handle->attach(process);
    process->start(QIODevice::ReadWrite);
    // A start can fail before start() returns; the outcome is then complete, and no input or limit
    // is needed.
    if (!run->done.isSet()) {
        if (request.standardInput)
            process->write(*request.standardInput);
        // Closes the input once the written data is out; a program that reads to the end of its
        // input would otherwise wait forever.
        process->closeWriteChannel();
        if (request.timeoutMs > 0) {
            // The process is deleted separately from the record, so the limit needs a pointer that
            // turns null with it.
            const QPointer<QProcess> guard = process;
            run->limit.start(request.timeoutMs, [guard, run] {
                run->timedOut = true;
                if (guard)
                    guard->kill();
            });
        }
    }
    co_await run->done.wait();
    co_return run->outcome;
}

} // namespace kv::assistant
