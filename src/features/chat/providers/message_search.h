#pragma once

#include "features/chat/models/message.h"
#include "utils/result.h"

#include <QList>
#include <QString>

#include <QCoro/QCoroTask>

#include <optional>

namespace kv {

// Server-side search of message texts through `search_messages`, in the procedure's order, each hit
// with its sender and reactions. A query of fewer than 2 characters (after trimming) answers an empty
// list without a request. No group searches every group the user can see.
QCoro::Task<Result<QList<Message>>> searchMessages(QString query, std::optional<QString> groupId, int limit);

} // namespace kv
