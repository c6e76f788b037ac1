#pragma once

#include "features/duty/models/duty_roster.h"
#include "state/provider.h"

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QMap>
#include <QSet>
#include <QString>

#include <optional>

namespace kv {

// The key of the logs families: a roster and its days from `from` to `to`, both inclusive. Equal keys
// share one read.
struct DutyLogRange
{
    QDateTime from;
    QString rosterId;
    QDateTime to;
    bool operator==(const DutyLogRange &) const = default;
};
QString providerArgKey(const DutyLogRange &range);

// The key of the day mark: one calendar day.
struct DutyMarkDay
{
    QDate day;
    bool operator==(const DutyMarkDay &) const = default;
};
QString providerArgKey(const DutyMarkDay &day);

// The key of the range marks: the days from `first` to `last`, both inclusive.
struct DutyMarkRange
{
    QDate first;
    QDate last;
    bool operator==(const DutyMarkRange &) const = default;
};
QString providerArgKey(const DutyMarkRange &range);

// What the calendar marks on a day: who is on duty, whether the manager cancelled it, the day's log
// status and the person's name.
struct DutyDayMark
{
    QString assigneeId;
    bool cancelled = false;
    std::optional<QString> logStatus;
    QString name;
    bool operator==(const DutyDayMark &) const = default;
};

// The one active roster, or none.
extern const Provider<AsyncValue<std::optional<DutyRoster>>> activeDutyRosterProvider;
// A roster by id whatever its status, or none.
extern const ProviderFamily<AsyncValue<std::optional<DutyRoster>>, QString> dutyRosterDetailProvider;
// A roster's changed days; a later row for the same day wins; rows whose date does not parse are skipped.
extern const ProviderFamily<AsyncValue<DutyOverrides>, QString> dutyRosterOverridesProvider;
// A roster's logs of the range, in ascending duty date, each with its assignee.
extern const ProviderFamily<AsyncValue<QList<DutyRosterLog>>, DutyLogRange> dutyRosterLogsInRangeProvider;
// The days of the range that have a log.
extern const ProviderFamily<AsyncValue<QSet<QDate>>, DutyLogRange> dutyRosterLoggedDatesProvider;
// Whether the signed-in user may see every day and the reports of the roster: its creator, an
// administrator or an active report viewer; false when signed out.
extern const ProviderFamily<AsyncValue<bool>, QString> myDutyReportAccessProvider;
// The mark of a day on the active roster, from the current values of the providers it watches; none
// while they load, on Sundays, before the start, and on other people's days for a user without report
// access.
extern const ProviderFamily<std::optional<DutyDayMark>, DutyMarkDay> dutyDayMarkProvider;
// The marks of every day of a range by the same rule, with one read of the range's logs: what the
// calendar's grids show (a month grid's six weeks, a week). Days without a mark are left out.
extern const ProviderFamily<QMap<QDate, DutyDayMark>, DutyMarkRange> dutyRangeMarksProvider;

// The select of both roster reads: the row, its creator and its weekday assignments.
QString dutyRosterColumns();
// Override rows (`duty_date`, `assignee_id`) into the map.
DutyOverrides readDutyOverrides(const QJsonValue &rows);
// The days of log rows (`duty_date`); rows whose date does not parse are skipped.
QSet<QDate> readLoggedDays(const QJsonValue &rows);
// A date as the backend's date filters and parameters take it: yyyy-MM-dd of the local day.
QString dutyDateText(const QDateTime &date);

} // namespace kv
