// The live task list against the local backend stand-in over loopback, on a fake clock: the load and its
// joins, failures, split "in" lists, read marks, single-flight and debounced reloads, the foreground
// reload, live events and the rejoin reload.
#include "tasks_fixture.h"

#include "devbackend_process.h"
#include "seed_ids.h"
#include "test_env.h"

#include "features/tasks/tasks_feature.h"
#include "supabase/realtime/realtime_client.h"

#include <QAbstractItemModelTester>
#include <QJsonArray>
#include <QSignalSpy>

namespace tst_tasks_list {

using namespace kv;
using namespace kv::test;
using namespace Qt::Literals::StringLiterals;

namespace {

// Pads n to two decimal digits, so taskId(5) ends in 000000000005. Only 0 to 99 give a well-formed
// id: a third digit would make the last group 13 characters long.
QString taskId(int n)
{
    return u"d2000000-0000-4000-8000-0000000000%1"_s.arg(n, 2, 10, QLatin1Char('0'));
}
QString userId(int n)
{
    return u"a0000000-0000-4000-8000-0000000000%1"_s.arg(n, 2, 10, QLatin1Char('0'));
}

// Builds the payload the live handlers take, so that a test can call them directly without waiting
// for the channel. A DELETE passes an empty record and puts what is known of the lost row in
// `old`.
supabase::PostgresChangePayload change(const QString &type, const QString &table, const QJsonObject &record,
                                       const QJsonObject &old = {})
{
    supabase::PostgresChangePayload p;
    p.eventType = type;
    p.schema = u"public"_s;
    p.table = table;
    p.newRecord = record;
    p.oldRecord = old;
    return p;
}

// Keeps the order of the list, so comparing the result checks the sorting as well as which tasks
// are there.
QStringList idsOf(const QList<Task> &tasks)
{
    QStringList out;
    for (const Task &t : tasks)
        out << t.id();
    return out;
}

} // namespace

// One backend process serves the whole class, and its data is reset before each test, while the
// fixture is started and torn down per test. Requests and their answers take real time, which is
// why tests mix short real waits with steps of the fake clock that drive the debounce and resync
// delays.
class TestTasksList : public QObject
{
    Q_OBJECT

private:
    // Declared before the fixture, so it is destroyed after it and the backend outlives its
    // client.
    DevBackendProcess m_backend;
    TasksFixture m_fx;
    // Checks the model's signals and indexes as it changes, and reports a broken rule as a test
    // failure. It watches the fixture's model and must go before that model does.
    std::unique_ptr<QAbstractItemModelTester> m_tester;

    // Starts the fixture, then attaches the model tester before waiting, so the row changes of the
    // first load are checked too. Tests that need a failing request or no user during that load
    // call start() themselves.
    bool open(const QString &user = u"an.nguyen"_s)
    {
        if (!m_fx.start(m_backend.baseUrl(), m_backend.anonKey(), user))
            return false;
        m_tester = std::make_unique<QAbstractItemModelTester>(m_fx.tasks(), QAbstractItemModelTester::FailureReportingMode::QtTest);
        return m_fx.waitReady();
    }

    // The stored row of a task, as the service role reads it.
    QJsonObject storedTask(int n)
    {
        QJsonValue answer;
        m_backend.call("GET", u"/rest/v1/tasks?id=eq."_s + taskId(n), m_backend.serviceRoleToken(), QJsonValue::Undefined,
                       &answer);
        // A task that is not stored gives an empty object: the first value of an empty array is
        // undefined, and that converts to an object without keys.
        return answer.toArray().first().toObject();
    }

    // Returns the HTTP status, 201 for a successful insert. `rows` may be one object or an array
    // of them.
    int serviceInsert(const QString &table, const QJsonValue &rows)
    {
        return m_backend.call("POST", u"/rest/v1/"_s + table, m_backend.serviceRoleToken(), rows);
    }

