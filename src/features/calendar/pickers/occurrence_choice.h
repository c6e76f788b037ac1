#pragma once

// The manage-occurrences sheet's working copy: the coming occurrences of a series (skipped ones
// included), which of them the backend already skips, which the user flipped, and the two lists of
// changes it answers.

#include "features/calendar/models/calendar_event.h"
#include "features/calendar/models/recurrence.h"

#include <QDateTime>
#include <QList>
#include <QSet>
#include <QString>

namespace kv {

// "05/03, 12/03".
QString occurrenceListText(const QList<QDateTime> &starts);
// "T5, 05/03/2026".
QString occurrenceDayText(const QDateTime &start);
// "Cả ngày", "09:00 – 10:30", or "23:00 → 06/03 01:00" when the end falls on a later date.
QString occurrenceTimeText(const CalendarEvent &event, const QDateTime &start);

struct OccurrenceChanges
{
    QList<QDateTime> restore;
    QList<QDateTime> skip;
    bool isEmpty() const { return restore.isEmpty() && skip.isEmpty(); }
};

class OccurrenceChoice
{
public:
    static constexpr int kMaxRows = 60;

    OccurrenceChoice() = default;
    // The occurrences after `now` up to the day after the series' last day (or 365 days from today),
    // the first 60 of them listed.
    OccurrenceChoice(const CalendarEvent &event, const QList<QDateTime> &serverSkipped, const QDateTime &now);

    const CalendarEvent &event() const { return m_event; }
    const QList<EventOccurrence> &rows() const { return m_rows; }
    int hidden() const { return m_hidden; }
    bool willSkip(int row) const;
    bool changed(int row) const;
    // Flips a row; flipping it twice leaves it unchanged.
    void toggle(int row);
    OccurrenceChanges changes() const;
    // "Bỏ 2 buổi · Mở lại 1 buổi", or "" without changes.
    QString summary() const;
    // "Chỉ hiện 60 buổi gần nhất (còn 305 buổi nữa).", or "" when every row is listed.
    QString hiddenNote() const;

private:
    static qint64 keyOf(const QDateTime &t) { return t.toMSecsSinceEpoch(); }

    CalendarEvent m_event;
    QList<EventOccurrence> m_rows;
    int m_hidden = 0;
    QSet<qint64> m_serverSkipped;
    QSet<qint64> m_changed;
};

} // namespace kv
