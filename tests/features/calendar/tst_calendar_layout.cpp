// The calendar screens' geometry and texts: the time grid's overlap layout and blocks, the slot under a
// tap, where the grid opens, the hour scale, the month-grid marks, the tile lines and when a swap is
// offered (Vietnam time).
#include "features/calendar/layout/calendar_marks.h"
#include "features/calendar/layout/time_grid_layout.h"

#include <QJsonArray>
#include <QtTest>

#include <time.h>

using namespace kv;
using namespace Qt::Literals::StringLiterals;

namespace {

// A QDate carries no time zone, so this constant can be built before initTestCase() sets TZ.
// Values that need the zone are made inside functions, which run later.
const QDate kDay(2026, 3, 5);

// Milliseconds since the epoch for a wall-clock time in the process's zone. Under the zone set in
// initTestCase(), 09:00 on kDay is 02:00 UTC.
qint64 ms(QDate d, int h, int m = 0)
{
    return QDateTime(d, QTime(h, m), Qt::LocalTime).toMSecsSinceEpoch();
}

// "09:00-11:00" on kDay, "22:00-02:00" across midnight.
EventOccurrence occ(const QString &id, const QString &span)
{
    // The span is not checked: it needs exactly one dash and two-digit hours and minutes, since
    // "HH:mm" does not parse "9:00" and an invalid QTime gives -1 for its hour.
    const QStringList parts = span.split(u'-');
    const QTime s = QTime::fromString(parts[0], u"HH:mm"_s);
    const QTime e = QTime::fromString(parts[1], u"HH:mm"_s);
    // An end at or before the start belongs to the next day, so "22:00-02:00" lasts four hours.
    // Equal times would give a full 24 hours, not an empty occurrence.
    const QDate endDay = e <= s ? kDay.addDays(1) : kDay;
    return EventOccurrence(id, ms(kDay, s.hour(), s.minute()), ms(endDay, e.hour(), e.minute()));
}

// Builds the event through CalendarEvent::fromJson(), as a row of JSON. Its times are fixed at
// 09:00 to 10:30 on kDay, even for an all-day event; tests that need other times pass them in the
// occurrence instead.
CalendarEvent makeEvent(const QString &id, const QString &title, const QJsonValue &location, const QStringList &members,
                    bool allDay = false)
{
    // The times go in as UTC text with milliseconds, so 09:00 local is written as
    // 2026-03-05T02:00:00.000Z.
    QJsonObject row{{u"id"_s, id},
                    {u"title"_s, title},
                    {u"location"_s, location},
                    {u"start_at"_s, QDateTime(kDay, QTime(9, 0), Qt::LocalTime).toUTC().toString(Qt::ISODateWithMs)},
                    {u"end_at"_s, QDateTime(kDay, QTime(10, 30), Qt::LocalTime).toUTC().toString(Qt::ISODateWithMs)},
                    {u"all_day"_s, allDay},
                    {u"created_by"_s, u"u1"_s},
                    {u"member_ids"_s, QJsonArray::fromStringList(members)},
                    {u"repeat_freq"_s, u"none"_s},
                    {u"status"_s, u"active"_s}};
    return CalendarEvent::fromJson(row).value();
}

} // namespace

