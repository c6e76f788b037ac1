// The task actions against the local backend: the task row's writes and their activity, subtasks with the
// parent status sync, claims, the assignee list kept whole under concurrent changes, attachments with their
// stored objects, and the deadline procedures' codes and refreshes.
#include "task_actions_fixture.h"
#include "test_env.h"

#include "providers/current_user.h"

#include <QtTest>

using namespace kv;
using namespace kv::test;
using namespace Qt::Literals::StringLiterals;

// Each test signs in through the fixture, awaits one or more actions, then reads the rows back
// from the backend, so it judges what was stored and not only what the action returned. The
// numbers given to taskId() and subtaskId() point at seed rows. Tests about overlapping calls stop
// a request with holdIf, act while it waits, and let it go with release().
class TestTaskActions : public QObject
{
    Q_OBJECT

private:
    // One fixture serves the whole class: the backend started in initTestCase() keeps running,
    // while init() resets its data and cleanup() tears down m.fx.
    TaskActionsFixture m;

    // Reads the stored row, not the copy in m.fx.tasks(), so a missing refresh can't hide or fake
    // a status change.
    QString taskStatus(int n) { return m.storedTask(n).value(u"status"_s).toString(); }
    // Only the difference between two values means anything: a test keeps the count before an
    // action and compares it afterwards to learn whether the action refreshed the tasks.
    int tasksRead() const { return m.fx.taskReads(); }

private Q_SLOTS:
    // QtTest runs none of the test functions when this one fails, so a backend that doesn't start
    // gives one failure here and not one for each test.
    void initTestCase()
    {
        useAuthAsCurrentUser();
        kv::test::initTestEnvironment();
        QVERIFY(m.backend.start());
    }
    // A failed reset makes QtTest skip the test that follows, so no test runs on rows left by the
    // one before.
    void init() { QVERIFY(m.backend.resetData()); }
    // QtTest calls this after a failed test too, which matters because a failing QVERIFY or
    // QCOMPARE returns from the middle of a test.
    void cleanup() { m.fx.tearDown(); }

    void changeStatusWritesTheRowAndLogsRealChanges()
    {
        QVERIFY(m.open());
        // Done: a completion time and one activity row.
        KV_VERIFY_DONE(m.actions().changeStatus(taskId(2), u"done"_s));
        QVERIFY(!m.storedTask(2).value(u"completed_at"_s).isNull());
        const QJsonArray logged = m.activity(taskId(2), u"status_change"_s);
        // The second call below is measured against this count of one.
        QCOMPARE(logged.size(), 1);
        QCOMPARE(logged.at(0).toObject().value(u"detail"_s).toString(), u"Đang làm → Đã xong"_s);
        // The text in "detail" uses the Vietnamese labels, the metadata the raw status codes. The
        // whole object is compared, so an extra key such as "cascaded" on a direct change would
        // fail here.
        QCOMPARE(logged.at(0).toObject().value(u"metadata"_s).toObject(),
                 (QJsonObject{{u"from"_s, u"in_progress"_s}, {u"to"_s, u"done"_s}}));
        QCOMPARE(m.fx.tasks()->find(taskId(2))->status(), u"done"_s); // refreshed
        // The same status again: the row is written, nothing is logged.
        const QString before = m.storedTask(2).value(u"updated_at"_s).toString();
        // Without this second on the clock, both writes could carry the same updated_at, and the
        // check below couldn't tell a second write from none.
        m.fx.clock.advance(1000);
        KV_VERIFY_DONE(m.actions().changeStatus(taskId(2), u"done"_s));
        QVERIFY(m.storedTask(2).value(u"updated_at"_s).toString() != before);
        QCOMPARE(m.activity(taskId(2), u"status_change"_s).size(), 1);
        // Reopened: no completion time is left.
        KV_VERIFY_DONE(m.actions().changeStatus(taskId(7), u"in_progress"_s));
        QVERIFY(m.storedTask(7).value(u"completed_at"_s).isNull());
    }

