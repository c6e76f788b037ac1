// The shared calendar-day functions (weeks, month grids, headlines) and the wire time reader's handling of
// fractions and offsets; in Vietnam time and, for the day steps, in zones with daylight saving.
#include "models/wire_time.h"
#include "utils/calendar_days.h"

#include <QtTest>

#include <time.h>

using namespace kv;
using namespace Qt::Literals::StringLiterals;

Q_DECLARE_METATYPE(QList<QDate>)

namespace {

void useZone(const char *zone)
{
    qputenv("TZ", zone);
    tzset();
}

} // namespace

class TestCalendarDays : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init() { useZone("Asia/Ho_Chi_Minh"); }
    void cleanupTestCase() { useZone("Asia/Ho_Chi_Minh"); }

    void weeksAndGrids_data()
    {
        QTest::addColumn<QDate>("day");
        QTest::addColumn<QDate>("monday");
        QTest::addColumn<QDate>("gridStart");
        QTest::newRow("Thursday") << QDate(2026, 3, 5) << QDate(2026, 3, 2) << QDate(2026, 2, 23);
        QTest::newRow("Sunday") << QDate(2026, 3, 8) << QDate(2026, 3, 2) << QDate(2026, 2, 23);
        QTest::newRow("Monday, month starts on a Monday") << QDate(2026, 6, 1) << QDate(2026, 6, 1) << QDate(2026, 6, 1);
        QTest::newRow("across the year") << QDate(2026, 1, 1) << QDate(2025, 12, 29) << QDate(2025, 12, 29);
        QTest::newRow("leap day") << QDate(2028, 2, 29) << QDate(2028, 2, 28) << QDate(2028, 1, 31);
    }
    void weeksAndGrids()
    {
        QFETCH(QDate, day);
        QFETCH(QDate, monday);
        QFETCH(QDate, gridStart);
        const QList<QDate> week = weekDaysOf(day);
        QCOMPARE(week.size(), 7);
        QCOMPARE(week.first(), monday);
        QCOMPARE(week.last(), monday.addDays(6));
        QVERIFY(week.contains(day));
        QCOMPARE(gridStartOfMonth(day), gridStart);
    }

    void headlines_data()
    {
        QTest::addColumn<QList<QDate>>("days");
        QTest::addColumn<QString>("week");
        QTest::addColumn<QString>("firstDay");
        QTest::newRow("same month") << weekDaysOf(QDate(2026, 3, 5)) << u"02 – 08/03/2026"_s << u"Thứ Hai, 02/03/2026"_s;
        QTest::newRow("same year") << weekDaysOf(QDate(2026, 4, 1)) << u"30/03 – 05/04/2026"_s << u"Thứ Hai, 30/03/2026"_s;
        QTest::newRow("across years") << weekDaysOf(QDate(2026, 1, 1)) << u"29/12/2025 – 04/01/2026"_s
                                      << u"Thứ Hai, 29/12/2025"_s;
    }
    void headlines()
    {
        QFETCH(QList<QDate>, days);
        QFETCH(QString, week);
        QFETCH(QString, firstDay);
        QCOMPARE(weekHeadline(days), week);
        QCOMPARE(dayHeadline(days.first()), firstDay);
        QCOMPARE(dayHeadline(days.last()).section(u',', 0, 0), u"Chủ nhật"_s);
        QCOMPARE(monthTitle(QDate(2026, 3, 17)), u"Tháng 3, 2026"_s);
        QCOMPARE(monthTitle(QDate(2025, 12, 1)), u"Tháng 12, 2025"_s);
    }

    // Day steps stay on midnight across a zone's changes, where n × 24 hours would not.
    void daysStayOnMidnightUnderDaylightSaving_data()
    {
        QTest::addColumn<QByteArray>("zone");
        QTest::addColumn<QDate>("day");
        QTest::addColumn<QTime>("midnight");
        QTest::newRow("Berlin, spring") << "Europe/Berlin"_ba << QDate(2026, 3, 29) << QTime(0, 0);
        QTest::newRow("Berlin, autumn") << "Europe/Berlin"_ba << QDate(2026, 10, 25) << QTime(0, 0);
        // This zone's clocks went from 00:00 to 01:00 that day: the day starts at 01:00.
        QTest::newRow("Sao Paulo, no midnight") << "America/Sao_Paulo"_ba << QDate(2018, 11, 4) << QTime(1, 0);
        QTest::newRow("Vietnam") << "Asia/Ho_Chi_Minh"_ba << QDate(2026, 3, 29) << QTime(0, 0);
    }
    void daysStayOnMidnightUnderDaylightSaving()
    {
        QFETCH(QByteArray, zone);
        QFETCH(QDate, day);
        QFETCH(QTime, midnight);
        useZone(zone.constData());
        QCOMPARE(startOfDay(day).time(), midnight);
        QCOMPARE(localDay(startOfDay(day)), day);
        for (int n = -9; n <= 9; ++n) {
            const QDate shifted = shiftDays(day, n);
            QCOMPARE(day.daysTo(shifted), qint64(n));
            QCOMPARE(localDay(startOfDay(shifted)), shifted);
        }
        for (const QDate &d : weekDaysOf(day)) {
            QCOMPARE(d.dayOfWeek(), int(weekDaysOf(day).indexOf(d)) + 1);
            QCOMPARE(localDay(startOfDay(d)), d);
        }
        QCOMPARE(gridStartOfMonth(day).dayOfWeek(), 1);
    }

    void wireTimes_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("utc");
        QTest::newRow("microseconds truncate") << u"2026-03-05T02:00:00.123456+00:00"_s << u"2026-03-05T02:00:00.123Z"_s;
        QTest::newRow(".9999 stays in its second") << u"2026-03-05T02:00:00.9999Z"_s << u"2026-03-05T02:00:00.999Z"_s;
        QTest::newRow("+07") << u"2026-03-05T09:00:00+07"_s << u"2026-03-05T02:00:00.000Z"_s;
        QTest::newRow("+07:00") << u"2026-03-05T09:00:00+07:00"_s << u"2026-03-05T02:00:00.000Z"_s;
        QTest::newRow("+0700") << u"2026-03-05T09:00:00+0700"_s << u"2026-03-05T02:00:00.000Z"_s;
        QTest::newRow("blank for T") << u"2026-03-05 02:00:00Z"_s << u"2026-03-05T02:00:00.000Z"_s;
        QTest::newRow("bare date is local midnight") << u"2026-03-05"_s << u"2026-03-04T17:00:00.000Z"_s;
        QTest::newRow("no date") << u"soon"_s << QString();
        QTest::newRow("bad offset") << u"2026-03-05T09:00:00+7"_s << QString();
    }
    void wireTimes()
    {
        QFETCH(QString, text);
        QFETCH(QString, utc);
        const std::optional<QDateTime> t = parseWireTime(text);
        QCOMPARE(t ? wireTimeText(*t) : QString(), utc);
    }

    // Instants go out in UTC with milliseconds and Z.
    void utcEncoder()
    {
        QCOMPARE(wireTimeText(QDateTime(QDate(2026, 3, 5), QTime(9, 0), Qt::LocalTime)), u"2026-03-05T02:00:00.000Z"_s);
        QCOMPARE(wireTimeText(QDateTime(QDate(2026, 3, 5), QTime(0, 0, 0, 7), Qt::LocalTime)), u"2026-03-04T17:00:00.007Z"_s);
    }
};

QTEST_GUILESS_MAIN(TestCalendarDays)
#include "tst_calendar_days.moc"
