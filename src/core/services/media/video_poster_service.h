#pragma once

#include "utils/async.h"
#include "services/media/poster_capturer.h"

#include <QByteArray>
#include <QHash>
#include <QObject>
#include <QSet>
#include <QString>

#include <deque>
#include <memory>
#include <optional>

namespace kv {

// Poster frames of video messages, made by the client itself: a hidden libmpv player opens the video half
// a second in, one frame is grabbed, shrunk to at most 480 pixels wide and kept as JPEG, in memory for
// the life of the process and on disk in "vorrick_video_posters" under the temporary directory.
//
// One URL is never captured twice at the same time, at most two captures run at once (the others wait in
// first-come order), and a URL whose capture failed or overran 20 s answers nothing until the program
// restarts. Only https URLs are captured. Called on the UI thread.
class VideoPosterService : public QObject
{
    Q_OBJECT

public:
    static constexpr int kMaxConcurrentCaptures = 2;
    static constexpr qint64 kCaptureLimitMs = 20000;

    static VideoPosterService &instance();

    // The poster's JPEG bytes, or empty bytes when no poster can be had. The answer always arrives
    // asynchronously, also when it comes from memory.
    QCoro::Task<QByteArray> get(QString url);

    // The memory cache alone: the bytes or empty. Never touches the disk and never starts a capture.
    QByteArray cached(const QString &url) const { return m_memory.value(url); }

    // "vorrick_video_posters" under the temporary directory.
    static QString folderName() { return QStringLiteral("vorrick_video_posters"); }
    // The lower-case hexadecimal SHA-1 of the URL's UTF-8 bytes, then ".jpg".
    static QString posterFileName(const QString &url);

    int runningCaptures() const { return m_running; }

    // Tests replace the libmpv capturer (null restores it) and forget what the service learnt: memory
    // cache, failed URLs and the poster folder. Captures still running are not touched.
    void setCapturerForTesting(std::shared_ptr<PosterCapturer> capturer);
    void resetForTesting();

private:
    VideoPosterService();

    class SlotAwaiter
    {
    public:
        explicit SlotAwaiter(VideoPosterService *s) : m_s(s) {}
        bool await_ready() const;
        void await_suspend(std::coroutine_handle<> h) const { m_s->m_slotWaiters.push_back(h); }
        void await_resume() const noexcept {}

    private:
        VideoPosterService *m_s;
    };

    static QCoro::Task<> runLoad(QPointer<VideoPosterService> self, QString url, PendingResult<QByteArray> done);
    static QCoro::Task<> runCapture(std::shared_ptr<PosterCapturer> capturer, QUrl url,
                                    PendingResult<std::optional<Result<QByteArray>>> done);
    QCoro::Task<QByteArray> load(QString url);
    QCoro::Task<QByteArray> captureWithLimit(QString url);
    void releaseSlot();
    QString posterFilePath(const QString &url);

    std::shared_ptr<PosterCapturer> m_capturer;
    QHash<QString, QByteArray> m_memory;
    QHash<QString, PendingResult<QByteArray>> m_pending;
    QSet<QString> m_failed;
    std::deque<std::coroutine_handle<>> m_slotWaiters;
    int m_running = 0;
    QString m_folder; // empty until it could be had
};

} // namespace kv
