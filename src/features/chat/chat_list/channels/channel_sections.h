#pragma once

#include "features/chat/models/group.h"
#include "features/chat/tags/chat_tag.h"
#include "utils/keyed_list_model.h"

#include <QList>
#include <QObject>
#include <QString>

#include <optional>

namespace kv {

// The kinds of row of the notification channels' list (a QObject only to carry its enum to views).
class ChannelRowKind : public QObject
{
    Q_OBJECT
public:
    enum Value { Header, Hint, Channel };
    Q_ENUM(Value)
};

// One row of the notification channels' list: a section header, the hint of an open empty tag, or a
// channel.
struct ChannelListRow
{
    using Kind = ChannelRowKind::Value;
    static constexpr Kind Header = ChannelRowKind::Header;
    static constexpr Kind Hint = ChannelRowKind::Hint;
    static constexpr Kind Channel = ChannelRowKind::Channel;

    Kind kind = Channel;
    QString key;       // "tag-<id>", "tag-none", "hint-<id>", or the channel's group id
    QString name;      // a header's section name
    int count = 0;     // a header's number of channels
    qint64 unread = 0; // a header's sum of unread messages
    bool collapsed = false;
    QString tagId;     // a header's tag ("" for the untagged section)
    bool first = false;
    bool last = false;
    GroupWithPreview group; // a channel's entry

    bool operator==(const ChannelListRow &) const = default;
};

// The untagged section's name.
inline QString untaggedSectionName()
{
    return QStringLiteral("Chưa gắn tag");
}

// The channels sorted into the user's tag sections, in tag order, then "Chưa gắn tag" (channels without a
// tag or with a tag id that names none of `tags`) when it has any. Without tags (none, loading, failed):
// the channels alone, without headers. A collapsed section keeps its header only; an open empty tag
// shows the hint.
QList<ChannelListRow> buildChannelSections(const QList<GroupWithPreview> &channels, const QList<ChatTag> &tags,
                                           bool untaggedCollapsed);

// The rows above as a list model keyed by their keys; folding, tagging and new messages move, insert
// and remove rows, never reset.
class ChannelRowsModel : public KeyedListModel<ChannelListRow>
{
    Q_OBJECT
    Q_PROPERTY(int count READ count NOTIFY countChanged)
public:
    enum Role {
        KindRole = Qt::UserRole + 1,
        KeyRole,
        NameRole,
        CountRole,
        UnreadRole,
        CollapsedRole,
        TagIdRole,
        FirstRole,
        LastRole,
        GroupRole,
    };

    explicit ChannelRowsModel(QObject *parent = nullptr);
    int count() const { return rowCount(); }
    void setRows(const QList<ChannelListRow> &rows);

    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

Q_SIGNALS:
    void countChanged();

protected:
    QString keyOf(const ChannelListRow &row) const override { return row.key; }
};

} // namespace kv
