#include "features/chat/bubbles/html_sanitizer.h"

#include "features/chat/bubbles/html_style_policy.h"

#include <QRegularExpression>
#include <QSet>
#include <QStringList>

#include <optional>

namespace kv {

namespace {

const QSet<QString> &keptTags()
{
    static const QSet<QString> tags = {
        QStringLiteral("b"),  QStringLiteral("strong"), QStringLiteral("i"),  QStringLiteral("em"),
        QStringLiteral("u"),  QStringLiteral("s"),      QStringLiteral("del"), QStringLiteral("strike"),
        QStringLiteral("br"), QStringLiteral("p"),      QStringLiteral("h1"), QStringLiteral("h2"),
        QStringLiteral("h3"), QStringLiteral("h4"),     QStringLiteral("h5"), QStringLiteral("h6"),
        QStringLiteral("ul"), QStringLiteral("ol"),     QStringLiteral("li"), QStringLiteral("span"),
        QStringLiteral("a"),
    };
    return tags;
}

const QSet<QString> &droppedWithContent()
{
    static const QSet<QString> tags = {QStringLiteral("script"), QStringLiteral("style"), QStringLiteral("iframe"),
                                       QStringLiteral("object"), QStringLiteral("form")};
    return tags;
}

// name="value", name='value', name=value or a bare name.
const QRegularExpression &attributePattern()
{
    static const QRegularExpression re(
        QStringLiteral("([^\\s=/>\"']+)(?:\\s*=\\s*(?:\"([^\"]*)\"|'([^']*)'|([^\\s>\"']+)))?"));
    return re;
}

QString decodeEntities(QString s)
{
    s.replace(QStringLiteral("&quot;"), QStringLiteral("\""));
    s.replace(QStringLiteral("&#39;"), QStringLiteral("'"));
    s.replace(QStringLiteral("&lt;"), QStringLiteral("<"));
    s.replace(QStringLiteral("&gt;"), QStringLiteral(">"));
    s.replace(QStringLiteral("&amp;"), QStringLiteral("&"));
    return s;
}

// The decoded value of one attribute match (quoted either way or bare).
QString attributeValue(const QRegularExpressionMatch &m)
{
    QString value = m.captured(2);
    if (value.isNull())
        value = m.captured(3);
    if (value.isNull())
        value = m.captured(4);
    return decodeEntities(value).trimmed();
}

QString openTag(const QString &name, const QString &attrs)
{
    if (name == u"img") {
        for (auto it = attributePattern().globalMatch(attrs); it.hasNext();) {
            const auto m = it.next();
            if (m.captured(1).toLower() != u"src")
                continue;
            const QString value = attributeValue(m);
            if (value.startsWith(u"https://", Qt::CaseInsensitive))
                return QStringLiteral("<img src=\"") + value.toHtmlEscaped() + QStringLiteral("\">");
        }
        return {};
    }
    QString out = QLatin1Char('<') + name;
    QStringList styles; // every style attribute, read as one list: the renderer reads them all
    for (auto it = attributePattern().globalMatch(attrs); it.hasNext();) {
        const auto m = it.next();
        const QString attr = m.captured(1).toLower();
        const QString value = attributeValue(m);
        if ((name == u"span" || name == u"div") && attr == u"style") {
            styles << value;
        } else if (name == u"a" && attr == u"href") {
            const QString lower = value.toLower();
            if (lower.startsWith(u"http://") || lower.startsWith(u"https://"))
                out += QStringLiteral(" href=\"") + value.toHtmlEscaped() + QLatin1Char('"');
        }
    }
    if (!styles.isEmpty()) {
        const QString style = keptHtmlStyle(styles.join(QLatin1Char(';')),
                                            name == u"div" ? HtmlStyledElement::Div : HtmlStyledElement::Span);
        if (!style.isEmpty())
            out += QStringLiteral(" style=\"") + style.toHtmlEscaped() + QLatin1Char('"');
    }
    return out + QLatin1Char('>');
}

// Where the text continues after the closing tag of `name` ("</name>", spaces allowed around the
// name, any letter case) found from `from`; the end of the text when there is none.
qsizetype afterClosingTag(const QString &html, qsizetype from, const QString &name)
{
    for (qsizetype at = html.indexOf(u"</", from); at >= 0; at = html.indexOf(u"</", at + 2)) {
        qsizetype k = at + 2;
        while (k < html.size() && html.at(k).isSpace())
            ++k;
        if (QStringView(html).mid(k, name.size()).compare(name, Qt::CaseInsensitive) != 0)
            continue;
        k += name.size();
        while (k < html.size() && html.at(k).isSpace())
            ++k;
        if (k < html.size() && html.at(k) == u'>')
            return k + 1;
    }
    return html.size();
}

// The tag from the "<" at `at` to `gt`, the first ">" after it (-1: none): "<", an optional "/", a
// name of ASCII letters and digits starting with a letter, then its attributes. Nothing when the text
// there is no tag.
struct Tag
{
    bool closing = false;
    QStringView name;
    QStringView attrs;
};

std::optional<Tag> tagAt(QStringView html, qsizetype at, qsizetype gt)
{
    const auto letter = [](QChar c) { return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z'); };
    const auto digit = [](QChar c) { return c >= u'0' && c <= u'9'; };
    if (gt < 0)
        return std::nullopt;
    Tag tag;
    qsizetype k = at + 1;
    if (k < gt && html[k] == u'/') {
        tag.closing = true;
        ++k;
    }
    if (k >= gt || !letter(html[k]))
        return std::nullopt;
    const qsizetype nameStart = k;
    while (k < gt && (letter(html[k]) || digit(html[k])))
        ++k;
    tag.name = html.mid(nameStart, k - nameStart);
    tag.attrs = html.mid(k, gt - k);
    return tag;
}

} // namespace

QString sanitizeMessageHtml(const QString &html, HtmlFilterOptions options)
{
    static const QRegularExpression entityPattern(QStringLiteral("&(#[0-9]{1,7}|#[xX][0-9a-fA-F]{1,6}|[a-zA-Z][a-zA-Z0-9]{1,31});"));
    QString out;
    out.reserve(html.size());
    qsizetype i = 0;
    const qsizetype n = html.size();
    // The first ">" at or after i (-1: none left, -2: not looked up yet), looked up again only once i
    // has passed it: a text of many "<" and no ">" is read once, not once per "<".
    qsizetype gt = -2;
    while (i < n) {
        const QChar c = html.at(i);
        if (c == u'<') {
            const QStringView rest = QStringView(html).mid(i);
            if (rest.startsWith(u"<!--")) {
                const qsizetype end = html.indexOf(QStringLiteral("-->"), i + 4);
                i = end < 0 ? n : end + 3;
                continue;
            }
            if (gt == -2 || (gt >= 0 && gt < i))
                gt = html.indexOf(QLatin1Char('>'), i);
            const std::optional<Tag> m = tagAt(html, i, gt);
            if (!m) {
                if (rest.startsWith(u"<!") || rest.startsWith(u"<?")) {
                    i = gt < 0 ? n : gt + 1;
                } else {
                    out += QStringLiteral("&lt;");
                    ++i;
                }
                continue;
            }
            const bool closing = m->closing;
            const QString name = m->name.toString().toLower();
            i = gt + 1;
            if (droppedWithContent().contains(name)) {
                if (!closing)
                    i = afterClosingTag(html, i, name);
                continue;
            }
            const bool postTag = options.postElements && (name == u"div" || name == u"img");
            if (!keptTags().contains(name) && !postTag)
                continue;
            if (name == u"img" && closing)
                continue;
            if (closing)
                out += QStringLiteral("</") + name + QLatin1Char('>');
            else if (name == u"br")
                out += QStringLiteral("<br>");
            else
                out += openTag(name, m->attrs.toString());
            continue;
        }
        if (c == u'&') {
            const QString entity = html.mid(i, 40); // longer than any entity the pattern takes
            const auto m = entityPattern.match(entity, 0, QRegularExpression::NormalMatch,
                                               QRegularExpression::AnchorAtOffsetMatchOption);
            if (m.hasMatch()) {
                out += m.captured(0);
                i += m.capturedEnd();
            } else {
                out += QStringLiteral("&amp;");
                ++i;
            }
            continue;
        }
        if (c == u'>')
            out += QStringLiteral("&gt;");
        else if (c == u'"')
            out += QStringLiteral("&quot;");
        else
            out += c;
        ++i;
    }
    return out;
}

QString withLinkColor(const QString &filteredHtml, const QColor &color)
{
    if (!color.isValid())
        return filteredHtml;
    return QStringLiteral("<style>a { color: %1; }</style>").arg(color.name()) + filteredHtml;
}

} // namespace kv
