// The calendar's state: the month window and map, the range query, the search filter, the selected day's
// list, today's count and the notifiers, read through the real queries from a loopback server that
// answers a fixed set of events (Vietnam time, a fake clock).
#include "await_task.h"
#include "canned_http_server.h"
#include "features/calendar/providers/calendar_controllers.h"
#include "features/calendar/providers/calendar_queries.h"
#include "features/calendar/providers/calendar_views_state.h"
#include "providers/app_visibility.h"
#include "supabase/http_client.h"
#include "supabase/supabase_client.h"
#include "utils/calendar_days.h"
#include "utils/clock.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QtTest>

#include <time.h>

namespace tst_calendar_state {

using namespace kv;
using namespace kv::test;
using namespace Qt::Literals::StringLiterals;

namespace {

QDateTime at(int y, int mo, int d, int h = 0, int mi = 0)
{
    return QDateTime(QDate(y, mo, d), QTime(h, mi), Qt::LocalTime);
}

QJsonObject row(const QString &id, const QString &title, const QDateTime &start, const QDateTime &end,
                const QString &freq = u"none"_s, const QString &status = u"active"_s, const QJsonValue &location = {})
{
    return QJsonObject{{u"id"_s, id},
                       {u"title"_s, title},
                       {u"location"_s, location},
                       {u"start_at"_s, start.toUTC().toString(Qt::ISODateWithMs)},
                       {u"end_at"_s, end.toUTC().toString(Qt::ISODateWithMs)},
                       {u"created_by"_s, u"u1"_s},
                       {u"repeat_freq"_s, freq},
                       {u"status"_s, status}};
}

// What the server holds: a daily meeting (10 February skipped), a visit on 8 March found by its place,
// a training late on 7 March, a three-day trip and a cancelled party.
QJsonArray eventRows()
{
    return QJsonArray{
        row(u"hop"_s, u"Họp giao ban"_s, at(2026, 2, 2, 9), at(2026, 2, 2, 10), u"daily"_s),
        row(u"visit"_s, u"Gặp khách"_s, at(2026, 3, 8, 9), at(2026, 3, 8, 10), u"none"_s, u"active"_s, u"Phòng họp A"_s),
        row(u"train"_s, u"Đào tạo"_s, at(2026, 3, 7, 23), at(2026, 3, 7, 23, 30)),
        row(u"trip"_s, u"Công tác"_s, at(2026, 2, 10, 8), at(2026, 2, 12, 17)),
        row(u"party"_s, u"Tiệc"_s, at(2026, 2, 10, 18), at(2026, 2, 10, 20), u"none"_s, u"cancelled"_s),
    };
}

QStringList ids(const QList<EventOccurrence> &list)
{
    QStringList out;
    for (const EventOccurrence &o : list)
        out << o.eventId();
    return out;
}

} // namespace

class TestCalendarState : public QObject
{
    Q_OBJECT

private:
    CannedHttpServer m_server;
    std::unique_ptr<supabase::SupabaseClient> m_client;
    FakeClock m_clock{at(2026, 2, 11, 9, 59).toUTC()};
    QList<CalendarEvent> m_events;
    EventSkipMap m_skips;

