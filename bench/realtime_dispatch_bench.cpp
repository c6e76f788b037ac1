// Dispatch of realtime frames to a client whose channel is joined through a loopback server: 10,000
// "postgres_changes" frames to three database-change listeners (frames per second), and one 300 KB
// "presence_state" applied over the previous one (time per frame).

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

// Used both to build the batch and to scale the counters, so the two stay in step.
constexpr int kFrames = 10000;

// Builds one INSERT frame as the server would send it. The binding id alternates: odd i names 1
// and even i names 2, so frame 7 is message m-7 from u-7 for binding 1. Binding 3, the DELETE
// listener, is registered but not named by any frame.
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
    // The topic is the channel name of BM_DispatchChangeFrames with "realtime:" in front; change
    // both together.
    const QJsonObject frame{{QStringLiteral("topic"), QStringLiteral("realtime:messages:g1:0")},
                            {QStringLiteral("event"), QStringLiteral("postgres_changes")},
                            {QStringLiteral("payload"), QJsonObject{{QStringLiteral("ids"), QJsonArray{i % 2 ? 1 : 2}},
                                                                    {QStringLiteral("data"), data}}},
                            {QStringLiteral("ref"), QJsonValue::Null}};
    return QString::fromUtf8(QJsonDocument(frame).toJson(QJsonDocument::Compact));
}

// A loopback server that accepts every join, with binding ids 1, 2 and 3 for the change listeners.
class JoiningServer
{
public:
    // Runs in the benchmark's own thread, so connections and joins are handled only while that
    // thread processes events, as waitJoined() does.
    JoiningServer() : m_server(QStringLiteral("bench"), QWebSocketServer::NonSecureMode)
    {
        QObject::connect(&m_server, &QWebSocketServer::newConnection, &m_server, [this] {
            QWebSocket *s = m_server.nextPendingConnection();
            // The server does not own the sockets it hands out; as its children they are deleted
            // together with it.
            s->setParent(&m_server);
            QObject::connect(s, &QWebSocket::textMessageReceived, s, [s](const QString &text) { answerJoin(s, text); });
        });
    }
    // No port is given, so the system picks a free one. endpoint() is meaningful only after this
    // has succeeded, as it reads the chosen port.
    bool listen() { return m_server.listen(QHostAddress::LocalHost); }
    QUrl endpoint() const { return QUrl(QStringLiteral("ws://127.0.0.1:%1/realtime/v1").arg(m_server.serverPort())); }

private:
    // Answers joins only; any other event gets no reply. The topic is echoed from the request, so
    // the same reply serves both the messages channel and the presence channel.
    static void answerJoin(QWebSocket *s, const QString &text)
    {
        const QJsonObject req = QJsonDocument::fromJson(text.toUtf8()).object();
        if (req.value(QLatin1String("event")).toString() != QLatin1String("phx_join"))
            return;
        // Event, schema, table and filter repeat what BM_DispatchChangeFrames registers, in the
        // same order, so that id 1 stands for "INSERT", 2 for "*" and 3 for "DELETE". A change on
        // one side needs the same change on the other.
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
    }

    QWebSocketServer m_server;
};

