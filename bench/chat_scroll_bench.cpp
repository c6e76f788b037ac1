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
// BM_MonthFlip: the month grid's frames as the months are leafed through (see there).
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
#include "wheel_scroll.h"

#include <benchmark/benchmark.h>

#include <QBuffer>
#include <QQmlDebuggingEnabler>
#include <QImage>
#include <QTcpServer>
#include <QHostAddress>
#include <QDateTime>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QGuiApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QQmlAbstractUrlInterceptor>
#include <QQmlEngine>
#include <QQmlExtensionPlugin>
#include <QQuickItem>
#include <QQuickStyle>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QUuid>


#include <algorithm>
#include <unistd.h>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

Q_IMPORT_QML_PLUGIN(Kestrovane_AppPlugin)
Q_IMPORT_QML_PLUGIN(Kestrovane_ThemePlugin)
Q_IMPORT_QML_PLUGIN(Kestrovane_WidgetsPlugin)
Q_IMPORT_QML_PLUGIN(Kestrovane_AuthPlugin)
Q_IMPORT_QML_PLUGIN(Kestrovane_ChatPlugin)

using namespace kv;
using namespace kv::bench;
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
        // KV_DUMP_ROW=1: the item trees of four shown rows on standard error, to see what a row is made of.
        if (qEnvironmentVariableIsSet("KV_DUMP_ROW"))
            dumpRows(list);
        // Older messages lie towards the origin when the list runs bottom to top: the wheel turns up.
        if (!scrollByWheel(state, w, list, kFrames, WheelDirection::Up))
            return;
        state.counters["shell_rss_MiB"] = shellRss;
        state.counters["rss_growth_MiB"] = rssMiB() - shellRss;
        // KV_SMAPS=1: where the resident memory of the scrolled chat lies, by mapping.
        if (qEnvironmentVariableIsSet("KV_SMAPS"))
            printResidentByMapping("chat open and scrolled");

        QCoro::waitFor(auth->signOut());
        shutdownSecondaryWindows();
    }
}
BENCHMARK(BM_ScrollLongChat)->Arg(0)->Arg(1)->Iterations(1)->Unit(benchmark::kSecond);

// The program signed in as An in a wide (1280×800) window, against the local backend's own seed: the
// harness of the page benchmarks. Counts the frames it draws and opens pages by their location.
class SignedInShell
{
public:
    // False, with the state skipped, when the program could not be started and signed in.
    bool start(benchmark::State &state)
    {
        if (!m_backend.start()) {
            state.SkipWithError("the local backend did not start");
            return false;
        }
        test::useLocalDeployment(m_backend.port());
        StartupHooks hooks;
        hooks.initBackend = [] { return initSupabase(); };
        m_app = std::make_unique<MainWindowApp>();
        QCoro::waitFor(m_app->start(hooks));
        window = m_app->window();
        window->resize(1280, 800);
        if (qEnvironmentVariableIsSet("KV_TRACE_QML"))
            qmlEngine(window->contentItem()->childItems().value(0))->addUrlInterceptor(&m_trace);
        container = &m_app->scope().container();
        m_auth = container->read(authControllerProvider).get();
        const auto answer = test::awaitTask(m_auth->signIn(u"an.nguyen"_s, u"kestrovane-demo"_s));
        if (!answer || answer->has_value()) {
            state.SkipWithError("sign-in failed");
            return false;
        }
        if (!QTest::qWaitFor([&] { return test::findItem(window->contentItem(), u"appShell"_s) != nullptr; }, 10000)) {
            state.SkipWithError("the shell did not show");
            return false;
        }
        router = container->read(routerProvider).get();
        QObject::connect(window, &QQuickWindow::frameSwapped, window, [this] { ++frames; });
        return true;
    }

    ~SignedInShell()
    {
        if (m_auth)
            QCoro::waitFor(m_auth->signOut());
        shutdownSecondaryWindows();
    }

    // Until the window has drawn nothing for 400 ms (pictures and lists arriving), at most 10 s.
    void settle()
    {
        QElapsedTimer total;
        total.start();
        for (int before = -1; before != frames && total.elapsed() < 10000;) {
            before = frames;
            QTest::qWait(400);
        }
    }

