#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

// QCoro brings <coroutine> in a form moc can read.
#include <QCoro/QCoroTask>

#include <functional>

namespace kv {

// One run of an outside clipboard tool: program, argument list and, for tools that read the image on
// their standard input, the file fed to it. Never a shell command line.
struct ClipboardToolCommand
{
    QString program;
    QStringList arguments;
    QString standardInputFile;
    bool operator==(const ClipboardToolCommand &o) const = default;
};

enum class ClipboardToolOutcome {
    Succeeded, // exit code 0
    Failed,    // non-zero exit, crash, or the program could not start
    TimedOut,  // still running at the time-out: killed
};

// The system clipboard, for what Qt alone cannot do.
class ClipboardService
{
public:
    static constexpr qint64 kToolTimeoutMs = 5000;

    // Puts image bytes on the clipboard: through the "kestrovane/clipboard" channel, or failing that
    // through wl-copy, xclip or xsel (Wayland first when WAYLAND_DISPLAY is set, else X11 first), fed
    // from a private temporary PNG file that is removed afterwards. Answers whether the image is there.
    static QCoro::Task<bool> copyImage(QByteArray bytes);

    // The tools for a PNG file, in the order they are tried.
    static QList<ClipboardToolCommand> imageToolCommands(const QString &pngPath, bool wayland);

    // Runs one tool without a shell, its output discarded, on the program's environment; a tool still
    // running after timeoutMs (on the process clock) is killed.
    static QCoro::Task<ClipboardToolOutcome> runTool(ClipboardToolCommand command, qint64 timeoutMs = kToolTimeoutMs);

    // Tests record or stand in for tool runs; a null runner restores runTool.
    using ToolRunner = std::function<QCoro::Task<ClipboardToolOutcome>(ClipboardToolCommand)>;
    static void setToolRunnerForTesting(ToolRunner runner);
};

} // namespace kv
