#pragma once

#include "features/calendar/models/recurrence.h"
#include "features/calendar/providers/calendar_queries.h"
#include "state/provider.h"

#include <QDate>
#include <QHash>
#include <QList>
#include <QMap>

#include <utility>

namespace kv {

// Occurrences by the local date of their start, each day's list earliest first; only days with some.
using OccurrencesByDay = QMap<QDate, QList<EventOccurrence>>;

// One row of the selected day's list: the occurrence and its event.
struct DayEvent
{
    EventOccurrence at;
    CalendarEvent event;
};

// The month map's window: from the month's first day 00:00 minus 7 × 24 hours to the last day 00:00 plus
// 7 days 23 hours 59 minutes.
OccurrenceRange monthWindow(QDate month);

// The occurrences of the active events whose search text holds `query` (already folded; "" keeps all),
// over `window`, without their skips, by day.
OccurrencesByDay occurrencesByDay(const QList<CalendarEvent> &events, const EventSkipMap &skips, const QString &query,
                                  const OccurrenceRange &window);
// How many of today's occurrences of the active events (begun today or earlier) end after `now`.
int remainingToday(const QList<CalendarEvent> &events, const EventSkipMap &skips, const QDateTime &now);

// Every listed event by id.
extern const Provider<QHash<QString, CalendarEvent>> eventsByIdProvider;
// The shown month's window by day, after the search filter; rebuilt when the events, the skips, the month
// or the search change.
extern const Provider<OccurrencesByDay> monthOccurrencesProvider;
// The same over any span of shown days, first day 00:00 to last day 23:59:59, keyed by their Julian day
// numbers (see rangeOccurrences): what the time grid and the six-week month grids show.
extern const ProviderFamily<OccurrencesByDay, std::pair<qint64, qint64>> rangeOccurrencesProvider;
Provider<OccurrencesByDay> rangeOccurrences(QDate first, QDate last);
// The selected day's occurrences with their events, read over that day alone (whatever month is shown).
extern const Provider<QList<DayEvent>> dayEventsProvider;
// Today's occurrences that have not ended when counted (not filtered by the search): the calendar's
// navigation badge. Counted again when the events or skips change, at each local midnight of the
// program's clock, and when the main window becomes active again.
extern const Provider<int> todayEventCountProvider;

} // namespace kv
