/*
 * Backs the calendar page: it gathers controllers, event lists and the duty source from the
 * provider container and offers them to QML as properties, variant maps and commands. attach
 * subscribes to everything; from then on a controller change goes through sourceChanged, which
 * first settles the range of days to read and then calls rebuild. rebuild recomputes the cached
 * tiles and banner, compares them with what was shown and emits the matching signals. Commands
 * such as shiftPeriod change the controllers and not the page, so their effect comes back along
 * the same path. Days cross to QML as local midnights, and dayOf turns them back into dates.
 */
#include "features/calendar/views/calendar_page_state.h"

#include "features/calendar/actions/calendar_actions.h"
#include "features/calendar/layout/calendar_marks.h"
#include "features/calendar/layout/time_grid_layout.h"
#include "features/calendar/models/event_form_draft.h"
#include "features/calendar/providers/calendar_queries.h"
#include "providers/current_user.h"
#include "utils/calendar_days.h"
#include "utils/clock.h"
#include "views/provider_watch.h"

#include <QQmlEngine>

#include <cmath>
#include <functional>

namespace kv {

namespace {

// The keys are the names by which QML reads a mark, so renaming one here needs the same change in
// the views.
QVariantMap markToVariant(const DayMarkView &m)
{
    return {{QStringLiteral("color"), m.color},
            {QStringLiteral("label"), m.label},
            {QStringLiteral("struck"), m.struck},
            {QStringLiteral("route"), m.route}};
}

// The full grid's marks, read by its days.
class FullGridMarks : public MonthMarks
{
public:
    // Stores a way to read marks instead of the marks themselves, so each call answers from the
    // page's current state. The grid learns that answers have changed from marksChanged, which
    // rebuild emits.
    explicit FullGridMarks(const std::function<QList<DayMarkView>(QDate)> &read, QObject *parent)
        : MonthMarks(parent), m_read(read)
    {
    }

