// The calendar's duty source and the swap sheet's working copy against the local backend, signed in
// as Bình, who is on duty on Mondays and may not read the report: marks of Bình's own days only (the
// shown days read as one range), the sheet's two steps, a changed day dropping the colleague, and a
// request sent and refused.
#include "await_task.h"
#include "devbackend_process.h"
#include "features/duty/providers/duty_calendar_source.h"
#include "features/duty/providers/duty_providers.h"
#include "features/duty/views/duty_swap_sheet_state.h"
#include "memory_session_store.h"
#include "providers/current_user.h"
#include "seed_ids.h"
#include "supabase/http_client.h"
#include "supabase/supabase_client.h"
#include "test_env.h"

#include <QSignalSpy>
#include <QtTest>

#include <time.h>

using namespace kv;
using namespace kv::test;
using namespace Qt::Literals::StringLiterals;

namespace {

const QString kRoster = u"d6000000-0000-4000-8000-000000000001"_s;

class BinhUser : public CurrentUserSource
{
public:
    QString currentUserId() const override { return seed::kBinhId; }
    std::optional<Profile> currentProfile() const override { return std::nullopt; }
};

QDate nextMonday(int weeksAhead)
{
    const QDate today = QDate::currentDate();
    return today.addDays(8 - today.dayOfWeek() + 7 * (weeksAhead - 1));
}

QDateTime midnight(QDate d)
{
    return QDateTime(d, QTime(0, 0), Qt::LocalTime);
}

QStringList names(const QVariantList &rows)
{
    QStringList out;
    for (const QVariant &r : rows)
        out << r.toMap().value(u"id"_s).toString();
    return out;
}

} // namespace

class TestDutySwapSheet : public QObject
{
    Q_OBJECT

