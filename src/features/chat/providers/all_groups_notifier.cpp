#include "features/chat/providers/all_groups_notifier.h"

#include "features/chat/actions/group_actions.h"
#include "features/chat/sync/group_list_sync.h"

namespace kv {

// ---- life

AllGroupsNotifier::AllGroupsNotifier(Ref ref, QString userId, QObject *parent)
    : QAbstractListModel(parent), m_userId(std::move(userId))
{
    m_sync = std::make_unique<GroupListSync>(*this, ref, m_userId);
    m_actions = std::make_unique<GroupActions>(*this, m_userId);
    if (m_userId.isEmpty()) {
        m_hasList = true; // signed out: an empty list, nothing opened
        return;
    }
    // The message lists of this container hand their writes over and ask for group types here.
    m_link = ref.read(groupListLinkProvider);
    if (m_link)
        m_link->install(this);
    m_sync->start();
}

AllGroupsNotifier::~AllGroupsNotifier()
{
    dispose();
    // The parts go while the list is whole: releasing a reload's waiters may run their continuations.
    m_actions.reset();
    m_sync.reset();
}

void AllGroupsNotifier::dispose()
{
    if (m_disposed)
        return;
    m_disposed = true;
    if (m_link)
        m_link->uninstall(this);
    m_link.reset();
    m_sync->dispose();
    m_actions->dispose();
}

void AllGroupsNotifier::setRejoinDelayForTesting(std::function<int()> delayMs)
{
    GroupListSync::setRejoinDelayForTesting(std::move(delayMs));
}

// ---- work handed to the parts

QCoro::Task<> AllGroupsNotifier::refresh()
{
    return m_sync->refresh();
}

QCoro::Task<> AllGroupsNotifier::markRead(QString groupId)
{
    return m_actions->markRead(std::move(groupId));
}

QCoro::Task<Result<void>> AllGroupsNotifier::setMute(QString groupId, bool muted, std::optional<QDateTime> until)
{
    return m_actions->setMute(std::move(groupId), muted, std::move(until));
}

QCoro::Task<Result<void>> AllGroupsNotifier::setPinned(QString groupId, bool pinned)
{
    return m_actions->setPinned(std::move(groupId), pinned);
}

QCoro::Task<bool> AllGroupsNotifier::setTag(QString groupId, std::optional<QString> tagId)
{
    return m_actions->setTag(std::move(groupId), std::move(tagId));
}

void AllGroupsNotifier::clearTagLocally(const QString &tagId)
{
    m_actions->clearTagLocally(tagId);
}

void AllGroupsNotifier::mute(const QString &groupId, bool muted, const QDateTime &until)
{
    setMute(groupId, muted, until.isValid() ? std::optional<QDateTime>(until) : std::nullopt);
}

void AllGroupsNotifier::tag(const QString &groupId, const QString &tagId)
{
    setTag(groupId, tagId.isEmpty() ? std::nullopt : std::optional<QString>(tagId));
}

void AllGroupsNotifier::applyLocalInsert(const QJsonObject &row)
{
    m_sync->applyLocalInsert(row);
}

void AllGroupsNotifier::applyLocalEdit(const QJsonObject &row)
{
    m_sync->applyLocalEdit(row);
}

std::optional<QString> AllGroupsNotifier::groupType(const QString &groupId) const
{
    const GroupWithPreview *g = find(groupId);
    return g ? std::optional<QString>(g->type()) : std::nullopt;
}

void AllGroupsNotifier::onVisibilityChanged(const std::optional<AppVisibilityState> &previous,
                                            const AppVisibilityState &next)
{
    m_sync->onVisibilityChanged(previous, next);
}

// ---- reading

AllGroupsNotifier::State AllGroupsNotifier::state() const
{
    if (m_error && !m_hasList)
        return State::failure(*m_error);
    if (!m_hasList)
        return State::loading();
    return State::data(groups());
}

const AllGroupsNotifier::List &AllGroupsNotifier::groups() const
{
    if (!m_snapshot) {
        List list;
        list.reserve(qsizetype(m_rows.size()));
        for (const auto &slot : m_rows)
            list.append(slot->entry);
        m_snapshot = std::move(list);
    }
    return *m_snapshot;
}

const GroupWithPreview *AllGroupsNotifier::find(const QString &groupId) const
{
    const Slot *slot = slotOf(groupId);
    return slot ? &slot->entry : nullptr;
}

std::optional<GroupWithPreview> AllGroupsNotifier::groupById(const QString &groupId) const
{
    const Slot *slot = slotOf(groupId);
    if (!slot)
        return std::nullopt;
    return slot->entry;
}

QVariant AllGroupsNotifier::entry(const QString &groupId) const
{
    const std::optional<GroupWithPreview> g = groupById(groupId);
    return g ? QVariant::fromValue(*g) : QVariant();
}

int AllGroupsNotifier::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

QVariant AllGroupsNotifier::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.parent().isValid() || index.row() < 0 || index.row() >= int(m_rows.size()))
        return {};
    const GroupWithPreview &g = m_rows[size_t(index.row())]->entry;
    switch (role) {
    case Qt::DisplayRole:
    case DisplayNameRole: return g.displayName();
    case EntryRole: return QVariant::fromValue(g);
    case IdRole: return g.id();
    case TypeRole: return g.type();
    case DisplayAvatarRole: return g.displayAvatarText();
    case LastMessageContentRole: return g.lastMessageContentText();
    case LastMessageContentTypeRole: return g.lastMessageContentTypeText();
    case LastMessageAtRole: return g.lastMessageAtOrInvalid();
    case LastMessageSenderRole: return g.lastMessageSenderText();
    case LastMessageSenderIdRole: return g.lastMessageSenderIdText();
    case LastMessageRecalledRole: return g.lastMessageRecalled();
    case UnreadCountRole: return g.unreadCount();
    case IsMutedRole: return g.isMuted();
    case PinnedRole: return g.pinned();
    case TagIdRole: return g.tagIdText();
    case DmPeerIdRole: return g.dmPeerIdText();
    case DmPeerLastReadAtRole: return g.dmPeerLastReadAtOrInvalid();
    case SeenByRole: return g.seenBy();
    case IsDmRole: return g.isDm();
    case IsTopicGroupRole: return g.isTopicGroup();
    case IsEmptyDmRole: return g.isEmptyDm();
    case PreviewSourceRole: return QVariant::fromValue(g.previewSource());
    case SortTimeRole: return g.sortTime();
    default: return {};
    }
}