    // Null when the task is not in the list, which some tests check for. Look the task up again
    // after each event or reload instead of keeping the pointer, since the list may have replaced
    // the row.
    const Task *listed(int n) { return m_fx.tasks()->find(taskId(n)); }

private Q_SLOTS:
    void initTestCase()
    {
        useAuthAsCurrentUser();
        kv::test::initTestEnvironment();
        // A failure here stops the run before the first test, as Qt Test runs no test function
        // after a failed initTestCase().
        QVERIFY(m_backend.start());
    }

    // Tests add tasks and comments and mark tasks read, and the expected ids and counts below hold
    // only for the fresh seed.
    void init() { QVERIFY(m_backend.resetData()); }

    void cleanup()
    {
        // The tester goes first because it still refers to the model that the teardown takes away.
        m_tester.reset();
        m_fx.tearDown();
    }

    void loadsTheUsersTasksWithTheirPeopleCountsAndComments()
    {
        QVERIFY(open());
        TasksNotifier &n = *m_fx.tasks();
        QCOMPARE(n.state(), TasksNotifier::LoadState::Data);
        // Open by latest activity, then done; the task of other people is not there.
        QCOMPARE(idsOf(n.tasks().toList()), (QStringList{taskId(5), taskId(2), taskId(1), taskId(3), taskId(4), taskId(7)}));
        // The unread counts start at 3 for task 2 and 1 for task 5. Later tests build on these two
        // numbers.
        QCOMPARE(listed(2)->commentUnread(), 3);
        QCOMPARE(listed(5)->commentUnread(), 1);
        QCOMPARE(listed(1)->commentUnread(), 0); // read after its comment
        QCOMPARE(listed(2)->lastCommentContent(), std::optional<QString>(u"Mình đã cập nhật số liệu tháng 3."_s));
        QCOMPARE(listed(2)->lastCommentAuthor(), std::optional<QString>(u"Trần Thị Bình"_s));
        QCOMPARE(listed(3)->checklistTotal(), 3);
        QCOMPARE(listed(3)->checklistDone(), 1);
        QCOMPARE(listed(3)->ownerIds(), (QStringList{userId(2), userId(1)}));
        QCOMPARE(listed(3)->assigneeList().size(), 2);
        // The badge count is the sum of unread comments, not the number of tasks: 3 for task 2 and
        // 1 for task 5 make 4, although six tasks are listed.
        QCOMPARE(*m_fx.container->read(myTaskCountProvider), 4);
        // The one "or" over five columns, the signed-in id placed as is.
        const QString me = seed::kAdminId;
        // Without this, the next comparison would also pass with no read at all, as 0 equals 0.
        QVERIFY(m_fx.taskReads() >= 1);
        // Compares the reads that carry the filter with all reads of the table, so a single read
        // without it fails the test.
        QCOMPARE(m_fx.http->count(u"GET /rest/v1/tasks"_s,
                                  u"or=(created_by.eq.%1,assigned_to.eq.%1,assigned_by.eq.%1,assigned_to_ids.cs.\"{%1}\","
                                  "assigned_by_ids.cs.\"{%1}\")"_s.arg(me)),
                 m_fx.taskReads());
    }

    void nobodySignedInMakesNoRequest()
    {
        QVERIFY(m_fx.start(m_backend.baseUrl(), m_backend.anonKey(), {}));
        // Gives a request sent by mistake the time to be counted before the checks for zero.
        QTest::qWait(50);
        TasksNotifier &n = *m_fx.tasks();
        // Having no user is a finished, empty load, neither an error nor an endless wait. No
        // channel is opened either.
        QCOMPARE(n.state(), TasksNotifier::LoadState::Data);
        QCOMPARE(n.rowCount(), 0);
        QCOMPARE(m_fx.taskReads(), 0);
        QVERIFY(m_fx.client->getChannels().isEmpty());
    }

