// The task form's save against the local backend: the rows a create writes (task, subtasks), the ids it
// stores, the invitations, a failed subtask insert that leaves no task behind, a failed refresh that is
// not a failed save; an edit's row, activity detail and invitations, its seeding; description images and
// their uploads; and the detail's "Thêm task con" through the task actions.
#include "task_actions_fixture.h"
#include "test_env.h"

#include "features/tasks/form/subtask_editor_state.h"
#include "features/tasks/form/task_form_state.h"
#include "providers/current_user.h"
#include "providers/profiles_providers.h"

#include <QBuffer>
#include <QClipboard>
#include <QGuiApplication>
#include <QImage>
#include <QMimeData>
#include <QSignalSpy>
#include <QtTest>

using namespace kv;
using namespace kv::test;
using namespace Qt::Literals::StringLiterals;

namespace {

struct Upload
{
    QString name;
    QString folder;
    QString mime;
};

} // namespace

// Each test opens the backend session with m.open(), builds a form through openForm(), changes it,
// saves it, and then reads the stored rows back. Checking rows and sent requests instead of the
// form's own state proves what reached the backend.
class TestTaskFormSave : public QObject
{
    Q_OBJECT

private:
    // Lives for the whole run, so the backend starts once. Its data is reset before each test and
    // its client side is torn down after each.
    TaskActionsFixture m;
    std::unique_ptr<TaskFormState> form;
    // The spies watch the current form, so openForm() makes new ones with each form. They keep
    // every emission until a test takes it out.
    std::unique_ptr<QSignalSpy> infos, errors, done;
    QList<Upload> uploads;

    // Builds a form for a new task, or for editing when an id is given. Needs m.open() first,
    // because the form attaches to the fixture's container. The spies are connected before
    // attach(), so a toast raised while attaching is counted too.
    void openForm(const QString &taskId = {})
    {
        form = std::make_unique<TaskFormState>();
        form->setTaskId(taskId);
        // Answers with a link built from the name alone, so a test can predict the description
        // from the recorded upload. The parameters are taken by value, which keeps them alive in
        // the coroutine frame.
        form->setUploader([this](DescImage image, QString name, QString folder) -> QCoro::Task<Result<QString>> {
            uploads.append({name, folder, image.mime});
            co_return QString(u"https://cdn.example/"_s + name);
        });
        infos = std::make_unique<QSignalSpy>(form.get(), &TaskFormState::infoToast);
        errors = std::make_unique<QSignalSpy>(form.get(), &TaskFormState::errorToast);
        done = std::make_unique<QSignalSpy>(form.get(), &TaskFormState::finished);
        form->attach(m.fx.container.get());
        // Candidates arrive asynchronously. profile() dereferences a candidate, so it may be used
        // only after this wait.
        QVERIFY(QTest::qWaitFor([&] { return form->memberSearch()->count() > 0; }, 10000));
        // An edit also waits for the task's stored values, since tests read and change the fields
        // straight after this call.
        if (!taskId.isEmpty())
            QVERIFY(QTest::qWaitFor([&] { return form->seeded(); }, 10000));
    }

    // Saves and waits until the save is over; true when it finished (the form would close).
    bool saveAndWait()
    {
        // The spy is not cleared between saves, so a second save in the same test counts as
        // finished only if the number grows. A result of false covers both a save that ended
        // without finishing and one still running after 15 seconds.
        const int before = done->size();
        form->save();
        const bool over = QTest::qWaitFor([&] { return !form->saving(); }, 15000);
        return over && done->size() > before;
    }

    // Leaves the people out, since each test picks its own members and owners. The due date lies
    // far in the future.
    void fillNewTask(const QString &title)
    {
        form->setTitle(title);
        form->setDescriptionText(u"Mô tả"_s);
        form->setDue(QDateTime(QDate(2030, 1, 2), QTime(18, 0)));
    }

