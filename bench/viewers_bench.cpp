// The chat media page's grid and the gallery, offscreen against a loopback picture server:
// - a media tab of 300 pictures (1600 × 1200 JPEGs): time to the first frame (goal ≤ 100 ms), then peak
//   memory while scrolling to the end, and the largest decoded picture (goal: none above tile size);
// - the gallery on a 6000 × 4000 JPEG: time from opening to the first frame showing it (goal ≤ 150 ms).
#include "features/media/actions/media_fetch.h"
#include "features/viewers/gallery/gallery_items.h"
#include "features/viewers/gallery/image_viewer_state.h"
#include "state/provider_scope.h"
#include "views/provider_watch.h"
#include "../tests/features/media/media_http_server.h"

#include <benchmark/benchmark.h>

#include <QBuffer>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QQmlApplicationEngine>
#include <QQmlExtensionPlugin>
#include <QQuickItem>
#include <QQuickStyle>
#include <QQuickWindow>
#include <QTimer>

// Statically linked QML modules must be imported at file scope, or the linker may drop them and
// the imports in the QML hosts below would not resolve.
Q_IMPORT_QML_PLUGIN(Kestrovane_ThemePlugin)
Q_IMPORT_QML_PLUGIN(Kestrovane_WidgetsPlugin)
Q_IMPORT_QML_PLUGIN(Kestrovane_MediaPlugin)
Q_IMPORT_QML_PLUGIN(Kestrovane_ViewersPlugin)

using namespace kv;

namespace {

// A smooth gradient makes a small file that is still large once decoded: at 4 bytes a pixel, 6000
// × 4000 takes 96 MB and 1600 × 1200 takes 7.68 MB.
QByteArray jpeg(int w, int h)
{
    QImage image(w, h, QImage::Format_RGB32);
    QPainter p(&image);
    QLinearGradient g(0, 0, w, h);
    g.setColorAt(0, QColor(0x1a, 0x8f, 0x5a));
    g.setColorAt(1, QColor(0xf0, 0xc0, 0x40));
    p.fillRect(image.rect(), g);
    // Painting must be finished before the image is encoded.
    p.end();
    QByteArray out;
    QBuffer buffer(&out);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPG", 80);
    return out;
}

// One server serves the whole run. The first call encodes the pictures and adds the routes, so
// both benchmarks call it before their timed loops. The 300 tiles share the same bytes under
// different URLs.
MediaHttpServer &server()
{
    static MediaHttpServer s;
    static bool routed = false;
    if (!routed) {
        routed = true;
        const QByteArray tile = jpeg(1600, 1200);
        for (int i = 0; i < 300; ++i)
            s.route(QStringLiteral("/p%1.jpg").arg(i), {200, tile});
        s.route(QStringLiteral("/big.jpg"), {200, jpeg(6000, 4000)});
    }
    return s;
}

// VmHWM is the highest resident size since the process started. It never falls between iterations,
// and it includes whatever ran earlier in the same process.
qint64 peakRssKb()
{
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &line : f.readAll().split('\n')) {
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').value(0).toLongLong();
    }
    return 0;
}

// Walks the visual tree, which also reaches items created by views, and appends to out without
// clearing it. Matching by class name needs no private Qt header and accepts subclasses of Image
// too. A null item adds nothing.
void collectImages(QQuickItem *item, QList<QQuickItem *> &out)
{
    if (!item)
        return;
    if (item->inherits("QQuickImage"))
        out.append(item);
    for (QQuickItem *c : item->childItems())
        collectImages(c, out);
}

// Waits in a nested event loop for the next frame to reach the screen and returns false if none
// does within the timeout. With a threaded render loop the signal comes from the render thread;
// using the loop as context has the handler run on this thread.
bool waitFrame(QQuickWindow *window, int timeoutMs = 5000)
{
    QEventLoop loop;
    bool drawn = false;
    auto c = QObject::connect(window, &QQuickWindow::frameSwapped, &loop, [&] {
        drawn = true;
        loop.quit();
    });
    QTimer::singleShot(timeoutMs, &loop, &QEventLoop::quit);
    // Asks for a frame even if nothing in the scene has changed; otherwise the wait could run to
    // its timeout.
    window->update();
    loop.exec();
    QObject::disconnect(c);
    return drawn;
}

// The grid starts without items, so the benchmark can load the window first and time only the
// filling. At 1000 px and 6 columns, a tile can be at most about 166 px wide.
const QByteArray kGridHost = R"(
import QtQuick
import Kestrovane.Viewers
Window {
    width: 1000
    height: 800
    visible: true
    MediaGrid { objectName: "grid"; anchors.fill: parent; columns: 6 }
}
)";

