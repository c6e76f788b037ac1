#include "features/chat/chat_list/channels/channel_sections.h"

#include <QHash>

namespace kv {

namespace {

ChannelListRow channelRow(const GroupWithPreview &g)
{
    ChannelListRow r;
    r.kind = ChannelListRow::Channel;
    r.key = g.id();
    r.group = g;
    return r;
}

qint64 unreadOf(const QList<GroupWithPreview> &bucket)
{
    qint64 sum = 0;
    for (const GroupWithPreview &g : bucket)
        sum += g.unreadCount();
    return sum;
}

} // namespace

QList<ChannelListRow> buildChannelSections(const QList<GroupWithPreview> &channels, const QList<ChatTag> &tags,
                                           bool untaggedCollapsed)
{
    QList<ChannelListRow> out;
    if (tags.isEmpty()) {
        for (const GroupWithPreview &g : channels)
            out.append(channelRow(g));
        return out;
    }
    QHash<QString, int> tagIndex;
    for (qsizetype i = 0; i < tags.size(); ++i)
        tagIndex.insert(tags.at(i).id(), int(i));
    QList<QList<GroupWithPreview>> buckets(tags.size());
    QList<GroupWithPreview> untagged;
    for (const GroupWithPreview &g : channels) {
        const auto it = g.tagId() ? tagIndex.constFind(*g.tagId()) : tagIndex.cend();
        if (it == tagIndex.cend())
            untagged.append(g);
        else
            buckets[*it].append(g);
    }
    for (qsizetype j = 0; j < tags.size(); ++j) {
        const ChatTag &tag = tags.at(j);
        const QList<GroupWithPreview> &bucket = buckets.at(j);
        ChannelListRow h;
        h.kind = ChannelListRow::Header;
        h.key = QStringLiteral("tag-") + tag.id();
        h.name = tag.name();
        h.count = int(bucket.size());
        h.unread = unreadOf(bucket);
        h.collapsed = tag.collapsed();
        h.tagId = tag.id();
        h.first = j == 0;
        h.last = j == tags.size() - 1;
        out.append(h);
        if (tag.collapsed())
            continue;
        if (bucket.isEmpty()) {
            ChannelListRow hint;
            hint.kind = ChannelListRow::Hint;
            hint.key = QStringLiteral("hint-") + tag.id();
            hint.tagId = tag.id();
            out.append(hint);
        }
        for (const GroupWithPreview &g : bucket)
            out.append(channelRow(g));
    }
    if (!untagged.isEmpty()) {
        ChannelListRow h;
        h.kind = ChannelListRow::Header;
        h.key = QStringLiteral("tag-none");
        h.name = untaggedSectionName();
        h.count = int(untagged.size());
        h.unread = unreadOf(untagged);
        h.collapsed = untaggedCollapsed;
        out.append(h);
        if (!untaggedCollapsed)
            for (const GroupWithPreview &g : untagged)
                out.append(channelRow(g));
    }
    return out;
}

ChannelRowsModel::ChannelRowsModel(QObject *parent) : KeyedListModel<ChannelListRow>(parent) {}

void ChannelRowsModel::setRows(const QList<ChannelListRow> &rows)
{
    const int before = count();
    replaceAll(rows);
    if (count() != before)
        Q_EMIT countChanged();
}

QVariant ChannelRowsModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= rowCount())
        return {};
    const ChannelListRow &r = items().at(index.row());
    switch (role) {
    case KindRole: return int(r.kind);
    case KeyRole: return r.key;
    case NameRole: return r.name;
    case CountRole: return r.count;
    case UnreadRole: return int(std::min<qint64>(r.unread, std::numeric_limits<int>::max()));
    case CollapsedRole: return r.collapsed;
    case TagIdRole: return r.tagId;
    case FirstRole: return r.first;
    case LastRole: return r.last;
    case GroupRole: return QVariant::fromValue(r.group);
    default: return {};
    }
}

QHash<int, QByteArray> ChannelRowsModel::roleNames() const
{
    return {{KindRole, "kind"},           {KeyRole, "key"},       {NameRole, "name"},         {CountRole, "count"},
            {UnreadRole, "unread"},       {CollapsedRole, "collapsed"}, {TagIdRole, "tagId"}, {FirstRole, "first"},
            {LastRole, "last"},           {GroupRole, "group"}};
}

} // namespace kv
