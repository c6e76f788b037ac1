#include "services/media/video_poster_service.h"

#include "services/media/video_tuning.h"
#include "utils/clock.h"
#include "utils/log.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QUrl>

#include <unistd.h>

namespace kv {

namespace {

// The URL as it may appear in a log line: no user info, query or fragment.
QString loggableUrl(const QUrl &url)
{
    return url.adjusted(QUrl::RemoveUserInfo | QUrl::RemoveQuery | QUrl::RemoveFragment).toString();
}

} // namespace

VideoPosterService::VideoPosterService() : m_capturer(std::make_shared<MpvPosterCapturer>()) {}

VideoPosterService &VideoPosterService::instance()
{
    static VideoPosterService service;
    return service;
}

QString VideoPosterService::posterFileName(const QString &url)
{
    return QString::fromLatin1(QCryptographicHash::hash(url.toUtf8(), QCryptographicHash::Sha1).toHex())
           + QStringLiteral(".jpg");
}

void VideoPosterService::setCapturerForTesting(std::shared_ptr<PosterCapturer> capturer)
{
    m_capturer = capturer ? std::move(capturer) : std::make_shared<MpvPosterCapturer>();
}

void VideoPosterService::resetForTesting()
{
    m_memory.clear();
    m_failed.clear();
    m_folder.clear();
}

QCoro::Task<QByteArray> VideoPosterService::get(QString url)
{
    QByteArray bytes;
    if (url.isEmpty() || m_failed.contains(url)) {
        // nothing to show
    } else if (const auto hit = m_memory.constFind(url); hit != m_memory.constEnd()) {
        bytes = *hit;
    } else if (isAllowedVideoUrl(QUrl(url))) {
        PendingResult<QByteArray> pending = m_pending.value(url);
        if (!m_pending.contains(url)) {
            m_pending.insert(url, pending);
            runLoad(this, url, pending); // may finish at once (disk hit) and drop the entry again
        }
        auto loaded = pending.wait();
        bytes = co_await loaded;
    }
    co_await nextEventLoopTurn();
    co_return bytes;
}

QCoro::Task<> VideoPosterService::runLoad(QPointer<VideoPosterService> self, QString url,
                                          PendingResult<QByteArray> done)
{
    QCoro::Task<QByteArray> loading = self->load(url);
    QByteArray bytes = co_await std::move(loading);
    if (self)
        self->m_pending.remove(url);
    done.set(std::move(bytes));
}

QString VideoPosterService::posterFilePath(const QString &url)
{
    if (m_folder.isEmpty()) {
        const QString temp = QDir::tempPath();
        if (temp.isEmpty())
            return {};
        const QString dir = QDir(temp).filePath(folderName());
        const bool existed = QFileInfo::exists(dir);
        if (!QDir().mkpath(dir))
            return {};
        // The temporary directory is shared: use the folder only when it is a real directory of ours,
        // so nobody else can plant posters in it or read what we store.
        const QFileInfo info(dir);
        if (!info.isDir() || info.isSymLink() || info.ownerId() != ::getuid())
            return {};
        if (!existed)
            QFile::setPermissions(dir, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        m_folder = dir;
    }
    return QDir(m_folder).filePath(posterFileName(url));
}

bool VideoPosterService::SlotAwaiter::await_ready() const
{
    if (m_s->m_running >= kMaxConcurrentCaptures)
        return false;
    ++m_s->m_running;
    return true;
}

void VideoPosterService::releaseSlot()
{
    if (m_slotWaiters.empty()) {
        --m_running;
        return;
    }
    // The slot passes straight to the first waiter; the count stays.
    const std::coroutine_handle<> next = m_slotWaiters.front();
    m_slotWaiters.pop_front();
    next.resume();
}

QCoro::Task<QByteArray> VideoPosterService::load(QString url)
{
    const QPointer<VideoPosterService> self(this);
    const QString file = posterFilePath(url);
    if (!file.isEmpty()) {
        QFile f(file);
        if (f.open(QIODevice::ReadOnly)) {
            const QByteArray stored = f.readAll();
            if (!stored.isEmpty()) {
                m_memory.insert(url, stored);
                co_return stored;
            }
        }
    }

    co_await SlotAwaiter(this);
    if (!self)
        co_return QByteArray();
    QCoro::Task<QByteArray> capturing = captureWithLimit(url);
    const QByteArray bytes = co_await std::move(capturing);
    if (!self)
        co_return QByteArray();
    releaseSlot();

    if (bytes.isEmpty()) {
        m_failed.insert(url);
        co_return QByteArray();
    }
    m_memory.insert(url, bytes);
    if (!file.isEmpty()) {
        QSaveFile out(file);
        if (out.open(QIODevice::WriteOnly) && out.write(bytes) == bytes.size())
            out.commit();
    }
    co_return bytes;
}

QCoro::Task<> VideoPosterService::runCapture(std::shared_ptr<PosterCapturer> capturer, QUrl url,
                                             PendingResult<std::optional<Result<QByteArray>>> done)
{
    QCoro::Task<Result<QByteArray>> capturing = capturer->capture(url);
    Result<QByteArray> r = co_await std::move(capturing);
    done.set(std::move(r));
}

QCoro::Task<QByteArray> VideoPosterService::captureWithLimit(QString url)
{
    const QUrl target(url);
    // Empty optional: the limit passed first.
    PendingResult<std::optional<Result<QByteArray>>> outcome;
    runCapture(m_capturer, target, outcome);
    Timer limit;
    if (!outcome.isSet())
        limit.start(kCaptureLimitMs, [outcome]() mutable { outcome.set(std::nullopt); });
    auto finished = outcome.wait();
    const std::optional<Result<QByteArray>> r = co_await finished;
    limit.stop();
    if (!r)
        co_return QByteArray();
    if (!r->ok()) {
        logLine(u"VideoPosterService: ",
                QStringLiteral("chụp lỗi ") + loggableUrl(target) + QStringLiteral(" — ") + r->error().toString());
        co_return QByteArray();
    }
    co_return r->value();
}

} // namespace kv