QHash<int, QByteArray> AllGroupsNotifier::roleNames() const
{
    return {
        {EntryRole, "entry"},
        {IdRole, "groupId"},
        {TypeRole, "type"},
        {DisplayNameRole, "displayName"},
        {DisplayAvatarRole, "displayAvatar"},
        {LastMessageContentRole, "lastMessageContent"},
        {LastMessageContentTypeRole, "lastMessageContentType"},
        {LastMessageAtRole, "lastMessageAt"},
        {LastMessageSenderRole, "lastMessageSender"},
        {LastMessageSenderIdRole, "lastMessageSenderId"},
        {LastMessageRecalledRole, "lastMessageRecalled"},
        {UnreadCountRole, "unreadCount"},
        {IsMutedRole, "isMuted"},
        {PinnedRole, "pinned"},
        {TagIdRole, "tagId"},
        {DmPeerIdRole, "dmPeerId"},
        {DmPeerLastReadAtRole, "dmPeerLastReadAt"},
        {SeenByRole, "seenBy"},
        {IsDmRole, "isDm"},
        {IsTopicGroupRole, "isTopicGroup"},
        {IsEmptyDmRole, "isEmptyDm"},
        {PreviewSourceRole, "previewSource"},
        {SortTimeRole, "sortTime"},
    };
}

} // namespace kv
