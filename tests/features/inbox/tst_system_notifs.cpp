// The system notifications store against the local backend stand-in over loopback, on a fake clock:
// the first load, the live channel and its rebuilds, a build that goes away while loading, and the read
// marks with the task reads they pass on.
#include "features/auth/providers/auth_controller.h"
#include "feature/task_hooks.h"
#include "features/inbox/providers/system_notifs_notifier.h"
#include "system_notifs_probe.h"
#include "devbackend_process.h"
#include "group_list_fixture.h"
#include "seed_ids.h"
#include "test_env.h"

#include "models/wire_time.h"
#include "services/backend/realtime_guard.h"

#include <QAbstractItemModelTester>
#include <QJsonArray>

namespace tst_system_notifs {

using namespace kv;
using namespace kv::test;
using namespace Qt::Literals::StringLiterals;

namespace {

const QString kTaskRun = u"d2000000-0000-4000-8000-000000000002"_s;  // the seed's comment run and status change
const QString kTaskOther = u"d2000000-0000-4000-8000-000000000001"_s;
const QString kUnreadComment = u"f2000000-0000-4000-8000-000000000001"_s;
const QString kReadComment = u"f2000000-0000-4000-8000-000000000005"_s;
const QString kLeave = u"f2000000-0000-4000-8000-000000000009"_s;
const QString kBinhsOwn = u"f2000000-0000-4000-8000-000000000010"_s;

QJsonObject notice(const QString &userId, const QString &title, const QString &createdAt)
{
    QJsonObject o;
    o.insert(u"user_id"_s, userId);
    o.insert(u"title"_s, title);
    o.insert(u"body"_s, u"nội dung"_s);
    o.insert(u"created_at"_s, createdAt);
    return o;
}

} // namespace

class TestSystemNotifs : public QObject
{
    Q_OBJECT

private:
    DevBackendProcess m_backend;
    GroupListFixture m_fx;
    std::unique_ptr<QAbstractItemModelTester> m_tester;

    bool open()
    {
        if (!m_fx.start(m_backend.baseUrl(), m_backend.anonKey(), u"an.nguyen"_s))
            return false;
        m_tester = std::make_unique<QAbstractItemModelTester>(store(), QAbstractItemModelTester::FailureReportingMode::QtTest);
        return waitJoined(u":0"_s);
    }

    SystemNotifsNotifier *store() { return m_fx.container->read(systemNotifsProvider).get(); }

    QString topic(const QString &suffix) const { return u"system-notifs-"_s + seed::kAdminId + suffix; }

    bool waitJoined(const QString &suffix, int timeoutMs = 15000)
    {
        QDeadlineTimer deadline(timeoutMs);
        while (!deadline.hasExpired()) {
            for (supabase::RealtimeChannel *ch : m_fx.me.client->getChannels())
                if (ch->name() == topic(suffix) && ch->state() == supabase::RealtimeChannel::State::Joined)
                    return true;
            QTest::qWait(10);
        }
        return false;
    }

    // The user's channel, whatever its number, is joined now.
    bool joined() const { return m_fx.joined(topic(u":"_s)); }

    // Rows written as the backend itself (the service role): the client never inserts notifications.
    QJsonArray serviceWrite(const QByteArray &method, const QString &path, const QJsonValue &body)
    {
        QJsonValue answer;
        const int status = m_backend.call(method, path, m_backend.serviceRoleToken(), body, &answer,
                                          {{"Prefer", "return=representation"}});
        if (status < 200 || status >= 300)
            qWarning() << "service write" << status << answer;
        return answer.toArray();
    }

    QJsonObject storedRow(const QString &id)
    {
        QJsonValue answer;
        m_backend.call("GET", u"/rest/v1/notifications?id=eq."_s + id, m_backend.serviceRoleToken(), QJsonValue::Undefined,
                       &answer);
        return answer.toArray().first().toObject();
    }

    qint64 patches() const { return m_fx.me.requests(u"PATCH /rest/v1/notifications"_s); }
    qint64 taskReadCalls() const { return m_fx.me.requests(u"POST /rest/v1/rpc/mark_task_read"_s); }

private Q_SLOTS:
    void initTestCase()
    {
        useAuthAsCurrentUser();
        kv::test::initTestEnvironment();
        QVERIFY(m_backend.start());
        RealtimeGuard::setJitterForTesting([] { return 0; });
    }

