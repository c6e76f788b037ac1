// The task notifications the live list raises, as they reach the desktop's notification service (a test
// service on the session bus), for an.nguyen: an assignee of "Kiểm tra máy chủ" (not its creator) and the
// creator of "Báo cáo quý I".
#include "tasks_fixture.h"

#include "devbackend_process.h"
#include "fake_notification_daemon.h"
#include "seed_ids.h"
#include "test_env.h"

#include "features/tasks/actions/task_actions.h"
#include "services/push/push_service.h"
#include "supabase/realtime/realtime_client.h"

#include <QJsonArray>

namespace tst_task_notifications {

using namespace kv;
using namespace kv::test;
using namespace Qt::Literals::StringLiterals;

namespace {

// Pads the number to two digits, so 4 ends the id in "04" and its last group has the 12 digits of
// a UUID. Numbers above 99 would make it too long.
QString taskId(int n)
{
    return u"d2000000-0000-4000-8000-0000000000%1"_s.arg(n, 2, 10, QLatin1Char('0'));
}

// Builds a change as the realtime client would deliver it, so that a test can hand it straight to
// the notifier. Only the new record is filled in; there is no old one to compare with.
supabase::PostgresChangePayload change(const QString &type, const QString &table, const QJsonObject &record)
{
    supabase::PostgresChangePayload p;
    p.eventType = type;
    p.schema = u"public"_s;
    p.table = table;
    p.newRecord = record;
    return p;
}

using Event = std::function<void(TasksNotifier &, const QJsonObject &serverTask)>;

} // namespace

// Two ways in, one way out. The first table hands made-up changes directly to the notifier of a
// signed-in session; the second calls the task actions and waits for the outcome. Both read what
// the notification daemon received. Every row gets its own data reset, daemon and session, so
// counts start at zero.
class TestTaskNotifications : public QObject
{
    Q_OBJECT

private:
    DevBackendProcess m_backend;
    TasksFixture m_fx;
    std::unique_ptr<FakeNotificationDaemon> m_daemon;

    // Reads the row as stored, past the user's permissions. An unknown number gives an empty
    // object, not a failure.
    QJsonObject storedTask(int n)
    {
        QJsonValue answer;
        m_backend.call("GET", u"/rest/v1/tasks?id=eq."_s + taskId(n), m_backend.serviceRoleToken(), QJsonValue::Undefined,
                       &answer);
        return answer.toArray().first().toObject();
    }

private Q_SLOTS:
    // The backend is started once for the whole run; init() only resets its data.
    void initTestCase()
    {
        useAuthAsCurrentUser();
        kv::test::initTestEnvironment();
        QVERIFY(m_backend.start());
    }

    // The daemon is on the bus before PushService::init(), so the service finds it there. The
    // service's state is shared by the process, hence the reset before each row.
    void init()
    {
        QVERIFY(m_backend.resetData());
        PushService::resetForTesting();
        m_daemon = std::make_unique<FakeNotificationDaemon>();
        QVERIFY(m_daemon->start());
        const auto ready = awaitTask(PushService::init());
        QVERIFY(ready && ready->ok());
    }

    // Takes down the sender before the receiver: first the session that raises notifications, then
    // the service, then the daemon.
    void cleanup()
    {
        m_fx.tearDown();
        PushService::resetForTesting();
        m_daemon.reset();
    }

