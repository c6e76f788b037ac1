/*
 * Turns a chosen period into its first and last day, then folds the logs of that period into
 * per-person rates, money and the lists a report shows. computeDutyReport sorts its own copy of
 * the logs before anything else, and the money walk in computeDutyBonusStats depends on that
 * order, because a miss pays a bonus to a later confirmed duty. The other functions are stateless
 * helpers for labels, colours, money text and the name filter. Today comes in as an argument and
 * is not read from the clock.
 */
#include "features/duty/report/duty_report_stats.h"

#include "utils/calendar_days.h"
#include "utils/text/vn_search.h"

#include <QLocale>

#include <algorithm>

namespace kv {

namespace {

const QString kFallbackName = QStringLiteral("Thành viên");

// n × 100 ÷ d rounded to the nearest whole number, halves up (n, d ≥ 0, d > 0).
int roundedPercent(qint64 n, qint64 d)
{
    // Adding half the divisor before an integer division does the rounding: 2 of 3 gives (400 + 3)
    // / 6 = 67, and 1 of 8 (12.5) gives (200 + 8) / 16 = 13.
    return int((n * 200 + d) / (2 * d));
}

QString nameOf(const DutyRosterLog &log)
{
    return log.assignee() ? log.assignee()->displayName() : kFallbackName;
}

QString dateText(QDate d)
{
    return d.toString(QStringLiteral("dd/MM/yyyy"));
}

} // namespace

DutyPeriodBounds dutyReportBounds(const DutyReportPeriod &period, QDate today)
{
    switch (period.type) {
    case DutyRangeType::Week: {
        // dayOfWeek runs from 1 for Monday to 7 for Sunday, so a Wednesday steps back 1 - 3 = -2
        // days to its Monday before the whole weeks are added.
        const QDate first = shiftDays(shiftDays(today, 1 - today.dayOfWeek()), qint64(period.offset) * 7);
        return {first, shiftDays(first, 6)};
    }
    case DutyRangeType::Month: {
        // The months are added to the first day because each month has one; from the 31st,
        // addMonths would clip to a shorter month's end.
        const QDate first = firstOfMonth(today).addMonths(period.offset);
        return {first, first.addDays(first.daysInMonth() - 1)};
    }
    case DutyRangeType::Custom:
        // Each missing end falls back on its own; with both missing the period is the seven days
        // ending today.
        return {period.customFirst.value_or(shiftDays(today, -6)), period.customLast.value_or(today)};
    }
    return {today, today};
}

QString dutyReportPeriodLabel(const DutyReportPeriod &period, QDate today)
{
    if (period.type == DutyRangeType::Month && period.offset == 0)
        return QLocale(QStringLiteral("vi")).toString(today, QStringLiteral("MMMM yyyy"));
    const DutyPeriodBounds b = dutyReportBounds(period, today);
    return dateText(b.first) + QStringLiteral(" \u2013 ") + dateText(b.last);
}

int DutyPersonStat::ratePercent() const
{
    // Someone without logs counts as 100 here, while the completion of a whole report without logs
    // is 0.
    return total == 0 ? 100 : roundedPercent(done, total);
}

QList<DutyBonusStat> computeDutyBonusStats(const QList<DutyRosterLog> &logs)
{
    QList<DutyBonusStat> out;
    // Holds positions in the list, not pointers, since append may move the entries. For the same
    // reason a reference from statFor is good only until its next call.
    QHash<QString, qsizetype> index;
    const auto statFor = [&](const DutyRosterLog &log) -> DutyBonusStat & {
        const auto it = index.constFind(log.assigneeId());
        if (it != index.constEnd())
            return out[*it];
        index.insert(log.assigneeId(), out.size());
        out.append(DutyBonusStat{log.assigneeId(), nameOf(log), 0, 0, 0});
        return out.last();
    };
    // Misses not yet paid out as a bonus. If A and B miss and C is then confirmed done, A and B
    // get -100000 each, C gets 2 × 50000, and the count restarts at 0. Excused misses and
    // unconfirmed logs neither raise nor reset it.
    qint64 uncovered = 0;
    for (const DutyRosterLog &log : logs) {
        if (log.status() == DutyLogStatus::kConfirmedMissed && !log.excused()) {
            DutyBonusStat &s = statFor(log);
            ++s.missed;
            s.amount -= kDutyMissPenalty;
            ++uncovered;
        } else if (log.status() == DutyLogStatus::kConfirmedDone) {
            DutyBonusStat &s = statFor(log);
            ++s.done;
            if (uncovered > 0) {
                s.amount += uncovered * kDutyCoverBonus;
                uncovered = 0;
            }
        }
    }
    return out;
}

DutyReportStats computeDutyReport(QList<DutyRosterLog> logs, DutyPeriodBounds bounds, QDate today)
{
    DutyReportStats r;
    std::stable_sort(logs.begin(), logs.end(), [](const DutyRosterLog &a, const DutyRosterLog &b) {
        const QDate da = localDay(a.dutyDate());
        const QDate db = localDay(b.dutyDate());
        return da != db ? da < db : a.id() < b.id();
    });

    // An invalid QDate compares below every valid one, so the validity test is what stops an
    // invalid first day from entering the loop.
    for (QDate d = bounds.first; d.isValid() && d <= bounds.last; d = shiftDays(d, 1))
        r.days.append(d);

    QHash<QString, qsizetype> personIndex;
    int done = 0;
    for (const DutyRosterLog &log : std::as_const(logs)) {
        // insert replaces the entry of the same day, so the sort above decides which log stays.
        r.dayLogs.insert(localDay(log.dutyDate()), log);
        auto it = personIndex.constFind(log.assigneeId());
        if (it == personIndex.constEnd()) {
            it = personIndex.insert(log.assigneeId(), r.persons.size());
            r.persons.append(DutyPersonStat{log.assigneeId(), nameOf(log), 0, 0});
        }
        DutyPersonStat &p = r.persons[*it];
        ++p.total;
        if (log.status() == DutyLogStatus::kConfirmedDone) {
            ++p.done;
            ++done;
        }
        if (log.status() == DutyLogStatus::kConfirmedMissed && !log.excused())
            r.missedAwaitingReview.append(log);
    }
    std::stable_sort(r.persons.begin(), r.persons.end(), [](const DutyPersonStat &a, const DutyPersonStat &b) {
        // Compares the exact rates by cross-multiplying, without rounding: 1 of 3 against 2 of 5
        // is 5 < 6, so the first comes first. The 64-bit products cannot overflow.
        return qint64(a.done) * b.total < qint64(b.done) * a.total;
    });
    std::reverse(r.missedAwaitingReview.begin(), r.missedAwaitingReview.end());

    r.dutyCount = int(logs.size());
    r.completionPercent = logs.isEmpty() ? 0 : roundedPercent(done, logs.size());
    if (today >= bounds.first && today <= bounds.last) {
        const auto it = r.dayLogs.constFind(today);
        if (it != r.dayLogs.constEnd())
            r.todayLog = *it;
    }
    if (!r.persons.isEmpty())
        r.personToRemind = r.persons.first();

    // The walk needs the logs in day order; only its result is reordered by name afterwards.
    r.bonus = computeDutyBonusStats(logs);
    std::stable_sort(r.bonus.begin(), r.bonus.end(), [](const DutyBonusStat &a, const DutyBonusStat &b) {
        return QStringView(a.name).compare(QStringView(b.name), Qt::CaseSensitive) < 0;
    });
    return r;
}

QList<DutyPersonStat> filterDutyPersons(const QList<DutyPersonStat> &persons, const QString &search)
{
    if (search.isEmpty())
        return persons;
    QList<DutyPersonStat> out;
    for (const DutyPersonStat &p : persons)
        if (vnContains(p.name, search))
            out.append(p);
    return out;
}

QString dutyStatusLabel(const std::optional<QString> &status)
{
    // An optional without a value equals none of the statuses, so a day without a log falls
    // through to the last text.
    if (status == DutyLogStatus::kConfirmedDone)
        return QStringLiteral("Hoàn thành");
    if (status == DutyLogStatus::kConfirmedMissed)
        return QStringLiteral("Chưa hoàn thành");
    if (status == DutyLogStatus::kDoneReported)
        return QStringLiteral("Chờ duyệt");
    if (status == DutyLogStatus::kPending)
        return QStringLiteral("Chưa xác nhận");
    return QStringLiteral("Chưa có dữ liệu");
}

QColor dutyStatusColor(const QString &status, bool dark)
{
    if (status == DutyLogStatus::kConfirmedDone)
        return dark ? QColor(0x34, 0xD3, 0x99) : QColor(0x0E, 0x9F, 0x5D);
    if (status == DutyLogStatus::kConfirmedMissed)
        return dark ? QColor(0xF8, 0x71, 0x71) : QColor(0xDC, 0x26, 0x26);
    if (status == DutyLogStatus::kDoneReported || status == DutyLogStatus::kPending)
        return dark ? QColor(0xFB, 0xBF, 0x24) : QColor(0xD9, 0x77, 0x06);
    // This is still a valid QColor, with zero alpha, so isValid does not tell it apart from a real
    // status colour.
    return QColor(Qt::transparent);
}

QString dutyMoneyText(qint64 amount)
{
    return QLocale(QLocale::English, QLocale::UnitedStates).toString(amount);
}

} // namespace kv
