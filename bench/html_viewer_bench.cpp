// The in-app HTML viewer with a 256 KB, a 1 MB and a 5 MB page (the argument is in KB): what the
// window's thread does between the page's arrival and its text on screen, and what the workers do.
//
// Earlier, the page was read into the viewer's text on the window's thread and the text item parsed
// that text again and laid it out (BM_WindowThreadBefore); then the reading moved to a worker and the
// window's thread still parsed and laid out the ready text in one step (BM_WindowThreadTextItem, the
// text item stood in for by a document of the page's width, as it does the same parse and layout).
// Now the document is also built and laid out on a worker (BM_WorkerLaysOutPage) and the window's
// thread only takes it in and draws what is in sight: BM_WindowThreadShowsPage runs the viewer's own
// item from the text's arrival to its first picture and reports, from the event loop's wake-ups, the
// window thread's busy time in all ("busy_ms") and its longest single step ("max_step_ms"), on the wall
// clock and in the thread's processor time ("busy_cpu_ms", "max_step_cpu_ms");
// BM_WindowThreadScrollStep draws one screen in the middle of the page, as each frame of a scroll does.
#include "features/tasks/attachments/html_document_view.h"
#include "features/tasks/attachments/html_view_text.h"

#include <QAbstractEventDispatcher>
#include <QAbstractTextDocumentLayout>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QTextDocument>
#include <QThread>
#include <QUrl>

#include <benchmark/benchmark.h>

#include <ctime>

namespace {

QByteArray page(qsizetype bytes)
{
    const QByteArray block = QByteArrayLiteral(
        "<h2>Báo cáo tuần %1</h2><p style=\"color:#0a7d3b\">Tiến độ dự án đạt <b>85%</b>, chi tiết tại "
        "<a href=\"chi-tiet/%1.html\">trang chi tiết</a> và ảnh <img src=\"anh/%1.png\" width=\"40\">.</p>"
        "<table border=\"1\"><tr><th>Hạng mục</th><th>Trạng thái</th></tr><tr><td>Thiết kế</td>"
        "<td>Xong</td></tr><tr><td>Kiểm thử</td><td><i>Đang làm</i></td></tr></table>"
        "<ul><li>Mục một</li><li>Mục hai</li></ul><script>track(%1)</script>\n");
    QByteArray html = "<html><head><meta charset=\"utf-8\"></head><body>";
    for (int i = 0; html.size() < bytes; ++i)
        html += QByteArray(block).replace("%1", QByteArray::number(i));
    return html + "</body></html>";
}

const QUrl kBase(QStringLiteral("https://files.example.com/docs/bao-cao.html"));
constexpr qreal kPageWidth = 868; // a 900-pixel window less the page's margins
constexpr qreal kPageHeight = 644; // a 700-pixel window less the bar

QFont pageFont()
{
    QFont font(QStringLiteral("Noto Sans"));
    font.setPixelSize(14);
    return font;
}

void layOut(const QString &html)
{
    QTextDocument doc;
    doc.setHtml(html);
    doc.setTextWidth(kPageWidth);
    benchmark::DoNotOptimize(doc.size());
}

// The window's thread before: the page read into the viewer's text there, then parsed and laid out.
void BM_WindowThreadBefore(benchmark::State &state)
{
    const QByteArray body = page(state.range(0) << 10);
    for (auto _ : state)
        layOut(kv::tasks::htmlViewText(QString::fromUtf8(body), kBase).html);
}
BENCHMARK(BM_WindowThreadBefore)->Arg(256)->Arg(1024)->Arg(5120)->Unit(benchmark::kMillisecond)->Iterations(1);

// The worker now: decoding and reading the page into the text shown.
void BM_WorkerPreparesPage(benchmark::State &state)
{
    const QByteArray body = page(state.range(0) << 10);
    for (auto _ : state)
        benchmark::DoNotOptimize(kv::tasks::htmlViewBody(body, kBase));
}
BENCHMARK(BM_WorkerPreparesPage)->Arg(256)->Arg(1024)->Arg(5120)->Unit(benchmark::kMillisecond)->Iterations(1);

// The window's thread with the ready text handed to a text item: one parse of it and its layout.
void BM_WindowThreadTextItem(benchmark::State &state)
{
    const QString ready = kv::tasks::htmlViewBody(page(state.range(0) << 10), kBase).html;
    for (auto _ : state)
        layOut(ready);
}
BENCHMARK(BM_WindowThreadTextItem)->Arg(256)->Arg(1024)->Arg(5120)->Unit(benchmark::kMillisecond)->Iterations(1);

// A worker now: the ready text built into a document and laid out at the page's width.
void BM_WorkerLaysOutPage(benchmark::State &state)
{
    const QString ready = kv::tasks::htmlViewBody(page(state.range(0) << 10), kBase).html;
    for (auto _ : state)
        benchmark::DoNotOptimize(kv::tasks::htmlViewDocument(ready, pageFont(), kPageWidth));
}
BENCHMARK(BM_WorkerLaysOutPage)->Arg(256)->Arg(1024)->Arg(5120)->Unit(benchmark::kMillisecond)->Iterations(1);

qint64 threadCpuNs()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return qint64(t.tv_sec) * 1'000'000'000 + t.tv_nsec;
}

