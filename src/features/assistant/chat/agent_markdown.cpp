#include "features/assistant/chat/agent_markdown.h"

#include <QStringList>
#include <QUrl>

#include <md4c-html.h>

namespace kv::assistant {

namespace {

bool isFence(const QString &line)
{
    qsizetype i = 0;
    while (i < line.size() && line.at(i).isSpace())
        ++i;
    const QStringView rest = QStringView(line).mid(i);
    return rest.startsWith(u"```") || rest.startsWith(u"~~~");
}

bool isBlank(const QString &line)
{
    for (const QChar c : line)
        if (!c.isSpace())
            return false;
    return true;
}

// The Markdown library's time grows with the square of the web links and brackets within one
// paragraph and of the nesting of one line's quotes and lists, and is some 130 ms a megabyte of short
// blocks. Beyond these bounds a text is shown as plain text; replies as people write them stay far
// below them.
constexpr int kMaxLinkMarksPerBlock = 250;
constexpr int kMaxLineNesting = 32;
constexpr qsizetype kMaxMarkdownSize = 256 * 1024;

// Whether the text keeps within the bounds above, in one pass. Blocks are the runs of lines between
// blank lines (a superset of the library's paragraphs); fenced code is not counted.
bool withinMarkdownBounds(QStringView text)
{
    const qsizetype n = text.size();
    if (n > kMaxMarkdownSize)
        return false;
    int marks = 0;
    bool inFence = false;
    qsizetype i = 0;
    while (i < n) {
        const qsizetype lineEnd = [&] {
            const qsizetype e = text.indexOf(QLatin1Char('\n'), i);
            return e < 0 ? n : e;
        }();
        const QStringView line = text.sliced(i, lineEnd - i);
        i = lineEnd + 1;
        // The line's leading quote and list markers.
        int nesting = 0;
        qsizetype j = 0;
        for (; j < line.size(); ++j) {
            const QChar c = line[j];
            if (c == QLatin1Char('>'))
                ++nesting;
            else if ((c == QLatin1Char('-') || c == QLatin1Char('*') || c == QLatin1Char('+')) && j + 1 < line.size()
                     && line[j + 1].isSpace())
                ++nesting;
            else if (!c.isSpace())
                break;
        }
        if (nesting > kMaxLineNesting)
            return false;
        const QStringView rest = line.sliced(j);
        if (rest.startsWith(u"```") || rest.startsWith(u"~~~")) {
            inFence = !inFence;
            continue;
        }
        if (inFence)
            continue;
        if (j == line.size()) {
            marks = 0; // a blank line ends the block
            continue;
        }
        for (qsizetype k = j; k < line.size(); ++k) {
            const QChar c = line[k];
            if (c == QLatin1Char('[') || c == QLatin1Char('@')
                || (c == QLatin1Char(':') && line.sliced(k + 1).startsWith(u"//"))
                || (c == QLatin1Char('w') && line.sliced(k).startsWith(u"www."))) {
                if (++marks > kMaxLinkMarksPerBlock)
                    return false;
            }
        }
    }
    return true;
}

void appendOutput(const MD_CHAR *text, MD_SIZE size, void *out)
{
    static_cast<QByteArray *>(out)->append(text, qsizetype(size));
}

// md4c writes a picture as <img src="…" alt="…"…>; keep its alternative text only (attribute values
// are escaped, so the first '"' ends the text and the first '>' ends the tag).
QByteArray withoutPictures(const QByteArray &html)
{
    static const QByteArray open = "<img ";
    static const QByteArray alt = "alt=\"";
    if (!html.contains(open))
        return html;
    QByteArray out;
    out.reserve(html.size());
    qsizetype from = 0;
    while (true) {
        const qsizetype at = html.indexOf(open, from);
        if (at < 0)
            break;
        out.append(html.constData() + from, at - from);
        const qsizetype end = html.indexOf('>', at);
        const qsizetype stop = end < 0 ? html.size() : end;
        const qsizetype a = html.indexOf(alt, at);
        if (a >= 0 && a < stop) {
            const qsizetype textStart = a + alt.size();
            const qsizetype textEnd = html.indexOf('"', textStart);
            if (textEnd > 0 && textEnd < stop)
                out.append(html.constData() + textStart, textEnd - textStart);
        }
        from = end < 0 ? html.size() : end + 1;
    }
    out.append(html.constData() + from, html.size() - from);
    return out;
}

QString styleSheet(bool dark)
{
    const QString code = dark ? QStringLiteral("#1F2937") : QStringLiteral("#F1F5F9");
    const QString rule = dark ? QStringLiteral("#374151") : QStringLiteral("#E2E8F0");
    // The rich-text view has no border-left nor radius: the quote gets a tinted indent, the code block
    // its background alone.
    return QStringLiteral("<style>"
                          "body{font-size:15px;line-height:135%;}"
                          "p,ul,ol{margin-top:0;margin-bottom:6px;}"
                          "h1,h2,h3,h4{margin-top:6px;margin-bottom:4px;}"
                          "pre{background-color:%1;margin-top:4px;margin-bottom:8px;font-size:13px;"
                          "font-family:monospace;}"
                          "code{font-family:monospace;background-color:%1;font-size:13px;}"
                          "blockquote{margin-top:4px;margin-bottom:4px;margin-left:10px;}"
                          "table{border-color:%2;border-style:solid;}"
                          "th,td{border:1px solid %2;padding:4px 8px;}"
                          "</style>")
        .arg(code, rule);
}

} // namespace

QString hardLineBreaks(const QString &text)
{
    const QStringList lines = text.split(QLatin1Char('\n'));
    QString out;
    out.reserve(text.size() + lines.size() * 2);
    bool inFence = false;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const QString &line = lines.at(i);
        if (i > 0)
            out += QLatin1Char('\n');
        if (isFence(line)) {
            inFence = !inFence;
            out += line;
        } else if (inFence || isBlank(line)) {
            out += line;
        } else {
            out += line;
            out += QStringLiteral("  ");
        }
    }
    return out;
}

