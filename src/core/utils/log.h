#pragma once

#include <QString>
#include <QStringView>

#include <functional>

namespace kv {

// The program's one logging function: writes `prefix + text` as one plain line (no levels).
// The prefix names the component, e.g. "main: ", "[session] ", "[auth] ", "PushService: ".
//
// Never pass it an access or refresh token, a password, the session JSON, a signing key, or a URL
// with its query string: log the path or the error text only. Keep it so.
void logLine(QStringView prefix, const QString &text);

// Tests capture log lines; a null sink restores writing to standard error.
using LogSink = std::function<void(const QString &line)>;
void setLogSink(LogSink sink);

} // namespace kv
