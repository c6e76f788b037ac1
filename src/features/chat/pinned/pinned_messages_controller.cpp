/*
 * Shows one group's pinned messages as list rows and unpins them optimistically. The provider
 * subscription fills m_messages, and rebuild derives the rows from it, leaving out the ids held in
 * m_unpinning; a new list and an unpin both go through that step, so hidden rows stay hidden
 * across updates. A new group or an attached container starts the subscription anew through
 * follow. The unpin itself runs as a coroutine that can outlive the controller or the chosen
 * group, so it checks both after waiting.
 */
#include "features/chat/pinned/pinned_messages_controller.h"

#include "features/chat/pinned/pinned_preview.h"
#include "features/chat/providers/messages_notifier.h"
#include "features/chat/providers/pinned_messages.h"
#include "providers/current_user.h"
#include "utils/text/formatters.h"

namespace kv {

QVariant PinnedRowsModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= rowCount())
        return {};
    const PinnedRow &r = items().at(index.row());
    switch (role) {
    case IdRole: return r.id;
    case SenderNameRole: return r.senderName;
    case AvatarUrlRole: return r.avatarUrl;
    case TimeRole: return r.time;
    case PreviewRole: return r.preview;
    default: return {};
    }
}

QHash<int, QByteArray> PinnedRowsModel::roleNames() const
{
    return {{IdRole, "messageId"}, {SenderNameRole, "senderName"}, {AvatarUrlRole, "avatarUrl"},
            {TimeRole, "time"},    {PreviewRole, "preview"}};
}

PinnedMessagesController::PinnedMessagesController(QObject *parent) : QObject(parent) {}

PinnedMessagesController::~PinnedMessagesController() = default;

void PinnedMessagesController::attach(ProviderContainer *container)
{
    m_container = container;
    if (!m_container)
        return;
    QPointer<PinnedMessagesController> self(this);
    m_profileSub = m_container->listen<std::optional<Profile>>(
        currentProfileProvider, [self](const std::shared_ptr<std::optional<Profile>> &p) {
            if (!self)
                return;
            const bool admin = p && p->has_value() && (*p)->isAdmin();
            if (admin == self->m_isAdmin)
                return;
            self->m_isAdmin = admin;
            // Once set, m_canUnpin wins over the role in canUnpin(), so a role change then alters
            // nothing a binding can see.
            if (!self->m_canUnpin)
                Q_EMIT self->canUnpinChanged();
        }, true);
    follow();
}

void PinnedMessagesController::setGroupId(const QString &groupId)
{
    if (groupId == m_groupId)
        return;
    m_groupId = groupId;
    Q_EMIT groupIdChanged();
    // The pending ids belong to the previous group; they go before follow rebuilds the rows.
    m_unpinning.clear();
    follow();
}

void PinnedMessagesController::setCanUnpin(bool canUnpin)
{
    // An unset m_canUnpin equals neither true nor false, so the first call stores its value and
    // signals even when the effective answer stays the same.
    if (m_canUnpin == canUnpin)
        return;
    m_canUnpin = canUnpin;
    Q_EMIT canUnpinChanged();
}

void PinnedMessagesController::follow()
{
    // The old subscription is dropped before the state is reset, so the previous group's list
    // cannot fill it again. Without a container or group id nothing is subscribed and the state
    // stays loading.
    m_listSub = {};
    m_messages.clear();
    m_loading = true;
    m_failed = false;
    if (m_container && !m_groupId.isEmpty()) {
        QPointer<PinnedMessagesController> self(this);
        m_listSub = m_container->listen<AsyncValue<QList<Message>>>(
            pinnedMessagesProvider(m_groupId), [self](const std::shared_ptr<AsyncValue<QList<Message>>> &v) {
                if (!self)
                    return;
                // A reload keeps the list on screen until it answers.
                if (v && v->isLoading() && !self->m_loading)
                    return;
                self->m_loading = !v || (v->isLoading() && !v->hasValue());
                self->m_failed = v && v->hasError();
                self->m_messages = v && v->hasValue() && !v->hasError() ? v->value() : QList<Message>();
                self->rebuild();
            }, true);
    }
    rebuild();
}

QString PinnedMessagesController::title() const
{
    // The count is of visible rows: with five pinned messages and one being unpinned, the title
    // says 4.
    const int n = m_rows.rowCount();
    if (m_loading || m_failed || n == 0)
        return QStringLiteral("Tin nhắn đã ghim");
    return QStringLiteral("Tin nhắn đã ghim (%1)").arg(n);
}

std::optional<Message> PinnedMessagesController::message(const QString &messageId) const
{
    for (const Message &m : m_messages)
        if (m.id() == messageId)
            return m;
    return std::nullopt;
}

void PinnedMessagesController::rebuild()
{
    QList<PinnedRow> rows;
    for (const Message &m : std::as_const(m_messages)) {
        if (m_unpinning.contains(m.id()))
            continue;
        rows.append({m.id(), m.sender().displayName(), m.sender().avatarUrl().value_or(QString()),
                     Formatters::clock(m.createdAt()), pinnedPreview(m)});
    }
    m_rows.setRows(rows);
    Q_EMIT listChanged();
}

void PinnedMessagesController::unpin(const QString &messageId)
{
    if (!canUnpin() || m_unpinning.contains(messageId) || !m_container)
        return;
    // Hiding comes first: the coroutine runs inside this call up to its first suspension, and a
    // refusal must find the id in the set to bring the row back.
    m_unpinning.insert(messageId);
    rebuild();
    runUnpin(messageId);
}

QCoro::Task<> PinnedMessagesController::runUnpin(QString messageId)
{
    QPointer<PinnedMessagesController> self(this);
    const QString groupId = m_groupId;
    ProviderContainer *container = m_container;
    // The chat's message list stays while its write runs, also when no chat room shows it.
    ProviderSubscription keep = container->listen<MessagesNotifier>(messagesProvider(groupId), {});
    const std::shared_ptr<MessagesNotifier> notifier = container->read(messagesProvider(groupId));
    auto write = notifier->setPinned(messageId, false);
    const Result<void> done = co_await std::move(write);
    keep.close();
    // After a group change m_unpinning has been cleared and the list replaced, so this answer no
    // longer concerns what is shown.
    if (!self || self->m_groupId != groupId)
        co_return;
    if (done.ok()) {
        self->m_container->invalidate(pinnedMessagesProvider(groupId));
    } else {
        // Rows come from m_messages, which the unpin did not touch, so dropping the id is enough
        // to restore the row without a reload.
        self->m_unpinning.remove(messageId);
        self->rebuild();
    }
}

} // namespace kv
