// TextFormatUtils on a 200 KB HTML document as a browser puts it on the clipboard: fragment
// markers, a head with styles, and a body of inline-styled paragraphs, spans, headings, lists,
// links and a table. Goal: each conversion of the document in 20 ms or less. Also hostile pastes
// of 1 MB (see hostilePaste), each in 100 ms or less.

#include "utils/text/text_format_utils.h"

#include <benchmark/benchmark.h>

#include <QString>

namespace {

QString pastedDocument(qsizetype targetSize)
{
    const QString span = QStringLiteral(
        "<span style=\"color: rgb(32, 33, 36); font-family: &quot;Google Sans&quot;, Roboto, Arial, sans-serif; "
        "font-size: 14px; font-style: normal; font-variant-ligatures: normal; font-weight: 400; letter-spacing: "
        "normal; text-align: start; white-space: normal; background-color: rgb(255, 255, 255); "
        "text-decoration-thickness: initial; display: inline !important; float: none;\">");
    QString html = QStringLiteral(
        "<html>\r\n<head><meta charset=\"utf-8\"><style>p{margin:0} .c{color:red}</style></head>\r\n"
        "<body>\r\n<!--StartFragment-->");
    int i = 0;
    while (html.size() < targetSize) {
        const QString n = QString::number(i++);
        html += QStringLiteral("<h2 style=\"font-weight: 700; margin: 8px 0px;\">Mục ") + n + QStringLiteral("</h2>");
        html += QStringLiteral("<div style=\"margin: 0px; padding: 0px;\"><p style=\"margin: 0px 0px 8px; "
                               "line-height: 1.5;\">");
        html += span + QStringLiteral("Báo cáo quý &amp; kế hoạch ") + n + QStringLiteral("</span>");
        html += QStringLiteral("<b style=\"font-weight: bold;\">quan trọng</b> ");
        html += QStringLiteral("<span style=\"font-weight: 700;\">đậm</span> <i>nghiêng</i> ");
        html += QStringLiteral("<span style=\"text-decoration: underline;\">gạch chân</span> ");
        html += QStringLiteral("<a href=\"https://example.com/a?b=") + n + QStringLiteral("\">liên kết</a>");
        html += QStringLiteral("&nbsp;&lt;không phải thẻ&gt;<br></p>");
        html += QStringLiteral("<ul style=\"padding-left: 20px;\"><li style=\"list-style-type: disc;\">"
                               "<p style=\"margin: 0px;\">Việc một</p></li><li>Việc <strong>hai</strong></li></ul>");
        html += QStringLiteral("<ol><li>Bước 1</li><li>Bước 2</li></ol>");
        html += QStringLiteral("<table style=\"border-collapse: collapse;\"><tbody><tr><td style=\"border: 1px "
                               "solid rgb(0, 0, 0); padding: 4px;\"><span style=\"font-style: italic;\">ô</span>"
                               "</td><td>") + n + QStringLiteral("</td></tr></tbody></table></div>\r\n");
    }
    html += QStringLiteral("<!--EndFragment-->\r\n</body>\r\n</html>");
    return html;
}

const QString &document()
{
    static const QString doc = pastedDocument(200 * 1024);
    return doc;
}

void BM_HtmlToMarkdown(benchmark::State &state)
{
    const QString &html = document();
    for (auto _ : state)
        benchmark::DoNotOptimize(kv::TextFormatUtils::htmlToMarkdown(html));
    state.SetBytesProcessed(int64_t(state.iterations()) * html.size() * 2);
    state.counters["input_kb"] = double(html.size()) / 1024.0;
}
BENCHMARK(BM_HtmlToMarkdown)->Unit(benchmark::kMillisecond);

// Hostile pastes of 1 MB: many "<" that share one far-away ">" (or none), tags whose style attribute
// never opens a quoted value, and distinct tag names. Goal: each under 100 ms, as a linear pass does.
QString hostilePaste(int kind, qsizetype kilobytes)
{
    static const QString pieces[] = {
        QStringLiteral("<a "),                             // no attribute; one ">" at the very end
        QStringLiteral("<a style="),                       // style= without a quote; the same ">"
        QStringLiteral("<a style=\""),                     // a quote closing in the next piece; the same ">"
        QStringLiteral("<span style='color:red'>x"),       // styled spans that never close
    };
    const qsizetype kSize = kilobytes * 1024 / 2; // characters of UTF-16
    QString html;
    html.reserve(kSize + 64);
    int i = 0;
    while (html.size() < kSize) {
        if (kind == 4)
            html += QStringLiteral("<t%1 style='font-weight:bold'>").arg(i++); // every tag a new name
        else
            html += pieces[kind];
    }
    if (kind <= 2)
        html += u'>'; // one ">" at the very end, shared by every tag
    return html;
}

void BM_HtmlToMarkdownHostile(benchmark::State &state)
{
    const QString html = hostilePaste(int(state.range(0)), state.range(1));
    for (auto _ : state)
        benchmark::DoNotOptimize(kv::TextFormatUtils::htmlToMarkdown(html));
    state.counters["input_kb"] = double(html.size()) * 2 / 1024.0;
}
// Arguments: the kind of paste and its size in KB (100 KB as well, to see how the time grows).
BENCHMARK(BM_HtmlToMarkdownHostile)
    ->ArgsProduct({{0, 1, 2, 3, 4}, {100, 1024}})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

void BM_MarkdownToHtml(benchmark::State &state)
{
    const QString rich = kv::TextFormatUtils::htmlToMarkdown(document());
    for (auto _ : state)
        benchmark::DoNotOptimize(kv::TextFormatUtils::markdownToHtml(rich));
    state.counters["input_kb"] = double(rich.size()) / 1024.0;
}
BENCHMARK(BM_MarkdownToHtml)->Unit(benchmark::kMillisecond);

void BM_HasMarkdown(benchmark::State &state)
{
    const QString &html = document();
    for (auto _ : state)
        benchmark::DoNotOptimize(kv::TextFormatUtils::hasMarkdown(html));
}
BENCHMARK(BM_HasMarkdown)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
