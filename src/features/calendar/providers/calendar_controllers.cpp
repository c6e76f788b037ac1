/*
 * Holds the calendar's view state (search text, shown month, selected day and view mode) and
 * registers one provider for each part. Setters store a value and emit only when it differs from
 * the current one, so repeated writes do not notify listeners. The parts are independent except
 * that selecting a day can also move the shown month.
 */
#include "features/calendar/providers/calendar_controllers.h"

#include "utils/calendar_days.h"
#include "utils/clock.h"
#include "utils/text/vn_search.h"

namespace kv {

QDate calendarToday()
{
    return localDay(clock().now());
}

void CalendarQueryController::setQuery(const QString &query)
{
    store(query, query);
}

void CalendarQueryController::setInput(const QString &input)
{
    // The text is kept as typed while the query is trimmed, so a trailing space updates the field
    // without triggering a new search.
    store(input, normalizeVn(input.trimmed()));
}

void CalendarQueryController::store(const QString &input, const QString &query)
{
    // inputChanged goes out before m_query is updated, so a listener reading the query at that
    // moment still gets the previous one.
    if (m_input != input) {
        m_input = input;
        Q_EMIT inputChanged();
    }
    if (m_query != query) {
        m_query = query;
        Q_EMIT changed();
    }
}

CalendarMonthController::CalendarMonthController() : m_month(firstOfMonth(calendarToday())) {}

QString CalendarMonthController::title() const
{
    return monthTitle(m_month);
}

QDate CalendarMonthController::jumpTo(QDate day)
{
    const QDate first = firstOfMonth(day);
    // An invalid date leaves the month alone, and the caller gets the current month back.
    if (first.isValid() && first != m_month) {
        m_month = first;
        Q_EMIT changed();
    }
    return m_month;
}

QDate CalendarMonthController::shift(int delta)
{
    // m_month is a first of the month, so addMonths has no day to clamp: -1 from January 2026
    // gives 1 December 2025.
    return jumpTo(m_month.addMonths(delta));
}

CalendarSelectedDayController::CalendarSelectedDayController(std::shared_ptr<CalendarMonthController> month)
    : m_month(std::move(month)), m_day(calendarToday())
{
}

void CalendarSelectedDayController::select(QDate day)
{
    if (!day.isValid())
        return;
    if (day != m_day) {
        m_day = day;
        Q_EMIT changed();
    }
    // Checked even when the day did not change, so choosing the selected day again after browsing
    // elsewhere brings its month back. The day's own signal has already gone out by then.
    if (m_month && (day.year() != m_month->month().year() || day.month() != m_month->month().month()))
        m_month->jumpTo(day);
}

void CalendarSelectedDayController::shiftDays(int n)
{
    // The kv:: prefix is needed because this method's name hides the free function.
    select(kv::shiftDays(m_day, n));
}

void CalendarSelectedDayController::today()
{
    select(calendarToday());
}

void CalendarViewModeController::setMode(ViewMode mode)
{
    if (m_mode == mode)
        return;
    m_mode = mode;
    Q_EMIT changed();
}

const Provider<CalendarQueryController> calendarQueryProvider{
    QStringLiteral("calendarQueryProvider"), [](Ref &) { return std::make_shared<CalendarQueryController>(); },
    ProviderLifetime::KeepAlive};

const Provider<CalendarMonthController> calendarMonthProvider{
    QStringLiteral("calendarMonthProvider"), [](Ref &) { return std::make_shared<CalendarMonthController>(); },
    ProviderLifetime::KeepAlive};

const Provider<CalendarSelectedDayController> calendarSelectedDayProvider{
    QStringLiteral("calendarSelectedDayProvider"),
    [](Ref &ref) { return std::make_shared<CalendarSelectedDayController>(ref.read(calendarMonthProvider)); },
    ProviderLifetime::KeepAlive};

const Provider<CalendarViewModeController> calendarViewModeProvider{
    QStringLiteral("calendarViewModeProvider"), [](Ref &) { return std::make_shared<CalendarViewModeController>(); },
    ProviderLifetime::KeepAlive};

} // namespace kv
