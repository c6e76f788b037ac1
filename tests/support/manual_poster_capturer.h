#pragma once

#include "services/media/poster_capturer.h"
#include "utils/async.h"
#include "utils/result.h"

#include <QHash>
#include <QStringList>

namespace kv::test {

// Captures only when the test says so (no network, no libmpv), and remembers what it was asked.
class ManualPosterCapturer final : public PosterCapturer
{
public:
    QCoro::Task<Result<QByteArray>> capture(QUrl url) override
    {
        started << url.toString();
        PendingResult<Result<QByteArray>> done;
        m_pending.insert(url.toString(), done);
        auto finished = done.wait();
        co_return co_await finished;
    }
    void finish(const QString &url, Result<QByteArray> r) { m_pending.take(url).set(std::move(r)); }

    QStringList started;

private:
    QHash<QString, PendingResult<Result<QByteArray>>> m_pending;
};

} // namespace kv::test