    // Reads the provider while a listener keeps it (and the queries under it) alive until they loaded.
    template<typename T>
    std::shared_ptr<T> settled(ProviderContainer &c, const Provider<T> &p)
    {
        auto sub = c.listen<T>(p, {});
        auto events = c.listen<AsyncValue<QList<CalendarEvent>>>(myEventsProvider, {});
        auto skips = c.listen<AsyncValue<EventSkipMap>>(eventSkipsProvider, {});
        auto badge = c.listen<AsyncValue<CalendarBadgeSource>>(calendarBadgeSourceProvider, {});
        QDeadlineTimer deadline(5000);
        while (!deadline.hasExpired()
               && (c.read(myEventsProvider)->isLoading() || c.read(eventSkipsProvider)->isLoading()
                   || !c.read(calendarBadgeSourceProvider)->hasValue()))
            QTest::qWait(5);
        return c.read(p);
    }

private Q_SLOTS:
    void initTestCase()
    {
        qputenv("TZ", "Asia/Ho_Chi_Minh");
        tzset();
        setClock(&m_clock);
        QVERIFY(m_server.listen());
        m_server.setKeepAlive(true);
        m_server.setHandler([](const CannedHttpServer::Request &r) -> std::optional<CannedHttpServer::Reply> {
            if (r.target.startsWith("/rest/v1/calendar_events"))
                return CannedHttpServer::json(200, QJsonDocument(eventRows()).toJson(QJsonDocument::Compact));
            if (r.target.startsWith("/rest/v1/calendar_event_exceptions"))
                return CannedHttpServer::json(200, QJsonDocument(QJsonArray{
                    QJsonObject{{u"event_id"_s, u"hop"_s}, {u"occurrence_start"_s, u"2026-02-10T02:00:00+00:00"_s}},
                    QJsonObject{{u"event_id"_s, u"hop"_s}, {u"occurrence_start"_s, u"not a time"_s}}}).toJson());
            return CannedHttpServer::json(404, "{}");
        });
        m_client = std::make_unique<supabase::SupabaseClient>(
            supabase::SupabaseOptions{m_server.baseUrl(), u"anon"_s, nullptr, std::make_shared<supabase::PlainHttpClient>(), false});
        supabase::setSupabaseClient(m_client.get());
        m_events = readCalendarEvents(eventRows()).value();
        m_skips = EventSkipMap{{u"hop"_s, {at(2026, 2, 10, 9).toMSecsSinceEpoch()}}};
    }
    void cleanupTestCase()
    {
        supabase::setSupabaseClient(nullptr);
        m_client.reset();
        setClock(nullptr);
    }

    void monthWindowOfFebruary()
    {
        const OccurrenceRange w = monthWindow(QDate(2026, 2, 14));
        QCOMPARE(QDateTime::fromMSecsSinceEpoch(w.fromMs), at(2026, 1, 25));
        QCOMPARE(QDateTime::fromMSecsSinceEpoch(w.toMs), at(2026, 3, 7, 23, 59));
        QCOMPARE(w.fromDay, QDate(2026, 1, 25));
    }

    // The map reads through the queries; the range query covers the grid's days past the month window.
    void monthMapAndRange()
    {
        ProviderContainer c;
        c.read(calendarMonthProvider)->jumpTo(QDate(2026, 2, 1));
        const auto map = settled(c, monthOccurrencesProvider);
        QVERIFY(!map->contains(QDate(2026, 3, 8)));
        QCOMPARE(ids(map->value(QDate(2026, 3, 7))), (QStringList{u"hop"_s, u"train"_s}));
        QVERIFY(!map->contains(QDate(2026, 2, 1)));
        QCOMPARE(ids(map->value(QDate(2026, 2, 10))), QStringList{u"trip"_s}); // meeting skipped, party cancelled
        QCOMPARE(ids(map->value(QDate(2026, 2, 11))), QStringList{u"hop"_s});  // the trip only under its first day
        for (const QList<EventOccurrence> &day : *map)
            for (qsizetype i = 1; i < day.size(); ++i)
                QVERIFY(day.at(i - 1).startMs() <= day.at(i).startMs());

        const QDate gridStart = gridStartOfMonth(QDate(2026, 2, 1));
        const auto grid = settled(c, rangeOccurrences(gridStart, gridStart.addDays(41)));
        QCOMPARE(ids(grid->value(QDate(2026, 3, 8))), (QStringList{u"hop"_s, u"visit"_s}));
        QVERIFY(!grid->contains(QDate(2026, 3, 9)));
        const auto week = settled(c, rangeOccurrences(QDate(2026, 3, 9), QDate(2026, 3, 15)));
        QCOMPARE(week->size(), 7);
    }

