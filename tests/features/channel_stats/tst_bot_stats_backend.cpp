// The statistics page's reads against the local backend stand-in: every message of a long period
// counted page by page, the last second of the last day included, an old period's late answer
// dropped, and the Ads IDs of the seeded channel's posts.
#include "devbackend_process.h"
#include "features/auth/providers/auth_controller.h"
#include "features/channel_stats/ads/ads_id_card.h"
#include "features/channel_stats/stats/bot_stats_controller.h"
#include "group_list_fixture.h"
#include "seed_ids.h"
#include "test_env.h"

#include <QJsonArray>
#include <QtTest>

using namespace kv;
using namespace Qt::Literals::StringLiterals;

namespace {

// Drives BotStatsController and AdsIdCard from their public calls down to HTTP, with one backend
// process and one signed-in device shared by the whole class. A statistics test sets a group and a
// period, waits for loading to end and compares the figures with rows that were seeded or posted.
// The device's HTTP layer can hold or fail chosen requests, and those hooks are cleared before
// each test. The backend's rows are not cleared: messages posted in one test stay for the later
// ones, which must allow for them.
const QString kAdsChannel = u"b0000000-0000-4000-8000-0000000000d1"_s; // 6,000 posts over two months

// Milliseconds are kept so that a time such as 23:59:59.500 keeps its half second. Local midnight
// of 10 March 2025 becomes 2025-03-09T17:00:00.000Z.
QString utc(const QDateTime &t)
{
    return t.toUTC().toString(Qt::ISODateWithMs);
}

} // namespace

