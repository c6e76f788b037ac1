#pragma once

#include <QCache>
#include <QHash>
#include <QImage>
#include <QObject>
#include <QPointer>
#include <QString>

namespace kv {

// One running fetch of a picture; shared by everyone who asked for the same URL meanwhile.
class RemoteImageJob : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;
Q_SIGNALS:
    void chunk();
    void finished();              // the picture is in the loader's cache
    void failed(const QString &error);
};

// The media window's plain network image loader: fetches over the media fetch rules, keeps decoded
// pictures in memory only (a cache charged by their bytes), reports chunks, completion and errors, and
// forgets one URL on demand. A shared retry counter restarts every failed picture at once. It is used
// from the program's main thread only (its cache and jobs are not shared across threads).
class RemoteImageLoader : public QObject
{
    Q_OBJECT
    Q_PROPERTY(int retryTick READ retryTick NOTIFY retryTickChanged)
public:
    static constexpr qint64 kCacheBytes = 256LL * 1024 * 1024;

    static RemoteImageLoader &instance();

    // The picture when it is in memory; a null image otherwise.
    QImage cached(const QString &url) const;
    // Starts (or joins) the fetch of `url`. The job lives until it has finished or failed.
    RemoteImageJob *load(const QString &url);
    void evict(const QString &url);

    int retryTick() const { return m_retryTick; }
    void bumpRetryTick();

Q_SIGNALS:
    void retryTickChanged();

private:
    RemoteImageLoader() = default;
    mutable QCache<QString, QImage> m_cache{int(kCacheBytes / 1024)}; // cost in KiB
    QHash<QString, QPointer<RemoteImageJob>> m_running;
    int m_retryTick = 0;
};

} // namespace kv
