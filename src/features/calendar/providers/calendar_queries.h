#pragma once

#include "features/calendar/models/calendar_event.h"
#include "state/provider.h"

#include <QHash>
#include <QJsonValue>
#include <QList>
#include <QString>

#include <optional>

namespace kv {

// Skipped occurrence starts (epoch milliseconds) by event id, each list in the order read.
using EventSkipMap = QHash<QString, QList<qint64>>;

// Every active event the backend lets the signed-in user read, creator embedded, newest start first.
// Rebuilt for a new user; re-read when the calendar's writes or its refresh invalidate it, and at the
// first watch after nobody watched it (the rail's badge reads calendarBadgeSourceProvider instead).
extern const Provider<AsyncValue<QList<CalendarEvent>>> myEventsProvider;
// Every skip the user may read, by event.
extern const Provider<AsyncValue<EventSkipMap>> eventSkipsProvider;
// One event's skipped starts.
extern const ProviderFamily<AsyncValue<QList<qint64>>, QString> eventSkipsForProvider;
// One event by id whatever its status (a cancelled one still loads), or none. An id the backend cannot
// take as an id finds nothing.
extern const ProviderFamily<AsyncValue<std::optional<CalendarEvent>>, QString> eventDetailProvider;

// What the rail's count of today's events reads: its own copy of the events and skips, so that the
// badge never keeps the calendar's lists alive; read again whenever their rows change.
struct CalendarBadgeSource
{
    QList<CalendarEvent> events;
    EventSkipMap skips;
};
extern const Provider<AsyncValue<CalendarBadgeSource>> calendarBadgeSourceProvider;

// The columns every event query selects: all of the row and its creator.
QString calendarEventColumns();
// Skip rows (`event_id`, `occurrence_start`) into the map; rows whose start does not parse are dropped.
EventSkipMap readSkipRows(const QJsonValue &rows);
// `occurrence_start` of each row, unparseable ones dropped.
QList<qint64> readSkipStarts(const QJsonValue &rows);

} // namespace kv
