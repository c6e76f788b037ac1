#include "feature/leave_actions.h"

#include "feature/rpc_code.h"

#include <QHash>
#include <QJsonObject>
#include <QJsonValue>

namespace kv {

namespace {

LeaveActions *&installedLeaveActions()
{
    static LeaveActions *actions = nullptr;
    return actions;
}

} // namespace

QCoro::Task<QString> BackendLeaveActions::decideLeave(QString requestId, bool approve, std::optional<QString> note,
                                                      QString messageId)
{
    QJsonObject p{{QStringLiteral("p_request_id"), requestId},
                  {QStringLiteral("p_approve"), approve},
                  {QStringLiteral("p_message_id"), messageId},
                  {QStringLiteral("p_note"), note ? QJsonValue(*note) : QJsonValue(QJsonValue::Null)}};
    QString procedure = QStringLiteral("decide_leave_request");
    QString log = QStringLiteral("[leaves] ");
    QCoro::Task<QString> call = callForCode(procedure, p, log);
    co_return co_await call;
}

LeaveActions &leaveActions()
{
    static BackendLeaveActions backend;
    return installedLeaveActions() ? *installedLeaveActions() : backend;
}

void setLeaveActions(LeaveActions *actions)
{
    installedLeaveActions() = actions;
}

QString leaveErrorText(const QString &code)
{
    static const QHash<QString, QString> texts = {
        {QStringLiteral("reason_required"), QStringLiteral("Vui lòng nhập lý do.")},
        {QStringLiteral("bad_range"), QStringLiteral("Thời gian kết thúc phải sau thời gian bắt đầu.")},
        {QStringLiteral("bad_type"), QStringLiteral("Loại đơn không hợp lệ.")},
        {QStringLiteral("self_approver"), QStringLiteral("Không thể chọn chính mình làm người duyệt.")},
        {QStringLiteral("bad_approver"), QStringLiteral("Người duyệt phải nằm trong Ban Giám Đốc.")},
        {QStringLiteral("overlap"), QStringLiteral("Bạn đã có đơn trùng khoảng thời gian này.")},
        {QStringLiteral("not_approver"), QStringLiteral("Bạn không phải người duyệt đơn này.")},
        {QStringLiteral("not_requester"), QStringLiteral("Chỉ người tạo mới rút được đơn.")},
        {QStringLiteral("decided"), QStringLiteral("Đơn đã được quyết định.")},
        {QStringLiteral("cancelled"), QStringLiteral("Đơn đã bị rút.")},
        {QStringLiteral("stale_card"), QStringLiteral("Thẻ đã cũ — hãy mở đơn để xem trạng thái mới nhất.")},
        {QStringLiteral("already_final"), QStringLiteral("Đơn đã ở trạng thái cuối, không rút được.")},
        {QStringLiteral("too_late"), QStringLiteral("Đã tới ngày nghỉ, không rút được nữa.")},
        {QStringLiteral("not_found"), QStringLiteral("Không tìm thấy đơn.")},
    };
    return texts.value(code, QStringLiteral("Có lỗi xảy ra, thử lại sau."));
}

bool LeaveType::isHourly(const QString &type)
{
    return type == u"late" || type == u"early_leave" || type == u"out";
}

QString LeaveType::label(const QString &type)
{
    static const QHash<QString, QString> labels = {
        {QStringLiteral("annual"), QStringLiteral("Nghỉ phép năm")},
        {QStringLiteral("unpaid"), QStringLiteral("Nghỉ không lương")},
        {QStringLiteral("sick"), QStringLiteral("Nghỉ ốm")},
        {QStringLiteral("regime"), QStringLiteral("Nghỉ chế độ")},
        {QStringLiteral("maternity"), QStringLiteral("Nghỉ thai sản")},
        {QStringLiteral("comp_off"), QStringLiteral("Nghỉ bù")},
        {QStringLiteral("late"), QStringLiteral("Đi muộn")},
        {QStringLiteral("early_leave"), QStringLiteral("Về sớm")},
        {QStringLiteral("out"), QStringLiteral("Ra ngoài")},
        {QStringLiteral("business_trip"), QStringLiteral("Công tác")},
        {QStringLiteral("remote"), QStringLiteral("Làm từ xa (WFH)")},
        {QStringLiteral("other"), QStringLiteral("Khác")},
    };
    return labels.value(type, QStringLiteral("Xin phép"));
}

} // namespace kv
