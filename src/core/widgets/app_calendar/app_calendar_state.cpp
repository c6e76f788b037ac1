#include "app_calendar/app_calendar_state.h"

#include "app_calendar/calendar_logic.h"

#include <QVariantMap>

namespace kv {

using namespace calendar;

AppCalendarState::AppCalendarState(AppCalendarConfig config, QObject *parent)
    : QObject(parent), m_config(std::move(config)), m_today(calendar::today())
{
    if (rangeMode()) {
        m_start = m_config.initialRange ? dayOf(m_config.initialRange->start) : m_today;
        m_end = m_config.initialRange ? dayOf(m_config.initialRange->end) : m_today;
        m_presetId = m_config.initialPresetId;
        m_time = QTime(0, 0);
    } else {
        const QDateTime v = m_config.initialDate && m_config.initialDate->isValid()
                                ? m_config.initialDate->toLocalTime()
                                : QDateTime(m_today, QTime(qBound(0, m_config.defaultHour, 23), 0), Qt::LocalTime);
        m_start = v.date();
        m_time = QTime(v.time().hour(), v.time().minute());
    }
    m_month = QDate(m_start.year(), m_start.month(), 1);
    m_timeText = fmtTime(m_time);
}

QStringList AppCalendarState::weekdays() const
{
    return weekdayHeader();
}

QString AppCalendarState::summaryText() const
{
    if (!rangeMode())
        return weekdayLabel(m_start) + QStringLiteral(", ") + fmtDate(m_start);
    if (!m_end || *m_end == m_start)
        return fmtDate(m_start);
    return fmtDate(m_start) + QStringLiteral(" – ") + fmtDate(*m_end);
}

QString AppCalendarState::monthTitle() const
{
    return calendar::monthTitle(m_month);
}

QList<QDate> AppCalendarState::visibleDays() const
{
    return gridDays(m_month);
}

bool AppCalendarState::isBlocked(QDate d) const
{
    if (m_config.firstDate && m_config.firstDate->isValid() && d < dayOf(*m_config.firstDate))
        return true;
    if (m_config.lastDate && m_config.lastDate->isValid() && d > dayOf(*m_config.lastDate))
        return true;
    return false;
}

QVariantList AppCalendarState::days() const
{
    QVariantList out;
    const bool band = rangeMode() && m_end && *m_end != m_start;
    for (const QDate &d : visibleDays()) {
        const bool selected = d == m_start || (rangeMode() && m_end && d == *m_end);
        const bool inBand = band && m_start <= d && d <= *m_end;
        out.append(QVariantMap{
            {QStringLiteral("day"), d.day()},
            {QStringLiteral("selected"), selected},
            {QStringLiteral("inBand"), inBand},
            {QStringLiteral("bandLeft"), inBand && d != m_start},
            {QStringLiteral("bandRight"), inBand && d != *m_end},
            {QStringLiteral("today"), d == m_today},
            {QStringLiteral("outside"), d.month() != m_month.month()},
            {QStringLiteral("blocked"), isBlocked(d)},
        });
    }
    return out;
}

QList<AppCalendarState::Chip> AppCalendarState::visibleChips() const
{
    QList<Chip> out;
    if (rangeMode()) {
        for (int i = 0; i < m_config.presets.size(); ++i)
            out.append({m_config.presets[i].label, {}, i});
        return out;
    }
    for (const QuickChip &c : builtInQuickChips(m_today)) {
        if (!isBlocked(c.day))
            out.append({c.label, c.day, -1});
    }
    return out;
}

QVariantList AppCalendarState::chips() const
{
    QVariantList out;
    for (const Chip &c : visibleChips()) {
        const bool selected = c.presetIndex >= 0 ? m_presetId == m_config.presets[c.presetIndex].id
                                                 : c.day == m_start;
        out.append(QVariantMap{{QStringLiteral("label"), c.label}, {QStringLiteral("selected"), selected}});
    }
    return out;
}

void AppCalendarState::tapDay(QDate d)
{
    if (!d.isValid() || isBlocked(d) || m_answered)
        return;
    m_presetId.reset();
    if (!rangeMode()) {
        m_start = d;
        m_month = QDate(d.year(), d.month(), 1);
    } else if (m_end) {
        m_start = d;
        m_end.reset();
    } else if (d < m_start) {
        m_end = m_start;
        m_start = d;
    } else {
        m_end = d;
    }
    Q_EMIT changed();
}

void AppCalendarState::tapCell(int index)
{
    const QList<QDate> cells = visibleDays();
    if (index >= 0 && index < cells.size())
        tapDay(cells[index]);
}

void AppCalendarState::tapChip(int index)
{
    const QList<Chip> list = visibleChips();
    if (index < 0 || index >= list.size() || m_answered)
        return;
    const Chip &chip = list[index];
    if (chip.presetIndex < 0) {
        tapDay(chip.day);
        return;
    }
    // A preset answers at once with the span exactly as the caller built it.
    const CalendarPreset &preset = m_config.presets[chip.presetIndex];
    m_presetId = preset.id;
    if (preset.range) {
        m_start = dayOf(preset.range->start);
        m_end = dayOf(preset.range->end);
        m_month = QDate(m_start.year(), m_start.month(), 1);
    }
    Q_EMIT changed();
    m_rangeResult = CalendarRangeResult{preset.id, preset.range};
    answer();
}

void AppCalendarState::changeMonth(int delta)
{
    m_month = addMonths(m_month, delta);
    Q_EMIT changed();
}

void AppCalendarState::applyTime(const QString &text)
{
    if (const auto t = parseTime(text))
        m_time = *t;
}

void AppCalendarState::commitTime(const QString &text)
{
    applyTime(text);
    // Always announced: the box may hold an invalid text that has to be replaced.
    m_timeText = fmtTime(m_time);
    Q_EMIT timeTextChanged();
}

void AppCalendarState::submit()
{
    if (m_answered)
        return;
    if (rangeMode()) {
        const QDate end = m_end.value_or(m_start);
        m_rangeResult = CalendarRangeResult{m_presetId, DateRange{dayStart(m_start), dayStart(end)}};
    } else if (withTime()) {
        m_result.date = QDateTime(m_start, m_time, Qt::LocalTime);
    } else {
        m_result.date = dayStart(m_start);
    }
    answer();
}

void AppCalendarState::clear()
{
    if (m_answered || !m_config.showClear)
        return;
    m_result.cleared = true;
    answer();
}

void AppCalendarState::cancel()
{
    if (m_answered)
        return;
    answer();
}

void AppCalendarState::answer()
{
    m_answered = true;
    Q_EMIT closeRequested();
}

} // namespace kv
