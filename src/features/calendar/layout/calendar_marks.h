#pragma once

#include "features/calendar/models/calendar_event.h"
#include "features/calendar/models/recurrence.h"
#include "features/calendar/providers/calendar_duty_source.h"

#include <QColor>
#include <QDate>
#include <QHash>
#include <QList>
#include <QString>

#include <optional>

namespace kv {

// The texts and colours the month grids, the day list and its tiles show.

enum class MarkGrid { Full, Compact };

// A mark of a month-grid day: colour, label, struck through, and what a tap opens ("" for nothing).
struct DayMarkView
{
    QColor color;
    QString label;
    bool struck = false;
    QString route;
};

// Green for "confirmed_done", red for "confirmed_missed", amber for anything else and for no status.
QColor dutyStatusColor(const std::optional<QString> &status);

// The marks of one day: the duty mark first, then one per occurrence (already earliest first).
QList<DayMarkView> dayMarks(MarkGrid grid, const std::optional<CalendarDutyMark> &duty, const QString &rosterId,
                            const QList<EventOccurrence> &occurrences, const QHash<QString, CalendarEvent> &events);

// The first line of an event tile: "Cả ngày", or "09:00 – 10:30".
QString tileTimeText(const CalendarEvent &event, const EventOccurrence &at);
// The third line: "📍 " and the trimmed place, and "3 người" with more than one participant, joined by
// " · "; "" when neither.
QString tileMetaText(const CalendarEvent &event);

// Whether the day list offers "Xin đổi ca": an active roster, a day not cancelled, the user's own duty,
// on `day` not before `today`.
bool swapOffered(bool rosterActive, const std::optional<CalendarDutyMark> &mark, const QString &me, QDate day,
                 QDate today);

} // namespace kv
