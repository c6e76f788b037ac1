#include "features/chat/chat_list/chat_list_build.h"

#include "utils/text/vn_search.h"

namespace kv {

QString chatFilterLabel(ChatFilter filter)
{
    switch (filter) {
    case ChatFilterKind::All: return QStringLiteral("Tất cả");
    case ChatFilterKind::Unread: return QStringLiteral("Chưa đọc");
    case ChatFilterKind::Groups: return QStringLiteral("Nhóm");
    case ChatFilterKind::Direct: return QStringLiteral("Tin nhắn riêng");
    }
    return {};
}

QString chatFilterName(ChatFilter filter)
{
    switch (filter) {
    case ChatFilterKind::All: return QStringLiteral("ChatFilter.all");
    case ChatFilterKind::Unread: return QStringLiteral("ChatFilter.unread");
    case ChatFilterKind::Groups: return QStringLiteral("ChatFilter.groups");
    case ChatFilterKind::Direct: return QStringLiteral("ChatFilter.direct");
    }
    return {};
}

QString chatFilterEmptyIcon(ChatFilter filter)
{
    switch (filter) {
    case ChatFilterKind::All: return QStringLiteral("forum");
    case ChatFilterKind::Unread: return QStringLiteral("success");
    case ChatFilterKind::Groups: return QStringLiteral("group");
    case ChatFilterKind::Direct: return QStringLiteral("person");
    }
    return {};
}

QString chatFilterEmptyText(ChatFilter filter)
{
    switch (filter) {
    case ChatFilterKind::All: return QStringLiteral("Chưa có cuộc trò chuyện nào");
    case ChatFilterKind::Unread: return QStringLiteral("Bạn đã đọc hết tin nhắn");
    case ChatFilterKind::Groups: return QStringLiteral("Chưa có nhóm chat nào");
    case ChatFilterKind::Direct: return QStringLiteral("Chưa có tin nhắn riêng nào");
    }
    return {};
}

bool chatFilterKeeps(ChatFilter filter, const GroupWithPreview &group)
{
    switch (filter) {
    case ChatFilterKind::All: return true;
    case ChatFilterKind::Unread: return group.unreadCount() > 0;
    case ChatFilterKind::Groups: return group.type() == u"normal";
    case ChatFilterKind::Direct: return group.type() == u"dm";
    }
    return true;
}

SearchQuery::SearchQuery(const QString &typed) : text(typed.trimmed().normalized(QString::NormalizationForm_C).toLower())
{
    folded = normalizeVn(text) == text;
}

SearchName::SearchName(const QString &name)
    : lower(name.normalized(QString::NormalizationForm_C).toLower()), folded(normalizeVn(name))
{
}

void ChatListSource::setGroups(const QList<GroupWithPreview> &groups)
{
    m_groups = groups;
    QHash<QString, SearchName> names;
    names.reserve(groups.size());
    for (const GroupWithPreview &g : groups) {
        const auto old = m_groupNames.constFind(g.id());
        const QString name = g.displayName();
        // A name that did not change keeps its prepared form.
        if (old != m_groupNames.cend() && old->lower == name.normalized(QString::NormalizationForm_C).toLower())
            names.insert(g.id(), *old);
        else
            names.insert(g.id(), SearchName(name));
    }
    m_groupNames = std::move(names);
}

void ChatListSource::setProfiles(const QList<Profile> &profiles, const QString &me)
{
    m_people.clear();
    m_peopleNames.clear();
    for (const Profile &p : profiles) {
        if (p.id() == me || p.role() == Profile::kRoleBot || p.status() == Profile::kStatusDisabled)
            continue;
        m_people.append(p);
        m_peopleNames.append(SearchName(p.displayName()));
    }
}

void ChatListSource::updateGroup(const GroupWithPreview &group)
{
    for (GroupWithPreview &g : m_groups) {
        if (g.id() == group.id()) {
            g = group;
            break;
        }
    }
    m_groupNames.insert(group.id(), SearchName(group.displayName()));
}

const SearchName &ChatListSource::groupName(const QString &groupId) const
{
    static const SearchName none;
    const auto it = m_groupNames.constFind(groupId);
    return it == m_groupNames.cend() ? none : *it;
}

ChatListBuild buildChatList(const ChatListSource &source, ChatFilter filter, const QString &query,
                            const QString &selectedId)
{
    ChatListBuild out;
    const SearchQuery q(query);
    if (q.text.size() >= 2) {
        const QList<SearchName> &names = source.peopleNames();
        for (qsizetype i = 0; i < names.size(); ++i)
            if (names.at(i).matches(q))
                out.members.append(source.people().at(i));
    }
    for (const GroupWithPreview &g : source.groups()) {
        if (!chatFilterKeeps(filter, g))
            continue;
        if (g.isEmptyDm() && (selectedId.isEmpty() || g.id() != selectedId))
            continue;
        if (!q.isEmpty() && !source.groupName(g.id()).matches(q))
            continue;
        out.rows.append(g);
    }
    if (!out.members.isEmpty() || !out.rows.isEmpty())
        out.shown = ChatListShown::List;
    else if (q.isEmpty() && source.groups().isEmpty())
        out.shown = ChatListShown::NoChats;
    else if (q.isEmpty())
        out.shown = ChatListShown::FilterEmpty;
    else
        out.shown = ChatListShown::NoMatch;
    return out;
}

} // namespace kv