    // "Họp" typed in the search field keeps the title and the place that hold it, in the month and the
    // range alike; clearing it brings the rest back.
    void searchFilters()
    {
        ProviderContainer c;
        c.read(calendarMonthProvider)->jumpTo(QDate(2026, 3, 1));
        c.read(calendarQueryProvider)->setInput(u"  Họp "_s);
        QCOMPARE(c.read(calendarQueryProvider)->query(), u"hop"_s);
        const auto map = settled(c, monthOccurrencesProvider);
        QCOMPARE(ids(map->value(QDate(2026, 3, 8))), (QStringList{u"hop"_s, u"visit"_s}));
        QVERIFY(!map->contains(QDate(2026, 3, 7)) || !ids(map->value(QDate(2026, 3, 7))).contains(u"train"_s));
        c.read(calendarQueryProvider)->setInput(QString());
        QCOMPARE(ids(settled(c, monthOccurrencesProvider)->value(QDate(2026, 3, 7))), (QStringList{u"hop"_s, u"train"_s}));
    }

    // Selecting a day outside the shown month moves the month; the day list follows both.
    void selectingMovesTheMonth()
    {
        ProviderContainer c;
        auto keep = c.listen<QList<DayEvent>>(dayEventsProvider, {});
        CalendarMonthController *month = c.read(calendarMonthProvider).get();
        CalendarSelectedDayController *day = c.read(calendarSelectedDayProvider).get();
        QCOMPARE(day->day(), QDate(2026, 2, 11)); // today by the clock
        QCOMPARE(month->month(), QDate(2026, 2, 1));
        QCOMPARE(c.read(calendarViewModeProvider)->mode(), CalendarViewModeController::Month);
        const auto list = settled(c, dayEventsProvider);
        QCOMPARE(list->size(), 1);
        QCOMPARE(list->first().event.title(), u"Họp giao ban"_s);
        QCOMPARE(list->first().at.start(), at(2026, 2, 11, 9));

        // The month's change rebuilds the map from the events already read.
        const int reads = int(m_server.requests().size());
        month->jumpTo(QDate(2026, 3, 1));
        day->select(QDate(2026, 3, 30));
        QCOMPARE(month->month(), QDate(2026, 3, 1));
        day->select(QDate(2026, 4, 2));
        QCOMPARE(month->month(), QDate(2026, 4, 1));
        QCOMPARE(month->title(), u"Tháng 4, 2026"_s);
        day->select(QDate(2026, 3, 8));
        QCOMPARE(month->month(), QDate(2026, 3, 1));
        QCOMPARE(c.read(dayEventsProvider)->size(), 2);
        QCOMPARE(int(m_server.requests().size()), reads);
        day->shiftDays(-8);
        QCOMPARE(day->day(), QDate(2026, 2, 28));
        QCOMPARE(month->month(), QDate(2026, 2, 1));
        month->jumpTo(QDate(2026, 1, 20));
        QCOMPARE(month->shift(-1), QDate(2025, 12, 1));
        QCOMPARE(month->shift(1), QDate(2026, 1, 1));
        QCOMPARE(month->shift(-13), QDate(2024, 12, 1));
        QCOMPARE(day->day(), QDate(2026, 2, 28)); // moving the month keeps the selected day
        day->today();
        QCOMPARE(day->day(), QDate(2026, 2, 11));
    }

    // Moving the shown month away keeps the selected day's list: it is read over the day itself.
    void dayListOutlivesTheShownMonth_data()
    {
        QTest::addColumn<int>("shift");
        QTest::newRow("two months on") << 2;
        QTest::newRow("one month back") << -1;
        QTest::newRow("a year on") << 12;
    }
    void dayListOutlivesTheShownMonth()
    {
        QFETCH(int, shift);
        ProviderContainer c;
        auto keep = c.listen<QList<DayEvent>>(dayEventsProvider, {});
        c.read(calendarSelectedDayProvider)->select(QDate(2026, 2, 11));
        QCOMPARE(settled(c, dayEventsProvider)->size(), 1);
        c.read(calendarMonthProvider)->shift(shift);
        QCOMPARE(c.read(calendarSelectedDayProvider)->day(), QDate(2026, 2, 11));
        const auto list = settled(c, dayEventsProvider);
        QCOMPARE(list->size(), 1);
        QCOMPARE(list->first().event.title(), u"Họp giao ban"_s);
        // Selecting another day in the moved-away month follows too.
        c.read(calendarSelectedDayProvider)->select(QDate(2026, 3, 8));
        c.read(calendarMonthProvider)->shift(shift);
        QCOMPARE(c.read(dayEventsProvider)->size(), 2);
    }

