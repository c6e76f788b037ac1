// The task detail page's state against the local backend: the spinner until the list arrives and the
// task found after it, the task on screen when pages overlap, single-flight status changes with their
// activity, "Báo đã xong" as an assignee with the acknowledgements read again, the delete after the
// confirmation (selection cleared; a failure keeps it and says why), and copying the description.
#include "task_actions_fixture.h"
#include "test_env.h"
#include "features/tasks/detail/task_detail_state.h"
#include "features/tasks/providers/active_task.h"
#include "features/tasks/providers/task_providers.h"
#include "providers/app_visibility.h"
#include "widgets/dialog_controller.h"
#include "widgets/toast_controller.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QSignalSpy>

using namespace kv;
using namespace kv::test;
using namespace Qt::Literals::StringLiterals;

namespace {

QStringList labelsOf(const TaskDetailState &s)
{
    QStringList out;
    for (const QVariant &a : s.actions()) {
        const QVariantMap m = a.toMap();
        out << m.value(u"label"_s).toString() + (m.value(u"enabled"_s).toBool() ? u""_s : u" (tắt)"_s);
    }
    return out;
}

} // namespace

class TestTaskDetailState : public QObject
{
    Q_OBJECT

    TaskActionsFixture m;
    bool m_confirm = true;
    std::function<void()> m_beforeAnswer;
    int m_asked = 0;

    std::unique_ptr<TaskDetailState> page(int task)
    {
        auto s = std::make_unique<TaskDetailState>();
        s->setTaskId(taskId(task));
        s->attach(m.fx.container.get());
        return s;
    }

private Q_SLOTS:
    void initTestCase()
    {
        useAuthAsCurrentUser();
        kv::test::initTestEnvironment();
        QVERIFY(m.backend.start());
        // Stands in for the dialog host: answers each confirmation as the test says.
        ToastController::instance()->attachHost();
        DialogController *dialogs = DialogController::instance();
        dialogs->attachHost();
        connect(dialogs, &DialogController::confirmRequested, this, [this, dialogs](int id, const QVariantMap &request) {
            ++m_asked;
            QCOMPARE(request.value(u"title"_s).toString(), u"Xoá nhiệm vụ"_s);
            QCOMPARE(request.value(u"destructive"_s).toBool(), true);
            if (m_beforeAnswer)
                m_beforeAnswer();
            dialogs->answerConfirm(id, m_confirm);
        });
    }
    void init()
    {
        QVERIFY(m.backend.resetData());
        m_confirm = true;
        m_beforeAnswer = nullptr;
        m_asked = 0;
    }
    void cleanup() { m.fx.tearDown(); }

    void spinnerUntilTheListArrives()
    {
        QVERIFY(m.fx.start(m.backend.baseUrl(), m.backend.anonKey(), u"an.nguyen"_s));
        const auto s = page(2);
        QVERIFY(s->loading());
        QVERIFY(!s->hasTask());
        QTRY_VERIFY_WITH_TIMEOUT(s->hasTask(), 10000);
        QVERIFY(!s->loading());
        QCOMPARE(s->task().title(), u"Báo cáo quý I"_s);
        // Once the list is there, an id it does not hold is "not found", not loading.
        const auto missing = page(99);
        QVERIFY(!missing->loading());
        QVERIFY(!missing->hasTask());
    }

    void theNewerPageKeepsTheTaskOnScreen()
    {
        QVERIFY(m.open());
        auto a = page(1);
        QCOMPARE(activeTaskId(), std::optional<QString>(taskId(1)));
        auto b = page(2);
        QCOMPARE(activeTaskId(), std::optional<QString>(taskId(2)));
        a.reset();
        QCOMPARE(activeTaskId(), std::optional<QString>(taskId(2)));
        b.reset();
        QCOMPARE(activeTaskId(), std::nullopt);
    }

    // Only a page the user sees holds the task on screen: hidden (another branch, a covered page) or in a
    // window that is not resumed, another member's comment counts as unread and is not marked read by the
    // growing thread; seen again, the task is marked read.
    void theTaskIsOnScreenOnlyWhileItsPageIsSeen()
    {
        QVERIFY(m.open());
        const auto unread = [this] { return m.fx.tasks()->find(taskId(2))->commentUnread(); };
        const auto s = page(2);
        QCOMPARE(activeTaskId(), std::optional<QString>(taskId(2)));
        s->markRead();
        QTRY_COMPARE(unread(), 0);

        s->setShown(false);
        QCOMPARE(activeTaskId(), std::nullopt);
        const QString binh = m.backend.signIn(u"binh.tran"_s, seed::kPassword);
        QCOMPARE(m.backend.call("POST", u"/rest/v1/task_comments"_s, binh,
                                QJsonObject{{u"task_id"_s, taskId(2)}, {u"content"_s, u"Số liệu đã chốt"_s}}),
                 201);
        QTRY_COMPARE_WITH_TIMEOUT(unread(), 1, 10000);
        s->markRead(); // what the comment thread asks when it grows
        QCOMPARE(unread(), 1);

        s->setShown(true);
        QCOMPARE(activeTaskId(), std::optional<QString>(taskId(2)));
        QTRY_COMPARE(unread(), 0);

        appVisibilitySource().reportLifecycleState(AppLifecycleState::hidden);
        QCOMPARE(activeTaskId(), std::nullopt);
        appVisibilitySource().reportLifecycleState(AppLifecycleState::resumed);
        QCOMPARE(activeTaskId(), std::optional<QString>(taskId(2)));
    }