// Subscribes and then processes events, because client and server share this thread and the join
// could not complete if it blocked. Gives up after 10 seconds and returns false. Callers register
// their listeners first.
bool waitJoined(RealtimeChannel *ch)
{
    ch->subscribe();
    QElapsedTimer wait;
    wait.start();
    while (ch->state() != RealtimeChannel::State::Joined && wait.elapsed() < 10000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    return ch->state() == RealtimeChannel::State::Joined;
}

void BM_DispatchChangeFrames(benchmark::State &state)
{
    JoiningServer server;
    if (!server.listen()) {
        state.SkipWithError("cannot listen on loopback");
        return;
    }
    RealtimeClient client(server.endpoint(), QStringLiteral("bench-key"));
    qint64 delivered = 0;
    RealtimeChannel *ch = client.channel(QStringLiteral("messages:g1:0"));
    for (const char *event : {"INSERT", "*", "DELETE"}) {
        ch->onPostgresChanges({QString::fromLatin1(event), QStringLiteral("public"), QStringLiteral("messages"),
                               QStringLiteral("group_id=eq.g1")},
                              [&delivered](const PostgresChangePayload &p) {
                                  // Counts only payloads with a non-empty new record, which each
                                  // generated frame carries.
                                  delivered += p.newRecord.size() > 0 ? 1 : 0;
                              });
    }
    if (!waitJoined(ch)) {
        state.SkipWithError("channel did not join");
        return;
    }

    // The texts are built before the timed loop, so that generating JSON is not part of the
    // figure.
    QStringList frames;
    frames.reserve(kFrames);
    for (int i = 0; i < kFrames; ++i)
        frames << frameText(i);

    for (auto _ : state) {
        // One iteration is the whole batch, so the reported time is for 10,000 frames, not for
        // one. The frames go straight into the client and do not cross the socket; as_const keeps
        // the loop from detaching the list.
        for (const QString &f : std::as_const(frames))
            client.handleTextFrame(f);
    }
    benchmark::DoNotOptimize(delivered);
    state.SetItemsProcessed(state.iterations() * kFrames);
    // kIsRate divides the total by the measured time: 3 iterations in 0.5 s would give 60,000
    // frames per second.
    state.counters["frames_per_s"] =
        benchmark::Counter(double(state.iterations()) * kFrames, benchmark::Counter::kIsRate);
}

// A "presence_state" frame of about `bytes` on the online-users channel. With `keys` 0 every meta sits
// under one key (a user on many devices, or a shared key); otherwise the metas are spread over that many
// keys. `generation` shifts half of the refs, so that two generations differ by joins and leaves.
QString presenceStateText(int bytes, int keys, int generation)
{
    QJsonObject entries;
    QHash<QString, QJsonArray> metas;
    // A running estimate of the payload's length; it decides when to stop and leaves out the frame
    // around the entries.
    int size = 0;
    for (int i = 0; size < bytes; ++i) {
        // Odd entries keep their ref and even ones move by a million: entry 5 has ref 5 in both
        // generations, entry 4 has 4 and then 1000004. The shifted refs cannot meet the others
        // while there are fewer than a million entries.
        const int refNo = i % 2 ? i : i + generation * 1000000;
        // With 2,000 keys an entry adds about 165 characters, so 300 KB is reached after some
        // 1,860 entries, before i % keys wraps: each key holds a single meta. With one shared key,
        // about 2,180 metas land in one array.
        const QString key = keys == 0 ? QStringLiteral("shared") : QStringLiteral("u-%1").arg(i % keys, 6, 10, QLatin1Char('0'));
        // Numbers are zero-padded to a fixed width, so both generations give frames of equal
        // length.
        const QJsonObject meta{{QStringLiteral("phx_ref"), QStringLiteral("F%1-ref").arg(refNo, 10, 10, QLatin1Char('0'))},
                               {QStringLiteral("user_id"), key},
                               {QStringLiteral("device_id"), QStringLiteral("d-%1-0000-4000-8000-000000000000").arg(i, 8, 10, QLatin1Char('0'))},
                               {QStringLiteral("online_at"), QStringLiteral("2025-03-05T08:00:00.000Z")}};
        if (!metas.contains(key))
            size += int(key.size()) + 14; // "key":{"metas":[]},
        metas[key].append(meta);
        size += int(QJsonDocument(meta).toJson(QJsonDocument::Compact).size()) + 1;
    }
    // The arrays are complete before they go into the object, since a nested JSON array cannot be
    // appended to in place.
    for (auto it = metas.cbegin(); it != metas.cend(); ++it)
        entries.insert(it.key(), QJsonObject{{QStringLiteral("metas"), it.value()}});
    const QJsonObject frame{{QStringLiteral("topic"), QStringLiteral("realtime:online-users")},
                            {QStringLiteral("event"), QStringLiteral("presence_state")},
                            {QStringLiteral("payload"), entries},
                            {QStringLiteral("ref"), QJsonValue::Null}};
    return QString::fromUtf8(QJsonDocument(frame).toJson(QJsonDocument::Compact));
}

// One presence_state of 300 KB applied over the previous one (half the refs differ), as after a rejoin:
// the time per frame is what the UI thread spends on it. Argument: the number of keys (0: one key).
void BM_PresenceState300KB(benchmark::State &state)
{
    JoiningServer server;
    if (!server.listen()) {
        state.SkipWithError("cannot listen on loopback");
        return;
    }
    RealtimeClient client(server.endpoint(), QStringLiteral("bench-key"));
    RealtimeChannel *ch = client.channel(QStringLiteral("online-users"));
    qint64 synced = 0;
    ch->onPresenceSync([&synced] { ++synced; });
    // The join and leave handlers are empty, so that their own work adds nothing to the time per
    // frame.
    ch->onPresenceJoin([](const QString &, const QList<QJsonObject> &, const QList<QJsonObject> &) {});
    ch->onPresenceLeave([](const QString &, const QList<QJsonObject> &, const QList<QJsonObject> &) {});
    if (!waitJoined(ch)) {
        state.SkipWithError("channel did not join");
        return;
    }
    const int keys = int(state.range(0));
    const QString frames[2] = {presenceStateText(300 * 1024, keys, 0), presenceStateText(300 * 1024, keys, 1)};
    // Generation 1 is applied before timing starts, so the first timed frame, generation 0,
    // already replaces a full state. The loop then alternates, and each frame changes the even
    // refs again; sending the same frame twice would leave no difference to apply.
    client.handleTextFrame(frames[1]);
    int next = 0;
    for (auto _ : state) {
        client.handleTextFrame(frames[next]);
        next ^= 1;
    }
    benchmark::DoNotOptimize(synced);
    // The frame is pure ASCII, so its character count is also its size in bytes, and it holds for
    // both generations.
    state.counters["bytes"] = double(frames[0].size());
}

BENCHMARK(BM_DispatchChangeFrames)->Unit(benchmark::kMillisecond);
// Goal: under 50 ms per frame in both shapes.
BENCHMARK(BM_PresenceState300KB)->Arg(0)->Arg(2000)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    // Initialize() has taken out the flags it knows; a leftover argument ends the program with 1
    // before anything runs.
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
