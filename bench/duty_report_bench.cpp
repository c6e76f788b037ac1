// The duty report's full statistics for a custom period from 1 January 2020 to today: one log a day
// (Sundays too, as after swaps), 30 people, every status. Goal: at most 2 ms per recomputation.
#include "features/duty/report/duty_report_stats.h"

#include <benchmark/benchmark.h>

using namespace kv;

namespace {

// Includes both first and last; a last day before the first gives an empty list.
QList<DutyRosterLog> manyLogs(QDate first, QDate last)
{
    const QStringList statuses{DutyLogStatus::kConfirmedDone, DutyLogStatus::kConfirmedDone, DutyLogStatus::kConfirmedMissed,
                               DutyLogStatus::kDoneReported, DutyLogStatus::kPending};
    QList<DutyRosterLog> logs;
    int n = 0;
    for (QDate d = first; d <= last; d = d.addDays(1), ++n) {
        const QString who = QStringLiteral("u%1").arg(n % 30);
        // For n = 11: id log-000011, person u11, status index 77 % 5 = 2 (confirmed missed), and
        // the flag is true because 11 divides by 11.
        logs.append(DutyRosterLog(QStringLiteral("log-%1").arg(n, 6, 10, QLatin1Char('0')), QDateTime(d, QTime(0, 0)), who,
                                  statuses.at((n * 7) % statuses.size()), n % 11 == 0,
                                  MiniProfile(who, QStringLiteral("Nhân viên %1").arg(n % 30))));
    }
    return logs;
}

void BM_DutyReportSince2020(benchmark::State &state)
{
    // Read once, so the period, the logs and the computation share one date even if midnight
    // passes during the run.
    const QDate today = QDate::currentDate();
    const DutyReportPeriod period{DutyRangeType::Custom, 0, QDate(2020, 1, 1), today};
    const QList<DutyRosterLog> logs = manyLogs(QDate(2020, 1, 1), today);
    for (auto _ : state) {
        // The bounds and the name filter are timed along with the statistics, so the figure covers
        // the whole path from period to shown persons. The filter text has no accents, while the
        // names do.
        const DutyPeriodBounds bounds = dutyReportBounds(period, today);
        DutyReportStats stats = computeDutyReport(logs, bounds, today);
        QList<DutyPersonStat> shown = filterDutyPersons(stats.persons, QStringLiteral("nhan vien 1"));
        benchmark::DoNotOptimize(stats);
        benchmark::DoNotOptimize(shown);
    }
    // The log count grows daily, so it is reported beside the time.
    state.counters["logs"] = double(logs.size());
}
BENCHMARK(BM_DutyReportSince2020)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
