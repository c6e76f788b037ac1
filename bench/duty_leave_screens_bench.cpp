// The duty report page and the leaves page as their states feed the views.
// - Report for a custom period from 1 January 2020 to today (one log a day): the logs arriving until the
//   first frame's figures and painted chart are ready (goal ≤ 100 ms), and one pointer move over the
//   chart with its tooltip and repaint (goal ≤ 4 ms).
// - Leaves page with 2,000 requests: one keystroke of the search, filtering and rebuilding the tabs
//   (goal ≤ 2 ms).
#include "features/duty/views/duty_bar_chart.h"
#include "features/duty/views/duty_report_state.h"
#include "features/leave/views/leaves_page_state.h"
#include "utils/calendar_days.h"

#include <QGuiApplication>
#include <QImage>
#include <QJsonObject>
#include <QPainter>

#include <benchmark/benchmark.h>

using namespace kv;

namespace {

// One log for each day, both ends included, so the list grows by one each day the benchmark is run
// later. Compare timings together with the "logs" counter.
QList<DutyRosterLog> logsSince2020()
{
    // kConfirmedDone stands twice to give it two fifths of the logs.
    const QStringList statuses{DutyLogStatus::kConfirmedDone, DutyLogStatus::kConfirmedDone, DutyLogStatus::kConfirmedMissed,
                               DutyLogStatus::kDoneReported, DutyLogStatus::kPending};
    QList<DutyRosterLog> logs;
    int n = 0;
    for (QDate d(2020, 1, 1); d <= QDate::currentDate(); d = d.addDays(1), ++n) {
        const QString who = QStringLiteral("u%1").arg(n % 30);
        // The step of 7 over 5 statuses visits the indexes 0, 2, 4, 1, 3: done, missed, pending,
        // done, reported. As 30 people is a multiple of 5, a person has the same status in all
        // their logs; u1, for one, has only missed days. The flag set on every 11th log does move
        // between people, since 11 and 30 share no factor.
        logs.append(DutyRosterLog(QStringLiteral("log-%1").arg(n, 6, 10, QLatin1Char('0')), startOfDay(d), who,
                                  statuses.at((n * 7) % statuses.size()), n % 11 == 0,
                                  MiniProfile(who, QStringLiteral("Nhân viên %1").arg(n % 30))));
    }
    return logs;
}

void BM_ReportLogsToFirstFrame(benchmark::State &state)
{
    const QList<DutyRosterLog> logs = logsSince2020();
    // One image serves all iterations, so its allocation isn't timed and each frame is painted
    // over the last.
    QImage frame(1000, 176, QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        // A new report and chart in each pass keep figures worked out for one pass from being
        // reused by the next. Their construction and destruction are timed as well.
        DutyReportState report;
        // The range is set before the logs arrive, as for a period the user has already picked.
        report.takeCustomRange(CalendarRangeResult{std::nullopt, DateRange{startOfDay(QDate(2020, 1, 1)), startOfDay(QDate::currentDate())}});
        report.takeLogs(logs);
        // Reading all four results inside the loop counts their cost whether they are worked out
        // when the logs are taken or only when asked for.
        benchmark::DoNotOptimize(report.cards());
        benchmark::DoNotOptimize(report.persons());
        benchmark::DoNotOptimize(report.bonus());
        benchmark::DoNotOptimize(report.missed());
        // Declared after the report it points to, so it is destroyed first and its pointer stays
        // valid throughout. The painter, declared last, ends before either of them goes.
        DutyBarChart chart;
        chart.setSize(QSizeF(frame.width(), frame.height()));
        chart.setReport(&report);
        QPainter painter(&frame);
        chart.paint(&painter);
    }
    state.counters["logs"] = double(logs.size());
}
BENCHMARK(BM_ReportLogsToFirstFrame)->Unit(benchmark::kMillisecond);

void BM_ReportPointerMove(benchmark::State &state)
{
    // Loading happens once here; the loop then times only the move, the tooltip and the repaint.
    const QList<DutyRosterLog> logs = logsSince2020();
    DutyReportState report;
    report.takeCustomRange(CalendarRangeResult{std::nullopt, DateRange{startOfDay(QDate(2020, 1, 1)), startOfDay(QDate::currentDate())}});
    report.takeLogs(logs);
    DutyBarChart chart;
    chart.setSize(QSizeF(1000, 176));
    chart.setReport(&report);
    QImage frame(1000, 176, QImage::Format_ARGB32_Premultiplied);
    qreal x = 0;
    for (auto _ : state) {
        // Moves 3 pixels a pass and stays inside the 1000-pixel chart: 996 goes to 999, and from
        // there 1002 would pass the edge, so x returns to 0. That makes 334 positions before they
        // repeat.
        x = x + 3 > 999 ? 0 : x + 3;
        chart.hoverAt(x);
        benchmark::DoNotOptimize(chart.tooltip());
        QPainter painter(&frame);
        chart.paint(&painter);
    }
}
BENCHMARK(BM_ReportPointerMove)->Unit(benchmark::kMicrosecond);

QList<LeaveRequest> manyRequests(int count)
{
    const QStringList types{QStringLiteral("annual"), QStringLiteral("sick"), QStringLiteral("late"), QStringLiteral("remote")};
    // Types and statuses both have four entries and use the same index, so they come in fixed
    // pairs: annual requests are all pending, sick ones all approved.
    const QStringList statuses{QStringLiteral("pending"), QStringLiteral("approved"), QStringLiteral("rejected"), QStringLiteral("cancelled")};
    QList<LeaveRequest> out;
    for (int i = 0; i < count; ++i) {
        // Start days repeat after 700, so 2,000 requests overlap on many dates. For i = 750 the
        // offset is 50 days: 20 February 2025, eight hours after the day's start, with the end
        // nine hours later.
        const QDateTime start = startOfDay(QDate(2025, 1, 1).addDays(i % 700)).addSecs(8 * 3600);
        const QJsonObject row{{QStringLiteral("id"), QStringLiteral("r%1").arg(i)},
                              {QStringLiteral("requester_id"), QStringLiteral("u%1").arg(i % 40)},
                              {QStringLiteral("approver_id"), QStringLiteral("u%1").arg(i % 3)},
                              {QStringLiteral("type"), types.at(i % types.size())},
                              {QStringLiteral("status"), statuses.at(i % statuses.size())},
                              {QStringLiteral("reason"), QStringLiteral("Lý do số %1 về việc gia đình ở quê").arg(i)},
                              {QStringLiteral("start_at"), start.toUTC().toString(Qt::ISODateWithMs)},
                              {QStringLiteral("end_at"), start.addSecs(9 * 3600).toUTC().toString(Qt::ISODateWithMs)},
                              {QStringLiteral("total_days"), 1},
                              {QStringLiteral("requester"), QJsonObject{{QStringLiteral("id"), QStringLiteral("u%1").arg(i % 40)},
                                                                        {QStringLiteral("display_name"), QStringLiteral("Nguyễn Văn Người %1").arg(i % 40)}}},
                              {QStringLiteral("approver"), QJsonObject{{QStringLiteral("id"), QStringLiteral("u%1").arg(i % 3)},
                                                                       {QStringLiteral("display_name"), QStringLiteral("Trần Thị Duyệt %1").arg(i % 3)}}}};
        // value() has no fallback here, so a row must keep every key that fromJson insists on.
        out.append(LeaveRequest::fromJson(row).value());
    }
    return out;
}

void BM_LeavesKeystroke(benchmark::State &state)
{
    LeavesPageState page;
    page.takeRequests(manyRequests(2000));
    // The first four grow by a letter as in typing; the later ones are written without accents
    // while the names and reasons carry them. The empty query at the end also times clearing the
    // search.
    const QStringList queries{QStringLiteral("n"), QStringLiteral("ng"), QStringLiteral("ngu"), QStringLiteral("nguy"),
                              QStringLiteral("nguyen 1"), QStringLiteral("gia dinh"), QString()};
    int i = 0;
    for (auto _ : state) {
        // Neighbouring queries differ, also across the wrap, so no pass sets the text that is
        // already there.
        page.setSearchText(queries.at(i++ % queries.size()));
        benchmark::DoNotOptimize(page.items());
    }
}
BENCHMARK(BM_LeavesKeystroke)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char **argv)
{
    // Must come before the QGuiApplication, which picks its platform plugin when constructed;
    // offscreen lets the benchmark run without a display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