    DevBackendProcess m_backend;
    MemorySessionStore m_store;
    std::unique_ptr<supabase::SupabaseClient> m_client;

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
        const auto signedIn = awaitTask(m_client->auth()->signInWithPassword(u"binh.tran@kestrovane.local"_s, seed::kPassword));
        QVERIFY(signedIn && signedIn->ok());
        supabase::setSupabaseClient(m_client.get());
        setCurrentUserSource([](Ref &) { return std::make_shared<BinhUser>(); });
    }
    void cleanupTestCase()
    {
        setCalendarDutySourceFactory(nullptr);
        supabase::setSupabaseClient(nullptr);
    }

    // The calendar reads the roster through its own seam: Bình's Mondays carry Bình's mark, the other
    // days none (no report access); the swap sheet is named with the roster and the day.
    void calendarSource()
    {
        installDutyCalendarSource();
        ProviderContainer c;
        const std::shared_ptr<CalendarDutySource> source = c.read(calendarDutySourceProvider);
        QVERIFY(dynamic_cast<DutyCalendarSource *>(source.get()));
        const QDate monday = nextMonday(1);
        QTRY_COMPARE(source->activeRosterId(), kRoster);
        QVERIFY(source->rosterActive());
        QTRY_VERIFY(source->dayMark(monday).has_value());
        QCOMPARE(source->dayMark(monday)->userId, seed::kBinhId);
        QVERIFY(!source->dayMark(monday)->cancelled);
        QVERIFY(!source->reportAccess());
        QTest::qWait(200);
        QVERIFY(!source->dayMark(monday.addDays(1)).has_value());
        const QVariantMap sheet = source->swapSheet(monday);
        QCOMPARE(sheet.value(u"rosterId"_s).toString(), kRoster);
        QCOMPARE(sheet.value(u"fromDate"_s).toDateTime(), midnight(monday));
        QVERIFY(sheet.value(u"url"_s).toUrl().toString().endsWith(u"DutySwapRequestSheet.qml"_s));
        QVERIFY(source->swapSheet(QDate()).isEmpty());
    }

    // The shown days' marks come from one read of their logs, however many days are asked about; a day
    // outside them is still answered, by itself.
    void calendarSourceReadsTheShownDaysOnce()
    {
        installDutyCalendarSource();
        ProviderContainer c;
        const std::shared_ptr<CalendarDutySource> source = c.read(calendarDutySourceProvider);
        QTRY_COMPARE(source->activeRosterId(), kRoster);
        const QDate first = nextMonday(0); // this week's Monday: a six-week grid from it
        const QDate last = first.addDays(41);
        source->showDays(first, last);
        QTRY_VERIFY(source->dayMark(nextMonday(1)).has_value());
        for (QDate d = first; d <= last; d = d.addDays(1))
            QCOMPARE(source->dayMark(d).has_value(), d.dayOfWeek() == 1); // Bình's Mondays only
        // This week's Monday has its log, read with the range.
        QTRY_VERIFY(source->dayMark(first) && source->dayMark(first)->logStatus.has_value());
        QTest::qWait(100);
        QVERIFY(c.exists(dutyRosterLogsInRangeProvider(DutyLogRange{midnight(first), kRoster, midnight(last)})));
        for (QDate d = first; d <= last; d = d.addDays(1))
            QVERIFY(!c.exists(dutyRosterLogsInRangeProvider(DutyLogRange{midnight(d), kRoster, midnight(d)})));
        QTRY_VERIFY(source->dayMark(last.addDays(1)).has_value()); // the Monday after
        QVERIFY(c.exists(dutyRosterLogsInRangeProvider(DutyLogRange{midnight(last.addDays(1)), kRoster, midnight(last.addDays(1))})));
    }

    // The marks a source knows as soon as it is shown new days are not announced: the calendar reads
    // them right after. Far ahead, where no log changes a mark, nothing is announced at all.
    void shownDaysKnownAtOnceAreNotAnnounced()
    {
        installDutyCalendarSource();
        ProviderContainer c;
        const std::shared_ptr<CalendarDutySource> source = c.read(calendarDutySourceProvider);
        QTRY_COMPARE(source->activeRosterId(), kRoster);
        // This week's days, all read: the roster's people and this week's log.
        const QDate now = nextMonday(0);
        source->showDays(now, now.addDays(41));
        QTRY_VERIFY(source->dayMark(now) && source->dayMark(now)->logStatus.has_value());
        QTRY_VERIFY(source->dayMark(now)->name != u"Thành viên"_s); // the fallback until the people are read
        QTest::qWait(100);
        QSignalSpy announced(source.get(), &CalendarDutySource::changed);
        const QDate first = nextMonday(10);
        const QDate last = first.addDays(41);
        source->showDays(first, last);
        for (QDate d = first; d <= last; d = d.addDays(1))
            QCOMPARE(source->dayMark(d).has_value(), d.dayOfWeek() == 1);
        QTest::qWait(300); // the range's logs (none) come and change nothing
        QCOMPARE(announced.count(), 0);
        for (QDate d = first; d <= last; d = d.addDays(1))
            QCOMPARE(source->dayMark(d).has_value(), d.dayOfWeek() == 1);
    }

    void sheetSteps()
    {
        ProviderContainer c;
        DutySwapSheetState sheet;
        sheet.attach(&c);
        sheet.start(kRoster, QDateTime());
        QCOMPARE(sheet.step(), int(DutySwapSheetState::MyDate));
        QCOMPARE(sheet.subtitle(), u"Chọn ngày trực của bạn muốn đổi"_s);
        QCOMPARE(sheet.summary(), u"Chọn ngày muốn đổi"_s);
        QTRY_VERIFY(sheet.days().size() >= 3);
        QVERIFY(!sheet.canContinue());
        const QDate second = nextMonday(2);
        const QDate third = nextMonday(3);
        sheet.pickDay(midnight(second));
        QVERIFY(sheet.canContinue());
        sheet.next();
        QCOMPARE(sheet.subtitle(), u"Chọn đồng nghiệp muốn đổi ca cùng"_s);
        QTRY_VERIFY(names(sheet.colleagues()).contains(seed::kCuongId));
        QVERIFY(!names(sheet.colleagues()).contains(seed::kBinhId));
        QCOMPARE(names(sheet.colleagues()).count(seed::kCuongId), 1);
        QVERIFY(!sheet.canSend());
        sheet.pickColleague(seed::kCuongId);
        QVERIFY(sheet.canSend());
        QVERIFY(sheet.summary().contains(u" · Với: "_s));
        QVERIFY(sheet.summary().endsWith(u"Nhận: "_s + second.addDays(1).toString(u"dd/MM/yyyy"_s)));

        // Back, another day: the colleague and their day belonged to the other week and are dropped.
        sheet.back();
        QCOMPARE(sheet.step(), int(DutySwapSheetState::MyDate));
        QVERIFY(sheet.canSend()); // the same choices while the day stays
        sheet.pickDay(midnight(third));
        sheet.next();
        QVERIFY(!sheet.canSend());
        QCOMPARE(sheet.summary(), u"Bạn: "_s + third.toString(u"dd/MM/yyyy"_s));
    }

    // Opened from the calendar with a day: the colleague step at once, the summary naming that day;
    // a sent request toasts the success text, a refused one the refusal.
    void sheetSends()
    {
        ProviderContainer c;
        DutySwapSheetState sheet;
        sheet.attach(&c);
        const QDate monday = nextMonday(2);
        sheet.start(kRoster, midnight(monday));
        QCOMPARE(sheet.step(), int(DutySwapSheetState::Colleague));
        QVERIFY(sheet.openedWithDay());
        QVERIFY(sheet.summary().startsWith(u"Bạn: "_s + monday.toString(u"dd/MM/yyyy"_s)));
        sheet.back();
        QCOMPARE(sheet.step(), int(DutySwapSheetState::Colleague));
        QTRY_VERIFY(names(sheet.colleagues()).contains(seed::kCuongId));
        sheet.pickColleague(seed::kCuongId);
        QSignalSpy sent(&sheet, &DutySwapSheetState::sent);
        QSignalSpy refused(&sheet, &DutySwapSheetState::refused);
        sheet.send();
        QVERIFY(sheet.busy());
        QVERIFY(!sheet.canSend());
        QTRY_COMPARE(sent.size() + refused.size(), 1);
        QCOMPARE(refused.size(), 0);
        QVERIFY(sent.first().first().toString().startsWith(u"Đã gửi yêu cầu đổi ca — chờ "_s));
        QVERIFY(sent.first().first().toString().endsWith(u" đồng ý."_s));
        QVERIFY(!sheet.busy());
    }
};

QTEST_GUILESS_MAIN(TestDutySwapSheet)
#include "tst_duty_swap_sheet.moc"