// Times the steps the window's thread takes between its event loop's wake-ups and sleeps, on the wall
// clock (which on a loaded machine counts the time others had the processor too) and in the thread's
// own processor time.
struct BusyProbe
{
    QElapsedTimer clock;
    qint64 awakeAt = -1;
    qint64 awakeCpuAt = 0;
    qint64 busy = 0;
    qint64 longest = 0;
    qint64 busyCpu = 0;
    qint64 longestCpu = 0;
    QMetaObject::Connection onAwake;
    QMetaObject::Connection onBlock;

    BusyProbe()
    {
        clock.start();
        auto *dispatcher = QThread::currentThread()->eventDispatcher();
        onAwake = QObject::connect(dispatcher, &QAbstractEventDispatcher::awake, dispatcher, [this] {
            if (awakeAt < 0)
                wake();
        });
        onBlock = QObject::connect(dispatcher, &QAbstractEventDispatcher::aboutToBlock, dispatcher, [this] { sleep(); });
    }
    ~BusyProbe()
    {
        QObject::disconnect(onAwake);
        QObject::disconnect(onBlock);
    }
    void wake()
    {
        awakeAt = clock.nsecsElapsed();
        awakeCpuAt = threadCpuNs();
    }
    void sleep()
    {
        if (awakeAt < 0)
            return;
        const qint64 step = clock.nsecsElapsed() - awakeAt;
        busy += step;
        longest = qMax(longest, step);
        const qint64 cpu = threadCpuNs() - awakeCpuAt;
        busyCpu += cpu;
        longestCpu = qMax(longestCpu, cpu);
        awakeAt = -1;
    }
};

// The window's thread now: the viewer's item given the ready text, its event loop run until the page is
// laid out (on a worker), then its first screen drawn.
void BM_WindowThreadShowsPage(benchmark::State &state)
{
    const QString ready = kv::tasks::htmlViewBody(page(state.range(0) << 10), kBase).html;
    QImage screen(int(kPageWidth), int(kPageHeight), QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        BusyProbe probe;
        {
            kv::tasks::HtmlDocumentView view;
            probe.wake();
            view.setSize(QSizeF(kPageWidth, kPageHeight));
            view.setFont(pageFont());
            view.setHtml(ready);
            probe.sleep();
            while (!view.isReady())
                QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
            probe.wake();
            QPainter painter(&screen);
            view.paint(&painter);
            painter.end();
            probe.sleep();
            probe.wake();
        }
        probe.sleep();
        state.counters["busy_ms"] = double(probe.busy) / 1e6;
        state.counters["max_step_ms"] = double(probe.longest) / 1e6;
        state.counters["busy_cpu_ms"] = double(probe.busyCpu) / 1e6;
        state.counters["max_step_cpu_ms"] = double(probe.longestCpu) / 1e6;
    }
}
BENCHMARK(BM_WindowThreadShowsPage)->Arg(256)->Arg(1024)->Arg(5120)->Unit(benchmark::kMillisecond)->Iterations(1);

// One frame of a scroll: a screen in the middle of the page drawn on the window's thread.
void BM_WindowThreadScrollStep(benchmark::State &state)
{
    const QString ready = kv::tasks::htmlViewBody(page(state.range(0) << 10), kBase).html;
    const auto doc = kv::tasks::htmlViewDocument(ready, pageFont(), kPageWidth);
    doc->moveToThread(QThread::currentThread());
    QImage screen(int(kPageWidth), int(kPageHeight), QImage::Format_ARGB32_Premultiplied);
    const qreal middle = doc->size().height() / 2;
    for (auto _ : state) {
        QPainter painter(&screen);
        QAbstractTextDocumentLayout::PaintContext context;
        context.clip = QRectF(0, middle, kPageWidth, kPageHeight);
        painter.translate(0, -middle);
        doc->documentLayout()->draw(&painter, context);
    }
}
BENCHMARK(BM_WindowThreadScrollStep)->Arg(256)->Arg(1024)->Arg(5120)->Unit(benchmark::kMillisecond)->Iterations(20);

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