    void failuresOfTheSideReadsLeaveCountsEmpty()
    {
        QVERIFY(m_fx.start(m_backend.baseUrl(), m_backend.anonKey(), u"an.nguyen"_s));
        // Set between start() and waitReady() so that the first load meets the failures. The keys
        // are the method and path of the requests to fail.
        m_fx.http->failKeys << u"POST /rest/v1/rpc/get_task_comment_meta"_s << u"GET /rest/v1/task_checklist"_s;
        QVERIFY(m_fx.waitReady());
        TasksNotifier &n = *m_fx.tasks();
        // All six tasks are still listed. The seed has comments and subtasks for some of them, so
        // the zeros below come from the failed reads.
        QCOMPARE(n.rowCount(), 6);
        for (const Task &t : n.tasks()) {
            QCOMPARE(t.commentUnread(), 0);
            QVERIFY(!t.lastCommentContent());
            QCOMPARE(t.checklistTotal(), 0);
        }
    }

    void failedProfilesFailTheFirstLoadButNotAReload()
    {
        QVERIFY(m_fx.start(m_backend.baseUrl(), m_backend.anonKey(), u"an.nguyen"_s));
        // Unlike the comment and checklist reads, the profiles are required for a first load,
        // because there is no earlier list to fall back on.
        m_fx.http->failKeys << u"GET /rest/v1/profiles"_s;
        QVERIFY(m_fx.waitReady(false));
        TasksNotifier &n = *m_fx.tasks();
        QCOMPARE(n.state(), TasksNotifier::LoadState::Error);
        // With the list in error the count reads as 0, so a reader of the badge has no failure to
        // handle.
        QCOMPARE(*m_fx.container->read(myTaskCountProvider), 0);

        m_fx.http->failKeys.clear();
        QVERIFY(awaitTask(finished(n.refresh())));
        QCOMPARE(n.state(), TasksNotifier::LoadState::Data);
        QCOMPARE(n.rowCount(), 6);

        m_fx.http->failKeys << u"GET /rest/v1/profiles"_s;
        // The row count alone would also be 6 if the rows were removed and added again. The spy
        // shows that the failed reload did not touch them.
        QSignalSpy removed(&n, &QAbstractItemModel::rowsRemoved);
        QVERIFY(awaitTask(finished(n.refresh())));
        QCOMPARE(n.state(), TasksNotifier::LoadState::Data); // the last good list stays
        QCOMPARE(n.rowCount(), 6);
        QCOMPARE(removed.size(), 0);
    }

    void theTaskOnScreenLoadsWithoutUnread()
    {
        // Set before the load, so the very first list already leaves out the 3 unread comments of
        // task 2. The count drops from 4 to the 1 of task 5.
        setActiveTaskId(taskId(2));
        QVERIFY(open());
        QCOMPARE(listed(2)->commentUnread(), 0);
        QCOMPARE(*m_fx.container->read(myTaskCountProvider), 1);
    }

    void longListsAreSplitAndHostileIdsChangeNoQuery()
    {
        QJsonArray rows;
        // Holds a comma, a closing bracket and a quote, which have a meaning of their own inside
        // an "in" list of a query. One task of the 250 carries it.
        const QString hostile = u"x,y)\"(z"_s;
        for (int i = 0; i < 250; ++i)
            rows.append(QJsonObject{{u"title"_s, u"Việc %1"_s.arg(i)},
                                    {u"created_by"_s, seed::kAdminId},
                                    {u"assigned_to_ids"_s, i == 7 ? QJsonArray{seed::kBinhId, hostile} : QJsonArray{seed::kBinhId}}});
        QCOMPARE(serviceInsert(u"tasks"_s, rows), 201);
        QVERIFY(open());
        QCOMPARE(m_fx.tasks()->rowCount(), 256);
        // The counts below are multiples of this, so they hold even if the list was read more than
        // once.
        const int loads = m_fx.taskReads();
        // The ids go out as 100, 100 and 56.
        QCOMPARE(m_fx.http->count(u"GET /rest/v1/task_checklist"_s), 3 * loads); // 256 ids, at most 100 a request
        // The 256 tasks share few distinct people, so their ids fit in one request per load.
        QCOMPARE(m_fx.http->count(u"GET /rest/v1/profiles"_s, u"avatar_url"_s), loads);
        QCOMPARE(m_fx.http->count(u"GET /rest/v1/profiles"_s, u"x,y"_s), 0); // no user id: not asked for
        QCOMPARE(m_fx.tasks()->find(m_fx.tasks()->tasks().at(0).id())->createdBy(), seed::kAdminId);
        QCOMPARE(m_fx.tasks()->state(), TasksNotifier::LoadState::Data);
    }