    QList<MonthMark> marksOn(QDate day) const override
    {
        QList<MonthMark> out;
        for (const DayMarkView &m : m_read(day))
            out.append(MonthMark{m.color, m.label, m.struck});
        return out;
    }

private:
    std::function<QList<DayMarkView>(QDate)> m_read;
};

QDateTime midnight(QDate d)
{
    return QDateTime(d, QTime(0, 0), Qt::LocalTime);
}

} // namespace

CalendarPageState::CalendarPageState(QObject *parent)
    : QObject(parent), m_fullMarks(new FullGridMarks([this](QDate day) { return marksOn(day, true); }, this))
{
}

CalendarPageState::~CalendarPageState()
{
    // Zero means that no tick is pending. A tick still waiting is cancelled so that the clock does
    // not keep a callback for a page that is gone.
    if (m_nowTimer)
        clock().cancel(m_nowTimer);
}

// The provider scope is looked up here and not in the constructor, because the QML engine does not
// know the object yet at that point. Without a scope the page stays unattached and falls back to
// today with no events.
void CalendarPageState::componentComplete()
{
    ProviderScope *scope = ProviderWatch::scopeOf(qmlEngine(this));
    attach(scope ? &scope->container() : nullptr);
}

void CalendarPageState::attach(ProviderContainer *container)
{
    // Attaching works once. A second call would subscribe everything again and make each change
    // arrive twice.
    if (!container || m_container)
        return;
    m_container = container;
    QPointer<CalendarPageState> self(this);
    // Keeps a member pointing at the provider's current object and follows its `changed` signal.
    // The slot is captured by reference, which is sound because it is a member of this page and
    // `self` is checked before it is touched.
    const auto watchObject = [this, self](const auto &provider, auto &slot) {
        using Object = typename std::remove_reference_t<decltype(provider)>::Value;
        m_subs.push_back(m_container->listen<Object>(provider, [this, self, &slot](const std::shared_ptr<Object> &value) {
            if (!self)
                return;
            // Drops all connections from the old object to this page, so a replaced controller can
            // no longer trigger a rebuild.
            if (slot)
                QObject::disconnect(slot.get(), nullptr, this, nullptr);
            slot = value;
            if (slot)
                QObject::connect(slot.get(), &Object::changed, this, &CalendarPageState::sourceChanged);
            // The query controller has a second signal for the typed text. searchTextChanged is
            // also emitted when the object itself is replaced, since the text is read from the new
            // one.
            if constexpr (std::is_same_v<Object, CalendarQueryController>) {
                if (slot)
                    QObject::connect(slot.get(), &CalendarQueryController::inputChanged, this, &CalendarPageState::searchTextChanged);
                Q_EMIT searchTextChanged();
            }
            sourceChanged();
        }, true));
    };
    // resubscribeRange does nothing until month, day and mode are all present, so callbacks that
    // arrive while these are being set up cannot ask for a half-known range.
    watchObject(calendarMonthProvider, m_month);
    watchObject(calendarSelectedDayProvider, m_day);
    watchObject(calendarViewModeProvider, m_mode);
    watchObject(calendarQueryProvider, m_query);
    watchObject(calendarDutySourceProvider, m_duty);
    m_subs.push_back(container->listen<QHash<QString, CalendarEvent>>(
        eventsByIdProvider, [self](const auto &v) {
            if (!self)
                return;
            self->m_events = v ? *v : QHash<QString, CalendarEvent>();
            self->rebuild();
        }, true));
    m_subs.push_back(container->listen<QList<DayEvent>>(dayEventsProvider, [self](const auto &v) {
        if (!self)
            return;
        self->m_dayEvents = v ? *v : QList<DayEvent>();
        self->rebuild();
    }, true));
    m_subs.push_back(container->listen<AsyncValue<QList<CalendarEvent>>>(myEventsProvider, [self](const auto &v) {
        if (!self)
            return;
        self->m_loading = !v || v->isLoading();
        // The first answer that is no longer loading ends a refresh. The flag is cleared before
        // the signal, so a handler may start another refresh.
        if (!self->m_loading && self->m_refreshing) {
            self->m_refreshing = false;
            Q_EMIT self->refreshed();
        }
        self->rebuild();
    }, true));
    m_subs.push_back(container->listen<QString>(currentUserIdProvider, [self](const auto &v) {
        if (!self)
            return;
        self->m_me = v ? *v : QString();
        self->rebuild();
    }, true));
    // Called once more by hand now that all sources are in place, so the first view does not
    // depend on which callbacks have already run.
    resubscribeRange();
    rebuild();
    scheduleNowTick();
}

void CalendarPageState::scheduleNowTick()
{
    QPointer<CalendarPageState> self(this);
    const qint64 ms = clock().nowMs();
    // Waits for the next full minute: 42,500 ms into a minute gives 17,500. Measuring again on
    // each tick keeps a late one from shifting those after it.
    const qint64 toNextMinute = 60'000 - (ms % 60'000);
    m_nowTimer = clock().schedule(toNextMinute, [self] {
        if (!self)
            return;
        // The timer has fired and its id is spent, so the destructor must not find it here.
        self->m_nowTimer = 0;
        Q_EMIT self->nowChanged();
        self->scheduleNowTick();
    });
}

// Works out which days are on screen, tells the duty source and moves the occurrence subscription
// when the range differs.
void CalendarPageState::resubscribeRange()
{
    if (!m_container || !m_month || !m_day || !m_mode)
        return;
    // Every shown day carries its events: the grid's six weeks in month mode, the selected day's week
    // otherwise (whatever month the sidebar shows).
    std::pair<QDate, QDate> range;
    if (m_mode->mode() == CalendarViewMode::Month) {
        const QDate first = gridStartOfMonth(m_month->month());
        // 41 days after the first makes 42 days in all, the six weeks of the grid.
        range = {first, first.addDays(41)};
    } else {
        const QList<QDate> week = weekDaysOf(m_day->day());
        range = {week.first(), week.last()};
    }
    // The duty source reads the same days as one range (a new source hears of them too).
    if (m_duty)
        m_duty->showDays(range.first, range.second);
    // Choosing another day of the same week in week mode ends here and keeps the running
    // subscription.
    if (range == m_range)
        return;
    // Recorded before listening, so that a nested call for the same range stops at the check
    // above.
    m_range = range;
    QPointer<CalendarPageState> self(this);
    m_rangeSub = m_container->listen<OccurrencesByDay>(rangeOccurrences(range.first, range.second), [self](const auto &v) {
        if (!self)
            return;
        self->m_occurrences = v ? *v : OccurrencesByDay();
        self->rebuild();
    }, true);
}

