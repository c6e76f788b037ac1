// The chat room's list work on the user-interface thread:
//  - rows (dividers, runs) and reader placement for 10,000 loaded messages and 50 readers;
//  - one live message at the newest end of that list through the row model (diff applied as inserts);
//  - parsing 1,000 message texts with links and mentions.
#include "features/chat/bubbles/linkable_text.h"
#include "features/chat/providers/messages_notifier.h"
#include "features/chat/room/chat_row_model.h"
#include "features/chat/room/chat_rows.h"

#include <QCoreApplication>
#include <QJsonObject>

#include <benchmark/benchmark.h>

using namespace kv;

namespace {

constexpr int kMessages = 10000;
constexpr int kReaders = 50;

Message makeMessage(int i, qint64 baseMs)
{
    // Runs of a few messages per sender, a long gap now and then, several days in all.
    const qint64 at = baseMs + qint64(i) * 90000 + qint64(i / 97) * 3 * 3600000;
    const QJsonObject row{{QStringLiteral("id"), QStringLiteral("m%1").arg(i, 6, 10, QLatin1Char('0'))},
                          {QStringLiteral("group_id"), QStringLiteral("g")},
                          {QStringLiteral("sender_id"), QStringLiteral("u%1").arg((i / 3) % kReaders)},
                          {QStringLiteral("content"), QStringLiteral("tin nhắn số %1").arg(i)},
                          {QStringLiteral("content_type"), QStringLiteral("text")},
                          {QStringLiteral("created_at"), QDateTime::fromMSecsSinceEpoch(at, Qt::UTC).toString(Qt::ISODateWithMs)}};
    return *Message::fromJson(row);
}

QList<Message> messages(int n)
{
    const qint64 base = QDateTime(QDate(2025, 3, 1), QTime(8, 0)).toMSecsSinceEpoch();
    QList<Message> out;
    out.reserve(n);
    for (int i = 0; i < n; ++i)
        out << makeMessage(i, base);
    return out;
}

QList<MemberRead> readers(const QList<Message> &list)
{
    QList<MemberRead> out;
    for (int r = 0; r < kReaders; ++r) {
        MemberRead m;
        m.userId = QStringLiteral("u%1").arg(r);
        m.displayName = m.userId;
        m.lastReadAt = list[list.size() - 1 - r * 7].createdAt();
        out << m;
    }
    return out;
}

void BM_RowsAndReadMap(benchmark::State &state)
{
    const QList<Message> list = messages(kMessages);
    const MessageAt at = [&list](int pos) -> const Message & { return list[pos]; };
    ReadPlacementInput reads;
    reads.userId = QStringLiteral("u0");
    reads.readers = readers(list);
    ChatRowsInput in;
    in.userId = reads.userId;
    for (auto _ : state) {
        std::vector<ChatRow> rows = buildChatRows(kMessages, at, in);
        ReadPlacement placed = placeReaders(kMessages, at, reads);
        benchmark::DoNotOptimize(rows.data());
        benchmark::DoNotOptimize(placed.newestOwnId);
    }
}
BENCHMARK(BM_RowsAndReadMap)->Unit(benchmark::kMillisecond);

void BM_LiveInsertThroughRowModel(benchmark::State &state)
{
    QList<Message> list = messages(kMessages + 2000);
    QList<Message> loaded = list.mid(0, kMessages);
    std::reverse(loaded.begin(), loaded.end());
    MessagesNotifier notifier(Ref(), QStringLiteral("g"));
    notifier.setList(loaded);
    ChatRowModel model;
    ChatRowModel::Settings s;
    s.userId = QStringLiteral("u0");
    s.readers = readers(list.mid(0, kMessages));
    model.setSettings(s);
    if (state.range(0))
        model.setSource(&notifier);
    int next = kMessages;
    for (auto _ : state) {
        notifier.insertByTime(list[next++]); // the model follows through messagesChanged
        if (next == list.size())
            state.SkipWithError("ran out of prepared messages");
    }
    benchmark::DoNotOptimize(model.rowCount());
}
// Arg 0: the message list alone (its own share of the time); arg 1: with the row model following it.
BENCHMARK(BM_LiveInsertThroughRowModel)->Unit(benchmark::kMicrosecond)->Iterations(1000)->Arg(0)->Arg(1);

void BM_ParseLinkable1000(benchmark::State &state)
{
    QStringList texts;
    const QString z(QChar(0x200B));
    for (int i = 0; i < 1000; ++i)
        texts << QStringLiteral("Chào @Nguyễn Văn An%1 xem https://kestrovane.local/tai-lieu/%2, rồi báo @all%1 nhé %2").arg(z).arg(i);
    for (auto _ : state) {
        for (const QString &t : texts)
            benchmark::DoNotOptimize(parseLinkable(t));
    }
}
BENCHMARK(BM_ParseLinkable1000)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
