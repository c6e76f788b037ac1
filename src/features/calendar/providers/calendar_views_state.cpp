/*
 * Turns the loaded events and skips into what the calendar screens show: occurrences grouped by
 * local day, the selected day's rows and the number of events left today. Recurrences are expanded
 * over a window of time, skips are taken out and each result is filed under its start day. The
 * providers rebuild through two routes: watched providers, and notifier objects whose `changed`
 * signal invalidates the build that read them. The badge count also depends on the time, so it
 * arms its own timer and listens for the window's return.
 */
#include "features/calendar/providers/calendar_views_state.h"

#include "features/calendar/providers/calendar_controllers.h"
#include "providers/app_visibility.h"
#include "utils/calendar_days.h"
#include "utils/clock.h"

#include <QTimeZone>

#include <algorithm>

namespace kv {

namespace {

constexpr qint64 kViewDayMs = 86'400'000;
constexpr qint64 kEpochJulianDay = 2'440'588; // 1970-01-01

// The local date of instants inside a window: by one fixed offset when the zone keeps it across the
// window (Vietnam always does), else by asking the zone for each instant.
class LocalDayOf
{
public:
    // Equal offsets at both ends do not prove a fixed offset, since a long window can hold two
    // changes that cancel out. The zone must therefore also have no transition inside the window.
    explicit LocalDayOf(const OccurrenceRange &window) : m_window(window)
    {
        const int atFrom = QDateTime::fromMSecsSinceEpoch(window.fromMs, Qt::LocalTime).offsetFromUtc();
        const int atTo = QDateTime::fromMSecsSinceEpoch(window.toMs, Qt::LocalTime).offsetFromUtc();
        const QTimeZone zone = QTimeZone::systemTimeZone();
        // The transitions are asked of `zone`, so it first has to agree with the local time the
        // slow path uses.
        bool fixed = atFrom == atTo && zone.isValid()
            && zone.offsetFromUtc(QDateTime::fromMSecsSinceEpoch(window.fromMs, Qt::UTC)) == atFrom;
        if (fixed && zone.hasTransitions()) {
            const QTimeZone::OffsetData next = zone.nextTransition(QDateTime::fromMSecsSinceEpoch(window.fromMs, Qt::UTC));
            // An invalid transition means that no later one is known. One exactly at the window's
            // end already rules out the fast path.
            fixed = !next.atUtc.isValid() || next.atUtc.toMSecsSinceEpoch() > window.toMs;
        }
        m_fixed = fixed;
        m_offsetMs = qint64(atFrom) * 1000;
    }

