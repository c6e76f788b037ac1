// Scrolling a long chat: the project group of the local backend's seed gets 10,000 more messages of mixed
// kinds (texts from two people, formatted text, stickers, buzzes, thumbs-up, recalled messages, system
// lines), the signed-in shell opens it, and the list is scrolled from the newest message towards the
// oldest with the mouse wheel (a notch a frame, sent by xdotool), paging in older messages as it goes. Reports the frame
// times (the wall time the program spends making each frame: median, 95th and 99th percentile), the intervals between
// frames (which cannot be shorter than the notches' pace, nor fall in step with it: Qt's software render loop draws
// on its own timers), the processor time per frame and the resident memory the open, scrolled chat adds over the
// signed-in shell. Asserts nothing.
//
// BM_PageTour: the memory and first-open time of the pages (see there).
//
// Needs an X display and xdotool; for figures that mean something, under Xvfb with the software renderer:
//   xvfb-run -a -s "-screen 0 1280x800x24" dbus-run-session -- env QT_QPA_PLATFORM=xcb build/bench/chat_scroll_bench
#include "app/app_features.h"
#include "app/render_backend.h"
#include "app/secondary_windows.h"
#include "app/startup.h"
#include "await_task.h"
#include "brand_fonts.h"
#include "config/deployment.h"
#include "devbackend_process.h"
#include "features/chat/providers/chat_pane.h"
#include "local_deployment.h"
#include "features/auth/providers/auth_controller.h"
#include "quick_find.h"
#include "router/app_router.h"
#include "router/router_provider.h"
#include "services/backend/supabase_setup.h"
#include "state/provider_scope.h"
#include "test_env.h"
#include "utils/local_time_zone.h"

#include <benchmark/benchmark.h>

#include <QBuffer>
#include <QImage>
#include <QTcpServer>
#include <QHostAddress>
#include <QDateTime>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QQmlAbstractUrlInterceptor>
#include <QQmlEngine>
#include <QQmlExtensionPlugin>
#include <QProcess>
#include <QQuickItem>
#include <QQuickStyle>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <QTest>
#include <QUuid>
#include <QWheelEvent>

#include <malloc.h>
#include <sys/resource.h>

#include <algorithm>
#include <functional>
#include <vector>

Q_IMPORT_QML_PLUGIN(Kestrovane_AppPlugin)
Q_IMPORT_QML_PLUGIN(Kestrovane_ThemePlugin)
Q_IMPORT_QML_PLUGIN(Kestrovane_WidgetsPlugin)
Q_IMPORT_QML_PLUGIN(Kestrovane_AuthPlugin)
Q_IMPORT_QML_PLUGIN(Kestrovane_ChatPlugin)

using namespace kv;
using namespace Qt::Literals::StringLiterals;

namespace {

const QString kProject = u"b0000000-0000-4000-8000-000000000008"_s;
const QString kAn = u"a0000000-0000-4000-8000-000000000001"_s;
const QString kBinh = u"a0000000-0000-4000-8000-000000000002"_s;
constexpr int kMessages = 10000;
constexpr int kPictureMessages = 500;
constexpr int kPictureFiles = 6;
constexpr int kFrames = 1500;

// KV_TRACE_QML=1: every QML document the engine loads after start-up, on standard error, to see
// what the shell and the chat cost.
class QmlLoadTrace : public QQmlAbstractUrlInterceptor
{
public:
    QUrl intercept(const QUrl &url, DataType type) override
    {
        if (type == QmlFile)
            fprintf(stderr, "qml-load %s\n", qPrintable(url.toString()));
        return url;
    }
};

// One figure of /proc/self/status ("VmRSS:", "RssAnon:", "RssFile:"), in MiB.
double statusMiB(const QByteArray &key)
{
    QFile f(u"/proc/self/status"_s);
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &line : f.readAll().split('\n'))
        if (line.startsWith(key))
            return line.mid(key.size()).trimmed().split(' ').value(0).toDouble() / 1024.0;
    return 0;
}

