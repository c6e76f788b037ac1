#include "features/chat/bubbles/html_sanitizer.h"

#include "features/chat/bubbles/html_style_policy.h"

#include <QRegularExpression>
#include <QSet>
#include <QStringList>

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

} // namespace

QString sanitizeMessageHtml(const QString &html, HtmlFilterOptions options)
{
    static const QRegularExpression tagPattern(QStringLiteral("<(/?)([a-zA-Z][a-zA-Z0-9]*)([^>]*)>"));
    static const QRegularExpression entityPattern(QStringLiteral("&(#[0-9]{1,7}|#[xX][0-9a-fA-F]{1,6}|[a-zA-Z][a-zA-Z0-9]{1,31});"));
    QString out;
    out.reserve(html.size());
    qsizetype i = 0;
    const qsizetype n = html.size();
    while (i < n) {
        const QChar c = html.at(i);
        if (c == u'<') {
            const QStringView rest = QStringView(html).mid(i);
            if (rest.startsWith(u"<!--")) {
                const qsizetype end = html.indexOf(QStringLiteral("-->"), i + 4);
                i = end < 0 ? n : end + 3;
                continue;
            }
            // Each match runs over the tag alone (up to its first ">"): matching at an offset into the
            // whole text costs the whole text's length each time.
            const qsizetype tagEnd = html.indexOf(QLatin1Char('>'), i);
            const QString tag = tagEnd < 0 ? QString() : html.mid(i, tagEnd - i + 1);
            const auto m = tagPattern.match(tag, 0, QRegularExpression::NormalMatch,
                                            QRegularExpression::AnchorAtOffsetMatchOption);
            if (!m.hasMatch()) {
                if (rest.startsWith(u"<!") || rest.startsWith(u"<?")) {
                    const qsizetype end = html.indexOf(QLatin1Char('>'), i);
                    i = end < 0 ? n : end + 1;
                } else {
                    out += QStringLiteral("&lt;");
                    ++i;
                }
                continue;
            }
            const bool closing = !m.captured(1).isEmpty();
            const QString name = m.captured(2).toLower();
            i += m.capturedEnd();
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
                out += openTag(name, m.captured(3));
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
