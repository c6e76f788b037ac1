#pragma once

#include "features/chat/models/group.h"
#include "models/profile.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QString>

namespace kv {

// The four chips above the chat list (a QObject only to carry its enum to views).
class ChatFilterKind : public QObject
{
    Q_OBJECT
public:
    enum Value { All, Unread, Groups, Direct };
    Q_ENUM(Value)
};
using ChatFilter = ChatFilterKind::Value;

// The chip's label ("Tất cả", "Chưa đọc", "Nhóm", "Tin nhắn riêng").
QString chatFilterLabel(ChatFilter filter);
// The text form: "ChatFilter." and the value's name ("ChatFilter.unread").
QString chatFilterName(ChatFilter filter);
// The empty state of a filter that leaves no row: its icon and text.
QString chatFilterEmptyIcon(ChatFilter filter);
QString chatFilterEmptyText(ChatFilter filter);
// Whether the filter keeps the row: every row, those with unread messages, "normal" groups or direct chats.
bool chatFilterKeeps(ChatFilter filter, const GroupWithPreview &group);

// A typed query, trimmed and lower-cased, ready to be matched against prepared names.
struct SearchQuery
{
    explicit SearchQuery(const QString &typed);
    QString text;        // trimmed, lower case, composed
    bool folded = false; // typed without accents: matched against the accent-free form
    bool isEmpty() const { return text.isEmpty(); }
};

// A name prepared once for every query: its composed lower-case form and its accent-free form. Matching
// gives what vnContains gives.
struct SearchName
{
    SearchName() = default;
    explicit SearchName(const QString &name);
    QString lower;
    QString folded;
    bool matches(const SearchQuery &q) const
    {
        return q.isEmpty() || (q.folded ? folded.contains(q.text) : lower.contains(q.text));
    }
};

// What the chat list shows, by the first case that applies (a QObject only to carry its enum to views).
class ChatListShown : public QObject
{
    Q_OBJECT
public:
    enum Value {
        Loading,     // the group list is loading: placeholder rows
        Failed,      // it failed: the error view
        List,        // members or chat rows: the filter bar and the sections
        NoChats,     // no query and no group at all: "Chưa có cuộc trò chuyện nào"
        FilterEmpty, // no query, the filter leaves nothing: the filter's own empty state
        NoMatch,     // a query that matches nothing: "Không tìm thấy kết quả"
    };
    Q_ENUM(Value)
};

// The lists the chat list is built from, with their names prepared. Rebuilt when a list changes, not per
// keystroke.
class ChatListSource
{
public:
    void setGroups(const QList<GroupWithPreview> &groups);
    // Keeps only the people a search may offer (not `me`, no bot, nobody disabled), in order.
    void setProfiles(const QList<Profile> &profiles, const QString &me);
    // Prepares the name of one group again after it changed (same id).
    void updateGroup(const GroupWithPreview &group);

    const QList<GroupWithPreview> &groups() const { return m_groups; }
    const QList<Profile> &people() const { return m_people; }
    const SearchName &groupName(const QString &groupId) const;
    const QList<SearchName> &peopleNames() const { return m_peopleNames; }

private:
    QList<GroupWithPreview> m_groups;
    QHash<QString, SearchName> m_groupNames;
    QList<Profile> m_people;
    QList<SearchName> m_peopleNames;
};

struct ChatListBuild
{
    QList<Profile> members;          // colleagues to start a direct chat with
    QList<GroupWithPreview> rows;    // the chat rows, in list order
    ChatListShown::Value shown = ChatListShown::List;
};

// One build of the list: members from two characters of query (never under a filter), then the rows the
// filter keeps, without empty direct chats other than `selectedId`, narrowed by the query.
ChatListBuild buildChatList(const ChatListSource &source, ChatFilter filter, const QString &query,
                            const QString &selectedId);

} // namespace kv
