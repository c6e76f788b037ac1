/*
 * Turns duty marks and event occurrences into the labels, colours and tap routes of the month
 * grids and tiles. The functions keep no state and read no clock: today's date comes in as an
 * argument.
 */
#include "features/calendar/layout/calendar_marks.h"

namespace kv {

QColor dutyStatusColor(const std::optional<QString> &status)
{
    if (status && *status == QLatin1String("confirmed_done"))
        return QColor(0xFF0E9F5Du);
    if (status && *status == QLatin1String("confirmed_missed"))
        return QColor(0xFFDC2626u);
    return QColor(0xFFD97706u);
}

QList<DayMarkView> dayMarks(MarkGrid grid, const std::optional<CalendarDutyMark> &duty, const QString &rosterId,
                            const QList<EventOccurrence> &occurrences, const QHash<QString, CalendarEvent> &events)
{
    const bool full = grid == MarkGrid::Full;
    QList<DayMarkView> out;
    out.reserve(occurrences.size() + 1);
    if (duty) {
        // The route stays empty in the compact grid, and in the full one without a roster id, so
        // the tap opens nothing.
        out.append(DayMarkView{dutyStatusColor(duty->logStatus),
                               (full ? QStringLiteral("📋 Trực nhật: ") : QStringLiteral("📋 ")) + duty->name,
                               duty->cancelled, full && !rosterId.isEmpty() ? QStringLiteral("/duty-roster/") + rosterId : QString()});
    }
    for (const EventOccurrence &o : occurrences) {
        const QString time = o.start().toString(QStringLiteral("HH:mm"));
        QString label = time;
        if (full) {
            // An id that `events` lacks still gets its mark, labelled for example "09:00  Sự
            // kiện".
            const auto it = events.constFind(o.eventId());
            label += QStringLiteral("  ") + (it != events.cend() ? it->title() : QStringLiteral("Sự kiện"));
        }
        out.append(DayMarkView{eventColor(o.eventId()), label, false,
                               full ? QStringLiteral("/calendar/") + o.eventId() : QString()});
    }
    return out;
}

QString tileTimeText(const CalendarEvent &event, const EventOccurrence &at)
{
    if (event.allDay())
        return QStringLiteral("Cả ngày");
    return at.start().toString(QStringLiteral("HH:mm")) + QStringLiteral(" – ") + at.end().toString(QStringLiteral("HH:mm"));
}

QString tileMetaText(const CalendarEvent &event)
{
    QStringList parts;
    // A place of spaces alone is dropped like an absent one, so no bare pin is shown.
    const QString place = event.location().value_or(QString()).trimmed();
    if (!place.isEmpty())
        parts << QStringLiteral("📍 ") + place;
    if (event.memberIds().size() > 1)
        parts << QString::number(event.memberIds().size()) + QStringLiteral(" người");
    return parts.join(QStringLiteral(" · "));
}

bool swapOffered(bool rosterActive, const std::optional<CalendarDutyMark> &mark, const QString &me, QDate day,
                 QDate today)
{
    // `mark` is tested before it is dereferenced. The empty check on `me` keeps an unknown user
    // from matching a mark whose userId is empty too.
    return rosterActive && mark && !mark->cancelled && !me.isEmpty() && mark->userId == me && day >= today;
}

} // namespace kv
