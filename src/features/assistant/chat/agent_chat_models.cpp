/*
 * Turns the chat state into rows a Qt view can read: the session list, the items of a single
 * session, and the pictures waiting in the composer. The first two models build their complete
 * list anew on each call and pass it to replaceAll(), so callers never patch single rows. The
 * third edits its rows in place and keeps the picture bytes in a table shared by the whole
 * process, guarded by one mutex. That lets bytesOf() answer from another thread with nothing but a
 * key.
 */
#include "features/assistant/chat/agent_chat_models.h"

#include <QMutex>

namespace kv::assistant {

QString AgentSessionsModel::previewOf(const AgentSession &s)
{
    if (s.messages.isEmpty())
        return QStringLiteral("Chưa có tin");
    const AgentMessage &last = s.messages.last();
    // One line is shown: cut long texts here rather than hand the view a whole reply.
    QString text = last.text.left(200);
    // Runs after the cut, so at most 200 characters are scanned; a user's "a\nb" ends up as "Bạn:
    // a b".
    text.replace(QLatin1Char('\n'), QLatin1Char(' '));
    return last.fromUser ? QStringLiteral("Bạn: ") + text : text;
}

void AgentSessionsModel::setState(const AgentChatState &state)
{
    QList<AgentSessionRow> rows;
    rows.reserve(state.sessions.size());
    // activeId is optional and tested before it is read, so with no active session each row comes
    // out inactive.
    for (const AgentSession &s : state.sessions)
        rows.append({s.id, s.title, previewOf(s), s.hasUnread, state.activeId && *state.activeId == s.id});
    replaceAll(rows);
}

QVariant AgentSessionsModel::data(const QModelIndex &index, int role) const
{
    // An index past the current rows, such as one kept from a longer list, gives an empty value
    // instead of reading outside the list.
    if (!index.isValid() || index.row() >= rowCount())
        return {};
    const AgentSessionRow &row = items().at(index.row());
    switch (role) {
    case SessionIdRole:
        return row.id;
    case TitleRole:
        return row.title;
    case PreviewRole:
        return row.preview;
    case UnreadRole:
        return row.unread;
    case ActiveRole:
        return row.active;
    default:
        return {};
    }
}

QHash<int, QByteArray> AgentSessionsModel::roleNames() const
{
    return {{SessionIdRole, "sessionId"}, {TitleRole, "title"}, {PreviewRole, "preview"},
            {UnreadRole, "unread"},       {ActiveRole, "active"}};
}

// The order is fixed: messages, then open permission cards, then the typing row last. A null
// session leaves the list empty.
void AgentChatItemsModel::setSession(const AgentSession *session, bool dark)
{
    QList<AgentChatItem> next;
    if (session) {
        next.reserve(session->messages.size() + session->pending.size() + 1);
        for (const AgentMessage &m : session->messages) {
            AgentChatItem item;
            item.kind = AgentChatItem::Message;
            // The prefix keeps keys distinct across kinds: a message and a request that both have
            // id 7 become "m:7" and "p:7".
            item.key = QStringLiteral("m:") + m.id;
            item.fromUser = m.fromUser;
            item.text = m.text;
            // The session id is part of the cache key, so equal message ids in two sessions do not
            // share an entry. The user's own messages keep an empty html.
            if (!m.fromUser && !m.text.isEmpty())
                item.html = m_markdown.html(session->id + QLatin1Char('/') + m.id, m.text, dark);
            item.imageUrls = m.imageUrls;
            next.append(std::move(item));
        }
        for (const AgentPermission &p : session->pending) {
            AgentChatItem item;
            item.kind = AgentChatItem::Permission;
            item.key = QStringLiteral("p:") + p.requestId;
            item.requestId = p.requestId;
            item.toolName = p.toolName;
            item.description = p.description;
            item.inputPreview = p.inputPreview;
            next.append(std::move(item));
        }
        if (session->awaitingReply) {
            AgentChatItem item;
            item.kind = AgentChatItem::Typing;
            // A constant key is enough, since a session adds at most one typing row.
            item.key = QStringLiteral("typing");
            next.append(std::move(item));
        }
    }
    replaceAll(next);
}

QVariant AgentChatItemsModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= rowCount())
        return {};
    const AgentChatItem &item = items().at(index.row());
    switch (role) {
    case KindRole:
        return item.kind;
    case KeyRole:
        return item.key;
    case FromUserRole:
        return item.fromUser;
    case TextRole:
        return item.text;
    case HtmlRole:
        return item.html;
    case ImageUrlsRole:
        return item.imageUrls;
    case RequestIdRole:
        return item.requestId;
    case ToolNameRole:
        return item.toolName;
    case DescriptionRole:
        return item.description;
    case InputPreviewRole:
        return item.inputPreview;
    default:
        return {};
    }
}