// Joins the consequences of one change into one rebuild. While the range is being settled,
// callbacks may come in: rebuild returns at once under the hold, and a nested sourceChanged only
// settles the range again. The outermost call then rebuilds with everything in place.
void CalendarPageState::sourceChanged()
{
    if (m_holdRebuild) {
        resubscribeRange();
        return;
    }
    m_holdRebuild = true;
    resubscribeRange();
    m_holdRebuild = false;
    rebuild();
}

// Works in three steps: compute the new tiles and banner, store them with a snapshot of the other
// shown values, then emit. Storing comes before the first signal so that a handler reads the new
// state throughout.
void CalendarPageState::rebuild()
{
    if (m_holdRebuild)
        return;
    QVariantList tiles;
    tiles.reserve(m_dayEvents.size());
    for (const DayEvent &row : std::as_const(m_dayEvents)) {
        tiles.append(QVariantMap{{QStringLiteral("eventId"), row.event.id()},
                                 {QStringLiteral("title"), row.event.title()},
                                 {QStringLiteral("timeText"), tileTimeText(row.event, row.at)},
                                 {QStringLiteral("meta"), tileMetaText(row.event)},
                                 {QStringLiteral("color"), eventColor(row.event.id())},
                                 {QStringLiteral("repeating"), row.event.isRepeating()}});
    }
    // Stays empty without an active roster, a selected day or a mark for that day; an empty map
    // means no banner.
    QVariantMap banner;
    if (m_duty && m_day && !m_duty->activeRosterId().isEmpty()) {
        const QDate day = m_day->day();
        if (const std::optional<CalendarDutyMark> mark = m_duty->dayMark(day)) {
            banner = QVariantMap{
                {QStringLiteral("name"), mark->name},
                {QStringLiteral("cancelled"), mark->cancelled},
                {QStringLiteral("color"), dutyStatusColor(mark->logStatus)},
                {QStringLiteral("route"), QString(QStringLiteral("/duty-roster/") + m_duty->activeRosterId())},
                {QStringLiteral("swap"), swapOffered(m_duty->rosterActive(), mark, m_me, day, calendarToday())}};
        }
    }
    // Compared by content, so a change elsewhere, such as the signed-in user alone, does not make
    // the day list redraw when its rows are the same.
    const bool dayListMoved = tiles != m_tiles || banner != m_banner;
    m_tiles = std::move(tiles);
    m_banner = std::move(banner);
    // The getters read the controllers directly and no longer know the old values, so the last
    // snapshot is what the signals are decided by.
    const Shown before = m_shown;
    m_shown = Shown{mode(), month().date(), selectedDay().date(), loading(), reportRoute()};
    // Counts up on each rebuild that gets this far, even when none of the compared values moved.
    ++m_revision;
    if (m_shown.mode != before.mode)
        Q_EMIT modeChanged();
    if (m_shown.mode != before.mode || m_shown.month != before.month || m_shown.day != before.day)
        Q_EMIT periodChanged();
    if (dayListMoved)
        Q_EMIT dayListChanged();
    if (m_shown.loading != before.loading)
        Q_EMIT loadingChanged();
    if (m_shown.reportRoute != before.reportRoute)
        Q_EMIT reportRouteChanged();
    Q_EMIT changed();
    // After the view has moved its days to the new month: read before, the days of the month left would
    // each ask the duty roster for a day outside the shown range.
    Q_EMIT m_fullMarks->marksChanged();
}

QDateTime CalendarPageState::month() const
{
    return midnight(m_month ? m_month->month() : calendarToday());
}

QDateTime CalendarPageState::selectedDay() const
{
    return midnight(m_day ? m_day->day() : calendarToday());
}

QString CalendarPageState::monthTitle() const
{
    return m_month ? m_month->title() : QString();
}

// The title follows the view mode. Month leaves the switch and shares the final return with any
// value outside the enum.
QString CalendarPageState::periodTitle() const
{
    const QDate day = m_day ? m_day->day() : calendarToday();
    switch (CalendarViewMode(mode())) {
    case CalendarViewMode::Day:
        // The qualifier is needed: the member dayHeadline() hides the free function that takes a
        // date.
        return kv::dayHeadline(day);
    case CalendarViewMode::Week:
        return weekHeadline(weekDaysOf(day));
    case CalendarViewMode::Month:
        break;
    }
    return monthTitle();
}

QString CalendarPageState::unitWord() const
{
    switch (CalendarViewMode(mode())) {
    case CalendarViewMode::Day:
        return QStringLiteral("Ngày");
    case CalendarViewMode::Week:
        return QStringLiteral("Tuần");
    case CalendarViewMode::Month:
        break;
    }
    return QStringLiteral("Tháng");
}

