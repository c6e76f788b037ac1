#pragma once

#include "features/calendar/models/calendar_event.h"
#include "features/calendar/models/recurrence.h"

#include <QColor>
#include <QDate>
#include <QDateTime>
#include <QHash>
#include <QList>
#include <QString>

#include <utility>

namespace kv {

// The time grid's geometry: one pixel per minute, a day column 1440 pixels high.

// An occurrence with its column in its cluster of overlapping occurrences and the cluster's column count.
struct OverlapPlacement
{
    EventOccurrence at;
    int column = 0;
    int columns = 1;
};

// Clusters of overlapping occurrences, sorted by start, columns given first fit. Occurrences that only
// touch do not overlap. Cluster by cluster, each in start order.
QList<OverlapPlacement> layoutOverlaps(QList<EventOccurrence> occurrences);

// One drawn block of a day column.
struct EventBlock
{
    qreal x = 0;
    qreal y = 0;
    qreal width = 0;
    qreal height = 0;
    bool compact = false;
    int titleLines = 1;
    QColor color;
    QString title;
    QString timeText;
    QString eventId;
};

// The block of `placement` in the column of `day`, `columnWidth` pixels wide (0 when unbounded). The
// title is the event's, "Sự kiện" when `events` does not know it.
EventBlock eventBlock(const OverlapPlacement &placement, QDate day, qreal columnWidth,
                      const QHash<QString, CalendarEvent> &events);

// The half-hour slot under `y` pixels down the column of `day`: start and end (local).
std::pair<QDateTime, QDateTime> slotAt(QDate day, qreal y);

// The quick-create dialog's times after its start is picked: the start becomes the pick and the end
// keeps the span it had (30 minutes when the end was not after the start), across midnight too.
std::pair<QDateTime, QDateTime> quickCreateStartPicked(const QDateTime &start, const QDateTime &end, const QDateTime &picked);
// Its end after the end is picked: the pick when it is after the start, else the start plus 30 minutes.
QDateTime quickCreateEndPicked(const QDateTime &start, const QDateTime &picked);

// Where the grid opens: two hours before now when today is shown (hours 0–22), else 08:00; clamped to
// 0 and `maxExtent`.
qreal initialScrollY(const QList<QDate> &days, const QDateTime &now, qreal maxExtent);

// The hour scale's label: "1 SA" … "11 SA", "12 CH", "1 CH" … "11 CH"; "" for hour 0.
QString hourLabel(int hour);

} // namespace kv
