// The calendar page's state against the local backend's seeded events, without views: navigation by
// mode, swipes, the month jump, the shown days' occurrences after the sidebar moved the month, the
// duty seam (marks, banner, swap, report entry) from a stand-in source, and quick create through the
// real procedure. Vietnam time in the test and in the backend it starts.
#include "await_task.h"
#include "devbackend_process.h"
#include "features/calendar/models/event_form_draft.h"
#include "features/calendar/providers/calendar_duty_source.h"
#include "features/calendar/views/calendar_page_state.h"
#include "memory_session_store.h"
#include "providers/current_user.h"
#include "seed_ids.h"
#include "supabase/http_client.h"
#include "supabase/supabase_client.h"
#include "test_env.h"
#include "utils/calendar_days.h"

#include <QSignalSpy>
#include <QtTest>

#include <time.h>

using namespace kv;
using namespace kv::test;
using namespace Qt::Literals::StringLiterals;

namespace {

class FixedUser : public CurrentUserSource
{
public:
    QString currentUserId() const override { return seed::kAdminId; }
    std::optional<Profile> currentProfile() const override { return std::nullopt; }
};

// A roster as the duty feature would hand it: the signed-in user on duty today and tomorrow (tomorrow
// cancelled), Bình the day after (seen with report access only).
class StandInDuty : public CalendarDutySource
{
public:
    bool access = false;
    bool active = true;
    QString activeRosterId() const override { return u"r1"_s; }
    bool rosterActive() const override { return active; }
    bool reportAccess() const override { return access; }
    std::optional<CalendarDutyMark> dayMark(QDate day) const override
    {
        const qint64 n = calendarToday().daysTo(day);
        if (n == 0 || n == -1)
            return CalendarDutyMark{seed::kAdminId, u"An"_s, false, n == -1 ? std::optional(u"confirmed_done"_s) : std::nullopt};
        if (n == 1)
            return CalendarDutyMark{seed::kAdminId, u"An"_s, true, std::nullopt};
        if (n == 2 && access)
            return CalendarDutyMark{seed::kBinhId, u"Bình"_s, false, std::nullopt};
        return std::nullopt;
    }
    QVariantMap swapSheet(QDate from) const override { return {{u"fromDate"_s, midnightOf(from)}}; }
    void showDays(QDate first, QDate last) override { shown = {first, last}; }
    std::pair<QDate, QDate> shown;
    static QDateTime midnightOf(QDate d) { return QDateTime(d, QTime(0, 0), Qt::LocalTime); }
};

QStringList labels(const QVariantList &marks)
{
    QStringList out;
    for (const QVariant &m : marks)
        out << m.toMap().value(u"label"_s).toString();
    return out;
}

QDateTime midnight(QDate d)
{
    return QDateTime(d, QTime(0, 0), Qt::LocalTime);
}

} // namespace

class TestCalendarPageState : public QObject
{
    Q_OBJECT

    DevBackendProcess m_backend;
    MemorySessionStore m_store;
    std::unique_ptr<supabase::SupabaseClient> m_client;
    std::shared_ptr<StandInDuty> m_duty;

    bool loaded(CalendarPageState &state)
    {
        return QTest::qWaitFor([&] { return !state.loading() && state.tiles().size() > 0; }, 10000);
    }

    // Today in `mode`, its events read.
    bool openOnToday(CalendarPageState &state, CalendarViewMode mode)
    {
        state.today();
        state.setMode(int(mode));
        return loaded(state);
    }

private Q_SLOTS:
    void initTestCase()
    {
        qputenv("TZ", "Asia/Ho_Chi_Minh");
        tzset();
        initTestEnvironment();
        QVERIFY(m_backend.start());
        m_client = std::make_unique<supabase::SupabaseClient>(supabase::SupabaseOptions{
            m_backend.baseUrl(), m_backend.anonKey(), &m_store, std::make_shared<supabase::PlainHttpClient>(), false});
        QVERIFY(awaitTask(m_client->initialize()).value_or(Result<void>(Error::other(u"no"_s))).ok());
        const auto signedIn = awaitTask(m_client->auth()->signInWithPassword(u"an.nguyen@kestrovane.local"_s, seed::kPassword));
        QVERIFY(signedIn && signedIn->ok());
        supabase::setSupabaseClient(m_client.get());
        setCurrentUserSource([](Ref &) { return std::make_shared<FixedUser>(); });
    }
    void cleanupTestCase()
    {
        setCalendarDutySourceFactory(nullptr);
        supabase::setSupabaseClient(nullptr);
    }
    void init() { setCalendarDutySourceFactory(nullptr); }