    void emptyPeopleListsFollowTheirRules()
    {
        QVERIFY(m.open());
        // Both counters are taken after open(), so whatever signing in sends is not counted
        // against the action.
        const int patches = m.sent(u"PATCH /rest/v1/tasks"_s);
        const int reads = tasksRead();
        // An empty owner list is a successful no-op: nothing is written or read, even though a
        // detail text is given. An empty assignee list, just below, is a real change that clears
        // the columns.
        KV_VERIFY_DONE(m.actions().updateOwners(taskId(2), {}, u"x"_s));
        QCOMPARE(m.sent(u"PATCH /rest/v1/tasks"_s), patches);
        QCOMPARE(tasksRead(), reads);
        KV_VERIFY_DONE(m.actions().updateAssignees(taskId(2), {}, std::nullopt));
        // Clearing stores null in both the single column and the list column, not an empty array.
        QVERIFY(m.storedTask(2).value(u"assigned_to"_s).isNull());
        QVERIFY(m.storedTask(2).value(u"assigned_to_ids"_s).isNull());
        KV_VERIFY_DONE(m.actions().updateOwners(taskId(2), {seed::kBinhId, seed::kAdminId}, u"Chủ: Bình, An"_s));
        // The first owner of the list becomes assigned_by: {Bình, An} stores Bình.
        QCOMPARE(m.storedTask(2).value(u"assigned_by"_s).toString(), seed::kBinhId);
        QCOMPARE(m.activity(taskId(2), u"owner_change"_s).at(0).toObject().value(u"detail"_s).toString(), u"Chủ: Bình, An"_s);
    }

    void addingASubtaskReopensADoneTask()
    {
        QVERIFY(m.open());
        // Task 7 is done in the seed data and has no subtasks. The description of two spaces is
        // passed to show that a blank one counts as none.
        KV_VERIFY_DONE(m.actions().addChecklistItem(taskId(7), u"Kiểm lại"_s, u"  "_s, std::nullopt, std::nullopt));
        const QJsonObject task = m.storedTask(7);
        QCOMPARE(task.value(u"status"_s).toString(), u"in_progress"_s);
        QVERIFY(task.value(u"completed_at"_s).isNull());
        const QJsonArray logged = m.activity(taskId(7), u"status_change"_s);
        QCOMPARE(logged.size(), 1);
        // Adding a subtask reopens the task as a plain status change. The "cascaded" mark belongs
        // to a reopening caused by a subtask going back, as in subtaskStatusesDriveTheParent().
        QVERIFY(!logged.at(0).toObject().value(u"metadata"_s).toObject().contains(u"cascaded"_s));
        const QJsonArray rows = m.stored(u"/rest/v1/task_checklist?task_id=eq."_s + taskId(7));
        QCOMPARE(rows.size(), 1);
        // A missing key and a stored null both pass as "no description"; the two spaces themselves
        // would fail.
        QVERIFY(!rows.at(0).toObject().contains(u"description"_s) || rows.at(0).toObject().value(u"description"_s).isNull());
        QCOMPARE(rows.at(0).toObject().value(u"created_by"_s).toString(), seed::kAdminId);
    }

