#include "features/chat/bubbles/html_sanitizer.h"

#include "features/chat/bubbles/html_style_policy.h"
#include "utils/text/html_entities.h"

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

// White space as the tag grammar reads it: ASCII only.
bool isTagSpace(QChar c)
{
    return c == u' ' || (c >= u'\t' && c <= u'\r');
}

// One attribute: name="value", name='value', name=value or a bare name (no value).
struct Attribute
{
    QStringView name;
    QStringView value;
};

// Hands the attributes of a tag in order to `f`, until it answers false. A name runs over anything but white space, "=", "/", ">" and
// quotes; "=" and a value follow when one can be read (a quote left open gives the bare name, and the
// text after it is read on as more attributes). Read once: the closing quote is looked up again only
// once the reading has passed the last one found.
template<typename F>
void forEachAttribute(QStringView s, F &&f)
{
    const auto isNameChar = [](QChar c) {
        return !isTagSpace(c) && c != u'=' && c != u'/' && c != u'>' && c != u'"' && c != u'\'';
    };
    const auto isBareChar = [](QChar c) { return !isTagSpace(c) && c != u'>' && c != u'"' && c != u'\''; };
    qsizetype nextDouble = -2; // -2: not looked up yet, -1: none left
    qsizetype nextSingle = -2;
    const auto closingQuote = [&s](qsizetype &cached, QChar quote, qsizetype from) {
        if (cached == -2 || (cached >= 0 && cached < from))
            cached = s.indexOf(quote, from);
        return cached;
    };
    const qsizetype n = s.size();
    qsizetype k = 0;
    while (k < n) {
        if (!isNameChar(s[k])) {
            ++k;
            continue;
        }
        const qsizetype nameStart = k;
        while (k < n && isNameChar(s[k]))
            ++k;
        Attribute attribute{s.mid(nameStart, k - nameStart), {}};
        qsizetype v = k;
        while (v < n && isTagSpace(s[v]))
            ++v;
        if (v < n && s[v] == u'=') {
            ++v;
            while (v < n && isTagSpace(s[v]))
                ++v;
            if (v < n && (s[v] == u'"' || s[v] == u'\'')) {
                const qsizetype close = closingQuote(s[v] == u'"' ? nextDouble : nextSingle, s[v], v + 1);
                if (close >= 0) {
                    attribute.value = s.mid(v + 1, close - v - 1);
                    k = close + 1;
                }
            } else {
                const qsizetype start = v;
                while (v < n && isBareChar(s[v]))
                    ++v;
                if (v > start) {
                    attribute.value = s.mid(start, v - start);
                    k = v;
                }
            }
        }
        if (!f(attribute))
            return;
    }
}

// The decoded value of an attribute.
QString attributeValue(const Attribute &a)
{
    return decodeHtmlEntities(a.value).trimmed();
}

QString openTag(const QString &name, QStringView attrs)
{
    if (name == u"img") {
        QString out;
        forEachAttribute(attrs, [&out](const Attribute &a) {
            if (a.name.size() != 3 || a.name.toString().toLower() != u"src")
                return true;
            const QString value = attributeValue(a);
            if (!value.startsWith(u"https://", Qt::CaseInsensitive))
                return true;
            out = QStringLiteral("<img src=\"") + value.toHtmlEscaped() + QStringLiteral("\">");
            return false;
        });
        return out;
    }
    QString out = QLatin1Char('<') + name;
    if (name != u"span" && name != u"div" && name != u"a")
        return out + QLatin1Char('>'); // no attribute of theirs is kept
    QStringList styles; // every style attribute, read as one list: the renderer reads them all
    forEachAttribute(attrs, [&out, &name, &styles](const Attribute &a) {
        if (a.name.size() != 4 && a.name.size() != 5)
            return true; // neither "href" nor "style", in any letter case
        const QString attr = a.name.toString().toLower();
        if (attr != u"style" && attr != u"href")
            return true;
        const QString value = attributeValue(a);
        if ((name == u"span" || name == u"div") && attr == u"style") {
            styles << value;
        } else if (name == u"a" && attr == u"href") {
            const QString lower = value.toLower();
            if (lower.startsWith(u"http://") || lower.startsWith(u"https://"))
                out += QStringLiteral(" href=\"") + value.toHtmlEscaped() + QLatin1Char('"');
        }
        return true;
    });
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

// The length of the character reference at `at` ("&#123;", "&#x1F600;", "&amp;": up to 7 digits, 6 hex
// digits or 32 letters and digits), 0 when there is none.
qsizetype entityLength(QStringView html, qsizetype at)
{
    const auto digit = [](QChar c) { return c >= u'0' && c <= u'9'; };
    const auto hex = [&](QChar c) { return digit(c) || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F'); };
    const auto letter = [](QChar c) { return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z'); };
    const qsizetype n = html.size();
    qsizetype k = at + 1;
    qsizetype runStart = 0;
    qsizetype least = 1;
    qsizetype most = 0;
    if (k < n && html[k] == u'#') {
        ++k;
        if (k < n && (html[k] == u'x' || html[k] == u'X')) {
            runStart = ++k;
            while (k < n && k - runStart <= 6 && hex(html[k]))
                ++k;
            most = 6;
        } else {
            runStart = k;
            while (k < n && k - runStart <= 7 && digit(html[k]))
                ++k;
            most = 7;
        }
    } else if (k < n && letter(html[k])) {
        runStart = ++k;
        while (k < n && k - runStart <= 31 && (letter(html[k]) || digit(html[k])))
            ++k;
        most = 31;
    } else {
        return 0;
    }
    const qsizetype run = k - runStart;
    if (run < least || run > most || k >= n || html[k] != u';')
        return 0;
    return k + 1 - at;
}

} // namespace

QString sanitizeMessageHtml(const QString &html, HtmlFilterOptions options)
{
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
                out += openTag(name, m->attrs);
            continue;
        }
        if (c == u'&') {
            const qsizetype length = entityLength(html, i);
            if (length > 0) {
                out += QStringView(html).mid(i, length);
                i += length;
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
