#pragma once

#include "features/tasks/models/task_detail_records.h"
#include "state/provider.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace kv {

using DeadlineAcksValue = AsyncValue<QList<DeadlineAck>>;

// The members' acknowledgements of a task's due dates, in the backend's order; disposed when no screen
// watches it, so each new watcher reads them afresh.
extern const ProviderFamily<DeadlineAcksValue, QString> taskDeadlineAcksProvider;

// The non-empty user ids of the acknowledgements "confirmed" for the same instant as `due`, in first
// appearance order without repeats; empty when `due` is none.
QStringList confirmedAckUserIds(const QList<DeadlineAck> &acks, const std::optional<QDateTime> &due);
// The same for "done_reported".
QStringList reportedDoneAckUserIds(const QList<DeadlineAck> &acks, const std::optional<QDateTime> &due);

// Whether the deadline commit section shows for the signed-in user: signed in, the task open, with a due
// and no extension waiting, the user among the assignees and not among the owners.
bool shouldShowDeadlineCommit(const QStringList &assigneeIds, bool hasDue, bool extensionPending, bool isOpen,
                              const QStringList &ownerIds, const std::optional<QString> &userId);

} // namespace kv
