/*
 * Turns task codes and activity records into the Vietnamese texts and QML-ready values of the
 * detail page. The only data held are two constant lookup tables. An activity entry passes its
 * action code through the label table, while the page state's reportDone() uses the error table
 * for result codes it doesn't treat as success.
 */
#include "features/tasks/detail/task_detail_texts.h"

#include "features/tasks/models/task.h"
#include "utils/text/formatters.h"

#include <QHash>

namespace kv {

QString taskActivityActionLabel(const QString &code)
{
    // Built on the first call and shared by later ones. "status_change" and "status_changed" are
    // both listed, so either spelling gives the same label.
    static const QHash<QString, QString> labels = {
        {QStringLiteral("status_change"), QStringLiteral("Đổi trạng thái")},
        {QStringLiteral("status_changed"), QStringLiteral("Đổi trạng thái")},
        {QStringLiteral("assignee_change"), QStringLiteral("Đổi thành viên")},
        {QStringLiteral("owner_change"), QStringLiteral("Đổi người giao việc")},
        {QStringLiteral("subtask_added"), QStringLiteral("Thêm task con")},
        {QStringLiteral("subtask_updated"), QStringLiteral("Sửa task con")},
        {QStringLiteral("subtask_deleted"), QStringLiteral("Xoá task con")},
        {QStringLiteral("subtask_claimed"), QStringLiteral("Nhận task con")},
        {QStringLiteral("subtask_status_change"), QStringLiteral("Đổi trạng thái task con")},
        {QStringLiteral("await_confirm"), QStringLiteral("Chờ xác nhận hoàn thành")},
        {QStringLiteral("task_edited"), QStringLiteral("Sửa nhiệm vụ")},
        {QStringLiteral("created"), QStringLiteral("Tạo nhiệm vụ")},
        {QStringLiteral("assigned"), QStringLiteral("Giao việc")},
    };
    return labels.value(code, code);
}

QString deadlineErrorText(const QString &code)
{
    // "ok" and "await_confirm" are absent because reportDone() handles them first; passed in here,
    // they would give the general error text.
    static const QHash<QString, QString> texts = {
        {QStringLiteral("task_done"), QStringLiteral("Nhiệm vụ đã hoàn thành")},
        {QStringLiteral("bad_due"), QStringLiteral("Hạn mới phải muộn hơn hạn hiện tại")},
        {QStringLiteral("no_due"), QStringLiteral("Nhiệm vụ chưa đặt hạn chót")},
        {QStringLiteral("not_member"), QStringLiteral("Bạn không thuộc nhiệm vụ này")},
        {QStringLiteral("reason_required"), QStringLiteral("Vui lòng nhập lý do xin gia hạn")},
        {QStringLiteral("has_subtasks"), QStringLiteral("Nhiệm vụ có việc con — theo dõi theo từng việc con")},
    };
    return texts.value(code, QStringLiteral("Có lỗi, thử lại"));
}

QString taskPriorityLabel(const QString &priority)
{
    // The match is exact and case-sensitive: "high" gives "Cao", but "High" comes back unchanged.
    if (priority == u"low")
        return QStringLiteral("Thấp");
    if (priority == u"medium")
        return QStringLiteral("Trung bình");
    if (priority == u"high")
        return QStringLiteral("Cao");
    return priority;
}

QList<TaskStatusAction> taskStatusActions(const std::optional<QString> &status)
{
    // The comparison uses the normalised status, and a missing one is normalised as an empty
    // string. The list holds one action in both cases, either reopening or completing.
    if (TaskStatus::normalize(status.value_or(QString())) == TaskStatus::kDone)
        return {{QStringLiteral("Mở lại"), false, TaskStatus::kInProgress}};
    return {{QStringLiteral("Hoàn thành"), true, TaskStatus::kDone}};
}

QVariantMap taskActivityEntry(const TaskActivityLog &entry)
{
    const MiniProfile &who = entry.profiles();
    // Absent avatar and detail values become "", so QML gets a string under each of these keys.
    // The time is text fixed at this call and doesn't age by itself, which is why the page builds
    // its entries again on each minute tick.
    return {{QStringLiteral("id"), entry.id()},
            {QStringLiteral("name"), who.displayName()},
            {QStringLiteral("avatarUrl"), who.avatarUrl().value_or(QString())},
            {QStringLiteral("label"), taskActivityActionLabel(entry.action())},
            {QStringLiteral("detail"), entry.detail().value_or(QString())},
            {QStringLiteral("time"), Formatters::chatListTime(entry.createdAt())}};
}

} // namespace kv
