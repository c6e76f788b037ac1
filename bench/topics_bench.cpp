// Topic threads: deriving a thread of 500 comments from a list of 5,000 messages after one live insert,
// and the composer's style ranges of a 4,000-character text per keystroke.
#include "features/topics/composer/topic_mentions.h"
#include "features/topics/thread/topic_thread.h"

#include <QJsonObject>
#include <QTimeZone>

#include <benchmark/benchmark.h>

using namespace kv;

namespace {

// Builds a message from JSON, as it would arrive from outside. Timestamps advance one second per
// index, so a higher index is a newer message, and an empty replyTo leaves the reply_to key out
// altogether.
Message row(int i, const QString &replyTo)
{
    QJsonObject r{{QStringLiteral("id"), QStringLiteral("m%1").arg(i)},
                  {QStringLiteral("group_id"), QStringLiteral("g")},
                  {QStringLiteral("sender_id"), QStringLiteral("u%1").arg(i % 7)},
                  {QStringLiteral("content"), QStringLiteral("tin nhắn số %1").arg(i)},
                  {QStringLiteral("created_at"), QDateTime::fromMSecsSinceEpoch(1'700'000'000'000 + qint64(i) * 1000, Qt::UTC)
                                                     .toString(Qt::ISODateWithMs)}};
    if (!replyTo.isEmpty())
        r.insert(QStringLiteral("reply_to"), replyTo);
    return *Message::fromJson(r);
}

void threadAfterLiveInsert(benchmark::State &state)
{
    QList<Message> newestFirst;
    // Counts down so that the newest message comes first. Every tenth index replies to m0: 5000 /
    // 10 gives 500 comments.
    for (int i = 5000; i > 0; --i)
        newestFirst.append(row(i, i % 10 == 0 ? QStringLiteral("m0") : QString()));
    const Message root = row(0, {});
    // Ids from 6000 cannot collide with m1 to m5000, and their later timestamps keep the list
    // newest first.
    int next = 6000;
    for (auto _ : state) {
        state.PauseTiming();
        newestFirst.prepend(row(next++, QStringLiteral("m0")));
        // Dropping the oldest message keeps the list at 5,000 however many iterations run.
        newestFirst.removeLast();
        state.ResumeTiming();
        TopicThread t = deriveTopicThread(newestFirst, root);
        benchmark::DoNotOptimize(t);
    }
}
BENCHMARK(threadAfterLiveInsert)->Unit(benchmark::kMicrosecond);

void styleRangesPerKeystroke(benchmark::State &state)
{
    QString text;
    while (text.size() < 4000)
        text += QStringLiteral("Xin **chào** @Tất cả, đây là *ý kiến* về __giao diện__ và ~~lỗi~~ cũ. ");
    text.truncate(4000);
    // In the first sentence '@' sits at offset 13 and the comma at 20, so the range covers "@Tất
    // cả" with its end exclusive.
    const QList<MentionRange> mentions{{13, 20}};
    for (auto _ : state) {
        text.append(QLatin1Char('a'));
        benchmark::DoNotOptimize(topics::styleRanges(text, mentions));
        // Back to 4,000 characters, so each pass styles 4,001 and the text does not grow with the
        // iteration count.
        text.chop(1);
    }
}
BENCHMARK(styleRangesPerKeystroke)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
