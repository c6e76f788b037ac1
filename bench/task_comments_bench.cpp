// A task's comment thread: the first load of 2,000 comments with their authors and attachment lists, from
// the answer's bytes into the thread's list model.
#include "features/tasks/comments/task_comments_notifier.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <benchmark/benchmark.h>

using namespace kv;

namespace {

// Measures how long a comment thread takes to turn one JSON answer into list rows. makeAnswer
// builds the bytes once, ahead of the timed loop, from values that depend on the row number alone,
// so repeated runs read the same input. Each iteration takes a fresh container and notifier, feeds
// in the parsed rows and drops both, with the clock running for the parse, the delivery and the
// row count. uuid gives equal ids for equal arguments, which ties rows to their task, authors and
// parents.
QString uuid(int kind, int n)
{
    return QStringLiteral("%1-0000-4000-8000-%2").arg(kind, 8, 16, QLatin1Char('0')).arg(n, 12, 10, QLatin1Char('0'));
}

QByteArray makeAnswer(int count)
{
    QJsonArray rows;
    const QDateTime start(QDate(2025, 3, 1), QTime(8, 0), Qt::UTC);
    for (int i = 0; i < count; ++i) {
        // The 40 authors take turns. From row 5 on, every fifth row answers the one before it: row
        // 5 has row 4 as its parent, while row 0 has no row to answer. Row 7 is created at
        // 08:07:00 and edited at 08:07:30. Rows without a parent or an edit carry null under the
        // key instead of leaving it out.
        QJsonObject row{{QStringLiteral("id"), uuid(0xc, i)},
                        {QStringLiteral("task_id"), uuid(0xd, 1)},
                        {QStringLiteral("user_id"), uuid(0xa, i % 40)},
                        {QStringLiteral("content"), QStringLiteral("Bình luận số %1 @Người %2\u200b xem giúp https://x.example/%1").arg(i).arg(i % 40)},
                        {QStringLiteral("created_at"), start.addSecs(i * 60).toString(Qt::ISODateWithMs)},
                        {QStringLiteral("parent_id"), i % 5 == 0 && i > 0 ? QJsonValue(uuid(0xc, i - 1)) : QJsonValue()},
                        {QStringLiteral("likes"), QJsonArray{uuid(0xa, (i + 1) % 40), uuid(0xa, (i + 2) % 40)}},
                        {QStringLiteral("edited"), i % 7 == 0},
                        {QStringLiteral("edited_at"), i % 7 == 0 ? QJsonValue(start.addSecs(i * 60 + 30).toString(Qt::ISODateWithMs)) : QJsonValue()},
                        {QStringLiteral("profiles"), QJsonObject{{QStringLiteral("id"), uuid(0xa, i % 40)},
                                                                 {QStringLiteral("display_name"), QStringLiteral("Người %1").arg(i % 40)},
                                                                 {QStringLiteral("avatar_url"), QStringLiteral("https://cdn.example/a/%1.png").arg(i % 40)}}}};
        if (i % 3 == 0) {
            const QJsonArray files{QJsonObject{{QStringLiteral("url"), QStringLiteral("https://cdn.example/f/%1.png").arg(i)},
                                               {QStringLiteral("type"), QStringLiteral("image")},
                                               {QStringLiteral("name"), QStringLiteral("anh_%1.png").arg(i)},
                                               {QStringLiteral("mime"), QStringLiteral("image/png")},
                                               {QStringLiteral("size"), QStringLiteral("123456")}}};
            // The list goes in as JSON text inside a string, not as a nested array, so its quotes
            // are escaped in the answer.
            row.insert(QStringLiteral("image_url"), QString::fromUtf8(QJsonDocument(files).toJson(QJsonDocument::Compact)));
        }
        rows.append(row);
    }
    return QJsonDocument(rows).toJson(QJsonDocument::Compact);
}

void BM_FirstLoad2000(benchmark::State &state)
{
    const QByteArray answer = makeAnswer(2000);
    for (auto _ : state) {
        state.PauseTiming();
        // A new container for each iteration keeps every measured load a first load.
        auto container = std::make_unique<ProviderContainer>();
        // The same id as the task_id that makeAnswer writes in each row.
        std::shared_ptr<TaskCommentsNotifier> thread = container->read(taskCommentsProvider(uuid(0xd, 1)));
        state.ResumeTiming();
        thread->deliver(TaskCommentsNotifier::readRows(answer));
        benchmark::DoNotOptimize(thread->rowCount());
        state.PauseTiming();
        // The local reference goes before the container it was read from, while the clock is
        // stopped, so teardown is not counted.
        thread.reset();
        container.reset();
        state.ResumeTiming();
    }
    state.counters["bytes"] = double(answer.size());
}
BENCHMARK(BM_FirstLoad2000)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
