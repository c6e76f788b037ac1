// The assistant bridge's two heavy paths: a client reading a full replay (40 events, each followed by the
// 256 KiB pad, about 10 MiB), and the bridge writing one event to 20 open streams.
#include "features/assistant/client/agent_events.h"
#include "features/assistant/runtime/bridge_protocol.h"
#include "features/assistant/runtime/local_agent_bridge.h"

#include <QCoreApplication>
#include <QHostAddress>
#include <QTcpSocket>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

using namespace kv::assistant;

namespace {

QByteArray replayBytes()
{
    QByteArray out = QByteArray(bridge::kConnected) + bridge::flushPad();
    for (int i = 1; i <= bridge::kKeptEvents; ++i) {
        bridge::ReplyEvent e;
        e.text = QStringLiteral("Trả lời số %1: ").arg(i) + QString(400, QLatin1Char('a'));
        e.conv = QStringLiteral("c1");
        e.ctxUsed = 1000 * i;
        e.ctxWindow = 200000;
        out += bridge::eventWireText(bridge::replyJson(e, i));
    }
    return out;
}

// Fed in 64 KiB pieces, as a socket delivers them.
void BM_ParseReplay(benchmark::State &state)
{
    const QByteArray bytes = replayBytes();
    for (auto _ : state) {
        SseEventAssembler assembler;
        int events = 0;
        const auto sink = [&](const QByteArray &text) {
            if (parseAgentEvent(text))
                ++events;
        };
        for (qsizetype at = 0; at < bytes.size(); at += 64 * 1024)
            assembler.feed(QByteArrayView(bytes).sliced(at, std::min<qsizetype>(64 * 1024, bytes.size() - at)), sink);
        assembler.finish(sink);
        if (events != bridge::kKeptEvents)
            state.SkipWithError("events lost");
    }
    state.counters["MiB"] = double(bytes.size()) / (1024.0 * 1024.0);
}
BENCHMARK(BM_ParseReplay)->Unit(benchmark::kMillisecond);

// The time of one broadcast, the writes to every stream included (reading them back is not timed).
void BM_BroadcastTo20Streams(benchmark::State &state)
{
    QTemporaryDir wd;
    LocalAgentBridge bridge;
    const auto started = bridge.start(std::nullopt, wd.path());
    std::vector<std::unique_ptr<QTcpSocket>> clients;
    for (int i = 0; i < 20; ++i) {
        auto s = std::make_unique<QTcpSocket>();
        s->connectToHost(QHostAddress::LocalHost, quint16(*bridge.port()));
        s->waitForConnected();
        s->write("GET /events?t=" + started.value().token.toUtf8() + " HTTP/1.1\r\n\r\n");
        s->flush();
        clients.push_back(std::move(s));
    }
    while (bridge.openStreamCount() < 20)
        QCoreApplication::processEvents();
    bridge::ReplyEvent e;
    e.text = QStringLiteral("xin chào");
    e.conv = QStringLiteral("c1");
    for (auto _ : state) {
        bridge.emitReplyForTesting(e);
        state.PauseTiming();
        // Let the streams drain so the next event does not queue behind this one.
        for (int turn = 0; turn < 50; ++turn) {
            QCoreApplication::processEvents();
            for (auto &c : clients)
                c->readAll();
        }
        state.ResumeTiming();
    }
}
BENCHMARK(BM_BroadcastTo20Streams)->Unit(benchmark::kMicrosecond)->Iterations(200);

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
