// The message list of one open chat, driven through its public entry points against the local backend
// on loopback (as its tests do):
//  - live inserts at 10,000 loaded messages: "postgres_changes" INSERT frames handed to the realtime
//    client's frame handler (no socket in the timed part), through the channel to the list;
//  - an older page of 50 merged into a list of 10,000+: loadMore(), which includes one loopback request;
//  - the first page of 50 from the answer's bytes: parsing alone, and opening the chat end to end (the
//    first page request over loopback, parsing, reply lookup, rows published).
#include "await_task.h"
#include "devbackend_process.h"
#include "memory_session_store.h"

#include "features/auth/providers/auth_controller.h"
#include "features/chat/providers/messages_internal.h"
#include "features/chat/providers/messages_notifier.h"
#include "providers/current_user.h"
#include "providers/profiles_providers.h"
#include "state/provider_scope.h"
#include "supabase/session_store.h"
#include "supabase/supabase_client.h"

#include "utils/local_time_zone.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>

using namespace kv;

namespace {

const QString kTech = QStringLiteral("b0000000-0000-4000-8000-000000000001");
const QString kAn = QStringLiteral("a0000000-0000-4000-8000-000000000001");
constexpr int kLoaded = 10000;
constexpr int kLiveInserts = 1000;
// Older rows for BM_MergeOlderPageInto10k: enough for 4 pages of 49 new rows in each of up to six
// repetitions (--benchmark_repetitions=5 and a spare).
constexpr int kOlderRows = 1200;

// Carries requests over loopback and keeps each GET's answer; while replaying, a GET asked before is
// answered from memory at once, so a timed run measures the client's own work on the answer's bytes.
class ReplayHttpClient final : public supabase::HttpClient
{
public:
    bool replay = false;

