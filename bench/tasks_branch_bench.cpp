// The wide tasks branch with 1,000 tasks: the local backend's seed gets 1,000 more tasks of the signed-in
// owner (mixed priorities, dues, people and comments), the "/tasks" page of Kestrovane.Tasks shows in a
// 1280 × 800 window on its own provider scope.
// BM_WideTasksBranch scrolls the list from top to bottom, a step a frame, and reports the time from the
// arrival of the task list to the first frame that shows it (first_frame_ms), and the wall time the
// program spends on each frame while scrolling (median, 95th and 99th percentile).
// BM_ScrollTasksByWheel turns the mouse wheel over the list (xdotool) and reports what the chat's scrolling
// benchmark does (wheel_scroll.h), with the items a row is made of. Both assert nothing.
//
// Needs an X display; for figures that mean something, under Xvfb with the software renderer:
//   xvfb-run -a -s "-screen 0 1280x800x24" dbus-run-session --
//       env QT_QPA_PLATFORM=xcb QT_QUICK_BACKEND=software build/bench/tasks_branch_bench
#include "app_theme.h"
#include "brand_fonts.h"
#include "devbackend_process.h"
#include "features/auth/providers/auth_controller.h"
#include "features/tasks/providers/task_providers.h"
#include "quick_find.h"
#include "tasks_fixture.h"
#include "state/provider_scope.h"
#include "test_env.h"
#include "views/provider_watch.h"
#include "wheel_scroll.h"

#include <benchmark/benchmark.h>

#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QQmlApplicationEngine>
#include <QQmlComponent>
#include <QQmlExtensionPlugin>
#include <QQuickItem>
#include <QQuickStyle>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <vector>

Q_IMPORT_QML_PLUGIN(Kestrovane_ViewsPlugin)
Q_IMPORT_QML_PLUGIN(Kestrovane_ThemePlugin)
Q_IMPORT_QML_PLUGIN(Kestrovane_WidgetsPlugin)
Q_IMPORT_QML_PLUGIN(Kestrovane_InboxPlugin)
Q_IMPORT_QML_PLUGIN(Kestrovane_TasksPlugin)

using namespace kv;
using namespace kv::bench;
using namespace Qt::Literals::StringLiterals;