    void markReadClearsAtOnceAndOnTheBackend()
    {
        QVERIFY(open());
        TasksNotifier &n = *m_fx.tasks();
        // The local count is cleared before the request is answered, and the badge follows at
        // once: 4 less 3 leaves 1.
        n.markRead(taskId(2));
        QCOMPARE(listed(2)->commentUnread(), 0); // before any answer
        QCOMPARE(*m_fx.container->read(myTaskCountProvider), 1);
        QVERIFY(m_fx.settleUntil([&] { return m_fx.http->count(u"POST /rest/v1/rpc/mark_task_read"_s) == 1; }));
        QVERIFY(m_fx.http->bodies.last().contains(taskId(2).toUtf8()));
        // The mark's answer is in before the list is read again.
        QVERIFY(m_fx.settleUntil([&] { return m_fx.http->inFlight() == 0; }));
        // A reload replaces the local count with the backend's, so a 0 after it shows that the
        // mark was stored and not just hidden locally.
        QVERIFY(awaitTask(finished(n.refresh())));
        QCOMPARE(listed(2)->commentUnread(), 0); // the backend kept the mark

        m_fx.http->failKeys << u"POST /rest/v1/rpc/mark_task_read"_s;
        n.markRead(taskId(5));
        // Lets the failed answer come back, as it is the moment at which a rollback would show.
        QTest::qWait(50);
        QCOMPARE(listed(5)->commentUnread(), 0); // the failure keeps the local 0
    }

    void refreshesDuringALoadFoldIntoOneMore()
    {
        QVERIFY(open());
        TasksNotifier &n = *m_fx.tasks();
        const int before = m_fx.taskReads();
        // Holds the list read open, so the later refreshes surely arrive while the first one is
        // running.
        m_fx.http->holdIf = [](const supabase::HttpRequest &r) { return r.url.path() == u"/rest/v1/tasks"_s; };
        int finished = 0;
        // The coroutines use this lambda's captures after their first suspension, so the lambda
        // and `finished` must live until all three are done. The wait for finished == 3 ensures
        // that.
        auto call = [&]() -> QCoro::Task<> {
            co_await n.refresh();
            ++finished;
        };
        // The first call starts a load. The other two find it running and together ask for one
        // repeat, so three calls make two reads, not three.
        call();
        call();
        call();
        QVERIFY(m_fx.settleUntil([&] { return m_fx.taskReads() == before + 1; }));
        // Lets the first read through while the hold stays in place, so the repeat is caught as
        // well and can be counted.
        m_fx.http->release();
        QVERIFY(m_fx.settleUntil([&] { return m_fx.taskReads() == before + 2; }));
        QTest::qWait(50);
        QCOMPARE(finished, 0); // all wait for the repeat
        // The hold is lifted before the release, so nothing sent afterwards gets stuck.
        m_fx.http->holdIf = nullptr;
        m_fx.http->release();
        QVERIFY(m_fx.settleUntil([&] { return finished == 3; }));
        QCOMPARE(m_fx.taskReads(), before + 2);
    }

