/*
 * Turns the leave form's raw fields into a local-time span with a day count, and into the checks
 * and hint shown for them. The functions keep no state and leave their input unchanged. For the
 * span, LeaveType::isHourly decides which fields count: hourly types read the start date and the
 * two times, day types read the dates and the day part.
 */
#include "features/leave/form/leave_form_range.h"

#include "feature/leave_actions.h"

namespace kv {

namespace {

QDateTime at(QDate day, int hour, int minute = 0)
{
    return QDateTime(day, QTime(hour, minute), Qt::LocalTime);
}

// Seconds are dropped, as they are in computeLeaveRange, so the check and the span agree.
int minutes(QTime t)
{
    return t.hour() * 60 + t.minute();
}

} // namespace

bool leaveIsSingleDay(const LeaveFormInput &in)
{
    return in.startDate && (!in.endDate || *in.endDate == *in.startDate);
}

bool leaveDateInvalid(const LeaveFormInput &in)
{
    return !LeaveType::isHourly(in.type) && in.startDate && in.endDate && *in.endDate < *in.startDate;
}

bool leaveTimeInvalid(const LeaveFormInput &in)
{
    // Both times lie on the start date, so 22:00 to 01:00 compares 60 with 1320 and is invalid.
    return LeaveType::isHourly(in.type) && minutes(in.endTime) <= minutes(in.startTime);
}

std::optional<LeaveSpanDays> computeLeaveRange(const LeaveFormInput &in)
{
    if (!in.startDate)
        return std::nullopt;
    const QDate start = *in.startDate;
    if (LeaveType::isHourly(in.type)) {
        const QDateTime from = at(start, in.startTime.hour(), in.startTime.minute());
        const QDateTime to = at(start, in.endTime.hour(), in.endTime.minute());
        if (!(to > from))
            return std::nullopt;
        return LeaveSpanDays{from, to, 0};
    }
    const QDate last = in.endDate.value_or(start);
    // The day part matters only for a single day; a longer range ignores it.
    if (last == start && in.dayPart == LeaveDayPart::Morning)
        return LeaveSpanDays{at(start, 8), at(start, 12), 0.5};
    if (last == start && in.dayPart == LeaveDayPart::Afternoon)
        return LeaveSpanDays{at(start, 13), at(start, 17), 0.5};
    // daysTo gives the difference, hence the plus one: the 5th to the 7th is 2 + 1 = 3 days. The
    // order of the dates is leaveDateInvalid's concern.
    return LeaveSpanDays{at(start, 8), at(last, 17), double(start.daysTo(last) + 1)};
}

QString leaveMissingHint(const LeaveFormInput &in, bool hasApprover)
{
    if (leaveTimeInvalid(in))
        return QStringLiteral("Giờ kết thúc phải sau giờ bắt đầu.");
    if (leaveDateInvalid(in))
        return QStringLiteral("Ngày kết thúc phải bằng hoặc sau ngày bắt đầu.");
    if (!in.startDate)
        return QStringLiteral("Hãy chọn thời gian nghỉ.");
    if (!hasApprover)
        return QStringLiteral("Hãy chọn người duyệt.");
    // Reached by elimination: the reason is not passed in, so a complete form would get this text
    // too.
    return QStringLiteral("Hãy nhập lý do xin phép.");
}

QTime leaveEndTimeSuggestion(const LeaveFormInput &in)
{
    if (!leaveTimeInvalid(in))
        return in.endTime;
    // QTime has no hour 24, hence the modulo: 23:30 gives 00:30.
    return QTime((in.startTime.hour() + 1) % 24, in.startTime.minute());
}

} // namespace kv