    QDate operator()(qint64 ms) const
    {
        // The offset was checked for the window alone, so an occurrence that starts before it is
        // looked up in full.
        if (!m_fixed || ms < m_window.fromMs || ms > m_window.toMs)
            return QDateTime::fromMSecsSinceEpoch(ms, Qt::LocalTime).date();
        const qint64 local = ms + m_offsetMs;
        // Division rounds toward zero, so a negative remainder takes one day off to round down.
        // Local -1 ms gives 0 - 1 = -1, 31 December 1969. At UTC+7, 61,200,000 ms plus 25,200,000
        // is 86,400,000, which is day 1, 2 January 1970.
        const qint64 days = local / kViewDayMs - (local % kViewDayMs < 0 ? 1 : 0);
        return QDate::fromJulianDay(kEpochJulianDay + days);
    }

private:
    OccurrenceRange m_window;
    bool m_fixed = false;
    qint64 m_offsetMs = 0;
};

// One event's skips as a set, for quick lookup during expansion; repeated starts collapse into
// one.
QSet<qint64> skipSet(const EventSkipMap &skips, const QString &eventId)
{
    const auto it = skips.constFind(eventId);
    if (it == skips.cend())
        return {};
    return QSet<qint64>(it->cbegin(), it->cend());
}

// A load without a value reads as an empty container, so the builds below need no loading or error
// branch.
template<typename T>
T valueOrEmpty(const std::shared_ptr<AsyncValue<T>> &v)
{
    return v && v->hasValue() ? v->value() : T();
}

// Watches a notifier object: the build that reads it is made again when it announces a change.
template<typename C>
std::shared_ptr<C> watchNotifier(Ref &ref, const Provider<C> &p)
{
    std::shared_ptr<C> c = ref.watch(p);
    if (c) {
        // The slot runs after this build has returned, so it holds its own copy of the Ref.
        Ref self = ref;
        const QMetaObject::Connection conn = QObject::connect(c.get(), &C::changed, c.get(), [self]() mutable { self.invalidateSelf(); });
        // The controller can outlive this build; without the disconnect, slots of past builds
        // would pile up on it.
        ref.onDispose([conn] { QObject::disconnect(conn); });
    }
    return c;
}

// Shared by the month and range providers. Events, skips and search text are all watched here, so
// a change in any of them rebuilds the map for the same window.
std::shared_ptr<OccurrencesByDay> buildMap(Ref &ref, const OccurrenceRange &window)
{
    const QList<CalendarEvent> events = valueOrEmpty(ref.watch(myEventsProvider));
    const EventSkipMap skips = valueOrEmpty(ref.watch(eventSkipsProvider));
    const std::shared_ptr<CalendarQueryController> query = watchNotifier(ref, calendarQueryProvider);
    return std::make_shared<OccurrencesByDay>(occurrencesByDay(events, skips, query ? query->query() : QString(), window));
}

// Counts again at the next local midnight by the program's clock, and whenever the main window becomes
// the active one again (the user comes back to it, perhaps after the day changed).
void recountAtDayChangeAndFocus(Ref &ref, const QDateTime &now)
{
    Ref self = ref;
    // Goes by calendar date and not by adding 24 hours, which would miss midnight on a day when
    // the clocks change. At 23:59:00 the wait is 60,000 ms. The timer fires once; the rebuild it
    // causes arms the next one.
    const QDateTime nextDay = startOfDay(localDay(now).addDays(1));
    const Clock::TimerId timer = clock().schedule(now.msecsTo(nextDay), [self]() mutable { self.invalidateSelf(); });
    AppVisibilitySource *source = &appVisibilitySource();
    const QMetaObject::Connection conn = QObject::connect(source, &AppVisibilitySource::lifecycleStateChanged, source,
                                                          [self, source]() mutable {
                                                              if (source->lifecycleState() == AppLifecycleState::resumed)
                                                                  self.invalidateSelf();
                                                          });
    // Each build arms a new timer and connection, so the old pair has to go with the old build.
    ref.onDispose([timer, conn] {
        clock().cancel(timer);
        QObject::disconnect(conn);
    });
}

} // namespace

OccurrenceRange monthWindow(QDate month)
{
    const QDate first = firstOfMonth(month);
    const QDate last = first.addDays(first.daysInMonth() - 1);
    const QDateTime from = startOfDay(first).addMSecs(-7 * kViewDayMs);
    // 691,140 seconds are 7 × 86,400 plus 86,340 (23 h 59 min). With no clock change near, June's
    // window runs from 25 May 00:00 to 7 July 23:59.
    const QDateTime to = startOfDay(last).addSecs(691'140);
    return OccurrenceRange{from.toMSecsSinceEpoch(), to.toMSecsSinceEpoch(), localDay(from)};
}

OccurrencesByDay occurrencesByDay(const QList<CalendarEvent> &events, const EventSkipMap &skips, const QString &query,
                                  const OccurrenceRange &window)
{
    OccurrencesByDay out;
    const LocalDayOf dayOf(window);
    for (const CalendarEvent &e : events) {
        if (!e.isActive() || (!query.isEmpty() && !e.searchText().contains(query)))
            continue;
        const QList<EventOccurrence> list = expandOccurrences(e.start(), e.end(), e.id(), e.recurrence(), skipSet(skips, e.id()), window);
        // Filed under the start day alone: an occurrence from Monday 22:00 to Tuesday 02:00 is
        // listed on Monday and not on Tuesday.
        for (const EventOccurrence &o : list)
            out[dayOf(o.startMs())].append(o);
    }
    for (QList<EventOccurrence> &day : out)
        std::stable_sort(day.begin(), day.end(),
                         [](const EventOccurrence &a, const EventOccurrence &b) { return a.startMs() < b.startMs(); });
    return out;
}

int remainingToday(const QList<CalendarEvent> &events, const EventSkipMap &skips, const QDateTime &now)
{
    const QDate today = localDay(now);
    const OccurrenceRange window = OccurrenceRange::days(today, today);
    const qint64 nowMs = now.toMSecsSinceEpoch();
    int count = 0;
    for (const CalendarEvent &e : events) {
        if (!e.isActive())
            continue;
        // The end must lie strictly after `now`: an occurrence from 10:00 to 11:00 counts at 10:59
        // and no longer at 11:00.
        for (const EventOccurrence &o : expandOccurrences(e.start(), e.end(), e.id(), e.recurrence(), skipSet(skips, e.id()), window))
            count += o.endMs() > nowMs ? 1 : 0;
    }
    return count;
}

Provider<OccurrencesByDay> rangeOccurrences(QDate first, QDate last)
{
    // Dates become plain numbers for the family key, so equal ranges lead to the same key.
    return rangeOccurrencesProvider(std::pair<qint64, qint64>(first.toJulianDay(), last.toJulianDay()));
}

const Provider<QHash<QString, CalendarEvent>> eventsByIdProvider{
    QStringLiteral("eventsByIdProvider"), [](Ref &ref) {
        auto out = std::make_shared<QHash<QString, CalendarEvent>>();
        for (const CalendarEvent &e : valueOrEmpty(ref.watch(myEventsProvider)))
            out->insert(e.id(), e);
        return out;
    }};

const Provider<OccurrencesByDay> monthOccurrencesProvider{
    QStringLiteral("monthOccurrencesProvider"), [](Ref &ref) {
        const std::shared_ptr<CalendarMonthController> month = watchNotifier(ref, calendarMonthProvider);
        // Any day of the month will do, as monthWindow goes back to the first by itself.
        return buildMap(ref, monthWindow(month ? month->month() : calendarToday()));
    }};

const ProviderFamily<OccurrencesByDay, std::pair<qint64, qint64>> rangeOccurrencesProvider{
    QStringLiteral("rangeOccurrencesProvider"), [](Ref &ref, const std::pair<qint64, qint64> &days) {
        return buildMap(ref, OccurrenceRange::days(QDate::fromJulianDay(days.first), QDate::fromJulianDay(days.second)));
    }};

const Provider<QList<DayEvent>> dayEventsProvider{
    QStringLiteral("dayEventsProvider"), [](Ref &ref) {
        // The selected day's own range: the shown month may have moved away from it.
        const std::shared_ptr<CalendarSelectedDayController> selected = watchNotifier(ref, calendarSelectedDayProvider);
        const QDate day = selected ? selected->day() : calendarToday();
        const std::shared_ptr<OccurrencesByDay> map = ref.watch(rangeOccurrences(day, day));
        const std::shared_ptr<QHash<QString, CalendarEvent>> byId = ref.watch(eventsByIdProvider);
        auto out = std::make_shared<QList<DayEvent>>();
        if (!map || !byId)
            return out;
        for (const EventOccurrence &o : map->value(day)) {
            const auto e = byId->constFind(o.eventId());
            // The map and the index are separate providers; an occurrence whose event is not in
            // the index is left out.
            if (e != byId->cend())
                out->append(DayEvent{o, *e});
        }
        return out;
    }};

const Provider<int> todayEventCountProvider{
    QStringLiteral("todayEventCountProvider"), [](Ref &ref) {
        const std::shared_ptr<AsyncValue<CalendarBadgeSource>> source = ref.watch(calendarBadgeSourceProvider);
        const QDateTime now = clock().now();
        // Armed before the early return, so the count is also renewed while the source has no
        // value. The same `now` serves the timer and the count.
        recountAtDayChangeAndFocus(ref, now);
        if (!source || !source->hasValue())
            return std::make_shared<int>(0);
        return std::make_shared<int>(remainingToday(source->value().events, source->value().skips, now));
    }};

} // namespace kv
