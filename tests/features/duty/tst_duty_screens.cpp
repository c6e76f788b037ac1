// The roster detail page, the cancel sheet and the report page as their states compute them, without
// a backend: who sees which button, the weekday chips, the days listed for review and as cancelled, the
// cancel range text, the report's period moves, empty figures, chart labels and amounts.
#include "features/duty/views/duty_cancel_sheet_state.h"
#include "features/duty/views/duty_report_state.h"
#include "features/duty/views/duty_roster_detail_state.h"
#include "utils/calendar_days.h"
#include "utils/clock.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QLocale>
#include <QtTest>

#include <time.h>

namespace tst_duty_screens {

using namespace kv;
using namespace Qt::Literals::StringLiterals;

namespace {

// Wednesday 11 March 2026, 10:00 local.
const QDate kToday(2026, 3, 11);

// Builds the roster by parsing a JSON row, so the screens get one that went through
// `DutyRoster::fromJson`. An empty `assignments` selects the default rotation below, so this
// helper cannot produce a roster without weekdays.
DutyRoster roster(const QString &status = u"active"_s, const QString &notify = u"07:30:00"_s,
                  const QJsonArray &assignments = {})
{
    QJsonArray rows = assignments;
    // Monday is binh, Wednesday the manager, Thursday ghost. Wednesday is the weekday of `kToday`,
    // so the manager is on duty today; ghost has no entry in the profiles of `facts()`, which
    // exercises the fallback name.
    if (rows.isEmpty())
        rows = QJsonArray{QJsonObject{{u"weekday"_s, 1}, {u"assignee_id"_s, u"binh"_s}},
                          QJsonObject{{u"weekday"_s, 3}, {u"assignee_id"_s, u"manager"_s}},
                          QJsonObject{{u"weekday"_s, 4}, {u"assignee_id"_s, u"ghost"_s}}};
    const QJsonObject row{{u"id"_s, u"r1"_s},
                          {u"title"_s, u"Trực nhật"_s},
                          {u"created_by"_s, u"manager"_s},
                          {u"creator"_s, QJsonObject{{u"id"_s, u"manager"_s}, {u"display_name"_s, u"Nguyễn An"_s}}},
                          {u"start_date"_s, u"2026-01-05"_s},
                          {u"notify_time"_s, notify},
                          {u"status"_s, status},
                          {u"weekday_assignments"_s, rows}};
    // A row that fails to parse gives a default roster instead of stopping the test, so a mistake
    // in the row above surfaces later as failed comparisons.
    Result<DutyRoster> r = DutyRoster::fromJson(row);
    return r.ok() ? std::move(r).value() : DutyRoster();
}

Profile profile(const QString &id, const QString &name)
{
    return Profile::fromJson(QJsonObject{{u"id"_s, id}, {u"display_name"_s, name}}).value();
}

// The smallest input for `buildDutyDetailView`: roster, viewer, two profiles and a fixed `now`.
// Overrides, recent logs and report access keep their defaults, and each test sets the ones it is
// about.
DutyDetailFacts facts(const QString &me, const QString &status = u"active"_s)
{
    DutyDetailFacts f;
    f.roster = roster(status);
    f.me = me;
    f.profiles = {{u"binh"_s, profile(u"binh"_s, u"Trần Bình"_s)}, {u"manager"_s, profile(u"manager"_s, u"Nguyễn An"_s)}};
    f.now = QDateTime(kToday, QTime(10, 0), Qt::LocalTime);
    return f;
}

// The day is stored as its local start, so tests can vary a log's age in whole days. The assignee
// is binh in every log, whoever is viewing.
DutyRosterLog log(const QString &id, QDate day, const QString &status)
{
    return DutyRosterLog(id, startOfDay(day), u"binh"_s, status, false, MiniProfile(u"binh"_s, u"Trần Bình"_s));
}

QStringList chipLabels(const DutyDetailView &v)
{
    QStringList out;
    for (const DutyWeekdayChip &c : v.chips)
        out << c.label;
    return out;
}

} // namespace

// `initTestCase` runs before the other slots and installs a fixed clock, because the report state
// is given no date and has to find the current period itself. The detail view takes its time from
// `DutyDetailFacts::now` instead. `setClock` gets a raw pointer, so `m_clock` has to outlive its
// installation.
class TestDutyScreens : public QObject
{
    Q_OBJECT

