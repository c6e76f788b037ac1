/*
 * Carries out message actions for the room it points at and reports their results as toasts.
 * `context` reads the room's flags and the signed-in user, `items` turns them into menu entries,
 * and the id of a chosen entry comes back to `runAction`, which changes the room, calls its
 * messages notifier or emits a signal for the view. Both coroutines may outlive this object, so
 * after a wait they reach it only through a `QPointer`. The selection is separate from that: an id
 * set and a time-sorted list that change together.
 */
#include "features/chat/room_actions/room_actions.h"

#include "features/chat/bubbles/linkable_text.h"
#include "features/chat/room_actions/reaction_list.h"
#include "features/chat/providers/messages_notifier.h"
#include "features/chat/room/chat_room_controller.h"
#include "services/files/file_download_service.h"
#include "services/media/clipboard_service.h"

#include <QClipboard>
#include <QDesktopServices>
#include <QFile>
#include <QGuiApplication>
#include <QUrl>

#include <algorithm>

namespace kv {

namespace {
const QString kFailed = QStringLiteral("Không thể thực hiện thao tác này");
const QString kImageFailed = QStringLiteral("Không sao chép được ảnh");
} // namespace

RoomActions::RoomActions(QObject *parent)
    : QObject(parent),
      m_clipboard([](const QString &text) {
          // Without a GUI application the cast gives null and the text goes nowhere.
          if (auto *app = qobject_cast<QGuiApplication *>(QCoreApplication::instance()))
              app->clipboard()->setText(text);
      }),
      m_copyImage([](QByteArray bytes) { return ClipboardService::copyImage(std::move(bytes)); })
{
}

RoomActions::~RoomActions() = default;

void RoomActions::setRoom(ChatRoomController *room)
{
    m_room = room;
}

ActionContext RoomActions::context(const Message &m) const
{
    ActionContext ctx;
    ctx.own = isOwn(m);
    if (m_room) {
        const RoomFlags &f = m_room->flags();
        ctx.groupType = m_room->groupType();
        // `announcementAdmin` counts only in an announcement group; a locked peer blocks the reply
        // whatever the type.
        ctx.replyBlocked = (ctx.groupType == u"announcement" && !f.announcementAdmin) || f.peerLocked;
    }
    return ctx;
}

bool RoomActions::isOwn(const Message &message) const
{
    const QString me = m_room && m_room->messages() ? m_room->messages()->userId() : QString();
    // While the user id is unknown nothing counts as own, not even a message whose sender id is
    // empty too.
    return !me.isEmpty() && message.senderId() == me;
}

bool RoomActions::canReply(const Message &message) const
{
    // Same conditions as the reply entry in `messageActionItems`, apart from the surface.
    return !message.recalled() && message.contentType() != Message::kTypeSystem && !context(message).replyBlocked;
}

QVariantList RoomActions::items(const Message &message, Surface surface) const
{
    QVariantList out;
    // The cast maps by position, so `Surface` and `ActionSurface` must list their values in the
    // same order.
    for (const ActionItem &i : messageActionItems(message, ActionSurface(surface), context(message)))
        out << QVariantMap{{QStringLiteral("id"), i.id}, {QStringLiteral("label"), i.label},
                           {QStringLiteral("icon"), i.icon}, {QStringLiteral("danger"), i.danger}};
    return out;
}

void RoomActions::putText(const QString &text)
{
    if (m_clipboard)
        m_clipboard(text);
}

void RoomActions::copyText(const QString &text, const QString &toastText)
{
    putText(text);
    if (!toastText.isEmpty())
        Q_EMIT toast(toastText, Success);
}

void RoomActions::openLink(const QString &url) const
{
    if (isOpenableLink(url))
        QDesktopServices::openUrl(QUrl(url));
}

QVariantList RoomActions::reactionTabs(const Message &message) const
{
    QVariantList out;
    // The `kv::` is needed: unqualified, the name finds this member, which hides the free
    // function.
    for (const ReactionTab &t : kv::reactionTabs(message.reactions()))
        out << QVariantMap{{QStringLiteral("key"), t.key}, {QStringLiteral("label"), t.label},
                           {QStringLiteral("glyph"), t.glyph}, {QStringLiteral("count"), t.count}};
    return out;
}

QVariantList RoomActions::reactionRows(const Message &message, const QString &tabKey) const
{
    const QString me = m_room && m_room->messages() ? m_room->messages()->userId() : QString();
    return kv::reactionRows(message.reactions(), tabKey, me);
}

QVariantList RoomActions::quickReactions() const
{
    QVariantList out;
    for (const QString &key : reactionKeys())
        out << QVariantMap{{QStringLiteral("key"), key}, {QStringLiteral("glyph"), reactionGlyph(key)}};
    return out;
}

void RoomActions::toggleReaction(const QString &messageId, const QString &key)
{
    if (m_room)
        m_room->addReaction(messageId, key);
}

QCoro::Task<> RoomActions::runAction(QString actionId, Message message)
{
    QPointer<RoomActions> self(this);
    QPointer<ChatRoomController> room = m_room;
    // The notifier may be null while the room exists; pin, recall and hide then match no branch
    // and end without a toast.
    MessagesNotifier *messages = room ? room->messages() : nullptr;
    if (!room)
        co_return;
    if (actionId == u"reply") {
        room->setReplyTo(message);
    } else if (actionId == u"edit") {
        // The reply target goes first, so that editing does not start with one still set.
        room->clearReplyTo();
        room->setEditing(message);
    } else if (actionId == u"history") {
        Q_EMIT historyRequested(message.id());
    } else if (actionId == u"copy") {
        copyText(messagePlainText(message), QStringLiteral("Đã sao chép"));
    } else if (actionId == u"copyImage") {
        co_await copyImage(message);
    } else if (actionId == u"select") {
        Q_EMIT textPageRequested(messagePlainText(message));
    } else if (actionId == u"forward") {
        Q_EMIT forwardRequested(message);
    } else if (actionId == u"pin" && messages) {
        // The wanted state is fixed before the wait, so the toast names the change that was asked
        // for.
        const bool pin = !message.pinned();
        auto task = messages->setPinned(message.id(), pin);
        const Result<void> r = co_await task;
        // This object can be destroyed during the wait; the call itself has finished by then and
        // just its toast is lost.
        if (self)
            Q_EMIT self->toast(r ? (pin ? QStringLiteral("Đã ghim tin nhắn") : QStringLiteral("Đã bỏ ghim")) : kFailed,
                               r ? Success : Failure);
    } else if (actionId == u"recall" && messages) {
        auto task = messages->recall(message.id());
        const Result<void> r = co_await task;
        if (self)
            Q_EMIT self->toast(r ? QStringLiteral("Đã thu hồi tin nhắn") : QStringLiteral("Thu hồi thất bại"),
                               r ? Success : Failure);
    } else if (actionId == u"hide" && messages) {
        auto task = messages->hideForMe(message.id());
        const Result<void> r = co_await task;
        if (self)
            Q_EMIT self->toast(r ? QStringLiteral("Đã gỡ tin nhắn ở phía bạn") : kFailed, r ? Success : Failure);
    }
}

QCoro::Task<> RoomActions::copyImage(Message message)
{
    // A multi-image message has no single file: nothing happens.
    const std::optional<FileMetadata> file = message.file();
    if (!file || message.isMultiImage())
        co_return;
    QPointer<RoomActions> self(this);
    // Copied into the coroutine's frame, since the member could not be read after the download if
    // this object was destroyed meanwhile.
    const ImageCopy copy = m_copyImage;
    FileDownloadService &files = FileDownloadService::instance();
    // A resolved local path skips the download; a failed download leaves `path` empty.
    std::optional<QString> path = files.resolveLocalPath(file->url(), file->fileName());
    if (!path) {
        auto fetch = files.download(file->url(), file->fileName());
        const Result<QString> got = co_await fetch;
        if (got)
            path = got.value();
    }
    QByteArray bytes;
    if (path) {
        QFile f(*path);
        if (f.open(QIODevice::ReadOnly))
            bytes = f.readAll();
    }
    bool ok = false;
    // A missing path, a file that does not open and an empty one all arrive here with no bytes,
    // and so end in the failure toast.
    if (!bytes.isEmpty()) {
        auto put = copy(bytes);
        ok = co_await put;
    }
    if (self)
        Q_EMIT self->toast(ok ? QStringLiteral("Đã sao chép ảnh") : kImageFailed, ok ? Success : Failure);
}

QString RoomActions::selectionText() const
{
    return QStringLiteral("Đã chọn ") + QString::number(m_selected.size()) + QStringLiteral(" tin");
}

void RoomActions::toggleSelection(const Message &message)
{
    // `remove` returns true when the id was there, so one call both tests and deselects. The list
    // entry is matched by id, so a message whose content has changed since it was selected still
    // deselects.
    if (m_selectedIds.remove(message.id())) {
        m_selected.removeIf([&](const Message &m) { return m.id() == message.id(); });
    } else {
        m_selectedIds.insert(message.id());
        m_selected.append(message);
        // The new message is last before the sort, so it lands after those with the same time.
        std::stable_sort(m_selected.begin(), m_selected.end(),
                         [](const Message &a, const Message &b) { return a.createdAt() < b.createdAt(); });
    }
    Q_EMIT selectionChanged();
}

void RoomActions::clearSelection()
{
    if (m_selected.isEmpty() && m_selectedIds.isEmpty())
        return;
    m_selected.clear();
    m_selectedIds.clear();
    Q_EMIT selectionChanged();
}

void RoomActions::copySelected()
{
    if (m_selected.isEmpty())
        return;
    // Counted and copied first, since `clearSelection` empties the list.
    const int n = int(m_selected.size());
    putText(selectionTranscript(m_selected));
    Q_EMIT toast(QStringLiteral("Đã copy ") + QString::number(n) + QStringLiteral(" tin nhắn"), Success);
    clearSelection();
}

void RoomActions::setContextMenuId(const QString &id)
{
    if (m_contextMenuId == id)
        return;
    m_contextMenuId = id;
    Q_EMIT contextMenuIdChanged();
}

} // namespace kv