    // An empty title means that nothing may be shown. Rows are built before init() runs, so the
    // lambdas hold plain values and get the notifier and the stored task 1 only when called.
    void liveEventsNotify_data()
    {
        QTest::addColumn<Event>("event");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("body");
        const QString me = seed::kAdminId;
        // Fixed in UTC, while the expected text is converted to local time, so the row holds in
        // any time zone: at UTC+7 it reads "17:30 09/03/2025".
        const QDateTime due(QDate(2025, 3, 9), QTime(10, 30), Qt::UTC);
        QTest::newRow("a new task for me with a due")
            << Event([me, due](TasksNotifier &n, const QJsonObject &) {
                   n.onTasksEvent(change(u"INSERT"_s, u"tasks"_s,
                                         QJsonObject{{u"id"_s, u"new-task"_s}, {u"title"_s, u"T"_s}, {u"created_by"_s, seed::kBinhId},
                                                     {u"assigned_to_ids"_s, QJsonArray{me}},
                                                     {u"due_date"_s, due.toString(Qt::ISODate)}}));
               })
            << u"Bạn có nhiệm vụ"_s << u"T · Hết hạn: "_s + due.toLocalTime().toString(u"HH:mm dd/MM/yyyy"_s);
        // Starts from the stored row and changes only the status, so nothing else can be the cause
        // of the notification.
        QTest::newRow("my task closed by its owner")
            << Event([](TasksNotifier &n, const QJsonObject &server) {
                   QJsonObject r = server;
                   r.insert(u"status"_s, u"done"_s);
                   n.onTasksEvent(change(u"UPDATE"_s, u"tasks"_s, r));
               })
            << u"Nhiệm vụ đã hoàn thành"_s << u"[Kiểm tra máy chủ] Đã xong"_s;
        // The same update as above, but with task 1 marked as the one on screen: the user already
        // sees it, so it stays silent.
        QTest::newRow("the same while the task is on screen")
            << Event([](TasksNotifier &n, const QJsonObject &server) {
                   setActiveTaskId(taskId(1));
                   QJsonObject r = server;
                   r.insert(u"status"_s, u"done"_s);
                   n.onTasksEvent(change(u"UPDATE"_s, u"tasks"_s, r));
               })
            << QString() << QString();
        QTest::newRow("a title change only")
            << Event([](TasksNotifier &n, const QJsonObject &server) {
                   QJsonObject r = server;
                   r.insert(u"title"_s, u"Kiểm tra máy chủ gấp"_s);
                   n.onTasksEvent(change(u"UPDATE"_s, u"tasks"_s, r));
               })
            << QString() << QString();
        // The title is JSON null, so the body falls back to a general text.
        QTest::newRow("a new subtask for me without a title")
            << Event([me](TasksNotifier &n, const QJsonObject &) {
                   n.onChecklistEvent(change(u"INSERT"_s, u"task_checklist"_s,
                                             QJsonObject{{u"id"_s, u"s9"_s}, {u"task_id"_s, taskId(1)}, {u"assignee_id"_s, me},
                                                         {u"title"_s, QJsonValue()}}));
               })
            << u"Bạn có việc con"_s << u"Việc con"_s;
        QTest::newRow("a long comment by a known person")
            << Event([](TasksNotifier &n, const QJsonObject &) {
                   n.onCommentInsert(QJsonObject{{u"task_id"_s, taskId(1)}, {u"user_id"_s, seed::kCuongId},
                                                 {u"content"_s, u"a"_s.repeated(200)}});
               })
            << u"[Kiểm tra máy chủ] Lê Văn Cường bình luận"_s << u"a"_s.repeated(80) + u"…"_s;
        // The author's id has no known name and the content is empty, so both fallbacks are used
        // at once.
        QTest::newRow("a picture by someone outside the cache")
            << Event([](TasksNotifier &n, const QJsonObject &) {
                   n.onCommentInsert(QJsonObject{{u"task_id"_s, taskId(1)}, {u"user_id"_s, u"a0000000-0000-4000-8000-000000000018"_s},
                                                 {u"content"_s, u""_s}});
               })
            << u"[Kiểm tra máy chủ] Ai đó bình luận"_s << u"📷 Ảnh"_s;
        // An emoji takes two UTF-16 units, so 90 of them are 180. The limit counts whole
        // characters: 80 emoji stay, where a cut at 80 units would keep 40.
        QTest::newRow("90 emoji")
            << Event([](TasksNotifier &n, const QJsonObject &) {
                   n.onCommentInsert(QJsonObject{{u"task_id"_s, taskId(1)}, {u"user_id"_s, seed::kCuongId},
                                                 {u"content"_s, u"🎉"_s.repeated(90)}});
               })
            << u"[Kiểm tra máy chủ] Lê Văn Cường bình luận"_s << u"🎉"_s.repeated(80) + u"…"_s;
        QTest::newRow("my own comment")
            << Event([me](TasksNotifier &n, const QJsonObject &) {
                   n.onCommentInsert(QJsonObject{{u"task_id"_s, taskId(1)}, {u"user_id"_s, me}, {u"content"_s, u"x"_s}});
               })
            << QString() << QString();
    }
    void liveEventsNotify()
    {
        QFETCH(Event, event);
        QFETCH(QString, title);
        QFETCH(QString, body);
        QVERIFY(m_fx.start(m_backend.baseUrl(), m_backend.anonKey(), u"an.nguyen"_s));
        // The notifier takes task titles and people's names from the loaded list, so events may
        // come only after it is ready.
        QVERIFY(m_fx.waitReady());
        event(*m_fx.tasks(), storedTask(1));
        const auto shownSummaries = [this] {
            QStringList out;
            for (const NotifyCall &c : m_daemon->notifies)
                out << c.summary + u" | "_s + c.body;
            return out.join(u"; "_s);
        };
        // Silence cannot be polled for, so wait a fixed time and then look.
        if (title.isEmpty()) {
            QTest::qWait(200);
            QVERIFY2(m_daemon->notifies.isEmpty(), qPrintable(shownSummaries()));
            return;
        }
        // Wait for the first notification, then a little longer before counting exactly: checking
        // for one at once would miss a duplicate that arrives just after it.
        QTRY_VERIFY2(m_daemon->notifies.size() >= 1, qPrintable(shownSummaries()));
        QTest::qWait(100);
        QVERIFY2(m_daemon->notifies.size() == 1, qPrintable(shownSummaries()));
        const NotifyCall shown = m_daemon->notifies.first();
        QCOMPARE(shown.summary, title);
        QCOMPARE(shown.body, body);
    }