    // The owner looks at another task while an assignee finishes the last subtasks and logs it: shown again,
    // the task has the new subtasks, progress, header and log, not what was loaded before.
    void aTaskShownAgainHasWhatChangedMeanwhile()
    {
        QVERIFY(m.open());
        auto s = page(3);
        QTRY_COMPARE_WITH_TIMEOUT(s->subtaskCount(), 3, 10000);
        QTRY_COMPARE_WITH_TIMEOUT(s->activityState(), int(TaskDetailState::ListData), 10000);
        const qsizetype logged = s->activity().size();
        QCOMPARE(s->subtaskProgress(), 1.0 / 3);
        QVERIFY(labelsOf(*s).isEmpty());

        s = page(2);
        const QString dung = m.backend.signIn(u"dung.pham"_s, seed::kPassword);
        for (int n : {2, 3})
            QVERIFY(m.backend.call("PATCH", u"/rest/v1/task_checklist?id=eq."_s + subtaskId(n), dung,
                                   QJsonObject{{u"done"_s, true}, {u"status"_s, u"done"_s}})
                    < 300);
        QVERIFY(m.backend.call("POST", u"/rest/v1/task_activity_log"_s, dung,
                               QJsonObject{{u"task_id"_s, taskId(3)}, {u"user_id"_s, seed::kDungId},
                                           {u"action"_s, u"checklist_toggle"_s}, {u"detail"_s, u"In tài liệu"_s}})
                < 300);
        QTest::qWait(200); // whatever the realtime server sends for the change arrives while the task is away

        s = page(3);
        QTRY_COMPARE_WITH_TIMEOUT(s->subtaskProgress(), 1.0, 10000);
        QCOMPARE(labelsOf(*s), QStringList{u"Xác nhận hoàn thành"_s});
        QTRY_COMPARE_WITH_TIMEOUT(s->activity().size(), logged + 1, 10000);
    }

    void statusChangesRunOneAtATime()
    {
        QVERIFY(m.open());
        const auto s = page(2);
        QTRY_COMPARE(labelsOf(*s), QStringList{u"Hoàn thành"_s});
        QSignalSpy busy(s.get(), &TaskDetailState::busyChanged);
        s->runAction(u"Hoàn thành"_s);
        QVERIFY(s->busy());
        QCOMPARE(s->running(), u"Hoàn thành"_s);
        s->runAction(u"Hoàn thành"_s); // a second press while the first runs
        QTRY_VERIFY_WITH_TIMEOUT(!s->busy(), 10000);
        QVERIFY(s->done());
        QCOMPARE(m.activity(taskId(2), u"status_change"_s).size(), 1);
        QCOMPARE(labelsOf(*s), QStringList{u"Mở lại"_s});
        QTRY_VERIFY_WITH_TIMEOUT(!s->activity().isEmpty(), 10000);
        QCOMPARE(s->activity().first().toMap().value(u"detail"_s).toString(), u"Đang làm → Đã xong"_s);

        s->runAction(u"Mở lại"_s);
        QTRY_VERIFY_WITH_TIMEOUT(!s->busy(), 10000);
        QVERIFY(!s->done());
        QCOMPARE(labelsOf(*s), QStringList{u"Hoàn thành"_s});
        // A label the header does not offer does nothing.
        s->runAction(u"Xác nhận hoàn thành"_s);
        QVERIFY(!s->busy());
    }

