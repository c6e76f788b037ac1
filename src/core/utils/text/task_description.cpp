#include "utils/text/task_description.h"

#include <QList>

#include <algorithm>

namespace kv {

namespace {

bool isBlank(QChar c)
{
    return c.isSpace();
}

// One image reference "![alt](url)" starting at `start` (which holds "!["): its end (one past ")") and
// URL, or none. `closeAt[i]` is the position of the first "]" or line feed at or after i.
struct Reference
{
    qsizetype end = -1;
    QString url;
};

std::optional<Reference> referenceAt(const QString &s, qsizetype start, const QList<qsizetype> &closeAt,
                                     qsizetype *close)
{
    const qsizetype n = s.size();
    const qsizetype c = closeAt[start + 2];
    *close = c;
    if (c >= n || s[c] != QLatin1Char(']') || c + 1 >= n || s[c + 1] != QLatin1Char('('))
        return std::nullopt;
    qsizetype i = c + 2;
    while (i < n && isBlank(s[i]))
        ++i;
    const qsizetype urlStart = i;
    while (i < n && !isBlank(s[i]) && s[i] != QLatin1Char('(') && s[i] != QLatin1Char(')'))
        ++i;
    if (i == urlStart)
        return std::nullopt;
    const qsizetype urlEnd = i;
    while (i < n && isBlank(s[i]))
        ++i;
    if (i >= n || s[i] != QLatin1Char(')'))
        return std::nullopt;
    return Reference{i + 1, s.mid(urlStart, urlEnd - urlStart)};
}

// Lines without trailing blanks, runs of three or more line feeds made two, the whole trimmed.
QString tidy(const QString &s)
{
    QString out;
    out.reserve(s.size());
    qsizetype lineStart = 0;
    int feeds = 0;
    for (qsizetype i = 0; i <= s.size(); ++i) {
        if (i < s.size() && s[i] != QLatin1Char('\n'))
            continue;
        qsizetype end = i;
        while (end > lineStart && isBlank(s[end - 1]))
            --end;
        if (end > lineStart) {
            out.append(QStringView(s).mid(lineStart, end - lineStart));
            feeds = 0;
        }
        if (i < s.size() && feeds < 2) {
            out.append(QLatin1Char('\n'));
            ++feeds;
        }
        lineStart = i + 1;
    }
    return out.trimmed();
}

} // namespace

TaskDescriptionParts parseTaskDescription(const std::optional<QString> &description)
{
    TaskDescriptionParts parts;
    if (!description || description->isEmpty())
        return parts;
    const QString &s = *description;
    const qsizetype n = s.size();
    // The first "]" or line feed at or after each position, found in one backward pass.
    QList<qsizetype> closeAt(n + 1, n);
    for (qsizetype i = n - 1; i >= 0; --i)
        closeAt[i] = (s[i] == QLatin1Char(']') || s[i] == QLatin1Char('\n')) ? i : closeAt[i + 1];

    QString rest;
    rest.reserve(n);
    qsizetype copied = 0;
    qsizetype i = 0;
    while (i + 1 < n) {
        if (s[i] != QLatin1Char('!') || s[i + 1] != QLatin1Char('[')) {
            ++i;
            continue;
        }
        qsizetype close = n;
        const std::optional<Reference> ref = referenceAt(s, i, closeAt, &close);
        if (!ref) {
            // Every start before `close` meets the same "]" (or line end) and fails the same way.
            i = std::max(i + 1, close);
            continue;
        }
        rest.append(QStringView(s).mid(copied, i - copied));
        if (!parts.imageUrls.contains(ref->url))
            parts.imageUrls.append(ref->url);
        copied = i = ref->end;
    }
    rest.append(QStringView(s).mid(copied));
    parts.text = tidy(rest);
    return parts;
}

std::optional<QString> composeTaskDescription(const QString &text, const QStringList &imageUrls)
{
    const QString trimmed = text.trimmed();
    if (imageUrls.isEmpty())
        return trimmed.isEmpty() ? std::nullopt : std::optional<QString>(trimmed);
    QStringList lines;
    lines.reserve(imageUrls.size());
    for (const QString &url : imageUrls)
        lines.append(QStringLiteral("![](") + url + QLatin1Char(')'));
    const QString refs = lines.join(QLatin1Char('\n'));
    return trimmed.isEmpty() ? refs : trimmed + QStringLiteral("\n\n") + refs;
}

QString taskDescriptionPreview(const std::optional<QString> &description)
{
    const TaskDescriptionParts parts = parseTaskDescription(description);
    if (!parts.text.isEmpty())
        return parts.text;
    if (parts.imageUrls.isEmpty())
        return {};
    return QStringLiteral("🖼 ") + QString::number(parts.imageUrls.size()) + QStringLiteral(" hình ảnh");
}

} // namespace kv
