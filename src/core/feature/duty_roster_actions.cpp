#include "feature/duty_roster_actions.h"

#include "feature/rpc_code.h"

#include <QHash>
#include <QJsonObject>
#include <QJsonValue>

namespace kv {

namespace {

const QString kDutyLog = QStringLiteral("[duty] ");

DutyRosterActions *&installedDutyRosterActions()
{
    static DutyRosterActions *actions = nullptr;
    return actions;
}

QCoro::Task<QString> call(QString procedure, QJsonObject params)
{
    QCoro::Task<QString> task = callForCode(procedure, params, kDutyLog);
    co_return co_await task;
}

} // namespace

QCoro::Task<QString> BackendDutyRosterActions::reportDone(QString logId, QString messageId)
{
    return call(QStringLiteral("report_duty_done"),
                {{QStringLiteral("p_log_id"), logId}, {QStringLiteral("p_message_id"), messageId}});
}

QCoro::Task<QString> BackendDutyRosterActions::respondSwap(QString swapId, bool accept)
{
    return call(QStringLiteral("respond_duty_swap"),
                {{QStringLiteral("p_swap_id"), swapId}, {QStringLiteral("p_accept"), accept}});
}

QCoro::Task<QString> BackendDutyRosterActions::reviewCompletion(QString logId, bool done, QString messageId)
{
    return call(QStringLiteral("review_duty_roster"),
                {{QStringLiteral("p_log_id"), logId},
                 {QStringLiteral("p_done"), done},
                 {QStringLiteral("p_message_id"), messageId},
                 {QStringLiteral("p_note"), QJsonValue(QJsonValue::Null)}});
}

DutyRosterActions &dutyRosterActions()
{
    static BackendDutyRosterActions backend;
    return installedDutyRosterActions() ? *installedDutyRosterActions() : backend;
}

void setDutyRosterActions(DutyRosterActions *actions)
{
    installedDutyRosterActions() = actions;
}

QString dutyRosterErrorText(const QString &code)
{
    static const QHash<QString, QString> texts = {
        {QStringLiteral("title_required"), QStringLiteral("Vui lòng nhập tiêu đề.")},
        {QStringLiteral("assignments_required"), QStringLiteral("Cần gán ít nhất 1 người cho một thứ trong tuần.")},
        {QStringLiteral("range_too_long"), QStringLiteral("Khoảng ngày huỷ tối đa 90 ngày.")},
        {QStringLiteral("not_manager"), QStringLiteral("Chỉ quản lý mới thực hiện được thao tác này.")},
        {QStringLiteral("not_admin"), QStringLiteral("Chỉ quản trị viên mới tạo được lịch trực.")},
        {QStringLiteral("roster_exists"), QStringLiteral("Đã có một lịch trực đang hoạt động.")},
        {QStringLiteral("not_found"), QStringLiteral("Không tìm thấy lịch trực.")},
        {QStringLiteral("not_owner"), QStringLiteral("Chỉ người tạo mới sửa được lịch trực này.")},
        {QStringLiteral("cancelled"), QStringLiteral("Lịch trực đã bị huỷ.")},
        {QStringLiteral("already_cancelled"), QStringLiteral("Lịch trực đã được huỷ trước đó.")},
        {QStringLiteral("not_assignee"), QStringLiteral("Bạn không phải người trực hôm nay.")},
        {QStringLiteral("already_reviewed"), QStringLiteral("Buổi trực này đã được duyệt.")},
        {QStringLiteral("not_missed"), QStringLiteral("Chỉ miễn phạt được buổi đã đánh dấu chưa hoàn thành.")},
        {QStringLiteral("already_excused"), QStringLiteral("Buổi này đã được miễn phạt trước đó.")},
        {QStringLiteral("stale_card"), QStringLiteral("Yêu cầu này không còn hiệu lực.")},
        {QStringLiteral("bad_arg"), QStringLiteral("Thiếu thông tin bắt buộc.")},
    };
    return texts.value(code, QStringLiteral("Có lỗi xảy ra, vui lòng thử lại."));
}

QString dutySwapErrorText(const QString &code)
{
    static const QHash<QString, QString> texts = {
        {QStringLiteral("same_user"), QStringLiteral("Không thể tự đổi ca với chính mình.")},
        {QStringLiteral("not_found"), QStringLiteral("Không tìm thấy lịch trực hoặc yêu cầu đổi ca.")},
        {QStringLiteral("in_past"), QStringLiteral("Ngày đã chọn đã qua, không đổi được nữa.")},
        {QStringLiteral("not_same_week"), QStringLiteral("Chỉ đổi được ca trong cùng một tuần (Thứ 2 – Chủ nhật).")},
        {QStringLiteral("too_late"), QStringLiteral("Ca này đã được nhắc, không thể đổi nữa.")},
        {QStringLiteral("not_your_shift"), QStringLiteral("Ngày này không phải ca của bạn.")},
        {QStringLiteral("not_their_shift"), QStringLiteral("Ngày này không phải ca của người kia.")},
        {QStringLiteral("not_recipient"), QStringLiteral("Bạn không phải người được nhờ đổi ca.")},
        {QStringLiteral("already_decided"), QStringLiteral("Yêu cầu này đã được trả lời.")},
        {QStringLiteral("stale"), QStringLiteral("Lịch trực đã thay đổi, không đổi ca được nữa.")},
        {QStringLiteral("bad_arg"), QStringLiteral("Thiếu thông tin bắt buộc.")},
    };
    return texts.value(code, QStringLiteral("Có lỗi xảy ra, vui lòng thử lại."));
}

} // namespace kv
