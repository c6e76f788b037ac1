// One batch of 20 photos of 4000×3000 sent to a chat through its upload queue against the local
// backend on loopback: compression in workers (at most three at once), uploads to the object store
// and the 20 image messages. Reports the wall time per batch and the growth of the peak resident set
// over the process's size before the first batch (counter "peak_rss_growth_mb").
#include "await_task.h"
#include "devbackend_process.h"
#include "memory_session_store.h"

#include "config/deployment.h"
#include "features/auth/providers/auth_controller.h"
#include "features/chat/attachments/chat_upload_queue.h"
#include "features/chat/providers/messages_notifier.h"
#include "providers/current_user.h"
#include "supabase/supabase_client.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QRandomGenerator>

#include <benchmark/benchmark.h>

#include <memory>

using namespace kv;

namespace {

// Starts a local backend, signs in, opens one chat and then times sending it the same 20 photos
// through its upload queue. setUp() builds everything once into a World that main() owns, and the
// benchmark reaches it through g_world. Waiting is done by pumping the Qt event loop on the main
// thread, so queued signals and network replies are handled while it waits. The memory baseline is
// taken just before the first batch, after the photos have been made.
const QString kTech = QStringLiteral("b0000000-0000-4000-8000-000000000001");
constexpr int kPhotos = 20;

// Members are destroyed in reverse order, so the client goes before the session store it points
// to, and the backend process goes last.
struct World
{
    test::DevBackendProcess backend;
    kv::test::MemorySessionStore store;
    std::unique_ptr<supabase::SupabaseClient> client;
    std::unique_ptr<ProviderContainer> container;
    std::vector<ProviderSubscription> keep;
    std::shared_ptr<ChatUploadQueue> queue;
    QList<UploadImage> photos;
    qint64 baseRssKb = 0;
};
// Benchmark functions receive just the State, so the world is handed over here. It is set after
// setUp() succeeds and cleared before teardown.
World *g_world = nullptr;

// The condition is tested before the deadline, so one that already holds succeeds without handling
// any event. The deadline is looked at between passes, so a slow handler can overrun it.
bool waitFor(const std::function<bool()> &done, int ms = 60000)
{
    QDeadlineTimer deadline(ms);
    while (!done()) {
        if (deadline.hasExpired())
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    return true;
}

// The field name includes its colon: for "VmRSS:   123456 kB" the rest is trimmed and cut at the
// space, giving 123456. An unreadable file or an absent field gives 0.
qint64 statusKb(const char *field)
{
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &line : f.readAll().split('\n')) {
        if (line.startsWith(field))
            return line.mid(qstrlen(field)).trimmed().split(' ').first().toLongLong();
    }
    return 0;
}

// A camera-like photo: smooth gradients with sensor grain, saved as JPEG at quality 92 (about 3 MB).
QByteArray photo(int seed)
{
    QImage image(4000, 3000, QImage::Format_RGB32);
    QPainter p(&image);
    QLinearGradient g(0, 0, 4000, 3000);
    g.setColorAt(0, QColor::fromHsv((seed * 37) % 360, 120, 220));
    g.setColorAt(1, QColor::fromHsv((seed * 91) % 360, 200, 90));
    p.fillRect(image.rect(), g);
    // The painter must be finished before the pixels are written directly below.
    p.end();
    // Seeded with the photo's number, so a photo gets the same grain on every run.
    QRandomGenerator rng(seed);
    // The grain is 0 to 23, copied into the three colour bytes: 5 becomes 0x050505. The XOR
    // therefore touches the low five bits of each colour and leaves the top byte alone.
    for (int y = 0; y < image.height(); ++y) {
        auto *line = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x)
            line[x] ^= rng.bounded(24) * 0x010101u;
    }
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPG", 92);
    return bytes;
}

