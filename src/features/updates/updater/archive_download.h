#pragma once

#include "utils/result.h"

#include <QString>
#include <QUrl>

#include <QCoro/QCoroTask>

#include <functional>
#include <memory>
#include <optional>

namespace kv {

// Stops one archive download.
class DownloadCancel
{
public:
    void cancel();
    bool isCancelled() const { return m_cancelled; }
    void setAbort(std::function<void()> abort) { m_abort = std::move(abort); }

private:
    bool m_cancelled = false;
    std::function<void()> m_abort;
};

// Streams `url` into `path` (created or truncated). Progress is received ÷ total, or none while the
// server gives no total. Nothing arriving within connectTimeoutMs of the request fails it; after that no
// time limit applies. A failure names its category in `Error::code`: "connectionTimeout",
// "badResponse" (a status outside 200–299), "connectionError" (refused, unreachable, dropped) or
// "unknown"; a cancel gives Error::Kind::Cancelled; a failed write is an Error of its own (no code).
QCoro::Task<Result<void>> downloadToFile(QUrl url, QString path, std::function<void(std::optional<double>)> onProgress,
                                         std::shared_ptr<DownloadCancel> cancel, int connectTimeoutMs);

} // namespace kv
