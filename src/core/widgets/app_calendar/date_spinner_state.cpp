#include "app_calendar/date_spinner_state.h"

#include "app_calendar/calendar_logic.h"

#include <algorithm>

namespace kv {

using namespace calendar;

DateSpinnerState::DateSpinnerState(DateSpinnerConfig config, QObject *parent)
    : QObject(parent),
      m_config(std::move(config)),
      m_day(m_config.initial.isValid() ? m_config.initial.day() : 1),
      m_month(m_config.initial.isValid() ? m_config.initial.month() : 1),
      m_year(m_config.initial.isValid() ? m_config.initial.year() : calendar::today().year())
{
}

int DateSpinnerState::daysInMonth() const
{
    return calendar::daysInMonth(m_year, m_month);
}

int DateSpinnerState::shownDay() const
{
    return std::min(m_day, daysInMonth());
}

QList<int> DateSpinnerState::years() const
{
    const int current = calendar::today().year();
    int first = 0;
    int last = 0;
    if (m_config.monthOnly) {
        first = m_config.firstDate ? m_config.firstDate->year() : std::min(m_year, current) - 5;
        last = std::max(first, std::max(m_year, current) + 5);
    } else {
        const int base = m_config.firstDate ? m_config.firstDate->year() : current;
        first = std::min(m_year, base);
        last = first + 6;
    }
    // The box must always offer the year the sheet answers with: a chosen year outside the usual
    // window widens it instead of being shown as another year.
    first = std::min(first, m_year);
    last = std::max(last, m_year);
    QList<int> out;
    for (int y = first; y <= last; ++y)
        out.append(y);
    return out;
}

int DateSpinnerState::shownYear() const
{
    const QList<int> list = years();
    return list.contains(m_year) ? m_year : list.constFirst();
}

QVariantList DateSpinnerState::dayItems() const
{
    QVariantList out;
    for (int d = 1; d <= daysInMonth(); ++d)
        out.append(d);
    return out;
}

QVariantList DateSpinnerState::monthItems() const
{
    QVariantList out;
    for (int m = 1; m <= 12; ++m)
        out.append(m);
    return out;
}

QVariantList DateSpinnerState::yearItems() const
{
    QVariantList out;
    for (int y : years())
        out.append(y);
    return out;
}

QDate DateSpinnerState::value() const
{
    return m_config.monthOnly ? QDate(m_year, m_month, 1) : QDate(m_year, m_month, shownDay());
}

QDate DateSpinnerState::bound() const
{
    if (!m_config.firstDate)
        return {};
    const QDate f = *m_config.firstDate;
    return m_config.monthOnly ? QDate(f.year(), f.month(), 1) : f;
}

QString DateSpinnerState::error() const
{
    const QDate b = bound();
    if (!b.isValid() || value() >= b)
        return {};
    const QDate f = *m_config.firstDate;
    const QString shown = m_config.monthOnly
                              ? QStringLiteral("tháng %1/%2").arg(f.month(), 2, 10, QLatin1Char('0')).arg(f.year())
                              : fmtDate(f);
    return QStringLiteral("Phải từ ") + shown + QStringLiteral(" trở đi.");
}

QString DateSpinnerState::preview() const
{
    return m_config.monthOnly ? calendar::monthTitle(value()) : fmtDate(value());
}

void DateSpinnerState::setDay(int day)
{
    if (day < 1 || day > 31 || day == m_day)
        return;
    m_day = day;
    Q_EMIT changed();
}

void DateSpinnerState::setMonth(int month)
{
    if (month < 1 || month > 12 || month == m_month)
        return;
    m_month = month;
    Q_EMIT changed();
}

void DateSpinnerState::setYear(int year)
{
    if (year < 1 || year > 9999 || year == m_year)
        return;
    m_year = year;
    Q_EMIT changed();
}

void DateSpinnerState::submit()
{
    if (!canSubmit())
        return;
    answer(value());
}

void DateSpinnerState::cancel()
{
    answer(std::nullopt);
}

void DateSpinnerState::goToday()
{
    const QDate t = calendar::today();
    answer(m_config.monthOnly ? QDate(t.year(), t.month(), 1) : t);
}

void DateSpinnerState::answer(std::optional<QDate> value)
{
    if (m_answered)
        return;
    m_answered = true;
    m_result = value;
    Q_EMIT closeRequested();
}

} // namespace kv
