// The detail sections' states against the local backend: the subtask rows (order, collapsing, claiming,
// status changes, editing and the confirmed delete, each failure with its message), the properties card's
// writes (due, members with their invitations, owners), and the deadline area (an assignee's request, the
// owner's single-flight decision, the commitment, cancelling) with the member reminders.
#include "task_actions_fixture.h"
#include "test_env.h"
#include "features/tasks/form/subtask_editor_state.h"
#include "features/tasks/providers/deadline_ack_providers.h"
#include "features/tasks/providers/task_detail_providers.h"
#include "features/tasks/sections/deadline_area_state.h"
#include "features/tasks/sections/member_picker_state.h"
#include "features/tasks/sections/properties_card_state.h"
#include "features/tasks/sections/subtask_list_state.h"
#include "widgets/dialog_controller.h"
#include "widgets/toast_controller.h"

#include <QEventLoop>
#include <QSignalSpy>
#include <QTimer>

using namespace kv;
using namespace kv::test;
using namespace Qt::Literals::StringLiterals;

namespace {

// Answers the extension sheet as the test says, counting the openings.
class ScriptedSheet final : public ExtensionRequestSheet
{
public:
    // Left empty, it stands for a sheet closed without sending. Each test sets it before it calls
    // requestExtension().
    std::optional<ExtensionRequest> answer;
    // The due the caller handed to the sheet, kept so that a test can compare it with the task's
    // own due.
    std::optional<QDateTime> shownWith;
    // Lets a test wait for a sheet that was closed unsent, since an empty answer gives no toast or
    // banner to wait for.
    int opened = 0;
    QCoro::Task<std::optional<ExtensionRequest>> show(QObject *, std::optional<QDateTime> currentDue) override
    {
        ++opened;
        shownWith = currentDue;
        co_return answer;
    }
};

// Takes the task by value so that the coroutine frame keeps it alive while it is awaited. The two
// pointers lead to locals of finish(), which waits in its loop for them to be used.
QCoro::Task<> signalDone(QCoro::Task<> task, bool *done, QEventLoop *loop)
{
    co_await std::move(task);
    *done = true;
    loop->quit();
}

// Runs the event loop until the task ends (at most 20 s).
bool finish(QCoro::Task<> &&task)
{
    bool done = false;
    QEventLoop loop;
    // A QCoro task starts running at once, so a task that needs no waiting is over, with done set,
    // before this call returns.
    signalDone(std::move(task), &done, &loop);
    // A quit() sent before exec() has no effect. Without this check, a task that ended at once
    // would leave the loop running until the 20 s timer.
    if (!done) {
        QTimer::singleShot(20000, &loop, &QEventLoop::quit);
        loop.exec();
    }
    // False means that the time ran out, so callers wrap the call in QVERIFY.
    return done;
}

QString toast()
{
    return ToastController::instance()->message();
}

QStringList titles(const TaskSubtaskList &l)
{
    QStringList out;
    for (const QVariant &r : l.rows())
        out << r.toMap().value(u"title"_s).toString();
    return out;
}

// Returns the first row with this title, or an empty map when there is none. A missing key reads
// as false or as empty text, so tests first wait for the row to exist before they check that a
// flag is off.
QVariantMap rowOf(const TaskSubtaskList &l, const QString &title)
{
    for (const QVariant &r : l.rows())
        if (r.toMap().value(u"title"_s).toString() == title)
            return r.toMap();
    return {};
}

} // namespace

// Each test signs in with m.open(), builds one section on the fixture's container and polls with
// QTRY until the section or the backend shows the result. The toast and dialog controllers are
// shared by the whole run, while the backend data and the scripted answers are set back before
// each test.
class TestTaskSections : public QObject
{
    Q_OBJECT

    TaskActionsFixture m;
    // Registered by address in initTestCase(), so it has to stay the same object for the whole
    // run.
    ScriptedSheet m_sheet;
    // The answer given to the next confirmation. It is read when the request arrives, so a test
    // must set it before calling remove().
    bool m_confirm = true;
    QString m_asked;
    std::function<void()> m_beforeAnswer;

