// The settings pages' decisions without a scene: the text-size steps, the version footer's hidden
// door, the "Khác" badges, and the network debug figures over the real request counter on a fake clock.
#include "feature/shell_sources.h"
#include "features/settings/debug/network_stats_model.h"
#include "features/settings/hub/settings_hub.h"
#include "features/settings/hub/text_scale_steps.h"
#include "features/settings/hub/version_taps.h"
#include "features/settings/more/more_counts.h"
#include "features/settings/profile/profile_page_state.h"
#include "supabase/request_counter.h"
#include "utils/clock.h"

#include <QAbstractItemModelTester>
#include <QtTest>

#include <cmath>
#include <limits>

using namespace kv;
using namespace Qt::Literals::StringLiterals;

// Small decisions of the settings pages are called directly, and whatever depends on time reads
// the fake clock that initTestCase() installs. That clock is shared by all tests and only moves
// forward, starting at 9:58 local time. networkStats() needs it to be still before 10:00 when it
// records its requests, so time added in an earlier test counts against those two minutes;
// footerTaps() uses about 12 seconds of them.
class TestSettingsLogic : public QObject
{
    Q_OBJECT
    FakeClock m_clock{QDateTime(QDate(2026, 3, 5), QTime(9, 58), Qt::LocalTime).toUTC()};

private Q_SLOTS:
    void initTestCase() { setClock(&m_clock); }
    // The clock is a member of this object, so the global pointer to it is dropped before the
    // object goes away.
    void cleanupTestCase() { setClock(nullptr); }

    void nearestStep_data()
    {
        QTest::addColumn<double>("factor");
        QTest::addColumn<QString>("label");
        // 1.075 lies halfway between the steps 1.0 and 1.15, and the smaller one wins.
        QTest::newRow("tie keeps the lower") << 1.075 << u"Vừa"_s;
        QTest::newRow("1.07") << 1.07 << u"Vừa"_s;
        // 0.07 away from 1.3 but 0.08 from 1.15, so the upper step is nearer.
        QTest::newRow("1.23") << 1.23 << u"Rất lớn"_s;
        QTest::newRow("1.15") << 1.15 << u"Lớn"_s;
        QTest::newRow("below the steps") << 0.5 << u"Nhỏ"_s;
        QTest::newRow("above the steps") << 2.0 << u"Rất lớn"_s;
        // Comparisons with NaN are false, so no step can count as nearest; the result is pinned to
        // the smallest one.
        QTest::newRow("not a number") << std::numeric_limits<double>::quiet_NaN() << u"Nhỏ"_s;
    }
    void nearestStep()
    {
        QFETCH(double, factor);
        QFETCH(QString, label);
        QCOMPARE(settings::scaleLabel(factor), label);
    }

    void versionLine()
    {
        QCOMPARE(SettingsHub::versionLine(u"1.4.2"_s, u"57"_s), u"Kestrovane • Phiên bản 1.4.2+57"_s);
        // Without a version the build number is left out as well, so the line does not end in a
        // lone "+57".
        QCOMPARE(SettingsHub::versionLine({}, u"57"_s), u"Kestrovane • Phiên bản "_s);
    }