    void subtaskStatusesDriveTheParent()
    {
        QVERIFY(m.open()); // An owns task 3: subtask 1 done, 2 and 3 open
        const QString t = taskId(3);
        // After this, subtasks 1 and 3 are done and 2 is still open, so two of three are finished
        // and nobody is asked to confirm yet.
        KV_VERIFY_DONE(m.actions().changeChecklistStatus(t, subtaskId(3), u"done"_s));
        QCOMPARE(m.activity(t, u"await_confirm"_s).size(), 0);
        KV_VERIFY_DONE(m.actions().changeChecklistStatus(t, subtaskId(2), u"done"_s));
        const QJsonArray waiting = m.activity(t, u"await_confirm"_s);
        QCOMPARE(waiting.size(), 1);
        QCOMPARE(waiting.at(0).toObject().value(u"detail"_s).toString(),
                 u"Tất cả việc con đã xong — chờ người tạo xác nhận hoàn thành"_s);
        // Finishing the last subtask only asks for confirmation. The parent keeps its status until
        // someone closes it with changeStatus(), as happens further down.
        QCOMPARE(taskStatus(3), u"in_progress"_s);
        const QJsonArray changes = m.activity(t, u"subtask_status_change"_s);
        // Subtask 1 was done from the start, so the two entries are subtask 3 first and subtask 2
        // second; the index checks below rely on that order.
        QCOMPARE(changes.size(), 2);
        QCOMPARE(changes.at(1).toObject().value(u"detail"_s).toString(), u"Gửi thư mời: Đang làm → Đã xong"_s);
        // The metadata names an assignee only when the subtask has one: subtask 2 belongs to user
        // 5, while subtask 3 is unassigned and leaves the key out.
        QCOMPARE(changes.at(1).toObject().value(u"metadata"_s).toObject().value(u"assignee_id"_s).toString(), userId(5));
        QVERIFY(!changes.at(0).toObject().value(u"metadata"_s).toObject().contains(u"assignee_id"_s));
        // A done subtask marked done again: waiting again, no status change.
        KV_VERIFY_DONE(m.actions().changeChecklistStatus(t, subtaskId(2), u"done"_s));
        // The request to confirm is logged again, from one to two, while the status log stays at
        // two because the subtask went from done to done.
        QCOMPARE(m.activity(t, u"await_confirm"_s).size(), 2);
        QCOMPARE(m.activity(t, u"subtask_status_change"_s).size(), 2);
        // The owner closes it; a subtask going back reopens it, as a cascade.
        KV_VERIFY_DONE(m.actions().changeStatus(t, u"done"_s));
        KV_VERIFY_DONE(m.actions().changeChecklistStatus(t, subtaskId(1), u"in_progress"_s));
        QCOMPARE(taskStatus(3), u"in_progress"_s);
        const QJsonArray reopened = m.activity(t, u"status_change"_s);
        // The log already holds the owner's direct change to done, so the reopening is the last
        // entry and not the first.
        QCOMPARE(reopened.last().toObject().value(u"metadata"_s).toObject().value(u"cascaded"_s), QJsonValue(true));
        QVERIFY(m.storedTask(3).value(u"completed_at"_s).isNull());
    }

    void deletingSubtasksNeverAsksForConfirmation()
    {
        QVERIFY(m.open());
        const QString t = taskId(3);
        // With 1 and 3 done, subtask 2 is the only open one. Deleting it leaves nothing but
        // finished subtasks, the very state that asks for confirmation when it is reached by a
        // status change.
        KV_VERIFY_DONE(m.actions().changeChecklistStatus(t, subtaskId(3), u"done"_s));
        KV_VERIFY_DONE(m.actions().deleteChecklistItem(t, subtaskId(2), u" Gửi thư mời "_s)); // the open one
        QCOMPARE(m.activity(t, u"await_confirm"_s).size(), 0);
        // The title was passed with a space on either side and is logged trimmed.
        QCOMPARE(m.activity(t, u"subtask_deleted"_s).at(0).toObject().value(u"detail"_s).toString(), u"Gửi thư mời"_s);
        // Task 4 is done with one subtask: deleting it leaves the task alone.
        QVERIFY(m.open(u"hoa.huynh"_s));
        // The empty title is deliberate: the subtask is deleted all the same, but no activity row
        // is written for it.
        KV_VERIFY_DONE(m.actions().deleteChecklistItem(taskId(4), subtaskId(6), u""_s));
        QCOMPARE(taskStatus(4), u"done"_s);
        QCOMPARE(m.activity(taskId(4), u"subtask_deleted"_s).size(), 0);
    }

    void aSecondStatusChangeWhileTheFirstRunsIsDropped()
    {
        QVERIFY(m.open());
        // Only the PATCH on the subtask table is held. Reads and writes to other tables go
        // through, so the first change stops exactly at its own write.
        m.fx.http->holdIf = [](const supabase::HttpRequest &r) {
            return r.method == "PATCH" && r.url.path() == u"/rest/v1/task_checklist";
        };
        // A QCoro task starts running when it is called, so the change is under way here although
        // it is awaited only at the end.
        QCoro::Task<Result<void>> first = m.actions().changeChecklistStatus(taskId(3), subtaskId(3), u"done"_s);
        // Waits until the held PATCH has been sent; the second call then really overlaps the
        // first.
        QVERIFY(m.fx.settleUntil([&] { return m.sent(u"PATCH /rest/v1/task_checklist"_s) == 1; }));
        const auto second = awaitTask(m.actions().changeChecklistStatus(taskId(3), subtaskId(3), u"in_progress"_s));
        // A dropped change reports success, so a caller can't tell from the result that its status
        // was not written.
        QVERIFY(second && second->ok());
        // The hold is lifted before release(), so a PATCH sent afterwards would not be caught by
        // it.
        m.fx.http->holdIf = nullptr;
        m.fx.http->release();
        KV_VERIFY_DONE(std::move(first));
        // Still one PATCH after both calls have ended: the second was dropped, not queued, and the
        // stored status is the first call's "done".
        QCOMPARE(m.sent(u"PATCH /rest/v1/task_checklist"_s), 1);
        QCOMPARE(m.stored(u"/rest/v1/task_checklist?id=eq."_s + subtaskId(3)).at(0).toObject().value(u"status"_s).toString(),
                 u"done"_s);
    }

