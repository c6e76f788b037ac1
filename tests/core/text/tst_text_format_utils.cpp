#include "utils/text/text_format_utils.h"

#include <QObject>
#include <QTest>

using namespace kv;

namespace {

QString repeated(const QString &s, int n)
{
    QString out;
    out.reserve(s.size() * n);
    for (int i = 0; i < n; ++i)
        out += s;
    return out;
}

} // namespace

class TestTextFormatUtils : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void markdownToHtml_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("html");

        QTest::newRow("four markers, then a line break")
            << QStringLiteral("**a** *b* __c__ ~~d~~\ne")
            << QStringLiteral("<b>a</b> <i>b</i> <u>c</u> <s>d</s><br>e");
        QTest::newRow("markers across lines") << QStringLiteral("**a\nb**") << QStringLiteral("<b>a<br>b</b>");
        QTest::newRow("lone asterisk stays") << QStringLiteral("2 * 3") << QStringLiteral("2 * 3");
        QTest::newRow("unclosed bold stays") << QStringLiteral("**a") << QStringLiteral("**a");
        QTest::newRow("bold inside italic") << QStringLiteral("*x **y** z*")
                                            << QStringLiteral("<i>x <b>y</b> z</i>");
        QTest::newRow("user's < > & escaped")
            << QStringLiteral("a < b && c > d <script>x</script>")
            << QStringLiteral("a &lt; b &amp;&amp; c &gt; d &lt;script&gt;x&lt;/script&gt;");
        QTest::newRow("entity text stays text") << QStringLiteral("&lt;b&gt;") << QStringLiteral("&amp;lt;b&amp;gt;");
        QTest::newRow("span forms kept, markers around them")
            << QStringLiteral("**<span style=\"color: red;\">x < y</span>**")
            << QStringLiteral("<b><span style=\"color: red;\">x &lt; y</span></b>");
        QTest::newRow("span with other attributes is text")
            << QStringLiteral("<span onclick=\"x\">a</span>")
            << QStringLiteral("&lt;span onclick=\"x\"&gt;a</span>");
        QTest::newRow("placeholder character in user text")
            << QStringLiteral(u"a\uE000b<span style=\"color: red;\">c</span>")
            << QStringLiteral("a&#57344;b<span style=\"color: red;\">c</span>");
    }
    void markdownToHtml()
    {
        QFETCH(QString, text);
        QFETCH(QString, html);
        QCOMPARE(TextFormatUtils::markdownToHtml(text), html);
    }

    void htmlToMarkdown_data()
    {
        QTest::addColumn<QString>("html");
        QTest::addColumn<QString>("text");

        QTest::newRow("bold italic underline strike")
            << QStringLiteral("<b>a</b> <STRONG>b</STRONG> <i>c</i> <em>d</em> <u>e</u> <s>f</s> <del>g</del> <strike>h</strike>")
            << QStringLiteral("**a** **b** *c* *d* __e__ ~~f~~ ~~g~~ ~~h~~");
        QTest::newRow("clipboard fragment only")
            << QStringLiteral("<html><body>before<!--StartFragment--><b>x</b><!--EndFragment-->after</body></html>")
            << QStringLiteral("**x**");
        QTest::newRow("body without fragment markers")
            << QStringLiteral("<html><head><title>T</title></head><body class=\"c\">hi</body></html>")
            << QStringLiteral("hi");
        QTest::newRow("h1 becomes a sized span around bold")
            << QStringLiteral("<h1 id=\"t\">Title</h1>")
            << QStringLiteral("<span style=\"font-size: 22px;\">**Title**</span>");
        QTest::newRow("h3 and h5") << QStringLiteral("<h3>a</h3><h5>b</h5>")
                                   << QStringLiteral("<span style=\"font-size: 18px;\">**a**</span>b");
        QTest::newRow("p with bold weight") << QStringLiteral("<p style=\"font-weight:700\">Hi</p>")
                                            << QStringLiteral("**Hi**");
        QTest::newRow("coloured span kept as written")
            << QStringLiteral("<span style=\"color:red\">x</span>") << QStringLiteral("<span style=\"color:red\">x</span>");
        QTest::newRow("span with only bold loses the span")
            << QStringLiteral("<span style=\"font-weight:bold\">x</span>") << QStringLiteral("**x**");
        QTest::newRow("background colour alone")
            << QStringLiteral("<p style=\"background-color: yellow\">x</p>")
            << QStringLiteral("<span style=\"background-color: yellow;\">x</span>");
        QTest::newRow("all declarations in order, italic underline strike")
            << QStringLiteral("<div style='text-decoration: underline line-through; font-style: italic; "
                              "background-color: #eee; font-size: 12px; color: blue'>x</div>")
            << QStringLiteral("<span style=\"color: blue; font-size: 12px; background-color: #eee;\">~~__*x*__~~</span>");
        QTest::newRow("bold 600 but not 500 or bolder")
            << QStringLiteral("<p style=\"font-weight: 600\">a</p><p style=\"font-weight:500\">b</p>"
                              "<p style=\"font-weight:bolder\">c</p>")
            << QStringLiteral("**a**\nb\nc");
        QTest::newRow("ordered list") << QStringLiteral("<ol><li>a</li><li>b</li></ol>")
                                      << QStringLiteral("1. a\n2. b");
        QTest::newRow("unordered list, item trimmed") << QStringLiteral("<ul>\n  <li>  x  </li>\n</ul>")
                                                      << QStringLiteral("* x");
        QTest::newRow("stray list item") << QStringLiteral("a<li>b</li>") << QStringLiteral("a* b");
        QTest::newRow("breaks and paragraphs")
            << QStringLiteral("<p>a</p><p>b<br>c<BR/>d<br /></p>") << QStringLiteral("a\nb\nc\nd");
        QTest::newRow("crlf") << QStringLiteral("a\r\nb\rc") << QStringLiteral("a\nb\nc");
        QTest::newRow("references decode once")
            << QStringLiteral("&amp;lt; &lt;b&gt; &quot;q&quot; &#39;s&apos; a&nbsp;b")
            << QStringLiteral("&lt; <b> \"q\" 's' a b");
        QTest::newRow("five line feeds become two, ends trimmed")
            << QStringLiteral("\n\na\n\n\n\n\nb\n\n") << QStringLiteral("a\n\nb");
        QTest::newRow("style value with quoted font stays valid")
            << QStringLiteral("<span style=\"color: red; font-family: &quot;Segoe UI&quot;;\">x &amp; y</span>")
            << QStringLiteral("<span style=\"color: red; font-family: &quot;Segoe UI&quot;;\">x & y</span>");
        QTest::newRow("single-quoted style with double quotes inside")
            << QStringLiteral("<span style='color: red; font-family: \"A\"'>x</span>")
            << QStringLiteral("<span style=\"color: red; font-family: &quot;A&quot;\">x</span>");
        QTest::newRow("nested coloured spans")
            << QStringLiteral("<span style=\"color:red\">a<span style=\"color:blue\">b</span>c</span>")
            << QStringLiteral("<span style=\"color:red\">a<span style=\"color:blue\">b</span>c</span>");
        QTest::newRow("hand-typed marker with no kept style stays text")
            << QStringLiteral("___SPAN_START_7___x___SPAN_END___")
            << QStringLiteral("___SPAN_START_7___x___SPAN_END___");
        QTest::newRow("unclosed tags removed") << QStringLiteral("<b>a <i>b") << QStringLiteral("a b");
    }
    void htmlToMarkdown()
    {
        QFETCH(QString, html);
        QFETCH(QString, text);
        QCOMPARE(TextFormatUtils::htmlToMarkdown(html), text);
    }

    void hasMarkdown_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("expected");

        QTest::newRow("plain") << QStringLiteral("hello") << false;
        QTest::newRow("product") << QStringLiteral("2 * 3") << false;
        QTest::newRow("double star alone") << QStringLiteral("a ** b") << false;
        QTest::newRow("bold") << QStringLiteral("**a**") << true;
        QTest::newRow("italic") << QStringLiteral("*a*") << true;
        QTest::newRow("underline") << QStringLiteral("__a__") << true;
        QTest::newRow("strike") << QStringLiteral("~~a~~") << true;
        QTest::newRow("br tag") << QStringLiteral("a<br>b") << true;
        QTest::newRow("closing span, any case") << QStringLiteral("x</SPAN>") << true;
        QTest::newRow("unlisted tag") << QStringLiteral("<div>x</div>") << false;
        QTest::newRow("tag name continues") << QStringLiteral("<bold>x") << false;
        QTest::newRow("tag without end") << QStringLiteral("a <b") << false;
        QTest::newRow("comparison") << QStringLiteral("a < b > c") << false;
    }
    void hasMarkdown()
    {
        QFETCH(QString, text);
        QFETCH(bool, expected);
        QCOMPARE(TextFormatUtils::hasMarkdown(text), expected);
    }

    void roundTripKeepsFormattingAndText()
    {
        const QString rich = QStringLiteral("**a & b** <x>\n*c* <span style=\"color: red;\">d</span>");
        const QString html = TextFormatUtils::markdownToHtml(rich);
        QCOMPARE(TextFormatUtils::htmlToMarkdown(html), rich);
    }

    // Malformed or deeply nested input (a whole page pasted from a browser) must come out, and
    // with its text: a backtracking or recursive matcher overflows or gives up on these. The CTest
    // time-out bounds the run; speed itself is measured by the benchmark.
    void pathologicalInputConverts_data()
    {
        QTest::addColumn<QString>("html");
        QTest::addColumn<QString>("markdown");
        QTest::newRow("20k nested styled divs")
            << repeated(QStringLiteral("<div style=\"font-weight:bold\">"), 20000) + QStringLiteral("x")
                   + repeated(QStringLiteral("</div>"), 20000)
            << QStringLiteral("**x**");
        QTest::newRow("20k unclosed styled spans")
            << repeated(QStringLiteral("<span style=\"color:red\">a"), 20000) << repeated(QStringLiteral("a"), 20000);
        QTest::newRow("20k unclosed formatting and lists")
            << repeated(QStringLiteral("<b><i><ol><li><p>x"), 20000) << repeated(QStringLiteral("x"), 20000);
        QTest::newRow("opening brackets only")
            << repeated(QStringLiteral("<"), 200000) << repeated(QStringLiteral("<"), 200000);
        QTest::newRow("span markers typed by hand")
            << repeated(QStringLiteral("___SPAN_START_0___"), 10000) << repeated(QStringLiteral("___SPAN_START_0___"), 10000);
    }
    void pathologicalInputConverts()
    {
        QFETCH(QString, html);
        QFETCH(QString, markdown);
        QCOMPARE(TextFormatUtils::htmlToMarkdown(html), markdown);
    }

    void markerFloodConverts()
    {
        const QString text = repeated(QStringLiteral("**~~__*"), 30000);
        const QString html = TextFormatUtils::markdownToHtml(text);
        QVERIFY(TextFormatUtils::hasMarkdown(text));
        QVERIFY(html.startsWith(QStringLiteral("<b>")));
    }
};

QTEST_GUILESS_MAIN(TestTextFormatUtils)
#include "tst_text_format_utils.moc"
