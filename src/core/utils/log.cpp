#include "utils/log.h"

#include <cstdio>

namespace kv {

namespace {
LogSink &sink()
{
    static LogSink s;
    return s;
}
} // namespace

void logLine(QStringView prefix, const QString &text)
{
    const QString line = prefix.toString() + text;
    if (const auto &s = sink()) {
        s(line);
        return;
    }
    const QByteArray utf8 = line.toUtf8();
    std::fwrite(utf8.constData(), 1, size_t(utf8.size()), stderr);
    std::fputc('\n', stderr);
    std::fflush(stderr);
}

void setLogSink(LogSink s)
{
    sink() = std::move(s);
}

} // namespace kv