    std::unique_ptr<FakeClock> m_clock;

private Q_SLOTS:
    void initTestCase()
    {
        // The zone is set first because the fake clock's 10:00 is local time; `tzset()` makes the
        // C library pick up the changed variable.
        qputenv("TZ", "Asia/Ho_Chi_Minh");
        tzset();
        m_clock = std::make_unique<FakeClock>(QDateTime(kToday, QTime(10, 0), Qt::LocalTime));
        setClock(m_clock.get());
    }
    void cleanupTestCase()
    {
        // Uninstall before destroying, or the global clock would briefly point at a deleted
        // object.
        setClock(nullptr);
        m_clock.reset();
    }

    // The buttons by role and roster status.
    void buttons_data()
    {
        QTest::addColumn<QString>("me");
        QTest::addColumn<QString>("status");
        QTest::addColumn<bool>("access");
        QTest::addColumn<QString>("shown"); // swap, edit, cancel days, report, cancel roster
        // The manager created the roster and also holds Wednesday, hence both the management
        // buttons and the swap button. In all six rows the report letter follows `access` alone,
        // even on a cancelled roster, while the other four need an active one.
        QTest::newRow("manager in the rotation") << u"manager"_s << u"active"_s << true << u"SECRX"_s;
        QTest::newRow("member") << u"binh"_s << u"active"_s << false << u"S----"_s;
        QTest::newRow("viewer") << u"viewer"_s << u"active"_s << true << u"---R-"_s;
        QTest::newRow("cancelled, manager") << u"manager"_s << u"cancelled"_s << true << u"---R-"_s;
        QTest::newRow("cancelled, member") << u"binh"_s << u"cancelled"_s << false << u"-----"_s;
        QTest::newRow("signed out") << QString() << u"active"_s << false << u"-----"_s;
    }
    void buttons()
    {
        QFETCH(QString, me);
        QFETCH(QString, status);
        QFETCH(bool, access);
        QFETCH(QString, shown);
        DutyDetailFacts f = facts(me, status);
        f.reportAccess = access;
        const DutyDetailView v = buildDutyDetailView(f);
        // Each flag has a fixed position, with a dash when it is off, so a failed comparison
        // prints the whole button row, such as "S----" for a plain member.
        const QString got = QString(v.showSwap ? u'S' : u'-') + (v.showEdit ? u'E' : u'-') + (v.showCancelDays ? u'C' : u'-')
                            + (v.showReport ? u'R' : u'-') + (v.showCancelRoster ? u'X' : u'-');
        QCOMPARE(got, shown);
        QCOMPARE(v.active, status == u"active"_s);
    }

    void chips()
    {
        DutyDetailView v = buildDutyDetailView(facts(u"binh"_s));
        // Six chips, Monday to Saturday; stored weekday 1 is shown as "Thứ 2". Thursday's assignee
        // has no profile and reads "Thành viên", while a weekday without an assignment reads "Chưa
        // gán".
        QCOMPARE(chipLabels(v), (QStringList{u"Thứ 2: Trần Bình"_s, u"Thứ 3: Chưa gán"_s, u"Thứ 4: Nguyễn An · hôm nay"_s,
                                             u"Thứ 5: Thành viên"_s, u"Thứ 6: Chưa gán"_s, u"Thứ 7: Chưa gán"_s}));
        QVERIFY(!v.chips.at(1).assigned);
        // Today swapped to someone else, or cancelled: no chip is today's.
        DutyDetailFacts swapped = facts(u"binh"_s);
        // The Wednesday chip names the manager from the weekly rotation, so marking it as today
        // would be wrong once binh takes the shift.
        swapped.overrides.insert(kToday, u"binh"_s);
        QVERIFY(!chipLabels(buildDutyDetailView(swapped)).join(u'|').contains(u"hôm nay"_s));
        DutyDetailFacts cancelled = facts(u"binh"_s);
        // A key holding `nullopt` means the day is cancelled; a missing key means the rotation
        // applies.
        cancelled.overrides.insert(kToday, std::nullopt);
        QVERIFY(!chipLabels(buildDutyDetailView(cancelled)).join(u'|').contains(u"hôm nay"_s));
    }