    void aClaimTakenFirstOnlyReloadsTheSubtasks()
    {
        QVERIFY(m.open(u"dung.pham"_s)); // an assignee of task 3
        const int messages = m.stored(u"/rest/v1/messages?select=id"_s).size();
        // The service write assigns the subtask to user 5 behind the back of the signed-in user,
        // whose client has not read the tasks again since open().
        QVERIFY(m.serviceWrite("PATCH", u"/rest/v1/task_checklist?id=eq."_s + subtaskId(3),
                               QJsonObject{{u"assignee_id"_s, userId(5)}})
                < 300);
        // Losing the claim is not an error. The action ends well, user 5 keeps the subtask, and
        // neither an activity row nor a message is added.
        KV_VERIFY_DONE(m.actions().claimChecklistItem(taskId(3), subtaskId(3), u"In tài liệu"_s));
        QCOMPARE(m.stored(u"/rest/v1/task_checklist?id=eq."_s + subtaskId(3)).at(0).toObject().value(u"assignee_id"_s).toString(),
                 userId(5));
        QCOMPARE(m.activity(taskId(3), u"subtask_claimed"_s).size(), 0);
        QCOMPARE(m.stored(u"/rest/v1/messages?select=id"_s).size(), messages);
    }

    void aClaimTellsEachOwnerOnce()
    {
        QVERIFY(m.open(u"dung.pham"_s));
        KV_VERIFY_DONE(m.actions().claimChecklistItem(taskId(3), subtaskId(3), u"In tài liệu"_s));
        QCOMPARE(m.activity(taskId(3), u"subtask_claimed"_s).size(), 1);
        // Bình is creator, main owner and an owner; An an owner: one notice each, from Dung.
        QJsonArray notices;
        // The query narrows by sender only; the loop keeps the messages whose kind is
        // "subtask_claimed", so other messages from Dung don't count.
        for (const QJsonValue &v : m.stored(u"/rest/v1/messages?select=sender_id,content,metadata&sender_id=eq."_s + userId(4)))
            if (v.toObject().value(u"metadata"_s).toObject().value(u"kind"_s) == u"subtask_claimed"_s)
                notices.append(v);
        // Four roles among two people give two notices: Bình's three count once, An's one makes
        // the second.
        QCOMPARE(notices.size(), 2);
        QCOMPARE(notices.at(0).toObject().value(u"content"_s).toString(),
                 u"🙋 Đã nhận làm việc con: \"In tài liệu\" (nhiệm vụ \"Chuẩn bị hội thảo khách hàng\")"_s);
        QCOMPARE(notices.at(0).toObject().value(u"metadata"_s).toObject().value(u"kind"_s).toString(), u"subtask_claimed"_s);
    }

    void theOnlyOwnerClaimingSendsNoNotice()
    {
        QVERIFY(m.open());
        KV_VERIFY_DONE(m.actions().addChecklistItem(taskId(7), u"Đếm ghế"_s, std::nullopt, std::nullopt, std::nullopt));
        // addChecklistItem() gives back no id, so it is read from the backend; the new subtask is
        // the only one of task 7, hence at(0).
        const QString id = m.stored(u"/rest/v1/task_checklist?task_id=eq."_s + taskId(7)).at(0).toObject().value(u"id"_s).toString();
        KV_VERIFY_DONE(m.actions().claimChecklistItem(taskId(7), id, u"Đếm ghế"_s));
        QCOMPARE(m.stored(u"/rest/v1/task_checklist?id=eq."_s + id).at(0).toObject().value(u"assignee_id"_s).toString(),
                 seed::kAdminId);
        // The asterisks are PostgREST's wildcard in a "like" filter. The subtask title contains
        // "Đếm", so a notice quoting it would be found.
        QCOMPARE(m.stored(u"/rest/v1/messages?select=id&sender_id=eq."_s + seed::kAdminId + u"&content=like.*Đếm*"_s).size(), 0);
    }