    // The kind picks the action to call. The first two rows act as another member, the last two as
    // the signed-in user, who must hear nothing.
    void membersHearOfOtherMembersCommentsAndFiles_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("body");
        QTest::newRow("comment") << u"comment"_s << u"[Báo cáo quý I] Nguyễn Văn An bình luận"_s << u"Xem lại nhé"_s;
        QTest::newRow("file") << u"file"_s << u"[Báo cáo quý I] Nguyễn Văn An đính kèm file"_s << u"so-lieu.xlsx"_s;
        QTest::newRow("my own comment") << u"own comment"_s << QString() << QString();
        QTest::newRow("my own file") << u"own file"_s << QString() << QString();
    }
    void membersHearOfOtherMembersCommentsAndFiles()
    {
        QFETCH(QString, kind);
        QFETCH(QString, title);
        QFETCH(QString, body);
        // Signed in as the receiver this time: the notices carry the admin's id as the one who
        // acted.
        QVERIFY(m_fx.start(m_backend.baseUrl(), m_backend.anonKey(), u"binh.tran"_s));
        QVERIFY(m_fx.waitReady());
        tasks::TaskActions &actions = *m_fx.container->read(taskActionsProvider);
        const QString task = taskId(2);
        // The member rows call only the notifying step. The own rows make the real write and check
        // that it succeeded, so their silence cannot come from a write that failed.
        if (kind == u"comment")
            QVERIFY(awaitTask(finished(actions.notifyTaskMembers(task, seed::kAdminId, u"Xem lại nhé"_s))));
        else if (kind == u"file")
            QVERIFY(awaitTask(finished(actions.notifyAttachmentAdded(task, seed::kAdminId, u"so-lieu.xlsx"_s))));
        else if (kind == u"own comment")
            QVERIFY(awaitTask(actions.addComment(task, seed::kBinhId, u"Đã xong phần 1"_s, std::nullopt, std::nullopt))->ok());
        else
            QVERIFY(awaitTask(actions.addAttachment(task, seed::kBinhId, u"a.pdf"_s, 10, std::nullopt, u"https://x/a.pdf"_s))->ok());
        if (title.isEmpty()) {
            QTest::qWait(300);
            QCOMPARE(m_daemon->notifies.size(), 0);
            return;
        }
        QTRY_COMPARE(m_daemon->notifies.size(), 1);
        QCOMPARE(m_daemon->notifies.first().summary, title);
        QCOMPARE(m_daemon->notifies.first().body, body);
    }
};

} // namespace tst_task_notifications

QTEST_MAIN(tst_task_notifications::TestTaskNotifications)
#include "tst_task_notifications.moc"
