// Presence, the last-seen writer and the reminder scanner against the local backend: the real
// "online-users" channel with a second client on it, real procedure calls, time moved by hand.

#include "features/auth/providers/auth_controller.h"
#include "presence_fixture.h"
#include "test_env.h"

#include "providers/last_seen_writer.h"
#include "providers/presence.h"
#include "providers/reminder_scanner.h"

#include <QJsonDocument>

namespace tst_presence_devbackend {

using namespace kv;
using namespace kv::test;

namespace {

QDateTime at(int h, int m, int s)
{
    return QDateTime(QDate(2025, 3, 5), QTime(h, m, s), Qt::LocalTime);
}

} // namespace

class TestPresenceDevBackend : public QObject
{
    Q_OBJECT

private:
    DevBackendProcess m_backend;
    PresenceFixture *m_fx = nullptr;
    std::unique_ptr<PresenceFixture> m_owned;
    ProviderSubscription m_sub;
    std::shared_ptr<PresenceState> m_presence;

    // A second user's own realtime client on "online-users", present under that user's id.
    struct OtherClient
    {
        std::unique_ptr<supabase::RealtimeClient> client;
        supabase::RealtimeChannel *channel = nullptr;
        std::shared_ptr<QHash<QString, int>> joins = std::make_shared<QHash<QString, int>>();
        std::shared_ptr<QHash<QString, int>> leaves = std::make_shared<QHash<QString, int>>();
    };
    OtherClient joinAs(const QString &user, const QString &userId)
    {
        QUrl endpoint = m_backend.baseUrl();
        endpoint.setPath(QStringLiteral("/realtime/v1"));
        OtherClient o;
        o.client = std::make_unique<supabase::RealtimeClient>(endpoint, m_backend.anonKey());
        o.client->setAuth(m_backend.signIn(user, kPassword));
        supabase::ChannelOptions options;
        options.presenceKey = userId;
        o.channel = o.client->channel(QStringLiteral("online-users"), options);
        bool subscribed = false;
        o.channel->onPresenceSync([] {});
        o.channel->onPresenceJoin([joins = o.joins](const QString &key, const QList<QJsonObject> &, const QList<QJsonObject> &) {
            ++(*joins)[key];
        });
        o.channel->onPresenceLeave([leaves = o.leaves](const QString &key, const QList<QJsonObject> &, const QList<QJsonObject> &) {
            ++(*leaves)[key];
        });
        o.channel->subscribe([&subscribed](supabase::ChannelStatus s, const QString &) {
            subscribed = subscribed || s == supabase::ChannelStatus::Subscribed;
        });
        if (!QTest::qWaitFor([&] { return subscribed; }, 10000))
            qWarning("second client did not join");
        return o;
    }

    void watchPresence()
    {
        m_sub = m_fx->container->listen<PresenceState>(
            presenceProvider, [this](const std::shared_ptr<PresenceState> &s) { m_presence = s; });
        m_presence = m_fx->container->read(presenceProvider);
    }
    bool online(const QString &id) const { return m_presence && m_presence->onlineIds.contains(id); }

private Q_SLOTS:
    void initTestCase()
    {
        useAuthAsCurrentUser(); // the signed-in user comes from the sign-in feature
        initTestEnvironment();
        QVERIFY(m_backend.start());
    }

    void init()
    {
        QVERIFY(m_backend.resetData());
        m_owned = std::make_unique<PresenceFixture>();
        m_fx = m_owned.get();
        QVERIFY(m_fx->connect(m_backend));
    }

    void cleanup()
    {
        m_sub.close();
        m_presence.reset();
        m_fx->tearDown();
        m_owned.reset();
    }

