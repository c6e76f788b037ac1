/*
 * Turns profiles, chats and found messages into the uniform rows of the search page, and exposes
 * one section's rows to QML. The builder functions keep no state: they walk their input in order
 * and return a new list, using the id of each source object as the row's key. The model takes such
 * a list through setHits and answers views from the rows its base class holds.
 */
#include "features/search/search_hits.h"

#include "utils/text/formatters.h"
#include "utils/text/relative_time.h"
#include "utils/text/vn_search.h"

#include <QRegularExpression>
#include <QSet>

namespace kv {

namespace {

QString collapsedPreview(const Message &m)
{
    // Static, so the expression is built on the first call and reused for every later message.
    static const QRegularExpression spaces(QStringLiteral("\\s+"));
    return Formatters::messagePreview(m.content(), m.contentType()).replace(spaces, QStringLiteral(" ")).trimmed();
}

// Types other than "bot" and "dm" share the last label, so "announcement" and "topic" chats get it
// too.
QString chatBadge(const QString &type)
{
    if (type == u"bot")
        return QStringLiteral("Bot");
    if (type == u"dm")
        return QStringLiteral("Liên hệ");
    return QStringLiteral("Nhóm trò chuyện");
}

} // namespace

QString groupTypeIcon(const QString &type)
{
    if (type == u"dm")
        return {};
    if (type == u"bot")
        return QStringLiteral("chip");
    if (type == u"announcement")
        return QStringLiteral("megaphone");
    if (type == u"topic")
        return QStringLiteral("hash");
    return QStringLiteral("group");
}

QList<SearchHit> matchPeople(const QList<Profile> &profiles, const QString &me, const QList<GroupWithPreview> &groups,
                             const QString &query)
{
    // The peers of listed direct chats are gathered once, so each profile below needs a set lookup
    // and not a walk through all groups.
    QSet<QString> withDm;
    for (const GroupWithPreview &g : groups)
        if (g.type() == u"dm" && g.dmPeerId())
            withDm.insert(*g.dmPeerId());
    QList<SearchHit> out;
    for (const Profile &p : profiles) {
        // The name is compared last, so profiles already ruled out by id, role or status skip that
        // work.
        if (p.id() == me || p.role() == u"bot" || p.status() == u"disabled" || !vnContains(p.displayName(), query))
            continue;
        SearchHit hit;
        hit.key = p.id();
        hit.title = p.displayName();
        hit.text = withDm.contains(p.id()) ? QStringLiteral("Nhắn tin") : QStringLiteral("Bắt đầu trò chuyện");
        hit.avatarUrl = p.avatarUrl().value_or(QString());
        hit.avatarName = p.displayName();
        out.append(hit);
    }
    return out;
}

QList<SearchHit> matchChats(const QList<GroupWithPreview> &groups, const QString &query)
{
    QList<SearchHit> out;
    for (const GroupWithPreview &g : groups) {
        const QString name = g.displayName();
        if (!vnContains(name, query))
            continue;
        SearchHit hit;
        hit.key = g.id();
        hit.title = name;
        hit.avatarUrl = g.displayAvatar().value_or(QString());
        hit.avatarName = name;
        hit.typeIcon = groupTypeIcon(g.type());
        hit.badge = chatBadge(g.type());
        hit.groupId = g.id();
        out.append(hit);
    }
    return out;
}

QList<SearchHit> messageHits(const QList<Message> &messages, const QList<GroupWithPreview> &groups, bool scoped)
{
    // Holds pointers into `groups`, which outlives the map. The loop must bind by reference, since
    // the address of a loop copy would dangle. If an id occurs twice, the later group wins.
    QHash<QString, const GroupWithPreview *> byId;
    for (const GroupWithPreview &g : groups)
        byId.insert(g.id(), &g);
    QList<SearchHit> out;
    for (const Message &m : messages) {
        SearchHit hit;
        hit.key = m.id();
        hit.groupId = m.groupId();
        hit.timeText = RelativeTimeFormatter::format(m.createdAt());
        const QString sender = m.sender().displayName();
        const QString senderAvatar = m.sender().avatarUrl().value_or(QString());
        // Left null in chat-scoped search even when the chat is listed, which sends the row to the
        // sender branch below.
        const GroupWithPreview *chat = scoped ? nullptr : byId.value(m.groupId(), nullptr);
        if (chat) {
            hit.title = chat->displayName();
            hit.avatarUrl = chat->displayAvatar().value_or(QString());
            hit.typeIcon = chat->type() == u"bot" ? QStringLiteral("chip") : chat->type() == u"dm" ? QString() : QStringLiteral("group");
        } else {
            hit.title = sender;
            hit.avatarUrl = senderAvatar;
        }
        // Follows whichever title was chosen, so the initials belong to the same chat or sender as
        // the picture.
        hit.avatarName = hit.title;
        // With sender "An" and preview "ok", global search shows "An: ok" and chat-scoped search
        // just "ok".
        hit.text = scoped ? collapsedPreview(m) : sender + QStringLiteral(": ") + collapsedPreview(m);
        out.append(hit);
    }
    return out;
}

SearchHitsModel::SearchHitsModel(QObject *parent) : KeyedListModel<SearchHit>(parent) {}

void SearchHitsModel::setHits(const QList<SearchHit> &hits)
{
    // Read before the rows are replaced, as the old count is gone afterwards. Swapping three rows
    // for three others changes the content but emits no countChanged.
    const int before = count();
    replaceAll(hits);
    if (count() != before)
        Q_EMIT countChanged();
}

QVariant SearchHitsModel::data(const QModelIndex &index, int role) const
{
    // Keeps the row lookup below in bounds: a valid index can still point past the end if the list
    // has shrunk since it was made.
    if (!index.isValid() || index.row() >= count())
        return {};
    const SearchHit &h = items().at(index.row());
    switch (role) {
    case KeyRole: return h.key;
    case TitleRole: return h.title;
    case TextRole: return h.text;
    case AvatarUrlRole: return h.avatarUrl;
    case AvatarNameRole: return h.avatarName;
    case TypeIconRole: return h.typeIcon;
    case BadgeRole: return h.badge;
    case GroupIdRole: return h.groupId;
    case TimeTextRole: return h.timeText;
    default: return {};
    }
}

// Delegates reach the values of data() by these names, so a new role needs an entry in both
// places.
QHash<int, QByteArray> SearchHitsModel::roleNames() const
{
    return {{KeyRole, "key"},           {TitleRole, "title"},       {TextRole, "text"},
            {AvatarUrlRole, "avatarUrl"}, {AvatarNameRole, "avatarName"}, {TypeIconRole, "typeIcon"},
            {BadgeRole, "badge"},       {GroupIdRole, "groupId"},   {TimeTextRole, "timeText"}};
}

} // namespace kv