    void anAssigneeReportsTheWorkDone()
    {
        QVERIFY(m.open(u"binh.tran"_s));
        const auto s = page(2);
        QTRY_COMPARE_WITH_TIMEOUT(labelsOf(*s), QStringList{u"Báo đã xong"_s}, 10000);
        QVERIFY(!s->showMenu());
        s->runAction(u"Báo đã xong"_s);
        QCOMPARE(s->running(), u"Báo đã xong"_s);
        s->runAction(u"Báo đã xong"_s);
        QTRY_VERIFY_WITH_TIMEOUT(!s->busy(), 10000);
        QCOMPARE(ToastController::instance()->message(), u"Đã báo xong — chờ chủ nhiệm vụ xác nhận"_s);
        QCOMPARE(ToastController::instance()->type(), ToastController::Success);
        // The acknowledgements are read again: the button is the disabled "Đã báo xong".
        QTRY_COMPARE_WITH_TIMEOUT(labelsOf(*s), QStringList{u"Đã báo xong (tắt)"_s}, 10000);
        QCOMPARE(m.stored(u"/rest/v1/task_deadline_acks?status=eq.done_reported&user_id=eq."_s + userId(2)).size(), 1);
    }

    void deleteAfterTheConfirmationClearsTheSelection()
    {
        QVERIFY(m.open());
        const auto selected = m.fx.container->read(selectedTaskProvider);
        selected->set(taskId(7));
        const auto s = page(7);
        QTRY_VERIFY(s->showMenu());
        QSignalSpy deleted(s.get(), &TaskDetailState::deleted);
        // Cancelled: nothing happens.
        m_confirm = false;
        s->deleteTask();
        QTRY_VERIFY(!s->busy());
        QCOMPARE(m_asked, 1);
        QCOMPARE(deleted.size(), 0);
        QVERIFY(m.storedTask(7).contains(u"id"_s));

        m_confirm = true;
        s->deleteTask();
        QTRY_COMPARE_WITH_TIMEOUT(deleted.size(), 1, 10000);
        QCOMPARE(selected->taskId(), std::nullopt);
        QVERIFY(!m.storedTask(7).contains(u"id"_s));
        QTRY_VERIFY(!s->hasTask());
    }

    void aFailedDeleteKeepsTheSelectionAndSaysWhy()
    {
        QVERIFY(m.open());
        const auto selected = m.fx.container->read(selectedTaskProvider);
        selected->set(taskId(4));
        const auto s = page(4);
        QTRY_VERIFY(s->showMenu());
        QSignalSpy deleted(s.get(), &TaskDetailState::deleted);
        supabase::SupabaseClient *client = supabase::supabaseClient();
        m_beforeAnswer = [] { supabase::setSupabaseClient(nullptr); }; // the write cannot reach the backend
        s->deleteTask();
        QTRY_VERIFY_WITH_TIMEOUT(!s->busy(), 10000);
        supabase::setSupabaseClient(client);
        QVERIFY(ToastController::instance()->message().startsWith(u"Xoá nhiệm vụ thất bại: "_s));
        QCOMPARE(ToastController::instance()->type(), ToastController::Error);
        QCOMPARE(deleted.size(), 0);
        QCOMPARE(selected->taskId(), std::optional<QString>(taskId(4)));
        QVERIFY(m.storedTask(4).contains(u"id"_s));
    }

    void copyingTheDescription()
    {
        QVERIFY(m.open());
        QVERIFY(m.serviceWrite("PATCH", u"/rest/v1/tasks?id=eq."_s + taskId(2),
                               QJsonObject{{u"description"_s, u"Số liệu quý I\n\n![](https://cdn.example/a.png)"_s}})
                < 300);
        QVERIFY(awaitTask(finished(m.fx.tasks()->refresh())));
        const auto s = page(2);
        QTRY_COMPARE(s->descriptionText(), u"Số liệu quý I"_s);
        QCOMPARE(s->descriptionImages(), QStringList{u"https://cdn.example/a.png"_s});
        s->copyDescription();
        QCOMPARE(QGuiApplication::clipboard()->text(), u"Số liệu quý I"_s);
        QCOMPARE(ToastController::instance()->message(), u"Đã sao chép mô tả"_s);
        QVERIFY(s->copied());
        m.fx.clock.advance(1000);
        s->copyDescription(); // a second copy starts the 2 s again
        m.fx.clock.advance(1999);
        QVERIFY(s->copied());
        m.fx.clock.advance(1);
        QVERIFY(!s->copied());

        // Images only: no text to copy.
        QVERIFY(m.serviceWrite("PATCH", u"/rest/v1/tasks?id=eq."_s + taskId(2),
                               QJsonObject{{u"description"_s, u"![](https://cdn.example/a.png)\n![](https://cdn.example/b.png)"_s}})
                < 300);
        QVERIFY(awaitTask(finished(m.fx.tasks()->refresh())));
        QTRY_COMPARE(s->descriptionImages().size(), 2);
        QCOMPARE(s->descriptionText(), u""_s);
    }
};

QTEST_MAIN(TestTaskDetailState)
#include "tst_task_detail_state.moc"