    // Needs m.open() first, as it takes the fixture's container. The task id is set before
    // attach(), so the section knows its task when it meets the container. The caller owns the
    // section, and a local one is gone before cleanup() tears the fixture down.
    template<typename T>
    std::unique_ptr<T> section(int task)
    {
        auto s = std::make_unique<T>();
        s->setTaskId(taskId(task));
        s->attach(m.fx.container.get());
        return s;
    }
    // Writes the row straight to the backend, past the section under test. The number gives both
    // the sort order and the last two digits of the id, so 1 ends in 901 and 8 in 908, and it must
    // differ between the subtasks of one test. The creator is user 1 whoever is signed in, and a
    // due left out is stored as null.
    void addSubtask(int task, int n, const QString &title, const QJsonValue &due = QJsonValue(), bool done = false)
    {
        QVERIFY(m.serviceWrite("POST", u"/rest/v1/task_checklist"_s,
                               QJsonObject{{u"id"_s, u"d3000000-0000-4000-8000-0000000009%1"_s.arg(n, 2, 10, QLatin1Char('0'))},
                                           {u"task_id"_s, taskId(task)}, {u"title"_s, title}, {u"done"_s, done},
                                           {u"status"_s, done ? u"done"_s : u"in_progress"_s}, {u"sort_order"_s, n},
                                           {u"due_date"_s, due}, {u"created_by"_s, userId(1)}})
                < 300);
    }
    // A list already on screen needs this after addSubtask(), because that write does not pass
    // through the container.
    void reloadSubtasks(int task) { m.fx.container->invalidate(taskChecklistProvider(taskId(task))); }
    int rpcCalls(const QString &procedure) const { return m.sent(u"POST /rest/v1/rpc/"_s + procedure); }

private Q_SLOTS:
    void initTestCase()
    {
        useAuthAsCurrentUser();
        kv::test::initTestEnvironment();
        QVERIFY(m.backend.start());
        ToastController::instance()->attachHost();
        DialogController *dialogs = DialogController::instance();
        dialogs->attachHost();
        // Stands in for the dialog and answers from inside the signal. It accepts only the subtask
        // delete: with another title, label or a request not marked destructive, the check fails
        // and returns from the lambda before an answer is given.
        connect(dialogs, &DialogController::confirmRequested, this, [this, dialogs](int id, const QVariantMap &request) {
            m_asked = request.value(u"message"_s).toString();
            QCOMPARE(request.value(u"title"_s).toString(), u"Xoá task con"_s);
            QCOMPARE(request.value(u"confirmLabel"_s).toString(), u"Xoá"_s);
            QVERIFY(request.value(u"destructive"_s).toBool());
            if (m_beforeAnswer)
                m_beforeAnswer();
            dialogs->answerConfirm(id, m_confirm);
        });
        setExtensionRequestSheet(&m_sheet);
    }
    void cleanupTestCase()
    {
        // The registered pointer leads to a member of this object, so it is cleared while the
        // object still exists.
        setExtensionRequestSheet(nullptr);
        // No toast timer may outlive the fixture's fake clock.
        ToastController::instance()->detachHost();
        DialogController::instance()->detachHost();
    }
    void init()
    {
        // Several tests insert subtask number 1 with the same fixed id, which works because the
        // data is set back between them.
        QVERIFY(m.backend.resetData());
        m_confirm = true;
        m_asked.clear();
        m_beforeAnswer = nullptr;
        // Assigns over the sheet instead of making another, so the pointer registered in
        // initTestCase() stays valid.
        m_sheet = ScriptedSheet();
    }
    void cleanup()
    {
        // Qt Test calls cleanup() after a failed test too, so a check that returns early still
        // leaves no open fixture for the next one.
        m.fx.tearDown();
    }

    // ---- subtasks ----

