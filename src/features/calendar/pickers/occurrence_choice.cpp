/*
 * Holds the user's pending skips and restores for the coming occurrences of one event, and formats
 * them for display. The constructor expands the event once into a capped list of rows and records
 * what the backend already skips. Toggling only marks a row's start as flipped, and the row's
 * final state is worked out by combining that mark with the backend's set. Rows, backend skips and
 * flips are all matched by start in epoch milliseconds.
 */
#include "features/calendar/pickers/occurrence_choice.h"

#include "utils/calendar_days.h"

#include <QStringList>

namespace kv {

namespace {

// Monday comes first, to line up with QDate::dayOfWeek(), which runs from 1 for Monday to 7 for
// Sunday. Thursday is 4, so index 3 gives "T5".
const char *const kShortWeekdays[] = {"T2", "T3", "T4", "T5", "T6", "T7", "CN"};

} // namespace

QString occurrenceListText(const QList<QDateTime> &starts)
{
    QStringList parts;
    for (const QDateTime &s : starts)
        parts << s.toLocalTime().toString(QStringLiteral("dd/MM"));
    return parts.join(QStringLiteral(", "));
}

QString occurrenceDayText(const QDateTime &start)
{
    const QDate d = start.toLocalTime().date();
    return QString::fromLatin1(kShortWeekdays[d.dayOfWeek() - 1]) + QStringLiteral(", ") + d.toString(QStringLiteral("dd/MM/yyyy"));
}

QString occurrenceTimeText(const CalendarEvent &event, const QDateTime &start)
{
    if (event.allDay())
        return QStringLiteral("Cả ngày");
    const QDateTime from = start.toLocalTime();
    const QDateTime to = from.addMSecs(event.durationMs());
    // An end at exactly midnight already belongs to the next date, so 22:00 plus two hours takes
    // the arrow form with a date.
    if (to.date() == from.date())
        return from.toString(QStringLiteral("HH:mm")) + QStringLiteral(" – ") + to.toString(QStringLiteral("HH:mm"));
    return from.toString(QStringLiteral("HH:mm")) + QStringLiteral(" → ") + to.toString(QStringLiteral("dd/MM HH:mm"));
}

OccurrenceChoice::OccurrenceChoice(const CalendarEvent &event, const QList<QDateTime> &serverSkipped, const QDateTime &now)
    : m_event(event)
{
    const QDate today = localDay(now);
    const std::optional<QDateTime> until = event.recurrence().until();
    // The until day is the series' last day: the window covers all of it.
    const QDateTime end = until ? until->addMSecs(24LL * 3600 * 1000) : startOfDay(shiftDays(today, 365));
    const QList<EventOccurrence> all = event.occurrencesIn(OccurrenceRange::between(startOfDay(today), end));
    const qint64 nowMs = now.toMSecsSinceEpoch();
    for (const EventOccurrence &o : all) {
        // The window opens at the start of today, so it also returns occurrences that have already
        // begun; only later starts can be changed here.
        if (o.startMs() <= nowMs)
            continue;
        if (m_rows.size() < kMaxRows)
            m_rows.append(o);
        else
            ++m_hidden;
    }
    for (const QDateTime &t : serverSkipped)
        m_serverSkipped.insert(keyOf(t));
}

bool OccurrenceChoice::changed(int row) const
{
    return row >= 0 && row < m_rows.size() && m_changed.contains(m_rows[row].startMs());
}

bool OccurrenceChoice::willSkip(int row) const
{
    if (row < 0 || row >= m_rows.size())
        return false;
    const qint64 key = m_rows[row].startMs();
    // A flip inverts the backend's state: skipped and flipped means it will take place, not
    // skipped and flipped means it will be skipped, and an unflipped row stays as it was.
    return m_serverSkipped.contains(key) != m_changed.contains(key);
}

void OccurrenceChoice::toggle(int row)
{
    if (row < 0 || row >= m_rows.size())
        return;
    const qint64 key = m_rows[row].startMs();
    // remove() returns false when the key was absent, so one call either undoes an earlier flip or
    // records a new one.
    if (!m_changed.remove(key))
        m_changed.insert(key);
}

OccurrenceChanges OccurrenceChoice::changes() const
{
    OccurrenceChanges out;
    // Walking the rows rather than the flipped set, which has no order, keeps both lists in row
    // order.
    for (const EventOccurrence &o : m_rows) {
        if (!m_changed.contains(o.startMs()))
            continue;
        (m_serverSkipped.contains(o.startMs()) ? out.restore : out.skip).append(o.start());
    }
    return out;
}

QString OccurrenceChoice::summary() const
{
    const OccurrenceChanges c = changes();
    QStringList parts;
    if (!c.skip.isEmpty())
        parts << QStringLiteral("Bỏ %1 buổi").arg(c.skip.size());
    if (!c.restore.isEmpty())
        parts << QStringLiteral("Mở lại %1 buổi").arg(c.restore.size());
    return parts.join(QStringLiteral(" · "));
}

QString OccurrenceChoice::hiddenNote() const
{
    if (m_hidden < 1)
        return QString();
    return QStringLiteral("Chỉ hiện %1 buổi gần nhất (còn %2 buổi nữa).").arg(kMaxRows).arg(m_hidden);
}

} // namespace kv