    void presenceFollowsTheChannel()
    {
        QVERIFY(m_fx->signIn(QStringLiteral("an.nguyen")));
        watchPresence();
        QTRY_VERIFY_WITH_TIMEOUT(online(kAnId), 10000); // tracked once subscribed in the foreground

        // The other client tracks a payload without "user_id": it counts under its presence key.
        OtherClient binh = joinAs(QStringLiteral("binh.tran"), kBinhId);
        QJsonObject payload{{QStringLiteral("platform"), QStringLiteral("linux")}};
        binh.channel->track(payload);
        QTRY_VERIFY_WITH_TIMEOUT(online(kBinhId), 10000);
        QVERIFY(m_presence->isOnline(kBinhId));

        // Binh leaves at 10:00:00: offline at once, last seen then.
        binh.channel->untrack();
        QTRY_VERIFY_WITH_TIMEOUT(!online(kBinhId), 10000);
        QVERIFY(!m_presence->isOnline(kBinhId));
        QCOMPARE(m_presence->lastSeenOf(kBinhId), std::optional<QDateTime>(at(10, 0, 0)));
        QCOMPARE(m_presence->offlineAt.value(kBinhId), at(10, 0, 0));

        // Hidden to the tray: this client withdraws; shown again: it is back.
        m_fx->setForeground(false);
        QTRY_VERIFY_WITH_TIMEOUT(!binh.channel->presenceState().contains(kAnId), 10000);
        m_fx->setForeground(true);
        QTRY_VERIFY_WITH_TIMEOUT(binh.channel->presenceState().contains(kAnId), 10000);

        // A sync without the own id while in the foreground and subscribed: tracked again.
        supabase::RealtimeChannel *own = nullptr;
        for (supabase::RealtimeChannel *c : m_fx->client->getChannels())
            if (c->name() == u"online-users")
                own = c;
        QVERIFY(own);
        const int leavesBefore = binh.leaves->value(kAnId);
        const int joinsBefore = binh.joins->value(kAnId);
        own->untrack();
        QTRY_COMPARE_WITH_TIMEOUT(binh.leaves->value(kAnId), leavesBefore + 1, 10000);
        QTRY_VERIFY_WITH_TIMEOUT(binh.joins->value(kAnId) > joinsBefore, 10000);
        QVERIFY(binh.channel->presenceState().contains(kAnId));
    }

    // After a channel error everyone stays online for 120 s by their last-seen time, then goes
    // offline with time alone: the online flags follow the clock, not only channel events.
    void channelErrorKeepsUsersOnlineFor120s()
    {
        QVERIFY(m_fx->signIn(QStringLiteral("an.nguyen")));
        watchPresence();
        OtherClient binh = joinAs(QStringLiteral("binh.tran"), kBinhId);
        binh.channel->track(presencePayload(kBinhId, QStringLiteral("d")));
        QTRY_VERIFY_WITH_TIMEOUT(online(kBinhId) && online(kAnId), 10000);
        ProviderSubscription flag = m_fx->container->listen<bool>(isUserOnlineProvider(kBinhId), {});
        const auto binhOnline = [this] { return *m_fx->container->read(isUserOnlineProvider(kBinhId)); };

        QCOMPARE(m_backend.request("POST", QStringLiteral("/__test/realtime/drop")) / 100, 2);
        QTRY_VERIFY_WITH_TIMEOUT(m_presence->onlineIds.isEmpty(), 10000);
        QCOMPARE(m_presence->lastSeen.value(kBinhId), at(10, 0, 0));
        m_fx->fakeClock.advance(119999);
        QVERIFY(m_presence->isOnline(kBinhId));
        QVERIFY(m_presence->isOnline(kAnId));
        QVERIFY(binhOnline());
        m_fx->fakeClock.advance(1);
        QVERIFY(!m_presence->isOnline(kBinhId));
        QVERIFY(!binhOnline());
    }

    void fetchedLastSeenCountsForTwoMinutes()
    {
        // Binh's client touched a moment ago (the backend stamps its own time).
        const QString binhToken = m_backend.signIn(QStringLiteral("binh.tran"), kPassword);
        const int status = m_backend.request("POST", QStringLiteral("/rest/v1/rpc/touch_last_seen"), "{}",
                                             {{"apikey", m_backend.anonKey().toUtf8()},
                                              {"Authorization", "Bearer " + binhToken.toUtf8()},
                                              {"Content-Type", "application/json"}});
        QCOMPARE(status / 100, 2);
        QVERIFY(m_fx->signIn(QStringLiteral("an.nguyen")));
        watchPresence();
        QTRY_VERIFY_WITH_TIMEOUT(m_presence->lastSeen.contains(kBinhId), 10000);
        const QDateTime seen = m_presence->lastSeen.value(kBinhId);
        QVERIFY(!online(kBinhId));
        m_fx->fakeClock.setNow(seen.addSecs(30).toUTC());
        QVERIFY(m_presence->isOnline(kBinhId));
        QCOMPARE(*m_fx->container->read(isUserOnlineProvider(kBinhId)), true);
        QCOMPARE(*m_fx->container->read(userLastSeenProvider(kBinhId)), std::optional<QDateTime>(seen));
        QCOMPARE(*m_fx->container->read(isUserOnlineProvider(QString())), false);
        QCOMPARE(*m_fx->container->read(userLastSeenProvider(QString())), std::optional<QDateTime>());
        m_fx->fakeClock.setNow(seen.addSecs(120).toUTC());
        QVERIFY(!m_presence->isOnline(kBinhId));
    }

