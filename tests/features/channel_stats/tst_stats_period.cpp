// The statistics page's periods, figures and chart scales, worked out from local dates and counts.
#include "features/channel_stats/stats/daily_counts.h"
#include "features/channel_stats/stats/stats_period.h"
#include "models/wire_time.h"

#include <QtTest>

using namespace kv;
using namespace Qt::Literals::StringLiterals;

// Checks the date and number rules behind the statistics page without a backend or a window.
// StatsPeriod turns a kind, an offset and today's date into a first and a last day; the read
// bounds turn such days into UTC times; countIntoDays sorts message times into local days, and
// summarize makes the figures from them. Today is passed in as a fixed date, so the results do not
// depend on when the tests run. They do depend on the local zone, which is set once before the
// first test.
class TestStatsPeriod : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        // Local days that are not UTC days.
        qputenv("TZ", "Asia/Ho_Chi_Minh");
        // Must run before any local time is converted. The zone is seven hours ahead of UTC, so a
        // mix-up of the local and the UTC day shows in the results.
        tzset();
    }

    // The offset counts whole periods from the one that holds today, with 0 for the current one
    // and -1 for the one before. Both first and last belong to the period.
    void bounds_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<int>("offset");
        QTest::addColumn<QDate>("today");
        QTest::addColumn<QDate>("first");
        QTest::addColumn<QDate>("last");
        // 16 December 2026 is a Wednesday.
        QTest::newRow("current week, Monday to Sunday") << int(StatsRangeKind::Week) << 0 << QDate(2026, 12, 16)
                                                        << QDate(2026, 12, 14) << QDate(2026, 12, 20);
        // Sunday is the last day of its week, not the first of the next: 20 December less six days
        // is Monday the 14th.
        QTest::newRow("on a Sunday the week began six days before") << int(StatsRangeKind::Week) << 0 << QDate(2026, 12, 20)
                                                                    << QDate(2026, 12, 14) << QDate(2026, 12, 20);
        QTest::newRow("one week back") << int(StatsRangeKind::Week) << -1 << QDate(2026, 12, 16) << QDate(2026, 12, 7)
                                       << QDate(2026, 12, 13);
        // The step back crosses the year, and the last day comes from the month reached: from 10
        // January 2027 to 1–31 December 2026.
        QTest::newRow("January one month back is all of December") << int(StatsRangeKind::Month) << -1 << QDate(2027, 1, 10)
                                                                   << QDate(2026, 12, 1) << QDate(2026, 12, 31);
        QTest::newRow("February of a leap year") << int(StatsRangeKind::Month) << 0 << QDate(2028, 2, 3) << QDate(2028, 2, 1)
                                                 << QDate(2028, 2, 29);
    }
    void bounds()
    {
        QFETCH(int, kind);
        QFETCH(int, offset);
        QFETCH(QDate, today);
        StatsPeriod p;
        p.kind = StatsRange(kind);
        p.offset = offset;
        QTEST(p.first(today), "first");
        QTEST(p.last(today), "last");
        // One entry per day, both ends included: from the 14th to the 20th is 6 days apart, so 7
        // entries.
        QCOMPARE(p.days(today).size(), p.first(today).daysTo(p.last(today)) + 1);
    }

    void navigationStopsAtTheCurrentPeriod()
    {
        // A fresh period has offset 0, the current one, so only the way back is open.
        StatsPeriod p;
        QVERIFY(p.canGoBack());
        QVERIFY(!p.canGoForward());
        p.offset = -1;
        QVERIFY(p.canGoForward());
        // The offset is still -1 here, yet a custom range has no neighbours, so both directions
        // close.
        p.kind = StatsRangeKind::Custom;
        QVERIFY(!p.canGoBack());
        QVERIFY(!p.canGoForward());
    }

    void labels()
    {
        const QDate today(2026, 12, 16);
        StatsPeriod month;
        month.kind = StatsRangeKind::Month;
        // The current month is named, while a past one is written out as its first and last day.
        QCOMPARE(month.label(today), u"tháng 12 2026"_s);
        month.offset = -1;
        QCOMPARE(month.label(today), u"01/11/2026 – 30/11/2026"_s);
        StatsPeriod week;
        // A week is written as its dates even when it is the current one. The kind is not set
        // here, so this also fixes the week as the default.
        QCOMPARE(week.label(today), u"14/12/2026 – 20/12/2026"_s);
    }

    void chartScales_data()
    {
        QTest::addColumn<int>("days");
        QTest::addColumn<int>("barWidth");
        QTest::addColumn<int>("labelStep");
        QTest::newRow("a week") << 7 << 14 << 1;
        QTest::newRow("two weeks") << 14 << 8 << 2;
        // The first length past a week: the bar narrows from 14 to 8 and every second day is
        // labelled, as for fourteen days.
        QTest::newRow("eight days") << 8 << 8 << 2;
        QTest::newRow("thirty days") << 30 << 4 << 7;
    }
    void chartScales()
    {
        QFETCH(int, days);
        QTEST(barWidthFor(days), "barWidth");
        QTEST(labelStepFor(days), "labelStep");
    }

    void valueAxis()
    {
        // The axis keeps a height of 5 even without messages, so scaling a bar cannot divide by
        // zero. Larger counts get room above the bar: 100 gives 120.
        QCOMPARE(chartAxisTop(0), 5.0);
        QCOMPARE(chartAxisTop(4), 5.0);
        QCOMPARE(chartAxisTop(100), 120.0);
        QCOMPARE(chartLabelInterval(5.0), 1);
        // Limits how many value labels the axis carries: an interval of 24 on an axis of 120 would
        // give exactly 5.
        QVERIFY(120 / chartLabelInterval(120.0) <= 5);
    }

    void presets()
    {
        const QList<StatsPreset> p = statsPresets(QDate(2026, 12, 16));
        QCOMPARE(p.size(), 3);
        QCOMPARE(p.at(0).label, u"7 ngày"_s);
        // Today is one of the seven days, so the start is six days back: 16 less 6 is the 10th.
        QCOMPARE(p.at(0).start, QDate(2026, 12, 10));
        QCOMPARE(p.at(1).label, u"30 ngày"_s);
        QCOMPARE(p.at(1).start.daysTo(p.at(1).end) + 1, 30);
        QCOMPARE(p.at(2).label, u"Tháng này"_s);
        QCOMPARE(p.at(2).start, QDate(2026, 12, 1));
        // This preset ends today, unlike the month period, which runs to the month's last day.
        QCOMPARE(p.at(2).end, QDate(2026, 12, 16));
    }

    void summary_data()
    {
        QTest::addColumn<QList<int>>("counts");
        QTest::addColumn<int>("total");
        QTest::addColumn<int>("average");
        QTest::addColumn<QString>("peak");
        // The expected average fits a mean over the days that have messages: 13 over three days is
        // 4.33, shown as 4, while 13 over all four would be 3.25. Two days tie at 5, and the
        // earlier one is named as the peak.
        QTest::newRow("0, 3, 5, 5") << QList<int>{0, 3, 5, 5} << 13 << 4 << u"5 (03/12)"_s;
        QTest::newRow("halves round up") << QList<int>{1, 2} << 3 << 2 << u"2 (02/12)"_s;
        // Nothing to average gives 0 rather than a division by zero, and a dash stands in for the
        // peak.
        QTest::newRow("no messages") << QList<int>{0, 0, 0} << 0 << 0 << u"–"_s;
    }
    void summary()
    {
        QFETCH(QList<int>, counts);
        QList<QDate> days;
        DailyCounts map;
        for (int i = 0; i < counts.size(); ++i) {
            days.append(QDate(2026, 12, 1 + i));
            // Days without messages are left out of the map, so summarize has to read a missing
            // key as 0.
            if (counts.at(i))
                map.insert(dayKey(days.last()), counts.at(i));
        }
        map.insert(u"2026-11-30"_s, 99); // outside the days: ignored
        const StatsSummary s = summarize(days, map, QDate(2026, 12, 2));
        QTEST(s.total, "total");
        QTEST(s.average, "average");
        QTEST(s.peakText(), "peak");
        // The days start on 1 December, so index 1 is the 2nd, the date passed as today.
        QCOMPARE(s.today, counts.value(1));
    }

    void countsByLocalDay()
    {
        const QDate last(2026, 12, 20);
        // Half a second before local midnight of the last day, and exactly at the next local midnight.
        const QDateTime lateLocal(last, QTime(23, 59, 59, 500), Qt::LocalTime);
        const QDateTime nextMidnight(last.addDays(1), QTime(0, 0), Qt::LocalTime);
        DailyCounts counts;
        // In UTC the two readable times are 2026-12-20T16:59:59.500Z and 2026-12-20T17:00:00.000Z.
        // They share a UTC date but fall on different local days, so counting by UTC date would
        // put both under the 20th.
        countIntoDays(counts, {lateLocal.toUTC().toString(Qt::ISODateWithMs), nextMidnight.toUTC().toString(Qt::ISODateWithMs),
                               u"not a time"_s});
        QCOMPARE(counts.value(dayKey(last)), 1);
        QCOMPARE(counts.value(dayKey(last.addDays(1))), 1);
        QCOMPARE(counts.size(), 2);
    }

    // A time is counted exactly when the client's wire-time reader takes it: an offset it refuses is an
    // unreadable time, skipped.
    void countsOnlyWhatTheWireReaderTakes_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("counted");
        QTest::newRow("offset +24:00") << u"2026-12-20T10:00:00+24:00"_s << false;
        QTest::newRow("offset +99:99") << u"2026-12-20T10:00:00.123+99:99"_s << false;
        // Hours and minutes are checked separately: 60 minutes is refused although the offset
        // itself would be small.
        QTest::newRow("offset -00:60") << u"2026-12-20T10:00:00-00:60"_s << false;
        QTest::newRow("offset +23:59") << u"2026-12-20T10:00:00+23:59"_s << true;
        QTest::newRow("offset +0700") << u"2026-12-20T10:00:00+0700"_s << true;
        QTest::newRow("offset +07") << u"2026-12-20T10:00:00+07"_s << true;
        QTest::newRow("hour 25") << u"2026-12-20T25:00:00Z"_s << false;
        // Hour 24 is accepted only as the exact end of a day, whereas hour 25 above is refused.
        QTest::newRow("end of day") << u"2026-12-20T24:00:00Z"_s << true;
        QTest::newRow("local time") << u"2026-12-20T10:00:00"_s << true;
    }
    void countsOnlyWhatTheWireReaderTakes()
    {
        QFETCH(QString, text);
        QFETCH(bool, counted);
        QCOMPARE(parseWireTime(text).has_value(), counted);
        DailyCounts counts;
        countIntoDays(counts, {text});
        QCOMPARE(counts.size(), counted ? 1 : 0);
        // Guards the dereference below, as a refused time has no value. The expected day comes
        // from the reader itself, so both must agree on the local date.
        if (counted)
            QCOMPARE(counts.value(dayKey(parseWireTime(text)->date())), 1);
    }

    void readBoundsAreLocalMidnightsInUtc()
    {
        const QDate first(2026, 12, 14), last(2026, 12, 20);
        // Parsed back and compared as moments, so the exact text is left open. The start here is
        // 2026-12-13T17:00Z.
        QCOMPARE(QDateTime::fromString(periodStartUtc(first), Qt::ISODateWithMs),
                 QDateTime(first, QTime(0, 0), Qt::LocalTime));
        // The end is the midnight after the last day, 2026-12-20T17:00Z, so the whole of the last
        // day lies before it.
        QCOMPARE(QDateTime::fromString(periodEndUtc(last), Qt::ISODateWithMs),
                 QDateTime(last.addDays(1), QTime(0, 0), Qt::LocalTime));
        QVERIFY(periodEndUtc(last).endsWith(u'Z'));
    }
};

QTEST_GUILESS_MAIN(TestStatsPeriod)
#include "tst_stats_period.moc"
