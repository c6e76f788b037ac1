// The in-app HTML viewer with a 256 KB, a 1 MB and a 5 MB page (the argument is in KB): what the
// window's thread does between the page's arrival and the laid-out text. Before: the page was read into the viewer's text on that thread, then
// the text item parsed that text again and laid it out. Now the reading runs on a worker
// (BM_WorkerPreparesPage) and the window's thread only parses the ready text once and lays it out
// (BM_WindowThreadShowsPage). The text item is stood in for by a document of the page's width, as it
// does the same parse and layout.
#include "features/tasks/attachments/html_view_text.h"

#include <QGuiApplication>
#include <QTextDocument>
#include <QUrl>

#include <benchmark/benchmark.h>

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

// The window's thread now: one parse of the ready text and its layout.
void BM_WindowThreadShowsPage(benchmark::State &state)
{
    const QString ready = kv::tasks::htmlViewBody(page(state.range(0) << 10), kBase).html;
    for (auto _ : state)
        layOut(ready);
}
BENCHMARK(BM_WindowThreadShowsPage)->Arg(256)->Arg(1024)->Arg(5120)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
