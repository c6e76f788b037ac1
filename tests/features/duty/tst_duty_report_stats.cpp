// The duty report's computation over a period's logs: the period bounds and label, per-person totals
// and rates, the period totals, today's status, the person to remind, the name filter, the bonus and
// penalty reckoning, the missed duties awaiting review, and the status labels and money format.
#include "features/duty/report/duty_report_stats.h"

#include <QtTest>

#include <time.h>

using namespace kv;
using namespace Qt::Literals::StringLiterals;

namespace {

using Logs = QList<DutyRosterLog>;

int g_next = 0;

// A log of 2026-03-<day> (or any date), ids increasing in creation order unless given.
DutyRosterLog log(QDate day, const QString &who, const QString &status, bool excused = false, QString id = {})
{
    // Four padded digits make text order equal creation order: l0009 sorts before l0010, while l9
    // would sort after l10. Cases that care about equal dates pass their own ids.
    if (id.isEmpty())
        id = u"l%1"_s.arg(++g_next, 4, 10, QLatin1Char('0'));
    // A person is named Tên plus the id, except Z, whose name starts with N so the sorting case
    // can put it ahead of a member with no profile.
    return DutyRosterLog(id, QDateTime(day, QTime(0, 0), Qt::LocalTime), who, status, excused,
                         MiniProfile(who, who == u"Z"_s ? u"Người dùng"_s : u"Tên "_s + who));
}

DutyRosterLog on(int day, const QString &who, const QString &status, bool excused = false, QString id = {})
{
    return log(QDate(2026, 3, day), who, status, excused, std::move(id));
}

const QString kDone = DutyLogStatus::kConfirmedDone;
const QString kMissed = DutyLogStatus::kConfirmedMissed;
const QString kPending = DutyLogStatus::kPending;
const QString kReported = DutyLogStatus::kDoneReported;

const DutyPeriodBounds kMarch{QDate(2026, 3, 1), QDate(2026, 3, 31)};

// Writes one user:done/missed/amount entry per person in the list's own order, so a single string
// comparison checks the counts, the sums and the sorting. A:2/1/-100000 means two done, one missed
// and a balance of -100,000.
QString money(const QList<DutyBonusStat> &bonus)
{
    QStringList out;
    for (const DutyBonusStat &b : bonus)
        out << u"%1:%2/%3/%4"_s.arg(b.userId).arg(b.done).arg(b.missed).arg(b.amount);
    return out.join(u' ');
}

} // namespace