QString CalendarPageState::dayHeadline() const
{
    return kv::dayHeadline(m_day ? m_day->day() : calendarToday());
}

QString CalendarPageState::dayCountText() const
{
    // A day without events gives an empty text and not a zero.
    return m_dayEvents.isEmpty() ? QString() : QString::number(m_dayEvents.size()) + QStringLiteral(" sự kiện");
}

// Needs a duty source, an active roster and the right to read its report; otherwise the route is
// empty. For a roster "r1" it is "/duty-roster/r1/report".
QString CalendarPageState::reportRoute() const
{
    if (!m_duty || m_duty->activeRosterId().isEmpty() || !m_duty->reportAccess())
        return {};
    return QStringLiteral("/duty-roster/") + m_duty->activeRosterId() + QStringLiteral("/report");
}

// One day in day mode, otherwise the seven days of the selected day's week. Month mode gets that
// week as well.
QVariantList CalendarPageState::shownDays() const
{
    QVariantList out;
    const QDate day = m_day ? m_day->day() : calendarToday();
    if (mode() == int(CalendarViewMode::Day)) {
        out.append(midnight(day));
        return out;
    }
    for (const QDate &d : weekDaysOf(day))
        out.append(midnight(d));
    return out;
}

int CalendarPageState::nowMinute() const
{
    const QTime t = clock().now().toLocalTime().time();
    // Minutes since local midnight, from 0 to 1439: 14:30 gives 870.
    return t.hour() * 60 + t.minute();
}

// Moves by the unit on screen. Month mode shifts the month controller; the other two shift the
// selected day, so -1 in week mode goes back seven days.
void CalendarPageState::shiftPeriod(int delta)
{
    if (!m_mode || !m_day || !m_month)
        return;
    switch (m_mode->mode()) {
    case CalendarViewMode::Month:
        m_month->shift(delta);
        break;
    case CalendarViewMode::Week:
        m_day->shiftDays(7 * delta);
        break;
    case CalendarViewMode::Day:
        m_day->shiftDays(delta);
        break;
    }
}

void CalendarPageState::shiftMonth(int delta)
{
    if (m_month)
        m_month->shift(delta);
}

void CalendarPageState::swipe(qreal velocity)
{
    // Slow movements are ignored in both directions; exactly 200 still counts. A velocity of 350
    // goes one period back and -350 one forward, whatever the speed beyond that.
    if (std::abs(velocity) < 200)
        return;
    shiftPeriod(velocity > 0 ? -1 : 1);
}

void CalendarPageState::select(const QVariant &day)
{
    // A value that is no date is ignored and leaves the selection as it was.
    const QDate d = dayOf(day);
    if (m_day && d.isValid())
        m_day->select(d);
}

void CalendarPageState::today()
{
    if (m_day)
        m_day->today();
}

void CalendarPageState::setMode(int mode)
{
    // The number comes from outside the enum, so it is checked before the cast. The check relies
    // on Day being the lowest value and Month the highest.
    if (m_mode && mode >= int(CalendarViewMode::Day) && mode <= int(CalendarViewMode::Month))
        m_mode->setMode(CalendarViewMode(mode));
}

// Selects a day in the picked month: today when it is the current month, otherwise the first. On
// 17 June, picking June selects the 17th and picking July selects 1 July.
void CalendarPageState::jumpToMonth(const QVariant &month)
{
    const QDate m = dayOf(month);
    if (!m.isValid() || !m_day)
        return;
    const QDate now = calendarToday();
    if (m.year() == now.year() && m.month() == now.month())
        m_day->today();
    else
        m_day->select(QDate(m.year(), m.month(), 1));
}

QString CalendarPageState::searchText() const
{
    return m_query ? m_query->input() : QString();
}

void CalendarPageState::setSearch(const QString &input)
{
    if (m_query)
        m_query->setInput(input);
}

QDate CalendarPageState::dayOf(const QVariant &v) const
{
    // A plain date is taken as it is, without a detour through a time zone.
    if (v.metaType().id() == QMetaType::QDate)
        return v.toDate();
    const QDateTime t = v.toDateTime();
    // Converted to local time before the date is taken: 17:30 UTC on the 1st is already the 2nd at
    // UTC+7. An unreadable value gives an invalid date, which marksOn and select turn away.
    return t.isValid() ? t.toLocalTime().date() : QDate();
}