// Qt Test runs each test slot once per row of the _data slot with the same name. QFETCH looks a
// column up by its name and type, so both must match the addColumn() call exactly.
class TestCalendarLayout : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        // Runs before the data slots, which already build local times. tzset() makes the C library
        // read the changed variable. Vietnam has no daylight saving, so kDay has exactly 1440
        // minutes.
        qputenv("TZ", "Asia/Ho_Chi_Minh");
        tzset();
    }

    void overlaps_data()
    {
        QTest::addColumn<QStringList>("spans");
        // "id:column/columns" for each placement, in the result's order.
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("none") << QStringList{} << QStringList{};
        // Occurrence 1 ends at 10:00 in column 1 and occurrence 2 starts at that minute, so it
        // takes column 1 again. All three report two columns, the width of their cluster.
        QTest::newRow("reuses a freed column") << QStringList{u"09:00-11:00"_s, u"09:30-10:00"_s, u"10:00-10:30"_s}
                                              << QStringList{u"0:0/2"_s, u"1:1/2"_s, u"2:1/2"_s};
        // The input is out of order and the result comes sorted by start, so id 1 is first. An end
        // equal to the next start is no overlap, so each gets the full width.
        QTest::newRow("touching: two clusters") << QStringList{u"10:00-11:00"_s, u"09:00-10:00"_s}
                                               << QStringList{u"1:0/1"_s, u"0:0/1"_s};
        QTest::newRow("three at once") << QStringList{u"09:00-10:00"_s, u"09:00-10:00"_s, u"09:15-09:45"_s}
                                      << QStringList{u"0:0/3"_s, u"1:1/3"_s, u"2:2/3"_s};
        // Occurrences 0 and 2 never meet, but both overlap 1, which ties them into one cluster.
        // Number 2 takes column 0, free since 10:00, and still shares the two-column width.
        QTest::newRow("chain keeps one cluster") << QStringList{u"09:00-10:00"_s, u"09:30-11:00"_s, u"10:30-12:00"_s}
                                                << QStringList{u"0:0/2"_s, u"1:1/2"_s, u"2:0/2"_s};
    }
    void overlaps()
    {
        QFETCH(QStringList, spans);
        QFETCH(QStringList, expected);
        QList<EventOccurrence> in;
        // The id is the position in the input, so the expected texts show both the sorting and the
        // column of each span.
        for (int i = 0; i < spans.size(); ++i)
            in.append(occ(QString::number(i), spans[i]));
        QStringList got;
        for (const OverlapPlacement &p : layoutOverlaps(in))
            got << u"%1:%2/%3"_s.arg(p.at.eventId()).arg(p.column).arg(p.columns);
        QCOMPARE(got, expected);
    }

    void block_data()
    {
        QTest::addColumn<QString>("span");
        QTest::addColumn<int>("column");
        QTest::addColumn<int>("columns");
        QTest::addColumn<qreal>("width");
        QTest::addColumn<QRectF>("rect");
        QTest::addColumn<bool>("compact");
        // One pixel stands for one minute, so 09:30 is y = 570. The widths fit a 2 px gap between
        // columns: (202 - 2) / 2 = 100, and the second column starts at 100 + 2 = 102.
        QTest::newRow("half width, second column") << u"09:30-10:00"_s << 1 << 2 << 202.0 << QRectF(102, 570, 100, 30) << false;
        // Five minutes would be 5 px high; the height is raised to 16.
        QTest::newRow("five minutes: 16 px, compact") << u"09:00-09:05"_s << 0 << 1 << 200.0 << QRectF(0, 540, 200, 16) << true;
        // Width alone can make a block compact: this one is 120 px high but 69 wide, one short of
        // the 70 that the next row accepts.
        QTest::newRow("narrow: compact") << u"09:00-11:00"_s << 0 << 1 << 69.0 << QRectF(0, 540, 69, 120) << true;
        QTest::newRow("70 wide, 30 high: full") << u"09:00-09:30"_s << 0 << 1 << 70.0 << QRectF(0, 540, 70, 30) << false;
        // 22:00 is y = 1320, and the day ends at 1440, so 120 px remain of the four hours.
        QTest::newRow("past midnight ends at 1440") << u"22:00-02:00"_s << 0 << 1 << 100.0 << QRectF(0, 1320, 100, 120) << false;
        QTest::newRow("unbounded column") << u"09:00-10:00"_s << 0 << 1 << 0.0 << QRectF(0, 540, 0, 60) << true;
    }
    void block()
    {
        QFETCH(QString, span);
        QFETCH(int, column);
        QFETCH(int, columns);
        QFETCH(qreal, width);
        QFETCH(QRectF, rect);
        QFETCH(bool, compact);
        const QHash<QString, CalendarEvent> events{{u"e"_s, makeEvent(u"e"_s, u"Họp"_s, {}, {})}};
        // The geometry comes from the occurrence's span and the title from the event found under
        // its id. The event's own 09:00 to 10:30 has no part in the expected rectangles.
        const EventBlock b = eventBlock(OverlapPlacement{occ(u"e"_s, span), column, columns}, kDay, width, events);
        QCOMPARE(QRectF(b.x, b.y, b.width, b.height), rect);
        QCOMPARE(b.compact, compact);
        QCOMPARE(b.title, u"Họp"_s);
    }

    // With no event under the id there is still a block, under a general title, so an occurrence
    // does not vanish from the grid.
    void blockOfUnknownEventAndNextDay()
    {
        const EventOccurrence late = occ(u"gone"_s, u"22:00-02:00"_s);
        const EventBlock b = eventBlock(OverlapPlacement{late, 0, 1}, kDay, 100, {});
        QCOMPARE(b.title, u"Sự kiện"_s);
        QCOMPARE(b.timeText, u"22:00"_s);
        // The next day's column starts the block at its top: the grid lists occurrences by their start
        // day, so the next day never gets it; clamped here all the same.
        const EventBlock next = eventBlock(OverlapPlacement{late, 0, 1}, kDay.addDays(1), 100, {});
        // The start lies two hours before this day's midnight, which unclamped would be y = -120.
        QCOMPARE(next.y, 0.0);
    }

    void slots_data()
    {
        QTest::addColumn<qreal>("y");
        QTest::addColumn<QDateTime>("start");
        QTest::addColumn<QDateTime>("end");
        const auto t = [](int d, int h, int m) { return QDateTime(kDay.addDays(d), QTime(h, m), Qt::LocalTime); };
        // 601 px is 10:01, taken down to the half hour that contains it.
        QTest::newRow("601 px") << 601.0 << t(0, 10, 0) << t(0, 10, 30);
        // 1435 px is 23:55, so the slot starts at 23:30 and its end is midnight of the next day,
        // not 00:00 of the same one.
        QTest::newRow("1435 px: the last slot") << 1435.0 << t(0, 23, 30) << t(1, 0, 0);
        QTest::newRow("above the top") << -20.0 << t(0, 0, 0) << t(0, 0, 30);
    }
    // Qt defines "slots" as an empty macro unless QT_NO_KEYWORDS is set, so this name compiles
    // only with the keywords off. The class uses Q_SLOTS for its section accordingly.
    void slots()
    {
        QFETCH(qreal, y);
        QFETCH(QDateTime, start);
        QFETCH(QDateTime, end);
        const auto [s, e] = slotAt(kDay, y);
        QCOMPARE(s, start);
        QCOMPARE(e, end);
    }

    // The quick-create dialog's chips: a picked start carries the end along with the span it had; a
    // picked end at or before the start becomes the start plus 30 minutes.
    void quickCreateTimes_data()
    {
        QTest::addColumn<QDateTime>("start");
        QTest::addColumn<QDateTime>("end");
        QTest::addColumn<bool>("pickStart"); // else the end is picked
        QTest::addColumn<QDateTime>("picked");
        QTest::addColumn<QDateTime>("newStart");
        QTest::addColumn<QDateTime>("newEnd");
        const auto t = [](int d, int h, int m) { return QDateTime(kDay.addDays(d), QTime(h, m), Qt::LocalTime); };
        QTest::newRow("start moved, span kept") << t(0, 10, 0) << t(0, 11, 30) << true << t(0, 14, 0) << t(0, 14, 0) << t(0, 15, 30);
        QTest::newRow("start moved past midnight") << t(0, 23, 30) << t(1, 0, 0) << true << t(0, 23, 45) << t(0, 23, 45) << t(1, 0, 15);
        QTest::newRow("start moved to another day") << t(0, 10, 0) << t(0, 10, 30) << true << t(3, 8, 0) << t(3, 8, 0) << t(3, 8, 30);
        // The old span is zero, so there is nothing to carry along and the end falls back to 30
        // minutes after the new start.
        QTest::newRow("start moved, end not after it") << t(0, 10, 0) << t(0, 10, 0) << true << t(0, 12, 0) << t(0, 12, 0) << t(0, 12, 30);
        QTest::newRow("a whole day moved") << t(0, 0, 0) << t(1, 0, 0) << true << t(5, 0, 0) << t(5, 0, 0) << t(6, 0, 0);
        QTest::newRow("end before the start") << t(0, 10, 0) << t(0, 10, 30) << false << t(0, 9, 0) << t(0, 10, 0) << t(0, 10, 30);
        QTest::newRow("end at the start") << t(0, 10, 0) << t(0, 10, 30) << false << t(0, 10, 0) << t(0, 10, 0) << t(0, 10, 30);
        QTest::newRow("end the next day") << t(0, 23, 30) << t(1, 0, 0) << false << t(1, 1, 15) << t(0, 23, 30) << t(1, 1, 15);
        // 23:45 is later on the clock than 23:30 but lies a day earlier. The comparison has to use
        // the whole date and time, and the end becomes 23:30 plus 30 minutes.
        QTest::newRow("end an earlier day") << t(0, 23, 30) << t(1, 0, 0) << false << t(-1, 23, 45) << t(0, 23, 30) << t(1, 0, 0);
    }
    void quickCreateTimes()
    {
        QFETCH(QDateTime, start);
        QFETCH(QDateTime, end);
        QFETCH(bool, pickStart);
        QFETCH(QDateTime, picked);
        QFETCH(QDateTime, newStart);
        QFETCH(QDateTime, newEnd);
        if (pickStart) {
            const auto [s, e] = quickCreateStartPicked(start, end, picked);
            QCOMPARE(s, newStart);
            QCOMPARE(e, newEnd);
        } else {
            // Picking an end returns only the end, so newStart is not compared here; those rows
            // just repeat the start.
            QCOMPARE(quickCreateEndPicked(start, picked), newEnd);
        }
    }

    void initialScroll_data()
    {
        QTest::addColumn<bool>("todayShown");
        QTest::addColumn<QTime>("now");
        QTest::addColumn<qreal>("maxExtent");
        QTest::addColumn<qreal>("expected");
        QTest::newRow("no today: 08:00") << false << QTime(1, 30) << 2000.0 << 480.0;
        // Together with the 23:40 row this fits a view opening two hours above the current full
        // hour: 23 - 2 = 21, or 1260 px, while 1 - 2 falls below zero and stops at the top.
        QTest::newRow("01:30: top") << true << QTime(1, 30) << 2000.0 << 0.0;
        QTest::newRow("23:40: 21:00") << true << QTime(23, 40) << 2000.0 << 1260.0;
        // The wanted 1260 px exceeds what can be scrolled, so the maximum extent wins.
        QTest::newRow("23:40: the maximum extent") << true << QTime(23, 40) << 900.0 << 900.0;
    }
    void initialScroll()
    {
        QFETCH(bool, todayShown);
        QFETCH(QTime, now);
        QFETCH(qreal, maxExtent);
        QFETCH(qreal, expected);
        // Without today, the only day shown is three days after "now", and the time of day in the
        // row must have no effect.
        const QList<QDate> days{todayShown ? kDay : kDay.addDays(3)};
        QCOMPARE(initialScrollY(days, QDateTime(kDay, now, Qt::LocalTime), maxExtent), expected);
    }

    void hourLabels()
    {
        // Midnight has no label. Noon is "12 CH" and 13 starts again at 1, as on a 12-hour clock.
        QCOMPARE(hourLabel(0), QString());
        QCOMPARE(hourLabel(1), u"1 SA"_s);
        QCOMPARE(hourLabel(11), u"11 SA"_s);
        QCOMPARE(hourLabel(12), u"12 CH"_s);
        QCOMPARE(hourLabel(13), u"1 CH"_s);
        QCOMPARE(hourLabel(23), u"11 CH"_s);
    }

    void marks_data()
    {
        QTest::addColumn<bool>("full");
        QTest::addColumn<QString>("status");
        QTest::addColumn<bool>("cancelled");
        QTest::addColumn<QStringList>("labels");
        QTest::addColumn<QColor>("dutyColor");
        // The duty comes before the events. The all-day event is still labelled 00:00, and the
        // 09:30 one gets the general title because its id is not in the events map.
        QTest::newRow("full, done") << true << u"confirmed_done"_s << false
                                    << QStringList{u"📋 Trực nhật: Bình"_s, u"00:00  Đào tạo"_s, u"09:30  Sự kiện"_s}
                                    << QColor(0xFF0E9F5Du);
        QTest::newRow("compact, missed, cancelled") << false << u"confirmed_missed"_s << true
                                                    << QStringList{u"📋 Bình"_s, u"00:00"_s, u"09:30"_s} << QColor(0xFFDC2626u);
        QTest::newRow("reported: amber") << false << u"done_reported"_s << false
                                         << QStringList{u"📋 Bình"_s, u"00:00"_s, u"09:30"_s} << QColor(0xFFD97706u);
        // An absent status gives the same amber as a reported one; only the two confirmed results
        // have colours of their own.
        QTest::newRow("no status: amber") << false << QString() << false
                                          << QStringList{u"📋 Bình"_s, u"00:00"_s, u"09:30"_s} << QColor(0xFFD97706u);
    }
    void marks()
    {
        QFETCH(bool, full);
        QFETCH(QString, status);
        QFETCH(bool, cancelled);
        QFETCH(QStringList, labels);
        QFETCH(QColor, dutyColor);
        const QHash<QString, CalendarEvent> events{{u"t"_s, makeEvent(u"t"_s, u"Đào tạo"_s, {}, {}, true)}};
        const CalendarDutyMark duty{u"u2"_s, u"Bình"_s, cancelled,
                                    status.isEmpty() ? std::nullopt : std::optional<QString>(status)};
        const QList<DayMarkView> marks = dayMarks(full ? MarkGrid::Full : MarkGrid::Compact, duty, u"r1"_s,
                                                  {occ(u"t"_s, u"00:00-23:59"_s), occ(u"x"_s, u"09:30-10:00"_s)}, events);
        QStringList got;
        for (const DayMarkView &m : marks)
            got << m.label;
        QCOMPARE(got, labels);
        // A failed QCOMPARE leaves the function, so once the labels match, the list is known to
        // hold the marks indexed here.
        QCOMPARE(marks[0].color, dutyColor);
        QCOMPARE(marks[0].struck, cancelled);
        // Cancelling the duty strikes its own mark only; the day's events stay as they are.
        QVERIFY(!marks[1].struck);
        // Only the full grid's marks carry a route. The duty leads to the roster id passed in, an
        // event to its own id.
        QCOMPARE(marks[0].route, full ? u"/duty-roster/r1"_s : QString());
        QCOMPARE(marks[1].route, full ? u"/calendar/t"_s : QString());
    }

    void tileLines_data()
    {
        QTest::addColumn<QJsonValue>("location");
        QTest::addColumn<QStringList>("members");
        QTest::addColumn<QString>("meta");
        // A single participant is not counted, so without a place the line is empty.
        QTest::newRow("one participant, no place") << QJsonValue() << QStringList{u"a"_s} << QString();
        QTest::newRow("three people") << QJsonValue() << QStringList{u"a"_s, u"b"_s, u"c"_s} << u"3 người"_s;
        QTest::newRow("blank place") << QJsonValue(u"   "_s) << QStringList{u"a"_s, u"b"_s} << u"2 người"_s;
        // The place is trimmed, and the separator appears only when both parts are there.
        QTest::newRow("place and people") << QJsonValue(u" Phòng họp "_s) << QStringList{u"a"_s, u"b"_s}
                                          << u"📍 Phòng họp · 2 người"_s;
    }
    void tileLines()
    {
        QFETCH(QJsonValue, location);
        QFETCH(QStringList, members);
        QFETCH(QString, meta);
        const CalendarEvent e = makeEvent(u"e"_s, u"<b>x</b>"_s, location, members);
        QCOMPARE(tileMetaText(e), meta);
        QCOMPARE(tileTimeText(e, occ(u"e"_s, u"09:00-10:30"_s)), u"09:00 – 10:30"_s);
        // The all-day flag decides the text, whatever times the occurrence has.
        QCOMPARE(tileTimeText(makeEvent(u"a"_s, u"a"_s, {}, {}, true), occ(u"a"_s, u"00:00-23:59"_s)), u"Cả ngày"_s);
    }

    void swap_data()
    {
        QTest::addColumn<bool>("active");
        QTest::addColumn<QString>("userId");
        QTest::addColumn<bool>("cancelled");
        QTest::addColumn<int>("dayOffset");
        QTest::addColumn<bool>("offered");
        // Offset 0 is today, which still counts as coming. Each row below breaks just one of the
        // conditions, so a dropped check shows up by name.
        QTest::newRow("own coming day") << true << u"me"_s << false << 0 << true;
        QTest::newRow("past day") << true << u"me"_s << false << -1 << false;
        QTest::newRow("cancelled day") << true << u"me"_s << true << 2 << false;
        QTest::newRow("another person's day") << true << u"u2"_s << false << 2 << false;
        QTest::newRow("roster not active") << false << u"me"_s << false << 2 << false;
    }
    void swap()
    {
        QFETCH(bool, active);
        QFETCH(QString, userId);
        QFETCH(bool, cancelled);
        QFETCH(int, dayOffset);
        QFETCH(bool, offered);
        const CalendarDutyMark mark{userId, u"X"_s, cancelled, std::nullopt};
        QCOMPARE(swapOffered(active, mark, u"me"_s, kDay.addDays(dayOffset), kDay), offered);
        // A day without a duty mark offers no swap, even with the roster active.
        QVERIFY(!swapOffered(active, std::nullopt, u"me"_s, kDay, kDay));
    }
};

// The colours and rectangles are plain values, so a core application is enough and the test needs
// no display.
QTEST_GUILESS_MAIN(TestCalendarLayout)
#include "tst_calendar_layout.moc"