    // Exact match on the title, so a renamed task is no longer found under its old one. The
    // encoding is needed because the titles hold spaces and Vietnamese letters.
    QJsonArray tasksTitled(const QString &title) const
    {
        return m.stored(u"/rest/v1/tasks?title=eq."_s + QString::fromLatin1(QUrl::toPercentEncoding(title)));
    }

    // Valid only for an id among the loaded candidates, as the result is dereferenced without a
    // check.
    Profile profile(const QString &id) const { return *form->memberSearch()->candidate(id); }

    // The `send_task_invite` calls sent so far: p_member_id → p_added (false when absent).
    QMap<QString, bool> invites() const
    {
        // sent and bodies are parallel lists: the body at i belongs to the request at i. The map
        // is keyed by member, so repeated calls for one member show as a single entry holding the
        // last flag.
        QMap<QString, bool> out;
        for (qsizetype i = 0; i < m.fx.http->sent.size(); ++i)
            if (m.fx.http->sent.at(i) == u"POST /rest/v1/rpc/send_task_invite") {
                const QJsonObject body = QJsonDocument::fromJson(m.fx.http->bodies.at(i)).object();
                out.insert(body.value(u"p_member_id"_s).toString(), body.value(u"p_added"_s).toBool());
            }
        return out;
    }
    // Waits until no request is in flight, so that invites() is read after late calls have gone
    // out. Call it before comparing invitations.
    bool invitesSettled() { return QTest::qWaitFor([&] { return m.fx.http->inFlight() == 0; }, 10000); }

private Q_SLOTS:
    void initTestCase()
    {
        useAuthAsCurrentUser();
        kv::test::initTestEnvironment();
        QVERIFY(m.backend.start());
    }
    void init()
    {
        // Runs before every test and every data row, so the rows written by one cannot be found by
        // the next.
        QVERIFY(m.backend.resetData());
        uploads.clear();
    }
    void cleanup()
    {
        // The form is attached to the container, so it goes before the fixture tears that
        // container down.
        form.reset();
        m.fx.tearDown();
    }

    // Fills in one field per attempt, which pins the order of the checks: title, description,
    // member, due date. takeFirst() removes each toast, so the next comparison sees only the new
    // one.
    void checksStopTheSaveBeforeAnyWrite()
    {
        QVERIFY(m.open());
        openForm();
        // A title of spaces only counts as empty.
        form->setTitle(u"   "_s);
        QVERIFY(!saveAndWait());
        QCOMPARE(infos->takeFirst().at(0).toString(), u"Vui lòng nhập tiêu đề"_s);
        form->setTitle(u"T"_s);
        QVERIFY(!saveAndWait());
        QCOMPARE(infos->takeFirst().at(0).toString(), u"Vui lòng nhập mô tả"_s);
        form->setDescriptionText(u"d"_s);
        QVERIFY(!saveAndWait());
        QCOMPARE(infos->takeFirst().at(0).toString(), u"Vui lòng chọn thành viên"_s);
        form->toggleMember(seed::kBinhId);
        QVERIFY(!saveAndWait());
        QCOMPARE(infos->takeFirst().at(0).toString(), u"Vui lòng chọn hạn chót"_s);
        // Covers all four attempts together, as the count runs over the whole test.
        QCOMPARE(m.sent(u"POST /rest/v1/tasks"_s), 0);
    }