namespace {

constexpr int kTasks = 1000;
constexpr qreal kStepPx = 24;
// About 40 px a notch: the list runs two thirds of the way down the 1,000 tasks, never reaching its end.
constexpr int kWheelNotches = 1500;

QString user(int n)
{
    return u"a0000000-0000-4000-8000-0000000000%1"_s.arg(n, 2, 10, QLatin1Char('0'));
}

// The i-th added task: owned by An, with one to six assignees, a due around today, and every third with
// a comment.
QJsonObject task(int i, const QDateTime &now)
{
    static const char *priorities[] = {"low", "medium", "high", "urgent"};
    QJsonArray assignees;
    for (int k = 0; k <= i % 6; ++k)
        assignees.append(user(1 + (i + k) % 8));
    const QString id = u"e0000000-0000-4000-8000-%1"_s.arg(i, 12, 10, QLatin1Char('0'));
    QJsonObject row{{u"id"_s, id},
                    {u"title"_s, u"Nhiệm vụ số %1: chuẩn bị tài liệu và số liệu cho cuộc họp"_s.arg(i)},
                    {u"description"_s, i % 5 ? u"Mô tả ngắn của nhiệm vụ %1."_s.arg(i) : u"![](https://cdn.example/%1.png)"_s.arg(i)},
                    {u"status"_s, i % 7 == 0 ? u"done"_s : u"in_progress"_s},
                    {u"priority"_s, QString::fromLatin1(priorities[i % 4])},
                    {u"created_by"_s, user(1)},
                    {u"assigned_by"_s, user(1)},
                    {u"assigned_by_ids"_s, QJsonArray{user(1)}},
                    {u"assigned_to"_s, assignees.first()},
                    {u"assigned_to_ids"_s, assignees},
                    {u"due_date"_s, now.addSecs((i % 11 - 5) * 36000).toUTC().toString(Qt::ISODateWithMs)},
                    {u"created_at"_s, now.addSecs(-i * 60).toUTC().toString(Qt::ISODateWithMs)}};
    return row;
}

bool writeSeed(const QString &path)
{
    QFile in(QStringLiteral(KV_SEED_FILE));
    if (!in.open(QIODevice::ReadOnly))
        return false;
    QJsonObject seed = QJsonDocument::fromJson(in.readAll()).object();
    QJsonObject tables = seed.value(u"tables"_s).toObject();
    QJsonArray tasks = tables.value(u"tasks"_s).toArray();
    QJsonArray comments = tables.value(u"task_comments"_s).toArray();
    const QDateTime now = QDateTime::currentDateTimeUtc();
    for (int i = 0; i < kTasks; ++i) {
        const QJsonObject t = task(i, now);
        tasks.append(t);
        if (i % 3 == 0)
            comments.append(QJsonObject{{u"id"_s, u"e1000000-0000-4000-8000-%1"_s.arg(i, 12, 10, QLatin1Char('0'))},
                                        {u"task_id"_s, t.value(u"id"_s)},
                                        {u"user_id"_s, user(2)},
                                        {u"content"_s, u"Đã cập nhật phần %1, mọi người xem giúp."_s.arg(i)},
                                        {u"created_at"_s, now.addSecs(-i * 30).toString(Qt::ISODateWithMs)}});
    }
    tables[u"tasks"_s] = tasks;
    tables[u"task_comments"_s] = comments;
    seed[u"tables"_s] = tables;
    QFile out(path);
    return out.open(QIODevice::WriteOnly) && out.write(QJsonDocument(seed).toJson(QJsonDocument::Compact)) > 0;
}

// The local backend on the seed with the 1,000 tasks; an empty text once it runs, else what went wrong.
const char *startSeededBackend(test::DevBackendProcess &backend)
{
    QTemporaryDir dir;
    const QString seedFile = dir.filePath(u"seed.json"_s);
    if (!writeSeed(seedFile))
        return "the seed file could not be written";
    return backend.start(0, seedFile) ? "" : "the local backend did not start";
}

// The "/tasks" page of Kestrovane.Tasks in a 1280 × 800 window on its own provider scope, signed in as An,
// on real time; open() waits for the full list.
class TasksPageRun
{
public:
    // An empty text when the page shows its list, else what went wrong.
    const char *open(const test::DevBackendProcess &backend)
    {
        if (!fx.start(backend.baseUrl(), backend.anonKey(), u"an.nguyen"_s))
            return "sign-in failed";
        setClock(nullptr); // real time
        engine.addImportPath(u"qrc:/"_s);
        ProviderWatch::setScope(&engine, &scope);
        window.resize(1280, 800);
        window.show();
        QQmlComponent component(&engine, QUrl(u"qrc:/Kestrovane/Tasks/list/TasksPage.qml"_s));
        page = qobject_cast<QQuickItem *>(component.create());
        if (!page)
            return "the page did not load";
        page->setParentItem(window.contentItem());
        page->setSize(QSizeF(1280, 800));
        // From the arrival of the task list to the frame that shows it.
        const std::shared_ptr<TasksNotifier> tasks = scope.container().read(tasksProvider);
        QElapsedTimer arrival;
        const auto loaded = QObject::connect(tasks.get(), &TasksNotifier::loadFinished, &window, [&] {
            if (!arrival.isValid())
                arrival.start();
        });
        const auto shown = QObject::connect(&window, &QQuickWindow::frameSwapped, &window, [&] {
            if (arrival.isValid() && firstFrameMs < 0)
                firstFrameMs = double(arrival.nsecsElapsed()) / 1e6;
        });
        const bool showed = QTest::qWaitFor([&] { return firstFrameMs >= 0; }, 30000);
        QObject::disconnect(loaded);
        QObject::disconnect(shown);
        if (!showed)
            return "the list never showed";
        if (!QTest::qWaitFor([&] {
                list = test::findItem(window.contentItem(), u"taskList"_s);
                return list && list->property("count").toInt() > 800;
            }, 15000))
            return "the list is not full";
        QTest::qWait(500);
        return "";
    }

