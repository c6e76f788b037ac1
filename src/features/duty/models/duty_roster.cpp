/*
 * Turns the backend's JSON rows into rosters and daily logs, and answers who is on duty on a given
 * day. A required field that is missing or unreadable fails its row, while the other roster fields
 * fall back to a default or are left out. The weekly rotation gives the base answer, and an
 * override for the same local calendar day takes precedence over it.
 */
#include "features/duty/models/duty_roster.h"

#include "models/wire_time.h"
#include "utils/calendar_days.h"

#include <QJsonArray>
#include <QSet>

#include <cmath>

namespace kv {

namespace {

Error rowError(const QString &what)
{
    return Error{Error::Kind::Parse, {}, QStringLiteral("lịch trực: ") + what, {}, {}, 0};
}

// A key absent from the object reads as undefined, so a column that was not selected passes just
// like a null one.
bool textOrNull(const QJsonValue &v)
{
    return v.isString() || v.isNull() || v.isUndefined();
}

// An embedded profile that is absent or does not parse gives none, so it does not fail the row
// that carries it.
std::optional<MiniProfile> person(const QJsonValue &v)
{
    if (!v.isObject())
        return std::nullopt;
    Result<MiniProfile> p = MiniProfile::fromJson(v);
    return p.ok() ? std::optional<MiniProfile>(std::move(p).value()) : std::nullopt;
}

// Numbers are written with 17 significant digits, enough for a double to survive the trip through
// text. Null, arrays and objects give an empty string.
QString jsonText(const QJsonValue &v)
{
    if (v.isString())
        return v.toString();
    if (v.isDouble())
        return QString::number(v.toDouble(), 'g', 17);
    if (v.isBool())
        return v.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    return QString();
}

} // namespace

Result<DutyRoster> DutyRoster::fromJson(const QJsonObject &row)
{
    DutyRoster r;
    const QJsonValue id = row.value(QLatin1String("id"));
    const QJsonValue createdBy = row.value(QLatin1String("created_by"));
    if (!id.isString() || !createdBy.isString())
        return rowError(QStringLiteral("thiếu id hoặc created_by"));
    r.m_id = id.toString();
    r.m_createdBy = createdBy.toString();
    const QJsonValue title = row.value(QLatin1String("title"));
    // Only a title that is not text gets the default here; an empty title stays empty.
    r.m_title = title.isString() ? title.toString() : DutyCard::kDefaultTitle;
    const QJsonValue description = row.value(QLatin1String("description"));
    if (description.isString())
        r.m_description = description.toString();
    const QJsonValue location = row.value(QLatin1String("location"));
    if (location.isString())
        r.m_location = location.toString();

    const QJsonValue assignments = row.value(QLatin1String("weekday_assignments"));
    if (assignments.isArray()) {
        const QJsonArray list = assignments.toArray();
        for (const QJsonValue &e : list) {
            const QJsonObject o = e.toObject();
            const QJsonValue weekday = o.value(QLatin1String("weekday"));
            const QJsonValue assignee = o.value(QLatin1String("assignee_id"));
            // The bound of 1e6 comes before the conversion because casting a double that does not
            // fit an int is undefined behaviour. A bad entry is skipped and the rest of the
            // rotation is kept.
            if (!weekday.isDouble() || !std::isfinite(weekday.toDouble()) || std::fabs(weekday.toDouble()) > 1e6
                || !assignee.isString())
                continue;
            // The fraction is cut off, so 2.9 counts as weekday 2. When two entries name the same
            // weekday, the later one replaces the earlier.
            r.m_weekdayAssignees.insert(int(std::trunc(weekday.toDouble())), assignee.toString());
        }
    }

    const std::optional<QDateTime> start = parseWireTime(jsonText(row.value(QLatin1String("start_date"))));
    if (!start)
        return rowError(QStringLiteral("start_date không đọc được"));
    r.m_startDate = *start;

    const QString notify = jsonText(row.value(QLatin1String("notify_time")));
    // "07:30:00" is cut to "07:30". Text shorter than five characters, such as "7:30" or an absent
    // value, becomes "08:00".
    r.m_notifyTime = notify.size() < 5 ? QStringLiteral("08:00") : notify.left(5);
    const QJsonValue status = row.value(QLatin1String("status"));
    r.m_status = status.isString() ? status.toString() : QStringLiteral("active");
    r.m_creator = person(row.value(QLatin1String("creator")));
    return r;
}

std::optional<QString> DutyRoster::assigneeForDate(const QDateTime &date) const
{
    // Both sides are reduced to local days, so a question early on the start day still counts even
    // if the start carries a later time.
    const QDate day = localDay(date);
    if (day < localDay(m_startDate) || day.dayOfWeek() == 7)
        return std::nullopt;
    const auto it = m_weekdayAssignees.constFind(day.dayOfWeek());
    if (it == m_weekdayAssignees.constEnd())
        return std::nullopt;
    return *it;
}

std::optional<QString> DutyRoster::resolveAssignee(const QDateTime &date, const DutyOverrides &overrides) const
{
    const QDate day = localDay(date);
    // The lookup separates two cases: no entry falls through to the rotation, while an entry
    // holding none is returned as it is and means the day is cancelled. The start date is not
    // checked for an overridden day.
    const auto it = overrides.constFind(day);
    if (it != overrides.constEnd())
        return *it;
    return assigneeForDate(date);
}

QStringList DutyRoster::memberIds() const
{
    // The map iterates by ascending weekday, which fixes the order: Monday A, Tuesday B, Wednesday
    // A gives A, B.
    QStringList out;
    QSet<QString> seen;
    for (auto it = m_weekdayAssignees.cbegin(); it != m_weekdayAssignees.cend(); ++it)
        if (!seen.contains(*it)) {
            seen.insert(*it);
            out.append(*it);
        }
    return out;
}

DutyRosterLog::DutyRosterLog(QString id, QDateTime dutyDate, QString assigneeId, QString status, bool excused,
                             std::optional<MiniProfile> assignee)
    : m_id(std::move(id)), m_dutyDate(std::move(dutyDate)), m_assigneeId(std::move(assigneeId)),
      m_status(std::move(status)), m_excused(excused), m_assignee(std::move(assignee))
{
}

Result<DutyRosterLog> DutyRosterLog::fromJson(const QJsonObject &row)
{
    DutyRosterLog l;
    const QJsonValue id = row.value(QLatin1String("id"));
    const QJsonValue assignee = row.value(QLatin1String("assignee_id"));
    // The roster id is required but not stored; the review note and excuse reason below are
    // likewise only checked for their type.
    if (!id.isString() || !assignee.isString() || !row.value(QLatin1String("roster_id")).isString())
        return rowError(QStringLiteral("buổi trực thiếu id, roster_id hoặc assignee_id"));
    const QJsonValue status = row.value(QLatin1String("status"));
    if (!textOrNull(status) || !textOrNull(row.value(QLatin1String("review_note")))
        || !textOrNull(row.value(QLatin1String("excuse_reason"))))
        return rowError(QStringLiteral("buổi trực có trường chữ không hợp lệ"));
    const std::optional<QDateTime> date = parseWireTime(jsonText(row.value(QLatin1String("duty_date"))));
    if (!date)
        return rowError(QStringLiteral("duty_date không đọc được"));
    l.m_id = id.toString();
    l.m_assigneeId = assignee.toString();
    l.m_dutyDate = *date;
    l.m_status = status.isString() ? status.toString() : DutyLogStatus::kPending;
    const QJsonValue excused = row.value(QLatin1String("excused"));
    // Anything other than a JSON true, including null or a number, counts as not excused.
    l.m_excused = excused.isBool() && excused.toBool();
    l.m_assignee = person(row.value(QLatin1String("assignee")));
    return l;
}

Result<QList<DutyRosterLog>> readDutyRosterLogs(const QJsonValue &rows)
{
    QList<DutyRosterLog> out;
    // A value that is not an array converts to an empty one, so it gives an empty list and no
    // error.
    const QJsonArray list = rows.toArray();
    out.reserve(list.size());
    for (const QJsonValue &row : list) {
        if (!row.isObject())
            return rowError(QStringLiteral("dòng không phải đối tượng"));
        Result<DutyRosterLog> r = DutyRosterLog::fromJson(row.toObject());
        if (!r.ok())
            return r.error();
        out.append(std::move(r).value());
    }
    return out;
}

} // namespace kv
