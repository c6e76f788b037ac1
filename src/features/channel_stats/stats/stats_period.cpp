/*
 * Turns a selected period and today's date into concrete local days, and supplies the texts, UTC
 * bounds and chart measures that go with them. The period itself keeps only a kind, an offset and
 * the custom days; its day list and label are built on first and last, so a week or month follows
 * the date passed in. The free functions hold no state.
 */
#include "features/channel_stats/stats/stats_period.h"

#include <QLocale>
#include <QTimeZone>

#include <algorithm>
#include <cmath>

namespace kv {

namespace {

QString rangeText(QDate first, QDate last)
{
    const QString f = QStringLiteral("dd/MM/yyyy");
    return first.toString(f) + QStringLiteral(" – ") + last.toString(f);
}

// The conversion uses the local offset of that very day: at UTC+7, 2 March becomes 1 March 17:00
// in UTC.
QString utcText(QDate day)
{
    return QDateTime(day, QTime(0, 0), Qt::LocalTime).toUTC().toString(Qt::ISODateWithMs);
}

} // namespace

QDate StatsPeriod::first(QDate today) const
{
    switch (kind) {
    case StatsRangeKind::Week:
        // dayOfWeek runs from 1 (Monday) to 7 (Sunday), so weeks start on Monday: a Wednesday
        // steps back 2 days, and offset -1 another 7.
        return today.addDays(1 - today.dayOfWeek()).addDays(qint64(offset) * 7);
    case StatsRangeKind::Month: {
        // Moving from day 1 keeps addMonths from shortening a date such as the 31st.
        const QDate firstOfMonth(today.year(), today.month(), 1);
        return firstOfMonth.addMonths(offset);
    }
    case StatsRangeKind::Custom:
        return customFirst;
    }
    return {};
}

QDate StatsPeriod::last(QDate today) const
{
    switch (kind) {
    case StatsRangeKind::Week:
        return first(today).addDays(6);
    case StatsRangeKind::Month: {
        const QDate f = first(today);
        return f.addDays(f.daysInMonth() - 1);
    }
    case StatsRangeKind::Custom:
        return customLast;
    }
    return {};
}

QList<QDate> StatsPeriod::days(QDate today) const
{
    QList<QDate> out;
    const QDate f = first(today), l = last(today);
    if (!f.isValid() || !l.isValid())
        return out;
    // A last day before the first also gives an empty list, since the loop never runs.
    for (QDate d = f; d <= l; d = d.addDays(1))
        out.append(d);
    return out;
}

QString StatsPeriod::label(QDate today) const
{
    if (offset == 0 && kind == StatsRangeKind::Month)
        return vietnameseMonthLabel(today);
    const QDate f = first(today), l = last(today);
    if (!f.isValid() || !l.isValid())
        return {};
    return rangeText(f, l);
}

QString dayKey(QDate day)
{
    return day.toString(Qt::ISODate);
}

QString vietnameseMonthLabel(QDate day)
{
    return QLocale(QLocale::Vietnamese).toString(day, QStringLiteral("MMMM yyyy"));
}

QString periodStartUtc(QDate first)
{
    return utcText(first);
}

QString periodEndUtc(QDate last)
{
    return utcText(last.addDays(1));
}

int barWidthFor(int dayCount)
{
    return dayCount <= 7 ? 14 : dayCount <= 14 ? 8 : 4;
}

int labelStepFor(int dayCount)
{
    return dayCount <= 7 ? 1 : dayCount <= 14 ? 2 : 7;
}

double chartAxisTop(int highest)
{
    // The floor of 5 keeps the axis above zero when there are no messages, as the chart divides by
    // it.
    return std::max(5.0, highest * 1.2);
}

int chartLabelInterval(double top)
{
    const double raw = top / 5.0;
    if (raw <= 1)
        return 1;
    // Rounds a fifth of the top up to 1, 2, 5 or 10 times a power of ten: top 120 gives raw 24 and
    // magnitude 10, 20 is too small, so the labels stand 50 apart.
    const double magnitude = std::pow(10.0, std::floor(std::log10(raw)));
    for (const double step : {1.0, 2.0, 5.0, 10.0}) {
        if (step * magnitude >= raw)
            return int(step * magnitude);
    }
    return int(10 * magnitude);
}

QList<StatsPreset> statsPresets(QDate today)
{
    // Both ends count, so seven days start six days back.
    return {
        {QStringLiteral("7d"), QStringLiteral("7 ngày"), today.addDays(-6), today},
        {QStringLiteral("30d"), QStringLiteral("30 ngày"), today.addDays(-29), today},
        {QStringLiteral("month"), QStringLiteral("Tháng này"), QDate(today.year(), today.month(), 1), today},
    };
}

} // namespace kv