    void createWritesTheTaskItsSubtasksAndInvitations()
    {
        QVERIFY(m.open());
        openForm();
        QCOMPARE(form->owners()->ids(), QStringList{seed::kAdminId}); // the creator owns a new task
        fillNewTask(u"Nhiệm vụ mới A"_s);
        form->toggleMember(seed::kBinhId);
        // Index -1 adds a new draft instead of replacing one, so three calls give three subtasks.
        // The fields are title, description, assignee and due date.
        form->putDraft(-1, {u"Một"_s, std::nullopt, std::nullopt, std::nullopt});
        form->putDraft(-1, {u"Hai"_s, u"chi tiết"_s, profile(seed::kCuongId), QDateTime(QDate(2030, 1, 1), QTime(9, 30))});
        form->putDraft(-1, {u"Ba"_s, std::nullopt, profile(seed::kAdminId), std::nullopt});
        QVERIFY(saveAndWait());
        QCOMPARE(errors->size(), 0);
        const QJsonArray rows = tasksTitled(u"Nhiệm vụ mới A"_s);
        QCOMPARE(rows.size(), 1);
        const QJsonObject task = rows.at(0).toObject();
        QCOMPARE(task.value(u"status"_s).toString(), u"in_progress"_s);
        QCOMPARE(task.value(u"priority"_s).toString(), u"medium"_s);
        QCOMPARE(task.value(u"assigned_by"_s).toString(), seed::kAdminId);
        // The single assigned_to column holds the first of the member list: Binh was toggled by
        // hand, then Cuong and the admin follow from the second and third drafts.
        QCOMPARE(task.value(u"assigned_to"_s).toString(), seed::kBinhId);
        // A draft's assignee outside the members becomes one.
        QCOMPARE(task.value(u"assigned_to_ids"_s).toArray(),
                 (QJsonArray{seed::kBinhId, seed::kCuongId, seed::kAdminId}));
        const QJsonArray subtasks =
            m.stored(u"/rest/v1/task_checklist?order=sort_order.asc&task_id=eq."_s + task.value(u"id"_s).toString());
        QCOMPARE(subtasks.size(), 3);
        // sort_order follows the order in which the drafts were added, starting at 0.
        for (int i = 0; i < 3; ++i)
            QCOMPARE(subtasks.at(i).toObject().value(u"sort_order"_s).toInt(), i);
        QCOMPARE(subtasks.at(1).toObject().value(u"assignee_id"_s).toString(), seed::kCuongId);
        QCOMPARE(subtasks.at(1).toObject().value(u"description"_s).toString(), u"chi tiết"_s);
        QVERIFY(invitesSettled());
        // The admin became a member through the third draft but gets no invitation, being the one
        // who saves. On a create p_added is false; an edit that adds a member sends true.
        QCOMPARE(invites(), (QMap<QString, bool>{{seed::kBinhId, false}, {seed::kCuongId, false}}));
    }

    // An empty list on either side falls back to the creator. Row one removes the owner, so the
    // admin is written as owner; row two has Binh as owner and nobody chosen, so the admin is
    // written as the worker.
    void ownersDecideWhoOwnsAndWhoWorks_data()
    {
        QTest::addColumn<QString>("owner");  // "" leaves the owners empty
        QTest::addColumn<QString>("member"); // "" chooses nobody
        QTest::addColumn<QJsonArray>("ownerIds");
        QTest::addColumn<QJsonArray>("memberIds");
        QTest::newRow("no owner: the creator alone")
            << QString() << seed::kBinhId << QJsonArray{seed::kAdminId} << QJsonArray{seed::kBinhId};
        QTest::newRow("another owner, no member: the creator works on it")
            << seed::kBinhId << QString() << QJsonArray{seed::kBinhId} << QJsonArray{seed::kAdminId};
    }
    void ownersDecideWhoOwnsAndWhoWorks()
    {
        QFETCH(QString, owner);
        QFETCH(QString, member);
        QFETCH(QJsonArray, ownerIds);
        QFETCH(QJsonArray, memberIds);
        QVERIFY(m.open());
        openForm();
        fillNewTask(u"Chủ và người làm"_s);
        // A new form starts with the admin as owner, so he must be taken out before either case
        // can be set up.
        form->removeOwner(seed::kAdminId);
        if (!owner.isEmpty())
            form->toggleOwner(owner);
        if (!member.isEmpty())
            form->toggleMember(member);
        QVERIFY(saveAndWait());
        const QJsonObject task = tasksTitled(u"Chủ và người làm"_s).at(0).toObject();
        QCOMPARE(task.value(u"assigned_by_ids"_s).toArray(), ownerIds);
        QCOMPARE(task.value(u"assigned_by"_s).toString(), ownerIds.at(0).toString());
        QCOMPARE(task.value(u"assigned_to_ids"_s).toArray(), memberIds);
        QCOMPARE(task.value(u"assigned_to"_s).toString(), memberIds.at(0).toString());
    }

