// The recurrence picker's working copy: month arithmetic of the last-day shortcuts, which chip is
// selected, what changing the frequency keeps, the interval bounds and the rule it answers.
#include "features/calendar/models/recurrence.h"
#include "features/calendar/pickers/recurrence_choice.h"

#include <QtTest>

#include <time.h>

using namespace kv;
using namespace Qt::Literals::StringLiterals;

namespace {

// The default of midnight matches the form in which last days are held.
QDateTime at(int y, int m, int d, int h = 0)
{
    return QDateTime(QDate(y, m, d), QTime(h, 0), Qt::LocalTime);
}

EventRecurrence rule(const QString &freq, int interval, std::optional<QDateTime> until = std::nullopt)
{
    return EventRecurrence(freq, interval, std::move(until));
}

} // namespace

// The cases build a RecurrenceChoice from an existing rule and the event's start, its anchor, act
// on it as the picker would, and compare the rule that value() answers. The anchor matters because
// the last-day shortcuts are counted from it.
class TestRecurrencePicker : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        // A fixed zone keeps the local midnights compared below the same on every machine.
        qputenv("TZ", "Asia/Ho_Chi_Minh");
        tzset();
    }

    // When the target month is too short, the day is cut to the month's last: six months after 31
    // August is 28 February, or the 29th in a leap year.
    void addMonths_data()
    {
        QTest::addColumn<QDate>("date");
        QTest::addColumn<int>("months");
        QTest::addColumn<QDate>("expected");
        QTest::newRow("31 Aug + 6") << QDate(2026, 8, 31) << 6 << QDate(2027, 2, 28);
        QTest::newRow("31 Aug + 6, leap year") << QDate(2027, 8, 31) << 6 << QDate(2028, 2, 29);
        QTest::newRow("29 Feb + 12") << QDate(2028, 2, 29) << 12 << QDate(2029, 2, 28);
        QTest::newRow("31 Jan + 1") << QDate(2026, 1, 31) << 1 << QDate(2026, 2, 28);
        QTest::newRow("across years") << QDate(2026, 11, 15) << 3 << QDate(2027, 2, 15);
        QTest::newRow("zero") << QDate(2026, 3, 5) << 0 << QDate(2026, 3, 5);
    }
    void addMonths()
    {
        QFETCH(QDate, date);
        QFETCH(int, months);
        QFETCH(QDate, expected);
        // The function takes a plain date but answers local midnight of the result.
        QCOMPARE(addMonthsClamped(date, months), at(expected.year(), expected.month(), expected.day()));
    }

    void presets()
    {
        // The anchor's 15:00 does not carry over: the presets fall on midnight. Three months after
        // 31 December is 31 March.
        const QList<UntilPreset> list = untilPresets(at(2026, 12, 31, 15));
        QCOMPARE(list.size(), 4);
        QCOMPARE(list[0].label, u"3 tháng"_s);
        QCOMPARE(list[0].date, at(2027, 3, 31));
        QCOMPARE(list[2].label, u"1 năm"_s);
        QCOMPARE(list[3].label, u"Hết năm 2026"_s);
        QCOMPARE(list[3].date, at(2026, 12, 31)); // the anchor's own day
    }

    // Weekly, "Mỗi 2 tuần", "6 tháng" from 31 January 2026 → until 31 July 2026 00:00.
    void weeklyEveryTwoWeeksSixMonths()
    {
        RecurrenceChoice c(rule(u"none"_s, 1), at(2026, 1, 31, 9));
        c.pickFrequency(u"weekly"_s);
        c.setInterval(2);
        // Entry 1 is the six-month shortcut. The presets are taken from the choice's own anchor,
        // so presetIndex() can find the day again.
        c.setUntil(untilPresets(c.anchor())[1].date);
        QCOMPARE(c.value(), rule(u"weekly"_s, 2, at(2026, 7, 31)));
        QCOMPARE(c.presetIndex(), 1);
        QCOMPARE(c.customLabel(), u"Tuỳ chỉnh…"_s);
        QCOMPARE(recurrenceSummary(c.value()), u"Lặp mỗi 2 tuần, đến 31/07/2026"_s);
    }

    void customUntil_data()
    {
        QTest::addColumn<QDateTime>("until");
        QTest::addColumn<int>("preset");
        QTest::addColumn<QString>("label");
        // A day picked by hand that is a preset's day selects the preset.
        QTest::newRow("on a preset's day") << at(2026, 6, 5) << 0 << u"Tuỳ chỉnh…"_s;
        // Three months after the anchor is 5 June, so the 6th misses the first preset by one day
        // and the custom chip shows the date instead.
        QTest::newRow("another day") << at(2026, 6, 6) << -1 << u"Đến 06/06/2026"_s;
    }
    void customUntil()
    {
        QFETCH(QDateTime, until);
        QFETCH(int, preset);
        QFETCH(QString, label);
        RecurrenceChoice c(rule(u"daily"_s, 1), at(2026, 3, 5, 9));
        c.setUntil(until);
        QCOMPARE(c.presetIndex(), preset);
        QCOMPARE(c.customLabel(), label);
        // Either a preset or the custom chip is selected, not both.
        QCOMPARE(c.customSelected(), preset < 0);
    }

    void frequencyChanges()
    {
        RecurrenceChoice c(rule(u"weekly"_s, 3, at(2026, 9, 1)), at(2026, 3, 5));
        // Going from one repeating frequency to another keeps the interval of 3 and the last day.
        c.pickFrequency(u"daily"_s);
        QCOMPARE(c.value(), rule(u"daily"_s, 3, at(2026, 9, 1)));
        // Passing through "none" forgets both, so the return to daily starts with interval 1 and
        // no last day.
        c.pickFrequency(u"none"_s);
        c.pickFrequency(u"daily"_s);
        QCOMPARE(c.value(), rule(u"daily"_s, 1));
        c.pickFrequency(u"hourly"_s); // not a key: nothing changes
        QCOMPARE(c.frequency(), u"daily"_s);
    }

    void intervalBounds_data()
    {
        QTest::addColumn<int>("initial");
        QTest::addColumn<int>("opened");
        QTest::addColumn<bool>("canLower");
        QTest::addColumn<bool>("canRaise");
        QTest::newRow("one") << 1 << 1 << false << true;
        QTest::newRow("zero opens as one") << 0 << 1 << false << true;
        QTest::newRow("negative opens as one") << -4 << 1 << false << true;
        QTest::newRow("ninety-nine") << 99 << 99 << true << false;
        // A larger interval from an existing rule is kept rather than cut to 99. It cannot be
        // raised, and lowering it takes one step, to 119.
        QTest::newRow("above opens unchanged") << 120 << 120 << true << false;
    }
    void intervalBounds()
    {
        QFETCH(int, initial);
        QFETCH(int, opened);
        QFETCH(bool, canLower);
        QFETCH(bool, canRaise);
        RecurrenceChoice c(rule(u"daily"_s, initial), at(2026, 3, 5));
        QCOMPARE(c.interval(), opened);
        QCOMPARE(c.canLower(), canLower);
        QCOMPARE(c.canRaise(), canRaise);
        c.raise();
        QCOMPARE(c.interval(), canRaise ? opened + 1 : opened);
        // A second copy is needed because raise() may already have moved the first.
        RecurrenceChoice low(rule(u"daily"_s, initial), at(2026, 3, 5));
        low.lower();
        QCOMPARE(low.interval(), canLower ? opened - 1 : opened);
    }

    // "none" that came with a last day answers the plain one-off rule.
    void noneDropsUntil()
    {
        // The interval of 4 and the last day disappear on opening, without any pick.
        RecurrenceChoice c(rule(u"none"_s, 4, at(2026, 9, 1)), at(2026, 3, 5));
        QCOMPARE(c.value(), rule(u"none"_s, 1));
        QVERIFY(!c.repeating());
    }

    void customInitial()
    {
        RecurrenceChoice c(rule(u"daily"_s, 1), at(2026, 8, 31, 9));
        // With no last day set, the starting date is three months after the anchor: 31 August
        // gives 30 November. Once a last day is set, that day is used.
        QCOMPARE(c.customInitial(), at(2026, 11, 30));
        c.setUntil(at(2026, 9, 9));
        QCOMPARE(c.customInitial(), at(2026, 9, 9));
    }
};

QTEST_GUILESS_MAIN(TestRecurrencePicker)
#include "tst_recurrence_picker.moc"