    // From the navigation to the first frame that shows the page, in milliseconds; then settled.
    double open(const QString &location)
    {
        QElapsedTimer t;
        t.start();
        router->go(location);
        const int before = frames;
        QTest::qWaitFor([&] { return frames > before; }, 10000);
        const double ms = double(t.nsecsElapsed()) / 1e6;
        settle();
        return ms;
    }

    void openChat()
    {
        open(u"/chat"_s);
        container->read(selectedChatProvider)->select(kProject);
        QTest::qWaitFor([&] { return test::findItem(window->contentItem(), u"chatRoomPage"_s) != nullptr; }, 10000);
        settle();
    }

    QQuickWindow *window = nullptr;
    ProviderContainer *container = nullptr;
    AppRouter *router = nullptr;
    int frames = 0;

private:
    test::DevBackendProcess m_backend;
    QmlLoadTrace m_trace; // outlives the engine that asks it
    std::unique_ptr<MainWindowApp> m_app;
    AuthController *m_auth = nullptr;
};

// The offsets in the program's file of its pages that this process has resident, one a line: which of
// its code and data a step mapped (`nm -n` and `readelf -S` name what lies there).
void writeResidentProgramPages(const QString &path)
{
    QFile maps(QStringLiteral("/proc/self/maps"));
    QFile pagemap(QStringLiteral("/proc/self/pagemap"));
    QFile out(path);
    if (!maps.open(QIODevice::ReadOnly) || !pagemap.open(QIODevice::ReadOnly) || !out.open(QIODevice::WriteOnly))
        return;
    const QByteArray program = QFile::symLinkTarget(QStringLiteral("/proc/self/exe")).toLocal8Bit();
    const qint64 page = sysconf(_SC_PAGESIZE);
    for (const QByteArray &line : maps.readAll().split('\n')) {
        const QList<QByteArray> f = line.simplified().split(' ');
        if (f.size() < 6 || f.at(5) != program)
            continue;
        const QList<QByteArray> range = f.at(0).split('-');
        const quint64 start = range.at(0).toULongLong(nullptr, 16);
        const quint64 end = range.at(1).toULongLong(nullptr, 16);
        const quint64 offset = f.at(2).toULongLong(nullptr, 16);
        for (quint64 at = start; at < end; at += page) {
            quint64 entry = 0;
            if (!pagemap.seek(qint64(at / page * 8)) || pagemap.read(reinterpret_cast<char *>(&entry), 8) != 8)
                break;
            if (entry >> 63) // present
                out.write(QByteArray::number(offset + (at - start)) + '\n');
        }
    }
}