    void aBurstOfReconcilesReloadsEveryTenSecondsAndOnceAfter()
    {
        QVERIFY(open());
        TasksNotifier &n = *m_fx.tasks();
        const int before = m_fx.taskReads();
        QList<int> reloadsAt; // seconds
        int seen = before;
        // Each call puts the reload off for another 2 s, and calls a second apart would put it off
        // forever without the 10 s limit. The request made at 0 therefore reloads at 10, the one
        // made right after that at 20, and the next at 30.
        for (int s = 0; s <= 30; ++s) {
            if (s > 0)
                m_fx.advance(1000, 1000);
            // Real time for the read to go out, so it is noted under the second that caused it.
            QTest::qWait(30);
            if (m_fx.taskReads() > seen) {
                reloadsAt << s;
                seen = m_fx.taskReads();
            }
            // Called after the check, so a reload at second 10 is noted first and this call then
            // opens the next 10 s window.
            n.scheduleReconcile();
        }
        // No more calls are made. The one from second 30 is still pending and fires after its 2
        // quiet seconds, at 32; the seconds up to 40 show that nothing follows.
        for (int s = 31; s <= 40; ++s) {
            m_fx.advance(1000, 1000);
            QTest::qWait(30);
            if (m_fx.taskReads() > seen) {
                reloadsAt << s;
                seen = m_fx.taskReads();
            }
        }
        QCOMPARE(reloadsAt, (QList<int>{10, 20, 30, 32}));
    }

    void returningToTheForegroundAfterAMinuteReloads_data()
    {
        QTest::addColumn<int>("awaySeconds");
        QTest::addColumn<int>("leaveAs");
        QTest::addColumn<int>("reloads");
        // 61 s and 59 s lie on either side of the one-minute limit. The state is stored as an int
        // and cast back when the row is used.
        QTest::newRow("61 s in the background") << 61 << int(AppLifecycleState::paused) << 1;
        QTest::newRow("59 s") << 59 << int(AppLifecycleState::paused) << 0;
        QTest::newRow("hidden, 61 s") << 61 << int(AppLifecycleState::hidden) << 1;
    }
    void returningToTheForegroundAfterAMinuteReloads()
    {
        QFETCH(int, awaySeconds);
        QFETCH(int, leaveAs);
        QFETCH(int, reloads);
        QVERIFY(open());
        const int before = m_fx.taskReads();
        m_fx.visibility.reportLifecycleState(AppLifecycleState(leaveAs));
        m_fx.advance(awaySeconds * 1000, 1000);
        // Passing between background and hidden never reaches the foreground.
        m_fx.visibility.reportLifecycleState(AppLifecycleState::hidden);
        m_fx.visibility.reportLifecycleState(AppLifecycleState::paused);
        // Time for a reload set off by these two states to be counted, although the minute has
        // already passed.
        QTest::qWait(50);
        QCOMPARE(m_fx.taskReads(), before);
        m_fx.visibility.reportLifecycleState(AppLifecycleState::resumed);
        // The reload, when there is one, is waited for rather than given a fixed time; then no second one.
        QVERIFY(m_fx.settleUntil([&] { return m_fx.taskReads() == before + reloads; }));
        // For the 59 s row the condition above holds at once, so this wait is what shows that no
        // reload comes.
        QTest::qWait(100);
        QCOMPARE(m_fx.taskReads(), before + reloads);
    }

