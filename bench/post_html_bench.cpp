// A 200 KB post of HTML: the clean-up and filter the post card runs, then the rich-text layout at a
// card's width (what the card's text item does with it).
#include "features/chat/bubbles/html_sanitizer.h"
#include "features/chat/post_card/post_html.h"

#include <QGuiApplication>
#include <QString>
#include <QTextDocument>

#include <benchmark/benchmark.h>

namespace {

QString bigPost()
{
    // arg() replaces every %1 with the same number, so each block differs from the others in its
    // text, link and script. A literal percent sign followed by a digit must not be added here, as
    // arg() would take it for a marker.
    QString block = QStringLiteral(
        "<style>.box{background:linear-gradient(#fff,#eee);height:40px}</style>"
        "<div class=\"box\" style=\"background-image:url(x);color:#0a7d3b;height:20px\">Thông báo số %1</div>"
        "<p style=\"color:red; background-image:url(y);font-weight:bold\">Công ty nghỉ từ <b>30/4</b> đến hết "
        "<i>1/5</i>. Xem chi tiết tại <a href=\"https://example.com/lich/%1\">trang nội bộ</a>.</p>"
        "<ul><li>Mục một</li><li>Mục hai <span style=\"color:#123456\">tô màu</span></li></ul>"
        "<script>alert(%1)</script>\n");
    QString html;
    // size() counts UTF-16 units, so the loop stops at 204,800 units or less than one block
    // beyond.
    for (int i = 0; html.size() < 200 * 1024; ++i)
        html += block.arg(i);
    return html;
}

void BM_CleanPostHtml(benchmark::State &state)
{
    const QString html = bigPost();
    for (auto _ : state)
        benchmark::DoNotOptimize(kv::post_cards::postHtml(html));
    // Each QChar takes two bytes, so the throughput refers to the string in memory, about 400 KB
    // per iteration.
    state.SetBytesProcessed(qint64(state.iterations()) * html.size() * 2);
}
BENCHMARK(BM_CleanPostHtml)->Unit(benchmark::kMillisecond);

// Times one step per argument: 0 cleans, 1 restyles, 2 filters. The input of each step is prepared
// before the loop from the output of the step before it, so no figure includes earlier work.
void BM_Stages(benchmark::State &state)
{
    const QString html = bigPost();
    const QString cleaned = kv::post_cards::cleanPostHtml(html);
    const QString restyled = kv::post_cards::restylePostElements(cleaned);
    for (auto _ : state) {
        switch (state.range(0)) {
        case 0:
            benchmark::DoNotOptimize(kv::post_cards::cleanPostHtml(html));
            break;
        case 1:
            benchmark::DoNotOptimize(kv::post_cards::restylePostElements(cleaned));
            break;
        default:
            benchmark::DoNotOptimize(kv::sanitizeMessageHtml(restyled, kv::HtmlFilterOptions{true}));
        }
    }
}
BENCHMARK(BM_Stages)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);

void BM_CleanAndLayOutPostHtml(benchmark::State &state)
{
    const QString html = bigPost();
    for (auto _ : state) {
        // A new document per iteration keeps an earlier layout from being reused; its construction
        // and destruction are timed too.
        QTextDocument doc;
        doc.setHtml(kv::post_cards::postHtml(html));
        doc.setTextWidth(600);
        // Layout is lazy, and asking for the size forces it to finish for the whole document at
        // the width of 600.
        benchmark::DoNotOptimize(doc.size());
    }
}
BENCHMARK(BM_CleanAndLayOutPostHtml)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    // Must be set before QGuiApplication is constructed, which reads it to pick the platform
    // plugin. It replaces any value from the environment, so no display is needed.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
