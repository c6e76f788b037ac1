/*
 * Supplies the media window's pictures to the QML engine and opens that window from the plain maps
 * that views pass in. A picture request begins as a response in the image reader's thread, which
 * sends a request object to the loader's thread; that one reads the cache or joins a fetch, and
 * its answer comes back queued. The open calls turn maps into items and need the provider
 * container of the view's engine. An engine has to go through installMediaWindowEngine() before
 * its views can show kvmedia addresses.
 */
#include "media_windows.h"

#include "features/media/viewer/remote_image_loader.h"
#include "features/media/window/media_window_controller.h"
#include "features/media/window/media_window_session.h"
#include "views/provider_watch.h"

#include <QJsonObject>
#include <QQmlEngine>
#include <QQuickAsyncImageProvider>
#include <QQuickImageResponse>
#include <QQuickTextureFactory>
#include <QUrl>

namespace kv {

namespace {

// The loader's side of one picture request: lives in the loader's thread, asks the loader there and
// hands the answer over with `answered` (queued to the response, which lives in the image reader's
// thread). Gone once it has answered.
class MediaImageRequest : public QObject
{
    Q_OBJECT
public:
    explicit MediaImageRequest(QString url) : m_url(std::move(url)) {}

    void start()
    {
        RemoteImageLoader &loader = RemoteImageLoader::instance();
        const QImage image = loader.cached(m_url);
        if (!image.isNull()) {
            answer(image, {});
            return;
        }
        RemoteImageJob *job = loader.load(m_url);
        // The signal carries no picture; the loader has stored it in the cache just before, so it
        // is read from there.
        connect(job, &RemoteImageJob::finished, this, [this] { answer(RemoteImageLoader::instance().cached(m_url), {}); });
        connect(job, &RemoteImageJob::failed, this, [this](const QString &error) { answer({}, error); });
    }

Q_SIGNALS:
    void answered(const QImage &image, const QString &error);

private:
    void answer(const QImage &image, const QString &error)
    {
        Q_EMIT answered(image, error);
        // Deferred, since this runs inside start() or a slot of the job's signal, where the object
        // is still in use.
        deleteLater();
    }
    QString m_url;
};

// A picture of the media window by its percent-encoded URL: from memory when loaded, else fetched. Made
// in the image reader's thread, so it never touches the loader itself: the request does, in the
// loader's thread.
class MediaImageResponse : public QQuickImageResponse
{
public:
    MediaImageResponse(const QString &url, const QSize &requested) : m_requested(requested)
    {
        RemoteImageLoader &loader = RemoteImageLoader::instance();
        // Made without a parent, because Qt does not move an object that has one to another
        // thread.
        auto *request = new MediaImageRequest(url);
        request->moveToThread(loader.thread());
        // Connected before start() is queued, so no answer can be missed. If the response is
        // deleted early, Qt drops the connection and the request still ends by itself.
        connect(request, &MediaImageRequest::answered, this, &MediaImageResponse::finish, Qt::QueuedConnection);
        QMetaObject::invokeMethod(request, &MediaImageRequest::start, Qt::QueuedConnection);
    }
    QQuickTextureFactory *textureFactory() const override { return QQuickTextureFactory::textureFactoryForImage(m_image); }
    QString errorString() const override { return m_error; }

private:
    void finish(const QImage &image, const QString &error)
    {
        m_image = image;
        m_error = error;
        // Pictures are only scaled down, and by width alone, which keeps their proportions: 4000 x
        // 3000 asked for at width 1000 becomes 1000 x 750. A smaller picture stays as it is.
        if (m_requested.isValid() && !m_image.isNull() && m_requested.width() > 0 && m_image.width() > m_requested.width())
            m_image = m_image.scaledToWidth(m_requested.width(), Qt::SmoothTransformation);
        Q_EMIT finished();
    }
    QSize m_requested;
    QImage m_image;
    QString m_error;
};

class MediaImageProvider : public QQuickAsyncImageProvider
{
public:
    QQuickImageResponse *requestImageResponse(const QString &id, const QSize &requestedSize) override
    {
        // What follows the # is the attempt number from RemoteImageState::source(). It is cut off
        // before decoding, as the decoded URL may hold a # of its own: a%23b#3 gives a#b.
        const QString encoded = id.section(u'#', 0, 0);
        return new MediaImageResponse(QUrl::fromPercentEncoding(encoded.toLatin1()), requestedSize);
    }
};

MediaWindowItem itemFromMap(const QVariantMap &map)
{
    // A map that cannot be read gives a default item here, whereas openForItems() leaves such an
    // entry out.
    return MediaWindowItem::fromJson(QJsonObject::fromVariantMap(map)).value_or(MediaWindowItem{});
}

} // namespace

QVariantMap MediaWindows::fallbackItem(const QDateTime &createdAt, const QVariantMap &metadata, const QString &id,
                                       const QString &senderAvatarUrl, const QString &senderName,
                                       const QString &type) const
{
    const std::optional<QString> avatar = senderAvatarUrl.isEmpty() ? std::nullopt : std::optional(senderAvatarUrl);
    // Goes back to the view as a map in the item's JSON form, the same form the two open calls
    // read.
    return mediaWindowFallbackItem(createdAt, FileMetadata::fromJson(QJsonObject::fromVariantMap(metadata)), id, avatar,
                                   senderName, type)
        .toJson()
        .toVariantMap();
}

ProviderContainer *MediaWindows::container() const
{
    // Null when this object has no QML engine or the engine has no scope; the open calls then do
    // nothing.
    QQmlEngine *engine = qmlEngine(this);
    ProviderScope *scope = engine ? ProviderWatch::scopeOf(engine) : nullptr;
    return scope ? &scope->container() : nullptr;
}

void MediaWindows::openChatMedia(const QVariantMap &fallback, const QString &groupId, const QString &firstId)
{
    ProviderContainer *c = container();
    if (!c)
        return;
    // An empty map means that the caller has no fallback, which is passed on as no item.
    std::optional<MediaWindowItem> item;
    if (!fallback.isEmpty())
        item = itemFromMap(fallback);
    openChatMediaWindow(*c, item, groupId, firstId);
}

void MediaWindows::openForItems(const QVariantList &items, const QString &firstId, const QString &title)
{
    ProviderContainer *c = container();
    if (!c)
        return;
    QList<MediaWindowItem> list;
    for (const QVariant &v : items) {
        if (auto item = MediaWindowItem::fromJson(QJsonObject::fromVariantMap(v.toMap())))
            list.append(*item);
    }
    openMediaWindowForItems(*c, list, firstId, title);
}

void installMediaWindowEngine(QQmlEngine *engine)
{
    // The engine takes ownership of the provider. The name has to match the one in the addresses
    // that RemoteImageState::source() builds.
    engine->addImageProvider(QStringLiteral("kvmedia"), new MediaImageProvider());
}

} // namespace kv

#include "media_windows.moc"
