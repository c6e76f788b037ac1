/*
 * Builds the link that opens a chat at a message, and finds and marks a query inside a text.
 * Marking copies the text in one pass from left to right, so it relies on the ranges being sorted
 * and free of overlap.
 */
#include "features/search/search_links.h"

#include <QUrl>

namespace kv {

namespace {

QString encoded(const QString &value)
{
    // Percent-encoded output is pure ASCII, so reading it as Latin-1 loses nothing.
    return QString::fromLatin1(QUrl::toPercentEncoding(value));
}

} // namespace

QString chatDeepLink(const QString &groupId, const QString &messageId, const std::optional<QString> &search)
{
    QString link = QStringLiteral("/chat/") + groupId + QStringLiteral("?jumpTo=") + encoded(messageId);
    // Tests presence, not content: an empty query still adds the parameter with no value.
    if (search)
        link += QStringLiteral("&search=") + encoded(*search);
    return link;
}

QList<QPair<qsizetype, qsizetype>> highlightRanges(const QString &text, const QString &query)
{
    QList<QPair<qsizetype, qsizetype>> out;
    const QString q = query.toLower();
    // An empty query would match everywhere and advance the loop below by zero, so it would never
    // end.
    if (q.isEmpty())
        return out;
    const QString lower = text.toLower();
    // Lower-casing keeps the length of nearly every text; where it does not, positions would not map back.
    if (lower.size() != text.size())
        return out;
    // Searching "aa" in "aaaa" gives (0, 2) and (2, 2), but not the match at 1.
    for (qsizetype at = lower.indexOf(q); at >= 0; at = lower.indexOf(q, at + q.size()))
        out.append({at, q.size()});
    return out;
}

QString highlightedStyledText(const QString &text, const QString &query, const QString &colorName)
{
    QString out;
    qsizetype from = 0;
    for (const auto &[start, length] : highlightRanges(text, query)) {
        // Each piece is escaped after cutting, because the ranges count characters of the raw
        // text.
        out += text.mid(from, start - from).toHtmlEscaped();
        out += QStringLiteral("<b><font color=\"") + colorName + QStringLiteral("\">")
               + text.mid(start, length).toHtmlEscaped() + QStringLiteral("</font></b>");
        from = start + length;
    }
    out += text.mid(from).toHtmlEscaped();
    // Done after escaping, or the inserted break tags would be escaped as well.
    out.replace(QLatin1Char('\n'), QStringLiteral("<br>"));
    return out;
}

} // namespace kv
