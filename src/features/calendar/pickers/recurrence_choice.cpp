/*
 * Keeps a repeat rule consistent while the user edits it, and supplies the labels and shortcuts
 * offered for it. Setters ignore values they do not accept instead of reporting them, and value()
 * builds the resulting rule on request. Which end-date shortcut is selected is not stored: it is
 * found each time by comparing the last day with presets computed from the anchor.
 */
#include "features/calendar/pickers/recurrence_choice.h"

#include "features/calendar/models/recurrence.h"
#include "utils/calendar_days.h"

namespace kv {

QDateTime addMonthsClamped(const QDate &date, int n)
{
    // Zero-based months let the division carry the year: 30 November 2025 plus 3 gives 13, so
    // February 2026, and the day is cut to 28. The sum must not be negative, because % would then
    // give a month below 1; the calls here pass 3, 6 and 12.
    const int m = (date.month() - 1) + n;
    const int year = date.year() + m / 12;
    const int month = m % 12 + 1;
    const int day = std::min(date.day(), recurrence::daysInMonth(year, month));
    return startOfDay(QDate(year, month, day));
}

QList<UntilPreset> untilPresets(const QDateTime &anchor)
{
    const QDate base = localDay(anchor);
    return {{QStringLiteral("3 tháng"), addMonthsClamped(base, 3)},
            {QStringLiteral("6 tháng"), addMonthsClamped(base, 6)},
            {QStringLiteral("1 năm"), addMonthsClamped(base, 12)},
            {QStringLiteral("Hết năm ") + QString::number(base.year()), startOfDay(QDate(base.year(), 12, 31))}};
}

bool sameDay(const QDateTime &a, const QDateTime &b)
{
    // Without the validity checks, two invalid dates would count as the same day.
    return a.isValid() && b.isValid() && localDay(a) == localDay(b);
}

QStringList recurFreqKeys()
{
    // Also the list of accepted keys: the constructor and pickFrequency() check against it, so a
    // new frequency has to be added here to be selectable.
    return {QStringLiteral("none"), QStringLiteral("daily"), QStringLiteral("weekly"), QStringLiteral("monthly"),
            QStringLiteral("yearly")};
}

QString recurFreqLabel(const QString &frequency)
{
    if (frequency == QLatin1String("daily"))
        return QStringLiteral("Hằng ngày");
    if (frequency == QLatin1String("weekly"))
        return QStringLiteral("Hằng tuần");
    if (frequency == QLatin1String("monthly"))
        return QStringLiteral("Hằng tháng");
    if (frequency == QLatin1String("yearly"))
        return QStringLiteral("Hằng năm");
    return QStringLiteral("Không lặp lại");
}

QList<int> intervalShortcuts(const QString &frequency)
{
    if (frequency == QLatin1String("daily"))
        return {1, 2, 3, 7};
    if (frequency == QLatin1String("weekly"))
        return {1, 2, 3, 4};
    if (frequency == QLatin1String("monthly"))
        return {1, 2, 3, 6};
    if (frequency == QLatin1String("yearly"))
        return {1, 2};
    return {};
}

RecurrenceChoice::RecurrenceChoice(const EventRecurrence &initial, const QDateTime &anchor)
    : m_freq(recurFreqKeys().contains(initial.frequency()) ? initial.frequency() : QStringLiteral("none"))
    , m_interval(initial.interval() >= 1 ? initial.interval() : 1)
    , m_until(initial.until())
    , m_anchor(anchor)
{
}

EventRecurrence RecurrenceChoice::value() const
{
    if (!repeating())
        return EventRecurrence(QStringLiteral("none"), 1, std::nullopt);
    return EventRecurrence(m_freq, m_interval, m_until);
}

void RecurrenceChoice::pickFrequency(const QString &key)
{
    if (!recurFreqKeys().contains(key))
        return;
    m_freq = key;
    // Going through "none" therefore loses the earlier settings: weekly every 3, then "none", then
    // weekly again starts at every 1 with no last day.
    if (!repeating()) {
        m_interval = 1;
        m_until.reset();
    }
}

void RecurrenceChoice::setInterval(int n)
{
    // Out-of-range numbers are dropped, not clamped: 0 or 150 leaves the interval as it was.
    if (n >= 1 && n <= kMaxInterval)
        m_interval = n;
}

void RecurrenceChoice::lower()
{
    if (canLower())
        --m_interval;
}

void RecurrenceChoice::raise()
{
    if (canRaise())
        ++m_interval;
}

int RecurrenceChoice::presetIndex() const
{
    // -1 covers both no last day and a last day outside the presets; customSelected() tells them
    // apart by checking m_until as well.
    if (!m_until)
        return -1;
    const QList<UntilPreset> presets = untilPresets(m_anchor);
    for (int i = 0; i < presets.size(); ++i)
        if (sameDay(*m_until, presets[i].date))
            return i;
    return -1;
}

QString RecurrenceChoice::customLabel() const
{
    // customSelected() is true only when m_until holds a value, which makes the dereference valid.
    if (customSelected())
        return QStringLiteral("Đến ") + m_until->toLocalTime().toString(QStringLiteral("dd/MM/yyyy"));
    return QStringLiteral("Tuỳ chỉnh…");
}

QDateTime RecurrenceChoice::customInitial() const
{
    return m_until ? *m_until : addMonthsClamped(localDay(m_anchor), 3);
}

} // namespace kv