    void sevenRowsThenTheToggle()
    {
        QVERIFY(m.open());
        for (int i = 1; i <= 7; ++i)
            addSubtask(2, i, u"Việc %1"_s.arg(i));
        const auto list = section<TaskSubtaskList>(2);
        QTRY_COMPARE_WITH_TIMEOUT(list->rows().size(), 7, 10000);
        // Seven is the edge: all the rows fit and there is nothing to expand. The eighth brings
        // the toggle while the list still shows seven, and the label counts the rest, 8 - 7 = 1.
        QVERIFY(!list->hasToggle());
        addSubtask(2, 8, u"Việc 8"_s);
        reloadSubtasks(2);
        QTRY_VERIFY_WITH_TIMEOUT(list->hasToggle(), 10000);
        QCOMPARE(list->rows().size(), 7);
        QCOMPARE(list->toggleText(), u"Xem tất cả (1 mục nữa)"_s);
        list->toggle();
        QCOMPARE(list->rows().size(), 8);
        QCOMPARE(list->toggleText(), u"Thu gọn"_s);
        // The state survives a reload while the list stays.
        reloadSubtasks(2);
        // The rows look the same before and after this reload, so there is no change to poll for
        // and a fixed wait gives it time to arrive.
        QTest::qWait(200);
        QVERIFY(list->expanded());
    }

    void rowsShowOrderDueAndStatus()
    {
        QVERIFY(m.open());
        const QDateTime now = QDateTime::currentDateTime();
        // Has the lowest sort order and the earliest due, yet is expected last because it is done.
        // Its due is three days past, but a done subtask does not count as overdue.
        addSubtask(2, 1, u"Xong sớm"_s, now.addDays(-3).toUTC().toString(Qt::ISODate), true);
        // One minute past is enough to be overdue, so the due is compared with the time of day and
        // not only by date.
        addSubtask(2, 2, u"Quá hạn"_s, now.addSecs(-60).toUTC().toString(Qt::ISODate));
        addSubtask(2, 3, u"Không hạn"_s);
        const auto list = section<TaskSubtaskList>(2);
        QTRY_COMPARE_WITH_TIMEOUT(titles(*list), (QStringList{u"Quá hạn"_s, u"Không hạn"_s, u"Xong sớm"_s}), 10000);
        const QVariantMap overdue = rowOf(*list, u"Quá hạn"_s);
        QVERIFY(overdue.value(u"overdue"_s).toBool());
        QCOMPARE(overdue.value(u"assigneeName"_s).toString(), QString());
        QVERIFY(!overdue.value(u"hasAssignee"_s).toBool());
        QVERIFY(overdue.value(u"claim"_s).toBool()); // the owner, on an unassigned open subtask
        QCOMPARE(overdue.value(u"actionLabel"_s).toString(), u"Hoàn thành"_s);
        const QVariantMap done = rowOf(*list, u"Xong sớm"_s);
        QVERIFY(!done.value(u"overdue"_s).toBool());
        QCOMPARE(done.value(u"statusLabel"_s).toString(), u"Đã xong"_s);
        QCOMPARE(done.value(u"actionLabel"_s).toString(), u"Mở lại"_s);
        // Even the owner gets no managing on a done row. Reopening it is the action offered.
        QVERIFY(!done.value(u"manage"_s).toBool());
    }

    void claimingAndStatusChanges()
    {
        QVERIFY(m.open(u"binh.tran"_s)); // an assignee of task 2
        addSubtask(2, 1, u"Thu số liệu"_s);
        const auto list = section<TaskSubtaskList>(2);
        QTRY_VERIFY_WITH_TIMEOUT(!rowOf(*list, u"Thu số liệu"_s).isEmpty(), 10000);
        // This map is a copy from before the claim. Later checks use only its id and read the row
        // again through rowOf(), since the copy does not follow the list.
        const QVariantMap row = rowOf(*list, u"Thu số liệu"_s);
        QVERIFY(row.value(u"claim"_s).toBool());
        QVERIFY(row.value(u"statusButton"_s).toBool());
        QVERIFY(!row.value(u"manage"_s).toBool()); // neither an owner nor its creator
        list->claim(row.value(u"id"_s).toString());
        QTRY_COMPARE_WITH_TIMEOUT(rowOf(*list, u"Thu số liệu"_s).value(u"assigneeName"_s).toString(), u"Trần Thị Bình"_s, 10000);
        QVERIFY(!rowOf(*list, u"Thu số liệu"_s).value(u"claim"_s).toBool());
        // The id stays the same through the claim, so the earlier copy still names the right row.
        // The button then offers to reopen the subtask.
        list->changeStatus(row.value(u"id"_s).toString(), u"done"_s);
        QTRY_COMPARE_WITH_TIMEOUT(rowOf(*list, u"Thu số liệu"_s).value(u"actionLabel"_s).toString(), u"Mở lại"_s, 10000);
    }

