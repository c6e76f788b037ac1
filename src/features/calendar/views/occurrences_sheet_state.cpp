/*
 * Turns an event and its skipped starts into rows with switches, and the switches back into the
 * starts to skip and to restore. An event handed over by the view first has its skips listened
 * for; the first successful read passes them to the second start(), which builds the choice and
 * makes the sheet ready. From then on the choice holds the working state, which toggle() changes
 * and rows() and result() read afresh. The container has to be attached before the event is given,
 * or no skips are read.
 */
#include "features/calendar/views/occurrences_sheet_state.h"

#include "features/calendar/providers/calendar_queries.h"
#include "utils/calendar_days.h"
#include "utils/clock.h"
#include "views/provider_watch.h"

#include <QPointer>
#include <QQmlEngine>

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

void OccurrencesSheetState::componentComplete()
{
    ProviderScope *scope = ProviderWatch::scopeOf(qmlEngine(this));
    attach(scope ? &scope->container() : nullptr);
}

void OccurrencesSheetState::attach(ProviderContainer *container)
{
    // The first container given is kept, so one attached by hand is not replaced by
    // componentComplete(); a null one leaves the place free for a later call.
    if (!m_container)
        m_container = container;
}

void OccurrencesSheetState::start(const QVariant &event)
{
    m_event = event.value<CalendarEvent>();
    m_choice = OccurrenceChoice();
    m_status = Loading;
    // The old subscription goes first, so that a late read of the previous event's skips cannot be
    // paired with the new event.
    m_skipsSub.close();
    // Without a container or an event id nothing is listened to, and the status stays at Loading.
    if (m_container && !m_event.id().isEmpty()) {
        QPointer<OccurrencesSheetState> self(this);
        using Skips = AsyncValue<QList<qint64>>;
        m_skipsSub = m_container->listen<Skips>(eventSkipsForProvider(m_event.id()), [self](const std::shared_ptr<Skips> &v) {
            // The rows are made once, from the first skips read; a reload later changes nothing.
            if (!self || self->m_status == Ready)
                return;
            if (v && v->state() == Skips::State::Data) {
                QList<QDateTime> skipped;
                // Skips arrive as epoch milliseconds and become local date-times: at UTC+7, 0 is
                // 07:00 on 1 January 1970.
                for (qint64 ms : v->value())
                    skipped.append(QDateTime::fromMSecsSinceEpoch(ms, Qt::LocalTime));
                self->start(self->m_event, skipped);
                return;
            }
            // A null value counts as Loading too, so the next value after a failure takes the
            // sheet out of Failed unless it is another error.
            self->m_status = v && v->state() == Skips::State::Error ? Failed : Loading;
            Q_EMIT self->changed();
        }, true);
    }
    Q_EMIT changed();
}

void OccurrencesSheetState::start(const CalendarEvent &event, const QList<QDateTime> &skipped)
{
    m_event = event;
    m_choice = OccurrenceChoice(event, skipped, clock().now());
    m_status = Ready;
    Q_EMIT changed();
}

void OccurrencesSheetState::retry()
{
    // No new listener is needed: the subscription made by start() is still open and receives the
    // new outcome.
    if (m_container && m_status == Failed && !m_event.id().isEmpty())
        m_container->invalidate(eventSkipsForProvider(m_event.id()));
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
        // An occurrence set to be skipped carries no tag. With today 5 March, a start on 6 March
        // shows "Ngày mai" until its switch marks it as skipped.
        if (!skip && start.date() == today)
            tag = QStringLiteral("Hôm nay");
        else if (!skip && start.date() == shiftDays(today, 1))
            tag = QStringLiteral("Ngày mai");
        const QString dayText = occurrenceDayText(start);
        // The weekday is whatever stands before the first comma of the day text.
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
    if (m_status != Ready)
        return;
    m_choice.toggle(row);
    Q_EMIT changed();
}

QVariantMap OccurrencesSheetState::result() const
{
    const OccurrenceChanges c = m_choice.changes();
    return {{QStringLiteral("restore"), toVariant(c.restore)}, {QStringLiteral("skip"), toVariant(c.skip)}};
}

} // namespace kv
