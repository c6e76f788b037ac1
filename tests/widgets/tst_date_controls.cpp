#include "test_env.h"

#include "app_calendar/app_calendar_state.h"
#include "app_calendar/calendar_logic.h"
#include "app_calendar/date_pickers.h"
#include "app_calendar/date_spinner_state.h"
#include "app_calendar/mute_option.h"
#include "app_theme.h"
#include "utils/clock.h"

#include <QSignalSpy>
#include <QTest>

using namespace kv;
using namespace kv::calendar;

namespace {

QDateTime local(int y, int m, int d, int h = 0, int min = 0)
{
    return QDateTime(QDate(y, m, d), QTime(h, min), Qt::LocalTime);
}

AppCalendarConfig single(std::optional<QDateTime> initial = std::nullopt, bool withTime = false)
{
    AppCalendarConfig c;
    c.initialDate = initial;
    c.withTime = withTime;
    return c;
}

AppCalendarConfig range(std::optional<DateRange> initial, QList<CalendarPreset> presets = {},
                        std::optional<QString> presetId = std::nullopt)
{
    AppCalendarConfig c;
    c.mode = AppCalendarConfig::Mode::Range;
    c.initialRange = initial;
    c.presets = std::move(presets);
    c.initialPresetId = presetId;
    return c;
}

QStringList chipLabels(const AppCalendarState &s)
{
    QStringList out;
    for (const QVariant &c : s.chips())
        out << c.toMap().value(QStringLiteral("label")).toString();
    return out;
}

bool chipSelected(const AppCalendarState &s, const QString &label)
{
    for (const QVariant &c : s.chips()) {
        const QVariantMap m = c.toMap();
        if (m.value(QStringLiteral("label")).toString() == label)
            return m.value(QStringLiteral("selected")).toBool();
    }
    return false;
}

QVariantMap cellOf(const AppCalendarState &s, QDate d)
{
    const int i = int(s.visibleDays().indexOf(d));
    return i < 0 ? QVariantMap() : s.days().at(i).toMap();
}

} // namespace

// The date controls' rules without a scene: time parsing, the picker's taps and answers, the month
// grid's days and cell sizes, the spinners' boxes and bound, and the mute choices.
class TestDateControls : public QObject
{
    Q_OBJECT

    std::unique_ptr<FakeClock> m_clock;

    void setToday(QDate d) { m_clock->setNow(QDateTime(d, QTime(8, 0), Qt::LocalTime).toUTC()); }

private Q_SLOTS:
    void initTestCase()
    {
        kv::test::initTestEnvironment();
        m_clock = std::make_unique<FakeClock>(local(2025, 3, 5, 8, 0).toUTC()); // a Wednesday
        setClock(m_clock.get());
    }
    void cleanupTestCase() { setClock(nullptr); }
    void init() { setToday(QDate(2025, 3, 5)); }

    void texts()
    {
        QCOMPARE(fmtDate(QDate(2025, 3, 5)), QStringLiteral("05/03/2025"));
        QCOMPARE(fmtTime(QTime(7, 5)), QStringLiteral("07:05"));
        QCOMPARE(monthTitle(QDate(2025, 3, 17)), QStringLiteral("Tháng 3 năm 2025"));
        QCOMPARE(weekdayLabel(QDate(2025, 3, 3)), QStringLiteral("T2"));
        QCOMPARE(weekdayLabel(QDate(2025, 3, 8)), QStringLiteral("T7"));
        QCOMPARE(weekdayLabel(QDate(2025, 3, 9)), QStringLiteral("CN"));
        QCOMPARE(addMonths(QDate(2025, 12, 1), 1), QDate(2026, 1, 1));
        QCOMPARE(addMonths(QDate(2025, 1, 1), -1), QDate(2024, 12, 1));
    }