    // The first column picks the call to make and the second is the start of the toast expected
    // when its write fails.
    void failedSubtaskWritesSayWhy_data()
    {
        QTest::addColumn<QString>("what");
        QTest::addColumn<QString>("prefix");
        QTest::newRow("claim") << u"claim"_s << u"Không nhận được task con: "_s;
        QTest::newRow("status") << u"status"_s << u"Cập nhật trạng thái thất bại: "_s;
        QTest::newRow("delete") << u"delete"_s << u"Không xoá được task con: "_s;
    }
    void failedSubtaskWritesSayWhy()
    {
        QFETCH(QString, what);
        QFETCH(QString, prefix);
        QVERIFY(m.open());
        addSubtask(2, 1, u"S"_s);
        const auto list = section<TaskSubtaskList>(2);
        // The rows must be loaded first, because the id comes from the list and not from the test.
        QTRY_VERIFY_WITH_TIMEOUT(!list->rows().isEmpty(), 10000);
        const QString id = list->rows().first().toMap().value(u"id"_s).toString();
        // Fails just the writes to the subtask table. Reads still pass, so the toast can only come
        // from the action and not from a list that could not load.
        m.fx.http->failIf = [](const supabase::HttpRequest &r) {
            return r.method != "GET" && r.url.path().startsWith(u"/rest/v1/task_checklist"_s);
        };
        if (what == u"claim")
            list->claim(id);
        else if (what == u"status")
            list->changeStatus(id, u"done"_s);
        else
            list->remove(id);
        QTRY_VERIFY_WITH_TIMEOUT(toast().startsWith(prefix), 10000);
        // A toast holding the bare prefix would pass the check above, so the length shows that
        // something follows it.
        QVERIFY(toast().size() > prefix.size()); // the error's text follows
        QCOMPARE(ToastController::instance()->type(), ToastController::Error);
    }

    void deleteAsksFirst()
    {
        QVERIFY(m.open());
        addSubtask(2, 1, u"Gọi khách"_s);
        const auto list = section<TaskSubtaskList>(2);
        QTRY_VERIFY_WITH_TIMEOUT(!list->rows().isEmpty(), 10000);
        const QString id = list->rows().first().toMap().value(u"id"_s).toString();
        // The first round refuses. The question must have been asked, with the subtask's title in
        // it, and the row must still be stored afterwards.
        m_confirm = false;
        list->remove(id);
        QTRY_COMPARE(m_asked, u"Xoá \"Gọi khách\" khỏi nhiệm vụ? Không thể hoàn tác."_s);
        // A delete sent in spite of the refusal would need a moment to reach the backend, so the
        // check waits before it looks.
        QTest::qWait(300);
        QCOMPARE(m.stored(u"/rest/v1/task_checklist?id=eq."_s + id).size(), 1);
        m_confirm = true;
        list->remove(id);
        // Checks the stored row first and the list after it, so a row that only vanished from the
        // screen would not pass.
        QTRY_COMPARE_WITH_TIMEOUT(m.stored(u"/rest/v1/task_checklist?id=eq."_s + id).size(), 0, 10000);
        QTRY_VERIFY_WITH_TIMEOUT(list->rows().isEmpty(), 10000);
    }