// Knows only the subscribed range; a day outside it reads as empty.
QList<EventOccurrence> CalendarPageState::occurrencesOn(QDate day) const
{
    return m_occurrences.value(day);
}

QList<DayMarkView> CalendarPageState::marksOn(QDate d, bool full) const
{
    // Stops an invalid date before the duty source is asked about it.
    if (!d.isValid())
        return {};
    std::optional<CalendarDutyMark> duty;
    QString rosterId;
    // Without an active roster the duty part stays empty, and the day's events still get their
    // marks.
    if (m_duty && !m_duty->activeRosterId().isEmpty()) {
        rosterId = m_duty->activeRosterId();
        duty = m_duty->dayMark(d);
    }
    return dayMarks(full ? MarkGrid::Full : MarkGrid::Compact, duty, rosterId, occurrencesOn(d), m_events);
}

QVariantList CalendarPageState::marksFor(const QVariant &day, bool full) const
{
    QVariantList out;
    for (const DayMarkView &m : marksOn(dayOf(day), full))
        out.append(markToVariant(m));
    return out;
}

QVariantList CalendarPageState::blocksFor(const QVariant &day, qreal width) const
{
    const QDate d = dayOf(day);
    QList<EventOccurrence> timed;
    for (const EventOccurrence &o : occurrencesOn(d)) {
        const auto it = m_events.constFind(o.eventId());
        // An occurrence whose event is not known counts as timed here, while allDayFor asks for a
        // known all-day event. Each occurrence thus lands in exactly one of the two lists.
        if (it == m_events.cend() || !it->allDay())
            timed.append(o);
    }
    QVariantList out;
    // Runs after the all-day ones are removed, so they take no part in how overlapping blocks are
    // placed.
    for (const OverlapPlacement &p : layoutOverlaps(timed)) {
        const EventBlock b = eventBlock(p, d, width, m_events);
        out.append(QVariantMap{{QStringLiteral("x"), b.x},
                               {QStringLiteral("y"), b.y},
                               {QStringLiteral("width"), b.width},
                               {QStringLiteral("height"), b.height},
                               {QStringLiteral("compact"), b.compact},
                               {QStringLiteral("titleLines"), b.titleLines},
                               {QStringLiteral("color"), b.color},
                               {QStringLiteral("title"), b.title},
                               {QStringLiteral("timeText"), b.timeText},
                               {QStringLiteral("eventId"), b.eventId}});
    }
    return out;
}

QVariantList CalendarPageState::allDayFor(const QVariant &day) const
{
    QVariantList out;
    for (const EventOccurrence &o : occurrencesOn(dayOf(day))) {
        const auto it = m_events.constFind(o.eventId());
        if (it != m_events.cend() && it->allDay())
            out.append(QVariantMap{{QStringLiteral("title"), it->title()},
                                   {QStringLiteral("color"), eventColor(o.eventId())},
                                   {QStringLiteral("eventId"), o.eventId()}});
    }
    return out;
}

// Reads the same mark as the banner in rebuild, for any day and without the swap offer. An empty
// map means there is nothing to show.
QVariantMap CalendarPageState::dutyFor(const QVariant &day) const
{
    if (!m_duty || m_duty->activeRosterId().isEmpty())
        return {};
    const std::optional<CalendarDutyMark> mark = m_duty->dayMark(dayOf(day));
    if (!mark)
        return {};
    return {{QStringLiteral("name"), mark->name},
            {QStringLiteral("cancelled"), mark->cancelled},
            {QStringLiteral("color"), dutyStatusColor(mark->logStatus)},
            {QStringLiteral("route"), QString(QStringLiteral("/duty-roster/") + m_duty->activeRosterId())}};
}

QVariantMap CalendarPageState::slotAt(const QVariant &day, qreal y) const
{
    // Qualified to reach the free function, which turns a height in the day's column into a start
    // and an end; the member has the same name.
    const auto [start, end] = kv::slotAt(dayOf(day), y);
    return {{QStringLiteral("start"), start}, {QStringLiteral("end"), end}};
}

qreal CalendarPageState::scrollTarget(qreal maxExtent) const
{
    QList<QDate> days;
    // shownDays hands out midnights for QML, so they are turned back into dates for the layout
    // function.
    for (const QVariant &d : shownDays())
        days.append(dayOf(d));
    return initialScrollY(days, clock().now(), maxExtent);
}

