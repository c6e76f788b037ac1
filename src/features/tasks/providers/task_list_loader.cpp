/*
 * Reads the signed-in user's tasks from the backend and joins them into the sorted list the app
 * shows, in two separable steps. fetchTaskListAnswers does the network part: the task rows come
 * first, because the ids found in them decide which profiles and subtasks to ask for, and those
 * reads then run together with the comment meta. buildTaskList does the rest without any request:
 * it indexes the raw answers by id, builds a task per row and sorts the result. TaskListAnswers
 * carries the raw rows from one step to the other. Long id lists are split into several queries
 * whose rows are merged again.
 */
#include "features/tasks/providers/task_list_loader.h"

#include "models/json_fields.h"
#include "supabase/supabase_client.h"
#include "utils/log.h"

#include <QJsonObject>
#include <QPointer>
#include <QSet>
#include <QUuid>

#include <numeric>
#include <vector>

namespace kv {

namespace {

using supabase::Condition;
using supabase::FilterValue;
using supabase::PostgrestResponse;

const QString kListLoaderLog = QStringLiteral("[tasks] ");

QString textOf(const QJsonObject &o, const char *key)
{
    return json::text(o.value(QLatin1String(key)));
}

// Every value of `values`, in lists of at most kMaxInListValues.
QList<QList<FilterValue>> chunks(const QStringList &values)
{
    // With 250 values the loop starts at 0, 100 and 200 and gives lists of 100, 100 and 50, as
    // mid() stops at the end of the list. No values give no lists, so callers then send no query
    // at all.
    QList<QList<FilterValue>> out;
    for (qsizetype i = 0; i < values.size(); i += kMaxInListValues)
        out.append(supabase::filterValues(values.mid(i, kMaxInListValues)));
    return out;
}

// Runs every query (all started at once) and joins their rows; the first failure fails the whole.
QCoro::Task<Result<QJsonArray>> rowsOfAll(QList<supabase::PostgrestQuery> queries)
{
    // The query list is a by-value parameter, so it lives in the coroutine frame for as long as
    // the answers are awaited.
    std::vector<QCoro::Task<Result<PostgrestResponse>>> running;
    running.reserve(queries.size());
    for (const supabase::PostgrestQuery &q : queries)
        running.push_back(q.execute());
    QJsonArray rows;
    std::optional<Error> failure;
    // Awaited in query order, so the joined rows keep that order whichever answer arrives first. A
    // failure does not end the loop: the remaining tasks are still awaited, and the error kept is
    // the first in query order, not the first in time. With no queries the result is an empty
    // array, which counts as success.
    for (auto &task : running) {
        const Result<PostgrestResponse> r = co_await std::move(task);
        if (!r.ok()) {
            if (!failure)
                failure = r.error();
            continue;
        }
        for (const QJsonValue &row : r.value().data.toArray())
            rows.append(row);
    }
    if (failure)
        co_return *failure;
    co_return rows;
}

// QUuid also reads the form in braces, which has 38 characters; the length test admits only the
// plain 36-character form. fromString answers a null UUID for text it cannot parse, so isNull is
// the test for failure.
bool isUuidText(const QString &text)
{
    return text.size() == 36 && !QUuid::fromString(text).isNull();
}

} // namespace

std::optional<supabase::PostgrestQuery> myTasksQuery(const supabase::SupabaseClient &client, const QString &me)
{
    // The id goes into all five conditions below, so a malformed one is refused here, before any
    // request is built.
    if (!isUuidText(me))
        return std::nullopt;
    const FilterValue mine(me);
    supabase::PostgrestQuery q = client.from(QStringLiteral("tasks"));
    // Scalar columns are compared with eq and the id-array columns with contains.
    // TasksNotifier::recordInvolvesMe tests the same five columns on live records; both must
    // change together, or live updates would add or drop tasks that a reload treats differently.
    q.select()
        .or_({Condition::eq(QStringLiteral("created_by"), mine), Condition::eq(QStringLiteral("assigned_to"), mine),
              Condition::eq(QStringLiteral("assigned_by"), mine),
              Condition::contains(QStringLiteral("assigned_to_ids"), {mine}),
              Condition::contains(QStringLiteral("assigned_by_ids"), {mine})})
        .order(QStringLiteral("created_at"), supabase::Order::Descending);
    return q;
}

QCoro::Task<Result<TaskListAnswers>> fetchTaskListAnswers(QString me)
{
    // The client may go (sign-out, shutdown) while the task read waits: checked again after it.
    const QPointer<supabase::SupabaseClient> client = supabase::supabaseClient();
    // Without a client there is nothing to build a query from, so the load fails before it starts.
    if (!client)
        co_return Error::other(QStringLiteral("Chưa kết nối máy chủ"));
    const std::optional<supabase::PostgrestQuery> tasksQuery = myTasksQuery(*client, me);
    if (!tasksQuery)
        co_return Error::other(QStringLiteral("Mã người dùng không hợp lệ"));
    const Result<PostgrestResponse> tasks = co_await tasksQuery->execute();
    if (!tasks.ok())
        co_return tasks.error();
    // The pointer clears itself when the client is destroyed, and the follow-up queries below are
    // built from it. Going on without this test would dereference null; the load ends as cancelled
    // instead.
    if (!client)
        co_return Error::cancelled();
    TaskListAnswers answers;
    answers.taskRows = tasks.value().data.toArray();
    // No tasks means no people, subtasks or comments to look up, so the other reads are skipped.
    // buildTaskList recognises this case by the empty taskRows.
    if (answers.taskRows.isEmpty())
        co_return answers;

    // `people` keeps the order of first appearance while `seen` makes the repeat test cheap. A
    // user who created 40 of the tasks is asked for once, which keeps the "in" lists short.
    QStringList people;
    QSet<QString> seen;
    QStringList taskIds;
    // Only ids shaped as user ids can have a profile; anything else would fail the whole people read.
    auto addPerson = [&](const QJsonValue &v) {
        if (v.isString() && isUuidText(v.toString()) && !seen.contains(v.toString())) {
            seen.insert(v.toString());
            people.append(v.toString());
        }
    };
    for (const QJsonValue &v : std::as_const(answers.taskRows)) {
        const QJsonObject row = v.toObject();
        addPerson(row.value(QStringLiteral("created_by")));
        addPerson(row.value(QStringLiteral("assigned_to")));
        addPerson(row.value(QStringLiteral("assigned_by")));
        for (const QJsonValue &e : row.value(QStringLiteral("assigned_to_ids")).toArray())
            addPerson(e);
        for (const QJsonValue &e : row.value(QStringLiteral("assigned_by_ids")).toArray())
            addPerson(e);
        // A row without a text id adds no subtask lookup, but it stays in taskRows; buildTaskList
        // decides what becomes of it.
        if (row.value(QStringLiteral("id")).isString())
            taskIds.append(row.value(QStringLiteral("id")).toString());
    }

    QList<supabase::PostgrestQuery> profileQueries;
    for (const QList<FilterValue> &chunk : chunks(people)) {
        supabase::PostgrestQuery q = client->from(QStringLiteral("profiles"));
        q.select(QStringLiteral("id, display_name, avatar_url")).in(QStringLiteral("id"), chunk);
        profileQueries.append(q);
    }
    QList<supabase::PostgrestQuery> subtaskQueries;
    for (const QList<FilterValue> &chunk : chunks(taskIds)) {
        supabase::PostgrestQuery q = client->from(QStringLiteral("task_checklist"));
        q.select(QStringLiteral("id, task_id, done")).in(QStringLiteral("task_id"), chunk);
        subtaskQueries.append(q);
    }
    // All three start before any is awaited.
    QCoro::Task<Result<QJsonArray>> profiles = rowsOfAll(profileQueries);
    QCoro::Task<Result<QJsonArray>> subtasks = rowsOfAll(subtaskQueries);
    QCoro::Task<Result<QJsonArray>> meta = rowsOfAll({client->rpc(QStringLiteral("get_task_comment_meta"))});
    // The three are awaited before any result is judged, so a failed people read is reported only
    // after the other two have finished as well.
    const Result<QJsonArray> profileRows = co_await std::move(profiles);
    const Result<QJsonArray> subtaskRows = co_await std::move(subtasks);
    const Result<QJsonArray> metaRows = co_await std::move(meta);
    if (!profileRows.ok())
        co_return profileRows.error();
    answers.profileRows = profileRows.value();
    // Subtasks and comment meta only decorate a task, so their failure is logged and the list
    // still loads, without those counts and comments.
    if (subtaskRows.ok())
        answers.subtaskRows = subtaskRows.value();
    else
        logLine(kListLoaderLog, QStringLiteral("đọc việc con lỗi (bỏ qua): ") + subtaskRows.error().toString());
    if (metaRows.ok())
        answers.commentMetaRows = metaRows.value();
    else
        logLine(kListLoaderLog, QStringLiteral("get_task_comment_meta lỗi (bỏ qua): ") + metaRows.error().toString());
    co_return answers;
}

TaskListLoad buildTaskList(const TaskListAnswers &answers, const QString &activeTaskId)
{
    TaskListLoad load;
    // Returns with empty caches and noRows set, which lets the caller tell "nothing found" apart
    // from a list whose rows were all skipped.
    if (answers.taskRows.isEmpty()) {
        load.noRows = true;
        return load;
    }
    QHash<QString, MiniProfile> profiles;
    profiles.reserve(answers.profileRows.size());
    for (const QJsonValue &v : answers.profileRows) {
        const QJsonObject p = v.toObject();
        const QJsonValue id = p.value(QStringLiteral("id"));
        if (!id.isString())
            continue;
        const Result<MiniProfile> profile = MiniProfile::fromJson(p);
        // A profile that does not parse still gets an entry under its id with the default display
        // name, so the person stays on the task instead of vanishing from it. `names` is filled
        // from the raw display_name text, not from this fallback.
        profiles.insert(id.toString(), profile.ok() ? profile.value() : MiniProfile(id.toString(), Profile::kDefaultDisplayName));
        load.names.insert(id.toString(), textOf(p, "display_name"));
    }
    for (const QJsonValue &v : answers.subtaskRows) {
        const QJsonObject s = v.toObject();
        const QString taskId = textOf(s, "task_id");
        const QString id = textOf(s, "id");
        if (taskId.isEmpty() || id.isEmpty())
            continue;
        // Keyed by subtask id inside the task's own hash, so a repeated row overwrites its entry
        // and is not counted twice. A `done` that is not a boolean counts as not done.
        load.subtasks[taskId].insert(id, s.value(QStringLiteral("done")).toBool(false));
    }
    QHash<QString, QJsonObject> meta;
    meta.reserve(answers.commentMetaRows.size());
    for (const QJsonValue &v : answers.commentMetaRows) {
        const QJsonObject m = v.toObject();
        const QString taskId = textOf(m, "task_id");
        if (!taskId.isEmpty())
            meta.insert(taskId, m);
    }
    // Gives none both for a column without text and for an id with no profile row, so a missing
    // person leaves the field empty and the task itself stays.
    auto profileOf = [&profiles](const QJsonValue &id) -> std::optional<MiniProfile> {
        if (!id.isString())
            return std::nullopt;
        const auto it = profiles.constFind(id.toString());
        return it == profiles.cend() ? std::nullopt : std::optional<MiniProfile>(*it);
    };
    // Unlike profileOf, this leaves unknown ids out, so the result can be shorter than the id
    // array; the order of the ids is kept.
    auto profilesOf = [&profiles](const QJsonValue &ids) {
        QList<MiniProfile> out;
        for (const QJsonValue &id : ids.toArray()) {
            if (!id.isString())
                continue;
            const auto it = profiles.constFind(id.toString());
            if (it != profiles.cend())
                out.append(*it);
        }
        return out;
    };

    load.tasks.reserve(answers.taskRows.size());
    QSet<QString> listed;
    listed.reserve(answers.taskRows.size());
    for (const QJsonValue &v : answers.taskRows) {
        const QJsonObject row = v.toObject();
        const QString id = textOf(row, "id");
        TaskJoin join;
        // A task without a meta row keeps the join's defaults. For the active task the unread
        // count is forced to 0, since its comments are on screen; otherwise a missing or
        // unreadable count becomes 0.
        if (const auto m = meta.constFind(id); m != meta.cend()) {
            join.lastCommentContent = json::optText(m->value(QStringLiteral("last_content")));
            join.lastCommentAuthor = json::optText(m->value(QStringLiteral("last_author")));
            join.lastCommentAt = Task::wireInstant(m->value(QStringLiteral("last_at")));
            join.commentUnread = id == activeTaskId ? 0 : int(json::optInt(m->value(QStringLiteral("unread_count"))).value_or(0));
        }
        join.creator = profileOf(row.value(QStringLiteral("created_by")));
        join.assignee = profileOf(row.value(QStringLiteral("assigned_to")));
        join.assignees = profilesOf(row.value(QStringLiteral("assigned_to_ids")));
        join.assigner = profileOf(row.value(QStringLiteral("assigned_by")));
        join.assigners = profilesOf(row.value(QStringLiteral("assigned_by_ids")));
        // Counts come from the hash built above: flags true, false, true give a total of 3 with 2
        // done.
        if (const auto subs = load.subtasks.constFind(id); subs != load.subtasks.cend()) {
            join.checklistTotal = int(subs->size());
            for (bool d : *subs)
                join.checklistDone += d ? 1 : 0;
        }
        std::optional<Task> task = Task::fromRow(row, std::move(join));
        // The first row with a given id wins. A later one is dropped and counted in skippedRows
        // like an unreadable row, so each id stands in the list once.
        if (!task || listed.contains(task->id())) {
            ++load.skippedRows;
            logLine(kListLoaderLog, QStringLiteral("bỏ qua một dòng nhiệm vụ không đọc được (id: ") + id + QLatin1Char(')'));
            continue;
        }
        listed.insert(task->id());
        load.tasks.append(std::move(*task));
    }
    // Sorted through an order of indices, so that each task moves once instead of at every swap.
    std::vector<qsizetype> order(size_t(load.tasks.size()));
    std::iota(order.begin(), order.end(), qsizetype(0));
    // The comparator reads the tasks through this pointer while only the indices move, so
    // load.tasks must not change until the sort is over. For an order of 2, 0, 1 the loop below
    // then takes row 2 first, then rows 0 and 1.
    const Task *rows = load.tasks.constData();
    std::sort(order.begin(), order.end(), [rows](qsizetype a, qsizetype b) { return Task::sortsBefore(rows[a], rows[b]); });
    QList<Task> sorted;
    sorted.reserve(load.tasks.size());
    Task *unsorted = load.tasks.data();
    for (const qsizetype i : order)
        sorted.append(std::move(unsorted[i]));
    // The old list now holds only moved-from tasks and has to be replaced before anyone reads it.
    load.tasks = std::move(sorted);
    return load;
}

} // namespace kv
