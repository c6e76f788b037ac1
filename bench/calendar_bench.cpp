// The calendar's derived values over 1,000 active events (300 daily, 300 weekly, 100 monthly, 300 one-off,
// a tenth of them with skips), in Vietnam time: the month map, which is rebuilt on every keystroke of
// the search, the same map through a search, and today's remaining count for the navigation badge.
#include "features/calendar/providers/calendar_views_state.h"

#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonObject>

#include <benchmark/benchmark.h>

#include <stdlib.h>
#include <time.h>

using namespace kv;

namespace {

// Builds 1,000 calendar events and their skipped occurrences once, then times three calculations
// over them. The data is made on the first call to data() and shared read-only by the benchmarks,
// so their results compare like with like. The month and the current time are fixed dates in March
// 2026, which keeps the work the same whatever day it is run. The events use local time, so main()
// must set the time zone before anything asks for the data.
struct Data
{
    QList<CalendarEvent> events;
    EventSkipMap skips;
};

const Data &data()
{
    static const Data d = [] {
        Data out;
        QJsonArray rows;
        const QDateTime base(QDate(2025, 6, 2), QTime(8, 0), Qt::LocalTime);
        for (int i = 0; i < 1000; ++i) {
            // The index decides the kind: 0 to 299 daily, 300 to 599 weekly, 600 to 699 monthly,
            // the rest without repeat.
            const char *freq = i < 300 ? "daily" : i < 600 ? "weekly" : i < 700 ? "monthly" : "none";
            // Series began up to a year before the shown month; one-offs are spread over three months.
            const QDateTime start = i < 700 ? base.addDays(i % 270).addSecs((i % 10) * 1800)
                                            : QDateTime(QDate(2026, 2, 1), QTime(7, 0), Qt::LocalTime).addSecs(qint64(i) * 7 * 3600);
            // Events whose index divides by 3 have no location, the others name one of seven
            // rooms. The repeat interval alternates between 1 and 2.
            rows.append(QJsonObject{{QStringLiteral("id"), QStringLiteral("e%1").arg(i)},
                                    {QStringLiteral("title"), QStringLiteral("Họp nhóm %1").arg(i)},
                                    {QStringLiteral("location"), i % 3 ? QJsonValue(QStringLiteral("Phòng họp %1").arg(i % 7)) : QJsonValue()},
                                    {QStringLiteral("start_at"), start.toUTC().toString(Qt::ISODateWithMs)},
                                    {QStringLiteral("end_at"), start.addSecs(3600).toUTC().toString(Qt::ISODateWithMs)},
                                    {QStringLiteral("created_by"), QStringLiteral("u1")},
                                    {QStringLiteral("repeat_freq"), QString::fromLatin1(freq)},
                                    {QStringLiteral("repeat_interval"), 1 + i % 2}});
        }
        out.events = readCalendarEvents(rows).value();
        // For every tenth event, every third March occurrence is skipped, stored by its start in
        // milliseconds: a list of 31 gives 11 skips (0, 3, up to 30). An event with no occurrence
        // in March gets no entry.
        for (int i = 0; i < 1000; i += 10) {
            const CalendarEvent &e = out.events.at(i);
            const QList<EventOccurrence> march = e.occurrencesIn(OccurrenceRange::days(QDate(2026, 3, 1), QDate(2026, 3, 31)));
            for (qsizetype k = 0; k < march.size(); k += 3)
                out.skips[e.id()].append(march.at(k).startMs());
        }
        return out;
    }();
    return d;
}

void BM_MonthMap(benchmark::State &state)
{
    const Data &d = data();
    const OccurrenceRange window = monthWindow(QDate(2026, 3, 1));
    qsizetype occurrences = 0;
    for (auto _ : state) {
        const OccurrencesByDay map = occurrencesByDay(d.events, d.skips, QString(), window);
        // Reset on each pass, so the counter reports one map's occurrences and not the sum over
        // the passes.
        occurrences = 0;
        for (const auto &day : map)
            occurrences += day.size();
        benchmark::DoNotOptimize(map);
    }
    state.counters["occurrences"] = double(occurrences);
}
BENCHMARK(BM_MonthMap)->Unit(benchmark::kMillisecond);

// The query is typed without accents while the locations carry them. Event 10, for example, is in
// "Phòng họp 3" (10 % 7 = 3).
void BM_MonthMapSearched(benchmark::State &state)
{
    const Data &d = data();
    const OccurrenceRange window = monthWindow(QDate(2026, 3, 1));
    for (auto _ : state)
        benchmark::DoNotOptimize(occurrencesByDay(d.events, d.skips, QStringLiteral("phong hop 3"), window));
}
BENCHMARK(BM_MonthMapSearched)->Unit(benchmark::kMillisecond);

void BM_TodayCount(benchmark::State &state)
{
    const Data &d = data();
    const QDateTime now(QDate(2026, 3, 18), QTime(10, 30), Qt::LocalTime);
    int count = 0;
    for (auto _ : state) {
        count = remainingToday(d.events, d.skips, now);
        benchmark::DoNotOptimize(count);
    }
    state.counters["count"] = count;
}
BENCHMARK(BM_TodayCount)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    // Replaces any TZ from the environment, and tzset() makes the C library take it up. Done
    // first, because data() keeps the times it computes for the whole run.
    setenv("TZ", "Asia/Ho_Chi_Minh", 1);
    tzset();
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