// Pages and memory: the wide window with the project group open (the chat alone), then the month
// calendar's first open (from the navigation to its first frame, and the memory it adds, while shown and
// once left for the chat again), then one visit to every page the rail and the top bar open, and the
// chat again; last, each branch's page again and the chat, with the branches' pages kept. The local
// backend's own seed; needs no X display.
void BM_PageTour(benchmark::State &state)
{
    for (auto _ : state) {
        SignedInShell shell;
        if (!shell.start(state))
            return;
        shell.openChat();
        // KV_SMAPS_TOUR=<prefix>: the process's mappings with the chat alone and after the tour
        // (<prefix>.chat, <prefix>.tour; the program's own resident pages in <prefix>.chat.pages and
        // <prefix>.tour.pages), to see where what the tour left lies. KV_TOUR_EXIT=chat or
        // tour ends the process there, with all it holds: two heaptrack records, compared
        // (heaptrack_print -f tour -d chat), name the heap blocks the tour left.
        const auto keepMaps = [](const char *suffix) {
            if (qEnvironmentVariableIsEmpty("KV_SMAPS_TOUR"))
                return;
            QFile in(QStringLiteral("/proc/self/smaps"));
            QFile out(qEnvironmentVariable("KV_SMAPS_TOUR") + QLatin1String(suffix));
            if (in.open(QIODevice::ReadOnly) && out.open(QIODevice::WriteOnly))
                out.write(in.readAll()); // a file of /proc has no size to copy by
            writeResidentProgramPages(qEnvironmentVariable("KV_SMAPS_TOUR") + QLatin1String(suffix) + u".pages"_s);
        };
        keepMaps(".chat");
        if (qEnvironmentVariable("KV_TOUR_EXIT") == u"chat"_s)
            _exit(0);
        const double chatRss = rssMiB();
        const double chatAnon = statusMiB("RssAnon:");
        const double chatFile = statusMiB("RssFile:");
        const double chatHeap = heapInUseMiB();
        const double calendarMs = shell.open(u"/calendar"_s);
        const double calendarRss = rssMiB();
        shell.openChat();
        const double afterCalendarRss = rssMiB();
        // Opened again: what the page itself costs, beside what its first open loads once (its modules'
        // code and types, fonts, the calendar's data).
        const double reopenMs = shell.open(u"/calendar"_s);
        const double reopenRss = rssMiB();
        shell.openChat();
        const double afterReopenRss = rssMiB();
        double slowestMs = calendarMs;
        QString slowest = u"/calendar"_s;
        // KV_TOUR_ONLY=<location>[,<location>...]: these pages instead, to see what each leaves.
        QStringList pages{u"/notifications"_s, u"/tasks"_s, u"/documents"_s, u"/leaves"_s, u"/assistant"_s,
                          u"/settings"_s, u"/admin"_s, u"/inbox"_s, u"/search"_s, u"/settings/profile"_s};
        if (!qEnvironmentVariableIsEmpty("KV_TOUR_ONLY"))
            pages = qEnvironmentVariable("KV_TOUR_ONLY").split(u',');
        for (const QString &location : pages) {
            const double ms = shell.open(location);
            if (ms > slowestMs) {
                slowestMs = ms;
                slowest = location;
            }
        }
        shell.openChat();
        keepMaps(".tour");
        if (qEnvironmentVariable("KV_TOUR_EXIT") == u"tour"_s)
            _exit(0);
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
        // The shell keeps the page of every branch visited while another shows (the tour's last page,
        // outside the branches, let them go): each branch once more, then the chat.
        for (const QString &location : {u"/notifications"_s, u"/tasks"_s, u"/documents"_s, u"/settings"_s, u"/admin"_s})
            shell.open(location);
        shell.openChat();
        state.counters["branches_kept_MiB"] = rssMiB() - chatRss;
        fprintf(stderr, "page tour: slowest first open %s\n", qPrintable(slowest));
    }
}
BENCHMARK(BM_PageTour)->Iterations(1)->Unit(benchmark::kMillisecond);

// Calls back on every mouse button release the window receives.
class ReleaseWatch : public QObject
{
public:
    explicit ReleaseWatch(std::function<void()> onRelease) : m_onRelease(std::move(onRelease)) {}

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::MouseButtonRelease)
            m_onRelease();
        return false;
    }

private:
    std::function<void()> m_onRelease;
};

