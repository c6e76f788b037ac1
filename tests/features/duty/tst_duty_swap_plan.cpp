// What the shift-swap request sheet offers: the requester's days, each colleague's day in the same
// Monday–Sunday week, who is listed, and the sheet's date and summary texts. Central European time, so
// the four weeks ahead cross the change to summer time.
#include "features/duty/swap/duty_swap_plan.h"

#include <QJsonArray>
#include <QtTest>

#include <time.h>

namespace tst_duty_swap_plan {

using namespace kv;
using namespace Qt::Literals::StringLiterals;

namespace {

// Monday me, Tuesday B, Wednesday C, Thursday D (disabled), Friday B, Saturday a ghost without profile;
// from Monday 2 March 2026.
DutyRoster roster()
{
    QJsonArray weekdays;
    const QStringList people{u"me"_s, u"B"_s, u"C"_s, u"D"_s, u"B"_s, u"ghost"_s};
    for (int i = 0; i < people.size(); ++i)
        weekdays.append(QJsonObject{{u"weekday"_s, i + 1}, {u"assignee_id"_s, people[i]}});
    const Result<DutyRoster> r = DutyRoster::fromJson(QJsonObject{{u"id"_s, u"r"_s},
                                                                  {u"title"_s, u"Trực"_s},
                                                                  {u"created_by"_s, u"m"_s},
                                                                  {u"start_date"_s, u"2026-03-02"_s},
                                                                  {u"status"_s, u"active"_s},
                                                                  {u"weekday_assignments"_s, weekdays}});
    if (!r.ok())
        qFatal("roster row did not read");
    return r.value();
}

QList<Profile> profiles()
{
    QList<Profile> out;
    for (const auto &[id, name, status] : {std::tuple{u"me"_s, u"An"_s, u"active"_s}, std::tuple{u"B"_s, u"Bình"_s, u"active"_s},
                                           std::tuple{u"C"_s, u"Cường"_s, u"active"_s},
                                           std::tuple{u"D"_s, u"Dung"_s, u"disabled"_s}}) {
        const Result<Profile> p = Profile::fromJson(QJsonObject{{u"id"_s, id}, {u"display_name"_s, name}, {u"status"_s, status}});
        if (!p.ok())
            qFatal("profile did not read");
        out.append(p.value());
    }
    return out;
}

QDate d(int month, int day)
{
    return QDate(2026, month, day);
}

// The 12th (a Thursday) given to me; Monday the 16th cancelled.
DutyOverrides overrides()
{
    return DutyOverrides{{d(3, 12), u"me"_s}, {d(3, 16), std::nullopt}};
}

using Days = QList<QDate>;
using DaySet = QSet<QDate>;

} // namespace

class TestDutySwapPlan : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        qputenv("TZ", "Europe/Berlin");
        tzset();
    }

    void offeredDays_data()
    {
        QTest::addColumn<QDate>("today");
        QTest::addColumn<DaySet>("logged");
        QTest::addColumn<Days>("offered");
        // A day given by an override counts; a cancelled day, a logged day and the 28th day ahead do not.
        QTest::newRow("overrides and logs") << d(3, 5) << DaySet{d(3, 9)} << Days{d(3, 12), d(3, 23), d(3, 30)};
        QTest::newRow("today without a log") << d(3, 9) << DaySet{} << Days{d(3, 9), d(3, 12), d(3, 23), d(3, 30)};
        QTest::newRow("today with a log") << d(3, 9) << DaySet{d(3, 9)} << Days{d(3, 12), d(3, 23), d(3, 30)};
        // Across the change to summer time (29 March) every day stays on its date.
        QTest::newRow("summer time") << d(3, 23) << DaySet{} << Days{d(3, 23), d(3, 30), d(4, 6), d(4, 13)};
        QTest::newRow("28th day is the last") << d(3, 3) << DaySet{} << Days{d(3, 9), d(3, 12), d(3, 23), d(3, 30)};
    }
    void offeredDays()
    {
        QFETCH(QDate, today);
        QFETCH(DaySet, logged);
        QFETCH(Days, offered);
        QCOMPARE(swapOfferedDays(roster(), overrides(), logged, u"me"_s, today), offered);
        QVERIFY(swapOfferedDays(roster(), overrides(), logged, QString(), today).isEmpty());
    }

    void colleagueDay_data()
    {
        QTest::addColumn<QString>("id");
        QTest::addColumn<QDate>("myDate");
        QTest::addColumn<QDate>("today");
        QTest::addColumn<DaySet>("logged");
        QTest::addColumn<QDate>("expected"); // invalid: none
        QTest::newRow("earlier of two days") << u"B"_s << d(3, 12) << d(3, 5) << DaySet{} << d(3, 10);
        QTest::newRow("first day not before today") << u"B"_s << d(3, 12) << d(3, 11) << DaySet{} << d(3, 13);
        QTest::newRow("logged day skipped") << u"B"_s << d(3, 12) << d(3, 5) << DaySet{d(3, 10)} << d(3, 13);
        QTest::newRow("only day past") << u"C"_s << d(3, 12) << d(3, 12) << DaySet{} << QDate();
        QTest::newRow("only day logged") << u"C"_s << d(3, 12) << d(3, 5) << DaySet{d(3, 11)} << QDate();
        QTest::newRow("no day in the week") << u"nobody"_s << d(3, 12) << d(3, 5) << DaySet{} << QDate();
        // A Sunday's week is the one that ends on it.
        QTest::newRow("Sunday") << u"C"_s << d(3, 15) << d(3, 5) << DaySet{} << d(3, 11);
        QTest::newRow("today itself") << u"C"_s << d(3, 12) << d(3, 11) << DaySet{} << d(3, 11);
    }
    void colleagueDay()
    {
        QFETCH(QString, id);
        QFETCH(QDate, myDate);
        QFETCH(QDate, today);
        QFETCH(DaySet, logged);
        QFETCH(QDate, expected);
        const std::optional<QDate> got = swapColleagueDay(roster(), overrides(), logged, id, myDate, today);
        QCOMPARE(got.value_or(QDate()), expected);
        QVERIFY(!swapColleagueDay(roster(), overrides(), logged, id, QDate(), today));
    }

    // Each colleague once, in the rotation's order; the requester, disabled accounts and ids without a
    // profile never.
    void colleagueOffers()
    {
        const QList<SwapColleagueOffer> offers = swapColleagueOffers(roster(), overrides(), {}, profiles(), u"me"_s, d(3, 12), d(3, 5));
        QCOMPARE(offers, (QList<SwapColleagueOffer>{{u"B"_s, u"Bình"_s, QString(), d(3, 10)},
                                                    {u"C"_s, u"Cường"_s, QString(), d(3, 11)}}));
        // The requester seen from a colleague's seat is listed like any other member.
        const QList<SwapColleagueOffer> fromB = swapColleagueOffers(roster(), overrides(), {}, profiles(), u"B"_s, d(3, 12), d(3, 5));
        QCOMPARE(fromB.size(), 2);
        QCOMPARE(fromB.first().id, u"me"_s);
        QCOMPARE(fromB.first().day, d(3, 9));
    }

    void texts()
    {
        QCOMPARE(swapDateText(d(3, 5), d(3, 5)), u"05/03/2026 (hôm nay)"_s);
        QCOMPARE(swapDateText(d(3, 6), d(3, 5)), u"06/03/2026"_s);
        QCOMPARE(swapSummary(std::nullopt, QString(), std::nullopt, d(3, 5)), u"Chọn ngày muốn đổi"_s);
        QCOMPARE(swapSummary(d(3, 12), QString(), std::nullopt, d(3, 5)), u"Bạn: 12/03/2026"_s);
        QCOMPARE(swapSummary(d(3, 12), u"Bình"_s, d(3, 10), d(3, 10)),
                 u"Bạn: 12/03/2026 · Với: Bình · Nhận: 10/03/2026 (hôm nay)"_s);
        QCOMPARE(swapSentText(u"Bình"_s), u"Đã gửi yêu cầu đổi ca — chờ Bình đồng ý."_s);
    }
};

} // namespace tst_duty_swap_plan

QTEST_GUILESS_MAIN(tst_duty_swap_plan::TestDutySwapPlan)
#include "tst_duty_swap_plan.moc"