// The computation takes the logs, the bounds and today as arguments, so the cases pick their own
// today and need neither clock nor backend.
class TestDutyReportStats : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        qputenv("TZ", "Asia/Ho_Chi_Minh");
        tzset();
    }

    // Range types travel as ints and bounds() casts them back; an invalid QDate() stands for a
    // custom end that wasn't chosen. The offset counts whole weeks or months from the one holding
    // today.
    void bounds_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<int>("offset");
        QTest::addColumn<QDate>("customFirst");
        QTest::addColumn<QDate>("customLast");
        QTest::addColumn<QDate>("today");
        QTest::addColumn<QDate>("first");
        QTest::addColumn<QDate>("last");
        QTest::addColumn<QString>("label");
        const int week = int(DutyRangeType::Week), month = int(DutyRangeType::Month), custom = int(DutyRangeType::Custom);
        QTest::newRow("week on a Monday") << week << 0 << QDate() << QDate() << QDate(2026, 3, 2) << QDate(2026, 3, 2)
                                          << QDate(2026, 3, 8) << u"02/03/2026 – 08/03/2026"_s;
        QTest::newRow("week on a Sunday") << week << 0 << QDate() << QDate() << QDate(2026, 3, 8) << QDate(2026, 3, 2)
                                          << QDate(2026, 3, 8) << u"02/03/2026 – 08/03/2026"_s;
        // 7 January 2026 falls in the week that starts on Monday the 5th; one week earlier runs
        // from 29 December to 4 January.
        QTest::newRow("week before, across a year") << week << -1 << QDate() << QDate() << QDate(2026, 1, 7)
                                                    << QDate(2025, 12, 29) << QDate(2026, 1, 4) << u"29/12/2025 – 04/01/2026"_s;
        // The current month has a short month label, while the earlier months below are written as
        // two dates.
        QTest::newRow("this month") << month << 0 << QDate() << QDate() << QDate(2026, 3, 15) << QDate(2026, 3, 1)
                                    << QDate(2026, 3, 31) << u"tháng 3 2026"_s;
        QTest::newRow("month before January") << month << -1 << QDate() << QDate() << QDate(2026, 1, 20) << QDate(2025, 12, 1)
                                              << QDate(2025, 12, 31) << u"01/12/2025 – 31/12/2025"_s;
        // Stepping back from 31 March must land in February, which has no 31st, and end on the
        // 29th in 2024.
        QTest::newRow("February of a leap year") << month << -1 << QDate() << QDate() << QDate(2024, 3, 31) << QDate(2024, 2, 1)
                                                 << QDate(2024, 2, 29) << u"01/02/2024 – 29/02/2024"_s;
        // With no days chosen, a custom period is the seven days ending today: 25 February to 3
        // March.
        QTest::newRow("custom without days") << custom << 0 << QDate() << QDate() << QDate(2026, 3, 3) << QDate(2026, 2, 25)
                                             << QDate(2026, 3, 3) << u"25/02/2026 – 03/03/2026"_s;
        QTest::newRow("custom one day") << custom << 0 << QDate(2026, 3, 5) << QDate(2026, 3, 5) << QDate(2026, 3, 20)
                                        << QDate(2026, 3, 5) << QDate(2026, 3, 5) << u"05/03/2026 – 05/03/2026"_s;
    }
    void bounds()
    {
        QFETCH(int, type);
        QFETCH(int, offset);
        QFETCH(QDate, customFirst);
        QFETCH(QDate, customLast);
        QFETCH(QDate, today);
        QFETCH(QDate, first);
        QFETCH(QDate, last);
        const DutyReportPeriod period{DutyRangeType(type), offset,
                                      customFirst.isValid() ? std::optional<QDate>(customFirst) : std::nullopt,
                                      customLast.isValid() ? std::optional<QDate>(customLast) : std::nullopt};
        const DutyPeriodBounds b = dutyReportBounds(period, today);
        QCOMPARE(b.first, first);
        QCOMPARE(b.last, last);
        QTEST(dutyReportPeriodLabel(period, today), "label");
        const DutyReportStats stats = computeDutyReport({}, b, today);
        // The day list has one entry per date even without logs, both ends included: from Monday
        // to Sunday daysTo gives 6, plus 1 makes 7.
        QCOMPARE(stats.days.size(), first.daysTo(last) + 1);
        QCOMPARE(stats.days.first(), first);
        QCOMPARE(stats.days.last(), last);
    }

    // Halves round up, so 12.5 becomes 13. A person with no duties at all rates 100.
    void ratePercent_data()
    {
        QTest::addColumn<int>("done");
        QTest::addColumn<int>("total");
        QTest::addColumn<int>("rate");
        QTest::newRow("2 of 3") << 2 << 3 << 67;
        QTest::newRow("1 of 2") << 1 << 2 << 50;
        QTest::newRow("1 of 3") << 1 << 3 << 33;
        QTest::newRow("1 of 8, 12.5") << 1 << 8 << 13;
        QTest::newRow("none") << 0 << 0 << 100;
        QTest::newRow("0 of 4") << 0 << 4 << 0;
    }
    void ratePercent()
    {
        QFETCH(int, done);
        QFETCH(int, total);
        // The initialiser gives the total before the done count, the reverse of the column order.
        QTEST(DutyPersonStat({u"A"_s, u"A"_s, total, done}).ratePercent(), "rate");
    }

    void emptyPeriod()
    {
        const DutyReportStats s = computeDutyReport({}, kMarch, QDate(2026, 3, 10));
        QCOMPARE(s.dutyCount, 0);
        // The period's percentage is 0 without duties, unlike a person's rate, which is 100 for 0
        // of 0.
        QCOMPARE(s.completionPercent, 0);
        QVERIFY(!s.todayLog);
        QCOMPARE(dutyStatusLabel(std::nullopt), u"Chưa có dữ liệu"_s);
        QVERIFY(!s.personToRemind);
        QVERIFY(s.persons.isEmpty());
        QVERIFY(s.bonus.isEmpty());
    }

    void totalsRatesAndToday()
    {
        // A has two done and one missed, B one done and one excused miss, C one pending and one
        // reported. All seven count as duties, so the period stands at 3 of 7, 42.86 rounded to
        // 43.
        const Logs logs{on(2, u"A"_s, kDone), on(3, u"B"_s, kMissed, true), on(4, u"A"_s, kDone), on(5, u"B"_s, kDone),
                        on(6, u"C"_s, kPending), on(7, u"A"_s, kMissed), on(9, u"C"_s, kReported)};
        const DutyReportStats s = computeDutyReport(logs, kMarch, QDate(2026, 3, 9));
        QCOMPARE(s.dutyCount, 7);
        QCOMPARE(s.completionPercent, 43); // 3 of 7
        QStringList order;
        for (const DutyPersonStat &p : s.persons)
            order << u"%1 %2/%3 %4%"_s.arg(p.userId).arg(p.done).arg(p.total).arg(p.ratePercent());
        // C has only pending and reported days: 0 %, listed first; the excused miss lowers B's rate.
        QCOMPARE(order, (QStringList{u"C 0/2 0%"_s, u"B 1/2 50%"_s, u"A 2/3 67%"_s}));
        QCOMPARE(s.todayLog->id(), logs.last().id());
        QCOMPARE(dutyStatusLabel(s.todayLog->status()), u"Chờ duyệt"_s);
        QCOMPARE(s.personToRemind->userId, u"C"_s);
        // Pending-only C earns no bonus entry; the excused miss is no penalty and is not awaiting review.
        QCOMPARE(money(s.bonus), u"A:2/1/-100000 B:1/0/0"_s);
        QCOMPARE(s.missedAwaitingReview.size(), 1);
        QCOMPARE(s.missedAwaitingReview.first().assigneeId(), u"A"_s);
        // Outside the period, today has no status.
        QVERIFY(!computeDutyReport(logs, kMarch, QDate(2026, 4, 1)).todayLog);
    }

    void filterLeavesTheReminderAlone()
    {
        const Logs logs{on(2, u"A"_s, kDone), on(3, u"B"_s, kMissed)};
        const DutyReportStats s = computeDutyReport(logs, kMarch, QDate(2026, 3, 9));
        QCOMPARE(s.personToRemind->userId, u"B"_s);
        // The plain query finds Tên A because accents in the names are ignored when the query has
        // none. An empty query keeps everyone.
        const QList<DutyPersonStat> found = filterDutyPersons(s.persons, u"ten a"_s);
        QCOMPARE(found.size(), 1);
        QCOMPARE(found.first().userId, u"A"_s);
        QCOMPARE(filterDutyPersons(s.persons, QString()).size(), 2);
        QCOMPARE(filterDutyPersons(s.persons, u"Tèn"_s).size(), 0); // accents in the query: plain lower-case match
        QCOMPARE(s.personToRemind->userId, u"B"_s);
    }

    // The sums follow one pass over the logs by date. An unexcused miss costs its person 100,000
    // and adds 50,000 to a pot; the next confirmed duty takes the whole pot, whoever does it, and
    // empties it. Excused, pending and reported logs leave the pot alone. In the first case B
    // misses on the 3rd and A on the 6th, so C's duty on the 7th earns 100,000 and B's on the 9th
    // earns nothing.
    void bonus_data()
    {
        QTest::addColumn<Logs>("logs");
        QTest::addColumn<QString>("expected");
        QTest::newRow("the worked example")
            << Logs{on(2, u"A"_s, kDone),  on(3, u"B"_s, kMissed), on(4, u"C"_s, kMissed, true), on(5, u"B"_s, kPending),
                    on(6, u"A"_s, kMissed), on(7, u"C"_s, kDone),  on(9, u"B"_s, kDone)}
            << u"A:1/1/-100000 B:1/1/-100000 C:1/0/100000"_s;
        QTest::newRow("two misses then a third person, then nothing more")
            << Logs{on(2, u"A"_s, kMissed), on(3, u"B"_s, kMissed), on(4, u"C"_s, kDone), on(5, u"C"_s, kDone)}
            << u"A:0/1/-100000 B:0/1/-100000 C:2/0/100000"_s;
        // The same person may win back half: -100,000 for the miss, +50,000 for the next duty, so
        // -50,000.
        QTest::newRow("own miss then own duty") << Logs{on(2, u"A"_s, kMissed), on(3, u"A"_s, kDone)} << u"A:1/1/-50000"_s;
        QTest::newRow("trailing misses") << Logs{on(2, u"A"_s, kDone), on(3, u"B"_s, kMissed), on(4, u"C"_s, kMissed)}
                                         << u"A:1/0/0 B:0/1/-100000 C:0/1/-100000"_s;
        QTest::newRow("reported does not reset") << Logs{on(2, u"A"_s, kMissed), on(3, u"B"_s, kReported), on(4, u"C"_s, kDone)}
                                                 << u"A:0/1/-100000 C:1/0/50000"_s;
        // Z comes first although its id sorts after Q: Người dùng precedes Thành viên, the name
        // used when a log has no profile.
        QTest::newRow("no profile reads Thành viên, sorted by name")
            << Logs{DutyRosterLog(u"x1"_s, QDateTime(QDate(2026, 3, 2), QTime(0, 0)), u"Q"_s, kDone), on(3, u"Z"_s, kDone)}
            << u"Z:1/0/0 Q:1/0/0"_s;
    }
    void bonus()
    {
        QFETCH(Logs, logs);
        QFETCH(QString, expected);
        QCOMPARE(money(computeDutyReport(logs, kMarch, QDate(2026, 3, 20)).bonus), expected);
    }

    // Two logs on one date: whichever order the query gives them in, the money is the same.
    void sameDateInEitherOrder()
    {
        // The ids settle the order on the 3rd: a, the done duty, before b, the miss. A therefore
        // finds an empty pot and gets 0, and C takes the 50,000 a day later. The other order would
        // have paid A.
        const DutyRosterLog miss = on(3, u"B"_s, kMissed, false, u"b"_s);
        const DutyRosterLog done = on(3, u"A"_s, kDone, false, u"a"_s);
        const DutyRosterLog later = on(4, u"C"_s, kDone, false, u"c"_s);
        const QString one = money(computeDutyReport({miss, done, later}, kMarch, QDate(2026, 3, 20)).bonus);
        const QString two = money(computeDutyReport({done, miss, later}, kMarch, QDate(2026, 3, 20)).bonus);
        QCOMPARE(one, two);
        QCOMPARE(one, u"A:1/0/0 B:0/1/-100000 C:1/0/50000"_s);
        // One log is kept per date, the last by id, so b stays even though it is passed first
        // here.
        QCOMPARE(computeDutyReport({miss, done}, kMarch, QDate(2026, 3, 20)).dayLogs.value(QDate(2026, 3, 3)).id(), u"b"_s);
    }

    // Dates come in as 2, 5, 4, 3; the excused 4th is left out and the rest go newest first: 5 B,
    // 3 C, 2 A.
    void missedNewestFirst()
    {
        const Logs logs{on(2, u"A"_s, kMissed), on(5, u"B"_s, kMissed), on(4, u"C"_s, kMissed, true), on(3, u"C"_s, kMissed)};
        QStringList order;
        for (const DutyRosterLog &l : computeDutyReport(logs, kMarch, QDate(2026, 3, 20)).missedAwaitingReview)
            order << l.assigneeId();
        QCOMPARE(order, (QStringList{u"B"_s, u"C"_s, u"A"_s}));
    }

    // An unknown status isn't an error: it gets the same label as a day with no log, and a fully
    // transparent colour.
    void labelsColoursAndMoney()
    {
        QCOMPARE(dutyStatusLabel(kDone), u"Hoàn thành"_s);
        QCOMPARE(dutyStatusLabel(kMissed), u"Chưa hoàn thành"_s);
        QCOMPARE(dutyStatusLabel(kReported), u"Chờ duyệt"_s);
        QCOMPARE(dutyStatusLabel(kPending), u"Chưa xác nhận"_s);
        QCOMPARE(dutyStatusLabel(u"archived"_s), u"Chưa có dữ liệu"_s);
        QCOMPARE(dutyStatusColor(kDone, false), QColor(u"#0E9F5D"_s));
        QCOMPARE(dutyStatusColor(kMissed, false), QColor(u"#DC2626"_s));
        QCOMPARE(dutyStatusColor(kPending, false), QColor(u"#D97706"_s));
        QCOMPARE(dutyStatusColor(kReported, false), dutyStatusColor(kPending, false));
        QVERIFY(dutyStatusColor(kDone, true).lightness() > dutyStatusColor(kDone, false).lightness());
        QCOMPARE(dutyStatusColor(u"x"_s, false).alpha(), 0);
        QCOMPARE(dutyMoneyText(100000), u"100,000"_s);
        QCOMPARE(dutyMoneyText(50000), u"50,000"_s);
        QCOMPARE(dutyMoneyText(0), u"0"_s);
        QCOMPARE(dutyMoneyText(1250000), u"1,250,000"_s);
    }
};

// QColor is a plain value and works without a GUI application, so the guiless main is enough.
QTEST_GUILESS_MAIN(TestDutyReportStats)
#include "tst_duty_report_stats.moc"
