#pragma once

#include "features/calendar/models/calendar_event.h"

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QSet>
#include <QString>

namespace kv {

// One occurrence of an event: its event's id and its instants (milliseconds since the epoch). Made
// fresh by every expansion, never stored.
class EventOccurrence
{
    Q_GADGET
    Q_PROPERTY(QString eventId READ eventId CONSTANT)
    Q_PROPERTY(QDateTime start READ start CONSTANT)
    Q_PROPERTY(QDateTime end READ end CONSTANT)
    Q_PROPERTY(QDate day READ day CONSTANT)

public:
    EventOccurrence() = default;
    EventOccurrence(QString eventId, qint64 startMs, qint64 endMs)
        : m_eventId(std::move(eventId)), m_startMs(startMs), m_endMs(endMs)
    {
    }

    const QString &eventId() const { return m_eventId; }
    qint64 startMs() const { return m_startMs; }
    qint64 endMs() const { return m_endMs; }
    QDateTime start() const { return QDateTime::fromMSecsSinceEpoch(m_startMs, Qt::LocalTime); }
    QDateTime end() const { return QDateTime::fromMSecsSinceEpoch(m_endMs, Qt::LocalTime); }
    // The local date of the start.
    QDate day() const { return start().date(); }

    bool operator==(const EventOccurrence &) const = default;

private:
    QString m_eventId;
    qint64 m_startMs = 0;
    qint64 m_endMs = 0;
};

// A span of instants, both ends included, with the local date of its start (which monthly and yearly
// estimates need) taken once.
struct OccurrenceRange
{
    qint64 fromMs = 0;
    qint64 toMs = 0;
    QDate fromDay;

    static OccurrenceRange between(const QDateTime &from, const QDateTime &to);
    // From the first moment of `first` to 23:59:59 of `last`, in local time.
    static OccurrenceRange days(QDate first, QDate last);
};

// The occurrences of a series whose first occurrence runs from `start` to `end` that overlap `range`
// and whose start (epoch milliseconds) is not in `skipped`, by increasing start. A frequency other than
// the four repeating ones expands like a one-off. At most 500 candidates are examined per call.
QList<EventOccurrence> expandOccurrences(const QDateTime &start, const QDateTime &end, const QString &eventId,
                                         const EventRecurrence &rule, const QSet<qint64> &skipped,
                                         const OccurrenceRange &range);

namespace recurrence {

enum class Freq { None, Daily, Weekly, Monthly, Yearly };
// "daily", "weekly", "monthly", "yearly"; any other text is None.
Freq freqOf(const QString &frequency);
// The start (epoch ms) of the k-th occurrence (k from 0) of a series starting at `start`.
qint64 nthOccurrenceMs(const QDateTime &start, Freq freq, int interval, qint64 k);
int daysInMonth(int year, int month);
// An index near the first occurrence that may reach `range`.
qint64 estimateIndex(const QDateTime &start, Freq freq, int interval, const OccurrenceRange &range);
// How many indices the walk backs up from the estimate so that occurrences begun earlier and still
// running are kept: ceil(duration ÷ the shortest period of the rule) + 2.
qint64 backUp(Freq freq, int interval, qint64 durationMs);

} // namespace recurrence

// "ngày", "tuần", "tháng", "năm" for daily … yearly; "" for any other text.
QString recurFreqUnit(const QString &frequency);
// "Không lặp lại", or "Lặp mỗi 2 tuần, đến 31/12/2026".
QString recurrenceSummary(const EventRecurrence &rule);

} // namespace kv

Q_DECLARE_METATYPE(kv::EventOccurrence)
