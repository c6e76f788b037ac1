// The manage-occurrences sheet's working copy: which coming occurrences are listed, the note of the
// rest, flipping, which list a change goes to, and the sheet's date and time texts.
#include "features/calendar/pickers/occurrence_choice.h"

#include <QJsonArray>
#include <QtTest>

#include <time.h>

namespace tst_occurrence_choice {

using namespace kv;
using namespace Qt::Literals::StringLiterals;

namespace {

QDateTime at(int m, int d, int h, int min = 0)
{
    return QDateTime(QDate(2026, m, d), QTime(h, min), Qt::LocalTime);
}

QString wire(const QDateTime &t)
{
    return t.toUTC().toString(Qt::ISODateWithMs);
}

CalendarEvent series(const QDateTime &start, const QDateTime &end, const QString &freq, const QJsonValue &until = QJsonValue(),
                     bool allDay = false)
{
    return CalendarEvent::fromJson(QJsonObject{{u"id"_s, u"e1"_s},
                                               {u"title"_s, u"Giao ban"_s},
                                               {u"start_at"_s, wire(start)},
                                               {u"end_at"_s, wire(end)},
                                               {u"all_day"_s, allDay},
                                               {u"created_by"_s, u"u1"_s},
                                               {u"member_ids"_s, QJsonArray()},
                                               {u"repeat_freq"_s, freq},
                                               {u"repeat_interval"_s, 1},
                                               {u"repeat_until"_s, until},
                                               {u"status"_s, u"active"_s}})
        .value();
}

} // namespace

class TestOccurrenceChoice : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        qputenv("TZ", "Asia/Ho_Chi_Minh");
        tzset();
    }

    // An endless daily series: 60 rows and the rest of the 365-day window in the note. One that began
    // today before now is not listed.
    void endlessDaily()
    {
        const QDateTime now = at(3, 5, 9, 30);
        OccurrenceChoice c(series(at(3, 1, 9), at(3, 1, 10), u"daily"_s), {}, now);
        QCOMPARE(c.rows().size(), 60);
        QCOMPARE(c.rows().first().start(), at(3, 6, 9));
        // The window ends at today + 365 days, 00:00: tomorrow … day 364, 364 occurrences, 60 shown.
        QCOMPARE(c.hidden(), 364 - 60);
        QCOMPARE(c.hiddenNote(), u"Chỉ hiện 60 buổi gần nhất (còn 304 buổi nữa)."_s);
        // One later today is listed.
        OccurrenceChoice later(series(at(3, 1, 11), at(3, 1, 12), u"daily"_s), {}, now);
        QCOMPARE(later.rows().first().start(), at(3, 5, 11));
    }

    void finishedSeries()
    {
        OccurrenceChoice c(series(at(2, 1, 9), at(2, 1, 10), u"weekly"_s, wire(at(2, 20, 0))), {}, at(3, 5, 9));
        QVERIFY(c.rows().isEmpty());
        QCOMPARE(c.hidden(), 0);
        QVERIFY(c.hiddenNote().isEmpty());
    }

    // The series' last day is listed whole.
    void untilDayIncluded()
    {
        OccurrenceChoice c(series(at(3, 2, 9), at(3, 2, 10), u"daily"_s, wire(at(3, 10, 0))), {}, at(3, 5, 12));
        QCOMPARE(c.rows().size(), 5); // 6th … 10th
        QCOMPARE(c.rows().last().start(), at(3, 10, 9));
    }

    void flipping()
    {
        const CalendarEvent e = series(at(3, 1, 9), at(3, 1, 10), u"daily"_s);
        // The 7th is skipped on the backend.
        OccurrenceChoice c(e, {at(3, 7, 9)}, at(3, 5, 12));
        QVERIFY(!c.willSkip(0));
        QVERIFY(c.willSkip(1));
        QVERIFY(c.summary().isEmpty());
        c.toggle(0);
        c.toggle(0);
        QVERIFY(!c.changed(0));
        QVERIFY(c.changes().isEmpty());
        c.toggle(1); // held skipped: restore
        c.toggle(2); // takes place: skip
        c.toggle(3);
        QVERIFY(!c.willSkip(1));
        QVERIFY(c.willSkip(2));
        const OccurrenceChanges changes = c.changes();
        QCOMPARE(changes.restore, (QList<QDateTime>{at(3, 7, 9)}));
        QCOMPARE(changes.skip, (QList<QDateTime>{at(3, 8, 9), at(3, 9, 9)}));
        QCOMPARE(c.summary(), u"Bỏ 2 buổi · Mở lại 1 buổi"_s);
        QCOMPARE(occurrenceListText(changes.skip), u"08/03, 09/03"_s);
    }

    void texts()
    {
        QCOMPARE(occurrenceDayText(at(3, 5, 9)), u"T5, 05/03/2026"_s);
        QCOMPARE(occurrenceDayText(at(3, 8, 9)), u"CN, 08/03/2026"_s);
        QCOMPARE(occurrenceTimeText(series(at(3, 1, 9), at(3, 1, 10, 30), u"daily"_s), at(3, 5, 9)), u"09:00 – 10:30"_s);
        QCOMPARE(occurrenceTimeText(series(at(3, 1, 23), at(3, 2, 1), u"daily"_s), at(3, 5, 23)), u"23:00 → 06/03 01:00"_s);
        QCOMPARE(occurrenceTimeText(series(at(3, 1, 0), at(3, 2, 0), u"daily"_s, QJsonValue(), true), at(3, 5, 0)), u"Cả ngày"_s);
    }
};

} // namespace tst_occurrence_choice

QTEST_GUILESS_MAIN(tst_occurrence_choice::TestOccurrenceChoice)
#include "tst_occurrence_choice.moc"
