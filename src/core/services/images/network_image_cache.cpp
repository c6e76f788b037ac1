#include "services/images/network_image_cache.h"

#include "utils/log.h"

#include <QDateTime>
#include <QMutex>
#include <QNetworkAccessManager>
#include <QNetworkCacheMetaData>
#include <QNetworkDiskCache>
#include <QNetworkRequest>
#include <QStandardPaths>
#include <QtConcurrent/QtConcurrentRun>

namespace kv {

namespace {

constexpr auto kLog = u"[images] ";

QMutex g_mutex;
NetworkImageCache::Options g_options;

NetworkImageCache::Options options()
{
    QMutexLocker lock(&g_mutex);
    NetworkImageCache::Options o = g_options;
    if (o.directory.isEmpty())
        o.directory = QStandardPaths::writableLocation(QStandardPaths::CacheLocation) + QStringLiteral("/images");
    return o;
}

QNetworkDiskCache *newDiskCache(const NetworkImageCache::Options &o, QObject *parent)
{
    auto *cache = new QNetworkDiskCache(parent);
    cache->setCacheDirectory(o.directory);
    cache->setMaximumCacheSize(o.maxBytes);
    return cache;
}

class CachingAccessManager : public QNetworkAccessManager
{
public:
    CachingAccessManager(NetworkImageCache::Options o, QObject *parent)
        : QNetworkAccessManager(parent), m_options(std::move(o))
    {
        setCache(newDiskCache(m_options, this));
    }

protected:
    QNetworkReply *createRequest(Operation op, const QNetworkRequest &request, QIODevice *data) override
    {
        if (op != GetOperation || m_options.immutablePrefix.isEmpty()
            || !request.url().toString().startsWith(m_options.immutablePrefix))
            return QNetworkAccessManager::createRequest(op, request, data);
        // Held on disk: read from there whatever its age (the bytes at this address never change).
        if (!cache() || !cache()->metaData(request.url()).isValid())
            return QNetworkAccessManager::createRequest(op, request, data);
        QNetworkRequest cached(request);
        cached.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysCache);
        return QNetworkAccessManager::createRequest(op, cached, data);
    }

private:
    NetworkImageCache::Options m_options;
};

} // namespace

void NetworkImageCache::configure(Options o)
{
    QMutexLocker lock(&g_mutex);
    g_options = std::move(o);
}

QString NetworkImageCache::directory()
{
    return options().directory;
}

QNetworkAccessManager *NetworkImageCache::newAccessManager(QObject *parent)
{
    return new CachingAccessManager(options(), parent);
}

bool NetworkImageCache::storeNow(const QUrl &url, const QByteArray &bytes, const QString &mimeType)
{
    if (!url.isValid() || bytes.isEmpty())
        return false;
    QNetworkDiskCache cache;
    const Options o = options();
    cache.setCacheDirectory(o.directory);
    cache.setMaximumCacheSize(o.maxBytes);
    QNetworkCacheMetaData meta;
    meta.setUrl(url);
    meta.setSaveToDisk(true);
    meta.setLastModified(QDateTime::currentDateTimeUtc());
    meta.setRawHeaders({{"Content-Type", mimeType.toUtf8()},
                        {"Content-Length", QByteArray::number(bytes.size())}});
    meta.setAttributes({{QNetworkRequest::HttpStatusCodeAttribute, 200},
                        {QNetworkRequest::HttpReasonPhraseAttribute, QByteArrayLiteral("OK")}});
    QIODevice *out = cache.prepare(meta);
    if (!out)
        return false;
    if (out->write(bytes) != bytes.size()) {
        cache.remove(url);
        return false;
    }
    cache.insert(out);
    return cache.metaData(url).isValid();
}

QFuture<void> NetworkImageCache::storeUploaded(const QUrl &url, QByteArray bytes, QString mimeType)
{
    return QtConcurrent::run([url, bytes = std::move(bytes), mimeType = std::move(mimeType)] {
        if (!storeNow(url, bytes, mimeType))
            logLine(kLog, QStringLiteral("không lưu được ảnh vừa tải lên vào bộ nhớ đệm: ")
                              + url.toString(QUrl::RemoveQuery | QUrl::RemoveUserInfo));
    });
}

} // namespace kv
