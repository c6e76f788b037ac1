/*
 * Serves a group's members to a QML list, filtered by name and decorated with what the viewer may
 * do. The full list and the visible rows are kept apart: new members, rights or search text
 * rebuild the rows through a model reset, while a change of mutes just updates one role. Button
 * visibility is asked of the stored rights each time a row is read.
 */
#include "features/group_info/members/member_list_model.h"

#include "utils/text/vn_search.h"

namespace kv {

MemberListModel::MemberListModel(QObject *parent) : QAbstractListModel(parent) {}

void MemberListModel::setMembers(QList<Profile> members)
{
    m_members = std::move(members);
    rebuild();
}

void MemberListModel::setRights(const GroupRights &rights)
{
    m_rights = rights;
    rebuild();
}

void MemberListModel::setMutedIds(QSet<QString> muted)
{
    if (muted == m_muted)
        return;
    m_muted = std::move(muted);
    // Announces one changed role instead of a reset, so delegates survive. The check for rows is
    // needed because an empty list would give a last index of -1.
    if (!m_rows.isEmpty())
        Q_EMIT dataChanged(index(0), index(int(m_rows.size()) - 1), {MutedRole});
}

void MemberListModel::setSearchText(const QString &text)
{
    // The query and the names in rebuild go through the same folding, so they compare alike.
    // Typing extra spaces around the text leaves the query equal and skips the rebuild.
    const QString query = normalizeVn(text.trimmed());
    if (query == m_query)
        return;
    m_query = query;
    rebuild();
}

std::optional<Profile> MemberListModel::member(const QString &userId) const
{
    // Looks through the full list and not the visible rows, so a member hidden by the search is
    // still found.
    for (const Profile &p : m_members)
        if (p.id() == userId)
            return p;
    return std::nullopt;
}

QVariant MemberListModel::profile(const QString &userId) const
{
    const std::optional<Profile> p = member(userId);
    return p ? QVariant::fromValue(*p) : QVariant();
}

QString MemberListModel::subtitleFor(const Profile &member, const QString &creatorId)
{
    // The creator is tested first, so a creator who is also an administrator is shown as creator.
    // An empty creator id matches nobody.
    if (!creatorId.isEmpty() && member.id() == creatorId)
        return QStringLiteral("Người tạo nhóm");
    if (member.role() == Profile::kRoleAdmin)
        return QStringLiteral("Quản trị viên");
    return QStringLiteral("Thành viên");
}

void MemberListModel::rebuild()
{
    beginResetModel();
    m_rows.clear();
    for (const Profile &p : m_members)
        if (m_query.isEmpty() || normalizeVn(p.displayName()).contains(m_query))
            m_rows.append(p);
    endResetModel();
    // Emitted after the reset has ended, so bindings on count and noMatch read the new rows.
    Q_EMIT rowsChanged();
}

int MemberListModel::rowCount(const QModelIndex &parent) const
{
    // A flat list: rows have no children.
    return parent.isValid() ? 0 : int(m_rows.size());
}

QVariant MemberListModel::data(const QModelIndex &index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const Profile &p = m_rows.at(index.row());
    switch (role) {
    case ProfileRole:
        return QVariant::fromValue(p);
    case IdRole:
        return p.id();
    case NameRole:
    case Qt::DisplayRole:
        return p.displayName();
    case AvatarRole:
        return p.avatarUrl().value_or(QString());
    case SubtitleRole:
        return subtitleFor(p, m_rights.creatorId);
    case CreatorRole:
        return !m_rights.creatorId.isEmpty() && p.id() == m_rights.creatorId;
    case SelfRole:
        return m_rights.isSelf(p);
    case MutedRole:
        return m_muted.contains(p.id());
    case ShowsMuteBadgeRole:
        return m_rights.mayManageMembers;
    case MayMuteRole:
        return m_rights.mayMuteMember(p);
    case MayMessageRole:
        return m_rights.mayMessage(p);
    case MayRemoveRole:
        return m_rights.mayRemove(p);
    default:
        return {};
    }
}

QHash<int, QByteArray> MemberListModel::roleNames() const
{
    return {{ProfileRole, "profile"},       {IdRole, "userId"},
            {NameRole, "name"},             {AvatarRole, "avatarUrl"},
            {SubtitleRole, "subtitle"},     {CreatorRole, "isCreator"},
            {SelfRole, "isSelf"},           {MutedRole, "muted"},
            {ShowsMuteBadgeRole, "showsMuteBadge"}, {MayMuteRole, "mayMute"},
            {MayMessageRole, "mayMessage"}, {MayRemoveRole, "mayRemove"}};
}

} // namespace kv
