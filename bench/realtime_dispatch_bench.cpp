// Dispatch of realtime change frames: 10,000 "postgres_changes" frames fed to a client whose channel
// is joined (through a loopback server) with three database-change listeners; reports frames per second.

#include "supabase/realtime/realtime_client.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QHostAddress>
#include <QJsonArray>
#include <QJsonDocument>
#include <QWebSocket>
#include <QWebSocketServer>

using namespace kv::supabase;

namespace {

constexpr int kFrames = 10000;

QString frameText(int i)
{
    const QJsonObject record{{QStringLiteral("id"), QStringLiteral("m-%1").arg(i)},
                             {QStringLiteral("group_id"), QStringLiteral("g1")},
                             {QStringLiteral("sender_id"), QStringLiteral("u-%1").arg(i % 20)},
                             {QStringLiteral("content"), QStringLiteral("Tin nhắn số %1").arg(i)},
                             {QStringLiteral("created_at"), QStringLiteral("2025-03-05T08:00:00.123456+00:00")}};
    const QJsonObject data{{QStringLiteral("type"), QStringLiteral("INSERT")},
                           {QStringLiteral("schema"), QStringLiteral("public")},
                           {QStringLiteral("table"), QStringLiteral("messages")},
                           {QStringLiteral("commit_timestamp"), QStringLiteral("2025-03-05T08:00:00.123Z")},
                           {QStringLiteral("record"), record},
                           {QStringLiteral("old_record"), QJsonObject{}},
                           {QStringLiteral("errors"), QJsonValue::Null}};
    const QJsonObject frame{{QStringLiteral("topic"), QStringLiteral("realtime:messages:g1:0")},
                            {QStringLiteral("event"), QStringLiteral("postgres_changes")},
                            {QStringLiteral("payload"), QJsonObject{{QStringLiteral("ids"), QJsonArray{i % 2 ? 1 : 2}},
                                                                    {QStringLiteral("data"), data}}},
                            {QStringLiteral("ref"), QJsonValue::Null}};
    return QString::fromUtf8(QJsonDocument(frame).toJson(QJsonDocument::Compact));
}

void BM_DispatchChangeFrames(benchmark::State &state)
{
    // A loopback server that accepts the join with binding ids 1 and 2.
    QWebSocketServer server(QStringLiteral("bench"), QWebSocketServer::NonSecureMode);
    if (!server.listen(QHostAddress::LocalHost)) {
        state.SkipWithError("cannot listen on loopback");
        return;
    }
    QObject::connect(&server, &QWebSocketServer::newConnection, &server, [&server] {
        QWebSocket *s = server.nextPendingConnection();
        s->setParent(&server);
        QObject::connect(s, &QWebSocket::textMessageReceived, s, [s](const QString &text) {
            const QJsonObject req = QJsonDocument::fromJson(text.toUtf8()).object();
            if (req.value(QLatin1String("event")).toString() != QLatin1String("phx_join"))
                return;
            auto binding = [](int id, const char *event, const char *filter) {
                return QJsonObject{{QStringLiteral("id"), id},
                                   {QStringLiteral("event"), QString::fromLatin1(event)},
                                   {QStringLiteral("schema"), QStringLiteral("public")},
                                   {QStringLiteral("table"), QStringLiteral("messages")},
                                   {QStringLiteral("filter"), QString::fromLatin1(filter)}};
            };
            const QJsonObject reply{
                {QStringLiteral("topic"), req.value(QLatin1String("topic"))},
                {QStringLiteral("event"), QStringLiteral("phx_reply")},
                {QStringLiteral("ref"), req.value(QLatin1String("ref"))},
                {QStringLiteral("join_ref"), req.value(QLatin1String("ref"))},
                {QStringLiteral("payload"),
                 QJsonObject{{QStringLiteral("status"), QStringLiteral("ok")},
                             {QStringLiteral("response"),
                              QJsonObject{{QStringLiteral("postgres_changes"),
                                           QJsonArray{binding(1, "INSERT", "group_id=eq.g1"),
                                                      binding(2, "*", "group_id=eq.g1"),
                                                      binding(3, "DELETE", "group_id=eq.g1")}}}}}}};
            s->sendTextMessage(QString::fromUtf8(QJsonDocument(reply).toJson(QJsonDocument::Compact)));
        });
    });

    RealtimeClient client(QUrl(QStringLiteral("ws://127.0.0.1:%1/realtime/v1").arg(server.serverPort())),
                          QStringLiteral("bench-key"));
    qint64 delivered = 0;
    RealtimeChannel *ch = client.channel(QStringLiteral("messages:g1:0"));
    for (const char *event : {"INSERT", "*", "DELETE"}) {
        ch->onPostgresChanges({QString::fromLatin1(event), QStringLiteral("public"), QStringLiteral("messages"),
                               QStringLiteral("group_id=eq.g1")},
                              [&delivered](const PostgresChangePayload &p) {
                                  delivered += p.newRecord.size() > 0 ? 1 : 0;
                              });
    }
    ch->subscribe();
    QElapsedTimer wait;
    wait.start();
    while (ch->state() != RealtimeChannel::State::Joined && wait.elapsed() < 10000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    if (ch->state() != RealtimeChannel::State::Joined) {
        state.SkipWithError("channel did not join");
        return;
    }

    QStringList frames;
    frames.reserve(kFrames);
    for (int i = 0; i < kFrames; ++i)
        frames << frameText(i);

    for (auto _ : state) {
        for (const QString &f : std::as_const(frames))
            client.handleTextFrame(f);
    }
    benchmark::DoNotOptimize(delivered);
    state.SetItemsProcessed(state.iterations() * kFrames);
    state.counters["frames_per_s"] =
        benchmark::Counter(double(state.iterations()) * kFrames, benchmark::Counter::kIsRate);
}

BENCHMARK(BM_DispatchChangeFrames)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