    void editOpensWithTheRowsValues()
    {
        QVERIFY(m.open());
        const auto list = section<TaskSubtaskList>(3); // "Gửi thư mời", assigned to Hoàng Minh Đức
        QTRY_VERIFY_WITH_TIMEOUT(!rowOf(*list, u"Gửi thư mời"_s).isEmpty(), 10000);
        const QString id = rowOf(*list, u"Gửi thư mời"_s).value(u"id"_s).toString();
        // The editor starts from the list's current row, so the list must have loaded before it is
        // asked for.
        SubtaskEditorState *editor = list->editorFor(id);
        QVERIFY(editor);
        QCOMPARE(editor->title(), u"Gửi thư mời"_s);
        QVERIFY(editor->hasAssignee());
        QVERIFY(!editor->hasDue()); // the seeded subtask has none
        editor->setTitle(u"Gửi thư mời khách"_s);
        editor->setDue(QDateTime::currentDateTime().addDays(3));
        // submit() has to accept the values before writeEdit() stores them. It does not write by
        // itself here, the list does.
        QVERIFY(editor->submit());
        list->writeEdit(id, editor);
        QTRY_COMPARE_WITH_TIMEOUT(m.stored(u"/rest/v1/task_checklist?id=eq."_s + id).at(0).toObject().value(u"title"_s).toString(),
                                  u"Gửi thư mời khách"_s, 10000);
        // The list has the edit too (stored first, the row follows) before the next editor reads it.
        QTRY_VERIFY_WITH_TIMEOUT(!rowOf(*list, u"Gửi thư mời khách"_s).isEmpty(), 10000);
        // A failed edit says why.
        SubtaskEditorState *again = list->editorFor(id);
        // The title was checked in the backend above. A due in this second editor, where the first
        // had none, shows that the same edit stored the due too.
        QVERIFY(again->hasDue());
        again->setTitle(u"Khác"_s);
        QVERIFY(again->submit());
        // Set only now, so that the first edit could still be stored.
        m.fx.http->failIf = [](const supabase::HttpRequest &r) { return r.method == "PATCH"; };
        list->writeEdit(id, again);
        QTRY_VERIFY_WITH_TIMEOUT(toast().startsWith(u"Không sửa được task con: "_s), 10000);
    }

    // ---- properties ----

    void dueChangesWriteTheirDetailOnce()
    {
        QVERIFY(m.open(u"dung.pham"_s)); // the owner of task 5, which has no due
        const auto card = section<TaskPropertiesCard>(5);
        QTRY_VERIFY_WITH_TIMEOUT(card->hasTask(), 10000);
        QVERIFY(card->canEditDue());
        // A fixed due in local time, so the expected text "07:05 09/03/2031" does not depend on
        // the day the test runs.
        const QDateTime due(QDate(2031, 3, 9), QTime(7, 5));
        // The picker's result has three forms here: a date with false sets the due, no date with
        // true clears it, and the default value means that it was dismissed.
        QVERIFY(finish(card->applyDue(DatePickResult{due, false})));
        QTRY_VERIFY_WITH_TIMEOUT(card->hasDue(), 10000);
        QCOMPARE(card->dueText(), u"07:05 09/03/2031"_s);
        // Counted after the first write. The same due and the dismissed picker must both leave
        // this number as it is.
        const int writes = m.sent(u"PATCH /rest/v1/tasks"_s);
        QVERIFY(finish(card->applyDue(DatePickResult{due, false}))); // the same due again
        QVERIFY(finish(card->applyDue(DatePickResult{}))); // dismissed
        QCOMPARE(m.sent(u"PATCH /rest/v1/tasks"_s), writes);
        QVERIFY(finish(card->applyDue(DatePickResult{std::nullopt, true})));
        QTRY_VERIFY_WITH_TIMEOUT(!card->hasDue(), 10000);
        const QJsonArray log = m.stored(u"/rest/v1/task_activity_log?order=created_at.asc&task_id=eq."_s + taskId(5));
        QStringList details;
        for (const QJsonValue &v : log)
            details << v.toObject().value(u"detail"_s).toString();
        // The log keeps the due that was removed as well as the one that was set, so the second
        // entry names the old value.
        QVERIFY2(details.contains(u"Đặt hạn chót: 07:05 09/03/2031"_s), qPrintable(details.join(u" | "_s)));
        QVERIFY2(details.contains(u"Xoá hạn chót (cũ: 07:05 09/03/2031)"_s), qPrintable(details.join(u" | "_s)));
    }

