// The recurrence engine: expansion of one-off and repeating events over a range (month ends, leap years,
// until days, skips by exact instant, long occurrences, the candidate cap), in Vietnam time.
#include "features/calendar/models/calendar_event.h"
#include "features/calendar/models/recurrence.h"

#include <QtTest>

#include <time.h>

// The test table stores its cells by metatype. The macro specialises a global Qt template, so it
// has to stand outside the namespaces below.
Q_DECLARE_METATYPE(QList<QDateTime>)

namespace tst_recurrence {

using namespace kv;
using namespace Qt::Literals::StringLiterals;

namespace {

// Builds local time, so it means Vietnam time only once initTestCase() has set the zone. Qt Test
// runs that before it asks for any data rows.
QDateTime at(int y, int mo, int d, int h = 0, int mi = 0, int s = 0)
{
    return QDateTime(QDate(y, mo, d), QTime(h, mi, s), Qt::LocalTime);
}

// Turns occurrences into local wall-clock text, so a failed comparison shows readable dates.
// Seconds are left out.
QStringList starts(const QList<EventOccurrence> &list)
{
    QStringList out;
    for (const EventOccurrence &o : list)
        out << o.start().toString(u"yyyy-MM-dd HH:mm"_s);
    return out;
}

} // namespace

// Most rules are rows of one table run by expand(), which calls the engine directly. The other
// cases cover what lies around it: an event expanding its own fields, the reading of the interval,
// and the limit on the work of one call.
class TestRecurrence : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        // Vietnam is UTC+7 without daylight saving, so the expected wall times hold on any
        // machine. tzset() makes the C library take up the changed variable.
        qputenv("TZ", "Asia/Ho_Chi_Minh");
        tzset();
    }

    void expand_data()
    {
        QTest::addColumn<QDateTime>("start");
        QTest::addColumn<QDateTime>("end");
        QTest::addColumn<QString>("freq");
        QTest::addColumn<int>("interval");
        QTest::addColumn<QDateTime>("until");
        QTest::addColumn<QList<QDateTime>>("skipped");
        QTest::addColumn<QDateTime>("from");
        QTest::addColumn<QDateTime>("to");
        QTest::addColumn<QStringList>("expected");
        // An invalid date stands for "no last day"; expand() turns it into an empty optional.
        const QDateTime none;
        const QList<QDateTime> noSkips;

        // Each year is counted from the original start, not from the previous occurrence. That is
        // why 28 February in 2025 to 2027 becomes the 29th again in 2028. The range opens on 1
        // March 2024, after the first occurrence.
        QTest::newRow("yearly from 29 February")
            << at(2024, 2, 29, 9) << at(2024, 2, 29, 10) << u"yearly"_s << 1 << none << noSkips << at(2024, 3, 1)
            << at(2028, 12, 31) << QStringList{u"2025-02-28 09:00"_s, u"2026-02-28 09:00"_s, u"2027-02-28 09:00"_s, u"2028-02-29 09:00"_s};
        // One month after 31 January is cut to 28 February, two months after it is 31 March, three
        // is 30 April. Stepping on from the shortened February date would give 28 March instead.
        QTest::newRow("monthly from 31 January keeps its day")
            << at(2026, 1, 31, 9) << at(2026, 1, 31, 10) << u"monthly"_s << 1 << none << noSkips << at(2026, 2, 1)
            << at(2026, 4, 30, 23, 59) << QStringList{u"2026-02-28 09:00"_s, u"2026-03-31 09:00"_s, u"2026-04-30 09:00"_s};
        // October plus 5 months is March, plus 10 is August; plus 15 is January 2027, past the
        // range.
        QTest::newRow("monthly across the year, interval 5")
            << at(2025, 10, 31, 8) << at(2025, 10, 31, 9) << u"monthly"_s << 5 << none << noSkips << at(2025, 11, 1)
            << at(2026, 12, 31) << QStringList{u"2026-03-31 08:00"_s, u"2026-08-31 08:00"_s};
        // The last day is given as 10 March 00:00, yet the 09:00 occurrence of that day counts:
        // the limit is the day, not the instant.
        QTest::newRow("daily until: the until day is in, the next out")
            << at(2026, 3, 8, 9) << at(2026, 3, 8, 10) << u"daily"_s << 1 << at(2026, 3, 10) << noSkips << at(2026, 3, 1)
            << at(2026, 3, 31) << QStringList{u"2026-03-08 09:00"_s, u"2026-03-09 09:00"_s, u"2026-03-10 09:00"_s};
        // Here the last occurrence starts at the very instant of the limit, which must not shut it
        // out.
        QTest::newRow("all-day daily until")
            << at(2026, 3, 8) << at(2026, 3, 8, 23, 59) << u"daily"_s << 1 << at(2026, 3, 10) << noSkips << at(2026, 3, 1)
            << at(2026, 3, 31) << QStringList{u"2026-03-08 00:00"_s, u"2026-03-09 00:00"_s, u"2026-03-10 00:00"_s};
        // The first occurrence gets no exemption from the last day, so the series is empty.
        QTest::newRow("until before the start") << at(2026, 3, 10, 9) << at(2026, 3, 10, 10) << u"daily"_s << 1
                                                << at(2026, 3, 5) << noSkips << at(2026, 3, 1) << at(2026, 3, 31) << QStringList{};
        // Skips apply to events that do not repeat as well.
        QTest::newRow("one-off skipped") << at(2026, 3, 5, 9) << at(2026, 3, 5, 10) << u"none"_s << 1 << none
                                         << QList<QDateTime>{at(2026, 3, 5, 9)} << at(2026, 3, 1) << at(2026, 3, 31) << QStringList{};
        // A skip hides an occurrence only when its start matches to the millisecond.
        QTest::newRow("skip 1 ms off hides nothing")
            << at(2026, 3, 5, 9) << at(2026, 3, 5, 10) << u"none"_s << 1 << none
            << QList<QDateTime>{at(2026, 3, 5, 9).addMSecs(1)} << at(2026, 3, 1) << at(2026, 3, 31) << QStringList{u"2026-03-05 09:00"_s};
        QTest::newRow("daily with one skip")
            << at(2026, 3, 1, 9) << at(2026, 3, 1, 10) << u"daily"_s << 1 << none << QList<QDateTime>{at(2026, 3, 2, 9)}
            << at(2026, 3, 1) << at(2026, 3, 3, 23, 59) << QStringList{u"2026-03-01 09:00"_s, u"2026-03-03 09:00"_s};
        // An occurrence belongs to the range when it overlaps it, even if it started earlier.
        QTest::newRow("begun the day before the range")
            << at(2026, 4, 30, 22) << at(2026, 5, 1, 2) << u"none"_s << 1 << none << noSkips << at(2026, 5, 1)
            << at(2026, 5, 1, 23, 59) << QStringList{u"2026-04-30 22:00"_s};
        // The end is inclusive: an event ending at 00:00 on 1 May still counts for a range that
        // opens at that instant.
        QTest::newRow("ends exactly at the range start")
            << at(2026, 4, 30, 22) << at(2026, 5, 1) << u"none"_s << 1 << none << noSkips << at(2026, 5, 1)
            << at(2026, 5, 1, 23, 59) << QStringList{u"2026-04-30 22:00"_s};
        // A step of zero would stay on 1 March, so the engine moves one day at a time instead.
        QTest::newRow("interval 0 counts as 1")
            << at(2026, 3, 1, 9) << at(2026, 3, 1, 10) << u"daily"_s << 0 << none << noSkips << at(2026, 3, 1)
            << at(2026, 3, 3, 23, 59) << QStringList{u"2026-03-01 09:00"_s, u"2026-03-02 09:00"_s, u"2026-03-03 09:00"_s};
        QTest::newRow("every other Monday")
            << at(2026, 3, 2, 9) << at(2026, 3, 2, 10) << u"weekly"_s << 2 << none << noSkips << at(2026, 3, 1)
            << at(2026, 3, 31) << QStringList{u"2026-03-02 09:00"_s, u"2026-03-16 09:00"_s, u"2026-03-30 09:00"_s};
        // Four-day occurrences: the one of 7 March still runs at 11 March 00:00.
        QTest::newRow("long occurrences begun before the range")
            << at(2026, 3, 1, 9) << at(2026, 3, 5, 9) << u"daily"_s << 1 << none << noSkips << at(2026, 3, 11)
            << at(2026, 3, 11, 23, 59, 59)
            << QStringList{u"2026-03-07 09:00"_s, u"2026-03-08 09:00"_s, u"2026-03-09 09:00"_s, u"2026-03-10 09:00"_s, u"2026-03-11 09:00"_s};
        // Each occurrence lasts 15 days and they start 14 days apart. The one of 2 February ended
        // on 17 February, the one of 16 February runs until 3 March, and the next starts on 2
        // March, after the range.
        QTest::newRow("long weekly occurrence, interval 2")
            << at(2026, 1, 5, 8) << at(2026, 1, 20, 8) << u"weekly"_s << 2 << none << noSkips << at(2026, 3, 1)
            << at(2026, 3, 1, 23, 59) << QStringList{u"2026-02-16 08:00"_s};
        // Only one start comes back for a whole month, so the unknown word does not act as a daily
        // or other repeat.
        QTest::newRow("unknown frequency is a one-off")
            << at(2026, 3, 5, 9) << at(2026, 3, 5, 10) << u"hourly"_s << 1 << none << noSkips << at(2026, 3, 1)
            << at(2026, 3, 31) << QStringList{u"2026-03-05 09:00"_s};
        // Intervals past the bound read as the bound, so the expansion's arithmetic stays in range.
        QTest::newRow("yearly, interval 292471209")
            << at(2026, 3, 5, 9) << at(2026, 3, 5, 10) << u"yearly"_s << 292471209 << none << noSkips << at(2026, 3, 1)
            << at(2026, 12, 31) << QStringList{u"2026-03-05 09:00"_s};
        // The first occurrence is over long before March 2027, and the bounded step puts no other
        // one into the range.
        QTest::newRow("daily, interval one billion, range after the start")
            << at(2026, 3, 5, 9) << at(2026, 3, 5, 10) << u"daily"_s << 1000000000 << none << noSkips << at(2027, 3, 1)
            << at(2027, 12, 31) << QStringList{};
        // The event starts one minute after the range closes.
        QTest::newRow("one-off after the range") << at(2026, 4, 1) << at(2026, 4, 1, 1) << u"none"_s << 1 << none << noSkips
                                                 << at(2026, 3, 1) << at(2026, 3, 31, 23, 59) << QStringList{};
    }
    // Builds the rule and the skip set from a row, then checks the starts as text and the rest of
    // each occurrence in the loop.
    void expand()
    {
        QFETCH(QDateTime, start);
        QFETCH(QDateTime, end);
        QFETCH(QString, freq);
        QFETCH(int, interval);
        QFETCH(QDateTime, until);
        QFETCH(QList<QDateTime>, skipped);
        QFETCH(QDateTime, from);
        QFETCH(QDateTime, to);
        QFETCH(QStringList, expected);
        QSet<qint64> skips;
        // The engine takes skips as milliseconds since the epoch, which makes the match
        // independent of how the time was written.
        for (const QDateTime &s : skipped)
            skips.insert(s.toMSecsSinceEpoch());
        const EventRecurrence rule(freq, interval, until.isValid() ? std::optional<QDateTime>(until) : std::nullopt);
        const QList<EventOccurrence> list = expandOccurrences(start, end, u"e1"_s, rule, skips, OccurrenceRange::between(from, to));
        QCOMPARE(starts(list), expected);
        // Besides its start, an occurrence has to carry the event's id and the full length of the
        // original, also where a month end moved its day.
        for (const EventOccurrence &o : list) {
            QCOMPARE(o.eventId(), u"e1"_s);
            QCOMPARE(o.endMs() - o.startMs(), end.toMSecsSinceEpoch() - start.toMSecsSinceEpoch());
        }
    }

    // A cancelled event has no occurrences; an active one expands over its own fields.
    void occurrencesInFollowsTheStatus()
    {
        // 02:00 UTC is 09:00 in Vietnam. The row names neither an interval nor a status, and still
        // expands daily: the 5th, 6th and 7th, as the range includes its last day.
        QJsonObject row{{u"id"_s, u"e1"_s}, {u"created_by"_s, u"u1"_s}, {u"start_at"_s, u"2026-03-05T02:00:00Z"_s},
                        {u"end_at"_s, u"2026-03-05T03:00:00Z"_s}, {u"repeat_freq"_s, u"daily"_s}};
        const OccurrenceRange march = OccurrenceRange::days(QDate(2026, 3, 1), QDate(2026, 3, 7));
        QCOMPARE(CalendarEvent::fromJson(row).value().occurrencesIn(march).size(), 3);
        // The skip is the 6th at 09:00 local time, the same instant as 02:00 UTC, which leaves the
        // 5th and the 7th.
        QCOMPARE(CalendarEvent::fromJson(row).value().occurrencesIn(march, {at(2026, 3, 6, 9).toMSecsSinceEpoch()}).size(), 2);
        row.insert(u"status"_s, u"cancelled"_s);
        QVERIFY(CalendarEvent::fromJson(row).value().occurrencesIn(march).isEmpty());
    }

    // The interval as the event reader keeps it: a mistyped one fails the row, a huge one is bounded.
    void intervalRead_data()
    {
        QTest::addColumn<QJsonValue>("value");
        // An expected -1 marks a value that must make the whole rule fail to read; no row expects
        // -1 as a real interval.
        QTest::addColumn<int>("interval");
        QTest::newRow("2") << QJsonValue(2) << 2;
        // A fraction is cut off, not rounded.
        QTest::newRow("2.9") << QJsonValue(2.9) << 2;
        // The reader leaves zero as it is; only the expansion treats it as 1.
        QTest::newRow("0 kept") << QJsonValue(0) << 0;
        QTest::newRow("292471209") << QJsonValue(292471209) << EventRecurrence::kMaxInterval;
        QTest::newRow("1e300") << QJsonValue(1e300) << EventRecurrence::kMaxInterval;
        // Negative values have a lower bound of their own and are not raised to 1 here.
        QTest::newRow("-1e300") << QJsonValue(-1e300) << -1000000000;
        // A null reads as the default of 1, unlike a value of the wrong type.
        QTest::newRow("null") << QJsonValue() << 1;
        // Digits inside a string are not converted: the type alone makes the read fail.
        QTest::newRow("text") << QJsonValue(u"2"_s) << -1;
    }
    void intervalRead()
    {
        QFETCH(QJsonValue, value);
        QFETCH(int, interval);
        const Result<EventRecurrence> rule =
            EventRecurrence::fromRow({{u"repeat_freq"_s, u"yearly"_s}, {u"repeat_interval"_s, value}});
        QCOMPARE(rule.ok(), interval != -1);
        if (rule.ok())
            QCOMPARE(rule.value().interval(), interval);
    }

    // One call examines at most 500 candidates, however wide the range.
    void candidateCap()
    {
        const EventRecurrence daily(u"daily"_s, 1, std::nullopt);
        const QList<EventOccurrence> list = expandOccurrences(at(2020, 1, 1, 9), at(2020, 1, 1, 10), u"e1"_s, daily, {},
                                                              OccurrenceRange::between(at(2020, 1, 1), at(2025, 1, 1)));
        // The range holds five years of days, but the list stops after 500 without any sign that
        // it was cut. Day 500 lies 499 days after 1 January 2020: 366 lead to 1 January 2021, and
        // 133 more to 14 May.
        QCOMPARE(list.size(), 500);
        QCOMPARE(list.last().start(), at(2021, 5, 14, 9));
    }

    // The walk starts near the range however old the series is.
    void estimateKeepsOldSeriesCheap()
    {
        // March 2026 is more than 9,500 days after this start. Counting from the first day would
        // use up the 500 candidates long before the range, so finding all 31 days shows that the
        // walk jumps ahead.
        const EventRecurrence daily(u"daily"_s, 1, std::nullopt);
        const QList<EventOccurrence> list = expandOccurrences(at(2000, 1, 1, 9), at(2000, 1, 1, 10), u"e1"_s, daily, {},
                                                              OccurrenceRange::days(QDate(2026, 3, 1), QDate(2026, 3, 31)));
        QCOMPARE(list.size(), 31);
        QCOMPARE(recurrence::daysInMonth(2024, 2), 29);
        // 2100 is divisible by 100 but not by 400, so it is not a leap year.
        QCOMPARE(recurrence::daysInMonth(2100, 2), 28);
        QCOMPARE(recurrence::daysInMonth(2025, 12), 31);
    }
};

} // namespace tst_recurrence

QTEST_GUILESS_MAIN(tst_recurrence::TestRecurrence)
#include "tst_recurrence.moc"