QHash<int, QByteArray> AgentChatItemsModel::roleNames() const
{
    return {{KindRole, "kind"},
            {KeyRole, "itemKey"},
            {FromUserRole, "fromUser"},
            {TextRole, "text"},
            {HtmlRole, "html"},
            {ImageUrlsRole, "imageUrls"},
            {RequestIdRole, "requestId"},
            {ToolNameRole, "toolName"},
            {DescriptionRole, "description"},
            {InputPreviewRole, "inputPreview"}};
}

namespace {
// Thumbnails are drawn on the render thread: the bytes live here under a lock.
QMutex pendingLock;
// Built on first use; callers hold pendingLock for as long as they touch the returned table.
QHash<QString, QByteArray> &pendingBytes()
{
    static QHash<QString, QByteArray> bytes;
    return bytes;
}
// Raised under pendingLock and never reset, so all models draw from one sequence ("1", "2", ...)
// and the key of a removed picture does not come to name another one's bytes.
quint64 nextPendingKey = 0;
} // namespace

// The table outlives the model, so the bytes would stay in memory until the process ends if they
// were not withdrawn here.
AgentPendingImagesModel::~AgentPendingImagesModel()
{
    const QMutexLocker lock(&pendingLock);
    for (const QString &k : std::as_const(m_keys))
        pendingBytes().remove(k);
}

void AgentPendingImagesModel::append(const QList<PastedImage> &images)
{
    if (images.isEmpty())
        return;
    // Qt expects the last row inclusive: with 2 rows present and 3 added, the range is 2 to 4. An
    // empty list would put the last row below the first, hence the early return.
    beginInsertRows({}, int(m_images.size()), int(m_images.size() + images.size() - 1));
    const QMutexLocker lock(&pendingLock);
    for (const PastedImage &image : images) {
        const QString key = QString::number(++nextPendingKey);
        pendingBytes().insert(key, image.bytes);
        m_keys.append(key);
        m_images.append(image);
    }
    endInsertRows();
}

void AgentPendingImagesModel::removeAt(int index)
{
    if (index < 0 || index >= m_images.size())
        return;
    beginRemoveRows({}, index, index);
    {
        const QMutexLocker lock(&pendingLock);
        // The bytes go while m_keys still holds their key. Both lists then lose the same index,
        // which keeps m_keys and m_images parallel.
        pendingBytes().remove(m_keys.at(index));
    }
    m_keys.removeAt(index);
    m_images.removeAt(index);
    endRemoveRows();
}

void AgentPendingImagesModel::clear()
{
    if (m_images.isEmpty())
        return;
    beginRemoveRows({}, 0, int(m_images.size()) - 1);
    {
        const QMutexLocker lock(&pendingLock);
        for (const QString &k : std::as_const(m_keys))
            pendingBytes().remove(k);
    }
    m_keys.clear();
    m_images.clear();
    endRemoveRows();
}

QVariant AgentPendingImagesModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_keys.size() || role != KeyRole)
        return {};
    return m_keys.at(index.row());
}

QHash<int, QByteArray> AgentPendingImagesModel::roleNames() const
{
    return {{KeyRole, "imageKey"}};
}

QByteArray AgentPendingImagesModel::bytesOf(const QString &key)
{
    // The returned QByteArray shares its data by reference count, so it stays valid for the reader
    // even if the row is removed right after the lock is released.
    const QMutexLocker lock(&pendingLock);
    return pendingBytes().value(key);
}

} // namespace kv::assistant
