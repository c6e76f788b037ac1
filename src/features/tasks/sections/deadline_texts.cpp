/*
 * Turns a task, its pending extension request and the answer codes of deadline actions into the
 * texts, people lists and toasts of the deadline area. Nothing here keeps state: a result follows
 * from the arguments and, where a time is printed, the local time zone. The toast functions for a
 * single code give the codes they know their own text and pass what is left to deadlineErrorText
 * as an Error. remindToast differs, since it folds several answers into one toast.
 */
#include "features/tasks/sections/deadline_texts.h"

#include "features/tasks/detail/task_detail_texts.h"
#include "features/tasks/providers/deadline_ack_providers.h"
#include "features/tasks/sections/property_changes.h"

#include <QSet>

namespace kv {

using namespace Qt::Literals::StringLiterals;

QString fmtDueShort(const QDateTime &due)
{
    return due.toLocalTime().toString(u"HH:mm dd/MM"_s);
}

QString extensionRequester(const PendingAction &request, const std::optional<QString> &me)
{
    // The id must be known and non-empty before it is compared, otherwise an empty id would match
    // an empty requestedBy and a stranger's request would read as "Bạn".
    if (me && !me->isEmpty() && *me == request.requestedBy)
        return u"Bạn"_s;
    const QString name = request.requesterName.value_or(QString()).trimmed();
    return name.isEmpty() ? u"Thành viên"_s : name;
}

QString extensionRequestLine(const PendingAction &request, const std::optional<QString> &me)
{
    const QString who = extensionRequester(request, me);
    if (request.newDue)
        return who + u" xin gia hạn tới "_s + fmtDueShort(*request.newDue);
    return who + u" xin gia hạn"_s;
}

std::optional<PendingAction> pendingExtension(const Task &task)
{
    const auto &p = task.pendingAction();
    // A pending action of another type gives nullopt as well, so callers need not look at the type
    // again.
    if (p && p->type == u"extend")
        return p;
    return std::nullopt;
}

QList<MiniProfile> confirmedAssignees(const Task &task, const QList<DeadlineAck> &acks)
{
    const QStringList ids = confirmedAckUserIds(acks, task.dueDate());
    if (ids.isEmpty())
        return {};
    const QSet<QString> set(ids.begin(), ids.end());
    QList<MiniProfile> out;
    // The acks only supply ids; the order and the profiles come from the assignee list. Someone
    // who confirmed but is no longer an assignee therefore drops out.
    for (const MiniProfile &p : task.assigneeList())
        if (p.id() && set.contains(*p.id()))
            out.append(p);
    return out;
}

QList<MiniProfile> remindableMembers(const Task &task)
{
    const QStringList owners = task.ownerIds();
    QList<MiniProfile> out;
    // Someone who is both assignee and owner is left out: assignees A, B, C with owner B give A
    // and C.
    for (const MiniProfile &p : task.assigneeList())
        if (p.id() && !p.id()->isEmpty() && !owners.contains(*p.id()))
            out.append(p);
    return out;
}

bool showsRemind(const Task &task, const std::optional<QString> &me)
{
    return mayChangeDueAndOwners(task, me) && task.status() != TaskStatus::kDone && !remindableMembers(task).isEmpty();
}

DeadlineToast decideToast(const QString &code, bool approve, const std::optional<QDateTime> &newDue)
{
    if (code == u"ok") {
        // A refusal ignores newDue; the date only matters for the text of an approval.
        if (!approve)
            return {u"Đã từ chối yêu cầu gia hạn"_s, DeadlineToast::Success};
        return {newDue ? u"Đã gia hạn tới "_s + fmtDueShort(*newDue) : u"Đã gia hạn"_s, DeadlineToast::Success};
    }
    // The request was already gone when the answer arrived, so this is reported as Info and does
    // not reach deadlineErrorText.
    if (code == u"no_pending")
        return {u"Yêu cầu gia hạn không còn hiệu lực"_s, DeadlineToast::Info};
    return {deadlineErrorText(code), DeadlineToast::Error};
}

DeadlineToast changeToast(const QString &code)
{
    if (code == u"ok")
        return {u"Đã đổi yêu cầu gia hạn"_s, DeadlineToast::Success};
    return {deadlineErrorText(code), DeadlineToast::Error};
}

DeadlineToast cancelToast(const QString &code)
{
    if (code == u"ok")
        return {u"Đã huỷ yêu cầu gia hạn"_s, DeadlineToast::Success};
    if (code == u"no_pending")
        return {u"Yêu cầu gia hạn không còn hiệu lực"_s, DeadlineToast::Info};
    return {deadlineErrorText(code), DeadlineToast::Error};
}

DeadlineToast confirmToast(const QString &code)
{
    if (code == u"ok")
        return {u"Đã ghi nhận cam kết"_s, DeadlineToast::Success};
    return {deadlineErrorText(code), DeadlineToast::Error};
}

DeadlineToast requestToast(const QString &code)
{
    if (code == u"ok")
        return {u"Đã gửi yêu cầu gia hạn"_s, DeadlineToast::Success};
    if (code == u"already_pending")
        return {u"Đã có người xin gia hạn, đang chờ duyệt"_s, DeadlineToast::Info};
    return {deadlineErrorText(code), DeadlineToast::Error};
}

DeadlineToast remindToast(const QList<ReminderAnswer> &answers, int chosen)
{
    int ok = 0;
    // Each failure overwrites the one before, so with several failures the toast names only the
    // last in the order of the answers.
    QString lastFailure;
    for (const ReminderAnswer &a : answers) {
        if (a.code == u"ok")
            ++ok;
        else if (a.code == u"not_member")
            lastFailure = a.name + u" không còn trong nhiệm vụ"_s;
        else if (a.code == u"task_done")
            lastFailure = u"Nhiệm vụ đã hoàn thành"_s;
        else
            lastFailure = u"Nhắc "_s + a.name + u" thất bại"_s;
    }
    // Success is measured against `chosen`, not against the number of answers, so a reminder
    // without an answer cannot count as sent. The test for ok > 0 keeps zero chosen with zero
    // answers from reading as success.
    if (ok > 0 && ok == chosen) {
        if (chosen == 1 && !answers.isEmpty())
            return {u"Đã nhắc "_s + answers.first().name, DeadlineToast::Success};
        return {u"Đã nhắc "_s + QString::number(chosen) + u" người"_s, DeadlineToast::Success};
    }
    // Partial success: with 3 chosen, two "ok" and one "not_member", the text is "Đã nhắc 2/3
    // người — " followed by that member's failure.
    if (ok > 0)
        return {u"Đã nhắc "_s + QString::number(ok) + u"/"_s + QString::number(chosen) + u" người — "_s + lastFailure,
                DeadlineToast::Info};
    // No reminder succeeded. Without any answer there is no failure text either, and the general
    // retry text stands in.
    return {lastFailure.isEmpty() ? u"Nhắc thất bại, thử lại"_s : lastFailure, DeadlineToast::Error};
}

QString remindButtonText(int chosen)
{
    return chosen > 1 ? u"Nhắc "_s + QString::number(chosen) + u" người"_s : u"Nhắc"_s;
}

} // namespace kv
