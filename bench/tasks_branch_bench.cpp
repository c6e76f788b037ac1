// The wide tasks branch with 1,000 tasks: the local backend's seed gets 1,000 more tasks of the signed-in
// owner (mixed priorities, dues, people and comments), the "/tasks" page of Kestrovane.Tasks shows in a
// 1280 × 800 window on its own provider scope, and the list is scrolled from top to bottom, a step a frame. Reports the time from the
// arrival of the task list to the first frame that shows it (first_frame_ms), and the wall time the
// program spends on each frame while scrolling (median, 95th and 99th percentile). Asserts nothing.
//
// Needs an X display; for figures that mean something, under Xvfb with the software renderer:
//   xvfb-run -a -s "-screen 0 1280x800x24" dbus-run-session -- env QT_QPA_PLATFORM=xcb QT_QUICK_BACKEND=software \
//       build/bench/tasks_branch_bench
#include "brand_fonts.h"
#include "devbackend_process.h"
#include "features/auth/providers/auth_controller.h"
#include "features/tasks/providers/task_providers.h"
#include "quick_find.h"
#include "tasks_fixture.h"
#include "state/provider_scope.h"
#include "test_env.h"
#include "views/provider_watch.h"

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
using namespace Qt::Literals::StringLiterals;

namespace {

constexpr int kTasks = 1000;
constexpr qreal kStepPx = 24;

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

// The wall time the program spends handling events, counted once per outermost event.
class BusyApplication : public QGuiApplication
{
public:
    using QGuiApplication::QGuiApplication;

    bool notify(QObject *receiver, QEvent *event) override
    {
        if (m_depth++ == 0)
            m_event.start();
        const bool done = QGuiApplication::notify(receiver, event);
        if (--m_depth == 0)
            m_busyNs += m_event.nsecsElapsed();
        return done;
    }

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

private:
    QElapsedTimer m_event;
    qint64 m_busyNs = 0;
    int m_depth = 0;
};

double percentile(const std::vector<double> &sorted, double p)
{
    if (sorted.empty())
        return 0;
    return sorted[std::min(sorted.size() - 1, size_t(p * double(sorted.size() - 1) + 0.5))];
}

void BM_WideTasksBranch(benchmark::State &state)
{
    QTemporaryDir dir;
    const QString seedFile = dir.filePath(u"seed.json"_s);
    if (!writeSeed(seedFile))
        return state.SkipWithError("the seed file could not be written");
    test::DevBackendProcess backend;
    if (!backend.start(0, seedFile))
        return state.SkipWithError("the local backend did not start");

    for (auto _ : state) {
        test::TasksFixture fx;
        if (!fx.start(backend.baseUrl(), backend.anonKey(), u"an.nguyen"_s))
            return state.SkipWithError("sign-in failed");
        setClock(nullptr); // real time
        ProviderScope scope;
        QQmlApplicationEngine engine;
        engine.addImportPath(u"qrc:/"_s);
        ProviderWatch::setScope(&engine, &scope);
        QQuickWindow window;
        window.resize(1280, 800);
        window.show();
        QQmlComponent component(&engine, QUrl(u"qrc:/Kestrovane/Tasks/list/TasksPage.qml"_s));
        auto *page = qobject_cast<QQuickItem *>(component.create());
        if (!page)
            return state.SkipWithError("the page did not load");
        page->setParentItem(window.contentItem());
        page->setSize(QSizeF(1280, 800));
        QQuickWindow *w = &window;
        // From the arrival of the task list to the frame that shows it.
        const std::shared_ptr<TasksNotifier> tasks = scope.container().read(tasksProvider);
        QElapsedTimer arrival;
        double firstFrameMs = -1;
        const auto loaded = QObject::connect(tasks.get(), &TasksNotifier::loadFinished, w, [&] {
            if (!arrival.isValid())
                arrival.start();
        });
        const auto shown = QObject::connect(w, &QQuickWindow::frameSwapped, w, [&] {
            if (arrival.isValid() && firstFrameMs < 0)
                firstFrameMs = double(arrival.nsecsElapsed()) / 1e6;
        });
        if (!QTest::qWaitFor([&] { return firstFrameMs >= 0; }, 30000))
            return state.SkipWithError("the list never showed");
        QObject::disconnect(loaded);
        QObject::disconnect(shown);

        QQuickItem *list = nullptr;
        if (!QTest::qWaitFor([&] {
                list = test::findItem(w->contentItem(), u"taskList"_s);
                return list && list->property("count").toInt() > 800;
            }, 15000))
            return state.SkipWithError("the list is not full");
        QTest::qWait(500);

        // Scroll to the end, one step a frame: each frame moves the list and makes the next one.
        std::vector<double> frames;
        auto *busy = static_cast<BusyApplication *>(qApp);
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
        state.counters["first_frame_ms"] = firstFrameMs;
        state.counters["frames"] = double(frames.size());
        state.counters["p50_ms"] = percentile(frames, 0.50);
        state.counters["p95_ms"] = percentile(frames, 0.95);
        state.counters["p99_ms"] = percentile(frames, 0.99);
        page->setParentItem(nullptr);
        delete page;
        fx.tearDown();
    }
}

} // namespace

BENCHMARK(BM_WideTasksBranch)->Iterations(1)->Unit(benchmark::kMillisecond);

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