    void aSubtaskAssigneeJoinsTheTaskAssignees()
    {
        QVERIFY(m.open());
        // Puts the task in the state where the single column names Bình and the list is null, to
        // show that the list is then built from the single column.
        QVERIFY(m.serviceWrite("PATCH", u"/rest/v1/tasks?id=eq."_s + taskId(2),
                               QJsonObject{{u"assigned_to_ids"_s, QJsonValue()}, {u"assigned_to"_s, seed::kBinhId}})
                < 300);
        KV_VERIFY_DONE(m.actions().addChecklistItem(taskId(2), u"Số liệu"_s, std::nullopt, seed::kCuongId, std::nullopt));
        // The order counts: the existing assignee comes first and the new one is appended, so
        // assigned_to still agrees with the head of the list.
        QCOMPARE(m.storedTask(2).value(u"assigned_to_ids"_s).toArray(), (QJsonArray{seed::kBinhId, seed::kCuongId}));
        QCOMPARE(m.storedTask(2).value(u"assigned_to"_s).toString(), seed::kBinhId);
    }

    void aMemberAddedMeanwhileIsKept()
    {
        QVERIFY(m.open());
        // The list is read, then someone else adds Dung before this update lands: the update finds nothing,
        // reads again and keeps both.
        bool changed = false;
        // Holds the write of the assignee list after the old list has been read, which opens the
        // gap that the other writer uses.
        m.fx.http->holdIf = [](const supabase::HttpRequest &r) {
            return r.method == "PATCH" && r.url.path() == u"/rest/v1/tasks";
        };
        QCoro::Task<Result<void>> add =
            m.actions().addChecklistItem(taskId(2), u"Bảng"_s, std::nullopt, userId(5), std::nullopt);
        QVERIFY(m.fx.settleUntil([&] { return m.sent(u"PATCH /rest/v1/tasks"_s) == 1; }));
        changed = m.serviceWrite("PATCH", u"/rest/v1/tasks?id=eq."_s + taskId(2),
                                 QJsonObject{{u"assigned_to_ids"_s, QJsonArray{seed::kBinhId, seed::kCuongId, seed::kDungId}}})
                  < 300;
        QVERIFY(changed);
        // The retry sends another PATCH to the same path, so the hold has to be gone before
        // release() or that one would wait as well.
        m.fx.http->holdIf = nullptr;
        m.fx.http->release();
        KV_VERIFY_DONE(std::move(add));
        QCOMPARE(m.storedTask(2).value(u"assigned_to_ids"_s).toArray(),
                 (QJsonArray{seed::kBinhId, seed::kCuongId, seed::kDungId, userId(5)}));
    }

    void deletingAnAttachmentRemovesItsStoredObject_data()
    {
        QTest::addColumn<QString>("url");
        QTest::addColumn<bool>("objectRemoved");
        QTest::newRow("chat files") << u"/storage/v1/object/public/chat-files/chat/"_s + seed::kBoardGroup + u"/a%20b.png"_s << true;
        // The address has the same file name but lies on another host, so only the row may go. The
        // object of that name in chat-files must survive.
        QTest::newRow("object store") << u"https://cdn.example/task_attachments/a%20b.png"_s << false;
    }
    void deletingAnAttachmentRemovesItsStoredObject()
    {
        QFETCH(QString, url);
        QFETCH(bool, objectRemoved);
        QVERIFY(m.open());
        // The object is uploaded in both cases under this path; it is read later through the path
        // with "public" in it.
        const QString object = u"/storage/v1/object/chat-files/chat/"_s + seed::kBoardGroup + u"/a%20b.png"_s;
        // Uploaded by An, who adds and deletes the attachment: a chat file is deleted only by its uploader.
        QVERIFY(m.backend.request("POST", object, "png", {{"Authorization", "Bearer " + m.backend.tokenOf(u"an.nguyen"_s).toUtf8()},
                                                         {"apikey", m.backend.anonKey().toUtf8()},
                                                         {"Content-Type", "image/png"}})
                < 300);
        // The chat row holds only a path, which gets the running backend's address in front; the
        // other row is a full address already.
        const QString fullUrl = url.startsWith(u'/') ? m.backend.baseUrl().toString() + url : url;
        KV_VERIFY_DONE(m.actions().addAttachment(taskId(2), seed::kAdminId, u"a b.png"_s, 3, u"image/png"_s, fullUrl));
        const QJsonArray rows = m.stored(u"/rest/v1/task_attachments?task_id=eq."_s + taskId(2));
        QCOMPARE(rows.size(), 1);
        KV_VERIFY_DONE(m.actions().deleteAttachment(taskId(2), rows.at(0).toObject().value(u"id"_s).toString()));
        QCOMPARE(m.stored(u"/rest/v1/task_attachments?task_id=eq."_s + taskId(2)).size(), 0);
        const QString publicUrl = u"/storage/v1/object/public/chat-files/chat/"_s + seed::kBoardGroup + u"/a%20b.png"_s;
        // The row is gone once the action returns, but the object may follow a little later, so
        // its disappearance is polled for.
        if (objectRemoved)
            QVERIFY(m.fx.settleUntil([&] { return m.backend.request("GET", publicUrl) == 404; }));
        else
            QCOMPARE(m.backend.request("GET", publicUrl), 200);
    }