    void liveTaskUpdates()
    {
        QVERIFY(open());
        TasksNotifier &n = *m_fx.tasks();
        const int before = m_fx.taskReads();

        // Removed from every column: gone at once, without a reload.
        QJsonObject gone = storedTask(1);
        // The events here are only handed to the list and never written to the backend. The stored
        // row of task 1 keeps its assignee, so the first reload below brings the task back.
        gone.insert(u"assigned_to"_s, userId(4));
        gone.insert(u"assigned_to_ids"_s, QJsonArray{userId(4)});
        n.onTasksEvent(change(u"UPDATE"_s, u"tasks"_s, gone));
        QVERIFY(!listed(1));
        // The subtasks remembered for the task go with it.
        QVERIFY(!n.subtaskCache().contains(taskId(1)));

        // A title change of a task whose assignees all have profiles: patched in place.
        QJsonObject renamed = storedTask(2);
        renamed.insert(u"title"_s, u"Báo cáo quý I (bản 2)"_s);
        n.onTasksEvent(change(u"UPDATE"_s, u"tasks"_s, renamed));
        QCOMPARE(listed(2)->title(), u"Báo cáo quý I (bản 2)"_s);
        QCOMPARE(listed(2)->commentUnread(), 3); // joined fields stay

        // The insert of a task already listed changes nothing.
        n.onTasksEvent(change(u"INSERT"_s, u"tasks"_s, storedTask(2)));
        // Longer than both the 2 s debounce and the 10 s limit, so a reload asked for by any event
        // so far would have been made.
        m_fx.advance(12000);
        QCOMPARE(m_fx.taskReads(), before);

        // An assignee id without a profile asks for a reload.
        QJsonObject ghost = storedTask(2);
        // The two known assignees could be joined from the profiles at hand. The third has none,
        // so the row cannot be patched completely.
        ghost.insert(u"assigned_to_ids"_s, QJsonArray{seed::kBinhId, seed::kCuongId, u"ghost"_s});
        n.onTasksEvent(change(u"UPDATE"_s, u"tasks"_s, ghost));
        // The debounce is 2 s: nothing at 1.9 s, the reload at 2.1 s.
        m_fx.advance(1900);
        QCOMPARE(m_fx.taskReads(), before);
        m_fx.advance(200);
        QVERIFY(m_fx.settleUntil([&] { return m_fx.taskReads() == before + 1; }));
        QVERIFY(m_fx.settleUntil([&] { return listed(1) != nullptr; })); // the reload brought the stored list

        // Added to a task not listed: a debounced reload.
        QJsonObject added = storedTask(6);
        // Task 6 belongs to other people and is not listed. The event puts the signed-in user
        // among its assignees, and the list fetches the joined fields by a reload instead of
        // adding a bare row.
        added.insert(u"assigned_to_ids"_s, QJsonArray{userId(8), seed::kAdminId});
        n.onTasksEvent(change(u"UPDATE"_s, u"tasks"_s, added));
        m_fx.advance(2100);
        QVERIFY(m_fx.settleUntil([&] { return m_fx.taskReads() == before + 2; }));
    }

    void liveSubtasksAndComments()
    {
        QVERIFY(open());
        TasksNotifier &n = *m_fx.tasks();
        const int before = m_fx.taskReads();
        QSignalSpy resets(&n, &QAbstractItemModel::modelReset);
        // Only s1 is done, which makes 3 in total and 1 done.
        for (int i = 1; i <= 3; ++i)
            n.onChecklistEvent(change(u"INSERT"_s, u"task_checklist"_s,
                                      QJsonObject{{u"id"_s, u"s%1"_s.arg(i)}, {u"task_id"_s, taskId(1)}, {u"done"_s, i == 1}}));
        QCOMPARE(listed(1)->checklistTotal(), 3);
        QCOMPARE(listed(1)->checklistDone(), 1);
        // The old record holds just the subtask's id, without its task. The list has to find the
        // task from the subtasks it remembers, then goes from 3 to 2 in total and from 1 to 0
        // done.
        n.onChecklistEvent(change(u"DELETE"_s, u"task_checklist"_s, {}, QJsonObject{{u"id"_s, u"s1"_s}}));
        QCOMPARE(listed(1)->checklistTotal(), 2);
        QCOMPARE(listed(1)->checklistDone(), 0);

        // My own comment: the latest comment moves, the unread count stays; the task moves to the top.
        n.onCommentInsert(QJsonObject{{u"task_id"_s, taskId(1)}, {u"user_id"_s, seed::kAdminId}, {u"content"_s, u"Đã xử lý"_s},
                                      {u"created_at"_s, m_fx.clock.now().toString(Qt::ISODateWithMs)}});
        QCOMPARE(listed(1)->lastCommentContent(), std::optional<QString>(u"Đã xử lý"_s));
        // The event carries only a user id, so the name comes from the profiles the list has
        // already loaded.
        QCOMPARE(listed(1)->lastCommentAuthor(), std::optional<QString>(u"Nguyễn Văn An"_s));
        QCOMPARE(listed(1)->commentUnread(), 0);
        // The comment is stamped with the fake clock's present, which makes it the latest
        // activity.
        QCOMPARE(n.rowOf(taskId(1)), 0);
        m_fx.advance(12000);
        QCOMPARE(m_fx.taskReads(), before);
        // Patches and moves go out as row changes. A model reset would make attached views rebuild
        // their rows.
        QCOMPARE(resets.size(), 0);

        // A deleted comment asks for a reload.
        n.onCommentUpdateOrDelete(change(u"DELETE"_s, u"task_comments"_s, {}, QJsonObject{{u"id"_s, u"c"_s}}));
        m_fx.advance(2100);
        QVERIFY(m_fx.settleUntil([&] { return m_fx.taskReads() == before + 1; }));
    }