// What the heap holds in live blocks (not what it keeps free).
double heapInUseMiB()
{
    return double(mallinfo2().uordblks) / (1024.0 * 1024.0);
}

double rssMiB()
{
    return statusMiB("VmRSS:");
}

// One message of the mix, the i-th oldest, a second apart and ending a day before the seed's own.
QJsonObject message(int i)
{
    const QDateTime at = QDateTime(QDate(2025, 3, 5), QTime(0, 0), Qt::UTC).addSecs(i - kMessages);
    QJsonObject m{{u"id"_s, QUuid::createUuid().toString(QUuid::WithoutBraces)},
                  {u"group_id"_s, kProject},
                  {u"sender_id"_s, (i / 3) % 2 ? kAn : kBinh},
                  {u"content_type"_s, u"text"_s},
                  {u"metadata"_s, QJsonObject{}},
                  {u"created_at"_s, at.toString(Qt::ISODateWithMs)}};
    switch (i % 10) {
    case 3:
        m[u"content_type"_s] = u"html"_s;
        m[u"content"_s] = u"<b>Báo cáo</b> tuần %1: <i>đã xong</i> phần việc của nhóm"_s.arg(i);
        break;
    case 5:
        m[u"content"_s] = u"✅ OK"_s;
        m[u"metadata"_s] = QJsonObject{{u"kind"_s, u"sticker"_s}, {u"sticker"_s, u"ok"_s}};
        break;
    case 7:
        m[u"content"_s] = u"👍"_s;
        break;
    case 8:
        m[u"content"_s] = u"Tin nhắn đã được thu hồi"_s;
        m[u"metadata"_s] = QJsonObject{{u"recalled"_s, true}};
        break;
    case 9:
        m[u"content_type"_s] = u"system"_s;
        m[u"content"_s] = u"Trần Thị Bình đã đổi tên nhóm"_s;
        break;
    default:
        m[u"content"_s] = i % 4 ? u"Tin nhắn số %1 về kế hoạch, xem https://example.com/k/%1 nhé"_s.arg(i)
                                : u"Một đoạn dài hơn để dòng xuống hàng: số %1, mọi người đọc kỹ giúp mình "
                                  u"phần phân công, lịch trực và hạn nộp báo cáo cuối tháng."_s.arg(i);
    }
    return m;
}

// A 2400 × 1800 photo-like JPEG: large enough that decoding it whole would show in memory.
QByteArray bigPicture(int n)
{
    QImage image(2400, 1800, QImage::Format_RGB32);
    for (int y = 0; y < image.height(); ++y) {
        auto *line = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x)
            line[x] = qRgb((x * (n + 3)) % 256, (y * (n + 5)) % 256, ((x + y) * 7) % 256);
    }
    QByteArray out;
    QBuffer buffer(&out);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPG", 85);
    return out;
}

// The i-th of the picture chat: every third an album of four, the others one picture; all of
// them pictures of the object store at `base`.
QJsonObject pictureMessage(int i, const QString &base)
{
    const QDateTime at = QDateTime(QDate(2025, 3, 5), QTime(0, 0), Qt::UTC).addSecs(i - kPictureMessages);
    const auto file = [&](int k) {
        const QString name = u"big-%1.jpg"_s.arg(k % kPictureFiles);
        const QString url = base + u"/chat/"_s + kProject + u"/"_s + name;
        return QJsonObject{{u"url"_s, url},
                           {u"file_name"_s, name},
                           {u"file_size"_s, 300000},
                           {u"mime_type"_s, u"image/jpeg"_s},
                           {u"width"_s, 2400},
                           {u"height"_s, 1800}};
    };
    QJsonObject m{{u"id"_s, QUuid::createUuid().toString(QUuid::WithoutBraces)},
                  {u"group_id"_s, kProject},
                  {u"sender_id"_s, (i / 3) % 2 ? kAn : kBinh},
                  {u"content_type"_s, u"image"_s},
                  {u"created_at"_s, at.toString(Qt::ISODateWithMs)}};
    if (i % 3 == 0) {
        QJsonArray files;
        for (int k = 0; k < 4; ++k)
            files.append(file(i + k));
        m[u"content"_s] = u"4 ảnh"_s;
        m[u"metadata"_s] = QJsonObject{{u"files"_s, files}};
    } else {
        m[u"content"_s] = file(i).value(u"file_name"_s);
        m[u"metadata"_s] = file(i);
    }
    return m;
}

