#pragma once

#include <QString>

#include <QCoro/QCoroTask>

#include <optional>

namespace kv {

// The leave writes that chat cards start. The leave feature installs its own (which also refresh its
// lists and counts); until then BackendLeaveActions calls the procedure alone.
class LeaveActions
{
public:
    virtual ~LeaveActions() = default;
    // "decide_leave_request" with p_request_id, p_approve, p_message_id and p_note (null when none);
    // returns the answer's `code`, "error" when the call fails.
    virtual QCoro::Task<QString> decideLeave(QString requestId, bool approve, std::optional<QString> note,
                                             QString messageId) = 0;
};

class BackendLeaveActions : public LeaveActions
{
public:
    QCoro::Task<QString> decideLeave(QString requestId, bool approve, std::optional<QString> note,
                                     QString messageId) override;
};

LeaveActions &leaveActions();
void setLeaveActions(LeaveActions *actions);

// The text shown for a leave procedure's code; "Có lỗi xảy ra, thử lại sau." for any unknown one.
QString leaveErrorText(const QString &code);

namespace LeaveType {
// "late", "early_leave" and "out" are counted in hours.
bool isHourly(const QString &type);
// "Nghỉ phép năm", "Đi muộn", …; "Xin phép" for an unknown code.
QString label(const QString &type);
} // namespace LeaveType

} // namespace kv