bool setUp(World &w)
{
    if (!w.backend.start())
        return false;
    // The backend's port is known only once it has started, so the built-in addresses are
    // rewritten to it before the client and the providers are created.
    Deployment d = builtInDeployment();
    auto withPort = [&](const QString &url) { QUrl u(url); u.setPort(w.backend.port()); return u.toString(); };
    d.backendUrl = withPort(d.backendUrl);
    d.apiBaseUrl = withPort(d.apiBaseUrl);
    d.objectStoreEndpoint = withPort(d.objectStoreEndpoint);
    d.objectStorePublicBaseUrl = withPort(d.objectStorePublicBaseUrl);
    setDeploymentForTesting(d);
    w.client = std::make_unique<supabase::SupabaseClient>(
        supabase::SupabaseOptions{w.backend.baseUrl(), w.backend.anonKey(), &w.store, nullptr, false});
    // A wait that ends without a result is turned into an error, so it fails the set-up just as a
    // failed initialize does.
    if (!test::awaitTask(w.client->initialize()).value_or(Result<void>(Error::other({}))).ok())
        return false;
    const auto r = test::awaitTask(w.client->auth()->signInWithPassword(QStringLiteral("an.nguyen@kestrovane.local"),
                                                                        QStringLiteral("kestrovane-demo")));
    if (!r || !r->ok())
        return false;
    supabase::setSupabaseClient(w.client.get());
    w.container = std::make_unique<ProviderContainer>();
    w.keep.push_back(w.container->listen(currentUserIdProvider, {}));
    if (!waitFor([&] { return !w.container->read(currentUserIdProvider)->isEmpty(); }))
        return false;
    w.keep.push_back(w.container->listen(messagesProvider(kTech), {}));
    MessagesNotifier *chat = w.container->read(messagesProvider(kTech)).get();
    if (!waitFor([&] { return !chat->isLoading(); }))
        return false;
    w.queue = w.container->read(chatUploadQueueProvider(kTech));
    // Encoding 20 large JPEGs is slow, so it is done here and not in the timed loop. The names run
    // from IMG_1000.jpg to IMG_1019.jpg.
    for (int i = 0; i < kPhotos; ++i)
        w.photos.append({photo(i), QStringLiteral("IMG_%1.jpg").arg(1000 + i), QStringLiteral("image/jpeg")});
    return true;
}

void BM_SendTwentyPhotos(benchmark::State &state)
{
    World &w = *g_world;
    QFile clear(QStringLiteral("/proc/self/clear_refs"));
    if (clear.open(QIODevice::WriteOnly)) // resets the peak resident set to the current one
        clear.write("5");
    // QFile buffers writes, so closing makes sure the reset has reached the kernel before the
    // baseline is read.
    clear.close();
    w.baseRssKb = statusKb("VmRSS:");
    for (auto _ : state) {
        bool done = false;
        // Connected before the batch is queued, so the idle signal cannot be missed. It
        // disconnects after firing once, and each pass has its own flag.
        QObject::connect(w.queue.get(), &ChatUploadQueue::idle, w.queue.get(), [&] { done = true; },
                         Qt::SingleShotConnection);
        w.queue->enqueue(ChatUploadQueue::ImageBatch{w.photos, {}, std::nullopt, false, false});
        if (!waitFor([&] { return done; }, 600000))
            state.SkipWithError("the batch did not finish");
    }
    // The peak covers all the batches of the run, not one of them.
    state.counters["peak_rss_growth_mb"] = double(statusKb("VmHWM:") - w.baseRssKb) / 1024.0;
    state.counters["input_mb"] = [&] {
        qint64 n = 0;
        for (const UploadImage &p : w.photos)
            n += p.bytes.size();
        return double(n) / (1024.0 * 1024.0);
    }();
}

} // namespace

// The work happens in worker threads and in another process, so wall time is the measure; the main
// thread's processor time would leave that out.
BENCHMARK(BM_SendTwentyPhotos)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(2);

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    kv::useAuthAsCurrentUser();
    benchmark::Initialize(&argc, argv);
    // A mistyped flag ends the program before the backend is started.
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    World world;
    if (!setUp(world)) {
        fprintf(stderr, "set-up failed\n");
        return 1;
    }
    g_world = &world;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    g_world = nullptr;
    // What was read from the container is released before the container itself, and the global
    // client pointer is cleared after that, while the client still exists.
    world.queue.reset();
    world.keep.clear();
    world.container.reset();
    supabase::setSupabaseClient(nullptr);
    return 0;
}