// The month grid as a reader leafs through it: the calendar in its month view, and the "next" button
// clicked 40 times, one click every 250 ms (xdotool). For each click, from the release reaching the
// window to the frame that shows the new month: the wall time, the time the user interface thread
// was at work (the frame's time, as the chat's scroll counts it: events, layout, scene sync, drawing,
// without the wait for the platform's update timer) and its processor time. Needs an X display and
// xdotool.
void BM_MonthFlip(benchmark::State &state)
{
    constexpr int kClicks = 40;
    for (auto _ : state) {
        SignedInShell shell;
        if (!shell.start(state))
            return;
        shell.open(u"/calendar"_s);
        QQuickItem *next = test::findItem(shell.window->contentItem(), u"calendarNext"_s);
        QQuickItem *grid = test::findItem(shell.window->contentItem(), u"fullMonthGrid"_s);
        if (!next || !grid || !grid->isVisible())
            return state.SkipWithError("the month view did not show");

        std::vector<double> wall;
        std::vector<double> cpu;
        std::vector<double> busy; // the frame's time: the interface thread at work from release to frame
        // Each click's span, from the release to its frame (CLOCK_MONOTONIC, ns), for the perf record.
        QStringList spans;
        qint64 releasedAt = 0;
        QElapsedTimer sinceClick;
        double cpuAtClick = 0;
        ReleaseWatch watch([&] {
            sinceClick.start();
            cpuAtClick = threadCpuMs();
            BusyApplication::instance()->takeBusyMs();
            releasedAt = monotonicNs();
        });
        shell.window->installEventFilter(&watch);
        const auto conn = QObject::connect(shell.window, &QQuickWindow::frameSwapped, shell.window, [&] {
            if (!sinceClick.isValid())
                return;
            wall.push_back(double(sinceClick.nsecsElapsed()) / 1e6);
            cpu.push_back(threadCpuMs() - cpuAtClick);
            busy.push_back(BusyApplication::instance()->takeBusyMs());
            spans.append(QStringLiteral("%1 %2").arg(releasedAt).arg(monotonicNs()));
            sinceClick.invalidate();
        });
        const QPoint at = shell.window->mapToGlobal(next->mapToScene(QPointF(next->width() / 2, next->height() / 2))).toPoint();
        // KV_PERF=<file>: perf records the interface thread while the months are leafed through.
        std::optional<ThreadPerf> perf(std::in_place);
        QProcess clicks;
        clicks.start(QStringLiteral("xdotool"),
                     {QStringLiteral("mousemove"), QString::number(at.x()), QString::number(at.y()), QStringLiteral("click"),
                      QStringLiteral("--repeat"), QString::number(kClicks), QStringLiteral("--delay"), QStringLiteral("250"),
                      QStringLiteral("1")});
        if (!clicks.waitForStarted(5000)) {
            QObject::disconnect(conn);
            shell.window->removeEventFilter(&watch);
            return state.SkipWithError("xdotool is needed to click");
        }
        // The program's own kind of event loop, which wakes for each event: QTest::qWait() handles
        // events in bursts between sleeps of 10 ms, which would add up to 10 ms to each click's wait
        // for its frame.
        QEventLoop loop;
        QObject::connect(&clicks, &QProcess::finished, &loop, &QEventLoop::quit);
        if (clicks.state() != QProcess::NotRunning)
            loop.exec();
        QTimer::singleShot(300, &loop, &QEventLoop::quit);
        loop.exec();
        perf.reset();
        // KV_PERF=<file>: <file>.spans lists each click's span, to pick the samples taken within them.
        if (QFile out(qEnvironmentVariable("KV_PERF") + QStringLiteral(".spans")); !qEnvironmentVariableIsEmpty("KV_PERF")
                                                                             && out.open(QIODevice::WriteOnly))
            out.write(spans.join(u'\n').toUtf8());
        QObject::disconnect(conn);
        shell.window->removeEventFilter(&watch);
        if (wall.empty())
            return state.SkipWithError("no click reached the window");

        const auto mean = [](const std::vector<double> &v) {
            double sum = 0;
            for (double x : v)
                sum += x;
            return sum / double(v.size());
        };
        state.counters["flips"] = double(wall.size());
        state.counters["flip_ui_cpu_ms"] = mean(cpu);
        std::sort(wall.begin(), wall.end());
        state.counters["flip_to_frame_p50_ms"] = percentile(wall, 0.5);
        state.counters["flip_to_frame_p95_ms"] = percentile(wall, 0.95);
        std::sort(busy.begin(), busy.end());
        state.counters["flip_frame_time_p50_ms"] = percentile(busy, 0.5);
        state.counters["flip_frame_time_p95_ms"] = percentile(busy, 0.95);
        state.counters["grid_items"] = double(itemsUnder(grid));
    }
}
BENCHMARK(BM_MonthFlip)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    pinLocalTimeZone(); // as the program does
    installAppFeatures();
    applyRenderBackend();
    BusyApplication app(argc, argv);
    // KV_QML_PROFILE=<port>: waits for Qt's QML profiler on that port (qmlprofiler -a localhost -p <port>
    // -o trace.qtd), which records every binding and handler that runs, and where it lies.
    if (const int port = qEnvironmentVariableIntValue("KV_QML_PROFILE"); port > 0) {
        QQmlDebuggingEnabler::enableDebugging(true);
        QQmlDebuggingEnabler::startTcpDebugServer(port, QQmlDebuggingEnabler::WaitForClient);
    }
    test::initTestEnvironment();
    QQuickStyle::setStyle(u"Basic"_s);
    loadBrandFonts();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
