#include "utils/text/task_description.h"

#include <QList>
#include <QSet>

#include <vector>

namespace kv {

namespace {

bool isBlank(QChar c)
{
    return c.isSpace();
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

// The text left after taking out image references, built one character at a time. A reference is taken
// out the moment its ")" arrives, so one whose pieces come together only once another reference between
// them is gone ("!![](a)[](b)") is taken out too, and the text left never holds a reference. What each
// position knows of the text before it is kept beside it, so every step is constant time and taking
// characters back off the end restores that knowledge.
class ReferenceRemover
{
public:
    explicit ReferenceRemover(qsizetype size)
    {
        m_text.reserve(size);
        m_marks.reserve(size_t(size));
    }

    // Adds one character; returns the URL of the reference that it closes, if any.
    std::optional<QString> push(QChar c)
    {
        if (c == QLatin1Char(')')) {
            if (std::optional<QString> url = closeReference())
                return url;
        }
        const qsizetype k = m_text.size();
        const Mark before = k > 0 ? m_marks.back() : Mark{};
        Mark mark;
        // The leftmost "![" with no "]" or line feed after it.
        if (c != QLatin1Char(']') && c != QLatin1Char('\n')) {
            mark.altStart = before.altStart;
            if (mark.altStart < 0 && c == QLatin1Char('[') && k > 0 && std::as_const(m_text)[k - 1] == QLatin1Char('!'))
                mark.altStart = qint32(k - 1);
        }
        // Where the text stands in "(" blanks URL blanks.
        mark.open = before.open;
        mark.urlStart = before.urlStart;
        mark.urlEnd = before.urlEnd;
        mark.phase = before.phase;
        if (c == QLatin1Char('(')) {
            mark.open = qint32(k);
            mark.phase = Phase::Lead;
        } else if (c == QLatin1Char(')')) {
            mark.phase = Phase::None;
        } else if (isBlank(c)) {
            if (mark.phase == Phase::Url) {
                mark.urlEnd = qint32(k);
                mark.phase = Phase::Trail;
            }
        } else if (mark.phase == Phase::Lead) {
            mark.urlStart = qint32(k);
            mark.phase = Phase::Url;
        } else if (mark.phase == Phase::Trail) {
            mark.phase = Phase::None;
        }
        m_text.append(c);
        m_marks.push_back(mark);
        return std::nullopt;
    }

    const QString &text() const { return m_text; }

private:
    enum class Phase : quint8 { None, Lead, Url, Trail };
    // Positions in 32 bits: a mark per character, kept small (descriptions are far below 2^31).
    struct Mark
    {
        qint32 altStart = -1;
        qint32 open = -1;
        qint32 urlStart = -1;
        qint32 urlEnd = -1;
        Phase phase = Phase::None;
    };

    // When the text ends with "![alt](url" and optional blanks, takes the reference off and gives its URL.
    std::optional<QString> closeReference()
    {
        if (m_marks.empty())
            return std::nullopt;
        const Mark &last = m_marks.back();
        if (last.phase != Phase::Url && last.phase != Phase::Trail)
            return std::nullopt;
        const qsizetype open = last.open;
        if (open < 3 || std::as_const(m_text)[open - 1] != QLatin1Char(']'))
            return std::nullopt;
        const qsizetype start = m_marks[size_t(open - 2)].altStart;
        if (start < 0)
            return std::nullopt;
        const qsizetype urlEnd = last.phase == Phase::Url ? m_text.size() : last.urlEnd;
        QString url = m_text.mid(last.urlStart, urlEnd - last.urlStart);
        m_text.truncate(start);
        m_marks.resize(size_t(start));
        return url;
    }

    QString m_text;
    std::vector<Mark> m_marks;
};

} // namespace

TaskDescriptionParts parseTaskDescription(const std::optional<QString> &description)
{
    TaskDescriptionParts parts;
    if (!description || description->isEmpty())
        return parts;
    ReferenceRemover remover(description->size());
    QSet<QString> seen;
    for (const QChar c : *description) {
        std::optional<QString> url = remover.push(c);
        if (url && !seen.contains(*url)) {
            seen.insert(*url);
            parts.imageUrls.append(*std::move(url));
        }
    }
    parts.text = tidy(remover.text());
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