    void usernameField_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("kept");
        QTest::newRow("blanks and signs dropped") << u"an nguyen@#+"_s << u"annguyen"_s;
        QTest::newRow("Vietnamese letters kept") << u"ă_đ-ế.01"_s << u"ă_đ-ế.01"_s;
        QTest::newRow("30 taken") << QString(30, u'a') << QString(30, u'a');
        QTest::newRow("31st refused") << QString(31, u'b') << QString(30, u'b');
        // Both the letter and the emoji take two QChars. The filter has to judge whole code
        // points: looking at single halves it could not tell the letter, which stays, from the
        // emoji, which goes.
        QTest::newRow("letter outside the basic plane") << u"a\U0001D400b😀"_s << u"a\U0001D400b"_s;
    }
    void usernameField()
    {
        QFETCH(QString, typed);
        QFETCH(QString, kept);
        QCOMPARE(ProfilePageState::filterUsername(typed), kept);
    }

    void deletionWord_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("confirms");
        QTest::newRow("xóa") << u"xóa"_s << true;
        QTest::newRow("xoa") << u"xoa"_s << true;
        QTest::newRow("XOA with blanks") << u"  XOA "_s << true;
        // "O" followed by the combining acute is the same letter as "Ó", so the typed word must be
        // composed as well as trimmed and lower-cased before it is compared.
        QTest::newRow("decomposed XÓA") << u"XO\u0301A"_s << true;
        // The accent has to sit on the "o" or be absent; the other spelling with the mark on the
        // "a" is not accepted.
        QTest::newRow("accent on the a") << u"xoá"_s << false;
        QTest::newRow("trailing mark") << u"xoa!"_s << false;
        QTest::newRow("empty") << QString() << false;
    }
    void deletionWord()
    {
        QFETCH(QString, typed);
        QFETCH(bool, confirms);
        QCOMPARE(ProfilePageState::deletionConfirmed(typed), confirms);
    }

    void avatarFileName() { QCOMPARE(ProfilePageState::avatarFileName(1765790000123), u"avatar_1765790000123.jpg"_s); }

    // Five taps at most 2 s apart open the page; a longer pause starts the count again; after an
    // opening five more taps are needed.
    void footerTaps()
    {
        // The five taps fall at 0, 1.9, 3.8, 5.7 and 7.6 s. The run as a whole is far longer than
        // 2 s, so the limit applies between one tap and the next, not from the first.
        VersionTaps taps;
        for (int i = 0; i < 4; ++i) {
            QVERIFY(!taps.tap());
            m_clock.advance(1900);
        }
        QVERIFY(taps.tap());
        // Opening sets the count back to 0, so the four taps that follow at the same instant do
        // not open the page again.
        QCOMPARE(taps.count(), 0);
        for (int i = 0; i < 4; ++i)
            QVERIFY(!taps.tap());
        QCOMPARE(taps.count(), 4);
        m_clock.advance(2500);
        // 2.5 s after the previous tap the old run of four is lost, and this tap is the first of a
        // new one: the count is 1, not 0.
        QVERIFY(!taps.tap());
        QCOMPARE(taps.count(), 1);
        m_clock.advance(2000); // exactly 2 s still counts
        QVERIFY(!taps.tap());
        QCOMPARE(taps.count(), 2);
    }

    void moreBadges_data()
    {
        QTest::addColumn<int>("count");
        QTest::addColumn<QString>("badge");
        QTest::newRow("none") << 0 << QString();
        // -1 means the number is not known yet and looks the same as none.
        QTest::newRow("loading") << -1 << QString();
        QTest::newRow("one") << 1 << u"1"_s;
        QTest::newRow("12") << 12 << u"12"_s;
        QTest::newRow("no cap") << 150 << u"150"_s;
    }
    void moreBadges()
    {
        QFETCH(int, count);
        QFETCH(QString, badge);
        ShellSources &sources = shellSources();
        std::function<void(int)> approvals;
        // Keeps the callback, so the test can send the real count later, and first reports -1 like
        // a source that is still loading. The events source below delivers its count straight
        // away.
        sources.badges.insert(kBadgePendingApprovals, [&](Ref &, std::function<void(int)> deliver) {
            approvals = deliver;
            deliver(-1);
        });
        sources.badges.insert(kBadgeTodayEvents, [count](Ref &, std::function<void(int)> deliver) { deliver(count); });
        ProviderContainer container;
        auto [counts, sub] = container.watch(moreCountsProvider);
        QCOMPARE(counts->approvalsBadge(), QString());
        QCOMPARE(counts->eventsBadge(), badge);
        QSignalSpy changed(counts.get(), &MoreCounts::countsChanged);
        approvals(count);
        QCOMPARE(counts->approvalsBadge(), badge);
        // Sending -1 again changes nothing and must not signal. A 0 does signal, since -1 became
        // 0, although the badge is empty both times.
        QCOMPARE(changed.size(), count == -1 ? 0 : 1);
        // The sources are shared by the whole process, so they are emptied for the next data row.
        sources.badges.clear();
    }

    // The request counter's figures: empty, live, time-outs without a request, reset, and a new hour.
    void networkStats()
    {
        supabase::RequestCounter &counter = supabase::requestCounter();
        // The counter is global too; the checks for zero below need it empty.
        counter.reset();
        NetworkStatsModel model;
        // Watches the model from here on and fails the test when its signals, row counts and
        // indexes do not agree.
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        const QString started = model.startedAt();
        QCOMPARE(model.endpointCount(), 0);
        QCOMPARE(model.total(), 0);

        // The fake clock stands still between this line and the records, so the time can be
        // compared to the second.
        const QString recordedAt = m_clock.now().toLocalTime().toString(u"HH:mm:ss"_s);
        counter.record(u"GET /rest/v1/profiles"_s);
        counter.record(u"GET /rest/v1/profiles"_s);
        counter.recordTimeout(u"POST /rest/v1/rpc/slow"_s);
        QCOMPARE(model.total(), 0); // until the next tick
        // The model shows a snapshot that it renews on a timer of the fake clock; one full
        // interval makes it pick up the three records.
        m_clock.advance(NetworkStatsModel::kRefreshMs);
        QCOMPARE(model.total(), 2);
        QCOMPARE(model.timeouts(), 1);
        QCOMPARE(model.hourCount(), 2);
        QCOMPARE(model.rowCount(), 2);
        const auto cell = [&](int row, int role) { return model.data(model.index(row), role).toString(); };
        QCOMPARE(cell(0, NetworkStatsModel::EndpointRole), u"GET /rest/v1/profiles"_s);
        QCOMPARE(cell(0, NetworkStatsModel::TimeoutsRole), u"—"_s);
        QCOMPARE(cell(0, NetworkStatsModel::LastAtRole), recordedAt);
        // The time-out made a row of its own without counting as a request: 0 requests, 1 time-out
        // and a dash for the last time. This is also why the total is 2 and not 3.
        QCOMPARE(cell(1, NetworkStatsModel::CountRole), u"0"_s);
        QCOMPARE(cell(1, NetworkStatsModel::TimeoutsRole), u"1"_s);
        QCOMPARE(cell(1, NetworkStatsModel::LastAtRole), u"—"_s);

        // The clock hour turns: "Trong giờ này" drops to 0 before any new request.
        m_clock.advance(3 * 60 * 1000);
        QCOMPARE(model.hourCount(), 0);
        QCOMPARE(model.total(), 2);

        model.reset();
        QCOMPARE(model.rowCount(), 0);
        QCOMPARE(model.total(), 0);
        QCOMPARE(model.timeouts(), 0);
        // A reset empties the figures but not the time since when the app has been counting.
        QCOMPARE(model.startedAt(), started);
    }
};

QTEST_GUILESS_MAIN(TestSettingsLogic)
#include "tst_settings_logic.moc"