    void membersChangeWithInvitationsButOwnersNeverEmpty()
    {
        QVERIFY(m.open(u"dung.pham"_s));
        const auto card = section<TaskPropertiesCard>(5); // members Bình and An
        QTRY_VERIFY_WITH_TIMEOUT(card->hasTask(), 10000);
        QTRY_VERIFY_WITH_TIMEOUT(!card->candidates().isEmpty(), 10000);
        const int writes = m.sent(u"PATCH /rest/v1/tasks"_s);
        // The task has the same two people, so a change is judged by who is in the list and not by
        // their order.
        QVERIFY(finish(card->applyMembers({userId(1), userId(2)}))); // the same people in another order
        QCOMPARE(m.sent(u"PATCH /rest/v1/tasks"_s), writes);
        const int invites = rpcCalls(u"send_task_invite"_s);
        // From {2, 1} to {2, 4, 3}: users 4 and 3 come in and user 1 goes out. All of it must be
        // one write and one log entry, with the added names in the order passed in.
        QVERIFY(finish(card->applyMembers({userId(2), userId(4), userId(3)}))); // add me and Cường, remove An
        QCOMPARE(m.sent(u"PATCH /rest/v1/tasks"_s), writes + 1);
        const QJsonArray log = m.stored(u"/rest/v1/task_activity_log?order=created_at.asc&task_id=eq."_s + taskId(5));
        QCOMPARE(log.last().toObject().value(u"detail"_s).toString(), u"Thêm: Phạm Thị Dung, Lê Văn Cường · Gỡ: Nguyễn Văn An"_s);
        // Two people were added but only one invitation goes out, since the signed-in user needs
        // none. It is polled for, as it may be sent after the write has ended.
        QTRY_COMPARE_WITH_TIMEOUT(rpcCalls(u"send_task_invite"_s), invites + 1, 10000); // Cường only
        // No owner at all is refused.
        QVERIFY(finish(card->applyOwners({})));
        QCOMPARE(toast(), u"Phải có ít nhất một người giao việc"_s);
        QCOMPARE(ToastController::instance()->type(), ToastController::Info);
        QCOMPARE(m.sent(u"PATCH /rest/v1/tasks"_s), writes + 1);
        // A failed write says so.
        m.fx.http->failIf = [](const supabase::HttpRequest &r) { return r.method == "PATCH"; };
        // Adds user 1 beside the present owner, so there is a real change to write and the failure
        // can show.
        QVERIFY(finish(card->applyOwners({userId(4), userId(1)})));
        QVERIFY(toast().startsWith(u"Cập nhật thất bại: "_s));
    }

    void onlyAnAssignee()
    {
        QVERIFY(m.open(u"binh.tran"_s));
        const auto card = section<TaskPropertiesCard>(2);
        QTRY_VERIFY_WITH_TIMEOUT(card->hasTask(), 10000);
        QVERIFY(card->canEditMembers());
        QVERIFY(card->showAddMember());
        QVERIFY(!card->canEditDue());
        QVERIFY(!card->canEditOwners());
        // With one owner who is also the creator, the row would only repeat a name.
        QVERIFY(!card->showOwners()); // the only owner is the creator
    }

    void aDisabledMemberStaysSelectedAndCounted()
    {
        auto profile = [](const QString &id, const QString &name, const QString &status, const QString &role) {
            return Profile::fromJson(QJsonObject{{u"id"_s, id}, {u"display_name"_s, name}, {u"status"_s, status},
                                                 {u"role"_s, role}}).value();
        };
        // Needs no backend: the people, the ids selected at the start and the title are passed in.
        // Of the four, "d" is disabled but already selected, and "b" is a bot.
        MemberPickerState picker({profile(u"a"_s, u"Đức"_s, u"active"_s, u"member"_s),
                                  profile(u"d"_s, u"Khoá"_s, u"disabled"_s, u"member"_s),
                                  profile(u"b"_s, u"Trợ lý"_s, u"active"_s, u"bot"_s),
                                  profile(u"c"_s, u"Cường"_s, u"active"_s, u"member"_s)},
                                 {u"d"_s, u"a"_s}, u"Chọn thành viên"_s);
        QCOMPARE(picker.people()->count(), 2); // neither the disabled account nor the bot is listed
        // Counts the selected ids and not the listed rows, so the disabled member, who has no row,
        // is still one of the two.
        QCOMPARE(picker.doneText(), u"Xong (2)"_s);
        // Finds "Đức" though the case, the accents and the first letter differ.
        picker.people()->setSearchText(u"DUC"_s);
        QCOMPARE(picker.people()->count(), 1);
        // Toggling goes by id, so it also works for Cường, whom the search hides at this point.
        // The selection goes from d, a to d, a, c and then to d, c.
        picker.toggle(u"c"_s);
        picker.toggle(u"a"_s);
        QCOMPARE(picker.selected(), (QStringList{u"d"_s, u"c"_s})); // the start order, then the picks
        QCOMPARE(picker.doneText(), u"Xong (2)"_s);
    }

