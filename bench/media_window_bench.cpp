// The media window: decoding a payload of 1,000 items (goal ≤ 5 ms), and from "open" of such a payload
// on its last item to the first frame drawn with the rail centred (goal ≤ 150 ms under Xvfb).
#include "features/media/models/media_window_payload.h"
#include "features/media/views/media_windows.h"
#include "features/media/window/media_window_session.h"
#include "state/provider_scope.h"
#include "views/provider_watch.h"

#include <benchmark/benchmark.h>

#include <QElapsedTimer>
#include <QEventLoop>
#include <QGuiApplication>
#include <QQmlApplicationEngine>
#include <QQmlExtensionPlugin>
#include <QQuickStyle>
#include <QQuickWindow>
#include <QTimer>

// Times two things on the same generated payloads: decoding the encoded text alone, and sending
// "open" over a window channel until the next frame is swapped. The second builds the QML engine,
// provider scope and window once, untimed, then reuses them in each iteration. The plugin imports
// pull statically linked QML modules into the program. main() creates the application object
// before the benchmarks run, since a window can't exist without it.
Q_IMPORT_QML_PLUGIN(Kestrovane_ThemePlugin)
Q_IMPORT_QML_PLUGIN(Kestrovane_WidgetsPlugin)
Q_IMPORT_QML_PLUGIN(Kestrovane_MediaPlugin)

using namespace kv;

namespace {

MediaWindowPayload bigPayload(int count, int index)
{
    MediaWindowPayload p;
    p.title = QStringLiteral("Nhóm dự án");
    p.groupId = QStringLiteral("g1");
    p.initialIndex = index;
    // For 1,000 items this starts 50 days back; item 999 lies 999 * 4000 s, about 46 days, later,
    // so every date stays in the past.
    const QDateTime start = QDateTime::currentDateTime().addDays(-count / 20);
    for (int i = 0; i < count; ++i) {
        MediaWindowItem item;
        item.id = QStringLiteral("m%1").arg(i);
        // Items 0, 7, 14 and so on are videos; the two opened below, 998 and 999, are images.
        item.type = i % 7 == 0 ? QStringLiteral("video") : QStringLiteral("image");
        item.url = QStringLiteral("https://cdn.invalid/chat/g1/%1.jpg").arg(i);
        item.fileName = QStringLiteral("ảnh %1.jpg").arg(i);
        item.fileSize = 123456 + i;
        item.mimeType = QStringLiteral("image/jpeg");
        item.width = 1280;
        item.height = 960;
        item.metadata = QJsonObject{{QStringLiteral("url"), item.url}, {QStringLiteral("file_name"), item.fileName}};
        item.senderName = QStringLiteral("Người gửi %1").arg(i % 13);
        item.createdAt = start.addSecs(i * 4000).toString(Qt::ISODateWithMs);
        p.items.append(item);
    }
    for (int i = 0; i < 40; ++i)
        p.forwardTargets.append(MediaWindowForwardTarget{QStringLiteral("g%1").arg(i), QStringLiteral("Nhóm %1").arg(i), std::nullopt});
    return p;
}

void BM_DecodePayload1000(benchmark::State &state)
{
    // Encoded before the loop, so only decode() is timed.
    const QString text = bigPayload(1000, 999).encode();
    for (auto _ : state) {
        std::optional<MediaWindowPayload> p = MediaWindowPayload::decode(text);
        benchmark::DoNotOptimize(p);
    }
}
BENCHMARK(BM_DecodePayload1000)->Unit(benchmark::kMillisecond);

void BM_OpenLastOfThousandToFirstFrame(benchmark::State &state)
{
    // Must precede the load of any QML that uses Qt Quick Controls; the style can't change
    // afterwards.
    QQuickStyle::setStyle(QStringLiteral("Basic"));
    WindowChannel main(WindowRegistry::kMainWindowId, mediaWindowChannelName());
    main.setMethodHandler([](const WindowCall &, WindowReply reply) { reply.send(); });
    const qint64 id = WindowRegistry::instance().createWindow(mediaWindowArguments());
    // Declared before the engine and so destroyed after it: QML objects never outlive the scope
    // they were given.
    ProviderScope scope;
    QQmlApplicationEngine engine;
    engine.addImportPath(QStringLiteral("qrc:/"));
    ProviderWatch::setScope(&engine, &scope);
    installMediaWindowEngine(&engine);
    engine.load(QUrl(QStringLiteral("qrc:/Kestrovane/Media/MediaWindowRoot.qml")));
    auto *window = qobject_cast<QQuickWindow *>(engine.rootObjects().value(0));
    if (!window) {
        state.SkipWithError("the media window did not load");
        return;
    }
    startMediaWindowApp(scope.container(), id, window);
    // Alternating the index, 999 then 998, means no iteration sends the same text as the one
    // before.
    const QString texts[2] = {bigPayload(1000, 999).encode(), bigPayload(1000, 998).encode()};
    int n = 0;
    for (auto _ : state) {
        // Also the context of the connection below, so a frameSwapped emitted on a render thread
        // is delivered in this one.
        QEventLoop loop;
        QElapsedTimer t;
        t.start();
        // The first frame drawn after the payload arrived; the rail is scrolled before it (the scroll
        // runs on the turn after the payload, before the render loop draws).
        auto c = QObject::connect(window, &QQuickWindow::frameSwapped, &loop, [&] { loop.quit(); });
        // Ends the wait if no frame comes; the iteration then counts as about 5 s instead of
        // hanging.
        QTimer::singleShot(5000, &loop, &QEventLoop::quit);
        // Captures nothing: the closure dies with this statement, while parameters are copied into
        // the coroutine, which may still be suspended.
        [](WindowChannel *ch, qint64 target, QString text) -> QCoro::Task<> {
            (void)co_await ch->invokeMethod(target, QStringLiteral("open"), text);
        }(&main, id, texts[n++ % 2]);
        loop.exec();
        QObject::disconnect(c);
        // Manual time is in seconds: 42,000,000 ns is set as 0.042 and reported as 42 ms.
        state.SetIterationTime(double(t.nsecsElapsed()) / 1e9);
    }
}
BENCHMARK(BM_OpenLastOfThousandToFirstFrame)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);

} // namespace

int main(int argc, char **argv)
{
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
