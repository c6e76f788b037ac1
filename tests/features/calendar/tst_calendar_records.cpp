// The calendar event record read from its row, its time text, colour and category label, and the summary
// of a repetition rule: pure data, in Vietnam time (UTC+7, no daylight saving).
#include "features/calendar/models/calendar_event.h"
#include "features/calendar/models/recurrence.h"

#include <QJsonArray>
#include <QtTest>

#include <time.h>

using namespace kv;
using namespace Qt::Literals::StringLiterals;

namespace {

// Checks how one event row in JSON turns into a record, and how that record's times, colour,
// category and repetition are shown as text. The row built here is valid, and patched() changes
// single keys of it, so a failing case points at the key it changed. The reading tests pass the
// patched row to CalendarEvent::fromJson and compare one value picked out by field(); the others
// call the formatting functions directly. Expected texts are in local time, so initTestCase has to
// set the time zone before a data table builds its dates.
QJsonObject baseRow()
{
    return QJsonObject{{u"id"_s, u"e1"_s},
                       {u"title"_s, u"Họp giao ban"_s},
                       {u"start_at"_s, u"2026-03-05T02:00:00+00:00"_s},
                       {u"end_at"_s, u"2026-03-05T03:30:00+00:00"_s},
                       {u"all_day"_s, false},
                       {u"created_by"_s, u"u1"_s},
                       {u"member_ids"_s, QJsonArray{u"u2"_s}},
                       {u"repeat_freq"_s, u"none"_s},
                       {u"repeat_interval"_s, 1},
                       {u"repeat_until"_s, QJsonValue()},
                       {u"status"_s, u"active"_s},
                       {u"category"_s, u"meeting"_s},
                       {u"created_at"_s, u"2026-03-01T00:00:00+00:00"_s},
                       {u"creator"_s, QJsonObject{{u"id"_s, u"u1"_s}, {u"display_name"_s, u"An"_s}, {u"avatar_url"_s, QJsonValue()}}}};
}

// A patch value that removes the key (a QJsonObject cannot hold an undefined value).
const QString kRemove = u"<absent>"_s;

// Works on a fresh copy of the base row, so cases don't affect each other. A JSON null in the
// patch is stored as null and only the kRemove text deletes the key, which lets a table tell a
// null field from an absent one. Keys the base row lacks, such as "location", are added.
QJsonObject patched(const QJsonObject &patch)
{
    QJsonObject row = baseRow();
    for (auto it = patch.begin(); it != patch.end(); ++it) {
        if (it.value() == QJsonValue(kRemove))
            row.remove(it.key());
        else
            row.insert(it.key(), it.value());
    }
    return row;
}

// Turns the chosen property into text so that one table with a string column can check booleans,
// numbers, lists and optional values. The names are the test's own, not the JSON keys: "allDay"
// here is "all_day" in the row.
QString field(const CalendarEvent &e, const QString &name)
{
    if (name == u"category")
        return e.category();
    if (name == u"allDay")
        return e.allDay() ? u"true"_s : u"false"_s;
    if (name == u"members")
        return e.memberIds().join(u',');
    if (name == u"interval")
        return QString::number(e.recurrence().interval());
    if (name == u"freq")
        return e.recurrence().frequency();
    // An absent end date reads as "none", so the optional is dereferenced only when it holds a
    // value.
    if (name == u"until")
        return e.recurrence().until() ? e.recurrence().until()->toString(u"yyyy-MM-dd HH:mm"_s) : u"none"_s;
    if (name == u"title")
        return e.title();
    if (name == u"status")
        return e.status();
    if (name == u"creator")
        return e.creator() ? e.creator()->displayName() : u"none"_s;
    // Keeps the milliseconds, unlike "until"; the truncated fraction case depends on seeing them.
    if (name == u"start")
        return e.start().toString(u"yyyy-MM-dd HH:mm:ss.zzz"_s);
    // A misspelt name in a table gives "?" and so fails its comparison.
    return u"?"_s;
}

// The result depends on the process time zone at the time of the call. Qt Test runs initTestCase
// before the data functions, so their dates are already at UTC+7.
QDateTime local(int y, int mo, int d, int h = 0, int mi = 0)
{
    return QDateTime(QDate(y, mo, d), QTime(h, mi), Qt::LocalTime);
}

} // namespace