    // Who was active while the channel was down is only in the profiles' last-seen times: once the channel
    // is back they are read again, and a read that fails is tried again until it gets through.
    void lastSeenIsReadAgainAfterTheChannelReturns()
    {
        QVERIFY(m_fx->signIn(QStringLiteral("an.nguyen")));
        watchPresence();
        QTRY_VERIFY_WITH_TIMEOUT(online(kAnId), 10000);
        QTRY_COMPARE_WITH_TIMEOUT(m_fx->lastSeenFetches(), 1, 10000);
        const std::optional<QDateTime> before = m_presence->lastSeenOf(kBinhId);

        m_fx->http->failKeys.insert(kProfilesRead);
        QCOMPARE(m_backend.request("POST", QStringLiteral("/__test/realtime/drop")) / 100, 2);
        QTRY_VERIFY_WITH_TIMEOUT(!online(kAnId), 10000);
        const QString binhToken = m_backend.signIn(QStringLiteral("binh.tran"), kPassword);
        QCOMPARE(m_backend.request("POST", QStringLiteral("/rest/v1/rpc/touch_last_seen"), "{}",
                                   {{"apikey", m_backend.anonKey().toUtf8()},
                                    {"Authorization", "Bearer " + binhToken.toUtf8()},
                                    {"Content-Type", "application/json"}})
                     / 100,
                 2);
        const auto advance = [this](qint64 ms) {
            for (qint64 t = 0; t < ms; t += 500) {
                m_fx->fakeClock.advance(500);
                QTest::qWait(2);
            }
        };
        for (int i = 0; i < 40 && !online(kAnId); ++i)
            advance(500);
        QVERIFY(online(kAnId)); // subscribed again

        advance(60000); // a minute of failed reads: tried again and again ...
        QVERIFY2(m_fx->lastSeenFetches() >= 5, qPrintable(QString::number(m_fx->lastSeenFetches())));
        QCOMPARE(m_presence->lastSeenOf(kBinhId), before);
        m_fx->http->failKeys.clear(); // ... until one gets through
        advance(31000);
        QTRY_VERIFY_WITH_TIMEOUT(m_presence->lastSeenOf(kBinhId) && (!before || *m_presence->lastSeenOf(kBinhId) > *before),
                                 10000);
        const int done = m_fx->lastSeenFetches();
        advance(65000);
        QCOMPARE(m_fx->lastSeenFetches(), done);
    }

    void userSwitchRefetchesAndRepublishes()
    {
        QVERIFY(m_fx->signIn(QStringLiteral("an.nguyen")));
        watchPresence();
        QTRY_VERIFY_WITH_TIMEOUT(online(kAnId), 10000);
        QTRY_COMPARE_WITH_TIMEOUT(m_fx->lastSeenFetches(), 1, 10000);

        QVERIFY(m_fx->signOut());
        QTRY_COMPARE_WITH_TIMEOUT(*m_presence, PresenceState(), 10000);
        QVERIFY(m_fx->signIn(QStringLiteral("binh.tran")));
        QTRY_VERIFY_WITH_TIMEOUT(online(kBinhId), 10000);
        QVERIFY(!online(kAnId));
        QTRY_COMPARE_WITH_TIMEOUT(m_fx->lastSeenFetches(), 2, 10000);
    }

