// The duty roster and log records: how rows read, the rotation and override rules, and the two message
// tables of the result codes.
#include "features/duty/models/duty_roster.h"

#include <QJsonArray>
#include <QtTest>

#include <time.h>

using namespace kv;
using namespace Qt::Literals::StringLiterals;

namespace {

// Marks a key the case removes from the row.
const QString kGone = QStringLiteral("<removed>");

using WeekdayMap = QMap<int, QString>;

// Builds one weekday_assignments entry. Both arguments are raw JSON values so a case can pass a
// fraction or a text weekday; an undefined assignee leaves the assignee_id key out altogether.
QJsonObject assignment(const QJsonValue &weekday, const QJsonValue &assignee)
{
    QJsonObject o{{u"weekday"_s, weekday}};
    if (!assignee.isUndefined())
        o.insert(u"assignee_id"_s, assignee);
    return o;
}

QJsonObject rosterRow(const QJsonObject &changes = {})
{
    // Later expectations lean on this rotation: A holds weekdays 1 and 3, nobody holds 4 or 6, and
    // 7 is given to D. Changing an entry shifts the results in assigneeForDate and
    // resolveAssignee.
    QJsonObject r{{u"id"_s, u"d1"_s},
                  {u"title"_s, u"Trực văn phòng"_s},
                  {u"created_by"_s, u"m"_s},
                  {u"start_date"_s, u"2026-03-04"_s}, // a Wednesday
                  {u"notify_time"_s, u"07:30:00"_s},
                  {u"status"_s, u"active"_s},
                  {u"weekday_assignments"_s,
                   QJsonArray{assignment(1, u"A"_s), assignment(2, u"B"_s), assignment(3, u"A"_s), assignment(5, u"C"_s),
                              assignment(7, u"D"_s)}}};
    // The marker is compared as a JSON string, so a JSON null is not taken for it: null is written
    // into the row, while kGone drops the key. The title cases rely on telling the two apart.
    for (auto it = changes.begin(); it != changes.end(); ++it) {
        if (it.value() == QJsonValue(kGone))
            r.remove(it.key());
        else
            r.insert(it.key(), it.value());
    }
    return r;
}

// Reads a row that must be valid. QVERIFY can't leave a function that returns a value, so a failed
// read ends the whole test program through qFatal; cases that expect a failure call
// DutyRoster::fromJson themselves.
DutyRoster roster(const QJsonObject &changes = {})
{
    const Result<DutyRoster> r = DutyRoster::fromJson(rosterRow(changes));
    if (!r.ok())
        qFatal("roster row did not read");
    return r.value();
}

// A day of March 2026 in local time, at midnight unless an hour is given. It follows the zone
// initTestCase sets, so build it inside a slot, not in a static.
QDateTime day(int d, int h = 0)
{
    return QDateTime(QDate(2026, 3, d), QTime(h, 0), Qt::LocalTime);
}

// Gives the empty case the column's exact type. A bare std::nullopt has its own type, and QTest
// checks a streamed value against the type declared by addColumn.
std::optional<QString> none()
{
    return std::nullopt;
}

} // namespace

