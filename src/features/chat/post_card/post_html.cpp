#include "features/chat/post_card/post_html.h"

#include "features/chat/bubbles/html_sanitizer.h"

#include <QRegularExpression>
#include <QStringList>

#include <optional>

namespace kv::post_cards {

namespace {

// The text without its style blocks: from "<style" (any letter case) through its first ">" to the
// first "</style>" after it. Where no ">" or no closing tag follows, no later block can end either,
// so the rest is kept as it is and the text is read once.
QString withoutStyleBlocks(const QString &html)
{
    QString out;
    qsizetype pos = 0;
    for (;;) {
        const qsizetype open = html.indexOf(u"<style", pos, Qt::CaseInsensitive);
        const qsizetype gt = open < 0 ? -1 : html.indexOf(u'>', open + 6);
        const qsizetype close = gt < 0 ? -1 : html.indexOf(u"</style>", gt + 1, Qt::CaseInsensitive);
        if (close < 0)
            break;
        out += QStringView(html).mid(pos, open - pos);
        pos = close + 8;
    }
    if (pos == 0)
        return html;
    out += QStringView(html).mid(pos);
    return out;
}

const QRegularExpression &styleAttribute()
{
    static const QRegularExpression re(QStringLiteral("(?<![\\w-])style=\"([^\"]*)\""),
                                       QRegularExpression::CaseInsensitiveOption);
    return re;
}

QString withoutBackgrounds(const QString &style)
{
    QStringList kept;
    for (const QString &decl : style.split(QLatin1Char(';'))) {
        const QString lower = decl.toLower();
        if (!lower.contains(u"gradient") && !lower.contains(u"background-image"))
            kept << decl;
    }
    return kept.join(QLatin1Char(';'));
}

// The declarations of `style` whose property is none of `names`.
QString withoutProperties(const QString &style, const QStringList &names)
{
    QStringList kept;
    for (const QString &decl : style.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        const QString property = decl.section(QLatin1Char(':'), 0, 0).trimmed().toLower();
        if (!names.contains(property) && !decl.trimmed().isEmpty())
            kept << decl.trimmed();
    }
    return kept.join(QLatin1Char(';'));
}

} // namespace

QString cleanPostHtml(const QString &html)
{
    const QString out = withoutStyleBlocks(html);
    QString result;
    result.reserve(out.size());
    qsizetype last = 0;
    for (auto it = styleAttribute().globalMatch(out); it.hasNext();) {
        const auto m = it.next();
        result += QStringView(out).mid(last, m.capturedStart() - last);
        result += QStringLiteral("style=\"") + withoutBackgrounds(m.captured(1)) + QLatin1Char('"');
        last = m.capturedEnd();
    }
    result += QStringView(out).mid(last);
    return result;
}

namespace {

// A "<div" or "<span" tag (any letter case) at `at`: the name as written and its attributes (null when
// the name is followed by ">" at once), up to `gt`, the first ">" after it (-1: none).
struct BoxTag
{
    QStringView name;
    QString attrs;
};

std::optional<BoxTag> boxTagAt(QStringView html, qsizetype at, qsizetype gt)
{
    // White space as the patterns read it: ASCII only.
    const auto space = [](QChar c) { return c == u' ' || (c >= u'\t' && c <= u'\r'); };
    for (const QStringView name : {QStringView(u"div"), QStringView(u"span")}) {
        const qsizetype after = at + 1 + name.size();
        if (gt < after || html.mid(at + 1, name.size()).compare(name, Qt::CaseInsensitive) != 0)
            continue;
        if (gt == after)
            return BoxTag{html.mid(at + 1, name.size()), QString()};
        if (space(html[after]))
            return BoxTag{html.mid(at + 1, name.size()), html.mid(after, gt - after).toString()};
        return std::nullopt;
    }
    return std::nullopt;
}

} // namespace

QString restylePostElements(const QString &html)
{
    static const QRegularExpression classAttr(QStringLiteral("(?<![\\w-])class\\s*=\\s*(?:\"([^\"]*)\"|'([^']*)'|([^\\s>\"']+))"),
                                              QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression styleAttr(QStringLiteral("(?<![\\w-])style\\s*=\\s*(?:\"([^\"]*)\"|'([^']*)'|([^\\s>\"']+))"),
                                              QRegularExpression::CaseInsensitiveOption);
    static const QStringList reset = {QStringLiteral("background-image"), QStringLiteral("background-color"),
                                      QStringLiteral("background"), QStringLiteral("height"),
                                      QStringLiteral("min-height")};
    QString result;
    result.reserve(html.size());
    qsizetype last = 0;
    // The first ">" after the "<" looked at (-1: none left, -2: not looked up yet), looked up again only
    // once the scan has passed it: the text is read once however many "<" lack a ">".
    qsizetype gt = -2;
    for (qsizetype at = html.indexOf(u'<'); at >= 0; at = html.indexOf(u'<', at + 1)) {
        if (gt == -2 || (gt >= 0 && gt <= at))
            gt = html.indexOf(u'>', at + 1);
        if (gt < 0)
            break;
        const std::optional<BoxTag> tag = boxTagAt(html, at, gt);
        if (!tag)
            continue;
        const qsizetype tagStart = at;
        at = gt; // the scan goes on after the tag
        result += QStringView(html).mid(last, tagStart - last);
        last = gt + 1;
        const QString &attrs = tag->attrs;
        // Every style attribute, quoted or not, read as one: the filter and the renderer read them all.
        QStringList styles;
        QString rest;
        qsizetype restFrom = 0;
        for (auto s = styleAttr.globalMatch(attrs); s.hasNext();) {
            const auto sm = s.next();
            styles << sm.captured(1) + sm.captured(2) + sm.captured(3);
            rest += QStringView(attrs).mid(restFrom, sm.capturedStart() - restFrom);
            restFrom = sm.capturedEnd();
        }
        rest += QStringView(attrs).mid(restFrom);
        const QString style = styles.join(QLatin1Char(';'));
        const auto classMatch = classAttr.match(attrs);
        const bool hasClass = classMatch.hasMatch()
                              && !QString(classMatch.captured(1) + classMatch.captured(2) + classMatch.captured(3)).trimmed().isEmpty();
        if (!style.contains(u"height", Qt::CaseInsensitive) && !style.contains(u"background", Qt::CaseInsensitive) && !hasClass) {
            result += QStringView(html).mid(tagStart, last - tagStart);
            continue;
        }
        QString kept = withoutProperties(style, reset);
        if (!kept.isEmpty())
            kept += QLatin1Char(';');
        kept += QStringLiteral("background-image:none;background-color:transparent;height:auto;min-height:0");
        kept.replace(QLatin1Char('"'), QStringLiteral("&quot;")); // from a single-quoted attribute
        result += QLatin1Char('<') + tag->name.toString() + rest + QStringLiteral(" style=\"") + kept + QStringLiteral("\">");
    }
    result += QStringView(html).mid(last);
    return result;
}

QString postHtml(const QString &html)
{
    return sanitizeMessageHtml(restylePostElements(cleanPostHtml(html)), HtmlFilterOptions{true});
}

} // namespace kv::post_cards
