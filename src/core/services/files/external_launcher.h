#pragma once

#include "utils/result.h"

#include <QString>
#include <QStringList>

#include <QCoro/QCoroTask>

namespace kv {

// Starts outside programs (xdg-open and the like) with an argument list, never through a shell.
// One process-wide launcher, replaceable so that tests can see what would be opened without
// starting anything.
class ExternalLauncher
{
public:
    virtual ~ExternalLauncher() = default;

    // Runs `program` with `arguments` and waits for it to end. The exit status is not looked at; an
    // error means the program could not be started.
    virtual QCoro::Task<Result<void>> run(QString program, QStringList arguments) = 0;
};

// Runs programs as child processes, with their output discarded, and kills one still running after
// `timeoutMs` (on the process clock).
class ProcessLauncher final : public ExternalLauncher
{
public:
    explicit ProcessLauncher(qint64 timeoutMs = 60000) : m_timeoutMs(timeoutMs) {}
    QCoro::Task<Result<void>> run(QString program, QStringList arguments) override;

private:
    qint64 m_timeoutMs;
};

// The launcher in force: a ProcessLauncher unless a test installed another.
ExternalLauncher &externalLauncher();
// Installs a launcher (not owned); nullptr restores the process launcher.
void setExternalLauncher(ExternalLauncher *launcher);

} // namespace kv