    void aPatchDuringALoadIsNotLost()
    {
        QVERIFY(open());
        TasksNotifier &n = *m_fx.tasks();
        const int before = m_fx.taskReads();
        m_fx.http->holdIf = [](const supabase::HttpRequest &r) { return r.url.path() == u"/rest/v1/tasks"_s; };
        // Not awaited: the read is held, so waiting here would never end.
        n.refresh();
        QVERIFY(m_fx.settleUntil([&] { return m_fx.taskReads() == before + 1; }));
        // Written while the load waits: the load's answer was read before it.
        QCOMPARE(m_backend.call("PATCH", u"/rest/v1/tasks?id=eq."_s + taskId(2), m_backend.serviceRoleToken(),
                                QJsonObject{{u"title"_s, u"Đổi trong lúc tải"_s}}),
                 204);
        // Read after the write, so the event carries the new title that the held answer lacks.
        QJsonObject renamed = storedTask(2);
        // Cleared before the event and the release, so the follow-up load is not held too.
        m_fx.http->holdIf = nullptr;
        // Must come before the release, while the load is still running. Afterwards it would be an
        // ordinary patch that no older answer could overwrite.
        n.onTasksEvent(change(u"UPDATE"_s, u"tasks"_s, renamed));
        m_fx.http->release();
        // The event during the load asked for one more load after it. The backend's own change feed brings the
        // same change once more, and if that copy lands while the load still runs it pushes the debounced
        // reload back (never past the longest wait), so the clock moves on until the reload is made.
        QVERIFY(m_fx.advanceUntil([&] { return m_fx.taskReads() >= before + 2; }, TasksNotifier::kReconcileMaxWaitMs + 250));
        QVERIFY(m_fx.settleUntil([&] { return listed(2)->title() == u"Đổi trong lúc tải"_s; }));
    }

    void aRejoinAfterADropReloadsOnceAfterItsDelay()
    {
        QVERIFY(open()); // the first subscription caused no reload
        TasksNotifier &n = *m_fx.tasks();
        const int before = m_fx.taskReads();
        // One delay for each round. Drawing one per failure status as well would use the list up
        // too early and make the timing below wrong.
        QList<int> delays{1234, 2999};
        TasksNotifier::setResyncDelaySource([&delays] { return delays.takeFirst(); });
        for (int round = 0; round < 2; ++round) {
            const int delay = round == 0 ? 1234 : 2999;
            // Two failures in a row before the channel is back count as one drop, so they lead to
            // one reload.
            n.onSubscribeStatus(supabase::ChannelStatus::ChannelError);
            n.onSubscribeStatus(supabase::ChannelStatus::TimedOut);
            n.onSubscribeStatus(supabase::ChannelStatus::Subscribed);
            // Stops 1 ms short of the delay, at 1233 ms in the first round, where no reload may
            // have happened. The next millisecond brings it.
            m_fx.advance(delay - 1, 1);
            QTest::qWait(30);
            QCOMPARE(m_fx.taskReads(), before + round);
            m_fx.advance(1, 1);
            QVERIFY(m_fx.settleUntil([&] { return m_fx.taskReads() == before + round + 1; }));
        }
        n.onSubscribeStatus(supabase::ChannelStatus::Subscribed); // no drop before it
        // Longer than the 2999 ms of the second round, so a delayed reload would have shown by
        // now.
        m_fx.advance(4000);
        QCOMPARE(m_fx.taskReads(), before + 2);
    }

