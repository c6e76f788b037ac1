#pragma once

#include "features/chat/models/group.h"
#include "features/chat/models/message.h"
#include "models/profile.h"
#include "utils/keyed_list_model.h"

#include <QList>
#include <QString>

namespace kv {

// One row of the search page: a colleague, a chat or a message.
struct SearchHit
{
    QString key;        // user id, group id or message id
    QString title;      // highlighted in the row (names), or the chat / sender of a message
    QString text;       // the second line: "Nhắn tin" / "Bắt đầu trò chuyện", or the message's text
    QString avatarUrl;
    QString avatarName; // the name the avatar's initials come from
    QString typeIcon;   // the small group-type icon on the avatar ("" for none)
    QString badge;      // a chat's kind: "Bot", "Liên hệ" or "Nhóm trò chuyện"
    QString groupId;    // the chat a message is in
    QString timeText;   // how long ago a message was sent
    bool operator==(const SearchHit &) const = default;
};

// People a global search offers: not `me`, no bot, nobody "disabled", the name containing `query` by
// vnContains; in the profiles' order. "Nhắn tin" when a direct chat with the person is listed.
QList<SearchHit> matchPeople(const QList<Profile> &profiles, const QString &me, const QList<GroupWithPreview> &groups,
                             const QString &query);
// Chats of every type whose display name contains `query` by vnContains, in list order.
QList<SearchHit> matchChats(const QList<GroupWithPreview> &groups, const QString &query);
// Message results in the answer's order. In global search each is titled with its chat (or its sender
// when the chat is not listed) and its text starts with the sender's name; in chat-scoped search the
// title and avatar are the sender's. The text is the message preview with white space collapsed.
QList<SearchHit> messageHits(const QList<Message> &messages, const QList<GroupWithPreview> &groups, bool scoped);

// The group-type icon of an avatar: none for "dm", a chip for "bot", a megaphone for "announcement", a
// hash for "topic", a group otherwise.
QString groupTypeIcon(const QString &type);

// The rows of one section, changed row by row.
class SearchHitsModel : public KeyedListModel<SearchHit>
{
    Q_OBJECT
    Q_PROPERTY(int count READ count NOTIFY countChanged)
public:
    enum Role {
        KeyRole = Qt::UserRole + 1,
        TitleRole,
        TextRole,
        AvatarUrlRole,
        AvatarNameRole,
        TypeIconRole,
        BadgeRole,
        GroupIdRole,
        TimeTextRole,
    };
    explicit SearchHitsModel(QObject *parent = nullptr);

    int count() const { return rowCount(); }
    void setHits(const QList<SearchHit> &hits);
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

Q_SIGNALS:
    void countChanged();

protected:
    QString keyOf(const SearchHit &hit) const override { return hit.key; }
};

} // namespace kv
