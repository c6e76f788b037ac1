// The duty pickers: the cadence's texts and how a stored reminder time reads, the weekday names, and
// the rotation picker's working copy (search, who is offered, clearing, finishing).
#include "features/duty/pickers/duty_cadence.h"
#include "features/duty/views/duty_rotation_sheet_state.h"

#include <QJsonObject>
#include <QtTest>

using namespace kv;
using namespace Qt::Literals::StringLiterals;

namespace {

// Goes through Profile::fromJson, so the tests use profiles read the way JSON is. The defaults
// describe an active member, and callers name a status or role just where it matters.
Profile profile(const QString &id, const QString &name, const QString &status = u"active"_s, const QString &role = u"member"_s)
{
    const Result<Profile> p = Profile::fromJson(
        QJsonObject{{u"id"_s, id}, {u"display_name"_s, name}, {u"status"_s, status}, {u"role"_s, role}});
    // QVERIFY cannot be used here because it returns without a value, so a bad profile stops the
    // run instead.
    if (!p.ok())
        qFatal("profile did not read");
    return p.value();
}

// Three people who may be offered, one disabled and one bot. The last two are there to be left
// out.
QList<Profile> people()
{
    return {profile(u"a"_s, u"Nguyễn An"_s), profile(u"b"_s, u"Trần Bình"_s), profile(u"c"_s, u"Lê Cường"_s),
            profile(u"d"_s, u"Phạm Dung"_s, u"disabled"_s), profile(u"bot"_s, u"Trợ lý"_s, u"active"_s, u"bot"_s)};
}

// Keyed by profile id. Two people share a department, so a search by department finds more than
// one, while "d" and "bot" have none.
const QHash<QString, QString> kDepartments{{u"a"_s, u"Kế toán"_s}, {u"c"_s, u"Kế toán"_s}, {u"b"_s, u"Kinh doanh"_s}};

// Keeps the order of the rows, so comparisons check the order of the offered people too.
QStringList ids(const QVariantList &rows)
{
    QStringList out;
    for (const QVariant &r : rows)
        out << r.toMap().value(u"id"_s).toString();
    return out;
}

} // namespace