// The built-in seed with the long chat added, as a seed file of its own: the mixed kinds, or with
// `pictureBase` the picture chat and its pictures in the object store.
bool writeSeed(const QString &path, const QString &pictureBase = {})
{
    QFile in(QStringLiteral(KV_SEED_FILE));
    if (!in.open(QIODevice::ReadOnly))
        return false;
    QJsonObject seed = QJsonDocument::fromJson(in.readAll()).object();
    QJsonObject tables = seed.value(u"tables"_s).toObject();
    QJsonArray messages = tables.value(u"messages"_s).toArray();
    if (pictureBase.isEmpty()) {
        for (int i = 0; i < kMessages; ++i)
            messages.append(message(i));
    } else {
        for (int i = 0; i < kPictureMessages; ++i)
            messages.append(pictureMessage(i, pictureBase));
        QJsonObject store = seed.value(u"object_store"_s).toObject();
        for (int k = 0; k < kPictureFiles; ++k)
            store[u"chat/"_s + kProject + u"/big-%1.jpg"_s.arg(k)] =
                QJsonObject{{u"content_type"_s, u"image/jpeg"_s},
                            {u"base64"_s, QString::fromLatin1(bigPicture(k).toBase64())}};
        seed[u"object_store"_s] = store;
    }
    tables[u"messages"_s] = messages;
    seed[u"tables"_s] = tables;
    QFile out(path);
    return out.open(QIODevice::WriteOnly) && out.write(QJsonDocument(seed).toJson(QJsonDocument::Compact)) > 0;
}

// Processor time used so far by the calling thread, in milliseconds.
double threadCpuMs()
{
    rusage usage{};
    getrusage(RUSAGE_THREAD, &usage);
    return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1e3
        + double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e3;
}

// Calls back on every wheel event the window receives.
class WheelWatch : public QObject
{
public:
    // Called with the notch's time stamp from the X server (milliseconds).
    explicit WheelWatch(std::function<void(ulong)> onWheel) : m_onWheel(std::move(onWheel)) {}

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Wheel)
            m_onWheel(static_cast<QWheelEvent *>(event)->timestamp());
        return false;
    }

private:
    std::function<void(ulong)> m_onWheel;
};

// The wall time the program spends handling events (wheel notches, timers, the frames themselves),
// counted once per outermost event: what is left between two frames is waiting.
class BusyApplication : public QGuiApplication
{
public:
    using QGuiApplication::QGuiApplication;

    bool notify(QObject *receiver, QEvent *event) override
    {
        if (m_depth++ == 0)
            m_event.start();
        const bool done = QGuiApplication::notify(receiver, event);
        if (--m_depth == 0) {
            const qint64 ns = m_event.nsecsElapsed();
            m_busyNs += ns;
            m_longestNs = std::max(m_longestNs, ns);
        }
        return done;
    }

    // Busy time since the last call, including the event being handled now.
    double takeBusyMs()
    {
        qint64 ns = m_busyNs;
        if (m_depth > 0) {
            ns += m_event.nsecsElapsed();
            m_event.start();
        }
        m_busyNs = 0;
        return double(ns) / 1e6;
    }

    // The longest single event since the last call: one running across frames (a nested wait)
    // would make the frame times above count waiting as work.
    double takeLongestMs()
    {
        const double ms = double(m_longestNs) / 1e6;
        m_longestNs = 0;
        return ms;
    }

private:
    QElapsedTimer m_event;
    qint64 m_busyNs = 0;
    qint64 m_longestNs = 0;
    int m_depth = 0;
};

