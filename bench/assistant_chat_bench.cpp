// The assistant chat's two paths that run while a person waits: rendering a 50 KB reply's Markdown to
// HTML, and a save of 50 sessions of 200 messages — what the UI thread does (hand over a copy of the
// sessions) apart from the background encode and write (reported as `encode_write`, with the value's
// size).
#include "features/assistant/chat/agent_markdown.h"
#include "features/assistant/chat/agent_session_store.h"

#include <QCoreApplication>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

using namespace kv::assistant;

namespace {

// Builds two fixed inputs, a long Markdown reply and a large list of sessions, and times rendering
// the one and saving the other. The two save benchmarks make the same save() call on the same
// data. The first stops the clock before waiting on the returned future, the second waits with the
// clock running, so the gap between them is the background work. Both write to a temporary
// directory under one key, so later passes save over the earlier value.
QString reply50k()
{
    const QString block = QStringLiteral(
        "## Kết quả\n\nĐây là **đoạn văn** có `mã ngắn`, một [liên kết](https://e.example/a) và ~~gạch~~.\n"
        "- mục một\n- mục hai với https://e.example/b\n\n| cột | giá trị |\n|---|---|\n| a | 1 |\n| b | 2 |\n\n"
        "```cpp\nint main() {\n    return 0;\n}\n```\n> trích dẫn một dòng\n> dòng hai\n\n");
    QString text;
    // The size is counted in UTF-8 bytes, not in QString's UTF-16 units, which would count the
    // accented text as shorter. Whole blocks are added, so the result ends a little over 51,200
    // bytes.
    while (text.toUtf8().size() < 50 * 1024)
        text += block;
    return text;
}

QList<AgentSession> sessions50x200()
{
    QList<AgentSession> list;
    const QDateTime now = QDateTime::currentDateTime();
    for (int s = 0; s < 50; ++s) {
        AgentSession session;
        // The index is padded to 12 digits to keep the id in UUID form: s = 7 ends in
        // 000000000007.
        session.id = QStringLiteral("00000000-0000-4000-8000-%1").arg(s, 12, 10, QLatin1Char('0'));
        session.title = QStringLiteral("Phiên %1").arg(s);
        session.createdAt = now;
        for (int m = 0; m < 200; ++m)
            session.messages.append(AgentMessage{QStringLiteral("a_%1").arg(m), m % 2 == 0,
                                                 QStringLiteral("Tin nhắn số %1 với một đoạn văn vừa phải để giống thật: "
                                                                "Agent đã sửa tệp, chạy thử và báo kết quả.").arg(m),
                                                 {}, now, m});
        list.append(session);
    }
    return list;
}

void BM_MarkdownReply50k(benchmark::State &state)
{
    const QString text = reply50k();
    for (auto _ : state)
        benchmark::DoNotOptimize(agentMarkdownHtml(text, false));
    state.counters["bytes"] = double(text.toUtf8().size());
}
BENCHMARK(BM_MarkdownReply50k)->Unit(benchmark::kMillisecond);

void BM_SaveUiThread(benchmark::State &state)
{
    QTemporaryDir dir;
    const AgentSessionStore store(dir.path());
    const QList<AgentSession> sessions = sessions50x200();
    for (auto _ : state) {
        QFuture<bool> done = store.save(QStringLiteral("agent_sessions_v1_bench"), sessions);
        // The wait is untimed but still needed: without it the next save would start while this
        // one is running and compete with it.
        state.PauseTiming();
        done.waitForFinished();
        state.ResumeTiming();
    }
}
// The count is fixed because the library otherwise picks it from the timed part alone, and the
// untimed waits could then make the run very long.
BENCHMARK(BM_SaveUiThread)->Unit(benchmark::kMicrosecond)->Iterations(20);

void BM_SaveEncodeWrite(benchmark::State &state)
{
    QTemporaryDir dir;
    const AgentSessionStore store(dir.path());
    const QList<AgentSession> sessions = sessions50x200();
    for (auto _ : state) {
        QFuture<bool> done = store.save(QStringLiteral("agent_sessions_v1_bench"), sessions);
        done.waitForFinished();
    }
    // Encoded once more after the loop, where the clock has stopped, just to report the size.
    state.counters["value_bytes"] = double(AgentSessionStore::encode(sessions).size());
}
BENCHMARK(BM_SaveEncodeWrite)->Unit(benchmark::kMillisecond)->Iterations(10);

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
