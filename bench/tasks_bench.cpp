// The task list: a load of 1,000 tasks (300 people, 5,000 subtasks, comment meta) from the answers' bytes
// into the list model, and live comment inserts that each move a row of a 1,000-task list.
#include "features/tasks/providers/task_list_loader.h"
#include "features/tasks/providers/tasks_notifier.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <benchmark/benchmark.h>

using namespace kv;

namespace {

// Times two paths of the task list: a whole load from JSON bytes, and single comment inserts into
// a list that is already full. makeAnswers writes four related answers whose ids match through
// uuid, and answerBytes keeps them for both benchmarks. parse turns the bytes into arrays,
// buildTaskList joins them and adoptLoad hands the result to the notifier. The load benchmark
// repeats that whole path in each iteration, while the insert benchmark runs it once untimed and
// then keeps changing the same list.
QString uuid(int kind, int n)
{
    return QStringLiteral("%1-0000-4000-8000-%2").arg(kind, 8, 16, QLatin1Char('0')).arg(n, 12, 10, QLatin1Char('0'));
}

// Counts back from a fixed 08:00 UTC base, so a negative argument gives a later time: -3600 is
// 09:00 that day.
QString timeText(qint64 secondsAgo)
{
    return QDateTime(QDate(2025, 3, 10), QTime(8, 0), Qt::UTC).addSecs(-secondsAgo).toString(Qt::ISODateWithMs);
}

// The members share one type and makeAnswers fills them by position, so a changed order here would
// still compile and mix up the answers.
struct AnswerBytes
{
    QByteArray tasks, profiles, subtasks, meta;
};

AnswerBytes makeAnswers()
{
    QJsonArray tasks, profiles, subtasks, meta;
    for (int p = 0; p < 300; ++p)
        profiles.append(QJsonObject{{QStringLiteral("id"), uuid(0xa, p)},
                                    {QStringLiteral("display_name"), QStringLiteral("Người %1").arg(p)},
                                    {QStringLiteral("avatar_url"), QStringLiteral("https://cdn.example/a/%1.png").arg(p)}});
    for (int t = 0; t < 1000; ++t) {
        // Person numbers wrap at 300, so each has a profile: task 299 is created by person 299 and
        // assigned to persons 0 and 6. Due times run from the base to 49 hours after it, while
        // creation times go back ten minutes a task.
        tasks.append(QJsonObject{{QStringLiteral("id"), uuid(0xd, t)},
                                 {QStringLiteral("title"), QStringLiteral("Nhiệm vụ số %1").arg(t)},
                                 {QStringLiteral("description"), QStringLiteral("Mô tả\n\n![](https://cdn.example/i/%1.png)").arg(t)},
                                 {QStringLiteral("status"), t % 4 == 0 ? QStringLiteral("done") : QStringLiteral("in_progress")},
                                 {QStringLiteral("priority"), QStringLiteral("medium")},
                                 {QStringLiteral("created_by"), uuid(0xa, t % 300)},
                                 {QStringLiteral("assigned_by"), uuid(0xa, t % 300)},
                                 {QStringLiteral("assigned_by_ids"), QJsonArray{uuid(0xa, t % 300)}},
                                 {QStringLiteral("assigned_to"), uuid(0xa, (t + 1) % 300)},
                                 {QStringLiteral("assigned_to_ids"), QJsonArray{uuid(0xa, (t + 1) % 300), uuid(0xa, (t + 7) % 300)}},
                                 {QStringLiteral("due_date"), timeText(-3600 * (t % 50))},
                                 {QStringLiteral("created_at"), timeText(t * 600)},
                                 {QStringLiteral("updated_at"), timeText(t * 300)}});
        // For these tasks t * 97 stays below 100000 (task 999 gives 96,903), so the last_at times
        // are all distinct and none is after the base.
        meta.append(QJsonObject{{QStringLiteral("task_id"), uuid(0xd, t)},
                                {QStringLiteral("last_content"), QStringLiteral("Bình luận mới nhất %1").arg(t)},
                                {QStringLiteral("last_author"), QStringLiteral("Người %1").arg(t % 300)},
                                {QStringLiteral("last_at"), timeText(t * 97 % 100000)},
                                {QStringLiteral("unread_count"), t % 3}});
        // Numbering by t * 5 + s keeps subtask ids unique: task 2 gets 10 to 14, of which 10, 12
        // and 14 are done.
        for (int s = 0; s < 5; ++s)
            subtasks.append(QJsonObject{{QStringLiteral("id"), uuid(0xe, t * 5 + s)},
                                        {QStringLiteral("task_id"), uuid(0xd, t)},
                                        {QStringLiteral("done"), s % 2 == 0}});
    }
    auto bytes = [](const QJsonArray &a) { return QJsonDocument(a).toJson(QJsonDocument::Compact); };
    return {bytes(tasks), bytes(profiles), bytes(subtasks), bytes(meta)};
}

const AnswerBytes &answerBytes()
{
    // Built on the first call and then kept. Both benchmarks make their call before the timed
    // loop, so building the answers is not measured.
    static const AnswerBytes bytes = makeAnswers();
    return bytes;
}

TaskListAnswers parse(const AnswerBytes &b)
{
    return {QJsonDocument::fromJson(b.tasks).array(), QJsonDocument::fromJson(b.profiles).array(),
            QJsonDocument::fromJson(b.subtasks).array(), QJsonDocument::fromJson(b.meta).array()};
}

void BM_LoadThousandTasksIntoTheModel(benchmark::State &state)
{
    const AnswerBytes &bytes = answerBytes();
    for (auto _ : state) {
        // Lives for one iteration, so its construction and destruction are timed along with the
        // parse, the build and the adoption.
        TasksNotifier list(Ref(), uuid(0xa, 1));
        list.adoptLoad(buildTaskList(parse(bytes), {}));
        benchmark::DoNotOptimize(list.rowCount());
    }
}
BENCHMARK(BM_LoadThousandTasksIntoTheModel)->Unit(benchmark::kMillisecond);

void BM_LiveCommentInserts(benchmark::State &state)
{
    const QString me = uuid(0xa, 1);
    TasksNotifier list(Ref(), me);
    list.adoptLoad(buildTaskList(parse(answerBytes()), {}));
    // Raised before each use and passed negated to timeText, so the first comment is one second
    // after the base, later than every last_at in the load, and each following one is newer still.
    qint64 second = 0;
    // Picks the task: 389 and 1000 share no factor, so 1,000 steps reach each task once, in the
    // order 0, 389, 778, 167 and so on.
    int i = 0;
    for (auto _ : state) {
        // Each comment is the newest: its task moves to the top of the open tasks.
        const QJsonObject record{{QStringLiteral("task_id"), uuid(0xd, (i * 389) % 1000)},
                                 {QStringLiteral("user_id"), me},
                                 {QStringLiteral("content"), QStringLiteral("Cập nhật %1").arg(i)},
                                 {QStringLiteral("created_at"), timeText(-(++second))}};
        list.onCommentInsert(record);
        ++i;
    }
    state.SetItemsProcessed(state.iterations());
}
// The fixed count makes exactly one pass over the 1,000 tasks; a larger one would return to tasks
// that already had a live comment.
BENCHMARK(BM_LiveCommentInserts)->Iterations(1000)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
