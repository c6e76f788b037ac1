/*
 * Answers the questions QML bubbles ask about a message's pictures and video, and handles taps on
 * them. Sizes and addresses are delegated to the `media_bubbles` functions, while the message's
 * files are read here from the QVariant. The three tap methods differ only in item id, file index
 * and type, and meet in `open`. That tries the installed media opener first, then the video page
 * for a video, and last the system's handler for an https address.
 */
#include "features/chat/media_bubbles/media_bubbles_kit.h"

#include "features/chat/media_bubbles/chat_media_opener.h"
#include "features/chat/media_bubbles/media_layout.h"
#include "features/chat/models/message.h"
#include "router/router_provider.h"
#include "state/provider_scope.h"
#include "views/provider_watch.h"

#include <QDesktopServices>
#include <QQmlEngine>
#include <QUrl>

namespace kv {

namespace {

std::optional<FileMetadata> fileAt(const Message &m, int index)
{
    // A negative index means the message's single file; from 0 up it picks from the file list, and
    // an index past the end gives nothing.
    if (index < 0)
        return m.file();
    const auto files = m.files();
    if (!files || index >= files->size())
        return std::nullopt;
    return files->at(index);
}

} // namespace

double MediaBubblesKit::maxWidth(double windowWidth, bool grid) const
{
    return media_bubbles::maxWidth(windowWidth, grid);
}

int MediaBubblesKit::decodeWidth(double logicalWidth, double devicePixelRatio) const
{
    return media_bubbles::decodeWidth(logicalWidth, devicePixelRatio);
}

QUrl MediaBubblesKit::imageUrl(const QString &url) const
{
    return media_bubbles::loadableUrl(url);
}

QVariantMap MediaBubblesKit::file(const QVariant &message) const
{
    // A QVariant that holds no Message converts to a default-constructed one.
    const std::optional<FileMetadata> f = message.value<Message>().file();
    if (!f)
        return {};
    // Both sides must be at least 1, the same condition under which `singleImageSize` uses the
    // picture's aspect.
    const bool hasSize = f->width().value_or(0) >= 1 && f->height().value_or(0) >= 1;
    return {{QStringLiteral("url"), f->url()},
            {QStringLiteral("fileName"), f->fileName()},
            {QStringLiteral("fileSize"), f->fileSize()},
            {QStringLiteral("caption"), f->caption().value_or(QString()).trimmed()},
            {QStringLiteral("hasSize"), hasSize}};
}

QSizeF MediaBubblesKit::imageSize(const QVariant &message, double maxWidth) const
{
    const std::optional<FileMetadata> f = message.value<Message>().file();
    // A missing file counts as unknown sides, which gives height 0.
    return media_bubbles::singleImageSize(maxWidth, f ? f->width() : std::nullopt, f ? f->height() : std::nullopt);
}

QStringList MediaBubblesKit::gridUrls(const QVariant &message) const
{
    QStringList urls;
    const auto files = message.value<Message>().files();
    if (!files)
        return urls;
    // `gridShown` never exceeds the list's size, so `at` stays in range: 8 files give 5 urls, 3
    // files give 3.
    for (int i = 0; i < media_bubbles::gridShown(int(files->size())); ++i)
        urls.append(files->at(i).url());
    return urls;
}

int MediaBubblesKit::gridCount(const QVariant &message) const
{
    const auto files = message.value<Message>().files();
    return files ? int(files->size()) : 0;
}

QString MediaBubblesKit::gridCaption(const QVariant &message) const
{
    const auto files = message.value<Message>().files();
    if (!files || files->isEmpty())
        return {};
    return files->first().caption().value_or(QString()).trimmed();
}

int MediaBubblesKit::gridOverflow(int count) const
{
    return media_bubbles::gridOverflow(count);
}

QVariantList MediaBubblesKit::gridCells(int shown, double gridWidth) const
{
    QVariantList cells;
    for (const QRectF &r : media_bubbles::gridCells(shown, gridWidth))
        cells.append(r);
    return cells;
}

double MediaBubblesKit::gridHeight(int shown, double gridWidth) const
{
    return media_bubbles::gridHeight(shown, gridWidth);
}

void MediaBubblesKit::openImage(const QVariant &message)
{
    const Message m = message.value<Message>();
    // Index -1 makes `fileAt` take the single file, and the message's own id is the item to focus.
    open(m, m.id(), -1, QStringLiteral("image"));
}

void MediaBubblesKit::openGridImage(const QVariant &message, int index)
{
    const Message m = message.value<Message>();
    const int count = gridCount(message);
    // This return must precede the clamp, whose upper bound would otherwise be -1, below its lower
    // bound.
    if (count == 0)
        return;
    // The clamped index serves both the item id and the file, so the two name the same picture.
    const int k = std::clamp(index, 0, count - 1);
    open(m, media_bubbles::gridItemId(m.id(), k, count), k, QStringLiteral("image"));
}

void MediaBubblesKit::openVideo(const QVariant &message)
{
    const Message m = message.value<Message>();
    open(m, m.id(), -1, QStringLiteral("video"));
}

void MediaBubblesKit::open(const Message &m, const QString &itemId, int fileIndex, const QString &type)
{
    ChatMediaRequest request;
    request.groupId = m.groupId();
    request.focusId = itemId;
    const std::optional<FileMetadata> f = fileAt(m, fileIndex);
    // Without a file the request still goes out, with a focus id but no fallback.
    if (f) {
        request.fallback = ChatMediaRequest::Fallback{m.createdAt(), *f, itemId, m.sender().avatarUrl(),
                                                      m.sender().displayName(), type};
    }
    QQmlEngine *engine = qmlEngine(this);
    // The scope supplies the container for both the opener and the router; without one, only the
    // outside address remains.
    ProviderScope *scope = engine ? ProviderWatch::scopeOf(engine) : nullptr;
    if (scope && openChatMedia(scope->container(), request))
        return;
    // Without the media window a video plays on the in-app video page.
    if (scope && f && type == u"video") {
        if (const std::shared_ptr<AppRouter> router = scope->container().read(routerProvider)) {
            // Encoding keeps characters such as & and = inside a url or file name from splitting
            // the route's query.
            const auto encoded = [](const QString &text) { return QString::fromLatin1(QUrl::toPercentEncoding(text)); };
            router->push(QStringLiteral("/video-player?url=") + encoded(f->url()) + QStringLiteral("&name=")
                         + encoded(f->fileName()) + QStringLiteral("&size=") + QString::number(f->fileSize()));
            return;
        }
    }
    // Nobody shows media in this window: the picture's secure address opens outside the program.
    const QUrl url(f ? f->url() : QString(), QUrl::StrictMode);
    // Stricter than `loadableUrl`: an http picture can load in a bubble but is not opened from
    // here. An absent file gives an empty, invalid URL, so nothing happens.
    if (url.isValid() && url.scheme() == u"https" && !url.host().isEmpty())
        QDesktopServices::openUrl(url);
}

} // namespace kv