    void navigation_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<QString>("action"); // "period+1", "period-1", "swipe:<px/s>", "month+1"
        QTest::addColumn<int>("dayShift");
        QTest::addColumn<int>("monthShift"); // -99: the month follows the selected day
        QTest::newRow("month chevron") << int(CalendarViewMode::Month) << u"period+1"_s << 0 << 1;
        QTest::newRow("month swipe right") << int(CalendarViewMode::Month) << u"swipe:250"_s << 0 << -1;
        QTest::newRow("week chevron") << int(CalendarViewMode::Week) << u"period-1"_s << -7 << -99;
        QTest::newRow("week swipe left") << int(CalendarViewMode::Week) << u"swipe:-900"_s << 7 << -99;
        QTest::newRow("day chevron") << int(CalendarViewMode::Day) << u"period+1"_s << 1 << -99;
        QTest::newRow("slow swipe") << int(CalendarViewMode::Day) << u"swipe:199"_s << 0 << 0;
        QTest::newRow("sidebar in week mode") << int(CalendarViewMode::Week) << u"month+1"_s << 0 << 1;
    }
    void navigation()
    {
        QFETCH(int, mode);
        QFETCH(QString, action);
        QFETCH(int, dayShift);
        QFETCH(int, monthShift);
        ProviderContainer container;
        CalendarPageState state;
        state.attach(&container);
        state.today();
        state.setMode(mode);
        const QDate day = state.selectedDay().date();
        const QDate month = state.month().date();
        if (action.startsWith(u"swipe:"_s))
            state.swipe(action.mid(6).toDouble());
        else if (action == u"month+1"_s)
            state.shiftMonth(1);
        else
            state.shiftPeriod(action.endsWith(u"+1"_s) ? 1 : -1);
        const QDate newDay = day.addDays(dayShift);
        QCOMPARE(state.selectedDay().date(), newDay);
        QCOMPARE(state.month().date(),
                 monthShift == -99 ? QDate(newDay.year(), newDay.month(), 1) : month.addMonths(monthShift));
    }

    // A change of month builds the page once, with the new month's range already in place: every
    // binding on the page reads it again at each build.
    void oneBuildPerChange()
    {
        ProviderContainer container;
        CalendarPageState state;
        state.attach(&container);
        QVERIFY(openOnToday(state, CalendarViewMode::Month));
        const QDate month = state.month().date();
        QSignalSpy changed(&state, &CalendarPageState::changed);
        state.shiftPeriod(1);
        QCOMPARE(changed.count(), 1);
        QCOMPARE(state.month().date(), month.addMonths(1));
        state.shiftMonth(-1);
        QCOMPARE(changed.count(), 2);
        QCOMPARE(state.month().date(), month);
    }

    // A build tells of the groups it changed only: another mode changes the period but not the day's
    // list, another day not the mode, and the bindings that read what stayed are not run again.
    void aBuildTellsOnlyWhatChanged()
    {
        ProviderContainer container;
        CalendarPageState state;
        state.attach(&container);
        QVERIFY(openOnToday(state, CalendarViewMode::Month));
        const QVariantList tiles = state.tiles();
        QSignalSpy changed(&state, &CalendarPageState::changed);
        QSignalSpy mode(&state, &CalendarPageState::modeChanged);
        QSignalSpy period(&state, &CalendarPageState::periodChanged);
        QSignalSpy dayList(&state, &CalendarPageState::dayListChanged);
        QSignalSpy loading(&state, &CalendarPageState::loadingChanged);

        state.setMode(int(CalendarViewMode::Week));
        QCOMPARE(changed.count(), 1);
        QCOMPARE(period.count(), 1);
        QCOMPARE(state.unitWord(), u"Tuần"_s);
        QCOMPARE(state.tiles(), tiles);
        QCOMPARE(dayList.count(), 0);
        QCOMPARE(loading.count(), 0);

        state.select(midnight(calendarToday().addDays(1)));
        QCOMPARE(period.count(), 2);
        QCOMPARE(mode.count(), 1);
        QCOMPARE(dayList.count(), state.tiles() == tiles ? 0 : 1);
    }

    void jumpToMonth()
    {
        ProviderContainer container;
        CalendarPageState state;
        state.attach(&container);
        const QDate today = calendarToday();
        state.jumpToMonth(midnight(QDate(today.year(), today.month(), 1).addMonths(3)));
        QCOMPARE(state.selectedDay().date(), QDate(today.year(), today.month(), 1).addMonths(3));
        state.jumpToMonth(midnight(QDate(today.year(), today.month(), 1)));
        QCOMPARE(state.selectedDay().date(), today);
    }

    // Week mode keeps the selected day's week and its events whatever month the sidebar shows; the
    // month grid's days past the month's end carry theirs too.
    void shownDaysCarryTheirEvents()
    {
        ProviderContainer container;
        CalendarPageState state;
        state.attach(&container);
        QVERIFY(openOnToday(state, CalendarViewMode::Week));
        const QVariant today = midnight(calendarToday());
        const auto titles = [&] {
            QStringList out;
            for (const QVariant &b : state.blocksFor(today, 200))
                out << b.toMap().value(u"title"_s).toString();
            return out;
        };
        QTRY_VERIFY(titles().contains(u"Họp giao ban"_s));
        state.shiftMonth(1);
        state.shiftMonth(1);
        QTRY_VERIFY(titles().contains(u"Họp giao ban"_s));
        QCOMPARE(state.allDayFor(today).size(), 1);

        // Month mode: a cell ten days after the month's end still shows the daily meeting.
        state.setMode(int(CalendarViewMode::Month));
        const QDate month = state.month().date();
        const QDate late = month.addMonths(1).addDays(9);
        if (late < gridStartOfMonth(month).addDays(42) && late > calendarToday().addDays(-14))
            QTRY_VERIFY(labels(state.marksFor(midnight(late), true)).join(u"|"_s).contains(u"08:30  Họp giao ban"_s));
    }

    void dutySeam()
    {
        // Nobody installed a source: no marks, no banner, no report entry.
        {
            ProviderContainer container;
            CalendarPageState state;
            state.attach(&container);
            state.today();
            QVERIFY(loaded(state));
            QVERIFY(!labels(state.marksFor(state.selectedDay(), true)).join(u"|"_s).contains(u"📋"_s));
            QVERIFY(state.banner().isEmpty());
            QVERIFY(state.reportRoute().isEmpty());
        }
        m_duty = std::make_shared<StandInDuty>();
        auto duty = m_duty;
        setCalendarDutySourceFactory([duty](Ref &) { return duty; });
        ProviderContainer container;
        CalendarPageState state;
        state.attach(&container);
        state.today();
        QVERIFY(loaded(state));
        const QDate today = calendarToday();
        // Own duty first, before the events; the narrow grid's label is the name only.
        QCOMPARE(labels(state.marksFor(midnight(today), true)).first(), u"📋 Trực nhật: An"_s);
        QCOMPARE(labels(state.marksFor(midnight(today), false)).first(), u"📋 An"_s);
        QVERIFY(state.marksFor(midnight(today.addDays(1)), true).first().toMap().value(u"struck"_s).toBool());
        QVERIFY(!labels(state.marksFor(midnight(today.addDays(2)), true)).join(u"|"_s).contains(u"Bình"_s));
        QCOMPARE(state.banner().value(u"name"_s).toString(), u"An"_s);
        QVERIFY(state.banner().value(u"swap"_s).toBool());
        QCOMPARE(state.banner().value(u"route"_s).toString(), u"/duty-roster/r1"_s);
        QCOMPARE(state.swapSheet().toMap().value(u"fromDate"_s).toDateTime(), midnight(today));
        // No swap on a past day or a cancelled one.
        state.select(midnight(today.addDays(-1)));
        QVERIFY(!state.banner().value(u"swap"_s).toBool());
        state.select(midnight(today.addDays(1)));
        QVERIFY(state.banner().value(u"cancelled"_s).toBool());
        QVERIFY(!state.banner().value(u"swap"_s).toBool());

        // The source hears which days are on screen: the month grid's six weeks, then the week.
        const QDate gridStart = gridStartOfMonth(state.month().date());
        QCOMPARE(m_duty->shown, std::make_pair(gridStart, gridStart.addDays(41)));
        state.setMode(int(CalendarViewMode::Week));
        QCOMPARE(m_duty->shown, std::make_pair(weekDaysOf(state.selectedDay().date()).first(), weekDaysOf(state.selectedDay().date()).last()));
        state.setMode(int(CalendarViewMode::Month));

        // With report access another person's day shows, and the report entry appears.
        m_duty->access = true;
        Q_EMIT m_duty->changed();
        QCOMPARE(state.reportRoute(), u"/duty-roster/r1/report"_s);
        QCOMPARE(labels(state.marksFor(midnight(today.addDays(2)), true)).first(), u"📋 Trực nhật: Bình"_s);
        state.select(midnight(today.addDays(2)));
        QVERIFY(!state.banner().value(u"swap"_s).toBool());
    }

    // The search outlives the page: a page state built later (the page reopened, the other layout)
    // shows the text as typed, and clearing it anywhere clears it everywhere.
    void searchTextOutlivesThePage()
    {
        ProviderContainer container;
        auto first = std::make_unique<CalendarPageState>();
        first->attach(&container);
        QCOMPARE(first->searchText(), QString());
        first->setSearch(u" Họp "_s);
        QCOMPARE(container.read(calendarQueryProvider)->query(), u"hop"_s);
        first.reset();
        CalendarPageState again;
        QSignalSpy searchChanged(&again, &CalendarPageState::searchTextChanged);
        again.attach(&container);
        QCOMPARE(again.searchText(), u" Họp "_s);
        container.read(calendarQueryProvider)->setQuery(QString());
        QCOMPARE(again.searchText(), QString());
        QVERIFY(searchChanged.size() >= 1);
    }

    // The quick-create chips' picks go through the state: a start carries the end along, a non-date
    // answer (the picker closed) changes nothing.
    void quickCreatePicks()
    {
        CalendarPageState state;
        const QDateTime ten = midnight(calendarToday()).addSecs(10 * 3600);
        const QVariantMap moved = state.quickStartPicked(ten, ten.addSecs(5400), ten.addSecs(4 * 3600));
        QCOMPARE(moved.value(u"start"_s).toDateTime(), ten.addSecs(4 * 3600));
        QCOMPARE(moved.value(u"end"_s).toDateTime(), ten.addSecs(4 * 3600 + 5400));
        QVERIFY(state.quickStartPicked(ten, ten.addSecs(1800), QVariant()).isEmpty());
        QVERIFY(state.quickStartPicked(ten, ten.addSecs(1800), u"x"_s).isEmpty());
        QCOMPARE(state.quickEndPicked(ten, ten.addSecs(-3600)).toDateTime(), ten.addSecs(1800));
        QVERIFY(!state.quickEndPicked(ten, QVariant()).isValid());
    }

    void quickCreate()
    {
        ProviderContainer container;
        CalendarPageState state;
        state.attach(&container);
        QVERIFY(openOnToday(state, CalendarViewMode::Day));
        const QVariantMap slot = state.slotAt(midnight(calendarToday()), 601);
        QCOMPARE(state.chipText(slot.value(u"start"_s)), u"10:00 · "_s + calendarToday().toString(u"dd/MM"_s));
        // The full form's draft: no title when blank, the slot's times.
        const EventFormDraft blank = state.formDraft(u"  "_s, slot.value(u"start"_s), slot.value(u"end"_s)).value<EventFormDraft>();
        QVERIFY(!blank.title);
        QCOMPARE(blank.start, slot.value(u"start"_s).toDateTime());
        QCOMPARE(blank.end, slot.value(u"end"_s).toDateTime());
        QCOMPARE(state.formDraft(u" Họp "_s, {}, {}).value<EventFormDraft>().title, std::optional<QString>(u"Họp"_s));
        QSignalSpy finished(&state, &CalendarPageState::createFinished);
        state.createEvent(u"   "_s, slot.value(u"start"_s), slot.value(u"end"_s)); // blank: nothing sent
        QVERIFY(!state.saving());
        state.createEvent(u"  <b>x</b> "_s, slot.value(u"start"_s), slot.value(u"end"_s));
        QVERIFY(state.saving());
        QTRY_COMPARE_WITH_TIMEOUT(finished.size(), 1, 10000);
        QCOMPARE(finished.first().at(0).toString(), u"ok"_s);
        QCOMPARE(finished.first().at(1).toString(), u"Đã tạo lịch."_s);
        // It shows at once: a block at 10:00 and a tile, the title as typed (trimmed).
        const auto blockAtTen = [&] {
            for (const QVariant &b : state.blocksFor(midnight(calendarToday()), 200)) {
                const QVariantMap m = b.toMap();
                if (m.value(u"title"_s) == u"<b>x</b>"_s && m.value(u"y"_s).toReal() == 600)
                    return true;
            }
            return false;
        };
        QTRY_VERIFY_WITH_TIMEOUT(blockAtTen(), 10000);
        bool tile = false;
        for (const QVariant &t : state.tiles())
            tile = tile || t.toMap().value(u"title"_s) == u"<b>x</b>"_s;
        QVERIFY(tile);
        // A refusal (an end before the start) answers its message and saves nothing.
        state.createEvent(u"Sai giờ"_s, slot.value(u"end"_s), slot.value(u"start"_s));
        QTRY_COMPARE_WITH_TIMEOUT(finished.size(), 2, 10000);
        QVERIFY(finished.last().at(0).toString() != u"ok"_s);
        QVERIFY(!finished.last().at(1).toString().isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestCalendarPageState)
#include "tst_calendar_page_state.moc"
