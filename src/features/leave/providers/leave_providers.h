#pragma once

#include "features/leave/models/leave_request.h"
#include "models/profile.h"
#include "state/provider.h"

#include <QList>
#include <QString>

#include <optional>

namespace kv {

// Every request the backend lets the user read (their own, those they decide, …), newest first.
extern const Provider<AsyncValue<QList<LeaveRequest>>> myLeavesProvider;
// Pending requests waiting for the signed-in user's decision, whatever their dates; 0 without a
// session, without a query. Read again whenever a leave request changes (its change feed), after this
// client's own leave writes, and at a new watch.
extern const Provider<AsyncValue<int>> pendingApprovalCountProvider;
// One request by id, or none when the user may not read it or it does not exist.
extern const ProviderFamily<AsyncValue<std::optional<LeaveRequest>>, QString> leaveDetailProvider;
// The people who may decide requests: active pool rows, highest sort order first, rows without one
// last; a row without a profile gives the placeholder person ("Người dùng", no id).
extern const Provider<AsyncValue<QList<MiniProfile>>> leaveApproverPoolProvider;

// The columns of every request query: the row and its three people.
QString leaveRequestColumns();
// Pool rows into people, in the order given.
Result<QList<MiniProfile>> readApproverPool(const QJsonValue &rows);

} // namespace kv