    // When the subtask insert fails, the save tries to delete the task it has just created. The
    // second row makes that delete fail as well, so the task stays stored and the next save has to
    // reuse it.
    void aFailedSubtaskInsertLeavesNoDuplicate_data()
    {
        QTest::addColumn<bool>("deleteFails");
        QTest::newRow("the row is taken back") << false;
        QTest::newRow("the row stays and is completed") << true;
    }
    void aFailedSubtaskInsertLeavesNoDuplicate()
    {
        QFETCH(bool, deleteFails);
        QVERIFY(m.open());
        openForm();
        fillNewTask(u"Không trùng"_s);
        form->toggleMember(seed::kBinhId);
        form->putDraft(-1, {u"Con"_s, std::nullopt, std::nullopt, std::nullopt});
        // Both failures are set before the first save, because the delete follows within the same
        // save.
        m.fx.http->failKeys.insert(u"POST /rest/v1/task_checklist"_s);
        if (deleteFails)
            m.fx.http->failKeys.insert(u"DELETE /rest/v1/tasks"_s);
        QVERIFY(!saveAndWait());
        QCOMPARE(errors->size(), 1);
        QVERIFY(errors->at(0).at(0).toString().startsWith(u"Tạo nhiệm vụ thất bại: "_s));
        QCOMPARE(tasksTitled(u"Không trùng"_s).size(), deleteFails ? 1 : 0);
        // Lets the retry on the same form go through. The form still holds its draft and members,
        // so only the title and priority are changed.
        m.fx.http->failKeys.clear();
        // Fields edited before the next save reach the row, kept or new.
        form->setTitle(u"Không trùng (sửa)"_s);
        form->setPriority(u"high"_s);
        QVERIFY(saveAndWait());
        // In the kept case this proves that the old row was updated: a second insert would have
        // left one task under the old title and one under the new.
        QVERIFY(tasksTitled(u"Không trùng"_s).isEmpty());
        const QJsonArray rows = tasksTitled(u"Không trùng (sửa)"_s);
        QCOMPARE(rows.size(), 1);
        QCOMPARE(rows.at(0).toObject().value(u"priority"_s).toString(), u"high"_s);
        // Exactly one subtask: the draft was neither lost by the failed save nor written twice by
        // the retry.
        QCOMPARE(m.stored(u"/rest/v1/task_checklist?task_id=eq."_s + rows.at(0).toObject().value(u"id"_s).toString()).size(), 1);
    }

    void aFailedRefreshIsNotAFailedSave()
    {
        QVERIFY(m.open());
        openForm();
        fillNewTask(u"Làm mới lỗi"_s);
        form->toggleMember(seed::kBinhId);
        // Set after openForm(), so only reads made from here on fail. The insert itself is a POST
        // and still succeeds.
        m.fx.http->failKeys.insert(u"GET /rest/v1/tasks"_s);
        QVERIFY(saveAndWait());
        QCOMPARE(errors->size(), 0);
        QCOMPARE(tasksTitled(u"Làm mới lỗi"_s).size(), 1);
    }