    void init()
    {
        QVERIFY(m_backend.resetData());
        pendingTaskHooks().markedReadLocal.clear();
        pendingTaskHooks().sentTaskReads.clear();
    }

    void cleanup()
    {
        m_tester.reset();
        m_fx.tearDown();
    }

    void loadsTheNewestFiftyOfTheUserAndFollowsTheChannel()
    {
        QJsonArray extra;
        for (int i = 0; i < 55; ++i)
            extra.append(notice(seed::kAdminId, u"Cũ %1"_s.arg(i),
                                QDateTime(QDate(2025, 3, 6), QTime(0, 0), Qt::UTC).addSecs(i * 60).toString(Qt::ISODate)));
        QCOMPARE(serviceWrite("POST", u"/rest/v1/notifications"_s, extra).size(), 55);
        QVERIFY(open());
        SystemNotifsNotifier &n = *store();
        QCOMPARE(n.count(), 50);
        QCOMPARE(n.list().first().title(), u"Cũ 54"_s); // newest first
        QCOMPARE(n.list().last().title(), u"Cũ 5"_s);
        for (qsizetype i = 1; i < n.count(); ++i)
            QVERIFY(n.list().at(i - 1).createdAt() >= n.list().at(i).createdAt());

        // A new row of the user goes first (whatever its time) and the last held drops out.
        const QJsonArray added = serviceWrite("POST", u"/rest/v1/notifications"_s,
                                              notice(seed::kAdminId, u"Mới"_s, u"2025-01-01T00:00:00Z"_s));
        QTRY_COMPARE(n.list().first().title(), u"Mới"_s);
        QCOMPARE(n.count(), 50);
        QCOMPARE(n.list().last().title(), u"Cũ 6"_s);
        // Another user's row never arrives; a change of a held row replaces it in place.
        serviceWrite("POST", u"/rest/v1/notifications"_s, notice(seed::kBinhId, u"Của Bình"_s, u"2025-03-07T00:00:00Z"_s));
        const QString id = n.list().at(3).id();
        QJsonObject patch;
        patch.insert(u"title"_s, u"Đã đổi"_s);
        serviceWrite("PATCH", u"/rest/v1/notifications?id=eq."_s + id, patch);
        QTRY_COMPARE(n.list().at(3).title(), u"Đã đổi"_s);
        QCOMPARE(n.list().first().title(), u"Mới"_s);
        QVERIFY(std::none_of(n.list().cbegin(), n.list().cend(),
                             [](const AppNotification &x) { return x.title() == u"Của Bình"; }));
        QCOMPARE(added.first().toObject().value(u"id"_s).toString(), n.list().first().id());
    }

    void aRebuiltChannelTakesTheNextNumberAndReloads()
    {
        QVERIFY(open());
        const qint64 loads = m_fx.me.requests(u"GET /rest/v1/notifications"_s);
        // A channel lost from the client is rebuilt at the next health check, under the next number,
        // and the list is read again once it is subscribed.
        for (supabase::RealtimeChannel *ch : m_fx.me.client->getChannels())
            if (ch->name() == topic(u":0"_s))
                m_fx.me.client->removeChannel(ch);
        m_fx.advance(RealtimeGuard::kHealthCheckMs + 1000, 1000);
        QVERIFY(waitJoined(u":1"_s));
        QTRY_COMPARE(m_fx.me.requests(u"GET /rest/v1/notifications"_s), loads + 1);
    }

    // Notifications that came while the channel was down arrive, even when the reads after it was
    // subscribed again fail for a minute.
    void aFailedReloadAfterARejoinIsTriedAgain()
    {
        QVERIFY(open());
        const QString reads = u"GET /rest/v1/notifications"_s;
        m_fx.me.http->failKeys.insert(reads);
        QCOMPARE(m_backend.request("POST", u"/__test/realtime/drop"_s) / 100, 2);
        QTRY_VERIFY(!joined());
        QCOMPARE(serviceWrite("POST", u"/rest/v1/notifications"_s,
                              notice(seed::kAdminId, u"Lúc mất mạng"_s, u"2030-01-01T00:00:00Z"_s))
                     .size(),
                 1);
        for (int i = 0; i < 40 && !joined(); ++i)
            m_fx.advance(500, 500);
        QVERIFY(joined());
        const int before = m_fx.me.http->count(reads);
        m_fx.advance(60000, 500);
        QVERIFY2(m_fx.me.http->count(reads) - before >= 5, qPrintable(QString::number(m_fx.me.http->count(reads) - before)));
        QVERIFY(store()->list().first().title() != u"Lúc mất mạng"_s);
        m_fx.me.http->failKeys.clear();
        m_fx.advance(31000, 500);
        QTRY_COMPARE(store()->list().first().title(), u"Lúc mất mạng"_s);
        const int done = m_fx.me.http->count(reads);
        m_fx.advance(65000, 1000);
        QCOMPARE(m_fx.me.http->count(reads), done);
    }

