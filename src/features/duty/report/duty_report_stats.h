#pragma once

#include "features/duty/models/duty_roster.h"

#include <QColor>
#include <QDate>
#include <QHash>
#include <QList>
#include <QString>

#include <optional>

namespace kv {

// The duty report's money, in whole đồng: the penalty of each unexcused missed duty and the bonus per
// earlier missed duty paid to whoever has the next confirmed duty.
inline constexpr qint64 kDutyMissPenalty = 100000;
inline constexpr qint64 kDutyCoverBonus = 50000;

// The report's period: a week or a month relative to the current one (0 is the current, -1 the one
// before), or a custom range of days.
enum class DutyRangeType { Week, Month, Custom };

struct DutyReportPeriod
{
    DutyRangeType type = DutyRangeType::Month;
    int offset = 0;
    std::optional<QDate> customFirst;
    std::optional<QDate> customLast;
};

// The first and the last day of the period, both inclusive.
struct DutyPeriodBounds
{
    QDate first;
    QDate last;
};
DutyPeriodBounds dutyReportBounds(const DutyReportPeriod &period, QDate today);
// "tháng 3 2026" for the current month; "01/02/2026 – 28/02/2026" for every other period.
QString dutyReportPeriodLabel(const DutyReportPeriod &period, QDate today);

// One person's logs in the period and how many of them were confirmed done.
struct DutyPersonStat
{
    QString userId;
    QString name;
    int total = 0;
    int done = 0;
    // done ÷ total in whole percent, halves away from zero; 100 without logs.
    int ratePercent() const;
};

// One person's money in the period: positive is a net bonus, negative a net penalty.
struct DutyBonusStat
{
    QString userId;
    QString name;
    int done = 0;
    int missed = 0;
    qint64 amount = 0;
};

// Everything the report shows of a period's logs, computed once per change of period or logs.
struct DutyReportStats
{
    QList<QDate> days;                // every day of the period, in order
    QHash<QDate, DutyRosterLog> dayLogs; // the log of a day (the last of the day in date, id order)
    QList<DutyPersonStat> persons;   // lowest rate first; equal rates in the order of their first log
    int dutyCount = 0;               // every log, excused ones too
    int completionPercent = 0;       // 0 without logs
    std::optional<DutyRosterLog> todayLog;
    std::optional<DutyPersonStat> personToRemind; // the lowest rate; none without logs
    QList<DutyBonusStat> bonus;      // by display name (code units), equal names in order of appearance
    QList<DutyRosterLog> missedAwaitingReview; // unexcused missed duties, newest first
};

// The logs are taken in (duty date, id) order whatever order they come in, so that the same logs
// always give the same money.
DutyReportStats computeDutyReport(QList<DutyRosterLog> logs, DutyPeriodBounds bounds, QDate today);
// The bonus and penalty walk over logs already in order; one entry per person with a confirmed or an
// unexcused missed duty, in the order of each person's first such log.
QList<DutyBonusStat> computeDutyBonusStats(const QList<DutyRosterLog> &logs);
// The persons whose name contains the search text (accent-insensitive when it has no accents); all for
// an empty search.
QList<DutyPersonStat> filterDutyPersons(const QList<DutyPersonStat> &persons, const QString &search);

// "Hoàn thành", "Chưa hoàn thành", "Chờ duyệt", "Chưa xác nhận"; "Chưa có dữ liệu" for no log or
// another status.
QString dutyStatusLabel(const std::optional<QString> &status);
// Green done, red missed, amber waiting, transparent otherwise; lighter shades in the dark theme.
QColor dutyStatusColor(const QString &status, bool dark);
// Whole đồng with comma thousands: 100000 → "100,000" (the sign is the caller's).
QString dutyMoneyText(qint64 amount);

} // namespace kv