    void infoRows()
    {
        const DutyDetailView v = buildDutyDetailView(facts(u"binh"_s));
        QCOMPARE(v.info.size(), 2);
        QCOMPARE(v.info.at(0).first, u"Chu kỳ"_s);
        QVERIFY2(v.info.at(0).second.startsWith(u"Nhắc 07:30 mỗi ngày"_s), qPrintable(v.info.at(0).second));
        QCOMPARE(v.info.at(1), (QPair<QString, QString>{u"Quản lý"_s, u"Nguyễn An"_s}));
        DutyDetailFacts odd = facts(u"binh"_s);
        // Hour and minute fall back separately: "x7:30" loses its hour to 8 but keeps 30, giving
        // 08:30, while "25:99" is out of range in both parts and becomes 08:00.
        odd.roster = roster(u"active"_s, u"x7:30"_s);
        QVERIFY(buildDutyDetailView(odd).cadence.startsWith(u"Nhắc 08:30 mỗi ngày"_s));
        odd.roster = roster(u"active"_s, u"25:99"_s);
        QVERIFY(buildDutyDetailView(odd).cadence.startsWith(u"Nhắc 08:00 mỗi ngày"_s));
    }

    // Reviews: pending or reported logs of the last 14 days, newest first, for the manager only, also
    // on a cancelled roster.
    void reviews()
    {
        DutyDetailFacts f = facts(u"manager"_s, u"cancelled"_s);
        // The 14 days include today, so 13 days back (26 February) is in and 14 back is out. The
        // confirmed log is recent enough but dropped for its status. The input runs oldest first,
        // so the expected order shows that the view sorts.
        f.recentLogs = {log(u"old"_s, kToday.addDays(-14), u"pending"_s), log(u"edge"_s, kToday.addDays(-13), u"pending"_s),
                        log(u"done"_s, kToday.addDays(-5), u"confirmed_done"_s),
                        log(u"reported"_s, kToday.addDays(-1), u"done_reported"_s)};
        const DutyDetailView v = buildDutyDetailView(f);
        QStringList ids;
        for (const DutyRosterLog &l : v.reviews)
            ids << l.id();
        QCOMPARE(ids, (QStringList{u"reported"_s, u"edge"_s}));
        QCOMPARE(dutyReviewSubtitle(v.reviews.first()), kToday.addDays(-1).toString(u"dd/MM/yyyy"_s) + u" · đã tự báo hoàn thành"_s);
        QCOMPARE(dutyReviewSubtitle(v.reviews.last()), kToday.addDays(-13).toString(u"dd/MM/yyyy"_s) + u" · chưa xác nhận"_s);
        // binh is the assignee of these logs and still gets no list.
        f.me = u"binh"_s;
        QVERIFY(buildDutyDetailView(f).reviews.isEmpty());
    }

    // Cancelled days in [today, today + 30), ascending, for the manager of an active roster.
    void cancelledAhead()
    {
        DutyDetailFacts f = facts(u"manager"_s);
        // Inserted out of order, with -1 and 30 just outside the window. Day 29, 9 April, is the
        // last one listed.
        for (int d : {-1, 0, 29, 30, 5})
            f.overrides.insert(kToday.addDays(d), std::nullopt);
        // An override that names a person is a swap, so this day must stay out of the list
        // although it lies inside the window.
        f.overrides.insert(kToday.addDays(3), u"binh"_s);
        QCOMPARE(buildDutyDetailView(f).cancelledAhead, (QList<QDate>{kToday, kToday.addDays(5), kToday.addDays(29)}));
        f.roster = roster(u"cancelled"_s);
        QVERIFY(buildDutyDetailView(f).cancelledAhead.isEmpty());
    }