double percentile(std::vector<double> sorted, double p)
{
    if (sorted.empty())
        return 0;
    const size_t at = std::min(sorted.size() - 1, size_t(p * double(sorted.size() - 1) + 0.5));
    return sorted[at];
}

// state.range(0): 0 the 10,000 messages of mixed kinds, 1 the 500 pictures and albums.
void BM_ScrollLongChat(benchmark::State &state)
{
    const bool pictures = state.range(0) == 1;
    QTemporaryDir dir;
    const QString seedFile = dir.filePath(u"seed.json"_s);
    // The pictures' addresses carry the backend's port, so it is chosen before the seed is written.
    QTcpServer probe;
    if (!probe.listen(QHostAddress::LocalHost, 0))
        return state.SkipWithError("no free port");
    const quint16 port = probe.serverPort();
    probe.close();
    Deployment d = builtInDeployment();
    for (QString *url : {&d.backendUrl, &d.apiBaseUrl, &d.objectStorePublicBaseUrl, &d.objectStoreEndpoint}) {
        QUrl u(*url);
        u.setPort(port);
        *url = u.toString();
    }
    if (!writeSeed(seedFile, pictures ? d.objectStorePublicBaseUrl : QString()))
        return state.SkipWithError("the seed file could not be written");
    test::DevBackendProcess backend;
    if (!backend.start(port, seedFile))
        return state.SkipWithError("the local backend did not start");
    setDeploymentForTesting(d);

    for (auto _ : state) {
        StartupHooks hooks;
        hooks.initBackend = [] { return initSupabase(); };
        MainWindowApp app;
        QCoro::waitFor(app.start(hooks));
        QQuickWindow *w = app.window();
        w->resize(1280, 800);
        QmlLoadTrace trace;
        if (qEnvironmentVariableIsSet("KV_TRACE_QML"))
            qmlEngine(w->contentItem()->childItems().value(0))->addUrlInterceptor(&trace);
        ProviderContainer &container = app.scope().container();
        AuthController *auth = container.read(authControllerProvider).get();
        const auto answer = test::awaitTask(auth->signIn(u"an.nguyen"_s, u"kestrovane-demo"_s));
        if (!answer || answer->has_value())
            return state.SkipWithError("sign-in failed");
        if (!QTest::qWaitFor([&] { return test::findItem(w->contentItem(), u"appShell"_s) != nullptr; }, 10000))
            return state.SkipWithError("the shell did not show");
        QTest::qWait(1500);
        const double shellRss = rssMiB();
        if (qEnvironmentVariableIsSet("KV_TRACE_QML"))
            fprintf(stderr, "qml-load --- shell shown, chat opens\n");
        // KV_CENSUS=1: the window's objects by class, with the shell and then with the chat open.
        const auto census = [&](const char *when) {
            if (!qEnvironmentVariableIsSet("KV_CENSUS"))
                return;
            QHash<QString, int> byClass;
            const QList<QObject *> objects = w->findChildren<QObject *>();
            for (QObject *o : objects)
                ++byClass[QString::fromLatin1(o->metaObject()->className())];
            QList<std::pair<int, QString>> counts;
            for (auto it = byClass.cbegin(); it != byClass.cend(); ++it)
                counts.append({it.value(), it.key()});
            std::sort(counts.begin(), counts.end(), std::greater<>());
            fprintf(stderr, "census %s: %lld objects;", when, qlonglong(objects.size()));
            for (qsizetype i = 0; i < std::min<qsizetype>(30, counts.size()); ++i)
                fprintf(stderr, " %s=%d", qPrintable(counts[i].second), counts[i].first);
            fprintf(stderr, "\n");
        };
        census("shell");

        container.read(routerProvider)->push(u"/chat/"_s + kProject);
        QQuickItem *list = nullptr;
        if (!QTest::qWaitFor([&] {
                list = test::findItem(w->contentItem(), u"messageList"_s);
                return list && list->isVisible() && list->property("count").toInt() > 0;
            }, 15000))
            return state.SkipWithError("the chat did not open");
        QTest::qWait(1000);
        census("chat");
        // KV_DUMP_ROW=1: the item trees of three rows on standard error, to see what a row is made of.
        if (qEnvironmentVariableIsSet("KV_DUMP_ROW")) {
            auto *content = qobject_cast<QQuickItem *>(list->property("contentItem").value<QObject *>());
            const std::function<void(QQuickItem *, int)> dump = [&](QQuickItem *item, int depth) {
                fprintf(stderr, "%*s%s %s %s\n", depth * 2, "", item->metaObject()->className(), qPrintable(item->objectName()), item->isVisible() ? "" : "(hidden)");
                for (QQuickItem *child : item->childItems())
                    dump(child, depth + 1);
            };
            for (QQuickItem *row : content->childItems().mid(3, 3))
                dump(row, 0);
        }
        // Older messages lie towards the origin when the list runs bottom to top, away from it otherwise.
        // Two measures per frame: the interval since the last frame (bounded below by the wheel's own
        // pace), and the time from the first wheel notch it shows to the frame on screen: the work the
        // program does for a notch (events, list layout, new rows, scene sync and software drawing).
        std::vector<double> frames;
        std::vector<double> latencies;
        std::vector<double> frameCpu;
        std::vector<double> frameBusy;
        frameBusy.reserve(kFrames);
        frames.reserve(kFrames);
        frameCpu.reserve(kFrames);
        double lastCpu = -1;
        latencies.reserve(kFrames);
        QElapsedTimer clock;
        qint64 last = -1;
        qint64 firstWheel = -1;
        // When the X server made the notches: the pace the frames can keep at best.
        std::vector<double> notches;
        ulong lastNotch = 0;
        WheelWatch watch([&](ulong stamp) {
            if (!clock.isValid())
                return;
            if (lastNotch > 0)
                notches.push_back(double(stamp - lastNotch));
            lastNotch = stamp;
            const qint64 now = clock.nsecsElapsed();
            if (firstWheel < 0)
                firstWheel = now;
        });
        w->installEventFilter(&watch);
        const auto conn = QObject::connect(w, &QQuickWindow::frameSwapped, w, [&] {
            const qint64 now = clock.nsecsElapsed();
            const double cpu = threadCpuMs();
            if (last >= 0) {
                frames.push_back(double(now - last) / 1e6);
                frameCpu.push_back(cpu - lastCpu);
                frameBusy.push_back(static_cast<BusyApplication *>(qApp)->takeBusyMs());
            } else {
                static_cast<BusyApplication *>(qApp)->takeBusyMs();
            }
            lastCpu = cpu;
            if (firstWheel >= 0)
                latencies.push_back(double(now - firstWheel) / 1e6);
            firstWheel = -1;
            last = now;
        });
        // The mouse wheel over the list, a notch a frame towards the older messages, from the X server
        // (xdotool), as a reader's wheel would arrive.
        const QPoint at = w->mapToGlobal(list->mapToScene(QPointF(list->width() / 2, list->height() / 2))).toPoint();
        QProcess wheel;
        wheel.start(u"xdotool"_s, {u"mousemove"_s, QString::number(at.x()), QString::number(at.y()), u"click"_s,
                                   u"--repeat"_s, QString::number(kFrames), u"--delay"_s, u"16"_s, u"4"_s});
        if (!wheel.waitForStarted(5000))
            return state.SkipWithError("xdotool is needed to turn the wheel");
        clock.start();
        static_cast<BusyApplication *>(qApp)->takeLongestMs();
        const double cpuBefore = threadCpuMs();
        while (wheel.state() != QProcess::NotRunning)
            QTest::qWait(50);
        QObject::disconnect(conn);
        w->removeEventFilter(&watch);
        const double cpuMs = threadCpuMs() - cpuBefore;
        const double seconds = double(clock.nsecsElapsed()) / 1e9;
        const double scrolledRss = rssMiB();

        std::sort(frames.begin(), frames.end());
        state.counters["frames"] = double(frames.size());
        state.counters["fps"] = double(frames.size()) / seconds;
        state.counters["p50_ms"] = percentile(frames, 0.50);
        state.counters["p95_ms"] = percentile(frames, 0.95);
        state.counters["p99_ms"] = percentile(frames, 0.99);
        state.counters["max_ms"] = frames.empty() ? 0 : frames.back();
        std::sort(notches.begin(), notches.end());
        state.counters["notch_interval_p50_ms"] = percentile(notches, 0.50);
        state.counters["notch_interval_p95_ms"] = percentile(notches, 0.95);
        std::sort(latencies.begin(), latencies.end());
        state.counters["wheel_to_frame_p50_ms"] = percentile(latencies, 0.50);
        state.counters["wheel_to_frame_p95_ms"] = percentile(latencies, 0.95);
        state.counters["wheel_to_frame_p99_ms"] = percentile(latencies, 0.99);
        // The user interface thread's own processor time per frame: what a frame costs, little
        // changed by other programs competing for the processor.
        state.counters["ui_cpu_ms_per_frame"] = frames.empty() ? 0 : cpuMs / double(frames.size());
        // The same per frame, from one frame to the next: the frames that cost the most.
        std::sort(frameCpu.begin(), frameCpu.end());
        state.counters["ui_cpu_p95_ms"] = percentile(frameCpu, 0.95);
        state.counters["ui_cpu_p99_ms"] = percentile(frameCpu, 0.99);
        // The frame time: the wall time spent making each frame, from the events after the last one
        // (notches, new rows, pictures) through its drawing to the screen; what remains of the
        // interval is waiting for the next notch.
        std::sort(frameBusy.begin(), frameBusy.end());
        state.counters["frame_time_p50_ms"] = percentile(frameBusy, 0.50);
        state.counters["frame_time_p95_ms"] = percentile(frameBusy, 0.95);
        state.counters["frame_time_p99_ms"] = percentile(frameBusy, 0.99);
        state.counters["longest_event_ms"] = static_cast<BusyApplication *>(qApp)->takeLongestMs();
        state.counters["shell_rss_MiB"] = shellRss;
        state.counters["rss_growth_MiB"] = scrolledRss - shellRss;
        state.counters["rows_loaded"] = list->property("count").toDouble();
        // The items the list keeps alive: every one of them is visited when the list moves.
        if (auto *content = qobject_cast<QQuickItem *>(list->property("contentItem").value<QObject *>())) {
            const std::function<int(QQuickItem *)> count = [&](QQuickItem *item) {
                int n = 1;
                for (QQuickItem *child : item->childItems())
                    n += count(child);
                return n;
            };
            state.counters["rows_alive"] = double(content->childItems().size());
            state.counters["items_alive"] = double(count(content));
        }

        QCoro::waitFor(auth->signOut());
        shutdownSecondaryWindows();
    }
}
BENCHMARK(BM_ScrollLongChat)->Arg(0)->Arg(1)->Iterations(1)->Unit(benchmark::kSecond);

