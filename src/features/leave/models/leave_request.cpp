/*
 * Parses `leave_requests` rows into LeaveRequest values and words their status and range for
 * display. fromJson checks the columns in turn and returns at the first bad one, so a caller gets
 * either a filled request or an error; readLeaveRequests applies it to a whole list. Columns
 * differ in strictness: ids and times are required, other texts and the day count may be null, and
 * an embedded person that cannot be read is simply left out.
 */
#include "features/leave/models/leave_request.h"

#include "models/wire_time.h"

#include <QJsonArray>
#include <QLocale>

#include <cmath>

namespace kv {

namespace {

// Gives each failure in reading a row the Parse kind and the same prefix, so callers pass only the
// detail.
Error rowError(const QString &what)
{
    return Error{Error::Kind::Parse, {}, QStringLiteral("đơn xin phép: ") + what, {}, {}, 0};
}

// Text or null (absent counts as null); false for any other kind of value.
bool textOrNull(const QJsonObject &row, QLatin1String key, std::optional<QString> &out)
{
    const QJsonValue v = row.value(key);
    if (v.isString()) {
        out = v.toString();
        return true;
    }
    // Runs for a wrong kind of value too, so `out` never keeps what it held before the call.
    out.reset();
    return v.isNull() || v.isUndefined();
}

// An unreadable profile gives none instead of an error, so a bad embedded person does not cost the
// list its row.
std::optional<MiniProfile> person(const QJsonValue &v)
{
    if (!v.isObject())
        return std::nullopt;
    Result<MiniProfile> p = MiniProfile::fromJson(v);
    return p.ok() ? std::optional<MiniProfile>(std::move(p).value()) : std::nullopt;
}

QString dayCount(double days)
{
    // Whole counts lose their decimals, 3.0 becoming "3", while 0.5 stays "0.5". The bound keeps
    // the cast within qint64; larger or infinite values take the general format below.
    if (days == std::trunc(days) && std::fabs(days) < 1e15)
        return QString::number(qint64(days));
    return QString::number(days, 'g', QLocale::FloatingPointShortest);
}

} // namespace

QString LeaveStatus::label(const QString &code)
{
    if (code == kPending)
        return QStringLiteral("Chờ duyệt");
    if (code == kApproved)
        return QStringLiteral("Đã duyệt");
    if (code == kRejected)
        return QStringLiteral("Bị từ chối");
    if (code == kCancelled)
        return QStringLiteral("Đã huỷ");
    return code;
}

QString leaveRangeText(const QDateTime &start, const QDateTime &end, bool hourly, double totalDays)
{
    // date() and toString() use the time zone each QDateTime carries and nothing is converted
    // here, so the zone of the arguments decides whether a range counts as one day.
    const bool sameDay = start.date() == end.date();
    const QString hm = QStringLiteral("HH:mm");
    const QString dm = QStringLiteral("dd/MM");
    const QString hmdm = QStringLiteral("HH:mm dd/MM");
    if (hourly) {
        if (sameDay)
            return start.toString(hm) + QChar(0x2013) + end.toString(hmdm);
        return start.toString(hmdm) + QStringLiteral(" \u2013 ") + end.toString(hmdm);
    }
    QString out = start.toString(dm);
    if (!sameDay)
        out += QStringLiteral(" \u2013 ") + end.toString(dm);
    return out + QStringLiteral(" (") + dayCount(totalDays) + QStringLiteral(" ngày)");
}

Result<LeaveRequest> LeaveRequest::fromJson(const QJsonObject &row)
{
    LeaveRequest r;
    const QJsonValue id = row.value(QLatin1String("id"));
    const QJsonValue requester = row.value(QLatin1String("requester_id"));
    const QJsonValue approver = row.value(QLatin1String("approver_id"));
    // A missing key reads as Undefined, which is no string either, so absent, null and wrongly
    // typed ids are all refused here.
    if (!id.isString() || !requester.isString() || !approver.isString())
        return rowError(QStringLiteral("thiếu id, requester_id hoặc approver_id"));
    r.m_id = id.toString();
    r.m_requesterId = requester.toString();
    r.m_approverId = approver.toString();

    std::optional<QString> type, reason, status, unused;
    if (!textOrNull(row, QLatin1String("type"), type) || !textOrNull(row, QLatin1String("reason"), reason)
        || !textOrNull(row, QLatin1String("status"), status)
        || !textOrNull(row, QLatin1String("decision_note"), r.m_decisionNote))
        return rowError(QStringLiteral("trường chữ không hợp lệ"));
    // These columns are checked for their kind and then discarded, as the request has no fields
    // for them. A number in `handover_to` still fails the row.
    for (const char *key : {"handover_to", "attachment_url", "dm_group_id", "card_message_id"})
        if (!textOrNull(row, QLatin1String(key), unused))
            return rowError(QStringLiteral("trường chữ không hợp lệ"));
    // The defaults replace only null or absent columns; an empty text is kept as it is. A row
    // without a status therefore counts as pending in isPending and in the tabs.
    r.m_type = type.value_or(QStringLiteral("other"));
    r.m_reason = reason.value_or(QString());
    r.m_status = status.value_or(LeaveStatus::kPending);

    const std::optional<QDateTime> start = parseWireTime(row.value(QLatin1String("start_at")));
    const std::optional<QDateTime> end = parseWireTime(row.value(QLatin1String("end_at")));
    if (!start || !end)
        return rowError(QStringLiteral("thời gian không đọc được"));
    r.m_start = *start;
    r.m_end = *end;

    const QJsonValue days = row.value(QLatin1String("total_days"));
    // A null or absent count keeps the member's initial 0, which a day type then shows as "(0
    // ngày)".
    if (days.isDouble())
        r.m_totalDays = days.toDouble();
    else if (!days.isNull() && !days.isUndefined())
        return rowError(QStringLiteral("total_days không phải số"));

    r.m_requester = person(row.value(QLatin1String("requester")));
    r.m_approver = person(row.value(QLatin1String("approver")));
    r.m_handover = person(row.value(QLatin1String("handover")));
    return r;
}

Result<QList<LeaveRequest>> readLeaveRequests(const QJsonValue &rows)
{
    QList<LeaveRequest> out;
    // toArray gives an empty array for any value that is not one, so a null answer reads as an
    // empty list and not as an error.
    const QJsonArray list = rows.toArray();
    out.reserve(list.size());
    for (const QJsonValue &row : list) {
        if (!row.isObject())
            return rowError(QStringLiteral("dòng không phải đối tượng"));
        Result<LeaveRequest> r = LeaveRequest::fromJson(row.toObject());
        if (!r.ok())
            return r.error();
        out.append(std::move(r).value());
    }
    return out;
}

} // namespace kv
