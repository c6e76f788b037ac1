/*
 * Leads a user through swapping a duty day: first one of their own days, then a colleague with the
 * day taken in return, then the request. Provider listeners fill the members, and rebuild()
 * derives from them the days and colleague offers that the getters present to QML. The logged
 * dates are watched twice, once for the days ahead and once for the week of the chosen day, which
 * watchWeek() replaces when that week changes. Nothing is listened to until both attach() and
 * start() have run, in either order.
 */
#include "features/duty/views/duty_swap_sheet_state.h"

#include "features/duty/actions/duty_feature_actions.h"
#include "providers/current_user.h"
#include "providers/profiles_providers.h"
#include "utils/calendar_days.h"
#include "utils/clock.h"
#include "views/provider_watch.h"

#include <QPointer>
#include <QQmlEngine>

namespace kv {

namespace {

// Gives a pointer into the value, or null for a null, loading or failed one. It is valid just
// while the shared pointer is held, so the listeners copy what it points to.
template<typename T>
const T *dataOf(const std::shared_ptr<AsyncValue<T>> &v)
{
    return v && v->state() == AsyncValue<T>::State::Data ? &v->value() : nullptr;
}

} // namespace

DutySwapSheetState::DutySwapSheetState(QObject *parent) : QObject(parent) {}

void DutySwapSheetState::componentComplete()
{
    ProviderScope *scope = ProviderWatch::scopeOf(qmlEngine(this));
    attach(scope ? &scope->container() : nullptr);
}

void DutySwapSheetState::attach(ProviderContainer *container)
{
    if (!container || m_container)
        return;
    m_container = container;
    subscribe();
}

// Works once per sheet; later calls are ignored, so a repeated call cannot reset choices already
// made.
void DutySwapSheetState::start(const QString &rosterId, const QDateTime &fromDate)
{
    if (m_started)
        return;
    m_started = true;
    m_rosterId = rosterId;
    // A valid day skips the first step and sets m_openedWithDay, which makes back() refuse to
    // return to it. An invalid one starts the sheet at the day list.
    if (fromDate.isValid()) {
        m_myDate = localDay(fromDate);
        m_step = Colleague;
        m_openedWithDay = true;
    }
    subscribe();
}

void DutySwapSheetState::subscribe()
{
    if (!m_container || !m_started || !m_subs.empty())
        return;
    // Fixed for the life of the subscriptions, so the log range, the offered days and the date
    // texts agree on the same today even if midnight passes.
    m_today = localDay(clock().now());
    QPointer<DutySwapSheetState> self(this);
    m_subs.push_back(m_container->listen<QString>(currentUserIdProvider, [self](const auto &v) {
        if (!self)
            return;
        self->m_me = v ? *v : QString();
        self->rebuild();
    }, true));
    m_subs.push_back(m_container->listen<AsyncValue<std::optional<DutyRoster>>>(
        dutyRosterDetailProvider(m_rosterId), [self](const auto &v) {
            if (!self)
                return;
            const std::optional<DutyRoster> *r = dataOf(v);
            // A reload or an error empties the roster here, and rebuild() then offers nothing
            // until data is back.
            self->m_roster = r ? *r : std::nullopt;
            self->rebuild();
        }, true));
    m_subs.push_back(m_container->listen<AsyncValue<DutyOverrides>>(
        dutyRosterOverridesProvider(m_rosterId), [self](const auto &v) {
            if (!self)
                return;
            const DutyOverrides *o = dataOf(v);
            self->m_overrides = o ? *o : DutyOverrides();
            self->rebuild();
        }, true));
    m_subs.push_back(m_container->listen<AsyncValue<QList<Profile>>>(allProfilesProvider, [self](const auto &v) {
        if (!self)
            return;
        const QList<Profile> *p = dataOf(v);
        self->m_profiles = p ? *p : QList<Profile>();
        self->rebuild();
    }, true));
    // Today is the first of the kSwapDaysAhead days, hence the minus 1 for the last one.
    const DutyLogRange ahead{startOfDay(m_today), m_rosterId, startOfDay(shiftDays(m_today, kSwapDaysAhead - 1))};
    m_subs.push_back(m_container->listen<AsyncValue<QSet<QDate>>>(dutyRosterLoggedDatesProvider(ahead), [self](const auto &v) {
        if (!self)
            return;
        const QSet<QDate> *d = dataOf(v);
        self->m_loggedAhead = d ? *d : QSet<QDate>();
        self->rebuild();
    }, true));
    // Needed for a sheet opened with a day: start() has set m_myDate, and no pickDay() call would
    // begin watching its week.
    watchWeek();
    rebuild();
}

// The logs of the requester's day's week, read again when that week changes.
void DutySwapSheetState::watchWeek()
{
    if (!m_container)
        return;
    // With no day chosen this is an invalid date, equal to the initial m_weekWatched, so nothing
    // is opened. Moving between two days of the same week also stops at the comparison below and
    // keeps the running subscription.
    const QDate monday = m_myDate ? weekDaysOf(*m_myDate).first() : QDate();
    if (monday == m_weekWatched)
        return;
    m_weekWatched = monday;
    // The old week's dates are dropped and its subscription closed first, so they cannot be
    // applied to offers of the new week while its logs load.
    m_loggedWeek.clear();
    m_weekSub.close();
    if (!monday.isValid())
        return;
    QPointer<DutySwapSheetState> self(this);
    const DutyLogRange week{startOfDay(monday), m_rosterId, startOfDay(shiftDays(monday, 6))};
    m_weekSub = m_container->listen<AsyncValue<QSet<QDate>>>(dutyRosterLoggedDatesProvider(week), [self](const auto &v) {
        if (!self)
            return;
        const QSet<QDate> *d = dataOf(v);
        self->m_loggedWeek = d ? *d : QSet<QDate>();
        self->rebuild();
    }, true);
}

// Computes both lists from scratch. Offers need a chosen day as well as the roster, so they stay
// empty until there is one.
void DutySwapSheetState::rebuild()
{
    m_days.clear();
    m_offers.clear();
    if (m_roster) {
        m_days = swapOfferedDays(*m_roster, m_overrides, m_loggedAhead, m_me, m_today);
        if (m_myDate)
            m_offers = swapColleagueOffers(*m_roster, m_overrides, m_loggedWeek, m_profiles, m_me, *m_myDate, m_today);
    }
    Q_EMIT changed();
}

QString DutySwapSheetState::subtitle() const
{
    return m_step == MyDate ? QStringLiteral("Chọn ngày trực của bạn muốn đổi")
                            : QStringLiteral("Chọn đồng nghiệp muốn đổi ca cùng");
}

QVariantList DutySwapSheetState::days() const
{
    QVariantList out;
    for (const QDate &d : m_days)
        out.append(QVariantMap{{QStringLiteral("date"), startOfDay(d)},
                               {QStringLiteral("title"), swapDateText(d, m_today)},
                               {QStringLiteral("selected"), m_myDate == d}});
    // Comparing an empty optional with a date is false, so no row is marked before a day is
    // picked.
    return out;
}

QVariantList DutySwapSheetState::colleagues() const
{
    QVariantList out;
    for (const SwapColleagueOffer &o : m_offers)
        out.append(QVariantMap{{QStringLiteral("id"), o.id},
                               {QStringLiteral("name"), o.name},
                               {QStringLiteral("avatarUrl"), o.avatarUrl},
                               {QStringLiteral("subtitle"), QString(QStringLiteral("Nhận ngày ") + swapDateText(o.day, m_today))},
                               {QStringLiteral("selected"), m_colleague && m_colleague->id == o.id}});
    return out;
}

QString DutySwapSheetState::emptyText() const
{
    if (m_step == MyDate)
        return m_days.isEmpty() ? QStringLiteral("Bạn không có ngày trực nào sắp tới còn đổi được.") : QString();
    return m_offers.isEmpty() ? QStringLiteral("Không có đồng nghiệp nào còn ngày trực đổi được trong tuần này.")
                              : QString();
}

QString DutySwapSheetState::summary() const
{
    return swapSummary(m_myDate, m_colleague ? m_colleague->name : QString(), m_colleagueDay, m_today);
}

// Choosing a different day drops the colleague, whose offered day belonged to the former choice;
// tapping the same day again keeps them.
void DutySwapSheetState::pickDay(const QDateTime &day)
{
    if (!day.isValid())
        return;
    const QDate picked = localDay(day);
    if (m_myDate != picked) {
        m_colleague.reset();
        m_colleagueDay.reset();
    }
    m_myDate = picked;
    // Must come before rebuild(), or the offers would be computed with the logged dates of the
    // previous week.
    watchWeek();
    rebuild();
}

void DutySwapSheetState::next()
{
    if (!m_myDate || m_step != MyDate)
        return;
    m_step = Colleague;
    rebuild();
}

// Does nothing when the sheet was opened for a given day, as there is no day step to go back to.
void DutySwapSheetState::back()
{
    if (m_openedWithDay || m_step != Colleague)
        return;
    m_step = MyDate;
    rebuild();
}

void DutySwapSheetState::pickColleague(const QString &id)
{
    for (const SwapColleagueOffer &o : std::as_const(m_offers))
        if (o.id == id) {
            // The offer is copied out because rebuild() clears and refills m_offers. That also
            // ends the loop's validity, so the method returns right after it.
            m_colleague = o;
            m_colleagueDay = o.day;
            rebuild();
            return;
        }
}

// Sends nothing unless the user, the day, the colleague and the colleague's day are known. The
// m_busy test stops a second tap from sending the request twice.
void DutySwapSheetState::send()
{
    if (!m_container || m_me.isEmpty() || !m_myDate || !m_colleague || m_colleague->id.isEmpty() || !m_colleagueDay
        || m_busy)
        return;
    SwapColleagueOffer colleague = *m_colleague;
    colleague.day = *m_colleagueDay;
    runSend(m_rosterId, *m_myDate, colleague);
}

// Works on copies, so choices changed during the wait do not alter the request or the name in the
// answer. The QCoro task starts at once, so m_busy is set before send() returns.
QCoro::Task<> DutySwapSheetState::runSend(QString rosterId, QDate myDate, SwapColleagueOffer colleague)
{
    QPointer<DutySwapSheetState> self(this);
    m_busy = true;
    Q_EMIT changed();
    std::shared_ptr<DutyFeatureActions> actions = m_container->read(dutyRosterActionsProvider);
    const DutyCodeAndId answer = co_await actions->requestSwap(rosterId, startOfDay(myDate), colleague.id,
                                                               startOfDay(colleague.day));
    // The sheet may be gone by now; its members must not be touched before this test.
    if (!self)
        co_return;
    // Cleared before sent() or refused() goes out, so a handler finds the sheet ready to send
    // again after a refusal.
    m_busy = false;
    Q_EMIT changed();
    if (answer.code == QLatin1String("ok"))
        Q_EMIT sent(swapSentText(colleague.name));
    else
        Q_EMIT refused(dutySwapErrorText(answer.code));
}

} // namespace kv