    // The detail joins the changed fields with commas and capitalises only the first: the due date
    // alone gives "Hạn chót", but after the title it reads "Tiêu đề, hạn chót".
    void editWritesTheRowAndNamesWhatChanged_data()
    {
        QTest::addColumn<bool>("title");
        QTest::addColumn<bool>("due");
        QTest::addColumn<QString>("detail"); // "" : no activity row
        QTest::newRow("nothing") << false << false << QString();
        QTest::newRow("only the due") << false << true << u"Hạn chót"_s;
        QTest::newRow("title and due") << true << true << u"Tiêu đề, hạn chót"_s;
    }
    void editWritesTheRowAndNamesWhatChanged()
    {
        QFETCH(bool, title);
        QFETCH(bool, due);
        QFETCH(QString, detail);
        QVERIFY(m.open());
        openForm(taskId(2));
        QCOMPARE(form->title(), u"Báo cáo quý I"_s);
        QCOMPARE(form->members()->ids(), (QStringList{seed::kBinhId, seed::kCuongId}));
        const QString before = m.storedTask(2).value(u"updated_at"_s).toString();
        // Moves the fixture's clock on, so a timestamp taken during the save differs from the one
        // read before.
        m.fx.clock.advance(1000);
        if (title)
            form->setTitle(u"Báo cáo quý I (sửa)"_s);
        if (due)
            form->setDue(form->due()->addDays(1));
        QVERIFY(saveAndWait());
        // The row is written even when nothing changed; only the activity entry is left out in
        // that case.
        QVERIFY(m.storedTask(2).value(u"updated_at"_s).toString() != before);
        const QJsonArray logged = m.activity(taskId(2), u"task_edited"_s);
        QCOMPARE(logged.size(), detail.isEmpty() ? 0 : 1);
        if (!detail.isEmpty())
            QCOMPARE(logged.at(0).toObject().value(u"detail"_s).toString(), detail);
        QVERIFY(invitesSettled());
        QVERIFY(invites().isEmpty());
    }

    void editKeepsAPriorityThePickerDoesNotOffer()
    {
        // Written before m.open(), so the form loads the changed value when it is seeded.
        QCOMPARE(m.serviceWrite("PATCH", u"/rest/v1/tasks?id=eq."_s + taskId(2), QJsonObject{{u"priority"_s, u"urgent"_s}}),
                 204);
        QVERIFY(m.open());
        openForm(taskId(2));
        QCOMPARE(form->priority(), u"urgent"_s);
        form->setTitle(u"Chỉ đổi tiêu đề"_s);
        QVERIFY(saveAndWait());
        QCOMPARE(m.storedTask(2).value(u"priority"_s).toString(), u"urgent"_s);
        // Only the title is named, so the unusual priority was not taken for a change.
        QCOMPARE(m.activity(taskId(2), u"task_edited"_s).at(0).toObject().value(u"detail"_s).toString(), u"Tiêu đề"_s);
    }

    // Task 2 already has Binh and Cuong. Adding Dung invites Dung alone, and the two existing
    // members hear nothing.
    void editInvitesOnlyAnAddedMember()
    {
        QVERIFY(m.open());
        openForm(taskId(2));
        form->toggleMember(seed::kDungId);
        QVERIFY(saveAndWait());
        QVERIFY(invitesSettled());
        QCOMPARE(invites(), (QMap<QString, bool>{{seed::kDungId, true}}));
        QCOMPARE(m.activity(taskId(2), u"task_edited"_s).at(0).toObject().value(u"detail"_s).toString(), u"Thành viên"_s);
    }

    // An owner id with no matching profile stays in the list under a fallback name and is written
    // back on save, so editing a task does not drop such an owner.
    void editKeepsOwnersWithoutAProfileAndSeedsOnce()
    {
        const QString stranger = u"a0000000-0000-4000-8000-000000000099"_s;
        QCOMPARE(m.serviceWrite("PATCH", u"/rest/v1/tasks?id=eq."_s + taskId(2),
                                QJsonObject{{u"assigned_by_ids"_s, QJsonArray{seed::kAdminId, stranger}}}),
                 204);
        QVERIFY(m.open());
        openForm(taskId(2));
        QCOMPARE(form->owners()->ids(), (QStringList{seed::kAdminId, stranger}));
        const QModelIndex second = form->owners()->index(1);
        QCOMPARE(form->owners()->data(second, ChosenPeopleModel::DisplayNameRole).toString(), u"Ai đó"_s);
        // A later reload of the list does not seed the form again.
        form->setTitle(u"Đang sửa"_s);
        // Waits for the reload to complete; otherwise the title check below could pass before the
        // new list arrived.
        QVERIFY(awaitTask(finished(m.fx.tasks()->refresh())));
        QCOMPARE(form->title(), u"Đang sửa"_s);
        QVERIFY(saveAndWait());
        QCOMPARE(m.storedTask(2).value(u"assigned_by_ids"_s).toArray(), (QJsonArray{seed::kAdminId, stranger}));
    }

