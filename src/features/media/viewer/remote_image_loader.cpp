/*
 * Fetches pictures by URL, decodes them and keeps them in a cache limited by size, with one job
 * per URL that later callers join. load() registers a job and queues runJob() for a later turn of
 * the event loop. runJob() gathers the bytes and stores the decoded image before it emits
 * finished, so listeners can read it with cached() at once.
 */
#include "features/media/viewer/remote_image_loader.h"

#include "features/media/actions/media_fetch.h"

#include <QCoreApplication>
#include <QUrl>

namespace kv {

namespace {

QCoro::Task<> runJob(QPointer<RemoteImageLoader> loader, QPointer<RemoteImageJob> job, QString url,
                     QCache<QString, QImage> *cache)
{
    QByteArray body;
    std::function<bool(const QByteArray &)> sink = [&body](const QByteArray &piece) {
        body.append(piece);
        return true;
    };
    std::function<void()> onChunk = [job] {
        if (job)
            Q_EMIT job->chunk();
    };
    const Result<void> fetched = co_await media_fetch::fetch(QUrl(url), sink, 0, onChunk);
    // Either object may have been destroyed while the fetch was suspended.
    if (!loader || !job)
        co_return;
    QString error;
    if (!fetched.ok()) {
        error = fetched.error().message;
    } else {
        QImage image = QImage::fromData(body);
        if (image.isNull()) {
            error = QStringLiteral("Không đọc được ảnh");
        } else {
            // QCache drops an object that costs more than the whole budget, hence the cap. At 4
            // bytes a pixel, 4000 x 3000 is 48,000,000 bytes and costs 46875.
            const qsizetype kib = qMax<qsizetype>(1, image.sizeInBytes() / 1024);
            cache->insert(url, new QImage(std::move(image)), int(qMin<qsizetype>(kib, cache->maxCost())));
        }
    }
    if (error.isEmpty())
        Q_EMIT job->finished();
    else
        Q_EMIT job->failed(error);
    job->deleteLater();
}

} // namespace

RemoteImageLoader &RemoteImageLoader::instance()
{
    static auto *loader = [] {
        auto *made = new RemoteImageLoader();
        // Whoever asks first, it lives and works in the program's main thread.
        if (QCoreApplication *app = QCoreApplication::instance())
            made->moveToThread(app->thread());
        return made;
    }();
    return *loader;
}

QImage RemoteImageLoader::cached(const QString &url) const
{
    const QImage *image = m_cache.object(url);
    return image ? *image : QImage();
}

RemoteImageJob *RemoteImageLoader::load(const QString &url)
{
    if (RemoteImageJob *running = m_running.value(url))
        return running;
    auto *job = new RemoteImageJob(this);
    m_running.insert(url, job);
    // The QPointer is already null when destroyed is emitted, so a non-null entry is a newer job,
    // started after evict(), and has to stay.
    connect(job, &QObject::destroyed, this, [this, url] {
        if (!m_running.value(url))
            m_running.remove(url);
    });
    // Started on the next turn, so that the caller connects first.
    QMetaObject::invokeMethod(this, [this, job = QPointer(job), url] {
        if (job)
            runJob(this, job, url, &m_cache);
    }, Qt::QueuedConnection);
    return job;
}

void RemoteImageLoader::evict(const QString &url)
{
    m_cache.remove(url);
    // A stalled fetch is left to end on its own; the next load starts afresh.
    m_running.remove(url);
}

void RemoteImageLoader::bumpRetryTick()
{
    ++m_retryTick;
    Q_EMIT retryTickChanged();
}

} // namespace kv
