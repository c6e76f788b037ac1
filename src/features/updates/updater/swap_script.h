#pragma once

#include <QString>

namespace kv {

// The text wrapped in single quotes for /bin/sh, each single quote inside written '\''.
QString shQuote(const QString &text);

// The script that swaps the unpacked release into the installation once the program (process `pid`)
// has ended, keeping the old installation as "<app>.old" to roll back to, and starts the program again
// (from the backup when the swap failed). Its output goes to `logPath`, replaced on every run.
QString swapScript(const QString &appDir, const QString &exeName, const QString &newDir, const QString &stageDir,
                   qint64 pid, const QString &logPath);

} // namespace kv