    void anotherMembersCommentArrivesLive()
    {
        QVERIFY(open());
        // A second member posts through the backend, so this covers the whole way over the live
        // channel rather than a direct call of the handler.
        const QString binh = m_backend.signIn(u"binh.tran"_s, seed::kPassword);
        QCOMPARE(m_backend.call("POST", u"/rest/v1/task_comments"_s, binh,
                                QJsonObject{{u"task_id"_s, taskId(2)}, {u"content"_s, u"Số liệu đã chốt"_s}}),
                 201);
        QVERIFY(m_fx.settleUntil([&] { return listed(2)->commentUnread() == 4; }));
        QCOMPARE(listed(2)->lastCommentAuthor(), std::optional<QString>(u"Trần Thị Bình"_s));
        // The 4 of the seed and the new comment.
        QCOMPARE(*m_fx.container->read(myTaskCountProvider), 5);
        QCOMPARE(m_fx.tasks()->rowOf(taskId(2)), 0);
    }

    void theTasksBadgeAndTheFilterFollowTheList()
    {
        // Static because the provider below is static and its callback writes here. It is cleared
        // first, as it would keep its values if the test ran again in the same process.
        static QList<int> delivered;
        delivered.clear();
        static const Provider<int> badgeProbe{u"tasksBadgeProbe"_s, [](Ref &ref) {
                                                  tasksFeature().badges.value(kBadgeTaskCount)(
                                                      ref, [](int count) { delivered << count; });
                                                  return std::make_shared<int>(0);
                                              }};
        QVERIFY(open());
        const ProviderSubscription keep = m_fx.container->listen<int>(badgeProbe, {});
        // The -1 stands in while nothing has been delivered, as last() must not be called on an
        // empty list.
        QTRY_COMPARE(delivered.isEmpty() ? -1 : delivered.last(), 4);

        FilteredTasks &filtered = *m_fx.container->read(filteredTasksProvider);
        QAbstractItemModelTester tester(&filtered, QAbstractItemModelTester::FailureReportingMode::QtTest);
        QCOMPARE(m_fx.container->read(taskFilterProvider)->status(), u"doing"_s);
        // The six listed tasks split into 4 open ones (5, 2, 1 and 3) and 2 done ones (4 and 7).
        QCOMPARE(filtered.rowCount(), 4);
        m_fx.container->read(taskFilterProvider)->setStatus(u"done"_s);
        QCOMPARE(filtered.rowCount(), 2);
        QCOMPARE(filtered.index(0, 0).data(TaskListModel::IdRole).toString(), taskId(4));

        // A comment of someone else counts on the badge; a closed task leaves the open filter.
        const QString binh = m_backend.signIn(u"binh.tran"_s, seed::kPassword);
        QCOMPARE(m_backend.call("POST", u"/rest/v1/task_comments"_s, binh,
                                QJsonObject{{u"task_id"_s, taskId(5)}, {u"content"_s, u"Đã xem"_s}}),
                 201);
        // Waited for, since the comment travels over the live channel. The status changes around
        // it apply at once and are compared directly.
        QTRY_COMPARE(delivered.last(), 5);
        QJsonObject closed = storedTask(5);
        closed.insert(u"status"_s, u"done"_s);
        m_fx.tasks()->onTasksEvent(change(u"UPDATE"_s, u"tasks"_s, closed));
        // The filter still shows the done tasks here, so closing task 5 takes them from 2 to 3.
        // The open ones, read next, go from 4 to 3.
        QCOMPARE(filtered.rowCount(), 3);
        m_fx.container->read(taskFilterProvider)->setStatus(u"doing"_s);
        QCOMPARE(filtered.rowCount(), 3);
    }
};

} // namespace tst_tasks_list

QTEST_MAIN(tst_tasks_list::TestTasksList)
#include "tst_tasks_list.moc"