    QCoro::Task<Result<supabase::HttpResponse>> send(supabase::HttpRequest request) override
    {
        const QString key = request.url.toString();
        if (replay && request.method == "GET") {
            const auto hit = m_answers.constFind(key);
            if (hit != m_answers.constEnd()) {
                Result<supabase::HttpResponse> kept(*hit);
                co_return kept;
            }
        }
        QCoro::Task<Result<supabase::HttpResponse>> sending = m_plain.send(std::move(request));
        Result<supabase::HttpResponse> answer = co_await std::move(sending);
        if (answer.ok())
            m_answers.insert(key, answer.value());
        co_return answer;
    }

private:
    supabase::PlainHttpClient m_plain;
    QHash<QString, supabase::HttpResponse> m_answers;
};

struct World
{
    test::DevBackendProcess backend;
    kv::test::MemorySessionStore store;
    std::shared_ptr<ReplayHttpClient> http;
    std::unique_ptr<supabase::SupabaseClient> client;
    std::unique_ptr<ProviderContainer> container;
    std::vector<ProviderSubscription> keep;
    MessagesNotifier *chat = nullptr;
    QString topic;
    qint64 serial = 0;
    QString error;
    QString token;
};

World *g_world = nullptr;

bool waitFor(const std::function<bool()> &cond, int ms = 15000)
{
    QDeadlineTimer deadline(ms);
    while (!deadline.hasExpired()) {
        if (cond())
            return true;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    return cond();
}

// A backend time text: the time to the millisecond, then `micros` (0-999) below it.
QString wireTime(const QDateTime &t, int micros)
{
    return t.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz")) + QStringLiteral("%1+00:00").arg(micros, 3, 10, QLatin1Char('0'));
}

// A live insert newer than everything stored, one millisecond after the previous one; with `skew`
// its sender's clock runs up to a second behind, so it lands among the newest thousand rows instead
// of on top.
QString frameText(const QString &topic, qint64 i, bool skew = false)
{
    QJsonObject record;
    record.insert(QStringLiteral("id"), QStringLiteral("f0000000-0000-4000-8000-%1").arg(i, 12, 10, QLatin1Char('0')));
    record.insert(QStringLiteral("group_id"), kTech);
    record.insert(QStringLiteral("sender_id"), kAn);
    record.insert(QStringLiteral("content"), QStringLiteral("Tin nhắn trực tiếp số %1, mọi người xem giúp nhé.").arg(i));
    record.insert(QStringLiteral("content_type"), QStringLiteral("text"));
    record.insert(QStringLiteral("metadata"), QJsonObject());
    record.insert(QStringLiteral("reply_to"), QJsonValue::Null);
    record.insert(QStringLiteral("recalled"), false);
    record.insert(QStringLiteral("pinned"), false);
    record.insert(QStringLiteral("edited"), false);
    record.insert(QStringLiteral("hidden_for"), QJsonArray());
    // From one base a day ahead, so that where each insert lands does not depend on how fast the run is.
    static const QDateTime base = QDateTime::currentDateTimeUtc().addDays(1);
    const qint64 behind = skew ? (i * 389) % 1000 : 0;
    record.insert(QStringLiteral("created_at"), wireTime(base.addMSecs(i - behind), int(i % 1000)));
    QJsonObject data;
    data.insert(QStringLiteral("type"), QStringLiteral("INSERT"));
    data.insert(QStringLiteral("schema"), QStringLiteral("public"));
    data.insert(QStringLiteral("table"), QStringLiteral("messages"));
    data.insert(QStringLiteral("commit_timestamp"), QStringLiteral("2025-03-05T08:00:00.123Z"));
    data.insert(QStringLiteral("record"), record);
    data.insert(QStringLiteral("old_record"), QJsonObject());
    data.insert(QStringLiteral("errors"), QJsonValue::Null);
    QJsonObject payload;
    payload.insert(QStringLiteral("data"), data);
    QJsonObject frame;
    frame.insert(QStringLiteral("topic"), topic);
    frame.insert(QStringLiteral("event"), QStringLiteral("postgres_changes"));
    frame.insert(QStringLiteral("payload"), payload);
    frame.insert(QStringLiteral("ref"), QJsonValue::Null);
    return QString::fromUtf8(QJsonDocument(frame).toJson(QJsonDocument::Compact));
}

// Older stored messages for loadMore to page through, a day back, 10 ms apart.
bool insertOlder(World &w, const QString &token)
{
    QJsonArray rows;
    const QDateTime base = QDateTime::currentDateTimeUtc().addDays(-1);
    for (int i = 0; i < kOlderRows; ++i) {
        QJsonObject r;
        r.insert(QStringLiteral("group_id"), kTech);
        r.insert(QStringLiteral("sender_id"), kAn);
        r.insert(QStringLiteral("content"), QStringLiteral("Tin nhắn cũ số %1").arg(i));
        r.insert(QStringLiteral("created_at"), wireTime(base.addMSecs(qint64(i) * 10), 0));
        rows.append(r);
    }
    const int status = w.backend.request("POST", QStringLiteral("/rest/v1/messages"),
                                         QJsonDocument(rows).toJson(QJsonDocument::Compact),
                                         {{"apikey", w.backend.anonKey().toUtf8()},
                                          {"Authorization", "Bearer " + token.toUtf8()},
                                          {"Content-Type", "application/json"}});
    return status < 300;
}

bool setUp(World &w)
{
    if (!w.backend.start())
        return (w.error = QStringLiteral("local backend did not start")), false;
    const QString token = w.token = w.backend.signIn(QStringLiteral("an.nguyen"), QStringLiteral("kestrovane-demo"));
    if (token.isEmpty() || !insertOlder(w, token))
        return (w.error = QStringLiteral("could not add older messages")), false;
    w.http = std::make_shared<ReplayHttpClient>();
    w.client = std::make_unique<supabase::SupabaseClient>(supabase::SupabaseOptions{
        w.backend.baseUrl(), w.backend.anonKey(), &w.store, w.http, false});
    if (!test::awaitTask(w.client->initialize()).value_or(Result<void>(Error::other({}))).ok())
        return (w.error = QStringLiteral("client init failed")), false;
    const auto r = test::awaitTask(w.client->auth()->signInWithPassword(QStringLiteral("an.nguyen@kestrovane.local"),
                                                                        QStringLiteral("kestrovane-demo")));
    if (!r || !r->ok())
        return (w.error = QStringLiteral("sign-in failed")), false;
    supabase::setSupabaseClient(w.client.get());
    w.container = std::make_unique<ProviderContainer>();
    w.keep.push_back(w.container->listen(currentUserIdProvider, {}));
    w.keep.push_back(w.container->listen(allProfilesProvider, {}));
    if (!waitFor([&] { return !w.container->read(currentUserIdProvider)->isEmpty(); }))
        return (w.error = QStringLiteral("no current user")), false;
    if (!waitFor([&] { const auto p = w.container->read(allProfilesProvider); return p && p->hasValue(); }))
        return (w.error = QStringLiteral("profiles did not load")), false;

    w.keep.push_back(w.container->listen(messagesProvider(kTech), {}));
    w.chat = w.container->read(messagesProvider(kTech)).get();
    supabase::RealtimeChannel *channel = nullptr;
    const bool ready = waitFor([&] {
        for (supabase::RealtimeChannel *ch : w.client->getChannels())
            if (ch->name().startsWith(QStringLiteral("messages:") + kTech)
                && ch->state() == supabase::RealtimeChannel::State::Joined)
                channel = ch;
        return channel && w.chat->status() == MessagesNotifier::Status::Data;
    });
    if (!ready)
        return (w.error = QStringLiteral("chat did not open")), false;
    w.topic = channel->topic();
    return true;
}

void feed(World &w, int n)
{
    for (int i = 0; i < n; ++i)
        w.client->realtime()->handleTextFrame(frameText(w.topic, w.serial++));
}

// Live inserts, timed in batches of 1,000 once 10,000 messages are loaded; arg 1: with skewed clocks.
void BM_LiveInsertAt10k(benchmark::State &state)
{
    World &w = *g_world;
    const bool skew = state.range(0) != 0;
    if (w.chat->count() < kLoaded)
        feed(w, kLoaded - w.chat->count());
    std::vector<QString> frames;
    for (auto _ : state) {
        state.PauseTiming();
        frames.clear();
        for (int i = 0; i < kLiveInserts; ++i)
            frames.push_back(frameText(w.topic, w.serial++, skew));
        const int before = w.chat->count();
        state.ResumeTiming();
        for (const QString &f : frames)
            w.client->realtime()->handleTextFrame(f);
        state.PauseTiming();
        if (w.chat->count() != before + kLiveInserts)
            state.SkipWithError("a live insert did not reach the list");
        state.ResumeTiming();
    }
    state.counters["loaded"] = double(w.chat->count());
    state.counters["us_per_insert"] = benchmark::Counter(double(state.iterations()) * kLiveInserts,
                                                         benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

// An older page of 50 merged into the loaded list: loadMore() over loopback, request included. The
// cursor row is fetched again ("lte"), so each page adds 49.
void BM_MergeOlderPageInto10k(benchmark::State &state)
{
    World &w = *g_world;
    if (w.chat->count() < kLoaded)
        feed(w, kLoaded - w.chat->count());
    for (auto _ : state) {
        const int before = w.chat->count();
        QElapsedTimer t;
        t.start();
        const auto r = test::awaitTask(w.chat->loadMore());
        const double secs = double(t.nsecsElapsed()) / 1e9;
        if (!r || !r->ok() || w.chat->count() <= before) {
            state.SkipWithError("the older page was not merged");
            break;
        }
        state.SetIterationTime(secs);
    }
    state.counters["loaded"] = double(w.chat->count());
}

// The first page's bytes (50 rows as the page select returns them) read into messages and sorted.
void BM_FirstPageParse(benchmark::State &state)
{
    World &w = *g_world;
    QByteArray bytes;
    const int status = w.backend.request(
        "GET",
        QStringLiteral("/rest/v1/messages?select=") + QString::fromUtf8(QUrl::toPercentEncoding(messageSelect))
            + QStringLiteral("&group_id=eq.") + kTech + QStringLiteral("&order=created_at.desc&limit=50"),
        {},
        {{"apikey", w.backend.anonKey().toUtf8()},
         {"Authorization", "Bearer " + w.token.toUtf8()}},
        &bytes);
    if (status != 200 || QJsonDocument::fromJson(bytes).array().size() != 50) {
        state.SkipWithError("no page of 50 from the backend");
        return;
    }
    for (auto _ : state) {
        const QList<Message> page = messages_detail::parseMessages(messages_detail::rowsOf(QJsonDocument::fromJson(bytes).array()));
        benchmark::DoNotOptimize(page.data());
    }
    state.counters["bytes"] = double(bytes.size());
}

// Opening the chat end to end: the first page request to the 50 rows in the model. replayed 0: over
// loopback; replayed 1: every answer from memory (recorded by a first, untimed open), so the figure is
// from the answer's bytes to the model's rows.
void BM_FirstPageOpen(benchmark::State &state)
{
    World &w = *g_world;
    // One open of the chat: the seconds from watching its list to the first page in the model.
    const auto open = [](double *secs) {
        auto container = std::make_unique<ProviderContainer>();
        std::vector<ProviderSubscription> keep;
        keep.push_back(container->listen(currentUserIdProvider, {}));
        keep.push_back(container->listen(allProfilesProvider, {}));
        if (!waitFor([&] { return !container->read(currentUserIdProvider)->isEmpty(); }))
            return false;
        QElapsedTimer t;
        t.start();
        keep.push_back(container->listen(messagesProvider(kTech), {}));
        MessagesNotifier *n = container->read(messagesProvider(kTech)).get();
        const bool ok = waitFor([&] { return n->status() != MessagesNotifier::Status::Loading; });
        *secs = double(t.nsecsElapsed()) / 1e9;
        return ok && n->count() == MessagesNotifier::kPageSize;
    };
    double secs = 0;
    w.http->replay = false;
    if (state.range(0) == 1) {
        if (!open(&secs)) { // records every answer the open asks for
            state.SkipWithError("the first page did not arrive");
            return;
        }
        w.http->replay = true;
    }
    for (auto _ : state) {
        if (!open(&secs)) {
            state.SkipWithError("the first page did not arrive");
            break;
        }
        state.SetIterationTime(secs);
    }
    w.http->replay = false;
}

} // namespace

BENCHMARK(BM_LiveInsertAt10k)->ArgName("skewed")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_MergeOlderPageInto10k)->Unit(benchmark::kMicrosecond)->UseManualTime()->Iterations(4);
BENCHMARK(BM_FirstPageParse)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FirstPageOpen)->ArgName("replayed")->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond)->UseManualTime()->Iterations(20);

int main(int argc, char **argv)
{
    kv::pinLocalTimeZone(); // as the program does
    QCoreApplication app(argc, argv);
    kv::useAuthAsCurrentUser(); // the signed-in user comes from the sign-in feature, as in the program
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    World world;
    if (!setUp(world)) {
        fprintf(stderr, "set-up failed: %s\n", qPrintable(world.error));
        return 1;
    }
    g_world = &world;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    g_world = nullptr;
    world.keep.clear();
    world.container.reset();
    supabase::setSupabaseClient(nullptr);
    return 0;
}
