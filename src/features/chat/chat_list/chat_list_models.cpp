#include "features/chat/chat_list/chat_list_models.h"

namespace kv {

ChatRowsModel::ChatRowsModel(QObject *parent) : KeyedListModel<GroupWithPreview>(parent) {}

void ChatRowsModel::setRows(const QList<GroupWithPreview> &rows)
{
    const int before = count();
    replaceAll(rows);
    if (count() != before)
        Q_EMIT countChanged();
}

QVariant ChatRowsModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= rowCount())
        return {};
    const GroupWithPreview &g = items().at(index.row());
    switch (role) {
    case GroupRole: return QVariant::fromValue(g);
    case GroupIdRole: return g.id();
    default: return {};
    }
}

QHash<int, QByteArray> ChatRowsModel::roleNames() const
{
    return {{GroupRole, "group"}, {GroupIdRole, "groupId"}};
}

ChatMembersModel::ChatMembersModel(QObject *parent) : KeyedListModel<Profile>(parent) {}

void ChatMembersModel::setMembers(const QList<Profile> &members)
{
    const int before = count();
    replaceAll(members);
    if (count() != before)
        Q_EMIT countChanged();
}

QVariant ChatMembersModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= rowCount())
        return {};
    const Profile &p = items().at(index.row());
    switch (role) {
    case ProfileRole: return QVariant::fromValue(p);
    case UserIdRole: return p.id();
    default: return {};
    }
}

QHash<int, QByteArray> ChatMembersModel::roleNames() const
{
    return {{ProfileRole, "profile"}, {UserIdRole, "userId"}};
}

} // namespace kv
