// The leave request record: how a row reads, what fails it, its range text and the code tables.
#include "features/leave/models/leave_request.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QtTest>

#include <time.h>

using namespace kv;
using namespace Qt::Literals::StringLiterals;

namespace {

// Marks a key the case removes from the row.
const QString kGone = QStringLiteral("<removed>");

// Builds a complete row that reads successfully, then lays the changes over it, so a case names
// just the keys it is about. A change replaces a key, adds a new one such as "handover", or
// removes it through kGone. Failing cases rely on the base staying valid, since otherwise they
// would fail for another reason.
QJsonObject row(const QJsonObject &changes = {})
{
    QJsonObject r{{u"id"_s, u"r1"_s},
                  {u"requester_id"_s, u"u1"_s},
                  {u"approver_id"_s, u"u2"_s},
                  {u"type"_s, u"annual"_s},
                  {u"start_at"_s, u"2026-03-05T01:30:00Z"_s},
                  {u"end_at"_s, u"2026-03-07T10:00:00Z"_s},
                  {u"total_days"_s, 3},
                  {u"status"_s, u"approved"_s}};
    for (auto it = changes.begin(); it != changes.end(); ++it) {
        // Removal and null are different inputs: kGone drops the key, while a default QJsonValue()
        // is inserted as an explicit JSON null.
        if (it.value() == QJsonValue(kGone))
            r.remove(it.key());
        else
            r.insert(it.key(), it.value());
    }
    return r;
}

// Takes the day, hour and minute and fixes the month to March 2026, the month of the base row, so
// local(5, 8, 30) is 08:30 on 5 March.
QDateTime local(int d, int h, int m)
{
    return QDateTime(QDate(2026, 3, d), QTime(h, m), Qt::LocalTime);
}

} // namespace

