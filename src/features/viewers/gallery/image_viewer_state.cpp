/*
 * Runs the gallery as one set of state: a list of pictures with an index, a zoom transform with a
 * separate zoom mode, a drag offset and a busy flag. Pictures arrive through `open` and
 * `setItems`, either from the caller or from a chat once `followChat` listens to its messages,
 * which needs `attach` and a group id first. Menu values go through `run` to coroutines that share
 * the busy flag, so a second one does not start while one is waiting. After each wait they check
 * that the object still exists before they touch it.
 */
#include "features/viewers/gallery/image_viewer_state.h"

#include "features/chat/providers/messages_notifier.h"
#include "features/media/actions/media_names.h"
#include "features/viewers/gallery/album.h"
#include "features/viewers/gallery/gallery_motion.h"
#include "features/viewers/media_page/chat_media_rules.h"
#include "utils/clock.h"

#include <QFileInfo>
#include <QImageReader>
#include <QBuffer>

namespace kv {

using namespace gallery_motion;

namespace {

QVariantMap entry(const QString &label, const QString &value, const QString &icon)
{
    return {{QStringLiteral("label"), label}, {QStringLiteral("value"), value}, {QStringLiteral("icon"), icon}};
}

// The picture's size from its first frame; none when it does not decode.
std::optional<QSize> decodedSize(const QByteArray &bytes)
{
    QBuffer buffer;
    buffer.setData(bytes);
    // The reader opens the buffer itself when it is not open yet. A full read, not just the
    // header, is what shows that the bytes decode.
    QImageReader reader(&buffer);
    const QImage frame = reader.read();
    if (frame.isNull())
        return std::nullopt;
    return frame.size();
}

// The name a picture is saved under: its own sanitised name, else "image" with its extension.
QString albumName(const FileMetadata &file)
{
    // "." and ".." are refused because they name folders, not files.
    const QString name = media_names::safeName(file.fileName());
    if (!name.isEmpty() && name != u"." && name != u"..")
        return name;
    // Going through the URL's path drops the query: a path ending in "/a/photo.png?x=1" gives
    // "png", so the name is "image.png". Without a suffix it is "image.jpg".
    const QString suffix = QFileInfo(QUrl(file.url()).path()).suffix();
    return suffix.isEmpty() ? QStringLiteral("image.jpg") : QStringLiteral("image.") + suffix;
}

} // namespace

ImageViewerState::ImageViewerState(QObject *parent) : ImageViewerState(ImageViewerOps{}, parent) {}

// With a null container the chat list and user id come back empty and sending fails, until
// `attach` supplies a real one.
ImageViewerState::ImageViewerState(ImageViewerOps ops, QObject *parent)
    : QObject(parent), m_ops(ImageViewerOps::withDefaults(std::move(ops), nullptr))
{
}

ImageViewerState::~ImageViewerState()
{
    // An id of 0 means that no zoom-out is pending.
    if (m_zoomOutTimer)
        clock().cancel(m_zoomOutTimer);
}

void ImageViewerState::attach(ProviderContainer *container)
{
    m_container = container;
    // The three slots cleared here are those whose defaults capture the container, and
    // `withDefaults` fills only empty slots, so without clearing they would keep using the old
    // one. Functions given to the constructor for these three are therefore replaced too, while
    // the other slots and the album folder stay.
    ImageViewerOps fresh = m_ops;
    fresh.chats = {};
    fresh.currentUserId = {};
    fresh.sendImage = {};
    m_ops = ImageViewerOps::withDefaults(std::move(fresh), container);
}

void ImageViewerState::setGroupId(const QString &id)
{
    if (m_groupId == id)
        return;
    m_groupId = id;
    Q_EMIT groupIdChanged();
}

void ImageViewerState::setAllowChatActions(bool allow)
{
    if (m_allowChatActions == allow)
        return;
    m_allowChatActions = allow;
    Q_EMIT allowChatActionsChanged();
}

void ImageViewerState::open(QList<GalleryItem> items, const QString &initialId)
{
    m_items = std::move(items);
    m_index = galleryIndexOf(m_items, initialId);
    // A gallery closed by a drag opens again at rest.
    m_dragOffset = 0;
    m_dragging = false;
    setTransform(QTransform(), false);
    Q_EMIT itemsChanged();
    Q_EMIT indexChanged();
}

void ImageViewerState::setItems(QList<GalleryItem> items)
{
    m_items = std::move(items);
    Q_EMIT itemsChanged();
    // With index 4 and a new list of 3 pictures, the index becomes 2. An empty list leaves the
    // index alone, and `current` then answers with no picture.
    if (!m_items.isEmpty() && m_index > m_items.size() - 1) {
        m_index = int(m_items.size()) - 1;
        Q_EMIT indexChanged();
    }
}

void ImageViewerState::followChat(const QString &initialId)
{
    if (!m_container || m_groupId.isEmpty())
        return;
    // Set before the first refresh below, which may already find pictures and open on this id.
    m_followInitial = initialId;
    m_followOpened = false;
    m_chatSub = m_container->listen<MessagesNotifier>(messagesProvider(m_groupId), [this](const std::shared_ptr<MessagesNotifier> &) { refreshFromChat(); }, false);
    // The subscription above reports on the provider, while this signal reports changes inside the
    // notifier's message list. Qt drops the connection when either object is destroyed.
    if (const auto messages = m_container->read(messagesProvider(m_groupId)))
        connect(messages.get(), &MessagesNotifier::messagesChanged, this, &ImageViewerState::refreshFromChat);
    refreshFromChat();
}

void ImageViewerState::refreshFromChat()
{
    const auto messages = m_container ? m_container->read(messagesProvider(m_groupId)) : nullptr;
    QList<GalleryItem> items = messages ? galleryItemsFromMessages(messages->messages()) : QList<GalleryItem>{};
    // Only the first non-empty list opens the gallery. If messages load late, an empty list goes
    // to `setItems`, then 8 pictures open on the wanted one, and a later list of 9 goes to
    // `setItems` again, so the user's page and zoom are kept.
    if (!m_followOpened && !items.isEmpty()) {
        m_followOpened = true;
        open(std::move(items), m_followInitial);
    } else {
        setItems(std::move(items));
    }
}

QVariantList ImageViewerState::itemsList() const
{
    QVariantList out;
    for (const GalleryItem &item : m_items) {
        out.append(QVariantMap{{QStringLiteral("id"), item.id},
                               {QStringLiteral("url"), chat_media_rules::loadableImageUrl(item.file.url())},
                               {QStringLiteral("fileName"), item.file.fileName()}});
    }
    return out;
}

void ImageViewerState::setIndex(int index)
{
    // `std::clamp` needs its lower bound not above the upper one, and an empty list would give the
    // range 0 to -1. With 10 pictures, an index of 12 becomes 9.
    if (m_items.isEmpty())
        return;
    index = std::clamp(index, 0, int(m_items.size()) - 1);
    if (index == m_index)
        return;
    m_index = index;
    // A new page starts unzoomed; the zoom mode itself stays as it was.
    m_transform = QTransform();
    Q_EMIT zoomChanged();
    Q_EMIT indexChanged();
}

double ImageViewerState::zoomScale() const
{
    return scaleOf(m_transform);
}

double ImageViewerState::backdropOpacity() const
{
    return gallery_motion::backdropOpacity(m_dragOffset, m_zoomed);
}

double ImageViewerState::imageScale() const
{
    return gallery_motion::imageScale(m_dragOffset);
}

bool ImageViewerState::arrow(int step)
{
    // `arrowTarget` gets the zoom mode and decides the page; a target equal to the current index
    // changes nothing in `setIndex`.
    setIndex(arrowTarget(m_index, count(), step, m_zoomed));
    return true;
}

void ImageViewerState::setTransform(const QTransform &t, bool zoomed)
{
    m_transform = t;
    m_zoomed = zoomed;
    Q_EMIT zoomChanged();
    // `backdropOpacity` depends on the zoom mode but notifies through `dragChanged`, so leaving
    // this out would keep bindings on the old opacity.
    Q_EMIT dragChanged();
}

void ImageViewerState::wheel(double angleDeltaY, double x, double y)
{
    // A zoom-out still waiting from a double click would otherwise reset the transform that this
    // wheel step sets.
    if (m_zoomOutTimer) {
        clock().cancel(m_zoomOutTimer);
        m_zoomOutTimer = 0;
    }
    const WheelStep step = wheelStep(m_transform, angleDeltaY, QPointF(x, y));
    if (step.changed)
        setTransform(step.transform, step.zoomed);
}

void ImageViewerState::doubleClick(double x, double y)
{
    if (!m_zoomed) {
        setTransform(doubleClickZoom(QPointF(x, y)), true);
        return;
    }
    // The picture goes back to identity at once, but `m_zoomed` stays true for 220 ms more, so
    // drags and further zoom-mode checks still see zoom mode during that time.
    m_transform = QTransform();
    Q_EMIT zoomChanged();
    // Zoom mode ends once the view's zoom-out animation has run.
    QPointer self(this);
    m_zoomOutTimer = clock().schedule(220, [self] {
        if (!self)
            return;
        self->m_zoomOutTimer = 0;
        self->setTransform(QTransform(), false);
    });
}

void ImageViewerState::panBy(double dx, double dy)
{
    if (!m_zoomed)
        return;
    // Multiplying the translation on the right applies it after the scale, so the distances are in
    // view units: at scale 2, a pan of 10 moves the picture by 10, not 20.
    m_transform = m_transform * QTransform::fromTranslate(dx, dy);
    Q_EMIT zoomChanged();
}

void ImageViewerState::zoomInteractionEnded()
{
    // A scale of 1.04 snaps to exactly 1 and leaves zoom mode, while 1.2 stays as it is.
    if (m_zoomed && zoomScale() <= 1.05)
        setTransform(QTransform(), false);
}

void ImageViewerState::dragBy(double dy)
{
    if (m_zoomed)
        return;
    m_dragging = true;
    // `dy` is the distance since the last call, not since the start: three calls with 20 give an
    // offset of 60.
    m_dragOffset += dy;
    Q_EMIT dragChanged();
}

bool ImageViewerState::dragRelease(double velocityY)
{
    const bool closes = !m_zoomed && releaseCloses(m_dragOffset, velocityY);
    // On closing, the offset is kept so the picture does not jump back while the view goes away;
    // `open` resets it. Otherwise the picture returns to rest here.
    if (closes) {
        Q_EMIT closeRequested();
        return true;
    }
    m_dragOffset = 0;
    m_dragging = false;
    Q_EMIT dragChanged();
    return false;
}

// The values are the words that `run` accepts. Without chat actions the bar's menu has only
// "copy", and the context menu has "save" and "copy".
QVariantList ImageViewerState::menuEntries(bool context) const
{
    QVariantList out;
    if (context)
        out.append(entry(QStringLiteral("Tải ảnh xuống"), QStringLiteral("save"), QStringLiteral("download")));
    if (m_allowChatActions)
        out.append(entry(QStringLiteral("Chuyển tiếp"), QStringLiteral("forward"), QStringLiteral("forward")));
    out.append(entry(QStringLiteral("Sao chép"), QStringLiteral("copy"), QStringLiteral("copy")));
    if (m_allowChatActions)
        out.append(entry(QStringLiteral("Chỉnh sửa"), QStringLiteral("edit"), QStringLiteral("pencil")));
    return out;
}

void ImageViewerState::run(const QString &value)
{
    // The returned tasks are not awaited here; each coroutine carries on by itself and reports its
    // own outcome. "forward" only asks the view for a chat, and the busy flag is raised later, in
    // `forward`.
    if (m_busy || !current())
        return;
    if (value == u"save") {
        save();
    } else if (value == u"copy") {
        copy();
    } else if (value == u"forward") {
        Q_EMIT forwardPickRequested();
    } else if (value == u"edit") {
        edit();
    }
}

QVariantList ImageViewerState::forwardTargets() const
{
    QVariantList out;
    for (const ImageForwardTarget &t : m_ops.chats()) {
        if (t.id == m_groupId)
            continue;
        out.append(QVariantMap{{QStringLiteral("id"), t.id}, {QStringLiteral("name"), t.name},
                               {QStringLiteral("avatar"), t.avatar}});
    }
    return out;
}

void ImageViewerState::forwardTo(const QString &groupId, const QString &name)
{
    forward(groupId, name);
}

void ImageViewerState::sendEdited(const QByteArray &png)
{
    sendEditedBytes(png);
}

void ImageViewerState::saveEdited(const QByteArray &png)
{
    saveBytes(png);
}

std::optional<GalleryItem> ImageViewerState::current() const
{
    // The index can lie outside the list when the list is empty. A picture without an address also
    // counts as none, since the actions work from its URL.
    if (m_index < 0 || m_index >= m_items.size() || m_items.at(m_index).file.url().isEmpty())
        return std::nullopt;
    return m_items.at(m_index);
}

// Checks and raises the busy flag in one step. After true, the caller must lower the flag on every
// path that leaves the object alive, or later actions stay blocked.
bool ImageViewerState::startAction()
{
    if (m_busy || !current())
        return false;
    setBusy(true);
    return true;
}

void ImageViewerState::setBusy(bool busy)
{
    if (m_busy == busy)
        return;
    m_busy = busy;
    Q_EMIT busyChanged();
}

QCoro::Task<> ImageViewerState::save()
{
    if (!startAction())
        co_return;
    QPointer self(this);
    // Copied before the wait, because the user may page on or the chat's list may change during
    // the download, and the name must belong to the fetched picture.
    const GalleryItem item = *current();
    QCoro::Task<Result<QByteArray>> fetching = m_ops.fetchBytes(item.file.url());
    const Result<QByteArray> bytes = co_await std::move(fetching);
    if (!self)
        co_return;
    if (!bytes.ok()) {
        setBusy(false);
        Q_EMIT reported(QStringLiteral("Không lưu được ảnh"));
        co_return;
    }
    const album::SaveOutcome saved = album::save(m_ops.albumFolder, albumName(item.file), bytes.value());
    setBusy(false);
    Q_EMIT reported(album::report(saved));
}

// The bytes are already in memory, so this neither fetches nor uses the busy flag, and it needs no
// current picture.
QCoro::Task<> ImageViewerState::saveBytes(QByteArray bytes)
{
    const album::SaveOutcome saved = album::save(m_ops.albumFolder, QStringLiteral("image.png"), bytes);
    Q_EMIT reported(album::report(saved));
    co_return;
}

QCoro::Task<> ImageViewerState::copy()
{
    if (!startAction())
        co_return;
    QPointer self(this);
    QCoro::Task<Result<QByteArray>> fetching = m_ops.fetchBytes(current()->file.url());
    const Result<QByteArray> bytes = co_await std::move(fetching);
    if (!self)
        co_return;
    // Stays false when the fetch fails, the bytes are empty or the clipboard refuses, so these
    // cases share one failure text.
    bool copied = false;
    if (bytes.ok() && !bytes.value().isEmpty()) {
        QCoro::Task<bool> copying = m_ops.copyImage(bytes.value());
        copied = co_await std::move(copying);
        if (!self)
            co_return;
    }
    setBusy(false);
    Q_EMIT reported(copied ? QStringLiteral("Đã sao chép ảnh") : QStringLiteral("Không sao chép được ảnh"));
}

QCoro::Task<> ImageViewerState::forward(QString targetId, QString targetName)
{
    const QString userId = m_ops.currentUserId();
    // `startAction` comes last because it raises the busy flag; a missing chat or user must return
    // before that.
    if (targetId.isEmpty() || userId.isEmpty() || !startAction())
        co_return;
    QPointer self(this);
    const FileMetadata file = current()->file;
    QJsonObject row;
    row.insert(QStringLiteral("group_id"), targetId);
    row.insert(QStringLiteral("sender_id"), userId);
    row.insert(QStringLiteral("content"), file.fileName());
    row.insert(QStringLiteral("content_type"), QStringLiteral("image"));
    // The new message carries the existing file's metadata, so forwarding neither downloads nor
    // uploads the picture.
    row.insert(QStringLiteral("metadata"), file.toJson());
    QCoro::Task<Result<void>> inserting = m_ops.insertMessage(row);
    const Result<void> inserted = co_await std::move(inserting);
    if (!self)
        co_return;
    setBusy(false);
    Q_EMIT reported(inserted.ok() ? QStringLiteral("Đã chuyển tiếp ảnh tới ") + targetName
                                  : QStringLiteral("Chuyển tiếp thất bại"));
}

QCoro::Task<> ImageViewerState::edit()
{
    if (!startAction())
        co_return;
    QPointer self(this);
    QCoro::Task<Result<QByteArray>> fetching = m_ops.fetchBytes(current()->file.url());
    const Result<QByteArray> bytes = co_await std::move(fetching);
    if (!self)
        co_return;
    // Lowered before `editRequested`, since an editor that sends at once would find
    // `sendEditedBytes` still blocked.
    setBusy(false);
    if (!bytes.ok() || bytes.value().isEmpty()) {
        Q_EMIT reported(QStringLiteral("Không tải được ảnh để chỉnh sửa"));
        co_return;
    }
    Q_EMIT editRequested(bytes.value());
}

QCoro::Task<> ImageViewerState::sendEditedBytes(QByteArray bytes)
{
    // Checks the flag directly instead of calling `startAction`, because the edited bytes do not
    // depend on a current picture.
    if (m_busy)
        co_return;
    setBusy(true);
    QPointer self(this);
    const std::optional<QSize> dims = decodedSize(bytes);
    const QString name = QStringLiteral("Kestrovane-edited-") + QString::number(clock().nowMs()) + QStringLiteral(".png");
    // Held for both steps, so the upload and the message go to the same chat even if `groupId`
    // changes in between.
    const QString groupId = m_groupId;
    QCoro::Task<Result<FileMetadata>> uploading = m_ops.upload(bytes, name, groupId);
    const Result<FileMetadata> uploaded = co_await std::move(uploading);
    if (!self)
        co_return;
    bool sent = false;
    if (uploaded.ok()) {
        FileMetadata file = uploaded.value();
        // The size measured from the bytes replaces the one in the upload's answer. If they did
        // not decode, the answer's metadata is sent unchanged.
        if (dims)
            file = file.withWidth(dims->width()).withHeight(dims->height());
        QCoro::Task<bool> sending = m_ops.sendImage(groupId, file);
        sent = co_await std::move(sending);
        if (!self)
            co_return;
    }
    setBusy(false);
    Q_EMIT reported(sent ? QStringLiteral("Đã gửi ảnh đã chỉnh sửa") : QStringLiteral("Gửi ảnh thất bại"));
}

} // namespace kv
