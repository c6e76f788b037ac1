// The task form's save: checks, description images, the task row and its subtasks, the edit's activity row,
// the invitations and the list refresh.
#include "features/tasks/form/task_form_state.h"

#include "features/tasks/actions/task_activity.h"
#include "features/tasks/form/task_form_rules.h"
#include "features/tasks/messages/task_invite_message.h"
#include "features/tasks/providers/task_providers.h"
#include "models/json_fields.h"
#include "services/uploads/s3_service.h"
#include "utils/clock.h"
#include "utils/log.h"
#include "utils/text/task_description.h"

namespace kv {

using namespace Qt::Literals::StringLiterals;
using namespace kv::taskwrites;

namespace {

const QString kLog = u"[tasks] "_s;

// The default uploader, used when the form was given none. An image without a path is sent from
// its bytes, otherwise from the file. The parameters are taken by value because they must outlive
// the caller's arguments while the upload is suspended.
QCoro::Task<Result<QString>> s3Upload(DescImage image, QString fileName, QString folder)
{
    QCoro::Task<Result<FileMetadata>> up = image.path.isEmpty()
        ? S3Service::instance()->upload(image.bytes, fileName, folder, image.mime)
        : S3Service::instance()->uploadFile(image.path, fileName, folder, image.mime);
    const Result<FileMetadata> file = co_await std::move(up);
    if (!file.ok())
        co_return file.error();
    co_return file.value().url();
}

// Uploads the new images one after another (stored ones keep their URL) and composes the description.
QCoro::Task<Result<std::optional<QString>>> uploadDescription(TaskFormState::Uploader uploader, QList<DescImage> images,
                                                              QString text)
{
    // One stamp serves the whole batch and the index keeps equal names apart: two images called
    // a.png at stamp 1000 become desc_1000_0_a.png and desc_1000_1_a.png.
    const qint64 stamp = clock().nowMs();
    QStringList urls;
    for (qsizetype i = 0; i < images.size(); ++i) {
        const DescImage &image = images.at(i);
        if (image.url) {
            urls << *image.url;
            continue;
        }
        // The image's own name is filled in last, so a percent marker inside it is not taken for a
        // placeholder by a later arg call.
        const QString name = u"desc_%1_%2_%3"_s.arg(stamp).arg(i).arg(image.name);
        const Result<QString> url = co_await uploader(image, name, u"task_descriptions"_s);
        // The first failure ends the batch, so a description is never composed with an image left
        // out. URLs are collected in list order, stored and new ones mixed, which keeps the order
        // shown in the form.
        if (!url.ok())
            co_return url.error();
        urls << url.value();
    }
    co_return composeTaskDescription(text, urls);
}

// What later steps need from the inserted row: the id links the subtasks and the code goes into
// the invitations.
struct Created
{
    QString id;
    std::optional<QString> code;
};

QCoro::Task<Result<Created>> insertTask(QJsonObject columns, QString me)
{
    std::optional<supabase::PostgrestQuery> q = table(u"tasks"_s);
    if (!q)
        co_return Error::other(u"Chưa kết nối máy chủ"_s);
    columns.insert(u"status"_s, u"in_progress"_s);
    columns.insert(u"created_by"_s, me);
    // Asks for the inserted row back as a single object, since the id is read from the reply.
    q->insert(columns).select().single();
    const Result<supabase::PostgrestResponse> r = co_await run(*q);
    if (!r.ok())
        co_return r.error();
    const QJsonObject row = r.value().data.toObject();
    const QString id = json::text(row.value(u"id"_s));
    // Without an id the subtasks could not be linked and the row could not be taken back, so an
    // empty one counts as a failed insert.
    if (id.isEmpty())
        co_return Error::other(u"Máy chủ không trả về mã nhiệm vụ"_s);
    co_return Created{id, json::optText(row.value(u"code"_s))};
}

QCoro::Task<Result<void>> simpleWrite(supabase::PostgrestQuery q)
{
    const Result<supabase::PostgrestResponse> r = co_await run(std::move(q));
    if (!r.ok())
        co_return r.error();
    co_return Result<void>();
}

// Serves an edit and also the retry of a create whose row was kept. It sets updated_at itself and
// leaves status and created_by as they are in the row.
QCoro::Task<Result<void>> updateTask(QJsonObject columns, QString id)
{
    std::optional<supabase::PostgrestQuery> q = table(u"tasks"_s);
    if (!q)
        co_return Error::other(u"Chưa kết nối máy chủ"_s);
    columns.insert(u"updated_at"_s, nowText());
    q->update(columns).eq(u"id"_s, id);
    co_return co_await simpleWrite(*q);
}

// Holds the notifier by shared pointer so that it survives the wait even if the form is closed. A
// failed reload is logged and not returned, so it cannot turn a finished write into a failed save.
QCoro::Task<> refreshAfterSave(std::shared_ptr<TasksNotifier> tasks)
{
    if (!tasks)
        co_return;
    co_await tasks->refresh();
    // The saved row is written; a list that did not reload catches up with the next reload.
    if (tasks->state() == TasksNotifier::LoadState::Error)
        logLine(kLog, u"làm mới danh sách nhiệm vụ lỗi (bỏ qua): "_s + tasks->errorText());
}

// Keeps the order of ids and drops the signed-in user, who needs no invitation to their own save,
// along with those in also.
QStringList without(const QStringList &ids, const QString &me, const QStringList &also = {})
{
    QStringList out;
    for (const QString &id : ids)
        if (id != me && !also.contains(id))
            out << id;
    return out;
}

} // namespace

// Runs the whole save as one coroutine. What the later steps need is copied into locals before the
// first wait, since the user may go on typing or close the form. After a wait, members are reached
// only once self is known to be alive. Closing the form during the upload stops the save; closing
// it during the row writes lets them, the invitations and the list refresh go on, and only the
// form's own signals are skipped.
QCoro::Task<> TaskFormState::runSave()
{
    if (m_saving)
        co_return;
    QPointer<TaskFormState> self(this);
    const QString me = m_me;
    const bool edit = editing();
    const QString taskId = m_taskId;
    // Taken before anything is written, because the edit's activity text and its list of new
    // members both compare against the old task.
    const std::optional<Task> before = currentTask();
    const QStringList ownerIds = taskform::effectiveOwnerIds(m_owners->ids(), me);
    // An edit keeps the task's stored creator, who may be someone else; a new task, or an edit
    // whose task is not loaded, uses the signed-in user.
    const QString creator = edit && before ? before->createdBy() : me;
    taskform::CheckInput check{m_title, m_descriptionText, m_images->count(), me, ownerIds, m_members->ids(), creator, m_due};
    if (const std::optional<QString> failure = taskform::firstFailure(check)) {
        Q_EMIT infoToast(*failure);
        co_return;
    }
    // Set before the first wait, so a second press finds the flag and returns. From here on each
    // exit with a living form must clear it again.
    setSaving(true);
    // Subtask drafts belong to a create only; an edit neither writes them nor adds their assignees
    // to the members.
    const QList<SubtaskDraft> drafts = edit ? QList<SubtaskDraft>() : m_drafts->list();
    const QStringList memberIds = taskform::memberIds(m_members->ids(), drafts, creator, ownerIds);
    const QString title = m_title.trimmed();
    const QString priority = m_priority;
    const std::optional<QDateTime> due = m_due;
    const Uploader uploader = m_uploader ? m_uploader : Uploader(&s3Upload);
    // A task list that does not exist yet is left alone instead of being created just to be
    // refreshed.
    const std::shared_ptr<TasksNotifier> tasks =
        m_container && m_container->exists(tasksProvider) ? m_container->read(tasksProvider) : nullptr;

    const Result<std::optional<QString>> description = co_await uploadDescription(uploader, m_images->list(), m_descriptionText);
    if (!self)
        co_return;
    // Nothing has been written to the database at this point, so there is no row to take back.
    if (!description.ok()) {
        Q_EMIT errorToast(u"Tải ảnh trong mô tả lên thất bại: "_s + description.error().toString());
        setSaving(false);
        co_return;
    }
    const QJsonObject columns = taskform::taskColumns(title, description.value(), priority, ownerIds, memberIds, due);

    Result<void> written;
    if (!edit) {
        // A row kept from an earlier attempt is brought up to the form (fields edited since then) and
        // completed with its subtasks, never created twice.
        Created created{m_createdId.value_or(QString()), m_createdCode};
        if (m_createdId) {
            written = co_await updateTask(columns, created.id);
        } else {
            const Result<Created> inserted = co_await insertTask(columns, me);
            if (!inserted.ok())
                written = inserted.error();
            else
                created = inserted.value();
        }
        if (written.ok() && !drafts.isEmpty()) {
            std::optional<supabase::PostgrestQuery> q = table(u"task_checklist"_s);
            // Starts as the connection error, so a missing query goes through the same clean-up as
            // a rejected insert.
            Result<void> subtasks = Error::other(u"Chưa kết nối máy chủ"_s);
            if (q) {
                q->insert(taskform::subtaskRows(created.id, drafts, me));
                subtasks = co_await simpleWrite(*q);
            }
            if (!subtasks.ok()) {
                // Never leave a task without the subtasks it was created with: take the row back, or keep its
                // id so that the next save completes it instead of creating a second task.
                std::optional<supabase::PostgrestQuery> del = table(u"tasks"_s);
                Result<void> removed = Error::other({});
                if (del) {
                    del->remove().eq(u"id"_s, created.id);
                    removed = co_await simpleWrite(*del);
                }
                // The id can only be remembered in a living form; when the form is gone there is
                // no next save to use it. A successful removal clears both fields, so the next
                // save inserts afresh.
                if (self) {
                    self->m_createdId = removed.ok() ? std::nullopt : std::optional<QString>(created.id);
                    self->m_createdCode = removed.ok() ? std::nullopt : created.code;
                }
                if (!removed.ok())
                    logLine(kLog, u"không xoá được nhiệm vụ vừa tạo: "_s + removed.error().toString());
                // The subtasks' error is reported even when the removal worked, as the save as a
                // whole did not go through.
                written = subtasks.error();
            }
        }
        if (written.ok()) {
            if (self) {
                // Forgotten once complete; otherwise another save from this form would update this
                // finished task.
                self->m_createdId.reset();
                self->m_createdCode.reset();
            }
            // Started but not awaited: neither the time the invitations take nor their result
            // changes the outcome of the save.
            QCoro::Task<int> invites = sendTaskInviteMessages(due, priority, without(memberIds, me), created.id, title,
                                                              TaskInviteOptions{false, created.code, description.value()});
            Q_UNUSED(invites);
        }
    } else {
        written = co_await updateTask(columns, taskId);
        if (written.ok()) {
            // Without the old task there is nothing to compare with, so no activity row is
            // written.
            if (before) {
                const QString detail = taskform::editedFieldsDetail(*before, title, description.value(), priority, due,
                                                                    memberIds, ownerIds);
                if (!detail.isEmpty())
                    co_await insertActivity(activityRow(taskId, me, u"task_edited"_s, detail));
            }
            // Only newcomers are invited on an edit: with A and B before and B and C now, C gets
            // the message. If the old task was not loaded, the list stays empty and every member
            // but the signed-in user is invited.
            QStringList previous;
            if (before)
                for (const MiniProfile &p : before->assigneeList())
                    if (p.id())
                        previous << *p.id();
            QCoro::Task<int> invites =
                sendTaskInviteMessages(due, priority, without(memberIds, me, previous), taskId, title,
                                       TaskInviteOptions{true, before ? before->code() : std::nullopt, description.value()});
            Q_UNUSED(invites);
        }
    }
    // Awaited while the saving flag is still set, so the form reports that it is finished only
    // after the reload attempt.
    if (written.ok())
        co_await refreshAfterSave(tasks);
    if (!self)
        co_return;
    if (!written.ok()) {
        // The form stays open with its fields, and clearing the flag brings the save button back
        // for another try.
        Q_EMIT errorToast((edit ? u"Lưu nhiệm vụ thất bại: "_s : u"Tạo nhiệm vụ thất bại: "_s) + written.error().toString());
        setSaving(false);
        co_return;
    }
    // Comes before finished, because a receiver of that signal may close the form.
    setSaving(false);
    Q_EMIT finished();
}

} // namespace kv
