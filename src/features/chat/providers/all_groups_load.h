#pragma once

#include "features/chat/models/group.h"
#include "utils/result.h"

#include <QJsonValue>
#include <QList>
#include <QString>

#include <QCoro/QCoroTask>

namespace kv {

// The four answers of a full group-list load, as the backend sent them.
struct GroupListAnswers
{
    QJsonValue memberships; // group_id, muted, muted_until, pinned, pinned_at, tag_id of the user's rows
    QJsonValue groups;      // the groups rows
    QJsonValue previews;    // get_groups_preview; anything but a list counts as no previews
    QJsonValue peers;       // group_id, user_id, last_read_at, profiles(...) of the direct chats' peers
};

// Builds the list from the answers, in list order. Rows that cannot be read (a membership or groups row
// without a text id, duplicates) are skipped rather than failing the whole list. The chat on screen
// counts 0 unread.
QList<GroupWithPreview> buildGroupList(const GroupListAnswers &answers);

// The ids of the "dm" groups among the groups rows.
QStringList directChatIds(const QJsonValue &groups);

// Loads the user's list from the process-wide backend client: the preview call runs alongside the
// memberships, groups and (when there are direct chats) peers queries. A failed preview call gives
// entries without previews; any other failure fails the load.
QCoro::Task<Result<QList<GroupWithPreview>>> fetchGroupList(QString userId);

} // namespace kv
