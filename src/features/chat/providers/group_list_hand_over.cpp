#include "features/chat/providers/group_list_hand_over.h"

namespace kv {

void GroupListLink::uninstall(GroupListHandOver *target)
{
    if (m_target == target)
        m_target = nullptr;
}

void GroupListLink::handOverInsert(const QJsonObject &row) const
{
    if (m_target)
        m_target->applyLocalInsert(row);
}

void GroupListLink::handOverEdit(const QJsonObject &row) const
{
    if (m_target)
        m_target->applyLocalEdit(row);
}

std::optional<QString> GroupListLink::groupType(const QString &groupId) const
{
    return m_target ? m_target->groupType(groupId) : std::nullopt;
}

const Provider<GroupListLink> groupListLinkProvider{
    QStringLiteral("groupListLinkProvider"), [](Ref &) { return std::make_shared<GroupListLink>(); },
    ProviderLifetime::KeepAlive};

} // namespace kv