class TestCalendarRecords : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        qputenv("TZ", "Asia/Ho_Chi_Minh");
        // Makes the C library take up the changed TZ variable, since it may already have read the
        // old one.
        tzset();
    }

    // These values are odd, yet the row must still be read. Mostly a fallback replaces the value,
    // but an unknown frequency and an interval of 0 are kept as they came. Compare
    // badRowsFailTheWholeList_data, where other wrong types for some of the same keys are errors:
    // a null title gets a default text, a numeric one fails.
    void lenientFields_data()
    {
        QTest::addColumn<QJsonObject>("patch");
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("expected");
        // Category codes match by exact case: "meeting" is a code, "Meeting" is not.
        QTest::newRow("category Meeting") << QJsonObject{{u"category"_s, u"Meeting"_s}} << u"category"_s << u"other"_s;
        QTest::newRow("category number") << QJsonObject{{u"category"_s, 3}} << u"category"_s << u"other"_s;
        QTest::newRow("category missing") << QJsonObject{{u"category"_s, kRemove}} << u"category"_s << u"other"_s;
        QTest::newRow("category kept") << QJsonObject{{u"category"_s, u"internal_event"_s}} << u"category"_s << u"internal_event"_s;
        // Only the JSON value true counts as all day; the text "true" and the number 1 do not.
        QTest::newRow("all_day text") << QJsonObject{{u"all_day"_s, u"true"_s}} << u"allDay"_s << u"false"_s;
        QTest::newRow("all_day 1") << QJsonObject{{u"all_day"_s, 1}} << u"allDay"_s << u"false"_s;
        QTest::newRow("all_day true") << QJsonObject{{u"all_day"_s, true}} << u"allDay"_s << u"true"_s;
        QTest::newRow("member ids as text") << QJsonObject{{u"member_ids"_s, QJsonArray{1, u"u2"_s}}} << u"members"_s << u"1,u2"_s;
        QTest::newRow("member ids null") << QJsonObject{{u"member_ids"_s, QJsonValue()}} << u"members"_s << QString();
        QTest::newRow("interval truncated") << QJsonObject{{u"repeat_interval"_s, 2.9}} << u"interval"_s << u"2"_s;
        QTest::newRow("interval null") << QJsonObject{{u"repeat_interval"_s, QJsonValue()}} << u"interval"_s << u"1"_s;
        QTest::newRow("interval 0 kept") << QJsonObject{{u"repeat_interval"_s, 0}} << u"interval"_s << u"0"_s;
        QTest::newRow("until no date") << QJsonObject{{u"repeat_until"_s, u"soon"_s}} << u"until"_s << u"none"_s;
        QTest::newRow("until number") << QJsonObject{{u"repeat_until"_s, 5}} << u"until"_s << u"none"_s;
        // 17:00 UTC plus seven hours is midnight of the next day, so the local date is 10 March
        // although the text says 9 March.
        QTest::newRow("until instant, local") << QJsonObject{{u"repeat_until"_s, u"2026-03-09T17:00:00Z"_s}} << u"until"_s
                                              << u"2026-03-10 00:00"_s;
        QTest::newRow("freq unknown kept") << QJsonObject{{u"repeat_freq"_s, u"hourly"_s}} << u"freq"_s << u"hourly"_s;
        QTest::newRow("freq null") << QJsonObject{{u"repeat_freq"_s, QJsonValue()}} << u"freq"_s << u"none"_s;
        QTest::newRow("title null") << QJsonObject{{u"title"_s, QJsonValue()}} << u"title"_s << u"Sự kiện"_s;
        QTest::newRow("status null") << QJsonObject{{u"status"_s, QJsonValue()}} << u"status"_s << u"active"_s;
        QTest::newRow("creator not an object") << QJsonObject{{u"creator"_s, u"An"_s}} << u"creator"_s << u"none"_s;
        QTest::newRow("creator read") << QJsonObject{} << u"creator"_s << u"An"_s;
        // A fraction is cut to the millisecond, never rounded up into the next second.
        QTest::newRow("start fraction truncated") << QJsonObject{{u"start_at"_s, u"2026-03-05T02:00:00.9999+00:00"_s}}
                                                  << u"start"_s << u"2026-03-05 09:00:00.999"_s;
    }
    void lenientFields()
    {
        QFETCH(QJsonObject, patch);
        QFETCH(QString, field);
        QFETCH(QString, expected);
        const Result<CalendarEvent> e = CalendarEvent::fromJson(patched(patch));
        // The error is read only when the result failed, because the message expression may be
        // evaluated on success too.
        QVERIFY2(e.ok(), qPrintable(e.ok() ? QString() : e.error().toString()));
        // The fetched column "field" hides the helper of the same name, hence the leading "::".
        QCOMPARE(::field(e.value(), field), expected);
    }

    void badRowsFailTheWholeList_data()
    {
        QTest::addColumn<QJsonObject>("patch");
        QTest::newRow("no id") << QJsonObject{{u"id"_s, kRemove}};
        QTest::newRow("numeric id") << QJsonObject{{u"id"_s, 7}};
        // This is the "created_by" id, which must be text. The nested "creator" object is
        // optional: a wrong type there only leaves the creator unset.
        QTest::newRow("numeric creator") << QJsonObject{{u"created_by"_s, 7}};
        QTest::newRow("start no date") << QJsonObject{{u"start_at"_s, u"soon"_s}};
        QTest::newRow("end missing") << QJsonObject{{u"end_at"_s, kRemove}};
        QTest::newRow("title number") << QJsonObject{{u"title"_s, 5}};
        QTest::newRow("location array") << QJsonObject{{u"location"_s, QJsonArray{}}};
        QTest::newRow("member ids text") << QJsonObject{{u"member_ids"_s, u"u2"_s}};
        QTest::newRow("interval text") << QJsonObject{{u"repeat_interval"_s, u"2"_s}};
        QTest::newRow("freq number") << QJsonObject{{u"repeat_freq"_s, 1}};
    }
    void badRowsFailTheWholeList()
    {
        QFETCH(QJsonObject, patch);
        QVERIFY(!CalendarEvent::fromJson(patched(patch)).ok());
        // The good row comes first, so the list must fail as a whole and not return the rows read
        // before the bad one.
        const Result<QList<CalendarEvent>> list = readCalendarEvents(QJsonArray{baseRow(), patched(patch)});
        QVERIFY(!list.ok());
        // The control case: two good rows pass, and their equal ids are not merged.
        QCOMPARE(readCalendarEvents(QJsonArray{baseRow(), baseRow()}).value().size(), 2);
    }

    void whenText_data()
    {
        QTest::addColumn<QDateTime>("at");
        QTest::addColumn<qint64>("durationMs");
        QTest::addColumn<bool>("allDay");
        QTest::addColumn<QString>("expected");
        // 86,340,000 ms is 23 h 59 min, so the event ends at 23:59 on its first day and one date
        // is shown. One minute more, in the next row, reaches midnight and the following day is
        // named as well.
        QTest::newRow("all day, one day") << local(2026, 3, 5) << qint64(86'340'000) << true << u"05/03/2026"_s;
        QTest::newRow("all day, to next midnight") << local(2026, 3, 5) << qint64(86'400'000) << true << u"05/03 – 06/03/2026"_s;
        QTest::newRow("timed, same day") << local(2026, 3, 5, 9) << qint64(5'400'000) << false << u"09:00–10:30 05/03"_s;
        // 7,200,000 ms is two hours: 23:00 runs to 01:00, and each end then carries its own date.
        QTest::newRow("timed, past midnight") << local(2026, 3, 5, 23) << qint64(7'200'000) << false
                                             << u"23:00 05/03 – 01:00 06/03"_s;
        QTest::newRow("timed, zero length") << local(2026, 12, 31, 23, 59) << qint64(0) << false << u"23:59–23:59 31/12"_s;
    }
    void whenText()
    {
        QFETCH(QDateTime, at);
        QFETCH(qint64, durationMs);
        QFETCH(bool, allDay);
        QFETCH(QString, expected);
        QCOMPARE(eventWhenText(at, durationMs, allDay), expected);
        // The same case goes through a record as well: the times are written in UTC, read back,
        // and must give the same text. Midnight on 5 March is sent as 17:00 on 4 March, so a
        // missed conversion to local time would show.
        QJsonObject row = baseRow();
        row.insert(u"all_day"_s, allDay);
        row.insert(u"start_at"_s, at.toUTC().toString(Qt::ISODateWithMs));
        row.insert(u"end_at"_s, at.addMSecs(durationMs).toUTC().toString(Qt::ISODateWithMs));
        QCOMPARE(CalendarEvent::fromJson(row).value().whenText(at), expected);
    }

    void colourAndLabels_data()
    {
        QTest::addColumn<QString>("id");
        QTest::addColumn<int>("index");
        QTest::newRow("abc") << u"abc"_s << 0;
        QTest::newRow("empty") << QString() << 0;
        // A single character shows the arithmetic: "b" is code 98, and 98 divided by the six
        // colours leaves 2.
        QTest::newRow("b") << u"b"_s << 2;
        // 40 code units: the running product leaves 32 bits many times over.
        QTest::newRow("long id wraps") << u"e2000000-0000-4000-8000-0000000000010000"_s << 4;
    }
    void colourAndLabels()
    {
        QFETCH(QString, id);
        QFETCH(int, index);
        QCOMPARE(eventColorIndex(id), index);
        // Opaque ARGB values in index order. The index column must stay within 0 to 5, as it is
        // used directly as the subscript.
        static const QRgb palette[] = {0xFF0E9F5D, 0xFF2563EB, 0xFFD97706, 0xFFDC2626, 0xFF7C3AED, 0xFF0891B2};
        QCOMPARE(eventColor(id).rgba(), palette[index]);
    }

    void categoryLabels()
    {
        // Labels pair with eventCategoryCodes() by position, so adding or reordering codes means
        // changing this list in step.
        const QStringList labels{u"Công tác"_s, u"Họp"_s, u"Nghỉ phép"_s, u"Đào tạo"_s, u"Sự kiện nội bộ"_s, u"Khác"_s};
        for (qsizetype i = 0; i < eventCategoryCodes().size(); ++i)
            QCOMPARE(eventCategoryLabel(eventCategoryCodes().at(i)), labels.at(i));
        // An unknown code gets the label of the last category, in line with the reader turning
        // "Meeting" into "other".
        QCOMPARE(eventCategoryLabel(u"Meeting"_s), u"Khác"_s);
    }

    void summary_data()
    {
        QTest::addColumn<QString>("freq");
        QTest::addColumn<int>("interval");
        QTest::addColumn<QDateTime>("until");
        QTest::addColumn<QString>("expected");
        // A one-off event ignores both the interval of 3 and the end date.
        QTest::newRow("one-off") << u"none"_s << 3 << local(2026, 12, 31) << u"Không lặp lại"_s;
        QTest::newRow("weekly 2 until") << u"weekly"_s << 2 << local(2026, 12, 31) << u"Lặp mỗi 2 tuần, đến 31/12/2026"_s;
        // The record keeps an interval of 0 as read; the summary is where it counts as 1.
        QTest::newRow("interval 0 is 1") << u"daily"_s << 0 << QDateTime() << u"Lặp mỗi 1 ngày"_s;
        QTest::newRow("monthly") << u"monthly"_s << 1 << QDateTime() << u"Lặp mỗi 1 tháng"_s;
        QTest::newRow("yearly 5") << u"yearly"_s << 5 << local(2030, 1, 1) << u"Lặp mỗi 5 năm, đến 01/01/2030"_s;
    }
    void summary()
    {
        QFETCH(QString, freq);
        QFETCH(int, interval);
        QFETCH(QDateTime, until);
        QFETCH(QString, expected);
        // A table column can't leave a date out, so an invalid QDateTime() stands for a rule
        // without an end.
        const EventRecurrence rule(freq, interval, until.isValid() ? std::optional<QDateTime>(until) : std::nullopt);
        QCOMPARE(recurrenceSummary(rule), expected);
        // Independent of the row: a frequency the reader keeps but doesn't know has no unit text.
        QCOMPARE(recurFreqUnit(u"hourly"_s), QString());
    }
};

// No GUI application is needed, since QColor is a plain value type. The moc include below is
// required because the Q_OBJECT class is defined in a source file.
QTEST_GUILESS_MAIN(TestCalendarRecords)
#include "tst_calendar_records.moc"