QString CalendarPageState::hourLabel(int hour) const
{
    return kv::hourLabel(hour);
}

bool CalendarPageState::isToday(const QVariant &day) const
{
    return dayOf(day) == calendarToday();
}

QString CalendarPageState::chipText(const QVariant &at) const
{
    // Shown in local time, whatever zone the value carries: five past nine on 7 March reads "09:05
    // · 07/03". An invalid time gives an empty text.
    const QDateTime t = at.toDateTime().toLocalTime();
    return t.toString(QStringLiteral("HH:mm · dd/MM"));
}

namespace {

// A picker's answer as a date-time, or an invalid one when it answered anything else.
QDateTime pickedTime(const QVariant &answer)
{
    // Looks at the type instead of converting, because QVariant would also turn a string or a
    // plain date into a date-time.
    const int type = answer.metaType().id();
    return type == QMetaType::QDateTime ? answer.toDateTime() : QDateTime();
}

} // namespace

QVariantMap CalendarPageState::quickStartPicked(const QVariant &start, const QVariant &end, const QVariant &picked) const
{
    const QDateTime answer = pickedTime(picked);
    // An empty map says that nothing was picked. Otherwise both ends are returned, since a new
    // start may bring a new end with it.
    if (!answer.isValid())
        return {};
    const auto [newStart, newEnd] = quickCreateStartPicked(start.toDateTime(), end.toDateTime(), answer);
    return {{QStringLiteral("start"), newStart}, {QStringLiteral("end"), newEnd}};
}

QVariant CalendarPageState::quickEndPicked(const QVariant &start, const QVariant &picked) const
{
    const QDateTime answer = pickedTime(picked);
    // An invalid variant stands for no pick, as the empty map does for the start.
    return answer.isValid() ? QVariant(quickCreateEndPicked(start.toDateTime(), answer)) : QVariant();
}

QVariant CalendarPageState::formDraft(const QString &title, const QVariant &start, const QVariant &end) const
{
    const QString trimmed = title.trimmed();
    // A title of nothing but spaces is passed on as no title, not as an empty one.
    EventFormDraft draft{trimmed.isEmpty() ? std::nullopt : std::optional<QString>(trimmed), start.toDateTime(),
                         end.toDateTime()};
    return QVariant::fromValue(draft);
}

void CalendarPageState::createEvent(const QString &title, const QVariant &start, const QVariant &end)
{
    const QString trimmed = title.trimmed();
    // Ignores blank titles, a page that is not attached and a second call while a save is running.
    // The coroutine runs up to its first wait straight away, so m_saving is already set when this
    // call returns.
    if (trimmed.isEmpty() || m_saving || !m_container)
        return;
    runCreate(trimmed, start.toDateTime(), end.toDateTime());
}

QCoro::Task<> CalendarPageState::runCreate(QString title, QDateTime start, QDateTime end)
{
    // The page can be closed while the backend answers, so after the wait no member may be touched
    // before this pointer is checked.
    QPointer<CalendarPageState> self(this);
    m_saving = true;
    Q_EMIT savingChanged();
    // The local pointer keeps the actions object alive across the wait.
    std::shared_ptr<CalendarActions> actions = m_container->read(calendarActionsProvider);
    const CreateEventResult result = co_await actions->createEvent(title, start, end, false, {});
    if (!self)
        co_return;
    // Cleared before createFinished, so a handler of that signal can start the next save.
    m_saving = false;
    Q_EMIT savingChanged();
    Q_EMIT createFinished(result.code, result.code == QLatin1String("ok") ? QStringLiteral("Đã tạo lịch.")
                                                                        : calendarErrorText(result.code));
}

void CalendarPageState::refresh()
{
    if (!m_container)
        return;
    // Set before the invalidations, so an answer that comes at once still ends the refresh. Only
    // the events' answer is waited for; the skips are read again without holding up `refreshed`.
    m_refreshing = true;
    m_container->invalidate(myEventsProvider);
    m_container->invalidate(eventSkipsProvider);
}

QVariant CalendarPageState::swapSheet() const
{
    // Without a duty source or a selected day the result is an invalid variant; otherwise it is
    // the source's map, which may be empty.
    if (!m_duty || !m_day)
        return {};
    return m_duty->swapSheet(m_day->day());
}

} // namespace kv