    void todayCount_data()
    {
        QTest::addColumn<QDateTime>("now");
        QTest::addColumn<int>("count");
        // 10 February: the meeting is skipped and the party cancelled; the trip has begun.
        QTest::newRow("skipped and cancelled") << at(2026, 2, 10, 9, 30) << 1;
        QTest::newRow("meeting running") << at(2026, 2, 11, 9, 59) << 2;
        QTest::newRow("meeting just ended") << at(2026, 2, 11, 10) << 1;
        QTest::newRow("trip begun two days ago") << at(2026, 2, 12, 16, 59) << 1;
        QTest::newRow("day over") << at(2026, 2, 12, 23, 59) << 0;
        QTest::newRow("before the series") << at(2026, 1, 1, 8) << 0;
    }
    void todayCount()
    {
        QFETCH(QDateTime, now);
        QFETCH(int, count);
        QCOMPARE(remainingToday(m_events, m_skips, now), count);
    }

    // The badge counts through the queries when built, and again only when its inputs change.
    void badgeCountsThroughTheQueries()
    {
        m_clock.setNow(at(2026, 2, 11, 9, 59).toUTC());
        ProviderContainer c;
        auto keep = c.listen<int>(todayEventCountProvider, {});
        QCOMPARE(*settled(c, todayEventCountProvider), 2);
        m_clock.setNow(at(2026, 2, 11, 10).toUTC());
        QCOMPARE(*c.read(todayEventCountProvider), 2);
        c.invalidate(calendarBadgeSourceProvider);
        QCOMPARE(*settled(c, todayEventCountProvider), 1);
        m_clock.setNow(at(2026, 2, 11, 9, 59).toUTC());
    }

    // The badge counts again when the day changes on the program's clock, and when the window becomes
    // the active one again, without a new read.
    void badgeRecountsAtMidnightAndOnFocus()
    {
        m_clock.setNow(at(2026, 2, 12, 23).toUTC()); // the trip and the meeting are over
        ProviderContainer c;
        auto keep = c.listen<int>(todayEventCountProvider, {});
        QCOMPARE(*settled(c, todayEventCountProvider), 0);
        const int reads = int(m_server.requests().size());
        m_clock.advance(qint64(59) * 60'000);
        QCOMPARE(*c.read(todayEventCountProvider), 0);
        m_clock.advance(60'000); // 13 February 00:00: its meeting lies ahead
        QCOMPARE(*c.read(todayEventCountProvider), 1);

        m_clock.setNow(at(2026, 2, 13, 10).toUTC()); // the meeting ended while the window was elsewhere
        QCOMPARE(*c.read(todayEventCountProvider), 1);
        appVisibilitySource().reportLifecycleState(AppLifecycleState::inactive);
        QCOMPARE(*c.read(todayEventCountProvider), 1);
        appVisibilitySource().reportLifecycleState(AppLifecycleState::resumed);
        QCOMPARE(*c.read(todayEventCountProvider), 0);
        QCOMPARE(int(m_server.requests().size()), reads);
        m_clock.setNow(at(2026, 2, 11, 9, 59).toUTC());
    }

    void eventsById()
    {
        ProviderContainer c;
        const auto byId = settled(c, eventsByIdProvider);
        QCOMPARE(byId->size(), 5);
        QCOMPARE(byId->value(u"visit"_s).location().value_or(QString()), u"Phòng họp A"_s);
        QCOMPARE(settled(c, eventSkipsProvider)->value().value(u"hop"_s), QList<qint64>{at(2026, 2, 10, 9).toMSecsSinceEpoch()});
    }
};

} // namespace tst_calendar_state

QTEST_GUILESS_MAIN(tst_calendar_state::TestCalendarState)
#include "tst_calendar_state.moc"
