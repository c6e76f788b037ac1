/*
 * Turns one chat's media bundle into the lists the page shows and decides what a tap may open.
 * `attach` and `setGroupId` can come in either order, as both call `subscribe`, which waits until
 * it has a container and a group. Provider values then pass through `show`, which stores the
 * bundle and status, and the lists are built from that bundle on each read. Addresses are checked
 * before they reach the opener.
 */
#include "features/viewers/media_page/chat_media_page_state.h"

#include "features/chat/bubbles/linkable_text.h"
#include "features/media/actions/media_fetch.h"
#include "features/viewers/gallery/gallery_items.h"
#include "features/viewers/gallery/image_viewer_state.h"
#include "features/viewers/media_page/chat_media_rules.h"
#include "utils/text/formatters.h"

#include <QDesktopServices>

namespace kv {

// The system's URL handler is the default opener, and `setUrlOpener` replaces it.
ChatMediaPageState::ChatMediaPageState(QObject *parent)
    : QObject(parent), m_opener([](const QUrl &url) { QDesktopServices::openUrl(url); })
{
}

ChatMediaPageState::~ChatMediaPageState() = default;

void ChatMediaPageState::attach(ProviderContainer *container)
{
    m_container = container;
    subscribe();
}

void ChatMediaPageState::setGroupId(const QString &id)
{
    if (m_groupId == id)
        return;
    m_groupId = id;
    Q_EMIT groupIdChanged();
    subscribe();
}

void ChatMediaPageState::subscribe()
{
    if (!m_container || m_groupId.isEmpty())
        return;
    QPointer self(this);
    m_sub = m_container->listen<AsyncValue<ChatMediaBundle>>(
        chatMediaProvider(m_groupId),
        [self](const std::shared_ptr<AsyncValue<ChatMediaBundle>> &v) {
            // The pointer check covers a callback that arrives after the page is destroyed; a null
            // value is ignored and leaves the content as it was.
            if (self && v)
                self->show(*v);
        },
        true);
}

void ChatMediaPageState::show(const AsyncValue<ChatMediaBundle> &value)
{
    // Data is tested before the error, so a value that holds data counts as `Ready` whatever else
    // it carries. Without data the previous bundle is kept, and only the status tells that it is
    // not current.
    if (value.hasValue()) {
        m_bundle = value.value();
        m_status = Status::Ready;
    } else {
        m_status = value.error() ? Status::Failed : Status::Loading;
    }
    Q_EMIT contentChanged();
}

QVariantList ChatMediaPageState::media() const
{
    QVariantList out;
    // An address that may not be loaded becomes an empty `url`, but the item keeps its place in
    // the list.
    for (const ChatMediaItem &m : m_bundle.media) {
        out.append(QVariantMap{{QStringLiteral("id"), m.id},
                               {QStringLiteral("type"), m.isVideo() ? QStringLiteral("video") : QStringLiteral("image")},
                               {QStringLiteral("url"), chat_media_rules::loadableImageUrl(m.metadata.url())},
                               {QStringLiteral("fileName"), m.metadata.fileName()}});
    }
    return out;
}

QVariantList ChatMediaPageState::files() const
{
    QVariantList out;
    for (const ChatMediaItem &f : m_bundle.files) {
        // The date is taken in local time, so a file sent shortly before midnight UTC can show the
        // next day.
        const QString subtitle =
            Formatters::fileSize(f.metadata.fileSize()) + QStringLiteral(" · ") + Formatters::date(f.createdAt.toLocalTime());
        QVariantMap row;
        row.insert(QStringLiteral("id"), f.id);
        row.insert(QStringLiteral("title"), f.metadata.fileName());
        row.insert(QStringLiteral("subtitle"), subtitle);
        row.insert(QStringLiteral("icon"), chat_media_rules::fileIcon(f.metadata.mimeType()));
        // The raw address is given here, because `openOutside` checks it when the file is tapped.
        row.insert(QStringLiteral("url"), f.metadata.url());
        out.append(row);
    }
    return out;
}

QVariantList ChatMediaPageState::links() const
{
    QVariantList out;
    for (const ChatLinkItem &l : m_bundle.links) {
        out.append(QVariantMap{{QStringLiteral("title"), chat_media_rules::linkTitle(l.url)},
                               {QStringLiteral("subtitle"), l.url},
                               {QStringLiteral("url"), l.url}});
    }
    return out;
}

void ChatMediaPageState::retry()
{
    if (!m_container || m_groupId.isEmpty())
        return;
    // Nothing is returned here: the reloaded content comes back through the subscription and
    // `show`.
    m_container->invalidate(chatMediaProvider(m_groupId));
}

bool ChatMediaPageState::openOutside(const QString &address)
{
    const QUrl url(address.trimmed(), QUrl::StrictMode);
    // Passing either rule is enough. The result tells whether the address was accepted, so it is
    // true even when no opener is set.
    if (!chat_media_rules::isOpenable(url) && !media_fetch::isAllowed(url))
        return false;
    if (m_opener)
        m_opener(url);
    return true;
}

bool ChatMediaPageState::openLink(const QString &address)
{
    const QString link = address.trimmed();
    // Unlike `openOutside`, which refuses silently, this also sends a text for the user.
    if (!isOpenableLink(link)) {
        Q_EMIT linkRefused(QStringLiteral("Không mở được liên kết này"));
        return false;
    }
    if (m_opener)
        m_opener(QUrl(link));
    return true;
}

void ChatMediaPageState::openViewer(ImageViewerState *viewer, const QString &itemId) const
{
    if (!viewer)
        return;
    // The group and the chat actions are set before `open`, so the viewer already has the right
    // chat and menus when its pictures change. It gets the pictures of the bundle as it is now and
    // does not follow later updates.
    viewer->setGroupId(m_groupId);
    viewer->setAllowChatActions(true);
    viewer->open(galleryItemsFromMedia(m_bundle.media), itemId);
}

int ChatMediaPageState::firstTab(const QVariant &tab) const
{
    return chat_media_rules::firstTab(tab);
}

int ChatMediaPageState::gridColumns(double width) const
{
    return chat_media_rules::gridColumns(width);
}

} // namespace kv
