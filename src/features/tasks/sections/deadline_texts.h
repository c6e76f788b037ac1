#pragma once

#include "features/tasks/models/task.h"
#include "features/tasks/models/task_detail_records.h"

#include <QDateTime>
#include <QList>
#include <QString>

#include <optional>

namespace kv {

// The deadline area's rules and texts: what shows for whom, and the toast each procedure's answer gives.

// A toast: its text and kind.
struct DeadlineToast
{
    enum Kind { Success, Info, Error };
    QString text;
    Kind kind = Error;
    bool operator==(const DeadlineToast &) const = default;
};

// "HH:mm dd/MM" in local time.
QString fmtDueShort(const QDateTime &due);

// Who asked for the extension: "Bạn" for the signed-in user, else the trimmed name, else "Thành viên".
QString extensionRequester(const PendingAction &request, const std::optional<QString> &me);
// "<who> xin gia hạn tới HH:mm dd/MM", or "<who> xin gia hạn" without a new due.
QString extensionRequestLine(const PendingAction &request, const std::optional<QString> &me);
// The pending extension request of the task, if one waits.
std::optional<PendingAction> pendingExtension(const Task &task);

// Members (in list order, with an id) that confirmed exactly the task's current due.
QList<MiniProfile> confirmedAssignees(const Task &task, const QList<DeadlineAck> &acks);
// Members with an id who are not owners: the people an owner can remind.
QList<MiniProfile> remindableMembers(const Task &task);
// The reminder button shows for an owner of an open task with someone to remind.
bool showsRemind(const Task &task, const std::optional<QString> &me);

DeadlineToast decideToast(const QString &code, bool approve, const std::optional<QDateTime> &newDue);
DeadlineToast changeToast(const QString &code);
DeadlineToast cancelToast(const QString &code);
DeadlineToast confirmToast(const QString &code);
DeadlineToast requestToast(const QString &code);

// One reminder sent: the member's name and the answer's code.
struct ReminderAnswer
{
    QString name;
    QString code;
};
// The one toast after the reminders to `chosen` members went out.
DeadlineToast remindToast(const QList<ReminderAnswer> &answers, int chosen);
// "Nhắc N người" for more than one chosen, else "Nhắc".
QString remindButtonText(int chosen);

} // namespace kv