    void deadlineCallsReturnCodesAndRefreshWhenTheySay()
    {
        QVERIFY(m.open(u"binh.tran"_s));
        const QDateTime later = QDateTime::currentDateTimeUtc().addDays(20);
        int reads = tasksRead();
        // The action returns the procedure's code as text. An "ok" is followed by a fresh read of
        // the tasks, which the growing count shows.
        QCOMPARE(*awaitTask(m.actions().requestExtension(taskId(2), later, u"Chờ số liệu"_s)), u"ok"_s);
        QVERIFY(tasksRead() > reads);
        reads = tasksRead();
        // The requester changes his own waiting request ("Đổi yêu cầu").
        QCOMPARE(*awaitTask(m.actions().requestExtension(taskId(2), later.addDays(1), u"Lần nữa"_s)), u"ok"_s);
        QVERIFY(tasksRead() > reads);
        QVERIFY(m.fx.tasks()->find(taskId(2))->pendingAction().has_value());
        QCOMPARE(m.storedTask(2).value(u"pending_action"_s).toObject().value(u"reason"_s).toString(), u"Lần nữa"_s);
        reads = tasksRead();
        // Task 5 has no due to confirm. The code "no_due" means nothing changed, so the read count
        // must stay where it was.
        QCOMPARE(*awaitTask(m.actions().confirmDeadline(taskId(5))), u"no_due"_s);
        QCOMPARE(tasksRead(), reads);
        QCOMPARE(*awaitTask(m.actions().cancelExtension(taskId(2))), u"ok"_s);
        QVERIFY(m.storedTask(2).value(u"pending_action"_s).isNull());
        // The backend out of reach: "error" for each, no refresh.
        m.fx.http->failIf = [](const supabase::HttpRequest &r) { return r.url.path().startsWith(u"/rest/v1/rpc/"); };
        reads = tasksRead();
        QCOMPARE(*awaitTask(m.actions().confirmDeadline(taskId(2), {}, true)), u"error"_s);
        QCOMPARE(*awaitTask(m.actions().decideExtension(taskId(2), true)), u"error"_s);
        QCOMPARE(*awaitTask(m.actions().cancelExtension(taskId(2))), u"error"_s);
        QCOMPARE(*awaitTask(m.actions().remindMember(taskId(2), seed::kCuongId)), u"error"_s);
        QCOMPARE(*awaitTask(m.actions().requestExtension(taskId(2), later, u"x"_s)), u"error"_s);
        QCOMPARE(tasksRead(), reads);
    }

    void aReminderNeverRefreshes()
    {
        QVERIFY(m.open());
        const int reads = tasksRead();
        // Even with "ok" the tasks are not read again, unlike after requestExtension().
        QCOMPARE(*awaitTask(m.actions().remindMember(taskId(2), seed::kBinhId)), u"ok"_s);
        QCOMPARE(tasksRead(), reads);
    }
};

QTEST_MAIN(TestTaskActions)
#include "tst_task_actions.moc"