// Qt Test runs the private slots as tests and feeds each row of an X_data() slot to X(). A pair
// must therefore keep matching names, and the column names must match those in QFETCH and QTEST.
class TestLeaveRecords : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Runs once before the other slots. The expected texts and times are local, so the zone is
    // pinned instead of taken from the machine; tzset() makes the C library read the changed
    // variable.
    void initTestCase()
    {
        qputenv("TZ", "Asia/Ho_Chi_Minh");
        tzset();
    }

    void defaultsOfMissingKeys()
    {
        const QJsonValue gone(kGone);
        // Covers both forms of absence: type and status are missing, total_days and requester are
        // null. None of them fails the row; they read as "other", "pending", 0 days and no person.
        const Result<LeaveRequest> r = LeaveRequest::fromJson(
            row({{u"type"_s, gone}, {u"status"_s, gone}, {u"total_days"_s, QJsonValue()}, {u"requester"_s, QJsonValue()}}));
        QVERIFY(r.ok());
        QCOMPARE(r.value().type(), u"other"_s);
        QCOMPARE(r.value().typeLabel(), u"Khác"_s);
        QCOMPARE(r.value().status(), u"pending"_s);
        QCOMPARE(r.value().statusLabel(), u"Chờ duyệt"_s);
        // Compares just the ending, because the dates in front come from the base row and are not
        // what this case checks.
        QVERIFY(r.value().rangeText().endsWith(u" (0 ngày)"_s));
        QVERIFY(!r.value().requester().has_value());
        QCOMPARE(r.value().reason(), QString());
        // Times read into local time.
        QCOMPARE(r.value().startAt(), local(5, 8, 30));
    }

    void readsEmbeddedPeople()
    {
        // The two people differ on purpose: an object is read as a person, while the number 5 in
        // handover counts as no person and leaves the row valid. That is more lenient than the
        // plain fields in failingRows, where a wrong type fails the row.
        const Result<LeaveRequest> r = LeaveRequest::fromJson(
            row({{u"approver"_s, QJsonObject{{u"id"_s, u"u2"_s}, {u"display_name"_s, u"Bình"_s}}}, {u"handover"_s, 5}}));
        QVERIFY(r.ok());
        QCOMPARE(r.value().approver()->displayName(), u"Bình"_s);
        QVERIFY(!r.value().handover().has_value());
    }

    // Each case changes one key of the valid row, so a failure can be put down to that key.
    // Required keys are removed; others get a value of the wrong type.
    void failingRows_data()
    {
        QTest::addColumn<QJsonObject>("changes");
        const QJsonValue gone(kGone);
        QTest::newRow("numeric approver_id") << QJsonObject{{u"approver_id"_s, 7}};
        QTest::newRow("no id") << QJsonObject{{u"id"_s, gone}};
        QTest::newRow("no requester_id") << QJsonObject{{u"requester_id"_s, gone}};
        QTest::newRow("no start") << QJsonObject{{u"start_at"_s, gone}};
        QTest::newRow("end not a date") << QJsonObject{{u"end_at"_s, u"hôm qua"_s}};
        // A number written as text is refused, not converted, although a null total_days reads as
        // 0.
        QTest::newRow("total_days text") << QJsonObject{{u"total_days"_s, u"3"_s}};
        QTest::newRow("reason number") << QJsonObject{{u"reason"_s, 1}};
        QTest::newRow("status object") << QJsonObject{{u"status"_s, QJsonObject()}};
        QTest::newRow("handover_to number") << QJsonObject{{u"handover_to"_s, 2}};
        QTest::newRow("attachment_url bool") << QJsonObject{{u"attachment_url"_s, true}};
    }
    void failingRows()
    {
        QFETCH(QJsonObject, changes);
        QVERIFY(!LeaveRequest::fromJson(row(changes)).ok());
    }

    void oneBadRowFailsTheList()
    {
        // The list with one good row is the control: it shows that the second list fails because
        // of the numeric approver_id and not because of the base row.
        QVERIFY(readLeaveRequests(QJsonArray{row()}).ok());
        QVERIFY(!readLeaveRequests(QJsonArray{row(), row({{u"approver_id"_s, 7}})}).ok());
    }

    void rangeText_data()
    {
        QTest::addColumn<QString>("type");
        QTest::addColumn<QDateTime>("start");
        QTest::addColumn<QDateTime>("end");
        QTest::addColumn<double>("days");
        QTest::addColumn<QString>("expected");
        // Hourly types show clock times and ignore the day count. Within one day the date is
        // written once, after both times; across days each time carries its own date.
        QTest::newRow("hourly one day") << u"late"_s << local(5, 8, 30) << local(5, 10, 0) << 0.0 << u"08:30–10:00 05/03"_s;
        QTest::newRow("hourly across days") << u"out"_s << local(5, 16, 0) << local(6, 9, 5) << 0.0 << u"16:00 05/03 – 09:05 06/03"_s;
        QTest::newRow("days") << u"annual"_s << local(5, 0, 0) << local(7, 23, 59) << 3.0 << u"05/03 – 07/03 (3 ngày)"_s;
        // Start and end fall on the same date, so a single date is shown, and the half keeps its
        // decimal. A whole 1.0 in the next case loses it and reads "1".
        QTest::newRow("half day") << u"sick"_s << local(5, 8, 0) << local(5, 12, 0) << 0.5 << u"05/03 (0.5 ngày)"_s;
        QTest::newRow("whole 1.0") << u"annual"_s << local(5, 0, 0) << local(5, 23, 0) << 1.0 << u"05/03 (1 ngày)"_s;
        QTest::newRow("one and a half") << u"annual"_s << local(5, 0, 0) << local(6, 12, 0) << 1.5 << u"05/03 – 06/03 (1.5 ngày)"_s;
        // A code outside the table is not hourly, so the text takes the day form even though the
        // span is two hours and the count is 0.
        QTest::newRow("unknown type counts days") << u"nghi_le"_s << local(5, 8, 0) << local(5, 10, 0) << 0.0 << u"05/03 (0 ngày)"_s;
    }
    void rangeText()
    {
        QFETCH(QString, type);
        QFETCH(QDateTime, start);
        QFETCH(QDateTime, end);
        QFETCH(double, days);
        QFETCH(QString, expected);
        // The hourly flag comes from the type code, so these rows also depend on
        // LeaveType::isHourly.
        QCOMPARE(leaveRangeText(start, end, LeaveType::isHourly(type), days), expected);
    }

    void wholeNumberDaysFromJson_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<QString>("suffix");
        QTest::newRow("1") << QByteArray("1") << u" (1 ngày)"_s;
        QTest::newRow("1.0") << QByteArray("1.0") << u" (1 ngày)"_s;
        QTest::newRow("0.5") << QByteArray("0.5") << u" (0.5 ngày)"_s;
    }
    void wholeNumberDaysFromJson()
    {
        QFETCH(QByteArray, json);
        QFETCH(QString, suffix);
        // The number goes through Qt's JSON parser as it would in a real reply, so 1 and 1.0 are
        // both tried as written. The brackets are there to make a document with an array at the
        // top, from which the value is taken.
        const QJsonValue days = QJsonDocument::fromJson("[" + json + "]").array().at(0);
        const Result<LeaveRequest> r = LeaveRequest::fromJson(row({{u"total_days"_s, days}}));
        QVERIFY(r.ok());
        QVERIFY2(r.value().rangeText().endsWith(suffix), qPrintable(r.value().rangeText()));
    }

    void statuses_data()
    {
        QTest::addColumn<QString>("status");
        QTest::addColumn<QString>("label");
        QTest::addColumn<bool>("final");
        QTest::addColumn<bool>("pending");
        QTest::addColumn<bool>("approved");
        QTest::newRow("pending") << u"pending"_s << u"Chờ duyệt"_s << false << true << false;
        QTest::newRow("approved") << u"approved"_s << u"Đã duyệt"_s << false << false << true;
        QTest::newRow("rejected") << u"rejected"_s << u"Bị từ chối"_s << true << false << false;
        QTest::newRow("cancelled") << u"cancelled"_s << u"Đã huỷ"_s << true << false << false;
        // An unknown status is shown as its raw code and is neither pending, approved nor final.
        // Note that approved is not final either; rejected and cancelled are.
        QTest::newRow("unknown") << u"on_hold"_s << u"on_hold"_s << false << false << false;
    }
    void statuses()
    {
        QFETCH(QString, status);
        QFETCH(QString, label);
        const Result<LeaveRequest> r = LeaveRequest::fromJson(row({{u"status"_s, status}}));
        QVERIFY(r.ok());
        QCOMPARE(r.value().statusLabel(), label);
        // QTEST fetches the expected value from the column named in its second argument, which is
        // why the flags have no QFETCH.
        QTEST(r.value().isFinal(), "final");
        QTEST(r.value().isPending(), "pending");
        QTEST(r.value().isApproved(), "approved");
    }

    void types_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("label");
        QTest::addColumn<bool>("hourly");
        QTest::newRow("annual") << u"annual"_s << u"Nghỉ phép năm"_s << false;
        QTest::newRow("unpaid") << u"unpaid"_s << u"Nghỉ không lương"_s << false;
        QTest::newRow("sick") << u"sick"_s << u"Nghỉ ốm"_s << false;
        QTest::newRow("regime") << u"regime"_s << u"Nghỉ chế độ"_s << false;
        QTest::newRow("maternity") << u"maternity"_s << u"Nghỉ thai sản"_s << false;
        QTest::newRow("comp_off") << u"comp_off"_s << u"Nghỉ bù"_s << false;
        QTest::newRow("late") << u"late"_s << u"Đi muộn"_s << true;
        QTest::newRow("early_leave") << u"early_leave"_s << u"Về sớm"_s << true;
        QTest::newRow("out") << u"out"_s << u"Ra ngoài"_s << true;
        QTest::newRow("business_trip") << u"business_trip"_s << u"Công tác"_s << false;
        QTest::newRow("remote") << u"remote"_s << u"Làm từ xa (WFH)"_s << false;
        QTest::newRow("other") << u"other"_s << u"Khác"_s << false;
        // Codes are matched with case, so "Late" is unknown: it gets the general label and is not
        // hourly. The label differs from that of "other", which is a known code.
        QTest::newRow("unknown") << u"Late"_s << u"Xin phép"_s << false;
        QTest::newRow("empty") << QString() << u"Xin phép"_s << false;
    }
    void types()
    {
        QFETCH(QString, code);
        QTEST(LeaveType::label(code), "label");
        QTEST(LeaveType::isHourly(code), "hourly");
    }

    void errorTexts_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("text");
        QTest::newRow("reason_required") << u"reason_required"_s << u"Vui lòng nhập lý do."_s;
        QTest::newRow("bad_range") << u"bad_range"_s << u"Thời gian kết thúc phải sau thời gian bắt đầu."_s;
        QTest::newRow("bad_type") << u"bad_type"_s << u"Loại đơn không hợp lệ."_s;
        QTest::newRow("self_approver") << u"self_approver"_s << u"Không thể chọn chính mình làm người duyệt."_s;
        QTest::newRow("bad_approver") << u"bad_approver"_s << u"Người duyệt phải nằm trong Ban Giám Đốc."_s;
        QTest::newRow("overlap") << u"overlap"_s << u"Bạn đã có đơn trùng khoảng thời gian này."_s;
        QTest::newRow("not_approver") << u"not_approver"_s << u"Bạn không phải người duyệt đơn này."_s;
        QTest::newRow("not_requester") << u"not_requester"_s << u"Chỉ người tạo mới rút được đơn."_s;
        QTest::newRow("decided") << u"decided"_s << u"Đơn đã được quyết định."_s;
        // The same word is also a status code, but this table answers with a sentence for the user
        // and not with the status label.
        QTest::newRow("cancelled") << u"cancelled"_s << u"Đơn đã bị rút."_s;
        QTest::newRow("stale_card") << u"stale_card"_s << u"Thẻ đã cũ — hãy mở đơn để xem trạng thái mới nhất."_s;
        QTest::newRow("already_final") << u"already_final"_s << u"Đơn đã ở trạng thái cuối, không rút được."_s;
        QTest::newRow("too_late") << u"too_late"_s << u"Đã tới ngày nghỉ, không rút được nữa."_s;
        QTest::newRow("not_found") << u"not_found"_s << u"Không tìm thấy đơn."_s;
        QTest::newRow("error") << u"error"_s << u"Có lỗi xảy ra, thử lại sau."_s;
        QTest::newRow("empty") << QString() << u"Có lỗi xảy ra, thử lại sau."_s;
        // Error codes are matched with case too; an unknown or empty code falls back to the text
        // of "error".
        QTest::newRow("case differs") << u"Overlap"_s << u"Có lỗi xảy ra, thử lại sau."_s;
    }
    void errorTexts()
    {
        QFETCH(QString, code);
        QTEST(leaveErrorText(code), "text");
    }
};

// Supplies main() with a core application and no GUI. The moc include after it is needed because
// the Q_OBJECT class is defined in a .cpp file.
QTEST_GUILESS_MAIN(TestLeaveRecords)
#include "tst_leave_records.moc"