    void cancelRange()
    {
        QCOMPARE(dutyCancelRangeText(kToday, kToday), u"11/03/2026"_s);
        // Both ends count: six days after the 11th is the 17th, a seven-day range.
        QCOMPARE(dutyCancelRangeText(kToday, kToday.addDays(6)), u"11/03/2026 – 17/03/2026"_s);
        const AppDateRangePickerArgs args = DutyRosterDetailState::cancelRangeArgs(kToday);
        QCOMPARE(args.title, u"Chọn ngày huỷ trực"_s);
        QCOMPARE(args.firstDate->date(), QDate(2025, 1, 1));
        QCOMPARE(args.presets.size(), 2);
        QCOMPARE(args.presets.at(1).range->end.date(), kToday.addDays(6));

        // "Hôm nay": one date and no dash; a blank reason keeps the button off.
        DutyCancelSheetState sheet;
        sheet.start(u"r1"_s, startOfDay(kToday), startOfDay(kToday));
        QCOMPARE(sheet.subtitle(), u"Ngày 11/03/2026 — nêu lý do (nghỉ lễ, công tác…)"_s);
        sheet.setReason(u"   "_s);
        QVERIFY(!sheet.canSend());
        sheet.setReason(u" Nghỉ lễ "_s);
        QVERIFY(sheet.canSend());
    }

    // A dismissed picker, or one without a range, opens no reason sheet.
    void dismissedRangePicker()
    {
        DutyRosterDetailState detail;
        QSignalSpy chosen(&detail, &DutyRosterDetailState::cancelRangeChosen);
        detail.takeCancelRange(std::nullopt);
        detail.takeCancelRange(CalendarRangeResult{u"today"_s, std::nullopt});
        QCOMPARE(chosen.size(), 0);
    }

    void reportPeriods()
    {
        DutyReportState report;
        QCOMPARE(report.rangeType(), int(DutyReportState::Month));
        QVERIFY(!report.nextEnabled());
        QVERIFY(report.previousEnabled());
        const QString currentMonth = QLocale(u"vi"_s).toString(kToday, u"MMMM yyyy"_s);
        QCOMPARE(report.periodLabel(), currentMonth);
        // Two steps back from March reach January. The current month is labelled by name, a past
        // one by its first and last date.
        report.previous();
        report.previous();
        QVERIFY(report.nextEnabled());
        QCOMPARE(report.periodLabel(), u"01/01/2026 – 31/01/2026"_s);
        // The type is already Month, yet choosing it again must return to the current month.
        report.chooseType(DutyReportState::Month);
        QCOMPARE(report.periodLabel(), currentMonth);
        // A dismissed custom picker keeps the chip and the period.
        report.takeCustomRange(std::nullopt);
        QCOMPARE(report.rangeType(), int(DutyReportState::Month));
        // Nine days back to today is ten days, 2 to 11 March. A custom period has no neighbours to
        // step to, so both arrows go off.
        report.takeCustomRange(CalendarRangeResult{std::nullopt, DateRange{startOfDay(kToday.addDays(-9)), startOfDay(kToday)}});
        QCOMPARE(report.rangeType(), int(DutyReportState::Custom));
        QVERIFY(!report.nextEnabled());
        QVERIFY(!report.previousEnabled());
        QCOMPARE(report.periodLabel(), u"02/03/2026 – 11/03/2026"_s);
        const AppDateRangePickerArgs args = report.customRangeArgs();
        QCOMPARE(args.firstDate->date(), QDate(2020, 1, 1));
        QCOMPARE(args.lastDate->date(), kToday);
        QCOMPARE(args.initialRange->start.date(), kToday.addDays(-9));
    }

    // An empty period: 0, 0 %, "Chưa có dữ liệu", "–", only stubs, empty tables.
    void emptyPeriod()
    {
        DutyReportState report;
        QStringList values;
        for (const QVariant &c : report.cards())
            values << c.toMap().value(u"value"_s).toString();
        QCOMPARE(values, (QStringList{u"0"_s, u"0%"_s, u"Chưa có dữ liệu"_s, u"–"_s}));
        const QVariantList bars = report.bars();
        // One bar for each day of March, including the days after today.
        QCOMPARE(bars.size(), 31);
        for (const QVariant &b : bars)
            QVERIFY(b.toMap().value(u"stub"_s).toBool());
        QVERIFY(report.persons().isEmpty());
        QVERIFY(report.bonus().isEmpty());
        QVERIFY(report.missed().isEmpty());
    }