    void lastSeenWriterTouches()
    {
        QVERIFY(m_fx->signIn(QStringLiteral("an.nguyen")));
        ProviderSubscription sub = m_fx->container->listen<bool>(lastSeenWriterProvider, {});
        QCOMPARE(m_fx->count(kTouch), 1); // entering the foreground
        m_fx->fakeClock.advance(299999);
        QCOMPARE(m_fx->count(kTouch), 1);
        m_fx->fakeClock.advance(1);
        QCOMPARE(m_fx->count(kTouch), 2); // every 300 s there
        m_fx->setForeground(false);
        QCOMPARE(m_fx->count(kTouch), 3); // on leaving
        m_fx->fakeClock.advance(600000);
        QCOMPARE(m_fx->count(kTouch), 3);
        m_fx->setForeground(true);
        QCOMPARE(m_fx->count(kTouch), 4); // back: touch and a new 300 s period
        m_fx->setForeground(false);
        QCOMPARE(m_fx->count(kTouch), 5);

        // Quitting from the tray while hidden still touches, and the hook waits for the answer.
        const QList<BeforeQuitHooks::Hook> hooks = BeforeQuitHooks::all();
        QCOMPARE(hooks.size(), 1);
        QVERIFY(awaitTask([](BeforeQuitHooks::Hook h) -> QCoro::Task<bool> {
                    co_await h();
                    co_return true;
                }(hooks.first()))
                    .value_or(false));
        QCOMPARE(m_fx->count(kTouch), 6);

        // Disposal while in the foreground (sign-out) touches once more and removes the hook.
        m_fx->setForeground(true);
        QCOMPARE(m_fx->count(kTouch), 7);
        sub.close();
        QTRY_COMPARE_WITH_TIMEOUT(m_fx->count(kTouch), 8, 5000);
        QVERIFY(BeforeQuitHooks::all().isEmpty());
    }

    // Quitting the program (from the tray while hidden, here) runs the before-quit hooks: one more
    // touch, waited for.
    void quittingTouchesOnceMore()
    {
        QVERIFY(m_fx->signIn(QStringLiteral("an.nguyen")));
        ProviderSubscription sub = m_fx->container->listen<bool>(lastSeenWriterProvider, {});
        m_fx->setForeground(false);
        QTRY_COMPARE_WITH_TIMEOUT(m_fx->count(kTouch), 2, 5000);
        QTimer::singleShot(0, QCoreApplication::instance(), &QCoreApplication::quit);
        QCoreApplication::exec();
        QCOMPARE(m_fx->count(kTouch), 3);
    }

    void scannerRunsInTheForeground()
    {
        QVERIFY(m_fx->signIn(QStringLiteral("an.nguyen")));
        const int before = int(m_fx->http->sent.size());
        ProviderSubscription sub = m_fx->container->listen<bool>(deadlineScanProvider, {});
        // Sign-in in the foreground: both procedures at once, deadlines first.
        QTRY_COMPARE_WITH_TIMEOUT(m_fx->count(kEvents), 1, 5000);
        QCOMPARE(m_fx->count(kDeadlines), 1);
        QVERIFY(m_fx->http->sent.indexOf(kDeadlines, before) < m_fx->http->sent.indexOf(kEvents, before));
        m_fx->fakeClock.advance(300000);
        QTRY_COMPARE_WITH_TIMEOUT(m_fx->count(kEvents), 2, 5000);

        // Away 4 min: no scan on return; the first tick 300 s after the return.
        m_fx->setForeground(false);
        m_fx->fakeClock.advance(240000);
        m_fx->setForeground(true);
        QTest::qWait(200);
        QCOMPARE(m_fx->count(kDeadlines), 2);
        m_fx->fakeClock.advance(299999);
        QTest::qWait(100);
        QCOMPARE(m_fx->count(kDeadlines), 2);
        m_fx->fakeClock.advance(1);
        QTRY_COMPARE_WITH_TIMEOUT(m_fx->count(kEvents), 3, 5000);

        // Away 6 min, with the deadline procedure failing: a scan at once, and the second call still runs.
        m_fx->http->failPaths.insert(QStringLiteral("/rest/v1/rpc/run_deadline_reminders"));
        m_fx->setForeground(false);
        m_fx->fakeClock.advance(360000);
        m_fx->setForeground(true);
        QTRY_COMPARE_WITH_TIMEOUT(m_fx->count(kEvents), 4, 5000);
        QCOMPARE(m_fx->count(kDeadlines), 4);

        // Exactly 300 s away does not count as long enough.
        m_fx->setForeground(false);
        m_fx->fakeClock.advance(300000);
        m_fx->setForeground(true);
        QTest::qWait(200);
        QCOMPARE(m_fx->count(kEvents), 4);
    }
};

} // namespace tst_presence_devbackend

QTEST_GUILESS_MAIN(tst_presence_devbackend::TestPresenceDevBackend)
#include "tst_presence_devbackend.moc"