    // ---- deadline ----

    void anAssigneeAsksAndTheOwnerApprovesOnce()
    {
        QVERIFY(m.open(u"binh.tran"_s));
        auto area = section<TaskDeadlineArea>(2);
        QTRY_VERIFY_WITH_TIMEOUT(area->showCommit(), 10000);
        QVERIFY(!area->showBanner());
        QVERIFY(!area->showRemind());
        // Copied before the request, because the approval changes the task's due and the sheet
        // must have been shown the old one.
        const QDateTime due = *area->taskValue()->dueDate();
        const QDateTime newDue = due.addDays(1);
        m_sheet.answer = ExtensionRequest{newDue, u"Chờ số liệu tháng 3"_s};
        area->requestExtension();
        QTRY_COMPARE_WITH_TIMEOUT(toast(), u"Đã gửi yêu cầu gia hạn"_s, 10000);
        QCOMPARE(m_sheet.shownWith, std::optional(due));
        QTRY_VERIFY_WITH_TIMEOUT(area->showBanner(), 10000);
        QVERIFY(!area->showCommit()); // hidden while a request waits
        QCOMPARE(area->bannerRole(), int(TaskDeadlineArea::Requester));
        QCOMPARE(area->requestLine(), u"Bạn xin gia hạn tới "_s + newDue.toString(u"HH:mm dd/MM"_s));
        QCOMPARE(area->reasonLine(), u"Lý do: Chờ số liệu tháng 3"_s);
        // The section is attached to the fixture's container, so it goes before the fixture is
        // torn down.
        area.reset();
        m.fx.tearDown();

        // A second sign-in within one test. The backend still holds the request, as the data is
        // set back only between tests.
        QVERIFY(m.open(u"an.nguyen"_s));
        area = section<TaskDeadlineArea>(2);
        QTRY_VERIFY_WITH_TIMEOUT(area->showBanner(), 10000);
        QCOMPARE(area->bannerRole(), int(TaskDeadlineArea::Owner));
        QCOMPARE(area->requestLine(), u"Trần Thị Bình xin gia hạn tới "_s + newDue.toString(u"HH:mm dd/MM"_s));
        // Holds the decision's request so that the running state lasts long enough for the further
        // taps to fall inside it.
        m.fx.http->holdIf = [](const supabase::HttpRequest &r) { return r.url.path().endsWith(u"decide_task_extension"_s); };
        area->decide(true);
        QCOMPARE(area->bannerRunning(), u"approve"_s);
        // Both the repeated approval and the opposite decision must be dropped while the first one
        // runs. The count of one request below proves it.
        area->decide(true); // a second tap while it runs
        area->decide(false);
        // The hold is lifted before the release, so that no later request is caught.
        m.fx.http->holdIf = nullptr;
        m.fx.http->release();
        QTRY_COMPARE_WITH_TIMEOUT(toast(), u"Đã gia hạn tới "_s + newDue.toString(u"HH:mm dd/MM"_s), 10000);
        QCOMPARE(rpcCalls(u"decide_task_extension"_s), 1);
        QCOMPARE(area->bannerRunning(), QString());
        QTRY_VERIFY_WITH_TIMEOUT(!area->showBanner(), 10000);
        QTRY_COMPARE_WITH_TIMEOUT(area->taskValue()->dueDate(), std::optional(newDue), 10000);
    }

