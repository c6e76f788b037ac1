#pragma once

#include <QString>
#include <QUrl>

namespace kv {

// "localhost" or a loopback address (127.0.0.0/8, ::1): this machine.
bool isLoopbackHost(const QString &host);
// A plain-http address on this machine, as the local backend serves.
bool isLoopbackHttp(const QUrl &url);

} // namespace kv
