#include "models/app_notification.h"

#include "models/json_fields.h"
#include "models/wire_time.h"
#include "utils/clock.h"

namespace kv {

namespace {

// A time text in local time; the current time for anything else (an unreadable text included).
QDateTime timeOrNow(const QJsonValue &v)
{
    return parseWireTime(v).value_or(localNow());
}

} // namespace

Result<AppNotification> AppNotification::fromMap(const QJsonObject &row)
{
    const QJsonValue id = row.value(QLatin1String("id"));
    if (!id.isString())
        return Error{Error::Kind::Parse, {}, QStringLiteral("Thông báo không có id"), {}, {}, 0};

    AppNotification n;
    n.m_id = id.toString();
    n.m_title = json::text(row.value(QLatin1String("title")));
    n.m_body = json::text(row.value(QLatin1String("body")));
    n.m_createdAt = timeOrNow(row.value(QLatin1String("created_at")));
    n.m_type = json::text(row.value(QLatin1String("type")), QStringLiteral("task"));
    n.m_taskId = json::optText(row.value(QLatin1String("task_id")));
    n.m_groupId = json::optText(row.value(QLatin1String("group_id")));
    n.m_leaveRequestId = json::optText(row.value(QLatin1String("leave_request_id")));
    const QJsonValue readAt = row.value(QLatin1String("read_at"));
    if (!readAt.isNull() && !readAt.isUndefined())
        n.m_readAt = timeOrNow(readAt);
    return n;
}

QJsonObject AppNotification::toJson() const
{
    const auto optional = [](const std::optional<QString> &v) { return v ? QJsonValue(*v) : QJsonValue(); };
    return QJsonObject{
        {QStringLiteral("id"), m_id},
        {QStringLiteral("title"), m_title},
        {QStringLiteral("body"), m_body},
        {QStringLiteral("created_at"), wireTimeText(m_createdAt)},
        {QStringLiteral("type"), m_type},
        {QStringLiteral("task_id"), optional(m_taskId)},
        {QStringLiteral("group_id"), optional(m_groupId)},
        {QStringLiteral("leave_request_id"), optional(m_leaveRequestId)},
        {QStringLiteral("read_at"), m_readAt ? QJsonValue(wireTimeText(*m_readAt)) : QJsonValue()},
    };
}

AppNotification AppNotification::withReadAt(std::optional<QDateTime> readAt) const
{
    AppNotification copy = *this;
    copy.m_readAt = std::move(readAt);
    return copy;
}

} // namespace kv