    void theRequesterCancelsAndTheOwnerFindsNothing()
    {
        QVERIFY(m.open(u"binh.tran"_s));
        const auto area = section<TaskDeadlineArea>(2);
        QTRY_VERIFY_WITH_TIMEOUT(area->showCommit(), 10000);
        m_sheet.answer.reset(); // the sheet closed unsent: nothing happens
        area->requestExtension();
        // Waits for the sheet to have been shown, or the two checks below would hold before
        // anything had happened.
        QTRY_COMPARE(m_sheet.opened, 1);
        QVERIFY(!area->commitBusy());
        QCOMPARE(rpcCalls(u"request_task_extension"_s), 0);
        m_sheet.answer = ExtensionRequest{area->taskValue()->dueDate()->addDays(2), u"Ốm"_s};
        area->requestExtension();
        QTRY_VERIFY_WITH_TIMEOUT(area->showBanner(), 10000);
        area->cancel();
        QTRY_COMPARE_WITH_TIMEOUT(toast(), u"Đã huỷ yêu cầu gia hạn"_s, 10000);
        QTRY_VERIFY_WITH_TIMEOUT(!area->showBanner(), 10000);
        QTRY_VERIFY_WITH_TIMEOUT(area->showCommit(), 10000);
    }

    void aConfirmationReadsTheAcknowledgementsAgain()
    {
        QVERIFY(m.open(u"binh.tran"_s));
        const auto area = section<TaskDeadlineArea>(2);
        QTRY_VERIFY_WITH_TIMEOUT(area->showCommit(), 10000);
        QVERIFY(area->confirmed().isEmpty());
        area->confirm();
        // Busy is set within the call itself, before the event loop runs, which is what lets the
        // second confirm() be ignored.
        QVERIFY(area->commitBusy());
        area->confirm();
        QTRY_COMPARE_WITH_TIMEOUT(toast(), u"Đã ghi nhận cam kết"_s, 10000);
        QCOMPARE(rpcCalls(u"confirm_task_deadline"_s), 1);
        // The name can only come from acknowledgements loaded after the confirmation, since the
        // list was empty before it.
        QTRY_COMPARE_WITH_TIMEOUT(area->confirmed().size(), 1, 10000);
        QCOMPARE(area->confirmed().first().toMap().value(u"name"_s).toString(), u"Trần Thị Bình"_s);
        QVERIFY(area->showCommit()); // confirming again stays possible
    }

    void remindersGoOutOneRunAtATime()
    {
        QVERIFY(m.open(u"an.nguyen"_s));
        const auto area = section<TaskDeadlineArea>(2); // members Bình and Cường
        QTRY_VERIFY_WITH_TIMEOUT(area->showRemind(), 10000);
        const QList<MiniProfile> members = remindableMembers(*area->taskValue());
        QCOMPARE(members.size(), 2);
        // Runs up to its first wait at once, so the run is already marked as going when the second
        // call arrives.
        QCoro::Task<> first = area->remindMembers(members);
        QCoro::Task<> second = area->remindMembers(members); // a double click
        area->remind(); // the button while the run goes on
        QVERIFY(finish(std::move(first)));
        // The refused run must end as well, not hang.
        QVERIFY(finish(std::move(second)));
        // Two members in a single run make two calls. A second run let through would make four.
        QCOMPARE(rpcCalls(u"remind_task_member"_s), 2);
        QCOMPARE(toast(), u"Đã nhắc 2 người"_s);
    }

    void oneRemindableMemberIsRemindedWithoutAChoice()
    {
        QVERIFY(m.open(u"cuong.le"_s)); // owner of task 1, whose one member is An
        const auto area = section<TaskDeadlineArea>(1);
        QTRY_VERIFY_WITH_TIMEOUT(area->showRemind(), 10000);
        // With one member to remind there is nobody to choose between, so the reminder goes out
        // directly and the toast gives the name instead of a number.
        area->remind();
        QTRY_COMPARE_WITH_TIMEOUT(toast(), u"Đã nhắc Nguyễn Văn An"_s, 10000);
        QCOMPARE(rpcCalls(u"remind_task_member"_s), 1);
    }
};

QTEST_MAIN(TestTaskSections)
#include "tst_task_sections.moc"