class TestBotStatsBackend : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        // Local days that are not UTC days.
        qputenv("TZ", "Asia/Ho_Chi_Minh");
        // Makes the C library take up the new zone, so it has to come before the first local date
        // is worked out.
        tzset();
        test::initTestEnvironment();
        QVERIFY(m_backend.start());
        QCOMPARE(m_backend.call("POST", u"/__test/reset"_s, {}, QJsonObject{{u"channel_posts"_s, true}}), 204);
        QVERIFY(m_device.connect(m_backend.baseUrl(), m_backend.anonKey(), u"an.nguyen"_s));
        // The controllers under test are built without a client argument, so the device's client
        // is installed globally. This is a raw pointer; m_device keeps the ownership.
        supabase::setSupabaseClient(m_device.client.get());
    }

    void cleanupTestCase()
    {
        // The global pointer goes first, so that it does not dangle once the client is destroyed.
        supabase::setSupabaseClient(nullptr);
        m_device.client.reset();
    }

    void init()
    {
        // Cleared before a test rather than after it, because a failed check returns early and
        // would skip any tidying at the end of a slot.
        m_device.http->failKeys.clear();
        m_device.http->holdIf = nullptr;
    }

    void everyMessageOfALongPeriodIsCounted()
    {
        const QDate today = BotStatsController::today();
        BotStatsController stats;
        stats.setGroupId(kAdsChannel);
        // Both ends count: 61 days back up to today makes the 62 days checked below.
        stats.setCustomRange(today.addDays(-61), today);
        QVERIFY(QTest::qWaitFor([&] { return !stats.isLoading(); }, 20000));
        QCOMPARE(stats.total(), 6000);
        QVERIFY(stats.todayCount() > 0);
        QCOMPARE(stats.dayCount(), 62);

        // One more post: 6,001, past any single page.
        QCOMPARE(m_backend.call("POST", u"/rest/v1/messages"_s, m_backend.serviceRoleToken(),
                                QJsonObject{{u"group_id"_s, kAdsChannel}, {u"sender_id"_s, test::seed::kAdminId},
                                            {u"content"_s, u"thêm"_s}}),
                 201);
        // The new row has no created_at, so it is counted only if the backend dates it inside the
        // period, which ends today.
        stats.reload();
        QVERIFY(QTest::qWaitFor([&] { return !stats.isLoading(); }, 20000));
        QCOMPARE(stats.total(), 6001);
    }

    void theLastSecondOfTheLastDayCounts()
    {
        // In UTC the three rows are 2025-03-10T16:59:59.500Z, 2025-03-09T17:00Z and
        // 2025-03-10T17:00Z. The first two belong to the local day; the third is the next
        // midnight, which the period's end leaves out, hence a total of 2.
        const QDate day(2025, 3, 10);
        QJsonArray rows;
        for (const QDateTime &at : {QDateTime(day, QTime(23, 59, 59, 500), Qt::LocalTime), QDateTime(day, QTime(0, 0), Qt::LocalTime),
                                    QDateTime(day.addDays(1), QTime(0, 0), Qt::LocalTime)})
            rows.append(QJsonObject{{u"group_id"_s, test::seed::kTechGroup}, {u"sender_id"_s, test::seed::kAdminId},
                                    {u"content"_s, u"mốc"_s}, {u"created_at"_s, utc(at)}});
        QCOMPARE(m_backend.call("POST", u"/rest/v1/messages"_s, m_backend.serviceRoleToken(), rows), 201);

        BotStatsController stats;
        stats.setGroupId(test::seed::kTechGroup);
        stats.setCustomRange(day, day);
        QVERIFY(QTest::qWaitFor([&] { return !stats.isLoading(); }, 10000));
        QCOMPARE(stats.total(), 2);
        QCOMPARE(stats.peakText(), u"2 (10/03)"_s);
    }

    void aSlowAnswerForTheOldPeriodIsDropped()
    {
        BotStatsController stats;
        // The first period's read waits until released.
        m_device.http->holdIf = [](const supabase::HttpRequest &r) {
            // The query is decoded first so that escaped characters cannot hide the date. The
            // second period starts at 2024-12-31T17:00Z and does not match.
            return r.url.path().endsWith(u"/messages"_s) && r.url.query(QUrl::FullyDecoded).contains(u"2025-02-28"_s);
        };
        stats.setGroupId(test::seed::kTechGroup);
        stats.setCustomRange(QDate(2025, 3, 1), QDate(2025, 3, 6)); // sent as from 2025-02-28T17:00Z
        QVERIFY(stats.isLoading());
        // Lets the second period's read through; the request already held stays held until
        // release().
        m_device.http->holdIf = nullptr;
        stats.setCustomRange(QDate(2025, 1, 1), QDate(2025, 1, 2)); // no messages then
        QVERIFY(QTest::qWaitFor([&] { return !stats.isLoading(); }, 10000));
        QCOMPARE(stats.total(), 0);
        m_device.http->release();
        // Nothing is expected to change, so there is no signal to wait for. The pause gives the
        // late answer time to arrive.
        QTest::qWait(500);
        QCOMPARE(stats.total(), 0);
        QVERIFY(!stats.isLoading());
        QCOMPARE(stats.peakText(), u"–"_s);
    }

    void adsIdsOfTheSeededChannel()
    {
        const QDate today = BotStatsController::today();
        AdsIdCard card;
        card.setPeriod(kAdsChannel, today.addDays(-61), today);
        QCOMPARE(card.periodText(), today.addDays(-61).toString(u"dd/MM/yyyy"_s) + u" – "_s + today.toString(u"dd/MM/yyyy"_s));
        // Connected before fetch() so that no signal can be missed.
        QSignalSpy ready(&card, &AdsIdCard::entriesReady);
        card.fetch();
        QVERIFY(card.isLoading());
        card.fetch(); // a second fetch does not start while one runs
        QVERIFY(ready.wait(20000));
        QCOMPARE(ready.size(), 1);
        const QStringList ids = ready.at(0).at(0).toStringList();
        QCOMPARE(ids.size(), 1600);
        QCOMPARE(ids.mid(0, 2), (QStringList{u"91003"_s, u"2385000005"_s}));
        QVERIFY(card.isLoading()); // while the dialog is open
        // Loading lasts from fetch() to dialogClosed(), not just to entriesReady, so the dialog
        // must report its closing.
        card.dialogClosed();
        QVERIFY(!card.isLoading());
    }

    void aFailedReadShowsTheError()
    {
        // Keyed by method and path, so it fails the message reads of both the card and the
        // controller below. init() removes it before another test.
        m_device.http->failKeys.insert(u"GET /rest/v1/messages"_s);
        AdsIdCard card;
        card.setPeriod(kAdsChannel, QDate(2025, 3, 1), QDate(2025, 3, 2));
        QSignalSpy failed(&card, &AdsIdCard::failed);
        card.fetch();
        QTRY_COMPARE(failed.size(), 1);
        QVERIFY(failed.at(0).at(0).toString().startsWith(u"Lỗi tải dữ liệu: "_s));
        // After a failure the card is ready again without dialogClosed().
        QVERIFY(!card.isLoading());

        BotStatsController stats;
        stats.setGroupId(test::seed::kTechGroup);
        stats.setCustomRange(QDate(2025, 3, 1), QDate(2025, 3, 6));
        QVERIFY(QTest::qWaitFor([&] { return !stats.isLoading(); }, 10000));
        QCOMPARE(stats.total(), 0);
    }

private:
    // Declared before m_device, so it is destroyed after it and the device does not outlive its
    // backend.
    test::DevBackendProcess m_backend;
    test::Device m_device;
};

QTEST_GUILESS_MAIN(TestBotStatsBackend)
#include "tst_bot_stats_backend.moc"