QString agentMarkdownHtml(const QString &markdown, bool dark)
{
    const QString head = QStringLiteral("<html><head>") + styleSheet(dark) + QStringLiteral("</head><body>");
    if (!withinMarkdownBounds(markdown)) {
        return head + QStringLiteral("<p style=\"white-space:pre-wrap\">") + markdown.toHtmlEscaped()
               + QStringLiteral("</p></body></html>");
    }
    const QByteArray input = hardLineBreaks(markdown).toUtf8();
    QByteArray html;
    html.reserve(input.size() + input.size() / 4 + 64);
    md_html(input.constData(), MD_SIZE(input.size()), appendOutput, &html,
            MD_DIALECT_GITHUB | MD_FLAG_NOHTML, 0);
    return head + QString::fromUtf8(withoutPictures(html)) + QStringLiteral("</body></html>");
}

bool isOpenableAgentLink(const QString &link)
{
    const QUrl url(link.trimmed(), QUrl::StrictMode);
    if (!url.isValid())
        return false;
    const QString scheme = url.scheme().toLower();
    if (scheme == QLatin1String("mailto"))
        return !url.path().isEmpty();
    return (scheme == QLatin1String("http") || scheme == QLatin1String("https")) && !url.host().isEmpty();
}

QString AgentMarkdownCache::html(const QString &messageKey, const QString &markdown, bool dark)
{
    const QString key = (dark ? QStringLiteral("d:") : QStringLiteral("l:")) + messageKey;
    auto it = m_cache.constFind(key);
    if (it != m_cache.constEnd())
        return *it;
    const QString out = agentMarkdownHtml(markdown, dark);
    m_cache.insert(key, out);
    return out;
}

} // namespace kv::assistant