    // Labels under the first bar and every n-th: 1, 2 or 7 by the period's length.
    void chartLabels_data()
    {
        QTest::addColumn<QDate>("first");
        QTest::addColumn<QDate>("last");
        QTest::addColumn<QStringList>("labels");
        QTest::addColumn<int>("barWidth");
        // 31 days label every seventh bar (1, 8, 15, 22, 29), ten days every second and a week
        // every one. Bars get narrower as the period grows: 14, 8, then 4.
        QTest::newRow("31-day month") << QDate(2026, 1, 1) << QDate(2026, 1, 31)
                                      << QStringList{u"01/01"_s, u"08/01"_s, u"15/01"_s, u"22/01"_s, u"29/01"_s} << 4;
        QTest::newRow("a week") << QDate(2026, 3, 2) << QDate(2026, 3, 8)
                                << QStringList{u"02/03"_s, u"03/03"_s, u"04/03"_s, u"05/03"_s, u"06/03"_s, u"07/03"_s, u"08/03"_s} << 14;
        QTest::newRow("ten days") << QDate(2026, 3, 1) << QDate(2026, 3, 10)
                                  << QStringList{u"01/03"_s, u"03/03"_s, u"05/03"_s, u"07/03"_s, u"09/03"_s} << 8;
    }
    void chartLabels()
    {
        QFETCH(QDate, first);
        QFETCH(QDate, last);
        QFETCH(QStringList, labels);
        QFETCH(int, barWidth);
        DutyReportState report;
        report.takeCustomRange(CalendarRangeResult{std::nullopt, DateRange{startOfDay(first), startOfDay(last)}});
        QStringList got;
        // Bars between the labelled ones carry an empty label and are skipped.
        for (const QVariant &b : report.bars())
            if (const QString l = b.toMap().value(u"label"_s).toString(); !l.isEmpty())
                got << l;
        QCOMPARE(got, labels);
        QCOMPARE(report.barWidth(), barWidth);
        QVERIFY(!report.paintedChart());
    }

    // Since 2020 the chart is one painted item, and the state hands no per-bar list to the view.
    void longPeriodIsPainted()
    {
        DutyReportState report;
        report.takeCustomRange(CalendarRangeResult{std::nullopt, DateRange{startOfDay(QDate(2020, 1, 1)), startOfDay(kToday)}});
        QVERIFY(report.paintedChart());
        QVERIFY(report.bars().isEmpty());
        // `daysTo` leaves out one end, hence the + 1: 2261 days apart makes 2262 bars. With no
        // list to read, a day's tooltip is asked for by index, 0 being the first day.
        QCOMPARE(report.dayCount(), int(QDate(2020, 1, 1).daysTo(kToday)) + 1);
        QCOMPARE(report.dayTooltip(0), u"01/01/2020\nChưa có dữ liệu"_s);
    }

    void amounts()
    {
        // The sign is always written for a non-zero amount, thousands are split by commas, and
        // zero becomes a dash instead of "0đ".
        QCOMPARE(dutyAmountText(100000), u"+100,000đ"_s);
        QCOMPARE(dutyAmountText(-100000), u"-100,000đ"_s);
        QCOMPARE(dutyAmountText(-50000), u"-50,000đ"_s);
        QCOMPARE(dutyAmountText(0), u"–"_s);
    }

    // A blank excuse does nothing (no container is even needed to refuse it).
    void blankExcuse()
    {
        DutyReportState report;
        QSignalSpy finished(&report, &DutyReportState::finished);
        // The count is read straight after the call with no event loop in between, so this covers
        // a signal sent during the call itself.
        report.excuse(u"log"_s, u"   "_s);
        QCOMPARE(finished.size(), 0);
    }
};

} // namespace tst_duty_screens

// Runs on a core application without a GUI, so the states tested here must not need one. The moc
// include has to follow because the `Q_OBJECT` class is defined in this source file.
QTEST_GUILESS_MAIN(tst_duty_screens::TestDutyScreens)
#include "tst_duty_screens.moc"
