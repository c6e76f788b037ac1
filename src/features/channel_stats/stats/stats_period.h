#pragma once

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QObject>
#include <QString>

namespace kv {

// The kind of period the statistics page shows (a QObject only to carry its enum to views).
class StatsRangeKind : public QObject
{
    Q_OBJECT
public:
    enum Value { Week, Month, Custom };
    Q_ENUM(Value)
};
using StatsRange = StatsRangeKind::Value;

// One period of local calendar days: what is selected, and everything derived from it.
struct StatsPeriod
{
    StatsRange kind = StatsRangeKind::Week;
    int offset = 0;       // periods back from the current one (never positive; 0 for custom)
    QDate customFirst;
    QDate customLast;

    // The first and last day, for `today` (a local date).
    QDate first(QDate today) const;
    QDate last(QDate today) const;
    // Every day from the first to the last, in order (empty for an unset custom range).
    QList<QDate> days(QDate today) const;
    // "dd/MM/yyyy – dd/MM/yyyy", or the month in Vietnamese ("tháng 12 2026") for the current month.
    QString label(QDate today) const;
    bool canGoBack() const { return kind != StatsRangeKind::Custom; }
    bool canGoForward() const { return kind != StatsRangeKind::Custom && offset < 0; }

    bool operator==(const StatsPeriod &) const = default;
};

// "yyyy-MM-dd", the key of a day in the counts.
QString dayKey(QDate day);
// "MMMM yyyy" in Vietnamese.
QString vietnameseMonthLabel(QDate day);
// The instants a read of the period sends, in UTC: local 00:00 of the first day (included) and local
// 00:00 of the day after the last (excluded), as ISO-8601 text with milliseconds and "Z".
QString periodStartUtc(QDate first);
QString periodEndUtc(QDate last);

// The chart's bar width and day-label step for a period of `dayCount` days.
int barWidthFor(int dayCount);
int labelStepFor(int dayCount);

// The top of the chart's value axis: the larger of 5 and 1.2 times the highest count; and the spacing
// of its labels, a whole number giving at most five of them.
double chartAxisTop(int highest);
int chartLabelInterval(double top);

// The three presets of the custom range picker for `today`: "7d", "30d" and "month".
struct StatsPreset
{
    QString id;
    QString label;
    QDate start;
    QDate end;
};
QList<StatsPreset> statsPresets(QDate today);

} // namespace kv