    void aBuildGoneWhileLoadingOpensNoChannel()
    {
        QVERIFY(m_fx.start(m_backend.baseUrl(), m_backend.anonKey(), u"an.nguyen"_s));
        {
            SystemNotifsNotifier n{Ref{}, seed::kAdminId};
            n.dispose(); // the user changed before the first answer
            m_fx.settle(600);
            QCOMPARE(n.count(), 0); // its answer dropped
            for (supabase::RealtimeChannel *ch : m_fx.me.client->getChannels())
                QVERIFY2(!ch->name().startsWith(u"system-notifs-"_s), qPrintable(ch->name()));
        }
    }

    void markAllReadWritesOnceAndPassesEachTaskOnce()
    {
        QVERIFY(open());
        SystemNotifsNotifier &n = *store();
        QVERIFY(n.unreadCount() > 0);
        waitFor(n.markAllRead());
        QCOMPARE(n.unreadCount(), 0);
        QCOMPARE(patches(), 1);
        // Unread: three comments and a status change of one task, a task of another, a leave without task.
        QCOMPARE(pendingTaskHooks().markedReadLocal, (QStringList{kTaskRun, kTaskOther}));
        QCOMPARE(pendingTaskHooks().sentTaskReads, (QStringList{kTaskRun, kTaskOther}));
        QTRY_COMPARE(taskReadCalls(), 2);
        // Stored as UTC ISO-8601 text at the clock's time.
        const QJsonObject stored = storedRow(kLeave);
        QCOMPARE(parseWireTime(stored.value(u"read_at"_s)), std::optional<QDateTime>(m_fx.clock.now().toLocalTime()));
        QCOMPARE(storedRow(kReadComment).value(u"read_at"_s).toString().left(16), u"2025-03-04T02:55"_s);
        // Nothing unread any more: nothing written, no task passed on.
        waitFor(n.markAllRead());
        QCOMPARE(patches(), 1);
        QCOMPARE(pendingTaskHooks().sentTaskReads.size(), 2);
    }

    void markReadManyWritesOnlyHeldUnreadOnes()
    {
        QVERIFY(open());
        SystemNotifsNotifier &n = *store();
        waitFor(n.markReadMany({kReadComment, kBinhsOwn}));
        QCOMPARE(patches(), 0); // read already, and not held
        QVERIFY(pendingTaskHooks().markedReadLocal.isEmpty());
        waitFor(n.markReadMany({kUnreadComment, kReadComment, kBinhsOwn}));
        QCOMPARE(patches(), 1);
        QVERIFY(!storedRow(kUnreadComment).value(u"read_at"_s).isNull());
        QVERIFY(storedRow(kBinhsOwn).value(u"read_at"_s).isNull());
        QCOMPARE(pendingTaskHooks().sentTaskReads, QStringList{kTaskRun});
    }

    void aFailedWriteStillPassesTheTasksOn()
    {
        QVERIFY(open());
        SystemNotifsNotifier &n = *store();
        QJsonObject odd;
        odd.insert(u"id"_s, u"not-a-uuid"_s);
        odd.insert(u"task_id"_s, u"T9"_s);
        odd.insert(u"type"_s, u"comment"_s);
        SystemNotifsProbe::insert(n, odd);
        waitFor(n.markReadMany({u"not-a-uuid"_s}));
        QCOMPARE(patches(), 1);
        QVERIFY(!n.list().first().isUnread()); // the local mark stays
        QCOMPARE(pendingTaskHooks().markedReadLocal, QStringList{u"T9"_s});
    }

private:
    static void waitFor(QCoro::Task<> task) { QCoro::waitFor(std::move(task)); }
};

} // namespace tst_system_notifs

QTEST_MAIN(tst_system_notifs::TestSystemNotifs)
#include "tst_system_notifs.moc"
