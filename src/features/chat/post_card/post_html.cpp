#include "features/chat/post_card/post_html.h"

#include "features/chat/bubbles/html_sanitizer.h"

#include <QRegularExpression>
#include <QStringList>

namespace kv::post_cards {

namespace {

const QRegularExpression &styleBlock()
{
    static const QRegularExpression re(QStringLiteral("<style[^>]*>.*?</style>"),
                                       QRegularExpression::CaseInsensitiveOption
                                           | QRegularExpression::DotMatchesEverythingOption);
    return re;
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
    QString out = html;
    out.remove(styleBlock());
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

QString restylePostElements(const QString &html)
{
    static const QRegularExpression boxTag(QStringLiteral("<(div|span)(\\s[^>]*)?>"),
                                           QRegularExpression::CaseInsensitiveOption);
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
    for (auto it = boxTag.globalMatch(html); it.hasNext();) {
        const auto m = it.next();
        result += QStringView(html).mid(last, m.capturedStart() - last);
        last = m.capturedEnd();
        const QString attrs = m.captured(2);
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
            result += m.captured(0);
            continue;
        }
        QString kept = withoutProperties(style, reset);
        if (!kept.isEmpty())
            kept += QLatin1Char(';');
        kept += QStringLiteral("background-image:none;background-color:transparent;height:auto;min-height:0");
        kept.replace(QLatin1Char('"'), QStringLiteral("&quot;")); // from a single-quoted attribute
        result += QLatin1Char('<') + m.captured(1) + rest + QStringLiteral(" style=\"") + kept + QStringLiteral("\">");
    }
    result += QStringView(html).mid(last);
    return result;
}

QString postHtml(const QString &html)
{
    return sanitizeMessageHtml(restylePostElements(cleanPostHtml(html)), HtmlFilterOptions{true});
}

} // namespace kv::post_cards