    void newImagesAreUploadedInOrder()
    {
        QVERIFY(m.open());
        openForm();
        fillNewTask(u"Có ảnh"_s);
        form->toggleMember(seed::kBinhId);
        // A PNG signature followed by filler bytes. The length is given explicitly for the
        // signature, and the picture never has to be decoded here.
        const QByteArray png = QByteArray("\x89PNG\r\n\x1a\n", 8) + QByteArray(64, 'x');
        // An image that already has a link is not uploaded again: one upload is recorded for two
        // images, and the old link is kept as it is.
        form->images()->append({DescImage::remote(u"https://cdn.example/old.png"_s)});
        form->addPastedImageList({PastedImage{png, u"png"_s, u"image/png"_s}});
        QVERIFY(saveAndWait());
        QCOMPARE(uploads.size(), 1);
        QVERIFY2(QRegularExpression(u"^desc_\\d+_1_anh\\.png$"_s).match(uploads.at(0).name).hasMatch(),
                 qPrintable(uploads.at(0).name));
        QCOMPARE(uploads.at(0).folder, u"task_descriptions"_s);
        // The stored description is the text, a blank line, then one image link per line in list
        // order.
        QCOMPARE(tasksTitled(u"Có ảnh"_s).at(0).toObject().value(u"description"_s).toString(),
                 u"Mô tả\n\n![](https://cdn.example/old.png)\n![](https://cdn.example/"_s + uploads.at(0).name + u")"_s);
    }

    void aFailedUploadWritesNothing()
    {
        QVERIFY(m.open());
        openForm();
        // Replaces the uploader installed by openForm(), before the save that uses it.
        form->setUploader([](DescImage, QString, QString) -> QCoro::Task<Result<QString>> {
            co_return Error::other(u"hỏng mạng"_s);
        });
        fillNewTask(u"Ảnh lỗi"_s);
        form->toggleMember(seed::kBinhId);
        form->addPastedImageList({PastedImage{QByteArray("\x89PNG\r\n\x1a\nxx", 10), u"png"_s, u"image/png"_s}});
        QVERIFY(!saveAndWait());
        QCOMPARE(errors->size(), 1);
        QVERIFY(errors->at(0).at(0).toString().startsWith(u"Tải ảnh trong mô tả lên thất bại: "_s));
        QVERIFY(errors->at(0).at(0).toString().contains(u"hỏng mạng"_s));
        // Uploads come before the task insert, so a failed one ends the save with no row to take
        // back.
        QCOMPARE(m.sent(u"POST /rest/v1/tasks"_s), 0);
    }

    void aRemovedStoredImageLeavesTheDescription()
    {
        QCOMPARE(m.serviceWrite("PATCH", u"/rest/v1/tasks?id=eq."_s + taskId(2),
                                QJsonObject{{u"description"_s, u"Chữ\n\n![](https://cdn.example/1.png)\n![](https://cdn.example/2.png)"_s}}),
                 204);
        QVERIFY(m.open());
        openForm(taskId(2));
        // The links at the end of the stored description are split off into the image list.
        // Removing index 0 leaves the second link, and the text is put together again in the same
        // layout.
        QCOMPARE(form->images()->count(), 2);
        form->removeImage(0);
        QVERIFY(saveAndWait());
        QCOMPARE(m.storedTask(2).value(u"description"_s).toString(), u"Chữ\n\n![](https://cdn.example/2.png)"_s);
        QCOMPARE(m.activity(taskId(2), u"task_edited"_s).at(0).toObject().value(u"detail"_s).toString(), u"Mô tả"_s);
    }

