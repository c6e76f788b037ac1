#include "features/calls/log/call_debug_log.h"

#include "utils/clock.h"
#include "utils/log.h"

#include <QDir>
#include <QFileInfo>
#include <QFile>
#include <QStandardPaths>

#include <memory>

namespace kv {

namespace {

struct LogState
{
    CallLogSink sink;
    QString directoryOverride;
    // The current file of the run: none until the first line, then open in append mode (a file that
    // could not be opened stays closed and later lines are lost for the file, silently).
    std::unique_ptr<QFile> file;
};

LogState &state()
{
    static LogState s;
    return s;
}

QFile &createFile()
{
    LogState &s = state();
    const QString path = callLogFilePath();
    // The documents folder of a new account may not exist yet.
    if (!path.isEmpty())
        QDir().mkpath(QFileInfo(path).absolutePath());
    s.file = std::make_unique<QFile>(path);
    if (s.file->fileName().isEmpty() || !s.file->open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Text))
        s.file = std::make_unique<QFile>();
    else
        logLine(u"", QStringLiteral("[CALLLOG] file log: ") + s.file->fileName());
    return *s.file;
}

// Appends in call order, on the UI thread: each line is stamped and written (and flushed) before the
// call returns, so the order of the calls is the order of the lines.
void appendToFile(const QString &message)
{
    LogState &s = state();
    QFile &file = s.file ? *s.file : createFile();
    if (!file.isOpen())
        return;
    const QDateTime now = clock().now().toLocalTime();
    const int micro = now.time().msec() * 1000;
    const QByteArray line = (callLogStamp(now, micro) + QLatin1Char(' ') + message + QLatin1Char('\n')).toUtf8();
    if (file.write(line) == line.size())
        file.flush();
}

} // namespace

void callLog(const QString &message)
{
    logLine(u"", message);
    LogState &s = state();
    if (s.sink) {
        try {
            s.sink(message);
        } catch (...) {
        }
        return;
    }
    appendToFile(message);
}

void appendRelayedLog(const QString &message)
{
    appendToFile(escapeLogText(message));
}

void resetCallLogFile()
{
    if (state().sink)
        return;
    createFile();
}

void setCallLogRelaySink(CallLogSink sink)
{
    state().sink = std::move(sink);
}

QString callLogFilePath()
{
    const LogState &s = state();
    const QString dir = s.directoryOverride.isEmpty()
                            ? QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation)
                            : s.directoryOverride;
    if (dir.isEmpty())
        return {};
    return QDir(dir).filePath(QStringLiteral("call_debug_log.txt"));
}

void setCallLogDirectoryForTesting(const QString &dir)
{
    state().directoryOverride = dir;
    state().file.reset();
}

QString callLogStamp(const QDateTime &local, int microsecond)
{
    QString text = local.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss"));
    const int ms = microsecond / 1000;
    const int rest = microsecond % 1000;
    text += QLatin1Char('.') + QStringLiteral("%1").arg(ms, 3, 10, QLatin1Char('0'));
    if (rest != 0)
        text += QStringLiteral("%1").arg(rest, 3, 10, QLatin1Char('0'));
    return text;
}

QString escapeLogText(const QString &text)
{
    QString out;
    out.reserve(text.size());
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        if (u == u'\\')
            out += QStringLiteral("\\\\");
        else if (u == u'\n')
            out += QStringLiteral("\\n");
        else if (u == u'\r')
            out += QStringLiteral("\\r");
        else if (u == u'\t')
            out += QStringLiteral("\\t");
        else if (u < 0x20 || u == 0x7f || (u >= 0x80 && u < 0xa0) || u == 0x2028 || u == 0x2029 || u == 0x85)
            out += QStringLiteral("\\u%1").arg(int(u), 4, 16, QLatin1Char('0'));
        else
            out += c;
    }
    return out;
}

} // namespace kv