    ~TasksPageRun()
    {
        if (page)
            page->setParentItem(nullptr);
        delete page;
        fx.tearDown();
    }

    test::TasksFixture fx;
    ProviderScope scope;
    QQmlApplicationEngine engine;
    QQuickWindow window;
    QQuickItem *page = nullptr;
    QQuickItem *list = nullptr;
    double firstFrameMs = -1;
};

void BM_WideTasksBranch(benchmark::State &state)
{
    test::DevBackendProcess backend;
    if (const char *fault = startSeededBackend(backend); *fault)
        return state.SkipWithError(fault);

    for (auto _ : state) {
        TasksPageRun run;
        if (const char *fault = run.open(backend); *fault)
            return state.SkipWithError(fault);
        QQuickWindow *w = &run.window;
        QQuickItem *list = run.list;

        // Scroll to the end, one step a frame: each frame moves the list and makes the next one.
        std::vector<double> frames;
        BusyApplication *busy = BusyApplication::instance();
        busy->takeBusyMs();
        const qreal end = list->property("contentHeight").toReal() - list->height();
        bool done = false;
        const auto step = QObject::connect(w, &QQuickWindow::frameSwapped, w, [&] {
            frames.push_back(busy->takeBusyMs());
            const qreal y = list->property("contentY").toReal();
            if (y >= end) {
                done = true;
                return;
            }
            list->setProperty("contentY", std::min(end, y + kStepPx));
        });
        list->setProperty("contentY", list->property("contentY").toReal() + kStepPx);
        QTest::qWaitFor([&] { return done; }, 300000);
        QObject::disconnect(step);

        std::sort(frames.begin(), frames.end());
        state.counters["tasks"] = double(list->property("count").toInt());
        state.counters["first_frame_ms"] = run.firstFrameMs;
        state.counters["frames"] = double(frames.size());
        state.counters["p50_ms"] = percentile(frames, 0.50);
        state.counters["p95_ms"] = percentile(frames, 0.95);
        state.counters["p99_ms"] = percentile(frames, 0.99);
    }
}

// The same list scrolled down by the mouse wheel from the X server, a notch every 16 ms (xdotool): the
// frame intervals and times, the processor time per frame, the memory the scrolled list adds and the
// items a row is made of. KV_DUMP_ROW=1 writes four shown rows' item trees to standard error.
void BM_ScrollTasksByWheel(benchmark::State &state)
{
    test::DevBackendProcess backend;
    if (const char *fault = startSeededBackend(backend); *fault)
        return state.SkipWithError(fault);

    for (auto _ : state) {
        TasksPageRun run;
        if (const char *fault = run.open(backend); *fault)
            return state.SkipWithError(fault);
        if (qEnvironmentVariableIsSet("KV_DUMP_ROW"))
            dumpRows(run.list);
        // KV_GRAB_DIR=<folder>: the window before scrolling, light and dark, to compare the list's looks.
        if (const QString grabs = qEnvironmentVariable("KV_GRAB_DIR"); !grabs.isEmpty()) {
            for (const bool dark : {false, true}) {
                AppTheme::instance()->setDark(dark);
                QTest::qWait(300);
                run.window.grabWindow().save(grabs + (dark ? u"/tasks_dark.png"_s : u"/tasks_light.png"_s));
            }
            AppTheme::instance()->setDark(false);
            QTest::qWait(300);
        }
        const double shownRss = rssMiB();
        if (!scrollByWheel(state, &run.window, run.list, kWheelNotches, WheelDirection::Down))
            return;
        state.counters["rss_growth_MiB"] = rssMiB() - shownRss;
        state.counters["first_frame_ms"] = run.firstFrameMs;
    }
}

} // namespace

BENCHMARK(BM_WideTasksBranch)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ScrollTasksByWheel)->Iterations(1)->Unit(benchmark::kSecond);

int main(int argc, char **argv)
{
    useAuthAsCurrentUser();
    BusyApplication app(argc, argv);
    test::initTestEnvironment();
    QQuickStyle::setStyle(u"Basic"_s);
    loadBrandFonts();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
