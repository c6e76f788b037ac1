#pragma once

#include <QString>

#include <QCoro/QCoroTask>

namespace kv {

// The duty roster writes that chat cards start, each returning the answer's `code` ("error" when the
// call fails). The duty feature installs its own (which also reloads the active roster after a swap
// answer); until then BackendDutyRosterActions calls the procedures alone.
class DutyRosterActions
{
public:
    virtual ~DutyRosterActions() = default;
    // "report_duty_done" with p_log_id, p_message_id.
    virtual QCoro::Task<QString> reportDone(QString logId, QString messageId) = 0;
    // "respond_duty_swap" with p_swap_id, p_accept (no message id).
    virtual QCoro::Task<QString> respondSwap(QString swapId, bool accept) = 0;
    // "review_duty_roster" with p_log_id, p_done, p_message_id and p_note null.
    virtual QCoro::Task<QString> reviewCompletion(QString logId, bool done, QString messageId) = 0;
};

class BackendDutyRosterActions : public DutyRosterActions
{
public:
    QCoro::Task<QString> reportDone(QString logId, QString messageId) override;
    QCoro::Task<QString> respondSwap(QString swapId, bool accept) override;
    QCoro::Task<QString> reviewCompletion(QString logId, bool done, QString messageId) override;
};

DutyRosterActions &dutyRosterActions();
void setDutyRosterActions(DutyRosterActions *actions);

// Texts of the duty roster and shift-swap procedure codes; "Có lỗi xảy ra, vui lòng thử lại." otherwise.
QString dutyRosterErrorText(const QString &code);
QString dutySwapErrorText(const QString &code);

} // namespace kv
