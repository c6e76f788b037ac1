#pragma once

// The leave form's rules: the span and days a request covers, its checks and the hint under the button.

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QTime>

#include <optional>

namespace kv {

enum class LeaveDayPart { Full, Morning, Afternoon };

struct LeaveFormInput
{
    QString type = QStringLiteral("annual");
    std::optional<QDate> startDate;
    std::optional<QDate> endDate;
    LeaveDayPart dayPart = LeaveDayPart::Full;
    QTime startTime = QTime(9, 0);
    QTime endTime = QTime(10, 0);
};

struct LeaveSpanDays
{
    QDateTime start;
    QDateTime end;
    double totalDays = 0;
    bool operator==(const LeaveSpanDays &) const = default;
};

// A start date and no end, or an end on the same day.
bool leaveIsSingleDay(const LeaveFormInput &in);
// Day types: an end date before the start date (equal dates are fine).
bool leaveDateInvalid(const LeaveFormInput &in);
// Hourly types: an end time not after the start time.
bool leaveTimeInvalid(const LeaveFormInput &in);
// Whole days 08:00 → 17:00 counting every calendar day; one day's morning 08–12 or afternoon 13–17 is
// half a day; an hourly type is its start date from the start to the end time, 0 days. None without a
// start date or with an hourly end not after its start.
std::optional<LeaveSpanDays> computeLeaveRange(const LeaveFormInput &in);
// The first missing or wrong thing, for the hint under the button.
QString leaveMissingHint(const LeaveFormInput &in, bool hasApprover);
// The end picker's first time while the times are wrong: the start plus one hour (23 wraps to 0).
QTime leaveEndTimeSuggestion(const LeaveFormInput &in);

} // namespace kv
