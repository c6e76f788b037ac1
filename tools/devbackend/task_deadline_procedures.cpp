// The task procedures that act on a task's deadline and its people: commitments and done reports, extension
// requests with their decision and withdrawal, member reminders, and the task invitation card.
//
// Each answers {"code": …}. The checks run in one order, so that each code has one smallest cause:
// "not_member" (the caller, or the member named, is not one of the task's people in the needed role),
// "task_done", "no_due", "has_subtasks" (their deadlines are followed one by one), then the procedure's own.
// `confirm_task_deadline`, `request_task_extension` and `decide_task_extension` answer chat cards of tasks
// the stand-in does not keep as before: a call for an id that is not a kept task goes to the card's answer.
#include "rpc_procedures.h"

#include "iso_time.h"
#include "table_store.h"
#include "text_bounds.h"

#include <QJsonArray>

namespace kv::devbackend {

namespace {

const QString kTasks = QStringLiteral("tasks");
const QString kAcks = QStringLiteral("task_deadline_acks");
const QString kCode = QStringLiteral("code");

QString text(const QJsonValue &v)
{
    return v.isString() ? v.toString() : QString();
}

QStringList idsOf(const QJsonValue &v)
{
    QStringList out;
    for (const QJsonValue &e : v.toArray())
        if (e.isString() && !e.toString().isEmpty())
            out << e.toString();
    return out;
}

// The task's owners (the creator too) and assignees, as the task list reads them.
struct People
{
    QStringList owners;
    QStringList assignees;
    bool isMember(const QString &uid) const { return owners.contains(uid) || assignees.contains(uid); }
};

People peopleOf(const QJsonObject &task)
{
    People p;
    p.owners << text(task.value(QStringLiteral("created_by")));
    const QString by = text(task.value(QStringLiteral("assigned_by")));
    if (!by.isEmpty())
        p.owners << by;
    p.owners << idsOf(task.value(QStringLiteral("assigned_by_ids")));
    p.assignees = idsOf(task.value(QStringLiteral("assigned_to_ids")));
    const QString to = text(task.value(QStringLiteral("assigned_to")));
    if (p.assignees.isEmpty() && !to.isEmpty())
        p.assignees << to;
    return p;
}

void answer(RpcResult &out, const QString &code)
{
    out.value = QJsonObject{{kCode, code}};
}

const QJsonObject *taskOf(RpcContext &ctx, const QJsonObject &args)
{
    const QJsonValue id = args.value(QStringLiteral("p_task_id"));
    return id.isString() ? ctx.store.find(kTasks, QJsonObject{{QStringLiteral("id"), id}}) : nullptr;
}

enum class Role { Member, Owner, Assignee };

// The shared checks; empty when the call may go on.
QString shared(RpcContext &ctx, const QJsonObject *task, Role role)
{
    if (!task || !ctx.caller.isUser())
        return QStringLiteral("not_member");
    const People p = peopleOf(*task);
    const QString me = ctx.caller.uid;
    const bool allowed = role == Role::Owner ? p.owners.contains(me)
                       : role == Role::Assignee ? p.assignees.contains(me)
                                                : p.isMember(me);
    if (!allowed)
        return QStringLiteral("not_member");
    if (text(task->value(QStringLiteral("status"))) == u"done")
        return QStringLiteral("task_done");
    if (!parseTimestamp(text(task->value(QStringLiteral("due_date")))))
        return QStringLiteral("no_due");
    const QJsonValue id = task->value(QStringLiteral("id"));
    for (const QJsonObject &s : ctx.store.rows(QStringLiteral("task_checklist")))
        if (s.value(QStringLiteral("task_id")) == id)
            return QStringLiteral("has_subtasks");
    return {};
}

QJsonObject pendingExtension(const QJsonObject &task)
{
    const QJsonObject pending = task.value(QStringLiteral("pending_action")).toObject();
    return text(pending.value(QStringLiteral("type"))) == u"extend" ? pending : QJsonObject();
}

MaybeError setTask(RpcContext &ctx, const QJsonObject &task, QJsonObject patch)
{
    patch.insert(QStringLiteral("updated_at"), nowTimestamp());
    return ctx.store.update(kTasks, QJsonObject{{QStringLiteral("id"), task.value(QStringLiteral("id"))}}, patch);
}

// The caller's acknowledgement of the task's current due, made or moved to `status`.
MaybeError acknowledge(RpcContext &ctx, const QJsonObject &task, const QString &status)
{
    const QJsonValue taskId = task.value(QStringLiteral("id"));
    const QJsonValue due = task.value(QStringLiteral("due_date"));
    const qint64 dueAt = parseTimestamp(text(due)).value_or(0);
    for (const QJsonObject &a : ctx.store.rows(kAcks))
        if (a.value(QStringLiteral("task_id")) == taskId && text(a.value(QStringLiteral("user_id"))) == ctx.caller.uid
            && parseTimestamp(text(a.value(QStringLiteral("due_date")))) == dueAt)
            return ctx.store.update(kAcks, QJsonObject{{QStringLiteral("id"), a.value(QStringLiteral("id"))}},
                                    QJsonObject{{QStringLiteral("status"), status}});
    return ctx.store.insert(kAcks, QJsonObject{{QStringLiteral("task_id"), taskId},
                                               {QStringLiteral("user_id"), ctx.caller.uid},
                                               {QStringLiteral("due_date"), due},
                                               {QStringLiteral("phase"), QStringLiteral("deadline")},
                                               {QStringLiteral("status"), status}});
}

QString displayName(RpcContext &ctx, const QString &uid)
{
    const QJsonObject *p = ctx.store.find(QStringLiteral("profiles"), QJsonObject{{QStringLiteral("id"), uid}});
    return p ? text(p->value(QStringLiteral("display_name"))) : QString();
}

// An assignee commits to the current due, or reports the task done (which then waits for an owner).
MaybeError confirmDeadline(RpcContext &ctx, const QJsonObject &args, RpcResult &out)
{
    const QJsonObject *task = taskOf(ctx, args);
    if (const QString code = shared(ctx, task, Role::Assignee); !code.isEmpty()) {
        answer(out, code);
        return std::nullopt;
    }
    const bool done = args.value(QStringLiteral("p_report_done")).toBool();
    if (auto err = acknowledge(ctx, *task, done ? QStringLiteral("done_reported") : QStringLiteral("confirmed")))
        return err;
    answer(out, done ? QStringLiteral("await_confirm") : QStringLiteral("ok"));
    return std::nullopt;
}

// An assignee asks for a later due, with a reason; one request waits at a time, and its requester may
// change it.
MaybeError requestExtension(RpcContext &ctx, const QJsonObject &args, RpcResult &out)
{
    if (auto err = textTooLong(QStringLiteral("p_reason"), args.value(QStringLiteral("p_reason")), kMaxTextChars))
        return err;
    const std::optional<qint64> newDue = parseTimestamp(text(args.value(QStringLiteral("p_new_due"))));
    if (!newDue)
        return procedureError(QStringLiteral("invalid input syntax for type timestamp with time zone"), QStringLiteral("22007"));
    const QJsonObject *task = taskOf(ctx, args);
    QString code = shared(ctx, task, Role::Assignee);
    if (code.isEmpty() && text(args.value(QStringLiteral("p_reason"))).trimmed().isEmpty())
        code = QStringLiteral("reason_required");
    if (code.isEmpty() && *newDue <= parseTimestamp(text(task->value(QStringLiteral("due_date")))).value_or(0))
        code = QStringLiteral("bad_due");
    // Another member's waiting request blocks; the requester's own is replaced by the new one.
    const QJsonObject waiting = code.isEmpty() ? pendingExtension(*task) : QJsonObject();
    if (!waiting.isEmpty() && text(waiting.value(QStringLiteral("requested_by"))) != ctx.caller.uid)
        code = QStringLiteral("already_pending");
    if (!code.isEmpty()) {
        answer(out, code);
        return std::nullopt;
    }
    const QJsonObject pending{{QStringLiteral("type"), QStringLiteral("extend")},
                              {QStringLiteral("requested_by"), ctx.caller.uid},
                              {QStringLiteral("requester_name"), displayName(ctx, ctx.caller.uid)},
                              {QStringLiteral("extend_new_due"), formatTimestamp(*newDue)},
                              {QStringLiteral("reason"), text(args.value(QStringLiteral("p_reason"))).trimmed()},
                              {QStringLiteral("message_id"), args.value(QStringLiteral("p_message_id"))}};
    if (auto err = setTask(ctx, *task, QJsonObject{{QStringLiteral("pending_action"), pending}}))
        return err;
    answer(out, QStringLiteral("ok"));
    return std::nullopt;
}

// An owner approves (the due moves) or refuses the waiting request; either way it stops waiting.
MaybeError decideExtension(RpcContext &ctx, const QJsonObject &args, RpcResult &out)
{
    const QJsonObject *task = taskOf(ctx, args);
    QString code = shared(ctx, task, Role::Owner);
    const QJsonObject pending = task ? pendingExtension(*task) : QJsonObject();
    if (code.isEmpty() && pending.isEmpty())
        code = QStringLiteral("no_pending");
    if (!code.isEmpty()) {
        answer(out, code);
        return std::nullopt;
    }
    QJsonObject patch{{QStringLiteral("pending_action"), QJsonValue::Null}};
    if (args.value(QStringLiteral("p_approve")).toBool())
        patch.insert(QStringLiteral("due_date"), pending.value(QStringLiteral("extend_new_due")));
    if (auto err = setTask(ctx, *task, patch))
        return err;
    answer(out, QStringLiteral("ok"));
    return std::nullopt;
}

// The member who asked withdraws the waiting request.
MaybeError cancelExtension(RpcContext &ctx, const QJsonObject &args, RpcResult &out)
{
    const QJsonObject *task = taskOf(ctx, args);
    QString code = shared(ctx, task, Role::Member);
    if (code.isEmpty() && text(pendingExtension(*task).value(QStringLiteral("requested_by"))) != ctx.caller.uid)
        code = QStringLiteral("no_pending");
    if (!code.isEmpty()) {
        answer(out, code);
        return std::nullopt;
    }
    if (auto err = setTask(ctx, *task, QJsonObject{{QStringLiteral("pending_action"), QJsonValue::Null}}))
        return err;
    answer(out, QStringLiteral("ok"));
    return std::nullopt;
}

// An owner reminds one of the task's assignees of the due.
MaybeError remindMember(RpcContext &ctx, const QJsonObject &args, RpcResult &out)
{
    const QJsonObject *task = taskOf(ctx, args);
    QString code = shared(ctx, task, Role::Owner);
    if (code.isEmpty() && !peopleOf(*task).assignees.contains(text(args.value(QStringLiteral("p_member_id")))))
        code = QStringLiteral("not_member");
    answer(out, code.isEmpty() ? QStringLiteral("ok") : code);
    return std::nullopt;
}

// An owner's invitation card to one of the task's assignees, posted in their direct chat from the caller.
std::function<MaybeError(RpcContext &, const QJsonObject &, RpcResult &)> sendTaskInvite(Procedure openDm)
{
    return [openDm](RpcContext &ctx, const QJsonObject &args, RpcResult &out) -> MaybeError {
        const QJsonObject *task = taskOf(ctx, args);
        const QString member = text(args.value(QStringLiteral("p_member_id")));
        if (!task || !ctx.caller.isUser() || !peopleOf(*task).owners.contains(ctx.caller.uid)
            || !peopleOf(*task).assignees.contains(member) || member == ctx.caller.uid) {
            answer(out, QStringLiteral("not_member"));
            return std::nullopt;
        }
        RpcResult dm;
        if (auto err = openDm.body(ctx, QJsonObject{{QStringLiteral("target_user_id"), member}}, dm))
            return err;
        const bool added = args.value(QStringLiteral("p_added")).toBool();
        const QString title = text(task->value(QStringLiteral("title")));
        QJsonObject meta{{QStringLiteral("kind"), QStringLiteral("task_invite")}, {QStringLiteral("v"), 2},
                         {QStringLiteral("task_id"), task->value(QStringLiteral("id"))},
                         {QStringLiteral("task_title"), title},
                         {QStringLiteral("priority"), task->value(QStringLiteral("priority"))},
                         {QStringLiteral("assignee_id"), member}, {QStringLiteral("status"), QStringLiteral("pending")}};
        if (const std::optional<qint64> due = parseTimestamp(text(task->value(QStringLiteral("due_date")))))
            meta.insert(QStringLiteral("due_date"), formatTimestamp(*due));
        if (const QString code = text(task->value(QStringLiteral("code"))).trimmed(); !code.isEmpty())
            meta.insert(QStringLiteral("code"), code);
        // The description's preview: its text without the image reference lines ("![](url)"), else the
        // number of pictures; 120 code points at most, then "…".
        QStringList lines;
        QHash<QString, bool> pictures;
        for (const QString &line : text(task->value(QStringLiteral("description"))).split(QLatin1Char('\n'))) {
            const QString t = line.trimmed();
            const qsizetype open = t.indexOf(QStringLiteral("]("));
            if (t.startsWith(QStringLiteral("![")) && t.endsWith(QLatin1Char(')')) && open > 0) {
                const QString url = t.mid(open + 2, t.size() - open - 3).trimmed();
                pictures.insert(url, true);
            } else {
                lines << line;
            }
        }
        QString preview = lines.join(QLatin1Char('\n')).trimmed();
        if (preview.isEmpty() && !pictures.isEmpty())
            preview = QStringLiteral("🖼 ") + QString::number(pictures.size()) + QStringLiteral(" hình ảnh");
        const QList<uint> points = preview.toUcs4();
        if (points.size() > 120)
            preview = QString::fromUcs4(reinterpret_cast<const char32_t *>(points.constData()), 120) + QStringLiteral("…");
        if (!preview.isEmpty())
            meta.insert(QStringLiteral("desc_preview"), preview);
        if (added)
            meta.insert(QStringLiteral("added"), true);
        const QString content = (added ? QStringLiteral("📋 Bạn đã được thêm vào nhiệm vụ: \"")
                                       : QStringLiteral("📋 Bạn được giao nhiệm vụ mới: \""))
                                + title + QLatin1Char('"');
        if (auto err = ctx.store.insert(QStringLiteral("messages"),
                                        QJsonObject{{QStringLiteral("group_id"), dm.value},
                                                    {QStringLiteral("sender_id"), ctx.caller.uid},
                                                    {QStringLiteral("content"), content},
                                                    {QStringLiteral("content_type"), QStringLiteral("text")},
                                                    {QStringLiteral("metadata"), meta}}))
            return err;
        answer(out, QStringLiteral("ok"));
        return std::nullopt;
    };
}

// A procedure of a kept task, or, for any other id, the card answer registered before it.
void overTasks(QHash<QString, Procedure> &procedures, const QString &name, QStringList params, QStringList optional,
               std::function<MaybeError(RpcContext &, const QJsonObject &, RpcResult &)> body)
{
    const Procedure card = procedures.value(name);
    Procedure p{params, optional, false, body};
    if (card.body)
        p.body = [card, body](RpcContext &ctx, const QJsonObject &args, RpcResult &out) {
            return taskOf(ctx, args) ? body(ctx, args, out) : card.body(ctx, args, out);
        };
    procedures.insert(name, p);
}

} // namespace

void addTaskDeadlineProcedures(QHash<QString, Procedure> &procedures)
{
    const QString pTask = QStringLiteral("p_task_id");
    const QString pMessage = QStringLiteral("p_message_id");
    overTasks(procedures, QStringLiteral("confirm_task_deadline"), {pTask, pMessage, QStringLiteral("p_report_done")},
              {pMessage, QStringLiteral("p_report_done")}, confirmDeadline);
    overTasks(procedures, QStringLiteral("request_task_extension"),
              {pTask, QStringLiteral("p_new_due"), QStringLiteral("p_reason"), pMessage}, {pMessage}, requestExtension);
    overTasks(procedures, QStringLiteral("decide_task_extension"), {pTask, QStringLiteral("p_approve"), pMessage},
              {pMessage}, decideExtension);
    overTasks(procedures, QStringLiteral("cancel_task_extension"), {pTask}, {}, cancelExtension);
    overTasks(procedures, QStringLiteral("remind_task_member"), {pTask, QStringLiteral("p_member_id")}, {}, remindMember);
    overTasks(procedures, QStringLiteral("send_task_invite"), {pTask, QStringLiteral("p_member_id"), QStringLiteral("p_added")},
              {QStringLiteral("p_added")}, sendTaskInvite(procedures.value(QStringLiteral("create_dm_group"))));
}

} // namespace kv::devbackend
