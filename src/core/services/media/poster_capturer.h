#pragma once

#include "utils/result.h"

#include <QByteArray>
#include <QUrl>

// QCoro brings <coroutine> in a form moc can read.
#include <QCoro/QCoroTask>

#include <memory>

namespace kv {

// Takes one poster frame of a video. The poster service decides what may be captured, how many at once
// and for how long; a capturer only captures.
class PosterCapturer
{
public:
    virtual ~PosterCapturer() = default;

    // The poster of `url` as shrunk JPEG bytes; empty bytes when the frame gave nothing; an error when the
    // capture failed. Called on the UI thread.
    virtual QCoro::Task<Result<QByteArray>> capture(QUrl url) = 0;
};

// libmpv without a window: opens the video paused half a second in, waits for the first decoded frame
// (at most 20 s), waits 300 ms more, grabs the frame without subtitles and shrinks it in a worker.
class MpvPosterCapturer final : public PosterCapturer
{
public:
    static constexpr qint64 kFirstFrameLimitMs = 20000;
    static constexpr qint64 kSettleMs = 300;

    QCoro::Task<Result<QByteArray>> capture(QUrl url) override;
};

} // namespace kv
