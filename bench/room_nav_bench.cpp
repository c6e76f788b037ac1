// The room's navigation on the user-interface thread:
//  - the tints of a new in-chat search query over 10,000 loaded messages (lower-cased contents kept
//    per message after the first query);
//  - bringing a row 5,000 rows away into view in a list of 10,000 rows: the frames until it is placed
//    (reported as the "frames" counter).
#include "features/chat/providers/messages_notifier.h"
#include "features/chat/room_nav/in_chat_search.h"

#include <QGuiApplication>
#include <QJsonObject>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>

#include <benchmark/benchmark.h>

using namespace kv;

namespace {

constexpr int kMessages = 10000;

// Returns n messages from the highest number down, one minute apart: for 10,000 the first is
// m009999, 9,999 minutes after the base. The base is 8:00 local time, so the instants shift with
// the machine's time zone but the spacing does not.
QList<Message> newestFirst(int n)
{
    const qint64 base = QDateTime(QDate(2025, 3, 1), QTime(8, 0)).toMSecsSinceEpoch();
    QList<Message> out;
    out.reserve(n);
    for (int i = n - 1; i >= 0; --i) {
        const QJsonObject row{{QStringLiteral("id"), QStringLiteral("m%1").arg(i, 6, 10, QLatin1Char('0'))},
                              {QStringLiteral("group_id"), QStringLiteral("g")},
                              {QStringLiteral("sender_id"), QStringLiteral("u%1").arg(i % 7)},
                              {QStringLiteral("content"), QStringLiteral("Tin nhắn số %1 về Kế Hoạch tuần").arg(i)},
                              {QStringLiteral("content_type"), QStringLiteral("text")},
                              {QStringLiteral("created_at"),
                               QDateTime::fromMSecsSinceEpoch(base + qint64(i) * 60000, Qt::UTC).toString(Qt::ISODateWithMs)}};
        // Dereferenced without a check, so the row must hold every field that parsing needs.
        out << *Message::fromJson(row);
    }
    return out;
}

void BM_SearchTints10k(benchmark::State &state)
{
    MessagesNotifier messages(Ref(), QStringLiteral("g"));
    messages.setList(newestFirst(kMessages));
    InChatSearch search;
    search.setSearchFunction([](QString, QString, int) -> QCoro::Task<Result<QList<Message>>> { co_return QList<Message>(); });
    search.setMessages(&messages);
    search.openSearch();
    search.textEdited(QStringLiteral("kế hoạch")); // the cache of lower-cased contents fills once
    // The contents fit these queries very unequally: "số 12" occurs in 111 messages (12, 120 to
    // 129, 1200 to 1299), "số 345" in 11, "tuần" in all and "xyz" in none.
    const QStringList queries{QStringLiteral("số 12"), QStringLiteral("số 345"), QStringLiteral("tuần"), QStringLiteral("xyz")};
    int i = 0;
    for (auto _ : state) {
        search.textEdited(queries[i++ % queries.size()]);
        benchmark::DoNotOptimize(search.tintRevision());
    }
    // Detaches the search from the notifier while both still exist.
    search.setMessages(nullptr);
}
BENCHMARK(BM_SearchTints10k)->Unit(benchmark::kMillisecond);

// Row heights cycle through 40, 52, 64, 76 and 88, 64 on average, so a distant row's position does
// not follow from one fixed height. Index 0 lies at the bottom.
const char *kListQml = R"(
import QtQuick
ListView {
    width: 400; height: 700
    verticalLayoutDirection: ListView.BottomToTop
    cacheBuffer: 800
    model: 10000
    delegate: Rectangle { required property int index; width: 400; height: 40 + (index % 5) * 12; color: index % 2 ? "#eee" : "#ddd" }
}
)";

void BM_BringRowIntoView(benchmark::State &state)
{
    QQmlEngine engine;
    QQmlComponent component(&engine);
    component.setData(kListQml, QUrl());
    QQuickWindow window;
    window.resize(400, 700);
    auto *list = qobject_cast<QQuickItem *>(component.create());
    if (!list) {
        state.SkipWithError("the list did not load");
        return;
    }
    // This sets only the visual parent, not ownership, hence the delete at the end.
    list->setParentItem(window.contentItem());
    window.show();
    int frames = 0;
    QObject::connect(&window, &QQuickWindow::frameSwapped, [&frames] { ++frames; });
    int target = 5000;
    double totalFrames = 0;
    int runs = 0;
    for (auto _ : state) {
        // Returns to row 0 so that every iteration jumps the full distance. This is timed, but its
        // frames are dropped by the reset of the counter below.
        QMetaObject::invokeMethod(list, "positionViewAtBeginning");
        QCoreApplication::processEvents();
        frames = 0;
        QMetaObject::invokeMethod(list, "positionViewAtIndex", Q_ARG(int, target), Q_ARG(int, 1 /* Center */));
        QQuickItem *item = nullptr;
        // itemAtIndex gives null until the row's delegate exists, so events are processed until it
        // does.
        while (!item) {
            QMetaObject::invokeMethod(list, "itemAtIndex", Q_RETURN_ARG(QQuickItem *, item), Q_ARG(int, target));
            if (!item)
                QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 20);
        }
        // The delegate may exist before it is drawn; waiting for one more swapped frame includes
        // its drawing, so each run counts at least one frame.
        const int before = frames;
        while (frames == before)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 20);
        totalFrames += frames;
        ++runs;
        // Alternates between two neighbouring rows, so that no jump repeats the previous target.
        target = target == 5000 ? 5001 : 5000;
    }
    state.counters["frames"] = runs ? totalFrames / runs : 0;
    delete list;
}
// The iteration count is fixed because each iteration waits for real frames.
BENCHMARK(BM_BringRowIntoView)->Unit(benchmark::kMillisecond)->Iterations(20);

} // namespace

int main(int argc, char **argv)
{
    // Must exist before the benchmark creates its window.
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