    // Runs without a backend session or container, so it builds the form itself and uses its own
    // spy instead of openForm().
    void menuPasteTakesTheClipboardPicture()
    {
        form = std::make_unique<TaskFormState>();
        QSignalSpy info(form.get(), &TaskFormState::infoToast);
        QGuiApplication::clipboard()->setText(u"chữ"_s);
        form->pasteImagesFromMenu();
        QVERIFY(QTest::qWaitFor([&] { return info.size() == 1; }, 5000));
        QCOMPARE(info.at(0).at(0).toString(), u"Clipboard không có ảnh để dán"_s);
        // The clipboard takes ownership of this object in setMimeData(), so it is not deleted
        // here.
        auto *data = new QMimeData;
        QImage image(4, 4, QImage::Format_RGB32);
        image.fill(Qt::red);
        QByteArray png;
        // The buffer writes into png, so the image must be saved before the bytes are handed to
        // setData().
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        image.save(&buffer, "PNG");
        data->setData(u"image/png"_s, png);
        QGuiApplication::clipboard()->setMimeData(data);
        form->pasteImagesFromMenu();
        QVERIFY(QTest::qWaitFor([&] { return form->images()->count() == 1; }, 5000));
        QCOMPARE(form->images()->list().at(0).name, u"anh.png"_s);
        // Still the one toast from the text-only attempt: pasting a picture raises none.
        QCOMPARE(info.size(), 1);
    }

    // SubtaskAdder hands out an editor, and write() stores its content directly with no form save
    // around it. Each editor is submitted first, which must succeed before it is written.
    void detailAddsASubtaskAtOnce()
    {
        QVERIFY(m.open());
        SubtaskAdder adder;
        adder.attach(m.fx.container.get());
        adder.setTaskId(taskId(2));
        QSignalSpy written(&adder, &SubtaskAdder::written);
        QSignalSpy failed(&adder, &SubtaskAdder::errorToast);
        // The editor offers people from the loaded profiles, so those must have a value before
        // newEditor() is called.
        QVERIFY(QTest::qWaitFor([&] {
            const auto all = m.fx.container->read(allProfilesProvider);
            return all && all->hasValue();
        }, 10000));
        SubtaskEditorState *editor = adder.newEditor();
        QVERIFY(editor->people()->count() > 0);
        editor->setTitle(u"Việc con mới"_s);
        editor->pickPerson(seed::kCuongId);
        editor->setDue(QDateTime(QDate(2030, 1, 1), QTime(8, 0)));
        QVERIFY(editor->submit());
        adder.write(editor);
        QTRY_COMPARE_WITH_TIMEOUT(written.size(), 1, 10000);
        const QJsonArray rows = m.stored(u"/rest/v1/task_checklist?title=eq."_s
                                         + QString::fromLatin1(QUrl::toPercentEncoding(u"Việc con mới"_s)));
        QCOMPARE(rows.size(), 1);
        QCOMPARE(rows.at(0).toObject().value(u"assignee_id"_s).toString(), seed::kCuongId);

        // Set only after the first subtask was stored, so one adder shows both outcomes: written
        // for the first editor, an error toast for the second.
        m.fx.http->failKeys.insert(u"POST /rest/v1/task_checklist"_s);
        SubtaskEditorState *second = adder.newEditor();
        second->setTitle(u"Lỗi"_s);
        second->setDue(QDateTime(QDate(2030, 1, 1), QTime(8, 0)));
        QVERIFY(second->submit());
        adder.write(second);
        QTRY_COMPARE_WITH_TIMEOUT(failed.size(), 1, 10000);
        QVERIFY(failed.at(0).at(0).toString().startsWith(u"Không tạo được task con: "_s));
    }
};

// Creates the application object that the clipboard and the event loop need. The moc include below
// is required because the Q_OBJECT class is defined in a source file.
QTEST_MAIN(TestTaskFormSave)
#include "tst_task_form_save.moc"
