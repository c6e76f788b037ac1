#include "features/calendar/views/occurrences_sheet_state.h"

#include "utils/calendar_days.h"
#include "utils/clock.h"

namespace kv {

namespace {

QVariantList toVariant(const QList<QDateTime> &list)
{
    QVariantList out;
    for (const QDateTime &t : list)
        out.append(t);
    return out;
}

} // namespace

void OccurrencesSheetState::start(const QVariant &event, const QVariantList &skipped)
{
    QList<QDateTime> starts;
    for (const QVariant &v : skipped)
        if (v.toDateTime().isValid())
            starts.append(v.toDateTime());
    start(event.value<CalendarEvent>(), starts);
}

void OccurrencesSheetState::start(const CalendarEvent &event, const QList<QDateTime> &skipped)
{
    m_choice = OccurrenceChoice(event, skipped, clock().now());
    Q_EMIT changed();
}

QVariantList OccurrencesSheetState::rows() const
{
    // Today and tomorrow are taken each time the rows are drawn.
    const QDate today = localDay(clock().now());
    QVariantList out;
    const QList<EventOccurrence> &rows = m_choice.rows();
    for (int i = 0; i < rows.size(); ++i) {
        const QDateTime start = rows[i].start();
        const bool skip = m_choice.willSkip(i);
        QString tag;
        if (!skip && start.date() == today)
            tag = QStringLiteral("Hôm nay");
        else if (!skip && start.date() == shiftDays(today, 1))
            tag = QStringLiteral("Ngày mai");
        const QString dayText = occurrenceDayText(start);
        out.append(QVariantMap{{QStringLiteral("weekday"), dayText.section(QLatin1Char(','), 0, 0)},
                               {QStringLiteral("dayNumber"), start.date().day()},
                               {QStringLiteral("dayText"), dayText},
                               {QStringLiteral("timeText"), occurrenceTimeText(m_choice.event(), start)},
                               {QStringLiteral("tag"), tag},
                               {QStringLiteral("willSkip"), skip},
                               {QStringLiteral("changed"), m_choice.changed(i)}});
    }
    return out;
}

void OccurrencesSheetState::toggle(int row)
{
    m_choice.toggle(row);
    Q_EMIT changed();
}

QVariantMap OccurrencesSheetState::result() const
{
    const OccurrenceChanges c = m_choice.changes();
    return {{QStringLiteral("restore"), toVariant(c.restore)}, {QStringLiteral("skip"), toVariant(c.skip)}};
}

} // namespace kv
