/*
 * Feeds the calendar with duty marks by watching the duty providers and keeping their latest
 * answers. The first question starts the roster watch, and a roster with a new id starts a watch
 * on the viewer's report access. Marks come from one watch over the shown range, or from a
 * separate watch for a day outside it. Changes pass through announce, which merges them into one
 * queued signal.
 */
#include "features/duty/providers/duty_calendar_source.h"

#include "utils/calendar_days.h"

#include <QPointer>
#include <QUrl>

#include <algorithm>
#include <vector>

namespace kv {

DutyCalendarSource::DutyCalendarSource(ProviderContainer *container) : m_container(container) {}

// The watches start at the first question, after the provider that made this source has been built.
void DutyCalendarSource::ensureStarted() const
{
    if (m_started || !m_container)
        return;
    // Set before listening, because the callback may run during the listen call and a question
    // asked from there must not subscribe again.
    m_started = true;
    auto *self = const_cast<DutyCalendarSource *>(this);
    QPointer<DutyCalendarSource> guard(self);
    m_rosterSub = m_container->listen<AsyncValue<std::optional<DutyRoster>>>(
        activeDutyRosterProvider, [guard](const auto &v) {
            if (!guard)
                return;
            // A roster that is still loading or has failed is treated as no roster.
            const bool data = v && v->state() == AsyncValue<std::optional<DutyRoster>>::State::Data;
            guard->setRoster(data ? v->value() : std::nullopt);
        }, true);
}

void DutyCalendarSource::setRoster(const std::optional<DutyRoster> &roster)
{
    const QString before = m_roster ? m_roster->id() : QString();
    m_roster = roster;
    const QString after = m_roster ? m_roster->id() : QString();
    // Access belongs to one roster, so a new id closes the old watch and resets the right to false
    // until the new answer arrives. A reload with the same id keeps both.
    if (before != after) {
        m_accessSub.close();
        m_access = false;
        if (!after.isEmpty()) {
            QPointer<DutyCalendarSource> guard(this);
            m_accessSub = m_container->listen<AsyncValue<bool>>(myDutyReportAccessProvider(after), [guard](const auto &v) {
                if (!guard)
                    return;
                const bool access = v && v->state() == AsyncValue<bool>::State::Data && v->value();
                if (access != guard->m_access) {
                    guard->m_access = access;
                    guard->announce();
                }
            }, true);
        }
    }
    // Announced even when the id is unchanged, since the title, status or rotation may differ.
    announce();
}

void DutyCalendarSource::announce()
{
    // Many days answer in one turn of the event loop: the calendar hears of them once.
    if (m_announcing)
        return;
    m_announcing = true;
    // The queued call has this object as its context, so Qt drops it if the object is destroyed
    // first. The flag is cleared before the signal, which lets a change made by a receiver queue
    // another round.
    QMetaObject::invokeMethod(this, [this] {
        m_announcing = false;
        Q_EMIT changed();
    }, Qt::QueuedConnection);
}

QString DutyCalendarSource::activeRosterId() const
{
    ensureStarted();
    return m_roster ? m_roster->id() : QString();
}

bool DutyCalendarSource::rosterActive() const
{
    ensureStarted();
    return m_roster && m_roster->isActive();
}

bool DutyCalendarSource::reportAccess() const
{
    ensureStarted();
    return m_roster && m_access;
}

void DutyCalendarSource::showDays(QDate first, QDate last)
{
    ensureStarted();
    const DutyMarkRange range{first, last};
    // Asking again for the same range keeps the running watch and its marks.
    if (!m_container || range == m_shown)
        return;
    m_shown = range;
    m_shownMarks.clear();
    QPointer<DutyCalendarSource> guard(this);
    // The marks known at once are not announced: the calendar, which shows these days, reads them
    // next (announced, it would read them all again).
    m_showing = true;
    m_shownSub = m_container->listen<QMap<QDate, DutyDayMark>>(dutyRangeMarksProvider(range), [guard](const auto &v) {
        if (!guard)
            return;
        // The comparison with the stored marks keeps a rebuild that gives equal marks from making
        // the calendar read again.
        QMap<QDate, DutyDayMark> marks = v ? *v : QMap<QDate, DutyDayMark>();
        if (marks != guard->m_shownMarks) {
            guard->m_shownMarks = std::move(marks);
            if (!guard->m_showing)
                guard->announce();
        }
    }, true);
    m_showing = false;
}

std::optional<CalendarDutyMark> DutyCalendarSource::dayMark(QDate day) const
{
    ensureStarted();
    if (!m_container || !day.isValid() || !m_roster)
        return std::nullopt;
    // Inside the shown range a missing mark already is the answer, so no single-day watch is
    // started.
    if (m_shown.first.isValid() && day >= m_shown.first && day <= m_shown.last) {
        const auto shown = m_shownMarks.constFind(day);
        if (shown == m_shownMarks.cend())
            return std::nullopt;
        return CalendarDutyMark{shown->assigneeId, shown->name, shown->cancelled, shown->logStatus};
    }
    auto it = m_days.find(day);
    if (it == m_days.end()) {
        // Trimming comes before the insertion: a new entry still has the stamp 0 and would be the
        // first to go.
        trimDays();
        it = m_days.emplace(day, WatchedDay{}).first;
        auto *self = const_cast<DutyCalendarSource *>(this);
        QPointer<DutyCalendarSource> guard(self);
        const Provider<std::optional<DutyDayMark>> provider = dutyDayMarkProvider(DutyMarkDay{day});
        it->second.sub = m_container->listen<std::optional<DutyDayMark>>(provider, [guard, day](const auto &v) {
            if (!guard)
                return;
            // The day is looked up again, since its entry may have been trimmed after the watch
            // began.
            const auto found = guard->m_days.find(day);
            if (found == guard->m_days.end())
                return;
            const std::optional<DutyDayMark> mark = v ? *v : std::nullopt;
            if (mark != found->second.mark) {
                found->second.mark = mark;
                guard->announce();
            }
        });
        // The present value is stored directly and returned to the caller below, so it needs no
        // announcement.
        const std::shared_ptr<std::optional<DutyDayMark>> now = m_container->read(provider);
        it->second.mark = now ? *now : std::nullopt;
    }
    // A running counter orders the questions, so the entries asked about longest ago have the
    // lowest stamps.
    it->second.asked = ++m_asked;
    const std::optional<DutyDayMark> &mark = it->second.mark;
    if (!mark)
        return std::nullopt;
    return CalendarDutyMark{mark->assigneeId, mark->name, mark->cancelled, mark->logStatus};
}

void DutyCalendarSource::trimDays() const
{
    if (m_days.size() < kMaxWatchedDays)
        return;
    std::vector<quint64> asked;
    asked.reserve(m_days.size());
    for (const auto &[day, watched] : m_days)
        asked.push_back(watched.asked);
    // Keep the most recent 100 days asked about.
    const std::size_t drop = m_days.size() - 100;
    // With 160 days, drop is 60, and the partial sort puts the 61st lowest stamp at index 60. The
    // 60 entries below it are erased with their subscriptions, and 100 stay.
    std::nth_element(asked.begin(), asked.begin() + drop, asked.end());
    const quint64 keepFrom = asked[drop];
    for (auto it = m_days.begin(); it != m_days.end();)
        it = it->second.asked < keepFrom ? m_days.erase(it) : std::next(it);
}

QVariantMap DutyCalendarSource::swapSheet(QDate fromDate) const
{
    ensureStarted();
    // An empty map means there is no sheet to open.
    if (!m_roster || !fromDate.isValid())
        return {};
    return {{QStringLiteral("url"), QUrl(QStringLiteral("qrc:/Kestrovane/Duty/DutySwapRequestSheet.qml"))},
            {QStringLiteral("rosterId"), m_roster->id()},
            {QStringLiteral("fromDate"), startOfDay(fromDate)}};
}

void installDutyCalendarSource()
{
    setCalendarDutySourceFactory([](Ref &ref) -> std::shared_ptr<CalendarDutySource> {
        return std::make_shared<DutyCalendarSource>(ref.container());
    });
}

} // namespace kv