// Pages and memory: the wide window with the project group open (the chat alone), then the month
// calendar's first open (from the navigation to its first frame, and the memory it adds, while shown and
// once left for the chat again), then one visit to every page the rail and the top bar open, and the
// chat again. The local backend's own seed; needs no X display.
void BM_PageTour(benchmark::State &state)
{
    test::DevBackendProcess backend;
    if (!backend.start())
        return state.SkipWithError("the local backend did not start");
    test::useLocalDeployment(backend.port());

    for (auto _ : state) {
        StartupHooks hooks;
        hooks.initBackend = [] { return initSupabase(); };
        MainWindowApp app;
        QCoro::waitFor(app.start(hooks));
        QQuickWindow *w = app.window();
        w->resize(1280, 800);
        ProviderContainer &container = app.scope().container();
        AuthController *auth = container.read(authControllerProvider).get();
        const auto answer = test::awaitTask(auth->signIn(u"an.nguyen"_s, u"kestrovane-demo"_s));
        if (!answer || answer->has_value())
            return state.SkipWithError("sign-in failed");
        if (!QTest::qWaitFor([&] { return test::findItem(w->contentItem(), u"appShell"_s) != nullptr; }, 10000))
            return state.SkipWithError("the shell did not show");
        AppRouter *router = container.read(routerProvider).get();
        int frames = 0;
        QObject::connect(w, &QQuickWindow::frameSwapped, w, [&frames] { ++frames; });
        // Until the window has drawn nothing for 400 ms (pictures and lists arriving), at most 10 s.
        const auto settle = [&] {
            QElapsedTimer total;
            total.start();
            for (int before = -1; before != frames && total.elapsed() < 10000;) {
                before = frames;
                QTest::qWait(400);
            }
        };
        // From the navigation to the first frame that shows the page.
        const auto open = [&](const QString &location) {
            QElapsedTimer t;
            t.start();
            router->go(location);
            const int before = frames;
            QTest::qWaitFor([&] { return frames > before; }, 10000);
            const double ms = double(t.nsecsElapsed()) / 1e6;
            settle();
            return ms;
        };
        const auto openChat = [&] {
            open(u"/chat"_s);
            container.read(selectedChatProvider)->select(kProject);
            QTest::qWaitFor([&] { return test::findItem(w->contentItem(), u"chatRoomPage"_s) != nullptr; }, 10000);
            settle();
        };

        openChat();
        const double chatRss = rssMiB();
        const double chatAnon = statusMiB("RssAnon:");
        const double chatFile = statusMiB("RssFile:");
        const double chatHeap = heapInUseMiB();
        const double calendarMs = open(u"/calendar"_s);
        const double calendarRss = rssMiB();
        openChat();
        const double afterCalendarRss = rssMiB();
        // Opened again: what the page itself costs, beside what its first open loads once (its modules'
        // code and types, fonts, the calendar's data).
        const double reopenMs = open(u"/calendar"_s);
        const double reopenRss = rssMiB();
        openChat();
        const double afterReopenRss = rssMiB();
        double slowestMs = calendarMs;
        QString slowest = u"/calendar"_s;
        for (const QString &location : {u"/notifications"_s, u"/tasks"_s, u"/documents"_s, u"/leaves"_s, u"/assistant"_s,
                                        u"/settings"_s, u"/admin"_s, u"/inbox"_s, u"/search"_s, u"/settings/profile"_s}) {
            const double ms = open(location);
            if (ms > slowestMs) {
                slowestMs = ms;
                slowest = location;
            }
        }
        openChat();
        const double tourRss = rssMiB();

        state.counters["chat_rss_MiB"] = chatRss;
        state.counters["calendar_open_ms"] = calendarMs;
        state.counters["calendar_added_MiB"] = calendarRss - chatRss;
        state.counters["calendar_left_MiB"] = afterCalendarRss - chatRss;
        state.counters["calendar_reopen_ms"] = reopenMs;
        state.counters["calendar_reopen_added_MiB"] = reopenRss - afterCalendarRss;
        state.counters["calendar_reopen_left_MiB"] = afterReopenRss - afterCalendarRss;
        state.counters["tour_left_MiB"] = tourRss - chatRss;
        state.counters["slowest_first_open_ms"] = slowestMs;
        // What the tour left: the heap's share, and the share of mapped files (the program's and the
        // libraries' code and data that the pages touched).
        state.counters["tour_left_anon_MiB"] = statusMiB("RssAnon:") - chatAnon;
        state.counters["tour_left_file_MiB"] = statusMiB("RssFile:") - chatFile;
        state.counters["tour_left_heap_in_use_MiB"] = heapInUseMiB() - chatHeap;
        fprintf(stderr, "page tour: slowest first open %s\n", qPrintable(slowest));

        QCoro::waitFor(auth->signOut());
        shutdownSecondaryWindows();
    }
}
BENCHMARK(BM_PageTour)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    pinLocalTimeZone(); // as the program does
    installAppFeatures();
    applyRenderBackend();
    BusyApplication app(argc, argv);
    test::initTestEnvironment();
    QQuickStyle::setStyle(u"Basic"_s);
    loadBrandFonts();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
