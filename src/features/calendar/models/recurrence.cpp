/*
 * Turns a repeat rule into concrete occurrences inside a time window, and into Vietnamese wording.
 * Occurrences are addressed by an index k, and each start is computed directly from the series
 * start, so nothing accumulates from one step to the next. expandOccurrences guesses an index near
 * the window, backs up far enough to catch long occurrences that are still running, then walks
 * forward until the window, the until day or the candidate limit ends it. The functions keep no
 * state between calls.
 */
#include "features/calendar/models/recurrence.h"

#include <algorithm>

namespace kv {

namespace {

constexpr qint64 kDayMs = 86'400'000;
// Counts indices looked at, not occurrences returned: those before the window or in the skipped
// set use up the budget too.
constexpr int kMaxCandidates = 500;

} // namespace

OccurrenceRange OccurrenceRange::between(const QDateTime &from, const QDateTime &to)
{
    return OccurrenceRange{from.toMSecsSinceEpoch(), to.toMSecsSinceEpoch(), from.toLocalTime().date()};
}

OccurrenceRange OccurrenceRange::days(QDate first, QDate last)
{
    // startOfDay is used rather than a fixed 00:00 because some time zones skip midnight on a
    // daylight-saving change.
    return between(first.startOfDay(Qt::LocalTime), QDateTime(last, QTime(23, 59, 59), Qt::LocalTime));
}

namespace recurrence {

Freq freqOf(const QString &frequency)
{
    // The match is exact and case-sensitive, so "Weekly" gives None and the event is expanded
    // once.
    if (frequency == QLatin1String("daily"))
        return Freq::Daily;
    if (frequency == QLatin1String("weekly"))
        return Freq::Weekly;
    if (frequency == QLatin1String("monthly"))
        return Freq::Monthly;
    if (frequency == QLatin1String("yearly"))
        return Freq::Yearly;
    return Freq::None;
}

int daysInMonth(int year, int month)
{
    return QDate(year, month, 1).daysInMonth();
}

qint64 nthOccurrenceMs(const QDateTime &start, Freq freq, int interval, qint64 k)
{
    // An interval below 1 counts as 1; with 0, every k would land on the same instant.
    const qint64 n = k * std::max(1, interval);
    switch (freq) {
    case Freq::Daily:
        return start.toMSecsSinceEpoch() + n * kDayMs;
    case Freq::Weekly:
        return start.toMSecsSinceEpoch() + n * 7 * kDayMs;
    case Freq::Monthly:
    case Freq::Yearly: {
        const QDateTime local = start.toLocalTime();
        const QDate d = local.date();
        const QTime t = local.time();
        int year = d.year();
        int month = d.month();
        if (freq == Freq::Monthly) {
            // Months are counted from zero so that division carries into the year: November plus 3
            // gives 10 + 3 = 13, hence one year later and month 13 % 12 + 1 = 2, February.
            const qint64 m0 = (month - 1) + n;
            year += int(m0 / 12);
            month = int(m0 % 12) + 1;
        } else {
            year += int(n);
        }
        // The day is clamped from the original start each time, so a monthly series from 31
        // January gives 28 February and then 31 March again. A yearly one from 29 February falls
        // on the 28th in common years.
        const int day = std::min(d.day(), daysInMonth(year, month));
        return QDateTime(QDate(year, month, day), QTime(t.hour(), t.minute(), t.second()), Qt::LocalTime)
            .toMSecsSinceEpoch();
    }
    case Freq::None:
        break;
    }
    return start.toMSecsSinceEpoch();
}

qint64 estimateIndex(const QDateTime &start, Freq freq, int interval, const OccurrenceRange &range)
{
    const qint64 s = start.toMSecsSinceEpoch();
    // Past this point the difference is positive, so the day count below cannot be negative.
    if (range.fromMs <= s)
        return 0;
    const int i = std::max(1, interval);
    const qint64 days = (range.fromMs - s) / kDayMs;
    switch (freq) {
    case Freq::Daily:
        return days / i;
    case Freq::Weekly:
        return days / (7 * qint64(i));
    case Freq::Monthly: {
        const QDate sd = start.toLocalTime().date();
        // Only year and month are compared, so the result can be off by an occurrence. From 15
        // January to a window opening 10 April with interval 2, it is 3 / 2 = 1, the 15 March
        // occurrence.
        return ((range.fromDay.year() - sd.year()) * 12 + range.fromDay.month() - sd.month()) / i;
    }
    case Freq::Yearly: {
        const QDate sd = start.toLocalTime().date();
        return (range.fromDay.year() - sd.year()) / i;
    }
    case Freq::None:
        break;
    }
    return 0;
}

qint64 backUp(Freq freq, int interval, qint64 durationMs)
{
    qint64 periodDays = 1;
    switch (freq) {
    case Freq::Daily:
        periodDays = 1;
        break;
    case Freq::Weekly:
        periodDays = 7;
        break;
    case Freq::Monthly:
        // The shortest month, and below it the shortest year: a shorter period gives a larger
        // back-up, so the walk may start too early but not too late.
        periodDays = 28;
        break;
    case Freq::Yearly:
        periodDays = 365;
        break;
    case Freq::None:
        return 2;
    }
    const qint64 period = periodDays * std::max(1, interval) * kDayMs;
    const qint64 d = std::max<qint64>(0, durationMs);
    // Rounds up, then adds two for the estimate's own error. A daily two-hour event backs up 1 + 2
    // = 3 indices, a three-day one 3 + 2 = 5.
    return (d + period - 1) / period + 2;
}

} // namespace recurrence

QList<EventOccurrence> expandOccurrences(const QDateTime &start, const QDateTime &end, const QString &eventId,
                                         const EventRecurrence &rule, const QSet<qint64> &skipped,
                                         const OccurrenceRange &range)
{
    using namespace recurrence;
    QList<EventOccurrence> out;
    const qint64 s = start.toMSecsSinceEpoch();
    const qint64 d = end.toMSecsSinceEpoch() - s;
    const Freq freq = freqOf(rule.frequency());
    if (freq == Freq::None) {
        // Both comparisons are strict, so an event that ends exactly when the window opens, or
        // starts exactly when it closes, is kept.
        if (skipped.contains(s) || s + d < range.fromMs || s > range.toMs)
            return out;
        out.append(EventOccurrence(eventId, s, s + d));
        return out;
    }
    const int i = std::max(1, rule.interval());
    // The first moment after the until day: a start on that day still belongs to the series.
    const std::optional<qint64> stopAt =
        rule.until() ? std::optional<qint64>(rule.until()->toLocalTime().date().addDays(1).startOfDay(Qt::LocalTime).toMSecsSinceEpoch())
                     : std::nullopt;
    // Clamped at 0 because the back-up can exceed the estimate near the beginning, and the series
    // has nothing before its first occurrence.
    qint64 k = std::max<qint64>(0, estimateIndex(start, freq, i, range) - backUp(freq, i, d));
    for (int examined = 0; examined < kMaxCandidates; ++examined, ++k) {
        const qint64 sk = nthOccurrenceMs(start, freq, i, k);
        // Starts grow with k, so the first one past a limit ends the walk; one that finished
        // before the window only moves it on.
        if (stopAt && sk >= *stopAt)
            break;
        if (sk > range.toMs)
            break;
        if (sk + d < range.fromMs)
            continue;
        // Skips match on the exact computed millisecond, not on the day.
        if (!skipped.contains(sk))
            out.append(EventOccurrence(eventId, sk, sk + d));
    }
    return out;
}

QString recurFreqUnit(const QString &frequency)
{
    switch (recurrence::freqOf(frequency)) {
    case recurrence::Freq::Daily:
        return QStringLiteral("ngày");
    case recurrence::Freq::Weekly:
        return QStringLiteral("tuần");
    case recurrence::Freq::Monthly:
        return QStringLiteral("tháng");
    case recurrence::Freq::Yearly:
        return QStringLiteral("năm");
    case recurrence::Freq::None:
        break;
    }
    return QString();
}

QString recurrenceSummary(const EventRecurrence &rule)
{
    if (!rule.isRepeating())
        return QStringLiteral("Không lặp lại");
    QString out = QStringLiteral("Lặp mỗi %1 %2").arg(std::max(1, rule.interval())).arg(recurFreqUnit(rule.frequency()));
    if (rule.until())
        out += QStringLiteral(", đến ") + rule.until()->toLocalTime().toString(QStringLiteral("dd/MM/yyyy"));
    return out;
}

} // namespace kv