void BM_MediaTab300FirstFrame(benchmark::State &state)
{
    // The style has to be chosen before any QML that uses Qt Quick Controls is loaded.
    QQuickStyle::setStyle(QStringLiteral("Basic"));
    QVariantList items;
    for (int i = 0; i < 300; ++i) {
        items.append(QVariantMap{{QStringLiteral("id"), QStringLiteral("m%1").arg(i)},
                                 {QStringLiteral("type"), QStringLiteral("image")},
                                 {QStringLiteral("url"), server().url(QStringLiteral("/p%1.jpg").arg(i))},
                                 {QStringLiteral("fileName"), QStringLiteral("p%1.jpg").arg(i)}});
    }
    qint64 peak = 0;
    double largestDecoded = 0;
    double tile = 0;
    for (auto _ : state) {
        // Each iteration gets its own engine and window, and both go away at the end of the
        // iteration.
        QQmlApplicationEngine engine;
        engine.addImportPath(QStringLiteral("qrc:/"));
        engine.loadData(kGridHost);
        auto *window = qobject_cast<QQuickWindow *>(engine.rootObjects().value(0));
        if (!window) {
            state.SkipWithError("the grid did not load");
            return;
        }
        // Draws the empty grid first, so that loading the QML and creating the window stay out of
        // the measured time.
        waitFrame(window);
        QObject *grid = window->findChild<QObject *>(QStringLiteral("grid"));
        QElapsedTimer t;
        t.start();
        grid->setProperty("items", items);
        waitFrame(window);
        // With UseManualTime this value, in seconds, is what gets reported; the scrolling below
        // does not enter it.
        state.SetIterationTime(double(t.nsecsElapsed()) / 1e9);
        // Scroll to the end page by page, letting the pictures of each page arrive.
        auto *view = window->findChild<QQuickItem *>(QStringLiteral("mediaGridView"));
        state.PauseTiming();
        const qreal end = view->property("contentHeight").toReal();
        // Steps of half the view's height show the rows in overlapping positions, with 60 ms at
        // each stop for pictures to load.
        for (qreal y = 0; y < end; y += view->height() / 2) {
            view->setProperty("contentY", y);
            QEventLoop settle;
            QTimer::singleShot(60, &settle, &QEventLoop::quit);
            settle.exec();
            QList<QQuickItem *> images;
            collectImages(view, images);
            for (QQuickItem *image : images) {
                // An Image's implicit width follows the picture as decoded, its width the space it
                // is laid out in. A largest value of 1600 would mean that a tile was decoded at
                // full size.
                largestDecoded = std::max(largestDecoded, image->implicitWidth());
                tile = std::max(tile, image->width());
            }
        }
        peak = std::max(peak, peakRssKb());
        state.ResumeTiming();
    }
    state.counters["peak_rss_MB"] = double(peak) / 1024.0;
    state.counters["largest_decoded_px"] = largestDecoded;
    state.counters["tile_px"] = tile;
}
BENCHMARK(BM_MediaTab300FirstFrame)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

const QByteArray kGalleryHost = R"(
import QtQuick
import Kestrovane.Viewers
Window {
    width: 1280
    height: 800
    visible: true
    ImageViewerPage { objectName: "viewer"; anchors.fill: parent }
}
)";

void BM_Gallery6000x4000FirstFrame(benchmark::State &state)
{
    QQuickStyle::setStyle(QStringLiteral("Basic"));
    // The first use of the server encodes the pictures, so it happens here, ahead of the timed
    // loop.
    const QString url = server().url(QStringLiteral("/big.jpg"));
    media_fetch::setLoopbackHttpAllowed(true); // the picture server is on the loopback interface
    for (auto _ : state) {
        QQmlApplicationEngine engine;
        engine.addImportPath(QStringLiteral("qrc:/"));
        engine.loadData(kGalleryHost);
        auto *window = qobject_cast<QQuickWindow *>(engine.rootObjects().value(0));
        if (!window) {
            state.SkipWithError("the gallery did not load");
            return;
        }
        // The window is on screen before the clock starts, so only opening the picture is timed.
        waitFrame(window);
        QObject *viewer = window->findChild<QObject *>(QStringLiteral("viewer"));
        if (!viewer) {
            state.SkipWithError("no gallery in the window");
            return;
        }
        auto *gallery = viewer->property("gallery").value<ImageViewerState *>();
        QElapsedTimer t;
        t.start();
        // The second argument matches the id of the only item. The time from here covers fetching
        // and decoding as well as drawing.
        gallery->open({GalleryItem{QStringLiteral("m1"), FileMetadata(QStringLiteral("big.jpg"), 1, QStringLiteral("image/jpeg"), url), {}}},
                      QStringLiteral("m1"));
        QMetaObject::invokeMethod(viewer, "show");
        // Until the picture is drawn: its Image is ready, then the next frame.
        auto *pager = window->findChild<QQuickItem *>(QStringLiteral("galleryPager"));
        // Ends the wait after 10 seconds, so a picture that never loads cannot hang the run.
        QElapsedTimer guard;
        guard.start();
        bool ready = false;
        while (!ready && guard.elapsed() < 10000) {
            // Short slices of at most about 5 ms keep the polling from adding much to the measured
            // time.
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
            QList<QQuickItem *> images;
            collectImages(pager, images);
            // Status 1 is Image.Ready. Any image under the pager that reaches it ends the wait.
            for (QQuickItem *image : images)
                ready = ready || image->property("status").toInt() == 1;
        }
        // Ready means loaded, not yet shown, so one more frame is waited for before the clock is
        // read.
        waitFrame(window);
        state.SetIterationTime(double(t.nsecsElapsed()) / 1e9);
    }
}
BENCHMARK(BM_Gallery6000x4000FirstFrame)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace

// Windows and the QML engine need a QGuiApplication that outlives them, so it is created before
// the benchmarks run.
int main(int argc, char **argv)
{
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