class TestDutyPickers : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Hour and minute fall back separately, to 8 and to 0. That is why "7:70" keeps its hour and
    // gives 07:00, "-1:15" keeps its minute and gives 08:15, and "25:70" loses both and gives
    // 08:00.
    void notifyTime_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected");
        QTest::newRow("stored") << u"07:30:00"_s << u"07:30"_s;
        QTest::newRow("short pieces") << u"7:5"_s << u"07:05"_s;
        QTest::newRow("empty") << u""_s << u"08:00"_s;
        QTest::newRow("hour and minute outside a day") << u"25:70"_s << u"08:00"_s;
        QTest::newRow("minute outside an hour") << u"7:70"_s << u"07:00"_s;
        QTest::newRow("negative hour") << u"-1:15"_s << u"08:15"_s;
        QTest::newRow("not numbers") << u"ab:cd"_s << u"08:00"_s;
        QTest::newRow("hour only") << u"9"_s << u"09:00"_s;
    }
    void notifyTime()
    {
        QFETCH(QString, text);
        QFETCH(QString, expected);
        // The start date is left invalid, since the reminder text depends on the time alone.
        QCOMPARE(DutyCadence(QDateTime(), readNotifyTime(text)).notifyTimeText(), expected);
    }

    void cadenceTexts()
    {
        // The 15:40 of the start does not appear in the summary, which takes the date from the
        // start and the time from the reminder.
        const DutyCadence c(QDateTime(QDate(2026, 3, 2), QTime(15, 40), Qt::LocalTime), QTime(7, 5));
        QCOMPARE(c.notifyTimeText(), u"07:05"_s);
        QCOMPARE(dutyCadenceSummary(c), u"Nhắc 07:05 mỗi ngày, áp dụng từ 02/03/2026"_s);
        QCOMPARE(dutyWeekdayLabel(1), u"Thứ 2"_s);
        QCOMPARE(dutyWeekdayLabel(6), u"Thứ 7"_s);
        // Duty days read one higher than their number, so 1 is "Thứ 2" and 6 is "Thứ 7". A number
        // outside the range is shown unchanged: 9 stays 9.
        QCOMPARE(dutyWeekdayLabel(9), u"Thứ 9"_s);
    }

    void rotationSearch()
    {
        DutyRotationSheetState s;
        s.setPeople(people(), kDepartments);
        s.openWeekday(1);
        // Disabled accounts and bots are never offered; the signed-in user is.
        QCOMPARE(ids(s.people()), (QStringList{u"a"_s, u"b"_s, u"c"_s}));
        // The search ignores outer spaces, case and Vietnamese marks, and looks at departments as
        // well: this text finds the two people of "Kế toán".
        s.setQuery(u" ke TOAN "_s);
        QCOMPARE(ids(s.people()), (QStringList{u"a"_s, u"c"_s}));
        s.setQuery(u"binh"_s);
        QCOMPARE(ids(s.people()), (QStringList{u"b"_s}));
        s.backToOverview();
        s.openWeekday(2);
        QCOMPARE(s.people().size(), 3); // a weekday opens with an empty search
    }

    void rotationAssignments()
    {
        DutyRotationSheetState s;
        s.setPeople(people(), kDepartments);
        // The disabled Dung, already on Saturday, keeps showing there.
        s.start(QVariantList{QVariantMap{{u"weekday"_s, 6}, {u"id"_s, u"d"_s}, {u"displayName"_s, u"Phạm Dung"_s}}});
        // The disabled person counts as assigned, although the list of people to choose from
        // leaves him out.
        QCOMPARE(s.countText(), u"Đã gán 1/6 thứ"_s);
        // weekdays() starts at Monday with index 0, so Saturday, weekday 6, is at index 5.
        QCOMPARE(s.weekdays().at(5).toMap().value(u"name"_s).toString(), u"Phạm Dung"_s);
        s.openWeekday(1);
        QVERIFY(!s.showClear());
        s.assign(u"a"_s);
        // Assigning closes the weekday by itself, and 0 means that none is open.
        QCOMPARE(s.picking(), 0);
        s.openWeekday(4);
        s.assign(u"a"_s);
        // One person on Monday and Thursday.
        QCOMPARE(s.weekdays().at(0).toMap().value(u"name"_s).toString(), u"Nguyễn An"_s);
        QCOMPARE(s.weekdays().at(3).toMap().value(u"name"_s).toString(), u"Nguyễn An"_s);
        // Saturday from the start, then Monday and Thursday. Weekdays are counted, not people, so
        // the same person counts twice.
        QCOMPARE(s.countText(), u"Đã gán 3/6 thứ"_s);
        // "Bỏ gán thứ này" shows for an assigned weekday, hidden while searching.
        s.openWeekday(1);
        QVERIFY(s.showClear());
        QCOMPARE(s.clearSubtitle(), u"Không xếp ai trực Thứ 2"_s);
        s.setQuery(u"an"_s);
        QVERIFY(!s.showClear());
        s.setQuery(QString());
        s.clearWeekday();
        QCOMPARE(s.picking(), 0);
        // Clearing Monday leaves Thursday and Saturday, so the same person's other day is
        // untouched.
        QCOMPARE(weekdayAssignmentsFromVariant(s.result()).keys(), (QList<int>{4, 6}));
    }

    // "Xong" is disabled while nothing is assigned: the picker never answers an empty map.
    void rotationNeverEmpty()
    {
        DutyRotationSheetState s;
        s.setPeople(people(), kDepartments);
        s.start({});
        QCOMPARE(s.countText(), u"Chưa gán thứ nào"_s);
        QVERIFY(!s.canFinish());
        s.openWeekday(3);
        s.assign(u"b"_s);
        QVERIFY(s.canFinish());
        s.openWeekday(3);
        s.clearWeekday();
        // Removing the last assignment disables finishing again, so the check follows the current
        // content and not whether something was once chosen.
        QVERIFY(!s.canFinish());
        // Unknown people and weekdays outside Monday–Saturday change nothing.
        s.openWeekday(7);
        QCOMPARE(s.picking(), 0);
        s.openWeekday(2);
        // "d" is disabled and not offered, so assigning him by id is ignored.
        s.assign(u"d"_s);
        QVERIFY(!s.canFinish());
    }
};

QTEST_MAIN(TestDutyPickers)
#include "tst_duty_pickers.moc"