    void parseTime_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QTime>("expected"); // invalid: ignored
        QTest::newRow("7:5") << QStringLiteral("7:5") << QTime(7, 5);
        QTest::newRow("blanks") << QStringLiteral(" 9 : 30 ") << QTime(9, 30);
        QTest::newRow("23:59") << QStringLiteral("23:59") << QTime(23, 59);
        QTest::newRow("00:00") << QStringLiteral("00:00") << QTime(0, 0);
        QTest::newRow("24:00") << QStringLiteral("24:00") << QTime();
        QTest::newRow("12:60") << QStringLiteral("12:60") << QTime();
        QTest::newRow("1230") << QStringLiteral("1230") << QTime();
        QTest::newRow("12:30:00") << QStringLiteral("12:30:00") << QTime();
        QTest::newRow("three digits") << QStringLiteral("123:00") << QTime();
        QTest::newRow("empty") << QString() << QTime();
    }
    void parseTime()
    {
        QFETCH(QString, text);
        QFETCH(QTime, expected);
        const auto t = calendar::parseTime(text);
        QCOMPARE(t.has_value(), expected.isValid());
        if (t)
            QCOMPARE(*t, expected);
    }

    void singleStartsTodayAtDefaultHour()
    {
        AppCalendarState s(single(std::nullopt, true));
        QCOMPARE(s.timeText(), QStringLiteral("18:00"));
        QCOMPARE(s.summaryText(), QStringLiteral("T4, 05/03/2025"));
        QCOMPARE(s.monthTitle(), QStringLiteral("Tháng 3 năm 2025"));
        QSignalSpy closing(&s, &AppCalendarState::closeRequested);
        s.submit();
        QCOMPARE(closing.count(), 1);
        QCOMPARE(s.result().date, local(2025, 3, 5, 18, 0));

        AppCalendarConfig early = single(std::nullopt, true);
        early.defaultHour = 7;
        QCOMPARE(AppCalendarState(early).timeText(), QStringLiteral("07:00"));
    }

    void singleWithoutTimeAnswersTheDay()
    {
        AppCalendarState s(single(local(2025, 3, 10, 9, 30), false));
        s.submit();
        QCOMPARE(s.result().date, local(2025, 3, 10));
        QVERIFY(!s.result().cleared);
    }

    void timeBox()
    {
        AppCalendarState s(single(local(2025, 3, 10, 9, 30), true));
        QCOMPARE(s.timeText(), QStringLiteral("09:30"));
        s.applyTime(QStringLiteral("7:5"));
        QCOMPARE(s.time(), QTime(7, 5));
        s.commitTime(QStringLiteral("7:5"));
        QCOMPARE(s.timeText(), QStringLiteral("07:05"));
        // Invalid texts are ignored; committing one puts the last valid time back.
        for (const QString &bad : {QStringLiteral("24:00"), QStringLiteral("12:60"), QStringLiteral("1230"),
                                   QStringLiteral("12:30:00")}) {
            s.applyTime(bad);
            QCOMPARE(s.time(), QTime(7, 5));
        }
        QSignalSpy shown(&s, &AppCalendarState::timeTextChanged);
        s.commitTime(QStringLiteral("12:60"));
        QCOMPARE(shown.count(), 1);
        QCOMPARE(s.timeText(), QStringLiteral("07:05"));
        // Another day keeps the time of day; the time never changes the day.
        s.tapDay(QDate(2025, 3, 20));
        s.submit();
        QCOMPARE(s.result().date, local(2025, 3, 20, 7, 5));
    }

    void clearOnlyWhenOffered()
    {
        AppCalendarState without(single(local(2025, 3, 10)));
        without.clear();
        QVERIFY(!without.isAnswered());
        AppCalendarConfig c = single(local(2025, 3, 10));
        c.showClear = true;
        AppCalendarState with(c);
        with.clear();
        QVERIFY(with.result().cleared);
        AppCalendarState cancelled(c);
        cancelled.cancel();
        QVERIFY(cancelled.isAnswered() && cancelled.result().isNone());
    }

    void ruvaArguments()
    {
        const AppDatePickerArgs empty = DatePickers::ruvaDatePickerArgs(std::nullopt);
        QVERIFY(empty.withTime);
        QVERIFY(!empty.showClear);
        QCOMPARE(empty.firstDate, local(2025, 3, 5));
        QCOMPARE(empty.defaultHour, 18);
        QVERIFY(empty.title.isEmpty());
        QVERIFY(DatePickers::ruvaDatePickerArgs(local(2025, 4, 1, 9, 0)).showClear);
    }

    void quickChips_data()
    {
        QTest::addColumn<QDate>("today");
        QTest::addColumn<int>("firstOffset"); // firstDate = today + offset; 99: none
        QTest::addColumn<int>("lastOffset");
        QTest::addColumn<QStringList>("labels");
        const QStringList all{QStringLiteral("Hôm nay"), QStringLiteral("Ngày mai"), QStringLiteral("Cuối tuần"),
                              QStringLiteral("+1 tuần")};
        QTest::newRow("all") << QDate(2025, 3, 5) << 99 << 99 << all;
        QTest::newRow("first tomorrow") << QDate(2025, 3, 5) << 1 << 99 << all.mid(1);
        QTest::newRow("last today") << QDate(2025, 3, 5) << 99 << 0 << QStringList{all[0]};
        QTest::newRow("last today, a Saturday") << QDate(2025, 3, 8) << 99 << 0 << QStringList{all[0], all[2]};
    }
    void quickChips()
    {
        QFETCH(QDate, today);
        QFETCH(int, firstOffset);
        QFETCH(int, lastOffset);
        QFETCH(QStringList, labels);
        setToday(today);
        AppCalendarConfig c = single();
        if (firstOffset != 99)
            c.firstDate = local(today.year(), today.month(), today.day()).addDays(firstOffset);
        if (lastOffset != 99)
            c.lastDate = local(today.year(), today.month(), today.day()).addDays(lastOffset);
        AppCalendarState s(c);
        QCOMPARE(chipLabels(s), labels);
    }

    void chipsPickDays()
    {
        setToday(QDate(2025, 3, 8)); // Saturday: "Cuối tuần" is today
        AppCalendarState s(single());
        QVERIFY(chipSelected(s, QStringLiteral("Hôm nay")));
        QVERIFY(chipSelected(s, QStringLiteral("Cuối tuần")));
        s.tapChip(int(chipLabels(s).indexOf(QStringLiteral("+1 tuần"))));
        QVERIFY(!s.isAnswered()); // the picker stays open
        QCOMPARE(s.start(), QDate(2025, 3, 15));
        QVERIFY(chipSelected(s, QStringLiteral("+1 tuần")));
        setToday(QDate(2025, 3, 9)); // Sunday: the next Saturday
        QCOMPARE(builtInQuickChips(QDate(2025, 3, 9)).at(2).day, QDate(2025, 3, 15));
    }

    void blockedDaysIgnoreTaps()
    {
        AppCalendarConfig c = single();
        c.firstDate = local(2025, 3, 6, 15, 0); // only its day counts
        AppCalendarState s(c);
        QVERIFY(cellOf(s, QDate(2025, 3, 5)).value(QStringLiteral("blocked")).toBool());
        QVERIFY(!cellOf(s, QDate(2025, 3, 6)).value(QStringLiteral("blocked")).toBool());
        s.tapDay(QDate(2025, 3, 4));
        QCOMPARE(s.start(), QDate(2025, 3, 5));
        s.tapDay(QDate(2025, 3, 6));
        QCOMPARE(s.start(), QDate(2025, 3, 6));
    }

    void singleTapOnNextMonthTurnsTheGrid()
    {
        AppCalendarState s(single(local(2025, 3, 10)));
        QCOMPARE(s.visibleDays().constLast(), QDate(2025, 4, 6));
        s.tapCell(41);
        QCOMPARE(s.start(), QDate(2025, 4, 6));
        QCOMPARE(s.month(), QDate(2025, 4, 1));
        s.changeMonth(-1);
        s.changeMonth(-1);
        s.changeMonth(-1);
        QCOMPARE(s.monthTitle(), QStringLiteral("Tháng 1 năm 2025"));
        s.changeMonth(-1);
        QCOMPARE(s.monthTitle(), QStringLiteral("Tháng 12 năm 2024"));
    }

    void rangeTaps()
    {
        AppCalendarState s(range(DateRange{local(2025, 3, 10), local(2025, 3, 12)}));
        QCOMPARE(s.summaryText(), QStringLiteral("10/03/2025 – 12/03/2025"));
        QVERIFY(cellOf(s, QDate(2025, 3, 11)).value(QStringLiteral("inBand")).toBool());
        QVERIFY(!cellOf(s, QDate(2025, 3, 10)).value(QStringLiteral("bandLeft")).toBool());
        QVERIFY(cellOf(s, QDate(2025, 3, 10)).value(QStringLiteral("bandRight")).toBool());
        s.tapDay(QDate(2025, 3, 5));
        QCOMPARE(s.start(), QDate(2025, 3, 5));
        QVERIFY(!s.end());
        QCOMPARE(s.summaryText(), QStringLiteral("05/03/2025"));
        s.tapDay(QDate(2025, 3, 3));
        QCOMPARE(s.start(), QDate(2025, 3, 3));
        QCOMPARE(s.end(), QDate(2025, 3, 5));
        QCOMPARE(s.month(), QDate(2025, 3, 1));
        s.submit();
        QCOMPARE(s.rangeResult(), (CalendarRangeResult{std::nullopt, DateRange{local(2025, 3, 3), local(2025, 3, 5)}}));
    }

    void rangeSameDayTwice()
    {
        AppCalendarState s(range(DateRange{local(2025, 3, 10), local(2025, 3, 12)}));
        s.tapDay(QDate(2025, 3, 20));
        s.tapDay(QDate(2025, 3, 20));
        QCOMPARE(s.end(), QDate(2025, 3, 20));
        QCOMPARE(s.summaryText(), QStringLiteral("20/03/2025"));
        QVERIFY(!cellOf(s, QDate(2025, 3, 20)).value(QStringLiteral("inBand")).toBool());
    }

    void rangeSingleTapThenDone()
    {
        AppCalendarState s(range(DateRange{local(2025, 3, 10), local(2025, 3, 12)}, {}, QStringLiteral("week")));
        s.tapDay(QDate(2025, 3, 14));
        s.submit();
        QCOMPARE(s.rangeResult(), (CalendarRangeResult{std::nullopt, DateRange{local(2025, 3, 14), local(2025, 3, 14)}}));
    }

    void rangeWithoutInitialKeepsPreset()
    {
        AppCalendarState s(range(std::nullopt, {}, QStringLiteral("all")));
        QVERIFY(s.chips().isEmpty());
        s.submit();
        QCOMPARE(s.rangeResult(), (CalendarRangeResult{QStringLiteral("all"), DateRange{local(2025, 3, 5), local(2025, 3, 5)}}));
    }

    void presets()
    {
        const DateRange week{local(2025, 3, 3, 0, 0), local(2025, 3, 9, 23, 59)};
        const QList<CalendarPreset> list{{QStringLiteral("all"), QStringLiteral("Tất cả"), std::nullopt},
                                         {QStringLiteral("week"), QStringLiteral("Tuần này"), week}};
        AppCalendarState s(range(std::nullopt, list, QStringLiteral("all")));
        QCOMPARE(chipLabels(s), (QStringList{QStringLiteral("Tất cả"), QStringLiteral("Tuần này")}));
        QVERIFY(chipSelected(s, QStringLiteral("Tất cả")));
        s.tapChip(0);
        QVERIFY(s.isAnswered());
        QCOMPARE(s.rangeResult(), (CalendarRangeResult{QStringLiteral("all"), std::nullopt}));

        AppCalendarState t(range(std::nullopt, list));
        t.tapChip(1);
        // Exactly the caller's span, not reduced to days.
        QCOMPARE(t.rangeResult(), (CalendarRangeResult{QStringLiteral("week"), week}));
    }

    void gridDays_data()
    {
        QTest::addColumn<QDate>("month");
        QTest::addColumn<QDate>("first");
        QTest::newRow("June 2025 starts on a Sunday") << QDate(2025, 6, 15) << QDate(2025, 5, 26);
        QTest::newRow("February 2027 starts on a Monday") << QDate(2027, 2, 1) << QDate(2027, 2, 1);
        QTest::newRow("March 2025") << QDate(2025, 3, 31) << QDate(2025, 2, 24);
        QTest::newRow("February 2028 (leap)") << QDate(2028, 2, 29) << QDate(2028, 1, 31);
    }
    void gridDays()
    {
        QFETCH(QDate, month);
        QFETCH(QDate, first);
        const QList<QDate> days = calendar::gridDays(month);
        QCOMPARE(days.size(), 42);
        QCOMPARE(days.constFirst(), first);
        QCOMPARE(days.constFirst().dayOfWeek(), 1);
        QCOMPARE(days.constLast(), first.addDays(41));
    }

    void compactCell_data()
    {
        QTest::addColumn<qreal>("height");
        QTest::addColumn<int>("marks");
        QTest::addColumn<qreal>("circle");
        QTest::addColumn<int>("dots");
        QTest::addColumn<int>("labels");
        QTest::addColumn<int>("more");
        QTest::newRow("40 high, 3 marks") << 40.0 << 3 << 28.0 << 3 << 0 << 0;
        QTest::newRow("30 high, 5 marks") << 30.0 << 5 << 19.0 << 3 << 0 << 0;
        QTest::newRow("24 high, none") << 24.0 << 0 << 20.0 << 0 << 0 << 0;
        QTest::newRow("12 high") << 12.0 << 1 << 16.0 << 1 << 0 << 0;
        QTest::newRow("80 high, 5 marks") << 80.0 << 5 << 28.0 << 0 << 2 << 3;
        QTest::newRow("64 high, 2 marks") << 64.0 << 2 << 28.0 << 0 << 2 << 0;
        QTest::newRow("unbounded, 2 marks") << -1.0 << 2 << 28.0 << 2 << 0 << 0;
    }
    void compactCell()
    {
        QFETCH(qreal, height);
        QFETCH(int, marks);
        QFETCH(qreal, circle);
        QFETCH(int, dots);
        QFETCH(int, labels);
        QFETCH(int, more);
        const CompactCellLayout l = compactCellLayout(height, marks);
        QCOMPARE(l.circle, circle);
        QCOMPARE(l.dotCount, dots);
        QCOMPARE(l.labelCount, labels);
        QCOMPARE(l.moreCount, more);
    }

    void fullCell_data()
    {
        QTest::addColumn<qreal>("height");
        QTest::addColumn<int>("marks");
        QTest::addColumn<int>("shown");
        QTest::addColumn<QString>("overflow");
        QTest::newRow("100 high, 4 marks") << 100.0 << 4 << 1 << QStringLiteral("+3 nữa");
        QTest::newRow("200 high, 4 marks") << 200.0 << 4 << 4 << QString();
        QTest::newRow("92 high, 2 marks") << 92.0 << 2 << 2 << QString();
        QTest::newRow("50 high, 2 marks") << 50.0 << 2 << 0 << QStringLiteral("+2 nữa");
        QTest::newRow("no marks") << 100.0 << 0 << 0 << QString();
    }
    void fullCell()
    {
        QFETCH(qreal, height);
        QFETCH(int, marks);
        QFETCH(int, shown);
        QFETCH(QString, overflow);
        const FullCellChips c = fullCellChips(height, marks);
        QCOMPARE(c.shown, shown);
        QCOMPARE(fullOverflowText(c.overflow), overflow);
        QCOMPARE(fullDayLabel(QDate(2025, 4, 1)), QStringLiteral("1 tháng 4"));
        QCOMPARE(fullDayLabel(QDate(2025, 4, 17)), QStringLiteral("17"));
    }

    void spinnerKeepsTheChosenDay()
    {
        DateSpinnerState s(DateSpinnerConfig{QDate(2025, 1, 31), std::nullopt, QStringLiteral("Ngày"), false, false});
        s.setMonth(2);
        QCOMPARE(s.shownDay(), 28);
        QCOMPARE(s.dayItems().size(), 28);
        QCOMPARE(s.preview(), QStringLiteral("28/02/2025"));
        s.setMonth(3);
        QCOMPARE(s.shownDay(), 31);
        s.setMonth(2);
        s.setYear(2028);
        QCOMPARE(s.shownDay(), 29);
        s.submit();
        QCOMPARE(s.result(), QDate(2028, 2, 29));
    }

    void spinnerBound()
    {
        DateSpinnerState s(DateSpinnerConfig{QDate(2025, 6, 10), QDate(2025, 6, 15), QString(), false, false});
        QCOMPARE(s.error(), QStringLiteral("Phải từ 15/06/2025 trở đi."));
        QVERIFY(!s.canSubmit());
        s.submit();
        QVERIFY(!s.isAnswered());
        s.setDay(15);
        QVERIFY(s.canSubmit());
        QCOMPARE(s.preview(), QStringLiteral("15/06/2025"));

        DateSpinnerState m(DateSpinnerConfig{QDate(2025, 5, 20), QDate(2025, 6, 15), QString(), true, false});
        QCOMPARE(m.error(), QStringLiteral("Phải từ tháng 06/2025 trở đi."));
        m.setMonth(6);
        QVERIFY(m.canSubmit());
        QCOMPARE(m.preview(), QStringLiteral("Tháng 6 năm 2025"));
    }

    void spinnerYears_data()
    {
        QTest::addColumn<bool>("monthOnly");
        QTest::addColumn<int>("initialYear");
        QTest::addColumn<int>("firstYear"); // 0: no firstDate
        QTest::addColumn<int>("from");
        QTest::addColumn<int>("to");
        QTest::newRow("date 2023") << false << 2023 << 0 << 2023 << 2029;
        QTest::newRow("date 2025") << false << 2025 << 0 << 2025 << 2031;
        QTest::newRow("date 2026, first 2024") << false << 2026 << 2024 << 2024 << 2030;
        QTest::newRow("month 2025") << true << 2025 << 0 << 2020 << 2030;
        QTest::newRow("month 2018") << true << 2018 << 0 << 2013 << 2030;
        // The box always offers the year the sheet answers with.
        QTest::newRow("date 2040 beyond the window") << false << 2040 << 0 << 2025 << 2040;
        QTest::newRow("month before its first year") << true << 2025 << 2027 << 2025 << 2030;
    }
    void spinnerYears()
    {
        setToday(QDate(2025, 3, 5));
        QFETCH(bool, monthOnly);
        QFETCH(int, initialYear);
        QFETCH(int, firstYear);
        QFETCH(int, from);
        QFETCH(int, to);
        DateSpinnerConfig c{QDate(initialYear, 3, 1), std::nullopt, QString(), monthOnly, monthOnly};
        if (firstYear)
            c.firstDate = QDate(firstYear, 1, 1);
        DateSpinnerState s(c);
        const QList<int> years = s.years();
        QCOMPARE(years.constFirst(), from);
        QCOMPARE(years.constLast(), to);
        QCOMPARE(years.size(), to - from + 1);
        QCOMPARE(s.shownYear(), initialYear);
        QCOMPARE(s.value().year(), s.shownYear());
    }

    void spinnerMenuOffsets()
    {
        QCOMPARE(spinnerMenuOffset(11, 12), 220.0); // month 12: 330 clamped
        QCOMPARE(spinnerMenuOffset(5, 12), 90.0);   // month 6
        QCOMPARE(spinnerMenuOffset(0, 12), 0.0);
        QCOMPARE(spinnerMenuOffset(3, 5), 0.0);     // a short list does not scroll
        QCOMPARE(spinnerMenuOffset(-1, 12), -1.0);
    }

    void spinnerToday()
    {
        setToday(QDate(2025, 3, 5));
        DateSpinnerState m(DateSpinnerConfig{QDate(2025, 3, 1), std::nullopt, QStringLiteral("Chuyển nhanh"), true, true});
        m.goToday();
        QCOMPARE(m.result(), QDate(2025, 3, 1));
        DateSpinnerState d(DateSpinnerConfig{QDate(2024, 1, 1), std::nullopt, QString(), false, false});
        d.goToday();
        QCOMPARE(d.result(), QDate(2025, 3, 5));
        DateSpinnerState c(DateSpinnerConfig{QDate(2024, 1, 1), std::nullopt, QString(), false, false});
        c.cancel();
        QVERIFY(c.isAnswered() && !c.result());
    }

    void muteChoices()
    {
        const QList<MuteOption> &list = muteOptions();
        QCOMPARE(list.size(), 5);
        QCOMPARE(list[1].label, QStringLiteral("trong 1 giờ"));
        QCOMPARE(list[1].shownLabel(), QStringLiteral("Trong 1 giờ"));
        QCOMPARE(list[1].duration, std::chrono::seconds(3600));
        QCOMPARE(list[4].shownLabel(), QStringLiteral("Đến khi tôi bật lại"));
        QVERIFY(!list[4].duration);
        QCOMPARE(list[0].duration, std::chrono::seconds(900));
        QCOMPARE(list[3].duration, std::chrono::seconds(86400));
    }

    void palette()
    {
        const Palette light = paletteOf(AppTheme::lightTheme());
        const Palette dark = paletteOf(AppTheme::darkTheme());
        QCOMPARE(light.surface, QColor(Qt::white));
        QCOMPARE(light.fill, QColor(QStringLiteral("#F1F3F5")));
        QCOMPARE(light.accent, QColor(QStringLiteral("#0E9F5D")));
        QVERIFY(qAbs(light.accentFill.alphaF() - 0.12) < 0.005);
        QVERIFY(qAbs(dark.accentFill.alphaF() - 0.22) < 0.005);
        QCOMPARE(dark.surface, AppTheme::darkTheme().palette.surfaceContainerHigh);
        QCOMPARE(light.danger, QColor(QStringLiteral("#DC2626")));
    }
};

QTEST_GUILESS_MAIN(TestDateControls)
#include "tst_date_controls.moc"
