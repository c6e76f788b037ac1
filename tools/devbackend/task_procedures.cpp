// The task list's procedures: the latest comment and unread count of every task the caller may read, and
// the caller's read mark of a task's comments.
#include "rpc_procedures.h"

#include "iso_time.h"
#include "table_store.h"

namespace kv::devbackend {

namespace {

const QString kTasks = QStringLiteral("tasks");
const QString kComments = QStringLiteral("task_comments");
const QString kReads = QStringLiteral("task_comment_reads");

// Gives the same false for a task that doesn't exist and for one whose select policy denies the
// caller, so a caller of this function can't tell the two apart.
bool canReadTask(RpcContext &ctx, const QJsonValue &taskId)
{
    const QJsonObject *task = ctx.store.find(kTasks, QJsonObject{{QStringLiteral("id"), taskId}});
    return task && ctx.store.allows(ctx.caller, *ctx.store.table(kTasks), QStringLiteral("select"), *task);
}

// The names here are the keys that getTaskCommentMeta puts into each row, so a column added or
// renamed in one place has to change in the other.
QList<ColumnDef> commentMetaColumns()
{
    const QList<QPair<const char *, const char *>> columns{
        {"task_id", "uuid"}, {"last_content", "text"}, {"last_author", "text"}, {"last_at", "timestamptz"},
        {"unread_count", "bigint"}};
    QList<ColumnDef> out;
    for (const auto &[name, type] : columns) {
        ColumnDef c;
        c.name = QString::fromLatin1(name);
        c.type = QString::fromLatin1(type);
        out << c;
    }
    return out;
}

// One row per readable task with comments: the newest comment (its text, its author's display name, its
// time) and how many comments of other people came after the caller's read mark (all of them without one).
MaybeError getTaskCommentMeta(RpcContext &ctx, const QJsonObject &, RpcResult &out)
{
    const QString uid = ctx.caller.uid;
    // The caller's marks by task id. A mark whose time can't be parsed counts as time 0, so later
    // comments of others stay unread rather than being hidden.
    QHash<QString, qint64> readAt;
    for (const QJsonObject &r : ctx.store.rows(kReads))
        if (r.value(QStringLiteral("user_id")).toString() == uid)
            readAt.insert(r.value(QStringLiteral("task_id")).toString(),
                          parseTimestamp(r.value(QStringLiteral("last_read_at")).toString()).value_or(0));
    struct Meta
    {
        QJsonObject latest;
        // Lies below the 0 that an unparsable created_at gets, so a task whose only comment has a
        // bad time still gets that comment as its latest.
        qint64 latestAt = -1;
        qint64 unread = 0;
    };
    // Remembers the verdict for each task, so that the policy is evaluated once per task and not
    // once per comment.
    QHash<QString, bool> readable;
    QHash<QString, Meta> metas;
    // A QHash iterates in no fixed order; this list keeps the tasks in the order in which their
    // first comments turn up in the store.
    QStringList order;
    for (const QJsonObject &c : ctx.store.rows(kComments)) {
        const QString taskId = c.value(QStringLiteral("task_id")).toString();
        auto known = readable.constFind(taskId);
        if (known == readable.cend())
            known = readable.insert(taskId, canReadTask(ctx, taskId));
        if (!*known)
            continue;
        const qint64 at = parseTimestamp(c.value(QStringLiteral("created_at")).toString()).value_or(0);
        if (!metas.contains(taskId))
            order << taskId;
        Meta &m = metas[taskId];
        // With equal times the row that comes later in the table wins.
        if (at >= m.latestAt) {
            m.latest = c;
            m.latestAt = at;
        }
        const auto mark = readAt.constFind(taskId);
        // The comparison is strict: a comment made exactly at the mark's time counts as read. The
        // caller's own comments are never unread, though they can be the latest one.
        if (c.value(QStringLiteral("user_id")).toString() != uid && (mark == readAt.cend() || at > *mark))
            ++m.unread;
    }
    for (const QString &taskId : order) {
        const Meta &m = metas.value(taskId);
        // An author without a profile leaves last_author null; the task's row is still returned.
        const QJsonObject *author =
            ctx.store.find(QStringLiteral("profiles"), QJsonObject{{QStringLiteral("id"), m.latest.value(QStringLiteral("user_id"))}});
        out.rows << QJsonObject{{QStringLiteral("task_id"), taskId},
                                {QStringLiteral("last_content"), m.latest.value(QStringLiteral("content"))},
                                {QStringLiteral("last_author"), author ? author->value(QStringLiteral("display_name")) : QJsonValue()},
                                {QStringLiteral("last_at"), m.latest.value(QStringLiteral("created_at"))},
                                {QStringLiteral("unread_count"), m.unread}};
    }
    return std::nullopt;
}

// The caller's comments of the task read now; refused for a task the caller may not read.
MaybeError markTaskRead(RpcContext &ctx, const QJsonObject &args, RpcResult &)
{
    const QJsonValue taskId = args.value(QStringLiteral("p_task_id"));
    // A missing argument is undefined, not a string, and so ends in the same refusal as an unknown
    // or unreadable task.
    if (!taskId.isString() || !canReadTask(ctx, taskId))
        return procedureRefusal(QStringLiteral("not a task of the caller"));
    // Task and user together identify a mark. A repeated call finds the existing row and moves
    // only its time, which keeps one mark per pair; the first call inserts the key and the time as
    // a new row.
    const QJsonObject key{{QStringLiteral("task_id"), taskId}, {QStringLiteral("user_id"), ctx.caller.uid}};
    const QJsonObject mark{{QStringLiteral("last_read_at"), nowTimestamp()}};
    if (ctx.store.find(kReads, key))
        return ctx.store.update(kReads, key, mark);
    QJsonObject row = key;
    row.insert(QStringLiteral("last_read_at"), mark.value(QStringLiteral("last_read_at")));
    return ctx.store.insert(kReads, row);
}

} // namespace

void addTaskProcedures(QHash<QString, Procedure> &procedures)
{
    // Only the procedure that returns rows declares result columns; mark_task_read leaves its
    // result untouched and names its one argument instead.
    procedures.insert(QStringLiteral("get_task_comment_meta"), {{}, {}, false, getTaskCommentMeta, commentMetaColumns()});
    procedures.insert(QStringLiteral("mark_task_read"), {{QStringLiteral("p_task_id")}, {}, false, markTaskRead});
}

} // namespace kv::devbackend