// A _data slot fills the table for the slot of the same name without the suffix, which QTest then
// runs once per row. Apart from the time zone, no state is carried between slots.
class TestDutyRecords : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Runs before the first slot, so the zone is fixed before a local date is made. tzset makes
    // the C library read TZ again; otherwise the local times would depend on the machine.
    void initTestCase()
    {
        qputenv("TZ", "Asia/Ho_Chi_Minh");
        tzset();
    }

    // A missing or null title and a missing status or notify time get defaults, while an empty
    // title is kept as given. Seconds are cut from the time: 07:30:00 reads as 07:30.
    void rosterFields_data()
    {
        QTest::addColumn<QJsonObject>("changes");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("notify");
        QTest::addColumn<QString>("status");
        const QJsonValue gone(kGone);
        QTest::newRow("as written") << QJsonObject() << u"Trực văn phòng"_s << u"07:30"_s << u"active"_s;
        // A time without its leading zero is not padded to 07:30; the default 08:00 takes its
        // place.
        QTest::newRow("short notify time") << QJsonObject{{u"notify_time"_s, u"7:30"_s}} << u"Trực văn phòng"_s << u"08:00"_s << u"active"_s;
        QTest::newRow("no notify time") << QJsonObject{{u"notify_time"_s, gone}} << u"Trực văn phòng"_s << u"08:00"_s << u"active"_s;
        QTest::newRow("no title") << QJsonObject{{u"title"_s, gone}} << u"Trực nhật"_s << u"07:30"_s << u"active"_s;
        QTest::newRow("null title") << QJsonObject{{u"title"_s, QJsonValue()}} << u"Trực nhật"_s << u"07:30"_s << u"active"_s;
        QTest::newRow("empty title stays") << QJsonObject{{u"title"_s, u""_s}} << QString(u""_s) << u"07:30"_s << u"active"_s;
        QTest::newRow("no status") << QJsonObject{{u"status"_s, gone}} << u"Trực văn phòng"_s << u"07:30"_s << u"active"_s;
        QTest::newRow("cancelled") << QJsonObject{{u"status"_s, u"cancelled"_s}} << u"Trực văn phòng"_s << u"07:30"_s << u"cancelled"_s;
    }
    void rosterFields()
    {
        QFETCH(QJsonObject, changes);
        const DutyRoster r = roster(changes);
        QTEST(r.title(), "title");
        QTEST(r.notifyTime(), "notify");
        QTEST(r.status(), "status");
        QCOMPARE(r.isActive(), r.status() == u"active"_s);
    }

    // The value stands for the whole weekday_assignments field, so the rows cover odd entries
    // inside a list as well as something that is not a list. Unusable entries drop out one by one
    // and the rest still count.
    void weekdayAssignments_data()
    {
        QTest::addColumn<QJsonValue>("value");
        QTest::addColumn<WeekdayMap>("expected");
        QTest::newRow("2.0 is Tuesday") << QJsonValue(QJsonArray{assignment(2.0, u"A"_s)}) << WeekdayMap{{2, u"A"_s}};
        // 3.7 becomes 3: the fraction is dropped, where rounding would have given 4.
        QTest::newRow("fraction truncated") << QJsonValue(QJsonArray{assignment(3.7, u"A"_s)}) << WeekdayMap{{3, u"A"_s}};
        QTest::newRow("no assignee skipped")
            << QJsonValue(QJsonArray{assignment(1, QJsonValue(QJsonValue::Undefined)), assignment(2, u"B"_s)})
            << WeekdayMap{{2, u"B"_s}};
        QTest::newRow("not objects skipped") << QJsonValue(QJsonArray{5, u"x"_s, assignment(4, u"D"_s)})
                                             << WeekdayMap{{4, u"D"_s}};
        QTest::newRow("text weekday skipped") << QJsonValue(QJsonArray{assignment(u"1"_s, u"A"_s)}) << WeekdayMap();
        // Entries are taken in list order and the same weekday overwrites: A goes in under 1, then
        // B replaces it.
        QTest::newRow("later duplicate wins")
            << QJsonValue(QJsonArray{assignment(1, u"A"_s), assignment(1, u"B"_s)}) << WeekdayMap{{1, u"B"_s}};
        QTest::newRow("not a list") << QJsonValue(QJsonObject{{u"1"_s, u"A"_s}}) << WeekdayMap();
        QTest::newRow("null") << QJsonValue() << WeekdayMap();
    }
    void weekdayAssignments()
    {
        QFETCH(QJsonValue, value);
        QFETCH(WeekdayMap, expected);
        // roster() ends the program when a row fails to read, so each case also shows that bad
        // assignments leave the roster itself readable.
        QCOMPARE(roster({{u"weekday_assignments"_s, value}}).weekdayAssignees(), expected);
    }

    // Fields with no default: a missing or mistyped value here fails the whole record, unlike the
    // title, status and notify time in rosterFields_data.
    void rosterFailures_data()
    {
        QTest::addColumn<QJsonObject>("changes");
        const QJsonValue gone(kGone);
        QTest::newRow("no created_by") << QJsonObject{{u"created_by"_s, gone}};
        QTest::newRow("numeric id") << QJsonObject{{u"id"_s, 4}};
        QTest::newRow("no start") << QJsonObject{{u"start_date"_s, gone}};
        QTest::newRow("start not a date") << QJsonObject{{u"start_date"_s, u"sớm"_s}};
    }
    void rosterFailures()
    {
        QFETCH(QJsonObject, changes);
        QVERIFY(!DutyRoster::fromJson(rosterRow(changes)).ok());
    }

    // Dates are matched against the base row, which starts on Wednesday 4 March 2026. The 4th has
    // weekday 3, hence A; the 6th is a Friday, 5, hence C; the 9th is a Monday, 1, hence A again.
    // The start day counts at any hour; the day before gives nobody.
    void assigneeForDate_data()
    {
        QTest::addColumn<QDateTime>("date");
        QTest::addColumn<std::optional<QString>>("expected");
        QTest::newRow("day before start") << day(3) << none();
        QTest::newRow("start day") << day(4) << std::optional<QString>(u"A"_s);
        QTest::newRow("start day afternoon") << day(4, 15) << std::optional<QString>(u"A"_s);
        QTest::newRow("Friday") << day(6) << std::optional<QString>(u"C"_s);
        QTest::newRow("Saturday without one") << day(7) << none();
        // 8 March 2026 is a Sunday and the base row gives weekday 7 to D, yet nobody is expected:
        // the rotation leaves Sundays free. A Sunday gets a person through an override, as in
        // resolveAssignee_data.
        QTest::newRow("Sunday with weekday 7") << day(8) << none();
        QTest::newRow("later Sunday") << day(29) << none();
        QTest::newRow("next Monday") << day(9) << std::optional<QString>(u"A"_s);
    }
    void assigneeForDate()
    {
        QFETCH(QDateTime, date);
        QFETCH(std::optional<QString>, expected);
        QCOMPARE(roster().assigneeForDate(date), expected);
    }

    // Overrides win over both the rotation and the start date. An entry holding nullopt means
    // nobody that day, which differs from having no entry: then the rotation decides, so Tuesday
    // the 10th gives B.
    void resolveAssignee_data()
    {
        QTest::addColumn<QDateTime>("date");
        QTest::addColumn<std::optional<QString>>("expected");
        // The rotation alone would give A on Monday the 9th; the empty override removes that. The
        // 10:00 time still finds it, since overrides are keyed by date.
        QTest::newRow("cancelled day") << day(9, 10) << none();
        QTest::newRow("overridden Sunday") << day(8) << std::optional<QString>(u"E"_s);
        QTest::newRow("before start overridden") << day(2) << std::optional<QString>(u"B"_s);
        QTest::newRow("not overridden") << day(10) << std::optional<QString>(u"B"_s);
    }
    void resolveAssignee()
    {
        QFETCH(QDateTime, date);
        QFETCH(std::optional<QString>, expected);
        const DutyOverrides overrides{{QDate(2026, 3, 9), std::nullopt},
                                      {QDate(2026, 3, 8), u"E"_s},
                                      {QDate(2026, 3, 2), u"B"_s}};
        QCOMPARE(roster().resolveAssignee(date, overrides), expected);
    }

    // Ids come out by ascending weekday, each person once. The list is written as 5 C, 3 A, 2 B, 1
    // A; sorted it reads 1 A, 2 B, 3 A, 5 C, and dropping the second A leaves A, B, C. The written
    // order would give C, A, B.
    void memberIdsInFirstWeekdayOrder()
    {
        const DutyRoster r = roster({{u"weekday_assignments"_s, QJsonArray{assignment(5, u"C"_s), assignment(3, u"A"_s),
                                                                          assignment(2, u"B"_s), assignment(1, u"A"_s)}}});
        QCOMPARE(r.memberIds(), (QStringList{u"A"_s, u"B"_s, u"C"_s}));
    }

    // A log needs its roster_id, assignee_id and duty_date. Status and excused may be null, but an
    // optional text field holding a value of the wrong type still fails the row.
    void logRows_data()
    {
        QTest::addColumn<QJsonObject>("changes");
        QTest::addColumn<bool>("ok");
        const QJsonValue gone(kGone);
        QTest::newRow("complete") << QJsonObject{{u"status"_s, u"confirmed_missed"_s}, {u"excused"_s, true}} << true;
        QTest::newRow("null status and excused") << QJsonObject{{u"status"_s, QJsonValue()}, {u"excused"_s, QJsonValue()}} << true;
        QTest::newRow("no roster_id") << QJsonObject{{u"roster_id"_s, gone}} << false;
        QTest::newRow("numeric roster_id") << QJsonObject{{u"roster_id"_s, 3}} << false;
        QTest::newRow("no assignee_id") << QJsonObject{{u"assignee_id"_s, gone}} << false;
        QTest::newRow("no duty_date") << QJsonObject{{u"duty_date"_s, gone}} << false;
        QTest::newRow("numeric review_note") << QJsonObject{{u"review_note"_s, 1}} << false;
        QTest::newRow("bool excuse_reason") << QJsonObject{{u"excuse_reason"_s, false}} << false;
    }
    void logRows()
    {
        QFETCH(QJsonObject, changes);
        QFETCH(bool, ok);
        QJsonObject row{{u"id"_s, u"l1"_s}, {u"roster_id"_s, u"d1"_s}, {u"duty_date"_s, u"2026-03-05"_s},
                        {u"assignee_id"_s, u"A"_s}, {u"assignee"_s, QJsonObject{{u"id"_s, u"A"_s}, {u"display_name"_s, u"An"_s}}}};
        for (auto it = changes.begin(); it != changes.end(); ++it) {
            if (it.value() == QJsonValue(kGone))
                row.remove(it.key());
            else
                row.insert(it.key(), it.value());
        }
        const Result<DutyRosterLog> log = DutyRosterLog::fromJson(row);
        QCOMPARE(log.ok(), ok);
        // One bad row fails the whole list.
        QCOMPARE(readDutyRosterLogs(QJsonArray{QJsonObject{{u"id"_s, u"l0"_s}, {u"roster_id"_s, u"d1"_s},
                                                           {u"duty_date"_s, u"2026-03-04"_s}, {u"assignee_id"_s, u"B"_s}},
                                               row})
                     .ok(),
                 ok);
        if (!ok)
            return;
        QCOMPARE(log.value().dutyDate(), day(5));
        // The expected status is worked out from the change itself: toString falls back to pending
        // on a null, which is the default the reader must give.
        QCOMPARE(log.value().status(), changes.value(u"status"_s).toString(u"pending"_s));
        QCOMPARE(log.value().excused(), changes.value(u"excused"_s).toBool());
        QCOMPARE(log.value().assignee()->displayName(), u"An"_s);
    }

    // Each code has its exact text. One the table doesn't know, such as same_user from the swap
    // table, gets the general message.
    void rosterErrorTexts_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("text");
        const QString fallback = u"Có lỗi xảy ra, vui lòng thử lại."_s;
        QTest::newRow("title_required") << u"title_required"_s << u"Vui lòng nhập tiêu đề."_s;
        QTest::newRow("assignments_required") << u"assignments_required"_s << u"Cần gán ít nhất 1 người cho một thứ trong tuần."_s;
        QTest::newRow("range_too_long") << u"range_too_long"_s << u"Khoảng ngày huỷ tối đa 90 ngày."_s;
        QTest::newRow("not_manager") << u"not_manager"_s << u"Chỉ quản lý mới thực hiện được thao tác này."_s;
        QTest::newRow("not_admin") << u"not_admin"_s << u"Chỉ quản trị viên mới tạo được lịch trực."_s;
        QTest::newRow("roster_exists") << u"roster_exists"_s << u"Đã có một lịch trực đang hoạt động."_s;
        QTest::newRow("not_found") << u"not_found"_s << u"Không tìm thấy lịch trực."_s;
        QTest::newRow("not_owner") << u"not_owner"_s << u"Chỉ người tạo mới sửa được lịch trực này."_s;
        QTest::newRow("cancelled") << u"cancelled"_s << u"Lịch trực đã bị huỷ."_s;
        QTest::newRow("already_cancelled") << u"already_cancelled"_s << u"Lịch trực đã được huỷ trước đó."_s;
        QTest::newRow("not_assignee") << u"not_assignee"_s << u"Bạn không phải người trực hôm nay."_s;
        QTest::newRow("already_reviewed") << u"already_reviewed"_s << u"Buổi trực này đã được duyệt."_s;
        QTest::newRow("not_missed") << u"not_missed"_s << u"Chỉ miễn phạt được buổi đã đánh dấu chưa hoàn thành."_s;
        QTest::newRow("already_excused") << u"already_excused"_s << u"Buổi này đã được miễn phạt trước đó."_s;
        QTest::newRow("stale_card") << u"stale_card"_s << u"Yêu cầu này không còn hiệu lực."_s;
        QTest::newRow("bad_arg") << u"bad_arg"_s << u"Thiếu thông tin bắt buộc."_s;
        QTest::newRow("error") << u"error"_s << fallback;
        QTest::newRow("Error") << u"Error"_s << fallback;
        QTest::newRow("swap code") << u"same_user"_s << fallback;
    }
    void rosterErrorTexts()
    {
        QFETCH(QString, code);
        QTEST(dutyRosterErrorText(code), "text");
    }

    // The swap table is separate from the roster one even where codes coincide: bad_arg reads the
    // same in both, not_found has its own wording here, and the roster's not_manager falls to the
    // general message.
    void swapErrorTexts_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("text");
        const QString fallback = u"Có lỗi xảy ra, vui lòng thử lại."_s;
        QTest::newRow("same_user") << u"same_user"_s << u"Không thể tự đổi ca với chính mình."_s;
        QTest::newRow("not_found") << u"not_found"_s << u"Không tìm thấy lịch trực hoặc yêu cầu đổi ca."_s;
        QTest::newRow("in_past") << u"in_past"_s << u"Ngày đã chọn đã qua, không đổi được nữa."_s;
        QTest::newRow("not_same_week") << u"not_same_week"_s << u"Chỉ đổi được ca trong cùng một tuần (Thứ 2 \u2013 Chủ nhật)."_s;
        QTest::newRow("too_late") << u"too_late"_s << u"Ca này đã được nhắc, không thể đổi nữa."_s;
        QTest::newRow("not_your_shift") << u"not_your_shift"_s << u"Ngày này không phải ca của bạn."_s;
        QTest::newRow("not_their_shift") << u"not_their_shift"_s << u"Ngày này không phải ca của người kia."_s;
        QTest::newRow("not_recipient") << u"not_recipient"_s << u"Bạn không phải người được nhờ đổi ca."_s;
        QTest::newRow("already_decided") << u"already_decided"_s << u"Yêu cầu này đã được trả lời."_s;
        QTest::newRow("stale") << u"stale"_s << u"Lịch trực đã thay đổi, không đổi ca được nữa."_s;
        QTest::newRow("bad_arg") << u"bad_arg"_s << u"Thiếu thông tin bắt buộc."_s;
        QTest::newRow("error") << u"error"_s << fallback;
        QTest::newRow("roster code") << u"not_manager"_s << fallback;
    }
    void swapErrorTexts()
    {
        QFETCH(QString, code);
        QTEST(dutySwapErrorText(code), "text");
        // Doesn't depend on the row: it holds the two not_found texts apart, so the tables can't
        // be merged into one lookup by code.
        QVERIFY(dutySwapErrorText(u"not_found"_s) != dutyRosterErrorText(u"not_found"_s));
    }
};

// The records need no window, so a core application is enough. The moc include after it is
// required because the Q_OBJECT class is defined in a source file, not in a header.
QTEST_GUILESS_MAIN(TestDutyRecords)
#include "tst_duty_records.moc"
